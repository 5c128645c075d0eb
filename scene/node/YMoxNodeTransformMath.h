// Transforms taken apart and put together by their parts.
//
// These work on translation, rotation and scaling separately, so that no
// shear comes out of a non-uniform scaling under a rotation: the writers
// that move a node between parents use them. Matrices follow
// kernel/YMatrix.h (row vectors, translation in row 3).
#pragma once

#include "kernel/YMatrix.h"
#include "kernel/YVector.h"

// The local matrix of a child whose global matrix is childGlobal under a
// parent whose global matrix is parentGlobal: translation = the child's
// translation through the parent's inverse, rotation = the child's rotation
// followed by the inverse of the parent's, scaling = child's / parent's
// (signed row lengths). Returns out.
YMathMatrix& MatrixRelativeDecomposed(YMathMatrix& out, const YMathMatrix& parentGlobal,
                                      const YMathMatrix& childGlobal);
// The global matrix of a child whose local matrix is childLocal under
// parentGlobal: translation = the local translation through the parent,
// rotation = the local rotation followed by the parent's, scaling = the
// product of the signed row lengths. Returns out.
YMathMatrix& MatrixComposeDecomposed(YMathMatrix& out, const YMathMatrix& parentGlobal, const YMathMatrix& childLocal);

// Whether any of the four components differ exactly; a pair of which one
// is not a number does not count as different.
bool Vector4NotEqualExact(const YVector4& a, const YVector4& b);
