// YMoxMesh: vertex normals and the split of control points by polygon vertex.
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>

#include "geometry/YMoxCluster.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxShape.h"

namespace {

// The contribution of the corner at c between its neighbours a (before)
// and b (after): e2 x e1 counter-clockwise, e1 x e2 clockwise, where
// e1 = a - c and e2 = b - c; w 1.
YVector4 CornerNormal(const YVector4& a, const YVector4& c, const YVector4& b, bool clockwise)
{
    // With c at the origin, a at (0, 1, 0) and b at (1, 0, 0), cross is (0, 0, -1) and the
    // counter-clockwise result (0, 0, 1). The vector is not scaled: its length is twice the area
    // of the triangle a, c, b, so larger corners weigh more in a vertex sum.
    const double e1x = a.x - c.x, e1y = a.y - c.y, e1z = a.z - c.z;
    const double e2x = b.x - c.x, e2y = b.y - c.y, e2z = b.z - c.z;
    const YVector4 cross(e1y * e2z - e1z * e2y, e1z * e2x - e1x * e2z, e1x * e2y - e1y * e2x, 1.0);
    return clockwise ? cross : YVector4(-cross.x, -cross.y, -cross.z, 1.0);
}

// The sum divided by the count (w 1), x, y, z then scaled to length 1;
// (0, 0, 0, 1) for a count of 0.
YVector4 AverageNormal(const YVector4& sum, int count)
{
    // A point that no summed polygon uses has count 0, which must not reach the division.
    if (count == 0)
        return YVector4(0.0, 0.0, 0.0, 1.0);
    YVector4 n = sum / static_cast<double>(count);
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Degenerate corners, or corners that cancel out, leave a zero vector, which stays zero here
    // instead of becoming NaN. A sum of (0, 0, 6) over 3 corners becomes (0, 0, 2), then (0, 0,
    // 1).
    if (length > 0.0) {
        n.x /= length;
        n.y /= length;
        n.z /= length;
    }
    return n;
}

} // namespace

// Adds up the corner normals at each control point and leaves averaging to the callers. Both
// vectors are refilled with one entry per control point, so their earlier contents do not matter.
// skipped gets the first polygon left out, or -1, and the result is true only when none was.
bool YMoxMesh::SumVertexNormals(bool clockwise, std::vector<YVector4>& sums, std::vector<int>& counts,
                                int& skipped) const
{
    const int pointCount = GetControlPointsCount();
    sums.assign(static_cast<size_t>(pointCount), YVector4());
    counts.assign(static_cast<size_t>(pointCount), 0);
    skipped = -1;
    const YVector4* points = GetControlPoints();
    for (int k = 0; k < GetPolygonCount(); ++k) {
        const Polygon& polygon = mPolygons[static_cast<size_t>(k)];
        const int* v = mPolygonVertices.data() + polygon.first;
        bool inRange = true;
        for (int j = 0; j < polygon.size; ++j)
            inRange = inRange && v[j] >= 0 && v[j] < pointCount;
        // One bad index drops the whole polygon, since a valid corner beside it would still read
        // points through that index as its neighbour. Later polygons are still summed.
        if (!inRange) {
            if (skipped < 0)
                skipped = k;
            continue;
        }
        for (int j = 0; j < polygon.size; ++j) {
            // The ring closes at both ends: in a polygon of 4, corner 0 has corner 3 before it and
            // corner 3 has corner 0 after it. With 1 or 2 corners both neighbours coincide, so the
            // cross product is zero though the corner is still counted.
            const int before = v[j == 0 ? polygon.size - 1 : j - 1];
            const int after = v[j + 1 == polygon.size ? 0 : j + 1];
            sums[static_cast<size_t>(v[j])] += CornerNormal(points[before], points[v[j]], points[after], clockwise);
            ++counts[static_cast<size_t>(v[j])];
        }
    }
    return skipped < 0;
}

// Writes a normal for every control point even when it returns false. A point used only by skipped
// polygons, or by none, gets (0, 0, 0, 1).
bool YMoxMesh::ComputeVertexNormals(bool clockwise)
{
    std::vector<YVector4> sums;
    std::vector<int> counts;
    int skipped = -1;
    const bool complete = SumVertexNormals(clockwise, sums, counts, skipped);
    (void)InitNormals(0); // one per control point: within the limit
    YVector4* normals = GetNormals();
    for (size_t i = 0; i < sums.size(); ++i)
        normals[i] = AverageNormal(sums[i], counts[i]);
    if (!complete)
        ReportPolygonOutOfRange(skipped, "its normals were not computed");
    return complete;
}

bool YMoxMesh::CheckIfVertexNormalsCCW()
{
    const YMoxLayerElementNormal* normals = Layer0Normals();
    if (!normals)
        return false;
    std::vector<YVector4> sums;
    std::vector<int> counts;
    int skipped = -1;
    (void)SumVertexNormals(false, sums, counts, skipped);
    const YVector4* stored = normals->GetDirectData();
    // Stored normals are matched to control points by position, so the loop stops at the shorter
    // array and reads neither past its end.
    const size_t compared = std::min(sums.size(), static_cast<size_t>(normals->GetDirectCount()));
    for (size_t i = 0; i < compared; ++i) {
        const YVector4 computed = AverageNormal(sums[i], counts[i]);
        const double dx = stored[i].x - computed.x, dy = stored[i].y - computed.y, dz = stored[i].z - computed.z;
        // Between unit vectors a distance of 0.01 is an angle of about 0.57 degrees. The same
        // normal computed clockwise would lie at distance 2.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < 0.01)
            return true;
    }
    return false;
}

// --- the normal split ------------------------------------------------------------------------

bool YMoxMesh::BuildNormalSplitTable(YMoxNormalSplitTable& table, bool skip)
{
    // The table is left as it was, not emptied, and the call still counts as a success.
    if (skip)
        return true;
    // A counting sort groups the polygon vertices by control point. Each vertex in range gets its
    // own record and equal normals are not merged, so a point used by 3 vertices ends as 3 points
    // once SplitControlPointsByNormal applies the table.
    const int pointCount = GetControlPointsCount();
    table.start.assign(static_cast<size_t>(pointCount) + 1, 0);
    // Each use is counted one place ahead, at index + 1, so that the running sum turns the counts
    // into group starts.
    for (int index : mPolygonVertices)
        if (index >= 0 && index < pointCount)
            ++table.start[static_cast<size_t>(index) + 1];
    // With 4 points and polygon vertices 0 1 2 0 2 3, the entries 0 2 1 2 1 become 0 2 3 5 6:
    // point 0 owns records 0 and 1, point 1 owns record 2, and the last entry is the record total.
    for (size_t i = 1; i < table.start.size(); ++i)
        table.start[i] += table.start[i - 1];
    table.records.assign(static_cast<size_t>(table.start.back()), YMoxNormalSplitRecord());

    // The next free record of each group, kept apart because start itself is still needed to
    // recognise a group's first slot. The polygons must cover mPolygonVertices exactly once, or
    // the groups are not filled as they were counted.
    std::vector<int> filled(table.start.begin(), table.start.end() - 1);
    const YMoxLayerElementNormal* normals = Layer0Normals();
    int next = pointCount;
    int firstOutOfRange = -1;
    for (int k = 0; k < GetPolygonCount(); ++k) {
        const Polygon& polygon = mPolygons[static_cast<size_t>(k)];
        for (int p = polygon.first; p < polygon.first + polygon.size; ++p) {
            const int index = mPolygonVertices[static_cast<size_t>(p)];
            if (index < 0 || index >= pointCount) {
                if (firstOutOfRange < 0)
                    firstOutOfRange = k;
                continue;
            }
            const int slot = filled[static_cast<size_t>(index)]++;
            YMoxNormalSplitRecord& record = table.records[static_cast<size_t>(slot)];
            record.polygonVertex = p;
            // The first vertex to reach a point keeps its index and the others take new ones in
            // polygon order. For the vertices 0 1 2 0 2 3, the second uses of points 0 and 2
            // become points 4 and 5.
            record.newIndex = slot == table.start[static_cast<size_t>(index)] ? index : next++;
            if (!NormalAtPosition(normals, k, p, record.normal))
                record.normal = YVector4();
        }
    }
    if (firstOutOfRange >= 0)
        ReportPolygonOutOfRange(firstOutOfRange, "its vertices outside have no split record");
    // False still leaves a filled table: vertices in range have records even in the polygon
    // reported.
    return firstOutOfRange < 0;
}

namespace {

// Whether the table fits a mesh of pointCount points and these polygon
// vertices: its groups tile its records, each group's first record keeps
// its point, every other one names its own new point past the points, and
// every record names a polygon vertex that uses its group's point.
// newCount gets the point count after the split.
bool TableFits(const YMoxNormalSplitTable& table, int pointCount, const std::vector<int>& vertices, int& newCount)
{
    const int vertexCount = static_cast<int>(vertices.size());
    if (table.start.size() != static_cast<size_t>(pointCount) + 1 || table.start.front() != 0 ||
        table.start.back() != static_cast<int>(table.records.size()))
        return false;
    long long added = 0;
    for (int i = 0; i < pointCount; ++i) {
        const int begin = table.start[static_cast<size_t>(i)], end = table.start[static_cast<size_t>(i) + 1];
        // As the first entry is 0 and the last is the record total, starts that never fall keep
        // every r below inside records.
        if (end < begin)
            return false;
        // A group of n records adds n - 1 points and an empty one adds none: sizes 2, 1, 2, 1 over
        // 4 points add 2, giving 6.
        if (end > begin)
            added += end - begin - 1;
    }
    newCount = static_cast<int>(pointCount + added);
    std::vector<char> used(static_cast<size_t>(added), 0);
    for (int i = 0; i < pointCount; ++i) {
        for (int r = table.start[static_cast<size_t>(i)]; r < table.start[static_cast<size_t>(i) + 1]; ++r) {
            const YMoxNormalSplitRecord& record = table.records[static_cast<size_t>(r)];
            if (record.polygonVertex < 0 || record.polygonVertex >= vertexCount ||
                vertices[static_cast<size_t>(record.polygonVertex)] != i)
                return false;
            if (r == table.start[static_cast<size_t>(i)]) {
                if (record.newIndex != i)
                    return false;
                continue;
            }
            if (record.newIndex < pointCount || record.newIndex >= newCount)
                return false;
            // There are exactly as many records after the first of their group as entries in used,
            // so finding no duplicate also proves that no new index is left out.
            char& seen = used[static_cast<size_t>(record.newIndex - pointCount)];
            if (seen)
                return false;
            seen = 1;
        }
    }
    return true;
}

} // namespace

bool YMoxMesh::SplitControlPointsByNormal(const YMoxNormalSplitTable& table)
{
    const int pointCount = GetControlPointsCount();
    int newCount = pointCount;
    // Checked before anything is changed, so a refused table leaves the mesh as it was. A table
    // that added points does not fit a second time, since its start array is then too short for
    // the larger point count.
    if (!TableFits(table, pointCount, mPolygonVertices, newCount)) {
        ReportFailure("SplitControlPointsByNormal: the table was not built for this mesh's control points and "
                      "polygon vertices.");
        return false;
    }
    SplitClusters(table);

    YMoxLayer* layer = Layer0();
    YMoxLayerElementNormal* normals = layer->GetNormals();
    if (!normals)
        normals = layer->SetNormals(std::make_unique<YMoxLayerElementNormal>());
    (void)ResizeControlPoints(newCount);
    (void)normals->ResizeDirectArray(newCount);
    // From here the direct array holds one normal per control point, so lookups must not go
    // through an older index array.
    normals->SetReferenceMode(YMoxLayerElement::eDirect);
    normals->ClearIndexArray();
    // Both pointers are taken after the resizes, since growing an array can move its storage.
    YVector4* points = GetControlPoints();
    YVector4* normal = normals->GetDirectData();
    for (int i = 0; i < pointCount; ++i) {
        const int begin = table.start[static_cast<size_t>(i)], end = table.start[static_cast<size_t>(i) + 1];
        // An unused point has no record: begin would name a later group's record or lie past the
        // end.
        if (begin == end)
            continue;
        normal[i] = table.records[static_cast<size_t>(begin)].normal;
        // The first record's polygon vertex already names point i, so only the others are moved to
        // a new point, with the same position and their own normal.
        for (int r = begin + 1; r < end; ++r) {
            const YMoxNormalSplitRecord& record = table.records[static_cast<size_t>(r)];
            points[record.newIndex] = points[i];
            normal[record.newIndex] = record.normal;
            mPolygonVertices[static_cast<size_t>(record.polygonVertex)] = record.newIndex;
        }
    }
    SplitShapes(table, newCount);
    normals->SetMappingMode(YMoxLayerElement::eByVertice);
    return true;
}

// Gives each new point the full weight of the point it came from, not a share, so the copies
// follow the cluster as the original does. If point 0 is split into 0 and 4, a pair (0, 0.5) is
// joined by (4, 0.5).
void YMoxMesh::SplitClusters(const YMoxNormalSplitTable& table)
{
    const int pointCount = table.GetPointCount();
    std::vector<int> indices;
    std::vector<double> weights;
    for (int c = 0; c < GetClusterCount(); ++c) {
        YMoxCluster* cluster = GetCluster(c);
        const int pairCount = cluster->GetControlPointIndicesCount();
        const int* index = cluster->GetControlPointIndices();
        const double* weight = cluster->GetControlPointWeights();
        // New pairs go into these copies while the loop reads the cluster's own arrays up to the
        // old pairCount, so an added pair is never split again.
        indices.assign(index, index + pairCount);
        weights.assign(weight, weight + pairCount);
        int outOfRange = -1;
        for (int k = 0; k < pairCount; ++k) {
            const int i = index[k];
            // The unsigned comparison covers both ends, as a negative index turns into a value
            // above any point count.
            if (static_cast<unsigned>(i) >= static_cast<unsigned>(pointCount)) {
                outOfRange = outOfRange < 0 ? i : outOfRange;
                continue;
            }
            for (int r = table.start[static_cast<size_t>(i)] + 1; r < table.start[static_cast<size_t>(i) + 1]; ++r) {
                indices.push_back(table.records[static_cast<size_t>(r)].newIndex);
                weights.push_back(weight[k]);
            }
        }
        // A cluster that gained no pair is not written.
        if (static_cast<int>(indices.size()) != pairCount)
            (void)cluster->SetControlPoints(indices.data(), weights.data(), static_cast<int>(indices.size()));
        if (outOfRange >= 0) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "Cluster %d names control point %d, outside the %d control points: not split.", c,
                          outOfRange, pointCount);
            ReportFailure(text);
        }
    }
}

// Gives each new point the shape's own position and normal of the point it came from. The record
// normals are not used, as they belong to the mesh.
void YMoxMesh::SplitShapes(const YMoxNormalSplitTable& table, int newCount)
{
    const int pointCount = table.GetPointCount();
    for (int s = 0; s < GetShapeCount(); ++s) {
        YMoxShape* shape = GetShape(s);
        // Points and normals a shape lacked are padded alike by the resize,
        // so copying them needs no check.
        (void)shape->ResizeControlPoints(newCount);
        YMoxLayer* layer = shape->GetLayer(0);
        YMoxLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
        if (normals)
            (void)normals->ResizeDirectArray(newCount);
        else
            (void)shape->InitNormals(0); // one per control point: within the limit
        YVector4* points = shape->GetControlPoints();
        YVector4* normal = shape->GetNormals();
        for (int i = 0; i < pointCount; ++i) {
            // Starts after the group's first record, which names point i itself.
            for (int r = table.start[static_cast<size_t>(i)] + 1; r < table.start[static_cast<size_t>(i) + 1]; ++r) {
                const int to = table.records[static_cast<size_t>(r)].newIndex;
                points[to] = points[i];
                normal[to] = normal[i];
            }
        }
    }
}
