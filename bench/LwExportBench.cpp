// The plug-in's export road on a large host scene, each figure measured in a
// fresh process, medians of rounds:
//
//   LwExportBench [--rounds=N]   (default 3)
//   LwExportBench --instructions (growth in instructions, under callgrind)
//   LwExportBench --figure=NAME  (one figure: export, writer, items, items10)
//
// The host scene, in the stand-in host: an object of kQuads quads (a grid of
// kColumns x kRows) on one surface whose colour texture is mapped through a
// UV map with a UV per point (so that the export writes UVs), a weight map
// over every point through which one bone deforms it, and kItems animated
// nulls in a four-way tree, each with position and rotation envelopes of
// kKeys TCB keys per channel. The export runs in-process as the module's
// server runs it in a silent export: LwSceneExporter Init,
// SetInteractive(false) and Export with every content flag, from Init to
// the written (binary) file.
//
// Anchor from the same run: the library's own native writer (binary, file
// version 6000) writing the scene the export built, from open to close,
// after an untimed export in the same process. The export converts the host
// scene and then writes it much as the anchor does, so its time over the
// anchor's is at most 2: the conversion costs at most as much again as the
// write. The rates are printed as MB/s of each file, and quads per second.
//
// Scaling: the nulls alone (no object), kItems against ten times as many,
// the whole export each. Wall time at two sizes also measures the machine,
// so the target is held on instructions: --instructions runs both exports
// under callgrind (valgrind) and prints their instructions and growth, at
// most 12 for ten times the items, with the wall times of fresh runs beside.
//
// The files go to /dev/shm (memory) unless TMPDIR names a folder, so that
// the figures measure the export, not the shared disk (the native file's
// safe save flushes it when it closes). Right before each timed step the
// process writes and removes a scratch file larger than the output, so
// that first use of file pages does not swamp the export and anchor alike.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define LW_EXPORT_BENCH_STEP_MARKS 1
#endif

#include "bench/BenchSupport.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "kernel/YImage.h"
#include "kernel/YImageTiff.h"
#include "plugin/LwEnvelopeKeys.h"
#include "plugin/LwObjectManager.h"
#include "plugin/LwRequestOptions.h"
#include "plugin/LwSceneExporter.h"
#include "plugin/standin/LwStandinHost.h"

namespace {

constexpr int kColumns = 500;
constexpr int kRows = 400;
constexpr int kQuads = kColumns * kRows;
constexpr int kItems = 1000;
constexpr int kItemGrowth = 10;
constexpr int kKeys = 10;
constexpr const char* kTakeName = "Bench";
constexpr const char* kObjectFile = "Objects/Grid.geo";

constexpr uint32_t kMapUV = LwFourCode('T', 'X', 'U', 'V');
constexpr uint32_t kMapWeight = LwFourCode('W', 'G', 'H', 'T');
constexpr uint32_t kFace = LwFourCode('F', 'A', 'C', 'E');
constexpr int kProjectionUV = 5;
constexpr int kImageSide = 16;

// File bytes warmed before a timed step: several times the export's file.
constexpr size_t kWarmBytes = size_t(256) << 20;

// Under callgrind, writes out the instructions since the last mark as a dump
// named after the step; elsewhere (and without callgrind's header) nothing.
void MarkStep(const char* step)
{
#ifdef LW_EXPORT_BENCH_STEP_MARKS
    CALLGRIND_DUMP_STATS_AT(step);
#else
    (void)step;
#endif
}

// Writes and removes a scratch file of about that many bytes, so that the
// file pages the timed step takes are ones the system has just used.
void WarmFilePages(size_t bytes)
{
    const std::string path = bench::ScratchFile("warm.bin");
    std::vector<char> chunk(size_t(1) << 20, 'w');
    std::FILE* f = std::fopen(path.c_str(), "wb");
    for (size_t done = 0; f && done < bytes; done += chunk.size())
        std::fwrite(chunk.data(), 1, chunk.size(), f);
    if (f)
        std::fclose(f);
    std::remove(path.c_str());
}

double FileBytes(const std::string& path)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0.0 : static_cast<double>(size);
}

// --- the host scene ------------------------------------------------------------------------

// A small checker picture in the host's image list and, under the same
// name, as a TIFF file the exporter can embed.
LwImageId AddImage(LwStandinSceneValues& scene, const std::string& path)
{
    YImage picture;
    if (!picture.Init(kImageSide, kImageSide, true, YImage::ePixelRGB, 3))
        return nullptr;
    LwStandinImage& image = scene.images.emplace_back();
    image.fileName = path;
    image.width = image.height = kImageSide;
    image.loaded = true;
    image.rgba.assign(size_t(kImageSide) * kImageSide * 4, 1.0f);
    std::fill(picture.GetPixels(), picture.GetPixels() + kImageSide * kImageSide * 3, 200);
    if (!WriteTiffImage(YString(path.c_str()), false, picture))
        return nullptr;
    return reinterpret_cast<LwImageId>(&image);
}

void AddGridMesh(LwStandinMesh& mesh, LwStandinSceneValues& scene)
{
    const int across = kColumns + 1;
    mesh.points.reserve(size_t(across) * (kRows + 1));
    for (int row = 0; row <= kRows; ++row)
        for (int column = 0; column < across; ++column)
            mesh.points.push_back({column * 0.01f, row * 0.01f, 0.0f});
    mesh.polygons.resize(kQuads);
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            LwStandinPolygon& quad = mesh.polygons[size_t(row) * kColumns + column];
            const int corner = row * across + column;
            quad.points = {corner, corner + 1, corner + across + 1, corner + across};
            quad.type = kFace;
            quad.surface = "Default";
        }
    LwStandinVertexMap& uv = mesh.maps.emplace_back();
    uv.name = scene.MapName(kMapUV, "UV");
    uv.dimension = 2;
    LwStandinVertexMap& weight = mesh.maps.emplace_back();
    weight.name = scene.MapName(kMapWeight, "Weight");
    weight.dimension = 1;
    for (int point = 0, count = int(mesh.points.size()); point < count; ++point) {
        const int row = point / across, column = point % across;
        uv.values.emplace_hint(uv.values.end(), point,
                               std::vector<float>{float(column) / kColumns, float(row) / kRows});
        weight.values.emplace_hint(weight.values.end(), point, std::vector<float>{float(column) / kColumns});
    }
}

// The large object, its textured surface and a bone that deforms it
// through the weight map.
bool AddLargeObject(LwStandinHost& host, const std::string& imagePath)
{
    LwStandinItems& items = host.Items();
    LwStandinSceneValues& scene = items.Scene();
    const LwImageId image = AddImage(scene, imagePath);
    if (!image)
        return false;
    const LwItemId object = items.Add(kLwItemObject, "Grid");
    LwStandinItemValues& values = items.Values(object);
    values.fileName = kObjectFile;
    values.mesh = std::make_unique<LwStandinMesh>();
    AddGridMesh(*values.mesh, scene);
    LwStandinSurface& surface = scene.surfaces.emplace_back();
    surface.name = "Default";
    surface.objectFile = kObjectFile;
    surface.channels["BaseColor"] = {0.7, 0.7, 0.7};
    surface.channels["Diffuse"] = {0.8, 0.0, 0.0};
    const auto* uvName = scene.MapName(kMapUV, "UV");
    surface.textures["BaseColor"].layers.push_back(
        {kProjectionUV, image, reinterpret_cast<LwVertexMapId>(const_cast<LwStandinMapName*>(uvName))});
    const LwItemId bone = items.Add(kLwItemBone, "Bone", object);
    LwStandinItemValues& boneValues = items.Values(bone);
    boneValues.restLength = 2.0;
    boneValues.weightMap = "Weight";
    return true;
}

// Nulls in a four-way tree, each with position and rotation keys.
void AddAnimatedNulls(LwStandinHost& host, int count)
{
    static const char* const kChannels[] = {"Position.X", "Position.Y", "Position.Z",
                                            "Rotation.H", "Rotation.P", "Rotation.B"};
    LwStandinItems& items = host.Items();
    std::vector<LwItemId> ids;
    ids.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const LwItemId parent = i == 0 ? kLwNoItem : ids[size_t(i - 1) / 4];
        const LwItemId null = items.Add(kLwItemObject, "Null " + std::to_string(i), parent);
        ids.push_back(null);
        LwStandinChannelGroup& group = items.Values(null).channels;
        for (int c = 0; c < 6; ++c) {
            LwStandinChannel& channel = group.channels.emplace_back();
            channel.name = kChannels[c];
            for (int k = 0; k < kKeys; ++k) {
                LwStandinKey& key = channel.envelope.keys.emplace_back();
                key.time = k / 24.0;
                key.value = 0.1 * ((i + c + k) % 7);
                key.shape = kLwShapeTCB;
            }
        }
    }
}

// --- figures -------------------------------------------------------------------------------

struct Result {
    double seconds = 0.0;
    double bytes = 0.0;
};

// The export of the host scene into the file: Init, silent, Export; 0
// seconds when it failed (and why on stderr).
double TimedExport(LwStandinHost& host, LwSceneExporter& exporter, const std::string& path)
{
    WarmFilePages(kWarmBytes);
    MarkStep("setup");
    const bench::Clock::time_point start = bench::Clock::now();
    const bool initialised = exporter.Init(host.Global(), host.Local());
    exporter.SetInteractive(false);
    const int result = initialised ? exporter.Export(kLwExportEverything, path.c_str(), kTakeName) : -1;
    const double seconds = bench::SecondsSince(start);
    MarkStep("export");
    const std::vector<LwStandinLogEntry> errors = host.LogOf(LwStandinEvent::Error);
    if (result != 1 || !errors.empty()) {
        std::fprintf(stderr, "LwExportBench: the export answered %d: %s%s\n", result,
                     exporter.GetError().GetLastErrorString(), errors.empty() ? "" : errors.front().text.c_str());
        return 0.0;
    }
    return seconds;
}

// The scene the export built, written again by the native writer.
double TimedWrite(LwSceneExporter& exporter, const std::string& path)
{
    YMoxWriterMox6 writer(exporter.GetManager(), nullptr);
    writer.SetFileFormat(YMoxWriterMox6::eFormatBinary);
    std::unique_ptr<YStreamOptionsMox> options = YStreamOptionsMox::Create();
    WarmFilePages(kWarmBytes);
    const bench::Clock::time_point start = bench::Clock::now();
    const bool written = writer.Open(path.c_str()) && writer.Write(exporter.GetScene(), options.get()) &&
                         writer.GetLastErrorID() == -1 && writer.Close();
    const double seconds = bench::SecondsSince(start);
    if (!written) {
        std::fprintf(stderr, "LwExportBench: %s\n", writer.GetLastErrorString());
        return 0.0;
    }
    return seconds;
}

// One figure: "export" (the large scene exported), "writer" (its scene
// written again by the native writer), "items" and "items10" (the nulls
// alone, kItems and ten times as many, exported).
Result Measure(const std::string& figure)
{
    const bool large = figure == "export" || figure == "writer";
    const int items = figure == "items10" ? kItems * kItemGrowth : kItems;
    const std::string image = bench::ScratchFile("grid.tif");
    const std::string path = bench::ScratchFile("export_" + figure + ".mox");
    Result r;
    {
        LwStandinHost host;
        if (large && !AddLargeObject(host, image))
            return {};
        AddAnimatedNulls(host, items);
        LwSceneExporter exporter;
        r.seconds = TimedExport(host, exporter, path);
        r.bytes = FileBytes(path);
        if (r.seconds > 0 && figure == "writer") {
            const std::string again = bench::ScratchFile("writer.mox");
            r.seconds = TimedWrite(exporter, again);
            r.bytes = FileBytes(again);
            std::remove(again.c_str());
        }
    }
    std::remove(path.c_str());
    std::remove(image.c_str());
    return r;
}

// --- the reports ---------------------------------------------------------------------------

std::string Self()
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

int ReportFigures(const std::string& self, int rounds)
{
    const std::vector<std::string> figures{"export", "writer", "items", "items10"};
    const bench::FreshRounds runs = bench::RunFreshRounds(self, "LwExportBench", figures, rounds);
    const auto sec = [&](size_t i) { return bench::Median(runs.seconds[i]); };
    const auto mb = [&](size_t i) { return bench::Median(runs.bytes[i]) / 1e6; };
    const auto rate = [&](size_t i) { return sec(i) > 0 ? mb(i) / sec(i) : 0.0; };
    std::printf("Plug-in export: an object of %d quads (UV map, weight map, one bone) and %d animated nulls (%d "
                "keys on each of 6 channels), exported in-process as a silent export; medians of %d rounds, each "
                "figure in a fresh process (%s)\n",
                kQuads, kItems, kKeys, rounds, bench::RatioNote());
    std::printf("  files: export %.1f MB, the writer's %.1f MB\n", mb(0), mb(1));
    bench::PrintRateTarget("export", {"export", rate(0)}, {"writer", rate(1)}, "MB/s", 1, bench::AtMost(2));
    if (sec(0) > 0 && sec(1) > 0)
        std::printf("  %-13s export %.3f s (%.2f M quads/s)   writer %.3f s (%.2f M quads/s)\n", "", sec(0),
                    kQuads / sec(0) / 1e6, sec(1), kQuads / sec(1) / 1e6);
    std::printf("  scaling: the nulls alone, %d against %d, wall time (the target is on instructions: "
                "--instructions)\n",
                kItems * kItemGrowth, kItems);
    if (sec(2) > 0 && sec(3) > 0)
        std::printf("  %-13s %d items %.3f s   %d items %.3f s   ratio %.2f\n", "items 10x", kItems * kItemGrowth,
                    sec(3), kItems, sec(2), sec(3) / sec(2));
    return sec(0) > 0 && sec(1) > 0 ? 0 : 1;
}

double CountInstructions(const std::string& self, const std::string& figure, const char*& failed)
{
    return bench::CountStepInstructions(self, figure, "export", failed);
}

int ReportInstructions(const std::string& self)
{
#ifndef LW_EXPORT_BENCH_STEP_MARKS
    std::printf("this program was built without valgrind/callgrind.h: its export is not marked\n");
    return 1;
#endif
    std::vector<double> small, large;
    for (int r = 0; r < 3; ++r) {
        double s = 0, b = 0;
        small.push_back(bench::ReadFreshRun(self, "items", {&s, &b}) ? s : 0.0);
        large.push_back(bench::ReadFreshRun(self, "items10", {&s, &b}) ? s : 0.0);
    }
    std::printf("Plug-in export: instructions of the export of %d animated nulls over %d under callgrind, wall "
                "time of fresh runs beside (medians of 3)\n",
                kItems * kItemGrowth, kItems);
    const char* failed = nullptr;
    const double full = CountInstructions(self, "items10", failed);
    const double tenth = failed ? -1 : CountInstructions(self, "items", failed);
    if (failed) {
        std::printf("no instruction counts: %s\n", failed);
        return 1;
    }
    bench::PrintTarget("items 10x", {"10x", full / 1e6}, {"1x", tenth / 1e6}, "M instr", 0, bench::AtMost(12));
    const double fullWall = bench::Median(large), tenthWall = bench::Median(small);
    if (fullWall > 0 && tenthWall > 0)
        std::printf("  %-13s 10x %.3f s   1x %.3f s   ratio %.2f  (wall)\n", "", fullWall, tenthWall,
                    fullWall / tenthWall);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string figure = bench::FigureArgument(argc, argv);
    if (!figure.empty()) {
        const Result r = Measure(figure);
        std::printf("%.9f %.0f\n", r.seconds, r.bytes);
        return r.seconds > 0 ? 0 : 1;
    }
    const char* tmp = std::getenv("TMPDIR");
    if ((!tmp || !*tmp) && std::filesystem::is_directory("/dev/shm"))
        setenv("TMPDIR", "/dev/shm", 1);
    bool instructions = false;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        instructions = instructions || std::strcmp(argv[i], "--instructions") == 0;
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
    }
    const std::string self = Self();
    return instructions ? ReportInstructions(self) : ReportFigures(self, rounds);
}
