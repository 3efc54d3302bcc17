#pragma once
// MFC's point: a POINT with constructors and arithmetic; it passes wherever a POINT does.
#include "platform/Win32.h"
#include "platform/CSize.h"

class CPoint : public POINT
{
public:
    // construction
    CPoint() : POINT{ 0, 0 } {}
    CPoint(int initX, int initY) : POINT{ initX, initY } {}
    CPoint(POINT initPt) : POINT(initPt) {}
    explicit CPoint(SIZE initSize) : POINT{ initSize.cx, initSize.cy } {}
    // The low word is x and the high word y (signed), as a mouse message's lParam.
    explicit CPoint(LPARAM dwPoint) : POINT{ GET_X_LPARAM(dwPoint), GET_Y_LPARAM(dwPoint) } {}

    // operations
    void SetPoint(int nX, int nY) { x = nX; y = nY; }
    void Offset(int xOffset, int yOffset) { x += xOffset; y += yOffset; }
    void Offset(POINT point) { Offset(point.x, point.y); }
    void Offset(SIZE size) { Offset(size.cx, size.cy); }
    bool operator==(POINT point) const { return x == point.x && y == point.y; }
    bool operator!=(POINT point) const { return !(*this == point); }
    void operator+=(SIZE size) { Offset(size); }
    void operator-=(SIZE size) { Offset(-size.cx, -size.cy); }
    void operator+=(POINT point) { Offset(point); }
    void operator-=(POINT point) { Offset(-point.x, -point.y); }
    CPoint operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
    CPoint operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
    CPoint operator+(POINT point) const { return CPoint(x + point.x, y + point.y); }
    // The distance between two points is an extent.
    CSize operator-(POINT point) const { return CSize(x - point.x, y - point.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
};
