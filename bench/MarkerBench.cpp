// The marker writers and readers on a long capture, each figure measured in
// a fresh process, medians of rounds:
//
//   MarkerBench [--rounds=N]     (default 3)
//   MarkerBench --instructions   (growth in instructions, under callgrind)
//
// The capture (samples/MarkerCapture.h): kMarkers selected markers keyed
// at every frame at 120 frames per second, a few occluded runs each. It is
// written as C3D and as TRC by the writer classes the format registry
// makes (with their default options: C3D in floats) and read back by the
// reader classes into a new scene. TRC takes kFrames frames; C3D holds at
// most 65,535 frames in a file, so it takes kC3dFrames.
//
// Anchors from the same run: for C3D, write(2) and read(2) of the bytes
// the C3D writer wrote (one call each, the file in memory beforehand); for
// TRC, std::to_chars (fixed, five decimals, into a memory buffer) and
// std::from_chars of as many numbers as its rows hold (frame number, time
// and three coordinates a marker). Targets on the library's time over its
// anchor's: each writer and reader at most 4 times its anchor's (at least
// a quarter of its speed).
// Growth: --instructions counts the instructions of each write and read
// under callgrind for the full frame count and for a tenth of it: ten times
// the frames take at most twelve times the instructions.
// The files go to /dev/shm (memory) unless TMPDIR names a folder.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "bench/BenchSupport.h"
#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YStreamOptionsMotion.h"
#include "kernel/YTime.h"
#include "samples/MarkerCapture.h"
#include "samples/MarkerFiles.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"

namespace {

constexpr int kMarkers = 100;
constexpr int kFrames = 100000;
constexpr int kC3dFrames = 60000;
constexpr int kScaleDivisor = 10;
constexpr double kFrameRate = 120.0;
// Decimals of the TRC anchor's numbers (the TRC writer's coordinates).
constexpr int kTrcDecimals = 5;

// What a format's anchor does with the same data.
enum class Anchor { eBytes, eNumbers };

struct Format {
    const char* name;
    int writer;
    int reader;
    int frames;
    Anchor anchor;
};

const std::vector<Format>& Formats()
{
    static const std::vector<Format> formats = {
        {"c3d", eWriterC3d, eReaderC3d, kC3dFrames, Anchor::eBytes},
        {"trc", eWriterTrc, eReaderTrc, kFrames, Anchor::eNumbers},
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
constexpr const char* kFilesVariable = "MOX_MARKER_BENCH_FILES";

std::string FilePath(const std::string& stem)
{
    const char* prefix = std::getenv(kFilesVariable);
    // The format's name is the extension: "c3d_tenth" becomes "_tenth.c3d".
    const size_t split = stem.find('_');
    const std::string extension = stem.substr(0, split);
    const std::string rest = split == std::string::npos ? "" : stem.substr(split);
    return std::string(prefix ? prefix : "/tmp/mox_marker_bench") + rest + "." + extension;
}

// --- figures, each in a fresh process --------------------------------------------------------

using Figure = bench::FigureRun;

// "write_<format>[_tenth]": the capture built (not timed), then written.
Figure MeasureWrite(const Format& format, int frames, const std::string& stem)
{
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    moxsamples::MarkerCaptureSettings settings;
    settings.markerCount = kMarkers;
    settings.frameCount = frames;
    settings.frameRate = kFrameRate;
    std::unique_ptr<moxsamples::MarkerCapture> capture;
    try {
        capture = std::make_unique<moxsamples::MarkerCapture>(manager, *scene, settings);
    } catch (const moxsamples::SceneBuildError& error) {
        std::fprintf(stderr, "MarkerBench: cannot build the capture: %s\n", error.what());
        return {};
    }
    bench::MarkStep("build");
    const std::string path = FilePath(stem);
    std::string error;
    const double seconds = bench::BestOf(1, [&] {
        error = moxsamples::WriteMarkerFile(manager, *scene, format.writer, path, YTime(0), frames, kFrameRate);
    });
    bench::MarkStep("step");
    if (!error.empty()) {
        std::fprintf(stderr, "MarkerBench: %s: %s\n", format.name, error.c_str());
        return {};
    }
    return {seconds, bench::FileBytes(path)};
}

// "read_<format>[_tenth]": the file the matching write left, read back into
// a new scene.
Figure MeasureRead(const Format& format, const std::string& stem)
{
    const std::string path = FilePath(stem);
    bench::MarkStep("before");
    std::string error;
    const double seconds = bench::BestOf(1, [&] {
        YMoxObjectManager manager;
        YMoxScene* scene = manager.CreateScene();
        error = moxsamples::ReadMarkerFile(manager, *scene, format.reader, path);
    });
    bench::MarkStep("step");
    if (!error.empty()) {
        std::fprintf(stderr, "MarkerBench: %s: %s\n", format.name, error.c_str());
        return {};
    }
    return {seconds, bench::FileBytes(path)};
}

// The numbers of a TRC file's rows: frame number, time, and each marker's
// position in millimetres.
std::vector<double> RowNumbers(int frames)
{
    std::vector<double> numbers;
    numbers.reserve(static_cast<size_t>(frames) * (2 + 3 * kMarkers));
    for (int f = 0; f < frames; ++f) {
        const double seconds = f / kFrameRate;
        numbers.push_back(f + 1);
        numbers.push_back(seconds);
        for (int m = 0; m < kMarkers; ++m) {
            const YVector4 p = moxsamples::MarkerCapture::PositionAt(m, seconds);
            numbers.insert(numbers.end(), {p.x * 10.0, p.y * 10.0, p.z * 10.0});
        }
    }
    return numbers;
}

// "tochars_<format>": every number written fixed with kTrcDecimals
// decimals and a tab into a 64 KiB buffer, used again whenever it is full.
Figure MeasureToChars(int frames)
{
    const std::vector<double> numbers = RowNumbers(frames);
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
            p = std::to_chars(p, end, v, std::chars_format::fixed, kTrcDecimals).ptr;
            *p++ = '\t';
        }
        bytes += static_cast<double>(p - buffer.data());
    });
    benchmark::DoNotOptimize(buffer.data());
    return {seconds, bytes};
}

// "fromchars_<format>": the same numbers' text (made untimed) read back.
Figure MeasureFromChars(int frames)
{
    const std::vector<double> numbers = RowNumbers(frames);
    std::string text;
    text.reserve(numbers.size() * 12);
    char number[64];
    for (double v : numbers) {
        text.append(number,
                    std::to_chars(number, number + sizeof number, v, std::chars_format::fixed, kTrcDecimals).ptr);
        text += '\t';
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
    const int frames = tenth ? format->frames / kScaleDivisor : format->frames;
    const std::string stem = std::string(format->name) + (tenth ? "_tenth" : "");
    if (kind == "write")
        return MeasureWrite(*format, frames, stem);
    if (kind == "read")
        return MeasureRead(*format, stem);
    if (kind == "writebytes")
        return bench::MeasureWriteAnchor(FilePath(stem));
    if (kind == "readbytes")
        return bench::MeasureReadAnchor(FilePath(stem));
    if (kind == "tochars")
        return MeasureToChars(frames);
    if (kind == "fromchars")
        return MeasureFromChars(frames);
    return {};
}

void RemoveFiles()
{
    for (const Format& format : Formats())
        for (const char* tenth : {"", "_tenth"})
            std::remove(FilePath(std::string(format.name) + tenth).c_str());
}

// --- summaries ---------------------------------------------------------------------------------

// The anchors' figure kinds (write side, read side) and names.
struct AnchorNames {
    const char* writeKind;
    const char* readKind;
    const char* writeName;
    const char* readName;
};

AnchorNames NamesOf(Anchor anchor)
{
    return anchor == Anchor::eBytes ? AnchorNames{"writebytes_", "readbytes_", "write(2)", "read(2)"}
                                    : AnchorNames{"tochars_", "fromchars_", "to_chars", "from_chars"};
}

int ReportFigures(const std::string& self, int rounds)
{
    std::vector<std::string> figures;
    for (const Format& f : Formats()) {
        const AnchorNames names = NamesOf(f.anchor);
        for (const char* kind : {"write_", names.writeKind, "read_", names.readKind})
            figures.push_back(kind + std::string(f.name));
    }
    const bench::FreshRounds runs = bench::RunFreshRounds(self, "MarkerBench", figures, rounds);
    std::printf("Marker formats: %d markers at %g frames per second, written and read by the registry's classes; "
                "medians of %d rounds, each figure in a fresh process (%s)\n",
                kMarkers, kFrameRate, rounds, bench::RatioNote());
    size_t i = 0;
    int result = 0;
    for (const Format& f : Formats()) {
        const AnchorNames names = NamesOf(f.anchor);
        const double write = bench::Median(runs.seconds[i]), writeAnchor = bench::Median(runs.seconds[i + 1]);
        const double read = bench::Median(runs.seconds[i + 2]), readAnchor = bench::Median(runs.seconds[i + 3]);
        std::printf("  %s: %d frames, %.1f MB in its file; anchors: %s %.3f s, %s %.3f s\n", f.name, f.frames,
                    bench::Median(runs.bytes[i]) / 1e6, names.writeName, writeAnchor, names.readName, readAnchor);
        if (write <= 0 || read <= 0) {
            std::printf("  %-13s FAILED: the format did not write and read back (see the errors above)\n", f.name);
            result = 1;
        }
        const std::string writeLabel = std::string(f.name) + " write";
        const std::string readLabel = std::string(f.name) + " read";
        bench::PrintTarget(writeLabel.c_str(), {"writer", write}, {names.writeName, writeAnchor}, "s", 3,
                           bench::AtMost(4));
        bench::PrintTarget(readLabel.c_str(), {"reader", read}, {names.readName, readAnchor}, "s", 3,
                           bench::AtMost(4));
        i += 4;
    }
    return result;
}

int ReportInstructions(const std::string& self)
{
    std::printf("Marker formats: instructions under callgrind, full frame counts over a tenth of them (%s)\n",
                bench::RatioNote());
    std::vector<std::string> figures;
    for (const Format& f : Formats())
        for (const char* kind : {"write_", "read_"})
            figures.push_back(kind + std::string(f.name));
    return bench::ReportStepGrowth(self, "MarkerBench", figures, "frames");
}

} // namespace

int main(int argc, char** argv)
{
    const bench::FigureProgram program = {"MarkerBench",   kFilesVariable,       "marker",
                                          &Measure, &ReportFigures,       &ReportInstructions,
                                          &RemoveFiles};
    return bench::RunFigureProgram(argc, argv, program);
}
