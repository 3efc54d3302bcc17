// The element tree of a page: a forgiving HTML reader that builds it from text, the way pages
// are written rather than the way they should be (unclosed paragraphs, cells and list items).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct CHtmlNode {
    std::wstring tag;   // lower case; empty for a text node
    std::wstring text;  // a text node's characters, entities replaced
    std::vector<std::pair<std::wstring, std::wstring>> attributes;  // names in lower case
    std::vector<std::unique_ptr<CHtmlNode>> children;
    CHtmlNode* parent { nullptr };

    bool IsText() const { return tag.empty(); }
    const std::wstring* Attribute(const wchar_t* name) const;
};

class CHtmlDocument {
public:
    // construction
    explicit CHtmlDocument(const std::wstring& html);

    // attributes
    const CHtmlNode& Body() const { return *m_root.children.front(); }
    const std::wstring& Title() const { return m_title; }
    // The text of every <style> element, in document order.
    const std::vector<std::wstring>& StyleSheets() const { return m_styles; }

    // Decodes the bytes of a page: the charset of the answer's Content-Type, else the one the
    // page declares in a <meta>, else UTF-8 (Big5 pages are read with code page 950).
    static std::wstring DecodeBytes(const std::string& bytes, const std::string& contentType);
    static std::wstring FromCodePage(const std::string& bytes, unsigned codePage);

private:
    void Parse(const std::wstring& html);
    CHtmlNode* OpenElement(CHtmlNode* current, std::unique_ptr<CHtmlNode> element);
    CHtmlNode* CloseElement(CHtmlNode* current, const std::wstring& tag);
    void AddText(CHtmlNode* current, std::wstring text);

    // state
    CHtmlNode m_root;
    std::wstring m_title;
    std::vector<std::wstring> m_styles;
};

// Replaces &name; and &#n; references with their characters.
std::wstring DecodeEntities(const std::wstring& text);
std::wstring ToLower(std::wstring text);
