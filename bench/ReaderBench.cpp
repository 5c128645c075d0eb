// The native scene reader on the writer benchmark's scene, each figure
// measured in a fresh process, medians of rounds:
//
//   ReaderBench [--rounds=N]     (default 3)
//   ReaderBench --instructions   (growth in instructions, under callgrind)
//   ReaderBench --figure=NAME    (one figure; see the end of this note)
//   ReaderBench --keyed=N [--rounds=N]  (the keyed scene alone, of N nodes)
//
// The scene (samples/LargeScene.h): kNodes nodes in a four-way tree, each
// with translation, rotation and scaling keyed on three takes (kKeys keys
// per curve), and kMeshes of them carrying a mesh of kPolygons quads. The
// native writer writes it in binary and in ASCII once, in a process of its
// own, before any figure is taken (and at file version 5800, the version-5
// layout, beside them); each figure then reads one of these
// files through the importer (open, read into a new scene, close), and
// fails unless the scene read holds every node (and, for the keyed scene
// below, every key) written: a read that drops data never passes for fast.
//
// Anchors from the same run:
// - building the same scene through the API (LargeScene, meshes included)
//   plus the field file parsing the same file: every field opened, every
//   block entered and every value read (in the order WriterBench gathers
//   its replayed records, each value folded into a sum rather than kept).
//   Target: the reader at most 1.5 times their sum, in binary and in ASCII;
// - read(2) of the file, 1 MiB a call, into freshly mapped pages, timed
//   from open to close (no target: the floor of any reader).
// The version-5800 files are read the same way; their rates are printed
// beside the same anchors (no target of their own).
// Scaling: the scene against one a tenth of its size (a tenth of the nodes
// and of the meshes). Wall time at two sizes also measures the machine
// (caches, fresh pages on a shared virtual machine), so the target is held
// on instructions: --instructions reads both files under callgrind
// (valgrind) and prints the read's instructions and their growth, at most
// 12 for ten times the scene, with the wall times of fresh runs beside.
// Memory: the peak resident growth during a read (VmHWM, reset before it)
// against the resident size of the scene read (resident after the read and
// the close, minus before): at most 1.5 times. A scene of kKeyedNodes nodes,
// each with nine curves of three keys on one take and no mesh, read into at
// most 1 GB resident; its resident and heap growth per node are printed
// beside those of the same scene built through the API and those of the
// anchor, the same keys in one flat array. --keyed=N takes the keyed
// figures alone on a scene of N nodes, the budget's figure scaled to
// kKeyedNodes (10,000 nodes, scaled, is the quick check).
// The files go to /dev/shm (memory) unless TMPDIR names a folder, so that
// the figures measure the reader, not the shared disk; they are removed at
// the end. The writing process for the keyed scene holds that scene whole
// (some gigabytes while short curves are large).
//
// One figure alone: MOX_READER_BENCH_FILES gives the files' path prefix
// (<prefix>_b.mox, _a.mox, _tenth_b.mox, _tenth_a.mox, _v5800_b.mox,
// _v5800_a.mox, _keyed.mox; default /tmp/mox_reader_bench). The figures
// "prepare" and "prepare_keyed" write them; "read_b", "tenth_b",
// "memory_b", "parse_b", "syscall_b", "v5800_b" (and their "_a" forms),
// "build", "keyed", "keyed_heap", "keyed_build", "keyed_build_heap" and
// "keyed_anchor" measure (MOX_READER_BENCH_KEYED sets the keyed scene's
// nodes). Each prints its
// seconds and two further numbers.
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define READER_BENCH_STEP_MARKS 1
#endif

#include "animation/YFCurve.h"
#include "bench/BenchSupport.h"
#include "fileio/YMoxImporter.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "kernel/YTime.h"
#include "samples/LargeScene.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace {

using moxsamples::LargeScene;
constexpr int kNodes = LargeScene::kNodes;
constexpr int kMeshes = LargeScene::kMeshes;
constexpr int kPolygons = LargeScene::kPolygons;
constexpr int kTakes = LargeScene::kTakes;
constexpr int kKeys = LargeScene::kKeys;
constexpr int kScaleDivisor = 10;
constexpr int kKeyedNodes = 100000;
constexpr int kKeyedKeys = 3;
constexpr double kKeyedBudget = 1e9;

// The environment variable through which the figure runs learn where the
// files are: the prefix of their paths.
constexpr const char* kFilesVariable = "MOX_READER_BENCH_FILES";
// And how many nodes the keyed scene has (kKeyedNodes without it; --keyed=N
// sets it for its runs).
constexpr const char* kKeyedVariable = "MOX_READER_BENCH_KEYED";

int KeyedNodes()
{
    const char* text = std::getenv(kKeyedVariable);
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : kKeyedNodes;
}

// The path of one of the benchmark's files ("b", "a", "tenth_b", "tenth_a",
// "keyed").
std::string FilePath(const std::string& kind)
{
    const char* prefix = std::getenv(kFilesVariable);
    return std::string(prefix ? prefix : "/tmp/mox_reader_bench") + "_" + kind + ".mox";
}

double FileBytes(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : 0.0;
}

// Under callgrind, writes out the instructions since the last mark as a dump
// named after the step; elsewhere (and without callgrind's header) nothing.
// Marks lie outside the timed stretches.
void MarkStep(const char* step)
{
#ifdef READER_BENCH_STEP_MARKS
    CALLGRIND_DUMP_STATS_AT(step);
#else
    (void)step;
#endif
}

// --- the files -------------------------------------------------------------------------------

// Writes the scene with the native writer of the file version (6000 or
// 5800); false (and why, on stderr) when the write failed.
bool WriteScene(YMoxObjectManager& manager, YMoxScene* scene, int format, const std::string& path,
                int version = 6000)
{
    std::unique_ptr<YMoxWriterNative> writer;
    if (version == 5800)
        writer = std::make_unique<YMoxWriterMox5>(&manager, nullptr);
    else
        writer = std::make_unique<YMoxWriterMox6>(&manager, nullptr);
    writer->SetFileFormat(format);
    std::unique_ptr<YStreamOptionsMox> options = YStreamOptionsMox::Create();
    if (writer->Open(path.c_str()) && writer->Write(scene, options.get()) && writer->GetLastErrorID() == -1 &&
        writer->Close())
        return true;
    std::fprintf(stderr, "ReaderBench: %s: %s\n", path.c_str(), writer->GetLastErrorString());
    return false;
}

// The scene (or a tenth of it) in binary and ASCII; the whole one at file
// version 5800 too.
bool WriteLargeScene(int divisor, const std::string& suffix)
{
    LargeScene s(divisor);
    s.AddMeshes();
    const bool whole = divisor == 1;
    return WriteScene(s.Manager(), s.Scene(), YMoxWriterMox6::eFormatBinary, FilePath(suffix + "b")) &&
           WriteScene(s.Manager(), s.Scene(), YMoxWriterMox6::eFormatAscii, FilePath(suffix + "a")) &&
           (!whole || WriteScene(s.Manager(), s.Scene(), YMoxWriterMox6::eFormatBinary, FilePath("v5800_b"), 5800)) &&
           (!whole || WriteScene(s.Manager(), s.Scene(), YMoxWriterMox6::eFormatAscii, FilePath("v5800_a"), 5800));
}

// The nine transform curves of a node's current take.
void TransformCurves(YMoxNode* node, YFCurve* (&curves)[9])
{
    YMoxTakeNode* take = node->GetCurrentTakeNode();
    YFCurve* all[] = {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                      take->GetRotationX(),    take->GetRotationY(),    take->GetRotationZ(),
                      take->GetScalingX(),     take->GetScalingY(),     take->GetScalingZ()};
    std::copy(std::begin(all), std::end(all), std::begin(curves));
}

// kKeyedNodes nodes in a four-way tree, each with its nine transform curves
// keyed (kKeyedKeys keys) on one take, in a new scene of the manager; null
// when the build failed. The take is made once the nodes are in the scene:
// a node added later has only its default take, whose keys the writer does
// not write.
YMoxScene* BuildKeyedScene(YMoxObjectManager& manager)
{
    YMoxScene* scene = manager.CreateScene();
    if (!scene)
        return nullptr;
    std::vector<YMoxNode*> nodes;
    const int count = KeyedNodes();
    nodes.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        YMoxNode* node = manager.CreateNode(("Keyed" + std::to_string(i)).c_str());
        YMoxNode* parent = i == 0 ? scene->GetRootNode() : nodes[static_cast<size_t>((i - 1) / 4)];
        if (!node || !parent->AddChild(node))
            return nullptr;
        nodes.push_back(node);
    }
    if (!scene->CreateTake("Take1") || !scene->SetCurrentTake("Take1"))
        return nullptr;
    for (size_t i = 0; i < nodes.size(); ++i) {
        YFCurve* curves[9];
        TransformCurves(nodes[i], curves);
        for (int c = 0; c < 9; ++c)
            for (int k = 0; k < kKeyedKeys; ++k)
                curves[c]->KeyAppend(YTime(k * YTime::kTicksPerSecond / 2),
                                     static_cast<float>(std::sin(0.1 * double(i) + k + c) + (c < 6 ? 0.0 : 1.0)));
    }
    return scene;
}

// Whether the scene read holds the keyed scene: kKeyedNodes nodes under
// the root, each with kKeyedKeys keys on every transform curve of the take;
// otherwise the figure would measure a lighter scene than it names.
bool HoldsKeyedScene(YMoxScene* scene)
{
    YMoxNode* root = scene->GetRootNode();
    if (!root || root->GetChildCount(true) != KeyedNodes())
        return false;
    std::vector<YMoxNode*> pending{root};
    while (!pending.empty()) {
        YMoxNode* node = pending.back();
        pending.pop_back();
        for (int i = 0, n = node->GetChildCount(); i < n; ++i) {
            YMoxNode* child = node->GetChild(i);
            if (!child->SetCurrentTakeNodeByName("Take1"))
                return false;
            YFCurve* curves[9];
            TransformCurves(child, curves);
            for (YFCurve* curve : curves)
                if (!curve || curve->KeyGetCount() != kKeyedKeys)
                    return false;
            pending.push_back(child);
        }
    }
    return true;
}

bool WriteKeyedScene()
{
    YMoxObjectManager manager;
    YMoxScene* scene = BuildKeyedScene(manager);
    return scene && WriteScene(manager, scene, YMoxWriterMox6::eFormatBinary, FilePath("keyed"));
}

// The resident growth of building the keyed scene through the API: what
// the same scene costs without the reader. Seconds of the build, resident
// after it and the growth; zeros when the build failed.
struct Built {
    double seconds = 0, resident = 0, growth = 0, heap = 0;
};

// The bytes the allocator has handed out and not had back.
double HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}
Built BuildKeyedResident()
{
    YMoxObjectManager manager;
    malloc_trim(0);
    const double before = bench::ResidentBytes(), heapBefore = HeapInUse();
    const bench::Clock::time_point start = bench::Clock::now();
    if (!BuildKeyedScene(manager))
        return {};
    const double seconds = bench::SecondsSince(start);
    const double after = bench::ResidentBytes();
    return {seconds, after, after - before, HeapInUse() - heapBefore};
}

// --- the reader ----------------------------------------------------------------------------------

struct Read {
    double seconds = 0;           // open, read, close; 0 when the read failed
    double residentBefore = 0;    // before the open
    double residentAfter = 0;     // after the close, the scene read still held
    double peak = 0;              // the peak resident size during the read
    double heap = 0;              // the heap growth over the read, the scene still held
    YMoxScene* scene = nullptr;   // the scene read, the manager's
};

// Reads the file through the importer into a new scene of the manager,
// from open to close. The scene stays in the manager.
Read ReadFile(YMoxObjectManager& manager, const std::string& path)
{
    Read r;
    YMoxScene* scene = manager.CreateScene();
    YMoxImporter* importer = manager.CreateImporter();
    if (!scene || !importer)
        return r;
    r.scene = scene;
    malloc_trim(0);
    MarkStep("setup");
    r.residentBefore = bench::ResidentBytes();
    const double heapBefore = HeapInUse();
    bench::ResetPeakResident();
    const bench::Clock::time_point start = bench::Clock::now();
    bool read = importer->Initialize(path.c_str()) && importer->Import(scene);
    if (!read)
        std::fprintf(stderr, "ReaderBench: %s: %s\n", path.c_str(), importer->GetLastErrorString());
    importer->Reset();
    const double seconds = bench::SecondsSince(start);
    MarkStep("read");
    r.peak = bench::PeakResidentBytes();
    // What the reader freed may still be the allocator's: the scene's own
    // resident size is what is left once that is handed back.
    malloc_trim(0);
    r.residentAfter = bench::ResidentBytes();
    read = manager.DestroyImporter(importer) && read;
    r.heap = HeapInUse() - heapBefore;
    r.seconds = read ? seconds : 0.0;
    return r;
}

// --- the anchors -------------------------------------------------------------------------------

// Every field of the open section opened, every block entered and every
// value read, each value folded into a sum so that none can be skipped.
// The fields are visited as WriterBench gathers its replayed records
// (names, then their instances), but nothing is stored: a growing flat
// list of some 20 million values spent half its time copying itself.
struct FieldWalk {
    double sum = 0;
    size_t fields = 0;

    void Read(YMoxFieldFile& f)
    {
        for (int n = 0; n < f.FieldReadGetNameCount(); ++n) {
            const char* name = f.FieldReadGetName(n);
            const int count = name ? f.FieldReadGetInstanceCount(name) : 0;
            for (int k = 0; k < count; ++k) {
                if (!f.FieldReadBeginByIndex(n, k))
                    continue;
                ++fields;
                ReadValues(f);
                if (f.FieldReadIsBlock() && f.FieldReadBlockBegin()) {
                    Read(f);
                    f.FieldReadBlockEnd();
                }
                f.FieldReadEnd();
            }
        }
    }

    void ReadValues(YMoxFieldFile& f)
    {
        for (int i = 0, n = f.FieldReadGetValueCount(); i < n; ++i) {
            switch (f.FieldReadGetType()) {
            case 'C': sum += f.FieldReadChar(); break;
            case 'I': sum += f.FieldReadInt(); break;
            case 'L': sum += static_cast<double>(f.FieldReadInt64()); break;
            case 'F': sum += f.FieldReadFloat(); break;
            case 'D': sum += f.FieldReadDouble(); break;
            case 'R': {
                uint32_t length = 0;
                const void* data = f.FieldReadRaw(&length);
                sum += data ? length : 0;
                break;
            }
            default: {
                const char* text = f.FieldReadString();
                sum += text ? static_cast<unsigned char>(text[0]) : 0;
                break;
            }
            }
        }
    }
};

// The field file parsing the file, from open to close; 0 when it failed.
double ParseFile(const std::string& path)
{
    FieldWalk walk;
    const bench::Clock::time_point start = bench::Clock::now();
    YMoxFieldFile in;
    if (!in.OpenFile(path.c_str()))
        return 0.0;
    in.FieldReadRewind();
    walk.Read(in);
    if (!in.ProjectClose() || walk.fields == 0)
        return 0.0;
    const double seconds = bench::SecondsSince(start);
    benchmark::DoNotOptimize(walk.sum);
    return seconds;
}

// The same scene built through the API; 0 when the build failed.
double BuildScene()
{
    const bench::Clock::time_point start = bench::Clock::now();
    LargeScene s(1);
    s.AddMeshes();
    const double seconds = bench::SecondsSince(start);
    return s.Nodes().size() == kNodes ? seconds : 0.0;
}

// read(2) of the file, 1 MiB a call, into pages mapped for it, from open to
// close; 0 when a call failed.
double ReadBytes(const std::string& path)
{
    constexpr size_t kChunk = size_t(1) << 20;
    const size_t size = static_cast<size_t>(FileBytes(path));
    if (size == 0)
        return 0.0;
    const bench::Clock::time_point start = bench::Clock::now();
    void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        return 0.0;
    char* bytes = static_cast<char*>(pages);
    const int fd = ::open(path.c_str(), O_RDONLY);
    bool read = fd >= 0;
    for (size_t at = 0; read && at < size; at += kChunk) {
        const size_t n = std::min(kChunk, size - at);
        read = ::read(fd, bytes + at, n) == static_cast<ssize_t>(n);
    }
    read = fd >= 0 && ::close(fd) == 0 && read;
    const double seconds = bench::SecondsSince(start);
    ::munmap(pages, size);
    return read ? seconds : 0.0;
}

// --- figures ---------------------------------------------------------------------------------

// What a figure run prints: seconds and two more numbers (bytes).
struct Figure {
    double seconds = 0;
    double first = 0;
    double second = 0;
};

// The anchor of the keyed scene's memory: the same keys in one flat array
// (time and value of each key of the nine curves of every node), written
// once; seconds of the fill, its heap and resident growth.
Figure KeyedAnchor()
{
    struct Key {
        int64_t time;
        float value;
    };
    malloc_trim(0);
    const double before = bench::ResidentBytes(), heapBefore = HeapInUse();
    const bench::Clock::time_point start = bench::Clock::now();
    const size_t nodes = static_cast<size_t>(KeyedNodes());
    std::vector<Key> keys(nodes * 9 * kKeyedKeys);
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = {static_cast<int64_t>(i % kKeyedKeys) * YTime::kTicksPerSecond / 2, static_cast<float>(i)};
    benchmark::DoNotOptimize(keys.data());
    const double seconds = bench::SecondsSince(start);
    return {seconds, HeapInUse() - heapBefore, bench::ResidentBytes() - before};
}

std::string EncodingOf(const std::string& figure) { return figure.substr(figure.size() - 1); }

Figure Measure(const std::string& figure)
{
    if (figure == "prepare")
        return {WriteLargeScene(1, "") && WriteLargeScene(kScaleDivisor, "tenth_") ? 1.0 : 0.0};
    if (figure == "prepare_keyed")
        return {WriteKeyedScene() ? 1.0 : 0.0};
    if (figure == "build")
        return {BuildScene()};
    if (figure.compare(0, 5, "parse") == 0)
        return {ParseFile(FilePath(EncodingOf(figure)))};
    if (figure.compare(0, 7, "syscall") == 0) {
        const std::string path = FilePath(EncodingOf(figure));
        return {ReadBytes(path), FileBytes(path)};
    }
    if (figure == "keyed_build") {
        const Built b = BuildKeyedResident();
        return {b.seconds, b.resident, b.growth};
    }
    if (figure == "keyed_build_heap") {
        const Built b = BuildKeyedResident();
        return {b.seconds, b.heap, b.growth};
    }
    if (figure == "keyed_anchor")
        return KeyedAnchor();
    YMoxObjectManager manager;
    if (figure.compare(0, 5, "keyed") == 0) {
        const Read r = ReadFile(manager, FilePath("keyed"));
        if (r.seconds > 0 && !HoldsKeyedScene(r.scene)) {
            std::fprintf(stderr, "ReaderBench: the keyed scene read lacks nodes or keys\n");
            return {};
        }
        if (figure == "keyed_heap")
            return {r.seconds, r.heap, r.peak - r.residentBefore};
        return {r.seconds, r.residentAfter, r.residentAfter - r.residentBefore};
    }
    const bool tenth = figure.compare(0, 5, "tenth") == 0;
    const bool v5800 = figure.compare(0, 5, "v5800") == 0;
    const std::string path = FilePath((tenth ? "tenth_" : v5800 ? "v5800_" : "") + EncodingOf(figure));
    const Read r = ReadFile(manager, path);
    const int nodes = tenth ? kNodes / kScaleDivisor : kNodes;
    if (r.seconds > 0 && r.scene->GetRootNode()->GetChildCount(true) != nodes) {
        std::fprintf(stderr, "ReaderBench: the scene read lacks nodes\n");
        return {};
    }
    if (figure.compare(0, 6, "memory") == 0)
        return {r.seconds, r.peak - r.residentBefore, r.residentAfter - r.residentBefore};
    return {r.seconds, FileBytes(path)};
}

int RunFigure(const std::string& figure)
{
    const Figure f = Measure(figure);
    std::printf("%.9f %.0f %.0f\n", f.seconds, f.first, f.second);
    return f.seconds > 0 ? 0 : 1;
}

// --- the runs ----------------------------------------------------------------------------------

std::string Self()
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

// Figures' medians: seconds and the two further numbers of each.
struct Medians {
    std::vector<std::string> names;
    std::vector<std::vector<double>> seconds, first, second;

    explicit Medians(std::vector<std::string> figures)
        : names(std::move(figures)), seconds(names.size()), first(names.size()), second(names.size())
    {
    }

    // `rounds` fresh runs of every figure, the figures taking turns.
    void Run(const std::string& self, int rounds)
    {
        for (int r = 0; r < rounds; ++r)
            for (size_t i = 0; i < names.size(); ++i) {
                double s = 0, a = 0, b = 0;
                if (!bench::ReadFreshRun(self, names[i].c_str(), {&s, &a, &b}))
                    std::fprintf(stderr, "ReaderBench: the run of %s failed\n", names[i].c_str());
                seconds[i].push_back(s);
                first[i].push_back(a);
                second[i].push_back(b);
            }
    }

    size_t Index(const std::string& name) const
    {
        return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
    }
    double Seconds(const std::string& name) const { return bench::Median(seconds[Index(name)]); }
    double First(const std::string& name) const { return bench::Median(first[Index(name)]); }
    double Second(const std::string& name) const { return bench::Median(second[Index(name)]); }
};

// Writes the benchmark's files in a process of its own; false when it failed.
bool Prepare(const std::string& self, const char* figure)
{
    double done = 0, a = 0, b = 0;
    if (bench::ReadFreshRun(self, figure, {&done, &a, &b}) && done > 0)
        return true;
    std::fprintf(stderr, "ReaderBench: writing the files (%s) failed\n", figure);
    return false;
}

void RemoveFiles()
{
    for (const char* kind : {"b", "a", "tenth_b", "tenth_a", "v5800_b", "v5800_a", "keyed"})
        std::remove(FilePath(kind).c_str());
}

// Names the files after this run (a tag of its own) and sends them to
// memory unless TMPDIR names a folder.
void ChooseFiles()
{
    const char* tmp = std::getenv("TMPDIR");
    if ((!tmp || !*tmp) && std::filesystem::is_directory("/dev/shm"))
        setenv("TMPDIR", "/dev/shm", 1);
    setenv(kFilesVariable, bench::ScratchFile("reader").c_str(), 1);
}

void PrintSpeed(const Medians& m, const char* label, const std::string& e)
{
    const double reader = m.Seconds("read_" + e), build = m.Seconds("build"), parse = m.Seconds("parse_" + e);
    const double mb = m.First("read_" + e) / 1e6;
    bench::PrintTarget(label, {"reader", reader}, {"build + parse", build + parse}, "s", 3, bench::AtMost(1.5));
    std::printf("  %-13s (build %.3f s, parse %.3f s)\n", "", build, parse);
    const double syscall = m.Seconds("syscall_" + e);
    if (reader > 0 && syscall > 0)
        std::printf("  %-13s reader %.1f MB/s   read(2) %.1f MB/s   ratio %.1f  (no target)\n", label, mb / reader,
                    mb / syscall, reader / syscall);
}

// The version-5800 files read beside the version-6000 ones and the same
// anchors: rates only.
void PrintVersion5800(const Medians& m)
{
    std::printf("  file version 5800 (the version-5 layout): binary %.1f MB, ASCII %.1f MB\n",
                FileBytes(FilePath("v5800_b")) / 1e6, FileBytes(FilePath("v5800_a")) / 1e6);
    for (const char* e : {"b", "a"}) {
        const std::string v5800 = std::string("v5800_") + e, v6000 = std::string("read_") + e;
        const double seconds = m.Seconds(v5800), full = m.Seconds(v6000);
        const double build = m.Seconds("build"), parse = m.Seconds(std::string("parse_") + e);
        const double syscall = m.Seconds(std::string("syscall_") + e);
        if (seconds <= 0 || full <= 0)
            continue;
        std::printf("  %-13s v5800 %.3f s, %.1f MB/s   v6000 %.3f s, %.1f MB/s   build + parse %.3f s   "
                    "read(2) %.1f MB/s  (no target)\n",
                    *e == 'b' ? "binary 5800" : "ASCII 5800", seconds, m.First(v5800) / 1e6 / seconds, full,
                    m.First(v6000) / 1e6 / full, build + parse,
                    syscall > 0 ? m.First(std::string("syscall_") + e) / 1e6 / syscall : 0.0);
    }
}

// The keyed scene's figures: resident and heap bytes per node, read and
// built through the API, beside the anchor (its keys in a flat array); the
// read's resident size against the budget, scaled to kKeyedNodes when the
// run had fewer (per node, the reader's fixed cost included).
void PrintKeyed(const Medians& m)
{
    const int nodes = KeyedNodes();
    const double resident = m.First("keyed"), growth = m.Second("keyed");
    std::printf("  keyed scene: %d nodes, nine curves of %d keys each, binary %.1f MB, read in %.2f s\n", nodes,
                kKeyedKeys, FileBytes(FilePath("keyed")) / 1e6, m.Seconds("keyed"));
    // The process's own resident size before the read stays; the read's
    // growth scales with the nodes.
    const double scale = double(kKeyedNodes) / nodes;
    const double scaled = resident - growth + growth * scale;
    bench::PrintTarget(nodes == kKeyedNodes ? "keyed" : "keyed (scaled)", {"resident", scaled / 1e6},
                       {"budget", kKeyedBudget / 1e6}, "MB", 1, bench::AtMost(1.0));
    if (nodes != kKeyedNodes)
        std::printf("  %-13s resident after the read: before it, and its growth over %d nodes times %.0f\n", "",
                    nodes, scale);
    const double anchorHeap = m.First("keyed_anchor"), anchorResident = m.Second("keyed_anchor");
    const double heap = m.First("keyed_heap"), peak = m.Second("keyed_heap");
    const double builtResident = m.Second("keyed_build"), builtHeap = m.First("keyed_build_heap");
    std::printf("  %-13s bytes per node          resident      heap   (anchor: the keys in a flat array, %.0f "
                "resident, %.0f heap)\n", "", anchorResident / nodes, anchorHeap / nodes);
    if (growth > 0 && heap > 0)
        std::printf("  %-13s read               %10.0f %9.0f   ratio to the anchor %.1f resident, %.1f heap; "
                    "peak during the read %.0f\n", "", growth / nodes, heap / nodes,
                    bench::CostRatio(growth, anchorResident), bench::CostRatio(heap, anchorHeap), peak / nodes);
    if (builtResident > 0 && builtHeap > 0)
        std::printf("  %-13s built through API  %10.0f %9.0f   ratio to the anchor %.1f resident, %.1f heap; "
                    "read over built %.2f\n", "", builtResident / nodes, builtHeap / nodes,
                    bench::CostRatio(builtResident, anchorResident), bench::CostRatio(builtHeap, anchorHeap),
                    bench::CostRatio(growth, builtResident));
}

// Only the keyed scene, of `nodes` nodes: the quick form of its figures.
int ReportKeyed(const std::string& self, int nodes, int rounds)
{
    setenv(kKeyedVariable, std::to_string(nodes).c_str(), 1);
    if (!Prepare(self, "prepare_keyed"))
        return 1;
    Medians m({"keyed", "keyed_heap", "keyed_build", "keyed_build_heap", "keyed_anchor"});
    m.Run(self, rounds);
    std::printf("Native reader, the keyed scene alone: medians of %d rounds, each figure in a fresh process (%s)\n",
                rounds, bench::RatioNote());
    PrintKeyed(m);
    return 0;
}

int ReportFigures(const std::string& self, int rounds)
{
    if (!Prepare(self, "prepare") || !Prepare(self, "prepare_keyed"))
        return 1;
    Medians m({"read_b", "build", "parse_b", "syscall_b", "read_a", "parse_a", "syscall_a", "tenth_b", "tenth_a",
               "memory_b", "memory_a", "keyed", "keyed_build", "keyed_heap", "keyed_build_heap", "keyed_anchor",
               "v5800_b", "v5800_a"});
    m.Run(self, rounds);
    std::printf("Native reader: %d nodes (T/R/S keyed on %d takes, %d keys a curve), %d meshes of %d polygons; "
                "medians of %d rounds, each figure in a fresh process (%s)\n",
                kNodes, kTakes, kKeys, kMeshes, kPolygons, rounds, bench::RatioNote());
    std::printf("  files: binary %.1f MB, ASCII %.1f MB; a tenth: binary %.1f MB, ASCII %.1f MB\n",
                FileBytes(FilePath("b")) / 1e6, FileBytes(FilePath("a")) / 1e6, FileBytes(FilePath("tenth_b")) / 1e6,
                FileBytes(FilePath("tenth_a")) / 1e6);
    PrintSpeed(m, "binary", "b");
    PrintSpeed(m, "ASCII", "a");
    PrintVersion5800(m);
    std::printf("  scaling: the scene against a tenth of it, wall time (the target is on instructions: "
                "--instructions)\n");
    for (const char* e : {"b", "a"}) {
        const double full = m.Seconds(std::string("read_") + e), tenth = m.Seconds(std::string("tenth_") + e);
        if (full > 0 && tenth > 0)
            std::printf("  %-13s scene %.3f s   tenth %.3f s   ratio %.2f\n",
                        *e == 'b' ? "binary 10x" : "ASCII 10x", full, tenth, full / tenth);
    }
    std::printf("  memory: peak resident growth during a read beside the resident size of the scene read\n");
    bench::PrintTarget("binary peak", {"peak", m.First("memory_b") / 1e6}, {"scene", m.Second("memory_b") / 1e6}, "MB",
                       1, bench::AtMost(1.5));
    bench::PrintTarget("ASCII peak", {"peak", m.First("memory_a") / 1e6}, {"scene", m.Second("memory_a") / 1e6}, "MB",
                       1, bench::AtMost(1.5));
    PrintKeyed(m);
    return 0;
}

// --- instructions, under callgrind --------------------------------------------------------------

double CountInstructions(const std::string& self, const std::string& figure, const char*& failed)
{
    return bench::CountStepInstructions(self, figure, "read", failed);
}

int ReportInstructions(const std::string& self)
{
#ifndef READER_BENCH_STEP_MARKS
    std::printf("this program was built without valgrind/callgrind.h: its read is not marked\n");
    return 1;
#endif
    if (!Prepare(self, "prepare"))
        return 1;
    Medians wall({"read_b", "tenth_b", "read_a", "tenth_a"});
    wall.Run(self, 3);
    std::printf("Native reader: instructions of a read under callgrind, the scene (%d nodes, %d meshes) over a "
                "tenth of it, wall time of fresh runs beside (medians of 3)\n",
                kNodes, kMeshes);
    int result = 0;
    for (const char* e : {"b", "a"}) {
        const char* failed = nullptr;
        const double full = CountInstructions(self, std::string("read_") + e, failed);
        const double tenth = failed ? -1 : CountInstructions(self, std::string("tenth_") + e, failed);
        if (failed) {
            std::printf("no instruction counts: %s\n", failed);
            result = 1;
            break;
        }
        const char* label = *e == 'b' ? "binary 10x" : "ASCII 10x";
        bench::PrintTarget(label, {"scene", full / 1e6}, {"tenth", tenth / 1e6}, "M instr", 0, bench::AtMost(12));
        const double fullWall = wall.Seconds(std::string("read_") + e), tenthWall = wall.Seconds(std::string("tenth_") + e);
        if (fullWall > 0 && tenthWall > 0)
            std::printf("  %-13s scene %.3f s   tenth %.3f s   ratio %.2f  (wall)\n", "", fullWall, tenthWall,
                        fullWall / tenthWall);
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string figure = bench::FigureArgument(argc, argv);
    if (!figure.empty())
        return RunFigure(figure);
    ChooseFiles();
    const std::string self = Self();
    int result = 0;
    bool instructions = false;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        instructions = instructions || std::strcmp(argv[i], "--instructions") == 0;
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
    }
    int keyed = 0;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--keyed=", 8) == 0)
            keyed = std::max(1, std::atoi(argv[i] + 8));
    result = instructions ? ReportInstructions(self)
             : keyed > 0  ? ReportKeyed(self, keyed, rounds)
                          : ReportFigures(self, rounds);
    RemoveFiles();
    return result;
}
