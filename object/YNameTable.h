// Table of unique names.
//
// YNameTable stores texts, each with a pointer-sized user value, and tells
// whether a name is taken without regard to ASCII letter case. It makes new
// names unique by numbering them: a taken "Cube" gives "Cube 1", then
// "Cube 2"; a taken "Cube 3" or "Cube3" counts on from its number ("Cube 4",
// "Cube4"). Entities keep their members' full names in one; the optical
// motion-capture importers use one for their point names.
//
// Texts live one after the other in one growing text pool and are found
// through hash buckets of slot indices, placed by the keyed hash of the
// upper-cased text: the names come from files, and no file can crowd them
// into one bucket. The table owns the pool; it never
// owns or reads the user values. The pool may move when it grows, so a text
// handed out stays valid only until the next addition: callers copy what
// they keep. Not copyable; one thread at a time.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/YKeyedHash.h"
#include "kernel/YString.h"

class YNameTable {
public:
    // 2^bucketExponent buckets to start with (2 for an exponent of 0 or
    // less, at most 2^16); the table adds buckets as it fills. growth: slots (and 16 bytes
    // of text per slot) reserved at the first addition.
    explicit YNameTable(int bucketExponent = 8, int growth = 64);
    ~YNameTable();
    YNameTable(const YNameTable&) = delete;
    YNameTable& operator=(const YNameTable&) = delete;

    // Stores a unique form of the name with the value and returns the stored
    // text; null for a null or empty name. The name is first normalised:
    // blanks (' ') around it are dropped and nothing left gives "Default".
    // When that text is taken, it is numbered: a numeric suffix is cut off
    // and counting starts at its value + 1; without one, a blank is appended
    // and counting starts at 1. A last digit that belongs to a media
    // extension (".mpg", ".mp", ".sd" before it, at position 3 or later) is
    // not part of the suffix: 'clip.mp3' has none. A value of 0 is stored
    // like any other (Find then answers null for the name, which is taken).
    const char* MakeUniqueName(const char* name, void* value);
    // The value stored with the text, or null; the text is used as it is
    // (not normalised), case ignored.
    void* Find(const char* name) const;
    // The text of the last slot holding the value, or null.
    const char* FindText(void* value) const;
    // Removes the entry of that text (case ignored, not normalised), whatever
    // its value; nothing when there is none.
    void Remove(const char* name);
    // Removes every entry; the table stays usable.
    void Clear();

    // Entries stored.
    int GetCount() const { return mEntryCount; }
    // Stored texts compared with a looked-up text since construction: shows
    // that the work per operation does not grow with the table.
    int64_t GetComparisonCount() const { return mComparisons; }

private:
    struct Slot {
        void* value = nullptr; // the user's; never read
        int64_t offset = -1;   // of the text in the pool; -1 when free
        int length = -1;       // of the text; -1 when free
        uint32_t hash = 0;     // of the text with ASCII case folded
        bool IsFree() const { return length < 0; }
    };
    // Numbers known to be taken after a kept part: every kept + n with
    // first <= n < end is in the table. Kept so that the n-th numbered copy
    // of a name costs one probe instead of n.
    struct TakenRun {
        int64_t first = 0;
        int64_t end = 0;
    };

    // The keyed hash of the text with ASCII letters upper-cased: names that
    // differ only in case share a hash, and so a bucket, whatever their bytes.
    uint32_t FoldedHash(const YString& text) const;
    // Slot of the text (case ignored) with its folded hash, or -1.
    int Lookup(const YString& text, uint32_t hash) const;
    // Stores the text (not in the table yet); returns its slot.
    int Store(const YString& text, uint32_t hash, void* value);
    void AddToBucket(int slot);
    void GrowBuckets();
    // Shortens or drops the runs that a removed numbered text belonged to.
    void ForgetTaken(const char* text, int length);
    const char* TextOf(int slot) const { return mPool.data() + mSlots[size_t(slot)].offset; }
    uint32_t BucketOf(uint32_t hash) const { return hash & mMask; }

    YKeyedNameHash mHash;                    // places the texts in the buckets
    uint32_t mMask;                          // bucket count - 1
    std::vector<std::vector<int>> mBuckets;  // slot indices, oldest first
    std::vector<Slot> mSlots;                // up to the highest used slot
    std::set<int> mFreeSlots;                // free slots below mSlots.size()
    std::vector<char> mPool;                 // texts, each followed by a zero byte
    std::unordered_map<std::string, TakenRun, YKeyedNameHash> mTaken; // by kept part, upper-cased
    int mEntryCount = 0;
    int mGrowth;
    mutable int64_t mComparisons = 0;
};
