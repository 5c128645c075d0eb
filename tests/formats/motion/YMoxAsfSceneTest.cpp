// The ASF skeleton scene: rest poses, keys from frames, nodes, limits,
// export to bones, and trees of any depth.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation/YFCurve.h"
#include "formats/motion/YAsfFile.h"
#include "formats/motion/YMoxAsfScene.h"
#include "object/YPlug.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeLimitsAccessor.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

class AsfSceneTest : public ::testing::Test {
protected:
    // The skeleton of an ASF text; the read must succeed.
    void Read(const std::string& text, bool collapse = false)
    {
        moxtest::WriteAll(path, text);
        YAsfFile file(false);
        ASSERT_FALSE(file.Open(path.c_str(), "r"));
        skeleton.reset(new YMoxAsfScene());
        ASSERT_TRUE(file.Read(skeleton.get(), collapse)) << file.GetFailure().GetBuffer();
    }

    YAsfBone* Bone(const char* name) { return skeleton->mRoot->FindByName(name); }

    static YVector4 Translation(YMoxNode* node)
    {
        YVector4 v;
        node->GetLclTranslation(v);
        return v;
    }

    moxtest::TempDir dir;
    std::string path = dir.File("skeleton.asf");
    YPlugPtr<YMoxAsfScene> skeleton;
    YMoxObjectManager manager;
};

// root -> upper (rx, length 10 up) -> lower (rx ry rz, length 5 up) -> tip
// (no channels, length 0 along x).
const char kArm[] =
    ":root\n"
    "  order tx ty tz rx ry rz\n"
    ":bonedata\n"
    " begin\n  name upper\n  direction 0 1 0\n  length 10\n  axis 0 0 0 xyz\n  dof rx\n end\n"
    " begin\n  name lower\n  direction 0 1 0\n  length 5\n  axis 0 0 0 xyz\n  dof rx ry rz\n end\n"
    " begin\n  name tip\n  direction 1 0 0\n  length 0\n  axis 0 0 0 xyz\n end\n"
    ":hierarchy\n begin\n  root upper\n  upper lower\n  lower tip\n end\n";

TEST_F(AsfSceneTest, BonesStartAtTheTipOfTheirParent)
{
    Read(kArm);
    YMoxNode* top = skeleton->BuildNodes(&manager, "", false);
    ASSERT_NE(top, nullptr);
    YMoxNode* upper = top->FindChild("upper");
    YMoxNode* lower = top->FindChild("lower");
    ASSERT_TRUE(upper && lower);
    EXPECT_NEAR(Translation(upper).y, 0.0, 1e-9);
    EXPECT_NEAR(Translation(lower).y, 25.4, 1e-5);
    EXPECT_NE(upper->GetSkeleton(), nullptr);
    // A leaf of length 0 gets no end node; "lower" is no leaf.
    EXPECT_EQ(top->FindChild("tip_End"), nullptr);
    EXPECT_EQ(top->FindChild("lower_End"), nullptr);
    EXPECT_TRUE(manager.DestroyNode(top, true));
}

TEST_F(AsfSceneTest, ALeafWithALengthGetsAnEndNodeAtItsTip)
{
    Read(kArm, true); // "tip" has no channels: gone, so "lower" is a leaf of 5 inches
    EXPECT_EQ(Bone("tip"), nullptr);
    YMoxNode* top = skeleton->BuildNodes(&manager, "", false);
    YMoxNode* end = top->FindChild("lower_End");
    ASSERT_NE(end, nullptr);
    EXPECT_NEAR(Translation(end).y, 12.7, 1e-5);
    EXPECT_TRUE(manager.DestroyNode(top, true));
}

TEST_F(AsfSceneTest, ABoneWithoutChannelsHandsItsOffsetToItsChildren)
{
    Read(":root\n:bonedata\n"
         " begin\n  name a\n  direction 0 1 0\n  length 1\n  dof rx\n end\n"
         " begin\n  name b\n  direction 0 1 0\n  length 2\n end\n"
         " begin\n  name c\n  direction 0 1 0\n  length 1\n  dof rx\n end\n"
         ":hierarchy\n begin\n  a b\n  b c\n end\n",
         true);
    ASSERT_EQ(Bone("b"), nullptr);
    YAsfBone* c = Bone("c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mParent, Bone("a"));
    EXPECT_NEAR(c->mBindTranslation.y, 3 * 2.54, 1e-9);
}

TEST_F(AsfSceneTest, FramesBecomeKeysInChannelOrder)
{
    Read(kArm);
    YAsfBone* lower = Bone("lower");
    skeleton->mRoot->CreateCurves();
    EXPECT_TRUE(lower->mCurves[YAsfBone::eCurveRx] && !lower->mCurves[YAsfBone::eCurveTx]);
    EXPECT_TRUE(skeleton->mRoot->mCurves[YAsfBone::eCurveTx] != nullptr);
    EXPECT_TRUE(Bone("tip")->mCurves[YAsfBone::eCurveRx] == nullptr);
    skeleton->mRoot->BeginCurves();
    const double frames[2][6] = {{90, 0, 0}, {0, 90, 0}};
    for (int f = 0; f < 2; ++f)
        ASSERT_TRUE(lower->AddFrame(frames[f], YTime(f * YTime::kTicksPerSecond), 2.54, 1.0));
    YFCurve* x = lower->mCurves[YAsfBone::eCurveRx].get();
    YFCurve* y = lower->mCurves[YAsfBone::eCurveRy].get();
    YFCurve* z = lower->mCurves[YAsfBone::eCurveRz].get();
    ASSERT_EQ(x->KeyGetCount(), 2);
    EXPECT_NEAR(x->KeyGetValue(0), 90.0, 1e-4);
    EXPECT_NEAR(y->KeyGetValue(0), 0.0, 1e-4);
    EXPECT_NEAR(z->KeyGetValue(0), 0.0, 1e-4);
    EXPECT_NEAR(y->KeyGetValue(1), 90.0, 1e-4);
    skeleton->mRoot->FinishCurves();
    ASSERT_TRUE(lower->mCurves[YAsfBone::eCurveRx] != nullptr);

    YMoxNode* top = skeleton->BuildNodes(&manager, "walk", false);
    YMoxNode* node = top->FindChild("lower");
    // The node owns the curves now.
    EXPECT_TRUE(lower->mCurves[YAsfBone::eCurveRx] == nullptr);
    ASSERT_NE(node->GetCurrentTakeNode(), nullptr);
    EXPECT_STREQ(node->GetCurrentTakeNodeName(), "walk");
    EXPECT_GE(node->GetCurrentTakeNode()->GetRotationY()->KeyGetCount(), 2);
    EXPECT_TRUE(manager.DestroyNode(top, true));
}

TEST_F(AsfSceneTest, OneFrameLeavesTheRestPose)
{
    Read(kArm);
    YAsfBone* upper = Bone("upper");
    skeleton->mRoot->CreateCurves();
    skeleton->mRoot->BeginCurves();
    const double frame[6] = {45};
    ASSERT_TRUE(upper->AddFrame(frame, YTime(0), 2.54, 1.0));
    skeleton->mRoot->FinishCurves();
    EXPECT_TRUE(upper->mCurves[YAsfBone::eCurveRx] == nullptr);
    EXPECT_TRUE(upper->mCurves[YAsfBone::eCurveRz] == nullptr);
}

TEST_F(AsfSceneTest, ASecondTakeUpdatesTheSkeletonItFinds)
{
    Read(kArm);
    YMoxNode* parent = manager.CreateNode("parent");
    skeleton->ApplyToScene(&manager, parent, "walk", false);
    skeleton->ApplyToScene(&manager, parent, "walk 1", false);
    ASSERT_EQ(parent->GetChildCount(), 1);
    YMoxNode* lower = parent->FindChild("lower");
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->GetTakeNodeCount(), 3); // Default, walk, walk 1
    EXPECT_TRUE(manager.DestroyNode(parent, true));
}

TEST_F(AsfSceneTest, OneRotationChannelLimitsTheZSlot)
{
    Read(kArm);
    YMoxNode* top = skeleton->BuildNodes(&manager, "", true);
    YMoxNode* upper = top->FindChild("upper");
    YMoxNodeLimitsAccessor limits(&upper->GetLimits());
    const YVector4 minimum = limits.GetMin(YMoxNodeLimitsAccessor::eRotation);
    const YVector4 maximum = limits.GetMax(YMoxNodeLimitsAccessor::eRotation);
    EXPECT_EQ(minimum.z, -180.0);
    EXPECT_EQ(maximum.z, 180.0);
    EXPECT_EQ(minimum.x, 0.0);
    EXPECT_EQ(maximum.y, 0.0);
    EXPECT_TRUE(limits.GetEnable(YMoxNodeLimitsAccessor::eTranslation));
    // All three rotation channels: no rotation limits set.
    YMoxNodeLimitsAccessor lower(&top->FindChild("lower")->GetLimits());
    EXPECT_FALSE(lower.GetEnable(YMoxNodeLimitsAccessor::eRotation));
    EXPECT_TRUE(manager.DestroyNode(top, true));
}

TEST(AsfRotation, OrdersFromChannelsFollowTheLastTwoRotations)
{
    struct Case {
        std::vector<int> dof;
        int order;
    };
    const int rx = YAsfBone::eRx, ry = YAsfBone::eRy, rz = YAsfBone::eRz, tx = YAsfBone::eTx;
    const Case cases[] = {
        {{rx, ry, rz}, 0}, {{rz, ry, rx}, 10}, {{ry, rx, rz}, 6}, {{rz, rx, ry}, 8},
        {{ry, rz, rx}, 4}, {{rx, rz, ry}, 2}, {{rx}, 10}, {{tx}, 0}, {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RotationOrderFromDof(c.dof.data(), static_cast<int>(c.dof.size())), c.order);
    const YVector4 a(1, 2, 3, 0);
    EXPECT_EQ(EulerToAxes(a, 10).x, 3);
    EXPECT_EQ(EulerToAxes(a, 4).y, 1);
    EXPECT_EQ(EulerToAxes(a, 0).z, 3);
    const YMathMatrix p = AxisPermutationMatrix(10); // Z, Y, then Z x Y = -X
    EXPECT_EQ(p[0][2], 1.0);
    EXPECT_EQ(p[1][1], 1.0);
    EXPECT_EQ(p[2][0], -1.0);
}

TEST_F(AsfSceneTest, ExportAddsDummyBonesOnlyWhereChildrenSpread)
{
    YMoxNode* top = manager.CreateNode("hips");
    YMoxNode* spread[2] = {manager.CreateNode("left"), manager.CreateNode("right")};
    YMoxNode* spine = manager.CreateNode("spine");
    YMoxNode* arms[2] = {manager.CreateNode("armA"), manager.CreateNode("armB")};
    ASSERT_TRUE(top->AddChild(spread[0]) && top->AddChild(spread[1]) && spread[0]->AddChild(spine));
    ASSERT_TRUE(spine->AddChild(arms[0]) && spine->AddChild(arms[1]));
    spread[0]->SetLclTranslation(YVector4(10, 0, 0, 1));
    spread[1]->SetLclTranslation(YVector4(-10, 0, 0, 1));
    spine->SetLclTranslation(YVector4(0, 20, 0, 1));
    for (YMoxNode* arm : arms)
        arm->SetLclTranslation(YVector4(0, 5, 0, 1));
    skeleton.reset(new YMoxAsfScene());
    ASSERT_TRUE(skeleton->FromScene(top, false, YVector4(1, 1, 1, 1)));
    EXPECT_STREQ(skeleton->GetName(), "ASF");
    ASSERT_NE(Bone("leftDummy"), nullptr);
    EXPECT_EQ(Bone("left")->mParent, Bone("leftDummy"));
    EXPECT_EQ(Bone("leftDummy")->mParent, skeleton->mRoot.get());
    EXPECT_NEAR(Bone("leftDummy")->mLength, 10 / 2.54, 1e-9);
    // Children at the same place: the bone points at them directly, no
    // dummy between.
    EXPECT_EQ(Bone("armADummy"), nullptr);
    EXPECT_NEAR(Bone("spine")->mLength, 5 / 2.54, 1e-9);
    EXPECT_EQ(Bone("spine")->mDofCount, 3);
    // Unkeyed leaves of length 0 are dropped.
    EXPECT_EQ(Bone("armA"), nullptr);
    EXPECT_EQ(Bone("right"), nullptr);
    EXPECT_NE(Bone("rightDummy"), nullptr);
    EXPECT_TRUE(manager.DestroyNode(top, true));
}

// Only leaves are dropped: a bone whose leaf went stays, so its node is
// still written.
TEST_F(AsfSceneTest, ExportDropsStaticLeavesButNotTheBonesAboveThem)
{
    YMoxNode* top = manager.CreateNode("hips");
    YMoxNode* still = manager.CreateNode("still");
    YMoxNode* leaf = manager.CreateNode("leaf");
    ASSERT_TRUE(top->AddChild(still) && still->AddChild(leaf));
    skeleton.reset(new YMoxAsfScene());
    ASSERT_TRUE(skeleton->FromScene(top, false, YVector4(1, 1, 1, 1)));
    EXPECT_EQ(Bone("leaf"), nullptr);
    ASSERT_NE(Bone("still"), nullptr);
    EXPECT_EQ(Bone("still")->mLength, 0.0);
    EXPECT_TRUE(manager.DestroyNode(top, true));
}

// A wide bone whose children alternate with and without channels, each
// with a child of its own: the hoisted bones come after the kept ones,
// from the last to the first, and pruning keeps the order of the others.
TEST(AsfBoneTree, WideBonesKeepTheirChildrensOrderWhenCollapsedOrPruned)
{
    constexpr int kWidth = 20000;
    auto root = std::make_unique<YAsfBone>("root");
    for (int i = 0; i < kWidth; ++i) {
        YAsfBone* child = root->AddChild(std::make_unique<YAsfBone>(std::to_string(i).c_str()));
        if (i % 2 == 0)
            static_cast<void>(child->AddDof(YAsfBone::eRx));
        child->mOffset = YVector4(0, 1, 0, 1);
        YAsfBone* below = child->AddChild(std::make_unique<YAsfBone>(("below" + std::to_string(i)).c_str()));
        static_cast<void>(below->AddDof(YAsfBone::eRx));
        below->mOffset = YVector4(0, 1, 0, 1);
    }
    root->RemoveDoflessBones();
    ASSERT_EQ(root->mChildren.size(), static_cast<size_t>(kWidth));
    EXPECT_EQ(root->mChildren[0]->mName, "0");
    EXPECT_EQ(root->mChildren[kWidth / 2 - 1]->mName, std::to_string(kWidth - 2).c_str());
    const YAsfBone* hoisted = root->mChildren[kWidth / 2].get();
    EXPECT_EQ(hoisted->mName, ("below" + std::to_string(kWidth - 1)).c_str());
    EXPECT_EQ(hoisted->mParent, root.get());
    EXPECT_NEAR(hoisted->mOffset.y, 2.0, 1e-12);
    EXPECT_EQ(root->mChildren.back()->mName, "below1");

    // Leaves alternately with and without a length: those without go.
    auto wide = std::make_unique<YAsfBone>("root");
    for (int i = 0; i < kWidth; ++i)
        wide->AddChild(std::make_unique<YAsfBone>(std::to_string(i).c_str()))->mLength = i % 2 == 0 ? 1.0 : 0.0;
    wide->PruneStaticLeaves();
    ASSERT_EQ(wide->mChildren.size(), static_cast<size_t>(kWidth / 2));
    EXPECT_EQ(wide->mChildren[1]->mName, "2");
    EXPECT_EQ(wide->mChildren.back()->mName, std::to_string(kWidth - 2).c_str());
}

// A bone whose node went since the skeleton was linked keeps no link to
// that node's channels.
TEST_F(AsfSceneTest, MatchingForgetsTheChannelsOfNodesThatAreGone)
{
    Read(kArm);
    YMoxNode* top = skeleton->BuildNodes(&manager, "walk", false);
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(skeleton->MatchNodes(top));
    ASSERT_NE(Bone("lower")->mRotationNode, nullptr);
    YMoxNode* lower = top->FindChild("lower");
    ASSERT_NE(lower, nullptr);
    ASSERT_TRUE(manager.DestroyNode(lower, true));
    ASSERT_TRUE(skeleton->MatchNodes(top));
    EXPECT_EQ(Bone("lower")->mRotationNode, nullptr);
    EXPECT_EQ(Bone("lower")->mTranslationNode, nullptr);
    EXPECT_EQ(Bone("tip")->mRotationNode, nullptr);
    EXPECT_NE(Bone("upper")->mRotationNode, nullptr);
    EXPECT_TRUE(manager.DestroyNode(top, true));
}

// Channels turn in list order, before the bone's axis; the keys are the
// X, Y, Z angles of the result. Worked by hand with row vectors: rz 90
// then rx 90 takes x to z, y to -x and z to -y, whose angles are
// (90, -90, 0); rx 90 then rz 90 (or rx 90 on an axis turned 90 about z)
// takes x to y, y to z and z to x: (90, 0, 90).
TEST(AsfBoneKeys, ChannelsTurnInListOrderBeforeTheAxis)
{
    struct Case {
        const char* name;
        std::vector<int> dof;
        double axisZ;
        double expected[3];
    };
    const Case cases[] = {
        {"rz then rx", {YAsfBone::eRz, YAsfBone::eRx}, 0.0, {90, -90, 0}},
        {"rx then rz", {YAsfBone::eRx, YAsfBone::eRz}, 0.0, {90, 0, 90}},
        {"rx on an axis turned about z", {YAsfBone::eRx}, 90.0, {90, 0, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YAsfBone bone("b");
        for (int code : c.dof)
            ASSERT_TRUE(bone.AddDof(code));
        bone.mAxis = YVector4(0, 0, c.axisZ, 0);
        bone.ComputeAxisMatrix();
        bone.CreateCurves();
        bone.BeginCurves();
        const double values[YAsfBone::kMaxDof] = {90, 90};
        ASSERT_TRUE(bone.AddFrame(values, YTime(0), 2.54, 1.0));
        for (int axis = 0; axis < 3; ++axis) {
            ASSERT_TRUE(bone.mCurves[YAsfBone::eCurveRx + axis] != nullptr);
            EXPECT_NEAR(bone.mCurves[YAsfBone::eCurveRx + axis]->KeyGetValue(0), c.expected[axis], 1e-4) << axis;
        }
        bone.FinishCurves();
    }
}

TEST(AsfBoneTree, ChainsOfAnyDepthAreWalkedAndDeletedWithoutRecursion)
{
    auto root = std::make_unique<YAsfBone>("root");
    YAsfBone* last = root.get();
    for (int i = 0; i < 200000; ++i)
        last = last->AddChild(std::make_unique<YAsfBone>(i == 199999 ? "last" : "b"));
    EXPECT_EQ(root->FindByName("last"), last);
    EXPECT_TRUE(root->IsSelfOrAncestorOf(last));
    EXPECT_FALSE(last->IsSelfOrAncestorOf(root.get()));
}

} // namespace
