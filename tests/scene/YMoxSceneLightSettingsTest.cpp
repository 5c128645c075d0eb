/*
 * Checks the light settings object through its setters and getters: the starting values, the
 * limits the setters apply and the list of shadow planes. Fog start and end bound each other, so
 * each setter clamps against the other value as stored at that moment, and the order of calls
 * decides the result. Planes are copied in and read back by index, where a bad index gives null.
 * Each test builds its own settings, so no state passes between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/YMoxSceneLightSettings.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(YMoxSceneLightSettings, StartsWithTheDefaults)
{
    YMoxSceneLightSettings settings;
    EXPECT_EQ(settings.GetAmbientColor(), YMoxColor(0.4, 0.4, 0.4, 0.0));
    EXPECT_FALSE(settings.GetFogEnable());
    EXPECT_EQ(settings.GetFogColor(), YMoxColor(1.0, 1.0, 1.0, 0.0));
    EXPECT_EQ(settings.GetFogMode(), 0);
    EXPECT_EQ(settings.GetFogStart(), 0.3);
    EXPECT_EQ(settings.GetFogEnd(), 1000.0);
    EXPECT_EQ(settings.GetFogDensity(), 0.002);
    EXPECT_FALSE(settings.GetShadowEnable());
    EXPECT_EQ(settings.GetShadowIntensity(), 0.0);
    EXPECT_EQ(settings.GetShadowPlaneCount(), 0);
}

TEST(YMoxSceneLightSettings, FogRangeIsClampedAgainstTheStoredBound)
{
    struct Case {
        double end;   // set first (NaN: left alone)
        double start; // then
        double wantStart;
        double wantEnd;
    };
    const Case cases[] = {
        {kNaN, 5000.0, 1000.0, 1000.0}, // start beyond the end
        {kNaN, -1.0, 0.0, 1000.0},
        {kNaN, kNaN, 0.0, 1000.0},      // start not a number
        {kNaN, 1000.0, 1000.0, 1000.0}, // the bound itself
        {2000.0, 1500.0, 1500.0, 2000.0},
        {0.1, kNaN, 0.3, 0.3},          // end before the start
    };
    for (const Case& c : cases) {
        YMoxSceneLightSettings settings;
        if (!std::isnan(c.end))
            settings.SetFogEnd(c.end);
        // With no end given the start is always an input, NaN included. With an end given, a NaN
        // start means the default 0.3 stays, so the last row sets only the end: 0.1 lies below 0.3
        // and becomes 0.3.
        if (!std::isnan(c.start) || std::isnan(c.end))
            settings.SetFogStart(c.start);
        EXPECT_EQ(settings.GetFogStart(), c.wantStart) << c.end << " " << c.start;
        EXPECT_EQ(settings.GetFogEnd(), c.wantEnd) << c.end << " " << c.start;
    }
    // Raising the start before the end stops it at the old end.
    YMoxSceneLightSettings settings;
    settings.SetFogStart(1500.0);
    settings.SetFogEnd(2000.0);
    EXPECT_EQ(settings.GetFogStart(), 1000.0);
    // Not a number falls to the lower bound, here the stored start of 1000, and not back to the
    // previous end of 2000.
    settings.SetFogEnd(kNaN);
    EXPECT_EQ(settings.GetFogEnd(), 1000.0);
}

TEST(YMoxSceneLightSettings, ShadowIntensityIsClampedAndColoursToo)
{
    const double in[] = {-5.0, kNaN, 450.0, 300.0, 12.5};
    const double out[] = {0.0, 0.0, 300.0, 300.0, 12.5};
    YMoxSceneLightSettings settings;
    for (size_t i = 0; i < std::size(in); ++i) {
        settings.SetShadowIntensity(in[i]);
        EXPECT_EQ(settings.GetShadowIntensity(), out[i]) << in[i];
    }
    // Each channel is clamped to 0..1 on its own: 1.5 becomes 1, -1 becomes 0, and the two values
    // in range stay.
    settings.SetAmbientColor(YMoxColor(1.5, 0.25, -1.0, 0.5));
    EXPECT_EQ(settings.GetAmbientColor(), YMoxColor(1.0, 0.25, 0.0, 0.5));
    // Plain values are taken unchanged.
    settings.SetFogMode(-7);
    settings.SetFogDensity(-3.0);
    EXPECT_EQ(settings.GetFogMode(), -7);
    EXPECT_EQ(settings.GetFogDensity(), -3.0);
}

TEST(YMoxSceneLightSettings, PlanesAreCopiedAndIndexedSafely)
{
    YMoxSceneLightSettings settings;
    EXPECT_EQ(settings.GetShadowPlane(0), nullptr);
    EXPECT_STREQ(settings.GetLastErrorString(), "Index out of range.");
    EXPECT_EQ(settings.GetLastErrorID(), YMoxSceneLightSettings::eIndexOutOfRange);

    YMoxShadowPlane plane;
    EXPECT_TRUE(plane.enabled);
    EXPECT_EQ(plane.origin, YVector4(0.0, 0.0, 0.0, 0.0));
    EXPECT_EQ(plane.normal, YVector4(0.0, 1.0, 0.0, 0.0));
    settings.AddShadowPlane(plane);
    // Changing the local plane after adding it must not reach entry 0, which is still expected to
    // be enabled below.
    plane.enabled = false;
    plane.origin = YVector4(1.0, 2.0, 3.0, 0.0);
    settings.AddShadowPlane(plane);
    ASSERT_EQ(settings.GetShadowPlaneCount(), 2);
    EXPECT_TRUE(settings.GetShadowPlane(0)->enabled);
    EXPECT_EQ(settings.GetShadowPlane(1)->origin, YVector4(1.0, 2.0, 3.0, 0.0));
    EXPECT_EQ(settings.GetShadowPlane(-1), nullptr);
    EXPECT_EQ(settings.GetShadowPlane(2), nullptr);

    YMoxSceneLightSettings copy;
    // A plane already in the target shows that Assign replaces the list: the count ends at 2, not
    // 3.
    copy.AddShadowPlane(YMoxShadowPlane());
    // The end is raised first; otherwise the start would stop at the default end of 1000.
    settings.SetFogEnd(2000.0);
    settings.SetFogStart(1500.0);
    settings.SetShadowIntensity(7.0);
    copy.Assign(settings);
    EXPECT_EQ(copy.GetShadowPlaneCount(), 2);
    EXPECT_FALSE(copy.GetShadowPlane(1)->enabled);
    EXPECT_EQ(copy.GetFogStart(), 1500.0);
    EXPECT_EQ(copy.GetFogEnd(), 2000.0);
    EXPECT_EQ(copy.GetShadowIntensity(), 7.0);

    settings.ResetToDefaults();
    EXPECT_EQ(settings.GetShadowPlaneCount(), 0);
    EXPECT_EQ(settings.GetFogEnd(), 1000.0);
}

} // namespace
