// Buffers the bytes of a file pass through, kept for the next one.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "kernel/YIOBuffer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr size_t kMaxKept = YIOBuffer::kMaxKeptBytes;

// The buffers kept so far are taken (and held until the end of the scope),
// so that a test starts with none kept.
struct NoKeptBuffers {
    NoKeptBuffers()
    {
        for (YIOBuffer& b : held)
            EXPECT_TRUE(b.Allocate(1));
    }
    YIOBuffer held[2];
};

// A buffer given back is taken again by the next buffer it holds, with the
// bytes it held (its memory stays as it was), once only; a larger one, and
// one larger than kMaxKeptBytes given back, get new storage.
TEST(YIOBufferTest, BufferGivenBackIsTakenAgainWhenItHoldsTheNext)
{
    const NoKeptBuffers none;
    YIOBuffer first;
    ASSERT_TRUE(first.Allocate(4096));
    unsigned char* const address = first.Data();
    EXPECT_EQ(first.Size(), 4096u);
    first.Data()[0] = 1;
    first.Data()[4095] = 2;
    first.Release();
    EXPECT_EQ(first.Data(), nullptr);
    EXPECT_EQ(first.Size(), 0u);

    YIOBuffer larger;
    ASSERT_TRUE(larger.Allocate(4097));
    EXPECT_NE(larger.Data(), address);
    YIOBuffer again;
    ASSERT_TRUE(again.Allocate(100));
    EXPECT_EQ(again.Data(), address);
    EXPECT_EQ(again.Size(), 100u);
    EXPECT_EQ(again.Data()[0], 1);
    YIOBuffer other;
    ASSERT_TRUE(other.Allocate(100));
    EXPECT_NE(other.Data(), address);

    YIOBuffer huge;
    ASSERT_TRUE(huge.Allocate(kMaxKept + 1));
    unsigned char* const hugeAddress = huge.Data();
    huge.Data()[kMaxKept] = 3;
    huge.Release();
    YIOBuffer afterHuge;
    ASSERT_TRUE(afterHuge.Allocate(kMaxKept + 1));
    EXPECT_TRUE(afterHuge.Data() != hugeAddress || afterHuge.Data()[kMaxKept] != 3);
}

// Two buffers are kept at most: a buffer takes the smallest that holds it;
// one given back when two are kept replaces the smaller if it is larger,
// else is freed.
TEST(YIOBufferTest, KeepsTheTwoLargestAndTakesTheSmallestThatFits)
{
    const NoKeptBuffers none;
    const size_t sizes[4] = {2000, 4000, 8000, 1000};
    YIOBuffer buffers[4];
    unsigned char* address[4];
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(buffers[i].Allocate(sizes[i]));
        address[i] = buffers[i].Data();
        buffers[i].Data()[0] = static_cast<unsigned char>(i + 1);
    }
    for (YIOBuffer& b : buffers)
        b.Release(); // kept: 2000 and 4000, then 8000 in place of 2000; 1000 is not
    YIOBuffer small, large;
    ASSERT_TRUE(small.Allocate(1000));
    ASSERT_TRUE(large.Allocate(1000));
    EXPECT_EQ(small.Data(), address[1]);
    EXPECT_EQ(large.Data(), address[2]);
    EXPECT_EQ(small.Data()[0], 2);
    EXPECT_EQ(large.Data()[0], 3);
}

// A discarded buffer is never taken again; moving hands the storage over,
// and the buffer moved into gives it back when it dies.
TEST(YIOBufferTest, DiscardedBufferIsNeverKeptAndMovedOneIsGivenBack)
{
    const NoKeptBuffers none;
    {
        YIOBuffer kept, secret;
        ASSERT_TRUE(kept.Allocate(4096));
        ASSERT_TRUE(secret.Allocate(64));
        unsigned char* const keptAddress = kept.Data();
        kept.Release();
        secret.Data()[0] = 0x5A;
        secret.Discard();
        EXPECT_EQ(secret.Data(), nullptr);
        // Kept, the smaller discarded buffer would be taken first.
        YIOBuffer next;
        ASSERT_TRUE(next.Allocate(64));
        EXPECT_EQ(next.Data(), keptAddress);
    }
    const NoKeptBuffers none2;
    YIOBuffer source;
    ASSERT_TRUE(source.Allocate(500));
    unsigned char* const address = source.Data();
    {
        YIOBuffer target(std::move(source));
        EXPECT_EQ(source.Data(), nullptr);
        EXPECT_EQ(target.Data(), address);
        YIOBuffer assigned;
        assigned = std::move(target);
        EXPECT_EQ(assigned.Data(), address);
        EXPECT_EQ(assigned.Size(), 500u);
    }
    YIOBuffer again;
    ASSERT_TRUE(again.Allocate(500));
    EXPECT_EQ(again.Data(), address);
}

// Threads reading or writing files at once take and give back buffers at
// once: none is ever handed to two of them.
TEST(YIOBufferTest, ThreadsNeverShareABuffer)
{
    const NoKeptBuffers none;
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            const unsigned char mark = static_cast<unsigned char>(t + 1);
            for (int r = 0; r < kRounds; ++r) {
                const size_t size = 64 + static_cast<size_t>((r + t) % 4) * 64;
                YIOBuffer buffer;
                if (!buffer.Allocate(size)) {
                    ++failures;
                    return;
                }
                std::memset(buffer.Data(), mark, size);
                std::this_thread::yield();
                for (size_t i = 0; i < size; ++i) {
                    if (buffer.Data()[i] != mark) {
                        ++failures;
                        return;
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

#if defined(__SANITIZE_ADDRESS__)
// The address checker sees a kept buffer's bytes past the size asked for,
// and a buffer once given back, as it sees a heap block's overrun and a use
// after free.
TEST(YIOBufferTest, OverrunAndUseOnceGivenBackAreCaught)
{
    const NoKeptBuffers none;
    YIOBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(4096));
    unsigned char* const p = buffer.Data();
    buffer.Release();
    EXPECT_TRUE(__asan_address_is_poisoned(p));
    EXPECT_DEATH(p[0] = 1, "use-after-poison");
    YIOBuffer again;
    ASSERT_TRUE(again.Allocate(100));
    ASSERT_EQ(again.Data(), p);
    EXPECT_FALSE(__asan_address_is_poisoned(p + 99));
    EXPECT_TRUE(__asan_address_is_poisoned(p + 100));
}
#endif

} // namespace
