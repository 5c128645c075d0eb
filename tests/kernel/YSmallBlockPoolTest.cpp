#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "kernel/YSmallBlockPool.h"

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

} // namespace
