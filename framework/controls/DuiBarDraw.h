#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CStringT.h"
#include "platform/CRect.h"
#include "platform/CSize.h"
#include <gdiplus.h>

class CControlBaseFont;
class CDuiBarImage;

// Drawing shared by the slider and the progress bar.

// Their "show-text" attribute: "true" or a number of 1 or more shows the value text.
BOOL BarParseShowText(const CString& strValue);

// The value a bar shows: the value itself, or 0 while the maximum or the width is 0 or
// below (nothing to divide by).
DUIKIT_API int BarShownValue(int nValue, int nMax, int nWidth);

// The width that the value fills: width x value / maximum in 64 bits, 0 when nothing can
// be divided; a value above the maximum fills more than the width (cut at the edge).
DUIKIT_API int BarFillWidth(int nWidth, int nValue, int nMax);

// The bar in rcBar: with a fore image, the back image (when set) over the whole bar and
// the fore image over the first nFill pixels, each as a strip whose two ends (nHeadLen wide)
// keep their size; without one, cells 0 and 1 of the control's own image as nine-grids of
// border 2.
void DrawBarImages(Gdiplus::Graphics& graphics, const CDuiBarImage& back, const CDuiBarImage& fore,
    Gdiplus::Image* pOwnImage, CSize sizeOwnCell, const CRect& rcBar, int nFill, int nHeadLen);

// The value text: title, value, and "%" when the maximum is exactly 100.
DUIKIT_API CString BarValueText(const CString& strTitle, int nValue, int nMax);

// The text in the control's font and alignment over rcLayout.
void DrawBarText(Gdiplus::Graphics& graphics, CControlBaseFont& control, const CString& strText, Gdiplus::Color clr,
    const CRect& rcLayout);
