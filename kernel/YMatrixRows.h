// Row access to the first three columns of a matrix and a normalisation
// that leaves a zero vector at zero, shared by the frame and rotation code.
#pragma once

#include "kernel/YMatrix.h"
#include "kernel/YVector.h"

namespace ymatrixrows {

inline YMathVector3 Row(const YMathMatrix& m, int r)
{
    return YMathVector3(m.m[r][0], m.m[r][1], m.m[r][2]);
}

inline void SetRow(YMathMatrix& m, int r, const YMathVector3& v)
{
    m.m[r][0] = v.x;
    m.m[r][1] = v.y;
    m.m[r][2] = v.z;
}

// v / |v|; a zero vector stays zero.
inline YMathVector3& NormalizeOrZero(YMathVector3& v)
{
    const double len = Vector3Length(v);
    if (len > 0.0)
        Vector3Scale(v, v, 1.0 / len);
    return v;
}

} // namespace ymatrixrows
