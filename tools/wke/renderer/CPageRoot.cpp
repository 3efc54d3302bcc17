/*
 * Draws the root as html_tag does, but first hands the container the root's render item, y and
 * clip so it narrows the walk that follows.
 */
#include "CPageRoot.h"

#include "CGdiContainer.h"

CPageRoot::CPageRoot(const std::shared_ptr<litehtml::document>& document, CGdiContainer& container)
    : litehtml::html_tag(document), m_container(container)
{
}

void CPageRoot::draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip,
    const std::shared_ptr<litehtml::render_item>& ri)
{
    m_container.NarrowDraw(ri, y, clip);
    litehtml::html_tag::draw(hdc, x, y, clip, ri);
}
