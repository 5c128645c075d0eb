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
#include "fileio/native/YMoxWriterGeometry.h"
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

using moxgeometrywriter::KeptItems;
using moxgeometrywriter::WriteDoubleRecords;

// Whether the array (the index array, or the direct one) is the one the
// element's reference mode reads per mapped item.
bool PerItem(const YMoxLayerElement& element, bool indexArray)
{
    return indexArray == (element.GetReferenceMode() != YMoxLayerElement::eDirect);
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

// --- meshes ---------------------------------------------------------------------------------------

void YMoxWriterMox6::WriteMeshBody(YMoxNode* node, YMoxMesh& mesh)
{
    if (mesh.GetControlPointsCount() == 0)
        return;
    moxgeometrywriter::WritePoints(*mFile, common::kVertices, mesh, false);
    moxgeometrywriter::NoteKeptPolygons(mesh, mKept);
    if (mesh.GetPolygonCount() > 0)
        moxgeometrywriter::WritePolygonVertexIndex(*mFile, mesh);
    WriteGeometryBody(node, mesh, true);
    mKept.Clear();
}

// --- nurbs and patches -----------------------------------------------------------------------

void YMoxWriterMox6::WriteNurbBody(YMoxNode* node, YMoxNurb& nurb)
{
    // The transposed or remapped copy is written in the nurb's place.
    const moxgeometrywriter::NurbToWrite toWrite(GetManager(), nurb);
    YMoxNurb& surface = toWrite.Get();
    // Even a nurb without points names its type: a model without one reads
    // back as a mesh.
    mFile->WriteField(common::kType, geometry::kNurbType);
    mFile->WriteField(geometry::kNurbVersion, version::kSurface);
    if (surface.GetControlPointsCount() == 0)
        return;
    moxgeometrywriter::WriteNurbSurface(*mFile, surface);
    WriteGeometryBody(node, surface, false);
}

void YMoxWriterMox6::WritePatchBody(YMoxNode* node, YMoxPatch& patch)
{
    // As a nurb, a patch without points names its type and nothing more.
    mFile->WriteField(common::kType, geometry::kPatchTypeText);
    mFile->WriteField(geometry::kPatchVersion, version::kSurface);
    if (patch.GetControlPointsCount() == 0)
        return;
    moxgeometrywriter::WritePatchSurface(*mFile, patch, nullptr);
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
        moxgeometrywriter::WriteShape(*mFile, geometry, *geometry.GetShape(i), geometry.GetShapeName(i), isMesh);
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
    const KeptItems kept(element.GetMappingMode(), PerItem(element, indexArray), static_cast<int>(values.size()),
                         mKept);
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
    const KeptItems kept(element.GetMappingMode(), PerItem(element, false), static_cast<int>(normals.size()), mKept);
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
    const KeptItems kept(element.GetMappingMode(), PerItem(element, false), static_cast<int>(colors.size()), mKept);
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
    const KeptItems kept(element.GetMappingMode(), PerItem(element, false), static_cast<int>(uvs.size()), mKept);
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
