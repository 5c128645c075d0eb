// Orientation frames from points and directions, and point chains.
//
// Small geometric helpers of the math layer: a frame on a triangle, a frame
// from a direction and an up vector, the swing of a segment to a height, an
// iterative (cyclic coordinate descent) chain solver, the angle of a
// triangle from its side lengths and a clamped interpolation of points.
// They follow kernel/YMatrix.h: rows are the images of the axes, points are
// row vectors, the translation is row 3.
//
// Degenerate input (coincident points, zero-length directions, zero sides)
// gives the defined values stated below, never a NaN.
#pragma once

#include "kernel/YMatrix.h"
#include "kernel/YVector.h"

// Frame on the triangle p0 p1 p2. Row 3 := the centroid; twiceArea := |n|
// with n = (p1 - p0) x (p2 - p0). When |n| > 0: sine := the sine of the
// angle at p0, row 0 := the unit normal, row 1 := the unit direction from p0
// towards the midpoint of edge p1 p2 (within the plane), row 2 := row 0 x
// row 1 (right-handed). Otherwise sine := 0 and the 3x3 part := identity.
// Column 3 is not written.
YMathMatrix& MatrixFromTriangle(YMathMatrix& out, double& twiceArea, double& sine, const YMathVector3& p0,
                                const YMathVector3& p1, const YMathVector3& p2);

// Frame whose X axis is d: row 0 := d / |d|, row 1 := the unit of up x row0,
// row 2 := row0 x row1 (so row 2 is the unit part of up perpendicular to d);
// only the 3x3 part is written. When d has length 0, or up is parallel to d,
// all sixteen elements become the identity. Returns |d| in every case.
double MatrixFromDirection(YMathMatrix& out, const YMathVector3& d, const YMathVector3& up);

// 3x3 part := the rotation that swings p1 about p0, keeping the length of
// the segment and its heading in the XZ plane, so that its end lies at
// height h (y), or, when h is farther from p0 than the segment is long,
// points straight towards that height. Coincident p0 and p1 give the
// identity. A segment that must turn right round (straight up to straight
// down) turns about the horizontal axis perpendicular to its heading.
YMathMatrix& MatrixSwingToHeight(YMathMatrix& out, const YMathVector3& p0, const YMathVector3& p1, double h);

// Turns the chain points[0..count-1] (the last point is its end; w is neither
// read nor written) towards target, iterations times: each joint from
// count-2 down to 0 turns every later point about itself by the turn from
// (end - joint) towards (target - joint), weighted by |end - joint|^2 /
// length^2 (the full turn when that distance equals length, less for joints
// near the end, more for those far away). length <= 0 (or not a number)
// weighs every turn fully; a length so short that the weight overflows
// gives the limit of a growing weight, a (nearly) half turn. Nothing
// happens when iterations <= 0, count < 2 or points is null.
void SolveChainCcd(YVector4* points, int count, double length, const YMathVector3& target, int iterations);

// Angle in radians opposite side a of the triangle with sides a, b, c (law of
// cosines, the cosine clamped to -1..1). An impossible a >= b + c counts as
// b + c (angle pi). A side b or c of 0 or less gives 0, and so does input
// that leaves the cosine not a number.
double TriangleAngle(double a, double b, double c);

// a when t <= 0 (or t is not a number), b when t >= 1, else (1-t)*a + t*b.
YMathVector3& Vector3Lerp(YMathVector3& out, const YMathVector3& a, const YMathVector3& b, double t);
