#pragma once
#include "platform/Win32.h"
#include "platform/CPoint.h"
#include "platform/CRect.h"
#include "platform/CStringT.h"

class CDuiTreeCtrl;
struct TreeNode;

// The tree's behaviour between drawings: hit tests of rows, check boxes, glyphs and items
// against the offsets the last drawing used, the mouse, wheel and key handlers with the
// notifications they send, and the tips of cut items.
class CTreeInput
{
public:
    // construction
    explicit CTreeInput(CDuiTreeCtrl& tree) : m_tree(tree) {}

    // operations: the handlers
    BOOL MouseMove(UINT nFlags, CPoint point);
    BOOL LButtonDown(UINT nFlags, CPoint point);
    BOOL LButtonUp(UINT nFlags, CPoint point);
    BOOL LButtonDblClk(UINT nFlags, CPoint point);
    BOOL RButtonDown(UINT nFlags, CPoint point);
    BOOL Scroll(UINT nFlags, int nLines);
    BOOL KeyDown(UINT nChar, UINT nModifiers);

    // operations: hit tests (window coordinates); a hidden node never hits
    BOOL PtInRow(CPoint point, const TreeNode& node) const;
    BOOL PtInRowCheck(CPoint point, const TreeNode& node) const;
    BOOL PtInRowCollapse(CPoint point, const TreeNode& node) const;
    int PtInRowItem(CPoint point, const TreeNode& node) const;

    // operations: tips
    void ShowItemTip(UINT nId, int nItem, const CString& strTip);
    void ClearItemTip();

private:
    TreeNode* Row(int nIndex) const;
    // The row under the point, -1 none.
    int RowAt(CPoint point) const;
    // The item under the point made the node's hover item; TRUE when that changed.
    BOOL UpdateHoverItem(TreeNode& node, CPoint point);
    void UpdateTip(TreeNode& node);
    // The press of either button (code 1 or 11) on the hover or the current row.
    BOOL ButtonDown(CPoint point, UINT uCode);

    // state
    CDuiTreeCtrl& m_tree;
};
