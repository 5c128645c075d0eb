// Parsed blocks: binary record parsing, name lookup and value cursors.
#include "fileio/native/YMoxFieldBlock.h"

#include <algorithm>
#include <cstring>

#include "fileio/native/YMoxByteCodec.h"
#include "fileio/native/YMoxFileFormat.h"
#include "fileio/native/YMoxStream.h"

namespace {

inline char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Encoded payload size of a value (after its letter); 0 for a letter that
// is no value kind. Length-prefixed kinds need the 4-byte length first.
inline uint32_t FixedPayload(char letter)
{
    switch (letter) {
    case moxfmt::kChar: return 1;
    case moxfmt::kInt:
    case moxfmt::kFloat: return 4;
    case moxfmt::kInt64:
    case moxfmt::kDouble: return 8;
    default: return 0;
    }
}

inline bool IsLengthPrefixed(char letter)
{
    return letter == moxfmt::kString || letter == moxfmt::kRaw;
}

// strcasecmp order with ASCII lower-casing, independent of the locale.
bool LessNoCase(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = static_cast<unsigned char>(LowerAscii(a[i]));
        const unsigned char cb = static_cast<unsigned char>(LowerAscii(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

} // namespace

// --- source ---------------------------------------------------------------------------

namespace {
// A jump reads this much, so that skipping through a large file does not
// read it all; a load that continues the window reads kWindowSize.
constexpr uint64_t kJumpSize = 1u << 12;
} // namespace

YMoxFieldSource::YMoxFieldSource(const unsigned char* data, uint64_t size)
    : mBase(0), mEnd(size), mWin(data), mWinStart(0), mWinEnd(size)
{
}

YMoxFieldSource::YMoxFieldSource(YMoxStream* stream, uint64_t base) : mStream(stream), mBase(base)
{
    Refresh();
}

bool YMoxFieldSource::Refresh()
{
    if (!mStream)
        return true;
    mWin = nullptr;
    mWinStart = mWinEnd = 0;
    mLarge.reset();
    mEnd = mBase;
    if (mStream->Seek(YMoxStream::kFromEnd, 0) != 0)
        return false;
    const int64_t length = mStream->Tell();
    if (length < 0)
        return false;
    if (static_cast<uint64_t>(length) > mBase)
        mEnd = static_cast<uint64_t>(length);
    return true;
}

const unsigned char* YMoxFieldSource::Load(uint64_t offset, uint64_t n)
{
    if (!mStream || !Covers(offset, n))
        return nullptr;
    const bool continuing = offset >= mWinStart && offset <= mWinEnd && mWinEnd != 0;
    uint64_t want = continuing ? kWindowSize : kJumpSize;
    if (mHint > offset && want > mHint - offset)
        want = mHint - offset;
    if (want < n)
        want = n;
    if (want > mEnd - offset)
        want = mEnd - offset;
    unsigned char* buffer;
    if (want <= kWindowSize) {
        // A small file needs no more than its own size.
        const uint64_t size = std::min<uint64_t>(kWindowSize, mEnd - mBase);
        if (!mWindow || mWindowSize < size) {
            mWindowSize = size;
            mWindow.reset(new (std::nothrow) unsigned char[mWindowSize]);
            if (!mWindow)
                return nullptr;
        }
        if (want > mWindowSize)
            want = mWindowSize;
        mLarge.reset();
        buffer = mWindow.get();
    } else {
        // One value larger than the window; its size was checked against
        // the bytes that are there.
        mLarge.reset(new (std::nothrow) unsigned char[want]);
        if (!mLarge)
            return nullptr;
        buffer = mLarge.get();
    }
    mWin = nullptr;
    mWinStart = mWinEnd = 0;
    if (mStream->SetPosition(static_cast<int64_t>(offset)) != 0) {
        mStream->ClearError();
        return nullptr;
    }
    uint64_t got = 0;
    while (got < want) {
        const size_t r = mStream->Read(buffer + got, static_cast<size_t>(want - got));
        if (r == 0)
            break;
        got += r;
    }
    mStream->ClearError();
    mWin = buffer;
    mWinStart = offset;
    mWinEnd = offset + got;
    return got >= n ? mWin : nullptr;
}

YMoxFieldBlock::YMoxFieldBlock(std::shared_ptr<YMoxFieldSource> image, uint64_t start,
                               uint64_t limit, bool binary, bool swapped, YMoxFieldBlock* parent)
    : mParent(parent), mImage(std::move(image)), mSource(mImage.get()), mStart(start), mLimit(limit), mBinary(binary),
      mSwapped(swapped), mDepth(parent ? parent->mDepth + 1 : 0)
{
}

YMoxFieldBlock::~YMoxFieldBlock()
{
    // The child goes first, so its work areas are offered before ours.
    mChild.reset();
    if (!mBinary && mImage)
        mImage->GiveText(&mText, &mTokens, &mTokenLengths);
}

bool YMoxFieldBlock::Parse()
{
    if (!mImage)
        return false;
    return mBinary ? ParseBinary() : ParseAscii();
}

YMoxFieldEntry& YMoxFieldBlock::FieldFor(const char* name, size_t length)
{
    // Runs of records of one name are common ("Model", "Property"): the last
    // field found is tried first.
    if (mLastField >= 0) {
        const std::string& last = mFields[mLastField].name;
        if (last.size() == length) {
            size_t i = 0;
            while (i < length && LowerAscii(last[i]) == LowerAscii(name[i]))
                ++i;
            if (i == length)
                return mFields[mLastField];
        }
    }
    // A block mostly holds a few names: they are compared in turn before
    // the name map is asked.
    if (mFields.size() <= kLinearNames) {
        for (size_t f = 0; f < mFields.size(); ++f) {
            const std::string& known = mFields[f].name;
            if (known.size() != length)
                continue;
            size_t i = 0;
            while (i < length && LowerAscii(known[i]) == LowerAscii(name[i]))
                ++i;
            if (i == length) {
                mLastField = static_cast<int>(f);
                return mFields[f];
            }
        }
    }
    mKey.resize(length);
    for (size_t i = 0; i < length; ++i)
        mKey[i] = LowerAscii(name[i]);
    if (mFields.size() > kLinearNames) {
        auto found = mByName.find(mKey);
        if (found != mByName.end()) {
            mLastField = found->second;
            return mFields[mLastField];
        }
    }
    const int index = static_cast<int>(mFields.size());
    mByName.emplace(mKey, index);
    mFields.emplace_back();
    mFields.back().name.assign(name, length);
    mSortedValid = false;
    mLastField = index;
    return mFields.back();
}

YMoxFieldEntry* YMoxFieldBlock::Find(const char* name)
{
    if (!name)
        return nullptr;
    // Readers ask for one name many times in a row.
    if (mFindField >= 0 && std::strcmp(name, mFindName.c_str()) == 0)
        return &mFields[mFindField];
    YMoxFieldEntry* found = FindUncached(name);
    mFindName = name;
    mFindField = found ? static_cast<int>(found - mFields.data()) : -1;
    return found;
}

YMoxFieldEntry* YMoxFieldBlock::FindUncached(const char* name)
{
    const size_t n = std::strlen(name);
    mKey.resize(n);
    for (size_t i = 0; i < n; ++i)
        mKey[i] = LowerAscii(name[i]);
    auto found = mByName.find(mKey);
    return found == mByName.end() ? nullptr : &mFields[found->second];
}

YMoxFieldEntry* YMoxFieldBlock::GetSorted(int index)
{
    if (index < 0 || index >= static_cast<int>(mFields.size()))
        return nullptr;
    if (!mSortedValid) {
        mSorted.resize(mFields.size());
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
    mChild.reset();
    Deselect();
    for (YMoxFieldEntry& f : mFields)
        f.readCursor = 0;
}

bool YMoxFieldBlock::Select(YMoxFieldEntry* field, int occurrence)
{
    if (!field || occurrence < 0 || occurrence >= static_cast<int>(field->occurrences.size())) {
        Deselect();
        return false;
    }
    mSelField = field;
    mSelOcc = &field->occurrences[occurrence];
    mSelBinaryCount = mBinary ? mSelOcc->count : 0;
    mSource->SetHint(mLimit);
    mValueIndex = 0;
    mValuePos = mSelOcc->values;
    return true;
}

int YMoxFieldBlock::GetRemaining() const
{
    if (!mSelOcc)
        return 0;
    return static_cast<int>(mSelOcc->count - mValueIndex);
}

char YMoxFieldBlock::PeekLetter()
{
    if (!mSelOcc || mValueIndex >= mSelOcc->count || !mBinary)
        return moxfmt::kString;
    const unsigned char* p = mImage->Get(mValuePos, 1);
    return p ? static_cast<char>(*p) : moxfmt::kString;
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

bool YMoxFieldBlock::NextBinarySlow(char* letter, const unsigned char** payload, uint32_t* size)
{
    if (!mSelOcc || !mBinary || mValueIndex >= mSelOcc->count)
        return false;
    // The value list was walked when the block was parsed: every value
    // counted lies whole inside it.
    const unsigned char* p = mImage->Get(mValuePos, 1);
    if (!p)
        return false;
    const char l = static_cast<char>(p[0]);
    uint32_t n = FixedPayload(l);
    if (IsLengthPrefixed(l)) {
        p = mImage->Get(mValuePos, 5);
        if (!p)
            return false;
        n = 4 + moxcodec::Load32(p + 1, mSwapped);
    }
    p = mImage->Get(mValuePos, 1 + static_cast<uint64_t>(n));
    if (!p)
        return false;
    *letter = l;
    *payload = p + 1;
    *size = n;
    mValuePos += 1 + static_cast<uint64_t>(n);
    ++mValueIndex;
    return true;
}

const char* YMoxFieldBlock::KeepString(std::string&& text)
{
    if (!mSelOcc) {
        mScratch.push_back(std::move(text));
        return mScratch.back().c_str();
    }
    if (mSelOcc->scratch < 0) {
        mSelOcc->scratch = static_cast<int32_t>(mScratch.size());
        mScratch.push_back(std::move(text));
    } else {
        mScratch[mSelOcc->scratch] = std::move(text);
    }
    return mScratch[mSelOcc->scratch].c_str();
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

const char* YMoxFieldBlock::KeepBytes(const unsigned char* bytes, size_t n)
{
    return KeepString(std::string(reinterpret_cast<const char*>(bytes), n));
}

bool YMoxFieldBlock::CheckValues(uint64_t offset, uint32_t length, uint32_t count)
{
    // Every value takes at least two bytes: an absurd count fails at once.
    if (count > length / 2)
        return false;
    if (count == 0)
        return true;
    const unsigned char* p = mImage->Get(offset, length);
    if (!p)
        return false;
    uint64_t pos = 0;
    uint32_t i = 0;
    // Runs of fixed-size values, with room for the largest one. Within a
    // run of one kind the next letter's place is known without a table
    // look-up, so the loop does not wait on one load for the next.
    while (i < count && pos + 9 <= length) {
        const unsigned char letter = p[pos];
        const unsigned size = kFixedPayload[letter];
        if (size == 0)
            break;
        const uint64_t step = 1 + size;
        pos += step;
        ++i;
        while (i < count && pos + 9 <= length && p[pos] == letter) {
            pos += step;
            ++i;
        }
    }
    for (; i < count; ++i) {
        if (pos >= length)
            return false;
        const unsigned char letter = p[pos];
        uint64_t size = kFixedPayload[letter];
        if (size == 0) {
            if (!IsLengthPrefixed(static_cast<char>(letter)))
                return false; // no such value kind
            if (length - pos < 5)
                return false;
            size = 4 + static_cast<uint64_t>(moxcodec::Load32(p + pos + 1, mSwapped));
        }
        if (size > length - pos - 1)
            return false;
        pos += 1 + size;
    }
    return true;
}

bool YMoxFieldBlock::ParseBinary()
{
    YMoxFieldSource& source = *mImage;
    const uint64_t limit = std::min<uint64_t>(mLimit, source.End());
    source.SetHint(limit);
    uint64_t pos = mStart;
    if (pos < source.Base())
        return false;
    // A block that fits in the window is loaded whole in one read: its
    // fields are then walked and read (often in several sweeps, one per
    // name) without reading its bytes again.
    if (pos < limit && limit - pos <= YMoxFieldSource::kWindowSize)
        source.Get(pos, limit - pos);
    for (;;) {
        if (pos > limit || limit - pos < moxfmt::kRecordHeaderSize)
            return false;
        const unsigned char* h = source.Get(pos, moxfmt::kRecordHeaderSize);
        if (!h)
            return false;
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
        if (end < valuesEnd || end > limit)
            return false;
        if (!CheckValues(values, length, count))
            return false;
        // Taken after the values' check, which may have moved the window
        // (when the block is in the window, as it mostly is, this reads
        // nothing).
        h = source.Get(pos, moxfmt::kRecordHeaderSize + nameLength);
        if (!h)
            return false;
        YMoxFieldEntry& field = FieldFor(reinterpret_cast<const char*>(h + moxfmt::kRecordHeaderSize), nameLength);
        YMoxFieldOccurrence occ;
        occ.values = static_cast<uint32_t>(values);
        occ.length = length;
        occ.count = count;
        occ.nested = valuesEnd < end ? static_cast<uint32_t>(valuesEnd) : 0;
        occ.recordEnd = end;
        field.occurrences.push_back(occ);
        pos = end;
    }
}
