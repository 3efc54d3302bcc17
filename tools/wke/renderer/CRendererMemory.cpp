#include "CRendererMemory.h"

#include <windows.h>

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <new>

namespace {

// Every block starts with its size class, in a header that keeps the block aligned as operator
// new must (16 on both builds; the 32-bit C runtime's malloc gives only 8).
const size_t kHeader = 16;
const size_t kAlign = 16;
// Sizes up to this go up by kAlign; past it, by a quarter of the power of two below them.
const size_t kFineLimit = 1024;
const unsigned kFineClasses = kFineLimit / kAlign;                // classes 1..64
const unsigned kCoarseFirstPower = 10;                            // 1 KB < size <= 2 KB
const unsigned kCoarseLastPower = 15;                             // 32 KB < size <= 64 KB
const unsigned kClasses = kFineClasses + 1 + (kCoarseLastPower - kCoarseFirstPower + 1) * 4;
const unsigned kLargeClass = 0;  // a block of its own from the C runtime
// Blocks are cut from regions of this size, reserved and committed at once.
const size_t kRegionBytes = 1024 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// Zero before any constructor runs: operator new is called from the C runtime's start-up on.
FreeBlock* g_free[kClasses];
char* g_regionNext = nullptr;
char* g_regionEnd = nullptr;
std::atomic_flag g_busy = ATOMIC_FLAG_INIT;

unsigned HighestBit(size_t value)
{
    unsigned bit = 0;
    while (value >>= 1)
        ++bit;
    return bit;
}

size_t& ClassField(char* header) { return *reinterpret_cast<size_t*>(header); }

// The renderer's threads seldom allocate at the same time (the page's build and the pipe's);
// a critical section or SRW lock costs a call into the system at each release under Wine.
struct CLock {
    CLock()
    {
        for (unsigned spins = 0; g_busy.test_and_set(std::memory_order_acquire); ++spins) {
            if (spins >= 64)
                ::SwitchToThread();
        }
    }
    ~CLock() { g_busy.clear(std::memory_order_release); }
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;
};

unsigned ClassOf(size_t bytes) noexcept
{
    if (bytes <= kFineLimit)
        return bytes == 0 ? 1 : static_cast<unsigned>((bytes + kAlign - 1) / kAlign);
    if (bytes > CRendererMemory::kLargestPooled)
        return kLargeClass;
    const unsigned power = HighestBit(bytes - 1);  // 2^power < bytes <= 2^(power + 1)
    const size_t quarter = static_cast<size_t>(1) << (power - 2);
    const unsigned step = static_cast<unsigned>((bytes - 1 - (static_cast<size_t>(1) << power)) / quarter);
    return kFineClasses + 1 + (power - kCoarseFirstPower) * 4 + step;
}

size_t SizeOfClass(unsigned sizeClass) noexcept
{
    if (sizeClass <= kFineClasses)
        return sizeClass * kAlign;
    const unsigned coarse = sizeClass - kFineClasses - 1;
    const unsigned power = kCoarseFirstPower + coarse / 4;
    return (static_cast<size_t>(1) << power) + (coarse % 4 + 1) * (static_cast<size_t>(1) << (power - 2));
}

// Under the lock: a new block of bytes (header included) from the current region, or from a
// new one. The rest of a region too short for the block is left unused (less than the largest
// pooled block, of a megabyte).
char* Carve(size_t bytes) noexcept
{
    if (static_cast<size_t>(g_regionEnd - g_regionNext) < bytes) {
        void* region = ::VirtualAlloc(nullptr, kRegionBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (!region)
            return nullptr;
        g_regionNext = static_cast<char*>(region);
        g_regionEnd = g_regionNext + kRegionBytes;
    }
    char* block = g_regionNext;
    g_regionNext += bytes;
    return block;
}

} // namespace

size_t CRendererMemory::BlockSize(size_t bytes) noexcept
{
    const unsigned sizeClass = ClassOf(bytes);
    return sizeClass == kLargeClass ? bytes : SizeOfClass(sizeClass);
}

void* CRendererMemory::Allocate(size_t bytes) noexcept
{
    const unsigned sizeClass = ClassOf(bytes);
    if (sizeClass == kLargeClass) {
        if (bytes > SIZE_MAX - kHeader)
            return nullptr;
        char* header = static_cast<char*>(_aligned_malloc(bytes + kHeader, kAlign));
        if (!header)
            return nullptr;
        ClassField(header) = kLargeClass;
        return header + kHeader;
    }
    char* header = nullptr;
    {
        CLock lock;
        if (FreeBlock* block = g_free[sizeClass]) {
            g_free[sizeClass] = block->next;
            header = reinterpret_cast<char*>(block) - kHeader;
        } else {
            header = Carve(SizeOfClass(sizeClass) + kHeader);
        }
    }
    if (!header)
        return nullptr;
    ClassField(header) = sizeClass;
    return header + kHeader;
}

void CRendererMemory::Free(void* block) noexcept
{
    if (!block)
        return;
    char* header = static_cast<char*>(block) - kHeader;
    const size_t sizeClass = ClassField(header);
    if (sizeClass == kLargeClass) {
        _aligned_free(header);
        return;
    }
    FreeBlock* given = static_cast<FreeBlock*>(block);
    CLock lock;
    given->next = g_free[sizeClass];
    g_free[sizeClass] = given;
}
