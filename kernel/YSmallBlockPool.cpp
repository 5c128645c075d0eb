#include "kernel/YSmallBlockPool.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "kernel/YSanitizerPoison.h"
#include "kernel/YSpinLock.h"

namespace {

constexpr size_t kClassCount = YSmallBlockPool::kLargest / YSmallBlockPool::kGranule;
// Slabs start 16-byte aligned (malloc's alignment on the systems we build for).
constexpr size_t kSlabAlignment = 16;

struct FreeBlock {
    FreeBlock* next;
};

// A slab: the link to the slab made before it, then the blocks.
struct Slab {
    Slab* previous;
    alignas(kSlabAlignment) unsigned char blocks[1];
};
constexpr size_t kSlabHeader = offsetof(Slab, blocks);

struct SizeClass {
    FreeBlock* free = nullptr;     // blocks given back, newest first
    unsigned char* next = nullptr; // first byte of the current slab not yet cut
    unsigned char* end = nullptr;  // end of the current slab
};

// The pool's state. Never destroyed: blocks may be given back by objects
// that outlive static destruction.
struct PoolState {
    YSpinLock lock;
    SizeClass classes[kClassCount];
    Slab* slabs = nullptr; // newest first; kept so the slabs stay reachable
    size_t slabCount = 0;
};

PoolState& State()
{
    static PoolState* state = new PoolState;
    return *state;
}

size_t ClassIndexOf(size_t size) { return size == 0 ? 0 : (size - 1) / YSmallBlockPool::kGranule; }

// Gives the class a fresh slab to cut; false when memory ran out. What was
// left of the class's previous slab (less than one block) is not used.
bool AddSlab(PoolState& state, SizeClass& sizeClass)
{
    Slab* slab = static_cast<Slab*>(std::malloc(YSmallBlockPool::kSlabBytes));
    if (!slab)
        return false;
    slab->previous = state.slabs;
    state.slabs = slab;
    ++state.slabCount;
    sizeClass.next = slab->blocks;
    sizeClass.end = reinterpret_cast<unsigned char*>(slab) + YSmallBlockPool::kSlabBytes;
    ASAN_POISON_MEMORY_REGION(sizeClass.next, YSmallBlockPool::kSlabBytes - kSlabHeader);
    return true;
}

} // namespace

void* YSmallBlockPool::Take(size_t size) noexcept
{
    if (size > kLargest)
        return ::operator new(size, std::nothrow);
    const size_t index = ClassIndexOf(size);
    const size_t bytes = (index + 1) * kGranule;
    PoolState& state = State();
    YSpinLockGuard guard(state.lock);
    SizeClass& sizeClass = state.classes[index];
    if (FreeBlock* block = sizeClass.free) {
        ASAN_UNPOISON_MEMORY_REGION(block, bytes);
        sizeClass.free = block->next;
        return block;
    }
    if (static_cast<size_t>(sizeClass.end - sizeClass.next) < bytes && !AddSlab(state, sizeClass))
        return nullptr;
    void* block = sizeClass.next;
    sizeClass.next += bytes;
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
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
    const size_t index = ClassIndexOf(size);
    PoolState& state = State();
    YSpinLockGuard guard(state.lock);
    SizeClass& sizeClass = state.classes[index];
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    freed->next = sizeClass.free;
    sizeClass.free = freed;
    ASAN_POISON_MEMORY_REGION(block, (index + 1) * kGranule);
}

size_t YSmallBlockPool::GetSlabCount() noexcept
{
    PoolState& state = State();
    YSpinLockGuard guard(state.lock);
    return state.slabCount;
}
