// The renderer's memory for its C++ objects: every block is at least as large as asked, aligned,
// apart from every other block alive, and given again once given back, from any thread.
#include "CRendererMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Sizes at the edges of the classes: the fine steps, the first coarse one, the last pooled one
// and past it.
const size_t kEdgeSizes[] = { 0, 1, 15, 16, 17, 1008, 1009, 1024, 1025, 1280, 1281, 2047, 2048, 2049, 40000, 65535,
    65536, 65537, 300000 };

bool Aligned(const void* block)
{
    return reinterpret_cast<uintptr_t>(block) % 16 == 0;
}

void Fill(void* block, size_t bytes, unsigned char mark)
{
    std::memset(block, mark, bytes);
}

bool Holds(const void* block, size_t bytes, unsigned char mark)
{
    const unsigned char* p = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < bytes; ++i)
        if (p[i] != mark)
            return false;
    return true;
}

} // namespace

TEST(WkeRendererMemory, EveryBlockIsAsLargeAsAskedAlignedAndApartFromTheOthers)
{
    size_t lastSize = 0;
    for (size_t bytes : kEdgeSizes) {
        const size_t size = CRendererMemory::BlockSize(bytes);
        EXPECT_GE(size, bytes) << bytes;
        EXPECT_GE(size, lastSize) << "sizes out of order at " << bytes;
        // A class wastes at most a quarter of its size (or one step of the fine classes).
        EXPECT_LE(size, bytes + bytes / 4 + 16) << bytes;
        lastSize = size;
    }

    struct Live {
        void* block;
        size_t bytes;
        unsigned char mark;
    };
    std::vector<Live> live;
    unsigned char mark = 1;
    for (int round = 0; round < 3; ++round) {
        for (size_t bytes : kEdgeSizes) {
            void* block = CRendererMemory::Allocate(bytes);
            ASSERT_NE(block, nullptr) << bytes;
            EXPECT_TRUE(Aligned(block)) << bytes;
            Fill(block, bytes, mark);
            live.push_back({ block, bytes, mark++ });
        }
    }
    for (const Live& one : live)
        EXPECT_TRUE(Holds(one.block, one.bytes, one.mark)) << "a block of " << one.bytes << " was written by another";
    for (const Live& one : live)
        CRendererMemory::Free(one.block);
    CRendererMemory::Free(nullptr);
}

TEST(WkeRendererMemory, ABlockGivenBackIsGivenAgainToItsSize)
{
    for (size_t bytes : { static_cast<size_t>(24), static_cast<size_t>(1500), CRendererMemory::kLargestPooled }) {
        void* first = CRendererMemory::Allocate(bytes);
        ASSERT_NE(first, nullptr);
        CRendererMemory::Free(first);
        void* again = CRendererMemory::Allocate(bytes - 1);
        EXPECT_EQ(again, first) << bytes;
        CRendererMemory::Free(again);
    }
}

TEST(WkeRendererMemory, ASizeNoMemoryHoldsIsRefusedNotWrappedAround)
{
    for (size_t bytes : { SIZE_MAX, SIZE_MAX - 8, SIZE_MAX / 2 })
        EXPECT_EQ(CRendererMemory::Allocate(bytes), nullptr) << bytes;
}

TEST(WkeRendererMemory, ThreadsAllocatingAndFreeingAtOnceKeepTheirBlocks)
{
    const int kThreads = 4;
    const int kRounds = 20000;
    std::atomic<int> damaged { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &damaged] {
            const unsigned char mark = static_cast<unsigned char>(0x40 + t);
            std::vector<std::pair<void*, size_t>> held;
            for (int i = 0; i < kRounds; ++i) {
                const size_t bytes = 8 + static_cast<size_t>((i * 37 + t * 11) % 3000);
                void* block = CRendererMemory::Allocate(bytes);
                if (!block) {
                    ++damaged;
                    return;
                }
                Fill(block, bytes, mark);
                held.emplace_back(block, bytes);
                // Given back out of order, some of them by the next rounds.
                if (held.size() > 64 || i % 3 == 0) {
                    const size_t k = static_cast<size_t>(i) % held.size();
                    if (!Holds(held[k].first, held[k].second, mark))
                        ++damaged;
                    CRendererMemory::Free(held[k].first);
                    held.erase(held.begin() + static_cast<std::ptrdiff_t>(k));
                }
            }
            for (const auto& one : held) {
                if (!Holds(one.first, one.second, mark))
                    ++damaged;
                CRendererMemory::Free(one.first);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(damaged.load(), 0);
}
