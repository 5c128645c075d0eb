// Map from names to untyped pointers.
//
// YNameMap keeps entries {name, value}: the name is the map's own copy of a C
// string, the value a pointer the map never owns. Additions are appended
// unsorted; the next lookup, indexed access or removal sorts the entries and
// searches them by bisection. Indices handed out by the map always refer to
// the sorted order, so an addition invalidates earlier indices.
//
// Names compare without regard to ASCII case by default; a case-sensitive
// map compares them byte by byte as unsigned characters. Several entries may
// share a name (Add does not look for one); they keep the order in which they
// were added, so a lookup finds the one added first and the others follow it
// at the next indices.
//
// Used by every registry by name: event channels, image readers, the settings
// file's cache, class and data-type registries, and the tables of the native
// file. Not copyable; one thread at a time.
#pragma once

#include <cstdint>

class YNameMap {
public:
    // Entries per block of storage; a block size below 1 becomes 1.
    explicit YNameMap(int blockSize = 20, bool caseSensitive = false);
    ~YNameMap();

    YNameMap(const YNameMap&) = delete;
    YNameMap& operator=(const YNameMap&) = delete;

    // Frees every name and the entry array; returns 0.
    int Clear();
    // Appends a copy of the name with the value; returns the new count. A
    // null name, or memory that cannot be had, adds nothing.
    int Add(const char* name, void* value);
    // Value of an entry of that name, or null; index receives the entry's
    // sorted index or -1.
    void* Find(const char* name, int* index = nullptr);
    // Removes an entry of that name; false (nothing removed) when Find gives
    // null, that is when the name is absent or its value is null.
    bool Remove(const char* name);
    // Value at a sorted index, or null outside 0 to count - 1; name receives
    // the map's copy of the name (not to be freed) or null.
    void* GetFromIndex(int index, const char** name = nullptr);
    // The stored value at a sorted index, to be replaced in place. An index
    // outside 0 to count - 1 gets a spare slot (set to null first) that
    // belongs to no entry.
    void*& GetValueRef(int index);
    // Removes the entry at a sorted index; returns the new count (unchanged
    // for an index outside 0 to count - 1).
    int RemoveAt(int index);
    // Sorts the entries if an addition left them unsorted.
    void Sort();

    int GetCount() const { return mCount; }
    int GetBlockSize() const { return mBlockSize; }
    // Must be set while the map is empty (the native reader does so right
    // after construction); a change with entries re-sorts on the next lookup.
    void SetCaseSensitive(bool caseSensitive);
    bool IsCaseSensitive() const { return mCaseSensitive; }

private:
    struct Entry {
        char* name;    // owned copy
        void* value;   // not owned
        uint32_t hash; // of the name with ASCII letters folded (see NameHash)
    };

    int Compare(const char* a, const char* b) const;
    // First entry of [0, end) not ordered before the name.
    int LowerBound(const char* name, int end) const;
    // Position of the earliest added entry of that name in the present order
    // (sorted part, then the entries added since), or -1.
    int Locate(const char* name) const;
    // Frees the entry at a position of the present order and closes the gap.
    void Erase(int at);

    Entry* mItems = nullptr;
    int mCount = 0;
    int mBlockCount = 0;
    int mBlockSize;
    // Entries [0, mSortedCount) are in order; additions append behind them
    // and Sort merges them in. A lookup without an index scans a short
    // unsorted tail rather than sorting.
    int mSortedCount = 0;
    bool mCaseSensitive = false;
};
