#include "kernel/YNameMap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kernel/YAscii.h"
#include "kernel/YLazySort.h"
#include "kernel/YResult.h"

namespace {

int CompareBytes(const char* a, const char* b)
{
    // strcmp compares as unsigned char.
    const int r = std::strcmp(a, b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// FNV-1a over the bytes with ASCII letters folded to lower case: names equal
// under either comparison have equal hashes, so the scan of unsorted entries
// compares a name only where the hash matches.
uint32_t NameHash(const char* name)
{
    uint32_t hash = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        hash = (hash ^ LowerAscii(*p)) * 16777619u;
    return hash;
}

using ylazysort::ScanLimit;

} // namespace

YNameMap::YNameMap(int blockSize, bool caseSensitive)
    : mBlockSize(blockSize < 1 ? 1 : blockSize), mCaseSensitive(caseSensitive)
{
}

YNameMap::~YNameMap()
{
    Clear();
}

int YNameMap::Clear()
{
    for (int i = 0; i < mCount; ++i)
        std::free(mItems[i].name);
    std::free(mItems);
    mItems = nullptr;
    mCount = 0;
    mBlockCount = 0;
    mSortedCount = 0;
    return kDone;
}

int YNameMap::Add(const char* name, void* value)
{
    if (!name)
        return mCount;
    if (!ylazysort::EnsureRoom(mItems, mCount, mBlockCount, mBlockSize))
        return mCount;
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy)
        return mCount;
    std::memcpy(copy, name, length + 1);
    mItems[mCount].name = copy;
    mItems[mCount].value = value;
    mItems[mCount].hash = NameHash(copy);
    return ++mCount;
}

int YNameMap::Compare(const char* a, const char* b) const
{
    return mCaseSensitive ? CompareBytes(a, b) : CompareLowerAscii(a, b);
}

void YNameMap::Sort()
{
    if (mSortedCount >= mCount)
        return;
    // Equal names keep the order they were added in.
    ylazysort::MergeTail(mItems, mSortedCount, mCount,
                         [this](const Entry& a, const Entry& b) { return Compare(a.name, b.name) < 0; });
    mSortedCount = mCount;
}

int YNameMap::LowerBound(const char* name, int end) const
{
    return ylazysort::LowerBound(end, [&](int i) { return Compare(mItems[i].name, name) < 0; });
}

int YNameMap::Locate(const char* name) const
{
    // The sorted entries were all added before the unsorted ones, so a match
    // there is the earliest added, as it would be after a sort.
    const int at = LowerBound(name, mSortedCount);
    if (at < mSortedCount && Compare(mItems[at].name, name) == 0)
        return at;
    if (mSortedCount == mCount)
        return kNoIndex;
    const uint32_t hash = NameHash(name);
    for (int i = mSortedCount; i < mCount; ++i)
        if (mItems[i].hash == hash && Compare(mItems[i].name, name) == 0)
            return i;
    return kNoIndex;
}

void* YNameMap::Find(const char* name, int* index)
{
    if (index)
        *index = -1;
    if (!name || mCount == 0)
        return nullptr;
    // An index must refer to the sorted order; a plain lookup need not sort.
    if (index || mCount - mSortedCount > ScanLimit(mSortedCount))
        Sort();
    const int at = Locate(name);
    if (at < 0)
        return nullptr;
    if (index)
        *index = at;
    return mItems[at].value;
}

bool YNameMap::Remove(const char* name)
{
    if (!name || mCount == 0)
        return false;
    if (mCount - mSortedCount > ScanLimit(mSortedCount))
        Sort();
    const int at = Locate(name);
    if (at < 0 || !mItems[at].value)
        return false;
    Erase(at);
    return true;
}

void YNameMap::Erase(int at)
{
    std::free(mItems[at].name);
    ylazysort::EraseAt(mItems, at, mCount, mSortedCount);
}

void* YNameMap::GetFromIndex(int index, const char** name)
{
    if (name)
        *name = nullptr;
    if (index < 0 || index >= mCount)
        return nullptr;
    Sort();
    if (name)
        *name = mItems[index].name;
    return mItems[index].value;
}

void*& YNameMap::GetValueRef(int index)
{
    if (index < 0 || index >= mCount) {
        static void* spare;
        spare = nullptr;
        return spare;
    }
    Sort();
    return mItems[index].value;
}

int YNameMap::RemoveAt(int index)
{
    if (index < 0 || index >= mCount)
        return mCount;
    Sort();
    Erase(index);
    return mCount;
}

void YNameMap::SetCaseSensitive(bool caseSensitive)
{
    if (mCaseSensitive == caseSensitive)
        return;
    mCaseSensitive = caseSensitive;
    // The order of the other comparison no longer holds.
    if (mCount > 1)
        mSortedCount = 0;
}
