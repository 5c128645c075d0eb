/*
 * Checks a filter that treats three curves as the X, Y and Z angles of one rotation and inserts
 * keys where the angles jump too far between two keys. Most tests build a Rotation, pass its
 * pointer array to the filter and then read the keys back from the curves. They cover where keys
 * are inserted, when none are, and how curves with different key times are synchronised or
 * refused. The error ID and text are checked for wrong curve counts, empty curves and unsuitable
 * nodes.
 */
#include <gtest/gtest.h>

#include "animation/filters/YFCurveFilterGimbleKiller.h"
#include "FilterTestCurves.h"
#include "FilterTestNodes.h"

using namespace filtertest;

namespace {

// Three curves with the same key times, of which only x keeps the given values. The array holds
// plain pointers to the owned curves, so a test that replaces x, y or z must also refresh its
// entry in curves. The array is declared last because members are initialised in declaration order
// and it reads the other three.
struct Rotation {
    CurvePtr x, y, z;
    YFCurve* curves[3];
    Rotation(std::initializer_list<std::pair<int64_t, float>> xs, uint32_t interpolation)
        : x(MakeCurve(xs, interpolation))
        , y(MakeCurve(xs, interpolation))
        , z(MakeCurve(xs, interpolation))
        , curves{x.get(), y.get(), z.get()}
    {
        for (int i = 0; i < y->KeyGetCount(); ++i) {
            y->KeySetValue(i, 0.0f);
            z->KeySetValue(i, 0.0f);
        }
    }
};

const int64_t kSecond = YTime::kTicksPerSecond;

} // namespace

TEST(YFCurveFilterGimbleKiller, InsertsKeysAlongTheShortestRotation)
{
    // Only x turns, so both rotation orders must give the same keys.
    for (int order : {0, 4}) {
        Rotation r({{0, 0.0f}, {kSecond, 20.0f}}, YFCurveKey::eInterpolationLinear);
        YFCurveFilterGimbleKiller f;
        EXPECT_TRUE(f.ApplyRotation(r.curves, order)) << order;
        ASSERT_EQ(r.x->KeyGetCount(), 4) << order;
        EXPECT_EQ(Times(*r.x), (std::vector<int64_t>{0, Seconds(0.25).Get(), Seconds(0.625).Get(), kSecond}));
        EXPECT_EQ(r.x->KeyGetValue(0), 0.0f);
        // The inserted value is slightly below the 5 that a straight line gives at 0.25 s. The
        // next key, at 0.625 s, is midway between 0.25 s and 1 s, and its 12.4952 is the mean of
        // 4.9905 and 20.
        EXPECT_NEAR(r.x->KeyGetValue(1), 4.9905, 1e-4);
        EXPECT_NEAR(r.x->KeyGetValue(2), 12.4952, 1e-4);
        EXPECT_EQ(r.x->KeyGetValue(3), 20.0f);
        // The curves went in as linear; from key 1 on, inserted keys and the old end key alike
        // come out as cubic with auto tangents.
        for (int i = 1; i < 4; ++i) {
            EXPECT_EQ(r.x->KeyGetInterpolation(i), uint32_t(YFCurveKey::eInterpolationCubic));
            EXPECT_EQ(r.x->KeyGetTangentMode(i), uint32_t(YFCurveKey::eTangentAuto));
            EXPECT_NEAR(r.y->KeyGetValue(i), 0.0, 1e-5);
            EXPECT_NEAR(r.z->KeyGetValue(i), 0.0, 1e-5);
        }
        EXPECT_EQ(Times(*r.y), Times(*r.x));
    }
}

TEST(YFCurveFilterGimbleKiller, SmallJumpsAndShortGapsInsertNothing)
{
    // A jump of 8 has a square of 64, below the 75 that EveryStepStaysSmall allows, so nothing
    // needs inserting.
    Rotation small({{0, 0.0f}, {kSecond, 8.0f}}, YFCurveKey::eInterpolationCubic);
    YFCurveFilterGimbleKiller f;
    EXPECT_TRUE(f.Apply(small.curves, 3));
    EXPECT_EQ(Values(*small.x), (std::vector<float>{0.0f, 8.0f}));
    EXPECT_EQ(small.x->KeyGetInterpolation(1), uint32_t(YFCurveKey::eInterpolationCubic));
    EXPECT_EQ(small.x->KeyGetTangentMode(1), uint32_t(YFCurveKey::eTangentAuto));

    // Here the jump is large, but the keys are only 1/2400 of a second apart, and such a short gap
    // is left alone.
    Rotation close({{0, 0.0f}, {kSecond / 2400, 90.0f}}, YFCurveKey::eInterpolationCubic);
    EXPECT_TRUE(f.Apply(close.curves, 3));
    EXPECT_EQ(Values(*close.x), (std::vector<float>{0.0f, 90.0f}));
}

TEST(YFCurveFilterGimbleKiller, EveryStepStaysSmall)
{
    // A half turn about a slanted axis, in one second.
    Rotation r({{0, 0.0f}, {kSecond, 170.0f}}, YFCurveKey::eInterpolationCubic);
    // The squared distance between the two keys is now 170² + 40² + 60² = 34100, far above 75, so
    // many steps are needed.
    r.y->KeySetValue(1, 40.0f);
    r.z->KeySetValue(1, -60.0f);
    YFCurveFilterGimbleKiller f;
    EXPECT_TRUE(f.Apply(r.curves, 3));
    ASSERT_GT(r.x->KeyGetCount(), 3);
    for (int i = 1; i < r.x->KeyGetCount(); ++i) {
        const double dx = r.x->KeyGetValue(i) - r.x->KeyGetValue(i - 1);
        const double dy = r.y->KeyGetValue(i) - r.y->KeyGetValue(i - 1);
        const double dz = r.z->KeyGetValue(i) - r.z->KeyGetValue(i - 1);
        // The limit applies to the three angles together, which is a combined step of about 8.66;
        // the small addition allows for float rounding.
        EXPECT_LT(dx * dx + dy * dy + dz * dz, 75.0 + 1e-3) << i;
        EXPECT_GT(r.x->KeyGetTime(i), r.x->KeyGetTime(i - 1));
    }
}

TEST(YFCurveFilterGimbleKiller, RefusesWhatIsNoRotation)
{
    YFCurveFilterGimbleKiller f;
    EXPECT_STREQ(f.GetName(), "Gimble Killer");
    EXPECT_TRUE(f.GetSynchronizeKeys());
    Rotation r({{0, 0.0f}, {kSecond, 20.0f}}, YFCurveKey::eInterpolationCubic);
    EXPECT_FALSE(f.Apply(r.curves, 2));
    EXPECT_EQ(f.GetLastErrorID(), 2);
    EXPECT_STREQ(f.GetLastErrorString(), "Need 3 YFCurve to apply a gimble killer filter.");
    EXPECT_FALSE(f.Apply(*r.x));
    EXPECT_EQ(f.GetLastErrorID(), 2);
    EXPECT_STREQ(f.GetLastErrorString(), "Not 3 curve");
    // A refused call must leave the curves alone, so x still has its two keys.
    EXPECT_EQ(r.x->KeyGetCount(), 2);

    YFCurve a, b, c;
    YFCurve* empty[] = {&a, &b, &c};
    EXPECT_FALSE(f.Apply(empty, 3));
    EXPECT_EQ(f.GetLastErrorID(), 0);
    EXPECT_STREQ(f.GetLastErrorString(), "No key");
}

TEST(YFCurveFilterGimbleKiller, CurvesOfDifferentKeysAreSynchronisedOrRefused)
{
    Rotation r({{0, 0.0f}, {kSecond, 8.0f}}, YFCurveKey::eInterpolationCubic);
    r.y = MakeCurve({{kSecond / 2, 1.0f}});
    // Assigning to r.y destroyed the curve this entry pointed to.
    r.curves[1] = r.y.get();
    YFCurveFilterGimbleKiller f;
    f.SetSynchronizeKeys(false);
    EXPECT_FALSE(f.Apply(r.curves, 3)); // the Y curve lacks keys
    EXPECT_EQ(r.x->KeyGetCount(), 2);
    f.SetSynchronizeKeys(true);
    EXPECT_TRUE(f.Apply(r.curves, 3));
    EXPECT_EQ(Times(*r.y), Times(*r.x));
    // The three keys are the union of the times 0, 0.5 and 1 s; the steps are small enough that
    // the filter adds none of its own.
    EXPECT_EQ(r.x->KeyGetCount(), 3);
}

TEST(YFCurveFilterGimbleKiller, CurvesWhoseKeysDifferOutsideTheSpanAreWalkedTimeByTime)
{
    // y has two more keys before the span than x and z: by index, y's keys
    // at 0 and 1 s would pair with x's keys at 5 and 6 s.
    for (bool synchronize : {true, false}) {
        Rotation r({{5 * kSecond, 0.0f}, {6 * kSecond, 5.0f}}, YFCurveKey::eInterpolationLinear);
        // Paired by index, the swing from 80 to -80 would look like a large jump and bring in new
        // keys. The unchanged values and times below show that it isn't read that way.
        r.y = MakeCurve({{0, 80.0f}, {kSecond, -80.0f}, {5 * kSecond, 0.0f}, {6 * kSecond, 0.0f}});
        r.curves[1] = r.y.get();
        YFCurveFilterGimbleKiller f;
        f.SetSynchronizeKeys(synchronize);
        f.SetStartTime(Seconds(5));
        f.SetStopTime(Seconds(6));
        if (synchronize) {
            EXPECT_TRUE(f.Apply(r.curves, 3));
        } else {
            // Left as they are, the curves cannot be walked index by index.
            EXPECT_FALSE(f.Apply(r.curves, 3));
            EXPECT_EQ(f.GetLastErrorID(), 1);
        }
        EXPECT_EQ(Values(*r.x), (std::vector<float>{0.0f, 5.0f})) << synchronize;
        EXPECT_EQ(Values(*r.y), (std::vector<float>{80.0f, -80.0f, 0.0f, 0.0f})) << synchronize;
        EXPECT_EQ(Times(*r.y), (std::vector<int64_t>{0, kSecond, 5 * kSecond, 6 * kSecond})) << synchronize;
        // The values stay the same in both cases, so the interpolation is what shows whether the
        // filter rewrote the key or refused the curves.
        EXPECT_EQ(r.x->KeyGetInterpolation(1), uint32_t(synchronize ? YFCurveKey::eInterpolationCubic
                                                                    : YFCurveKey::eInterpolationLinear));
    }
}

TEST(YFCurveFilterGimbleKiller, NodeFormChecksTheNode)
{
    YFCurveFilterGimbleKiller f;
    // This node has three children and lacks only the rotation layer type; the next one has the
    // type and lacks a child, so each refusal has a single cause.
    Tree plain = MakeTree("R", {"X", "Y", "Z"});
    EXPECT_FALSE(f.Apply(*plain, true));
    EXPECT_EQ(f.GetLastErrorID(), 3);
    EXPECT_STREQ(f.GetLastErrorString(), "Gimble Killer. Not a Rotation node!");
    Tree two = MakeTree("R", {"X", "Y"}, YFCurveNode::eLayerRotation);
    EXPECT_FALSE(f.Apply(*two, true));
    EXPECT_EQ(f.GetLastErrorID(), 2);
    EXPECT_STREQ(f.GetLastErrorString(), "Gimble Killer. ioCurveNode does not have 3 childs.");

    Tree r = MakeTree("R", {"X", "Y", "Z"}, YFCurveNode::eLayerRotation);
    SetChildCurve(*r, 0, *MakeCurve({{0, 0.0f}, {kSecond, 20.0f}}));
    SetChildCurve(*r, 1, *MakeCurve({{0, 0.0f}, {kSecond, 0.0f}}));
    SetChildCurve(*r, 2, *MakeCurve({{0, 0.0f}, {kSecond, 0.0f}}));
    EXPECT_TRUE(f.Apply(*r, false));
    // The same 20 degree jump as in the first test gives the same four keys, and z gets them too
    // although its value never changes.
    EXPECT_EQ(r->GetChild(0)->GetFCurve()->KeyGetCount(), 4);
    EXPECT_EQ(r->GetChild(2)->GetFCurve()->KeyGetCount(), 4);
}
