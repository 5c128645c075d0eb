// The MOV motion file: rows of numbers, one per frame, read and written as
// columns.
//
// YMovFile is a YMotionTextFile with the MOV separators and no comment
// lines. Reading: CountColumns counts the numbers of the first line (every
// row is taken to have as many), ReadHeader counts the significant lines
// (the frames) and ReadRow reads one row. Writing: the writer
// (YMoxWriterMov) writes each row as a time, the nodes' values and the row
// end; this class does not walk scenes.
//
// Files nobody here wrote are met with care: a number is a finite value a
// single-precision key can hold (larger ones, infinities and "nan" end the
// numbers of a row as a word does); the first line holds at most
// movfmt::kMaxColumns numbers; the counts size nothing here, the caller
// reads rows into its own room.
//
// Failures: the reads answer false (see each); writes that fall short are
// seen by Close (YMotionTextFile), which then keeps the previous file. One
// thread at a time.
#pragma once

#include "formats/motion/YMotionTextFile.h"
#include "kernel/YVector.h"

class YMovFile : public YMotionTextFile {
public:
    YMovFile();
    ~YMovFile() override;

    // --- reading -------------------------------------------------------------------
    // Rewinds and counts the significant lines, the first included (at
    // most INT_MAX). False when the file cannot be rewound or holds no
    // significant line.
    [[nodiscard]] bool ReadHeader(int& lineCount);
    // Rewinds and counts the numbers of the first line into count. True
    // only when the whole line is numbers, no more than
    // movfmt::kMaxColumns of them; a longer line stops the count at
    // kMaxColumns + 1.
    [[nodiscard]] bool CountColumns(int& count);
    // The first line with rewind, else the next line; false only when
    // there is none. Reads up to n numbers into values; those the line
    // lacks (it ends, or a word comes first) are 0. read, when given,
    // receives the numbers the line held (at most n).
    [[nodiscard]] bool ReadRow(double* values, int n, bool rewind, int* read = nullptr);

    // --- writing -------------------------------------------------------------------
    // The time in seconds in the shortest form that reads back as the same
    // double, then the value separator.
    void WriteTime(double seconds);
    // Three values as "%g", each followed by the value separator.
    void WriteValues(const YVector4& values);
    // Ends the row.
    void EndRow();

private:
    // One number of this file at the position (see above); false, the
    // position kept, for anything else.
    bool ReadValue(double* value);
};
