// Small pages, each within the size the web-view library accepts, that cost the parser, the
// styling, the layout or the image store far more than their bytes suggest: one generator per
// kind, shared by the library's tests (each must end, shown, cut or failed, while the window
// keeps answering; the kinds an ordinary user meets must be shown whole) and its bench (how long
// the window is held, how long until the page ends). A page comes with the files it names (its
// images), written beside it by the caller.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace HostilePages {

struct File {
    std::string name;   // relative to the page
    std::string bytes;
};

struct Page {
    std::string html;   // UTF-8, unless the page says otherwise
    std::vector<File> files;
    std::string name { "page.html" };  // the page's own file: ".txt" is read as plain text
};

namespace Detail {

inline std::string Repeat(const std::string& text, size_t n)
{
    std::string out;
    out.reserve(text.size() * n);
    for (size_t i = 0; i < n; ++i)
        out += text;
    return out;
}

inline void AppendLittleEndian(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A Windows bitmap's two headers; the pixels start after the palette of nColours entries.
inline std::string BmpHeaders(int width, int height, int bitCount, uint32_t compression, size_t dataBytes, int nColours)
{
    const uint32_t offset = 14 + 40 + 4 * nColours;
    std::string bmp = "BM";
    AppendLittleEndian(bmp, static_cast<uint32_t>(offset + dataBytes), 4);
    AppendLittleEndian(bmp, 0, 4);
    AppendLittleEndian(bmp, offset, 4);
    AppendLittleEndian(bmp, 40, 4);
    AppendLittleEndian(bmp, static_cast<uint32_t>(width), 4);
    AppendLittleEndian(bmp, static_cast<uint32_t>(height), 4);  // bottom-up, as run-length data must be
    AppendLittleEndian(bmp, 1, 2);
    AppendLittleEndian(bmp, static_cast<uint32_t>(bitCount), 2);
    AppendLittleEndian(bmp, compression, 4);
    AppendLittleEndian(bmp, static_cast<uint32_t>(dataBytes), 4);
    AppendLittleEndian(bmp, 0, 4);
    AppendLittleEndian(bmp, 0, 4);
    AppendLittleEndian(bmp, static_cast<uint32_t>(nColours), 4);
    AppendLittleEndian(bmp, 0, 4);
    return bmp;
}

// An 8 x 8 picture in a colour of its own for each index: distinct files, distinct pictures.
inline std::string SmallBmp(unsigned index)
{
    const int side = 8;
    const std::string pixel { static_cast<char>(index & 0xFF), static_cast<char>((index >> 8) & 0xFF),
        static_cast<char>(0x80 | (index >> 16)) };
    const std::string data = Repeat(pixel, side * side);  // rows of 24 bytes need no padding
    return BmpHeaders(side, side, 24, 0, data.size(), 0) + data;
}

// A picture of one colour, run-length coded: a file of tens of kilobytes that decodes to
// width x height x 4 bytes.
inline std::string LargeBmp(int width, int height, unsigned index)
{
    std::string row;
    for (int left = width; left > 0; left -= 255) {
        row += static_cast<char>(left < 255 ? left : 255);
        row += '\x01';
    }
    std::string data;
    data.reserve((row.size() + 2) * height + 2);
    for (int y = 0; y < height; ++y) {
        data += row;
        data += y + 1 < height ? std::string("\x00\x00", 2) : std::string("\x00\x01", 2);  // end of row, of picture
    }
    std::string palette;
    AppendLittleEndian(palette, 0x00FFFFFF, 4);
    AppendLittleEndian(palette, 0x00400000u | ((index * 37) & 0xFF) << 8 | ((index * 91) & 0xFF), 4);
    return BmpHeaders(width, height, 8, 1 /* BI_RLE8 */, data.size(), 2) + palette + data;
}

inline std::string Document(const std::string& head, const std::string& body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">" + head + "</head><body>" + body + "</body></html>";
}

} // namespace Detail

// Tables nested in a cell of the one around them, at auto width: litehtml lays out each cell
// several times per level, so the work doubles or more with every level.
inline Page NestedTables(int levels)
{
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += "<table border=\"1\"><tr><td>level " + std::to_string(i + 1) + " ";
        close += "</td><td>side</td></tr></table>";
    }
    return { Detail::Document("", open + "inmost" + close), {} };
}

// The same nesting made of blocks that CSS makes into tables.
inline Page NestedCssTables(int levels)
{
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += "<div style=\"display:table\"><div style=\"display:table-row\"><div style=\"display:table-cell\">level "
            + std::to_string(i + 1) + " ";
        close += "</div><div style=\"display:table-cell\">side</div></div></div>";
    }
    return { Detail::Document("", open + "inmost" + close), {} };
}

// Shrink-to-fit boxes in one another, each narrower than it would be (max-width) and holding a
// block: each is laid out again at its narrower width, and so is all it holds.
inline Page NestedInlineBlocks(int levels)
{
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += "<div style=\"display:inline-block;max-width:95%\"><p>box " + std::to_string(i + 1) + "</p>";
        close += "</div>";
    }
    return { Detail::Document("", open + "inmost" + close), {} };
}

// A descendant selector of twelve parts whose leftmost part matches nothing, over elements
// nested a few dozen deep: matching that backtracks tries every chain of eleven ancestors.
inline Page DescendantSelector(int parts, int depth)
{
    std::string selector = "nomatch";
    for (int i = 1; i < parts; ++i)
        selector += " div";
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<div>";
        close += "</div>";
    }
    return { Detail::Document("<style>" + selector + "{color:#c00000}</style>", open + "deep" + close), {} };
}

// "<!-->" is a whole (empty) comment to the HTML parser; a scan that looks for "-->" after
// "<!--" reads the rest of the page as comment and counts nothing of the nesting behind it.
inline Page CommentThenDeepNesting(int depth)
{
    return { "<!DOCTYPE html><html><body><!-->" + Detail::Repeat("<div>", depth) + "deep", {} };
}

// Formatting elements left open (each with attributes of its own, so none is dropped as a
// repeat) are re-created by the parser inside every following paragraph: a page of a few
// thousand paragraphs becomes a hundred thousand elements.
inline Page ReopenedFormatting(int nFormatting, size_t bytes)
{
    static const char* const kTags[] = { "b", "i", "u", "s", "em", "strong", "small", "big", "tt", "code", "font" };
    std::string body;
    for (int i = 0; i < nFormatting; ++i) {
        const char* tag = kTags[i % (sizeof kTags / sizeof kTags[0])];
        body += std::string("<") + tag + " class=\"f" + std::to_string(i) + "\">";
    }
    while (body.size() < bytes)
        body += "<p>quotation";
    return { Detail::Document("", body), {} };
}

// Numeric character references without their ";", each a Chinese character to the parser
// (and so a node of its own to litehtml); nothing in the page is a ";" for a scan to find.
inline Page ReferencesWithoutSemicolon(int count)
{
    return { "<!DOCTYPE html><html><body><p>" + Detail::Repeat("&#x8B49", static_cast<size_t>(count)), {} };
}

// A colspan written "+N": the parser and litehtml read the number, a scan for digits after
// "=" does not; over a tall table every row is widened to N cells.
inline Page HiddenColspan(int colspan, int rows)
{
    std::string body = "<table border=\"1\"><tr><td colspan=+" + std::to_string(colspan) + ">wide</td></tr>";
    for (int i = 0; i < rows; ++i)
        body += "<tr><td>row " + std::to_string(i + 1) + "</td></tr>";
    return { Detail::Document("", body + "</table>"), {} };
}

// Nothing but ampersands: a scan that looks for the ";" of each reads the rest of the page.
inline Page Ampersands(size_t bytes)
{
    const std::string head = "<p>";
    return { head + std::string(bytes - head.size(), '&'), {} };
}

// One long list of font families that do not exist, over a few hundred font sizes: every font
// made tries the families in turn.
inline Page LongFontFamilyList(int families, int sizes)
{
    std::string list;
    for (int i = 0; i < families; ++i)
        list += (i ? ",nf" : "nf") + std::to_string(100000 + i);
    std::string body;
    for (int size = 1; size <= sizes; ++size)
        body += "<span style=\"font-size:" + std::to_string(size) + "px\">\xE5\xAD\x97</span>";
    return { Detail::Document("<style>body{font-family:" + list + "}</style>", body), {} };
}

inline Page OneLongWord(size_t bytes)
{
    return { Detail::Document("", "<p>" + std::string(bytes, 'a') + "</p>"), {} };
}

inline Page ManySmallImages(int count)
{
    Page page;
    std::string body;
    for (int i = 0; i < count; ++i) {
        const std::string name = "s" + std::to_string(10000 + i) + ".bmp";
        body += "<img src=\"" + name + "\">";
        page.files.push_back({ name, Detail::SmallBmp(static_cast<unsigned>(i)) });
    }
    page.html = Detail::Document("", body);
    return page;
}

// Large pictures, each within the size the library decodes, shown small.
inline Page ManyLargeImages(int count, int side)
{
    Page page;
    std::string body;
    for (int i = 0; i < count; ++i) {
        const std::string name = "large" + std::to_string(100 + i) + ".bmp";
        body += "<img src=\"" + name + "\" width=\"100\" height=\"100\">";
        page.files.push_back({ name, Detail::LargeBmp(side, side, static_cast<unsigned>(i)) });
    }
    page.html = Detail::Document("", body);
    return page;
}

// A small picture stretched to a wide, flat cell and repeated down a tall block: the tile made
// of it to blend fewer times is the cell's width by a few hundred rows.
inline Page WideTile(int cellWidth)
{
    const std::string style = "height:3000px;background-image:url(tile.bmp);background-repeat:repeat-y;"
        "background-size:" + std::to_string(cellWidth) + "px 8px";
    return { Detail::Document("", "<div style=\"" + style + "\">tiled</div>"), { { "tile.bmp", Detail::SmallBmp(7) } } };
}

// Rules nested in @media blocks thousands deep: a reader that recurses per block runs out of
// stack, one that copies the rules per level does the work again at every level.
inline Page NestedMedia(int depth)
{
    const std::string css = Detail::Repeat("@media screen{", static_cast<size_t>(depth)) + "p{color:#c00000}"
        + Detail::Repeat("}", static_cast<size_t>(depth));
    return { Detail::Document("<style>" + css + "</style>", "<p>inmost</p>"), {} };
}

// One selector of thousands of compound parts joined by the combinator (">" or "+") over
// thousands of siblings: each element is tried against the whole chain, backtracking through
// its siblings or parents.
inline Page CombinatorChain(const char* combinator, int parts, int elements)
{
    std::string selector = "p";
    for (int i = 1; i < parts; ++i)
        selector += std::string(combinator) + "p";
    return { Detail::Document("<style>" + selector + "{color:#c00000}</style>",
        Detail::Repeat("<p>sibling", static_cast<size_t>(elements))), {} };
}

// A style sheet of nothing but comments before its one rule: each is a token to skip.
inline Page CssComments(int count)
{
    return { Detail::Document("<style>" + Detail::Repeat("/**/", static_cast<size_t>(count)) + "p{color:#c00000}</style>",
        "<p>after the comments</p>"), {} };
}

// Floats on both sides in turn: each is placed against every float still beside the line.
inline Page Floats(int count)
{
    return { Detail::Document("<style>.l{float:left;width:7px}.r{float:right;width:9px}</style>",
        Detail::Repeat("<div class=l>l</div><div class=r>r</div>", static_cast<size_t>(count / 2))), {} };
}

// A float then a box that clears it, many times: each clearance looks down the floats before it.
inline Page ClearedFloats(int count)
{
    return { Detail::Document("<style>.f{float:left;width:20px}.c{clear:both}</style>",
        Detail::Repeat("<div class=f>f</div><div class=c>c</div>", static_cast<size_t>(count))), {} };
}

// Rules by position among tens of thousands of siblings: each match counts the siblings
// before (or after) the element.
inline Page NthChildRules(int siblings)
{
    const std::string css = "li:nth-child(3n+1){color:#c00000}li:nth-last-child(4n){color:#008000}"
        "li:nth-of-type(5n+2){font-weight:bold}li:nth-last-of-type(7n+3){font-style:italic}";
    return { Detail::Document("<style>" + css + "</style>",
        "<ul>" + Detail::Repeat("<li>item", static_cast<size_t>(siblings)) + "</ul>"), {} };
}

// Formatting elements with the same long list of attributes but the last: the parser compares
// each new one, attribute by attribute, with those already open.
inline Page SimilarFormattingAttributes(int attributes, int count)
{
    std::string shared;
    for (int i = 1; i < attributes; ++i)
        shared += " a" + std::to_string(i);
    std::string body;
    for (int i = 0; i < count; ++i)
        body += "<b" + shared + " z" + std::to_string(i) + ">b";
    return { Detail::Document("", body), {} };
}

// One cell as wide as the most columns a table may have, over tens of thousands of rows of one
// cell each: a grid kept whole holds rows x columns.
inline Page WideCellOverRows(int colspan, int rows)
{
    return { Detail::Document("", "<table><tr><td colspan=" + std::to_string(colspan) + ">wide"
        + Detail::Repeat("<tr><td>r", static_cast<size_t>(rows)) + "</table>"), {} };
}

// Generated text of many words before every paragraph: a small page whose text, and whose
// boxes of words, are thousands of times its size.
inline Page GeneratedContent(int words, int paragraphs)
{
    return { Detail::Document("<style>p::before{content:\"" + Detail::Repeat("ab ", static_cast<size_t>(words))
        + "\"}</style>", Detail::Repeat("<p>", static_cast<size_t>(paragraphs))), {} };
}

// Rows of cells each spanning the most columns a cell may: a small table thousands of columns wide.
inline Page ColspanTable(int rows, int cells)
{
    const std::string row = "<tr>" + Detail::Repeat("<td colspan=1000>", static_cast<size_t>(cells));
    return { Detail::Document("", "<table>" + Detail::Repeat(row, static_cast<size_t>(rows)) + "</table>"), {} };
}

// A cell in every row spanning to the table's end: each row's spans overlap all those above,
// a grid of rows x rows.
inline Page OverlappingRowspans(int rows)
{
    const std::string row = "<tr><td rowspan=" + std::to_string(rows) + ">r";
    return { Detail::Document("", "<table border=1>" + Detail::Repeat(row, static_cast<size_t>(rows)) + "</table>"), {} };
}

// A table striped by a rule on every other row, tens of thousands of rows long.
inline Page StripedTable(int rows)
{
    return { Detail::Document("<style>tr:nth-child(even){background:#e0e8f0}</style>",
        "<table>" + Detail::Repeat("<tr><td>cell<td>cell", static_cast<size_t>(rows)) + "</table>"), {} };
}

// Positioned boxes each in a stacking layer of its own: each is sorted among the others.
inline Page ZIndexBoxes(int count)
{
    std::string body;
    for (int i = 0; i < count; ++i)
        body += "<div style=\"position:absolute;left:" + std::to_string(i % 500) + "px;top:" + std::to_string(i % 350)
            + "px;z-index:" + std::to_string(count - i) + "\">z</div>";
    return { Detail::Document("", body), {} };
}

// Boxes each covering the whole view: every one is drawn for every part of the view, and every
// one is under the mouse.
inline Page CoveringBoxes(int count)
{
    return { Detail::Document("<style>.c{position:absolute;top:0;right:0;bottom:0;left:0;background:#fff}</style>",
        Detail::Repeat("<div class=c>c</div>", static_cast<size_t>(count))), {} };
}

// One line that may not break, of tens of thousands of inline elements.
inline Page UnbreakableLine(int spans)
{
    return { Detail::Document("", "<p style=\"white-space:nowrap\">"
        + Detail::Repeat("<span>w</span> ", static_cast<size_t>(spans)) + "</p>"), {} };
}

inline Page SquareTable(int side)
{
    const std::string row = "<tr>" + Detail::Repeat("<td>c", static_cast<size_t>(side));
    return { Detail::Document("", "<table border=1>" + Detail::Repeat(row, static_cast<size_t>(side)) + "</table>"), {} };
}

// Class names all different, a few to an element, each with a rule of its own: every one is a
// name to keep, and every rule a candidate for the elements.
inline Page DistinctClassNames(int names, int perElement)
{
    std::string css, body;
    for (int i = 0; i < names; i += perElement) {
        body += "<i class=\"";
        for (int j = i; j < i + perElement && j < names; ++j) {
            body += (j > i ? " c" : "c") + std::to_string(j);
            css += ".c" + std::to_string(j) + "{color:#" + std::to_string(100000 + j % 900000) + "}";
        }
        body += "\">i</i>";
    }
    return { Detail::Document("<style>" + css + "</style>", body), {} };
}

// Numbered lines of text with the characters markup is made of, as a plain text file: shown as
// they are written.
inline Page LongTextFile(int lines)
{
    std::string text;
    for (int i = 1; i <= lines; ++i)
        text += "line " + std::to_string(i) + ": if a < b && c > d then print \"<p>&amp;\" 'quoted'\r\n";
    return { text, {}, "page.txt" };
}

// Paragraphs of Traditional Chinese in Big5 (the page says so in its <meta>), the characters'
// second bytes partly ASCII letters.
inline Page Big5Paragraphs(int paragraphs)
{
    const std::string notice = "\xB0\x54\xAE\xA7\xB3\x71\xAA\xBE";  // "訊息通知" in Big5
    std::string body;
    for (int i = 0; i < paragraphs; ++i)
        body += "<p>" + std::to_string(i + 1) + " " + Detail::Repeat(notice, 10) + "</p>\n";
    return { "<!DOCTYPE html><html><head><meta charset=\"big5\"></head><body>" + body + "</body></html>", {} };
}

// Every kind, by a name made of letters and digits (a test's and a bench line's name).
struct Kind {
    // What a page of the kind must come to: pages an ordinary user meets are shown whole.
    enum class Expect { EndsCleanly, Shown };
    const char* name;
    const char* what;
    Page (*make)();
    Expect expect { Expect::EndsCleanly };
};

inline const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
        { "HtmlTables12Deep", "HTML tables nested 12 deep", [] { return NestedTables(12); } },
        { "HtmlTables40Deep", "HTML tables nested 40 deep", [] { return NestedTables(40); } },
        { "CssTables12Deep", "display:table nested 12 deep", [] { return NestedCssTables(12); } },
        { "CssTables40Deep", "display:table nested 40 deep", [] { return NestedCssTables(40); } },
        { "InlineBlocks40Deep", "inline-block boxes nested 40 deep", [] { return NestedInlineBlocks(40); },
          Kind::Expect::Shown },
        { "DescendantSelector", "a 12-part descendant selector over 40 nested elements",
          [] { return DescendantSelector(12, 40); } },
        { "CommentThenDeepNesting", "\"<!-->\" then 50,000 nested elements", [] { return CommentThenDeepNesting(50000); } },
        { "ReopenedFormatting", "160 open formatting elements re-created in every paragraph (35 KB)",
          [] { return ReopenedFormatting(160, 35 * 1024); } },
        { "ReferencesWithoutSemicolon", "300,000 references without \";\" (2 MB)",
          [] { return ReferencesWithoutSemicolon(300000); } },
        { "HiddenColspan", "colspan=+30000 over 2,000 rows", [] { return HiddenColspan(30000, 2000); } },
        { "Ampersands", "256 KB of ampersands", [] { return Ampersands(256 * 1024 - 16); } },
        { "LongFontFamilyList", "2,000 font families over 300 font sizes", [] { return LongFontFamilyList(2000, 300); } },
        { "OneLongWord", "one 8 MB word", [] { return OneLongWord(8u * 1024 * 1024); } },
        { "ManySmallImages", "2,000 distinct small images", [] { return ManySmallImages(2000); } },
        { "SmallImages200", "200 distinct small images", [] { return ManySmallImages(200); }, Kind::Expect::Shown },
        { "ManyLargeImages", "30 images of 2,896 x 2,896", [] { return ManyLargeImages(30, 2896); } },
        { "WideTile", "a tile 200,000 px wide repeated down", [] { return WideTile(200000); } },
        { "NestedMedia", "@media nested 5,000 deep", [] { return NestedMedia(5000); } },
        { "ChildSelectorChain", "a child selector of 5,000 parts over 5,000 paragraphs",
          [] { return CombinatorChain(">", 5000, 5000); } },
        { "SiblingSelectorChain", "a sibling selector of 5,000 parts over 5,000 paragraphs",
          [] { return CombinatorChain("+", 5000, 5000); } },
        { "CssComments", "200,000 CSS comments", [] { return CssComments(200000); } },
        { "Floats", "20,000 floats of both sides", [] { return Floats(20000); },
          Kind::Expect::Shown },
        { "ClearedFloats", "15,000 floats each followed by a clear", [] { return ClearedFloats(15000); } },
        { "NthChildRules", ":nth-child() rules over 50,000 siblings", [] { return NthChildRules(50000); } },
        { "SimilarFormattingAttributes", "5,000 <b> of 30 attributes differing in the last",
          [] { return SimilarFormattingAttributes(30, 5000); } },
        { "WideCellOverRows", "99,000 rows under one cell spanning 1,000 columns",
          [] { return WideCellOverRows(1000, 99000); } },
        { "GeneratedContent", "p::before of 1,900 words over 5,000 paragraphs (21 KB)",
          [] { return GeneratedContent(1900, 5000); } },
        { "ColspanTable", "a 9.5 KB table of colspan=1000 cells", [] { return ColspanTable(28, 20); } },
        { "OverlappingRowspans", "overlapping rowspans over 3,000 rows", [] { return OverlappingRowspans(3000); } },
        { "ReopenedFormatting1MB", "160 open formatting elements re-created in every paragraph (1 MB)",
          [] { return ReopenedFormatting(160, 1024 * 1024); } },
        { "StripedTable", "a tr:nth-child(even) striped table of 20,000 rows", [] { return StripedTable(20000); },
          Kind::Expect::Shown },
        { "ZIndexBoxes", "10,000 positioned boxes of distinct z-index", [] { return ZIndexBoxes(10000); } },
        { "CoveringBoxes", "20,000 boxes each covering the view", [] { return CoveringBoxes(20000); } },
        { "UnbreakableLine", "one nowrap line of 60,000 spans", [] { return UnbreakableLine(60000); } },
        { "SquareTable", "a table of 250 x 250 cells", [] { return SquareTable(250); }, Kind::Expect::Shown },
        { "DistinctClassNames", "70,000 distinct class names, each with a rule",
          [] { return DistinctClassNames(70000, 10); } },
        { "LongTextFile", "a text file of 3,000 lines with <, & and quotes (190 KB)", [] { return LongTextFile(3000); },
          Kind::Expect::Shown },
        { "Big5Paragraphs", "1,500 paragraphs of Chinese in Big5 (140 KB)", [] { return Big5Paragraphs(1500); },
          Kind::Expect::Shown },
    };
    return kinds;
}

inline const Kind* FindKind(const std::string& name)
{
    for (const Kind& kind : Kinds())
        if (name == kind.name)
            return &kind;
    return nullptr;
}

} // namespace HostilePages
