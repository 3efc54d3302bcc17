// The web-view library's search for the box under the mouse, through its container directly:
// litehtml looks into every box of the page for it, and on a long page the search is left only
// the boxes that meet the pointer's row, finding what the whole search finds. A move restyles
// only what depends on the pointer, and says whether boxes moved; the links kept for a page
// being laid out again are those its click follows.
#include "CGdiContainer.h"
#include "CPageLinks.h"
#include "WkeText.h"

#include <litehtml/html_tag.h>
#include <litehtml/render_inline.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kWidth = 400;
const int kHeight = 300;

class PageHost : public IPageHost {
public:
    void RequestImage(const std::wstring&) override {}
    void AnchorClicked(const std::wstring& href) override { clicked = href; }
    std::wstring ResolveUrl(const std::wstring& href, const std::wstring&) const override { return href; }
    std::wstring clicked;
};

// The box of a span, counting how often litehtml's search for a point looks into it.
class CountedBox : public litehtml::render_item_inline {
public:
    CountedBox(std::shared_ptr<litehtml::element> element, int& looks)
        : litehtml::render_item_inline(std::move(element)), m_looks(looks)
    {
    }
    std::shared_ptr<litehtml::element> get_child_by_point(int x, int y, int clientX, int clientY,
        litehtml::draw_flag flag, int zindex) override
    {
        ++m_looks;
        return litehtml::render_item_inline::get_child_by_point(x, y, clientX, clientY, flag, zindex);
    }
    std::shared_ptr<litehtml::render_item> clone() override { return std::make_shared<CountedBox>(src_el(), m_looks); }

private:
    int& m_looks;
};

// Counts too how often a style sheet's selector is matched against it.
class CountedSpan : public litehtml::html_tag {
public:
    CountedSpan(const std::shared_ptr<litehtml::document>& document, int& looks, int& matches)
        : litehtml::html_tag(document), m_looks(looks), m_matches(matches)
    {
    }
    using litehtml::html_tag::select;
    int select(const litehtml::css_selector& selector, bool applyPseudo) override
    {
        ++m_matches;
        return litehtml::html_tag::select(selector, applyPseudo);
    }
    std::shared_ptr<litehtml::render_item> create_render_item(const std::shared_ptr<litehtml::render_item>& parent) override
    {
        auto box = std::make_shared<CountedBox>(shared_from_this(), m_looks);
        box->parent(parent);
        for (const litehtml::element::ptr& child : children())
            if (std::shared_ptr<litehtml::render_item> item = child->create_render_item(box))
                box->add_child(item);
        return box;
    }

private:
    int& m_looks;
    int& m_matches;
};

class CountingContainer : public CGdiContainer {
public:
    using CGdiContainer::CGdiContainer;
    litehtml::element::ptr create_element(const char* tag, const litehtml::string_map& attributes,
        const std::shared_ptr<litehtml::document>& document) override
    {
        if (tag && std::strcmp(tag, "span") == 0)
            return std::make_shared<CountedSpan>(document, looks, matches);
        return CGdiContainer::create_element(tag, attributes, document);
    }
    int looks { 0 };
    int matches { 0 };
};

std::string Words(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "word ";
    return text;
}

std::string Paragraphs(int count)
{
    std::string page;
    for (int i = 0; i < count; ++i)
        page += "<p style=\"margin:0;height:20px\"><span>line " + std::to_string(i) + "</span></p>";
    return page;
}

// One page laid out in a container of its own: its hover and pressed state is its own too.
struct Page {
    explicit Page(const std::string& html)
        : container(&host, fonts)
    {
        container.SetClientSize(kWidth, kHeight);
        document = litehtml::document::createFromString(html.c_str(), &container, CGdiContainer::MasterCss());
        document->render(kWidth);
    }
    PageHost host;
    CGdiFontCache fonts;
    CountingContainer container;
    litehtml::document::ptr document;
};

// What a move, a press and a release at a point of the page come to: the cursor shown over it and
// the link followed.
struct Hit {
    std::string cursor;
    std::wstring clicked;
    bool operator==(const Hit& other) const { return cursor == other.cursor && clicked == other.clicked; }
};

std::ostream& operator<<(std::ostream& out, const Hit& hit)
{
    return out << "cursor \"" << hit.cursor << "\", link \"" << std::string(hit.clicked.begin(), hit.clicked.end()) << "\"";
}

Hit HitAt(Page& page, int x, int y, bool narrowed)
{
    litehtml::position::vector boxes;
    const auto search = [&](const std::function<bool()>& handle) {
        if (narrowed)
            page.container.HitTest(page.document, y, handle);
        else
            handle();
    };
    page.host.clicked.clear();
    search([&] { return page.document->on_mouse_over(x, y, x, y, boxes); });
    Hit hit;
    hit.cursor = page.container.Cursor();
    search([&] { return page.document->on_lbutton_down(x, y, x, y, boxes); });
    page.document->on_lbutton_up(x, y, x, y, boxes);
    hit.clicked = page.host.clicked;
    return hit;
}

} // namespace

TEST(WkeHitTest, AMouseMoveOnALongPageLooksOnlyIntoTheBoxesAtThePointer)
{
    Page page("<body style=\"margin:0\">" + Paragraphs(2000) + "</body>");
    litehtml::position::vector boxes;
    // litehtml looks from the page's end backwards: a line near the top costs nearly the whole walk.
    const int y = 20 * 100 + 10;
    page.container.looks = 0;
    page.document->on_mouse_over(10, y, 10, 150, boxes);
    EXPECT_GE(page.container.looks, 1800) << "the whole search is not counted: the count proves nothing";

    page.container.looks = 0;
    page.container.HitTest(page.document, y, [&] { return page.document->on_mouse_over(10, y, 10, 150, boxes); });
    // Each of litehtml's passes (inlines, floats, blocks) looks into the lines within reach of the row.
    EXPECT_LE(page.container.looks, 36) << "a mouse move looked into boxes far from the pointer";
    EXPECT_GE(page.container.looks, 1) << "the line under the pointer was not looked into";
}

namespace {

struct LinkPage {
    const char* name;
    std::string page;
    int relayoutWidth;  // laid out again at this width before the search, or 0
};

// Links in boxes placed every way; the search near the pointer must find each.
std::vector<LinkPage> LinkPages()
{
    return {
        { "a link in a float",
          "<body style=\"margin:0\">" + Paragraphs(500) + "<div style=\"float:left;width:120px\">"
          "<a style=\"display:block;width:100px;height:24px\" href=\"float\">in a float</a></div>" + Paragraphs(1000), 0 },
        { "a link in an absolute box",
          "<body style=\"margin:0\"><div style=\"position:absolute;left:30px;top:10270px;width:200px\">"
          "<a style=\"display:block;width:100px;height:24px\" href=\"absolute\">in an absolute box</a></div>" + Paragraphs(1000), 0 },
        { "a link in an absolute box inside a relative one",
          "<body style=\"margin:0\"><div style=\"position:relative\"><div style=\"position:absolute;left:40px;"
          "top:10270px\"><a style=\"display:block;width:100px;height:24px\" href=\"inner\">placed far below</a></div></div>" + Paragraphs(1000), 0 },
        { "a link in a relative box moved down",
          "<body style=\"margin:0\">" + Paragraphs(500) + "<div style=\"position:relative;top:300px;left:50px\">"
          "<a style=\"display:block;width:100px;height:24px\" href=\"relative\">moved down</a></div>" + Paragraphs(1000), 0 },
        { "a link below wrapping text, laid out again narrower",
          "<body style=\"margin:0\"><p>" + Words(400) + "</p>" + Paragraphs(300)
          + "<p><a style=\"display:block;width:100px;height:24px\" href=\"wrapped\">moved by the wrapping</a></p>" + Paragraphs(1000), kWidth / 3 },
    };
}

} // namespace

TEST(WkeHitTest, TheSearchAtTheRowFindsWhatTheWholeSearchFinds)
{
    for (const LinkPage& c : LinkPages()) {
        Page narrowed(c.page), whole(c.page);
        const auto probe = [&](int x, int y) {
            EXPECT_EQ(HitAt(narrowed, x, y, true), HitAt(whole, x, y, false)) << c.name << " at " << x << ", " << y;
        };
        if (c.relayoutWidth) {
            probe(10, 6000);  // the boxes are found at the first width
            narrowed.document->render(c.relayoutWidth);
            whole.document->render(c.relayoutWidth);
        }
        const litehtml::element::ptr link = narrowed.document->root()->select_one("a");
        ASSERT_TRUE(link) << c.name;
        const litehtml::position box = link->get_placement();  // a block: the box holds its text
        const int x = box.x + box.width / 2, y = box.y + box.height / 2;
        EXPECT_EQ(FromUtf8(link->get_attr("href")), HitAt(narrowed, x, y, true).clicked)
            << c.name << ": the link was not hit at its middle";
        for (const int dy : { -40, -box.height, 0, box.height, 40 })
            for (const int dx : { -box.width, 0, box.width })
                probe(x + dx, y + dy);
    }
}

TEST(WkeHitTest, AMoveRestylesOnlyWhatDependsOnThePointerAndSaysWhetherBoxesMoved)
{
    using Restyle = CGdiContainer::Restyle;
    const struct {
        const char* name;
        const char* css;
        Restyle restyle;  // of the move from the first line's span to the second's
        bool red;         // the second line's span is red after it
    } cases[] = {
        { "no rule depends on the pointer", "", Restyle::None, false },
        { "a colour for the span under the pointer", "span:hover{color:#c00000}", Restyle::Paint, true },
        { "an underline, a background and a hand", "span:hover{text-decoration:underline;background:#e0e8f0;cursor:pointer}",
          Restyle::Paint, false },
        { "a colour for the spans below the paragraph under the pointer", "p:hover span{color:#c00000}", Restyle::Paint, true },
        { "a bolder face", "span:hover{font-weight:bold}", Restyle::Layout, false },
        { "a wider box below the paragraph under the pointer", "p:hover span{padding-left:10px}", Restyle::Layout, false },
        { "a box that appears", "p:hover span{display:block}", Restyle::Layout, false },
    };
    for (const auto& c : cases) {
        Page page(std::string("<style>") + c.css + "</style><body style=\"margin:0\">" + Paragraphs(300) + "</body>");
        litehtml::position::vector boxes;
        const auto moveTo = [&](int y) {
            return page.container.HitTest(page.document, y, [&] { return page.document->on_mouse_over(10, y, 10, y, boxes); });
        };
        moveTo(10);
        page.container.matches = 0;
        EXPECT_EQ(moveTo(30), c.restyle) << c.name;
        if (c.restyle == Restyle::None) {
            EXPECT_EQ(page.container.matches, 0) << c.name << ": a move looked over the styles of elements no rule ties to it";
        }
        const litehtml::elements_list spans = page.document->root()->select_all("span");
        ASSERT_GE(spans.size(), 2u);
        const litehtml::web_color colour = (*std::next(spans.begin()))->css().get_color();
        EXPECT_EQ(colour.red == 0xC0 && colour.green == 0 && colour.blue == 0, c.red) << c.name << ": not restyled";
        EXPECT_EQ(moveTo(31), Restyle::None) << c.name << ": a move within the same span restyled";
    }
}

TEST(WkeHitTest, TheLinksKeptForAPageLaidOutAgainAreThoseItsClickFollows)
{
    std::vector<LinkPage> pages = LinkPages();
    pages.push_back({ "a link wrapping over three lines",
        "<body style=\"margin:0\">" + Paragraphs(200) + "<p style=\"width:150px\">" + Words(3)
        + "<a href=\"inline\">" + Words(6) + "</a>" + Words(3) + "</p>" + Paragraphs(200), 0 });
    for (const LinkPage& c : pages) {
        Page kept(c.page), whole(c.page);
        if (c.relayoutWidth) {
            HitAt(kept, 10, 6000, true);  // the boxes are found at the first width
            kept.document->render(c.relayoutWidth);
            whole.document->render(c.relayoutWidth);
        }
        const litehtml::element::ptr link = kept.document->root()->select_one("a");
        ASSERT_TRUE(link) << c.name;
        const litehtml::position box = link->get_placement();
        const int x = box.x + box.width / 2, y = box.y + box.height / 2;
        CPageLinks links;
        links.Take(kept.container, kept.document, y - kHeight / 2, y + kHeight / 2);
        int onTheLink = 0;
        for (int dy = -60; dy <= 60; dy += 6)
            for (int dx = -80; dx <= 80; dx += 10) {
                const std::wstring* href = links.At(x + dx, y + dy);
                const std::wstring clicked = HitAt(whole, x + dx, y + dy, false).clicked;
                EXPECT_EQ(href ? *href : std::wstring(), clicked) << c.name << " at " << x + dx << ", " << y + dy;
                onTheLink += !clicked.empty();
            }
        EXPECT_GE(onTheLink, 3) << c.name << ": the points tried missed the link: the test proves nothing";
        links.Take(kept.container, kept.document, y + 200, y + 200 + kHeight);
        EXPECT_EQ(links.At(x, y), nullptr) << c.name << ": a link outside the rows taken was kept";
    }
}
