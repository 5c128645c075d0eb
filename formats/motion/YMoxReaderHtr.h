// The HTR reader: an HTR file as a skeleton of nodes with one take.
//
// YMoxReaderHtr drives YHtrFile (formats/motion/YHtrFile.h): Read parses
// the header, hierarchy and base positions, builds one skeleton node per
// segment below a node "HTR:reference" (an end node below every leaf),
// checks the names for duplicates, hangs the skeleton below the scene's
// root (with the reference node when the option
// eImportCreateReferenceNode is 1, else without it), keys the frames on a
// take named after the file, stores the take's information, makes the take
// current and adds the rest pose "<skeleton parent>_RESTPOSE". The options
// must be YStreamOptionsMotion; their start time, frame count and frame
// period place the keys, and a frame count past the file's is lowered to
// it. Options asking for no frames, as fresh ones do, take the header's
// frame count and rate as GetReadOptions would give them. GetReadOptions
// fills new motion options from the file's header: its frame count and,
// when the options accept the rate, the time mode of its "DataFrameRate"
// (a rate they refuse keeps their default mode).
//
// Made by the importer for one file; owns its YHtrFile while open and
// borrows the manager, the scene and the options. Failures: error 3 ("File
// not opened") without an open file, 6 ("Stream options not set") for
// missing or other options, 0 ("File is corrupted") for a file that does
// not read, with the file's own message (line and reason) as the text when
// it gave one; the file's warnings go to the message text. Nodes made
// before a failure stay with the object manager. Not copyable.
#pragma once

#include <memory>

#include "fileio/YMoxReader.h"
#include "kernel/YString.h"

class YHtrFile;
class YMoxNode;
class YStreamOptionsMotion;

class YMoxReaderHtr : public YMoxReader {
public:
    // Name of the node the skeleton is built below.
    static constexpr char kReferenceNodeName[] = "HTR:reference";

    explicit YMoxReaderHtr(YMoxObjectManager* manager);
    // Closes an open file.
    ~YMoxReaderHtr() override;

    // Closes an open file first. False with error 3 when the file cannot be
    // opened for reading.
    [[nodiscard]] bool Open(const char* fileName) override;
    // False with error 3 when no file is open.
    bool Close() override;
    bool IsOpen() const override;
    // New motion options from the file's header (scanContent is not
    // needed: the header states what they hold); null with error 3 without
    // a file, with error 0 when the header does not read.
    [[nodiscard]] std::unique_ptr<YStreamOptions> GetReadOptions(bool scanContent) override;
    [[nodiscard]] bool Read(YMoxScene* scene, YStreamOptions* options) override;

private:
    // The steps of Read, each false with the error set.
    [[nodiscard]] bool BuildSkeleton(YMoxNode* reference, const YString& takeName, YStreamOptionsMotion& options);
    [[nodiscard]] bool CheckDuplicates(YMoxNode* reference, YStreamOptionsMotion& options);
    // The node the skeleton hangs below once it is in the scene, or null.
    YMoxNode* PlaceSkeleton(YMoxScene* scene, YMoxNode* reference, const YStreamOptionsMotion& options);
    [[nodiscard]] bool StoreTake(YMoxScene* scene, const YString& takeName, const YStreamOptionsMotion& options);
    // Error 0 with the file's first error message as text (the table's
    // text when it gave none); false.
    bool FailCorrupted();

    std::unique_ptr<YHtrFile> mFile; // the open file
    YString mFileName;               // as given to Open; empty when closed
    YString mFileError;              // the file's first error message of the running call
    YString mFileWarnings;           // the file's warnings of the running call
};
