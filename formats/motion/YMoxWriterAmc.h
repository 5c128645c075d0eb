// The AMC writer: the motion of a scene's skeleton sampled frame by frame
// into an AMC file, against the ASF skeleton the same motion options hold.
//
// YMoxWriterAmc writes the frames of the options' span (start time, frame
// count, frame rate) for the bones of the YMoxAsfScene that the ASF writer
// (or reader) stored as the options' target, after linking those bones to
// the nodes below the node the skeleton was built from (the ASF writer's),
// or else below the scene's one chain node. With ExportFromGlobalPosition
// the chain node's parent takes part in every frame's root transform.
//
// Made by the exporter for one file (Open, CreateOptions, Write, Close,
// destroyed); owns its file object, borrows the manager, the scene, the
// options and the skeleton they hold. The file is written beside its path
// and put in place by Close only when every write went through; a failed
// write leaves the previous file as it was. Not copyable.
#pragma once

#include <memory>

#include "fileio/YMoxWriter.h"

class YAmcFile;
class YMoxAsfScene;
class YMoxNode;
class YStreamOptionsMotion;

class YMoxWriterAmc : public YMoxWriter {
public:
    explicit YMoxWriterAmc(YMoxObjectManager* manager);
    // Closes: a file still open is put in place.
    ~YMoxWriterAmc() override;

    // False with error 1 and the text "Cannot open file "<path>" for
    // writing." when the file cannot be made.
    [[nodiscard]] bool Open(const char* fileName) override;
    // Puts the written file in place. False with error 1 without a file,
    // error 2 ("File not created") when it could not be put in place.
    [[nodiscard]] bool Close() override;
    bool IsOpen() const override { return mFile != nullptr; }
    // YStreamOptionsMotion with this writer's defaults: no translation
    // channels, not from global position, one root node required, frame
    // rate written, frame range not written.
    [[nodiscard]] std::unique_ptr<YStreamOptions> CreateOptions() override;
    // False with error 1 without a file; error 4 for options that are not
    // YStreamOptionsMotion or hold no ASF skeleton (with a text saying so);
    // error 2 with "Scene must have a single root node." without a node to
    // start from; error 3 ("Out of disk space") when a write fell short,
    // error 5 when memory runs out. After any failure the file is dropped:
    // Close then leaves the previous file as it was.
    [[nodiscard]] bool Write(YMoxScene* scene, YStreamOptions* options) override;

private:
    // Write's checks, then the frames; the caller drops the file on failure.
    [[nodiscard]] bool WriteChecked(YMoxScene* scene, YStreamOptions* options);
    [[nodiscard]] bool WriteFrames(YMoxNode& top, YMoxAsfScene& skeleton, const YStreamOptionsMotion& options);

    std::unique_ptr<YAmcFile> mFile; // open while set
    bool mAbandoned = false;         // the file was dropped: Close puts nothing in place
};
