/*
 * Paints a check or radio button's look into each column of its state strip: first the image frame
 * of the column, centred vertically, then the title in the same place in every column. The title's
 * font, format and alignment offset are worked out once and reused for each column. Only the
 * column nDisabledColumn is drawn in grey; every other column uses clrText.
 */
#include "framework/controls/DuiToggleStrip.h"
#include "framework/controls/DuiControlText.h"
#include "framework/objects/CControlBaseFont.h"
#include "framework/drawing/DuiDraw.h"
#include "framework/drawing/DuiTextMeasure.h"
#include "platform/CDC.h"

namespace {

const int kTitleGap = 3;
const int kFocusPad = 6;
const Gdiplus::ARGB kGreyText = 0xFF808080;

} // namespace

void DrawToggleStrip(CDC& memDC, const CControlBaseFont& control, const CString& strTitle, int nColumns,
    int nDisabledColumn, int nWidth, int nHeight, Gdiplus::Color clrText, BOOL bFocusMark, int nTitleIndent)
{
    Gdiplus::Graphics graphics(memDC.GetSafeHdc());
    Gdiplus::Image* pImage = control.GetImage();
    // Without an image the box takes no room, so the title starts at the column's left edge.
    const CSize sizeBox = pImage ? control.GetImageSize() : CSize(0, 0);
    if (pImage) {
        // A frame count of zero or less is taken as one. Column i shows frame i while the image
        // has that many frames, else frame 0: three columns over a two-frame image show frames 0,
        // 1, 0.
        const int nFrames = control.GetImageCount() > 0 ? control.GetImageCount() : 1;
        for (int i = 0; i < nColumns; ++i) {
            const int nFrame = i < nFrames ? i : 0;
            // The box sits at the column's left, centred on the strip height: a 16-high box in a
            // 24-high strip is drawn 4 pixels down.
            const Gdiplus::Rect rcBox(i * nWidth, (nHeight - sizeBox.cy) / 2, sizeBox.cx, sizeBox.cy);
            graphics.DrawImage(pImage, rcBox, nFrame * sizeBox.cx, 0, sizeBox.cx, sizeBox.cy, Gdiplus::UnitPixel);
        }
    }
    // An empty title draws no text and no focus mark.
    if (strTitle.IsEmpty())
        return;

    std::unique_ptr<Gdiplus::Font> pFont =
        CreateControlFont(control.GetFontName(), control.GetFontWidth(), control.GetFontStyle());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    PrepareTitleFormat(format);
    const CSize sizeText = MeasureTextSize(*pFont, &format, strTitle);
    // The title is aligned within the room the column has left after the box and the gap. Example:
    // column 100, box 16, gap 3 leaves 81; a 41-wide title centred gets an x offset of 20.
    const CPoint ptOffset = CalcAlignOffset(nWidth - sizeBox.cx - kTitleGap, nHeight, sizeText.cx, sizeText.cy,
        CControlBaseFont::HAlignFromFlag(control.GetAlignment()),
        CControlBaseFont::VAlignFromFlag(control.GetVAlignment()));
    Gdiplus::SolidBrush brushText(clrText);
    Gdiplus::SolidBrush brushGrey { Gdiplus::Color(kGreyText) };
    Gdiplus::Pen penFocus(Gdiplus::Color(kGreyText), 1.0f);
    penFocus.SetDashStyle(Gdiplus::DashStyleDot);
    for (int i = 0; i < nColumns; ++i) {
        // Text x is the column start plus box, indent and offset: with the numbers above and an
        // indent of 2, column 1 starts its text at 100 + 16 + 2 + 20 = 138.
        const Gdiplus::RectF rcText(static_cast<Gdiplus::REAL>(i * nWidth + sizeBox.cx + nTitleIndent + ptOffset.x),
            static_cast<Gdiplus::REAL>(ptOffset.y),
            static_cast<Gdiplus::REAL>(nWidth - sizeBox.cx - ptOffset.x - kTitleGap),
            static_cast<Gdiplus::REAL>(sizeText.cy));
        graphics.DrawString(strTitle.GetString(), strTitle.GetLength(), pFont.get(), rcText, &format,
            i == nDisabledColumn ? &brushGrey : &brushText);
        if (bFocusMark)
            graphics.DrawRectangle(&penFocus, static_cast<INT>(i * nWidth + ptOffset.x), static_cast<INT>(ptOffset.y),
                static_cast<INT>(sizeText.cx + kFocusPad + sizeBox.cx), static_cast<INT>(sizeText.cy));
    }
}
