// Keeps the work a page's HTML can cause bounded before litehtml reads it: the text is cut at a
// size, elements nested deeper than browsers keep are dropped (litehtml builds and lays out its
// tree by recursion), reading stops once litehtml would make a number of nodes (elements and the
// fragments it splits text into: one per Chinese character, so a few megabytes of Chinese text
// would take gigabytes), and table cells' colspan and rowspan are clamped as browsers clamp
// them. A page cut short ends with a line that says so. A page within every bound passes
// unchanged.
#pragma once

#include <string>
#include <vector>

class CPageBounds {
public:
    static constexpr size_t kMaxPageBytes = 32u * 1024 * 1024;
    static constexpr int kMaxDepth = 256;
    // litehtml takes about 1.6 KB for each (1.1 KB on the 32-bit build) with its style and box:
    // some 300 MB, and a few seconds to read and lay out.
    static constexpr int kMaxNodes = 200000;
    static constexpr int kMaxColspan = 1000;
    static constexpr int kMaxRowspan = 65534;

    // construction
    explicit CPageBounds(const std::string& html);

    // attributes
    // The page within the bounds; the input itself when it was within them.
    const std::string& Page() const { return m_bChanged ? m_page : m_input; }
    // Whether anything was cut or clamped.
    bool Changed() const { return m_bChanged; }
    // The nodes litehtml makes of the page, as counted.
    int Nodes() const { return m_nNodes; }
    // The line that ends a page cut short.
    static const std::string& CutNotice();

private:
    void Scan(size_t length);
    // Counts the fragments of the text in [begin, end): where the nodes ran out, or npos.
    size_t CountText(size_t begin, size_t end);
    bool TakeNode();
    // The page ends before at, with the notice.
    void Cut(size_t at);
    // False when the tag is dropped.
    bool StartTag(size_t begin, size_t end, const std::string& name);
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
    int m_nNodes { 0 };
    bool m_bCut { false };
    bool m_bDropped { false };  // a start tag was dropped: its end tag goes too
};
