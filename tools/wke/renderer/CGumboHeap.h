// The memory of one gumbo parse: a private heap that the whole parsed tree lives in and that is
// destroyed at once (gumbo's own destroy recurses once per level of the tree). The parse may take
// a budget of bytes; past it, or once the page's work should stop, the parse is left from inside
// the allocator (gumbo is C: there is nothing to unwind) and its memory given back.
#pragma once

#include <gumbo.h>

#include <windows.h>

#include <cstddef>

class CPageWork;

class CGumboHeap {
public:
    enum class Outcome { Parsed, OverBudget, Stopped };

    // construction
    CGumboHeap(const CPageWork& work, size_t budget);
    ~CGumboHeap();
    CGumboHeap(const CGumboHeap&) = delete;
    CGumboHeap& operator=(const CGumboHeap&) = delete;

    // attributes
    // Why the last parse ended.
    Outcome LastOutcome() const { return m_outcome; }
    size_t LiveBytes() const { return m_nLive; }

    // operations
    // Parses length bytes of text into this heap: the tree, or null when the parse was left
    // (LastOutcome says why). The text must outlive the tree (gumbo points into it).
    GumboOutput* Parse(const char* text, size_t length);
    // Memory that lives as long as the trees parsed; throws std::bad_alloc.
    void* Allocate(size_t bytes);
    // Every tree parsed so far is gone.
    void Clear();

private:
    static void* GumboAllocate(void* self, size_t bytes);
    static void GumboFree(void* self, void* block);
    [[noreturn]] void Leave(Outcome why);

    // state
    const CPageWork& m_work;
    const size_t m_nBudget;
    HANDLE m_hHeap { nullptr };
    size_t m_nLive { 0 };
    Outcome m_outcome { Outcome::Parsed };
    void** m_jump { nullptr };  // set while a parse runs
};
