/*
 * Renders a web view through GDI: the view paints into the pixels of a 32-bit top-down DIB section
 * selected into a memory DC, the pixels are blended over a saved background, and the result is
 * copied to the window. Init makes the memory DC and takes the client size; Resize only records a
 * new size and drops the pixels, so the next Render makes a bitmap of that size. SetBackground
 * snapshots the area behind at the present size, so it belongs after any Resize; blending is
 * skipped whenever the sizes differ. Reset releases everything and is also run on destruction.
 */
#include "framework/rich/CRenderGDI.h"
#include "framework/drawing/DuiDraw.h"
#include <algorithm>

// construction

CRenderGDI::~CRenderGDI()
{
    Reset();
}

// operations

bool CRenderGDI::Init(HWND hWnd)
{
    if (!hWnd || !::IsWindow(hWnd))
        return false;
    // A second Init first releases the earlier DC and bitmap.
    Reset();
    m_hWnd = hWnd;
    m_hMemDC = ::CreateCompatibleDC(nullptr);
    if (!m_hMemDC)
        return false;
    RECT rc {};
    ::GetClientRect(hWnd, &rc);
    // Only the size is taken here; the bitmap is made at the first Render.
    Resize(rc.right - rc.left, rc.bottom - rc.top);
    return true;
}

void CRenderGDI::Resize(int nWidth, int nHeight)
{
    // The same size keeps the present bitmap and its pixels.
    if (nWidth == m_nWidth && nHeight == m_nHeight)
        return;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    // The old bitmap stays selected until MakeBitmap replaces it.
    m_pPixels = nullptr;  // a bitmap of the new size is made at the next render
}

void CRenderGDI::Render(const Wke::Api& api, wkeWebView view)
{
    // Nothing is drawn unless the view reports itself dirty.
    if (!view || !m_hWnd || !::IsWindow(m_hWnd) || !api.IsDirty(view))
        return;
    if (!m_pPixels && !MakeBitmap())
        return;
    api.Paint2(view, m_pPixels, 0);
    BlendOverBackground();
    if (HDC hDC = ::GetDC(m_hWnd)) {
        Paint(hDC);
        ::ReleaseDC(m_hWnd, hDC);
    }
}

void CRenderGDI::SetBackground(HDC hDC, int x, int y)
{
    // Cleared first, so a failed snapshot leaves no background and blending is skipped.
    m_background.clear();
    if (!hDC || m_nWidth <= 0 || m_nHeight <= 0)
        return;
    void* pPixels = nullptr;
    HBITMAP hBitmap = CreateTopDownDibSection32(CSize(m_nWidth, m_nHeight), pPixels);
    HDC hCopyDC = ::CreateCompatibleDC(hDC);
    if (hBitmap && pPixels && hCopyDC) {
        HGDIOBJ hOld = ::SelectObject(hCopyDC, hBitmap);
        ::BitBlt(hCopyDC, 0, 0, m_nWidth, m_nHeight, hDC, x, y, SRCCOPY);
        ::GdiFlush();
        const uint32_t* pFirst = static_cast<const uint32_t*>(pPixels);
        m_background.assign(pFirst, pFirst + static_cast<size_t>(m_nWidth) * m_nHeight);
        ::SelectObject(hCopyDC, hOld);
    }
    if (hCopyDC)
        ::DeleteDC(hCopyDC);
    if (hBitmap)
        ::DeleteObject(hBitmap);
}

// The library's transparent picture is premultiplied: what it leaves of the ground shows
// the background by the rest of its alpha.
void CRenderGDI::BlendOverBackground()
{
    // Skipped when the background does not match the present size or there are no pixels.
    if (m_background.size() != static_cast<size_t>(m_nWidth) * m_nHeight || !m_pPixels)
        return;
    uint32_t* pPixel = static_cast<uint32_t*>(m_pPixels);
    for (uint32_t crBack : m_background) {
        // nBare is what the picture leaves uncovered. With alpha 128, picture red 100 and
        // background red 200: 127, then 100 + 200 * 127 / 255 = 199. The result is always opaque.
        const uint32_t nBare = 255 - (*pPixel >> 24);
        uint32_t crOut = 0xFF000000u;
        for (int nShift = 0; nShift < 24; nShift += 8) {
            const uint32_t nPage = (*pPixel >> nShift) & 0xFF;
            crOut |= std::min<uint32_t>(255, nPage + ((crBack >> nShift) & 0xFF) * nBare / 255) << nShift;
        }
        *pPixel++ = crOut;
    }
}

void CRenderGDI::Paint(HDC hDC) const
{
    if (!hDC || !m_pPixels)
        return;
    ::BitBlt(hDC, 0, 0, m_nWidth, m_nHeight, m_hMemDC, 0, 0, SRCCOPY);
}

bool CRenderGDI::MakeBitmap()
{
    if (!m_hMemDC || m_nWidth <= 0 || m_nHeight <= 0)
        return false;
    void* pPixels = nullptr;
    HBITMAP hBitmap = CreateTopDownDibSection32(CSize(m_nWidth, m_nHeight), pPixels);
    // A bitmap made without pixels is deleted at once, so the old one stays in use.
    if (!hBitmap || !pPixels) {
        if (hBitmap)
            ::DeleteObject(hBitmap);
        return false;
    }
    // On the first bitmap the DC's own bitmap is kept for Reset to put back; after that, the one
    // taken out is the previous bitmap, which is deleted.
    HGDIOBJ hReplaced = ::SelectObject(m_hMemDC, hBitmap);
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);  // the bitmap of the old size, just taken out
    else
        m_hOldBitmap = hReplaced;
    m_hBitmap = hBitmap;
    m_pPixels = pPixels;
    return true;
}

void CRenderGDI::Reset()
{
    if (m_hMemDC) {
        // The DC's own bitmap goes back before the DC is deleted, so the bitmap made here is no
        // longer selected when it is deleted.
        if (m_hOldBitmap)
            ::SelectObject(m_hMemDC, m_hOldBitmap);
        ::DeleteDC(m_hMemDC);
    }
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
    m_hMemDC = nullptr;
    m_hBitmap = nullptr;
    m_hOldBitmap = nullptr;
    m_pPixels = nullptr;
    m_background.clear();
    m_nWidth = 0;
    m_nHeight = 0;
    m_hWnd = nullptr;
}
