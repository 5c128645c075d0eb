/*
 * Keeps a text in one of three places, told apart by the address in mData alone: a shared sentinel
 * (empty or invalid), the inline buffer, or a malloc block the object owns. AllocBuffer,
 * AppendBytes and the move assignment choose the place; copies and extractions reach it through
 * AssignBytes, and the + operators through ConcatBytes. AssignBytes copies before it frees the
 * previous block, since a source may be part of the target's own text. A failure switches the
 * target to the invalid sentinel with length 0, so callers such as Mid can ignore return codes and
 * let the string carry the error.
 */
#include "kernel/YString.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "kernel/YAscii.h"
#include "kernel/YResult.h"

// Shared zero bytes. They are writable storage so that a caller writing a
// terminator through the pointer view of an empty string does no harm, but
// the string itself never writes them.
char YString::sEmptySentinel[1] = {0};
// Holds the same zero byte as the empty sentinel; only its address marks a string as invalid, so
// the two arrays must stay separate objects.
char YString::sInvalidSentinel[1] = {0};

namespace {

// Longest text a string may hold: length + 1 must fit a signed 32-bit count.
constexpr int64_t kMaxLength = INT32_MAX - 1;

// Size of the inline buffer: texts of up to 63 bytes and their terminator.
constexpr int64_t kInlineSize = 64;

// Work area limit of FindAndReplace: occurrences at this position or later
// are not replaced.
constexpr int kReplaceLimit = 4096;

// Spare byte handed out by operator[] for indices outside the text.
char gSpareByte = 0;

// "%d" text; returns the length. 12 bytes hold any 32-bit value.
int FormatInt(int value, char* buf, int size)
{
    // std::to_chars writes no terminator, so callers either pass the returned length on or add the
    // zero themselves.
    std::to_chars_result r = std::to_chars(buf, buf + size, value);
    return static_cast<int>(r.ptr - buf);
}

// "%f" text (six decimals, no exponent, "." whatever the locale); the
// longest double needs 317 bytes.
constexpr int kNumberBufferSize = 400;
int FormatDouble(double value, char* buf, int size)
{
    // Gives 1.5 as "1.500000", again without a terminator.
    std::to_chars_result r = std::to_chars(buf, buf + size, value, std::chars_format::fixed, 6);
    // A length of 0 turns a failed conversion into the empty text, not into an invalid string.
    if (r.ec != std::errc())
        return 0;
    return static_cast<int>(r.ptr - buf);
}

// Membership table of a delimiter or search set; a null set is empty.
struct ByteSet {
    // One flag per byte value, so testing a byte costs one lookup however long the set is.
    bool member[256] = {};
    explicit ByteSet(const char* set)
    {
        if (!set)
            return;
        // The loop stops at the terminator, so the zero byte is never a member.
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(set); *p; ++p)
            member[*p] = true;
    }
    // Through unsigned char, bytes from 0x80 up index 128 to 255; a signed char would give a
    // negative index.
    bool Has(char c) const { return member[static_cast<unsigned char>(c)]; }
};

bool PointsInto(const char* p, const char* begin, size_t size)
{
    // Compare as integers: relational comparison of unrelated pointers is
    // unspecified.
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    uintptr_t b = reinterpret_cast<uintptr_t>(begin);
    // The range is half open: begin + size itself counts as outside.
    return a >= b && a < b + size;
}

} // namespace

// ---------------------------------------------------------------------------
// Storage primitives

bool YString::IsHeap() const
{
    // mInline is an address inside this very object, so a string cannot be relocated by copying
    // its bytes; the move assignment has to point mData at its own buffer.
    return mData != sEmptySentinel && mData != sInvalidSentinel && mData != mInline;
}

void YString::FreeHeap()
{
    // Only a malloc block may reach free; the sentinels are static and the inline buffer belongs
    // to the object.
    if (IsHeap())
        std::free(mData);
    mData = sEmptySentinel;
    mLength = 0;
    mCapacity = 0;
}

void YString::MakeInvalid()
{
    // Must run before mData is overwritten, or the heap block would leak. It also zeroes the
    // length, which keeps an invalid string reading as empty.
    FreeHeap();
    mData = sInvalidSentinel;
}

// The old block goes out through oldBlock on failure too, so a caller whose string may own one
// must free it whatever the result. The text bytes are left for the caller to fill; only the
// terminator is written here.
int YString::AllocBuffer(int64_t n, char** oldBlock)
{
    *oldBlock = IsHeap() ? mData : nullptr;
    mData = sEmptySentinel;
    mLength = 0;
    mCapacity = 0;

    // An empty result uses the inline buffer instead of the sentinel, so its terminator is private
    // to this string.
    if (n == 0) {
        mData = mInline;
        mInline[0] = 0;
        return kDone;
    }
    // Catches negative counts as well as sums that grew too large, which arrive intact because n
    // is 64 bits wide.
    if (n < 0 || n > kMaxLength) {
        mData = sInvalidSentinel;
        return kNotDone;
    }
    // 63 bytes plus the terminator just fit the 64-byte buffer; 64 bytes take a heap block of 65.
    if (n + 1 <= kInlineSize) {
        mData = mInline;
    } else {
        char* block = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
        if (!block) {
            mData = sInvalidSentinel;
            return kNotDone;
        }
        mData = block;
    }
    mLength = static_cast<uint32_t>(n);
    mCapacity = static_cast<uint32_t>(n);
    mData[n] = 0;
    return kDone;
}

int YString::AssignBytes(const char* bytes, int64_t n)
{
    // Handles a null source before AllocBuffer runs, so here MakeInvalid itself releases the
    // current block.
    if (!bytes) {
        MakeInvalid();
        return kNotDone;
    }
    // A part of our own inline text would be overwritten while it is copied
    // into the same buffer; take it aside first.
    char aside[kInlineSize];
    // A source inside our heap block needs no such copy, because AllocBuffer leaves that block
    // alive until the free below.
    if (n > 0 && n < kInlineSize && PointsInto(bytes, mInline, sizeof(mInline))) {
        std::memcpy(aside, bytes, static_cast<size_t>(n));
        bytes = aside;
    }
    char* old = nullptr;
    int rc = AllocBuffer(n, &old);
    if (rc == 0 && n > 0)
        std::memcpy(mData, bytes, static_cast<size_t>(n));
    // Released only now: the source may have been a part of it.
    std::free(old);
    return rc;
}

int YString::ConcatBytes(const char* a, int64_t na, const char* b, int64_t nb)
{
    // Callers build into a fresh string, so the sources never alias it.
    char* old = nullptr;
    // Both lengths are 64-bit, so two texts of 1.5 billion bytes add up to 3 billion without
    // wrapping and AllocBuffer turns them down.
    int rc = AllocBuffer(na + nb, &old);
    if (rc == 0) {
        if (na > 0)
            std::memcpy(mData, a, static_cast<size_t>(na));
        if (nb > 0)
            std::memcpy(mData + na, b, static_cast<size_t>(nb));
    }
    std::free(old);
    return rc;
}

// Heap blocks stay exactly length + 1 bytes; growth goes through realloc,
// which extends a block in place whenever the allocator can (and remaps
// large blocks), so a run of appends does not copy the whole text each time.
int YString::AppendBytes(const char* bytes, int64_t n)
{
    // An invalid target stays invalid: appending must not bring it back as a valid text missing
    // its earlier part.
    if (!IsOk())
        return kNotDone;
    if (n <= 0)
        return kDone;
    const int64_t len = mLength;
    const int64_t newLen = len + n;
    // Going over the limit drops the whole text; the result is invalid rather than cut.
    if (newLen > kMaxLength) {
        MakeInvalid();
        return kNotDone;
    }
    if (newLen <= static_cast<int64_t>(mCapacity) && mData != sEmptySentinel) {
        std::memmove(mData + len, bytes, static_cast<size_t>(n));
    } else if (newLen + 1 <= kInlineSize) {
        // Still short: the text is inline already (or empty).
        if (mData != mInline) {
            // A heap text has at least 64 bytes and an append only lengthens it, so a string
            // reaching this branch without inline storage sits on the empty sentinel, which must
            // not be written.
            mData = mInline;
            mInline[0] = 0;
        }
        std::memmove(mInline + len, bytes, static_cast<size_t>(n));
    } else if (IsHeap()) {
        // realloc may move the block and leave bytes dangling, so a source inside it is remembered
        // as an offset. Appending a 100-byte text's own tail from byte 10 gives offset 10 and n
        // 90; the copy then reads from the new block and writes bytes 100 to 189.
        const bool aliased = PointsInto(bytes, mData, static_cast<size_t>(len) + 1);
        const size_t offset = aliased ? static_cast<size_t>(bytes - mData) : 0;
        char* block = static_cast<char*>(std::realloc(mData, static_cast<size_t>(newLen) + 1));
        // A failed realloc keeps the old block, and mData still points to it, so MakeInvalid frees
        // it.
        if (!block) {
            MakeInvalid();
            return kNotDone;
        }
        mData = block;
        std::memcpy(mData + len, aliased ? block + offset : bytes, static_cast<size_t>(n));
    } else {
        // First step from inline or empty to the heap: 60 bytes plus 10 make 70, which needs a
        // block of 71.
        char* block = static_cast<char*>(std::malloc(static_cast<size_t>(newLen) + 1));
        if (!block) {
            MakeInvalid();
            return kNotDone;
        }
        // The inline text and any source inside it stay intact until here.
        std::memcpy(block, mData, static_cast<size_t>(len));
        std::memcpy(block + len, bytes, static_cast<size_t>(n));
        mData = block;
    }
    mLength = static_cast<uint32_t>(newLen);
    mCapacity = static_cast<uint32_t>(newLen);
    // The appended bytes overwrote the old terminator, and realloc does not write a new one.
    mData[newLen] = 0;
    return kDone;
}

int YString::CopyPart(YString& dest, int first, int count) const
{
    // As unsigned, a negative first becomes huge and fails the same test as one past the end.
    // first equal to the length passes and yields an empty, valid text.
    if (!IsOk() || count < 0 || static_cast<uint32_t>(first) > mLength) {
        dest.MakeInvalid();
        return kNotDone;
    }
    // With length 10, first 7 and count 5, 3 bytes remain and 3 are copied.
    int64_t remaining = static_cast<int64_t>(mLength) - first;
    int64_t n = count < remaining ? count : remaining;
    return dest.AssignBytes(mData + first, n);
}

char& YString::At(int64_t index)
{
    // Index -1 becomes the largest 64-bit value here, so one comparison rejects both negative and
    // too large indices.
    if (static_cast<uint64_t>(index) < mLength)
        return mData[index];
    // Reset on each use, so a byte written through an earlier out-of-range reference is not read
    // back.
    gSpareByte = 0;
    return gSpareByte;
}

char YString::ByteAt(int64_t index) const
{
    return static_cast<uint64_t>(index) < mLength ? mData[index] : 0;
}

const YString& YString::GetEmptyString()
{
    // Built on the first call, so static initialisers elsewhere can use it whatever order they run
    // in.
    static const YString empty;
    return empty;
}

// ---------------------------------------------------------------------------
// Construction and assignment

YString::YString() : mData(sEmptySentinel), mLength(0), mCapacity(0) {}

// Delegating to the default constructor first matters: AssignBytes asks IsHeap about mData, which
// must not be indeterminate by then. The other constructors follow the same pattern.
YString::YString(const YString& other) : YString()
{
    if (!other.IsOk())
        mData = sInvalidSentinel;
    else
        AssignBytes(other.mData, other.mLength);
}

YString::YString(YString&& other) noexcept : YString()
{
    *this = static_cast<YString&&>(other);
}

YString::YString(const char* text) : YString()
{
    if (!text)
        mData = sInvalidSentinel;
    else
        AssignBytes(text, static_cast<int64_t>(std::strlen(text)));
}

YString::YString(const char* bytes, int n) : YString()
{
    if (!bytes || n < 0)
        mData = sInvalidSentinel;
    else
        AssignBytes(bytes, n);
}

YString::YString(char c, int n) : YString()
{
    char* old = nullptr;
    // old stays null because a new string owns no block. A negative n is turned into the invalid
    // state by AllocBuffer.
    if (AllocBuffer(n, &old) == 0 && n > 0)
        std::memset(mData, c, static_cast<size_t>(n));
}

YString::YString(int value) : YString() { *this = value; }
YString::YString(float value) : YString() { *this = value; }
YString::YString(double value) : YString() { *this = value; }

YString::~YString()
{
    if (IsHeap())
        std::free(mData);
}

YString& YString::operator=(const YString& other)
{
    // Only saves work: AssignBytes would cope with a source that is its own target.
    if (this == &other)
        return *this;
    if (!other.IsOk())
        MakeInvalid();
    else
        AssignBytes(other.mData, other.mLength);
    return *this;
}

YString& YString::operator=(YString&& other) noexcept
{
    // Needed here, since FreeHeap below would release the very text about to be taken.
    if (this == &other)
        return *this;
    FreeHeap();
    if (other.IsHeap()) {
        mData = other.mData;
    } else if (other.mData == other.mInline) {
        // Inline bytes live inside other and cannot be handed over, so they are copied with their
        // terminator.
        std::memcpy(mInline, other.mInline, static_cast<size_t>(other.mLength) + 1);
        mData = mInline;
    } else {
        mData = other.mData; // a sentinel
    }
    mLength = other.mLength;
    mCapacity = other.mCapacity;
    // Gives up ownership, so other's destructor does not free the block now held here. An invalid
    // source passes its state on and becomes empty and valid.
    other.mData = sEmptySentinel;
    other.mLength = 0;
    other.mCapacity = 0;
    return *this;
}

YString& YString::operator=(const char* text)
{
    if (!text)
        MakeInvalid();
    else
        AssignBytes(text, static_cast<int64_t>(std::strlen(text)));
    return *this;
}

YString& YString::operator=(char c)
{
    AssignBytes(&c, 1);
    return *this;
}

YString& YString::operator=(int value)
{
    char buf[16];
    AssignBytes(buf, FormatInt(value, buf, sizeof(buf)));
    return *this;
}

YString& YString::operator=(float value)
{
    return *this = static_cast<double>(value);
}

YString& YString::operator=(double value)
{
    char buf[kNumberBufferSize];
    AssignBytes(buf, FormatDouble(value, buf, sizeof(buf)));
    return *this;
}

YString& YString::Assign(int n, const char* text)
{
    if (!text || n < 0) {
        MakeInvalid();
        return *this;
    }
    // strnlen reads at most n bytes, so text needs no terminator within them. The negative test
    // above comes first because the cast would turn -1 into a huge limit.
    size_t len = strnlen(text, static_cast<size_t>(n));
    AssignBytes(text, static_cast<int64_t>(len));
    return *this;
}

void YString::Clear()
{
    FreeHeap();
}

// ---------------------------------------------------------------------------
// Append

YString& YString::operator+=(const YString& other)
{
    if (!IsOk())
        return *this;
    if (!other.IsOk())
        MakeInvalid();
    else
        AppendBytes(other.mData, other.mLength);
    // Appending a string to itself works, as AppendBytes handles a source inside its own storage.
    return *this;
}

YString& YString::operator+=(const char* text)
{
    return Append(text);
}

YString& YString::Append(const char* text)
{
    if (!IsOk())
        return *this;
    if (!text)
        MakeInvalid();
    else
        AppendBytes(text, static_cast<int64_t>(std::strlen(text)));
    return *this;
}

YString& YString::Append(const char* text, int n)
{
    if (!IsOk())
        return *this;
    // Unlike Assign, a count of 0 is an error here; an empty text with a positive n appends
    // nothing and leaves the target valid.
    if (!text || n <= 0) {
        MakeInvalid();
        return *this;
    }
    AppendBytes(text, static_cast<int64_t>(strnlen(text, static_cast<size_t>(n))));
    return *this;
}

YString& YString::operator+=(char c)
{
    AppendBytes(&c, 1);
    return *this;
}

YString& YString::operator+=(int value)
{
    char buf[16];
    AppendBytes(buf, FormatInt(value, buf, sizeof(buf)));
    return *this;
}

YString& YString::operator+=(float value)
{
    return *this += static_cast<double>(value);
}

YString& YString::operator+=(double value)
{
    char buf[kNumberBufferSize];
    AppendBytes(buf, FormatDouble(value, buf, sizeof(buf)));
    return *this;
}

YString operator+(const YString& a, const YString& b)
{
    // Building in a new string costs one allocation of the final size, where copying a and then
    // appending could take two.
    YString r;
    if (!a.IsOk() || !b.IsOk())
        r.MakeInvalid();
    else
        r.ConcatBytes(a.mData, a.mLength, b.mData, b.mLength);
    return r;
}

YString operator+(const YString& a, char c)
{
    YString r;
    if (!a.IsOk())
        r.MakeInvalid();
    else
        r.ConcatBytes(a.mData, a.mLength, &c, 1);
    return r;
}

YString operator+(const YString& a, const char* text)
{
    YString r;
    if (!a.IsOk() || !text)
        r.MakeInvalid();
    else
        r.ConcatBytes(a.mData, a.mLength, text, static_cast<int64_t>(std::strlen(text)));
    return r;
}

YString operator+(const char* text, const YString& b)
{
    YString r;
    if (!b.IsOk() || !text)
        r.MakeInvalid();
    else
        r.ConcatBytes(text, static_cast<int64_t>(std::strlen(text)), b.mData, b.mLength);
    return r;
}

// A number appends as its text.
YString operator+(const YString& a, int value)
{
    char buf[16];
    // One byte is held back from the formatter so that the terminator has a place even if the rest
    // were filled.
    buf[FormatInt(value, buf, sizeof(buf) - 1)] = '\0';
    return a + static_cast<const char*>(buf);
}

YString operator+(const YString& a, float value)
{
    return a + static_cast<double>(value);
}

YString operator+(const YString& a, double value)
{
    char buf[kNumberBufferSize];
    buf[FormatDouble(value, buf, sizeof(buf) - 1)] = '\0';
    return a + static_cast<const char*>(buf);
}

// ---------------------------------------------------------------------------
// Access and search

char YString::GetAt(int index) const
{
    return ByteAt(static_cast<uint32_t>(index));
}

int YString::Find(char c, int start) const
{
    // A negative start turns into a large unsigned value and is clamped to the length, leaving
    // just the terminator to search.
    uint32_t s = static_cast<uint32_t>(start) > mLength ? mLength : static_cast<uint32_t>(start);
    // The terminator takes part, so a search for the zero byte ends there.
    const void* p = std::memchr(mData + s, c, static_cast<size_t>(mLength - s) + 1);
    return p ? static_cast<int>(static_cast<const char*>(p) - mData) : kNoIndex;
}

int YString::ReverseFind(char c) const
{
    if (c == 0)
        return static_cast<int>(mLength);
    // The signed 64-bit counter starts at -1 for an empty text and skips the loop; an unsigned one
    // would wrap.
    for (int64_t i = static_cast<int64_t>(mLength) - 1; i >= 0; --i) {
        if (mData[i] == c)
            return static_cast<int>(i);
    }
    return kNoIndex;
}

int YString::FindOneOf(const char* set, int start) const
{
    if (!set)
        return kNoIndex;
    ByteSet members(set);
    uint32_t s = static_cast<uint32_t>(start) > mLength ? mLength : static_cast<uint32_t>(start);
    for (uint32_t i = s; i < mLength; ++i) {
        if (members.Has(mData[i]))
            return static_cast<int>(i);
    }
    return kNoIndex;
}

int YString::Find(const char* pattern, int start) const
{
    if (!pattern)
        return 0;
    uint32_t s = static_cast<uint32_t>(start) > mLength ? mLength : static_cast<uint32_t>(start);
    std::string_view text(mData, mLength);
    // Searches the full length, past embedded zero bytes. In "abcabc" the pattern "bc" from 2 is
    // found at 4; an empty pattern matches at the clamped start.
    size_t pos = text.find(pattern, s);
    return pos == std::string_view::npos ? kNoIndex : static_cast<int>(pos);
}

bool YString::FindAndReplace(const char* pattern, const char* replacement, int start)
{
    if (!pattern || !replacement || !IsOk())
        return false;
    int pos = Find(pattern, start);
    // A negative pos is kNoIndex.
    if (pos < 0 || pos >= kReplaceLimit)
        return false;
    const int64_t patternLen = static_cast<int64_t>(std::strlen(pattern));
    const int64_t replacementLen = static_cast<int64_t>(std::strlen(replacement));
    // Bytes after the match: length 10, match at 3 and a pattern of 2 leave 5. An empty pattern
    // removes nothing, so the replacement is inserted at pos.
    const int64_t tail = static_cast<int64_t>(mLength) - pos - patternLen;
    // Longer results than the classic 4095-byte work area are built whole
    // rather than cut.
    YString result;
    // The new text grows in a separate string, so a failed allocation leaves this one unchanged,
    // and replacement may point into the current text.
    if (result.ConcatBytes(mData, pos, replacement, replacementLen) != 0)
        return false;
    if (tail > 0 && result.AppendBytes(mData + pos + patternLen, tail) != 0)
        return false;
    *this = static_cast<YString&&>(result);
    return true;
}

int YString::GetTokenCount(const char* delimiters) const
{
    if (!IsOk())
        return 0;
    ByteSet delim(delimiters);
    // Tokens are taken from the C-text view, as a C tokenizer would.
    const size_t len = strnlen(mData, mLength);
    int count = 0;
    bool inToken = false;
    for (size_t i = 0; i < len; ++i) {
        bool isDelim = delim.Has(mData[i]);
        // Counts each step from delimiter to token, so ",a,,b" with "," gives 2. A null delimiter
        // set makes a non-empty text one token.
        if (!isDelim && !inToken)
            ++count;
        inToken = !isDelim;
    }
    return count;
}

YString YString::GetToken(int index, const char* delimiters) const
{
    YString token;
    if (index < 0 || !IsOk())
        return token;
    ByteSet delim(delimiters);
    // Stops at an embedded zero byte just as GetTokenCount does, so indices and count agree.
    const size_t len = strnlen(mData, mLength);
    size_t i = 0;
    int current = 0;
    while (i < len) {
        while (i < len && delim.Has(mData[i]))
            ++i;
        // Trailing delimiters end here and do not produce an empty last token.
        if (i >= len)
            break;
        size_t begin = i;
        while (i < len && !delim.Has(mData[i]))
            ++i;
        // For "a,,b" and index 1 the second run begins at 3 and ends at 4, giving "b".
        if (current == index) {
            token.AssignBytes(mData + begin, static_cast<int64_t>(i - begin));
            return token;
        }
        ++current;
    }
    return token;
}

// ---------------------------------------------------------------------------
// Comparison

int YString::Compare(const char* text) const
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(mData);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text ? text : "");
    // Testing *a is enough: while the bytes are equal and *a is not zero, *b is not zero either,
    // so neither pointer passes its terminator.
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

int YString::CompareNoCase(const char* text) const
{
    const unsigned char* a = reinterpret_cast<const unsigned char*>(mData);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text ? text : "");
    // Folding to upper case also decides the order against characters between the cases: "a" sorts
    // before "_" here, but after it in Compare.
    while (*a && UpperAscii(*a) == UpperAscii(*b)) {
        ++a;
        ++b;
    }
    unsigned char ua = UpperAscii(*a);
    unsigned char ub = UpperAscii(*b);
    return ua < ub ? -1 : (ua > ub ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Extraction and transformation

YString YString::Mid(int first, int count) const
{
    YString r;
    CopyPart(r, first, count);
    return r;
}

YString YString::Mid(int first) const
{
    YString r;
    // No length exceeds INT_MAX, so this count means all that remains.
    CopyPart(r, first, INT_MAX);
    return r;
}

YString YString::Left(int n) const
{
    YString r;
    CopyPart(r, 0, n);
    return r;
}

YString YString::Right(int n) const
{
    YString r;
    if (n < 0) {
        r.MakeInvalid();
        return r;
    }
    // Length 10 and n 3 start at 7. For n 20 the start is 0 and CopyPart cuts the count to 10.
    int first = static_cast<uint32_t>(n) > mLength ? 0 : static_cast<int>(mLength) - n;
    CopyPart(r, first, n);
    return r;
}

YString YString::Upper() const
{
    // The copy has its own buffer and can be changed in place. An invalid copy has length 0, so
    // the loop never writes the shared sentinel.
    YString r(*this);
    for (uint32_t i = 0; i < r.mLength; ++i)
        r.mData[i] = UpperAscii(r.mData[i]);
    return r;
}

YString YString::Lower() const
{
    YString r(*this);
    for (uint32_t i = 0; i < r.mLength; ++i)
        r.mData[i] = LowerAscii(r.mData[i]);
    return r;
}

YString YString::Reverse() const
{
    YString r(*this);
    // With length 0, j would wrap to 4294967295 and the swaps would run far outside the buffer.
    if (r.mLength > 1) {
        for (uint32_t i = 0, j = r.mLength - 1; i < j; ++i, --j) {
            char t = r.mData[i];
            r.mData[i] = r.mData[j];
            r.mData[j] = t;
        }
    }
    return r;
}

YString YString::Trim(int mode) const
{
    if (!IsOk())
        return *this;
    uint32_t begin = 0;
    uint32_t end = mLength;
    // begin and end bound a half-open range: "  ab " in mode 2 shrinks to 2..4. A text of only
    // white space closes the range and gives an empty, valid string.
    if (mode != 1) {
        while (end > begin && IsSpaceAscii(mData[end - 1]))
            --end;
    }
    if (mode != 0) {
        while (begin < end && IsSpaceAscii(mData[begin]))
            ++begin;
    }
    YString r;
    r.AssignBytes(mData + begin, end - begin);
    return r;
}

YString YString::Pad(int mode, int width, char fill) const
{
    // Left also does the checking: a negative width or an invalid source comes back invalid.
    YString cut = Left(width);
    if (!cut.IsOk())
        return cut;
    const int d = width - cut.GetLen();
    // Nothing to fill, or an unknown mode: the text cut to width is returned as it is.
    if (d <= 0 || mode < 0 || mode > 2)
        return cut;
    // In mode 2 an odd byte goes behind: "abc" to width 8 has d 5, so 2 fill bytes go in front and
    // 3 after.
    const int front = mode == 0 ? 0 : (mode == 1 ? d : d / 2);
    const int back = d - front;
    YString r;
    char* old = nullptr;
    if (r.AllocBuffer(width, &old) != 0)
        return r;
    std::memset(r.mData, fill, static_cast<size_t>(front));
    std::memcpy(r.mData + front, cut.mData, cut.mLength);
    std::memset(r.mData + front + cut.mLength, fill, static_cast<size_t>(back));
    return r;
}

template <class Emit>
YString YString::Rewrite(Emit emit) const
{
    YString r;
    if (!IsOk() || mLength == 0)
        return r;
    // One pass to measure, one to store: a single allocation of the exact
    // length.
    int64_t length = 0;
    // For ConvertToDos on "a\nb" this pass counts 4, and the second pass stores exactly those 4
    // bytes. The storing pass has no bounds check, so it relies on both passes agreeing.
    emit([&length](char) { ++length; });
    char* old = nullptr;
    if (r.AllocBuffer(length, &old) != 0)
        return r;
    char* out = r.mData;
    emit([&out](char c) { *out++ = c; });
    return r;
}

YString YString::ConvertToUnix() const
{
    return Rewrite([this](auto put) {
        for (uint32_t i = 0; i < mLength; ++i) {
            // Only a CR directly before an LF is dropped: "\r\r\n" becomes "\r\n", and a lone CR
            // stays.
            if (mData[i] == '\r' && i + 1 < mLength && mData[i + 1] == '\n')
                continue; // the LF that follows is copied next
            put(mData[i]);
        }
    });
}

YString YString::ConvertToDos() const
{
    return Rewrite([this](auto put) {
        for (uint32_t i = 0; i < mLength; ++i) {
            // Looks at the source, not the output, so "\n\n" becomes two full pairs and existing
            // CR LF pairs are left alone. Testing i == 0 first avoids reading before the text.
            if (mData[i] == '\n' && (i == 0 || mData[i - 1] != '\r'))
                put('\r');
            put(mData[i]);
        }
    });
}

// ---------------------------------------------------------------------------

void Utf8ToSingleByte(const char* source, char* dest, int n, char replacement)
{
    if (n <= 0 || !dest)
        return;
    int written = 0;
    if (source) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(source);
        while (*p && written < n - 1) {
            // Top bits 11 mark a lead byte and 10 a continuation byte. The bytes C3 A9 thus give
            // one replacement; a continuation byte without a lead is copied as it is.
            if ((*p & 0xC0) == 0xC0) {
                dest[written++] = replacement;
                ++p;
                // The terminator is no continuation byte, so a sequence cut short at the end does
                // not carry p past it.
                while ((*p & 0xC0) == 0x80)
                    ++p;
            } else {
                dest[written++] = static_cast<char>(*p++);
            }
        }
    }
    // The loop leaves written at n - 1 or less, so this fits; with n equal to 1 only the
    // terminator is stored.
    dest[written] = 0;
}
