/*
 * Samples a node tree over the options' time span and writes one block of values per frame through
 * YAmcFile. Write checks the options, finds the skeleton and its top node, and leaves the loop to
 * WriteFrames. The options must already hold the skeleton by then, so the ASF side has to run
 * first with the same options object. mFile and mAbandoned together tell the state: a failed Write
 * sets the flag but keeps the object, which blocks further writes until Close or a new Open.
 */
#include "formats/motion/YMoxWriterAmc.h"

#include <cmath>
#include <cstdio>

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YAmcFile.h"
#include "formats/motion/YAmcFormat.h"
#include "formats/motion/YMoxAsfScene.h"
#include "formats/motion/YMoxWriterAsf.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YMatrix.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

namespace {

// The nearest int of x, held to the int range (0 for NaN).
int NearestInt(double x)
{
    // Tested first because NaN fails both range comparisons below and would reach the cast, which
    // is undefined for it.
    if (std::isnan(x))
        return 0;
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    const double rounded = std::round(x);
    if (rounded >= 2147483647.0)
        return 2147483647;
    if (rounded <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(rounded);
}

} // namespace

YMoxWriterAmc::YMoxWriterAmc(YMoxObjectManager* manager) : YMoxWriter(manager) {}

YMoxWriterAmc::~YMoxWriterAmc()
{
    // The result is dropped, as a destructor has no caller to report to; code that needs to know
    // must call Close itself.
    if (mFile)
        static_cast<void>(Close());
}

bool YMoxWriterAmc::Open(const char* fileName)
{
    if (mFile)
        static_cast<void>(Close());
    mAbandoned = false;
    const bool opened = YRunGuarded(
        [&] {
            mFile = std::make_unique<YAmcFile>(false);
            // Open answers true on failure.
            return fileName && !mFile->Open(fileName, "w");
        },
        [](const char*) {});
    // Covers a null name, a refused path and memory running out alike. The object is dropped so
    // that IsOpen answers false.
    if (!opened) {
        mFile.reset();
        char text[1024];
        std::snprintf(text, sizeof text, amcformat::kCannotOpen, fileName ? fileName : "");
        GetError().SetLastError(eFileNotOpened, text);
    }
    return opened;
}

bool YMoxWriterAmc::Close()
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    // Close answers true on failure; a dropped file has nothing to put in
    // place.
    const bool failed = !mAbandoned && mFile->Close();
    mFile.reset();
    mAbandoned = false;
    if (failed) {
        GetError().SetLastErrorID(eFileNotCreated);
        return false;
    }
    return true;
}

std::unique_ptr<YStreamOptions> YMoxWriterAmc::CreateOptions()
{
    return YMoxWriterAsf::CreateAcclaimOptions();
}

bool YMoxWriterAmc::Write(YMoxScene* scene, YStreamOptions* options)
{
    // After a failed Write the object still exists and IsOpen answers true, yet a second Write is
    // refused here.
    if (!mFile || mAbandoned) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    const bool written = WriteChecked(scene, options);
    if (!written) {
        // Nothing of a failed write may replace the previous file.
        mFile->Abandon();
        mAbandoned = true;
    }
    return written;
}

bool YMoxWriterAmc::WriteChecked(YMoxScene* scene, YStreamOptions* options)
{
    if (!options || !options->IsA(YStreamOptionsMotion::StaticClassId())) {
        GetError().SetLastErrorID(eOptionsNotSet);
        return false;
    }
    const auto& motion = static_cast<const YStreamOptionsMotion&>(*options);
    YMoxAsfScene* skeleton = FindAsfSkeleton(motion);
    if (!skeleton || !skeleton->mRoot) {
        GetError().SetLastError(eOptionsNotSet, amcformat::kNoSkeleton);
        return false;
    }
    // The tree the skeleton was built from, when it was; else the scene's
    // one chain.
    YMoxNode* top = skeleton->GetTopNode();
    if (!top)
        top = FindSelectedChainNode(scene);
    if (!top) {
        GetError().SetLastError(eFileNotCreated, amcformat::kNoSingleRoot);
        return false;
    }
    const bool written = YRunGuarded([&] { return WriteFrames(*top, *skeleton, motion); },
                                     [this](const char*) { GetError().SetLastErrorID(eUnidentifiedError); });
    // WriteFrames answers true even when it stopped early, so a write that fell short is only
    // noticed through this query.
    if (written && mFile->HasWriteFailed()) {
        GetError().SetLastErrorID(eOutOfDiskSpace);
        return false;
    }
    return written;
}

bool YMoxWriterAmc::WriteFrames(YMoxNode& top, YMoxAsfScene& skeleton, const YStreamOptionsMotion& options)
{
    top.BakePivotsIntoAnimation();
    // Links the bones to the nodes before the first WriteFrame, which is given only the skeleton
    // and a time and not the nodes.
    skeleton.MatchNodes(&top);
    const int count = options.GetFrameCount();
    const YTime period = options.GetFramePeriod();
    const double rate = options.GetFrameRate();
    YTime time = options.GetStartTime();
    // A start of 2 seconds at 30 frames per second gives first 60, and 10 frames give last 69. The
    // sum for last is made in double, so it cannot overflow before NearestInt limits it.
    const int first = NearestInt(time.GetSecondDouble() * rate);
    const int last = NearestInt(static_cast<double>(first) + count - 1);
    YMoxNode* parent = options.GetOption(YStreamOptionsMotion::eExportFromGlobalPosition) == 1 ? top.GetParent()
                                                                                                 : nullptr;
    mFile->WriteHeader(options.GetOption(YStreamOptionsMotion::eExportFrameRate) != 0, rate,
                       options.GetOption(YStreamOptionsMotion::eExportFrameRange) != 0, first, last);
    // Frames are numbered from 1 whatever first is; first and last go only to the header. With a
    // count of 0 the loop and its division are skipped.
    for (int frame = 1; frame <= count; ++frame) {
        options.Progress(0, amcformat::kProgressWriting,
                         static_cast<float>(100.0 * frame / count));
        if (parent) {
            const YMathMatrix& global = parent->GetGlobalMatrix(time);
            mFile->WriteFrame(skeleton, frame, time, &global);
        } else {
            mFile->WriteFrame(skeleton, frame, time, nullptr);
        }
        time += period;
        // Stops at the first failed write instead of sampling the remaining frames for a file that
        // will be dropped.
        if (mFile->HasWriteFailed())
            break;
    }
    return true;
}
