#include <vector>

#include <gtest/gtest.h>

#include "animation/YFCurveSettings.h"
#include "animation/filters/FilterTestCurves.h"
#include "formats/motion/YMotionKeyCleanUp.h"

using namespace filtertest;

namespace {

// A rotation triple whose X angle wraps from 170 to -170 degrees between
// its second and third keys.
struct Rotation {
    CurvePtr x = MakeSecondsCurve({170.0f, 175.0f, -170.0f});
    CurvePtr y = MakeSecondsCurve({0.0f, 0.0f, 0.0f});
    CurvePtr z = MakeSecondsCurve({0.0f, 0.0f, 0.0f});
};

// Restores the import settings as loaded when a test ends.
class MotionKeyCleanUpTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetImportRotationFilter(2);
        SetImportConstantKeyReducer(true);
    }
};

TEST_F(MotionKeyCleanUpTest, RotationFilterFollowsTheSetting)
{
    struct Case {
        int setting;
        std::vector<float> x; // the X keys after filtering
        bool keysAdded;
    };
    const Case cases[] = {
        {2, {170.0f, 175.0f, 190.0f}, false}, // unroll
        {1, {}, true},                          // gimbal killer: keys in between
        {0, {170.0f, 175.0f, -170.0f}, false}, // none
        {7, {170.0f, 175.0f, -170.0f}, false}, // unknown: none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        SetImportRotationFilter(c.setting);
        Rotation r;
        FilterImportedRotation(r.x.get(), r.y.get(), r.z.get());
        if (c.keysAdded) {
            EXPECT_GT(r.x->KeyGetCount(), 3);
            EXPECT_FLOAT_EQ(Values(*r.x).back(), 190.0f);
        } else {
            EXPECT_EQ(Values(*r.x), c.x);
        }
    }
}

TEST_F(MotionKeyCleanUpTest, TripleWithANullCurveIsLeftAlone)
{
    Rotation r;
    FilterImportedRotation(r.x.get(), nullptr, r.z.get());
    EXPECT_EQ(Values(*r.x), (std::vector<float>{170.0f, 175.0f, -170.0f}));
}

TEST_F(MotionKeyCleanUpTest, ReducerRemovesConstantKeysWhileOn)
{
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        SetImportConstantKeyReducer(on);
        CurvePtr flat = MakeSecondsCurve({1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
        CurvePtr moving = MakeSecondsCurve({0.0f, 1.0f, 2.0f, 3.0f, 4.0f});
        YFCurve* group[] = {flat.get(), nullptr, moving.get()};
        ReduceImportedKeys(group, 3);
        // Each curve on its own: the flat one loses its keys, the moving
        // one keeps all of them.
        EXPECT_EQ(flat->KeyGetCount(), on ? 0 : 5);
        EXPECT_EQ(moving->KeyGetCount(), 5);
    }
}

} // namespace
