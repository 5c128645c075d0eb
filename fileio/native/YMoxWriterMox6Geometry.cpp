// The version-6000 writer: geometry bodies (meshes, nurbs, patches), their
// layer elements, layers and blend shapes, written into the model's block.
//
// Positions (control points, shape offsets) go through the geometry's pivot
// as row vectors, translation in the fourth row; normals, UVs and colours
// are written as stored. Arrays go out through the field file's value
// writer, many values per room check, since a mesh of many polygons makes
// this the writer's busiest path.
//
// What is read from a geometry is checked before use: polygons whose
// entries name no control point are left out of "PolygonVertexIndex", and
// so are their entries of the elements mapped by polygon or by polygon
// vertex (the direct array of a "Direct" element, the index array of an
// indexed one), so that every later polygon keeps its own values;
// knot and multiplicity vectors that were never made write no values, and
// material or texture indices that name no direct entry are written as -1.
#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "fileio/YMoxObjectStore.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxGeometry.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPatch.h"
#include "geometry/YMoxShape.h"
#include "geometry/YMoxTexture.h"
#include "geometry/surface/YMoxGeometryConverter.h"
#include "kernel/YMatrix.h"
#include "scene/YMoxObjectManager.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"

// For each element kind (1..6), the typed index under which each layer's
// element was written; -1 for a layer whose element was not written.
struct YMoxWriterMox6::TypedIndexTable {
    std::array<std::vector<int>, 7> byKind;

    explicit TypedIndexTable(int layerCount)
    {
        for (auto& layers : byKind)
            layers.assign(static_cast<size_t>(layerCount), -1);
    }
    int Get(int kind, int layer) const { return byKind[static_cast<size_t>(kind)][static_cast<size_t>(layer)]; }
    void Set(int kind, int layer, int typedIndex)
    {
        byKind[static_cast<size_t>(kind)][static_cast<size_t>(layer)] = typedIndex;
    }
};

using namespace moxschema;

namespace {

// The affine part of a pivot: x' = x*m[0] + y*m[1] + z*m[2] + m[3].
struct Pivot {
    double m[4][3];

    explicit Pivot(const YMoxXMatrix& matrix)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] = matrix.Get(r, c);
    }
    double Linear(const YVector4& p, int c) const { return p.x * m[0][c] + p.y * m[1][c] + p.z * m[2][c]; }
    double Point(const YVector4& p, int c) const { return Linear(p, c) + m[3][c]; }
};

// Records of N doubles each, component c of record i being get(i, c),
// written as the values of the open field: a batch of records per room
// check of the value writer, record by record where the room runs out (or
// in an ASCII file, which has no room to hand out).
template <int N, class Get>
void PutDoubleRecords(YMoxFieldFile& file, int count, Get get)
{
    constexpr int kBatch = 256;
    constexpr size_t kRecordBytes = 9 * N; // type letter and eight bytes per double
    YMoxValueWriter out(file);
    int i = 0;
    while (i < count) {
        const int batch = std::min(count - i, kBatch);
        if (unsigned char* at = out.Room(static_cast<size_t>(batch) * kRecordBytes)) {
            for (const int end = i + batch; i < end; ++i)
                for (int c = 0; c < N; ++c)
                    at = YMoxValueWriter::PutDouble(at, get(i, c));
            out.Commit(at, static_cast<uint32_t>(batch * N));
            continue;
        }
        for (int c = 0; c < N; ++c)
            out.Double(get(i, c));
        ++i;
    }
}

template <int N, class Get>
void WriteDoubleRecords(YMoxFieldFile& file, const char* name, int count, Get get)
{
    file.FieldWriteBegin(name);
    PutDoubleRecords<N>(file, count, get);
    file.FieldWriteEnd();
}

void WriteIntPair(YMoxFieldFile& file, const char* name, int first, int second)
{
    const int32_t values[] = {first, second};
    file.WriteFieldArray(name, values, 2);
}

// How a surface is drawn: its display mode and its steps along u and v.
void WriteSurfaceDisplay(YMoxFieldFile& file, int mode, int uStep, int vStep)
{
    const int32_t values[] = {mode, uStep, vStep};
    file.WriteFieldArray(geometry::kSurfaceDisplay, values, 3);
}

// The weight a rational surface gives a point: its w when that is a
// positive number, else 1 (points whose weights were never set hold 0).
double PointWeight(const YVector4& p) { return std::isfinite(p.w) && p.w > 0.0 ? p.w : 1.0; }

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

// Whether a polygon lies within the polygon-vertex array and each of its
// entries names a control point.
bool IsWritablePolygon(const int* entries, int entryCount, int first, int size, int pointCount)
{
    if (first < 0 || size < 0 || first > entryCount - size)
        return false;
    for (int k = first; k < first + size; ++k)
        if (entries[k] < 0 || entries[k] >= pointCount)
            return false;
    return true;
}

// The positions of the element's direct objects among the objects of their
// class connected to the node's property set (the last connection of an
// object counting), -1 for one not connected; then the index array
// translated through them.
template <class Object, class Element>
void TranslateIndices(YPlug* nodeProperties, const Element& element, std::vector<int>& indices)
{
    const std::vector<int>& source = element.GetIndexArray();
    indices.assign(source.begin(), source.end());
    if (element.GetReferenceMode() != YMoxLayerElement::eIndexToDirect)
        return;
    std::unordered_map<const Object*, int> connected;
    const int sourceCount = nodeProperties ? nodeProperties->GetSrcCount() : 0;
    for (int i = 0, position = 0; i < sourceCount; ++i)
        if (const Object* object = Object::FromPlug(nodeProperties->GetSrc(i)))
            connected[object] = position++;
    const auto& direct = element.GetDirectArray();
    std::vector<int> positions(direct.size(), -1);
    for (size_t d = 0; d < direct.size(); ++d) {
        const auto found = connected.find(direct[d].Get());
        if (found != connected.end())
            positions[d] = found->second;
    }
    for (int& index : indices)
        if (index != -1)
            index = element.IsValidDirectIndex(index) ? positions[static_cast<size_t>(index)] : -1;
}

// The positions of an element's array of count entries that are written,
// in order: all of them, or, while polygons are left out, those of the
// kept polygons (or polygon vertices) below count when the element is
// mapped by polygon (vertex) and the array is the one its reference mode
// reads per item (the index array unless it is "Direct").
class KeptPositions {
public:
    KeptPositions(const YMoxLayerElement& element, bool indexArray, int count, bool polygonsLeftOut,
                  const std::vector<int>& polygons, const std::vector<int>& polygonVertices)
        : mCount(count)
    {
        const int mapping = element.GetMappingMode();
        const bool perItem = indexArray == (element.GetReferenceMode() != YMoxLayerElement::eDirect);
        if (!polygonsLeftOut || !perItem)
            return;
        if (mapping == YMoxLayerElement::eByPolygon)
            mKept = &polygons;
        else if (mapping == YMoxLayerElement::eByPolygonVertex)
            mKept = &polygonVertices;
        if (mKept)
            mCount = static_cast<int>(std::lower_bound(mKept->begin(), mKept->end(), count) - mKept->begin());
    }
    int Count() const { return mCount; }
    int At(int i) const { return mKept ? (*mKept)[static_cast<size_t>(i)] : i; }

private:
    const std::vector<int>* mKept = nullptr;
    int mCount;
};

} // namespace

// --- material and texture indices -----------------------------------------------------------

void YMoxWriterMox6::FindConnectedIndex(YPlug* nodeProperties, const YMoxLayerElementMaterial& element,
                                        std::vector<int>& indices)
{
    TranslateIndices<YMoxMaterial>(nodeProperties, element, indices);
}

void YMoxWriterMox6::FindConnectedIndex(YPlug* nodeProperties, const YMoxLayerElementTexture& element,
                                        std::vector<int>& indices)
{
    TranslateIndices<YMoxTexture>(nodeProperties, element, indices);
}

// --- arrays -------------------------------------------------------------------------------------

void YMoxWriterMox6::WriteIntArray(const char* name, const int* values, int count)
{
    mFile->FieldWriteBegin(name);
    {
        YMoxValueWriter out(*mFile);
        for (int i = 0; i < count; ++i)
            out.Int(values[i]);
    }
    mFile->FieldWriteEnd();
}

void YMoxWriterMox6::WritePoints(const char* name, const YMoxGeometry& geometry, bool withWeights)
{
    const Pivot pivot(geometry.GetPivot());
    const YVector4* points = geometry.GetControlPoints();
    const int count = geometry.GetControlPointsCount();
    if (withWeights) {
        WriteDoubleRecords<4>(*mFile, name, count, [&](int i, int c) {
            return c < 3 ? pivot.Point(points[i], c) : PointWeight(points[i]);
        });
        return;
    }
    WriteDoubleRecords<3>(*mFile, name, count, [&](int i, int c) { return pivot.Point(points[i], c); });
}

// --- meshes ---------------------------------------------------------------------------------------

void YMoxWriterMox6::WriteMeshBody(YMoxNode* node, YMoxMesh& mesh)
{
    if (mesh.GetControlPointsCount() == 0)
        return;
    WritePoints(common::kVertices, mesh, false);
    mPolygonsLeftOut = false;
    if (mesh.GetPolygonCount() > 0)
        WritePolygonVertexIndex(mesh);
    WriteGeometryBody(node, mesh, true);
    mPolygonsLeftOut = false;
}

void YMoxWriterMox6::WritePolygonVertexIndex(const YMoxMesh& mesh)
{
    // Each polygon's last entry is stored as its bitwise complement, which
    // is what closes a polygon on reading; a polygon naming a point that is
    // not there would misplace every later one, so it is left out.
    const int* entries = mesh.GetPolygonVertices();
    const int entryCount = mesh.GetPolygonVertexCount();
    const int pointCount = mesh.GetControlPointsCount();
    mFile->FieldWriteBegin(geometry::kPolygonVertexIndex);
    {
        YMoxValueWriter out(*mFile);
        for (int p = 0; p < mesh.GetPolygonCount(); ++p) {
            const int first = mesh.GetPolygonVertexIndex(p);
            const int size = mesh.GetPolygonSize(p);
            if (size == 0 || !IsWritablePolygon(entries, entryCount, first, size, pointCount)) {
                mPolygonsLeftOut = true;
                continue;
            }
            for (int k = first; k < first + size - 1; ++k)
                out.Int(entries[k]);
            out.Int(~entries[first + size - 1]);
        }
    }
    mFile->FieldWriteEnd();
    if (mPolygonsLeftOut)
        NoteKeptPolygons(mesh);
}

void YMoxWriterMox6::NoteKeptPolygons(const YMoxMesh& mesh)
{
    const int* entries = mesh.GetPolygonVertices();
    const int entryCount = mesh.GetPolygonVertexCount();
    const int pointCount = mesh.GetControlPointsCount();
    mKeptPolygons.clear();
    mKeptPolygonVertices.clear();
    for (int p = 0; p < mesh.GetPolygonCount(); ++p) {
        const int first = mesh.GetPolygonVertexIndex(p);
        const int size = mesh.GetPolygonSize(p);
        if (size == 0 || !IsWritablePolygon(entries, entryCount, first, size, pointCount))
            continue;
        mKeptPolygons.push_back(p);
        for (int k = first; k < first + size; ++k)
            mKeptPolygonVertices.push_back(k);
    }
}

// --- nurbs and patches -----------------------------------------------------------------------

void YMoxWriterMox6::WriteNurbBody(YMoxNode* node, YMoxNurb& nurb)
{
    if (!nurb.GetApplyFlipUV() && !nurb.GetApplyFlipLinks()) {
        WriteNurbFields(nurb);
        if (nurb.GetControlPointsCount() > 0)
            WriteGeometryBody(node, nurb, false);
        return;
    }
    // The transposed or remapped copy is written in the nurb's place. A
    // nurb the converter refuses (its counts do not match its points) is
    // written as it stands.
    YMoxObjectManager* manager = GetManager();
    YMoxGeometryConverter* converter = manager ? manager->CreateGeometryConverter() : nullptr;
    YMoxNurb* copy = converter ? converter->FlipNurb(&nurb, nurb.GetApplyFlipUV(), nurb.GetApplyFlipLinks()) : nullptr;
    if (converter)
        static_cast<void>(manager->DestroyGeometryConverter(converter));
    YMoxNurb& surface = copy ? *copy : nurb;
    WriteNurbFields(surface);
    if (surface.GetControlPointsCount() > 0)
        WriteGeometryBody(node, surface, false);
    if (copy)
        static_cast<void>(manager->DestroyNodeAttribute(copy));
}

void YMoxWriterMox6::WriteNurbFields(YMoxNurb& nurb)
{
    // Even a nurb without points names its type: a model without one reads
    // back as a mesh.
    mFile->WriteField(common::kType, geometry::kNurbType);
    mFile->WriteField(geometry::kNurbVersion, version::kSurface);
    if (nurb.GetControlPointsCount() == 0)
        return;
    WriteSurfaceDisplay(*mFile, nurb.GetSurfaceMode(), nurb.GetUStep(), nurb.GetVStep());
    WriteIntPair(*mFile, geometry::kNurbOrder, nurb.GetUOrder(), nurb.GetVOrder());
    WriteIntPair(*mFile, geometry::kDimensions, nurb.GetUCount(), nurb.GetVCount());
    WriteIntPair(*mFile, geometry::kStep, nurb.GetUStep(), nurb.GetVStep());
    mFile->FieldWriteBegin(geometry::kForm);
    for (const int form : {nurb.GetUForm(), nurb.GetVForm()}) {
        const char* text = YMoxNurb::GetFormText(form);
        mFile->FieldWriteString(text ? text : geometry::kDefaultForm);
    }
    mFile->FieldWriteEnd();
    WritePoints(common::kPoints, nurb, true);
    // The vectors exist once the grid is made (multiplicities of the
    // counts, 0 before); before that a nurb has orders, so knot counts,
    // but no knot vectors, and writes no knots.
    WriteIntArray(geometry::kMultiplicityU, nurb.GetUMultiplicityVector(), nurb.GetUCount());
    WriteIntArray(geometry::kMultiplicityV, nurb.GetVMultiplicityVector(), nurb.GetVCount());
    const double* uKnots = nurb.GetUKnotVector();
    const double* vKnots = nurb.GetVKnotVector();
    WriteDoubleRecords<1>(*mFile, geometry::kKnotVectorU, uKnots ? nurb.GetUKnotCount() : 0,
                          [uKnots](int i, int) { return uKnots[i]; });
    WriteDoubleRecords<1>(*mFile, geometry::kKnotVectorV, vKnots ? nurb.GetVKnotCount() : 0,
                          [vKnots](int i, int) { return vKnots[i]; });
}

void YMoxWriterMox6::WritePatchBody(YMoxNode* node, YMoxPatch& patch)
{
    // As a nurb, a patch without points names its type and nothing more.
    mFile->WriteField(common::kType, geometry::kPatchTypeText);
    mFile->WriteField(geometry::kPatchVersion, version::kSurface);
    if (patch.GetControlPointsCount() == 0)
        return;
    WriteSurfaceDisplay(*mFile, patch.GetSurfaceMode(), patch.GetUStep(), patch.GetVStep());
    mFile->FieldWriteBegin(geometry::kPatchType);
    for (const int type : {patch.GetUType(), patch.GetVType()})
        if (const char* text = YMoxPatch::GetBasisText(type))
            mFile->FieldWriteString(text);
    mFile->FieldWriteEnd();
    WriteIntPair(*mFile, geometry::kDimensions, patch.GetUCount(), patch.GetVCount());
    WriteIntPair(*mFile, geometry::kStep, patch.GetUStep(), patch.GetVStep());
    WriteIntPair(*mFile, geometry::kClosed, patch.GetUClosed() ? 1 : 0, patch.GetVClosed() ? 1 : 0);
    WriteIntPair(*mFile, geometry::kUCapped, patch.GetUCapped(0) ? 1 : 0, patch.GetUCapped(1) ? 1 : 0);
    WriteIntPair(*mFile, geometry::kVCapped, patch.GetVCapped(0) ? 1 : 0, patch.GetVCapped(1) ? 1 : 0);
    WritePoints(common::kPoints, patch, false);
    WriteGeometryBody(node, patch, false);
}

// --- geometry body --------------------------------------------------------------------------------

void YMoxWriterMox6::WriteGeometryBody(YMoxNode* node, YMoxGeometry& geometry, bool isMesh)
{
    mFile->WriteField(model::kGeometryVersion, version::kGeometry);
    TypedIndexTable table(geometry.GetLayerCount());
    WriteLayerElements(node, geometry, isMesh, table);
    WriteLayers(geometry, table);
    for (int i = 0; i < geometry.GetShapeCount(); ++i)
        WriteShape(geometry, *geometry.GetShape(i), geometry.GetShapeName(i), isMesh);
}

void YMoxWriterMox6::WriteLayerElements(YMoxNode* node, const YMoxGeometry& geometry, bool isMesh,
                                        TypedIndexTable& table)
{
    // In the order the elements are written: the first four only for
    // meshes. An element is skipped when its reference mode is the one
    // given (-1: never), and a texture element without ids, which a reader
    // drops.
    struct ElementWriter {
        int kind;
        int skippedReference;
        bool meshOnly;
        void (YMoxWriterMox6::*writeFields)(const YMoxLayerElement&, YMoxNode*);
    };
    static const ElementWriter kWriters[] = {
        {YMoxLayerElement::eNormal, -1, true, &YMoxWriterMox6::WriteNormalElement},
        {YMoxLayerElement::ePolygonGroup, YMoxLayerElement::eDirect, true, &YMoxWriterMox6::WritePolygonGroupElement},
        {YMoxLayerElement::eVertexColor, YMoxLayerElement::eIndex, true, &YMoxWriterMox6::WriteColorElement},
        {YMoxLayerElement::eUV, YMoxLayerElement::eIndex, true, &YMoxWriterMox6::WriteUVElement},
        {YMoxLayerElement::eMaterial, YMoxLayerElement::eDirect, false, &YMoxWriterMox6::WriteMaterialElement},
        {YMoxLayerElement::eTexture, YMoxLayerElement::eDirect, false, &YMoxWriterMox6::WriteTextureElement},
    };
    for (const ElementWriter& writer : kWriters) {
        if (writer.meshOnly && !isMesh)
            continue;
        // k counts the written elements of the kind: a reader lists the
        // elements of each kind in file order and finds them by that number.
        int k = 0;
        for (int l = 0; l < geometry.GetLayerCount(); ++l) {
            const YMoxLayerElement* element = geometry.GetLayer(l)->GetLayerElementOfType(writer.kind);
            if (!element || element->GetReferenceMode() == writer.skippedReference ||
                (writer.kind == YMoxLayerElement::eTexture && element->GetIndexCount() == 0))
                continue;
            table.Set(writer.kind, l, k);
            mFile->FieldWriteBegin(YMoxLayerElement::GetKindKeyword(writer.kind));
            mFile->FieldWriteInt(k++);
            mFile->FieldWriteBlockBegin();
            mFile->WriteField(common::kVersion, version::kLayerElement);
            mFile->WriteField(layer::kMappingInformationType,
                              YMoxLayerElement::GetMappingText(element->GetMappingMode()));
            mFile->WriteField(layer::kReferenceInformationType,
                              YMoxLayerElement::GetReferenceText(element->GetReferenceMode()));
            (this->*writer.writeFields)(*element, node);
            mFile->FieldWriteBlockEnd();
            mFile->FieldWriteEnd();
        }
    }
}

void YMoxWriterMox6::WriteElementInts(const char* name, const YMoxLayerElement& element, bool indexArray,
                                      const std::vector<int>& values)
{
    const KeptPositions kept(element, indexArray, static_cast<int>(values.size()), mPolygonsLeftOut, mKeptPolygons,
                             mKeptPolygonVertices);
    mFile->FieldWriteBegin(name);
    {
        YMoxValueWriter out(*mFile);
        for (int i = 0; i < kept.Count(); ++i)
            out.Int(values[static_cast<size_t>(kept.At(i))]);
    }
    mFile->FieldWriteEnd();
}

void YMoxWriterMox6::WriteNormalElement(const YMoxLayerElement& element, YMoxNode*)
{
    const auto& normals = static_cast<const YMoxLayerElementNormal&>(element).GetDirectArray();
    const KeptPositions kept(element, false, static_cast<int>(normals.size()), mPolygonsLeftOut, mKeptPolygons,
                             mKeptPolygonVertices);
    WriteDoubleRecords<3>(*mFile, common::kNormals, kept.Count(), [&](int i, int c) {
        const YVector4& normal = normals[static_cast<size_t>(kept.At(i))];
        return c == 0 ? normal.x : c == 1 ? normal.y : normal.z;
    });
}

void YMoxWriterMox6::WritePolygonGroupElement(const YMoxLayerElement& element, YMoxNode*)
{
    WriteElementInts(layer::kPolygonGroup, element, true, element.GetIndexArray());
}

void YMoxWriterMox6::WriteColorElement(const YMoxLayerElement& element, YMoxNode*)
{
    const auto& colors = static_cast<const YMoxLayerElementVertexColor&>(element).GetDirectArray();
    const KeptPositions kept(element, false, static_cast<int>(colors.size()), mPolygonsLeftOut, mKeptPolygons,
                             mKeptPolygonVertices);
    WriteDoubleRecords<4>(*mFile, layer::kColors, kept.Count(), [&](int i, int c) {
        const YMoxColor& color = colors[static_cast<size_t>(kept.At(i))];
        return c == 0 ? color.red : c == 1 ? color.green : c == 2 ? color.blue : color.alpha;
    });
    if (element.GetReferenceMode() == YMoxLayerElement::eIndexToDirect)
        WriteElementInts(layer::kColorIndex, element, true, element.GetIndexArray());
}

void YMoxWriterMox6::WriteUVElement(const YMoxLayerElement& element, YMoxNode*)
{
    const auto& uvs = static_cast<const YMoxLayerElementUV&>(element).GetDirectArray();
    const KeptPositions kept(element, false, static_cast<int>(uvs.size()), mPolygonsLeftOut, mKeptPolygons,
                             mKeptPolygonVertices);
    WriteDoubleRecords<2>(*mFile, layer::kUV, kept.Count(), [&](int i, int c) {
        const auto& uv = uvs[static_cast<size_t>(kept.At(i))];
        return c == 0 ? uv.x : uv.y;
    });
    if (element.GetReferenceMode() == YMoxLayerElement::eIndexToDirect)
        WriteElementInts(layer::kUVIndex, element, true, element.GetIndexArray());
}

void YMoxWriterMox6::WriteMaterialElement(const YMoxLayerElement& element, YMoxNode* node)
{
    FindConnectedIndex(node ? node->GetNodeProperties() : nullptr,
                       static_cast<const YMoxLayerElementMaterial&>(element), mIndexScratch);
    WriteElementInts(layer::kMaterials, element, true, mIndexScratch);
}

void YMoxWriterMox6::WriteTextureElement(const YMoxLayerElement& element, YMoxNode* node)
{
    const auto& textures = static_cast<const YMoxLayerElementTexture&>(element);
    mFile->WriteField(layer::kBlendMode, YMoxLayerElementTexture::GetBlendText(textures.GetBlendMode()));
    mFile->WriteField(layer::kTextureAlpha, textures.GetAlpha());
    FindConnectedIndex(node ? node->GetNodeProperties() : nullptr, textures, mIndexScratch);
    WriteElementInts(layer::kTextureId, element, true, mIndexScratch);
}

void YMoxWriterMox6::WriteLayers(const YMoxGeometry& geometry, const TypedIndexTable& table)
{
    // A layer holding no written element is left out, and the written ones
    // are numbered from 0 without gaps: a reader makes a layer only for an
    // entry, and only right after the last layer it has. Entries go in slot
    // order: normal, material, texture, polygon group, UV, colour.
    int written = 0;
    for (int l = 0; l < geometry.GetLayerCount(); ++l) {
        bool holdsWritten = false;
        for (int kind = YMoxLayerElement::eNormal; kind <= YMoxLayerElement::eVertexColor; ++kind)
            holdsWritten = holdsWritten || table.Get(kind, l) >= 0;
        if (!holdsWritten)
            continue;
        mFile->FieldWriteBegin(layer::kLayer);
        mFile->FieldWriteInt(written++);
        mFile->FieldWriteBlockBegin();
        mFile->WriteField(common::kVersion, version::kLayerElement);
        for (int kind = YMoxLayerElement::eNormal; kind <= YMoxLayerElement::eVertexColor; ++kind) {
            const int typedIndex = table.Get(kind, l);
            if (typedIndex < 0)
                continue;
            mFile->FieldWriteBegin(layer::kLayerElement);
            mFile->FieldWriteBlockBegin();
            mFile->WriteField(common::kType, YMoxLayerElement::GetKindKeyword(kind));
            mFile->WriteField(layer::kTypedIndex, typedIndex);
            mFile->FieldWriteBlockEnd();
            mFile->FieldWriteEnd();
        }
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
}

// --- shapes -------------------------------------------------------------------------------------

void YMoxWriterMox6::WriteShape(const YMoxGeometry& base, const YMoxGeometryBase& shape, const char* name,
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

    mFile->FieldWriteBegin(geometry::kShape);
    mFile->FieldWriteString(name);
    mFile->FieldWriteBlockBegin();
    WriteIntArray(common::kIndexes, changed.data(), listed);
    const Pivot pivot(base.GetPivot());
    WriteDoubleRecords<3>(*mFile, common::kVertices, listed, [&](int i, int c) {
        if (unchanged)
            return 0.0;
        const int k = changed[static_cast<size_t>(i)];
        return pivot.Linear(shapePoints[k] - basePoints[k], c);
    });
    if (isMesh) {
        // Normal offsets are written as stored, as the base's normals are.
        const YMoxLayerElementNormal* baseNormals = unchanged ? nullptr : NormalsPerPoint(base);
        const YMoxLayerElementNormal* shapeNormals = baseNormals ? NormalsPerPoint(shape) : nullptr;
        WriteDoubleRecords<3>(*mFile, common::kNormals, listed, [&](int i, int c) {
            if (!shapeNormals)
                return 0.0;
            const size_t k = static_cast<size_t>(changed[static_cast<size_t>(i)]);
            const YVector4 offset = shapeNormals->GetDirectArray()[k] - baseNormals->GetDirectArray()[k];
            return c == 0 ? offset.x : c == 1 ? offset.y : offset.z;
        });
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}
