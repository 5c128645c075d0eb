// The kernel's memory layer.
//
// - Aligned allocation over the C run time's heap: the word just before the
//   user pointer holds the address of the underlying malloc block (a whole
//   pointer, 8 bytes on 64-bit systems).
// - YMemoryPool: keeps freed small blocks on one free list per size class
//   (multiples of 1 << class shift bytes) so that they are handed out again
//   without touching the heap. Fresh blocks come from, and large or surplus
//   blocks go back to, a YAllocator the caller passes. Each pool has its own
//   critical section around its lists and counters.
// - The process-wide pool list, made by the library's start-up
//   (CreateMemoryPoolList) with a default pool as its first entry, and
//   destroyed by its clean-up (DestroyMemoryPoolList), which deletes every
//   pool of the list.
// - YLockFreeBlockList: a list of equal-sized free blocks.
// - The system's page size and available memory.
//
// Pools never merge or split blocks. Under AddressSanitizer the blocks on
// the free lists are poisoned, so a use after Free is still reported.
// Whoever keeps a pool pointer beyond the pool list's life registers the
// pointer with YMemoryPool::AddReleaseWatch: the pool sets it to null when it
// is deleted, and blocks taken from the pool can still be freed afterwards
// with YMemoryPool::FreeDetached.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/YBlockArray.h"
#include "platform/Lock.h"

// --- aligned allocation ----------------------------------------------------

// Alignment must be a power of two (1 or more); null for any other value,
// for sizes that overflow, or when malloc fails.
void* AlignedMalloc(size_t size, size_t alignment);
// Size 0 frees the block and gives null; a null pointer allocates. On failure
// gives null and the old block stays valid and unchanged.
void* AlignedRealloc(void* pointer, size_t size, size_t alignment);
// A null pointer does nothing.
void AlignedFree(void* pointer);
// The same; the three caller words (file, line, tag) are not read.
void* AlignedMallocTagged(size_t size, size_t alignment, const char* file, int line, int tag);
void* AlignedReallocTagged(void* pointer, size_t size, size_t alignment, const char* file, int line, int tag);
void AlignedFreeTagged(void* pointer, const char* file, int line, int tag);

// --- allocators --------------------------------------------------------------

// Where a pool obtains fresh blocks and returns surplus ones.
class YAllocator {
public:
    virtual ~YAllocator() = default;
    virtual void* Alloc(size_t size) = 0;
    virtual void* Realloc(void* pointer, size_t size) = 0;
    virtual void Free(void* pointer) = 0;
};

// The C run time's heap.
class YMallocAllocator : public YAllocator {
public:
    void* Alloc(size_t size) override;
    void* Realloc(void* pointer, size_t size) override;
    void Free(void* pointer) override;

    // One process-wide instance (trivially destructible, usable at any time).
    static YMallocAllocator& GetInstance();
};

// --- memory pool -------------------------------------------------------------

class YMemoryPool {
public:
    // Bytes of the header in front of every user pointer: class size
    // (32-bit), gap length (8-bit), 3 bytes unused.
    static constexpr int kHeaderSize = 8;
    // Largest alignment shift: the gap before the header must fit in a byte.
    static constexpr int kMaxAlignmentShift = 8;

    // maximumSize: blocks whose class size reaches it bypass the lists.
    // classShift: size classes are multiples of 1 << classShift bytes
    // (clamped to 0..16). alignmentShift: user pointers are aligned to
    // 1 << alignmentShift (clamped to 0..kMaxAlignmentShift). cap: 0 for no
    // cap, else freed blocks go back to the allocator while more than cap
    // bytes are held.
    YMemoryPool(int maximumSize, int classShift, int alignmentShift, int cap);
    ~YMemoryPool();
    YMemoryPool(const YMemoryPool&) = delete;
    YMemoryPool& operator=(const YMemoryPool&) = delete;

    // A user pointer, or null when the allocator fails or the size is too
    // large for a 32-bit class size.
    void* Alloc(YAllocator& allocator, size_t size);
    // A new block holding the old data (the smaller of the new size and the
    // old usable size); the old block is freed. Null when allocation fails,
    // in which case the old block stays valid.
    void* Realloc(YAllocator& allocator, void* pointer, size_t size);
    // A null pointer does nothing. A block made by AllocDetached goes
    // straight back to the allocator, uncounted.
    void Free(YAllocator& allocator, void* pointer);
    // Frees every block on the free lists with the C run time's free, so
    // pooled blocks must come from the C heap (YMallocAllocator); blocks in
    // use stay counted.
    void Clear();

    // A block of the pool's layout (no alignment) made without any pool,
    // marked as such in its header, and the release of a pool block, from
    // a pool or from none, after its pool is gone. Both go straight to the
    // allocator.
    static void* AllocDetached(YAllocator& allocator, size_t size);
    static void FreeDetached(YAllocator& allocator, void* pointer);
    // Bytes the caller may use in a pool block.
    static size_t GetUsableSize(const void* pointer);

    // The pool sets *cell to null when it is deleted.
    void AddReleaseWatch(YMemoryPool** cell);
    void RemoveReleaseWatch(YMemoryPool** cell);

    int GetMaximumSize() const { return mMaximumSize; }
    int GetClassCount() const { return mClassCount; }
    int GetClassShift() const { return mClassShift; }
    int GetAlignmentShift() const { return mAlignmentShift; }
    int GetCap() const { return mCap; }
    int64_t GetBytesHeld() const { return mBytesHeld; }
    int64_t GetBlocksHeld() const { return mBlocksHeld; }
    // Blocks waiting on the free list of a class (0 for a class outside the
    // lists).
    int GetFreeCount(int classIndex);
    // The class size a request of this many bytes is served with.
    int64_t GetClassSize(size_t size) const;

private:
    struct FreeBlock {
        FreeBlock* next;
    };

    YCriticalSection mLock;
    FreeBlock** mFreeLists = nullptr;
    int mMaximumSize;
    int mClassCount;
    int mClassShift;
    int mClassMask;
    int mAlignmentShift;
    int mCap;
    int64_t mBytesHeld = 0;
    int64_t mBlocksHeld = 0;
    YTypedArray<YMemoryPool**> mWatches;
};

// --- the process-wide pool list -------------------------------------------

// Makes the list with its default pool (maximum size 131,072, class shift 2,
// no alignment, no cap). True; also when the list exists already.
bool CreateMemoryPoolList();
// Clears and deletes every pool, then the list.
void DestroyMemoryPoolList();
// The default pool, or null without a list.
YMemoryPool* GetFirstMemoryPool();
// Clear on every pool of the list.
void ClearMemoryPools();
// A new pool appended to the list; null when there is no list.
YMemoryPool* CreateMemoryPool(int maximumSize, int classShift, int alignmentShift, int cap);
// Removes a pool of the list and deletes it. The default pool and pools not
// in the list are left alone; false then.
bool ReleaseMemoryPool(YMemoryPool* pool);
// Number of pools in the list (0 without a list).
int GetMemoryPoolCount();

// --- list of equal-sized free blocks --------------------------------------

// Blocks of one size handed out and taken back by Pop and Push. The head
// {block, change counter} is swapped under a lock: the counter makes a head
// popped and pushed back in between compare unequal, as a lock-free swap
// would need. Pop and Push may be called from several threads; Init and
// Release may not.
class YLockFreeBlockList {
public:
    // Blocks hold a link pointer while they are free: smaller block sizes are
    // raised to it.
    static constexpr int kMinBlockSize = static_cast<int>(sizeof(void*));

    // A block size of 0 makes an empty list with nothing set up yet.
    YLockFreeBlockList(int blockSize = 0, int count = 0, int alignment = 0, bool allocateWhenEmpty = false);
    ~YLockFreeBlockList();
    YLockFreeBlockList(const YLockFreeBlockList&) = delete;
    YLockFreeBlockList& operator=(const YLockFreeBlockList&) = delete;

    // Releases any blocks, stores the settings and pushes count fresh blocks
    // (aligned when an alignment, a power of two, is given). False when a
    // block could not be made (the blocks made so far stay on the list).
    bool Init(int blockSize, int count, int alignment, bool allocateWhenEmpty);
    // A block from the list; on an empty list a fresh one when the flag is
    // set, else null.
    void* Pop();
    // Puts a block of this list's size on the list (null does nothing).
    void Push(void* block);
    // Pops and frees every block, then zeroes count, size and flag.
    void Release();

    int GetCount() const { return mCount; }
    int GetBlockSize() const { return mBlockSize; }
    uint32_t GetChangeCounter() const { return mHead.counter; }

private:
    struct Head {
        void* block;
        uint32_t counter;
    };

    void* MakeBlock() const;
    void FreeBlock(void* block) const;

    int mCount = 0;
    Head mHead{nullptr, 0};
    int mBlockSize = 0;
    int mAlignment = 0;
    bool mAllocateWhenEmpty = false;
    YCriticalSection mLock;
};

// --- system queries ----------------------------------------------------------

int64_t GetPageSize();
// The smaller of the available address space and the free physical memory
// plus free swap, in bytes.
int64_t GetAvailableMemory();
