#include <gtest/gtest.h>

#include "animation/YFCurveNode.h"
#include "object/YMoxUserProperty.h"
#include "object/YProperty.h"
#include "scene/YMoxGenericNode.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxSceneRegistry.h"

namespace {

class YMoxGenericNodeTest : public ::testing::Test {
protected:
    YMoxGenericNode* Make(const char* name)
    {
        YMoxGenericNode* node = manager.CreateGenericNode(name);
        EXPECT_NE(node, nullptr);
        return node;
    }
    // A user property of the manager, added to the node.
    YMoxUserProperty* AddUser(YMoxGenericNode* node, const char* name, bool animatable)
    {
        YMoxUserProperty* user = manager.CreateUserPropertyByName(name, "Real", "");
        user->ModifyFlag(YMoxUserProperty::kAnimatable, animatable);
        node->AddUserProperty(user);
        return user;
    }

    YMoxObjectManager manager;
};

TEST_F(YMoxGenericNodeTest, ANewNodeKeepsItsNameAndHasOnlyTheDefaultTake)
{
    YMoxGenericNode* rig = Make("Rig");
    EXPECT_STREQ(rig->GetName().Buffer(), "Rig");
    EXPECT_EQ(rig->GetObjectKind(), eMoxKindGenericNode);
    ASSERT_EQ(rig->GetTakeNodeCount(), 1);
    EXPECT_STREQ(rig->GetTakeNodeName(0), "Default");
    EXPECT_EQ(rig->GetCurrentTakeNodeIndex(), 0);
    EXPECT_EQ(rig->GetUserPropertyCount(), 0);
    EXPECT_EQ(rig->GetSceneRegistry(), nullptr);
    EXPECT_STREQ(rig->GetTypeName().Buffer(), "GenericNode");
    const YStringList flags = rig->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags.GetStringAt(0), "GenericNode");

    YMoxGenericNodeProperties* set = rig->GetGenericNodeProperties();
    ASSERT_EQ(rig->GetProperties(), set);
    EXPECT_EQ(set->GetOwner(), rig);
    EXPECT_EQ(set->GetPropertyCount(), 0);
    EXPECT_STREQ(set->GetClassName(), "YMoxGenericNodeProperties");
    for (int classId : {YMoxPropertyHandler::StaticClassId(), YObject::StaticClassId(), YPlug::StaticClassId()})
        EXPECT_TRUE(set->IsA(classId)) << classId;

    // Found by its exact name; a null name makes nothing.
    EXPECT_EQ(manager.FindGenericNode("Rig"), rig);
    EXPECT_EQ(manager.CreateGenericNode(nullptr), nullptr);
    EXPECT_EQ(manager.GetGenericNodeCount(), 1);
    ASSERT_TRUE(manager.DestroyGenericNode(rig));
    EXPECT_FALSE(manager.DestroyGenericNode(rig));
    EXPECT_EQ(manager.GetLastErrorID(), YMoxObjectManager::eObjectNotFound);
}

// A take built without a default take to copy has a channel for each
// animatable property and none for the others; values written through a
// user property reach the channel.
TEST_F(YMoxGenericNodeTest, AnimatablePropertiesGetAChannelInEveryTake)
{
    YMoxGenericNode* rig = Make("Rig");
    YMoxUserProperty* gain = AddUser(rig, "Gain", true);
    (void)AddUser(rig, "Label", false);
    rig->ResetTakeNodes();
    ASSERT_NE(rig->AddTakeNode("Walk"), nullptr);
    for (int take = 0; take < 2; ++take) {
        YFCurveNode* root = rig->GetTakeNode(take)->GetCurveNode();
        EXPECT_NE(root->Find("Gain"), nullptr) << take;
        EXPECT_EQ(root->Find("Label"), nullptr) << take;
    }
    gain->SetDouble(4.0);
    EXPECT_EQ(rig->GetDefaultTakeNode()->GetCurveNode()->Find("Gain")->GetFCurve()->GetValue(), 4.0f);
}

// The set may list a property that another object owns and then destroys:
// its entry names nothing, and a take built from the set passes over it.
TEST_F(YMoxGenericNodeTest, ATakeBuiltFromTheSetPassesOverAListedPropertyThatIsGone)
{
    YMoxGenericNode* rig = Make("Rig");
    YObject owner;
    YProperty* borrowed = owner.CreateProperty("Gone", eValueDouble, nullptr, true, true, nullptr);
    ASSERT_NE(borrowed, nullptr);
    YMoxGenericNodeProperties* set = rig->GetGenericNodeProperties();
    (void)set->AddProperty(borrowed);
    (void)AddUser(rig, "Gain", true);
    ASSERT_EQ(owner.DestroyPropertyByPointer(borrowed), 0);
    ASSERT_EQ(set->GetPropertyCount(), 2);
    ASSERT_EQ(set->GetProperty(0), nullptr);
    rig->ResetTakeNodes();
    YFCurveNode* root = rig->GetDefaultTakeNode()->GetCurveNode();
    EXPECT_EQ(root->Find("Gone"), nullptr);
    EXPECT_NE(root->Find("Gain"), nullptr);
    const int channels = root->GetChildCount();
    rig->CreateAnimatablePropertyChannels(nullptr, rig->GetDefaultTakeNode());
    EXPECT_EQ(root->GetChildCount(), channels);
}

// Joining a registry counts one use; joining it again changes nothing;
// leaving takes the record out whole, even one that other holders counted.
TEST_F(YMoxGenericNodeTest, MovingBetweenRegistriesLeavesNothingBehind)
{
    YMoxSceneRegistry first(&manager);
    YMoxSceneRegistry second(&manager);
    YMoxGenericNode* rig = Make("Rig");
    EXPECT_TRUE(rig->SetSceneRegistry(&first));
    EXPECT_TRUE(rig->SetSceneRegistry(&first));
    EXPECT_EQ(first.GetUseCount(rig), 1);
    EXPECT_EQ(rig->GetSceneRegistry(), &first);

    ASSERT_TRUE(first.AddGenericNode(rig)); // a second holder
    ASSERT_EQ(first.GetUseCount(rig), 2);
    EXPECT_TRUE(rig->SetSceneRegistry(&second));
    EXPECT_EQ(first.GetGenericNodeCount(), 0);
    EXPECT_EQ(second.GetGenericNodeCount(), 1);
    EXPECT_EQ(second.FindGenericNode("Rig"), rig);

    EXPECT_TRUE(rig->SetSceneRegistry(nullptr));
    EXPECT_EQ(second.GetGenericNodeCount(), 0);
    EXPECT_FALSE(second.DropGenericNode(rig));
    EXPECT_EQ(second.GetLastErrorID(), YMoxSceneRegistry::eGenericNodeNotFound);
    // Destroyed while registered, the node leaves the registry.
    EXPECT_TRUE(rig->SetSceneRegistry(&first));
    ASSERT_TRUE(manager.DestroyGenericNode(rig));
    EXPECT_EQ(first.GetGenericNodeCount(), 0);
}

} // namespace
