// Curve filter speed on long noisy curves: the constant key reducer, the
// unroll filter, the resample filter at one frame and the key reducer, each
// run on a fresh copy of a 1,000,000-key curve (three curves for unroll),
// and the layer merge of a translation channel whose base layer and two
// layers hold 1,000,000 keys per curve, sampled at one frame as the reader
// merges layers.
//
//   FilterBench [--benchmark_filter=...]
//   FilterBench --figure=key-reducer:<keys>|resample:<keys>
//
// After the runs the program prints, for each filter, its rate in keys per
// second (keys of one curve) beside the anchor measured in the same run (one
// plain pass that evaluates the same curve at every key time), the ratio
// of its time to the anchor's (no target), and its
// growth: the time at 1,000,000 keys over the time at 100,000 keys, which
// must stay at most 12 (linear or n log n; a filter that moved the keys once
// per removed or inserted key would show about 100). Last, the key reducer
// (precision 0.02) and the resample filter at one frame on one fresh noisy
// curve of 1,000,000 keys and of ten times that, each run in fresh runs of
// the program itself (--figure) so that first touch of memory and the
// allocator count: the time at 10,000,000 keys at most twelve times the
// time at 1,000,000.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "animation/YFCurveSettings.h"
#include "animation/filters/YFCurveFilterConstantKeyReducer.h"
#include "animation/filters/YFCurveFilterKeyReducer.h"
#include "animation/filters/YFCurveFilterResample.h"
#include "animation/filters/YFCurveFilterUnroll.h"
#include "animation/filters/YFCurveLayerMerge.h"
#include "bench/BenchSupport.h"
#include "object/YDataType.h"

namespace {

constexpr int kLarge = 1000000;
constexpr int kSmall = 100000;
constexpr int kSources = 4;
constexpr int64_t kFrame = YTime::kTicksPerSecond / 30;

using bench::Clock;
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
        for (int j = 0; j < kSources; ++j) {
            c.emplace_back(new YFCurve);
            Fill(*c.back(), n, 17u + static_cast<unsigned>(j), j > 0);
        }
    }
    return c;
}

std::unique_ptr<YFCurve> CopyOfSource(int n, int index)
{
    std::unique_ptr<YFCurve> copy(new YFCurve);
    copy->CopyFrom(*Sources(n)[static_cast<size_t>(index % kSources)], true);
    return copy;
}

// What one run of a filter works on: fresh copies of source curves, or a
// curve-node tree built from them.
struct Work {
    Curves curves;
    YFCurveNodePtr tree;
};

// A tree with one translation channel (X, Y, Z) whose base layer and layers
// 1 and 2 each hold copies of the source curves, a different one per curve.
YFCurveNodePtr MakeLayeredTree(int n)
{
    YFCurveNodePtr top(YFCurveNode::Create("Transform", nullptr));
    YFCurveNode* channel = YFCurveNode::CreateForDataType(YDataType::Find("Lcl Translation"), "Lcl Translation");
    channel->EnableLayers(true);
    for (int id = 1; id <= 2; ++id)
        channel->AddLayer(id);
    for (int id = 0; id <= 2; ++id) {
        YFCurveNode* layer = channel->FindLayer(id);
        for (int c = 0; c < 3; ++c)
            layer->GetChild(c)->SetFCurve(CopyOfSource(n, id + c).release(), true);
    }
    top->AddChild(channel);
    return top;
}

// One filter: what it works on, made from the sources of a size outside
// the timing, and how it runs on that.
struct Filter {
    const char* name;
    std::function<Work(int n)> make;
    std::function<void(Work&)> run;
};

// The copies of `count` source curves from `first` on.
std::function<Work(int)> CurveCopies(int first, int count)
{
    return [first, count](int n) {
        Work w;
        for (int j = 0; j < count; ++j)
            w.curves.push_back(CopyOfSource(n, first + j));
        return w;
    };
}

const std::vector<Filter>& Filters()
{
    static const std::vector<Filter> filters = {
        {"constant key reducer", CurveCopies(0, 1),
         [](Work& w) {
             YFCurveFilterConstantKeyReducer f;
             f.Apply(*w.curves[0]);
         }},
        {"unroll", CurveCopies(1, 3),
         [](Work& w) {
             YFCurveFilterUnroll f;
             YFCurve* curves[3] = {w.curves[0].get(), w.curves[1].get(), w.curves[2].get()};
             f.Apply(curves, 3);
         }},
        {"resample at one frame", CurveCopies(0, 1),
         [](Work& w) {
             YFCurveFilterResample f;
             f.Apply(*w.curves[0]);
         }},
        {"key reducer", CurveCopies(0, 1),
         [](Work& w) {
             YFCurveFilterKeyReducer f;
             f.SetPrecision(0.1);
             f.Apply(*w.curves[0]);
         }},
        // The layers merged into the base layer's curves over the channel's
        // animation, through its time warp, at the sampling period (one
        // frame): the reader's merge of a layered channel. Three curves in
        // each of three layers; the rate counts the keys of one curve.
        {"layer merge (3x3)", [](int n) { return Work{{}, MakeLayeredTree(n)}; },
         [](Work& w) {
             YFCurveNode* channel = w.tree->GetChild(0);
             YTime start, stop;
             if (channel->GetAnimationInterval(start, stop))
                 MergeLayers(channel, nullptr, 0, eLayerMergeReplaceCurves, start, stop, GetCurveSamplingPeriod(),
                             nullptr, nullptr, true, nullptr);
         }},
    };
    return filters;
}

// The keys of the first curve a run leaves, so that the work is kept.
int ResultKeys(const Work& w)
{
    if (!w.curves.empty())
        return w.curves[0]->KeyGetCount();
    const YFCurve* x = w.tree->GetChild(0)->GetChild(0)->GetFCurve();
    return x ? x->KeyGetCount() : 0;
}

// Seconds of one run of the filter on fresh copies (the copying untimed).
double TimeFilter(const Filter& f, int n)
{
    Work w = f.make(n);
    const Clock::time_point start = Clock::now();
    f.run(w);
    const double seconds = bench::SecondsSince(start);
    benchmark::DoNotOptimize(ResultKeys(w));
    return seconds;
}

// Seconds of one plain pass evaluating the curve at every key time.
double TimeAnchor(int n)
{
    YFCurve& c = *Sources(n)[0];
    const Clock::time_point start = Clock::now();
    int hint = 0;
    double sum = 0.0;
    for (int i = 0; i < c.KeyGetCount(); ++i)
        sum += c.Evaluate(c.KeyGetTime(i), &hint);
    const double seconds = bench::SecondsSince(start);
    benchmark::DoNotOptimize(sum);
    return seconds;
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

// The least time of a step at 100,000 and at 1,000,000 keys: seven rounds,
// each taking the best of three runs at the small size and one run at the
// large, so that a busy spell of the shared machine touches both alike.
struct SizeTimes {
    double small = 1e300;
    double large = 1e300;
    double Growth() const { return large / small; }
};

template <typename Time>
SizeTimes LeastTimes(Time time)
{
    SizeTimes t;
    for (int round = 0; round < 7; ++round) {
        for (int run = 0; run < 3; ++run)
            t.small = std::min(t.small, time(kSmall));
        t.large = std::min(t.large, time(kLarge));
    }
    return t;
}

void PrintSummary()
{
    const SizeTimes anchor = LeastTimes(TimeAnchor);
    const double anchorRate = kLarge / anchor.large / 1e6;
    std::printf("\nFilters on %d keys (least of 7 runs, of 21 at 100,000 keys, the sizes alternating; anchor: "
                "evaluating the curve at every key; %s)\n",
                kLarge, bench::RatioNote());
    std::printf("Growth is the time at %d keys over the time at %d; the anchor's own growth is what the\n"
                "memory hierarchy adds to a linear pass, and 'growth x 10 / anchor growth' takes it out.\n",
                kLarge, kSmall);
    std::printf("  %-22s %9s %9s %9s %10s %10s %7s %12s\n", "", "Mkeys/s", "anchor", "ratio", "s at 100k",
                "s at 1M", "growth", "x10/anchor");
    std::printf("  %-22s %9.2f %9s %9s %10.5f %10.5f %7.2f\n", "anchor (evaluation)", anchorRate, "", "", anchor.small,
                anchor.large, anchor.Growth());
    for (const Filter& f : Filters()) {
        const SizeTimes t = LeastTimes([&f](int n) { return TimeFilter(f, n); });
        const double normalised = t.Growth() * 10.0 / std::max(anchor.Growth(), 10.0);
        std::printf("  %-22s %9.2f %9.2f %9.3f %10.5f %10.5f %7.2f %12.2f  target <= 12: %s\n", f.name,
                    kLarge / t.large / 1e6, anchorRate, t.large / anchor.large, t.small, t.large, t.Growth(),
                    normalised, bench::Verdict(normalised <= 12.0));
    }
}

// --- growth figures, each in a fresh process ---------------------------------------------------

// The key reducer at a precision of 0.02 and the resample filter at one
// frame on one fresh noisy curve of n keys: the time of ten times the keys
// beside the time at n.
const char* const kGrowthFilters[] = {"key-reducer", "resample"};
constexpr int kGrowthBase = 1000000;

// One figure "<filter>:<keys>" in this process: the curve is made untimed,
// the filter's run on it is timed.
int RunFigure(const std::string& figure)
{
    const size_t colon = figure.find(':');
    if (colon == std::string::npos)
        return 1;
    const std::string name = figure.substr(0, colon);
    const int n = std::atoi(figure.c_str() + colon + 1);
    if (n < 2)
        return 1;
    YFCurve curve;
    Fill(curve, n, 17u, false);
    const Clock::time_point start = Clock::now();
    if (name == "key-reducer") {
        YFCurveFilterKeyReducer f;
        f.SetPrecision(0.02);
        f.Apply(curve);
    } else if (name == "resample") {
        YFCurveFilterResample f;
        f.Apply(curve);
    } else {
        return 1;
    }
    const double seconds = bench::SecondsSince(start);
    benchmark::DoNotOptimize(curve.KeyGetCount());
    bench::PrintFigure(seconds);
    return 0;
}

void PrintGrowthFigures()
{
    std::printf("\nGrowth at %d keys and ten times that (seconds, median of 3 fresh processes each; anchor: the "
                "filter at %d keys)\n",
                kGrowthBase, kGrowthBase);
    for (const char* name : kGrowthFilters) {
        const std::string base = std::string(name) + ":" + std::to_string(kGrowthBase);
        const std::string large = std::string(name) + ":" + std::to_string(10 * kGrowthBase);
        const std::vector<double> t = bench::MedianInFreshProcesses({base, large}, 3);
        bench::PrintTarget(name, {"10M keys", t[1]}, {"1M keys", t[0]}, "s", 3, bench::AtMost(12));
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::string figure = bench::FigureArgument(argc, argv);
    if (!figure.empty())
        return RunFigure(figure);
    return bench::RunBenchmarks(
        argc, argv,
        [] {
            Sources(kSmall);
            Sources(kLarge);
            Register();
        },
        [] {
            PrintSummary();
            PrintGrowthFigures();
        });
}
