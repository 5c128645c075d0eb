/*
 * Checks a character's control set, which has 191 link slots and 44 effector slots, with auxiliary
 * nodes numbered 1 to 14 on an effector. The name test needs no scene and compares the lookups in
 * both directions with a written table. The other tests share a fixture that makes a scene and a
 * character through one object manager and then works on that character's own set. Filling a slot
 * with a node also leaves a back reference on the node, and destroying the node empties the slots
 * again. The tests follow this pairing through refused calls, destruction, reset and a character
 * copy.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <type_traits>

#include "character/YMoxCharacter.h"
#include "character/YMoxControlSet.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

namespace {

// The effector names as written down for the table's users: two columns
// of `| id | "Name" |`.
const char* const kEffectorRows =
    R"t(| 0 | "HipsEffector" | 22 | "LeftHandMiddleEffector" |)t"
    R"t(| 1 | "LeftAnkleEffector" | 23 | "LeftHandRingEffector" |)t"
    R"t(| 2 | "RightAnkleEffector" | 24 | "LeftHandPinkyEffector" |)t"
    R"t(| 3 | "LeftWristEffector" | 25 | "LeftHandExtraFingerEffector" |)t"
    R"t(| 4 | "RightWristEffector" | 26 | "RightHandThumbEffector" |)t"
    R"t(| 5 | "LeftKneeEffector" | 27 | "RightHandIndexEffector" |)t"
    R"t(| 6 | "RightKneeEffector" | 28 | "RightHandMiddleEffector" |)t"
    R"t(| 7 | "LeftElbowEffector" | 29 | "RightHandRingEffector" |)t"
    R"t(| 8 | "RightElbowEffector" | 30 | "RightHandPinkyEffector" |)t"
    R"t(| 9 | "ChestOriginEffector" | 31 | "RightHandExtraFingerEffector" |)t"
    R"t(| 10 | "ChestEndEffector" | 32 | "LeftFootThumbEffector" |)t"
    R"t(| 11 | "LeftFootEffector" | 33 | "LeftFootIndexEffector" |)t"
    R"t(| 12 | "RightFootEffector" | 34 | "LeftFootMiddleEffector" |)t"
    R"t(| 13 | "LeftShoulderEffector" | 35 | "LeftFootRingEffector" |)t"
    R"t(| 14 | "RightShoulderEffector" | 36 | "LeftFootPinkyEffector" |)t"
    R"t(| 15 | "HeadEffector" | 37 | "LeftFootExtraFingerEffector" |)t"
    R"t(| 16 | "LeftHipEffector" | 38 | "RightFootThumbEffector" |)t"
    R"t(| 17 | "RightHipEffector" | 39 | "RightFootIndexEffector" |)t"
    R"t(| 18 | "LeftHandEffector" | 40 | "RightFootMiddleEffector" |)t"
    R"t(| 19 | "RightHandEffector" | 41 | "RightFootRingEffector" |)t"
    R"t(| 20 | "LeftHandThumbEffector" | 42 | "RightFootPinkyEffector" |)t"
    R"t(| 21 | "LeftHandIndexEffector" | 43 | "RightFootExtraFingerEffector" |)t";

TEST(YMoxControlSetNames, EveryEffectorNameMatchesItsWrittenForm)
{
    // One match takes an id and the quoted name after it, so a row yields two: the first gives 0
    // with HipsEffector and 22 with LeftHandMiddleEffector. The row literals join without line
    // breaks, which the pattern does not need.
    const std::regex cell(R"re((\d+) \| "(\w+)")re");
    const std::string all = kEffectorRows;
    int seen = 0;
    for (std::sregex_iterator it(all.begin(), all.end(), cell), end; it != end; ++it) {
        const int id = std::stoi((*it)[1]);
        const std::string name = (*it)[2];
        EXPECT_STREQ(GetEffectorNodeName(id), name.c_str()) << id;
        EXPECT_EQ(GetEffectorNodeIndex(name.c_str()), id) << name;
        ++seen;
    }
    // Guards the loop itself: if the pattern stopped matching, no expectation above would run and
    // the test would pass without checking a name. 22 rows of two columns make 44, so the valid
    // ids are 0 to 43.
    EXPECT_EQ(seen, 44);
    EXPECT_EQ(GetEffectorNodeName(-1), nullptr);
    EXPECT_EQ(GetEffectorNodeName(44), nullptr);
    // The lookup wants the whole name in its exact case. A prefix, an empty text and a null
    // pointer all give -1.
    for (const char* text : {"hipseffector", "Hips", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(GetEffectorNodeIndex(text), -1) << (text ? text : "(null)");
}

// A set is made only with the character its node references name: a set
// without one would keep nodes that no destruction could take from it.
static_assert(!std::is_default_constructible_v<YMoxControlSet>, "a control set needs its owner");
// Code that passes the slots where a set is expected must not compile by quietly building a second
// set.
static_assert(!std::is_convertible_v<YMoxCharacterSlots&, YMoxControlSet>, "the owner is no conversion");

// The pointers are borrowed: the scene comes from the manager, the character from the scene and
// the set from the character. Tests reach the set through mSet and use mCharacter to look up the
// back references kept on nodes.
class YMoxControlSetTest : public ::testing::Test {
protected:
    YMoxControlSetTest()
    {
        // CreateCharacter answers with an index, which GetCharacter turns into the pointer.
        mCharacter = mScene->GetCharacter(mScene->CreateCharacter("Body"));
        mSet = mCharacter->GetControlSet();
    }
    // A negative position means that the node holds no such reference. The kinds used below are 1
    // for a link, 2 for an effector's node and 3 for an auxiliary node.
    bool HasReference(YMoxNode* node, int kind, int index, int subIndex)
    {
        return node->FindCharacterReference(mCharacter, kind, index, subIndex) >= 0;
    }
    static std::string Flags(const YMoxControlSetEffector& e)
    {
        // Puts the five flags at fixed places, with a dash for one that is off, so a failure shows
        // the whole state at once: show and translationActive alone give "ST---". The empty string
        // in front makes each plus append a character; without it the characters would be added as
        // numbers.
        return std::string() + (e.show ? 'S' : '-') + (e.translationActive ? 'T' : '-') +
               (e.rotationActive ? 'R' : '-') + (e.candidateTranslationActive ? 't' : '-') +
               (e.candidateRotationActive ? 'r' : '-');
    }
    std::string FlagsOf(int id)
    {
        // GetEffector answers false for a slot without a node, so the flags of such a slot have to
        // be read through GetEffectorFlags, which accepts it.
        YMoxControlSetEffector effector;
        EXPECT_TRUE(mSet->GetEffectorFlags(id, effector));
        return Flags(effector);
    }

    YMoxObjectManager mManager;
    YMoxScene* mScene = mManager.CreateScene();
    YMoxCharacter* mCharacter = nullptr;
    YMoxControlSet* mSet = nullptr;
};

TEST_F(YMoxControlSetTest, ANewSetHasNoNodesAndThePresetFlags)
{
    EXPECT_EQ(mSet->GetOwner(), mCharacter);
    EXPECT_EQ(mSet->GetType(), 0);
    EXPECT_FALSE(mSet->GetUseAxis());
    EXPECT_FALSE(mSet->GetLockTransform());
    EXPECT_FALSE(mSet->GetLockPick());
    // Ids 0 to 4 have an entry of their own and all later ids share the last one: id 1 expects
    // "STRtr", while id 43 is looked up as entry 5 and expects "S----".
    const char* const presets[] = {"STR--", "STRtr", "STRtr", "ST-t-", "ST-t-", "S----"};
    for (int id = 0; id < 44; ++id) {
        EXPECT_FALSE(mSet->GetEffector(id)) << id;
        EXPECT_EQ(FlagsOf(id), presets[id < 5 ? id : 5]) << id;
    }
    // Link ids run from 0 to 190. A link with neither node nor name counts as absent.
    for (int id = 0; id < 191; ++id)
        EXPECT_FALSE(mSet->GetControlSetLink(id)) << id;
}

// Every setter and getter refuses ids and auxiliary numbers outside the set.
TEST_F(YMoxControlSetTest, OutOfRangeSlotsAreRefused)
{
    YMoxNode* node = mManager.CreateNode("N");
    YMoxControlSetLink link{node, "Model::N"};
    YMoxControlSetEffector effector;
    // The effector carries a real node, so a call that wrongly went through could leave a back
    // reference for the last check to find.
    effector.node = node;
    for (int id : {-1, 191})
        EXPECT_FALSE(mSet->SetControlSetLink(id, link)) << id;
    for (int id : {-1, 191})
        EXPECT_FALSE(mSet->GetControlSetLink(id, &link)) << id;
    for (int id : {-1, 44}) {
        EXPECT_FALSE(mSet->SetEffector(id, effector)) << id;
        EXPECT_FALSE(mSet->GetEffector(id, &effector)) << id;
        EXPECT_FALSE(mSet->GetEffectorFlags(id, effector)) << id;
        EXPECT_FALSE(mSet->SetEffectorAux(id, node, 1)) << id;
    }
    YMoxNode* found = nullptr;
    // Effector 0 is valid here, so the refusal comes from the auxiliary number alone. The numbers
    // start at 1 and end at 14, which makes 0 and 15 the nearest wrong ones.
    for (int auxiliary : {0, 15, -1}) {
        EXPECT_FALSE(mSet->SetEffectorAux(0, node, auxiliary)) << auxiliary;
        EXPECT_FALSE(mSet->GetEffectorAux(0, found, auxiliary)) << auxiliary;
    }
    EXPECT_FALSE(mSet->GetEffectorAux(44, found, 1));
    EXPECT_EQ(found, nullptr);
    // A refused call must stop before it registers the slot on the node, or the node would name a
    // slot that does not hold it.
    EXPECT_EQ(node->GetCharacterReferenceCount(), 0);
}

TEST_F(YMoxControlSetTest, SlotsKeepBackReferencesAndADestroyedNodeEmptiesThem)
{
    YMoxNode* node = mManager.CreateNode("N");
    ASSERT_TRUE(mSet->SetControlSetLink(9, YMoxControlSetLink{node, "Model::N"}));
    YMoxControlSetEffector effector;
    effector.node = node;
    effector.show = false;
    effector.rotationActive = true;
    ASSERT_TRUE(mSet->SetEffector(15, effector));
    // The first and the last auxiliary number are both used, to cover the two ends of the range.
    ASSERT_TRUE(mSet->SetEffectorAux(15, node, 1));
    ASSERT_TRUE(mSet->SetEffectorAux(15, node, 14));
    EXPECT_TRUE(HasReference(node, 1, 9, 0));
    EXPECT_TRUE(HasReference(node, 2, 15, 0));
    EXPECT_TRUE(HasReference(node, 3, 15, 0));
    // The reference's sub-index counts from 0 while auxiliary numbers count from 1, so number 14
    // is stored as 13 and number 1 as 0.
    EXPECT_TRUE(HasReference(node, 3, 15, 13));
    EXPECT_EQ(FlagsOf(15), "--R--");
    YMoxNode* found = nullptr;
    ASSERT_TRUE(mSet->GetEffectorAux(15, found, 14));
    EXPECT_EQ(found, node);

    // One node fills four slots here, so its destruction has to clear all of them and not stop at
    // the first reference.
    ASSERT_TRUE(mManager.DestroyNode(node, false));
    YMoxControlSetLink link;
    // The link is still reported because its name outlives the node; only the pointer is cleared.
    // The effector and its auxiliary slots have no name to keep and read as empty below.
    ASSERT_TRUE(mSet->GetControlSetLink(9, &link));
    EXPECT_EQ(link.node, nullptr);
    EXPECT_STREQ(link.name.Buffer(), "Model::N");
    EXPECT_FALSE(mSet->GetEffector(15));
    EXPECT_FALSE(mSet->GetEffectorAux(15, found, 1));
    EXPECT_FALSE(mSet->GetEffectorAux(15, found, 14));
}

TEST_F(YMoxControlSetTest, ResetEmptiesEverySlotAndRestoresThePresets)
{
    YMoxNode* node = mManager.CreateNode("N");
    // A name without a node is enough for a link to count as set, so Reset has to clear names as
    // well as nodes.
    ASSERT_TRUE(mSet->SetControlSetLink(4, YMoxControlSetLink{nullptr, "Model::Named"}));
    EXPECT_TRUE(mSet->GetControlSetLink(4));
    ASSERT_TRUE(mSet->SetControlSetLink(5, YMoxControlSetLink{node, ""}));
    ASSERT_TRUE(mSet->SetEffectorAux(2, node, 3));
    // An effector set without a node loses its presets.
    ASSERT_TRUE(mSet->SetEffector(3, YMoxControlSetEffector()));
    // Effector 3 starts as "ST-t-". Storing a default effector replaces these flags with its own,
    // where only show is on.
    EXPECT_EQ(FlagsOf(3), "S----");
    mSet->SetType(2);
    mSet->SetUseAxis(true);
    mSet->SetLockTransform(true);
    mSet->SetLockPick(true);

    mSet->Reset();
    EXPECT_FALSE(mSet->GetControlSetLink(4));
    EXPECT_FALSE(mSet->GetControlSetLink(5));
    // Both the link in slot 5 and the auxiliary node of effector 2 referred to this node, so zero
    // shows that Reset dropped the back references too.
    EXPECT_EQ(node->GetCharacterReferenceCount(), 0);
    EXPECT_EQ(FlagsOf(3), "ST-t-");
    EXPECT_EQ(mSet->GetType(), 0);
    // The axis switch survives a reset, unlike the type and the two locks.
    EXPECT_TRUE(mSet->GetUseAxis());
    EXPECT_FALSE(mSet->GetLockTransform());
    EXPECT_FALSE(mSet->GetLockPick());
}

// A character copy takes the type, links, effectors and auxiliary node 1,
// and leaves the lock flags and the other auxiliary nodes as they are.
TEST_F(YMoxControlSetTest, ACharacterCopyTakesPartOfTheControlSet)
{
    YMoxCharacter* source = mScene->GetCharacter(mScene->CreateCharacter("Source"));
    YMoxControlSet* from = source->GetControlSet();
    YMoxNode* a = mManager.CreateNode("A");
    YMoxNode* b = mManager.CreateNode("B");
    from->SetType(3);
    from->SetLockTransform(true);
    from->SetLockPick(true);
    from->SetUseAxis(true);
    ASSERT_TRUE(from->SetControlSetLink(0, YMoxControlSetLink{a, "Model::A"}));
    YMoxControlSetEffector effector;
    effector.node = b;
    effector.candidateRotationActive = true;
    ASSERT_TRUE(from->SetEffector(7, effector));
    ASSERT_TRUE(from->SetEffectorAux(7, a, 1));
    ASSERT_TRUE(from->SetEffectorAux(7, a, 2));

    mCharacter->Copy(*source);
    EXPECT_EQ(mSet->GetType(), 3);
    EXPECT_FALSE(mSet->GetLockTransform());
    EXPECT_FALSE(mSet->GetLockPick());
    // The axis switch was on in the source and stays off here, so it is not part of the copy
    // either.
    EXPECT_FALSE(mSet->GetUseAxis());
    YMoxControlSetLink link;
    ASSERT_TRUE(mSet->GetControlSetLink(0, &link));
    EXPECT_EQ(link.node, a);
    // The copy registers its own back reference under the receiving character. Without it,
    // destroying the node would leave this set with a dangling pointer.
    EXPECT_TRUE(HasReference(a, 1, 0, 0));
    ASSERT_TRUE(mSet->GetEffector(7, &effector));
    EXPECT_EQ(effector.node, b);
    // Show is on by default and candidateRotationActive was set on the source, which gives the
    // first and the last letter.
    EXPECT_EQ(Flags(effector), "S---r");
    YMoxNode* found = nullptr;
    ASSERT_TRUE(mSet->GetEffectorAux(7, found, 1));
    EXPECT_EQ(found, a);
    EXPECT_FALSE(mSet->GetEffectorAux(7, found, 2));
}

} // namespace
