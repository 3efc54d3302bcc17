// Which boxes of a laid-out page a strip of it meets, so that drawing the strip walks only those:
// litehtml draws by walking every box of the page whatever its clip, and a page of many
// thousand paragraphs costs the whole walk for each line that a wheel step uncovers. Every box
// with many children gets its children's extents, sorted; for one draw the box's list of
// children is narrowed to those the strip meets, and given back whole afterwards. Children that
// hold a positioned box are always drawn: they may be placed anywhere. A table draws from its grid
// (litehtml passes by the rows out of the clip), but its rows are narrowed too, for the search
// for the box under the mouse.
#pragma once

#include <litehtml.h>
#include <litehtml/render_item.h>

#include <list>
#include <memory>
#include <vector>

class CDrawIndex {
public:
    // attributes
    bool IsBuiltFor(const litehtml::render_item* root) const { return m_root && m_root == root; }
    // The page's root box, null before Build.
    litehtml::render_item* Root() const { return m_root; }

    // operations
    // Forgets the boxes: the page was laid out again.
    void Clear();
    // The page's boxes from its root's, the root's own place being the page's top.
    void Build(const std::shared_ptr<litehtml::render_item>& root);
    // Leaves in the indexed boxes only the children that meet the page's rows [top, bottom),
    // until Restore. At most once between two calls of Restore.
    void Narrow(int top, int bottom);
    void Restore();

private:
    struct CChild {
        int top;
        int bottom;
        size_t order;  // in its parent's list
        std::shared_ptr<litehtml::render_item> item;
    };
    struct CChildren {
        litehtml::render_item* owner;
        int top;
        int bottom;
        std::vector<CChild> byTop;       // children placed in the flow, by their top
        std::vector<int> bottomsSoFar;   // the largest bottom of byTop[0..i]
        std::vector<CChild> pinned;      // children holding a positioned box
        std::list<std::shared_ptr<litehtml::render_item>> narrowed;  // the owner's own list while narrowed
    };
    struct CExtent {
        int top;
        int bottom;
        bool pinned;
    };

    CExtent Walk(litehtml::render_item& item, int originY, int depth);
    void NarrowOne(CChildren& children, int top, int bottom);

    // state
    litehtml::render_item* m_root { nullptr };
    std::vector<CChildren> m_indexed;
    std::vector<CChildren*> m_narrowed;
};
