// A view of one node's limits by kind, in the vocabulary of limit files.
//
// The native "Limits" block and the motion-capture formats address limits
// by kind: 0 translation, 1 rotation, 2 scaling. YMoxNodeLimitsAccessor
// maps that vocabulary onto the node's limits (YMoxNodeLimits) and onto the
// node's pivot set 0: the rotation default ("RXDefault" ...) is the set's
// pre-rotation, the rotation axis ("RXAxis" ...) its post-rotation, and the
// rotation type ("RType") its rotation order (Euler XYZ or Spheric XYZ). It
// also derives limits and rotation axes from a node's default pose for the
// formats that store a skeleton's joint axes.
//
// The accessor borrows the limits and lives on the caller's stack for one
// read or write of a node. It reaches the node through the limits
// (YMoxNodeLimits::GetNode). Limits of no node (or no limits at all) are
// answered safely: operations on the pivot set do nothing and getters
// answer the values of a fresh pivot set; without limits the kind
// operations do the same with the values of fresh limits.
#pragma once

#include "kernel/YVector.h"

class YMoxLimits;
class YMoxNode;
class YMoxNodeLimits;

class YMoxNodeLimitsAccessor {
public:
    enum EKind : int {
        eTranslation = 0,
        eRotation = 1,
        eScaling = 2,
    };

    // Axis length 1.
    explicit YMoxNodeLimitsAccessor(YMoxNodeLimits* limits);

    // "TAuto", "RAuto", "SAuto": the kind's active flag becomes !isAuto. For
    // the rotation the flag goes through YMoxNodeLimits::SetRotationActive,
    // and isAuto false also turns RotationSpaceForLimitOnly of pivot set 0
    // on. Another kind: nothing.
    void SetAuto(int kind, bool isAuto);
    // !active; true for another kind.
    bool GetAuto(int kind) const;
    // "TEnable" ...: when the value differs from IsAnyEnabled of the kind,
    // all six switches of the kind take it; otherwise nothing.
    void SetEnable(int kind, bool enable);
    // IsAnyEnabled of the kind; false for another kind.
    bool GetEnable(int kind) const;
    // "TXDefault" ...: translation and scaling set both minimum and maximum;
    // the rotation sets the pre-rotation of pivot set 0.
    void SetDefault(int kind, const YVector4& value);
    // The minimum, or the pre-rotation; (0, 0, 0, 0) for another kind.
    YVector4 GetDefault(int kind) const;
    // "TXMin" ... and "TXMax" ...: the kind's minimum and maximum; getters
    // answer (0, 0, 0, 0) for another kind.
    void SetMin(int kind, const YVector4& value);
    YVector4 GetMin(int kind) const;
    void SetMax(int kind, const YVector4& value);
    YVector4 GetMax(int kind) const;
    // "RType": rotation order of pivot set 0, Euler XYZ (true) or Spheric
    // XYZ (false); the getter is true unless the order is Spheric XYZ.
    void SetRotationType(bool euler);
    bool GetRotationType() const;
    // "RClampType": accepted and ignored; read as 1 for Spheric XYZ, else 0.
    void SetRotationClampType(int type);
    int GetRotationClampType() const;
    // "RXAxis" ...: the post-rotation of pivot set 0.
    void SetRotationAxis(const YVector4& axis);
    YVector4 GetRotationAxis() const;
    // "AxisLen": the accessor's own value.
    void SetAxisLength(double length) { mAxisLength = length; }
    double GetAxisLength() const { return mAxisLength; }

    // For each kind that is automatic (not active in these limits), from
    // the node's default pose relative to its parent: the translation
    // limits become its local translation, the scaling limits its local
    // scaling (signed), and the rotation default and axis turn the node's
    // frame onto its bone (ComputeRotationAxis), with the bone's length as
    // axis length and Euler XYZ as rotation type unless the node lies on its
    // parent (Spheric XYZ). Nothing for a null node or a node without parent.
    void SetFromNode(YMoxNode* node);
    // The bone of the node in its own space: the longest default translation
    // of a child of the node's own category (plain, marker, skeleton joint
    // or skeleton root), else of any child, else the farthest control point.
    YVector4 ComputeRotationAxis(YMoxNode* node) const;
    // The control point of the node's geometry farthest from the origin
    // (the first of equal ones; (0, 0, 0, 0) when all lie on it), or
    // (0, 0, 0, 1) without geometry or control points.
    YVector4 GetFarthestControlPoint(YMoxNode* node) const;

private:
    // The kind's limits; null for another kind or without limits.
    YMoxLimits* Kind(int kind) const;
    // The node whose pivot set 0 the accessor reads and writes, or null.
    YMoxNode* PivotNode() const;
    // SetFromNode's rotation step.
    void SetRotationFromNode(YMoxNode* node);

    YMoxNodeLimits* mLimits; // borrowed
    double mAxisLength = 1.0;
};
