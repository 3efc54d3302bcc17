/*
 * Parses CSS style sheets into rules and computes a style for each HTML element. AddSheet turns
 * each selector into a chain of simple selectors (tag, classes, id) matched against the element
 * and its ancestors, with a specificity of 1 per tag, 10 per class and 100 per id. Rules are kept
 * stable-sorted by ascending specificity. Compute copies the inherited fields from the parent,
 * applies tag defaults and presentational attributes, then every matching rule in that order, then
 * the inline style attribute, so each later step overwrites the earlier ones. Helpers turn lengths
 * into pixels and colours into COLORREF, with CLR_INVALID for colours that cannot be used.
 */
#include "CPageStyle.h"

#include "CHtmlDocument.h"

#include <algorithm>
#include <cwctype>
#include <sstream>

namespace {

// Strips leading and trailing characters for which iswspace is true; an all-blank string gives an
// empty one.
std::wstring Trim(const std::wstring& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::iswspace(text[begin]))
        ++begin;
    while (end > begin && std::iswspace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Whitespace-separated tokens; an empty or blank string gives no tokens, and no token is ever
// empty.
std::vector<std::wstring> SplitWords(const std::wstring& text)
{
    std::vector<std::wstring> words;
    std::wistringstream in(text);
    std::wstring word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// A length in pixels: px, pt, em (of the parent's font), %, or a bare number.
bool ParseLength(const std::wstring& text, int emBase, CLength& length)
{
    // Lowercased and trimmed first, so "12PX " parses. On failure the length is left untouched,
    // which lets callers keep an earlier value.
    const std::wstring value = ToLower(Trim(text));
    if (value.empty())
        return false;
    if (value == L"auto") {
        length = CLength();
        return true;
    }
    wchar_t* end = nullptr;
    // The leading number is read and the rest is the unit: "12px" gives 12. An unknown unit such
    // as "3vw" falls to the bare-number branch and counts as 3 pixels. Rounding adds 0.5 and
    // truncates: "12pt" gives 16.5, so 16, and "1.5em" with emBase 16 gives 24. Percentages are
    // truncated without rounding: "33.7%" gives 33.
    const double number = std::wcstod(value.c_str(), &end);
    if (end == value.c_str())
        return false;
    const std::wstring unit(end);
    length.unit = CLength::Px;
    if (unit == L"%") {
        length.unit = CLength::Percent;
        length.value = static_cast<int>(number);
    } else if (unit == L"pt") {
        length.value = static_cast<int>(number * 4 / 3 + 0.5);
    } else if (unit == L"em" || unit == L"rem") {
        length.value = static_cast<int>(number * emBase + 0.5);
    } else {
        length.value = static_cast<int>(number + 0.5);
    }
    return true;
}

// Any parsed length whose unit is not Px, such as "50%", yields the fallback, as does text that
// does not parse.
int PixelsOf(const std::wstring& text, int emBase, int fallback)
{
    CLength length;
    if (!ParseLength(text, emBase, length) || length.unit != CLength::Px)
        return fallback;
    return length.value;
}

// Values follow CSS shorthand order, with indices 0..3 as top, right, bottom, left. "4px 8px" sets
// top and bottom to 4 and right and left to 8. Negative or non-pixel parts become 0. With no words
// or more than four, the box is left unchanged.
void SetBox(int (&box)[4], const std::wstring& value, int emBase)
{
    const std::vector<std::wstring> parts = SplitWords(value);
    int v[4] {};
    for (size_t i = 0; i < parts.size() && i < 4; ++i)
        v[i] = std::max(PixelsOf(parts[i], emBase, 0), 0);
    switch (parts.size()) {
    case 1: box[0] = box[1] = box[2] = box[3] = v[0]; break;
    case 2: box[0] = box[2] = v[0]; box[1] = box[3] = v[1]; break;
    case 3: box[0] = v[0]; box[1] = box[3] = v[1]; box[2] = v[2]; break;
    case 4: for (int i = 0; i < 4; ++i) box[i] = v[i]; break;
    default: break;
    }
}

// The -1 result lets callers reject property names such as "border-color", whose suffix is not a
// side, so they reach their own branches.
int SideIndex(const std::wstring& side)
{
    if (side == L"top") return 0;
    if (side == L"right") return 1;
    if (side == L"bottom") return 2;
    if (side == L"left") return 3;
    return -1;
}

// "1px solid #ccc": the width and colour of a border shorthand.
void SetBorder(CComputedStyle& style, int side, const std::wstring& value)
{
    // Words can come in any order. Width keywords and digit-led lengths (em taken from the style's
    // own font size) set the width. A style word such as "solid" gives 3 only if no width was seen
    // yet, so "1px solid #ccc" keeps 1, while "solid 1px" ends at 1 too. Any other word is tried
    // as a colour. "none" or "hidden" anywhere forces width 0. A side of -1 sets all four sides.
    int width = 0;
    bool none = false;
    for (const std::wstring& part : SplitWords(ToLower(value))) {
        if (part == L"none" || part == L"hidden")
            none = true;
        else if (part == L"thin")
            width = 1;
        else if (part == L"medium")
            width = 3;
        else if (part == L"thick")
            width = 5;
        else if (std::iswdigit(part[0]))
            width = PixelsOf(part, style.fontSize, 0);
        else if (part != L"solid" && part != L"dashed" && part != L"dotted" && part != L"double") {
            const COLORREF colour = CPageStyle::ParseColour(part);
            if (colour != CLR_INVALID)
                style.borderColor = colour;
        } else if (width == 0) {
            width = 3;
        }
    }
    if (none)
        width = 0;
    for (int i = 0; i < 4; ++i)
        if (side < 0 || side == i)
            style.border[i] = width;
}

// Named sizes are absolute pixels. "smaller" and "larger" scale the parent in integer steps, so 16
// gives 13 and 19. Em and percent are relative to the parent: "150%" of 16 gives 24. A
// non-positive or unparseable size keeps the parent size.
int FontSizeOf(const std::wstring& value, int parentSize)
{
    static const struct { const wchar_t* name; int px; } kNamed[] = {
        { L"xx-small", 9 }, { L"x-small", 10 }, { L"small", 13 }, { L"medium", 16 }, { L"large", 18 },
        { L"x-large", 24 }, { L"xx-large", 32 },
    };
    const std::wstring lower = ToLower(Trim(value));
    for (const auto& named : kNamed)
        if (lower == named.name)
            return named.px;
    if (lower == L"smaller")
        return parentSize * 5 / 6;
    if (lower == L"larger")
        return parentSize * 6 / 5;
    CLength length;
    if (!ParseLength(lower, parentSize, length))
        return parentSize;
    if (length.unit == CLength::Percent)
        return parentSize * length.value / 100;
    return length.unit == CLength::Px && length.value > 0 ? length.value : parentSize;
}

} // namespace

// Percentages go through MulDiv, which rounds, so 50% of 301 gives 151. Any other unit returns the
// caller's fallback.
int CLength::Resolve(int reference, int fallback) const
{
    if (unit == Px)
        return value;
    if (unit == Percent)
        return ::MulDiv(reference, value, 100);
    return fallback;
}

// Returns CLR_INVALID for empty text, unknown names, bad hex lengths and "transparent", and
// callers test for it before assigning.
COLORREF CPageStyle::ParseColour(const std::wstring& text)
{
    static const struct { const wchar_t* name; COLORREF colour; } kNamed[] = {
        { L"black", RGB(0, 0, 0) }, { L"white", RGB(255, 255, 255) }, { L"red", RGB(255, 0, 0) },
        { L"green", RGB(0, 128, 0) }, { L"blue", RGB(0, 0, 255) }, { L"yellow", RGB(255, 255, 0) },
        { L"gray", RGB(128, 128, 128) }, { L"grey", RGB(128, 128, 128) }, { L"silver", RGB(192, 192, 192) },
        { L"navy", RGB(0, 0, 128) }, { L"maroon", RGB(128, 0, 0) }, { L"purple", RGB(128, 0, 128) },
        { L"orange", RGB(255, 165, 0) }, { L"teal", RGB(0, 128, 128) }, { L"lime", RGB(0, 255, 0) },
        { L"aqua", RGB(0, 255, 255) }, { L"fuchsia", RGB(255, 0, 255) }, { L"olive", RGB(128, 128, 0) },
        { L"lightgray", RGB(211, 211, 211) }, { L"darkgray", RGB(169, 169, 169) },
        { L"transparent", CLR_INVALID },
    };
    const std::wstring value = ToLower(Trim(text));
    if (value.empty())
        return CLR_INVALID;
    // Three hex digits are each multiplied by 17, so "#abc" gives (170, 187, 204). Six digits
    // split into bytes. Any other count is rejected.
    if (value[0] == L'#') {
        const std::wstring hex = value.substr(1);
        const unsigned long v = std::wcstoul(hex.c_str(), nullptr, 16);
        if (hex.size() == 3)
            return RGB(((v >> 8) & 0xF) * 17, ((v >> 4) & 0xF) * 17, (v & 0xF) * 17);
        if (hex.size() == 6)
            return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
        return CLR_INVALID;
    }
    // The first three integers after the parenthesis are read, with commas and spaces skipped
    // between them. Each is clamped to 0..255, so "rgb(300, 20, 5)" gives (255, 20, 5). An alpha
    // value is never read.
    if (value.compare(0, 4, L"rgb(") == 0 || value.compare(0, 5, L"rgba(") == 0) {
        int c[3] {};
        const wchar_t* p = value.c_str() + value.find(L'(') + 1;
        for (int i = 0; i < 3; ++i) {
            wchar_t* end = nullptr;
            c[i] = std::max(0, std::min(255, static_cast<int>(std::wcstol(p, &end, 10))));
            p = end;
            while (*p == L',' || *p == L' ')
                ++p;
        }
        return RGB(c[0], c[1], c[2]);
    }
    for (const auto& named : kNamed)
        if (value == named.name)
            return named.colour;
    return CLR_INVALID;
}

// Sheets are added in the given order. Because each AddSheet ends with a stable sort, rules from a
// later sheet stay behind earlier ones of equal specificity and override them in Compute.
CPageStyle::CPageStyle(const std::vector<std::wstring>& sheets)
{
    for (const std::wstring& sheet : sheets)
        AddSheet(sheet);
}

void CPageStyle::AddSheet(const std::wstring& sheet)
{
    std::wstring text;
    // Comments out first; at-rules (media queries and the like) are skipped whole.
    for (size_t i = 0; i < sheet.size(); ++i) {
        if (sheet.compare(i, 2, L"/*") == 0) {
            const size_t end = sheet.find(L"*/", i + 2);
            i = end == std::wstring::npos ? sheet.size() : end + 1;
            continue;
        }
        text += sheet[i];
    }
    size_t i = 0;
    // Each pass consumes one "selectors { declarations }" block, with i left just past its closing
    // brace.
    while (i < text.size()) {
        const size_t open = text.find(L'{', i);
        if (open == std::wstring::npos)
            break;
        // The first '}' after the opening brace ends the block. Without one, the rest of the text
        // becomes the declarations.
        const size_t close = text.find(L'}', open);
        const std::wstring selectors = Trim(text.substr(i, open - i));
        // Braces are counted from the at-rule's own opening brace, so nested blocks such as rules
        // inside a media query are skipped too. With unbalanced braces p runs to the end and
        // parsing stops.
        if (!selectors.empty() && selectors[0] == L'@') {
            // Skip the at-rule's block, nested blocks included.
            int depth = 0;
            size_t p = open;
            for (; p < text.size(); ++p) {
                if (text[p] == L'{')
                    ++depth;
                else if (text[p] == L'}' && --depth == 0)
                    break;
            }
            i = p + 1;
            continue;
        }
        const std::wstring declarations = text.substr(open + 1,
            (close == std::wstring::npos ? text.size() : close) - open - 1);
        i = close == std::wstring::npos ? text.size() : close + 1;
        std::wstringstream list(selectors);
        std::wstring one;
        // Each comma-separated selector becomes its own rule, sharing the block's declarations.
        while (std::getline(list, one, L',')) {
            CRule rule;
            bool valid = true;
            // Each whitespace-separated word is one compound selector in a descendant chain, split
            // further at '.' and '#': "p.note#x" gives tag p, class note and id x, for a
            // specificity of 111.
            for (const std::wstring& part : SplitWords(one)) {
                CSimpleSelector selector;
                size_t p = 0;
                while (p < part.size() && valid) {
                    const wchar_t kind = part[p];
                    size_t end = p + ((kind == L'.' || kind == L'#') ? 1 : 0);
                    while (end < part.size() && part[end] != L'.' && part[end] != L'#')
                        ++end;
                    const std::wstring name = part.substr(p + ((kind == L'.' || kind == L'#') ? 1 : 0),
                        end - p - ((kind == L'.' || kind == L'#') ? 1 : 0));
                    // One unsupported piece invalidates the whole selector. A separate ">" word in
                    // "div > p" contains '>', so that selector is dropped. Once valid is false the
                    // inner loop stops, and the rule is thrown away below.
                    if (name.find_first_of(L":[>+~") != std::wstring::npos || (name.empty() && kind != L'*'))
                        valid = false;  // pseudo-classes, attributes and other combinators are not matched
                    else if (kind == L'.')
                        selector.classes.push_back(name), rule.specificity += 10;
                    else if (kind == L'#')
                        selector.id = name, rule.specificity += 100;
                    else if (name != L"*")
                        selector.tag = ToLower(name), rule.specificity += 1;
                    p = end;
                }
                rule.chain.push_back(selector);
            }
            // Only complete, valid chains are stored. MatchesChain relies on a chain never being
            // empty.
            if (valid && !rule.chain.empty()) {
                rule.declarations = declarations;
                rule.order = m_rules.size();
                m_rules.push_back(std::move(rule));
            }
        }
    }
    // Sorting is by specificity alone. Being stable, it keeps sheet order among equal
    // specificities, and Compute applies rules from lowest to highest so the most specific wins.
    std::stable_sort(m_rules.begin(), m_rules.end(),
        [](const CRule& a, const CRule& b) { return a.specificity < b.specificity; });
}

// An empty tag, id or class list places no constraint. Every wanted class must be present in any
// order, so ".a.b" matches class="b c a". Selector tags were lowercased when parsed.
bool CPageStyle::Matches(const CSimpleSelector& selector, const CHtmlNode& element)
{
    if (!selector.tag.empty() && selector.tag != element.tag)
        return false;
    if (!selector.id.empty()) {
        const std::wstring* id = element.Attribute(L"id");
        if (!id || *id != selector.id)
            return false;
    }
    if (!selector.classes.empty()) {
        const std::wstring* classes = element.Attribute(L"class");
        if (!classes)
            return false;
        const std::vector<std::wstring> own = SplitWords(*classes);
        for (const std::wstring& wanted : selector.classes)
            if (std::find(own.begin(), own.end(), wanted) == own.end())
                return false;
    }
    return true;
}

// The element must match the last compound. Earlier compounds are matched right to left, each
// against the nearest ancestor above the previous match. For "div p span" on a span, the search
// finds the closest p ancestor and then a div above it. A one-compound chain skips the loop.
bool CPageStyle::MatchesChain(const CRule& rule, const CHtmlNode& element)
{
    if (!Matches(rule.chain.back(), element))
        return false;
    const CHtmlNode* ancestor = element.parent;
    for (size_t i = rule.chain.size() - 1; i-- > 0;) {
        while (ancestor && !Matches(rule.chain[i], *ancestor))
            ancestor = ancestor->parent;
        if (!ancestor)
            return false;
        ancestor = ancestor->parent;
    }
    return true;
}

// The branch chain below is an else-if, so only the first branch a tag meets applies. The checks
// before and after it run independently.
void CPageStyle::ApplyDefaults(const CHtmlNode& element, CComputedStyle& style, const CComputedStyle* tableStyle)
{
    const std::wstring& tag = element.tag;
    static const wchar_t* const kBlocks[] = { L"div", L"p", L"ul", L"ol", L"h1", L"h2", L"h3", L"h4", L"h5",
        L"h6", L"pre", L"blockquote", L"hr", L"center", L"form", L"dl", L"dt", L"dd", L"address", L"section",
        L"article", L"header", L"footer", L"nav", L"main", L"aside", L"figure", L"caption", L"body" };
    static const wchar_t* const kHidden[] = { L"head", L"script", L"style", L"title", L"meta", L"link",
        L"noscript", L"template", L"base", L"option", L"select" };
    for (const wchar_t* name : kBlocks)
        if (tag == name)
            style.display = EDisplay::Block;
    for (const wchar_t* name : kHidden)
        if (tag == name)
            style.display = EDisplay::None;
    // The font size is captured before any change here, so heading scales and em margins use the
    // inherited size. An h1 under 16 gets 32 and margins of 32 * 2 / 3 = 21.
    const int em = style.fontSize;
    if (tag == L"body") {
        style.margin[0] = style.margin[1] = style.margin[2] = style.margin[3] = 8;
    } else if (tag == L"p" || tag == L"blockquote" || tag == L"ul" || tag == L"ol" || tag == L"pre" || tag == L"dl") {
        style.margin[0] = style.margin[2] = em;
        if (tag == L"blockquote")
            style.margin[1] = style.margin[3] = 40;
        if (tag == L"ul" || tag == L"ol")
            style.padding[3] = 40;
        if (tag == L"ol")
            style.listStyle = L"decimal";
    } else if (tag.size() == 2 && tag[0] == L'h' && tag[1] >= L'1' && tag[1] <= L'6') {
        static const int kScale[] = { 200, 150, 117, 100, 83, 67 };
        style.fontSize = em * kScale[tag[1] - L'1'] / 100;
        style.bold = true;
        style.margin[0] = style.margin[2] = style.fontSize * 2 / 3;
    } else if (tag == L"li") {
        style.display = EDisplay::ListItem;
    } else if (tag == L"dd") {
        style.margin[3] = 40;
    } else if (tag == L"b" || tag == L"strong" || tag == L"th") {
        style.bold = true;
    } else if (tag == L"i" || tag == L"em" || tag == L"cite") {
        style.italic = true;
    } else if (tag == L"u" || tag == L"ins") {
        style.underline = true;
    } else if (tag == L"a" && element.Attribute(L"href")) {
        style.color = RGB(0, 0, 238);
        style.underline = true;
    } else if (tag == L"small") {
        style.fontSize = em * 5 / 6;
    } else if (tag == L"big") {
        style.fontSize = em * 6 / 5;
    } else if (tag == L"code" || tag == L"tt" || tag == L"kbd" || tag == L"samp") {
        style.monospace = true;
    } else if (tag == L"hr") {
        style.margin[0] = style.margin[2] = em / 2;
        style.border[0] = style.border[2] = 1;
    } else if (tag == L"table") {
        style.display = EDisplay::Table;
    } else if (tag == L"tr") {
        style.display = EDisplay::TableRow;
    } else if (tag == L"td" || tag == L"th") {
        style.display = EDisplay::TableCell;
        style.padding[0] = style.padding[1] = style.padding[2] = style.padding[3] = 1;
        if (tag == L"th")
            style.textAlign = 1;
    } else if (tag == L"thead" || tag == L"tbody" || tag == L"tfoot") {
        style.display = EDisplay::Block;  // row groups pass their rows to the table
    }
    // Handled outside the chain because "pre" already took the margin branch above.
    if (tag == L"pre") {
        style.preformatted = true;
        style.monospace = true;
    }
    if (tag == L"center")
        style.textAlign = 1;
    // The table's cellpadding replaces the default 1-pixel padding, and a table with a border
    // gives each cell 1-pixel borders in the table's border colour. tableStyle is null outside
    // tables.
    if ((tag == L"td" || tag == L"th") && tableStyle) {
        if (tableStyle->cellPadding >= 0)
            style.padding[0] = style.padding[1] = style.padding[2] = style.padding[3] = tableStyle->cellPadding;
        if (tableStyle->cellBorder) {
            style.border[0] = style.border[1] = style.border[2] = style.border[3] = 1;
            style.borderColor = tableStyle->borderColor;
        }
    }

    // Presentational attributes.
    if (const std::wstring* colour = element.Attribute(L"bgcolor"))
        style.background = ParseColour(*colour);
    if (tag == L"font") {
        if (const std::wstring* colour = element.Attribute(L"color"))
            if (ParseColour(*colour) != CLR_INVALID)
                style.color = ParseColour(*colour);
        if (const std::wstring* size = element.Attribute(L"size")) {
            // The size attribute is clamped to 1..7 before indexing. _wtoi reads "+2" as 2, giving
            // 13, and "9" becomes 7, giving 48.
            static const int kSizes[] = { 10, 13, 16, 18, 24, 32, 48 };
            const int n = std::max(1, std::min(7, _wtoi(size->c_str())));
            style.fontSize = kSizes[n - 1];
        }
    }
    if (tag == L"body")
        if (const std::wstring* colour = element.Attribute(L"text"))
            if (ParseColour(*colour) != CLR_INVALID)
                style.color = ParseColour(*colour);
    // On a table only "center" sets marginAutoSides, and any other value clears it. Elsewhere
    // textAlign uses 0 for left, 1 for center and 2 for right, with unknown values becoming 0.
    if (const std::wstring* align = element.Attribute(L"align")) {
        const std::wstring value = ToLower(*align);
        if (tag == L"table") {
            style.marginAutoSides = value == L"center";
        } else {
            style.textAlign = value == L"center" ? 1 : value == L"right" ? 2 : 0;
        }
    }
    // Values such as "50%" stay as percentages. Unparseable values leave the length untouched.
    if (const std::wstring* width = element.Attribute(L"width"))
        ParseLength(*width, em, style.width);
    if (const std::wstring* height = element.Attribute(L"height"))
        ParseLength(*height, em, style.height);
    if (tag == L"table") {
        style.cellSpacing = 2;
        // A bare border attribute means 1. "0" gives no table border and no cell borders.
        if (const std::wstring* border = element.Attribute(L"border")) {
            const int width = border->empty() ? 1 : _wtoi(border->c_str());
            style.border[0] = style.border[1] = style.border[2] = style.border[3] = width;
            style.cellBorder = width > 0;
        }
        if (const std::wstring* spacing = element.Attribute(L"cellspacing"))
            style.cellSpacing = std::max(0, _wtoi(spacing->c_str()));
        if (const std::wstring* padding = element.Attribute(L"cellpadding"))
            style.cellPadding = std::max(0, _wtoi(padding->c_str()));
    }
}

// Entries without a colon are skipped, and property names are lowercased. "!important" is removed
// and otherwise ignored, so it does not raise a declaration's precedence. Em units use the
// parent's font size, so "font-size: 2em" and "margin: 1em" both scale from the parent, not from
// the new size.
void CPageStyle::ApplyDeclarations(const std::wstring& declarations, CComputedStyle& style, const CComputedStyle& parent)
{
    std::wstringstream list(declarations);
    std::wstring one;
    while (std::getline(list, one, L';')) {
        const size_t colon = one.find(L':');
        if (colon == std::wstring::npos)
            continue;
        const std::wstring name = ToLower(Trim(one.substr(0, colon)));
        std::wstring value = Trim(one.substr(colon + 1));
        const size_t important = ToLower(value).find(L"!important");
        if (important != std::wstring::npos)
            value = Trim(value.substr(0, important));
        const std::wstring lower = ToLower(value);
        const int em = parent.fontSize;
        if (name == L"color") {
            if (ParseColour(value) != CLR_INVALID)
                style.color = ParseColour(value);
        } else if (name == L"background-color" || name == L"background") {
            // Each word is tried and the last colour word wins, so "#fff url(x.png) no-repeat"
            // gives white. "transparent" and "none" store CLR_INVALID, clearing an earlier
            // background.
            for (const std::wstring& part : SplitWords(value)) {
                const COLORREF colour = ParseColour(part);
                if (colour != CLR_INVALID || part == L"transparent" || part == L"none")
                    style.background = colour;
            }
        } else if (name == L"display") {
            // "inline-block" and "flex" are treated as blocks, and any unknown value becomes
            // Inline.
            style.display = lower == L"none" ? EDisplay::None
                : lower == L"block" || lower == L"inline-block" || lower == L"flex" ? EDisplay::Block
                : lower == L"list-item" ? EDisplay::ListItem
                : lower == L"table" ? EDisplay::Table
                : lower == L"table-row" ? EDisplay::TableRow
                : lower == L"table-cell" ? EDisplay::TableCell : EDisplay::Inline;
        } else if (name == L"font-size") {
            style.fontSize = FontSizeOf(value, em);
        } else if (name == L"font-weight") {
            // "normal" reads as 0 through _wtoi and clears bold. Numeric weights count as bold
            // from 600.
            style.bold = lower == L"bold" || lower == L"bolder" || _wtoi(lower.c_str()) >= 600;
        } else if (name == L"font-style") {
            style.italic = lower == L"italic" || lower == L"oblique";
        } else if (name == L"font-family") {
            style.monospace = lower.find(L"monospace") != std::wstring::npos || lower.find(L"courier") != std::wstring::npos;
        } else if (name == L"text-decoration" || name == L"text-decoration-line") {
            style.underline = lower.find(L"underline") != std::wstring::npos;
        } else if (name == L"text-align") {
            style.textAlign = lower == L"center" ? 1 : lower == L"right" ? 2 : 0;
        } else if (name == L"white-space") {
            style.preformatted = lower == L"pre" || lower == L"pre-wrap";
        } else if (name == L"list-style-type" || name == L"list-style") {
            style.listStyle = lower;
        } else if (name == L"margin" || name == L"padding") {
            // marginAutoSides is set when any word is "auto", as in "0 auto". That word itself
            // contributes a 0-pixel side.
            SetBox(name == L"margin" ? style.margin : style.padding, lower, em);
            if (name == L"margin")
                style.marginAutoSides = lower.find(L"auto") != std::wstring::npos;
        } else if (name.compare(0, 7, L"margin-") == 0 && SideIndex(name.substr(7)) >= 0) {
            // Single-side margins are not clamped, so "margin-top: -4px" keeps -4. Single-side
            // paddings are clamped to zero.
            style.margin[SideIndex(name.substr(7))] = PixelsOf(lower, em, 0);
        } else if (name.compare(0, 8, L"padding-") == 0 && SideIndex(name.substr(8)) >= 0) {
            style.padding[SideIndex(name.substr(8))] = std::max(0, PixelsOf(lower, em, 0));
        } else if (name == L"border") {
            // This branch is tested before the "border-" prefix, and names such as "border-color"
            // pass the prefix test only to fail SideIndex, which is why they reach their own
            // branches.
            SetBorder(style, -1, value);
        } else if (name.compare(0, 7, L"border-") == 0 && SideIndex(name.substr(7)) >= 0) {
            SetBorder(style, SideIndex(name.substr(7)), value);
        } else if (name == L"border-color") {
            if (ParseColour(value) != CLR_INVALID)
                style.borderColor = ParseColour(value);
        } else if (name == L"border-width") {
            SetBox(style.border, lower, em);
        } else if (name == L"width") {
            ParseLength(lower, em, style.width);
        } else if (name == L"height") {
            ParseLength(lower, em, style.height);
        }
    }
}

// Only the fields copied here are inherited. Margins, padding, borders, background, display and
// sizes start from the CComputedStyle defaults for every element. The precedence runs from tag
// defaults and attributes, through rules in ascending specificity, to the inline style last.
CComputedStyle CPageStyle::Compute(const CHtmlNode& element, const CComputedStyle& parent,
    const CComputedStyle* tableStyle) const
{
    CComputedStyle style;
    style.color = parent.color;
    style.fontSize = parent.fontSize;
    style.bold = parent.bold;
    style.italic = parent.italic;
    style.underline = parent.underline;
    style.monospace = parent.monospace;
    style.preformatted = parent.preformatted;
    style.textAlign = parent.textAlign;
    style.listStyle = parent.listStyle;
    ApplyDefaults(element, style, tableStyle);
    for (const CRule& rule : m_rules)
        if (MatchesChain(rule, element))
            ApplyDeclarations(rule.declarations, style, parent);
    if (const std::wstring* inlineStyle = element.Attribute(L"style"))
        ApplyDeclarations(*inlineStyle, style, parent);
    return style;
}
