// The AMC reader: the motion of an AMC file keyed onto the skeleton an ASF
// read left in the same motion options.
//
// YMoxReaderAmc reads the frames of its AMC file onto the bones of the
// YMoxAsfScene that the ASF reader (or writer) stored as the options'
// target, then puts the keys on the skeleton's nodes below the scene's root
// (or below the "<skeleton>:reference" node with ImportCreateReferenceNode):
// existing nodes of that skeleton get the motion as a new take, missing ones
// are made. The take is named after the file and made the scene's current
// take, spanning the frames read. Frame N is keyed at the options' start
// time plus N - 1 of their frame periods; options that hold no frame count
// (as the ASF read leaves them) first take the file's own rate, start and
// count, as GetReadOptions gives them.
//
// Made by the importer for one file (Open, GetReadOptions, Read, destroyed);
// owns its file object, borrows the manager, the scene, the options and the
// skeleton they hold. Not copyable.
#pragma once

#include <memory>

#include "fileio/YMoxReader.h"
#include "kernel/YString.h"

class YAmcFile;
class YMoxAsfScene;
class YMoxNode;
class YStreamOptionsMotion;

class YMoxReaderAmc : public YMoxReader {
public:
    explicit YMoxReaderAmc(YMoxObjectManager* manager);
    // Closes an open file.
    ~YMoxReaderAmc() override;

    // Closes a file already open, then opens fileName. False with error 3
    // ("File not opened") when it cannot be opened.
    [[nodiscard]] bool Open(const char* fileName) override;
    // False with error 3 without an open file.
    bool Close() override;
    bool IsOpen() const override { return mFile != nullptr; }
    // YStreamOptionsMotion holding the file's start time, frame count and
    // time mode, and this reader's defaults (reference node on, no dummy
    // nodes, no limits). Null with error 3 without an open file, error 0
    // when the file's header cannot be read.
    [[nodiscard]] std::unique_ptr<YStreamOptions> GetReadOptions(bool scanContent) override;
    // False with error 3 without an open file; error 6 for options that are
    // not YStreamOptionsMotion or hold no ASF skeleton (with a text saying
    // so), or for a scene without a root node; error 0 for a file that does
    // not read (the frames before the failing one stay on the bones, not on
    // the scene) and when memory runs out.
    [[nodiscard]] bool Read(YMoxScene* scene, YStreamOptions* options) override;

    // The take name for the motion of path in scene: the file name without
    // folder and extension ("AMC" when that leaves nothing), followed by
    // " 1", " 2", ... while the scene already holds a take of that name.
    static YString MakeTakeName(const char* path, const YMoxScene& scene);

private:
    // The node the skeleton's nodes go below; null when it cannot be made.
    YMoxNode* FindParentNode(YMoxScene& scene, const YMoxAsfScene& skeleton, bool reference);
    // The take information over the frames read, made the current take.
    [[nodiscard]] bool StoreTake(YMoxScene& scene, const YStreamOptionsMotion& options, const YString& take);
    [[nodiscard]] bool ReadInto(YMoxScene& scene, YStreamOptionsMotion& options, YMoxAsfScene& skeleton);

    std::unique_ptr<YAmcFile> mFile; // open while set
    YString mFileName;
};
