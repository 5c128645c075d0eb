// The VPM reader: every segment of a VPM file as a marker node with one
// take.
//
// YMoxReaderVpm drives YVpmFile (formats/motion/YVpmFile.h). Read makes a
// parent node "VPM:reference" ("VPM:optical" with the option
// eImportAsOpticalSegments 1) and, segment by segment, one marker node
// named after the segment, keyed on a take named after the file with the
// segment's translation and rotation and a scaling of 1, the options' frame
// count of rows (or the segment's, when fewer) from their start time one
// frame period apart; the rows past those are passed over. The first
// segment must read; a later one that does not ends the segments there. The
// names are checked for duplicates, the parent hangs below the scene's
// root, and the take's information is stored and made current (the time
// mode stays the scene's). GetReadOptions fills new motion options from the
// first segment's header: start 0, its frame count and, when the options
// accept the rate one over its frame time, that rate's time mode.
//
// A header's frame count sizes nothing: keys are reserved only for the
// rows the rest of the file can hold, and grow as they are read.
//
// Made by the importer for one file; owns its YVpmFile while open and
// borrows the manager, the scene and the options. Failures: error 3 ("File
// not opened") without an open file, 6 ("Stream options not set") for
// missing or other options, 0 ("File is corrupted", with the line and the
// reason) for a first segment that does not read and when memory runs out,
// 0 with "Duplicate names found in <file>:" and the names (shown through
// the options' error callback first) for segments of one name, 7 when the
// scene refuses the nodes or the take. A failed read leaves the scene as
// it was: the nodes it made are destroyed. Not copyable.
#pragma once

#include <memory>

#include "fileio/YMoxReader.h"
#include "formats/motion/YMotionReaderFile.h"
#include "kernel/YString.h"

class YMoxNode;
class YStreamOptionsMotion;
class YVpmFile;

class YMoxReaderVpm : public YMoxReader {
public:
    explicit YMoxReaderVpm(YMoxObjectManager* manager);
    // Closes an open file.
    ~YMoxReaderVpm() override;

    // Closes an open file first. False with error 3 when the file cannot be
    // opened for reading.
    [[nodiscard]] bool Open(const char* fileName) override;
    // False with error 3 when no file is open.
    bool Close() override;
    bool IsOpen() const override;
    // New motion options from the first segment's header (scanContent is
    // not needed); null with error 3 without a file, with error 0 when the
    // header does not read.
    [[nodiscard]] std::unique_ptr<YStreamOptions> GetReadOptions(bool scanContent) override;
    [[nodiscard]] bool Read(YMoxScene* scene, YStreamOptions* options) override;

    // Reads the next segment (the file's first with first) into a new
    // marker node below parent; false, nothing made, when its header, its
    // titles or one of its rows does not read.
    [[nodiscard]] bool ReadSegment(YMoxNode* parent, const char* takeName, YStreamOptionsMotion& options,
                                   bool first);

private:
    // The steps of Read, each false with the error set.
    [[nodiscard]] bool ReadSegments(YMoxNode* parent, const YString& takeName, YStreamOptionsMotion& options);
    [[nodiscard]] bool CheckDuplicates(YMoxNode* parent, YStreamOptionsMotion& options);
    [[nodiscard]] bool PlaceParent(YMoxScene* scene, YMoxNode* parent, const YString& takeName,
                                   const YStreamOptionsMotion& options);
    // Keys the segment's rows on the node; false when a row does not read.
    [[nodiscard]] bool KeyRows(YMoxNode* node, int rows, YStreamOptionsMotion& options);
    // Error 0 with the file's reason; false.
    bool FailCorrupted();

    YMotionReaderFile<YVpmFile> mFile; // the open file and its name
};
