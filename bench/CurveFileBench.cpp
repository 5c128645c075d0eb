// Curve file speed: a 1,000,000-key curve (and one of ten times the keys)
// read from and written to a binary field file, each beside an anchor
// measured in the same run:
//
//   CurveFileBench [--benchmark_filter=...]
//
// - reading: open the file and read the curve, against read(2) of the same
//   file into freshly allocated pages;
// - writing: create the file, store the curve and close it, against
//   write(2) of the same bytes into a new file, a piece of the writer's
//   size at a time straight from memory that already holds them (see
//   MeasureSyscallWrite); all the bytes in one call is printed beside as a
//   reference;
// - writing with auto keys as user keys (the version-5 layout's form, whose
//   keys carry derivatives looked up from their neighbours), against the
//   same write(2) anchor.
// Every measurement runs in a fresh process (this program started again
// with --measure=...), so that first touch of memory and the allocator
// count as they do in an application that reads one scene; each figure's
// process runs right beside one of its anchor's, the order alternating.
// Each figure is the median of its runs. The curve mixes the key kinds of a real scene:
// auto keys with and without parameters, user, break, weighted, linear,
// constant and TCB keys. After the runs the program prints each rate
// beside its anchor with the ratio of the curve's time to the anchor's and
// the targets (a read in at most four times read(2)'s time, a write in at
// most twice write(2)'s), the same read and the same write
// repeated in their process (no target: where first touch of fresh pages is
// dear, as on a virtual machine, the fresh read figures are mostly page
// faults on both sides; the repeated write is the writing path alone), and
// the memory the read curve holds per key once the file is closed (the
// pages of key-block slabs taken from the system, which the heap does not
// see, and the heap held beside them), and the peak resident size of the
// reading process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveBlockPool.h"
#include "bench/BenchSupport.h"
#include "fileio/native/YMoxFieldFile.h"
#include "support/MixedKeyCurve.h"

namespace {

constexpr int kKeys = 1000000;

std::string CurveFile(int keys)
{
    return bench::ScratchFile("mox_curve_file_" + std::to_string(keys) + ".mox");
}

std::string CopyFile(int keys)
{
    return bench::ScratchFile("mox_curve_file_" + std::to_string(keys) + "_written.mox");
}

int64_t FileSize(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    std::fseek(f, 0, SEEK_END);
    const int64_t n = std::ftell(f);
    std::fclose(f);
    return n;
}

int64_t HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

// Bytes of the slabs the curves' key blocks are carved from: pages taken
// from the system outside the heap.
int64_t SlabBytes()
{
    return static_cast<int64_t>(yfcurve::BlockPool::Get().GetSlabBytes());
}

int64_t PeakResidentBytes()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<int64_t>(usage.ru_maxrss) * 1024;
}

[[noreturn]] void Die(const char* what, const std::string& path)
{
    std::fprintf(stderr, "%s: %s\n", what, path.c_str());
    std::exit(1);
}

// --- the curve ----------------------------------------------------------------------

void WriteCurve(const YFCurve& c, const std::string& path, bool autoAsUser = false)
{
    YMoxFieldFile f;
    if (!f.ProjectCreate(path.c_str(), true))
        Die("the curve file cannot be created", path);
    f.FieldWriteBegin("Curve");
    f.FieldWriteBlockBegin();
    c.Store(f, false, false, autoAsUser);
    f.FieldWriteBlockEnd();
    f.FieldWriteEnd();
    if (!f.ProjectClose())
        Die("the curve file cannot be written", path);
}

std::unique_ptr<YFCurve> ReadCurve(const std::string& path)
{
    YMoxFieldFile f;
    if (!f.ProjectOpen(path.c_str()) || !f.FieldReadBegin("Curve") || !f.FieldReadBlockBegin())
        Die("the curve file cannot be opened", path);
    std::unique_ptr<YFCurve> c(YFCurve::RetrieveNewCurve(f));
    if (!c)
        Die("the curve file holds no curve", path);
    f.FieldReadBlockEnd();
    f.FieldReadEnd();
    return c;
}


std::string ReadBytes(const std::string& path)
{
    std::string bytes(static_cast<size_t>(FileSize(path)), '\0');
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f || std::fread(&bytes[0], 1, bytes.size(), f) != bytes.size())
        Die("the file cannot be read", path);
    std::fclose(f);
    return bytes;
}

// --- one measurement, in its own process ---------------------------------------------------

// What a measuring process prints: seconds, and for the curve read the heap
// and the key-block slabs held per key and the peak resident bytes per key.
struct Measurement {
    double seconds = 0;
    double heapPerKey = 0;
    double slabPerKey = 0;
    double peakPerKey = 0;
    // The same step once more in the same process, its memory warm.
    double warmSeconds = 0;
    // Processor time of the measured step (user and system): steadier than
    // the wall-clock seconds on a machine busy with other work.
    double cpuSeconds = 0;
};

// Processor seconds of this process so far.
double CpuSeconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// The files a measuring process works on: the curve file and the file
// written.
struct Files {
    std::string curve;
    std::string out;
};

Measurement MeasureCurveRead(int keys, const Files& files)
{
    const std::string& path = files.curve;
    const int64_t heapBefore = HeapBytes();
    const int64_t slabBefore = SlabBytes();
    const double cpuStart = CpuSeconds();
    const bench::Clock::time_point start = bench::Clock::now();
    std::unique_ptr<YFCurve> c = ReadCurve(path);
    Measurement m;
    m.seconds = bench::SecondsSince(start);
    m.cpuSeconds = CpuSeconds() - cpuStart;
    if (c->KeyGetCount() != keys)
        Die("the curve read back holds another key count", path);
    m.heapPerKey = static_cast<double>(HeapBytes() - heapBefore) / keys;
    m.slabPerKey = static_cast<double>(SlabBytes() - slabBefore) / keys;
    m.peakPerKey = static_cast<double>(PeakResidentBytes()) / keys;
    c.reset();
    const bench::Clock::time_point again = bench::Clock::now();
    c = ReadCurve(path);
    m.warmSeconds = bench::SecondsSince(again);
    return m;
}

// The whole file into the buffer with read(2); false when it falls short.
bool ReadWhole(const std::string& path, char* buffer, size_t size)
{
    const int fd = open(path.c_str(), O_RDONLY);
    size_t done = 0;
    while (fd >= 0 && done < size) {
        const ssize_t n = read(fd, buffer + done, size - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    if (fd >= 0)
        close(fd);
    return done == size;
}

Measurement MeasureSyscallRead(const Files& files)
{
    const std::string& path = files.curve;
    const size_t size = static_cast<size_t>(FileSize(path));
    Measurement m;
    const double cpuStart = CpuSeconds();
    const bench::Clock::time_point start = bench::Clock::now();
    std::unique_ptr<char[]> buffer(new char[size]);
    const bool whole = ReadWhole(path, buffer.get(), size);
    m.seconds = bench::SecondsSince(start);
    m.cpuSeconds = CpuSeconds() - cpuStart;
    const bench::Clock::time_point again = bench::Clock::now();
    const bool wholeAgain = ReadWhole(path, buffer.get(), size);
    m.warmSeconds = bench::SecondsSince(again);
    if (!whole || !wholeAgain)
        Die("read(2) fell short", path);
    benchmark::DoNotOptimize(buffer[size - 1]);
    return m;
}

// autoAsUser: the curve's auto keys written as user keys (the version-5
// layout's form), a file of other bytes than the curve file's.
Measurement MeasureCurveWrite(const Files& files, bool autoAsUser)
{
    const std::unique_ptr<YFCurve> c = ReadCurve(files.curve);
    const std::string& path = files.out;
    std::remove(path.c_str());
    const double cpuStart = CpuSeconds();
    const bench::Clock::time_point start = bench::Clock::now();
    WriteCurve(*c, path, autoAsUser);
    Measurement m;
    m.seconds = bench::SecondsSince(start);
    m.cpuSeconds = CpuSeconds() - cpuStart;
    if (!autoAsUser && FileSize(path) != FileSize(files.curve))
        Die("the curve written has another size", path);
    std::remove(path.c_str());
    const bench::Clock::time_point again = bench::Clock::now();
    WriteCurve(*c, path, autoAsUser);
    m.warmSeconds = bench::SecondsSince(again);
    return m;
}

// The piece the curve writer gathers its output in and hands to the system
// at a time.
constexpr size_t kWriteChunk = size_t(1) << 18;

// Writes n bytes to fd with write(2); false when they fall short.
bool WriteAll(int fd, const char* bytes, size_t n)
{
    size_t done = 0;
    while (done < n) {
        const ssize_t w = write(fd, bytes + done, n - done);
        if (w <= 0)
            return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

// Creates the file at path holding bytes, written with write(2) in pieces
// of the writer's size (whole: with one call); false on any failure.
bool WriteFile(const std::string& path, const std::string& bytes, bool whole)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool ok = fd >= 0;
    if (ok && whole) {
        ok = WriteAll(fd, bytes.data(), bytes.size());
    } else if (ok) {
        for (size_t at = 0; ok && at < bytes.size(); at += kWriteChunk)
            ok = WriteAll(fd, bytes.data() + at, std::min(kWriteChunk, bytes.size() - at));
    }
    return fd >= 0 && close(fd) == 0 && ok;
}

// The anchor of the write: the same bytes written with write(2) in pieces of
// the size the curve writer hands to the system, each with one call straight
// from memory that already holds the bytes (read before the measured step):
// the tightest loop that puts those bytes in the file the way the writer
// does. whole: the older reference instead, all the bytes with one call.
Measurement MeasureSyscallWrite(const Files& files, bool whole)
{
    const std::string bytes = ReadBytes(files.curve);
    const std::string& path = files.out;
    std::remove(path.c_str());
    const double cpuStart = CpuSeconds();
    const bench::Clock::time_point start = bench::Clock::now();
    if (!WriteFile(path, bytes, whole))
        Die("write(2) failed", path);
    Measurement m;
    m.seconds = bench::SecondsSince(start);
    m.cpuSeconds = CpuSeconds() - cpuStart;
    std::remove(path.c_str());
    const bench::Clock::time_point again = bench::Clock::now();
    if (!WriteFile(path, bytes, whole))
        Die("write(2) failed", path);
    m.warmSeconds = bench::SecondsSince(again);
    return m;
}

// Builds the curve and writes its file (the benchmarks' input).
Measurement MakeFile(int keys, const Files& files)
{
    YFCurve c;
    moxtest::FillMixedKeys(c, keys, false);
    WriteCurve(c, files.curve);
    Measurement m;
    m.seconds = 1;
    return m;
}

enum class Kind { eCurveRead, eSyscallRead, eCurveWrite, eSyscallWrite, eMake, eSyscallWriteWhole, eCurveWriteAsUser };
const char* const kKindNames[] = {"curve-read", "read2",        "curve-write",        "write2",
                                  "make",       "write2-whole", "curve-write-as-user"};

// argv: --measure=<kind> <keys> <curve file> <file written>.
int RunMeasurement(char** argv)
{
    const char* name = argv[1] + std::strlen("--measure=");
    const int keys = std::atoi(argv[2]);
    const Files files{argv[3], argv[4]};
    if (keys <= 0)
        return 2;
    Measurement m;
    if (std::strcmp(name, kKindNames[0]) == 0)
        m = MeasureCurveRead(keys, files);
    else if (std::strcmp(name, kKindNames[1]) == 0)
        m = MeasureSyscallRead(files);
    else if (std::strcmp(name, kKindNames[2]) == 0)
        m = MeasureCurveWrite(files, false);
    else if (std::strcmp(name, kKindNames[3]) == 0)
        m = MeasureSyscallWrite(files, false);
    else if (std::strcmp(name, kKindNames[4]) == 0)
        m = MakeFile(keys, files);
    else if (std::strcmp(name, kKindNames[5]) == 0)
        m = MeasureSyscallWrite(files, true);
    else if (std::strcmp(name, kKindNames[6]) == 0)
        m = MeasureCurveWrite(files, true);
    else
        return 2;
    std::printf("%.9f %.3f %.3f %.3f %.9f %.9f\n", m.seconds, m.heapPerKey, m.slabPerKey, m.peakPerKey, m.warmSeconds,
                m.cpuSeconds);
    return 0;
}

// This program's path, for starting it again.
const std::string& SelfPath()
{
    static const std::string path = [] {
        char buffer[4096];
        const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    }();
    return path;
}

// Runs one measurement in a fresh process of this program.
Measurement Spawn(Kind kind, int keys)
{
    const std::string command = "'" + SelfPath() + "' --measure=" + std::string(kKindNames[static_cast<int>(kind)]) + " " +
                                std::to_string(keys) + " '" + CurveFile(keys) + "' '" + CopyFile(keys) + "'";
    std::FILE* child = popen(command.c_str(), "r");
    Measurement m;
    if (!child ||
        std::fscanf(child, "%lf %lf %lf %lf %lf %lf", &m.seconds, &m.heapPerKey, &m.slabPerKey, &m.peakPerKey,
                    &m.warmSeconds, &m.cpuSeconds) != 6)
        m = Measurement();
    if (child && pclose(child) != 0)
        m = Measurement();
    return m;
}

// --- benchmarks ------------------------------------------------------------------------

// The curve file is made by a process of its own, so that this one never
// holds the curve's memory.
void EnsureFile(int keys)
{
    if (FileSize(CurveFile(keys)) == 0 && Spawn(Kind::eMake, keys).seconds <= 0)
        Die("the curve file cannot be made", CurveFile(keys));
}

// Every run of each (kind, keys), for the medians of the summary.
std::map<std::pair<Kind, int>, std::vector<Measurement>> gRuns;

// The anchor measured beside each figure.
Kind AnchorOf(Kind kind) { return kind == Kind::eCurveRead ? Kind::eSyscallRead : Kind::eSyscallWrite; }

// One fresh process of the kind, its measurement kept for the summary;
// false when it failed.
bool SpawnAndKeep(Kind kind, int keys, Measurement* m)
{
    *m = Spawn(kind, keys);
    if (m->seconds <= 0)
        return false;
    gRuns[{kind, keys}].push_back(*m);
    return true;
}

// Each iteration measures the figure and its anchor in two fresh processes
// back to back, in turn one first and then the other, so that a load on the
// machine that comes and goes weighs on both alike.
void BM_Measure(benchmark::State& state, Kind kind)
{
    const int keys = static_cast<int>(state.range(0));
    EnsureFile(keys);
    bool anchorFirst = false;
    for (auto _ : state) {
        Measurement figure, anchor;
        const bool ok = anchorFirst ? SpawnAndKeep(AnchorOf(kind), keys, &anchor) && SpawnAndKeep(kind, keys, &figure)
                                    : SpawnAndKeep(kind, keys, &figure) && SpawnAndKeep(AnchorOf(kind), keys, &anchor);
        Measurement reference;
        if (!ok || (kind == Kind::eCurveWrite && !SpawnAndKeep(Kind::eSyscallWriteWhole, keys, &reference))) {
            state.SkipWithError("the measuring process failed");
            break;
        }
        anchorFirst = !anchorFirst;
        state.SetIterationTime(figure.seconds);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FileSize(CurveFile(keys)));
}

// Seven fresh processes per figure and per anchor at 1M keys, three at 10M.
void Small(benchmark::internal::Benchmark* b)
{
    b->Arg(kKeys)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
}

void Large(benchmark::internal::Benchmark* b)
{
    b->Arg(kKeys * 10)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_Measure, curve_read, Kind::eCurveRead)->Apply(Small);
BENCHMARK_CAPTURE(BM_Measure, curve_write, Kind::eCurveWrite)->Apply(Small);
BENCHMARK_CAPTURE(BM_Measure, curve_write_as_user, Kind::eCurveWriteAsUser)->Apply(Small);
BENCHMARK_CAPTURE(BM_Measure, curve_read, Kind::eCurveRead)->Apply(Large);
BENCHMARK_CAPTURE(BM_Measure, curve_write, Kind::eCurveWrite)->Apply(Large);

// --- summary ----------------------------------------------------------------------------

Measurement Median(Kind kind, int keys)
{
    std::vector<Measurement> runs = gRuns[{kind, keys}];
    if (runs.empty())
        return Measurement();
    std::sort(runs.begin(), runs.end(), [](const Measurement& a, const Measurement& b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2];
}

// Which time of a measurement a rate is made of.
enum class Time { eWall, eWarm, eCpu };

// MB/s of the file's bytes: the median of the fresh step's wall-clock
// times, of the warm step's, or of the fresh step's processor times.
double Rate(Kind kind, int keys, Time which = Time::eWall)
{
    std::vector<double> times;
    for (const Measurement& m : gRuns[{kind, keys}])
        times.push_back(which == Time::eWarm ? m.warmSeconds : which == Time::eCpu ? m.cpuSeconds : m.seconds);
    std::sort(times.begin(), times.end());
    const double seconds = times.empty() ? 0.0 : times[times.size() / 2];
    return seconds > 0 ? static_cast<double>(FileSize(CurveFile(keys))) / seconds / 1e6 : 0.0;
}

const char* StepName(Kind kind)
{
    return kind == Kind::eCurveRead ? "read " : kind == Kind::eCurveWriteAsUser ? "write as user " : "write ";
}

void PrintTargets()
{
    for (const int keys : {kKeys, kKeys * 10}) {
        const std::string read = "read " + std::to_string(keys / 1000000) + "M";
        const std::string write = "write " + std::to_string(keys / 1000000) + "M";
        bench::PrintRateTarget(read.c_str(), {"curve", Rate(Kind::eCurveRead, keys)},
                               {"read(2)", Rate(Kind::eSyscallRead, keys)}, "MB/s", 0, bench::AtMost(4));
        bench::PrintRateTarget(write.c_str(), {"curve", Rate(Kind::eCurveWrite, keys)},
                               {"write(2)", Rate(Kind::eSyscallWrite, keys)}, "MB/s", 0, bench::AtMost(2));
    }
}

// The ratio of each round to the anchor measured beside it, so that a
// machine whose speed drifts between rounds still compares like with like.
void PrintPairedRatios()
{
    std::printf("Median of the ratios of each figure's time to that of the anchor measured beside it (wall "
                "clock, then processor time):\n");
    for (const int keys : {kKeys, kKeys * 10}) {
        const std::string millions = std::to_string(keys / 1000000) + "M";
        for (const Kind kind : {Kind::eCurveRead, Kind::eCurveWrite, Kind::eCurveWriteAsUser}) {
            const std::vector<Measurement>& figures = gRuns[{kind, keys}];
            const std::vector<Measurement>& anchors = gRuns[{AnchorOf(kind), keys}];
            std::vector<double> wall, cpu;
            for (size_t i = 0; i < figures.size() && i < anchors.size(); ++i) {
                if (figures[i].seconds > 0 && figures[i].cpuSeconds > 0 && anchors[i].seconds > 0 &&
                    anchors[i].cpuSeconds > 0) {
                    wall.push_back(figures[i].seconds / anchors[i].seconds);
                    cpu.push_back(figures[i].cpuSeconds / anchors[i].cpuSeconds);
                }
            }
            if (!wall.empty())
                std::printf("  %-18s ratio %.2f   processor time ratio %.2f\n", (StepName(kind) + millions).c_str(),
                            bench::Median(wall), bench::Median(cpu));
        }
    }
}

void PrintWholeWrite()
{
    std::printf("The write beside the older reference, all the bytes with one write(2) from memory touched before "
                "(no target; one large write is slow on some systems):\n");
    for (const int keys : {kKeys, kKeys * 10}) {
        const double curve = Rate(Kind::eCurveWrite, keys), anchor = Rate(Kind::eSyscallWriteWhole, keys);
        if (curve > 0 && anchor > 0)
            std::printf("  write %dM      curve %.0f MB/s   one write(2) %.0f MB/s   ratio %.2f\n", keys / 1000000, curve,
                        anchor, bench::RateRatio(curve, anchor));
    }
}

// Read and write beside their system calls, by one of the other times.
void PrintRatesBy(Time which)
{
    for (const int keys : {kKeys, kKeys * 10}) {
        const std::string millions = std::to_string(keys / 1000000) + "M";
        const Kind kinds[3][2] = {{Kind::eCurveRead, Kind::eSyscallRead},
                                  {Kind::eCurveWrite, Kind::eSyscallWrite},
                                  {Kind::eCurveWriteAsUser, Kind::eSyscallWrite}};
        for (const auto& pair : kinds) {
            const double curve = Rate(pair[0], keys, which), anchor = Rate(pair[1], keys, which);
            if (curve > 0 && anchor > 0)
                std::printf("  %-18s curve %.0f MB/s   %s %.0f MB/s   ratio %.2f\n",
                            (StepName(pair[0]) + millions).c_str(), curve,
                            pair[0] == Kind::eCurveRead ? "read(2)" : "write(2)", anchor,
                            bench::RateRatio(curve, anchor));
        }
    }
}

void PrintMemory()
{
    for (const int keys : {kKeys, kKeys * 10}) {
        const Measurement m = Median(Kind::eCurveRead, keys);
        if (m.seconds > 0)
            std::printf("  memory %dM keys: %.1f bytes per key held by the curve (%.1f in key-block slabs, %.1f "
                        "on the heap), %.1f bytes per key peak resident while reading (file %.1f bytes per key)\n",
                        keys / 1000000, m.slabPerKey + m.heapPerKey, m.slabPerKey, m.heapPerKey, m.peakPerKey,
                        static_cast<double>(FileSize(CurveFile(keys))) / keys);
    }
}

void PrintSummary()
{
    std::printf("\nSummary (MB/s of the file, medians of fresh processes; each figure beside its anchor; %s):\n",
                bench::RatioNote());
    PrintTargets();
    PrintPairedRatios();
    PrintWholeWrite();
    std::printf("Processor time of the same steps (no target; what a busy machine's waiting leaves out):\n");
    PrintRatesBy(Time::eCpu);
    std::printf("Read and written again in the same process (no target; the reader's freed memory may come back "
                "as fresh pages; the second write shows the writing path without the first touches of a fresh "
                "process):\n");
    PrintRatesBy(Time::eWarm);
    PrintMemory();
    for (const int keys : {kKeys, kKeys * 10}) {
        std::remove(CurveFile(keys).c_str());
        std::remove(CopyFile(keys).c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    // A measuring process: the parent names its kind, the key count and
    // the files.
    if (argc == 5 && std::strncmp(argv[1], "--measure=", 10) == 0)
        return RunMeasurement(argv);
    return bench::RunBenchmarks(argc, argv, PrintSummary);
}
