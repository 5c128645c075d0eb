// Continuity of Euler rotation keys: the rules the rotation filters use to
// keep each key triple next to the one before it.
//
// Angles are degrees in (x, y, z) slots whatever the rotation order; the
// order (a code of kernel/YRotation.h, 0 to 11) only says which slots are
// the first, middle and last angle. Code 12 (twist and swing) has no Euler
// equivalents and is left to the callers, which skip these rules for it.
#pragma once

#include "animation/YFCurve.h"
#include "kernel/YVector.h"

// The triple equal in orientation to `current` that lies closest to
// `previous`: each angle moved by whole turns next to its previous value,
// either as it is or in its flipped form (first + 180, 180 - middle,
// last + 180); on equal distances the flipped form. At the gimbal position
// (middle angle 90 or 270) the first and last angles share the difference
// left to the previous ones. True when the flipped form was chosen.
bool UnrollEulerKey(YMathVector3& out, const YMathVector3& current, const YMathVector3& previous, int order);

// The offsets that bring `target` next to `reference`: whole turns per
// angle, plus 180 on each when the flipped form is nearer (the middle
// angle then reads offset - value). True for the flipped form; order 12
// gives 0 offsets and false.
bool EulerContinuityOffset(YMathVector3& offset, const YMathVector3& target, const YMathVector3& reference,
                           int order);

// The three rotation curves (x, y, z) take the source curves' keys inside
// [start, stop] (either end may be infinite); the source is moved by whole
// turns (or flipped) to meet the target's angles at the start, and the
// target's keys after the span are moved to meet the source's at the stop.
// useGivenTimes and addBoundaryKeys are YFCurve::ReplaceOffset's.
void ReplaceRotationKeys(YFCurve* const target[3], YFCurve* const source[3], YTime start, YTime stop, int order,
                         bool useGivenTimes, bool addBoundaryKeys);
