#include <gtest/gtest.h>

#include "formats/geometry/YMoxDxfColor.h"

namespace {

struct ColorToIndex {
    double r, g, b;
    int index;
};

TEST(YMoxDxfColor, QuantisesColoursToThePalette)
{
    const ColorToIndex cases[] = {
        {1, 0, 0, 1},        {1, 1, 0, 2},         {0, 1, 1, 4},       {1, 1, 1, 7},
        {0.502, 0.502, 0.502, 8}, {0.753, 0.753, 0.753, 9}, {0, 0, 0, 250},
        {0.5, 0.5, 0.5, 251},   // grey: mean 0.5
        {1, 0.5, 0, 30},        // red max, green mid, u 0.5: band 0.375, full shade
        {0.5, 0, 0, 14},        // red max, u 0: last band, max 0.5 adds 4
        {1, 0.75, 0.5, 31},     // t 0.5: the tint adds 1
        {0.1, 0.1, 0.1, 250},   // dark grey
        {0.95, 0.95, 0.95, 255},
        {0, 0.9, 0.5, 110},     // green max, blue mid
        {0.3, 0, 1, 180},       // blue max, red mid, u 0.3
        {0, 0.1, 0.15, 148},    // blue max, green mid, max 0.15 adds 8
    };
    for (const ColorToIndex& c : cases)
        EXPECT_EQ(dxf::GetColorIndex(YMoxColor(c.r, c.g, c.b)), c.index) << c.r << " " << c.g << " " << c.b;
}

TEST(YMoxDxfColor, GivesThePaletteColourOfAnIndex)
{
    const ColorToIndex cases[] = {
        {1, 0, 0, 1},          {1, 0.5, 0, 30},      {1, 0.75, 0.5, 31},  {0.65, 0, 0, 12},
        {0.464, 0.464, 0.464, 251}, {0.502, 0.502, 0.502, 8}, {0, 0.65, 0.1625, 102}, {0.33, 0.33, 0.33, 250},
    };
    for (const ColorToIndex& c : cases) {
        const YMoxColor color = dxf::GetColorFromIndex(c.index);
        EXPECT_NEAR(color.red, c.r, 1e-12) << c.index;
        EXPECT_NEAR(color.green, c.g, 1e-12) << c.index;
        EXPECT_NEAR(color.blue, c.b, 1e-12) << c.index;
    }
    for (int outside : {0, 256, -3}) {
        const YMoxColor color = dxf::GetColorFromIndex(outside, YMoxColor(0.25, 0.5, 0.75));
        EXPECT_EQ(color.green, 0.5) << outside;
    }
}

} // namespace
