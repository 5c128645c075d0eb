// The BRD motion file (formats/motion/YBrdFormat.h): rows of one sensor's
// position and orientation at one frame, read and written one at a time.
//
// YBrdFile is the text file of YMotionTextFile with the BRD separators, no
// comment lines and case-sensitive letters. YMoxReaderBrd and YMoxWriterBrd
// drive it; it knows nothing of scenes.
//
// Failures: ReadFrame answers false at the end of the file and for a row
// that does not match, including one whose numbers the library cannot hold
// (a position beyond the range of a float, a quaternion or time that is no
// finite number); IsEndOfFile
// tells the two apart (and IsLineTooLong a line refused for its length).
// Writes are checked by Close. One thread at a time.
#pragma once

#include "formats/motion/YMotionTextFile.h"
#include "kernel/YTime.h"
#include "kernel/YVector.h"

// What one row holds.
struct YBrdRow {
    int frame = 0;
    int id = 0;
    YVector4 position;       // centimetres, w 0
    YMoxVector4 quaternion;  // x, y, z, then the scalar part w
    YTime time;            // written; on reading, the clock below when it fits the time line, else 0
    double seconds = 0.0;  // the row's clock as read: any finite number of seconds
};

class YBrdFile : public YMotionTextFile {
public:
    YBrdFile();

    // With rewind the first line of the file (line numbers counted from it
    // again), else the next one: false at the end of the file or when the
    // line is no row (row then unchanged).
    [[nodiscard]] bool ReadFrame(YBrdRow& row, bool rewind);
    // Prints one row (brd::kRowFormat): the time's whole seconds toward
    // zero and the microseconds left over.
    void WriteFrame(const YBrdRow& row);

private:
    // The current line as a row.
    bool ParseRow(YBrdRow& row);
};
