// What the marker-style motion readers (MCD/AOA, C3D, TRC, BRD, MOV, VPM)
// share when they build a scene: marker nodes under one parent node, keys
// written by index on a take named after the file, and the take's
// information.
//
// Every object is made through the reader's object manager and stays with
// it; a null result means the manager could not make it. Keys are written
// by index into room grown on demand (ReserveImportKeys grows once for a
// known count); the caller sets each curve's key count once at the end
// (YFCurve::KeySetCount), then runs the import clean-up
// (YMotionKeyCleanUp.h).
#pragma once

#include "kernel/YString.h"
#include "kernel/YTime.h"

class YFCurve;
class YMoxNode;
class YMoxObjectManager;
class YMoxScene;
class YStreamOptionsMotion;

namespace markernodes {

// Suffixes of the parent node's name after the format's short name.
constexpr char kOpticalSuffix[] = ":optical";
constexpr char kReferenceSuffix[] = ":reference";
// The marker type of an optical marker.
constexpr int kOpticalMarkerType = 1;
// Text of the duplicate-name report, followed by the file's name and ":".
constexpr char kDuplicateNamesText[] = "Duplicate names found in ";

} // namespace markernodes

// A node of that name with a marker attribute of the optical marker type;
// null (nothing left behind) when either cannot be made.
YMoxNode* CreateMarkerNode(YMoxObjectManager* manager, const char* name);

// The parent of the markers: prefix + ":optical" when optical, else
// prefix + ":reference", with an optical attribute; null when it cannot be
// made.
YMoxNode* CreateMarkerParentNode(YMoxObjectManager* manager, const char* prefix, bool optical);

// Adds a take node of that name to the node and makes it current; false
// when the take node cannot be made.
[[nodiscard]] bool AddCurrentTakeNode(YMoxNode* node, const char* takeName);

// Room for count keys on the curve (null passes); false when it cannot be
// had.
[[nodiscard]] bool ReserveImportKeys(YFCurve* curve, int count);

// Key index of the curve (null passes) at the time: cubic interpolation
// with automatic tangents (cubic) or constant interpolation (constant),
// slopes 0, weights 1/3, velocities 0. False when there is no room and it
// cannot be grown.
[[nodiscard]] bool SetImportKey(YFCurve* curve, int index, YTime time, double value, bool constant = false);

// Records the take's information (local and reference span [start, start +
// period * (frames - 1)], [start, start] for no frames) and makes the take current; with applyTimeMode
// a non-zero time mode of the options goes to the scene's global time
// settings. False when the scene refuses the take's information.
[[nodiscard]] bool RecordImportTake(YMoxScene* scene, const char* takeName, const YStreamOptionsMotion& options,
                                    bool applyTimeMode);
