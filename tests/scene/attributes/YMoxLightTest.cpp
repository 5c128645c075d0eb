/*
 * Exercises a light attribute from its property table through attachment, copying and the loss of
 * channels or properties. Colour, intensity, cone angle and fog exist twice, as doubles in the
 * property set and as floats in the curves of a take. Their getters prefer the default take's
 * curve and fall back on the property when there is no node or no channel, so the tests compare
 * both sides. A changed curve reaches its property through a binding, which is made when a default
 * take meets a light that has a node.
 */
#include <gtest/gtest.h>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "scene/YMoxObjectManager.h"
#include "scene/attributes/AttributeTestSupport.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/node/YMoxNode.h"

namespace {

using namespace attrtest;

// Bypasses the light's getters, so a test sees the stored value even while a curve answers for it.
// The lookup result is used unchecked, so the property has to exist.
double PropertyDouble(YMoxLight* light, const char* name)
{
    return light->GetProperties()->FindProperty(name)->GetDouble();
}

// The last four of the ten rows carry kAnimated; they are the ones that get channels in a take
// once the light is attached.
TEST(YMoxLight, PropertyTableAndDefaults)
{
    YMoxObjectManager manager;
    YMoxLight* light = manager.CreateLight();
    ASSERT_NE(light, nullptr);
    constexpr uint32_t kAnimated = YProperty::kAnimated;
    const PropertyRow rows[] = {
        {"LightType", eValueEnum, nullptr, {0.0}, false, 0},
        {"CastLightOnObject", eValueBool, nullptr, {1.0}, false, 0},
        {"DrawVolumetricLight", eValueBool, nullptr, {1.0}, false, 0},
        {"DrawGroundProjection", eValueBool, nullptr, {1.0}, false, 0},
        {"DrawFrontFacingVolumetricLight", eValueBool, nullptr, {0.0}, false, 0},
        {"GoboProperty", eValueObject, nullptr, {0.0}, false, 0},
        {"Color", eValueColorRGB, "Color", {1.0, 1.0, 1.0}, true, kAnimated},
        {"Intensity", eValueDouble, "Intensity", {100.0}, true, kAnimated},
        {"Cone angle", eValueDouble, "Cone angle", {45.0}, true, kAnimated},
        {"Fog", eValueDouble, "Fog", {50.0}, true, kAnimated},
    };
    ExpectPropertyTable(light->GetProperties(), rows);
    EXPECT_STREQ(light->GetProperties()->GetClassName(), "YMoxLightProperties");
    // The gobo list: a list kind of objects, a member of the set, made of
    // its sources, holding light property sets.
    YPropertyObjectList& gobo = light->GetProperties()->GoboProperty();
    const uint32_t listFlags = YPropertyDef::kSeparateObject | YPropertyDef::kListKind | YPropertyDef::kObjectList;
    // The mask holds three flags and the expected value two, so this also demands that
    // kSeparateObject is clear. Flags outside the mask do not matter.
    EXPECT_EQ(gobo.GetDefinition().flags & listFlags, YPropertyDef::kListKind | YPropertyDef::kObjectList);
    constexpr uint32_t kSideBits = YPlug::kAcceptsSources | YPlug::kAcceptsDestinations | YPlug::kOneWayDestination;
    // Of the three side bits, kAcceptsSources alone may be set. The qualified call picks the
    // GetFlags of YPlug, whatever a derived class declares under that name.
    EXPECT_EQ(gobo.YPlug::GetFlags() & kSideBits, YPlug::kAcceptsSources);
    int userValue = 0;
    int classId = 0;
    // GetClass fills both variables. They start at 0, so a userValue left unwritten would fail the
    // check for 1.
    gobo.GetClass(userValue, classId);
    EXPECT_EQ(userValue, 1);
    EXPECT_EQ(classId, YMoxLightProperties::StaticClassId());
    EXPECT_EQ(light->GetAttributeType(), eMoxAttributeLight);
    EXPECT_STREQ(light->GetTypeName().Buffer(), "Light");
    ASSERT_EQ(light->GetTypeFlags().GetCount(), 1);
    EXPECT_STREQ(light->GetTypeFlags().GetStringAt(0), "Light");
    std::vector<YProperty*> animatable;
    light->GetAnimatableProperties(animatable);
    // Ten is the full table, so the call also returns properties without kAnimated, such as
    // LightType.
    EXPECT_EQ(animatable.size(), 10u);
    // Not attached: the default-take values are the properties'.
    EXPECT_EQ(light->GetDefaultColor(), YMoxColor(1.0, 1.0, 1.0));
    EXPECT_EQ(light->GetDefaultIntensity(), 100.0);
    EXPECT_EQ(light->GetDefaultConeAngle(), 45.0);
    EXPECT_EQ(light->GetDefaultFog(), 50.0);
    EXPECT_EQ(light->GetFileName(), nullptr);
}

// Names exist for types 0 to 2 and other indexes give null, yet SetLightType stores 5 as given.
// The copy is checked against values that differ from a new light's defaults, such as type 5
// instead of 0.
TEST(YMoxLight, PlainValuesAndTypeTexts)
{
    YMoxObjectManager manager;
    YMoxLight* light = manager.CreateLight();
    const char* names[] = {"Point Light", "Infinite Light", "Spot Light"};
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(GetLightTypeName(i), names[i]);
    EXPECT_EQ(GetLightTypeName(3), nullptr);
    EXPECT_EQ(GetLightTypeName(-1), nullptr);
    light->SetLightType(5);
    EXPECT_EQ(light->GetLightType(), 5);
    EXPECT_EQ(light->GetProperties()->FindProperty("LightType")->GetInt(), 5);

    EXPECT_TRUE(light->SetFileName("gobo.tif"));
    EXPECT_STREQ(light->GetFileName(), "gobo.tif");
    light->SetCastLight(false);
    light->SetDrawFrontFacingVolumetricLight(true);
    light->SetDefaultIntensity(7.0);

    YMoxLight* copy = manager.CreateLight();
    EXPECT_EQ(copy->Copy(*light), copy);
    EXPECT_EQ(copy->GetLightType(), 5);
    EXPECT_FALSE(copy->GetCastLight());
    EXPECT_TRUE(copy->GetDrawFrontFacingVolumetricLight());
    EXPECT_TRUE(copy->GetDrawGroundProjection());
    EXPECT_STREQ(copy->GetFileName(), "gobo.tif");
    EXPECT_EQ(copy->GetDefaultIntensity(), 100.0); // animated values are not copied
    EXPECT_TRUE(copy->SetFileName(""));
    EXPECT_EQ(copy->GetFileName(), nullptr);
    EXPECT_TRUE(light->SetFileName(nullptr));
    EXPECT_EQ(light->GetFileName(), nullptr);

    // The gobo list holds light property sets.
    YMoxLightProperties* set = light->GetProperties();
    // One set is put into slot 0; asking for slot 1, past the end, gives null.
    EXPECT_TRUE(set->SetGoboObject(0, copy->GetProperties()));
    EXPECT_EQ(set->GetGoboObject(0), copy->GetProperties());
    EXPECT_EQ(set->GetGoboObject(1), nullptr);
}

TEST(YMoxLight, ChannelsOnEveryTakeBoundOnTheDefaultOnly)
{
    YMoxObjectManager manager;
    YMoxNode* node = NodeWithTakes(manager, "Lamp");
    const int bindingsBefore = node->GetBindingCount();
    YMoxLight* light = manager.CreateLight();
    // Attaching writes the channel values into the properties.
    (void)light->GetProperties()->FindProperty("Intensity")->SetDouble(10.0);
    EXPECT_EQ(light->GetDefaultIntensity(), 10.0);
    (void)node->SetNodeAttribute(light);
    // The 10.0 stored before attaching is lost: the new curve starts at its own 100.0, which is
    // written into the property. A value meant to last has to be set after attaching.
    EXPECT_EQ(PropertyDouble(light, "Intensity"), 100.0);
    EXPECT_EQ(light->GetDefaultIntensity(), 100.0);
    // Red, green, blue, intensity, cone angle and fog make six. The colour curves count one by one
    // although they share a group.
    EXPECT_EQ(node->GetBindingCount(), bindingsBefore + 6);
    EXPECT_FALSE(node->GetMultiTake());

    const attrtest::ChannelRow rows[] = {
        {ETakeChannel::eColorR, 1.0f, {1.0f, 0.0f, 0.0f}},
        {ETakeChannel::eColorG, 1.0f, {0.0f, 1.0f, 0.0f}},
        {ETakeChannel::eColorB, 1.0f, {0.0f, 0.0f, 1.0f}},
        {ETakeChannel::eIntensity, 100.0f, {0.97f, 0.91f, 0.11f}},
        {ETakeChannel::eConeAngle, 45.0f, {0.82f, 0.1f, 0.71f}},
        {ETakeChannel::eFog, 50.0f, {0.82f, 0.38f, 0.1f}},
    };
    attrtest::ExpectChannelsOnEveryTake(node, rows);
    // "Color" is a group without a curve.
    YFCurveNode* group = node->GetTakeNode(0)->GetCurveNode()->Find("Color");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetFCurve(), nullptr);

    // A curve of another take moves no property; the default take's does.
    node->GetTakeNode(1)->GetFog()->SetValue(3.0f);
    EXPECT_EQ(PropertyDouble(light, "Fog"), 50.0);
    node->GetTakeNode(0)->GetFog()->SetValue(4.0f);
    EXPECT_EQ(PropertyDouble(light, "Fog"), 4.0);

    // The default take is told apart in any case.
    YMoxTakeNode upper("DEFAULT");
    light->TakeNodeAdded(&upper);
    EXPECT_EQ(node->GetBindingCount(), bindingsBefore + 12);
    // "Defaults" begins like the default take's name but is not equal to it, so the whole name has
    // to match. This take gets its curves and no binding, and the count stays at two times six.
    YMoxTakeNode other("Defaults");
    light->TakeNodeAdded(&other);
    EXPECT_EQ(node->GetBindingCount(), bindingsBefore + 12);
    EXPECT_EQ(other.GetIntensity()->GetValue(), 100.0f);
    // Releases the six bindings of the extra take and leaves the six of the node's own default
    // take.
    light->TakeNodeRemoved(&upper);
    EXPECT_EQ(node->GetBindingCount(), bindingsBefore + 6);
    // A light without a node makes the channels and binds nothing.
    YMoxLight* loose = manager.CreateLight();
    YMoxTakeNode looseDefault("Default");
    loose->TakeNodeAdded(&looseDefault);
    ASSERT_NE(looseDefault.GetFog(), nullptr);
    EXPECT_EQ(looseDefault.GetFog()->GetValue(), 50.0f);

    // Detaching removes the four channels from every take, also when one is
    // gone already.
    YFCurveNode* root = node->GetTakeNode(2)->GetCurveNode();
    root->DeleteChild(root->FindChildByName("Fog"));
    (void)node->SetNodeAttribute(nullptr);
    // Has the same takes but no light, and so serves as the reference for what a take should still
    // contain after detaching.
    YMoxNode* bare = NodeWithTakes(manager, "Bare");
    for (int t = 0; t < node->GetTakeNodeCount(); ++t)
        EXPECT_EQ(RootChannels(node->GetTakeNode(t)), RootChannels(bare->GetTakeNode(t)));
    EXPECT_EQ(node->GetBindingCount(), bindingsBefore);
}

TEST(YMoxLight, DefaultValuesNarrowThroughTheDefaultTake)
{
    YMoxObjectManager manager;
    YMoxLight* light = manager.CreateLight();
    // Not attached: the exact value, held by the property alone.
    light->SetDefaultConeAngle(1.1);
    EXPECT_EQ(light->GetDefaultConeAngle(), 1.1);

    YMoxNode* node = NodeWithTakes(manager, "Lamp");
    (void)node->SetNodeAttribute(light);
    light->SetDefaultConeAngle(1.1);
    EXPECT_EQ(light->GetDefaultConeAngle(), 1.100000023841858);
    EXPECT_EQ(PropertyDouble(light, "Cone angle"), 1.1);
    EXPECT_EQ(node->GetTakeNode(1)->GetConeAngle()->GetValue(), 45.0f);

    light->SetDefaultIntensity(30.0);
    light->SetDefaultFog(0.7);
    EXPECT_EQ(light->GetDefaultIntensity(), 30.0);
    EXPECT_EQ(light->GetDefaultFog(), static_cast<double>(0.7f));
    EXPECT_EQ(PropertyDouble(light, "Fog"), 0.7);

    light->SetDefaultColor(YMoxColor(0.1, 0.5, 0.9));
    EXPECT_EQ(light->GetDefaultColor(),
              YMoxColor(static_cast<double>(0.1f), 0.5, static_cast<double>(0.9f)));
    YMoxColor stored;
    light->GetProperties()->GetColorProperty()->GetValue(&stored, 0, YTime());
    EXPECT_EQ(stored, YMoxColor(0.1, 0.5, 0.9));

    // A default take without the channel falls back on the property.
    YFCurveNode* root = node->GetTakeNode(0)->GetCurveNode();
    root->DeleteChild(root->FindChildByName("Fog"));
    // The unrounded 0.7 shows that the property answers; the curve would have given 0.7f widened
    // to double.
    EXPECT_EQ(light->GetDefaultFog(), 0.7);
}

// Sharing shows only between two lights, so a second one is made by the same manager. Label 2 is
// also the text that GetLightTypeName gives for 2.
TEST(YMoxLight, PlainDefinitionsAreSharedByEveryLight)
{
    YMoxObjectManager manager;
    YMoxLight* light = manager.CreateLight();
    ExpectPlainDefinitionsShared(light->GetProperties(), manager.CreateLight()->GetProperties());
    EXPECT_STREQ(light->GetProperties()->FindProperty("LightType")->GetEnumLabel(2), "Spot Light");
}

// Destroys the four properties that have channels, then asks the light twice. Detached, there is
// neither property nor curve and the getters give zero; attached, the new curves answer with their
// own start values.
TEST(YMoxLight, AnimatablePropertiesDestroyedByAUserAreNoLongerReached)
{
    YMoxObjectManager manager;
    YMoxLight* light = manager.CreateLight();
    YMoxLightProperties* set = light->GetProperties();
    for (const char* name : {"Color", "Intensity", "Cone angle", "Fog"})
        ASSERT_EQ(set->DestroyPropertyByPointer(set->FindProperty(name)), 0) << name;
    EXPECT_EQ(set->GetColorProperty(), nullptr);
    EXPECT_EQ(set->GetFogProperty(), nullptr);

    // Unattached: the values went with their properties; setters store nothing.
    light->SetDefaultIntensity(3.0);
    light->SetDefaultColor(YMoxColor(0.5, 0.5, 0.5));
    EXPECT_EQ(light->GetDefaultIntensity(), 0.0);
    EXPECT_EQ(light->GetDefaultConeAngle(), 0.0);
    EXPECT_EQ(light->GetDefaultFog(), 0.0);
    EXPECT_EQ(light->GetDefaultColor(), YMoxColor(0.0, 0.0, 0.0));

    // Attached: the default take's channels still answer.
    YMoxNode* node = NodeWithTakes(manager, "Lamp");
    (void)node->SetNodeAttribute(light);
    EXPECT_EQ(light->GetDefaultConeAngle(), 45.0);
    // With no Fog property left, the 2.0 lands in the curve alone, which is all the getter needs.
    light->SetDefaultFog(2.0);
    EXPECT_EQ(light->GetDefaultFog(), 2.0);
}

// The target holds an attribute of another kind, so CopyNode has to put a new light in its place.
// That light takes over the source's type but is a separate object that belongs to the target.
TEST(YMoxLight, CopyNodeReplacesAnotherKindByACopiedLight)
{
    YMoxObjectManager manager;
    YMoxNode* source = manager.CreateNode("Source");
    YMoxLight* light = manager.CreateLight();
    light->SetLightType(eMoxLightSpot);
    (void)source->SetNodeAttribute(light);
    YMoxNode* target = manager.CreateNode("Target");
    (void)target->SetNodeAttribute(manager.CreateNull());
    target->CopyNode(source);
    auto* made = dynamic_cast<YMoxLight*>(target->GetNodeAttribute());
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, light);
    EXPECT_EQ(made->GetLightType(), eMoxLightSpot);
    EXPECT_EQ(made->GetNode(), target);
}

} // namespace
