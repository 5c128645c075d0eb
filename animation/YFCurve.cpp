// Key storage, settings and change events of the curve.
#include "animation/YFCurve.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "animation/YFCurveBlockPool.h"
#include "kernel/YCompiler.h"

namespace {

// Bytes of key blocks and block tables of every curve.
std::atomic<int64_t> gKeyMemory{0};
// Ticks of 0.00001 s (461,861), stored by every curve constructor; atomic
// because curves are made on every thread that keeps a manager.
std::atomic<int64_t> gMinimumKeyStep{0};

// Key count a block table of that many steps can address; counts beyond
// this are refused so that the step arithmetic never overflows.
constexpr int kMaxKeys = INT_MAX - YFCurve::kKeysPerTableStep;

void CountKeyMemory(int64_t bytes) { gKeyMemory.fetch_add(bytes, std::memory_order_relaxed); }

// A short block: a table of one entry and room for `keys` keys after it,
// zero-filled, the entry pointing at them; null without memory. Its owner
// counts it as a table of one step and a whole block.
constexpr size_t kShortKeysAt = (sizeof(YFCurveKey*) + alignof(YFCurveKey) - 1) / alignof(YFCurveKey) * alignof(YFCurveKey);

YFCurveKey** NewShortBlock(int keys)
{
    const size_t bytes = kShortKeysAt + static_cast<size_t>(keys) * sizeof(YFCurveKey);
    void* p = ::operator new(bytes, std::nothrow);
    if (!p)
        return nullptr;
    std::memset(p, 0, bytes);
    auto** table = static_cast<YFCurveKey**>(p);
    table[0] = reinterpret_cast<YFCurveKey*>(static_cast<char*>(p) + kShortKeysAt);
    return table;
}

void DeleteShortBlock(YFCurveKey** table) { ::operator delete(static_cast<void*>(table)); }

// The shared pool, made by the first block asked for; null when there is
// no memory for making it (short curves take no block, so the first may
// be asked for when memory has run out).
yfcurve::BlockPool* Pool()
{
    try {
        return &yfcurve::BlockPool::Get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The pool and its first slab, made with the first curve: a short curve
// that finds no heap for growing falls back on a whole block, which must
// not need the heap for making the pool then.
void PreparePool()
{
    static const bool prepared = [] {
        yfcurve::BlockPool* pool = Pool();
        void* block = nullptr;
        if (pool && pool->Take(&block, 1) == 1)
            pool->Give(&block, 1);
        return pool != nullptr;
    }();
    static_cast<void>(prepared);
}

// Key blocks come from the shared pool; the key memory counts them as
// their own allocations.
int TakeBlocks(YFCurveKey** blocks, int count)
{
    yfcurve::BlockPool* pool = Pool();
    if (!pool)
        return 0;
    void* taken[64];
    int given = 0;
    while (given < count) {
        const int wanted = std::min(count - given, 64);
        const int n = pool->Take(taken, wanted);
        for (int i = 0; i < n; ++i)
            blocks[given + i] = static_cast<YFCurveKey*>(taken[i]);
        given += n;
        if (n < wanted)
            break;
    }
    gKeyMemory.fetch_add(static_cast<int64_t>(given) * YFCurve::kBlockBytes, std::memory_order_relaxed);
    return given;
}

// Gives back the blocks of a table's entries (null entries skipped).
void GiveBlocks(YFCurveKey* const* blocks, int count)
{
    int64_t given = 0;
    void* batch[64];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (!blocks[i])
            continue;
        batch[n++] = blocks[i];
        if (n == 64) {
            yfcurve::BlockPool::Get().Give(batch, n);
            given += n;
            n = 0;
        }
    }
    // The pool is made by the first block taken: with no block to give,
    // it is not asked for (a curve's destructor may run while the heap has
    // nothing for making it).
    if (n > 0)
        yfcurve::BlockPool::Get().Give(batch, n);
    given += n;
    gKeyMemory.fetch_sub(given * YFCurve::kBlockBytes, std::memory_order_relaxed);
}

// The table bytes the key memory counts for a capacity: kTableEntryBytes
// an entry, whatever a pointer takes here and whether the table is held or
// kept in the curve.
int64_t TableBytes(int capacity)
{
    return static_cast<int64_t>(capacity / YFCurve::kKeysPerBlock) * YFCurve::kTableEntryBytes;
}

YFCurveKey** NewTable(int capacity)
{
    return static_cast<YFCurveKey**>(std::calloc(static_cast<size_t>(capacity / YFCurve::kKeysPerBlock), sizeof(YFCurveKey*)));
}

} // namespace

static_assert(YFCurve::kKeysPerBlock * sizeof(YFCurveKey) <= YFCurve::kBlockBytes,
              "25 keys fit a block");
static_assert(YFCurve::kMostShortKeys < YFCurve::kKeysPerBlock, "a short block is shorter than a block");

YFCurve::YFCurve()
{
    YTime step;
    step.SetSecondDouble(0.00001);
    gMinimumKeyStep.store(step.Get(), std::memory_order_relaxed);
    PreparePool();
}

YFCurve::~YFCurve()
{
    KeyClear();
    mDeliverEvents = 1;
    mRaiseEvents = 1;
    RaiseChangeEvent(eEventDestroy, -1);
}

YFCurve* YFCurve::Create() { return new YFCurve(); }

void YFCurve::Destroy(YFCurve* curve) { delete curve; }

void YFCurve::PrefetchStorage() const { Y_PREFETCH(mBlocks); }

int64_t YFCurve::GetKeyMemory() { return gKeyMemory.load(std::memory_order_relaxed); }

YTime YFCurve::GetMinimumKeyStep() { return YTime(gMinimumKeyStep.load(std::memory_order_relaxed)); }

// --- settings -------------------------------------------------------------------

void YFCurve::SetValue(float value)
{
    mValue = value;
    yedit::Advance();
    RaiseChangeEvent(eEventValue, -1);
    ++mChangeCounter;
}

void YFCurve::SetColor(const float* color)
{
    if (!color)
        return;
    std::memcpy(mColor, color, sizeof mColor);
}

void YFCurve::SetPreExtrapolation(int type)
{
    Evaluation().preType = type;
    ClearCache();
    RaiseChangeEvent(eEventKeys, -1);
}

void YFCurve::SetPreExtrapolationCount(int count)
{
    Evaluation().preCount = count;
    ClearCache();
    RaiseChangeEvent(eEventKeys, -1);
}

void YFCurve::SetPostExtrapolation(int type)
{
    Evaluation().postType = type;
    ClearCache();
    RaiseChangeEvent(eEventKeys, -1);
}

void YFCurve::SetPostExtrapolationCount(int count)
{
    Evaluation().postCount = count;
    ClearCache();
    RaiseChangeEvent(eEventKeys, -1);
}

// --- keys ---------------------------------------------------------------------------

int YFCurve::KeySetRecord(int index, const YFCurveKey& record)
{
    ClearCache();
    if (index > 0 && GetKey(index - 1).GetTime() >= record.GetTime())
        return 1;
    if (index < mCount - 1 && GetKey(index + 1).GetTime() <= record.GetTime())
        return 1;
    GetKey(index) = record;
    RaiseChangeEvent(eEventKeys, index);
    return 0;
}

int YFCurve::KeySetFromCurve(int index, const YFCurve& other, int otherIndex)
{
    return KeySetRecord(index, other.GetKey(otherIndex));
}

void YFCurve::KeySet(int index, YTime time, float value, uint32_t interpolation, uint32_t tangentMode,
                     float data0, float data1, uint32_t weightMode, float weight2, float weight3,
                     float velocity4, float velocity5)
{
    GetKey(index).Set(time, value, interpolation, tangentMode, data0, data1, weightMode, weight2,
                      weight3, velocity4, velocity5);
    ClearCache();
}

void YFCurve::KeySetTCB(int index, YTime time, float value, float tension, float continuity, float bias)
{
    GetKey(index).SetTCB(time, value, tension, continuity, bias);
    ClearCache();
}

void YFCurve::KeySetValue(int i, float value)
{
    GetKey(i).SetValue(value);
    ClearCache();
    RaiseChangeEvent(eEventKeyValue, i);
}

void YFCurve::KeyIncValue(int i, float delta)
{
    GetKey(i).IncValue(delta);
    ClearCache();
    RaiseChangeEvent(eEventKeyValue, i);
}

void YFCurve::KeyMulValue(int i, float factor)
{
    GetKey(i).MulValue(factor);
    ClearCache();
    RaiseChangeEvent(eEventKeyValue, i);
}

void YFCurve::ReleaseBlock(YFCurveKey* block) { GiveBlocks(&block, 1); }

void YFCurve::FreeStorage()
{
    if (mFirstRoom != 0) {
        DeleteShortBlock(mBlocks);
        CountKeyMemory(-kBlockBytes - TableBytes(mCapacity));
    } else if (mBlocks) {
        // The table's entries hold blocks up to the last block and none
        // after it: only that part is read, a line for a short curve,
        // instead of the whole table of a step's 64 entries.
        GiveBlocks(mBlocks, mLastBlock + 1);
        std::free(mBlocks);
        CountKeyMemory(-TableBytes(mCapacity));
    }
    mBlocks = nullptr;
    mFirstRoom = 0;
    mCount = 0;
    mCapacity = 0;
    mLastBlock = -1;
    // The segment table lists keys that are gone: its memory goes too.
    if (mEvaluation)
        mEvaluation->table.reset();
}

void YFCurve::KeyClear()
{
    ClearCache();
    FreeStorage();
    RaiseChangeEvent(eEventKeys, -1);
}

void YFCurve::ReserveKeys(int count)
{
    EnableChangeEvents(false);
    KeyGrow(count);
}

void YFCurve::KeySetCount(int count)
{
    ClearCache();
    // Only keys the blocks have room for can be counted.
    mCount = std::max(0, std::min(count, KeyGetRoom()));
    ++mChangeCounter;
    EnableChangeEvents(true);
}

void YFCurve::EndKeyChanges()
{
    ClearCache();
    ++mChangeCounter;
    EnableChangeEvents(true);
}

// --- storage ------------------------------------------------------------------------

bool YFCurve::MakeShortBlock(int room)
{
    YFCurveKey** block = NewShortBlock(room);
    if (!block)
        return false;
    if (mFirstRoom != 0) {
        std::memcpy(static_cast<void*>(block[0]), mBlocks[0], static_cast<size_t>(mFirstRoom) * sizeof(YFCurveKey));
        DeleteShortBlock(mBlocks);
    } else {
        mCapacity = kKeysPerTableStep;
        mLastBlock = 0;
        CountKeyMemory(kBlockBytes + TableBytes(mCapacity));
    }
    mBlocks = block;
    mFirstRoom = static_cast<uint8_t>(room);
    return true;
}

bool YFCurve::MakeWholeFirstBlock()
{
    YFCurveKey** table = NewTable(kKeysPerTableStep);
    if (!table)
        return false;
    if (TakeBlocks(table, 1) != 1) {
        std::free(table);
        return false;
    }
    // Counted already: the short block counts as a block and a table step.
    CountKeyMemory(-kBlockBytes);
    std::memcpy(static_cast<void*>(table[0]), mBlocks[0], static_cast<size_t>(mFirstRoom) * sizeof(YFCurveKey));
    DeleteShortBlock(mBlocks);
    mBlocks = table;
    mFirstRoom = 0;
    return true;
}

void YFCurve::KeyGrow(int count)
{
    ClearCache();
    if (count <= 0)
        return;
    if (count > kMaxKeys)
        return;
    if (mFirstRoom != 0 || !mBlocks) {
        if (count <= mFirstRoom)
            return;
        // Short blocks double, so that keys added one by one move a few
        // times before they fill a block. Without memory for one, a whole
        // block from the pool may still be had.
        if (count <= kMostShortKeys && MakeShortBlock(std::max(count, std::min(2 * mFirstRoom, kMostShortKeys))))
            return;
        if (mFirstRoom != 0 && !MakeWholeFirstBlock())
            return;
    }
    if (mCapacity < count) {
        // A table that is full grows to at least twice its steps: growing by
        // one step per 1,600 appended keys would copy the table again and
        // again, quadratic in the number of keys.
        const int needed = (count + kKeysPerTableStep - 1) / kKeysPerTableStep;
        const int doubled = mCapacity <= kMaxKeys / 2 ? 2 * (mCapacity / kKeysPerTableStep) : 0;
        const int steps = std::max(needed, doubled);
        const int capacity = steps * kKeysPerTableStep;
        YFCurveKey** table = NewTable(capacity);
        if (!table)
            return;
        if (mBlocks) {
            std::memcpy(table, mBlocks, static_cast<size_t>(TableEntries()) * sizeof(YFCurveKey*));
            std::free(mBlocks);
        }
        CountKeyMemory(TableBytes(capacity) - TableBytes(mCapacity));
        mBlocks = table;
        mCapacity = capacity;
    }
    // The missing blocks up to the one of the last key, taken together:
    // every entry past the last block is empty, so they are the entries
    // from there on (a short pool fills the first of them).
    const int lastNeeded = (count - 1) / kKeysPerBlock;
    if (mLastBlock < lastNeeded)
        mLastBlock += TakeBlocks(mBlocks + mLastBlock + 1, lastNeeded - mLastBlock);
}

void YFCurve::FoldShortStorage()
{
    if (mFirstRoom != 0 || mLastBlock != 0 || mCapacity != kKeysPerTableStep || mCount > kMostShortKeys)
        return;
    YFCurveKey** block = NewShortBlock(mCount);
    if (!block)
        return; // the whole block serves
    std::memcpy(static_cast<void*>(block[0]), mBlocks[0], static_cast<size_t>(mCount) * sizeof(YFCurveKey));
    YFCurveKey* whole = mBlocks[0];
    GiveBlocks(&whole, 1);
    CountKeyMemory(kBlockBytes); // the short block counts as the whole one
    std::free(mBlocks);
    mBlocks = block;
    mFirstRoom = static_cast<uint8_t>(mCount);
}

void YFCurve::KeyShrink()
{
    if (!mBlocks)
        return;
    if (mCount == 0) {
        FreeStorage();
        return;
    }
    if (mFirstRoom != 0)
        return; // one block, sized for the keys it had
    const int lastUsed = (mCount - 1) / kKeysPerBlock;
    int freed = 0;
    for (int b = lastUsed + 1; b <= mLastBlock; ++b) {
        ReleaseBlock(mBlocks[b]);
        mBlocks[b] = nullptr;
        ++freed;
    }
    mLastBlock -= freed;
    if (mCount / kKeysPerTableStep + 1 < mCapacity / kKeysPerTableStep) {
        const int steps = (mCount + kKeysPerTableStep - 1) / kKeysPerTableStep;
        const int capacity = steps * kKeysPerTableStep;
        YFCurveKey** table = NewTable(capacity);
        if (!table)
            return;
        // Every block beyond the new table's reach is free by now (they lie
        // after the last used block), so the entries up to the last block
        // are all that moves.
        const int keep = std::min(mLastBlock + 1, capacity / kKeysPerBlock);
        std::memcpy(table, mBlocks, static_cast<size_t>(keep) * sizeof(YFCurveKey*));
        GiveBlocks(mBlocks + keep, TableEntries() - keep);
        std::free(mBlocks);
        CountKeyMemory(TableBytes(capacity) - TableBytes(mCapacity));
        mBlocks = table;
        mCapacity = capacity;
        mLastBlock = std::min(mLastBlock, keep - 1);
    }
    FoldShortStorage();
}

void YFCurve::ResizeStorage(int count)
{
    mCount = 0;
    if (!mBlocks || count <= 0 || count > kMaxKeys) {
        FreeStorage();
        return;
    }
    if (mFirstRoom != 0) {
        // One block: growing keeps its keys where they are.
        KeyGrow(count);
        return;
    }
    // What a cleared curve grown to `count` holds: a table of just enough
    // steps and the blocks up to the last key's; the blocks beyond go back.
    const int capacity = (count + kKeysPerTableStep - 1) / kKeysPerTableStep * kKeysPerTableStep;
    const int lastNeeded = (count - 1) / kKeysPerBlock;
    const int entries = mCapacity / kKeysPerBlock;
    if (entries > lastNeeded + 1) {
        GiveBlocks(mBlocks + lastNeeded + 1, entries - lastNeeded - 1);
        std::fill(mBlocks + lastNeeded + 1, mBlocks + entries, nullptr);
    }
    mLastBlock = std::min(mLastBlock, lastNeeded);
    if (capacity != mCapacity) {
        YFCurveKey** table = NewTable(capacity);
        if (table) {
            std::memcpy(table, mBlocks, static_cast<size_t>(std::min(entries, lastNeeded + 1)) * sizeof(YFCurveKey*));
            std::free(mBlocks);
            CountKeyMemory(TableBytes(capacity) - TableBytes(mCapacity));
            mBlocks = table;
            mCapacity = capacity;
        } else if (capacity > mCapacity) {
            FreeStorage();
            return;
        }
        // No smaller table to be had: the one held serves, and the keys of
        // the blocks it keeps stay (a rewrite in place ends here with them).
    }
    KeyGrow(count);
}

bool YFCurve::KeyCheckStorage() const
{
    if (!mBlocks)
        return mLastBlock == -1 && mCount == 0;
    if (mLastBlock == -1)
        return false;
    if (mFirstRoom != 0)
        return mLastBlock == 0 && mCount <= mFirstRoom && mCapacity == kKeysPerTableStep;
    const int lastUsed = mCount > 0 ? (mCount - 1) / kKeysPerBlock : -1;
    for (int b = 0; b < mCapacity / kKeysPerBlock; ++b) {
        const bool set = GetBlock(b) != nullptr;
        if (b <= lastUsed) {
            if (!set)
                return false;
        } else if (set != (b <= mLastBlock)) {
            return false;
        }
    }
    return true;
}

// --- events -------------------------------------------------------------------------

namespace {

void MergeEvent(YFCurveEventRecord& record, uint32_t type, int index)
{
    record.mType |= type;
    ++record.mCount;
    if (index < record.mFirstIndex || record.mFirstIndex == -1)
        record.mFirstIndex = index;
    if (index > record.mLastIndex)
        record.mLastIndex = index;
}

} // namespace

void YFCurve::RaiseChangeEvent(uint32_t type, int index)
{
    yedit::Advance();
    if (!mRaiseEvents)
        return;
    mChangeCounter += type == eEventSelection ? 0x10000u : 1u;
    if (!mDeliverEvents) {
        // Raising an event never throws (a curve raises one as it dies, and
        // at the end of a rewrite that can no longer be undone): without
        // memory for the record, the change's type is kept aside and goes
        // out with the next delivery as a change of the whole curve.
        if (!mPending)
            mPending.reset(new (std::nothrow) YFCurveEventRecord);
        if (mPending)
            MergeEvent(*mPending, type, index);
        else
            mLostEvents |= type;
        return;
    }
    // Delivered at once, the record is reset before anyone could read it;
    // without callbacks there is nobody to deliver it to.
    YFCurveEventRecord record = TakePending();
    if (mCallbacks.IsEmpty())
        return;
    MergeEvent(record, type, index);
    Deliver(record);
}

void YFCurve::EnableChangeEvents(bool on)
{
    const uint8_t wanted = on ? 1 : 0;
    if (wanted == mDeliverEvents)
        return;
    // The byte is set first, so that events raised by the callbacks during
    // the delivery are delivered too instead of staying pending.
    mDeliverEvents = wanted;
    if (!on || (!mPending && !mLostEvents))
        return;
    const YFCurveEventRecord record = TakePending();
    if (record.mCount > 0)
        Deliver(record);
}

const YFCurveEventRecord& YFCurve::GetPendingEvent() const
{
    static const YFCurveEventRecord kNone;
    return mPending ? *mPending : kNone;
}

YFCurveEventRecord YFCurve::TakePending()
{
    YFCurveEventRecord record;
    if (mPending)
        record = *mPending;
    mPending.reset();
    if (mLostEvents) {
        MergeEvent(record, mLostEvents, -1);
        mLostEvents = 0;
    }
    return record;
}

void YFCurve::Deliver(const YFCurveEventRecord& record)
{
    // The callbacks get a copy of the record, which was taken out before
    // they run: a callback that changes the curve raises and delivers its
    // own events. A callback removed by an earlier one of the same delivery
    // is skipped; one added waits for the next delivery.
    // A false answer means a callback destroyed the curve; nothing of it is
    // touched after the walk either way.
    (void)mCallbacks.Walk(YWalkOrder::kOldestFirst, [&](const Callback& c) {
        YFCurveEventRecord copy = record;
        c.function(this, &copy, c.data);
        return true;
    });
}

void YFCurve::AddChangeCallback(YFCurveCallback callback, void* data)
{
    mCallbacks.Add({callback, data});
}

void YFCurve::RemoveChangeCallback(YFCurveCallback callback, void* data)
{
    const int index =
        mCallbacks.FindNewest([&](const Callback& c) { return c.function == callback && c.data == data; });
    if (index >= 0)
        mCallbacks.RemoveAt(index);
}

// --- selection ------------------------------------------------------------------------

int YFCurve::KeyGetSelectedCount() const
{
    int n = 0;
    for (int i = 0; i < mCount; ++i)
        n += GetKey(i).GetSelected() ? 1 : 0;
    return n;
}

namespace {

// Changes every key whose selection differs; one change raises one event,
// more raise the highest and lowest index inside a change block.
void SelectEvery(YFCurve& curve, bool on)
{
    int changed = 0, highest = -1, lowest = -1;
    for (int i = curve.KeyGetCount() - 1; i >= 0; --i) {
        YFCurveKey& key = curve.GetKey(i);
        if (key.GetSelected() == on)
            continue;
        key.SetSelected(on);
        if (highest < 0)
            highest = i;
        lowest = i;
        ++changed;
    }
    if (changed == 1) {
        curve.RaiseChangeEvent(YFCurve::eEventSelection, highest);
    } else if (changed > 1) {
        curve.BeginKeyChanges();
        curve.RaiseChangeEvent(YFCurve::eEventSelection, highest);
        curve.RaiseChangeEvent(YFCurve::eEventSelection, lowest);
        curve.EndKeyChanges();
    }
}

} // namespace

void YFCurve::KeySelectAll() { SelectEvery(*this, true); }

void YFCurve::KeyUnselectAll() { SelectEvery(*this, false); }

void YFCurve::KeyClearDisplayBits()
{
    for (int i = 0; i < mCount; ++i) {
        YFCurveKey& key = GetKey(i);
        if (key.GetDisplayBits())
            key.SetDisplayBits(0);
    }
    RaiseChangeEvent(eEventSelection, -1);
}
