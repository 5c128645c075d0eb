#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "kernel/YSmallBlockPool.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace {

TEST(YSmallBlockPool, HandsBackTheLastBlockGivenOfItsClass)
{
    // 65 and 72 bytes are one class; 80 is the next.
    void* first = YSmallBlockPool::Take(72);
    ASSERT_NE(first, nullptr);
    YSmallBlockPool::Give(first, 72);
    EXPECT_EQ(YSmallBlockPool::Take(65), first);
    void* other = YSmallBlockPool::Take(80);
    EXPECT_NE(other, first);
    YSmallBlockPool::Give(first, 65);
    YSmallBlockPool::Give(other, 80);
}

TEST(YSmallBlockPool, BlocksOfAClassLieSideBySideAlignedToTheirSize)
{
    const struct {
        size_t size;
        uintptr_t alignment;
    } kCases[] = {{72, 8}, {96, 16}, {8, 8}, {256, 16}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.size);
        // Enough blocks to need a second slab: each is whole and apart.
        const size_t count = 2 * YSmallBlockPool::kSlabBytes / c.size;
        std::vector<unsigned char*> blocks;
        for (size_t i = 0; i < count; ++i) {
            auto* block = static_cast<unsigned char*>(YSmallBlockPool::Take(c.size));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.alignment, 0u);
            std::memset(block, static_cast<int>(i), c.size);
            blocks.push_back(block);
        }
        // Cut one after the other, save where a slab ends (or an earlier
        // test's block came back first).
        size_t adjacent = 0;
        for (size_t i = 1; i < count; ++i)
            adjacent += blocks[i] - blocks[i - 1] == static_cast<ptrdiff_t>(c.size) ? 1 : 0;
        EXPECT_GE(adjacent, count - 4);
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(blocks[i][c.size - 1], static_cast<unsigned char>(i));
        EXPECT_EQ(std::set<unsigned char*>(blocks.begin(), blocks.end()).size(), count);
        for (unsigned char* block : blocks)
            YSmallBlockPool::Give(block, c.size);
    }
}

TEST(YSmallBlockPool, LargerSizesAndNullGoPastTheSlabs)
{
    const size_t slabs = YSmallBlockPool::GetSlabCount();
    for (size_t size : {YSmallBlockPool::kLargest + 1, size_t{4096}}) {
        auto* block = static_cast<unsigned char*>(YSmallBlockPool::Take(size));
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xA5, size);
        YSmallBlockPool::Give(block, size);
    }
    YSmallBlockPool::Give(nullptr, 72);
    EXPECT_EQ(YSmallBlockPool::GetSlabCount(), slabs);
}

// A block given back reads as poisoned to AddressSanitizer until it is
// handed out again, so a use after release is reported.
TEST(YSmallBlockPool, GivenBackBlocksArePoisonedUntilTakenAgain)
{
#if defined(__SANITIZE_ADDRESS__)
    auto* block = static_cast<unsigned char*>(YSmallBlockPool::Take(200));
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(__asan_address_is_poisoned(block));
    EXPECT_FALSE(__asan_address_is_poisoned(block + 199));
    YSmallBlockPool::Give(block, 200);
    EXPECT_TRUE(__asan_address_is_poisoned(block));
    EXPECT_TRUE(__asan_address_is_poisoned(block + 199));
    EXPECT_EQ(YSmallBlockPool::Take(200), block);
    EXPECT_FALSE(__asan_address_is_poisoned(block + 199));
    YSmallBlockPool::Give(block, 200);
#else
    GTEST_SKIP() << "built without AddressSanitizer";
#endif
}

// The leak checker sees what a block in use points to: a heap block
// reachable only through a pool block is not a leak.
TEST(YSmallBlockPool, HeapBlocksHeldByAPoolBlockAreNotLeaks)
{
#if defined(__SANITIZE_ADDRESS__)
    auto** holder = static_cast<int**>(YSmallBlockPool::Take(sizeof(int*)));
    ASSERT_NE(holder, nullptr);
    *holder = new int(7);
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
    delete *holder;
    YSmallBlockPool::Give(holder, sizeof(int*));
#else
    GTEST_SKIP() << "built without AddressSanitizer";
#endif
}

// Slabs whose blocks have all come back are kept up to the retained bytes,
// serve any class, and beyond that go back to the system.
TEST(YSmallBlockPool, EmptySlabsBeyondTheRetainedBytesGoBack)
{
    constexpr size_t kSize = 256;
    constexpr size_t kExtraSlabs = 8;
    const size_t count =
        (YSmallBlockPool::kRetainedBytes / YSmallBlockPool::kSlabBytes + kExtraSlabs) * (YSmallBlockPool::kSlabBytes / kSize);
    std::vector<void*> blocks(count);
    for (void*& block : blocks) {
        block = YSmallBlockPool::Take(kSize);
        ASSERT_NE(block, nullptr);
    }
    const size_t peak = YSmallBlockPool::GetSlabCount();
    for (void* block : blocks)
        YSmallBlockPool::Give(block, kSize);
    EXPECT_EQ(YSmallBlockPool::GetRetainedBytes(), YSmallBlockPool::kRetainedBytes);
    EXPECT_GE(peak - YSmallBlockPool::GetSlabCount(), kExtraSlabs);

    const size_t slabs = YSmallBlockPool::GetSlabCount();
    void* other = YSmallBlockPool::Take(40);
    EXPECT_EQ(YSmallBlockPool::GetSlabCount(), slabs);
    EXPECT_EQ(YSmallBlockPool::GetRetainedBytes(), YSmallBlockPool::kRetainedBytes - YSmallBlockPool::kSlabBytes);
    YSmallBlockPool::Give(other, 40);
    EXPECT_EQ(YSmallBlockPool::GetRetainedBytes(), YSmallBlockPool::kRetainedBytes);
}

// Threads take blocks, then give back the blocks another thread took while
// taking new ones: each block has one holder at a time and keeps what its
// holder wrote.
TEST(YSmallBlockPool, ThreadsGiveBackBlocksOtherThreadsTook)
{
    constexpr int kThreads = 4;
    constexpr size_t kBlocks = 20000;
    constexpr size_t kSize = 72;
    std::vector<std::vector<unsigned char*>> first(kThreads), second(kThreads);
    std::vector<int> intact(kThreads, 1);
    auto take = [&](std::vector<unsigned char*>& into, int t) {
        auto* block = static_cast<unsigned char*>(YSmallBlockPool::Take(kSize));
        if (!block)
            return;
        std::memset(block, t + 1, kSize);
        into.push_back(block);
    };
    auto run = [&](auto&& step) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(step, t);
        for (std::thread& thread : threads)
            thread.join();
    };
    run([&](int t) {
        for (size_t i = 0; i < kBlocks; ++i)
            take(first[static_cast<size_t>(t)], t);
    });
    run([&](int t) {
        const int from = (t + 1) % kThreads;
        for (unsigned char* block : first[static_cast<size_t>(from)]) {
            if (block[0] != from + 1 || block[kSize - 1] != from + 1)
                intact[static_cast<size_t>(t)] = 0;
            YSmallBlockPool::Give(block, kSize);
            take(second[static_cast<size_t>(t)], t);
        }
    });
    std::set<unsigned char*> distinct;
    for (int t = 0; t < kThreads; ++t) {
        const auto& blocks = second[static_cast<size_t>(t)];
        EXPECT_EQ(first[static_cast<size_t>(t)].size(), kBlocks);
        EXPECT_EQ(blocks.size(), kBlocks);
        EXPECT_TRUE(intact[static_cast<size_t>(t)]) << t;
        for (unsigned char* block : blocks) {
            if (block[0] != t + 1 || block[kSize - 1] != t + 1)
                ADD_FAILURE() << "block of thread " << t << " overwritten";
            distinct.insert(block);
            YSmallBlockPool::Give(block, kSize);
        }
    }
    EXPECT_EQ(distinct.size(), kThreads * kBlocks);
}

} // namespace
