/*
 * Builds and reads a polygon mesh stored as polygon records over a flat array of control-point
 * indices, and manages the material, texture, UV and normal elements of layer 0. BeginPolygon
 * opens a record and AddPolygon extends it at the array's end, so the records tile the array
 * without gaps. While building, both also write indices into layer-0 elements whose modes ask for
 * them, so the Init...Indices calls belong before the polygons. Readers turn a polygon and vertex
 * into an array position through PositionOf, then use that position for control points, UV indices
 * and normals. Control-point indices are stored unchecked; FirstPolygonOutOfRange and
 * ReportPolygonOutOfRange find and describe bad ones.
 */
#include "geometry/YMoxMesh.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "scene/attributes/YMoxNodeAttribute.h"

namespace {

// Whether the element holds per-item indices (reference "Index" or
// "IndexToDirect").
bool IsIndexed(const YMoxLayerElement& element)
{
    return element.GetReferenceMode() == YMoxLayerElement::eIndex ||
           element.GetReferenceMode() == YMoxLayerElement::eIndexToDirect;
}

// A "ByPolygon" element with indices gets one per polygon; the last is
// value.
void RecordPerPolygon(YMoxLayerElement& element, int polygonCount, int value)
{
    if (element.GetMappingMode() != YMoxLayerElement::eByPolygon || !IsIndexed(element))
        return;
    // Resizing to the full count, not by one, also covers polygons begun before the element was
    // set up. With two such polygons, beginning a third with value 5 gives the indices 0, 0, 5.
    if (element.ResizeIndexArray(polygonCount))
        (void)element.SetIndexAt(polygonCount - 1, value);
}

} // namespace

YMoxMesh::YMoxMesh(YMoxObjectManager* manager) : YMoxGeometry(manager) { Reset(); }

YMoxMesh::~YMoxMesh() = default;

int YMoxMesh::GetAttributeType() const { return eMoxAttributeMesh; }

YString YMoxMesh::GetTypeName() const { return YString("Mesh"); }

YStringList YMoxMesh::GetTypeFlags() const { return YStringList(); }

void YMoxMesh::Reset()
{
    mPolygons.clear();
    mPolygonVertices.clear();
    // Assigning a fresh grid brings back the zero and false defaults, so no patch data outlives
    // the polygons it described.
    mPatchGrid = PatchGrid();
    (void)InitControlPoints(0);
    ClearLayers();
}

YMoxMesh& YMoxMesh::Copy(const YMoxMesh& other)
{
    // The early return keeps CopyGeometry from being run with the mesh as both source and target.
    if (&other == this)
        return *this;
    CopyGeometry(other);
    mPolygons = other.mPolygons;
    mPolygonVertices = other.mPolygonVertices;
    mPatchGrid = other.mPatchGrid;
    return *this;
}

// --- errors ----------------------------------------------------------------------------

void YMoxMesh::ReportFailure(const char* text) { GetError().SetLastError(eParameterOutOfRange, text); }

// The polygon index must be valid, since it is used unchecked; callers can pass what
// FirstPolygonOutOfRange returned. The polygon is scanned again because that search yields the
// polygon but not the offending entry.
void YMoxMesh::ReportPolygonOutOfRange(int polygon, const char* what)
{
    const Polygon& p = mPolygons[static_cast<size_t>(polygon)];
    // The value -1 is printed if no entry is out of range, but also when the bad entry is itself
    // -1.
    int entry = -1;
    for (int v = 0; v < p.size; ++v) {
        const int index = mPolygonVertices[static_cast<size_t>(p.first + v)];
        if (index < 0 || index >= GetControlPointsCount()) {
            entry = index;
            break;
        }
    }
    // snprintf cuts a long message to fit the buffer and still ends it with a null character.
    char text[200];
    std::snprintf(text, sizeof text, "Polygon %d names control point %d, outside the %d control points: %s.",
                  polygon, entry, GetControlPointsCount(), what);
    ReportFailure(text);
}

// Passing the last result plus one as from continues the search, and a from at or past the polygon
// count gives -1. With 4 control points and the polygons (0, 1, 2) and (2, 3, 4), a search from 0
// returns 1, because entry 4 is one past the last point. Polygons without vertices never match.
// The start must not be negative.
int YMoxMesh::FirstPolygonOutOfRange(int from) const
{
    const int count = GetControlPointsCount();
    for (int k = from; k < GetPolygonCount(); ++k) {
        const Polygon& p = mPolygons[static_cast<size_t>(k)];
        for (int v = 0; v < p.size; ++v) {
            const int index = mPolygonVertices[static_cast<size_t>(p.first + v)];
            if (index < 0 || index >= count)
                return k;
        }
    }
    return -1;
}

// --- layer 0 ---------------------------------------------------------------------------

YMoxLayer* YMoxMesh::Layer0()
{
    // A layer is created only when there is none, so repeated calls keep returning the same layer
    // 0 with its elements.
    if (GetLayerCount() == 0)
        CreateLayer();
    return GetLayer(0);
}

const YMoxLayer* YMoxMesh::FindLayer0() const { return GetLayer(0); }

// With make false the mesh is left as it is and the result can be null, so the caller must test
// it. Callers passing true use the result without a test.
YMoxLayerElementUV* YMoxMesh::Layer0UVs(bool make)
{
    YMoxLayer* layer = make ? Layer0() : GetLayer(0);
    if (!layer)
        return nullptr;
    if (!layer->GetUVs() && make)
        layer->SetUVs(std::make_unique<YMoxLayerElementUV>());
    return layer->GetUVs();
}

const YMoxLayerElementNormal* YMoxMesh::Layer0Normals() const
{
    const YMoxLayer* layer = FindLayer0();
    return layer ? layer->GetNormals() : nullptr;
}

// --- building --------------------------------------------------------------------------

void YMoxMesh::BeginPolygon(int material, int texture, int group)
{
    // The new polygon starts at the current end of the entry array with size 0. After a triangle,
    // the next record therefore has first 3, and AddPolygon raises its size as entries arrive.
    mPolygons.push_back({GetPolygonVertexCount(), 0, group});
    const int polygonCount = GetPolygonCount();
    YMoxLayer* layer = Layer0();

    // The index is recorded only in an element that already exists. To keep per-polygon materials
    // from the first polygon on, call InitMaterialIndices(eModeByPolygon) before building.
    if (YMoxLayerElementMaterial* materials = layer->GetMaterials())
        RecordPerPolygon(*materials, polygonCount, material);
    else if (polygonCount == 1 && material != -1)
        layer->SetMaterials(std::make_unique<YMoxLayerElementMaterial>());

    if (YMoxLayerElementTexture* textures = layer->GetTextures())
        RecordPerPolygon(*textures, polygonCount, texture);
    else if (polygonCount == 1 && texture != -1)
        layer->SetTextures(std::make_unique<YMoxLayerElementTexture>());
}

bool YMoxMesh::ReservePolygons(int polygonCount, int vertexCount)
{
    // Both counts are tested before either reserve, so a refusal leaves both arrays alone. Passing
    // the test also rules out negative values, which the casts to size_t would turn into huge
    // ones.
    if (!CheckCount(polygonCount, "Polygon count") || !CheckCount(vertexCount, "Polygon vertex count"))
        return false;
    mPolygons.reserve(static_cast<size_t>(polygonCount));
    mPolygonVertices.reserve(static_cast<size_t>(vertexCount));
    // Index room is reserved only in elements that already exist, so set up the layer-0 elements
    // before calling this. The pointer to const still gives modifiable elements.
    const YMoxLayer* layer = FindLayer0();
    if (!layer)
        return true;
    // The counts passed the same limit: these cannot refuse.
    if (YMoxLayerElementMaterial* materials = layer->GetMaterials())
        (void)materials->ReserveIndexArray(polygonCount);
    if (YMoxLayerElementTexture* textures = layer->GetTextures())
        (void)textures->ReserveIndexArray(polygonCount);
    // UV indices go one per polygon vertex, hence vertexCount here and polygonCount for materials
    // and textures.
    if (YMoxLayerElementUV* uvs = layer->GetUVs())
        (void)uvs->ReserveIndexArray(vertexCount);
    return true;
}

int YMoxMesh::AddPolygon(int index, int uv)
{
    if (mPolygons.empty()) {
        ReportFailure("AddPolygon: no polygon begun (call BeginPolygon first).");
        return -1;
    }
    // Entries go at the end of the shared array, which is why only the last polygon can grow. The
    // index is not compared with the control points, since they may be set later.
    mPolygonVertices.push_back(index);
    if (uv != -1) {
        YMoxLayerElementUV* uvs = Layer0UVs(true);
        if (uvs->GetMappingMode() == YMoxLayerElement::eByPolygonVertex &&
            uvs->GetReferenceMode() == YMoxLayerElement::eIndexToDirect) {
            // The new entry is already counted, so its position is count - 1. Earlier vertices
            // added with uv -1 left the index array short, and the resize fills the gap: three of
            // those followed by uv 7 give 0, 0, 0, 7.
            const int count = GetPolygonVertexCount();
            if (uvs->ResizeIndexArray(count))
                (void)uvs->SetIndexAt(count - 1, uv);
        }
    }
    return ++mPolygons.back().size;
}

// --- reading polygons ------------------------------------------------------------------

int YMoxMesh::GetPolygonSize(int polygon) const
{
    // An empty polygon answers 0, so -1 clearly means a bad polygon index.
    return polygon >= 0 && polygon < GetPolygonCount() ? mPolygons[static_cast<size_t>(polygon)].size : -1;
}

int YMoxMesh::GetPolygonGroup(int polygon) const
{
    // A result of -1 is ambiguous: it is also the group of a polygon that was given none.
    return polygon >= 0 && polygon < GetPolygonCount() ? mPolygons[static_cast<size_t>(polygon)].group : -1;
}

bool YMoxMesh::SetPolygonGroup(int polygon, int group)
{
    if (polygon < 0 || polygon >= GetPolygonCount())
        return false;
    mPolygons[static_cast<size_t>(polygon)].group = group;
    return true;
}

int YMoxMesh::GetPolygonVertexIndex(int polygon) const
{
    // For an empty last polygon this equals the polygon-vertex count, one past the last entry, so
    // check the size before reading there.
    return polygon >= 0 && polygon < GetPolygonCount() ? mPolygons[static_cast<size_t>(polygon)].first : -1;
}

int YMoxMesh::PositionOf(int polygon, int vertex) const
{
    if (polygon < 0 || polygon >= GetPolygonCount())
        return -1;
    const Polygon& p = mPolygons[static_cast<size_t>(polygon)];
    // Testing vertex against the size keeps it from running into the next polygon's entries. For a
    // triangle followed by a quad, polygon 1 has first 3, so its vertex 2 is at position 5, while
    // vertex 3 of polygon 0 gives -1.
    return vertex >= 0 && vertex < p.size ? p.first + vertex : -1;
}

int YMoxMesh::GetPolygonVertex(int polygon, int vertex) const
{
    const int position = PositionOf(polygon, vertex);
    // A stored entry may itself be -1, so this result alone does not prove that the arguments were
    // out of range.
    return position < 0 ? -1 : mPolygonVertices[static_cast<size_t>(position)];
}

bool YMoxMesh::SetPolygonVertexAt(int position, int index)
{
    if (position < 0 || position >= GetPolygonVertexCount())
        return false;
    // Only the position is checked; the new index is stored as given, as in AddPolygon.
    mPolygonVertices[static_cast<size_t>(position)] = index;
    return true;
}

bool YMoxMesh::NormalAtPosition(const YMoxLayerElementNormal* normals, int polygon, int position,
                                YVector4& out) const
{
    if (!normals)
        return false;
    // The mapping mode decides which item applies; GetItemValue then fetches its value. For
    // polygon 1 with first 3, vertex 1 is at position 4: the item is 4 by polygon vertex, the
    // control point stored in entry 4 by vertice, and 1 by polygon. The position must come from
    // PositionOf, because it is used unchecked.
    int item = -1;
    switch (normals->GetMappingMode()) {
    case YMoxLayerElement::eByPolygonVertex:
        item = position;
        break;
    case YMoxLayerElement::eByVertice:
        // This entry may lie outside the control points, so the range test is left to
        // GetItemValue.
        item = mPolygonVertices[static_cast<size_t>(position)];
        break;
    case YMoxLayerElement::eByPolygon:
        item = polygon;
        break;
    case YMoxLayerElement::eAllSame:
        item = 0;
        break;
    default:
        return false;
    }
    return normals->GetItemValue(item, out);
}

bool YMoxMesh::GetPolygonVertexNormal(int polygon, int vertex, YVector4& out) const
{
    const int position = PositionOf(polygon, vertex);
    return position >= 0 && NormalAtPosition(Layer0Normals(), polygon, position, out);
}

// --- texture coordinates -----------------------------------------------------------------

bool YMoxMesh::InitTextureUV(int count)
{
    // Checking before Layer0UVs means a refused count does not create a layer or a UV element.
    if (!CheckCount(count, "UV count"))
        return false;
    YMoxLayerElementUV* uvs = Layer0UVs(true);
    // Emptying first makes the resize start every UV afresh; otherwise old values would survive at
    // the front. The index array is not touched.
    uvs->ClearDirectArray();
    return uvs->ResizeDirectArray(count);
}

int YMoxMesh::AddTextureUV(const YVector2& uv)
{
    YMoxLayerElementUV* uvs = Layer0UVs(false);
    return uvs ? uvs->AddDirect(uv) : -1;
}

const YVector2* YMoxMesh::GetTextureUV() const
{
    const YMoxLayer* layer = FindLayer0();
    const YMoxLayerElementUV* uvs = layer ? layer->GetUVs() : nullptr;
    return uvs ? uvs->GetDirectData() : nullptr;
}

int YMoxMesh::GetTextureUVCount() const
{
    const YMoxLayer* layer = FindLayer0();
    const YMoxLayerElementUV* uvs = layer ? layer->GetUVs() : nullptr;
    return uvs ? uvs->GetDirectCount() : 0;
}

void YMoxMesh::InitTextureUVIndices(int mode)
{
    YMoxLayerElementUV* uvs = Layer0UVs(true);
    // UVs already stored are lost here, so call this before InitTextureUV or AddTextureUV, and
    // before AddPolygon if its uv arguments are to be kept.
    uvs->ClearDirectArray();
    uvs->ClearIndexArray();
    switch (mode) {
    case eModeByVertice:
        uvs->SetMappingMode(YMoxLayerElement::eByVertice);
        uvs->SetReferenceMode(YMoxLayerElement::eDirect);
        break;
    case eModeByPolygonVertex:
        uvs->SetMappingMode(YMoxLayerElement::eByPolygonVertex);
        uvs->SetReferenceMode(YMoxLayerElement::eIndexToDirect);
        break;
    case eModeAllSame:
        uvs->SetMappingMode(YMoxLayerElement::eAllSame);
        uvs->SetReferenceMode(YMoxLayerElement::eDirect);
        break;
    default:
        uvs->SetMappingMode(YMoxLayerElement::eNoMappingInformation);
        uvs->SetReferenceMode(YMoxLayerElement::eDirect);
        break;
    }
}

int YMoxMesh::GetTextureUVMappingMode() const
{
    const YMoxLayer* layer = FindLayer0();
    const YMoxLayerElementUV* uvs = layer ? layer->GetUVs() : nullptr;
    const int mapping = uvs ? uvs->GetMappingMode() : 0;
    // EMode uses the element mapping codes, so the two compare directly. An "AllSame" element
    // reads as 0 here even though InitTextureUVIndices can set that mode.
    return mapping == eModeByVertice || mapping == eModeByPolygonVertex ? mapping : 0;
}

namespace {

bool HasUVIndicesByPolygonVertex(const YMoxLayerElementUV* uvs)
{
    return uvs && uvs->GetMappingMode() == YMoxLayerElement::eByPolygonVertex &&
           uvs->GetReferenceMode() == YMoxLayerElement::eIndexToDirect;
}

} // namespace

int YMoxMesh::GetTextureUVIndex(int polygon, int vertex) const
{
    const YMoxLayer* layer = FindLayer0();
    const YMoxLayerElementUV* uvs = layer ? layer->GetUVs() : nullptr;
    if (!HasUVIndicesByPolygonVertex(uvs))
        return -1;
    return uvs->GetIndexAt(PositionOf(polygon, vertex)); // -1 for a position of -1
}

bool YMoxMesh::SetTextureUVIndex(int polygon, int vertex, int index)
{
    YMoxLayerElementUV* uvs = Layer0UVs(false);
    const int position = PositionOf(polygon, vertex);
    if (!HasUVIndicesByPolygonVertex(uvs) || position < 0)
        return false;
    // The index array can be shorter than the polygon vertices when AddPolygon was given no uv. It
    // grows to the full count at once, and only after the modes and position have passed, so a
    // rejected call does not alter it.
    if (uvs->GetIndexCount() < GetPolygonVertexCount() && !uvs->ResizeIndexArray(GetPolygonVertexCount()))
        return false;
    return uvs->SetIndexAt(position, index);
}

// --- materials and textures ---------------------------------------------------------------

int YMoxMesh::InitMaterialIndices(int mode)
{
    YMoxLayer* layer = Layer0();
    YMoxLayerElementMaterial* materials = layer->GetMaterials();
    if (!materials)
        materials = layer->SetMaterials(std::make_unique<YMoxLayerElementMaterial>());
    materials->SetReferenceMode(YMoxLayerElement::eIndexToDirect);
    // Old indices are dropped because their number and meaning depend on the previous mapping.
    materials->ClearIndexArray();
    if (mode == eModeByVertice) {
        // Control points must be set before asking for this mode. Without them the element keeps
        // its previous mapping, though its reference mode has changed and its indices are gone.
        if (GetControlPointsCount() == 0)
            return 0;
        materials->SetMappingMode(YMoxLayerElement::eByVertice);
        (void)materials->ResizeIndexArray(GetControlPointsCount());
    } else if (mode == eModeByPolygon) {
        // The array stays empty and the answer is 0 until BeginPolygon adds indices. By
        // comparison, eModeByVertice with 8 control points answers 8.
        materials->SetMappingMode(YMoxLayerElement::eByPolygon);
    } else {
        materials->SetMappingMode(YMoxLayerElement::eAllSame);
        (void)materials->ResizeIndexArray(1);
    }
    return materials->GetIndexCount();
}

int YMoxMesh::InitTextureIndices(int mode)
{
    YMoxLayer* layer = Layer0();
    YMoxLayerElementTexture* textures = layer->GetTextures();
    if (!textures)
        textures = layer->SetTextures(std::make_unique<YMoxLayerElementTexture>());
    textures->SetReferenceMode(YMoxLayerElement::eIndexToDirect);
    textures->ClearIndexArray();
    // Unlike materials, eModeByVertice has no branch here and ends up as "AllSame".
    if (mode == eModeByPolygon) {
        textures->SetMappingMode(YMoxLayerElement::eByPolygon);
    } else {
        textures->SetMappingMode(YMoxLayerElement::eAllSame);
        (void)textures->ResizeIndexArray(1);
    }
    return textures->GetIndexCount();
}

namespace {

const int* IndicesOf(const YMoxLayerElement* element)
{
    // The empty case is tested separately because data() on an empty array need not be null. The
    // pointer carries no length, so callers must take it from the mapping mode.
    if (!element || !IsIndexed(*element) || element->GetIndexCount() == 0)
        return nullptr;
    return element->GetIndexArray().data();
}

} // namespace

const int* YMoxMesh::GetMaterialIndices() const
{
    const YMoxLayer* layer = FindLayer0();
    return IndicesOf(layer ? layer->GetMaterials() : nullptr);
}

int YMoxMesh::GetMaterialMappingMode() const
{
    const YMoxLayer* layer = FindLayer0();
    const YMoxLayerElementMaterial* materials = layer ? layer->GetMaterials() : nullptr;
    // The mapping is passed on unfiltered, unlike GetTextureMappingMode, which reports only the
    // two modes InitTextureIndices can set.
    return materials ? materials->GetMappingMode() : 0;
}

const int* YMoxMesh::GetTextureIndices() const
{
    const YMoxLayer* layer = FindLayer0();
    return IndicesOf(layer ? layer->GetTextures() : nullptr);
}

int YMoxMesh::GetTextureMappingMode() const
{
    const YMoxLayer* layer = FindLayer0();
    const YMoxLayerElementTexture* textures = layer ? layer->GetTextures() : nullptr;
    const int mapping = textures ? textures->GetMappingMode() : 0;
    return mapping == eModeByPolygon || mapping == eModeAllSame ? mapping : 0;
}

// --- normal mapping --------------------------------------------------------------------------

int YMoxMesh::GetNormalsMappingMode() const
{
    const YMoxLayerElementNormal* normals = Layer0Normals();
    const int mapping = normals ? normals->GetMappingMode() : 0;
    // The fallback means this result cannot tell whether normals exist.
    return mapping == eModeByVertice || mapping == eModeByPolygonVertex ? mapping : eModeByVertice;
}

void YMoxMesh::SetNormalsMappingMode(int mode)
{
    const YMoxLayer* layer = FindLayer0();
    YMoxLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
    // Only the label changes: the stored normals are neither resized nor reordered, so the caller
    // must supply values that fit the new mapping.
    if (normals && (mode == eModeByVertice || mode == eModeByPolygonVertex))
        normals->SetMappingMode(mode);
}
