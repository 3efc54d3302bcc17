// The bounds a page's HTML is held to before litehtml reads it: the nodes litehtml will make
// (elements, and the fragments its container splits text into) are counted as litehtml counts
// them, and a page that would make more is cut short, ending with a line that says so.
#include "CPageBounds.h"
#include "WkeContainerKit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using WkeContainerKit::PageHost;

std::string Repeat(const std::string& text, int count)
{
    std::string out;
    out.reserve(text.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

int CountNodes(const litehtml::element::ptr& element)
{
    int count = 1;
    for (const auto& child : element->children())
        count += CountNodes(child);
    return count;
}

// The nodes of the tree litehtml makes of the page, through the library's container.
int LitehtmlNodes(const std::string& page)
{
    PageHost host;
    CGdiFontCache fonts;
    CGdiContainer container(&host, fonts);
    container.SetClientSize(400, 300);
    const litehtml::document::ptr document = litehtml::document::createFromString(page.c_str(), &container,
        CGdiContainer::MasterCss());
    return document && document->root() ? CountNodes(document->root()) : 0;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

const std::string kChinese = u8"證券交易具有風險，投資人應審慎評估。";

} // namespace

TEST(WkePageBounds, TheNodesCountedAreTheNodesLitehtmlMakes)
{
    const struct {
        const char* name;
        std::string page;
    } cases[] = {
        { "Chinese paragraphs", "<html><body>" + Repeat("<p>" + kChinese + "</p>\n", 40) + "</body></html>" },
        { "words and spaces", "<html><body><p>" + Repeat("word  and\twords ", 50) + "</p></body></html>" },
        { "Chinese within words", "<html><body><div>" + Repeat("abc" + kChinese + "def ", 20) + "</div></body></html>" },
        { "entities and comments", "<html><body><p>" + Repeat("a&amp;b <!-- note --> c&nbsp;d ", 30)
            + "</p></body></html>" },
        { "Chinese written as character references", "<html><body><p>" + Repeat("&#x8B49;&#35657;ab&#x20;", 40)
            + "</p></body></html>" },
        { "style, title and script", "<html><head><title>" + kChinese + "</title><style>p { color: red }</style>"
            "<script>var a = 1; var b = 2;</script></head><body><p>x</p></body></html>" },
        { "void elements and tables", "<html><body>" + Repeat("<br><img src=\"a.png\"><table><tr><td>1 2</td>"
            "<td>3</td></tr></table>", 20) + "</body></html>" },
    };
    for (const auto& c : cases) {
        const CPageBounds bounds(c.page);
        EXPECT_FALSE(bounds.Changed()) << c.name;
        const int made = LitehtmlNodes(c.page);
        // Never far below, where the bound would let litehtml make more than it means (the page's
        // head and body may be left out); above only by the text of heads' elements.
        EXPECT_GE(bounds.Nodes(), made - 4) << c.name;
        EXPECT_LE(bounds.Nodes(), made + made / 2 + 4) << c.name;
    }
}

TEST(WkePageBounds, APageOfTooManyNodesIsCutAndEndsWithANotice)
{
    const int kOver = CPageBounds::kMaxNodes + 1000;
    const std::string head = "<html><head><title>t</title></head><body>";
    const struct {
        const char* name;
        std::string page;
        std::string keptTail;  // what the page kept ends with, before the notice
    } cases[] = {
        // One fragment per character: about three bytes of UTF-8 each.
        { "Chinese text in one paragraph", head + "<p>" + Repeat(u8"證", kOver) + "</p></body></html>", u8"證" },
        // Eight bytes a character: a page within its size would take gigabytes.
        { "Chinese written as character references", head + "<p>" + Repeat("&#x8B49;", kOver) + "</p></body></html>",
          "&#x8B49;" },
        { "Chinese paragraphs", head + Repeat("<p>" + kChinese + "</p>\n", kOver / 20) + "</body></html>", "" },
        { "words and spaces", head + "<p>" + Repeat("ab ", kOver / 2) + "</p></body></html>", "" },
        { "empty elements", head + Repeat("<b></b>", kOver) + "</body></html>", "<b></b>" },
        { "a style sheet of many words", head + "<style>" + Repeat("p { }\n", kOver / 4) + "</style></body></html>",
          head },
    };
    for (const auto& c : cases) {
        const CPageBounds bounds(c.page);
        ASSERT_TRUE(bounds.Changed()) << c.name;
        const std::string& page = bounds.Page();
        EXPECT_EQ(bounds.Nodes(), CPageBounds::kMaxNodes) << c.name;
        ASSERT_TRUE(EndsWith(page, CPageBounds::CutNotice())) << c.name;
        const std::string kept = page.substr(0, page.size() - CPageBounds::CutNotice().size());
        EXPECT_EQ(c.page.compare(0, kept.size(), kept), 0) << c.name << ": the page kept is not the page's start";
        EXPECT_TRUE(EndsWith(kept, c.keptTail)) << c.name << ": cut at the wrong place";
    }
    // What litehtml makes of a page cut stays within the bound.
    EXPECT_LE(LitehtmlNodes(CPageBounds(cases[0].page).Page()), CPageBounds::kMaxNodes + 20);
}

TEST(WkePageBounds, ALongPageOfFewNodesIsKeptWhole)
{
    const std::string page = "<html><body><p>" + Repeat("abcdefgh", 1 << 20) + "</p>" + Repeat(kChinese + " ", 1000)
        + "</body></html>";
    const CPageBounds bounds(page);
    EXPECT_FALSE(bounds.Changed());
    EXPECT_EQ(bounds.Page().size(), page.size());
}
