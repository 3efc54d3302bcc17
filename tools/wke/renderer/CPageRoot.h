// The root element of every page the container reads: litehtml hands the root's box to its
// draw before it walks the page, and the container narrows the walk to the strip being drawn.
#pragma once

#include <litehtml.h>
#include <litehtml/html_tag.h>

class CGdiContainer;

class CPageRoot final : public litehtml::html_tag {
public:
    CPageRoot(const std::shared_ptr<litehtml::document>& document, CGdiContainer& container);

    void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip,
        const std::shared_ptr<litehtml::render_item>& ri) override;

private:
    CGdiContainer& m_container;
};
