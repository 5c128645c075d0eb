// Pivot sets on the node: the accessors and their refusal of a bad set
// index, the pivot-aware global matrices with sets on and off (rows worked
// out by hand), their cache following every edit, the rotation and scaling
// read back from them, and the rotation-related node properties.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "kernel/YEditEpoch.h"
#include "scene/SceneTestSupport.h"
#include "scene/YMoxObjectManager.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeLimits.h"
#include "scene/node/YMoxNodeProperties.h"
#include "scene/node/PlainTransform.h"

namespace {

using namespace scenetest;

constexpr double kTolerance = 1e-9;

void ExpectRows(const YMoxXMatrix& m, const std::vector<std::vector<double>>& rows, const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m.Get(r, c), rows[r][c], kTolerance) << what << " row " << r << " column " << c;
}

void ExpectXYZ(const YVector4& v, double x, double y, double z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-6) << what;
    EXPECT_NEAR(v.y, y, 1e-6) << what;
    EXPECT_NEAR(v.z, z, 1e-6) << what;
}

class YMoxNodePivotsTest : public ::testing::Test {
public:
    void SetUp() override { FillFactoryRecords(); }
    void TearDown() override { ClearFactoryRecords(); }
    YMoxNode* Node(const char* name)
    {
        YMoxNode* node = manager.CreateNode(name);
        EXPECT_NE(node, nullptr);
        return node;
    }
    YMoxObjectManager manager;
};

// Rotation (0, 0, 90) after pre-rotation (90, 0, 0), scaling (2, 1, 1),
// translation moved by the pivot (1, 0, 0) and the offset (0, 2, 0): with
// the set on, the rows of rotation-then-pre-rotation scaled; with it off,
// the plain rotation scaled, and the values of the set count for nothing.
TEST_F(YMoxNodePivotsTest, RootMatrixWithTheSetOnAndOff)
{
    YMoxNode* node = Node("Root");
    node->SetLclRotation(YVector4(0, 0, 90, 0));
    node->SetLclScaling(YVector4(2, 1, 1, 0));
    node->SetPreRotation(0, YVector4(90, 0, 0, 0));
    node->SetRotationPivot(0, YVector4(1, 0, 0, 0));
    node->SetRotationOffset(0, YVector4(0, 2, 0, 0));
    ExpectRows(node->GetPivotGlobalMatrix(0, false), {{0, 2, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0}}, "off");
    node->SetPivotSetState(0, ePivotActive);
    ExpectRows(node->GetPivotGlobalMatrix(0, false), {{0, 0, 2}, {-1, 0, 0}, {0, -1, 0}, {1, 2, 0}}, "on");
    node->SetPostRotation(0, YVector4(0, 0, 90, 0));
    // Post-rotation first: rows (0, 1, 0), (-1, 0, 0), (0, 0, 1) taken
    // through the rows above, then scaled.
    ExpectRows(node->GetPivotGlobalMatrix(0, false), {{-2, 0, 0}, {0, 0, -1}, {0, -1, 0}, {1, 2, 0}}, "post");
    // Set 1 is off and untouched.
    ExpectRows(node->GetPivotGlobalMatrix(1, false), {{0, 2, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0}}, "set 1");
}

// A chain Top > Middle > Leaf with every field of set 0 set, for each way
// of switching the set on and off along the chain, against plain products:
// local = scaling, post-rotation, rotation, pre-rotation (the two only when
// the set is on), then the translation moved by the node's pivot and offset
// (when on) and back by the parent's pivot taken through the inverse of the
// parent's post-rotation (when on for the parent); global = local, then the
// parent's global. Scaling pivots and offsets, update offsets, the
// geometric transform, the rotation order and the limit-only flag take no
// part. Set 1 stays off and gives the plain transform.
TEST_F(YMoxNodePivotsTest, MatricesMatchPlainProductsForEverySwitching)
{
    using namespace plaintransform;
    struct Values {
        double t[3], r[3], s[3], pivot[3], offset[3], pre[3], post[3];
    };
    const Values values[3] = {
        {{1, 2, 3}, {10, 20, 30}, {2, 1, 3}, {0.5, -1, 2}, {3, 0, -2}, {15, -25, 40}, {-35, 50, 12}},
        {{-4, 0.5, 2}, {-60, 5, 80}, {1, -2, 1}, {1, 2, -3}, {0, 4, 1}, {90, 0, -45}, {20, 30, -70}},
        {{0, -3, 1}, {33, -66, 99}, {0.5, 0.5, 2}, {-2, 1, 1}, {1, 1, 1}, {-10, 80, 5}, {45, -15, 60}},
    };
    const auto v4 = [](const double* v) { return YVector4(v[0], v[1], v[2], 0); };
    const auto turnBack = [](const double* angles) {
        return TurnZ(-angles[2]) * TurnY(-angles[1]) * TurnX(-angles[0]);
    };
    for (int switching = 0; switching < 8; ++switching) {
        const bool on[3] = {(switching & 1) != 0, (switching & 2) != 0, (switching & 4) != 0};
        YMoxNode* chain[3] = {Node("Top"), Node("Middle"), Node("Leaf")};
        ASSERT_TRUE(chain[0]->AddChild(chain[1]));
        ASSERT_TRUE(chain[1]->AddChild(chain[2]));
        Mat4 global, plain;
        for (int i = 0; i < 3; ++i) {
            YMoxNode* node = chain[i];
            const Values& v = values[i];
            node->SetLclTranslation(v4(v.t));
            node->SetLclRotation(v4(v.r));
            node->SetLclScaling(v4(v.s));
            node->SetPivotSetState(0, on[i] ? ePivotActive : ePivotReference);
            node->SetRotationPivot(0, v4(v.pivot));
            node->SetRotationOffset(0, v4(v.offset));
            node->SetPreRotation(0, v4(v.pre));
            node->SetPostRotation(0, v4(v.post));
            node->SetScalingPivot(0, YVector4(7, 8, 9, 1));
            node->SetScalingOffset(0, YVector4(-7, 6, 5, 1));
            node->SetRotationPivotUpdateOffset(0, YVector4(4, 4, 4, 1));
            node->SetScalingPivotUpdateOffset(0, YVector4(3, 3, 3, 1));
            node->SetGeometricTranslation(0, YVector4(9, 9, 9, 1));
            node->SetGeometricRotation(0, YVector4(30, 30, 30, 1));
            node->SetGeometricScaling(0, YVector4(4, 5, 6, 1));
            node->SetRotationOrder(0, eEulerZYX);
            node->SetRotationSpaceForLimitOnly(0, true);

            double t[3] = {v.t[0], v.t[1], v.t[2]};
            for (int c = 0; c < 3 && on[i]; ++c)
                t[c] += v.pivot[c];
            if (i > 0 && on[i - 1]) {
                double back[3];
                Apply(turnBack(values[i - 1].post), values[i - 1].pivot, back);
                for (int c = 0; c < 3; ++c)
                    t[c] -= back[c];
            }
            for (int c = 0; c < 3 && on[i]; ++c)
                t[c] += v.offset[c];
            const Mat4 post = on[i] ? Turn(v.post[0], v.post[1], v.post[2]) : Mat4();
            const Mat4 pre = on[i] ? Turn(v.pre[0], v.pre[1], v.pre[2]) : Mat4();
            global = Scale(v.s[0], v.s[1], v.s[2]) * post * Turn(v.r[0], v.r[1], v.r[2]) * pre *
                     Move(t[0], t[1], t[2]) * global;
            plain = Scale(v.s[0], v.s[1], v.s[2]) * Turn(v.r[0], v.r[1], v.r[2]) * Move(v.t[0], v.t[1], v.t[2]) *
                    plain;
        }
        // Asked from the leaf first: the walk starts at the top either way.
        const YMoxXMatrix& got = chain[2]->GetPivotGlobalMatrix(0, false);
        const YMoxXMatrix& off = chain[2]->GetPivotGlobalMatrix(1, false);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(got.Get(r, c), global.m[r][c], 1e-9)
                    << "switching " << switching << " row " << r << " column " << c;
                EXPECT_NEAR(off.Get(r, c), plain.m[r][c], 1e-9)
                    << "set 1, switching " << switching << " row " << r << " column " << c;
            }
        manager.DestroyAllObjects();
    }
}

// The parent's rotation pivot (0, 3, 0), taken back through its
// post-rotation (0, 0, 90), leaves the child's translation (1, 0, 0) at
// (-2, 0, 0), also when the child's own set is off; that point then goes
// through the parent's matrix.
TEST_F(YMoxNodePivotsTest, ParentPivotIsTakenOffTheChildsTranslation)
{
    YMoxNode* parent = Node("Parent");
    YMoxNode* child = Node("Child");
    ASSERT_TRUE(parent->AddChild(child));
    parent->SetPivotSetState(0, ePivotActive);
    parent->SetRotationPivot(0, YVector4(0, 3, 0, 0));
    parent->SetPostRotation(0, YVector4(0, 0, 90, 0));
    child->SetLclTranslation(YVector4(1, 0, 0, 0));
    ExpectRows(parent->GetPivotGlobalMatrix(0, false), {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 3, 0}}, "parent");
    ExpectRows(child->GetPivotGlobalMatrix(0, false), {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, "child");
    ExpectXYZ(child->GetPivotGlobalTranslation(0, false), 0, 1, 0, "translation");
    ExpectXYZ(child->GetPivotGlobalRotation(0, false), 0, 0, 90, "rotation");
    // Reading moves no epoch: the matrices stay current.
    const uint64_t epoch = yedit::Current();
    EXPECT_EQ(&child->GetPivotGlobalMatrix(0, false), &child->GetPivotGlobalMatrix(0, false));
    EXPECT_EQ(yedit::Current(), epoch);
}

// Each edit at each level changes the child's matrix without force.
TEST_F(YMoxNodePivotsTest, CachedMatrixFollowsEveryEdit)
{
    const std::vector<std::pair<const char*, std::function<void(YMoxNode*, YMoxNodePivotsTest&)>>> edits = {
        {"rotation offset", [](YMoxNode* n, YMoxNodePivotsTest&) { n->SetRotationOffset(0, YVector4(5, 0, 0, 0)); }},
        {"pre-rotation", [](YMoxNode* n, YMoxNodePivotsTest&) { n->SetPreRotation(0, YVector4(0, 0, 30, 0)); }},
        {"state off", [](YMoxNode* n, YMoxNodePivotsTest&) { n->SetPivotSetState(0, ePivotReference); }},
        {"Lcl Translation", [](YMoxNode* n, YMoxNodePivotsTest&) { n->SetLclTranslation(YVector4(0, 0, 9, 0)); }},
        {"Lcl Rotation", [](YMoxNode* n, YMoxNodePivotsTest&) { n->SetLclRotation(YVector4(0, 20, 0, 0)); }},
        {"Lcl Scaling", [](YMoxNode* n, YMoxNodePivotsTest&) { n->SetLclScaling(YVector4(1, 3, 1, 0)); }},
        {"Lcl Translation written through its property",
         [](YMoxNode* n, YMoxNodePivotsTest&) {
             const YVector4 t(0, 0, 9, 0);
             ASSERT_TRUE(n->GetNodeProperties()->FindProperty("Lcl Translation")->SetValue(&t, 0, YTime()));
         }},
        {"Lcl Rotation written through its property",
         [](YMoxNode* n, YMoxNodePivotsTest&) {
             const YVector4 r(0, 0, 10, 0);
             ASSERT_TRUE(n->GetNodeProperties()->FindProperty("Lcl Rotation")->SetValue(&r, 0, YTime()));
         }},
        {"Lcl Scaling written through its property",
         [](YMoxNode* n, YMoxNodePivotsTest&) {
             const YVector4 s(1, 1, 4, 0);
             ASSERT_TRUE(n->GetNodeProperties()->FindProperty("Lcl Scaling")->SetValue(&s, 0, YTime()));
         }},
        {"rotation pivot", [](YMoxNode* n, YMoxNodePivotsTest&) { n->SetRotationPivot(0, YVector4(0, 3, 0, 0)); }},
        {"post-rotation", [](YMoxNode* n, YMoxNodePivotsTest&) { n->SetPostRotation(0, YVector4(10, 0, 0, 0)); }},
        {"clear", [](YMoxNode* n, YMoxNodePivotsTest&) { n->ClearPivotSet(0); }},
        {"record written in place",
         [](YMoxNode* n, YMoxNodePivotsTest&) {
             n->GetNodeProperties()->GetPivotSet(0)->rotationOffset = YVector4(0, 7, 0, 0);
         }},
        {"new parent",
         [](YMoxNode* n, YMoxNodePivotsTest& test) {
             YMoxNode* above = test.Node("Above");
             above->SetLclTranslation(YVector4(0, 100, 0, 0));
             ASSERT_TRUE(above->AddChild(n));
         }},
    };
    for (const auto& [name, edit] : edits) {
        for (int level = 0; level < 2; ++level) {
            YMoxNode* parent = Node("Parent");
            YMoxNode* child = Node("Child");
            ASSERT_TRUE(parent->AddChild(child));
            for (YMoxNode* node : {parent, child}) {
                node->SetPivotSetState(0, ePivotActive);
                node->SetRotationOffset(0, YVector4(1, 1, 1, 0));
                node->SetLclRotation(YVector4(0, 0, 45, 0));
            }
            const YMoxXMatrix before = child->GetPivotGlobalMatrix(0, false);
            edit(level == 0 ? child : parent, *this);
            EXPECT_FALSE(child->GetPivotGlobalMatrix(0, false) == before) << name << " at level " << level;
            manager.DestroyAllObjects();
        }
    }
}

// A node set also hears value events about plugs that are not its
// properties (as a listener, or asked directly): no plug, or a plug that is
// an object, passes through with the usual answer and moves no epoch.
TEST_F(YMoxNodePivotsTest, ValueEventsOfOtherPlugsPassThrough)
{
    YMoxNode* node = Node("Hearer");
    YMoxNode* other = Node("Other");
    YMoxNodeProperties* set = node->GetNodeProperties();
    const uint64_t epoch = yedit::Current();
    EXPECT_TRUE(set->ForwardValueEvent(nullptr, kEventAfterValueSet, nullptr, nullptr, nullptr, 0));
    EXPECT_TRUE(set->ForwardValueEvent(nullptr, kEventAfterValueSet, other->GetNodeProperties(), nullptr, nullptr, 0));
    EXPECT_EQ(yedit::Current(), epoch);
}

// Edits in another thread move the epoch all the time: a walk over a long
// chain still computes each node once from its parent's fresh matrix, and
// never starts over from inside (which would nest one walk per node).
TEST_F(YMoxNodePivotsTest, EpochMovingDuringTheWalkNeverRestartsIt)
{
    constexpr int kDepth = 5000;
    std::vector<YMoxNode*> chain{Node("Link")};
    for (int i = 1; i < kDepth; ++i) {
        chain.push_back(Node("Link"));
        ASSERT_TRUE(chain[i - 1]->AddChild(chain[i]));
    }
    for (YMoxNode* node : chain)
        node->SetLclTranslation(YVector4(1, 0, 0, 0));
    std::atomic<bool> stop{false};
    std::thread editor([&stop] {
        while (!stop.load(std::memory_order_relaxed))
            yedit::Advance();
    });
    const double x = chain.back()->GetPivotGlobalTranslation(0, false).x;
    const double middle = chain[kDepth / 2]->GetPivotGlobalTranslation(0, true).x;
    stop = true;
    editor.join();
    EXPECT_NEAR(x, kDepth, kTolerance);
    EXPECT_NEAR(middle, kDepth / 2 + 1, kTolerance);
    manager.DestroyAllObjects();
}

// Mirrored and gimbal matrices read back: three negative scalings with a
// half turn; at y = -90 or 90 the X angle takes up the Z turn.
TEST_F(YMoxNodePivotsTest, RotationAndScalingReadBackFromTheMatrix)
{
    struct Case {
        YVector4 rotation, scaling;
        double rx, ry, rz, sx, sy, sz;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {-1, 1, 1, 0}, 180, 0, 0, -1, -1, -1},
        {{30, -90, 0, 0}, {1, 2, 3, 0}, 30, -90, 0, 1, 2, 3},
        {{30, 90, 0, 0}, {1, 1, 1, 0}, 30, 90, 0, 1, 1, 1},
        {{10, 20, 30, 0}, {2, 2, 2, 0}, 10, 20, 30, 2, 2, 2},
    };
    for (const Case& c : cases) {
        YMoxNode* node = Node("Node");
        node->SetLclRotation(c.rotation);
        node->SetLclScaling(c.scaling);
        ExpectXYZ(node->GetPivotGlobalRotation(0, true), c.rx, c.ry, c.rz, "rotation");
        ExpectXYZ(node->GetPivotGlobalScaling(0, false), c.sx, c.sy, c.sz, "scaling");
        EXPECT_EQ(node->GetPivotGlobalScaling(0, false).w, 0.0);
    }
}

// A set index other than 0 and 1 changes nothing and reads the reset values.
TEST_F(YMoxNodePivotsTest, BadSetIndexChangesNothing)
{
    YMoxNode* node = Node("Node");
    YMoxNode* child = Node("Child");
    ASSERT_TRUE(node->AddChild(child));
    const YVector4 v(5, 6, 7, 8);
    for (int set : {-1, 2}) {
        node->SetPivotSetState(set, ePivotActive);
        node->SetRotationOrder(set, 3);
        node->SetRotationSpaceForLimitOnly(set, true);
        node->SetRotationOffset(set, v);
        node->SetRotationPivot(set, v);
        node->SetRotationPivotUpdateOffset(set, v);
        node->SetPreRotation(set, v);
        node->SetPostRotation(set, v);
        node->SetScalingOffset(set, v);
        node->SetScalingPivot(set, v);
        node->SetScalingPivotUpdateOffset(set, v);
        node->SetGeometricTranslation(set, v);
        node->SetGeometricRotation(set, v);
        node->SetGeometricScaling(set, v);
        node->ClearPivotSet(set);
        node->UpdatePivotGlobalMatrices(set);
        int state = -5, order = -5;
        node->GetPivotSetState(set, state);
        node->GetRotationOrder(set, order);
        EXPECT_EQ(state, ePivotReference);
        EXPECT_EQ(order, 0);
        EXPECT_FALSE(node->GetRotationSpaceForLimitOnly(set));
        const std::vector<YVector4> read = {
            node->GetRotationOffset(set),   node->GetRotationPivot(set),      node->GetRotationPivotUpdateOffset(set),
            node->GetPreRotation(set),      node->GetPostRotation(set),       node->GetScalingOffset(set),
            node->GetScalingPivot(set),     node->GetScalingPivotUpdateOffset(set),
            node->GetGeometricTranslation(set), node->GetGeometricRotation(set)};
        for (const YVector4& r : read)
            EXPECT_EQ(r.x, 0.0);
        EXPECT_EQ(node->GetGeometricScaling(set).x, 1.0);
        ExpectRows(child->GetPivotGlobalMatrix(set, true), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}, "identity");
    }
    for (int set = 0; set < kMoxPivotSetCount; ++set) {
        EXPECT_EQ(node->GetRotationOffset(set).x, 0.0) << set;
        int state = -5;
        node->GetPivotSetState(set, state);
        EXPECT_EQ(state, ePivotReference) << set;
    }
}

// Clearing walks the sub-tree and keeps the state and the update offsets.
TEST_F(YMoxNodePivotsTest, ClearKeepsStateAndUpdateOffsetsDownTheTree)
{
    YMoxNode* node = Node("Node");
    YMoxNode* child = Node("Child");
    ASSERT_TRUE(node->AddChild(child));
    for (YMoxNode* n : {node, child}) {
        n->SetPivotSetState(1, ePivotActive);
        n->SetRotationOrder(1, eEulerZYX);
        n->SetPreRotation(1, YVector4(1, 2, 3, 4));
        n->SetGeometricScaling(1, YVector4(2, 2, 2, 2));
        n->SetScalingPivotUpdateOffset(1, YVector4(4, 4, 4, 4));
    }
    node->ClearPivotSet(1);
    int state = -1, order = -1;
    child->GetPivotSetState(1, state);
    child->GetRotationOrder(1, order);
    EXPECT_EQ(state, ePivotActive);
    EXPECT_EQ(order, 0);
    EXPECT_EQ(child->GetPreRotation(1).w, 0.0);
    EXPECT_EQ(child->GetGeometricScaling(1).x, 1.0);
    EXPECT_EQ(child->GetScalingPivotUpdateOffset(1).x, 4.0);
}

// The read of the pivot properties switches set 0 on and the matrix follows.
TEST_F(YMoxNodePivotsTest, PropertiesCopiedIntoTheSetMoveTheMatrix)
{
    YMoxNode* node = Node("Node");
    EXPECT_NEAR(node->GetPivotGlobalTranslation(0, false).x, 0.0, kTolerance);
    const YVector4 pivot(4, 0, 0, 1);
    ASSERT_TRUE(node->GetNodeProperties()->FindProperty("RotationPivot")->SetValue(&pivot, 0, YTime()));
    node->CopyPivotPropertiesToPivotSet();
    EXPECT_NEAR(node->GetPivotGlobalTranslation(0, false).x, 4.0, kTolerance);
    node->SetRotationPivot(0, YVector4(6, 0, 0, 1));
    node->CopyPivotSetToProperties();
    YVector4 written(0, 0, 0, 0);
    node->GetNodeProperties()->FindProperty("RotationPivot")->GetValue(&written, 0, YTime());
    EXPECT_EQ(written.x, 6.0);
}

TEST_F(YMoxNodePivotsTest, RotationPropertiesGoThroughLimitsAndTheSet)
{
    YMoxNode* node = Node("Node");
    node->SetRotationActive(true);
    EXPECT_TRUE(node->GetRotationActive());
    EXPECT_TRUE(node->GetLimits().GetRotationActive());
    node->SetQuaternionInterpolate(true);
    EXPECT_TRUE(node->GetQuaternionInterpolate());
    node->SetRotationStiffness(YVector4(0.25, 0.5, 0.75, 9));
    const YVector4 stiffness = node->GetRotationStiffness();
    ExpectXYZ(stiffness, 0.25, 0.5, 0.75, "stiffness");
    EXPECT_EQ(stiffness.w, 1.0);
}

} // namespace
