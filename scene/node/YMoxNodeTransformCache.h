// The matrix caches of a node (YMoxNode's transform evaluation).
//
// A node makes them on first use, so that nodes never evaluated carry one
// pointer only. Take caches hold one local and one global matrix each, for
// the current take at one time and for the "Default" take. Besides the
// valid flags, each matrix keeps the edit epoch (kernel/YEditEpoch.h) at
// which it was last known to be current: while the epoch stands still the
// matrix is current, whatever the depth of the tree above it; once it has
// moved, the next call computes the matrix again, parents first, each node
// once per epoch.
//
// The records also keep what an evaluation would otherwise look up each
// time: the take's "T", "R" and "S" channels with the count of values each
// writes (and the curves of plain ones), and the node's parent. They are
// found again once the epoch has moved: every edit that could change them (a
// channel added, removed or renamed, a layer attached or detached, a curve
// replaced or destroyed, a take added, removed or selected, a parent
// changed) moves it.
#pragma once

#include <cstdint>

#include "kernel/YMatrix.h"
#include "kernel/YTime.h"

class YFCurve;
class YFCurveNode;
class YMoxNode;
class YMoxTakeNode;

// Curves a plain channel evaluates, at most: its own and three components.
constexpr int kMoxDirectCurves = 4;

// A take's transform channels as last found, each with the count of values
// its evaluation writes at most. A plain channel (no time warp, no layers,
// no quaternion form, components that are curves alone) also keeps its
// curves in the order its evaluation reads them, so that an evaluation
// reads the curves without walking the channel tree; curveCount is -1 for
// a channel evaluated through its tree.
struct YMoxTransformChannels {
    const YMoxTakeNode* take = nullptr; // the take they were found in
    uint64_t checked = 0;               // epoch at which they were found; 0 never
    int curveCount[3] = {-1, -1, -1};
    int valueCount[3] = {0, 0, 0};
    YFCurve* curves[3][kMoxDirectCurves] = {};
    YFCurveNode* channel[3] = {nullptr, nullptr, nullptr};
};

// What an evaluation checks comes first, then the matrices, so that a
// record read at a new time touches as few cache lines as it can.
struct YMoxTakeMatrixCache {
    int32_t hints[3] = {0, 0, 0}; // key-index hints of "T", "R", "S"
    uint32_t takeStamp = 0;       // the node's take cache stamp the record follows
    YTime localTime{0};
    YTime globalTime{0};
    uint64_t localChecked = 0; // epoch at which local was last current
    uint64_t globalChecked = 0;
    bool localValid = false;
    bool globalValid = false;
    YMoxTransformChannels channels;
    YMoxXMatrix local;
    YMoxXMatrix global;

    // The hints 0, both matrices invalid and the channels to be found again.
    void Reset()
    {
        hints[0] = hints[1] = hints[2] = 0;
        channels.checked = 0;
        localValid = false;
        globalValid = false;
        localChecked = 0;
        globalChecked = 0;
    }
    bool LocalCurrent(YTime time, uint64_t epoch) const
    {
        return localValid && localChecked == epoch && localTime == time;
    }
    bool GlobalCurrent(YTime time, uint64_t epoch) const
    {
        return globalValid && globalChecked == epoch && globalTime == time;
    }
};

// A matrix a writer fills for a whole tree, with the pass that made it.
struct YMoxEvaluationRecord {
    int32_t stamp = -1;
    YMoxXMatrix matrix;
};

// Every evaluation reads the stamps and the parent, then the current take's
// record: they lead.
struct YMoxNodeTransformCache {
    uint32_t evaluationStamp = 0;        // the node's evaluation stamp the records follow
    YMoxNode* parent = nullptr;          // the node's parent as last found
    uint64_t parentChecked = 0;          // epoch at which it was found; 0 never
    // The parent's caches, once it has them: they live as long as the
    // parent, which stays the node's parent until the epoch moves.
    const YMoxNodeTransformCache* parentCaches = nullptr;
    YMoxTakeMatrixCache current;
    YMoxTakeMatrixCache defaults;
    YMoxEvaluationRecord local;
    YMoxEvaluationRecord global;
    uint64_t pivotChecked[2] = {0, 0}; // epoch at which each pivot matrix was computed
};
