/*
 * Exercises the memory pool, the process-wide list of pools, the aligned allocation functions, the
 * lock-free block list and the system memory queries. The pool tests mostly pass a counting
 * allocator to Alloc and Free, so a request served from a free list shows up as a heap counter
 * that did not move. The pool's own byte and block totals are then checked beside those counters.
 * Most tests build their pool on the stack, while the pool list test works on global state and
 * tears the list down before it ends.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "kernel/YMemory.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Counts what reaches the heap so that tests see which requests the pool
// served from its lists.
class CountingAllocator : public YAllocator {
public:
    // The call is counted even when it fails. The size recorded is the one the pool asks for,
    // header and rounding included, not the caller's request.
    void* Alloc(size_t size) override
    {
        ++allocs;
        lastSize = size;
        return fail ? nullptr : YMallocAllocator::GetInstance().Alloc(size);
    }
    // Not counted and not affected by fail, so a resize done through here would leave allocs
    // unchanged.
    void* Realloc(void* pointer, size_t size) override { return YMallocAllocator::GetInstance().Realloc(pointer, size); }
    void Free(void* pointer) override
    {
        ++frees;
        YMallocAllocator::GetInstance().Free(pointer);
    }

    int allocs = 0;
    int frees = 0;
    size_t lastSize = 0;
    bool fail = false;
};

// Reads the class size from the first 4 bytes of the 8-byte header in front of the user pointer.
// The block must be in use: under ASan the header of a pooled free block is poisoned.
uint32_t HeaderClassSize(const void* user)
{
    uint32_t size;
    std::memcpy(&size, static_cast<const unsigned char*>(user) - 8, 4);
    return size;
}

TEST(YMemoryPool, SizeClassesRoundUpRequestPlusHeader)
{
    // The arguments are the maximum block size, the class shift, the alignment shift and the cap
    // in bytes. Shift 2 puts the classes 4 bytes apart, and a cap of 0 sets no limit on what is
    // kept.
    YMemoryPool pool(131072, 2, 0, 0);
    struct Case {
        size_t request;
        int64_t classSize;
    } cases[] = {
        {10, 20}, // 10 + 8 = 18 bytes: class 5 of 4-byte steps
        {0, 8},
        {1, 12},
        {8, 16},
        {131064, 131072},
    };
    // Each request grows by the 8-byte header and is then rounded up to a multiple of 4: 1 + 8 = 9
    // gives 12, while 8 + 8 = 16 stays as it is.
    for (const Case& c : cases)
        EXPECT_EQ(pool.GetClassSize(c.request), c.classSize) << c.request;

    CountingAllocator allocator;
    void* p = pool.Alloc(allocator, 10);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(allocator.lastSize, 20u);
    EXPECT_EQ(HeaderClassSize(p), 20u);
    // The usable size is the class size less the header, 20 - 8 = 12, so it can exceed the 10
    // bytes requested.
    EXPECT_EQ(YMemoryPool::GetUsableSize(p), 12u);
    EXPECT_EQ(pool.GetBytesHeld(), 20);
    EXPECT_EQ(pool.GetBlocksHeld(), 1);
    pool.Free(allocator, p);
}

TEST(YMemoryPool, FreedBlockIsHandedOutAgain)
{
    YMemoryPool pool(131072, 2, 0, 0);
    CountingAllocator allocator;
    void* first = pool.Alloc(allocator, 10);
    std::memset(first, 0xAB, 10);
    pool.Free(allocator, first);
    EXPECT_EQ(allocator.frees, 0);
    // Free lists are indexed by class size divided by the step: 20 >> 2 = 5.
    EXPECT_EQ(pool.GetFreeCount(5), 1);
    EXPECT_EQ(pool.GetBytesHeld(), 20); // still held, on the free list

    // 11 + 8 = 19 also rounds up to 20, so the block freed above fits.
    void* second = pool.Alloc(allocator, 11); // same class
    EXPECT_EQ(second, first);
    EXPECT_EQ(allocator.allocs, 1);
    EXPECT_EQ(pool.GetFreeCount(5), 0);
    // The list of class 5 is empty again, so this request has to reach the heap.
    void* third = pool.Alloc(allocator, 10);
    EXPECT_NE(third, second);
    EXPECT_EQ(allocator.allocs, 2);

    pool.Free(allocator, second);
    pool.Free(allocator, third);
    // The totals cover blocks in use as well as listed ones. Both blocks are freed first, so
    // nothing is held once the lists are emptied.
    pool.Clear();
    EXPECT_EQ(pool.GetBytesHeld(), 0);
    EXPECT_EQ(pool.GetBlocksHeld(), 0);
}

TEST(YMemoryPool, BlocksAtTheMaximumSizeBypassTheLists)
{
    YMemoryPool pool(64, 2, 0, 0);
    CountingAllocator allocator;
    // Two rounds are needed: had the first block been kept on a list, the second Alloc would reuse
    // it and allocs would stay at 1.
    for (int round = 0; round < 2; ++round) {
        void* p = pool.Alloc(allocator, 56); // class size 64: reaches the maximum
        ASSERT_NE(p, nullptr);
        pool.Free(allocator, p);
    }
    EXPECT_EQ(allocator.allocs, 2);
    EXPECT_EQ(allocator.frees, 2);
    EXPECT_EQ(pool.GetBytesHeld(), 0);
}

TEST(YMemoryPool, CapSendsFreedBlocksBackOnceExceeded)
{
    // The cap is 32 * 65,536 bytes, so exactly 32 of the blocks below fit under it.
    YMemoryPool pool(131072, 2, 0, 2097152);
    CountingAllocator allocator;
    // 33 blocks of 65,536 bytes: 2,162,688 bytes held, more than the cap.
    std::vector<void*> blocks;
    // Taking 8 off leaves room for the header, which makes the class size exactly 65,536.
    for (int i = 0; i < 33; ++i)
        blocks.push_back(pool.Alloc(allocator, 65536 - 8));
    // The cap does not refuse allocations; it is applied when a block is freed.
    EXPECT_EQ(pool.GetBytesHeld(), 33 * 65536);

    pool.Free(allocator, blocks[0]);
    EXPECT_EQ(allocator.frees, 1);
    EXPECT_EQ(pool.GetBytesHeld(), 32 * 65536);
    // Now at the cap exactly: the next one is kept.
    pool.Free(allocator, blocks[1]);
    EXPECT_EQ(allocator.frees, 1);
    EXPECT_EQ(pool.GetBytesHeld(), 32 * 65536);
    // The total no longer exceeds the cap, so these blocks stay on the list until Clear.
    for (size_t i = 2; i < blocks.size(); ++i)
        pool.Free(allocator, blocks[i]);
    pool.Clear();
    EXPECT_EQ(pool.GetBytesHeld(), 0);
}

TEST(YMemoryPool, AlignsUserPointers)
{
    // Alignment shift 6 asks for user pointers on 2^6 = 64 byte boundaries.
    YMemoryPool pool(4096, 2, 6, 0);
    CountingAllocator allocator;
    std::vector<void*> blocks;
    for (size_t size : {1, 7, 30, 100, 1000}) {
        void* p = pool.Alloc(allocator, size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
        // Alignment padding must not eat into the request. The memset that follows writes its full
        // length, so ASan would report a block that is too short.
        EXPECT_GE(YMemoryPool::GetUsableSize(p), size);
        std::memset(p, 1, size);
        blocks.push_back(p);
    }
    for (void* p : blocks)
        pool.Free(allocator, p);
    // The last block is the 1000-byte one; taken from its list, it must come back at the same
    // aligned address.
    void* again = pool.Alloc(allocator, 1000);
    EXPECT_EQ(again, blocks.back());
    pool.Free(allocator, again);
}

TEST(YMemoryPool, ReallocKeepsDataAndFailureKeepsOldBlock)
{
    YMemoryPool pool(131072, 2, 0, 0);
    CountingAllocator allocator;
    char* p = static_cast<char*>(pool.Alloc(allocator, 6));
    std::memcpy(p, "hello", 6);
    // The 16-byte class of the first block (6 + 8, rounded up) cannot hold 500 bytes, so the
    // contents have to move. From here on p must not be used.
    char* q = static_cast<char*>(pool.Realloc(allocator, p, 500));
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q, "hello");

    CountingAllocator failing;
    failing.fail = true;
    // No free block is large enough, so the pool must ask the allocator. The null result also
    // shows that it asks through Alloc, since Realloc of this allocator ignores fail.
    EXPECT_EQ(pool.Realloc(failing, q, 100000), nullptr);
    EXPECT_STREQ(q, "hello");
    pool.Free(allocator, q);
}

TEST(YMemoryPool, DetachedFreeReleasesBlocksOfADeletedPool)
{
    YMemoryPool* pool = new YMemoryPool(131072, 2, 3, 0);
    YMemoryPool* watched = pool;
    // The pool keeps the address of the variable and sets the variable to null when it is deleted,
    // so the variable must still exist then.
    pool->AddReleaseWatch(&watched);
    void* p = pool->Alloc(YMallocAllocator::GetInstance(), 40);
    // The block at p is still in use and survives its pool; it has to be released without one.
    delete pool;
    EXPECT_EQ(watched, nullptr);
    YMemoryPool::FreeDetached(YMallocAllocator::GetInstance(), p); // ASan checks the release

    void* q = YMemoryPool::AllocDetached(YMallocAllocator::GetInstance(), 10);
    EXPECT_GE(YMemoryPool::GetUsableSize(q), 10u);
    YMemoryPool::FreeDetached(YMallocAllocator::GetInstance(), q);
}

TEST(YMemoryPool, DetachedBlockFreedThroughAPoolIsNotCounted)
{
    YMemoryPool pool(131072, 2, 0, 0);
    CountingAllocator allocator;
    // Without the detached mark this block would land in class 5. Free must hand it to the
    // allocator and leave the totals alone, as subtracting a block that was never added would take
    // them below zero.
    void* detached = YMemoryPool::AllocDetached(allocator, 10);
    ASSERT_NE(detached, nullptr);
    pool.Free(allocator, detached);
    EXPECT_EQ(allocator.frees, 1);
    EXPECT_EQ(pool.GetFreeCount(5), 0);
    EXPECT_EQ(pool.GetBytesHeld(), 0);
    EXPECT_EQ(pool.GetBlocksHeld(), 0);
}

#if defined(__SANITIZE_ADDRESS__)
// A block on a free list stays with the pool, so the heap cannot see a use
// after Free: the pool poisons it until it is handed out again.
TEST(YMemoryPool, PooledFreeBlocksArePoisoned)
{
    YMemoryPool pool(131072, 2, 0, 0);
    CountingAllocator allocator;
    unsigned char* p = static_cast<unsigned char*>(pool.Alloc(allocator, 40));
    pool.Free(allocator, p);
    EXPECT_TRUE(__asan_address_is_poisoned(p));
    EXPECT_TRUE(__asan_address_is_poisoned(p - 8)); // header and link too
    // 40 + 8 = 48, and 48 >> 2 gives list 12.
    EXPECT_EQ(pool.GetFreeCount(pool.GetClassSize(40) >> 2), 1);
    // The death test runs the write in a child process, so the block stays intact here.
    EXPECT_DEATH(p[3] = 1, "use-after-poison");

    unsigned char* again = static_cast<unsigned char*>(pool.Alloc(allocator, 40));
    ASSERT_EQ(again, p);
    EXPECT_FALSE(__asan_address_is_poisoned(again));
    // The last requested byte is checked too, since unpoisoning must cover the whole request.
    EXPECT_FALSE(__asan_address_is_poisoned(again + 39));
    pool.Free(allocator, again);
    pool.Clear(); // frees poisoned blocks without a report
}
#endif

TEST(YMemoryPoolList, DefaultPoolAndReleaseRules)
{
    // The list may exist already: PoolListEnvironment in YObjectIdRegistryTest.cpp creates it
    // before the tests run when both files are in one program.
    if (!GetFirstMemoryPool()) {
        EXPECT_EQ(CreateMemoryPool(1024, 2, 0, 0), nullptr); // no list yet
    }
    ASSERT_TRUE(CreateMemoryPoolList());
    YMemoryPool* first = GetFirstMemoryPool();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetMaximumSize(), 131072);
    EXPECT_EQ(first->GetClassShift(), 2);
    EXPECT_EQ(first->GetAlignmentShift(), 0);
    EXPECT_EQ(first->GetCap(), 0);

    YMemoryPool* extra = CreateMemoryPool(1024, 3, 0, 0);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(GetMemoryPoolCount(), 2);
    // The first pool is the default one and cannot be released; the attempt changes nothing.
    EXPECT_FALSE(ReleaseMemoryPool(first));
    EXPECT_EQ(GetFirstMemoryPool(), first);
    EXPECT_EQ(GetMemoryPoolCount(), 2);

    // 16 + 8 = 24 is below this pool's maximum of 1024, so the freed block stays listed until
    // ClearMemoryPools reaches this pool as well.
    void* p = extra->Alloc(YMallocAllocator::GetInstance(), 16);
    extra->Free(YMallocAllocator::GetInstance(), p);
    ClearMemoryPools();
    EXPECT_EQ(extra->GetBytesHeld(), 0);

    YMemoryPool* watched = extra;
    extra->AddReleaseWatch(&watched);
    // The pool is gone after this call, so extra dangles and only watched may be read.
    EXPECT_TRUE(ReleaseMemoryPool(extra));
    EXPECT_EQ(watched, nullptr);
    EXPECT_EQ(GetMemoryPoolCount(), 1);

    // Pools still in the list are deleted with it; watchers learn of it.
    YMemoryPool* last = CreateMemoryPool(1024, 2, 0, 0);
    YMemoryPool* lastWatched = last;
    last->AddReleaseWatch(&lastWatched);
    DestroyMemoryPoolList();
    EXPECT_EQ(lastWatched, nullptr);
    EXPECT_EQ(GetFirstMemoryPool(), nullptr);
    EXPECT_EQ(GetMemoryPoolCount(), 0);
}

TEST(AlignedMalloc, AlignsAndReallocMovesData)
{
    for (size_t alignment : {1, 2, 16, 64, 4096}) {
        unsigned char* p = static_cast<unsigned char*>(AlignedMalloc(100, alignment));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
        for (int i = 0; i < 100; ++i)
            p[i] = static_cast<unsigned char>(i);
        // The new address must be aligned afresh, and the 100 old bytes must follow the block.
        unsigned char* q = static_cast<unsigned char*>(AlignedRealloc(p, 100000, alignment));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % alignment, 0u);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(q[i], i);
        q = static_cast<unsigned char*>(AlignedRealloc(q, 50, alignment));
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ(q[i], i);
        AlignedFree(q);
    }
    // 3 is not a power of two, so the request is refused.
    EXPECT_EQ(AlignedMalloc(10, 3), nullptr);
    // Adding even 16 bytes for alignment would wrap around to 11, so this has to fail rather than
    // return a tiny block.
    EXPECT_EQ(AlignedMalloc(SIZE_MAX - 4, 16), nullptr);
    AlignedFree(nullptr);
    // A null pointer makes this a plain allocation.
    void* p = AlignedRealloc(nullptr, 8, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(AlignedRealloc(p, 0, 16), nullptr); // frees
    void* tagged = AlignedMallocTagged(24, 32, __FILE__, __LINE__, 7);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(tagged) % 32, 0u);
    AlignedFreeTagged(tagged, __FILE__, __LINE__, 7);
}

TEST(YLockFreeBlockList, PopsPushedBlocksAndCountsThem)
{
    // The arguments are the block size, the number of blocks made up front, the alignment and
    // whether an empty list makes new blocks. With false, the fourth Pop returns null.
    YLockFreeBlockList list(32, 3, 16, false);
    EXPECT_EQ(list.GetCount(), 3);
    std::vector<void*> blocks;
    for (int i = 0; i < 3; ++i) {
        void* b = list.Pop();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
        blocks.push_back(b);
    }
    EXPECT_EQ(list.Pop(), nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    const uint32_t changes = list.GetChangeCounter();
    list.Push(blocks[0]);
    EXPECT_EQ(list.GetChangeCounter(), changes + 1);
    EXPECT_EQ(list.Pop(), blocks[0]); // last in, first out
    // The first block was popped again above, so none of the three enters the list twice.
    for (void* b : blocks)
        list.Push(b);
    EXPECT_EQ(list.GetCount(), 3);

    list.Init(4, 0, 0, true); // releases the three; 4 is raised to a pointer
    EXPECT_EQ(list.GetBlockSize(), YLockFreeBlockList::kMinBlockSize);
    void* fresh = list.Pop();    // made on demand, not counted
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    // The count is of blocks in the list, so a block made on demand counts once it is pushed.
    list.Push(fresh);
    EXPECT_EQ(list.GetCount(), 1);
    // Release also drops the settings: Pop returns null afterwards although Init had allowed
    // blocks on demand.
    list.Release();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetBlockSize(), 0);
    EXPECT_EQ(list.Pop(), nullptr);
}

TEST(YMemoryConcurrency, PoolAndBlockListServeSeveralThreads)
{
    YMemoryPool pool(1024, 2, 0, 0);
    YLockFreeBlockList list(64, 8, 0, true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&pool, &list, t] {
            for (int i = 0; i < 2000; ++i) {
                unsigned char* p = static_cast<unsigned char*>(pool.Alloc(YMallocAllocator::GetInstance(), 40));
                // Writing to the blocks makes one handed to two threads at once visible as a data
                // race to a thread checker.
                std::memset(p, t, 40);
                void* b = list.Pop();
                std::memset(b, t, 64);
                list.Push(b);
                pool.Free(YMallocAllocator::GetInstance(), p);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Each thread holds at most one pool block at a time, so four blocks are enough for the whole
    // run.
    EXPECT_LE(pool.GetBlocksHeld(), 4);
    // This is a lower bound because blocks made on demand would join the eight initial ones.
    EXPECT_GE(list.GetCount(), 8);
    pool.Clear();
    EXPECT_EQ(pool.GetBytesHeld(), 0);
}

TEST(SystemMemory, ReportsPageSizeAndAvailableMemory)
{
    const int64_t page = GetPageSize();
    EXPECT_GE(page, 4096);
    // A power of two shares no bit with the number below it: 4096 & 4095 = 0.
    EXPECT_EQ(page & (page - 1), 0);
    EXPECT_GT(GetAvailableMemory(), 0);
}

} // namespace
