#include "kernel/YRotation.h"

#include <cmath>

#include "kernel/YMatrixRows.h"

namespace {

// Axis triples (i, j, k) of the order codes; codes 2n and 2n+1 share row n.
const int kAxisTable[6][3] = {
    {0, 1, 2},   // codes 0, 1: X Y Z
    {0, 2, 1},   // codes 2, 3: X Z Y
    {1, 2, 0},   // codes 4, 5: Y Z X
    {1, 0, 2},   // codes 6, 7: Y X Z
    {2, 0, 1},   // codes 8, 9: Z X Y
    {2, 1, 0},   // codes 10, 11: Z Y X
};

// Below this length of the first row's projection the non-repeated forms
// are in gimbal lock (second angle +-90), and the repeated ones when the
// first axis stays in place (second angle 0 or 180).
constexpr double kGimbalThreshold = 1.6e-9;

// Swing-twist order: a row 0 this close to -X counts as the X axis turned
// around, where the swing has no unique axis.
constexpr double kSwingFlipThreshold = -0.9999999999;
// Below this product of the squared swing components the length of the
// forward swing quaternion is taken as 1.
constexpr double kSwingLengthThreshold = 1e-10;
// Degrees per half radian (2 * 180 / pi) and radians per half degree.
constexpr double kDegreesPerHalfRadian = 114.59155902616465;
constexpr double kHalfRadiansPerDegree = 0.008726646259971648;

// Tolerance of GetRotationBetweenDirections for equal and opposite
// directions.
constexpr double kDirectionTolerance = 0.001;

int TableCode(int code)
{
    return (code >= 0 && code < 12) ? code : 0;
}

// Clamp into -1..1 so that rounding never sends asin or acos out of range.
double ClampUnit(double v)
{
    return v > 1.0 ? 1.0 : (v < -1.0 ? -1.0 : v);
}

YMathMatrix& SwingTwistToMatrix(YMathMatrix& out, const YMathVector3& e)
{
    const double sx = std::sin(e.x * kHalfRadiansPerDegree), cx = std::cos(e.x * kHalfRadiansPerDegree);
    const double sy = std::sin(e.y * kHalfRadiansPerDegree), cy = std::cos(e.y * kHalfRadiansPerDegree);
    const double sz = std::sin(e.z * kHalfRadiansPerDegree), cz = std::cos(e.z * kHalfRadiansPerDegree);
    // swing (0, sy, sz, cy*cz) times twist (sx, 0, 0, cx): the twist about X
    // is applied first, then the swing that turns the X axis.
    const YMathQuaternion q(sx * cy * cz, cx * sy + sx * sz, cx * sz - sx * sy, cx * cy * cz);
    return QuaternionToMatrix(out, q);
}

YMathVector3& MatrixToSwingTwist(YMathVector3& out, const YMathMatrix& mat)
{
    const double (*m)[4] = mat.m;
    if (m[0][0] <= kSwingFlipThreshold) {
        out.Set(180.0, 180.0, 180.0);
        return out;
    }
    // Shortest rotation of the X axis onto row 0: the swing, normalised.
    YMathQuaternion s;
    QuaternionFromXAxisTo(s, YMathVector3(m[0][0], m[0][1], m[0][2]));
    QuaternionNormalize(s, s);

    // The forward swing (0, sin(y/2), sin(z/2), cos(y/2)cos(z/2)) has length
    // sqrt(1 + sin^2(y/2) sin^2(z/2)); e recovers that length from the
    // normalised components, the smaller root of d*L^4 - L^2 + 1 = 0 with
    // L^2 = e^2.
    const double d = s.y * s.y * s.z * s.z;
    double e = 1.0;
    if (d > kSwingLengthThreshold) {
        double root = 1.0 - 4.0 * d;
        if (root < 0.0)
            root = 0.0;
        e = std::sqrt((1.0 - std::sqrt(root)) * 0.5 / d);
    }
    out.z = std::asin(ClampUnit(e * s.z)) * kDegreesPerHalfRadian;
    out.y = std::asin(ClampUnit(e * s.y)) * kDegreesPerHalfRadian;

    // What the swing leaves over is the twist about X.
    YMathQuaternion sc, qm, t;
    QuaternionConjugate(sc, s);
    QuaternionFromMatrix(qm, mat);
    QuaternionMultiply(t, sc, qm);
    QuaternionNormalize(t, t);
    YMathVector3 v;
    QuaternionGetYAxis(v, t);
    out.x = Atan2Degrees(v.z, v.y);
    return out;
}

} // namespace

bool RotationOrderAxes(int code, int& i, int& j, int& k)
{
    const bool inTable = code >= 0 && code < 12;
    const int* row = kAxisTable[inTable ? (code >> 1) : 0];
    i = row[0];
    j = row[1];
    k = row[2];
    return inTable;
}

// ---------------------------------------------------------------------------
// YRotationOrder

YRotationOrder YRotationOrder::FromEnumValue(int value)
{
    if (value < 0 || value >= kYRotationOrderEnumCount)
        return YRotationOrder(kYRotationOrderXYZ);
    return YRotationOrder(2 * value);
}

YMathMatrix& YRotationOrder::EulerToMatrix(YMathMatrix& out, const YMathVector3& euler) const
{
    if (mOrder == kYRotationOrderSphericXYZ)
        return SwingTwistToMatrix(out, euler);
    if (mOrder <= 0 || mOrder >= 12)
        return MatrixSetRotation(out, euler);
    int i, j, k;
    RotationOrderAxes(mOrder, i, j, k);
    return EulerToMatrixByOrder(out, euler[i], euler[j], euler[k], mOrder);
}

YMathVector3& YRotationOrder::MatrixToEuler(YMathVector3& out, const YMathMatrix& m) const
{
    if (mOrder == kYRotationOrderSphericXYZ)
        return MatrixToSwingTwist(out, m);
    if (mOrder <= 0 || mOrder >= 12)
        return MatrixToEulerXYZ(out, m);
    int i, j, k;
    RotationOrderAxes(mOrder, i, j, k);
    YMathVector3 a;
    MatrixToEulerByOrder(a, m, mOrder);
    YMathVector3 r;
    r[i] = a.x;
    r[j] = a.y;
    r[k] = a.z;
    out = r;
    return out;
}

YVector4& YRotationOrder::MatrixToEuler(YVector4& out, const YMathMatrix& m) const
{
    YMathVector3 e;
    MatrixToEuler(e, m);
    return out.Set(e.x, e.y, e.z, out.w); // keeps w
}

// ---------------------------------------------------------------------------
// Conversions by order code

YMathMatrix& EulerToMatrixByOrder(YMathMatrix& out, double a, double b, double h, int code)
{
    code = TableCode(code);
    int i, j, k;
    RotationOrderAxes(code, i, j, k);
    if (code & 2) {
        a = -a;
        b = -b;
        h = -h;
    }
    double ci, cj, ch;
    const double si = SinCosDegrees(a, ci);
    const double sj = SinCosDegrees(b, cj);
    const double sh = SinCosDegrees(h, ch);
    const double cc = ci * ch, cs = ci * sh, sc = si * ch, ss = si * sh;
    double (*m)[4] = out.m;
    if (!(code & 1)) {
        m[i][i] = cj * ch;
        m[i][j] = cj * sh;
        m[i][k] = -sj;
        m[j][i] = sj * sc - cs;
        m[j][j] = sj * ss + cc;
        m[j][k] = cj * si;
        m[k][i] = sj * cc + ss;
        m[k][j] = sj * cs - sc;
        m[k][k] = cj * ci;
    } else {
        m[i][i] = cj;
        m[i][j] = sj * sh;
        m[i][k] = -sj * ch;
        m[j][i] = sj * si;
        m[j][j] = -cj * ss + cc;
        m[j][k] = cj * sc + cs;
        m[k][i] = sj * ci;
        m[k][j] = -cj * cs - sc;
        m[k][k] = cj * cc - ss;
    }
    return out;
}

YMathMatrix& EulerToMatrixByOrder(YMathMatrix& out, const YMathVector3& angles, int code)
{
    return EulerToMatrixByOrder(out, angles.x, angles.y, angles.z, code);
}

YMathVector3& MatrixToEulerByOrder(YMathVector3& out, const YMathMatrix& mat, int code)
{
    code = TableCode(code);
    int i, j, k;
    RotationOrderAxes(code, i, j, k);
    const double (*m)[4] = mat.m;
    double first, second, third;
    if (!(code & 1)) {
        const double d = Hypot2(m[i][i], m[i][j]);
        second = Atan2Degrees(-m[i][k], d);
        if (d > kGimbalThreshold) {
            first = Atan2Degrees(m[j][k], m[k][k]);
            third = Atan2Degrees(m[i][j], m[i][i]);
        } else {
            first = Atan2Degrees(-m[k][j], m[j][j]);
            third = 0.0;
        }
    } else {
        const double d = Hypot2(m[j][i], m[k][i]);
        second = Atan2Degrees(d, m[i][i]);
        if (d > kGimbalThreshold) {
            first = Atan2Degrees(m[j][i], m[k][i]);
            third = Atan2Degrees(m[i][j], -m[i][k]);
        } else {
            first = Atan2Degrees(-m[k][j], m[j][j]);
            third = 0.0;
        }
    }
    if (code & 2) {
        first = -first;
        second = -second;
        third = -third;
    }
    out.Set(first, second, third);
    return out;
}

// ---------------------------------------------------------------------------
// Quaternions

YMathQuaternion& QuaternionConjugate(YMathQuaternion& out, const YMathQuaternion& q)
{
    return out.Set(-q.x, -q.y, -q.z, q.w);
}

double QuaternionLength(const YMathQuaternion& q)
{
    return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
}

YMathVector4& Vector4Scale(YMathVector4& out, const YMathVector4& v, double s)
{
    return out.Set(v.x * s, v.y * s, v.z * s, v.w * s);
}

YMathQuaternion& QuaternionNormalize(YMathQuaternion& out, const YMathQuaternion& q)
{
    const double len = QuaternionLength(q);
    if (!(len > 0.0) || std::isinf(len))
        return out.Set(0.0, 0.0, 0.0, 1.0);
    return Vector4Scale(out, q, 1.0 / len);
}

YMathVector3& QuaternionGetYAxis(YMathVector3& out, const YMathQuaternion& q)
{
    return out.Set(2.0 * (q.x * q.y - q.w * q.z),
                   1.0 - 2.0 * (q.x * q.x + q.z * q.z),
                   2.0 * (q.y * q.z + q.w * q.x));
}

YMathQuaternion& QuaternionFromTwoVectors(YMathQuaternion& out, const YMathVector3& a, const YMathVector3& b)
{
    YMathVector3 c;
    Vector3Cross(c, a, b);
    const double w = Vector3Length(a) * Vector3Length(b) + Vector3Dot(a, b);
    return out.Set(c.x, c.y, c.z, w);
}

YMathQuaternion& QuaternionFromTwoVectorsFloat(YMathQuaternion& out, const float a[3], const float b[3])
{
    const float la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const float lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    const YMathVector3 va(a[0], a[1], a[2]), vb(b[0], b[1], b[2]);
    YMathVector3 c;
    Vector3Cross(c, va, vb);
    return out.Set(c.x, c.y, c.z, static_cast<double>(la) * lb + Vector3Dot(va, vb));
}

YMathQuaternion& QuaternionFromUnitVectorsFloat(YMathQuaternion& out, const float a[3], const float b[3])
{
    const YMathVector3 va(a[0], a[1], a[2]), vb(b[0], b[1], b[2]);
    YMathVector3 c;
    Vector3Cross(c, va, vb);
    return out.Set(c.x, c.y, c.z, Vector3Dot(va, vb) + 1.0);
}

YMathQuaternion& QuaternionFromXAxisTo(YMathQuaternion& out, const YMathVector3& v)
{
    return out.Set(0.0, -v.z, v.y, 1.0 + v.x);
}

YMathQuaternion& QuaternionFromThreePoints(YMathQuaternion& out, const YMathVector3& p0,
                                           const YMathVector3& p1, const YMathVector3& p2)
{
    YMathVector3 a, b;
    Vector3Sub(a, p1, p0);
    Vector3Sub(b, p2, p0);
    return QuaternionFromTwoVectors(out, a, b);
}

YMathQuaternion& QuaternionFromAxisAngle(YMathQuaternion& out, const YMathVector3& axis, double radians)
{
    const double s = std::sin(radians * 0.5);
    const double c = std::cos(radians * 0.5);
    return out.Set(axis.x * s, axis.y * s, axis.z * s, c);
}

YMathQuaternion& QuaternionLimitAngle(YMathQuaternion& q, double largestDegrees)
{
    const double limit = std::fabs(largestDegrees);
    // A turn never exceeds 180 degrees, so such a limit (or one that is not
    // a number) never applies. Without this, cos(A/2) of A beyond 180 would
    // fold back onto a smaller angle.
    if (!(limit < 180.0))
        return q;
    const double n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!(n > 0.0))
        return q;
    const double f = std::cos(limit * kHalfRadiansPerDegree);
    const double ww = q.w * q.w;
    if (ww / n >= f * f)
        return q;
    const double rest = n - ww;
    if (!(rest > 0.0))
        return q;
    // sqrt((1 - f^2) / rest), taken as a quotient of roots so that a tiny
    // quaternion (rest subnormal) cannot overflow the factor to infinity.
    const double k = std::sqrt(1.0 - f * f) / std::sqrt(rest);
    return q.Set(q.x * k, q.y * k, q.z * k, q.w > 0.0 ? f : -f);
}

YMathQuaternion& QuaternionFromAxisDot(YMathQuaternion& out, const YMathVector3& v, const YMathVector3& u)
{
    const double d = Vector3Dot(u, v);
    const double ww = 1.0 - d * d;
    return out.Set(v.x * d, v.y * d, v.z * d, ww > 0.0 ? std::sqrt(ww) : 0.0);
}

// ---------------------------------------------------------------------------
// Euler triples

int EulerCompare(const YMathVector3& a, const YMathVector3& b, double tol)
{
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return 0;
    const double ax = std::fmod(a.x, 360.0), ay = std::fmod(a.y, 360.0), az = std::fmod(a.z, 360.0);
    const double bx = std::fmod(b.x, 360.0), by = std::fmod(b.y, 360.0), bz = std::fmod(b.z, 360.0);
    if (std::fabs(std::fabs(ax - bx) - 180.0) <= tol && std::fabs(std::fabs(ay + by) - 180.0) <= tol &&
        std::fabs(std::fabs(az - bz) - 180.0) <= tol)
        return 0;
    return 1;
}

YVector4& GetRotationBetweenDirections(YVector4 p0, YVector4 p1, YVector4 p2, YVector4& out)
{
    YVector4 d1v = p1 - p0;
    YVector4 d2v = p2 - p0;
    d1v.Normalize();
    d2v.Normalize();
    const YMathVector3 d1(d1v), d2(d2v);

    if (Vector3CompareWithin(d1, d2, kDirectionTolerance) == 0) {
        out.x = out.y = out.z = 0.0;
        return out;
    }
    if (std::fabs(d1.x + d2.x) <= kDirectionTolerance && std::fabs(d1.y + d2.y) <= kDirectionTolerance &&
        std::fabs(d1.z + d2.z) <= kDirectionTolerance) {
        // Opposite directions: no shortest turn, any half turn about an axis
        // perpendicular to d1 will do. The half turn about X, (180, 0, 0),
        // is the answer wherever it carries d1 onto d2 (d1 perpendicular to
        // X within the tolerance). Elsewhere the axis is (d1.y, -d1.x, 0),
        // perpendicular to d1 and of length at least |d1.x| there.
        if (std::fabs(d1.x - d2.x) <= kDirectionTolerance) {
            out.x = 180.0;
            out.y = out.z = 0.0;
            return out;
        }
        const double length = std::sqrt(d1.x * d1.x + d1.y * d1.y);
        const YMathQuaternion halfTurn(d1.y / length, -d1.x / length, 0.0, 0.0);
        YMathMatrix m;
        QuaternionToMatrix(m, halfTurn);
        return MatrixToEulerXYZ(out, m);
    }
    YMathQuaternion q;
    YMathMatrix m;
    QuaternionToMatrix(m, QuaternionFromTwoVectors(q, d1, d2));
    return MatrixToEulerXYZ(out, m);
}

// ---------------------------------------------------------------------------
// Matrices

namespace {

using ymatrixrows::NormalizeOrZero;
using ymatrixrows::Row;
using ymatrixrows::SetRow;

} // namespace

YMathMatrix& MatrixOrthonormalize(YMathMatrix& m)
{
    YMathVector3 r0 = Row(m, 0);
    const YMathVector3 r1 = Row(m, 1);
    NormalizeOrZero(r0);
    YMathVector3 r2;
    Vector3Cross(r2, r0, r1);
    NormalizeOrZero(r2);
    YMathVector3 n1;
    Vector3Cross(n1, r2, r0);
    SetRow(m, 0, r0);
    SetRow(m, 1, n1);
    SetRow(m, 2, r2);
    return m;
}

YMathMatrix& MatrixBlendRotation(YMathMatrix& out, const YMathMatrix& a, const YMathMatrix& b, double t)
{
    if (!(t > 0.0))
        return MatrixCopyRotation(out, a);
    if (t >= 1.0)
        return MatrixCopyRotation(out, b);
    YMathQuaternion qa, qb;
    QuaternionFromMatrix(qa, a);
    QuaternionFromMatrix(qb, b);
    Vector4Scale(qa, qa, 1.0 - t);
    Vector4Scale(qb, qb, t);
    if (qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w < 0.0)
        Vector4Scale(qa, qa, -1.0);
    const YMathQuaternion sum(qa.x + qb.x, qa.y + qb.y, qa.z + qb.z, qa.w + qb.w);
    return QuaternionToMatrix(out, sum);
}
