// Nurbs: knot counts by form, knot arrays that always match them (orders
// set late resize them; the reader's setters refuse any other length),
// counts and orders from files that would overflow, and copies that own
// their arrays.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "geometry/YMoxNurb.h"
#include "scene/YMoxObjectManager.h"

namespace {

// Each test gets its own manager and nurb, because gtest builds a new fixture object per test, so
// orders, counts and arrays set in one test do not reach the next.
class YMoxNurbTest : public ::testing::Test {
protected:
    // Declared before the nurb, so it is built first and destroyed last; the nurb is constructed
    // with its address.
    YMoxObjectManager manager;
    YMoxNurb nurb{&manager};
};

TEST_F(YMoxNurbTest, KnotCountsByForm)
{
    struct Row {
        int order, count, form, knots;
    };
    // An open direction has count + order knots, 6 + 4 = 10. Periodic and closed directions have
    // count + 2 * order - 1, 5 + 8 - 1 = 12. Form 7 is none of the named forms and counts as open
    // does, 5 + 3 = 8. With order 0 the periodic rule gives one knot fewer than points, 5 + 0 - 1
    // = 4.
    const Row rows[] = {
        {4, 6, YMoxNurb::eOpen, 10},  {4, 5, YMoxNurb::ePeriodic, 12}, {4, 5, YMoxNurb::eClosed, 12},
        {3, 5, 7, 8},                 {0, 5, YMoxNurb::ePeriodic, 4},  {0, 5, YMoxNurb::eOpen, 5},
    };
    for (const Row& row : rows) {
        // Labels a failure with form and order in one number: form 7 with order 3 reads 703.
        SCOPED_TRACE(row.form * 100 + row.order);
        // One nurb serves all rows. Reset drops the knot arrays of the row before, so SetOrder
        // does not work on leftovers.
        nurb.Reset();
        ASSERT_TRUE(nurb.SetOrder(row.order, row.order));
        // V stays at two points and open form in each row, so its knot count follows the order
        // alone, 2 + order, and a mix-up of U and V shows.
        ASSERT_TRUE(nurb.InitControlPoints(row.count, row.form, 2, YMoxNurb::eOpen));
        EXPECT_EQ(nurb.GetUKnotCount(), row.knots);
        EXPECT_EQ(nurb.GetVKnotCount(), 2 + row.order);
        // The arrays are exactly that long: a write to the last entry stays
        // inside (the sanitizer checks), one more is refused by the setter.
        nurb.GetUKnotVector()[row.knots - 1] = 1.0;
        // One entry longer than the row needs, so the refused call below still has that many real
        // values behind its pointer and only the length is wrong.
        const std::vector<double> knots(static_cast<size_t>(row.knots) + 1, 0.5);
        EXPECT_TRUE(nurb.SetUKnotVector(knots.data(), row.knots));
        EXPECT_FALSE(nurb.SetUKnotVector(knots.data(), row.knots + 1));
    }

    // The worked example: 6 x 5 points, U open, V periodic, order 4.
    nurb.Reset();
    ASSERT_TRUE(nurb.SetOrder(4, 4));
    ASSERT_TRUE(nurb.InitControlPoints(6, YMoxNurb::eOpen, 5, YMoxNurb::ePeriodic));
    EXPECT_EQ(nurb.GetUKnotCount(), 10);
    EXPECT_EQ(nurb.GetVKnotCount(), 12);
    EXPECT_EQ(nurb.GetControlPointsCount(), 30);
    // InitControlPoints also makes one multiplicity per control point in each direction and sets
    // it to 1.
    EXPECT_EQ(std::vector<int>(nurb.GetUMultiplicityVector(), nurb.GetUMultiplicityVector() + 6), std::vector<int>(6, 1));
    EXPECT_EQ(std::vector<int>(nurb.GetVMultiplicityVector(), nurb.GetVMultiplicityVector() + 5), std::vector<int>(5, 1));
}

// SetOrder has to recompute both knot counts once points exist, since a reader may meet the counts
// before the orders.
TEST_F(YMoxNurbTest, AnOrderSetAfterTheControlPointsResizesTheKnots)
{
    ASSERT_TRUE(nurb.InitControlPoints(6, YMoxNurb::eOpen, 5, YMoxNurb::ePeriodic));
    // No order has been set, so the rules run with order 0: 6 + 0 for the open U and 5 + 0 - 1 for
    // the periodic V.
    EXPECT_EQ(nurb.GetUKnotCount(), 6);
    EXPECT_EQ(nurb.GetVKnotCount(), 4);
    ASSERT_TRUE(nurb.SetOrder(4, 4));
    ASSERT_EQ(nurb.GetUKnotCount(), 10);
    ASSERT_EQ(nurb.GetVKnotCount(), 12);
    // These loops write past the former lengths of 6 and 4, so a count that grew without its array
    // would be an overrun here.
    for (int i = 0; i < 10; ++i)
        nurb.GetUKnotVector()[i] = i;
    for (int i = 0; i < 12; ++i)
        nurb.GetVKnotVector()[i] = i;
    // A copy reads knot-count entries of each array.
    YMoxNurb copy(&manager);
    copy.Copy(nurb);
    // Entry 11 is the last of the twelve and lies beyond the first V array of four, so it shows
    // that the copy took the resized array in full.
    EXPECT_EQ(copy.GetVKnotVector()[11], 11.0);
}

TEST_F(YMoxNurbTest, RefusesCountsOrdersAndArraysFromBadFiles)
{
    // Sets up the state that each refusal must leave alone: U has 0 + 2 * 1 - 1 = 1 knot, V has 3
    // + 1 = 4 knots and three multiplicities. U sits at the edge, because order 0 would give it -1
    // knots.
    ASSERT_TRUE(nurb.SetOrder(1, 1));
    ASSERT_TRUE(nurb.InitControlPoints(0, YMoxNurb::ePeriodic, 3, YMoxNurb::eOpen));
    ASSERT_EQ(nurb.GetUKnotCount(), 1);
    // Sixteen entries are more than any row asks for, so a setter that took a wrong length would
    // still read inside the array and fail the check, not crash.
    const std::vector<double> knots(16, 0.0);
    const std::vector<int> multiplicities(16, 1);
    struct Row {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers. They share one
        // signature and leave unnamed the arguments they do not use.
        bool (*call)(YMoxNurb&, const double*, const int*);
        int code;
    };
    // Code 0 goes with a refused count, order or length, code 1 with a null pointer. The null rows
    // pass the right length, 1 knot and 3 multiplicities, so the pointer is their only error.
    // INT_MAX x 1 still fits an int as a point count; adding the order of 1 is what goes past it.
    const Row rows[] = {
        // Two negative counts multiply to one point.
        {"negative counts", [](YMoxNurb& n, const double*, const int*) { return n.InitControlPoints(-1, 2, -1, 2); }, 0},
        // 65537 x 65536 wraps to 65536 in an int.
        {"U x V past int", [](YMoxNurb& n, const double*, const int*) { return n.InitControlPoints(65537, 2, 65536, 2); }, 0},
        {"count past int with the order", [](YMoxNurb& n, const double*, const int*) { return n.InitControlPoints(INT_MAX, 2, 1, 2); }, 0},
        {"negative order", [](YMoxNurb& n, const double*, const int*) { return n.SetOrder(-1, 1); }, 0},
        {"order too high", [](YMoxNurb& n, const double*, const int*) { return n.SetOrder(1, YMoxNurb::kMaxOrder + 1); }, 0},
        {"order giving -1 knots", [](YMoxNurb& n, const double*, const int*) { return n.SetOrder(0, 1); }, 0},
        {"more knots than the order gives", [](YMoxNurb& n, const double* k, const int*) { return n.SetUKnotVector(k, 2); }, 0},
        {"fewer knots", [](YMoxNurb& n, const double* k, const int*) { return n.SetVKnotVector(k, 3); }, 0},
        {"null knots", [](YMoxNurb& n, const double*, const int*) { return n.SetUKnotVector(nullptr, 1); }, 1},
        {"multiplicities of another count", [](YMoxNurb& n, const double*, const int* m) { return n.SetVMultiplicityVector(m, 4); }, 0},
        {"null multiplicities", [](YMoxNurb& n, const double*, const int*) { return n.SetVMultiplicityVector(nullptr, 3); }, 1},
    };
    for (const Row& row : rows) {
        // Cleared for each row, so that the code checked below comes from this call and not from
        // the row before.
        nurb.GetError().ClearLastError();
        EXPECT_FALSE(row.call(nurb, knots.data(), multiplicities.data())) << row.what;
        EXPECT_EQ(nurb.GetLastErrorID(), row.code) << row.what;
        // The rows share one nurb, so a call that stored part of its arguments before refusing
        // would show here. The order giving -1 knots, for instance, must not leave U at order 0.
        EXPECT_EQ(nurb.GetUOrder(), 1) << row.what;
        EXPECT_EQ(nurb.GetUCount(), 0) << row.what;
        EXPECT_EQ(nurb.GetVCount(), 3) << row.what;
        EXPECT_EQ(nurb.GetControlPointsCount(), 0) << row.what;
    }
    // Null is accepted when the length is 0 and U really has no points: there is nothing to read.
    EXPECT_TRUE(nurb.SetUMultiplicityVector(nullptr, 0));

    // A knot count of -1 is refused before the arrays are made, and before
    // InitControlPoints no setter writes.
    YMoxNurb fresh(&manager);
    EXPECT_FALSE(fresh.SetUKnotVector(knots.data(), 0));
    // With no order set, a periodic direction without points needs 0 + 0 - 1 = -1 knots.
    EXPECT_FALSE(fresh.InitControlPoints(0, YMoxNurb::ePeriodic, 1, YMoxNurb::eOpen));
    EXPECT_EQ(fresh.GetUKnotVector(), nullptr);
}

TEST_F(YMoxNurbTest, CopiesOwnTheirArraysAndResetFreesThem)
{
    ASSERT_TRUE(nurb.SetOrder(2, 3));
    nurb.SetStep(5, 6);
    nurb.SetSurfaceMode(1);
    nurb.SetApplyFlipUV(true);
    // U gets 2 + 2 = 4 knots and V gets 3 + 2 * 3 - 1 = 8. The two directions differ in order,
    // count, form and step, so a copy that swapped them would fail.
    ASSERT_TRUE(nurb.InitControlPoints(2, YMoxNurb::eOpen, 3, YMoxNurb::eClosed));
    const double uKnots[] = {0, 0, 1, 1};
    const int vMultiplicities[] = {3, 1, 3};
    ASSERT_TRUE(nurb.SetUKnotVector(uKnots, 4));
    ASSERT_TRUE(nurb.SetVMultiplicityVector(vMultiplicities, 3));
    // The last of the 2 x 3 points.
    nurb.GetControlPoints()[5] = YVector4(1, 2, 3, 0.5);

    YMoxNurb copy(&manager);
    EXPECT_EQ(&copy.Copy(nurb), &copy);
    EXPECT_NE(copy.GetUKnotVector(), nurb.GetUKnotVector());
    EXPECT_NE(copy.GetVMultiplicityVector(), nurb.GetVMultiplicityVector());
    // The source is changed after the copy was taken; an array shared between the two would carry
    // the 7 and the 9 into the copy.
    nurb.GetUKnotVector()[2] = 7.0;
    nurb.GetVMultiplicityVector()[0] = 9;
    EXPECT_EQ(std::vector<double>(copy.GetUKnotVector(), copy.GetUKnotVector() + 4), std::vector<double>(uKnots, uKnots + 4));
    EXPECT_EQ(copy.GetVMultiplicityVector()[0], 3);
    EXPECT_EQ(copy.GetVKnotCount(), 3 + 2 * 3 - 1);
    EXPECT_EQ(copy.GetControlPoints()[5], YVector4(1, 2, 3, 0.5));
    EXPECT_EQ(copy.GetUStep(), 5);
    EXPECT_EQ(copy.GetVStep(), 6);
    EXPECT_EQ(copy.GetSurfaceMode(), 1);
    EXPECT_TRUE(copy.GetApplyFlipUV());
    // Only the UV flag was set, so this catches a copy that writes one flip flag into the other.
    EXPECT_FALSE(copy.GetApplyFlipLinks());

    // Onto itself: nothing changes.
    nurb.Copy(nurb);
    // The 7 written above must survive. A Copy that freed its own arrays before reading the source
    // would lose it when both are the same object.
    EXPECT_EQ(nurb.GetUKnotVector()[2], 7.0);
    EXPECT_EQ(nurb.GetControlPointsCount(), 6);

    // Reset frees the knot and multiplicity arrays and puts forms and surface mode back to their
    // defaults.
    nurb.Reset();
    EXPECT_EQ(nurb.GetUKnotVector(), nullptr);
    EXPECT_EQ(nurb.GetVMultiplicityVector(), nullptr);
    EXPECT_EQ(nurb.GetUForm(), YMoxNurb::eOpen);
    EXPECT_EQ(nurb.GetVForm(), YMoxNurb::eOpen);
    EXPECT_EQ(nurb.GetSurfaceMode(), 4);
    // The control points outlive Reset, so callers cannot take an empty grid for granted
    // afterwards.
    EXPECT_EQ(nurb.GetControlPointsCount(), 6);
}

TEST_F(YMoxNurbTest, TypeFormTextsAndTheManagersRecord)
{
    EXPECT_EQ(nurb.GetAttributeType(), eMoxAttributeNurb);
    EXPECT_STREQ(nurb.GetTypeName().Buffer(), "Nurb");
    EXPECT_EQ(nurb.GetTypeFlags().GetCount(), 0);
    const char* const texts[] = {"Periodic", "Closed", "Open"};
    // The text index is the form's number, and an index on either side of 0 to 2 answers null.
    for (int form = 0; form < 3; ++form)
        EXPECT_STREQ(YMoxNurb::GetFormText(form), texts[form]);
    EXPECT_EQ(YMoxNurb::GetFormText(3), nullptr);
    EXPECT_EQ(YMoxNurb::GetFormText(-1), nullptr);
    YMoxNodeAttribute* made = manager.CreateNurb();
    // Asserted, because the static_cast below is valid only if the manager really made a YMoxNurb.
    ASSERT_NE(dynamic_cast<YMoxNurb*>(made), nullptr);
    EXPECT_EQ(static_cast<YMoxNurb*>(made)->GetSurfaceMode(), 4);
}

} // namespace
