/*
 * CGridInput turns mouse, wheel and key input into changes on the CDuiGridCtrl it holds as m_grid,
 * reading and writing the grid's fields directly. Its hit tests place rows, cells, column edges,
 * header titles and check boxes in window coordinates by adding the grid's header height, vertical
 * scroll, page shift and horizontal scroll (undone for fixed columns) to the row and column
 * geometry of m_data. The handlers share the grid's hover row, down row, per-row hover item and
 * column-drag state. MouseMove sets m_nHoverRow, which the button handlers read. A press on a
 * column edge sets drag state 2, MouseMove resizes while it lasts, and LButtonUp ends it.
 */
#include "framework/rich/CGridInput.h"
#include "framework/rich/CDuiGridCtrl.h"
#include "framework/objects/CDuiScrollVertical.h"

// hit tests

BOOL CGridInput::IsRow(int nRow) const
{
    // The grid keeps -1 in its hover and down rows for none, so every handler checks those stored
    // indices here before using them.
    return nRow >= 0 && nRow < m_grid.GetRowCount();
}

// The rows of the pages before the current one lie above the view.
long long CGridInput::PageShift() const
{
    const CDuiGridCtrl& g = m_grid;
    if (!g.IsPaging() || g.m_nCurrentPage <= 1)
        return 0;
    // The multiplication is done in long long after the cast. For example, page 3 with 20 rows a
    // page and height 50 gives -(2*20*50) = -2000.
    return -static_cast<long long>(g.m_nCurrentPage - 1) * g.m_nPageRowSize * g.GetRowHeight();
}

CRect CGridInput::RowBandInWindow(int nRow, CRect rcBand, int dx) const
{
    const CDuiGridCtrl& g = m_grid;
    // The sum is window top, plus header height, minus vertical scroll, plus page shift, plus the
    // row's own top. For example, top 10, header 30, scroll 100, first page, row 5 of height 50
    // gives 10+30-100+0+250 = 190. The band's top and bottom are added to this and clamped to int.
    const long long nTop = static_cast<long long>(g.m_rc.top) + g.m_nHeaderHeight - g.m_nVirtualTop + PageShift() +
        g.m_data.RowTop(nRow);
    return CRect(rcBand.left + dx, RowGeometry::ClampCoordinate(nTop + rcBand.top), rcBand.right + dx,
        RowGeometry::ClampCoordinate(nTop + rcBand.bottom));
}

CRect CGridInput::CellInWindow(int nRow, int nItem) const
{
    const CDuiGridCtrl& g = m_grid;
    const GridColumnInfo* pColumn = g.m_data.GetColumn(nItem);
    if (!pColumn)
        return CRect();
    int dx = g.m_rc.left - g.m_nVirtualLeft;
    // Fixed columns do not scroll sideways, so the scroll is added back. With left 0 and scroll
    // 80, column 0 gets dx 0 and the others get -80.
    if (nItem < g.m_nFixedColumnCount && g.m_nVirtualLeft > 0)
        dx += g.m_nVirtualLeft;
    CRect rc = RowBandInWindow(nRow, CRect(pColumn->rcHeader.left, 0, pColumn->rcHeader.right, g.GetRowHeight()), dx);
    // Only the first cell's hit rectangle is moved right, by m_nLeftPos.
    if (nItem == 0)
        rc.left += g.m_nLeftPos;
    return rc;
}

BOOL CGridInput::PtInRow(CPoint point, int nRow) const
{
    const CDuiGridCtrl& g = m_grid;
    if (!IsRow(nRow))
        return FALSE;
    // The row band spans the control's width less the scroll bar. It is shifted only by rc.left,
    // so it ignores horizontal scrolling.
    const CRect rc = RowBandInWindow(nRow, CRect(0, 0, g.m_rc.Width() - g.m_nScrollWidth, g.GetRowHeight()), g.m_rc.left);
    return rc.PtInRect(point);
}

BOOL CGridInput::PtInRowCheck(CPoint point, int nRow) const
{
    const CDuiGridCtrl& g = m_grid;
    // An empty band means the row has no check box to hit.
    const CRect rc = g.RowCheckBand(nRow);
    if (rc.IsRectEmpty())
        return FALSE;
    int dx = g.m_rc.left - g.m_nVirtualLeft;
    // The check box is shifted like a fixed column whenever any fixed column exists.
    if (g.m_nFixedColumnCount > 0 && g.m_nVirtualLeft > 0)
        dx += g.m_nVirtualLeft;
    return RowBandInWindow(nRow, rc, dx).PtInRect(point);
}

BOOL CGridInput::InRowOutsideCheck(CPoint point, int nRow) const
{
    // Handlers use this so that a press on a check box is never also a row click.
    return PtInRow(point, nRow) && !PtInRowCheck(point, nRow);
}

int CGridInput::PtInRowItem(CPoint point, int nRow) const
{
    const CDuiGridCtrl& g = m_grid;
    const GridRowInfo* pRow = g.m_data.GetRow(nRow);
    if (!pRow)
        return -1;
    // Only cells that both exist in the row and have a column are tested. The first cell that
    // contains the point wins.
    const int nItems = std::min(static_cast<int>(pRow->vecItems.size()), g.GetColumnCount());
    for (int j = 0; j < nItems; ++j) {
        if (CellInWindow(nRow, j).PtInRect(point))
            return j;
    }
    return -1;
}

int CGridInput::PtInColumnEdge(CPoint point) const
{
    const CDuiGridCtrl& g = m_grid;
    for (int j = 0; j < g.GetColumnCount(); ++j) {
        const CRect& rcColumn = g.m_data.GetColumn(j)->rcHeader;
        // The grab zone runs from 2 px left of the column's right edge to the separator image
        // width plus 2 px past it. For example, right 200 and separator 4 give 198..206 before the
        // offset. It moves with the horizontal scroll, without the fixed-column rule.
        CRect rc(rcColumn.right - 2, rcColumn.top, rcColumn.right + g.m_imgColumnSep.sizeFrame.cx + 2, rcColumn.bottom);
        rc.OffsetRect(g.m_rc.left - g.m_nVirtualLeft, g.m_rc.top);
        if (rc.PtInRect(point))
            return j;
    }
    return -1;
}

// Only the header strip sorts: a grid without a header, or one whose rows begin within a
// row height of its top, never takes a press on a row for a press on a title.
int CGridInput::PtInColumnHeader(CPoint point) const
{
    const CDuiGridCtrl& g = m_grid;
    if (g.m_nHeaderHeight <= 0)
        return -1;
    for (int j = 0; j < g.GetColumnCount(); ++j) {
        CRect rc = g.m_data.GetColumn(j)->rcHeader;
        // The header rectangle's own vertical extent is replaced by the header strip.
        rc.top = 0;
        rc.bottom = g.m_nHeaderHeight;
        int dx = g.m_rc.left - g.m_nVirtualLeft;
        if (j < g.m_nFixedColumnCount && g.m_nVirtualLeft > 0)
            dx += g.m_nVirtualLeft;
        rc.OffsetRect(dx, g.m_rc.top);
        if (rc.PtInRect(point))
            return j;
    }
    return -1;
}

// helpers

BOOL CGridInput::InHeaderCheck(CPoint point) const
{
    const CDuiGridCtrl& g = m_grid;
    CRect rc = g.m_rcHeaderCheck;
    rc.OffsetRect(g.m_rc.left, g.m_rc.top);
    // The check rectangle is relative to the control. It counts only while a header check state
    // exists, the header is visible and the point lies in the control.
    return g.m_nHeaderCheck != -1 && g.m_nHeaderHeight >= 1 && g.m_rc.PtInRect(point) && rc.PtInRect(point);
}

void CGridInput::UpdateHotItem(int nRow, CPoint point)
{
    // The hover item becomes -1 when the point lies in no cell.
    if (GridRowInfo* pRow = m_grid.m_data.GetRow(nRow))
        pRow->nHoverItem = PtInRowItem(point, nRow);
}

void CGridInput::UpdateTip(int nRow)
{
    CDuiGridCtrl& g = m_grid;
    const GridRowInfo* pRow = g.m_data.GetRow(nRow);
    const GridItemInfo* pItem = pRow ? g.m_data.GetItem(nRow, pRow->nHoverItem) : nullptr;
    // When a cell needs both tips, the title tip is shown.
    if (pItem && (pItem->bNeedTitleTip || pItem->bNeedContentTip))
        ShowGridTip(nRow, pRow->nHoverItem, pItem->bNeedTitleTip ? pItem->strTitle : pItem->strContent);
    else
        ClearGridTip();
}

void CGridInput::ShowGridTip(int nRow, int nItem, const CString& strTip)
{
    CDuiGridCtrl& g = m_grid;
    // Nothing is redone while the cell and the vertical scroll stay the same, so each mouse move
    // does not reset the tooltip.
    if (!IsRow(nRow) || (nRow == g.m_nTipRow && nItem == g.m_nTipItem && g.m_nVirtualTop == g.m_nTipVirtualTop))
        return;
    const GridItemInfo* pItem = g.m_data.GetItem(nRow, nItem);
    if (pItem && (pItem->bNeedTitleTip || pItem->bNeedContentTip)) {
        // The place the cell is hit at: on a later page, or scrolled sideways, it is not
        // where its row and column alone would put it.
        g.SetTooltip(&g, strTip, CellInWindow(nRow, nItem), TRUE, 0);
    } else {
        g.ClearTooltip();
    }
    // The cell is recorded even when it has no tip, so later moves over it return early instead of
    // clearing again.
    g.m_nTipRow = nRow;
    g.m_nTipItem = nItem;
    g.m_nTipVirtualTop = g.m_nVirtualTop;
}

void CGridInput::ClearGridTip()
{
    CDuiGridCtrl& g = m_grid;
    g.ClearTooltip();
    g.m_nTipRow = -1;
    g.m_nTipItem = -1;
    g.m_nTipVirtualTop = 0;
}

void CGridInput::DragColumnEdge(int nColumn, int x)
{
    CDuiGridCtrl& g = m_grid;
    const GridColumnInfo* pColumn = g.m_data.GetColumn(nColumn);
    if (!pColumn)
        return;
    int nWidth = pColumn->nWidth;
    if (nWidth == -1) {
        // A -1 width (fill the rest) becomes its current extent, or 100 when the column reaches
        // past the control.
        nWidth = g.m_rc.Width() - pColumn->rcHeader.right;
        if (nWidth < 0)
            nWidth = 100;
    }
    // The edge follows x. For example, width 120, right edge 300 and x 340 give 160. A negative
    // result leaves the width unchanged.
    const int nNewWidth = nWidth + (x - pColumn->rcHeader.right);
    if (nNewWidth < 0)
        return;
    const GridColumnInfo* pNext = g.m_data.GetColumn(nColumn + 1);
    // The next column's width is passed along, or -1 after the last column.
    g.SetColumnWidth(nColumn, nNewWidth, pNext ? pNext->nWidth : -1);
}

void CGridInput::SortByHeader(int nColumn)
{
    CDuiGridCtrl& g = m_grid;
    // A new column starts ascending, and the same column flips direction.
    if (nColumn != g.m_nSortColumn) {
        g.m_nSortColumn = nColumn;
        g.m_bSortAscending = TRUE;
    } else {
        g.m_bSortAscending = !g.m_bSortAscending;
    }
    if (g.m_pfnCompare)
        g.SortItems(g.m_pfnCompare, nColumn, g.m_bSortAscending, 0, -1);
    else
        g.SortTextItems(nColumn, g.m_bSortAscending, 0, -1);
    // Row positions are recalculated from the new order before repainting.
    g.CalcRowsPos();
    g.UpdateControl(TRUE);
}

BOOL CGridInput::PressPageBar(CPoint point)
{
    CDuiGridCtrl& g = m_grid;
    if (!g.IsPaging())
        return FALSE;
    if (g.m_rcPageUp.PtInRect(point) && g.m_nCurrentPage > 1)
        return g.SetCurrentPage(g.m_nCurrentPage - 1);
    // Paging forward needs rows beyond this page. For example, with 45 rows and 20 a page, page 2
    // may advance because 45 > 40.
    if (g.m_rcPageDown.PtInRect(point) && g.GetRowCount() > g.m_nCurrentPage * g.m_nPageRowSize)
        return g.SetCurrentPage(g.m_nCurrentPage + 1);
    // The popup opens only when none is open.
    if (g.m_rcPageNum.PtInRect(point) && !g.GetPagePopup()) {
        g.OpenPagePopup();
        return TRUE;
    }
    return FALSE;
}

// handlers

BOOL CGridInput::MouseMove(UINT nFlags, CPoint point)
{
    CDuiGridCtrl& g = m_grid;
    if (g.GetRowCount() == 0)
        return FALSE;
    // This state is saved so the end of the method can tell whether anything visible changed.
    const int nOldHover = g.m_nHoverRow;
    const GridRowInfo* pOldHoverRow = g.m_data.GetRow(nOldHover);
    const int nOldHoverItem = pOldHoverRow ? pOldHoverRow->nHoverItem : -1;
    const int nOldDragState = g.m_nDragColumnState;
    const BOOL bOldHeaderHot = g.m_bHoverHeaderCheck;
    const BOOL bOldEdgeHot = g.m_bHoverSplitColumn;

    if (!g.m_rc.PtInRect(point)) {
        g.m_nHoverRow = -1;
    } else if (IsRow(g.m_nHoverRow) && PtInRow(point, g.m_nHoverRow)) {
        GridRowInfo& row = *g.m_data.GetRow(g.m_nHoverRow);
        const int nOldItem = row.nHoverItem;
        row.nHoverItem = PtInRowItem(point, g.m_nHoverRow);
        if (row.nHoverItem != nOldItem)
            g.UpdateControl(TRUE);
        if (g.m_bGridTooltip)
            UpdateTip(g.m_nHoverRow);
        return FALSE;
    } else {
        if (IsRow(g.m_nHoverRow))
            g.m_nHoverRow = -1;
        // The down row is never also the hover row: its hot item is updated while the hover row
        // stays -1.
        if (IsRow(g.m_nDownRow) && PtInRow(point, g.m_nDownRow)) {
            UpdateHotItem(g.m_nDownRow, point);
            g.m_nHoverRow = -1;
            if (g.m_bGridTooltip)
                UpdateTip(g.m_nDownRow);
        } else {
            // The rows in view are the only ones the point can lie in.
            const int nFirst = std::max(0, g.m_nFirstViewRow);
            // The search covers the view rows and one row past m_nLastViewRow.
            const int nLast = std::min(g.GetRowCount() - 1, g.m_nLastViewRow + 1);
            for (int r = nFirst; r <= nLast; ++r) {
                if (PtInRow(point, r)) {
                    g.m_nHoverRow = r;
                    UpdateHotItem(r, point);
                    break;
                }
            }
        }
    }

    g.m_bHoverHeaderCheck = InHeaderCheck(point);

    if (g.m_bEnableModifyColumn && g.m_rc.PtInRect(point)) {
        if (g.m_nDragColumnState == 2) {
            // The point becomes the columns' coordinates. For example, left 10, scroll 50 and x
            // 310 give 350.
            DragColumnEdge(g.m_nDragColumn, g.m_nVirtualLeft - g.m_rc.left + point.x);
            return TRUE;
        }
        // Without a button down, hovering an edge shows the resize cursor and the drag state is
        // reset.
        if (!g.m_bMouseDown) {
            g.m_bHoverSplitColumn = PtInColumnEdge(point) != -1;
            g.SetControlCursor(::LoadCursorW(nullptr, g.m_bHoverSplitColumn ? IDC_SIZEWE : IDC_ARROW));
            g.m_nDragColumnState = 0;
        }
    }

    const GridRowInfo* pHoverRow = g.m_data.GetRow(g.m_nHoverRow);
    const int nHoverItem = pHoverRow ? pHoverRow->nHoverItem : -1;
    // The grid is repainted only when some saved state changed.
    if (g.m_nHoverRow != nOldHover || nHoverItem != nOldHoverItem || g.m_nDragColumnState != nOldDragState
        || g.m_bHoverHeaderCheck != bOldHeaderHot || g.m_bHoverSplitColumn != bOldEdgeHot) {
        g.UpdateControl(TRUE);
        return TRUE;
    }
    return FALSE;
}

BOOL CGridInput::LButtonDown(UINT /*nFlags*/, CPoint point)
{
    CDuiGridCtrl& g = m_grid;
    g.SetWindowFocus();
    if (!g.m_bIsDisable && g.m_bEnableModifyColumn && g.GetColumnCount() > 0) {
        const int nColumn = PtInColumnEdge(point);
        if (nColumn != -1) {
            // A press on an edge returns only when it starts the drag. A repeated press with state
            // already 2 falls through to the rows.
            const BOOL bChanged = g.m_nDragColumnState != 2;
            g.m_nDragColumnState = 2;
            g.m_nDragColumn = nColumn;
            if (bChanged) {
                g.UpdateControl(FALSE);
                return TRUE;
            }
        }
    }
    if (g.GetRowCount() == 0)
        return FALSE;

    if (IsRow(g.m_nHoverRow)) {
        const int nRow = g.m_nHoverRow;
        if (InRowOutsideCheck(point, nRow)) {
            UpdateHotItem(nRow, point);
            // The notification is sent only for a row other than the current down row. When down
            // rows are enabled, the row leaves hover so it is not hover and down at once.
            if (g.m_nDownRow != nRow) {
                if (g.m_bEnableDownRow) {
                    g.m_nDownRow = nRow;
                    g.m_nHoverRow = -1;
                }
                g.SendMessage(CDuiGridCtrl::kNotifyRowDown, nRow, g.m_data.GetRow(nRow)->nHoverItem);
                g.UpdateControl(TRUE);
                return TRUE;
            }
        }
    } else if (IsRow(g.m_nDownRow)) {
        const int nRow = g.m_nDownRow;
        if (InRowOutsideCheck(point, nRow)) {
            UpdateHotItem(nRow, point);
            // A press again on the down row repeats the notification without a repaint.
            g.SendMessage(CDuiGridCtrl::kNotifyRowDown, nRow, g.m_data.GetRow(nRow)->nHoverItem);
            return TRUE;
        }
    }
    return PressPageBar(point);
}

BOOL CGridInput::LButtonUp(UINT /*nFlags*/, CPoint point)
{
    CDuiGridCtrl& g = m_grid;
    if (!g.m_bIsDisable && g.m_bEnableModifyColumn) {
        const BOOL bDragging = g.m_nDragColumnState == 2;
        // After release the state is 1 over an edge and 0 elsewhere.
        g.m_nDragColumnState = PtInColumnEdge(point) != -1 ? 1 : 0;
        if (bDragging && g.m_nDragColumn != -1) {
            DragColumnEdge(g.m_nDragColumn, g.m_nVirtualLeft - g.m_rc.left + point.x);
            // The release that ends a resize is no click on the title beneath it.
            g.m_nDragColumn = -1;
            return TRUE;
        }
    }
    g.m_nDragColumn = -1;

    if (InHeaderCheck(point)) {
        // Any state other than 1 becomes 1. Rows with check -1 have no check box and keep it.
        g.m_nHeaderCheck = g.m_nHeaderCheck == 1 ? 0 : 1;
        for (const auto& pRow : g.m_data.GetRows()) {
            if (pRow->nCheck != -1)
                pRow->nCheck = g.m_nHeaderCheck;
        }
        // A WPARAM of -1 marks the header check rather than a row.
        g.SendMessage(CDuiGridCtrl::kNotifyCheck, static_cast<WPARAM>(-1), g.m_nHeaderCheck);
        g.UpdateControl(TRUE);
        return TRUE;
    }

    if (!g.m_bIsDisable && g.m_bSortOnClick && g.GetColumnCount() > 0) {
        const int nColumn = PtInColumnHeader(point);
        // Sorting does not return, so the same release still reaches the checks and row clicks
        // below.
        if (nColumn != -1)
            SortByHeader(nColumn);
    }

    // The hover row is preferred, then the down row.
    const int nCheckRow = IsRow(g.m_nHoverRow) ? g.m_nHoverRow : (IsRow(g.m_nDownRow) ? g.m_nDownRow : -1);
    if (nCheckRow != -1 && PtInRow(point, nCheckRow) && PtInRowCheck(point, nCheckRow)) {
        GridRowInfo& row = *g.m_data.GetRow(nCheckRow);
        // In single-check mode a click clears every other check and always sets this row. It never
        // unchecks it.
        if (g.m_bSingleCheck) {
            for (const auto& pOther : g.m_data.GetRows()) {
                if (pOther->nCheck != -1)
                    pOther->nCheck = 0;
            }
            row.nCheck = 1;
        } else {
            row.nCheck = row.nCheck == 1 ? 0 : 1;
        }
        g.SendMessage(CDuiGridCtrl::kNotifyCheck, nCheckRow, row.nCheck);
        g.UpdateControl(TRUE);
        return TRUE;
    }

    if (IsRow(g.m_nHoverRow)) {
        const int nRow = g.m_nHoverRow;
        // A release on the hover row but outside it, or on its check, is not handled.
        if (!InRowOutsideCheck(point, nRow))
            return FALSE;
        UpdateHotItem(nRow, point);
        g.SendMessage(CDuiGridCtrl::kNotifyRowClick, nRow, g.m_data.GetRow(nRow)->nHoverItem);
        g.UpdateControl(TRUE);
        return TRUE;
    }
    if (IsRow(g.m_nDownRow) && InRowOutsideCheck(point, g.m_nDownRow)) {
        const int nRow = g.m_nDownRow;
        UpdateHotItem(nRow, point);
        g.SendMessage(CDuiGridCtrl::kNotifyRowClick, nRow, g.m_data.GetRow(nRow)->nHoverItem);
        return TRUE;
    }
    return FALSE;
}

BOOL CGridInput::LButtonDblClk(UINT /*nFlags*/, CPoint point)
{
    CDuiGridCtrl& g = m_grid;
    if (g.GetRowCount() == 0 || !g.m_rc.PtInRect(point))
        return FALSE;
    const int nFirst = std::max(0, g.m_nFirstViewRow);
    const int nLast = std::min(g.GetRowCount() - 1, g.m_nLastViewRow + 1);
    for (int r = nFirst; r <= nLast; ++r) {
        if (InRowOutsideCheck(point, r)) {
            // The item is -1 when the point lies in no cell of the row.
            g.SendMessage(CDuiGridCtrl::kNotifyRowDblClick, r, PtInRowItem(point, r));
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CGridInput::RButtonDown(UINT /*nFlags*/, CPoint point)
{
    CDuiGridCtrl& g = m_grid;
    if (g.GetRowCount() == 0)
        return FALSE;
    g.SetWindowFocus();
    if (IsRow(g.m_nHoverRow)) {
        const int nRow = g.m_nHoverRow;
        if (!InRowOutsideCheck(point, nRow))
            return FALSE;
        UpdateHotItem(nRow, point);
        // A right press on the row that is already down sends nothing.
        if (g.m_nDownRow == nRow)
            return FALSE;
        if (g.m_bEnableDownRow) {
            g.m_nDownRow = nRow;
            g.m_nHoverRow = -1;
        }
        g.SendMessage(CDuiGridCtrl::kNotifyRowRButtonDown, nRow, g.m_data.GetRow(nRow)->nHoverItem);
        g.UpdateControl(TRUE);
        return TRUE;
    }
    if (IsRow(g.m_nDownRow) && InRowOutsideCheck(point, g.m_nDownRow)) {
        const int nRow = g.m_nDownRow;
        UpdateHotItem(nRow, point);
        g.SendMessage(CDuiGridCtrl::kNotifyRowRButtonDown, nRow, g.m_data.GetRow(nRow)->nHoverItem);
        return TRUE;
    }
    return FALSE;
}

BOOL CGridInput::RButtonUp(UINT /*nFlags*/, CPoint point)
{
    CDuiGridCtrl& g = m_grid;
    if (g.GetRowCount() == 0)
        return FALSE;
    int nRow = -1;
    if (IsRow(g.m_nHoverRow)) {
        if (!InRowOutsideCheck(point, g.m_nHoverRow))
            return FALSE;
        nRow = g.m_nHoverRow;
    } else if (IsRow(g.m_nDownRow) && InRowOutsideCheck(point, g.m_nDownRow)) {
        nRow = g.m_nDownRow;
    }
    if (nRow == -1)
        return FALSE;
    UpdateHotItem(nRow, point);
    g.SendMessage(CDuiGridCtrl::kNotifyRowRButtonUp, nRow, g.m_data.GetRow(nRow)->nHoverItem);
    g.UpdateControl(TRUE);
    return TRUE;
}

BOOL CGridInput::Scroll(BOOL /*bVertical*/, UINT nFlags, CPoint /*point*/, UINT nLines)
{
    CDuiGridCtrl& g = m_grid;
    // With all rows fitting the control's height there is nothing to scroll. The product is taken
    // in long long.
    if (static_cast<long long>(g.GetRowCount()) * g.GetRowHeight() <= g.m_rc.Height())
        return FALSE;
    // The low 16 bits are read as signed. Flag 1 scrolls by that amount, and any other flag
    // scrolls the opposite way.
    const int nDelta = static_cast<short>(nLines);
    if (g.m_pScrollV->ScrollRow(nFlags == 1 ? nDelta : -nDelta))
        g.UpdateControl(TRUE);
    return TRUE;
}

BOOL CGridInput::KeyDown(UINT nChar, UINT nModifiers)
{
    CDuiGridCtrl& g = m_grid;
    if (!g.IsFocusControl() || !g.m_bEnableDownRow || nModifiers != 0)
        return FALSE;
    if (nChar != VK_UP && nChar != VK_DOWN)
        return FALSE;
    int nRow = g.m_nDownRow;
    // Movement stops at the first and last rows. With no down row (-1), up leaves it -1 and down
    // selects row 0.
    if (nChar == VK_UP && nRow > 0)
        --nRow;
    else if (nChar == VK_DOWN && nRow < g.GetRowCount() - 1)
        ++nRow;
    if (nRow != g.m_nDownRow) {
        g.m_nDownRow = nRow;
        g.EnsureVisible(nRow, FALSE);
        g.UpdateControl(TRUE);
    }
    // Up and down count as handled even at an end.
    return TRUE;
}
