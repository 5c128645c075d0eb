// The TRC marker file: tab-separated text, a three-line header (line 1
// "PathFileType" and the version, line 2 the keys, line 3 their values),
// the names on line 4, the axis cells on line 5, an empty line, then one
// row per frame: frame number, time in seconds and x, y, z of each marker,
// three empty cells for an occluded one.
//
// YTrcFile implements the marker-file interface (YMarkerFile.h) over the
// text marker file (YMarkerTextFile.h); the format's words are in
// YTrcFormat.h. Versions 3 and 4 are read (version 4 gives the start time
// from OrigDataStartFrame), version 4 is written, in millimetres. Blanks in
// names read become "_", and a name holding "Unnamed" becomes
// "*Unnamed_<i>"; tabs and line ends in names written become "_" and an
// empty name is written "Unnamed". A row may hold more or fewer points than
// NumMarkers: its frame number and time come from the row.
//
// Counts in the header size nothing: rows append points as they are read,
// and ReadHeader refuses a NumMarkers that the file's bytes cannot back
// (every marker takes at least trcfmt::kMinBytesPerMarker (8) bytes of the
// name and axis lines).
//
// Failures: a read answers false and GetMessage says why and on which line.
// A row ends at its first cell that is no finite number ("nan", "inf",
// 1e999) or that lacks its tab, keeping the points before it; a row whose
// time is no number or lies beyond the time range fails. WriteHeader
// refuses a start time whose first frame number (OrigDataStartFrame) is
// beyond an int; a point that is no finite number is written as occluded
// and GetMessage warns of it. One thread at a time.
#pragma once

#include <vector>

#include "formats/motion/YMarkerTextFile.h"
#include "formats/motion/YTrcTimeCode.h"

class YTrcFile : public YMarkerTextFile {
public:
    YTrcFile();
    ~YTrcFile() override;

    [[nodiscard]] bool ReadHeader(int& markerCount, YTime& start, int& frameCount, double& rate,
                                  double& scale) override;
    [[nodiscard]] bool ReadMarkerNames(std::vector<YString>& names, bool actorPrefix) override;
    [[nodiscard]] bool ReadFrame(YMarkerFrame& frame, int markerCount, YTime& time, int& frameNumber, YTime period,
                                 bool zeroIsOccluded) override;
    [[nodiscard]] bool ReadEnd() override;
    [[nodiscard]] bool WriteHeader(int markerCount, YTime start, int frameCount, double rate, double scale) override;
    [[nodiscard]] bool WriteMarkerNames(const std::vector<YString>& names) override;
    [[nodiscard]] bool WriteFrame(const YVector4* points, int count, YTime time, int frameIndex) override;
    [[nodiscard]] bool WriteEnd() override;

private:
    // Line 1: the version, 3 or 4; false otherwise.
    bool ReadFileType(int* version);
    // Line 2: the keys of the version, in order.
    bool ReadKeys(int version);
    // Lines 4 and 5.
    bool ReadNames(std::vector<YString>& names);
    bool ReadAxes(size_t markers);
    // The points of the rest of a row.
    void ReadRowPoints(YMarkerFrame& frame);
    // Whether the next character is white space; it is consumed.
    bool TakeSpace();
    // A rate for line 3: two decimals, or as many digits as keep it.
    void PrintRate(double rate);
};
