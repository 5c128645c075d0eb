// The distance rules by which a bone pulls the points of the mesh it
// deforms: the distance from a point to the bone's rest segment, the
// falloff power of that distance, and the limited-range factor with its
// smooth step.
#pragma once

#include "kernel/YVector.h"

// Distance from the point to the segment from start to end: to the line when
// the point projects inside the segment, to the end beyond it, to the start
// before it (or when the segment has length 0).
double LwPointSegmentDistance(const YMathVector3& start, const YMathVector3& end, const YMathVector3& point);

// d raised to 2^(type - 1) for the falloff types 2 to 8 (d^2 .. d^128); d
// itself for every other type.
double LwFalloffPower(double d, int type);

// 2t^3 - 3t^2 + 1: 1 at t = 0, 0 at t = 1, flat at both ends.
double LwSmoothStepDown(double t);

// 1 within the inner limit, 0 from the outer limit on, and the squared
// smooth step between them. An outer limit not beyond the inner one gives a
// hard edge at the inner limit.
double LwLimitedRangeFactor(double d, double inner, double outer);
