// Writes the skeleton below a scene's top node as an ASF file.
//
// The top node is the motion options' target node when they carry one,
// otherwise the scene's single selected chain node. The skeleton object
// built for the file (YMoxAsfScene) goes to the motion options as their
// owned target, where the AMC writer finds it; the options release it.
//
// The file is written beside its path and put in place by Close, so a
// failed write never destroys the previous file.
//
// Failures: error 1 without an open file, 2 without a top node, 4 for
// options that are not motion options, 5 for node names that the format
// cannot hold (blanks, commas, parentheses, a leading "#" or ":", the
// words "begin" and "end", or "root" below the top node), 3 when the file
// could not be written whole.
#pragma once

#include <memory>

#include "fileio/YMoxWriter.h"
#include "kernel/YString.h"

class YAsfFile;
class YMoxNode;
class YStreamOptionsMotion;

class YMoxWriterAsf : public YMoxWriter {
public:
    explicit YMoxWriterAsf(YMoxObjectManager* manager);
    ~YMoxWriterAsf() override;

    [[nodiscard]] bool Open(const char* fileName) override;
    [[nodiscard]] bool Close() override;
    bool IsOpen() const override;
    [[nodiscard]] std::unique_ptr<YStreamOptions> CreateOptions() override;
    // The default options of an ASF and of its AMC, which are written with
    // one options object.
    static std::unique_ptr<YStreamOptions> CreateAcclaimOptions();
    [[nodiscard]] bool Write(YMoxScene* scene, YStreamOptions* options) override;

private:
    // Whether the node names can be written; shows the reason when not.
    bool WriteChecked(YMoxScene* scene, YStreamOptions* options);
    bool CheckNames(YMoxNode* top, const YStreamOptionsMotion& options);
    bool WriteSkeleton(YMoxNode* top, YStreamOptionsMotion& options);

    std::unique_ptr<YAsfFile> mFile;
    YString mFileName;
    bool mAbandoned = false; // a failed Write dropped the file
};
