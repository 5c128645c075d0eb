// The native scene writer on a large animated scene, each figure measured
// in a fresh process, medians of rounds:
//
//   WriterBench [--rounds=N]   (default 3)
//
// The scene (samples/LargeScene.h): kNodes nodes in a four-way tree, each
// with translation, rotation and scaling keyed on three takes (kKeys keys
// per curve), and kMeshes of them carrying a mesh of kPolygons quads. It is
// written in binary and in ASCII, at file version 6000 and, in the same
// run, at file version 5800 (the version-5 layout).
//
// Anchors from the same run:
// - the field file writing the same records directly, with no scene behind
//   them: the binary file the writer made is read back into a flat list of
//   fields (names, typed values, blocks) and replayed into a new file of
//   the same format, timed from create to close;
// - write(2) of the file's bytes, 1 MiB a call, into a new file, timed from
//   open to close, the second of two such writes (see MeasureSyscall).
// Targets on the writer's time over its anchor's: at most twice the field
// file's, in binary and in ASCII, and at most 10 (binary) and 20 (ASCII)
// times write(2)'s. The version-5800 write of the same scene takes at most
// 1.2 times the version-6000 write's time, in binary and in ASCII; its rate
// is printed beside the same anchors. (Until the version-5800 writer writes
// every record, its file holds less and the ratio says little: the summary
// says so.)
// The files go to /dev/shm (memory) unless TMPDIR names a folder: the
// figures then measure the writer, not the shared disk and its flushes
// (the writer's safe save flushes the file to the disk when it closes it).
// Right before each timed step the process writes and removes a scratch
// file larger than the output: on this kind of virtual machine the first
// use of file pages costs up to ten times the copy itself, and erratically,
// which would otherwise swamp writer and anchors alike.
// Scaling: the scene against one a tenth of its size (a tenth of the nodes
// and of the meshes), time of one write each: ten times the scene takes at
// most twelve times the time. (The scene itself ten times larger would need
// some 8 GB in each measuring process on a shared machine.)
// Memory: heap held by the scene per node, and the writer's peak resident
// growth during a binary write per node.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "samples/LargeScene.h"

namespace {

using moxsamples::LargeScene;
constexpr int kNodes = LargeScene::kNodes;
constexpr int kMeshes = LargeScene::kMeshes;
constexpr int kPolygons = LargeScene::kPolygons;
constexpr int kTakes = LargeScene::kTakes;
constexpr int kKeys = LargeScene::kKeys;
constexpr int kScaleDivisor = 10;

size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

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

// File bytes warmed per node of the scene: over twice the ASCII file's.
constexpr size_t kWarmBytesPerNode = 40000;

// --- the scene -----------------------------------------------------------------------------

// The benchmark scene with the heap its nodes and their animation hold.
struct BenchScene {
    size_t heapBytes = 0;
    std::unique_ptr<moxsamples::LargeScene> large;

    // The whole scene, or a tenth of it with divisor 10.
    explicit BenchScene(int divisor)
    {
        const size_t heapBefore = HeapInUse();
        large = std::make_unique<moxsamples::LargeScene>(divisor);
        heapBytes = HeapInUse() - heapBefore;
        large->AddMeshes();
    }
};

// The write through the writer, from open to close.
double TimedWrite(BenchScene& s, YMoxWriterNative& writer, int format, const std::string& path)
{
    writer.SetFileFormat(format);
    std::unique_ptr<YStreamOptionsMox> options = YStreamOptionsMox::Create();
    WarmFilePages(kWarmBytesPerNode * s.large->Nodes().size());
    const bench::Clock::time_point start = bench::Clock::now();
    const bool written = writer.Open(path.c_str()) && writer.Write(s.large->Scene(), options.get()) &&
                         writer.GetLastErrorID() == -1 && writer.Close();
    const double seconds = bench::SecondsSince(start);
    if (!written) {
        std::fprintf(stderr, "WriterBench: %s\n", writer.GetLastErrorString());
        return 0.0;
    }
    return seconds;
}

// Writes the scene with the native writer of the file version (6000 or
// 5800); the seconds from open to close, 0 when the write failed.
double WriteScene(BenchScene& s, int format, const std::string& path, int version = 6000)
{
    std::unique_ptr<YMoxWriterNative> writer;
    if (version == 5800)
        writer = std::make_unique<YMoxWriterMox5>(&s.large->Manager(), nullptr);
    else
        writer = std::make_unique<YMoxWriterMox6>(&s.large->Manager(), nullptr);
    return TimedWrite(s, *writer, format, path);
}

double FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<double>(in.tellg()) : 0.0;
}

// --- the records of a written file, replayed through the field file -------------------------

// A flat list of what a file holds: each field's name, its typed values
// and its block, in the order the reader hands them out.
struct Records {
    enum Op : char { eBegin, eBlockBegin, eBlockEnd, eEnd, eChar, eInt, eInt64, eFloat, eDouble, eRaw, eString };
    std::vector<Op> ops;
    std::vector<int64_t> integers;
    std::vector<double> reals;
    std::vector<std::string> texts; // names, strings and raw bytes

    void Read(YMoxFieldFile& f)
    {
        for (int n = 0; n < f.FieldReadGetNameCount(); ++n) {
            const std::string name = f.FieldReadGetName(n);
            const int count = f.FieldReadGetInstanceCount(name.c_str());
            for (int k = 0; k < count; ++k) {
                if (!f.FieldReadBeginByIndex(n, k))
                    continue;
                ops.push_back(eBegin);
                texts.push_back(name);
                ReadValues(f);
                if (f.FieldReadIsBlock() && f.FieldReadBlockBegin()) {
                    ops.push_back(eBlockBegin);
                    Read(f);
                    ops.push_back(eBlockEnd);
                    f.FieldReadBlockEnd();
                }
                ops.push_back(eEnd);
                f.FieldReadEnd();
            }
        }
    }

    void ReadValues(YMoxFieldFile& f)
    {
        for (int i = 0, n = f.FieldReadGetValueCount(); i < n; ++i) {
            switch (f.FieldReadGetType()) {
            case 'C': ops.push_back(eChar); integers.push_back(f.FieldReadChar()); break;
            case 'I': ops.push_back(eInt); integers.push_back(f.FieldReadInt()); break;
            case 'L': ops.push_back(eInt64); integers.push_back(f.FieldReadInt64()); break;
            case 'F': ops.push_back(eFloat); reals.push_back(f.FieldReadFloat()); break;
            case 'D': ops.push_back(eDouble); reals.push_back(f.FieldReadDouble()); break;
            case 'R': {
                uint32_t length = 0;
                const void* data = f.FieldReadRaw(&length);
                ops.push_back(eRaw);
                texts.emplace_back(static_cast<const char*>(data), data ? length : 0);
                break;
            }
            default: {
                const char* text = f.FieldReadString();
                ops.push_back(eString);
                texts.emplace_back(text ? text : "");
                break;
            }
            }
        }
    }

    void Write(YMoxFieldFile& f) const
    {
        size_t integer = 0, real = 0, text = 0;
        for (Op op : ops) {
            switch (op) {
            case eBegin: f.FieldWriteBegin(texts[text++].c_str()); break;
            case eBlockBegin: f.FieldWriteBlockBegin(); break;
            case eBlockEnd: f.FieldWriteBlockEnd(); break;
            case eEnd: f.FieldWriteEnd(); break;
            case eChar: f.FieldWriteChar(static_cast<char>(integers[integer++])); break;
            case eInt: f.FieldWriteInt(static_cast<int32_t>(integers[integer++])); break;
            case eInt64: f.FieldWriteInt64(integers[integer++]); break;
            case eFloat: f.FieldWriteFloat(static_cast<float>(reals[real++])); break;
            case eDouble: f.FieldWriteDouble(reals[real++]); break;
            case eRaw: f.FieldWriteRaw(texts[text].data(), static_cast<uint32_t>(texts[text].size())); ++text; break;
            case eString: f.FieldWriteString(texts[text++].c_str()); break;
            }
        }
    }
};

// --- figures -------------------------------------------------------------------------------

struct Figure {
    double seconds = 0;
    double bytes = 0;
};

int FormatOf(const std::string& figure)
{
    return figure.back() == 'a' ? YMoxWriterMox6::eFormatAscii : YMoxWriterMox6::eFormatBinary;
}

Figure MeasureWriter(const std::string& figure, int divisor, int version = 6000)
{
    BenchScene s(divisor);
    const std::string path = bench::ScratchFile("writer_" + figure + ".mox");
    Figure f;
    f.seconds = WriteScene(s, FormatOf(figure), path, version);
    f.bytes = FileBytes(path);
    std::remove(path.c_str());
    return f;
}

Figure MeasureDirect(const std::string& figure)
{
    Records records;
    const std::string path = bench::ScratchFile("direct_" + figure + ".mox");
    {
        BenchScene s(1);
        if (WriteScene(s, YMoxWriterMox6::eFormatBinary, path) <= 0)
            return {};
        YMoxFieldFile in;
        if (!in.OpenFile(path.c_str()))
            return {};
        in.FieldReadRewind();
        records.Read(in);
        static_cast<void>(in.ProjectClose());
    }
    Figure f;
    WarmFilePages(kWarmBytesPerNode * kNodes);
    const bench::Clock::time_point start = bench::Clock::now();
    YMoxFieldFile out;
    if (!out.ProjectCreate(path.c_str(), FormatOf(figure) == YMoxWriterMox6::eFormatBinary))
        return {};
    records.Write(out);
    if (!out.ProjectClose())
        return {};
    f.seconds = bench::SecondsSince(start);
    f.bytes = FileBytes(path);
    std::remove(path.c_str());
    return f;
}

// Writes the bytes into a new file with write(2), 1 MiB a call; the
// seconds from open to close, 0 when a call failed.
double WriteBytes(const std::string& path, const std::vector<char>& bytes)
{
    constexpr size_t kChunk = size_t(1) << 20;
    const bench::Clock::time_point start = bench::Clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool written = fd >= 0;
    for (size_t at = 0; written && at < bytes.size(); at += kChunk) {
        const size_t n = std::min(kChunk, bytes.size() - at);
        written = ::write(fd, bytes.data() + at, n) == static_cast<ssize_t>(n);
    }
    if (fd < 0 || ::close(fd) != 0 || !written)
        return 0.0;
    const double seconds = bench::SecondsSince(start);
    std::remove(path.c_str());
    return seconds;
}

// The second of two writes of the bytes: the first hands the buffer's pages
// to the system once (the first copy out of freshly written pages costs
// several times the later ones here), as the writer's reused buffer is.
Figure MeasureSyscall(const std::string& figure)
{
    const std::string path = bench::ScratchFile("syscall_" + figure + ".mox");
    std::vector<char> bytes;
    {
        BenchScene s(1);
        if (WriteScene(s, FormatOf(figure), path) <= 0)
            return {};
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::remove(path.c_str());
    }
    if (WriteBytes(path, bytes) <= 0)
        return {};
    return {WriteBytes(path, bytes), static_cast<double>(bytes.size())};
}

// Heap bytes of the scene per node, and the peak resident growth of a
// binary write per node.
Figure MeasureMemory()
{
    BenchScene s(1);
    const std::string path = bench::ScratchFile("memory.mox");
    bench::ResetPeakResident();
    const double before = bench::ResidentBytes();
    if (WriteScene(s, YMoxWriterMox6::eFormatBinary, path) <= 0)
        return {};
    const double peak = bench::PeakResidentBytes();
    std::remove(path.c_str());
    return {static_cast<double>(s.heapBytes) / kNodes, (peak - before) / kNodes};
}

Figure Measure(const std::string& figure)
{
    if (figure.compare(0, 5, "write") == 0)
        return MeasureWriter(figure, 1);
    if (figure.compare(0, 5, "tenth") == 0)
        return MeasureWriter(figure, kScaleDivisor);
    if (figure.compare(0, 5, "v5800") == 0)
        return MeasureWriter(figure, 1, 5800);
    if (figure.compare(0, 6, "direct") == 0)
        return MeasureDirect(figure);
    if (figure.compare(0, 7, "syscall") == 0)
        return MeasureSyscall(figure);
    return MeasureMemory();
}

// The version-5800 write of the same scene beside the version-6000 one
// (figures 9 and 10 beside 0 and 3), with the rates of both and of the
// anchors.
template <typename Seconds, typename Megabytes, typename Rate>
void PrintVersion5800(Seconds sec, Megabytes mb, Rate rate)
{
    std::printf("  file version 5800 (the version-5 layout): binary %.1f MB, ASCII %.1f MB\n", mb(9), mb(10));
    const struct {
        const char* label;
        size_t v5800, v6000, direct, syscall;
    } rows[] = {{"binary 5800", 9, 0, 1, 2}, {"ASCII 5800", 10, 3, 4, 5}};
    for (const auto& row : rows) {
        bench::PrintTarget(row.label, {"v5800", sec(row.v5800)}, {"v6000", sec(row.v6000)}, "s", 3,
                           bench::AtMost(1.2));
        if (rate(row.v5800) > 0)
            std::printf("  %-13s v5800 %.1f MB/s   v6000 %.1f MB/s   field file %.1f MB/s   write(2) %.1f MB/s\n", "",
                        rate(row.v5800), rate(row.v6000), rate(row.direct), rate(row.syscall));
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::string figure = bench::FigureArgument(argc, argv);
    if (!figure.empty()) {
        const Figure f = Measure(figure);
        std::printf("%.9f %.0f\n", f.seconds, f.bytes);
        return f.seconds > 0 ? 0 : 1;
    }
    const char* tmp = std::getenv("TMPDIR");
    if ((!tmp || !*tmp) && std::filesystem::is_directory("/dev/shm"))
        setenv("TMPDIR", "/dev/shm", 1);
    int rounds = 3;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
    std::error_code error;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    const std::vector<std::string> figures{"write_b", "direct_b", "syscall_b", "write_a", "direct_a",
                                           "syscall_a", "tenth_b", "tenth_a", "memory", "v5800_b", "v5800_a"};
    const bench::FreshRounds runs = bench::RunFreshRounds(self, "WriterBench", figures, rounds);
    const auto sec = [&](size_t i) { return bench::Median(runs.seconds[i]); };
    const auto mb = [&](size_t i) { return bench::Median(runs.bytes[i]) / 1e6; };
    const auto rate = [&](size_t i) { return sec(i) > 0 ? mb(i) / sec(i) : 0.0; };
    std::printf("Native writer: %d nodes (T/R/S keyed on %d takes, %d keys a curve), %d meshes of %d "
                "polygons; medians of %d rounds, each figure in a fresh process (%s)\n",
                kNodes, kTakes, kKeys, kMeshes, kPolygons, rounds, bench::RatioNote());
    std::printf("  files: binary %.1f MB (direct %.1f MB), ASCII %.1f MB (direct %.1f MB)\n", mb(0), mb(1), mb(3),
                mb(4));
    bench::PrintRateTarget("binary", {"writer", rate(0)}, {"field file", rate(1)}, "MB/s", 1, bench::AtMost(2));
    bench::PrintRateTarget("binary", {"writer", rate(0)}, {"write(2)", rate(2)}, "MB/s", 1, bench::AtMost(10));
    bench::PrintRateTarget("ASCII", {"writer", rate(3)}, {"field file", rate(4)}, "MB/s", 1, bench::AtMost(2));
    bench::PrintRateTarget("ASCII", {"writer", rate(3)}, {"write(2)", rate(5)}, "MB/s", 1, bench::AtMost(20));
    std::printf("  scaling: the scene against a tenth of it (%d nodes, %d meshes: %.1f MB binary, %.1f MB ASCII)\n",
                kNodes / kScaleDivisor, kMeshes / kScaleDivisor, mb(6), mb(7));
    bench::PrintTarget("binary 10x", {"scene", sec(0)}, {"tenth", sec(6)}, "s", 3, bench::AtMost(12.0));
    bench::PrintTarget("ASCII 10x", {"scene", sec(3)}, {"tenth", sec(7)}, "s", 3, bench::AtMost(12.0));
    std::printf("  memory: %.0f heap bytes per animated node; a binary write grows the resident set by %.0f bytes "
                "per node at its peak\n",
                sec(8), bench::Median(runs.bytes[8]));
    PrintVersion5800(sec, mb, rate);
    return 0;
}
