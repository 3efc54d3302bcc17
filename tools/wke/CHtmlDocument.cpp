/*
 * Builds an element tree from page text in one forward scan, and also turns raw page bytes into
 * text. The constructor seeds the root with a single body node, and Parse then walks the text.
 * Tags go to OpenElement and CloseElement, which apply the implicit-close and scope rules, and
 * runs of text go to AddText, which merges neighbouring text and decodes entities. The html, head
 * and body tags never become nodes. Raw-text elements are read whole: title feeds the document
 * title, style text is collected, a textarea becomes a node with one text child, and script
 * content is dropped. DecodeBytes picks a code page from the declared charset or a byte-order mark
 * and hands the bytes to FromCodePage.
 */
#include "CHtmlDocument.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

namespace {

// Elements that never hold children. Parse attaches them but never makes them the current node, so
// the text after "<br>" becomes the br's sibling.
bool IsVoidElement(const std::wstring& tag)
{
    static const wchar_t* const kVoid[] = { L"br", L"img", L"hr", L"meta", L"link", L"input", L"col",
        L"area", L"base", L"wbr", L"source", L"embed", L"param" };
    for (const wchar_t* name : kVoid)
        if (tag == name)
            return true;
    return false;
}

// Parse takes the content of these elements verbatim up to their end tag, so a '<' inside a script
// or title never starts a tag.
bool IsRawText(const std::wstring& tag)
{
    return tag == L"script" || tag == L"style" || tag == L"title" || tag == L"textarea";
}

// Elements whose start implicitly closes an open element of the listed kinds.
bool ClosesImplicitly(const std::wstring& opening, const std::wstring& open)
{
    // Opening any of these while a <p> is open closes the paragraph. For example, "<p>a<div>"
    // makes the div a sibling of the p, not its child.
    static const wchar_t* const kBlocks[] = { L"p", L"div", L"table", L"ul", L"ol", L"h1", L"h2", L"h3",
        L"h4", L"h5", L"h6", L"pre", L"blockquote", L"hr", L"dl", L"form", L"center" };
    if (open == L"p")
        for (const wchar_t* name : kBlocks)
            if (opening == name)
                return true;
    // Each remaining rule closes only an open element of the same family. A tr also closes an open
    // cell, so a new row is never put inside the previous cell.
    if (opening == L"li")
        return open == L"li";
    if (opening == L"td" || opening == L"th")
        return open == L"td" || open == L"th";
    if (opening == L"tr")
        return open == L"tr" || open == L"td" || open == L"th";
    if (opening == L"option")
        return open == L"option";
    if (opening == L"dt" || opening == L"dd")
        return open == L"dt" || open == L"dd";
    return false;
}

// Scopes an implicit close does not reach past.
bool IsScopeBoundary(const std::wstring& tag)
{
    // OpenElement and CloseElement stop climbing at these. An <li> inside a nested <ul> therefore
    // never closes an <li> of the outer list.
    return tag == L"table" || tag == L"ul" || tag == L"ol" || tag == L"body" || tag == L"html" || tag == L"dl";
}

// Finds the first "charset=" anywhere in the text, ignoring case, and returns the lowercased name
// after it. For example, "text/html; Charset=\"Big5\"" gives "big5". When there is no such text,
// the result is empty.
std::string CharsetOf(const std::string& text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const size_t at = lower.find("charset=");
    if (at == std::string::npos)
        return std::string();
    size_t begin = at + 8;
    // Leading quotes are skipped. The name ends at the first character that is not a letter,
    // digit, '-' or '_', so a closing quote or ';' is left out.
    while (begin < lower.size() && (lower[begin] == '"' || lower[begin] == '\''))
        ++begin;
    size_t end = begin;
    while (end < lower.size() && (std::isalnum(static_cast<unsigned char>(lower[end])) || lower[end] == '-' || lower[end] == '_'))
        ++end;
    return lower.substr(begin, end - begin);
}


} // namespace

// Converts with two calls: the first measures the result in UTF-16 units and the second fills the
// string. If the measuring call returns 0, the result is empty rather than partial.
std::wstring CHtmlDocument::FromCodePage(const std::string& bytes, UINT codePage)
{
    if (bytes.empty())
        return std::wstring();
    const int n = ::MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(n > 0 ? n : 0, L'\0');
    if (n > 0)
        ::MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], n);
    return text;
}

// Only ASCII capitals are folded. That is enough for tag and attribute names, which are compared
// against ASCII literals.
std::wstring ToLower(std::wstring text)
{
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

std::wstring DecodeEntities(const std::wstring& text)
{
    // These are the named references recognised. Any other name is copied through unchanged,
    // including its '&'.
    static const struct { const wchar_t* name; wchar_t ch; } kNamed[] = {
        { L"amp", L'&' }, { L"lt", L'<' }, { L"gt", L'>' }, { L"quot", L'"' }, { L"apos", L'\'' },
        { L"nbsp", 0xA0 }, { L"copy", 0xA9 }, { L"reg", 0xAE }, { L"middot", 0xB7 }, { L"times", 0xD7 },
        { L"mdash", 0x2014 }, { L"ndash", 0x2013 }, { L"hellip", 0x2026 }, { L"laquo", 0xAB }, { L"raquo", 0xBB },
    };
    // Text without any '&' is returned as it is, without building a copy.
    if (text.find(L'&') == std::wstring::npos)
        return text;
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'&') {
            out += text[i];
            continue;
        }
        const size_t semi = text.find(L';', i);
        // A reference must close with ';' within ten characters of its '&'. Otherwise the '&' is
        // copied as a plain character and the scan goes on from the next character.
        if (semi == std::wstring::npos || semi - i > 10) {
            out += text[i];
            continue;
        }
        const std::wstring name = text.substr(i + 1, semi - i - 1);
        bool replaced = false;
        if (!name.empty() && name[0] == L'#') {
            const bool hex = name.size() > 1 && (name[1] == L'x' || name[1] == L'X');
            // wcstoul stops at the first non-digit, so "&#65x;" still yields 'A'. A value of 0
            // (including no digits at all) or one beyond U+10FFFF is not replaced.
            const unsigned long code = std::wcstoul(name.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10);
            if (code > 0 && code < 0x110000) {
                // Code points above U+FFFF become a UTF-16 surrogate pair. For &#x1F600;, 0x1F600
                // - 0x10000 = 0xF600; the high unit is 0xD800 + 0x3D = 0xD83D and the low unit is
                // 0xDC00 + 0x200 = 0xDE00.
                if (code >= 0x10000) {
                    out += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
                    out += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
                } else {
                    out += static_cast<wchar_t>(code);
                }
                replaced = true;
            }
        } else {
            for (const auto& entity : kNamed)
                if (name == entity.name) {
                    out += entity.ch;
                    replaced = true;
                    break;
                }
        }
        // On a match the loop resumes after the ';'. On a miss only the '&' is emitted here, and
        // the following iterations copy the name characters.
        if (replaced)
            i = semi;
        else
            out += text[i];
    }
    return out;
}

// Returns the first attribute whose name matches exactly. Stored names are lowercase, so only a
// lowercase name can match. The result is null when there is no such attribute.
const std::wstring* CHtmlNode::Attribute(const wchar_t* name) const
{
    for (const auto& attribute : attributes)
        if (attribute.first == name)
            return &attribute.second;
    return nullptr;
}

std::wstring CHtmlDocument::DecodeBytes(const std::string& bytes, const std::string& contentType)
{
    // A charset in the Content-Type wins. Only when it names none is the start of the page
    // searched, which finds a <meta> declaration within the first 2048 bytes.
    std::string charset = CharsetOf(contentType);
    if (charset.empty())
        charset = CharsetOf(bytes.substr(0, 2048));
    size_t skip = 0;
    // A UTF-8 byte-order mark overrides both declarations and is stripped before the conversion.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        charset = "utf-8";
        skip = 3;
    }
    // Only these names map to code pages 950, 936 and 1252. Any other charset, or none at all,
    // falls back to UTF-8.
    const UINT codePage = (charset == "big5" || charset == "big5-hkscs" || charset == "cp950") ? 950
        : (charset == "gb2312" || charset == "gbk" || charset == "gb18030") ? 936
        : (charset == "iso-8859-1" || charset == "windows-1252") ? 1252 : CP_UTF8;
    return FromCodePage(bytes.substr(skip), codePage);
}

CHtmlDocument::CHtmlDocument(const std::wstring& html)
{
    m_root.tag = L"#document";
    // Every page has one body; what stands outside a <body> tag lands in it as well.
    auto body = std::make_unique<CHtmlNode>();
    body->tag = L"body";
    body->parent = &m_root;
    m_root.children.push_back(std::move(body));
    // Parse relies on this seeded body: it takes the root's first child as its starting node.
    Parse(html);
}

CHtmlNode* CHtmlDocument::OpenElement(CHtmlNode* current, std::unique_ptr<CHtmlNode> element)
{
    // An element that cannot nest in an open one closes it first (the next <li>, <td>, <p>...),
    // and with it what is open inside it: a <tr> closes the cell and the row before it.
    CHtmlNode* closed = nullptr;
    // Climbs from the current node towards the body, stopping at a scope boundary or at the node
    // just under the root, and keeps the highest element the new one closes. With table > tr > td
    // open, a new tr finds td and then tr, stops at the table, and is appended to the table beside
    // the old row.
    for (CHtmlNode* open = current; open && open->parent != &m_root && !IsScopeBoundary(open->tag); open = open->parent)
        if (ClosesImplicitly(element->tag, open->tag))
            closed = open;
    if (closed)
        current = closed->parent;
    // The parent's children vector takes ownership. The returned pointer stays valid because the
    // vector holds unique_ptrs, so growing it moves pointers, not nodes.
    element->parent = current;
    current->children.push_back(std::move(element));
    return current->children.back().get();
}

CHtmlNode* CHtmlDocument::CloseElement(CHtmlNode* current, const std::wstring& tag)
{
    // Climbs to the nearest open element with this tag and returns its parent, which closes
    // everything opened inside it. The tag is checked before the boundary test, so "</table>"
    // closes its table, but "</div>" in a cell stops at the table.
    for (CHtmlNode* open = current; open && open->parent != &m_root; open = open->parent) {
        if (open->tag == tag)
            return open->parent;
        if (IsScopeBoundary(open->tag))
            break;
    }
    return current;  // an end tag without its start is ignored
}

void CHtmlDocument::AddText(CHtmlNode* current, std::wstring text)
{
    if (text.empty())
        return;
    // Consecutive runs, such as text split by a comment or by a stray '<', are merged into one
    // text node. Each run is decoded separately.
    if (!current->children.empty() && current->children.back()->IsText()) {
        current->children.back()->text += DecodeEntities(text);
        return;
    }
    auto node = std::make_unique<CHtmlNode>();
    node->text = DecodeEntities(text);
    node->parent = current;
    current->children.push_back(std::move(node));
}

void CHtmlDocument::Parse(const std::wstring& html)
{
    // Parsing starts inside the seeded body, so any text before the first tag lands there.
    CHtmlNode* const body = m_root.children.front().get();
    CHtmlNode* current = body;
    const size_t n = html.size();
    size_t i = 0;
    while (i < n) {
        // Each pass takes one run of text and then one construct starting at the '<'.
        const size_t lt = html.find(L'<', i);
        if (lt == std::wstring::npos) {
            AddText(current, html.substr(i));
            break;
        }
        if (lt > i)
            AddText(current, html.substr(i, lt - i));
        i = lt;
        // A comment is skipped whole. An unterminated comment swallows the rest of the page.
        if (html.compare(i, 4, L"<!--") == 0) {
            const size_t end = html.find(L"-->", i + 4);
            i = end == std::wstring::npos ? n : end + 3;
            continue;
        }
        // A doctype, CDATA section or processing instruction is skipped up to the next '>'.
        if (i + 1 < n && (html[i + 1] == L'!' || html[i + 1] == L'?')) {
            const size_t end = html.find(L'>', i);
            i = end == std::wstring::npos ? n : end + 1;
            continue;
        }
        const bool closing = i + 1 < n && html[i + 1] == L'/';
        size_t p = i + (closing ? 2 : 1);
        size_t nameEnd = p;
        while (nameEnd < n && (std::iswalnum(html[nameEnd]) || html[nameEnd] == L'-' || html[nameEnd] == L':'))
            ++nameEnd;
        if (nameEnd == p) {  // a '<' that starts no tag is text
            AddText(current, L"<");
            ++i;
            continue;
        }
        auto element = std::make_unique<CHtmlNode>();
        element->tag = ToLower(html.substr(p, nameEnd - p));
        p = nameEnd;
        bool selfClosing = false;
        // Attributes: name, name=value, name="value", name='value'.
        while (p < n && html[p] != L'>') {
            if (std::iswspace(html[p])) {
                ++p;
                continue;
            }
            // A '/' anywhere outside a quoted value marks the tag self-closing. A non-void element
            // written as "<div/>" is then attached but not made current.
            if (html[p] == L'/') {
                selfClosing = true;
                ++p;
                continue;
            }
            size_t nameBegin = p;
            while (p < n && !std::iswspace(html[p]) && html[p] != L'=' && html[p] != L'>' && html[p] != L'/')
                ++p;
            std::wstring name = ToLower(html.substr(nameBegin, p - nameBegin));
            while (p < n && std::iswspace(html[p]))
                ++p;
            std::wstring value;
            if (p < n && html[p] == L'=') {
                ++p;
                while (p < n && std::iswspace(html[p]))
                    ++p;
                // A quoted value may contain spaces and '>'. An unclosed quote takes the rest of
                // the page as the value. An unquoted value ends at whitespace or '>'.
                if (p < n && (html[p] == L'"' || html[p] == L'\'')) {
                    const wchar_t quote = html[p];
                    const size_t end = html.find(quote, p + 1);
                    const size_t stop = end == std::wstring::npos ? n : end;
                    value = html.substr(p + 1, stop - p - 1);
                    p = stop == n ? n : stop + 1;
                } else {
                    const size_t begin = p;
                    while (p < n && !std::iswspace(html[p]) && html[p] != L'>')
                        ++p;
                    value = html.substr(begin, p - begin);
                }
            }
            // The attributes of an end tag are read only to reach its '>' and are then dropped.
            // Values get their entities decoded; names do not.
            if (!name.empty() && !closing)
                element->attributes.emplace_back(std::move(name), DecodeEntities(value));
            // Ensures the loop advances even in a pass that consumed no character.
            if (p == nameBegin)
                ++p;
        }
        // Resumes after the '>'. A tag still open at the end of the text ends the parse.
        i = p < n ? p + 1 : n;
        if (closing) {
            // End tags of html, head and body are ignored, so the seeded body stays current and
            // later content still lands in it.
            if (element->tag != L"body" && element->tag != L"html" && element->tag != L"head")
                current = CloseElement(current, element->tag);
            continue;
        }
        const std::wstring tag = element->tag;
        if (tag == L"html" || tag == L"head" || tag == L"body") {
            // Kept once; a body tag's attributes (bgcolor, text) still count.
            if (tag == L"body")
                for (auto& attribute : element->attributes)
                    body->attributes.push_back(std::move(attribute));
            continue;
        }
        if (IsRawText(tag)) {
            // Searches for the first "</" that is followed, ignoring case, by this tag's name. If
            // none is found, the content runs to the end of the page.
            const std::wstring endTag = L"</" + tag;
            size_t end = i;
            for (;;) {
                end = html.find(L"</", end);
                if (end == std::wstring::npos || ToLower(html.substr(end, endTag.size())) == endTag)
                    break;
                end += 2;
            }
            const size_t stop = end == std::wstring::npos ? n : end;
            std::wstring content = html.substr(i, stop - i);
            // Skips past the end tag's own '>'.
            const size_t close = stop == n ? n : html.find(L'>', stop);
            i = close == std::wstring::npos ? n : close + 1;
            // Only the first title counts. Entities are decoded, each run of whitespace becomes
            // one space, and leading and trailing whitespace is dropped, so "\n  My   Page \n"
            // becomes "My Page".
            if (tag == L"title") {
                if (m_title.empty()) {
                    m_title = DecodeEntities(content);
                    std::wstring collapsed;
                    bool space = false;
                    for (wchar_t c : m_title) {
                        if (std::iswspace(c)) {
                            space = !collapsed.empty();
                            continue;
                        }
                        if (space)
                            collapsed += L' ';
                        space = false;
                        collapsed += c;
                    }
                    m_title = collapsed;
                }
            } else if (tag == L"style") {
                m_styles.push_back(content);
            } else if (tag == L"textarea") {
                // The textarea keeps its raw content as one text child, with entities decoded and
                // any markup inside left unparsed. It is not made the current node.
                CHtmlNode* area = OpenElement(current, std::move(element));
                AddText(area, content);
            }
            continue;  // scripts are not run, nor shown
        }
        // Void and self-closed elements are attached but not descended into, so following content
        // goes to their parent.
        CHtmlNode* opened = OpenElement(current, std::move(element));
        if (!selfClosing && !IsVoidElement(tag))
            current = opened;
    }
}
