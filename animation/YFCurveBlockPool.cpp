// The curves' key block pool: slabs aligned to their size, so that a
// block's slab is found from its address. Each slab hands out its blocks
// in address order first, then those given back (a stack of their numbers
// in the slab's first blocks).
#include "animation/YFCurveBlockPool.h"

#include <cstring>
#include <new>
#include <utility>

#include "platform/Lock.h"
#include "platform/PageBlock.h"

namespace yfcurve {

struct BlockPool::Slab {
    platform::PageBlock pages; // the slab's own memory
    Slab* previous = nullptr;  // in the partly used or the free list
    Slab* next = nullptr;
    int list = 0;       // 0 none (every block in use), 1 partly used, 2 wholly free
    int freeCount = 0;  // blocks on the stack
    int fresh = kHeaderBlocks; // the first block never handed out
    uint16_t freeBlocks[kBlocksPerSlab];

    int Available() const { return freeCount + (kHeaderBlocks + kBlocksPerSlab - fresh); }
    char* Block(int number) { return reinterpret_cast<char*>(this) + static_cast<size_t>(number) * kBlockBytes; }
    int Number(const void* block) const
    {
        return static_cast<int>((static_cast<const char*>(block) - reinterpret_cast<const char*>(this)) / kBlockBytes);
    }
    // A zero-filled block; the slab has one available.
    char* Hand()
    {
        if (fresh < kHeaderBlocks + kBlocksPerSlab)
            return Block(fresh++); // as the system zeroed it
        char* block = Block(freeBlocks[--freeCount]);
        std::memset(block, 0, kBlockBytes);
        return block;
    }
};

static_assert(sizeof(BlockPool::Slab) <= BlockPool::kHeaderBlocks * BlockPool::kBlockBytes,
              "the slab's bookkeeping fits its first blocks");

namespace {

struct SlabList {
    BlockPool::Slab* head = nullptr;
    int count = 0;
};

} // namespace

struct BlockPool::State {
    YCriticalSection lock;
    SlabList partly; // slabs with used and available blocks
    SlabList empty;  // slabs with every block available
    size_t slabs = 0;
    int64_t inUse = 0;

    SlabList& ListOf(int list) { return list == 1 ? partly : empty; }

    void Link(Slab* slab, int list)
    {
        SlabList& l = ListOf(list);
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
        SlabList& l = ListOf(slab->list);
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

    // A new slab with every block available, on the free list; null when
    // the system gives no memory.
    Slab* NewSlab()
    {
        platform::PageBlock pages;
        if (!pages.Allocate(kSlabBytes))
            return nullptr;
        if ((reinterpret_cast<uintptr_t>(pages.Data()) & (kSlabBytes - 1)) != 0)
            return nullptr; // not aligned: its blocks' slab could not be found
        Slab* slab = new (pages.Data()) Slab;
        slab->pages = std::move(pages);
        ++slabs;
        Link(slab, 2);
        return slab;
    }

    void FreeSlab(Slab* slab)
    {
        Unlink(slab);
        platform::PageBlock pages = std::move(slab->pages);
        slab->~Slab();
        --slabs;
    } // the pages go back to the system here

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
        while (given < count && slab->Available() > 0)
            blocks[given++] = slab->Hand();
        s.Unlink(slab);
        if (slab->Available() > 0)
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
        slab->freeBlocks[slab->freeCount++] = static_cast<uint16_t>(slab->Number(blocks[i]));
        --s.inUse;
        const int available = slab->Available();
        if (available == 1) {
            s.Link(slab, 1);
        } else if (available == kBlocksPerSlab) {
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
