#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "animation/YFCurve.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int64_t kSecond = YTime::kTicksPerSecond;

// Same bits, or both NaN.
bool Same(float a, float b)
{
    if (std::isnan(a) && std::isnan(b))
        return true;
    uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

template <class T, size_t N>
T Pick(std::mt19937_64& rng, const T (&from)[N])
{
    return from[rng() % N];
}

float RandomValue(std::mt19937_64& rng)
{
    static const float kExtreme[] = {0.0f, -0.0f, 1.0f, -3.0e38f, 3.0e38f, 1e-40f, -1e30f, 7.0f};
    switch (rng() % 4) {
    case 0: // noise
        return std::normal_distribution<float>(0.0f, 1.0f)(rng);
    case 1: // steps
        return static_cast<float>(static_cast<int>(rng() % 5) - 2);
    case 2: // smooth
        return std::sin(static_cast<float>(rng() % 1000) * 0.01f);
    default:
        return Pick(rng, kExtreme);
    }
}

float RandomSlope(std::mt19937_64& rng)
{
    static const float kExtreme[] = {0.0f, 1e30f, -3.0e38f, 1e-30f, kInf, -kInf, std::nanf("")};
    return rng() % 3 == 0 ? Pick(rng, kExtreme) : std::normal_distribution<float>(0.0f, 50.0f)(rng);
}

// Two key times: first key anywhere in the range (its ends too), spans of
// a tick to more than the signed range holds.
void RandomTimes(std::mt19937_64& rng, int64_t* t0, int64_t* t1)
{
    const uint64_t kSpans[] = {1, 2, 3, 7, uint64_t(kSecond / 30), uint64_t(kSecond) * 86400,
                               uint64_t(1) << 62, ~uint64_t(0) - 5, rng() % (uint64_t(1) << 50) + 1};
    const uint64_t span = Pick(rng, kSpans);
    const uint64_t room = ~uint64_t(0) - span; // first times that leave room for the span
    const uint64_t kStarts[] = {0, room, room / 2, rng() % (room + 1)};
    const uint64_t start = Pick(rng, kStarts);
    *t0 = static_cast<int64_t>(start + (uint64_t(1) << 63));
    *t1 = static_cast<int64_t>(start + span + (uint64_t(1) << 63));
}

// Times from t0 to t1: both ends, their neighbours and random ones.
std::vector<int64_t> TimesIn(std::mt19937_64& rng, int64_t t0, int64_t t1, int random)
{
    const uint64_t span = static_cast<uint64_t>(t1) - static_cast<uint64_t>(t0);
    std::vector<int64_t> times{t0, t1, static_cast<int64_t>(static_cast<uint64_t>(t0) + 1),
                               static_cast<int64_t>(static_cast<uint64_t>(t1) - 1)};
    for (int k = 0; k < random; ++k) {
        const uint64_t offset = span == ~uint64_t(0) ? rng() : rng() % (span + 1);
        times.push_back(static_cast<int64_t>(static_cast<uint64_t>(t0) + offset));
    }
    return times;
}

// Every time of `times` evaluated through the curve's search and kept
// segment (hint and cache carried from one time to the next) and through
// the prepared segment i.
void ExpectSameValues(YFCurve& curve, int i, const std::vector<int64_t>& times, int* hint)
{
    YFCurveCubicSegment piece;
    ASSERT_TRUE(curve.PrepareCubicSegment(i, &piece)) << i;
    for (int64_t t : times) {
        const float expected = curve.Evaluate(YTime(t), hint);
        const float value = piece.ValueAt(t);
        ASSERT_TRUE(Same(value, expected)) << "segment " << i << " at " << t << ": " << value << " != " << expected;
    }
}

} // namespace

// Two-key segments as the key reducer fits them: a user or break first key,
// a user, break or auto second one, weights of a third, times ascending as
// the reducer walks them and then in any order.
TEST(YFCurveCubicSegment, TwoKeySegmentsGiveTheCurvesValues)
{
    std::mt19937_64 rng(20261216);
    const uint32_t kFirstModes[] = {YFCurveKey::eTangentUser, YFCurveKey::eTangentBreak};
    const uint32_t kSecondModes[] = {YFCurveKey::eTangentUser, YFCurveKey::eTangentBreak, YFCurveKey::eTangentAuto};
    for (int round = 0; round < 4000; ++round) {
        int64_t t0, t1;
        RandomTimes(rng, &t0, &t1);
        YFCurve curve;
        curve.KeyGrow(2);
        ASSERT_GE(curve.GetLastBlock(), 0);
        curve.GetKey(0).Set(YTime(t0), RandomValue(rng), YFCurveKey::eInterpolationCubic, Pick(rng, kFirstModes),
                            RandomSlope(rng), RandomSlope(rng), YFCurveKey::eWeightedNone, 1.0f / 3, 1.0f / 3, 0, 0);
        curve.GetKey(1).Set(YTime(t1), RandomValue(rng), YFCurveKey::eInterpolationCubic, Pick(rng, kSecondModes),
                            RandomSlope(rng), RandomSlope(rng), YFCurveKey::eWeightedNone, 1.0f / 3, 1.0f / 3, 0, 0);
        curve.KeySetCount(2);
        std::vector<int64_t> times = TimesIn(rng, t0, t1, 24);
        std::sort(times.begin(), times.end());
        int hint = 0;
        ExpectSameValues(curve, 0, times, &hint);
        std::shuffle(times.begin(), times.end(), rng);
        ExpectSameValues(curve, 0, times, &hint);
    }
}

// Longer curves in strict order: every segment away from the first (its
// fractional index rounds with the key's index), auto and TCB neighbours,
// and random times that make the curve list its segments in a table.
TEST(YFCurveCubicSegment, SegmentsOfLongCurvesGiveTheCurvesValues)
{
    std::mt19937_64 rng(77);
    const uint32_t kModes[] = {YFCurveKey::eTangentUser, YFCurveKey::eTangentBreak, YFCurveKey::eTangentAuto,
                               YFCurveKey::eTangentAutoBreak};
    const int kCounts[] = {3, 40, 300};
    for (int count : kCounts) {
        for (int round = 0; round < 6; ++round) {
            YFCurve curve;
            curve.ReserveKeys(count);
            int64_t t = static_cast<int64_t>(rng() % (uint64_t(1) << 40)) - (int64_t(1) << 39);
            for (int k = 0; k < count; ++k) {
                if (round == 5 && k % 7 == 3) {
                    curve.KeySetTCB(k, YTime(t), RandomValue(rng), 0.3f, -0.2f, 0.1f);
                } else {
                    curve.KeySet(k, YTime(t), RandomValue(rng), YFCurveKey::eInterpolationCubic, Pick(rng, kModes),
                                 RandomSlope(rng), RandomSlope(rng));
                }
                t += static_cast<int64_t>(rng() % 3 == 0 ? rng() % 4 + 1 : rng() % (uint64_t(kSecond) * 10) + 1);
            }
            curve.KeySetCount(count);
            int hint = 0;
            for (int pass = 0; pass < 3; ++pass) {
                const int i = pass == 0 ? 0 : static_cast<int>(rng() % (count - 1));
                for (int jump = 0; jump < count; ++jump) {
                    const int j = static_cast<int>(rng() % (count - 1));
                    ExpectSameValues(curve, j, TimesIn(rng, curve.KeyGetTime(j).Get(), curve.KeyGetTime(j + 1).Get(), 2),
                                     &hint);
                }
                ExpectSameValues(curve, i, TimesIn(rng, curve.KeyGetTime(i).Get(), curve.KeyGetTime(i + 1).Get(), 50),
                                 &hint);
            }
        }
    }
}

// Segments whose value is not one cubic of their keys are refused, and the
// prepared segment is left as it was.
TEST(YFCurveCubicSegment, RefusesWhatIsNotOneCubic)
{
    struct Case {
        const char* what;
        int64_t t1;
        uint32_t interpolation;
        uint32_t weights;
        int index;
    };
    const Case kCases[] = {
        {"keys at one time", 0, YFCurveKey::eInterpolationCubic, YFCurveKey::eWeightedNone, 0},
        {"keys out of order", -5, YFCurveKey::eInterpolationCubic, YFCurveKey::eWeightedNone, 0},
        {"linear", kSecond, YFCurveKey::eInterpolationLinear, YFCurveKey::eWeightedNone, 0},
        {"constant", kSecond, YFCurveKey::eInterpolationConstant, YFCurveKey::eWeightedNone, 0},
        {"weighted right", kSecond, YFCurveKey::eInterpolationCubic, YFCurveKey::eWeightedRight, 0},
        {"weighted next left", kSecond, YFCurveKey::eInterpolationCubic, YFCurveKey::eWeightedNextLeft, 0},
        {"no key before", kSecond, YFCurveKey::eInterpolationCubic, YFCurveKey::eWeightedNone, INT_MIN},
        {"no key after", kSecond, YFCurveKey::eInterpolationCubic, YFCurveKey::eWeightedNone, 1},
        {"far past the keys", kSecond, YFCurveKey::eInterpolationCubic, YFCurveKey::eWeightedNone, INT_MAX},
    };
    for (const Case& c : kCases) {
        // Three keys cut to two: the third one's record is still there,
        // after the last key.
        YFCurve curve;
        curve.ReserveKeys(3);
        curve.GetKey(0).Set(YTime(0), 1.0f, c.interpolation, YFCurveKey::eTangentUser, 2.0f, 3.0f, c.weights, 0.5f,
                            0.5f, 0, 0);
        for (int k = 1; k < 3; ++k)
            curve.GetKey(k).Set(YTime(c.t1 * k), 4.0f, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentUser, 0,
                                0, YFCurveKey::eWeightedNone, 0.5f, 0.5f, 0, 0);
        curve.KeySetCount(3);
        curve.KeySetCount(2);
        YFCurveCubicSegment piece;
        piece.start = 9;
        EXPECT_FALSE(curve.PrepareCubicSegment(c.index, &piece)) << c.what;
        EXPECT_EQ(piece.start, 9) << c.what;
    }
    // Keys at one time evaluate by the search's hint: the first key's value
    // from the first key, the second's from the second.
    YFCurve same;
    same.ReserveKeys(2);
    same.KeySet(0, YTime(5), 1.0f, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentUser, 0.0f, 0.0f);
    same.KeySet(1, YTime(5), 2.0f, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentUser, 0.0f, 0.0f);
    same.KeySetCount(2);
    int hint = 0;
    EXPECT_EQ(same.Evaluate(YTime(5), &hint), 1.0f);
    hint = 1;
    EXPECT_EQ(same.Evaluate(YTime(5), &hint), 2.0f);
}
