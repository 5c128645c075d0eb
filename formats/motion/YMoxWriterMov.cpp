/*
 * Samples the nodes one frame at a time and prints their matrices straight into the file, without
 * keeping a table of frames. Open makes the file, Write fills it and Close settles it. They share
 * mRefused: Write raises it before checking the options and lowers it when the guarded body
 * succeeds, and Close drops the file while it is raised. A later Write that fails therefore also
 * discards the rows of an earlier one.
 */
#include "formats/motion/YMoxWriterMov.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMarkerSampler.h"
#include "formats/motion/YMovFile.h"
#include "formats/motion/YMovFormat.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YMatrix.h"
#include "kernel/YTime.h"

YMoxWriterMov::YMoxWriterMov(YMoxObjectManager* manager) : YMoxWriter(manager) {}

YMoxWriterMov::~YMoxWriterMov()
{
    if (mFile)
        static_cast<void>(Close());
}

bool YMoxWriterMov::Open(const char* fileName)
{
    if (mFile)
        static_cast<void>(Close());
    mRefused = false;
    std::unique_ptr<YMovFile> file(YNewOrNull<YMovFile>());
    // Open answers true on failure.
    if (!fileName || !file || file->Open(fileName, "w")) {
        const char* const path = fileName ? fileName : "";
        // The format's length still counts its placeholder, so the sum covers the finished text
        // and its terminator. The resize then cuts the string to the length snprintf reports, or
        // to nothing when it reports an error.
        std::string text(std::strlen(movfmt::kCannotOpen) + std::strlen(path) + 1, '\0');
        const int length = std::snprintf(&text[0], text.size(), movfmt::kCannotOpen, path);
        text.resize(length > 0 ? static_cast<size_t>(length) : 0);
        GetError().SetLastError(eFileNotOpened, text.c_str());
        return false;
    }
    mFile = std::move(file);
    return true;
}

bool YMoxWriterMov::Close()
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    // Write has already reported the refusal, so dropping the file here is no failure and Close
    // answers true.
    if (mRefused)
        mFile->Abandon();
    // Close answers true on failure (a write fell short, or the file could
    // not be put in place): the previous file stays.
    const bool failed = !mRefused && mFile->Close();
    // Released before the result is examined, so the writer is ready for another Open even when
    // placing the file failed.
    mFile.reset();
    mRefused = false;
    if (failed) {
        GetError().SetLastErrorID(eFileNotCreated);
        return false;
    }
    return true;
}

bool YMoxWriterMov::IsOpen() const { return mFile != nullptr; }

std::unique_ptr<YStreamOptions> YMoxWriterMov::CreateOptions()
{
    std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
    if (options) {
        static_cast<void>(options->SetOption(YStreamOptionsMotion::eTranslation, 1));
        static_cast<void>(options->SetOption(YStreamOptionsMotion::eRotation, 1));
        static_cast<void>(options->SetOption(YStreamOptionsMotion::eScaling, 1));
        static_cast<void>(options->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, 0));
    }
    return options;
}

void YMoxWriterMov::WriteFrames(YMarkerSampler& sampler, const YStreamOptionsMotion& options, const Groups& groups)
{
    const int frames = options.GetFrameCount();
    const YTime start = options.GetStartTime();
    const YTime period = options.GetFramePeriod();
    const int nodes = sampler.GetNodeCount();
    for (int i = 0; i < frames; ++i) {
        // Inside the loop frames is above zero, so the division is defined; i = 50 of 200 frames
        // stands for 25 percent.
        if (i % movfmt::kProgressEvery == 0)
            options.Progress(0, movfmt::kWritingProgress, static_cast<float>(i) * 100.0f / static_cast<float>(frames));
        // Multiplied from the start instead of added up, so the time depends on i alone: frame 3
        // lies three periods after the start.
        const YTime time = start + period * static_cast<int64_t>(i);
        sampler.Sample(time);
        mFile->WriteTime(time.GetSecondDouble());
        for (int j = 0; j < nodes; ++j) {
            const YMoxXMatrix& m = sampler.GetMatrix(j);
            if (groups.translation)
                mFile->WriteValues(m.GetT());
            if (groups.rotation)
                mFile->WriteValues(m.GetR());
            if (groups.scaling)
                mFile->WriteValues(m.GetS());
        }
        mFile->EndRow();
    }
}

bool YMoxWriterMov::Write(YMoxScene* scene, YStreamOptions* options)
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    // Whatever fails from here leaves the previous file in place.
    mRefused = true;
    if (!options || !options->IsA(YStreamOptionsMotion::StaticClassId())) {
        GetError().SetLastErrorID(eOptionsNotSet);
        return false;
    }
    const auto& motion = static_cast<const YStreamOptionsMotion&>(*options);
    Groups groups;
    // A group is enabled by an option value of exactly 1; with another value its columns are left
    // out of the rows.
    groups.translation = motion.GetOption(YStreamOptionsMotion::eTranslation) == 1;
    groups.rotation = motion.GetOption(YStreamOptionsMotion::eRotation) == 1;
    groups.scaling = motion.GetOption(YStreamOptionsMotion::eScaling) == 1;
    if (!groups.translation && !groups.rotation && !groups.scaling) {
        GetError().SetLastError(eFileNotCreated, movfmt::kNoAnimationToExport);
        return false;
    }
    const bool written = YRunGuarded(GetError(), eUnidentifiedError, [&] {
        YMarkerSampler sampler;
        const bool fromGlobal = motion.GetOption(YStreamOptionsMotion::eExportFromGlobalPosition) == 1;
        if (!sampler.Begin(*this, scene, fromGlobal, YMarkerSampler::EPivots::eKeep)) {
            GetError().SetLastErrorID(eUnidentifiedError);
            return false;
        }
        // WriteFrames returns no result, so a print that falls short surfaces later, when Close
        // asks the file and reports eFileNotCreated.
        WriteFrames(sampler, motion, groups);
        return true;
    });
    mRefused = !written;
    return written;
}
