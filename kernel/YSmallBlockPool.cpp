#include "kernel/YSmallBlockPool.h"

#include <cstdint>
#include <new>
#include <utility>

#include "kernel/YSanitizerPoison.h"
#include "kernel/YSpinLock.h"
#include "platform/PageBlock.h"

#if defined(__SANITIZE_ADDRESS__) && defined(__has_include)
#if __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
// The leak checker scans a slab in use for pointers, as it scans heap
// blocks: what a live block points to is not a leak.
#define Y_POOL_SCAN_SLAB(slab) __lsan_register_root_region((slab), YSmallBlockPool::kSlabBytes)
#define Y_POOL_UNSCAN_SLAB(slab) __lsan_unregister_root_region((slab), YSmallBlockPool::kSlabBytes)
#endif
#endif
#ifndef Y_POOL_SCAN_SLAB
#define Y_POOL_SCAN_SLAB(slab) ((void)(slab))
#define Y_POOL_UNSCAN_SLAB(slab) ((void)(slab))
#endif

namespace {

constexpr size_t kClassCount = YSmallBlockPool::kLargest / YSmallBlockPool::kGranule;

struct FreeBlock {
    FreeBlock* next;
};

// What a slab's first bytes hold; its blocks follow.
struct Slab {
    platform::PageBlock pages;      // the slab's own memory
    Slab* previous = nullptr;       // in its class's list or the empty list
    Slab* next = nullptr;
    FreeBlock* free = nullptr;      // blocks given back, newest first
    unsigned char* fresh = nullptr; // first byte not yet cut
    size_t blockBytes = 0;          // the class it serves
    size_t used = 0;                // blocks handed out
    bool listed = false;            // on its class's list or the empty list

    unsigned char* End() { return reinterpret_cast<unsigned char*>(this) + YSmallBlockPool::kSlabBytes; }
    bool HasBlock() { return free || static_cast<size_t>(End() - fresh) >= blockBytes; }
};

// Blocks start 16-byte aligned after the slab's own fields.
constexpr size_t kSlabHeader = (sizeof(Slab) + 15) / 16 * 16;
constexpr size_t kBlockArea = YSmallBlockPool::kSlabBytes - kSlabHeader;
constexpr size_t kRetainedSlabs = YSmallBlockPool::kRetainedBytes / YSmallBlockPool::kSlabBytes;

Slab* SlabOf(void* block)
{
    return reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(block) &
                                   ~static_cast<uintptr_t>(YSmallBlockPool::kSlabBytes - 1));
}

// Slabs linked both ways, newest first.
struct SlabList {
    Slab* head = nullptr;
    size_t count = 0;

    void Push(Slab* slab)
    {
        slab->previous = nullptr;
        slab->next = head;
        if (head)
            head->previous = slab;
        head = slab;
        slab->listed = true;
        ++count;
    }
    void Remove(Slab* slab)
    {
        if (slab->previous)
            slab->previous->next = slab->next;
        else
            head = slab->next;
        if (slab->next)
            slab->next->previous = slab->previous;
        slab->previous = slab->next = nullptr;
        slab->listed = false;
        --count;
    }
};

// The pool's state. Never destroyed: blocks may be given back by objects
// that outlive static destruction.
struct PoolState {
    YSpinLock lock;
    SlabList classes[kClassCount]; // each class's slabs with a block to hand out
    SlabList empty;                // slabs with no block in use, for any class
    size_t slabCount = 0;
};

PoolState& State()
{
    static PoolState* state = new PoolState;
    return *state;
}

size_t ClassIndexOf(size_t size) { return size == 0 ? 0 : (size - 1) / YSmallBlockPool::kGranule; }

// Sets an empty slab up to serve blocks of blockBytes, all of them uncut.
void Format(Slab& slab, size_t blockBytes)
{
    slab.free = nullptr;
    slab.fresh = reinterpret_cast<unsigned char*>(&slab) + kSlabHeader;
    slab.blockBytes = blockBytes;
    slab.used = 0;
}

// A slab mapped from the system, its blocks poisoned; null when the system
// gives no memory.
Slab* MapSlab(PoolState& state)
{
    platform::PageBlock pages;
    if (!pages.AllocateAligned(YSmallBlockPool::kSlabBytes, YSmallBlockPool::kSlabBytes))
        return nullptr;
    unsigned char* base = pages.Data();
    Slab* slab = new (base) Slab{std::move(pages)};
    ASAN_POISON_MEMORY_REGION(base + kSlabHeader, kBlockArea);
    ++state.slabCount;
    return slab;
}

// Takes an empty slab out of the pool; its pages go back to the system when
// the returned block dies (after the lock is left).
platform::PageBlock UnmapSlab(PoolState& state, Slab* slab)
{
    unsigned char* base = reinterpret_cast<unsigned char*>(slab);
    // Memory mapped later at these addresses must not read as poisoned.
    ASAN_UNPOISON_MEMORY_REGION(base + kSlabHeader, kBlockArea);
    platform::PageBlock pages = std::move(slab->pages);
    slab->~Slab();
    --state.slabCount;
    return pages;
}

// A slab for a class with no slab to hand out from: a kept empty one, or a
// new one. Null when the system gives no memory.
Slab* SlabForClass(PoolState& state, size_t blockBytes)
{
    Slab* slab = state.empty.head;
    if (slab)
        state.empty.Remove(slab);
    else if (!(slab = MapSlab(state)))
        return nullptr;
    Format(*slab, blockBytes);
    Y_POOL_SCAN_SLAB(slab);
    return slab;
}

void* Cut(Slab& slab)
{
    ++slab.used;
    if (FreeBlock* block = slab.free) {
        ASAN_UNPOISON_MEMORY_REGION(block, slab.blockBytes);
        slab.free = block->next;
        return block;
    }
    void* block = slab.fresh;
    slab.fresh += slab.blockBytes;
    ASAN_UNPOISON_MEMORY_REGION(block, slab.blockBytes);
    return block;
}

} // namespace

void* YSmallBlockPool::Take(size_t size) noexcept
{
    if (size > kLargest)
        return ::operator new(size, std::nothrow);
    const size_t index = ClassIndexOf(size);
    PoolState& state = State();
    YSpinLockGuard guard(state.lock);
    SlabList& list = state.classes[index];
    Slab* slab = list.head;
    if (!slab) {
        if (!(slab = SlabForClass(state, (index + 1) * kGranule)))
            return nullptr;
        list.Push(slab);
    }
    void* block = Cut(*slab);
    if (!slab->HasBlock())
        list.Remove(slab);
    return block;
}

void YSmallBlockPool::Give(void* block, size_t size) noexcept
{
    if (!block)
        return;
    if (size > kLargest) {
        ::operator delete(block);
        return;
    }
    Slab* slab = SlabOf(block);
    PoolState& state = State();
    SlabList& list = state.classes[ClassIndexOf(size)];
    platform::PageBlock unmapped; // dies after the lock is left: no system call under it
    YSpinLockGuard guard(state.lock);
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    freed->next = slab->free;
    slab->free = freed;
    ASAN_POISON_MEMORY_REGION(block, slab->blockBytes);
    if (--slab->used > 0) {
        if (!slab->listed)
            list.Push(slab);
        return;
    }
    if (slab->listed)
        list.Remove(slab);
    Y_POOL_UNSCAN_SLAB(slab);
    if (state.empty.count < kRetainedSlabs)
        state.empty.Push(slab);
    else
        unmapped = UnmapSlab(state, slab);
}

size_t YSmallBlockPool::GetSlabCount() noexcept
{
    PoolState& state = State();
    YSpinLockGuard guard(state.lock);
    return state.slabCount;
}

size_t YSmallBlockPool::GetRetainedBytes() noexcept
{
    PoolState& state = State();
    YSpinLockGuard guard(state.lock);
    return state.empty.count * kSlabBytes;
}
