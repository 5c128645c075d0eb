/*
 * Checks the functions that build frames from triangles and directions, swing a segment to a
 * height, bend a chain of points towards a target, compute a triangle's angle and interpolate
 * between points. Hand-worked cases fix the exact layout of rows and signs, and random inputs test
 * properties such as kept lengths and right-handedness. Degenerate inputs have to give defined,
 * finite results. Matrices are often filled with 9.0 beforehand, so the tests can tell which
 * elements a function leaves alone.
 */
#include "kernel/YFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "support/MatrixChecks.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares the first three columns; the fourth is checked separately where it matters. The default
// tolerance suits expected values written with four digits, such as 0.7071.
void ExpectRow(const YMathMatrix& m, int r, double x, double y, double z, double tol = 1e-4)
{
    EXPECT_NEAR(m.m[r][0], x, tol) << "row " << r;
    EXPECT_NEAR(m.m[r][1], y, tol) << "row " << r;
    EXPECT_NEAR(m.m[r][2], z, tol) << "row " << r;
}

using moxtest::AllFinite;

// Fills the matrix with a marker so that untouched elements show.
YMathMatrix Marked()
{
    YMathMatrix m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m.m[i][j] = 9.0;
    return m;
}

// The chain tests rely on Distance ignoring w: neighbouring points carry different w values and
// must still measure 1 apart.
double Dist(const YVector4& a, const YVector4& b)
{
    return a.Distance(b);
}

} // namespace

TEST(YFrameTriangle, FrameOnRightTriangle)
{
    YMathMatrix m = Marked();
    double area = -1.0, sine = -1.0;
    MatrixFromTriangle(m, area, sine, YMathVector3(0, 0, 0), YMathVector3(1, 0, 0), YMathVector3(0, 1, 0));
    // Row 0 is the unit normal, (1,0,0) x (0,1,0) = (0,0,1). Row 1 points from p0 to the midpoint
    // (0.5, 0.5, 0) of the far side, row 2 is row 0 x row 1, and row 3 is the centroid.
    ExpectRow(m, 0, 0, 0, 1);
    ExpectRow(m, 1, 0.7071, 0.7071, 0);
    ExpectRow(m, 2, -0.7071, 0.7071, 0);
    ExpectRow(m, 3, 1.0 / 3.0, 1.0 / 3.0, 0, 1e-15);
    // The value is the length of the cross product, twice the surface of the triangle: 1.0 here,
    // where the triangle covers 0.5.
    EXPECT_DOUBLE_EQ(area, 1.0);
    EXPECT_DOUBLE_EQ(sine, 1.0);
    // Column 3 is not written.
    EXPECT_EQ(m.m[0][3], 9.0);
    EXPECT_EQ(m.m[3][3], 9.0);
}

TEST(YFrameTriangle, FrameIsRightHandedAndFollowsTheTriangle)
{
    // The fixed seed repeats the same triangles on each run, so a failure can be reproduced.
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> c(-5.0, 5.0);
    for (int n = 0; n < 300; ++n) {
        const YMathVector3 p0(c(rng), c(rng), c(rng)), p1(c(rng), c(rng), c(rng)), p2(c(rng), c(rng), c(rng));
        YMathMatrix m;
        double area, sine;
        MatrixFromTriangle(m, area, sine, p0, p1, p2);
        YMathVector3 e1, e2, mid, toMid, n01;
        Vector3Sub(e1, p1, p0);
        Vector3Sub(e2, p2, p0);
        Vector3Cross(n01, e1, e2);
        ASSERT_NEAR(area, Vector3Length(n01), 1e-12);
        // |e1 x e2| = |e1| |e2| sin, so dividing by both edge lengths leaves the sine of the angle
        // at p0.
        ASSERT_NEAR(sine, Vector3Length(n01) / (Vector3Length(e1) * Vector3Length(e2)), 1e-12);
        ASSERT_TRUE(MatrixIsRightHanded(m));
        // Row 1 points from p0 towards the midpoint of p1 p2.
        Vector3Scale(mid, Vector3Add(mid, p1, p2), 0.5);
        Vector3Sub(toMid, mid, p0);
        Vector3Scale(toMid, toMid, 1.0 / Vector3Length(toMid));
        ExpectRow(m, 1, toMid.x, toMid.y, toMid.z, 1e-9);
    }
}

TEST(YFrameTriangle, DegenerateTrianglesGiveIdentityAndCentroid)
{
    const struct {
        YMathVector3 p0, p1, p2;
    } cases[] = {
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}},   // on one line
        {{3, 3, 3}, {3, 3, 3}, {3, 3, 3}},   // one point
        {{1, 0, 0}, {1, 0, 0}, {4, 0, 0}},   // two coincident
    };
    for (const auto& c : cases) {
        YMathMatrix m = Marked();
        double area = -1.0, sine = -1.0;
        MatrixFromTriangle(m, area, sine, c.p0, c.p1, c.p2);
        // The zeros are compared exactly, and the rotation rows must be exact identity rows, not a
        // normal divided by a tiny length. The centroid is still computed: the last case gives x =
        // (1 + 1 + 4) / 3 = 2.
        EXPECT_EQ(area, 0.0);
        EXPECT_EQ(sine, 0.0);
        ExpectRow(m, 0, 1, 0, 0, 0.0);
        ExpectRow(m, 1, 0, 1, 0, 0.0);
        ExpectRow(m, 2, 0, 0, 1, 0.0);
        ExpectRow(m, 3, (c.p0.x + c.p1.x + c.p2.x) / 3, (c.p0.y + c.p1.y + c.p2.y) / 3,
                  (c.p0.z + c.p1.z + c.p2.z) / 3, 1e-15);
    }
}

TEST(YFrameDirection, FrameFromDirectionAndUp)
{
    YMathMatrix m = Marked();
    // The result is the length of the direction before it is made a unit vector, here 2. Row 0 is
    // that unit direction, row 2 comes from up, and row 1 is row 2 x row 0 = (0,1,0) x (1,0,0) =
    // (0,0,-1).
    EXPECT_DOUBLE_EQ(MatrixFromDirection(m, YMathVector3(2, 0, 0), YMathVector3(0, 1, 0)), 2.0);
    ExpectRow(m, 0, 1, 0, 0, 0.0);
    ExpectRow(m, 1, 0, 0, -1, 0.0);
    ExpectRow(m, 2, 0, 1, 0, 0.0);
    // Only the 3x3 part is written.
    EXPECT_EQ(m.m[3][0], 9.0);
    EXPECT_EQ(m.m[0][3], 9.0);

    // Row 2 is the unit part of up perpendicular to d.
    MatrixFromDirection(m, YMathVector3(0, 0, 3), YMathVector3(1, 5, 7));
    // Taking the part along Z out of up (1,5,7) leaves (1,5,0), whose length is the square root of
    // 26.
    ExpectRow(m, 0, 0, 0, 1, 1e-15);
    ExpectRow(m, 2, 1 / std::sqrt(26.0), 5 / std::sqrt(26.0), 0, 1e-15);
    EXPECT_TRUE(MatrixIsRightHanded(m));
}

TEST(YFrameDirection, ParallelUpOrZeroDirectionGivesIdentity)
{
    const struct {
        YMathVector3 d, up;
        double length;
    } cases[] = {
        {{2, 0, 0}, {4, 0, 0}, 2.0},   // up along d
        {{0, 3, 4}, {0, -6, -8}, 5.0},  // up against d
        {{0, 0, 0}, {0, 1, 0}, 0.0},    // no direction
        {{1, 2, 3}, {0, 0, 0}, std::sqrt(14.0)},   // no up
    };
    // The fallback writes the whole 4x4 identity, so the markers in row 3 and column 3 vanish too,
    // unlike in the normal case. The length is still that of d: (0,3,4) gives 5 even though up is
    // useless.
    for (const auto& c : cases) {
        YMathMatrix m = Marked();
        EXPECT_DOUBLE_EQ(MatrixFromDirection(m, c.d, c.up), c.length);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(m.m[i][j], i == j ? 1.0 : 0.0);
    }
}

TEST(YFrameSwing, SegmentTurnedStraightUpWhenHeightIsOutOfReach)
{
    YMathMatrix m = Marked();
    // The segment has length 1 and the height lies 1 above its start, so it can just reach it by
    // standing upright. Row 0 is where the X axis goes, (0,1,0).
    MatrixSwingToHeight(m, YMathVector3(0, 0, 0), YMathVector3(1, 0, 0), 1.0);
    // 90 degrees about Z.
    ExpectRow(m, 0, 0, 1, 0, 1e-12);
    ExpectRow(m, 1, -1, 0, 0, 1e-12);
    ExpectRow(m, 2, 0, 0, 1, 1e-12);
    EXPECT_EQ(m.m[3][0], 9.0);
}

TEST(YFrameSwing, EndReachesTheHeightKeepingLengthAndHeading)
{
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> c(-3.0, 3.0);
    for (int n = 0; n < 300; ++n) {
        const YMathVector3 p0(c(rng), c(rng), c(rng)), p1(c(rng), c(rng), c(rng));
        const double h = c(rng);
        YMathMatrix m;
        MatrixSwingToHeight(m, p0, p1, h);
        ASSERT_TRUE(AllFinite(m));
        YMathVector3 d, end;
        Vector3Sub(d, p1, p0);
        MatrixRotateVector(end, m, d);
        ASSERT_NEAR(Vector3Length(end), Vector3Length(d), 1e-9);
        // An end already at the height needs no turn, so the length and finiteness checks above
        // are enough for it.
        if (std::fabs(d.y + p0.y - h) < 1e-9)
            continue;
        // The height can be reached when the segment is longer than the vertical gap: length 5
        // over a gap of 3 leaves 4 in the XZ plane. Otherwise the segment must stand vertical,
        // pointing to the side on which the height lies.
        if (Vector3Length(d) > std::fabs(p0.y - h)) {
            ASSERT_NEAR(end.y + p0.y, h, 1e-9);
            // Same heading in the XZ plane.
            ASSERT_NEAR(end.x * d.z - end.z * d.x, 0.0, 1e-9);
            // The zero cross product above also holds for the opposite heading, so the dot product
            // has to rule that out. The small negative bound allows for rounding when the
            // horizontal part almost vanishes.
            ASSERT_GT(end.x * d.x + end.z * d.z, -1e-12);
        } else {
            ASSERT_NEAR(end.x, 0.0, 1e-9);
            ASSERT_NEAR(end.z, 0.0, 1e-9);
            ASSERT_GT(end.y * (h - p0.y), 0.0);
        }
    }
}

TEST(YFrameSwing, DegenerateSegments)
{
    // Coincident points: identity.
    YMathMatrix m = Marked();
    MatrixSwingToHeight(m, YMathVector3(1, 2, 3), YMathVector3(1, 2, 3), 5.0);
    ExpectRow(m, 0, 1, 0, 0, 0.0);
    ExpectRow(m, 1, 0, 1, 0, 0.0);
    ExpectRow(m, 2, 0, 0, 1, 0.0);
    EXPECT_EQ(m.m[3][0], 9.0);

    // Straight up, height far below: the segment turns right round.
    MatrixSwingToHeight(m, YMathVector3(0, 0, 0), YMathVector3(0, 2, 0), -5.0);
    // A vertical segment has no heading in the XZ plane from which to take a turning axis, so this
    // case could divide by zero. The gap of 5 exceeds the length 2, so the end goes to y = -2.
    ASSERT_TRUE(AllFinite(m));
    YMathVector3 end;
    MatrixRotateVector(end, m, YMathVector3(0, 2, 0));
    EXPECT_NEAR(end.x, 0.0, 1e-12);
    EXPECT_NEAR(end.y, -2.0, 1e-12);
    EXPECT_NEAR(end.z, 0.0, 1e-12);
    // Flipping Y alone would also send the end to -2, but as a mirror image; the check demands a
    // true rotation.
    EXPECT_TRUE(MatrixIsRightHanded(m));

    // Straight up at exactly the height: no turn needed.
    MatrixSwingToHeight(m, YMathVector3(0, 0, 0), YMathVector3(0, 2, 0), 2.0);
    MatrixRotateVector(end, m, YMathVector3(0, 2, 0));
    EXPECT_NEAR(end.y, 2.0, 1e-12);
}

TEST(YFrameChain, NothingMovesForOnePointOrNoIterations)
{
    YVector4 pts[3] = {{0, 0, 0, 5}, {1, 0, 0, 6}, {2, 0, 0, 7}};
    const YVector4 copy[3] = {pts[0], pts[1], pts[2]};
    // One point has no segment to turn. The calls below cover zero and negative iteration counts
    // and a null array, which must return without touching anything.
    SolveChainCcd(pts, 1, 2.0, YMathVector3(0, 2, 0), 10);
    SolveChainCcd(pts, 3, 2.0, YMathVector3(0, 2, 0), 0);
    SolveChainCcd(pts, 3, 2.0, YMathVector3(0, 2, 0), -4);
    SolveChainCcd(nullptr, 3, 2.0, YMathVector3(0, 2, 0), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pts[i].x, copy[i].x);
        EXPECT_EQ(pts[i].y, copy[i].y);
        EXPECT_EQ(pts[i].w, copy[i].w);
    }
}

TEST(YFrameChain, TwoPointChainTurnsFullyWhenLengthMatches)
{
    YVector4 pts[2] = {{1, 1, 1, 0}, {3, 1, 1, 0}};
    // The target is 4 away from the root and the segment is 2 long, so the end stops on the line
    // to the target at z = 1 + 2 = 3. One iteration is enough because the length argument equals
    // the real length.
    SolveChainCcd(pts, 2, 2.0, YMathVector3(1, 1, 5), 1);
    EXPECT_NEAR(pts[1].x, 1.0, 1e-12);
    EXPECT_NEAR(pts[1].y, 1.0, 1e-12);
    EXPECT_NEAR(pts[1].z, 3.0, 1e-12);
    EXPECT_EQ(pts[0].x, 1.0);
}

TEST(YFrameChain, ChainReachesReachableTargetKeepingSegmentLengths)
{
    YVector4 pts[4] = {{0, 0, 0, 1}, {1, 0, 0, 2}, {2, 0, 0, 3}, {3, 0, 0, 4}};
    // The target lies about 1.87 from the root, well within the chain's length of 3.
    const YMathVector3 target(1.0, 1.5, 0.5);
    const YVector4 t4(target.x, target.y, target.z, 0);
    SolveChainCcd(pts, 4, 3.0, target, 10);
    const double after10 = Dist(pts[3], t4);
    EXPECT_LT(after10, 0.5);
    // The points are changed in place, so this call goes on from the earlier ten iterations and
    // makes 200 in total.
    SolveChainCcd(pts, 4, 3.0, target, 190);
    EXPECT_LT(Dist(pts[3], t4), 1e-6);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Dist(pts[i], pts[i + 1]), 1.0, 1e-9);
    // The root stays, w is never written.
    EXPECT_EQ(pts[0].x, 0.0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pts[i].w, i + 1.0);
}

TEST(YFrameChain, DegenerateChainsStayFinite)
{
    // Zero length, coincident points, target on a joint, opposite directions.
    YVector4 same[3] = {{1, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}};
    // Coincident points give no direction to turn from, first with a zero length and the target on
    // the points, then with a usable length and a distant target.
    SolveChainCcd(same, 3, 0.0, YMathVector3(1, 1, 1), 5);
    SolveChainCcd(same, 3, 2.0, YMathVector3(4, 0, 0), 5);
    for (const YVector4& p : same)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));

    YVector4 line[3] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}};
    // The target lies exactly opposite the chain, where the cross product of the two directions is
    // zero and gives no axis. The next call passes NaN as the length; after both, the segments
    // must still measure 1.
    SolveChainCcd(line, 3, 0.0, YMathVector3(-2, 0, 0), 5);
    SolveChainCcd(line, 3, kNaN, YMathVector3(0, 0, 0), 5);
    for (const YVector4& p : line)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_NEAR(Dist(line[0], line[1]), 1.0, 1e-9);
    EXPECT_NEAR(Dist(line[1], line[2]), 1.0, 1e-9);
}

TEST(YFrameChain, TinyLengthNeverGivesNaN)
{
    // length^2 is subnormal, so the weight |v|^2 / length^2 overflows: the
    // turn becomes (nearly) a half turn instead of NaN.
    YVector4 pts[2] = {{0, 0, 0, 0}, {1, 0, 0, 0}};
    // The target is a quarter turn away, so plain aiming would end at (0,1,0). 1e-160 squared is
    // about 1e-320, and the huge weight carries the turn on to x = -1.
    SolveChainCcd(pts, 2, 1e-160, YMathVector3(0, 1, 0), 1);
    EXPECT_TRUE(std::isfinite(pts[1].x) && std::isfinite(pts[1].y) && std::isfinite(pts[1].z));
    EXPECT_NEAR(Dist(pts[0], pts[1]), 1.0, 1e-9);
    EXPECT_NEAR(pts[1].x, -1.0, 1e-9);
}

TEST(YFrameTriangleAngle, LawOfCosines)
{
    EXPECT_NEAR(TriangleAngle(1, 1, 1), kPi / 3, 1e-15);
    // The angle lies opposite the first side: (9 + 16 - 25) / (2 * 3 * 4) = 0, a right angle. For
    // (3, 1, 1) the cosine would be (1 + 1 - 9) / 2 = -3.5, which acos cannot take.
    EXPECT_NEAR(TriangleAngle(5, 3, 4), kPi / 2, 1e-15);
    EXPECT_NEAR(TriangleAngle(3, 1, 1), kPi, 1e-15);   // impossible: a' = b + c
    EXPECT_NEAR(TriangleAngle(0, 2, 2), 0.0, 1e-15);
    EXPECT_EQ(TriangleAngle(2.0000000000000004, 1, 1), kPi);
    // A cosine rounded just past 1 is clamped, not NaN.
    EXPECT_EQ(TriangleAngle(0.24036606135251926, 0.2550690257394217, 0.49543508709194095), 0.0);
    // Squares that overflow still give an angle.
    EXPECT_FALSE(std::isnan(TriangleAngle(1e-300, 1e300, 1e300)));
}

TEST(YFrameTriangleAngle, ZeroOrMissingSidesGiveZero)
{
    // A zero side next to the angle would make the divisor 2bc zero. A zero first side is
    // different: it is a valid input whose angle happens to be 0.
    EXPECT_EQ(TriangleAngle(1, 0, 1), 0.0);
    EXPECT_EQ(TriangleAngle(1, 1, 0), 0.0);
    EXPECT_EQ(TriangleAngle(0, 0, 0), 0.0);
    EXPECT_EQ(TriangleAngle(1, -1, 1), 0.0);
    EXPECT_EQ(TriangleAngle(kNaN, 1, 1), 0.0);
    EXPECT_EQ(TriangleAngle(1, kNaN, 1), 0.0);
    EXPECT_EQ(TriangleAngle(1, std::numeric_limits<double>::infinity(), 1), 0.0);
}

TEST(YFrameLerp, ClampedInterpolation)
{
    const YMathVector3 a(1, 2, 3), b(5, 6, -1);
    YMathVector3 out;
    const struct {
        double t;
        // NaN counts as the start, like a t below 0. At 0.25 the values are 1 + 1 = 2, 2 + 1 = 3
        // and 3 - 1 = 2.
        YMathVector3 expected;
    } cases[] = {{-1.0, a}, {0.0, a}, {kNaN, a}, {1.0, b}, {2.0, b}, {0.25, {2, 3, 2}}};
    for (const auto& c : cases) {
        Vector3Lerp(out, a, b, c.t);
        EXPECT_DOUBLE_EQ(out.x, c.expected.x) << c.t;
        EXPECT_DOUBLE_EQ(out.y, c.expected.y) << c.t;
        EXPECT_DOUBLE_EQ(out.z, c.expected.z) << c.t;
    }
    // The result may be an argument.
    out = a;
    Vector3Lerp(out, out, b, 0.5);
    EXPECT_DOUBLE_EQ(out.x, 3.0);
}
