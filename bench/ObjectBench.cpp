// Object life at scale: objects are made, named and given ids by one
// registry, then released (destroy notification, id given back, deletion).
//
//   ObjectBench [--benchmark_filter=...]
//
// Each run reports nanoseconds per object for making and for releasing,
// beside its anchor measured in the same run: a new and delete of a plain
// plug (the part every object pays for its handle and connections). After
// the runs the program prints the times per object for 100,000 and for
// 1,000,000 objects and the ratio of the totals: linear growth gives about
// 10 (the id search used to make it grow with the square).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/BenchSupport.h"
#include "kernel/YObjectIdRegistry.h"
#include "object/YObject.h"

namespace {

using bench::Clock;
using bench::Seconds;

struct Times {
    double create = 0;
    double release = 0;
    double Total() const { return create + release; }
};

Times RunObjects(int n)
{
    YObjectIdRegistry* registry = CreateObjectIdRegistry();
    std::vector<YPlugPtr<YObject>> objects(static_cast<size_t>(n));
    Times t;
    Clock::time_point start = Clock::now();
    for (YPlugPtr<YObject>& object : objects) {
        object.reset(new YObject);
        object->SetName("Cube");
        object->OnCreate(registry);
    }
    t.create = Seconds(start, Clock::now());
    benchmark::DoNotOptimize(objects.back()->GetId());
    start = Clock::now();
    for (YPlugPtr<YObject>& object : objects)
        object.reset();
    t.release = Seconds(start, Clock::now());
    DestroyObjectIdRegistry(registry);
    return t;
}

Times RunAnchor(int n)
{
    std::vector<YPlug*> plugs(static_cast<size_t>(n));
    Times t;
    Clock::time_point start = Clock::now();
    for (YPlug*& plug : plugs)
        plug = new YPlug;
    t.create = Seconds(start, Clock::now());
    start = Clock::now();
    for (YPlug* plug : plugs)
        delete plug;
    t.release = Seconds(start, Clock::now());
    return t;
}

double PerObjectNs(double seconds, int n) { return seconds * 1e9 / n; }

void BM_ObjectCycle(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Times sum, anchor;
    int runs = 0;
    for (auto _ : state) {
        const Times t = RunObjects(n);
        state.SetIterationTime(t.Total());
        sum.create += t.create;
        sum.release += t.release;
        const Times a = RunAnchor(n);
        anchor.create += a.create;
        anchor.release += a.release;
        ++runs;
    }
    const double scale = 1e9 / (static_cast<double>(n) * runs);
    state.counters["create_ns"] = sum.create * scale;
    state.counters["release_ns"] = sum.release * scale;
    state.counters["anchor_plug_new_ns"] = anchor.create * scale;
    state.counters["anchor_plug_delete_ns"] = anchor.release * scale;
}
BENCHMARK(BM_ObjectCycle)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

Times BestOf(int n, int runs)
{
    return bench::BestRun(runs, [n] { return RunObjects(n); });
}

void ReportScaling()
{
    const int small = 100000;
    const int large = 1000000;
    const Times anchor = RunAnchor(large);
    const Times a = BestOf(small, 3);
    const Times b = BestOf(large, 2);
    std::printf("\nObject cycle, best runs (anchor: plug new %.1f, delete %.1f ns per object; growth is a %s)\n",
                PerObjectNs(anchor.create, large), PerObjectNs(anchor.release, large), bench::RatioNote());
    std::printf("  %9d objects: create %6.1f  release %6.1f ns per object\n", small, PerObjectNs(a.create, small),
                PerObjectNs(a.release, small));
    std::printf("  %9d objects: create %6.1f  release %6.1f ns per object\n", large, PerObjectNs(b.create, large),
                PerObjectNs(b.release, large));
    std::printf("  total time ratio %.1f for ten times the objects (linear: about 10)\n", b.Total() / a.Total());
}

} // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarks(argc, argv, ReportScaling);
}
