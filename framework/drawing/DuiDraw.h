#pragma once
#include "framework/DuiKitApi.h"
#include "platform/Win32.h"
#include "platform/CRect.h"
#include "platform/CPoint.h"
#include "platform/CSize.h"
#include <gdiplus.h>

class CDC;

// Drawing helpers of the skin: nine-grid images, alpha fades over dialog edges, 32-bit DIB
// sections, the average colour of a picture and the placement of an item in a box.

// Frame nFrame of a strip of frames of one size side by side, drawn at its own size at (x, y).
DUIKIT_API void DrawStripFrame(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, CSize sizeFrame, int nFrame, int x,
    int y);

// A source area of the image drawn as a nine-grid with one border size for all sides.
DUIKIT_API void DrawImageFrame(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, const CRect& rcDest,
    int nSrcX, int nSrcY, int nSrcWidth, int nSrcHeight, int nBorder);

// The same with a border size for each side.
DUIKIT_API void DrawImageFrameEx(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, const CRect& rcDest,
    int nSrcX, int nSrcY, int nSrcWidth, int nSrcHeight, int nLeft, int nTop, int nRight, int nBottom);

// A source area of the image repeated from the destination's top-left corner over the whole
// destination, at its own size, the tiles at the right and bottom edges cut: one fill,
// whatever the size of a tile (a one-pixel tile over a dialog is as cheap as a large one).
DUIKIT_API void DrawImageTiled(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, const CRect& rcDest, int nSrcX,
    int nSrcY, int nSrcWidth, int nSrcHeight);

// Copies the source over the destination column by column (row by row) with a constant
// alpha that runs from the begin to the end transparency (percent, 100 = transparent).
// Returns the last alpha used, 255 when nothing was drawn.
DUIKIT_API BYTE DrawHorizontalAlphaTransition(CDC& dcDest, CDC& dcSrc, const CRect& rcDest, CPoint ptSrc,
    int nBeginTransparent, int nEndTransparent);
DUIKIT_API BYTE DrawVerticalAlphaTransition(CDC& dcDest, CDC& dcSrc, const CRect& rcDest, CPoint ptSrc,
    int nBeginTransparent, int nEndTransparent);

// Blends the r by r square that ends at (right - left, bottom - top), fading with the
// distance from the square's top-left pixel.
DUIKIT_API void DrawCornerAlphaTransition(CDC& dcDest, CDC& dcSrc, int nLeft, int nTop, int nRight, int nBottom,
    int nRadius);

// A 32-bit bottom-up DIB section of the rectangle's size; null when it cannot be made.
DUIKIT_API HBITMAP CreateDibSection32(const CRect& rc);

// A 32-bit top-down DIB section (its rows in the order a canvas walks them) and its pixels;
// null when it cannot be made.
DUIKIT_API HBITMAP CreateTopDownDibSection32(CSize size, void*& pBits);

// The average colour (COLORREF) of the bitmap's pixels; FALSE when they cannot be read. The
// bitmap must not be selected into any DC while it is read (GetDIBits forbids it).
DUIKIT_API BOOL GetAverageColor(CDC& dc, HBITMAP hBitmap, CSize size, COLORREF& crAverage);

// Offset of an item inside a box for the text-format flags DT_CENTER/DT_RIGHT and
// DT_VCENTER/DT_BOTTOM.
DUIKIT_API CPoint CalcAlignOffset(int nBoxWidth, int nBoxHeight, int nItemWidth, int nItemHeight, UINT uHAlign,
    UINT uVAlign);
