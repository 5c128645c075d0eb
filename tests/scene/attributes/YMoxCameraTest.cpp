/*
 * Checks a camera attribute while it is detached, while it is attached to a node with takes, and
 * after some of its channels or properties have been removed. An animatable value can live in two
 * places, a double in the property set and a float curve in a take, and the tests read both to see
 * where a setter wrote and where a getter answers from. Attaching through SetNodeAttribute makes
 * the channels and binds the scalar ones of the default take to the properties, so the expected
 * numbers change at that call. Each test builds its own object manager, so no state passes between
 * tests.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "object/YMoxPropertyHandler.h"
#include "scene/YMoxObjectManager.h"
#include "scene/attributes/AttributeTestSupport.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/node/YMoxNode.h"

namespace {

using namespace attrtest;

// Reads the property itself, past the camera's getters, which may answer from a curve of the
// default take. The result of FindProperty is used unchecked, so the name has to be one the set
// still holds.
double PropertyDouble(YMoxCamera* camera, const char* name)
{
    return camera->GetProperties()->FindProperty(name)->GetDouble();
}

// Colour counterpart of PropertyDouble. The read does not fill alpha, so it stays at the 1.0 set
// here and the result compares equal to opaque colours, whatever alpha a setter was given.
YMoxColor PropertyColor(YMoxCamera* camera, const char* name)
{
    YMoxColor color(0.0, 0.0, 0.0, 1.0); // the property hands out red, green and blue
    camera->GetProperties()->FindProperty(name)->GetValue(&color, 0, YTime());
    return color;
}

// Puts a take into the state where a channel is missing. FindChildByName yields -1 for an unknown
// name and that index goes on to DeleteChild unchecked, so callers have to name a channel that
// exists.
void DeleteRootChannel(YMoxTakeNode* takeNode, const char* name)
{
    YFCurveNode* root = takeNode->GetCurveNode();
    root->DeleteChild(root->FindChildByName(name));
}

// No node is attached here, so no take curve can take part in an answer.
TEST(YMoxCamera, TypeAndOwnValues)
{
    YMoxObjectManager manager;
    YMoxCamera* camera = manager.CreateCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetAttributeType(), eMoxAttributeCamera);
    EXPECT_STREQ(camera->GetTypeName().Buffer(), "Camera");
    ASSERT_EQ(camera->GetTypeFlags().GetCount(), 1);
    EXPECT_STREQ(camera->GetTypeFlags().GetStringAt(0), "Camera");
    EXPECT_EQ(camera->GetUpVector(), YVector4(0.0, 1.0, 0.0, 1.0));
    EXPECT_EQ(camera->GetInterestPosition(), YVector4(0.0, 0.0, 0.0, 1.0));
    EXPECT_EQ(camera->GetAudioColor(), YMoxColor(0.0, 1.0, 0.0, 1.0));
    EXPECT_TRUE(camera->GetShowInfoOnMoving());
    EXPECT_EQ(camera->GetAntialiasingMethod(), 0);
    EXPECT_EQ(camera->GetFrameSamplingType(), 1);
    // Detached: no position.
    camera->SetPosition(YVector4(1.0, 2.0, 3.0, 1.0));
    // Without a node the setter has nowhere to put the point. The fourth component is 0.0 as well,
    // which tells this answer from a real origin, where it would be 1.0.
    EXPECT_EQ(camera->GetPosition(), YVector4(0.0, 0.0, 0.0, 0.0));

    // Display mode: four bits, others ignored.
    EXPECT_EQ(camera->GetDisplayMode(), 6);
    // 15 is 1111 in binary and turns on all four flags. Crop is then read as a property, because
    // the mode is spread over separate properties.
    camera->SetDisplayMode(15);
    EXPECT_EQ(camera->GetDisplayMode(), 15);
    EXPECT_TRUE(camera->GetProperties()->FindProperty("Crop")->GetInt());
    // 0x31 is 110001 in binary. The low four bits are 0001, so the mode reads back as 1 and the
    // two higher bits leave no trace.
    camera->SetDisplayMode(0x31);
    EXPECT_EQ(camera->GetDisplayMode(), 1);
    // Over-sampling time: "UseRealTimeDOFAndAA" negated; other values ignored.
    EXPECT_EQ(camera->GetUseOverSamplingTime(), 1);
    camera->SetUseOverSamplingTime(0);
    EXPECT_EQ(camera->GetUseOverSamplingTime(), 0);
    EXPECT_TRUE(camera->GetProperties()->FindProperty("UseRealTimeDOFAndAA")->GetInt());
    // The value stands at 0 here, so a setter that took 2 for true would show up as 1.
    camera->SetUseOverSamplingTime(2);
    EXPECT_EQ(camera->GetUseOverSamplingTime(), 0);
    camera->SetUseOverSamplingTime(1);
    EXPECT_EQ(camera->GetUseOverSamplingTime(), 1);
    // Names: null for empty.
    EXPECT_EQ(camera->GetBackgroundMediaName(), nullptr);
    camera->SetBackgroundMediaName("clip.avi");
    camera->SetBackgroundTextureName("back.tif");
    EXPECT_STREQ(camera->GetBackgroundMediaName(), "clip.avi");
    EXPECT_STREQ(camera->GetBackgroundTextureName(), "back.tif");
    camera->SetBackgroundTextureName("");
    EXPECT_EQ(camera->GetBackgroundTextureName(), nullptr);
    camera->SetBackgroundMediaName(nullptr);
    EXPECT_EQ(camera->GetBackgroundMediaName(), nullptr);
    // Out-of-range enumerations are stored as given.
    camera->SetProjectionType(7);
    EXPECT_EQ(camera->GetProjectionType(), 7);
    // A detached camera or a null texture connects nothing.
    camera->SetBackgroundTexture(nullptr);
}

// Follows one camera through attachment, later takes, curve edits and detachment. bindingsBefore
// is read before attaching, so the sums below count the camera's bindings alone.
TEST(YMoxCamera, ChannelsOnEveryTakeBoundOnTheDefaultOnly)
{
    YMoxObjectManager manager;
    YMoxNode* node = NodeWithTakes(manager, "Eye");
    const int bindingsBefore = node->GetBindingCount();
    YMoxCamera* camera = manager.CreateCamera();
    // Detached, the channel getter falls back on the property, which holds 40.0. Attaching
    // replaces this with the start value of the curve.
    EXPECT_EQ(camera->GetFieldOfViewChannel(), 40.0);
    camera->SetBackgroundColor(YMoxColor(0.25, 0.5, 0.75));
    (void)node->SetNodeAttribute(camera);
    // Seven scalar channels are bound: three fields of view, two optical centers, roll and turn
    // table. The background colour is the eighth channel under the root and adds no binding.
    EXPECT_EQ(node->GetBindingCount(), bindingsBefore + 7);

    // Attaching writes the channel values into the bound properties.
    EXPECT_EQ(camera->GetFieldOfViewChannel(), 25.114999771118164);
    EXPECT_EQ(PropertyDouble(camera, "FieldOfView"), 25.114999771118164);
    EXPECT_EQ(PropertyDouble(camera, "FieldOfViewX"), 40.0);
    EXPECT_EQ(PropertyDouble(camera, "FieldOfViewY"), 40.0);
    // The colour curves start from the new default curves and bind nothing.
    EXPECT_EQ(PropertyColor(camera, "BackgroundColor"), YMoxColor(0.25, 0.5, 0.75, 1.0));
    EXPECT_EQ(camera->GetBackgroundColorChannel(), YMoxColor(0.0, 0.0, 0.0));

    const attrtest::ChannelRow rows[] = {
        {ETakeChannel::eFieldOfView, 25.115f, {0.55f, 0.55f, 0.81f}},
        {ETakeChannel::eFieldOfViewX, 40.0f, {0.06f, 0.06f, 0.94f}},
        {ETakeChannel::eFieldOfViewY, 40.0f, {0.04f, 0.04f, 0.4f}},
        {ETakeChannel::eOpticalCenterX, 0.0f, {0.5f, 0.88f, 0.73f}},
        {ETakeChannel::eOpticalCenterY, 0.0f, {0.13f, 0.56f, 0.34f}},
        {ETakeChannel::eRoll, 0.0f, {0.13f, 0.18f, 0.4f}},
        {ETakeChannel::eTurnTable, 0.0f, {0.4f, 0.13f, 0.18f}},
        {ETakeChannel::eBackgroundColorR, 0.0f, {1.0f, 0.0f, 0.0f}},
        {ETakeChannel::eBackgroundColorG, 0.0f, {0.0f, 1.0f, 0.0f}},
        {ETakeChannel::eBackgroundColorB, 0.0f, {0.0f, 0.0f, 1.0f}},
    };
    attrtest::ExpectChannelsOnEveryTake(node, rows);
    YFCurveNode* group = node->GetTakeNode(0)->GetCurveNode()->Find("BackgroundColor (Color)");
    ASSERT_NE(group, nullptr);
    // The group carries no curve of its own; the values sit in the red, green and blue channels of
    // the table above.
    EXPECT_EQ(group->GetFCurve(), nullptr);

    // A take added later takes the default take's colour.
    camera->SetBackgroundColorChannel(YMoxColor(0.25, 0.5, 1.0));
    YMoxTakeNode jump("Jump");
    // Blue tells the sources apart: the default take holds 1.0 now, while the colour set before
    // attaching had 0.75. Jump is not the default take, so the binding count stays the same.
    camera->TakeNodeAdded(&jump);
    EXPECT_EQ(jump.GetBackgroundColorR()->GetValue(), 0.25f);
    EXPECT_EQ(jump.GetBackgroundColorG()->GetValue(), 0.5f);
    EXPECT_EQ(jump.GetBackgroundColorB()->GetValue(), 1.0f);
    EXPECT_EQ(node->GetBindingCount(), bindingsBefore + 7);

    // Only the default take's curves move the properties.
    node->GetTakeNode(1)->GetRoll()->SetValue(3.0f);
    // GetRoll reads the property, which is bound to take 0. Take 1 can therefore hold 3.0 without
    // any effect here, while the 4.0 below crosses over through the binding.
    EXPECT_EQ(camera->GetRoll(), 0.0);
    node->GetTakeNode(0)->GetRoll()->SetValue(4.0f);
    EXPECT_EQ(camera->GetRoll(), 4.0);
    // The default take is told apart in any case.
    YMoxTakeNode lower("default");
    camera->TakeNodeAdded(&lower);
    // Seven more bindings on top of the first seven make 14. Removing the take gives back its own
    // seven and leaves those of the node's default take.
    EXPECT_EQ(node->GetBindingCount(), bindingsBefore + 14);
    camera->TakeNodeRemoved(&lower);
    EXPECT_EQ(node->GetBindingCount(), bindingsBefore + 7);

    // Detaching removes the eight channels from every take, also when one is
    // gone already.
    DeleteRootChannel(node->GetTakeNode(2), "TurnTable");
    (void)node->SetNodeAttribute(nullptr);
    // A second node, built the same way but without an attribute, shows which root channels a take
    // has by itself. Equal lists mean that no camera channel is left behind.
    YMoxNode* bare = NodeWithTakes(manager, "Bare");
    for (int t = 0; t < node->GetTakeNodeCount(); ++t)
        EXPECT_EQ(RootChannels(node->GetTakeNode(t)), RootChannels(bare->GetTakeNode(t)));
    EXPECT_EQ(node->GetBindingCount(), bindingsBefore);
    EXPECT_EQ(camera->GetNode(), nullptr);
}

// A value set on an attached camera passes through the float curve of the default take, and the
// binding brings the rounded number to the property. So 1.1 comes back as 1.100000023841858, while
// the detached camera returns it unrounded.
TEST(YMoxCamera, DefaultTakeValuesNarrowToFloat)
{
    YMoxObjectManager manager;
    YMoxCamera* camera = manager.CreateCamera();
    // Detached: the exact value, held by the property alone.
    camera->SetFieldOfViewX(1.1);
    EXPECT_EQ(camera->GetFieldOfViewX(), 1.1);

    YMoxNode* node = NodeWithTakes(manager, "Eye");
    (void)node->SetNodeAttribute(camera);
    camera->SetFieldOfViewX(1.1);
    EXPECT_EQ(camera->GetFieldOfViewX(), 1.100000023841858);
    EXPECT_EQ(PropertyDouble(camera, "FieldOfViewX"), 1.100000023841858);
    // Setting X leaves the neighbouring channel at its start value and the curve of take 1 at
    // 40.0, so the write stays within one channel of the default take.
    EXPECT_EQ(camera->GetFieldOfViewChannel(), 25.114999771118164);
    EXPECT_EQ(node->GetTakeNode(1)->GetFieldOfViewX()->GetValue(), 40.0f);

    // Pairs a setter with the getter that has to answer it and the property bound to the same
    // channel. Member pointers let one loop run through the whole table.
    struct Row {
        void (YMoxCamera::*set)(double);
        double (YMoxCamera::*get)() const;
        const char* property;
    };
    const Row rows[] = {
        {&YMoxCamera::SetFieldOfView, &YMoxCamera::GetFieldOfViewChannel, "FieldOfView"},
        {&YMoxCamera::SetFieldOfViewY, &YMoxCamera::GetFieldOfViewY, "FieldOfViewY"},
        {&YMoxCamera::SetOpticalCenterX, &YMoxCamera::GetOpticalCenterX, "OpticalCenterX"},
        {&YMoxCamera::SetOpticalCenterY, &YMoxCamera::GetOpticalCenterY, "OpticalCenterY"},
        {&YMoxCamera::SetRoll, &YMoxCamera::GetRollChannel, "Roll"},
        {&YMoxCamera::SetTurnTable, &YMoxCamera::GetTurnTableChannel, "TurnTable"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.property);
        (camera->*row.set)(0.7);
        // 0.7 has no exact float form, so the widened 0.7f differs from 0.7 and the check fails if
        // the value skips the curve. A number such as 0.5 would hide that.
        EXPECT_EQ((camera->*row.get)(), static_cast<double>(0.7f));
        EXPECT_EQ(PropertyDouble(camera, row.property), static_cast<double>(0.7f));
    }
    EXPECT_EQ(camera->GetRoll(), static_cast<double>(0.7f));
    EXPECT_EQ(camera->GetTurnTable(), static_cast<double>(0.7f));

    // The colour is bound to nothing: the property keeps the exact value.
    camera->SetBackgroundColor(YMoxColor(0.1, 0.5, 0.9, 0.3));
    // The channel getter gives 0.1 and 0.9 rounded to float, while 0.5 is exact in both types. The
    // alpha of 0.3 is dropped on both sides: each getter returns 1.0.
    EXPECT_EQ(camera->GetBackgroundColorChannel(),
              YMoxColor(static_cast<double>(0.1f), 0.5, static_cast<double>(0.9f), 1.0));
    EXPECT_EQ(camera->GetBackgroundColor(), YMoxColor(0.1, 0.5, 0.9, 1.0));
}

// Covers a default take whose channels disappear after attaching. Setters and getters then work on
// the property directly, so 3.3 comes back without float rounding.
TEST(YMoxCamera, DefaultTakeWithoutTheChannelUsesTheProperty)
{
    YMoxObjectManager manager;
    YMoxNode* node = NodeWithTakes(manager, "Eye");
    YMoxCamera* camera = manager.CreateCamera();
    (void)node->SetNodeAttribute(camera);
    YMoxTakeNode* defaults = node->GetTakeNode(0);
    DeleteRootChannel(defaults, "FieldOfViewX");
    // Deleting the group is enough for all three colours: the channel getter below answers from
    // the property, with 0.1 unrounded.
    DeleteRootChannel(defaults, "BackgroundColor (Color)");

    camera->SetFieldOfViewX(3.3);
    EXPECT_EQ(camera->GetFieldOfViewX(), 3.3);
    EXPECT_EQ(PropertyDouble(camera, "FieldOfViewX"), 3.3);
    EXPECT_EQ(defaults->GetCurveNode()->FindChildByName("FieldOfViewX"), -1); // nothing made
    camera->SetBackgroundColorChannel(YMoxColor(0.1, 0.2, 0.3));
    EXPECT_EQ(camera->GetBackgroundColorChannel(), YMoxColor(0.1, 0.2, 0.3));
    // A take added now reads the colour from the property.
    YMoxTakeNode jump("Jump");
    camera->TakeNodeAdded(&jump);
    EXPECT_EQ(jump.GetBackgroundColorG()->GetValue(), 0.2f);
}

// Twelve properties are destroyed while the camera lives on, leaving 53 of 65. Getters, setters,
// Reset, Copy and attachment all have to cope with the gaps.
TEST(YMoxCamera, RunTimePropertiesDestroyedByAUserAreNoLongerReached)
{
    YMoxObjectManager manager;
    YMoxCamera* camera = manager.CreateCamera();
    YMoxCameraProperties* set = camera->GetProperties();
    const char* const names[] = {"Roll",           "FieldOfView",     "FieldOfViewX",          "FieldOfViewY",
                                 "OpticalCenterX", "OpticalCenterY",  "BackgroundColor",       "TurnTable",
                                 "Motion Blur Intensity", "2D Magnifier Zoom", "2D Magnifier X", "2D Magnifier Y"};
    // Sets a roll other than zero first, so the 0.0 read after the destruction cannot be a
    // leftover default.
    camera->SetRoll(7.0);
    for (const char* name : names)
        ASSERT_EQ(set->DestroyPropertyByPointer(set->FindProperty(name)), 0) << name;
    ASSERT_EQ(set->GetPropertyCount(), 53);

    // Unattached: the values are gone with their properties.
    EXPECT_EQ(camera->GetRoll(), 0.0);
    EXPECT_EQ(camera->GetTurnTable(), 0.0);
    EXPECT_EQ(camera->GetFieldOfViewChannel(), 0.0);
    EXPECT_EQ(camera->GetBackgroundColor(), YMoxColor(0.0, 0.0, 0.0));
    // There is neither a property nor a curve to write to, so the value is dropped, and Reset has
    // to pass over the same gaps.
    camera->SetRoll(1.0);
    camera->SetBackgroundColor(YMoxColor(0.5, 0.5, 0.5));
    camera->Reset();
    EXPECT_EQ(camera->GetRoll(), 0.0);

    // Attached: the default take's channels still answer; copies skip the
    // missing values.
    YMoxNode* node = NodeWithTakes(manager, "Eye");
    (void)node->SetNodeAttribute(camera);
    // The channel is made from its own start value and does not need the property to exist.
    EXPECT_EQ(camera->GetFieldOfViewChannel(), 25.114999771118164);
    camera->SetRollChannel(2.0);
    EXPECT_EQ(camera->GetRollChannel(), 2.0);
    // The curve holds 2.0, but GetRoll reads the property and so has nothing to return but zero.
    EXPECT_EQ(camera->GetRoll(), 0.0);
    // Copying runs in both directions because other has its full set while camera lacks twelve
    // properties: once the source misses values, once the target.
    YMoxCamera* other = manager.CreateCamera();
    (void)other->Copy(*camera);
    (void)camera->Copy(*other);
    std::vector<YProperty*> listed;
    camera->GetAnimatableProperties(listed);
    EXPECT_EQ(listed.size(), 53u);
    camera->Reset();
    EXPECT_EQ(node->GetTakeNode(0)->GetRoll()->GetValue(), 0.0f);

    // A property bound on the default take, destroyed after attachment.
    YMoxNode* bound = manager.CreateNode("Bound");
    (void)bound->SetNodeAttribute(other);
    YMoxCameraProperties* otherSet = other->GetProperties();
    // Attaching has already bound this property, so it goes away while a curve feeds it. SetRoll
    // afterwards has to change the curve without reaching for the destroyed property.
    ASSERT_EQ(otherSet->DestroyPropertyByPointer(otherSet->FindProperty("Roll")), 0);
    other->SetRoll(3.0);
    EXPECT_EQ(other->GetRollChannel(), 3.0);
    EXPECT_EQ(other->GetRoll(), 0.0);
}

// Moves values away from their defaults, resets, and tells three outcomes apart: reset through the
// node or a curve, reset in the property alone, and left as it was.
TEST(YMoxCamera, ResetOnAnAttachedCamera)
{
    YMoxObjectManager manager;
    YMoxNode* node = NodeWithTakes(manager, "Eye");
    YMoxCamera* camera = manager.CreateCamera();
    (void)node->SetNodeAttribute(camera);
    camera->SetRoll(5.0);
    camera->SetUpVector(YVector4(1.0, 0.0, 0.0, 1.0));
    camera->SetApertureWidth(2.0);
    camera->SetFormat(5);
    camera->GetProperties()->FindProperty("LockInterestNavigation")->SetInt(1);
    camera->Reset();
    // The position is the node's; the roll goes through the channel.
    YVector4 translation;
    node->GetLclTranslation(translation);
    EXPECT_EQ(translation, YVector4(0.0, 0.0, -50.0, 1.0));
    EXPECT_EQ(camera->GetPosition(), YVector4(0.0, 0.0, -50.0, 1.0));
    EXPECT_EQ(node->GetTakeNode(0)->GetRoll()->GetValue(), 0.0f);
    EXPECT_EQ(camera->GetUpVector(), YVector4(0.0, 1.0, 0.0, 1.0));
    // The field of view is written into the property only: the default
    // take's curve keeps its value, which its getter reads.
    EXPECT_EQ(PropertyDouble(camera, "FieldOfView"), 40.0);
    EXPECT_EQ(camera->GetFieldOfViewChannel(), 25.114999771118164);
    // The film preset comes back with its ratio; untouched values stay.
    EXPECT_EQ(camera->GetApertureFormat(), 4);
    // The ratio is four thirds. Written as the division, it yields the same rounded double that
    // the exact comparison needs.
    EXPECT_EQ(PropertyDouble(camera, "FilmAspectRatio"), 0.816 / 0.612);
    EXPECT_EQ(camera->GetFormat(), 0);
    EXPECT_EQ(camera->GetAspectWidth(), 320.0);
    EXPECT_EQ(PropertyDouble(camera, "LockInterestNavigation"), 1.0);
}

// Gives the source changed values, copies, and checks the target property by property. Names in
// the list have to match the source, the others have to keep their earlier value, so a change to
// what Copy covers needs the same change in this list.
TEST(YMoxCamera, CopyTakesItsListOnly)
{
    YMoxObjectManager manager;
    YMoxNode* fromNode = manager.CreateNode("From");
    YMoxNode* toNode = manager.CreateNode("To");
    YMoxCamera* from = manager.CreateCamera();
    YMoxCamera* to = manager.CreateCamera();
    (void)fromNode->SetNodeAttribute(from);
    (void)toNode->SetNodeAttribute(to);
    const std::set<std::string> copied = {
        "Roll", "TurnTable", "CameraProjectionType", "CameraFormat", "ResolutionMode", "AspectW", "AspectH",
        "PixelAspectRatio", "NearPlane", "FarPlane", "LockMode", "FilmFormatIndex", "ApertureMode", "FilmWidth",
        "FilmHeight", "FilmSqueezeRatio", "FocalLength", "ViewFrustumBackPlaneMode", "BackgroundMode",
        "ForegroundTransparent", "BackgroundAlphaTreshold", "FitImage", "Center", "KeepRatio", "Crop",
        "BackPlaneDistance", "BackPlaneDistanceMode", "ViewFrustum", "ViewFrustumNearFarPlane", "ShowGrid",
        "ShowAzimut", "ShowName", "ShowTimeCode", "DisplaySafeArea", "SafeAreaDisplayStyle", "BackgroundColor",
        "UseFrameColor", "FrameColor", "UseRealTimeDOFAndAA", "UseAntialiasing", "AntialiasingIntensity",
        "FrameSamplingCount", "UseAccumulationBuffer", "UseDepthOfField", "FocusSource", "FocusDistance",
        "FocusAngle"};
    // Every property of the source gets another value, stored as it is.
    YMoxCameraProperties* set = from->GetProperties();
    // Writes to the properties directly, not through the camera's setters. Adding 1.5 or switching
    // between zero and non-zero makes each number differ from before, so a value copied by mistake
    // is noticed: a FieldOfViewX of 40.0 becomes 41.5 in the source and has to stay 40.0 in the
    // target.
    for (int i = 0; i < set->GetPropertyCount(); ++i) {
        YProperty* property = set->GetProperty(i);
        if (property->GetPropertyType() == eValueColorRGB) {
            const YMoxColor color(0.25, 0.5, 0.75, 1.0);
            ASSERT_TRUE(property->SetValue(&color, 0, YTime()));
        } else if (property->GetPropertyType() == eValueDouble) {
            ASSERT_TRUE(property->SetDouble(property->GetDouble() + 1.5));
        } else {
            ASSERT_TRUE(property->SetInt(property->GetInt() == 0 ? 1 : 0));
        }
    }
    from->GetNode()->SetLclTranslation(YVector4(1.0, 2.0, 3.0, 1.0));
    from->SetUpVector(YVector4(0.0, 0.0, 1.0, 1.0));
    from->SetInterestPosition(YVector4(4.0, 5.0, 6.0, 1.0));
    from->SetBackgroundMediaName("clip.avi");
    from->SetBackgroundTextureName("back.tif");
    from->SetShowInfoOnMoving(false);
    from->SetDisplaySafeAreaOnRender(true);
    from->SetShowAudio(true);
    from->SetAudioColor(YMoxColor(0.5, 0.5, 0.5));
    from->SetAntialiasingMethod(3);
    from->SetFrameSamplingType(4);

    // Has to be taken before the copy. Entries are matched by index, which relies on both sets
    // holding their properties in the same order; colours are stored too, to keep the indexes in
    // step, but are not compared through this list.
    std::vector<double> old;
    for (int i = 0; i < to->GetProperties()->GetPropertyCount(); ++i)
        old.push_back(to->GetProperties()->GetProperty(i)->GetDouble());
    EXPECT_EQ(to->Copy(*from), to);
    for (int i = 0; i < set->GetPropertyCount(); ++i) {
        YProperty* source = set->GetProperty(i);
        YProperty* target = to->GetProperties()->GetProperty(i);
        SCOPED_TRACE(source->GetName());
        if (source->GetPropertyType() == eValueColorRGB) {
            // Both colours are copied.
            EXPECT_EQ(copied.count(source->GetName()), 1u);
            EXPECT_EQ(PropertyColor(to, source->GetName()), YMoxColor(0.25, 0.5, 0.75, 1.0));
        } else if (copied.count(source->GetName())) {
            EXPECT_EQ(target->GetDouble(), source->GetDouble());
        } else {
            EXPECT_EQ(target->GetDouble(), old[i]);
        }
    }
    // The translation was set on the source's node and is read through the target camera, so Copy
    // also moves the node the target is attached to.
    EXPECT_EQ(to->GetPosition(), YVector4(1.0, 2.0, 3.0, 1.0));
    EXPECT_EQ(to->GetUpVector(), YVector4(0.0, 0.0, 1.0, 1.0));
    EXPECT_EQ(to->GetInterestPosition(), YVector4(4.0, 5.0, 6.0, 1.0));
    EXPECT_STREQ(to->GetBackgroundMediaName(), "clip.avi");
    EXPECT_STREQ(to->GetBackgroundTextureName(), "back.tif");
    EXPECT_FALSE(to->GetShowInfoOnMoving());
    EXPECT_TRUE(to->GetDisplaySafeAreaOnRender());
    EXPECT_TRUE(to->GetShowAudio());
    EXPECT_EQ(to->GetAudioColor(), YMoxColor(0.5, 0.5, 0.5));
    EXPECT_EQ(to->GetAntialiasingMethod(), 3);
    EXPECT_EQ(to->GetFrameSamplingType(), 4);
}

// CopyNode meets two cases: an attribute of another kind is replaced by a new camera, while an
// existing camera stays the same object and takes the values. Focal lengths 50.0 and 70.0 tell the
// two copies apart.
TEST(YMoxCamera, CopyNodeMakesOrFillsACamera)
{
    YMoxObjectManager manager;
    YMoxNode* source = manager.CreateNode("Source");
    YMoxCamera* camera = manager.CreateCamera();
    camera->SetFocalLength(50.0);
    (void)source->SetNodeAttribute(camera);
    YMoxNode* target = manager.CreateNode("Target");
    (void)target->SetNodeAttribute(manager.CreateNull());
    target->CopyNode(source);
    auto* made = dynamic_cast<YMoxCamera*>(target->GetNodeAttribute());
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, camera);
    EXPECT_EQ(made->GetFocalLength(), 50.0);
    EXPECT_EQ(made->GetNode(), target);
    // Onto a camera: the same attribute takes the values.
    camera->SetFocalLength(70.0);
    target->CopyNode(source);
    EXPECT_EQ(target->GetNodeAttribute(), made);
    EXPECT_EQ(made->GetFocalLength(), 70.0);
}

// The connection joins property sets: the texture's set becomes a source of the set of the
// camera's node. Connecting the same texture again adds nothing, and passing null leaves the
// connection in place.
TEST(YMoxCamera, BackgroundTextureConnectsOnce)
{
    YMoxObjectManager manager;
    YMoxNode* node = manager.CreateNode("Eye");
    YMoxCamera* camera = manager.CreateCamera();
    (void)node->SetNodeAttribute(camera);
    YMoxNode* textureLike = manager.CreateNode("Texture"); // any scene object with a property set
    const int before = node->GetProperties()->GetSrcCount();
    camera->SetBackgroundTexture(textureLike);
    EXPECT_EQ(node->GetProperties()->GetSrcCount(), before + 1);
    EXPECT_TRUE(node->GetProperties()->IsConnectedSrc(textureLike->GetProperties()));
    camera->SetBackgroundTexture(textureLike);
    EXPECT_EQ(node->GetProperties()->GetSrcCount(), before + 1);
    camera->SetBackgroundTexture(nullptr);
    EXPECT_EQ(node->GetProperties()->GetSrcCount(), before + 1);
    // An unattached camera has no node to connect to.
    YMoxCamera* loose = manager.CreateCamera();
    // Counted from the texture's side, because the loose camera has no node whose sources could be
    // counted.
    const int textureDestinations = textureLike->GetProperties()->GetDstCount();
    loose->SetBackgroundTexture(textureLike);
    EXPECT_EQ(textureLike->GetProperties()->GetDstCount(), textureDestinations);
}

} // namespace
