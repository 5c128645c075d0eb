/*
 * Converts colours to palette indices and back by arithmetic rather than by searching a table of
 * all entries. GetColorIndex tries the exact matches first, then sends nearly grey colours to the
 * grey ramp, and for the rest picks a hue band from the ratios of the components and adds an
 * offset for brightness and tint. GetColorFromIndex splits an index into the same parts. The two
 * must keep the same layout: tens for the hue, units for shade and tint.
 */
#include "formats/geometry/YMoxDxfColor.h"

namespace dxf {
namespace {

// The hue band of a saturated colour: u is the middle component over the
// largest, t the smallest over the largest. `bands` lists the palette's
// entries from the purest mix down; the first band is the one next to the
// pure secondary colour.
int HueBand(double u, double t, const int (&bands)[5])
{
    // The limits are scaled to the range from t to 1 that u can take, so a pale colour gets the
    // same hue band as its saturated form.
    const double w = 1.0 - t;
    static constexpr double kLimits[4] = {0.875, 0.625, 0.375, 0.125};
    for (int b = 0; b < 4; ++b)
        if (u > t + kLimits[b] * w)
            return bands[b];
    return bands[4];
}

int GreyIndex(double mean)
{
    // The limits lie about halfway between neighbouring greys of GetColorFromIndex: 250 gives 0.33
    // and 251 gives 0.464, so the cut is near 0.4.
    if (mean < 0.4)
        return 250;
    if (mean < 0.53)
        return 251;
    if (mean < 0.66)
        return 252;
    if (mean < 0.8)
        return 253;
    if (mean < 0.93)
        return 254;
    return 255;
}

int ExactIndex(double r, double g, double b)
{
    struct Exact {
        double r, g, b;
        int index;
    };
    static constexpr Exact kExact[] = {
        {1, 0, 0, 1}, {1, 1, 0, 2}, {0, 1, 0, 3}, {0, 1, 1, 4}, {0, 0, 1, 5},
        {1, 0, 1, 6}, {1, 1, 1, 7}, {0.502, 0.502, 0.502, 8}, {0.753, 0.753, 0.753, 9}, {0, 0, 0, 250},
    };
    for (const Exact& e : kExact)
        if (r == e.r && g == e.g && b == e.b)
            return e.index;
    // No palette entry here has index 0, so 0 can mean that nothing matched.
    return 0;
}

} // namespace

int GetColorIndex(const YMoxColor& color)
{
    const double r = color.red, g = color.green, b = color.blue;
    if (const int exact = ExactIndex(r, g, b))
        return exact;
    // The largest component, then which of the other two is the middle one.
    static constexpr int kRedGreen[5] = {50, 40, 30, 20, 10};
    static constexpr int kRedBlue[5] = {210, 220, 230, 240, 10};
    static constexpr int kGreenRed[5] = {50, 60, 70, 80, 90};
    static constexpr int kGreenBlue[5] = {130, 120, 110, 100, 90};
    static constexpr int kBlueRed[5] = {210, 200, 190, 180, 170};
    static constexpr int kBlueGreen[5] = {130, 140, 150, 160, 170};
    double max, mid, min;
    const int(*bands)[5];
    if (r >= g && r >= b) {
        max = r;
        const bool greenMid = g >= b;
        mid = greenMid ? g : b;
        min = greenMid ? b : g;
        bands = greenMid ? &kRedGreen : &kRedBlue;
    } else if (g >= b) {
        max = g;
        const bool redMid = r >= b;
        mid = redMid ? r : b;
        min = redMid ? b : r;
        bands = redMid ? &kGreenRed : &kGreenBlue;
    } else {
        max = b;
        const bool redMid = r >= g;
        mid = redMid ? r : g;
        min = redMid ? g : r;
        bands = redMid ? &kBlueRed : &kBlueGreen;
    }
    // max > 0 here: black matched exactly above, and components are never
    // negative (YMoxColor clamps them).
    const double t = min / max;
    if (t > 0.8)
        return GreyIndex((max + mid + min) / 3.0);
    int index = HueBand(mid / max, t, *bands);
    // Darker colours take a higher even offset. For (0.8, 0.4, 0), u is 0.5 and t is 0, which
    // gives band 30, and the maximum of 0.8 adds 2: index 32.
    index += max > 0.85 ? 0 : max > 0.6 ? 2 : max > 0.4 ? 4 : max > 0.2 ? 6 : 8;
    if (t > 0.2)
        index += 1;
    return index;
}

YMoxColor GetColorFromIndex(int index, const YMoxColor& otherwise)
{
    static constexpr double kPrimaries[7][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1},
                                                {0, 0, 1}, {1, 0, 1}, {1, 1, 1}};
    if (index >= 1 && index <= 7) {
        const double* c = kPrimaries[index - 1];
        return YMoxColor(c[0], c[1], c[2], 1.0);
    }
    if (index == 8 || index == 9) {
        const double grey = index == 8 ? 0.502 : 0.753;
        return YMoxColor(grey, grey, grey, 1.0);
    }
    if (index >= 250 && index <= 255) {
        // Runs from 0.33 at 250 to 1.0 at 255.
        const double grey = (index % 10) * 0.134 + 0.33;
        return YMoxColor(grey, grey, grey, 1.0);
    }
    if (index < 10 || index > 249)
        return otherwise;
    static constexpr double kFalling[8] = {1, 1, 1, 1, 1, 0.75, 0.5, 0.25};
    static constexpr double kRising[8] = {0, 0.25, 0.5, 0.75, 1, 1, 1, 1};
    static constexpr double kShade[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
    const int third = index < 90 ? 0 : index < 170 ? 1 : 2;
    // Each third of the hue circle holds eight steps of ten indices. Index 130 is in third 1 at
    // step 4, where both factors are 1: cyan.
    const int step = (index - 10 - 80 * third) / 10;
    const double f = kFalling[step], u = kRising[step];
    double c[3];
    if (third == 0) {
        c[0] = f, c[1] = u, c[2] = 0;
    } else if (third == 1) {
        c[0] = 0, c[1] = f, c[2] = u;
    } else {
        c[0] = u, c[1] = 0, c[2] = f;
    }
    const double shade = kShade[(index % 10) / 2];
    for (double& v : c) {
        // Odd indices are the paler tint, mixed halfway to white before the shade darkens them; 31
        // gives (1, 0.75, 0.5).
        if (index % 2 == 1)
            v = (v + 1.0) / 2.0;
        v *= shade;
    }
    return YMoxColor(c[0], c[1], c[2], 1.0);
}

} // namespace dxf
