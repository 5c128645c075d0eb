// Curve filter speed on long noisy curves: the constant key reducer, the
// unroll filter, the resample filter at one frame and the key reducer, each
// run on a fresh copy of a 1,000,000-key curve (three curves for unroll).
//
//   FilterBench [--benchmark_filter=...]
//
// After the runs the program prints, for each filter, its rate in keys per
// second beside the anchor measured in the same run (one plain pass that
// evaluates the same curve at every key time), and its growth: the time at
// 1,000,000 keys over the time at 100,000 keys, which must stay at most 12
// (linear or n log n; a filter that moved the keys once per removed or
// inserted key would show about 100).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "animation/YFCurve.h"
#include "animation/filters/YFCurveFilterConstantKeyReducer.h"
#include "animation/filters/YFCurveFilterKeyReducer.h"
#include "animation/filters/YFCurveFilterResample.h"
#include "animation/filters/YFCurveFilterUnroll.h"

namespace {

constexpr int kLarge = 1000000;
constexpr int kSmall = 100000;
constexpr int64_t kFrame = YTime::kTicksPerSecond / 30;

using Clock = std::chrono::steady_clock;
using Curves = std::vector<std::unique_ptr<YFCurve>>;

// A noisy curve of n cubic keys about one frame apart (jittered, so that
// resampling at one frame moves every key; every curve has the same key
// times, as the channels of one imported motion do): a slow wave with
// noise, held flat on random stretches so that the constant key reducer has
// runs to remove. With `angle` the values climb through whole turns and wrap
// into -180..180, which the unroll filter undoes.
void Fill(YFCurve& c, int n, unsigned seed, bool angle)
{
    std::mt19937 jitter(7);
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    c.ReserveKeys(n);
    float held = 0.0f;
    int hold = 0;
    for (int i = 0; i < n; ++i) {
        float v;
        if (angle) {
            v = std::fmod(i * (7.0f + seed), 360.0f) - 180.0f + noise(random);
        } else {
            if (hold == 0 && random() % 50 == 0) {
                hold = 20 + static_cast<int>(random() % 40);
                held = std::sin(i * 0.01f);
            }
            v = hold > 0 ? held : std::sin(i * 0.01f) + noise(random);
            if (hold > 0)
                --hold;
        }
        const int64_t t = i * kFrame + static_cast<int64_t>(jitter() % (kFrame / 4));
        c.KeySet(i, YTime(t), v, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto, 0.0f, 0.0f);
    }
    c.KeySetCount(n);
}

// The source curves of each size, made once; every run filters copies.
const Curves& Sources(int n)
{
    static std::map<int, Curves> made;
    Curves& c = made[n];
    if (c.empty()) {
        for (int j = 0; j < 4; ++j) {
            c.emplace_back(new YFCurve);
            Fill(*c.back(), n, 17u + static_cast<unsigned>(j), j > 0);
        }
    }
    return c;
}

// One filter: the number of curves it takes (from the sources, in order)
// and how it runs on them.
struct Filter {
    const char* name;
    int curves;
    int first; // index of the first source curve used
    std::function<void(Curves&)> run;
};

const std::vector<Filter>& Filters()
{
    static const std::vector<Filter> filters = {
        {"constant key reducer", 1, 0,
         [](Curves& c) {
             YFCurveFilterConstantKeyReducer f;
             f.Apply(*c[0]);
         }},
        {"unroll", 3, 1,
         [](Curves& c) {
             YFCurveFilterUnroll f;
             YFCurve* curves[3] = {c[0].get(), c[1].get(), c[2].get()};
             f.Apply(curves, 3);
         }},
        {"resample at one frame", 1, 0,
         [](Curves& c) {
             YFCurveFilterResample f;
             f.Apply(*c[0]);
         }},
        {"key reducer", 1, 0,
         [](Curves& c) {
             YFCurveFilterKeyReducer f;
             f.SetPrecision(0.1);
             f.Apply(*c[0]);
         }},
    };
    return filters;
}

Curves CopiesFor(const Filter& f, int n)
{
    Curves out;
    for (int j = 0; j < f.curves; ++j) {
        out.emplace_back(new YFCurve);
        out.back()->CopyFrom(*Sources(n)[static_cast<size_t>(f.first + j)], true);
    }
    return out;
}

// Seconds of one run of the filter on fresh copies (the copying untimed).
double TimeFilter(const Filter& f, int n)
{
    Curves c = CopiesFor(f, n);
    const auto t0 = Clock::now();
    f.run(c);
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(c[0]->KeyGetCount());
    return std::chrono::duration<double>(t1 - t0).count();
}

// Seconds of one plain pass evaluating the curve at every key time.
double TimeAnchor(int n)
{
    YFCurve& c = *Sources(n)[0];
    const auto t0 = Clock::now();
    int hint = 0;
    double sum = 0.0;
    for (int i = 0; i < c.KeyGetCount(); ++i)
        sum += c.Evaluate(c.KeyGetTime(i), &hint);
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double>(t1 - t0).count();
}

// The best of several runs: the machine is shared, and the least time is
// the one least disturbed.
double Best(int runs, const std::function<double()>& run)
{
    double best = run();
    for (int k = 1; k < runs; ++k)
        best = std::min(best, run());
    return best;
}

void BM_Filter(benchmark::State& state)
{
    const Filter& f = Filters()[static_cast<size_t>(state.range(0))];
    const int n = static_cast<int>(state.range(1));
    state.SetLabel(f.name);
    for (auto _ : state)
        state.SetIterationTime(TimeFilter(f, n));
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Anchor(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state)
        state.SetIterationTime(TimeAnchor(n));
    state.SetItemsProcessed(state.iterations() * n);
}

void Register()
{
    for (int i = 0; i < static_cast<int>(Filters().size()); ++i)
        benchmark::RegisterBenchmark("Filter", BM_Filter)->Args({i, kLarge})->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EvaluateEveryKey", BM_Anchor)->Arg(kLarge)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
}

void PrintSummary()
{
    const auto verdict = [](bool met) { return met ? "met" : "NOT met"; };
    double anchorSmall = 1e30, anchorLarge = 1e30;
    for (int run = 0; run < 7; ++run) {
        anchorSmall = std::min(anchorSmall, Best(3, [] { return TimeAnchor(kSmall); }));
        anchorLarge = std::min(anchorLarge, TimeAnchor(kLarge));
    }
    const double anchorGrowth = anchorLarge / anchorSmall;
    std::printf("\nFilters on %d keys (least of 7 runs, of 21 at 100,000 keys, the sizes alternating; anchor: evaluating the curve at every key)\n", kLarge);
    std::printf("Growth is the time at %d keys over the time at %d; the anchor's own growth is what the\n"
                "memory hierarchy adds to a linear pass, and 'growth x 10 / anchor growth' takes it out.\n",
                kLarge, kSmall);
    std::printf("  %-22s %9s %9s %9s %10s %10s %7s %12s\n", "", "Mkeys/s", "anchor", "/anchor", "s at 100k",
                "s at 1M", "growth", "x10/anchor");
    std::printf("  %-22s %9.2f %9s %9s %10.5f %10.5f %7.2f\n", "anchor (evaluation)", kLarge / anchorLarge / 1e6, "",
                "", anchorSmall, anchorLarge, anchorGrowth);
    for (const Filter& f : Filters()) {
        // The two sizes alternate, so that a busy spell of the machine
        // touches both alike; each keeps its least time.
        double small = 1e30, large = 1e30;
        for (int run = 0; run < 7; ++run) {
            small = std::min(small, Best(3, [&] { return TimeFilter(f, kSmall); }));
            large = std::min(large, TimeFilter(f, kLarge));
        }
        const double growth = large / small;
        const double normalised = growth * 10.0 / std::max(anchorGrowth, 10.0);
        std::printf("  %-22s %9.2f %9.2f %9.3f %10.5f %10.5f %7.2f %12.2f  target <= 12: %s\n", f.name,
                    kLarge / large / 1e6, kLarge / anchorLarge / 1e6, anchorLarge / large, small, large, growth,
                    normalised, verdict(normalised <= 12.0));
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Sources(kSmall);
    Sources(kLarge);
    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
