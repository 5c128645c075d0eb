// The MCD/AOA marker file: a text header line "frames = F markers = M Hz =
// R", then one line of x y z per marker and frame.
//
// (Being built: the declarations below are the marker-file interface;
// the format's own helpers and constants join them.)
#pragma once

#include <vector>

#include "formats/motion/YMarkerFile.h"
#include "formats/motion/YMotionTextFile.h"

class YMcdFile : public YMotionTextFile, public YMarkerFile {
public:
    YMcdFile();
    ~YMcdFile() override;

    int Open(const char* path, const char* mode) override;
    int Close() override;
    void Abandon() override;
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
    const YString& GetMessage() const override { return mMessage; }

private:
    YString mMessage;
};
