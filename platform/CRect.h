/*
 * Rectangle arithmetic goes through user32 where a matching function exists and through inline
 * arithmetic otherwise. Most members edit the rectangle in place. The binary operators copy *this,
 * edit the copy and return it, so the left operand is never changed. Inflating or deflating by one
 * rectangle treats its four fields as per-side amounts, not as a second rectangle. No constructor
 * or setter reorders the corners; only NormalizeRect does.
 */
#pragma once
// MFC's rectangle: a RECT with constructors, the user32 rectangle functions as members,
// and operators (& intersection, | union, + and - offsets or inflation). It converts to
// LPRECT/LPCRECT, so it passes wherever a RECT pointer does.
#include <cstdint>
#include <utility>
#include "platform/Win32.h"
#include "platform/CPoint.h"
#include "platform/CSize.h"

class CRect : public RECT
{
public:
    // construction
    CRect() : RECT{ 0, 0, 0, 0 } {}
    CRect(int l, int t, int r, int b) : RECT{ l, t, r, b } {}
    CRect(const RECT& srcRect) : RECT(srcRect) {}
    // A null pointer gives the all-zero rectangle instead of being dereferenced.
    CRect(LPCRECT lpSrcRect) : RECT(lpSrcRect != nullptr ? *lpSrcRect : RECT{ 0, 0, 0, 0 }) {}
    // The size is added to the point, so point (10,20) with size (30,40) gives (10,20,40,60).
    CRect(POINT point, SIZE size) : RECT{ point.x, point.y, point.x + size.cx, point.y + size.cy } {}
    CRect(POINT topLeft, POINT bottomRight) : RECT{ topLeft.x, topLeft.y, bottomRight.x, bottomRight.y } {}

    // attributes
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // The corners are the RECT's own fields, so they can be written through, as in MFC.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    // Right and bottom sit next to each other in RECT, just as left and top do, so they can be
    // read as one point.
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    CPoint CenterPoint() const
    {
        // The sums are widened to 64 bits so two large coordinates cannot overflow int, and
        // division rounds toward zero: left -3 and right 0 give x -1.
        return CPoint(static_cast<int>((static_cast<int64_t>(left) + right) / 2),
                      static_cast<int>((static_cast<int64_t>(top) + bottom) / 2));
    }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    // Empty: no area (right <= left or bottom <= top). Null: all four fields zero.
    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    // A rectangle such as (5,5,5,5) is empty but not null.
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    BOOL PtInRect(POINT point) const { return ::PtInRect(this, point); }
    // A null pointer answers FALSE without reaching user32.
    BOOL EqualRect(LPCRECT lpRect) const { return lpRect != nullptr && ::EqualRect(this, lpRect); }

    // operations
    void SetRect(int x1, int y1, int x2, int y2) { ::SetRect(this, x1, y1, x2, y2); }
    void SetRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
    void SetRectEmpty() { ::SetRectEmpty(this); }
    // A null source leaves the rectangle unchanged.
    void CopyRect(LPCRECT lpSrcRect) { if (lpSrcRect != nullptr) ::CopyRect(this, lpSrcRect); }
    // Swaps each axis on its own, so (10,0,2,5) becomes (2,0,10,5).
    void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    void OffsetRect(int x, int y) { ::OffsetRect(this, x, y); }
    void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
    void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
    // Offsets by the difference from the current corner, so the size is kept: (10,10,30,20) moved
    // to (0,5) becomes (0,5,20,15).
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    void MoveToXY(POINT point) { MoveToXY(point.x, point.y); }
    void InflateRect(int x, int y) { ::InflateRect(this, x, y); }
    void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
    // Each side moves outwards by the matching field of the given rectangle.
    void InflateRect(LPCRECT lpRect) { if (lpRect != nullptr) InflateRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    // Positive amounts grow each side outwards: (1,2,3,4) applied to (10,10,20,20) gives
    // (9,8,23,24).
    void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
    void DeflateRect(int x, int y) { InflateRect(-x, -y); }
    void DeflateRect(SIZE size) { InflateRect(-size.cx, -size.cy); }
    void DeflateRect(LPCRECT lpRect) { if (lpRect != nullptr) DeflateRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    // Negates every amount, so positive values shrink the rectangle.
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    // Both answer FALSE and leave an empty (all-zero) rectangle when the result has no area.
    BOOL IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2) { return ::IntersectRect(this, lpRect1, lpRect2); }
    BOOL UnionRect(LPCRECT lpRect1, LPCRECT lpRect2) { return ::UnionRect(this, lpRect1, lpRect2); }
    BOOL SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2) { return ::SubtractRect(this, lpRectSrc1, lpRectSrc2); }

    // operators
    CRect& operator=(const RECT& srcRect) { ::CopyRect(this, &srcRect); return *this; }
    bool operator==(const RECT& rect) const { return ::EqualRect(this, &rect) != FALSE; }
    bool operator!=(const RECT& rect) const { return !(*this == rect); }
    void operator+=(POINT point) { OffsetRect(point); }
    void operator+=(SIZE size) { OffsetRect(size); }
    void operator+=(LPCRECT lpRect) { InflateRect(lpRect); }
    void operator-=(POINT point) { OffsetRect(-point.x, -point.y); }
    void operator-=(SIZE size) { OffsetRect(-size.cx, -size.cy); }
    void operator-=(LPCRECT lpRect) { DeflateRect(lpRect); }
    void operator&=(const RECT& rect) { ::IntersectRect(this, this, &rect); }
    void operator|=(const RECT& rect) { ::UnionRect(this, this, &rect); }
    CRect operator+(POINT point) const { CRect rect(*this); rect.OffsetRect(point); return rect; }
    CRect operator-(POINT point) const { CRect rect(*this); rect.OffsetRect(-point.x, -point.y); return rect; }
    CRect operator+(SIZE size) const { CRect rect(*this); rect.OffsetRect(size); return rect; }
    CRect operator-(SIZE size) const { CRect rect(*this); rect.OffsetRect(-size.cx, -size.cy); return rect; }
    // Adding a rectangle pointer inflates rather than unites: (10,10,20,20) plus (1,1,1,1) gives
    // (9,9,21,21).
    CRect operator+(LPCRECT lpRect) const { CRect rect(*this); rect.InflateRect(lpRect); return rect; }
    CRect operator-(LPCRECT lpRect) const { CRect rect(*this); rect.DeflateRect(lpRect); return rect; }
    // Without these, rect - CRect(...) would also match pointer subtraction through LPCRECT.
    CRect operator+(const RECT& rect2) const { return *this + &rect2; }
    CRect operator-(const RECT& rect2) const { return *this - &rect2; }
    // The result starts at all zero, so two rectangles with no overlap give the null rectangle.
    CRect operator&(const RECT& rect2) const { CRect rect; ::IntersectRect(&rect, this, &rect2); return rect; }
    // The union is built in a fresh rectangle, so neither operand is modified.
    CRect operator|(const RECT& rect2) const { CRect rect; ::UnionRect(&rect, this, &rect2); return rect; }
};
