// The C3D marker file: the marker-file interface over the C3D stream.
//
// Reading takes the header's counts and rate, the POINT group's labels,
// units and screen axes, and the frames of points; the screen axes place
// the file's coordinates in the scene by a rotation (the default pair,
// X_SCREEN "+X" and Y_SCREEN "+Z", gives x = -X, y = Z, z = Y). Writing
// gives a file in the DEC float format with little-endian words: a header,
// a POINT group with at most 255 labels, and frames in the integer form
// (scale >= 0 passed to WriteHeader) or the float form (scale < 0), in
// millimetres, into a temporary file beside the path that Close puts in
// place. A capture of no frames is written as its header and names, with
// the last frame the one before the first (the first frame is then at
// least 1: a start of 0 reads back as one period).
//
// Failures: a header that is not C3D, or whose point count the data
// section cannot hold, fails ReadHeader; parameters of an unexpected type
// or shape are ignored. A write the format cannot hold (more than 65,535
// frames or points, a rate the reader would replace) is refused before
// anything is written; values clamped on the way (integer coordinates
// beyond +-32767 units) leave a warning in GetMessage.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formats/motion/YC3dStream.h"
#include "formats/motion/YMarkerFile.h"

class YFile;
class YStreamOptionsMotion;
class YC3dParameter;

class YC3dFile : public YC3dStream, public YMarkerFile {
public:
    YC3dFile();
    ~YC3dFile() override;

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

    // Adds the time code of a "TIMECODES" parameter (four 16-bit elements:
    // hours, minutes, seconds, frames) to the options' start time; nothing
    // changes without one. Call after ReadHeader; the read position stays.
    void ReadTimeCodes(YStreamOptionsMotion& options);
    // Writes the POINT "LABELS" and "DESCRIPTIONS" parameters.
    [[nodiscard]] bool WriteLabelParameters(const std::vector<YString>& names);

    // What reading the parameters found (for callers and tests).
    double GetUnitFactor() const { return mUnitFactor; }
    const int* GetSceneAxes() const { return mAxes; }

private:
    void SetMessage(const char* format, ...);
    void AddWarning(const char* format, ...);
    void ReadLabels(const YC3dParameter& record, std::vector<std::string>& labels) const;
    void ReadUnits(const YC3dParameter& record);
    static int ReadScreenAxis(const YC3dParameter& record);
    void SetSceneAxes(int xScreen, int yScreen);
    void NameMarkers(std::vector<YString>& names, const std::vector<std::string>& labels) const;
    [[nodiscard]] bool RefuseWrite(int markerCount, int frameCount, double rate, int firstFrame);
    void CloseFile();

    std::unique_ptr<YFile> mFile; // the open file (the temporary one while writing)
    std::string mPath;            // the path a write is put in place at
    std::string mTemporaryPath;   // non-empty while a write is open
    bool mDataReady = false;      // the data section is current
    bool mHeaderWritten = false;
    bool mWriteComplete = false;
    int mFramesAnnounced = 0;
    int mFramesWritten = 0;
    int64_t mClamped = 0;         // coordinates the integer form could not hold
    YString mMessage;
};
