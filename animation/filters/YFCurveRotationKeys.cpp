/*
 * Compares a rotation triple with its flipped equivalent and picks the one nearer a reference
 * triple. UnrollEulerKey returns the adjusted triple itself, while EulerContinuityOffset reuses
 * its choice but reports constant offsets. ReplaceRotationKeys samples both curve sets, derives
 * the start offset and then the stop offset from it, and only afterwards edits the target curves.
 */
#include "animation/filters/YFCurveRotationKeys.h"

#include <cmath>

#include "kernel/YRotation.h"

namespace {

constexpr int kSpheric = kYRotationOrderSphericXYZ;

// Any index other than 0 or 1 reaches z.
double& At(YMathVector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
double At(const YMathVector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Whole turns (times 360) that bring v nearest to p; a remainder of exactly
// `half` adds nothing.
double NearestTurns(double v, double p, double half)
{
    const double q = (p - v) / 360.0;
    // Truncation goes toward zero, so f keeps the sign of q and lies within (-1, 1). For v = 10
    // and p = 350, q is about 0.94, n goes from 0 to 1, and the result 360 brings v to 370.
    double n = std::trunc(q);
    const double f = q - n;
    if (f > half)
        n += 1.0;
    else if (f < -half)
        n -= 1.0;
    return n * 360.0;
}

void Axes(int order, int a[3])
{
    RotationOrderAxes(order, a[0], a[1], a[2]);
}

// The flipped form of a triple in the order's slots.
YMathVector3 Flipped(const YMathVector3& v, const int a[3])
{
    YMathVector3 f;
    At(f, a[0]) = At(v, a[0]) + 180.0;
    At(f, a[1]) = 180.0 - At(v, a[1]);
    At(f, a[2]) = At(v, a[2]) + 180.0;
    return f;
}

} // namespace

bool UnrollEulerKey(YMathVector3& out, const YMathVector3& current, const YMathVector3& previous, int order)
{
    int a[3];
    Axes(order, a);
    YMathVector3 setA, setB;
    const YMathVector3 flipped = Flipped(current, a);
    double distA = 0.0, distB = 0.0;
    for (int n = 0; n < 3; ++n) {
        const int i = a[n];
        const double p = At(previous, i);
        At(setA, i) = At(current, i) + NearestTurns(At(current, i), p, 0.5);
        At(setB, i) = At(flipped, i) + NearestTurns(At(flipped, i), p, 0.5);
        distA += (At(setA, i) - p) * (At(setA, i) - p);
        distB += (At(setB, i) - p) * (At(setB, i) - p);
    }
    // The squared distances are compared before any gimbal sharing.
    const bool flip = distB <= distA;
    YMathVector3 r = flip ? setB : setA;
    // Gimbal position: only the sum (or difference) of the outer angles
    // counts, so they share what separates them from the previous ones.
    double m = std::fmod(At(r, a[1]), 360.0);
    // fmod keeps the sign of its dividend, so -90 must become 270 to reach the second gimbal case.
    if (m < 0.0)
        m += 360.0;
    const double d0 = At(previous, a[0]) - At(r, a[0]);
    const double d2 = At(previous, a[2]) - At(r, a[2]);
    if (std::fabs(m - 90.0) <= 1e-6) {
        // Equal steps keep first minus last unchanged; with d0 = 30 and d2 = 10 both angles gain
        // 20.
        const double d = (d2 + d0) / 2.0;
        At(r, a[0]) += d;
        At(r, a[2]) += d;
    } else if (std::fabs(m - 270.0) <= 1e-6) {
        // Opposite steps keep the sum unchanged; the same differences give +10 and -10.
        const double d = (d0 - d2) / 2.0;
        At(r, a[0]) += d;
        At(r, a[2]) -= d;
    }
    // Written last, so out may be the same object as current or previous.
    out = r;
    return flip;
}

bool EulerContinuityOffset(YMathVector3& offset, const YMathVector3& target, const YMathVector3& reference, int order)
{
    // Cleared before the inputs are read, so offset must not be the same object as target or
    // reference.
    offset = YMathVector3();
    if (order == kSpheric)
        return false;
    int a[3];
    Axes(order, a);
    YMathVector3 unused;
    // Only the choice of form is kept, since the gimbal sharing is not a whole-turn shift.
    const bool flip = UnrollEulerKey(unused, target, reference, order);
    const YMathVector3 t = flip ? Flipped(target, a) : target;
    for (int i = 0; i < 3; ++i)
        At(offset, i) = NearestTurns(At(t, i), At(reference, i), 0.5000000000000002) + (flip ? 180.0 : 0.0);
    return flip;
}

void ReplaceRotationKeys(YFCurve* const target[3], YFCurve* const source[3], YTime start, YTime stop, int order,
                         bool useGivenTimes, bool addBoundaryKeys)
{
    YMathVector3 targetStart, targetStop, sourceStart, sourceStop;
    double startIndex = -1.0;
    // Sampled before any ReplaceOffset call, because those calls change the target curves.
    for (int i = 0; i < 3; ++i) {
        At(targetStart, i) = target[i]->Evaluate(start);
        At(targetStop, i) = target[i]->Evaluate(stop);
        At(sourceStart, i) = source[i]->Evaluate(start);
        At(sourceStop, i) = source[i]->Evaluate(stop);
        const double x = target[i]->KeyFind(start);
        startIndex = x > startIndex ? x : startIndex;
    }
    YMathVector3 startOffset, stopOffset;
    bool flipStart = false;
    if (startIndex > 0.0) {
        flipStart = EulerContinuityOffset(startOffset, sourceStart, targetStart, order);
        // The stop offset must be measured against the source as already shifted: a start offset
        // of 360 turns an x of 20 into 380, so an unflipped target x of 10 then needs 360 too.
        sourceStop.x += startOffset.x;
        sourceStop.z += startOffset.z;
        sourceStop.y = flipStart ? startOffset.y - sourceStop.y : sourceStop.y + startOffset.y;
    }
    const bool flipStop = EulerContinuityOffset(stopOffset, targetStop, sourceStop, order);
    for (int i = 0; i < 3; ++i) {
        const bool middle = i == 1;
        target[i]->ReplaceOffset(*source[i], start, stop, static_cast<float>(At(startOffset, i)),
                                 static_cast<float>(At(stopOffset, i)), middle && flipStart, middle && flipStop,
                                 useGivenTimes, addBoundaryKeys);
    }
}
