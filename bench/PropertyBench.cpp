// Objects with dynamic properties at scale. First the cost figures of an
// object with ten double properties, each beside an unordered_map<string,
// double> per object holding the same ten values (the plainest store a
// caller could use instead), each measured in a process of its own so that
// first touch of memory and the allocator count:
//   - resident memory per object;
//   - a cycle over 100,000 objects: made with their properties, each
//     property found by name, set and read, released; the cycle, and its
//     set-and-read and release steps on their own.
//
//   PropertyBench --figures-only      (only those figures, medians of seven rounds)
//   PropertyBench --figure=NAME       (one round of one figure, for the rounds above and
//                                      below: objects, maps, scale<N>)
//
// Then the scaling runs: objects are made with ten
// properties of mixed value types (two of them under one name, so one gets
// a numbered name), found by full name and their properties by name, set
// and read through the typed properties, connected into object lists of a
// hundred members, then released with their lists.
//
//   PropertyBench [--benchmark_filter=...]
//
// Each run reports nanoseconds per object for each step beside its anchor
// measured in the same run: making, naming and releasing an object without
// properties. After the runs the program prints the times per object for
// 100,000 and for 1,000,000 objects, each size measured once in a fresh
// process per round (medians of three rounds, the sizes alternating), so
// that both pay the first touch of the memory they take, and the ratio of
// the totals (linear growth gives about 10; ten million objects would need
// some 45 GB); then the same for one object given 10,000 and 100,000
// properties of one name.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchSupport.h"
#include "object/YObject.h"
#include "object/YPropertyObjectList.h"
#include "object/YTypedProperty.h"

namespace {

using bench::Clock;

// The ten properties every object gets.
struct Spec {
    const char* name;
    int valueType;
};
constexpr Spec kProperties[] = {
    {"Weight", eValueDouble},   {"Weight", eValueDouble},    {"Count", eValueInt},  {"Visible", eValueBool},
    {"Label", eValueString},    {"Offset", eValueVector3D},  {"Tint", eValueColorRGB}, {"Start", eValueTime},
    {"Mode", eValueEnum},       {"Scale", eValueDouble},
};
// The names they end up with.
constexpr const char* kNames[] = {"Weight", "Weight 0", "Count", "Visible", "Label",
                                  "Offset", "Tint",     "Start", "Mode",    "Scale"};
constexpr int kListSize = 100;

struct Times {
    double create = 0, find = 0, values = 0, connect = 0, release = 0;
    double Total() const { return create + find + values + connect + release; }
};

Times RunObjects(int n)
{
    Times t;
    std::vector<YPlugPtr<YObject>> objects(static_cast<size_t>(n));
    std::unordered_map<std::string, YObject*> byFullName;
    byFullName.reserve(static_cast<size_t>(n));

    Clock::time_point start = Clock::now();
    for (int i = 0; i < n; ++i) {
        YPlugPtr<YObject> object(new YObject);
        object->SetFullName(("Rig" + std::to_string(i / 1000) + ":Obj" + std::to_string(i)).c_str());
        for (const Spec& spec : kProperties)
            benchmark::DoNotOptimize(object->CreateProperty(spec.name, spec.valueType, nullptr, false, true, nullptr));
        byFullName.emplace(object->GetFullName(), object.get());
        objects[static_cast<size_t>(i)] = std::move(object);
    }
    t.create = bench::SecondsSince(start);

    start = Clock::now();
    size_t found = 0;
    for (int i = 0; i < n; ++i) {
        const std::string fullName = "Rig" + std::to_string(i / 1000) + ":Obj" + std::to_string(i);
        const auto it = byFullName.find(fullName);
        if (it == byFullName.end())
            continue;
        for (const char* name : kNames)
            found += it->second->FindProperty(name) != nullptr;
    }
    t.find = bench::SecondsSince(start);
    if (found != static_cast<size_t>(n) * 10)
        std::fprintf(stderr, "found %zu properties of %d\n", found, n * 10);

    start = Clock::now();
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        YObject* object = objects[static_cast<size_t>(i)].get();
        auto* weight = static_cast<YPropertyDouble*>(object->GetProperty(0));
        auto* count = static_cast<YPropertyInt*>(object->GetProperty(2));
        auto* visible = static_cast<YPropertyBool*>(object->GetProperty(3));
        auto* offset = static_cast<YPropertyVector3D*>(object->GetProperty(5));
        auto* start = static_cast<YPropertyTime*>(object->GetProperty(7));
        weight->Set(i * 0.5);
        count->Set(i);
        visible->Set((i & 1) != 0);
        offset->Set(YVector4(i, 1.0, 2.0, 1.0));
        start->Set(YTime(static_cast<int64_t>(i)));
        sum += weight->Get() + count->Get() + (visible->Get() ? 1 : 0) + offset->Get()[0] +
               static_cast<double>(start->Get().Get());
    }
    t.values = bench::SecondsSince(start);
    benchmark::DoNotOptimize(sum);

    start = Clock::now();
    std::vector<YPlugPtr<YObject>> holders;
    holders.reserve(static_cast<size_t>(n / kListSize + 1));
    YPropertyObjectList* list = nullptr;
    for (int i = 0; i < n; ++i) {
        if (i % kListSize == 0) {
            holders.emplace_back(new YObject);
            list = CreatePropertyObjectList(holders.back().get(), "Members", 0, -1, -1, YPlug::kAcceptsSources, 0);
        }
        benchmark::DoNotOptimize(list->Add(objects[static_cast<size_t>(i)].get()));
    }
    t.connect = bench::SecondsSince(start);

    start = Clock::now();
    for (YPlugPtr<YObject>& object : objects)
        object.reset();
    for (YPlugPtr<YObject>& holder : holders)
        holder.reset();
    t.release = bench::SecondsSince(start);
    return t;
}

// Anchor: the same objects made, named and released without properties.
double RunAnchor(int n)
{
    std::vector<YPlugPtr<YObject>> objects(static_cast<size_t>(n));
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < n; ++i) {
        objects[static_cast<size_t>(i)].reset(new YObject);
        objects[static_cast<size_t>(i)]->SetFullName(
            ("Rig" + std::to_string(i / 1000) + ":Obj" + std::to_string(i)).c_str());
    }
    for (YPlugPtr<YObject>& object : objects)
        object.reset();
    return bench::SecondsSince(start);
}

double PerObjectNs(double seconds, int n) { return seconds * 1e9 / n; }

// Anchor of RunOneObject: the same names put into a hash map, found and
// erased, so that the growth the memory caches alone bring shows beside it.
double RunNameAnchor(int n)
{
    const Clock::time_point start = Clock::now();
    std::unordered_map<std::string, void*> names;
    names.emplace("Weight", nullptr);
    for (int i = 0; i + 1 < n; ++i)
        names.emplace("Weight " + std::to_string(i), &names);
    size_t found = names.count("Weight");
    for (int i = 0; i + 1 < n; ++i)
        found += names.count("Weight " + std::to_string(i));
    for (int i = 0; i + 1 < n; ++i)
        names.erase("Weight " + std::to_string(i));
    benchmark::DoNotOptimize(found);
    return bench::SecondsSince(start);
}

// One object given n properties of one name ("Weight", "Weight 0", ...),
// each found by its name, then released with them: the numbered names must
// not cost more as the list grows.
double RunOneObject(int n)
{
    const Clock::time_point start = Clock::now();
    YPlugPtr<YObject> object(new YObject);
    for (int i = 0; i < n; ++i)
        benchmark::DoNotOptimize(object->CreateProperty("Weight", eValueDouble, nullptr, false, true, nullptr));
    size_t found = 0;
    for (int i = 0; i < n; ++i)
        found += object->FindProperty(object->GetProperty(i)->GetName()) != nullptr;
    object.reset();
    benchmark::DoNotOptimize(found);
    return bench::SecondsSince(start);
}

void BM_PropertyCycle(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Times sum;
    double anchor = 0;
    int runs = 0;
    for (auto _ : state) {
        const Times t = RunObjects(n);
        state.SetIterationTime(t.Total());
        sum.create += t.create;
        sum.find += t.find;
        sum.values += t.values;
        sum.connect += t.connect;
        sum.release += t.release;
        anchor += RunAnchor(n);
        ++runs;
    }
    const double scale = 1e9 / (static_cast<double>(n) * runs);
    state.counters["create_ns"] = sum.create * scale;
    state.counters["find_ns"] = sum.find * scale;
    state.counters["values_ns"] = sum.values * scale;
    state.counters["connect_ns"] = sum.connect * scale;
    state.counters["release_ns"] = sum.release * scale;
    state.counters["anchor_object_ns"] = anchor * scale;
}
BENCHMARK(BM_PropertyCycle)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// One run of the scaling steps for n objects in a fresh process of this
// program ("--figure=scale<n>").
bool RunScaleFresh(const std::string& self, int n, Times& t)
{
    const std::string figure = "scale" + std::to_string(n);
    return bench::ReadFreshRun(self, figure.c_str(), {&t.create, &t.find, &t.values, &t.connect, &t.release});
}

// The medians of each step over the rounds.
Times MedianTimes(const std::vector<Times>& runs)
{
    const auto median = [&](double Times::*step) {
        std::vector<double> v;
        for (const Times& t : runs)
            v.push_back(t.*step);
        return bench::Median(std::move(v));
    };
    Times m;
    m.create = median(&Times::create);
    m.find = median(&Times::find);
    m.values = median(&Times::values);
    m.connect = median(&Times::connect);
    m.release = median(&Times::release);
    return m;
}

void PrintRow(int n, const Times& t)
{
    std::printf("  %9d objects: create %7.1f  find %6.1f  values %6.1f  connect %6.1f  release %7.1f  total %7.1f ns "
                "per object\n",
                n, PerObjectNs(t.create, n), PerObjectNs(t.find, n), PerObjectNs(t.values, n),
                PerObjectNs(t.connect, n), PerObjectNs(t.release, n), PerObjectNs(t.Total(), n));
}

constexpr int kScaleRounds = 3;

void ReportScaling(const std::string& self)
{
    const int small = 100000;
    const int large = 1000000;
    const double anchor = RunAnchor(large);
    std::vector<Times> smallRuns, largeRuns;
    for (int round = 0; round < kScaleRounds; ++round) {
        Times s, l;
        if (!RunScaleFresh(self, small, s) || !RunScaleFresh(self, large, l)) {
            std::printf("round %d of the scaling runs failed\n", round);
            return;
        }
        smallRuns.push_back(s);
        largeRuns.push_back(l);
    }
    const Times a = MedianTimes(smallRuns);
    const Times b = MedianTimes(largeRuns);
    std::printf("\nObjects with ten dynamic properties, each size in a fresh process, medians of %d rounds (anchor: "
                "object made, named and released without properties %.1f ns per object)\n",
                kScaleRounds, PerObjectNs(anchor, large));
    PrintRow(small, a);
    PrintRow(large, b);
    bench::PrintTarget("objects", {"1M objects", b.Total()}, {"100k objects", a.Total()}, "s", 3,
                       bench::AtMost(12));
    const double few = std::min(RunOneObject(10000), RunOneObject(10000));
    const double many = std::min(RunOneObject(100000), RunOneObject(100000));
    const double fewAnchor = std::min(RunNameAnchor(10000), RunNameAnchor(10000));
    const double manyAnchor = std::min(RunNameAnchor(100000), RunNameAnchor(100000));
    std::printf("\nOne object, properties of one name made, found and released, best runs (anchor: the names put "
                "into a hash map, found and erased)\n");
    std::printf("  %9d properties: %7.1f ns per property (anchor %6.1f)\n", 10000, PerObjectNs(few, 10000),
                PerObjectNs(fewAnchor, 10000));
    std::printf("  %9d properties: %7.1f ns per property (anchor %6.1f)\n", 100000, PerObjectNs(many, 100000),
                PerObjectNs(manyAnchor, 100000));
    std::printf("  total time ratio %.2f for ten times the properties (anchor %.2f; a search walking the list: "
                "about 100)\n",
                many / few, manyAnchor / fewAnchor);
}

// --- Cost figures, each in a fresh process ----------------------------------------

constexpr int kFigureObjects = 100000;
constexpr int kFigureRounds = 7;
constexpr const char* kTenNames[] = {"Intensity", "Radius", "Weight", "Falloff", "Spread",
                                     "Height",    "Width",  "Depth",  "Angle",   "Scale"};
constexpr int kTen = 10;

// Resident memory of this process in bytes (Linux /proc), 0 when unknown.
// The steps of one cycle, in seconds, and the resident bytes the made
// objects took.
struct Cycle {
    double create = 0, find = 0, values = 0, release = 0, bytes = 0;
    // The C heap merges freed small blocks lazily, at the next large
    // allocation: the first one after the release, timed on its own.
    double merge = 0;
    double Total() const { return create + find + values + release; }
};

// The first large allocation after a release, in which the C heap merges
// the small blocks the release freed if it has not merged them yet.
double TimeDeferredMerge()
{
    const Clock::time_point start = Clock::now();
    void* block = std::malloc(4096);
    benchmark::DoNotOptimize(block);
    std::free(block);
    return bench::SecondsSince(start);
}

// The objects: each made with ten double properties, then each property
// found by name, set and read through its typed face, then released.
Cycle RunObjectCycle(int n)
{
    Cycle c;
    std::vector<YPlugPtr<YObject>> objects(static_cast<size_t>(n));
    std::vector<YPropertyDouble*> found(static_cast<size_t>(n) * kTen);
    const double before = bench::ResidentBytes();
    Clock::time_point start = Clock::now();
    for (YPlugPtr<YObject>& object : objects) {
        object.reset(new YObject);
        for (const char* name : kTenNames)
            benchmark::DoNotOptimize(object->CreateProperty(name, eValueDouble, nullptr, false, true, nullptr));
    }
    c.create = bench::SecondsSince(start);
    c.bytes = bench::ResidentBytes() - before;

    start = Clock::now();
    for (size_t i = 0; i < objects.size(); ++i)
        for (int k = 0; k < kTen; ++k)
            found[i * kTen + static_cast<size_t>(k)] = static_cast<YPropertyDouble*>(objects[i]->FindProperty(kTenNames[k]));
    c.find = bench::SecondsSince(start);

    start = Clock::now();
    double sum = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        found[i]->Set(static_cast<double>(i));
        sum += found[i]->Get();
    }
    c.values = bench::SecondsSince(start);
    benchmark::DoNotOptimize(sum);

    start = Clock::now();
    for (YPlugPtr<YObject>& object : objects)
        object.reset();
    c.release = bench::SecondsSince(start);
    c.merge = TimeDeferredMerge();
    return c;
}

// The anchor: the same steps on a hash map per object.
Cycle RunMapCycle(int n)
{
    using Map = std::unordered_map<std::string, double>;
    Cycle c;
    std::vector<Map*> maps(static_cast<size_t>(n));
    std::vector<double*> found(static_cast<size_t>(n) * kTen);
    const double before = bench::ResidentBytes();
    Clock::time_point start = Clock::now();
    for (Map*& map : maps) {
        map = new Map;
        for (const char* name : kTenNames)
            map->emplace(name, 0.0);
    }
    c.create = bench::SecondsSince(start);
    c.bytes = bench::ResidentBytes() - before;

    start = Clock::now();
    for (size_t i = 0; i < maps.size(); ++i)
        for (int k = 0; k < kTen; ++k)
            found[i * kTen + static_cast<size_t>(k)] = &maps[i]->find(kTenNames[k])->second;
    c.find = bench::SecondsSince(start);

    start = Clock::now();
    double sum = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        *found[i] = static_cast<double>(i);
        benchmark::ClobberMemory();
        sum += *found[i];
    }
    c.values = bench::SecondsSince(start);
    benchmark::DoNotOptimize(sum);

    start = Clock::now();
    for (Map* map : maps)
        delete map;
    c.release = bench::SecondsSince(start);
    c.merge = TimeDeferredMerge();
    return c;
}

// One round of a figure ("objects" or "maps"), printed as one line of
// numbers for the parent process.
int RunFigure(const char* name)
{
    if (std::strncmp(name, "scale", 5) == 0) {
        const int n = std::atoi(name + 5);
        if (n <= 0)
            return 1;
        const Times t = RunObjects(n);
        std::printf("%.9g %.9g %.9g %.9g %.9g\n", t.create, t.find, t.values, t.connect, t.release);
        return 0;
    }
    Cycle c;
    if (std::strcmp(name, "objects") == 0)
        c = RunObjectCycle(kFigureObjects);
    else if (std::strcmp(name, "maps") == 0)
        c = RunMapCycle(kFigureObjects);
    else
        return 1;
    std::printf("%.9g %.9g %.9g %.9g %.9g %.9g\n", c.create, c.find, c.values, c.release, c.bytes, c.merge);
    return 0;
}

// Runs one round of the figure in a fresh process of this program.
bool RunFresh(const std::string& self, const char* figure, Cycle& c)
{
    return bench::ReadFreshRun(self, figure, {&c.create, &c.find, &c.values, &c.release, &c.bytes, &c.merge});
}

// Rounds of both figures, alternating, and the medians of each step.
void ReportCostFigures(const std::string& self)
{
    std::map<std::string, std::vector<double>> steps;
    for (int round = 0; round < kFigureRounds; ++round) {
        for (const char* figure : {"objects", "maps"}) {
            Cycle c;
            if (!RunFresh(self, figure, c)) {
                std::printf("round %d of %s failed\n", round, figure);
                return;
            }
            const std::string f(figure);
            steps[f + ".create"].push_back(c.create);
            steps[f + ".find"].push_back(c.find);
            steps[f + ".values"].push_back(c.values);
            steps[f + ".release"].push_back(c.release);
            steps[f + ".released"].push_back(c.release + c.merge);
            steps[f + ".total"].push_back(c.Total());
            steps[f + ".bytes"].push_back(c.bytes);
        }
    }
    const auto median = [&](const char* figure, const char* step) {
        return bench::Median(steps[std::string(figure) + "." + step]);
    };
    // The ratio of each round's pair, whose two processes ran close
    // together: on a busy machine their median is steadier than the ratio
    // of the medians.
    const auto pairedRatio = [&](const char* step) {
        const std::vector<double>& objects = steps[std::string("objects.") + step];
        const std::vector<double>& maps = steps[std::string("maps.") + step];
        std::vector<double> ratios;
        for (size_t i = 0; i < objects.size() && i < maps.size(); ++i)
            ratios.push_back(maps[i] > 0 ? objects[i] / maps[i] : 0);
        return bench::Median(ratios);
    };
    const double perObject = 1e9 / kFigureObjects;
    std::printf("\nAn object with ten double properties beside an unordered_map<string, double> per object, %d "
                "objects, each in a fresh process, medians of %d rounds (%s):\n",
                kFigureObjects, kFigureRounds, bench::RatioNote());
    bench::PrintTarget("memory", {"bytes/object", median("objects", "bytes") / kFigureObjects},
                       {"map", median("maps", "bytes") / kFigureObjects}, "", 0, bench::AtMost(2));
    bench::PrintTarget("cycle", {"ns/object", median("objects", "total") * perObject},
                       {"map", median("maps", "total") * perObject}, "", 1, bench::AtMost(3));
    bench::PrintTarget("set and get", {"ns/object", median("objects", "values") * perObject},
                       {"map", median("maps", "values") * perObject}, "", 1, bench::AtMost(3));
    bench::PrintTarget("release", {"ns/object", median("objects", "release") * perObject},
                       {"map", median("maps", "release") * perObject}, "", 1, bench::AtMost(3));
    // Which side's release pays the heap's merge depends on where its last
    // block lies; counted on both sides, the release is compared whole.
    bench::PrintRatio("release and the heap's deferred merge", {"objects", median("objects", "released") * perObject},
                      {"map", median("maps", "released") * perObject});
    std::printf("  median of the rounds' own ratios: memory %.2f  cycle %.2f  set and get %.2f  release %.2f\n",
                pairedRatio("bytes"), pairedRatio("total"), pairedRatio("values"), pairedRatio("release"));
    std::printf("  (create %.1f ns/object, map %.1f; find %.1f, map %.1f)\n", median("objects", "create") * perObject,
                median("maps", "create") * perObject, median("objects", "find") * perObject,
                median("maps", "find") * perObject);
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--figure=", 9) == 0)
            return RunFigure(argv[i] + 9);
        if (std::strcmp(argv[i], "--figures-only") == 0) {
            ReportCostFigures(argv[0]);
            return 0;
        }
    }
    const std::string self(argv[0]);
    return bench::RunBenchmarks(argc, argv, [&self] {
        ReportCostFigures(self);
        ReportScaling(self);
    });
}
