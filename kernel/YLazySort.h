// Storage and ordering shared by the lazily sorted arrays (YNameMap,
// YPairSet): entries live in realloc'd storage of whole blocks; entries
// [0, sorted) are in order and additions are appended behind them, to be
// merged in by the next lookup that needs the order. Entries are plain
// records moved bytewise, so they must be trivially copyable.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace ylazysort {

// Entries added since the last sort that a lookup scans one by one instead
// of merging them in first: about the square root of the sorted count, so
// that alternating lookups and additions ("find, else add") cost a short
// scan each and a merge only every so many additions.
inline int ScanLimit(int sorted)
{
    int limit = 8;
    while (static_cast<long long>(limit) * limit < sorted)
        limit *= 2;
    return limit;
}

// Makes room for one more entry behind count. Storage stays a whole number
// of blocks; it grows by half again (at least one block) so that long runs of
// additions copy linearly. False (nothing changed) when the count would pass
// the int range or memory cannot be had.
template <class T>
bool EnsureRoom(T*& items, int count, int& blockCount, int blockSize)
{
    static_assert(std::is_trivially_copyable<T>::value, "entries are moved bytewise");
    if (static_cast<size_t>(count) < static_cast<size_t>(blockCount) * static_cast<size_t>(blockSize))
        return true;
    const int extra = std::max(1, blockCount / 2);
    const size_t blocks = static_cast<size_t>(blockCount) + static_cast<size_t>(extra);
    const size_t entries = blocks * static_cast<size_t>(blockSize);
    if (entries > static_cast<size_t>(0x7fffffff))
        return false;
    T* grown = static_cast<T*>(std::realloc(items, entries * sizeof(T)));
    if (!grown)
        return false;
    items = grown;
    blockCount = static_cast<int>(blocks);
    return true;
}

// Sorts the entries [sorted, count) and merges them into the ordered
// [0, sorted); then all count entries are in order. Sorting and merging are
// stable, so equal entries keep the order they were added in.
template <class T, class Less>
void MergeTail(T* items, int sorted, int count, Less less)
{
    static_assert(std::is_trivially_copyable<T>::value, "entries are moved bytewise");
    if (sorted >= count)
        return;
    // Sort only what was added since the last sort, then merge it in: a few
    // additions between lookups cost a merge, not a full sort.
    std::stable_sort(items + sorted, items + count, less);
    const int added = count - sorted;
    if (sorted == 0)
        return;
    if (added > sorted / 16) {
        std::inplace_merge(items, items + sorted, items + count, less);
        return;
    }
    // Few into many: a plain merge would compare nearly every entry. Instead,
    // from the back, find each added entry's place by bisection (after equal
    // entries) and move the block of sorted entries behind it up in one go.
    T* held = static_cast<T*>(std::malloc(static_cast<size_t>(added) * sizeof(T)));
    if (!held) {
        std::inplace_merge(items, items + sorted, items + count, less);
        return;
    }
    std::memcpy(held, items + sorted, static_cast<size_t>(added) * sizeof(T));
    int end = sorted; // sorted entries [0, end) not moved yet
    int free = count; // slots [free, count) are filled
    for (int j = added - 1; j >= 0; --j) {
        const int at = static_cast<int>(std::upper_bound(items, items + end, held[j], less) - items);
        free -= end - at;
        std::memmove(items + free, items + at, static_cast<size_t>(end - at) * sizeof(T));
        end = at;
        items[--free] = held[j];
    }
    std::free(held);
}

// First index of [0, end) whose entry is not ordered before the key wanted;
// before(i) tells whether entry i is.
template <class Before>
int LowerBound(int end, Before before)
{
    int low = 0;
    int high = end;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (before(mid))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// Removes the entry at a position of the present order and closes the gap.
// Closing a gap keeps the sorted part sorted and the rest behind it.
template <class T>
void EraseAt(T* items, int at, int& count, int& sorted)
{
    static_assert(std::is_trivially_copyable<T>::value, "entries are moved bytewise");
    std::memmove(items + at, items + at + 1, static_cast<size_t>(count - at - 1) * sizeof(T));
    --count;
    if (at < sorted)
        --sorted;
}

} // namespace ylazysort
