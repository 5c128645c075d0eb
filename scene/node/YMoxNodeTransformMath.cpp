// Transforms taken apart and put together by their parts.
#include "scene/node/YMoxNodeTransformMath.h"

#include <cmath>

namespace {

// The pure rotation of a matrix's Euler angles (reflection taken out).
YMathMatrix PureRotation(const YMathMatrix& m)
{
    // Only the angles pass from m into the new matrix, so the callers below must put scaling and
    // translation back themselves.
    YMathVector3 angles;
    MatrixGetRotation(angles, m);
    return YMathMatrix(angles);
}

} // namespace

YMathMatrix& MatrixRelativeDecomposed(YMathMatrix& out, const YMathMatrix& parentGlobal,
                                      const YMathMatrix& childGlobal)
{
    YMathMatrix inverse;
    MatrixInverseOrthogonal(inverse, parentGlobal);
    YMathVector3 translation;
    MatrixGetTranslation(translation, childGlobal);
    MatrixTransformPoint(translation, inverse, translation);

    YMathVector3 parentScale, childScale;
    MatrixGetScaling(parentScale, parentGlobal);
    MatrixGetScaling(childScale, childGlobal);
    // Signed lengths divide axis by axis: a child of 6 under a parent of 2 gets 3, and of -6 gets
    // -3.
    const YMathVector3 scale(childScale.x / parentScale.x, childScale.y / parentScale.y,
                             childScale.z / parentScale.z);

    const YMathMatrix parentRotation = PureRotation(parentGlobal);
    const YMathMatrix childRotation = PureRotation(childGlobal);
    YMathMatrix result;
    MatrixMultiply33(result, parentRotation, childRotation);
    // Each row of a pure rotation is multiplied by one factor, so the rows change length but stay
    // perpendicular, which keeps shear out.
    MatrixScaleRows33(result, result, scale);
    MatrixSetTranslation(result, translation);
    // Both inputs have been read by now, so out may be the same matrix as either of them.
    MatrixCopy(out, result);
    return out;
}

YMathMatrix& MatrixComposeDecomposed(YMathMatrix& out, const YMathMatrix& parentGlobal, const YMathMatrix& childLocal)
{
    YMathVector3 translation;
    MatrixGetTranslation(translation, childLocal);
    // The whole parent matrix applies here, scaling included: with an unrotated parent at x = 10
    // scaled by 2, a local x of 3 lands at 16.
    MatrixTransformPoint(translation, parentGlobal, translation);

    YMathVector3 parentScale, childScale;
    MatrixGetScaling(parentScale, parentGlobal);
    MatrixGetScaling(childScale, childLocal);
    const YMathVector3 scale(childScale.x * parentScale.x, childScale.y * parentScale.y,
                             childScale.z * parentScale.z);

    const YMathMatrix parentRotation = PureRotation(parentGlobal);
    const YMathMatrix childRotation = PureRotation(childLocal);
    YMathMatrix result;
    MatrixMult33(result, parentRotation, childRotation);
    // Scaling comes after the product because both factors were stripped of theirs.
    MatrixScaleRows33(result, result, scale);
    MatrixSetTranslation(result, translation);
    MatrixCopy(out, result);
    return out;
}

// There is no tolerance, and 0 equals -0. A NaN in x does not hide a difference in w.
bool Vector4NotEqualExact(const YVector4& a, const YVector4& b)
{
    // A comparison with a NaN is false both ways, so such a pair never counts.
    return a.x < b.x || a.x > b.x || a.y < b.y || a.y > b.y || a.z < b.z || a.z > b.z || a.w < b.w || a.w > b.w;
}
