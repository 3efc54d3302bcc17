// The view's picture: a 32-bit top-down bitmap of the view's size with its own DC, the place of the
// page it shows (how far it is scrolled), and the copy into the caller's buffer. What is drawn in
// it is the view's: the picture only clips, fills and moves rows. An opaque picture has a white
// ground; a transparent one none: its pixels are premultiplied, their alpha how much of the page
// covers them, for the host to blend over what lies beneath the view.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

class CViewPicture {
public:
    // construction
    CViewPicture();
    ~CViewPicture();
    CViewPicture(const CViewPicture&) = delete;
    CViewPicture& operator=(const CViewPicture&) = delete;

    // attributes
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    RECT Whole() const { return RECT { 0, 0, m_nWidth, m_nHeight }; }
    bool HasPixels() const { return m_pBits != nullptr; }
    HDC DC() const { return m_hDC; }
    // The pixels, rows of Width() apart; null without pixels.
    const uint32_t* Bits() const { return m_pBits; }
    // Changed since the caller last copied it.
    bool IsDirty() const { return m_bDirty; }
    void SetDirty(bool dirty) { m_bDirty = dirty; }
    // The page's row shown at the picture's top.
    int Top() const { return m_nTop; }
    void SetTop(int top) { m_nTop = top; }
    // Whether the page's ground is left see-through; the picture must be drawn again after a change.
    bool SetTransparent(bool transparent);
    // Keeps the picture within a page of pageHeight rows.
    void KeepWithin(int pageHeight);

    // operations
    // A picture of the new size with what the old one showed where both meet, ground elsewhere: a
    // page laid out again on the worker is drawn over it when it comes back.
    void Resize(int width, int height);
    // Fills area with the ground and has draw paint it, clipped to it; drawn is the part of the
    // picture that was. False when the picture has no pixels or area misses it.
    bool Redraw(const RECT& area, const std::function<void(HDC, const RECT&)>& draw, RECT& drawn);
    // Moves the page by up to delta rows within pageHeight, moving the rows that stay; returns the
    // rows moved.
    int Scroll(int delta, int pageHeight);
    // The rows a move of moved rows uncovered, to be drawn.
    RECT Uncovered(int moved) const;
    // Nothing but the ground.
    void Clear();
    // Copies area from pixels of the picture's size (another picture's, in another process).
    void CopyIn(const RECT& area, const uint32_t* pixels);
    // Copies area of the picture into pixels of its size.
    void CopyOut(const RECT& area, uint32_t* pixels) const;
    // Copies the picture into the caller's buffer, rows pitch bytes apart (0: the picture's own).
    void CopyTo(void* bits, int pitch);

private:
    uint32_t Ground() const { return m_bTransparent ? 0u : 0xFFFFFFFFu; }
    void CopyArea(const RECT& area, const uint32_t* from, uint32_t* to) const;
    void DrawOn(HBRUSH ground, const RECT& area, const std::function<void(HDC, const RECT&)>& draw);
    void MakeOpaque(const RECT& area);
    void DrawSeeThrough(const RECT& area, const std::function<void(HDC, const RECT&)>& draw);

    // state
    int m_nWidth { 0 };
    int m_nHeight { 0 };
    int m_nTop { 0 };
    bool m_bDirty { false };
    bool m_bTransparent { false };
    HDC m_hDC { nullptr };
    HBITMAP m_hBitmap { nullptr };
    HGDIOBJ m_hOldBitmap { nullptr };
    uint32_t* m_pBits { nullptr };
};
