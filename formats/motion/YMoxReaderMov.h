// The MOV reader: a MOV file's columns as marker nodes keyed with
// translation, rotation and scaling on one take.
//
// YMoxReaderMov drives YMovFile (formats/motion/YMovFile.h). The options
// say which groups the columns hold ("Translation", "Rotation",
// "Scaling"): after the time column every node has three columns per
// enabled group, so the first line's column count gives the node count,
// (columns - 1) / (3 x groups), rounded down. Read makes the nodes
// "Marker0", "Marker1", ... with a marker attribute below a parent node
// "MOV:reference" ("MOV:optical" with ImportAsOpticalSegments 1) that goes
// below the scene's root, and keys the options' frame count of rows (the
// rows the file holds, when fewer) on a take named after the file, one
// frame period apart from the options' start time; the time column places
// no key. A file too narrow for one node gives the parent alone and
// records no take (the options' time mode still goes to the scene).
// GetReadOptions fills new motion options from the file: the first row's
// time as the start, the significant lines as the frame count, and the
// time mode of the rate the first ten rows' times give (a rate the options
// refuse, or none, keeps their default mode); all three groups on.
//
// Files nobody here wrote are met with care: equal times next to each
// other are passed over by the rate estimate; the counts size nothing
// before the rows that back them are read; a file describes at most
// movfmt::kMaxNodes nodes, whatever the groups; rows shorter than the
// first line key their missing values as 0, but no more such zeros than
// the file holds numbers (movfmt::kPaddingAllowance). Memory running out
// fails the call as a corrupted file.
//
// Made by the importer for one file; owns its YMovFile while open and
// borrows the manager, the scene and the options. Failures: error 3 ("File
// not opened") without an open file, 6 ("Stream options not set") for
// missing or other options, 7 "No animation to import." when no group is
// enabled, 0 ("File is corrupted") for a file whose first line is not all
// numbers or describes too many nodes, or whose rows hold too few
// numbers, and 7 without a scene and when the scene refuses the parent
// node (a node of that name is there already). Nodes made before a
// failure stay with the object manager. Not copyable.
#pragma once

#include <memory>
#include <vector>

#include "fileio/YMoxReader.h"
#include "formats/motion/YMotionReaderFile.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"

class YMovFile;
class YMoxNode;
class YStreamOptionsMotion;

class YMoxReaderMov : public YMoxReader {
public:
    explicit YMoxReaderMov(YMoxObjectManager* manager);
    // Closes an open file.
    ~YMoxReaderMov() override;

    // Closes an open file first. False with error 3 when the file cannot be
    // opened for reading.
    [[nodiscard]] bool Open(const char* fileName) override;
    // False with error 3 when no file is open.
    bool Close() override;
    bool IsOpen() const override;
    // New motion options from the file's rows (scanContent is not needed:
    // the rows are always counted); null with error 3 without a file, with
    // error 0 when the first line is not all numbers.
    [[nodiscard]] std::unique_ptr<YStreamOptions> GetReadOptions(bool scanContent) override;
    [[nodiscard]] bool Read(YMoxScene* scene, YStreamOptions* options) override;

    // The rate the times give, 0 for none: the first interval from the
    // first time, then the mean of that and each next interval in turn.
    // Times not after the first are passed over, and so is a time equal to
    // the one before it.
    static double EstimateRate(const double* times, int count);

private:
    // The groups the options enable, in column order.
    struct Groups {
        bool translation = false;
        bool rotation = false;
        bool scaling = false;
        int Count() const { return int(translation) + int(rotation) + int(scaling); }
    };

    // The steps of Read, each false with the error set.
    [[nodiscard]] bool ReadRows(const YStreamOptionsMotion& options, int columns, int valuesPerRow);
    [[nodiscard]] bool CreateMarkerNodes(int count, std::vector<YMoxNode*>& nodes);
    [[nodiscard]] bool LoadFrames(const std::vector<YMoxNode*>& nodes, const char* takeName,
                                  const YStreamOptionsMotion& options, const Groups& groups);
    [[nodiscard]] bool LoadNode(YMoxNode* node, int index, const char* takeName, const YStreamOptionsMotion& options,
                                const Groups& groups);
    [[nodiscard]] bool PlaceNodes(YMoxScene* scene, const std::vector<YMoxNode*>& nodes, bool optical);
    // Error 0 with the text; false.
    bool FailCorrupted(const char* text);

    YMotionReaderFile<YMovFile> mFile; // the open file and its name
    // The value columns of the rows read during Read (the time column left
    // out), row after row; the keys are single precision.
    std::vector<float> mRows;
    int mRowCount = 0;
    int mValuesPerRow = 0;
};
