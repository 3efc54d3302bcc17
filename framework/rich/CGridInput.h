#pragma once
#include "platform/Win32.h"
#include "platform/CPoint.h"
#include "platform/CRect.h"
#include "platform/CStringT.h"

class CDuiGridCtrl;

// The grid's behaviour between drawings: hit tests of rows, cells, check boxes and column
// edges against the offsets the last drawing used, and the mouse, wheel and key handlers
// with the notifications they send, the dragging of column edges, the tips, the sorting
// by a header click and the page bar.
class CGridInput
{
public:
    // construction
    explicit CGridInput(CDuiGridCtrl& grid) : m_grid(grid) {}

    // operations: the handlers
    BOOL MouseMove(UINT nFlags, CPoint point);
    BOOL LButtonDown(UINT nFlags, CPoint point);
    BOOL LButtonUp(UINT nFlags, CPoint point);
    BOOL LButtonDblClk(UINT nFlags, CPoint point);
    BOOL RButtonDown(UINT nFlags, CPoint point);
    BOOL RButtonUp(UINT nFlags, CPoint point);
    BOOL Scroll(BOOL bVertical, UINT nFlags, CPoint point, UINT nLines);
    BOOL KeyDown(UINT nChar, UINT nModifiers);

    // operations: hit tests (window coordinates)
    BOOL PtInRow(CPoint point, int nRow) const;
    BOOL PtInRowCheck(CPoint point, int nRow) const;
    int PtInRowItem(CPoint point, int nRow) const;
    int PtInColumnEdge(CPoint point) const;
    int PtInColumnHeader(CPoint point) const;

private:
    BOOL IsRow(int nRow) const;
    BOOL InRowOutsideCheck(CPoint point, int nRow) const;
    BOOL InHeaderCheck(CPoint point) const;
    long long PageShift() const;
    // The window rectangle of a band of row nRow: rcBand's y counts from the row's top, its
    // x from the grid's left, moved by dx. One 64-bit step places the row; the rectangle is
    // clamped only when it is built.
    CRect RowBandInWindow(int nRow, CRect rcBand, int dx) const;
    // Cell nItem of row nRow where the last drawing put it: moved by the page, the vertical
    // offset and, unless it is a frozen column, the horizontal offset.
    CRect CellInWindow(int nRow, int nItem) const;
    void UpdateHotItem(int nRow, CPoint point);
    void UpdateTip(int nRow);
    void ShowGridTip(int nRow, int nItem, const CString& strTip);
    void ClearGridTip();
    void DragColumnEdge(int nColumn, int x);
    void SortByHeader(int nColumn);
    BOOL PressPageBar(CPoint point);

    // state
    CDuiGridCtrl& m_grid;
};
