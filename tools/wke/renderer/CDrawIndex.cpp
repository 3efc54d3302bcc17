#include "CDrawIndex.h"

#include "PageLimits.h"

#include <algorithm>
#include <climits>

namespace {

const size_t kMinChildren = 32;  // fewer are walked as litehtml walks them
const int kSlack = 32;           // pixels glyphs and borders may reach past their box

bool IsTableRow(const litehtml::render_item& item)
{
    return item.src_el()->css().get_display() == litehtml::display_table_row;
}

} // namespace

void CDrawIndex::Clear()
{
    Restore();
    m_indexed.clear();
    m_root = nullptr;
}

void CDrawIndex::Build(const std::shared_ptr<litehtml::render_item>& root)
{
    Clear();
    if (!root)
        return;
    Walk(*root, 0, 0);
    m_root = root.get();
}

// The rows item and what it holds reach, from the top of its parent's content at originY; the
// children lists long enough are indexed on the way.
CDrawIndex::CExtent CDrawIndex::Walk(litehtml::render_item& item, int originY, int depth)
{
    // A table's row is given no place of its own: it reaches as far as its cells, which are placed
    // from the top of the table, as the row is (its group has no place either).
    const bool row = IsTableRow(item);
    CExtent extent { row ? INT_MAX : originY + item.top(), row ? INT_MIN : originY + item.bottom(),
        item.src_el()->is_positioned() };
    if (row)
        extent.top = extent.bottom = originY;
    std::list<std::shared_ptr<litehtml::render_item>>& children = item.children();
    // Below the library's depth a box and what it holds are always drawn (the walk is a recursion).
    if (depth >= PageLimits::kMaxDepth) {
        extent.pinned = true;
        return extent;
    }
    if (row && !children.empty()) {
        extent.top = INT_MAX;
        extent.bottom = INT_MIN;
    }
    const int contentY = row ? originY : originY + item.pos().y;
    // A table draws from its grid of cells, not from its lists of boxes: narrowed, its rows are
    // only those a search for the box under the mouse looks into. A row's cells share its rows.
    const bool indexed = children.size() >= kMinChildren && !IsTableRow(item);
    CChildren list { &item, 0, 0, {}, {}, {}, {} };
    size_t order = 0;
    for (const std::shared_ptr<litehtml::render_item>& child : children) {
        const CExtent reach = Walk(*child, contentY, depth + 1);
        extent.top = std::min(extent.top, reach.top);
        extent.bottom = std::max(extent.bottom, reach.bottom);
        extent.pinned = extent.pinned || reach.pinned;
        if (indexed) {
            const CChild entry { reach.top - kSlack, reach.bottom + kSlack, order, child };
            (reach.pinned ? list.pinned : list.byTop).push_back(entry);
        }
        ++order;
    }
    if (indexed) {
        std::stable_sort(list.byTop.begin(), list.byTop.end(),
            [](const CChild& a, const CChild& b) { return a.top < b.top; });
        list.bottomsSoFar.reserve(list.byTop.size());
        int lowest = INT_MIN;
        for (const CChild& child : list.byTop)
            list.bottomsSoFar.push_back(lowest = std::max(lowest, child.bottom));
        list.top = extent.top - kSlack;
        list.bottom = extent.bottom + kSlack;
        m_indexed.push_back(std::move(list));
    }
    return extent;
}

void CDrawIndex::Narrow(int top, int bottom)
{
    Restore();
    for (CChildren& children : m_indexed)
        if (children.top < bottom && children.bottom > top)
            NarrowOne(children, top, bottom);
}

void CDrawIndex::NarrowOne(CChildren& children, int top, int bottom)
{
    // byTop[first, last) start above the strip's bottom and end below its top, or lie between.
    const auto last = std::lower_bound(children.byTop.begin(), children.byTop.end(), bottom,
        [](const CChild& child, int row) { return child.top < row; });
    const auto firstBottom = std::upper_bound(children.bottomsSoFar.begin(), children.bottomsSoFar.end(), top);
    const auto first = children.byTop.begin() + (firstBottom - children.bottomsSoFar.begin());
    std::vector<const CChild*> kept;
    for (auto child = first; child < last; ++child)
        if (child->bottom > top)
            kept.push_back(&*child);
    if ((kept.size() + children.pinned.size()) * 2 > children.byTop.size() + children.pinned.size())
        return;  // most of them: narrowing saves nothing
    for (const CChild& child : children.pinned)
        kept.push_back(&child);
    std::sort(kept.begin(), kept.end(), [](const CChild* a, const CChild* b) { return a->order < b->order; });
    children.narrowed.clear();
    for (const CChild* child : kept)
        children.narrowed.push_back(child->item);
    children.owner->children().swap(children.narrowed);
    m_narrowed.push_back(&children);
}

void CDrawIndex::Restore()
{
    for (CChildren* children : m_narrowed) {
        children->owner->children().swap(children->narrowed);
        children->narrowed.clear();
    }
    m_narrowed.clear();
}
