/*
 * Holds a curve read from a file to a set of rules and compares it with its copy after a round
 * trip. CheckCurve belongs first, because the other functions index keys and take differences of
 * their times. CurveTimes then picks sample times from the curve, and the same list can drive
 * ExerciseCurve on one curve and CheckSameCurve on a pair, so both copies are evaluated at
 * identical times. Nothing is kept between calls, and a broken rule ends in Fail, after a dump of
 * the keys where a tangent mode or an evaluation differs.
 */
#include "fuzz/CurveChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "animation/YFCurve.h"
#include "fuzz/FuzzSupport.h"

namespace moxfuzz {

namespace {

// Keys looked at one by one; a long curve is sampled at its start.
constexpr int kKeysWalked = 32;

// Compares bit patterns, so 0.0 and -0.0 count as different, while two NaNs match whatever their
// payloads. A plain == would get both cases the other way round.
bool SameFloat(float a, float b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// The tolerance scales with b, the expected value, but never drops below 1e-4: for b = 1000 a
// difference of 0.1 passes, for b = 0.01 only 0.0001.
bool Close(double a, double b)
{
    return std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(b));
}

// Moves t by delta ticks, or returns it unchanged if the result would reach either infinite time.
// The limits are rearranged so that the sum is not formed before it is known to fit: with delta =
// 5, kInfinite - 6 still moves to kInfinite - 1, and anything later stays put.
YTime Offset(YTime t, int64_t delta)
{
    const int64_t v = t.Get();
    if ((delta > 0 && v > YTime::kInfinite - 1 - delta) || (delta < 0 && v < YTime::kMinusInfinite + 1 - delta))
        return t;
    return YTime(v + delta);
}

// A plain auto key whose right parameter is not 0, or whose previous key
// has a next-left weight, and whose left parameter does not cancel the
// right one is written with the letter that reads such a key as broken: it
// comes back auto-break with the same parameters, and so the same shape
// (the evaluations below check the shape).
bool ReadsBackBroken(const YFCurve& written, const YFCurve& read, int i)
{
    const YFCurveKey& a = written.GetKey(i);
    const YFCurveKey& b = read.GetKey(i);
    // The test on i must come first, since the weight test reads key i - 1. Both parameters must
    // also match bit for bit, so only the change of mode is excused.
    return i > 0 && a.GetTangentMode() == YFCurveKey::eTangentAuto &&
           b.GetTangentMode() == YFCurveKey::eTangentAutoBreak &&
           (a.GetDataFloat(0) != 0.0f ||
            (written.GetKey(i - 1).GetTangentWeightMode() & YFCurveKey::eWeightedNextLeft) != 0) &&
           std::fabs(written.KeyGetRightAuto(i) + written.KeyGetLeftAuto(i)) > 0.001 &&
           SameFloat(a.GetDataFloat(0), b.GetDataFloat(0)) && SameFloat(a.GetDataFloat(1), b.GetDataFloat(1));
}

// Type 0 (no known type, as an unknown letter reads) is not written, and
// reads back as constant, which it evaluates as; a constant side has no use
// for its count.
bool SameExtrapolation(int writtenType, int writtenCount, int readType, int readCount)
{
    const auto constant = [](int type) { return type == 0 || type == YFCurve::eExtrapolationConstant; };
    if (constant(writtenType))
        return constant(readType);
    return writtenType == readType && writtenCount == readCount;
}

// Nine significant digits are enough to tell any two different floats apart, so a mismatch in the
// last bit shows in the dump.
void PrintKeys(const char* title, const YFCurve& curve)
{
    std::fprintf(stderr, "%s:\n", title);
    for (int i = 0; i < std::min(curve.KeyGetCount(), kKeysWalked); ++i) {
        const YFCurveKey& k = curve.GetKey(i);
        std::fprintf(stderr, "  %lld %.9g flags %08x data %.9g %.9g %.9g %.9g\n",
                     static_cast<long long>(k.GetTime().Get()), k.GetValue(), k.GetFlags(), k.GetDataDirect(0),
                     k.GetDataDirect(1), k.GetDataFloat(2), k.GetDataFloat(3));
    }
}

} // namespace

void CheckCurve(const YFCurve& curve)
{
    // Storage is checked before any key is read, as the loop below depends on it.
    if (!curve.KeyCheckStorage())
        Fail("a curve read from a file has unsound key storage");
    if (curve.KeyGetCount() < 0 || curve.KeyGetCount() > curve.KeyGetRoom())
        Fail("a curve holds more keys than room");
    // Equal times fail too. An empty curve or a single key passes, as there is no pair to compare.
    for (int i = 1; i < curve.KeyGetCount(); ++i)
        if (!(curve.KeyGetTime(i - 1) < curve.KeyGetTime(i)))
            Fail("a curve read from a file has keys out of time order");
}

std::vector<YTime> CurveTimes(const YFCurve& curve)
{
    // These two fixed times mean that even a curve without keys gets evaluated.
    std::vector<YTime> times{YTime(0), YTime(YTime::kTicksPerSecond / 3)};
    const int n = curve.KeyGetCount();
    if (n == 0)
        return times;
    const int walked = std::min(n, kKeysWalked);
    for (int i = 0; i < walked; ++i) {
        times.push_back(curve.KeyGetTime(i));
        if (i + 1 < n) {
            const int64_t a = curve.KeyGetTime(i).Get(), b = curve.KeyGetTime(i + 1).Get();
            times.push_back(YTime(a + (b - a) / 2 + ((a % 2 + b % 2) / 2)));
        }
    }
    // The last key is taken from the whole curve, not from the sampled start, so the far points
    // lie outside all keys. The extra tick keeps them off exact whole-second distances. A curve of
    // two keys gives 2 fixed times, 2 keys, 1 middle and 8 outer points, 13 in all.
    const YTime first = curve.KeyGetTime(0), last = curve.KeyGetTime(n - 1);
    for (int64_t seconds : {1LL, 7LL, 1000LL, 1000000LL}) {
        times.push_back(Offset(first, -seconds * YTime::kTicksPerSecond - 1));
        times.push_back(Offset(last, seconds * YTime::kTicksPerSecond + 1));
    }
    return times;
}

void ExerciseCurve(YFCurve& curve, const std::vector<YTime>& times)
{
    // One hint is carried through all the times, which are not sorted, so the cached evaluation
    // must cope with a hint left by a distant time.
    int hint = 0;
    for (const YTime t : times) {
        const float plain = curve.Evaluate(t);
        const float cached = curve.EvaluateCached(t, &hint);
        if (!SameFloat(plain, cached))
            Fail("the cached evaluation differs from the plain one");
        static_cast<void>(curve.EvaluateLeftDerivative(t));
        static_cast<void>(curve.EvaluateRightDerivative(t, &hint));
        static_cast<void>(curve.KeyFindExtrapolated(t));
    }
    const int n = curve.KeyGetCount();
    const int walked = std::min(n, kKeysWalked);
    for (int i = 0; i < walked; ++i) {
        const YFCurveKey& k = curve.GetKey(i);
        // A curve passes through its keys (a constant key may hold the next
        // key's value).
        if (k.GetInterpolation() != YFCurveKey::eInterpolationConstant && std::isfinite(k.GetValue())) {
            // A result that is not finite is let through here; only a finite value away from the
            // key fails.
            const float v = curve.Evaluate(k.GetTime());
            if (std::isfinite(v) && !Close(v, k.GetValue()))
                Fail("a curve does not pass through its key");
        }
        static_cast<void>(curve.KeyGetLeftDerivative(i));
        static_cast<void>(curve.KeyGetRightDerivative(i));
        static_cast<void>(curve.KeyGetLeftTangentInfo(i));
        static_cast<void>(curve.KeyGetRightTangentInfo(i));
        static_cast<void>(curve.KeyGetLeftBezierTangent(i));
        static_cast<void>(curve.KeyGetRightBezierTangent(i));
        // Two slots suffice because the derivative of a cubic is quadratic and has at most two
        // roots.
        YTime extremaTimes[2];
        float extremaValues[2];
        const int extrema = curve.KeyFindExtrema(i, extremaTimes, extremaValues);
        if (extrema < 0 || extrema > 2)
            Fail("a segment has more extrema than a cubic can");
    }
    // These run for an empty curve as well, where the loop above does nothing.
    bool evenly = false;
    YTime lastInterval, largest;
    static_cast<void>(curve.KeyGetAveragePeriod(&evenly, &lastInterval, &largest));
    YTime firstTime, step;
    static_cast<void>(curve.KeyGetSpacing(&firstTime, &step));
    static_cast<void>(curve.KeyGetPeriodCount());
}

void CheckSameCurve(YFCurve& written, YFCurve& read, const std::vector<YTime>& times)
{
    if (!SameFloat(written.GetValue(), read.GetValue()))
        Fail("the default value changed through a file");
    for (int c = 0; c < 3; ++c)
        if (!SameFloat(written.GetColor()[c], read.GetColor()[c]))
            Fail("the colour changed through a file");
    // The loop over the keys indexes both curves by the written count, so the counts must agree
    // first.
    if (written.KeyGetCount() != read.KeyGetCount())
        Fail("the key count changed through a file");
    // For curves without keys only the default value and the colour are compared, not the
    // extrapolation.
    if (written.KeyGetCount() == 0)
        return;
    if (!SameExtrapolation(written.GetPreExtrapolation(), written.GetPreExtrapolationCount(),
                           read.GetPreExtrapolation(), read.GetPreExtrapolationCount()) ||
        !SameExtrapolation(written.GetPostExtrapolation(), written.GetPostExtrapolationCount(),
                           read.GetPostExtrapolation(), read.GetPostExtrapolationCount()))
        Fail("the extrapolation changed through a file");
    // Unlike the sampled walks, this covers every key. Constant and tangent modes are compared
    // only under the interpolation that uses them.
    for (int i = 0; i < written.KeyGetCount(); ++i) {
        const YFCurveKey& a = written.GetKey(i);
        const YFCurveKey& b = read.GetKey(i);
        if (a.GetTime() != b.GetTime())
            Fail("a key time changed through a file");
        if (!SameFloat(a.GetValue(), b.GetValue()))
            Fail("a key value changed through a file");
        if (a.GetInterpolation() != b.GetInterpolation())
            Fail("a key interpolation changed through a file");
        if (a.GetInterpolation() == YFCurveKey::eInterpolationConstant && a.GetConstantMode() != b.GetConstantMode())
            Fail("a constant key's mode changed through a file");
        if (a.GetInterpolation() == YFCurveKey::eInterpolationCubic && a.GetTangentMode() != b.GetTangentMode() &&
            !ReadsBackBroken(written, read, i)) {
            std::fprintf(stderr, "key %d\n", i);
            PrintKeys("written", written);
            PrintKeys("read", read);
            Fail("a key's tangent mode changed through a file");
        }
    }
    // Tangent parameters and weights are not compared key by key above; a change in them shows
    // here, as a value that is not bit-identical at one of the sample times.
    for (const YTime t : times) {
        const float before = written.Evaluate(t), after = read.Evaluate(t);
        if (!SameFloat(before, after)) {
            std::fprintf(stderr, "at %lld ticks: %.9g written, %.9g read\n", static_cast<long long>(t.Get()),
                         before, after);
            PrintKeys("written", written);
            PrintKeys("read", read);
            Fail("the curve evaluates differently after going through a file");
        }
    }
}

} // namespace moxfuzz
