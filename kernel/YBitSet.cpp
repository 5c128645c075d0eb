#include "kernel/YBitSet.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "kernel/YCompiler.h"
#include "kernel/YMemory.h"
#include "kernel/YResult.h"
#include "kernel/YString.h"

// Segment: {first word, word count, reference count}, then the words.
struct YBitSet::Segment {
    int32_t start;
    int32_t count;
    int32_t refs;

    uint32_t* Words() { return reinterpret_cast<uint32_t*>(this + 1); }
    const uint32_t* Words() const { return reinterpret_cast<const uint32_t*>(this + 1); }
    int64_t End() const { return static_cast<int64_t>(start) + count; }
};

// Directory: {used slots, slot count, reference count, padding so the slots
// are pointer-aligned}, then the slots. Used slots come first, sorted by the
// first word of their segments, without overlaps; the rest are null.
struct YBitSet::Directory {
    int32_t used;
    int32_t slots;
    int32_t refs;
    int32_t reserved;

    Segment** Slots() { return reinterpret_cast<Segment**>(this + 1); }
    Segment* const* Slots() const { return reinterpret_cast<Segment* const*>(this + 1); }
};

static_assert(sizeof(YBitSet::Segment) == 12, "segment header is three 32-bit words");
static_assert(sizeof(YBitSet::Directory) % alignof(void*) == 0, "directory slots must be aligned");

namespace {

constexpr int kWordShift = 5; // log2 of the 32 bits of a word
constexpr int kWordBits = 32;
// Words looked at on each side of a new range for segments to merge with:
// (256 / 32) + 1.
constexpr int kMergeWindow = 9;

// The bit sets' pool: made once, from the pool list, on the first use that
// finds the list (sets used before the library's start-up take their blocks
// straight from the heap). The pool clears this pointer when the list
// deletes it; blocks are then released straight to the heap, and no second
// pool is made.
//
// Threads may use their first sets at once: the pool is made under a lock,
// and a thread that sees it made (acquire) sees the pointer too.
YMemoryPool* sPool = nullptr;
std::atomic<bool> sPoolMade{false};
std::mutex sPoolMaking;

YMemoryPool* Pool()
{
    if (sPoolMade.load(std::memory_order_acquire))
        return sPool;
    std::lock_guard<std::mutex> held(sPoolMaking);
    if (!sPoolMade.load(std::memory_order_relaxed)) {
        sPool = CreateMemoryPool(131072, 2, 0, 2097152);
        if (sPool) {
            sPool->AddReleaseWatch(&sPool);
            sPoolMade.store(true, std::memory_order_release);
        }
    }
    return sPool;
}

void* AllocBlock(size_t size)
{
    YAllocator& allocator = YMallocAllocator::GetInstance();
    YMemoryPool* pool = Pool();
    return pool ? pool->Alloc(allocator, size) : YMemoryPool::AllocDetached(allocator, size);
}

void FreeBlock(void* block)
{
    YAllocator& allocator = YMallocAllocator::GetInstance();
    if (sPool)
        sPool->Free(allocator, block);
    else
        YMemoryPool::FreeDetached(allocator, block);
}

// Words a segment block holds for count words: the next power of two, so
// that a segment growing a word at a time is copied only when it doubles.
// Every block holds exactly this many for its segment's current count
// (counts only grow within it).
int64_t CapacityFor(int64_t count)
{
    int64_t capacity = 1;
    while (capacity < count)
        capacity <<= 1;
    return capacity;
}

YBitSet::Segment* NewSegment(int64_t start, int64_t count)
{
    const size_t bytes = sizeof(YBitSet::Segment) + static_cast<size_t>(CapacityFor(count)) * sizeof(uint32_t);
    auto* segment = static_cast<YBitSet::Segment*>(AllocBlock(bytes));
    if (!segment)
        return nullptr;
    segment->start = static_cast<int32_t>(start);
    segment->count = static_cast<int32_t>(count);
    segment->refs = 1;
    std::memset(segment->Words(), 0, static_cast<size_t>(count) * sizeof(uint32_t));
    return segment;
}

void ReleaseSegment(YBitSet::Segment* segment)
{
    if (segment && --segment->refs == 0)
        FreeBlock(segment);
}

YBitSet::Directory* NewDirectory(int slots)
{
    const size_t bytes = sizeof(YBitSet::Directory) + static_cast<size_t>(slots) * sizeof(void*);
    auto* directory = static_cast<YBitSet::Directory*>(AllocBlock(bytes));
    if (!directory)
        return nullptr;
    directory->used = 0;
    directory->slots = slots;
    directory->refs = 1;
    directory->reserved = 0;
    for (int i = 0; i < slots; ++i)
        directory->Slots()[i] = nullptr;
    return directory;
}

void ReleaseDirectory(YBitSet::Directory* directory)
{
    if (!directory || --directory->refs > 0)
        return;
    for (int i = 0; i < directory->used; ++i)
        ReleaseSegment(directory->Slots()[i]);
    FreeBlock(directory);
}

} // namespace

YMemoryPool* YBitSet::GetMemoryPool()
{
    return sPool;
}

YBitSet::YBitSet(const YBitSet& other)
    : mDirectory(other.mDirectory), mCount(other.mCount), mClearWordHint(other.mClearWordHint)
{
    if (mDirectory)
        ++mDirectory->refs;
}

YBitSet& YBitSet::operator=(const YBitSet& other)
{
    if (mDirectory != other.mDirectory) {
        Directory* previous = mDirectory;
        mDirectory = other.mDirectory;
        if (mDirectory)
            ++mDirectory->refs;
        ReleaseDirectory(previous);
    }
    mCount = other.mCount;
    mClearWordHint = other.mClearWordHint;
    return *this;
}

YBitSet::~YBitSet()
{
    ReleaseDirectory(mDirectory);
}

void YBitSet::Clear()
{
    ReleaseDirectory(mDirectory);
    mDirectory = nullptr;
    mClearWordHint = 0;
    Changed();
}

bool YBitSet::MakeDirectoryPrivate()
{
    if (!mDirectory) {
        mDirectory = NewDirectory(1);
        return mDirectory != nullptr;
    }
    if (mDirectory->refs == 1)
        return true;
    Directory* copy = NewDirectory(mDirectory->slots);
    if (!copy)
        return false;
    copy->used = mDirectory->used;
    for (int i = 0; i < mDirectory->used; ++i) {
        Segment* segment = mDirectory->Slots()[i];
        ++segment->refs;
        copy->Slots()[i] = segment;
    }
    --mDirectory->refs;
    mDirectory = copy;
    return true;
}

YBitSet::Segment* YBitSet::MakeSegmentPrivate(int slot)
{
    Segment* segment = mDirectory->Slots()[slot];
    if (segment->refs == 1)
        return segment;
    Segment* copy = NewSegment(segment->start, segment->count);
    if (!copy)
        return nullptr;
    std::memcpy(copy->Words(), segment->Words(), static_cast<size_t>(segment->count) * sizeof(uint32_t));
    --segment->refs;
    mDirectory->Slots()[slot] = copy;
    return copy;
}

int YBitSet::FindSegmentFrom(int64_t word) const
{
    if (!mDirectory)
        return 0;
    int low = 0;
    int high = mDirectory->used;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (mDirectory->Slots()[middle]->End() <= word)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Slots [first, last] of the segments that merge with a new range (last <
// first when none does).
struct YBitSet::MergeSpan {
    int first;
    int last;
};

namespace {

// A new segment covering the segments of slots [mergeFirst, mergeLast] and
// [first, end), holding their bits, in slot mergeFirst; the slots after it
// move down. Null when memory ran out (nothing changed).
YBitSet::Segment* MergeSegments(YBitSet::Directory* directory, int mergeFirst, int mergeLast, int64_t first,
                                int64_t end)
{
    YBitSet::Segment** slots = directory->Slots();
    const int64_t newStart = slots[mergeFirst]->start < first ? slots[mergeFirst]->start : first;
    const int64_t newEnd = slots[mergeLast]->End() > end ? slots[mergeLast]->End() : end;
    YBitSet::Segment* merged = NewSegment(newStart, newEnd - newStart);
    if (!merged)
        return nullptr;
    for (int i = mergeFirst; i <= mergeLast; ++i) {
        const YBitSet::Segment* part = slots[i];
        uint32_t* target = merged->Words() + (part->start - newStart);
        for (int k = 0; k < part->count; ++k)
            target[k] |= part->Words()[k];
        ReleaseSegment(slots[i]);
    }
    slots[mergeFirst] = merged;
    const int removed = mergeLast - mergeFirst;
    for (int i = mergeFirst + 1; i + removed < directory->used; ++i)
        slots[i] = slots[i + removed];
    for (int i = directory->used - removed; i < directory->used; ++i)
        slots[i] = nullptr;
    directory->used -= removed;
    return merged;
}

} // namespace

YBitSet::Segment* YBitSet::EnsureRange(int word, int count)
{
    if (!MakeDirectoryPrivate())
        return nullptr;
    const int64_t first = word;
    const int64_t end = first + count;
    // A segment covering the whole range already.
    const int at = FindSegmentFrom(first);
    Segment* const* slots = mDirectory->Slots();
    if (at < mDirectory->used && slots[at]->start <= first && end <= slots[at]->End())
        return MakeSegmentPrivate(at);
    const MergeSpan span = FindMergeSpan(first, count);
    if (CanGrowInPlace(span, first, end))
        return GrowInPlace(span.first, end);
    if (span.last >= span.first)
        return MergeSegments(mDirectory, span.first, span.last, first, end);
    return InsertSegment(first, count);
}

// Segments overlapping the window around the range merge with it.
YBitSet::MergeSpan YBitSet::FindMergeSpan(int64_t first, int64_t count) const
{
    const int64_t windowStart = first - kMergeWindow > 0 ? first - kMergeWindow : 0;
    const int64_t windowLength = count + 2 * kMergeWindow > 3 ? count + 2 * kMergeWindow : 3;
    const int64_t windowEnd = windowStart + windowLength;
    MergeSpan span;
    span.first = FindSegmentFrom(windowStart);
    span.last = span.first - 1;
    while (span.last + 1 < mDirectory->used && mDirectory->Slots()[span.last + 1]->start < windowEnd)
        ++span.last;
    return span;
}

// One segment starting at or before the range, with room in its block for
// the words up to the range's end: it grows in place.
bool YBitSet::CanGrowInPlace(MergeSpan span, int64_t first, int64_t end) const
{
    if (span.last != span.first)
        return false;
    const Segment* segment = mDirectory->Slots()[span.first];
    return segment->start <= first && segment->End() < end && end - segment->start <= CapacityFor(segment->count);
}

YBitSet::Segment* YBitSet::GrowInPlace(int slot, int64_t end)
{
    Segment* grown = MakeSegmentPrivate(slot);
    if (!grown)
        return nullptr;
    const int64_t oldCount = grown->count;
    grown->count = static_cast<int32_t>(end - grown->start);
    std::memset(grown->Words() + oldCount, 0, static_cast<size_t>(grown->count - oldCount) * sizeof(uint32_t));
    return grown;
}

// A new segment of exactly the range, at its sorted position; the directory
// doubles when it is full.
YBitSet::Segment* YBitSet::InsertSegment(int64_t first, int64_t count)
{
    Segment* fresh = NewSegment(first, count);
    if (!fresh)
        return nullptr;
    Directory* directory = mDirectory;
    if (directory->used == directory->slots) {
        Directory* grown = NewDirectory(directory->slots * 2);
        if (!grown) {
            ReleaseSegment(fresh);
            return nullptr;
        }
        grown->used = directory->used;
        std::memcpy(grown->Slots(), directory->Slots(), static_cast<size_t>(directory->used) * sizeof(void*));
        FreeBlock(directory);
        mDirectory = directory = grown;
    }
    Segment** slots = directory->Slots();
    const int position = FindSegmentFrom(first);
    for (int i = directory->used; i > position; --i)
        slots[i] = slots[i - 1];
    slots[position] = fresh;
    ++directory->used;
    return fresh;
}

bool YBitSet::SetBit(int n)
{
    if (n < 0)
        return false;
    if (GetBit(n))
        return true;
    const int word = n >> kWordShift;
    Segment* segment = EnsureRange(word, 1);
    if (!segment)
        return false;
    segment->Words()[word - segment->start] |= uint32_t(1) << (n & (kWordBits - 1));
    Changed();
    return true;
}

void YBitSet::ClearBit(int n)
{
    if (n < 0 || !GetBit(n))
        return;
    const int word = n >> kWordShift;
    const int slot = FindSegmentFrom(word);
    if (!MakeDirectoryPrivate())
        return;
    Segment* segment = MakeSegmentPrivate(slot);
    if (!segment)
        return;
    segment->Words()[word - segment->start] &= ~(uint32_t(1) << (n & (kWordBits - 1)));
    NoteClearBit(n);
    Changed();
}

bool YBitSet::GetBit(int n) const
{
    if (n < 0 || !mDirectory)
        return false;
    const int word = n >> kWordShift;
    const int slot = FindSegmentFrom(word);
    if (slot >= mDirectory->used)
        return false;
    const Segment* segment = mDirectory->Slots()[slot];
    if (word < segment->start)
        return false;
    return (segment->Words()[word - segment->start] >> (n & (kWordBits - 1))) & 1u;
}

int YBitSet::GetCount() const
{
    if (mCount >= 0)
        return mCount;
    int64_t count = 0;
    if (mDirectory) {
        for (int i = 0; i < mDirectory->used; ++i) {
            const Segment* segment = mDirectory->Slots()[i];
            for (int k = 0; k < segment->count; ++k)
                count += ybits::PopCount32(segment->Words()[k]);
        }
    }
    mCount = static_cast<int>(count);
    return mCount;
}

int YBitSet::GetHighestBit() const
{
    if (!mDirectory)
        return kNoIndex;
    for (int i = mDirectory->used - 1; i >= 0; --i) {
        const Segment* segment = mDirectory->Slots()[i];
        for (int k = segment->count - 1; k >= 0; --k) {
            const uint32_t word = segment->Words()[k];
            if (word)
                return static_cast<int>((static_cast<int64_t>(segment->start) + k) * kWordBits + 31
                                        - ybits::CountLeadingZeros32(word));
        }
    }
    return kNoIndex;
}

int64_t YBitSet::GetEndBit() const
{
    if (!mDirectory || mDirectory->used == 0)
        return 0;
    const int64_t end = mDirectory->Slots()[mDirectory->used - 1]->End() * kWordBits;
    return end > static_cast<int64_t>(INT32_MAX) + 1 ? static_cast<int64_t>(INT32_MAX) + 1 : end;
}

bool YBitSet::Combine(int operation, const YBitSet& other)
{
    if (operation < kAnd || operation > kXor)
        return true;
    // A union only sets bits; every other operation may clear any of them.
    if (operation != kOr)
        mClearWordHint = 0;
    const bool same = this == &other || (mDirectory && mDirectory == other.mDirectory);
    if (same) {
        if (operation == kAndNot || operation == kXor)
            Clear();
        return true;
    }
    if (operation == kAnd || operation == kAndNot)
        return Mask(operation, other);
    return Merge(operation, other);
}

namespace {

// Masks the words of one segment with the other set's segments, from slot
// j of theirs on (j moves past the segments that end inside this one).
void MaskSegment(YBitSet::Segment* mine, const YBitSet::Directory* theirs, int& j, int operation)
{
    uint32_t* words = mine->Words();
    int64_t position = mine->start;
    const int64_t end = mine->End();
    while (j < theirs->used && theirs->Slots()[j]->End() <= position)
        ++j;
    while (position < end) {
        const YBitSet::Segment* segment = j < theirs->used ? theirs->Slots()[j] : nullptr;
        if (segment && segment->start <= position) {
            // Words present in both sets.
            const int64_t stop = segment->End() < end ? segment->End() : end;
            for (int64_t w = position; w < stop; ++w) {
                const uint32_t value = segment->Words()[w - segment->start];
                words[w - mine->start] &= operation == YBitSet::kAnd ? value : ~value;
            }
            position = stop;
            if (segment->End() <= position)
                ++j;
        } else {
            // Words present only in this set: all their bits leave an
            // intersection, none leaves a difference.
            const int64_t stop = segment && segment->start < end ? segment->start : end;
            if (operation == YBitSet::kAnd)
                std::memset(words + (position - mine->start), 0,
                            static_cast<size_t>(stop - position) * sizeof(uint32_t));
            position = stop;
        }
    }
}

} // namespace

// Intersection and difference: only the words of this set's segments can
// change.
bool YBitSet::Mask(int operation, const YBitSet& other)
{
    if (!mDirectory)
        return true;
    if (!other.mDirectory) {
        if (operation == kAnd)
            Clear();
        return true;
    }
    if (!MakeDirectoryPrivate())
        return false;
    Changed();
    int j = 0;
    for (int i = 0; i < mDirectory->used; ++i) {
        Segment* mine = MakeSegmentPrivate(i);
        if (!mine)
            return false;
        MaskSegment(mine, other.mDirectory, j, operation);
    }
    return true;
}

// Union and symmetric difference: every segment of the other gets a
// covering segment here, then the words are combined.
bool YBitSet::Merge(int operation, const YBitSet& other)
{
    if (!other.mDirectory)
        return true;
    // Segments shared with the other set are copied before they change, so
    // the other's words stay as they were while they are read.
    const Directory* theirs = other.mDirectory;
    Changed();
    for (int j = 0; j < theirs->used; ++j) {
        const Segment* segment = theirs->Slots()[j];
        Segment* target = EnsureRange(segment->start, segment->count);
        if (!target)
            return false;
        uint32_t* words = target->Words() + (segment->start - target->start);
        for (int k = 0; k < segment->count; ++k) {
            if (operation == kOr)
                words[k] |= segment->Words()[k];
            else
                words[k] ^= segment->Words()[k];
        }
    }
    return true;
}

int YBitSet::FindBit(int* out, const int* from, const int* to, const unsigned char* wanted) const
{
    int dummy;
    if (!out)
        out = &dummy;
    *out = kNoIndex;
    const int64_t start = from && *from > 0 ? *from : 0;
    const int64_t last = to ? static_cast<int64_t>(*to) : GetEndBit() - 1;
    if (start > last)
        return kNotDone;
    if (!wanted) {
        *out = static_cast<int>(start);
        return kDone;
    }

    const bool wantSet = *wanted != 0;
    int64_t position = start;
    // Looking for a clear bit: every bit below the hint's word is set, so the
    // search starts there, and what it finds moves the hint up.
    const int64_t hintBit = static_cast<int64_t>(mClearWordHint) * kWordBits;
    const bool fromHint = !wantSet && start <= hintBit;
    if (fromHint) {
        if (hintBit > last)
            return kNotDone;
        position = hintBit;
    }
    const int found = FindBitFrom(out, position, last, wantSet);
    if (fromHint) {
        // Every bit from the hint to the result (or to last) is set.
        const int64_t firstUnknown = found == kDone ? *out : last + 1;
        mClearWordHint = static_cast<int>(firstUnknown >> kWordShift);
    }
    return found;
}

int YBitSet::FindBitFrom(int* out, int64_t position, int64_t last, bool wantSet) const
{
    int slot = FindSegmentFrom(position >> kWordShift);
    const int used = mDirectory ? mDirectory->used : 0;
    for (; slot < used && position <= last; ++slot) {
        const Segment* segment = mDirectory->Slots()[slot];
        const int64_t segmentStartBit = static_cast<int64_t>(segment->start) * kWordBits;
        if (position < segmentStartBit) {
            if (!wantSet) {
                // A clear bit in the gap before this segment.
                *out = static_cast<int>(position);
                return kDone;
            }
            position = segmentStartBit;
            if (position > last)
                break;
        }
        for (int64_t w = position >> kWordShift; w < segment->End(); ++w) {
            uint32_t word = segment->Words()[w - segment->start];
            if (!wantSet)
                word = ~word;
            const int64_t wordStartBit = w * kWordBits;
            if (position > wordStartBit)
                word &= ~uint32_t(0) << (position - wordStartBit);
            if (word) {
                const int64_t found = wordStartBit + ybits::CountTrailingZeros32(word);
                if (found > last)
                    return kNotDone;
                *out = static_cast<int>(found);
                return kDone;
            }
            position = wordStartBit + kWordBits;
            if (position > last)
                return kNotDone;
        }
    }
    // Past the last segment every bit is clear.
    if (!wantSet && position <= last && position <= INT32_MAX) {
        *out = static_cast<int>(position);
        return kDone;
    }
    return kNotDone;
}

void YBitSet::ForEachBit(BitFunction function, const int* from, const int* to,
                         const unsigned char* wanted, void* context) const
{
    if (!function)
        return;
    const int64_t lastBit = to ? static_cast<int64_t>(*to) : GetEndBit() - 1;
    if (lastBit < 0)
        return;
    const int last = static_cast<int>(lastBit);
    int position = from && *from > 0 ? *from : 0;
    for (;;) {
        int found;
        if (FindBit(&found, &position, &last, wanted) != 0)
            return;
        if (!function(found, GetBit(found), context))
            return;
        if (found == INT32_MAX)
            return;
        position = found + 1;
    }
}

void YBitSet::GetStatsText(YString& text) const
{
    int slots = 0;
    int64_t memory = 0;
    if (mDirectory) {
        slots = mDirectory->slots;
        memory = 12 + 4 * static_cast<int64_t>(slots) + 8;
        for (int i = 0; i < mDirectory->used; ++i)
            memory += 12 + 4 * static_cast<int64_t>(mDirectory->Slots()[i]->count);
    }
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "this:%p, SegmentsCount:%d, BitsCount:%d, MemUsage:%lld bytes",
                  static_cast<const void*>(this), slots, GetCount(), static_cast<long long>(memory));
    text += buffer;
}

void YBitSet::Dump(YString& text) const
{
    GetStatsText(text);
    // A text holds at most 2^31 - 1 bytes: the dump of a set reaching past
    // bit 2^30 stops there and ends with "...".
    constexpr int64_t kMaxDumpBits = int64_t(1) << 30;
    const bool cut = GetEndBit() > kMaxDumpBits;
    const int64_t end = cut ? kMaxDumpBits : GetEndBit();
    std::string bits;
    bits.reserve(static_cast<size_t>(end) + 6);
    bits += " {\n";
    if (mDirectory) {
        int64_t position = 0;
        for (int i = 0; i < mDirectory->used && position < end; ++i) {
            const Segment* segment = mDirectory->Slots()[i];
            const int64_t segmentStart = static_cast<int64_t>(segment->start) * kWordBits;
            if (segmentStart >= end) {
                bits.append(static_cast<size_t>(end - position), '0');
                break;
            }
            bits.append(static_cast<size_t>(segmentStart - position), '0');
            for (int k = 0; k < segment->count && (segment->start + static_cast<int64_t>(k)) * kWordBits < end; ++k) {
                const uint32_t word = segment->Words()[k];
                for (int b = 0; b < kWordBits; ++b)
                    bits += (word >> b) & 1u ? '1' : '0';
            }
            position = segment->End() * kWordBits;
        }
    }
    if (cut)
        bits += "...";
    bits += "\n}";
    text.Append(bits.data(), static_cast<int>(bits.size()));
}

int YBitSet::GetSegmentCount() const
{
    return mDirectory ? mDirectory->used : 0;
}

int YBitSet::GetSlotCount() const
{
    return mDirectory ? mDirectory->slots : 0;
}

void YBitSet::GetSegmentRange(int i, int& firstWord, int& wordCount) const
{
    firstWord = -1;
    wordCount = 0;
    if (!mDirectory || i < 0 || i >= mDirectory->used)
        return;
    firstWord = mDirectory->Slots()[i]->start;
    wordCount = mDirectory->Slots()[i]->count;
}
