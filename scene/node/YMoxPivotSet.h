// Pivot sets: where a node's translation, rotation and scaling are placed.
//
// A node keeps two pivot sets in its property set (YMoxNodeProperties):
// set 0, stored in the native file under "Package", and set 1, under
// "File". A set holds rotation and scaling offsets and pivots, a rotation
// applied before and one after the node's own rotation, a transform of the
// geometry alone and a rotation order, and is either on (state 0) or off
// (state 1); every consumer treats the values of a set that is off as zero.
// The node properties of the same names mirror set 0: they are what the
// native file writes and reads, and the copies between the two live in
// YMoxNodeProperties. The record is plain data, copied by value; its cached
// global matrix is filled by the node's pivot-aware transform.
#pragma once

#include <cstdint>

#include "kernel/YMatrix.h"
#include "kernel/YVector.h"

// Rotation orders of a pivot set and of the node property "RotationOrder".
enum EMoxRotationOrder : int32_t {
    eEulerXYZ = 0,
    eEulerXZY = 1,
    eEulerYZX = 2,
    eEulerYXZ = 3,
    eEulerZXY = 4,
    eEulerZYX = 5,
    eSphericXYZ = 6,
};

// Number of rotation orders (0 to kMoxRotationOrderCount - 1).
constexpr int kMoxRotationOrderCount = 7;

// The text of a rotation order ("Euler XYZ" ... "Spheric XYZ"), the enum
// text of "RotationOrder"; null for any other value.
const char* GetRotationOrderName(int value);

// States of a pivot set.
enum EMoxPivotState : int32_t {
    ePivotActive = 0,    // the set's values apply
    ePivotReference = 1, // the set is off
};

// The two pivot sets of a node.
enum EMoxPivotSetIndex : int {
    ePivotSetPackage = 0,
    ePivotSetFile = 1,
};
constexpr int kMoxPivotSetCount = 2;

struct YMoxPivotSet {
    // The reset values (Reset).
    YMoxPivotSet();

    // Every vector (0, 0, 0, 1), GeometricScaling (1, 1, 1, 1), order 0,
    // limit-only flag off, cached matrix invalid, state off. The cached
    // matrix itself is left as it was.
    void Reset();
    // Rotation order 0, the offsets, pivots, pre- and post-rotation and the
    // geometric translation and rotation (0, 0, 0, 0), GeometricScaling
    // (1, 1, 1, 1), limit-only flag off; the update offsets, the state and
    // the cached matrix stay.
    void Clear();
    bool IsActive() const { return state == ePivotActive; }

    YVector4 rotationOffset;            // native "Pivots" key "TranslationOffset"
    YVector4 rotationPivot;
    YVector4 rotationPivotUpdateOffset; // kept and copied only
    YVector4 preRotation;               // degrees
    YVector4 postRotation;              // degrees
    YVector4 scalingOffset;
    YVector4 scalingPivot;
    YVector4 scalingPivotUpdateOffset;  // kept and copied only
    YVector4 geometricTranslation;
    YVector4 geometricRotation;         // degrees
    YVector4 geometricScaling;
    int32_t rotationOrder;              // EMoxRotationOrder
    bool rotationSpaceForLimitOnly;
    YMoxXMatrix globalMatrix;           // identity at construction
    bool globalMatrixValid;
    int32_t state;                      // EMoxPivotState
};
