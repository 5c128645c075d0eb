// Moves every key of a curve by a time shift, then scales its time around
// time 0 (so scaling stretches the shifted keys). Keys keep their indices.
#pragma once

#include "animation/filters/YFCurveFilter.h"

class YFCurveFilterTimeShiftAndScale : public YFCurveFilter {
public:
    YFCurveFilterTimeShiftAndScale();

    using YFCurveFilter::Apply;
    // False with code 1 when there is nothing to do (no shift and a scale of
    // 1 or not above 0), code 0 for a curve without keys. A scale below 1
    // never puts two keys on one tick: a key that would land on or before
    // the previous one goes one tick after it. Keys that would leave the
    // finite times are refused with code 1, and the curve stays as it was;
    // so is running out of memory (with the "no key were changed" text).
    bool Apply(YFCurve& curve) override;
    bool Apply(YFCurve** curves, int count) override;
    bool Apply(YFCurveNode& node, bool recursive) override;

    YTime GetShift() const { return mShift; }
    void SetShift(YTime shift) { mShift = shift; }
    double GetScale() const { return mScale; }
    void SetScale(double scale) { mScale = scale; }

private:
    bool MoveKeys(YFCurve& curve);

    YTime mShift{0};
    double mScale = 1.0;
};
