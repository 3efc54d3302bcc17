/*
 * Builds a dialog background once into an off-screen memory DC and copies from it on every paint.
 * Prepare works out the fade widths, takes the bitmap's average colour as the background colour,
 * and draws the image into a new bitmap with its right and bottom edges faded by CopyWithFades.
 * Paint fills everything outside the image with the colour and copies the rest from the memory DC.
 * SetColour turns image drawing off, so Paint only fills. Release frees the memory DC and bitmap,
 * and Prepare calls it before building anew.
 */
#include "framework/windows/CDlgBackground.h"
#include "framework/drawing/DuiDraw.h"
#include <algorithm>

CDlgBackground::~CDlgBackground()
{
    Release();
}

void CDlgBackground::SetColour(COLORREF clr)
{
    m_clrBK = clr;
    m_bDrawImage = FALSE;
}

BOOL CDlgBackground::Prepare(CBitmap& bitmap, CSize sizeDialog, CDC& dcReference)
{
    const int W = m_sizeImage.cx, H = m_sizeImage.cy;
    // A fade is used only when the dialog is more than two pixels wider than the image, and it is
    // at most 100 and never more than the image width minus two: a 300-wide image in a 500-wide
    // dialog gives 100, a 50-wide image gives 48, and a 400-wide image in a 401-wide dialog gives
    // 0.
    m_nFadeX = (sizeDialog.cx - 2 <= W) ? 0 : std::min(W - 2, 100);
    m_nFadeY = (sizeDialog.cy - 2 <= H) ? 0 : std::min(H - 2, 100);
    // The fades are stored even when no image is prepared, so GetFade reports the last sizes
    // passed.
    if (!bitmap.GetSafeHandle() || W <= 0 || H <= 0)
        return FALSE;
    m_bDrawImage = TRUE;
    // Frees any earlier picture so the DC and bitmap can be created afresh.
    Release();
    // The pixels are read while the bitmap is in no DC, as GetDIBits requires.
    COLORREF crAverage = m_clrBK;
    if (GetAverageColor(dcReference, static_cast<HBITMAP>(bitmap.GetSafeHandle()), m_sizeImage, crAverage))
        m_clrBK = crAverage;

    CDC dcImage;
    dcImage.CreateCompatibleDC(&dcReference);
    HGDIOBJ hOldImage = ::SelectObject(dcImage.GetSafeHdc(), bitmap.GetSafeHandle());
    m_memDC.CreateCompatibleDC(&dcReference);
    m_memBitmap.CreateCompatibleBitmap(&dcReference, W, H);
    m_hOldBitmap = ::SelectObject(m_memDC.GetSafeHdc(), m_memBitmap.GetSafeHandle());
    // The picture starts as the background colour, so the faded edges are drawn over it.
    m_memDC.FillSolidRect(0, 0, W, H, m_clrBK);
    CopyWithFades(dcImage);
    ::SelectObject(dcImage.GetSafeHdc(), hOldImage);
    return TRUE;
}

void CDlgBackground::CopyWithFades(CDC& dcImage)
{
    const int W = m_sizeImage.cx, H = m_sizeImage.cy;
    const int fx = m_nFadeX, fy = m_nFadeY;
    // When both edges fade, the one width m = min(fx, fy) serves both strips and the bottom-right
    // corner, so the strips meet the corner square exactly.
    if (fx > 0 && fy > 0) {
        const int m = std::min(fx, fy);
        m_memDC.BitBlt(0, 0, W - m, H - m, &dcImage, 0, 0, SRCCOPY);
        DrawCornerAlphaTransition(m_memDC, dcImage, 0, 0, W, H, m);
        DrawHorizontalAlphaTransition(m_memDC, dcImage, CRect(W - m, 0, W, H - m), CPoint(W - m, 0), 0, 100);
        DrawVerticalAlphaTransition(m_memDC, dcImage, CRect(0, H - m, W - m, H), CPoint(0, H - m), 0, 100);
    } else if (fx > 0) {
        m_memDC.BitBlt(0, 0, W - fx, H, &dcImage, 0, 0, SRCCOPY);
        DrawHorizontalAlphaTransition(m_memDC, dcImage, CRect(W - fx, 0, W, H), CPoint(W - fx, 0), 0, 100);
    } else if (fy > 0) {
        m_memDC.BitBlt(0, 0, W, H - fy, &dcImage, 0, 0, SRCCOPY);
        DrawVerticalAlphaTransition(m_memDC, dcImage, CRect(0, H - fy, W, H), CPoint(0, H - fy), 0, 100);
    } else {
        m_memDC.BitBlt(0, 0, W, H, &dcImage, 0, 0, SRCCOPY);
    }
}

void CDlgBackground::Paint(CDC& dc, CRect rcUpdate)
{
    // The prepared picture sits one pixel in from the corner; pixels beyond the picture
    // itself keep the background colour, and only those are filled.
    CRect rcCopy;
    if (m_bDrawImage && m_memDC.GetSafeHdc()) {
        // With a 100×100 image the intersection is (1,1)–(100,100), so the picture's top row and
        // left column are never copied and are filled instead.
        CRect rcImage(1, 1, m_sizeImage.cx + 1, m_sizeImage.cy + 1);
        rcImage.IntersectRect(&rcImage, CRect(0, 0, m_sizeImage.cx, m_sizeImage.cy));
        rcCopy.IntersectRect(&rcImage, &rcUpdate);
    }
    if (rcCopy.IsRectEmpty()) {
        dc.FillSolidRect(&rcUpdate, m_clrBK);
        return;
    }
    // Top and bottom bands span the full width, while left and right bands cover only the copy's
    // height, so no pixel is filled twice. An empty band is skipped.
    const RECT bands[] = {
        { rcUpdate.left, rcUpdate.top, rcUpdate.right, rcCopy.top },
        { rcUpdate.left, rcCopy.bottom, rcUpdate.right, rcUpdate.bottom },
        { rcUpdate.left, rcCopy.top, rcCopy.left, rcCopy.bottom },
        { rcCopy.right, rcCopy.top, rcUpdate.right, rcCopy.bottom },
    };
    for (const RECT& band : bands) {
        if (band.right > band.left && band.bottom > band.top)
            dc.FillSolidRect(&band, m_clrBK);
    }
    dc.BitBlt(rcCopy.left, rcCopy.top, rcCopy.Width(), rcCopy.Height(), &m_memDC, rcCopy.left, rcCopy.top, SRCCOPY);
}

void CDlgBackground::Release()
{
    // The old bitmap is put back before DeleteDC, so m_memBitmap is no longer selected when it is
    // deleted.
    if (m_memDC.GetSafeHdc()) {
        if (m_hOldBitmap)
            ::SelectObject(m_memDC.GetSafeHdc(), m_hOldBitmap);
        m_memDC.DeleteDC();
    }
    m_hOldBitmap = nullptr;
    m_memBitmap.DeleteObject();
}
