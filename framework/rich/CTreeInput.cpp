/*
 * Turns mouse and key input on the tree control into its hover row, pressed row (m_nDownRow),
 * check and collapse changes, item tooltips and notifications, working directly on the control's
 * state through m_tree. The hit tests place row-space rectangles on the control by adding the
 * control's origin and subtracting the virtual scroll offsets; item rectangles are also shifted by
 * m_nLeftPos. Each handler first calls EnsureRows so those rectangles and the displayed rows are
 * current. The hover and pressed rows are vector indexes, and Row turns them into nodes, null for
 * -1.
 */
#include "framework/rich/CTreeInput.h"
#include "framework/rich/CDuiTreeCtrl.h"
#include "framework/objects/CDuiScrollVertical.h"

// hit tests

BOOL CTreeInput::PtInRow(CPoint point, const TreeNode& node) const
{
    const CDuiTreeCtrl& t = m_tree;
    if (node.bHide)
        return FALSE;
    CRect rc = node.rcRow;
    // Only the vertical scroll offset applies; a row spans the width whatever the horizontal
    // scroll.
    rc.OffsetRect(t.m_rc.left, t.m_rc.top - t.m_nVirtualTop);
    return rc.PtInRect(point);
}

BOOL CTreeInput::PtInRowCheck(CPoint point, const TreeNode& node) const
{
    const CDuiTreeCtrl& t = m_tree;
    // Without a check image the box is never drawn, so it never takes a press.
    if (node.bHide || node.nCheck == -1 || !t.m_imgCheck.pImage)
        return FALSE;
    CRect rc = node.rcCheck;
    rc.OffsetRect(t.m_rc.left - t.m_nVirtualLeft, t.m_rc.top - t.m_nVirtualTop);
    return rc.PtInRect(point);
}

BOOL CTreeInput::PtInRowCollapse(CPoint point, const TreeNode& node) const
{
    const CDuiTreeCtrl& t = m_tree;
    if (node.bHide)
        return FALSE;
    const int nToggle = t.m_imgToggle.pImage ? t.m_imgToggle.sizeFrame.cx : 0;
    if (nToggle > 0 && t.m_data.HaveChildNode(node.nId)) {
        const int nLevel = t.m_data.GetNodeLevel(node.nId);
        // The glyph takes the toggle column of the node's level.
        CRect rc(nLevel * nToggle, node.rcRow.top, (nLevel + 1) * nToggle, node.rcRow.bottom);
        rc.OffsetRect(t.m_rc.left - t.m_nVirtualLeft, t.m_rc.top - t.m_nVirtualTop);
        if (rc.PtInRect(point))
            return TRUE;
    }
    // A point on any item counts as well; it is what lets a press on an item open or close the
    // node.
    return PtInRowItem(point, node) != -1;
}

int CTreeInput::PtInRowItem(CPoint point, const TreeNode& node) const
{
    const CDuiTreeCtrl& t = m_tree;
    if (node.bHide)
        return -1;
    for (size_t j = 0; j < node.vecItems.size(); ++j) {
        CRect rc = node.vecItems[j].rcItem;
        // Items are shifted by m_nLeftPos as well as by the scroll offsets.
        rc.OffsetRect(t.m_nLeftPos + t.m_rc.left - t.m_nVirtualLeft, t.m_rc.top - t.m_nVirtualTop);
        if (rc.PtInRect(point))
            return static_cast<int>(j);
    }
    return -1;
}

// helpers

TreeNode* CTreeInput::Row(int nIndex) const
{
    // NodeAt's range check makes -1 give null, so unset hover and pressed rows need no test of
    // their own.
    return m_tree.m_data.NodeAt(nIndex);
}

// Rows do not overlap: the one whose band holds the point is the only one that can hit.
int CTreeInput::RowAt(CPoint point) const
{
    CDuiTreeCtrl& t = m_tree;
    // Control coordinates become content coordinates before the search.
    const int nDisplayed = t.m_data.DisplayedRowAt(point.y - t.m_rc.top + t.m_nVirtualTop);
    if (nDisplayed < 0)
        return -1;
    const int nIndex = t.m_data.DisplayedIndex(nDisplayed);
    // The band search ignores x, so the row must still hold the point.
    return PtInRow(point, *Row(nIndex)) ? nIndex : -1;
}

BOOL CTreeInput::UpdateHoverItem(TreeNode& node, CPoint point)
{
    const int nOld = node.nHoverItem;
    node.nHoverItem = PtInRowItem(point, node);
    return node.nHoverItem != nOld;
}

void CTreeInput::UpdateTip(TreeNode& node)
{
    CDuiTreeCtrl& t = m_tree;
    if (!t.m_bGridTooltip)
        return;
    // A hover item of -1 finds no item, so the tip is cleared.
    const TreeItem* pItem = t.m_data.GetItem(node.nId, node.nHoverItem);
    if (pItem && (pItem->bNeedTitleTip || pItem->bNeedContentTip))
        ShowItemTip(node.nId, node.nHoverItem, pItem->bNeedTitleTip ? pItem->strTitle : pItem->More().strContent);
    else
        ClearItemTip();
}

// tips

void CTreeInput::ShowItemTip(UINT nId, int nItem, const CString& strTip)
{
    CDuiTreeCtrl& t = m_tree;
    // The same item's tip is not set again unless the view has scrolled since.
    if (!t.m_data.GetNode(nId)
        || (nId == t.m_nTipNode && nItem == t.m_nTipItem && t.m_nVirtualTop == t.m_nTipVirtualTop))
        return;
    const TreeItem* pItem = t.m_data.GetItem(nId, nItem);
    if (pItem && (pItem->bNeedTitleTip || pItem->bNeedContentTip)) {
        CRect rc = pItem->rcItem;
        rc.OffsetRect(t.m_rc.left - t.m_nVirtualLeft, t.m_rc.top - t.m_nVirtualTop);
        t.SetTooltip(&t, strTip, rc, TRUE, 0);
    } else {
        t.ClearTooltip();
    }
    // The item is remembered even when its tip was cleared, so a repeat is skipped.
    t.m_nTipNode = nId;
    t.m_nTipItem = nItem;
    t.m_nTipVirtualTop = t.m_nVirtualTop;
}

void CTreeInput::ClearItemTip()
{
    CDuiTreeCtrl& t = m_tree;
    t.ClearTooltip();
    // Id 0 belongs to no node, so the next ShowItemTip always proceeds.
    t.m_nTipNode = 0;
    t.m_nTipItem = -1;
    t.m_nTipVirtualTop = 0;
}

// handlers

BOOL CTreeInput::MouseMove(UINT /*nFlags*/, CPoint point)
{
    CDuiTreeCtrl& t = m_tree;
    if (t.GetNodeCount() == 0)
        return FALSE;
    t.EnsureRows();
    const int nOldHover = t.m_nHoverRow;
    BOOL bChanged = FALSE;
    if (!t.m_rc.PtInRect(point)) {
        t.m_nHoverRow = -1;
    } else {
        // Staying on the hover row only updates its item and tip; a repaint may still happen
        // through UpdateControl.
        if (TreeNode* pHover = Row(t.m_nHoverRow)) {
            if (PtInRow(point, *pHover)) {
                if (UpdateHoverItem(*pHover, point))
                    t.UpdateControl(TRUE);
                UpdateTip(*pHover);
                return FALSE;
            }
            t.m_nHoverRow = -1;
        }
        TreeNode* pCurrent = Row(t.m_nDownRow);
        if (pCurrent && PtInRow(point, *pCurrent)) {
            bChanged = UpdateHoverItem(*pCurrent, point);
            // Over the pressed row, the hover row is -1 because that row is the pressed one.
            t.m_nHoverRow = -1;
            UpdateTip(*pCurrent);
        } else {
            const int nRow = RowAt(point);
            if (nRow >= 0) {
                bChanged = UpdateHoverItem(*Row(nRow), point);
                t.m_nHoverRow = nRow;
            }
        }
    }
    // A repaint is needed when the hover row or a hover item changed.
    if (t.m_nHoverRow != nOldHover || bChanged) {
        t.UpdateControl(TRUE);
        return TRUE;
    }
    return FALSE;
}

BOOL CTreeInput::ButtonDown(CPoint point, UINT uCode)
{
    CDuiTreeCtrl& t = m_tree;
    if (t.GetNodeCount() == 0)
        return FALSE;
    t.SetWindowFocus();
    t.EnsureRows();
    if (TreeNode* pHover = Row(t.m_nHoverRow)) {
        // Presses on a check box, glyph or item are left for the release.
        if (!PtInRow(point, *pHover) || PtInRowCheck(point, *pHover) || PtInRowCollapse(point, *pHover))
            return FALSE;
        pHover->nHoverItem = PtInRowItem(point, *pHover);
        // A left press on a row with items is the release's to take (it opens or closes the node).
        if (t.m_nHoverRow == t.m_nDownRow || (uCode == CDuiTreeCtrl::kNotifyNodeDown && !pHover->vecItems.empty()))
            return FALSE;
        // The pressed row moves only when pressed rows are enabled; the hover row is cleared as it
        // becomes that row.
        if (t.m_bEnableDownRow) {
            t.m_nDownRow = t.m_nHoverRow;
            t.m_nHoverRow = -1;
        }
        t.SendMessage(uCode, pHover->nId, pHover->nHoverItem);
        t.UpdateControl(TRUE);
        return TRUE;
    }
    // The hover row is -1 while the pointer is on the pressed row, so presses there are reported
    // from it.
    if (TreeNode* pCurrent = Row(t.m_nDownRow)) {
        if (!PtInRow(point, *pCurrent) || PtInRowCheck(point, *pCurrent))
            return FALSE;
        pCurrent->nHoverItem = PtInRowItem(point, *pCurrent);
        t.SendMessage(uCode, pCurrent->nId, pCurrent->nHoverItem);
        return TRUE;
    }
    return FALSE;
}

BOOL CTreeInput::LButtonDown(UINT /*nFlags*/, CPoint point)
{
    return ButtonDown(point, CDuiTreeCtrl::kNotifyNodeDown);
}

BOOL CTreeInput::RButtonDown(UINT /*nFlags*/, CPoint point)
{
    return ButtonDown(point, CDuiTreeCtrl::kNotifyNodeRButtonDown);
}

BOOL CTreeInput::LButtonUp(UINT /*nFlags*/, CPoint point)
{
    CDuiTreeCtrl& t = m_tree;
    if (t.GetNodeCount() == 0)
        return FALSE;
    t.EnsureRows();
    TreeNode* pNode = Row(t.m_nHoverRow);
    if (!pNode)
        pNode = Row(t.m_nDownRow);
    if (!pNode || !PtInRow(point, *pNode))
        return FALSE;
    if (PtInRowCheck(point, *pNode)) {
        // A checked box becomes 0, and any other value becomes 1.
        pNode->nCheck = pNode->nCheck == 1 ? 0 : 1;
        t.SendMessage(CDuiTreeCtrl::kNotifyCheck, pNode->nId, pNode->nCheck);
        t.UpdateControl(TRUE);
        return TRUE;
    }
    if (PtInRowCollapse(point, *pNode)) {
        pNode->bCollapse = !pNode->bCollapse;
        // Collapsing changes which rows show, so the rows are laid out again rather than just
        // repainted.
        t.RefreshNodeRows();
        return TRUE;
    }
    return FALSE;
}

// A double click on a row outside its check box, glyph and items reports the row, and
// opens or closes a node that has children, as in any tree view.
BOOL CTreeInput::LButtonDblClk(UINT /*nFlags*/, CPoint point)
{
    CDuiTreeCtrl& t = m_tree;
    if (t.GetNodeCount() == 0 || !t.m_rc.PtInRect(point))
        return FALSE;
    t.EnsureRows();
    const int nRow = RowAt(point);
    TreeNode* pNode = Row(nRow);
    if (!pNode || PtInRowCheck(point, *pNode) || PtInRowCollapse(point, *pNode))
        return FALSE;
    // As PtInRowCollapse already caught points on items, the item reported here is -1.
    t.SendMessage(CDuiTreeCtrl::kNotifyNodeDblClick, pNode->nId, PtInRowItem(point, *pNode));
    if (t.m_data.HaveChildNode(pNode->nId)) {
        pNode->bCollapse = !pNode->bCollapse;
        t.RefreshNodeRows();
    }
    return TRUE;
}

BOOL CTreeInput::Scroll(UINT nFlags, int nLines)
{
    CDuiTreeCtrl& t = m_tree;
    t.EnsureRows();
    // When the content fits, there is nothing to scroll and the wheel is not taken.
    if (t.m_data.GetContentHeight() <= t.m_rc.Height())
        return FALSE;
    // An nFlags of 1 passes nLines as it is; any other value passes its negation.
    if (t.m_pScrollV->ScrollRow(nFlags == 1 ? nLines : -nLines))
        t.UpdateControl(TRUE);
    return TRUE;
}

// Up and Down move the current row through the node vector and bring it into view (its
// ancestors open); Left and Right close and open the current node.
BOOL CTreeInput::KeyDown(UINT nChar, UINT nModifiers)
{
    CDuiTreeCtrl& t = m_tree;
    // Only the focused control with pressed rows enabled, and no modifier held, takes keys.
    if (!t.IsFocusControl() || !t.m_bEnableDownRow || nModifiers != 0)
        return FALSE;
    t.EnsureRows();
    int nRow = t.m_nDownRow;
    switch (nChar) {
    case VK_UP:
        // At the first row Up is taken but changes nothing; Down likewise at the last node.
        if (nRow < 1)
            return TRUE;
        --nRow;
        break;
    case VK_DOWN:
        if (nRow >= t.GetNodeCount() - 1)
            return TRUE;
        ++nRow;
        break;
    case VK_LEFT:
    case VK_RIGHT:
        // Without a pressed row, Left and Right do nothing but are still taken.
        if (const TreeNode* pNode = Row(nRow))
            t.ExpandNode(pNode->nId, nChar == VK_RIGHT);
        return TRUE;
    default:
        return FALSE;
    }
    t.m_nDownRow = nRow;
    // The move runs through the whole node vector, hidden rows included; EnsureVisible is what
    // brings the new row into view.
    t.EnsureVisible(Row(nRow)->nId);
    t.UpdateControl(TRUE);
    return TRUE;
}
