#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "animation/YFCurveSettings.h"
#include "animation/filters/YFCurveLayerMerge.h"
#include "kernel/YMatrix.h"
#include "FilterTestCurves.h"
#include "FilterTestNodes.h"

using namespace filtertest;

namespace {

const int64_t kFrame = YTime::kTicksPerSecond / 30;
const int64_t kSecond = YTime::kTicksPerSecond;

// A channel node of the layer type with children X, Y, Z and a second layer
// (id 1); every curve of layer 0 holds `top` and every curve of layer 1
// `lower`, with keys at 0 and 1 s.
Tree Layered(int layerType, const float top[3], const float lower[3])
{
    Tree node = MakeTree("T", {"X", "Y", "Z"}, layerType);
    node->EnableLayers(true);
    node->AddLayer(1);
    YFCurveNode* layer = node->GetLayer();
    for (int i = 0; i < 3; ++i) {
        SetChildCurve(*node, i, *MakeCurve({{0, top[i]}, {kSecond, top[i]}}));
        SetChildCurve(*layer, i, *MakeCurve({{0, lower[i]}, {kSecond, lower[i]}}));
    }
    return node;
}

} // namespace

TEST(YFCurveLayerMerge, MergesTheLayersIntoTheBaseLayerAsTheReaderDoes)
{
    const float top[3] = {1, 0, 0}, lower[3] = {2, 0, 0};
    Tree node = Layered(YFCurveNode::eLayerAdditive0, top, lower);
    YFCurve& old = *node->GetChild(0)->GetFCurve();
    const float color[3] = {0.5f, 0.25f, 0.125f};
    old.SetColor(color);
    old.SetTag(42);
    YTime start, stop;
    ASSERT_TRUE(node->GetAnimationInterval(start, stop));
    MergeLayers(node.get(), nullptr, 0, eLayerMergeReplaceCurves, start, stop, GetCurveSamplingPeriod(), nullptr,
                nullptr, true, nullptr);
    const YFCurve& x = *node->GetChild(0)->GetFCurve();
    ASSERT_EQ(x.KeyGetCount(), 31);
    for (int k = 0; k < 31; ++k) {
        EXPECT_EQ(x.KeyGetTime(k).Get(), k * kFrame);
        EXPECT_EQ(x.KeyGetValue(k), 3.0f);
    }
    EXPECT_EQ(x.GetColor()[1], 0.25f);
    EXPECT_EQ(x.GetTag(), 42);
    ASSERT_NE(node->GetLayer(), nullptr); // the other layer stays
    EXPECT_EQ(node->GetLayer()->GetLayerId(), 1);
}

TEST(YFCurveLayerMerge, ScalingLayersMultiply)
{
    const float top[3] = {2, 1, 1}, lower[3] = {3, 1, 1};
    Tree node = Layered(YFCurveNode::eLayerScaling, top, lower);
    double v[3] = {1, 1, 1};
    EvaluateLayerChain(*node, v, YTime(0), nullptr);
    EXPECT_EQ(v[0], 6.0);
    double inverse[3];
    const double two[3] = {2, 4, 1};
    InvertLayerValues(*node, inverse, two);
    EXPECT_EQ(inverse[0], 0.5);
    EXPECT_EQ(inverse[1], 0.25);
    // Only the listed layers take part.
    const std::vector<int> ids = {1};
    double w[3] = {1, 1, 1};
    EvaluateLayerChain(*node, w, YTime(0), &ids);
    EXPECT_EQ(w[0], 3.0);
}

TEST(YFCurveLayerMerge, RotationsCombineAsMatrices)
{
    Tree node = MakeTree("R", {"X", "Y", "Z"}, YFCurveNode::eLayerRotation);
    const double a[3] = {90, 0, 0}, b[3] = {0, 90, 0};
    double out[3];
    CombineLayerValues(*node, out, a, b);
    YMathMatrix ra, rb, m;
    MatrixSetRotation(ra, 90, 0, 0);
    MatrixSetRotation(rb, 0, 90, 0);
    MatrixMult33(m, ra, rb);
    YMathVector3 e;
    MatrixToEulerXYZ(e, m);
    EXPECT_NEAR(out[0], e.x, 1e-9);
    EXPECT_NEAR(out[1], e.y, 1e-9);
    EXPECT_NEAR(out[2], e.z, 1e-9);
    // Combined with its inverse: no turn.
    double inverse[3], none[3];
    InvertLayerValues(*node, inverse, out);
    CombineLayerValues(*node, none, out, inverse);
    for (double angle : none)
        EXPECT_NEAR(angle, 0.0, 1e-9);

    Tree q = MakeTree("Q", {"X", "Y", "Z", "W"}, YFCurveNode::eLayerQuaternion);
    const double i[4] = {1, 0, 0, 0}, j[4] = {0, 1, 0, 0};
    double k[4];
    CombineLayerValues(*q, k, i, j); // i * j = k
    EXPECT_EQ(k[2], 1.0);
    EXPECT_EQ(k[0] + k[1] + k[3], 0.0);
}

TEST(YFCurveLayerMerge, TimeWarpSamplesTheWarpedTime)
{
    Tree node = MakeTree("T", {"X"});
    SetChildCurve(*node, 0, *MakeSecondsCurve({0.0f, 10.0f, 20.0f}));
    YFCurveNode* warp = YFCurveNode::Create("Warp", nullptr);
    warp->SetFCurve(MakeSecondsCurve({0.0f, 2.0f}).release(), true); // twice the time, in seconds
    ASSERT_TRUE(node->SetTimeWarp(warp));
    MergeLayers(node.get(), nullptr, 0, eLayerMergeReplaceCurves, YTime(0), YTime(kSecond), YTime(kSecond / 4),
                nullptr, nullptr, true, nullptr);
    EXPECT_EQ(Values(*node->GetChild(0)->GetFCurve()), (std::vector<float>{0.0f, 5.0f, 10.0f, 15.0f, 20.0f}));
}

TEST(YFCurveLayerMerge, TargetFlagsAndSource)
{
    const float top[3] = {1, 0, 0}, lower[3] = {2, 0, 0};
    // Into a target node; the layers are reset to their neutral value.
    Tree node = Layered(YFCurveNode::eLayerAdditive0, top, lower);
    Tree target = MakeTree("T", {"X", "Y", "Z"});
    MergeLayers(node.get(), nullptr, 0, eLayerMergeResetLayers, YTime(0), YTime(kSecond), YTime(kSecond / 2),
                target.get(), nullptr, false, nullptr);
    EXPECT_EQ(Values(*target->GetChild(0)->GetFCurve()), (std::vector<float>{3.0f, 3.0f, 3.0f}));
    EXPECT_EQ(node->GetChild(0)->GetFCurve()->Evaluate(YTime(kSecond / 2)), 0.0f);
    EXPECT_EQ(node->GetLayer()->GetChild(0)->GetFCurve()->Evaluate(YTime(kSecond / 2)), 0.0f);

    // Into layer 1 inside the span; the other listed layer leaves the chain.
    Tree second = Layered(YFCurveNode::eLayerAdditive0, top, lower);
    second->AddLayer(2);
    const std::vector<int> ids = {2};
    MergeLayers(second.get(), nullptr, 1, eLayerMergeIntoSpan, YTime(0), YTime(kSecond), YTime(kSecond / 2), nullptr,
                nullptr, false, nullptr);
    EXPECT_EQ(Values(*second->GetLayer()->GetChild(0)->GetFCurve()), (std::vector<float>{3.0f, 3.0f, 3.0f}));
    MergeLayers(second.get(), &ids, 1, eLayerMergeRemoveLayers, YTime(0), YTime(kSecond), YTime(kSecond / 2),
                nullptr, nullptr, false, nullptr);
    ASSERT_NE(second->GetLayer(), nullptr);
    EXPECT_EQ(second->GetLayer()->GetLayer(), nullptr);

    // With a source: the layer value that makes the node total the source.
    Tree third = Layered(YFCurveNode::eLayerAdditive0, top, lower);
    Tree source = MakeTree("T", {"X", "Y", "Z"});
    SetChildCurve(*source, 0, *MakeCurve({{0, 10.0f}}));
    std::vector<YFCurveNode*> below, above;
    CollectLayersAroundId(*third, nullptr, 0, below, above);
    EXPECT_TRUE(below.empty());
    ASSERT_EQ(above.size(), 1u);
    MergeLayers(third.get(), nullptr, 0, eLayerMergeReplaceCurves, YTime(0), YTime(kSecond), YTime(kSecond), nullptr,
                source.get(), false, nullptr);
    EXPECT_EQ(Values(*third->GetChild(0)->GetFCurve()), (std::vector<float>{8.0f, 8.0f}));
}

TEST(YFCurveLayerMerge, NothingForBadArguments)
{
    const float top[3] = {1, 0, 0}, lower[3] = {2, 0, 0};
    Tree node = Layered(YFCurveNode::eLayerAdditive0, top, lower);
    MergeLayers(nullptr, nullptr, 0, eLayerMergeReplaceCurves, YTime(0), YTime(kSecond), YTime(kFrame), nullptr,
                nullptr, false, nullptr);
    MergeLayers(node.get(), nullptr, 0, eLayerMergeReplaceCurves, YTime(0), YTime(kSecond), YTime(0), nullptr,
                nullptr, false, nullptr);
    MergeLayers(node.get(), nullptr, 0, eLayerMergeReplaceCurves, YTime(kSecond), YTime(0), YTime(kFrame), nullptr,
                nullptr, false, nullptr);
    EXPECT_EQ(node->GetChild(0)->GetFCurve()->KeyGetCount(), 2);
}

TEST(YFCurveLayerMerge, ImportRotationFilterFollowsTheSetting)
{
    auto make = [] {
        Tree r = MakeTree("R", {"X", "Y", "Z"}, YFCurveNode::eLayerRotation);
        SetChildCurve(*r, 0, *MakeSecondsCurve({350.0f, 355.0f}));
        SetChildCurve(*r, 1, *MakeSecondsCurve({0.0f, 0.0f}));
        SetChildCurve(*r, 2, *MakeSecondsCurve({0.0f, 0.0f}));
        return r;
    };
    Tree none = make();
    SetImportRotationFilter(0);
    ApplyImportRotationFilter(*none, YTime(YTime::kMinusInfinite), YTime(YTime::kInfinite));
    EXPECT_EQ(Values(*none->GetChild(0)->GetFCurve()), (std::vector<float>{350.0f, 355.0f}));
    Tree unrolled = make();
    SetImportRotationFilter(2);
    ApplyImportRotationFilter(*unrolled, YTime(YTime::kMinusInfinite), YTime(YTime::kInfinite));
    EXPECT_EQ(Values(*unrolled->GetChild(0)->GetFCurve()), (std::vector<float>{-10.0f, -5.0f}));
}

TEST(YFCurveLayerMerge, AimRotation)
{
    YVector4 out;
    EXPECT_TRUE(AimRotation(YVector4(1, 1, 1), YVector4(2, 1, 1), YVector4(1, 2, 1), out));
    EXPECT_NEAR(out.x, 0.0, 1e-9);
    EXPECT_NEAR(out.y, 0.0, 1e-9);
    EXPECT_NEAR(out.z, 90.0, 1e-9);
    AimRotation(YVector4(), YVector4(1, 0, 0), YVector4(2, 0, 0), out);
    EXPECT_EQ(out.x + out.y + out.z, 0.0);
    AimRotation(YVector4(), YVector4(1, 0, 0), YVector4(-1, 0, 0), out);
    EXPECT_EQ(out.y, 180.0);
}

TEST(YFCurveLayerMerge, SnappingKeepsTheLayerKeyTimes)
{
    const float none[3] = {0, 0, 0};
    Tree node = Layered(YFCurveNode::eLayerAdditive0, none, none);
    SetChildCurve(*node, 0, *MakeCurve({{0, 0.0f}, {kSecond, 1.0f}}));
    SetChildCurve(*node->GetLayer(), 0, *MakeCurve({{0, 0.0f}, {kSecond / 2, 0.0f}, {kSecond, 0.0f}}));
    YLayerMergeOptions options;
    options.mSnapToKeys = true;
    MergeLayers(node.get(), nullptr, 0, eLayerMergeReplaceCurves, YTime(0), YTime(kSecond), YTime(kFrame), nullptr,
                nullptr, false, &options);
    const YFCurve& x = *node->GetChild(0)->GetFCurve();
    EXPECT_EQ(Times(x), (std::vector<int64_t>{0, kSecond / 2, kSecond}));
    EXPECT_NEAR(x.KeyGetValue(1), 0.5, 1e-6);
    EXPECT_NE(x.KeyGetTangentMode(1), uint32_t(YFCurveKey::eTangentBreak)); // a straight line needs no fit

    // Every sample kept: the grid and the times a window around each key.
    Tree all = Layered(YFCurveNode::eLayerAdditive0, none, none);
    SetChildCurve(*all, 0, *MakeCurve({{0, 0.0f}, {kSecond, 1.0f}}));
    SetChildCurve(*all->GetLayer(), 0, *MakeCurve({{0, 0.0f}, {kSecond / 2, 0.0f}, {kSecond, 0.0f}}));
    options.mKeepAllSamples = true;
    MergeLayers(all.get(), nullptr, 0, eLayerMergeReplaceCurves, YTime(0), YTime(kSecond), YTime(kFrame), nullptr,
                nullptr, false, &options);
    const std::vector<int64_t> times = Times(*all->GetChild(0)->GetFCurve());
    EXPECT_EQ(times.size(), 35u);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_TRUE(std::adjacent_find(times.begin(), times.end()) == times.end());
}

TEST(YFCurveLayerMerge, SnappedKeysAreFittedAndRefined)
{
    // A user segment that rises and falls between two keys of value 0.
    auto bump = MakeCurve({{0, 0.0f}, {kSecond, 0.0f}}, YFCurveKey::eInterpolationCubic);
    bump->KeySetTangentMode(0, YFCurveKey::eTangentUser);
    bump->KeySetTangentMode(1, YFCurveKey::eTangentUser);
    bump->KeySetDataFloat(0, 0, 8.0f);  // leaves rising
    bump->KeySetDataFloat(0, 1, -8.0f); // arrives falling
    const float none[3] = {0, 0, 0};
    for (bool fit : {true, false}) {
        Tree node = Layered(YFCurveNode::eLayerAdditive0, none, none);
        SetChildCurve(*node, 0, *bump);
        YLayerMergeOptions options;
        options.mSnapToKeys = true;
        options.mFitTangents = options.mFitRefinedTangents = fit;
        MergeLayers(node.get(), nullptr, 0, eLayerMergeReplaceCurves, YTime(0), YTime(kSecond), YTime(kFrame),
                    nullptr, nullptr, false, &options);
        YFCurve& x = *node->GetChild(0)->GetFCurve();
        if (fit) {
            // The fitted slopes carry the bump between the two keys.
            EXPECT_EQ(x.KeyGetCount(), 2);
            EXPECT_EQ(x.KeyGetTangentMode(0), uint32_t(YFCurveKey::eTangentBreak));
        } else {
            // Flat auto keys miss it: refinement inserts keys.
            EXPECT_GT(x.KeyGetCount(), 2);
        }
        EXPECT_NEAR(x.Evaluate(Seconds(0.5)), bump->Evaluate(Seconds(0.5)), 0.25) << fit;
    }
}

TEST(YFCurveLayerMerge, ScalingLayersMergeIntoTheirProduct)
{
    const float top[3] = {2, 1, 1}, lower[3] = {3, 1, 1};
    Tree node = Layered(YFCurveNode::eLayerScaling, top, lower);
    MergeLayers(node.get(), nullptr, 0, eLayerMergeReplaceCurves, YTime(0), YTime(kSecond), GetCurveSamplingPeriod(),
                nullptr, nullptr, true, nullptr);
    const YFCurve& x = *node->GetChild(0)->GetFCurve();
    ASSERT_EQ(x.KeyGetCount(), 31);
    for (int k = 0; k < 31; ++k)
        EXPECT_EQ(x.KeyGetValue(k), 6.0f) << k;
    EXPECT_EQ(node->GetChild(1)->GetFCurve()->KeyGetValue(15), 1.0f);
}

// Worked by hand: the lower layer turns first. (0, 90, 0) takes X to -Z, Y to
// Y and Z to X; (90, 0, 0) then takes -Z to Y, Y to Z and X to X: in all X to
// Y, Y to Z, Z to X, which is (90, 0, 0) followed by (0, 0, 90). Turning by
// (90, 0, 0) first would take X to -Z instead.
TEST(YFCurveLayerMerge, RotationLayersTurnByTheLowerLayerFirst)
{
    const double own[3] = {90, 0, 0}, lower[3] = {0, 90, 0};
    Tree r = MakeTree("R", {"X", "Y", "Z"}, YFCurveNode::eLayerRotation);
    double out[3];
    CombineLayerValues(*r, out, own, lower);
    EXPECT_NEAR(out[0], 90.0, 1e-9);
    EXPECT_NEAR(out[1], 0.0, 1e-9);
    EXPECT_NEAR(out[2], 90.0, 1e-9);

    // The merge keys what the layered node evaluates to.
    const float ownKeys[3] = {90, 0, 0}, lowerKeys[3] = {0, 90, 0};
    Tree node = Layered(YFCurveNode::eLayerRotation, ownKeys, lowerKeys);
    double evaluated[3];
    node->Evaluate(evaluated, YTime(kSecond / 2));
    MergeLayers(node.get(), nullptr, 0, eLayerMergeReplaceCurves, YTime(0), YTime(kSecond), GetCurveSamplingPeriod(),
                nullptr, nullptr, true, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(evaluated[i], out[i], 1e-4) << i;
        EXPECT_NEAR(node->GetChild(i)->GetFCurve()->KeyGetValue(15), out[i], 1e-4) << i;
    }
}

// Removing layers without a list removes every layer below the top: the top
// then holds the whole animation on its own.
TEST(YFCurveLayerMerge, RemovingWithoutAListFlattensTheChain)
{
    const float top[3] = {1, 0, 0}, lower[3] = {2, 0, 0};
    Tree node = Layered(YFCurveNode::eLayerAdditive0, top, lower);
    node->AddLayer(2);
    MergeLayers(node.get(), nullptr, 0, eLayerMergeRemoveLayers | eLayerMergeReplaceCurves, YTime(0), YTime(kSecond),
                YTime(kSecond / 2), nullptr, nullptr, false, nullptr);
    EXPECT_EQ(node->GetLayer(), nullptr);
    EXPECT_EQ(Values(*node->GetChild(0)->GetFCurve()), (std::vector<float>{3.0f, 3.0f, 3.0f}));
}

TEST(YFCurveLayerMerge, DamagedShapesAndSpansChangeNothing)
{
    const float top[3] = {1, 0, 0}, lower[3] = {2, 0, 0};
    auto addChannels = [](YFCurveNode& to, int count) {
        for (int i = 0; i < count; ++i) {
            YFCurveNode* c = YFCurveNode::Create("E", nullptr);
            c->SetFCurve(new YFCurve, true);
            to.AddChild(c);
        }
    };
    // A layer with more channels than its node: it counts as neutral.
    Tree wide = Layered(YFCurveNode::eLayerAdditive0, top, lower);
    addChannels(*wide->GetLayer(), 20);
    MergeLayers(wide.get(), nullptr, 0, eLayerMergeReplaceCurves, YTime(0), YTime(kSecond), YTime(kSecond / 2),
                nullptr, nullptr, false, nullptr);
    EXPECT_EQ(Values(*wide->GetChild(0)->GetFCurve()), (std::vector<float>{1.0f, 1.0f, 1.0f}));

    // A channel with a sub-tree of its own: not one value per channel.
    Tree deep = Layered(YFCurveNode::eLayerAdditive0, top, lower);
    addChannels(*deep->GetChild(2), 20);
    MergeLayers(deep.get(), nullptr, 0, eLayerMergeReplaceCurves, YTime(0), YTime(kSecond), YTime(kSecond / 2),
                nullptr, nullptr, false, nullptr);
    EXPECT_EQ(deep->GetChild(0)->GetFCurve()->KeyGetCount(), 2);

    // Layer values of a node with more channels than the merge handles: the
    // chain leaves them as they are, the extraction answers the total.
    Tree many = MakeTree("Many", {}, YFCurveNode::eLayerAdditive0);
    addChannels(*many, 20);
    std::vector<double> values(20, 0.5), out(20, 0.0);
    EvaluateLayerChain(*many, values.data(), YTime(0), nullptr);
    EXPECT_EQ(values, std::vector<double>(20, 0.5));
    ExtractLayerValue(*many, out.data(), values.data(), YTime(0), {many.get()}, {}, nullptr);
    EXPECT_EQ(out, values);

    // A span of more samples than a curve can hold.
    Tree node = Layered(YFCurveNode::eLayerAdditive0, top, lower);
    MergeLayers(node.get(), nullptr, 0, eLayerMergeReplaceCurves, YTime(YTime::kMinusInfinite),
                YTime(YTime::kInfinite), YTime(kFrame), nullptr, nullptr, false, nullptr);
    MergeLayers(node.get(), nullptr, 0, eLayerMergeReplaceCurves, YTime(0), YTime(YTime::kInfinite), YTime(kFrame),
                nullptr, nullptr, false, nullptr);
    EXPECT_EQ(node->GetChild(0)->GetFCurve()->KeyGetCount(), 2);
}
