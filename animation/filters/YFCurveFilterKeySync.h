// Gives every curve of a group a key at every time where any curve of the
// group has one, without changing the curves' shapes.
//
// Inside the filter's span every curve receives, in time order, a key at
// each key time of the group: an existing key stays, a missing one is
// inserted as YFCurve::KeyInsert inserts it (keeping the neighbours'
// tangents) and takes the value the curve had there before. A group holds
// at most 20 curves.
#pragma once

#include "animation/filters/YFCurveFilter.h"

class YFCurveFilterKeySync : public YFCurveFilter {
public:
    static constexpr int kMaxCurves = 20;

    YFCurveFilterKeySync();

    using YFCurveFilter::Apply;
    using YFCurveFilter::NeedApply;
    // One curve has nothing to be synchronised with: false, code 1.
    bool NeedApply(YFCurve& curve) override;
    // True when the curves' key counts (code 2) or key times (code 3) differ.
    bool NeedApply(YFCurve** curves, int count) override;
    // The array forms over the curves of the node's children, in child
    // order (children without a curve take no part); more than 20 children
    // are refused with code 4. The recursive flag is not read.
    bool NeedApply(YFCurveNode& node, bool recursive) override;
    bool Apply(YFCurve& curve) override;
    // False with code 1 for fewer than two curves, code 4 for more than 20.
    // Running out of memory: false with code 1; the curves before the one
    // being synchronised have their common keys, it and the ones after it
    // are as they were (a curve is never left half done).
    bool Apply(YFCurve** curves, int count) override;
    bool Apply(YFCurveNode& node, bool recursive) override;

private:
    bool Synchronize(YFCurve** curves, int count);
    // The children's curves; false (code 4) for more than 20 children.
    bool ChildCurves(YFCurveNode& node, YFCurve** curves, int& count);
};
