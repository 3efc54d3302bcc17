// A page's tree as gumbo parsed it, held to the page's bounds in place before litehtml makes
// elements of it: elements deeper than the library's depth are not made (their text moves up into
// the deepest element kept), the page ends where litehtml would have made its number of elements
// (counted as litehtml makes them: one for each element, comment and CDATA section, one for each
// character of white space between elements, and one for each fragment the container splits text
// into), table spans are clamped to what browsers read and attribute values to their size.
// Everything is walked with a stack of its own: the tree may be a million levels deep.
#pragma once

#include <gumbo.h>

#include <vector>

class CGumboHeap;
class CPageWork;

class CPageTree {
public:
    // construction
    // The tree lives in heap, where the arrays of children it is given come from.
    CPageTree(GumboOutput& output, CGumboHeap& heap, CPageWork& work);
    CPageTree(const CPageTree&) = delete;
    CPageTree& operator=(const CPageTree&) = delete;

    // attributes
    // The elements litehtml will make of the tree (after Bound).
    int Nodes() const { return m_nNodes; }
    // Whether anything was cut, moved or clamped.
    bool Changed() const { return m_bChanged; }
    // Whether the page was cut short.
    bool Cut() const { return m_bCut; }
    // The elements litehtml makes of an element and what it holds.
    static int ElementsOf(const GumboNode& element);

    // operations
    // Cuts and clamps the tree so that litehtml makes at most maxNodes elements of it; charges
    // the page's work for each node seen.
    void Bound(int maxNodes);
    // Puts an element (of a tree parsed into the same heap) last in the page's body.
    void Append(GumboNode& element);

private:
    struct CFrame {
        GumboNode* element;
        unsigned next;    // the child seen next
        int depth;        // the root's is 1
        bool splitsText;  // litehtml splits the text in it (none in a script)
    };
    // Whether litehtml makes an element of the node (and looks at what it holds).
    static bool IsMade(const GumboNode& node);
    // The element's tag for litehtml: no text of a script is split.
    static bool SplitsTextIn(const GumboNode& element, bool parentSplits);
    // The elements litehtml makes of a node other than an element.
    static int LeafCost(const GumboNode& node, bool splitsText);
    // A leaf over the budget left: shortened to what fits, when it can be. False when none of it fits.
    static bool Shorten(GumboNode& node, bool splitsText, int fits);
    void BoundAttributes(GumboElement& element);
    // The element is as deep as elements go: the text of all it holds becomes its children.
    void Flatten(GumboNode& element);
    // The page ends at the node the stack's last frame stands at (kept or not).
    void CutHere(bool keepCurrent);
    void SetChildren(GumboNode& parent, const std::vector<GumboNode*>& children);

    // state
    GumboOutput& m_output;
    CGumboHeap& m_heap;
    CPageWork& m_work;
    std::vector<CFrame> m_stack;
    int m_nNodes { 0 };
    bool m_bChanged { false };
    bool m_bCut { false };
};
