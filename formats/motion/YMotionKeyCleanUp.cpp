/*
 * Runs the rotation filter and the key reducer on a reader's freshly keyed curves. Both functions
 * ask for the import setting on each call and drop the filters' results, so a caller is not told
 * whether anything was filtered.
 */
#include "formats/motion/YMotionKeyCleanUp.h"

#include "animation/YFCurve.h"
#include "animation/YFCurveSettings.h"
#include "animation/filters/YFCurveFilterConstantKeyReducer.h"
#include "animation/filters/YFCurveFilterGimbleKiller.h"
#include "animation/filters/YFCurveFilterUnroll.h"

namespace {

// Values of the rotation-filter import setting.
constexpr int kRotationFilterGimbleKiller = 1;
constexpr int kRotationFilterUnroll = 2;

} // namespace

void FilterImportedRotation(YFCurve* x, YFCurve* y, YFCurve* z)
{
    if (!x || !y || !z)
        return;
    YFCurve* triple[3] = {x, y, z};
    switch (GetImportRotationFilter()) {
    case kRotationFilterUnroll: {
        YFCurveFilterUnroll unroll;
        (void)unroll.ApplyCurves(triple, 3);
        break;
    }
    case kRotationFilterGimbleKiller: {
        YFCurveFilterGimbleKiller killer;
        (void)killer.ApplyCurves(triple, 3);
        break;
    }
    // Any setting other than 1 or 2, such as 0, leaves the triple unfiltered.
    default:
        break;
    }
}

void ReduceImportedKeys(YFCurve* const* curves, int count)
{
    if (!curves || count <= 0 || !GetImportConstantKeyReducer())
        return;
    YFCurveFilterConstantKeyReducer reducer;
    // One reducer serves the whole group; a null entry is passed over, so the other curves are
    // still reduced.
    for (int i = 0; i < count; ++i) {
        if (curves[i])
            (void)reducer.Apply(*curves[i]);
    }
}
