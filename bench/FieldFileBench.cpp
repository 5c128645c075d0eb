// Field file throughput on a scene-like file, each figure beside an anchor
// measured in the same run:
//
//   FieldFileBench [--benchmark_filter=...]
//
// With MOX_BENCH_SUMMARY_ONLY set in the environment the memory and
// scaling reports after the summary are left out.
//
// The file: thousands of object blocks ("Model"), each with a nested
// property block of named fields and a nested layer block, and long numeric
// arrays (vertices, polygon indices, normals) that make about 60% of the
// bytes. The reader works as an importer does: it enters every block, reads
// each field by name, copies the arrays out and returns to the parent.
//
// Anchors:
// - binary read: the warm file read as cat reads it (unbuffered 128 KiB
//   reads into one reused buffer);
// - ASCII read: std::from_chars over the same numbers, held in memory as
//   one comma-separated text;
// - binary write: the same bytes written with one unbuffered write.
// Each rate is bytes of the file per second. After the runs the program
// prints one line per target (figure, anchor, ratio, met or not), the memory
// held while reading and how time grows with the file.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "fileio/native/YMoxFieldFile.h"

namespace {

constexpr int kObjects = 4500;   // about 55 MB binary
constexpr int kProperties = 50;  // named fields of each property block
constexpr int kVertices = 300;   // doubles (x, y, z of 100 points)
constexpr int kIndices = 400;    // integers
constexpr int kNormals = 300;    // doubles

std::string BenchFile(bool binary, int objects = kObjects)
{
    return bench::ScratchFile(std::string(binary ? "mox_scene_b" : "mox_scene_a") +
                              (objects == kObjects ? "" : "_" + std::to_string(objects)) + ".mox");
}

const char* Encoding(bool binary)
{
    return binary ? "binary" : "ascii";
}

using bench::Clock;

// Bytes per second of each benchmark (all its iterations), for the summary.
std::map<std::string, double> gRates;

void Record(benchmark::State& state, const std::string& name, int64_t bytesPerRun, Clock::time_point start)
{
    const double seconds = bench::SecondsSince(start);
    const int64_t bytes = static_cast<int64_t>(state.iterations()) * bytesPerRun;
    if (seconds > 0)
        gRates[name] = static_cast<double>(bytes) / seconds;
    state.SetBytesProcessed(bytes);
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int64_t FileSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<int64_t>(in.tellg()) : 0;
}

// --- the scene --------------------------------------------------------------

const char* const kPropertyNames[5] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling", "Visibility",
                                       "Color"};

void WriteScene(YMoxFieldFile& f, int objects)
{
    std::string name;
    for (int o = 0; o < objects; ++o) {
        name = "Model::Mesh" + std::to_string(o);
        f.FieldWriteObjectBegin("Model", name.c_str(), "Mesh");
        f.FieldWriteBegin("Version");
        f.FieldWriteInt(232);
        f.FieldWriteEnd();
        f.FieldWriteBegin("Properties");
        f.FieldWriteBlockBegin();
        for (int p = 0; p < kProperties; ++p) {
            f.FieldWriteBegin("Property");
            f.FieldWriteString(kPropertyNames[p % 5]);
            f.FieldWriteString("Vector3D");
            f.FieldWriteString("A+");
            f.FieldWriteDouble(o * 0.5 + p);
            f.FieldWriteDouble(-0.25 * p);
            f.FieldWriteDouble(1.0 / (p + 1));
            f.FieldWriteEnd();
        }
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
        f.FieldWriteBegin("Shading");
        f.FieldWriteChar('Y');
        f.FieldWriteEnd();
        f.FieldWriteBegin("Culling");
        f.FieldWriteString("CullingOff");
        f.FieldWriteEnd();
        f.FieldWriteBegin("Vertices");
        for (int k = 0; k < kVertices; ++k)
            f.FieldWriteDouble(o + k * 0.013671875);
        f.FieldWriteEnd();
        f.FieldWriteBegin("PolygonVertexIndex");
        for (int k = 0; k < kIndices; ++k)
            f.FieldWriteInt(k % 4 == 3 ? -(k / 4) - 1 : k / 4 + o);
        f.FieldWriteEnd();
        f.FieldWriteBegin("LayerElementNormal");
        f.FieldWriteInt(0);
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("Version");
        f.FieldWriteInt(101);
        f.FieldWriteEnd();
        f.FieldWriteBegin("MappingInformationType");
        f.FieldWriteString("ByPolygonVertex");
        f.FieldWriteEnd();
        f.FieldWriteBegin("Normals");
        for (int k = 0; k < kNormals; ++k)
            f.FieldWriteDouble(k * -0.0078125 + 0.5);
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
        f.FieldWriteObjectEnd();
    }
}

// Reads the scene as an importer does; returns a checksum so that nothing
// is optimised away.
double ReadScene(YMoxFieldFile& f, void (*probe)() = nullptr)
{
    double sum = 0;
    std::vector<double> vertices, normals;
    std::vector<int32_t> indices;
    while (f.FieldReadBegin("Model")) {
        sum += static_cast<double>(std::string(f.FieldReadString()).size());
        if (f.FieldReadBlockBegin()) {
            sum += static_cast<double>(std::string(f.FieldReadNamedString("Type", "")).size());
            sum += f.FieldReadNamedInt("Version", 0);
            if (f.FieldReadBegin("Properties") && f.FieldReadBlockBegin()) {
                if (probe)
                    probe();
                while (f.FieldReadBegin("Property")) {
                    sum += static_cast<double>(f.FieldReadString()[0]);
                    sum += static_cast<double>(f.FieldReadString()[0]);
                    sum += static_cast<double>(f.FieldReadString()[0]);
                    sum += f.FieldReadDouble() + f.FieldReadDouble() + f.FieldReadDouble();
                    f.FieldReadEnd();
                }
                f.FieldReadBlockEnd();
            }
            f.FieldReadEnd();
            sum += f.FieldReadNamedChar("Shading", 0);
            sum += static_cast<double>(std::string(f.FieldReadNamedString("Culling", "")).size());
            // Each array's count from the selected field; the named read
            // takes the same occurrence again (selecting does not move the
            // cursor).
            if (f.FieldReadBegin("Vertices"))
                vertices.resize(static_cast<size_t>(f.FieldReadGetValueCount()));
            f.FieldReadNamedDoubleArray("Vertices", vertices.data(), nullptr, static_cast<int>(vertices.size()));
            if (f.FieldReadBegin("PolygonVertexIndex"))
                indices.resize(static_cast<size_t>(f.FieldReadGetValueCount()));
            f.FieldReadNamedIntArray("PolygonVertexIndex", indices.data(), nullptr, static_cast<int>(indices.size()));
            if (f.FieldReadBegin("LayerElementNormal") && f.FieldReadBlockBegin()) {
                sum += f.FieldReadNamedInt("Version", 0);
                sum += static_cast<double>(std::string(f.FieldReadNamedString("MappingInformationType", "")).size());
                if (f.FieldReadBegin("Normals"))
                    normals.resize(static_cast<size_t>(f.FieldReadGetValueCount()));
                f.FieldReadNamedDoubleArray("Normals", normals.data(), nullptr, static_cast<int>(normals.size()));
                f.FieldReadBlockEnd();
            }
            f.FieldReadEnd();
            if (!vertices.empty())
                sum += vertices.front() + vertices.back();
            if (!indices.empty())
                sum += indices.front() + indices.back();
            if (!normals.empty())
                sum += normals.front() + normals.back();
        }
        f.FieldReadBlockEnd();
        f.FieldReadEnd();
    }
    return sum;
}

void Write(bool binary, int objects = kObjects)
{
    YMoxFieldFile f;
    if (!f.ProjectCreate(BenchFile(binary, objects).c_str(), binary)) {
        std::fprintf(stderr, "create failed: %s\n", f.GetLastErrorString());
        std::exit(1);
    }
    WriteScene(f, objects);
    if (!f.ProjectClose()) {
        std::fprintf(stderr, "write failed: %s\n", f.GetLastErrorString());
        std::exit(1);
    }
}

double Read(bool binary, int objects = kObjects)
{
    YMoxFieldFile f;
    if (!f.ProjectOpen(BenchFile(binary, objects).c_str())) {
        std::fprintf(stderr, "open failed: %s\n", f.GetLastErrorString());
        std::exit(1);
    }
    const double sum = ReadScene(f);
    if (f.GetLastErrorID() != -1) {
        std::fprintf(stderr, "read failed: %s\n", f.GetLastErrorString());
        std::exit(1);
    }
    return sum;
}

void EnsureFile(bool binary)
{
    if (FileSize(BenchFile(binary)) == 0)
        Write(binary);
}

// --- benchmarks -----------------------------------------------------------------

void BM_Write(benchmark::State& state, bool binary)
{
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
        Write(binary);
    Record(state, std::string("write ") + Encoding(binary), FileSize(BenchFile(binary)), start);
}

void BM_Read(benchmark::State& state, bool binary)
{
    EnsureFile(binary);
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(Read(binary));
    Record(state, std::string("read ") + Encoding(binary), FileSize(BenchFile(binary)), start);
}

// Anchor of the binary read: the warm file read as cat reads it.
void BM_Cat(benchmark::State& state, bool binary)
{
    EnsureFile(binary);
    std::vector<char> buffer(128 << 10);
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        std::FILE* file = std::fopen(BenchFile(binary).c_str(), "rb");
        if (!file) {
            state.SkipWithError("the scene file cannot be opened");
            break;
        }
        std::setvbuf(file, nullptr, _IONBF, 0);
        size_t total = 0, n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0)
            total += n;
        std::fclose(file);
        benchmark::DoNotOptimize(total);
    }
    Record(state, std::string("cat ") + Encoding(binary), FileSize(BenchFile(binary)), start);
}

// The numbers of the ASCII file (every unquoted value that starts with a
// digit or a sign) as one comma-separated text.
std::string NumbersOfAsciiFile()
{
    const std::string text = ReadWhole(BenchFile(false));
    std::string numbers;
    numbers.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            i = text.find('"', i + 1);
            i = i == std::string::npos ? text.size() : i + 1;
        } else if (c == ';' || c == '\n') {
            // Comment lines and names hold no values.
            const size_t eol = text.find('\n', i + 1);
            const size_t colon = text.find(':', i + 1);
            i = c == ';' ? eol : (colon < eol ? colon + 1 : i + 1);
            if (i == std::string::npos)
                i = text.size();
        } else if ((c >= '0' && c <= '9') || c == '-') {
            size_t j = i;
            while (j < text.size() && text[j] != ',' && text[j] != '\n' && text[j] != ' ')
                ++j;
            numbers.append(text, i, j - i);
            numbers += ',';
            i = j;
        } else {
            ++i;
        }
    }
    return numbers;
}

// Anchor of the ASCII read: from_chars over the same numbers in memory.
void BM_FromChars(benchmark::State& state)
{
    EnsureFile(false);
    const std::string numbers = NumbersOfAsciiFile();
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        double sum = 0;
        const char* p = numbers.data();
        const char* end = p + numbers.size();
        while (p < end) {
            double v = 0;
            const auto r = std::from_chars(p, end, v);
            sum += v;
            p = r.ptr + 1;
        }
        benchmark::DoNotOptimize(sum);
    }
    Record(state, "from_chars", FileSize(BenchFile(false)), start);
}

// Anchor of the binary write: the same bytes with one unbuffered write.
void BM_WriteSyscall(benchmark::State& state)
{
    EnsureFile(true);
    const std::string bytes = ReadWhole(BenchFile(true));
    const std::string path = BenchFile(true) + ".copy";
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) {
            state.SkipWithError("the copy cannot be created");
            break;
        }
        std::setvbuf(file, nullptr, _IONBF, 0);
        benchmark::DoNotOptimize(std::fwrite(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
    }
    Record(state, "write(2)", static_cast<int64_t>(bytes.size()), start);
    std::remove(path.c_str());
}

BENCHMARK_CAPTURE(BM_Write, binary, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WriteSyscall)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Read, binary, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Cat, binary, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Write, ascii, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Read, ascii, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FromChars)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Cat, ascii, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// --- summary ----------------------------------------------------------------------

double Rate(const std::string& name)
{
    const auto it = gRates.find(name);
    return it == gRates.end() ? 0.0 : it->second / 1e6; // MB/s
}

// A rate of ours (named `name`, measured as `figure`) beside its anchor's.
void PrintRate(const char* label, const char* name, const char* figure, const char* anchorName, const char* anchor)
{
    bench::PrintTarget(label, {name, Rate(figure)}, {anchorName, Rate(anchor)}, "MB/s", 0, bench::AtLeast(0.5));
}

void PrintSummary()
{
    std::printf("\nSummary (MB/s of the file, this run; each figure beside its anchor):\n");
    PrintRate("binary read", "reader", "read binary", "cat", "cat binary");
    PrintRate("ascii read", "reader", "read ascii", "from_chars", "from_chars");
    PrintRate("binary write", "writer", "write binary", "write(2)", "write(2)");
    if (Rate("write ascii") > 0)
        std::printf("  %-13s %8.0f MB/s   (no target; cat of the ASCII file %.0f MB/s)\n", "ascii write",
                    Rate("write ascii"), Rate("cat ascii"));
}

// Bytes of heap the process holds (small blocks in use plus mapped large
// blocks). Freed memory does not count, so the growth over a read is what
// the reader holds; the file's own bytes (read into pages outside the heap) are added to it.
int64_t HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

int64_t gPeak = 0;
void Probe()
{
    gPeak = std::max(gPeak, HeapBytes());
}

void ReportReadMemory(bool binary)
{
    EnsureFile(binary);
    const int64_t before = HeapBytes();
    gPeak = before;
    {
        YMoxFieldFile f;
        f.ProjectOpen(BenchFile(binary).c_str());
        Probe();
        ReadScene(f, Probe);
        Probe();
    }
    const double size = static_cast<double>(FileSize(BenchFile(binary)));
    const double heap = static_cast<double>(gPeak - before);
    // Held while reading: the reader's heap growth plus the file's bytes.
    bench::PrintTarget((std::string(Encoding(binary)) + " memory").c_str(), {"heap + file", (heap + size) / 1e6},
                       {"file", size / 1e6}, "MB", 1, bench::AtMost(2));
}

// A tenth of the objects against all of them: linear growth gives about 10.
void ReportScaling(bool binary)
{
    const int small = kObjects / 10;
    const double writeSmall = bench::BestOf(3, [&] { Write(binary, small); });
    const double writeFull = bench::BestOf(3, [&] { Write(binary, kObjects); });
    const double readSmall = bench::BestOf(3, [&] { benchmark::DoNotOptimize(Read(binary, small)); });
    const double readFull = bench::BestOf(3, [&] { benchmark::DoNotOptimize(Read(binary, kObjects)); });
    const std::string encoding = Encoding(binary);
    bench::PrintTarget((encoding + " write").c_str(), {"10x file", writeFull}, {"1x file", writeSmall}, "s", 3,
                       bench::AtMost(12));
    bench::PrintTarget((encoding + " read").c_str(), {"10x file", readFull}, {"1x file", readSmall}, "s", 3,
                       bench::AtMost(12));
    std::remove(BenchFile(binary, small).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarks(argc, argv, [] {
        PrintSummary();
        if (std::getenv("MOX_BENCH_SUMMARY_ONLY") == nullptr) {
            ReportReadMemory(true);
            ReportReadMemory(false);
            ReportScaling(true);
            ReportScaling(false);
        }
        std::remove(BenchFile(true).c_str());
        std::remove(BenchFile(false).c_str());
    });
}
