#include "CGumboHeap.h"

#include "CPageWork.h"
#include "PageLimits.h"

#include <new>

CGumboHeap::CGumboHeap(const CPageWork& work, size_t budget)
    : m_work(work), m_nBudget(budget), m_hHeap(HeapCreate(HEAP_NO_SERIALIZE, 0, 0))
{
    if (!m_hHeap)
        throw std::bad_alloc();
}

CGumboHeap::~CGumboHeap()
{
    HeapDestroy(m_hHeap);
}

void CGumboHeap::Clear()
{
    HANDLE fresh = HeapCreate(HEAP_NO_SERIALIZE, 0, 0);
    if (!fresh)
        throw std::bad_alloc();
    HeapDestroy(m_hHeap);
    m_hHeap = fresh;
    m_nLive = 0;
}

void* CGumboHeap::Allocate(size_t bytes)
{
    void* block = HeapAlloc(m_hHeap, 0, bytes ? bytes : 1);
    if (!block)
        throw std::bad_alloc();
    m_nLive += HeapSize(m_hHeap, 0, block);
    return block;
}

// Nothing here may need unwinding: Leave jumps over it and over gumbo's frames.
void* CGumboHeap::GumboAllocate(void* self, size_t bytes)
{
    CGumboHeap& heap = *static_cast<CGumboHeap*>(self);
    if (heap.m_work.ShouldStop())
        heap.Leave(Outcome::Stopped);
    if (heap.m_nLive >= heap.m_nBudget || bytes > heap.m_nBudget - heap.m_nLive)
        heap.Leave(Outcome::OverBudget);
    void* block = HeapAlloc(heap.m_hHeap, 0, bytes ? bytes : 1);
    if (!block)
        heap.Leave(Outcome::OverBudget);
    heap.m_nLive += HeapSize(heap.m_hHeap, 0, block);
    return block;
}

void CGumboHeap::GumboFree(void* self, void* block)
{
    CGumboHeap& heap = *static_cast<CGumboHeap*>(self);
    if (!block)
        return;
    heap.m_nLive -= HeapSize(heap.m_hHeap, 0, block);
    HeapFree(heap.m_hHeap, 0, block);
}

void CGumboHeap::Leave(Outcome why)
{
    m_outcome = why;
    __builtin_longjmp(m_jump, 1);
}

// The parse's half-built tree is in the heap, and is dropped with it by the next Clear or the
// destructor.
__attribute__((noinline)) GumboOutput* CGumboHeap::Parse(const char* text, size_t length)
{
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &CGumboHeap::GumboAllocate;
    options.deallocator = &CGumboHeap::GumboFree;
    options.userdata = this;
    // The parse errors are not read: recording them would only cost memory.
    options.max_errors = 0;
    // Deeper nesting would make the parse quadratic: past it, elements go beside each other.
    options.max_open_elements = PageLimits::kMaxDepth;
    void* jump[5];
    m_jump = jump;
    m_outcome = Outcome::Parsed;
    if (__builtin_setjmp(jump)) {
        m_jump = nullptr;
        return nullptr;
    }
    GumboOutput* output = gumbo_parse_with_options(&options, text, length);
    m_jump = nullptr;
    return output;
}
