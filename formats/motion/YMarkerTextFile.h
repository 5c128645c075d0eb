// What the text marker files (MCD/AOA and TRC) share over the motion text
// file: opening, closing and abandoning through the marker-file interface,
// the message of the last failure or of a write's warnings, reading cells,
// and the bookkeeping that keeps a written file true to its header.
//
// Not a format of its own: YMcdFile and YTrcFile derive from it and
// implement the reads and writes. Writing goes to a temporary file that
// Close puts in place; Abandon (or destruction without Close) drops it, so
// a failed write never replaces the previous file.
//
// Written files agree with their headers: WriteHeader refuses negative
// counts and a rate that is no positive number, WriteMarkerNames wants one
// name per marker, WriteFrame one point per marker and no more frames than
// announced, WriteEnd all of them. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/motion/YMarkerFile.h"
#include "formats/motion/YMotionTextFile.h"

class YMarkerTextFile : public YMotionTextFile, public YMarkerFile {
public:
    // Clears the message; 0 on success, 1 on failure (then the message says
    // so).
    int Open(const char* path, const char* mode) override;
    // Reading: closes the file. Writing: puts the written file in place; 1
    // when that failed (the previous file kept) or no file was open.
    int Close() override;
    void Abandon() override;
    const YString& GetMessage() const override { return mMessage; }

protected:
    YMarkerTextFile(const char* formatName, const char* separators, const char* comments);
    ~YMarkerTextFile() override;

    // Sets the message and answers false; FailOnLine puts the current line
    // number first.
    bool Fail(const char* text);
    bool FailOnLine(const char* text);

    // Reading: the cell at the position (up to a terminator), cut to max
    // characters, the rest of the cell and the separators after it passed
    // over. False at the end of the line.
    bool ReadCell(YString& cell, int max);
    // Whether the next cell is the keyword (case ignored).
    bool ReadKeyword(const char* keyword);

    // Writing, before the format writes its part: each false (message set)
    // when the file is not open for writing or the call would make the file
    // contradict its header.
    bool BeginHeader(int markerCount, int frameCount, double rate);
    bool CheckNames(size_t count);
    bool BeginFrame(const YVector4* points, int count);
    // After the format wrote a frame: false when a write failed. Points the
    // format could not hold (counted in mPointsNotHeld) are reported in the
    // message, as the warning held, written as the text says.
    bool EndFrame(const char* heldAs);
    bool EndWrite();

    YString mMessage;
    // Writing: the header's counts (-1 before WriteHeader), the frames
    // written so far, and the points without finite coordinates.
    int mMarkerCount = -1;
    int mFrameCount = 0;
    int mFramesWritten = 0;
    int64_t mPointsNotHeld = 0;

private:
    void ResetWriteState();
    bool IsTerminator(char c) const;
    int64_t mPointsReported = 0;
};
