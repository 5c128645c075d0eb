// Node limits: the translation, rotation and scaling limits of a node.
//
// YMoxLimits is one kind's limits: per-axis switches for the minimum and
// the maximum and the two limit vectors. YMoxNodeLimits holds the three
// kinds, one active flag per kind, and the node they belong to. The limits
// are the node's working copy of its limit properties ("TranslationActive",
// "TranslationMin" and the others of YMoxNodeProperties); the copies between
// the two live in YMoxNodeProperties. Both are plain values, copied whole;
// a copy belongs to the same node as its original and writes through to it.
//
// The limits reach their node through the node's property set, which the
// node makes before its limits: the rotation-active flag is mirrored in the
// set's "RotationActive" value, and GetNode is the set's owner.
#pragma once

#include <memory>

#include "kernel/YVector.h"

class YMoxNode;
class YMoxNodeProperties;

class YMoxLimits {
public:
    YMoxLimits() = default;
    YMoxLimits(const YMoxLimits&) = default;
    YMoxLimits& operator=(const YMoxLimits&) = default;
    ~YMoxLimits() = default;

    void SetMinEnable(bool x, bool y, bool z);
    void GetMinEnable(bool& x, bool& y, bool& z) const;
    void SetMaxEnable(bool x, bool y, bool z);
    void GetMaxEnable(bool& x, bool& y, bool& z) const;
    // Whether any of the six switches is on.
    bool IsAnyEnabled() const;

    // All four components.
    void SetMin(const YVector4& v) { mMin = v; }
    YVector4 GetMin() const { return mMin; }
    void SetMax(const YVector4& v) { mMax = v; }
    YVector4 GetMax() const { return mMax; }

private:
    bool mMinEnable[3] = {false, false, false};
    bool mMaxEnable[3] = {false, false, false};
    YVector4 mMin;  // (0, 0, 0, 0)
    YVector4 mMax;  // (0, 0, 0, 0)
};

class YMoxNodeLimits {
public:
    // Every switch and active flag off, every vector (0, 0, 0, 0). With the
    // node's property set (borrowed) the node's "RotationActive" becomes
    // false; null gives limits of no node.
    explicit YMoxNodeLimits(YMoxNodeProperties* nodeProperties);
    // Limits of the node in the state the constructor leaves them, the set
    // left as it is: for a node that makes its limits on first use, whose
    // "RotationActive" its transform reset already made false.
    static std::unique_ptr<YMoxNodeLimits> MakeOnFirstUse(YMoxNodeProperties* nodeProperties);
    // Limits in the state the constructor leaves them, of no node: what a
    // node whose limits are not made yet reads.
    static const YMoxNodeLimits& Unmade();
    // Copies keep the node and write through to it as the original does.
    YMoxNodeLimits(const YMoxNodeLimits&) = default;
    YMoxNodeLimits& operator=(const YMoxNodeLimits&) = default;
    ~YMoxNodeLimits() = default;

    void SetTranslationActive(bool active) { mTranslationActive = active; }
    bool GetTranslationActive() const { return mTranslationActive; }
    // Stores the flag and, for the limits of a node, writes the same value
    // into the node's "RotationActive".
    void SetRotationActive(bool active);
    bool GetRotationActive() const { return mRotationActive; }
    void SetScalingActive(bool active) { mScalingActive = active; }
    bool GetScalingActive() const { return mScalingActive; }

    // The owner of the property set the limits were made with, or null.
    YMoxNode* GetNode() const;
    YMoxNodeProperties* GetNodeProperties() const { return mNodeProperties; }

    // Read and written directly by the holders of the limits.
    YMoxLimits translation;
    YMoxLimits rotation; // degrees
    YMoxLimits scaling;

private:
    YMoxNodeProperties* mNodeProperties; // borrowed; the node's set
    bool mTranslationActive = false;
    bool mRotationActive = false;
    bool mScalingActive = false;
};
