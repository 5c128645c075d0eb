// The motion-capture writers and readers on a long capture, each figure
// measured in a fresh process, medians of rounds:
//
//   MotionBench [--rounds=N]     (default 3)
//   MotionBench --instructions   (growth in instructions, under callgrind)
//
// The capture: a skeleton of kJoints joints (a root and a three-way tree
// under it, four levels deep), the root keyed on its translation and every
// joint on its rotation, kFrames frames at 30 frames per second. It is
// written through the exporter as BVH, as ASF with its AMC motion and as
// HTR, and each file is read back through the importer into a new scene
// (ASF first, then AMC, with one options object).
//
// Anchors from the same run: std::to_chars (fixed, six decimals, into a
// memory buffer) and std::from_chars of as many numbers as the format's
// frames hold (kJoints * 3 + 3 a frame for BVH and AMC, kJoints * 7 for
// HTR's seven columns a segment). Targets on the library's time over its
// anchor's: each writer at most 4 times to_chars's, each reader at most 4
// times from_chars's (at least a quarter of their speed).
// Growth: --instructions counts the instructions of each write and read
// under callgrind for kFrames frames and for a tenth of them: ten times the
// frames take at most twelve times the instructions.
// The files go to /dev/shm (memory) unless TMPDIR names a folder.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "animation/YFCurve.h"
#include "bench/BenchSupport.h"
#include "fileio/YMoxExporter.h"
#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YMoxImporter.h"
#include "fileio/YStreamOptionsMotion.h"
#include "kernel/YTime.h"
#include "kernel/YVector.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"

namespace {

constexpr int kJoints = 60;
constexpr int kFrames = 100000;
constexpr int kScaleDivisor = 10;
constexpr double kFrameRate = 30.0;

// A format: its name in figures, its files (writer index, reader id,
// extension) in the order they are written and read, and the numbers a
// frame holds.
struct MotionFile {
    int writer;
    int reader;
    const char* extension;
};
struct Format {
    const char* name;
    std::vector<MotionFile> files;
    int numbersPerFrame;
};

const std::vector<Format>& Formats()
{
    static const std::vector<Format> formats = {
        {"bvh", {{eWriterBvh, eReaderBvh, "bvh"}}, kJoints * 3 + 3},
        {"amc", {{eWriterAsf, eReaderAsf, "asf"}, {eWriterAmc, eReaderAmc, "amc"}}, kJoints * 3 + 3},
        {"htr", {{eWriterHtr, eReaderHtr, "htr"}}, kJoints * 7},
    };
    return formats;
}

const Format* FindFormat(const std::string& name)
{
    for (const Format& f : Formats())
        if (name == f.name)
            return &f;
    return nullptr;
}

// The environment variable through which the figure runs learn where the
// files are (the prefix of their paths), so that a read finds what the
// write before it, in another process, left.
constexpr const char* kFilesVariable = "MOX_MOTION_BENCH_FILES";

std::string FilePath(const std::string& stem, const char* extension)
{
    const char* prefix = std::getenv(kFilesVariable);
    return std::string(prefix ? prefix : "/tmp/mox_motion_bench") + "_" + stem + "." + extension;
}

// A swing of a joint's axis at a frame, in degrees.
float Swing(int joint, int axis, int frame)
{
    return static_cast<float>(30.0 * std::sin(0.05 * frame + 0.7 * joint + 2.1 * axis));
}

YTime FrameTime(int frame)
{
    return YTime(static_cast<int64_t>(std::llround(frame / kFrameRate * static_cast<double>(YTime::kTicksPerSecond))));
}

// The capture in a new scene of the manager; its root joint.
YMoxNode* BuildCapture(YMoxObjectManager& manager, YMoxScene& scene, int frames)
{
    if (!scene.CreateTake("Capture") || !scene.SetCurrentTake("Capture"))
        return nullptr;
    std::vector<YMoxNode*> joints;
    for (int i = 0; i < kJoints; ++i) {
        const std::string name = "Joint" + std::to_string(i);
        YMoxNode* joint = manager.CreateNode(name.c_str());
        YMoxNode* parent = i == 0 ? scene.GetRootNode() : joints[static_cast<size_t>((i - 1) / 3)];
        if (!joint || !parent->AddChild(joint))
            return nullptr;
        YMoxSkeleton* skeleton = manager.CreateSkeleton();
        skeleton->SetSkeletonType(i == 0 ? eMoxSkeletonRoot : eMoxSkeletonLimbNode);
        joint->SetNodeAttribute(skeleton);
        joint->SetLclTranslation(YVector4(i == 0 ? 0.0 : 5.0 + i % 7, i == 0 ? 100.0 : 10.0, 0.0));
        joints.push_back(joint);
    }
    for (int i = 0; i < kJoints; ++i) {
        YMoxTakeNode* take = joints[static_cast<size_t>(i)]->GetCurrentTakeNode();
        YFCurve* curves[6] = {take->GetRotationX(), take->GetRotationY(), take->GetRotationZ(),
                              i == 0 ? take->GetTranslationX() : nullptr, i == 0 ? take->GetTranslationY() : nullptr,
                              i == 0 ? take->GetTranslationZ() : nullptr};
        for (int c = 0; c < 6; ++c) {
            if (!curves[c])
                continue;
            curves[c]->KeyGrow(frames);
            for (int f = 0; f < frames; ++f)
                curves[c]->KeyAppend(FrameTime(f), c < 3 ? Swing(i, c, f) : static_cast<float>(f * 0.1 + c));
        }
    }
    return joints[0];
}

std::unique_ptr<YStreamOptionsMotion> CaptureOptions(YMoxNode* root, int frames)
{
    std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
    options->SetTargetNode(root, false);
    options->SetStartTime(YTime(0));
    options->SetFrameCount(frames);
    static_cast<void>(options->SetTimeMode(0, kFrameRate));
    return options;
}

// Writes the format's files of the capture; false, with the exporter's
// text on stderr, when one fails.
bool WriteFiles(YMoxObjectManager& manager, YMoxScene& scene, YStreamOptionsMotion& options, const Format& format,
                const std::string& stem)
{
    for (const MotionFile& file : format.files) {
        YMoxExporter* exporter = manager.CreateExporter();
        const std::string path = FilePath(stem, file.extension);
        exporter->SetFileFormat(file.writer);
        const bool written = exporter->Initialize(path.c_str()) && exporter->Export(&scene, &options);
        if (!written)
            std::fprintf(stderr, "MotionBench: cannot write %s: %s\n", path.c_str(), exporter->GetLastErrorString());
        static_cast<void>(manager.DestroyExporter(exporter));
        if (!written)
            return false;
    }
    return true;
}

bool ReadFiles(const Format& format, const std::string& stem)
{
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
    for (const MotionFile& file : format.files) {
        YMoxImporter* importer = manager.CreateImporter();
        const std::string path = FilePath(stem, file.extension);
        importer->SetFileFormat(file.reader);
        const bool read = importer->Initialize(path.c_str()) && importer->Import(scene, options.get());
        if (!read)
            std::fprintf(stderr, "MotionBench: cannot read %s: %s\n", path.c_str(), importer->GetLastErrorString());
        static_cast<void>(manager.DestroyImporter(importer));
        if (!read)
            return false;
    }
    return true;
}

double FilesBytes(const Format& format, const std::string& stem)
{
    double bytes = 0;
    for (const MotionFile& file : format.files)
        bytes += bench::FileBytes(FilePath(stem, file.extension));
    return bytes;
}

// --- figures, each in a fresh process --------------------------------------------------------

using Figure = bench::FigureRun;

// "write_<format>[_tenth]": the capture built (not timed), then written.
Figure MeasureWrite(const Format& format, int frames, const std::string& stem)
{
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    YMoxNode* root = scene ? BuildCapture(manager, *scene, frames) : nullptr;
    if (!root)
        return {};
    std::unique_ptr<YStreamOptionsMotion> options = CaptureOptions(root, frames);
    bench::MarkStep("build");
    bool written = false;
    const double seconds = bench::BestOf(1, [&] { written = WriteFiles(manager, *scene, *options, format, stem); });
    bench::MarkStep("step");
    return written ? Figure{seconds, FilesBytes(format, stem)} : Figure{};
}

// "read_<format>[_tenth]": the files the matching write left, read back.
Figure MeasureRead(const Format& format, const std::string& stem)
{
    bench::MarkStep("before");
    bool read = false;
    const double seconds = bench::BestOf(1, [&] { read = ReadFiles(format, stem); });
    bench::MarkStep("step");
    return read ? Figure{seconds, FilesBytes(format, stem)} : Figure{};
}

// The numbers of the anchors: the capture's swings, as many as the format's
// frames hold.
std::vector<double> AnchorNumbers(const Format& format, int frames)
{
    std::vector<double> numbers(static_cast<size_t>(format.numbersPerFrame) * static_cast<size_t>(frames));
    for (size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = Swing(static_cast<int>(i % kJoints), static_cast<int>(i % 3), static_cast<int>(i / kJoints));
    return numbers;
}

// "to_chars_<format>": every number written fixed with six decimals and a
// blank into a 64 KiB buffer, used again whenever it is full.
Figure MeasureToChars(const Format& format, int frames)
{
    const std::vector<double> numbers = AnchorNumbers(format, frames);
    std::vector<char> buffer(1 << 16);
    double bytes = 0;
    const double seconds = bench::BestOf(1, [&] {
        char* p = buffer.data();
        char* const end = buffer.data() + buffer.size();
        for (double v : numbers) {
            if (end - p < 64) {
                bytes += static_cast<double>(p - buffer.data());
                p = buffer.data();
            }
            p = std::to_chars(p, end, v, std::chars_format::fixed, 6).ptr;
            *p++ = ' ';
        }
        bytes += static_cast<double>(p - buffer.data());
    });
    benchmark::DoNotOptimize(buffer.data());
    return {seconds, bytes};
}

// "from_chars_<format>": the same numbers' text (made untimed) read back.
Figure MeasureFromChars(const Format& format, int frames)
{
    const std::vector<double> numbers = AnchorNumbers(format, frames);
    std::string text;
    text.reserve(numbers.size() * 11);
    char number[64];
    for (double v : numbers) {
        text.append(number, std::to_chars(number, number + sizeof number, v, std::chars_format::fixed, 6).ptr);
        text += ' ';
    }
    double sum = 0;
    const double seconds = bench::BestOf(1, [&] {
        const char* p = text.data();
        const char* const end = text.data() + text.size();
        while (p < end) {
            double v = 0;
            p = std::from_chars(p, end, v).ptr + 1;
            sum += v;
        }
    });
    benchmark::DoNotOptimize(sum);
    return {seconds, static_cast<double>(text.size())};
}

Figure Measure(const std::string& figure)
{
    const size_t split = figure.find('_');
    const std::string kind = figure.substr(0, split);
    std::string rest = split == std::string::npos ? "" : figure.substr(split + 1);
    const bool tenth = rest.size() > 6 && rest.compare(rest.size() - 6, 6, "_tenth") == 0;
    if (tenth)
        rest.erase(rest.size() - 6);
    const Format* format = FindFormat(rest);
    if (!format)
        return {};
    const int frames = tenth ? kFrames / kScaleDivisor : kFrames;
    const std::string stem = std::string(format->name) + (tenth ? "_tenth" : "");
    if (kind == "write")
        return MeasureWrite(*format, frames, stem);
    if (kind == "read")
        return MeasureRead(*format, stem);
    if (kind == "tochars")
        return MeasureToChars(*format, frames);
    if (kind == "fromchars")
        return MeasureFromChars(*format, frames);
    return {};
}

void RemoveFiles()
{
    for (const Format& format : Formats())
        for (const char* stem : {"", "_tenth"})
            for (const MotionFile& file : format.files)
                std::remove(FilePath(std::string(format.name) + stem, file.extension).c_str());
}

// --- summaries ---------------------------------------------------------------------------------

int ReportFigures(const std::string& self, int rounds)
{
    std::vector<std::string> figures;
    for (const Format& f : Formats())
        for (const char* kind : {"write_", "tochars_", "read_", "fromchars_"})
            figures.push_back(kind + std::string(f.name));
    const bench::FreshRounds runs = bench::RunFreshRounds(self, "MotionBench", figures, rounds);
    std::printf("Motion formats: %d joints, %d frames at %g frames per second, written and read through the "
                "front ends; medians of %d rounds, each figure in a fresh process (%s)\n",
                kJoints, kFrames, kFrameRate, rounds, bench::RatioNote());
    size_t i = 0;
    for (const Format& f : Formats()) {
        const double write = bench::Median(runs.seconds[i]), toChars = bench::Median(runs.seconds[i + 1]);
        const double read = bench::Median(runs.seconds[i + 2]), fromChars = bench::Median(runs.seconds[i + 3]);
        const double bytes = bench::Median(runs.bytes[i]);
        std::printf("  %s: %.1f MB in its files; anchors of %d numbers a frame: to_chars %.3f s, from_chars %.3f s\n",
                    f.name, bytes / 1e6, f.numbersPerFrame, toChars, fromChars);
        if (write <= 0 || read <= 0)
            std::printf("  %-13s the format did not write and read back (see the errors above)\n", f.name);
        const std::string writeLabel = std::string(f.name) + " write";
        const std::string readLabel = std::string(f.name) + " read";
        bench::PrintTarget(writeLabel.c_str(), {"writer", write}, {"to_chars", toChars}, "s", 3, bench::AtMost(4));
        bench::PrintTarget(readLabel.c_str(), {"reader", read}, {"from_chars", fromChars}, "s", 3,
                           bench::AtMost(4));
        i += 4;
    }
    return 0;
}

int ReportInstructions(const std::string& self)
{
    std::printf("Motion formats: instructions under callgrind, %d frames over %d (%s)\n", kFrames,
                kFrames / kScaleDivisor, bench::RatioNote());
    std::vector<std::string> figures;
    for (const Format& f : Formats())
        for (const char* kind : {"write_", "read_"})
            figures.push_back(kind + std::string(f.name));
    return bench::ReportStepGrowth(self, "MotionBench", figures, "frames");
}

} // namespace

int main(int argc, char** argv)
{
    const bench::FigureProgram program = {"MotionBench",   kFilesVariable,       "motion",
                                          &Measure, &ReportFigures,       &ReportInstructions,
                                          &RemoveFiles};
    return bench::RunFigureProgram(argc, argv, program);
}
