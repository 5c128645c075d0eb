// Stateless helpers of the geometry code: fan-free triangulation of a
// polygon by index, placing a rectangle in a viewport, and the view matrix
// of an eye looking at a target (and back).
//
// Matrices follow kernel/YMatrix.h: row vectors, rows 0..2 the local axes,
// row 3 the translation. A view matrix looks along its local +X axis with
// its local +Y axis as the (rolled) up direction. Angles are degrees.
//
// None of these functions checks its input beyond what is said: they are
// pure arithmetic on values the caller has already validated.
#pragma once

#include <cstdint>

#include "kernel/YMatrix.h"

// Index entries TriangulatePolygonIndices writes for a polygon of n
// vertices: 3 * (n - 2) for n >= 3, else 3.
int32_t TriangulatedIndexCount(int32_t n);

// Splits the polygon 0 .. n - 1 into n - 2 triangles by index, alternating
// between both ends so that the triangles meet in the middle: n = 6 gives
// (0, 1, 2), (2, 3, 0), (0, 3, 5), (3, 4, 5). Every triangle names its
// vertices in the polygon's cyclic order, so a convex polygon's triangles
// keep its orientation. For n < 3 the one triangle (0, 1, 2) is written.
// indices must hold TriangulatedIndexCount(n) entries.
void TriangulatePolygonIndices(int32_t* indices, int32_t n);

// A rectangle placed in a viewport.
struct YViewRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// Size: unchanged unless fit; with fit and without keepAspect the
// viewport's; with both, scaled by one factor so that the rectangle lies
// inside the viewport (contain) or covers it (!contain). Position: centred
// in the viewport when centre, else at the viewport's corner. A zero height
// gives infinite or undefined ratios: the caller avoids it.
YViewRect FitRectToViewport(double width, double height, const YViewRect& viewport, bool centre, bool fit,
                            bool keepAspect, bool contain);

// out's 3x3 part = left * right, the stored-array product (left applied
// first, then right, to row vectors); out's column 3 is (0, 0, 0) and row 3 (0, 0, 0, 1). Only the 3x3
// parts of the inputs are read. out may be one of them.
YMathMatrix& MultiplyRotation3(YMathMatrix& out, const YMathMatrix& right, const YMathMatrix& left);

// View matrix of an eye at eye looking at target: row 0 the unit view
// direction f, row 1 the up direction u = s x f rolled by roll degrees about
// f (s = f x up, normalised), row 2 the rolled side, row 3 the eye. A zero
// direction or side is left unnormalised (no division by zero): target ==
// eye gives zero rows.
YMathMatrix& LookAtMatrix(YMathMatrix& out, const YMathVector3& eye, const YMathVector3& target, double roll,
                          const YMathVector3& up);

// Reverse of LookAtMatrix: the eye (row 3), a target one unit along row 0,
// and the roll (the X angle of the matrix's Euler XYZ decomposition).
struct YLookAt {
    YMathVector3 eye;
    YMathVector3 target;
    double roll = 0.0;
};
YLookAt LookAtFromMatrix(const YMathMatrix& m);
