/*
 * Reads and writes motion segments line by line, converting between the file's inches and percent
 * and the caller's centimetres and factors. For each segment a caller takes the header, then the
 * two title lines, then the rows, because every call moves the same read position on. Skipping
 * rows can run into the next header, and mHeaderPending carries that fact to the next
 * ReadSegmentHeader. Header, title and row reads clear mFailure first and leave through Fail when
 * something does not fit.
 */
#include "formats/motion/YVpmFile.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include "kernel/YFile.h"
#include "kernel/YFileSystem.h"

namespace {

// Largest magnitude a value may have: keys hold floats.
constexpr double kLargestValue = std::numeric_limits<float>::max();

// The magnitude test is separate because a double such as 1e300 is finite yet beyond a float.
bool IsKeyable(const double values[3])
{
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(values[i]) || std::fabs(values[i]) > kLargestValue)
            return false;
    }
    return true;
}

} // namespace

// The keywords stand in the order of EKeyword, since MatchLineKeyword compares the table index
// with those values.
YVpmFile::YVpmFile()
    : YMotionTextFile(vpmfmt::kFormatName, vpmfmt::kSeparators, vpmfmt::kComments, true, false)
    , mKeywords{{vpmfmt::kSegment, 0}, {vpmfmt::kFrames, 0}, {vpmfmt::kFrameTime, 0}, {"", 0}}
{
}

YVpmFile::~YVpmFile() = default;

// The prefix's length is taken off the room left for the text, so a long message is cut instead of
// overrunning the buffer. Always answering false lets readers return the call directly.
bool YVpmFile::Fail(const char* format, ...)
{
    char text[kMessageMax + 1];
    const int lead = std::snprintf(text, sizeof text, "line %d: ", GetLineNumber());
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text + lead, sizeof text - static_cast<size_t>(lead), format, arguments);
    va_end(arguments);
    mFailure = text;
    return false;
}

bool YVpmFile::MatchLineKeyword(int index)
{
    return !IsEndOfFile() && MatchKeyword(mKeywords) == index;
}

bool YVpmFile::ReadSegmentHeader(YString& name, int& frameCount, double& frameTime, bool first)
{
    mFailure.Clear();
    // Taken and cleared before anything can fail, so a stale flag cannot make a later call skip
    // its NextLine.
    const bool pending = mHeaderPending;
    mHeaderPending = false;
    // Lines are counted from the file's start again, so that messages name
    // the line of the file.
    if (first)
        mLineNumber = 0;
    if (first ? !Rewind() : !pending && !NextLine())
        return Fail("no segment follows");
    if (!MatchLineKeyword(vpmfmt::eKeywordSegment) || !ReadWord(name))
        return Fail("expected \"%s\" and a name", vpmfmt::kSegment);
    if (!NextLine() || !MatchLineKeyword(vpmfmt::eKeywordFrames) || !ReadInt(&frameCount))
        return Fail("expected \"%s\" and a frame count", vpmfmt::kFrames);
    if (frameCount < 0)
        return Fail("the frame count %d is negative", frameCount);
    if (!NextLine() || !MatchLineKeyword(vpmfmt::eKeywordFrameTime) || !ReadDouble(&frameTime, 1.0))
        return Fail("expected \"%s\" and a time", vpmfmt::kFrameTime);
    // The negated comparison also refuses NaN; infinity passes it and needs the second test.
    if (!(frameTime > 0.0) || !std::isfinite(frameTime))
        return Fail("the frame time is not above 0");
    return true;
}

bool YVpmFile::ReadColumnHeaders()
{
    mFailure.Clear();
    for (int line = 0; line < 2; ++line) {
        if (!NextLine())
            return Fail("a title line is missing");
    }
    return true;
}

bool YVpmFile::ReadFrame(YVector4& translation, YVector4& rotation, YVector4& scaling)
{
    mFailure.Clear();
    if (!NextLine())
        return Fail("a row is missing");
    double t[3];
    double r[3];
    double s[3];
    if (!ReadVector(t, vpmfmt::kCentimetresPerInch) || !ReadVector(r, 1.0) ||
        !ReadVector(s, 1.0 / vpmfmt::kPercentPerUnit))
        return Fail("expected %d numbers", vpmfmt::kColumnCount);
    // Checked after conversion: 2e38 inches would fit a float, but its 5.08e38 centimetres do not.
    // The outputs are set only once all nine values pass.
    if (!IsKeyable(t) || !IsKeyable(r) || !IsKeyable(s))
        return Fail("a value is not a finite number within the range of a key");
    translation.Set(t[0], t[1], t[2], 0.0);
    rotation.Set(r[0], r[1], r[2], 0.0);
    // The scaling columns are checked, not kept.
    scaling.Set(1.0, 1.0, 1.0, 0.0);
    return true;
}

void YVpmFile::SkipRows(int64_t count)
{
    for (int64_t i = 0; i < count; ++i) {
        if (!NextLine())
            return;
        // Peeking leaves the keyword for ReadSegmentHeader to match. If 10 rows are to be skipped
        // but 3 exist, the fourth pass stops here.
        if (PeekKeyword(mKeywords) == vpmfmt::eKeywordSegment) {
            mHeaderPending = true;
            return;
        }
    }
}

int64_t YVpmFile::GetRowsLeftAtMost()
{
    if (!mFile)
        return 0;
    const int64_t size = GetFileSizeBytes(mFile->GetFileName().Buffer());
    const int64_t position = mFile->Tell();
    const int64_t left = size > position && position >= 0 ? size - position : 0;
    // The division rounds down, so one is added: 35 bytes left give 2 + 1 = 3. An unusable size or
    // position gives 1.
    return left / vpmfmt::kShortestRowBytes + 1;
}

void YVpmFile::WriteSegmentHeader(const char* name, int frameCount, double frameTime)
{
    Print(0, vpmfmt::kSegmentLine, vpmfmt::kSegment, name);
    Print(0, vpmfmt::kFramesLine, vpmfmt::kFrames, frameCount);
    // %g keeps six significant digits, so 1/30 is written as 0.0333333.
    Print(0, vpmfmt::kFrameTimeLine, vpmfmt::kFrameTime, frameTime);
}

void YVpmFile::WriteColumnHeaders()
{
    PrintText(vpmfmt::kColumnTitles, std::strlen(vpmfmt::kColumnTitles));
    PrintText(vpmfmt::kUnitTitles, std::strlen(vpmfmt::kUnitTitles));
}

void YVpmFile::WriteFrame(const YVector4& translation, const YVector4& rotation, const YVector4& scaling)
{
    // Reverses the reader's translation factor: 25.4 centimetres are written as 10 inches. A
    // scaling of 1 becomes 100 percent.
    const double inch = vpmfmt::kCentimetresPerInch;
    const double percent = vpmfmt::kPercentPerUnit;
    // Adding 0 turns a negative zero into 0, which %g would print "-0".
    Print(0, vpmfmt::kRowLine, translation.x / inch + 0.0, translation.y / inch + 0.0, translation.z / inch + 0.0,
          rotation.x + 0.0, rotation.y + 0.0, rotation.z + 0.0, scaling.x * percent + 0.0, scaling.y * percent + 0.0,
          scaling.z * percent + 0.0);
}
