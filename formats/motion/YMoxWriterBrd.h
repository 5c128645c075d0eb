// Writes the selected nodes of a scene as a BRD file, sampled frame by
// frame (formats/motion/YBrdFormat.h).
//
// The nodes are those of the marker writers (YMarkerSampler): measured
// from the scene's root (option ExportFromGlobalPosition 1) or from the
// selected node of the scene's chain (the root when there is none), every
// selected node without an optical attribute, depth first; the start node
// itself, when written, is measured from its parent. For each frame i of
// the options' range (time S + i periods) each node j gets one row with
// its position, the quaternion of its rotation and the time, unless gaps
// are not valid data (option ExportGapsAsValidData 0) and its occlusion
// is 0.5 or more there. Frames are numbered from round(S / period), so
// the reader places the first frame back at S.
//
// The front end that made the writer owns it; the scene and options are
// borrowed. Write bakes the start node's pivots into its animation. The
// file goes to a temporary file put in place by Close, so a failed or
// refused write keeps the previous file.
//
// Failures: 1 without an open file (or when it cannot be made, with
// "Cannot open file ..."), 4 without motion options, 5 without a scene
// root or when a frame number would not fit the file's integers, all
// before anything is written, 3 when a write fell short (a full disk) and
// 5 when memory runs out; Close answers 2 when the written file could not
// be put in place. Close without a Write that went through keeps the
// previous file.
#pragma once

#include <memory>

#include "fileio/YMoxWriter.h"

class YBrdFile;
class YMarkerSampler;
class YStreamOptionsMotion;

class YMoxWriterBrd : public YMoxWriter {
public:
    explicit YMoxWriterBrd(YMoxObjectManager* manager);
    // Closes an open file (a refused write keeps the previous file).
    ~YMoxWriterBrd() override;

    [[nodiscard]] bool Open(const char* fileName) override;
    [[nodiscard]] bool Close() override;
    bool IsOpen() const override;
    // ExportGapsAsValidData 1, ExportFromGlobalPosition 0.
    [[nodiscard]] std::unique_ptr<YStreamOptions> CreateOptions() override;
    [[nodiscard]] bool Write(YMoxScene* scene, YStreamOptions* options) override;

private:
    // Write, allocation failures aside.
    bool WriteScene(YMoxScene* scene, YStreamOptionsMotion& options);
    // The rows of every frame.
    void WriteFrames(YMarkerSampler& sampler, const YStreamOptionsMotion& options, int firstFrame);

    std::unique_ptr<YBrdFile> mFile;
    bool mWritten = false; // a Write went through since Open: Close puts the file in place
};
