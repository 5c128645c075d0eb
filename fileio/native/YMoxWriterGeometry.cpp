// The geometry steps both native writers share.
#include "fileio/native/YMoxWriterGeometry.h"

#include <cmath>

#include "fileio/native/YMoxFileSchema.h"
#include "geometry/YMoxGeometry.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPatch.h"
#include "geometry/YMoxShape.h"
#include "geometry/surface/YMoxGeometryConverter.h"
#include "scene/YMoxObjectManager.h"

using namespace moxschema;

namespace moxgeometrywriter {

namespace {

// The weight a rational surface gives a point: its w when that is a
// positive number, else 1 (points whose weights were never set hold 0).
double PointWeight(const YVector4& p) { return std::isfinite(p.w) && p.w > 0.0 ? p.w : 1.0; }

// How a surface is drawn: its display mode and its steps along u and v.
void WriteSurfaceDisplay(YMoxFieldFile& file, int mode, int uStep, int vStep)
{
    const int32_t values[] = {mode, uStep, vStep};
    file.WriteFieldArray(geometry::kSurfaceDisplay, values, 3);
}

// Whether a polygon lies within the polygon-vertex array and each of its
// entries names a control point.
bool IsWritablePolygon(const int* entries, int entryCount, int first, int size, int pointCount)
{
    if (size <= 0 || first < 0 || first > entryCount - size)
        return false;
    for (int k = first; k < first + size; ++k)
        if (entries[k] < 0 || entries[k] >= pointCount)
            return false;
    return true;
}

// The normals of the first layer holding normals when they are one per
// control point ("ByVertice", "Direct", as many as the points); else null.
const YMoxLayerElementNormal* NormalsPerPoint(const YMoxGeometryBase& geometry)
{
    const YMoxLayer* layer = geometry.GetLayerByType(0, YMoxLayerElement::eNormal);
    const YMoxLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
    if (!normals || normals->GetMappingMode() != YMoxLayerElement::eByVertice ||
        normals->GetReferenceMode() != YMoxLayerElement::eDirect ||
        normals->GetDirectCount() != geometry.GetControlPointsCount())
        return nullptr;
    return normals;
}

} // namespace

void WriteIntArray(YMoxFieldFile& file, const char* name, const int* values, int count)
{
    WriteInts(file, name, count, [values](int i) { return values[i]; });
}

void WriteIntPair(YMoxFieldFile& file, const char* name, int first, int second)
{
    const int32_t values[] = {first, second};
    file.WriteFieldArray(name, values, 2);
}

void WritePoints(YMoxFieldFile& file, const char* name, const YMoxGeometry& geometry, bool withWeights)
{
    const Pivot pivot(geometry.GetPivot());
    const YVector4* points = geometry.GetControlPoints();
    const int count = geometry.GetControlPointsCount();
    if (withWeights) {
        WriteDoubleRecords<4>(file, name, count, [&](int i, int c) {
            return c < 3 ? pivot.Point(points[i], c) : PointWeight(points[i]);
        });
        return;
    }
    WriteDoubleRecords<3>(file, name, count, [&](int i, int c) { return pivot.Point(points[i], c); });
}

void NoteKeptPolygons(const YMoxMesh& mesh, KeptPolygons& kept)
{
    const int* entries = mesh.GetPolygonVertices();
    const int entryCount = mesh.GetPolygonVertexCount();
    const int pointCount = mesh.GetControlPointsCount();
    kept.Clear();
    for (int p = 0; p < mesh.GetPolygonCount() && !kept.leftOut; ++p)
        kept.leftOut = !IsWritablePolygon(entries, entryCount, mesh.GetPolygonVertexIndex(p), mesh.GetPolygonSize(p),
                                          pointCount);
    if (!kept.leftOut)
        return;
    for (int p = 0; p < mesh.GetPolygonCount(); ++p) {
        const int first = mesh.GetPolygonVertexIndex(p);
        const int size = mesh.GetPolygonSize(p);
        if (!IsWritablePolygon(entries, entryCount, first, size, pointCount))
            continue;
        kept.polygons.push_back(p);
        for (int k = first; k < first + size; ++k)
            kept.polygonVertices.push_back(k);
    }
}

void WritePolygonVertexIndex(YMoxFieldFile& file, const YMoxMesh& mesh)
{
    const int* entries = mesh.GetPolygonVertices();
    const int entryCount = mesh.GetPolygonVertexCount();
    const int pointCount = mesh.GetControlPointsCount();
    file.FieldWriteBegin(geometry::kPolygonVertexIndex);
    {
        YMoxValueWriter out(file);
        for (int p = 0; p < mesh.GetPolygonCount(); ++p) {
            const int first = mesh.GetPolygonVertexIndex(p);
            const int size = mesh.GetPolygonSize(p);
            if (!IsWritablePolygon(entries, entryCount, first, size, pointCount))
                continue;
            for (int k = first; k < first + size - 1; ++k)
                out.Int(entries[k]);
            out.Int(~entries[first + size - 1]);
        }
    }
    file.FieldWriteEnd();
}

KeptItems::KeptItems(int mapping, bool perItem, int count, const KeptPolygons& kept) : mCount(count)
{
    if (!kept.leftOut || !perItem)
        return;
    if (mapping == YMoxLayerElement::eByPolygon)
        mKept = &kept.polygons;
    else if (mapping == YMoxLayerElement::eByPolygonVertex)
        mKept = &kept.polygonVertices;
    if (mKept)
        mCount = static_cast<int>(std::lower_bound(mKept->begin(), mKept->end(), count) - mKept->begin());
}

void WriteNurbSurface(YMoxFieldFile& file, const YMoxNurb& nurb)
{
    WriteSurfaceDisplay(file, nurb.GetSurfaceMode(), nurb.GetUStep(), nurb.GetVStep());
    WriteIntPair(file, geometry::kNurbOrder, nurb.GetUOrder(), nurb.GetVOrder());
    WriteIntPair(file, geometry::kDimensions, nurb.GetUCount(), nurb.GetVCount());
    WriteIntPair(file, geometry::kStep, nurb.GetUStep(), nurb.GetVStep());
    file.FieldWriteBegin(geometry::kForm);
    for (const int form : {nurb.GetUForm(), nurb.GetVForm()}) {
        const char* text = YMoxNurb::GetFormText(form);
        file.FieldWriteString(text ? text : geometry::kDefaultForm);
    }
    file.FieldWriteEnd();
    WritePoints(file, common::kPoints, nurb, true);
    // The vectors exist once the grid is made (multiplicities of the
    // counts, 0 before); before that a nurb has orders, so knot counts,
    // but no knot vectors, and writes no knots.
    WriteIntArray(file, geometry::kMultiplicityU, nurb.GetUMultiplicityVector(), nurb.GetUCount());
    WriteIntArray(file, geometry::kMultiplicityV, nurb.GetVMultiplicityVector(), nurb.GetVCount());
    const double* uKnots = nurb.GetUKnotVector();
    const double* vKnots = nurb.GetVKnotVector();
    WriteDoubleRecords<1>(file, geometry::kKnotVectorU, uKnots ? nurb.GetUKnotCount() : 0,
                          [uKnots](int i, int) { return uKnots[i]; });
    WriteDoubleRecords<1>(file, geometry::kKnotVectorV, vKnots ? nurb.GetVKnotCount() : 0,
                          [vKnots](int i, int) { return vKnots[i]; });
}

void WritePatchSurface(YMoxFieldFile& file, const YMoxPatch& patch, const char* unknownType)
{
    WriteSurfaceDisplay(file, patch.GetSurfaceMode(), patch.GetUStep(), patch.GetVStep());
    file.FieldWriteBegin(geometry::kPatchType);
    for (const int type : {patch.GetUType(), patch.GetVType()}) {
        const char* text = YMoxPatch::GetBasisText(type);
        if (text || unknownType)
            file.FieldWriteString(text ? text : unknownType);
    }
    file.FieldWriteEnd();
    WriteIntPair(file, geometry::kDimensions, patch.GetUCount(), patch.GetVCount());
    WriteIntPair(file, geometry::kStep, patch.GetUStep(), patch.GetVStep());
    WriteIntPair(file, geometry::kClosed, patch.GetUClosed() ? 1 : 0, patch.GetVClosed() ? 1 : 0);
    WriteIntPair(file, geometry::kUCapped, patch.GetUCapped(0) ? 1 : 0, patch.GetUCapped(1) ? 1 : 0);
    WriteIntPair(file, geometry::kVCapped, patch.GetVCapped(0) ? 1 : 0, patch.GetVCapped(1) ? 1 : 0);
    WritePoints(file, common::kPoints, patch, false);
}

NurbToWrite::NurbToWrite(YMoxObjectManager* manager, YMoxNurb& nurb) : mManager(manager), mNurb(nurb)
{
    if (!nurb.GetApplyFlipUV() && !nurb.GetApplyFlipLinks())
        return;
    // A nurb the converter refuses (its counts do not match its points) is
    // written as it stands.
    YMoxGeometryConverter* converter = manager ? manager->CreateGeometryConverter() : nullptr;
    mCopy = converter ? converter->FlipNurb(&nurb, nurb.GetApplyFlipUV(), nurb.GetApplyFlipLinks()) : nullptr;
    if (converter)
        static_cast<void>(manager->DestroyGeometryConverter(converter));
}

NurbToWrite::~NurbToWrite()
{
    if (mCopy)
        static_cast<void>(mManager->DestroyNodeAttribute(mCopy));
}

void WriteShape(YMoxFieldFile& file, const YMoxGeometry& base, const YMoxGeometryBase& shape, const char* name,
                bool isMesh)
{
    // Only the points that differ are stored, as offsets from the base
    // through the pivot's linear part (a translation cancels in an offset).
    // A shape of another point count, or one equal to its base, is stored
    // as the single index 0 with zero offsets.
    const int count = base.GetControlPointsCount();
    const YVector4* basePoints = base.GetControlPoints();
    const YVector4* shapePoints = shape.GetControlPoints();
    std::vector<int> changed;
    if (shape.GetControlPointsCount() == count)
        for (int i = 0; i < count; ++i)
            if (shapePoints[i].x != basePoints[i].x || shapePoints[i].y != basePoints[i].y ||
                shapePoints[i].z != basePoints[i].z)
                changed.push_back(i);
    const bool unchanged = changed.empty();
    if (unchanged)
        changed.push_back(0);
    const int listed = static_cast<int>(changed.size());

    file.FieldWriteBegin(geometry::kShape);
    file.FieldWriteString(name);
    file.FieldWriteBlockBegin();
    WriteIntArray(file, common::kIndexes, changed.data(), listed);
    const Pivot pivot(base.GetPivot());
    WriteDoubleRecords<3>(file, common::kVertices, listed, [&](int i, int c) {
        if (unchanged)
            return 0.0;
        const int k = changed[static_cast<size_t>(i)];
        return pivot.Linear(shapePoints[k] - basePoints[k], c);
    });
    if (isMesh) {
        // Normal offsets are written as stored, as the base's normals are.
        const YMoxLayerElementNormal* baseNormals = unchanged ? nullptr : NormalsPerPoint(base);
        const YMoxLayerElementNormal* shapeNormals = baseNormals ? NormalsPerPoint(shape) : nullptr;
        WriteDoubleRecords<3>(file, common::kNormals, listed, [&](int i, int c) {
            if (!shapeNormals)
                return 0.0;
            const size_t k = static_cast<size_t>(changed[static_cast<size_t>(i)]);
            const YVector4 offset = shapeNormals->GetDirectArray()[k] - baseNormals->GetDirectArray()[k];
            return c == 0 ? offset.x : c == 1 ? offset.y : offset.z;
        });
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

} // namespace moxgeometrywriter
