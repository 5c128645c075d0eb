// Reads a BVH file into a scene: one skeleton of LimbNode joints keyed in
// one take named after the file.
//
// The reader opens the file (YBvhFile) on Open and keeps it until Close or
// destruction; GetReadOptions fills motion options from the file's motion
// header, Read parses the hierarchy, builds the nodes below a
// "BVH:reference" node (kept with ImportCreateReferenceNode = 1, else
// dropped and the skeleton hung below the scene's root), keys them and
// records the take. The front end that made the reader owns it; the scene
// and options are borrowed.
//
// Failures: 3 without an open file, 6 without motion options, 0 ("File is
// corrupted" followed by the line and the reason) for a file that cannot be
// read, a name used twice (after the "Error" message listing the names), a
// row that cannot be read or memory running out. Nodes made before a
// failure stay with the object manager.
#pragma once

#include <memory>

#include "fileio/YMoxReader.h"
#include "kernel/YString.h"

class YBvhFile;
class YMoxNode;
class YStreamOptionsMotion;

class YMoxReaderBvh : public YMoxReader {
public:
    explicit YMoxReaderBvh(YMoxObjectManager* manager);
    ~YMoxReaderBvh() override;

    [[nodiscard]] bool Open(const char* fileName) override;
    bool Close() override;
    bool IsOpen() const override;
    [[nodiscard]] std::unique_ptr<YStreamOptions> GetReadOptions(bool scanContent) override;
    [[nodiscard]] bool Read(YMoxScene* scene, YStreamOptions* options) override;

private:
    // Read, allocation failures aside.
    bool ReadScene(YMoxScene* scene, YStreamOptions* options);
    // Error 0 with the table's text and the file's reason.
    bool FailCorrupted();
    // Error 0 with the text, first cut in place at
    // YMotionTextFile::kMessageMax characters.
    void SetCorrupted(YString& text);
    // The duplicate-name check of the skeleton below reference.
    bool CheckNames(YMoxNode* reference, YStreamOptionsMotion* options);
    // Hangs the skeleton below the scene's root (with or without the
    // reference node).
    bool PlaceSkeleton(YMoxScene* scene, YMoxNode* reference, YStreamOptionsMotion* options);
    void RecordTake(YMoxScene* scene, const YString& takeName, YStreamOptionsMotion* options);

    std::unique_ptr<YBvhFile> mFile;
    YString mFileName;
};
