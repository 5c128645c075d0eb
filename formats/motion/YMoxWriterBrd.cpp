/*
 * Writes one row per node and frame, holding the node's index, the frame number, the time, the
 * position and the rotation as a quaternion. WriteScene first makes sure that the frame numbers
 * fit, then starts a YMarkerSampler and lets WriteFrames go through the frames, with the nodes
 * inside each. The sampler has to be started before its nodes are counted and moved to a time
 * before its matrices are read. mWritten links Write and Close: it is true only after a complete
 * Write, and without it Close drops the file.
 */
#include "formats/motion/YMoxWriterBrd.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YBrdFile.h"
#include "formats/motion/YBrdFormat.h"
#include "formats/motion/YMarkerSampler.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YMatrix.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace {

// Occlusion from which a node's position is a gap.
constexpr float kOccludedFrom = 0.5f;

constexpr char kNoRoot[] = "The scene has no root node.";
constexpr char kFramesPastRange[] = "The frame numbers of the range do not fit the file.";

// A node without a take or without an occlusion curve counts as visible. The threshold itself is a
// gap: 0.5 is occluded, 0.49 is not.
bool IsOccluded(YMoxNode* node, YTime time)
{
    YMoxTakeNode* const take = node->GetCurrentTakeNode();
    YFCurve* const occlusion = take ? take->GetOcclusion() : nullptr;
    return occlusion && occlusion->Evaluate(time) >= kOccludedFrom;
}

// The frame number of the first frame, round(start / period), when every
// frame of the range gets one an int holds.
bool FirstFrameNumber(const YStreamOptionsMotion& options, int* first)
{
    // Refusing a period of zero or less keeps the division below defined.
    const int64_t period = options.GetFramePeriod().Get();
    if (period <= 0)
        return false;
    // With a start of 100 and a period of 40 the quotient 2.5 rounds to 3, and 10 frames then end
    // at 12. Working in double lets the sum pass the int range, so that it can be compared instead
    // of overflowing.
    const double number = std::round(static_cast<double>(options.GetStartTime().Get()) / static_cast<double>(period));
    const double last = number + static_cast<double>(options.GetFrameCount()) - 1.0;
    if (!(number >= INT_MIN && last <= INT_MAX))
        return false;
    *first = static_cast<int>(number);
    return true;
}

} // namespace

YMoxWriterBrd::YMoxWriterBrd(YMoxObjectManager* manager) : YMoxWriter(manager) {}

YMoxWriterBrd::~YMoxWriterBrd()
{
    // Goes through Close so that a complete write is still put in place and an incomplete one
    // dropped; the result has no one to go to.
    if (mFile)
        static_cast<void>(Close());
}

bool YMoxWriterBrd::Open(const char* fileName)
{
    if (mFile)
        static_cast<void>(Close());
    mWritten = false;
    // Held locally until it is open, so a failed Open leaves no file behind in the member.
    std::unique_ptr<YBrdFile> file(YNewOrNull<YBrdFile>());
    if (!fileName || !file || file->Open(fileName, "w")) {
        const char* const path = fileName ? fileName : "";
        // Sized from the format and the path, so a long path is not cut. The format's own
        // placeholder leaves some surplus, which the resize below removes; a negative length, an
        // error of snprintf, gives an empty text.
        std::string text(std::strlen(brd::kCannotOpen) + std::strlen(path) + 1, '\0');
        const int length = std::snprintf(&text[0], text.size(), brd::kCannotOpen, path);
        text.resize(length > 0 ? static_cast<size_t>(length) : 0);
        GetError().SetLastError(eFileNotOpened, text.c_str());
        return false;
    }
    mFile = std::move(file);
    return true;
}

bool YMoxWriterBrd::Close()
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    // Without a complete write the previous file stays as it was.
    if (!mWritten)
        mFile->Abandon();
    // False for a dropped file as well, so Close answers true after a failed Write or with no
    // Write at all.
    const bool failed = mWritten && mFile->Close();
    mFile.reset();
    mWritten = false;
    if (failed) {
        GetError().SetLastErrorID(eFileNotCreated);
        return false;
    }
    return true;
}

bool YMoxWriterBrd::IsOpen() const { return mFile != nullptr; }

std::unique_ptr<YStreamOptions> YMoxWriterBrd::CreateOptions()
{
    std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
    if (options) {
        // By default occlusion is ignored and each node gets a row in each frame; with 0,
        // WriteFrames leaves the gaps out.
        static_cast<void>(options->SetOption(YStreamOptionsMotion::eExportGapsAsValidData, 1));
        static_cast<void>(options->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, 0));
    }
    return options;
}

bool YMoxWriterBrd::Write(YMoxScene* scene, YStreamOptions* options)
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    // Cleared before any check, so a second Write that fails also cancels an earlier complete one,
    // and Close drops the file.
    mWritten = false;
    if (!options || !options->IsA(YStreamOptionsMotion::StaticClassId())) {
        GetError().SetLastErrorID(eOptionsNotSet);
        return false;
    }
    auto& motion = static_cast<YStreamOptionsMotion&>(*options);
    const bool written = YRunGuarded(GetError(), eUnidentifiedError, [&] { return WriteScene(scene, motion); });
    mWritten = written;
    return written;
}

bool YMoxWriterBrd::WriteScene(YMoxScene* scene, YStreamOptionsMotion& options)
{
    int firstFrame = 0;
    // Done before the sampler starts, so a refused range costs no sampling and writes no row.
    if (!FirstFrameNumber(options, &firstFrame)) {
        GetError().SetLastError(eUnidentifiedError, kFramesPastRange);
        return false;
    }
    YMarkerSampler sampler;
    const bool fromGlobal = options.GetOption(YStreamOptionsMotion::eExportFromGlobalPosition) == 1;
    if (!sampler.Begin(*this, scene, fromGlobal, YMarkerSampler::EPivots::eKeep)) {
        GetError().SetLastError(eUnidentifiedError, kNoRoot);
        return false;
    }
    WriteFrames(sampler, options, firstFrame);
    // WriteFrames returns nothing, so this query is how a short write becomes an error.
    if (mFile->HasWriteFailed()) {
        GetError().SetLastErrorID(eOutOfDiskSpace);
        return false;
    }
    return true;
}

void YMoxWriterBrd::WriteFrames(YMarkerSampler& sampler, const YStreamOptionsMotion& options, int firstFrame)
{
    const int frames = options.GetFrameCount();
    const YTime start = options.GetStartTime();
    const YTime period = options.GetFramePeriod();
    const bool gapsValid = options.GetOption(YStreamOptionsMotion::eExportGapsAsValidData) != 0;
    const int nodes = sampler.GetNodeCount();
    YBrdRow row;
    for (int i = 0; i < frames; ++i) {
        if (i % brd::kProgressStep == 0)
            options.Progress(0, brd::kWritingProgress, static_cast<float>(i) * 100.0f / static_cast<float>(frames));
        // Multiplied out from the start instead of added up, in step with the frame number: with
        // firstFrame 3, the row for i 2 has number 5 and lies two periods after the start.
        row.time = start + period * i;
        row.frame = firstFrame + i;
        // One call serves all nodes of the frame; the matrices read below belong to this time.
        sampler.Sample(row.time);
        for (int j = 0; j < nodes; ++j) {
            // A gap is a missing row. The id is the node's index and not a running count, so the
            // nodes after it keep their ids in every frame.
            if (!gapsValid && IsOccluded(sampler.GetNodes()[static_cast<size_t>(j)], row.time))
                continue;
            const YMoxXMatrix& matrix = sampler.GetMatrix(j);
            row.id = j;
            row.position = matrix.GetT();
            row.quaternion = matrix.GetQ();
            mFile->WriteFrame(row);
        }
        // Checked once per frame; a failure ends the loop early and WriteScene reports it.
        if (mFile->HasWriteFailed())
            return;
    }
}
