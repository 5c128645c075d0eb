/*
 * Pins down the arithmetic, comparison and edge-case rules of the vector and colour types and of
 * the free Vector3 and degree functions. Equality differs by type: YVector4 compares x, y and z
 * within 1e-6, YMoxVector4 also compares w, while YVector2 and YMoxColor compare exactly. An
 * EXPECT_EQ on whole values is therefore only as strict as the type being compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernel/YVector.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// One row of the equality table; the loop checks ==, != and IsEqual3 against the same expected
// answer, so the three cannot drift apart.
struct Vector4EqualityCase {
    YVector4 a, b;
    bool equal;
};

TEST(YVector4Test, ComparesXYZWithinToleranceAndIgnoresW)
{
    const Vector4EqualityCase cases[] = {
        {YVector4(1, 2, 3, 0), YVector4(1, 2, 3, 5), true},
        {YVector4(1, 2, 3, 0), YVector4(1, 2, 3.000002, 0), false},
        {YVector4(0, 0, 0, 0), YVector4(0, 0, 1e-6, 0), true},      // exactly 1e-6: equal
        {YVector4(0, 0, 0, 0), YVector4(1e-6, -1e-6, 0, 7), true},
        {YVector4(0, 0, 0, 0), YVector4(0, 2e-6, 0, 0), false},
        {YVector4(0, 0, 0, 0), YVector4(kNaN, 0, 0, 0), false},       // not a number is never equal
        {YVector4(0, 0, 0, kNaN), YVector4(0, 0, 0, 0), true},        // w is not read at all
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.x << " " << c.a.y << " " << c.a.z << " vs " << c.b.x << " "
                                       << c.b.y << " " << c.b.z;
        // With a NaN component != has to be true, so it must be the negation of == and not a
        // separate test for a difference above the tolerance, which NaN would fail.
        EXPECT_EQ(c.a != c.b, !c.equal);
        EXPECT_EQ(c.a.IsEqual3(c.b), c.equal);
    }
}

TEST(YVector4Test, MoxVector4ComparesAllFourComponents)
{
    EXPECT_NE(YMoxVector4(1, 2, 3, 0), YMoxVector4(1, 2, 3, 5));
    EXPECT_EQ(YMoxVector4(1, 2, 3, 0), YMoxVector4(1, 2, 3, 1e-6));
    EXPECT_NE(YMoxVector4(1, 2, 3, 0), YMoxVector4(1, 2, 3, 2e-6));
    // Even a value compared with its own copy is unequal once a component is NaN.
    EXPECT_NE(YMoxVector4(1, 2, 3, kNaN), YMoxVector4(1, 2, 3, kNaN));
}

TEST(YVector4Test, ArithmeticCoversAllFourComponents)
{
    const YVector4 a(1, 2, 3, 4), b(2, 4, 6, 8);
    const YVector4 sum = a + b, diff = b - a, prod = a * b, quot = b / a;
    EXPECT_EQ(sum.w, 12);
    EXPECT_EQ(diff.w, 4);
    EXPECT_EQ(prod.w, 32);
    EXPECT_EQ(quot.w, 2);
    EXPECT_EQ((a * 2.0).w, 8);
    EXPECT_EQ((a / 2.0).w, 2);
    EXPECT_EQ((a + 1.0).w, 5);
    EXPECT_EQ((a - 1.0).w, 3);
    EXPECT_EQ((-a).w, -4);
    YVector4 c = a;
    c *= 3.0;
    EXPECT_EQ(c.x, 3);
    EXPECT_EQ(c.w, 12);
    // Component by component: (3, 6, 9, 12) / (2, 4, 6, 8) gives 1.5 everywhere.
    c /= b;
    EXPECT_EQ(c.x, 1.5);
    EXPECT_EQ(c.w, 1.5);
    // Division by zero is not guarded: it follows floating point.
    const YVector4 inf = a / 0.0;
    EXPECT_TRUE(std::isinf(inf.x));
    EXPECT_EQ(a[3], 4);
    EXPECT_EQ(a.GetAt(2), 3);
    c.SetAt(3, 9);
    EXPECT_EQ(c.w, 9);
    EXPECT_EQ(c.Buffer()[3], 9);
    double record[4] = {5, 6, 7, 8};
    c.Assign(record);
    EXPECT_EQ(c.y, 6);
    EXPECT_EQ(c.w, 8);
}

TEST(YVector4Test, GeometryReadsOnlyXYZ)
{
    const YVector4 a(3, 0, 4, 100), b(0, 1, 0, -50);
    EXPECT_EQ(a.Length(), 5);
    EXPECT_EQ(a.SquareLength(), 25);
    EXPECT_EQ(a.DotProduct(b), 0);
    // Only z differs among the components read, 4 against 0; counting w (100 against 7) would give
    // about 93.
    EXPECT_EQ(a.Distance(YVector4(3, 0, 0, 7)), 4);
    const YVector4 cross = YVector4(1, 0, 0, 5).CrossProduct(YVector4(0, 1, 0, 6));
    EXPECT_EQ(cross.x, 0);
    EXPECT_EQ(cross.y, 0);
    EXPECT_EQ(cross.z, 1);
    // The result's w is set to 1 and does not depend on the operands' 5 and 6.
    EXPECT_EQ(cross.w, 1);

    YVector4 n = a;
    n.Normalize();
    EXPECT_DOUBLE_EQ(n.x, 0.6);
    EXPECT_DOUBLE_EQ(n.z, 0.8);
    // Normalize divides x, y and z by the length 5 and leaves w as it was.
    EXPECT_EQ(n.w, 100);

    YVector4 zero(0, 0, 0, 7);
    // A zero length must not be divided by, or x, y and z would become NaN; the vector stays
    // unchanged.
    zero.Normalize();
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.y, 0);
    EXPECT_EQ(zero.z, 0);
    EXPECT_EQ(zero.w, 7);
}

TEST(YVector4Test, ArraySearchesUseTheElementEquality)
{
    YVector4Array points;
    points.Add(YVector4(1, 2, 3, 0));
    points.Add(YVector4(4, 5, 6, 0));
    EXPECT_EQ(points.Find(YVector4(1, 2, 3, 9)), 0);
    // Off by 5e-7, inside the 1e-6 tolerance; the next probe is off by 1e-5 and misses.
    EXPECT_EQ(points.Find(YVector4(4, 5, 6.0000005, 1)), 1);
    EXPECT_EQ(points.Find(YVector4(4, 5, 6.00001, 1)), -1);
    // A match returns the existing index and adds nothing, even though w differs.
    EXPECT_EQ(points.AddUnique(YVector4(1, 2, 3, 1)), 0);
    EXPECT_EQ(points.GetCount(), 2);
    EXPECT_TRUE(points.Remove(YVector4(1, 2, 3, 42)));
    EXPECT_EQ(points.GetCount(), 1);

    YVector2Array uvs;
    uvs.Add(YVector2(0.5, 0.2500001));
    // A gap of 1e-7 would pass the YVector4 tolerance, but YVector2 elements must match exactly.
    EXPECT_EQ(uvs.Find(YVector2(0.5, 0.25)), -1);
    EXPECT_EQ(uvs.Find(YVector2(0.5, 0.2500001)), 0);
}

TEST(YVector2Test, ExactComparisonAndArithmetic)
{
    YVector2 a(3, 4);
    EXPECT_EQ(a.Length(), 5);
    EXPECT_EQ(a.SquareLength(), 25);
    EXPECT_EQ(a.DotProduct(YVector2(1, 1)), 7);
    EXPECT_EQ(a.Distance(YVector2(0, 0)), 5);
    EXPECT_EQ(a + YVector2(1, 1), YVector2(4, 5));
    EXPECT_EQ(a * 2.0, YVector2(6, 8));
    EXPECT_EQ(-a, YVector2(-3, -4));
    EXPECT_NE(a, YVector2(3, 4.0000000001));
    a.Normalize();
    // The comparison is exact, so the way Normalize rounds matters: 3 / 5 gives 0.6, whereas 3 *
    // (1 / 5) gives 0.6000000000000001 and would fail.
    EXPECT_EQ(a, YVector2(0.6, 0.8));
    YVector2 zero;
    zero.Normalize();
    EXPECT_EQ(zero, YVector2(0, 0));
    a.Set(1, 2);
    a[1] = 7;
    EXPECT_EQ(a.GetAt(1), 7);
}

TEST(YMoxColorTest, ClampsEveryComponentAndNotANumberBecomesZero)
{
    // NaN is neither below 0 nor above 1, so two plain range comparisons would let it through; it
    // needs its own path to 0.
    const YMoxColor c(1.5, -0.2, 0.5, kNaN);
    EXPECT_EQ(c.red, 1);
    EXPECT_EQ(c.green, 0);
    EXPECT_EQ(c.blue, 0.5);
    EXPECT_EQ(c.alpha, 0);
    EXPECT_TRUE(c.IsValid());

    YMoxColor s;
    s.Set(kInf, -kInf, 1.0, 0.0);
    EXPECT_EQ(s, YMoxColor(1, 0, 1, 0));

    const YMoxColor white;
    EXPECT_EQ(white.red, 1);
    EXPECT_EQ(white.alpha, 1);
    EXPECT_TRUE(white.IsValid());
}

TEST(YMoxColorTest, AssignmentClampsAgainAndValidityRejectsNaN)
{
    YMoxColor raw;
    // The fields are public, so a direct write skips the clamping and IsValid can become false.
    raw.green = 2.0;    // written around Set
    raw.blue = kNaN;
    EXPECT_FALSE(raw.IsValid());
    YMoxColor copy(0.1, 0.1, 0.1, 0.1);
    copy = raw;
    // Red and alpha are the default 1 of raw, green is clamped from 2 to 1, and the NaN in blue
    // becomes 0. None of the old 0.1 values remain.
    EXPECT_EQ(copy, YMoxColor(1, 1, 0, 1));
    EXPECT_TRUE(copy.IsValid());
    // Exact comparison.
    EXPECT_NE(YMoxColor(0.5, 0.5, 0.5, 1), YMoxColor(0.5, 0.5, 0.5000000001, 1));
    EXPECT_EQ(copy[1], 1);
}

TEST(YMathVectorTest, PlainStructuresStartAsDocumented)
{
    const YMathVector4 q;
    EXPECT_EQ(q.w, 1);
    EXPECT_EQ(q.x, 0);
    const YMathVector4 p(1, 2, 3);
    EXPECT_EQ(p.w, 1);
    const YMathVector4 fromThree(YMathVector3(4, 5, 6));
    EXPECT_EQ(fromThree.z, 6);
    EXPECT_EQ(fromThree.w, 1);
    YMathVector3 v(5, 6, 7);
    v.SetUnitScale();
    EXPECT_EQ(v.y, 1);
    v.Clear();
    EXPECT_EQ(v.z, 0);

    // Each target starts with nonzero values so that a component SetOrigin failed to write would
    // show.
    double record[4] = {9, 9, 9, 9};
    YVec4::SetOrigin(record);
    EXPECT_EQ(record[0], 0);
    EXPECT_EQ(record[2], 0);
    EXPECT_EQ(record[3], 1);
    YVector4 origin(5, 5, 5, 5);
    YVec4::SetOrigin(origin);
    EXPECT_EQ(origin.w, 1);
    EXPECT_EQ(origin.x, 0);
    YMoxVector4 colour(5, 5, 5, 5);
    YVec4::SetOrigin(colour);
    EXPECT_EQ(colour, YMoxVector4(0, 0, 0, 1));
}

TEST(YMathVectorTest, Vector3FunctionsAllowAliasedResults)
{
    YMathVector3 a(1, 2, 3), b(4, 5, 6);
    YMathVector3 out;
    EXPECT_EQ(Vector3Dot(a, b), 32);
    Vector3Cross(out, a, b);
    EXPECT_EQ(out.x, -3);
    EXPECT_EQ(out.y, 6);
    EXPECT_EQ(out.z, -3);
    // y is 3*4 - 1*6 = 6 and needs the old a.x. If x were stored first, y would come out as 3*4 -
    // (-3)*6 = 30, so the function must finish reading before it writes.
    Vector3Cross(a, a, b);    // result into an argument
    EXPECT_EQ(a.x, -3);
    EXPECT_EQ(a.y, 6);
    EXPECT_EQ(a.z, -3);
    a.Set(1, 2, 3);
    // Here the result overwrites the second operand: 1 - 4 = -3.
    Vector3Sub(b, a, b);
    EXPECT_EQ(b.x, -3);
    Vector3Add(a, a, a);
    EXPECT_EQ(a.z, 6);
    Vector3Scale(a, a, 0.5);
    EXPECT_EQ(a.z, 3);
    EXPECT_EQ(Vector3SquareLength(YMathVector3(2, 3, 6)), 49);
    EXPECT_EQ(Vector3Length(YMathVector3(2, 3, 6)), 7);
    Vector3Copy(out, a);
    EXPECT_EQ(out.y, 2);
    EXPECT_EQ(Hypot2(3, 4), 5);
}

TEST(YMathVectorTest, CompareWithinZeroToleranceIsByteExact)
{
    const YMathVector3 zero(0, 0, 0), negZero(0, -0.0, 0);
    // 0.0 and -0.0 are equal as numbers but differ in the sign bit, so a zero tolerance tells them
    // apart. Any positive tolerance, as two lines below, compares by difference instead.
    EXPECT_NE(Vector3CompareWithin(zero, negZero, 0.0), 0);
    EXPECT_EQ(Vector3CompareWithin(zero, zero, 0.0), 0);
    EXPECT_EQ(Vector3CompareWithin(zero, negZero, 1e-12), 0);
    // A difference equal to the tolerance still counts as a match; 0.0011 is the first step
    // outside.
    EXPECT_EQ(Vector3CompareWithin(zero, YMathVector3(0, 0, 0.001), 0.001), 0);
    EXPECT_EQ(Vector3CompareWithin(zero, YMathVector3(0, 0, 0.0011), 0.001), 1);
    // NaN has to be reported as different, so the test cannot simply look for a difference above
    // the tolerance.
    EXPECT_EQ(Vector3CompareWithin(zero, YMathVector3(kNaN, 0, 0), 0.001), 1);
}

TEST(YMathVectorTest, DegreeHelpers)
{
    // The sine is returned and the cosine goes into c; the starting 5 is no possible cosine, so a
    // missing write would show.
    double c = 5;
    EXPECT_DOUBLE_EQ(SinCosDegrees(90, c), 1.0);
    // Pi/2 is rounded in a double, so the cosine is a tiny nonzero number. EXPECT_DOUBLE_EQ allows
    // only a few representable steps and would reject it.
    EXPECT_NEAR(c, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(SinCosDegrees(30, c), 0.5);
    EXPECT_DOUBLE_EQ(c, std::sqrt(3.0) / 2);
    EXPECT_DOUBLE_EQ(Atan2Degrees(1, 1), 45);
    // The y argument comes first: the point (-1, 0) lies at 180 degrees, not 0.
    EXPECT_DOUBLE_EQ(Atan2Degrees(0, -1), 180);
    EXPECT_DOUBLE_EQ(AsinDegrees(1), 90);
    EXPECT_DOUBLE_EQ(AsinDegrees(-0.5), -30);
    EXPECT_EQ(kYDegreesPerRadian, 57.29577951308232);
    EXPECT_EQ(kYRadiansPerDegree, 0.017453292519943295);
    EXPECT_TRUE(IsNearlyEqual(1.0, 1.5, 0.5));
    EXPECT_FALSE(IsNearlyEqual(1.0, 1.5000001, 0.5));
    EXPECT_FALSE(IsNearlyEqual(kNaN, kNaN, 1.0));
}

} // namespace
