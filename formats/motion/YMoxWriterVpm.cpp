/*
 * Turns sampling by frame into a file ordered by node. WriteScene has MakeTable reserve one
 * YVpmSample per frame and node, SampleFrames fill it a frame at a time, and WriteSegments read it
 * back a node at a time; the table is needed because the sampler is set to one time for all its
 * nodes. Open must come before Write and Close after it. mComplete links them: WriteScene's result
 * sets it, and Close places or abandons the file accordingly.
 */
#include "formats/motion/YMoxWriterVpm.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMarkerSampler.h"
#include "formats/motion/YVpmFile.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YCompiler.h"
#include "kernel/YMatrix.h"
#include "scene/YMoxScene.h"

namespace {

// Texts of the writer's own.
constexpr char kCannotOpenText[] = "Cannot open file \"%s\" for writing.";
constexpr char kNoMemoryText[] = "Not enough memory to allocate animation buffer.";
constexpr char kNoMemoryButton[] = "OK";
constexpr char kSamplingProgress[] = "Computing VPM animation frames";
constexpr char kWritingProgress[] = "Writing VPM nodes";
// Longest path quoted in the open failure's text.
constexpr int kQuotedPathMax = 1024;

} // namespace

YMoxWriterVpm::YMoxWriterVpm(YMoxObjectManager* manager) : YMoxWriter(manager) {}

YMoxWriterVpm::~YMoxWriterVpm()
{
    if (mFile)
        static_cast<void>(Close());
}

bool YMoxWriterVpm::Open(const char* fileName)
{
    if (mFile)
        static_cast<void>(Close());
    mComplete = false;
    // make_unique throws when memory runs out; the guard turns that into eFileNotOpened and a
    // false answer. mFile is set last, so a failure leaves no file open.
    return YRunGuarded(GetError(), eFileNotOpened, [&] {
        auto file = std::make_unique<YVpmFile>();
        // Open answers true on failure.
        if (!fileName || !*fileName || file->Open(fileName, "w")) {
            char text[sizeof(kCannotOpenText) + kQuotedPathMax];
            std::snprintf(text, sizeof(text), kCannotOpenText, fileName ? fileName : "");
            GetError().SetLastError(eFileNotOpened, text);
            return false;
        }
        mFile = std::move(file);
        return true;
    });
}

bool YMoxWriterVpm::Close()
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    // Kept before the flag is cleared because it is needed twice: to choose between placing and
    // abandoning, and to tell a failed placement from a file dropped on purpose, which answers
    // true.
    const bool wanted = mComplete;
    mComplete = false;
    bool placed = false;
    if (wanted)
        placed = !mFile->Close(); // Close answers true on failure
    else
        mFile->Abandon();
    mFile.reset();
    if (wanted && !placed) {
        GetError().SetLastErrorID(eOutOfDiskSpace);
        return false;
    }
    return true;
}

bool YMoxWriterVpm::IsOpen() const { return mFile != nullptr; }

std::unique_ptr<YStreamOptions> YMoxWriterVpm::CreateOptions()
{
    std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
    if (options)
        static_cast<void>(options->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, 0));
    return options;
}

YString YMoxWriterVpm::SegmentName(const YString& markerName)
{
    // Copied by length, so a zero character inside the name survives to be replaced below instead
    // of cutting the name short.
    std::string name(markerName.Buffer(), static_cast<size_t>(markerName.GetLen()));
    for (char& c : name) {
        if (c == '\0' || std::strchr(vpmfmt::kSeparators, c))
            c = vpmfmt::kNameFiller;
    }
    if (name.empty())
        name.push_back(vpmfmt::kNameFiller);
    return YString(name.c_str());
}

bool YMoxWriterVpm::Write(YMoxScene* scene, YStreamOptions* options)
{
    // Cleared before the checks, so a refused Write also cancels the success of an earlier one and
    // Close then abandons the file.
    mComplete = false;
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    if (!options || !options->IsA(YStreamOptionsMotion::StaticClassId())) {
        GetError().SetLastErrorID(eOptionsNotSet);
        return false;
    }
    auto& motion = static_cast<YStreamOptionsMotion&>(*options);
    mComplete = YRunGuarded(GetError(), eUnidentifiedError, [&] { return WriteScene(scene, motion); });
    return mComplete;
}

bool YMoxWriterVpm::WriteScene(YMoxScene* scene, YStreamOptionsMotion& options)
{
    YMarkerSampler sampler;
    const bool fromGlobal = options.GetOption(YStreamOptionsMotion::eExportFromGlobalPosition) == 1;
    if (!sampler.Begin(*this, scene, fromGlobal, YMarkerSampler::EPivots::eKeep)) {
        GetError().SetLastErrorID(eUnidentifiedError);
        return false;
    }
    const std::unique_ptr<YVpmSample[]> table = MakeTable(options.GetFrameCount(), sampler.GetNodeCount(), options);
    if (!table)
        return false;
    SampleFrames(sampler, table.get(), options);
    WriteSegments(sampler, table.get(), options);
    // The steps above return no write result, so a short write is found here; the false answer
    // keeps mComplete down.
    if (mFile->HasWriteFailed()) {
        GetError().SetLastErrorID(eOutOfDiskSpace);
        return false;
    }
    return true;
}

std::unique_ptr<YVpmSample[]> YMoxWriterVpm::MakeTable(int frames, int nodes, const YStreamOptionsMotion& options)
{
    // Frames and nodes are counted in 64 bits, and so are the table's bytes:
    // a product past them is no size that memory could hold.
    int64_t count = 0;
    int64_t bytes = 0;
    // Stays null when a product overflows or the allocation fails, so one test below serves all
    // these cases. With 300 frames and 40 nodes count is 12000; with count 0 one sample is still
    // allocated, so that an empty table is not mistaken for a failure.
    std::unique_ptr<YVpmSample[]> table;
    if (!ybits::MulOverflows(frames, nodes, &count) &&
        !ybits::MulOverflows(count, static_cast<int64_t>(sizeof(YVpmSample)), &bytes) &&
        static_cast<uint64_t>(bytes) <= SIZE_MAX / 2)
        table.reset(new (std::nothrow) YVpmSample[static_cast<size_t>(count > 0 ? count : 1)]);
    if (!table) {
        static_cast<void>(options.ShowError(kNoMemoryText, kNoMemoryButton));
        GetError().SetLastError(eUnidentifiedError, kNoMemoryText);
    }
    return table;
}

void YMoxWriterVpm::SampleFrames(YMarkerSampler& sampler, YVpmSample* table, const YStreamOptionsMotion& options)
{
    const int frames = options.GetFrameCount();
    const int nodes = sampler.GetNodeCount();
    const YTime start = options.GetStartTime();
    const YTime period = options.GetFramePeriod();
    // Without nodes there is nothing to sample, however many frames.
    if (nodes == 0)
        return;
    for (int i = 0; i < frames; ++i) {
        // Sampling covers the first half of the progress and WriteSegments the second: frame 100
        // of 200 shows 25 percent.
        options.Progress(0, kSamplingProgress, static_cast<float>(i) * 50.0f / static_cast<float>(frames));
        sampler.Sample(start + period * i);
        // Rows follow one another by frame. Widening i first makes the product 64 bits wide, since
        // it can exceed an int.
        YVpmSample* const row = table + static_cast<int64_t>(i) * nodes;
        for (int j = 0; j < nodes; ++j) {
            const YMoxXMatrix& matrix = sampler.GetMatrix(j);
            row[j].translation = matrix.GetT();
            row[j].rotation = matrix.GetR();
        }
    }
}

void YMoxWriterVpm::WriteSegments(const YMarkerSampler& sampler, const YVpmSample* table,
                                  const YStreamOptionsMotion& options)
{
    const int frames = options.GetFrameCount();
    const int nodes = sampler.GetNodeCount();
    const double frameTime = options.GetFramePeriod().GetSecondDouble();
    const YVector4 scaling(1.0, 1.0, 1.0, 0.0);
    // The names are indexed by the same j as the matrices in SampleFrames, so both must keep the
    // sampler's node order.
    const std::vector<YString> names = sampler.GetMarkerNames();
    for (int j = 0; j < nodes; ++j) {
        options.Progress(0, kWritingProgress,
                         static_cast<float>(j) * 50.0f / static_cast<float>(nodes) + 50.0f);
        mFile->WriteSegmentHeader(SegmentName(names[static_cast<size_t>(j)]).Buffer(), frames, frameTime);
        mFile->WriteColumnHeaders();
        for (int i = 0; i < frames; ++i) {
            // Steps through the table a whole row at a time: with 3 nodes, node 1 lies at 1, 4 and
            // 7.
            const YVpmSample& sample = table[static_cast<int64_t>(i) * nodes + j];
            mFile->WriteFrame(sample.translation, sample.rotation, scaling);
        }
    }
}
