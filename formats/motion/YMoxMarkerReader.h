// The optical-marker reader: a marker capture (MCD/AOA, C3D, TRC) as one
// node per marker below one parent node, keyed on a take named after the
// file.
//
// YMoxMarkerReader drives any YMarkerFile (formats/motion/YMarkerFile.h);
// its subclasses (YMoxReaderMcd, YMoxReaderC3d, YMoxReaderTrc) only open
// the format's file class and set the format's default options. Read takes
// the header, the names and every frame into memory first (one flat array
// of points, frame after frame, with each frame's point count), then makes
// the nodes: one per name and one "*Unnamed_<n>" per point a row holds
// beyond the names, each with an optical marker attribute, under a parent
// "<prefix>:optical" (option eImportAsOpticalSegments) or
// "<prefix>:reference"; keys each marker's translation and occlusion once
// per frame (an occluded point, or one a frame lacks, is keyed at the
// origin with occlusion 1, or at the last valid position with
// eImportSetOccludedToLastValidPosition); records the take; and hangs the
// parent below the scene's root last of all.
//
// The options must be YStreamOptionsMotion: their start time and frame
// period place the keys and their frame count, lowered to the header's,
// chooses how many frames are read; options that ask for no frames (fresh
// ones) take the header's count and rate, as GetReadOptions gives them.
// eRenameDuplicateNames makes the names unique first (an empty name, as an
// all-blank label gives, becomes "*Unnamed_<n>" by its place) and lists the
// renamings in a "Warning" through the options' error callback, the one
// that also shows the duplicate-name "Error".
//
// Counts in the file size nothing before the data that back them: the
// announced marker count is first bounded by the file's size, frames are
// appended as read, and each curve's keys are reserved once for the frames
// really read. A point whose coordinates are not finite numbers within the
// range of the keys reads as occluded.
//
// Made by the importer for one file; owns its marker file while open and
// borrows the manager, the scene and the options. Failures: error 3 ("File
// not opened") without an open file or when the file does not open, 6
// ("Stream options not set") for missing or other options, 0 ("File is
// corrupted") for a header, names, frame or end that does not read, for
// duplicate names (also shown as an "Error" through the options) and when
// memory runs out. A failed Read leaves nothing in the scene: the nodes it
// made are destroyed. Messages shown or kept are cut at 1,023 characters.
// Not copyable.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fileio/YMoxReader.h"
#include "formats/motion/YMarkerFile.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"

class YMoxNode;
class YStreamOptionsMotion;

namespace markerreader {

// Texts of the reader's own.
constexpr char kReadProgressText[] = "Reading animation frames";
constexpr char kLoadProgressText[] = "Loading animation frames in nodes";
constexpr char kRenamedText[] = "Some objects have been renamed due to naming conflicts:\n";
constexpr char kRenamedArrow[] = "  -->  ";
constexpr char kWarningTitle[] = "Warning";
constexpr char kOkButton[] = "Ok";
// Name of the nodes of points beyond the names, followed by their 1-based
// number; also the name an empty name gets when names are made unique.
constexpr char kUnnamedPrefix[] = "*Unnamed_";
// Bucket exponent and growth of the table that makes names unique.
constexpr int kNameTableBuckets = 8;
constexpr int kNameTableGrowth = 64;

} // namespace markerreader

class YMoxMarkerReader : public YMoxReader {
public:
    // Closes an open file.
    ~YMoxMarkerReader() override;

    // Closes an open file first. False with error 3 when the format's file
    // does not open.
    [[nodiscard]] bool Open(const char* fileName) override;
    // False with error 3 when no file is open.
    bool Close() override;
    bool IsOpen() const override { return mFile != nullptr; }
    // New motion options from the file's header (start time, frame count,
    // the time mode of its rate when the options accept it) with the
    // format's defaults; null with error 3 without a file, with error 0
    // when the header does not read.
    [[nodiscard]] std::unique_ptr<YStreamOptions> GetReadOptions(bool scanContent) override;
    [[nodiscard]] bool Read(YMoxScene* scene, YStreamOptions* options) override;

    const YString& GetDescription() const { return mDescription; }
    const YString& GetPrefix() const { return mPrefix; }

protected:
    // A point as kept between reading and keying: coordinates already
    // scaled to centimetres, w the occlusion (1 occluded, 0 valid).
    struct Point {
        float x, y, z, w;
    };
    // Everything read before the nodes are made.
    // Fewest bytes a point takes in any marker file (three empty TRC cells).
    static constexpr int64_t kMinPointBytes = 3;

    struct Capture {
        std::vector<YString> names;
        std::vector<Point> points;      // every frame's points, frame after frame
        std::vector<int64_t> frameEnds; // per frame: the end of its points in points
        int surplus = 0;                // most points a frame held beyond the names
        double scale = 1.0;             // centimetres per file unit
    };

    // description: the reader's text; prefix: the format's short name that
    // begins the parent node's name.
    YMoxMarkerReader(YMoxObjectManager* manager, const char* description, const char* prefix);

    // The format's file opened on the path, or null when it does not open.
    virtual YMarkerFilePtr OpenMarkerFile(const char* path) = 0;
    // Sets the format's default options (the header has just been read).
    virtual void InitReadOptions(YStreamOptionsMotion& options) = 0;

    YMarkerFile* GetMarkerFile() const { return mFile.get(); }
    const YString& GetPath() const { return mPath; }

private:
    // The steps of Read; each false with the error set.
    [[nodiscard]] bool ReadCapture(YMoxScene* scene, YStreamOptionsMotion& options);
    [[nodiscard]] bool ReadNames(Capture& capture, int markerCount, const YStreamOptionsMotion& options);
    void MakeNamesUnique(Capture& capture, const YStreamOptionsMotion& options) const;
    [[nodiscard]] bool ReadFrames(Capture& capture, int markerCount, int frameCount,
                                  const YStreamOptionsMotion& options);
    // Appends a frame as read to the capture, scaled; fills its occluded
    // points from the previous frame when fill is set.
    void KeepFrame(Capture& capture, const YMarkerFrame& frame, bool fill) const;
    // One marker node per name and per surplus point under the parent, in
    // that order; false when one cannot be made (those made stay under the
    // parent, which the caller destroys).
    [[nodiscard]] bool AddMarkerNodes(const Capture& capture, YMoxNode* parent);
    [[nodiscard]] bool CheckNames(YMoxNode* parent, const YStreamOptionsMotion& options);
    [[nodiscard]] bool LoadFrames(const Capture& capture, YMoxNode* parent, const YString& takeName,
                                  const YStreamOptionsMotion& options);
    [[nodiscard]] bool LoadMarker(const Capture& capture, int marker, YMoxNode* node, const YString& takeName,
                                  const YStreamOptionsMotion& options);
    // Error 0 with the table's text; false.
    bool FailCorrupted();

    YMarkerFilePtr mFile;  // the open file; null when closed
    YString mPath;         // as given to Open; empty when closed
    YString mDescription;
    YString mPrefix;
};
