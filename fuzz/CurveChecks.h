// Checks and walks shared by the fuzz targets that read animation curves.
#pragma once

#include <vector>

#include "kernel/YTime.h"

class YFCurve;

namespace moxfuzz {

// The curve's storage is sound and its keys are in strictly rising time.
void CheckCurve(const YFCurve& curve);
// Times worth evaluating a curve at: its first keys, the middles between
// them, and points before, after and far out on both sides.
std::vector<YTime> CurveTimes(const YFCurve& curve);
// Evaluates the curve (plain, cached, derivatives) at the times, checks that
// it passes through its keys, and reads every key's tangents, extrema and
// spacing.
void ExerciseCurve(YFCurve& curve, const std::vector<YTime>& times);
// The curve read back after writing is the curve written: settings, keys
// and values at the times.
void CheckSameCurve(YFCurve& written, YFCurve& read, const std::vector<YTime>& times);

} // namespace moxfuzz
