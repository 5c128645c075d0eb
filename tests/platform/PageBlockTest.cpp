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
