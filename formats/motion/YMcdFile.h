// The MCD/AOA marker file: a text header line "frames = F markers = M Hz =
// R", then one line of x y z (centimetres) per marker and frame; the two
// formats are one, told apart only by their readers and writers. The file
// holds no names: markers are named Marker1, Marker2, ... on reading.
//
// YMcdFile implements the marker-file interface (YMarkerFile.h) over the
// text marker file (YMarkerTextFile.h: opening, closing, the message, the
// written file kept true to its header); the format's words and forms are
// in YMcdFormat.h. Reading reports start time 0 and scale 1.0; the start
// time and the scale are not written.
//
// Counts in the header size nothing: ReadFrame appends points as it reads
// them, and ReadHeader refuses a marker count that the file's bytes cannot
// back. Each point line takes at least mcdfmt::kMinPointLineBytes (6)
// bytes, so a file of frames announcing M markers holds at least 6 x M - 1
// bytes after its header line; a file of no frames may announce at most as
// many markers as it has bytes.
//
// Failures: a read answers false and GetMessage says why and on which line;
// coordinates that are no finite numbers ("nan", "inf", 1e999) fail the
// frame. A point that is no finite number is written as 0 0 0 (read back
// as occluded) and GetMessage warns of it. One thread at a time.
#pragma once

#include <vector>

#include "formats/motion/YMarkerTextFile.h"

class YMcdFile : public YMarkerTextFile {
public:
    YMcdFile();
    ~YMcdFile() override;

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
    // Makes the header line current: the first line whose first word is
    // "frames".
    bool FindHeaderLine();
    // Whether the file's bytes can back that many markers in that many
    // frames.
    bool IsMarkerCountBacked(int markers, int frames) const;
    // Appends markerCount points read one line each.
    bool ReadPoints(YMarkerFrame& frame, int markerCount, bool zeroIsOccluded);
};
