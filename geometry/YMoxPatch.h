// The patch surface node attribute.
//
// YMoxPatch keeps its control points as a grid of U count x V count points
// in the geometry base, U varying fastest (point (u, v) has index
// v * U count + u), and per direction a basis type (EBasis), a closed flag
// and two cap flags, with display steps and a surface display mode. The
// basis matrices, orders and steps of the types belong to the patch
// evaluator. Clusters, shapes and pivot come from YMoxGeometry.
//
// Counts come from files: InitControlPoints refuses negative counts and a
// U x V count above kMaxGeometryItemCount (geometry/YGeometryLimits.h)
// with eParameterOutOfRange, nothing changed. Types are stored as given: one outside EBasis has no text, and
// the writers and the evaluator leave it out.
//
// The object manager makes and deletes patches
// (YMoxObjectManager::CreatePatch). Copying a patch onto itself changes
// nothing.
#pragma once

#include "geometry/YMoxGeometry.h"

class YMoxPatch : public YMoxGeometry {
public:
    // Basis types as the native file names them.
    enum EBasis : int { eBezier = 0, eBezierQuadric = 1, eCardinal = 2, eBSpline = 3, eLinear = 4 };

    explicit YMoxPatch(YMoxObjectManager* manager);
    ~YMoxPatch() override;

    int GetAttributeType() const override { return eMoxAttributePatch; }
    // "Patch"; the type flags are the base's empty list.
    YString GetTypeName() const override;

    // "Bezier", "BezierQuadric", "Cardinal", "BSpline", "Linear"; null for
    // any other type.
    static const char* GetBasisText(int type);

    // Types linear, counts and steps 0, not closed or capped, surface
    // display 4. Control points, layers, clusters and shapes stay.
    void Reset();
    // U count x V count control points (0, 0, 0, 0), the counts and types
    // stored; false as the class comment says.
    [[nodiscard]] bool InitControlPoints(int uCount, int uType, int vCount, int vType);
    void SetStep(int uStep, int vStep);
    void SetClosed(bool uClosed, bool vClosed);
    void SetUCapped(bool first, bool second);
    void SetVCapped(bool first, bool second);
    void SetSurfaceMode(int mode) { mSurfaceDisplay = mode; }

    int GetUType() const { return mUType; }
    int GetVType() const { return mVType; }
    int GetUCount() const { return mUCount; }
    int GetVCount() const { return mVCount; }
    int GetUStep() const { return mUStep; }
    int GetVStep() const { return mVStep; }
    bool GetUClosed() const { return mUClosed; }
    bool GetVClosed() const { return mVClosed; }
    // End 0 or 1 of the direction; false for any other end.
    bool GetUCapped(int end) const { return end == 0 || end == 1 ? mUCapped[end] : false; }
    bool GetVCapped(int end) const { return end == 0 || end == 1 ? mVCapped[end] : false; }
    int GetSurfaceMode() const { return mSurfaceDisplay; }

    // Reset, then the other's display mode, steps, closed and cap flags,
    // counts and types, then YMoxGeometry::CopyGeometry.
    YMoxPatch& Copy(const YMoxPatch& other);

private:
    int mUType = eLinear;
    int mVType = eLinear;
    int mUCount = 0;
    int mVCount = 0;
    int mUStep = 0;
    int mVStep = 0;
    bool mUClosed = false;
    bool mVClosed = false;
    bool mUCapped[2] = {false, false};
    bool mVCapped[2] = {false, false};
    int mSurfaceDisplay = 4;
};
