#pragma once
// MFC's extent: a SIZE with constructors and arithmetic; it passes wherever a SIZE does.
#include "platform/Win32.h"

class CSize : public SIZE
{
public:
    // construction
    CSize() : SIZE{ 0, 0 } {}
    CSize(int initCX, int initCY) : SIZE{ initCX, initCY } {}
    CSize(SIZE initSize) : SIZE(initSize) {}
    explicit CSize(POINT initPt) : SIZE{ initPt.x, initPt.y } {}
    // The low word is the width and the high word the height, as a message's lParam.
    explicit CSize(DWORD dwSize) : SIZE{ static_cast<short>(LOWORD(dwSize)), static_cast<short>(HIWORD(dwSize)) } {}

    // operations
    void SetSize(int nCX, int nCY) { cx = nCX; cy = nCY; }
    bool operator==(SIZE size) const { return cx == size.cx && cy == size.cy; }
    bool operator!=(SIZE size) const { return !(*this == size); }
    void operator+=(SIZE size) { cx += size.cx; cy += size.cy; }
    void operator-=(SIZE size) { cx -= size.cx; cy -= size.cy; }
    CSize operator+(SIZE size) const { return CSize(cx + size.cx, cy + size.cy); }
    CSize operator-(SIZE size) const { return CSize(cx - size.cx, cy - size.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
};
