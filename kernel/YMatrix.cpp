/*
 * Does the arithmetic of transforms stored as row-vector matrices: products, inverses, splitting
 * into translation, rotation and scaling, and conversion between matrices, Euler degrees and
 * quaternions. Free functions do most of the numeric work, and the two matrix classes further down
 * hold one YMathMatrix each and largely forward to them. Splitting measures row lengths, takes
 * their sign from the handedness, lets RotationRows produce unit rows and, where angles are
 * wanted, ends in MatrixToEulerXYZ. Composing runs the other way: rotation rows, then scaling,
 * then the translation row. Matrix products and inverses gather their result in a local array
 * before writing, because callers pass the same matrix as input and output.
 */
#include "kernel/YMatrix.h"

namespace {

// Above this |m[0][2]| the Euler XYZ extraction takes the gimbal branches.
constexpr double kGimbalThreshold = 0.999999;
// Below this the quaternion extraction treats a candidate square as zero.
constexpr double kQuaternionEpsilon = 1e-10;

// Reads three elements, so a four-element matrix row can be passed directly and its column 3 takes
// no part.
double RowDot3(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double RowLength3(const double* r)
{
    // Squares can underflow: a row of elements near 1e-170 has a squared length of 0 in double
    // precision and is then handled like a zero row by the callers.
    return std::sqrt(RowDot3(r, r));
}

void Cross3(double* out, const double* a, const double* b)
{
    // All three components are computed before the first write, so out may be a or b.
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// Scales r to unit length; false (r untouched) when its length is 0.
bool NormalizeRow3(double* r)
{
    const double length = RowLength3(r);
    if (length == 0.0)
        return false;
    r[0] /= length;
    r[1] /= length;
    r[2] /= length;
    return true;
}

// value / squared row length, and 0 for a row of length 0: such a row has
// no inverse and contributes nothing (the pseudo-inverse of an orthogonal
// matrix) instead of infinities. Dividing, rather than multiplying by the
// reciprocal, keeps a row whose squared length is subnormal finite: its
// reciprocal would overflow to infinity while each quotient is in range.
double DivideOrZero(double value, double length2)
{
    return length2 != 0.0 ? value / length2 : 0.0;
}

// Determinant of the 3x3 part, whose sign gives the handedness. For diag(-1, 1, 1) the cross
// product of rows 0 and 1 is (0, 0, -1), and its dot product with row 2 is -1: left-handed.
double TripleProduct(const YMathMatrix& m)
{
    double c[3];
    Cross3(c, m.m[0], m.m[1]);
    return RowDot3(c, m.m[2]);
}

// A unit vector perpendicular to the unit vector u: the axis least aligned
// with u, with its component along u removed.
void Perpendicular(double* out, const double* u)
{
    // The smallest component of a unit vector is at most 1/sqrt(3), about 0.577, so what remains
    // of that axis after removing its part along u is at least about 0.816 long. The final
    // NormalizeRow3 therefore has no zero length to deal with. For u = (1, 0, 0) the strict
    // comparison picks axis 1 and the result is (0, 1, 0).
    int axis = 0;
    for (int c = 1; c < 3; ++c)
        if (std::fabs(u[c]) < std::fabs(u[axis]))
            axis = c;
    const double d = u[axis];
    for (int c = 0; c < 3; ++c)
        out[c] = (c == axis ? 1.0 : 0.0) - d * u[c];
    NormalizeRow3(out);
}

// Rotation rows of m: row i divided by lengths[i]. A row whose length is 0
// carries no direction; it is completed from the other rows so that the
// result is still a right-handed rotation (a matrix with a zero row has
// determinant 0 and counts as right-handed, so its lengths are positive).
// Composing the completed rows with the zero scaling gives the zero row
// back, where a plain division would have spread NaN through the matrix.
void RotationRows(double out[3][3], const YMathMatrix& m, const double lengths[3])
{
    bool valid[3];
    int validCount = 0;
    for (int i = 0; i < 3; ++i) {
        valid[i] = lengths[i] != 0.0;
        // "+ 0.0" turns the -0 that a zero element divided by a negative
        // length gives into +0, so that a mirror's half turn reads as 180
        // degrees rather than -180 (atan2 tells the two zeros apart).
        for (int c = 0; c < 3; ++c)
            out[i][c] = valid[i] ? m.m[i][c] / lengths[i] + 0.0 : 0.0;
        if (valid[i])
            ++validCount;
    }
    if (validCount == 3)
        return;
    if (validCount == 2) {
        // Just one entry of valid is false here, so the search stops at 2 at the latest.
        int k = 0;
        while (valid[k])
            ++k;
        // Cyclic completion keeps the rows right-handed: r2 = r0 x r1,
        // r0 = r1 x r2, r1 = r2 x r0. Two parallel rows leave no plane;
        // any direction across them will do (the matrix is flat anyway).
        Cross3(out[k], out[(k + 1) % 3], out[(k + 2) % 3]);
        // The two known rows need not be perpendicular when the matrix has shear, so their cross
        // product can be shorter than 1 and has to be normalised. A zero cross product is left as
        // it is by NormalizeRow3 and is then replaced by Perpendicular.
        if (!NormalizeRow3(out[k]))
            Perpendicular(out[k], out[(k + 1) % 3]);
        return;
    }
    if (validCount == 1) {
        // With a single known row the second is chosen freely across it and the third follows from
        // the cyclic order. A known row 0 of (1, 0, 0) gives row 1 = (0, 1, 0) and row 2 = (0, 0,
        // 1), the identity.
        int a = 0;
        while (!valid[a])
            ++a;
        Perpendicular(out[(a + 1) % 3], out[a]);
        Cross3(out[(a + 2) % 3], out[a], out[(a + 1) % 3]);
        return;
    }
    // No row has a direction, so the identity stands in for the rotation.
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            out[i][c] = i == c ? 1.0 : 0.0;
}

// Negating three lengths flips the sign of the determinant, since three is odd, so dividing the
// rows by them turns a reflection into a proper rotation. The row lengths alone can't tell which
// axis was mirrored, hence the common sign.
void SignedLengths(double lengths[3], const YMathMatrix& m)
{
    const bool left = MatrixIsLeftHanded(m);
    for (int i = 0; i < 3; ++i) {
        lengths[i] = RowLength3(m.m[i]);
        if (left)
            lengths[i] = -lengths[i];
    }
}

void Decompose(const YMathMatrix& m, YMathVector3& translation, YMathMatrix& rotation, YMathVector3& scaling,
               bool isSigned)
{
    double lengths[3];
    for (int i = 0; i < 3; ++i)
        lengths[i] = RowLength3(m.m[i]);
    // Without isSigned the lengths stay positive and a reflection remains in the rotation rows,
    // whose determinant is then negative.
    if (isSigned && MatrixIsLeftHanded(m))
        for (double& l : lengths)
            l = -l;
    // The rows are built in a local array while m is still intact, so rotation may be m itself.
    double rows[3][3];
    RotationRows(rows, m, lengths);
    translation.Set(m.m[3][0], m.m[3][1], m.m[3][2]);
    scaling.Set(lengths[0], lengths[1], lengths[2]);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation.m[r][c] = rows[r][c];
}

// 3x3 part of out := rows of rot3 (a 3x3 part of a matrix) times s.
void ComposeScaled(YMathMatrix& out, const YMathMatrix& rot, const YMathVector3& s)
{
    // Each element depends on its own old value alone, so out may be rot, as MatrixScaleRows33
    // needs when it is called in place.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = rot.m[r][c] * s[r];
}

} // namespace

// ---------------------------------------------------------------------------
// YMathMatrix

YMathMatrix::YMathMatrix()
{
    // Functions here that fill just part of a local matrix rely on this start:
    // MatrixScalingInFrame sets three diagonal elements and counts on zeros everywhere else in the
    // 3x3 part.
    MatrixSetIdentity(*this);
}

// The clear covers the translation row and column 3, and the rotation covers the 3x3 part, so
// between them all sixteen elements are set.
YMathMatrix::YMathMatrix(const YMathVector3& euler)
{
    MatrixSetIdentity(*this);
    MatrixClear(*this);
    MatrixSetRotation(*this, euler);
}

// The rows of m must already be unit length: scaling isn't divided out on this path.
YMathVector4::YMathVector4(const YMathMatrix& m)
{
    QuaternionFromMatrix(*this, m);
}

YMathMatrix& MatrixSetIdentity(YMathMatrix& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = r == c ? 1.0 : 0.0;
    return m;
}

YMathMatrix& MatrixClear(YMathMatrix& m)
{
    m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0;
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0;
    m.m[3][3] = 1.0;
    return m;
}

YMathMatrix& MatrixCopy(YMathMatrix& dst, const YMathMatrix& src)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            dst.m[r][c] = src.m[r][c];
    return dst;
}

YMathMatrix& MatrixCopyRotation(YMathMatrix& dst, const YMathMatrix& src)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            dst.m[r][c] = src.m[r][c];
    return dst;
}

// ---------------------------------------------------------------------------
// Products

YMathMatrix& MatrixMultAffine(YMathMatrix& out, const YMathMatrix& a, const YMathMatrix& b)
{
    // Row r of the result is row r of b carried through the 3x3 part of a. The local array lets
    // out be a or b, which operator*= of YMoxXMatrix depends on.
    double t[4][3];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            t[r][c] = b.m[r][0] * a.m[0][c] + b.m[r][1] * a.m[1][c] + b.m[r][2] * a.m[2][c];
    // Column 3 of b is taken as (0, 0, 0, 1) without being read, so a's translation is added to
    // row 3 alone. With a = scaling 2 and translation (1, 0, 0), and b = translation (3, 0, 0),
    // row 3 becomes (6, 0, 0) + (1, 0, 0) = (7, 0, 0).
    for (int c = 0; c < 3; ++c)
        t[3][c] += a.m[3][c];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = t[r][c];
    return out;
}

YMathMatrix& MatrixMult33(YMathMatrix& out, const YMathMatrix& a, const YMathMatrix& b)
{
    // MatrixScalingInFrame passes one matrix as both b and out, so writing directly to out would
    // corrupt elements still to be read.
    double t[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t[r][c] = b.m[r][0] * a.m[0][c] + b.m[r][1] * a.m[1][c] + b.m[r][2] * a.m[2][c];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = t[r][c];
    return out;
}

YMathMatrix& MatrixMult44(YMathMatrix& out, const YMathMatrix& a, const YMathMatrix& b)
{
    // Column 3 of b is a real factor here and weights row 3 of a. For an affine b it is (0, 0, 0,
    // 1), and the first three columns match those of MatrixMultAffine.
    double t[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t[r][c] = b.m[r][0] * a.m[0][c] + b.m[r][1] * a.m[1][c] + b.m[r][2] * a.m[2][c] +
                      b.m[r][3] * a.m[3][c];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = t[r][c];
    return out;
}

// Dotting rows with rows multiplies by the transpose of a, which equals its inverse for a pure
// rotation. Scaling in a is multiplied in rather than divided out: a = 2 * identity and b =
// identity give 2 * identity, where MatrixInverseMult would give 0.5 * identity.
YMathMatrix& MatrixMultiply33(YMathMatrix& out, const YMathMatrix& a, const YMathMatrix& b)
{
    double t[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t[i][j] = RowDot3(b.m[i], a.m[j]);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = t[r][c];
    return out;
}

// The negated <= makes a NaN difference count as different, where a plain > would let it through.
// Two equal infinities also count as different, because their difference is NaN. A difference of
// exactly tol still counts as equal.
int MatrixCompare(const YMathMatrix& a, const YMathMatrix& b, double tol)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (!(std::fabs(a.m[r][c] - b.m[r][c]) <= tol))
                return 1;
    return 0;
}

YMathMatrix& MatrixTranspose33(YMathMatrix& dst, const YMathMatrix& src)
{
    // Transposing straight into dst would overwrite elements not yet read when dst is src.
    double t[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t[r][c] = src.m[c][r];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            dst.m[r][c] = t[r][c];
    return dst;
}

// ---------------------------------------------------------------------------
// Inverses

YMathMatrix& MatrixInverseOrthogonal(YMathMatrix& out, const YMathMatrix& m)
{
    // Column j of the inverse is row j of m divided by its squared length: one factor of the
    // length removes the scaling from the element, the other applies the inverse scaling. Row 1 =
    // (0, 2, 0) becomes column 1 = (0, 0.5, 0).
    double lengths2[3];
    for (int j = 0; j < 3; ++j)
        lengths2[j] = RowDot3(m.m[j], m.m[j]);
    double t[4][3];
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            t[k][j] = DivideOrZero(m.m[j][k], lengths2[j]);
    // Undoing a transform subtracts the translation before the inverse 3x3 part acts, so the new
    // row 3 is the negated old one carried through that part. With scaling 2 and translation (6,
    // 0, 0) the x entry is -(6 * 2) / 4 = -3.
    for (int j = 0; j < 3; ++j)
        t[3][j] = -DivideOrZero(RowDot3(m.m[3], m.m[j]), lengths2[j]);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = t[r][c];
    return out;
}

YMathMatrix& MatrixInverseMult(YMathMatrix& out, const YMathMatrix& m, const YMathMatrix& n)
{
    double lengths2[3];
    for (int j = 0; j < 3; ++j)
        lengths2[j] = RowDot3(m.m[j], m.m[j]);
    // Subtracting the translations before any multiplication keeps a small offset between two
    // distant transforms from being lost in rounding of large products. With m = scaling 2 at (1,
    // 0, 0) and n at (5, 0, 0), d is (4, 0, 0) and the relative x is 4 * 2 / 4 = 2.
    const double d[3] = {n.m[3][0] - m.m[3][0], n.m[3][1] - m.m[3][1], n.m[3][2] - m.m[3][2]};
    double t[4][3];
    for (int r = 0; r < 3; ++r)
        for (int j = 0; j < 3; ++j)
            t[r][j] = DivideOrZero(RowDot3(n.m[r], m.m[j]), lengths2[j]);
    for (int j = 0; j < 3; ++j)
        t[3][j] = DivideOrZero(RowDot3(d, m.m[j]), lengths2[j]);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = t[r][c];
    return out;
}

// ---------------------------------------------------------------------------
// Points

YMathVector3& MatrixTransformPoint(YMathVector3& out, const YMathMatrix& m, const YMathVector3& p)
{
    // The coordinates are taken before out is written, so out may be p.
    const double x = p.x, y = p.y, z = p.z;
    out.Set(x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
            x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
            x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2]);
    return out;
}

// The 3x3 part still scales the vector, so a unit direction keeps its length only when the matrix
// has no scaling.
YMathVector3& MatrixRotateVector(YMathVector3& out, const YMathMatrix& m, const YMathVector3& v)
{
    const double x = v.x, y = v.y, z = v.z;
    out.Set(x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0],
            x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1],
            x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2]);
    return out;
}

// ---------------------------------------------------------------------------
// Translation and rotation

YMathVector3& MatrixGetTranslation(YMathVector3& out, const YMathMatrix& m)
{
    return out.Set(m.m[3][0], m.m[3][1], m.m[3][2]);
}

YVector4& MatrixGetTranslation(YVector4& out, const YMathMatrix& m)
{
    out.x = m.m[3][0];
    out.y = m.m[3][1];
    out.z = m.m[3][2];
    return out;
}

YMathMatrix& MatrixSetTranslation(YMathMatrix& m, double x, double y, double z)
{
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

YMathMatrix& MatrixSetTranslation(YMathMatrix& m, const YMathVector3& t)
{
    return MatrixSetTranslation(m, t.x, t.y, t.z);
}

// This is the expanded product of the X, Y and Z rotations. SinCosDegrees returns the sine and
// stores the cosine in its second argument. Element [0][2] is -sin(y) alone, which is what
// MatrixToEulerXYZ starts from. For (0, 0, 90) row 0 is (0, 1, 0): the X axis turns onto Y.
YMathMatrix& MatrixSetRotation(YMathMatrix& m, double x, double y, double z)
{
    double cx, cy, cz;
    const double sx = SinCosDegrees(x, cx);
    const double sy = SinCosDegrees(y, cy);
    const double sz = SinCosDegrees(z, cz);
    m.m[0][0] = cy * cz;
    m.m[0][1] = cy * sz;
    m.m[0][2] = -sy;
    m.m[1][0] = sx * sy * cz - cx * sz;
    m.m[1][1] = sx * sy * sz + cx * cz;
    m.m[1][2] = sx * cy;
    m.m[2][0] = cx * sy * cz + sx * sz;
    m.m[2][1] = cx * sy * sz - sx * cz;
    m.m[2][2] = cx * cy;
    return m;
}

YMathMatrix& MatrixSetRotation(YMathMatrix& m, const YMathVector3& euler)
{
    return MatrixSetRotation(m, euler.x, euler.y, euler.z);
}

YMathMatrix& MatrixSetTR(YMathMatrix& m, const YMathVector3& t, const YMathVector3& euler)
{
    MatrixSetTranslation(m, t);
    return MatrixSetRotation(m, euler);
}

// Inverts the formulas of MatrixSetRotation and needs unit rows, since [0][2] is read directly as
// -sin(y). Near y = +-90 the X and Z turns share one axis, so z is set to 0 and x takes up both:
// (30, -90, 10) comes back as (40, -90, 0) and (30, 90, 10) as (20, 90, 0).
YMathVector3& MatrixToEulerXYZ(YMathVector3& out, const YMathMatrix& m)
{
    const double m02 = m.m[0][2];
    if (m02 >= kGimbalThreshold)
        return out.Set(Atan2Degrees(-m.m[2][1], -m.m[2][0]), -90.0, 0.0);
    // Here cos(y) is positive and appears in both arguments of each arc tangent, so it cancels and
    // x and z keep their full quadrant.
    if (m02 > -kGimbalThreshold)
        return out.Set(Atan2Degrees(m.m[1][2], m.m[2][2]), -AsinDegrees(m02), Atan2Degrees(m.m[0][1], m.m[0][0]));
    return out.Set(Atan2Degrees(m.m[1][0], m.m[1][1]), 90.0, 0.0);
}

YVector4& MatrixToEulerXYZ(YVector4& out, const YMathMatrix& m)
{
    YMathVector3 e;
    MatrixToEulerXYZ(e, m);
    return out.Set(e.x, e.y, e.z, out.w); // keeps w
}

// ---------------------------------------------------------------------------
// Scaling and decomposition

bool MatrixIsRightHanded(const YMathMatrix& m)
{
    return TripleProduct(m) >= 0.0;
}

// Defined as the negation, not as a test of its own, so a matrix containing NaN still gets exactly
// one of the two answers.
bool MatrixIsLeftHanded(const YMathMatrix& m)
{
    return !MatrixIsRightHanded(m);
}

YMathVector3& MatrixGetScaling(YMathVector3& out, const YMathMatrix& m)
{
    double lengths[3];
    SignedLengths(lengths, m);
    return out.Set(lengths[0], lengths[1], lengths[2]);
}

YVector4& MatrixGetScaling(YVector4& out, const YMathMatrix& m)
{
    double lengths[3];
    SignedLengths(lengths, m);
    out.x = lengths[0];
    out.y = lengths[1];
    out.z = lengths[2];
    return out;
}

// Traced for diag(-1, 1, 1): the lengths are (-1, -1, -1), the divided rows are (1, 0, 0), (0, -1,
// 0) and (0, 0, -1), and the x angle is atan2(0, -1) = 180 degrees with y and z 0.
YMathVector3& MatrixGetRotation(YMathVector3& out, const YMathMatrix& m)
{
    double lengths[3];
    SignedLengths(lengths, m);
    double rows[3][3];
    RotationRows(rows, m, lengths);
    YMathMatrix unit;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            unit.m[r][c] = rows[r][c];
    return MatrixToEulerXYZ(out, unit);
}

YVector4& MatrixGetRotation(YVector4& out, const YMathMatrix& m)
{
    YMathVector3 e;
    MatrixGetRotation(e, m);
    return out.Set(e.x, e.y, e.z, out.w); // keeps w
}

YMathMatrix& MatrixScaleRows33(YMathMatrix& out, const YMathMatrix& m, const YMathVector3& s)
{
    ComposeScaled(out, m, s);
    return out;
}

YMathMatrix& ComposeTransformMatrix(YMathMatrix& out, const YMathVector3& t, const YMathVector3& r,
                                    const YMathVector3& s)
{
    // The order matters: the identity resets column 3, and the rotation overwrites the whole 3x3
    // part, so scaling must come after it. With r = (0, 0, 90) and s = (2, 3, 4) the rows become
    // (0, 2, 0), (-3, 0, 0) and (0, 0, 4).
    MatrixSetIdentity(out);
    MatrixSetRotation(out, r);
    MatrixScaleRows33(out, out, s);
    return MatrixSetTranslation(out, t);
}

// Unlike RotationRows this neither completes a zero row nor changes signs, so a mirrored matrix
// stays mirrored. Each length is measured before its row is written, so out may be m.
YMathMatrix& MatrixNormalizeRows(YMathMatrix& out, const YMathMatrix& m)
{
    for (int r = 0; r < 3; ++r) {
        const double length = RowLength3(m.m[r]);
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = length != 0.0 ? m.m[r][c] / length : 0.0;
    }
    return out;
}

YMathMatrix& MatrixApplyRowLengths(YMathMatrix& m, const YMathMatrix& r)
{
    // The old lengths must be measured before the loop below replaces the rows. They are unsigned,
    // so a mirror in m survives only if r carries it, and rows of r that aren't unit length
    // multiply into the scaling.
    double lengths[3];
    for (int i = 0; i < 3; ++i)
        lengths[i] = RowLength3(m.m[i]);
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            m.m[i][c] = r.m[i][c] * lengths[i];
    return m;
}

void MatrixDecompose(const YMathMatrix& m, YMathVector3& translation, YMathMatrix& rotation, YMathVector3& scaling)
{
    Decompose(m, translation, rotation, scaling, false);
}

void MatrixDecomposeSigned(const YMathMatrix& m, YMathVector3& translation, YMathMatrix& rotation,
                           YMathVector3& scaling)
{
    Decompose(m, translation, rotation, scaling, true);
}

YMathMatrix& MatrixCompose(YMathMatrix& out, const YMathVector3& translation, const YMathMatrix& rotation,
                           const YMathVector3& scaling)
{
    const YMathVector3 t = translation;
    ComposeScaled(out, rotation, scaling);
    return MatrixSetTranslation(out, t);
}

YMathVector3& MatrixScalingInFrame(YMathVector3& out, const YMathMatrix& m, const YMathVector3& s)
{
    // Relies on the identity start for the zeros off the diagonal. Only the row lengths of the
    // final product are returned, so any shear in it shows up merely as length. With m = rotation
    // (0, 0, 90) and s = (2, 3, 4) the product is diag(3, 2, 4), so x and y swap.
    YMathMatrix diag;
    diag.m[0][0] = s.x;
    diag.m[1][1] = s.y;
    diag.m[2][2] = s.z;
    YMathMatrix inverse;
    MatrixInverseOrthogonal(inverse, m);
    YMathMatrix x;
    MatrixMult33(x, diag, m);       // m then diag(s)
    MatrixMult33(x, inverse, x);    // then m^-1
    return MatrixGetScaling(out, x);
}

// ---------------------------------------------------------------------------
// Quaternions

YMathMatrix& QuaternionToMatrix(YMathMatrix& out, const YMathQuaternion& q)
{
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double n = x * x + y * y + z * z + w * w;
    // Dividing by the squared norm makes q and any nonzero multiple of it give the same rotation.
    // For (0, 0, 1, 1) n is 2 and s is 1, so row 0 is (0, 1, 0), a turn of 90 degrees about Z.
    const double s = n != 0.0 ? 2.0 / n : 0.0;
    out.m[0][0] = 1.0 - s * (y * y + z * z);
    out.m[0][1] = s * (x * y + w * z);
    out.m[0][2] = s * (x * z - w * y);
    out.m[1][0] = s * (x * y - w * z);
    out.m[1][1] = 1.0 - s * (x * x + z * z);
    out.m[1][2] = s * (y * z + w * x);
    out.m[2][0] = s * (x * z + w * y);
    out.m[2][1] = s * (y * z - w * x);
    out.m[2][2] = 1.0 - s * (x * x + y * y);
    return out;
}

YMathQuaternion& QuaternionFromMatrix(YMathQuaternion& q, const YMathMatrix& m)
{
    double x, y, z, w;
    // For a unit quaternion the trace is 4w^2 - 1, so t is w^2. At or below the epsilon of 1e-10,
    // w is under about 1e-5, a rotation within roughly 0.001 degrees of a half turn; dividing by
    // it would magnify rounding errors.
    double t = (m.m[0][0] + m.m[1][1] + m.m[2][2] + 1.0) / 4.0;
    if (t > kQuaternionEpsilon) {
        w = std::sqrt(t);
        // Each difference of opposite elements equals 4w times one component, for example [1][2] -
        // [2][1] = 4wx.
        const double c = 1.0 / (4.0 * w);
        x = (m.m[1][2] - m.m[2][1]) * c;
        y = (m.m[2][0] - m.m[0][2]) * c;
        z = (m.m[0][1] - m.m[1][0]) * c;
        return q.Set(x, y, z, w);
    }
    w = 0.0;
    // With w = 0 this expression equals x^2, and [0][1] = 2xy and [0][2] = 2xz give the other two
    // components. For diag(1, -1, -1) the first t is 0, this one is 1, and the result is (1, 0, 0,
    // 0).
    t = -(m.m[1][1] + m.m[2][2]) / 2.0;
    if (t > kQuaternionEpsilon) {
        x = std::sqrt(t);
        const double c = 1.0 / (2.0 * x);
        y = m.m[0][1] * c;
        z = m.m[0][2] * c;
        return q.Set(x, y, z, w);
    }
    x = 0.0;
    // With w and x both 0, [2][2] is 1 - 2y^2, so t is y^2, and [1][2] = 2yz gives z.
    t = (1.0 - m.m[2][2]) / 2.0;
    if (t > kQuaternionEpsilon) {
        y = std::sqrt(t);
        z = m.m[1][2] / (2.0 * y);
    } else {
        // The remaining axis is Z: a half turn about it.
        y = 0.0;
        z = 1.0;
    }
    return q.Set(x, y, z, w);
}

// The product isn't renormalised and its sign isn't adjusted. The half turn (0, 0, 1, 0) times
// itself gives (0, 0, 0, -1), which QuaternionToMatrix still reads as the identity rotation.
YMathQuaternion& QuaternionMultiply(YMathQuaternion& out, const YMathQuaternion& p, const YMathQuaternion& q)
{
    const double x = p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y;
    const double y = p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x;
    const double z = p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w;
    const double w = p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z;
    return out.Set(x, y, z, w);
}

// ---------------------------------------------------------------------------
// YMoxXMatrix

namespace {

// 3x3 part := pure rotation rot (3x3 of a matrix) with row i times s[i].
void SetRotationScaled(YMathMatrix& out, const YMathMatrix& rot, const YMathVector3& s)
{
    ComposeScaled(out, rot, s);
}

// The argument type decides the meaning: a YMathVector3 is read as Euler degrees, a YMoxVector4 as
// a quaternion. Callers holding a YVector4 triple convert it explicitly to get this overload.
YMathMatrix RotationOf(const YMathVector3& euler)
{
    YMathMatrix r;
    return MatrixSetRotation(r, euler);
}

YMathMatrix RotationOf(const YMoxVector4& q)
{
    YMathMatrix r;
    return QuaternionToMatrix(r, YMathQuaternion(q));
}

YVector4 WithZeroW(const YMathVector3& v)
{
    return YVector4(v.x, v.y, v.z, 0.0);
}

} // namespace

YMoxXMatrix::YMoxXMatrix(const YMoxXMatrix& other)
{
    MatrixCopy(mMatrix, other.mMatrix);
}

YMoxXMatrix::YMoxXMatrix(const YMathMatrix& other)
{
    MatrixCopy(mMatrix, other);
}

YMoxXMatrix::YMoxXMatrix(const YVector4& t, const YVector4& r, const YVector4& s)
{
    SetTRS(t, r, s);
}

YMoxXMatrix& YMoxXMatrix::operator=(const YMoxXMatrix& other)
{
    MatrixCopy(mMatrix, other.mMatrix);
    return *this;
}

YMoxXMatrix& YMoxXMatrix::operator=(const YMathMatrix& other)
{
    MatrixCopy(mMatrix, other);
    return *this;
}

YMoxXMatrix& YMoxXMatrix::Copy(const YMathMatrix& other)
{
    mMatrix = other;
    return *this;
}

YMoxXMatrix& YMoxXMatrix::SetIdentity()
{
    MatrixSetIdentity(mMatrix);
    return *this;
}

YMoxXMatrix& YMoxXMatrix::SetTRS(const YVector4& t, const YVector4& r, const YVector4& s)
{
    SetRotationScaled(mMatrix, RotationOf(YMathVector3(r)), YMathVector3(s));
    MatrixSetTranslation(mMatrix, t);
    return *this;
}

YMoxXMatrix& YMoxXMatrix::SetTQS(const YVector4& t, const YMoxVector4& q, const YVector4& s)
{
    SetRotationScaled(mMatrix, RotationOf(q), YMathVector3(s));
    MatrixSetTranslation(mMatrix, t);
    return *this;
}

// The fourth component is the column 3 element, so row 3 of an affine matrix comes back with w =
// 1, whereas GetT returns w = 0. The index isn't checked and must be 0..3.
YVector4 YMoxXMatrix::GetRow(int r) const
{
    return YVector4(mMatrix.m[r][0], mMatrix.m[r][1], mMatrix.m[r][2], mMatrix.m[r][3]);
}

YVector4 YMoxXMatrix::GetColumn(int c) const
{
    return YVector4(mMatrix.m[0][c], mMatrix.m[1][c], mMatrix.m[2][c], mMatrix.m[3][c]);
}

YVector4 YMoxXMatrix::GetT() const
{
    return YVector4(mMatrix.m[3][0], mMatrix.m[3][1], mMatrix.m[3][2], 0.0);
}

YVector4 YMoxXMatrix::GetR() const
{
    YMathVector3 e;
    return WithZeroW(MatrixGetRotation(e, mMatrix));
}

YVector4 YMoxXMatrix::GetS() const
{
    YMathVector3 s;
    return WithZeroW(MatrixGetScaling(s, mMatrix));
}

// Going through the Euler angles gives QuaternionFromMatrix the unit, unmirrored rows it needs,
// but also brings in the snap that MatrixToEulerXYZ makes near y = +-90.
YMoxVector4 YMoxXMatrix::GetQ() const
{
    YMathQuaternion q;
    QuaternionFromMatrix(q, RotationOf(YMathVector3(GetR())));
    return YMoxVector4(q);
}

YMoxXMatrix& YMoxXMatrix::SetT(const YVector4& t)
{
    // Scaling and angles must both be read before the 3x3 part is overwritten. A mirror survives
    // the rebuild: diag(-1, 1, 1) splits into scaling (-1, -1, -1) and a half turn about X, whose
    // product is the same matrix again.
    YMathVector3 s, e;
    MatrixGetScaling(s, mMatrix);
    MatrixGetRotation(e, mMatrix);
    SetRotationScaled(mMatrix, RotationOf(e), s);
    MatrixSetTranslation(mMatrix, t);
    return *this;
}

// The signed scaling is kept, but the half turn that placed a mirror on its axis is part of the
// old rotation and goes with it: diag(-1, 1, 1) given the angles (0, 0, 0) becomes diag(-1, -1,
// -1).
YMoxXMatrix& YMoxXMatrix::SetR(const YVector4& r)
{
    YMathVector3 s;
    MatrixGetScaling(s, mMatrix);
    SetRotationScaled(mMatrix, RotationOf(YMathVector3(r)), s);
    return *this;
}

// The rotation comes from the present rows, so a matrix whose three scalings are 0 has lost it and
// gets the identity rotation. For diag(-1, 1, 1) a new scaling of (1, 1, 1) leaves the half turn
// and gives diag(1, -1, -1).
YMoxXMatrix& YMoxXMatrix::SetS(const YVector4& s)
{
    YMathVector3 e;
    MatrixGetRotation(e, mMatrix);
    SetRotationScaled(mMatrix, RotationOf(e), YMathVector3(s));
    return *this;
}

YMoxXMatrix& YMoxXMatrix::SetQ(const YMoxVector4& q)
{
    YMathVector3 s;
    MatrixGetScaling(s, mMatrix);
    SetRotationScaled(mMatrix, RotationOf(q), s);
    return *this;
}

YVector4 YMoxXMatrix::MultT(const YVector4& p) const
{
    YMathVector3 out;
    return WithZeroW(MatrixTransformPoint(out, mMatrix, YMathVector3(p)));
}

// With unequal scalings in this matrix the rows of the product are generally not perpendicular.
// MatrixGetRotation divides them by their lengths but doesn't square them up.
YVector4 YMoxXMatrix::MultR(const YVector4& r) const
{
    YMathMatrix x;
    MatrixMult33(x, mMatrix, RotationOf(YMathVector3(r)));   // rotation of r, then this
    YMathVector3 e;
    return WithZeroW(MatrixGetRotation(e, x));
}

// The sign is shared by all three results: s = (-2, 3, 4) on the identity gives (-2, -3, -4).
YVector4 YMoxXMatrix::MultS(const YVector4& s) const
{
    YMathMatrix x;
    MatrixScaleRows33(x, mMatrix, YMathVector3(s));           // diag(s), then this
    YMathVector3 out;
    return WithZeroW(MatrixGetScaling(out, x));
}

// This matrix is read with its scaling still in it, unlike in GetQ. A 3x3 part of 2 * identity
// makes t = 7/4 and w about 1.32, so the result isn't a unit quaternion.
YMoxVector4 YMoxXMatrix::MultQ(const YMoxVector4& q) const
{
    YMathQuaternion mine;
    QuaternionFromMatrix(mine, mMatrix);
    YMathQuaternion out;
    return YMoxVector4(QuaternionMultiply(out, mine, YMathQuaternion(q)));
}

// The result starts as the identity and receives the 3x3 part only, so its translation is 0. The
// in-place operator*= keeps the translation, so the two forms aren't interchangeable.
YMoxXMatrix YMoxXMatrix::operator*(double s) const
{
    YMoxXMatrix out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.mMatrix.m[r][c] = mMatrix.m[r][c] * s;
    return out;
}

YMoxXMatrix YMoxXMatrix::operator/(double s) const
{
    // A divisor of 0 makes the factor infinite, and the zero elements of the 3x3 part then become
    // NaN.
    return *this * (1.0 / s);
}

YMoxXMatrix& YMoxXMatrix::operator*=(double s)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            mMatrix.m[r][c] *= s;
    return *this;
}

YMoxXMatrix& YMoxXMatrix::operator/=(double s)
{
    return *this *= 1.0 / s;
}

// Negating the translation along with the 3x3 part makes every transformed point come out negated.
YMoxXMatrix YMoxXMatrix::operator-() const
{
    YMoxXMatrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            out.mMatrix.m[r][c] = -mMatrix.m[r][c];
    return out;
}

YMoxXMatrix YMoxXMatrix::operator*(const YMoxXMatrix& n) const
{
    YMoxXMatrix out;
    MatrixMultAffine(out.mMatrix, mMatrix, n.mMatrix);
    return out;
}

YMoxXMatrix& YMoxXMatrix::operator*=(const YMoxXMatrix& n)
{
    // The same matrix is output and first operand, which works because MatrixMultAffine writes out
    // only after its sums are done.
    MatrixMultAffine(mMatrix, mMatrix, n.mMatrix);
    return *this;
}

// A row of length 0 gives zeros instead of an inverse, so multiplying back doesn't restore the
// identity along that axis.
YMoxXMatrix YMoxXMatrix::Inverse() const
{
    YMoxXMatrix out;
    MatrixInverseOrthogonal(out.mMatrix, mMatrix);
    return out;
}

// Column 3 of the result stays that of the identity, so this matrix's translation isn't carried
// over. For an affine matrix the new translation row is 0.
YMoxXMatrix YMoxXMatrix::Transpose() const
{
    YMoxXMatrix out;
    MatrixTranspose33(out.mMatrix, mMatrix);
    for (int c = 0; c < 3; ++c)
        out.mMatrix.m[3][c] = mMatrix.m[c][3];
    return out;
}

// The tolerance applies to each element separately, so equality isn't transitive: 0, 0.8e-6 and
// 1.6e-6 match pairwise in sequence, but the first and last differ. A matrix containing NaN in a
// compared element doesn't equal itself.
bool YMoxXMatrix::operator==(const YMoxXMatrix& n) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (!(std::fabs(mMatrix.m[r][c] - n.mMatrix.m[r][c]) <= kYMathEqualTolerance))
                return false;
    return true;
}

// ---------------------------------------------------------------------------
// YXMatrix

YXMatrix::YXMatrix(const YVector4& t, const YVector4& r, const YVector4& s)
{
    SetTRS(t, r, s);
}

YXMatrix::YXMatrix(const YVector4& t, const YMoxVector4& q, const YVector4& s)
{
    SetTQS(t, q, s);
}

YXMatrix& YXMatrix::SetIdentity()
{
    MatrixSetIdentity(mMatrix);
    return *this;
}

// Column 3 isn't written and keeps what it held, for instance from SetColumn or Set. The
// constructors start from the identity and so get (0, 0, 0, 1).
YXMatrix& YXMatrix::SetTRS(const YVector4& t, const YVector4& r, const YVector4& s)
{
    SetRotationScaled(mMatrix, RotationOf(YMathVector3(r)), YMathVector3(s));
    MatrixSetTranslation(mMatrix, t);
    return *this;
}

YXMatrix& YXMatrix::SetTQS(const YVector4& t, const YMoxVector4& q, const YVector4& s)
{
    SetRotationScaled(mMatrix, RotationOf(q), YMathVector3(s));
    MatrixSetTranslation(mMatrix, t);
    return *this;
}

YVector4 YXMatrix::GetRow(int r) const
{
    return YVector4(mMatrix.m[r][0], mMatrix.m[r][1], mMatrix.m[r][2], mMatrix.m[r][3]);
}

YVector4 YXMatrix::GetColumn(int c) const
{
    return YVector4(mMatrix.m[0][c], mMatrix.m[1][c], mMatrix.m[2][c], mMatrix.m[3][c]);
}

// The w of v goes into column 3. The row index isn't checked and must be 0..3.
YXMatrix& YXMatrix::SetRow(int r, const YVector4& v)
{
    for (int c = 0; c < 4; ++c)
        mMatrix.m[r][c] = v[c];
    return *this;
}

YXMatrix& YXMatrix::SetColumn(int c, const YVector4& v)
{
    for (int r = 0; r < 4; ++r)
        mMatrix.m[r][c] = v[r];
    return *this;
}

// Column 3 is negated too, so an affine matrix comes back with [3][3] = -1.
YXMatrix YXMatrix::operator-() const
{
    YXMatrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.mMatrix.m[r][c] = -mMatrix.m[r][c];
    return out;
}

// The translation row moves into column 3, where YMoxXMatrix drops it.
YXMatrix YXMatrix::Transpose() const
{
    YXMatrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.mMatrix.m[r][c] = mMatrix.m[c][r];
    return out;
}

YXMatrix YXMatrix::operator+(const YXMatrix& n) const
{
    YXMatrix out(*this);
    return out += n;
}

YXMatrix YXMatrix::operator-(const YXMatrix& n) const
{
    YXMatrix out(*this);
    return out -= n;
}

// Column 3 is summed as well, so adding two affine matrices leaves [3][3] = 2, and operator-=
// leaves 0.
YXMatrix& YXMatrix::operator+=(const YXMatrix& n)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            mMatrix.m[r][c] += n.mMatrix.m[r][c];
    return *this;
}

YXMatrix& YXMatrix::operator-=(const YXMatrix& n)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            mMatrix.m[r][c] -= n.mMatrix.m[r][c];
    return *this;
}

YXMatrix YXMatrix::operator*(const YXMatrix& n) const
{
    YXMatrix out;
    MatrixMult44(out.mMatrix, mMatrix, n.mMatrix);
    return out;
}

YXMatrix& YXMatrix::operator*=(const YXMatrix& n)
{
    // Writing over the first operand works because MatrixMult44 collects all sixteen sums first.
    MatrixMult44(mMatrix, mMatrix, n.mMatrix);
    return *this;
}

// Column 3 counts here, so two matrices that YMoxXMatrix would call equal can differ.
bool YXMatrix::operator==(const YXMatrix& n) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(mMatrix.m[r][c] - n.mMatrix.m[r][c]) <= kYMathEqualTolerance))
                return false;
    return true;
}
