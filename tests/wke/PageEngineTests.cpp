// The page engine of the web-view library on its own: how forgiving its HTML reading is, and
// what its styles and layout make of small pages.
#include "CHtmlDocument.h"
#include "CPageFonts.h"
#include "CPageLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

// The element tree as text: tag(children) with texts in quotes, whitespace-only texts left out.
std::wstring Dump(const CHtmlNode& node)
{
    if (node.IsText()) {
        const bool blank = std::all_of(node.text.begin(), node.text.end(), [](wchar_t c) { return c == L' ' || c == L'\n'; });
        return blank ? std::wstring() : L"\"" + node.text + L"\"";
    }
    std::wstring out = node.tag;
    if (const std::wstring* href = node.Attribute(L"href"))
        out += L"[" + *href + L"]";
    std::wstring children;
    for (const auto& child : node.children) {
        const std::wstring part = Dump(*child);
        if (!part.empty())
            children += (children.empty() ? L"" : L" ") + part;
    }
    return children.empty() ? out : out + L"(" + children + L")";
}

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

} // namespace

TEST(PageEngine, ReadsHtmlTheWayPagesAreWritten)
{
    const struct {
        const wchar_t* html;
        const wchar_t* tree;
    } cases[] = {
        { L"<p>a<p>b", L"body(p(\"a\") p(\"b\"))" },
        { L"<ul><li>1<li>2</ul>after", L"body(ul(li(\"1\") li(\"2\")) \"after\")" },
        { L"<table><tr><td>a<td>b<tr><td>c</table>", L"body(table(tr(td(\"a\") td(\"b\")) tr(td(\"c\"))))" },
        { L"a &amp; &lt;b&gt; &#x4E2D;&#20013;&nbsp;", L"body(\"a & <b> \x4E2D\x4E2D\xA0\")" },
        { L"<div>x</span>y</div>", L"body(div(\"xy\"))" },
        { L"<script>if (a<b) document.write('<p>')</script><p>z", L"body(p(\"z\"))" },
        { L"<A HREF=x.html Title='t'>l</A><br/>m", L"body(a[x.html](\"l\") br \"m\")" },
        { L"<html><head><style>p{}</style></head><body bgcolor=red><!-- <p>no --><p>y</body></html>",
          L"body(p(\"y\"))" },
        { L"<td>lost</td> 1 < 2", L"body(td(\"lost\") \" 1 < 2\")" },
    };
    for (const auto& c : cases) {
        const CHtmlDocument document(c.html);
        EXPECT_EQ(Dump(document.Body()), c.tree) << Narrow(c.html);
    }
}

TEST(PageEngine, TakesTheTitleAndTheCharsetOfThePage)
{
    EXPECT_EQ(CHtmlDocument(L"<title>\n \x884C\x60C5   \x5831\x50F9 </title>").Title(), L"\x884C\x60C5 \x5831\x50F9");
    // Big5 bytes of the two characters, named by the answer or by the page itself.
    const std::string big5 = "\xA6\xE6\xB1\xA1";
    EXPECT_EQ(CHtmlDocument::DecodeBytes(big5, "text/html; charset=Big5"), L"\x884C\x60C5");
    EXPECT_EQ(CHtmlDocument::DecodeBytes("<meta charset=\"big5\">" + big5, "text/html").substr(21), L"\x884C\x60C5");
    EXPECT_EQ(CHtmlDocument::DecodeBytes("\xEF\xBB\xBF\xE8\xA1\x8C", ""), L"\x884C");
}

TEST(PageEngine, LaysOutTextTablesAndStyles)
{
    CPageFonts fonts;
    const auto layOut = [&](const wchar_t* html, int width, std::vector<CDrawItem>& items) {
        const CHtmlDocument document(html);
        CPageLayout layout(document, fonts);
        layout.Layout(width, nullptr);
        items = layout.Items();
        return layout.Height();
    };
    std::vector<CDrawItem> items;

    // Chinese wraps between any two characters, within the width.
    layOut(L"<body style=\"margin:0\">\x8B49\x5238\x4EA4\x6613\x5177\x6709\x98A8\x96AA\x8B49\x5238\x4EA4\x6613\x5177\x6709\x98A8\x96AA</body>",
        100, items);
    std::set<LONG> lines;
    for (const CDrawItem& item : items) {
        EXPECT_LE(item.rc.right, 100);
        lines.insert(item.rc.top);
    }
    EXPECT_GE(lines.size(), 2u) << "the text did not wrap";

    // Cells of a row side by side, the second right of the first, both on one line.
    layOut(L"<table><tr><td>left</td><td>right</td></tr></table>", 400, items);
    const CDrawItem* left = nullptr;
    const CDrawItem* right = nullptr;
    for (const CDrawItem& item : items) {
        if (item.text == L"left") left = &item;
        if (item.text == L"right") right = &item;
    }
    ASSERT_TRUE(left && right);
    EXPECT_GE(right->rc.left, left->rc.right);
    EXPECT_EQ(right->rc.top, left->rc.top);

    // Rules: an id outweighs a class whatever their order; display:none draws nothing.
    layOut(L"<style>#x{color:#0000ff} .c{color:red} .gone{display:none}</style>"
           L"<p id=x class=c>blue</p><p class=gone>hidden</p>", 400, items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, L"blue");
    EXPECT_EQ(items[0].colour, RGB(0, 0, 255));

    // A link's words carry it; a coloured block is one fill of its size.
    layOut(L"<body style=\"margin:0\"><a href=\"n.html\">go on</a><div style=\"background:#00ff00;width:50px;height:20px\"></div></body>",
        400, items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, L"go on");
    EXPECT_GE(items[0].link, 0);
    EXPECT_EQ(items[1].kind, CDrawItem::Fill);
    EXPECT_EQ(items[1].rc.right - items[1].rc.left, 50);
    EXPECT_EQ(items[1].rc.bottom - items[1].rc.top, 20);
}
