// Writes the selected nodes of a scene as a MOV file, frame by frame.
//
// The writer measures from a start node: the scene's root with
// ExportFromGlobalPosition 1, else the selected node of the scene's chain
// (FindSelectedChainNode), else the root. It writes every selected node
// of the start node's sub-tree that has no optical attribute, depth first
// (YMarkerSampler), one row per frame of the options' range: the frame's
// time in seconds, then per node the enabled groups ("Translation",
// "Rotation", "Scaling"): the translation in centimetres, the rotation in
// degrees and the scaling of its matrix. Nodes below the start node are
// measured in the start node's frame; the start node itself, when
// selected, from its parent. Times are written in the shortest form that
// reads back exactly, so that a late start keeps its rate; the values as
// "%g" gives them.
//
// The front end that made the writer owns it; the scene and options are
// borrowed. Write bakes the start node's pivots into its animation. The
// file goes to a temporary file put in place by Close, so a refused or
// failed write keeps the previous file.
//
// Failures: 1 without an open file (or when it cannot be made, with
// "Cannot open file ..."), 4 without motion options, 2 "No animation to
// export." when no group is enabled, all before anything is written; 5
// for a scene without a root node and when memory runs out; Close answers
// 2 when the written file could not be put in place.
#pragma once

#include <memory>

#include "fileio/YMoxWriter.h"

class YMarkerSampler;
class YMovFile;
class YStreamOptionsMotion;

class YMoxWriterMov : public YMoxWriter {
public:
    explicit YMoxWriterMov(YMoxObjectManager* manager);
    // Closes an open file (a refused write is dropped).
    ~YMoxWriterMov() override;

    [[nodiscard]] bool Open(const char* fileName) override;
    [[nodiscard]] bool Close() override;
    bool IsOpen() const override;
    // Translation, Rotation and Scaling 1, ExportFromGlobalPosition 0.
    [[nodiscard]] std::unique_ptr<YStreamOptions> CreateOptions() override;
    [[nodiscard]] bool Write(YMoxScene* scene, YStreamOptions* options) override;

private:
    // The groups the options enable, in column order.
    struct Groups {
        bool translation = false;
        bool rotation = false;
        bool scaling = false;
    };

    // The rows of every frame.
    void WriteFrames(YMarkerSampler& sampler, const YStreamOptionsMotion& options, const Groups& groups);

    std::unique_ptr<YMovFile> mFile;
    bool mRefused = false; // the last Write failed: Close drops the file
};
