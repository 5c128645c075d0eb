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
    // additions between lookups cost a linear merge, not a full sort.
    std::sort(mItems + mSortedCount, mItems + mCount, less);
    if (mSortedCount > 0)
        std::inplace_merge(mItems, mItems + mSortedCount, mItems + mCount, less);
    mSortedCount = mCount;
}

int YNameMap::LowerBound(const char* name) const
{
    int low = 0;
    int high = mCount;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (Compare(mItems[mid].name, name) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

void* YNameMap::Find(const char* name, int* index)
{
    if (index)
        *index = -1;
    if (!name || mCount == 0)
        return nullptr;
    Sort();
    const int at = LowerBound(name);
    if (at >= mCount || Compare(mItems[at].name, name) != 0)
        return nullptr;
    if (index)
        *index = at;
    return mItems[at].value;
}

bool YNameMap::Remove(const char* name)
{
    int index = -1;
    if (!Find(name, &index))
        return false;
    RemoveAt(index);
    return true;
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
    std::free(mItems[index].name);
    std::memmove(mItems + index, mItems + index + 1,
                 static_cast<size_t>(mCount - index - 1) * sizeof(Entry));
    --mCount;
    mSortedCount = mCount;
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
