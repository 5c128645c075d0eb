// The layer container with control points: the base of every geometry.
//
// YMoxGeometryBase adds the control points, a contiguous array of
// four-component positions (w is the weight of a rational surface's
// point), and keeps the geometry's normals in the normal element of layer
// 0: one per control point (mapping "ByVertice") or one per polygon vertex
// ("ByPolygonVertex"), reference "Direct". It is abstract: meshes, nurbs,
// patches and shapes derive from it.
//
// Counts and indices may come from files. Failures: a count below 0 or
// above kMaxGeometryItemCount (geometry/YGeometryLimits.h) is refused before
// anything is allocated, and SetControlPointAt grows the arrays only up to
// kMaxControlPointsAddedAtOnce past their count; each answers false, nothing
// changed, with the reason in the error holder (the layer container's,
// eCountOutOfRange, unless a derived geometry keeps its own:
// RecordSizeFailure). Memory that runs out for a count within the limit
// throws std::bad_alloc on to the public entry point that called (a
// writer's, a reader's, a front end's), which turns it into its own error:
// the library's callers write through these arrays right after sizing
// them, and a quiet false there would become a write past their end.
#pragma once

#include <vector>

#include "geometry/YGeometryLimits.h"
#include "geometry/YMoxLayerContainer.h"
#include "kernel/YVector.h"

class YMoxGeometryBase : public YMoxLayerContainer {
public:
    // How far past the control-point count SetControlPointAt may write;
    // the points in between are made (0, 0, 0, 0).
    static constexpr int kMaxControlPointsAddedAtOnce = 1 << 16;

    // No layers, no control points.
    explicit YMoxGeometryBase(YMoxObjectManager* manager);
    ~YMoxGeometryBase() override;

    // The control points become count points (0, 0, 0, 0); false (nothing
    // changed) for a count outside 0..kMaxGeometryItemCount.
    [[nodiscard]] bool InitControlPoints(int count);
    int GetControlPointsCount() const { return static_cast<int>(mControlPoints.size()); }
    // The first point for writes within the count; null when there is none.
    YVector4* GetControlPoints() { return mControlPoints.empty() ? nullptr : mControlPoints.data(); }
    const YVector4* GetControlPoints() const { return mControlPoints.empty() ? nullptr : mControlPoints.data(); }
    // The point at index; false (out untouched) out of range.
    [[nodiscard]] bool GetControlPointAt(int index, YVector4& out) const;
    // Keeps the first count points and adds (0, 0, 0, 0) up to count;
    // false (nothing changed) as InitControlPoints.
    [[nodiscard]] bool ResizeControlPoints(int count);
    // The points become the count given; false (nothing changed) as
    // InitControlPoints, or for a null array with a positive count.
    [[nodiscard]] bool SetControlPoints(const YVector4* points, int count);

    // Layer 0 (made when missing) gets a normal element with reference
    // "Direct": count normals "ByPolygonVertex" when count is positive and
    // differs from the control-point count, else one per control point
    // "ByVertice"; every normal (0, 0, 0, 0). Its index array stays. False
    // (the normals as they were) for a count above kMaxGeometryItemCount.
    [[nodiscard]] bool InitNormals(int count);
    // The first normal of layer 0's normal element; null without one or
    // when it holds none.
    YVector4* GetNormals();
    // Stores the point and its normal at index, growing the control points
    // and the normals (with zeros) to reach it. False (nothing changed)
    // without a normal element in layer 0, for a negative index, or (error
    // holder) for one more than kMaxControlPointsAddedAtOnce past either
    // count.
    [[nodiscard]] bool SetControlPointAt(const YVector4& point, const YVector4& normal, int index);
    // The control points become a copy of the other's.
    void CopyControlPoints(const YMoxGeometryBase& other);

protected:
    // Records a refused size, the text saying which; in the layer
    // container's holder unless a derived geometry keeps its own.
    virtual void RecordSizeFailure(const char* text);
    // Whether count lies in 0..kMaxGeometryItemCount; records the refusal
    // of what (e.g. "Control point count") otherwise.
    [[nodiscard]] bool CheckCount(long long count, const char* what);

private:
    std::vector<YVector4> mControlPoints;
};

