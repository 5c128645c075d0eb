// The version-5800 writer: mesh, nurb and patch bodies.
//
// Each body carries its geometry inline: first the records that belong to
// it (materials, textures, skin links, shapes, the extra texture layers),
// then its own fields, points in the node's space (the pivot applied).
//
// The layout is older than the layer elements and holds only some of them,
// each in a form of its own; what does not fit is left out rather than
// written in a form a reader would take for something else:
// - material and texture numbers count positions in the model's material
//   and texture lists (the records written first, each object once), which
//   is how a reader numbers them; an index naming no object writes -1, and
//   an index array shorter than the items it maps writes 0 for the missing
//   entries, never reading past its end;
// - normals are written only one per control point or one per polygon
//   vertex (a reader tells the two apart by their count), expanded through
//   their index array when they have one;
// - UVs by control point are written one per point, vertex colours only
//   when their count matches what their mapping asks for.
// Polygons whose entries name no control point are left out, and so are
// their entries of the arrays mapped by polygon or polygon vertex, so that
// every later polygon keeps its own values.
#include <algorithm>
#include <vector>

#include "fileio/YMoxObjectStore.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterGeometry.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "geometry/YMoxCluster.h"
#include "geometry/YMoxGeometry.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPatch.h"
#include "geometry/YMoxShape.h"
#include "geometry/YMoxTexture.h"
#include "kernel/YMatrix.h"
#include "scene/node/YMoxNode.h"

using namespace moxschema;
using moxgeometrywriter::KeptItems;
using moxgeometrywriter::WriteDoubleRecords;
using moxgeometrywriter::WriteInts;

namespace {

bool IsMesh(const YMoxGeometry& geometry) { return geometry.GetAttributeType() == eMoxAttributeMesh; }

// The element of that kind on the n-th layer holding one; null when none.
template <class Element>
const Element* NthElement(const YMoxLayerContainer& geometry, int n)
{
    const YMoxLayer* layer = geometry.GetLayerByType(n, Element::kKind);
    return layer ? static_cast<const Element*>(layer->GetLayerElementOfType(Element::kKind)) : nullptr;
}

// How many items a mapping gives a mesh one value each: control points,
// polygon vertices, polygons, or one; 0 for no mapping.
int ItemCount(const YMoxMesh& mesh, int mapping)
{
    switch (mapping) {
    case YMoxLayerElement::eByVertice:
        return mesh.GetControlPointsCount();
    case YMoxLayerElement::eByPolygonVertex:
        return mesh.GetPolygonVertexCount();
    case YMoxLayerElement::eByPolygon:
        return mesh.GetPolygonCount();
    case YMoxLayerElement::eAllSame:
        return 1;
    default:
        return 0;
    }
}

// The count an element offers per mapped item: its index array's when it
// is read through one, else its direct array's.
template <class Element>
int ItemsHeld(const Element& element)
{
    return element.GetReferenceMode() == YMoxLayerElement::eDirect ? element.GetDirectCount()
                                                                   : element.GetIndexCount();
}

// The index entry, or 0 past the end of the array.
int IndexOrZero(const std::vector<int>& indices, int i)
{
    return i < static_cast<int>(indices.size()) ? indices[static_cast<size_t>(i)] : 0;
}

// The list position of the object at a direct index; -1 for none.
int PositionAt(const std::vector<int>& positions, int directIndex)
{
    return directIndex >= 0 && directIndex < static_cast<int>(positions.size())
               ? positions[static_cast<size_t>(directIndex)]
               : -1;
}

// The number of an item of a material or texture element as the file
// numbers it: with "IndexToDirect" the list position of the object its
// index entry names (0 for a missing entry, -1 for an entry naming none);
// with "Index" the entry as stored (0 when missing); with "Direct" the
// list position of the item's own object, the last one past the end.
template <class Element>
int ItemNumber(const Element& element, const std::vector<int>& positions, int item)
{
    const std::vector<int>& indices = element.GetIndexArray();
    switch (element.GetReferenceMode()) {
    case YMoxLayerElement::eIndexToDirect:
        return item < static_cast<int>(indices.size()) ? PositionAt(positions, indices[static_cast<size_t>(item)])
                                                       : 0;
    case YMoxLayerElement::eIndex:
        return IndexOrZero(indices, item);
    default:
        return PositionAt(positions, std::min(item, element.GetDirectCount() - 1));
    }
}

// One normal per control point from normals by polygon vertex (the kept
// ones): false when two polygon vertices of one point disagree. Points no
// kept polygon uses get (0, 0, 0).
bool NormalsPerPoint(const YMoxMesh& mesh, const YMoxLayerElementNormal& normals, const KeptItems& kept,
                     std::vector<YVector4>& perPoint)
{
    const int points = mesh.GetControlPointsCount();
    const int* vertices = mesh.GetPolygonVertices();
    perPoint.assign(static_cast<size_t>(points), YVector4(0, 0, 0));
    std::vector<bool> seen(static_cast<size_t>(points), false);
    for (int i = 0; i < kept.Count(); ++i) {
        const int vertex = kept.At(i);
        const int point = vertices[vertex];
        if (point < 0 || point >= points)
            return false;
        YVector4 normal(0, 0, 0);
        static_cast<void>(normals.GetItemValue(vertex, normal));
        YVector4& slot = perPoint[static_cast<size_t>(point)];
        if (!seen[static_cast<size_t>(point)]) {
            seen[static_cast<size_t>(point)] = true;
            slot = normal;
        } else if (!(slot == normal)) {
            return false;
        }
    }
    return true;
}

} // namespace

template <class Element>
void YMoxWriterMox5::ListPositions(const Element& element, std::vector<int>& positions) const
{
    const auto& direct = element.GetDirectArray();
    positions.assign(direct.size(), -1);
    for (size_t d = 0; d < direct.size(); ++d) {
        const auto* object = direct[d].Get();
        if constexpr (Element::kKind == YMoxLayerElement::eMaterial) {
            const auto found = mModelMaterials.find(object);
            if (found != mModelMaterials.end())
                positions[d] = found->second;
        } else {
            const auto found = mModelTextures.find(object);
            if (found != mModelTextures.end())
                positions[d] = found->second;
        }
    }
}

// --- bodies -----------------------------------------------------------------------------------

void YMoxWriterMox5::WriteMesh(YMoxNode* node)
{
    auto& mesh = *static_cast<YMoxMesh*>(node->GetNodeAttribute());
    // A record without a type reads as a mesh, so an empty mesh needs no
    // field at all. (The scene graph's meshes hold no patch grid, so the
    // grid fields are never written.)
    if (mesh.GetControlPointsCount() == 0)
        return;
    // The polygons kept decide which per-polygon entries the legacy layers
    // and the fields before "PolygonVertexIndex" write, so they are known
    // first.
    moxgeometrywriter::NoteKeptPolygons(mesh, mKept);
    WriteGeometryExtras(mesh);
    mFile->WriteField(model::kGeometryVersion, geometry5::kGeometryVersion);
    WriteVertices(mesh);
    WriteNormals(mesh);
    WriteMaterialAssignation(mesh);
    WriteTextureAssignation(mesh);
    if (mesh.GetPolygonCount() > 0)
        moxgeometrywriter::WritePolygonVertexIndex(*mFile, mesh);
    WritePolygonGroups(mesh);
    WriteGeometryUVInfo(mesh);
    WriteVertexColorInfo(mesh);
    mKept.Clear();
}

void YMoxWriterMox5::WriteNurb(YMoxNode* node)
{
    // The transposed or remapped copy is written in the nurb's place.
    const moxgeometrywriter::NurbToWrite toWrite(GetManager(), *static_cast<YMoxNurb*>(node->GetNodeAttribute()));
    YMoxNurb& nurb = toWrite.Get();
    mKept.Clear();
    // Even a nurb without points names its type: a record without one
    // reads back as a mesh.
    mFile->WriteField(common::kType, geometry::kNurbType);
    if (nurb.GetControlPointsCount() > 0)
        WriteGeometryExtras(nurb);
    mFile->WriteField(geometry::kNurbVersion, version::kSurface);
    if (nurb.GetControlPointsCount() == 0)
        return;
    moxgeometrywriter::WriteNurbSurface(*mFile, nurb);
    mFile->WriteField(layer::kMaterials, nurb.GetMaterialCount(0));
}

void YMoxWriterMox5::WritePatch(YMoxNode* node)
{
    auto& patch = *static_cast<YMoxPatch*>(node->GetNodeAttribute());
    mKept.Clear();
    mFile->WriteField(common::kType, geometry::kPatchTypeText);
    if (patch.GetControlPointsCount() > 0)
        WriteGeometryExtras(patch);
    mFile->WriteField(geometry::kPatchVersion, version::kSurface);
    if (patch.GetControlPointsCount() == 0)
        return;
    // A type without a name reads back linear whatever is written; writing
    // it keeps the V type in its place.
    moxgeometrywriter::WritePatchSurface(*mFile, patch, geometry5::kLinearPatch);
    mFile->WriteField(layer::kMaterials, patch.GetMaterialCount(0));
}

// --- what a body holds first ------------------------------------------------------------------

void YMoxWriterMox5::WriteGeometryExtras(YMoxGeometry& geometry)
{
    // A reader adds each "Material" to layer 0 and lists each "Texture" in
    // file order; an object named twice is written once, and the numbers
    // written later count positions in these lists.
    mModelMaterials.clear();
    mModelTextures.clear();
    for (int i = 0; i < geometry.GetMaterialCount(0); ++i) {
        YMoxMaterial* material = geometry.GetMaterial(i, 0);
        if (!material || !mModelMaterials.emplace(material, static_cast<int>(mModelMaterials.size())).second)
            continue;
        WriteMaterial(material);
    }
    for (int l = 0; l < geometry.GetLayerCount(); ++l) {
        for (int i = 0; i < geometry.GetTextureCount(l); ++i) {
            YMoxTexture* texture = geometry.GetTexture(i, l);
            if (!texture || !mModelTextures.emplace(texture, static_cast<int>(mModelTextures.size())).second)
                continue;
            WriteTexture(texture);
        }
    }
    for (int i = 0; i < geometry.GetClusterCount(); ++i)
        if (YMoxCluster* cluster = geometry.GetCluster(i))
            static_cast<void>(WriteLink(cluster));
    for (int i = 0; i < geometry.GetShapeCount(); ++i)
        if (const YMoxShape* shape = geometry.GetShape(i))
            moxgeometrywriter::WriteShape(*mFile, geometry, *shape, geometry.GetShapeName(i), IsMesh(geometry));
    static_cast<void>(WriteGeometryLayers(geometry));
}

bool YMoxWriterMox5::WriteGeometryLayers(const YMoxGeometry& geometry)
{
    // A mesh's first texture layer is its "TextureMode" and "TextureId".
    const int first = IsMesh(geometry) ? 1 : 0;
    bool allFit = true;
    for (int k = first; k < geometry.GetLayerCountByType(YMoxLayerElement::eTexture); ++k) {
        mFile->FieldWriteBegin(geometry5::kGeometryLayer);
        mFile->FieldWriteBlockBegin();
        mFile->WriteField(geometry5::kLayerIndex, k - first);
        allFit = WriteLayerTextureInfo(geometry, k) && allFit;
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
    return allFit;
}

namespace {

// Whether a legacy layer can hold the texture element: "IndexToDirect",
// with no mapping, one for all (at most one index), or by polygon on a mesh
// (one index per polygon).
bool TextureFits(const YMoxLayerElementTexture& textures, const YMoxGeometry& geometry)
{
    if (textures.GetReferenceMode() != YMoxLayerElement::eIndexToDirect)
        return false;
    switch (textures.GetMappingMode()) {
    case YMoxLayerElement::eNoMappingInformation:
        return true;
    case YMoxLayerElement::eAllSame:
        return textures.GetIndexCount() <= 1;
    case YMoxLayerElement::eByPolygon:
        return IsMesh(geometry) &&
               textures.GetIndexCount() == static_cast<const YMoxMesh&>(geometry).GetPolygonCount();
    default:
        return false;
    }
}

// The "UVMode" of a legacy layer's UV element: 0 when it does not fit
// (written then as no mapping).
int LegacyUVMode(const YMoxLayerElementUV& uvs, const YMoxGeometry& geometry)
{
    const int reference = uvs.GetReferenceMode();
    if (reference != YMoxLayerElement::eDirect && reference != YMoxLayerElement::eIndexToDirect)
        return 0;
    const bool indexed = reference == YMoxLayerElement::eIndexToDirect;
    switch (uvs.GetMappingMode()) {
    case YMoxLayerElement::eByVertice:
        if (ItemsHeld(uvs) != geometry.GetControlPointsCount())
            return 0;
        return indexed ? geometry5::kUVByVerticeIndexed : geometry5::kUVByVerticeDirect;
    case YMoxLayerElement::eByPolygonVertex:
        if (!IsMesh(geometry) || ItemsHeld(uvs) != static_cast<const YMoxMesh&>(geometry).GetPolygonVertexCount())
            return 0;
        return indexed ? geometry5::kUVByPolygonVertexIndexed : geometry5::kUVByPolygonVertexDirect;
    default:
        return 0;
    }
}

} // namespace

bool YMoxWriterMox5::WriteLayerTextureInfo(const YMoxGeometry& geometry, int textureLayer)
{
    const int layerIndex = geometry.GetLayerIndexByType(textureLayer, YMoxLayerElement::eTexture);
    const YMoxLayer* layer = geometry.GetLayer(layerIndex);
    const YMoxLayerElementTexture* textures = layer ? layer->GetTextures() : nullptr;
    if (!textures || !TextureFits(*textures, geometry))
        return false;
    const int mapping = textures->GetMappingMode();
    mFile->FieldWriteBegin(geometry5::kLayerTextureInfo);
    mFile->FieldWriteBlockBegin();
    mFile->WriteField(geometry5::kTextureBlendMode, textures->GetBlendMode());
    int mode = geometry5::kLayerTextureNone;
    if (mapping == YMoxLayerElement::eByPolygon)
        mode = geometry5::kLayerTextureByPolygon;
    else if (mapping == YMoxLayerElement::eAllSame)
        mode = geometry5::kLayerTextureAllSame;
    mFile->WriteField(geometry5::kTextureMode, mode);
    // The ids count positions in the model's texture list, as a reader
    // numbers them; an id naming no texture there writes 0.
    ListPositions(*textures, mPositions);
    const std::vector<int>& indices = textures->GetIndexArray();
    const KeptItems kept(mapping, true, textures->GetIndexCount(), mKept);
    mFile->WriteField(geometry5::kTextureIdCount, kept.Count());
    WriteInts(*mFile, layer::kTextureId, kept.Count(), [&](int i) {
        return std::max(0, PositionAt(mPositions, indices[static_cast<size_t>(kept.At(i))]));
    });
    if (const YMoxLayerElementUV* uvs = layer->GetUVs()) {
        const int uvMode = LegacyUVMode(*uvs, geometry);
        mFile->WriteField(geometry5::kUVMode, uvMode);
        if (uvMode != 0) {
            const auto& uv = uvs->GetDirectArray();
            const bool byPolygonVertex =
                uvMode == geometry5::kUVByPolygonVertexDirect || uvMode == geometry5::kUVByPolygonVertexIndexed;
            const bool indexed = uvs->GetReferenceMode() == YMoxLayerElement::eIndexToDirect;
            const KeptItems keptUVs(uvs->GetMappingMode(), !indexed, uvs->GetDirectCount(), mKept);
            mFile->WriteField(geometry5::kUVCount, keptUVs.Count());
            WriteDoubleRecords<2>(*mFile, layer::kUV, keptUVs.Count(), [&](int i, int c) {
                const YVector2& value = uv[static_cast<size_t>(keptUVs.At(i))];
                return c == 0 ? value.x : value.y;
            });
            if (indexed) {
                const std::vector<int>& uvIndices = uvs->GetIndexArray();
                const KeptItems keptIds(byPolygonVertex ? YMoxLayerElement::eByPolygonVertex
                                                        : YMoxLayerElement::eByVertice,
                                        true, uvs->GetIndexCount(), mKept);
                mFile->WriteField(geometry5::kUVIdCount, keptIds.Count());
                WriteInts(*mFile, geometry5::kUVId, keptIds.Count(), [&](int i) {
                    const int id = uvIndices[static_cast<size_t>(keptIds.At(i))];
                    return uvs->IsValidDirectIndex(id) ? id : 0;
                });
            }
        }
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
    return true;
}

// --- mesh fields ------------------------------------------------------------------------------

void YMoxWriterMox5::WriteVertices(const YMoxMesh& mesh)
{
    moxgeometrywriter::WritePoints(*mFile, common::kVertices, mesh, false);
}

void YMoxWriterMox5::WriteNormals(const YMoxMesh& mesh)
{
    // A reader takes as many normals as control points for one per point
    // and any other count for one per polygon vertex: normals mapped
    // otherwise, or too few for their mapping, would come back wrong and
    // are left out. Only the pivot's rotation turns them.
    const YMoxLayerElementNormal* normals = NthElement<YMoxLayerElementNormal>(mesh, 0);
    if (!normals)
        return;
    const int mapping = normals->GetMappingMode();
    if (mapping != YMoxLayerElement::eByVertice && mapping != YMoxLayerElement::eByPolygonVertex)
        return;
    const int reference = normals->GetReferenceMode();
    if (reference == YMoxLayerElement::eIndex || ItemsHeld(*normals) != ItemCount(mesh, mapping))
        return;
    const YMoxXMatrix rotation(YVector4(0, 0, 0), mesh.GetPivot().GetR(), YVector4(1, 1, 1));
    const moxgeometrywriter::Pivot turn(rotation);
    const KeptItems kept(mapping, true, ItemCount(mesh, mapping), mKept);
    if (mapping == YMoxLayerElement::eByPolygonVertex && kept.Count() == mesh.GetControlPointsCount()) {
        // As many as the points: a reader takes them one per point. They
        // are written so when every point's polygon vertices agree, else
        // left out.
        std::vector<YVector4> perPoint;
        if (!NormalsPerPoint(mesh, *normals, kept, perPoint))
            return;
        WriteDoubleRecords<3>(*mFile, common::kNormals, static_cast<int>(perPoint.size()),
                              [&](int i, int c) { return turn.Linear(perPoint[static_cast<size_t>(i)], c); });
        return;
    }
    WriteDoubleRecords<3>(*mFile, common::kNormals, kept.Count(), [&](int i, int c) {
        YVector4 normal(0, 0, 0);
        static_cast<void>(normals->GetItemValue(kept.At(i), normal));
        return turn.Linear(normal, c);
    });
}

void YMoxWriterMox5::WriteMaterialAssignation(const YMoxMesh& mesh)
{
    const YMoxLayer* layer0 = mesh.GetLayer(0);
    const YMoxLayerElementMaterial* materials = layer0 ? layer0->GetMaterials() : nullptr;
    const int mapping = materials ? materials->GetMappingMode() : YMoxLayerElement::eNoMappingInformation;
    const char* assignation = geometry5::kAllSame;
    int count = 1;
    if (mapping == YMoxLayerElement::eByVertice) {
        assignation = geometry5::kByVertice;
        count = mesh.GetControlPointsCount();
    } else if (mapping == YMoxLayerElement::eByPolygon) {
        assignation = geometry5::kByPolygon;
        count = mesh.GetPolygonCount();
    }
    mFile->WriteField(geometry5::kMaterialAssignation, assignation);
    const KeptItems kept(mapping == YMoxLayerElement::eByPolygon ? mapping : YMoxLayerElement::eNoMappingInformation,
                         true, count, mKept);
    if (!materials || mesh.GetMaterialCount(0) == 0) {
        WriteInts(*mFile, layer::kMaterials, kept.Count(), [](int) { return 0; });
        return;
    }
    ListPositions(*materials, mPositions);
    WriteInts(*mFile, layer::kMaterials, kept.Count(),
              [&](int i) { return ItemNumber(*materials, mPositions, kept.At(i)); });
}

void YMoxWriterMox5::WriteTextureAssignation(const YMoxMesh& mesh)
{
    const YMoxLayerElementTexture* textures = NthElement<YMoxLayerElementTexture>(mesh, 0);
    if (!textures)
        return;
    const int mapping = textures->GetMappingMode();
    if (mapping == YMoxLayerElement::eAllSame) {
        mFile->WriteField(geometry5::kTextureMode, geometry5::kByModel);
        return;
    }
    if (mapping != YMoxLayerElement::eByPolygon)
        return;
    mFile->WriteField(geometry5::kTextureMode, geometry5::kByPolygon);
    ListPositions(*textures, mPositions);
    const KeptItems kept(mapping, true, mesh.GetPolygonCount(), mKept);
    WriteInts(*mFile, layer::kTextureId, kept.Count(),
              [&](int i) { return ItemNumber(*textures, mPositions, kept.At(i)); });
}

void YMoxWriterMox5::WritePolygonGroups(const YMoxMesh& mesh)
{
    // Without the field a reader puts every polygon in group 0, so any
    // other group, even one shared by all, is written.
    const KeptItems kept(YMoxLayerElement::eByPolygon, true, mesh.GetPolygonCount(), mKept);
    bool allZero = true;
    for (int i = 0; i < kept.Count() && allZero; ++i)
        allZero = mesh.GetPolygonGroup(kept.At(i)) == 0;
    if (allZero)
        return;
    WriteInts(*mFile, layer::kPolygonGroup, kept.Count(), [&](int i) { return mesh.GetPolygonGroup(kept.At(i)); });
}

void YMoxWriterMox5::WriteGeometryUVInfo(const YMoxMesh& mesh)
{
    mFile->FieldWriteBegin(geometry5::kGeometryUVInfo);
    mFile->FieldWriteBlockBegin();
    mFile->WriteField(common::kVersion, geometry5::kUVInfoVersion);
    const YMoxLayerElementUV* uvs = NthElement<YMoxLayerElementUV>(mesh, 0);
    const int mapping = uvs && uvs->GetDirectCount() > 0 ? uvs->GetMappingMode() : 0;
    if (mapping == YMoxLayerElement::eByVertice && uvs->GetReferenceMode() != YMoxLayerElement::eIndex) {
        // A reader takes one UV per control point: each point's own, (0, 0)
        // for one that has none.
        mFile->WriteField(layer::kMappingInformationType, geometry5::kByVertice);
        WriteDoubleRecords<2>(*mFile, geometry5::kTextureUV, mesh.GetControlPointsCount(), [&](int i, int c) {
            YVector2 uv(0, 0);
            static_cast<void>(uvs->GetItemValue(i, uv));
            return c == 0 ? uv.x : uv.y;
        });
    } else if (mapping == YMoxLayerElement::eByPolygonVertex &&
               uvs->GetReferenceMode() != YMoxLayerElement::eIndex) {
        mFile->WriteField(layer::kMappingInformationType, geometry5::kByPolygon);
        const auto& uv = uvs->GetDirectArray();
        const bool indexed = uvs->GetReferenceMode() == YMoxLayerElement::eIndexToDirect;
        const KeptItems keptUVs(mapping, !indexed, uvs->GetDirectCount(), mKept);
        WriteDoubleRecords<2>(*mFile, geometry5::kTextureUV, keptUVs.Count(), [&](int i, int c) {
            const YVector2& value = uv[static_cast<size_t>(keptUVs.At(i))];
            return c == 0 ? value.x : value.y;
        });
        if (indexed && uvs->GetIndexCount() > 0) {
            // One id per polygon vertex; a missing or stray one names UV 0.
            const std::vector<int>& ids = uvs->GetIndexArray();
            const KeptItems keptIds(mapping, true, mesh.GetPolygonVertexCount(), mKept);
            WriteInts(*mFile, geometry5::kTextureUVVerticeIndex, keptIds.Count(), [&](int i) {
                const int id = IndexOrZero(ids, keptIds.At(i));
                return uvs->IsValidDirectIndex(id) ? id : 0;
            });
        }
    } else {
        mFile->WriteField(layer::kMappingInformationType, geometry5::kNoMappingInformation);
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

void YMoxWriterMox5::WriteVertexColorInfo(const YMoxMesh& mesh)
{
    const YMoxLayerElementVertexColor* colors = NthElement<YMoxLayerElementVertexColor>(mesh, 0);
    if (!colors)
        return;
    const int mapping = colors->GetMappingMode();
    const int reference = colors->GetReferenceMode();
    if ((mapping != YMoxLayerElement::eByVertice && mapping != YMoxLayerElement::eByPolygonVertex) ||
        reference == YMoxLayerElement::eIndex || ItemsHeld(*colors) != ItemCount(mesh, mapping))
        return;
    const bool indexed = reference == YMoxLayerElement::eIndexToDirect;
    mFile->FieldWriteBegin(geometry5::kVertexColorInfo);
    mFile->FieldWriteBlockBegin();
    mFile->WriteField(common::kVersion, geometry5::kVertexColorVersion);
    mFile->WriteField(layer::kMappingInformationType,
                      mapping == YMoxLayerElement::eByVertice ? geometry5::kByVertice : geometry5::kByPolygonVertex);
    const auto& direct = colors->GetDirectArray();
    const KeptItems keptColors(mapping, !indexed, colors->GetDirectCount(), mKept);
    WriteDoubleRecords<4>(*mFile, layer::kColors, keptColors.Count(), [&](int i, int c) {
        const YMoxColor& color = direct[static_cast<size_t>(keptColors.At(i))];
        return c == 0 ? color.red : c == 1 ? color.green : c == 2 ? color.blue : color.alpha;
    });
    if (indexed) {
        // A stray index names colour 0.
        const std::vector<int>& ids = colors->GetIndexArray();
        const KeptItems keptIds(mapping, true, colors->GetIndexCount(), mKept);
        WriteInts(*mFile, layer::kColorIndex, keptIds.Count(), [&](int i) {
            const int id = ids[static_cast<size_t>(keptIds.At(i))];
            return colors->IsValidDirectIndex(id) ? id : 0;
        });
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}
