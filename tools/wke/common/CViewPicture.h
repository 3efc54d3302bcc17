// A view's picture: a 32-bit top-down bitmap of the view's size with its own DC. The renderer draws
// its page into one (its place on the page, how far it is scrolled, is the picture's) and copies
// what changed into the host's section; the host keeps one of its own, copied in from the section
// when the renderer hands it over (or drawn with its error page), and copies it into the caller's
// buffer. The picture only clips, fills and moves rows: what is drawn in it is its owner's. An
// opaque picture has a white ground; a transparent one none: its pixels are premultiplied, their
// alpha how much of the page covers them, for the host to blend over what lies beneath the view.
// Its size is checked by its owner against the protocol's bounds (RendererProtocol::ViewFits).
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
    // page laid out again on a builder's thread is drawn over it when it comes back.
    void Resize(int width, int height);
    // Fills area with the ground and has draw paint it, clipped to it; drawn is the part of the
    // picture that was. False when the picture has no pixels or area misses it.
    bool Redraw(const RECT& area, const std::function<void(HDC, const RECT&)>& draw, RECT& drawn);
    // Moves the page by up to delta rows within pageHeight, moving the rows that stay; returns the
    // rows moved.
    int Scroll(int delta, int pageHeight);
    // The rows a move of moved rows uncovered, to be drawn.
    RECT Uncovered(int moved) const;
    // Copies area from rows of the picture's width (another picture's, in another process), the
    // first of them the picture's row first.
    void CopyIn(const RECT& area, const uint32_t* rows, int first);
    // Copies area of the picture into pixels of its size.
    void CopyOut(const RECT& area, uint32_t* pixels) const;
    // Copies the picture into the caller's buffer, rows pitch bytes apart (0: the picture's own).
    void CopyTo(void* bits, int pitch);

private:
    uint32_t Ground() const { return m_bTransparent ? 0u : 0xFFFFFFFFu; }
    void CopyArea(const RECT& area, const uint32_t* from, int fromFirst, uint32_t* to, int toFirst) const;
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
