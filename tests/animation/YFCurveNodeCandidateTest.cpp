// Candidate values: specific and total candidates, the inverse layer
// combination of every layer type, keying, resets and snapshots.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurveNode.h"
#include "kernel/YMatrix.h"
#include "kernel/YRotation.h"
#include "object/YDataType.h"

namespace {

// Builds small curve-node trees, sets trial values on them at one time, and checks what evaluation
// answers then and elsewhere. A specific candidate states what one layer's channels should hold; a
// total states what the whole stack should give, and the layer's share is worked out from it by
// undoing the other layers. The tests read results through Eval, with candidates on to see held
// values and off to see what the curves and keys give alone. The order of calls matters: an
// evaluation with candidates on can itself leave a total held, and keying or resetting ends it.
constexpr int64_t kSecond = YTime::kTicksPerSecond;
// Plays two parts here: passed to KeyCandidate it means that no time is given, so the held total's
// time is used, and as a curve's cache time it means that nothing is cached.
const YTime kNoTime(YTime::kInfinite);

using NodePtr = YFCurveNodePtr;

// Puts key i at i seconds with linear interpolation, so expected values can be read off by eye:
// keys 0, 1, 2 give 1.5 at 1.5 s. An empty list leaves a curve without keys, which answers its
// no-key value at all times.
NodePtr KeyedLeaf(int layerType, std::vector<float> keys)
{
    NodePtr node(YFCurveNode::Create("v", nullptr, layerType));
    YFCurve* curve = YFCurve::Create();
    for (size_t i = 0; i < keys.size(); ++i)
        curve->KeyAppend(YTime(int64_t(i) * kSecond), keys[i]);
    curve->KeySetInterpolationAll(false, YFCurveKey::eInterpolationLinear);
    node->SetFCurve(curve, false);
    return node;
}

// The three values become defaults of unkeyed curves, so no key exists until a test appends one. A
// test that appends keys to the channels thereby hides these defaults.
NodePtr Triple(const char* type, double x, double y, double z)
{
    NodePtr node(YFCurveNode::CreateForDataType(YDataType::Find(type), type));
    node->EnsureFCurves();
    const double v[3] = {x, y, z};
    node->SetDefaultValues(v);
    return node;
}

// Returns just the values that were written, so the size of the result is itself something to
// check: a quaternion node has four channels but answers three angles. With useCandidates false
// the held values are passed over and only the curves speak.
std::vector<double> Eval(YFCurveNode* node, YTime time, bool useCandidates = true)
{
    // The buffer is sized before the number of written values is known, with four to spare; the
    // end pointer then gives the true count.
    std::vector<double> values(static_cast<size_t>(node->GetValueCount()) + 4);
    double* end = node->EvaluateEx(values.data(), time, nullptr, useCandidates);
    values.resize(static_cast<size_t>(end - values.data()));
    return values;
}

TEST(YFCurveNodeCandidates, SpecificCandidateAnswersAtItsTimeOnly)
{
    NodePtr leaf = KeyedLeaf(1, {0, 1, 2});
    const double five = 5;
    // The setter returns the position after the last value it consumed, so a caller can walk one
    // array through several nodes. For a single curve that is one value on.
    EXPECT_EQ(leaf->SetSpecificCandidate(YTime(kSecond / 2), &five, 0), &five + 1);
    // The keys alone would give 0.5 here. One second later the candidate no longer applies and the
    // line between keys 1 and 2 gives 1.5.
    EXPECT_DOUBLE_EQ(Eval(leaf.get(), YTime(kSecond / 2))[0], 5.0);
    EXPECT_NEAR(Eval(leaf.get(), YTime(kSecond + kSecond / 2))[0], 1.5, 1e-6);
    EXPECT_EQ(leaf->GetFCurve()->KeyGetCount(), 3);
    EXPECT_FLOAT_EQ(leaf->GetFCurve()->KeyGetValue(0), 0.0f);
}

TEST(YFCurveNodeCandidates, SpecificCandidateOfAnUnkeyedCurveIsItsNoKeyValue)
{
    NodePtr leaf = KeyedLeaf(1, {});
    const double five = 5;
    leaf->SetSpecificCandidate(YTime(kSecond), &five, 0);
    EXPECT_FLOAT_EQ(leaf->GetFCurve()->GetValue(), 5.0f);
    // Candidates are off and the time is eight seconds away from the candidate's, so the 5 can
    // only come from the curve's own no-key value.
    EXPECT_DOUBLE_EQ(Eval(leaf.get(), YTime(9 * kSecond), false)[0], 5.0);
}

TEST(YFCurveNodeCandidates, SpecificCandidateMakesItsLayer)
{
    NodePtr t = Triple("Lcl Translation", 1, 2, 3);
    const double values[3] = {7, 8, 9};
    // Nothing has called AddLayer: setting the candidate creates layer 2 itself.
    EXPECT_EQ(t->SetSpecificCandidate(YTime(kSecond), values, 2), values + 3);
    YFCurveNode* two = t->FindLayer(2);
    ASSERT_NE(two, nullptr);
    YFCurve* x = two->GetChild(0)->GetFCurve();
    EXPECT_EQ(x->GetCacheTime(), YTime(kSecond));
    EXPECT_FLOAT_EQ(x->GetCacheValue(), 7.0f);
    // Unkeyed layer curves take the value as no-key value too.
    EXPECT_FLOAT_EQ(x->GetValue(), 7.0f);
    // GetCandidate reports in two ways: the returned pointer is the caller's buffer when the layer
    // has a candidate and null when it has none, while the buffer is filled in both cases.
    double got[3];
    YTime when;
    EXPECT_EQ(t->GetCandidate(got, when, 2), got);
    EXPECT_EQ(when, YTime(kSecond));
    EXPECT_DOUBLE_EQ(got[2], 9.0);
    // A layer that does not exist answers the neutral values.
    EXPECT_EQ(t->GetCandidate(got, when, 1), nullptr);
    EXPECT_DOUBLE_EQ(got[0], 0.0);
}

TEST(YFCurveNodeCandidates, ComputeLayerValueAdditiveAndScaling)
{
    NodePtr add = KeyedLeaf(1, {});
    add->GetFCurve()->SetValue(3.0f);
    add->AddLayer(1);
    const double wanted = 10;
    double out = 0;
    // Additive layers are undone by subtraction: the base gives 3 and 10 is wanted, so layer 1
    // must hold 10 - 3 = 7.
    EXPECT_TRUE(add->ComputeLayerValue(&out, &wanted, YTime(0), 1));
    EXPECT_DOUBLE_EQ(out, 7.0);

    NodePtr scale = KeyedLeaf(3, {});
    scale->GetFCurve()->SetValue(2.0f);
    scale->AddLayer(1);
    const double eight = 8;
    // Scaling layers multiply, so the base is divided out: 8 / 2 = 4.
    EXPECT_TRUE(scale->ComputeLayerValue(&out, &eight, YTime(0), 1));
    EXPECT_DOUBLE_EQ(out, 4.0);
}

TEST(YFCurveNodeCandidates, ScalingBesideAZeroLayerKeepsTheLayerValue)
{
    NodePtr scale = KeyedLeaf(3, {});
    scale->GetFCurve()->SetValue(0.0f);
    scale->AddLayer(1);
    scale->FindLayer(1)->GetFCurve()->SetValue(1.5f);
    const double wanted = 8;
    // Starts at a value that is neither the layer's 1.5 nor the wanted 8, so the check below
    // proves that the output is written even when the call returns false.
    double out = -1;
    // With a base of 0 the product is 0 whatever layer 1 holds, so no value reaches 8. The call
    // reports this and hands back the layer's present 1.5 in place of a division by zero.
    EXPECT_FALSE(scale->ComputeLayerValue(&out, &wanted, YTime(0), 1));
    EXPECT_DOUBLE_EQ(out, 1.5);
    EXPECT_TRUE(std::isfinite(out));
}

TEST(YFCurveNodeCandidates, ComputeLayerValueInvertsRotationStacks)
{
    NodePtr r = Triple("Lcl Rotation", 30, 0, 0);
    r->SetRotationOrder(4);
    r->AddLayer(1);
    r->AddLayer(2);
    const double below[3] = {0, 20, 0};
    // Layer 1 is solved for while it lies between a turned base and a turned layer 2. Rotations do
    // not commute, so both neighbours must be undone, each on its proper side; swapping the sides
    // would give another turn.
    r->FindLayer(2)->SetDefaultValues(below);
    const double wanted[3] = {10, 40, -25};
    double layer[3];
    ASSERT_TRUE(r->ComputeLayerValue(layer, wanted, YTime(0), 1));
    r->FindLayer(1)->SetDefaultValues(layer);
    const std::vector<double> got = Eval(r.get(), YTime(0), false);
    // The matrices are compared and not the angles, because different Euler triples can stand for
    // the same rotation.
    YMathMatrix a, b;
    const YRotationOrder order(4);
    order.EulerToMatrix(a, YMathVector3(got[0], got[1], got[2]));
    order.EulerToMatrix(b, YMathVector3(wanted[0], wanted[1], wanted[2]));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(a[i][j], b[i][j], 1e-9);
}

TEST(YFCurveNodeCandidates, ComputeLayerValueInvertsQuaternionStacks)
{
    NodePtr q = Triple("Lcl Rotation", 0, 0, 0);
    q->SetLayerType(4);
    const double h = std::sqrt(0.5);
    // Components are in the order x, y, z, w. A turn by an angle has the sine of half of it on its
    // axis and the cosine in w, so 90 degrees gives sin 45 = cos 45 = h; this one is about X, and
    // layer 2 below turns about Y.
    const double own[4] = {h, 0, 0, h};
    q->SetDefaultValues(own);
    q->AddLayer(1);
    q->AddLayer(2);
    const double bottom[4] = {0, h, 0, h};
    q->FindLayer(2)->SetDefaultValues(bottom);
    // The wanted turn: 90 degrees about Z.
    const double wanted[4] = {0, 0, h, h};
    double layer[4];
    ASSERT_TRUE(q->ComputeLayerValue(layer, wanted, YTime(0), 1));
    q->FindLayer(1)->SetDefaultValues(layer);
    const std::vector<double> got = Eval(q.get(), YTime(0), false);
    // Four components go in, but evaluation answers with three Euler angles in degrees.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NEAR(got[0], 0, 1e-6);
    EXPECT_NEAR(got[1], 0, 1e-6);
    EXPECT_NEAR(got[2], 90, 1e-6);
    // The same turn written with the opposite sign is first brought to the
    // side of the node's own channels (w > 0): the layer values come out
    // the same, not negated.
    const double opposite[4] = {0, 0, -h, -h};
    // A quaternion and its negative describe the same rotation, but keys of opposite sign would
    // make the components swing through zero between them, hence the comparison component by
    // component.
    double again[4];
    ASSERT_TRUE(q->ComputeLayerValue(again, opposite, YTime(0), 1));
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(again[i], layer[i], 1e-12) << i;
}

TEST(YFCurveNodeCandidates, TotalCandidateIsHeldAndKeyedIntoALayer)
{
    NodePtr t = Triple("Lcl Translation", 0, 0, 0);
    for (int c = 0; c < 3; ++c) {
        // The base is keyed at 1 throughout, so at 1 s it gives 1 and the total must be reached by
        // a layer.
        t->GetChild(c)->GetFCurve()->KeyAppend(YTime(0), 1.0f);
        t->GetChild(c)->GetFCurve()->KeyAppend(YTime(2 * kSecond), 1.0f);
    }
    t->AddLayer(1);
    const double wanted[3] = {4, 5, 6};
    EXPECT_EQ(t->SetTotalCandidate(YTime(kSecond), wanted, 0), wanted + 3);
    EXPECT_TRUE(t->HasTotalCandidate());
    EXPECT_EQ(Eval(t.get(), YTime(kSecond)), (std::vector<double>{4, 5, 6}));
    double held[4];
    // The returned pointer again marks the end, so the difference is the number of values held.
    EXPECT_EQ(t->GetTotalCandidate(held) - held, 3);

    int hint = 0;
    // No time is passed, so the key lands at the held total's time, 1 s. Keying also ends the held
    // total: from here the result must come from the keys.
    t->KeyCandidate(&hint, 1, nullptr, false, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto, false,
                    true, kNoTime, 0.0);
    EXPECT_FALSE(t->HasTotalCandidate());
    YFCurve* layerX = t->FindLayer(1)->GetChild(0)->GetFCurve();
    ASSERT_EQ(layerX->KeyGetCount(), 1);
    EXPECT_EQ(layerX->KeyGetTime(0), YTime(kSecond));
    // Layer 1 gets the difference and not the total: 4 wanted less the base's 1 is 3.
    EXPECT_FLOAT_EQ(layerX->KeyGetValue(0), 3.0f);
    // Candidates are off, so the sum of base and layer keys is what gives 4, 5, 6.
    EXPECT_EQ(Eval(t.get(), YTime(kSecond), false), (std::vector<double>{4, 5, 6}));
}

TEST(YFCurveNodeCandidates, UnkeyedChannelsReachTheTotalWithoutKeys)
{
    NodePtr t = Triple("Lcl Translation", 1, 1, 1);
    const double wanted[3] = {4, 5, 6};
    // Layer 1 is created by this call, and as its curves have no keys its share goes straight into
    // their no-key values: for Z, 6 - 1 = 5.
    t->SetTotalCandidate(YTime(kSecond), wanted, 1);
    ASSERT_NE(t->FindLayer(1), nullptr);
    EXPECT_FLOAT_EQ(t->FindLayer(1)->GetChild(2)->GetFCurve()->GetValue(), 5.0f);
    // Drops whatever is held, so the evaluation at another time below shows that the total has
    // become part of the curves.
    t->ResetCandidates(0, true);
    EXPECT_EQ(Eval(t.get(), YTime(7 * kSecond), false), (std::vector<double>{4, 5, 6}));
}

TEST(YFCurveNodeCandidates, ATotalOverMoreThanFourChannelsIsHeldByTheChannels)
{
    // Six keyed channels: the node cannot hold six values, so each channel
    // holds its own and evaluation at that time answers all six.
    NodePtr node(YFCurveNode::Create("six", nullptr, 1));
    // Each channel is keyed at -1, so the value at 2 s shows whether a total leaks past its own
    // time.
    for (int i = 0; i < 6; ++i)
        node->FindOrCreate(("c" + std::to_string(i)).c_str(), true)->GetFCurve()->KeyAppend(YTime(0), -1.0f);
    const double wanted[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(node->SetTotalCandidate(YTime(kSecond), wanted, 0), wanted + 6);
    EXPECT_FALSE(node->HasTotalCandidate());
    EXPECT_TRUE(node->GetChild(5)->HasTotalCandidate());
    EXPECT_EQ(Eval(node.get(), YTime(kSecond)), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Eval(node.get(), YTime(2 * kSecond)), (std::vector<double>(6, -1.0)));
}

TEST(YFCurveNodeCandidates, ResolveNeedsAHeldTotal)
{
    NodePtr t = Triple("Lcl Translation", 1, 2, 3);
    t->AddLayer(1);
    // No total is held yet, so this must change nothing: the layer's curves stay without a cached
    // value.
    t->ResolveTotalCandidate(1);
    EXPECT_EQ(t->GetSpecificCandidateMethod(), 1);
    EXPECT_EQ(t->FindLayer(1)->GetChild(0)->GetFCurve()->GetCacheTime(), kNoTime);
    // The keys override the defaults 1, 2, 3, so the base gives 1 on all channels and each layer
    // share becomes 3 - 1 = 2.
    for (int c = 0; c < 3; ++c)
        t->GetChild(c)->GetFCurve()->KeyAppend(YTime(0), 1.0f);
    const double wanted[3] = {3, 3, 3};
    t->SetTotalCandidate(YTime(kSecond), wanted, 0);
    t->ResolveTotalCandidate(1);
    EXPECT_EQ(t->GetSpecificCandidateMethod(), 3);
    EXPECT_EQ(t->GetTotalCandidateMethod(), 2);
    YFCurve* x = t->FindLayer(1)->GetChild(0)->GetFCurve();
    EXPECT_EQ(x->GetCacheTime(), YTime(kSecond));
    EXPECT_FLOAT_EQ(x->GetCacheValue(), 2.0f);
}

TEST(YFCurveNodeCandidates, HeldTimesAreWarpedOnce)
{
    // A warp that runs at half speed: at 4 s the channel is at 2 s.
    NodePtr t = Triple("Lcl Translation", 0, 0, 0);
    for (int c = 0; c < 3; ++c)
        t->GetChild(c)->GetFCurve()->KeyAppend(YTime(0), 1.0f);
    YFCurveNode* warp = YFCurveNode::Create("warp", nullptr);
    YFCurve* half = YFCurve::Create();
    half->KeyAppend(YTime(0), 0.0f);
    // Warp curves are valued in seconds: 10 s maps to 5, so 4 s maps to 2.
    half->KeyAppend(YTime(10 * kSecond), 5.0f);
    half->KeySetInterpolationAll(false, YFCurveKey::eInterpolationLinear);
    warp->SetFCurve(half, false);
    t->SetTimeWarp(warp);
    t->AddLayer(1);
    const double wanted[3] = {3, 3, 3};
    t->SetTotalCandidate(YTime(4 * kSecond), wanted, 0);
    double held[4];
    YTime heldTime;
    t->GetTotalCandidateState(held, heldTime);
    // The held time is already the warped one. Resolving and keying below must use it as it
    // stands; warping it a second time would put the cached value and the key at 1 s.
    EXPECT_EQ(heldTime, YTime(2 * kSecond));
    t->ResolveTotalCandidate(1);
    EXPECT_EQ(t->FindLayer(1)->GetChild(0)->GetFCurve()->GetCacheTime(), YTime(2 * kSecond));
    int hint = 0;
    t->KeyCandidate(&hint, 1, nullptr, false, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto, false,
                    true, kNoTime, 0.0);
    YFCurve* layerX = t->FindLayer(1)->GetChild(0)->GetFCurve();
    ASSERT_EQ(layerX->KeyGetCount(), 1);
    EXPECT_EQ(layerX->KeyGetTime(0), YTime(2 * kSecond));
    EXPECT_FLOAT_EQ(layerX->KeyGetValue(0), 2.0f);
}

TEST(YFCurveNodeCandidates, AChildHoldsItsTotalAtItsOwnWarpedTime)
{
    // "X" runs on a warp that always answers 2 s: evaluated alone at 1 s it
    // is asked at 2 s, and the total handed down from its parent answers there.
    NodePtr t = Triple("Lcl Translation", 0, 0, 0);
    for (int c = 0; c < 3; ++c)
        t->GetChild(c)->GetFCurve()->KeyAppend(YTime(0), 1.0f);
    YFCurveNode* warp = YFCurveNode::Create("warp", nullptr);
    warp->SetFCurve(YFCurve::Create(), false);
    // Without keys the warp answers its no-key value at every time, which is 2 seconds.
    warp->GetFCurve()->SetValue(2.0f);
    YFCurveNode* x = t->GetChild(0);
    ASSERT_TRUE(x->SetTimeWarp(warp));
    const double wanted[3] = {5, 6, 7};
    t->SetTotalCandidate(YTime(kSecond), wanted, 0);
    double held[4];
    YTime heldTime;
    t->GetTotalCandidateState(held, heldTime);
    EXPECT_EQ(heldTime, YTime(kSecond));
    // The same total is held at two times: the parent, which has no warp, keeps 1 s, while X keeps
    // 2 s. If X held it at 1 s, evaluating X alone at 1 s would be asked at 2 s and miss it.
    x->GetTotalCandidateState(held, heldTime);
    EXPECT_EQ(heldTime, YTime(2 * kSecond));
    EXPECT_DOUBLE_EQ(Eval(x, YTime(kSecond))[0], 5.0);
    EXPECT_DOUBLE_EQ(Eval(t->GetChild(1), YTime(kSecond))[0], 6.0);
}

TEST(YFCurveNodeCandidates, KeyingALayerWiderThanItsBaseStaysInBounds)
{
    // A layer whose first channel grew forty sub-channels: every scratch
    // array is sized from the widest node of the chain.
    NodePtr r = Triple("Lcl Rotation", 10, 20, 30);
    r->AddLayer(1);
    YFCurveNode* wide = r->FindLayer(1)->GetChild(0);
    for (int i = 0; i < 40; ++i)
        wide->FindOrCreate(("c" + std::to_string(i)).c_str(), true);
    int hint = 0;
    // The calls themselves are the test: a scratch array sized from the three-channel base would
    // be written past its end. The fourth argument differs between the two, so both the computed
    // and the neutral keying run over the wide layer.
    r->KeyCandidate(&hint, 1, nullptr, false, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto, false, true,
                    YTime(kSecond), 0.0);
    r->KeyCandidate(&hint, 1, nullptr, true, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto, false, true,
                    YTime(kSecond), 0.0);
    EXPECT_FALSE(r->HasTotalCandidate());
}

TEST(YFCurveNodeCandidates, KeyingAQuaternionTopWithNestedChannelsStaysInBounds)
{
    // The one-layer evaluation of a quaternion top writes every channel
    // curve, not its three angles: the scratch arrays must hold them all.
    NodePtr q(YFCurveNode::Create("q", nullptr, YFCurveNode::eLayerQuaternion));
    for (const char* name : {"X", "Y", "Z", "W"})
        q->FindOrCreate(name, true);
    YFCurveNode* x = q->GetChild(0);
    for (int i = 0; i < 40; ++i)
        x->FindOrCreate(("c" + std::to_string(i)).c_str(), true);
    std::vector<double> all(100);
    const int written = static_cast<int>(q->EvaluateLayer(all.data(), YTime(0), 0) - all.data());
    // Four channel curves and the forty below X.
    EXPECT_EQ(written, 44);
    // Callers size their buffers by GetValueCount, as Eval does, so it must not be less than what
    // one layer can write.
    EXPECT_GE(q->GetValueCount(), written);
    int hint = 0;
    q->KeyCandidate(&hint, 0, nullptr, false, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto, false, true,
                    YTime(kSecond), 0.0);
    EXPECT_FALSE(q->HasTotalCandidate());
}

TEST(YFCurveNodeCandidates, KeyedRotationLayerStaysNextToItsAngles)
{
    // Layer 1 stands at (0, 0, 350) over a base at rest; a total of
    // (0, 0, -5) asks the layer for the turn -5, which is keyed as 355,
    // next to the layer's present 350.
    NodePtr r = Triple("Lcl Rotation", 0, 0, 0);
    for (int c = 0; c < 3; ++c)
        r->GetChild(c)->GetFCurve()->KeyAppend(YTime(0), 0.0f);
    r->AddLayer(1);
    const double present[3] = {0, 0, 350};
    r->FindLayer(1)->SetDefaultValues(present);
    const double wanted[3] = {0, 0, -5};
    // The total is aimed at layer 1, and the key below takes its time from it.
    r->SetTotalCandidate(YTime(kSecond), wanted, 1);
    int hint = 0;
    r->KeyCandidate(&hint, 1, nullptr, false, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto, false, true,
                    kNoTime, 0.0);
    YFCurve* z = r->FindLayer(1)->GetChild(2)->GetFCurve();
    ASSERT_EQ(z->KeyGetCount(), 1);
    EXPECT_EQ(z->KeyGetTime(0), YTime(kSecond));
    // -5 and 355 are the same turn, but -5 lies 355 degrees from the present 350 and 355 only 5,
    // so the nearer one is keyed to avoid a full spin.
    EXPECT_NEAR(z->KeyGetValue(0), 355.0f, 1e-4);
}

TEST(YFCurveNodeCandidates, KeyingAnEvaluatedQuaternionKeepsItsTurn)
{
    // The channels stand at 90 degrees about X; after an evaluation the node
    // holds that turn and its channel curves cache their components. Keying
    // a new layer there keys the identity, so the node keeps its turn.
    NodePtr q = Triple("Lcl Rotation", 0, 0, 0);
    q->SetLayerType(YFCurveNode::eLayerQuaternion);
    const double h = std::sqrt(0.5);
    const double own[4] = {h, 0, 0, h};
    q->SetDefaultValues(own);
    // Evaluated with candidates on for a purpose: this is what leaves the turn held on the node
    // and the components cached in its curves.
    EXPECT_NEAR(Eval(q.get(), YTime(kSecond))[0], 90.0, 1e-4);
    int hint = 0;
    q->KeyCandidate(&hint, 1, nullptr, false, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto, false, true,
                    YTime(kSecond), 0.0);
    ASSERT_NE(q->FindLayer(1), nullptr);
    // The base already gives the held turn, so the layer has nothing to add. Were the cached
    // components (h, 0, 0, h) keyed instead, the stack would turn 90 degrees twice and end at 180.
    const double identity[4] = {0, 0, 0, 1};
    for (int c = 0; c < 4; ++c) {
        YFCurve* curve = q->FindLayer(1)->GetChild(c)->GetFCurve();
        ASSERT_EQ(curve->KeyGetCount(), 1) << c;
        EXPECT_NEAR(curve->KeyGetValue(0), identity[c], 1e-6) << c;
    }
    const std::vector<double> after = Eval(q.get(), YTime(kSecond), false);
    EXPECT_NEAR(after[0], 90.0, 1e-4);
    EXPECT_NEAR(after[1], 0.0, 1e-4);
    EXPECT_NEAR(after[2], 0.0, 1e-4);
}

TEST(YFCurveNodeCandidates, QuaternionTotalResolvesIntoComponents)
{
    // A total of (0, 0, 90) degrees on a quaternion channel at rest: layer 1
    // must turn 90 degrees about Z, the components (0, 0, h, h).
    NodePtr q = Triple("Lcl Rotation", 0, 0, 0);
    q->SetLayerType(YFCurveNode::eLayerQuaternion);
    // The identity, so that layer 1 has to supply the whole total by itself.
    const double rest[4] = {0, 0, 0, 1};
    q->SetDefaultValues(rest);
    // A total is given in what the node answers, three angles, while the layer's candidate is in
    // what its curves hold, four components.
    const double angles[3] = {0, 0, 90};
    EXPECT_EQ(q->SetTotalCandidate(YTime(kSecond), angles, 0), angles + 3);
    const double h = std::sqrt(0.5);
    const double expected[4] = {0, 0, h, h};
    // Asked before the layer exists: computed from the held total.
    double got[8];
    YTime time;
    ASSERT_NE(q->GetCandidate(got, time, 1), nullptr);
    EXPECT_EQ(time, YTime(kSecond));
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(got[c], expected[c], 1e-6) << c;
    q->AddLayer(1);
    q->ResolveTotalCandidate(1);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(q->FindLayer(1)->GetChild(c)->GetFCurve()->GetCacheValue(), expected[c], 1e-6) << c;
}

TEST(YFCurveNodeCandidates, KeyCandidateWithoutAnyTimeKeysNothing)
{
    NodePtr t = Triple("Lcl Translation", 1, 2, 3);
    t->AddLayer(1);
    int hint = 0;
    t->KeyCandidate(&hint, 1, nullptr, false, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto, false,
                    true, kNoTime, 0.0);
    // With neither a held total nor a time passed in there is no place for a key, so the call
    // leaves the curves unkeyed.
    EXPECT_EQ(t->KeyGetCount(true), 0);
    EXPECT_FALSE(t->HasTotalCandidate());
}

TEST(YFCurveNodeCandidates, NeutralKeyUsesTheLayerTypeNeutral)
{
    NodePtr s = Triple("Lcl Scaling", 2, 2, 2);
    s->AddLayer(1);
    int hint = 0;
    // The fourth argument asks for a neutral key. The time is passed in, since no total is held to
    // supply one.
    s->KeyCandidate(&hint, 1, nullptr, true, YFCurveKey::eInterpolationCubic, YFCurveKey::eTangentAuto, false, true,
                    YTime(kSecond), 0.0);
    YFCurve* x = s->FindLayer(1)->GetChild(0)->GetFCurve();
    ASSERT_EQ(x->KeyGetCount(), 1);
    // A scaling layer at 1 leaves the base's 2 as it is; 0, the neutral value of an additive
    // layer, would collapse it.
    EXPECT_FLOAT_EQ(x->KeyGetValue(0), 1.0f);
}

TEST(YFCurveNodeCandidates, SnapshotsRestoreStateAndDropNewLayers)
{
    NodePtr t = Triple("Lcl Translation", 1, 2, 3);
    t->AddLayer(1);
    const double values[3] = {7, 8, 9};
    t->SetSpecificCandidate(YTime(kSecond), values, 1);
    YFCurveNodeCandidateState state;
    t->TakeCandidateState(state);
    ASSERT_NE(state.mLayerState, nullptr);
    // The snapshot mirrors the tree: one state for each layer, linked from the one above, and in
    // it one sub-state per channel. Index 1 is Y, which was given 8.
    EXPECT_EQ(state.mLayerState->mLayerId, 1);
    ASSERT_NE(state.mLayerState->mSubStates[1], nullptr);
    EXPECT_DOUBLE_EQ(state.mLayerState->mSubStates[1]->mCandidateSpecificValue, 8.0);

    // Both changes come after the snapshot: a layer it does not know, and cleared caches.
    // Restoring must therefore remove layer 2 and bring Y's cached 8 back at 1 s.
    t->AddLayer(2);
    t->ResetCandidates(0, true);
    t->RestoreCandidateState(state, true);
    EXPECT_EQ(t->FindLayer(2), nullptr);
    ASSERT_NE(t->FindLayer(1), nullptr);
    YFCurve* y = t->FindLayer(1)->GetChild(1)->GetFCurve();
    EXPECT_EQ(y->GetCacheTime(), YTime(kSecond));
    EXPECT_FLOAT_EQ(y->GetCacheValue(), 8.0f);

    const std::string text = YFCurveNode::DumpCandidates(state, 0);
    EXPECT_NE(text.find("mSpecificCandidateMethod = 1\n"), std::string::npos);
    // Each level down is indented by one more space: one for the layer's fields, two for those of
    // its channels.
    EXPECT_NE(text.find("mLayerState:\n mSpecificCandidateMethod"), std::string::npos);
    EXPECT_NE(text.find("  mCandidateSpecificValue = 8.000000\n"), std::string::npos);
    EXPECT_NE(text.find("mSubStates[3]:\n"), std::string::npos);
}

TEST(YFCurveNodeCandidates, ResetEndsEveryCandidate)
{
    NodePtr t = Triple("Lcl Translation", 1, 2, 3);
    t->AddLayer(1);
    const double values[3] = {7, 8, 9};
    t->SetSpecificCandidate(YTime(kSecond), values, 1);
    // The candidate was set on layer 1 alone; it is this evaluation that leaves a total held on
    // the node.
    Eval(t.get(), YTime(kSecond));
    EXPECT_TRUE(t->HasTotalCandidate());
    // With false only the held total ends and the curves keep their cached candidates; true clears
    // those too. The milder reset has to come first for the difference to show.
    t->ResetCandidates(0, false);
    EXPECT_FALSE(t->HasTotalCandidate());
    EXPECT_TRUE(t->FindLayer(1)->GetChild(0)->GetFCurve()->IsCacheValid());
    t->ResetCandidates(0, true);
    EXPECT_FALSE(t->FindLayer(1)->GetChild(0)->GetFCurve()->IsCacheValid());
}

} // namespace

// A total over channels that take several values each (a transform) or over
// a curve and channels is answered value for value at its time.
TEST(YFCurveNodeCandidates, ATotalOverWideChannelsIsAnsweredWhole)
{
    NodePtr top(YFCurveNode::Create("Cube", nullptr));
    for (const char* type : {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"}) {
        NodePtr channel = Triple(type, 0, 0, 0);
        for (int c = 0; c < 3; ++c)
            channel->GetChild(c)->GetFCurve()->KeyAppend(YTime(0), 1.0f);
        // The parent takes over the node, so the local pointer must let go of it.
        top->AddChild(channel.release());
    }
    const std::vector<double> wanted = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(top->SetTotalCandidate(YTime(kSecond), wanted.data(), 0), wanted.data() + 9);
    EXPECT_EQ(Eval(top.get(), YTime(kSecond)), wanted);
    // Asked twice because an evaluation may itself store a result on the nodes; the second answer
    // must not be spoiled by what the first one left.
    EXPECT_EQ(Eval(top.get(), YTime(kSecond)), wanted);

    NodePtr t = Triple("Lcl Translation", 0, 0, 0);
    // The node now has a curve of its own beside its three channels, which makes four values. That
    // still fits in the node, so unlike the nine above they are held by it directly.
    t->SetFCurve(YFCurve::Create(), false);
    for (YFCurveNode* node : {t.get(), t->GetChild(0), t->GetChild(1), t->GetChild(2)})
        node->GetFCurve()->KeyAppend(YTime(0), 1.0f);
    const std::vector<double> four = {10, 11, 12, 13};
    EXPECT_EQ(t->SetTotalCandidate(YTime(kSecond), four.data(), 0), four.data() + 4);
    EXPECT_TRUE(t->HasTotalCandidate());
    EXPECT_EQ(Eval(t.get(), YTime(kSecond)), four);
    double held[8];
    EXPECT_EQ(t->GetTotalCandidate(held) - held, 4);
    EXPECT_EQ(std::vector<double>(held, held + 4), four);
}
