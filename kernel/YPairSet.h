// Set of (key pointer, value pointer) pairs, ordered by the key's address.
//
// YPairSet has the design of YNameMap keyed by a pointer value: additions
// are appended unsorted, and the next lookup, indexed access or removal
// sorts the pairs by key address and searches them by bisection. Indices
// refer to the sorted order. Pairs own nothing; duplicate keys are not looked
// for: pairs of one key keep the order in which they were added, and a
// lookup finds the one added first.
//
// The native reader and writers use it to map objects to objects or to
// indices. Copies copy the pairs (not what they point to); one thread at a
// time.
#pragma once

class YPairSet {
public:
    // Pairs per block of storage; a block size below 1 becomes 1.
    explicit YPairSet(int blockSize = 20);
    // Takes the other's block size and its pairs in sorted order.
    YPairSet(const YPairSet& other);
    YPairSet& operator=(const YPairSet& other);
    ~YPairSet();

    // Appends the pair; returns 0 (1 when memory cannot be had).
    [[nodiscard]] int Add(void* key, void* value);
    // Value of a pair with that key, or null; index receives its sorted
    // index or -1.
    void* Get(const void* key, int* index = nullptr);
    // Replaces the value of a pair with that key: 0, or 1 when it is absent.
    [[nodiscard]] int SetValue(const void* key, void* value);
    // Removes a pair with that key: 0, or 1 when Get gives null (the key is
    // absent or its value is null).
    [[nodiscard]] int Remove(const void* key);
    // Removes every pair holding the value: 0 when at least one was removed,
    // else 1.
    [[nodiscard]] int RemoveValue(const void* value);
    // Removes the pair at an index of the current order: 0, or 1 for an index
    // outside 0 to count - 1. Callers sort first.
    [[nodiscard]] int RemoveAt(int index);
    // Value at a sorted index, or null outside 0 to count - 1; key receives
    // the pair's key or null.
    void* GetFromIndex(int index, void** key = nullptr);
    // Exchanges key and value in every pair, then sorts by the new keys;
    // returns 0.
    [[nodiscard]] int SwapKeysAndValues();
    // Frees the array; count 0.
    void Clear();
    // Sorts the pairs if an addition left them unsorted.
    void Sort();

    int GetCount() const { return mCount; }
    int GetBlockSize() const { return mBlockSize; }

private:
    struct Pair {
        void* key;
        void* value;
    };

    // First pair of [0, end) whose key is not below the key.
    int LowerBound(const void* key, int end) const;
    // Position of the earliest added pair of that key in the present order
    // (sorted part, then the pairs added since), or -1; sorts first when many
    // pairs were added since the last sort.
    int Locate(const void* key);

    Pair* mItems = nullptr;
    int mCount = 0;
    int mBlockCount = 0;
    int mBlockSize;
    // Pairs [0, mSortedCount) are in order; additions append behind them and
    // Sort merges them in. A lookup without an index scans a short unsorted
    // tail rather than sorting.
    int mSortedCount = 0;
};
