#include "animation/YFCurveBlockPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

using yfcurve::BlockPool;

TEST(YFCurveBlockPoolTest, BlocksAreZeroFilledWhenHandedOutAgain)
{
    BlockPool pool;
    std::vector<void*> blocks(300);
    ASSERT_EQ(pool.Take(blocks.data(), 300), 300);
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
    const int slabs = static_cast<int>(BlockPool::kRetainedBytes / BlockPool::kSlabBytes) + 8;
    std::vector<void*> blocks(static_cast<size_t>(slabs) * BlockPool::kBlocksPerSlab);
    ASSERT_EQ(pool.Take(blocks.data(), static_cast<int>(blocks.size())), static_cast<int>(blocks.size()));
    EXPECT_EQ(pool.GetSlabBytes(), static_cast<size_t>(slabs) * BlockPool::kSlabBytes);
    // Null entries are skipped.
    blocks.push_back(nullptr);
    pool.Give(blocks.data(), static_cast<int>(blocks.size()));
    EXPECT_EQ(pool.GetBlocksInUse(), 0);
    EXPECT_EQ(pool.GetRetainedBytes(), BlockPool::kRetainedBytes);
    EXPECT_EQ(pool.GetSlabBytes(), BlockPool::kRetainedBytes);
}

TEST(YFCurveBlockPoolTest, ThreadsShareThePool)
{
    BlockPool pool;
    std::vector<std::thread> threads;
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
    EXPECT_EQ(distinct.size(), 400u);
    EXPECT_EQ(pool.GetBlocksInUse(), 400);
    for (std::vector<void*>& h : held)
        pool.Give(h.data(), static_cast<int>(h.size()));
    EXPECT_EQ(pool.GetBlocksInUse(), 0);
}

} // namespace
