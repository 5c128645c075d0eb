/*
 * Checks the unroll filter, which rewrites rotation keys as equivalent Euler angles so that each
 * key lies near the one before it. Most tests build three curves, pass them to Apply in X, Y, Z
 * order and compare the key values that Apply changed in place. The node tests go through a curve
 * node instead and read the result back from its children. Refused input is checked by the return
 * value together with the last error, which differs between a wrong shape, missing keys and
 * nothing changed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "animation/YFCurveSettings.h"
#include "animation/filters/YFCurveFilterUnroll.h"
#include "FilterTestCurves.h"
#include "FilterTestNodes.h"

using namespace filtertest;

namespace {

// Owns three curves with equal key counts, where only x carries values. The array holds plain
// pointers into the owners, so a test that replaces x, y or z must also update the matching entry
// before calling Apply. The array is declared last because members initialise in declaration order
// and it reads the other three.
struct Rotation {
    CurvePtr x, y, z;
    YFCurve* curves[3];
    explicit Rotation(const std::vector<float>& xs)
        : x(MakeSecondsCurve(xs))
        , y(MakeSecondsCurve(std::vector<float>(xs.size(), 0.0f)))
        , z(MakeSecondsCurve(std::vector<float>(xs.size(), 0.0f)))
        , curves{x.get(), y.get(), z.get()}
    {
    }
};


} // namespace

TEST(YFCurveFilterUnroll, TurnsEachKeyNextToThePreviousOne)
{
    Rotation r({170.0f, 190.0f, -170.0f});
    YFCurveFilterUnroll f;
    EXPECT_TRUE(f.Apply(r.curves, 3));
    // 190 is only 20 from 170 and stays. -170 is 340 or more from its neighbours, so it gains 360
    // and becomes 190.
    EXPECT_EQ(Values(*r.x), (std::vector<float>{170.0f, 190.0f, 190.0f}));
    EXPECT_EQ(Values(*r.y), (std::vector<float>{0.0f, 0.0f, 0.0f}));

    Rotation s({350.0f, 355.0f});
    EXPECT_TRUE(f.Apply(s.curves, 3));
    // The first key of the curve is turned too, towards zero: 350 becomes -10, and 355 then
    // follows it as -5.
    EXPECT_EQ(Values(*s.x), (std::vector<float>{-10.0f, -5.0f}));
}

TEST(YFCurveFilterUnroll, OneKeyEachIsLeftAlone)
{
    // With two keys, 350 would become -10. A lone key keeps its value, and the call still
    // succeeds.
    Rotation r({350.0f});
    YFCurveFilterUnroll f;
    EXPECT_TRUE(f.Apply(r.curves, 3));
    EXPECT_EQ(Values(*r.x), (std::vector<float>{350.0f}));
}

TEST(YFCurveFilterUnroll, RefusesAnythingButThreeCurves)
{
    Rotation r({10.0f, 20.0f});
    YFCurveFilterUnroll f;
    EXPECT_FALSE(f.Apply(r.curves, 2));
    EXPECT_EQ(f.GetLastErrorID(), 2);
    EXPECT_STREQ(f.GetLastErrorString(), "Unroll Filter, Works only on rotation CurveNodes.");
    // The single-curve form is refused with the same error as a wrong count.
    EXPECT_FALSE(f.Apply(*r.x));
    EXPECT_EQ(f.GetLastErrorID(), 2);

    // The count is right here but there are no keys, so the error is 0 and replaces the 2 left by
    // the earlier calls.
    YFCurve a, b, c;
    YFCurve* empty[] = {&a, &b, &c};
    EXPECT_FALSE(f.Apply(empty, 3));
    EXPECT_EQ(f.GetLastErrorID(), 0);
    EXPECT_STREQ(f.GetLastErrorString(), "Unroll Filter, No key to be filtered.");
}

TEST(YFCurveFilterUnroll, CurvesGetCommonKeyTimes)
{
    Rotation r({0.0f, 100.0f, 200.0f});
    r.y = MakeCurve({{YTime::kTicksPerSecond, 30.0f}});
    // Assigning r.y destroyed the curve this entry pointed to.
    r.curves[1] = r.y.get();
    YFCurveFilterUnroll f;
    EXPECT_TRUE(f.Apply(r.curves, 3));
    // y had a key at 1 s only. It gains keys at 0 and 2 s, holding its constant 30.
    EXPECT_EQ(Times(*r.y), Times(*r.x));
    EXPECT_EQ(Values(*r.y), (std::vector<float>{30.0f, 30.0f, 30.0f}));
}

TEST(YFCurveFilterUnroll, CurvesWhoseKeysCannotShareTimesAreRefused)
{
    // The walk reads the three curves key index by key index; these keys do
    // not line up after the synchronisation, and the walk once read keys the
    // shorter curves do not have.
    struct Case {
        const char* name;
        void (*edit)(YFCurve& x, YFCurve& y);
    };
    const Case cases[] = {
        {"keys out of order", [](YFCurve& x, YFCurve&) { x.KeySetTime(30, Seconds(2.5)); }},
        {"two keys at one time on one curve", [](YFCurve& x, YFCurve& y) {
             // x now has two keys at 30 s, while y has 30 and 30.5 and z has 30 and 31, so index
             // 31 names three different times.
             x.KeySetTime(31, x.KeyGetTime(30));
             y.KeySetTime(31, Seconds(30.5));
         }},
    };
    // Alternating 10 and 350 gives the walk something to change, as 350 next to 10 would become
    // -10. Unchanged curves therefore prove the refusal.
    std::vector<float> xs;
    for (int i = 0; i < 50; ++i)
        xs.push_back(i % 2 ? 350.0f : 10.0f);
    for (const Case& k : cases) {
        Rotation r(xs);
        k.edit(*r.x, *r.y);
        // Copied after the edit, so the comparison also catches keys that a refused call added
        // while synchronising.
        YFCurve before[3];
        for (int i = 0; i < 3; ++i)
            before[i].CopyFrom(*r.curves[i], true);
        YFCurveFilterUnroll f;
        EXPECT_FALSE(f.Apply(r.curves, 3)) << k.name;
        EXPECT_EQ(f.GetLastErrorID(), 1) << k.name;
        EXPECT_STREQ(f.GetLastErrorString(), "Unroll Filter, No key were changed by filter.") << k.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(FCurveIsEqual(*r.curves[i], before[i])) << k.name << " " << i;
    }
}

TEST(YFCurveFilterUnroll, LaterSpanKeepsItsFirstKeyAndTheKeysBefore)
{
    Rotation r({10.0f, 370.0f, 20.0f});
    YFCurveFilterUnroll f;
    // The span begins at the key 370, which stays as the reference although 10 precedes it. 20
    // then becomes 380, the form nearest to 370.
    f.SetStartTime(Seconds(1));
    EXPECT_TRUE(f.Apply(r.curves, 3));
    EXPECT_EQ(Values(*r.x), (std::vector<float>{10.0f, 370.0f, 380.0f}));
}

TEST(YFCurveFilterUnroll, CurvesWhoseKeysDifferOutsideTheSpanAreWalkedTimeByTime)
{
    // x has sixty keys, y and z one key inside the span: key indices name
    // different times on the three curves until they share their keys.
    std::vector<float> xs;
    for (int i = 0; i < 60; ++i)
        xs.push_back(i % 2 ? 350.0f : 10.0f);
    Rotation r(xs);
    r.y = MakeCurve({{55 * YTime::kTicksPerSecond, 0.0f}});
    r.z = MakeCurve({{55 * YTime::kTicksPerSecond, 0.0f}});
    r.curves[1] = r.y.get();
    r.curves[2] = r.z.get();
    YFCurveFilterUnroll f;
    f.SetStartTime(Seconds(50));
    f.SetStopTime(Seconds(58));
    EXPECT_TRUE(f.Apply(r.curves, 3));
    std::vector<float> expected = xs;
    for (int i = 51; i <= 57; i += 2)
        expected[static_cast<size_t>(i)] = -10.0f; // next to 10 inside the span only
    EXPECT_EQ(Values(*r.x), expected);
    std::vector<int64_t> inside;
    for (int i = 50; i <= 58; ++i)
        inside.push_back(i * YTime::kTicksPerSecond);
    // Both ends of the span count, giving nine keys from 50 to 58 s. The keys of x outside the
    // span are not copied to y.
    EXPECT_EQ(Times(*r.y), inside);
    EXPECT_EQ(Values(*r.y), std::vector<float>(9, 0.0f));
}

TEST(YFCurveFilterUnroll, ThresholdKeepsTheReferenceOverSmallRealRotations)
{
    Rotation plain({0.0f, 170.0f, 350.0f});
    YFCurveFilterUnroll f;
    EXPECT_FALSE(f.GetUseThreshold());
    EXPECT_EQ(f.GetThreshold(), 0.25);
    EXPECT_TRUE(f.Apply(plain.curves, 3));
    // Seen from 170, both 350 and -10 are 180 away, and the tie leaves the key as it is.
    EXPECT_EQ(Values(*plain.x), (std::vector<float>{0.0f, 170.0f, 350.0f}));

    // 0 -> 170 has the ratio 1: below 2 it does not become the reference,
    // so 350 is turned next to 0.
    Rotation held({0.0f, 170.0f, 350.0f});
    f.SetUseThreshold(true);
    f.SetThreshold(2.0);
    EXPECT_TRUE(f.Apply(held.curves, 3));
    EXPECT_EQ(Values(*held.x), (std::vector<float>{0.0f, 170.0f, -10.0f}));

    // Reset reloads the filter from these shared settings, replacing the 2.0 set above.
    SetUnrollThreshold(0.5);
    SetUnrollUseThreshold(true);
    f.Reset();
    EXPECT_EQ(f.GetThreshold(), 0.5);
    EXPECT_TRUE(f.GetUseThreshold());
    // The settings outlive this filter, so they go back to the values expected at the top of the
    // test.
    SetUnrollThreshold(0.25);
    SetUnrollUseThreshold(false);
}

TEST(YFCurveFilterUnroll, EulerJumpRatio)
{
    EXPECT_NEAR(YFCurveFilterUnroll::EulerJumpRatio(YMathVector3(0, 0, 0), YMathVector3(10, 0, 0)), 1.0, 1e-9);
    // Equal angles have distance zero, which cannot be a divisor; the answer is a fixed 100.
    EXPECT_EQ(YFCurveFilterUnroll::EulerJumpRatio(YMathVector3(5, 6, 7), YMathVector3(5, 6, 7)), 100.0);
    // The same orientation written two ways: no real rotation.
    EXPECT_NEAR(YFCurveFilterUnroll::EulerJumpRatio(YMathVector3(0, 0, 0), YMathVector3(180, 180, 180)), 0.0, 1e-9);
    // The second triple is the flipped form of the first: 10 + 180, 180 - 20, 30 + 180.
    EXPECT_NEAR(YFCurveFilterUnroll::EulerJumpRatio(YMathVector3(10, 20, 30), YMathVector3(190, 160, 210)), 0.0, 1e-9);
    // 90 degrees about Y against a distance of 90: ratio 1.
    EXPECT_NEAR(YFCurveFilterUnroll::EulerJumpRatio(YMathVector3(0, 0, 0), YMathVector3(0, 90, 0)), 1.0, 1e-9);
}

TEST(YFCurveFilterUnroll, NodeFormNeedsARotationNodeOfThreeCurves)
{
    Tree r = MakeTree("R", {"X", "Y", "Z"}, YFCurveNode::eLayerRotation);
    SetChildCurve(*r, 0, *MakeSecondsCurve({350.0f, 355.0f}));
    SetChildCurve(*r, 1, *MakeSecondsCurve({0.0f, 0.0f}));
    SetChildCurve(*r, 2, *MakeSecondsCurve({0.0f, 0.0f}));
    YFCurveFilterUnroll f;
    EXPECT_TRUE(f.Apply(*r, false));
    EXPECT_EQ(Values(*r->GetChild(0)->GetFCurve()), (std::vector<float>{-10.0f, -5.0f}));

    // Three channels without the rotation type are refused like a rotation node with two channels.
    Tree plain = MakeTree("R", {"X", "Y", "Z"});
    EXPECT_FALSE(f.Apply(*plain, true));
    EXPECT_EQ(f.GetLastErrorID(), 2);
    Tree two = MakeTree("R", {"X", "Y"}, YFCurveNode::eLayerRotation);
    EXPECT_FALSE(f.Apply(*two, true));
    EXPECT_EQ(f.GetLastErrorID(), 2);
    // The type and channel count fit, but no keys were set, so the error is 0.
    Tree empty = MakeTree("R", {"X", "Y", "Z"}, YFCurveNode::eLayerRotation);
    EXPECT_FALSE(f.Apply(*empty, true));
    EXPECT_EQ(f.GetLastErrorID(), 0);
}

TEST(YFCurveFilterUnroll, NodeFormFollowsTheRotationOrder)
{
    // Order ZYX (code 10): y is the middle angle; (0, 170, 170) against the
    // start (0, 0, 0) is nearer in its flipped form (180, 10, -10).
    Tree r = MakeTree("R", {"X", "Y", "Z"}, YFCurveNode::eLayerRotation);
    r->SetRotationOrder(10);
    SetChildCurve(*r, 0, *MakeSecondsCurve({0.0f, 0.0f}));
    SetChildCurve(*r, 1, *MakeSecondsCurve({0.0f, 170.0f}));
    SetChildCurve(*r, 2, *MakeSecondsCurve({0.0f, 170.0f}));
    YFCurveFilterUnroll f;
    EXPECT_TRUE(f.Apply(*r, false));
    // The distance from the start is about 240 for (0, 170, 170) and about 181 for (180, 10, -10),
    // so all three channels change together, including x, which was flat.
    EXPECT_EQ(Values(*r->GetChild(0)->GetFCurve()), (std::vector<float>{0.0f, 180.0f}));
    EXPECT_EQ(Values(*r->GetChild(1)->GetFCurve()), (std::vector<float>{0.0f, 10.0f}));
    EXPECT_EQ(Values(*r->GetChild(2)->GetFCurve()), (std::vector<float>{0.0f, -10.0f}));
}
