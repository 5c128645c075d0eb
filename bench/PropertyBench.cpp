// Objects with dynamic properties at scale: objects are made with ten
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
// 100,000 and for 1,000,000 objects and the ratio of the totals (linear
// growth gives about 10; ten million objects would need some 45 GB), and the
// same for one object given 10,000 and 100,000 properties of one name.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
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
    std::vector<YObject*> objects(static_cast<size_t>(n));
    std::unordered_map<std::string, YObject*> byFullName;
    byFullName.reserve(static_cast<size_t>(n));

    Clock::time_point start = Clock::now();
    for (int i = 0; i < n; ++i) {
        YObject* object = new YObject;
        object->SetFullName(("Rig" + std::to_string(i / 1000) + ":Obj" + std::to_string(i)).c_str());
        for (const Spec& spec : kProperties)
            object->CreateProperty(spec.name, spec.valueType, nullptr, false, true, nullptr);
        byFullName.emplace(object->GetFullName(), object);
        objects[static_cast<size_t>(i)] = object;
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
        YObject* object = objects[static_cast<size_t>(i)];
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
    std::vector<YObject*> holders;
    holders.reserve(static_cast<size_t>(n / kListSize + 1));
    YPropertyObjectList* list = nullptr;
    for (int i = 0; i < n; ++i) {
        if (i % kListSize == 0) {
            holders.push_back(new YObject);
            list = CreatePropertyObjectList(holders.back(), "Members", 0, -1, -1, YPlug::kAcceptsSources, 0);
        }
        list->Add(objects[static_cast<size_t>(i)]);
    }
    t.connect = bench::SecondsSince(start);

    start = Clock::now();
    for (YObject* object : objects)
        object->Release();
    for (YObject* holder : holders)
        holder->Release();
    t.release = bench::SecondsSince(start);
    return t;
}

// Anchor: the same objects made, named and released without properties.
double RunAnchor(int n)
{
    std::vector<YObject*> objects(static_cast<size_t>(n));
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < n; ++i) {
        objects[static_cast<size_t>(i)] = new YObject;
        objects[static_cast<size_t>(i)]->SetFullName(
            ("Rig" + std::to_string(i / 1000) + ":Obj" + std::to_string(i)).c_str());
    }
    for (YObject* object : objects)
        object->Release();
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
    YObject* object = new YObject;
    for (int i = 0; i < n; ++i)
        object->CreateProperty("Weight", eValueDouble, nullptr, false, true, nullptr);
    size_t found = 0;
    for (int i = 0; i < n; ++i)
        found += object->FindProperty(object->GetProperty(i)->GetName()) != nullptr;
    object->Release();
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

Times BestOf(int n, int runs)
{
    return bench::BestRun(runs, [n] { return RunObjects(n); });
}

void PrintRow(int n, const Times& t)
{
    std::printf("  %9d objects: create %7.1f  find %6.1f  values %6.1f  connect %6.1f  release %7.1f  total %7.1f ns "
                "per object\n",
                n, PerObjectNs(t.create, n), PerObjectNs(t.find, n), PerObjectNs(t.values, n),
                PerObjectNs(t.connect, n), PerObjectNs(t.release, n), PerObjectNs(t.Total(), n));
}

void ReportScaling()
{
    const int small = 100000;
    const int large = 1000000;
    const double anchor = RunAnchor(large);
    const Times a = BestOf(small, 3);
    const Times b = BestOf(large, 2);
    std::printf("\nObjects with ten dynamic properties, best runs (anchor: object made, named and released without "
                "properties %.1f ns per object)\n",
                PerObjectNs(anchor, large));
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

} // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarks(argc, argv, ReportScaling);
}
