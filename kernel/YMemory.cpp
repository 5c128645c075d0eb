/*
 * Provides heap blocks in three ways: single aligned blocks, size-classed pools and lists of
 * equal-sized blocks. Each way keeps its bookkeeping inside the block itself: an aligned block
 * stores its malloc base just before the user pointer, a pool block carries a header there, and a
 * waiting block holds the link to the next one in its first bytes. A pool tries its own free list
 * before asking the caller's allocator, and Free reads the header to choose between the two again.
 * Pools made through CreateMemoryPool belong to a process-wide list, which CreateMemoryPoolList
 * must set up first.
 */
#include "kernel/YMemory.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>

#include "kernel/YSanitizerPoison.h"
#include "platform/MemoryInfo.h"

namespace {

bool IsPowerOfTwo(size_t value)
{
    // Clearing the lowest set bit leaves zero for a single-bit value: 8 & 7 is 0, while 12 & 11 is
    // 8. Zero would pass that test too, so it is excluded separately.
    return value != 0 && (value & (value - 1)) == 0;
}

uintptr_t AlignUp(uintptr_t address, size_t alignment)
{
    // Correct for powers of two alone, as the mask relies on it. 0x1005 at alignment 16 becomes
    // 0x1014, and masking gives 0x1010; an address already aligned is unchanged.
    return (address + (alignment - 1)) & ~static_cast<uintptr_t>(alignment - 1);
}

// The malloc block behind an aligned pointer, stored in the word before it.
void* ReadBase(const void* user)
{
    void* base;
    // Copied bytewise because an alignment smaller than a pointer can leave this word misaligned.
    std::memcpy(&base, static_cast<const unsigned char*>(user) - sizeof(void*), sizeof(void*));
    return base;
}

void WriteBase(void* user, void* base)
{
    std::memcpy(static_cast<unsigned char*>(user) - sizeof(void*), &base, sizeof(void*));
}

// Bytes of the underlying block for a request, or 0 on overflow.
size_t AlignedTotal(size_t size, size_t alignment)
{
    // Room for the stored base pointer plus the largest shift that aligning can cause, which is
    // alignment - 1 bytes.
    const size_t extra = alignment + sizeof(void*);
    if (size > std::numeric_limits<size_t>::max() - extra)
        return 0;
    return size + extra;
}

void* ReadLink(const void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof(void*));
    return next;
}

void WriteLink(void* block, void* next)
{
    std::memcpy(block, &next, sizeof(void*));
}

} // namespace

// --- aligned allocation ------------------------------------------------------

void* AlignedMalloc(size_t size, size_t alignment)
{
    if (!IsPowerOfTwo(alignment))
        return nullptr;
    const size_t total = AlignedTotal(size, alignment);
    if (total == 0)
        return nullptr;
    void* base = std::malloc(total);
    if (!base)
        return nullptr;
    // The pointer word is skipped before rounding, so there is always space for the base in front
    // of the result. With 8-byte pointers, a base of 0x1010 and alignment 64, 0x1018 rounds up to
    // 0x1040 and the base is stored at 0x1038.
    const uintptr_t user = AlignUp(reinterpret_cast<uintptr_t>(base) + sizeof(void*), alignment);
    void* result = reinterpret_cast<void*>(user);
    WriteBase(result, base);
    return result;
}

void* AlignedRealloc(void* pointer, size_t size, size_t alignment)
{
    // Size zero acts as a free and returns null, so a null result does not by itself mean failure.
    // On the failure paths below the old block stays valid and still belongs to the caller.
    if (size == 0) {
        AlignedFree(pointer);
        return nullptr;
    }
    if (!pointer)
        return AlignedMalloc(size, alignment);
    if (!IsPowerOfTwo(alignment))
        return nullptr;
    const size_t total = AlignedTotal(size, alignment);
    if (total == 0)
        return nullptr;

    void* base = ReadBase(pointer);
    // Measured before realloc, since the old base may no longer be used afterwards. The distance
    // can change because the new block may sit differently relative to the alignment.
    const size_t oldOffset = reinterpret_cast<uintptr_t>(pointer) - reinterpret_cast<uintptr_t>(base);
    void* newBase = std::realloc(base, total);
    if (!newBase)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(newBase);
    const uintptr_t user = AlignUp(start + sizeof(void*), alignment);
    const size_t newOffset = user - start;
    unsigned char* bytes = static_cast<unsigned char*>(newBase);
    if (newOffset != oldOffset && oldOffset < total) {
        // realloc kept the bytes at their old offset from the block start;
        // move them to where the new aligned position lies.
        const size_t available = total - (oldOffset > newOffset ? oldOffset : newOffset);
        // The length is limited so that neither source nor destination runs past the block. For
        // size 100 and alignment 64 with 8-byte pointers, total is 172; moving from offset 16 to
        // 48 leaves 124 bytes, so all 100 are moved. The ranges may overlap, hence memmove.
        std::memmove(bytes + newOffset, bytes + oldOffset, size < available ? size : available);
    }
    void* result = reinterpret_cast<void*>(user);
    // Must follow the move: when the offset has grown, this word can lie on top of user bytes
    // still at their old place.
    WriteBase(result, newBase);
    return result;
}

void AlignedFree(void* pointer)
{
    if (pointer)
        std::free(ReadBase(pointer));
}

// The string and the two integers are ignored here and in the two tagged functions below, so
// tagged and untagged calls can be mixed on one pointer.
void* AlignedMallocTagged(size_t size, size_t alignment, const char*, int, int)
{
    return AlignedMalloc(size, alignment);
}

void* AlignedReallocTagged(void* pointer, size_t size, size_t alignment, const char*, int, int)
{
    return AlignedRealloc(pointer, size, alignment);
}

void AlignedFreeTagged(void* pointer, const char*, int, int)
{
    AlignedFree(pointer);
}

// --- allocators --------------------------------------------------------------

void* YMallocAllocator::Alloc(size_t size)
{
    return std::malloc(size);
}

void* YMallocAllocator::Realloc(void* pointer, size_t size)
{
    return std::realloc(pointer, size);
}

void YMallocAllocator::Free(void* pointer)
{
    std::free(pointer);
}

YMallocAllocator& YMallocAllocator::GetInstance()
{
    // Never destroyed: pools may hand blocks back during static destruction.
    static YMallocAllocator* instance = new YMallocAllocator;
    return *instance;
}

// --- memory pool -------------------------------------------------------------

namespace {

// Header byte 5 marks a block made by AllocDetached: it belongs to no pool
// and never joins a free list.
constexpr unsigned char kDetachedMark = 1;

// Block layout is gap, header, user bytes. The header sits directly before the user pointer so
// that it can be found without knowing the gap, and the gap stored in it then leads back to the
// block start. The gap is kept in one byte and so has to stay below 256.
void WriteHeader(unsigned char* block, uint32_t classSize, uint32_t gap, unsigned char mark = 0)
{
    unsigned char* header = block + gap;
    std::memcpy(header, &classSize, 4);
    header[4] = static_cast<unsigned char>(gap);
    header[5] = mark;
    header[6] = header[7] = 0;
}

bool IsDetached(const void* user)
{
    return static_cast<const unsigned char*>(user)[5 - YMemoryPool::kHeaderSize] == kDetachedMark;
}

void ReadHeader(const void* user, uint32_t& classSize, uint32_t& gap)
{
    const unsigned char* header = static_cast<const unsigned char*>(user) - YMemoryPool::kHeaderSize;
    std::memcpy(&classSize, header, 4);
    gap = header[4];
}

unsigned char* BlockStart(void* user, uint32_t gap)
{
    return static_cast<unsigned char*>(user) - YMemoryPool::kHeaderSize - gap;
}

// Blocks waiting on a free list are poisoned under AddressSanitizer, so that
// a use after Free is reported even though the heap never saw the block go.
// Only the list code itself unpoisons them: whole when a block leaves the
// list, its link word for a moment while the list is walked.
void PoisonFreeBlock(void* block, size_t classSize)
{
    ASAN_POISON_MEMORY_REGION(block, classSize);
}

void UnpoisonFreeBlock(void* block, size_t classSize)
{
    ASAN_UNPOISON_MEMORY_REGION(block, classSize);
}

void* PeekFreeLink(void* block)
{
    ASAN_UNPOISON_MEMORY_REGION(block, sizeof(void*));
    void* next = ReadLink(block);
    ASAN_POISON_MEMORY_REGION(block, sizeof(void*));
    return next;
}

} // namespace

YMemoryPool::YMemoryPool(int maximumSize, int classShift, int alignmentShift, int cap)
{
    mMaximumSize = maximumSize < 0 ? 0 : maximumSize;
    // The shift sets the step between class sizes, from 1 byte at 0 to 65536 bytes at 16.
    mClassShift = classShift < 0 ? 0 : (classShift > 16 ? 16 : classShift);
    mAlignmentShift = alignmentShift < 0 ? 0 : (alignmentShift > kMaxAlignmentShift ? kMaxAlignmentShift : alignmentShift);
    mCap = cap < 0 ? 0 : cap;
    // For a maximum of 10 and a shift of 2 this gives 2, yet class size 8 is below 10 and uses
    // index 2, which is why the array needs the additional head.
    mClassCount = mMaximumSize >> mClassShift;
    mClassMask = (1 << mClassShift) - 1;
    // One head more than the class count: a maximum size that is not a
    // multiple of the class step still has a class just below it.
    mFreeLists = new (std::nothrow) FreeBlock*[static_cast<size_t>(mClassCount) + 1]();
}

YMemoryPool::~YMemoryPool()
{
    Clear();
    delete[] mFreeLists;
    // A watching cell is cleared if it still points here; one that has since been redirected keeps
    // its value. Registered cells must stay valid until they are removed or the pool is gone.
    for (YMemoryPool** cell : mWatches)
        if (*cell == this)
            *cell = nullptr;
}

// Block size for a request: user bytes, header and worst-case alignment gap, rounded up to the
// class step. With an 8-byte header, step 4 and alignment 1, a request of 10 needs 18 and gets 20.
// Returns -1 when the result would not fit a signed 32-bit integer.
int64_t YMemoryPool::GetClassSize(size_t size) const
{
    const uint64_t overhead = (uint64_t(1) << mAlignmentShift) - 1 + kHeaderSize;
    if (size > std::numeric_limits<uint32_t>::max())
        return -1;
    const uint64_t needed = static_cast<uint64_t>(size) + overhead;
    uint64_t classIndex = needed >> mClassShift;
    if (needed & static_cast<uint64_t>(mClassMask))
        ++classIndex;
    const uint64_t classSize = classIndex << mClassShift;
    if (classSize > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return -1;
    return static_cast<int64_t>(classSize);
}

void* YMemoryPool::Alloc(YAllocator& allocator, size_t size)
{
    const int64_t classSize = GetClassSize(size);
    if (classSize < 0)
        return nullptr;
    const int classIndex = static_cast<int>(classSize >> mClassShift);

    unsigned char* block = nullptr;
    {
        YCriticalSectionGuard guard(mLock);
        // The limit is exclusive: a class size equal to the maximum is never kept on a list.
        // Without a list array, which happens if its allocation failed, the pool still works but
        // every request goes to the allocator.
        if (mFreeLists && classSize >= 8 && classSize < mMaximumSize && mFreeLists[classIndex]) {
            FreeBlock* head = mFreeLists[classIndex];
            // The link lies inside the poisoned block, so unpoisoning has to come before ReadLink.
            UnpoisonFreeBlock(head, static_cast<size_t>(classSize));
            mFreeLists[classIndex] = static_cast<FreeBlock*>(ReadLink(head));
            block = reinterpret_cast<unsigned char*>(head);
        }
    }
    if (!block) {
        block = static_cast<unsigned char*>(allocator.Alloc(static_cast<size_t>(classSize)));
        if (!block)
            return nullptr;
        // Counted for fresh blocks alone. A block taken from a free list was never subtracted, so
        // the counters cover both blocks in use and blocks waiting.
        YCriticalSectionGuard guard(mLock);
        mBytesHeld += classSize;
        mBlocksHeld += 1;
    }

    const size_t alignment = size_t(1) << mAlignmentShift;
    const uintptr_t afterHeader = reinterpret_cast<uintptr_t>(block) + kHeaderSize;
    // With alignment 16 and an 8-byte header, a block at 0x2000 gives 0x2008 after the header, so
    // the gap is 8 and the user pointer 0x2010. The header is rewritten on each Alloc because the
    // free-list link may have overwritten it.
    const uint32_t gap = static_cast<uint32_t>(AlignUp(afterHeader, alignment) - afterHeader);
    WriteHeader(block, static_cast<uint32_t>(classSize), gap);
    return block + gap + kHeaderSize;
}

// Always moves to a new block, even when the old one is large enough. The new block is obtained
// first, so on failure the old one is untouched. Unlike AlignedRealloc, size zero still returns a
// block.
void* YMemoryPool::Realloc(YAllocator& allocator, void* pointer, size_t size)
{
    void* fresh = Alloc(allocator, size);
    if (!fresh)
        return nullptr;
    if (pointer) {
        const size_t old = GetUsableSize(pointer);
        std::memcpy(fresh, pointer, size < old ? size : old);
        Free(allocator, pointer);
    }
    return fresh;
}

// The pointer must come from this pool's Alloc or from AllocDetached, because the header is
// trusted for the class and the counters belong to this pool.
void YMemoryPool::Free(YAllocator& allocator, void* pointer)
{
    if (!pointer)
        return;
    uint32_t classSize, gap;
    ReadHeader(pointer, classSize, gap);
    unsigned char* block = BlockStart(pointer, gap);
    if (IsDetached(pointer)) {
        // Never counted by any pool: straight back to the allocator.
        allocator.Free(block);
        return;
    }
    {
        YCriticalSectionGuard guard(mLock);
        // A cap of 0 means no limit. Otherwise the total, which still includes this block,
        // decides: with cap 1000 and 1004 bytes held, a 20-byte block goes back to the allocator
        // and 984 remain.
        if (mFreeLists && classSize >= 8 && classSize < static_cast<uint32_t>(mMaximumSize)
            && (mCap == 0 || mBytesHeld <= mCap)) {
            const int classIndex = static_cast<int>(classSize >> mClassShift);
            // The class size has already been copied out, as this write can cover the header when
            // the gap is zero. Poisoning comes last, after the link is stored.
            WriteLink(block, mFreeLists[classIndex]);
            mFreeLists[classIndex] = reinterpret_cast<FreeBlock*>(block);
            PoisonFreeBlock(block, classSize);
            return;
        }
    }
    allocator.Free(block);
    YCriticalSectionGuard guard(mLock);
    mBytesHeld -= classSize;
    mBlocksHeld -= 1;
}

void YMemoryPool::Clear()
{
    YCriticalSectionGuard guard(mLock);
    if (!mFreeLists)
        return;
    // The free blocks came from the C run time's heap through the default
    // allocator. Blocks still in use stay counted so that their later Free
    // keeps the counters right.
    for (int c = 0; c <= mClassCount; ++c) {
        FreeBlock* block = mFreeLists[c];
        while (block) {
            // Every block on list c has size c times the class step, so the size needs no header,
            // which the link may have overwritten. The link is read before the block is freed.
            UnpoisonFreeBlock(block, static_cast<size_t>(c) << mClassShift);
            FreeBlock* next = static_cast<FreeBlock*>(ReadLink(block));
            std::free(block);
            mBytesHeld -= static_cast<int64_t>(c) << mClassShift;
            mBlocksHeld -= 1;
            block = next;
        }
        mFreeLists[c] = nullptr;
    }
}

void* YMemoryPool::AllocDetached(YAllocator& allocator, size_t size)
{
    if (size > std::numeric_limits<uint32_t>::max() - 16)
        return nullptr;
    // Rounds header plus request up to a multiple of 4: with an 8-byte header, 5 bytes give 16.
    // The limit above keeps this sum within 32 bits.
    const uint32_t classSize = static_cast<uint32_t>((size + kHeaderSize + 3) & ~size_t(3));
    unsigned char* block = static_cast<unsigned char*>(allocator.Alloc(classSize));
    if (!block)
        return nullptr;
    WriteHeader(block, classSize, 0, kDetachedMark);
    return block + kHeaderSize;
}

void YMemoryPool::FreeDetached(YAllocator& allocator, void* pointer)
{
    if (!pointer)
        return;
    uint32_t classSize, gap;
    ReadHeader(pointer, classSize, gap);
    allocator.Free(BlockStart(pointer, gap));
}

// May exceed the size asked for, since rounding and unused alignment room count as usable.
size_t YMemoryPool::GetUsableSize(const void* pointer)
{
    if (!pointer)
        return 0;
    uint32_t classSize, gap;
    ReadHeader(pointer, classSize, gap);
    return classSize - kHeaderSize - gap;
}

void YMemoryPool::AddReleaseWatch(YMemoryPool** cell)
{
    if (cell)
        mWatches.AddUnique(cell);
}

void YMemoryPool::RemoveReleaseWatch(YMemoryPool** cell)
{
    mWatches.Remove(cell);
}

int YMemoryPool::GetFreeCount(int classIndex)
{
    YCriticalSectionGuard guard(mLock);
    if (!mFreeLists || classIndex < 0 || classIndex > mClassCount)
        return 0;
    int count = 0;
    for (void* block = mFreeLists[classIndex]; block; block = PeekFreeLink(block))
        ++count;
    return count;
}

// --- the process-wide pool list -------------------------------------------

namespace {

// A plain pointer: nothing runs at static destruction, so a pool handed out
// earlier cannot be deleted behind the back of a static object's destructor.
YTypedArray<YMemoryPool*>* sPoolList = nullptr;
// Guards the list: pools are made on first use, on whichever thread uses
// them first. Constant-initialised, never destroyed.
std::mutex sPoolListLock;

} // namespace

bool CreateMemoryPoolList()
{
    std::lock_guard<std::mutex> held(sPoolListLock);
    if (sPoolList)
        return true;
    sPoolList = new YTypedArray<YMemoryPool*>(16);
    // Class step 4, no extra alignment and no cap. This pool takes index 0, which
    // GetFirstMemoryPool returns and ReleaseMemoryPool refuses to remove.
    sPoolList->Add(new YMemoryPool(131072, 2, 0, 0));
    return true;
}

// Deletes every pool on the list, so pointers to them become invalid, apart from watched cells,
// which the destructor resets to null. A later CreateMemoryPoolList starts afresh.
void DestroyMemoryPoolList()
{
    std::lock_guard<std::mutex> held(sPoolListLock);
    if (!sPoolList)
        return;
    YTypedArray<YMemoryPool*>* list = sPoolList;
    sPoolList = nullptr;
    for (YMemoryPool* pool : *list) {
        pool->Clear();
        delete pool;
    }
    delete list;
}

YMemoryPool* GetFirstMemoryPool()
{
    std::lock_guard<std::mutex> held(sPoolListLock);
    return sPoolList && sPoolList->GetCount() > 0 ? sPoolList->GetAt(0) : nullptr;
}

void ClearMemoryPools()
{
    std::lock_guard<std::mutex> held(sPoolListLock);
    if (!sPoolList)
        return;
    for (YMemoryPool* pool : *sPoolList)
        pool->Clear();
}

// Returns null until the list exists; it is not created here. The list owns the pool, which ends
// through ReleaseMemoryPool or DestroyMemoryPoolList.
YMemoryPool* CreateMemoryPool(int maximumSize, int classShift, int alignmentShift, int cap)
{
    std::lock_guard<std::mutex> held(sPoolListLock);
    if (!sPoolList)
        return nullptr;
    YMemoryPool* pool = new YMemoryPool(maximumSize, classShift, alignmentShift, cap);
    sPoolList->Add(pool);
    return pool;
}

bool ReleaseMemoryPool(YMemoryPool* pool)
{
    std::lock_guard<std::mutex> held(sPoolListLock);
    if (!sPoolList || !pool)
        return false;
    const int index = sPoolList->Find(pool);
    if (index <= 0)
        return false;
    sPoolList->RemoveAt(index);
    delete pool;
    return true;
}

int GetMemoryPoolCount()
{
    return sPoolList ? sPoolList->GetCount() : 0;
}

// --- list of equal-sized free blocks --------------------------------------

YLockFreeBlockList::YLockFreeBlockList(int blockSize, int count, int alignment, bool allocateWhenEmpty)
{
    if (blockSize > 0)
        Init(blockSize, count, alignment, allocateWhenEmpty);
}

YLockFreeBlockList::~YLockFreeBlockList()
{
    Release();
}

void* YLockFreeBlockList::MakeBlock() const
{
    const size_t size = static_cast<size_t>(mBlockSize);
    return mAlignment > 0 ? AlignedMalloc(size, static_cast<size_t>(mAlignment)) : std::malloc(size);
}

void YLockFreeBlockList::FreeBlock(void* block) const
{
    if (mAlignment > 0)
        AlignedFree(block);
    else
        std::free(block);
}

bool YLockFreeBlockList::Init(int blockSize, int count, int alignment, bool allocateWhenEmpty)
{
    // Must run before the settings change: FreeBlock picks its route by mAlignment, so old blocks
    // have to be freed under the old value. Release also resets the block size and the growth
    // flag.
    Release();
    mBlockSize = blockSize < kMinBlockSize ? kMinBlockSize : blockSize;
    mAlignment = alignment > 0 && IsPowerOfTwo(static_cast<size_t>(alignment)) ? alignment : 0;
    mAllocateWhenEmpty = allocateWhenEmpty;
    for (int i = 0; i < count; ++i) {
        void* block = MakeBlock();
        // Blocks pushed so far stay on the list and are freed by the next Release.
        if (!block)
            return false;
        Push(block);
    }
    return true;
}

// Takes the most recently pushed block, under a lock. An empty list gives null unless growth is
// enabled, in which case a new block is made after the lock is dropped; it joins mCount when
// pushed.
void* YLockFreeBlockList::Pop()
{
    {
        YCriticalSectionGuard guard(mLock);
        if (mHead.block) {
            void* block = mHead.block;
            mHead = Head{ReadLink(block), mHead.counter + 1};
            --mCount;
            return block;
        }
        if (!mAllocateWhenEmpty || mBlockSize <= 0)
            return nullptr;
    }
    return MakeBlock();
}

// The link overwrites the first bytes of the block. The block must have been made under the
// current alignment setting, because Release frees it accordingly.
void YLockFreeBlockList::Push(void* block)
{
    if (!block)
        return;
    YCriticalSectionGuard guard(mLock);
    WriteLink(block, mHead.block);
    mHead = Head{block, mHead.counter + 1};
    ++mCount;
}

void YLockFreeBlockList::Release()
{
    YCriticalSectionGuard guard(mLock);
    while (mHead.block) {
        void* block = mHead.block;
        mHead = Head{ReadLink(block), mHead.counter + 1};
        FreeBlock(block);
    }
    mCount = 0;
    // With size zero and growth off, Pop returns null until Init runs again or a block is pushed.
    // Blocks still held by callers are not freed here.
    mBlockSize = 0;
    mAllocateWhenEmpty = false;
}

// --- system queries ----------------------------------------------------------

int64_t GetPageSize()
{
    return platform::QueryPageSize();
}

int64_t GetAvailableMemory()
{
    return platform::QueryAvailableMemory();
}
