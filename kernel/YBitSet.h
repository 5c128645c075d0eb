// Sparse set of bit numbers, shared copy-on-write.
//
// A YBitSet holds runs of 32-bit words ("segments"), each covering a range of
// word indices, listed in ascending order in a segment directory. Bit n lies
// in word n >> 5 at position n & 31; every bit outside all segments is 0.
// Setting a bit near an existing segment (within 9 words of its range) grows
// that segment instead of adding a new one, so dense bit numbers stay in few
// segments. Segments are never shrunk or dropped when their words become 0;
// only Clear frees them.
//
// Copies share the directory and its segments (each carries a reference
// count); a set makes a private copy of what it is about to change, so a copy
// never sees later changes of its source. Bit sets are not locked: sharing
// across threads needs the caller's lock.
//
// Finding a clear bit from bit 0 (how the id registry hands out ids) starts
// at a remembered word below which every bit is set, and a segment grows in
// place into the spare words of its block (blocks hold a power of two of
// words), so handing out N dense ids costs O(N) in all.
//
// Directories and segments come from one process-wide memory pool, made on
// first use from the pool list when the list exists (and kept for the rest of
// the process); without a pool list, and after the list has been destroyed,
// blocks go straight to the C heap, so a set outliving the pool list stays
// valid.
#pragma once

#include <cstdint>

class YString;
class YMemoryPool;

class YBitSet {
public:
    // Combine operations.
    enum {
        kAnd = 0,    // this AND other
        kAndNot = 1, // this AND NOT other
        kOr = 2,     // this OR other
        kXor = 3     // this XOR other
    };

    // Called for each bit ForEachBit visits; returning false stops the walk.
    typedef bool (*BitFunction)(int index, bool value, void* context);

    YBitSet() = default;
    YBitSet(const YBitSet& other); // shares the other's storage
    YBitSet& operator=(const YBitSet& other);
    ~YBitSet();

    // Drops the storage (freeing what is no longer shared).
    void Clear();
    bool IsEmpty() const { return mDirectory == nullptr; }

    // Sets bit n; false when n is negative or memory could not be had (the
    // set is then unchanged).
    bool SetBit(int n);
    // Clears bit n (nothing for a negative n or a bit outside all segments).
    void ClearBit(int n);
    bool GetBit(int n) const;

    // Number of set bits, counted once and cached until the next change.
    int GetCount() const;
    // Highest set bit, or -1 when no bit is set.
    int GetHighestBit() const;

    // operation kAnd, kAndNot, kOr or kXor; any other value does nothing.
    // False when memory ran out part-way (the set then holds a partial
    // result).
    bool Combine(int operation, const YBitSet& other);

    // First bit at or after *from (0 when from is null) and at or before *to
    // (when to is null: up to the last bit of the last segment) whose value
    // is *wanted (0 clear, else set; null: any value). Bits between segments
    // count as clear. Returns 0 with the index in out, or 1 with out = -1.
    int FindBit(int* out, const int* from, const int* to, const unsigned char* wanted) const;
    // Calls function(index, value, context) for each bit FindBit would accept
    // over the same range, in ascending order, while it returns true.
    void ForEachBit(BitFunction function, const int* from, const int* to,
                    const unsigned char* wanted, void* context) const;

    // Appends "this:%p, SegmentsCount:%d, BitsCount:%d, MemUsage:%d bytes":
    // the directory's slot count, the bit count, and the storage as the
    // library counts it on every platform (12 + 4 x slots + 8 for the
    // directory, 12 + 4 x words for each segment; 0 for an empty set).
    void GetStatsText(YString& text) const;
    // Appends the statistics, " {\n", one '1' or '0' per bit from bit 0 to the
    // last bit of the last segment (at most 2^30 of them, then "..."), and
    // "\n}".
    void Dump(YString& text) const;

    // Introspection of the layout.
    int GetSegmentCount() const;  // segments in use
    int GetSlotCount() const;     // directory slots (used and free)
    // Word range of segment i (0 <= i < GetSegmentCount()).
    void GetSegmentRange(int i, int& firstWord, int& wordCount) const;
    bool SharesStorageWith(const YBitSet& other) const
    {
        return mDirectory != nullptr && mDirectory == other.mDirectory;
    }

    // The bit sets' memory pool, or null when none was made or it is gone.
    static YMemoryPool* GetMemoryPool();

    struct Segment;
    struct Directory;

private:
    bool MakeDirectoryPrivate();
    Segment* MakeSegmentPrivate(int slot);
    // A private segment covering words [word, word + count), made or grown
    // as needed; null when memory ran out.
    Segment* EnsureRange(int word, int count);
    // EnsureRange's steps: the slots of the segments near enough to merge
    // with the range, growing the one segment in place when its block has
    // room, or a new segment at its sorted place.
    struct MergeSpan;
    MergeSpan FindMergeSpan(int64_t first, int64_t count) const;
    bool CanGrowInPlace(MergeSpan span, int64_t first, int64_t end) const;
    Segment* GrowInPlace(int slot, int64_t end);
    Segment* InsertSegment(int64_t first, int64_t count);
    // Combine's two families: kAnd and kAndNot change only this set's
    // words; kOr and kXor add segments for the other's.
    bool Mask(int operation, const YBitSet& other);
    bool Merge(int operation, const YBitSet& other);
    // Index of the first used slot whose segment ends after word.
    int FindSegmentFrom(int64_t word) const;
    int64_t GetEndBit() const;
    // FindBit's scan from position to last for a bit of the value.
    int FindBitFrom(int* out, int64_t position, int64_t last, bool wantSet) const;
    void Changed() { mCount = -1; }

    // Lowers the first-clear-bit hint to the word of bit n.
    void NoteClearBit(int64_t n) const
    {
        if ((n >> 5) < mClearWordHint)
            mClearWordHint = static_cast<int>(n >> 5);
    }

    Directory* mDirectory = nullptr;
    mutable int mCount = -1;
    // Every bit below word mClearWordHint is set (a lower bound of the word
    // of the first clear bit).
    mutable int mClearWordHint = 0;
};
