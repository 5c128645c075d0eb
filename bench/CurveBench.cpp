// Curve evaluation and key storage speed: a 10,000-key cubic curve
// evaluated at 10 million increasing times (playback, with the index hint)
// and at 10 million random times, next to plain loops that evaluate the
// same cubic segments from flat arrays of times and control values, found
// by a moving index (playback) or with std::upper_bound; then appending
// keys and storing and retrieving them in the binary file at two sizes, to
// show that both grow linearly.
//
//   CurveBench [--benchmark_filter=...]
//   CurveBench --figure=playback|moving-index|random|upper-bound
//
// After the runs the program prints each rate beside its anchor from the
// same run, the ratio of the curve's time to its plain loop's and the
// targets: playback and random evaluation in at most twice their plain
// loop's time, and ten times the keys in at most twelve times the time.
// Then it measures the four evaluation loops again, each in fresh runs of
// itself (--figure), and prints their medians the same way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "bench/BenchSupport.h"
#include "fileio/native/YMoxFieldFile.h"

namespace {

constexpr int kKeys = 10000;
constexpr int kSamples = 10000000;
constexpr int64_t kStep = YTime::kTicksPerSecond / 30; // one key per frame

using bench::Clock;
std::map<std::string, double> gRates; // evaluations per second

// The curve: auto tangents with varied parameters, user and break keys
// among them, all cubic.
YFCurve& TheCurve()
{
    static YFCurve* curve = [] {
        auto* c = new YFCurve;
        std::mt19937 random(11);
        std::uniform_real_distribution<float> value(-10.0f, 10.0f);
        for (int i = 0; i < kKeys; ++i)
            c->KeyAppend(YTime(i * kStep + static_cast<int64_t>(random() % 1000)), value(random));
        for (int i = 0; i < kKeys; i += 7)
            c->KeySetDataFloat(i, 0, 30.0f);
        for (int i = 3; i < kKeys - 1; i += 11)
            c->KeySetTangentMode(i, YFCurveKey::eTangentBreak);
        return c;
    }();
    return *curve;
}

// The same segments as a flat array: key times, and per segment the four
// control values and the span in seconds.
struct FlatCurve {
    std::vector<int64_t> times;
    std::vector<float> control; // 4 per segment
    std::vector<double> span;
};

const FlatCurve& TheFlatCurve()
{
    static FlatCurve flat = [] {
        const YFCurve& c = TheCurve();
        FlatCurve f;
        for (int i = 0; i < c.KeyGetCount(); ++i)
            f.times.push_back(c.KeyGetTime(i).Get());
        for (int i = 0; i + 1 < c.KeyGetCount(); ++i) {
            const double span = (c.KeyGetTime(i + 1) - c.KeyGetTime(i)).GetSecondDouble();
            const float v0 = c.KeyGetValue(i), v3 = c.KeyGetValue(i + 1);
            f.control.push_back(v0);
            f.control.push_back(static_cast<float>(v0 + c.KeyGetRightDerivative(i) * span / 3.0));
            f.control.push_back(static_cast<float>(v3 - c.KeyGetLeftDerivative(i + 1) * span / 3.0));
            f.control.push_back(v3);
            f.span.push_back(span);
        }
        return f;
    }();
    return flat;
}

float Lerp(float a, float b, float f) { return a + (b - a) * f; }

float PlainEvaluate(const FlatCurve& f, int64_t t)
{
    const auto it = std::upper_bound(f.times.begin(), f.times.end(), t);
    if (it == f.times.begin())
        return f.control.front();
    size_t i = static_cast<size_t>(it - f.times.begin()) - 1;
    if (i + 1 >= f.times.size())
        return f.control.back();
    const float* p = &f.control[4 * i];
    const float u = static_cast<float>(static_cast<double>(t - f.times[i]) / YTime::kTicksPerSecond / f.span[i]);
    const float a = Lerp(p[0], p[1], u), b = Lerp(p[1], p[2], u), c = Lerp(p[2], p[3], u);
    return Lerp(Lerp(a, b, u), Lerp(b, c, u), u);
}

// The same value found by a moving index: the tightest loop over increasing
// times. The index is the segment of the previous time.
float PlainPlayback(const FlatCurve& f, int64_t t, int& i)
{
    const int last = static_cast<int>(f.times.size()) - 1;
    while (i < last && f.times[static_cast<size_t>(i) + 1] <= t)
        ++i;
    if (t < f.times.front())
        return f.control.front();
    if (i >= last)
        return f.control.back();
    const float* p = &f.control[4 * static_cast<size_t>(i)];
    const float u = static_cast<float>(static_cast<double>(t - f.times[static_cast<size_t>(i)]) / YTime::kTicksPerSecond /
                                       f.span[static_cast<size_t>(i)]);
    const float a = Lerp(p[0], p[1], u), b = Lerp(p[1], p[2], u), c = Lerp(p[2], p[3], u);
    return Lerp(Lerp(a, b, u), Lerp(b, c, u), u);
}

const std::vector<int64_t>& Times(bool random)
{
    static std::vector<int64_t> playback, shuffled;
    std::vector<int64_t>& out = random ? shuffled : playback;
    if (out.empty()) {
        const int64_t first = TheCurve().KeyGetTime(0).Get();
        const int64_t last = TheCurve().KeyGetTime(kKeys - 1).Get();
        out.resize(kSamples);
        std::mt19937_64 generator(5);
        for (int i = 0; i < kSamples; ++i)
            out[i] = random ? first + static_cast<int64_t>(generator() % static_cast<uint64_t>(last - first))
                            : first + (last - first) / kSamples * i;
    }
    return out;
}

void Record(benchmark::State& state, const std::string& name, double seconds)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSamples);
    if (seconds > 0)
        gRates[name] = kSamples / seconds;
}

// Times every evaluation of one set of times through one loop, keeping the
// best run.
template <typename Evaluate>
void Run(benchmark::State& state, const std::string& name, bool random, Evaluate evaluate)
{
    const std::vector<int64_t>& times = Times(random);
    double best = 1e300;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        float sum = 0;
        int hint = 0;
        for (int64_t t : times)
            sum += evaluate(t, hint);
        benchmark::DoNotOptimize(sum);
        best = std::min(best, bench::SecondsSince(start));
    }
    Record(state, name, best);
}

void RunCurve(benchmark::State& state, const std::string& name, bool random)
{
    YFCurve& c = TheCurve();
    Run(state, name, random, [&c](int64_t t, int& hint) { return c.Evaluate(YTime(t), &hint); });
}

void RunPlain(benchmark::State& state, const std::string& name, bool random)
{
    const FlatCurve& f = TheFlatCurve();
    Run(state, name, random, [&f](int64_t t, int&) { return PlainEvaluate(f, t); });
}

void RunMovingIndex(benchmark::State& state, const std::string& name)
{
    const FlatCurve& f = TheFlatCurve();
    Run(state, name, false, [&f](int64_t t, int& index) { return PlainPlayback(f, t, index); });
}

void BM_MovingIndexPlayback(benchmark::State& state) { RunMovingIndex(state, "moving index playback"); }
void BM_CurvePlayback(benchmark::State& state) { RunCurve(state, "curve playback", false); }
void BM_PlainPlayback(benchmark::State& state) { RunPlain(state, "plain playback", false); }
void BM_CurveRandom(benchmark::State& state) { RunCurve(state, "curve random", true); }
void BM_PlainRandom(benchmark::State& state) { RunPlain(state, "plain random", true); }

BENCHMARK(BM_PlainPlayback)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MovingIndexPlayback)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CurvePlayback)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainRandom)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CurveRandom)->Unit(benchmark::kMillisecond)->Iterations(3);

void Fill(YFCurve& c, int keys)
{
    for (int i = 0; i < keys; ++i)
        c.KeyAppend(YTime(i * kStep), static_cast<float>(i % 100));
}

std::string BenchFile()
{
    return bench::ScratchFile("mox_curve_bench.mox");
}

double StoreAndRetrieve(const YFCurve& c)
{
    const std::string path = BenchFile();
    {
        YMoxFieldFile f;
        if (!f.ProjectCreate(path.c_str(), true))
            return 0;
        c.Store(f);
        if (!f.ProjectClose())
            return 0;
    }
    YMoxFieldFile f;
    if (!f.ProjectOpen(path.c_str()))
        return 0;
    std::unique_ptr<YFCurve> back(YFCurve::RetrieveNewCurve(f));
    return back ? back->KeyGetCount() : 0;
}

// --- evaluation figures, each in a fresh process ----------------------------------------------

// Evaluations per second of one loop over the 10 million times, the best of
// three passes: "playback" and "random" are the curve's, "moving-index" and
// "upper-bound" the plain loops over the flat arrays.
double FigureRate(const std::string& figure)
{
    const bool random = figure == "random" || figure == "upper-bound";
    const std::vector<int64_t>& times = Times(random);
    YFCurve& c = TheCurve();
    const FlatCurve& f = TheFlatCurve();
    double best = 1e300;
    for (int pass = 0; pass < 3; ++pass) {
        const Clock::time_point start = Clock::now();
        float sum = 0;
        int hint = 0;
        if (figure == "playback" || figure == "random") {
            for (int64_t t : times)
                sum += c.Evaluate(YTime(t), &hint);
        } else if (figure == "moving-index") {
            for (int64_t t : times)
                sum += PlainPlayback(f, t, hint);
        } else if (figure == "upper-bound") {
            for (int64_t t : times)
                sum += PlainEvaluate(f, t);
        } else {
            return 0.0;
        }
        benchmark::DoNotOptimize(sum);
        best = std::min(best, bench::SecondsSince(start));
    }
    return kSamples / best;
}

int RunFigure(const std::string& figure)
{
    const double rate = FigureRate(figure);
    if (!(rate > 0))
        return 1;
    bench::PrintFigure(kSamples / rate); // seconds of the 10 million evaluations
    return 0;
}

void PrintFreshFigures()
{
    std::printf("\nEvaluation in fresh processes (millions of evaluations per second, median of 5 runs each)\n");
    const std::vector<double> t =
        bench::MedianInFreshProcesses({"playback", "moving-index", "random", "upper-bound"}, 5);
    const auto rate = [&t](size_t i) { return t[i] > 0 ? kSamples / t[i] / 1e6 : 0.0; };
    bench::PrintRateTarget("playback", {"curve", rate(0)}, {"moving index", rate(1)}, "M/s", 1, bench::AtMost(2));
    bench::PrintRateTarget("random", {"curve", rate(2)}, {"upper_bound", rate(3)}, "M/s", 1, bench::AtMost(2));
}

void PrintSummary()
{
    const auto rate = [](const char* name) { return gRates[name] / 1e6; };
    std::printf("\nEvaluation (millions of evaluations per second, this run; anchor: the plain loop; %s)\n",
                bench::RatioNote());
    bench::PrintRateTarget("playback", {"curve", rate("curve playback")}, {"plain", rate("plain playback")}, "M/s",
                           1, bench::AtMost(2));
    bench::PrintRateTarget("playback", {"curve", rate("curve playback")},
                           {"moving index", rate("moving index playback")}, "M/s", 1, bench::AtMost(2));
    bench::PrintRateTarget("random", {"curve", rate("curve random")}, {"plain", rate("plain random")}, "M/s", 1,
                           bench::AtMost(2));
    // The two loops compute the same segments: their values agree.
    double worst = 0;
    YFCurve& c = TheCurve();
    int hint = 0;
    for (int i = 0; i < kSamples; i += 997) {
        const int64_t t = Times(true)[i];
        worst = std::max(worst, std::fabs(static_cast<double>(c.Evaluate(YTime(t), &hint)) - PlainEvaluate(TheFlatCurve(), t)));
    }
    std::printf("  largest difference between the two loops: %.3g\n", worst);

    std::printf("\nGrowth (seconds, best of three; anchor: the same step at a tenth of the keys)\n");
    double append[2], store[2];
    const int sizes[2] = {100000, 1000000};
    for (int k = 0; k < 2; ++k) {
        append[k] = bench::BestOf(3, [&] {
            YFCurve curve;
            Fill(curve, sizes[k]);
            benchmark::DoNotOptimize(curve.KeyGetCount());
        });
        YFCurve curve;
        Fill(curve, sizes[k]);
        double keys = 0;
        store[k] = bench::BestOf(3, [&] { keys = StoreAndRetrieve(curve); });
        if (keys != sizes[k])
            std::printf("  (store and retrieve of %d keys read back %.0f keys)\n", sizes[k], keys);
    }
    bench::PrintTarget("append", {"1M keys", append[1]}, {"100k keys", append[0]}, "s", 4, bench::AtMost(12));
    bench::PrintTarget("store+read", {"1M keys", store[1]}, {"100k keys", store[0]}, "s", 4, bench::AtMost(12));
    std::remove(BenchFile().c_str());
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
            TheFlatCurve();
            Times(false);
            Times(true);
        },
        [] {
            PrintSummary();
            PrintFreshFigures();
        });
}
