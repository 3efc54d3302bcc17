// The renderer's memory for its C++ objects (the program's operator new and delete): blocks of
// a few sizes, each size with a list of the blocks given back, taken from large regions that are
// never returned. litehtml makes and frees millions of small objects for a large page; Wine's
// heap gives back the free end of its memory at each free and pays a page fault for every page
// it takes again, which made reading a 250 x 250 table three times as slow as its work. A
// renderer lives as long as its view, and what one page gave back is what the next one takes.
//
// Only a program that links the C++ runtime statically may use it: with the runtime's DLL, the
// DLL's own code would free with its own delete what this one allocated.
#pragma once

#include <cstddef>

class CRendererMemory {
public:
    // Blocks larger than this come from the C runtime, each on its own.
    static const size_t kLargestPooled = 64 * 1024;

    // A block of at least bytes, aligned as operator new must be; null when memory is out.
    static void* Allocate(size_t bytes) noexcept;
    // A block from Allocate, or null.
    static void Free(void* block) noexcept;

    // The size a block of bytes is given (what its size class holds); bytes itself past the
    // pooled sizes. For the tests of the classes.
    static size_t BlockSize(size_t bytes) noexcept;
};
