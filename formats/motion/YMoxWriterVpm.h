// Writes the selected nodes of a scene as a VPM file, one segment per node.
//
// The writer samples, for every frame of the options' range, each selected
// node without an optical attribute below the start node (the scene's root
// with the option eExportFromGlobalPosition 1, else the selected chain node
// or the root; see YMarkerSampler.h): its translation and rotation in the
// start node's frame, the start node itself measured from its parent. It
// keeps them in a table of frames by nodes, then writes one segment per
// node: the node's name after its last ':' (blanks, tabs and line ends
// written "_", an empty name as "_" alone, so every segment reads back as
// one word), the frame count, the frame period in seconds and one row per
// frame (translation in inches, rotation in degrees, scaling 100 percent).
//
// The front end that made the writer owns it; the scene and options are
// borrowed. Write bakes the start node's pivots into its animation. The
// file goes to a temporary file put in place by Close, so a failed or
// refused write keeps the previous file.
//
// Failures: 1 without an open file (or when it cannot be made, with
// "Cannot open file ..."), 4 without motion options, 5 for a scene without
// a root, 5 with "Not enough memory to allocate animation buffer." (shown
// through the options' message callback first) when the table of frames
// by nodes does not fit in memory or in 64 bits, 5 when memory runs out
// otherwise, 3 when a write fell short; Close answers 3 when the written
// file could not be put in place. Not copyable.
#pragma once

#include <memory>

#include "fileio/YMoxWriter.h"
#include "kernel/YString.h"
#include "kernel/YVector.h"

class YMarkerSampler;
class YStreamOptionsMotion;
class YVpmFile;

// One node's pose in one frame: translation (centimetres) and rotation
// (degrees).
struct YVpmSample {
    YVector4 translation;
    YVector4 rotation;
};

class YMoxWriterVpm : public YMoxWriter {
public:
    explicit YMoxWriterVpm(YMoxObjectManager* manager);
    // Puts a complete write in place, drops an unfinished one.
    ~YMoxWriterVpm() override;

    // Closes an open file first. False with error 1 and "Cannot open file
    // ..." when the file cannot be made.
    [[nodiscard]] bool Open(const char* fileName) override;
    // False with error 1 when no file is open, with error 3 when the
    // written file could not be put in place.
    [[nodiscard]] bool Close() override;
    bool IsOpen() const override;
    // ExportFromGlobalPosition 0.
    [[nodiscard]] std::unique_ptr<YStreamOptions> CreateOptions() override;
    [[nodiscard]] bool Write(YMoxScene* scene, YStreamOptions* options) override;

    // The segment name of a marker name (a node's name after its last ':',
    // as YMarkerSampler::GetMarkerNames gives it): every separator of the
    // format made "_"; "_" for an empty name.
    static YString SegmentName(const YString& markerName);

private:
    // The steps of Write, each false with the error set.
    [[nodiscard]] bool WriteScene(YMoxScene* scene, YStreamOptionsMotion& options);
    // The table of frames by nodes; null, after the message, when it does
    // not fit.
    std::unique_ptr<YVpmSample[]> MakeTable(int frames, int nodes, const YStreamOptionsMotion& options);
    void SampleFrames(YMarkerSampler& sampler, YVpmSample* table, const YStreamOptionsMotion& options);
    void WriteSegments(const YMarkerSampler& sampler, const YVpmSample* table, const YStreamOptionsMotion& options);

    std::unique_ptr<YVpmFile> mFile;
    bool mComplete = false; // the last Write went through: Close puts the file in place
};
