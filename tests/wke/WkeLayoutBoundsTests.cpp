// Small pages whose layout or parse grows faster than the page: many floats, table grids of many
// more cells than the page has, generated content of many words, formatting elements left open
// with long, near-identical attribute lists. Each is built as the library builds pages, within the
// default work budget, and must end shown with its boxes where they belong, or cut, without the
// process growing large.
#include "CPageBuild.h"
#include "PageLimits.h"

#include <gtest/gtest.h>
#include <psapi.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const int kWidth = 400;
const int kHeight = 300;
// A page held to its bounds peaks at some 500 MB (its parse, then 200,000 elements); the grids and
// words unbounded take GBs.
constexpr SIZE_T kMaxGrowth = SIZE_T(800) << 20;

std::string Repeat(const std::string& text, int count)
{
    std::string out;
    out.reserve(text.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

// Under Wine the page file's peak missed most of the heap (12 MB of a 1 GB grid); the working set's
// peak follows it.
SIZE_T PeakBytes()
{
    PROCESS_MEMORY_COUNTERS counters {};
    counters.cb = sizeof(counters);
    return ::K32GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters)) ? counters.PeakWorkingSetSize : 0;
}

int ElementsOf(const litehtml::element::ptr& root)
{
    int elements = 0;
    std::vector<litehtml::element::ptr> stack { root };
    while (!stack.empty()) {
        const litehtml::element::ptr element = stack.back();
        stack.pop_back();
        ++elements;
        for (const auto& child : element->children())
            stack.push_back(child);
    }
    return elements;
}

litehtml::position Place(const litehtml::document::ptr& document, const char* selector, size_t index)
{
    const litehtml::elements_list found = document->root()->select_all(selector);
    if (index >= found.size())
        return {};
    auto it = found.begin();
    std::advance(it, index);
    return (*it)->get_placement();
}

size_t Count(const litehtml::document::ptr& document, const char* selector)
{
    return document->root()->select_all(selector).size();
}

struct CBuilt {
    bool failed { true };
    bool cut { false };
    // the container outlives the document, whose fonts it made
    std::unique_ptr<CGdiContainer> container;
    litehtml::document::ptr document;
};

CBuilt Build(CGdiFontCache& fonts, const std::string& html)
{
    CPageBuild build(1, 1, html, std::unique_ptr<CGdiContainer>(new CGdiContainer(nullptr, fonts)), L"about:blank",
        L"C:\\");
    build.Run(kWidth, kHeight);
    CBuilt built;
    built.failed = build.Failed();
    built.cut = build.WasCut();
    built.document = build.TakeDocument();
    built.container = build.TakeContainer(nullptr);
    return built;
}

// Floats of both sides, then one that clears them all.
std::string Floats(int pairs)
{
    return "<body style=\"margin:0\">"
        + Repeat("<div class=l style=\"float:left;width:10px;height:10px\"></div>"
                 "<div class=r style=\"float:right;width:10px;height:10px\"></div>",
            pairs)
        + "<div class=c style=\"float:left;clear:both;width:10px;height:10px\"></div></body>";
}

// One cell spanning columns over rows of one cell each.
std::string WideCellOverRows(int columns, int rows)
{
    return "<table style=\"border-spacing:0\"><tr><td colspan=" + std::to_string(columns) + ">a</td></tr>"
        + Repeat("<tr><td>b</td></tr>", rows) + "</table>";
}

std::string ColspanRows(int rows, int cells, int span)
{
    return "<table>" + Repeat("<tr>" + Repeat("<td colspan=" + std::to_string(span) + "></td>", cells) + "</tr>", rows)
        + "</table>";
}

// Each row's cell spans every row: each takes a column of its own beside the ones above it.
std::string OverlappingRowspans(int rows)
{
    return "<table>" + Repeat("<tr><td rowspan=" + std::to_string(rows) + ">c</td></tr>", rows) + "</table>";
}

std::string GeneratedWords(int words, int paragraphs)
{
    return "<style>p::before{content:\"" + Repeat("w ", words) + "\"}</style><body>" + Repeat("<p></p>", paragraphs)
        + "</body>";
}

// Formatting elements left open whose attribute lists differ only in their last value: each new
// one is compared with those open before it.
std::string NearIdenticalAttributes(int attributes, int elements)
{
    std::string page = "<body>";
    for (int i = 0; i < elements; ++i) {
        page += "<b";
        for (int a = 0; a < attributes; ++a)
            page += " a" + std::to_string(a) + "=1";
        page += " z=" + std::to_string(i) + ">x";
    }
    return page;
}

} // namespace

TEST(WkeLayoutBounds, HostilePagesEndShownOrCutWithinTheDefaultBudget)
{
    const struct {
        const char* name;
        std::string html;
        bool mayBeCut;
        std::function<void(const litehtml::document::ptr&)> check;
    } cases[] = {
        { "20,000 floats of both sides", Floats(10000), false,
            [](const litehtml::document::ptr& document) {
                // 20 a row on each side: the 21st left float starts the second row
                EXPECT_EQ(Place(document, "div.l", 19).x, 190);
                EXPECT_EQ(Place(document, "div.l", 20).x, 0);
                EXPECT_EQ(Place(document, "div.l", 20).y, 10);
                EXPECT_EQ(Place(document, "div.r", 0).x, kWidth - 10);
                EXPECT_EQ(Place(document, "div.l", 9999).y, 4990);
                EXPECT_EQ(Place(document, "div.c", 0).y, 5000);
                EXPECT_EQ(Place(document, "div.c", 0).x, 0);
            } },
        { "99,000 rows under a cell spanning 1,000 columns", WideCellOverRows(1000, 99000), true, nullptr },
        { "a 420 KB table of colspans", ColspanRows(200, 100, 1000), true, nullptr },
        { "overlapping rowspans over 4,000 rows", OverlappingRowspans(4000), true, nullptr },
        { "21 KB of generated content", GeneratedWords(3000, 2000), true,
            [](const litehtml::document::ptr& document) {
                EXPECT_LE(ElementsOf(document->root()), PageLimits::kMaxNodes);
                EXPECT_GT(Count(document, "p"), 1000u);
            } },
        { "near-identical attribute lists", NearIdenticalAttributes(3000, 200), true, nullptr },
    };
    CGdiFontCache fonts;
    for (const auto& c : cases) {
        const SIZE_T before = PeakBytes();
        {
            CBuilt built = Build(fonts, c.html);
            EXPECT_FALSE(built.failed) << c.name << ": failed";
            if (!c.mayBeCut) {
                EXPECT_FALSE(built.cut) << c.name << ": cut";
            }
            if (!built.failed && built.document && c.check)
                c.check(built.document);
        }
        EXPECT_LT(PeakBytes() - before, kMaxGrowth) << c.name << ": the process grew too large";
    }
}

// Small versions laid out as browsers lay them out: the bounds change nothing of them.
TEST(WkeLayoutBounds, SmallFloatsAndSpansAreLaidOutWhereTheyBelong)
{
    CGdiFontCache fonts;
    {
        // a cleared float goes below the floats of both sides
        CBuilt built = Build(fonts, "<body style=\"margin:0\">"
            "<div class=a style=\"float:left;width:50px;height:20px\"></div>"
            "<div class=a style=\"float:right;width:50px;height:40px\"></div>"
            "<div class=a style=\"float:left;width:50px;height:10px\"></div>"
            "<div class=a style=\"float:left;clear:both;width:50px;height:10px\"></div></body>");
        ASSERT_FALSE(built.failed);
        EXPECT_EQ(Place(built.document, "div.a", 0).x, 0);
        EXPECT_EQ(Place(built.document, "div.a", 1).x, kWidth - 50);
        EXPECT_EQ(Place(built.document, "div.a", 2).x, 50);
        EXPECT_EQ(Place(built.document, "div.a", 2).y, 0);
        EXPECT_EQ(Place(built.document, "div.a", 3).x, 0);
        EXPECT_EQ(Place(built.document, "div.a", 3).y, 40);
    }
    {
        // a float too wide for what is left of its line goes below the float that ends first
        CBuilt built = Build(fonts, "<body style=\"margin:0\">"
            "<div class=a style=\"float:left;width:300px;height:30px\"></div>"
            "<div class=a style=\"float:right;width:50px;height:10px\"></div>"
            "<div class=a style=\"float:right;width:150px;height:10px\"></div>"
            "<div class=a style=\"float:left;width:50px;height:10px\"></div></body>");
        ASSERT_FALSE(built.failed);
        EXPECT_EQ(Place(built.document, "div.a", 2).y, 30);
        EXPECT_EQ(Place(built.document, "div.a", 2).x, kWidth - 150);
        // a float that would fit beside the first is placed no higher than the float before it
        EXPECT_EQ(Place(built.document, "div.a", 3).y, 30);
        EXPECT_EQ(Place(built.document, "div.a", 3).x, 0);
    }
    {
        // a cell spanning two rows and two columns keeps both columns of the next row
        CBuilt built = Build(fonts, "<body style=\"margin:0\"><table style=\"border-spacing:0\">"
            "<tr><td class=c rowspan=2 colspan=2 style=\"padding:0\">a</td>"
            "<td class=c style=\"width:50px;padding:0\">b</td></tr>"
            "<tr><td class=c style=\"width:50px;padding:0\">c</td></tr>"
            "<tr><td class=c style=\"width:50px;padding:0\">d</td>"
            "<td class=c style=\"width:50px;padding:0\">e</td></tr></table></body>");
        ASSERT_FALSE(built.failed);
        EXPECT_EQ(Place(built.document, "td.c", 1).x, 100);
        EXPECT_EQ(Place(built.document, "td.c", 2).x, 100) << "the second row's cell is not beside the span";
        EXPECT_GT(Place(built.document, "td.c", 2).y, 0);
        EXPECT_EQ(Place(built.document, "td.c", 3).x, 0);
        EXPECT_EQ(Place(built.document, "td.c", 4).x, 50);
    }
}
