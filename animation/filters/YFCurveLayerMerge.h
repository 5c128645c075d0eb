// Layer values and the merging of layered curve-node trees into plain keys,
// and the rotation filter that imports run.
//
// A node's value array holds one value per child, or one value for a node
// with its own curve and no children. Layer types combine their values as
// YFCurveNode layers do: 0 and 1 by addition, 2 as Euler rotations (XYZ,
// degrees; Combine(a, b) turns by b first, then by a), 3 by multiplication,
// 4 as quaternions (x, y, z, w; the Hamilton product). Layer-id lists are
// sorted ascending; a null list means every layer of the chain.
#pragma once

#include <cstdint>
#include <vector>

#include "animation/YFCurveNode.h"
#include "kernel/YTime.h"
#include "kernel/YVector.h"

// Options of the merge with key snapping (off by default, then nothing else
// is read).
struct YLayerMergeOptions {
    bool mSnapToKeys = false;
    bool mFitTangents = true;
    double mTangentTolerance = 1.0;     // value units per second
    YTime mSnapWindow;                  // 1/120 s; also the secant step and least refinement step
    bool mRefine = true;
    double mRefineTolerance = 0.25;     // value units
    bool mFitRefinedTangents = true;
    int mRefineDivisions = 2;
    bool mReserved = true;              // not read by the merge
    bool mKeepAllSamples = false;       // with snapping: keep every sample instead of the snapped keys

    YLayerMergeOptions();
};

// The arguments of a merge, as one value.
struct YLayerMergeSettings {
    YTime mStart{YTime::kMinusInfinite};
    YTime mStop{YTime::kInfinite};
    YTime mPeriod;                      // 1/30 s
    YLayerMergeOptions mOptions;

    YLayerMergeSettings();
};

// What MergeLayers does with the layers and where the merged keys go.
enum ELayerMergeFlag : uint32_t {
    eLayerMergeRemoveLayers = 2,  // the listed layers leave the chain
    eLayerMergeResetLayers = 4,   // the listed layers' keys in the span become their neutral value
    eLayerMergeIntoSpan = 8,      // the layer with the id takes the merged keys inside the span
    eLayerMergeReplaceCurves = 16, // the layer with the id takes the merged curves whole
};

// Runs the rotation filter the import settings choose (1 gimbal killer,
// 2 unroll, anything else none) on the node, inside [start, stop].
void ApplyImportRotationFilter(YFCurveNode& node, YTime start, YTime stop);

// Values of a node: their count, and the neutral value of its layer type.
int LayerValueCount(const YFCurveNode& node);
void NeutralLayerValues(const YFCurveNode& node, double* out);

void AddLayerValues(int count, double* out, const double* a, const double* b);
void MultiplyLayerValues(int count, double* out, const double* a, const double* b);
void CombineRotationValues(double* out, const double* a, const double* b);
void CombineQuaternionValues(double* out, const double* a, const double* b);
// By the node's layer type; out may be a or b.
double* CombineLayerValues(const YFCurveNode& node, double* out, const double* a, const double* b);
double* InvertLayerValues(const YFCurveNode& node, double* out, const double* in);

// values := values combined with each layer of the chain (listed ones only
// when a list is given), in chain order. The caller starts values at the
// neutral value.
double* EvaluateLayerChain(YFCurveNode& node, double* values, YTime time, const std::vector<int>* layerIds,
                           int* hint = nullptr);
// The layers of the chain (or the listed ones) with ids below and above id.
void CollectLayersAroundId(YFCurveNode& node, const std::vector<int>* layerIds, int id,
                           std::vector<YFCurveNode*>& below, std::vector<YFCurveNode*>& above);
// The value one layer must hold so that, with the layers below and above
// it, the node totals `total` at the time; rotations come out next to
// `previous` (when given).
double* ExtractLayerValue(YFCurveNode& node, double* out, const double* total, YTime time,
                          const std::vector<YFCurveNode*>& below, const std::vector<YFCurveNode*>& above,
                          const double* previous);

// Samples the node's layered animation (through its time warp when asked)
// every period from start to stop and writes it as plain keys: into the
// target node's curves, or into the layer with the id (flags 8 or 16),
// after resetting or removing layers as the flags say. With a source node
// the samples are the values the layer must hold for the node to total the
// source's values. With snapping options the samples also fall next to
// every layer key (a window before, on it and a window after), the keys at
// layer key times form a second, snapped result whose tangents are fitted
// to the samples and which is refined where it misses them; that result is
// written unless all samples are to be kept. Nothing happens for a null node, a span that ends before
// it starts or a period of 0 or less, nor when memory runs out: the merge
// asks for its memory before it changes the node, and no exception leaves
// it. A layer it makes for the id is made whole (its curves ready to be
// written) or not at all; only when the flags reset or remove layers
// reaching the id is that layer made after those changes, and running out
// of memory for it then leaves them done and the results unwritten.
void MergeLayers(YFCurveNode* node, const std::vector<int>* layerIds, int layerId, uint32_t flags, YTime start,
                 YTime stop, YTime period, YFCurveNode* target, YFCurveNode* source, bool useTimeWarp,
                 const YLayerMergeOptions* options);

// Key snapping: the next key time after `time` among the layer curves
// (each curve's current key index advances past keys not later than the
// time); plus infinity when none. The caller keeps the indices, one per
// curve, starting at 0, between calls with increasing times.
YTime GetNextLayerKeyTime(YTime time, const std::vector<YFCurve*>& curves, std::vector<int>& indices);
// Makes key `index` a break key with the reference's secant slopes (over
// `step`) when its own slopes differ from them by more than the tolerance.
void FitKeyTangent(YFCurve& curve, int index, YFCurve& reference, YTime step, double tolerance);
// FitKeyTangent on every key of every curve of the tree against the curve
// at the same place in the reference tree (trees of the same shape).
void FitNodeTangents(YFCurveNode& tree, YFCurveNode& reference, YTime step, double tolerance);
// Inserts a key with the value (YFCurve::KeyInsert), then fits its tangents
// when asked. Answers the key's index.
int InsertFittedKey(YTime time, float value, YFCurve& curve, YFCurve& reference, bool fit, YTime step,
                    double tolerance);
// Splits [t0, t1] into `divisions` parts (each longer than the step) and
// inserts the reference's value at each inner point where the curve misses
// it by more than the tolerance, refining the parts around it again.
void RefineSegment(YTime t0, YTime t1, YFCurve& curve, YFCurve& reference, double tolerance, int divisions, bool fit,
                   YTime step, double tangentTolerance);
// RefineSegment between every two keys of every curve of the tree against
// the matching curve of the reference tree.
void RefineNodeKeys(YFCurveNode& tree, YFCurveNode& reference, double tolerance, int divisions, bool fit,
                    YTime step, double tangentTolerance);

// The Euler XYZ angles of the shortest rotation turning from - origin into
// to - origin; (0, 0, 0) for equal directions, (0, 180, 0) for opposite ones.
bool AimRotation(const YVector4& origin, const YVector4& from, const YVector4& to, YVector4& out);
