/*
 * Drawing helpers on GDI+ and GDI. Nine-grid and tiled images are drawn through GDI+. Alpha fades
 * are blended onto device contexts one column, row or pixel at a time with AlphaBlend. The file
 * also makes 32-bit DIB sections, averages a bitmap's colour and works out the alignment offset of
 * an item in a box. The fades share the percent-to-alpha rule and the truncation to a byte defined
 * at the top.
 */
#include "framework/drawing/DuiDraw.h"
#include "platform/CDC.h"
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One piece of a nine-grid. A piece without area is left out: GDI+ would mirror a
// negative size, which a destination smaller than its borders would otherwise produce.
void DrawPiece(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, int nDestX, int nDestY, int nDestWidth,
    int nDestHeight, int nSrcX, int nSrcY, int nSrcWidth, int nSrcHeight)
{
    // The source sizes matter too: a frame whose borders fill the whole source leaves the centre
    // piece with no source area.
    if (nDestWidth <= 0 || nDestHeight <= 0 || nSrcWidth <= 0 || nSrcHeight <= 0)
        return;
    graphics.DrawImage(pImage, Gdiplus::Rect(nDestX, nDestY, nDestWidth, nDestHeight), nSrcX, nSrcY, nSrcWidth,
        nSrcHeight, Gdiplus::UnitPixel);
}

int AlphaOfPercent(int nTransparent)
{
    // Percent transparent to alpha with integer division: 0 gives 255, 100 gives 0, 50 gives 255 -
    // 127 = 128.
    return 255 - nTransparent * 255 / 100;
}

BYTE ToAlpha(double dAlpha)
{
    // The double is truncated toward zero before the low byte is kept: 191.75 gives 191.
    return static_cast<BYTE>(static_cast<int>(dAlpha) & 0xFF);
}

BOOL BlendOne(CDC& dcDest, CDC& dcSrc, int x, int y, int nWidth, int nHeight, int xSrc, int ySrc, BYTE byAlpha)
{
    // A constant source alpha with no per-pixel alpha (AlphaFormat 0).
    BLENDFUNCTION blend { AC_SRC_OVER, 0, byAlpha, 0 };
    return dcDest.AlphaBlend(x, y, nWidth, nHeight, &dcSrc, xSrc, ySrc, nWidth, nHeight, blend);
}

} // namespace

void DrawStripFrame(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, CSize sizeFrame, int nFrame, int x, int y)
{
    graphics.DrawImage(pImage, Gdiplus::Rect(x, y, sizeFrame.cx, sizeFrame.cy), nFrame * sizeFrame.cx, 0, sizeFrame.cx,
        sizeFrame.cy, Gdiplus::UnitPixel);
}

void DrawImageFrame(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, const CRect& rcDest, int nSrcX, int nSrcY,
    int nSrcWidth, int nSrcHeight, int nBorder)
{
    DrawImageFrameEx(graphics, pImage, rcDest, nSrcX, nSrcY, nSrcWidth, nSrcHeight, nBorder, nBorder, nBorder,
        nBorder);
}

void DrawImageTiled(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, const CRect& rcDest, int nSrcX, int nSrcY,
    int nSrcWidth, int nSrcHeight)
{
    // An empty source or destination draws nothing; without this, TextureBrush would be asked for
    // an empty tile.
    if (!pImage || nSrcWidth <= 0 || nSrcHeight <= 0 || rcDest.Width() <= 0 || rcDest.Height() <= 0)
        return;
    Gdiplus::TextureBrush brush(pImage, Gdiplus::WrapModeTile, nSrcX, nSrcY, nSrcWidth, nSrcHeight);
    if (brush.GetLastStatus() != Gdiplus::Ok)
        return;
    // Moving the brush's origin to the destination's corner makes the first tile start there
    // rather than at the device origin.
    brush.TranslateTransform(static_cast<Gdiplus::REAL>(rcDest.left), static_cast<Gdiplus::REAL>(rcDest.top));
    graphics.FillRectangle(&brush, rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height());
}

void DrawImageFrameEx(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, const CRect& rcDest, int nSrcX,
    int nSrcY, int nSrcWidth, int nSrcHeight, int nLeft, int nTop, int nRight, int nBottom)
{
    if (!pImage)
        return;
    const int L = rcDest.left, T = rcDest.top, R = rcDest.right, B = rcDest.bottom;
    const int x = nSrcX, y = nSrcY, sw = nSrcWidth, sh = nSrcHeight;
    const int l = nLeft, t = nTop, r = nRight, b = nBottom;
    // The stretched pieces go first, each reaching one pixel into its neighbours, and the
    // corners last: a stretched piece may leave its first row or column uncovered (Wine's
    // GDI+ does at some scales), which showed the background as a seam inside the frame.
    const int w = R - L - l - r, h = B - T - t - b;
    // Each stretched piece reaches one pixel into a neighbour only when there is room between the
    // borders and that border exists. Example: destination 100 by 40, borders 10: w = 80, h = 20,
    // and the centre is drawn at left + 9, top + 9, 82 by 22.
    const int el = (w > 0 && l > 0) ? 1 : 0, er = (w > 0 && r > 0) ? 1 : 0;
    const int et = (h > 0 && t > 0) ? 1 : 0, eb = (h > 0 && b > 0) ? 1 : 0;
    const int lx = L + l - el, tx = T + t - et, wx = w + el + er, hx = h + et + eb;
    // The centre is stretched from the source area inside the four borders: a 30 by 30 source with
    // borders of 10 gives a 10 by 10 centre.
    DrawPiece(graphics, pImage, lx, tx, wx, hx, x + l, y + t, sw - l - r, sh - t - b);
    DrawPiece(graphics, pImage, L, tx, l, hx, x, y + t, l, sh - t - b);
    DrawPiece(graphics, pImage, R - r, tx, r, hx, x + sw - r, y + t, r, sh - t - b);
    DrawPiece(graphics, pImage, lx, T, wx, t, x + l, y, sw - l - r, t);
    DrawPiece(graphics, pImage, lx, B - b, wx, b, x + l, y + sh - b, sw - l - r, b);
    // Corners are drawn last and at their own size, so they cover the one-pixel overlap of the
    // stretched edges.
    DrawPiece(graphics, pImage, L, T, l, t, x, y, l, t);
    DrawPiece(graphics, pImage, R - r, T, r, t, x + sw - r, y, r, t);
    DrawPiece(graphics, pImage, L, B - b, l, b, x, y + sh - b, l, b);
    DrawPiece(graphics, pImage, R - r, B - b, r, b, x + sw - r, y + sh - b, r, b);
}

BYTE DrawHorizontalAlphaTransition(CDC& dcDest, CDC& dcSrc, const CRect& rcDest, CPoint ptSrc,
    int nBeginTransparent, int nEndTransparent)
{
    const int nWidth = rcDest.Width();
    if (nWidth < 1)
        return 255;
    const int nBegin = AlphaOfPercent(nBeginTransparent);
    const int nEnd = AlphaOfPercent(nEndTransparent);
    BYTE byAlpha = 255;
    for (int i = 0; i < nWidth; ++i) {
        // The alpha is interpolated over i / width, so the last column falls short of the end
        // value. Begin 0 and end 100 over 4 columns give 255, 191, 127 and 63.
        byAlpha = ToAlpha(nBegin + static_cast<double>(nEnd - nBegin) * i / nWidth);
        BlendOne(dcDest, dcSrc, rcDest.left + i, rcDest.top, 1, rcDest.Height(), ptSrc.x + i, ptSrc.y, byAlpha);
    }
    // The last column's alpha is returned, 63 in that example.
    return byAlpha;
}

BYTE DrawVerticalAlphaTransition(CDC& dcDest, CDC& dcSrc, const CRect& rcDest, CPoint ptSrc,
    int nBeginTransparent, int nEndTransparent)
{
    const int nHeight = rcDest.Height();
    if (nHeight < 1)
        return 255;
    const int nBegin = AlphaOfPercent(nBeginTransparent);
    const int nEnd = AlphaOfPercent(nEndTransparent);
    BYTE byAlpha = 255;
    for (int i = 0; i < nHeight; ++i) {
        byAlpha = ToAlpha(nBegin + static_cast<double>(nEnd - nBegin) * i / nHeight);
        BlendOne(dcDest, dcSrc, rcDest.left, rcDest.top + i, rcDest.Width(), 1, ptSrc.x, ptSrc.y + i, byAlpha);
    }
    return byAlpha;
}

void DrawCornerAlphaTransition(CDC& dcDest, CDC& dcSrc, int nLeft, int nTop, int nRight, int nBottom, int nRadius)
{
    if (nRadius <= 0)
        return;
    // The square's top-left, in the same coordinates for destination and source: right - left - r,
    // bottom - top - r.
    const int nStartX = nRight - nLeft - nRadius;
    const int nStartY = nBottom - nTop - nRadius;
    // Alpha falls by 255 / r per pixel of distance. With r = 4: (0,0) gives 255, (3,0) gives 255 -
    // 191.25, stored as 63, and (3,3) at distance 4.24, clamped to 4, gives 0.
    const double dStep = 255.0 / nRadius;
    for (int dy = 0; dy < nRadius; ++dy) {
        for (int dx = 0; dx < nRadius; ++dx) {
            const double dDistance = std::min(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy),
                static_cast<double>(nRadius));
            const BYTE byAlpha = ToAlpha(255.0 - dStep * dDistance);
            BlendOne(dcDest, dcSrc, nStartX + dx, nStartY + dy, 1, 1, nStartX + dx, nStartY + dy, byAlpha);
        }
    }
}

namespace {

// A negative height makes the section top-down.
HBITMAP CreateDib32(int cx, int cy, bool bTopDown, void*& pBits)
{
    // The bits pointer is cleared first, so callers see null whenever no section is made.
    pBits = nullptr;
    if (cx <= 0 || cy <= 0)
        return nullptr;
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = cx;
    info.bmiHeader.biHeight = bTopDown ? -cy : cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
}

} // namespace

HBITMAP CreateDibSection32(const CRect& rc)
{
    void* pBits = nullptr;
    // The pixel pointer of this bottom-up section is not handed back to the caller.
    return CreateDib32(rc.Width(), rc.Height(), false, pBits);
}

HBITMAP CreateTopDownDibSection32(CSize size, void*& pBits)
{
    return CreateDib32(size.cx, size.cy, true, pBits);
}

BOOL GetAverageColor(CDC& dc, HBITMAP hBitmap, CSize size, COLORREF& crAverage)
{
    // The pixel count divides the sums: an empty picture has no average.
    if (!hBitmap || size.cx <= 0 || size.cy <= 0)
        return FALSE;
    // Computed in size_t so that a large width times height does not overflow int.
    const size_t nPixels = static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy);
    std::vector<DWORD> pixels(nPixels);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // A DC of its own serves only GetDIBits and is deleted as soon as the rows are read, whatever
    // the result.
    HDC hMemDC = ::CreateCompatibleDC(dc.GetSafeHdc());
    if (!hMemDC)
        return FALSE;
    // A positive height asks for bottom-up rows; their order does not matter to an average.
    const int nLines = ::GetDIBits(hMemDC, hBitmap, 0, static_cast<UINT>(size.cy), pixels.data(), &info,
        DIB_RGB_COLORS);
    ::DeleteDC(hMemDC);
    if (nLines <= 0)
        return FALSE;
    // 64-bit sums: a sum of 8-bit values over any bitmap that fits in memory stays in range.
    unsigned long long nBlue = 0, nGreen = 0, nRed = 0;
    for (DWORD pixel : pixels) {
        // Each DWORD holds blue in its low byte, then green and red; the top byte is not counted.
        nBlue += pixel & 0xFF;
        nGreen += (pixel >> 8) & 0xFF;
        nRed += (pixel >> 16) & 0xFF;
    }
    // Integer averages: two pixels of red 255 and 0 give red 127.
    crAverage = RGB(static_cast<BYTE>(nRed / nPixels), static_cast<BYTE>(nGreen / nPixels),
        static_cast<BYTE>(nBlue / nPixels));
    return TRUE;
}

CPoint CalcAlignOffset(int nBoxWidth, int nBoxHeight, int nItemWidth, int nItemHeight, UINT uHAlign, UINT uVAlign)
{
    CPoint point(0, 0);
    // Flags are compared for equality, so any value other than DT_CENTER or DT_RIGHT leaves x at
    // 0. An item wider than its box gets a negative offset: a 40-wide item centred in a 100-wide
    // box gets 30, a 120-wide one gets -10.
    if (uHAlign == DT_CENTER)
        point.x = (nBoxWidth - nItemWidth) / 2;
    else if (uHAlign == DT_RIGHT)
        point.x = nBoxWidth - nItemWidth;
    if (uVAlign == DT_VCENTER)
        point.y = (nBoxHeight - nItemHeight) / 2;
    else if (uVAlign == DT_BOTTOM)
        point.y = nBoxHeight - nItemHeight;
    return point;
}
