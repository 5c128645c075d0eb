// Field file throughput: writes and reads back a tree of about a million
// fields (mixed values, some long numeric arrays) in the binary and ASCII
// encodings, next to a plain fread of the same file (the limit).
//
//   FieldFileBench [--benchmark_filter=...]
//
// Each benchmark reports bytes_per_second for the file it handles. After
// the runs the program prints the memory held while reading, measured from
// the process's resident size around a full read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fileio/native/YMoxFieldFile.h"

namespace {

constexpr int kModels = 1000;
constexpr int kFieldsPerModel = 1000; // 1,000,000 fields in all
constexpr int kArrayLength = 2000;    // every 100th field is a long array

std::string BenchFile(bool binary)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + (binary ? "/mox_bench_b.mox" : "/mox_bench_a.mox");
}

int64_t FileSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<int64_t>(in.tellg()) : 0;
}

void WriteTree(YMoxFieldFile& f)
{
    for (int m = 0; m < kModels; ++m) {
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

// Reads every value; returns a checksum so nothing is optimised away.
double ReadTree(YMoxFieldFile& f, void (*probe)() = nullptr)
{
    double sum = 0;
    while (f.FieldReadBegin("Model")) {
        sum += static_cast<double>(std::string(f.FieldReadString()).size());
        if (f.FieldReadBlockBegin()) {
            if (probe)
                probe();
            sum += static_cast<double>(std::string(f.FieldReadNamedString("Type", "")).size());
            while (f.FieldReadBegin("Vertices")) {
                for (int n = f.FieldReadGetRemainingCount(); n > 0; --n)
                    sum += f.FieldReadDouble();
                f.FieldReadEnd();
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

void Write(bool binary)
{
    YMoxFieldFile f;
    if (!f.ProjectCreate(BenchFile(binary).c_str(), binary)) {
        std::fprintf(stderr, "create failed: %s\n", f.GetLastErrorString());
        std::exit(1);
    }
    WriteTree(f);
    f.ProjectClose();
}

void BM_Write(benchmark::State& state, bool binary)
{
    for (auto _ : state)
        Write(binary);
    state.SetBytesProcessed(state.iterations() * FileSize(BenchFile(binary)));
}

void BM_Read(benchmark::State& state, bool binary)
{
    if (FileSize(BenchFile(binary)) == 0)
        Write(binary);
    for (auto _ : state) {
        YMoxFieldFile f;
        if (!f.ProjectOpen(BenchFile(binary).c_str())) {
            state.SkipWithError(f.GetLastErrorString());
            return;
        }
        benchmark::DoNotOptimize(ReadTree(f));
    }
    state.SetBytesProcessed(state.iterations() * FileSize(BenchFile(binary)));
}

void BM_Fread(benchmark::State& state, bool binary)
{
    if (FileSize(BenchFile(binary)) == 0)
        Write(binary);
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        std::FILE* file = std::fopen(BenchFile(binary).c_str(), "rb");
        size_t total = 0, n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0)
            total += n;
        std::fclose(file);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * FileSize(BenchFile(binary)));
}

BENCHMARK_CAPTURE(BM_Write, binary, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Read, binary, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Fread, binary, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Write, ascii, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Read, ascii, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Fread, ascii, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Resident size of the process in bytes (Linux /proc), 0 when unknown.
int64_t ResidentBytes()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::atoll(line.c_str() + 6) * 1024;
    return 0;
}

int64_t gPeak = 0;
void Probe()
{
    const int64_t r = ResidentBytes();
    if (r > gPeak)
        gPeak = r;
}

void ReportReadMemory(bool binary)
{
    if (FileSize(BenchFile(binary)) == 0)
        Write(binary);
    const int64_t before = ResidentBytes();
    gPeak = before;
    {
        YMoxFieldFile f;
        f.ProjectOpen(BenchFile(binary).c_str());
        Probe();
        ReadTree(f, Probe);
    }
    const double size = static_cast<double>(FileSize(BenchFile(binary)));
    std::printf("%s: file %.1f MB, memory held while reading %.1f MB (%.2f x file size)\n",
                binary ? "binary" : "ascii", size / 1e6, static_cast<double>(gPeak - before) / 1e6,
                static_cast<double>(gPeak - before) / size);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ReportReadMemory(true);
    ReportReadMemory(false);
    std::remove(BenchFile(true).c_str());
    std::remove(BenchFile(false).c_str());
    return 0;
}
