// The curves' key block pool: slabs aligned to their size, so that a
// block's slab is found from its address; each slab keeps a stack of its
// free block numbers in its first block.
#include "animation/YFCurveBlockPool.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/Lock.h"

namespace yfcurve {

struct BlockPool::Slab {
    Slab* previous = nullptr; // in the partly used or the free list
    Slab* next = nullptr;
    int freeCount = 0;
    int list = 0; // 0 none (every block in use), 1 partly used, 2 wholly free
    uint8_t freeBlocks[kBlocksPerSlab]; // numbers 1 to kBlocksPerSlab, a stack

    char* Block(int number) { return reinterpret_cast<char*>(this) + static_cast<size_t>(number) * kBlockBytes; }
    int Number(const void* block) const
    {
        return static_cast<int>((static_cast<const char*>(block) - reinterpret_cast<const char*>(this)) / kBlockBytes);
    }
};

static_assert(sizeof(BlockPool::Slab) <= BlockPool::kBlockBytes, "the slab's bookkeeping fits its first block");
static_assert(BlockPool::kBlocksPerSlab <= 255, "block numbers fit a byte");

namespace {

// A doubly linked list of slabs.
struct SlabList {
    BlockPool::Slab* head = nullptr;
    int count = 0;
};

} // namespace

struct BlockPool::State {
    YCriticalSection lock;
    SlabList partly; // slabs with used and free blocks
    SlabList empty;  // slabs with every block free
    size_t slabs = 0;
    int64_t inUse = 0;

    void Link(Slab* slab, int list)
    {
        SlabList& l = list == 1 ? partly : empty;
        slab->list = list;
        slab->previous = nullptr;
        slab->next = l.head;
        if (l.head)
            l.head->previous = slab;
        l.head = slab;
        ++l.count;
    }

    void Unlink(Slab* slab)
    {
        if (slab->list == 0)
            return;
        SlabList& l = slab->list == 1 ? partly : empty;
        if (slab->previous)
            slab->previous->next = slab->next;
        else
            l.head = slab->next;
        if (slab->next)
            slab->next->previous = slab->previous;
        slab->previous = slab->next = nullptr;
        slab->list = 0;
        --l.count;
    }

    // A new slab with every block free, on the free list; null without memory.
    Slab* NewSlab()
    {
        void* memory = std::aligned_alloc(kSlabBytes, kSlabBytes);
        if (!memory)
            return nullptr;
        Slab* slab = new (memory) Slab;
        // Handed out from the low addresses up.
        for (int i = 0; i < kBlocksPerSlab; ++i)
            slab->freeBlocks[i] = static_cast<uint8_t>(kBlocksPerSlab - i);
        slab->freeCount = kBlocksPerSlab;
        ++slabs;
        Link(slab, 2);
        return slab;
    }

    void FreeSlab(Slab* slab)
    {
        Unlink(slab);
        slab->~Slab();
        std::free(slab);
        --slabs;
    }

    // The slab to take from: a partly used one first, so that free slabs
    // stay whole and can be given back.
    Slab* Source()
    {
        if (partly.head)
            return partly.head;
        if (empty.head)
            return empty.head;
        return NewSlab();
    }
};

BlockPool& BlockPool::Get()
{
    // Never destroyed: curves that outlive static destruction still free
    // their blocks into it.
    static BlockPool* pool = new BlockPool;
    return *pool;
}

BlockPool::BlockPool() : mState(new State) {}

BlockPool::~BlockPool()
{
    // Only slabs whose blocks are all back can be freed; any other slab
    // still holds someone's keys.
    while (mState->empty.head)
        mState->FreeSlab(mState->empty.head);
}

int BlockPool::Take(void** blocks, int count)
{
    State& s = *mState;
    YCriticalSectionGuard guard(s.lock);
    int given = 0;
    while (given < count) {
        Slab* slab = s.Source();
        if (!slab)
            break;
        while (given < count && slab->freeCount > 0) {
            char* block = slab->Block(slab->freeBlocks[--slab->freeCount]);
            std::memset(block, 0, kBlockBytes);
            blocks[given++] = block;
        }
        s.Unlink(slab);
        if (slab->freeCount > 0)
            s.Link(slab, 1);
    }
    s.inUse += given;
    return given;
}

void BlockPool::Give(void* const* blocks, int count)
{
    State& s = *mState;
    YCriticalSectionGuard guard(s.lock);
    for (int i = 0; i < count; ++i) {
        if (!blocks[i])
            continue;
        const uintptr_t address = reinterpret_cast<uintptr_t>(blocks[i]);
        Slab* slab = reinterpret_cast<Slab*>(address & ~static_cast<uintptr_t>(kSlabBytes - 1));
        slab->freeBlocks[slab->freeCount++] = static_cast<uint8_t>(slab->Number(blocks[i]));
        --s.inUse;
        if (slab->freeCount == 1) {
            s.Link(slab, 1);
        } else if (slab->freeCount == kBlocksPerSlab) {
            s.Unlink(slab);
            if (static_cast<size_t>(s.empty.count + 1) * kSlabBytes > kRetainedBytes)
                s.FreeSlab(slab);
            else
                s.Link(slab, 2);
        }
    }
}

size_t BlockPool::GetSlabBytes() const
{
    YCriticalSectionGuard guard(mState->lock);
    return mState->slabs * kSlabBytes;
}

int64_t BlockPool::GetBlocksInUse() const
{
    YCriticalSectionGuard guard(mState->lock);
    return mState->inUse;
}

size_t BlockPool::GetRetainedBytes() const
{
    YCriticalSectionGuard guard(mState->lock);
    return static_cast<size_t>(mState->empty.count) * kSlabBytes;
}

} // namespace yfcurve
