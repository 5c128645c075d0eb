#include "kernel/YNameMap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

inline unsigned char LowerAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Lower-case comparison of the ASCII letters only, whatever the locale.
int CompareNoCase(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y) {
        const unsigned char cx = LowerAscii(*x);
        const unsigned char cy = LowerAscii(*y);
        if (cx != cy)
            return cx < cy ? -1 : 1;
        if (cx == 0)
            return 0;
    }
}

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

// Entries added since the last sort that a lookup scans one by one instead
// of merging them in first: about the square root of the sorted count, so
// that alternating lookups and additions ("find, else add") cost a short
// scan each and a merge only every so many additions.
int ScanLimit(int sorted)
{
    int limit = 8;
    while (static_cast<long long>(limit) * limit < sorted)
        limit *= 2;
    return limit;
}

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
    return 0;
}

bool YNameMap::Grow()
{
    // Storage stays a whole number of blocks; it grows by half again (at
    // least one block) so that long runs of additions copy linearly.
    const int extra = std::max(1, mBlockCount / 2);
    const size_t blocks = static_cast<size_t>(mBlockCount) + static_cast<size_t>(extra);
    const size_t entries = blocks * static_cast<size_t>(mBlockSize);
    if (entries > static_cast<size_t>(0x7fffffff))
        return false;
    Entry* items = static_cast<Entry*>(std::realloc(mItems, entries * sizeof(Entry)));
    if (!items)
        return false;
    mItems = items;
    mBlockCount = static_cast<int>(blocks);
    return true;
}

int YNameMap::Add(const char* name, void* value)
{
    if (!name)
        return mCount;
    if (static_cast<size_t>(mCount) >= static_cast<size_t>(mBlockCount) * mBlockSize && !Grow())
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
    return mCaseSensitive ? CompareBytes(a, b) : CompareNoCase(a, b);
}

void YNameMap::Sort()
{
    if (mSortedCount >= mCount)
        return;
    auto less = [this](const Entry& a, const Entry& b) { return Compare(a.name, b.name) < 0; };
    // Sort only what was added since the last sort, then merge it in: a few
    // additions between lookups cost a merge, not a full sort. Sorting and
    // merging are stable, so equal names keep the order they were added in.
    std::stable_sort(mItems + mSortedCount, mItems + mCount, less);
    const int added = mCount - mSortedCount;
    if (mSortedCount > 0 && added > mSortedCount / 16) {
        std::inplace_merge(mItems, mItems + mSortedCount, mItems + mCount, less);
    } else if (mSortedCount > 0) {
        // Few into many: a plain merge would compare nearly every name.
        // Instead, from the back, find each added entry's place by bisection
        // (after equal names) and move the block of sorted entries behind it
        // up in one go.
        Entry* held = static_cast<Entry*>(std::malloc(static_cast<size_t>(added) * sizeof(Entry)));
        if (!held) {
            std::inplace_merge(mItems, mItems + mSortedCount, mItems + mCount, less);
        } else {
            std::memcpy(held, mItems + mSortedCount, static_cast<size_t>(added) * sizeof(Entry));
            int end = mSortedCount; // sorted entries [0, end) not moved yet
            int free = mCount;      // slots [free, mCount) are filled
            for (int j = added - 1; j >= 0; --j) {
                const int at = static_cast<int>(std::upper_bound(mItems, mItems + end, held[j], less) - mItems);
                free -= end - at;
                std::memmove(mItems + free, mItems + at, static_cast<size_t>(end - at) * sizeof(Entry));
                end = at;
                mItems[--free] = held[j];
            }
            std::free(held);
        }
    }
    mSortedCount = mCount;
}

int YNameMap::LowerBound(const char* name, int end) const
{
    int low = 0;
    int high = end;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (Compare(mItems[mid].name, name) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

int YNameMap::Locate(const char* name) const
{
    // The sorted entries were all added before the unsorted ones, so a match
    // there is the earliest added, as it would be after a sort.
    const int at = LowerBound(name, mSortedCount);
    if (at < mSortedCount && Compare(mItems[at].name, name) == 0)
        return at;
    if (mSortedCount == mCount)
        return -1;
    const uint32_t hash = NameHash(name);
    for (int i = mSortedCount; i < mCount; ++i)
        if (mItems[i].hash == hash && Compare(mItems[i].name, name) == 0)
            return i;
    return -1;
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
    std::memmove(mItems + at, mItems + at + 1, static_cast<size_t>(mCount - at - 1) * sizeof(Entry));
    --mCount;
    // Closing a gap keeps the sorted part sorted and the rest behind it.
    if (at < mSortedCount)
        --mSortedCount;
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
