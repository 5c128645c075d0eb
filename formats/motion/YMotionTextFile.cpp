/*
 * Reads a text file line by line into one growing buffer, parses tokens in place there, and writes
 * text through a separate output object. Open fills either mFile or mOut, and the other members
 * follow from that. NextLine calls ReadPhysicalLine until a significant line is found, then leaves
 * mPosition on its first token; the token readers move mPosition forward only once a read has
 * succeeded. EmptyLine puts the position on a zero character, which makes the token readers fail
 * once the file is closed or used up.
 */
#include "formats/motion/YMotionTextFile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "formats/geometry/YTextFileOut.h"
#include "kernel/YAscii.h"
#include "kernel/YFile.h"
#include "kernel/YNumberText.h"
#include "platform/FileSystem.h"

namespace {

// Work area of Print; a longer text is formatted a second time into a heap
// block of its size.
constexpr size_t kPrintArea = 1024;
constexpr char kBlanks[] = "                                                                ";
constexpr int kMaxDecimals = 17;

// Whether c is one of the set's characters, each taken in lower case (c
// itself is not converted).
bool InSet(char c, const char* set)
{
    // The zero character belongs to no set, which is what stops SkipSeparators at the end of a
    // line. As only the set is lowered, a set holding "X" matches 'x' but not 'X'.
    if (!set || c == '\0')
        return false;
    for (; *set; ++set) {
        if (LowerAscii(*set) == c)
            return true;
    }
    return false;
}

// Whether the text at p starts with the lower-case word, letters compared
// without regard to case.
bool StartsWithLower(const char* p, const char* word)
{
    for (; *word; ++p, ++word) {
        if (*p == '\0' || LowerAscii(*p) != *word)
            return false;
    }
    return true;
}

// Whether the whole rest of the text at p is the lower-case word.
bool RestIs(const char* p, const char* word, bool caseSensitive)
{
    // The word must end the text as well: "inf" matches, "inf 3" does not.
    if (caseSensitive)
        return std::strcmp(p, word) == 0;
    return StartsWithLower(p, word) && p[std::strlen(word)] == '\0';
}

// A number at p as "%lf" reads it in the "C" locale (blanks first), times
// scale; null when there is none or it is no number ("nan", or an infinity
// times 0).
const char* ReadNumber(const char* p, const char* end, double scale, double* value)
{
    double read = 0.0;
    const char* next = ReadNumberText(p, end, &read);
    // Scaling comes before the test so that an infinity times 0, which gives no number, is refused
    // by the same check. The caller's value is stored only after it.
    read *= scale;
    if (next == p || std::isnan(read))
        return nullptr;
    *value = read;
    return next;
}

} // namespace

YMotionTextFile::YMotionTextFile(const char* formatName, const char* separators, const char* comments,
                                 bool caseSensitive, bool report)
    : mBuffer(new char[kInitialCapacity]())
    , mReport(report)
    , mCaseSensitive(caseSensitive)
    , mSeparators(separators)
    , mTerminators(separators)
    , mComments(comments)
    , mFormatName(formatName)
{
    EmptyLine();
}

YMotionTextFile::~YMotionTextFile()
{
    // The order matters: Close would commit an output that is still open, so Abandon has to drop
    // it first.
    Abandon();
    Close();
}

// --- files -------------------------------------------------------------------

bool YMotionTextFile::Open(const char* path, const char* mode)
{
    // An unfinished write is dropped here rather than committed by the Close below, which is left
    // with a file open for reading.
    Abandon();
    if (mFile)
        Close();
    mLineNumber = 0;
    mLineTooLong = false;
    mWriteFailed = false;
    mFileSize = 0;
    EmptyLine();
    mEndOfFile = true;
    if (!path || !mode)
        return true;
    const std::string_view kind(mode);
    if (kind == "r" || kind == "rb" || kind == "rt") {
        auto file = std::make_unique<YFile>();
        // The file is read as bytes, so sizes and offsets count bytes. NextLine removes only the
        // line feed; a carriage return before it stays in the line unless the format treats it as
        // a separator.
        if (!file->Open(path, "rb"))
            return true;
        // Measuring leaves the file at its end; the Rewind below brings it back to the start. A
        // failed seek gives size 0.
        mFileSize = file->Seek(YFile::kFromEnd, 0) ? std::max<int64_t>(file->Tell(), 0) : 0;
        mFile = std::move(file);
        mEndOfFile = false;
        (void)Rewind();
        return false;
    }
    if (kind == "w" || kind == "wb" || kind == "wt") {
        auto out = std::make_unique<YTextFileOut>();
        if (!out->Open(path))
            return true;
        mOut = std::move(out);
        return false;
    }
    return true;
}

bool YMotionTextFile::Close()
{
    bool failed = true;
    if (mFile) {
        failed = !mFile->Close();
        mFile.reset();
    } else if (mOut) {
        // Commit is reached only when no earlier write failed, so an incomplete text does not
        // replace the previous file. mWriteFailed must be read here, before it is reset below.
        failed = mWriteFailed || mOut->HasFailed() || !mOut->Commit();
        mOut->Abandon();
        mOut.reset();
    }
    mLineNumber = 0;
    mEndOfFile = true;
    mWriteFailed = false;
    mFileSize = 0;
    EmptyLine();
    return failed;
}

void YMotionTextFile::Abandon()
{
    if (!mOut)
        return;
    mOut->Abandon();
    mOut.reset();
    mLineNumber = 0;
    mEndOfFile = true;
    mWriteFailed = false;
    EmptyLine();
}

bool YMotionTextFile::Rewind()
{
    if (!mFile || !mFile->Seek(YFile::kFromStart, 0))
        return false;
    mFile->ClearError();
    // A file read to its end and rewound has lines again.
    mEndOfFile = false;
    mLineTooLong = false;
    return NextLine();
}

int64_t YMotionTextFile::GetNextLineOffset() const
{
    return mFile ? std::max<int64_t>(mFile->Tell(), 0) : 0;
}

const char* YMotionTextFile::SetSeparators(const char* separators)
{
    const char* previous = mSeparators;
    mSeparators = separators;
    return previous;
}

const char* YMotionTextFile::SetTerminators(const char* terminators)
{
    const char* previous = mTerminators;
    mTerminators = terminators;
    return previous;
}

// --- lines -------------------------------------------------------------------

void YMotionTextFile::EmptyLine()
{
    mBuffer[0] = '\0';
    mPosition = mBuffer.get();
    mLineLength = 0;
}

const char* YMotionTextFile::LineEndOf(const char* p) const
{
    const char* end = mBuffer.get() + mLineLength;
    // Inside the buffer the recorded length gives the end without a scan. A position set by
    // SetPosition to some other string is measured instead.
    if (p >= mBuffer.get() && p <= end)
        return end;
    return p + std::strlen(p);
}

// Grows the buffer, keeping its text: by kLineGrowth bytes while that is
// at least half the size, else by half the size, up to kMaxCapacity. False
// when the buffer is at its largest or memory ran out.
bool YMotionTextFile::Grow()
{
    if (mCapacity >= kMaxCapacity)
        return false;
    // From 10,240 bytes the sizes run 20,479, then 30,718 (both by kLineGrowth), then 46,077 (by
    // half, 15,359). The sum is taken in 64 bits and then cut to kMaxCapacity.
    const int64_t wanted = static_cast<int64_t>(mCapacity) + std::max(kLineGrowth, mCapacity / 2);
    const int capacity = static_cast<int>(std::min<int64_t>(wanted, kMaxCapacity));
    std::unique_ptr<char[]> grown(new (std::nothrow) char[static_cast<size_t>(capacity)]);
    if (!grown)
        return false;
    std::memcpy(grown.get(), mBuffer.get(), static_cast<size_t>(mCapacity));
    // This frees the old block, so mPosition and any pointer a caller kept into the line are
    // stale. ReadPhysicalLine sets the position again after its loop.
    mBuffer = std::move(grown);
    mCapacity = capacity;
    return true;
}

bool YMotionTextFile::ReadPhysicalLine(int offset)
{
    // After a line too long the file stays at its end (until Rewind): the
    // rest of that line is no line of its own.
    if (!mFile || mLineTooLong || offset < 0 || offset >= mCapacity - 1)
        return false;
    if (!mFile->Gets(mBuffer.get() + offset, mCapacity - offset))
        return false;
    size_t length = static_cast<size_t>(offset);
    for (;;) {
        // Only the piece just read is scanned, not the whole line again after each growth.
        length += std::strlen(mBuffer.get() + length);
        mLineLength = length;
        // A zero byte inside the line ends it early: the buffer then looks
        // not filled, and what follows the zero is dropped (or read as the
        // next line when the line had filled the buffer).
        if (length + 1 != static_cast<size_t>(mCapacity) || mBuffer[length - 1] == '\n')
            break;
        if (!Grow()) {
            mLineTooLong = true;
            EmptyLine();
            return false;
        }
        // The next piece overwrites the old terminating zero. When nothing follows, the file ended
        // just where the buffer was full, and the text already read stands as its last line.
        if (!mFile->Gets(mBuffer.get() + length, mCapacity - static_cast<int>(length))) {
            mBuffer[length] = '\0';
            break;
        }
    }
    // The buffer may have moved: the position goes to the new line's start.
    mPosition = mBuffer.get();
    return true;
}

bool YMotionTextFile::NextLine()
{
    // Remembers whether the refusal is an old one, so that a line too long is reported once and
    // later calls fail silently.
    const bool refusedBefore = mLineTooLong;
    while (ReadPhysicalLine(0)) {
        mBuffer[mCapacity - 1] = '\0';
        if (mLineNumber < INT_MAX)
            ++mLineNumber;
        // The line feed goes first, so that a blank line is empty whatever
        // the format's separators.
        char* end = mBuffer.get() + mLineLength;
        if (end > mBuffer.get() && end[-1] == '\n')
            *--end = '\0';
        mLineLength = static_cast<size_t>(end - mBuffer.get());
        // Leading separators are skipped, and a comment character counts only if it comes before
        // any other text; later in the line it is ordinary text. It is tested first, so a
        // character in both sets starts a comment. A line with neither text nor comment falls
        // through to the next read.
        for (const char* p = mBuffer.get(); *p; ++p) {
            if (InSet(*p, mComments))
                break;
            if (InSet(*p, mSeparators))
                continue;
            mPosition = p;
            return true;
        }
    }
    if (mLineTooLong && !refusedBefore) {
        // The refused line did not reach the count in the loop, so it is counted here for the
        // message to carry its own number.
        if (mLineNumber < INT_MAX)
            ++mLineNumber;
        Error("Line longer than %d characters\n", kMaxCapacity - 1);
    }
    EmptyLine();
    mEndOfFile = true;
    return false;
}

// --- tokens ------------------------------------------------------------------

const char* YMotionTextFile::SkipSeparators(const char* p) const
{
    if (!p)
        return nullptr;
    while (InSet(*p, mSeparators))
        ++p;
    return p;
}

const char* YMotionTextFile::MatchPrefix(const char* p, const YMotionKeyword& entry) const
{
    if (!p || !entry.text)
        return nullptr;
    const char* t = entry.text;
    for (; *t; ++p, ++t) {
        if (*p == '\0' || LowerAscii(*p) != LowerAscii(*t))
            return nullptr;
    }
    return p;
}

int YMotionTextFile::PeekKeyword(const YMotionKeyword* table) const
{
    if (!table || !mPosition)
        return -1;
    // The first match wins and a prefix is enough, so a longer keyword must stand before a shorter
    // one that begins it: with "rot" listed ahead of "rotation", the text "rotation" gives the
    // index of "rot".
    for (int i = 0; table[i].text && table[i].text[0]; ++i) {
        if (MatchPrefix(mPosition, table[i]))
            return i;
    }
    return -1;
}

int YMotionTextFile::MatchKeyword(YMotionKeyword* table)
{
    const int index = PeekKeyword(table);
    if (index < 0)
        return -1;
    ++table[index].hits;
    // No separator is required after the keyword, so the position may land in the middle of a
    // longer word.
    mPosition = SkipSeparators(MatchPrefix(mPosition, table[index]));
    return index;
}

void YMotionTextFile::ResetKeywords(YMotionKeyword* table)
{
    if (!table)
        return;
    for (; table->text && table->text[0]; ++table)
        table->hits = 0;
}

bool YMotionTextFile::PeekChar(char* c) const
{
    if (!mPosition || *mPosition == '\0')
        return false;
    *c = *mPosition;
    return true;
}

bool YMotionTextFile::GetChar(char* c)
{
    if (!PeekChar(c))
        return false;
    ++mPosition;
    return true;
}

bool YMotionTextFile::ReadWordToBuffer(char* buffer, int max)
{
    if (!buffer || max < 0 || !mPosition || *mPosition == '\0')
        return false;
    const char* p = mPosition;
    int n = 0;
    // A word longer than max is cut and its rest is left for the next read: with max 3, "abcdef"
    // gives "abc" and the position stays at 'd'. At a terminator the word is empty and the read
    // still succeeds.
    while (n < max && *p && !InSet(*p, mTerminators))
        buffer[n++] = *p++;
    buffer[n] = '\0';
    mPosition = SkipSeparators(p);
    return true;
}

bool YMotionTextFile::ReadWord(YString& word)
{
    char buffer[kWordMax + 1];
    if (!ReadWordToBuffer(buffer, kWordMax))
        return false;
    word = buffer;
    return true;
}

bool YMotionTextFile::ReadInt(int* value)
{
    if (!mPosition || *mPosition == '\0')
        return false;
    const char* end = LineEndOf(mPosition);
    const char* p = SkipSpaceAscii(mPosition, end);
    // from_chars takes a minus sign but not a plus sign.
    const bool plus = p < end && *p == '+';
    if (plus)
        ++p;
    // Without this test "+-5" would pass as -5, since the plus sign is already skipped.
    if (p == end || (*p == '-' && plus))
        return false;
    int read = 0;
    const auto result = std::from_chars(p, end, read);
    if (result.ec != std::errc())
        return false; // no digits, or a value beyond int
    *value = read;
    // Reading stops at the first character that is no digit: "12.5" gives 12 and leaves the
    // position at ".5".
    mPosition = SkipSeparators(result.ptr);
    return true;
}

bool YMotionTextFile::ReadDouble(double* value, double scale)
{
    if (!mPosition || *mPosition == '\0')
        return false;
    const char* p = mPosition;
    if ((*p == '-' || LowerAscii(*p) == 'i') && RestIs(p, "-inf", mCaseSensitive)) {
        *value = -HUGE_VAL;
        p += 4;
    } else if (LowerAscii(*p) == 'i' && RestIs(p, "inf", mCaseSensitive)) {
        *value = HUGE_VAL;
        p += 3;
    } else {
        // value is written only on success, so a failed read leaves the caller's number as it was.
        p = ReadNumber(p, LineEndOf(p), scale, value);
        if (!p)
            return false;
    }
    mPosition = SkipSeparators(p);
    return true;
}

bool YMotionTextFile::ReadRange(double range[2], double scale)
{
    if (!mPosition)
        return false;
    const char* p = mPosition;
    for (int i = 0; i < 2; ++i) {
        // Only the start of the text is compared here, not the whole rest as in ReadDouble,
        // because the upper bound follows the lower. With scale 2, "-inf 45" gives minus infinity
        // and 90.
        if (p[0] == '-' && StartsWithLower(p + 1, "inf")) {
            range[i] = -HUGE_VAL;
            p += 4;
        } else if (StartsWithLower(p, "inf")) {
            range[i] = HUGE_VAL;
            p += 3;
        } else {
            p = ReadNumber(p, LineEndOf(p), scale, &range[i]);
            if (!p)
                return false;
        }
        p = SkipSeparators(p);
    }
    mPosition = p;
    return true;
}

bool YMotionTextFile::ReadVector(double vector[3], double scale)
{
    if (!mPosition)
        return false;
    const char* p = mPosition;
    const char* end = LineEndOf(p);
    // The components are collected here first, so a vector with a bad third number leaves the
    // caller's array untouched. Separators are skipped only after the last one; between components
    // only the blanks ReadNumber passes may stand.
    double read[3];
    for (double& value : read) {
        p = ReadNumber(p, end, scale, &value);
        if (!p)
            return false;
    }
    for (int i = 0; i < 3; ++i)
        vector[i] = read[i];
    mPosition = SkipSeparators(p);
    return true;
}

// --- messages ----------------------------------------------------------------

void YMotionTextFile::Report(const char* kind, YMotionMessageCallback callback, const char* format, va_list args)
{
    if (!mReport || !callback || !format)
        return;
    char text[kMessageMax + 1];
    int n = std::snprintf(text, sizeof(text), "%s read %s (line %d): ", mFormatName ? mFormatName : "", kind,
                          mLineNumber);
    if (n < 0)
        return;
    // snprintf answers the length it wanted, which can exceed the array for a long format name;
    // the cut keeps text + n inside it.
    n = std::min(n, kMessageMax);
    // When the caller's text cannot be formatted, the message is cut back to its prefix and still
    // sent.
    if (platform::FsFormatV(text + n, sizeof(text) - static_cast<size_t>(n), format, args) < 0)
        text[n] = '\0';
    callback(text);
}

bool YMotionTextFile::Debug(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report("debug", mDebugCallback, format, args);
    va_end(args);
    return false;
}

bool YMotionTextFile::Warning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report("warning", mWarningCallback, format, args);
    va_end(args);
    return false;
}

bool YMotionTextFile::Error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Report("error", mErrorCallback, format, args);
    va_end(args);
    return true;
}

// --- writing -----------------------------------------------------------------

int YMotionTextFile::Print(int indent, const char* format, ...)
{
    if (!mOut || !format) {
        mWriteFailed = true;
        return -1;
    }
    // Blanks go out in slices of at most kBlanks' length; indent 3 writes 6. The doubling is done
    // in 64 bits so that a large indent cannot overflow. They are not part of the count returned.
    for (int64_t blanks = indent > 0 ? 2 * static_cast<int64_t>(indent) : 0; blanks > 0;) {
        const int64_t n = std::min<int64_t>(blanks, sizeof(kBlanks) - 1);
        mOut->Put(std::string_view(kBlanks, static_cast<size_t>(n)));
        blanks -= n;
    }
    char area[kPrintArea];
    std::unique_ptr<char[]> big;
    va_list args;
    va_start(args, format);
    va_list again;
    // The first formatting uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    int n = platform::FsFormatV(area, sizeof(area), format, args);
    va_end(args);
    const char* text = area;
    // n leaves out the terminating zero: 1,023 characters still fit the area, while 1,024 need a
    // block of 1,025 bytes. A second pass of another length counts as a failure.
    if (n >= static_cast<int>(sizeof(area))) {
        big.reset(new (std::nothrow) char[static_cast<size_t>(n) + 1]);
        if (!big || platform::FsFormatV(big.get(), static_cast<size_t>(n) + 1, format, again) != n)
            n = -1;
        text = big.get();
    }
    va_end(again);
    if (n < 0) {
        mWriteFailed = true;
        return -1;
    }
    mOut->Put(std::string_view(text, static_cast<size_t>(n)));
    return n;
}

void YMotionTextFile::PrintText(const char* text, size_t length)
{
    // A null text is accepted with length 0, as an empty write.
    if (!mOut || (!text && length > 0)) {
        mWriteFailed = true;
        return;
    }
    mOut->Put(std::string_view(text, length));
}

void YMotionTextFile::PrintNumber(double value, int decimals)
{
    if (!mOut) {
        mWriteFailed = true;
        return;
    }
    if (std::isnan(value))
        value = 0.0;
    // Large enough for any double: a sign, 309 digits, the point and 17 decimals make 328
    // characters, so to_chars does not run out of room.
    char text[400];
    const int places = std::clamp(decimals, 0, kMaxDecimals);
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, places);
    mOut->Put(std::string_view(text, static_cast<size_t>(result.ptr - text)));
}

bool YMotionTextFile::HasWriteFailed() const
{
    // Joins two sources: Print calls that failed to format or writes without an output, and the
    // output's own failures.
    return mWriteFailed || (mOut && mOut->HasFailed());
}
