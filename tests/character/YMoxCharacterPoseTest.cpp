/*
 * Builds small character poses and checks what copying, self-copying and teardown do to their node
 * trees, characters and control sets. The fixture owns one manager and one scene. A pose made in
 * that scene gets a pose scene of its own, which holds its nodes and its character. The copy tests
 * fill a source pose, copy it into another and look for the results below the target's own root.
 * The teardown tests destroy objects in an awkward order and leave it to the sanitizers to notice
 * what no assertion can see.
 */
#include <gtest/gtest.h>

#include "character/YMoxCharacter.h"
#include "character/YMoxCharacterPose.h"
#include "character/YMoxControlSet.h"
#include "character/YMoxControlSetPlug.h"
#include "object/YPropertyObjectList.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

namespace {

class YMoxCharacterPoseTest : public ::testing::Test {
protected:
    YMoxCharacterPose* NewPose(const char* name) { return mScene->GetCharacterPose(mScene->CreateCharacterPose(name)); }
    YMoxNode* AddNode(YMoxNode* parent, const char* name)
    {
        YMoxNode* node = mManager.CreateNode(name);
        // A refused child is recorded as a failure without ending the test, and the node is
        // returned either way.
        EXPECT_TRUE(parent->AddChild(node));
        return node;
    }
    // Sets only the node and the name, so the offsets keep their defaults until a test changes
    // them.
    YMoxCharacterLink Link(YMoxNode* node, const char* name)
    {
        YMoxCharacterLink link;
        link.node = node;
        link.name = name;
        return link;
    }
    // A source pose: Hips with children Spine (with Head) and Leg, and a
    // character linking them.
    YMoxCharacterPose* SourcePose()
    {
        YMoxCharacterPose* pose = NewPose("Source");
        // Nodes are created under bare names but read back with a prefix: "Hips" here becomes
        // "Model::Hips" in GetName.
        YMoxNode* hips = AddNode(pose->GetRootNode(), "Hips");
        YMoxNode* spine = AddNode(hips, "Spine");
        AddNode(spine, "Head");
        AddNode(hips, "Leg");
        return pose;
    }
    // The search goes below direct children: "Head" is found from the root although it sits under
    // Hips and Spine.
    YMoxNode* Find(YMoxCharacterPose* pose, const char* name) { return pose->GetRootNode()->FindChild(name); }

    YMoxObjectManager mManager;
    // Must stay below mManager, because members are initialised in declaration order and this
    // initialiser already calls the manager.
    YMoxScene* mScene = mManager.CreateScene();
};

TEST_F(YMoxCharacterPoseTest, ANewPoseHoldsOnlyThePoseCharacter)
{
    YMoxCharacterPose* pose = NewPose("Stand");
    ASSERT_NE(pose, nullptr);
    EXPECT_STREQ(pose->GetName().Buffer(), "Pose::Stand");
    EXPECT_EQ(pose->GetObjectKind(), 9);
    EXPECT_EQ(pose->GetProperties(), nullptr);
    EXPECT_TRUE(pose->GetTypeName().IsEmpty());
    ASSERT_NE(pose->GetPoseScene(), nullptr);
    // The pose keeps its nodes in a separate scene, so they never mix with those of the scene it
    // was created in.
    EXPECT_NE(pose->GetPoseScene(), mScene);
    ASSERT_EQ(pose->GetPoseScene()->GetCharacterCount(), 1);
    ASSERT_NE(pose->GetCharacter(), nullptr);
    EXPECT_STREQ(pose->GetCharacter()->GetName().Buffer(), "Constraint::PoseCharacter");
    EXPECT_EQ(pose->GetRootNode(), pose->GetPoseScene()->GetRootNode());
    EXPECT_EQ(pose->GetRootNode()->GetChildCount(), 0);
}

// The tree is copied in order; the character's nodes become their
// namesakes in the copy, names and nodes without one stay behind.
TEST_F(YMoxCharacterPoseTest, CopyTakesTheTreeAndMatchesNodesByName)
{
    YMoxCharacterPose* source = SourcePose();
    YMoxCharacter* from = source->GetCharacter();
    // Made by the same manager but never added to the source tree, so the copied tree cannot hold
    // a namesake for it.
    YMoxNode* outside = mManager.CreateNode("Outside");
    YMoxCharacterLink hips = Link(Find(source, "Hips"), "Model::Hips");
    hips.translationOffset = YVector4(1, 2, 3, 1);
    ASSERT_TRUE(from->SetCharacterLink(0, hips, true));
    // A name without a node: the copy matches nodes, so this link is expected to be absent
    // afterwards.
    ASSERT_TRUE(from->SetCharacterLink(1, Link(nullptr, "Model::LeftUpLeg"), true));
    ASSERT_TRUE(from->SetCharacterLink(20, Link(outside, "Model::Outside"), true));
    YMoxControlSet* set = from->GetControlSet();
    set->SetType(4);
    set->SetLockTransform(true);
    set->SetLockPick(true);
    set->SetUseAxis(true);
    ASSERT_TRUE(set->SetControlSetLink(9, YMoxControlSetLink{Find(source, "Spine"), "Model::Spine"}));
    ASSERT_TRUE(set->SetControlSetLink(20, YMoxControlSetLink{outside, "Model::Outside"}));
    YMoxControlSetEffector effector;
    effector.node = Find(source, "Head");
    effector.translationActive = true;
    ASSERT_TRUE(set->SetEffector(15, effector));
    // Only the node changes; the translation flag set above stays true for effector 16 as well.
    effector.node = outside;
    ASSERT_TRUE(set->SetEffector(16, effector));
    ASSERT_TRUE(set->SetEffectorAux(15, Find(source, "Leg"), 1));
    ASSERT_TRUE(set->SetEffectorAux(15, Find(source, "Leg"), 2));

    // A new character holds 100 here, so reading 40 from the copy proves that the value was
    // carried over.
    from->GetParameters()->SetParameterValue(90, 40.0);

    YMoxCharacterPose* copy = NewPose("Copy");
    copy->Copy(*source);
    EXPECT_STREQ(copy->GetName().Buffer(), "Pose::Source");
    EXPECT_EQ(copy->GetCharacter()->GetParameters()->GetParameterValue(90), 40.0);
    YMoxNode* root = copy->GetRootNode();
    // With true the count covers all descendants: Hips, Spine, Head and Leg make 4, while the root
    // has just one direct child.
    ASSERT_EQ(root->GetChildCount(true), 4);
    YMoxNode* copiedHips = root->GetChild(0);
    ASSERT_NE(copiedHips, nullptr);
    EXPECT_STREQ(copiedHips->GetName().Buffer(), "Model::Hips");
    ASSERT_EQ(copiedHips->GetChildCount(), 2);
    EXPECT_STREQ(copiedHips->GetChild(0)->GetName().Buffer(), "Model::Spine");
    EXPECT_STREQ(copiedHips->GetChild(1)->GetName().Buffer(), "Model::Leg");
    EXPECT_STREQ(copiedHips->GetChild(0)->GetChild(0)->GetName().Buffer(), "Model::Head");

    YMoxCharacter* to = copy->GetCharacter();
    ASSERT_EQ(copy->GetPoseScene()->GetCharacterCount(), 1);
    YMoxCharacterLink link;
    ASSERT_TRUE(to->GetCharacterLink(0, &link));
    EXPECT_EQ(link.node, copiedHips);
    // A copied link is tied to its node alone; the name is not carried over, though the offsets
    // are.
    EXPECT_TRUE(link.name.IsEmpty());
    EXPECT_EQ(link.translationOffset.y, 2);
    EXPECT_FALSE(to->GetCharacterLink(1));
    EXPECT_FALSE(to->GetCharacterLink(20));

    const YMoxControlSet* copiedSet = to->GetControlSet();
    EXPECT_EQ(copiedSet->GetType(), 4);
    EXPECT_TRUE(copiedSet->GetLockTransform());
    EXPECT_TRUE(copiedSet->GetLockPick());
    // Unlike the type and the two locks, the axis setting is not copied, although the source had
    // it on.
    EXPECT_FALSE(copiedSet->GetUseAxis());
    YMoxControlSetLink setLink;
    ASSERT_TRUE(copiedSet->GetControlSetLink(9, &setLink));
    EXPECT_EQ(setLink.node, copiedHips->GetChild(0));
    // Control set links differ from character links here: one without a namesake survives with its
    // name and a null node, while character link 20 is dropped.
    ASSERT_TRUE(copiedSet->GetControlSetLink(20, &setLink));
    EXPECT_EQ(setLink.node, nullptr);
    EXPECT_STREQ(setLink.name.Buffer(), "Model::Outside");
    ASSERT_TRUE(copiedSet->GetEffector(15, &effector));
    EXPECT_EQ(effector.node, copiedHips->GetChild(0)->GetChild(0));
    EXPECT_TRUE(effector.translationActive);
    EXPECT_FALSE(copiedSet->GetEffector(16));
    YMoxNode* auxiliary = nullptr;
    ASSERT_TRUE(copiedSet->GetEffectorAux(15, auxiliary, 1));
    EXPECT_EQ(auxiliary, copiedHips->GetChild(1));
    // Leg was set as auxiliary at both 1 and 2 in the source, yet the copy holds it only at 1.
    EXPECT_FALSE(copiedSet->GetEffectorAux(15, auxiliary, 2));

    // A second copy replaces the first instead of adding to it.
    copy->Copy(*source);
    // The root is fetched again after the second copy. Had the trees been added up, this would
    // read 8 instead of 4.
    EXPECT_EQ(copy->GetRootNode()->GetChildCount(true), 4);
    EXPECT_EQ(copy->GetPoseScene()->GetCharacterCount(), 1);
    EXPECT_EQ(copy->GetCharacter()->GetControlSet()->GetType(), 4);
}

TEST_F(YMoxCharacterPoseTest, CopyOntoItselfChangesNothing)
{
    YMoxCharacterPose* pose = SourcePose();
    YMoxCharacter* character = pose->GetCharacter();
    YMoxNode* hips = Find(pose, "Hips");
    ASSERT_TRUE(character->SetCharacterLink(0, Link(hips, "Model::Hips"), true));
    // The target is replaced by a copy, so without a check for self-copy the pose would empty its
    // own source first.
    pose->Copy(*pose);
    EXPECT_EQ(pose->GetCharacter(), character);
    EXPECT_EQ(pose->GetRootNode()->GetChildCount(true), 4);
    YMoxCharacterLink link;
    ASSERT_TRUE(character->GetCharacterLink(0, &link));
    EXPECT_EQ(link.node, hips);
    pose->CopyCharacter(*character, *character, pose->GetRootNode());
    ASSERT_TRUE(character->GetCharacterLink(0, &link));
    // A real copy leaves link names empty, so a name that is still there shows the character was
    // left untouched.
    EXPECT_STREQ(link.name.Buffer(), "Model::Hips");
}

// A sub-tree copied below one of its own descendants is copied once, as it
// was before the copy began.
TEST_F(YMoxCharacterPoseTest, ATreeCopiedBelowItselfIsCopiedOnce)
{
    YMoxCharacterPose* pose = SourcePose();
    YMoxNode* spine = Find(pose, "Spine");
    // The children of the first argument are copied, not that node itself. Hips has Spine, Head
    // and Leg below it, so 3 new nodes join the 4 old ones and make 7.
    pose->CopyNodeTree(Find(pose, "Hips"), spine);
    EXPECT_EQ(pose->GetRootNode()->GetChildCount(true), 7);
    ASSERT_EQ(spine->GetChildCount(), 3);
    EXPECT_STREQ(spine->GetChild(0)->GetName().Buffer(), "Model::Head");
    EXPECT_STREQ(spine->GetChild(1)->GetName().Buffer(), "Model::Spine");
    EXPECT_STREQ(spine->GetChild(2)->GetName().Buffer(), "Model::Leg");
    // The copied Spine holds only Head. Reading the children while adding to them would have
    // pulled the new nodes in here too.
    ASSERT_EQ(spine->GetChild(1)->GetChildCount(), 1);
    EXPECT_STREQ(spine->GetChild(1)->GetChild(0)->GetName().Buffer(), "Model::Head");
}

// The input keeps its type; its object is the namesake in the pose's scene,
// never the source's object from another scene.
TEST_F(YMoxCharacterPoseTest, TheInputIsMatchedByNameInThePoseScene)
{
    YMoxCharacterPose* source = SourcePose();
    YMoxScene* sourceScene = source->GetPoseScene();
    YMoxCharacter* driver = sourceScene->GetCharacter(sourceScene->CreateCharacter("Driver"));
    source->GetCharacter()->SetInputObject(1, driver);

    YMoxCharacterPose* copy = NewPose("Copy");
    copy->Copy(*source);
    EXPECT_EQ(copy->GetCharacter()->GetInputType(), 1);
    // No "Driver" exists in the copy's scene yet, so the type arrives without an object.
    EXPECT_EQ(copy->GetCharacter()->GetInputObject(), nullptr);

    YMoxScene* copyScene = copy->GetPoseScene();
    YMoxCharacter* namesake = copyScene->GetCharacter(copyScene->CreateCharacter("Driver"));
    // Repeats only the character part, now that a namesake exists; the last argument is the root
    // below which nodes are matched.
    copy->CopyCharacter(*source->GetCharacter(), *copy->GetCharacter(), copy->GetRootNode());
    EXPECT_EQ(copy->GetCharacter()->GetInputObject(), namesake);
}

// The pose scene is the manager's: destroyed through it first, the pose
// sees none, and destroying the pose afterwards destroys nothing twice (the
// sanitizers check).
TEST_F(YMoxCharacterPoseTest, APoseSceneDestroyedThroughTheManagerLeavesThePoseWithNone)
{
    YMoxCharacterPose* pose = SourcePose();
    YMoxCharacterPose* other = NewPose("Other");
    YMoxScene* poseScene = pose->GetPoseScene();
    ASSERT_NE(poseScene, nullptr);
    ASSERT_TRUE(mManager.DestroyScene(poseScene, true));

    EXPECT_EQ(pose->GetPoseScene(), nullptr);
    EXPECT_EQ(pose->GetRootNode(), nullptr);
    EXPECT_EQ(pose->GetCharacter(), nullptr);
    // With its scene gone the pose has nowhere to put a character, so this call must simply do
    // nothing harmful.
    pose->CreateCharacter();
    // A source without a scene gives the target no nodes, and the copy in the other direction must
    // cope with a missing target tree.
    other->Copy(*pose);
    EXPECT_EQ(other->GetRootNode()->GetChildCount(), 0);
    pose->Copy(*other);
    const int scenes = mManager.GetSceneCount();
    // Index 0 is the pose created first, the one whose scene is already gone, so the scene count
    // must not drop again.
    mScene->DestroyCharacterPose(0);
    EXPECT_EQ(mManager.GetSceneCount(), scenes);
}

// A scene with two characters, their control sets, a plug and poses, all
// linking one another's nodes, torn down by its manager; the sanitizers
// check that nothing is left or touched after it went.
TEST(YMoxCharacterTeardown, TheManagerTearsDownCharactersPlugsAndPoses)
{
    // A local manager rather than the fixture's, so the whole teardown runs at the end of this
    // body.
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    YMoxNode* hips = manager.CreateNode("Hips");
    ASSERT_TRUE(scene->GetRootNode()->AddChild(hips));
    YMoxNode* head = manager.CreateNode("Head");
    ASSERT_TRUE(hips->AddChild(head));
    YMoxControlSetPlug* plug = scene->GetControlSetPlug(scene->CreateControlSetPlug("Rig"));
    ASSERT_TRUE(plug->GetControlSetPlugProperties()->GetEffectorProperty(0)->Add(hips->GetProperties()));
    for (const char* name : {"A", "B"}) {
        YMoxCharacter* character = scene->GetCharacter(scene->CreateCharacter(name));
        YMoxCharacterLink link;
        link.node = hips;
        ASSERT_TRUE(character->SetCharacterLink(0, link, true));
        ASSERT_TRUE(character->GetControlSet()->UpdateFromControlSetPlug(plug));
        ASSERT_TRUE(character->GetControlSet()->SetEffectorAux(3, head, 14));
    }
    // Makes one character point at the other, so whichever goes first leaves a reference that has
    // to be dropped.
    scene->GetCharacter(0)->SetInputObject(1, scene->GetCharacter(1));
    for (const char* name : {"Sit", "Stand"}) {
        YMoxCharacterPose* pose = scene->GetCharacterPose(scene->CreateCharacterPose(name));
        YMoxNode* copied = manager.CreateNode("Hips");
        ASSERT_TRUE(pose->GetRootNode()->AddChild(copied));
        YMoxCharacterLink link;
        link.node = copied;
        ASSERT_TRUE(pose->GetCharacter()->SetCharacterLink(0, link, true));
    }
    // Each of the two characters holds hips twice, by link 0 and by the control set filled from
    // the plug, which gives 4. Head is held once by each control set. The poses link their own
    // "Hips" nodes and add nothing.
    EXPECT_EQ(hips->GetCharacterReferenceCount(), 4);
    EXPECT_EQ(head->GetCharacterReferenceCount(), 2);
}

} // namespace
