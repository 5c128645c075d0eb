// Plug life cycle at scale: a million plugs are made (each with two
// listeners), connected in chains and in lists, each fires one event to its
// two listeners, and all are released (destroy event, disconnection,
// deletion).
//
//   PlugBench [--benchmark_filter=...]
//
// The benchmark reports nanoseconds per plug for each step beside its
// anchor measured in the same run: a new and delete of an object of the
// plug's size (for making and releasing), and two virtual calls through
// pointers (for firing). After the runs the program prints the time per
// plug of each step for one and for ten million plugs and the ratio of the
// totals: linear growth gives about 10 (the target is at most 12).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/BenchSupport.h"
#include "object/YPlug.h"

namespace {

constexpr int kPlugs = 1000000;
constexpr int kGroup = 1000; // plugs per chain and per list

using bench::Clock;
using bench::Seconds;

class CountingListener : public YPlug {
public:
    bool ForwardEvent(const YPlugChain*, int, YPlug*, const void*, const void*, intptr_t) override
    {
        ++events;
        return true;
    }
    bool ForwardConnectRequest(const YPlugChain*, int, YPlug*, int, YPlug*, int, YPlug*) override
    {
        ++requests;
        return true;
    }
    uint64_t events = 0;
    uint64_t requests = 0;
};

struct StepTimes {
    double create = 0;
    double connect = 0;
    double fire = 0;
    double destroy = 0;
    double Total() const { return create + connect + fire + destroy; }
};

// One full cycle over n plugs; seconds of each step.
StepTimes RunCycle(int n)
{
    CountingListener first;
    CountingListener second;
    std::vector<YPlugPtr<YPlug>> plugs(static_cast<size_t>(n));
    StepTimes t;

    Clock::time_point start = Clock::now();
    for (YPlugPtr<YPlug>& plug : plugs) {
        plug.reset(new YPlug);
        plug->AddListener(&first);
        plug->AddListener(&second);
    }
    Clock::time_point end = Clock::now();
    t.create = Seconds(start, end);

    // First half: chains, each plug the source of the next. Second half:
    // lists, every plug of a group a source of the group's first plug.
    start = Clock::now();
    const int half = n / 2;
    int refused = 0;
    for (int i = 0; i < half; ++i)
        if (i % kGroup != 0)
            refused += !ConnectPlugs(plugs[i - 1].get(), plugs[i].get());
    for (int i = half; i < n; ++i)
        if ((i - half) % kGroup != 0)
            refused += !ConnectPlugs(plugs[i].get(), plugs[half + (i - half) / kGroup * kGroup].get());
    end = Clock::now();
    if (refused > 0)
        std::fprintf(stderr, "%d connections refused\n", refused);
    t.connect = Seconds(start, end);

    start = Clock::now();
    for (const YPlugPtr<YPlug>& plug : plugs)
        plug->ForwardEvent(nullptr, kEventSelected, plug.get(), nullptr, nullptr, 0);
    end = Clock::now();
    t.fire = Seconds(start, end);

    start = Clock::now();
    for (YPlugPtr<YPlug>& plug : plugs)
        plug.reset();
    end = Clock::now();
    t.destroy = Seconds(start, end);

    benchmark::DoNotOptimize(first.events + second.events + first.requests);
    return t;
}

// Objects of the plug's size made and deleted, and two virtual calls on
// each element: what the steps cannot beat.
struct Anchor {
    double create = 0;
    double destroy = 0;
    double fire = 0;
};

struct Sized {
    virtual ~Sized() = default;
    virtual void Hear(int event) { sum += event; }
    unsigned char bytes[sizeof(YPlug) - sizeof(void*) - sizeof(long)];
    long sum = 0;
};

Anchor RunAnchor(int n)
{
    std::vector<Sized*> items(static_cast<size_t>(n));
    Anchor a;
    Clock::time_point start = Clock::now();
    for (Sized*& item : items)
        item = new Sized;
    a.create = Seconds(start, Clock::now());
    start = Clock::now();
    for (Sized* item : items) {
        // Through the element, as a plug reaches its listener list.
        Sized* volatile target = item;
        target->Hear(24);
        target->Hear(25);
    }
    a.fire = Seconds(start, Clock::now());
    start = Clock::now();
    for (Sized* item : items)
        delete item;
    a.destroy = Seconds(start, Clock::now());
    return a;
}

double PerPlugNs(double seconds, int n) { return seconds * 1e9 / n; }

void BM_PlugCycle(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    StepTimes sum;
    Anchor anchor;
    int runs = 0;
    for (auto _ : state) {
        const StepTimes t = RunCycle(n);
        state.SetIterationTime(t.Total());
        sum.create += t.create;
        sum.connect += t.connect;
        sum.fire += t.fire;
        sum.destroy += t.destroy;
        const Anchor a = RunAnchor(n);
        anchor.create += a.create;
        anchor.fire += a.fire;
        anchor.destroy += a.destroy;
        ++runs;
    }
    const double scale = 1e9 / (static_cast<double>(n) * runs);
    state.counters["create_ns"] = sum.create * scale;
    state.counters["connect_ns"] = sum.connect * scale;
    state.counters["fire_ns"] = sum.fire * scale;
    state.counters["destroy_ns"] = sum.destroy * scale;
    state.counters["anchor_new_ns"] = anchor.create * scale;
    state.counters["anchor_2calls_ns"] = anchor.fire * scale;
    state.counters["anchor_delete_ns"] = anchor.destroy * scale;
}
BENCHMARK(BM_PlugCycle)->Arg(kPlugs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

StepTimes BestOf(int n, int runs)
{
    return bench::BestRun(runs, [n] { return RunCycle(n); });
}

void PrintSteps(const char* label, const StepTimes& t, int n)
{
    std::printf("  %-11s create %6.1f  connect %6.1f  fire %6.1f  destroy %6.1f  total %7.1f ns per plug (%.3f s)\n",
                label, PerPlugNs(t.create, n), PerPlugNs(t.connect, n), PerPlugNs(t.fire, n),
                PerPlugNs(t.destroy, n), PerPlugNs(t.Total(), n), t.Total());
}

void ReportScaling()
{
    const Anchor anchor = RunAnchor(kPlugs);
    const StepTimes small = BestOf(kPlugs, 3);
    const StepTimes large = BestOf(kPlugs * 10, 2);
    std::printf("\nPlug cycle, best runs (anchors: new %.1f, delete %.1f, two virtual calls %.1f ns per object; "
                "growth is a %s)\n",
                PerPlugNs(anchor.create, kPlugs), PerPlugNs(anchor.destroy, kPlugs), PerPlugNs(anchor.fire, kPlugs),
                bench::RatioNote());
    PrintSteps("1M plugs:", small, kPlugs);
    PrintSteps("10M plugs:", large, kPlugs * 10);
    bench::PrintTarget("plug cycle", {"10M plugs", large.Total()}, {"1M plugs", small.Total()}, "s", 3,
                       bench::AtMost(12));
}

} // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarks(argc, argv, ReportScaling);
}
