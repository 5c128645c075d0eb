// The converter's checks, mesh triangulation, node replacement, the
// transposed nurb and the patch-to-nurb conversion. Tessellation of patches
// and nurbs: YMoxGeometryConverterTessellate.cpp.
#include "geometry/surface/YMoxGeometryConverter.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <type_traits>
#include <vector>

#include "animation/YFCurve.h"
#include "geometry/YMoxCluster.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerContainer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPatch.h"
#include "geometry/YMoxShape.h"
#include "geometry/surface/YGeometryMath.h"
#include "geometry/surface/YWeightMap.h"
#include "kernel/YCompiler.h"
#include "kernel/YTime.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace {

const char* const kMessages[] = {
    "Geometry converter: no geometry given",
    "Geometry converter: the node holds no geometry of the kind converted",
    "Geometry converter: patch basis type outside 0..4",
    "Geometry converter: order outside 2..4",
    "Geometry converter: control points do not fill the U x V counts",
    "Geometry converter: fewer control points in a direction than its order",
    "Geometry converter: a shape's control points do not match its surface's",
    "Geometry converter: the patch type has no NURBS form",
    "Geometry converter: the surface evaluator refused the surface",
    "Geometry converter: the object manager made no object",
    "Geometry converter: the normals are not one per polygon vertex",
    "Geometry converter: a polygon vertex names no control point",
};
// The texts are looked up by error code, so they must stand in the order of the codes. This check
// catches a missing or surplus text but not two that are swapped.
static_assert(sizeof kMessages / sizeof kMessages[0] == YMoxGeometryConverter::eErrorCount, "one text per code");

bool IsIndexed(const YMoxLayerElement& element)
{
    return element.GetReferenceMode() == YMoxLayerElement::eIndex ||
           element.GetReferenceMode() == YMoxLayerElement::eIndexToDirect;
}

// The element when it holds one index per polygon.
template <class Element>
Element* PerPolygon(Element* element)
{
    // An element with direct reference answers null here even when it is mapped per polygon, so
    // its values go through RemapForTriangles instead of the polygon builder.
    return element && element->GetMappingMode() == YMoxLayerElement::eByPolygon && IsIndexed(*element) ? element
                                                                                                         : nullptr;
}

// The index of the polygon in a per-polygon element, 0 without one or past
// its index array.
int PolygonIndex(const YMoxLayerElement* element, int polygon)
{
    // Only the upper end is checked, so polygon must not be negative. A stored index is passed on
    // as it is, -1 included.
    return element && polygon < element->GetIndexCount() ? element->GetIndexAt(polygon) : 0;
}

// Curves are released through YFCurve::Destroy, so a plain delete must not be used on the clones
// held here.
struct CurveDestroyer {
    void operator()(YFCurve* curve) const { YFCurve::Destroy(curve); }
};
using HeldCurve = std::unique_ptr<YFCurve, CurveDestroyer>;

// The normals of the first layer holding normals, or null.
YMoxLayerElementNormal* FirstNormals(const YMoxGeometryBase& geometry)
{
    const YMoxLayer* layer = geometry.GetLayerByType(0, YMoxLayerElement::eNormal);
    return layer ? layer->GetNormals() : nullptr;
}

// An element mapped per control point gets the values (direct reference)
// or indices of the points the polygon vertices name, one per polygon
// vertex; entries its array lacks become T().
template <class Element>
void ExpandElement(Element* element, const int* entries, int corners)
{
    if (!element || element->GetMappingMode() != YMoxLayerElement::eByVertice)
        return;
    // One generic lambda serves both direct values and indices. With entries 2, 0, 2 the array a,
    // b, c becomes c, a, c. The cast to size_t turns a negative entry into a huge number, which
    // the size test then rejects.
    const auto expanded = [entries, corners](const auto& from) {
        std::decay_t<decltype(from)> to(static_cast<size_t>(corners));
        for (int k = 0; k < corners; ++k)
            if (static_cast<size_t>(entries[k]) < from.size())
                to[static_cast<size_t>(k)] = from[static_cast<size_t>(entries[k])];
        return to;
    };
    if (element->GetReferenceMode() == YMoxLayerElement::eDirect) {
        element->TakeDirectArray(expanded(element->GetDirectArray()));
    } else {
        // With indices, only the index array grows to one per polygon vertex; the direct values
        // they refer to stay as they are.
        const std::vector<int> indices = expanded(element->GetIndexArray());
        (void)element->SetIndexArray(indices.data(), corners);
    }
}

// The points become one per polygon vertex (the point each names, checked
// by the caller), and so do the other per-point layer values; the first
// normals, one per polygon vertex, become one per point.
void ExpandControlPoints(YMoxGeometryBase& geometry, const int* entries, int corners, std::vector<YVector4>& scratch)
{
    // The new points are gathered in scratch first, since the geometry's own array is still being
    // read while they are collected. The caller passes the same vector for every shape and the
    // mesh, so its memory is reused.
    scratch.resize(static_cast<size_t>(corners));
    const YVector4* points = geometry.GetControlPoints();
    for (int k = 0; k < corners; ++k)
        scratch[static_cast<size_t>(k)] = points[entries[k]];
    (void)geometry.SetControlPoints(scratch.data(), corners);
    // Fetched once and used without a null check at the end, so the caller must have made sure
    // that the geometry has normals.
    YMoxLayerElementNormal* firstNormals = FirstNormals(geometry);
    for (int l = 0; l < geometry.GetLayerCount(); ++l) {
        YMoxLayer& layer = *geometry.GetLayer(l);
        // The first normals already have one value per polygon vertex, so expanding them by point
        // would scramble them. They need only the new mapping mode below.
        if (layer.GetNormals() != firstNormals)
            ExpandElement(layer.GetNormals(), entries, corners);
        ExpandElement(layer.GetMaterials(), entries, corners);
        ExpandElement(layer.GetTextures(), entries, corners);
        ExpandElement(layer.GetPolygonGroups(), entries, corners);
        ExpandElement(layer.GetUVs(), entries, corners);
        ExpandElement(layer.GetVertexColors(), entries, corners);
    }
    // Point k now belongs to polygon vertex k alone, so the k-th normal fits the k-th point
    // without moving any value.
    firstNormals->SetMappingMode(YMoxLayerElement::eByVertice);
}

// to[c * v + r] = from[r * u + c] for the u x v grid; false for a null grid.
bool TransposeGrid(const YVector4* from, YVector4* to, int u, int v)
{
    if (!from || !to)
        return false;
    // For u = 3 and v = 2 the grid 0 1 2 / 3 4 5 is written as 0 3 1 4 2 5. The two arrays must
    // not overlap, because an entry could be overwritten before it is read.
    for (int r = 0; r < v; ++r)
        for (int c = 0; c < u; ++c)
            to[static_cast<size_t>(c) * v + r] = from[static_cast<size_t>(r) * u + c];
    return true;
}

// The values of a per-polygon (perCorner false) or per-polygon-vertex
// array of the source mesh, rearranged for its triangles in the order
// TriangulateMesh makes them: one per triangle, or one per triangle corner.
// Entries the array lacks become missing.
template <class T>
std::vector<T> ForTriangles(const std::vector<T>& from, const YMoxMesh& source, bool perCorner, int64_t triangles,
                            std::vector<int32_t>& corners, const T& missing)
{
    // Short arrays are tolerated: a position past the end reads as missing, so the result still
    // has the full length for the triangles.
    const auto at = [&](int i) { return static_cast<size_t>(i) < from.size() ? from[static_cast<size_t>(i)] : missing; };
    std::vector<T> to;
    to.reserve(static_cast<size_t>(perCorner ? 3 * triangles : triangles));
    // This walk must visit and skip polygons exactly as the building loop of TriangulateMesh does,
    // or the values would land on the wrong triangles. The corners buffer must already hold the
    // indices of the largest polygon.
    for (int p = 0; p < source.GetPolygonCount(); ++p) {
        const int n = source.GetPolygonSize(p);
        if (n < 3)
            continue;
        const int first = source.GetPolygonVertexIndex(p);
        TriangulatePolygonIndices(corners.data(), n);
        // A quad whose vertices start at entry 4 yields the corner values 4, 5, 6, 6, 7, 4. Per
        // polygon, only every third index adds a value, so the same quad's value is written twice,
        // once per triangle.
        for (int k = 0; k < TriangulatedIndexCount(n); ++k)
            if (perCorner)
                to.push_back(at(first + corners[static_cast<size_t>(k)]));
            else if (k % 3 == 0)
                to.push_back(at(p));
    }
    return to;
}

// The copy of an element mapped per polygon or per polygon vertex gets
// the source element's values (direct reference) or indices rearranged
// for the triangles; an index the source lacks becomes -1 (no value).
template <class Element>
void RemapForTriangles(Element* element, const Element* from, const YMoxMesh& source, int64_t triangles,
                       std::vector<int32_t>& corners)
{
    if (!element || !from)
        return;
    // Elements mapped in other ways are left alone. Those mapped per control point still fit,
    // because triangulation reuses the source's points and adds none.
    const int mapping = from->GetMappingMode();
    if (mapping != YMoxLayerElement::eByPolygon && mapping != YMoxLayerElement::eByPolygonVertex)
        return;
    const bool perCorner = mapping == YMoxLayerElement::eByPolygonVertex;
    if (from->GetReferenceMode() == YMoxLayerElement::eDirect)
        element->TakeDirectArray(
            ForTriangles(from->GetDirectArray(), source, perCorner, triangles, corners, typename Element::Value()));
    else
        element->TakeIndexArray(ForTriangles(from->GetIndexArray(), source, perCorner, triangles, corners, -1));
}

// Every per-polygon and per-polygon-vertex element of the layers, except
// the layer-0 material and texture indices the polygon builder rebuilt
// (rebuiltLayer0).
void RemapLayersForTriangles(YMoxLayerContainer& container, const YMoxLayerContainer& copied, const YMoxMesh& source,
                             bool rebuiltLayer0, int64_t triangles, std::vector<int32_t>& corners)
{
    // Both containers are walked in step, and layers that only one of them has are skipped.
    for (int l = 0; l < container.GetLayerCount() && l < copied.GetLayerCount(); ++l) {
        YMoxLayer& layer = *container.GetLayer(l);
        const YMoxLayer& from = *copied.GetLayer(l);
        // Skipping holds only for what the builder has recorded: indexed per-polygon materials and
        // textures of layer 0. Remapping those would do the work twice, while a direct or
        // per-corner element in the same layer still needs it.
        const bool rebuilt = rebuiltLayer0 && l == 0;
        RemapForTriangles(layer.GetNormals(), from.GetNormals(), source, triangles, corners);
        if (!rebuilt || !PerPolygon(from.GetMaterials()))
            RemapForTriangles(layer.GetMaterials(), from.GetMaterials(), source, triangles, corners);
        if (!rebuilt || !PerPolygon(from.GetTextures()))
            RemapForTriangles(layer.GetTextures(), from.GetTextures(), source, triangles, corners);
        RemapForTriangles(layer.GetPolygonGroups(), from.GetPolygonGroups(), source, triangles, corners);
        RemapForTriangles(layer.GetUVs(), from.GetUVs(), source, triangles, corners);
        RemapForTriangles(layer.GetVertexColors(), from.GetVertexColors(), source, triangles, corners);
    }
}

// A copied element mapped per control point gets its values (direct
// reference) or indices transposed as the u x v grid; an array of another
// length stays as it is.
template <class Element>
void TransposeElement(Element* element, int u, int v)
{
    if (!element || element->GetMappingMode() != YMoxLayerElement::eByVertice)
        return;
    // Same rearrangement as TransposeGrid, but for any value type. It starts from a copy, so that
    // the target has the right length and the source is still intact while it is read.
    const auto transposed = [u, v](const auto& from) {
        auto to = from;
        for (int r = 0; r < v; ++r)
            for (int c = 0; c < u; ++c)
                to[static_cast<size_t>(c) * v + r] = from[static_cast<size_t>(r) * u + c];
        return to;
    };
    // The length is compared with u x v first, because the lambda indexes the whole grid without
    // further checks.
    const size_t points = static_cast<size_t>(u) * v;
    if (element->GetReferenceMode() == YMoxLayerElement::eDirect) {
        if (element->GetDirectArray().size() == points)
            element->TakeDirectArray(transposed(element->GetDirectArray()));
    } else if (element->GetIndexArray().size() == points) {
        const std::vector<int> indices = transposed(element->GetIndexArray());
        (void)element->SetIndexArray(indices.data(), static_cast<int>(indices.size()));
    }
}

// Every per-control-point element of the layers, transposed.
void TransposeLayers(YMoxLayerContainer& container, int u, int v)
{
    for (int l = 0; l < container.GetLayerCount(); ++l) {
        YMoxLayer& layer = *container.GetLayer(l);
        TransposeElement(layer.GetNormals(), u, v);
        TransposeElement(layer.GetMaterials(), u, v);
        TransposeElement(layer.GetTextures(), u, v);
        TransposeElement(layer.GetPolygonGroups(), u, v);
        TransposeElement(layer.GetUVs(), u, v);
        TransposeElement(layer.GetVertexColors(), u, v);
    }
}

} // namespace

YMoxGeometryConverter::YMoxGeometryConverter(YMoxObjectManager* manager)
    : mManager(manager), mError(kMessages, eErrorCount)
{
}

YMoxGeometryConverter::~YMoxGeometryConverter() = default;

// --- checks ----------------------------------------------------------------------------------------------

YMoxGeometryConverter::Failure YMoxGeometryConverter::Fail(int code, const char* format, ...)
{
    // Messages longer than 255 characters are cut off; vsnprintf still ends them with a null.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    mError.SetLastError(code, text);
    // The empty Failure is returned from functions that answer a bool as well as from those that
    // answer a pointer, so one statement records the error and gives false or null.
    return {};
}

bool YMoxGeometryConverter::CheckGrid(YMoxGeometry& source, const char* kind, int32_t countU, int32_t countV,
                                      int32_t orderU, int32_t orderV)
{
    // The checks run from cheap to costly and stop at the first that fails, so the recorded error
    // names only that one. Nothing in the source is changed.
    if (orderU < 2 || orderU > 4 || orderV < 2 || orderV > 4)
        return Fail(eErrorOrder, "Geometry converter: %s orders %d x %d, outside 2..4.", kind, orderU, orderV);
    // Multiplied in 64 bits, since 65536 x 65536 would overflow 32 bits and could not be compared
    // with the real point count.
    const int64_t points = int64_t(countU) * countV;
    // Counts below 1 are refused on their own, because two negative ones could multiply to a
    // matching number: -2 x -3 is 6.
    if (countU < 1 || countV < 1 || points != source.GetControlPointsCount())
        return Fail(eErrorCounts, "Geometry converter: %s counts %d x %d, but %d control points.", kind, countU,
                    countV, source.GetControlPointsCount());
    // A cubic direction, order 4, needs at least four control points; three are refused here.
    if (countU < orderU || countV < orderV)
        return Fail(eErrorCountBelowOrder, "Geometry converter: %s counts %d x %d below the orders %d x %d.", kind,
                    countU, countV, orderU, orderV);
    // A shape replaces the surface's points one for one, so each must have exactly as many.
    for (int i = 0; i < source.GetShapeCount(); ++i)
        if (source.GetShape(i)->GetControlPointsCount() != points)
            return Fail(eErrorShapeSize, "Geometry converter: %s shape %d has %d control points, not %lld.", kind, i,
                        source.GetShape(i)->GetControlPointsCount(), static_cast<long long>(points));
    return true;
}

// --- mesh triangulation -------------------------------------------------------------------------------

YMoxMesh* YMoxGeometryConverter::NewMesh()
{
    // Without a manager the cast gets null and gives null, so that case and a failed creation end
    // in the same error.
    auto* mesh = dynamic_cast<YMoxMesh*>(mManager ? mManager->CreateMesh() : nullptr);
    if (!mesh)
        (void)Fail(eErrorCreate, "Geometry converter: the object manager made no mesh.");
    return mesh;
}

// Null is accepted and does nothing. For an actual attribute the manager is used unchecked, so
// callers must have one.
void YMoxGeometryConverter::DestroyAttribute(YMoxNodeAttribute* attribute)
{
    if (attribute)
        (void)mManager->DestroyNodeAttribute(attribute);
}

// Builds a new mesh and leaves the source as it was. Geometry, layers and shapes are copied first,
// then the triangles are added polygon by polygon, and last the copied per-polygon and per-corner
// values are rearranged to match. Polygons with fewer than three vertices are dropped.
YMoxMesh* YMoxGeometryConverter::TriangulateMesh(YMoxMesh* mesh)
{
    mError.ClearLastError();
    if (!mesh)
        return Fail(eErrorNull, "Geometry converter: no mesh to triangulate.");
    YMoxMesh* result = NewMesh();
    if (!result)
        return nullptr;
    result->CopyGeometry(*mesh);

    // The material and texture indices the builder records for the
    // triangles start empty; the corners' UV indices, like every other
    // per-corner value, are made from the source's once the triangles are.
    const YMoxLayer* sourceLayer = mesh->GetLayer(0);
    // Taken from the source, not from the copy, because the copy's index arrays are emptied next
    // and the loop below still has to read the old indices.
    const YMoxLayerElement* materials = sourceLayer ? PerPolygon(sourceLayer->GetMaterials()) : nullptr;
    const YMoxLayerElement* textures = sourceLayer ? PerPolygon(sourceLayer->GetTextures()) : nullptr;
    if (const YMoxLayer* layer = result->GetLayer(0)) {
        if (YMoxLayerElement* element = PerPolygon(layer->GetMaterials()))
            element->ClearIndexArray();
        if (YMoxLayerElement* element = PerPolygon(layer->GetTextures()))
            element->ClearIndexArray();
        YMoxLayerElementUV* uvs = layer->GetUVs();
        if (uvs && uvs->GetMappingMode() == YMoxLayerElement::eByPolygonVertex && IsIndexed(*uvs))
            uvs->ClearIndexArray();    // replaced: nothing to keep while the polygons are reserved
    }

    // Counted in 64 bits because the sum over all polygons, times three, can exceed an int.
    int64_t triangles = 0;
    int32_t largest = 0;
    for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
        const int n = mesh->GetPolygonSize(p);
        if (n >= 3) {
            triangles += n - 2;
            largest = std::max(largest, n);
        }
    }
    // Only room: a count past the limit reserves none, and building grows.
    (void)result->ReservePolygons(static_cast<int>(std::min<int64_t>(triangles, INT32_MAX / 3)),
                            static_cast<int>(std::min<int64_t>(3 * triangles, INT32_MAX)));
    // One polygon's triangles, sized for the largest polygon.
    std::vector<int32_t> corners(static_cast<size_t>(TriangulatedIndexCount(std::max(largest, 3))));

    const int* entries = mesh->GetPolygonVertices();
    for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
        const int n = mesh->GetPolygonSize(p);
        if (n < 3)
            continue;
        // The triangulation numbers a polygon's vertices from 0, so this offset turns those
        // numbers into positions in the mesh's vertex array.
        const int first = mesh->GetPolygonVertexIndex(p);
        const int material = PolygonIndex(materials, p);
        const int texture = PolygonIndex(textures, p);
        TriangulatePolygonIndices(corners.data(), n);
        for (int k = 0; k < TriangulatedIndexCount(n); ++k) {
            // Every third index opens a new triangle, which takes over the material and texture of
            // its polygon. A pentagon gives nine indices and so three triangles with the same two
            // values.
            if (k % 3 == 0)
                result->BeginPolygon(material, texture, -1);
            const int corner = corners[static_cast<size_t>(k)];
            (void)result->AddPolygon(entries[first + corner]);
        }
    }
    // The other copied per-polygon and per-corner values follow the triangles.
    RemapLayersForTriangles(*result, *mesh, *mesh, true, triangles, corners);
    // The shapes' per-polygon and per-corner values are laid out by the source mesh's polygons, so
    // the mesh is passed as source for them too. The flag is false because the builder recorded
    // indices in the mesh's own layer 0 only.
    for (int i = 0; i < result->GetShapeCount() && i < mesh->GetShapeCount(); ++i)
        RemapLayersForTriangles(*result->GetShape(i), *mesh->GetShape(i), *mesh, false, triangles, corners);
    return result;
}

// --- replacing a node's geometry -------------------------------------------------------------------------

void YMoxGeometryConverter::ReplaceAttribute(YMoxNode& node, YMoxGeometry& old, YMoxGeometry& fresh)
{
    // held[(take - 1) * shapes + shape], for the takes after the default one.
    const int shapes = old.GetShapeCount();
    const int takes = node.GetTakeNodeCount();
    // The maximum keeps the size from going negative for a node without takes. With three takes
    // and two shapes there are four slots, and take 2, shape 1 uses slot (2 - 1) * 2 + 1 = 3.
    std::vector<HeldCurve> held(static_cast<size_t>(std::max(takes - 1, 0)) * shapes);
    // The shape curves are cloned over all time while the old geometry is still on the node, so
    // that the copies outlast it.
    for (int t = 1; t < takes; ++t)
        for (int s = 0; s < shapes; ++s)
            if (const YFCurve* curve = old.GetShapeChannel(node.GetTakeNode(t), s))
                held[static_cast<size_t>(t - 1) * shapes + s].reset(
                    curve->Clone(YTime(YTime::kMinusInfinite), YTime(YTime::kInfinite)));

    // The swap must come before the curves are written back, since the new channels are looked up
    // with the node's takes. The old attribute is handed back and destroyed only at the very end.
    YMoxNodeAttribute* replaced = node.SetNodeAttribute(&fresh);
    for (int t = 1; t < takes; ++t)
        for (int s = 0; s < shapes && s < fresh.GetShapeCount(); ++s) {
            // A slot is empty where the old geometry had no curve, and then the new channel is
            // left untouched.
            const HeldCurve& copy = held[static_cast<size_t>(t - 1) * shapes + s];
            YFCurve* channel = copy ? fresh.GetShapeChannel(node.GetTakeNode(t), s) : nullptr;
            if (channel)
                channel->CopyFrom(*copy, true);
        }
    DestroyAttribute(replaced);
}

bool YMoxGeometryConverter::TriangulateInPlace(YMoxNode* node)
{
    mError.ClearLastError();
    // A null node gives a null attribute, which fails all three casts and ends in the same error
    // as a node with another kind of attribute.
    YMoxNodeAttribute* attribute = node ? node->GetGeometry() : nullptr;
    YMoxMesh* result = nullptr;
    if (auto* mesh = dynamic_cast<YMoxMesh*>(attribute))
        result = TriangulateMesh(mesh);
    else if (auto* patch = dynamic_cast<YMoxPatch*>(attribute))
        result = TriangulatePatch(patch);
    else if (auto* nurb = dynamic_cast<YMoxNurb*>(attribute))
        result = TriangulateNurb(nurb);
    else
        return Fail(eErrorNotGeometry, "Geometry converter: the node holds no mesh, patch or nurb to triangulate.");
    // The node is still unchanged here, and the error recorded by the triangulation is kept for
    // the caller.
    if (!result)
        return false;
    // Mesh, patch and nurb are all geometries, so once one of the casts above has matched, this
    // one cannot give null.
    ReplaceAttribute(*node, *dynamic_cast<YMoxGeometry*>(attribute), *result);
    return true;
}

bool YMoxGeometryConverter::ConvertPatchToNurbInPlace(YMoxNode* node)
{
    mError.ClearLastError();
    auto* patch = dynamic_cast<YMoxPatch*>(node ? node->GetNodeAttribute() : nullptr);
    if (!patch)
        return Fail(eErrorNotGeometry, "Geometry converter: the node holds no patch to convert.");
    YMoxNurb* nurb = PatchToNurb(patch);
    // PatchToNurb has already recorded the reason, and the node keeps its patch.
    if (!nurb)
        return false;
    ReplaceAttribute(*node, *patch, *nurb);
    return true;
}

// --- one control point per polygon vertex ----------------------------------------------------------------

bool YMoxGeometryConverter::SplitMeshPerPolygonVertex(YMoxMesh* mesh)
{
    // Gives every polygon vertex a control point of its own. All checks come before the first
    // change, so a failure leaves the mesh as it was. For two triangles with vertices 0, 1, 2 and
    // 2, 1, 3 the four points become six and the vertices become 0 to 5.
    mError.ClearLastError();
    if (!mesh)
        return Fail(eErrorNull, "Geometry converter: no mesh to split.");
    if (!mManager)
        return Fail(eErrorCreate, "Geometry converter: no object manager to make the new clusters.");
    const int corners = mesh->GetPolygonVertexCount();
    const int points = mesh->GetControlPointsCount();
    const YMoxLayerElementNormal* normals = FirstNormals(*mesh);
    if (!normals || normals->GetDirectCount() != corners)
        return Fail(eErrorNormalCount, "Geometry converter: the mesh has %d normals for %d polygon vertices.",
                    normals ? normals->GetDirectCount() : 0, corners);
    // Shapes need matching normals as well, because ExpandControlPoints uses each geometry's first
    // normals without checking for null.
    for (int i = 0; i < mesh->GetShapeCount(); ++i) {
        const YMoxShape* shape = mesh->GetShape(i);
        const YMoxLayerElementNormal* shapeNormals = FirstNormals(*shape);
        if (shape->GetControlPointsCount() != points || !shapeNormals || shapeNormals->GetDirectCount() != corners)
            return Fail(eErrorShapeSize,
                        "Geometry converter: mesh shape %d has %d control points and %d normals, not %d and %d.", i,
                        shape->GetControlPointsCount(), shapeNormals ? shapeNormals->GetDirectCount() : 0, points,
                        corners);
    }
    const int* entries = mesh->GetPolygonVertices();
    // These entries index the point arrays directly later on, so a single one out of range stops
    // the split.
    for (int k = 0; k < corners; ++k)
        if (entries[k] < 0 || entries[k] >= points)
            return Fail(eErrorPolygonVertex, "Geometry converter: polygon vertex %d names control point %d of %d.", k,
                        entries[k], points);

    // The clusters go through a map from old point to new point.
    std::vector<YMoxCluster*> clusters;
    // The pointers are kept before the clusters are taken off the mesh, because the old clusters
    // are still needed as input for the new ones.
    for (int i = 0; i < mesh->GetClusterCount(); ++i)
        clusters.push_back(mesh->GetCluster(i));
    mesh->RemoveAllClusters();
    if (!clusters.empty()) {
        YWeightMap map(points, corners);
        // Each old point is linked at full weight to every polygon vertex that names it. A point
        // named by vertices 2 and 9 gets two entries, so both of its new points follow it.
        for (int k = 0; k < corners; ++k)
            (void)map.Add(entries[k], k, 1.0);
        ConvertClusters(clusters, *mesh, map);
        // The old clusters may go only now that ConvertClusters has read them.
        for (YMoxCluster* cluster : clusters)
            (void)mManager->DestroyCluster(cluster);
    }
    std::vector<YVector4> scratch;
    for (int i = 0; i < mesh->GetShapeCount(); ++i)
        ExpandControlPoints(*mesh->GetShape(i), entries, corners, scratch);
    ExpandControlPoints(*mesh, entries, corners, scratch);
    // Renumbering comes last, because everything above still needs the old point numbers in
    // entries. It also needs the enlarged point array, since k can be beyond the old point count.
    for (int k = 0; k < corners; ++k)
        (void)mesh->SetPolygonVertexAt(k, k);
    return true;
}

// --- the transposed nurb -----------------------------------------------------------------------------------

YMoxNurb* YMoxGeometryConverter::FlipNurb(YMoxNurb* nurb, bool flipUV, bool flipLinks)
{
    // Works on a new nurb and leaves the source alone. The two flags are independent: flipUV
    // exchanges the directions of the surface, flipLinks renumbers the points in the clusters, and
    // with neither the result is a plain copy.
    mError.ClearLastError();
    if (!nurb)
        return Fail(eErrorNull, "Geometry converter: no nurb to flip.");
    const int u = nurb->GetUCount(), v = nurb->GetVCount();
    // Compared in 64 bits. Once it passes, u * v equals a count held in an int, so the plain int
    // products further down cannot overflow.
    if ((flipUV || flipLinks) && int64_t(u) * v != nurb->GetControlPointsCount())
        return Fail(eErrorCounts, "Geometry converter: nurb counts %d x %d, but %d control points.", u, v,
                    nurb->GetControlPointsCount());
    // Checked before any object is made, so a bad shape leaves no half-built nurb behind.
    if (flipUV)
        for (int i = 0; i < nurb->GetShapeCount(); ++i)
            if (nurb->GetShape(i)->GetControlPointsCount() != u * v)
                return Fail(eErrorShapeSize, "Geometry converter: nurb shape %d has %d control points, not %d.", i,
                            nurb->GetShape(i)->GetControlPointsCount(), u * v);
    auto* result = dynamic_cast<YMoxNurb*>(mManager ? mManager->CreateNurb() : nullptr);
    if (!result)
        return Fail(eErrorCreate, "Geometry converter: the object manager made no nurb.");
    result->Copy(*nurb);

    if (flipUV) {
        // These settings are saved and put back because Reset runs on the copy in between.
        const bool flipFlags[2] = {result->GetApplyFlipUV(), result->GetApplyFlipLinks()};
        const int display = result->GetSurfaceMode();
        result->Reset();
        result->SetApplyFlipUV(flipFlags[0]);
        result->SetApplyFlipLinks(flipFlags[1]);
        result->SetSurfaceMode(display);
        // From here on every U argument receives the source's V value and the other way round,
        // while u and v keep meaning the source's counts. Orders and counts are set before the
        // knots and multiplicities that depend on them.
        result->SetStep(nurb->GetVStep(), nurb->GetUStep());
        // The source's values passed these setters once, exchanged they pass again.
        (void)result->SetOrder(nurb->GetVOrder(), nurb->GetUOrder());
        (void)result->InitControlPoints(v, nurb->GetVForm(), u, nurb->GetUForm());
        (void)result->SetUKnotVector(nurb->GetVKnotVector(), nurb->GetVKnotCount());
        (void)result->SetVKnotVector(nurb->GetUKnotVector(), nurb->GetUKnotCount());
        (void)result->SetUMultiplicityVector(nurb->GetVMultiplicityVector(), v);
        (void)result->SetVMultiplicityVector(nurb->GetUMultiplicityVector(), u);
        (void)TransposeGrid(nurb->GetControlPoints(), result->GetControlPoints(), u, v);
        TransposeLayers(*result, u, v);
        std::vector<YVector4> scratch;
        for (int i = 0; i < result->GetShapeCount(); ++i) {
            YMoxShape* shape = result->GetShape(i);
            // The surface's points could be read from the untouched source, but a shape is
            // transposed within its own array, so its old points have to be copied aside first.
            scratch.assign(shape->GetControlPoints(), shape->GetControlPoints() + u * v);
            (void)TransposeGrid(scratch.data(), shape->GetControlPoints(), u, v);
            TransposeLayers(*shape, u, v);
        }
    }
    if (flipLinks) {
        std::vector<int> indices;
        for (int i = 0; i < result->GetClusterCount(); ++i) {
            YMoxCluster* cluster = result->GetCluster(i);
            const int count = cluster->GetControlPointIndicesCount();
            // An empty cluster has nothing to renumber, and skipping it avoids building ranges
            // from arrays that may not exist.
            if (count == 0)
                continue;
            indices.assign(cluster->GetControlPointIndices(), cluster->GetControlPointIndices() + count);
            // k / u is the old row and k % u the old column, so the new number is the one
            // TransposeGrid writes to. With u = 3 and v = 2, point 1 becomes 2 and point 3 becomes
            // 1. Indices outside the grid are kept as they are.
            for (int& k : indices)
                if (k >= 0 && k < u * v)
                    k = k / u + v * (k % u);
            // The weights are not changed, but they are copied out because SetControlPoints would
            // otherwise be given a pointer into the very cluster it is writing.
            const std::vector<double> weights(cluster->GetControlPointWeights(),
                                              cluster->GetControlPointWeights() + count);
            (void)cluster->SetControlPoints(indices.data(), weights.data(), count);
        }
    }
    return result;
}

// --- patch to nurb ------------------------------------------------------------------------------------------

namespace {

// Order and form of a patch direction of a type with a NURBS form.
void NurbsForm(int type, bool closed, int& order, int& form)
{
    // Any type other than linear gets order 4, so the caller must already have refused types
    // without a NURBS form.
    order = type == YMoxPatch::eLinear ? 2 : 4;
    // Only a B-spline becomes periodic when closed. A closed linear direction gets the closed
    // form, and a closed Bezier one stays open.
    form = !closed ? YMoxNurb::eOpen
                   : (type == YMoxPatch::eBSpline ? YMoxNurb::ePeriodic
                                                  : (type == YMoxPatch::eLinear ? YMoxNurb::eClosed : YMoxNurb::eOpen));
}

// The knot vector of count entries of a patch type (class comment).
void FillKnots(double* knots, int count, int type)
{
    // Filled in ascending order, because the end values are derived from earlier entries. Six
    // linear knots are 0 0 1 2 3 3. Eleven Bezier knots are 0 0 0 0 1 1 1 2 2 2 2, which describes
    // two cubic segments over seven points.
    for (int k = 0; k < count; ++k) {
        if (type == YMoxPatch::eBSpline)
            knots[k] = k;
        else if (type == YMoxPatch::eLinear)
            knots[k] = k == 0 ? 0.0 : (k == count - 1 ? knots[k - 1] : k - 1);
        else    // Bezier: 0 four times, interior values three times, the last four times
            knots[k] = k < 4 ? 0.0 : (k >= count - 4 ? knots[count - 5] + 1 : (k - 4) / 3 + 1);
    }
}

} // namespace

YMoxNurb* YMoxGeometryConverter::PatchToNurb(YMoxPatch* patch)
{
    mError.ClearLastError();
    if (!patch)
        return Fail(eErrorNull, "Geometry converter: no patch to convert.");
    // Both types are tested before NurbsForm is called, since that function would give an
    // unsuitable type order 4 without complaint.
    const int types[2] = {patch->GetUType(), patch->GetVType()};
    for (int type : types)
        if (type != YMoxPatch::eBezier && type != YMoxPatch::eBSpline && type != YMoxPatch::eLinear)
            return Fail(eErrorNoNurbsForm,
                        "Geometry converter: patch type %d has no NURBS form (Bezier, BSpline or Linear only).", type);
    int orders[2], forms[2];
    NurbsForm(types[0], patch->GetUClosed(), orders[0], forms[0]);
    NurbsForm(types[1], patch->GetVClosed(), orders[1], forms[1]);
    // CheckGrid records its own error, so null is enough here. It runs before the nurb is made,
    // which leaves nothing to clean up on failure.
    if (!CheckGrid(*patch, "patch", patch->GetUCount(), patch->GetVCount(), orders[0], orders[1]))
        return nullptr;

    auto* nurb = dynamic_cast<YMoxNurb*>(mManager ? mManager->CreateNurb() : nullptr);
    if (!nurb)
        return Fail(eErrorCreate, "Geometry converter: the object manager made no nurb.");
    (void)nurb->SetOrder(orders[0], orders[1]);
    (void)nurb->InitControlPoints(patch->GetUCount(), forms[0], patch->GetVCount(), forms[1]);
    nurb->SetStep(patch->GetUStep(), patch->GetVStep());
    nurb->CopyGeometry(*patch);
    // The knots are written straight into the nurb's own arrays, so this must follow the calls
    // that set its orders and counts.
    FillKnots(nurb->GetUKnotVector(), nurb->GetUKnotCount(), types[0]);
    FillKnots(nurb->GetVKnotVector(), nurb->GetVKnotCount(), types[1]);
    YVector4* points = nurb->GetControlPoints();
    // Equal weights make the surface non-rational, so whatever the patch held in w is overwritten.
    for (int i = 0; i < nurb->GetControlPointsCount(); ++i)
        points[i].w = 1.0;
    // Shapes of a surface whose weights were never set would weigh 0.
    for (int s = 0; s < nurb->GetShapeCount(); ++s) {
        YMoxShape* shape = nurb->GetShape(s);
        YVector4* shapePoints = shape->GetControlPoints();
        // Unlike the surface's points, a shape's positive weights are kept: 0.5 stays 0.5, while 0
        // and -1 become 1. Written as a negated comparison, the test also catches NaN.
        for (int i = 0; i < shape->GetControlPointsCount(); ++i)
            if (!(shapePoints[i].w > 0.0))
                shapePoints[i].w = 1.0;
        // The w of the shape's first normals follows the same rule; a shape without normals skips
        // the loop.
        const YMoxLayer* layer = shape->GetLayerByType(0, YMoxLayerElement::eNormal);
        YMoxLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
        for (int i = 0; normals && i < normals->GetDirectCount(); ++i)
            if (!(normals->GetDirectData()[i].w > 0.0))
                normals->GetDirectData()[i].w = 1.0;
    }
    return nurb;
}
