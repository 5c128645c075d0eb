/*
 * Exercises the camera's typed setters and lens formulas, where one call may clamp its argument,
 * move a related value or drop a preset back to custom. The tests mix two ways of writing: the
 * camera's setters, which apply these rules, and direct property writes, which store a number
 * without them and so put the camera in a chosen state. Where a call has to leave everything else
 * alone, the test compares a full list of property values taken before and after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "scene/YMoxObjectManager.h"
#include "scene/attributes/YMoxCamera.h"

namespace {

// Every value of the set, as numbers (colours by component).
std::vector<double> Snapshot(YMoxCamera* camera)
{
    // Entries follow the property order and a colour takes three places, so two snapshots of one
    // camera can be compared position by position.
    std::vector<double> values;
    YMoxCameraProperties* set = camera->GetProperties();
    for (int i = 0; i < set->GetPropertyCount(); ++i) {
        YProperty* property = set->GetProperty(i);
        // Colours need the typed read because they have three numbers. Alpha is left out, since
        // the property's getter hands out red, green and blue only.
        if (property->GetPropertyType() == eValueColorRGB) {
            YMoxColor color;
            property->GetValue(&color, 0, YTime());
            values.insert(values.end(), {color.red, color.green, color.blue});
        } else {
            // Booleans, integers and enumerations are read as doubles too, so a changed mode or
            // format index shows up in the comparison just like a changed length.
            values.push_back(property->GetDouble());
        }
    }
    return values;
}

// The test framework builds a new fixture for each test, so each one starts from a newly created
// camera with its defaults: 35 mm, film format 4, window-size mode, planes at 10 and 4000.
class YMoxCameraLens : public ::testing::Test {
protected:
    // Must stay declared before the camera: members are initialised in declaration order, and the
    // camera's initialiser calls the manager.
    YMoxObjectManager manager;
    YMoxCamera* camera = manager.CreateCamera();
};

TEST_F(YMoxCameraLens, FieldOfViewAndFocalLength)
{
    // 0.612 inches high, vertical, 35 mm.
    EXPECT_DOUBLE_EQ(camera->ComputeFieldOfView(), 25.04083635713725);
    // The inverse of the formula above: half the film height is 0.612 × 25.4 / 2 = 7.7724 mm, and
    // 7.7724 / tan(20°) gives 21.354 mm.
    camera->SetFocalLengthFromFieldOfView(40.0);
    EXPECT_DOUBLE_EQ(camera->GetFocalLength(), 21.354493494969105);
    // Outside 1..179 degrees the bound is used.
    camera->SetFocalLengthFromFieldOfView(0.0);
    // The angle 0 is taken as 1 degree, so the result is 7.7724 / tan(0.5°), a long but finite
    // lens.
    EXPECT_DOUBLE_EQ(camera->GetFocalLength(), 890.628824265046);
    camera->SetFocalLengthFromFieldOfView(200.0);
    // The angle 200 is taken as 179 degrees: 7.7724 / tan(89.5°) is about 0.068 mm, still above
    // zero.
    EXPECT_DOUBLE_EQ(camera->GetFocalLength(), 0.06782870721689331);
    // A focal length of 0 gives 180 degrees, 179 once clamped.
    camera->SetFocalLength(0.0);
    // The version with explicit arguments returns the raw angle; the clamp to 179 belongs to the
    // version that reads the camera's own values, checked next.
    EXPECT_EQ(camera->ComputeFieldOfViewFrom(0.816, 0.612, 0.0), 180.0);
    EXPECT_EQ(camera->ComputeFieldOfView(), 179.0);
    // Across the width the squeeze ratio stretches the film: 2 × 0.5 inches
    // of 25.4 mm on a 12.7 mm lens give 2·atan(1) = 90 degrees.
    camera->SetApertureMode(eMoxApertureHorizontal);
    // The width is given as 0.5 inches and doubled by this ratio. The height of 0.1 plays no part
    // in the two results below, which is how the test tells the horizontal modes from the vertical
    // one.
    camera->SetSqueezeRatio(2.0);
    EXPECT_DOUBLE_EQ(camera->ComputeFieldOfViewFrom(0.5, 0.1, 12.7), 90.0);
    camera->SetApertureMode(eMoxApertureHorizontalAndVertical);
    EXPECT_DOUBLE_EQ(camera->ComputeFieldOfViewFrom(0.5, 0.1, 12.7), 90.0);
    // The field-of-view property is a separate value.
    EXPECT_EQ(camera->GetProperties()->FindProperty("FieldOfView")->GetDouble(), 40.0);
}

// Covers the size and pixel ratio each preset writes. The expected pixel ratios equal picture
// aspect × height / width with the aspect cut to ten decimals: for format 1, 1.3333333333 × 486 /
// 720 = 0.8999999999775, and HD uses 1.7777777777 instead.
TEST_F(YMoxCameraLens, FormatPresetsFromWindowSize)
{
    struct Row {
        int format;
        double width;
        double height;
        double pixelRatio;
    };
    const Row rows[] = {
        {1, 720, 486, 0.8999999999775},       {2, 640, 480, 0.999999999975},   {3, 570, 486, 1.1368421052347366},
        {4, 720, 576, 1.06666666664},         {5, 1920, 1080, 0.99999999995625}, {6, 640, 480, 0.999999999975},
        {7, 320, 200, 0.8333333333124999},    {8, 320, 240, 0.999999999975},   {10, 1280, 1024, 1.06666666664},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        // Returns the camera to window-size mode, so each row shows the preset itself switching
        // the mode to fixed resolution. Without it, later rows would find that mode already set by
        // the row before.
        camera->Reset();
        camera->SetFormat(row.format);
        EXPECT_EQ(camera->GetFormat(), row.format);
        EXPECT_EQ(camera->GetAspectRatioMode(), eMoxResolutionFixedResolution);
        EXPECT_EQ(camera->GetAspectWidth(), row.width);
        EXPECT_EQ(camera->GetAspectHeight(), row.height);
        EXPECT_DOUBLE_EQ(camera->GetPixelRatio(), row.pixelRatio);
    }
    // 9, 0 and values outside the table set the custom format only.
    YProperty* format = camera->GetProperties()->FindProperty("CameraFormat");
    // The expected state is built by writing 0 straight into the property, which leaves the HD
    // size alone. The index then goes back to 5 and the setter has to reach the same state by
    // itself, so a preset that also touched the size or mode would differ.
    for (int value : {9, 0, 11, -1}) {
        SCOPED_TRACE(value);
        camera->SetFormat(5);
        ASSERT_TRUE(format->SetInt(0)); // stored as it is
        const std::vector<double> expected = Snapshot(camera);
        ASSERT_TRUE(format->SetInt(5));
        camera->SetFormat(value);
        EXPECT_EQ(Snapshot(camera), expected);
    }
}

// With a mode other than window size, a preset keeps the mode and converts its pixel size to what
// that mode stores, as the four blocks show for 720 × 486.
TEST_F(YMoxCameraLens, FormatPresetsKeepTheOldModesKindOfSize)
{
    // In this mode the width holds the picture aspect and the height is 1, so format 1 stores
    // 1.3333333333 and not 720 / 486.
    camera->SetAspect(eMoxResolutionFixedRatio, 2.0, 0.0);
    camera->SetFormat(1);
    EXPECT_EQ(camera->GetAspectRatioMode(), eMoxResolutionFixedRatio);
    EXPECT_DOUBLE_EQ(camera->GetAspectWidth(), 1.3333333333);
    EXPECT_EQ(camera->GetAspectHeight(), 1.0);
    EXPECT_EQ(camera->GetFormat(), 1);

    // Here the width is in pixels and the height is a fraction of it: 486 / 720 = 0.675.
    camera->SetAspect(eMoxResolutionFixedWidth, 10.0, 10.0);
    camera->SetFormat(1);
    EXPECT_EQ(camera->GetAspectRatioMode(), eMoxResolutionFixedWidth);
    EXPECT_EQ(camera->GetAspectWidth(), 720.0);
    EXPECT_EQ(camera->GetAspectHeight(), 0.675);

    // The reverse case: the height is in pixels and the width is a multiple of it, 720 / 486,
    // about 1.48.
    camera->SetAspect(eMoxResolutionFixedHeight, 10.0, 10.0);
    camera->SetFormat(1);
    EXPECT_EQ(camera->GetAspectRatioMode(), eMoxResolutionFixedHeight);
    EXPECT_EQ(camera->GetAspectWidth(), 720.0 / 486.0);
    EXPECT_EQ(camera->GetAspectHeight(), 486.0);
}

TEST_F(YMoxCameraLens, AspectModesClampAndResetTheFormat)
{
    struct Row {
        int mode;
        double width, height;
        double storedWidth, storedHeight;
    };
    // The lower bound depends on what a number means in the mode: 1 for a pixel size, 0.001 for a
    // ratio. Mode 0 stores even a negative height, and mode 1 replaces the height by 1. The last
    // row relies on the one before it: the camera is then in mode 2, so the preset in the loop
    // writes 640 × 480 as pixels, the size the unknown mode has to keep.
    const Row rows[] = {
        {0, 0.5, -2.0, 0.5, -2.0},     {1, 0.0, 9.0, 0.001, 1.0},     {2, 0.5, 0.5, 1.0, 1.0},
        {3, 0.5, 0.0, 1.0, 0.001},     {4, 0.0, 0.5, 0.001, 1.0},     {2, 640.0, 480.0, 640.0, 480.0},
        {7, 3.0, 3.0, 640.0, 480.0}, // an unknown mode keeps the size and is stored
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        // Sets a format other than custom first, so that the 0 expected at the end of the loop can
        // only come from the aspect call.
        camera->SetFormat(2);
        camera->SetAspect(row.mode, row.width, row.height);
        EXPECT_EQ(camera->GetAspectWidth(), row.storedWidth);
        EXPECT_EQ(camera->GetAspectHeight(), row.storedHeight);
        EXPECT_EQ(camera->GetAspectRatioMode(), row.mode);
        EXPECT_EQ(camera->GetFormat(), 0);
    }
}

TEST_F(YMoxCameraLens, PixelRatio)
{
    // Both results fit aspect × height / width with a zero size counted as 1: 2 × 1 / 1 = 2, then
    // 2 × 1 / 4 = 0.5. A zero size therefore causes no division by zero.
    EXPECT_EQ(YMoxCamera::ComputePixelRatio(0, 0, 2.0), 2.0);
    EXPECT_EQ(YMoxCamera::ComputePixelRatio(4, 0, 2.0), 0.5);
    struct Row {
        double ratio;
        double stored;
    };
    // Stored ratios are held within 0.05 to 20, and a change makes the format custom, because the
    // preset no longer describes the camera.
    for (const Row& row : {Row{0.01, 0.05}, Row{50.0, 20.0}, Row{1.5, 1.5}}) {
        camera->SetFormat(4);
        camera->SetPixelRatio(row.ratio);
        EXPECT_EQ(camera->GetPixelRatio(), row.stored);
        EXPECT_EQ(camera->GetFormat(), 0);
    }
    // The stored value again changes nothing.
    camera->SetFormat(4);
    // Guards against code that resets the format on every call: writing back a value just read has
    // to keep the preset.
    camera->SetPixelRatio(camera->GetPixelRatio());
    EXPECT_EQ(camera->GetFormat(), 4);
}

TEST_F(YMoxCameraLens, PlanesNeverCross)
{
    // The near plane passes the default far plane of 4000, so the far plane is moved along to 5000
    // and the request is honoured.
    camera->SetNearPlane(5000.0);
    EXPECT_EQ(camera->GetNearPlane(), 5000.0);
    EXPECT_EQ(camera->GetFarPlane(), 5000.0);
    // The same from the other side: the far plane is first raised to the minimum of 0.001, then
    // the near plane, at 5000, is pulled down to it.
    camera->SetFarPlane(0.0);
    EXPECT_EQ(camera->GetFarPlane(), 0.001);
    EXPECT_EQ(camera->GetNearPlane(), 0.001);
    camera->SetFarPlane(1e9);
    EXPECT_EQ(camera->GetFarPlane(), 600000.0);
    camera->SetNearPlane(-1.0);
    EXPECT_EQ(camera->GetNearPlane(), 0.001);
    // Planes that do not cross leave each other alone, so the far plane keeps its upper bound of
    // 600000.
    camera->SetNearPlane(20.0);
    EXPECT_EQ(camera->GetNearPlane(), 20.0);
    EXPECT_EQ(camera->GetFarPlane(), 600000.0);
}

TEST_F(YMoxCameraLens, FilmFormats)
{
    struct Row {
        int format;
        double width, height, squeeze;
    };
    const Row rows[] = {
        {1, 0.404, 0.295, 1.0}, {2, 0.493, 0.292, 1.0}, {3, 0.864, 0.63, 1.0},   {4, 0.816, 0.612, 1.0},
        {5, 0.98, 0.735, 1.0},  {6, 0.825, 0.446, 1.0}, {7, 0.864, 0.732, 2.0},  {8, 2.066, 0.906, 1.0},
        {9, 1.485, 0.991, 1.0}, {10, 2.08, 1.48, 1.0},  {11, 2.772, 2.072, 1.0},
    };
    // The aspect ratio is stored as its own property, not worked out on reading, so each change of
    // the film size has to refresh it.
    YProperty* ratio = camera->GetProperties()->FindProperty("FilmAspectRatio");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        camera->SetApertureFormat(row.format);
        EXPECT_EQ(camera->GetApertureFormat(), row.format);
        EXPECT_EQ(camera->GetApertureWidth(), row.width);
        EXPECT_EQ(camera->GetApertureHeight(), row.height);
        EXPECT_EQ(camera->GetSqueezeRatio(), row.squeeze);
        EXPECT_EQ(ratio->GetDouble(), row.width / row.height);
    }
    // Any other value: custom, the film values stay, the ratio follows them.
    ASSERT_TRUE(camera->GetProperties()->FindProperty("FilmWidth")->SetDouble(3.0));
    // The direct write above changed the width to 3 but not the stored ratio. The height is still
    // 2.072 from format 11, so the ratio becomes 3 / 2.072 only through this call.
    camera->SetApertureFormat(12);
    EXPECT_EQ(camera->GetApertureFormat(), 0);
    EXPECT_EQ(camera->GetApertureWidth(), 3.0);
    EXPECT_EQ(ratio->GetDouble(), 3.0 / 2.072);

    // Film values: at least 0.0001, then custom; the stored value again
    // changes nothing.
    camera->SetApertureFormat(7);
    // Format 7 is set again before each of these writes, so the fall back to custom is seen for
    // each setter separately and not inherited from the one before.
    camera->SetApertureWidth(0.0);
    EXPECT_EQ(camera->GetApertureWidth(), 0.0001);
    EXPECT_EQ(camera->GetApertureFormat(), 0);
    EXPECT_EQ(ratio->GetDouble(), 0.0001 / 0.732);
    camera->SetApertureFormat(7);
    camera->SetApertureHeight(-1.0);
    EXPECT_EQ(camera->GetApertureHeight(), 0.0001);
    camera->SetApertureFormat(7);
    camera->SetSqueezeRatio(1.25);
    EXPECT_EQ(camera->GetSqueezeRatio(), 1.25);
    EXPECT_EQ(camera->GetApertureFormat(), 0);
    camera->SetApertureFormat(7);
    // These are exactly the numbers of format 7. Each setter compares with the stored value first,
    // so the preset survives all three calls.
    camera->SetApertureWidth(0.864);
    camera->SetApertureHeight(0.732);
    camera->SetSqueezeRatio(2.0);
    EXPECT_EQ(camera->GetApertureFormat(), 7);
}

TEST_F(YMoxCameraLens, NotANumberChangesNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN compares false with everything, so it can slip through a clamp written with plain
    // comparisons. Each setter that takes part in a rule is called with it, the aspect call once
    // per size argument.
    const std::function<void()> calls[] = {
        [&] { camera->SetPixelRatio(nan); },
        [&] { camera->SetNearPlane(nan); },
        [&] { camera->SetFarPlane(nan); },
        [&] { camera->SetAspect(eMoxResolutionWindowSize, nan, 10.0); },
        [&] { camera->SetAspect(eMoxResolutionFixedResolution, 10.0, nan); },
        [&] { camera->SetApertureWidth(nan); },
        [&] { camera->SetApertureHeight(nan); },
        [&] { camera->SetSqueezeRatio(nan); },
        [&] { camera->SetFocalLengthFromFieldOfView(nan); },
    };
    // Both formats start off custom, so a setter that kept the old number but still reset the
    // format would show in the snapshot.
    camera->SetFormat(5);
    camera->SetApertureFormat(7);
    const std::vector<double> before = Snapshot(camera);
    for (size_t i = 0; i < std::size(calls); ++i) {
        calls[i]();
        // The same snapshot serves all calls, so after a first failure the later ones may fail
        // too; the lowest index names the culprit. A stored NaN is caught as well, because it does
        // not equal itself.
        EXPECT_EQ(Snapshot(camera), before) << "call " << i;
    }
}

} // namespace
