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

// A large block given back is taken again by the next block asked for to
// be filled when it fits, its pages writable to the last byte; a block asked
// for zeroed never takes it, and one that does not fit gets a fresh block.
TEST(PageBlockTest, LargeBlockGivenBackIsTakenAgainForFilling)
{
    constexpr uint64_t kLarge = 2u << 20;
    const uint64_t size = 3 * kLarge + 5;
    platform::PageBlock first;
    ASSERT_TRUE(first.AllocateForFill(size));
    unsigned char* const address = first.Data();
    first.Data()[0] = 1;
    first.Data()[size - 1] = 2;
    first.Release();

    platform::PageBlock zeroed;
    ASSERT_TRUE(zeroed.Allocate(size));
    EXPECT_EQ(zeroed.Data()[0], 0);
    EXPECT_EQ(zeroed.Data()[size - 1], 0);

    platform::PageBlock tooLarge;
    ASSERT_TRUE(tooLarge.AllocateForFill(4 * kLarge));
    EXPECT_NE(tooLarge.Data(), address);
    tooLarge.Data()[4 * kLarge - 1] = 3;
    platform::PageBlock tooSmall;
    ASSERT_TRUE(tooSmall.AllocateForFill(kLarge));
    EXPECT_NE(tooSmall.Data(), address);
    tooSmall.Data()[kLarge - 1] = 4;

    platform::PageBlock again;
    ASSERT_TRUE(again.AllocateForFill(size - 100));
    EXPECT_EQ(again.Data(), address);
    EXPECT_EQ(again.Size(), size - 100);
    again.Data()[0] = 5;
    again.Data()[size - 101] = 6;
    EXPECT_EQ(again.Data()[0], 5);
    // Taken once only: the next one is a block of its own.
    platform::PageBlock other;
    ASSERT_TRUE(other.AllocateForFill(size - 100));
    EXPECT_NE(other.Data(), address);
    other.Data()[size - 101] = 7;
    EXPECT_EQ(again.Data()[size - 101], 6);
}

// A large block moved into another one (built or assigned) is given back
// whole when that one dies: it is kept and taken again for filling.
TEST(PageBlockTest, MovedLargeBlockIsGivenBackWhole)
{
    constexpr uint64_t kLarge = 2u << 20;
    const uint64_t size = 2 * kLarge + 7;
    for (const bool assign : {false, true}) {
        SCOPED_TRACE(assign ? "assigned" : "built");
        platform::PageBlock source;
        ASSERT_TRUE(source.AllocateForFill(size));
        unsigned char* const address = source.Data();
        source.Data()[size - 1] = 1;
        if (assign) {
            platform::PageBlock target;
            target = std::move(source);
        } else {
            platform::PageBlock target(std::move(source));
        }
        platform::PageBlock again;
        ASSERT_TRUE(again.AllocateForFill(size));
        EXPECT_EQ(again.Data(), address);
        again.Data()[size - 1] = 2;
    }
}

// A zeroed block (deciphered bytes are read into one) goes back to the
// system when given back: no later block takes it, so nothing it held stays
// in the process.
TEST(PageBlockTest, ZeroedBlockIsNeverKept)
{
    constexpr uint64_t kLarge = 2u << 20;
    const uint64_t size = 2 * kLarge + 9;
    platform::PageBlock kept;
    ASSERT_TRUE(kept.AllocateForFill(size));
    unsigned char* const keptAddress = kept.Data();
    kept.Release(); // now the kept block
    platform::PageBlock secret;
    ASSERT_TRUE(secret.Allocate(size));
    secret.Data()[0] = 0x5A;
    secret.Release();
    platform::PageBlock first, second;
    ASSERT_TRUE(first.AllocateForFill(size));
    ASSERT_TRUE(second.AllocateForFill(size));
    EXPECT_EQ(first.Data(), keptAddress); // the kept block, not the zeroed one
    EXPECT_NE(first.Data()[0], 0x5A);
    EXPECT_EQ(second.Data()[0], 0); // fresh pages (maybe at the same address)
}

} // namespace
