/*
 * Checks matrix, Euler-angle and quaternion functions, and the matrix classes built on them,
 * against independent references: a plain 4x4 product, hand-worked numbers and round trips.
 * Matrices are stored for row vectors with the translation in row 3, so the stored product A*B
 * applies A first, while the products under test take the transform that acts first as their last
 * operand. Randomised tests build inputs from a local generator with a fixed seed, so no mutable
 * state is shared and the tests can run in any order. Inside loops, ASSERT ends the test at the
 * first bad round, while EXPECT records the failure and carries on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "kernel/YMatrix.h"

namespace {

// Feeds the handedness and comparison tests, which pin down how an undecidable comparison is
// answered.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kPi = 3.14159265358979323846;

// Elements [0..rows) x [0..cols) of a and b within tol.
::testing::AssertionResult MatrixNear(const YMathMatrix& a, const YMathMatrix& b, double tol, int rows = 4,
                                      int cols = 4)
{
    // The test is written as a negated <= so that a NaN difference fails; a plain > would let NaN
    // pass as near. The bound is inclusive, so a tolerance of 0 asks for equal elements. The
    // default extents cover all sixteen elements; 4, 3 leaves out column 3 and 3, 3 also leaves
    // out the translation row.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (!(std::fabs(a.m[r][c] - b.m[r][c]) <= tol))
                return ::testing::AssertionFailure()
                       << "element [" << r << "][" << c << "]: " << a.m[r][c] << " vs " << b.m[r][c];
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult VectorNear(const YMathVector3& a, const YMathVector3& b, double tol)
{
    // Any NaN component makes its <= false, so the result falls through to the failure below.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// Reference product A*B over all sixteen elements (A applied first).
YMathMatrix Product(const YMathMatrix& a, const YMathMatrix& b)
{
    // The sum goes into a fresh matrix, so a caller may pass the same matrix twice or reassign an
    // operand from the result.
    YMathMatrix p;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.m[r][k] * b.m[k][c];
            p.m[r][c] = s;
        }
    return p;
}

// Angles are in degrees. A default-constructed matrix is the identity, and setting the rotation
// writes just the 3x3 part, so the result has no translation.
YMathMatrix Rotation(double x, double y, double z)
{
    YMathMatrix m;
    return MatrixSetRotation(m, x, y, z);
}

// Starts from the identity, so the 3x3 part neither turns nor scales. Several tests also use the
// translation row as a marker to see whether a 3x3 function leaves it alone.
YMathMatrix Translation(double x, double y, double z)
{
    YMathMatrix m;
    return MatrixSetTranslation(m, x, y, z);
}

// The engine starts from a constant seed, so each instance replays the same sequence and a failing
// round number can be reproduced. The values behind it may differ between standard libraries,
// because the standard does not fix the algorithm of uniform_real_distribution.
class Random {
public:
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(mEngine); }
    YMathVector3 Vector(double lo, double hi) { return YMathVector3(Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi)); }
    // Scaling components away from 0, each of either sign.
    YMathVector3 Scaling()
    {
        // Magnitudes lie between 0.2 and 3, which keeps rows long enough for their directions and
        // inverses to be recovered accurately. Each axis is negated with a probability of 0.3, so
        // rounds with no, one, two or three negative axes all turn up.
        YMathVector3 s;
        for (int i = 0; i < 3; ++i)
            s[i] = Uniform(0.2, 3.0) * (Uniform(0, 1) < 0.3 ? -1.0 : 1.0);
        return s;
    }
    YMathMatrix Affine()
    {
        // Fills rows 0 to 3 of the first three columns and leaves column 3 at its identity values
        // (0, 0, 0, 1). The 3x3 part is arbitrary and usually sheared, so it suits products but
        // not functions that expect perpendicular rows.
        YMathMatrix m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                m.m[r][c] = Uniform(-2, 2);
        return m;
    }

private:
    std::mt19937 mEngine{20261214};
};

constexpr int kRounds = 2000;

// ---------------------------------------------------------------------------
// Convention

TEST(YMatrixConventionTest, MultAffineAppliesTheSecondOperandFirst)
{
    // The quarter turn about Z takes +X to +Y, and the origin is a fixed point of the turn.
    // Following the origin therefore reveals the order: translation first gives (1, 0, 0) and then
    // (0, 1, 0), while rotation first leaves it in place and ends at (1, 0, 0).
    const YMathMatrix r = Rotation(0, 0, 90), t = Translation(1, 0, 0);
    YMathMatrix out;
    YMathVector3 p;
    MatrixTransformPoint(p, MatrixMultAffine(out, r, t), YMathVector3(0, 0, 0));
    EXPECT_TRUE(VectorNear(p, YMathVector3(0, 1, 0), 1e-12));    // t, then r
    MatrixTransformPoint(p, MatrixMultAffine(out, t, r), YMathVector3(0, 0, 0));
    EXPECT_TRUE(VectorNear(p, YMathVector3(1, 0, 0), 1e-12));    // r, then t

    // The class product applies its right operand first.
    const YMoxXMatrix m(r), n(t);
    // MultT treats its argument as a point: the origin picks up the translation even though w is
    // 0.
    EXPECT_TRUE(VectorNear(YMathVector3((m * n).MultT(YVector4())), YMathVector3(0, 1, 0), 1e-12));
    EXPECT_TRUE(VectorNear(YMathVector3((n * m).MultT(YVector4())), YMathVector3(1, 0, 0), 1e-12));
    YMoxXMatrix inPlace = m;
    inPlace *= n;
    EXPECT_EQ(inPlace, m * n);
}

// The worked examples of the convention comment in kernel/YMatrix.h, for
// callers that describe the functions in other words.
TEST(YMatrixConventionTest, WorkedExamplesForCallersDescribedInOtherWords)
{
    const YMathMatrix a = Rotation(0, 0, 90), b = Translation(1, 0, 0);
    const YMathVector3 origin(0, 0, 0);
    YMathMatrix out;
    YMathVector3 p;
    // 1. "a x b, a applied first", also when written "(a, b, out)".
    MatrixTransformPoint(p, MatrixMultAffine(out, b, a), origin);
    EXPECT_TRUE(VectorNear(p, YMathVector3(1, 0, 0), 1e-12));
    MatrixTransformPoint(p, MatrixMultAffine(out, a, b), origin);
    EXPECT_TRUE(VectorNear(p, YMathVector3(0, 1, 0), 1e-12));
    // Swapping the arguments of MatrixMultAffine relative to the stored product gives the same
    // elements: (out, b, a) is Product(a, b).
    EXPECT_TRUE(MatrixNear(MatrixMultAffine(out, b, a), Product(a, b), 1e-15, 4, 3));
    // "matrix := R x matrix" with the stored product R*matrix.
    YMathMatrix matrix = b;
    // The matrix is both output and left operand here, so the product must have read its old rows
    // before they are overwritten.
    MatrixMultAffine(matrix, matrix, a);
    EXPECT_TRUE(MatrixNear(matrix, Product(a, b), 1e-15, 4, 3));

    // 2. MatrixInverseMult(out, A, B) = B then A^-1; A^-1 first is spelled
    // out with the inverse and a product.
    MatrixTransformPoint(p, MatrixInverseMult(out, a, b), origin);
    // The translation takes the origin to (1, 0, 0), and the inverse quarter turn then takes +X to
    // -Y.
    EXPECT_TRUE(VectorNear(p, YMathVector3(0, -1, 0), 1e-12));
    YMathMatrix inv;
    MatrixInverseOrthogonal(inv, a);
    MatrixTransformPoint(p, MatrixMultAffine(out, b, inv), origin);
    // With the inverse applied first, the origin stays where it is and the translation alone
    // decides the result.
    EXPECT_TRUE(VectorNear(p, YMathVector3(1, 0, 0), 1e-12));

    // 3. Copy extents.
    YMathMatrix src = Rotation(10, 20, 30);
    // Column 3 is 0 in this row for an affine matrix, so the 5 shows which copy carries the column
    // along: MatrixCopy leaves the target's own 0, plain assignment brings the 5.
    src.m[0][3] = 5;
    YMathMatrix viaCopy, viaAssign;
    MatrixCopy(viaCopy, src);
    viaAssign = src;
    EXPECT_EQ(viaCopy.m[0][3], 0);
    EXPECT_EQ(viaAssign.m[0][3], 5);
    EXPECT_TRUE(MatrixNear(viaCopy, viaAssign, 0, 4, 3));
}

TEST(YMatrixConventionTest, ProductsMatchTheStoredArrayProductAndAllowAliasing)
{
    Random rnd;
    for (int i = 0; i < kRounds; ++i) {
        const YMathMatrix a = rnd.Affine(), b = rnd.Affine();
        // The reference takes its operands in the reverse order of the call under test, because it
        // applies its left operand first.
        const YMathMatrix expected = Product(b, a);    // b then a
        YMathMatrix out;
        out.m[0][3] = 7;    // column 3 must stay untouched
        MatrixMultAffine(out, a, b);
        ASSERT_TRUE(MatrixNear(out, expected, 1e-12, 4, 3));
        EXPECT_EQ(out.m[0][3], 7);
        // Output and operand are shared once on the left and once on the right. A product that
        // wrote elements while still reading them would go wrong in one of these even if the other
        // happened to work.
        YMathMatrix aliasA = a, aliasB = b;
        MatrixMultAffine(aliasA, aliasA, b);
        MatrixMultAffine(aliasB, a, aliasB);
        ASSERT_TRUE(MatrixNear(aliasA, expected, 1e-12, 4, 3));
        ASSERT_TRUE(MatrixNear(aliasB, expected, 1e-12, 4, 3));

        // The row (5, 6, 7) is a marker: a 3x3 product must not write to it.
        YMathMatrix o33 = Translation(5, 6, 7);
        MatrixMult33(o33, a, b);
        // The full reference product can be used for the 3x3 part because column 3 of the random
        // inputs is 0 in rows 0 to 2, so the translation rows add nothing to these nine sums.
        ASSERT_TRUE(MatrixNear(o33, Product(b, a), 1e-12, 3, 3));    // 3x3 parts only
        EXPECT_EQ(o33.m[3][0], 5);

        // Both operands get a nonzero element in column 3, so a product that assumed (0, 0, 0, 1)
        // there would miss terms. The expected value has to be taken before the call, since full1
        // is also the output.
        YMathMatrix full1 = rnd.Affine(), full2 = rnd.Affine();
        full1.m[0][3] = rnd.Uniform(-1, 1);
        full2.m[2][3] = rnd.Uniform(-1, 1);
        const YMathMatrix expected44 = Product(full2, full1);
        MatrixMult44(full1, full1, full2);
        ASSERT_TRUE(MatrixNear(full1, expected44, 1e-12));
    }
}

TEST(YMatrixConventionTest, TransformRotationScalingComposition)
{
    // Scaling first, then rotation, then translation.
    const YMoxXMatrix m(YVector4(1, 2, 3, 0), YVector4(0, 0, 90, 0), YVector4(2, 2, 2, 0));
    // Worked through: (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and moved by (1, 2, 3)
    // to (1, 4, 3).
    EXPECT_TRUE(VectorNear(YMathVector3(m.MultT(YVector4(1, 0, 0, 0))), YMathVector3(1, 4, 3), 1e-12));
    // An input w of 5 neither passes through nor weights the translation; the result has w 0.
    EXPECT_EQ(m.MultT(YVector4(1, 0, 0, 5)).w, 0);

    // The same through the free functions: S then R then T.
    YMathMatrix s, r = Rotation(0, 0, 90), t = Translation(1, 2, 3), sr, srt;
    // The source is the identity and also the output, so scaling its rows yields the pure scaling
    // matrix.
    MatrixScaleRows33(s, s, YMathVector3(2, 2, 2));
    // The chain is built from the inside out: the scaling is the last operand because it acts
    // first, and the next call puts the translation in front. All sixteen elements must match
    // those of the class constructor.
    MatrixMultAffine(sr, r, s);
    MatrixMultAffine(srt, t, sr);
    EXPECT_TRUE(MatrixNear(srt, m, 1e-12));
}

TEST(YMatrixConventionTest, ComposeTransformMatrixSetsAllSixteenElements)
{
    // Hand-computed: each rotation row times its scaling, translation in
    // row 3, column 3 (0, 0, 0, 1) whatever the matrix held before.
    struct Case {
        YMathVector3 t, r, s;
        double expected[4][4];
    };
    // In the first case the quarter turn about Z has rows (0, 1, 0), (-1, 0, 0) and (0, 0, 1).
    // Multiplied by 2, 3 and 4 they become (0, 2, 0), (-3, 0, 0) and (0, 0, 4). The last case
    // shows that a negative scaling is kept on its own axis when composing.
    const Case cases[] = {
        {{1, 2, 3}, {0, 0, 90}, {2, 3, 4}, {{0, 2, 0, 0}, {-3, 0, 0, 0}, {0, 0, 4, 0}, {1, 2, 3, 1}}},
        {{-5, 0, 0.5}, {90, 0, 0}, {1, 2, 3}, {{1, 0, 0, 0}, {0, 0, 2, 0}, {0, -3, 0, 0}, {-5, 0, 0.5, 1}}},
        {{0, 0, 0}, {0, 0, 0}, {-1, 1, 1}, {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        // Prefilled with 7, a value that appears nowhere in the expected tables, so an element the
        // function failed to write would show up.
        YMathMatrix out;
        for (auto& row : out.m)
            for (double& v : row)
                v = 7.0;
        YMathMatrix expected;
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                expected.m[r][k] = c.expected[r][k];
        // The function hands back its own output argument, which lets calls be nested as they are
        // elsewhere in these tests.
        EXPECT_EQ(&ComposeTransformMatrix(out, c.t, c.r, c.s), &out);
        EXPECT_TRUE(MatrixNear(out, expected, 1e-12));
    }
}

// ---------------------------------------------------------------------------
// Decomposition

TEST(YMatrixDecompositionTest, TRSRoundTripIncludingNegativeScaling)
{
    Random rnd;
    for (int i = 0; i < kRounds; ++i) {
        const YVector4 t(YMathVector3(rnd.Vector(-100, 100)));
        // y away from +-90: the gimbal neighbourhood has its own test.
        const YVector4 r(rnd.Uniform(-180, 180), rnd.Uniform(-89, 89), rnd.Uniform(-180, 180), 0);
        const YMathVector3 s3 = rnd.Scaling();
        const YVector4 s(s3);
        const YMoxXMatrix m(t, r, s);

        EXPECT_TRUE(m.GetT().IsEqual3(t));
        const YVector4 gotS = m.GetS();
        // The matrix keeps no record of which axes were negative. Scaling (-1, -1, 1) stores the
        // same elements as a half turn about Z, so just the parity of the count can be read back,
        // as handedness.
        const int negatives = (s.x < 0) + (s.y < 0) + (s.z < 0);
        // A reflection comes back as three negated lengths; a pair of
        // negative axes is a rotation and comes back positive.
        const double sign = negatives % 2 ? -1.0 : 1.0;
        EXPECT_NEAR(gotS.x, sign * std::fabs(s.x), 1e-9);
        EXPECT_NEAR(gotS.y, sign * std::fabs(s.y), 1e-9);
        EXPECT_NEAR(gotS.z, sign * std::fabs(s.z), 1e-9);
        EXPECT_EQ(MatrixIsLeftHanded(m), negatives % 2 == 1);

        // Rebuilding from the parts gives the matrix back.
        const YMoxXMatrix rebuilt(m.GetT(), m.GetR(), gotS);
        ASSERT_TRUE(MatrixNear(rebuilt, m, 1e-9, 4, 3)) << "round " << i;

        YMathVector3 dt, ds;
        YMathMatrix rot;
        // The signed form must leave a proper rotation, so a reflection has to end up in ds.
        MatrixDecomposeSigned(m, dt, rot, ds);
        EXPECT_TRUE(MatrixIsRightHanded(rot));
        YMathMatrix composed;
        MatrixCompose(composed, dt, rot, ds);
        ASSERT_TRUE(MatrixNear(composed, m, 1e-9, 4, 3));
        // The unsigned form returns a positive x length even for a reflection, where GetS is
        // negative. The parts must still compose to the same matrix, so the mirror has to be
        // carried elsewhere in them.
        MatrixDecompose(m, dt, rot, ds);
        EXPECT_GT(ds.x, 0);
        MatrixCompose(composed, dt, rot, ds);
        ASSERT_TRUE(MatrixNear(composed, m, 1e-9, 4, 3));
    }
}

TEST(YMatrixDecompositionTest, MirrorIsThreeNegatedLengthsAndAHalfTurn)
{
    YMathMatrix mirror;
    mirror.m[0][0] = -1;
    YMathVector3 s, r;
    // Negating all three rows of diag(-1, 1, 1) leaves diag(1, -1, -1), which is a half turn about
    // X. That is why one mirrored axis is reported as scaling (-1, -1, -1) together with the
    // angles (180, 0, 0).
    EXPECT_TRUE(VectorNear(MatrixGetScaling(s, mirror), YMathVector3(-1, -1, -1), 0));
    EXPECT_TRUE(VectorNear(MatrixGetRotation(r, mirror), YMathVector3(180, 0, 0), 1e-12));
    const YMathMatrix half = Rotation(180, 0, 0);
    EXPECT_NEAR(half.m[1][1], -1, 1e-15);
    EXPECT_NEAR(half.m[2][2], -1, 1e-15);

    // A NaN element leaves the handedness undecidable by comparison. The two predicates must still
    // give opposite answers, and the left-handed one is the one that says yes.
    YMathMatrix nan;
    nan.m[1][1] = kNaN;
    EXPECT_TRUE(MatrixIsLeftHanded(nan));
    EXPECT_FALSE(MatrixIsRightHanded(nan));
}

TEST(YMatrixDecompositionTest, ZeroScalingNeverProducesNaN)
{
    // These cover one, two and three zero axes, and a zero beside a negative axis, where the
    // determinant is 0 and its sign cannot reveal the mirror.
    const YVector4 scalings[] = {YVector4(0, 1, 2, 0), YVector4(3, 0, 0, 0), YVector4(0, 0, 0, 0),
                                 YVector4(0, -2, 1, 0)};
    for (const YVector4& s : scalings) {
        YMoxXMatrix m(YVector4(1, 2, 3, 0), YVector4(20, 30, 40, 0), s);
        const YMoxXMatrix original = m;
        const YVector4 r = m.GetR();
        EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z));
        // SetT rebuilds the 3x3 part from the extracted rotation and scaling, so a zero row has to
        // survive that trip: whatever direction is invented for it must be multiplied by 0 again.
        m.SetT(YVector4(7, 8, 9, 0));
        EXPECT_TRUE(MatrixNear(m, original, 1e-9, 3, 3));
        EXPECT_TRUE(m.GetT().IsEqual3(YVector4(7, 8, 9, 0)));
        // A singular matrix has no true inverse, so the result is merely required to be finite.
        const YMoxXMatrix inv = original.Inverse();
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(inv.Buffer()[i]));
        YMathVector3 t, sc;
        YMathMatrix rot;
        MatrixDecompose(original, t, rot, sc);
        // The completed rotation is a proper rotation.
        YMathMatrix rotT, shouldBeIdentity;
        // The transpose undoing the matrix shows that its rows are perpendicular unit vectors, and
        // the handedness check then rules out a mirror. Both are needed for a proper rotation.
        MatrixTranspose33(rotT, rot);
        EXPECT_TRUE(MatrixNear(MatrixMult33(shouldBeIdentity, rotT, rot), YMathMatrix(), 1e-12, 3, 3));
        EXPECT_TRUE(MatrixIsRightHanded(rot));
        YMathMatrix composed;
        EXPECT_TRUE(MatrixNear(MatrixCompose(composed, t, rot, sc), original, 1e-9, 4, 3));
    }
    // A zero row beside two parallel rows: the rows that have a direction
    // keep it, the zero row gets a unit row across them.
    YMathMatrix flat;
    // The rows are now (1, 0, 0), (2, 0, 0) and (0, 0, 0). The first two share a direction, so
    // they give no unique perpendicular, and a cross product of them to fill row 2 would be zero.
    flat.m[1][0] = 2;
    flat.m[1][1] = 0;
    flat.m[2][2] = 0;
    YMathVector3 t, sc, e;
    YMathMatrix rot, composed;
    MatrixDecompose(flat, t, rot, sc);
    EXPECT_NEAR(Vector3Length(YMathVector3(rot.m[2][0], rot.m[2][1], rot.m[2][2])), 1, 1e-12);
    // Row 1 is (2, 0, 0) divided by its length 2. It stays parallel to row 0, so rot is not a
    // rotation here, but composing it with the lengths 1, 2 and 0 still gives the input back.
    EXPECT_EQ(rot.m[1][0], 1);
    EXPECT_TRUE(MatrixNear(MatrixCompose(composed, t, rot, sc), flat, 1e-12, 4, 3));
    MatrixGetRotation(e, flat);
    EXPECT_TRUE(std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z));
}

TEST(YMatrixDecompositionTest, RowHelpers)
{
    YMathMatrix m = Rotation(10, 20, 30);
    // Gives the rows the known lengths 2, 3 and 0, which both the normalising step and the length
    // transfer below read.
    MatrixScaleRows33(m, m, YMathVector3(2, 3, 0));
    YMathMatrix n;
    MatrixNormalizeRows(n, m);
    EXPECT_NEAR(Vector3Length(YMathVector3(n.m[0][0], n.m[0][1], n.m[0][2])), 1, 1e-12);
    EXPECT_EQ(n.m[2][0], 0);    // a zero row stays zero
    YMathMatrix target = Translation(4, 5, 6);
    MatrixCopyRotation(target, Rotation(0, 0, 90));
    // The first argument supplies the row lengths and receives the result; the second supplies the
    // directions. Lengths 2 and 3 on the rows (0, 1, 0) and (-1, 0, 0) give [0][1] = 2 and [1][0]
    // = -3.
    MatrixApplyRowLengths(m, target);
    EXPECT_NEAR(m.m[0][1], 2, 1e-12);
    EXPECT_NEAR(m.m[1][0], -3, 1e-12);

    // Scaling (2, 1, 1) given in the frame of a quarter turn about Z is a
    // scaling along Y.
    YMathVector3 s;
    EXPECT_TRUE(VectorNear(MatrixScalingInFrame(s, Rotation(0, 0, 90), YMathVector3(2, 1, 1)),
                           YMathVector3(1, 2, 1), 1e-12));
}

// ---------------------------------------------------------------------------
// Euler XYZ

TEST(YMatrixEulerTest, ExtractionRebuildsEveryRotation)
{
    Random rnd;
    for (int i = 0; i < kRounds; ++i) {
        // For y beyond 90 degrees an equivalent triple with y inside the range comes back, so the
        // general check compares matrices rather than angles.
        YMathVector3 e = rnd.Vector(-180, 180);
        // Every tenth round is moved next to a pole, alternating between them: round 10 gets y
        // near +90, round 20 near -90. The jitter of 0.05 degrees stays inside the snapping
        // threshold, since sin(89.95) is about 0.9999996.
        if (i % 10 == 0)
            e.y = (i % 20 ? 90.0 : -90.0) + rnd.Uniform(-0.05, 0.05);    // gimbal neighbourhood
        const YMathMatrix m = Rotation(e.x, e.y, e.z);
        YMathVector3 back;
        MatrixToEulerXYZ(back, m);
        EXPECT_LE(std::fabs(back.y), 90.0);
        EXPECT_LE(std::fabs(back.x), 180.0);
        EXPECT_LE(std::fabs(back.z), 180.0);
        // Within the gimbal threshold y snaps to +-90 with z 0, which moves
        // the rotation by at most acos(0.999999) (0.081 degrees).
        const double tol = std::fabs(m.m[0][2]) >= 0.999999 ? 2e-3 : 1e-9;
        ASSERT_TRUE(MatrixNear(Rotation(back.x, back.y, back.z), m, tol, 3, 3)) << "round " << i;
        // Below 89.9 degrees, sin(y) stays under the 0.999999 threshold and y lies inside the
        // returned range, so the triple is unique and can be compared directly.
        if (std::fabs(e.y) < 89.9) {
            ASSERT_TRUE(VectorNear(back, e, 1e-7));    // the triple itself comes back
        }
    }
}

TEST(YMatrixEulerTest, BothSidesOfTheNinetyDegreeBranch)
{
    struct Case {
        YMathVector3 in, out;
    };
    // At y = 90 the matrix depends just on x - z, and at y = -90 just on x + z. The extraction
    // sets z to 0 and puts the whole turn in x: 10 - 30 = -20 and 10 + 30 = 40. The last two rows
    // straddle the threshold: sin(89.9) is about 0.9999985 and sin(89.95) about 0.9999996.
    const Case cases[] = {
        {YMathVector3(10, 90, 0), YMathVector3(10, 90, 0)},      // m02 <= -0.999999
        {YMathVector3(10, -90, 0), YMathVector3(10, -90, 0)},    // m02 >= 0.999999
        {YMathVector3(10, 90, 30), YMathVector3(-20, 90, 0)},    // z folds into x
        {YMathVector3(10, -90, 30), YMathVector3(40, -90, 0)},
        {YMathVector3(10, 89.9, 30), YMathVector3(10, 89.9, 30)},   // just outside the branch
        {YMathVector3(10, 89.95, 0), YMathVector3(10, 90, 0)},      // just inside: y snaps
    };
    for (const Case& c : cases) {
        YMathVector3 out;
        MatrixToEulerXYZ(out, Rotation(c.in.x, c.in.y, c.in.z));
        EXPECT_TRUE(VectorNear(out, c.out, 1e-5)) << c.in.x << " " << c.in.y << " " << c.in.z;
        // Inside the branch y must be exactly 90 in magnitude, not merely close, while outside it
        // must stay strictly below.
        EXPECT_TRUE(std::fabs(c.in.y) >= 89.95 ? std::fabs(out.y) == 90 : std::fabs(out.y) < 90);
    }
    // A four-component vector can receive the angles; its w is not part of the result and keeps
    // its value.
    YVector4 v(0, 0, 0, 42);
    MatrixToEulerXYZ(v, Rotation(1, 2, 3));
    EXPECT_EQ(v.w, 42);
    EXPECT_NEAR(v.z, 3, 1e-12);
}

TEST(YMatrixEulerTest, RotationFormulaTurnsAxesAsDocumented)
{
    YMathVector3 p;
    // About Z: X turns towards Y; about X: Y towards Z; about Y: Z towards X.
    EXPECT_TRUE(VectorNear(MatrixRotateVector(p, Rotation(0, 0, 90), YMathVector3(1, 0, 0)), YMathVector3(0, 1, 0), 1e-15));
    EXPECT_TRUE(VectorNear(MatrixRotateVector(p, Rotation(90, 0, 0), YMathVector3(0, 1, 0)), YMathVector3(0, 0, 1), 1e-15));
    EXPECT_TRUE(VectorNear(MatrixRotateVector(p, Rotation(0, 90, 0), YMathVector3(0, 0, 1)), YMathVector3(1, 0, 0), 1e-15));
    // X first, then Y, then Z.
    const YMathMatrix composed = Product(Product(Rotation(30, 0, 0), Rotation(0, 40, 0)), Rotation(0, 0, 50));
    // The reference applies its left operand first, so the nested products read in the order in
    // which the turns take effect.
    EXPECT_TRUE(MatrixNear(Rotation(30, 40, 50), composed, 1e-12, 3, 3));

    YMathMatrix m = Translation(1, 2, 3);
    m.m[0][3] = 9;
    MatrixSetRotation(m, YMathVector3(30, 40, 50));
    EXPECT_EQ(m.m[3][1], 2);    // translation and column 3 untouched
    EXPECT_EQ(m.m[0][3], 9);
    // Clearing resets the translation and column 3 but keeps the 3x3 part, as the checks below
    // show; it does not zero the matrix or make it the identity.
    MatrixClear(m);
    EXPECT_EQ(m.m[3][1], 0);
    EXPECT_EQ(m.m[0][3], 0);
    EXPECT_TRUE(MatrixNear(m, Rotation(30, 40, 50), 0, 3, 3));
    EXPECT_TRUE(MatrixNear(YMathMatrix(YMathVector3(30, 40, 50)), m, 0));
    YMathMatrix tr;
    // The translation comes before the rotation in the argument list. Swapped vectors would still
    // compile, so the check on [3][2] matters.
    MatrixSetTR(tr, YMathVector3(4, 5, 6), YMathVector3(30, 40, 50));
    EXPECT_TRUE(MatrixNear(tr, Rotation(30, 40, 50), 0, 3, 3));
    EXPECT_EQ(tr.m[3][2], 6);
}

// ---------------------------------------------------------------------------
// Quaternions

TEST(YMatrixQuaternionTest, ZeroAndNonUnitQuaternions)
{
    const YMathMatrix identity;
    YMathMatrix m = Translation(1, 2, 3);
    // A quaternion of length zero describes no rotation and cannot be normalised; the conversion
    // must fall back to the identity instead of dividing by zero.
    EXPECT_TRUE(MatrixNear(QuaternionToMatrix(m, YMathQuaternion(0, 0, 0, 0)), identity, 0, 3, 3));
    EXPECT_EQ(m.m[3][0], 1);    // only the 3x3 part is written
    EXPECT_TRUE(MatrixNear(QuaternionToMatrix(m, YMathQuaternion(0, 0, 0, 5)), identity, 1e-15, 3, 3));
    // The length is the square root of 2, so normalising gives z = w = 0.7071. That is a half
    // angle of 45 degrees and hence a quarter turn about Z.
    QuaternionToMatrix(m, YMathQuaternion(0, 0, 1, 1));
    EXPECT_TRUE(MatrixNear(m, Rotation(0, 0, 90), 1e-15, 3, 3));
    EXPECT_NEAR(m.m[0][1], 1, 1e-15);

    Random rnd;
    for (int i = 0; i < kRounds; ++i) {
        YMathQuaternion q(rnd.Uniform(-1, 1), rnd.Uniform(-1, 1), rnd.Uniform(-1, 1), rnd.Uniform(-1, 1));
        const double scale = rnd.Uniform(0.01, 50);
        // A common factor must not change the rotation, because the conversion takes out the
        // length itself; callers need not pass unit quaternions.
        const YMathQuaternion big(q.x * scale, q.y * scale, q.z * scale, q.w * scale);
        YMathMatrix a, b;
        QuaternionToMatrix(a, q);
        QuaternionToMatrix(b, big);
        ASSERT_TRUE(MatrixNear(a, b, 1e-12, 3, 3));
        EXPECT_TRUE(MatrixIsRightHanded(a));
        // Back to a quaternion: the same rotation, up to sign.
        YMathQuaternion back;
        QuaternionFromMatrix(back, a);
        const double n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        // q and -q describe the same rotation, so the comparison first picks the sign that points
        // the result the same way as the input.
        const double sign = back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w < 0 ? -1.0 : 1.0;
        EXPECT_NEAR(back.x, sign * q.x / n, 1e-6);
        EXPECT_NEAR(back.y, sign * q.y / n, 1e-6);
        EXPECT_NEAR(back.z, sign * q.z / n, 1e-6);
        EXPECT_NEAR(back.w, sign * q.w / n, 1e-6);
        // The returned quaternion has a positive w, so rotations map to one of the two signs. Near
        // w = 0 rounding can decide the sign or make w zero, so those rounds are left out of this
        // check.
        if (std::fabs(q.w / n) > 1e-3) {
            EXPECT_GT(back.w, 0);
        }
    }
}

TEST(YMatrixQuaternionTest, HalfTurnsTakeTheZeroScalarBranches)
{
    struct Case {
        YMathVector3 euler;
        YMathQuaternion q;
    };
    const Case cases[] = {
        {YMathVector3(180, 0, 0), YMathQuaternion(1, 0, 0, 0)},
        {YMathVector3(0, 180, 0), YMathQuaternion(0, 1, 0, 0)},
        {YMathVector3(0, 0, 180), YMathQuaternion(0, 0, 1, 0)},
    };
    // For a half turn the diagonal sums to 1 - 1 - 1 = -1, which leaves w at 0. The vector part
    // then cannot be found by dividing by w and has to come from the 3x3 elements themselves, with
    // the sign chosen as in the table.
    for (const Case& c : cases) {
        YMathQuaternion q;
        QuaternionFromMatrix(q, Rotation(c.euler.x, c.euler.y, c.euler.z));
        EXPECT_NEAR(q.x, c.q.x, 1e-12);
        EXPECT_NEAR(q.y, c.q.y, 1e-12);
        EXPECT_NEAR(q.z, c.q.z, 1e-12);
        EXPECT_EQ(q.w, 0);
        const YMathQuaternion viaConstructor(Rotation(c.euler.x, c.euler.y, c.euler.z));
        EXPECT_EQ(viaConstructor.x, q.x);
    }
    // Half turns about oblique axes rebuild their matrix.
    Random rnd;
    for (int i = 0; i < 200; ++i) {
        YMathVector3 axis = rnd.Vector(-1, 1);
        // The axis is brought to unit length so that it can serve directly as the vector part of a
        // half-turn quaternion.
        Vector3Scale(axis, axis, 1.0 / Vector3Length(axis));
        YMathMatrix m, back;
        QuaternionToMatrix(m, YMathQuaternion(axis.x, axis.y, axis.z, 0));
        YMathQuaternion q;
        QuaternionFromMatrix(q, m);
        // The diagonal sum is -1 just up to rounding here, yet w must come out as exactly 0 and
        // not as a tiny remainder.
        EXPECT_EQ(q.w, 0);
        ASSERT_TRUE(MatrixNear(QuaternionToMatrix(back, q), m, 1e-9, 3, 3));
    }
}

TEST(YMatrixQuaternionTest, ProductAppliesTheRightFactorFirst)
{
    Random rnd;
    for (int i = 0; i < kRounds; ++i) {
        const YMathQuaternion p(rnd.Uniform(-1, 1), rnd.Uniform(-1, 1), rnd.Uniform(-1, 1), rnd.Uniform(-1, 1));
        const YMathQuaternion q(rnd.Uniform(-1, 1), rnd.Uniform(-1, 1), rnd.Uniform(-1, 1), rnd.Uniform(-1, 1));
        YMathQuaternion pq;
        // The factors are not unit quaternions, so neither is the product; the conversion to a
        // matrix removes the length before the comparison.
        QuaternionMultiply(pq, p, q);
        YMathMatrix mp, mq, mpq, expected;
        QuaternionToMatrix(mp, p);
        QuaternionToMatrix(mq, q);
        QuaternionToMatrix(mpq, pq);
        MatrixMult33(expected, mp, mq);    // q, then p
        ASSERT_TRUE(MatrixNear(mpq, expected, 1e-9, 3, 3));
        YMathQuaternion aliased = p;
        // The new w depends on all four components of the left factor, so overwriting x, y or z
        // before w has been computed would change it.
        QuaternionMultiply(aliased, aliased, q);
        EXPECT_EQ(aliased.w, pq.w);
    }
}

// ---------------------------------------------------------------------------
// Inverses and 3x3 helpers

TEST(YMatrixInverseTest, OrthogonalInverseAndRelativeTransform)
{
    Random rnd;
    const YMathMatrix identity;
    for (int i = 0; i < kRounds; ++i) {
        // Built from translation, rotation and scaling, so the rows are perpendicular but have
        // different lengths, and some rounds are mirrored.
        const YMoxXMatrix m(YVector4(YMathVector3(rnd.Vector(-10, 10))), YVector4(YMathVector3(rnd.Vector(-180, 180))),
                            YVector4(rnd.Scaling()));
        const YMoxXMatrix n(YVector4(YMathVector3(rnd.Vector(-10, 10))), YVector4(YMathVector3(rnd.Vector(-180, 180))),
                            YVector4(rnd.Scaling()));
        YMathMatrix inv, both;
        // Perpendicular rows are all this inverse needs: M times its transpose is then diagonal
        // with the squared row lengths, so the inverse is the transpose divided by those squares.
        // Unit length is not required, but a sheared matrix would not satisfy this.
        MatrixInverseOrthogonal(inv, m);
        ASSERT_TRUE(MatrixNear(MatrixMultAffine(both, inv, m), identity, 1e-9, 4, 3));
        ASSERT_TRUE(MatrixNear(m.Inverse() * m, identity, 1e-9, 4, 3));

        // InverseMult(out, M, N) = N then M^-1, also into either argument.
        YMathMatrix expected, rel;
        // Spells the relative transform out in two steps, inverse and product, as the reference
        // for the combined call and both of its in-place forms.
        MatrixMultAffine(expected, inv, n);
        ASSERT_TRUE(MatrixNear(MatrixInverseMult(rel, m, n), expected, 1e-9, 4, 3));
        YMathMatrix intoM = m, intoN = n;
        MatrixInverseMult(intoM, intoM, n);
        MatrixInverseMult(intoN, m, intoN);
        ASSERT_TRUE(MatrixNear(intoM, expected, 1e-9, 4, 3));
        ASSERT_TRUE(MatrixNear(intoN, expected, 1e-9, 4, 3));
        // The child seen from the parent, put back under the parent.
        YMathMatrix back;
        ASSERT_TRUE(MatrixNear(MatrixMultAffine(back, m, rel), n, 1e-9, 4, 3));
    }
}

TEST(YMatrixInverseTest, RowWithSubnormalSquaredLengthStaysFinite)
{
    // Row 1 has length 1e-160: its squared length 1e-320 is subnormal and
    // its reciprocal would overflow, while the inverse itself is in range.
    YMathMatrix m = Rotation(0, 0, 90);
    // The row becomes about (-1e-160, 0, 0). The matching inverse element is -1e-160 / 1e-320 =
    // -1e160, well within range, but 1 / 1e-320 taken on its own would exceed the largest double
    // of about 1.8e308.
    MatrixScaleRows33(m, m, YMathVector3(1, 1e-160, 1));
    MatrixSetTranslation(m, 1, 2, 3);
    YMathMatrix inv;
    MatrixInverseOrthogonal(inv, m);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            ASSERT_TRUE(std::isfinite(inv.m[r][c])) << r << " " << c;
    // The tolerance is wide because 1e-320 is just about 2000 times the smallest subnormal, so a
    // squared length of that size keeps few significant digits.
    EXPECT_NEAR(inv.m[0][1] * 1e-160, -1.0, 1e-2);   // 1/length along the short row
    YMathMatrix rel;
    // The combined inverse and product, the frame scaling and the class inverse are checked
    // separately, since each must cope with the short row.
    MatrixInverseMult(rel, m, YMathMatrix());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            ASSERT_TRUE(std::isfinite(rel.m[r][c])) << r << " " << c;
    YMathVector3 s;
    MatrixScalingInFrame(s, m, YMathVector3(2, 1, 1));
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z));
    const YMoxXMatrix classInverse = YMoxXMatrix(m).Inverse();
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(std::isfinite(classInverse.Buffer()[i]));
}

TEST(YMatrixInverseTest, Transpose33AndMultiply33)
{
    YMathMatrix src = Rotation(10, 20, 30);
    MatrixSetTranslation(src, 1, 2, 3);
    YMathMatrix dst = Translation(7, 8, 9);
    dst.m[1][3] = 5;
    MatrixTranspose33(dst, src);
    EXPECT_EQ(dst.m[3][0], 7);    // distinct matrices: the rest of dst stays
    EXPECT_EQ(dst.m[1][3], 5);
    EXPECT_EQ(dst.m[0][1], src.m[1][0]);
    YMathMatrix inPlace = src;
    // With one matrix as input and output, each pair across the diagonal has to be swapped rather
    // than copied in sequence.
    MatrixTranspose33(inPlace, inPlace);
    EXPECT_TRUE(MatrixNear(inPlace, dst, 0, 3, 3));
    EXPECT_EQ(inPlace.m[3][2], 3);

    // b * transpose(a): entry [i][j] = row i of b . row j of a.
    const YMathMatrix a = Rotation(5, -40, 70), b = Rotation(60, 10, -20);
    YMathMatrix out = Translation(1, 1, 1);
    MatrixMultiply33(out, a, b);
    YMathMatrix at, expected;
    MatrixTranspose33(at, a);
    MatrixMult33(expected, at, b);    // b, then a^T
    EXPECT_TRUE(MatrixNear(out, expected, 1e-12, 3, 3));
    EXPECT_EQ(out.m[3][0], 1);
    // One matrix serves as both operands and the output. A rotation times its own transpose is the
    // identity, so a premature write would disturb the result.
    YMathMatrix self = a;
    EXPECT_TRUE(MatrixNear(MatrixMultiply33(self, self, self), YMathMatrix(), 1e-12, 3, 3));
    YMathMatrix intoB = b;
    MatrixMultiply33(intoB, a, intoB);
    EXPECT_TRUE(MatrixNear(intoB, expected, 1e-12, 3, 3));
}

// Integer matrices worked by hand, so each product element is exact.
TEST(YMatrixInverseTest, RowAndTransposeHelpersGiveHandWorkedElements)
{
    YMathMatrix a, b;
    const double av[3][3] = {{1, 2, 0}, {0, 1, 3}, {2, 0, 1}};
    const double bv[3][3] = {{1, 0, 1}, {2, 1, 0}, {0, 3, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            a.m[r][c] = av[r][c];
            b.m[r][c] = bv[r][c];
        }
    MatrixSetTranslation(a, 7, 8, 9);
    a.m[0][3] = 4;

    // Row i of b dotted with row j of a.
    YMathMatrix out = Translation(5, 6, 7);
    MatrixMultiply33(out, a, b);
    // For example, row 0 of b is (1, 0, 1). Against the rows of a it gives 1*1 + 0*2 + 1*0 = 1,
    // then 0 + 0 + 3 = 3, then 2 + 0 + 1 = 3. The table is not symmetric, so swapped operands
    // would be noticed.
    const double product[3][3] = {{1, 3, 3}, {4, 1, 4}, {6, 6, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(out.m[r][c], product[r][c]) << r << "," << c;
    EXPECT_EQ(out.m[3][0], 5); // the translation row stays

    // Row i times scale[i]; translation and column 3 stay.
    YMathMatrix scaled = Translation(5, 6, 7);
    MatrixScaleRows33(scaled, a, YMathVector3(2, -1, 0.5));
    const double rows[3][3] = {{2, 4, 0}, {0, -1, -3}, {1, 0, 0.5}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(scaled.m[r][c], rows[r][c]) << r << "," << c;
    EXPECT_EQ(scaled.m[3][1], 6);
    // The source holds 4 in this element, so the 0 shows that column 3 is not copied from it.
    EXPECT_EQ(scaled.m[0][3], 0);

    // Transpose in place: the translation row and column 3 stay.
    MatrixTranspose33(a, a);
    EXPECT_EQ(a.m[0][1], 0);
    EXPECT_EQ(a.m[1][0], 2);
    EXPECT_EQ(a.m[2][1], 3);
    EXPECT_EQ(a.m[0][2], 2);
    EXPECT_EQ(a.m[3][2], 9);
    EXPECT_EQ(a.m[0][3], 4);

    // (1, 2, 3) times a's transposed block, with and without the translation.
    YMathVector3 p;
    // Column by column: 1*1 + 2*2 + 3*0 = 5, 1*0 + 2*1 + 3*3 = 11 and 1*2 + 2*0 + 3*1 = 5. Adding
    // the translation (7, 8, 9) gives (12, 19, 14).
    EXPECT_TRUE(VectorNear(MatrixRotateVector(p, a, YMathVector3(1, 2, 3)), YMathVector3(5, 11, 5), 0));
    EXPECT_TRUE(VectorNear(MatrixTransformPoint(p, a, YMathVector3(1, 2, 3)), YMathVector3(12, 19, 14), 0));
}

TEST(YMatrixInverseTest, PointsAndVectors)
{
    YMathMatrix m = Rotation(0, 0, 90);
    MatrixSetTranslation(m, YMathVector3(10, 0, 0));
    YMathVector3 p(1, 2, 3);
    // The point is input and output at once, so all three old components must be read before one
    // is replaced. It turns to (-2, 1, 3) and then moves by 10 along X.
    MatrixTransformPoint(p, m, p);
    EXPECT_TRUE(VectorNear(p, YMathVector3(8, 1, 3), 1e-12));
    YMathVector3 v;
    EXPECT_TRUE(VectorNear(MatrixRotateVector(v, m, YMathVector3(1, 2, 3)), YMathVector3(-2, 1, 3), 1e-12));
    // The w of 3 is a marker: reading the translation fills x, y and z and leaves w alone.
    YVector4 t(0, 0, 0, 3);
    MatrixGetTranslation(t, m);
    EXPECT_EQ(t.x, 10);
    EXPECT_EQ(t.w, 3);
}

// ---------------------------------------------------------------------------
// What the classes copy and compare

TEST(YMoxXMatrixTest, CarriesOnlyTheTwelveAffineElements)
{
    YMoxXMatrix junk(YVector4(1, 2, 3, 0), YVector4(10, 20, 30, 0), YVector4(1, 2, 3, 0));
    // The buffer is indexed as row * 4 + column, so 3 is [0][3] and 15 is [3][3]. Both now differ
    // from the affine values 0 and 1.
    junk.Buffer()[3] = 5;     // [0][3]
    junk.Buffer()[15] = 4;    // [3][3]

    YMoxXMatrix copy;
    // Copy transfers all sixteen elements, unlike the assignment operator and the copy constructor
    // of this class, which are checked next.
    copy.Copy(junk);
    EXPECT_EQ(copy.Get(0, 3), 5);
    EXPECT_EQ(copy.Get(3, 3), 4);

    YMoxXMatrix assigned;
    assigned = junk;
    EXPECT_EQ(assigned.Get(0, 3), 0);
    EXPECT_EQ(assigned.Get(3, 3), 1);
    EXPECT_EQ(assigned.Get(3, 2), 3);
    YMoxXMatrix keeps = junk;    // copy construction starts from the identity
    EXPECT_EQ(keeps.Get(0, 3), 0);
    keeps.Buffer()[7] = 6;       // [1][3]
    keeps = assigned;
    EXPECT_EQ(keeps.Get(1, 3), 6);    // assignment leaves column 3 as it was
    // The cast selects the constructor that takes the plain base matrix; it too drops column 3.
    const YMoxXMatrix fromPlain(static_cast<const YMathMatrix&>(junk));
    EXPECT_EQ(fromPlain.Get(0, 3), 0);

    YMathMatrix plain = Translation(0, 0, 0);
    plain.m[2][3] = 8;
    MatrixCopy(plain, junk);
    EXPECT_EQ(plain.m[2][3], 8);
    EXPECT_EQ(plain.m[0][3], 0);
    EXPECT_EQ(plain.m[3][1], 2);

    // Equality ignores column 3 for the affine class only.
    EXPECT_EQ(junk, assigned);
    // The general class takes all sixteen elements from the plain matrix, so the 5 and the 4
    // survive in gx, and its equality sees them.
    const YXMatrix gx(static_cast<const YMathMatrix&>(junk)), ax(static_cast<const YMathMatrix&>(assigned));
    EXPECT_NE(gx, ax);
    YXMatrix gcopy;
    gcopy = gx;
    EXPECT_EQ(gcopy.Get(0, 3), 5);
    EXPECT_EQ(gcopy, gx);
    YXMatrix near = gx;
    // Starting from 0 keeps the difference free of rounding, so the inclusive edge of the equality
    // tolerance can be tested exactly.
    near.Set(2, 3, 1e-6);    // [2][3] is 0: a difference of exactly 1e-6 is equal
    EXPECT_EQ(near, gx);
    near.Set(2, 3, 2e-6);
    EXPECT_NE(near, gx);
    YMoxXMatrix nearAffine = assigned;
    nearAffine.Buffer()[14] += 2e-6;    // [3][2]
    EXPECT_NE(nearAffine, assigned);
}

TEST(YMoxXMatrixTest, ScalarNegationAndTranspose)
{
    YMoxXMatrix m(YVector4(5, 5, 5, 0), YVector4(0, 0, 90, 0), YVector4(1, 1, 1, 0));
    // The scalar operators that return a new matrix scale the 3x3 part and drop the translation,
    // whereas the in-place forms below keep the translation unscaled. So m * 2.0 and m *= 2.0 are
    // not interchangeable.
    const YMoxXMatrix doubled = m * 2.0;
    EXPECT_TRUE(doubled.GetT().IsEqual3(YVector4()));
    EXPECT_NEAR(doubled.Get(0, 1), 2, 1e-15);
    const YMoxXMatrix halved = m / 2.0;
    EXPECT_NEAR(halved.Get(0, 1), 0.5, 1e-15);
    YMoxXMatrix inPlace = m;
    inPlace *= 2.0;
    EXPECT_TRUE(inPlace.GetT().IsEqual3(YVector4(5, 5, 5, 0)));
    inPlace /= 4.0;
    EXPECT_NEAR(inPlace.Get(0, 1), 0.5, 1e-15);
    // Negation does reach the translation, but [3][3] stays 1 so that the result is still affine.
    const YMoxXMatrix neg = -m;
    EXPECT_EQ(neg.Get(3, 0), -5);
    EXPECT_EQ(neg.Get(3, 3), 1);

    YMoxXMatrix withT(YVector4(1, 2, 3, 0), YVector4(10, 20, 30, 0), YVector4(1, 1, 1, 0));
    // A full transpose would move the translation into column 3, which an affine matrix cannot
    // hold, so the affine class returns a matrix without translation. The general class below does
    // move it there.
    const YMoxXMatrix t = withT.Transpose();
    EXPECT_TRUE(t.GetT().IsEqual3(YVector4()));
    EXPECT_EQ(t.Get(0, 1), withT.Get(1, 0));
    EXPECT_EQ(t.Get(0, 3), 0);
    YXMatrix general(YVector4(1, 2, 3, 0), YVector4(10, 20, 30, 0), YVector4(1, 1, 1, 0));
    const YXMatrix gt = general.Transpose();
    EXPECT_EQ(gt.Get(0, 3), 1);
    EXPECT_EQ(gt.Get(2, 3), 3);
    EXPECT_EQ(gt.GetColumn(3).y, 2);
    EXPECT_EQ(withT.GetRow(3).z, 3);
    EXPECT_EQ(withT.GetColumn(0).w, 1);
}

TEST(YMoxXMatrixTest, ReplacingOnePartKeepsTheOthers)
{
    Random rnd;
    for (int i = 0; i < kRounds / 4; ++i) {
        const YVector4 t(YMathVector3(rnd.Vector(-10, 10)));
        const YVector4 r(YMathVector3(rnd.Vector(-170, 170)));
        const YVector4 s(rnd.Scaling());
        const YMoxXMatrix m(t, r, s);

        YMoxXMatrix a = m;
        // The setters rebuild the matrix from its extracted parts, so these checks rest on
        // decomposition and composition undoing each other.
        a.SetT(YVector4(1, 2, 3, 0));
        ASSERT_TRUE(MatrixNear(a, m, 1e-9, 3, 3));    // only the translation changed
        EXPECT_TRUE(a.GetT().IsEqual3(YVector4(1, 2, 3, 0)));

        const YVector4 r2(YMathVector3(rnd.Vector(-80, 80)));
        YMoxXMatrix b = m;
        b.SetR(r2);
        EXPECT_TRUE(b.GetS().IsEqual3(m.GetS()));
        EXPECT_TRUE(b.GetT().IsEqual3(m.GetT()));
        // The expected matrix uses m.GetS() rather than s, because two negative axes are reported
        // as positive ones with the turn absorbed in the rotation.
        ASSERT_TRUE(MatrixNear(b, YMoxXMatrix(m.GetT(), r2, m.GetS()), 1e-9, 4, 3));

        YMoxXMatrix c = m;
        c.SetS(YVector4(2, 3, 4, 0));
        EXPECT_TRUE(c.GetS().IsEqual3(YVector4(2, 3, 4, 0)));
        // The angles are compared with what the matrix reported before the change, not with r, for
        // the same reason of absorbed half turns.
        EXPECT_TRUE(c.GetR().IsEqual3(m.GetR()));

        YMoxXMatrix d = m;
        // (0, 0, 1, 1) has no unit length; it is normalised on the way in and gives the quarter
        // turn about Z.
        d.SetQ(YMoxVector4(0, 0, 1, 1));
        EXPECT_TRUE(d.GetS().IsEqual3(m.GetS()));
        EXPECT_TRUE(d.GetR().IsEqual3(YVector4(0, 0, 90, 0)));
    }
    // Shear does not survive a rebuild.
    YMoxXMatrix sheared;
    // Row 1 becomes (0.5, 1, 0), whose dot product with row 0 is 0.5. Rotation and scaling alone
    // cannot express that, so even setting an unchanged translation makes the rows perpendicular.
    sheared.Buffer()[4] = 0.5;    // [1][0]
    sheared.SetT(YVector4(0, 0, 0, 0));
    YMathVector3 r0(sheared.Get(0, 0), sheared.Get(0, 1), sheared.Get(0, 2));
    YMathVector3 r1(sheared.Get(1, 0), sheared.Get(1, 1), sheared.Get(1, 2));
    EXPECT_NEAR(Vector3Dot(r0, r1), 0, 1e-12);
}

TEST(YMoxXMatrixTest, QuaternionAndMultiplyingAccessors)
{
    // A mirror never reaches the quaternion.
    const YMoxXMatrix mirrored(YVector4(), YVector4(10, 20, 30, 0), YVector4(-1, 1, 1, 0));
    // GetQ and GetR must describe the same proper rotation; the reflection is left to the scaling,
    // since a quaternion cannot represent one.
    const YMoxVector4 q = mirrored.GetQ();
    YMathMatrix rq;
    QuaternionToMatrix(rq, q);
    YMathMatrix expected;
    MatrixSetRotation(expected, YMathVector3(mirrored.GetR()));
    EXPECT_TRUE(MatrixNear(rq, expected, 1e-12, 3, 3));
    EXPECT_TRUE(MatrixIsRightHanded(rq));

    const YMoxXMatrix m(YVector4(1, 2, 3, 0), YVector4(0, 0, 90, 0), YVector4(2, 2, 2, 0));
    // Rotation of r, then m.
    EXPECT_TRUE(m.MultR(YVector4(0, 0, 30, 0)).IsEqual3(YVector4(0, 0, 120, 0)));
    // The scaling of 2 in m does not affect the angles: the turn of 90 about X comes first and the
    // matrix adds its 90 about Z.
    EXPECT_TRUE(m.MultR(YVector4(90, 0, 0, 0)).IsEqual3(YVector4(90, 0, 90, 0)));
    // Scaling, then m: lengths of the scaled rows.
    EXPECT_TRUE(m.MultS(YVector4(1, 2, 3, 0)).IsEqual3(YVector4(2, 4, 6, 0)));
    // One mirrored axis makes the combined matrix left-handed, so all three lengths come back
    // negated, as they do from GetS.
    EXPECT_TRUE(m.MultS(YVector4(-1, 1, 1, 0)).IsEqual3(YVector4(-2, -2, -2, 0)));
    // The matrix's quaternion on the left.
    const YMoxVector4 qz = YMoxXMatrix(YVector4(), YVector4(0, 0, 90, 0), YVector4(1, 1, 1, 0)).MultQ(
        YMoxVector4(std::sin(kPi / 8), 0, 0, std::cos(kPi / 8)));
    YMathQuaternion expectedQ, qa, qb;
    QuaternionFromMatrix(qa, Rotation(0, 0, 90));
    // A half angle of pi/8 makes this a turn of 45 degrees about X, not parallel to the matrix's Z
    // axis, so the order of the factors affects the product.
    qb.Set(std::sin(kPi / 8), 0, 0, std::cos(kPi / 8));
    QuaternionMultiply(expectedQ, qa, qb);
    EXPECT_EQ(qz, YMoxVector4(expectedQ));

    YMoxXMatrix tqs;
    // The quaternion (0, 0, 2, 2) is the quarter turn about Z at a length other than 1, so the
    // result must equal the matrix built from Euler angles.
    tqs.SetTQS(YVector4(1, 2, 3, 0), YMoxVector4(0, 0, 2, 2), YVector4(2, 2, 2, 0));
    EXPECT_EQ(tqs, m);
    EXPECT_EQ(YXMatrix(YVector4(1, 2, 3, 0), YMoxVector4(0, 0, 2, 2), YVector4(2, 2, 2, 0)),
              YXMatrix(YVector4(1, 2, 3, 0), YVector4(0, 0, 90, 0), YVector4(2, 2, 2, 0)));
    tqs.SetIdentity();
    EXPECT_EQ(tqs, YMoxXMatrix());
}

TEST(YXMatrixTest, ElementWiseArithmeticAndFullProduct)
{
    Random rnd;
    YXMatrix a, b;
    for (int r = 0; r < 4; ++r) {
        // One matrix is filled by rows and the other by columns, so both setters are used and
        // column 3 holds arbitrary values as well.
        a.SetRow(r, YVector4(rnd.Uniform(-1, 1), rnd.Uniform(-1, 1), rnd.Uniform(-1, 1), rnd.Uniform(-1, 1)));
        b.SetColumn(r, YVector4(rnd.Uniform(-1, 1), rnd.Uniform(-1, 1), rnd.Uniform(-1, 1), rnd.Uniform(-1, 1)));
    }
    const YXMatrix sum = a + b, diff = a - b, neg = -a;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(sum.Get(r, c), a.Get(r, c) + b.Get(r, c));
            EXPECT_EQ(diff.Get(r, c), a.Get(r, c) - b.Get(r, c));
            EXPECT_EQ(neg.Get(r, c), -a.Get(r, c));
        }
    YXMatrix acc = a;
    acc += b;
    acc -= b;
    // Adding and subtracting b can leave rounding errors; the equality of the class has a
    // tolerance that absorbs them.
    EXPECT_EQ(acc, a);
    // b then a.
    EXPECT_TRUE(MatrixNear(a * b, Product(b, a), 1e-12));
    YXMatrix inPlace = a;
    inPlace *= b;
    EXPECT_TRUE(MatrixNear(inPlace, Product(b, a), 1e-12));
    EXPECT_EQ(a.Transpose().Transpose(), a);
    YXMatrix id;
    a.SetIdentity();
    EXPECT_EQ(a, id);
}

} // namespace

TEST(YMatrixCompareTest, ComparesTheTwelveAffineElementsWithinTheTolerance)
{
    const YMathMatrix base = Translation(1, 2, 3);
    // Identical matrices compare equal even at tolerance 0, so the limit is inclusive.
    EXPECT_EQ(MatrixCompare(base, base, 0.0), 0);
    struct Case {
        int row, col;
        double delta;
        int expected;
    };
    // The result is a flag and not an ordering: a difference of either sign gives 1.
    const Case cases[] = {
        {0, 0, 2e-6, 1}, {1, 2, -2e-6, 1}, {3, 0, 2e-6, 1}, {3, 2, 2e-6, 1},    // each affine element counts
        {2, 1, 0.5e-6, 0},                                                     // within the tolerance
        {0, 3, 5.0, 0},  {3, 3, 5.0, 0},                                       // column 3 is not compared
        {2, 2, kNaN, 1},                                                       // not a number differs
    };
    for (const Case& c : cases) {
        YMathMatrix other = base;
        other.m[c.row][c.col] += c.delta;
        EXPECT_EQ(MatrixCompare(base, other, 1e-6), c.expected) << c.row << "," << c.col;
        // Swapping the arguments must not change the answer, including when the NaN is on the
        // first side.
        EXPECT_EQ(MatrixCompare(other, base, 1e-6), c.expected) << c.row << "," << c.col;
    }
}
