#pragma once
#include "platform/Win32.h"
#include "platform/CPoint.h"
#include "platform/CRect.h"
#include "platform/CStringT.h"

class CDuiListCtrl;

// The list's behaviour between drawings: hit tests of rows, check boxes and links against
// the offset the last drawing used, the mouse, wheel and key handlers with the
// notifications they send, and the tips of cut rows.
class CListInput
{
public:
    // construction
    explicit CListInput(CDuiListCtrl& list) : m_list(list) {}

    // operations: the handlers
    BOOL MouseMove(UINT nFlags, CPoint point);
    BOOL LButtonDown(UINT nFlags, CPoint point);
    BOOL LButtonUp(UINT nFlags, CPoint point);
    BOOL LButtonDblClk(UINT nFlags, CPoint point);
    BOOL Scroll(BOOL bVertical, UINT nFlags, CPoint point, UINT nLines);
    BOOL KeyDown(UINT nChar, UINT nModifiers);

    // operations: hit tests (window coordinates)
    BOOL PtInRow(CPoint point, int nRow) const;
    BOOL PtInRowCheck(CPoint point, int nRow) const;
    // The link of the row under the point: 0, 1, or -1 for none.
    int PtInRowLink(CPoint point, int nRow) const;

private:
    BOOL IsRow(int nRow) const;
    // The first row in view that holds the point, or -1.
    int RowAt(CPoint point) const;
    // Recomputes the row's hover link; TRUE when it changed.
    BOOL UpdateHoverLink(int nRow, CPoint point);
    void UpdateTip(int nRow);
    void SetRowTooltip(int nRow, const CString& strText);
    void ClearRowTooltip();
    // A band of row nRow (its y counted from the row's top) where it shows in the window: the
    // row's top from one 64-bit step, the rectangle clamped only when it is built.
    CRect RowBandInWindow(int nRow, CRect rcBand) const;

    // state
    CDuiListCtrl& m_list;
};
