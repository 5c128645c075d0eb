// The geometry writers and readers on a large mesh, each figure measured in
// a fresh process, medians of rounds:
//
//   GeometryFormatBench [--rounds=N]     (default 3)
//   GeometryFormatBench --instructions   (growth in instructions, under callgrind)
//
// The mesh: a grid of kColumns x kRows quads (1,000,000), one control point
// per grid point, on one node below the scene's root. It is written
// through the exporter as OBJ, DXF and 3DS (the 3DS writer splits it into
// meshes of at most 65,535 points and faces) and each file is read back
// through the importer into a new scene.
//
// Anchors from the same run:
// - OBJ and DXF: std::to_chars (general form, six significant digits, into
//   a memory buffer) of the mesh's numbers, the three coordinates of each
//   point and the four corner numbers of each quad, and std::from_chars of
//   that text;
// - 3DS: write(2) of as many bytes as the writer's file holds, from memory
//   into a new file, and read(2) of that file into fresh pages.
// Targets on the library's time over its anchor's: the OBJ reader at most
// 4 times from_chars's (at least a quarter of its speed); the other lines
// are figures without a target.
// Growth: --instructions counts the instructions of each write and read
// under callgrind for the mesh and for a tenth of its rows: ten times the
// mesh takes at most twelve times the instructions.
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
#include "fileio/YMoxExporter.h"
#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YMoxImporter.h"
#include "fileio/YStreamOptionsGeometry.h"
#include "geometry/YMoxMesh.h"
#include "kernel/YVector.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

namespace {

constexpr int kColumns = 1000;
constexpr int kRows = 1000;
constexpr int kScaleDivisor = 10;

// A format: its name in figures, writer index, reader id, extension, and
// whether its anchors are text numbers (else bytes through write/read).
struct Format {
    const char* name;
    int writer;
    int reader;
    const char* extension;
    bool text;
};

const std::vector<Format>& Formats()
{
    static const std::vector<Format> formats = {
        {"obj", eWriterObj, eReaderObj, "obj", true},
        {"dxf", eWriterDxf, eReaderDxf, "dxf", true},
        {"3ds", eWriter3ds, eReader3ds, "3ds", false},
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
// files are, so that a read finds what the write before it left.
constexpr const char* kFilesVariable = "MOX_GEOMETRY_BENCH_FILES";

std::string FilePath(const std::string& stem, const char* extension)
{
    const char* prefix = std::getenv(kFilesVariable);
    return std::string(prefix ? prefix : "/tmp/mox_geometry_bench") + "_" + stem + "." + extension;
}

int PointOf(int column, int row) { return row * (kColumns + 1) + column; }

// A grid point: a gentle wave over the plane, centimetres.
YVector4 GridPoint(int column, int row)
{
    return YVector4(column * 0.5, 0.25 * ((column * 7 + row * 3) % 11), row * 0.5);
}

// The grid on a node below the scene's root; false when a step fails.
bool BuildGrid(YMoxObjectManager& manager, YMoxScene& scene, int rows)
{
    auto* mesh = static_cast<YMoxMesh*>(manager.CreateMesh());
    YMoxNode* node = manager.CreateNode("Grid");
    if (!mesh || !node || !scene.GetRootNode()->AddChild(node))
        return false;
    static_cast<void>(node->SetNodeAttribute(mesh));
    if (!mesh->InitControlPoints((kColumns + 1) * (rows + 1)))
        return false;
    YVector4* points = mesh->GetControlPoints();
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= kColumns; ++c)
            points[PointOf(c, r)] = GridPoint(c, r);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            mesh->BeginPolygon(-1);
            for (int corner : {PointOf(c, r), PointOf(c + 1, r), PointOf(c + 1, r + 1), PointOf(c, r + 1)})
                static_cast<void>(mesh->AddPolygon(corner, -1));
            mesh->EndPolygon();
        }
    return true;
}

// New read options of the format's class.
std::unique_ptr<YStreamOptions> ReadOptions(const Format& format)
{
    if (format.reader == eReaderObj)
        return YStreamOptionsObj::Create();
    if (format.reader == eReaderDxf)
        return YStreamOptionsDxf::Create();
    return YStreamOptions3ds::Create();
}

bool WriteFile(YMoxObjectManager& manager, YMoxScene& scene, const Format& format, const std::string& path)
{
    YMoxExporter* exporter = manager.CreateExporter();
    exporter->SetFileFormat(format.writer);
    bool written = exporter->Initialize(path.c_str());
    std::unique_ptr<YStreamOptions> options = written ? exporter->GetExportOptions() : nullptr;
    written = options && exporter->Export(&scene, options.get());
    if (!written)
        std::fprintf(stderr, "GeometryFormatBench: cannot write %s: %s\n", path.c_str(),
                     exporter->GetLastErrorString());
    static_cast<void>(manager.DestroyExporter(exporter));
    return written;
}

bool ReadFile(const Format& format, const std::string& path)
{
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    std::unique_ptr<YStreamOptions> options = ReadOptions(format);
    YMoxImporter* importer = manager.CreateImporter();
    importer->SetFileFormat(format.reader);
    const bool read = scene && importer->Initialize(path.c_str()) && importer->Import(scene, options.get());
    if (!read)
        std::fprintf(stderr, "GeometryFormatBench: cannot read %s: %s\n", path.c_str(),
                     importer->GetLastErrorString());
    static_cast<void>(manager.DestroyImporter(importer));
    return read;
}

// --- figures, each in a fresh process --------------------------------------------------------

using Measured = bench::FigureRun;

// "write_<format>[_tenth]": the grid built (not timed), then written.
Measured MeasureWrite(const Format& format, int rows, const std::string& path)
{
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    if (!scene || !BuildGrid(manager, *scene, rows))
        return {};
    bench::MarkStep("build");
    bool written = false;
    const double seconds = bench::BestOf(1, [&] { written = WriteFile(manager, *scene, format, path); });
    bench::MarkStep("step");
    return written ? Measured{seconds, bench::FileBytes(path)} : Measured{};
}

// "read_<format>[_tenth]": the file the matching write left, read back.
Measured MeasureRead(const Format& format, const std::string& path)
{
    bench::MarkStep("before");
    bool read = false;
    const double seconds = bench::BestOf(1, [&] { read = ReadFile(format, path); });
    bench::MarkStep("step");
    return read ? Measured{seconds, bench::FileBytes(path)} : Measured{};
}

// The grid's numbers as the text formats hold them: each point's three
// coordinates, then each quad's four corner numbers (1-based).
struct GridNumbers {
    std::vector<double> coordinates;
    std::vector<int> corners;
};
GridNumbers AnchorNumbers(int rows)
{
    GridNumbers numbers;
    numbers.coordinates.reserve(static_cast<size_t>(kColumns + 1) * static_cast<size_t>(rows + 1) * 3);
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= kColumns; ++c) {
            const YVector4 p = GridPoint(c, r);
            numbers.coordinates.insert(numbers.coordinates.end(), {p[0], p[1], p[2]});
        }
    numbers.corners.reserve(static_cast<size_t>(kColumns) * static_cast<size_t>(rows) * 4);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kColumns; ++c)
            for (int corner : {PointOf(c, r), PointOf(c + 1, r), PointOf(c + 1, r + 1), PointOf(c, r + 1)})
                numbers.corners.push_back(corner + 1);
    return numbers;
}

// Writes the numbers' text, each followed by a blank, into the buffer,
// used again whenever it is nearly full; each filled part is appended to
// text when one is given. Answers the bytes made.
double NumbersToChars(const GridNumbers& numbers, std::vector<char>& buffer, std::string* text)
{
    char* const begin = buffer.data();
    char* const end = begin + buffer.size();
    char* p = begin;
    double bytes = 0;
    auto flush = [&] {
        const size_t size = static_cast<size_t>(p - begin);
        bytes += static_cast<double>(size);
        if (text)
            text->append(begin, size);
        p = begin;
    };
    for (double v : numbers.coordinates) {
        if (end - p < 64)
            flush();
        p = std::to_chars(p, end, v, std::chars_format::general, 6).ptr;
        *p++ = ' ';
    }
    for (int v : numbers.corners) {
        if (end - p < 64)
            flush();
        p = std::to_chars(p, end, v).ptr;
        *p++ = ' ';
    }
    flush();
    return bytes;
}

// "tochars_<format>": the numbers into a 64 KiB buffer, used again when full.
Measured MeasureToChars(int rows)
{
    const GridNumbers numbers = AnchorNumbers(rows);
    std::vector<char> buffer(1 << 16);
    double bytes = 0;
    const double seconds = bench::BestOf(1, [&] { bytes = NumbersToChars(numbers, buffer, nullptr); });
    benchmark::DoNotOptimize(buffer.data());
    return {seconds, bytes};
}

// "fromchars_<format>": the same numbers' text (made untimed) read back.
Measured MeasureFromChars(int rows)
{
    const GridNumbers numbers = AnchorNumbers(rows);
    std::vector<char> buffer(1 << 16);
    std::string text;
    static_cast<void>(NumbersToChars(numbers, buffer, &text));
    const size_t coordinateCount = numbers.coordinates.size();
    double sum = 0;
    const double seconds = bench::BestOf(1, [&] {
        const char* p = text.data();
        const char* const end = text.data() + text.size();
        for (size_t i = 0; i < coordinateCount && p < end; ++i) {
            double v = 0;
            p = std::from_chars(p, end, v).ptr + 1;
            sum += v;
        }
        while (p < end) {
            int v = 0;
            p = std::from_chars(p, end, v).ptr + 1;
            sum += v;
        }
    });
    benchmark::DoNotOptimize(sum);
    return {seconds, static_cast<double>(text.size())};
}

Measured Measure(const std::string& figure)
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
    const int rows = tenth ? kRows / kScaleDivisor : kRows;
    const std::string path = FilePath(std::string(format->name) + (tenth ? "_tenth" : ""), format->extension);
    if (kind == "write")
        return MeasureWrite(*format, rows, path);
    if (kind == "read")
        return MeasureRead(*format, path);
    if (kind == "tochars")
        return MeasureToChars(rows);
    if (kind == "fromchars")
        return MeasureFromChars(rows);
    if (kind == "writebytes")
        return bench::MeasureWriteAnchor(path);
    if (kind == "readbytes")
        return bench::MeasureReadAnchor(path);
    return {};
}

void RemoveFiles()
{
    for (const Format& format : Formats())
        for (const char* stem : {"", "_tenth"})
            std::remove(FilePath(std::string(format.name) + stem, format.extension).c_str());
}

// --- summaries ---------------------------------------------------------------------------------

int ReportFigures(const std::string& self, int rounds)
{
    std::vector<std::string> figures;
    for (const Format& f : Formats()) {
        const std::vector<const char*> kinds = f.text ? std::vector<const char*>{"write_", "tochars_", "read_", "fromchars_"}
                                                      : std::vector<const char*>{"write_", "writebytes_", "read_",
                                                                                 "readbytes_"};
        for (const char* kind : kinds)
            figures.push_back(kind + std::string(f.name));
    }
    const bench::FreshRounds runs = bench::RunFreshRounds(self, "GeometryFormatBench", figures, rounds);
    std::printf("Geometry formats: a grid of %d x %d quads on one mesh, written and read through the front ends; "
                "medians of %d rounds, each figure in a fresh process (%s)\n",
                kColumns, kRows, rounds, bench::RatioNote());
    size_t i = 0;
    for (const Format& f : Formats()) {
        const double write = bench::Median(runs.seconds[i]), writeAnchor = bench::Median(runs.seconds[i + 1]);
        const double read = bench::Median(runs.seconds[i + 2]), readAnchor = bench::Median(runs.seconds[i + 3]);
        std::printf("  %s: %.1f MB in its file; anchors: %s %.3f s, %s %.3f s\n", f.name,
                    bench::Median(runs.bytes[i]) / 1e6, f.text ? "to_chars" : "write(2)", writeAnchor,
                    f.text ? "from_chars" : "read(2)", readAnchor);
        if (write <= 0 || read <= 0)
            std::printf("  %-13s the format did not write and read back (see the errors above)\n", f.name);
        const std::string writeLabel = std::string(f.name) + " write";
        const std::string readLabel = std::string(f.name) + " read";
        const char* writeName = f.text ? "to_chars" : "write(2)";
        const char* readName = f.text ? "from_chars" : "read(2)";
        std::printf("  %-13s writer %.3f s   %s %.3f s   ratio %.2f\n", writeLabel.c_str(), write, writeName,
                    writeAnchor, bench::CostRatio(write, writeAnchor));
        if (f.writer == eWriterObj)
            bench::PrintTarget(readLabel.c_str(), {"reader", read}, {readName, readAnchor}, "s", 3, bench::AtMost(4));
        else
            std::printf("  %-13s reader %.3f s   %s %.3f s   ratio %.2f\n", readLabel.c_str(), read, readName,
                        readAnchor, bench::CostRatio(read, readAnchor));
        i += 4;
    }
    return 0;
}

int ReportInstructions(const std::string& self)
{
    std::printf("Geometry formats: instructions under callgrind, %d rows of quads over %d (%s)\n", kRows,
                kRows / kScaleDivisor, bench::RatioNote());
    std::vector<std::string> figures;
    for (const Format& f : Formats())
        for (const char* kind : {"write_", "read_"})
            figures.push_back(kind + std::string(f.name));
    return bench::ReportStepGrowth(self, "GeometryFormatBench", figures, "mesh");
}

} // namespace

int main(int argc, char** argv)
{
    const bench::FigureProgram program = {"GeometryFormatBench",   kFilesVariable,       "geometry",
                                          &Measure, &ReportFigures,       &ReportInstructions,
                                          &RemoveFiles};
    return bench::RunFigureProgram(argc, argv, program);
}
