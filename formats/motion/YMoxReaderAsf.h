// Reads an ASF skeleton file into a scene.
//
// The reader builds the skeleton's nodes below the scene's root node (under
// a "<name>:reference" node when option 8 asks for one) and hands the
// skeleton object (YMoxAsfScene) to the motion options as their owned
// target, where the AMC reader finds it; the options release it.
//
// Failures: error 3 without an open file, 6 for options that are not motion
// options, 0 for a file that cannot be read (its reason in the error text),
// for clashing node names and for memory running out. A failed read leaves
// nothing attached to the scene.
#pragma once

#include <memory>

#include "fileio/YMoxReader.h"
#include "kernel/YString.h"

class YAsfFile;
class YMoxAsfScene;
class YMoxNode;
class YStreamOptionsMotion;

class YMoxReaderAsf : public YMoxReader {
public:
    explicit YMoxReaderAsf(YMoxObjectManager* manager);
    ~YMoxReaderAsf() override;

    [[nodiscard]] bool Open(const char* fileName) override;
    bool Close() override;
    bool IsOpen() const override;
    [[nodiscard]] std::unique_ptr<YStreamOptions> GetReadOptions(bool scanContent) override;
    [[nodiscard]] bool Read(YMoxScene* scene, YStreamOptions* options) override;

private:
    bool ReadSkeleton(YMoxScene* scene, YStreamOptionsMotion& options);
    // The skeleton's nodes under the scene's root (or its reference node).
    bool Attach(YMoxScene* scene, YStreamOptionsMotion& options, const YMoxAsfScene& skeleton, YMoxNode* top);

    std::unique_ptr<YAsfFile> mFile;
    YString mFileName;
};
