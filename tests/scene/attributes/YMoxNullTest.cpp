/*
 * Exercises the null attribute, whose one property is a size, and sets its answers beside those of
 * the optical attribute. The size value and the mark that it was set are separate state: SetSize
 * changes both, the property system changes the value alone, Reset restores both and Copy carries
 * both over. The CopyNode tests build on this: depending on what the source node holds and whether
 * the target has a manager, the target's attribute is made, reused, left alone or dropped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/YClassId.h"
#include "scene/SceneTestSupport.h"
#include "scene/YMoxObjectManager.h"
#include "scene/attributes/AttributeTestSupport.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/node/YMoxNode.h"

namespace {

using namespace attrtest;

TEST(YMoxNull, PropertyTableAndClass)
{
    YMoxObjectManager manager;
    YMoxNull* null = manager.CreateNull();
    ASSERT_NE(null, nullptr);
    const PropertyRow rows[] = {{"Size", eValueDouble, nullptr, {100.0}, false, 0}};
    ExpectPropertyTable(null->GetProperties(), rows);
    YMoxNullProperties* set = null->GetProperties();
    EXPECT_STREQ(set->GetClassName(), "YMoxNullProperties");
    EXPECT_TRUE(set->IsA(YObject::StaticClassId()));
    std::vector<YProperty*> animatable;
    null->GetAnimatableProperties(animatable);
    ASSERT_EQ(animatable.size(), 1u);
    // Compares pointers: the list holds the set's own property, not a copy, so a change through it
    // reaches the null.
    EXPECT_EQ(animatable[0], set->FindProperty("Size"));
}

TEST(YMoxNull, TypeAnswersOfNullAndOptical)
{
    YMoxObjectManager manager;
    struct Case {
        YMoxNodeAttribute* attribute;
        int type;
        const char* name;
        const char* flag;
        size_t animatable; // the null's "Size"; the optical keeps the base's none
    };
    // Name and flag are separate answers: they agree for the null, but the optical attribute is
    // named "Optical" and flagged "Marker".
    const Case cases[] = {{manager.CreateNull(), eMoxAttributeNull, "Null", "Null", 1},
                          {manager.CreateOptical(), eMoxAttributeOptical, "Optical", "Marker", 0}};
    for (const Case& c : cases) {
        ASSERT_NE(c.attribute, nullptr);
        EXPECT_EQ(c.attribute->GetAttributeType(), c.type);
        EXPECT_EQ(c.attribute->GetManager(), &manager);
        EXPECT_STREQ(c.attribute->GetTypeName().Buffer(), c.name);
        const YStringList flags = c.attribute->GetTypeFlags();
        ASSERT_EQ(flags.GetCount(), 1);
        EXPECT_STREQ(flags.GetStringAt(0), c.flag);
        std::vector<YProperty*> animatable;
        c.attribute->GetAnimatableProperties(animatable);
        EXPECT_EQ(animatable.size(), c.animatable) << c.name;
        // Attaching adds no channel to any take node.
        YMoxNode* bare = NodeWithTakes(manager, (std::string("Bare") + c.name).c_str());
        // The bare node has the same takes and no attribute, so a difference in root channels
        // could only come from the attaching.
        YMoxNode* node = NodeWithTakes(manager, c.name);
        (void)node->SetNodeAttribute(c.attribute);
        for (int i = 0; i < node->GetTakeNodeCount(); ++i)
            EXPECT_EQ(RootChannels(node->GetTakeNode(i)), RootChannels(bare->GetTakeNode(i)));
        // The attribute is still attached at this point; the manager can destroy it without a
        // detach by the caller.
        EXPECT_TRUE(manager.DestroyNodeAttribute(c.attribute));
    }
}

TEST(YMoxNull, SizeIsMarkedSetOnlyThroughTheNull)
{
    YMoxObjectManager manager;
    YMoxNull* null = manager.CreateNull();
    EXPECT_EQ(null->GetSize(), YMoxNull::GetDefaultSize());
    EXPECT_FALSE(null->IsSizeSet());
    // Through the property system: the value, not the mark.
    EXPECT_TRUE(null->GetProperties()->FindProperty("Size")->SetDouble(5.0));
    EXPECT_EQ(null->GetSize(), 5.0);
    EXPECT_FALSE(null->IsSizeSet());
    // 100.0 is also the default, yet the mark goes on: it records the call, not a difference in
    // value.
    null->SetSize(100.0);
    EXPECT_EQ(null->GetSize(), 100.0);
    EXPECT_TRUE(null->IsSizeSet());
    // Zero and negative sizes are stored unchanged; the setter does not clamp.
    for (double size : {0.0, -3.5}) {
        null->SetSize(size);
        EXPECT_EQ(null->GetSize(), size);
    }
    null->Reset();
    EXPECT_EQ(null->GetSize(), 100.0);
    EXPECT_FALSE(null->IsSizeSet());
}

TEST(YMoxNull, CopyKeepsTheSetMark)
{
    YMoxObjectManager manager;
    // Holds a changed value without the mark, the state that only the property system produces.
    YMoxNull* never = manager.CreateNull();
    (void)never->GetProperties()->FindProperty("Size")->SetDouble(7.0);
    YMoxNull* set = manager.CreateNull();
    set->SetSize(12.0);
    YMoxNull* copy = manager.CreateNull();
    // Sets the mark on the target first, so the next copy has to clear it and not merely leave it
    // off.
    copy->SetSize(1.0);
    EXPECT_EQ(copy->Copy(*never), copy);
    EXPECT_EQ(copy->GetSize(), 7.0);
    EXPECT_FALSE(copy->IsSizeSet());
    copy->Copy(*set);
    EXPECT_EQ(copy->GetSize(), 12.0);
    EXPECT_TRUE(copy->IsSizeSet());
}

TEST(YMoxNull, CopyNodeMakesOrKeepsANullAndCopiesIt)
{
    YMoxObjectManager manager;
    YMoxNode* source = manager.CreateNode("Source");
    YMoxNull* sourceNull = manager.CreateNull();
    sourceNull->SetSize(42.0);
    (void)source->SetNodeAttribute(sourceNull);

    // Onto a node with an optical attribute: a new null replaces it.
    YMoxNode* target = manager.CreateNode("Target");
    (void)target->SetNodeAttribute(manager.CreateOptical());
    target->CopyNode(source);
    auto* made = dynamic_cast<YMoxNull*>(target->GetNodeAttribute());
    ASSERT_NE(made, nullptr);
    // The target gets a null of its own, so later changes to the source do not reach it until the
    // next copy.
    EXPECT_NE(made, sourceNull);
    EXPECT_EQ(made->GetSize(), 42.0);
    EXPECT_TRUE(made->IsSizeSet());

    // Onto a node with a null: the same null, copied.
    sourceNull->SetSize(9.0);
    target->CopyNode(source);
    EXPECT_EQ(target->GetNodeAttribute(), made);
    EXPECT_EQ(made->GetSize(), 9.0);

    // An optical attribute is not copied: the node loses its attribute.
    (void)source->SetNodeAttribute(manager.CreateOptical());
    target->CopyNode(source);
    // The target held a null before this copy; it is let go all the same, since the source offers
    // nothing to replace it with.
    EXPECT_EQ(target->GetNodeAttribute(), nullptr);

    // An attribute of the null type that is no YMoxNull has nothing to copy
    // from or into.
    YMoxNull* kept = manager.CreateNull();
    // Not the default size, so a reset or an overwrite by the copy below would show.
    kept->SetSize(3.0);
    (void)target->SetNodeAttribute(kept);
    // Reports the null type without being a YMoxNull, so the type number alone is not enough to
    // cast on. It lives on the stack and has to be detached from its node before the test ends.
    scenetest::StandInAttribute standIn(&manager, eMoxAttributeNull);
    YMoxNode* foreign = manager.CreateNode("Foreign");
    (void)foreign->SetNodeAttribute(&standIn);
    target->CopyNode(foreign);
    EXPECT_EQ(target->GetNodeAttribute(), kept);
    EXPECT_EQ(kept->GetSize(), 3.0);
    foreign->CopyNode(target);
    EXPECT_EQ(foreign->GetNodeAttribute(), &standIn);
    (void)foreign->SetNodeAttribute(nullptr);
}

TEST(YMoxNull, CopyNodeOntoANodeWithoutManagerMakesNoAttribute)
{
    YMoxObjectManager manager;
    YMoxNode* source = manager.CreateNode("Source");
    (void)source->SetNodeAttribute(manager.CreateNull());
    // With nobody to make a null, the node only lets go of its light, which
    // its own manager keeps.
    YMoxNode loose(nullptr, "Loose");
    // Gives the loose node something to lose; without an attribute beforehand, the null pointer
    // below would prove nothing.
    YMoxLight* light = manager.CreateLight();
    (void)loose.SetNodeAttribute(light);
    loose.CopyNode(source);
    EXPECT_EQ(loose.GetNodeAttribute(), nullptr);
    // The link is cleared from both ends, so the light does not point at a node that goes out of
    // scope at the end of the test.
    EXPECT_EQ(light->GetNode(), nullptr);
    EXPECT_TRUE(manager.DestroyNodeAttribute(light));
}

} // namespace
