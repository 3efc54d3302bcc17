#pragma once
#include "framework/DuiKitApi.h"
#include "framework/rich/TreeRecords.h"
#include "platform/CSize.h"
#include <functional>
#include <memory>
#include <vector>

// The columns and nodes of a tree and the work on them that needs no window: insertion in
// tree order, the node lookups and walks, and the row layout.
//
// The tree keeps its own links between the nodes (parent, children, level); the row vector
// in tree order is made from them. A new node whose place is the end of the vector (the
// usual case: nodes arriving depth first, or top-level nodes) is appended at once; any
// other insertion only marks the vector stale, and it is rebuilt once, in one walk, when
// an index is next asked for. The row layout is likewise redone once when it is next
// needed, so that loading n nodes costs n small steps and not n walks over the tree.
class DUIKIT_API CTreeData
{
public:
    // What the row layout takes from its control.
    struct LayoutParams
    {
        int nRowWidth { 0 };       // control width less the scroll bar
        int nRowHeight { 1 };      // a row without items
        int nItemRowHeight { 1 };  // a row with items (the header height)
        int nToggleWidth { 0 };    // a frame of the toggle image, 0 without one
        CSize sizeCheck;           // a frame of the check image, (0, 0) without one
        BOOL bMiddle { FALSE };    // vertically centred
    };

    // attributes
    int GetColumnCount() const { return static_cast<int>(m_vecColumns.size()); }
    int GetNodeCount() const { return m_nCount; }
    UINT GetNextId() const { return static_cast<UINT>(m_nCount) + 1; }
    TreeColumn* GetColumn(int nColumn);
    const TreeColumn* GetColumn(int nColumn) const;
    // The node of an id, null when there is none.
    TreeNode* GetNode(UINT nId);
    const TreeNode* GetNode(UINT nId) const;
    // The node at a place of the row vector, null outside it.
    TreeNode* NodeAt(int nIndex);
    // The item, null when the node does not exist or the index is outside the columns or
    // the node's items.
    TreeItem* GetItem(UINT nId, int nItem);
    // Rows that are not hidden, counted by the last layout.
    int GetDisplayedCount() const { return static_cast<int>(m_vecDisplayed.size()); }
    // The vector index of the n-th displayed row.
    int DisplayedIndex(int nDisplayed) const { return m_vecDisplayed[static_cast<size_t>(nDisplayed)]; }
    int GetContentHeight() const { return m_nContentHeight; }
    BOOL IsLayoutStale() const { return m_bLayoutStale; }
    BOOL IsOrderStale() const { return m_bOrderStale; }
    void MarkLayoutStale() { m_bLayoutStale = TRUE; }

    // A row shows the toggle glyph, and gives it room, when its node has children or is a
    // top-level node; the check box and all that follows start after it.
    static BOOL HasToggleGlyph(int nLevel, BOOL bChildren) { return bChildren || nLevel == 0; }

    // node walks
    int GetNodeIndex(UINT nId);
    int GetNodeLevel(UINT nId) const;
    BOOL HaveChildNode(UINT nId) const;
    int GetLastChildIndex(UINT nId);
    // The parent's id, 0 for a top-level or unknown node.
    UINT GetParentId(UINT nId) const;
    // Calls visit for every node of the subtree below the node, in tree order.
    void ForEachDescendant(UINT nId, const std::function<void(TreeNode&)>& visit);
    // The displayed row (a number counted in displayed rows) whose rectangle holds y, or
    // the nearest one; -1 without displayed rows.
    int DisplayedRowAt(int y) const;

    // geometry
    // A -1 column counts as the rest of the control's width after the columns before it
    // (100 when nothing is left).
    int GetTotalColumnWidth(int nControlWidth) const;
    void LayoutColumns(int nControlWidth, int nHeaderHeight);

    // operations
    // Before nIndex when it is a column, else appended.
    void InsertColumn(int nIndex, TreeColumn column);
    // Gives the record the next id and places it after the last node of its parent's
    // subtree. An unknown parent makes it a top-level node: a parent id that a later node
    // takes could otherwise hang it under its own descendant.
    UINT InsertNode(UINT nParentId, TreeNode node);
    // The item (id, index), with filler items appended up to it; null when the node is
    // unknown or the index is outside the columns.
    TreeItem* PrepareItem(UINT nId, int nItem, BOOL bFillerTitleFont);
    // Works out the hidden flags and the rows' rectangles of every node; hideControls is
    // called for each hidden node. Returns the content height.
    int Layout(const LayoutParams& params, const std::function<void(TreeNode&)>& hideControls);

private:
    // A node's links; children are chained through their siblings, so that a node costs
    // no allocation of its own beyond its share of a block of records.
    struct Slot
    {
        int nParent { -1 };            // slot of the parent, -1 top level
        int nLevel { 0 };
        int nFirstChild { -1 };
        int nLastChild { -1 };
        int nNextSibling { -1 };
        BOOL bOnLastPath { FALSE };    // on the path from a top-level node to the vector's last node
    };
    // A node and its links, side by side in a block.
    struct Record
    {
        Slot slot;
        TreeNode node;
    };

    int SlotOf(UINT nId) const;
    Slot& SlotAt(int nSlot) { return BlockRecord(nSlot).slot; }
    const Slot& SlotAt(int nSlot) const { return const_cast<CTreeData*>(this)->SlotAt(nSlot); }
    TreeNode* NodeOf(int nSlot) { return &BlockRecord(nSlot).node; }
    const TreeNode* NodeOf(int nSlot) const { return const_cast<CTreeData*>(this)->NodeOf(nSlot); }
    Record& BlockRecord(int nSlot)
    {
        return m_vecBlocks[static_cast<size_t>(nSlot / kBlockNodes)][static_cast<size_t>(nSlot % kBlockNodes)];
    }
    void EnsureOrder();
    // Calls visit for each slot from nFirst on along the sibling chain and below each, in
    // tree order; without recursion, as a tree may be as deep as it has nodes.
    template <class Visit>
    void WalkFrom(int nFirst, Visit visit);

    // state
    std::vector<TreeColumn> m_vecColumns;
    // The records, slot = id - 1, in blocks of kBlockNodes: they never move, a node costs no
    // allocation of its own, and a growing tree never copies what it holds.
    static const int kBlockNodes = 512;
    std::vector<std::unique_ptr<Record[]>> m_vecBlocks;
    int m_nCount { 0 };
    int m_nFirstRoot { -1 };                 // top-level slots, chained as siblings
    int m_nLastRoot { -1 };
    std::vector<int> m_vecOrder;             // slots in tree order
    std::vector<int> m_vecIndex;             // slot -> place in m_vecOrder
    BOOL m_bOrderStale { FALSE };
    // The slots from a top-level node down to the last node of the vector: a new node goes
    // to the end exactly when its parent lies on this path.
    std::vector<int> m_vecLastPath;
    std::vector<int> m_vecDisplayed;         // vector indexes of the rows not hidden
    int m_nContentHeight { 0 };
    BOOL m_bLayoutStale { TRUE };
};
