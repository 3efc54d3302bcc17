/*
 * Text size comes from adding the text to a GDI+ graphics path and reading the path's bounds for
 * the width. The height comes from the font's line height, run through one padding rule. The three
 * measures differ in the string format they use, in whether the width is rounded up or padded, and
 * in whether a layout box lets the text wrap.
 */
#include "framework/drawing/DuiTextMeasure.h"
#include <cmath>

namespace {

bool IsWhole(float fValue)
{
    // A value is whole when flooring leaves it unchanged: 15.0 is whole, 15.3 is not.
    return std::floor(fValue) == fValue;
}

// The height rule shared by the measures: a whole height gets one pixel of room, a
// fractional one is floored and padded.
int PaddedHeight(float fHeight, int nFractionPad)
{
    // Worked numbers: 15.0 gives 16 whatever the pad; 15.3 gives 19 with pad 4 and 17 with pad 2.
    return IsWhole(fHeight) ? static_cast<int>(fHeight) + 1 : static_cast<int>(std::floor(fHeight)) + nFractionPad;
}

void AddText(Gdiplus::GraphicsPath& path, const Gdiplus::Font& font, const Gdiplus::StringFormat* pFormat,
    const CString& strText, const Gdiplus::RectF* pLayout)
{
    // AddString takes the family, style and size separately, so the font is split into them here.
    Gdiplus::FontFamily family;
    font.GetFamily(&family);
    // A null format means the default one; not every GDI+ accepts null here.
    Gdiplus::StringFormat defaultFormat;
    if (!pFormat)
        pFormat = &defaultFormat;
    // With a layout rectangle the text is laid out inside it; without one it starts at the origin.
    if (pLayout)
        path.AddString(strText.GetString(), strText.GetLength(), &family, font.GetStyle(), font.GetSize(), *pLayout,
            pFormat);
    else
        path.AddString(strText.GetString(), strText.GetLength(), &family, font.GetStyle(), font.GetSize(),
            Gdiplus::PointF(0.0f, 0.0f), pFormat);
}

} // namespace

CSize MeasureTextWithFormat(const Gdiplus::Font& font, const CString& strText)
{
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    Gdiplus::GraphicsPath path;
    AddText(path, font, &format, strText, nullptr);
    Gdiplus::RectF bounds;
    path.GetBounds(&bounds);
    // The height is the font's line height rather than the path's, so it does not depend on which
    // glyphs the text holds.
    const float fHeight = font.GetHeight(0.0f);
    return CSize(static_cast<int>(std::ceil(bounds.Width)), PaddedHeight(fHeight, 4));
}

CSize MeasureTextSize(const Gdiplus::Font& font, const Gdiplus::StringFormat* pFormat, const CString& strText)
{
    Gdiplus::GraphicsPath path;
    AddText(path, font, pFormat, strText, nullptr);
    Gdiplus::Rect bounds;
    path.GetBounds(&bounds);
    const float fHeight = font.GetHeight(0.0f);
    // Integer bounds here: the width gets four pixels added instead of being rounded up.
    return CSize(bounds.Width + 4, PaddedHeight(fHeight, 2));
}

CSize MeasureTextSizeF(const Gdiplus::Font& font, const Gdiplus::StringFormat* pFormat, int nLayoutWidth,
    const CString& strText)
{
    // A tall box: only the width constrains the layout.
    const Gdiplus::RectF layout(0.0f, 0.0f, static_cast<Gdiplus::REAL>(nLayoutWidth), 100000.0f);
    Gdiplus::GraphicsPath path;
    AddText(path, font, pFormat, strText, &layout);
    Gdiplus::RectF bounds;
    path.GetBounds(&bounds);
    const int nLine = PaddedHeight(font.GetHeight(0.0f), 2);
    const int nBounds = PaddedHeight(bounds.Height, 2);
    // Example: a line height of 15.3 gives nLine 17; path bounds 40.2 give nBounds 42, which is
    // above 17, so the height is 47; bounds of 10 give nBounds 11, so the height is nLine + 1 =
    // 18.
    const int nHeight = nBounds > nLine ? nBounds + 5 : nLine + 1;
    return CSize(static_cast<int>(std::ceil(bounds.Width)), nHeight);
}
