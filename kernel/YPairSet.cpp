#include "kernel/YPairSet.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kernel/YLazySort.h"
#include "kernel/YResult.h"

namespace {

inline uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

using ylazysort::ScanLimit;

} // namespace

YPairSet::YPairSet(int blockSize) : mBlockSize(blockSize < 1 ? 1 : blockSize) {}

YPairSet::YPairSet(const YPairSet& other) : mBlockSize(other.mBlockSize)
{
    *this = other;
}

YPairSet& YPairSet::operator=(const YPairSet& other)
{
    if (this == &other)
        return *this;
    Clear();
    mBlockSize = other.mBlockSize;
    // The other's pairs, put in key order here (the other may be const and
    // unsorted).
    for (int i = 0; i < other.mCount; ++i)
        Add(other.mItems[i].key, other.mItems[i].value);
    Sort();
    return *this;
}

YPairSet::~YPairSet()
{
    Clear();
}

void YPairSet::Clear()
{
    std::free(mItems);
    mItems = nullptr;
    mCount = 0;
    mBlockCount = 0;
    mSortedCount = 0;
}

int YPairSet::Add(void* key, void* value)
{
    if (!ylazysort::EnsureRoom(mItems, mCount, mBlockCount, mBlockSize))
        return kNotDone;
    mItems[mCount].key = key;
    mItems[mCount].value = value;
    ++mCount;
    return kDone;
}

void YPairSet::Sort()
{
    if (mSortedCount >= mCount)
        return;
    // Pairs of one key keep the order they were added in.
    ylazysort::MergeTail(mItems, mSortedCount, mCount,
                         [](const Pair& a, const Pair& b) { return Address(a.key) < Address(b.key); });
    mSortedCount = mCount;
}

int YPairSet::LowerBound(const void* key, int end) const
{
    const uintptr_t wanted = Address(key);
    return ylazysort::LowerBound(end, [&](int i) { return Address(mItems[i].key) < wanted; });
}

int YPairSet::Locate(const void* key)
{
    if (mCount - mSortedCount > ScanLimit(mSortedCount))
        Sort();
    // The sorted pairs were all added before the unsorted ones, so a match
    // there is the earliest added, as it would be after a sort.
    const int at = LowerBound(key, mSortedCount);
    if (at < mSortedCount && mItems[at].key == key)
        return at;
    for (int i = mSortedCount; i < mCount; ++i)
        if (mItems[i].key == key)
            return i;
    return kNoIndex;
}

void* YPairSet::Get(const void* key, int* index)
{
    if (index)
        *index = -1;
    if (mCount == 0)
        return nullptr;
    // An index must refer to the sorted order; a plain lookup need not sort.
    if (index)
        Sort();
    const int at = Locate(key);
    if (at < 0)
        return nullptr;
    if (index)
        *index = at;
    return mItems[at].value;
}

int YPairSet::SetValue(const void* key, void* value)
{
    const int at = Locate(key);
    if (at < 0)
        return kNotDone;
    mItems[at].value = value;
    return kDone;
}

int YPairSet::Remove(const void* key)
{
    const int at = Locate(key);
    if (at < 0 || !mItems[at].value)
        return kNotDone;
    return RemoveAt(at);
}

int YPairSet::RemoveValue(const void* value)
{
    Sort();
    // One pass that keeps the pairs not holding the value, in order.
    int kept = 0;
    for (int i = 0; i < mCount; ++i)
        if (mItems[i].value != value)
            mItems[kept++] = mItems[i];
    const bool removed = kept != mCount;
    mCount = kept;
    mSortedCount = kept;
    return removed ? kDone : kNotDone;
}

int YPairSet::RemoveAt(int index)
{
    if (index < 0 || index >= mCount)
        return kNotDone;
    ylazysort::EraseAt(mItems, index, mCount, mSortedCount);
    return kDone;
}

void* YPairSet::GetFromIndex(int index, void** key)
{
    if (key)
        *key = nullptr;
    if (index < 0 || index >= mCount)
        return nullptr;
    Sort();
    if (key)
        *key = mItems[index].key;
    return mItems[index].value;
}

int YPairSet::SwapKeysAndValues()
{
    for (int i = 0; i < mCount; ++i)
        std::swap(mItems[i].key, mItems[i].value);
    mSortedCount = 0;
    Sort();
    return kDone;
}
