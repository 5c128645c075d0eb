// Parsed blocks: the file's bytes, binary record parsing, name lookup and
// value cursors.
#include "fileio/native/YMoxFieldBlock.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "fileio/native/YMoxByteCodec.h"
#include "fileio/native/YMoxFieldFileInternal.h"
#include "fileio/native/YMoxFileFormat.h"
#include "fileio/native/YMoxStream.h"
#include "kernel/YCompiler.h"
#include "kernel/YKeyedHash.h"

namespace {

// Whether a[0, n) and b[0, n) are the same bytes, for 4 to 16 bytes: two
// words from each end, overlapping.
inline bool SameShortBytes(const char* a, const char* b, size_t n)
{
    if (n >= 8) {
        uint64_t a0, a1, b0, b1;
        std::memcpy(&a0, a, 8);
        std::memcpy(&a1, a + n - 8, 8);
        std::memcpy(&b0, b, 8);
        std::memcpy(&b1, b + n - 8, 8);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    uint32_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 4);
    std::memcpy(&a1, a + n - 4, 4);
    std::memcpy(&b0, b, 4);
    std::memcpy(&b1, b + n - 4, 4);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

inline bool EqualNoCase(const char* a, const char* b, size_t n)
{
    // Names are mostly asked for in the file's own spelling: bytes that are
    // equal need no folding.
    if (n - 4 <= 12 && SameShortBytes(a, b, n))
        return true;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (x != y && LowerAscii(x) != LowerAscii(y))
            return false;
    }
    return true;
}

// The keyed hash of the lower-cased bytes, cut to the 32 bits an entry
// keeps. Field names come from the file: under the process's secret key no
// file can choose names that crowd one probe run of the block's table.
inline uint32_t HashNoCase(const char* name, size_t n)
{
    return static_cast<uint32_t>(KeyedHashLowerAscii(ProcessHashKey(), name, n));
}

inline bool IsLengthPrefixed(unsigned char letter)
{
    return letter == moxfmt::kString || letter == moxfmt::kRaw;
}

// strcasecmp order with ASCII lower-casing, independent of the locale.
bool LessNoCase(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = LowerAscii(static_cast<unsigned char>(a[i]));
        const unsigned char cb = LowerAscii(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

// Up to this many names a name is found by comparing it with each.
constexpr uint32_t kLinearNames = 12;

} // namespace

// --- source ---------------------------------------------------------------------------

YMoxFieldSource::YMoxFieldSource(const unsigned char* data, uint64_t size)
    : mEnd(data && size <= kMaxSourceEnd ? size : 0), mData(size <= kMaxSourceEnd ? data : nullptr),
      mLoaded(size <= kMaxSourceEnd || !data)
{
}

YMoxFieldSource::YMoxFieldSource(YMoxStream* stream, uint64_t base, bool direct)
    : mStream(stream), mDirect(direct), mBase(base), mWindowed(direct)
{
    mLoaded = Load();
}

const unsigned char* YMoxFieldSource::Lend(const unsigned char* p, size_t n)
{
    if (!mWindowed) {
        // These bytes are kept, even past Refresh, until the source dies.
        mLent = true;
        return p;
    }
    std::unique_ptr<unsigned char[]> copy(new (std::nothrow) unsigned char[n > 0 ? n : 1]);
    if (!copy)
        return nullptr;
    std::memcpy(copy.get(), p, n);
    mLentCopies.push_back(std::move(copy));
    return mLentCopies.back().get();
}

bool YMoxFieldSource::Window::Replace(uint64_t size)
{
    bytes.reset();
    bytes.reset(new (std::nothrow) unsigned char[static_cast<size_t>(size)]);
    capacity = bytes ? size : 0;
    return bytes != nullptr;
}

bool YMoxFieldSource::BufferWindow::Replace(uint64_t size)
{
    const bool ok = bytes.Allocate(static_cast<size_t>(size));
    capacity = ok ? size : 0;
    return ok;
}

template <class W>
uint64_t YMoxFieldSource::ReadWindow(W& window, uint64_t offset, uint64_t n)
{
    // Storage is had even for no bytes: offsets index it (PinRecord).
    if (std::max<uint64_t>(n, 1) > window.capacity) {
        // Grown by at least half, so that growing records cost few new
        // blocks; the bytes are not zeroed: the read fills what is used.
        const uint64_t capacity = std::max({n, uint64_t{1}, window.capacity + window.capacity / 2});
        if (capacity > SIZE_MAX || !window.Replace(capacity))
            return 0;
    }
    return ReadInto(window.Data(), offset, n);
}

uint64_t YMoxFieldSource::ReadInto(unsigned char* out, uint64_t offset, uint64_t n)
{
    uint64_t got = 0;
    while (got < n) {
        const size_t r =
            mStream->ReadAt(static_cast<int64_t>(offset + got), out + got, static_cast<size_t>(n - got));
        if (r == 0)
            break;
        got += r;
    }
    mStream->ClearError();
    return got;
}

const unsigned char* YMoxFieldSource::Scan(uint64_t offset, uint64_t n)
{
    if (offset >= mScanStart && n <= mScanLength && offset - mScanStart <= mScanLength - n)
        return mScan.bytes.get() + (offset - mScanStart);
    const uint64_t want = std::min(std::max(n, kScanPiece), mEnd - offset);
    mScanLength = 0;
    const uint64_t got = ReadWindow(mScan, offset, want);
    if (got < n)
        return nullptr;
    mScanStart = offset;
    mScanLength = got;
    return mScan.bytes.get();
}

bool YMoxFieldSource::PinRecord(uint64_t offset, uint64_t n)
{
    if (!Covers(offset, n))
        return false;
    if (!mWindowed || IsPinned(offset, n))
        return true;
    mRecordLength = 0;
    mRecordData = nullptr;
    ++mRecordReads;
    if (ReadWindow(mRecord, offset, n) < n)
        return false;
    mRecordStart = offset;
    mRecordLength = n;
    // Offsets index the window directly, as they index a whole source.
    mRecordData = mRecord.Data() - offset;
    return true;
}

const unsigned char* YMoxFieldSource::Refill(uint64_t offset, uint64_t n, bool skipping, uint64_t keepFrom)
{
    if (!Covers(offset, n))
        return nullptr;
    // Onward from the bytes held, or just past them: the records that
    // follow (a block being parsed, an object after another) are read in
    // large pieces; a jump back or far ahead (one field picked out) reads
    // a small one, and a parse passing over large nested blocks (the
    // objects of a scene) only the header piece of each record.
    const uint64_t heldEnd = mRecordStart + mRecordLength;
    const bool onward =
        mRecordData && offset >= mRecordStart && (offset <= heldEnd || offset - heldEnd < kRecordPiece);
    const uint64_t piece = skipping ? kSkipPiece : onward ? kRecordPiece : kScanPiece;
    // Moving on, the piece starts with the last bytes held before offset:
    // a block's owner whose values (just before the block) are read on
    // after it finds them still held, instead of stepping back for them.
    const uint64_t behind =
        onward && !skipping && n <= piece - kHeaderPiece ? std::min(offset - mRecordStart, kHeaderPiece) : 0;
    uint64_t from = offset - behind;
    // A record larger than the piece, met by the parse of its block, is
    // read with a scan piece past its end: the small records after it (the
    // rest of its block, the block's null record) are then held with it.
    const uint64_t readOn = keepFrom != kKeepNone && !skipping && n > piece ? kScanPiece : 0;
    uint64_t want = std::min(std::max(n, piece) + readOn, mEnd - from);
    // Inside a top-level record small enough to be held whole: all of it.
    if (HeldWhole(mTopEnd - mTopStart) && offset >= mTopStart && offset <= mTopEnd && n <= mTopEnd - offset &&
        Covers(mTopStart, mTopEnd - mTopStart)) {
        from = mTopStart;
        want = mTopEnd - mTopStart;
    } else if (keepFrom != kKeepNone && !skipping && n > piece - kHeaderPiece && mRecordData &&
               offset >= mRecordStart && offset <= heldEnd) {
        // A record too large for a piece, and the block being parsed held up
        // to it: the block's bytes there, at most a header piece before the
        // record, are kept. A smaller record is read with the piece that
        // starts behind it, as any other: the owner's values just before its
        // block stay held for the owner to read on, and the bytes the parse
        // moves on to are read once.
        const uint64_t keep =
            std::max({keepFrom, mRecordStart, offset > kHeaderPiece ? offset - kHeaderPiece : uint64_t{0}});
        if (keep < heldEnd)
            return GrowRecord(keep, offset, n, from + want);
    }
    ++mRecordReads;
    mRecordLength = 0;
    mRecordData = nullptr;
    const uint64_t got = ReadWindow(mRecord, from, want);
    if (got < offset - from + n)
        return nullptr;
    mRecordStart = from;
    mRecordLength = got;
    mRecordData = mRecord.Data() - from;
    return mRecordData + offset;
}

const unsigned char* YMoxFieldSource::GrowRecord(uint64_t keep, uint64_t offset, uint64_t n, uint64_t end)
{
    const uint64_t heldEnd = mRecordStart + mRecordLength;
    const uint64_t kept = heldEnd - keep;
    const unsigned char* from = mRecordData + keep;
    mRecordLength = 0;
    mRecordData = nullptr;
    bool ok = true;
    if (end - keep <= mRecord.capacity) {
        std::memmove(mRecord.Data(), from, static_cast<size_t>(kept));
    } else {
        // New storage grown by at least half, the kept bytes copied over
        // before the old storage goes.
        const uint64_t capacity = std::max(end - keep, mRecord.capacity + mRecord.capacity / 2);
        YIOBuffer grown;
        ok = capacity <= SIZE_MAX && grown.Allocate(static_cast<size_t>(capacity));
        if (ok) {
            std::memcpy(grown.Data(), from, static_cast<size_t>(kept));
            mRecord.bytes = std::move(grown);
            mRecord.capacity = capacity;
        }
    }
    if (!ok)
        return nullptr;
    // The read may fall short past the record (a file cut meanwhile), as a
    // fill's may: what was read is held.
    const uint64_t got = ReadInto(mRecord.Data() + kept, heldEnd, end - heldEnd);
    if (heldEnd + got < offset + n)
        return nullptr;
    mRecordStart = keep;
    mRecordLength = kept + got;
    mRecordData = mRecord.Data() - keep;
    return mRecordData + offset;
}

bool YMoxFieldSource::Refresh()
{
    if (mStream)
        mLoaded = Load();
    return mLoaded;
}

bool YMoxFieldSource::Load()
{
    // The new bytes are taken before the old ones go, so that they never
    // share an address: nothing may keep reading the old ones unnoticed.
    // Bytes that were handed out stay until the source dies.
    platform::PageBlock old = std::move(mBytes);
    if (mLent)
        mRetired.push_back(std::move(old));
    mLent = false;
    mIndex.reset();
    mNestedIndex.reset();
    mData = nullptr;
    mEnd = mBase;
    mScanLength = 0;
    mRecordLength = 0;
    mRecordData = nullptr;
    ++mRecordReads;
    mTopStart = mTopEnd = 0;
    // Moving to the end also pushes the stream's pending output to the file.
    if (mStream->Seek(YMoxStream::kFromEnd, 0) != 0)
        return false;
    const int64_t length = mStream->Tell();
    // Every position the stream can tell lies within a source's reach.
    static_assert(static_cast<uint64_t>(std::numeric_limits<decltype(mStream->Tell())>::max()) <= kMaxSourceEnd,
                  "a file's positions must fit the offsets of the token index and the occurrences");
    if (length < 0 || static_cast<uint64_t>(length) < mBase)
        return false;
    const uint64_t end = static_cast<uint64_t>(length);
    if (mWindowed)
        return LoadWindowed(end);
    // The block starts at offset 0 so that offsets index it directly; the
    // few bytes below the base are zeroed and unused.
    // The bytes of a plain file may be read into a block given back by an
    // earlier read; deciphered bytes get a block of their own, which goes
    // back to the system with them.
    const bool filled = mDirect ? mBytes.AllocateForFill(end > 0 ? end : 1) : mBytes.Allocate(end > 0 ? end : 1);
    if (!filled)
        return false;
    std::memset(mBytes.Data(), 0, static_cast<size_t>(std::min(mBase, end)));
    const uint64_t got = mDirect ? ReadDirect(end) : ReadInOrder(end);
    mStream->ClearError();
    mData = mBytes.Data();
    mEnd = mBase + got;
    return mEnd == end;
}

bool YMoxFieldSource::LoadWindowed(uint64_t end)
{
    // The first piece is read now: a file that cannot be read fails here,
    // as a whole read would.
    mEnd = end;
    const bool ok = end == mBase || Scan(mBase, std::min(kScanPiece, end - mBase)) != nullptr;
    if (!ok)
        mEnd = mBase;
    return ok;
}

uint64_t YMoxFieldSource::ReadDirect(uint64_t end)
{
    unsigned char* out = mBytes.Data();
    uint64_t at = mBase;
    while (at < end) {
        const size_t r = mStream->ReadAt(static_cast<int64_t>(at), out + at, static_cast<size_t>(end - at));
        if (r == 0)
            break;
        at += r;
    }
    return at - mBase;
}

uint64_t YMoxFieldSource::ReadInOrder(uint64_t end)
{
    if (mStream->SetPosition(static_cast<int64_t>(mBase)) != 0)
        return 0;
    unsigned char* out = mBytes.Data();
    uint64_t at = mBase;
    while (at < end) {
        const size_t r = mStream->Read(out + at, static_cast<size_t>(end - at));
        if (r == 0)
            break;
        at += r;
    }
    return at - mBase;
}

// --- blocks -------------------------------------------------------------------------

YMoxFieldBlock::YMoxFieldBlock(std::shared_ptr<YMoxFieldSource> image, uint64_t start,
                               uint64_t limit, bool binary, bool swapped, YMoxFieldBlock* parent)
    : mParent(parent), mImage(std::move(image)), mStart(start), mLimit(limit), mBinary(binary),
      mSwapped(swapped), mDepth(parent ? parent->mDepth + 1 : 0)
{
    Reset(start, limit);
}

YMoxFieldBlock::~YMoxFieldBlock() = default;

void YMoxFieldBlock::Reset(uint64_t start, uint64_t limit)
{
    mStart = start;
    mLimit = limit;
    mBytes = mImage ? mImage->At(0) : nullptr;
    mIndex.reset();
    mPinRecords = PinsRecords();
    mWindowFault = false;
    mCheckedReads = 0;
    mCheckedFrom = 0;
    mCheckedTo = 0;
    mNullOffset = 0;
    mFieldCount = 0;
    mOccurrences.clear();
    mParsed.clear();
    mHash.clear();
    mSortedValid = false;
    mLastField = -1;
    Deselect();
    mValueIndex = 0;
    mValueAt = nullptr;
    mScratchUsed = 0;
    mScattered.clear();
}

YMoxFieldBlock* YMoxFieldBlock::OpenChild(uint64_t start, uint64_t limit)
{
    // The child may fill the record window with its own bytes: the cursor
    // is kept as a file offset, to be found again on return (ResumeValues).
    mValueOffset = mValueLeft != 0 ? static_cast<uint64_t>(mValueAt - mBytes) : 0;
    CloseChild();
    if (mSpare) {
        mChild = std::move(mSpare);
        mChild->Reset(start, limit);
    } else {
        mChild.reset(new YMoxFieldBlock(mImage, start, limit, mBinary, mSwapped, this));
    }
    return mChild.get();
}

void YMoxFieldBlock::CloseChild()
{
    if (!mChild)
        return;
    mChild->CloseChild();
    mChild->mIndex.reset();
    mSpare = std::move(mChild);
}

bool YMoxFieldBlock::Parse()
{
    mDamage = YMoxFieldDamage();
    // A top level read through windows finds its bytes as it goes.
    if (!mImage || (!mBytes && !mPinRecords))
        return Damaged("no bytes to read", mStart);
    const bool ok = mBinary ? ParseBinary() : ParseAscii();
    GroupOccurrences();
    return ok;
}

const std::string& YMoxFieldBlock::GetOwnerName() const
{
    static const std::string kNone;
    return mParent && mParent->mSelField ? mParent->mSelField->name : kNone;
}

bool YMoxFieldBlock::Damaged(const char* why, uint64_t offset, const char* name, size_t nameLength)
{
    mDamage.why = why;
    mDamage.offset = offset;
    if (name)
        mDamage.field.assign(name, nameLength);
    else
        mDamage.field = GetOwnerName();
    return false;
}

int32_t YMoxFieldBlock::Lookup(const char* name, size_t length)
{
    // Readers and runs of records ask for one name many times in a row
    // ("Model", "Property"): the last field found is tried first.
    if (mLastField >= 0) {
        const std::string& last = mFields[mLastField].name;
        if (last.size() == length && EqualNoCase(last.data(), name, length))
            return mLastField;
    }
    if (mHash.empty()) {
        // A block mostly holds a few names: they are compared in turn.
        for (uint32_t f = 0; f < mFieldCount; ++f) {
            const std::string& known = mFields[f].name;
            if (known.size() == length && EqualNoCase(known.data(), name, length))
                return mLastField = static_cast<int32_t>(f);
        }
        return -1;
    }
    const uint32_t hash = HashNoCase(name, length);
    const size_t mask = mHash.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const int32_t f = mHash[i];
        if (f < 0)
            return -1;
        const YMoxFieldEntry& e = mFields[static_cast<size_t>(f)];
        if (e.hash == hash && e.name.size() == length && EqualNoCase(e.name.data(), name, length))
            return mLastField = f;
    }
}

uint32_t YMoxFieldBlock::FieldFor(const char* name, size_t length)
{
    const int32_t found = Lookup(name, length);
    if (found >= 0)
        return static_cast<uint32_t>(found);
    const uint32_t index = mFieldCount++;
    if (mFields.size() < mFieldCount)
        mFields.emplace_back();
    YMoxFieldEntry& e = mFields[index];
    e.name.assign(name, length);
    e.first = 0;
    e.count = 0;
    e.readCursor = 0;
    e.hash = HashNoCase(name, length);
    if (!mHash.empty() && (mFieldCount + 1) * 2 <= mHash.size())
        PlaceInHash(index);
    else if (mFieldCount > kLinearNames)
        GrowHash();
    mSortedValid = false;
    mLastField = static_cast<int>(index);
    return index;
}

void YMoxFieldBlock::PlaceInHash(uint32_t field)
{
    const size_t mask = mHash.size() - 1;
    size_t i = mFields[field].hash & mask;
    while (mHash[i] >= 0)
        i = (i + 1) & mask;
    mHash[i] = static_cast<int32_t>(field);
}

void YMoxFieldBlock::GrowHash()
{
    size_t size = 32;
    while (size < static_cast<size_t>(mFieldCount) * 4)
        size *= 2;
    mHash.assign(size, -1);
    for (uint32_t f = 0; f < mFieldCount; ++f)
        PlaceInHash(f);
}

void YMoxFieldBlock::GroupOccurrences()
{
    // Fields are numbered in the order their names first appear, so the
    // occurrences are already grouped when the numbers never go down (names
    // in runs, the usual layout): the list is then taken as it is.
    bool grouped = true;
    for (size_t i = 1; i < mParsed.size() && grouped; ++i)
        grouped = mParsed[i].field >= mParsed[i - 1].field;
    if (grouped) {
        uint32_t first = 0;
        for (uint32_t f = 0; f < mFieldCount; ++f) {
            mFields[f].first = first;
            first += mFields[f].count;
        }
        mOccurrences.swap(mParsed);
        mParsed.clear();
        return;
    }
    // Counting sort by field: each field's occurrences become one run, in
    // file order.
    uint32_t total = 0;
    for (uint32_t f = 0; f < mFieldCount; ++f) {
        mFields[f].first = total;
        total += mFields[f].count;
        mFields[f].count = 0;
    }
    mOccurrences.resize(total);
    for (const YMoxFieldOccurrence& occ : mParsed) {
        YMoxFieldEntry& e = mFields[occ.field];
        mOccurrences[e.first + e.count++] = occ;
    }
    mParsed.clear();
}

YMoxFieldEntry* YMoxFieldBlock::FindOther(const char* name)
{
    if (!name)
        return nullptr;
    // Few names: each in turn, compared with the asked name as it is read
    // (no pass to measure it first).
    if (mHash.empty()) {
        for (uint32_t f = 0; f < mFieldCount; ++f) {
            if (IsName(mFields[f].name, name)) {
                mLastField = static_cast<int32_t>(f);
                return &mFields[f];
            }
        }
        return nullptr;
    }
    const int32_t f = Lookup(name, std::strlen(name));
    return f >= 0 ? &mFields[static_cast<size_t>(f)] : nullptr;
}

YMoxFieldEntry* YMoxFieldBlock::GetSorted(int index)
{
    if (index < 0 || index >= static_cast<int>(mFieldCount))
        return nullptr;
    if (!mSortedValid) {
        mSorted.resize(mFieldCount);
        for (size_t i = 0; i < mSorted.size(); ++i)
            mSorted[i] = static_cast<int>(i);
        std::stable_sort(mSorted.begin(), mSorted.end(), [this](int a, int b) {
            return LessNoCase(mFields[a].name, mFields[b].name);
        });
        mSortedValid = true;
    }
    return &mFields[mSorted[index]];
}

void YMoxFieldBlock::Rewind()
{
    // The source may have taken the file again (after writes) since the
    // block was parsed: its bytes are looked up anew.
    mBytes = mImage ? mImage->At(0) : nullptr;
    mPinRecords = PinsRecords();
    CloseChild();
    Deselect();
    for (uint32_t f = 0; f < mFieldCount; ++f)
        mFields[f].readCursor = 0;
}

int YMoxFieldBlock::GetRemaining() const
{
    if (!mSelOcc)
        return 0;
    return static_cast<int>(mBinary ? mValueLeft : mSelOcc->count - mValueIndex);
}

const unsigned char YMoxFieldBlock::kFixedPayload[256] = {
    // 'C' 1, 'D' 8, 'F' 4, 'I' 4, 'L' 8
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 1, 8, 0, 4, 0, 0, 4, 0, 0, 8, 0, 0, 0, // 0x40: @ A B C D E F G H I J K L M N O
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

bool YMoxFieldBlock::NextBinary(char* letter, const unsigned char** payload, uint32_t* size)
{
    if (mValueLeft == 0)
        return false;
    // The value list was walked when the block was parsed: every value
    // counted lies whole inside it.
    const unsigned char* p = mValueAt;
    uint32_t n = kFixedPayload[p[0]];
    if (IsLengthPrefixed(p[0]))
        n = 4 + moxcodec::Load32(p + 1, mSwapped);
    *letter = static_cast<char>(p[0]);
    *payload = p + 1;
    *size = n;
    mValueAt = p + 1 + static_cast<uint64_t>(n);
    --mValueLeft;
    return true;
}

char* YMoxFieldBlock::NewScratchText(size_t n)
{
    int32_t index = mSelOcc ? mSelOcc->scratch : -1;
    if (index < 0) {
        index = static_cast<int32_t>(mScratchUsed++);
        if (mScratch.size() < mScratchUsed)
            mScratch.emplace_back();
        if (mSelOcc)
            mSelOcc->scratch = index;
    }
    ScratchSlot& slot = mScratch[static_cast<size_t>(index)];
    if (n >= slot.capacity) {
        // Slots are used again by later blocks: room grows by at least half.
        const size_t capacity = std::max<size_t>({n + 1, slot.capacity + slot.capacity / 2, 32});
        slot.bytes.reset(new (std::nothrow) char[capacity]);
        slot.capacity = slot.bytes ? capacity : 0;
    }
    return slot.bytes.get();
}

bool YMoxFieldBlock::HasBytesAfterEnd() const
{
    return mBinary && mImage && mNullOffset + moxfmt::kNullRecordSize < mImage->End();
}

bool YMoxFieldBlock::GetBytesAfterEnd(unsigned char out[16])
{
    const uint64_t at = mNullOffset + moxfmt::kNullRecordSize;
    const unsigned char* p = mBinary && mImage ? mImage->Get(at, 16) : nullptr;
    if (!p)
        return false;
    std::memcpy(out, p, 16);
    return true;
}

bool YMoxFieldBlock::PinsRecords() const
{
    // ASCII text: the top level, and every level indexed alone (a large
    // block).
    return mImage && mImage->IsWindowed() && (mBinary || !mParent || (mIndex && mIndex->shallow));
}

bool YMoxFieldBlock::IsChecked(uint64_t values, uint64_t length) const
{
    return mCheckedReads == mImage->RecordReads() && values >= mCheckedFrom && values <= mCheckedTo &&
           length <= mCheckedTo - values;
}

bool YMoxFieldBlock::PinSelected()
{
    return mBinary ? HoldSelectedValues() : PinSelectedText();
}

bool YMoxFieldBlock::HoldSelectedValues()
{
    // The value list is read into the record window (unless it is there
    // already) and checked again unless the bytes held are those the parse
    // or an earlier selection checked: the file may have changed since.
    const YMoxFieldOccurrence& occ = *mSelOcc;
    const char* why = nullptr;
    uint64_t at = occ.values;
    // A top-level record small enough is held whole from its selection on:
    // its reader goes on reading it as it was, even if the file is
    // rewritten meanwhile.
    uint64_t held = occ.length;
    if (!mParent) {
        mImage->SetTopRecord(occ.values, occ.recordEnd);
        if (YMoxFieldSource::HeldWhole(occ.recordEnd - occ.values))
            held = occ.recordEnd - occ.values;
    }
    const unsigned char* p = mImage->Hold(occ.values, held);
    if (!p) {
        why = kCutWhileRead;
    } else if (!IsChecked(occ.values, occ.length)) {
        uint64_t bad = 0;
        if (CheckValues(p, occ.length, occ.count, &bad, &mSelOcc->run)) {
            why = kChangedWhileRead;
            at += bad;
        } else {
            mCheckedReads = mImage->RecordReads();
            mCheckedFrom = occ.values;
            mCheckedTo = occ.values + static_cast<uint64_t>(occ.length);
        }
    }
    mBytes = mImage->At(0);
    if (!why)
        return true;
    Damaged(why, at, mSelField->name.data(), mSelField->name.size());
    mWindowFault = true;
    Deselect();
    return false;
}

bool YMoxFieldBlock::ResumeValuesSlow()
{
    // ASCII: the text cursor is kept by file offset already.
    if (!mBinary)
        return PinSelectedText();
    const uint64_t cursor = mValueOffset;
    if (!HoldSelectedValues())
        return false;
    mValueAt = mBytes + cursor;
    return true;
}

bool YMoxFieldBlock::TakeWindowFault()
{
    return std::exchange(mWindowFault, false);
}

namespace {

// A value list's walk, from the letters of its values. The messages are
// those of a damaged record.
constexpr const char* kShorterThanCount = "value list shorter than its count";
constexpr const char* kUnknownLetter = "unknown value letter";
constexpr const char* kLengthCut = "value length cut short";
constexpr const char* kLongerThanList = "value longer than its value list";

// The bytes of a fixed-size value with its letter (the letter of one of
// the kinds with a payload of 1, 4 or 8 bytes), else 0. Written as branches:
// in a list of mixed kinds the processor predicts the next letter from the
// ones before (the values of a key come in the same order key after key),
// so the walk does not wait for each letter to be read before it finds the
// next; a table look-up chains letter -> size -> position instead.
Y_ALWAYS_INLINE unsigned FixedStep(unsigned char letter)
{
    if (letter == static_cast<unsigned char>(moxfmt::kChar)) {
        Y_KEEP_BRANCH();
        return 2;
    }
    // 'D' and 'L' differ in one bit.
    static_assert((moxfmt::kDouble | 8) == moxfmt::kInt64, "8-byte letters one bit apart");
    if ((letter | 8) == static_cast<unsigned char>(moxfmt::kInt64)) {
        Y_KEEP_BRANCH();
        return 9;
    }
    if (letter == static_cast<unsigned char>(moxfmt::kFloat) || letter == static_cast<unsigned char>(moxfmt::kInt)) {
        Y_KEEP_BRANCH();
        return 5;
    }
    return 0;
}

// The values of one fixed-size letter (each value step bytes) from pos
// on, values *taken onward: the values that follow whole inside the list
// and the count are taken; returns the offset after them.
uint64_t TakeRun(const unsigned char* p, uint32_t length, uint32_t count, unsigned char letter, uint64_t step,
                 uint64_t pos, uint32_t* taken)
{
    // Whole values of the run that surely fit: no bound check inside. One
    // division per list.
    const uint64_t fit = (length - pos) / step;
    const uint64_t want = std::min<uint64_t>(fit, count - *taken);
    uint64_t k = 0;
    // Eight letters at a time, tested together: one branch for eight
    // values instead of two for each.
    while (want - k >= 8) {
        const unsigned char* q = p + pos;
        const unsigned other = (q[0] ^ letter) | (q[step] ^ letter) | (q[2 * step] ^ letter) |
                               (q[3 * step] ^ letter) | (q[4 * step] ^ letter) | (q[5 * step] ^ letter) |
                               (q[6 * step] ^ letter) | (q[7 * step] ^ letter);
        if (other != 0)
            break;
        pos += 8 * step;
        k += 8;
    }
    while (k < want && p[pos] == letter) {
        pos += step;
        ++k;
    }
    *taken += static_cast<uint32_t>(k);
    return pos;
}

// Room for eight values of the largest fixed size, letters included.
constexpr uint64_t kGroupRoom = 8 * 9;

// Fixed-size values in groups of eight from pos on, values *taken onward,
// while eight more are counted and the list has room for eight of the
// largest: each value then lies whole inside the list, so a group asks
// only whether each letter is of a fixed size. Stops before the first
// value of another kind; returns the offset reached.
uint64_t TakeFixedGroups(const unsigned char* p, uint32_t length, uint32_t count, uint64_t pos, uint32_t* taken)
{
    uint32_t i = *taken;
    while (count - i >= 8 && length - pos >= kGroupRoom) {
        uint32_t k = 0;
        for (; k < 8; ++k) {
            const unsigned step = FixedStep(p[pos]);
            if (step == 0)
                break;
            pos += step;
        }
        i += k;
        if (k != 8)
            break;
    }
    *taken = i;
    return pos;
}

} // namespace

const char* YMoxFieldBlock::CheckValueList(const unsigned char* p, uint32_t length, uint32_t count, bool swapped,
                                           uint64_t* bad, unsigned char* run)
{
    *run = 0;
    uint64_t pos = 0;
    uint32_t i = 0;
    // A list of one fixed-size kind is decoded without its letters: the
    // values of the first letter are taken as a run. When the run is the
    // whole list, the list is of that kind; else the value after the run is
    // of another kind or does not fit, and the list is not of one kind.
    const unsigned char first = count != 0 && length != 0 ? p[0] : 0;
    if (const unsigned size = YMoxFieldBlock::kFixedPayload[first]; size != 0) {
        pos = TakeRun(p, length, count, first, 1 + size, 0, &i);
        if (i == count) {
            *run = first;
            return nullptr;
        }
    }
    // The rest of the list, with no bookkeeping of kinds: groups while
    // there is room, one value with all its checks between them.
    for (;;) {
        pos = TakeFixedGroups(p, length, count, pos, &i);
        if (i == count)
            return nullptr;
        *bad = pos;
        if (pos >= length)
            return kShorterThanCount;
        const unsigned char letter = p[pos];
        uint64_t size = YMoxFieldBlock::kFixedPayload[letter];
        if (size == 0) {
            if (!IsLengthPrefixed(letter))
                return kUnknownLetter;
            if (length - pos < 5)
                return kLengthCut;
            size = 4 + static_cast<uint64_t>(moxcodec::Load32(p + pos + 1, swapped));
        }
        if (size > length - pos - 1)
            return kLongerThanList;
        pos += 1 + size;
        ++i;
    }
}

const char* YMoxFieldBlock::CheckValues(const unsigned char* p, uint32_t length, uint32_t count,
                                        uint64_t* bad, unsigned char* run) const
{
    return CheckValueList(p, length, count, mSwapped, bad, run);
}

const unsigned char* YMoxFieldBlock::RecordBytes(uint64_t pos, uint64_t n, bool skipping)
{
    return mPinRecords ? mImage->HoldParsed(pos, n, skipping, mStart) : mBytes + pos;
}

bool YMoxFieldBlock::ParseBinary()
{
    const YMoxFieldSource& source = *mImage;
    const uint64_t limit = std::min<uint64_t>(mLimit, source.End());
    uint64_t pos = mStart;
    // Whether the walk passed over a nested block larger than a header
    // piece to reach pos: the records of such a block are then far apart.
    bool skipping = false;
    for (;;) {
        if (pos > limit || limit - pos < moxfmt::kRecordHeaderSize)
            return Damaged("record header cut short", pos);
        // The header and the longest name, as far as the block goes.
        const unsigned char* h =
            RecordBytes(pos, std::min<uint64_t>(limit - pos, moxfmt::kRecordHeaderSize + 255), skipping);
        if (!h)
            return Damaged(kCutWhileRead, pos);
        const uint32_t end = moxcodec::Load32(h, mSwapped);
        if (end == 0) {
            mNullOffset = pos;
            return true;
        }
        const uint32_t count = moxcodec::Load32(h + 4, mSwapped);
        const uint32_t length = moxcodec::Load32(h + 8, mSwapped);
        const uint32_t nameLength = h[12];
        const uint64_t values = pos + moxfmt::kRecordHeaderSize + nameLength;
        const uint64_t valuesEnd = values + length;
        // End offsets only go forward and stay inside the block's bytes: no
        // cycle, no read past the record.
        const char* name = reinterpret_cast<const char*>(h + moxfmt::kRecordHeaderSize);
        if (end < valuesEnd || end > limit) {
            // The name as far as it lies inside the block.
            const size_t shown = static_cast<size_t>(
                std::min<uint64_t>(nameLength, limit - pos - moxfmt::kRecordHeaderSize));
            return Damaged(end < valuesEnd ? "record ends before the end of its values" : "record ends past its block", pos,
                           name, shown);
        }
        if (mPinRecords) {
            // The record up to the end of its values, in one piece.
            h = RecordBytes(pos, valuesEnd - pos, skipping);
            if (!h)
                return Damaged(kCutWhileRead, pos);
            name = reinterpret_cast<const char*>(h + moxfmt::kRecordHeaderSize);
            // The records checked since the window was last filled.
            if (mImage->RecordReads() != mCheckedReads) {
                mCheckedReads = mImage->RecordReads();
                mCheckedFrom = pos;
            }
        }
        uint64_t bad = 0;
        unsigned char run = 0;
        if (const char* why = CheckValues(h + moxfmt::kRecordHeaderSize + nameLength, length, count, &bad, &run))
            return Damaged(why, values + bad, name, nameLength);
        const uint32_t field = FieldFor(name, nameLength);
        ++mFields[field].count;
        // Filled in place: a copy built on the stack would be read back
        // whole before its parts were stored.
        YMoxFieldOccurrence& occ = mParsed.emplace_back();
        occ.field = field;
        occ.values = static_cast<uint32_t>(values);
        occ.length = length;
        occ.count = count;
        occ.nested = valuesEnd < end ? static_cast<uint32_t>(valuesEnd) : 0;
        occ.recordEnd = end;
        occ.run = run;
        mCheckedTo = valuesEnd;
        skipping = end - valuesEnd >= YMoxFieldSource::kHeaderPiece;
        pos = end;
    }
}
