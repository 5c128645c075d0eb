// The BRD reader: a BRD file (formats/motion/YBrdFormat.h) as one marker
// node per sensor, keyed frame by frame on a take named after the file.
//
// The file is parsed once per open file (GetReadOptions or Read, whichever
// comes first): every row goes into the track of its sensor, the tracks in
// sensor order, each in frame order (YBrdTrack). The frames run from the
// smallest frame number of the file to the largest; the rate is the frames
// between them over the time between their rows, or the default mode's
// rate when that time is not positive; frame f lies at f frame periods of
// the options' mode. Read makes "Marker<sensor>" nodes (marker type 1)
// below "BRD:optical" (option ImportAsOpticalSegments 1) or
// "BRD:reference" below the scene's root, and keys each frame's
// translation, rotation (the quaternion as Euler XYZ degrees) and
// occlusion; a frame without a row is occluded (1) and keeps the last
// frame's position and rotation (ImportSetOccludedToLastValidPosition 1)
// or 0. Then the import clean-up (formats/motion/YMotionKeyCleanUp.h) and
// the take's information.
//
// A file's frame numbers size nothing by themselves: the frames keyed,
// sensors times frames, may be at most kMaxKeysPerRow times the rows the
// file holds (and a frame count an int holds); a file that asks for more
// is refused as corrupted rather than keyed as mostly gaps. Options that
// ask for no frames (fresh ones) take the file's own; a frame count past
// the file's is lowered to it.
//
// Made by the importer for one file; owns its YBrdFile and tracks while
// open and borrows the manager, the scene and the options. Failures: error
// 3 ("File not opened") without an open file, 0 ("File is corrupted", with
// the line or the reason) for a file that does not parse and when memory
// runs out, 6 ("Stream options not set") for missing or other options, 7
// when the scene refuses the nodes or the take. Nodes made before a
// failure stay with the object manager. Not copyable.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fileio/YMoxReader.h"
#include "formats/motion/YMotionReaderFile.h"
#include "formats/motion/YBrdTrack.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"

class YBrdFile;
class YMoxNode;
class YStreamOptionsMotion;

class YMoxReaderBrd : public YMoxReader {
public:
    // Most keys of one curve set (sensors times frames) per row of the file.
    static constexpr int64_t kMaxKeysPerRow = 64;

    explicit YMoxReaderBrd(YMoxObjectManager* manager);
    // Closes an open file.
    ~YMoxReaderBrd() override;

    // Closes an open file first. False with error 3 when the file cannot be
    // opened for reading.
    [[nodiscard]] bool Open(const char* fileName) override;
    // False with error 3 when no file is open.
    bool Close() override;
    bool IsOpen() const override;
    // New motion options: the file's start time, frame count and rate (a
    // rate they refuse keeps their default mode), ImportAsOpticalSegments
    // 0 and ImportSetOccludedToLastValidPosition 1. Null with error 3
    // without a file, 0 when it does not parse.
    [[nodiscard]] std::unique_ptr<YStreamOptions> GetReadOptions(bool scanContent) override;
    [[nodiscard]] bool Read(YMoxScene* scene, YStreamOptions* options) override;

    // What the parse found (empty before it and after a failed one).
    const std::vector<YBrdTrack>& GetTracks() const { return mTracks; }
    int GetFrameCount() const { return mFrameCount; }
    double GetRate() const { return mRate; }
    int GetFirstFrame() const { return mFirstFrame; }
    int GetLastFrame() const { return mLastFrame; }

private:
    // Parses the open file once; false with error 0 (everything reset).
    [[nodiscard]] bool ParseFile();
    [[nodiscard]] bool ReadRows();
    // The rows' frame span and rate checked and set; false with error 0.
    [[nodiscard]] bool FinishParse(int64_t records);
    void AddRecord(const YBrdRecord& record);
    void ResetParse();
    bool FailCorrupted(const char* reason);
    // The file's frames, rate and start time into options that ask for
    // none; a frame count past the file's lowered to it.
    void FillOptions(YStreamOptionsMotion& options) const;
    // The steps of Read, each false with the error set.
    [[nodiscard]] bool CreateMarkerNodes(std::vector<YMoxNode*>& nodes);
    [[nodiscard]] bool LoadFrames(const std::vector<YMoxNode*>& nodes, const YString& takeName,
                                  const YStreamOptionsMotion& options);
    [[nodiscard]] bool LoadTrack(YBrdTrack& track, YMoxNode* node, const YString& takeName,
                                 const YStreamOptionsMotion& options);
    [[nodiscard]] bool CreateReferenceNode(YMoxScene* scene, const std::vector<YMoxNode*>& nodes,
                                           const YStreamOptionsMotion& options);

    YMotionReaderFile<YBrdFile> mFile; // the open file and its name
    bool mParsed = false;
    std::vector<YBrdTrack> mTracks;  // sorted by sensor id
    int mFrameCount = 0;
    double mRate = 0.0;
    int mFirstFrame = 0;
    int mLastFrame = 0;
    double mFirstTime = 0.0;         // seconds, of the first row of the first frame
    double mLastTime = 0.0;          // seconds, of the first row of the last frame
};
