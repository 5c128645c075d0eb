// The TRC marker file: tab-separated text, a three-line header, the names,
// then one row per frame.
//
// (Being built: the declarations below are the marker-file interface;
// the format's own helpers and constants join them.)
#pragma once

#include <cstdio>
#include <vector>

#include "formats/motion/YMarkerFile.h"
#include "formats/motion/YMotionTextFile.h"

class YTrcFile : public YMotionTextFile, public YMarkerFile {
public:
    YTrcFile();
    ~YTrcFile() override;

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

// Parses an open time-code side file (the start time code, the standard,
// the rate); false when it does not hold them.
[[nodiscard]] bool ParseTimeCodeFile(std::FILE* file, YTime& time);
