// The node property set at scale: what a node's properties cost in memory
// and time, beside the plainest store of the same values (one struct per
// node holding the 54 values and the two pivot-set records). Each figure is
// measured in a process of its own, so that first touch of memory and the
// allocator count:
//   - resident bytes per set, 100,000 sets made and reset as a node makes
//     them, beside resident bytes per struct;
//   - nanoseconds per set to make and to release them, beside the struct's.
// Then, in this process, where a set's bytes go: the set's own size, its
// heap blocks by size (every operator new during one construction) and the
// heap taken outside operator new (malloc, through the allocator's count).
//
//   NodePropertiesBench                 (figures, medians of seven rounds, then the breakdown)
//   NodePropertiesBench --figure=NAME   (one round of one figure: "sets" or "structs")
//   NodePropertiesBench --breakdown-only
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "kernel/YCompiler.h"
#include "object/YClassId.h"
#include "scene/node/YMoxNodeProperties.h"

// --- operator new, counted while a breakdown records ---------------------------

namespace {

// Blocks by usable size: made minus freed while a breakdown records, so
// that records made and dropped again during a construction cancel out.
struct SizeCount {
    size_t size;
    long count;
};
constexpr int kMaxSizes = 64;
SizeCount gSizes[kMaxSizes];
int gSizeCount = 0;
bool gRecording = false;

void Record(void* block, long delta)
{
    if (!gRecording || !block)
        return;
    const size_t size = malloc_usable_size(block);
    for (int i = 0; i < gSizeCount; ++i) {
        if (gSizes[i].size == size) {
            gSizes[i].count += delta;
            return;
        }
    }
    if (gSizeCount < kMaxSizes)
        gSizes[gSizeCount++] = {size, delta};
}

// Out of line, so that the compiler does not pair the frees below with the
// operator new of a caller it inlined.
Y_NOINLINE void FreeBlock(void* p)
{
    Record(p, -1);
    std::free(p);
}

} // namespace

void* operator new(size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    Record(p, 1);
    return p;
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    void* p = std::malloc(size ? size : 1);
    Record(p, 1);
    return p;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { FreeBlock(p); }
void operator delete(void* p, size_t) noexcept { FreeBlock(p); }
void operator delete[](void* p) noexcept { FreeBlock(p); }
void operator delete[](void* p, size_t) noexcept { FreeBlock(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { FreeBlock(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { FreeBlock(p); }

namespace {

constexpr int kSets = 100000;
constexpr int kRounds = 7;

// The anchor: the same values in one plain struct per node.
struct PlainNodeValues {
    YVector4 vectors[17 + 3]; // plain vectors, then Lcl Translation, Rotation, Scaling
    double doubles[4 + 1];    // stiffness X, Y, Z, AxisLen, then Visibility
    int32_t enums[2];
    bool bools[25];
    std::vector<void*> targets[2]; // look-at and up-vector
    YMoxPivotSet pivots[2];
    void* owner = nullptr;
    PlainNodeValues()
    {
        for (YVector4& v : vectors)
            v = YVector4(0, 0, 0, 1);
        vectors[16] = vectors[19] = YVector4(1, 1, 1, 1);
        std::fill(std::begin(doubles), std::end(doubles), 0.0);
        doubles[4] = 1.0;
        enums[0] = enums[1] = 0;
        std::fill(std::begin(bools), std::end(bools), false);
        bools[23] = bools[24] = true;
    }
};

struct Cycle {
    double make = 0, release = 0, bytes = 0;
};

Cycle RunSets()
{
    Cycle c;
    RegisterClassRecords<YMoxNodeProperties>();
    std::vector<YPlugPtr<YMoxNodeProperties>> sets(kSets);
    const double before = bench::ResidentBytes();
    const bench::Clock::time_point start = bench::Clock::now();
    for (YPlugPtr<YMoxNodeProperties>& set : sets) {
        set.reset(new YMoxNodeProperties(nullptr));
        set->ResetTransformProperties();
    }
    c.make = bench::SecondsSince(start);
    c.bytes = bench::ResidentBytes() - before;
    const bench::Clock::time_point end = bench::Clock::now();
    sets.clear();
    c.release = bench::SecondsSince(end);
    return c;
}

Cycle RunStructs()
{
    Cycle c;
    std::vector<PlainNodeValues*> values(kSets);
    const double before = bench::ResidentBytes();
    const bench::Clock::time_point start = bench::Clock::now();
    for (PlainNodeValues*& v : values) {
        v = new PlainNodeValues;
        benchmark::DoNotOptimize(v);
    }
    c.make = bench::SecondsSince(start);
    c.bytes = bench::ResidentBytes() - before;
    const bench::Clock::time_point end = bench::Clock::now();
    for (PlainNodeValues* v : values)
        delete v;
    c.release = bench::SecondsSince(end);
    return c;
}

int RunFigure(const char* name)
{
    Cycle c;
    if (std::strcmp(name, "sets") == 0)
        c = RunSets();
    else if (std::strcmp(name, "structs") == 0)
        c = RunStructs();
    else
        return 1;
    std::printf("%.9g %.9g %.9g\n", c.make, c.release, c.bytes);
    return 0;
}

// Runs one round of the figure in a fresh process of this program.
bool RunFresh(const std::string& self, const char* figure, Cycle& c)
{
    return bench::ReadFreshRun(self, figure, {&c.make, &c.release, &c.bytes});
}

void ReportFigures(const std::string& self)
{
    std::map<std::string, std::vector<double>> steps;
    for (int round = 0; round < kRounds; ++round) {
        for (const char* figure : {"sets", "structs"}) {
            Cycle c;
            if (!RunFresh(self, figure, c)) {
                std::printf("round %d of %s failed\n", round, figure);
                return;
            }
            steps[std::string(figure) + ".make"].push_back(c.make);
            steps[std::string(figure) + ".release"].push_back(c.release);
            steps[std::string(figure) + ".bytes"].push_back(c.bytes);
        }
    }
    const auto median = [&](const char* key) { return bench::Median(steps[key]); };
    std::printf("\nNode property sets beside a plain struct of the same values, %d per process, each in a fresh "
                "process, medians of %d rounds (%s):\n",
                kSets, kRounds, bench::RatioNote());
    const double setBytes = median("sets.bytes") / kSets;
    bench::PrintTarget("memory", {"bytes/set", setBytes}, {"struct", median("structs.bytes") / kSets}, "", 0,
                       bench::AtMost(2));
    bench::PrintTarget("make", {"ns/set", median("sets.make") * 1e9 / kSets},
                       {"struct", median("structs.make") * 1e9 / kSets}, "", 1, bench::AtMost(20));
    bench::PrintTarget("release", {"ns/set", median("sets.release") * 1e9 / kSets},
                       {"struct", median("structs.release") * 1e9 / kSets}, "", 1, bench::AtMost(20));
    std::printf("  set against its budget: %.0f bytes/set, budget 3072: %s\n", setBytes,
                bench::Verdict(setBytes <= 3072));
}

// Where one set's bytes go, measured on sets made in this process.
void ReportBreakdown()
{
    RegisterClassRecords<YMoxNodeProperties>();
    // A first set makes the shared definition records and the tables.
    YPlugPtr<YMoxNodeProperties> warm(new YMoxNodeProperties(nullptr));
    constexpr int kSample = 1000;
    std::vector<YPlugPtr<YMoxNodeProperties>> sets(kSample);
    const size_t heapBefore = mallinfo2().uordblks;
    gSizeCount = 0;
    gRecording = true;
    for (YPlugPtr<YMoxNodeProperties>& set : sets) {
        set.reset(new YMoxNodeProperties(nullptr));
        set->ResetTransformProperties();
    }
    gRecording = false;
    const double heap = static_cast<double>(mallinfo2().uordblks - heapBefore) / kSample;
    std::sort(gSizes, gSizes + gSizeCount, [](const SizeCount& a, const SizeCount& b) {
        return a.size * static_cast<size_t>(a.count) > b.size * static_cast<size_t>(b.count);
    });
    double newed = 0;
    for (int i = 0; i < gSizeCount; ++i)
        newed += static_cast<double>(gSizes[i].size) * static_cast<double>(gSizes[i].count) / kSample;

    std::printf("\nWhere a set's bytes go (blocks kept per set by usable size, without the allocator's "
                "8-byte headers):\n");
    std::printf("  heap in use per set (allocator count)        %8.0f\n", heap);
    std::printf("    the set itself                             %8zu\n", sizeof(YMoxNodeProperties));
    std::printf("      object base (YMoxPropertyHandler)        %8zu\n", sizeof(YMoxPropertyHandler));
    std::printf("      25 bool, 4 double, 2 enum members        %8zu\n",
                25 * sizeof(YPropertyBool) + 4 * sizeof(YPropertyDouble) + 2 * sizeof(YTypedProperty<EMoxRotationOrder>));
    std::printf("      17 Vector3D members                      %8zu\n", 17 * sizeof(YPropertyVector3D));
    std::printf("      2 object lists                           %8zu\n", 2 * sizeof(YPropertyObjectList));
    std::printf("      2 pivot sets                             %8zu\n", 2 * sizeof(YMoxPivotSet));
    std::printf("    other blocks kept per set (operator new), by usable size:\n");
    for (int i = 0; i < gSizeCount; ++i) {
        if (gSizes[i].count == 0 || (gSizes[i].size >= sizeof(YMoxNodeProperties) && gSizes[i].count == kSample))
            continue;
        std::printf("      %6zu bytes x %6.2f                     %8.0f\n", gSizes[i].size,
                    static_cast<double>(gSizes[i].count) / kSample,
                    static_cast<double>(gSizes[i].size) * static_cast<double>(gSizes[i].count) / kSample);
    }
    std::printf("    malloc outside operator new (arrays, ...)  %8.0f\n", heap - newed);
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--figure=", 9) == 0)
            return RunFigure(argv[i] + 9);
        if (std::strcmp(argv[i], "--breakdown-only") == 0) {
            ReportBreakdown();
            return 0;
        }
    }
    ReportFigures(argv[0]);
    ReportBreakdown();
    return 0;
}
