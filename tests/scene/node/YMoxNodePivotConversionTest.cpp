// Pivot conversion: offsets shifting every take's translation, the
// differences that re-key a node and those that do not, the sampling
// period, rates that change nothing, the geometry's pivot (through a test
// geometry behind the scene's geometry access), the bake into set 1 and the
// form that moves the geometry's pivot.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "animation/YFCurve.h"
#include "kernel/YMatrix.h"
#include "scene/SceneTestSupport.h"
#include "scene/YMoxGeometryAccess.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxPivotSet.h"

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

// The nine transform curves of a take: T, R, S each X, Y, Z.
std::vector<YFCurve*> TransformCurves(YMoxTakeNode* take)
{
    return {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
            take->GetRotationX(),    take->GetRotationY(),    take->GetRotationZ(),
            take->GetScalingX(),     take->GetScalingY(),     take->GetScalingZ()};
}

// Keys at 0 s and 1 s on each of the nine curves, values told apart by
// curve and take, and values without keys as well.
void KeyTake(YMoxTakeNode* take, float base)
{
    const std::vector<YFCurve*> curves = TransformCurves(take);
    for (size_t i = 0; i < curves.size(); ++i) {
        const float value = base + static_cast<float>(i);
        curves[i]->SetValue(value);
        AddLinearKey(curves[i], Seconds(0), value);
        AddLinearKey(curves[i], Seconds(1), value + 0.5f);
    }
}

// The test geometry behind the scene's geometry access: one pivot, and the
// number of times it was applied.
struct TestGeometry {
    YMoxXMatrix pivot;
    bool hasPivot = true;
    int applied = 0;
};

TestGeometry& Geometry()
{
    static TestGeometry geometry;
    return geometry;
}

void InstallTestGeometry()
{
    Geometry() = TestGeometry();
    YMoxGeometryAccess& access = GetGeometryAccess();
    access.getPivot = [](const YMoxNodeAttribute*, YMoxXMatrix* pivot) {
        if (Geometry().hasPivot)
            *pivot = Geometry().pivot;
        return Geometry().hasPivot;
    };
    access.setPivot = [](YMoxNodeAttribute*, const YMoxXMatrix& pivot) { Geometry().pivot = pivot; };
    access.applyPivot = [](YMoxNodeAttribute*) { ++Geometry().applied; };
}

void ExpectRows(const YMoxXMatrix& m, const std::vector<std::vector<double>>& rows, const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m.Get(r, c), rows[r][c], 1e-9) << what << " row " << r << " column " << c;
}

class YMoxNodePivotConversionTest : public ::testing::Test {
public:
    void SetUp() override
    {
        FillFactoryRecords();
        InstallTestGeometry();
    }
    void TearDown() override
    {
        ClearFactoryRecords();
        GetGeometryAccess().getPivot = nullptr;
        GetGeometryAccess().setPivot = nullptr;
        GetGeometryAccess().applyPivot = nullptr;
    }
    // A node with a second take "Walk", both takes keyed.
    YMoxNode* KeyedNode(const char* name)
    {
        YMoxNode* node = manager.CreateNode(name);
        EXPECT_NE(node, nullptr);
        YMoxTakeNode* walk = node->AddTakeNode("Walk");
        EXPECT_NE(walk, nullptr);
        KeyTake(node->GetTakeNode(0), 10.0f);
        KeyTake(walk, 50.0f);
        return node;
    }
    YMoxObjectManager manager;
};

// A source set that differs only by its rotation offset: every translation
// key and value without keys moves by the difference, on every take and on
// the children; rotation and scaling keep their keys, nothing is re-keyed.
TEST_F(YMoxNodePivotConversionTest, OffsetOnlyDifferencesShiftEveryTranslation)
{
    YMoxNode* node = KeyedNode("Node");
    YMoxNode* child = KeyedNode("Child");
    ASSERT_TRUE(node->AddChild(child));
    const YVector4 offset(1, 2, 3, 0);
    for (YMoxNode* n : {node, child}) {
        n->SetPivotSetState(0, ePivotActive);
        n->SetRotationOffset(0, offset);
        n->SetPivotSetState(1, ePivotActive);
        n->SetRotationOffset(1, YVector4(0.5, 0, 0, 0));
    }
    node->RebakeAnimationForPivotSet(1, 30.0, false);
    for (YMoxNode* n : {node, child}) {
        for (int take = 0; take < 2; ++take) {
            const float base = take == 0 ? 10.0f : 50.0f;
            const std::vector<YFCurve*> curves = TransformCurves(n->GetTakeNode(take));
            for (size_t i = 0; i < curves.size(); ++i) {
                const float shift = i == 0 ? 0.5f : i < 3 ? static_cast<float>(offset[static_cast<int>(i)]) : 0.0f;
                const float value = base + static_cast<float>(i);
                ASSERT_EQ(curves[i]->KeyGetCount(), 2) << n->GetName() << " take " << take << " curve " << i;
                EXPECT_FLOAT_EQ(curves[i]->GetValue(), value + shift) << i;
                EXPECT_FLOAT_EQ(curves[i]->KeyGetValue(0), value + shift) << i;
                EXPECT_FLOAT_EQ(curves[i]->KeyGetValue(1), value + 0.5f + shift) << i;
            }
        }
    }
}

// Which differences re-key the takes: the rotation curves are sampled again
// every 1/30 s when the converter runs, and keep their two keys otherwise.
TEST_F(YMoxNodePivotConversionTest, DifferencesThatReKeyTheTakes)
{
    using Setup = std::function<void(YMoxNode*)>;
    const auto on = [](YMoxNode* n) {
        n->SetPivotSetState(0, ePivotActive);
        n->SetPivotSetState(1, ePivotActive);
    };
    struct Case {
        const char* what;
        Setup setup;
        bool rekeyed;
    };
    const Case cases[] = {
        {"both sets off", [](YMoxNode*) {}, false},
        {"rotation orders differ, sets off", [](YMoxNode* n) { n->SetRotationOrder(0, eEulerXZY); }, true},
        {"rotation pivot 1e-9", [&](YMoxNode* n) { on(n); n->SetRotationPivot(0, YVector4(1e-9, 0, 0, 0)); }, true},
        {"scaling pivot 1e-9", [&](YMoxNode* n) { on(n); n->SetScalingPivot(0, YVector4(0, 1e-9, 0, 0)); }, false},
        {"scaling pivot 1e-3", [&](YMoxNode* n) { on(n); n->SetScalingPivot(0, YVector4(0, 1e-3, 0, 0)); }, true},
        {"scaling offset 1e-9", [&](YMoxNode* n) { on(n); n->SetScalingOffset(1, YVector4(0, 0, 1e-9, 0)); }, false},
        {"scaling offset 1e-3", [&](YMoxNode* n) { on(n); n->SetScalingOffset(1, YVector4(0, 0, 1e-3, 0)); }, true},
        {"equal pre-rotations",
         [&](YMoxNode* n) {
             on(n);
             n->SetRotationActive(true);
             n->SetPreRotation(0, YVector4(10, 20, 30, 0));
             n->SetPreRotation(1, YVector4(10, 20, 30, 0));
         },
         false},
        {"pre-rotations differ",
         [&](YMoxNode* n) {
             on(n);
             n->SetRotationActive(true);
             n->SetPreRotation(0, YVector4(10, 20, 30, 0));
         },
         true},
        {"post-rotations differ",
         [&](YMoxNode* n) {
             on(n);
             n->SetRotationActive(true);
             n->SetPostRotation(1, YVector4(0, 45, 0, 0));
         },
         true},
        {"rotations differ, rotation not active", [&](YMoxNode* n) {
             on(n);
             n->SetPreRotation(0, YVector4(10, 20, 30, 0));
             n->SetPostRotation(1, YVector4(0, 45, 0, 0));
         },
         false},
        {"limit-only set: order 0, no rotations",
         [&](YMoxNode* n) {
             on(n);
             n->SetRotationActive(true);
             n->SetRotationSpaceForLimitOnly(0, true);
             n->SetRotationOrder(0, eEulerZYX);
             n->SetPreRotation(0, YVector4(10, 20, 30, 0));
         },
         false},
    };
    for (const Case& c : cases) {
        YMoxNode* node = KeyedNode("Node");
        c.setup(node);
        node->RebakeAnimationForPivotSet(1, 30.0, false);
        for (int take = 0; take < 2; ++take) {
            const YFCurve* rotationX = node->GetTakeNode(take)->GetRotationX();
            EXPECT_EQ(rotationX->KeyGetCount() != 2, c.rekeyed) << c.what << " take " << take;
        }
    }
}

// Re-keyed channels are sampled 1,539,538,600 ticks apart at 30 frames per
// second, and at the rate asked for otherwise.
TEST_F(YMoxNodePivotConversionTest, SamplesAtTheFrameRate)
{
    for (double rate : {30.0, 10.0}) {
        YMoxNode* node = KeyedNode("Node");
        node->SetPivotSetState(0, ePivotActive);
        node->SetRotationPivot(0, YVector4(0, 1, 0, 0));
        node->RebakeAnimationForPivotSet(1, rate, false);
        const YFCurve* x = node->GetTakeNode(0)->GetTranslationX();
        const int64_t period = rate == 30.0 ? kPeriod30 : 3 * kPeriod30;
        ASSERT_EQ(x->KeyGetCount(), static_cast<int>(YTime::kTicksPerSecond / period) + 1) << rate;
        for (int k = 0; k < x->KeyGetCount(); ++k)
            EXPECT_EQ(x->KeyGetTime(k).Get(), k * period) << rate << " key " << k;
    }
}

TEST_F(YMoxNodePivotConversionTest, RatesWithoutAPeriodChangeNothing)
{
    for (double rate : {0.0, -30.0, std::numeric_limits<double>::quiet_NaN(), 1e30}) {
        YMoxNode* node = KeyedNode("Node");
        ASSERT_EQ(node->SetNodeAttribute(manager.CreateMesh()), nullptr);
        node->SetPivotSetState(0, ePivotActive);
        node->SetRotationOffset(0, YVector4(1, 0, 0, 0));
        node->SetRotationPivot(0, YVector4(0, 1, 0, 0));
        node->RebakeAnimationForPivotSet(1, rate, false);
        node->RebakeAnimationMovingGeometryPivot(1, rate, false);
        const YFCurve* x = node->GetTakeNode(0)->GetTranslationX();
        ASSERT_EQ(x->KeyGetCount(), 2) << rate;
        EXPECT_EQ(x->KeyGetValue(0), 10.0f) << rate;
        EXPECT_EQ(Geometry().applied, 0) << rate;
    }
}

// The geometry's pivot becomes Gd^-1, then Gs, then the pivot, and the
// geometry is moved by it, also when nothing differs; a zero geometric
// scaling leaves both alone.
TEST_F(YMoxNodePivotConversionTest, GeometryTakesTheGeometricTransform)
{
    struct Case {
        const char* what;
        YVector4 sourceScaling;
        YVector4 destinationScaling;
        bool sourceOn;
        std::vector<std::vector<double>> pivot;
        int applied;
    };
    // The pivot starts as the translation (0, 0, 1).
    const Case cases[] = {
        {"sets off", YVector4(2, 2, 2), YVector4(1, 1, 1), false, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}}, 1},
        // Source: scaling 2, then a quarter turn about Z, then (1, 0, 0);
        // destination: scaling 4 along X, undone first.
        {"both on", YVector4(2, 2, 2), YVector4(4, 1, 1), true,
         {{0, 0.5, 0}, {-2, 0, 0}, {0, 0, 2}, {1, 0, 1}}, 1},
        {"zero source scaling", YVector4(2, 0, 2), YVector4(1, 1, 1), true,
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}}, 0},
        {"zero destination scaling", YVector4(2, 2, 2), YVector4(1, 1, 0), true,
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}}, 0},
        {"destination scaling not a number", YVector4(2, 2, 2), YVector4(1, std::nan(""), 1), true,
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}}, 0},
    };
    for (const Case& c : cases) {
        Geometry() = TestGeometry();
        MatrixSetTranslation(Geometry().pivot, 0, 0, 1);
        YMoxNode* node = manager.CreateNode("Mesh");
        ASSERT_EQ(node->SetNodeAttribute(manager.CreateMesh()), nullptr);
        node->SetPivotSetState(0, c.sourceOn ? ePivotActive : ePivotReference);
        node->SetPivotSetState(1, c.sourceOn ? ePivotActive : ePivotReference);
        node->SetGeometricScaling(0, c.sourceScaling);
        node->SetGeometricRotation(0, YVector4(0, 0, 90, 0));
        node->SetGeometricTranslation(0, YVector4(1, 0, 0, 0));
        node->SetGeometricScaling(1, c.destinationScaling);
        node->RebakeAnimationForPivotSet(1, 30.0, false);
        ExpectRows(Geometry().pivot, c.pivot, c.what);
        EXPECT_EQ(Geometry().applied, c.applied) << c.what;
    }
    // A node without geometry, an attribute without pivot and a scene
    // without geometry access leave it alone.
    Geometry() = TestGeometry();
    manager.CreateNode("Plain")->RebakeAnimationForPivotSet(1, 30.0, false);
    EXPECT_EQ(Geometry().applied, 0);
    YMoxNode* mesh = manager.CreateNode("Mesh");
    ASSERT_EQ(mesh->SetNodeAttribute(manager.CreateMesh()), nullptr);
    Geometry().hasPivot = false;
    mesh->RebakeAnimationForPivotSet(1, 30.0, false);
    mesh->RebakeAnimationMovingGeometryPivot(1, 30.0, false);
    EXPECT_EQ(Geometry().applied, 0);
    Geometry().hasPivot = true;
    GetGeometryAccess().getPivot = nullptr;
    mesh->RebakeAnimationForPivotSet(1, 30.0, false);
    mesh->RebakeAnimationMovingGeometryPivot(1, 30.0, false);
    EXPECT_EQ(Geometry().applied, 0);
}

TEST_F(YMoxNodePivotConversionTest, BakingPivotsMovesSetZeroIntoTheChannels)
{
    YMoxNode* node = KeyedNode("Node");
    node->SetPivotSetState(0, ePivotActive);
    node->SetRotationOffset(0, YVector4(0, 0, 2, 0));
    node->SetPivotSetState(1, ePivotActive);
    node->SetRotationOffset(1, YVector4(5, 0, 0, 0));
    node->BakePivotsIntoAnimation();
    YMoxTakeNode* take = node->GetTakeNode(1);
    EXPECT_FLOAT_EQ(take->GetTranslationX()->KeyGetValue(0), 50.0f);
    EXPECT_FLOAT_EQ(take->GetTranslationZ()->KeyGetValue(0), 54.0f);
    EXPECT_EQ(node->GetRotationOffset(0), YVector4(0, 0, 0, 0));
    EXPECT_EQ(node->GetRotationOffset(1), YVector4(0, 0, 0, 0));
}

// The second form: the rotation pivot moves the geometry's pivot (undone by
// the node's scaling) without moving the geometry, and the translation by
// the pivot and offset, less the parent's pivot.
TEST_F(YMoxNodePivotConversionTest, MovingTheGeometryPivot)
{
    Geometry() = TestGeometry();
    YMoxNode* parent = manager.CreateNode("Parent");
    parent->SetPivotSetState(0, ePivotActive);
    parent->SetRotationPivot(0, YVector4(0, 0, 3, 0));
    YMoxNode* node = KeyedNode("Mesh");
    ASSERT_TRUE(parent->AddChild(node));
    ASSERT_EQ(node->SetNodeAttribute(manager.CreateMesh()), nullptr);
    node->SetLclScaling(YVector4(2, 0, 1, 0));
    node->SetPivotSetState(0, ePivotActive);
    node->SetRotationPivot(0, YVector4(2, 4, 0, 0));
    node->SetRotationOffset(0, YVector4(0, 1, 0, 0));
    parent->RebakeAnimationMovingGeometryPivot(1, 30.0, false);
    ExpectRows(Geometry().pivot, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, -4, 0}}, "pivot");
    EXPECT_EQ(Geometry().applied, 0);
    YMoxTakeNode* take = node->GetTakeNode(0);
    EXPECT_FLOAT_EQ(take->GetTranslationX()->KeyGetValue(0), 12.0f);
    EXPECT_FLOAT_EQ(take->GetTranslationY()->KeyGetValue(0), 16.0f);
    EXPECT_FLOAT_EQ(take->GetTranslationZ()->KeyGetValue(0), 9.0f);
    EXPECT_EQ(take->GetRotationX()->KeyGetCount(), 2);
}

} // namespace
