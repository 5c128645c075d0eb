/*
 * Exercises characters made by a scene: their link table, the back references their links leave on
 * nodes, their input object, copying and teardown. The fixture owns a manager with one scene;
 * tests get characters from the scene and nodes from the manager. A link that holds a node also
 * puts a reference on that node, so both ends must change together when a link moves, a character
 * is reset or one side is destroyed. Characters are addressed by an index that follows creation
 * order, so the first one made in a test has index 0. The last two tests build a manager of their
 * own instead of using the fixture.
 */
#include <gtest/gtest.h>

#include "character/YCharacterLayer.h"
#include "character/YMoxCharacter.h"
#include "scene/YMoxObjectFactories.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

namespace {

// An object of the actor kind, which has no class of its own here.
class Actor : public YMoxObject {
public:
    using YMoxObject::YMoxObject;
    // An object reporting this kind is accepted below as an input of type 0 and refused for types
    // 1 and 4.
    int GetObjectKind() const override { return eMoxKindActor; }
};

class YMoxCharacterTest : public ::testing::Test {
protected:
    YMoxCharacter* NewCharacter(const char* name)
    {
        const int index = mScene->CreateCharacter(name);
        return mScene->GetCharacter(index);
    }
    YMoxCharacterLink Link(YMoxNode* node, const char* name)
    {
        YMoxCharacterLink link;
        link.node = node;
        link.name = name;
        return link;
    }
    // The lookup matches character, slot kind and id, and a negative index means there is no such
    // reference. A bare count could not tell which slot a reference stands for.
    bool HasReference(YMoxNode* node, YMoxCharacter* character, int id)
    {
        return node->FindCharacterReference(character, YMoxCharacterSlots::eCharacterLink, id, 0) >= 0;
    }

    // Must stay declared before mScene, whose initialiser calls it: members are initialised in
    // declaration order.
    YMoxObjectManager mManager;
    YMoxScene* mScene = mManager.CreateScene();
};

TEST_F(YMoxCharacterTest, TheSceneMakesAnEmptyCharacter)
{
    YMoxCharacter* character = NewCharacter("Body");
    ASSERT_NE(character, nullptr);
    EXPECT_STREQ(character->GetName().Buffer(), "Constraint::Body");
    EXPECT_EQ(character->GetObjectKind(), 8);
    EXPECT_STREQ(character->GetTypeName().Buffer(), "Character");
    const YStringList flags = character->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags.GetStringAt(0), "Character");
    EXPECT_EQ(character->GetTakeNodeCount(), 1);
    EXPECT_STREQ(character->GetCurrentTakeNodeName(), "Default");
    EXPECT_EQ(character->GetInputType(), 4);
    EXPECT_EQ(character->GetInputObject(), nullptr);
    // Goes one step past both ends of the table: ids 0 to 190 are valid, and -1 and 191 must read
    // as unset too.
    for (int id = -1; id <= 191; ++id)
        EXPECT_FALSE(character->GetCharacterLink(id)) << id;
    EXPECT_STREQ(character->GetError().GetErrorString(0), "internal error");
}

TEST_F(YMoxCharacterTest, IdsOutsideTheTableAreRefused)
{
    YMoxCharacter* character = NewCharacter("Body");
    YMoxNode* node = mManager.CreateNode("Hips");
    // -1 and 191 are the direct neighbours of the valid range, where an off-by-one check would
    // slip; 100000 lies far outside it.
    for (int id : {-1, 191, 100000}) {
        EXPECT_FALSE(character->SetCharacterLink(id, Link(node, "Hips"), true)) << id;
        EXPECT_FALSE(character->GetCharacterLink(id)) << id;
        character->SetLinkProperty(id, nullptr);
        EXPECT_EQ(character->GetLinkProperty(id), nullptr) << id;
    }
    // A refused link must not leave a reference behind, or the node would point back at a slot
    // that does not exist.
    EXPECT_EQ(node->GetCharacterReferenceCount(), 0);
    (void)mManager.DestroyNode(node, false);
}

TEST_F(YMoxCharacterTest, ANamedLinkWithoutNodeCountsAsSet)
{
    YMoxCharacter* character = NewCharacter("Body");
    YMoxCharacterLink link = Link(nullptr, "Model::Hips");
    // Just the rotation offset is changed, so the scaling x of 1 and translation w of 1 read back
    // below are the defaults of a fresh link.
    link.rotationOffset = YVector4(10, 20, 30, 1);
    ASSERT_TRUE(character->SetCharacterLink(0, link, true));
    YMoxCharacterLink out;
    ASSERT_TRUE(character->GetCharacterLink(0, &out));
    EXPECT_EQ(out.node, nullptr);
    EXPECT_STREQ(out.name.Buffer(), "Model::Hips");
    EXPECT_EQ(out.rotationOffset.y, 20);
    EXPECT_EQ(out.scalingOffset.x, 1);
    EXPECT_EQ(out.translationOffset.w, 1);
}

// Moving a link from A to B moves the back reference; destroying B then
// empties the link and keeps its name.
TEST_F(YMoxCharacterTest, BackReferencesFollowTheLinkAndADestroyedNodeEmptiesIt)
{
    YMoxCharacter* character = NewCharacter("Body");
    YMoxNode* a = mManager.CreateNode("A");
    YMoxNode* b = mManager.CreateNode("B");
    ASSERT_TRUE(character->SetCharacterLink(9, Link(a, "Model::A"), false));
    EXPECT_TRUE(HasReference(a, character, 9));
    ASSERT_TRUE(character->SetCharacterLink(9, Link(b, "Model::B"), false));
    // Storing B in slot 9 has to remove A's reference for that slot. If it stayed, A would still
    // be tied to a link that no longer holds it.
    EXPECT_EQ(a->GetCharacterReferenceCount(), 0);
    EXPECT_TRUE(HasReference(b, character, 9));

    ASSERT_TRUE(mManager.DestroyNode(b, false));
    YMoxCharacterLink out;
    // Still true after the node is gone, because the remaining name is enough for a link to count
    // as set.
    ASSERT_TRUE(character->GetCharacterLink(9, &out));
    EXPECT_EQ(out.node, nullptr);
    EXPECT_STREQ(out.name.Buffer(), "Model::B");

    // A later link to A adds its reference again; Reset takes it away.
    ASSERT_TRUE(character->SetCharacterLink(9, Link(a, "Model::A"), false));
    character->Reset();
    EXPECT_EQ(a->GetCharacterReferenceCount(), 0);
    // Unlike the destroyed node, Reset clears the link's name as well, so the slot now reads as
    // unset.
    EXPECT_FALSE(character->GetCharacterLink(9));
    EXPECT_STREQ(character->GetName().Buffer(), "");
    (void)mManager.DestroyNode(a, false);
}

// The character lets go of its nodes' references when it goes first.
TEST_F(YMoxCharacterTest, DestroyingTheCharacterDropsItsBackReferences)
{
    YMoxNode* node = mManager.CreateNode("Hips");
    YMoxCharacter* character = NewCharacter("Body");
    ASSERT_TRUE(character->SetCharacterLink(0, Link(node, "Model::Hips"), true));
    ASSERT_TRUE(character->SetCharacterLink(67, Link(node, "Model::Hips"), true));
    // References are counted per slot, not per character: the same node in slots 0 and 67 gives
    // two.
    EXPECT_EQ(node->GetCharacterReferenceCount(), 2);
    // Index 0 is "Body", the sole character of this test. The local pointer to it must not be used
    // after this call.
    mScene->DestroyCharacter(0);
    EXPECT_EQ(node->GetCharacterReferenceCount(), 0);
    (void)mManager.DestroyNode(node, false);
}

TEST_F(YMoxCharacterTest, TheInputObjectMustFitTheInputType)
{
    YMoxCharacter* character = NewCharacter("Body");
    YMoxCharacter* other = NewCharacter("Other");
    // Lives on the stack and so ends before the fixture's manager, which it was constructed with.
    Actor actor(&mManager, "Constraint::Actor");
    struct Case {
        int type;
        YMoxObject* object;
        bool stored;
    };
    // The rows run in order on one character, and the order matters. Row 2 stores the other
    // character, then row 3 offers the character itself and must leave null rather than the object
    // from row 2. Type 1 thus takes another character but neither itself nor an actor, while type
    // 0 takes an actor but no character.
    const Case cases[] = {
        {0, &actor, true},     {1, other, true},     {1, character, false}, {1, &actor, false},
        {0, other, false},     {4, &actor, false},   {2, other, false},     {0, nullptr, false},
    };
    for (const Case& c : cases) {
        character->SetInputObject(c.type, c.object);
        // The type is kept even when the object is refused, so a null input object does not mean
        // the type was left unchanged.
        EXPECT_EQ(character->GetInputType(), c.type);
        EXPECT_EQ(character->GetInputObject(), c.stored ? c.object : nullptr) << c.type;
    }
    // The last accepted input is let go of when a refused one replaces it.
    EXPECT_EQ(actor.GetNames().GetWatcherCount(), 0);
}

// An input destroyed before the character leaves no dangling object.
TEST_F(YMoxCharacterTest, ADestroyedInputObjectIsForgotten)
{
    YMoxCharacter* character = NewCharacter("Body");
    {
        // The inner scope ends the actor's life while the character still holds it as input.
        Actor actor(&mManager, "Constraint::Actor");
        character->SetInputObject(0, &actor);
        ASSERT_EQ(character->GetInputObject(), &actor);
    }
    EXPECT_EQ(character->GetInputObject(), nullptr);
    // The object alone is forgotten; the type chosen with it stays.
    EXPECT_EQ(character->GetInputType(), 0);

    YMoxCharacter* source = NewCharacter("Source");
    character->SetInputObject(1, source);
    // "Source" was made second, after "Body", so its index is 1.
    mScene->DestroyCharacter(1);
    EXPECT_EQ(character->GetInputObject(), nullptr);
}

// Copy takes names, input and the links set in the source; a link unset
// there stays as it was here.
TEST_F(YMoxCharacterTest, CopyAddsTheSourcesLinksAndKeepsTheOthers)
{
    YMoxCharacter* source = NewCharacter("Source");
    YMoxCharacter* target = NewCharacter("Target");
    YMoxCharacter* input = NewCharacter("Input");
    YMoxNode* hips = mManager.CreateNode("Hips");
    YMoxNode* head = mManager.CreateNode("Head");
    ASSERT_TRUE(source->SetCharacterLink(0, Link(hips, "Model::Hips"), true));
    ASSERT_TRUE(source->SetCharacterLink(1, Link(nullptr, "Model::LeftUpLeg"), true));
    ASSERT_TRUE(target->SetCharacterLink(20, Link(head, "Model::Head"), true));
    source->SetInputObject(1, input);
    // Parameter values unclamped, and a mode value of a three-state row.
    int threeState = 0;
    // Searches for the first three-state row instead of fixing its number here. The loop has no
    // upper bound, so the parameter table must contain at least one such row.
    while (GetCharacterParameterMode(threeState) != eParameterModeThreeState)
        ++threeState;
    source->GetParameters()->SetParameterValue(90, 40.0);
    source->GetParameters()->SetParameterValue(176, -1e6);
    source->GetParameters()->SetParameterMode(threeState, 2);

    // The target starts with link 20, which the source lacks, and the source has links 0 and 1,
    // which the target lacks. Afterwards the target must have 0, 1 and 20.
    target->Copy(*source);
    EXPECT_EQ(target->GetParameters()->GetParameterValue(90), 40.0);
    EXPECT_EQ(target->GetParameters()->GetParameterValue(176), -1e6);
    EXPECT_EQ(target->GetParameters()->GetParameterMode(threeState), 2);
    EXPECT_STREQ(target->GetName().Buffer(), "Constraint::Source");
    EXPECT_EQ(target->GetInputType(), 1);
    EXPECT_EQ(target->GetInputObject(), input);
    YMoxCharacterLink out;
    ASSERT_TRUE(target->GetCharacterLink(0, &out));
    EXPECT_EQ(out.node, hips);
    // The copied link needs a reference naming the target. The source's own reference on the node
    // does not cover it.
    EXPECT_TRUE(HasReference(hips, target, 0));
    ASSERT_TRUE(target->GetCharacterLink(1, &out));
    EXPECT_STREQ(out.name.Buffer(), "Model::LeftUpLeg");
    ASSERT_TRUE(target->GetCharacterLink(20, &out));
    EXPECT_EQ(out.node, head);

    // A character copied from one whose input is itself gets no input.
    source->SetInputObject(1, target);
    // The source's input is now the target, so a plain copy would make the target its own input.
    // That is refused as in the input table above, and the input stored by the first copy is
    // dropped too.
    target->Copy(*source);
    EXPECT_EQ(target->GetInputObject(), nullptr);
}

// Two characters linking the same nodes, one the other's input, torn down
// with the manager (the sanitizers check the rest).
TEST(YMoxCharacterTeardown, TheManagerTearsDownLinkedCharacters)
{
    // A local manager makes the whole teardown happen at the end of this test body, with the links
    // and inputs still in place.
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    YMoxNode* node = manager.CreateNode("Hips");
    ASSERT_TRUE(scene->GetRootNode()->AddChild(node));
    for (const char* name : {"A", "B"}) {
        YMoxCharacter* character = scene->GetCharacter(scene->CreateCharacter(name));
        // The name stays unset: a node alone is enough for the link to be accepted.
        YMoxCharacterLink link;
        link.node = node;
        ASSERT_TRUE(character->SetCharacterLink(0, link, true));
    }
    // The two inputs form a cycle, so whichever character is destroyed first is still the other
    // one's input at that moment.
    scene->GetCharacter(0)->SetInputObject(1, scene->GetCharacter(1));
    scene->GetCharacter(1)->SetInputObject(1, scene->GetCharacter(0));
    EXPECT_EQ(node->GetCharacterReferenceCount(), 2);
}

TEST(YCharacterLayer, RegisteringAgainChangesNothing)
{
    // The library's initialisation fills the record.
    YMoxObjectManager manager;
    // Taken by value, so the later comparison is against the state before the second registration
    // and not against the live record.
    const YMoxObjectFactories before = GetObjectFactories();
    ASSERT_TRUE(before.character.IsSet());
    RegisterCharacterLayer();
    EXPECT_EQ(GetObjectFactories().character.make, before.character.make);
}

} // namespace
