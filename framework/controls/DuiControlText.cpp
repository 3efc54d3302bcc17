/*
 * Builds the GDI+ fonts and string formats with which the standard controls draw their titles,
 * from a control's face, size, style and alignment values.
 */
#include "framework/controls/DuiControlText.h"

std::unique_ptr<Gdiplus::Font> CreateControlFont(const CString& strFace, int nSize, int nStyle)
{
    // A size of zero or less becomes one pixel, so the font is always made with a positive em
    // size.
    const Gdiplus::REAL fSize = static_cast<Gdiplus::REAL>(nSize > 0 ? nSize : 1);
    // Only the four style bits are kept and any other bits of nStyle are dropped: 0x13 gives bold
    // italic (3).
    const INT nFontStyle = nStyle & (Gdiplus::FontStyleBold | Gdiplus::FontStyleItalic | Gdiplus::FontStyleUnderline
        | Gdiplus::FontStyleStrikeout);
    Gdiplus::FontFamily family(strFace.GetString());
    // A face the system lacks makes a family that is not available; that case falls through to the
    // generic sans-serif family at the same size and style.
    if (family.IsAvailable())
        return std::make_unique<Gdiplus::Font>(&family, fSize, nFontStyle, Gdiplus::UnitPixel);
    return std::make_unique<Gdiplus::Font>(Gdiplus::FontFamily::GenericSansSerif(), fSize, nFontStyle,
        Gdiplus::UnitPixel);
}

Gdiplus::StringAlignment StringAlignmentOfHAlign(UINT uAlignment)
{
    // Exact comparisons: 0, any other value and any combination of bits give near alignment.
    if (uAlignment == 0x4000)
        return Gdiplus::StringAlignmentCenter;
    if (uAlignment == 0x8000)
        return Gdiplus::StringAlignmentFar;
    return Gdiplus::StringAlignmentNear;
}

Gdiplus::StringAlignment StringAlignmentOfVAlign(UINT uVAlignment)
{
    if (uVAlignment == 0x1000)
        return Gdiplus::StringAlignmentCenter;
    if (uVAlignment == 0x2000)
        return Gdiplus::StringAlignmentFar;
    return Gdiplus::StringAlignmentNear;
}

void PrepareTitleFormat(Gdiplus::StringFormat& format)
{
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    // SetFormatFlags replaces any flags the format held, so this call leaves exactly these two:
    // one line and trailing blanks counted in the measured width.
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}
