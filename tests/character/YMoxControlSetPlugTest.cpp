/*
 * Checks how a character's control set and a control set plug exchange content in both directions.
 * The plug's property set holds a type, a use-axis flag and one object list per named link and per
 * effector; nodes enter these lists through their property sets. Reading a plug replaces the
 * control set's content: a link list supplies a link node, while an effector list supplies the
 * effector node first and its auxiliary nodes after it. Writing does the reverse and packs the
 * auxiliary nodes, so their numbers can change on the way. The fixture provides one plug and one
 * character, with shortcuts to their property set and control set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/YCharacterLinkTable.h"
#include "character/YMoxCharacter.h"
#include "character/YMoxControlSet.h"
#include "character/YMoxControlSetPlug.h"
#include "geometry/YMoxMaterial.h"
#include "object/YPropertyObjectList.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

namespace {

class YMoxControlSetPlugTest : public ::testing::Test {
protected:
    // The property set is reached through the plug and the control set through the character, so
    // those two have to be fetched first.
    YMoxControlSetPlugTest()
    {
        mPlug = mScene->GetControlSetPlug(mScene->CreateControlSetPlug("Rig"));
        mCharacter = mScene->GetCharacter(mScene->CreateCharacter("Body"));
        mProperties = mPlug->GetControlSetPlugProperties();
        mSet = mCharacter->GetControlSet();
    }
    YMoxNode* Node(const char* name) { return mManager.CreateNode(name); }
    // Gives null both when no property has this name and when the property found is not an object
    // list. Callers that dereference the result directly rely on the name being right.
    YPropertyObjectList* Named(const char* name)
    {
        return dynamic_cast<YPropertyObjectList*>(mProperties->FindProperty(name));
    }

    YMoxObjectManager mManager;
    YMoxScene* mScene = mManager.CreateScene();
    YMoxControlSetPlug* mPlug = nullptr;
    YMoxCharacter* mCharacter = nullptr;
    YMoxControlSetPlugProperties* mProperties = nullptr;
    YMoxControlSet* mSet = nullptr;
};

TEST_F(YMoxControlSetPlugTest, ANewPlugListsItsPropertiesInOrder)
{
    ASSERT_NE(mPlug, nullptr);
    EXPECT_STREQ(mPlug->GetName().Buffer(), "ControlSetPlug::Rig");
    EXPECT_EQ(mPlug->GetObjectKind(), 12);
    EXPECT_STREQ(mPlug->GetTypeName().Buffer(), "ControlSetPlug");
    ASSERT_EQ(mPlug->GetTypeFlags().GetCount(), 1);
    EXPECT_STREQ(mPlug->GetTypeFlags().GetStringAt(0), "ControlSetPlug");
    EXPECT_STREQ(mPlug->GetCurrentTakeNodeName(), "Default");
    EXPECT_STREQ(mPlug->GetError().GetErrorString(0), "Error");
    EXPECT_TRUE(mProperties->IsA(YMoxPropertyHandler::StaticClassId()));

    // The expected order: the two plain properties, the named links by id,
    // the effectors by id.
    std::vector<std::string> names = {"UseAxis", "ControlSetType"};
    YString name;
    // Ids without a name get no property and are skipped. Of the 233 expected names, 2 are plain
    // properties and 44 are effectors, which leaves 187 links out of 191 ids.
    for (int id = 0; id < 191; ++id) {
        if (GetCharacterLinkNameById(id, name))
            names.push_back(name.Buffer());
    }
    for (int id = 0; id < 44; ++id)
        names.push_back(GetEffectorNodeName(id));
    // Both sizes are asserted before the loop because it indexes the expected names and the plug's
    // properties up to 232.
    ASSERT_EQ(names.size(), 233u);
    ASSERT_EQ(mProperties->GetPropertyCount(), 233);
    for (int i = 0; i < 233; ++i)
        EXPECT_STREQ(mProperties->GetProperty(i)->GetName(), names[static_cast<size_t>(i)].c_str()) << i;

    EXPECT_TRUE(mProperties->GetUseAxis());
    EXPECT_EQ(mProperties->GetControlSetType(), 0);
    // Index 1 is "ControlSetType", following the order checked above.
    EXPECT_EQ(mProperties->GetProperty(1)->GetPropertyType(), 6);
    ASSERT_NE(Named("Reference"), nullptr);
    // Lookup by id and lookup by name must lead to the same list object, since the tests fill
    // lists by name.
    EXPECT_EQ(mProperties->GetLinkProperty(67), Named("Reference"));
    // 68, 69, 88 and 89 lie inside the id range but have no list, while -1 and 191 lie outside it.
    // Both cases give null, so callers have to check the result.
    for (int id : {68, 69, 88, 89, -1, 191})
        EXPECT_EQ(mProperties->GetLinkProperty(id), nullptr) << id;
    for (int id : {-1, 44})
        EXPECT_EQ(mProperties->GetEffectorProperty(id), nullptr) << id;
    int userValue = 0;
    int classId = 0;
    Named("Hips")->GetClass(userValue, classId);
    EXPECT_EQ(userValue, 1);
    Named("HipsEffector")->GetClass(userValue, classId);
    EXPECT_EQ(userValue, 15);
}

// The plug's type and use axis, its first three effector objects as the
// effector and auxiliary nodes 1 and 2, and its link objects as link nodes.
TEST_F(YMoxControlSetPlugTest, AControlSetTakesThePlugsContent)
{
    YMoxNode* nodes[] = {Node("A"), Node("B"), Node("C")};
    mProperties->SetControlSetType(2);
    mProperties->SetUseAxis(true);
    // The position in the list decides the role: A becomes the effector node, B auxiliary node 1
    // and C auxiliary node 2.
    for (YMoxNode* node : nodes)
        ASSERT_TRUE(Named("HipsEffector")->Add(node->GetProperties()));
    ASSERT_TRUE(Named("Head")->Add(nodes[2]->GetProperties()));
    // Leftovers of an earlier content go.
    ASSERT_TRUE(mSet->SetControlSetLink(30, YMoxControlSetLink{nodes[0], "Model::A"}));
    mSet->SetLockPick(true);

    ASSERT_TRUE(mSet->UpdateFromControlSetPlug(mPlug));
    EXPECT_EQ(mSet->GetType(), 2);
    EXPECT_TRUE(mSet->GetUseAxis());
    // The plug has no property for the pick lock, so an update puts it back to false.
    EXPECT_FALSE(mSet->GetLockPick());
    EXPECT_FALSE(mSet->GetControlSetLink(30));
    YMoxControlSetEffector effector;
    ASSERT_TRUE(mSet->GetEffector(0, &effector));
    EXPECT_EQ(effector.node, nodes[0]);
    EXPECT_TRUE(effector.show);
    // A list carries nodes and no flags, so an effector read from a plug is shown but has its four
    // active flags off.
    EXPECT_FALSE(effector.translationActive || effector.rotationActive || effector.candidateTranslationActive ||
                 effector.candidateRotationActive);
    YMoxNode* auxiliary = nullptr;
    ASSERT_TRUE(mSet->GetEffectorAux(0, auxiliary, 1));
    EXPECT_EQ(auxiliary, nodes[1]);
    ASSERT_TRUE(mSet->GetEffectorAux(0, auxiliary, 2));
    EXPECT_EQ(auxiliary, nodes[2]);
    // The list has three entries, which reach no further than auxiliary node 2.
    EXPECT_FALSE(mSet->GetEffectorAux(0, auxiliary, 3));
    YMoxControlSetLink link;
    ASSERT_TRUE(mSet->GetControlSetLink(20, &link));
    EXPECT_EQ(link.node, nodes[2]);
    // C is also auxiliary node 2 of effector 0, yet its reference for link 20 must be the first
    // one it holds. The slot kind differs from that of a character link, so equal ids in the two
    // tables are not confused.
    EXPECT_EQ(nodes[2]->FindCharacterReference(mCharacter, YMoxCharacterSlots::eControlSetLink, 20, 0), 0);
}

// Only a node's property set stands for a node: a material's set in a link
// or effector list leaves the slot empty.
TEST_F(YMoxControlSetPlugTest, AnObjectThatIsNoNodeIsNotTakenAsOne)
{
    YMoxMaterial* material = mManager.CreateMaterial("Skin");
    ASSERT_NE(material, nullptr);
    // The list itself accepts a material's set, so telling nodes from other objects is left to the
    // update.
    ASSERT_TRUE(Named("Hips")->Add(material->GetProperties()));
    ASSERT_TRUE(Named("LeftAnkleEffector")->Add(material->GetProperties()));
    // The second entry puts the material in the position of auxiliary node 1 as well, so both
    // roles are tested.
    ASSERT_TRUE(Named("LeftAnkleEffector")->Add(material->GetProperties()));
    // An entry that is not a node is passed over; it does not make the update fail.
    ASSERT_TRUE(mSet->UpdateFromControlSetPlug(mPlug));
    EXPECT_FALSE(mSet->GetControlSetLink(0));
    EXPECT_FALSE(mSet->GetEffector(1));
    YMoxNode* auxiliary = nullptr;
    EXPECT_FALSE(mSet->GetEffectorAux(1, auxiliary, 1));
}

// A plug's set of any other class changes nothing, either way.
TEST_F(YMoxControlSetPlugTest, OtherPlugsChangeNothing)
{
    YMoxNode* node = Node("A");
    mSet->SetType(5);
    ASSERT_TRUE(mSet->SetControlSetLink(0, YMoxControlSetLink{node, "Model::A"}));
    // The casts give both entries the type YPlug*, which the range needs to form a list. The typed
    // null after the loop goes through a YMoxControlSetPlug pointer instead.
    for (YPlug* other : {static_cast<YPlug*>(node->GetProperties()), static_cast<YPlug*>(nullptr)}) {
        EXPECT_FALSE(mSet->UpdateFromControlSetPlug(other));
        EXPECT_FALSE(mSet->CopyToControlSetPlug(other));
    }
    EXPECT_FALSE(mSet->UpdateFromControlSetPlug(static_cast<YMoxControlSetPlug*>(nullptr)));
    // A refused plug must be turned away before anything is cleared, since an accepted one empties
    // the old content first.
    EXPECT_EQ(mSet->GetType(), 5);
    EXPECT_TRUE(mSet->GetControlSetLink(0));
}

// A plug whose property set was destroyed (its lists gone) reads as an
// empty plug and takes nothing.
TEST_F(YMoxControlSetPlugTest, APlugWithoutListsReadsAsEmpty)
{
    YMoxNode* node = Node("A");
    ASSERT_TRUE(Named("Hips")->Add(node->GetProperties()));
    ASSERT_TRUE(Named("HipsEffector")->Add(node->GetProperties()));
    // The lists are filled before this call, so finding nothing afterwards shows that their
    // content is gone and not that it was never there.
    mPlug->Destroy();
    ASSERT_EQ(mProperties->GetLinkProperty(0), nullptr);
    ASSERT_EQ(mProperties->GetEffectorProperty(0), nullptr);
    // Gives the control set something to lose: reading the plug must still succeed and must clear
    // this auxiliary node.
    ASSERT_TRUE(mSet->SetEffectorAux(0, node, 1));
    EXPECT_TRUE(mSet->UpdateFromControlSetPlug(mPlug));
    EXPECT_FALSE(mSet->GetControlSetLink(0));
    EXPECT_FALSE(mSet->GetEffector(0));
    YMoxNode* auxiliary = nullptr;
    EXPECT_FALSE(mSet->GetEffectorAux(0, auxiliary, 1));
    ASSERT_TRUE(mSet->SetControlSetLink(0, YMoxControlSetLink{node, "Model::A"}));
    // There is no list to receive link 0, and the call still reports success, so true does not
    // prove that the content was stored.
    EXPECT_TRUE(mSet->CopyToControlSetPlug(mPlug));
}

// Writing a control set into a plug and reading it back into another
// character's set gives the same nodes.
TEST_F(YMoxControlSetPlugTest, ASetWrittenIntoAPlugReadsBack)
{
    YMoxNode* a = Node("A");
    YMoxNode* b = Node("B");
    mSet->SetType(7);
    // A new plug starts with the use axis on, so false shows that the value was really written.
    mSet->SetUseAxis(false);
    ASSERT_TRUE(mSet->SetControlSetLink(67, YMoxControlSetLink{a, "Model::A"}));
    ASSERT_TRUE(mSet->SetControlSetLink(68, YMoxControlSetLink{a, "Model::A"}));
    YMoxControlSetEffector effector;
    effector.node = b;
    ASSERT_TRUE(mSet->SetEffector(43, effector));
    ASSERT_TRUE(mSet->SetEffectorAux(43, a, 1));
    // Numbers 2 to 13 are left empty on purpose, to show what happens to gaps.
    ASSERT_TRUE(mSet->SetEffectorAux(43, b, 14));
    // The control set has no link 0, so writing must empty this list. Otherwise a node from
    // earlier content would come back on the next read.
    ASSERT_TRUE(Named("Hips")->Add(b->GetProperties()));

    ASSERT_TRUE(mSet->CopyToControlSetPlug(mPlug));
    EXPECT_EQ(mProperties->GetControlSetType(), 7);
    EXPECT_FALSE(mProperties->GetUseAxis());
    EXPECT_EQ(Named("Hips")->GetCount(), 0);
    EXPECT_EQ(Named("Reference")->GetCount(), 1);
    // The entries are B, A and B: the effector node, then auxiliary nodes 1 and 14. The gap takes
    // no place in the list, and B is kept twice.
    EXPECT_EQ(Named("RightFootExtraFingerEffector")->GetCount(), 3);

    // A second character starts with an empty control set, so what is found in it must have come
    // from the plug.
    YMoxControlSet* copy = mScene->GetCharacter(mScene->CreateCharacter("Copy"))->GetControlSet();
    ASSERT_TRUE(copy->UpdateFromControlSetPlug(mPlug));
    EXPECT_EQ(copy->GetType(), 7);
    YMoxControlSetLink link;
    ASSERT_TRUE(copy->GetControlSetLink(67, &link));
    EXPECT_EQ(link.node, a);
    // Id 68 has no list in a plug.
    EXPECT_FALSE(copy->GetControlSetLink(68));
    ASSERT_TRUE(copy->GetEffector(43, &effector));
    EXPECT_EQ(effector.node, b);
    YMoxNode* auxiliary = nullptr;
    ASSERT_TRUE(copy->GetEffectorAux(43, auxiliary, 1));
    EXPECT_EQ(auxiliary, a);
    // Auxiliary node 14 came third in the list: it reads back as number 2.
    ASSERT_TRUE(copy->GetEffectorAux(43, auxiliary, 2));
    EXPECT_EQ(auxiliary, b);
}

} // namespace
