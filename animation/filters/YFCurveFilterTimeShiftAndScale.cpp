#include "animation/filters/YFCurveFilterTimeShiftAndScale.h"

namespace {
const char* const kMessages[] = {"No key", "Left unchanged"};
} // namespace

// The span is not used: the filter moves every key.
YFCurveFilterTimeShiftAndScale::YFCurveFilterTimeShiftAndScale()
    : YFCurveFilter("TimeShiftAndScaleFilter", kMessages, 2)
{
}

bool YFCurveFilterTimeShiftAndScale::Apply(YFCurve** curves, int count) { return ApplyCurvesDefault(curves, count); }

bool YFCurveFilterTimeShiftAndScale::Apply(YFCurveNode& node, bool recursive)
{
    return ApplyNodeDefault(node, recursive);
}

bool YFCurveFilterTimeShiftAndScale::Apply(YFCurve& curve)
{
    const bool scales = mScale > 0.0 && mScale != 1.0;
    if (!scales && mShift == YTime(0)) {
        Fail(1, "TimeShiftAndScaleFilter, No key were changed by filter.");
        return false;
    }
    if (curve.KeyGetCount() == 0) {
        Fail(0, "TimeShiftAndScaleFilter, No key to be filtered.");
        return false;
    }
    curve.BeginKeyChanges();
    YTime previous;
    for (int i = 0; i < curve.KeyGetCount(); ++i) {
        YTime t = curve.KeyGetTime(i) + mShift;
        if (scales)
            t.SetSecondDouble(t.GetSecondDouble() * mScale);
        // Keys closer than the scaled tick stay apart.
        if (i > 0 && t <= previous)
            t = previous + YTime(1);
        curve.KeySetTime(i, t);
        previous = t;
    }
    curve.ClearCache();
    curve.RaiseChangeEvent(YFCurve::eEventKeys, -1);
    curve.EndKeyChanges();
    return true;
}
