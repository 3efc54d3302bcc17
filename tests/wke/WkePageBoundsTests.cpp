// The bounds a page is held to when it is read: gumbo's own tree is cut and clamped before
// litehtml makes elements of it, so every check here is on the document litehtml built, against
// the document litehtml builds of the parser's tree unbounded. A page cut short ends with a notice.
#include "CGumboHeap.h"
#include "CPageReader.h"
#include "CPageText.h"
#include "CPageTree.h"
#include "CPageWork.h"
#include "PageLimits.h"
#include "WkeContainerKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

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

// What litehtml made: its elements (text fragments included), the depth of the deepest of them
// and of the deepest element of a tag (the root's depth is 1). Walked without recursion.
struct CShape {
    int elements { 0 };
    int deepest { 0 };
    int deepestTag { 0 };
    bool operator==(const CShape& other) const
    {
        return elements == other.elements && deepest == other.deepest && deepestTag == other.deepestTag;
    }
};

std::ostream& operator<<(std::ostream& out, const CShape& shape)
{
    return out << shape.elements << " elements, " << shape.deepest << " deep, tags " << shape.deepestTag << " deep";
}

CShape ShapeOf(const litehtml::document::ptr& document)
{
    CShape shape;
    if (!document || !document->root())
        return shape;
    std::vector<std::pair<litehtml::element::ptr, int>> stack { { document->root(), 1 } };
    while (!stack.empty()) {
        const auto [element, depth] = stack.back();
        stack.pop_back();
        ++shape.elements;
        shape.deepest = std::max(shape.deepest, depth);
        if (dynamic_cast<litehtml::html_tag*>(element.get()))
            shape.deepestTag = std::max(shape.deepestTag, depth);
        for (const auto& child : element->children())
            stack.emplace_back(child, depth + 1);
    }
    return shape;
}

litehtml::element::ptr Body(const litehtml::document::ptr& document)
{
    for (const auto& child : document->root()->children())
        if (child->get_tagName() == std::string("body"))
            return child;
    return document->root();
}

std::string TextOf(const litehtml::element::ptr& element)
{
    std::string text;
    element->get_text(text);
    return text;
}

// One page read through the library's reader and container.
struct CRead {
    explicit CRead(const std::string& page, size_t parseBytes = PageLimits::kMaxParseBytes)
    {
        container.SetClientSize(400, 300);
        CPageReader reader(container, work, parseBytes);
        document = reader.Read(page, CGdiContainer::MasterCss());
        cut = reader.WasCut();
    }
    PageHost host;
    CGdiFontCache fonts;
    CGdiContainer container { &host, fonts };
    CPageWork work;
    litehtml::document::ptr document;  // before the container goes, whose fonts it holds
    bool cut { false };
};

// A page's bytes as the host hands them on, of a Content-Type, made a page's text within maxBytes
// and read as the renderer reads them; cutByHost: the host cut the bytes.
struct CSourceRead {
    CSourceRead(const std::string& bytes, const std::string& type, size_t maxBytes = PageLimits::kMaxPageBytes,
        bool cutByHost = false)
    {
        container.SetClientSize(400, 300);
        CPageText text(work, maxBytes);
        html = text.Html(bytes, type);
        CPageReader reader(container, work);
        document = reader.Read(html, CGdiContainer::MasterCss(), cutByHost || text.WasCut());
        cut = reader.WasCut();
    }
    PageHost host;
    CGdiFontCache fonts;
    CGdiContainer container { &host, fonts };
    CPageWork work;
    std::string html;
    litehtml::document::ptr document;
    bool cut { false };
};

// What litehtml makes of the tree gumbo parses of the whole page, nothing bounded. Small pages
// only: gumbo frees its tree by recursion.
CShape UnboundedShape(const std::string& page)
{
    PageHost host;
    CGdiFontCache fonts;
    CGdiContainer container(&host, fonts);
    container.SetClientSize(400, 300);
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
    CShape shape = ShapeOf(litehtml::document::createFromGumbo(output, &container, CGdiContainer::MasterCss()));
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return shape;
}

// The notice's text, as the document holds it.
std::string NoticeText()
{
    static const std::string text = [] {
        CRead notice(CPageReader::CutNotice());
        return TextOf(Body(notice.document));
    }();
    return text;
}

// A page cut short ends with the notice, grey, last in its body.
void ExpectEndsWithNotice(const litehtml::document::ptr& document, const char* name)
{
    const litehtml::element::ptr last = Body(document)->children().back();
    EXPECT_STREQ(last->get_tagName(), "p") << name;
    EXPECT_STREQ(last->get_attr("style", ""), "color:#808080") << name;
    EXPECT_EQ(TextOf(last), NoticeText()) << name;
}

const std::string kChinese = u8"證券交易具有風險，投資人應審慎評估。";

} // namespace

TEST(WkePageBounds, TheElementsCountedAreTheElementsLitehtmlMakes)
{
    const struct {
        const char* name;
        std::string page;
        int keptAway = 0;  // made, but not kept in the tree: a style's or a script's text
    } cases[] = {
        { "Chinese paragraphs", "<html><body>" + Repeat("<p>" + kChinese + "</p>\n", 40) + "</body></html>" },
        { "words and spaces", "<html><body><p>" + Repeat("word  and\twords ", 50) + "</p></body></html>" },
        { "Chinese within words", "<html><body><div>" + Repeat("abc" + kChinese + "def ", 20) + "</div></body></html>" },
        { "entities and comments", "<html><body><p>" + Repeat("a&amp;b <!-- note --> c&nbsp;d ", 30)
            + "</p></body></html>" },
        { "Chinese written as character references", "<html><body><p>" + Repeat("&#x8B49;&#35657;ab&#x20;", 40)
            + "</p></body></html>" },
        { "style, title and script", "<html><head><title>" + kChinese + "</title><style>p { color: red }</style>"
            "<script>var a = 1; var b = 2;</script></head><body><p>x</p></body></html>", 9 + 1 },
        { "void elements and tables", "<html><body>" + Repeat("<br><img src=\"a.png\"><table><tr><td>1 2</td>"
            "<td>3</td></tr></table>", 20) + "</body></html>" },
        { "white space in a script, CDATA in SVG, a template", "<body><script> \n </script><svg><![CDATA[x y]]></svg>"
            "<template><p>a b</p></template><frob>c d</frob>" + Repeat(u8"\U0001F600 ", 5), 3 },
    };
    for (const auto& c : cases) {
        const CShape made = UnboundedShape(c.page);
        GumboOutput* output = gumbo_parse(c.page.c_str());
        EXPECT_EQ(CPageTree::ElementsOf(*output->root), made.elements + c.keptAway) << c.name;
        gumbo_destroy_output(&kGumboDefaultOptions, output);
        const CRead read(c.page);
        EXPECT_FALSE(read.cut) << c.name;
        EXPECT_EQ(ShapeOf(read.document), made) << c.name;
    }
}

TEST(WkePageBounds, APageOfTooManyNodesIsCutAndEndsWithANotice)
{
    const int kOver = PageLimits::kMaxNodes + 1000;
    const std::string head = "<html><head><title>t</title></head><body>";
    const struct {
        const char* name;
        std::string page;
        std::string text;  // the body's text of the whole page
        bool keptInTree = true;  // litehtml keeps the elements it made of the text in the tree
    } cases[] = {
        // One fragment per character: about three bytes of UTF-8 each.
        { "Chinese text in one paragraph", head + "<p>" + Repeat(u8"證", kOver) + "</p></body></html>",
          Repeat(u8"證", kOver) },
        // Eight bytes a character: a page within its size would take gigabytes.
        { "Chinese written as character references", head + "<p>" + Repeat("&#x8B49;", kOver) + "</p></body></html>",
          Repeat(u8"證", kOver) },
        { "Chinese paragraphs", head + Repeat("<p>" + kChinese + "</p>\n", kOver / 20) + "</body></html>",
          Repeat(kChinese + "\n", kOver / 20) },
        { "words and spaces", head + "<p>" + Repeat("ab ", kOver / 2) + "</p></body></html>", Repeat("ab ", kOver / 2) },
        { "empty elements", head + Repeat("<b></b>", kOver) + "</body></html>", "" },
        // The style sheet goes to the head: the page is cut there and has no body. litehtml makes
        // an element of each word of the sheet, and then keeps the sheet's text alone.
        { "a style sheet of many words", head + "<style>" + Repeat("p { }\n", kOver / 4) + "</style></body></html>", "",
          false },
    };
    for (const auto& c : cases) {
        const CRead read(c.page);
        ASSERT_TRUE(read.document) << c.name;
        EXPECT_TRUE(read.cut) << c.name;
        if (c.keptInTree) {
            EXPECT_EQ(ShapeOf(read.document).elements, PageLimits::kMaxNodes) << c.name;
        } else {
            EXPECT_LT(ShapeOf(read.document).elements, PageLimits::kMaxNodes) << c.name;
        }
        ExpectEndsWithNotice(read.document, c.name);
        std::string kept = TextOf(Body(read.document));
        kept.resize(kept.size() - NoticeText().size());
        EXPECT_EQ(c.text.compare(0, kept.size(), kept), 0) << c.name << ": the text kept is not the page's start";
        EXPECT_EQ(kept.empty(), c.text.empty()) << c.name;
    }
}

TEST(WkePageBounds, ALongPageOfFewNodesIsKeptWhole)
{
    const std::string text = Repeat("abcdefgh", 1 << 20) + Repeat(kChinese + " ", 1000);
    const std::string page = "<html><body>" + text + "</body></html>";
    const CRead read(page);
    EXPECT_FALSE(read.cut);
    EXPECT_EQ(TextOf(Body(read.document)), text);
    EXPECT_EQ(ShapeOf(read.document), UnboundedShape(page));
}

// Spellings on which a guess of the parser's tree went wrong: whatever gumbo builds of them, the
// document is the one litehtml makes of gumbo's tree while that is within the bounds, and is cut
// at exactly the bounds past them. Each read ends (a hang is caught by the test's time-out).
TEST(WkePageBounds, EachSpellingIsCutWhereTheParsersTreeIs)
{
    enum Past { kDeep = 1, kMany = 2 };
    const struct {
        const char* name;
        std::function<std::string(int)> page;
        int n;     // repetitions that go past the bounds
        int past;  // which bounds they go past
    } cases[] = {
        { "a comment <!--> closed at once", [](int n) { return "<!-->" + Repeat("<div>", n) + "x"; }, 20000, kDeep },
        { "a comment <!---> closed at once", [](int n) { return "<!--->" + Repeat("<div>", n) + "x"; }, 20000, kDeep },
        { "<! ending at the next >", [](int n) { return "<!" + Repeat("<div>", n) + "x"; }, 20000, kDeep },
        { "</> dropped", [](int n) { return "</>" + Repeat("<div>", n) + "x"; }, 20000, kDeep },
        { "<?x> a bogus comment", [](int n) { return "<?x>" + Repeat("<div>", n) + "x"; }, 20000, kDeep },
        { "<!x> and --!> comments", [](int n) { return "<!x><!--a--!>" + Repeat("<div>", n) + "x"; }, 20000, kDeep },
        { "a slash on a non-void tag", [](int n) { return Repeat("<div/>", n) + "x"; }, 20000, kDeep },
        { "misnested end tags", [](int n) { return Repeat("<section></div></table></i>", n) + "x"; }, 20000, kDeep },
        { "a tag name followed by punctuation", [](int n) { return Repeat("<div!>", n) + "x"; }, 20000, kDeep },
        { "a tag name followed by a slash and more", [](int n) { return Repeat("<div/x>", n) + "x"; }, 20000, kDeep },
        { "NUL bytes", [](int n) { return Repeat(std::string("<div>\0y\0", 8), n); }, 120000, kDeep | kMany },
        { "a nest a million deep", [](int n) { return Repeat("<span>", n) + "x"; }, 1000000, kDeep | kMany },
        { "formatting elements reopened in each block", [](int n) {
              std::string page = "<p>";
              for (int i = 0; i < n; ++i)
                  page += "<b id=b" + std::to_string(i) + ">";
              return page + "</p>" + Repeat("<p>x", n);
          }, 3000, kDeep },
        { "references without a semicolon", [](int n) { return "<p>" + Repeat("&amp &#x41 &notit ", n); }, 100000, kMany },
        { "a page of ampersands", [](int n) { return Repeat("& ", n) + Repeat("&", n); }, 128 * 1024, kMany },
    };
    for (const auto& c : cases) {
        const int kFew = 40;
        const CRead few(c.page(kFew));
        EXPECT_FALSE(few.cut) << c.name;
        EXPECT_EQ(ShapeOf(few.document), UnboundedShape(c.page(kFew))) << c.name;

        const CRead many(c.page(c.n));
        ASSERT_TRUE(many.document) << c.name;
        const CShape shape = ShapeOf(many.document);
        EXPECT_TRUE(many.cut) << c.name;
        EXPECT_LE(shape.deepest, PageLimits::kMaxDepth + 1) << c.name;
        if (c.past & kDeep) {
            EXPECT_EQ(shape.deepestTag, PageLimits::kMaxDepth) << c.name;
        }
        if (c.past & kMany) {
            EXPECT_EQ(shape.elements, PageLimits::kMaxNodes) << c.name;
            ExpectEndsWithNotice(many.document, c.name);
        } else {
            EXPECT_LE(shape.elements, PageLimits::kMaxNodes) << c.name;
        }
    }
}

// The span litehtml reads (atoi of the attribute it was given) is clamped however it is spelt,
// and only an attribute the parser names colspan or rowspan is one.
TEST(WkePageBounds, SpansAreClampedAsLitehtmlReadsThem)
{
    const struct {
        const char* cell;  // the cell's start tag
        int colspan;
        int rowspan;
    } cases[] = {
        { "<td colspan=+5000>", 1000, 1 },
        { "<td colspan=\"  5e3\">", 5, 1 },
        { "<td colspan=\" +99999\">", 1000, 1 },
        { "<td title=\"colspan=5000\">", 1, 1 },
        { "<td title='x' colspan=5000x>", 1000, 1 },
        { "<td/colspan=99999>", 1000, 1 },
        { "<td &#x63;olspan=99999>", 1, 1 },
        { "<td colspan=\"&#49;&#48;&#48;&#48;&#48;\">", 1000, 1 },
        { "<td colspan=99999999999999999999>", 1000, 1 },
        { "<td COLSPAN=5000>", 1000, 1 },
        { "<td colspan=0005000>", 1000, 1 },
        { "<td colspan=1000>", 1000, 1 },
        { "<td colspan=999>", 999, 1 },
        { "<td colspan=5000 colspan=2>", 1000, 1 },
        { "<td rowspan=70000>", 1, 65534 },
        { "<td rowspan=+65535>", 1, 65534 },
        { "<th rowspan=65534 colspan=1001>", 1000, 65534 },
    };
    for (const auto& c : cases) {
        const CRead read(std::string("<table><tr>") + c.cell + "x</table>");
        litehtml::element::ptr cell = read.document->root()->select_one("td");
        if (!cell)
            cell = read.document->root()->select_one("th");
        ASSERT_TRUE(cell) << c.cell;
        EXPECT_EQ(std::atoi(cell->get_attr("colspan", "1")), c.colspan) << c.cell;
        EXPECT_EQ(std::atoi(cell->get_attr("rowspan", "1")), c.rowspan) << c.cell;
    }
    // Any element may be shown as a cell.
    const CRead shown("<div style=\"display:table\"><div style=\"display:table-cell\" colspan=99999>x</div></div>");
    EXPECT_EQ(std::atoi(shown.document->root()->select_one("div div")->get_attr("colspan", "1")), 1000);
}

TEST(WkePageBounds, AttributeValuesAndClassesAreBounded)
{
    const std::string longValue = Repeat(u8"證", 100000);
    std::string classes;
    for (int i = 0; i < 1000; ++i)
        classes += " c" + std::to_string(i) + " ";
    const CRead read("<p title=\"" + longValue + "\" class=\"" + classes + "\">x</p>");
    const litehtml::element::ptr p = read.document->root()->select_one("p");
    ASSERT_TRUE(p);
    const std::string title = p->get_attr("title", "");
    EXPECT_LE(title.size(), PageLimits::kMaxAttributeBytes);
    EXPECT_EQ(longValue.compare(0, title.size(), title), 0) << "cut inside a character";
    EXPECT_GT(title.size(), PageLimits::kMaxAttributeBytes - 4);
    const std::string kept = p->get_attr("class", "");
    int names = 0;
    for (size_t at = 0; (at = kept.find('c', at)) != std::string::npos; ++at)
        ++names;
    EXPECT_EQ(names, PageLimits::kMaxClasses);
    EXPECT_TRUE(read.document->root()->select_one(".c63"));
    EXPECT_FALSE(read.document->root()->select_one(".c64"));
    EXPECT_TRUE(read.cut);
}

// A page whose tree takes more memory than the parser may hold is read from a shorter start and
// shown cut; the work's stop ends the read at once.
TEST(WkePageBounds, TheParsersMemoryIsBoundedAndItsWorkCanBeStopped)
{
    const int kParagraphs = 10000;
    const std::string page = Repeat("<p>abc</p>", kParagraphs);
    const size_t kBudget = 1024 * 1024;
    const CRead whole(page);
    ASSERT_FALSE(whole.cut);
    const CRead shorter(page, kBudget);
    ASSERT_TRUE(shorter.document);
    EXPECT_TRUE(shorter.cut);
    ExpectEndsWithNotice(shorter.document, "over the parser's memory");
    const int paragraphs = static_cast<int>(Body(shorter.document)->children().size()) - 1;
    EXPECT_GT(paragraphs, 0);
    EXPECT_LT(paragraphs, kParagraphs);

    // Nothing fits: no document.
    EXPECT_FALSE(CRead(page, 16 * 1024).document);

    CRead stopped("");
    stopped.work.Cancel();
    CPageReader reader(stopped.container, stopped.work);
    try {
        reader.Read(page, CGdiContainer::MasterCss());
        ADD_FAILURE() << "a cancelled read went on";
    } catch (const CPageWork::CStop& stop) {
        EXPECT_EQ(stop.Why(), CPageWork::Reason::Cancelled);
    }

    // The parser's own memory comes back whole with its heap.
    CPageWork work;
    CGumboHeap heap(work, kBudget);
    EXPECT_FALSE(heap.Parse(page.data(), page.size()));
    EXPECT_EQ(heap.LastOutcome(), CGumboHeap::Outcome::OverBudget);
    heap.Clear();
    EXPECT_EQ(heap.LiveBytes(), 0u);
    EXPECT_TRUE(heap.Parse(page.data(), 1000));
    EXPECT_EQ(heap.LastOutcome(), CGumboHeap::Outcome::Parsed);
}

// A page's bytes come as they were fetched, with the answer's type: they are read in their
// charset, plain text is shown as its characters (nothing in it is markup), and what conversion
// makes of a page is held to the page bound, a page cut there ending with the notice.
TEST(WkePageBounds, APagesBytesAreReadInTheirCharsetAndPlainTextAsWritten)
{
    const std::string big5 = "\xB0\x54\xAE\xA7\xB3\x71\xAA\xBE";  // 訊息通知, second bytes 'T' and 'q'
    const std::string utf8 = u8"訊息通知";
    const std::string markup = "a <b>bold</b> & \"quoted\" &amp; 'x' <!-- c --> <script>s</script>";
    const struct {
        const char* name;
        std::string bytes;
        std::string type;
        std::string text;  // the body's text
    } cases[] = {
        { "plain text of markup characters", markup, "text/plain", markup },
        { "plain text named with parameters", markup, " Text/Plain ; charset=utf-8", markup },
        { "plain text in Big5", big5 + " <i>", "text/plain; charset=big5", utf8 + " <i>" },
        { "a Big5 page by its meta", "<meta charset=\"big5\"><p>" + big5 + "</p>", "text/html", utf8 },
        { "a Big5 page by its answer", "<p>" + big5 + "</p>", "text/html; charset=\"Big5\"", utf8 },
        { "a windows-1252 page", "<p>caf\xE9</p>", "text/html; charset=windows-1252", u8"café" },
        { "UTF-8 after a byte-order mark", "\xEF\xBB\xBF<meta charset=big5><p>" + utf8 + "</p>", "text/html", utf8 },
        // The host's own HTML (the caller's text, the error page) is UTF-8 whatever it says.
        { "the host's HTML", "<meta charset=big5><p>" + utf8 + "</p>", "", utf8 },
    };
    for (const auto& c : cases) {
        const CSourceRead read(c.bytes, c.type);
        ASSERT_TRUE(read.document) << c.name;
        EXPECT_FALSE(read.cut) << c.name;
        EXPECT_EQ(TextOf(Body(read.document)), c.text) << c.name;
        EXPECT_FALSE(read.document->root()->select_one("b")) << c.name;
    }

    // Past the bound: cut at a character's start, and said so.
    const size_t kBound = 4096;
    const struct {
        const char* name;
        std::string bytes;
        std::string type;
        std::string text;  // the body's text of the whole page
    } over[] = {
        { "Big5 text grown by conversion", Repeat(big5, 400), "text/plain; charset=big5", Repeat(utf8, 400) },
        { "a Big5 page grown by conversion", "<meta charset=big5><p>" + Repeat(big5, 400), "text/html",
          Repeat(utf8, 400) },
        // Made a page, plain text grows by the few bytes before it.
        { "UTF-8 text", Repeat(utf8 + "<", 314), "text/plain", Repeat(utf8 + "<", 314) },
    };
    for (const auto& c : over) {
        ASSERT_LT(c.bytes.size(), kBound) << c.name << ": the bytes fit, what they are made into does not";
        const CSourceRead read(c.bytes, c.type, kBound);
        ASSERT_TRUE(read.document) << c.name;
        EXPECT_LE(read.html.size(), kBound) << c.name;
        EXPECT_TRUE(read.cut) << c.name;
        ExpectEndsWithNotice(read.document, c.name);
        std::string kept = TextOf(Body(read.document));
        kept.resize(kept.size() - NoticeText().size());
        EXPECT_GT(kept.size(), kBound / 2) << c.name;
        EXPECT_EQ(c.text.compare(0, kept.size(), kept), 0) << c.name << ": the text kept is not the page's start";
    }

    // Bytes the host cut at the bound: a page that fits still says it was cut.
    const CSourceRead hostCut("<p>" + utf8, "text/html", PageLimits::kMaxPageBytes, true);
    EXPECT_TRUE(hostCut.cut);
    ExpectEndsWithNotice(hostCut.document, "cut by the host");
}
