// Curve-node evaluation: a transform tree (translation, rotation, scaling,
// each with three keyed channels and two animation layers) evaluated at
// 1,000,000 times, beside its anchor: as many plain curve evaluations as the
// tree has curves (nine per time, base layer only).
//
//   CurveNodeBench [--benchmark_filter=...]
//
// Each benchmark reports nanoseconds per evaluated time and the rate in
// evaluations per second; after the runs the program prints both rates and
// the ratio of the tree's time to the anchor's (the cost of the tree's
// layers, time warps and combination per curve).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "bench/BenchSupport.h"
#include "object/YDataType.h"

namespace {

constexpr int kTimes = 1000000;
constexpr int kKeys = 100;
constexpr int64_t kSecond = YTime::kTicksPerSecond;

using NodePtr = YFCurveNodePtr;

void FillCurve(YFCurve& curve, float scale)
{
    for (int k = 0; k < kKeys; ++k)
        curve.KeyAppend(YTime(int64_t(k) * kSecond), scale * static_cast<float>((k * 37) % 11));
}

NodePtr MakeTree()
{
    NodePtr top(YFCurveNode::Create("Transform", nullptr));
    for (const char* type : {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"}) {
        YFCurveNode* part = YFCurveNode::CreateForDataType(YDataType::Find(type), type);
        part->EnsureFCurves();
        for (int c = 0; c < 3; ++c)
            FillCurve(*part->GetChild(c)->GetFCurve(), 1.0f + c);
        for (int id = 1; id <= 2; ++id) {
            part->AddLayer(id);
            YFCurveNode* layer = part->FindLayer(id);
            for (int c = 0; c < 3; ++c)
                FillCurve(*layer->GetChild(c)->GetFCurve(), 0.25f * id);
        }
        top->AddChild(part);
    }
    return top;
}

// Times spread over the keys, not in order, so that the key search works.
std::vector<YTime> MakeTimes()
{
    std::vector<YTime> times(static_cast<size_t>(kTimes));
    const int64_t span = int64_t(kKeys - 1) * kSecond;
    for (int i = 0; i < kTimes; ++i)
        times[static_cast<size_t>(i)] = YTime((int64_t(i) * 7919 * (kSecond / 1000)) % span);
    return times;
}

// Nanoseconds per evaluated time and evaluated times per second.
void SetRateCounters(benchmark::State& state)
{
    state.counters["ns_per_time"] =
        benchmark::Counter(kTimes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["evaluations_per_s"] = benchmark::Counter(kTimes, benchmark::Counter::kIsIterationInvariantRate);
}

double gTreeRate = 0;
double gCurveRate = 0;

void BM_TreeEvaluate(benchmark::State& state)
{
    NodePtr tree = MakeTree();
    const std::vector<YTime> times = MakeTimes();
    double values[9];
    double sum = 0;
    for (auto _ : state) {
        const bench::Clock::time_point start = bench::Clock::now();
        int hint = 0;
        for (const YTime& t : times) {
            tree->EvaluateEx(values, t, &hint, false);
            sum += values[4];
        }
        gTreeRate = kTimes / bench::SecondsSince(start);
        benchmark::DoNotOptimize(sum);
    }
    SetRateCounters(state);
}

// Anchor: the nine base curves evaluated one by one at every time.
void BM_AnchorPlainCurves(benchmark::State& state)
{
    std::vector<std::unique_ptr<YFCurve>> curves;
    for (int i = 0; i < 9; ++i) {
        curves.emplace_back(new YFCurve);
        FillCurve(*curves.back(), 1.0f + i % 3);
    }
    const std::vector<YTime> times = MakeTimes();
    double sum = 0;
    for (auto _ : state) {
        const bench::Clock::time_point start = bench::Clock::now();
        int hints[9] = {};
        for (const YTime& t : times)
            for (int i = 0; i < 9; ++i)
                sum += curves[static_cast<size_t>(i)]->Evaluate(t, &hints[i]);
        gCurveRate = kTimes / bench::SecondsSince(start);
        benchmark::DoNotOptimize(sum);
    }
    SetRateCounters(state);
}

BENCHMARK(BM_AnchorPlainCurves)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TreeEvaluate)->Unit(benchmark::kMillisecond)->Iterations(3);

void PrintSummary()
{
    if (gTreeRate > 0 && gCurveRate > 0)
        std::printf("\nCurve-node evaluation (no target; %s)\n"
                    "  tree (9 channels, 2 layers): %.0f evaluations/s; anchor (9 plain curves): %.0f/s; "
                    "ratio %.2f\n",
                    bench::RatioNote(), gTreeRate, gCurveRate, bench::RateRatio(gTreeRate, gCurveRate));
}

} // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarks(argc, argv, PrintSummary);
}
