// Patches: defaults, basis texts, counts and types from files that would
// overflow or name no basis, and copies.
#include <gtest/gtest.h>

#include "geometry/YMoxPatch.h"
#include "scene/YMoxObjectManager.h"

namespace {

// The patch is built on the manager's address, so the manager comes first among the members and is
// destroyed last.
class YMoxPatchTest : public ::testing::Test {
protected:
    YMoxObjectManager manager;
    YMoxPatch patch{&manager};
};

TEST_F(YMoxPatchTest, DefaultsTextsAndControlPointGrid)
{
    EXPECT_EQ(patch.GetAttributeType(), eMoxAttributePatch);
    EXPECT_STREQ(patch.GetTypeName().Buffer(), "Patch");
    EXPECT_EQ(patch.GetTypeFlags().GetCount(), 0);
    EXPECT_EQ(patch.GetUType(), YMoxPatch::eLinear);
    EXPECT_EQ(patch.GetVType(), YMoxPatch::eLinear);
    EXPECT_EQ(patch.GetUCount(), 0);
    EXPECT_EQ(patch.GetSurfaceMode(), 4);
    const char* const texts[] = {"Bezier", "BezierQuadric", "Cardinal", "BSpline", "Linear"};
    // A basis type's number is its index in this list; 5, the first number past it, answers null.
    for (int type = 0; type < 5; ++type)
        EXPECT_STREQ(YMoxPatch::GetBasisText(type), texts[type]);
    EXPECT_EQ(YMoxPatch::GetBasisText(5), nullptr);

    ASSERT_TRUE(patch.InitControlPoints(4, YMoxPatch::eBezier, 4, YMoxPatch::eBezier));
    EXPECT_EQ(patch.GetControlPointsCount(), 16);
    // A 4 x 4 grid ends at index 15. New points are zero in all four components, the weight
    // included.
    EXPECT_EQ(patch.GetControlPoints()[15], YVector4(0, 0, 0, 0));
    EXPECT_STREQ(YMoxPatch::GetBasisText(patch.GetVType()), "Bezier");
    ASSERT_NE(dynamic_cast<YMoxPatch*>(manager.CreatePatch()), nullptr);
}

TEST_F(YMoxPatchTest, RefusesCountsAndTypesFromBadFiles)
{
    // The 2 x 3 grid gives six points that each refused call below must keep.
    ASSERT_TRUE(patch.InitControlPoints(2, YMoxPatch::eCardinal, 3, YMoxPatch::eBSpline));
    struct Row {
        const char* what;
        int uCount, uType, vCount, vType;
    };
    // Each row breaks one rule. The type rows use a valid 1 x 1 grid, so only the type can be
    // refused; 5 and -1 lie just outside the five basis types.
    const Row rows[] = {
        {"negative counts", -2, 0, -2, 0},   // their product is positive
        {"U x V past int", 65537, 0, 65536, 0}, // wraps to 65536 in an int
        {"unknown U type", 1, 5, 1, 0},
        {"negative V type", 1, 0, 1, -1},
    };
    for (const Row& row : rows) {
        // The patch is reused, so an error left by the row before must not answer for this one.
        patch.GetError().ClearLastError();
        EXPECT_FALSE(patch.InitControlPoints(row.uCount, row.uType, row.vCount, row.vType)) << row.what;
        EXPECT_EQ(patch.GetLastErrorID(), YMoxGeometry::eParameterOutOfRange) << row.what;
        // Counts, types and points are checked after each refusal, since a half-applied call would
        // leave a grid that no longer matches its counts.
        EXPECT_EQ(patch.GetControlPointsCount(), 6) << row.what;
        EXPECT_EQ(patch.GetUType(), YMoxPatch::eCardinal) << row.what;
        EXPECT_EQ(patch.GetVCount(), 3) << row.what;
    }
}

TEST_F(YMoxPatchTest, CopiesEveryValueAndCopyingOntoItselfChangesNothing)
{
    // U and V get different values, and the capped pairs are opposite, so a copy that mixed up
    // directions or ends would fail.
    ASSERT_TRUE(patch.InitControlPoints(2, YMoxPatch::eBezierQuadric, 3, YMoxPatch::eBSpline));
    patch.SetStep(4, 5);
    patch.SetClosed(true, false);
    patch.SetUCapped(false, true);
    patch.SetVCapped(true, false);
    patch.SetSurfaceMode(2);
    patch.GetControlPoints()[5] = YVector4(1, 2, 3, 1);

    YMoxPatch copy(&manager);
    EXPECT_EQ(&copy.Copy(patch), &copy);
    EXPECT_EQ(copy.GetUType(), YMoxPatch::eBezierQuadric);
    EXPECT_EQ(copy.GetVType(), YMoxPatch::eBSpline);
    EXPECT_EQ(copy.GetVCount(), 3);
    EXPECT_EQ(copy.GetUStep(), 4);
    EXPECT_EQ(copy.GetVStep(), 5);
    EXPECT_TRUE(copy.GetUClosed());
    EXPECT_FALSE(copy.GetVClosed());
    // Index 0 is the first argument of SetUCapped and index 1 the second.
    EXPECT_FALSE(copy.GetUCapped(0));
    EXPECT_TRUE(copy.GetUCapped(1));
    EXPECT_TRUE(copy.GetVCapped(0));
    EXPECT_FALSE(copy.GetVCapped(1));
    // There are two ends per direction; index 2 answers false and does not read past them.
    EXPECT_FALSE(copy.GetVCapped(2));
    EXPECT_EQ(copy.GetSurfaceMode(), 2);
    // The copy has its own point array, so later edits of one patch do not reach the other.
    EXPECT_NE(copy.GetControlPoints(), patch.GetControlPoints());
    EXPECT_EQ(copy.GetControlPoints()[5], YVector4(1, 2, 3, 1));

    patch.Copy(patch);
    // Six points and the last one's value must remain: a Copy that emptied the target first would
    // wipe its own source here.
    EXPECT_EQ(patch.GetControlPointsCount(), 6);
    EXPECT_EQ(patch.GetUStep(), 4);
    EXPECT_TRUE(patch.GetUCapped(1));
    EXPECT_EQ(patch.GetControlPoints()[5], YVector4(1, 2, 3, 1));
}

} // namespace
