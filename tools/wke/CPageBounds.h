// Keeps the work a page's HTML can cause bounded before litehtml reads it: the text is cut at a
// size, elements nested deeper than browsers keep are dropped (litehtml builds and lays out its
// tree by recursion), reading stops after a number of elements, and table cells' colspan and
// rowspan are clamped as browsers clamp them. A page within every bound passes unchanged.
#pragma once

#include <string>
#include <vector>

class CPageBounds {
public:
    static const size_t kMaxPageBytes = 32u * 1024 * 1024;
    static const int kMaxDepth = 256;
    static const int kMaxElements = 500000;
    static const int kMaxColspan = 1000;
    static const int kMaxRowspan = 65534;

    // construction
    explicit CPageBounds(const std::string& html);

    // attributes
    // The page within the bounds; the input itself when it was within them.
    const std::string& Page() const { return m_bChanged ? m_page : m_input; }
    // Whether anything was cut or clamped.
    bool Changed() const { return m_bChanged; }

private:
    void Scan(size_t length);
    void StartTag(size_t begin, size_t end, const std::string& name);
    void EndTag(size_t begin, size_t end, const std::string& name);
    void ClampSpans(size_t begin, size_t end);
    // The input in [begin, end) is replaced by text in the page.
    void Replace(size_t begin, size_t end, const std::string& text);

    // state
    const std::string& m_input;
    std::string m_page;
    bool m_bChanged { false };
    size_t m_nCopied { 0 };  // the input up to here is in the page (or replaced)
    std::vector<std::string> m_open;  // elements open that count for the depth
    int m_nElements { 0 };
    bool m_bDropped { false };  // a start tag was dropped: its end tag goes too
};
