// The curves' key block pool: slabs aligned to their size, so that a
// block's slab is found from its address. Each slab hands out its blocks
// in address order first, then those given back.
//
// A slab's counts, list links and set of given-back blocks live in a dense
// record array beside the pool, found through a sorted table of slab
// addresses, never in the slab itself: giving a block back touches only
// that array, which stays in the cache however many slabs there are. A
// slab's own memory is read or written only when a block is handed out.
#include "animation/YFCurveBlockPool.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "kernel/YCompiler.h"
#include "platform/Lock.h"
#include "platform/PageBlock.h"

namespace yfcurve {

// What the slab's first block holds: the ownership of the slab's pages.
struct BlockPool::Slab {
    platform::PageBlock pages;
};

static_assert(sizeof(BlockPool::Slab) <= BlockPool::kHeaderBlocks * BlockPool::kBlockBytes,
              "the slab's pages fit its first blocks");

namespace {

constexpr int kLastNumber = BlockPool::kHeaderBlocks + BlockPool::kBlocksPerSlab; // one past the last block
constexpr int kFreeWords = (kLastNumber + 63) / 64;

// A slab's bookkeeping, kept out of the slab.
struct SlabRecord {
    char* base = nullptr; // the slab's memory; null for a record not in use
    int previous = -1;    // in the partly used or the free list
    int next = -1;
    int list = 0;         // 0 none (every block in use), 1 partly used, 2 wholly free
    int freeCount = 0;    // blocks given back and not handed out again
    int fresh = BlockPool::kHeaderBlocks; // the first block never handed out
    int firstWord = 0;    // no given-back block below this word of `given`
    uint64_t given[kFreeWords] = {}; // one bit per block given back

    int Available() const { return freeCount + (kLastNumber - fresh); }

    // A zero-filled block; the slab has one available.
    char* Hand()
    {
        if (fresh < kLastNumber)
            return base + static_cast<size_t>(fresh++) * BlockPool::kBlockBytes; // as the system zeroed it
        while (given[firstWord] == 0)
            ++firstWord;
        const int bit = ybits::CountTrailingZeros64(given[firstWord]);
        given[firstWord] &= given[firstWord] - 1;
        --freeCount;
        char* block = base + static_cast<size_t>(firstWord * 64 + bit) * BlockPool::kBlockBytes;
        std::memset(block, 0, BlockPool::kBlockBytes);
        return block;
    }
};

struct SlabList {
    int head = -1;
    int count = 0;
};

uintptr_t SlabKey(const void* address)
{
    return reinterpret_cast<uintptr_t>(address) & ~static_cast<uintptr_t>(BlockPool::kSlabBytes - 1);
}

} // namespace

struct BlockPool::State {
    YCriticalSection lock;
    SlabList partly; // slabs with used and available blocks
    SlabList empty;  // slabs with every block available
    std::vector<SlabRecord> records;
    std::vector<int> unusedRecords;
    // Slab addresses in ascending order, and each one's record.
    std::vector<uintptr_t> keys;
    std::vector<int> keyRecords;
    int64_t inUse = 0;

    SlabList& ListOf(int list) { return list == 1 ? partly : empty; }

    void Link(int r, int list)
    {
        SlabList& l = ListOf(list);
        SlabRecord& record = records[static_cast<size_t>(r)];
        record.list = list;
        record.previous = -1;
        record.next = l.head;
        if (l.head >= 0)
            records[static_cast<size_t>(l.head)].previous = r;
        l.head = r;
        ++l.count;
    }

    void Unlink(int r)
    {
        SlabRecord& record = records[static_cast<size_t>(r)];
        if (record.list == 0)
            return;
        SlabList& l = ListOf(record.list);
        if (record.previous >= 0)
            records[static_cast<size_t>(record.previous)].next = record.next;
        else
            l.head = record.next;
        if (record.next >= 0)
            records[static_cast<size_t>(record.next)].previous = record.previous;
        record.previous = record.next = -1;
        record.list = 0;
        --l.count;
    }

    // The record of the slab holding `block`; -1 when no slab of this pool
    // holds it.
    int RecordOf(const void* block) const
    {
        const uintptr_t key = SlabKey(block);
        const auto at = std::lower_bound(keys.begin(), keys.end(), key);
        if (at == keys.end() || *at != key)
            return -1;
        return keyRecords[static_cast<size_t>(at - keys.begin())];
    }

    // Room in the tables for one more slab, made before its pages are
    // mapped: placing a slab then cannot fail half way, and freeing one
    // (giving blocks back, which curves do from their destructors) never
    // allocates. False when there is no memory for it.
    bool MakeRoom()
    {
        try {
            if (unusedRecords.empty() && records.size() == records.capacity())
                records.reserve(2 * records.size() + 8);
            unusedRecords.reserve(records.capacity());
            if (keys.size() == keys.capacity())
                keys.reserve(2 * keys.size() + 8);
            keyRecords.reserve(keys.capacity());
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    // A new slab with every block available, on the free list; -1 when the
    // system gives no memory.
    int NewSlab()
    {
        if (!MakeRoom())
            return -1;
        platform::PageBlock pages;
        if (!pages.Allocate(kSlabBytes))
            return -1;
        if ((reinterpret_cast<uintptr_t>(pages.Data()) & (kSlabBytes - 1)) != 0)
            return -1; // not aligned: its blocks' slab could not be found
        int r;
        if (unusedRecords.empty()) {
            records.emplace_back();
            r = static_cast<int>(records.size()) - 1;
        } else {
            r = unusedRecords.back();
            unusedRecords.pop_back();
        }
        char* base = reinterpret_cast<char*>(pages.Data());
        new (base) Slab{std::move(pages)};
        SlabRecord& record = records[static_cast<size_t>(r)];
        record = SlabRecord();
        record.base = base;
        const auto at = std::lower_bound(keys.begin(), keys.end(), SlabKey(base));
        keyRecords.insert(keyRecords.begin() + (at - keys.begin()), r);
        keys.insert(at, SlabKey(base));
        Link(r, 2);
        return r;
    }

    void FreeSlab(int r)
    {
        Unlink(r);
        SlabRecord& record = records[static_cast<size_t>(r)];
        const auto at = std::lower_bound(keys.begin(), keys.end(), SlabKey(record.base));
        keyRecords.erase(keyRecords.begin() + (at - keys.begin()));
        keys.erase(at);
        Slab* slab = reinterpret_cast<Slab*>(record.base);
        record.base = nullptr;
        unusedRecords.push_back(r);
        platform::PageBlock pages = std::move(slab->pages);
        slab->~Slab();
    } // the pages go back to the system here

    // The slab to take from: a partly used one first, so that free slabs
    // stay whole and can be given back.
    int Source()
    {
        if (partly.head >= 0)
            return partly.head;
        if (empty.head >= 0)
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
    // still holds someone's keys (its pages stay with it).
    while (mState->empty.head >= 0)
        mState->FreeSlab(mState->empty.head);
}

int BlockPool::Take(void** blocks, int count)
{
    State& s = *mState;
    YCriticalSectionGuard guard(s.lock);
    int given = 0;
    while (given < count) {
        const int r = s.Source();
        if (r < 0)
            break;
        SlabRecord& record = s.records[static_cast<size_t>(r)];
        while (given < count && record.Available() > 0)
            blocks[given++] = record.Hand();
        s.Unlink(r);
        if (record.Available() > 0)
            s.Link(r, 1);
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
        const int r = s.RecordOf(blocks[i]);
        if (r < 0)
            continue; // not this pool's
        SlabRecord& record = s.records[static_cast<size_t>(r)];
        const size_t offset = static_cast<size_t>(static_cast<char*>(blocks[i]) - record.base);
        const size_t number = offset / kBlockBytes;
        uint64_t& word = record.given[number / 64];
        const uint64_t bit = uint64_t(1) << (number % 64);
        if (offset % kBlockBytes != 0 || number < kHeaderBlocks || static_cast<int>(number) >= record.fresh ||
            (word & bit) != 0)
            continue; // not a block's start, never handed out, or already back
        word |= bit;
        record.firstWord = std::min(record.firstWord, static_cast<int>(number / 64));
        ++record.freeCount;
        --s.inUse;
        const int available = record.Available();
        if (available == 1) {
            s.Link(r, 1);
        } else if (available == kBlocksPerSlab) {
            s.Unlink(r);
            if (static_cast<size_t>(s.empty.count + 1) * kSlabBytes > kRetainedBytes)
                s.FreeSlab(r);
            else
                s.Link(r, 2);
        }
    }
}

size_t BlockPool::GetSlabBytes() const
{
    YCriticalSectionGuard guard(mState->lock);
    return mState->keys.size() * kSlabBytes;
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
