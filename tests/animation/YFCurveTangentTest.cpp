// Curve tangents: derivatives by tangent mode, the auto blend and its
// inverse, weights, velocities, tangent infos and Bezier control values.
#include <gtest/gtest.h>

#include "animation/YFCurve.h"
#include "animation/YFCurveSettings.h"

namespace {

constexpr int64_t kSecond = YTime::kTicksPerSecond;
using K = YFCurveKey;

// A curve of keys at whole seconds with the given values, all of one form.
void Fill(YFCurve& c, std::initializer_list<std::pair<int, float>> keys, uint32_t interpolation = K::eInterpolationCubic,
          uint32_t mode = K::eTangentAuto)
{
    for (const auto& k : keys) {
        const int i = c.KeyAppend(YTime(k.first * kSecond), k.second);
        c.KeySet(i, YTime(k.first * kSecond), k.second, interpolation, mode, 0.0f, 0.0f);
    }
}

TEST(YFCurveTangentTest, PlainAutoKeysTakeTheMeanSecant)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}, {2, 0.0f}});
    EXPECT_EQ(c.KeyGetLeftDerivative(1), 0.0);
    EXPECT_EQ(c.KeyGetRightDerivative(1), 0.0);
    EXPECT_EQ(c.KeyGetRightDerivative(0), 1.0);
    EXPECT_EQ(c.KeyGetLeftDerivative(0), 1.0); // the first key's left is its right
    EXPECT_EQ(c.KeyGetLeftDerivative(2), -1.0);
    EXPECT_EQ(c.KeyGetRightDerivative(2), -1.0);
    EXPECT_TRUE(c.KeyIsPlainAuto(1));
    // Parameters 100 on both sides: the secants themselves.
    c.KeySetDataFloat(1, 0, 100.0f);
    c.KeySetDataFloat(0, 1, 100.0f);
    EXPECT_EQ(c.KeyGetLeftDerivative(1), 1.0);
    EXPECT_EQ(c.KeyGetRightDerivative(1), -1.0);
    EXPECT_EQ(c.KeyGetLeftAuto(1), 100.0);
    EXPECT_EQ(c.KeyGetRightAuto(1), 100.0);
    EXPECT_FALSE(c.KeyIsPlainAuto(1));
}

TEST(YFCurveTangentTest, BlendTable)
{
    struct Case {
        double p, sl, sr, left, right;
    };
    const Case cases[] = {
        {0, 1, -1, 0, 0},
        {100, 1, -1, 1, -1},
        {-100, 1, -1, -1, 1},
        {50, 2, 0, 1.5, 0.5},
        {600, 1, -1, 46, -46},
    };
    // The last row worked by hand: BlendSlopes(600, 1, -1) = 0.5 * (-5 * -1 + 7 * 1) = 6; the
    // quadratic term is (100 * 0.002)^2 * 1000 = 40, added on the left (sl > sr) and
    // subtracted on the right (sr < sl); the right blend is BlendSlopes(600, -1, 1) = -6.
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(BlendLeftSlope(c.p, c.sl, c.sr), c.left) << c.p;
        EXPECT_DOUBLE_EQ(BlendRightSlope(c.p, c.sl, c.sr), c.right) << c.p;
    }
    // Equal slopes get quadratic terms of opposite signs past 500.
    EXPECT_DOUBLE_EQ(BlendLeftSlope(700, 1, 1), 1 - 160.0);
    EXPECT_DOUBLE_EQ(BlendRightSlope(700, 1, 1), 1 + 160.0);
}

TEST(YFCurveTangentTest, AutoParametersRoundTrip)
{
    const double slopes[][2] = {{1.0, -1.0}, {-0.5, 2.0}, {3.0, 0.25}};
    for (const auto& s : slopes) {
        for (double p : {0.0, 250.0, 700.0, -900.0, 499.0, -350.0}) {
            const double left = BlendLeftSlope(p, s[0], s[1]);
            const double right = BlendRightSlope(p, s[0], s[1]);
            EXPECT_NEAR(AutoParameterFromLeftDerivative(left, s[0], s[1]), p, 1e-6) << p << " " << s[0];
            EXPECT_NEAR(AutoParameterFromRightDerivative(right, s[0], s[1]), p, 1e-6) << p << " " << s[0];
        }
    }
    // Equal slopes in the middle branch: 0.
    EXPECT_EQ(AutoParameterFromLeftDerivative(1.0, 1.0, 1.0), 0.0);
}

TEST(YFCurveTangentTest, AutoParametersRoundTripThroughUserKeys)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}, {3, 0.0f}}, K::eInterpolationCubic, K::eTangentUser);
    for (float p : {0.0f, 250.0f, -400.0f, 650.0f}) {
        c.KeySetLeftAuto(1, p);
        EXPECT_NEAR(c.KeyGetLeftAuto(1), p, 1e-3) << p;
        // A user key takes the same parameter on its right side.
        EXPECT_NEAR(c.KeyGetRightAuto(1), p, 1e-3) << p;
        c.KeySetRightAuto(1, p);
        EXPECT_NEAR(c.KeyGetRightAuto(1), p, 1e-3) << p;
    }
    double pl, pr, dl, dr;
    GetAutoDerivatives(c, 1, 20.0, -30.0, dl, dr);
    GetAutoParameters(c, 1, dl, dr, pl, pr);
    EXPECT_NEAR(pl, 20.0, 1e-9);
    EXPECT_NEAR(pr, -30.0, 1e-9);
}

TEST(YFCurveTangentTest, TcbDerivativeTable)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}, {3, 5.0f}});
    for (int i = 0; i < 3; ++i)
        c.KeySetTCB(i, c.KeyGetTime(i), c.KeyGetValue(i), 0.5f, 0.5f, -0.5f);
    // Worked by hand with T = 0.5, C = 0.5, B = -0.5, secants 1 and 2:
    // right of key 1: (1 * 0.5 * 1.5 + 4 * 1.5 * 0.5 / 2) * 0.5 * 0.5 = 0.5625
    // left of key 1:  (1 * 0.5 * 0.5 + 4 * 1.5 * 1.5 / 2) * 0.5 * 0.5 = 1.1875
    // right of key 0: 1 * 1.5 * 0.5 / 1 * 0.5 = 0.375
    // left of key 2:  4 * 0.5 * 0.5 / 2 * 0.5 = 0.25
    EXPECT_DOUBLE_EQ(c.KeyGetRightDerivative(1), 0.5625);
    EXPECT_DOUBLE_EQ(c.KeyGetLeftDerivative(1), 1.1875);
    EXPECT_DOUBLE_EQ(c.KeyGetRightDerivative(0), 0.375);
    EXPECT_DOUBLE_EQ(c.KeyGetLeftDerivative(2), 0.25);
    EXPECT_DOUBLE_EQ(c.KeyGetRightDerivative(2), 0.25);
    EXPECT_FALSE(c.KeyIsRightWeighted(1)); // TCB keys carry no weights
}

TEST(YFCurveTangentTest, TcbSwitchMakesBothSidesEqualAndEnds)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}, {3, 5.0f}});
    for (int i = 0; i < 3; ++i)
        c.KeySetTCB(i, c.KeyGetTime(i), c.KeyGetValue(i), 0.5f, 0.5f, -0.5f);
    SetTcbLeftDerivativeSwitch(true);
    EXPECT_DOUBLE_EQ(c.KeyGetLeftDerivative(1), 0.5625);
    // The last key asks its right side, which asks its left side: the
    // last-key formula ends the loop.
    EXPECT_DOUBLE_EQ(c.KeyGetLeftDerivative(2), 0.25);
    EXPECT_DOUBLE_EQ(c.KeyGetRightDerivative(2), 0.25);
    YFCurve two;
    Fill(two, {{0, 0.0f}, {1, 2.0f}});
    two.KeySetTCB(1, two.KeyGetTime(1), 2.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_DOUBLE_EQ(two.KeyGetRightDerivative(1), 2.0);
    SetTcbLeftDerivativeSwitch(false);
}

TEST(YFCurveTangentTest, UserAndBreakKeysAfterATcbKey)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}, {2, 3.0f}, {4, 3.0f}}, K::eInterpolationCubic, K::eTangentUser);
    c.KeySetTCB(1, c.KeyGetTime(1), 1.0f, 0.0f, 0.0f, 0.0f);
    c.KeySetDataFloat(2, 0, 7.0f);
    // A user key after a TCB key reads its left side from its own data0.
    EXPECT_EQ(c.KeyGetLeftDerivative(2), 7.0);
    // A break key there takes the TCB formula with the previous key's
    // parameters: ((3 - 1) / 1 + (3 - 3) / 2) * 0.5 = 1.
    c.KeySetTangentMode(2, K::eTangentBreak);
    EXPECT_DOUBLE_EQ(c.KeyGetLeftDerivative(2), 1.0);
    // Plain user and break sides: right from data0, left from the previous data1.
    c.KeySetDataFloat(2, 1, -2.5f);
    EXPECT_EQ(c.KeyGetLeftDerivative(3), -2.5);
    EXPECT_EQ(c.KeyGetRightDerivative(2), 7.0);
}

TEST(YFCurveTangentTest, InterpolationOfTheKeyBefore)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {2, 4.0f}, {3, 4.0f}});
    c.KeySetInterpolation(0, K::eInterpolationLinear);
    EXPECT_EQ(c.KeyGetLeftDerivative(1), 2.0);
    EXPECT_EQ(c.KeyGetRightDerivative(0), 2.0);
    EXPECT_EQ(c.KeyGetLeftAuto(1), 100.0);
    c.KeySetInterpolation(0, K::eInterpolationConstant);
    EXPECT_EQ(c.KeyGetLeftDerivative(1), 0.0);
    EXPECT_EQ(c.KeyGetRightDerivative(0), 0.0);
    EXPECT_EQ(c.KeyGetLeftAuto(1), 0.0);
}

TEST(YFCurveTangentTest, SettingSidesWritesTheFormTheReadersRead)
{
    const uint32_t modes[] = {K::eTangentAuto, K::eTangentAutoBreak, K::eTangentUser, K::eTangentBreak};
    for (uint32_t before : modes) {
        for (uint32_t after : modes) {
            YFCurve c;
            Fill(c, {{0, 0.0f}, {1, 1.0f}, {3, 0.0f}, {4, 2.0f}});
            c.KeySetTangentMode(1, before);
            c.KeySetTangentMode(2, after);
            c.KeySetLeftDerivative(2, 0.75f);
            EXPECT_NEAR(c.KeyGetLeftDerivative(2), 0.75, 1e-5) << before << " " << after;
            c.KeySetRightDerivative(1, -0.5f);
            EXPECT_NEAR(c.KeyGetRightDerivative(1), -0.5, 1e-5) << before << " " << after;
        }
    }
}

TEST(YFCurveTangentTest, SettersOnTheEdges)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}, {2, 0.0f}}, K::eInterpolationCubic, K::eTangentUser);
    const uint32_t counter = c.GetChangeCounter();
    c.KeySetRightDerivative(2, 5.0f); // last key: nothing, no event
    EXPECT_EQ(c.GetChangeCounter(), counter);
    c.KeySetLeftDerivative(0, 5.0f); // first key: nothing
    EXPECT_EQ(c.GetChangeCounter(), counter);
    c.KeySetLeftDerivative(1, 3.0f); // a user key: both sides
    EXPECT_EQ(c.KeyGetRightDerivative(1), 3.0);
    EXPECT_EQ(c.KeyGetLeftDerivative(1), 3.0);
    // A left weight after a linear key raises an event but stores nothing.
    c.KeySetInterpolation(0, K::eInterpolationLinear);
    const uint32_t before = c.GetChangeCounter();
    c.KeySetLeftTangentWeight(1, 0.5f);
    EXPECT_EQ(c.GetChangeCounter(), before + 1);
    EXPECT_FALSE(c.KeyIsLeftWeighted(1));
    EXPECT_EQ(c.KeyGetLeftTangentWeight(1), 0.33333334f);
}

TEST(YFCurveTangentTest, WeightsAndVelocities)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}, {2, 0.0f}}, K::eInterpolationCubic, K::eTangentUser);
    EXPECT_EQ(c.KeyGetRightTangentWeight(0), 0.33333334f);
    c.KeySetRightTangentWeight(0, 0.5f);
    c.KeySetLeftTangentWeight(1, 2.0f);
    EXPECT_TRUE(c.KeyIsRightWeighted(0));
    EXPECT_TRUE(c.KeyIsLeftWeighted(1));
    EXPECT_EQ(c.KeyGetRightTangentWeight(0), 4999 * 0.00010001f);
    EXPECT_EQ(c.KeyGetLeftTangentWeight(1), 9899 * 0.00010001f);
    EXPECT_EQ(c.KeyGetTangentWeightMode(0), uint32_t(K::eWeightedAll));
    c.KeySetRightWeighted(0, false);
    EXPECT_EQ(c.KeyGetRightTangentWeight(0), 0.33333334f);
    EXPECT_EQ(c.KeyGetRightVelocity(1), 0.0f);
    c.KeySetRightVelocity(1, -2.5f);
    c.KeySetLeftVelocity(2, 1.5f);
    EXPECT_TRUE(c.KeyIsRightVelocity(1));
    EXPECT_EQ(c.KeyGetRightVelocity(1), -24997 * 0.00010001f);
    EXPECT_EQ(c.KeyGetLeftVelocity(2), 14998 * 0.00010001f);
    c.KeySetLeftVelocityMode(2, false);
    EXPECT_EQ(c.KeyGetLeftVelocity(2), 0.0f);
    EXPECT_FALSE(c.KeyIsRightWeighted(2)); // the last key has no right side
}

TEST(YFCurveTangentTest, TangentInfosRestoreASide)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {1, 1.0f}, {2, 0.0f}, {3, 1.0f}}, K::eInterpolationCubic, K::eTangentBreak);
    c.KeySetLeftDerivative(2, 1.25f);
    c.KeySetLeftTangentWeight(2, 0.25f);
    c.KeySetRightDerivative(2, -0.75f);
    c.KeySetRightVelocity(2, 0.5f);
    const YFCurveTangentInfo left = c.KeyGetLeftTangentInfo(2);
    const YFCurveTangentInfo right = c.KeyGetRightTangentInfo(2);
    EXPECT_EQ(left.mDerivative, 1.25f);
    EXPECT_TRUE(left.mWeighted);
    EXPECT_EQ(right.mDerivative, -0.75f);
    EXPECT_TRUE(right.mHasVelocity);
    YFCurve d;
    Fill(d, {{0, 0.0f}, {1, 1.0f}, {2, 0.0f}, {3, 1.0f}}, K::eInterpolationCubic, K::eTangentBreak);
    d.KeySetLeftTangentInfo(2, left);
    d.KeySetRightTangentInfo(2, right);
    EXPECT_EQ(d.KeyGetLeftDerivative(2), 1.25);
    EXPECT_EQ(d.KeyGetLeftTangentWeight(2), c.KeyGetLeftTangentWeight(2));
    EXPECT_EQ(d.KeyGetRightDerivative(2), -0.75);
    EXPECT_EQ(d.KeyGetRightVelocity(2), c.KeyGetRightVelocity(2));
}

TEST(YFCurveTangentTest, BezierControlValues)
{
    YFCurve c;
    Fill(c, {{0, 0.0f}, {3, 3.0f}, {6, 0.0f}}, K::eInterpolationCubic, K::eTangentBreak);
    c.KeySetRightDerivative(0, 2.0f);
    c.KeySetLeftDerivative(1, 1.0f);
    EXPECT_EQ(c.KeyGetRightBezierTangent(0), 2.0f);  // 0 + 2 * 3 / 3
    EXPECT_EQ(c.KeyGetLeftBezierTangent(1), 2.0f);   // 3 - 1 * 3 / 3
    EXPECT_EQ(c.KeyGetRightBezierTangent(2), 0.0f);  // the last key's value
    EXPECT_EQ(c.KeyGetLeftBezierTangent(0), 0.0f);
    c.KeySetRightBezierTangent(0, 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(c.KeyGetRightDerivative(0)), 1.0f);
    c.KeySetLeftBezierTangent(1, 4.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(c.KeyGetLeftDerivative(1)), -1.0f);
    YFCurve empty;
    EXPECT_EQ(empty.KeyGetRightBezierTangent(0), 0.0f);
}

TEST(YFCurveTangentTest, ASingleKeyHasFlatNeighbourSlopes)
{
    YFCurve c;
    Fill(c, {{1, 5.0f}});
    double sl = -1, sr = -1;
    GetNeighbourSlopes(c, 0, sl, sr);
    EXPECT_EQ(sl, 0.0);
    EXPECT_EQ(sr, 0.0);
    EXPECT_EQ(c.KeyGetLeftDerivative(0), 0.0);
    EXPECT_EQ(c.KeyGetRightDerivative(0), 0.0);
    EXPECT_EQ(GetAutoLeftDerivative(c, 0, 50.0), 0.0);
    YFCurve empty;
    EXPECT_EQ(GetAutoRightParameter(empty, 0, 1.0), 0.0);
}

} // namespace
