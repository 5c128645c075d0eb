// The channels every take of a node holds: the whole fixed tree with its
// data types, layer kinds, order, values and colours (one table), the
// bindings of each curve on the default take only, and the channels of the
// other animatable properties after the fixed ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "object/YMoxUserProperty.h"
#include "object/YProperty.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

// One curve node of the fixed tree: where it is, what it is, and for the
// ones with a curve the value, colour and bound property component.
struct ChannelRow {
    const char* path;
    const char* dataType; // "" for none
    int layerKind;
    const char* children; // names in order, joined by ","
    bool hasCurve;
    float value;
    float color[3];
    const char* property; // bound on the default take
    int component;
};

// Values that tell every component apart, rounded to float as the curves
// hold them.
const YVector4 kTranslation(0.1, 2.0, 3.0);
const YVector4 kRotation(10.0, 20.0, 30.0);
const YVector4 kScaling(4.0, 5.0, 6.0);
constexpr double kVisibility = 0.25;

const ChannelRow kChannels[] = {
    {"Transform", "", 0, "T,R,S", false, 0, {}, nullptr, 0},
    {"Transform/T", "Lcl Translation", 1, "X,Y,Z", false, 0, {}, nullptr, 0},
    {"Transform/T/X", "", 0, "", true, static_cast<float>(0.1), {1, 0, 0}, "Lcl Translation", 0},
    {"Transform/T/Y", "", 0, "", true, 2, {0, 1, 0}, "Lcl Translation", 1},
    {"Transform/T/Z", "", 0, "", true, 3, {0, 0, 1}, "Lcl Translation", 2},
    {"Transform/R", "Lcl Rotation", 2, "X,Y,Z", false, 0, {}, nullptr, 0},
    {"Transform/R/X", "", 0, "", true, 10, {1, 0, 0}, "Lcl Rotation", 0},
    {"Transform/R/Y", "", 0, "", true, 20, {0, 1, 0}, "Lcl Rotation", 1},
    {"Transform/R/Z", "", 0, "", true, 30, {0, 0, 1}, "Lcl Rotation", 2},
    {"Transform/S", "Lcl Scaling", 3, "X,Y,Z", false, 0, {}, nullptr, 0},
    {"Transform/S/X", "", 0, "", true, 4, {1, 0, 0}, "Lcl Scaling", 0},
    {"Transform/S/Y", "", 0, "", true, 5, {0, 1, 0}, "Lcl Scaling", 1},
    {"Transform/S/Z", "", 0, "", true, 6, {0, 0, 1}, "Lcl Scaling", 2},
    {"Visibility", "Visibility", 1, "", true, 0.25f, {0.75f, 0, 0}, "Visibility", 0},
};

std::string ChildList(const YFCurveNode* node)
{
    std::string names;
    for (int i = 0; i < node->GetChildCount(); ++i)
        names += (i ? "," : "") + std::string(node->GetChild(i)->GetName());
    return names;
}

double Component(YMoxNode* node, const char* property, int component)
{
    YProperty* found = node->GetNodeProperties()->FindProperty(property);
    // "Visibility" holds one double; the other three hold vectors.
    if (std::string(property) == "Visibility")
        return found->GetDouble();
    YVector4 value;
    found->GetValue(&value, 0, YTime());
    const double components[3] = {value.x, value.y, value.z};
    return components[component];
}

class YMoxNodeTakesTest : public ::testing::Test {
protected:
    // A node whose fixed properties hold the values above.
    YMoxNode* Node()
    {
        YMoxNode* node = manager.CreateNode("Channels");
        node->SetLclTranslation(kTranslation);
        node->SetLclRotation(kRotation);
        node->SetLclScaling(kScaling);
        node->SetVisibilityValue(kVisibility);
        return node;
    }

    YMoxObjectManager manager;
};

// The default take, a take copied from it, and a take built afresh for the
// node hold the same tree; only the default take's curves move properties.
TEST_F(YMoxNodeTakesTest, EveryTakeHoldsTheWholeFixedChannelTree)
{
    YMoxNode* node = Node();
    YMoxTakeNode* copied = node->AddTakeNode("Walk");
    ASSERT_NE(copied, nullptr);
    YMoxTakeNode built("Other");
    node->CreateTakeNodeChannels(&built);
    for (YMoxTakeNode* take : {node->GetDefaultTakeNode(), copied, &built}) {
        const std::string takeName = take->GetName().Buffer();
        YFCurveNode* root = take->GetCurveNode();
        EXPECT_EQ(ChildList(root), "Transform,Visibility") << takeName;
        for (const ChannelRow& row : kChannels) {
            const std::string where = takeName + " " + row.path;
            YFCurveNode* channel = root->Find(row.path);
            ASSERT_NE(channel, nullptr) << where;
            EXPECT_STREQ(channel->GetDataTypeName(), row.dataType) << where;
            EXPECT_EQ(channel->GetLayerType(), row.layerKind) << where;
            EXPECT_EQ(ChildList(channel), row.children) << where;
            YFCurve* curve = channel->GetFCurve();
            ASSERT_EQ(curve != nullptr, row.hasCurve) << where;
            if (!curve)
                continue;
            EXPECT_EQ(curve->GetValue(), row.value) << where;
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(curve->GetColor()[i], row.color[i]) << where << " " << i;
        }
    }

    // Each curve of the default take writes its own property component;
    // the same curve of another take writes nothing.
    for (const ChannelRow& row : kChannels) {
        if (!row.hasCurve)
            continue;
        const double before = Component(node, row.property, row.component);
        for (YMoxTakeNode* take : {copied, &built}) {
            take->GetCurveNode()->Find(row.path)->GetFCurve()->SetValue(-7.0f);
            EXPECT_EQ(Component(node, row.property, row.component), before) << take->GetName().Buffer() << row.path;
        }
        node->GetDefaultTakeNode()->GetCurveNode()->Find(row.path)->GetFCurve()->SetValue(0.5f);
        EXPECT_EQ(Component(node, row.property, row.component), 0.5) << row.path;
    }
}

// A take named "Default" in any case binds its curves; the binding moves
// the property even though the node's own default take is bound too.
TEST_F(YMoxNodeTakesTest, ATakeNamedDefaultInAnyCaseIsBound)
{
    YMoxNode* node = Node();
    YMoxTakeNode upper("dEFAULT");
    node->CreateTakeNodeChannels(&upper);
    upper.GetCurveNode()->Find("Transform/S/Y")->GetFCurve()->SetValue(-7.0f);
    EXPECT_EQ(Component(node, "Lcl Scaling", 1), -7.0);
    upper.GetCurveNode()->Find("Visibility")->GetFCurve()->SetValue(0.5f);
    EXPECT_EQ(Component(node, "Visibility", 0), 0.5);
}

// An animatable user property gets its channel after the fixed ones; one
// that is not animatable gets none.
TEST_F(YMoxNodeTakesTest, OtherAnimatablePropertiesFollowTheFixedChannels)
{
    YMoxNode* node = Node();
    YMoxUserProperty gain(0, "Gain", "Vector", "");
    gain.ModifyFlag(YMoxUserProperty::kAnimatable, true);
    YMoxUserProperty label(0, "Label", "Real", "");
    node->AddUserProperty(&gain);
    node->AddUserProperty(&label);
    YMoxTakeNode built("Other");
    node->CreateTakeNodeChannels(&built);
    EXPECT_EQ(ChildList(built.GetCurveNode()), "Transform,Visibility,Gain");
    node->RemoveUserProperty(&gain);
    node->RemoveUserProperty(&label);
}

// Without attribute a node answers "Null"; with one, the attribute's type
// name and flags, and its animatable properties after every property of
// the node's set.
TEST_F(YMoxNodeTakesTest, TypeAnswersAndPropertiesComeFromTheAttribute)
{
    YMoxNode* node = Node();
    EXPECT_STREQ(node->GetTypeName().Buffer(), "Null");
    const YStringList none = node->GetTypeFlags();
    ASSERT_EQ(none.GetCount(), 1);
    EXPECT_STREQ(none.GetStringAt(0), "Null");
    EXPECT_EQ(none.GetUserValueAt(0), 0);
    std::vector<YProperty*> alone;
    node->GetAnimatableProperties(alone);
    const YMoxNodeProperties* set = node->GetNodeProperties();
    ASSERT_EQ(alone.size(), static_cast<size_t>(set->GetPropertyCount()));
    for (int i = 0; i < set->GetPropertyCount(); ++i)
        EXPECT_EQ(alone[static_cast<size_t>(i)], set->GetProperty(i)) << i;

    YMoxCamera* camera = manager.CreateCamera();
    ASSERT_EQ(node->SetNodeAttribute(camera), nullptr);
    EXPECT_STREQ(node->GetTypeName().Buffer(), "Camera");
    const YStringList flags = node->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags.GetStringAt(0), "Camera");
    std::vector<YProperty*> own;
    camera->GetAnimatableProperties(own);
    ASSERT_FALSE(own.empty());
    std::vector<YProperty*> both;
    node->GetAnimatableProperties(both);
    std::vector<YProperty*> expected = alone;
    expected.insert(expected.end(), own.begin(), own.end());
    EXPECT_EQ(both, expected);
}

} // namespace
