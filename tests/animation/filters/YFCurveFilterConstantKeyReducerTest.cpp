/*
 * Checks that the reducer removes keys whose values stay within a threshold of each other, and
 * that it leaves the other keys as they were. Small hand-made curves pin down which keys go, how
 * the threshold and the time span limit this, and what an empty curve returns. A slow reference
 * reduction, run on a copy of random curves, must leave the same key records as the filter does.
 * The last tests run the filter over a node tree, where the band depends on the channel's name
 * until a threshold is set by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "animation/filters/YFCurveFilterConstantKeyReducer.h"
#include "FilterTestCurves.h"
#include "FilterTestNodes.h"

using namespace filtertest;

namespace {
using Reducer = YFCurveFilterConstantKeyReducer;

// The reduction done the slow way, one KeyRemove per run, to check that the
// one-pass rebuild leaves exactly the same keys (tangent data included).
void ReduceOneRunAtATime(YFCurve& curve, double threshold, int first, int last)
{
    // The walk goes from the last key down, so a removal shifts only keys that were already
    // visited and i stays valid.
    int i = last;
    while (i >= first) {
        const double v = curve.KeyGetValue(i);
        // The band is centred on the value of the key where the run starts and stays fixed for the
        // whole run, so slow drift can't carry it along.
        const float low = static_cast<float>(v - threshold), high = static_cast<float>(v + threshold);
        int n = 0, d = i;
        while (i >= first) {
            const bool pass = Reducer::KeyIsWithinBand(curve, i, first, last, low, high);
            if (pass) {
                d = i;
                ++n;
            }
            // The key that ends a run is stepped over as well, so the next run takes its band from
            // the key below it. If keys 9, 8 and 7 pass and 6 fails, then d is 7 and n is 3, keys
            // 7 to 9 go, and the next run starts at key 5.
            --i;
            if (!pass)
                break;
        }
        if (n > 0) {
            static_cast<void>(curve.KeyRemove(d, d + n - 1));
            // Later band tests get the range in current indices, so its upper end drops by the
            // number of keys removed.
            last -= n;
        }
    }
}


} // namespace

TEST(YFCurveFilterConstantKeyReducer, FlatCurveLosesEveryKeyOrKeepsOne)
{
    auto c = MakeSecondsCurve(std::vector<float>(10, 5.0f));
    Reducer r;
    EXPECT_TRUE(r.Apply(*c));
    EXPECT_EQ(c->KeyGetCount(), 0);
    // With no keys left, the curve's own value has to carry the constant, or the flat curve would
    // lose its level.
    EXPECT_EQ(c->GetValue(), 5.0f);

    auto k = MakeSecondsCurve(std::vector<float>(10, 5.0f));
    r.SetKeepOneKey(true);
    EXPECT_TRUE(r.Apply(*k));
    ASSERT_EQ(k->KeyGetCount(), 1);
    EXPECT_EQ(k->KeyGetTime(0).Get(), 0);
}

TEST(YFCurveFilterConstantKeyReducer, StepKeepsTwoKeysOnEachSide)
{
    // Keys 0, 1, 6 and 7 go. Keys 3 and 4 hold the step, and 2 and 5 stay too, although the keys
    // on both sides of each have its own value.
    auto c = MakeCurve({{0, 0.0f}, {1, 0.0f}, {2, 0.0f}, {3, 0.0f}, {4, 1.0f}, {5, 1.0f}, {6, 1.0f}, {7, 1.0f}});
    Reducer r;
    EXPECT_TRUE(r.Apply(*c));
    EXPECT_EQ(Times(*c), (std::vector<int64_t>{2, 3, 4, 5}));
    EXPECT_EQ(Values(*c), (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}));
}

TEST(YFCurveFilterConstantKeyReducer, OnlyPlainAutoCubicKeysGo)
{
    // Each case changes one property of key 5 on an otherwise flat cubic curve. Lambdas without
    // captures convert to the plain function pointer held in the table.
    struct Case {
        const char* what;
        void (*mark)(YFCurve&, int);
    } cases[] = {
        {"user tangent", [](YFCurve& c, int i) { c.KeySetTangentMode(i, YFCurveKey::eTangentUser); }},
        {"auto parameter", [](YFCurve& c, int i) { c.KeySetDataFloat(i, 0, 20.0f); }},
        {"weighted right side", [](YFCurve& c, int i) { c.KeySetRightWeighted(i, true); }},
        {"weighted left side", [](YFCurve& c, int i) { c.KeySetLeftWeighted(i, true); }},
    };
    for (const Case& k : cases) {
        auto c = MakeSecondsCurve(std::vector<float>(11, 2.0f), YFCurveKey::eInterpolationCubic);
        k.mark(*c, 5);
        Reducer r;
        EXPECT_TRUE(r.Apply(*c)) << k.what;
        // The marked key must be the only survivor: the five plain keys on each side of it still
        // go, so one special key doesn't protect its neighbours.
        ASSERT_EQ(c->KeyGetCount(), 1) << k.what;
        EXPECT_EQ(c->KeyGetTime(0).Get(), 5 * YTime::kTicksPerSecond) << k.what;
    }
    auto plain = MakeSecondsCurve(std::vector<float>(11, 2.0f), YFCurveKey::eInterpolationCubic);
    Reducer r;
    EXPECT_TRUE(r.Apply(*plain));
    EXPECT_EQ(plain->KeyGetCount(), 0);
}

TEST(YFCurveFilterConstantKeyReducer, BandIsTheThreshold)
{
    // Values within 0.006 of each other: flat at 0.009, not at 0.004.
    const std::vector<float> v = {1.0f, 1.006f, 1.0f, 1.006f, 1.0f, 1.006f, 1.0f, 1.006f};
    // Around 1.006 the default band runs from 0.997 to 1.015 and takes in 1.0; at 0.004 it runs
    // from 1.002 to 1.010 and leaves 1.0 out.
    auto wide = MakeSecondsCurve(v);
    Reducer r;
    r.Apply(*wide);
    EXPECT_EQ(wide->KeyGetCount(), 0);

    auto narrow = MakeSecondsCurve(v);
    r.SetValueThreshold(0.004);
    r.Apply(*narrow);
    EXPECT_EQ(narrow->KeyGetCount(), 8);
}

TEST(YFCurveFilterConstantKeyReducer, ChannelThresholdsFollowTheNamesWhileTheValueThresholdIsDefault)
{
    Reducer r;
    r.SetTranslationThreshold(0.1);
    r.SetRotationThreshold(0.2);
    r.SetOtherThreshold(0.3);
    // The first name is the channel's own and the second its parent's; either can decide the kind.
    // The scaling threshold isn't set here, so 0.004 is its default.
    EXPECT_EQ(r.ChooseThreshold("S", "Node"), 0.004);
    EXPECT_EQ(r.ChooseThreshold("X", "S"), 0.004);
    EXPECT_EQ(r.ChooseThreshold("Y", "Lcl Scaling"), 0.004);
    EXPECT_EQ(r.ChooseThreshold("X", "T"), 0.1);
    EXPECT_EQ(r.ChooseThreshold("Lcl Translation", nullptr), 0.1);
    EXPECT_EQ(r.ChooseThreshold("Z", "R"), 0.2);
    EXPECT_EQ(r.ChooseThreshold("Lcl Rotation", ""), 0.2);
    EXPECT_EQ(r.ChooseThreshold("Visibility", nullptr), 0.3);
    EXPECT_EQ(r.ChooseThreshold("s", nullptr), 0.3); // names compare byte for byte
    // Once the value threshold differs from its default it wins over the channel thresholds, both
    // the larger 0.2 for rotation and the smaller 0.004 for scaling.
    r.SetValueThreshold(0.05);
    EXPECT_EQ(r.ChooseThreshold("X", "S"), 0.05);
    EXPECT_EQ(r.ChooseThreshold("X", "R"), 0.05);
}

TEST(YFCurveFilterConstantKeyReducer, SpanKeepsAndIgnoresKeysOutsideIt)
{
    // Keys 0..19 at seconds 0..19, flat except far outside the span.
    std::vector<float> v(20, 3.0f);
    v[0] = 100.0f;
    v[19] = -100.0f;
    auto c = MakeSecondsCurve(v);
    Reducer r;
    r.SetStartTime(Seconds(5));
    r.SetStopTime(Seconds(14));
    // Start key 4, stop key 15: keys 4..14 may go, and keys 0 and 19 are
    // never read by the band test.
    EXPECT_TRUE(r.Apply(*c));
    std::vector<int64_t> expected;
    // Keys 1 to 3 and 16 to 18 are as flat as the removed ones and stay only because they lie
    // outside the span.
    for (int s : {0, 1, 2, 3, 15, 16, 17, 18, 19})
        expected.push_back(s * YTime::kTicksPerSecond);
    EXPECT_EQ(Times(*c), expected);
}

TEST(YFCurveFilterConstantKeyReducer, EmptyCurveFails)
{
    YFCurve c;
    Reducer r;
    EXPECT_FALSE(r.Apply(c));
    // The error ID is 0 even though the call failed, so callers must go by the return value.
    EXPECT_EQ(r.GetLastErrorID(), 0);
    EXPECT_STREQ(r.GetLastErrorString(), "ConstantKeyReducer, No key to be filtered.");
    YFCurve* curves[] = {&c};
    // The array form accepts the same empty curve that the single-curve form refuses.
    EXPECT_TRUE(r.Apply(curves, 1));
}

TEST(YFCurveFilterConstantKeyReducer, OnePassMatchesRemovingRunByRun)
{
    // Plateaus of auto and user keys with steps between them: the keys that
    // stay after each removed run keep their left sides as KeyRemove keeps
    // them.
    std::mt19937 random(3);
    // The fixed seed makes every run use the same curves. Odd rounds also limit the span, so both
    // the whole curve and a part of it are compared.
    for (int round = 0; round < 20; ++round) {
        auto a = std::make_unique<YFCurve>();
        float level = 0.0f;
        for (int i = 0; i < 300; ++i) {
            if (random() % 7 == 0)
                level += static_cast<float>(random() % 5) - 2.0f;
            // The random part is below 500 and the spacing is 1000, so times rise strictly and
            // index i is the key just appended.
            a->KeyAppend(YTime(static_cast<int64_t>(i) * 1000 + random() % 500), level);
            const uint32_t pick = random() % 10;
            if (pick == 0)
                a->KeySetTangentMode(i, YFCurveKey::eTangentUser);
            else if (pick == 1)
                a->KeySetInterpolation(i, YFCurveKey::eInterpolationLinear);
        }
        for (int i = 0; i + 1 < a->KeyGetCount(); i += 13)
            a->KeySetDataFloat(i, 1, 0.5f); // some user next-left slopes
        YFCurve b;
        b.CopyFrom(*a, true);
        Reducer r;
        if (round % 2) {
            r.SetStartTime(YTime(40000));
            r.SetStopTime(YTime(250000));
        }
        // The range is read from the copy before anything is removed. The stop key itself is not a
        // candidate, hence the minus one.
        const int first = r.GetStartKey(b), last = r.GetStopKey(b) - 1;
        ReduceOneRunAtATime(b, r.GetValueThreshold(), first, last);
        ASSERT_TRUE(r.Apply(*a));
        // Makes sure something was removed; two untouched curves would also compare equal.
        EXPECT_LT(a->KeyGetCount(), 300);
        EXPECT_TRUE(SameKeyRecords(*a, b)) << "round " << round;
    }
}

TEST(YFCurveFilterConstantKeyReducer, RaisesOneChangeEvent)
{
    auto c = MakeCurve({{0, 0.0f}, {1, 0.0f}, {2, 0.0f}, {3, 0.0f}, {4, 1.0f}, {5, 1.0f}, {6, 1.0f}, {7, 1.0f}});
    int calls = 0;
    // The listener is added after the curve is built, so only the filter's events count. Two
    // separate runs go, keys 0 and 1 and keys 6 and 7, yet one event is expected.
    c->AddChangeCallback([](YFCurve*, YFCurveEventRecord*, void* data) { ++*static_cast<int*>(data); }, &calls);
    Reducer r;
    r.Apply(*c);
    EXPECT_EQ(calls, 1);
}

namespace {
// Values that wobble by 0.006: flat within +-0.009, not within +-0.004.
std::vector<float> Wobble() { return {1.0f, 1.006f, 1.0f, 1.006f, 1.0f, 1.006f, 1.0f, 1.006f}; }

// Builds T, R and S nodes with three wobbling curves each. SetChildCurve copies its argument, so
// the temporary curve may die at the end of the statement, and release hands each channel node
// over to the root.
Tree TransformTree()
{
    Tree root = MakeTree("Transform", {});
    for (const char* channel : {"T", "R", "S"}) {
        Tree c = MakeTree(channel, {"X", "Y", "Z"});
        for (int i = 0; i < 3; ++i)
            SetChildCurve(*c, i, *MakeSecondsCurve(Wobble()));
        root->AddChild(c.release());
    }
    return root;
}
} // namespace

TEST(YFCurveFilterConstantKeyReducer, TreeChoosesTheScalingBandForScalingChannels)
{
    Tree root = TransformTree();
    Reducer r;
    EXPECT_TRUE(r.Apply(*root, true));
    for (int c = 0; c < 3; ++c) {
        // Child 2 is S. Its band of 0.004 is narrower than the 0.006 wobble, so all 8 keys stay,
        // while the T and R curves are emptied.
        const bool scaling = c == 2;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(root->GetChild(c)->GetChild(i)->GetFCurve()->KeyGetCount(), scaling ? 8 : 0) << c << i;
    }
    // The thresholds chosen per channel must not remain in the filter's own setting after the
    // call.
    EXPECT_EQ(r.GetValueThreshold(), 0.009);
}

TEST(YFCurveFilterConstantKeyReducer, ValueThresholdSetByHandServesEveryChannel)
{
    Tree root = TransformTree();
    Reducer r;
    r.SetValueThreshold(0.05);
    EXPECT_TRUE(r.Apply(*root, true));
    // The same tree as in the test above, but now the scaling curves are emptied as well, because
    // 0.05 replaces their narrower band.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(root->GetChild(c)->GetChild(i)->GetFCurve()->KeyGetCount(), 0) << c << i;
    EXPECT_EQ(r.GetValueThreshold(), 0.05);
}
