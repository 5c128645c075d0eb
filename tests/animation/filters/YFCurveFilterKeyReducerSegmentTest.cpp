#include <gtest/gtest.h>

#include <vector>

#include "animation/filters/YFCurveFilterKeyReducer.h"
#include "FilterTestCurves.h"

using namespace filtertest;

// A segment whose keys all lie at one time has no span: each key is
// measured from the curve's value there, the first key's (its search starts
// there). Key 1 lies 9 from key 0 and 1 from key 2: measured from key 0 it
// is kept.
TEST(YFCurveFilterKeyReducerSegment, KeysAtOneTimeAreMeasuredFromTheFirst)
{
    const int64_t second = YTime::kTicksPerSecond;
    auto c = MakeCurve({{0, 0.0f}, {0, 9.0f}, {0, 10.0f}, {second, 0.0f}}, YFCurveKey::eInterpolationCubic);
    YFCurveFilterKeyReducer f;
    ASSERT_TRUE(f.Apply(*c));
    EXPECT_EQ(Times(*c), (std::vector<int64_t>{0, 0, 0, second}));
    EXPECT_EQ(Values(*c), (std::vector<float>{0.0f, 9.0f, 10.0f, 0.0f}));
}
