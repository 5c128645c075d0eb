// Rotation orders, Euler conversions in every order, quaternion tools,
// Euler comparison, rotation between directions, orthonormalisation and
// rotation blending.
//
// Everything follows the matrix convention of kernel/YMatrix.h: rows are the
// images of the axes, points are row vectors, "A then B" is A*B. The
// conversions here read and write the 3x3 part only.
//
// ROTATION ORDERS
//
// YRotationOrder holds one order code 0..12:
//
//   code  axes (i j k)  applied               node enumeration text
//    0    X Y Z         X, then Y, then Z     "Euler XYZ"   (value 0)
//    1    X Y Z         X, then Y, then X
//    2    X Z Y         X, then Z, then Y     "Euler XZY"   (value 1)
//    3    X Z Y         X, then Z, then X
//    4    Y Z X         Y, then Z, then X     "Euler YZX"   (value 2)
//    5    Y Z X         Y, then Z, then Y
//    6    Y X Z         Y, then X, then Z     "Euler YXZ"   (value 3)
//    7    Y X Z         Y, then X, then Y
//    8    Z X Y         Z, then X, then Y     "Euler ZXY"   (value 4)
//    9    Z X Y         Z, then X, then Z
//   10    Z Y X         Z, then Y, then X     "Euler ZYX"   (value 5)
//   11    Z Y X         Z, then Y, then Z
//   12    -             twist about X, then a swing   "Spheric XYZ" (value 6)
//
// A node's enumeration value v becomes code 2*v. Bit 0 of a code selects the
// repeated-axis form (i, then j, then i again; the third angle is held in
// component k); bit 1 marks the odd axis permutations, for which the angles
// are negated around the formulas.
//
// EULER TRIPLES always hold the angle about X in x, about Y in y and about Z
// in z (degrees), whatever the order; the order only says in which sequence
// they are applied. The ...ByOrder functions instead take and give the three
// angles in application order (first, second, third) and leave gathering
// and scattering (component i first) to the caller.
//
// Converting a triple to a matrix and back reproduces the matrix, not always
// the triple: the middle angle (component j) comes back within -90..90 for
// the even codes, 0..180 for codes 1, 5, 9 and -180..0 for codes 3, 7, 11.
//
// Codes outside 0..12 (0..11 for the ...ByOrder functions, which have no
// twist) are converted as code 0, X then Y then Z; they never index outside
// the axis table.
#pragma once

#include <cstdint>

#include "kernel/YMatrix.h"
#include "kernel/YVector.h"

// Order codes with a meaning of their own.
constexpr int kYRotationOrderXYZ = 0;
constexpr int kYRotationOrderSphericXYZ = 12;
// Number of codes (0..12) and of node enumeration values (0..6).
constexpr int kYRotationOrderCodeCount = 13;
constexpr int kYRotationOrderEnumCount = 7;

// Axes (0 = X, 1 = Y, 2 = Z) of the table row of a code 0..11. Gives false
// and X, Y, Z for any other code.
bool RotationOrderAxes(int code, int& i, int& j, int& k);

// One rotation-order code; a plain value (no base class, no virtual
// operations). Construction gives code 0; SetOrder stores any code.
class YRotationOrder {
public:
    YRotationOrder() : mOrder(0) {}
    explicit YRotationOrder(int code) : mOrder(code) {}

    void SetOrder(int code) { mOrder = code; }
    int GetOrder() const { return mOrder; }
    // Code 0..12.
    bool IsValid() const { return mOrder >= 0 && mOrder < kYRotationOrderCodeCount; }

    // The order of a node's rotation-order enumeration value 0..6 (code
    // 2*value); any other value gives code 0.
    static YRotationOrder FromEnumValue(int value);

    // Axes of this order's table row; false (and X, Y, Z) for code 12 and
    // codes outside the table.
    bool GetAxes(int& i, int& j, int& k) const { return RotationOrderAxes(mOrder, i, j, k); }

    // Writes the 3x3 part of out with the rotation of the triple (x, y, z
    // degrees) applied in this order.
    YMathMatrix& EulerToMatrix(YMathMatrix& out, const YMathVector3& euler) const;
    // The triple of a pure rotation (3x3 part) in this order.
    YMathVector3& MatrixToEuler(YMathVector3& out, const YMathMatrix& m) const;
    YVector4& MatrixToEuler(YVector4& out, const YMathMatrix& m) const;   // w untouched

    bool operator==(const YRotationOrder& o) const { return mOrder == o.mOrder; }
    bool operator!=(const YRotationOrder& o) const { return mOrder != o.mOrder; }

private:
    int32_t mOrder;
};

// 3x3 part of out := rotation about axis i by first, then j by second, then
// k (or i again for odd codes) by third, for a code 0..11.
YMathMatrix& EulerToMatrixByOrder(YMathMatrix& out, double first, double second, double third, int code);
YMathMatrix& EulerToMatrixByOrder(YMathMatrix& out, const YMathVector3& angles, int code);
// The three angles (first, second, third) of a pure rotation for a code 0..11.
YMathVector3& MatrixToEulerByOrder(YMathVector3& out, const YMathMatrix& m, int code);
inline YMathVector3& MatrixToEulerByOrder(YMathVector3& out, const YMathMatrix& m, const YRotationOrder& order)
{
    return MatrixToEulerByOrder(out, m, order.GetOrder());
}
inline YMathMatrix& EulerToMatrixByOrder(YMathMatrix& out, const YMathVector3& angles, const YRotationOrder& order)
{
    return EulerToMatrixByOrder(out, angles, order.GetOrder());
}

// ---------------------------------------------------------------------------
// Quaternions (x, y, z, w; w the scalar part). Each writes into out and
// returns it; out may be an argument.

// (-x, -y, -z, w).
YMathQuaternion& QuaternionConjugate(YMathQuaternion& out, const YMathQuaternion& q);
// sqrt(x^2 + y^2 + z^2 + w^2).
double QuaternionLength(const YMathQuaternion& q);
// Each of the four components times s.
YMathVector4& Vector4Scale(YMathVector4& out, const YMathVector4& v, double s);
// q / |q|. The zero quaternion (and one that is not a number) gives the
// identity (0, 0, 0, 1), the rotation QuaternionToMatrix reads it as.
YMathQuaternion& QuaternionNormalize(YMathQuaternion& out, const YMathQuaternion& q);
// Image of the Y axis under a unit quaternion.
YMathVector3& QuaternionGetYAxis(YMathVector3& out, const YMathQuaternion& q);
// Unnormalised quaternion turning direction a into direction b: vector part
// a x b, w = |a|*|b| + a.b. A zero vector gives the zero quaternion, which
// QuaternionToMatrix reads as no turn. Opposite directions have no single
// shortest turn: they give the zero quaternion up to rounding, and what
// that rounding leaves decides the axis, so callers that can meet opposite
// directions test for them first (as GetRotationBetweenDirections does).
YMathQuaternion& QuaternionFromTwoVectors(YMathQuaternion& out, const YMathVector3& a, const YMathVector3& b);
// As above from single-precision vectors, the two lengths taken in single
// precision.
YMathQuaternion& QuaternionFromTwoVectorsFloat(YMathQuaternion& out, const float a[3], const float b[3]);
// Unit vectors in single precision: vector part a x b, w = a.b + 1.
YMathQuaternion& QuaternionFromUnitVectorsFloat(YMathQuaternion& out, const float a[3], const float b[3]);
// Unnormalised quaternion turning the X axis into the unit vector v:
// (0, -v.z, v.y, 1 + v.x).
YMathQuaternion& QuaternionFromXAxisTo(YMathQuaternion& out, const YMathVector3& v);
// QuaternionFromTwoVectors of p1 - p0 and p2 - p0.
YMathQuaternion& QuaternionFromThreePoints(YMathQuaternion& out, const YMathVector3& p0,
                                           const YMathVector3& p1, const YMathVector3& p2);
// (sin(a/2)*axis, cos(a/2)) for a unit axis and an angle in radians.
YMathQuaternion& QuaternionFromAxisAngle(YMathQuaternion& out, const YMathVector3& axis, double radians);
// Limits the turn of q to largestDegrees: q stays when it turns by at most
// that angle, else it becomes the unit quaternion of the same axis turning
// by exactly that angle (w keeps its sign). A limit of 180 degrees or more
// never limits; a negative limit counts as its absolute value; the zero
// quaternion stays. Returns q.
YMathQuaternion& QuaternionLimitAngle(YMathQuaternion& q, double largestDegrees);
// (v * (u.v), sqrt(1 - (u.v)^2)); |u.v| above 1 gives w = 0.
YMathQuaternion& QuaternionFromAxisDot(YMathQuaternion& out, const YMathVector3& v, const YMathVector3& u);

// ---------------------------------------------------------------------------
// Euler triples

// 0 when a and b are equal within tol (each of x, y, z), or when, reduced
// modulo 360 (std::fmod, sign of the angle), they are each other's second XYZ
// solution: x and z differ by 180 and y by its supplement (|a'x - b'x|,
// |a'y + b'y| and |a'z - b'z| each within tol of 180). 1 otherwise. Note
// that (370, 20, 30) and (10, 20, 30) differ: the reduction takes part only
// in the second-solution test.
int EulerCompare(const YMathVector3& a, const YMathVector3& b, double tol);

// The Euler XYZ triple (x, y, z of out; w untouched) of the shortest turn of
// direction p1 - p0 into direction p2 - p0. Both directions are normalised
// (a zero one stays zero and then gives (0, 0, 0)). Directions equal within
// 0.001 give (0, 0, 0). Opposite directions (each component of d1 + d2
// within 0.001) give a half turn that reverses d1: exactly (180, 0, 0), the
// half turn about X, when d1 is perpendicular to X (within the tolerance),
// else the half turn about (d1.y, -d1.x, 0), which lies in the XY plane
// ((1, 0, 0) to (-1, 0, 0) is the half turn about Y). Otherwise the turn of
// QuaternionFromTwoVectors as a matrix, then MatrixToEulerXYZ.
YVector4& GetRotationBetweenDirections(YVector4 p0, YVector4 p1, YVector4 p2, YVector4& out);
// The same for two directions given as vectors (p0 at the origin).
inline YVector4& GetRotationBetweenDirections(const YVector4& from, const YVector4& to, YVector4& out)
{
    return GetRotationBetweenDirections(YVector4(), from, to, out);
}

// ---------------------------------------------------------------------------
// Matrices

// Makes the 3x3 part orthonormal in place: row 0 normalised (its direction
// kept), row 2 = row0 x row1 normalised, row 1 = row2 x row0. Row 1 only
// fixes the plane; the result is right-handed. A zero row 0, or a row 1
// parallel to it, leaves zero rows (never NaN).
YMathMatrix& MatrixOrthonormalize(YMathMatrix& m);

// 3x3 part of out := a blend of the rotations of a and b (pure rotations):
// a's for t <= 0 or t not a number, b's for t >= 1, otherwise the normalised
// sum of the weighted quaternions (1-t)*qa and t*qb, qa negated when their
// dot product is negative (shortest way; not constant speed).
YMathMatrix& MatrixBlendRotation(YMathMatrix& out, const YMathMatrix& a, const YMathMatrix& b, double t);
