// YMoxMesh: the search for duplicate control points and their merge.
//
// The search answers what comparing every pair would: each point maps to
// the first earlier point whose x, y and z each lie within 1e-6 of its own
// (YVector4::IsEqual3). Instead of all pairs it hashes the points into
// cubic cells of 2^-19 (just under 2e-6, wider than the tolerance, so that
// two equal points lie in the same or neighbouring cells) and compares a
// point only with the earlier points of the 27 cells around it. Points
// bitwise equal to an earlier one take that one's answer without a search,
// so that many copies of a point cost one look-up each. A coordinate of
// 2^40 or more has neighbours more than the tolerance apart, so it only
// equals itself: such a component is keyed by its bits and searched in its
// own cell only. A point with a component that is not finite equals no
// point.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "geometry/YMoxCluster.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxShape.h"

namespace {

constexpr double kCellsPerUnit = 524288.0;     // 2^19: cells of 2^-19
constexpr double kExactOnlyFrom = 1099511627776.0; // 2^40

uint64_t Mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb93fe1a85ec9ULL;
    h ^= h >> 33;
    return h;
}

uint64_t Bits(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// The cell of a point: per component the cell number, or the component's
// bits when it is exact-only (the matching bit of `exact` set).
struct CellKey {
    int64_t c[3];
    unsigned exact;

    bool operator==(const CellKey& o) const
    {
        return c[0] == o.c[0] && c[1] == o.c[1] && c[2] == o.c[2] && exact == o.exact;
    }
    uint64_t Hash() const
    {
        return Mix(static_cast<uint64_t>(c[0]) ^ Mix(static_cast<uint64_t>(c[1]) ^ Mix(static_cast<uint64_t>(c[2]) + exact)));
    }
};

bool IsSearchable(const YVector4& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

CellKey CellOf(const YVector4& p)
{
    CellKey key{{0, 0, 0}, 0};
    const double v[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(v[a]) < kExactOnlyFrom) {
            key.c[a] = static_cast<int64_t>(std::floor(v[a] * kCellsPerUnit));
        } else {
            key.c[a] = static_cast<int64_t>(Bits(v[a]));
            key.exact |= 1u << a;
        }
    }
    return key;
}

// An open-addressing table from a key to a slot number (0, 1, 2, ... in
// order of first insertion), sized once for at most `capacity` keys.
template <class Key>
class SlotTable {
public:
    explicit SlotTable(size_t capacity)
    {
        size_t size = 16;
        while (size < capacity * 2)
            size *= 2;
        mMask = size - 1;
        mSlots.assign(size, -1);
        mKeys.reserve(capacity);
    }
    // The key's slot, or -1.
    int Find(const Key& key) const
    {
        for (size_t at = key.Hash() & mMask;; at = (at + 1) & mMask) {
            const int slot = mSlots[at];
            if (slot < 0 || mKeys[static_cast<size_t>(slot)] == key)
                return slot;
        }
    }
    // The key's slot, made when missing; `made` says which.
    int Insert(const Key& key, bool& made)
    {
        size_t at = key.Hash() & mMask;
        for (;; at = (at + 1) & mMask) {
            const int slot = mSlots[at];
            if (slot < 0)
                break;
            if (mKeys[static_cast<size_t>(slot)] == key) {
                made = false;
                return slot;
            }
        }
        made = true;
        mSlots[at] = static_cast<int>(mKeys.size());
        mKeys.push_back(key);
        return mSlots[at];
    }
    int GetCount() const { return static_cast<int>(mKeys.size()); }

private:
    size_t mMask = 0;
    std::vector<int> mSlots;
    std::vector<Key> mKeys;
};

// A point's x, y, z bits: points with the same bits are the same point.
struct ExactKey {
    uint64_t b[3];

    bool operator==(const ExactKey& o) const { return b[0] == o.b[0] && b[1] == o.b[1] && b[2] == o.b[2]; }
    uint64_t Hash() const { return Mix(b[0] ^ Mix(b[1] ^ Mix(b[2]))); }
};

// For every point j, the first earlier point equal to it, or -1: the
// answer of comparing every pair.
std::vector<int> FirstEqualEarlier(const YVector4* points, int count)
{
    std::vector<int> first(static_cast<size_t>(count), -1);
    // Representatives: the first point of each distinct bit pattern;
    // copies take the representative's answer.
    SlotTable<ExactKey> exact(static_cast<size_t>(count));
    std::vector<int> representativeOfSlot;
    std::vector<int> searched; // the representatives, in index order
    std::vector<int> copyOf(static_cast<size_t>(count), -1);
    searched.reserve(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j) {
        const YVector4& p = points[j];
        if (!IsSearchable(p))
            continue;
        bool made = false;
        const int slot = exact.Insert({{Bits(p.x), Bits(p.y), Bits(p.z)}}, made);
        if (made) {
            representativeOfSlot.push_back(j);
            searched.push_back(j);
        } else {
            copyOf[static_cast<size_t>(j)] = representativeOfSlot[static_cast<size_t>(slot)];
        }
    }

    // The representatives grouped by cell, in index order within a cell.
    SlotTable<CellKey> cells(searched.size());
    std::vector<int> cellOf(searched.size());
    for (size_t r = 0; r < searched.size(); ++r) {
        bool made = false;
        cellOf[r] = cells.Insert(CellOf(points[searched[r]]), made);
    }
    std::vector<int> start(static_cast<size_t>(cells.GetCount()) + 1, 0);
    for (int cell : cellOf)
        ++start[static_cast<size_t>(cell) + 1];
    for (size_t c = 1; c < start.size(); ++c)
        start[c] += start[c - 1];
    std::vector<int> members(searched.size());
    {
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (size_t r = 0; r < searched.size(); ++r)
            members[static_cast<size_t>(fill[static_cast<size_t>(cellOf[r])]++)] = searched[r];
    }

    for (const int j : searched) {
        const YVector4& p = points[j];
        const CellKey home = CellOf(p);
        int best = -1;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    const int d[3] = {dx, dy, dz};
                    CellKey key = home;
                    bool skip = false;
                    for (int a = 0; a < 3; ++a) {
                        if (home.exact & (1u << a))
                            skip = skip || d[a] != 0;
                        else
                            key.c[a] += d[a];
                    }
                    const int cell = skip ? -1 : cells.Find(key);
                    if (cell < 0)
                        continue;
                    for (int m = start[static_cast<size_t>(cell)]; m < start[static_cast<size_t>(cell) + 1]; ++m) {
                        const int i = members[static_cast<size_t>(m)];
                        if (i >= j || (best >= 0 && i >= best))
                            break;
                        if (points[i].IsEqual3(p)) {
                            best = i;
                            break;
                        }
                    }
                }
        first[static_cast<size_t>(j)] = best;
    }
    // A copy's earlier equals are its representative's and the
    // representative itself.
    for (int j = 0; j < count; ++j) {
        const int representative = copyOf[static_cast<size_t>(j)];
        if (representative >= 0) {
            const int earlier = first[static_cast<size_t>(representative)];
            first[static_cast<size_t>(j)] = earlier >= 0 ? earlier : representative;
        }
    }
    return first;
}

} // namespace

bool YMoxMesh::FindDuplicateControlPoints(std::vector<int>& map, bool skip, bool scanAll) const
{
    if (skip)
        return false;
    const int count = GetControlPointsCount();
    std::vector<int> first = FirstEqualEarlier(GetControlPoints(), count);
    // Without scanAll only the points before the first duplicate are
    // matched against: an earlier equal point past it does not count.
    int firstDuplicate = INT_MAX;
    for (int j = 0; j < count && firstDuplicate == INT_MAX; ++j)
        if (first[static_cast<size_t>(j)] >= 0)
            firstDuplicate = j;
    map.resize(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j) {
        const int earlier = first[static_cast<size_t>(j)];
        map[static_cast<size_t>(j)] = earlier >= 0 && (scanAll || earlier < firstDuplicate) ? earlier : j;
    }
    return firstDuplicate != INT_MAX;
}

bool YMoxMesh::MergeDuplicateControlPoints(const std::vector<int>& map)
{
    const int count = GetControlPointsCount();
    char text[200];
    if (static_cast<int>(map.size()) != count) {
        std::snprintf(text, sizeof text,
                      "MergeDuplicateControlPoints: the map has %zu entries for %d control points.", map.size(),
                      count);
        ReportFailure(text);
        return false;
    }
    int first = count;
    for (int i = 0; i < count && first == count; ++i)
        if (map[static_cast<size_t>(i)] != i)
            first = i;
    if (first == count)
        return true;
    for (int i = first; i < count; ++i) {
        const int target = map[static_cast<size_t>(i)];
        if (target < 0 || target >= first) {
            std::snprintf(text, sizeof text,
                          "MergeDuplicateControlPoints: point %d maps to %d, not to a point before the first "
                          "duplicate %d.",
                          i, target, first);
            ReportFailure(text);
            return false;
        }
    }
    MergeNormalsAndVertices(map);
    MergeClusters(first);
    (void)ResizeControlPoints(first);
    MergeShapes(first);
    SetNormalsMappingMode(eModeByPolygonVertex);
    return true;
}

void YMoxMesh::MergeNormalsAndVertices(const std::vector<int>& map)
{
    // Each polygon vertex takes the normal it has now, so that the normals
    // stay where they are when the vertices change points.
    const YMoxLayer* layer = FindLayer0();
    YMoxLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
    if (normals) {
        std::vector<YVector4> byVertex(mPolygonVertices.size());
        for (int k = 0; k < GetPolygonCount(); ++k) {
            const Polygon& polygon = mPolygons[static_cast<size_t>(k)];
            for (int p = polygon.first; p < polygon.first + polygon.size; ++p)
                if (!NormalAtPosition(normals, k, p, byVertex[static_cast<size_t>(p)]))
                    byVertex[static_cast<size_t>(p)] = YVector4();
        }
        (void)normals->SetDirectArray(byVertex.data(), static_cast<int>(byVertex.size()));
        normals->SetReferenceMode(YMoxLayerElement::eDirect);
        normals->ClearIndexArray();
    }
    const int count = static_cast<int>(map.size());
    int firstOutOfRange = -1;
    for (int k = 0; k < GetPolygonCount(); ++k) {
        const Polygon& polygon = mPolygons[static_cast<size_t>(k)];
        for (int p = polygon.first; p < polygon.first + polygon.size; ++p) {
            int& index = mPolygonVertices[static_cast<size_t>(p)];
            if (index >= 0 && index < count)
                index = map[static_cast<size_t>(index)];
            else if (firstOutOfRange < 0)
                firstOutOfRange = k;
        }
    }
    if (firstOutOfRange >= 0)
        ReportPolygonOutOfRange(firstOutOfRange, "left as it was by the merge");
}

void YMoxMesh::MergeClusters(int first)
{
    std::vector<int> indices;
    std::vector<double> weights;
    for (int c = 0; c < GetClusterCount(); ++c) {
        YMoxCluster* cluster = GetCluster(c);
        const int pairCount = cluster->GetControlPointIndicesCount();
        const int* index = cluster->GetControlPointIndices();
        const double* weight = cluster->GetControlPointWeights();
        indices.clear();
        weights.clear();
        for (int k = 0; k < pairCount; ++k) {
            if (index[k] < first) {
                indices.push_back(index[k]);
                weights.push_back(weight[k]);
            }
        }
        if (static_cast<int>(indices.size()) != pairCount)
            (void)cluster->SetControlPoints(indices.data(), weights.data(), static_cast<int>(indices.size()));
    }
}

void YMoxMesh::MergeShapes(int first)
{
    for (int s = 0; s < GetShapeCount(); ++s) {
        YMoxShape* shape = GetShape(s);
        if (shape->GetControlPointsCount() > first)
            (void)shape->ResizeControlPoints(first);
        YMoxLayer* layer = shape->GetLayer(0);
        YMoxLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
        if (normals && normals->GetDirectCount() > first)
            (void)normals->ResizeDirectArray(first);
    }
}
