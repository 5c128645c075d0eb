/*
 * Pins down the property list of a camera: names, order, types, flags, defaults and enumeration
 * texts. One table holds the state after a reset and drives both the check of a new camera and the
 * check that a reset restores changed values. The remaining tests separate the layers around that
 * table: a set built without a camera holds zeros, since the defaults come from the camera's
 * reset, and writes through a property reach the same storage as the camera's methods but skip
 * their rules.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "scene/YMoxObjectManager.h"
#include "scene/attributes/AttributeTestSupport.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxCameraProperties.h"
#include "scene/attributes/YMoxLight.h"

namespace {

using namespace attrtest;

// In the table below, the rows with this flag are the same ones that are animatable and name a
// data type of their own; the plain rows have neither.
constexpr uint32_t kAnimated = YProperty::kAnimated;

// The 65 properties of a camera after its reset, unattached.
const PropertyRow kCameraRows[] = {
    {"Roll", eValueDouble, "Roll", {0.0}, true, kAnimated},
    {"FieldOfView", eValueDouble, "FieldOfView", {40.0}, true, kAnimated},
    {"FieldOfViewX", eValueDouble, "FieldOfView", {1.0}, true, kAnimated},
    {"FieldOfViewY", eValueDouble, "FieldOfView", {1.0}, true, kAnimated},
    {"OpticalCenterX", eValueDouble, "Real", {0.0}, true, kAnimated},
    {"OpticalCenterY", eValueDouble, "Real", {0.0}, true, kAnimated},
    {"BackgroundColor", eValueColorRGB, "Color", {0.0, 0.0, 0.0}, true, kAnimated},
    {"TurnTable", eValueDouble, "Real", {0.0}, true, kAnimated},
    {"DisplayTurnTableIcon", eValueBool, nullptr, {1.0}, false, 0},
    {"Motion Blur Intensity", eValueDouble, "Real", {1.0}, true, kAnimated},
    {"UseMotionBlur", eValueBool, nullptr, {0.0}, false, 0},
    {"UseRealTimeMotionBlur", eValueBool, nullptr, {1.0}, false, 0},
    {"FocalLength", eValueDouble, nullptr, {35.0}, false, 0},
    {"ResolutionMode", eValueEnum, nullptr, {0.0}, false, 0},
    {"ApertureMode", eValueEnum, nullptr, {2.0}, false, 0},
    {"CameraFormat", eValueEnum, nullptr, {0.0}, false, 0},
    {"AspectW", eValueDouble, nullptr, {320.0}, false, 0},
    {"AspectH", eValueDouble, nullptr, {200.0}, false, 0},
    {"PixelAspectRatio", eValueDouble, nullptr, {1.0}, false, 0},
    {"UseFrameColor", eValueBool, nullptr, {0.0}, false, 0},
    {"FrameColor", eValueColorRGB, nullptr, {0.3, 0.3, 0.3}, false, 0},
    {"ShowName", eValueBool, nullptr, {1.0}, false, 0},
    {"ShowGrid", eValueBool, nullptr, {1.0}, false, 0},
    {"ShowOpticalCenter", eValueBool, nullptr, {0.0}, false, 0},
    {"ShowAzimut", eValueBool, nullptr, {1.0}, false, 0},
    {"ShowTimeCode", eValueBool, nullptr, {0.0}, false, 0},
    {"NearPlane", eValueDouble, nullptr, {10.0}, false, 0},
    {"FarPlane", eValueDouble, nullptr, {4000.0}, false, 0},
    {"FilmWidth", eValueDouble, nullptr, {0.816}, false, 0},
    {"FilmHeight", eValueDouble, nullptr, {0.612}, false, 0},
    {"FilmAspectRatio", eValueDouble, nullptr, {0.816 / 0.612}, false, 0},
    {"FilmSqueezeRatio", eValueDouble, nullptr, {1.0}, false, 0},
    {"FilmFormatIndex", eValueEnum, nullptr, {4.0}, false, 0},
    {"ViewFrustum", eValueBool, nullptr, {1.0}, false, 0},
    {"ViewFrustumNearFarPlane", eValueBool, nullptr, {0.0}, false, 0},
    {"ViewFrustumBackPlaneMode", eValueEnum, nullptr, {2.0}, false, 0},
    {"BackPlaneDistance", eValueDouble, nullptr, {100.0}, false, 0},
    {"BackPlaneDistanceMode", eValueEnum, nullptr, {0.0}, false, 0},
    {"ViewCameraToLookAt", eValueBool, nullptr, {1.0}, false, 0},
    {"LockMode", eValueBool, nullptr, {0.0}, false, 0},
    {"LockInterestNavigation", eValueBool, nullptr, {0.0}, false, 0},
    {"FitImage", eValueBool, nullptr, {0.0}, false, 0},
    {"Crop", eValueBool, nullptr, {0.0}, false, 0},
    {"Center", eValueBool, nullptr, {1.0}, false, 0},
    {"KeepRatio", eValueBool, nullptr, {1.0}, false, 0},
    {"BackgroundMode", eValueEnum, nullptr, {0.0}, false, 0},
    {"BackgroundAlphaTreshold", eValueDouble, nullptr, {0.5}, false, 0},
    {"ForegroundTransparent", eValueBool, nullptr, {1.0}, false, 0},
    {"DisplaySafeArea", eValueBool, nullptr, {0.0}, false, 0},
    {"SafeAreaDisplayStyle", eValueEnum, nullptr, {1.0}, false, 0},
    {"SafeAreaAspectRatio", eValueDouble, nullptr, {1.33333333333333}, false, 0},
    {"Use2DMagnifierZoom", eValueBool, nullptr, {0.0}, false, 0},
    {"2D Magnifier Zoom", eValueDouble, "Real", {100.0}, true, kAnimated},
    {"2D Magnifier X", eValueDouble, "Real", {50.0}, true, kAnimated},
    {"2D Magnifier Y", eValueDouble, "Real", {50.0}, true, kAnimated},
    {"CameraProjectionType", eValueEnum, nullptr, {0.0}, false, 0},
    {"UseRealTimeDOFAndAA", eValueBool, nullptr, {0.0}, false, 0},
    {"UseDepthOfField", eValueBool, nullptr, {0.0}, false, 0},
    {"FocusSource", eValueEnum, nullptr, {0.0}, false, 0},
    {"FocusAngle", eValueDouble, nullptr, {3.5}, false, 0},
    {"FocusDistance", eValueDouble, nullptr, {200.0}, false, 0},
    {"UseAntialiasing", eValueBool, nullptr, {0.0}, false, 0},
    {"AntialiasingIntensity", eValueDouble, nullptr, {0.77777}, false, 0},
    {"UseAccumulationBuffer", eValueBool, nullptr, {0.0}, false, 0},
    {"FrameSamplingCount", eValueInt, nullptr, {7.0}, false, 0},
};

// The position of a property is part of what is tested, so adding, removing or moving one in the
// set means changing the table at the same index.
TEST(YMoxCameraProperties, ListInOrderWithTypesDefaultsAndFlags)
{
    YMoxObjectManager manager;
    YMoxCamera* camera = manager.CreateCamera();
    ASSERT_NE(camera, nullptr);
    YMoxCameraProperties* set = camera->GetProperties();
    // Compares row by row with the support header's helper, which stops at once if the count
    // differs and otherwise names the failing property in its trace.
    ExpectPropertyTable(set, kCameraRows);
    EXPECT_STREQ(set->GetClassName(), "YMoxCameraProperties");
    // The set answers to its own class and to both base classes, but not to the light's set, which
    // shows that the class test is not simply true for everything.
    EXPECT_TRUE(set->IsA(YMoxCameraProperties::StaticClassId()));
    EXPECT_TRUE(set->IsA(kObjectClassId));
    EXPECT_TRUE(set->IsA(kPlugClassId));
    EXPECT_FALSE(set->IsA(YMoxLightProperties::StaticClassId()));
    // A channel name is no property name.
    EXPECT_EQ(set->FindProperty("BackgroundColor (Color)"), nullptr);
    // Despite the method's name, the camera hands out the whole list, plain properties included,
    // in the set's order. A caller that wants only animatable ones has to ask each property.
    std::vector<YProperty*> all;
    camera->GetAnimatableProperties(all);
    // Has to stop the test on a mismatch, because the loop below uses the same index for the table
    // and would read past its end.
    ASSERT_EQ(all.size(), std::size(kCameraRows));
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_STREQ(all[i]->GetName(), kCameraRows[i].name);
}

// First moves every property off its default, then resets and compares with the table. A property
// missing from the reset would keep its changed value and fail under its own name.
TEST(YMoxCameraProperties, ResetWritesTheDefaultsAgain)
{
    YMoxObjectManager manager;
    YMoxCamera* camera = manager.CreateCamera();
    YMoxCameraProperties* set = camera->GetProperties();
    // The writes go through the properties, not the camera's setters, so no clamp or linked value
    // interferes and each property is changed independently of the others.
    for (int i = 0; i < set->GetPropertyCount(); ++i) {
        YProperty* property = set->GetProperty(i);
        if (property->GetPropertyType() == eValueColorRGB) {
            // Differs from both default colours, black and the 0.3 grey, in every component, so a
            // reset of only some components would be noticed.
            const YMoxColor color(0.25, 0.5, 0.75, 1.0);
            ASSERT_TRUE(property->SetValue(&color, 0, YTime()));
        } else if (property->GetPropertyType() == eValueDouble) {
            // Adding to the present value makes sure it changes whatever the default is: 35
            // becomes 36.5 and 0 becomes 1.5.
            ASSERT_TRUE(property->SetDouble(property->GetDouble() + 1.5));
        } else {
            // Serves booleans, enumerations and integers alike: 0 turns into 1 and all else into
            // 0, so the aperture mode goes from 2 to 0 and the sampling count from 7 to 0.
            ASSERT_TRUE(property->SetInt(property->GetInt() == 0 ? 1 : 0));
        }
    }
    camera->Reset();
    // Every value but "LockInterestNavigation", which the reset leaves.
    PropertyRow rows[std::size(kCameraRows)];
    // Works on a copy, because the shared table is constant and has to keep describing a new
    // camera.
    std::copy(std::begin(kCameraRows), std::end(kCameraRows), rows);
    // The loop above turned this value from 0 into 1, and the reset does not write it, so 1 is
    // what remains. The index is fixed by hand; the name check that follows fails if a property is
    // inserted before it and the number has to move.
    rows[40].value[0] = 1.0;
    ASSERT_STREQ(rows[40].name, "LockInterestNavigation");
    ExpectPropertyTable(set, rows);
}

// Shows where the defaults come from: the set's constructor only clears its values, and numbers
// such as 35 mm or the 4000 far plane arrive with the camera's reset. Code that builds a set
// directly must not expect them.
TEST(YMoxCameraProperties, AFreshSetHoldsZerosAndBlack)
{
    YMoxObjectManager manager; // the class records
    // Built directly instead of through a camera, so no reset has run on it. The manager above
    // must exist first and outlive it.
    YPlugPtr<YMoxCameraProperties> set(new YMoxCameraProperties());
    ASSERT_EQ(set->GetPropertyCount(), 65);
    for (int i = 0; i < set->GetPropertyCount(); ++i) {
        YProperty* property = set->GetProperty(i);
        SCOPED_TRACE(property->GetName());
        if (property->GetPropertyType() == eValueColorRGB) {
            // Starts white with alpha 0 to tell the two effects apart: the three components must
            // be overwritten with 0, while the alpha of 0 is this variable's own and must come
            // back untouched.
            YMoxColor color(1.0, 1.0, 1.0, 0.0);
            property->GetValue(&color, 0, YTime());
            EXPECT_EQ(color, YMoxColor(0.0, 0.0, 0.0, 0.0)); // the getter hands out red, green and blue
        } else {
            EXPECT_EQ(property->GetDouble(), 0.0);
        }
    }
}

// Direct property writes store what they are given. Anyone relying on ordered planes or valid
// indices has to use the camera's setters, since this path can break both.
TEST(YMoxCameraProperties, PlainValuesPassThroughTheBoundPair)
{
    YMoxObjectManager manager;
    YMoxCamera* camera = manager.CreateCamera();
    YMoxCameraProperties* set = camera->GetProperties();
    // The property system writes and reads through the set's pair, with no
    // rule applied: an out-of-range enum and a crossing plane are stored.
    EXPECT_TRUE(set->FindProperty("CameraFormat")->SetInt(9));
    // The camera's own format setter would have turned 9 into 0, as no preset has that number;
    // here it is kept.
    EXPECT_EQ(camera->GetFormat(), 9);
    EXPECT_TRUE(set->FindProperty("NearPlane")->SetDouble(9000.0));
    // The near plane now lies beyond the far plane, which stays at 4000. The camera's near-plane
    // setter would have moved the far plane to 9000.
    EXPECT_EQ(camera->GetNearPlane(), 9000.0);
    EXPECT_EQ(camera->GetFarPlane(), 4000.0);
    EXPECT_TRUE(set->FindProperty("FrameSamplingCount")->SetInt(-3));
    EXPECT_EQ(camera->GetFrameSamplingCount(), -3);
    // The alpha of 0.5 is chosen to differ from the stored 1, so the check below shows that the
    // property writes only red, green and blue.
    const YMoxColor red(1.0, 0.0, 0.0, 0.5);
    EXPECT_TRUE(set->FindProperty("FrameColor")->SetValue(&red, 0, YTime()));
    EXPECT_EQ(camera->GetFrameColor(), YMoxColor(1.0, 0.0, 0.0, 1.0)); // alpha stays 1
    // The opposite direction: a value set on the camera is visible through the property, so both
    // share one storage.
    camera->SetFocusAngle(12.5);
    EXPECT_EQ(set->FindProperty("FocusAngle")->GetDouble(), 12.5);
}

// Checks each text in two places, the free function and the property's own label, so that the two
// cannot drift apart.
TEST(YMoxCameraProperties, EnumerationTexts)
{
    struct Row {
        const char* property;
        const char* (*name)(int);
        // The position in the list is the enumeration value, so a gap needs a null entry to keep
        // later texts in place: the camera format has no text at 9, and "Full Screen" stays at 10.
        std::vector<const char*> texts; // by value; null: no text
    };
    const Row rows[] = {
        {"ResolutionMode", GetCameraResolutionModeName,
         {"Window Size", "Fixed Ratio", "Fixed Resolution", "Fixed Width Resolution", "Fixed Height Resolution"}},
        {"ApertureMode", GetCameraApertureModeName, {"Horizontal & Vertical", "Horizontal", "Vertical"}},
        {"CameraFormat", GetCameraFormatName,
         {"Custom", "D1 NTSC", "NTSC", "PAL", "D1 PAL", "HD", "640x480", "320x200", "320x240", nullptr,
          "Full Screen"}},
        {"FilmFormatIndex", GetCameraFilmFormatName,
         {"Custom", "16mm Theatrical", "Super 16mm", "35mm Academy", "35mm TV Projection", "35mm Full Aperture",
          "35mm 1.85 Projection", "35mm Anamorphic", "70mm Projection", "VistaVision", "Dynavision", "Imax"}},
        {"ViewFrustumBackPlaneMode", GetCameraViewFrustumBackPlaneModeName, {"Disabled", "Always", "When Media"}},
        {"BackPlaneDistanceMode", GetCameraBackPlaneDistanceModeName, {"Relative to Interest", "Relative to Camera"}},
        {"BackgroundMode", GetCameraBackgroundModeName, {"Background", "Foreground", "Background & Forground"}},
        {"SafeAreaDisplayStyle", GetCameraSafeAreaStyleName, {"Round Safe Area", "Square Safe Area"}},
        {"CameraProjectionType", GetCameraProjectionTypeName, {"Perspective", "Orthographic"}},
        {"FocusSource", GetCameraFocusSourceName, {"Camera Interest", "Specific Distance"}},
    };
    YMoxObjectManager manager;
    YMoxCamera* camera = manager.CreateCamera();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.property);
        YProperty* property = camera->GetProperties()->FindProperty(row.property);
        ASSERT_NE(property, nullptr);
        const int count = static_cast<int>(row.texts.size());
        // Runs from one below the first value to one past the last. For the camera format, with 11
        // entries, that is -1 to 11, where both ends and the gap at 9 must give null.
        for (int value = -1; value <= count; ++value) {
            // The range test comes first because -1 and the count are not valid indices of the
            // list.
            const char* expected = value >= 0 && value < count ? row.texts[value] : nullptr;
            if (expected) {
                EXPECT_STREQ(row.name(value), expected) << value;
                EXPECT_STREQ(property->GetEnumLabel(value), expected) << value;
            } else {
                EXPECT_EQ(row.name(value), nullptr) << value;
                EXPECT_EQ(property->GetEnumLabel(value), nullptr) << value;
            }
        }
    }
}

} // namespace
