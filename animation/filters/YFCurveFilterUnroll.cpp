#include "animation/filters/YFCurveFilterUnroll.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "animation/YFCurveNode.h"
#include "animation/YFCurveSettings.h"
#include "animation/filters/YFCurveFilterKeySync.h"
#include "animation/filters/YFCurveFilterRotation.h"
#include "kernel/YMatrix.h"
#include "kernel/YRotation.h"

namespace {

const char* const kMessages[] = {"No key", "Left unchanged", "Need rotation curvenode", "Unexepected"};
const char* const kNeedRotation = "Unroll Filter, Works only on rotation CurveNodes.";
const char* const kNoKey = "Unroll Filter, No key to be filtered.";
const char* const kUnchanged = "Unroll Filter, No key were changed by filter.";

} // namespace

YFCurveFilterUnroll::YFCurveFilterUnroll()
    : YFCurveFilter("Unroll Filter", kMessages, 4)
{
    SetOutOfMemoryFailure(1, kUnchanged);
    Reset();
}

void YFCurveFilterUnroll::Reset()
{
    mThreshold = GetUnrollThreshold();
    mUseThreshold = GetUnrollUseThreshold();
    YFCurveFilter::Reset();
}

bool YFCurveFilterUnroll::Apply(YFCurve&)
{
    Fail(2, kNeedRotation);
    return false;
}

bool YFCurveFilterUnroll::Apply(YFCurve** curves, int count)
{
    if (count != 3) {
        Fail(2, kNeedRotation);
        return false;
    }
    return ApplyRotation(curves, kYRotationOrderXYZ);
}

bool YFCurveFilterUnroll::Apply(YFCurveNode& node, bool)
{
    YFCurve* curves[3] = {nullptr, nullptr, nullptr};
    if (node.GetLayerType() != YFCurveNode::eLayerRotation || node.GetChildCount() != 3) {
        Fail(2, kNeedRotation);
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        curves[i] = node.GetChild(i) ? node.GetChild(i)->GetFCurve() : nullptr;
        if (!curves[i]) {
            Fail(2, kNeedRotation);
            return false;
        }
    }
    return ApplyRotation(curves, node.GetRotationOrder());
}

double YFCurveFilterUnroll::EulerJumpRatio(const YMathVector3& p, const YMathVector3& u)
{
    const double dx = p.x - u.x, dy = p.y - u.y, dz = p.z - u.z;
    const double d2 = dx * dx + dy * dy + dz * dz;
    YMathMatrix a, b, m;
    MatrixSetRotation(a, p);
    MatrixSetRotation(b, u);
    MatrixMultiply33(m, a, b); // u's rotation, then the inverse of p's
    // cos^2 of half the angle between them; rounding may take it above 1.
    const double c = std::min(1.0, (m[0][0] + m[1][1] + m[2][2] + 1.0) * 0.25);
    const double h = c > 1e-10 ? std::acos(std::sqrt(c)) : std::acos(0.0);
    const double theta = h * 114.59155902616465; // twice h, in degrees
    return d2 > DBL_EPSILON ? theta * theta / d2 : 100.0;
}

bool YFCurveFilterUnroll::ApplyRotation(YFCurve* const curves[3], int order)
{
    return Guarded([&] { return UnrollCurves(curves, order); });
}

bool YFCurveFilterUnroll::UnrollCurves(YFCurve* const curves[3], int order)
{
    YTime start = PlusInfinity(), stop = MinusInfinity();
    bool keys = false;
    for (int i = 0; i < 3; ++i) {
        const YFCurve& c = *curves[i];
        if (c.KeyGetCount() == 0)
            continue;
        keys = true;
        start = std::min(start, c.KeyGetTime(0));
        stop = std::max(stop, c.KeyGetTime(c.KeyGetCount() - 1));
    }
    if (!keys) {
        Fail(0, kNoKey);
        return false;
    }
    start = std::max(start, GetStartTime());
    stop = std::min(stop, GetStopTime());

    // Work on copies with common key times; the curves take the result.
    std::unique_ptr<YFCurve> copies[3];
    YFCurve* work[3];
    for (int i = 0; i < 3; ++i) {
        copies[i].reset(curves[i]->Clone(MinusInfinity(), PlusInfinity()));
        work[i] = copies[i].get();
    }
    // The copies share their key times over all time, so that a key index
    // names one time on all three even where the curves' keys differ
    // outside the span; only the span's keys go back to the curves.
    // The walk below reads the three copies key index by key index: keys
    // out of order (set so by a caller) do not line up, and the copies must
    // end with the same key times.
    YFCurveFilterKeySync sync;
    const bool synchronized = !sync.NeedApply(work, 3) || (sync.Apply(work, 3) && !sync.NeedApply(work, 3));
    if (sync.RanOutOfMemory()) {
        FailOutOfMemory();
        return false;
    }
    if (!synchronized) {
        Fail(1, kUnchanged);
        return false;
    }

    const int first = work[0]->KeyGetCount() == 0 ? -1 : static_cast<int>(work[0]->KeyFind(start));
    const int last = static_cast<int>(work[0]->KeyFind(stop));
    if (first < 0) {
        Fail(0, kNoKey);
        return false;
    }
    // A span that begins at the first key brings it next to zero; a later
    // span keeps its first key.
    auto triple = [&](int i) {
        return YMathVector3(work[0]->KeyGetValue(i), work[1]->KeyGetValue(i), work[2]->KeyGetValue(i));
    };
    YMathVector3 reference = first > 0 ? triple(first) : YMathVector3();
    for (int i = first; i <= last && i < work[0]->KeyGetCount(); ++i) {
        const YMathVector3 u = UnrollTriple(triple(i), reference, order);
        work[0]->GetKey(i).SetValue(static_cast<float>(u.x));
        work[1]->GetKey(i).SetValue(static_cast<float>(u.y));
        work[2]->GetKey(i).SetValue(static_cast<float>(u.z));
        if (!mUseThreshold || EulerJumpRatio(reference, u) >= mThreshold)
            reference = u;
    }
    for (YFCurve* w : work)
        w->ClearCache();
    if (first < last)
        ReplaceRotationKeys(curves, work, GetStartTime(), GetStopTime(), order, false, true);
    return true;
}
