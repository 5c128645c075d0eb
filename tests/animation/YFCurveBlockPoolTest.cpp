/*
 * Checks the block pool through Take, Give and its counters: blocks come zero-filled and distinct,
 * addresses that are not on loan are refused, and memory above the retention is released. Each
 * test builds its own pool and, when its assertions hold, gives back what it took. Two tests also
 * flip global allocation switches from the support header, which must be off again before later
 * code allocates.
 */
#include "animation/YFCurveBlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "support/CountingAllocator.h"

namespace {

using yfcurve::BlockPool;

TEST(YFCurveBlockPoolTest, BlocksAreZeroFilledWhenHandedOutAgain)
{
    BlockPool pool;
    std::vector<void*> blocks(300);
    ASSERT_EQ(pool.Take(blocks.data(), 300), 300);
    // Every byte is dirtied first, so zeros seen after the second Take must come from the pool's
    // own clearing and not from fresh memory.
    for (void* b : blocks)
        std::memset(b, 0xAB, BlockPool::kBlockBytes);
    pool.Give(blocks.data(), 300);
    EXPECT_EQ(pool.GetBlocksInUse(), 0);
    ASSERT_EQ(pool.Take(blocks.data(), 300), 300);
    const std::vector<char> zero(BlockPool::kBlockBytes, 0);
    for (void* b : blocks)
        EXPECT_EQ(std::memcmp(b, zero.data(), zero.size()), 0);
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), 300u);
    pool.Give(blocks.data(), 300);
}

TEST(YFCurveBlockPoolTest, FreedMemoryBeyondTheRetentionIsGivenBack)
{
    BlockPool pool;
    // Eight slabs above the retention, so that giving everything back must release some and still
    // keep the retained amount.
    const int slabs = static_cast<int>(BlockPool::kRetainedBytes / BlockPool::kSlabBytes) + 8;
    std::vector<void*> blocks(static_cast<size_t>(slabs) * BlockPool::kBlocksPerSlab);
    ASSERT_EQ(pool.Take(blocks.data(), static_cast<int>(blocks.size())), static_cast<int>(blocks.size()));
    EXPECT_EQ(pool.GetSlabBytes(), static_cast<size_t>(slabs) * BlockPool::kSlabBytes);
    // Null entries are skipped. Giving back allocates nothing, not even
    // while slabs go back to the system (curves do it from destructors).
    blocks.push_back(nullptr);
    // The null entry is appended before watching starts, since push_back may reallocate, and
    // watching ends before the checks so that only Give is measured.
    gLargestAllocation = 0;
    gWatchAllocations = true;
    pool.Give(blocks.data(), static_cast<int>(blocks.size()));
    gWatchAllocations = false;
    EXPECT_EQ(gLargestAllocation, 0u);
    EXPECT_EQ(pool.GetBlocksInUse(), 0);
    EXPECT_EQ(pool.GetRetainedBytes(), BlockPool::kRetainedBytes);
    EXPECT_EQ(pool.GetSlabBytes(), BlockPool::kRetainedBytes);
}

TEST(YFCurveBlockPoolTest, WhatThePoolIsNotLendingOutIsNotTakenBack)
{
    BlockPool pool;
    BlockPool other;
    void* mine[2] = {};
    void* theirs = nullptr;
    ASSERT_EQ(pool.Take(mine, 2), 2);
    ASSERT_EQ(other.Take(&theirs, 1), 1);
    char* const block = static_cast<char*>(mine[1]);
    // Clearing the low address bits finds the slab's start, which needs slabs aligned to a
    // power-of-two size. With a size of 0x1000, for example, 0x7340 would become 0x7000.
    char* const slab = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(block) & ~(BlockPool::kSlabBytes - 1));
    int local = 0;
    struct Case {
        const char* what;
        void* address;
    };
    // The last case relies on blocks being lent in ascending order: with two on loan, the one
    // after mine[1] is still free.
    const Case cases[] = {
        {"another pool's block", theirs},
        {"an address outside every slab", &local},
        {"an address inside a block", block + 8},
        {"the slab's own first block", slab},
        {"a block never handed out", block + BlockPool::kBlockBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pool.Give(&c.address, 1);
        // An unchanged count of 2 shows that the address was ignored.
        EXPECT_EQ(pool.GetBlocksInUse(), 2);
    }
    // A block given twice comes back once, and is handed out once.
    void* const twice[2] = {block, block};
    // The count must fall from 2 to 1, not 0. Had the block been listed as free twice, the next
    // Take could return it in both entries.
    pool.Give(twice, 2);
    EXPECT_EQ(pool.GetBlocksInUse(), 1);
    void* again[2] = {};
    ASSERT_EQ(pool.Take(again, 2), 2);
    EXPECT_NE(again[0], again[1]);
    EXPECT_EQ(pool.GetBlocksInUse(), 3);
    pool.Give(again, 2);
    // Only mine[0] is given here, because mine[1] already went back above. The count goes from 3
    // to 1 with the pair, then to 0.
    pool.Give(mine, 1);
    other.Give(&theirs, 1);
    EXPECT_EQ(pool.GetBlocksInUse(), 0);
    EXPECT_EQ(other.GetBlocksInUse(), 0);
}

TEST(YFCurveBlockPoolTest, BlocksGivenBackInAnyOrderAreHandedOutOnceEach)
{
    // Two slabs wholly handed out: blocks given back out of order are all
    // handed out again, each once and zero-filled, and no slab is added.
    BlockPool pool;
    const int count = 2 * BlockPool::kBlocksPerSlab;
    std::vector<void*> blocks(static_cast<size_t>(count));
    ASSERT_EQ(pool.Take(blocks.data(), count), count);
    std::vector<void*> back;
    // Every third index is scattered by a multiplication modulo count. As 7919 is prime, distinct
    // indices stay distinct unless count is a multiple of it, which the size check below would
    // expose.
    for (int i = 0; i < count; i += 3)
        back.push_back(blocks[static_cast<size_t>((i * 7919) % count)]);
    std::set<void*> expected(back.begin(), back.end());
    ASSERT_EQ(expected.size(), back.size());
    for (void* b : back)
        std::memset(b, 0x5A, BlockPool::kBlockBytes);
    pool.Give(back.data(), static_cast<int>(back.size()));
    std::vector<void*> again(back.size());
    ASSERT_EQ(pool.Take(again.data(), static_cast<int>(again.size())), static_cast<int>(again.size()));
    EXPECT_EQ(std::set<void*>(again.begin(), again.end()), expected);
    const std::vector<char> zero(BlockPool::kBlockBytes, 0);
    for (void* b : again)
        EXPECT_EQ(std::memcmp(b, zero.data(), zero.size()), 0);
    EXPECT_EQ(pool.GetSlabBytes(), 2 * BlockPool::kSlabBytes);
    // A block given back below those just handed out is found again.
    pool.Give(blocks.data(), 1);
    void* first = nullptr;
    ASSERT_EQ(pool.Take(&first, 1), 1);
    // All other blocks of both slabs are on loan, so blocks[0] is the only one that can be
    // returned without a new slab.
    EXPECT_EQ(first, blocks[0]);
    pool.Give(blocks.data(), count);
    EXPECT_EQ(pool.GetBlocksInUse(), 0);
}

TEST(YFCurveBlockPoolTest, NoMemoryForItsTablesMeansNoBlocks)
{
    BlockPool pool;
    void* block = nullptr;
    int taken = -1;
    gFailAllocations = true;
    // The catch lets the switch be turned off even if Take throws. In that case taken keeps its -1
    // and the check for 0 fails, so failure has to be reported by the return value.
    try {
        taken = pool.Take(&block, 1);
    } catch (...) {
    }
    gFailAllocations = false;
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(pool.GetSlabBytes(), 0u);
    // The same pool must work once memory is available again, so the failed call may not leave it
    // half set up.
    ASSERT_EQ(pool.Take(&block, 1), 1);
    pool.Give(&block, 1);
}

TEST(YFCurveBlockPoolTest, ThreadsShareThePool)
{
    BlockPool pool;
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread can fill its own element without a lock and
    // without the outer vector moving.
    std::vector<std::vector<void*>> held(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&pool, &held, t] {
            std::vector<void*> blocks(50);
            for (int round = 0; round < 200; ++round) {
                if (pool.Take(blocks.data(), 50) != 50)
                    return;
                for (void* b : blocks)
                    std::memset(b, t + 1, BlockPool::kBlockBytes);
                pool.Give(blocks.data(), 50);
            }
            // These 100 blocks stay on loan after the thread ends, so blocks of different threads
            // can be compared. A thread that fails leaves its list empty, which the size check
            // after the joins reports.
            held[static_cast<size_t>(t)].resize(100);
            if (pool.Take(held[static_cast<size_t>(t)].data(), 100) != 100)
                held[static_cast<size_t>(t)].clear();
        });
    }
    for (std::thread& t : threads)
        t.join();
    std::set<void*> distinct;
    for (const std::vector<void*>& h : held) {
        ASSERT_EQ(h.size(), 100u);
        distinct.insert(h.begin(), h.end());
    }
    // Four threads with 100 blocks each: fewer than 400 distinct addresses would mean that one
    // block was lent to two holders.
    EXPECT_EQ(distinct.size(), 400u);
    EXPECT_EQ(pool.GetBlocksInUse(), 400);
    // The main thread returns blocks that other threads took, so a loan must not be tied to the
    // thread that made it.
    for (std::vector<void*>& h : held)
        pool.Give(h.data(), static_cast<int>(h.size()));
    EXPECT_EQ(pool.GetBlocksInUse(), 0);
}

} // namespace
