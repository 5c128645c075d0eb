// Writes the selected nodes of a scene as optical markers, frame by frame.
//
// YMoxMarkerWriter is the one writer behind the marker-file formats
// (MCD/AOA, C3D, TRC): for every frame of the options' range it evaluates
// each written node's position and hands one point per node to a
// YMarkerFile. Its subclasses only choose the file class
// (CreateMarkerFile), the defaults of their options (InitWriteOptions) and
// the description. YMarkerSampler picks the nodes and the node they are
// measured from: the scene's root with ExportFromGlobalPosition, else the
// selected node of the scene's chain of only children (or the root); every
// selected node without an optical attribute below it, depth first, is a
// marker named after the last ':' of its name. A point's w is 1 (occluded)
// where the occlusion curve of the node's current take is above 0.5 at the
// frame, unless ExportGapsAsValidData is 1; the header's scale is -1 with
// ExportC3DRealFormat (float data where the format has a choice), else 1.
//
// The front end that made the writer owns it; the scene and options are
// borrowed. Write bakes the start node's pivots into its animation. The
// marker file writes to a temporary file: Close puts it in place only after
// a complete Write, and a write that fails or is refused drops it, so the
// previous file stays.
//
// Failures: Open answers error 1 "Cannot open file "<path>" for writing."
// when the file cannot be made; Write and Close answer error 1 without an
// open file (Write also after a failed Write dropped it); Write answers error 4 without motion options, 2 "Can not find
// root node." for a scene without a root, 2 with the file's own text when
// the file fails or refuses a write (too many frames for the format), and
// 5 when memory runs out; Close answers 3 when the written file cannot be
// put in place. Warnings of a write that went through (values the format
// had to clamp) are the writer's message. Not copyable.
#pragma once

#include <memory>
#include <vector>

#include "fileio/YMoxWriter.h"
#include "formats/motion/YMarkerFile.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"
#include "kernel/YVector.h"

class YFCurve;
class YMarkerSampler;
class YStreamOptionsMotion;

class YMoxMarkerWriter : public YMoxWriter {
public:
    // The manager is borrowed; the description names the format.
    YMoxMarkerWriter(YMoxObjectManager* manager, const char* description);
    // A complete write is put in place, an unfinished one dropped.
    ~YMoxMarkerWriter() override;

    [[nodiscard]] bool Open(const char* fileName) override;
    [[nodiscard]] bool Close() override;
    bool IsOpen() const override;
    // Motion options with the subclass's defaults.
    [[nodiscard]] std::unique_ptr<YStreamOptions> CreateOptions() override;
    [[nodiscard]] bool Write(YMoxScene* scene, YStreamOptions* options) override;

    // The file of the subclass's format, opened to write at the path; null
    // when it cannot be made or opened.
    virtual YMarkerFilePtr CreateMarkerFile(const char* path) = 0;
    // The subclass's defaults on fresh options.
    virtual void InitWriteOptions(YStreamOptionsMotion& options) = 0;

    const YString& GetDescription() const { return mDescription; }

protected:
    // The file opened with the C open mode; null (the file released) when
    // it is null or Open fails.
    static YMarkerFilePtr OpenMarkerFile(YMarkerFilePtr file, const char* path, const char* mode);

private:
    // Write once the file and the options are known, allocation failures
    // aside.
    bool WriteScene(YMoxScene* scene, YStreamOptionsMotion& options);
    // The header, the names and every frame.
    bool WriteFrames(YMarkerSampler& sampler, YStreamOptionsMotion& options);
    // The occlusion curve of each node's current take (null: always seen).
    void CollectOcclusionCurves(const YMarkerSampler& sampler);
    // mPoints at the time from the sampler's last Sample.
    void SamplePoints(YMarkerSampler& sampler, YTime time, bool gapsValid);
    // A failed or refused write of the file: dropped, with its reason.
    bool FailFromFile();

    YMarkerFilePtr mFile;
    YString mDescription;
    bool mComplete = false;          // the last Write went through: Close puts the file in place
    bool mAbandoned = false;         // a Write failed and dropped the file
    std::vector<YVector4> mPoints;   // one per node, reused for every frame
    std::vector<YFCurve*> mOcclusion; // borrowed, one per node, during Write
};
