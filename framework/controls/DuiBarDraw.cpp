/*
 * Drawing helpers shared by the slider and the progress bar: the fill width for a value, the bar's
 * images, and the value text. The fill width that DrawBarImages takes as nFill is a pixel count
 * from the bar's left edge.
 */
#include "framework/controls/DuiBarDraw.h"
#include "framework/controls/CDuiBarImage.h"
#include "framework/controls/DuiControlText.h"
#include "framework/drawing/DuiDraw.h"
#include "framework/objects/CControlBaseFont.h"
#include <algorithm>

namespace {

const int kOwnImageBorder = 2;
// Caps the fill so the cast to int below stays in range, even for a value far above the maximum.
const long long kWidestFill = 0x3FFFFFFF;

void DrawStrip(Gdiplus::Graphics& graphics, const CDuiBarImage& image, const CRect& rcDest, int nHeadLen)
{
    const CSize size = image.GetSize();
    DrawImageFrameEx(graphics, image.Get(), rcDest, 0, 0, size.cx, size.cy, nHeadLen, 0, nHeadLen, 0);
}

} // namespace

int BarShownValue(int nValue, int nMax, int nWidth)
{
    return (nMax <= 0 || nWidth <= 0) ? 0 : nValue;
}

int BarFillWidth(int nWidth, int nValue, int nMax)
{
    if (nMax <= 0 || nWidth <= 0 || nValue <= 0)
        return 0;
    // Example: width 200, value 30 and max 100 give 6000 / 100 = 60 pixels, while value 150 gives
    // 300, wider than the bar. The 64-bit product cannot overflow for int inputs.
    const long long nFill = static_cast<long long>(nWidth) * nValue / nMax;
    return static_cast<int>(std::min(nFill, kWidestFill));
}

void DrawBarImages(Gdiplus::Graphics& graphics, const CDuiBarImage& back, const CDuiBarImage& fore,
    Gdiplus::Image* pOwnImage, CSize sizeOwnCell, const CRect& rcBar, int nFill, int nHeadLen)
{
    const CRect rcFill(rcBar.left, rcBar.top, rcBar.left + nFill, rcBar.bottom);
    // A fore image wins, and the control's own image is then ignored. Without a back image, only
    // the fill is drawn.
    if (fore.Get()) {
        if (back.Get())
            DrawStrip(graphics, back, rcBar, nHeadLen);
        if (nFill > 0)
            DrawStrip(graphics, fore, rcFill, nHeadLen);
        return;
    }
    if (!pOwnImage || sizeOwnCell.cx <= 0 || sizeOwnCell.cy <= 0)
        return;
    DrawImageFrame(graphics, pOwnImage, rcBar, 0, 0, sizeOwnCell.cx, sizeOwnCell.cy, kOwnImageBorder);
    if (nFill > 0)
        DrawImageFrame(graphics, pOwnImage, rcFill, sizeOwnCell.cx, 0, sizeOwnCell.cx, sizeOwnCell.cy, kOwnImageBorder);
}

CString BarValueText(const CString& strTitle, int nValue, int nMax)
{
    CString strText;
    // Title "Vol ", value 40 and max 100 give "Vol 40%"; with max 255 the result is "Vol 40".
    strText.Format(L"%s%d%s", strTitle.GetString(), nValue, nMax == 100 ? L"%" : L"");
    return strText;
}

void DrawBarText(Gdiplus::Graphics& graphics, CControlBaseFont& control, const CString& strText, Gdiplus::Color clr,
    const CRect& rcLayout)
{
    std::unique_ptr<Gdiplus::Font> pFont = CreateControlFont(control.GetFontName(), control.GetFontWidth(),
        control.GetFontStyle());
    Gdiplus::StringFormat format;
    format.SetAlignment(StringAlignmentOfHAlign(control.GetAlignment()));
    format.SetLineAlignment(StringAlignmentOfVAlign(control.GetVAlignment()));
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::SolidBrush brush(clr);
    const Gdiplus::RectF rc(static_cast<Gdiplus::REAL>(rcLayout.left), static_cast<Gdiplus::REAL>(rcLayout.top),
        static_cast<Gdiplus::REAL>(rcLayout.Width()), static_cast<Gdiplus::REAL>(rcLayout.Height()));
    graphics.DrawString(strText.GetString(), strText.GetLength(), pFont.get(), rc, &format, &brush);
}

BOOL BarParseShowText(const CString& strValue)
{
    // _wtoi reads leading digits, so "2" and "3px" show the text while "0" and "yes" do not.
    return (strValue == L"true" || _wtoi(strValue) >= 1) ? TRUE : FALSE;
}
