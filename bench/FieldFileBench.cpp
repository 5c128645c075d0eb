// Field file throughput on scene-shaped files, each figure beside an anchor
// measured in the same run, each measured in a process of its own:
//
//   FieldFileBench [--benchmark_filter=<part>[|<part>...]]   (steps whose name holds a part)
//
// MOX_BENCH_ROUNDS (default 5) sets how many times every figure is measured;
// the summary gives the median of the rounds. With MOX_FIELDFILE_BENCH_FILES
// set to a path prefix the scene files are kept there (and used again).
//
// The file: object blocks ("Model") as a modelling tool exports them, all
// in the block of one top-level record ("Objects") as the scene writer puts
// them, each with a nested property block of named fields (strings and
// single numbers), mesh arrays of full-precision doubles (random values
// with 17 significant digits) and integers, and nested layer blocks. The reader works as the
// native reader does: it enters every block, reads each property with single
// reads, each array with one value count and one named array read, and
// returns to the parent.
//
// Figures and anchors (rates are bytes of the file per second):
// - binary read against read(2) of the same file into fresh pages that the
//   reading process owns (a block of the file's size, new for every read);
// - binary read of a file 16 times larger against the normal file: time of
//   one read of each, both read four times in a process of their own; beside
//   it the same pair for read(2) of the bytes alone into a kept block;
// - ASCII read (17-digit numbers) against std::from_chars over the same
//   numbers, held in memory as one comma-separated text: repeated in one
//   process, and once in a process (as an importer reads a file);
// - binary write against write(2) of the same bytes from memory that
//   already holds them, in pieces of the writer's output buffer (256 KiB);
//   beside it, all the bytes with one call (no target);
// - memory held while reading against the file's size (beside it, the same
//   for the 16x file).
// Targets, on the ratio of the library's time to its anchor's (or of the
// memory held to the file's size): reads and the write in at most twice
// their anchor's time, the 16x file in at most 18 times the normal file's
// time, and memory held while reading at most twice the file.
// Every benchmark runs in a fresh process (this program started again with
// a filter), so that first touch of memory and the allocator count as they
// do for an importer.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "fileio/native/YMoxFieldFile.h"
#include "platform/PageBlock.h"

namespace {

constexpr int kObjects = 1300;     // about 55 MB binary
constexpr int kLargeFactor = 16;   // the large file: 16 times the objects
constexpr int kProperties = 40;    // named fields of each property block
constexpr int kVertices = 600;     // doubles (x, y, z of 200 points)
constexpr int kIndices = 800;      // integers
constexpr int kNormals = 2400;     // doubles (one normal per polygon vertex)
constexpr int kUVs = 400;          // doubles
constexpr int kUVIndices = 800;    // integers

// Environment variable that makes the program one measuring child: it holds
// the scratch file prefix the parent chose.
const char kChildVariable[] = "MOX_FIELDFILE_BENCH_CHILD";

std::string gPrefix;

std::string BenchFile(const char* kind)
{
    return gPrefix + kind + ".mox";
}

std::string BinaryFile() { return BenchFile("_b"); }
std::string LargeFile() { return BenchFile("_b16"); }
std::string AsciiFile() { return BenchFile("_a"); }

using bench::Clock;

// Bytes per second of each benchmark (all its iterations).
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

[[noreturn]] void Fail(const char* what, const YMoxFieldFile& f)
{
    std::fprintf(stderr, "%s failed: %s\n", what, f.GetLastErrorString());
    std::exit(1);
}

// --- the scene --------------------------------------------------------------

// Property kinds: the type text and the values that follow the three texts.
struct PropertyKind {
    const char* name;
    const char* type;
    int doubles;
    bool integer;
    bool text;
};
const PropertyKind kKinds[6] = {
    {"Lcl Translation", "Lcl Translation", 3, false, false},
    {"Lcl Rotation", "Lcl Rotation", 3, false, false},
    {"Visibility", "Visibility", 1, false, false},
    {"Show", "bool", 0, true, false},
    {"Color", "ColorRGB", 3, false, false},
    {"Description", "KString", 0, false, true},
};

// Random doubles whose shortest text has 17 significant digits, and small
// integers, made once: writing a value costs a load, not a draw.
struct ValuePool {
    static constexpr size_t kSize = 1 << 20;
    std::vector<double> doubles;
    std::vector<uint32_t> ints;
    ValuePool() : doubles(kSize), ints(kSize)
    {
        std::mt19937_64 random(20261214);
        std::uniform_real_distribution<double> d(-1000.0, 1000.0);
        for (size_t i = 0; i < kSize; ++i) {
            doubles[i] = d(random);
            ints[i] = static_cast<uint32_t>(random() >> 33);
        }
    }
};

const ValuePool& Pool()
{
    static const ValuePool pool;
    return pool;
}

// The values of one object: a stretch of the pool chosen by the object's
// number, the same for every encoding.
class Values {
public:
    explicit Values(int object) : mPool(Pool()), mAt(static_cast<size_t>(object) * 7919u) {}
    double Next() { return mPool.doubles[mAt++ & (ValuePool::kSize - 1)]; }
    int32_t NextInt(int32_t limit)
    {
        return static_cast<int32_t>(mPool.ints[mAt++ & (ValuePool::kSize - 1)] % static_cast<uint32_t>(limit));
    }

private:
    const ValuePool& mPool;
    size_t mAt;
};

// Writes the scene through an emitter: Begin(name), Int, Double, String,
// Char, BlockBegin, BlockEnd, End; the same scene in every encoding.
template <class Emit>
void EmitObject(Emit& e, int o)
{
    Values v(o);
    const std::string name = "Model::Mesh" + std::to_string(o);
    e.Begin("Model");
    e.String(name.c_str());
    e.String("Mesh");
    e.BlockBegin();
    e.Begin("Version");
    e.Int(232);
    e.End();
    e.Begin("Properties");
    e.BlockBegin();
    for (int p = 0; p < kProperties; ++p) {
        const PropertyKind& k = kKinds[p % 6];
        e.Begin("Property");
        e.String(k.name);
        e.String(k.type);
        e.String("A+");
        for (int d = 0; d < k.doubles; ++d)
            e.Double(v.Next());
        if (k.integer)
            e.Int(v.NextInt(2));
        if (k.text)
            e.String("exported by the modelling tool");
        e.End();
    }
    e.BlockEnd();
    e.End();
    e.Begin("Shading");
    e.Char('Y');
    e.End();
    e.Begin("Culling");
    e.String("CullingOff");
    e.End();
    e.Begin("Vertices");
    for (int k = 0; k < kVertices; ++k)
        e.Double(v.Next());
    e.End();
    e.Begin("PolygonVertexIndex");
    for (int k = 0; k < kIndices; ++k)
        e.Int(k % 4 == 3 ? -v.NextInt(kVertices / 3) - 1 : v.NextInt(kVertices / 3));
    e.End();
    e.Begin("LayerElementNormal");
    e.Int(0);
    e.BlockBegin();
    e.Begin("Version");
    e.Int(101);
    e.End();
    e.Begin("MappingInformationType");
    e.String("ByPolygonVertex");
    e.End();
    e.Begin("Normals");
    for (int k = 0; k < kNormals; ++k)
        e.Double(v.Next());
    e.End();
    e.BlockEnd();
    e.End();
    e.Begin("LayerElementUV");
    e.Int(0);
    e.BlockBegin();
    e.Begin("UV");
    for (int k = 0; k < kUVs; ++k)
        e.Double(v.Next());
    e.End();
    e.Begin("UVIndex");
    for (int k = 0; k < kUVIndices; ++k)
        e.Int(v.NextInt(kUVs / 2));
    e.End();
    e.BlockEnd();
    e.End();
    e.BlockEnd();
    e.End();
}

// Through the field file's writer.
struct FieldFileEmit {
    YMoxFieldFile& f;
    void Begin(const char* name) { f.FieldWriteBegin(name); }
    void Int(int32_t value) { f.FieldWriteInt(value); }
    void Double(double value) { f.FieldWriteDouble(value); }
    void String(const char* text) { f.FieldWriteString(text); }
    void Char(char value) { f.FieldWriteChar(value); }
    void BlockBegin() { f.FieldWriteBlockBegin(); }
    void BlockEnd() { f.FieldWriteBlockEnd(); }
    void End() { f.FieldWriteEnd(); }
};

// As text that a modelling tool writes: the field file's ASCII layout, with
// every double in its shortest exact form (17 digits for random values).
struct TextEmit {
    std::string out;
    int depth = 0;
    int values = 0;
    int column = 0;
    void Indent()
    {
        out.append(static_cast<size_t>(depth) * 4, ' ');
    }
    void Begin(const char* name)
    {
        Indent();
        out += name;
        out += ": ";
        values = 0;
        column = depth * 4;
    }
    void Value(const char* text, size_t n)
    {
        if (values++ > 0)
            out += ',';
        out.append(text, n);
        column += static_cast<int>(n) + 1;
        if (column > 120) {
            out += '\n';
            out.append(static_cast<size_t>(depth * depth + 4), ' ');
            column = depth * depth + 4;
        }
    }
    void Int(int32_t value)
    {
        char text[16];
        Value(text, static_cast<size_t>(std::to_chars(text, text + sizeof text, value).ptr - text));
    }
    void Double(double value)
    {
        char text[32];
        Value(text, static_cast<size_t>(std::to_chars(text, text + sizeof text, value).ptr - text));
    }
    void String(const char* text)
    {
        const std::string quoted = std::string(values > 0 ? " \"" : "\"") + text + "\"";
        Value(quoted.data(), quoted.size());
    }
    void Char(char value) { Value(&value, 1); }
    void BlockBegin()
    {
        out += " {\n";
        ++depth;
        values = -1; // the field's line is closed
    }
    void BlockEnd()
    {
        --depth;
        Indent();
        out += "}";
    }
    void End() { out += '\n'; }
};

void WriteBinary(const std::string& path, int objects)
{
    YMoxFieldFile f;
    if (!f.ProjectCreate(path.c_str(), true))
        Fail("create", f);
    FieldFileEmit e{f};
    e.Begin("Objects");
    e.BlockBegin();
    for (int o = 0; o < objects; ++o)
        EmitObject(e, o);
    e.BlockEnd();
    e.End();
    if (!f.ProjectClose())
        Fail("write", f);
}

// The field file's own header and identity fields, then the scene as text.
void WriteAscii(const std::string& path, int objects)
{
    {
        YMoxFieldFile f;
        if (!f.ProjectCreate(path.c_str(), false))
            Fail("create", f);
        if (!f.ProjectClose())
            Fail("write", f);
    }
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) {
        std::fprintf(stderr, "cannot append to %s\n", path.c_str());
        std::exit(1);
    }
    TextEmit e;
    e.Begin("Objects");
    e.BlockBegin();
    for (int o = 0; o < objects; ++o) {
        EmitObject(e, o);
        std::fwrite(e.out.data(), 1, e.out.size(), file);
        e.out.clear();
    }
    e.BlockEnd();
    e.End();
    std::fwrite(e.out.data(), 1, e.out.size(), file);
    std::fclose(file);
}

// Reads the scene as the native reader does; returns a checksum so that
// nothing is optimised away.
double ReadScene(YMoxFieldFile& f, void (*probe)() = nullptr)
{
    if (!f.FieldReadBegin("Objects") || !f.FieldReadBlockBegin())
        return 0;
    double sum = 0;
    std::vector<double> doubles;
    std::vector<int32_t> ints;
    // One value count and one named array read per array.
    auto readDoubles = [&](const char* name) {
        if (f.FieldReadBegin(name))
            doubles.resize(static_cast<size_t>(f.FieldReadGetValueCount()));
        f.FieldReadNamedDoubleArray(name, doubles.data(), nullptr, static_cast<int>(doubles.size()));
        if (!doubles.empty())
            sum += doubles.front() + doubles.back();
    };
    auto readInts = [&](const char* name) {
        if (f.FieldReadBegin(name))
            ints.resize(static_cast<size_t>(f.FieldReadGetValueCount()));
        f.FieldReadNamedIntArray(name, ints.data(), nullptr, static_cast<int>(ints.size()));
        if (!ints.empty())
            sum += ints.front() + ints.back();
    };
    while (f.FieldReadBegin("Model")) {
        sum += static_cast<double>(std::strlen(f.FieldReadString()));
        sum += static_cast<double>(std::strlen(f.FieldReadString()));
        if (f.FieldReadBlockBegin()) {
            sum += f.FieldReadNamedInt("Version", 0);
            if (f.FieldReadBegin("Properties") && f.FieldReadBlockBegin()) {
                if (probe)
                    probe();
                while (f.FieldReadBegin("Property")) {
                    sum += static_cast<double>(f.FieldReadString()[0]);
                    const char* type = f.FieldReadString();
                    sum += static_cast<double>(type[0]);
                    sum += static_cast<double>(f.FieldReadString()[0]);
                    if (std::strcmp(type, "bool") == 0)
                        sum += f.FieldReadInt();
                    else if (std::strcmp(type, "KString") == 0)
                        sum += static_cast<double>(f.FieldReadString()[0]);
                    else if (std::strcmp(type, "Visibility") == 0)
                        sum += f.FieldReadDouble();
                    else
                        sum += f.FieldReadDouble() + f.FieldReadDouble() + f.FieldReadDouble();
                    f.FieldReadEnd();
                }
                f.FieldReadBlockEnd();
            }
            f.FieldReadEnd();
            sum += f.FieldReadNamedChar("Shading", 0);
            sum += static_cast<double>(std::strlen(f.FieldReadNamedString("Culling", "")));
            readDoubles("Vertices");
            readInts("PolygonVertexIndex");
            if (f.FieldReadBegin("LayerElementNormal") && f.FieldReadBlockBegin()) {
                sum += f.FieldReadNamedInt("Version", 0);
                sum += static_cast<double>(std::strlen(f.FieldReadNamedString("MappingInformationType", "")));
                readDoubles("Normals");
                f.FieldReadBlockEnd();
            }
            f.FieldReadEnd();
            if (f.FieldReadBegin("LayerElementUV") && f.FieldReadBlockBegin()) {
                readDoubles("UV");
                readInts("UVIndex");
                f.FieldReadBlockEnd();
            }
            f.FieldReadEnd();
        }
        f.FieldReadBlockEnd();
        f.FieldReadEnd();
    }
    f.FieldReadBlockEnd();
    f.FieldReadEnd();
    return sum;
}

double Read(const std::string& path)
{
    YMoxFieldFile f;
    if (!f.ProjectOpen(path.c_str()))
        Fail("open", f);
    const double sum = ReadScene(f);
    if (f.GetLastErrorID() != -1)
        Fail("read", f);
    return sum;
}

// --- benchmarks (each run in a child process) -------------------------------

void BM_WriteBinary(benchmark::State& state)
{
    const std::string path = BenchFile("_bw");
    Pool();
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
        WriteBinary(path, kObjects);
    Record(state, "write binary", FileSize(path), start);
    std::remove(path.c_str());
}

// The piece the field file's writer hands to the system at a time.
constexpr size_t kWritePiece = size_t(1) << 18;

// Anchor of the binary write: the same bytes, already in memory, written
// to a new file with write(2) in pieces of the writer's size (Arg 0), or
// with one call (Arg 1, the older reference).
void BM_WriteSyscall(benchmark::State& state)
{
    const bool whole = state.range(0) != 0;
    const std::string bytes = ReadWhole(BinaryFile());
    const std::string path = BinaryFile() + ".copy";
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            state.SkipWithError("the copy cannot be created");
            break;
        }
        const size_t piece = whole ? bytes.size() : kWritePiece;
        bool ok = true;
        for (size_t at = 0; ok && at < bytes.size();) {
            const ssize_t n = write(fd, bytes.data() + at, std::min(piece, bytes.size() - at));
            ok = n > 0;
            at += ok ? static_cast<size_t>(n) : 0;
        }
        if (close(fd) != 0 || !ok) {
            state.SkipWithError("write(2) failed");
            break;
        }
    }
    Record(state, whole ? "write(2) whole" : "write(2)", static_cast<int64_t>(bytes.size()), start);
    std::remove(path.c_str());
}

void BM_ReadBinary(benchmark::State& state)
{
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(Read(BinaryFile()));
    Record(state, "read binary", FileSize(BinaryFile()), start);
}

// The scaling pair: the normal and the large file, each read the same
// number of times in a fresh process, so that first touch of memory weighs
// on both alike.
void BM_ReadScaled(benchmark::State& state)
{
    const bool large = state.range(0) != 1;
    const std::string path = large ? LargeFile() : BinaryFile();
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(Read(path));
    Record(state, large ? "read binary 16x" : "read binary 1x", FileSize(path), start);
}

// The whole file with unbuffered reads into the block; false when it falls
// short.
bool ReadInto(const std::string& path, unsigned char* block, int64_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::setvbuf(file, nullptr, _IONBF, 0);
    size_t total = 0, n;
    while (total < static_cast<size_t>(size) &&
           (n = std::fread(block + total, 1, static_cast<size_t>(size) - total, file)) > 0)
        total += n;
    std::fclose(file);
    return total == static_cast<size_t>(size);
}

// Anchor of the scaling pair: the bytes alone, each file read four times in
// a process of its own into a block kept from one read to the next, as the
// reader keeps its block. Where first touch of fresh memory costs more per
// page the more a process takes (as on a crowded virtual machine), this
// pair grows faster than the file too.
void BM_ReadSyscallScaled(benchmark::State& state)
{
    const bool large = state.range(0) != 1;
    const std::string path = large ? LargeFile() : BinaryFile();
    const int64_t size = FileSize(path);
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        platform::PageBlock pages;
        if (!pages.AllocateForFill(static_cast<uint64_t>(size)) || !ReadInto(path, pages.Data(), size)) {
            state.SkipWithError("the scene file cannot be read");
            break;
        }
        benchmark::DoNotOptimize(pages.Data()[size / 2]);
    }
    Record(state, large ? "read(2) 16x" : "read(2) 1x", size, start);
}

// Anchor of the binary read: the file read with unbuffered reads into a
// block of its size taken fresh from the system for each read (new pages,
// asked for as large pages, first touched by the read), as a reader that
// owns the bytes it hands out must at least do.
void BM_ReadSyscall(benchmark::State& state)
{
    const int64_t size = FileSize(BinaryFile());
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        platform::PageBlock pages;
        if (!pages.Allocate(static_cast<uint64_t>(size))) {
            state.SkipWithError("no memory for the file");
            break;
        }
        unsigned char* const block = pages.Data();
        if (!ReadInto(BinaryFile(), block, size)) {
            state.SkipWithError("the scene file cannot be read");
            break;
        }
        benchmark::DoNotOptimize(block[size / 2]);
    }
    Record(state, "read(2)", size, start);
}

// range(0) 1: one read in the process (the importer's case: every page,
// token and allocation is new); 0: repeated reads.
void BM_ReadAscii(benchmark::State& state)
{
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(Read(AsciiFile()));
    Record(state, state.range(0) ? "read ascii once" : "read ascii", FileSize(AsciiFile()), start);
}

// The numbers of the ASCII file (every unquoted value that starts with a
// digit or a sign) as one comma-separated text.
std::string NumbersOfAsciiFile()
{
    const std::string text = ReadWhole(AsciiFile());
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

// Anchor of the ASCII read: from_chars over the same numbers in memory
// (once or repeated, as the read it stands beside).
void BM_FromChars(benchmark::State& state)
{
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
    Record(state, state.range(0) ? "from_chars once" : "from_chars", FileSize(AsciiFile()), start);
}

BENCHMARK(BM_WriteBinary)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WriteSyscall)->Unit(benchmark::kMillisecond)->Arg(0)->MinTime(2.0);
BENCHMARK(BM_WriteSyscall)->Unit(benchmark::kMillisecond)->Arg(1)->MinTime(2.0);
BENCHMARK(BM_ReadBinary)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadSyscall)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadScaled)->Unit(benchmark::kMillisecond)->Arg(1)->Iterations(4);
BENCHMARK(BM_ReadScaled)->Unit(benchmark::kMillisecond)->Arg(kLargeFactor)->Iterations(4);
BENCHMARK(BM_ReadSyscallScaled)->Unit(benchmark::kMillisecond)->Arg(1)->Iterations(4);
BENCHMARK(BM_ReadSyscallScaled)->Unit(benchmark::kMillisecond)->Arg(kLargeFactor)->Iterations(4);
BENCHMARK(BM_ReadAscii)->Unit(benchmark::kMillisecond)->Arg(0)->MinTime(2.0);
BENCHMARK(BM_FromChars)->Unit(benchmark::kMillisecond)->Arg(0)->MinTime(2.0);
BENCHMARK(BM_ReadAscii)->Unit(benchmark::kMillisecond)->Arg(1)->Iterations(1);
BENCHMARK(BM_FromChars)->Unit(benchmark::kMillisecond)->Arg(1)->Iterations(1);

// --- memory -----------------------------------------------------------------------

// Bytes of heap the process holds (small blocks in use plus mapped large
// blocks). Freed memory does not count, so the growth over a read is what
// the reader holds. Plain files, binary or ASCII, are read in pieces into
// heap blocks.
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

// Held while reading: the reader's heap growth.
void MeasureReadMemory(const std::string& path, const char* name)
{
    const int64_t before = HeapBytes();
    gPeak = before;
    {
        YMoxFieldFile f;
        if (!f.ProjectOpen(path.c_str()))
            Fail("open", f);
        Probe();
        ReadScene(f, Probe);
        Probe();
    }
    gRates[name] = static_cast<double>(gPeak - before);
}

// --- the measuring children and the summary -------------------------------------------

// One measurement: what a child runs, and the figures it reports.
struct Step {
    const char* filter; // benchmark name, or a memory step
    std::vector<const char*> figures;
};
const Step kSteps[] = {
    {"BM_WriteBinary/", {"write binary"}},
    {"BM_WriteSyscall/0/", {"write(2)"}},
    {"BM_WriteSyscall/1/", {"write(2) whole"}},
    {"BM_ReadBinary/", {"read binary"}},
    {"BM_ReadSyscall/", {"read(2)"}},
    {"BM_ReadScaled/1/", {"read binary 1x"}},
    {"BM_ReadScaled/16/", {"read binary 16x"}},
    {"BM_ReadSyscallScaled/1/", {"read(2) 1x"}},
    {"BM_ReadSyscallScaled/16/", {"read(2) 16x"}},
    {"BM_ReadAscii/0/", {"read ascii"}},
    {"BM_FromChars/0/", {"from_chars"}},
    {"BM_ReadAscii/1/", {"read ascii once"}},
    {"BM_FromChars/1/", {"from_chars once"}},
    {"memory", {"binary memory", "binary 16x memory", "ascii memory"}},
};

// In a child: the measurement asked for, each figure printed as "@<name>=<value>".
int RunChild(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (std::getenv("MOX_FIELDFILE_BENCH_MEMORY")) {
        MeasureReadMemory(BinaryFile(), "binary memory");
        MeasureReadMemory(LargeFile(), "binary 16x memory");
        MeasureReadMemory(AsciiFile(), "ascii memory");
    } else {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    for (const auto& rate : gRates)
        std::printf("@%s=%.17g\n", rate.first.c_str(), rate.second);
    return 0;
}

// Runs one step in a fresh process; its figures into results.
void RunStep(const std::string& self, const Step& step, std::map<std::string, std::vector<double>>& results)
{
    const bool memory = std::strcmp(step.filter, "memory") == 0;
    const std::string command = std::string(kChildVariable) + "='" + gPrefix + "' " +
                                (memory ? "MOX_FIELDFILE_BENCH_MEMORY=1 " : "") + "'" + self + "'" +
                                " --benchmark_filter='^" + (memory ? "none$" : std::string(step.filter) + ".*$") +
                                "' 2>&1";
    std::FILE* child = popen(command.c_str(), "r");
    if (!child)
        return;
    char line[512];
    while (std::fgets(line, sizeof line, child)) {
        if (line[0] != '@')
            continue;
        char* equals = std::strchr(line, '=');
        if (!equals)
            continue;
        *equals = 0;
        results[line + 1].push_back(std::strtod(equals + 1, nullptr));
    }
    pclose(child);
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PrintSummary(const std::map<std::string, std::vector<double>>& results, int rounds)
{
    auto get = [&](const char* name) {
        const auto it = results.find(name);
        return it == results.end() ? 0.0 : Median(it->second);
    };
    const double mb = 1e6;
    std::printf("\nSummary (medians of %d rounds, each figure measured in a fresh process beside its anchor; %s):\n",
                rounds, bench::RatioNote());
    bench::PrintRateTarget("binary read", {"reader", get("read binary") / mb}, {"read(2)", get("read(2)") / mb},
                           "MB/s", 0, bench::AtMost(2));
    bench::PrintRateTarget("ascii read", {"reader", get("read ascii") / mb}, {"from_chars", get("from_chars") / mb},
                           "MB/s", 0, bench::AtMost(2));
    bench::PrintRateTarget("ascii once", {"reader", get("read ascii once") / mb},
                           {"from_chars", get("from_chars once") / mb}, "MB/s", 0, bench::AtMost(2));
    bench::PrintRateTarget("binary write", {"writer", get("write binary") / mb}, {"write(2)", get("write(2)") / mb},
                           "MB/s", 0, bench::AtMost(2));
    if (get("write binary") > 0 && get("write(2) whole") > 0)
        std::printf("  %-13s writer %.0f MB/s   one write(2) %.0f MB/s   ratio %.2f  (all the bytes in one call, no "
                    "target)\n",
                    "write whole", get("write binary") / mb, get("write(2) whole") / mb,
                    bench::RateRatio(get("write binary"), get("write(2) whole")));
    // Time of one read: bytes over rate.
    const double small = static_cast<double>(FileSize(BinaryFile()));
    const double large = static_cast<double>(FileSize(LargeFile()));
    if (get("read binary 1x") > 0 && get("read binary 16x") > 0)
        bench::PrintTarget("binary 16x", {"16x file", large / get("read binary 16x")},
                           {"1x file", small / get("read binary 1x")}, "s", 3, bench::AtMost(18));
    if (get("read(2) 1x") > 0 && get("read(2) 16x") > 0)
        std::printf("  %-13s 16x file %.3f s   1x file %.3f s   ratio %.2f  (the bytes alone, no target)\n",
                    "read(2) 16x", large / get("read(2) 16x"), small / get("read(2) 1x"),
                    (large / get("read(2) 16x")) / (small / get("read(2) 1x")));
    bench::PrintTarget("binary memory", {"held", get("binary memory") / mb}, {"file", small / mb}, "MB", 1,
                       bench::AtMost(2));
    if (get("binary 16x memory") > 0)
        std::printf("  %-13s held %.1f MB   16x file %.1f MB   ratio %.3f  (no target)\n", "memory 16x",
                    get("binary 16x memory") / mb, large / mb, get("binary 16x memory") / large);
    bench::PrintTarget("ascii memory", {"held", get("ascii memory") / mb},
                       {"file", static_cast<double>(FileSize(AsciiFile())) / mb}, "MB", 1, bench::AtMost(2));
    std::printf("  files: binary %.1f MB, binary 16x %.1f MB, ascii %.1f MB\n", small / mb, large / mb,
                static_cast<double>(FileSize(AsciiFile())) / mb);
}

// Whether a step is asked for: the filter is empty, or one of its
// '|'-separated parts is part of the step's name.
bool Selected(const std::string& filter, const std::string& name)
{
    if (filter.empty())
        return true;
    size_t from = 0;
    while (from <= filter.size()) {
        const size_t bar = std::min(filter.find('|', from), filter.size());
        if (bar > from && name.find(filter.substr(from, bar - from)) != std::string::npos)
            return true;
        from = bar + 1;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (const char* prefix = std::getenv(kChildVariable)) {
        gPrefix = prefix;
        return RunChild(argc, argv);
    }
    // The parent: the files, then every step in a child, round after round.
    std::string filter;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_filter=", 19) == 0)
            filter = argv[i] + 19;
        else {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 1;
        }
    }
    // MOX_FIELDFILE_BENCH_FILES names the files' prefix: they are kept, and
    // used again when present (for profiling one child by hand).
    const char* kept = std::getenv("MOX_FIELDFILE_BENCH_FILES");
    gPrefix = kept ? kept : bench::ScratchFile("mox_scene");
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const char* roundsText = std::getenv("MOX_BENCH_ROUNDS");
    const int rounds = std::max(1, roundsText ? std::atoi(roundsText) : 5);
    if (!kept || FileSize(BinaryFile()) == 0)
        WriteBinary(BinaryFile(), kObjects);
    if (!kept || FileSize(LargeFile()) == 0)
        WriteBinary(LargeFile(), kObjects * kLargeFactor);
    if (!kept || FileSize(AsciiFile()) == 0)
        WriteAscii(AsciiFile(), kObjects);
    std::map<std::string, std::vector<double>> results;
    for (int r = 0; r < rounds; ++r) {
        for (const Step& step : kSteps) {
            if (!Selected(filter, step.filter))
                continue;
            RunStep(self, step, results);
        }
        std::printf("round %d done\n", r + 1);
        std::fflush(stdout);
    }
    PrintSummary(results, rounds);
    if (!kept)
        for (const std::string& path : {BinaryFile(), LargeFile(), AsciiFile()})
            std::remove(path.c_str());
    return 0;
}
