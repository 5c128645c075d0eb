/*
 * Holds what text marker files have in common: the last message, a cell reader and the counters
 * that keep written data in step with the header. BeginHeader sets the counts that CheckNames,
 * BeginFrame and EndWrite later compare against, and EndFrame advances the frame counter. Opening,
 * closing and abandoning reset these counters, so nothing carries over to the next file.
 */
#include "formats/motion/YMarkerTextFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/YAscii.h"

YMarkerTextFile::YMarkerTextFile(const char* formatName, const char* separators, const char* comments)
    : YMotionTextFile(formatName, separators, comments, true, false)
{
}

YMarkerTextFile::~YMarkerTextFile() = default;

// --- files -------------------------------------------------------------------

int YMarkerTextFile::Open(const char* path, const char* mode)
{
    mMessage.Clear();
    ResetWriteState();
    if (!YMotionTextFile::Open(path, mode))
        return 0;
    Fail("Cannot open the file");
    return 1;
}

int YMarkerTextFile::Close()
{
    // Noted before the base class closes the file, so a failure can be reported as a write
    // failure; without an output stream the message stays as it was.
    const bool writing = mOut != nullptr;
    ResetWriteState();
    if (!YMotionTextFile::Close())
        return 0;
    if (writing)
        Fail("The file could not be written");
    return 1;
}

void YMarkerTextFile::Abandon()
{
    ResetWriteState();
    YMotionTextFile::Abandon();
}

void YMarkerTextFile::ResetWriteState()
{
    // The value -1 means no header yet; 0 cannot serve, since a header may announce no markers.
    mMarkerCount = -1;
    mFrameCount = 0;
    mFramesWritten = 0;
    mPointsNotHeld = 0;
    mPointsReported = 0;
}

bool YMarkerTextFile::Fail(const char* text)
{
    mMessage = text;
    return false;
}

bool YMarkerTextFile::FailOnLine(const char* text)
{
    mMessage = YString("Line ") + GetLineNumber() + ": " + text;
    return false;
}

// --- reading -------------------------------------------------------------------

bool YMarkerTextFile::IsTerminator(char c) const
{
    // The zero character is excluded first because strchr would find the list's own ending zero
    // and report a match.
    return c != '\0' && mTerminators && std::strchr(mTerminators, c) != nullptr;
}

bool YMarkerTextFile::ReadCell(YString& cell, int max)
{
    const char* p = GetPosition();
    if (!p || *p == '\0')
        return false;
    const char* end = p;
    while (*end && !IsTerminator(*end))
        ++end;
    // Only the copy is cut, not the scan: with max 4 the cell "Marker12" gives "Mark" and the
    // position still moves past all eight characters. A negative max counts as 0.
    cell = YString(p, static_cast<int>(std::min<ptrdiff_t>(end - p, std::max(max, 0))));
    SetPosition(SkipSeparators(end));
    return true;
}

// The cell is used up even when it does not match, so a caller cannot try a second keyword on it.
bool YMarkerTextFile::ReadKeyword(const char* keyword)
{
    YString cell;
    return ReadCell(cell, kWordMax) && CompareLowerAscii(cell, keyword) == 0;
}

// --- writing -------------------------------------------------------------------

bool YMarkerTextFile::BeginHeader(int markerCount, int frameCount, double rate)
{
    if (!mOut)
        return Fail("File not opened");
    if (mMarkerCount >= 0)
        return Fail("The header is written already");
    if (markerCount < 0 || frameCount < 0)
        return Fail("Negative marker or frame count");
    // The negated comparison also refuses NaN, which compares false with any number; isfinite then
    // refuses infinity.
    if (!(rate > 0.0) || !std::isfinite(rate))
        return Fail("The frame rate is not a positive number");
    mMarkerCount = markerCount;
    mFrameCount = frameCount;
    mFramesWritten = 0;
    return true;
}

bool YMarkerTextFile::CheckNames(size_t count)
{
    if (!mOut || mMarkerCount < 0)
        return Fail("No header written");
    if (count != static_cast<size_t>(mMarkerCount))
        return Fail("The names are not one per marker");
    return true;
}

bool YMarkerTextFile::BeginFrame(const YVector4* points, int count)
{
    if (!mOut || mMarkerCount < 0)
        return Fail("No header written");
    // A null array passes only for a frame of no points.
    if (count != mMarkerCount || (count > 0 && !points))
        return Fail("The frame's point count is not the header's marker count");
    if (mFramesWritten >= mFrameCount)
        return Fail("More frames than the header announces");
    return true;
}

bool YMarkerTextFile::EndFrame(const char* heldAs)
{
    ++mFramesWritten;
    if (HasWriteFailed())
        return Fail("The file could not be written");
    // The count runs over the whole file: two bad points in frame 1 report 2, a good frame 2
    // leaves that message standing, and three more in frame 3 report 5.
    if (mPointsNotHeld != mPointsReported) {
        mPointsReported = mPointsNotHeld;
        mMessage = YString("Points without finite coordinates written as ") + heldAs + ": " +
                   static_cast<int>(std::min<int64_t>(mPointsNotHeld, INT32_MAX));
    }
    return true;
}

bool YMarkerTextFile::EndWrite()
{
    if (!mOut || mMarkerCount < 0)
        return Fail("No header written");
    // Only a shortfall can occur by way of BeginFrame, which refuses surplus frames.
    if (mFramesWritten != mFrameCount)
        return Fail("Fewer frames written than the header announces");
    return !HasWriteFailed() || Fail("The file could not be written");
}
