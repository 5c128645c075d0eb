// The native reader: meshes, layer elements, and the links and blend shapes
// a geometry embeds. Nurbs, patches and the shape body are in
// YMoxReaderMoxSurfaces.cpp.
//
// The file names points, layers and list entries by number; each number is
// checked where it is stored. A polygon naming a point the mesh does not
// have is dropped (a later consumer would read outside the points), a
// "LayerElement" naming a layer past the next one or an element that is not
// in its list (or was handed to a layer already) places nothing, and each
// of these is named in the reader's message.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxReaderMoxGeometryInternal.h"
#include "geometry/YMoxCluster.h"
#include "geometry/YMoxGeometry.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxShape.h"
#include "kernel/YAscii.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxTakeNode.h"

using namespace moxschema;
using moxgeometryread::BlockScope;
using moxgeometryread::ItemRanges;
using moxgeometryread::ReadDoubleRecords;
using moxgeometryread::ReadIntField;
using moxgeometryread::ReadSelectedInts;
using moxgeometryread::WithoutRanges;

namespace {

// The new elements of one geometry, by kind, in file order. An element
// handed to a layer leaves a null entry behind; what no layer takes is
// destroyed with the lists.
struct ElementLists {
    std::vector<std::unique_ptr<YMoxLayerElementNormal>> normals;
    std::vector<std::unique_ptr<YMoxLayerElementMaterial>> materials;
    std::vector<std::unique_ptr<YMoxLayerElementTexture>> textures;
    std::vector<std::unique_ptr<YMoxLayerElementPolygonGroup>> polygonGroups;
    std::vector<std::unique_ptr<YMoxLayerElementUV>> uvs;
    std::vector<std::unique_ptr<YMoxLayerElementVertexColor>> colors;
};

// The entry at typedIndex when it is in the list and still there; null
// otherwise.
template <class Element>
std::unique_ptr<Element> TakeListed(std::vector<std::unique_ptr<Element>>& list, int typedIndex)
{
    if (typedIndex < 0 || typedIndex >= static_cast<int>(list.size()))
        return nullptr;
    return std::move(list[static_cast<size_t>(typedIndex)]);
}

// Hands the listed element of the kind to the layer; false when the list
// has none at typedIndex.
bool PlaceListed(YMoxLayer& layer, int kind, int typedIndex, ElementLists& lists)
{
    switch (kind) {
    case YMoxLayerElement::eNormal:
        if (auto element = TakeListed(lists.normals, typedIndex))
            return layer.SetNormals(std::move(element)) != nullptr;
        return false;
    case YMoxLayerElement::eMaterial:
        if (auto element = TakeListed(lists.materials, typedIndex))
            return layer.SetMaterials(std::move(element)) != nullptr;
        return false;
    case YMoxLayerElement::eTexture:
        if (auto element = TakeListed(lists.textures, typedIndex))
            return layer.SetTextures(std::move(element)) != nullptr;
        return false;
    case YMoxLayerElement::ePolygonGroup:
        if (auto element = TakeListed(lists.polygonGroups, typedIndex))
            return layer.SetPolygonGroups(std::move(element)) != nullptr;
        return false;
    case YMoxLayerElement::eUV:
        if (auto element = TakeListed(lists.uvs, typedIndex))
            return layer.SetUVs(std::move(element)) != nullptr;
        return false;
    case YMoxLayerElement::eVertexColor:
        if (auto element = TakeListed(lists.colors, typedIndex))
            return layer.SetVertexColors(std::move(element)) != nullptr;
        return false;
    default:
        return false;
    }
}

int MappingOf(const char* text)
{
    const int mapping = YMoxLayerElement::FindMapping(text);
    return mapping < 0 ? YMoxLayerElement::eNoMappingInformation : mapping;
}

int ReferenceOf(const char* text)
{
    const int reference = YMoxLayerElement::FindReference(text);
    return reference < 0 ? YMoxLayerElement::eDirect : reference;
}

int BlendOf(const char* text)
{
    const int blend = YMoxLayerElementTexture::FindBlend(text);
    return blend < 0 ? YMoxLayerElementTexture::eTranslucent : blend;
}

// Every field of the element's name in the current block, each read into
// a new element: its modes, then its data (readData, which answers whether
// the element is kept). A field without a block gives an element of the
// defaults, kept when readData keeps one that read nothing.
template <class Element, class ReadData>
void ReadElements(YMoxFieldFile& file, std::vector<std::unique_ptr<Element>>& list, ReadData readData)
{
    const char* name = YMoxLayerElement::GetKindKeyword(Element::kKind);
    while (file.FieldReadBegin(name)) {
        auto element = std::make_unique<Element>();
        element->SetMappingMode(YMoxLayerElement::eNoMappingInformation);
        element->SetReferenceMode(YMoxLayerElement::eDirect);
        static_cast<void>(file.FieldReadInt()); // the element's number in the file; the lists number them
        bool keep = true;
        {
            BlockScope block(file);
            if (block.Entered()) {
                element->SetMappingMode(MappingOf(file.FieldReadNamedString(layer::kMappingInformationType, "")));
                element->SetReferenceMode(
                    ReferenceOf(file.FieldReadNamedString(layer::kReferenceInformationType, "")));
            }
            keep = readData(block.Entered() ? &file : nullptr, *element);
        }
        file.FieldReadEnd();
        if (keep)
            list.push_back(std::move(element));
    }
}

// The named field's integers into the element's index array (nothing when
// absent or without a file).
void ReadIndexArray(YMoxFieldFile* file, const char* name, YMoxLayerElement& element)
{
    if (file)
        element.TakeIndexArray(ReadIntField(*file, name));
}

void ReadAllElements(YMoxFieldFile& file, ElementLists& lists)
{
    ReadElements(file, lists.materials, [](YMoxFieldFile* in, YMoxLayerElementMaterial& element) {
        // The direct array stays empty: a version-6 mesh's materials are the
        // ones connected to its node.
        ReadIndexArray(in, layer::kMaterials, element);
        return true;
    });
    ReadElements(file, lists.normals, [](YMoxFieldFile* in, YMoxLayerElementNormal& element) {
        std::vector<YVector4> normals;
        if (in)
            ReadDoubleRecords<3>(
                *in, common::kNormals, [&](int n) { return normals.reserve(static_cast<size_t>(n)), true; },
                [&](int, const double* v) { normals.emplace_back(v[0], v[1], v[2], 0.0); });
        element.TakeDirectArray(std::move(normals));
        return true;
    });
    ReadElements(file, lists.colors, [](YMoxFieldFile* in, YMoxLayerElementVertexColor& element) {
        std::vector<YMoxColor> colors;
        if (in)
            ReadDoubleRecords<4>(
                *in, layer::kColors, [&](int n) { return colors.reserve(static_cast<size_t>(n)), true; },
                [&](int, const double* v) { colors.emplace_back(v[0], v[1], v[2], v[3]); });
        element.TakeDirectArray(std::move(colors));
        if (element.GetReferenceMode() == YMoxLayerElement::eIndexToDirect)
            ReadIndexArray(in, layer::kColorIndex, element);
        return true;
    });
    ReadElements(file, lists.polygonGroups, [](YMoxFieldFile* in, YMoxLayerElementPolygonGroup& element) {
        ReadIndexArray(in, layer::kPolygonGroup, element);
        return true;
    });
    ReadElements(file, lists.textures, [](YMoxFieldFile* in, YMoxLayerElementTexture& element) {
        if (!in)
            return false;
        element.SetBlendMode(BlendOf(in->FieldReadNamedString(layer::kBlendMode, "")));
        const double alpha = in->FieldReadNamedDouble(layer::kTextureAlpha, 0.0);
        element.SetAlpha(alpha > 1.0 ? 1.0 : alpha > 0.0 ? alpha : 0.0);
        if (element.GetReferenceMode() != YMoxLayerElement::eDirect)
            ReadIndexArray(in, layer::kTextureId, element);
        // Without texture ids the element says nothing: a writer leaves such
        // an element out, and the typed indices count only the kept ones.
        return element.GetIndexCount() > 0;
    });
    ReadElements(file, lists.uvs, [](YMoxFieldFile* in, YMoxLayerElementUV& element) {
        std::vector<YVector2> uvs;
        if (in)
            ReadDoubleRecords<2>(
                *in, layer::kUV, [&](int n) { return uvs.reserve(static_cast<size_t>(n)), true; },
                [&](int, const double* v) { uvs.emplace_back(v[0], v[1]); });
        element.TakeDirectArray(std::move(uvs));
        if (element.GetReferenceMode() == YMoxLayerElement::eIndexToDirect)
            ReadIndexArray(in, layer::kUVIndex, element);
        return true;
    });
}

// Takes the entries of dropped polygons out of the element: its items are
// polygons or polygon vertices by its mapping, and an item is an index
// entry, or a direct one under "Direct".
template <class Element>
void LeaveOutItems(Element& element, const ItemRanges& polygons, const ItemRanges& vertices)
{
    const int mapping = element.GetMappingMode();
    if (mapping != YMoxLayerElement::eByPolygon && mapping != YMoxLayerElement::eByPolygonVertex)
        return;
    const ItemRanges& ranges = mapping == YMoxLayerElement::eByPolygon ? polygons : vertices;
    if (element.GetReferenceMode() != YMoxLayerElement::eDirect)
        element.TakeIndexArray(WithoutRanges(element.GetIndexArray(), ranges));
    else
        element.TakeDirectArray(WithoutRanges(element.GetDirectArray(), ranges));
}

void LeaveOutDroppedPolygons(ElementLists& lists, const ItemRanges& polygons, const ItemRanges& vertices)
{
    auto leaveOut = [&](auto& list) {
        for (auto& element : list)
            LeaveOutItems(*element, polygons, vertices);
    };
    leaveOut(lists.normals);
    leaveOut(lists.materials);
    leaveOut(lists.textures);
    leaveOut(lists.polygonGroups);
    leaveOut(lists.uvs);
    leaveOut(lists.colors);
}

// What became of one "LayerElement" entry.
enum class EPlacement { ePlaced, eUnknownKind, eNoSuchLayer, eNotListed };

EPlacement PlaceLayerElement(YMoxLayerContainer& container, int layerIndex, const char* type, int typedIndex,
                             ElementLists& lists)
{
    // Layers are made in order, each one past the last: an index further on
    // (or negative) names no layer, and making the ones between from one
    // number could make billions.
    const int layerCount = container.GetLayerCount();
    if (layerIndex < 0 || layerIndex > layerCount)
        return EPlacement::eNoSuchLayer;
    if (layerIndex == layerCount)
        static_cast<void>(container.CreateLayer());
    const int kind = YMoxLayerElement::FindKindOfKeyword(type);
    if (kind == 0)
        return EPlacement::eUnknownKind;
    YMoxLayer* layer = container.GetLayer(layerIndex);
    return layer && PlaceListed(*layer, kind, typedIndex, lists) ? EPlacement::ePlaced : EPlacement::eNotListed;
}

// Whether the name is one of the channels every node's take node holds at
// its root ("Transform", "Visibility"), compared as channels are found,
// ignoring case: a shape of that name would share the node's channel.
bool IsNodeChannelName(const char* name)
{
    for (int c = static_cast<int>(ETakeChannel::eTranslationX); c <= static_cast<int>(ETakeChannel::eVisibility);
         ++c) {
        const YTakeChannelPath& path = GetTakeChannelPath(static_cast<ETakeChannel>(c));
        const char* root = path.group ? path.group : path.channel ? path.channel : path.component;
        if (root && YString(root).CompareNoCase(name) == 0)
            return true;
    }
    return false;
}

// A shape name as the geometry compares them: ASCII letters folded.
std::string FoldedName(const char* name)
{
    std::string folded(name ? name : "");
    for (char& c : folded)
        c = LowerAscii(c);
    return folded;
}

} // namespace

// --- texts to codes -------------------------------------------------------------------------

int YMoxReaderMox::ParseMappingMode(const char* text) { return MappingOf(text); }

int YMoxReaderMox::ParseReferenceMode(const char* text) { return ReferenceOf(text); }

int YMoxReaderMox::ParseBlendMode(const char* text) { return BlendOf(text); }

// --- meshes --------------------------------------------------------------------------------

bool YMoxReaderMox::ReadMesh(YMoxMesh& mesh)
{
    if (!mFile)
        return true;
    const int geometryVersion = mFile->FieldReadNamedInt(model::kGeometryVersion, 0);
    mDroppedPolygons.clear();
    mDroppedPolygonVertices.clear();
    ReadVertices(mesh);
    ReadPolygonVertexIndex(mesh);
    if (IsVersion5())
        ReadVersion5MeshFields(mesh, geometryVersion);
    else
        ReadGeometryBody(mesh);
    // A nurb or patch read next has no polygons.
    mDroppedPolygons.clear();
    mDroppedPolygonVertices.clear();
    return true;
}

void YMoxReaderMox::ReadGeometryBody(YMoxGeometry& geometry)
{
    if (IsVersion5()) {
        ReadGeometryContents(geometry);
        return;
    }
    static_cast<void>(ReadLayers(geometry));
    static_cast<void>(ReadGeometryLinks(geometry));
    static_cast<void>(ReadGeometryShapes(geometry));
}

void YMoxReaderMox::ReadVertices(YMoxGeometryBase& geometry)
{
    YVector4* points = nullptr;
    ReadDoubleRecords<3>(
        *mFile, common::kVertices,
        [&](int n) {
            if (!geometry.ResizeControlPoints(n)) {
                Note(("Vertices: " + std::to_string(n) + " points refused (more than a geometry holds)").c_str());
                return false;
            }
            points = geometry.GetControlPoints();
            return true;
        },
        [&](int i, const double* v) {
            points[i].x = v[0];
            points[i].y = v[1];
            points[i].z = v[2];
        });
}

void YMoxReaderMox::ReadPolygonVertexIndex(YMoxMesh& mesh)
{
    const std::vector<int> entries = ReadIntField(*mFile, geometry::kPolygonVertexIndex);
    // Each polygon's last entry is the complement of its point: ~v reads it
    // for every negative v, where -v - 1 would overflow at the lowest one.
    const int pointCount = mesh.GetControlPointsCount();
    std::vector<int> points;
    std::vector<int> sizes;
    points.reserve(entries.size());
    size_t first = 0;
    bool inRange = true;
    int polygon = 0;
    for (size_t k = 0; k < entries.size(); ++k) {
        const int v = entries[k];
        const int point = v < 0 ? ~v : v;
        inRange = inRange && point < pointCount;
        points.push_back(point);
        if (v >= 0 && k + 1 < entries.size())
            continue;
        const size_t size = points.size() - first;
        if (inRange) {
            sizes.push_back(static_cast<int>(size));
        } else {
            points.resize(first);
            mDroppedPolygons.emplace_back(polygon, polygon + 1);
            mDroppedPolygonVertices.emplace_back(static_cast<int>(k + 1 - size), static_cast<int>(k + 1));
        }
        ++polygon;
        first = points.size();
        inRange = true;
    }
    if (!mDroppedPolygons.empty())
        Note(("PolygonVertexIndex: " + std::to_string(mDroppedPolygons.size()) +
              " polygon(s) naming points past the mesh's " + std::to_string(pointCount) + " dropped")
                 .c_str());
    if (sizes.empty())
        return;
    if (!mesh.ReservePolygons(static_cast<int>(sizes.size()), static_cast<int>(points.size()))) {
        Note("PolygonVertexIndex: more polygons than a mesh holds; none read");
        mDroppedPolygons.assign(1, {0, polygon});
        mDroppedPolygonVertices.assign(1, {0, static_cast<int>(entries.size())});
        return;
    }
    const int* point = points.data();
    for (const int size : sizes) {
        mesh.BeginPolygon(-1, -1, -1);
        for (int j = 0; j < size; ++j)
            mesh.AddPolygon(*point++, -1);
        mesh.EndPolygon();
    }
}

// --- layers ----------------------------------------------------------------------------------

bool YMoxReaderMox::ReadLayers(YMoxLayerContainer& container)
{
    if (!mFile)
        return true;
    YMoxFieldFile& file = *mFile;
    ElementLists lists;
    ReadAllElements(file, lists);
    if (!mDroppedPolygons.empty())
        LeaveOutDroppedPolygons(lists, mDroppedPolygons, mDroppedPolygonVertices);
    while (file.FieldReadBegin(layer::kLayer)) {
        const int layerIndex = file.FieldReadInt();
        {
            BlockScope block(file);
            while (block.Entered() && file.FieldReadBegin(layer::kLayerElement)) {
                YString type;
                int typedIndex = 0;
                bool entered = false;
                {
                    BlockScope entry(file);
                    entered = entry.Entered();
                    if (entered) {
                        type = file.FieldReadNamedString(common::kType, "");
                        typedIndex = file.FieldReadNamedInt(layer::kTypedIndex, 0);
                    }
                }
                file.FieldReadEnd();
                if (entered)
                    NotePlacement(
                        static_cast<int>(PlaceLayerElement(container, layerIndex, type.Buffer(), typedIndex, lists)),
                        layerIndex, type.Buffer(), typedIndex);
            }
        }
        file.FieldReadEnd();
    }
    return true;
}

void YMoxReaderMox::NotePlacement(int placement, int layerIndex, const char* type, int typedIndex)
{
    const std::string entry = "Layer " + std::to_string(layerIndex) + ": " + type + " " + std::to_string(typedIndex);
    if (placement == static_cast<int>(EPlacement::eNoSuchLayer))
        Note((entry + " names no layer (layers are numbered in order from 0); skipped").c_str());
    else if (placement == static_cast<int>(EPlacement::eNotListed))
        Note((entry + " is not among the file's elements, or was placed already; skipped").c_str());
}

// --- links and shapes ------------------------------------------------------------------------

bool YMoxReaderMox::ReadGeometryLinks(YMoxGeometry& geometry)
{
    YMoxObjectManager* manager = GetManager();
    if (!mFile || !manager || !Option(YStreamOptionsMox::eDeformers))
        return true;
    while (mFile->FieldReadBegin(geometryread::kLink)) {
        if (YMoxCluster* cluster = manager->CreateCluster()) {
            if (!ReadCluster(*cluster) || geometry.AddCluster(cluster) < 0)
                static_cast<void>(manager->DestroyCluster(cluster));
        }
        mFile->FieldReadEnd();
    }
    return true;
}

bool YMoxReaderMox::ReadGeometryShapes(YMoxGeometry& geometry)
{
    YMoxObjectManager* manager = GetManager();
    if (!mFile || !manager || !Option(YStreamOptionsMox::eShapes))
        return true;
    YMoxFieldFile& file = *mFile;
    // Every shape name of the file first: a shape renamed off a node
    // channel's name must not take the name of a shape that comes later.
    const int count = file.FieldReadGetInstanceCount(geometry::kShape);
    std::vector<std::string> fileNames;
    fileNames.reserve(static_cast<size_t>(count));
    for (int s = 0; s < count && file.FieldReadBeginInstance(geometry::kShape, s); ++s) {
        fileNames.push_back(FoldedName(file.FieldReadString()));
        file.FieldReadEnd();
    }
    std::sort(fileNames.begin(), fileNames.end());
    std::vector<std::string> renamed;
    for (int s = 0; s < count && file.FieldReadBeginInstance(geometry::kShape, s); ++s) {
        const YString name = file.FieldReadString();
        if (YMoxShape* shape = manager->CreateShape()) {
            static_cast<void>(ReadShape(*shape, geometry));
            if (AddShapeUnderFreeName(geometry, *shape, name.Buffer(), fileNames, renamed) < 0)
                static_cast<void>(manager->DestroyShape(shape));
        }
        file.FieldReadEnd();
    }
    return true;
}

int YMoxReaderMox::AddShapeUnderFreeName(YMoxGeometry& geometry, YMoxShape& shape, const char* name,
                                         const std::vector<std::string>& fileNames, std::vector<std::string>& renamed)
{
    const std::string refused = std::string("Shape \"") + name + "\" refused: ";
    if (!IsNodeChannelName(name)) {
        const int index = geometry.AddShape(&shape, name);
        if (index < 0)
            Note((refused + geometry.GetLastErrorString()).c_str());
        return index;
    }
    const std::string folded = FoldedName(name);
    if (std::find(renamed.begin(), renamed.end(), folded) != renamed.end()) {
        Note((refused + "a shape of that name was read already").c_str());
        return -1;
    }
    renamed.push_back(folded);
    // Each name tried is held by a shape of the file or of the geometry, or
    // is free: one of these is free.
    const int tries = static_cast<int>(fileNames.size()) + geometry.GetShapeCount() + 1;
    for (int n = 1; n <= tries; ++n) {
        const std::string candidate = std::string(name) + " " + std::to_string(n);
        if (std::binary_search(fileNames.begin(), fileNames.end(), FoldedName(candidate.c_str())))
            continue;
        const int index = geometry.AddShape(&shape, candidate.c_str());
        if (index >= 0) {
            Note((std::string("Shape \"") + name + "\" is named like its node's own channel; read as \"" +
                  candidate + "\"")
                     .c_str());
            return index;
        }
        if (geometry.GetLastErrorID() != YMoxGeometry::eShapeNameUsed)
            break;
    }
    Note((refused + geometry.GetLastErrorString()).c_str());
    return -1;
}
