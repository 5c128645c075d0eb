// Process-wide settings of the curve code and the time-warp table.
//
// The import settings are plain process-wide values with the defaults below;
// the native reader, the motion-capture readers, the unroll filter and the
// curve's TCB tangent read them. The time-warp table maps the ids that the
// native file gives time-warp curve nodes to the nodes, for the duration of
// one file read or write; the table belongs to the reader or writer that
// installs it and does not own the nodes. Neither has a lock: one request at
// a time uses them.
#pragma once

#include "kernel/YTime.h"

class YPairSet;
class YFCurveNode;

// Sampling period of layer merging and time-warp baking; one thirtieth of a
// second (1,539,538,600 ticks) by default.
YTime GetCurveSamplingPeriod();
void SetCurveSamplingPeriod(YTime period);

// Rotation filter run on imported rotations: 0 none, 1 gimbal killer,
// 2 unroll (default).
int GetImportRotationFilter();
void SetImportRotationFilter(int filter);

// Parameters of the unroll filter: threshold 0.25, not used by default.
double GetUnrollThreshold();
void SetUnrollThreshold(double threshold);
bool GetUnrollUseThreshold();
void SetUnrollUseThreshold(bool use);

// Whether readers run the constant key reducer on imported curves (on).
bool GetImportConstantKeyReducer();
void SetImportConstantKeyReducer(bool on);

// When set, the left derivative of a TCB key is its right derivative (off).
bool GetTcbLeftDerivativeSwitch();
void SetTcbLeftDerivativeSwitch(bool on);

// Installs (or with null clears) the table of time-warp nodes by id; the
// pair keys hold the ids, the values the nodes. Borrowed.
void SetTimeWarpSet(YPairSet* set);
// The node of the first entry, in index order, with that id; null without a
// table or when absent.
YFCurveNode* FindTimeWarpById(int id);
// The id of the first entry naming the node; false without a table, for a
// null node, or when absent.
bool FindTimeWarpId(int& id, const YFCurveNode* node);
