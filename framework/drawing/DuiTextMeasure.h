#pragma once
#include "framework/DuiKitApi.h"
#include "platform/CStringT.h"
#include "platform/CSize.h"
#include <gdiplus.h>

// Text sizes measured through a GDI+ path of the text, so that they match what the
// controls draw with the same font.

// Single line, no wrapping, trailing blanks counted.
DUIKIT_API CSize MeasureTextWithFormat(const Gdiplus::Font& font, const CString& strText);

// With the caller's string format (may be null).
DUIKIT_API CSize MeasureTextSize(const Gdiplus::Font& font, const Gdiplus::StringFormat* pFormat,
    const CString& strText);

// Laid out in a box of the given width (wrapping as the format allows).
DUIKIT_API CSize MeasureTextSizeF(const Gdiplus::Font& font, const Gdiplus::StringFormat* pFormat, int nLayoutWidth,
    const CString& strText);
