/*
 * Keeps a view's pixels in a DIB section selected into its own memory DC, so GDI drawing through
 * DC() and direct writes through m_pBits reach the same 32-bit top-down rows. Resize makes a new
 * section and carries the overlapping rows over. Redraw fills and paints a clipped area, either
 * opaque or premultiplied. Scroll shifts the rows that stay, and Uncovered names what must then be
 * drawn. CopyIn, CopyOut and CopyTo move rows to and from other buffers; CopyIn sets the dirty
 * flag and CopyTo clears it. GdiFlush is called before the CPU moves or copies rows, since GDI may
 * batch its drawing.
 */
#include "CViewPicture.h"

#include "CImageBitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The bytes from bits on, up to wanted, that the process may write: the caller's buffer is told
// only by its rows' pitch, and one made for a smaller view (before a resize reached it) ends
// before the picture does. Past its end lie pages that are not writable, or not there at all.
size_t WritableBytes(void* bits, size_t wanted)
{
    // Any of these protections allows writing; guard pages are refused separately in the loop,
    // since touching one raises an exception.
    const DWORD writable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    size_t total = 0;
    BYTE* at = static_cast<BYTE*>(bits);
    MEMORY_BASIC_INFORMATION region {};
    while (total < wanted && ::VirtualQuery(at, &region, sizeof(region)) == sizeof(region)
        && region.State == MEM_COMMIT && (region.Protect & writable) && !(region.Protect & PAGE_GUARD)) {
        // VirtualQuery reports the region holding at from its base, so span counts only from at to
        // the region's end. Example: bits 768 bytes into a 4096-byte writable region followed by a
        // free one gives span 3328, then the loop stops and 3328 (at most wanted) is returned.
        const size_t span = static_cast<size_t>(static_cast<BYTE*>(region.BaseAddress) + region.RegionSize - at);
        total += span;
        at += span;
    }
    return std::min(total, wanted);
}

} // namespace

CViewPicture::CViewPicture()
{
    // A memory DC compatible with the screen; it holds each section Resize makes, so drawing
    // through DC() lands in m_pBits.
    m_hDC = ::CreateCompatibleDC(nullptr);
}

CViewPicture::~CViewPicture()
{
    // The DC's first bitmap goes back in before the DC is deleted, and only then is the section
    // freed, as GDI does not delete a bitmap still selected into a DC.
    if (m_hDC) {
        if (m_hOldBitmap)
            ::SelectObject(m_hDC, m_hOldBitmap);
        ::DeleteDC(m_hDC);
    }
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
}

void CViewPicture::KeepWithin(int pageHeight)
{
    // The outer max wins when the page is shorter than the picture: pageHeight 300 and height 600
    // give top 0, not -300.
    m_nTop = std::max(0, std::min(m_nTop, pageHeight - m_nHeight));
}

void CViewPicture::Resize(int width, int height)
{
    // The old section stays alive until its rows are copied into the new one; it is freed only
    // after the DC lets go of it below.
    const int oldWidth = m_nWidth, oldHeight = m_nHeight;
    const HBITMAP oldBitmap = m_hBitmap;
    const uint32_t* oldBits = m_pBits;
    m_nWidth = width;
    m_nHeight = height;
    m_hBitmap = nullptr;
    m_pBits = nullptr;
    // A zero or negative side leaves no bitmap and no pixels, yet the new size is still recorded,
    // so HasPixels answers false.
    if (width > 0 && height > 0) {
        void* bits = nullptr;
        m_hBitmap = CImageBitmap::CreateDib32(width, height, &bits);
        if (m_hBitmap && bits) {
            m_pBits = static_cast<uint32_t*>(bits);
            // Ground first, then the overlap: 800x600 to 1024x400 copies 400 rows of 800 pixels
            // and leaves 224 columns on the right in ground.
            std::fill(m_pBits, m_pBits + static_cast<size_t>(width) * height, Ground());
            ::GdiFlush();
            if (oldBits)
                for (int y = 0; y < std::min(height, oldHeight); ++y)
                    std::memcpy(m_pBits + static_cast<size_t>(y) * width, oldBits + static_cast<size_t>(y) * oldWidth,
                        static_cast<size_t>(std::min(width, oldWidth)) * 4);
        } else if (m_hBitmap) {
            ::DeleteObject(m_hBitmap);
            // A section without bits is dropped, leaving the picture without pixels.
            m_hBitmap = nullptr;
        }
    }
    // The DC's original bitmap is restored first so the old section is not selected when it is
    // deleted; selecting the new one then returns that original again for the destructor.
    if (m_hOldBitmap) {
        ::SelectObject(m_hDC, m_hOldBitmap);
        m_hOldBitmap = nullptr;
    }
    if (oldBitmap)
        ::DeleteObject(oldBitmap);
    if (m_hBitmap)
        m_hOldBitmap = ::SelectObject(m_hDC, m_hBitmap);
    // Even a failed resize marks the picture changed, so the caller copies its new state.
    m_bDirty = true;
}

bool CViewPicture::SetTransparent(bool transparent)
{
    // True only on a real change, telling the caller a redraw is needed; no pixels are touched
    // here.
    if (m_bTransparent == transparent)
        return false;
    m_bTransparent = transparent;
    return true;
}

bool CViewPicture::Redraw(const RECT& area, const std::function<void(HDC, const RECT&)>& draw, RECT& drawn)
{
    const RECT whole = Whole();
    // drawn is area clipped to the picture; an area wholly outside it, or a picture with no
    // section, draws nothing.
    if (!m_pBits || !::IntersectRect(&drawn, &area, &whole))
        return false;
    if (m_bTransparent) {
        DrawSeeThrough(drawn, draw);
    } else {
        DrawOn(static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)), drawn, draw);
        MakeOpaque(drawn);
    }
    m_bDirty = true;
    return true;
}

void CViewPicture::DrawOn(HBRUSH ground, const RECT& area, const std::function<void(HDC, const RECT&)>& draw)
{
    // SaveDC and RestoreDC undo the clip and any state draw sets, so none of it carries into the
    // next call.
    const int saved = ::SaveDC(m_hDC);
    ::IntersectClipRect(m_hDC, area.left, area.top, area.right, area.bottom);
    ::FillRect(m_hDC, &area, ground);
    // draw gets the DC with its clip already set; the GdiFlush after restoring puts its pixels in
    // m_pBits before the CPU reads them.
    draw(m_hDC, area);
    ::RestoreDC(m_hDC, saved);
    ::GdiFlush();
}

// GDI leaves the alpha byte of what it drew at 0; the picture is opaque.
void CViewPicture::MakeOpaque(const RECT& area)
{
    // area is already within the picture because Redraw clipped it, so every index stays inside
    // m_pBits.
    for (int y = area.top; y < area.bottom; ++y) {
        uint32_t* row = m_pBits + static_cast<size_t>(y) * m_nWidth;
        for (int x = area.left; x < area.right; ++x)
            row[x] |= 0xFF000000u;
    }
}

// GDI draws no alpha, so the page is drawn twice, on white and on black: where it covers the
// ground fully both agree, where it leaves it bare they differ by all of it. On black the page
// is already its premultiplied colour.
void CViewPicture::DrawSeeThrough(const RECT& area, const std::function<void(HDC, const RECT&)>& draw)
{
    // The white pass is saved in onWhite, one row of width pixels per area row, because the black
    // pass draws over the same pixels.
    const int width = area.right - area.left;
    std::vector<uint32_t> onWhite(static_cast<size_t>(width) * (area.bottom - area.top));
    DrawOn(static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)), area, draw);
    for (int y = area.top; y < area.bottom; ++y)
        std::memcpy(&onWhite[static_cast<size_t>(y - area.top) * width],
            m_pBits + static_cast<size_t>(y) * m_nWidth + area.left, static_cast<size_t>(width) * 4);
    DrawOn(static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)), area, draw);
    for (int y = area.top; y < area.bottom; ++y) {
        uint32_t* row = m_pBits + static_cast<size_t>(y) * m_nWidth + area.left;
        const uint32_t* white = &onWhite[static_cast<size_t>(y - area.top) * width];
        for (int x = 0; x < width; ++x) {
            // Only the green byte measures coverage. Covered: white 200 and black 200 give bare 0,
            // alpha 255. Bare ground: 255 and 0 give alpha 0. Half covered: 191 and 64 give bare
            // 127, alpha 128.
            const uint32_t bare = ((white[x] >> 8) & 0xFF) - std::min((white[x] >> 8) & 0xFF, (row[x] >> 8) & 0xFF);
            const uint32_t alpha = 255 - bare;
            uint32_t pixel = alpha << 24;
            for (int shift = 0; shift < 24; shift += 8)
                pixel |= std::min((row[x] >> shift) & 0xFF, alpha) << shift;
            row[x] = pixel;
        }
    }
}

int CViewPicture::Scroll(int delta, int pageHeight)
{
    // Example: top 0, delta 500, pageHeight 800, height 600 clamp the target to 200, so moved is
    // 200.
    const int target = std::max(0, std::min(m_nTop + delta, pageHeight - m_nHeight));
    const int moved = target - m_nTop;
    m_nTop = target;
    // A move of zero keeps everything; a move of the whole height or more keeps no rows, and the
    // caller redraws the whole picture that Uncovered returns.
    if (moved == 0 || std::abs(moved) >= m_nHeight || !m_pBits)
        return moved;
    const size_t row = static_cast<size_t>(m_nWidth);
    const int kept = m_nHeight - std::abs(moved);
    ::GdiFlush();
    // Scrolling down moves rows up: with height 600 and moved 100, rows 100..599 become 0..499.
    // memmove is used because source and destination overlap.
    if (moved > 0)
        std::memmove(m_pBits, m_pBits + row * moved, row * kept * 4);
    else
        std::memmove(m_pBits + row * (-moved), m_pBits, row * kept * 4);
    return moved;
}

RECT CViewPicture::Uncovered(int moved) const
{
    // Mirrors Scroll: a full-height move uncovers everything, moved 100 at height 600 uncovers
    // rows 500..599, and moved 0 gives an empty rectangle.
    if (std::abs(moved) >= m_nHeight)
        return Whole();
    return moved > 0 ? RECT { 0, m_nHeight - moved, m_nWidth, m_nHeight } : RECT { 0, 0, m_nWidth, -moved };
}

// Copies the rows of area, within a picture of this width, from one buffer of that width to
// another; each buffer's rows begin at the picture's row given with it.
void CViewPicture::CopyArea(const RECT& area, const uint32_t* from, int fromFirst, uint32_t* to, int toFirst) const
{
    RECT part {};
    const RECT whole = Whole();
    // Rows above a buffer's first row are not in it, so an area reaching above either buffer is
    // skipped whole rather than cut.
    if (!from || !to || !::IntersectRect(&part, &area, &whole) || part.top < fromFirst || part.top < toFirst)
        return;
    ::GdiFlush();
    for (int y = part.top; y < part.bottom; ++y) {
        // Each buffer is indexed from its own first row: with fromFirst 100, picture row 150 is
        // row 50 of from.
        const size_t fromAt = static_cast<size_t>(y - fromFirst) * m_nWidth + part.left;
        const size_t toAt = static_cast<size_t>(y - toFirst) * m_nWidth + part.left;
        std::memcpy(to + toAt, from + fromAt, static_cast<size_t>(part.right - part.left) * 4);
    }
}

void CViewPicture::CopyIn(const RECT& area, const uint32_t* rows, int first)
{
    // The picture's own rows begin at row 0.
    CopyArea(area, rows, first, m_pBits, 0);
    m_bDirty = true;
}

void CViewPicture::CopyOut(const RECT& area, uint32_t* pixels) const
{
    CopyArea(area, m_pBits, 0, pixels, 0);
}

void CViewPicture::CopyTo(void* bits, int pitch)
{
    if (!bits || !m_pBits)
        return;
    if (pitch <= 0)
        pitch = m_nWidth * 4;
    // At most pitch bytes per row, so a pitch narrower than the picture's rows cuts each row
    // short.
    const size_t copied = std::min<size_t>(static_cast<size_t>(m_nWidth) * 4, static_cast<size_t>(pitch));
    // The wanted bytes end with the last row's copied bytes, not a full pitch. Example: width 100,
    // height 50, pitch 400 want 49*400+400 = 20000; with only 8000 writable, rows 0..19 are copied
    // and the rest are left.
    const size_t room = WritableBytes(bits, static_cast<size_t>(m_nHeight - 1) * pitch + copied);
    for (int y = 0; y < m_nHeight && static_cast<size_t>(y) * pitch + copied <= room; ++y)
        std::memcpy(static_cast<BYTE*>(bits) + static_cast<size_t>(y) * pitch, m_pBits + static_cast<size_t>(y) * m_nWidth,
            copied);
    // The picture counts as taken even when a short buffer got only some of its rows.
    m_bDirty = false;
}
