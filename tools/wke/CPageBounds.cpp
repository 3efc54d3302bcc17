/*
 * Bounds what a page may ask of the renderer in one forward pass over its UTF-8 bytes. Scan walks
 * text and tags, charging the nodes they would become against kMaxNodes and tracking open elements
 * against kMaxDepth; StartTag, EndTag and ClampSpans adjust tags along the way. Edits are written
 * lazily: Replace copies the input up to each edit into m_page and skips the replaced bytes, so
 * m_page stays empty while nothing changes. The page is cut at kMaxPageBytes, or where the node
 * budget runs out, and the rest is replaced by a fixed notice. Edits must arrive in ascending
 * order; the forward scan and the sort in ClampSpans keep that order.
 */
#include "CPageBounds.h"

#include "TextFragments.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == ':' || c == '_';
}

bool IsOneOf(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* one : names)
        if (name == one)
            return true;
    return false;
}

// Elements that hold nothing.
bool IsVoid(const std::string& name)
{
    return IsOneOf(name, { "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
        "source", "track", "wbr", "keygen", "frame", "basefont", "bgsound", "image" });
}

// Elements whose end tag may be left out, or that a second of their kind closes: a run of them
// is not nesting, and they do not count for the depth.
bool ClosesItself(const std::string& name)
{
    return IsOneOf(name, { "p", "li", "dt", "dd", "option", "optgroup", "tr", "td", "th", "tbody", "thead", "tfoot",
        "colgroup", "rb", "rt", "rp", "rtc", "a", "nobr", "button", "form", "h1", "h2", "h3", "h4", "h5", "h6",
        "html", "head", "body" });
}

// Elements whose content is text up to their own end tag.
bool HoldsRawText(const std::string& name)
{
    return IsOneOf(name, { "script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes",
        "plaintext" });
}

// The needle must already be lowercase, because only the text is folded. A start position past the
// end finds nothing.
size_t FindNoCase(const std::string& text, const std::string& lowerNeedle, size_t from)
{
    const auto at = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(),
        lowerNeedle.begin(), lowerNeedle.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        });
    return at == text.end() ? std::string::npos : static_cast<size_t>(at - text.begin());
}

// The end of a tag that starts at begin: past its '>', quotes in attributes respected.
size_t TagEnd(const std::string& html, size_t begin, size_t length)
{
    // A quote opens a quoted value only right after '=', so in <a title="x>y"> the inner '>' is
    // skipped. A tag with no '>' before length runs to length.
    char quote = 0;
    for (size_t i = begin + 1; i < length; ++i) {
        const char c = html[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            if (i > 0 && html[i - 1] == '=')
                quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return length;
}

// A character reference at html[at] ('&'): the character it stands for as far as splitting
// text goes, and where it ends. The parser turns "&#x8B49;" into a Chinese character, which
// litehtml splits off on its own, so references count as what they stand for. Named ones are
// letters to the splitter, but for the no-break space.
bool ReadReference(const std::string& html, size_t at, size_t end, unsigned& c, size_t& after)
{
    // A reference needs a ';' before end, within kLongest characters, and a non-empty body. "&;"
    // or a lone '&' is not a reference and counts as the '&' itself.
    const size_t kLongest = 34;
    const size_t semicolon = html.find(';', at + 1);
    if (semicolon == std::string::npos || semicolon >= end || semicolon - at > kLongest || semicolon == at + 1)
        return false;
    if (html[at + 1] == '#') {
        const bool hex = at + 2 < semicolon && (html[at + 2] == 'x' || html[at + 2] == 'X');
        size_t digit = at + (hex ? 3 : 2);
        if (digit >= semicolon)
            return false;
        unsigned long value = 0;
        for (; digit < semicolon; ++digit) {
            const unsigned char d = static_cast<unsigned char>(html[digit]);
            if (!(hex ? std::isxdigit(d) : std::isdigit(d)))
                return false;
            value = value * (hex ? 16 : 10) + (std::isdigit(d) ? d - '0' : (std::tolower(d) - 'a' + 10));
            // The value is pinned just above U+10FFFF, so a long run of digits cannot overflow the
            // accumulator. It still counts as one character.
            if (value > 0x10FFFF)
                value = 0x10FFFF + 1;
        }
        c = static_cast<unsigned>(value);
    } else {
        for (size_t i = at + 1; i < semicolon; ++i)
            if (!std::isalnum(static_cast<unsigned char>(html[i])))
                return false;
        // A named reference must be all letters and digits. "&nbsp;" stands for U+00A0, and any
        // other name for a letter, so "&amp;" counts as part of the word around it.
        c = html.compare(at, semicolon + 1 - at, "&nbsp;") == 0 ? 0xA0u : 'x';
    }
    after = semicolon + 1;
    return true;
}

} // namespace

CPageBounds::CPageBounds(const std::string& html)
    : m_input(html)
{
    // Bytes beyond kMaxPageBytes are never scanned.
    size_t length = std::min(html.size(), kMaxPageBytes);
    // Cut at a character's start, not inside one of UTF-8's continuation bytes.
    while (length < html.size() && length > 0 && (static_cast<unsigned char>(html[length]) & 0xC0) == 0x80)
        --length;
    Scan(length);
    // When Scan did not cut the page itself but the page is longer than the limit, the cut goes at
    // the limit.
    if (!m_bCut && length < html.size())
        Cut(length);
    // After any edit, the input past the last edit is appended. Without a cut, this completes
    // m_page as the whole edited page.
    if (m_bChanged && m_nCopied < m_input.size())
        m_page.append(m_input, m_nCopied, std::string::npos);
}

const std::string& CPageBounds::CutNotice()
{
    // The fixed grey paragraph that replaces everything after a cut.
    static const std::string notice = u8"<p style=\"color:#808080\">\u3014\u7DB2\u9801\u904E\u5927\uFF0C"
        u8"\u5176\u9918\u5167\u5BB9\u672A\u986F\u793A\u3002\u3015</p>";
    return notice;
}

void CPageBounds::Replace(size_t begin, size_t end, const std::string& text)
{
    if (!m_bChanged) {
        m_bChanged = true;
        m_page.reserve(std::min(m_input.size(), begin + text.size() + 4096));
    }
    // Copies the untouched bytes between the previous edit and this one. This needs begin >=
    // m_nCopied, so edits may neither overlap nor go backwards.
    m_page.append(m_input, m_nCopied, begin - m_nCopied);
    m_page += text;
    m_nCopied = end;
}

void CPageBounds::Cut(size_t at)
{
    // Setting m_nCopied to the input's size leaves the constructor nothing more to append.
    Replace(at, m_input.size(), CutNotice());
    m_bCut = true;
}

bool CPageBounds::TakeNode()
{
    // Spends one node of the budget. Once kMaxNodes are spent it returns false, and the count
    // stays at the limit.
    if (m_nNodes >= kMaxNodes)
        return false;
    ++m_nNodes;
    return true;
}

// Charges text the way the splitter divides it: a run of word characters is one node, and each
// space or character after which a break is allowed is a node by itself. Returns the position of
// the character that did not fit, so the cut lands before it, or npos when the whole run fits.
size_t CPageBounds::CountText(size_t begin, size_t end)
{
    const std::string& html = m_input;
    bool inWord = false;
    size_t at = begin;
    while (at < end) {
        const unsigned char lead = static_cast<unsigned char>(html[at]);
        unsigned c = lead;
        size_t after = at + 1;
        // Only three-byte UTF-8 sequences, which include the CJK ideographs, are decoded. Other
        // lead bytes are taken as themselves, and their continuation bytes are skipped below.
        if (lead >= 0xE0 && lead < 0xF0 && at + 2 < end)
            c = ((lead & 0x0Fu) << 12) | ((static_cast<unsigned char>(html[at + 1]) & 0x3Fu) << 6)
                | (static_cast<unsigned char>(html[at + 2]) & 0x3Fu);
        else if (lead == '&' && !ReadReference(html, at, end, c, after))
            c = lead;
        // Two words with one lone character between them cost three nodes: the first word, the
        // lone character, and the second word.
        const bool alone = IsFragmentSpace(c) || BreaksAfter(c);
        if ((alone || !inWord) && !TakeNode())
            return at;
        inWord = !alone;
        at = after;
        while (at < end && (static_cast<unsigned char>(html[at]) & 0xC0) == 0x80)
            ++at;
    }
    return std::string::npos;
}

void CPageBounds::Scan(size_t length)
{
    const std::string& html = m_input;
    size_t at = 0;
    while (at < length) {
        const size_t open = html.find('<', at);
        // Text up to the next '<', or up to length, is charged first. If the budget runs out
        // inside it, the page is cut there.
        const size_t spent = CountText(at, std::min(open, length));
        if (spent != std::string::npos) {
            Cut(spent);
            return;
        }
        // When there is no further '<', or one sits in the last scanned byte, the scan ends; the
        // trailing text has already been charged.
        if (open == std::string::npos || open + 1 >= length)
            return;
        // Each comment costs one node. An unterminated comment runs to length.
        if (html.compare(open, 4, "<!--") == 0) {
            if (!TakeNode()) {
                Cut(open);
                return;
            }
            const size_t close = html.find("-->", open + 4);
            at = close == std::string::npos ? length : close + 3;
            continue;
        }
        if (html[open + 1] == '!' || html[open + 1] == '?') {
            at = TagEnd(html, open, length);
            continue;
        }
        const bool closing = html[open + 1] == '/';
        size_t nameEnd = open + 1 + (closing ? 1 : 0);
        // A '<' not followed by a letter, or by '/' and a letter, is text. The scan resumes right
        // after it, and the character is charged with the next run of text.
        if (nameEnd >= length || !std::isalpha(static_cast<unsigned char>(html[nameEnd]))) {
            at = open + 1;
            continue;
        }
        std::string name;
        while (nameEnd < length && IsNameChar(html[nameEnd]))
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[nameEnd++])));
        const size_t end = TagEnd(html, open, length);
        if (closing) {
            EndTag(open, end, name);
            at = end;
            continue;
        }
        // When no budget is left for a start tag, the cut goes before the tag, so no element is
        // left half there.
        if (m_nNodes >= kMaxNodes) {
            Cut(open);
            return;
        }
        at = end;
        // A start tag dropped for depth costs nothing, and its content is scanned as part of the
        // parent.
        if (!StartTag(open, end, name))
            continue;
        // litehtml reads a table's rows into a body of its own.
        m_nNodes += name == "table" ? 2 : 1;
        // Unless self-closed, as in "<script/>", a raw-text element takes everything up to its end
        // tag, found ignoring case. Its text is never scanned for tags. When the end tag is
        // missing or lies beyond length, the content runs to length.
        if (HoldsRawText(name) && html[end - 1] == '>' && html[end - 2] != '/') {
            const size_t close = FindNoCase(html, "</" + name, end);
            at = close == std::string::npos || close > length ? length : close;
            // A script's text is one node; the others' is split as any text is. Cut inside,
            // the element goes whole.
            const bool counted = name == "script" ? TakeNode() : CountText(end, at) == std::string::npos;
            if (!counted) {
                Cut(open);
                return;
            }
        }
    }
}

// Returns false only when the tag was dropped for depth. Void, self-closed, self-closing and
// raw-text elements are never pushed, so only elements that truly nest count towards the depth.
bool CPageBounds::StartTag(size_t begin, size_t end, const std::string& name)
{
    if (name == "td" || name == "th")
        ClampSpans(begin, end);
    const bool selfClosed = end - begin >= 2 && m_input[end - 1] == '>' && m_input[end - 2] == '/';
    if (IsVoid(name) || selfClosed || ClosesItself(name) || HoldsRawText(name))
        return true;
    // At kMaxDepth open elements, the start tag is removed from the output while its content
    // stays. m_bDropped then lets later unmatched end tags be removed too.
    if (static_cast<int>(m_open.size()) >= kMaxDepth) {
        Replace(begin, end, std::string());
        m_bDropped = true;
        return false;
    }
    m_open.push_back(name);
    return true;
}

void CPageBounds::EndTag(size_t begin, size_t end, const std::string& name)
{
    if (ClosesItself(name) || IsVoid(name))
        return;
    // Pops the nearest open element of that name and everything opened after it. With [div, span,
    // b] open, "</span>" leaves [div].
    for (size_t i = m_open.size(); i > 0; --i)
        if (m_open[i - 1] == name) {
            m_open.resize(i - 1);
            return;
        }
    // The end of an element whose start was dropped goes with it.
    if (m_bDropped)
        Replace(begin, end, std::string());
}

// colspan above 1000 and rowspan above 65534 are read as those limits.
void CPageBounds::ClampSpans(size_t begin, size_t end)
{
    static const struct {
        const char* name;
        int limit;
    } kSpans[] = { { "colspan", kMaxColspan }, { "rowspan", kMaxRowspan } };
    // Works on a copy of the tag's text and maps positions back to the input by adding begin.
    const std::string tag = m_input.substr(begin, end - begin);
    struct CEdit {
        size_t begin;
        size_t end;
        std::string text;
    };
    std::vector<CEdit> edits;
    for (const auto& span : kSpans) {
        // Only an occurrence preceded by whitespace counts, so "data-colspan" is not taken for
        // colspan.
        size_t at = FindNoCase(tag, span.name, 0);
        while (at != std::string::npos && !std::isspace(static_cast<unsigned char>(tag[at - 1])))
            at = FindNoCase(tag, span.name, at + 1);
        if (at == std::string::npos)
            continue;
        at += std::strlen(span.name);
        while (at < tag.size() && std::isspace(static_cast<unsigned char>(tag[at])))
            ++at;
        if (at >= tag.size() || tag[at] != '=')
            continue;
        ++at;
        // Spaces and quotes after '=' are skipped, and only the leading digits are read.
        // "colspan=\"5000px\"" thus becomes "1000px".
        while (at < tag.size() && (std::isspace(static_cast<unsigned char>(tag[at])) || tag[at] == '"' || tag[at] == '\''))
            ++at;
        size_t digits = at;
        while (digits < tag.size() && std::isdigit(static_cast<unsigned char>(tag[digits])))
            ++digits;
        size_t significant = at;
        // Leading zeros are skipped but one digit is kept, so "0005" compares as "5" and "000" as
        // "0".
        while (significant + 1 < digits && tag[significant] == '0')
            ++significant;
        const std::string number = tag.substr(significant, digits - significant);
        const std::string limit = std::to_string(span.limit);
        // Compares decimal strings by length and then character by character, which orders them
        // numerically without parsing. "1001" is over "1000" and "999" is not, and no digit run is
        // too long to compare.
        const bool over = number.size() > limit.size() || (number.size() == limit.size() && number > limit);
        if (!number.empty() && over)
            edits.push_back({ begin + at, begin + digits, limit });
    }
    // Replace needs the edits in ascending order, and a tag may put rowspan before colspan.
    std::sort(edits.begin(), edits.end(), [](const CEdit& a, const CEdit& b) { return a.begin < b.begin; });
    for (const CEdit& edit : edits)
        Replace(edit.begin, edit.end, edit.text);
}
