#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/surface/YGeometryMath.h"

namespace {

::testing::AssertionResult RowIs(const YMathMatrix& m, int r, double x, double y, double z, double w)
{
    const double want[4] = {x, y, z, w};
    for (int c = 0; c < 4; ++c)
        if (!(std::fabs(m.m[r][c] - want[c]) <= 1e-12))
            return ::testing::AssertionFailure() << "row " << r << " col " << c << ": " << m.m[r][c];
    return ::testing::AssertionSuccess();
}

TEST(YGeometryMathTest, TriangulatesEachPolygonIntoNMinusTwoTrianglesMeetingInTheMiddle)
{
    struct Case {
        int32_t n;
        std::vector<int32_t> triangles;
    };
    const Case cases[] = {
        {2, {0, 1, 2}},
        {3, {0, 1, 2}},
        {4, {0, 1, 2, 2, 3, 0}},
        {5, {0, 1, 2, 2, 3, 0, 0, 3, 4}},
        {6, {0, 1, 2, 2, 3, 0, 0, 3, 5, 3, 4, 5}},
        {7, {0, 1, 2, 2, 3, 0, 0, 3, 6, 3, 4, 6, 6, 4, 5}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(TriangulatedIndexCount(c.n), static_cast<int32_t>(c.triangles.size())) << c.n;
        std::vector<int32_t> got(c.triangles.size() + 1, -7);    // one guard entry past the end
        TriangulatePolygonIndices(got.data(), c.n);
        EXPECT_EQ(got.back(), -7) << c.n;
        got.pop_back();
        EXPECT_EQ(got, c.triangles) << c.n;
    }
}

TEST(YGeometryMathTest, LargePolygonsUseEveryEdgeOnceAndKeepTheCyclicOrder)
{
    for (int32_t n : {8, 9, 200, 201}) {
        std::vector<int32_t> t(TriangulatedIndexCount(n) + 1, -7);
        TriangulatePolygonIndices(t.data(), n);
        ASSERT_EQ(t.back(), -7) << n;
        // Each triangle (a, b, c) is a cyclic rotation of an increasing
        // triple, and the polygon's boundary edges each appear exactly once.
        std::vector<int> boundary(n, 0);
        for (int32_t k = 0; k + 2 < static_cast<int32_t>(t.size()); k += 3) {
            const int32_t a = t[k], b = t[k + 1], c = t[k + 2];
            const int ascents = (a < b) + (b < c) + (c < a);
            EXPECT_EQ(ascents, 2) << n << " at " << k;
            for (auto [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}})
                if ((p + 1) % n == q)
                    ++boundary[p];
        }
        for (int32_t v = 0; v < n; ++v)
            EXPECT_EQ(boundary[v], 1) << n << " edge " << v;
    }
}

TEST(YGeometryMathTest, FitsARectangleInsideOrOverAViewport)
{
    struct Case {
        bool centre, fit, keepAspect, contain;
        YViewRect expected;
    };
    const YViewRect viewport{10, 20, 100, 100};
    const Case cases[] = {
        {true, true, true, true, {10, 45, 100, 50}},     // contain
        {true, true, true, false, {-40, 20, 200, 100}},  // cover
        {false, true, true, true, {10, 20, 100, 50}},    // not centred
        {true, true, false, true, {10, 20, 100, 100}},   // fit without aspect: the viewport
        {true, false, true, true, {-40, 20, 200, 100}},  // no fit: the size stays
        {false, false, true, true, {10, 20, 200, 100}},
    };
    for (const Case& c : cases) {
        const YViewRect r = FitRectToViewport(200, 100, viewport, c.centre, c.fit, c.keepAspect, c.contain);
        EXPECT_DOUBLE_EQ(r.x, c.expected.x);
        EXPECT_DOUBLE_EQ(r.y, c.expected.y);
        EXPECT_DOUBLE_EQ(r.width, c.expected.width);
        EXPECT_DOUBLE_EQ(r.height, c.expected.height);
    }
    // A tall rectangle against a wide viewport takes the other branch of each.
    const YViewRect wide{0, 0, 200, 100};
    const YViewRect in = FitRectToViewport(50, 100, wide, false, true, true, true);
    EXPECT_DOUBLE_EQ(in.width, 50);
    EXPECT_DOUBLE_EQ(in.height, 100);
    const YViewRect over = FitRectToViewport(50, 100, wide, false, true, true, false);
    EXPECT_DOUBLE_EQ(over.width, 200);
    EXPECT_DOUBLE_EQ(over.height, 400);
}

TEST(YGeometryMathTest, MultiplyRotation3AppliesLeftFirstAndClearsTheRest)
{
    YMathMatrix right, left, out;
    MatrixSetRotation(right, 0, 0, 90);    // X axis -> Y axis
    MatrixSetRotation(left, 90, 0, 0);     // Y axis -> Z axis
    for (int i = 0; i < 16; ++i)
        out.Buffer()[i] = 9.0;
    MultiplyRotation3(out, right, left);
    EXPECT_TRUE(RowIs(out, 0, 0, 1, 0, 0));    // left first: X stays, then X -> Y
    EXPECT_TRUE(RowIs(out, 1, 0, 0, 1, 0));    // Y -> Z, which Z keeps
    EXPECT_TRUE(RowIs(out, 3, 0, 0, 0, 1));
    YMathMatrix expected;
    MatrixMult33(expected, right, left);
    EXPECT_EQ(MatrixCompare(out, expected, 1e-12), 0);
}

TEST(YGeometryMathTest, LookAtMatrixAndBack)
{
    YMathMatrix m;
    LookAtMatrix(m, YMathVector3(0, 0, 0), YMathVector3(1, 0, 0), 0, YMathVector3(0, 1, 0));
    EXPECT_EQ(MatrixCompare(m, YMathMatrix(), 1e-12), 0);

    LookAtMatrix(m, YMathVector3(0, 0, 0), YMathVector3(1, 0, 0), 90, YMathVector3(0, 1, 0));
    EXPECT_TRUE(RowIs(m, 0, 1, 0, 0, 0));
    EXPECT_TRUE(RowIs(m, 1, 0, 0, 1, 0));
    EXPECT_TRUE(RowIs(m, 2, 0, -1, 0, 0));
    YLookAt back = LookAtFromMatrix(m);
    EXPECT_NEAR(back.roll, 90, 1e-9);
    EXPECT_NEAR(back.target.x, 1, 1e-12);
    EXPECT_NEAR(back.eye.x, 0, 1e-12);

    // Off the origin with an unnormalised direction, a long up vector and a
    // roll: eye, target direction and roll come back, the rows orthonormal.
    const YMathVector3 eye(1, 2, 3), target(4, 6, 3);
    LookAtMatrix(m, eye, target, 30, YMathVector3(0, 2, 0));
    back = LookAtFromMatrix(m);
    EXPECT_NEAR(back.eye.y, 2, 1e-12);
    EXPECT_NEAR(back.target.x, 1 + 0.6, 1e-12);
    EXPECT_NEAR(back.target.y, 2 + 0.8, 1e-12);
    EXPECT_NEAR(back.roll, 30, 1e-9);
    YMathMatrix gram;
    MatrixMultiply33(gram, m, m);    // m * m^T
    EXPECT_EQ(MatrixCompare(gram, YMathMatrix(), 1e-12), 0);

    // Target at the eye: zero rows, no division by zero.
    LookAtMatrix(m, eye, eye, 0, YMathVector3(0, 1, 0));
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(RowIs(m, r, 0, 0, 0, 0)) << r;
    EXPECT_TRUE(RowIs(m, 3, 1, 2, 3, 1));
}

TEST(YGeometryMathTest, LookAtFromMatrixTakesBothGimbalBranches)
{
    const double a = 30 * kYRadiansPerDegree, b = 40 * kYRadiansPerDegree;
    YMathMatrix up;    // row 0 along +Z: roll from row 2
    up.m[0][0] = 0, up.m[0][2] = 1;
    up.m[2][0] = -std::cos(a), up.m[2][1] = -std::sin(a), up.m[2][2] = 0;
    EXPECT_NEAR(LookAtFromMatrix(up).roll, 30, 1e-9);
    YMathMatrix down;    // row 0 along -Z: roll from row 1
    down.m[0][0] = 0, down.m[0][2] = -1;
    down.m[1][0] = std::sin(b), down.m[1][1] = std::cos(b);
    EXPECT_NEAR(LookAtFromMatrix(down).roll, 40, 1e-9);
}

} // namespace
