// The VPM motion file: segment headers, their two title lines and the rows
// of one segment, read and written one at a time.
//
// YVpmFile is a YMotionTextFile with the VPM keyword table ("Segment:",
// "Frames:", "Frame Time:", see YVpmFormat.h). It knows the lines of a
// segment and the file's units, not scenes: the reader (YMoxReaderVpm)
// walks the segments and keys its nodes, the writer (YMoxWriterVpm) writes
// one segment per node. Values cross this class in the scene's units:
// translation in centimetres, rotation in degrees, scaling as a factor.
//
// Files nobody here wrote are met with care: a header's frame count sizes
// nothing (GetRowsLeftAtMost bounds what a caller reserves by the bytes the
// file has left); a row whose value is no finite number or past the range
// of a key is refused; skipping rows stops at the end of the file and
// before the next segment's header, so a segment announcing more rows than
// it holds does not swallow the next one.
//
// Failures: every read answers false and leaves the reason in GetFailure
// ("line <n>: " and what was expected, cut at kMessageMax characters).
// Writes fall short silently; HasWriteFailed tells afterwards. One thread
// at a time.
#pragma once

#include <cstdint>

#include "formats/motion/YMotionTextFile.h"
#include "formats/motion/YVpmFormat.h"
#include "kernel/YCompiler.h"
#include "kernel/YString.h"
#include "kernel/YVector.h"

class YVpmFile : public YMotionTextFile {
public:
    YVpmFile();
    ~YVpmFile() override;

    // --- reading -------------------------------------------------------------------
    // The three header lines of a segment: with first, those of the file's
    // first line (after a rewind); else those of the next line (or of the
    // line a skip stopped at). True when the lines read, the name is not
    // empty, the frame count is 0 or more and the frame time is a finite
    // number above 0.
    [[nodiscard]] bool ReadSegmentHeader(YString& name, int& frameCount, double& frameTime, bool first);
    // The two title lines after a header (not checked); false only when a
    // line is missing.
    [[nodiscard]] bool ReadColumnHeaders();
    // The next row: translation (centimetres) and rotation (degrees) as
    // read; the scaling columns must be numbers, but scaling is always
    // (1, 1, 1). False for a missing or short row and for a value that is
    // not finite or does not fit a key.
    [[nodiscard]] bool ReadFrame(YVector4& translation, YVector4& rotation, YVector4& scaling);
    // Passes over up to count rows, stopping early at the end of the file
    // and before a line that starts a segment.
    void SkipRows(int64_t count);
    // The most rows the rest of the file can hold (at least 1 while it is
    // open), from its size and the read position.
    int64_t GetRowsLeftAtMost();
    // Why the last read failed; empty after a read that succeeded.
    const YString& GetFailure() const { return mFailure; }

    // --- writing -------------------------------------------------------------------
    // The name is written as given (the writer makes it one word).
    void WriteSegmentHeader(const char* name, int frameCount, double frameTime);
    void WriteColumnHeaders();
    // Translation in centimetres, rotation in degrees, scaling as a factor.
    void WriteFrame(const YVector4& translation, const YVector4& rotation, const YVector4& scaling);

private:
    // Keeps "line <n>: " and the text as the failure; false.
    bool Fail(const char* format, ...) Y_PRINTF_FORMAT(2, 3);
    // The line's keyword must be the table's entry index.
    bool MatchLineKeyword(int index);

    YMotionKeyword mKeywords[vpmfmt::kKeywordCount + 1];
    YString mFailure;
    // A skip stopped on a segment's first header line: it is current, and
    // the next header is read from it instead of the line after it.
    bool mHeaderPending = false;
};
