#include "animation/filters/YFCurveFilterTimeShiftAndScale.h"

#include "kernel/YCompiler.h"

namespace {
const char* const kMessages[] = {"No key", "Left unchanged"};
const char* const kUnchanged = "TimeShiftAndScaleFilter, No key were changed by filter.";
} // namespace

// The span is not used: the filter moves every key.
YFCurveFilterTimeShiftAndScale::YFCurveFilterTimeShiftAndScale()
    : YFCurveFilter("TimeShiftAndScaleFilter", kMessages, 2)
{
    SetOutOfMemoryFailure(1, kUnchanged);
}

bool YFCurveFilterTimeShiftAndScale::Apply(YFCurve** curves, int count)
{
    return Guarded([&] { return ApplyCurvesDefault(curves, count); });
}

bool YFCurveFilterTimeShiftAndScale::Apply(YFCurveNode& node, bool recursive)
{
    return Guarded([&] { return ApplyNodeDefault(node, recursive); });
}

bool YFCurveFilterTimeShiftAndScale::Apply(YFCurve& curve)
{
    return Guarded([&] { return MoveKeys(curve); });
}

// Every new time is checked before the first key moves.
bool YFCurveFilterTimeShiftAndScale::MoveKeys(YFCurve& curve)
{
    const bool scales = mScale > 0.0 && mScale != 1.0;
    if (!scales && mShift == YTime(0)) {
        Fail(1, kUnchanged);
        return false;
    }
    if (curve.KeyGetCount() == 0) {
        Fail(0, "TimeShiftAndScaleFilter, No key to be filtered.");
        return false;
    }
    // The new time of a key after the one given the time `previous`; false
    // when it would leave the finite times (they would wrap around or stick
    // at infinity, and the keys would lose their order).
    const auto moved = [&](YTime time, const YTime* previous, YTime& out) {
        int64_t shifted;
        if (ybits::AddOverflows(time.Get(), mShift.Get(), &shifted) || shifted <= YTime::kMinusInfinite ||
            shifted >= YTime::kInfinite)
            return false;
        YTime t(shifted);
        if (scales)
            t.SetSecondDouble(t.GetSecondDouble() * mScale);
        // Keys closer than the scaled tick stay apart.
        if (previous && t <= *previous)
            t = previous->Get() < YTime::kInfinite - 1 ? *previous + YTime(1) : YTime(YTime::kInfinite);
        if (t.Get() <= YTime::kMinusInfinite || t.Get() >= YTime::kInfinite)
            return false;
        out = t;
        return true;
    };
    YTime previous;
    for (int i = 0; i < curve.KeyGetCount(); ++i) {
        if (!moved(curve.KeyGetTime(i), i > 0 ? &previous : nullptr, previous)) {
            Fail(1, "TimeShiftAndScaleFilter, Keys would leave the time range.");
            return false;
        }
    }
    curve.BeginKeyChanges();
    for (int i = 0; i < curve.KeyGetCount(); ++i) {
        YTime t;
        (void)moved(curve.KeyGetTime(i), i > 0 ? &previous : nullptr, t);
        curve.KeySetTime(i, t);
        previous = t;
    }
    curve.ClearCache();
    curve.RaiseChangeEvent(YFCurve::eEventKeys, -1);
    curve.EndKeyChanges();
    return true;
}
