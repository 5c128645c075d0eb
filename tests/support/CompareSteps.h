// The pieces the motion and marker comparisons share: names stripped of a
// prefix, frames to compare and their times, values as text, the angle
// between two orientations, and the one-line-per-quantity report.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kernel/YMatrix.h"
#include "kernel/YTime.h"
#include "kernel/YVector.h"

class YMoxNode;

namespace moxtest::steps {

// The name with prefix stripped from its start (a null name is "").
std::string Stripped(const char* name, const std::string& prefix);

// printf of up to three numbers into a string.
std::string Text(const char* format, double a, double b = 0, double c = 0);
// "(x, y, z)".
std::string Triple(const YVector4& v);

// Whether two vectors differ by more than tolerance in a coordinate; a
// value that is no number on either side always differs.
bool Differ(const YVector4& a, const YVector4& b, double tolerance);
// The angle between the orientations of two matrices, in degrees.
double AngleBetween(const YMoxXMatrix& a, const YMoxXMatrix& b);

// The time of a frame at a rate (frames per second).
YTime FrameTime(int frame, double rate);

// The frames to compare: [first, last] when last >= first; otherwise the
// frames covering the keys of every sub-tree given (0 to 0 when none has
// keys), cut to maxFrames, in which case a line saying so goes to out.
std::pair<int, int> FramesToCompare(const std::vector<YMoxNode*>& subTrees, int first, int last, double rate,
                                    int maxFrames, std::vector<std::string>& out);

// The first frame a quantity differs at, and how many do.
struct Mismatch {
    int count = 0;
    int frame = 0;
    std::string detail;

    void Note(int at, const std::string& text)
    {
        if (count++ == 0) {
            frame = at;
            detail = text;
        }
    }
};

// Appends "<subject>: <what> at frame F (S s): <detail>; N frames differ"
// to out when the quantity differs.
void Report(const std::string& subject, const char* what, const Mismatch& m, double rate,
            std::vector<std::string>& out);

// Drops from out the differences containing one of the expected texts (an
// empty text drops nothing: it would hide every difference).
void DropExpected(std::vector<std::string>& out, const std::vector<std::string>& expected);

} // namespace moxtest::steps
