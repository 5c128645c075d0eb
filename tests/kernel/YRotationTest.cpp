#include "kernel/YRotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "support/MatrixChecks.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Plain 3x3 matrices built here from first principles, independent of the
// library's formulas: rotation about one axis for row vectors (a positive
// angle turns Y towards Z, Z towards X, X towards Y).
struct M3 {
    double a[3][3];
};

M3 Axis(int axis, double degrees)
{
    const double t = degrees * kPi / 180.0, c = std::cos(t), s = std::sin(t);
    M3 m{};
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    m.a[axis][axis] = 1.0;
    m.a[u][u] = c;
    m.a[u][v] = s;
    m.a[v][u] = -s;
    m.a[v][v] = c;
    return m;
}

// "a then b" for row vectors.
M3 Then(const M3& a, const M3& b)
{
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r.a[i][j] += a.a[i][k] * b.a[k][j];
    return r;
}

double Diff(const YMathMatrix& m, const M3& r)
{
    double d = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            d = std::fmax(d, std::fabs(m.m[i][j] - r.a[i][j]));
    return d;
}

double Diff33(const YMathMatrix& a, const YMathMatrix& b)
{
    double d = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            d = std::fmax(d, std::fabs(a.m[i][j] - b.m[i][j]));
    return d;
}

// Difference of two angles modulo 360, in 0..180.
double AngleDiff(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

using moxtest::AllFinite;

YMathVector3 RowOf(const YMathMatrix& m, int r)
{
    return YMathVector3(m.m[r][0], m.m[r][1], m.m[r][2]);
}

// The axis order of a code as the library's table defines it, written out
// independently: codes 2n and 2n+1 share a row.
const int kAxes[12][3] = {{0, 1, 2}, {0, 1, 2}, {0, 2, 1}, {0, 2, 1}, {1, 2, 0}, {1, 2, 0},
                          {1, 0, 2}, {1, 0, 2}, {2, 0, 1}, {2, 0, 1}, {2, 1, 0}, {2, 1, 0}};

// Range of the middle angle (component j) after MatrixToEuler.
void MiddleRange(int code, double& lo, double& hi)
{
    if ((code & 1) == 0) {
        lo = -90.0;
        hi = 90.0;
    } else if (code & 2) {
        lo = -180.0;
        hi = 0.0;
    } else {
        lo = 0.0;
        hi = 180.0;
    }
}

} // namespace

TEST(YRotationOrder, EveryTableOrderAppliesItsAxesInSequence)
{
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> angle(-360.0, 360.0);
    for (int code = 0; code < 12; ++code) {
        const YRotationOrder order(code);
        const int i = kAxes[code][0], j = kAxes[code][1], k = kAxes[code][2];
        const int third = (code & 1) ? i : k;
        for (int n = 0; n < 200; ++n) {
            const YMathVector3 e(angle(rng), angle(rng), angle(rng));
            YMathMatrix m;
            order.EulerToMatrix(m, e);
            const M3 expected = Then(Then(Axis(i, e[i]), Axis(j, e[j])), Axis(third, e[k]));
            ASSERT_LT(Diff(m, expected), 1e-12) << "code " << code;
            // Only the 3x3 part is written.
            ASSERT_EQ(m.m[3][0], 0.0);
            ASSERT_EQ(m.m[0][3], 0.0);
            ASSERT_EQ(m.m[3][3], 1.0);
        }
    }
}

TEST(YRotationOrder, ByOrderFunctionsTakeAnglesInApplicationOrder)
{
    // Code 8 is Z, then X, then Y: the first angle turns about Z.
    YMathMatrix m;
    EulerToMatrixByOrder(m, 30.0, 40.0, 50.0, 8);
    EXPECT_LT(Diff(m, Then(Then(Axis(2, 30.0), Axis(0, 40.0)), Axis(1, 50.0))), 1e-12);
    YMathVector3 back;
    MatrixToEulerByOrder(back, m, 8);
    EXPECT_NEAR(back.x, 30.0, 1e-9);
    EXPECT_NEAR(back.y, 40.0, 1e-9);
    EXPECT_NEAR(back.z, 50.0, 1e-9);
    MatrixToEulerByOrder(back, m, YRotationOrder(8));
    EXPECT_NEAR(back.x, 30.0, 1e-9);
}

// Every order: triple -> matrix -> triple reproduces the matrix; the middle
// angle lands in the order's range; and a triple whose middle angle already
// lies strictly inside that range comes back itself (modulo 360).
TEST(YRotationOrder, AllOrdersRoundTripEulerMatrixEuler)
{
    std::vector<YMathVector3> table = {
        {0, 0, 0},        {10, 20, 30},     {-50, 40, -70},   {120, -60, 45},  {179, 89, -179},
        {-179, -89, 179}, {0, 90, 0},       {0, -90, 0},      {30, 90, 60},    {30, -90, 60},
        {45, 0, 45},      {45, 180, 45},    {10, 180, -20},   {-90, 90, -90},  {90, 90, 90},
        {360, 720, -360}, {1e-7, 1e-7, 0},  {0, 89.999999, 0}, {170, 100, -120}, {-30, -100, 200},
    };
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> angle(-180.0, 180.0);
    for (int n = 0; n < 500; ++n)
        table.push_back(YMathVector3(angle(rng), angle(rng), angle(rng)));

    for (int code = 0; code < 12; ++code) {
        const YRotationOrder order(code);
        const int j = kAxes[code][1];
        double lo, hi;
        MiddleRange(code, lo, hi);
        for (const YMathVector3& e : table) {
            YMathMatrix m, again;
            order.EulerToMatrix(m, e);
            YMathVector3 back;
            order.MatrixToEuler(back, m);
            ASSERT_TRUE(std::isfinite(back.x) && std::isfinite(back.y) && std::isfinite(back.z));
            order.EulerToMatrix(again, back);
            // Code 0 goes through MatrixToEulerXYZ, which snaps the middle
            // angle to +-90 once |m[0][2]| >= 0.999999 (within 0.081 degrees).
            const double tol = (code == 0 && std::fabs(m.m[0][2]) >= 0.999999) ? 1.5e-3 : 1e-9;
            ASSERT_LT(Diff33(m, again), tol) << "code " << code << " e " << e.x << " " << e.y << " " << e.z;
            ASSERT_GE(back[j], lo - 1e-9) << "code " << code;
            ASSERT_LE(back[j], hi + 1e-9) << "code " << code;

            const double mid = std::remainder(e[j], 360.0);
            if (mid > lo + 0.1 && mid < hi - 0.1) {
                for (int c = 0; c < 3; ++c)
                    ASSERT_LT(AngleDiff(back[c], e[c]), 1e-7)
                        << "code " << code << " component " << c << " e " << e.x << " " << e.y << " " << e.z;
            }
        }
    }
}

TEST(YRotationOrder, GimbalLockGivesZeroThirdAngleAndSameMatrix)
{
    // Middle angle (component j) at 90 for the even orders, at 0 or 180 for
    // the repeated ones; the first and third angles then share one axis.
    const struct {
        int code;
        double middle;
    } cases[] = {{0, 90}, {2, -90}, {6, -90}, {10, 90}, {1, 0}, {9, 180}, {11, 0}, {7, -180}};
    for (const auto& c : cases) {
        YMathVector3 e;
        e[kAxes[c.code][0]] = 30.0;
        e[kAxes[c.code][1]] = c.middle;
        e[kAxes[c.code][2]] = 65.0;
        const YRotationOrder order(c.code);
        YMathMatrix m, again;
        order.EulerToMatrix(m, e);
        YMathVector3 back;
        order.MatrixToEuler(back, m);
        EXPECT_EQ(back[kAxes[c.code][2]], 0.0) << "code " << c.code;
        order.EulerToMatrix(again, back);
        EXPECT_LT(Diff33(m, again), 1e-9) << "code " << c.code;
    }
}

TEST(YRotationOrder, OrderDecidesWhereXAxisGoes)
{
    const YMathVector3 e(0, 90, 90);
    YMathMatrix m;
    YRotationOrder(2).EulerToMatrix(m, e);   // X, then Z, then Y
    EXPECT_NEAR(m.m[0][0], 0.0, 1e-12);
    EXPECT_NEAR(m.m[0][1], 1.0, 1e-12);
    EXPECT_NEAR(m.m[0][2], 0.0, 1e-12);
    YRotationOrder().EulerToMatrix(m, e);    // X, then Y, then Z
    EXPECT_NEAR(m.m[0][0], 0.0, 1e-12);
    EXPECT_NEAR(m.m[0][1], 0.0, 1e-12);
    EXPECT_NEAR(m.m[0][2], -1.0, 1e-12);
}

TEST(YRotationOrder, CodesOutsideTheTableConvertAsXYZ)
{
    const YMathVector3 e(10, 20, 30);
    YMathMatrix ref, m;
    MatrixSetRotation(ref, e);
    for (int code : {-1, 13, 99, std::numeric_limits<int>::min()}) {
        YRotationOrder order;
        order.SetOrder(code);
        EXPECT_EQ(order.GetOrder(), code);
        EXPECT_FALSE(order.IsValid());
        order.EulerToMatrix(m, e);
        EXPECT_LT(Diff33(m, ref), 1e-12);
        YMathVector3 back;
        order.MatrixToEuler(back, m);
        EXPECT_NEAR(back.x, 10.0, 1e-9);
        EXPECT_NEAR(back.z, 30.0, 1e-9);
        EulerToMatrixByOrder(m, 10, 20, 30, code);
        EXPECT_LT(Diff33(m, ref), 1e-12);
    }
    // The ...ByOrder functions have no twist: 12 is outside their table too.
    EulerToMatrixByOrder(m, 10, 20, 30, 12);
    EXPECT_LT(Diff33(m, ref), 1e-12);
    int i, j, k;
    EXPECT_FALSE(RotationOrderAxes(12, i, j, k));
    EXPECT_TRUE(RotationOrderAxes(4, i, j, k));
    EXPECT_EQ(i, 1);
    EXPECT_EQ(j, 2);
    EXPECT_EQ(k, 0);
}

// Worked example of kernel/YMatrix.h: an enumeration value is not a code.
TEST(YRotationOrder, EnumValueOneIsCodeTwoNotCodeOne)
{
    const YMathVector3 e(20, 30, 40);
    YMathMatrix viaEnum, code2, code1;
    YRotationOrder::FromEnumValue(1).EulerToMatrix(viaEnum, e);   // "Euler XZY"
    YRotationOrder(2).EulerToMatrix(code2, e);
    YRotationOrder(1).EulerToMatrix(code1, e);
    EXPECT_EQ(Diff33(viaEnum, code2), 0.0);
    EXPECT_LT(Diff(code2, Then(Then(Axis(0, 20), Axis(2, 40)), Axis(1, 30))), 1e-12);   // X, Z, Y
    EXPECT_LT(Diff(code1, Then(Then(Axis(0, 20), Axis(1, 30)), Axis(0, 40))), 1e-12);   // X, Y, X
    EXPECT_GT(Diff33(code1, code2), 0.1);
}

TEST(YRotationOrder, EnumValueBecomesTwiceTheCode)
{
    EXPECT_EQ(YRotationOrder().GetOrder(), 0);
    for (int v = 0; v < 7; ++v)
        EXPECT_EQ(YRotationOrder::FromEnumValue(v).GetOrder(), 2 * v);
    EXPECT_EQ(YRotationOrder::FromEnumValue(6).GetOrder(), kYRotationOrderSphericXYZ);
    EXPECT_EQ(YRotationOrder::FromEnumValue(7).GetOrder(), 0);
    EXPECT_EQ(YRotationOrder::FromEnumValue(-1).GetOrder(), 0);
}

TEST(YRotationOrder, MatrixToEulerIntoVector4KeepsW)
{
    YMathMatrix m;
    YRotationOrder(4).EulerToMatrix(m, YMathVector3(10, 20, 30));
    YVector4 out(0, 0, 0, 7);
    YRotationOrder(4).MatrixToEuler(out, m);
    EXPECT_NEAR(out.x, 10.0, 1e-9);
    EXPECT_NEAR(out.y, 20.0, 1e-9);
    EXPECT_NEAR(out.z, 30.0, 1e-9);
    EXPECT_EQ(out.w, 7.0);
}

// --- swing and twist (code 12) ----------------------------------------------

TEST(YRotationSwingTwist, PureTwistEqualsXYZ)
{
    const YRotationOrder spheric(kYRotationOrderSphericXYZ);
    for (double x : {-170.0, -45.0, 0.0, 33.0, 90.0, 180.0}) {
        YMathMatrix a, b;
        spheric.EulerToMatrix(a, YMathVector3(x, 0, 0));
        YRotationOrder().EulerToMatrix(b, YMathVector3(x, 0, 0));
        EXPECT_LT(Diff33(a, b), 1e-12) << x;
    }
}

TEST(YRotationSwingTwist, TwistIsAppliedFirstAndSwingTurnsXAxis)
{
    // The twist about X leaves the X axis alone: row 0 depends on y and z
    // only, and with x = 0 the X axis goes where the swing points it.
    const YRotationOrder spheric(kYRotationOrderSphericXYZ);
    YMathMatrix a, b;
    spheric.EulerToMatrix(a, YMathVector3(0, 40, -25));
    spheric.EulerToMatrix(b, YMathVector3(77, 40, -25));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(a.m[0][c], b.m[0][c], 1e-12);
    // A swing by z alone is the turn about Z.
    spheric.EulerToMatrix(a, YMathVector3(0, 0, 90));
    EXPECT_NEAR(a.m[0][1], 1.0, 1e-12);
    spheric.EulerToMatrix(a, YMathVector3(0, 90, 0));
    EXPECT_NEAR(a.m[0][2], -1.0, 1e-12);
}

TEST(YRotationSwingTwist, ListedTriplesRoundTrip)
{
    const YRotationOrder spheric(kYRotationOrderSphericXYZ);
    const YMathVector3 table[] = {{10, 20, 30}, {-50, 40, -70}, {120, -60, 45}, {0, 90, 0}};
    for (const YMathVector3& e : table) {
        YMathMatrix m;
        spheric.EulerToMatrix(m, e);
        YMathVector3 back;
        spheric.MatrixToEuler(back, m);
        EXPECT_NEAR(back.x, e.x, 1e-5);
        EXPECT_NEAR(back.y, e.y, 1e-5);
        EXPECT_NEAR(back.z, e.z, 1e-5);
    }
}

TEST(YRotationSwingTwist, RandomTriplesRoundTripWithinStatedRanges)
{
    const YRotationOrder spheric(kYRotationOrderSphericXYZ);
    std::mt19937 rng(12);
    std::uniform_real_distribution<double> swing(-90.0, 90.0), twist(-180.0, 180.0);
    for (int n = 0; n < 2000; ++n) {
        const YMathVector3 e(twist(rng), swing(rng), swing(rng));
        YMathMatrix m;
        spheric.EulerToMatrix(m, e);
        YMathVector3 back;
        spheric.MatrixToEuler(back, m);
        ASSERT_LT(AngleDiff(back.x, e.x), 1e-5) << e.x << " " << e.y << " " << e.z;
        ASSERT_NEAR(back.y, e.y, 1e-5);
        ASSERT_NEAR(back.z, e.z, 1e-5);
    }
    // Beyond those ranges the matrix is still reproduced and nothing is NaN.
    std::uniform_real_distribution<double> wide(-179.0, 179.0);
    for (int n = 0; n < 2000; ++n) {
        const YMathVector3 e(wide(rng), wide(rng), wide(rng));
        YMathMatrix m, again;
        spheric.EulerToMatrix(m, e);
        YMathVector3 back;
        spheric.MatrixToEuler(back, m);
        ASSERT_TRUE(std::isfinite(back.x) && std::isfinite(back.y) && std::isfinite(back.z));
        spheric.EulerToMatrix(again, back);
        ASSERT_LT(Diff33(m, again), 1e-6) << e.x << " " << e.y << " " << e.z;
    }
}

TEST(YRotationSwingTwist, ReversedXAxisGivesHalfTurns)
{
    const YRotationOrder spheric(kYRotationOrderSphericXYZ);
    YMathMatrix m;
    MatrixSetRotation(m, 0, 0, 180);   // row 0 = (-1, 0, 0)
    YMathVector3 back;
    spheric.MatrixToEuler(back, m);
    EXPECT_EQ(back.x, 180.0);
    EXPECT_EQ(back.y, 180.0);
    EXPECT_EQ(back.z, 180.0);
    // And that triple does turn X onto -X.
    spheric.EulerToMatrix(m, back);
    EXPECT_NEAR(m.m[0][0], -1.0, 1e-12);
}

// --- Euler comparison ----------------------------------------------------------

TEST(YRotationEulerCompare, EqualOrSecondSolutionModulo360)
{
    const struct {
        YMathVector3 a, b;
        double tol;
        int expected;
    } cases[] = {
        {{10, 20, 30}, {10, 20, 30}, 1e-6, 0},
        {{10, 20, 30}, {190, 160, 210}, 1e-6, 0},       // second solution
        {{10, 20, 30}, {-170, 160, -150}, 1e-6, 0},     // second solution, other side
        {{10, 20, 30}, {550, 160, 210}, 1e-6, 0},       // second solution + 360
        {{10, 20, 30}, {10, 20, 31}, 1e-6, 1},
        {{370, 20, 30}, {10, 20, 30}, 1e-6, 1},         // no plain modulo-360 equality
        {{180, 180, 180}, {0, 0, 0}, 1e-6, 0},          // the writer's test
        {{360, 0, 0}, {0, 0, 0}, 1e-6, 1},
        {{90.5, 0.5, -89.5}, {90, 0, -90}, 1.0, 0},      // within a looser tolerance
        {{10, 20, 30}, {190, 161, 210}, 1e-6, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EulerCompare(c.a, c.b, c.tol), c.expected)
            << c.a.x << " " << c.a.y << " " << c.a.z << " vs " << c.b.x << " " << c.b.y << " " << c.b.z;
        EXPECT_EQ(EulerCompare(c.b, c.a, c.tol), c.expected);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(EulerCompare(YMathVector3(nan, 0, 0), YMathVector3(0, 0, 0), 1e-6), 1);
}

// Worked example of kernel/YMatrix.h: a caller comparing every angle modulo
// 360 tests the remainders itself; EulerCompare alone says they differ.
TEST(YRotationEulerCompare, ModuloComparisonIsTheCallersStep)
{
    const YMathVector3 a(450, 0, -90), b(90, 0, -90);
    EXPECT_EQ(EulerCompare(a, b, 1.0), 1);
    for (int n = 0; n < 3; ++n)
        EXPECT_LE(std::fabs(std::remainder(a[n] - b[n], 360.0)), 1.0);
}

TEST(YRotationEulerCompare, SecondSolutionIsTheSameRotation)
{
    // What the comparison calls equal really is one rotation.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> angle(-180.0, 180.0);
    for (int n = 0; n < 200; ++n) {
        const YMathVector3 a(angle(rng), angle(rng), angle(rng));
        const YMathVector3 b(a.x + 180.0, 180.0 - a.y, a.z - 180.0);
        ASSERT_EQ(EulerCompare(a, b, 1e-6), 0);
        YMathMatrix ma, mb;
        MatrixSetRotation(ma, a);
        MatrixSetRotation(mb, b);
        ASSERT_LT(Diff33(ma, mb), 1e-12);
    }
}

// --- rotation between directions -------------------------------------------------

TEST(YRotationBetweenDirections, ListedCases)
{
    const YVector4 origin(5, 5, 5, 0);
    YVector4 out(0, 0, 0, 9);
    GetRotationBetweenDirections(origin, origin + YVector4(1, 0, 0, 0), origin + YVector4(0, 1, 0, 0), out);
    EXPECT_NEAR(out.x, 0.0, 1e-9);
    EXPECT_NEAR(out.y, 0.0, 1e-9);
    EXPECT_NEAR(out.z, 90.0, 1e-9);
    EXPECT_EQ(out.w, 9.0);

    GetRotationBetweenDirections(origin, origin + YVector4(1, 0, 0, 0), origin + YVector4(3, 0.001, 0, 0), out);
    EXPECT_EQ(out.x, 0.0);
    EXPECT_EQ(out.y, 0.0);
    EXPECT_EQ(out.z, 0.0);

    // Opposite directions perpendicular to X: the half turn about X.
    GetRotationBetweenDirections(origin, origin + YVector4(0, 2, 1, 0), origin + YVector4(0, -4, -2, 0), out);
    EXPECT_EQ(out.x, 180.0);
    EXPECT_EQ(out.y, 0.0);
    EXPECT_EQ(out.z, 0.0);
    EXPECT_EQ(out.w, 9.0);

    // Two directions from the origin.
    GetRotationBetweenDirections(YVector4(0, 0, 2, 0), YVector4(0, 3, 0, 0), out);
    EXPECT_NEAR(out.x, -90.0, 1e-9);
    EXPECT_NEAR(out.y, 0.0, 1e-9);
    EXPECT_NEAR(out.z, 0.0, 1e-9);
}

// Applies the triple to d as a row vector.
static YMathVector3 Turn(const YVector4& euler, const YMathVector3& d)
{
    YMathMatrix m;
    MatrixSetRotation(m, euler);
    YMathVector3 r;
    return MatrixRotateVector(r, m, d);
}

TEST(YRotationBetweenDirections, OppositeDirectionsTurnOneIntoTheOther)
{
    // Perpendicular to X: exactly the half turn about X.
    for (const YMathVector3& d : {YMathVector3(0, 1, 0), YMathVector3(0, 0.3, 0.9), YMathVector3(0.0004, 0, -1)}) {
        YVector4 out(5, 5, 5, 7);
        GetRotationBetweenDirections(YVector4(), YVector4(d.x, d.y, d.z, 0), YVector4(-2 * d.x, -2 * d.y, -2 * d.z, 0),
                                     out);
        EXPECT_EQ(out.x, 180.0);
        EXPECT_EQ(out.y, 0.0);
        EXPECT_EQ(out.z, 0.0);
        EXPECT_EQ(out.w, 7.0);
    }
    // Every opposite pair: the answer carries the one direction onto the
    // other (a half turn, so the reversed direction has the same length).
    const YMathVector3 dirs[] = {{1, 0, 0},  {-1, 0, 0},    {1, 1, 0},       {0, 0.3, 0.9}, {0, 0, 1},
                                 {0, -1, 0}, {0.3, -2, 5},  {-4, 0.1, -0.2}, {1, 1, 1},     {0.01, 0, 1},
                                 {0.002, 3, 0}};
    for (const YMathVector3& d : dirs) {
        for (double scale : {-1.0, -2.0, -0.5}) {
            YVector4 out(5, 5, 5, 7);
            GetRotationBetweenDirections(YVector4(), YVector4(d.x, d.y, d.z, 0),
                                         YVector4(scale * d.x, scale * d.y, scale * d.z, 0), out);
            EXPECT_EQ(out.w, 7.0);
            const YMathVector3 r = Turn(out, d);
            EXPECT_NEAR(r.x, -d.x, 1e-9) << d.x << " " << d.y << " " << d.z;
            EXPECT_NEAR(r.y, -d.y, 1e-9) << d.x << " " << d.y << " " << d.z;
            EXPECT_NEAR(r.z, -d.z, 1e-9) << d.x << " " << d.y << " " << d.z;
        }
    }
    // The worked case: (1, 0, 0) to (-2, 0, 0) turns (1, 0, 0) onto (-1, 0, 0).
    YVector4 out;
    GetRotationBetweenDirections(YVector4(1, 1, 1, 0), YVector4(2, 1, 1, 0), YVector4(-1, 1, 1, 0), out);
    const YMathVector3 r = Turn(out, YMathVector3(1, 0, 0));
    EXPECT_NEAR(r.x, -1.0, 1e-12);
    EXPECT_NEAR(r.y, 0.0, 1e-12);
    EXPECT_NEAR(r.z, 0.0, 1e-12);
}

// The worked example of kernel/YMatrix.h for callers that describe the
// opposite case as "180 on each axis".
TEST(YRotationBetweenDirections, OppositeCaseWorkedExample)
{
    YVector4 out;
    GetRotationBetweenDirections(YVector4(0, 1, 0, 0), YVector4(0, -1, 0, 0), out);
    EXPECT_EQ(out.x, 180.0);
    EXPECT_EQ(out.y, 0.0);
    EXPECT_EQ(out.z, 0.0);
    YMathVector3 r = Turn(out, YMathVector3(0, 1, 0));
    EXPECT_NEAR(r.y, -1.0, 1e-12);
    // Along X the half turn about X would leave the direction where it is:
    // the answer is the half turn about Y, which reverses it; (180, 180, 180)
    // is no turn at all.
    GetRotationBetweenDirections(YVector4(1, 0, 0, 0), YVector4(-1, 0, 0, 0), out);
    r = Turn(out, YMathVector3(1, 0, 0));
    EXPECT_NEAR(r.x, -1.0, 1e-12);
    YMathMatrix halfTurnY;
    MatrixSetRotation(halfTurnY, 0, 180, 0);
    YMathMatrix answer;
    MatrixSetRotation(answer, out);
    EXPECT_LT(Diff33(answer, halfTurnY), 1e-12);
    YMathMatrix all180;
    MatrixSetRotation(all180, 180, 180, 180);
    EXPECT_LT(Diff33(all180, YMathMatrix()), 1e-12);
}

TEST(YRotationBetweenDirections, RandomDirectionsTurnOntoEachOther)
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> c(-3.0, 3.0);
    for (int n = 0; n < 1000; ++n) {
        const YVector4 p0(c(rng), c(rng), c(rng), 0), p1(c(rng), c(rng), c(rng), 0), p2(c(rng), c(rng), c(rng), 0);
        YVector4 out;
        GetRotationBetweenDirections(p0, p1, p2, out);
        YVector4 d1 = p1 - p0, d2 = p2 - p0;
        d1.Normalize();
        d2.Normalize();
        const YMathVector3 r = Turn(out, YMathVector3(d1));
        ASSERT_NEAR(r.x, d2.x, 1e-6);
        ASSERT_NEAR(r.y, d2.y, 1e-6);
        ASSERT_NEAR(r.z, d2.z, 1e-6);
    }
}

TEST(YRotationBetweenDirections, ZeroDirectionGivesNoTurn)
{
    const YVector4 p(1, 2, 3, 0);
    YVector4 out(7, 7, 7, 7);
    GetRotationBetweenDirections(p, p, YVector4(4, 0, 0, 0), out);
    EXPECT_EQ(out.x, 0.0);
    EXPECT_EQ(out.y, 0.0);
    EXPECT_EQ(out.z, 0.0);
    out.Set(7, 7, 7, 7);
    GetRotationBetweenDirections(p, p, p, out);
    EXPECT_EQ(out.x, 0.0);
    EXPECT_EQ(out.y, 0.0);
    EXPECT_EQ(out.z, 0.0);
    EXPECT_EQ(out.w, 7.0);
}

// --- quaternions --------------------------------------------------------------------

TEST(YRotationQuaternion, BasicTools)
{
    YMathQuaternion q;
    QuaternionConjugate(q, YMathQuaternion(1, 2, 3, 4));
    EXPECT_EQ(q.x, -1.0);
    EXPECT_EQ(q.y, -2.0);
    EXPECT_EQ(q.z, -3.0);
    EXPECT_EQ(q.w, 4.0);
    EXPECT_DOUBLE_EQ(QuaternionLength(YMathQuaternion(1, 2, 2, 4)), 5.0);
    YMathVector4 v;
    Vector4Scale(v, YMathVector4(1, 2, 3, 4), -2.0);
    EXPECT_EQ(v.w, -8.0);
    EXPECT_EQ(v.x, -2.0);
    QuaternionNormalize(q, YMathQuaternion(0, 0, 3, 4));
    EXPECT_DOUBLE_EQ(q.z, 0.6);
    EXPECT_DOUBLE_EQ(q.w, 0.8);
    // The zero quaternion stands for no turn.
    QuaternionNormalize(q, YMathQuaternion(0, 0, 0, 0));
    EXPECT_EQ(q.x, 0.0);
    EXPECT_EQ(q.w, 1.0);
    QuaternionFromXAxisTo(q, YMathVector3(0.6, 0.8, 0));
    EXPECT_EQ(q.x, 0.0);
    EXPECT_EQ(q.y, -0.0);
    EXPECT_EQ(q.z, 0.8);
    EXPECT_EQ(q.w, 1.6);
}

TEST(YRotationQuaternion, ConstructionsAgreeWithMatrices)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> c(-1.0, 1.0);
    for (int n = 0; n < 300; ++n) {
        YMathVector3 a(c(rng), c(rng), c(rng)), b(c(rng), c(rng), c(rng));
        YMathQuaternion q;
        YMathMatrix m;
        // From two vectors: a turns onto b's direction.
        QuaternionToMatrix(m, QuaternionFromTwoVectors(q, a, b));
        YMathVector3 r;
        MatrixRotateVector(r, m, a);
        const double s = Vector3Length(a) / Vector3Length(b);
        ASSERT_NEAR(r.x, b.x * s, 1e-9);
        ASSERT_NEAR(r.y, b.y * s, 1e-9);
        ASSERT_NEAR(r.z, b.z * s, 1e-9);

        // From three points is from their two edges.
        YMathQuaternion q3;
        const YMathVector3 p0(c(rng), c(rng), c(rng));
        YMathVector3 p1, p2;
        QuaternionFromThreePoints(q3, p0, Vector3Add(p1, p0, a), Vector3Add(p2, p0, b));
        ASSERT_NEAR(q3.x, q.x, 1e-12);
        ASSERT_NEAR(q3.w, q.w, 1e-12);

        // Y axis of a unit quaternion is row 1 of its matrix.
        QuaternionNormalize(q, q);
        YMathVector3 y;
        QuaternionGetYAxis(y, q);
        ASSERT_NEAR(y.x, m.m[1][0], 1e-12);
        ASSERT_NEAR(y.y, m.m[1][1], 1e-12);
        ASSERT_NEAR(y.z, m.m[1][2], 1e-12);

        // X axis onto a unit vector.
        Vector3Scale(a, a, 1.0 / Vector3Length(a));
        QuaternionToMatrix(m, QuaternionFromXAxisTo(q, a));
        ASSERT_NEAR(m.m[0][0], a.x, 1e-9);
        ASSERT_NEAR(m.m[0][1], a.y, 1e-9);
        ASSERT_NEAR(m.m[0][2], a.z, 1e-9);
    }
    // Axis and angle: 90 degrees about Z turns X onto Y.
    YMathQuaternion q;
    YMathMatrix m;
    QuaternionToMatrix(m, QuaternionFromAxisAngle(q, YMathVector3(0, 0, 1), kPi / 2));
    EXPECT_NEAR(m.m[0][1], 1.0, 1e-12);
    EXPECT_NEAR(q.w, std::sqrt(0.5), 1e-15);
}

TEST(YRotationQuaternion, SinglePrecisionConstructions)
{
    const float a[3] = {2.0f, 0.0f, 0.0f}, b[3] = {0.0f, 3.0f, 0.0f};
    YMathQuaternion q;
    QuaternionFromTwoVectorsFloat(q, a, b);
    EXPECT_DOUBLE_EQ(q.z, 6.0);
    EXPECT_DOUBLE_EQ(q.w, 6.0);
    const float ua[3] = {1.0f, 0.0f, 0.0f}, ub[3] = {0.0f, 0.0f, 1.0f};
    QuaternionFromUnitVectorsFloat(q, ua, ub);
    EXPECT_DOUBLE_EQ(q.y, -1.0);
    EXPECT_DOUBLE_EQ(q.w, 1.0);
}

TEST(YRotationQuaternion, FromAxisDot)
{
    YMathQuaternion q;
    QuaternionFromAxisDot(q, YMathVector3(0, 0, 1), YMathVector3(0, 0.6, 0.8));
    EXPECT_DOUBLE_EQ(q.z, 0.8);
    EXPECT_DOUBLE_EQ(q.w, 0.6);
    // |u.v| above 1 gives w = 0, not NaN.
    QuaternionFromAxisDot(q, YMathVector3(0, 0, 2), YMathVector3(0, 0, 1));
    EXPECT_EQ(q.w, 0.0);
    EXPECT_EQ(q.z, 4.0);
}

TEST(YRotationQuaternion, LimitAngle)
{
    const double h = std::sqrt(0.5);
    YMathQuaternion q(0, 0, h, h);   // 90 degrees about Z
    QuaternionLimitAngle(q, 30.0);
    EXPECT_NEAR(q.x, 0.0, 1e-15);
    EXPECT_NEAR(q.y, 0.0, 1e-15);
    EXPECT_NEAR(q.z, std::sin(15.0 * kPi / 180.0), 1e-12);
    EXPECT_NEAR(q.w, std::cos(15.0 * kPi / 180.0), 1e-12);

    q.Set(0, 0, h, h);
    QuaternionLimitAngle(q, 120.0);
    EXPECT_EQ(q.z, h);
    EXPECT_EQ(q.w, h);

    // Unnormalised input, negative scalar part: unit result of the limit
    // angle about the same axis, w keeping its sign.
    q.Set(0, 3, 0, -1);
    QuaternionLimitAngle(q, 60.0);
    EXPECT_NEAR(QuaternionLength(q), 1.0, 1e-12);
    EXPECT_NEAR(q.w, -std::cos(30.0 * kPi / 180.0), 1e-12);
    EXPECT_GT(q.y, 0.0);
    EXPECT_EQ(q.x, 0.0);

    // A negative limit counts as its size.
    q.Set(0, 0, h, h);
    QuaternionLimitAngle(q, -30.0);
    EXPECT_NEAR(q.w, std::cos(15.0 * kPi / 180.0), 1e-12);

    // 180 and beyond never limits; a limit of 0 leaves no turn.
    for (double limit : {180.0, 270.0, 360.0, 720.0, std::numeric_limits<double>::quiet_NaN()}) {
        q.Set(0.1, 0.9, 0.0, 0.1);
        QuaternionLimitAngle(q, limit);
        EXPECT_EQ(q.y, 0.9) << limit;
        EXPECT_EQ(q.w, 0.1) << limit;
    }
    q.Set(0, 0, h, h);
    QuaternionLimitAngle(q, 0.0);
    EXPECT_NEAR(q.z, 0.0, 1e-15);
    EXPECT_EQ(q.w, 1.0);

    // The zero quaternion stays.
    q.Set(0, 0, 0, 0);
    QuaternionLimitAngle(q, 10.0);
    EXPECT_EQ(q.w, 0.0);
    EXPECT_EQ(q.x, 0.0);
}

TEST(YRotationQuaternion, LimitOfATinyQuaternionStaysFinite)
{
    // |q|^2 is subnormal: the limiting factor must not overflow.
    YMathQuaternion q(1e-160, 0, 0, 1e-170);
    QuaternionLimitAngle(q, 10.0);
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
    EXPECT_EQ(q.y, 0.0);
    EXPECT_NEAR(q.w, std::cos(5.0 * kPi / 180.0), 1e-12);
    EXPECT_NEAR(q.x, std::sin(5.0 * kPi / 180.0), 1e-3);
}

TEST(YRotationQuaternion, LimitedTurnNeverExceedsTheLimit)
{
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> c(-1.0, 1.0), lim(0.0, 179.0);
    for (int n = 0; n < 1000; ++n) {
        YMathQuaternion q(c(rng), c(rng), c(rng), c(rng));
        const YMathQuaternion before = q;
        const double limit = lim(rng);
        QuaternionLimitAngle(q, limit);
        const double turn = 2.0 * std::acos(std::fmin(1.0, std::fabs(q.w) / QuaternionLength(q))) * 180.0 / kPi;
        ASSERT_LE(turn, limit + 1e-7);
        // The axis stays: the vector parts are parallel.
        YMathVector3 cross;
        Vector3Cross(cross, YMathVector3(q.x, q.y, q.z), YMathVector3(before.x, before.y, before.z));
        ASSERT_LT(Vector3Length(cross), 1e-12);
    }
}

// --- orthonormalisation and blending ----------------------------------------------

TEST(YRotationMatrix, OrthonormalizeKeepsRowZeroAndPlane)
{
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> c(-2.0, 2.0);
    for (int n = 0; n < 500; ++n) {
        YMathMatrix m;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                m.m[r][k] = c(rng);
        m.m[3][0] = 4.0;
        const YMathVector3 r0 = RowOf(m, 0), r1 = RowOf(m, 1);
        MatrixOrthonormalize(m);
        for (int r = 0; r < 3; ++r)
            ASSERT_NEAR(Vector3Length(RowOf(m, r)), 1.0, 1e-12);
        ASSERT_NEAR(Vector3Dot(RowOf(m, 0), RowOf(m, 1)), 0.0, 1e-12);
        ASSERT_NEAR(Vector3Dot(RowOf(m, 0), RowOf(m, 2)), 0.0, 1e-12);
        ASSERT_NEAR(Vector3Dot(RowOf(m, 1), RowOf(m, 2)), 0.0, 1e-12);
        ASSERT_TRUE(MatrixIsRightHanded(m));
        // Row 0 kept its direction; row 1 stays in the plane of r0 and r1, on
        // the side of r1.
        ASSERT_NEAR(Vector3Dot(RowOf(m, 0), r0), Vector3Length(r0), 1e-9);
        YMathVector3 n01;
        Vector3Cross(n01, r0, r1);
        ASSERT_NEAR(Vector3Dot(RowOf(m, 1), n01), 0.0, 1e-9);
        ASSERT_GT(Vector3Dot(RowOf(m, 1), r1), 0.0);
        ASSERT_EQ(m.m[3][0], 4.0);
    }
}

TEST(YRotationMatrix, OrthonormalizeOfDegenerateRowsIsFinite)
{
    YMathMatrix m;
    m.m[0][0] = m.m[0][1] = m.m[0][2] = 0.0;   // zero row 0
    MatrixOrthonormalize(m);
    EXPECT_TRUE(AllFinite(m));
    YMathMatrix p;
    p.m[1][0] = 3.0;   // row 1 parallel to row 0
    p.m[1][1] = 0.0;
    MatrixOrthonormalize(p);
    EXPECT_TRUE(AllFinite(p));
    EXPECT_EQ(p.m[0][0], 1.0);
}

TEST(YRotationMatrix, BlendRotation)
{
    YMathMatrix id, rz180, out;
    MatrixSetRotation(rz180, 0, 0, 180);
    MatrixBlendRotation(out, id, rz180, 0.5);
    YMathMatrix rz90;
    MatrixSetRotation(rz90, 0, 0, 90);
    EXPECT_LT(Diff33(out, rz90), 1e-12);

    // The ends copy the 3x3 parts exactly; not a number counts as 0.
    YMathMatrix a, b;
    MatrixSetRotation(a, 10, 20, 30);
    MatrixSetRotation(b, -40, 50, 60);
    MatrixBlendRotation(out, a, b, 0.0);
    EXPECT_EQ(Diff33(out, a), 0.0);
    MatrixBlendRotation(out, a, b, -1.0);
    EXPECT_EQ(Diff33(out, a), 0.0);
    MatrixBlendRotation(out, a, b, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(Diff33(out, a), 0.0);
    MatrixBlendRotation(out, a, b, 1.0);
    EXPECT_EQ(Diff33(out, b), 0.0);
    MatrixBlendRotation(out, a, b, 3.0);
    EXPECT_EQ(Diff33(out, b), 0.0);

    // Halfway between two turns about one axis is the middle turn, the
    // short way round.
    MatrixSetRotation(a, 0, 0, 10);
    MatrixSetRotation(b, 0, 0, 70);
    MatrixBlendRotation(out, a, b, 0.5);
    YMathMatrix mid;
    MatrixSetRotation(mid, 0, 0, 40);
    EXPECT_LT(Diff33(out, mid), 1e-12);
    MatrixSetRotation(a, 0, 0, 170);
    MatrixSetRotation(b, 0, 0, -170);
    MatrixBlendRotation(out, a, b, 0.5);
    EXPECT_LT(Diff33(out, rz180), 1e-12);

    // Any blend of rotations is a rotation.
    MatrixSetRotation(a, 10, 20, 30);
    MatrixSetRotation(b, -140, 50, 160);
    for (double t : {0.1, 0.3, 0.77, 0.99}) {
        MatrixBlendRotation(out, a, b, t);
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(Vector3Length(RowOf(out, r)), 1.0, 1e-12);
        EXPECT_TRUE(MatrixIsRightHanded(out));
    }
}
