/*
 * Take replaces the kept links with one entry per rendering box of each visible a element with an
 * href that meets rows [top, bottom), recording the base address too; At searches them from the
 * last, so the link drawn on top answers.
 */
#include "CPageLinks.h"

#include "CGdiContainer.h"
#include "WkeText.h"

#include <cstring>

const std::wstring* CPageLinks::At(int x, int y) const
{
    for (auto link = m_links.rbegin(); link != m_links.rend(); ++link)
        if (link->box.is_point_inside(x, y))
            return &link->href;
    return nullptr;
}

void CPageLinks::Take(CGdiContainer& container, const litehtml::document::ptr& document, int top, int bottom)
{
    m_links.clear();
    m_base = container.BaseUrl();
    container.VisitBoxes(document, top, bottom, [&](litehtml::render_item& item) {
        const litehtml::element::ptr& element = item.src_el();
        const char* href = element ? element->get_attr("href") : nullptr;
        if (!href || !item.is_visible() || std::strcmp(element->get_tagName(), "a") != 0)
            return;
        litehtml::position::vector boxes;
        item.get_rendering_boxes(boxes);
        const std::wstring address = FromUtf8(href);
        // A link wrapping over lines has one box per line, and only boxes meeting the rows are
        // kept: with top 100 and bottom 200, a box at y 190 of height 20 is kept, one at y 200 is
        // not.
        for (const litehtml::position& box : boxes)
            if (box.y < bottom && box.y + box.height > top)
                m_links.push_back(CLink { box, address });
    });
}
