/*
 * Samples the chosen nodes of a scene frame by frame and passes their positions, with an occlusion
 * flag in w, to a marker file made by the subclass. Open creates the file, Write fills it through
 * WriteScene and WriteFrames, and Close either puts it in place or drops it. Two flags carry the
 * outcome of Write to Close: mComplete for a write that went through, mAbandoned for a file
 * already dropped. After a failed Write the file has to be closed and opened again before another
 * Write is accepted.
 */
#include "formats/motion/YMoxMarkerWriter.h"

#include <cstdio>
#include <utility>

#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMarkerSampler.h"
#include "kernel/YAllocationGuard.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace {

// Texts of the writer's own.
constexpr char kCannotOpenText[] = "Cannot open file \"%s\" for writing.";
constexpr char kNoRootText[] = "Can not find root node.";
constexpr char kWritingText[] = "Writing animation frames";
// Longest path quoted by the open failure's text.
constexpr int kQuotedPathMax = 1024;

// The header's scale: negative asks a format with a choice for float data.
constexpr double kIntegerScale = 1.0;
constexpr double kRealScale = -1.0;
// An occlusion above this hides the marker in that frame.
constexpr float kOccludedAbove = 0.5f;
// A point's w.
constexpr double kSeen = 0.0;
constexpr double kOccluded = 1.0;

bool IsOn(const YStreamOptionsMotion& options, int index) { return options.GetOption(index) == 1; }

} // namespace

YMoxMarkerWriter::YMoxMarkerWriter(YMoxObjectManager* manager, const char* description)
    : YMoxWriter(manager), mDescription(description)
{
}

YMoxMarkerWriter::~YMoxMarkerWriter()
{
    if (mFile)
        static_cast<void>(Close());
}

// Takes the file over: on failure the pointer goes out of scope here, so the caller gets either an
// opened file or null.
YMarkerFilePtr YMoxMarkerWriter::OpenMarkerFile(YMarkerFilePtr file, const char* path, const char* mode)
{
    // Open answers non-zero on failure.
    if (!file || file->Open(path, mode) != 0)
        return nullptr;
    return file;
}

bool YMoxMarkerWriter::Open(const char* fileName)
{
    // Closing first settles the earlier file by its own flags, so a complete write is put in place
    // before the new file is made.
    if (mFile)
        static_cast<void>(Close());
    return YRunGuarded(GetError(), eFileNotOpened, [&] {
        YMarkerFilePtr file = fileName ? CreateMarkerFile(fileName) : nullptr;
        if (!file) {
            char text[sizeof(kCannotOpenText) + kQuotedPathMax];
            // A null name is quoted as empty text. snprintf cuts a path too long for the buffer
            // and still ends the text with a null.
            std::snprintf(text, sizeof(text), kCannotOpenText, fileName ? fileName : "");
            GetError().SetLastError(eFileNotOpened, text);
            return false;
        }
        mFile = std::move(file);
        return true;
    });
}

bool YMoxMarkerWriter::Close()
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    // The flags are copied and reset before anything can fail, so the next file starts without the
    // state of this one.
    const bool wanted = mComplete;
    const bool abandoned = mAbandoned;
    mComplete = false;
    mAbandoned = false;
    // Moving the file into a local makes IsOpen false from here on, whatever the outcome, and
    // releases the file on return.
    YMarkerFilePtr file = std::move(mFile);
    if (!wanted) {
        // Reached when no Write was made on this file or the last one failed. In the second case
        // Write has already called Abandon, so it is not called again.
        if (!abandoned)
            file->Abandon();
        return true;
    }
    // Close answers non-zero when the file could not be put in place.
    if (file->Close() != 0) {
        const YString& reason = file->GetMessage();
        if (reason.IsEmpty())
            GetError().SetLastErrorID(eOutOfDiskSpace);
        else
            GetError().SetLastError(eOutOfDiskSpace, reason.Buffer());
        return false;
    }
    return true;
}

bool YMoxMarkerWriter::IsOpen() const { return mFile != nullptr; }

std::unique_ptr<YStreamOptions> YMoxMarkerWriter::CreateOptions()
{
    std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
    if (options)
        InitWriteOptions(*options);
    return options;
}

bool YMoxMarkerWriter::Write(YMoxScene* scene, YStreamOptions* options)
{
    ClearMessage();
    // A file dropped by an earlier failure takes no second write.
    if (!mFile || mAbandoned) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    // A second Write on the same open file must not inherit the success of the first, or Close
    // could put a half-written file in place.
    mComplete = false;
    if (!options || !options->IsA(YStreamOptionsMotion::StaticClassId())) {
        GetError().SetLastErrorID(eOptionsNotSet);
    } else {
        YStreamOptionsMotion& motion = *static_cast<YStreamOptionsMotion*>(options);
        mComplete = YRunGuarded(GetError(), eUnidentifiedError, [&] { return WriteScene(scene, motion); });
        // The curves belong to the scene, so the borrowed pointers are dropped as soon as the
        // write ends, whether it succeeded or not.
        mOcclusion.clear();
    }
    // A failed or refused write leaves the previous file as it was.
    if (!mComplete) {
        mFile->Abandon();
        mAbandoned = true;
    }
    return mComplete;
}

bool YMoxMarkerWriter::WriteScene(YMoxScene* scene, YStreamOptionsMotion& options)
{
    YMarkerSampler sampler;
    if (!sampler.Begin(*this, scene, IsOn(options, YStreamOptionsMotion::eExportFromGlobalPosition),
                       YMarkerSampler::EPivots::eBake)) {
        GetError().SetLastError(eFileNotCreated, kNoRootText);
        return false;
    }
    // Needs the node list that Begin has set up, and in turn gives mPoints its size, so these
    // steps keep this order.
    CollectOcclusionCurves(sampler);
    mPoints.assign(mOcclusion.size(), YVector4(0.0, 0.0, 0.0, kSeen));
    if (!WriteFrames(sampler, options))
        return FailFromFile();
    // Values the format had to change are reported, the file is kept.
    const YString& warnings = mFile->GetMessage();
    // Write cleared the message at its start, so what is stored here belongs to this write alone.
    if (!warnings.IsEmpty())
        Message() = warnings;
    return true;
}

// Writes in the order header, names, frames, end, and stops at the first step that fails. With no
// frames the loop is skipped, so the division by frames is not reached, and the file still gets
// its header, names and end.
bool YMoxMarkerWriter::WriteFrames(YMarkerSampler& sampler, YStreamOptionsMotion& options)
{
    const int count = sampler.GetNodeCount();
    const int frames = options.GetFrameCount();
    const YTime start = options.GetStartTime();
    const YTime period = options.GetFramePeriod();
    const bool gapsValid = IsOn(options, YStreamOptionsMotion::eExportGapsAsValidData);
    const double scale = IsOn(options, YStreamOptionsMotion::eExportC3DRealFormat) ? kRealScale : kIntegerScale;
    if (!mFile->WriteHeader(count, start, frames, options.GetFrameRate(), scale))
        return false;
    if (!mFile->WriteMarkerNames(sampler.GetMarkerNames()))
        return false;
    for (int i = 1; i <= frames; ++i) {
        // Frames are numbered from 1 but timed from 0: frame 1 falls on start, frame 3 on start
        // plus 2 periods.
        const YTime time = start + period * static_cast<int64_t>(i - 1);
        options.Progress(0, kWritingText, static_cast<float>(int64_t(i) * 100 / frames));
        // SamplePoints reads the matrices this call leaves in the sampler, so both must get the
        // same time.
        sampler.Sample(time);
        SamplePoints(sampler, time, gapsValid);
        if (!mFile->WriteFrame(mPoints.data(), count, time, i))
            return false;
    }
    return mFile->WriteEnd();
}

void YMoxMarkerWriter::CollectOcclusionCurves(const YMarkerSampler& sampler)
{
    mOcclusion.clear();
    mOcclusion.reserve(sampler.GetNodes().size());
    for (YMoxNode* node : sampler.GetNodes()) {
        YMoxTakeNode* const take = node->GetCurrentTakeNode();
        // A node without a current take still gets a null entry, which keeps index j the same node
        // here, in the sampler and in mPoints.
        mOcclusion.push_back(take ? take->GetOcclusion() : nullptr);
    }
}

void YMoxMarkerWriter::SamplePoints(YMarkerSampler& sampler, YTime time, bool gapsValid)
{
    const int count = sampler.GetNodeCount();
    for (int j = 0; j < count; ++j) {
        const YVector4 t = sampler.GetMatrix(j).GetT();
        YFCurve* const occlusion = mOcclusion[static_cast<size_t>(j)];
        // The comparison is strict: a curve value of 0.5 counts as seen, 0.6 as occluded. With
        // gapsValid the curve is not evaluated and each point is written as seen.
        const bool occluded = !gapsValid && occlusion && occlusion->Evaluate(time) > kOccludedAbove;
        mPoints[static_cast<size_t>(j)] = YVector4(t.x, t.y, t.z, occluded ? kOccluded : kSeen);
    }
}

// Only records the error, preferring the file's own text. It has to run while mFile still holds
// that text; Write abandons the file afterwards.
bool YMoxMarkerWriter::FailFromFile()
{
    const YString& reason = mFile->GetMessage();
    if (reason.IsEmpty())
        GetError().SetLastErrorID(eFileNotCreated);
    else
        GetError().SetLastError(eFileNotCreated, reason.Buffer());
    return false;
}
