// Node transforms: the matrices of the default and current takes from
// T, R and S, children under their parents, caches that follow every edit,
// trees deeper than any stack, and the evaluation records writers fill pass
// by pass.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "kernel/YEditEpoch.h"
#include "kernel/YMatrix.h"
#include "scene/SceneTestSupport.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/PlainTransform.h"

namespace {

using namespace scenetest;

constexpr double kTolerance = 1e-9;
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

YTime Seconds(double seconds)
{
    YTime time;
    time.SetSecondDouble(seconds);
    return time;
}

// The four rows x, y, z of a matrix, for messages and comparisons.
void ExpectRows(const YMoxXMatrix& m, const std::vector<std::vector<double>>& rows, const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m.Get(r, c), rows[r][c], kTolerance) << what << " row " << r << " column " << c;
}

class YMoxNodeTransformTest : public ::testing::Test {
public:
    void SetUp() override { FillFactoryRecords(); }
    void TearDown() override { ClearFactoryRecords(); }

    YMoxNode* Node(const char* name, double x = 0.0)
    {
        YMoxNode* node = manager.CreateNode(name);
        EXPECT_NE(node, nullptr);
        node->SetLclTranslation(YVector4(x, 0.0, 0.0, 0.0));
        return node;
    }
    // A "Run" take made current, its translation X keyed from 0 at 0 s to
    // 10 at 1 s on top of the node's translation.
    void AddRunTake(YMoxNode* node)
    {
        YMoxTakeNode* run = node->AddTakeNode("Run");
        ASSERT_NE(run, nullptr);
        ASSERT_TRUE(node->SetCurrentTakeNodeByName("Run"));
        YFCurve* x = run->GetTranslationX();
        const float base = x->GetValue();
        for (int second = 0; second < 2; ++second) {
            YFCurveKey key;
            key.Set(Seconds(second), base + 10.0f * second, YFCurveKey::eInterpolationLinear,
                    YFCurveKey::eTangentAuto, 0.0f, 0.0f, YFCurveKey::eWeightedNone, 1.0f / 3, 1.0f / 3, 0.0f, 0.0f);
            x->KeyAdd(Seconds(second), key);
        }
    }

    YMoxObjectManager manager;
};

// Rows worked out by hand from the cosines and sines of the angles, each
// row scaled by its scaling component.
TEST_F(YMoxNodeTransformTest, MatrixRowsFollowScalingThenRotationThenTranslation)
{
    struct Case {
        YVector4 t, r, s;
        std::vector<std::vector<double>> rows;
    };
    const Case cases[] = {
        {{1, 2, 3, 0}, {90, 0, 0, 0}, {2, 2, 2, 0}, {{2, 0, 0}, {0, 0, 2}, {0, -2, 0}, {1, 2, 3}}},
        {{0, 0, 0, 0}, {0, 90, 0, 0}, {1, 1, 1, 0}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}}},
        {{-4, 0, 5, 0}, {0, 0, 90, 0}, {1, 2, 3, 0}, {{0, 1, 0}, {-2, 0, 0}, {0, 0, 3}, {-4, 0, 5}}},
        // About X first: X goes to -Z, Y to Z then X, Z to -Y; Y first
        // would send X to Y instead.
        {{1, 2, 3, 0}, {90, 90, 0, 0}, {1, 2, 3, 0}, {{0, 0, -1}, {2, 0, 0}, {0, -3, 0}, {1, 2, 3}}},
    };
    for (const Case& c : cases) {
        YMoxNode* node = Node("Cube");
        node->SetLclTranslation(c.t);
        node->SetLclRotation(c.r);
        node->SetLclScaling(c.s);
        ExpectRows(node->GetDefaultLocalMatrix(), c.rows, "default local");
        ExpectRows(node->GetDefaultGlobalMatrix(), c.rows, "default global of a root");
        ExpectRows(node->GetLocalMatrix(Seconds(2.0)), c.rows, "local without keys");
    }
}

// A chain Top > Middle > Leaf with turns about all three axes, a mirroring
// scaling and a keyed rotation, against plain products of elementary turns:
// local = scaling, then the turns about X, Y and Z, then the translation;
// global = local, then the parent's global.
TEST_F(YMoxNodeTransformTest, MatricesMatchPlainProductsOfElementaryTurns)
{
    using namespace plaintransform;
    struct Part {
        double t[3], r[3], s[3];
    };
    // Values a float holds exactly, as the channels keep floats.
    const Part parts[3] = {
        {{1.5, -2, 4}, {30, 45, 60}, {2, 2, 2}},
        {{0, 3, -1}, {-20, 10, 135}, {1, 0.5, -1.5}},
        {{2.25, 0, 0.5}, {75, -40, 5}, {1, 3, 1}},
    };
    const char* names[3] = {"Top", "Middle", "Leaf"};
    YMoxNode* chain[3] = {};
    for (int i = 0; i < 3; ++i) {
        chain[i] = manager.CreateNode(names[i]);
        ASSERT_NE(chain[i], nullptr);
        const Part& p = parts[i];
        chain[i]->SetLclTranslation(YVector4(p.t[0], p.t[1], p.t[2], 0));
        chain[i]->SetLclRotation(YVector4(p.r[0], p.r[1], p.r[2], 0));
        chain[i]->SetLclScaling(YVector4(p.s[0], p.s[1], p.s[2], 0));
        if (i > 0) {
            ASSERT_TRUE(chain[i - 1]->AddChild(chain[i]));
        }
    }
    const auto local = [&](int i, double extraZ) {
        const Part& p = parts[i];
        return Scale(p.s[0], p.s[1], p.s[2]) * Turn(p.r[0], p.r[1], p.r[2] + extraZ) * Move(p.t[0], p.t[1], p.t[2]);
    };
    const auto expectSame = [](const YMoxXMatrix& got, const Mat4& want, const std::string& what) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got.Get(r, c), want.m[r][c], 1e-9) << what << " row " << r << " column " << c;
    };
    Mat4 global;
    for (int i = 0; i < 3; ++i) {
        global = local(i, 0.0) * global;
        expectSame(chain[i]->GetDefaultLocalMatrix(), local(i, 0.0), std::string("default local of ") + names[i]);
        expectSame(chain[i]->GetDefaultGlobalMatrix(), global, std::string("default global of ") + names[i]);
        expectSame(chain[i]->GetGlobalMatrix(Seconds(0.5)), global, std::string("global of ") + names[i]);
    }

    // The middle's rotation about Z keyed from its value to 40 more over a
    // second: at half a second the leaf sees 20 more.
    YMoxTakeNode* run = chain[1]->AddTakeNode("Run");
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(chain[1]->SetCurrentTakeNodeByName("Run"));
    YFCurve* z = run->GetRotationZ();
    const float base = z->GetValue();
    for (int second = 0; second < 2; ++second) {
        YFCurveKey key;
        key.Set(Seconds(second), base + 40.0f * second, YFCurveKey::eInterpolationLinear, YFCurveKey::eTangentAuto,
                0.0f, 0.0f, YFCurveKey::eWeightedNone, 1.0f / 3, 1.0f / 3, 0.0f, 0.0f);
        z->KeyAdd(Seconds(second), key);
    }
    const Mat4 keyed = local(2, 0.0) * local(1, 20.0) * local(0, 0.0);
    expectSame(chain[2]->GetGlobalMatrix(Seconds(0.5)), keyed, "keyed global of Leaf");
    expectSame(chain[2]->GetDefaultGlobalMatrix(), global, "default global of Leaf after the keys");
}

TEST_F(YMoxNodeTransformTest, NewNodeIsTheIdentity)
{
    YMoxNode* node = manager.CreateNode("Plain");
    const std::vector<std::vector<double>> identity{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    ExpectRows(node->GetDefaultLocalMatrix(), identity, "default local");
    ExpectRows(node->GetDefaultGlobalMatrix(), identity, "default global");
    ExpectRows(node->GetGlobalMatrix(Seconds(1.0)), identity, "global");
}

// The child's local matrix is applied first: (1, 0, 0) in the child is
// turned by the parent's quarter turn about Z, then moved by its (10, 0, 0).
TEST_F(YMoxNodeTransformTest, ChildGlobalIsItsLocalFollowedByItsParentsGlobal)
{
    YMoxNode* parent = Node("Parent", 10.0);
    parent->SetLclRotation(YVector4(0, 0, 90, 0));
    YMoxNode* child = Node("Child", 1.0);
    ASSERT_TRUE(parent->AddChild(child));
    const std::vector<std::vector<double>> rows{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 1, 0}};
    ExpectRows(child->GetDefaultGlobalMatrix(), rows, "default global");
    ExpectRows(child->GetGlobalMatrix(Seconds(0.5)), rows, "global");

    AddRunTake(child);
    // Halfway through the keys the child stands at 1 + 5 along the turned X.
    ExpectRows(child->GetGlobalMatrix(Seconds(0.5)), {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 6, 0}}, "at 0.5 s");
    EXPECT_NEAR(child->GetLocalMatrix(Seconds(1.0)).Get(3, 0), 11.0, kTolerance);
}

// Every kind of edit at every level of a chain Top > Middle > Leaf moves the
// leaf's matrices, the default ones and those of the current take, to what a
// fresh evaluation gives: the X of the leaf's global translation is the sum
// of the chain's.
TEST_F(YMoxNodeTransformTest, CachedMatricesFollowEveryEditAtEveryLevel)
{
    struct Edit {
        const char* name;
        // Applies the edit to the node at the level; answers the change of
        // the leaf's global X for the default take and for the current take.
        std::function<void(YMoxNodeTransformTest&, YMoxNode*, double& defaultShift, double& currentShift)> apply;
    };
    const Edit edits[] = {
        {"Lcl Translation",
         [](YMoxNodeTransformTest&, YMoxNode* node, double& d, double& c) {
             node->SetLclTranslation(YVector4(7, 0, 0, 0));
             d = 7.0 - 1.0;
             c = 0.0; // the current take's keys win over its value without keys
         }},
        {"default take curve value",
         [](YMoxNodeTransformTest&, YMoxNode* node, double& d, double& c) {
             node->GetDefaultTakeNode()->GetTranslationX()->SetValue(4.0f);
             d = 3.0;
             c = 0.0;
         }},
        {"current take key",
         [](YMoxNodeTransformTest&, YMoxNode* node, double& d, double& c) {
             YFCurve* x = node->GetCurrentTakeNode()->GetTranslationX();
             x->KeySetValue(1, x->KeyGet(1).GetValue() + 2.0f); // the key at 1 s
             d = 0.0;
             c = 2.0 * 0.5;
         }},
        {"current take key set in place",
         [](YMoxNodeTransformTest&, YMoxNode* node, double& d, double& c) {
             YFCurve* x = node->GetCurrentTakeNode()->GetTranslationX();
             const YFCurveKey key = x->KeyGet(1);
             x->KeySet(1, key.GetTime(), key.GetValue() + 2.0f, YFCurveKey::eInterpolationLinear,
                       YFCurveKey::eTangentAuto, 0.0f, 0.0f);
             d = 0.0;
             c = 2.0 * 0.5;
         }},
        {"current take key written through its reference",
         [](YMoxNodeTransformTest&, YMoxNode* node, double& d, double& c) {
             YFCurve* x = node->GetCurrentTakeNode()->GetTranslationX();
             x->GetKey(1).SetValue(x->KeyGetValue(1) + 2.0f);
             d = 0.0;
             c = 2.0 * 0.5;
         }},
        {"current take removed",
         [](YMoxNodeTransformTest&, YMoxNode* node, double& d, double& c) {
             ASSERT_TRUE(node->RemoveTakeNodeByName("Run"));
             d = 0.0;
             c = -5.0; // back on "Default", without keys
         }},
        {"take selection",
         [](YMoxNodeTransformTest&, YMoxNode* node, double& d, double& c) {
             ASSERT_TRUE(node->SetCurrentTakeNodeByName("Default"));
             d = 0.0;
             c = -5.0; // the key's halfway 5 is gone
         }},
        {"new parent",
         [](YMoxNodeTransformTest& test, YMoxNode* node, double& d, double& c) {
             YMoxNode* above = test.Node("Above", 100.0);
             // Whatever was above the node stays out of its chain now.
             double lost = 0.0;
             for (YMoxNode* up = node->GetParent(); up; up = up->GetParent())
                 lost += 1.0 + 5.0;
             ASSERT_TRUE(above->AddChild(node));
             d = 100.0 - lost / 6.0;
             c = 100.0 - lost;
         }},
    };
    const YTime half = Seconds(0.5);
    for (const Edit& edit : edits) {
        for (int level = 0; level < 3; ++level) {
            YMoxNode* top = Node("Top", 1.0);
            YMoxNode* middle = Node("Middle", 1.0);
            YMoxNode* leaf = Node("Leaf", 1.0);
            ASSERT_TRUE(top->AddChild(middle));
            ASSERT_TRUE(middle->AddChild(leaf));
            YMoxNode* chain[3] = {leaf, middle, top};
            for (YMoxNode* node : chain)
                AddRunTake(node);
            const double defaultBefore = leaf->GetDefaultGlobalMatrix().Get(3, 0);
            const double currentBefore = leaf->GetGlobalMatrix(half).Get(3, 0);
            ASSERT_NEAR(defaultBefore, 3.0, kTolerance);
            ASSERT_NEAR(currentBefore, 3.0 + 3 * 5.0, kTolerance);
            double defaultShift = 0.0, currentShift = 0.0;
            edit.apply(*this, chain[level], defaultShift, currentShift);
            EXPECT_NEAR(leaf->GetDefaultGlobalMatrix().Get(3, 0), defaultBefore + defaultShift, kTolerance)
                << edit.name << " at level " << level;
            EXPECT_NEAR(leaf->GetGlobalMatrix(half).Get(3, 0), currentBefore + currentShift, kTolerance)
                << edit.name << " at level " << level;
            manager.DestroyAllObjects();
        }
    }
}

// A child takes its parent's global matrix from the parent's cache only
// when it is its parent's at the same time and after the last edit: the top
// of a chain edited, or the leaf moved under another node, between two
// evaluations at one time moves the leaf, whether the leaf is asked alone,
// after its parents, or after its parent was asked at another time.
TEST_F(YMoxNodeTransformTest, ChildFollowsAnAncestorEditedBetweenEvaluationsAtOneTime)
{
    struct Edit {
        const char* name;
        std::function<void(YMoxNodeTransformTest&, YMoxNode* const* chain)> apply;
        double shift; // of the leaf's global X at 0.5 s
    };
    const Edit edits[] = {
        {"key of the current take",
         [](YMoxNodeTransformTest&, YMoxNode* const* chain) {
             YFCurve* x = chain[0]->GetCurrentTakeNode()->GetTranslationX();
             x->KeySetValue(1, x->KeyGetValue(1) + 2.0f);
         },
         1.0},
        {"take selection",
         [](YMoxNodeTransformTest&, YMoxNode* const* chain) {
             ASSERT_TRUE(chain[0]->SetCurrentTakeNodeByName("Default"));
         },
         -5.0},
        // The leaf alone stands at its own 6 under the new node's 100.
        {"leaf moved under another node",
         [](YMoxNodeTransformTest& test, YMoxNode* const* chain) {
             ASSERT_TRUE(test.Node("Other", 100.0)->AddChild(chain[2]));
         },
         106.0 - 18.0},
    };
    // After the edit the nodes (0 the top, 1 the middle, 2 the leaf) are
    // asked in turn, each at its time in seconds.
    struct Order {
        const char* name;
        std::vector<std::pair<int, double>> asks;
    };
    const Order orders[] = {
        {"leaf alone", {{2, 0.5}}},
        {"parents first", {{0, 0.5}, {1, 0.5}, {2, 0.5}}},
        {"parent at another time", {{0, 0.5}, {1, 1.0}, {2, 0.5}}},
    };
    const YTime half = Seconds(0.5);
    for (const Edit& edit : edits) {
        for (const Order& order : orders) {
            YMoxNode* chain[3] = {Node("Top", 1.0), Node("Middle", 1.0), Node("Leaf", 1.0)};
            ASSERT_TRUE(chain[0]->AddChild(chain[1]));
            ASSERT_TRUE(chain[1]->AddChild(chain[2]));
            for (YMoxNode* node : chain) {
                AddRunTake(node);
                (void)node->GetGlobalMatrix(half);
            }
            const double before = chain[2]->GetGlobalMatrix(half).Get(3, 0);
            ASSERT_NEAR(before, 3.0 + 3 * 5.0, kTolerance);
            edit.apply(*this, chain);
            for (const auto& ask : order.asks)
                (void)chain[ask.first]->GetGlobalMatrix(Seconds(ask.second));
            EXPECT_NEAR(chain[2]->GetGlobalMatrix(half).Get(3, 0), before + edit.shift, kTolerance)
                << edit.name << ", " << order.name;
            manager.DestroyAllObjects();
        }
    }
}

// The channels are looked up by name once and kept while nothing is edited:
// a rename is an edit. The translation channel renamed "R" comes before the
// rotation channel and is then read for both: a rotation of 1 degree about X.
TEST_F(YMoxNodeTransformTest, ChannelsAreFoundAgainAfterARename)
{
    YMoxNode* node = Node("Node", 1.0);
    ExpectRows(node->GetDefaultLocalMatrix(), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, "before");
    ASSERT_TRUE(node->GetDefaultTakeNode()->GetCurveNode()->Find("T")->SetName("R"));
    const double c = std::cos(kDegreesToRadians), s = std::sin(kDegreesToRadians);
    const YMoxXMatrix& after = node->GetDefaultLocalMatrix();
    EXPECT_NEAR(std::fabs(after.Get(1, 1)), c, kTolerance);
    EXPECT_NEAR(std::fabs(after.Get(1, 2)), s, kTolerance);
    EXPECT_NEAR(after.Get(3, 0), 1.0, kTolerance);
}

// A channel's layer type decides what its evaluation writes: a translation
// left with its X alone and made a quaternion chain writes three angles
// instead of one value. A node evaluated before the change answers what a
// node changed before any evaluation answers.
TEST_F(YMoxNodeTransformTest, LayerTypeChangeIsAnEdit)
{
    const auto keepXAlone = [](YMoxNode* node) {
        YFCurveNode* t = node->GetCurrentTakeNode()->GetCurveNode()->Find("T");
        while (t->GetChildCount() > 1)
            EXPECT_TRUE(t->DeleteChildNode(t->GetChild(t->GetChildCount() - 1)));
        return t;
    };
    YMoxNode* evaluated = Node("Evaluated", 1.0);
    YMoxNode* fresh = Node("Fresh", 1.0);
    AddRunTake(evaluated);
    AddRunTake(fresh);
    YFCurveNode* changed = keepXAlone(evaluated);
    YFCurveNode* first = keepXAlone(fresh);
    const YTime half = Seconds(0.5);
    const YMoxXMatrix before = evaluated->GetLocalMatrix(half);
    EXPECT_NEAR(before.Get(3, 0), 6.0, kTolerance);
    changed->SetLayerType(YFCurveNode::eLayerQuaternion);
    first->SetLayerType(YFCurveNode::eLayerQuaternion);
    const YMoxXMatrix& expected = fresh->GetLocalMatrix(half);
    EXPECT_GT(std::fabs(expected.Get(3, 0) - 6.0), 1.0); // an angle from the quaternion (6, 0, 0, 1)
    const YMoxXMatrix& after = evaluated->GetLocalMatrix(half);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(after.Get(r, c), expected.Get(r, c)) << "row " << r << " column " << c;
}

// Asking again without an edit between changes nothing, moves no epoch and
// answers from the cache; another time is evaluated afresh.
TEST_F(YMoxNodeTransformTest, EvaluationMovesNoEpochAndIsKeptPerTime)
{
    YMoxNode* parent = Node("Parent", 1.0);
    YMoxNode* child = Node("Child", 1.0);
    ASSERT_TRUE(parent->AddChild(child));
    AddRunTake(parent);
    AddRunTake(child);
    const uint64_t epoch = yedit::Current();
    const YMoxXMatrix* first = &child->GetGlobalMatrix(Seconds(0.5));
    EXPECT_NEAR(first->Get(3, 0), 12.0, kTolerance);
    EXPECT_EQ(yedit::Current(), epoch);
    EXPECT_EQ(&child->GetGlobalMatrix(Seconds(0.5)), first);
    EXPECT_NEAR(child->GetGlobalMatrix(Seconds(1.0)).Get(3, 0), 22.0, kTolerance);
    EXPECT_NEAR(parent->GetGlobalMatrix(Seconds(1.0)).Get(3, 0), 11.0, kTolerance);
    EXPECT_EQ(yedit::Current(), epoch);
}

// A chain deeper than a recursive walk survives in the sanitized build (the
// benchmark walks one of 100,000): the leaf's matrices sum every link, and
// every node of the chain asked in turn costs one step each.
TEST_F(YMoxNodeTransformTest, DeepChainIsEvaluatedWithoutRecursion)
{
    // Nodes are costly under the sanitizers; the depth stops at this.
    constexpr int kDepth = 12000;
    std::vector<YMoxNode*> chain;
    chain.reserve(kDepth);
    chain.push_back(Node("Link", 1.0));
    for (int i = 1; i < kDepth; ++i) {
        chain.push_back(Node("Link", 1.0));
        ASSERT_TRUE(chain[i - 1]->AddChild(chain[i]));
    }
    EXPECT_NEAR(chain.back()->GetDefaultGlobalMatrix().Get(3, 0), kDepth, kTolerance);
    EXPECT_NEAR(chain.back()->GetGlobalMatrix(Seconds(1.0)).Get(3, 0), kDepth, kTolerance);
    for (int i = kDepth - 1; i >= 0; i -= 997)
        EXPECT_NEAR(chain[i]->GetGlobalMatrix(Seconds(1.0)).Get(3, 0), i + 1.0, kTolerance);

    chain.front()->CacheDefaultLocalMatrix(true);
    chain.front()->SetCachedGlobalMatrix(chain.front()->GetDefaultLocalMatrix());
    chain.front()->SetCacheStamp(0, true);
    chain.front()->SetCacheStamp(1, false);
    chain.back()->UpdateCachedGlobalMatrix(1, false);
    EXPECT_NEAR(chain.back()->GetCachedGlobalMatrix().Get(3, 0), kDepth, kTolerance);
    EXPECT_NEAR(chain.back()->GetPivotGlobalTranslation(0, false).x, kDepth, kTolerance);
    manager.DestroyAllObjects();
}

// A writer's pass: the root keeps the matrix it was given, every other node
// asked is its local record followed by its parent's global record, once
// per pass; the reverse pass takes the locals back out.
TEST_F(YMoxNodeTransformTest, StampPassFillsAncestorsOncePerPass)
{
    YMoxNode* root = Node("Root", 1.0);
    YMoxNode* middle = Node("Middle", 2.0);
    YMoxNode* leaf = Node("Leaf", 3.0);
    ASSERT_TRUE(root->AddChild(middle));
    ASSERT_TRUE(middle->AddChild(leaf));
    EXPECT_EQ(leaf->GetCacheStamp(), -1);
    EXPECT_EQ(leaf->GetLocalCacheStamp(), -1);

    root->CacheDefaultLocalMatrix(true);
    YMoxXMatrix given;
    MatrixSetTranslation(given, 0.0, 50.0, 0.0);
    root->SetCachedGlobalMatrix(given);
    root->SetCacheStamp(0, true);
    root->SetCacheStamp(1, false);
    leaf->UpdateCachedGlobalMatrix(1, false);
    EXPECT_NEAR(root->GetCachedGlobalMatrix().Get(3, 1), 50.0, kTolerance);
    EXPECT_NEAR(middle->GetCachedGlobalMatrix().Get(3, 0), 2.0, kTolerance);
    EXPECT_NEAR(leaf->GetCachedGlobalMatrix().Get(3, 0), 5.0, kTolerance);
    EXPECT_NEAR(leaf->GetCachedGlobalMatrix().Get(3, 1), 50.0, kTolerance);
    EXPECT_EQ(middle->GetCacheStamp(), 1);

    // Done for pass 1: a changed local record is not used again.
    middle->SetCachedLocalMatrix(YMoxXMatrix());
    leaf->UpdateCachedGlobalMatrix(1, false);
    EXPECT_NEAR(leaf->GetCachedGlobalMatrix().Get(3, 0), 5.0, kTolerance);

    // The way back: locals from the globals of pass 1.
    leaf->SetCachedLocalMatrix(YMoxXMatrix());
    root->UpdateCachedLocalMatrix(2, true);
    EXPECT_NEAR(leaf->GetCachedLocalMatrix().Get(3, 0), 3.0, kTolerance);
    EXPECT_NEAR(middle->GetCachedLocalMatrix().Get(3, 0), 2.0, kTolerance);
    EXPECT_EQ(leaf->GetLocalCacheStamp(), 2);

    // CopyNode puts a node's records back to their start.
    leaf->CopyNode(middle);
    EXPECT_EQ(leaf->GetCacheStamp(), -1);
    EXPECT_EQ(leaf->GetLocalCacheStamp(), -1);
    ExpectRows(leaf->GetCachedGlobalMatrix(), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}, "reset record");
}

// A recursive pass stops at a node already done in it: the node's sub-tree
// is left as it is, in both directions.
TEST_F(YMoxNodeTransformTest, RecursivePassStopsAtANodeAlreadyDone)
{
    YMoxNode* root = Node("Root", 1.0);
    YMoxNode* middle = Node("Middle", 2.0);
    YMoxNode* leaf = Node("Leaf", 3.0);
    ASSERT_TRUE(root->AddChild(middle));
    ASSERT_TRUE(middle->AddChild(leaf));
    root->CacheDefaultLocalMatrix(true);
    root->SetCachedGlobalMatrix(root->GetCachedLocalMatrix());
    root->SetCacheStamp(0, true);
    root->SetCacheStamp(1, false);

    root->UpdateCachedGlobalMatrix(1, true);
    EXPECT_EQ(middle->GetCacheStamp(), 0);
    EXPECT_EQ(leaf->GetCacheStamp(), 0);
    EXPECT_NEAR(leaf->GetCachedGlobalMatrix().Get(3, 0), 0.0, kTolerance);
    middle->UpdateCachedGlobalMatrix(1, true);
    EXPECT_EQ(leaf->GetCacheStamp(), 1);
    EXPECT_NEAR(leaf->GetCachedGlobalMatrix().Get(3, 0), 6.0, kTolerance);

    root->SetLocalCacheStamp(2, false);
    leaf->SetCachedLocalMatrix(YMoxXMatrix());
    root->UpdateCachedLocalMatrix(2, true);
    EXPECT_EQ(middle->GetLocalCacheStamp(), -1);
    EXPECT_NEAR(leaf->GetCachedLocalMatrix().Get(3, 0), 0.0, kTolerance);
    middle->UpdateCachedLocalMatrix(2, true);
    EXPECT_EQ(leaf->GetLocalCacheStamp(), 2);
    EXPECT_NEAR(leaf->GetCachedLocalMatrix().Get(3, 0), 3.0, kTolerance);
}

// The local record goes back into the properties, or into keys of the
// current take (values without keys on the default take).
TEST_F(YMoxNodeTransformTest, CachedLocalMatrixIsWrittenBackIntoPropertiesAndKeys)
{
    YMoxNode* node = Node("Node");
    const YMoxXMatrix wanted(YVector4(1, 2, 3, 0), YVector4(0, 0, 90, 0), YVector4(2, 3, 4, 0));
    node->SetCachedLocalMatrix(wanted);
    node->SetLclFromCachedLocalMatrix(false);
    YVector4 t, r, s;
    node->GetLclTranslation(t);
    node->GetLclRotation(r);
    node->GetLclScaling(s);
    EXPECT_NEAR(t.y, 2.0, kTolerance);
    EXPECT_NEAR(r.z, 90.0, 1e-6);
    EXPECT_NEAR(s.z, 4.0, kTolerance);
    EXPECT_TRUE(node->GetDefaultLocalMatrix() == wanted);

    node->SetCachedLocalMatrix(YMoxXMatrix(YVector4(5, 0, 0, 0), YVector4(), YVector4(1, 1, 1, 0)));
    node->KeyCachedLocalMatrix(Seconds(1.0), false);
    EXPECT_FLOAT_EQ(node->GetDefaultTakeNode()->GetTranslationX()->GetValue(), 5.0f);
    EXPECT_EQ(node->GetDefaultTakeNode()->GetTranslationX()->KeyGetCount(), 0);

    YMoxTakeNode* run = node->AddTakeNode("Run");
    ASSERT_TRUE(node->SetCurrentTakeNodeByName("Run"));
    node->SetCachedLocalMatrix(YMoxXMatrix(YVector4(8, 0, 0, 0), YVector4(), YVector4(1, 1, 6, 0)));
    node->KeyCachedLocalMatrix(Seconds(1.0), false);
    ASSERT_EQ(run->GetTranslationX()->KeyGetCount(), 1);
    EXPECT_FLOAT_EQ(run->GetTranslationX()->KeyGet(0).GetValue(), 8.0f);
    EXPECT_FLOAT_EQ(run->GetScalingZ()->KeyGet(0).GetValue(), 6.0f);
    EXPECT_NEAR(node->GetLocalMatrix(Seconds(1.0)).Get(3, 0), 8.0, 1e-6);
}

// A take read from a damaged file may lack a channel or carry one with
// many values: a missing channel keeps its neutral part, a long one gives
// its first three values.
TEST_F(YMoxNodeTransformTest, MissingAndOversizedChannelsAreReadSafely)
{
    YMoxNode* node = Node("Node", 4.0);
    node->SetLclScaling(YVector4(2, 2, 2, 0));
    YFCurveNode* root = node->GetDefaultTakeNode()->GetCurveNode();
    YFCurveNode* transform = root->Find("Transform");
    ASSERT_NE(transform, nullptr);
    YFCurveNode* scaling = root->Find("S");
    ASSERT_NE(scaling, nullptr);
    ASSERT_TRUE(transform->DeleteChildNode(root->Find("T")));
    for (int i = 0; i < 40; ++i) {
        YFCurveNode* extra = YFCurveNode::Create("W", nullptr);
        YFCurve* curve = YFCurve::Create();
        curve->SetValue(9.0f);
        extra->SetFCurve(curve, false);
        scaling->AddChild(extra);
    }
    ExpectRows(node->GetDefaultLocalMatrix(), {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {0, 0, 0}}, "default");
    ExpectRows(node->GetLocalMatrix(Seconds(1.0)), {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {0, 0, 0}}, "at a time");
}

TEST_F(YMoxNodeTransformTest, GlobalToLocalUndoesLocalToGlobal)
{
    const YMoxXMatrix parent(YVector4(1, 2, 3, 0), YVector4(10, 20, 30, 0), YVector4(2, 2, 2, 0));
    const YMoxXMatrix local(YVector4(-1, 0, 4, 0), YVector4(0, 45, 0, 0), YVector4(1, 1, 1, 0));
    YMoxXMatrix global, back;
    YMoxNode::LocalToGlobal(global, parent, local);
    // The local translation is a point of the parent's space.
    YMathVector3 moved;
    MatrixTransformPoint(moved, parent, YMathVector3(-1, 0, 4));
    EXPECT_NEAR(global.Get(3, 0), moved.x, kTolerance);
    EXPECT_NEAR(global.Get(3, 2), moved.z, kTolerance);
    EXPECT_TRUE(YMoxNode::GlobalToLocal(back, parent, global) == local);
}

// A channel whose shape changes between two evaluations is read afresh,
// at the time asked before and at another: a layer detached, the curve of a
// component replaced, a component emptied. The node's translation X is
// keyed 0 to 10 over a second on top of its own 1.
TEST_F(YMoxNodeTransformTest, ChannelShapeEditedBetweenEvaluationsIsReadAfresh)
{
    struct Edit {
        const char* name;
        std::function<void(YFCurveNode* t)> prepare;
        // Answers what the edit let go of, kept until the node is read.
        std::function<YFCurveNodePtr(YFCurveNode* t)> apply;
        double before;  // the global X at 0.5 s before the edit
        double after[2]; // at 0.5 s and at 0.25 s after it
    };
    const Edit edits[] = {
        {"layer detached",
         [](YFCurveNode* t) {
             t->EnableLayers(true);
             t->AddLayer(1);
             t->FindLayer(1)->GetChild(0)->GetFCurve()->SetValue(2.0f);
         },
         [](YFCurveNode* t) { return YFCurveNodePtr(t->DetachLayer(1, false)); }, 8.0, {6.0, 3.5}},
        {"curve replaced",
         [](YFCurveNode*) {},
         [](YFCurveNode* t) {
             YFCurve* curve = YFCurve::Create();
             curve->SetValue(9.0f);
             (void)t->GetChild(0)->SetFCurve(curve, true);
             return YFCurveNodePtr();
         },
         6.0, {9.0, 9.0}},
        {"component emptied",
         [](YFCurveNode*) {},
         [](YFCurveNode* t) {
             t->GetChild(0)->Clear();
             return YFCurveNodePtr();
         },
         6.0, {0.0, 0.0}},
    };
    for (const Edit& edit : edits) {
        YMoxNode* node = Node("Node", 1.0);
        AddRunTake(node);
        YFCurveNode* t = node->GetCurrentTakeNode()->GetCurveNode()->Find("T");
        ASSERT_NE(t, nullptr);
        edit.prepare(t);
        EXPECT_NEAR(node->GetGlobalMatrix(Seconds(0.5)).Get(3, 0), edit.before, kTolerance) << edit.name;
        const YFCurveNodePtr released = edit.apply(t);
        EXPECT_NEAR(node->GetGlobalMatrix(Seconds(0.5)).Get(3, 0), edit.after[0], kTolerance) << edit.name;
        EXPECT_NEAR(node->GetGlobalMatrix(Seconds(0.25)).Get(3, 0), edit.after[1], kTolerance) << edit.name;
        manager.DestroyAllObjects();
    }
}

// Evaluated at a new time, a node reads its channels, their curves and its
// parent from what its caches found before. Every edit that changes one of
// them between two evaluations is seen: the node answers what a twin chain
// edited before it was ever evaluated answers, and the edit moved it. Each
// edit is made on the leaf, the middle and the top of a chain under a root;
// the leaf is asked at 0.5 s and 0.75 s first, so that the time it is asked
// at after the edit (0.5 s) is not the one it was asked at last.
TEST_F(YMoxNodeTransformTest, CachedLookUpsFollowChannelCurveAndParentEdits)
{
    // A curve keyed linearly from `from` at 0 s to `to` at 1 s.
    const auto keyed = [](float from, float to) {
        YFCurve* curve = YFCurve::Create();
        for (int second = 0; second < 2; ++second) {
            YFCurveKey key;
            key.Set(Seconds(second), second ? to : from, YFCurveKey::eInterpolationLinear, YFCurveKey::eTangentAuto,
                    0.0f, 0.0f, YFCurveKey::eWeightedNone, 1.0f / 3, 1.0f / 3, 0.0f, 0.0f);
            curve->KeyAdd(Seconds(second), key);
        }
        return curve;
    };
    const auto channel = [](YMoxNode* node, const char* name) {
        return node->GetCurrentTakeNode()->GetCurveNode()->Find(name);
    };
    struct Edit {
        const char* name;
        std::function<void(YMoxNodeTransformTest&, YMoxNode*)> apply;
    };
    const Edit edits[] = {
        {"key of a curve changed",
         [&](YMoxNodeTransformTest&, YMoxNode* node) {
             YFCurve* x = channel(node, "T")->GetChild(0)->GetFCurve();
             x->KeySetValue(1, x->KeyGetValue(1) + 2.0f);
         }},
        {"curve replaced",
         [&](YMoxNodeTransformTest&, YMoxNode* node) {
             (void)channel(node, "T")->GetChild(1)->SetFCurve(keyed(-3.0f, 5.0f), true);
         }},
        {"curve removed",
         [&](YMoxNodeTransformTest&, YMoxNode* node) {
             (void)channel(node, "T")->GetChild(0)->SetFCurve(nullptr, true);
         }},
        {"component channel removed",
         [&](YMoxNodeTransformTest&, YMoxNode* node) {
             YFCurveNode* t = channel(node, "T");
             ASSERT_TRUE(t->DeleteChildNode(t->GetChild(0)));
         }},
        {"rotation channel removed",
         [&](YMoxNodeTransformTest&, YMoxNode* node) {
             YFCurveNode* r = channel(node, "R");
             ASSERT_TRUE(r->GetParent()->DeleteChildNode(r));
         }},
        {"rotation channel replaced",
         [&](YMoxNodeTransformTest&, YMoxNode* node) {
             YFCurveNode* r = channel(node, "R");
             YFCurveNode* above = r->GetParent();
             YFCurveNode* fresh = YFCurveNode::Create("R", r->GetDataType());
             for (const char* axis : {"X", "Y", "Z"})
                 (void)fresh->FindOrCreate(axis, true);
             (void)fresh->GetChild(2)->SetFCurve(keyed(10.0f, 50.0f), true);
             ASSERT_TRUE(above->DeleteChildNode(r));
             (void)above->AddChild(fresh);
         }},
        {"parent removed",
         [](YMoxNodeTransformTest&, YMoxNode* node) {
             if (YMoxNode* parent = node->GetParent())
                 (void)parent->RemoveChild(node);
         }},
        {"parent replaced",
         [](YMoxNodeTransformTest& test, YMoxNode* node) {
             YMoxNode* other = test.Node("Other", 100.0);
             test.AddRunTake(other);
             ASSERT_TRUE(other->AddChild(node));
         }},
    };
    // Root > Top > Middle > Leaf, each keyed and turned.
    const auto makeChain = [this](YMoxNode** chain) {
        const char* names[4] = {"Root", "Top", "Middle", "Leaf"};
        for (int i = 0; i < 4; ++i) {
            chain[i] = Node(names[i], 1.0);
            AddRunTake(chain[i]);
            chain[i]->GetCurrentTakeNode()->GetRotationZ()->SetValue(30.0f * static_cast<float>(i + 1));
            if (i > 0) {
                ASSERT_TRUE(chain[i - 1]->AddChild(chain[i]));
            }
        }
    };
    const YTime half = Seconds(0.5);
    for (const Edit& edit : edits) {
        for (int level = 0; level < 3; ++level) {
            YMoxNode* evaluated[4];
            YMoxNode* twin[4];
            makeChain(evaluated);
            makeChain(twin);
            const YMoxXMatrix before = evaluated[3]->GetGlobalMatrix(half);
            (void)evaluated[3]->GetGlobalMatrix(Seconds(0.75));
            edit.apply(*this, evaluated[3 - level]);
            edit.apply(*this, twin[3 - level]);
            const YMoxXMatrix& expected = twin[3]->GetGlobalMatrix(half);
            const YMoxXMatrix& after = evaluated[3]->GetGlobalMatrix(half);
            EXPECT_NE(MatrixCompare(after, before, kTolerance), 0) << edit.name << " at level " << level;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(after.Get(r, c), expected.Get(r, c))
                        << edit.name << " at level " << level << ", row " << r << " column " << c;
            manager.DestroyAllObjects();
        }
    }
}

// A child whose parent is destroyed stands alone from then on, at the time
// it was asked at before and at another.
TEST_F(YMoxNodeTransformTest, ChildOfADestroyedParentStandsAlone)
{
    YMoxNode* parent = Node("Parent", 1.0);
    YMoxNode* child = Node("Child", 1.0);
    ASSERT_TRUE(parent->AddChild(child));
    AddRunTake(parent);
    AddRunTake(child);
    EXPECT_NEAR(child->GetGlobalMatrix(Seconds(0.5)).Get(3, 0), 12.0, kTolerance);
    ASSERT_TRUE(manager.DestroyNode(parent, false));
    EXPECT_NEAR(child->GetGlobalMatrix(Seconds(0.5)).Get(3, 0), 6.0, kTolerance);
    EXPECT_NEAR(child->GetGlobalMatrix(Seconds(0.25)).Get(3, 0), 3.5, kTolerance);
}

} // namespace
