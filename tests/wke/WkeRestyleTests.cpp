// What a mouse move and a paint cost on a large page, counted as work, through the library's
// container directly: a move restyles only what :hover reaches, however many rows a striped table
// has; a stacking context of many z-index values is walked once per draw and per search; a paint
// past its bound of work stops and says so.
#include "CFormFields.h"
#include "WkeContainerKit.h"

#include <litehtml/html_tag.h>
#include <litehtml/render_block_context.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace {

using WkeContainerKit::PageHost;
using WkeContainerKit::Picture;

const int kWidth = 400;
const int kHeight = 300;
const uint32_t kWhite = 0xFFFFFFu;
const uint32_t kStripe = 0xDDDDDDu;
const uint32_t kHover = 0xFFFF00u;
const int kProbeX = 300;  // right of the rows' numbers

uint32_t Rgb(const Picture& picture, int x, int y)
{
    return picture.At(x, y) & 0xFFFFFFu;
}

// A box of blocks that counts the walks litehtml makes through it for positioned boxes, drawing or
// searching. Kept as the box of its element: it holds blocks only.
class CountedBlock : public litehtml::render_item_block_context {
public:
    CountedBlock(std::shared_ptr<litehtml::element> element, int& walks)
        : litehtml::render_item_block_context(std::move(element)), m_walks(walks)
    {
    }
    std::shared_ptr<litehtml::render_item> init() override
    {
        src_el()->add_render(shared_from_this());
        for (std::shared_ptr<litehtml::render_item>& child : children())
            child = child->init();
        return shared_from_this();
    }
    void draw_children(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip, litehtml::draw_flag flag,
        int zindex) override
    {
        if (flag == litehtml::draw_positioned)
            ++m_walks;
        litehtml::render_item_block_context::draw_children(hdc, x, y, clip, flag, zindex);
    }
    std::shared_ptr<litehtml::element> get_child_by_point(int x, int y, int clientX, int clientY,
        litehtml::draw_flag flag, int zindex) override
    {
        if (flag == litehtml::draw_positioned)
            ++m_walks;
        return litehtml::render_item_block_context::get_child_by_point(x, y, clientX, clientY, flag, zindex);
    }
    std::shared_ptr<litehtml::render_item> clone() override { return std::make_shared<CountedBlock>(src_el(), m_walks); }

private:
    int& m_walks;
};

// <section>: a positioned block whose walks are counted.
class CountedSection : public litehtml::html_tag {
public:
    CountedSection(const std::shared_ptr<litehtml::document>& document, int& walks)
        : litehtml::html_tag(document), m_walks(walks)
    {
    }
    std::shared_ptr<litehtml::render_item> create_render_item(const std::shared_ptr<litehtml::render_item>& parent) override
    {
        auto box = std::make_shared<CountedBlock>(shared_from_this(), m_walks);
        box->parent(parent);
        for (const litehtml::element::ptr& child : children())
            if (std::shared_ptr<litehtml::render_item> item = child->create_render_item(box))
                box->add_child(item);
        return box;
    }

private:
    int& m_walks;
};

class CountingContainer : public CGdiContainer {
public:
    using CGdiContainer::CGdiContainer;
    litehtml::element::ptr create_element(const char* tag, const litehtml::string_map& attributes,
        const std::shared_ptr<litehtml::document>& document) override
    {
        if (tag && std::strcmp(tag, "section") == 0)
            return std::make_shared<CountedSection>(document, walks);
        return CGdiContainer::create_element(tag, attributes, document);
    }
    void draw_background(litehtml::uint_ptr hdc, const std::vector<litehtml::background_paint>& bg) override
    {
        ++backgrounds;
        CGdiContainer::draw_background(hdc, bg);
    }
    int walks { 0 };
    int backgrounds { 0 };
};

// One page laid out in a container of its own, with a picture of the view.
struct Page {
    explicit Page(const std::string& html)
        : container(&host, fonts), picture(kWidth, kHeight)
    {
        container.SetClientSize(kWidth, kHeight);
        document = litehtml::document::createFromString(html.c_str(), &container, CGdiContainer::MasterCss());
        document->render(kWidth);
    }
    // The work a move of the mouse to (x, y) costs: what litehtml restyles is charged as it matches.
    long long MoveTo(int x, int y)
    {
        CPageWork work;
        container.SetWork(&work);
        litehtml::position::vector boxes;
        container.HitTest(document, y, [&] { return document->on_mouse_over(x, y, x, y, boxes); });
        container.SetWork(nullptr);
        return work.Spent();
    }
    // The work a press and a release of the button at (x, y) cost.
    long long ClickAt(int x, int y)
    {
        CPageWork work;
        container.SetWork(&work);
        litehtml::position::vector boxes;
        container.HitTest(document, y, [&] { return document->on_lbutton_down(x, y, x, y, boxes); });
        container.HitTest(document, y, [&] { return document->on_lbutton_up(x, y, x, y, boxes); });
        container.SetWork(nullptr);
        return work.Spent();
    }
    void Draw() { picture.Draw(container, document, 0, RECT { 0, 0, kWidth, kHeight }); }

    PageHost host;
    CGdiFontCache fonts;
    CountingContainer container;
    Picture picture;
    litehtml::document::ptr document;
};

const int kRowHeight = 20;

// A quote table of rows 20 pixels high, no spacing.
std::string StripedTable(int rows, const std::string& css)
{
    std::string page = "<html><head><style>" + css + "</style></head><body style=\"margin:0\">"
        "<table style=\"width:100%;border-collapse:collapse\" cellspacing=\"0\" cellpadding=\"0\">";
    for (int i = 0; i < rows; ++i)
        page += "<tr><td style=\"height:20px;padding:0\">" + std::to_string(i) + "</td></tr>";
    return page + "</table></body></html>";
}

int RowMiddle(int row)
{
    return row * kRowHeight + kRowHeight / 2;
}

} // namespace

// Stripes set by a structural pseudo-class are settled when the styles are applied; a move looks
// again only at the rows whose :hover changed, and a click only at what depends on :active, so a
// table of 20,000 rows costs what one of 20 does.
TEST(WkeRestyle, AMoveOverAStripedTableCostsTheSameWhateverItsLength)
{
    const struct {
        const char* name;
        std::string css;
        int rows;  // of the long table
    } cases[] = {
        { "nth-child", "tr:nth-child(even){background-color:#dddddd} tr:hover{background-color:#ffff00}", 20000 },
        { "not of nth-child", "tr:not(:nth-child(odd)){background-color:#dddddd} tr:hover{background-color:#ffff00}", 5000 },
        { "stripes on the cells", "tr:nth-child(2n) td{background-color:#dddddd} tr:hover td{background-color:#ffff00}", 5000 },
    };
    for (const auto& c : cases) {
        Page small(StripedTable(20, c.css));
        Page large(StripedTable(c.rows, c.css));
        long long cost[2] {};
        long long clickCost[2] {};
        Page* pages[2] { &small, &large };
        for (int i = 0; i < 2; ++i) {
            Page& page = *pages[i];
            page.MoveTo(5, RowMiddle(2));
            cost[i] = page.MoveTo(5, RowMiddle(3));
            clickCost[i] = page.ClickAt(5, RowMiddle(3));
            page.Draw();
            // Rows 1-based: the 2nd and 4th are striped, the 4th (row 3) is under the pointer.
            EXPECT_EQ(Rgb(page.picture, kProbeX, RowMiddle(0)), kWhite) << c.name;
            EXPECT_EQ(Rgb(page.picture, kProbeX, RowMiddle(1)), kStripe) << c.name << ": the stripes are lost";
            EXPECT_EQ(Rgb(page.picture, kProbeX, RowMiddle(2)), kWhite) << c.name << ": the row left keeps its hover colour";
            EXPECT_EQ(Rgb(page.picture, kProbeX, RowMiddle(3)), kHover) << c.name << ": the row under the pointer is not lit";
            page.MoveTo(5, RowMiddle(4));
            page.Draw();
            EXPECT_EQ(Rgb(page.picture, kProbeX, RowMiddle(3)), kStripe) << c.name << ": the row left lost its stripe";
            EXPECT_EQ(Rgb(page.picture, kProbeX, RowMiddle(4)), kHover) << c.name;
        }
        EXPECT_GT(cost[0], 0) << c.name << ": the restyle is not counted: the comparison proves nothing";
        EXPECT_LE(cost[1], cost[0] + 50) << c.name << ": a move restyled rows far from the pointer (" << cost[1]
                                         << " units against " << cost[0] << ")";
        EXPECT_LE(clickCost[1], clickCost[0] + 50) << c.name << ": a click restyled rows far from the pointer ("
                                                   << clickCost[1] << " units against " << clickCost[0] << ")";
    }
}

// A state style that reaches later siblings still lights them.
TEST(WkeRestyle, AHoverStyleOfTheNextRowFollowsThePointer)
{
    Page page(StripedTable(40, "tr:hover + tr{background-color:#ffff00}"));
    page.MoveTo(5, RowMiddle(2));
    page.MoveTo(5, RowMiddle(5));
    page.Draw();
    EXPECT_EQ(Rgb(page.picture, kProbeX, RowMiddle(3)), kWhite) << "the row after the one left is still lit";
    EXPECT_EQ(Rgb(page.picture, kProbeX, RowMiddle(6)), kHover) << "the row after the one under the pointer is not lit";
}

// A search for the box under the mouse looks only into the rows of a long table near the point,
// and finds the cell there.
TEST(WkeRestyle, ASearchInALongTableLooksOnlyAtTheRowsNearThePoint)
{
    const int rows = 20000;
    const int target = 15000;
    Page page(StripedTable(rows, "tr:nth-child(" + std::to_string(target + 1) + ") td{cursor:pointer}"));
    const litehtml::elements_list cells = page.document->root()->select_all("td");
    ASSERT_EQ(cells.size(), static_cast<size_t>(rows));
    const litehtml::position cell = (*std::next(cells.begin(), target))->get_placement();
    const int y = cell.y + cell.height / 2;
    int visits = 0;
    page.container.VisitBoxes(page.document, y, y + 1, [&](litehtml::render_item&) { ++visits; });
    EXPECT_LE(visits, 100) << "the rows far from the point are looked into";
    page.MoveTo(kProbeX, y);
    EXPECT_EQ(page.container.Cursor(), "pointer") << "the cell under the point is not found";
    page.MoveTo(kProbeX, cell.y - 2);
    EXPECT_EQ(page.container.Cursor(), "auto");
}

namespace {

// Boxes of distinct z-index inside a counted positioned block; z-index falls along the page, so
// the box drawn last is the first of the page.
std::string StackedBoxes(int count)
{
    std::string page = "<body style=\"margin:0\"><section style=\"position:relative;height:290px\">";
    for (int i = 0; i < count; ++i) {
        page += "<div style=\"position:absolute;left:" + std::to_string(i % 300) + "px;top:" + std::to_string(i % 250)
            + "px;width:40px;height:40px;z-index:" + std::to_string(count - i) + ";background-color:#"
            + (i == 0 ? "ff0000;cursor:pointer" : "00ff00;cursor:crosshair") + "\"></div>";
    }
    return page + "</section></body>";
}

} // namespace

// Each draw and each search of the box under the mouse walks the stacking context once, and still
// finds the boxes in z-index order.
TEST(WkeRestyle, AStackingContextOfManyZIndexValuesIsWalkedOnce)
{
    const int count = 3000;
    Page page(StackedBoxes(count));
    page.container.walks = 0;
    page.container.backgrounds = 0;
    page.Draw();
    EXPECT_LE(page.container.walks, 2) << "a draw walked the stacking context once per z-index value";
    EXPECT_EQ(page.container.backgrounds, count) << "each box is drawn once";
    // The first box has the highest z-index: it covers those drawn after it in the page.
    EXPECT_EQ(Rgb(page.picture, 5, 5), 0xFF0000u) << "the boxes are not drawn in z-index order";
    EXPECT_EQ(Rgb(page.picture, 30, 30), 0xFF0000u);

    // Where no box is, the search tries every z-index value before the flow.
    page.container.walks = 0;
    page.MoveTo(395, 285);
    EXPECT_LE(page.container.walks, 2) << "a search for the box under the mouse walked once per z-index value";
    EXPECT_EQ(page.container.Cursor(), "auto");
    page.MoveTo(5, 5);
    EXPECT_EQ(page.container.Cursor(), "pointer") << "the search did not find the topmost box";
    page.MoveTo(45, 45);
    EXPECT_EQ(page.container.Cursor(), "crosshair");
}

// A negative z-index stays under the flow and is found only where nothing covers it.
TEST(WkeRestyle, ABoxBelowTheFlowStaysBelowIt)
{
    Page page("<body style=\"margin:0\"><section style=\"position:relative\">"
              "<div style=\"height:100px;width:100px;background-color:#0000ff;cursor:pointer\"></div>"
              "<div style=\"position:absolute;left:50px;top:50px;width:100px;height:100px;z-index:-1;"
              "background-color:#ff0000;cursor:crosshair\"></div></section></body>");
    page.Draw();
    EXPECT_EQ(Rgb(page.picture, 75, 75), 0x0000FFu);
    EXPECT_EQ(Rgb(page.picture, 125, 125), 0xFF0000u);
    page.MoveTo(75, 75);
    EXPECT_EQ(page.container.Cursor(), "pointer");
    page.MoveTo(125, 125);
    EXPECT_EQ(page.container.Cursor(), "crosshair");
}

// A paint past its bound of work stops, says so and leaves the rest; an ordinary one is whole.
TEST(WkeRestyle, APaintPastItsBoundStopsAndSaysSo)
{
    const int covers = 20000;
    std::string heavy = "<body style=\"margin:0\">";
    for (int i = 0; i < covers; ++i)
        heavy += "<div style=\"height:300px;margin-bottom:-300px;background-color:#" + std::string(i % 2 ? "c0c0c0" : "808080") + "\"></div>";
    Page page(heavy + "</body>");
    page.Draw();
    EXPECT_TRUE(page.container.PaintWasCut()) << "a paint of " << covers << " boxes covering the view was not bounded";
    EXPECT_LT(page.container.backgrounds, covers / 2) << "the paint went on past its bound";
    EXPECT_LE(page.container.PaintWork(), CGdiContainer::kPaintBudget + 1000);

    Page table(StripedTable(5000, "tr:nth-child(even){background-color:#dddddd}"));
    table.Draw();
    EXPECT_FALSE(table.container.PaintWasCut()) << "an ordinary paint was cut";
    EXPECT_LE(table.container.PaintWork(), 5000) << "a strip of a long table walked rows out of it";
    EXPECT_EQ(Rgb(table.picture, kProbeX, RowMiddle(1)), kStripe);
    page.Draw();
    EXPECT_TRUE(page.container.PaintWasCut()) << "the flag is not the last paint's";
    table.Draw();
    EXPECT_FALSE(table.container.PaintWasCut());
}

namespace {

// Text fields 150 pixels wide, two to a line of 30 pixels at the view's width.
std::string ManyFields(int count)
{
    std::string page = "<body style=\"margin:0\"><div style=\"line-height:0\">";
    for (int i = 0; i < count; ++i)
        page += "<input style=\"display:inline-block;height:20px;margin:2px 0;padding:0;border:0;width:190px\" value=\"f"
            + std::to_string(i) + "\">";
    return page + "</div></body>";
}

} // namespace

// The fields' places are found once per layout; a draw or a click looks only at those in its rows,
// and finds them where the last layout put them.
TEST(WkeRestyle, FormFieldsAreLookedAtOnlyWhereSeen)
{
    const int count = 4000;
    Page page(ManyFields(count));
    CFormFields fields;
    const litehtml::elements_list inputs = page.document->root()->select_all("input");
    fields.Collect(std::vector<litehtml::element::ptr>(inputs.begin(), inputs.end()));
    ASSERT_EQ(inputs.size(), static_cast<size_t>(count));
    const litehtml::position last = inputs.back()->get_placement();
    ASSERT_GT(last.y, 10 * kHeight) << "the fields do not make a long page";

    const int top = last.y - kHeight / 2;
    const RECT view { 0, 0, kWidth, kHeight };
    fields.Draw(page.picture.Clear(), page.container, top, view);
    EXPECT_LE(fields.LastLooked(), 60) << "a draw looked at fields out of view";
    EXPECT_GE(fields.LastLooked(), 2);

    // A click on the last field, then on the one before it.
    EXPECT_TRUE(fields.ClickAt(last.x + 5, last.y - top + 5, top));
    EXPECT_LE(fields.LastLooked(), 4) << "a click looked at fields far from it";
    RECT box {};
    ASSERT_TRUE(fields.CaretFieldBox(top, box));
    EXPECT_EQ(box.top, last.y - top - 1) << "the click gave the caret to another field";

    // Laid out again one field to a line: the last field is far lower, and found there.
    page.document->render(kWidth / 2);
    const litehtml::position moved = inputs.back()->get_placement();
    ASSERT_GT(moved.y, last.y);
    const int lower = moved.y - kHeight / 2;
    fields.ClickAt(moved.x + 5, moved.y - lower + 5, lower);
    ASSERT_TRUE(fields.CaretFieldBox(lower, box)) << "the field is not found at its new place";
    EXPECT_EQ(box.top, moved.y - lower - 1);
}
