/*
 * Checks the two ways a pivot set goes back to defaults, Reset and Clear, and the texts of the
 * rotation orders. Both reset tests first fill a set with values unlike its defaults, so a member
 * left alone can be told from one that was written. The ten vectors are reached by index, which
 * lets one loop fill or check them.
 */
#include <gtest/gtest.h>

#include "scene/node/YMoxPivotSet.h"

namespace {

bool Equal4(const YVector4& v, double x, double y, double z, double w)
{
    return v.x == x && v.y == y && v.z == z && v.w == w;
}

// The ten vectors that reset to (0, 0, 0, 1).
YVector4* PointVectors(YMoxPivotSet& s, int i)
{
    // The order matters: Scribble stores index + 1 in x, so rotationPivotUpdateOffset at index 2
    // gets 3 and scalingPivotUpdateOffset at index 7 gets 8, the numbers the Clear test expects.
    YVector4* all[] = {&s.rotationOffset,  &s.rotationPivot,           &s.rotationPivotUpdateOffset,
                       &s.preRotation,     &s.postRotation,            &s.scalingOffset,
                       &s.scalingPivot,    &s.scalingPivotUpdateOffset, &s.geometricTranslation,
                       &s.geometricRotation};
    return all[i];
}

void Scribble(YMoxPivotSet& s)
{
    for (int i = 0; i < 10; ++i)
        *PointVectors(s, i) = YVector4(i + 1, 2, 3, 4);
    s.geometricScaling = YVector4(5, 6, 7, 8);
    s.rotationOrder = eEulerZYX;
    s.rotationSpaceForLimitOnly = true;
    // The translation lands in row 3, so the tests read 2 from Get(3, 1) and 3 from Get(3, 2).
    MatrixSetTranslation(s.globalMatrix, 1, 2, 3);
    s.globalMatrixValid = true;
    s.state = ePivotActive;
}

TEST(YMoxPivotSet, ResetGivesTheNeutralSetThatIsOff)
{
    YMoxPivotSet fresh;
    YMoxPivotSet reset;
    Scribble(reset);
    reset.Reset();
    // A new set and a reset one must pass the same checks; only their matrices differ, so those
    // are compared after the loop.
    for (YMoxPivotSet* s : {&fresh, &reset}) {
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE(Equal4(*PointVectors(*s, i), 0, 0, 0, 1)) << i;
        EXPECT_TRUE(Equal4(s->geometricScaling, 1, 1, 1, 1));
        EXPECT_EQ(s->rotationOrder, eEulerXYZ);
        EXPECT_FALSE(s->rotationSpaceForLimitOnly);
        EXPECT_FALSE(s->globalMatrixValid);
        EXPECT_EQ(s->state, ePivotReference);
        EXPECT_FALSE(s->IsActive());
    }
    EXPECT_TRUE(fresh.globalMatrix == YMoxXMatrix());
    EXPECT_EQ(reset.globalMatrix.Get(3, 2), 3); // the cached matrix itself stays
}

TEST(YMoxPivotSet, ClearKeepsStateUpdateOffsetsAndCachedMatrix)
{
    YMoxPivotSet s;
    Scribble(s);
    s.Clear();
    EXPECT_EQ(s.rotationOrder, eEulerXYZ);
    EXPECT_FALSE(s.rotationSpaceForLimitOnly);
    // Clear zeroes w as well, where Reset sets it to 1.
    for (const YVector4* v : {&s.preRotation, &s.postRotation, &s.rotationPivot, &s.scalingPivot, &s.rotationOffset,
                              &s.scalingOffset, &s.geometricTranslation, &s.geometricRotation})
        EXPECT_TRUE(Equal4(*v, 0, 0, 0, 0));
    EXPECT_TRUE(Equal4(s.geometricScaling, 1, 1, 1, 1));
    EXPECT_TRUE(Equal4(s.rotationPivotUpdateOffset, 3, 2, 3, 4));
    EXPECT_TRUE(Equal4(s.scalingPivotUpdateOffset, 8, 2, 3, 4));
    EXPECT_TRUE(s.IsActive());
    EXPECT_TRUE(s.globalMatrixValid);
    EXPECT_EQ(s.globalMatrix.Get(3, 1), 2);
}

TEST(YMoxPivotSet, RotationOrderTexts)
{
    const char* const texts[] = {"Euler XYZ", "Euler XZY", "Euler YZX", "Euler YXZ",
                                 "Euler ZXY", "Euler ZYX", "Spheric XYZ"};
    for (int v = 0; v < 7; ++v) {
        ASSERT_NE(GetRotationOrderName(v), nullptr) << v;
        EXPECT_STREQ(GetRotationOrderName(v), texts[v]);
    }
    for (int v : {-1, 7, 12})
        EXPECT_EQ(GetRotationOrderName(v), nullptr) << v;
}

} // namespace
