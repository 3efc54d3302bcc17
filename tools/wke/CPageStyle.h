// The styles of a page's elements: the defaults of each element, the rules of its <style> sheets
// (type, class and id selectors, compounds of them and descendant chains), presentational
// attributes and the style attribute, with inheritance of the text properties.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct CHtmlNode;

enum class EDisplay { Inline, Block, ListItem, Table, TableRow, TableCell, None };

struct CLength {
    enum EUnit { Auto, Px, Percent } unit { Auto };
    int value { 0 };
    // The length in pixels against a reference (a percentage of it); fallback while automatic.
    int Resolve(int reference, int fallback) const;
};

struct CComputedStyle {
    EDisplay display { EDisplay::Inline };
    // inherited
    COLORREF color { RGB(0, 0, 0) };
    int fontSize { 16 };
    bool bold { false };
    bool italic { false };
    bool underline { false };
    bool monospace { false };
    bool preformatted { false };
    int textAlign { 0 };  // 0 left, 1 centre, 2 right
    std::wstring listStyle { L"disc" };
    // own
    COLORREF background { CLR_INVALID };
    int margin[4] {};  // top, right, bottom, left
    bool marginAutoSides { false };
    int padding[4] {};
    int border[4] {};
    COLORREF borderColor { RGB(128, 128, 128) };
    CLength width;
    CLength height;
    int cellSpacing { 2 };   // tables
    int cellPadding { -1 };  // tables: handed to their cells when set
    bool cellBorder { false };
};

class CPageStyle {
public:
    // construction
    explicit CPageStyle(const std::vector<std::wstring>& sheets);

    // operations
    // The style of an element from its parent's (its table's for cells, through tableStyle).
    CComputedStyle Compute(const CHtmlNode& element, const CComputedStyle& parent,
        const CComputedStyle* tableStyle) const;
    static COLORREF ParseColour(const std::wstring& text);

private:
    struct CSimpleSelector {
        std::wstring tag;
        std::wstring id;
        std::vector<std::wstring> classes;
    };
    struct CRule {
        std::vector<CSimpleSelector> chain;  // descendant chain, the subject last
        std::wstring declarations;
        int specificity { 0 };
        size_t order { 0 };
    };

    void AddSheet(const std::wstring& sheet);
    static bool Matches(const CSimpleSelector& selector, const CHtmlNode& element);
    static bool MatchesChain(const CRule& rule, const CHtmlNode& element);
    static void ApplyDefaults(const CHtmlNode& element, CComputedStyle& style, const CComputedStyle* tableStyle);
    static void ApplyDeclarations(const std::wstring& declarations, CComputedStyle& style, const CComputedStyle& parent);

    // state
    std::vector<CRule> m_rules;
};
