// The object manager at scale: 100,000 named objects of one kind are made,
// found by name and destroyed one by one, each step in a fresh process.
//
//   ObjectManagerBench [--rounds=N]
//
// Each figure is printed beside its anchor from the same run: making the
// same objects and keeping them in a vector (create), finding the same
// names in a hash map of std::string (find), taking each object's name out
// of that map and deleting the object, front to back (destroy). The memory figure is the heap the manager
// holds per object beyond the objects themselves. A scan per lookup or per
// removal would show as ratios in the thousands; the targets allow a few
// times the anchor. The materials are stand-ins made through the factory
// record, as the geometry layer's will be.
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchSupport.h"
#include "scene/YMoxObject.h"
#include "scene/YMoxObjectFactories.h"
#include "scene/YMoxObjectManager.h"

namespace {

constexpr int kObjects = 100000;

class BenchMaterial : public YMoxObject {
public:
    BenchMaterial(YMoxObjectManager* manager, const char* name) : YMoxObject(manager, name) {}
    int GetObjectKind() const override { return eMoxKindMaterial; }
};

void FillMaterialRecord()
{
    GetObjectFactories().material = {
        [](YMoxObjectManager* m, const char* name) {
            return reinterpret_cast<YMoxMaterial*>(new BenchMaterial(m, name));
        },
        [](YMoxMaterial* material) -> YMoxObject* { return reinterpret_cast<BenchMaterial*>(material); }};
}

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    names.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i)
        names.push_back("Material::Surface" + std::to_string(i * 7919 % kObjects));
    return names;
}

size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

// Seconds (or bytes, for "bytes") of one figure.
double MeasureFigure(const std::string& figure)
{
    FillMaterialRecord();
    const std::vector<std::string> names = Names();
    YMoxObjectManager manager;
    const bench::Clock::time_point start = bench::Clock::now();
    if (figure == "create_anchor" || figure == "find_anchor" || figure == "destroy_anchor") {
        std::vector<BenchMaterial*> plain;
        plain.reserve(kObjects);
        for (const std::string& name : names)
            plain.push_back(new BenchMaterial(&manager, name.c_str()));
        double seconds = bench::SecondsSince(start);
        std::unordered_map<std::string, BenchMaterial*> map;
        for (BenchMaterial* m : plain)
            map.emplace(std::string(m->GetName()), m);
        if (figure == "find_anchor") {
            const bench::Clock::time_point found = bench::Clock::now();
            for (const std::string& name : names)
                benchmark::DoNotOptimize(map.find(name)->second);
            seconds = bench::SecondsSince(found);
        }
        const bench::Clock::time_point freed = bench::Clock::now();
        for (BenchMaterial* m : plain) {
            map.erase(std::string(m->GetName()));
            delete m;
        }
        return figure == "destroy_anchor" ? bench::SecondsSince(freed) : seconds;
    }
    const size_t heapBefore = HeapInUse();
    std::vector<YMoxMaterial*> made;
    made.reserve(kObjects);
    for (const std::string& name : names)
        made.push_back(manager.CreateMaterial(name.c_str()));
    const double created = bench::SecondsSince(start);
    if (figure == "create")
        return created;
    if (figure == "bytes") {
        const size_t objects = kObjects * (sizeof(BenchMaterial) + 16); // the objects and their heap headers
        return (static_cast<double>(HeapInUse() - heapBefore) - static_cast<double>(objects)) / kObjects;
    }
    if (figure == "find") {
        const bench::Clock::time_point found = bench::Clock::now();
        for (const std::string& name : names)
            benchmark::DoNotOptimize(manager.FindMaterial(name.c_str(), 0));
        return bench::SecondsSince(found);
    }
    const bench::Clock::time_point destroyed = bench::Clock::now();
    for (YMoxMaterial* material : made)
        if (!manager.DestroyMaterial(material))
            return 0.0;
    return bench::SecondsSince(destroyed);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string figure = bench::FigureArgument(argc, argv);
    if (!figure.empty()) {
        bench::PrintFigure(MeasureFigure(figure));
        return 0;
    }
    const std::vector<std::string> figures{"create", "create_anchor", "find", "find_anchor",
                                           "destroy", "destroy_anchor", "bytes"};
    const std::vector<double> m = bench::MedianInFreshProcesses(figures, bench::RoundsArgument(argc, argv));
    const double perObject = 1e9 / kObjects;
    std::printf("Object manager, %d materials, medians of fresh processes (ns per object; %s)\n", kObjects,
                bench::RatioNote());
    bench::PrintTarget("create", {"manager", m[0] * perObject}, {"new+vector", m[1] * perObject}, "ns", 1,
                       bench::AtMost(4.0));
    bench::PrintTarget("find by name", {"manager", m[2] * perObject}, {"hash map", m[3] * perObject}, "ns", 1,
                       bench::AtMost(3.0));
    bench::PrintTarget("destroy", {"manager", m[4] * perObject}, {"erase+delete", m[5] * perObject}, "ns", 1,
                       bench::AtMost(4.0));
    std::printf("  memory        %.0f bytes per object held by the manager beyond the object (%zu bytes)\n", m[6],
                sizeof(BenchMaterial));
    return 0;
}
