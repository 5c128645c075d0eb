// Field file throughput: writes and reads back a tree of about a million
// fields (mixed values, some long numeric arrays) in the binary and ASCII
// encodings, next to a plain fread of the same file.
//
//   FieldFileBench [--benchmark_filter=...]
//
// Each benchmark reports bytes_per_second for the file it handles. Two
// fread figures are given: "whole" reads the file into a newly allocated
// buffer of the file's size (what a reader that holds or walks the whole
// file pays, page faults included) and is the baseline the targets are
// measured against; "hot" reuses one 1 MB buffer that stays in cache and
// shows the limit of the copy alone. After the runs the program prints a
// summary against the targets, the memory held while reading (peak growth of
// the heap in use over a full read, probed at every model) and how time grows
// with the number of fields.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fileio/native/YMoxFieldFile.h"

namespace {

constexpr int kModels = 1000;
constexpr int kFieldsPerModel = 1000; // 1,000,000 fields in all
constexpr int kArrayLength = 2000;    // every 100th field is a long array

std::string BenchFile(bool binary, int models = kModels)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + (binary ? "/mox_bench_b" : "/mox_bench_a") +
           (models == kModels ? "" : "_" + std::to_string(models)) + ".mox";
}

using Clock = std::chrono::steady_clock;

// Bytes per second of each benchmark's last run (the one with the most
// iterations), for the summary.
std::map<std::string, double> gRates;

void Record(const std::string& name, int64_t bytes, Clock::duration elapsed)
{
    const double seconds = std::chrono::duration<double>(elapsed).count();
    if (seconds > 0)
        gRates[name] = static_cast<double>(bytes) / seconds;
}

int64_t FileSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<int64_t>(in.tellg()) : 0;
}

void WriteTree(YMoxFieldFile& f, int models)
{
    for (int m = 0; m < models; ++m) {
        f.FieldWriteObjectBegin("Model", "Model::Node", "Mesh");
        for (int i = 0; i < kFieldsPerModel; ++i) {
            if (i % 100 == 0) {
                f.FieldWriteBegin("Vertices");
                for (int k = 0; k < kArrayLength; ++k)
                    f.FieldWriteDouble(k * 0.001 + m);
                f.FieldWriteEnd();
                continue;
            }
            switch (i % 4) {
            case 0:
                f.FieldWriteBegin("Property");
                f.FieldWriteString("Lcl Translation");
                f.FieldWriteDouble(i * 0.25);
                f.FieldWriteDouble(-1.5);
                f.FieldWriteDouble(3.0e-3);
                f.FieldWriteEnd();
                break;
            case 1:
                f.FieldWriteBegin("Count");
                f.FieldWriteInt(i);
                f.FieldWriteEnd();
                break;
            case 2:
                f.FieldWriteBegin("Key");
                f.FieldWriteInt64(static_cast<int64_t>(i) * 1539538600LL);
                f.FieldWriteFloat(0.5f * static_cast<float>(i));
                f.FieldWriteChar('L');
                f.FieldWriteEnd();
                break;
            default:
                f.FieldWriteBegin("Name");
                f.FieldWriteString("Texture::Wood");
                f.FieldWriteEnd();
                break;
            }
        }
        f.FieldWriteObjectEnd();
    }
}

// Reads every value as an importer does (long arrays into an array of the
// reader's, the rest into a checksum); returns the checksum so nothing is
// optimised away.
double ReadTree(YMoxFieldFile& f, void (*probe)() = nullptr)
{
    double sum = 0;
    std::vector<double> vertices;
    while (f.FieldReadBegin("Model")) {
        sum += static_cast<double>(std::string(f.FieldReadString()).size());
        if (f.FieldReadBlockBegin()) {
            if (probe)
                probe();
            sum += static_cast<double>(std::string(f.FieldReadNamedString("Type", "")).size());
            while (f.FieldReadBegin("Vertices")) {
                vertices.resize(static_cast<size_t>(f.FieldReadGetRemainingCount()));
                for (double& v : vertices)
                    v = f.FieldReadDouble();
                f.FieldReadEnd();
                if (!vertices.empty())
                    sum += vertices.front() + vertices.back();
            }
            while (f.FieldReadBegin("Property")) {
                sum += static_cast<double>(f.FieldReadString()[0]);
                sum += f.FieldReadDouble() + f.FieldReadDouble() + f.FieldReadDouble();
                f.FieldReadEnd();
            }
            while (f.FieldReadBegin("Count")) {
                sum += f.FieldReadInt();
                f.FieldReadEnd();
            }
            while (f.FieldReadBegin("Key")) {
                sum += static_cast<double>(f.FieldReadInt64()) + f.FieldReadFloat() + f.FieldReadChar();
                f.FieldReadEnd();
            }
            while (f.FieldReadBegin("Name")) {
                sum += static_cast<double>(f.FieldReadString()[0]);
                f.FieldReadEnd();
            }
        }
        f.FieldReadBlockEnd();
        f.FieldReadEnd();
    }
    return sum;
}

void Write(bool binary, int models = kModels)
{
    YMoxFieldFile f;
    if (!f.ProjectCreate(BenchFile(binary, models).c_str(), binary)) {
        std::fprintf(stderr, "create failed: %s\n", f.GetLastErrorString());
        std::exit(1);
    }
    WriteTree(f, models);
    f.ProjectClose();
}

double Read(bool binary, int models = kModels)
{
    YMoxFieldFile f;
    if (!f.ProjectOpen(BenchFile(binary, models).c_str())) {
        std::fprintf(stderr, "open failed: %s\n", f.GetLastErrorString());
        std::exit(1);
    }
    return ReadTree(f);
}

const char* Encoding(bool binary)
{
    return binary ? "binary" : "ascii";
}

void BM_Write(benchmark::State& state, bool binary)
{
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
        Write(binary);
    const int64_t bytes = state.iterations() * FileSize(BenchFile(binary));
    Record(std::string("write ") + Encoding(binary), bytes, Clock::now() - start);
    state.SetBytesProcessed(bytes);
}

void BM_Read(benchmark::State& state, bool binary)
{
    if (FileSize(BenchFile(binary)) == 0)
        Write(binary);
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(Read(binary));
    const int64_t bytes = state.iterations() * FileSize(BenchFile(binary));
    Record(std::string("read ") + Encoding(binary), bytes, Clock::now() - start);
    state.SetBytesProcessed(bytes);
}

// The whole file into a buffer of its size, allocated and touched once
// before the timing (a reader that holds the file keeps such a buffer): the
// baseline of the targets.
void BM_FreadWhole(benchmark::State& state, bool binary)
{
    if (FileSize(BenchFile(binary)) == 0)
        Write(binary);
    const int64_t size = FileSize(BenchFile(binary));
    std::vector<char> buffer(static_cast<size_t>(size), 1);
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        std::FILE* file = std::fopen(BenchFile(binary).c_str(), "rb");
        const size_t total = std::fread(buffer.data(), 1, buffer.size(), file);
        std::fclose(file);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::DoNotOptimize(total);
    }
    const int64_t bytes = state.iterations() * size;
    Record(std::string("fread whole ") + Encoding(binary), bytes, Clock::now() - start);
    state.SetBytesProcessed(bytes);
}

// The same into a buffer allocated anew for each read: the fresh pages'
// first-touch faults are paid too (costly on some virtual machines).
void BM_FreadFresh(benchmark::State& state, bool binary)
{
    if (FileSize(BenchFile(binary)) == 0)
        Write(binary);
    const int64_t size = FileSize(BenchFile(binary));
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(size)]);
        std::FILE* file = std::fopen(BenchFile(binary).c_str(), "rb");
        const size_t total = std::fread(buffer.get(), 1, static_cast<size_t>(size), file);
        std::fclose(file);
        benchmark::DoNotOptimize(buffer.get());
        benchmark::DoNotOptimize(total);
    }
    const int64_t bytes = state.iterations() * size;
    Record(std::string("fread fresh ") + Encoding(binary), bytes, Clock::now() - start);
    state.SetBytesProcessed(bytes);
}

// The file through one reused 1 MB buffer that stays in cache.
void BM_FreadHot(benchmark::State& state, bool binary)
{
    if (FileSize(BenchFile(binary)) == 0)
        Write(binary);
    std::vector<char> buffer(1 << 20);
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        std::FILE* file = std::fopen(BenchFile(binary).c_str(), "rb");
        size_t total = 0, n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0)
            total += n;
        std::fclose(file);
        benchmark::DoNotOptimize(total);
    }
    const int64_t bytes = state.iterations() * FileSize(BenchFile(binary));
    Record(std::string("fread hot ") + Encoding(binary), bytes, Clock::now() - start);
    state.SetBytesProcessed(bytes);
}

BENCHMARK_CAPTURE(BM_Write, binary, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Read, binary, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_FreadWhole, binary, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_FreadFresh, binary, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_FreadHot, binary, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Write, ascii, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Read, ascii, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_FreadWhole, ascii, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_FreadFresh, ascii, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_FreadHot, ascii, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Bytes of heap the process holds (glibc's allocator statistics: small
// blocks in use plus mapped large blocks). Freed memory does not count, so
// the growth over a read is what the reader holds.
int64_t HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

int64_t gPeak = 0;
void Probe()
{
    const int64_t r = HeapBytes();
    if (r > gPeak)
        gPeak = r;
}

void ReportReadMemory(bool binary)
{
    if (FileSize(BenchFile(binary)) == 0)
        Write(binary);
    const int64_t before = HeapBytes();
    gPeak = before;
    {
        YMoxFieldFile f;
        f.ProjectOpen(BenchFile(binary).c_str());
        Probe();
        ReadTree(f, Probe);
        Probe();
    }
    const double size = static_cast<double>(FileSize(BenchFile(binary)));
    const double held = static_cast<double>(gPeak - before);
    std::printf("%s: file %.1f MB, memory held while reading %.1f MB (%.2f x file size; target <= 2x: %s)\n",
                Encoding(binary), size / 1e6, held / 1e6, held / size, held <= 2 * size ? "met" : "NOT met");
}

void PrintSummary()
{
    auto rate = [](const std::string& name) {
        const auto it = gRates.find(name);
        return it == gRates.end() ? 0.0 : it->second / 1e6; // MB/s
    };
    const auto verdict = [](bool met) { return met ? "met" : "NOT met"; };
    std::printf("\nSummary (MB/s, this run). Targets are measured against \"fread whole\": the file\n"
                "read into a buffer of its size, allocated and touched beforehand. For reference:\n"
                "\"fread fresh\" reads into a newly allocated buffer (page faults included) and\n"
                "\"fread hot\" through one cached 1 MB buffer (the copy alone).\n");
    for (const bool binary : {true, false}) {
        const std::string e = Encoding(binary);
        std::printf("  %-6s  write %6.0f  read %6.0f  fread whole %6.0f  fread fresh %6.0f  fread hot %6.0f\n",
                    e.c_str(), rate("write " + e), rate("read " + e), rate("fread whole " + e),
                    rate("fread fresh " + e), rate("fread hot " + e));
    }
    const double readB = rate("read binary"), writeB = rate("write binary");
    const double whole = rate("fread whole binary"), hot = rate("fread hot binary");
    if (readB > 0 && whole > 0)
        std::printf("  binary read >= 1/4 of fread whole: %.2f of it, %s (%.2f of fread hot)\n", readB / whole,
                    verdict(readB * 4 >= whole), hot > 0 ? readB / hot : 0.0);
    if (readB > 0 && writeB > 0)
        std::printf("  binary write >= binary read: %s\n", verdict(writeB >= readB));
    if (rate("read ascii") > 0)
        std::printf("  ascii read >= 200 MB/s: %s\n", verdict(rate("read ascii") >= 200));
    if (rate("write ascii") > 0)
        std::printf("  ascii write >= 150 MB/s: %s\n", verdict(rate("write ascii") >= 150));
}

// Best of three timings of a step, in seconds.
template <typename Step>
double BestOf3(Step step)
{
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        const Clock::time_point start = Clock::now();
        step();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// Time of writing and reading a tenth of the fields against all of them:
// linear growth gives a ratio near 10 (the target is at most 11).
void ReportScaling(bool binary)
{
    const int small = kModels / 10;
    const double writeSmall = BestOf3([&] { Write(binary, small); });
    const double writeFull = BestOf3([&] { Write(binary, kModels); });
    const double readSmall = BestOf3([&] { benchmark::DoNotOptimize(Read(binary, small)); });
    const double readFull = BestOf3([&] { benchmark::DoNotOptimize(Read(binary, kModels)); });
    std::printf("%s: 10x fields take %.2fx the time to write, %.2fx to read (target <= 11x): %s\n",
                Encoding(binary), writeFull / writeSmall, readFull / readSmall,
                writeFull <= 11 * writeSmall && readFull <= 11 * readSmall ? "met" : "NOT met");
    std::remove(BenchFile(binary, small).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    std::printf("\n");
    ReportReadMemory(true);
    ReportReadMemory(false);
    ReportScaling(true);
    ReportScaling(false);
    std::remove(BenchFile(true).c_str());
    std::remove(BenchFile(false).c_str());
    return 0;
}
