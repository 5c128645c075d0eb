#include "formats/geometry/YMoxDxfGeometry.h"

#include <cmath>
#include <cstring>

#include "formats/geometry/YMoxDxfFormat.h"

namespace dxf {
namespace {

constexpr double kWeldTolerance = 1e-6;
// A cell keeps this many points: with welding every point of a cell is
// within the tolerance of the first, so only unwelded points (polylines)
// crowd a cell, and a point beyond the limit is simply never welded to.
constexpr size_t kCellCapacity = 8;
// Beyond this many cells from 0, doubles are farther apart than the
// tolerance: the cell is the value itself.
constexpr double kGridLimit = 4.0e18;

int64_t CellCoordinate(double v)
{
    const double q = std::floor(v / kWeldTolerance);
    if (std::fabs(q) < kGridLimit)
        return static_cast<int64_t>(q);
    int64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

bool Near(const YVector4& a, const YVector4& b)
{
    return std::fabs(a.x - b.x) <= kWeldTolerance && std::fabs(a.y - b.y) <= kWeldTolerance &&
           std::fabs(a.z - b.z) <= kWeldTolerance;
}

} // namespace

size_t Geometry::CellHash::operator()(const Cell& c) const
{
    uint64_t h = static_cast<uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(c.y) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(c.z) + 0x8CB92BA72F3D8DD7ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h ^ (h >> 29));
}

Geometry::Cell Geometry::CellOf(const YVector4& p)
{
    return {CellCoordinate(p.x), CellCoordinate(p.y), CellCoordinate(p.z)};
}

int Geometry::FindNear(const YVector4& p) const
{
    const Cell centre = CellOf(p);
    int best = -1;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz) {
                const auto found = mCells.find({centre.x + dx, centre.y + dy, centre.z + dz});
                if (found == mCells.end())
                    continue;
                for (int index : found->second)
                    if ((best < 0 || index < best) && Near(mPoints[static_cast<size_t>(index)], p))
                        best = index;
            }
    return best;
}

void Geometry::Register(const YVector4& p, int index)
{
    std::vector<int>& cell = mCells[CellOf(p)];
    if (cell.size() < kCellCapacity)
        cell.push_back(index);
}

int Geometry::AddPoint(const YVector4& point, bool weld)
{
    if (weld) {
        const int found = FindNear(point);
        if (found >= 0)
            return found;
    }
    const int index = static_cast<int>(mPoints.size());
    mPoints.push_back(point);
    Register(point, index);
    return index;
}

void Geometry::AddFace(int color, const int* points, int count)
{
    if (count < 2 || count > 4)
        return;
    if (color >= kFirstColor && color <= kLastColor)
        mHasColors = true;
    mFaces.push_back(count == 2 ? 3 : count);
    mFaces.push_back(color);
    mFaces.insert(mFaces.end(), points, points + count);
    if (count == 2)
        mFaces.push_back(points[0]);
    ++mFaceCount;
}

void Geometry::Subtract(const YVector4& offset)
{
    for (YVector4& p : mPoints) {
        p.x -= offset.x;
        p.y -= offset.y;
        p.z -= offset.z;
    }
}

} // namespace dxf
