// The HTR writer: a skeleton of the scene as an HTR file.
//
// YMoxWriterHtr writes the options' target node, or without one the node
// chain's selected node (FindSelectedChainNode), and its sub-tree, end
// sites left out (YHtrConversion::IsEndSite), as the
// segments of an HTR file in millimetres, degrees and the order "ZYX", with
// the bone length axis Y. It bakes the pivots of the sub-tree into its
// animation and derives each node's limits from its pose (both change the
// scene's nodes), computes the base positions and the frames into a
// YHtrConversion, then writes the file: the header, the hierarchy, the
// base positions and one block of frames per segment. The frames are the
// options' frame count from their start time, one frame period apart; the
// header's "DataFrameRate" is the nearest whole number of frames per
// second. With the option eExportFromGlobalPosition 1 the root is measured
// from the scene's root, otherwise from its own parent.
//
// The file is written under a temporary name beside the path and put in
// place by Close (or by the destructor, or by Open of another file) only
// after a complete Write; a failed Write, or a writer closed or destroyed
// without one, leaves the previous file as it was.
// Numbers are written in the "C" locale.
//
// Made by the exporter for one export (Open, Write, Close); owns its
// YHtrFile while open and borrows the manager, the scene and the options.
// Failures: error 1 ("File not opened", or "Cannot open file "<path>" for
// writing." from Open) without a file; 2 "Can not find root node." when the
// options name no target and the scene has no selected chain node; 4
// ("Stream options not set") for missing or other options; 5 with the
// offending names when a node name of the sub-tree holds a blank (after the
// options' error callback showed them), or with the text of an allocation
// failure; 3 ("Out of disk space") when the file could not be written or
// put in place. Not copyable.
#pragma once

#include <memory>

#include "fileio/YMoxWriter.h"
#include "kernel/YString.h"

class YHtrConversion;
class YHtrFile;
class YMoxNode;
class YStreamOptionsMotion;
struct YMathMatrix;

class YMoxWriterHtr : public YMoxWriter {
public:
    // Centimetres per written length unit: lengths are written in millimetres.
    static constexpr double kUnitScale = 0.1;

    explicit YMoxWriterHtr(YMoxObjectManager* manager);
    // Closes an open file as Close does: a complete write is put in place,
    // an unfinished one leaves no file behind.
    ~YMoxWriterHtr() override;

    // Closes an open file first (as Close does), then makes the temporary
    // file beside the path. False with error 1 and "Cannot open file "<path>" for writing."
    // when it cannot be made.
    [[nodiscard]] bool Open(const char* fileName) override;
    // After a complete Write, puts the file in place (false with error 3
    // when that fails); otherwise drops it. False with error 1 without a
    // file.
    [[nodiscard]] bool Close() override;
    bool IsOpen() const override;
    // Motion options with eExportFromGlobalPosition 0 and
    // eExportRequireSingleRootNode 1.
    [[nodiscard]] std::unique_ptr<YStreamOptions> CreateOptions() override;
    [[nodiscard]] bool Write(YMoxScene* scene, YStreamOptions* options) override;

private:
    class EvaluationPath;

    // The steps of Write.
    [[nodiscard]] bool CheckNames();
    [[nodiscard]] bool Convert(YMoxScene* scene, YHtrConversion& conversion);
    void ConvertFrames(EvaluationPath& path, YHtrConversion& conversion, const YMathMatrix* parentMatrix);
    void WriteFile(const YHtrConversion& conversion);
    void WriteFrames(const YHtrConversion& conversion);

    std::unique_ptr<YHtrFile> mFile;         // open for writing
    YStreamOptionsMotion* mOptions = nullptr; // borrowed during Write
    YMoxNode* mRoot = nullptr;                // the running Write's export root; borrowed
    double mUnitScale = kUnitScale;
    bool mComplete = false;                   // a Write finished without a shortfall
};
