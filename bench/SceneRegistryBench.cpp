// The scene registry at scale: 100,000 shared objects are registered,
// found by name and unregistered one by one, each step in a fresh process.
//
//   SceneRegistryBench [--rounds=N]
//
// Each figure is printed beside its anchor from the same run: keeping the
// same objects in a hash map of std::string names beside a hash map of use
// counts (add), finding the same names in the name map (find), erasing
// each object from both maps, from the middle outwards (remove). The memory
// figure is the heap the registry holds per object. A sort or a scan per
// lookup or per removal would show as ratios in the thousands; the targets
// allow a few times the anchor. The node list is the same kind of list.
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchSupport.h"
#include "scene/YMoxObject.h"
#include "scene/YMoxSceneRegistry.h"

namespace {

constexpr int kObjects = 100000;

class BenchMaterial : public YMoxObject {
public:
    explicit BenchMaterial(const char* name) : YMoxObject(nullptr, name) {}
    int GetObjectKind() const override { return eMoxKindMaterial; }
};

size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

// The removal order: from the middle outwards, so that every removal in a
// list that closes its gaps eagerly would move half of it.
std::vector<int> MiddleOutwards()
{
    std::vector<int> order;
    order.reserve(kObjects);
    for (int i = kObjects / 2; i < kObjects; ++i) {
        order.push_back(i);
        if (kObjects - 1 - i != i)
            order.push_back(kObjects - 1 - i);
    }
    return order;
}

// Seconds (or bytes, for "bytes") of one figure.
double MeasureFigure(const std::string& figure)
{
    std::vector<std::unique_ptr<BenchMaterial>> materials;
    std::vector<YString> names;
    materials.reserve(kObjects);
    names.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) {
        const std::string name = "Material::Surface" + std::to_string(i * 7919 % kObjects);
        materials.push_back(std::make_unique<BenchMaterial>(name.c_str()));
        names.emplace_back(name.c_str());
    }
    const std::vector<int> order = MiddleOutwards();
    const bool anchor = figure.size() > 7 && figure.compare(figure.size() - 7, 7, "_anchor") == 0;
    if (anchor) {
        const bench::Clock::time_point start = bench::Clock::now();
        std::unordered_map<std::string, YMoxObject*> byName;
        std::unordered_map<const YMoxObject*, int> uses;
        for (const auto& m : materials) {
            byName.emplace(std::string(m->GetName()), m.get());
            uses.emplace(m.get(), 1);
        }
        double seconds = bench::SecondsSince(start);
        if (figure == "find_anchor") {
            const bench::Clock::time_point found = bench::Clock::now();
            for (const YString& name : names)
                benchmark::DoNotOptimize(byName.find(std::string(name))->second);
            seconds = bench::SecondsSince(found);
        }
        const bench::Clock::time_point removed = bench::Clock::now();
        for (int i : order) {
            byName.erase(std::string(materials[static_cast<size_t>(i)]->GetName()));
            uses.erase(materials[static_cast<size_t>(i)].get());
        }
        return figure == "remove_anchor" ? bench::SecondsSince(removed) : seconds;
    }
    const size_t heapBefore = HeapInUse();
    YMoxSceneRegistry registry(nullptr);
    const bench::Clock::time_point start = bench::Clock::now();
    for (const auto& m : materials)
        registry.AddMaterial(m.get());
    const double added = bench::SecondsSince(start);
    if (figure == "add")
        return added;
    if (figure == "bytes")
        return static_cast<double>(HeapInUse() - heapBefore) / kObjects;
    if (figure == "find") {
        const bench::Clock::time_point found = bench::Clock::now();
        for (const YString& name : names)
            benchmark::DoNotOptimize(registry.FindMaterial(name));
        return bench::SecondsSince(found);
    }
    const bench::Clock::time_point removed = bench::Clock::now();
    for (int i : order)
        if (!registry.RemoveMaterial(materials[static_cast<size_t>(i)].get()))
            return 0.0;
    return bench::SecondsSince(removed);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string figure = bench::FigureArgument(argc, argv);
    if (!figure.empty()) {
        bench::PrintFigure(MeasureFigure(figure));
        return 0;
    }
    const std::vector<std::string> figures{"add", "add_anchor", "find", "find_anchor", "remove", "remove_anchor",
                                           "bytes"};
    const std::vector<double> m = bench::MedianInFreshProcesses(figures, bench::RoundsArgument(argc, argv));
    const double perObject = 1e9 / kObjects;
    std::printf("Scene registry, %d materials, medians of fresh processes (ns per object; %s)\n", kObjects,
                bench::RatioNote());
    bench::PrintTarget("add", {"registry", m[0] * perObject}, {"two hash maps", m[1] * perObject}, "ns", 1,
                       bench::AtMost(4.0));
    bench::PrintTarget("find by name", {"registry", m[2] * perObject}, {"hash map", m[3] * perObject}, "ns", 1,
                       bench::AtMost(3.0));
    bench::PrintTarget("remove", {"registry", m[4] * perObject}, {"two erases", m[5] * perObject}, "ns", 1,
                       bench::AtMost(4.0));
    std::printf("  memory        %.0f bytes per object held by the registry\n", m[6]);
    return 0;
}
