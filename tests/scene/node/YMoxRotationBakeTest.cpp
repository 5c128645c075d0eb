// Rotation baking: aimed and rolled orientations checked sample by sample
// against the targets, the sampling span and period, the skipped samples,
// the roll channel, restoring, rates and takes that bake nothing, and the
// unrolling of rotation curves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "scene/SceneTestSupport.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxRotationBake.h"

namespace {

using namespace scenetest;

// 1/30 second.
constexpr int64_t kPeriod30 = 1539538600;

YTime Seconds(double seconds)
{
    YTime time;
    time.SetSecondDouble(seconds);
    return time;
}

void AddLinearKey(YFCurve* curve, YTime time, float value)
{
    YFCurveKey key;
    key.Set(time, value, YFCurveKey::eInterpolationLinear, YFCurveKey::eTangentAuto, 0.0f, 0.0f,
            YFCurveKey::eWeightedNone, 1.0f / 3, 1.0f / 3, 0.0f, 0.0f);
    curve->KeyAdd(time, key);
}

YFCurve* Rotation(YMoxNode* node, int axis)
{
    YMoxTakeNode* take = node->GetCurrentTakeNode();
    return axis == 0 ? take->GetRotationX() : axis == 1 ? take->GetRotationY() : take->GetRotationZ();
}

// Translation keys from `from` at 0 s to `to` at 1 s.
void MoveLinearly(YMoxNode* node, const YVector4& from, const YVector4& to)
{
    YMoxTakeNode* take = node->GetCurrentTakeNode();
    YFCurve* curves[3] = {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ()};
    for (int i = 0; i < 3; ++i) {
        AddLinearKey(curves[i], Seconds(0), static_cast<float>(from[i]));
        AddLinearKey(curves[i], Seconds(1), static_cast<float>(to[i]));
    }
}

YVector4 Unit(YVector4 v)
{
    v.Normalize();
    return v;
}

// At the time the node's X axis points at the target.
YVector4 ExpectAimed(YMoxNode* node, YMoxNode* target, YTime time, const char* what)
{
    const YMoxXMatrix global = node->GetGlobalMatrix(time);
    const YVector4 aim = Unit(global.GetRow(0));
    const YVector4 toTarget = Unit(target->GetGlobalMatrix(time).GetT() - global.GetT());
    EXPECT_NEAR(aim.DotProduct(toTarget), 1.0, 1e-6) << what << " at " << time.Get();
    return aim;
}

// Aimed, and the node's Y axis lies in the plane of the aim and the wanted
// up direction, on its side.
void ExpectAimedAndRolled(YMoxNode* node, YMoxNode* target, YTime time, const YVector4& up, const char* what)
{
    const YVector4 aim = ExpectAimed(node, target, time, what);
    const YVector4 wanted = Unit(up - aim * aim.DotProduct(up));
    EXPECT_NEAR(Unit(node->GetGlobalMatrix(time).GetRow(1)).DotProduct(wanted), 1.0, 1e-6)
        << what << " at " << time.Get();
}

class YMoxRotationBakeTest : public ::testing::Test {
public:
    void SetUp() override { FillFactoryRecords(); }
    void TearDown() override { ClearFactoryRecords(); }

    YMoxNode* Node(const char* name, const YVector4& at = YVector4())
    {
        YMoxNode* node = manager.CreateNode(name);
        EXPECT_NE(node, nullptr);
        node->SetLclTranslation(at);
        return node;
    }
    // A node at the origin aiming at a target keyed from (5, 0, 0) to (0, 0, 5).
    YMoxNode* AimedNode(YMoxNode** target)
    {
        YMoxNode* node = Node("Aimed");
        *target = Node("Target");
        MoveLinearly(*target, YVector4(5, 0, 0), YVector4(0, 0, 5));
        EXPECT_TRUE(node->SetLookAtNode(*target));
        return node;
    }
    YMoxObjectManager manager;
};

TEST_F(YMoxRotationBakeTest, AimsAndRollsEverySample)
{
    struct Case {
        const char* what;
        bool underTurnedParent;
        YVector4 scaling;
        bool upNode;
    };
    const Case cases[] = {
        {"alone", false, YVector4(1, 1, 1), false},
        {"under a turned parent", true, YVector4(1, 1, 1), false},
        // A scaled node's axis is longer than 1: the up vectors are still
        // made perpendicular to its direction.
        {"scaled, under a turned parent", true, YVector4(3, 0.5, 2), false},
        {"with an up-vector node", true, YVector4(1, 1, 1), true},
    };
    for (const Case& c : cases) {
        YMoxNode* target = nullptr;
        YMoxNode* node = AimedNode(&target);
        node->SetLclRotation(YVector4(10, 20, 30));
        node->SetLclScaling(c.scaling);
        if (c.underTurnedParent) {
            YMoxNode* parent = Node("Parent", YVector4(1, 2, 3));
            parent->SetLclRotation(YVector4(30, 45, 10));
            ASSERT_TRUE(parent->AddChild(node));
            node->SetLclTranslation(YVector4(1, 0, 0));
        }
        YMoxNode* up = nullptr;
        if (c.upNode) {
            up = Node("Up");
            MoveLinearly(up, YVector4(0, 0, 9), YVector4(0, 9, 0));
            ASSERT_TRUE(node->SetUpVectorNode(up));
        }
        BakeNodeRotation(node, true, true, false, 30.0f, nullptr, nullptr);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(Rotation(node, i)->KeyGetCount(), 31) << c.what;
        for (int n = 0; n <= 30; ++n) {
            const YTime t(n * kPeriod30);
            const YVector4 wanted =
                up ? up->GetGlobalMatrix(t).GetT() - node->GetGlobalMatrix(t).GetT() : YVector4(0, 1, 0);
            ExpectAimedAndRolled(node, target, t, wanted, c.what);
        }
    }
}

// Without keys the span is [0, 0]: one sample, whose roll is taken from
// the aimed orientation.
TEST_F(YMoxRotationBakeTest, OneSampleAimsThenRolls)
{
    YMoxNode* node = Node("Aimed");
    node->SetLclRotation(YVector4(0, 0, 30));
    YMoxNode* target = Node("Target", YVector4(0, 0, -5));
    ASSERT_TRUE(node->SetLookAtNode(target));
    const YVector4 up(0, 0.6, 0.8);
    BakeNodeRotation(node, true, true, false, 30.0f, nullptr, &up);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Rotation(node, i)->KeyGetCount(), 1);
        EXPECT_EQ(Rotation(node, i)->KeyGetTime(0), YTime(0));
        EXPECT_EQ(Rotation(node, i)->KeyGet(0).GetInterpolation(), YFCurveKey::eInterpolationCubic);
    }
    ExpectAimedAndRolled(node, target, YTime(0), up, "one sample");
}

// Sampling runs from 0, not from the first key, 1/30 s apart, and stops at
// the last sample before the stop time.
TEST_F(YMoxRotationBakeTest, SamplesFromZeroEveryPeriodUpToTheStop)
{
    YMoxNode* target = nullptr;
    YMoxNode* node = AimedNode(&target);
    YFCurve* x = node->GetCurrentTakeNode()->GetTranslationX();
    AddLinearKey(x, Seconds(2), 0.0f);
    AddLinearKey(x, Seconds(2.11), 1.0f);
    BakeNodeRotation(node, true, false, false, 30.0f, nullptr, nullptr);
    const YFCurve* z = Rotation(node, 2);
    ASSERT_EQ(z->KeyGetCount(), 64);
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ(z->KeyGetTime(n).Get(), n * kPeriod30);
    EXPECT_LT(z->KeyGetTime(63), Seconds(2.11));
}

// At 0 s the target lies straight up, along the wanted up direction: that
// sample gets no roll key, the others do.
TEST_F(YMoxRotationBakeTest, UpParallelToTheAimWritesNoKey)
{
    YMoxNode* node = Node("Aimed");
    YMoxNode* target = Node("Target");
    MoveLinearly(target, YVector4(0, 5, 0), YVector4(5, 0, 0));
    ASSERT_TRUE(node->SetLookAtNode(target));
    BakeNodeRotation(node, true, true, false, 30.0f, nullptr, nullptr);
    const YFCurve* x = Rotation(node, 0);
    ASSERT_EQ(x->KeyGetCount(), 30);
    EXPECT_EQ(x->KeyGetTime(0).Get(), kPeriod30);
    EXPECT_EQ(Rotation(node, 1)->KeyGetCount(), 31);
    EXPECT_EQ(Rotation(node, 2)->KeyGetCount(), 31);

    // A target that stays straight up leaves the X rotation without keys.
    YMoxNode* still = Node("Still");
    ASSERT_TRUE(still->SetLookAtNode(Node("Above", YVector4(0, 5, 0))));
    BakeNodeRotation(still, true, true, false, 30.0f, nullptr, nullptr);
    EXPECT_EQ(Rotation(still, 0)->KeyGetCount(), 0);
    EXPECT_EQ(Rotation(still, 2)->KeyGetCount(), 1);
}

// The roll goes into the "Roll" channel, on top of its own value: from the
// default up axis (0, 1, 0) to the wanted (0, 0, 1) is 90 degrees about the
// aim; the X rotation is emptied.
TEST_F(YMoxRotationBakeTest, RollGoesIntoTheRollChannel)
{
    YMoxNode* node = Node("Camera");
    ASSERT_EQ(node->SetNodeAttribute(manager.CreateCamera()), nullptr);
    YMoxNode* target = Node("Target", YVector4(5, 0, 0));
    ASSERT_TRUE(node->SetLookAtNode(target));
    YFCurve* roll = node->GetCurrentTakeNode()->GetRoll();
    ASSERT_NE(roll, nullptr);
    roll->SetValue(5.0f);
    AddLinearKey(Rotation(node, 0), Seconds(0), 40.0f);
    const YVector4 up(0, 0, 1);
    BakeNodeRotation(node, false, true, true, 30.0f, nullptr, &up);
    ASSERT_EQ(roll->KeyGetCount(), 1);
    EXPECT_NEAR(roll->KeyGetValue(0), 95.0f, 1e-4);
    EXPECT_EQ(Rotation(node, 0)->KeyGetCount(), 0);
    EXPECT_EQ(Rotation(node, 0)->GetValue(), 0.0f);
}

// A take without a "Roll" channel bakes the aim and leaves the roll alone.
TEST_F(YMoxRotationBakeTest, MissingRollChannelSkipsTheRoll)
{
    YMoxNode* target = nullptr;
    YMoxNode* node = AimedNode(&target);
    ASSERT_EQ(node->GetCurrentTakeNode()->GetRoll(), nullptr);
    BakeNodeRotation(node, true, true, true, 30.0f, nullptr, nullptr);
    EXPECT_EQ(Rotation(node, 0)->KeyGetCount(), 31);
    for (int n = 0; n <= 30; ++n)
        ExpectAimed(node, target, YTime(n * kPeriod30), "aim only");
}

// keepAim false: curves that had keys get them back; the others keep the
// baked keys.
TEST_F(YMoxRotationBakeTest, RestoresCurvesThatHadKeys)
{
    YMoxNode* target = nullptr;
    YMoxNode* node = AimedNode(&target);
    AddLinearKey(Rotation(node, 1), Seconds(0), 10.0f);
    AddLinearKey(Rotation(node, 1), Seconds(1), 20.0f);
    BakeNodeRotation(node, false, true, false, 30.0f, nullptr, nullptr);
    ASSERT_EQ(Rotation(node, 1)->KeyGetCount(), 2);
    EXPECT_EQ(Rotation(node, 1)->KeyGetValue(1), 20.0f);
    EXPECT_EQ(Rotation(node, 0)->KeyGetCount(), 31);
    EXPECT_EQ(Rotation(node, 2)->KeyGetCount(), 31);
}

// Nothing is sampled without a look-at node, at a rate that gives no
// period, or on a take without rotation curves.
TEST_F(YMoxRotationBakeTest, BakesNothingWhenItCannot)
{
    struct Case {
        const char* what;
        bool lookAt;
        float rate;
        bool dropRotation;
    };
    const Case cases[] = {
        {"no look-at node", false, 30.0f, false},
        {"rate 0", true, 0.0f, false},
        {"negative rate", true, -30.0f, false},
        {"rate not a number", true, std::numeric_limits<float>::quiet_NaN(), false},
        {"period below a tick", true, 1e30f, false},
        {"no rotation channel", true, 30.0f, true},
    };
    for (const Case& c : cases) {
        YMoxNode* node = Node("Node");
        YMoxNode* target = Node("Target", YVector4(0, 0, 5));
        if (c.lookAt) {
            ASSERT_TRUE(node->SetLookAtNode(target));
        }
        AddLinearKey(Rotation(node, 1), Seconds(0), 10.0f);
        AddLinearKey(Rotation(node, 1), Seconds(1), 20.0f);
        if (c.dropRotation) {
            YFCurveNode* r = node->GetCurrentTakeNode()->GetCurveNode()->Find("R");
            ASSERT_NE(r, nullptr);
            r->GetParent()->DeleteChild(r->GetParent()->FindChildByName("R"));
            BakeNodeRotation(node, true, true, false, c.rate, nullptr, nullptr);
            EXPECT_EQ(node->GetCurrentTakeNode()->GetRotationX(), nullptr) << c.what;
        } else {
            BakeNodeRotation(node, true, true, false, c.rate, nullptr, nullptr);
            EXPECT_EQ(Rotation(node, 0)->KeyGetCount(), 0) << c.what;
            EXPECT_EQ(Rotation(node, 1)->KeyGetCount(), 2) << c.what;
            EXPECT_EQ(Rotation(node, 1)->KeyGetValue(1), 20.0f) << c.what;
        }
    }
    BakeNodeRotation(nullptr, true, true, false, 30.0f, nullptr, nullptr);
}

TEST(UnrollRotationCurve, BringsEachKeyWithinHalfATurnOfTheOneBefore)
{
    struct Case {
        std::vector<float> keys;
        std::vector<float> unrolled;
    };
    const Case cases[] = {
        {{170, -175, -160}, {170, 185, 200}},
        {{-170, 175}, {-170, -185}},
        {{10, 730, -710}, {10, 10, 10}},
        {{0, 180, 0}, {0, 180, 0}},
        {{0, 1000}, {0, -80}},
        {{45}, {45}},
        {{0, std::numeric_limits<float>::infinity(), 10}, {0, std::numeric_limits<float>::infinity(), 10}},
    };
    for (const Case& c : cases) {
        YFCurve curve;
        for (size_t i = 0; i < c.keys.size(); ++i)
            AddLinearKey(&curve, Seconds(static_cast<double>(i)), c.keys[i]);
        UnrollRotationCurve(curve);
        ASSERT_EQ(curve.KeyGetCount(), static_cast<int>(c.unrolled.size()));
        for (size_t i = 0; i < c.unrolled.size(); ++i)
            EXPECT_FLOAT_EQ(curve.KeyGetValue(static_cast<int>(i)), c.unrolled[i]) << c.keys[0] << " key " << i;
    }
}

} // namespace
