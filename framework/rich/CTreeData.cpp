/*
 * Holds a tree's nodes in fixed blocks of records, slot = id - 1, linked through parent, first and
 * last child and next sibling, and a tree-order vector (m_vecOrder) with its reverse index
 * (m_vecIndex). InsertNode appends to that vector when the node lands at its end, and otherwise
 * marks it stale. EnsureOrder then rebuilds both vectors in one WalkFrom pass before any index
 * lookup. Layout runs over the vector to set each node's hidden flag and rectangles and to fill
 * m_vecDisplayed. DisplayedRowAt searches m_vecDisplayed and uses m_vecOrder as they stood at that
 * layout.
 */
#include "framework/rich/CTreeData.h"
#include "framework/rich/ColumnLayout.h"
#include <algorithm>
#include <utility>

// attributes

TreeColumn* CTreeData::GetColumn(int nColumn)
{
    return (nColumn >= 0 && nColumn < GetColumnCount()) ? &m_vecColumns[static_cast<size_t>(nColumn)] : nullptr;
}

const TreeColumn* CTreeData::GetColumn(int nColumn) const
{
    // The const overload reuses the non-const lookup; it changes nothing.
    return const_cast<CTreeData*>(this)->GetColumn(nColumn);
}

int CTreeData::SlotOf(UINT nId) const
{
    // Ids run from 1 to the node count; 0, and any id not yet given, map to -1.
    return (nId >= 1 && nId <= static_cast<UINT>(m_nCount)) ? static_cast<int>(nId - 1) : -1;
}

TreeNode* CTreeData::GetNode(UINT nId)
{
    const int nSlot = SlotOf(nId);
    return nSlot >= 0 ? NodeOf(nSlot) : nullptr;
}

const TreeNode* CTreeData::GetNode(UINT nId) const
{
    return const_cast<CTreeData*>(this)->GetNode(nId);
}

TreeNode* CTreeData::NodeAt(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetNodeCount())
        return nullptr;
    EnsureOrder();
    // A stale vector is rebuilt before it is read; afterwards it holds one entry per node, so the
    // range check above holds.
    return NodeOf(m_vecOrder[static_cast<size_t>(nIndex)]);
}

TreeItem* CTreeData::GetItem(UINT nId, int nItem)
{
    TreeNode* pNode = GetNode(nId);
    if (!pNode || nItem < 0 || nItem >= GetColumnCount() || nItem >= static_cast<int>(pNode->vecItems.size()))
        return nullptr;
    return &pNode->vecItems[static_cast<size_t>(nItem)];
}

// node walks

template <class Visit>
void CTreeData::WalkFrom(int nFirst, Visit visit)
{
    std::vector<int> stack;   // the next sibling to go on with at each level above
    int nSlot = nFirst;
    while (nSlot >= 0) {
        const Slot& slot = SlotAt(nSlot);
        visit(nSlot);
        if (slot.nFirstChild >= 0) {
            // The pushed sibling may be -1; the loop below skips such entries until it finds a
            // level with a sibling left.
            stack.push_back(slot.nNextSibling);
            nSlot = slot.nFirstChild;
            continue;
        }
        nSlot = slot.nNextSibling;
        // Climbing back up: the walk ends once the stack is empty and no sibling is left, so a
        // first slot of -1 visits nothing.
        while (nSlot < 0 && !stack.empty()) {
            nSlot = stack.back();
            stack.pop_back();
        }
    }
}

void CTreeData::EnsureOrder()
{
    if (!m_bOrderStale)
        return;
    m_vecOrder.clear();
    m_vecOrder.reserve(static_cast<size_t>(m_nCount));
    WalkFrom(m_nFirstRoot, [this](int nSlot) { m_vecOrder.push_back(nSlot); });
    // Every slot gets its index here; the -1 fill matters only for slots the walk did not reach.
    m_vecIndex.assign(static_cast<size_t>(m_nCount), -1);
    for (size_t i = 0; i < m_vecOrder.size(); ++i)
        m_vecIndex[static_cast<size_t>(m_vecOrder[i])] = static_cast<int>(i);
    m_bOrderStale = FALSE;
}

int CTreeData::GetNodeIndex(UINT nId)
{
    const int nSlot = SlotOf(nId);
    if (nSlot < 0)
        return -1;
    EnsureOrder();
    return m_vecIndex[static_cast<size_t>(nSlot)];
}

int CTreeData::GetNodeLevel(UINT nId) const
{
    const int nSlot = SlotOf(nId);
    return nSlot >= 0 ? SlotAt(nSlot).nLevel : 0;
}

BOOL CTreeData::HaveChildNode(UINT nId) const
{
    const int nSlot = SlotOf(nId);
    return nSlot >= 0 && SlotAt(nSlot).nFirstChild >= 0;
}

int CTreeData::GetLastChildIndex(UINT nId)
{
    int nSlot = SlotOf(nId);
    if (nSlot < 0 || SlotAt(nSlot).nLastChild < 0)
        return -1;
    // Following last children down reaches the subtree's final row: A with children B and C, C
    // with child D, gives D's index.
    while (SlotAt(nSlot).nLastChild >= 0)
        nSlot = SlotAt(nSlot).nLastChild;
    EnsureOrder();
    return m_vecIndex[static_cast<size_t>(nSlot)];
}

UINT CTreeData::GetParentId(UINT nId) const
{
    const int nSlot = SlotOf(nId);
    if (nSlot < 0)
        return 0;
    const int nParent = SlotAt(nSlot).nParent;
    // A parent slot maps back to its id by adding one; -1 (top level) gives 0.
    return nParent >= 0 ? static_cast<UINT>(nParent + 1) : 0;
}

void CTreeData::ForEachDescendant(UINT nId, const std::function<void(TreeNode&)>& visit)
{
    const int nSlot = SlotOf(nId);
    if (nSlot < 0)
        return;
    // The chain of the first child holds all the node's children; the walk below them never
    // climbs above the node.
    WalkFrom(SlotAt(nSlot).nFirstChild,
        [&](int nDescendant) { visit(*NodeOf(nDescendant)); });
}

int CTreeData::DisplayedRowAt(int y) const
{
    if (m_vecDisplayed.empty())
        return -1;
    // The first displayed row whose bottom lies below y.
    auto it = std::upper_bound(m_vecDisplayed.begin(), m_vecDisplayed.end(), y, [this](int yPoint, int nIndex) {
        // Rows of m_vecDisplayed lie in rising y, so this comparison yields the first row whose
        // bottom is below y. The result is a displayed-row number, not a vector index; a y past
        // the last row gives the last row.
        return yPoint < NodeOf(m_vecOrder[static_cast<size_t>(nIndex)])->rcRow.bottom;
    });
    if (it == m_vecDisplayed.end())
        return static_cast<int>(m_vecDisplayed.size()) - 1;
    return static_cast<int>(it - m_vecDisplayed.begin());
}

// geometry

int CTreeData::GetTotalColumnWidth(int nControlWidth) const
{
    // The setter does nothing, so this only sums the widths that the layout works out.
    return ColumnLayout::Layout(m_vecColumns, nControlWidth, [](const TreeColumn& column) { return column.nWidth; },
        [](const TreeColumn&, int, int) {});
}

void CTreeData::LayoutColumns(int nControlWidth, int nHeaderHeight)
{
    ColumnLayout::Layout(m_vecColumns, nControlWidth, [](const TreeColumn& column) { return column.nWidth; },
        [nHeaderHeight](TreeColumn& column, int x, int nWidth) { column.rcColumn = CRect(x, 0, x + nWidth, nHeaderHeight); });
}

// operations

void CTreeData::InsertColumn(int nIndex, TreeColumn column)
{
    if (nIndex >= 0 && nIndex < GetColumnCount())
        m_vecColumns.insert(m_vecColumns.begin() + nIndex, std::move(column));
    else
        m_vecColumns.push_back(std::move(column));
}

UINT CTreeData::InsertNode(UINT nParentId, TreeNode node)
{
    const int nSlot = m_nCount;
    const int nParent = SlotOf(nParentId);
    // A new block of 512 records starts whenever the slot is a multiple of the block size: slot 0
    // makes the first block, slot 512 the second.
    if (nSlot % kBlockNodes == 0)
        m_vecBlocks.emplace_back(new Record[kBlockNodes]);
    ++m_nCount;
    TreeNode* pNode = NodeOf(nSlot);
    *pNode = std::move(node);
    pNode->nId = static_cast<UINT>(nSlot + 1);
    // An unknown parent is recorded as 0, the same as a top-level node.
    pNode->nParentId = nParent >= 0 ? nParentId : 0;

    Slot& slot = SlotAt(nSlot);
    slot.nParent = nParent;
    slot.nLevel = nParent >= 0 ? SlotAt(nParent).nLevel + 1 : 0;
    // The chain's head and tail are either the parent's children or the top-level nodes, so one
    // piece of code links both cases.
    int& nFirst = nParent >= 0 ? SlotAt(nParent).nFirstChild : m_nFirstRoot;
    int& nLast = nParent >= 0 ? SlotAt(nParent).nLastChild : m_nLastRoot;
    if (nLast >= 0)
        SlotAt(nLast).nNextSibling = nSlot;
    else
        nFirst = nSlot;
    nLast = nSlot;

    // The node goes to the end exactly when its parent's subtree ends there.
    const BOOL bAtEnd = nParent < 0 || SlotAt(nParent).bOnLastPath;
    if (bAtEnd) {
        // The path is cut back to the parent: with path [A, B] and a new child of A, B leaves the
        // path and the new node joins it after A.
        while (!m_vecLastPath.empty() && m_vecLastPath.back() != nParent) {
            SlotAt(m_vecLastPath.back()).bOnLastPath = FALSE;
            m_vecLastPath.pop_back();
        }
        m_vecLastPath.push_back(nSlot);
        slot.bOnLastPath = TRUE;
        // A vector already stale is not appended to; the next rebuild places the node.
        if (!m_bOrderStale) {
            m_vecIndex.push_back(static_cast<int>(m_vecOrder.size()));
            m_vecOrder.push_back(nSlot);
        }
    } else {
        m_bOrderStale = TRUE;
    }
    // Any insertion changes rows, so the next layout is always redone.
    m_bLayoutStale = TRUE;
    return static_cast<UINT>(nSlot + 1);
}

TreeItem* CTreeData::PrepareItem(UINT nId, int nItem, BOOL bFillerTitleFont)
{
    TreeNode* pNode = GetNode(nId);
    if (!pNode || nItem < 0 || nItem >= GetColumnCount())
        return nullptr;
    // A cell takes its x from its column and its y from the node's row.
    const auto cellRect = [&](int nColumn) {
        const CRect& rcColumn = m_vecColumns[static_cast<size_t>(nColumn)].rcColumn;
        return CRect(rcColumn.left, pNode->rcRow.top, rcColumn.right, pNode->rcRow.bottom);
    };
    ColumnLayout::FillUpTo(pNode->vecItems, nItem, GetColumnCount(), [&](int nFiller) {
        TreeItem item;
        // Filler items only carry the font flag and their column's cell.
        item.bUseTitleFont = bFillerTitleFont;
        item.rcItem = cellRect(nFiller);
        return item;
    });
    TreeItem* pItem = &pNode->vecItems[static_cast<size_t>(nItem)];
    // The requested item's rectangle is refreshed on every call, not only when it is new.
    pItem->rcItem = cellRect(nItem);
    return pItem;
}

int CTreeData::Layout(const LayoutParams& params, const std::function<void(TreeNode&)>& hideControls)
{
    EnsureOrder();
    m_vecDisplayed.clear();
    int y = 0;
    for (size_t i = 0; i < m_vecOrder.size(); ++i) {
        const Slot& slot = SlotAt(m_vecOrder[i]);
        TreeNode& node = *NodeOf(m_vecOrder[i]);
        // Tree order puts every parent before its children: a node is hidden when its
        // parent is hidden or collapsed, whatever the levels between.
        const TreeNode* pParent = slot.nParent >= 0 ? NodeOf(slot.nParent) : nullptr;
        node.bHide = pParent && (pParent->bHide || pParent->bCollapse);
        if (node.bHide) {
            // Hidden nodes keep their old rectangles and are left out of m_vecDisplayed.
            hideControls(node);
            continue;
        }
        // A row is at least one pixel high, so rows never overlap and y always rises.
        const int h = std::max(1, node.vecItems.empty() ? params.nRowHeight : params.nItemRowHeight);
        node.rcRow = CRect(0, y, params.nRowWidth, y + h);
        const BOOL bChildren = slot.nFirstChild >= 0;
        int nIndent = 0;
        if (params.nToggleWidth > 0)
            nIndent = params.nToggleWidth * slot.nLevel + (HasToggleGlyph(slot.nLevel, bChildren) ? params.nToggleWidth : 0);
        if (node.nCheck != -1 && params.sizeCheck.cx > 0) {
            const int nCheckHeight = params.sizeCheck.cy;
            // The check box is centred when it is taller than half the row or bMiddle is set, else
            // sits 3 pixels down: row 20, check 13 gives 26 > 20 and (20 - 13) / 2 + 1 = 4.
            const int dy = (2 * nCheckHeight > h || params.bMiddle) ? (h - nCheckHeight) / 2 + 1 : 3;
            node.rcCheck = CRect(nIndent, y + dy, nIndent + params.sizeCheck.cx, y + dy + nCheckHeight);
        }
        for (TreeItem& item : node.vecItems) {
            item.rcItem.top = y;
            item.rcItem.bottom = y + h;
        }
        if (params.nToggleWidth > 0 && bChildren && !node.vecItems.empty())
            node.vecItems.front().rcItem.left = (slot.nLevel + 1) * params.nToggleWidth;
        // m_vecDisplayed stores the vector index of the row, not its slot.
        m_vecDisplayed.push_back(static_cast<int>(i));
        y += h;
    }
    m_nContentHeight = y;
    m_bLayoutStale = FALSE;
    return y;
}
