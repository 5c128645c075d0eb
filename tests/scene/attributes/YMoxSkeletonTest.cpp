/*
 * Exercises a skeleton attribute whose type governs the rest: its name and flags, whether limb
 * length and colour are accepted, and whether the colour is saved. Beside the values it keeps
 * marks for what was set explicitly, and the setters return whether they took the value. The copy
 * test builds on both rules, as Copy takes over the values that fit the source's type along with
 * its marks. CopyNode then does the same for a node that has no skeleton yet.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/YMoxObjectManager.h"
#include "scene/attributes/AttributeTestSupport.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"

namespace {

using namespace attrtest;

// Turns the flag list into strings, so one comparison covers number, order and text. Comparing the
// raw character pointers would compare addresses.
std::vector<std::string> Flags(const YMoxSkeleton* skeleton)
{
    std::vector<std::string> out;
    const YStringList flags = skeleton->GetTypeFlags();
    for (int i = 0; i < flags.GetCount(); ++i)
        out.push_back(flags.GetStringAt(i));
    return out;
}

// The saved state is a flag on the colour property that moves with the skeleton type, so it is
// read from the property and negated.
bool ColorSaved(YMoxSkeleton* skeleton)
{
    return !skeleton->GetProperties()->FindProperty("Color")->HasFlag(YProperty::kNotSaved);
}

TEST(YMoxSkeleton, PropertyTableAndDefaults)
{
    YMoxObjectManager manager;
    YMoxSkeleton* skeleton = manager.CreateSkeleton();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->GetAttributeType(), eMoxAttributeSkeleton);
    // A new skeleton has type 0, a root, so its colour starts out flagged as not saved.
    const PropertyRow rows[] = {
        {"Size", eValueDouble, nullptr, {100.0}, false, 0},
        {"LimbLength", eValueDouble, nullptr, {1.0}, false, YMoxSkeletonProperties::kLimbLengthFlag},
        {"Color", eValueColorRGB, nullptr, {0.8, 0.8, 0.8}, false, YProperty::kNotSaved},
    };
    ExpectPropertyTable(skeleton->GetProperties(), rows);
    EXPECT_STREQ(skeleton->GetProperties()->GetClassName(), "YMoxSkeletonProperties");
    EXPECT_EQ(skeleton->GetSkeletonType(), 0);
    EXPECT_EQ(skeleton->GetColor(), YMoxColor(0.8, 0.8, 0.8, 1.0));
    // One expectation for the four marks: the defaults are in place, but none of them counts as
    // set.
    EXPECT_FALSE(skeleton->IsSkeletonTypeSet() || skeleton->IsSizeSet() || skeleton->IsLimbLengthSet() ||
                 skeleton->IsColorSet());
    std::vector<YProperty*> animatable;
    skeleton->GetAnimatableProperties(animatable);
    EXPECT_EQ(animatable.size(), 3u);
}

TEST(YMoxSkeleton, TypeDecidesNameFlagsAndWhatTheSettersTake)
{
    struct Case {
        int type;
        const char* name;
        std::vector<std::string> flags;
        bool takesLimbLength;
        bool takesColor;
    };
    const std::vector<std::string> root = {"Null", "Skeleton", "Root"};
    // Type 3 answers like a root, while 7 has neither name nor flags; both refuse limb length and
    // colour. The colour is saved for just the types that accept one.
    const Case cases[] = {
        {0, "Root", root, false, false},
        {1, "Limb", {"Skeleton"}, true, true},
        {2, "LimbNode", {"Skeleton"}, false, true},
        {3, "Root", root, false, false},
        {7, "", {}, false, false},
    };
    YMoxObjectManager manager;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        YMoxSkeleton* skeleton = manager.CreateSkeleton();
        skeleton->SetSkeletonType(c.type);
        // Holds for type 0 too, although that is the value a new skeleton starts with: the mark
        // follows the call.
        EXPECT_TRUE(skeleton->IsSkeletonTypeSet());
        EXPECT_STREQ(skeleton->GetTypeName().Buffer(), c.name);
        EXPECT_EQ(Flags(skeleton), c.flags);
        EXPECT_EQ(ColorSaved(skeleton), c.takesColor);

        // A refused value leaves no trace: the length stays at its default 1.0 and the mark stays
        // off.
        EXPECT_EQ(skeleton->SetLimbLength(2.5), c.takesLimbLength);
        EXPECT_EQ(skeleton->GetLimbLength(), c.takesLimbLength ? 2.5 : 1.0);
        EXPECT_EQ(skeleton->IsLimbLengthSet(), c.takesLimbLength);
        EXPECT_EQ(skeleton->SetColor(YMoxColor(0.1, 0.2, 0.3, 0.5)), c.takesColor);
        // The alpha of 0.5 is not kept; the colour reads back with 1.0.
        EXPECT_EQ(skeleton->GetColor(), c.takesColor ? YMoxColor(0.1, 0.2, 0.3, 1.0) : YMoxColor(0.8, 0.8, 0.8, 1.0));
        EXPECT_EQ(skeleton->IsColorSet(), c.takesColor);
        // Size does not depend on the type, and a negative one is stored as it is.
        EXPECT_TRUE(skeleton->SetSize(-4.0));
        EXPECT_EQ(skeleton->GetSize(), -4.0);
        EXPECT_TRUE(skeleton->IsSizeSet());
    }
}

TEST(YMoxSkeleton, CopyTakesTheValuesOfTheTypeAndTheMarks)
{
    YMoxObjectManager manager;
    YMoxSkeleton* limb = manager.CreateSkeleton();
    limb->SetSkeletonType(eMoxSkeletonLimb);
    ASSERT_TRUE(limb->SetLimbLength(3.0));
    ASSERT_TRUE(limb->SetColor(YMoxColor(0.0, 0.5, 1.0)));
    (void)limb->SetSize(20.0);

    YMoxSkeleton* copy = manager.CreateSkeleton();
    // The target starts as a root, which refuses both limb length and colour, so the type has to
    // come across for these values to hold.
    EXPECT_EQ(copy->Copy(*limb), copy);
    EXPECT_EQ(copy->GetSkeletonType(), eMoxSkeletonLimb);
    EXPECT_EQ(copy->GetLimbLength(), 3.0);
    EXPECT_EQ(copy->GetColor(), YMoxColor(0.0, 0.5, 1.0));
    EXPECT_EQ(copy->GetSize(), 20.0);
    EXPECT_TRUE(ColorSaved(copy));
    EXPECT_EQ(copy->Copy(*copy), copy); // onto itself: nothing lost
    EXPECT_EQ(copy->GetLimbLength(), 3.0);
    EXPECT_TRUE(copy->IsLimbLengthSet());

    // A root whose limb length and colour sit in the properties: the size
    // only, and the marks of the root (type never set explicitly).
    YMoxSkeleton* root = manager.CreateSkeleton();
    // Goes straight to the property set, because the skeleton's own setters would refuse both
    // values for a root.
    root->GetProperties()->SetLimbLength(8.0);
    root->GetProperties()->SetColor(YMoxColor(1.0, 0.0, 0.0));
    (void)root->SetSize(5.0);
    // The target still holds the limb's values. Its length must go back to the default 1.0,
    // neither keeping 3.0 nor taking the root's 8.0, and likewise for the colour.
    copy->Copy(*root);
    EXPECT_EQ(copy->GetSkeletonType(), eMoxSkeletonRoot);
    EXPECT_EQ(copy->GetSize(), 5.0);
    EXPECT_EQ(copy->GetLimbLength(), 1.0);
    EXPECT_EQ(copy->GetColor(), YMoxColor(0.8, 0.8, 0.8, 1.0));
    // The target's own mark was on after the limb copy; the source's unset mark replaces it.
    EXPECT_FALSE(copy->IsSkeletonTypeSet());
    EXPECT_TRUE(copy->IsSizeSet());
    EXPECT_FALSE(copy->IsLimbLengthSet());
    EXPECT_FALSE(copy->IsColorSet());
    EXPECT_FALSE(ColorSaved(copy));

    // Through CopyNode: a skeleton made for the node and copied.
    YMoxNode* source = manager.CreateNode("Source");
    (void)source->SetNodeAttribute(limb);
    YMoxNode* target = manager.CreateNode("Target");
    target->CopyNode(source);
    auto* made = dynamic_cast<YMoxSkeleton*>(target->GetNodeAttribute());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetLimbLength(), 3.0);
}

} // namespace
