// Blocks of whole pages taken from the system.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "platform/PageBlock.h"

namespace {

// Small and large blocks (the latter asked for large pages) come zeroed and
// writable to their last byte.
TEST(PageBlockTest, GivesZeroedWritableBlocksOfEverySize)
{
    for (const uint64_t size : {uint64_t{1}, uint64_t{4097}, uint64_t{(2u << 20) + 3}, uint64_t{(5u << 20) + 1}}) {
        SCOPED_TRACE(size);
        platform::PageBlock block;
        ASSERT_TRUE(block.Allocate(size));
        ASSERT_NE(block.Data(), nullptr);
        EXPECT_EQ(block.Size(), size);
        EXPECT_EQ(block.Data()[0], 0);
        EXPECT_EQ(block.Data()[size - 1], 0);
        block.Data()[0] = 1;
        block.Data()[size - 1] = 2;
        EXPECT_EQ(block.Data()[size - 1], 2);
    }
}

// A large block starts on a large-page boundary; blocks given back and
// taken again in turn (the trimmed edges, the whole block) leave every
// byte of the next one usable.
TEST(PageBlockTest, LargeBlocksStartOnALargePageBoundary)
{
    constexpr uint64_t kLarge = 2u << 20;
    for (int round = 0; round < 8; ++round) {
        platform::PageBlock block;
        const uint64_t size = kLarge * (1 + round % 3) + static_cast<uint64_t>(round) * 4099;
        ASSERT_TRUE(block.Allocate(size));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block.Data()) % kLarge, 0u) << size;
        block.Data()[size - 1] = 1;
        platform::PageBlock small;
        ASSERT_TRUE(small.Allocate(100));
        small.Data()[99] = 2;
        block.Release();
        EXPECT_EQ(small.Data()[99], 2);
    }
}

TEST(PageBlockTest, EmptyReleasedAndMovedBlocks)
{
    platform::PageBlock block;
    ASSERT_TRUE(block.Allocate(0));
    EXPECT_EQ(block.Data(), nullptr);
    EXPECT_EQ(block.Size(), 0u);
    ASSERT_TRUE(block.Allocate(100));
    block.Data()[99] = 7;
    platform::PageBlock moved(std::move(block));
    EXPECT_EQ(block.Data(), nullptr);
    EXPECT_EQ(moved.Data()[99], 7);
    platform::PageBlock assigned;
    ASSERT_TRUE(assigned.Allocate(10));
    assigned = std::move(moved);
    EXPECT_EQ(assigned.Size(), 100u);
    EXPECT_EQ(assigned.Data()[99], 7);
    assigned.Release();
    EXPECT_EQ(assigned.Data(), nullptr);
    EXPECT_EQ(assigned.Size(), 0u);
}

} // namespace
