// Curve-node evaluation: time warps, held totals, every layer type, the
// quaternion evaluator of rotation nodes and one-layer evaluations.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "animation/YFCurveNode.h"
#include "kernel/YMatrix.h"
#include "kernel/YRotation.h"
#include "object/YDataType.h"

namespace {

// Times in these tests are ticks, so whole and half seconds are written as multiples or integer
// fractions of this constant.
constexpr int64_t kSecond = YTime::kTicksPerSecond;

using NodePtr = YFCurveNodePtr;

// The curve gets a value but no keys, so it answers the same number at whatever time it is asked.
// Tests can therefore change a channel later with SetValue alone.
YFCurve* Constant(float value)
{
    YFCurve* curve = YFCurve::Create();
    curve->SetValue(value);
    return curve;
}

// The layer type defaults to 0. The tests pass 1 for a node whose layers add and 3 for one whose
// layers multiply.
YFCurveNode* ConstantLeaf(const char* name, float value, int layerType = 0)
{
    YFCurveNode* node = YFCurveNode::Create(name, nullptr, layerType);
    node->SetFCurve(Constant(value), false);
    return node;
}

// A three-channel node of the data type with constant channel values.
NodePtr Triple(const char* type, double x, double y, double z)
{
    // The type's own creation supplies the three children that the loop below indexes, so the name
    // must be one that YDataType::Find knows and that has at least three channels.
    NodePtr node(YFCurveNode::CreateForDataType(YDataType::Find(type), type));
    const double v[3] = {x, y, z};
    for (int i = 0; i < 3; ++i)
        node->GetChild(i)->SetFCurve(Constant(static_cast<float>(v[i])), false);
    return node;
}

// Passes a bare pointer on, with no length, so the vector must hold one value for each curve of
// the layer: three for a translation, four for a quaternion.
void SetLayerValues(YFCurveNode* layer, const std::vector<double>& values)
{
    layer->SetDefaultValues(values.data());
}

// Returns exactly what the evaluation wrote. The buffer has eight spare places filled with a
// marker number, and the returned end pointer cuts it to length, so a test can check the count of
// values as well as the values. With useCandidates false the node neither answers from a held
// total nor stores one; pass true to test the holding.
std::vector<double> Eval(YFCurveNode* node, YTime time, bool useCandidates = false)
{
    std::vector<double> values(static_cast<size_t>(node->GetValueCount()) + 8, -12345.0);
    int hint = 0;
    double* end = node->EvaluateEx(values.data(), time, &hint, useCandidates);
    values.resize(static_cast<size_t>(end - values.data()));
    return values;
}

// Computes the expected angles of two turns made one after the other, by way of matrices and
// without touching a curve node. The second turn is the left factor of the product, so swapping
// the arguments gives a different result for turns about different axes.
YMathVector3 EulerOfProduct(const YMathVector3& first, const YMathVector3& then, int order)
{
    const YRotationOrder o(order);
    YMathMatrix a, b, product;
    o.EulerToMatrix(a, first);
    o.EulerToMatrix(b, then);
    MatrixMult33(product, b, a); // first, then `then`
    YMathVector3 out;
    o.MatrixToEuler(out, product);
    return out;
}

// The curve climbs one unit a second, so its value tells which time it was read at: unwarped it
// would give 3 at three seconds. The warp answers 2, which is taken as seconds, so all three
// times, the negative one included, must read the curve at two seconds and give 2.
TEST(YFCurveNodeEvaluate, TimeWarpReplacesTheTime)
{
    NodePtr node(YFCurveNode::Create("v", nullptr));
    YFCurve* curve = YFCurve::Create();
    curve->KeyAppend(YTime(0), 0.0f);
    curve->KeyAppend(YTime(4 * kSecond), 4.0f);
    curve->KeySetInterpolationAll(false, YFCurveKey::eInterpolationLinear);
    node->SetFCurve(curve, false);
    node->SetTimeWarp(ConstantLeaf("warp", 2.0f));
    for (int64_t t : {int64_t(0), 3 * kSecond, -7 * kSecond})
        EXPECT_NEAR(Eval(node.get(), YTime(t))[0], 2.0, 1e-6);
}

// Type 1 adds the layer to the node's own value, 2 + 1.5 = 3.5. Type 3 multiplies, 2 * 2 = 4, and
// a fresh layer of that type must start at 1, since a start at 0 would wipe out the value below
// it.
TEST(YFCurveNodeEvaluate, AdditiveAndScalingLayersOnACurve)
{
    NodePtr add(ConstantLeaf("a", 2.0f, 1));
    add->CreateLayerBelow(1, true)->GetFCurve()->SetValue(1.5f);
    EXPECT_DOUBLE_EQ(Eval(add.get(), YTime(0))[0], 3.5);

    NodePtr scale(ConstantLeaf("s", 2.0f, 3));
    YFCurveNode* layer = scale->CreateLayerBelow(1, true);
    EXPECT_DOUBLE_EQ(Eval(scale.get(), YTime(0))[0], 2.0); // neutral 1
    layer->GetFCurve()->SetValue(2.0f);
    EXPECT_DOUBLE_EQ(Eval(scale.get(), YTime(0))[0], 4.0);
}

// Each channel combines with the same channel of the layers, by the rule of its data type.
// Translation sums across both layers, 1 + 10 + 100 = 111 for X, while scaling multiplies, 2 * 3 =
// 6 for Y. Different numbers in each channel would show up a mix of channels.
TEST(YFCurveNodeEvaluate, ChannelLayersCombineByType)
{
    NodePtr t2 = Triple("Lcl Translation", 1, 2, 3);
    t2->AddLayer(1);
    t2->AddLayer(2);
    SetLayerValues(t2->FindLayer(1), {10, 20, 30});
    SetLayerValues(t2->FindLayer(2), {100, 200, 300});
    EXPECT_EQ(Eval(t2.get(), YTime(0)), (std::vector<double>{111, 222, 333}));

    NodePtr s = Triple("Lcl Scaling", 1, 2, 3);
    s->AddLayer(1);
    SetLayerValues(s->FindLayer(1), {2, 3, 4});
    EXPECT_EQ(Eval(s.get(), YTime(0)), (std::vector<double>{2, 6, 12}));
}

// Turns about different axes cannot be combined channel by channel, so the expected angles come
// from a matrix product of the node's 90 degrees about X and the layer's 90 degrees about Z.
TEST(YFCurveNodeEvaluate, RotationLayersMultiplyAsMatrices)
{
    NodePtr r = Triple("Lcl Rotation", 90, 0, 0);
    r->AddLayer(1);
    SetLayerValues(r->FindLayer(1), {0, 0, 90});
    const std::vector<double> got = Eval(r.get(), YTime(0));
    ASSERT_EQ(got.size(), 3u);
    // The layer below turns first, then the node.
    const YMathVector3 want = EulerOfProduct(YMathVector3(0, 0, 90), YMathVector3(90, 0, 0), 0);
    EXPECT_NEAR(got[0], want.x, 1e-9);
    EXPECT_NEAR(got[1], want.y, 1e-9);
    EXPECT_NEAR(got[2], want.z, 1e-9);
    // (90, 0, 90) is the plain sum of the two sets of angles, the answer if rotation layers were
    // added like translations.
    EXPECT_FALSE(std::fabs(got[0] - 90) < 1e-6 && std::fabs(got[1]) < 1e-6 && std::fabs(got[2] - 90) < 1e-6);
    // The other product order gives another answer, so the order is tested.
    const YMathVector3 wrong = EulerOfProduct(YMathVector3(90, 0, 0), YMathVector3(0, 0, 90), 0);
    EXPECT_GT(std::fabs(wrong.x - want.x) + std::fabs(wrong.y - want.y) + std::fabs(wrong.z - want.z), 1.0);
}

// A quaternion node reads four channels, X, Y, Z, W, but still answers three Euler angles in
// degrees. Its layers combine by quaternion multiplication before the conversion to angles.
TEST(YFCurveNodeEvaluate, QuaternionTopAnswersEulerAngles)
{
    NodePtr q = Triple("Lcl Rotation", 0, 0, 0);
    // The node was made with three channels; after the change to type 4 it has a fourth, which the
    // next line uses. W = 1 with X, Y, Z at 0 is the quaternion of no turn, hence the angles (0,
    // 0, 0).
    q->SetLayerType(4);
    q->GetChild(3)->GetFCurve()->SetValue(1.0f);
    EXPECT_EQ(Eval(q.get(), YTime(0)), (std::vector<double>{0, 0, 0}));

    // Own turn: 90 degrees about X; layer: 90 degrees about Z.
    const double h = std::sqrt(0.5);
    // A quaternion holds the sine and cosine of half the angle. For 90 degrees both are sqrt(0.5),
    // so the turn about X is (h, 0, 0, h), with W last.
    const double own[4] = {h, 0, 0, h};
    q->SetDefaultValues(own);
    q->AddLayer(1);
    const std::vector<double> layer = {0, 0, h, h};
    SetLayerValues(q->FindLayer(1), layer);
    const std::vector<double> got = Eval(q.get(), YTime(0));
    ASSERT_EQ(got.size(), 3u);
    YMathQuaternion p(h, 0, 0, h), l(0, 0, h, h), product;
    // The node's own quaternion is the left operand and the layer's the right. Turns about X and Z
    // do not commute, so exchanging them would change the expected angles.
    QuaternionMultiply(product, p, l);
    YMathMatrix m;
    QuaternionToMatrix(m, product);
    YMathVector3 want;
    MatrixToEulerXYZ(want, m);
    EXPECT_NEAR(got[0], want.x, 1e-9);
    EXPECT_NEAR(got[1], want.y, 1e-9);
    EXPECT_NEAR(got[2], want.z, 1e-9);
}

// Builds a rotation node with key k at k seconds and keys[k][c] as the value of channel c. All
// three channels get keys at the same times. The interpolation is set after the keys are appended,
// and the quaternion evaluator is switched on last; a test can switch it off again to compare with
// the plain channel curves.
NodePtr KeyedRotation(const std::vector<std::vector<double>>& keys, uint32_t interpolation)
{
    NodePtr r(YFCurveNode::CreateForDataType(YDataType::Find("Lcl Rotation"), "Lcl Rotation"));
    for (int c = 0; c < 3; ++c) {
        YFCurve* curve = YFCurve::Create();
        for (size_t k = 0; k < keys.size(); ++k)
            curve->KeyAppend(YTime(int64_t(k) * kSecond), static_cast<float>(keys[k][c]));
        curve->KeySetInterpolationAll(false, interpolation);
        r->GetChild(c)->SetFCurve(curve, false);
    }
    r->SetQuaternionInterpolation(true);
    return r;
}

// Between two keys the evaluator turns from one orientation to the next: a linear turn from 0 to
// 90 degrees about X stands at 45 halfway. Three uneven keys then run the cubic form, where no
// exact angle is expected, just finite numbers and an X between the 40 and 90 of the surrounding
// keys.
TEST(YFCurveNodeEvaluate, QuaternionInterpolationBetweenKeys)
{
    NodePtr r = KeyedRotation({{0, 0, 0}, {90, 0, 0}}, YFCurveKey::eInterpolationLinear);
    const std::vector<double> mid = Eval(r.get(), YTime(kSecond / 2));
    EXPECT_NEAR(mid[0], 45.0, 1e-6);
    EXPECT_NEAR(mid[1], 0.0, 1e-6);
    EXPECT_NEAR(mid[2], 0.0, 1e-6);
    // On a key the channels answer the key values exactly.
    EXPECT_EQ(Eval(r.get(), YTime(kSecond)), (std::vector<double>{90, 0, 0}));

    NodePtr cubic = KeyedRotation({{0, 0, 0}, {40, 10, 0}, {90, 20, 30}}, YFCurveKey::eInterpolationCubic);
    const std::vector<double> c = Eval(cubic.get(), YTime(kSecond + kSecond / 2));
    ASSERT_EQ(c.size(), 3u);
    for (double v : c)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_GT(c[0], 40.0);
    EXPECT_LT(c[0], 90.0);
}

TEST(YFCurveNodeEvaluate, QuaternionCubicTangentModes)
{
    // X turns evenly, 30 degrees a second; every tangent form gives a turn
    // about X alone, close to 45 degrees halfway between 30 and 60.
    struct Case {
        const char* name;
        uint32_t mode;
    };
    // All three modes run on the same four keys, so one set of expectations serves them all, and
    // the name in the failure message tells which mode broke.
    for (const Case& c : {Case{"auto", YFCurveKey::eTangentAuto}, Case{"tcb", YFCurveKey::eTangentTCB},
                          Case{"user", YFCurveKey::eTangentUser}}) {
        NodePtr r = KeyedRotation({{0, 0, 0}, {30, 0, 0}, {60, 0, 0}, {90, 0, 0}}, YFCurveKey::eInterpolationCubic);
        for (int ch = 0; ch < 3; ++ch) {
            YFCurve* curve = r->GetChild(ch)->GetFCurve();
            for (int k = 0; k < 4; ++k) {
                const float value = curve->KeyGetValue(k);
                // TCB keys are written by a call of their own. The other modes go through KeySet,
                // which takes a slope for either side of the key: 30 degrees a second on X,
                // matching its even climb, and 0 on the channels that stay still.
                if (c.mode == YFCurveKey::eTangentTCB)
                    curve->KeySetTCB(k, YTime(k * kSecond), value);
                else
                    curve->KeySet(k, YTime(k * kSecond), value, YFCurveKey::eInterpolationCubic, c.mode,
                                  ch == 0 ? 30.0f : 0.0f, ch == 0 ? 30.0f : 0.0f);
            }
        }
        // The time lies between keys 1 and 2, so both ends of the segment have a further neighbour
        // for their tangents to draw on.
        const std::vector<double> mid = Eval(r.get(), YTime(kSecond + kSecond / 2));
        ASSERT_EQ(mid.size(), 3u);
        EXPECT_NEAR(mid[0], 45.0, 0.5) << c.name;
        EXPECT_NEAR(mid[1], 0.0, 1e-6) << c.name;
        EXPECT_NEAR(mid[2], 0.0, 1e-6) << c.name;
        // A quarter of the way the angle must lie above key 1's 30 degrees and below the halfway
        // angle, so the path may not overshoot backwards or run unevenly enough to reverse.
        const double quarter = Eval(r.get(), YTime(kSecond + kSecond / 4))[0];
        EXPECT_GT(quarter, 30.0) << c.name;
        EXPECT_LT(quarter, mid[0]) << c.name;
    }
}

TEST(YFCurveNodeEvaluate, QuaternionPathTurnsRelativeToTheFirstKey)
{
    // From (90, 0, 0) to (90, 0, 90): the turn between the keys is about the
    // Z axis as the X turn leaves it; halfway the node answers (90, 0, 45).
    NodePtr r = KeyedRotation({{90, 0, 0}, {90, 0, 90}}, YFCurveKey::eInterpolationLinear);
    // The side on which the partial turn is multiplied matters here. On the wrong side of the
    // first key's orientation the 45 degrees would turn up in Y and leave Z at 0.
    const std::vector<double> mid = Eval(r.get(), YTime(kSecond / 2));
    ASSERT_EQ(mid.size(), 3u);
    EXPECT_NEAR(mid[0], 90.0, 1e-6);
    EXPECT_NEAR(mid[1], 0.0, 1e-6);
    EXPECT_NEAR(mid[2], 45.0, 1e-6);
}

TEST(YFCurveNodeEvaluate, QuaternionTcbTangentWithBias)
{
    // X keyed 0, 30, 60, 90 a second apart, TCB keys; key 1 has bias 0.5.
    // Worked by hand about the X axis, relative to key 1: q0, q1, q2, q3 are
    // the half-angle quaternions of -30, 0, 30, 60 degrees; the outgoing
    // tangent is (1.5 s0 + 0.5 s1) / 2, the incoming (s1 + s2) / 2, the
    // control points q1 + tangent / 3 and q2 - tangent / 3, and the Bezier
    // point at u = 0.5 turns by 14.968210 degrees past key 1.
    NodePtr r = KeyedRotation({{0, 0, 0}, {30, 0, 0}, {60, 0, 0}, {90, 0, 0}}, YFCurveKey::eInterpolationCubic);
    for (int ch = 0; ch < 3; ++ch) {
        YFCurve* curve = r->GetChild(ch)->GetFCurve();
        // Tension and continuity stay 0, and the bias goes to key 1 of the X channel alone, so
        // that the outgoing tangent there differs from the unbiased one while Y and Z remain
        // still.
        for (int k = 0; k < 4; ++k)
            curve->KeySetTCB(k, YTime(k * kSecond), curve->KeyGetValue(k), 0.0f, 0.0f,
                             ch == 0 && k == 1 ? 0.5f : 0.0f);
    }
    const std::vector<double> mid = Eval(r.get(), YTime(kSecond + kSecond / 2));
    ASSERT_EQ(mid.size(), 3u);
    // At u = 0.5 the Bezier point has X about 0.130512 and W about 0.993466. Twice the arctangent
    // of their quotient is 14.968210 degrees, and key 1 adds its 30. The tight tolerance separates
    // this from the 45 degrees of a curve without bias.
    EXPECT_NEAR(mid[0], 44.968210, 1e-5);
    EXPECT_NEAR(mid[1], 0.0, 1e-6);
    EXPECT_NEAR(mid[2], 0.0, 1e-6);
}

// A single key gives no pair to turn between, so the node answers the channel values. The
// comparison is exact, as a trip through a quaternion and back could change the last digits.
TEST(YFCurveNodeEvaluate, QuaternionPathFallsBackOnOneKey)
{
    NodePtr r = KeyedRotation({{30, 20, 10}}, YFCurveKey::eInterpolationLinear);
    EXPECT_EQ(Eval(r.get(), YTime(kSecond / 2)), (std::vector<double>{30, 20, 10}));
}

// Angles above a half turn are lost in a quaternion: halfway from 350 to 370 lies 360, which comes
// back from the matrix as 0. The sign of that 0 is left open by the absolute value. With the
// evaluator switched off, the channel curve keeps the 360.
TEST(YFCurveNodeEvaluate, QuaternionPathAddsNoWholeTurns)
{
    NodePtr r = KeyedRotation({{350, 0, 0}, {370, 0, 0}}, YFCurveKey::eInterpolationLinear);
    const std::vector<double> mid = Eval(r.get(), YTime(kSecond / 2));
    // The channel curves pass 360 there; the matrix gives the angle in range.
    EXPECT_NEAR(std::fabs(mid[0]), 0.0, 1e-6);
    r->SetQuaternionInterpolation(false);
    EXPECT_NEAR(Eval(r.get(), YTime(kSecond / 2))[0], 360.0, 1e-4);
}

TEST(YFCurveNodeEvaluate, TransformWritesNineValuesInChildOrder)
{
    NodePtr top(YFCurveNode::Create("top", nullptr));
    // release() gives up the smart pointer's hold on the node, so the temporary does not destroy
    // what now belongs in the tree.
    top->AddChild(Triple("Lcl Translation", 1, 2, 3).release());
    top->AddChild(Triple("Lcl Rotation", 4, 5, 6).release());
    top->AddChild(Triple("Lcl Scaling", 7, 8, 9).release());
    EXPECT_EQ(Eval(top.get(), YTime(0)), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(top->GetValueCount(), 9);
}

// Three cubic keys a second apart from the offset, around the value.
YFCurve* Keyed(float value, int64_t offset)
{
    YFCurve* curve = YFCurve::Create();
    // The middle key stands 3 above the outer two, for example 1, 4, 1 for the value 1, so the
    // curve's answer depends on the time and a read at the wrong time shows.
    for (int k = 0; k < 3; ++k)
        curve->KeyAppend(YTime(offset + k * kSecond), value + static_cast<float>(k % 2) * 3.0f);
    return curve;
}

YFCurveNode* KeyedLeaf(const char* name, float value, int64_t offset)
{
    YFCurveNode* node = YFCurveNode::Create(name, nullptr);
    node->SetFCurve(Keyed(value, offset), false);
    return node;
}

// A node whose channels X, Y, Z are keyed at times apart, so that one hint
// shared by the three moves between them.
YFCurveNode* KeyedTriple(const char* name, int layerType = 0)
{
    YFCurveNode* node = YFCurveNode::Create(name, nullptr, layerType);
    // The three offsets put one time in different segments. At 1.1 seconds X and Z are between
    // their keys 1 and 2, but Y, which starts a third of a second in, is still between keys 0 and
    // 1.
    node->AddChild(KeyedLeaf("X", 1.0f, 0));
    node->AddChild(KeyedLeaf("Y", 2.0f, kSecond / 3));
    node->AddChild(KeyedLeaf("Z", 3.0f, -kSecond / 2));
    return node;
}

// A plain node's curves, each evaluated in turn with one hint, write what
// its evaluation writes, value for value, time after time; a node that
// warps, combines layers or gathers a quaternion is not plain, nor one that
// reads more curves than there is room for.
TEST(YFCurveNodeEvaluate, PlainCurvesWriteWhatTheEvaluationWrites)
{
    // make returns a bare node that the loop takes into a NodePtr, and count is what
    // GetPlainCurves must return when there is room for four curves.
    struct Case {
        const char* name;
        std::function<YFCurveNode*()> make;
        int count; // -1: not plain
    };
    const Case cases[] = {
        {"three channels", [] { return KeyedTriple("T"); }, 3},
        {"own curve and channels",
         [] {
             // The node's own curve and three channels make four, which exactly fills the room
             // given and must still be accepted.
             YFCurveNode* node = KeyedTriple("T");
             node->SetFCurve(Keyed(5.0f, kSecond / 4), false);
             return node;
         },
         4},
        {"channel without a curve",
         [] {
             // A channel without a curve writes no value, so two curves remain and the node is
             // still plain.
             YFCurveNode* node = KeyedTriple("T");
             node->GetChild(1)->SetFCurve(nullptr, true);
             return node;
         },
         2},
        {"rotation reads three channels",
         [] {
             // A rotation combines three angles, so the fourth child's curve must not be listed
             // although the child exists.
             YFCurveNode* node = KeyedTriple("R", YFCurveNode::eLayerRotation);
             node->AddChild(KeyedLeaf("W", 4.0f, 0));
             return node;
         },
         3},
        {"more curves than room",
         [] {
             // One own curve and four channels are five, one more than the array holds. The answer
             // is then -1 and not a list cut short.
             YFCurveNode* node = KeyedTriple("T");
             node->SetFCurve(Keyed(5.0f, 0), false);
             node->AddChild(KeyedLeaf("W", 4.0f, 0));
             return node;
         },
         -1},
        {"time warp",
         [] {
             YFCurveNode* node = KeyedTriple("T");
             node->SetTimeWarp(ConstantLeaf("warp", 1.0f));
             return node;
         },
         -1},
        {"time warp on a channel",
         [] {
             YFCurveNode* node = KeyedTriple("T");
             node->GetChild(2)->SetTimeWarp(ConstantLeaf("warp", 1.0f));
             return node;
         },
         -1},
        {"layer below",
         [] {
             // With a layer the answer is a sum of two curves for each channel, which no list of
             // curves read one by one could give.
             YFCurveNode* node = KeyedTriple("T", YFCurveNode::eLayerAdditive);
             node->SetLayer(KeyedTriple("T", YFCurveNode::eLayerAdditive), true);
             return node;
         },
         -1},
        {"layer below a channel",
         [] {
             YFCurveNode* node = KeyedTriple("T");
             node->GetChild(0)->SetLayer(KeyedLeaf("X", 1.0f, 0), true);
             return node;
         },
         -1},
        {"quaternion",
         [] {
             YFCurveNode* node = KeyedTriple("Q", YFCurveNode::eLayerQuaternion);
             node->AddChild(KeyedLeaf("W", 1.0f, 0));
             return node;
         },
         -1},
        {"rotation by quaternions",
         [] {
             // The channels are the same as in the plain rotation case. The switch alone makes the
             // values depend on all three curves together.
             YFCurveNode* node = KeyedTriple("R", YFCurveNode::eLayerRotation);
             node->SetQuaternionInterpolation(true);
             return node;
         },
         -1},
        {"channel with channels",
         [] {
             YFCurveNode* node = KeyedTriple("T");
             node->GetChild(0)->AddChild(KeyedLeaf("U", 1.0f, 0));
             return node;
         },
         -1},
    };
    for (const Case& c : cases) {
        NodePtr node(c.make());
        YFCurve* curves[4] = {};
        const int count = node->GetPlainCurves(curves, 4);
        ASSERT_EQ(count, c.count) << c.name;
        if (count < 0)
            continue;
        // Each way of reading carries its own hint from curve to curve and from one time to the
        // next. They start equal and must never be reset in between, or the comparison of hints
        // below would lose its meaning.
        int treeHint = 0, curveHint = 0;
        // The times run from a second before zero, ahead of the first key at -1/2, to about three
        // seconds, past the last key at 7/3, so the ends of the curves are read as well as the
        // segments.
        for (int64_t t = -kSecond; t <= 3 * kSecond; t += kSecond / 7) {
            std::vector<double> expected(static_cast<size_t>(node->GetValueCount()));
            const double* end = node->EvaluateEx(expected.data(), YTime(t), &treeHint, false);
            expected.resize(static_cast<size_t>(end - expected.data()));
            std::vector<double> read;
            for (int k = 0; k < count; ++k)
                read.push_back(curves[k]->Evaluate(YTime(t), &curveHint));
            EXPECT_EQ(read, expected) << c.name << " at " << t;
            // The hint is left by whichever curve was read last, so equal hints show that the list
            // has the curves in the order in which the evaluation visits them.
            EXPECT_EQ(curveHint, treeHint) << c.name << " at " << t;
        }
    }
}

// Evaluate keeps the values it worked out together with their time, and a second call for the same
// time returns them without reading the curves. Changing a curve through its own SetValue does not
// drop the held values, as the 1 after the change to 50 shows.
TEST(YFCurveNodeEvaluate, HeldTotalAnswersAtItsTime)
{
    NodePtr t = Triple("Lcl Translation", 1, 2, 3);
    int hint = 0;
    double values[3];
    t->Evaluate(values, YTime(kSecond), &hint);
    EXPECT_TRUE(t->HasTotalCandidate());
    t->GetChild(0)->GetFCurve()->SetValue(50.0f);
    t->Evaluate(values, YTime(kSecond), &hint);
    EXPECT_DOUBLE_EQ(values[0], 1.0); // held, the curve is not asked
    t->Evaluate(values, YTime(2 * kSecond), &hint);
    EXPECT_DOUBLE_EQ(values[0], 50.0);
    // Without candidates nothing is held or answered.
    EXPECT_EQ(Eval(t.get(), YTime(2 * kSecond), false)[0], 50.0);

    // The reset ends the match by time but leaves the held 50 in place. With the flag set, nine
    // seconds answers it although the curve now says 5.
    t->ResetCandidates(0, true);
    t->GetChild(0)->GetFCurve()->SetValue(5.0f);
    t->SetFlag(YFCurveNode::eFlagHeldTotalAlways, true);
    t->Evaluate(values, YTime(9 * kSecond), &hint);
    EXPECT_DOUBLE_EQ(values[0], 50.0); // held values stay, the flag answers them
}

TEST(YFCurveNodeEvaluate, BuffersFitLargeLayersAndTimeWarps)
{
    // Forty channels with a layer below of forty channels, and a time warp
    // whose tree has forty values: everything is sized from the sub-tree.
    NodePtr wide(YFCurveNode::Create("wide", nullptr, 1));
    for (int i = 0; i < 40; ++i)
        wide->AddChild(ConstantLeaf("c", static_cast<float>(i)));
    wide->AddLayer(1);
    std::vector<double> ones(40, 1.0);
    SetLayerValues(wide->FindLayer(1), ones);
    // The warp has a curve of its own and forty children, so working out one time value involves a
    // tree as wide as the node it serves. The channels are constant, and the warped time itself
    // has no effect on the result.
    YFCurveNode* warp = ConstantLeaf("warp", 3.0f);
    for (int i = 0; i < 40; ++i)
        warp->AddChild(ConstantLeaf("w", 1.0f));
    wide->SetTimeWarp(warp);
    const std::vector<double> got = Eval(wide.get(), YTime(0), true);
    ASSERT_EQ(got.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_DOUBLE_EQ(got[i], i + 1.0);
    EXPECT_FALSE(wide->HasTotalCandidate()); // too many channels to hold
}

// EvaluateLayer answers one layer by itself, not combined with the node: (10, 20, 30) and not (11,
// 22, 33). EvaluateFCurves is its counterpart for the node's own curves with the layers left out.
TEST(YFCurveNodeEvaluate, OneLayerAndCurvesOnly)
{
    NodePtr t = Triple("Lcl Translation", 1, 2, 3);
    t->AddLayer(1);
    SetLayerValues(t->FindLayer(1), {10, 20, 30});
    t->SetTimeWarp(ConstantLeaf("warp", 9.0f));
    double values[3];
    EXPECT_EQ(t->EvaluateLayer(values, YTime(0), 1) - values, 3);
    EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{10, 20, 30}));
    // No layer has the id 2, so nothing is written and the returned end equals the start.
    EXPECT_EQ(t->EvaluateLayer(values, YTime(0), 2) - values, 0);
    EXPECT_EQ(t->EvaluateFCurves(values, YTime(0)) - values, 3);
    EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{1, 2, 3}));
    t->EnableLayers(false);
    // While layers are disabled, a request for layer 1 is answered with the node's own values
    // instead of the layer's.
    t->EvaluateLayerCached(values, YTime(0), 1);
    EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{1, 2, 3}));
}

} // namespace

// A transform node with translation, rotation and scaling channels.
NodePtr Transform()
{
    NodePtr top(YFCurveNode::Create("Cube", nullptr));
    top->AddChild(Triple("Lcl Translation", 1, 2, 3).release());
    top->AddChild(Triple("Lcl Rotation", 4, 5, 6).release());
    top->AddChild(Triple("Lcl Scaling", 7, 8, 9).release());
    return top;
}

// A leaf of the layer with the id, answering the value.
YFCurveNode* LayerLeaf(int layerId, float value)
{
    YFCurveNode* node = YFCurveNode::Create("extra", nullptr, 1, layerId);
    node->SetFCurve(Constant(value), false);
    return node;
}

// Trees of shapes a file can give: every evaluation writes at most the
// node's value count, so a buffer of exactly that size is never overrun.
TEST(YFCurveNodeEvaluate, NoEvaluationWritesBeyondTheValueCount)
{
    // make is a plain function pointer, so the lambdas in the table may not capture anything. Use
    // std::function, as the test of plain curves does, if a case needs to.
    struct Case {
        const char* name;
        NodePtr (*make)();
    };
    const Case cases[] = {
        {"rotation with a fourth channel of three curves",
         [] {
             NodePtr r = Triple("Lcl Rotation", 10, 20, 30);
             r->AddChild(Triple("Lcl Translation", 1, 2, 3).release());
             return r;
         }},
        {"layer wider than its base",
         [] {
             // The added layer already has three channels, and three more make it twice as wide as
             // the node that it combines with.
             NodePtr t = Triple("Lcl Translation", 1, 2, 3);
             t->AddLayer(1);
             for (int i = 0; i < 3; ++i)
                 t->FindLayer(1)->AddChild(LayerLeaf(1, 5.0f));
             return t;
         }},
        {"channel whose layer is wider, under a transform",
         [] {
             // The wide layer sits one level down, on the scaling channel, with its extra values
             // another level deeper. Values written too far there would run on past the
             // transform's own range.
             NodePtr top = Transform();
             YFCurveNode* s = top->GetChild(2);
             s->AddLayer(1);
             YFCurveNode* extra = YFCurveNode::Create("extra", nullptr, 1, 1);
             for (int i = 0; i < 3; ++i)
                 extra->AddChild(LayerLeaf(1, 2.0f));
             s->FindLayer(1)->AddChild(extra);
             return top;
         }},
        {"curve and children with a layer that has a curve only",
         [] {
             NodePtr t = Triple("Lcl Translation", 1, 2, 3);
             t->SetFCurve(Constant(4.0f), false);
             t->AddLayer(2);
             return t;
         }},
    };
    for (const Case& c : cases) {
        NodePtr node = c.make();
        const int count = node->GetValueCount();
        // All modes run on one node, in order, because mode 2 repeats the call of mode 1 to get
        // the total that mode 1 may have held. Modes 4 to 6 ask for layers 0, 1 and 2, including
        // ids that a case may not have.
        for (int mode = 0; mode < 8; ++mode) {
            std::vector<double> values(static_cast<size_t>(count) + 16, -12345.0);
            double* v = values.data();
            int hint = 0;
            double* end = nullptr;
            switch (mode) {
            case 0: end = node->EvaluateEx(v, YTime(kSecond), &hint, false); break;
            case 1: end = node->EvaluateEx(v, YTime(kSecond), &hint, true); break;
            case 2: end = node->EvaluateEx(v, YTime(kSecond), &hint, true); break; // the held total
            case 3: end = node->EvaluateFCurves(v, YTime(kSecond), &hint); break;
            case 7: end = node->EvaluateLayerCached(v, YTime(kSecond), 1, &hint); break;
            default: end = node->EvaluateLayer(v, YTime(kSecond), mode - 4, &hint); break;
            }
            EXPECT_LE(end - v, count) << c.name << ", evaluation " << mode;
            // The end pointer alone would not show a write that the function fails to report, so
            // the sixteen places behind the value count must also still hold the marker.
            for (size_t i = static_cast<size_t>(count); i < values.size(); ++i)
                EXPECT_EQ(values[i], -12345.0) << c.name << ", evaluation " << mode << ", value " << i;
        }
    }
}

// A held total answers exactly what the evaluation that held it wrote,
// whatever the node's channels write.
TEST(YFCurveNodeEvaluate, HeldTotalAnswersEveryValueAgain)
{
    struct Case {
        const char* name;
        NodePtr (*make)();
    };
    const Case cases[] = {
        {"transform", Transform},
        {"curve and channels",
         [] {
             NodePtr t = Triple("Lcl Translation", 1, 2, 3);
             t->SetFCurve(Constant(4.0f), false);
             return t;
         }},
        {"quaternion channel with a curve",
         [] {
             // The node has a curve besides its quaternion channels, so it writes more than the
             // three angles. W is 1 and the others 0, the quaternion of no turn.
             NodePtr q(YFCurveNode::Create("q", nullptr, YFCurveNode::eLayerQuaternion));
             q->SetFCurve(Constant(4.0f), false);
             for (const char* name : {"X", "Y", "Z", "W"})
                 q->AddChild(ConstantLeaf(name, name[0] == 'W' ? 1.0f : 0.0f));
             return q;
         }},
    };
    for (const Case& c : cases) {
        NodePtr node = c.make();
        // The order matters: the first call neither holds nor uses a total and gives the
        // reference, the second may hold one, and the third may be answered from it. All three
        // must agree in length and value.
        const std::vector<double> plain = Eval(node.get(), YTime(kSecond));
        const std::vector<double> first = Eval(node.get(), YTime(kSecond), true);
        const std::vector<double> again = Eval(node.get(), YTime(kSecond), true);
        EXPECT_EQ(first, plain) << c.name;
        EXPECT_EQ(again, plain) << c.name;
    }
    NodePtr top = Transform();
    EXPECT_EQ(Eval(top.get(), YTime(kSecond), true).size(), 9u);
    top->GetChild(0)->GetChild(0)->GetFCurve()->SetValue(50.0f);
    // The channels hold their totals: the second answer is the held one.
    EXPECT_EQ(Eval(top.get(), YTime(kSecond), true), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The flag answers a held total at any time only where one can be held.
    top->ResetCandidates(0, true);
    top->SetFlag(YFCurveNode::eFlagHeldTotalAlways, true);
    // X answers 50, not the 1 from before, so the flag on the top node does not bring back what
    // the channels worked out at one second.
    EXPECT_EQ(Eval(top.get(), YTime(3 * kSecond), true), (std::vector<double>{50, 2, 3, 4, 5, 6, 7, 8, 9}));
}
