// Geometry gathered by the DXF reader for one mesh (a layer, a block or an
// entity): points in scene coordinates and face entries.
//
// Each face is its colour index and its points (indices into the point
// list); a line segment a-b is the face (a, b, a). Points can be welded:
// a new point within 1e-6 of one already gathered (in x, y and z) reuses
// the first such point. Welding is hashed on a grid of that size, so it
// stays linear in the number of points.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kernel/YVector.h"

namespace dxf {

class Geometry {
public:
    // A point appended, or (weld) the first gathered point within 1e-6.
    int AddPoint(const YVector4& point, bool weld);
    // A face of 2 to 4 points given in order; a segment of two points is
    // stored as (a, b, a).
    void AddFace(int color, const int* points, int count);

    bool IsEmpty() const { return mFaceCount == 0; }
    int GetFaceCount() const { return mFaceCount; }
    bool HasColors() const { return mHasColors; }
    int GetPointCount() const { return static_cast<int>(mPoints.size()); }
    const std::vector<YVector4>& GetPoints() const { return mPoints; }
    // Faces as (count, colour, indices...) entries, one after the other.
    const std::vector<int>& GetFaces() const { return mFaces; }
    // Moves every point by minus the offset (a block's base point).
    void Subtract(const YVector4& offset);

private:
    struct Cell {
        int64_t x, y, z;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct CellHash {
        size_t operator()(const Cell& c) const;
    };
    static Cell CellOf(const YVector4& p);
    int FindNear(const YVector4& p) const;
    void Register(const YVector4& p, int index);

    std::vector<YVector4> mPoints;
    std::vector<int> mFaces;
    int mFaceCount = 0;
    bool mHasColors = false;
    // Up to kCellCapacity point indices per grid cell, lowest first.
    std::unordered_map<Cell, std::vector<int>, CellHash> mCells;
};

} // namespace dxf
