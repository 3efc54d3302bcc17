/*
 * Hit tests and input handlers for the list, all measured against the scroll offset and the rows
 * in view that the list's last view computation stored in it. Each hit test turns a band given
 * relative to a row's top into window coordinates through one shared helper, so the painter's
 * stored rectangles and the mouse agree. The handlers move the hover and down rows, the rows'
 * hover links and their check states, send the list's notifications and call UpdateControl(TRUE)
 * only when something shown has changed. Each returns TRUE when it handled the input.
 */
#include "framework/rich/CListInput.h"
#include "framework/rich/CDuiListCtrl.h"
#include "framework/rich/RowGeometry.h"
#include "framework/objects/CDuiScrollVertical.h"
#include <algorithm>

// hit tests

BOOL CListInput::IsRow(int nRow) const
{
    return nRow >= 0 && nRow < m_list.GetItemCount();
}

CRect CListInput::RowBandInWindow(int nRow, CRect rcBand) const
{
    const CDuiListCtrl& l = m_list;
    // The row's top is worked out in 64 bits and clamped only when the rectangle is built, so a
    // far row or a large offset cannot overflow. For example, with m_rc.top 10, offset 250 and a
    // RowTop of 300, the row starts at window y 60.
    const long long nTop =
        static_cast<long long>(l.m_rc.top) - l.m_nScrollOffset + RowGeometry::RowTop(nRow, l.m_nRowHeight);
    return CRect(l.m_rc.left + rcBand.left, RowGeometry::ClampCoordinate(nTop + rcBand.top), l.m_rc.left + rcBand.right,
        RowGeometry::ClampCoordinate(nTop + rcBand.bottom));
}

BOOL CListInput::PtInRow(CPoint point, int nRow) const
{
    // The whole row counts: from the list's left edge across the view width, one row height tall.
    return IsRow(nRow) && RowBandInWindow(nRow, CRect(0, 0, m_list.ViewWidth(), m_list.m_nRowHeight)).PtInRect(point);
}

BOOL CListInput::PtInRowCheck(CPoint point, int nRow) const
{
    // An empty check band means the row has no check box, so no point can hit it.
    const CRect rc = m_list.RowCheckBand(nRow);
    return !rc.IsRectEmpty() && RowBandInWindow(nRow, rc).PtInRect(point);
}

// Only the places drawn in the rows' present layout count.
int CListInput::PtInRowLink(CPoint point, int nRow) const
{
    if (!IsRow(nRow))
        return -1;
    const ListRowInfo& row = m_list.m_vecRows[static_cast<size_t>(nRow)];
    // The link rectangles were stored when the row was last drawn, under that layout; once the
    // layout changes they no longer match what is shown.
    if (row.uLayout != m_list.m_uLayout)
        return -1;
    // Link 0 is tested first, so it wins where the two rectangles overlap.
    if (!row.rcLink1.IsRectEmpty() && RowBandInWindow(nRow, row.rcLink1).PtInRect(point))
        return 0;
    if (!row.rcLink2.IsRectEmpty() && RowBandInWindow(nRow, row.rcLink2).PtInRect(point))
        return 1;
    return -1;
}

// The rows in view (and the one just below, which the view may cut) are the only ones the
// point can lie in.
int CListInput::RowAt(CPoint point) const
{
    const CDuiListCtrl& l = m_list;
    if (l.GetItemCount() == 0 || !l.m_rc.PtInRect(point))
        return -1;
    // One row past the last in view is also tried because the bottom row may be cut by the view;
    // both ends are clamped to real rows.
    const int nFirst = std::max(0, l.m_nFirstViewRow);
    const int nLast = std::min(l.GetItemCount() - 1, l.m_nLastViewRow + 1);
    for (int r = nFirst; r <= nLast; ++r) {
        if (PtInRow(point, r))
            return r;
    }
    return -1;
}

// helpers

BOOL CListInput::UpdateHoverLink(int nRow, CPoint point)
{
    if (!IsRow(nRow))
        return FALSE;
    ListRowInfo& row = m_list.m_vecRows[static_cast<size_t>(nRow)];
    // A point outside both links stores -1, so leaving a link also counts as a change.
    const int nOld = row.nHoverLink;
    row.nHoverLink = PtInRowLink(point, nRow);
    return row.nHoverLink != nOld;
}

void CListInput::UpdateTip(int nRow)
{
    CDuiListCtrl& l = m_list;
    if (!l.m_bRowTooltip || !IsRow(nRow))
        return;
    const ListRowInfo& row = l.m_vecRows[static_cast<size_t>(nRow)];
    // The title tip wins over the content tip; the painter sets both flags when it finds the text
    // cut.
    if (row.bNeedTitleTip)
        SetRowTooltip(nRow, row.strTitle);
    else if (row.bNeedContentTip)
        SetRowTooltip(nRow, row.strContent);
    else
        ClearRowTooltip();
}

void CListInput::SetRowTooltip(int nRow, const CString& strText)
{
    CDuiListCtrl& l = m_list;
    // The same row at the same offset already has its tip, so nothing is reset on every mouse
    // move; a scroll moves the band and sets it again.
    if (!IsRow(nRow) || (nRow == l.m_nTipRow && l.m_nScrollOffset == l.m_nTipOffset))
        return;
    const ListRowInfo& row = l.m_vecRows[static_cast<size_t>(nRow)];
    // A row whose texts both fit gets no tip, but it is still recorded so the next call for it
    // returns early.
    if (row.bNeedTitleTip || row.bNeedContentTip)
        l.SetTooltip(&l, strText, RowBandInWindow(nRow, CRect(0, 0, l.ViewWidth(), l.m_nRowHeight)), TRUE, 0);
    l.m_nTipRow = nRow;
    l.m_nTipOffset = l.m_nScrollOffset;
}

void CListInput::ClearRowTooltip()
{
    CDuiListCtrl& l = m_list;
    // -1 means no row tip is set.
    if (l.m_nTipRow == -1)
        return;
    l.ClearTooltip();
    l.m_nTipRow = -1;
    l.m_nTipOffset = 0;
}

// handlers

BOOL CListInput::MouseMove(UINT /*nFlags*/, CPoint point)
{
    CDuiListCtrl& l = m_list;
    if (l.GetItemCount() == 0)
        return FALSE;
    const int nOldHover = l.m_nHoverRow;
    BOOL bLinkChanged = FALSE;

    // Leaving the list clears the hover row; the change is reported by the comparison at the end.
    if (!l.m_rc.PtInRect(point)) {
        l.m_nHoverRow = -1;
    } else if (PtInRow(point, l.m_nHoverRow)) {
        UpdateTip(l.m_nHoverRow);
        if (UpdateHoverLink(l.m_nHoverRow, point)) {
            l.UpdateControl(TRUE);
            return TRUE;
        }
        return FALSE;
    } else if (PtInRow(point, l.m_nDownRow)) {
        l.m_nHoverRow = -1;
        UpdateTip(l.m_nDownRow);
        bLinkChanged = UpdateHoverLink(l.m_nDownRow, point);
    } else {
        // RowAt gives -1 where no row lies under the point.
        l.m_nHoverRow = RowAt(point);
        bLinkChanged = UpdateHoverLink(l.m_nHoverRow, point);
    }

    if (l.m_nHoverRow != nOldHover || bLinkChanged) {
        l.UpdateControl(TRUE);
        return TRUE;
    }
    return FALSE;
}

BOOL CListInput::LButtonDown(UINT /*nFlags*/, CPoint point)
{
    CDuiListCtrl& l = m_list;
    if (l.GetItemCount() == 0)
        return FALSE;
    l.SetWindowFocus();
    const BOOL bHover = IsRow(l.m_nHoverRow);
    // The press goes to the hover row, else to the down row, over which MouseMove leaves the hover
    // at -1.
    const int nRow = bHover ? l.m_nHoverRow : l.m_nDownRow;
    // A press on the check box is the release's to act on.
    if (!PtInRow(point, nRow) || PtInRowCheck(point, nRow))
        return FALSE;
    // The link is recomputed at the press point so the notification carries the link actually
    // pressed.
    UpdateHoverLink(nRow, point);
    const int nLink = l.m_vecRows[static_cast<size_t>(nRow)].nHoverLink;
    // A press on the down row only notifies again; nothing it shows changes, so there is no
    // redraw.
    if (!bHover) {
        l.SendMessage(CDuiListCtrl::kNotifyRowDown, nRow, nLink);
        return TRUE;
    }
    if (nRow == l.m_nDownRow)
        return FALSE;
    // Without down rows only the notification is sent and the hover stays as it is.
    if (l.m_bEnableDownRow) {
        l.m_nDownRow = nRow;
        l.m_nHoverRow = -1;
    }
    l.SendMessage(CDuiListCtrl::kNotifyRowDown, nRow, nLink);
    l.UpdateControl(TRUE);
    return TRUE;
}

BOOL CListInput::LButtonUp(UINT /*nFlags*/, CPoint point)
{
    CDuiListCtrl& l = m_list;
    const int nRow = IsRow(l.m_nHoverRow) ? l.m_nHoverRow : (IsRow(l.m_nDownRow) ? l.m_nDownRow : -1);
    if (nRow == -1 || !PtInRowCheck(point, nRow))
        return FALSE;
    ListRowInfo& row = l.m_vecRows[static_cast<size_t>(nRow)];
    // Single check clears every row that has a check box (nCheck of -1 means none), then checks
    // this row, so clicking the checked row leaves it checked.
    if (l.m_bSingleCheck) {
        for (ListRowInfo& other : l.m_vecRows) {
            if (other.nCheck != -1)
                other.nCheck = 0;
        }
        row.nCheck = 1;
    } else {
        // Any state other than 1 becomes 1; 1 becomes 0.
        row.nCheck = row.nCheck == 1 ? 0 : 1;
    }
    l.SendMessage(CDuiListCtrl::kNotifyCheck, nRow, row.nCheck);
    l.UpdateControl(TRUE);
    return TRUE;
}

BOOL CListInput::LButtonDblClk(UINT /*nFlags*/, CPoint point)
{
    const int nRow = RowAt(point);
    if (nRow == -1)
        return FALSE;
    m_list.SendMessage(CDuiListCtrl::kNotifyRowDblClick, nRow, static_cast<LPARAM>(-1));
    return TRUE;
}

BOOL CListInput::Scroll(BOOL /*bVertical*/, UINT nFlags, CPoint /*point*/, UINT nLines)
{
    CDuiListCtrl& l = m_list;
    // Nothing scrolls when all rows fit; the 64-bit product avoids overflow. With 10 rows of 30 in
    // a view 300 tall, 300 <= 300 returns FALSE.
    if (static_cast<long long>(l.GetItemCount()) * l.m_nRowHeight <= l.m_rc.Height())
        return FALSE;
    // nLines is read as a signed short; nFlags of 1 keeps its sign, any other value negates it.
    // The wheel counts as handled even when ScrollRow does not move.
    const int nDelta = static_cast<short>(nLines);
    if (l.m_pScrollV->ScrollRow(nFlags == 1 ? nDelta : -nDelta))
        l.UpdateControl(TRUE);
    return TRUE;
}

BOOL CListInput::KeyDown(UINT nChar, UINT nModifiers)
{
    CDuiListCtrl& l = m_list;
    // Keys move the down row only when the list has focus, down rows are enabled and no modifier
    // is held.
    if (!l.IsFocusControl() || !l.m_bEnableDownRow || nModifiers != 0 || l.GetItemCount() == 0)
        return FALSE;
    if (nChar != VK_UP && nChar != VK_DOWN)
        return FALSE;
    // The down row moves by one, clamped to the rows. From -1 both up and down give row 0, because
    // max(0, -2) and min(n - 1, 0) are both 0.
    const int nRow = nChar == VK_UP ? std::max(0, l.m_nDownRow - 1) : std::min(l.GetItemCount() - 1, l.m_nDownRow + 1);
    if (nRow != l.m_nDownRow) {
        l.m_nDownRow = nRow;
        l.EnsureVisible(nRow, FALSE);
        l.UpdateControl(TRUE);
    }
    // The arrows are consumed even at either end, where the row does not move.
    return TRUE;
}
