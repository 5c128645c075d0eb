// Curve evaluation: key search, extrapolation, segment values, the cache,
// derivatives at a time, extrema and period indexes.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveSettings.h"
#include "support/CountingAllocator.h"

namespace {

constexpr int64_t kSecond = YTime::kTicksPerSecond;
using K = YFCurveKey;

YTime Seconds(double s)
{
    YTime t;
    t.SetSecondDouble(s);
    return t;
}

void Fill(YFCurve& c, std::initializer_list<std::pair<double, float>> keys, uint32_t interpolation = K::eInterpolationCubic,
          uint32_t mode = K::eTangentAuto)
{
    for (const auto& k : keys) {
        const int i = c.KeyAppend(Seconds(k.first), k.second);
        c.KeySet(i, Seconds(k.first), k.second, interpolation, mode, 0.0f, 0.0f);
    }
}

TEST(YFCurveEvaluateTest, KeyFindTable)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}, {2, 0.0f}});
    struct Case {
        double seconds;
        int hintIn;
        double index;
        int hintOut;
    };
    const Case cases[] = {
        {1.5, 0, 1.5, 2}, {0.5, 2, 0.5, 0}, {1.0, 0, 1.0, 1}, {1.0, 2, 1.0, 1},
        {-1.0, 1, -0.5, 0}, {3.0, 0, 2.5, 3}, {0.25, 7, 0.25, 0}, {2.0, -4, 2.0, 2},
    };
    for (const Case& k : cases) {
        int hint = k.hintIn;
        EXPECT_EQ(c.KeyFind(Seconds(k.seconds), &hint), k.index) << k.seconds;
        EXPECT_EQ(hint, k.hintOut) << k.seconds;
    }
    YFCurve empty;
    EXPECT_EQ(empty.KeyFind(YTime(0)), -1.0);
}

// The walk the search stands for, one key at a time.
double WalkFind(const YFCurve& c, YTime t, int& hint)
{
    const int n = c.KeyGetCount();
    const int s = std::max(0, std::min(hint, n - 1));
    auto at = [&](int i) { return c.KeyGetTime(i); };
    auto frac = [&](int a, YTime x) {
        return (x - at(a)).GetSecondDouble() / (at(a + 1) - at(a)).GetSecondDouble();
    };
    if (t < at(s)) {
        for (int j = s; j > 0; --j)
            if (at(j - 1) <= t) {
                hint = j - 1;
                return (j - 1) + frac(j - 1, t);
            }
        hint = 0;
        return -0.5;
    }
    if (t == at(s)) {
        hint = s;
        return s;
    }
    for (int j = s; j + 1 < n; ++j)
        if (t <= at(j + 1)) {
            hint = j + 1;
            return j + frac(j, t);
        }
    hint = n;
    return n - 0.5;
}

TEST(YFCurveEvaluateTest, FarJumpsFindWhatTheWalkFinds)
{
    YFCurve c;
    std::mt19937_64 random(7);
    int64_t t = 0;
    for (int i = 0; i < 2000; ++i) {
        t += 1 + static_cast<int64_t>(random() % kSecond);
        c.KeyAppend(YTime(t), 0.0f);
    }
    int hint = 0, walkHint = 0;
    for (int n = 0; n < 5000; ++n) {
        const YTime x(static_cast<int64_t>(random() % static_cast<uint64_t>(t + 2 * kSecond)) - kSecond);
        const YTime probe = n % 7 == 0 ? c.KeyGetTime(static_cast<int>(random() % 2000)) : x;
        const double expected = WalkFind(c, probe, walkHint);
        ASSERT_EQ(c.KeyFind(probe, &hint), expected);
        ASSERT_EQ(hint, walkHint);
    }
}

TEST(YFCurveEvaluateTest, FarJumpsAfterTheKeysChangeFindWhereTheyAreNow)
{
    // Enough far searches on a long curve for its block starts to be made,
    // then keys moved (spread out from the middle on) or removed: the
    // searches after find the keys where they are.
    for (const bool remove : {false, true}) {
        YFCurve c;
        for (int i = 0; i < 1000; ++i)
            c.KeyAppend(YTime(i * kSecond), 0.0f);
        std::mt19937_64 random(3);
        const auto probe = [&](int n) {
            int hint = 0, walkHint = 0;
            for (int k = 0; k < n; ++k) {
                const YTime x(static_cast<int64_t>(random() % static_cast<uint64_t>(2000 * kSecond)));
                ASSERT_EQ(c.KeyFind(x, &hint), WalkFind(c, x, walkHint)) << x.Get();
                ASSERT_EQ(hint, walkHint);
            }
        };
        probe(500);
        if (remove) {
            ASSERT_TRUE(c.KeyRemove(300, 309));
        } else {
            for (int i = 999; i >= 500; --i)
                c.KeySetTime(i, YTime(2 * i * kSecond - 500 * kSecond));
        }
        probe(500);
    }
}

TEST(YFCurveEvaluateTest, KeysOutOfOrderAreSearchedAsBefore)
{
    // Keys set one by one out of order: a block's first key, or a key
    // inside a block, far after the keys that follow it. Many searches
    // later the search still finds what it found on the first one.
    struct Case {
        int moved;
        double first;
        int hint;
    };
    const Case cases[] = {{350, 360.5, 361}, {351, 350.0, 351}};
    for (const Case& k : cases) {
        YFCurve c;
        for (int i = 0; i < 400; ++i)
            c.KeyAppend(YTime(i * 10), 0.0f);
        c.KeySetTime(k.moved, YTime(int64_t(1) << 40));
        YFCurve fresh;
        fresh.CopyFrom(c, true);
        int hint = 0;
        const double first = fresh.KeyFind(YTime(3605), &hint);
        EXPECT_NEAR(first, k.first, 1e-6) << k.moved;
        EXPECT_EQ(hint, k.hint) << k.moved;
        std::mt19937_64 random(5);
        for (int n = 0; n < 1000; ++n)
            c.KeyFind(YTime(static_cast<int64_t>(random() % 4000)), &hint);
        hint = 0;
        EXPECT_EQ(c.KeyFind(YTime(3605), &hint), first) << k.moved;
        EXPECT_EQ(hint, k.hint) << k.moved;
    }
}

TEST(YFCurveEvaluateTest, ConstantExtrapolationHoldsTheEnds)
{
    YFCurve c;
    Fill(c, {{0, 2.0f}, {1, 5.0f}}, K::eInterpolationLinear);
    EXPECT_EQ(c.Evaluate(Seconds(-3)), 2.0f);
    EXPECT_EQ(c.Evaluate(Seconds(9)), 5.0f);
    c.SetPreExtrapolation(YFCurve::eExtrapolationRepetition);
    c.SetPostExtrapolation(YFCurve::eExtrapolationRepetition);
    EXPECT_EQ(c.Evaluate(Seconds(-0.5)), 2.0f); // count 0: held
    EXPECT_EQ(c.Evaluate(Seconds(1.5)), 5.0f);
}

TEST(YFCurveEvaluateTest, RepetitionAndMirror)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}});
    c.SetPreExtrapolation(YFCurve::eExtrapolationRepetition);
    c.SetPostExtrapolation(YFCurve::eExtrapolationRepetition);
    c.SetPreExtrapolationCount(-1);
    c.SetPostExtrapolationCount(-1);
    const float at25 = c.Evaluate(Seconds(0.25));
    const float at75 = c.Evaluate(Seconds(0.75));
    EXPECT_NE(at25, 0.0f);
    EXPECT_EQ(c.Evaluate(YTime(kSecond + kSecond / 4)), at25);
    EXPECT_EQ(c.Evaluate(YTime(2 * kSecond)), 0.0f);
    EXPECT_EQ(c.Evaluate(YTime(-3 * kSecond / 4)), at25);
    EXPECT_EQ(c.KeyFindExtrapolated(YTime(-kSecond)), 1.0); // whole periods before: the last key
    c.SetPreExtrapolation(YFCurve::eExtrapolationMirror);
    c.SetPostExtrapolation(YFCurve::eExtrapolationMirror);
    EXPECT_EQ(c.Evaluate(YTime(kSecond + kSecond / 4)), at75);
    EXPECT_EQ(c.Evaluate(YTime(2 * kSecond + kSecond / 4)), at25);
    EXPECT_EQ(c.Evaluate(YTime(-kSecond / 4)), at25);
    // A count of 2 periods, then the end value.
    c.SetPostExtrapolation(YFCurve::eExtrapolationRepetition);
    c.SetPostExtrapolationCount(2);
    EXPECT_EQ(c.Evaluate(YTime(2 * kSecond + kSecond / 4)), at25);
    EXPECT_EQ(c.Evaluate(YTime(3 * kSecond + kSecond / 4)), 1.0f);
}

TEST(YFCurveEvaluateTest, KeepSlope)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 2.0f}}, K::eInterpolationLinear);
    c.SetPostExtrapolation(YFCurve::eExtrapolationKeepSlope);
    c.SetPreExtrapolation(YFCurve::eExtrapolationKeepSlope);
    EXPECT_EQ(c.Evaluate(Seconds(3)), 2.0f); // count 0: constant
    c.SetPostExtrapolationCount(-1);
    c.SetPreExtrapolationCount(-1);
    EXPECT_EQ(c.Evaluate(Seconds(3)), 6.0f);
    EXPECT_EQ(c.Evaluate(Seconds(-1.5)), -3.0f);
    c.SetPostExtrapolationCount(2);
    EXPECT_EQ(c.Evaluate(Seconds(2.5)), 5.0f);
    EXPECT_EQ(c.Evaluate(Seconds(7)), 6.0f); // two periods, then held
    c.SetPreExtrapolationCount(1);
    EXPECT_EQ(c.Evaluate(Seconds(-0.5)), -1.0f);
    EXPECT_EQ(c.Evaluate(Seconds(-4)), -2.0f);
    // A negative count other than -1 extends without limit too, in the
    // direction of the keys' side (never back across them).
    c.SetPreExtrapolationCount(-7);
    EXPECT_EQ(c.Evaluate(Seconds(-4)), -8.0f);
}

TEST(YFCurveEvaluateTest, KeepSlopeSearchAnswersOutsideTheKeys)
{
    // Within the periods the slope covers, a time before the keys gives
    // -0.5 (hint 0) and one after them count - 0.5 (hint count); past them,
    // and with the default count 0, the end key holds. The values stay the
    // slope's.
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 2.0f}, {2, 2.0f}}, K::eInterpolationLinear);
    c.SetPreExtrapolation(YFCurve::eExtrapolationKeepSlope);
    c.SetPostExtrapolation(YFCurve::eExtrapolationKeepSlope);
    struct Case {
        int count;
        int64_t time;
        double index;
        int hint;
    };
    const Case cases[] = {
        {0, -kSecond, 0.0, 0},          {0, 3 * kSecond, 2.0, 2},
        {2, -kSecond, -0.5, 0},         {2, 3 * kSecond, 2.5, 3},
        {2, -5 * kSecond, 0.0, 0},      {2, 7 * kSecond, 2.0, 2},
        {-1, -1000 * kSecond, -0.5, 0}, {-1, 1000 * kSecond, 2.5, 3},
        // At the ends of the range: the part period before the range's
        // first whole one holds, and so does the last tick.
        {-1, INT64_MIN, 0.0, 0},        {INT_MAX, INT64_MAX - 1, 2.5, 3},
        {INT_MAX, INT64_MAX, 2.0, 2},
    };
    for (const Case& k : cases) {
        c.SetPreExtrapolationCount(k.count);
        c.SetPostExtrapolationCount(k.count);
        int hint = 1;
        EXPECT_EQ(c.KeyFindExtrapolated(YTime(k.time), &hint), k.index) << k.count << " " << k.time;
        EXPECT_EQ(hint, k.hint) << k.count << " " << k.time;
    }
    c.SetPreExtrapolationCount(-1);
    EXPECT_EQ(c.Evaluate(Seconds(-1.5)), -3.0f);
}

TEST(YFCurveEvaluateTest, UnknownExtrapolationTypesActAsConstant)
{
    YFCurve c;
    Fill(c, {{0, 1.0f}, {1, 3.0f}});
    for (int type : {0, 5, -1, 99}) {
        c.SetPreExtrapolation(type);
        c.SetPostExtrapolation(type);
        c.SetPreExtrapolationCount(-1);
        c.SetPostExtrapolationCount(-1);
        int hint = 0;
        EXPECT_EQ(c.KeyFindExtrapolated(Seconds(-2), &hint), 0.0) << type;
        EXPECT_EQ(hint, 0);
        EXPECT_EQ(c.KeyFindExtrapolated(Seconds(5), &hint), 1.0) << type;
        EXPECT_EQ(hint, 1);
        EXPECT_EQ(c.Evaluate(Seconds(-2)), 1.0f);
        EXPECT_EQ(c.Evaluate(Seconds(5)), 3.0f);
    }
}

TEST(YFCurveEvaluateTest, ExtrapolationNeverLeavesTheKeysAtAnyTime)
{
    const int64_t times[] = {INT64_MIN, -INT64_MAX, INT64_MIN / 2, -kSecond, 0, kSecond / 3, 5 * kSecond,
                             INT64_MAX / 2, INT64_MAX - 1, INT64_MAX};
    const int counts[] = {INT_MIN, -7, -2, -1, 0, 1, 3, INT_MAX};
    const int64_t spans[][2] = {{0, kSecond}, {INT64_MIN / 2, INT64_MAX / 2 + 5}, {-INT64_MAX, INT64_MAX},
                                {INT64_MAX - 10, INT64_MAX}, {INT64_MIN, INT64_MIN + 3}};
    for (const auto& span : spans) {
        YFCurve c;
        c.KeyAppend(YTime(span[0]), 1.0f);
        c.KeyAppend(YTime(span[0] / 2 + span[1] / 2), 2.0f);
        c.KeyAppend(YTime(span[1]), 3.0f);
        for (int type = -1; type <= 5; ++type) {
            for (int count : counts) {
                c.SetPreExtrapolation(type);
                c.SetPostExtrapolation(type);
                c.SetPreExtrapolationCount(count);
                c.SetPostExtrapolationCount(count);
                for (int64_t t : times) {
                    int hint = 0;
                    const double x = c.KeyFindExtrapolated(YTime(t), &hint);
                    // Keep slope answers a time outside the keys with -0.5 or
                    // count - 0.5 (its values are the slope's, not a key's).
                    const bool outside = type == YFCurve::eExtrapolationKeepSlope && (x == -0.5 || x == 2.5);
                    if (!outside) {
                        ASSERT_GE(x, 0.0) << type << " " << count << " " << t;
                        ASSERT_LE(x, 2.0) << type << " " << count << " " << t;
                    }
                    ASSERT_GE(hint, 0);
                    ASSERT_LE(hint, 3);
                    const float v = c.Evaluate(YTime(t));
                    ASSERT_TRUE(std::isfinite(v)) << type << " " << count << " " << t;
                }
            }
        }
    }
}

TEST(YFCurveEvaluateTest, SegmentsByInterpolation)
{
    YFCurve c;
    Fill(c, {{0, 1.0f}, {2, 3.0f}, {4, 7.0f}}, K::eInterpolationConstant, K::eConstantStandard);
    EXPECT_EQ(c.Evaluate(Seconds(1)), 1.0f);
    c.KeySetConstantMode(0, K::eConstantNext);
    EXPECT_EQ(c.Evaluate(Seconds(0.5)), 3.0f);
    EXPECT_EQ(c.Evaluate(Seconds(0)), 1.0f); // at the key: its own value
    c.KeySetInterpolation(1, K::eInterpolationLinear);
    EXPECT_EQ(c.Evaluate(Seconds(3)), 5.0f);
    // Cubic user segment: control values 3, 3 + 1 * 2 / 3, 7 - 1 * 2 / 3, 7 at f = 0.5.
    c.KeySet(1, Seconds(2), 3.0f, K::eInterpolationCubic, K::eTangentUser, 1.0f, 1.0f);
    const float p1 = 3.0f + 2.0f / 3.0f, p2 = 7.0f - 2.0f / 3.0f;
    const float expected = 0.125f * 3.0f + 0.375f * p1 + 0.375f * p2 + 0.125f * 7.0f;
    EXPECT_NEAR(c.Evaluate(Seconds(3)), expected, 1e-6);
    EXPECT_EQ(c.Evaluate(Seconds(3)), 5.0f);
    c.KeySetInterpolation(1, 0); // never set: 0 inside the segment
    EXPECT_EQ(c.Evaluate(Seconds(3)), 0.0f);
}

// X(tau) = f solved in double by bisection, then the weighted Bezier value.
double WeightedReference(double v0, double v1, double d0, double e1, double span, double wr, double wl, double f)
{
    auto bez = [](double a, double b, double c, double d, double u) {
        const double g = 1 - u;
        return g * g * g * a + 3 * g * g * u * b + 3 * g * u * u * c + u * u * u * d;
    };
    double lo = 0, hi = 1;
    for (int i = 0; i < 100; ++i) {
        const double mid = (lo + hi) / 2;
        (bez(0, wr, 1 - wl, 1, mid) < f ? lo : hi) = mid;
    }
    return bez(v0, v0 + d0 * span * wr, v1 - e1 * span * wl, v1, lo);
}

TEST(YFCurveEvaluateTest, WeightedAgainstUnweightedCubic)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {2, 4.0f}}, K::eInterpolationCubic, K::eTangentUser);
    c.KeySetRightDerivative(0, 3.0f);
    c.KeySetLeftDerivative(1, -1.0f);
    c.KeySetRightDerivative(1, -1.0f);
    YFCurve w;
    Fill(w, {{0, 0.0f}, {2, 4.0f}}, K::eInterpolationCubic, K::eTangentUser);
    w.KeySetRightDerivative(0, 3.0f);
    w.KeySetLeftDerivative(1, -1.0f);
    // Weights 1/3 on both sides: the same curve, within the solver's tolerance.
    w.KeySetRightTangentWeight(0, 1.0f / 3.0f);
    w.KeySetLeftTangentWeight(1, 1.0f / 3.0f);
    for (double s = 0.1; s < 2.0; s += 0.1)
        EXPECT_NEAR(w.Evaluate(Seconds(s)), c.Evaluate(Seconds(s)), 2e-5) << s;
    // Other weights follow the Bezier in time.
    w.KeySetRightTangentWeight(0, 0.1f);
    w.KeySetLeftTangentWeight(1, 0.6f);
    const double wr = w.KeyGetRightTangentWeight(0), wl = w.KeyGetLeftTangentWeight(1);
    for (double s = 0.1; s < 2.0; s += 0.1) {
        const double expected = WeightedReference(0, 4, 3, -1, 2, wr, wl, s / 2);
        EXPECT_NEAR(w.Evaluate(Seconds(s)), expected, 5e-5) << s;
    }
    EXPECT_GT(std::fabs(w.Evaluate(Seconds(0.4)) - c.Evaluate(Seconds(0.4))), 0.01f);
}

TEST(YFCurveEvaluateTest, SecantSolveStops)
{
    const YFCurveWeightedTime linear{1.0f / 3.0f, 1.0f / 3.0f, 0.25f};
    EXPECT_NEAR(SecantSolve(WeightedTimeResidual, 0.0f, 1.0f, linear), 0.75f, 1e-6);
    const YFCurveWeightedTime atEnd{0.5f, 0.5f, 0.0f};
    EXPECT_EQ(SecantSolve(WeightedTimeResidual, 0.0f, 1.0f, atEnd), 1.0f);
}

TEST(YFCurveEvaluateTest, OneKeyAndNoKeys)
{
    YFCurve c;
    c.SetValue(4.0f);
    EXPECT_EQ(c.Evaluate(Seconds(3)), 4.0f);
    EXPECT_EQ(c.EvaluateIndex(-1), 4.0f);
    c.KeyAppend(Seconds(1), 9.0f);
    for (int type = 1; type <= 4; ++type) {
        c.SetPreExtrapolation(type);
        c.SetPostExtrapolation(type);
        c.SetPreExtrapolationCount(-1);
        c.SetPostExtrapolationCount(-1);
        EXPECT_EQ(c.Evaluate(Seconds(-100)), 9.0f);
        EXPECT_EQ(c.Evaluate(Seconds(1)), 9.0f);
        EXPECT_EQ(c.Evaluate(Seconds(100)), 9.0f);
    }
    EXPECT_EQ(c.EvaluateLeftDerivative(Seconds(1)), 0.0);
}

// Every evaluation of a curve node goes through its curves' value caches,
// on channels with keys or without: the cache and the index hint of calls
// without one live in the curve, and reading them allocates nothing.
TEST(YFCurveEvaluateTest, CacheAndOwnHintOfFewKeysAllocateNothing)
{
    YFCurve empty;
    YFCurve one;
    Fill(one, {{1, 4.0f}});
    gLargestAllocation = 0;
    gWatchAllocations = true;
    const float values[] = {empty.EvaluateCached(Seconds(2)), empty.GetCacheValue(), one.EvaluateCached(Seconds(2)),
                            one.Evaluate(Seconds(3)), static_cast<float>(one.KeyFind(Seconds(1)))};
    gWatchAllocations = false;
    EXPECT_EQ(gLargestAllocation.load(), 0u);
    EXPECT_EQ(std::vector<float>(values, values + 5), (std::vector<float>{0.0f, 0.0f, 4.0f, 4.0f, 0.0f}));
    EXPECT_EQ(empty.GetCacheTime(), Seconds(2));
}

TEST(YFCurveEvaluateTest, CacheHoldsOneValue)
{
    YFCurve empty; // holds no cache: asked at the invalid time it answers 0
    EXPECT_EQ(empty.EvaluateCached(YTime(YTime::kInfinite)), 0.0f);
    EXPECT_FALSE(empty.IsCacheValid());
    EXPECT_EQ(empty.KeyFind(Seconds(1)), -1.0);
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}}, K::eInterpolationLinear);
    EXPECT_FALSE(c.IsCacheValid());
    EXPECT_EQ(c.EvaluateCached(Seconds(0.5)), 0.5f);
    EXPECT_TRUE(c.IsCacheValid());
    EXPECT_EQ(c.GetCacheTime(), Seconds(0.5));
    c.GetKey(1).SetValue(3.0f); // a direct write: the cache still answers
    EXPECT_EQ(c.EvaluateCached(Seconds(0.5)), 0.5f);
    c.KeySetValue(1, 3.0f); // a key change empties it
    EXPECT_FALSE(c.IsCacheValid());
    EXPECT_EQ(c.EvaluateCached(Seconds(0.5)), 1.5f);
    c.SetCache(Seconds(7), 2.0f);
    EXPECT_EQ(c.EvaluateCached(Seconds(7)), 2.0f);
    c.ClearCache();
    EXPECT_EQ(c.GetCacheValue(), 0.0f);
}

TEST(YFCurveEvaluateTest, DerivativesAtATime)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}, {2, 3.0f}, {3, 3.0f}}, K::eInterpolationLinear);
    EXPECT_EQ(c.EvaluateLeftDerivative(Seconds(0.5)), 1.0);
    EXPECT_EQ(c.EvaluateLeftDerivative(Seconds(1)), 1.0);
    EXPECT_EQ(c.EvaluateRightDerivative(Seconds(1)), 2.0);
    EXPECT_EQ(c.EvaluateRightDerivative(Seconds(-1)), 0.0); // no extrapolation
    c.KeySet(2, Seconds(2), 3.0f, K::eInterpolationCubic, K::eTangentUser, 0.0f, 0.0f);
    // A flat cubic between equal values at flat ends: 0 in the middle.
    EXPECT_EQ(c.EvaluateLeftDerivative(Seconds(2.5)), 0.0);
}

TEST(YFCurveEvaluateTest, ExtremaOfSegments)
{
    YFCurve c;
    Fill(c, {{0, -0.125f}, {1, 0.125f}}, K::eInterpolationCubic, K::eTangentUser);
    c.KeySetRightDerivative(0, 0.75f);
    c.KeySetLeftDerivative(1, 0.75f);
    // (u - 0.5)^3: a double root of the derivative at u = 0.5.
    YTime times[2];
    float values[2];
    ASSERT_EQ(c.KeyFindExtrema(0, times, values), 1);
    EXPECT_EQ(times[0].Get(), kSecond / 2);
    EXPECT_EQ(values[0], 0.0f);
    // No cubic term: the derivative is linear, its root at u = 0.5.
    YFCurve q;
    Fill(q, {{0, 0.0f}, {1, 0.0f}}, K::eInterpolationCubic, K::eTangentUser);
    q.KeySetRightDerivative(0, 1.0f);
    q.KeySetLeftDerivative(1, -1.0f);
    ASSERT_EQ(q.KeyFindExtremaTimes(0, times), 1);
    EXPECT_EQ(times[0].Get(), kSecond / 2);
    ASSERT_EQ(q.KeyFindExtremaValues(0, values), 1);
    EXPECT_EQ(values[0], 0.25f);
    // Flat: no extremum, no division by zero.
    YFCurve flat;
    Fill(flat, {{0, 1.0f}, {1, 1.0f}}, K::eInterpolationCubic, K::eTangentUser);
    EXPECT_EQ(flat.KeyFindExtremaTimes(0, times), 0);
    // Two extrema, in increasing order.
    YFCurve wave;
    Fill(wave, {{0, 0.0f}, {1, 0.0f}}, K::eInterpolationCubic, K::eTangentUser);
    wave.KeySetRightDerivative(0, 3.0f);
    wave.KeySetLeftDerivative(1, 3.0f);
    ASSERT_EQ(wave.KeyFindExtremaTimes(0, times), 2);
    EXPECT_LT(times[0], times[1]);
}

TEST(YFCurveEvaluateTest, KeySpacing)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 0.0f}, {2, 0.0f}, {3, 0.0f}});
    bool evenly = false;
    YTime last, largest;
    EXPECT_EQ(c.KeyGetAveragePeriod(&evenly, &last, &largest).Get(), kSecond);
    EXPECT_TRUE(evenly);
    EXPECT_EQ(largest.Get(), kSecond);
    YTime first, step;
    EXPECT_EQ(c.KeyGetSpacing(&first, &step), 2);
    EXPECT_EQ(step.Get(), kSecond);
    c.KeySetTime(3, Seconds(3.5));
    EXPECT_EQ(c.KeyGetSpacing(&first, &step), 1);
    c.KeySetTangentMode(2, K::eTangentUser);
    EXPECT_EQ(c.KeyGetSpacing(&first, &step), 0);
}

TEST(YFCurveEvaluateTest, AveragePeriodOfKeysAtBothEndsOfTheTimeRange)
{
    // The interval saturates at the largest time; the evenness test must not
    // overflow next to it.
    YFCurve c;
    c.KeyAppend(YTime(YTime::kMinusInfinite + 1), 0.0f);
    c.KeyAppend(YTime(YTime::kInfinite - 1), 1.0f);
    bool evenly = false;
    YTime last, largest;
    EXPECT_EQ(c.KeyGetAveragePeriod(&evenly, &last, &largest).Get(), YTime::kInfinite);
    EXPECT_TRUE(evenly);
    EXPECT_EQ(last.Get(), YTime::kInfinite);
    EXPECT_EQ(largest.Get(), YTime::kInfinite);
}

TEST(YFCurveEvaluateTest, PeriodIndexes)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}, {3, 2.0f}});
    c.SetPreExtrapolation(YFCurve::eExtrapolationRepetition);
    c.SetPreExtrapolationCount(1);
    c.SetPostExtrapolation(YFCurve::eExtrapolationMirror);
    c.SetPostExtrapolationCount(1);
    EXPECT_EQ(c.KeyGetPeriodCount(), 3 + 2 * 2);
    struct Case {
        int j, key, region;
        double seconds;
    };
    const Case cases[] = {{-1, 0, 0, -3}, {0, 0, 1, -3}, {1, 1, 1, -2}, {2, 0, 2, 0}, {3, 1, 2, 1},
                          {4, 2, 2, 3},   {5, 1, 3, 5},  {6, 0, 3, 6}, {7, 2, 4, 6}};
    for (const Case& k : cases) {
        int region = -1;
        EXPECT_EQ(c.PeriodIndexToKeyIndex(k.j, &region), k.key) << k.j;
        EXPECT_EQ(region, k.region) << k.j;
        if (k.region >= 1 && k.region <= 3) {
            EXPECT_EQ(c.KeyGetTimeAtPeriodIndex(k.j), Seconds(k.seconds)) << k.j;
            // The key shows at that time when the curve is evaluated (the
            // last index ends the post periods, where evaluation holds).
            if (k.j != 6) {
                EXPECT_EQ(c.Evaluate(c.KeyGetTimeAtPeriodIndex(k.j)), c.KeyGetValue(k.key)) << k.j;
            }
        }
    }
    // Fewer than two keys: key 0 for every index.
    YFCurve one;
    Fill(one, {{2, 1.0f}});
    one.SetPostExtrapolation(YFCurve::eExtrapolationRepetition);
    one.SetPostExtrapolationCount(4);
    for (int j : {-3, 0, 1, 5, 100}) {
        EXPECT_EQ(one.PeriodIndexToKeyIndex(j), 0) << j;
        EXPECT_EQ(one.KeyGetTimeAtPeriodIndex(j), Seconds(2));
    }
    YFCurve none;
    EXPECT_EQ(none.PeriodIndexToKeyIndex(3), 0);
    EXPECT_EQ(none.KeyGetPeriodCount(), 0);
}

TEST(YFCurveEvaluateTest, MirroredPeriodIndexesShowTheKeysEvaluationShows)
{
    // Four keys, so that a period read backwards differs from one read
    // forwards; every count, odd or even, on both sides.
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 5.0f}, {3, 2.0f}, {6, 7.0f}}, K::eInterpolationLinear);
    c.SetPreExtrapolation(YFCurve::eExtrapolationMirror);
    c.SetPostExtrapolation(YFCurve::eExtrapolationMirror);
    for (int n = 1; n <= 3; ++n) {
        for (int m = 1; m <= 3; ++m) {
            c.SetPreExtrapolationCount(n);
            c.SetPostExtrapolationCount(m);
            const YTime lowest = Seconds(-6.0 * n), highest = Seconds(6.0 + 6.0 * m);
            for (int j = 0; j < c.KeyGetPeriodCount(); ++j) {
                const YTime t = c.KeyGetTimeAtPeriodIndex(j);
                if (t <= lowest || t >= highest)
                    continue; // where the repetitions end the curve holds
                EXPECT_EQ(c.Evaluate(t), c.KeyGetAtPeriodIndex(j).GetValue()) << n << " " << m << " " << j;
            }
        }
    }
}

// The cubic of segment i built from the key derivatives.
float ReferenceSegment(const YFCurve& c, int i, double f)
{
    const double span = (c.KeyGetTime(i + 1) - c.KeyGetTime(i)).GetSecondDouble();
    const float p0 = c.KeyGetValue(i), p3 = c.KeyGetValue(i + 1);
    const float p1 = static_cast<float>(p0 + c.KeyGetRightDerivative(i) * span / 3.0);
    const float p2 = static_cast<float>(p3 - c.KeyGetLeftDerivative(i + 1) * span / 3.0);
    auto lerp = [](float a, float b, float u) { return a + (b - a) * u; };
    const float u = static_cast<float>(f);
    const float a = lerp(p0, p1, u), b = lerp(p1, p2, u), d = lerp(p2, p3, u);
    return lerp(lerp(a, b, u), lerp(b, d, u), u);
}

TEST(YFCurveEvaluateTest, PeriodIndexesStayAmongTheKeys)
{
    const int counts[] = {INT_MIN, -5, -1, 0, 1, 3, INT_MAX};
    for (int keys = 0; keys <= 4; ++keys) {
        YFCurve c;
        for (int i = 0; i < keys; ++i)
            c.KeyAppend(Seconds(i), static_cast<float>(i));
        for (int type = -1; type <= 5; ++type) {
            for (int pre : counts) {
                for (int post : counts) {
                    c.SetPreExtrapolation(type);
                    c.SetPostExtrapolation(5 - type);
                    c.SetPreExtrapolationCount(pre);
                    c.SetPostExtrapolationCount(post);
                    for (int j : {INT_MIN, -1, 0, 1, 2, 5, 9, 100, INT_MAX}) {
                        const int k = c.PeriodIndexToKeyIndex(j);
                        ASSERT_GE(k, 0);
                        ASSERT_LE(k, std::max(keys - 1, 0));
                        c.KeyGetTimeAtPeriodIndex(j);
                        c.KeyGetAtPeriodIndex(j);
                    }
                    c.KeyGetPeriodCount();
                }
            }
        }
    }
}

TEST(YFCurveEvaluateTest, CubicSegmentsFollowTheKeyDerivativesExactly)
{
    YFCurve c;
    const uint32_t modes[] = {K::eTangentAuto, K::eTangentUser, K::eTangentTCB, K::eTangentBreak, K::eTangentAutoBreak};
    for (int i = 0; i < 12; ++i) {
        const int k = c.KeyAppend(Seconds(i * 0.75 + (i % 3) * 0.1), static_cast<float>((i * 7) % 5) - 2.0f);
        c.KeySetTangentMode(k, modes[i % 5]);
        c.KeySetDataFloat(k, 0, i % 2 ? 40.0f : -0.5f);
        c.KeySetDataFloat(k, 1, i % 3 ? 1.5f : -60.0f);
    }
    c.KeySetInterpolation(6, K::eInterpolationLinear);
    for (int i = 0; i + 1 < c.KeyGetCount(); ++i) {
        if (!c.GetKey(i).IsCubic())
            continue;
        for (double f : {0.125, 0.5, 0.8}) {
            const YTime t(c.KeyGetTime(i).Get() + static_cast<int64_t>((c.KeyGetTime(i + 1) - c.KeyGetTime(i)).Get() * f));
            const double x = c.KeyFind(t);
            ASSERT_EQ(c.Evaluate(t), ReferenceSegment(c, i, x - i)) << i << " " << f;
        }
    }
}

TEST(YFCurveEvaluateTest, KeptSegmentsFollowEveryChange)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}, {2, 0.0f}});
    const YTime t = Seconds(0.5);
    const float first = c.Evaluate(t);
    c.GetKey(1).SetValue(3.0f); // a direct write
    const float second = c.Evaluate(t);
    EXPECT_NE(second, first);
    c.KeySetTangentMode(0, K::eTangentUser); // a per-key setter
    EXPECT_NE(c.Evaluate(t), second);
    YFCurve tcb;
    Fill(tcb, {{0, 0.0f}, {1, 1.0f}, {3, 5.0f}});
    for (int i = 0; i < 3; ++i)
        tcb.KeySetTCB(i, tcb.KeyGetTime(i), tcb.KeyGetValue(i), 0.5f, 0.5f, -0.5f);
    const float off = tcb.Evaluate(Seconds(0.5));
    SetTcbLeftDerivativeSwitch(true);
    const float on = tcb.Evaluate(Seconds(0.5));
    SetTcbLeftDerivativeSwitch(false);
    EXPECT_NE(on, off);
    EXPECT_EQ(tcb.Evaluate(Seconds(0.5)), off);
}

TEST(YFCurveEvaluateTest, PlaybackGivesTheSearchsValueAndHint)
{
    // Times found inside the segment evaluated last give what a search from
    // the same hint gives on a curve without a kept segment, for every kind
    // of segment and from either key of the segment.
    YFCurve c;
    std::mt19937 random(3);
    for (int i = 0; i < 60; ++i)
        c.KeyAppend(Seconds(i + (random() % 100) / 200.0), static_cast<float>(random() % 50));
    for (int i = 0; i < 60; i += 5)
        c.KeySetInterpolation(i, K::eInterpolationLinear);
    for (int i = 2; i < 60; i += 7)
        c.KeySetInterpolation(i, K::eInterpolationConstant);
    for (int i = 3; i < 60; i += 4)
        c.KeySetTangentWeightMode(i, K::eWeightedRight);
    for (int i = 1; i < 60; i += 6)
        c.KeySetTangentMode(i, K::eTangentBreak);
    int hint = 0;
    for (int k = 0; k < 4000; ++k) {
        const YTime t = Seconds(k * 60.0 / 4000);
        int expectedHint = hint;
        c.ClearCache();
        const float expected = c.Evaluate(t, &expectedHint);
        c.ClearCache();
        c.Evaluate(Seconds(k * 60.0 / 4000 - 0.002));
        const float got = c.Evaluate(t, &hint);
        ASSERT_EQ(got, expected) << k;
        ASSERT_EQ(hint, expectedHint) << k;
        if (k % 3 == 0)
            hint = std::max(0, hint - 1); // the segment's lower key
    }
}

// What a curve of 300 keys is made into before it is evaluated at
// scattered times; the plain auto curve is evaluated through the table of
// segments, the others show what keeps a curve off it.
enum class Shape { eAuto, eTcb, eWeighted, eLinear, eSameTime, eOutOfOrder, eEdited };
constexpr int kShapeKeys = 300;

void MakeShape(YFCurve& c, Shape shape)
{
    std::mt19937 random(7);
    for (int i = 0; i < kShapeKeys; ++i)
        c.KeyAppend(YTime(i * kSecond + static_cast<int64_t>(random() % 1000)), static_cast<float>(random() % 50));
    for (int i = 0; i < kShapeKeys; i += 7)
        c.KeySetDataFloat(i, 0, 30.0f);
    for (int i = 3; i < kShapeKeys - 1; i += 11)
        c.KeySetTangentMode(i, K::eTangentBreak);
    // Every change lies at key 150.
    if (shape == Shape::eTcb)
        for (int i = 149; i <= 151; ++i)
            c.KeySetTCB(i, c.KeyGetTime(i), c.KeyGetValue(i), 0.5f, 0.5f, -0.5f);
    if (shape == Shape::eWeighted) {
        c.KeySetRightWeighted(150, true);
        c.KeySetRightTangentWeight(150, 0.6f);
    }
    if (shape == Shape::eLinear)
        c.KeySetInterpolation(150, K::eInterpolationLinear);
    if (shape == Shape::eSameTime)
        c.KeySetTime(151, c.KeyGetTime(150));
    if (shape == Shape::eOutOfOrder)
        c.KeySetTime(150, c.KeyGetTime(160));
}

TEST(YFCurveEvaluateTest, ScatteredTimesGiveTheSearchsValueAndHint)
{
    // Evaluate at times that jump about gives, bit for bit, the value and
    // hint that the search and EvaluateIndex give on a copy of the curve
    // never evaluated so, whichever way the keys are made and changed
    // between evaluations.
    const Shape shapes[] = {Shape::eAuto,     Shape::eTcb,        Shape::eWeighted, Shape::eLinear,
                            Shape::eSameTime, Shape::eOutOfOrder, Shape::eEdited};
    for (const Shape shape : shapes) {
        SCOPED_TRACE(static_cast<int>(shape));
        YFCurve c, reference;
        MakeShape(c, shape);
        MakeShape(reference, shape);
        std::mt19937 random(9);
        std::uniform_int_distribution<int64_t> inside(c.KeyGetTime(0).Get(), c.KeyGetTime(kShapeKeys - 1).Get());
        std::uniform_int_distribution<int64_t> near(c.KeyGetTime(148).Get(), c.KeyGetTime(153).Get());
        int hint = 0, expectedHint = 0;
        for (int k = 0; k < 6000; ++k) {
            if (k == 3000 && shape == Shape::eTcb)
                SetTcbLeftDerivativeSwitch(true);
            if (k == 3000 && shape == Shape::eEdited) {
                for (int i = 0; i < kShapeKeys; i += 3) {
                    c.KeySetValue(i, -c.KeyGetValue(i));
                    reference.KeySetValue(i, -reference.KeyGetValue(i));
                }
            }
            // Key times, from either side of the hint, and times near the
            // changed key, among the others.
            const YTime t = k % 5 == 0   ? c.KeyGetTime(static_cast<int>(random() % kShapeKeys))
                            : k % 5 == 1 ? YTime(near(random))
                                         : YTime(inside(random));
            // Now and then a hint outside the keys, as a caller may pass.
            if (k % 7 == 3)
                hint = expectedHint = k % 2 == 0 ? -5 : INT_MAX;
            const float got = c.Evaluate(t, &hint);
            const float expected = reference.EvaluateIndex(reference.KeyFind(t, &expectedHint));
            // Keys at one time make the tangents beside them NaN either way.
            ASSERT_TRUE(got == expected || (std::isnan(got) && std::isnan(expected))) << k << ": " << got << " " << expected;
            ASSERT_EQ(hint, expectedHint) << k;
        }
        SetTcbLeftDerivativeSwitch(false);
    }
}

// A curve of 640 auto keys one second apart, evaluated once between keys.
constexpr int kTableKeys = 640;
// What the segment table of such a curve holds: a time per key and four
// control values per segment.
constexpr long long kTableBytes = kTableKeys * 8 + (kTableKeys - 1) * 16;

void MakeTableCurve(YFCurve& c)
{
    for (int i = 0; i < kTableKeys; ++i)
        c.KeyAppend(YTime(i * kSecond), static_cast<float>(i % 7));
    c.Evaluate(YTime(kSecond / 2));
}

// Times that jump about: nearly every one is searched by bisection.
std::vector<YTime> ScatteredTimes()
{
    std::mt19937_64 random(5);
    std::uniform_int_distribution<int64_t> inside(0, (kTableKeys - 1) * kSecond);
    std::vector<YTime> times(400);
    for (YTime& t : times)
        t = YTime(inside(random));
    return times;
}

TEST(YFCurveEvaluateTest, OnlyScatteredTimesMakeTheSegmentTableAndChangedKeysGiveItBack)
{
    // Playback leaves a long curve as it is; times that jump about give it
    // a table of its segments, which goes back once the keys change (at
    // the next search), are cut short or cleared.
    enum class Change { eEdit, eCut, eClear };
    for (const Change change : {Change::eEdit, Change::eCut, Change::eClear}) {
        SCOPED_TRACE(static_cast<int>(change));
        YFCurve c;
        MakeTableCurve(c);
        const long long base = gLiveBytes.load();
        for (int pass = 0; pass < 2; ++pass)
            for (int64_t t = 0; t < (kTableKeys - 1) * kSecond; t += kSecond / 4)
                c.Evaluate(YTime(t));
        EXPECT_LT(gLiveBytes.load() - base, kTableBytes);
        for (const YTime t : ScatteredTimes())
            c.Evaluate(t);
        EXPECT_GE(gLiveBytes.load() - base, kTableBytes);
        if (change == Change::eEdit)
            c.KeySetValue(3, 2.0f);
        if (change == Change::eCut) {
            ASSERT_TRUE(c.KeyRemove(10, kTableKeys - 1));
        }
        if (change == Change::eClear)
            c.KeyClear();
        c.Evaluate(YTime(5 * kSecond + 7));
        EXPECT_LT(gLiveBytes.load() - base, kTableBytes);
    }
}

TEST(YFCurveEvaluateTest, ATableWithoutMemoryLeavesTheSearch)
{
    // No memory for the table: scattered times are searched as before and
    // give the search's values.
    YFCurve c, reference;
    MakeTableCurve(c);
    MakeTableCurve(reference);
    const std::vector<YTime> times = ScatteredTimes();
    std::vector<float> got(times.size());
    // The first scattered times make the curve's evaluation state and
    // start counting toward a table; the table itself then finds no memory.
    for (size_t k = 0; k < 2; ++k)
        got[k] = c.Evaluate(times[k]);
    const long long base = gLiveBytes.load();
    gFailAllocations = true;
    for (size_t k = 2; k < times.size(); ++k)
        got[k] = c.Evaluate(times[k]);
    gFailAllocations = false;
    EXPECT_EQ(gLiveBytes.load(), base);
    for (size_t k = 0; k < times.size(); ++k)
        ASSERT_EQ(got[k], reference.EvaluateIndex(reference.KeyFind(times[k]))) << k;
}

TEST(YFCurveEvaluateTest, KeysWrittenThroughGetKeyAreSeen)
{
    // Every writable key access counts as an edit: the segment evaluated
    // last follows what is written through it, also for the keys beside
    // the segment that shape its auto tangents. A reference kept across an
    // evaluation and written later takes ClearCache.
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}, {2, 0.0f}, {3, 2.0f}});
    const YTime t = Seconds(0.5);
    const float before = c.Evaluate(t);
    c.GetKey(1).SetValue(3.0f);
    c.GetKey(2).SetValue(-4.0f);
    const float after = c.Evaluate(t);
    EXPECT_NE(after, before);
    YFCurve fresh;
    Fill(fresh, {{0, 0.0f}, {1, 3.0f}, {2, -4.0f}, {3, 2.0f}});
    EXPECT_EQ(after, fresh.Evaluate(t));
    YFCurveKey& beside = c.GetKey(2);
    EXPECT_EQ(c.Evaluate(t), after);
    beside.SetValue(5.0f);
    c.ClearCache();
    fresh.GetKey(2).SetValue(5.0f);
    EXPECT_EQ(c.Evaluate(t), fresh.Evaluate(t));
}

} // namespace
