#include "object/YNameTable.h"

#include <cstdio>
#include <cstring>

namespace {

// A numeric suffix of more significant digits than this is not counted on
// from (its value would not fit); the name is numbered as if it had none.
constexpr int kMaxSuffixDigits = 18;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool EndsWith(const char* text, int length, const char* tail)
{
    const int n = int(std::strlen(tail));
    return length >= n && std::memcmp(text + length - n, tail, size_t(n)) == 0;
}

// Start of the run of digits at the end of the text (its length when there
// is none).
int DigitRunStart(const char* text, int length)
{
    int start = length;
    while (start > 0 && IsDigit(text[start - 1]))
        --start;
    return start;
}

// Start of the numeric suffix: the trailing digits, less a first digit that
// completes a media extension ("clip.mp3", "clip.mpg2", "take.sd1").
int SuffixStart(const char* text, int length)
{
    int start = DigitRunStart(text, length);
    if (start < length && start >= 3
        && (EndsWith(text, start, ".mpg") || EndsWith(text, start, ".mp")
            || EndsWith(text, start, ".sd")))
        ++start;
    return start;
}

// Value of a run of digits, leading zeros ignored; -1 when it has more
// significant digits than maxDigits (at most 19, which an int64_t may not
// hold: the value is then checked as well).
int64_t DigitsValue(const char* digits, int count, int maxDigits)
{
    while (count > 0 && *digits == '0') {
        ++digits;
        --count;
    }
    if (count > maxDigits)
        return -1;
    int64_t value = 0;
    for (int i = 0; i < count; ++i) {
        const int digit = digits[i] - '0';
        if (value > (INT64_MAX - digit) / 10)
            return -1;
        value = value * 10 + digit;
    }
    return value;
}

// Value of a numeric suffix that numbering counts on from, or -1.
int64_t SuffixValue(const char* digits, int count)
{
    return DigitsValue(digits, count, kMaxSuffixDigits);
}

// The name without the blanks (' ') around it; "Default" when nothing is left.
YString Normalise(const char* name)
{
    while (*name == ' ')
        ++name;
    int length = int(std::strlen(name));
    while (length > 0 && name[length - 1] == ' ')
        --length;
    return length ? YString(name, length) : YString("Default");
}

std::string RunKey(const char* kept, int length)
{
    return YString(kept, length).Upper().Buffer();
}

} // namespace

uint32_t YNameTable::FoldedHash(const YString& text) const
{
    const YString folded = text.Upper();
    return static_cast<uint32_t>(mHash(std::string_view(folded.Buffer(), size_t(folded.GetLen()))));
}

YNameTable::YNameTable(int bucketExponent, int growth)
    : mMask(bucketExponent > 0 ? (1u << (bucketExponent < 16 ? bucketExponent : 16)) - 1u : 1u)
    , mBuckets(size_t(mMask) + 1)
    , mGrowth(growth > 0 ? growth : 1)
{
}

YNameTable::~YNameTable() = default;

void YNameTable::Clear()
{
    for (std::vector<int>& bucket : mBuckets)
        std::vector<int>().swap(bucket);
    std::vector<Slot>().swap(mSlots);
    mFreeSlots.clear();
    std::vector<char>().swap(mPool);
    mTaken.clear();
    mEntryCount = 0;
}

int YNameTable::Lookup(const YString& text, uint32_t hash) const
{
    const std::vector<int>& bucket = mBuckets[BucketOf(hash)];
    for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) {
        const Slot& slot = mSlots[size_t(*it)];
        ++mComparisons;
        if (slot.hash == hash && slot.length == text.GetLen()
            && text.CompareNoCase(TextOf(*it)) == 0)
            return *it;
    }
    return -1;
}

int YNameTable::Store(const YString& text, uint32_t hash, void* value)
{
    int index;
    if (!mFreeSlots.empty()) {
        index = *mFreeSlots.begin();
        mFreeSlots.erase(mFreeSlots.begin());
    } else {
        if (mSlots.empty()) {
            mSlots.reserve(size_t(mGrowth));
            mPool.reserve(size_t(mGrowth) * 16);
        }
        index = int(mSlots.size());
        mSlots.emplace_back();
    }
    Slot& slot = mSlots[size_t(index)];
    slot.value = value;
    slot.offset = int64_t(mPool.size());
    slot.length = text.GetLen();
    slot.hash = hash;
    mPool.insert(mPool.end(), text.Buffer(), text.Buffer() + text.GetLen() + 1);
    ++mEntryCount;
    if (uint64_t(mEntryCount) > 2 * (uint64_t(mMask) + 1))
        GrowBuckets();
    else
        AddToBucket(index);
    return index;
}

void YNameTable::AddToBucket(int slot)
{
    mBuckets[BucketOf(mSlots[size_t(slot)].hash)].push_back(slot);
}

void YNameTable::GrowBuckets()
{
    // Twice the buckets, refilled in slot order: with every text unique, the
    // order inside a bucket decides nothing.
    mMask = mMask * 2 + 1;
    std::vector<std::vector<int>>(size_t(mMask) + 1).swap(mBuckets);
    for (int i = 0; i < int(mSlots.size()); ++i)
        if (!mSlots[size_t(i)].IsFree())
            AddToBucket(i);
}

const char* YNameTable::MakeUniqueName(const char* name, void* value)
{
    if (!name || !*name)
        return nullptr;
    const YString text = Normalise(name);
    const uint32_t textHash = FoldedHash(text);
    if (Lookup(text, textHash) < 0)
        return TextOf(Store(text, textHash, value));

    const int length = text.GetLen();
    const int suffix = SuffixStart(text.Buffer(), length);
    const int64_t suffixValue = suffix < length ? SuffixValue(text.Buffer() + suffix, length - suffix) : -1;
    YString kept;
    int64_t start;
    if (suffixValue >= 0) {
        kept = text.Left(suffix);
        start = suffixValue + 1;
    } else {
        kept = text + " ";
        start = 1;
    }

    // Numbers below the end of a known run of taken ones are not probed.
    TakenRun& run = mTaken[RunKey(kept.Buffer(), kept.GetLen())];
    int64_t number = start;
    YString candidate;
    uint32_t candidateHash;
    for (;;) {
        if (number >= run.first && number < run.end)
            number = run.end;
        char digits[24];
        std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(number));
        candidate = kept + digits;
        candidateHash = FoldedHash(candidate);
        if (Lookup(candidate, candidateHash) < 0)
            break;
        ++number;
    }
    // start .. number are taken now; join that span to the run when they
    // touch, else let it replace the run.
    if (start <= run.end && number + 1 >= run.first && run.end > run.first) {
        run.first = start < run.first ? start : run.first;
        run.end = number + 1 > run.end ? number + 1 : run.end;
    } else {
        run.first = start;
        run.end = number + 1;
    }
    return TextOf(Store(candidate, candidateHash, value));
}

void* YNameTable::Find(const char* name) const
{
    if (!name)
        return nullptr;
    const YString text(name);
    const int slot = Lookup(text, FoldedHash(text));
    return slot < 0 ? nullptr : mSlots[size_t(slot)].value;
}

const char* YNameTable::FindText(void* value) const
{
    for (int i = int(mSlots.size()) - 1; i >= 0; --i) {
        const Slot& slot = mSlots[size_t(i)];
        if (!slot.IsFree() && slot.value == value)
            return TextOf(i);
    }
    return nullptr;
}

void YNameTable::Remove(const char* name)
{
    if (!name)
        return;
    const YString text(name);
    const int index = Lookup(text, FoldedHash(text));
    if (index < 0)
        return;
    Slot& slot = mSlots[size_t(index)];
    ForgetTaken(TextOf(index), slot.length);

    std::vector<int>& bucket = mBuckets[BucketOf(slot.hash)];
    for (auto it = bucket.begin(); it != bucket.end(); ++it) {
        if (*it == index) {
            bucket.erase(it);
            break;
        }
    }

    // Zero the text; the last text of the pool gives its bytes back, with
    // the zeroed ones of removed texts before it.
    const size_t end = size_t(slot.offset) + size_t(slot.length) + 1;
    std::memset(mPool.data() + slot.offset, 0, size_t(slot.length));
    if (end == mPool.size()) {
        size_t used = size_t(slot.offset);
        while (used > 0 && mPool[used - 1] == 0)
            --used;
        mPool.resize(used > 0 ? used + 1 : 0); // keep the previous text's zero byte
    }

    slot = Slot();
    --mEntryCount;
    mFreeSlots.insert(index);
    while (!mSlots.empty() && mSlots.back().IsFree()) {
        mFreeSlots.erase(int(mSlots.size()) - 1);
        mSlots.pop_back();
    }
}

void YNameTable::ForgetTaken(const char* text, int length)
{
    // A numbered text is kept + number, where the kept part may end in the
    // first digit of a media extension. Both readings are tried, whatever the
    // letters before the digits: shortening a run too many only costs a
    // probe later, while a run left too long would skip a free number.
    const int digits = DigitRunStart(text, length);
    for (int start : {digits, digits + 1}) {
        if (start >= length || (text[start] == '0' && start + 1 < length))
            continue; // no number, or one that numbering never writes
        // Numbering counts on past kMaxSuffixDigits ("Cube 999999999999999999"
        // gives "Cube 1000000000000000000"): a run may hold one digit more.
        const int64_t number = DigitsValue(text + start, length - start, kMaxSuffixDigits + 1);
        const auto it = mTaken.find(RunKey(text, start));
        if (number < 0 || it == mTaken.end())
            continue;
        if (number >= it->second.first && number < it->second.end)
            it->second.end = number;
        if (it->second.end <= it->second.first)
            mTaken.erase(it);
    }
}
