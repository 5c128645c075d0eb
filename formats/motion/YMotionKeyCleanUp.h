// The clean-up every motion-capture reader runs on a node's curves once it
// has keyed them: a rotation filter on the rotation triple, chosen by the
// module-wide import setting (GetImportRotationFilter: 2 unroll, 1 gimbal
// killer, else none), then, while GetImportConstantKeyReducer is on, the
// constant key reducer on each group of curves the reader keyed, one group
// after another in the reader's own order.
//
// Each filter is made for the call with its defaults, used once and
// dropped; a filter that refuses (a curve without keys) leaves the curves
// as they are. Null curves are passed over (a triple with one is not
// filtered).
#pragma once

class YFCurve;

// The rotation filter of the import settings on one rotation triple
// (X, Y, Z together).
void FilterImportedRotation(YFCurve* x, YFCurve* y, YFCurve* z);

// The constant key reducer on each of count curves, when the import
// setting is on; every curve is reduced on its own.
void ReduceImportedKeys(YFCurve* const* curves, int count);
