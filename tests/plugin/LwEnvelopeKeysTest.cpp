// Host envelope keys to library curves and back: shapes to interpolations,
// slopes and handle weights, the edge cases of one and no keys, keys out of
// time order, and the trip keys -> curve -> keys.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "animation/YFCurve.h"
#include "animation/YFCurveKey.h"
#include "plugin/LwEnvelopeKeys.h"
#include "plugin/LwEnvelopeKeysCompare.h"

namespace {

// One key in braces, read by position, so the member order is part of each test's data. Trailing
// members may be left out and take zero. In {3.0, 1.0, shape, 0, 0, 0, 0, 0, -1.0, 1.0} the five
// zeros cover tension to out slope, and the last two are the in handle.
struct KeyRow {
    double time;
    double value;
    int shape;
    double tension = 0.0, continuity = 0.0, bias = 0.0;
    double inSlope = 0.0, outSlope = 0.0;
    double inHandleTime = 0.0, inHandleValue = 0.0, outHandleTime = 0.0, outHandleValue = 0.0;
};

// Rows keep their order and times as given, so a test can hand over lists that do not rise in
// time.
LwEnvelopeKeys MakeKeys(const std::vector<KeyRow>& rows)
{
    LwEnvelopeKeys keys;
    for (const KeyRow& s : rows) {
        LwEnvelopeKey& k = keys.AddKey();
        k.time = s.time;
        k.value = s.value;
        k.shape = s.shape;
        k.tension = s.tension;
        k.continuity = s.continuity;
        k.bias = s.bias;
        k.inSlope = s.inSlope;
        k.outSlope = s.outSlope;
        k.inHandleTime = s.inHandleTime;
        k.inHandleValue = s.inHandleValue;
        k.outHandleTime = s.outHandleTime;
        k.outHandleValue = s.outHandleValue;
        // Runs after the handles are copied, since they are its input. Rows of other shapes keep
        // the slopes they were written with.
        if (s.shape == kLwShapeBezier2D)
            k.DeriveSlopesFromHandles();
    }
    return keys;
}

// Converts expected times to the curve's own time type, which lets tests compare key times exactly
// instead of within a tolerance.
YTime Seconds(double seconds)
{
    YTime time;
    time.SetSecondDouble(seconds);
    return time;
}

// --- keys to curve ------------------------------------------------------------------

struct ShapeCase {
    int nextShape;
    uint32_t interpolation;
    uint32_t tangentMode; // of cubic keys
};

// The case's shape sits on key 1 and its effect is read from key 0. Key 0 is stepped in every
// case, so a conversion that used a key's own shape would show up as constant interpolation.
TEST(LwKeysToCurve, TakesEachKeysInterpolationFromTheNextKeysShape)
{
    const ShapeCase cases[] = {
        {kLwShapeTCB, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentTCB},
        {kLwShapeHermite, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentBreak},
        {kLwShapeBezier, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentBreak},
        {kLwShapeLinear, YFCurveKey::eInterpolationLinear, 0},
        {kLwShapeStepped, YFCurveKey::eInterpolationConstant, 0},
        {kLwShapeBezier2D, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentBreak},
        // A shape the host may add later: a plain smooth key.
        {99, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto},
        {-1, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.nextShape);
        YFCurve curve;
        ASSERT_TRUE(LwKeysToCurve(MakeKeys({{0.0, 1.0, kLwShapeStepped}, {1.0, 2.0, c.nextShape}}), curve, 1.0, 0.0));
        ASSERT_EQ(2, curve.KeyGetCount());
        EXPECT_EQ(c.interpolation, curve.KeyGetInterpolation(0));
        // The zeros in the linear and stepped rows are fillers; a tangent mode is compared only
        // for cubic keys.
        if (c.interpolation == YFCurveKey::eInterpolationCubic) {
            EXPECT_EQ(c.tangentMode, curve.KeyGetTangentMode(0));
        }
        // The last key is always cubic with a broken tangent.
        EXPECT_EQ(YFCurveKey::eInterpolationCubic, curve.KeyGetInterpolation(1));
        // No segment starts at the last key, so the result is the same whichever shape the case
        // gives it.
        EXPECT_EQ(YFCurveKey::eTangentBreak, curve.KeyGetTangentMode(1));
    }
}

// Values become value * scale + offset, while slopes take the scale alone: 1 * -100 + 7 = -93 and
// 3 * -100 + 7 = -293, but out slope 2 gives -200 and in slope -4 gives 400.
TEST(LwKeysToCurve, ScalesAndOffsetsValuesAndScalesSlopes)
{
    YFCurve curve;
    const LwEnvelopeKeys keys = MakeKeys({{0.5, 1.0, kLwShapeBezier, 0, 0, 0, 0.0, 2.0},
                                          {2.0, 3.0, kLwShapeBezier, 0, 0, 0, -4.0, 6.0}});
    ASSERT_TRUE(LwKeysToCurve(keys, curve, -100.0, 7.0));
    ASSERT_EQ(2, curve.KeyGetCount());
    EXPECT_EQ(Seconds(0.5), curve.KeyGetTime(0));
    EXPECT_EQ(Seconds(2.0), curve.KeyGetTime(1));
    EXPECT_FLOAT_EQ(-93.0f, curve.KeyGetValue(0));
    EXPECT_FLOAT_EQ(-293.0f, curve.KeyGetValue(1));
    EXPECT_FLOAT_EQ(-200.0f, static_cast<float>(curve.KeyGetRightDerivative(0)));
    EXPECT_FLOAT_EQ(400.0f, static_cast<float>(curve.KeyGetLeftDerivative(1)));
    // The last key keeps its own out slope.
    EXPECT_FLOAT_EQ(-600.0f, curve.KeyGetDataFloat(1, 0));
}

TEST(LwKeysToCurve, OneKeyGivesACurveWithoutKeysHoldingItsValue)
{
    YFCurve curve;
    // Fills the curve first, so the count of zero below also proves that the second call removes
    // old keys.
    ASSERT_TRUE(LwKeysToCurve(MakeKeys({{0.0, 1.0, 0}, {1.0, 2.0, 0}}), curve, 1.0, 0.0));
    ASSERT_TRUE(LwKeysToCurve(MakeKeys({{3.0, 0.5, kLwShapeLinear}}), curve, 100.0, 90.0));
    EXPECT_EQ(0, curve.KeyGetCount());
    // The single value is scaled and offset like a key's: 0.5 * 100 + 90 = 140.
    EXPECT_FLOAT_EQ(140.0f, curve.GetValue());
}

// Keys a curve had before are gone; its value stays.
TEST(LwKeysToCurve, NoKeysLeaveTheCurveWithoutKeysAndItsValue)
{
    YFCurve curve;
    ASSERT_TRUE(LwKeysToCurve(MakeKeys({{0.0, 1.0, 0}, {1.0, 2.0, 0}}), curve, 1.0, 0.0));
    // Set after the keys are in place. Neither the scale nor the offset of the next call may touch
    // it: the expected value is still 7, not 7 * 100 + 1.
    curve.SetValue(7.0f);
    ASSERT_TRUE(LwKeysToCurve(LwEnvelopeKeys(), curve, 100.0, 1.0));
    EXPECT_EQ(0, curve.KeyGetCount());
    EXPECT_FLOAT_EQ(7.0f, curve.GetValue());
}

// The scale of 100 must not reach the three numbers. They differ in size or sign, so a swapped
// pair fails too. They are read from key 0, which starts the segment that ends at the TCB key.
TEST(LwKeysToCurve, ATcbKeyGivesTheKeyBeforeItItsTensionContinuityAndBiasUnscaled)
{
    YFCurve curve;
    ASSERT_TRUE(LwKeysToCurve(MakeKeys({{0.0, 0.0, kLwShapeTCB}, {1.0, 1.0, kLwShapeTCB, 0.25, -0.5, 0.75}}), curve,
                              100.0, 0.0));
    ASSERT_EQ(2, curve.KeyGetCount());
    EXPECT_EQ(YFCurveKey::eTangentTCB, curve.KeyGetTangentMode(0));
    EXPECT_FLOAT_EQ(0.25f, curve.KeyGetDataDirect(0, 0));
    EXPECT_FLOAT_EQ(-0.5f, curve.KeyGetDataDirect(0, 1));
    EXPECT_FLOAT_EQ(0.75f, curve.KeyGetDataDirect(0, 2));
}

// A weight is the handle's time over its segment's: 1.5 / 3 = 0.5 is stored, while 1 / 3 is what a
// key without a weight has anyway. Both sides of the segment are checked, the out handle of key 0
// and the in handle of key 1.
TEST(LwKeysToCurve, OnlyHandlesOtherThanAThirdOfTheirSegmentGiveWeights)
{
    // Segments of 3 seconds: handles of 1 second are a third, 1.5 a half.
    YFCurve third;
    ASSERT_TRUE(LwKeysToCurve(MakeKeys({{0.0, 0.0, kLwShapeBezier2D, 0, 0, 0, 0, 0, 0, 0, 1.0, 1.0},
                                        {3.0, 1.0, kLwShapeBezier2D, 0, 0, 0, 0, 0, -1.0, 1.0, 0, 0}}),
                              third, 1.0, 0.0));
    EXPECT_FALSE(third.KeyIsRightWeighted(0));
    EXPECT_FALSE(third.KeyIsLeftWeighted(1));

    YFCurve half;
    ASSERT_TRUE(LwKeysToCurve(MakeKeys({{0.0, 0.0, kLwShapeBezier2D, 0, 0, 0, 0, 0, 0, 0, 1.5, 1.0},
                                        {3.0, 1.0, kLwShapeBezier2D, 0, 0, 0, 0, 0, -1.5, 1.0, 0, 0}}),
                              half, 1.0, 0.0));
    EXPECT_TRUE(half.KeyIsRightWeighted(0));
    EXPECT_NEAR(0.5, half.KeyGetRightTangentWeight(0), 1e-4);
    EXPECT_TRUE(half.KeyIsLeftWeighted(1));
    EXPECT_NEAR(0.5, half.KeyGetLeftTangentWeight(1), 1e-4);
    // The slopes come from the handles: value over time, the in handle's
    // time before the key.
    EXPECT_NEAR(1.0 / 1.5, half.KeyGetRightDerivative(0), 1e-6);
    // The in handle's time is negative, so a value of 1 at -1.5 seconds is a falling slope of
    // about -0.67.
    EXPECT_NEAR(1.0 / -1.5, half.KeyGetLeftDerivative(1), 1e-6);
}

// Keys handed over out of time order, at one time or at no time, are left
// out: the curve's keys always rise in time.
TEST(LwKeysToCurve, LeavesOutKeysThatDoNotRiseInTime)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<KeyRow> keys;
        // The times expected to survive. A key is measured against the last one kept: in
        // "backwards" 1.0 falls after 2.0 and goes, then 3.0 still rises above 2.0 and stays. With
        // "all at one time" a single key would remain, and one key gives a curve without keys.
        std::vector<double> times;
    } cases[] = {
        {"backwards", {{0.0, 0, 3}, {2.0, 1, 3}, {1.0, 2, 3}, {3.0, 3, 3}}, {0.0, 2.0, 3.0}},
        {"same time", {{0.0, 0, 3}, {1.0, 1, 3}, {1.0, 2, 3}}, {0.0, 1.0}},
        {"one tick apart", {{0.0, 0, 3}, {1.0, 1, 3}, {1.0 + 1e-12, 2, 3}}, {0.0, 1.0}},
        {"no time", {{1.0, 0, 3}, {nan, 1, 3}, {2.0, 2, 3}}, {1.0, 2.0}},
        {"all at one time", {{1.0, 0, 3}, {1.0, 1, 3}}, {}},
        {"beyond the curve's times", {{-1e300, 0, 3}, {1.0, 1, 3}, {1e300, 2, 3}, {2.0, 3, 3}}, {1.0, 2.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YFCurve curve;
        // Leaving keys out is not a failure; the call still returns true, even when no key
        // remains.
        ASSERT_TRUE(LwKeysToCurve(MakeKeys(c.keys), curve, 1.0, 0.0));
        // Must stop the case on a mismatch, because the loop below indexes the expected times by
        // the curve's key count.
        ASSERT_EQ(static_cast<int>(c.times.size()), curve.KeyGetCount());
        for (int i = 0; i < curve.KeyGetCount(); ++i)
            EXPECT_EQ(Seconds(c.times[size_t(i)]), curve.KeyGetTime(i));
    }
}

// --- curve to keys ----------------------------------------------------------------------

TEST(LwCurveToKeys, WithoutCurveOrKeysGivesOneKeyAtTimeZero)
{
    LwEnvelopeKeys keys;
    keys.preBehavior = 4;
    // The last argument is the value to use when there is no curve, and it is scaled like a
    // curve's: 2 * 100 + 0 = 200.
    LwCurveToKeys(keys, nullptr, 100.0, 0.0, 2.0);
    ASSERT_EQ(1, keys.GetCount());
    EXPECT_DOUBLE_EQ(200.0, keys[0].value);
    EXPECT_EQ(0.0, keys[0].time);
    EXPECT_EQ(kLwShapeTCB, keys[0].shape);
    EXPECT_EQ(kLwBehaviorConstant, keys.preBehavior);

    YFCurve curve;
    curve.SetValue(3.0f);
    LwCurveToKeys(keys, &curve, 100.0, 1.0, 2.0);
    // The list still holds the key from the first call, so a count of one shows that keys are
    // replaced, not appended. The value is now the curve's, 3 * 100 + 1 = 301, and the fallback of
    // 2 plays no part.
    ASSERT_EQ(1, keys.GetCount());
    EXPECT_DOUBLE_EQ(301.0, keys[0].value);
}

// The curve keeps a segment's interpolation on the key that starts it, the host on the key that
// ends it, so each setting on curve key i is looked for on host key i + 1.
TEST(LwCurveToKeys, TakesEachKeysShapeFromTheSegmentEndingAtIt)
{
    YFCurve curve;
    curve.ReserveKeys(5);
    curve.GetKey(0).Set(Seconds(0.0), 0.0f, YFCurveKey::eInterpolationConstant, 0, 0, 0, 0, 1.0f / 3, 1.0f / 3, 0, 0);
    curve.GetKey(1).Set(Seconds(1.0), 1.0f, YFCurveKey::eInterpolationLinear, 0, 0, 0, 0, 1.0f / 3, 1.0f / 3, 0, 0);
    curve.GetKey(2).SetTCB(Seconds(2.0), 2.0f, 0.5f, 0.25f, -0.25f);
    curve.GetKey(3).Set(Seconds(3.0), 3.0f, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentUser, 1.0f, 1.0f, 0,
                        1.0f / 3, 1.0f / 3, 0, 0);
    curve.GetKey(4).Set(Seconds(4.0), 4.0f, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentBreak, 2.0f, 0.0f,
                        0, 1.0f / 3, 1.0f / 3, 0, 0);
    curve.KeySetCount(5);

    LwEnvelopeKeys keys;
    LwCurveToKeys(keys, &curve, 1.0, 0.0, 0.0);
    ASSERT_EQ(5, keys.GetCount());
    // No segment ends at the first key, so it falls back on the one it starts.
    EXPECT_EQ(kLwShapeStepped, keys[0].shape); // its own interpolation
    EXPECT_EQ(kLwShapeStepped, keys[1].shape);
    EXPECT_EQ(kLwShapeLinear, keys[2].shape);
    EXPECT_EQ(kLwShapeTCB, keys[3].shape);
    EXPECT_FLOAT_EQ(0.5f, static_cast<float>(keys[3].tension));
    EXPECT_FLOAT_EQ(0.25f, static_cast<float>(keys[3].continuity));
    EXPECT_FLOAT_EQ(-0.25f, static_cast<float>(keys[3].bias));
    EXPECT_EQ(kLwShapeBezier2D, keys[4].shape);
    EXPECT_NEAR(-1.0 / 3.0, keys[4].inHandleTime, 1e-4);
    EXPECT_NEAR(-1.0 / 3.0, keys[4].inHandleValue, 1e-4); // slope 1 over a third of a second back
    // The last key's out slope is the one it stores.
    EXPECT_FLOAT_EQ(2.0f, static_cast<float>(keys[4].outSlope));
    // Nothing follows the last key, so there is no segment to take a third of for an out handle.
    EXPECT_EQ(0.0, keys[4].outHandleTime);
}

// --- the trip keys -> curve -> keys ----------------------------------------------------

TEST(LwEnvelopeKeysRoundTrip, KeysComeBackThroughACurve)
{
    // Key 0 shares its successor's shape in each case, because its own shape would not survive the
    // trip. In the first case the segments last 1.5 seconds: handles of 0.5 are a plain third,
    // while 0.9 and 0.75 need weights of 0.6 and 0.5.
    const struct {
        const char* name;
        std::vector<KeyRow> keys;
    } cases[] = {
        {"handles, some weighted",
         {{0.0, 1.0, 5, 0, 0, 0, 0, 0, 0, 0, 0.5, 0.25},
          {1.5, -2.0, 5, 0, 0, 0, 0, 0, -0.5, 1.0, 0.9, -0.3},
          {3.0, 4.0, 5, 0, 0, 0, 0, 0, -0.75, 0.5, 0.0, 0.0}}},
        {"tension, continuity, bias",
         {{0.0, 0.0, 0}, {1.0, 2.0, 0, 0.5, 0.0, -0.5}, {2.5, -1.0, 0, 0.0, 0.25, 0.0}, {4.0, 3.0, 0, -0.3, 0.1, 0.2}}},
        {"mixed",
         {{0.0, 0.0, 5, 0, 0, 0, 0, 0, 0, 0, 0.4, 0.2},
          {1.0, 1.0, 5, 0, 0, 0, 0, 0, -0.4, -0.1, 0.0, 0.0},
          {2.0, 2.0, 0, 0.1, 0.2, 0.3},
          {3.0, 0.0, 3},
          {4.0, 5.0, 4},
          {5.0, 1.0, 5, 0, 0, 0, 0, 0, -0.25, 0.5, 0.0, 0.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LwEnvelopeKeys original = MakeKeys(c.keys);
        YFCurve curve;
        ASSERT_TRUE(LwKeysToCurve(original, curve, 100.0, 5.0));
        LwEnvelopeKeys back;
        // Undoes the scale and offset above: -2 becomes -2 * 100 + 5 = -195, and -195 * 0.01 -
        // 0.05 is -2 again.
        LwCurveToKeys(back, &curve, 0.01, -0.05, 0.0);
        lwtest::ExpectSameKeys(original, back);
    }
}

// --- tangents and slopes -----------------------------------------------------------------

TEST(LwComputeKeyTangents, ScalesSlopesByTheNeighbouringSpans)
{
    // Times 0, 1 and 3; every slope 1.
    const std::vector<KeyRow> rows = {{0.0, 0, 0, 0, 0, 0, 1.0, 1.0}, {1.0, 0, 0, 0, 0, 0, 1.0, 1.0},
                                        {3.0, 0, 0, 0, 0, 0, 1.0, 1.0}};
    LwEnvelopeKeys multiplied = MakeKeys(rows);
    LwComputeKeyTangents(multiplied, false);
    // The spans are 1 and 2. The middle key's factors are the whole 3 over the span on each side,
    // 3 / 1 and 3 / 2; an end key's factor is its only span. The sides facing no neighbour become
    // 0 although their slopes were 1.
    const double expectedIn[] = {0.0, 3.0, 2.0};
    const double expectedOut[] = {1.0, 1.5, 0.0};
    // A fresh list, since the first call changed its keys in place.
    LwEnvelopeKeys divided = MakeKeys(rows);
    LwComputeKeyTangents(divided, true);
    const double expectedInDivided[] = {0.0, 1.0 / 3.0, 0.5};
    const double expectedOutDivided[] = {1.0, 1.0 / 1.5, 0.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(expectedIn[i], multiplied[i].inSlope) << i;
        EXPECT_DOUBLE_EQ(expectedOut[i], multiplied[i].outSlope) << i;
        EXPECT_DOUBLE_EQ(expectedInDivided[i], divided[i].inSlope) << i;
        EXPECT_DOUBLE_EQ(expectedOutDivided[i], divided[i].outSlope) << i;
    }
}

TEST(LwEnvelopeKey, AHandleOfNoTimeGivesNoSlope)
{
    LwEnvelopeKey key;
    // Tiny but not zero, so a test for exactly zero would let it through and give a slope near
    // -1e17. The out handle shows the ordinary case, 1 / 0.5 = 2.
    key.inHandleTime = -1e-17;
    key.inHandleValue = 1.0;
    key.outHandleTime = 0.5;
    key.outHandleValue = 1.0;
    key.DeriveSlopesFromHandles();
    EXPECT_EQ(0.0, key.inSlope);
    EXPECT_DOUBLE_EQ(2.0, key.outSlope);
}

} // namespace
