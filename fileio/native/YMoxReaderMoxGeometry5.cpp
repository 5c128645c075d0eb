// The native reader: the version-5 layout's geometry contents.
//
// A version-5 geometry record holds its materials and textures inline and
// places them with older keys: "MaterialAssignation", "TextureMode" and
// "TextureId" for layer 0, a "GeometryLayer" block for each further texture
// layer, "GeometryUVInfo" for layer 0's UVs, "VertexColorInfo" and
// "PolygonGroup". This source turns them into layer elements, so that a
// version-5 file yields the scene structure a version-6 one does.
//
// Texture positions count entries of the model texture list (the textures
// of this record, in file order). Every count the file states is held to
// the values really there, every position to the list or array it names:
// a "TextureId" outside the list gives position 0, a "UVId" outside the
// UVs gives 0, and each refusal is named in the reader's message.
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
#include "geometry/YMoxGeometry.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxTexture.h"
#include "scene/YMoxObjectManager.h"

using namespace moxschema;
using moxgeometryread::BlockScope;
using moxgeometryread::ReadDoubleRecords;
using moxgeometryread::ReadIntField;
using moxgeometryread::ReadSelectedInts;
using moxgeometryread::WithoutRanges;

namespace {

// Layer 0 of the container, made when it has none.
YMoxLayer& Layer0(YMoxLayerContainer& container)
{
    // Guarantees the layer that GetLayer(0) dereferences below, so a step may call this on a
    // container that has no layers yet.
    if (container.GetLayerCount() == 0)
        static_cast<void>(container.CreateLayer());
    return *container.GetLayer(0);
}

// The layer's texture element, made (no mapping, "IndexToDirect", blend
// 0, alpha 1) when it has none.
YMoxLayerElementTexture& TexturesOf(YMoxLayer& layer)
{
    if (YMoxLayerElementTexture* textures = layer.GetTextures())
        return *textures;
    return *layer.SetTextures(std::make_unique<YMoxLayerElementTexture>());
}

// Decides whether ReadVersion5MeshFields may clear layer 0 again. The six kinds tested here are
// what keeps a layer: a step that places another kind of element needs it added to this test, or
// that element would be cleared along with the layer.
bool HoldsNoElement(const YMoxLayer& layer)
{
    return !layer.GetNormals() && !layer.GetMaterials() && !layer.GetTextures() && !layer.GetPolygonGroups() &&
           !layer.GetUVs() && !layer.GetVertexColors();
}

// The casts to YMoxMesh further down rest on this test: the by-polygon and by-polygon-vertex
// mappings are chosen only where it holds.
bool IsMesh(const YMoxGeometry& geometry) { return geometry.GetAttributeType() == eMoxAttributeMesh; }

// values held to count entries, missing ones 0; how many were missing.
int HoldToCount(std::vector<int>& values, int count)
{
    // The shortfall has to be taken before the resize hides it. With count 5, three values become
    // five with two zeros at the end and 2 is returned; seven values are cut to five and 0 is
    // returned. The count must not be negative, as it is cast to an unsigned size below.
    const int missing = std::max(0, count - static_cast<int>(values.size()));
    values.resize(static_cast<size_t>(count), 0);
    return missing;
}

std::string Count(long long n) { return std::to_string(n); }

} // namespace

// Takes the values of dropped polygons out of a list the file states per polygon, or per polygon
// vertex with byVertex, so that what stays lines up with the mesh. A list whose length is not the
// file's own count comes back unchanged, and the callers compare or adjust its length afterwards.
template <class T>
std::vector<T> YMoxReaderMox::KeptPolygonValues(std::vector<T> values, bool byVertex) const
{
    const moxgeometryread::ItemRanges& dropped = byVertex ? mDroppedPolygonVertices : mDroppedPolygons;
    if (dropped.empty())
        return values;
    // Rebuilds the count the file had: the items the ranges cover plus the items that stayed. It
    // is summed in 64 bits, so long range lists do not overflow an int.
    long long fileCount = 0;
    for (const auto& range : dropped)
        fileCount += range.second - range.first;
    // The mesh was read before the value lists: its counts are what stayed.
    fileCount += static_cast<long long>(mVersion5PolygonsKept[byVertex ? 1 : 0]);
    // Ranges are positions in the file's full list, so they fit only a list of that length. With
    // 10 polygons kept and 2 dropped, a list of 12 is filtered, while one of 10 or 11 is left as
    // it is.
    if (static_cast<long long>(values.size()) != fileCount)
        return values;
    return WithoutRanges(values, dropped);
}

// --- the mesh steps, in order ------------------------------------------------------------------

void YMoxReaderMox::ReadVersion5MeshFields(YMoxMesh& mesh, int geometryVersion)
{
    // Most of the steps below dereference mFile without a test of their own, so nothing may run
    // before this one.
    if (!mFile)
        return;
    // KeptPolygonValues reads these counts, slot 0 for polygons and slot 1 for polygon vertices.
    // They have to be set before the first step that filters a list, which is ReadMeshNormals.
    mVersion5PolygonsKept[0] = mesh.GetPolygonCount();
    mVersion5PolygonsKept[1] = mesh.GetPolygonVertexCount();
    // Noted before any step can make layer 0, so that the cleanup at the end removes only a layer
    // made here and not one the mesh came with.
    const bool hadLayers = mesh.GetLayerCount() > 0;
    ReadMeshNormals(mesh);
    ReadPolygonGroups(mesh);
    ReadVertexColorInfo(mesh);
    // Fills layer 0 with its materials and textures. ReadMaterialAssignation comes after it
    // because it assigns only when the layer already holds materials.
    ReadGeometryContents(mesh);
    // Sets the mapping and reference modes that the next two steps consult: they decide whether an
    // index list is taken and whether dropped polygons are filtered out of it.
    ReadMaterialAssignation(mesh);
    ReadMaterialIndices(mesh);
    ReadTextureIndices(mesh);
    ReadPatchGridInfo(mesh);
    ReadGeometryUVInfo(mesh);
    // Runs once the index arrays of the texture layers are filled, since it works from the highest
    // index in each of them.
    if (geometryVersion <= geometry5::kLastLegacyTextureLayers)
        FixLegacyTextureLayers(mesh);
    // The steps make layer 0 to place its elements in; one that ends up
    // holding none (a mesh without polygons, materials or textures: its
    // "Materials" and texture keys name nothing) is not the mesh's.
    if (!hadLayers && mesh.GetLayerCount() == 1 && HoldsNoElement(*mesh.GetLayer(0)))
        mesh.ClearLayers();
}

// Reads the normals into a list of its own first, because their number decides whether they are by
// point or by polygon vertex and how large the mesh's array must be. The fourth component is set
// to 0. When the record read fails, the mesh's normals are left untouched.
void YMoxReaderMox::ReadMeshNormals(YMoxMesh& mesh)
{
    std::vector<YVector4> normals;
    if (!ReadDoubleRecords<3>(
            *mFile, common::kNormals, [&](int n) { return normals.reserve(static_cast<size_t>(n)), true; },
            [&](int, const double* v) { normals.emplace_back(v[0], v[1], v[2], 0.0); }))
        return;
    // Normals that do not match the points are by polygon vertex.
    if (static_cast<int>(normals.size()) != mesh.GetControlPointsCount())
        normals = KeptPolygonValues(std::move(normals), true);
    if (normals.empty())
        return;
    // GetNormals is written to only after this has succeeded, as the copy below stores exactly as
    // many entries as were asked for here.
    if (!mesh.InitNormals(static_cast<int>(normals.size()))) {
        Note(("Normals: " + Count(static_cast<long long>(normals.size())) + " normals refused").c_str());
        return;
    }
    std::copy(normals.begin(), normals.end(), mesh.GetNormals());
}

// Stores the groups twice: on each polygon, and as a by-polygon index element of layer 0. The
// element is made only for a list that fits the polygons and names at least one real group.
void YMoxReaderMox::ReadPolygonGroups(YMoxMesh& mesh)
{
    const int polygons = mesh.GetPolygonCount();
    bool present = false;
    std::vector<int> groups = KeptPolygonValues(ReadIntField(*mFile, layer::kPolygonGroup, &present), false);
    // The size is compared after the dropped polygons' values are out, so a list written for the
    // file's full polygon count still fits.
    const bool fits = present && polygons > 0 && static_cast<int>(groups.size()) == polygons;
    if (present && !fits)
        Note(("PolygonGroup: " + Count(static_cast<long long>(groups.size())) + " groups for " + Count(polygons) +
              " polygons; every polygon read in group 0")
                 .c_str());
    // Runs without a usable list too, putting every polygon in group 0. A list of only -1 is still
    // stored on the polygons, although no element follows from it.
    for (int p = 0; p < polygons; ++p)
        static_cast<void>(mesh.SetPolygonGroup(p, fits ? groups[static_cast<size_t>(p)] : 0));
    // Group -1 is no group: polygons all without one get no element.
    if (!fits || std::all_of(groups.begin(), groups.end(), [](int group) { return group == -1; }))
        return;
    YMoxLayer& layer = Layer0(mesh);
    YMoxLayerElementPolygonGroup* element = layer.GetPolygonGroups();
    if (!element)
        element = layer.SetPolygonGroups(std::make_unique<YMoxLayerElementPolygonGroup>());
    element->SetMappingMode(YMoxLayerElement::eByPolygon);
    element->SetReferenceMode(YMoxLayerElement::eIndex);
    // The list is moved away here, so this has to stay after the loop and the test that read it.
    element->TakeIndexArray(std::move(groups));
}

// Collects mapping, colours and indices from the block first and fills the element only when they
// fit the mesh. A mesh without the field gets neither a layer nor an element from this step.
void YMoxReaderMox::ReadVertexColorInfo(YMoxMesh& mesh)
{
    YMoxFieldFile& file = *mFile;
    if (!file.FieldReadBegin(geometry5::kVertexColorInfo))
        return;
    YMoxLayer& layer = Layer0(mesh);
    YMoxLayerElementVertexColor* element = layer.GetVertexColors();
    if (!element)
        element = layer.SetVertexColors(std::make_unique<YMoxLayerElementVertexColor>());
    element->SetReferenceMode(YMoxLayerElement::eIndexToDirect);
    YString mapping;
    std::vector<YMoxColor> colors;
    std::vector<int> indices;
    {
        // The inner braces end the block before FieldReadEnd closes the field that holds it. The
        // values are declared outside them because they are judged afterwards.
        BlockScope block(file);
        if (block.Entered()) {
            mapping = file.FieldReadNamedString(layer::kMappingInformationType, "");
            ReadDoubleRecords<4>(
                file, layer::kColors, [&](int n) { return colors.reserve(static_cast<size_t>(n)), true; },
                [&](int, const double* v) { colors.emplace_back(v[0], v[1], v[2], v[3]); });
            indices = ReadIntField(file, layer::kColorIndex);
        }
    }
    file.FieldReadEnd();
    // Indices, else the colours themselves, are one per point or per
    // polygon vertex.
    const bool indexed = !indices.empty();
    if (!indexed)
        element->SetReferenceMode(YMoxLayerElement::eDirect);
    // Only the list that runs along the polygon vertices is filtered. With indices present the
    // colours are a palette, and taking entries out of it would shift the positions the indices
    // name.
    const bool byVertex = mapping == geometry5::kByPolygonVertex;
    if (byVertex) {
        if (indexed)
            indices = KeptPolygonValues(std::move(indices), true);
        else
            colors = KeptPolygonValues(std::move(colors), true);
    }
    const int items = static_cast<int>(indexed ? indices.size() : colors.size());
    // On a mesh with 8 points and 24 polygon vertices, a by-vertice mapping needs 8 items and a
    // by-polygon-vertex one needs 24. Other mapping texts do not fit, nor do indices that come
    // without colours.
    const bool fits = !colors.empty() && ((mapping == geometry5::kByVertice && items == mesh.GetControlPointsCount()) ||
                                          (byVertex && items == mesh.GetPolygonVertexCount()));
    if (!fits) {
        Note(("VertexColorInfo: " + Count(static_cast<long long>(colors.size())) + " colour(s) and " +
              Count(static_cast<long long>(indices.size())) + " index(es) do not fit a mapping \"" +
              mapping.Buffer() + "\" of this mesh; read without colours")
                 .c_str());
        // The element stays in the layer with both arrays empty, and its mapping mode is not set
        // here.
        element->ClearDirectArray();
        element->ClearIndexArray();
        return;
    }
    element->SetMappingMode(byVertex ? YMoxLayerElement::eByPolygonVertex : YMoxLayerElement::eByVertice);
    element->TakeDirectArray(std::move(colors));
    // For direct colours this list is empty, which leaves the element without indices, as its
    // direct reference mode expects.
    element->TakeIndexArray(std::move(indices));
}

// --- materials, textures and their layers -------------------------------------------------------

void YMoxReaderMox::ReadGeometryContents(YMoxGeometry& geometry)
{
    if (!mFile)
        return;
    ReadGeometryMaterials(geometry);
    // The "Materials" key has two meanings: a count for a surface, read here, and a list of
    // indices for a mesh, read later by ReadMaterialIndices.
    if (!IsMesh(geometry))
        ReadSurfaceMaterials(geometry);
    ReadGeometryTextures();
    // The results of links and shapes are dropped on purpose of control flow: a failure in either
    // does not stop the layers from being read.
    static_cast<void>(ReadGeometryLinks(geometry));
    static_cast<void>(ReadGeometryShapes(geometry));
    ReadGeometryLayers(geometry);
}

void YMoxReaderMox::ReadGeometryMaterials(YMoxGeometry& geometry)
{
    YMoxObjectManager* manager = GetManager();
    // With materials switched off, no material element is made here. HeldMaterials then finds
    // nothing, unless the mesh already held some, and the assignation and index steps pass over
    // it.
    if (!manager || !Option(YStreamOptionsMox::eMaterials))
        return;
    while (mFile->FieldReadBegin(kind::kMaterial)) {
        if (YMoxMaterial* material = manager->CreateMaterial("")) {
            // The layer and its element are made only after a material has been read, so a record
            // whose materials all fail does not gain a layer from them. A material that fails is
            // given back to the manager.
            if (ReadMaterial(*material)) {
                // Each one is new: appended without a search for it, which
                // would make many materials cost their square.
                YMoxLayer& layer = Layer0(geometry);
                YMoxLayerElementMaterial* materials = layer.GetMaterials();
                if (!materials)
                    materials = layer.SetMaterials(std::make_unique<YMoxLayerElementMaterial>());
                materials->AddDirect(material);
            } else {
                static_cast<void>(manager->DestroyMaterial(material));
            }
        }
        mFile->FieldReadEnd();
    }
}

void YMoxReaderMox::ReadSurfaceMaterials(YMoxGeometry& geometry)
{
    // A nurb or patch states only how many materials it has: they cover the
    // whole surface, one for all, the last one named (as a mesh's are
    // without an index of their own).
    YMoxLayer* layer = geometry.GetLayerCount() > 0 ? geometry.GetLayer(0) : nullptr;
    YMoxLayerElementMaterial* materials = layer ? layer->GetMaterials() : nullptr;
    if (!materials || materials->GetDirectCount() == 0)
        return;
    // Without the key the count defaults to the number of materials held, which selects the last
    // one.
    const int stated = mFile->FieldReadNamedInt(layer::kMaterials, materials->GetDirectCount());
    materials->SetMappingMode(YMoxLayerElement::eAllSame);
    materials->SetReferenceMode(YMoxLayerElement::eIndexToDirect);
    materials->ClearIndexArray();
    // The count becomes a position by taking 1 off. With 3 materials, a stated 2 gives index 1, a
    // stated 5 is held to 3 and gives index 2, and a stated 0 is raised to 1 and gives index 0.
    // The return above for an empty list keeps the clamp's bounds in order.
    materials->AddIndex(std::clamp(stated, 1, materials->GetDirectCount()) - 1);
}

void YMoxReaderMox::ReadGeometryTextures()
{
    YMoxObjectManager* manager = GetManager();
    if (!manager || !Option(YStreamOptionsMox::eTextures))
        return;
    while (mFile->FieldReadBegin(kind::kTexture)) {
        if (YMoxTexture* texture = manager->CreateTexture("")) {
            // Only a texture that was read joins the list, so positions count those textures. One
            // that fails is destroyed and takes no position.
            if (ReadTexture(*texture))
                mModelTextures.push_back(texture);
            else
                static_cast<void>(manager->DestroyTexture(texture));
        }
        mFile->FieldReadEnd();
    }
}

void YMoxReaderMox::ReadGeometryLayers(YMoxGeometry& geometry)
{
    YMoxFieldFile& file = *mFile;
    const bool mesh = IsMesh(geometry);
    // One record shared by all the blocks: "used" gathers what any layer took, while "slot" serves
    // one layer at a time and is back at -1 between them. Both are sized to the texture list, so
    // they need the textures read beforehand.
    ModelTextureUse use;
    use.used.assign(mModelTextures.size(), 0);
    use.slot.assign(mModelTextures.size(), -1);
    // The blocks' order names their layers: a stated "LayerIndex" could
    // name any layer, and the layers before it would all have to be made.
    const int first = mesh ? 1 : 0;
    // Block n goes to layer first + n: on a mesh, block 0 fills layer 1, as layer 0 is described
    // at model level; on other geometries it fills layer 0.
    for (int n = 0; file.FieldReadBegin(geometry5::kGeometryLayer); ++n) {
        {
            BlockScope block(file);
            if (block.Entered()) {
                const int stated = file.FieldReadNamedInt(geometry5::kLayerIndex, n);
                if (stated != n)
                    Note(("GeometryLayer " + Count(n) + ": \"LayerIndex\" " + Count(stated) +
                          " ignored; read in order")
                             .c_str());
                if (file.FieldReadBegin(geometry5::kLayerTextureInfo)) {
                    BlockScope info(file);
                    if (info.Entered()) {
                        const int target = first + n;
                        // Makes all the layers up to the target, including those before it. A mesh
                        // without layers gets layers 0 and 1 for its first block, and a block
                        // without texture info leaves its layer to be made by a later one.
                        while (geometry.GetLayerCount() <= target)
                            static_cast<void>(geometry.CreateLayer());
                        static_cast<void>(ReadLayerTextureInfo(geometry, target, use));
                    }
                }
                file.FieldReadEnd();
            }
        }
        file.FieldReadEnd();
    }
    // A mesh's first texture layer is written at model level: its textures
    // are the ones no "GeometryLayer" took.
    if (!mesh || mModelTextures.empty())
        return;
    YMoxLayerElementTexture& layer0 = TexturesOf(Layer0(geometry));
    for (size_t t = 0; t < mModelTextures.size(); ++t)
        if (!use.used[t])
            layer0.AddDirect(mModelTextures[t]);
}

// Fills one layer's texture element and then its UVs. The result is false for an unknown mode, a
// by-polygon texture id outside the list or unusable UV data, but reading goes on in each case
// with what can be used.
bool YMoxReaderMox::ReadLayerTextureInfo(YMoxGeometry& geometry, int layerIndex, ModelTextureUse& use)
{
    YMoxFieldFile& file = *mFile;
    YMoxLayer& layer = *geometry.GetLayer(layerIndex);
    YMoxLayerElementTexture& textures = TexturesOf(layer);
    bool success = true;
    const int mode = file.FieldReadNamedInt(geometry5::kTextureMode, 0);
    int mapping = YMoxLayerElement::eNoMappingInformation;
    // Mode 2 is one texture for the whole geometry and mode 6 one per polygon, which only a mesh
    // can have. Mode 0 is accepted as no mapping; any other value, or 6 on a surface, also gives
    // no mapping but reports failure.
    if (mode == 2)
        mapping = YMoxLayerElement::eAllSame;
    else if (mode == 6 && IsMesh(geometry))
        mapping = YMoxLayerElement::eByPolygon;
    else if (mode != 0)
        success = false;
    textures.SetMappingMode(mapping);
    textures.SetReferenceMode(YMoxLayerElement::eIndexToDirect);
    textures.SetBlendMode(file.FieldReadNamedInt(geometry5::kTextureBlendMode, 2));
    const int listed = static_cast<int>(mModelTextures.size());
    // List position -> position in the element's direct array; the
    // positions placed are set back afterwards, so that many layers of a
    // long list cost the entries they name only.
    std::vector<int> placed;
    // Gives a list position its place in this element, adding the texture on first use. Ids 4, 1,
    // 4 put textures 4 and 1 in the direct array and give the indices 0, 1, 0. The caller checks
    // that the position is inside the list.
    const auto place = [&](int position) {
        int& slot = use.slot[static_cast<size_t>(position)];
        if (slot < 0) {
            slot = textures.AddDirect(mModelTextures[static_cast<size_t>(position)]);
            placed.push_back(position);
        }
        use.used[static_cast<size_t>(position)] = 1;
        return slot;
    };
    const std::string where = "GeometryLayer of layer " + Count(layerIndex) + ": ";
    if (mapping == YMoxLayerElement::eByPolygon) {
        const int polygons = static_cast<const YMoxMesh&>(geometry).GetPolygonCount();
        bool present = false;
        std::vector<int> ids = KeptPolygonValues(ReadIntField(file, layer::kTextureId, &present), false);
        if (present && polygons > 0) {
            // Surplus ids are cut before any is placed; otherwise a texture that no polygon uses
            // would enter the element and be kept from layer 0.
            if (static_cast<int>(ids.size()) > polygons)
                ids.resize(static_cast<size_t>(polygons));
            int outside = 0;
            std::vector<int> indices;
            indices.reserve(static_cast<size_t>(polygons));
            for (const int id : ids) {
                const bool inList = id >= 0 && id < listed;
                outside += inList ? 0 : 1;
                indices.push_back(inList ? place(id) : 0);
            }
            // A short list is filled up with zeros and noted, but unlike an id outside the list it
            // does not turn the result to false.
            const int missing = HoldToCount(indices, polygons);
            if (missing > 0)
                Note((where + "\"TextureId\" holds " + Count(missing) + " value(s) fewer than the " + Count(polygons) +
                      " polygons; those read as position 0")
                         .c_str());
            if (outside > 0) {
                success = false;
                Note((where + Count(outside) + " \"TextureId\" value(s) outside the model's " + Count(listed) +
                      " texture(s) read as position 0")
                         .c_str());
            }
            textures.TakeIndexArray(std::move(indices));
        }
    } else {
        // Without the key the id is 0, the first texture of the list. This branch also serves a
        // layer without mapping, and an empty texture list is passed over without a message.
        const int id = file.FieldReadNamedInt(layer::kTextureId, 0);
        if (id >= 0 && id < listed)
            textures.AddIndex(place(id));
        else if (listed > 0)
            Note((where + "\"TextureId\" " + Count(id) + " names none of the model's " + Count(listed) +
                  " texture(s); skipped")
                     .c_str());
    }
    for (const int position : placed)
        use.slot[static_cast<size_t>(position)] = -1;
    // Runs whatever became of the textures. It can turn success to false but does not set it back
    // to true.
    ReadLayerUVs(geometry, layer, success);
    return success;
}

// Gives the layer a new UV element according to "UVMode". Mode 0, also the default, adds none; an
// unsupported mode leaves an element without mapping or values and reports failure.
void YMoxReaderMox::ReadLayerUVs(YMoxGeometry& geometry, YMoxLayer& layer, bool& success)
{
    YMoxFieldFile& file = *mFile;
    const int mode = file.FieldReadNamedInt(geometry5::kUVMode, 0);
    if (mode == 0)
        return;
    YMoxLayerElementUV& uvs = *layer.SetUVs(std::make_unique<YMoxLayerElementUV>());
    const bool mesh = IsMesh(geometry);
    int mapping = YMoxLayerElement::eNoMappingInformation;
    // Modes 3 and 4 are by point, 7 and 8 by polygon vertex and for meshes only. In each pair the
    // even one refers to its UVs through "UVId", and the odd one lists them directly.
    if (mode == 3 || mode == 4)
        mapping = YMoxLayerElement::eByVertice;
    else if ((mode == 7 || mode == 8) && mesh)
        mapping = YMoxLayerElement::eByPolygonVertex;
    else
        success = false;
    const bool indexed = mapping != YMoxLayerElement::eNoMappingInformation && (mode == 4 || mode == 8);
    uvs.SetMappingMode(mapping);
    uvs.SetReferenceMode(indexed ? YMoxLayerElement::eIndexToDirect : YMoxLayerElement::eDirect);
    if (mapping == YMoxLayerElement::eNoMappingInformation)
        return;
    const int stated = file.FieldReadNamedInt(geometry5::kUVCount, 0);
    std::vector<YVector2> pairs;
    if (stated > 0)
        ReadDoubleRecords<2>(
            file, layer::kUV,
            [&](int n) {
                // The smaller of the two counts wins. A stated 10 with 8 pairs reads 8 and leaves
                // a note; with 12 pairs the first 10 are kept and the rest passed over. A stated
                // count of 0 or less reads no pairs.
                if (n < stated)
                    Note(("UVCount " + Count(stated) + " with " + Count(n) + " UV pair(s); those read").c_str());
                return pairs.reserve(static_cast<size_t>(std::min(n, stated))), true;
            },
            [&](int i, const double* v) {
                if (i < stated)
                    pairs.emplace_back(v[0], v[1]);
            });
    // Taken before the pairs are moved into the element, as the ids below are checked against it.
    const int read = static_cast<int>(pairs.size());
    uvs.TakeDirectArray(std::move(pairs));
    if (!indexed)
        return;
    const bool byVertex = mapping == YMoxLayerElement::eByPolygonVertex;
    const int items = byVertex ? static_cast<const YMoxMesh&>(geometry).GetPolygonVertexCount()
                               : geometry.GetControlPointsCount();
    bool present = false;
    std::vector<int> ids = ReadIntField(file, geometry5::kUVId, &present);
    // Without ids, or without items to give them to, the element keeps its UVs and gets no
    // indices. This also keeps a negative count away from HoldToCount.
    if (items <= 0 || !present)
        return;
    // Has to come before HoldToCount: dropped polygons are recognised by the list having the
    // file's full length, which the resize would change.
    if (byVertex)
        ids = KeptPolygonValues(std::move(ids), true);
    const int missing = HoldToCount(ids, items);
    int outside = 0;
    for (int& id : ids) {
        // With 4 UVs read, ids 0 to 3 stand, while -1 or 4 becomes 0 and is counted.
        if (id < 0 || id >= read) {
            id = 0;
            ++outside;
        }
    }
    if (missing > 0 || outside > 0) {
        success = false;
        Note(("UVId: " + Count(missing + outside) + " of " + Count(items) + " value(s) missing or outside the " +
              Count(read) + " UV(s), read as 0")
                 .c_str());
    }
    uvs.TakeIndexArray(std::move(ids));
}

// --- layer 0 of a mesh ------------------------------------------------------------------------------

namespace {

// The material element of layer 0 when it holds materials: an assignation
// without any names nothing, and would leave behind a layer the mesh never
// had.
YMoxLayerElementMaterial* HeldMaterials(YMoxMesh& mesh)
{
    YMoxLayer* layer = mesh.GetLayerCount() > 0 ? mesh.GetLayer(0) : nullptr;
    YMoxLayerElementMaterial* materials = layer ? layer->GetMaterials() : nullptr;
    return materials && materials->GetDirectCount() > 0 ? materials : nullptr;
}

} // namespace

// Turns the two model-level keys into modes of layer 0's elements, for the index steps that
// follow. A text that matches none of the names leaves the element as it is.
void YMoxReaderMox::ReadMaterialAssignation(YMoxMesh& mesh)
{
    const YString materials(mFile->FieldReadNamedString(geometry5::kMaterialAssignation, ""));
    if (!HeldMaterials(mesh))
        ; // nothing to assign
    else if (materials == geometry5::kByVertice)
        static_cast<void>(mesh.InitMaterialIndices(YMoxMesh::eModeByVertice));
    else if (materials == geometry5::kByPolygon)
        static_cast<void>(mesh.InitMaterialIndices(YMoxMesh::eModeByPolygon));
    else if (materials == geometry5::kAllSame)
        static_cast<void>(mesh.InitMaterialIndices(YMoxMesh::eModeAllSame));
    // The same key holds text here and a number inside a "GeometryLayer" block, where
    // ReadLayerTextureInfo reads it.
    const YString textures(mFile->FieldReadNamedString(geometry5::kTextureMode, ""));
    if (textures == geometry5::kByPolygon)
        static_cast<void>(mesh.InitTextureIndices(YMoxMesh::eModeByPolygon));
    else if (textures == geometry5::kByModel)
        static_cast<void>(mesh.InitTextureIndices(YMoxMesh::eModeAllSame));
}

void YMoxReaderMox::ReadMaterialIndices(YMoxMesh& mesh)
{
    bool present = false;
    std::vector<int> indices = ReadIntField(*mFile, layer::kMaterials, &present);
    YMoxLayerElementMaterial* materials = HeldMaterials(mesh);
    if (!present || !materials)
        return;
    // Held materials come from layer 0, so the layer is known to exist here.
    YMoxLayer& layer = *mesh.GetLayer(0);
    const int reference = materials->GetReferenceMode();
    // Only an element that refers through indices takes the list; for other reference modes the
    // stated values are passed over. They are one per polygon, and so filtered, only under the
    // by-polygon mapping.
    if (reference == YMoxLayerElement::eIndex || reference == YMoxLayerElement::eIndexToDirect) {
        if (materials->GetMappingMode() == YMoxLayerElement::eByPolygon)
            indices = KeptPolygonValues(std::move(indices), false);
        materials->TakeIndexArray(std::move(indices));
    }
    // Indices to direct entries without any entry name nothing.
    if (reference == YMoxLayerElement::eIndexToDirect && materials->GetDirectCount() == 0)
        static_cast<void>(layer.SetMaterials(nullptr));
}

// Gives layer 0's textures their indices. A "TextureId" field, even an empty one, makes the layer
// and element if needed; without the field nothing is made, and an existing element may get one
// default index.
void YMoxReaderMox::ReadTextureIndices(YMoxMesh& mesh)
{
    bool present = false;
    std::vector<int> ids = ReadIntField(*mFile, layer::kTextureId, &present);
    if (present) {
        YMoxLayerElementTexture& textures = TexturesOf(Layer0(mesh));
        if (textures.GetMappingMode() == YMoxLayerElement::eByPolygon)
            ids = KeptPolygonValues(std::move(ids), false);
        // The ids go after the indices the element already holds, so the array is copied, extended
        // and handed back.
        std::vector<int> indices = textures.GetIndexArray();
        indices.insert(indices.end(), ids.begin(), ids.end());
        textures.TakeIndexArray(std::move(indices));
        return;
    }
    if (mesh.GetLayerCount() == 0)
        return;
    YMoxLayerElementTexture* textures = mesh.GetLayer(0)->GetTextures();
    const int count = mesh.GetTextureCount(0);
    if (!textures || count < 1)
        return;
    // An all-same element holds one index: the one it was made with stands.
    if (textures->GetMappingMode() == YMoxLayerElement::eAllSame && textures->GetIndexCount() > 0)
        return;
    // Without ids the last texture is chosen: three textures give index 2. The test for a count
    // below 1 above keeps this from becoming -1.
    textures->AddIndex(count - 1);
}

// Starts from the mesh's present grid and passes each present value as the default, so a key the
// file lacks changes nothing.
void YMoxReaderMox::ReadPatchGridInfo(YMoxMesh& mesh)
{
    YMoxFieldFile& file = *mFile;
    YMoxMesh::PatchGrid grid = mesh.GetPatchGrid();
    const auto flag = [&](const char* name, bool current) {
        // Only 1 counts as set; any other stated number reads as false.
        return file.FieldReadNamedInt(name, current ? 1 : 0) == 1;
    };
    grid.uExtendedCount = file.FieldReadNamedInt(geometry5::kUExtendedCount, grid.uExtendedCount);
    grid.uClosed = flag(geometry5::kUClosed, grid.uClosed);
    grid.uTopCap = flag(geometry5::kUTopCap, grid.uTopCap);
    grid.uStep = file.FieldReadNamedInt(geometry5::kUStep, grid.uStep);
    grid.uCount = file.FieldReadNamedInt(geometry5::kUCount, grid.uCount);
    grid.vExtendedCount = file.FieldReadNamedInt(geometry5::kVExtendedCount, grid.vExtendedCount);
    grid.vClosed = flag(geometry5::kVClosed, grid.vClosed);
    grid.vTopCap = flag(geometry5::kVTopCap, grid.vTopCap);
    grid.vStep = file.FieldReadNamedInt(geometry5::kVStep, grid.vStep);
    grid.vCount = file.FieldReadNamedInt(geometry5::kVCount, grid.vCount);
    mesh.SetPatchGrid(grid);
}

// --- UVs of layer 0 -------------------------------------------------------------------------------

void YMoxReaderMox::ReadGeometryUVInfo(YMoxMesh& mesh)
{
    YMoxFieldFile& file = *mFile;
    const bool present = file.FieldReadBegin(geometry5::kGeometryUVInfo);
    bool entered = false;
    {
        // Without a block, the keys are read at model level.
        BlockScope block(file);
        entered = block.Entered();
        // A field without a block is closed before the steps run, so that their keys are looked up
        // at model level. With a block, the field stays open until the scope below has ended.
        if (present && !entered)
            file.FieldReadEnd();
        ReadUVMapping(mesh);
        ReadTextureUV(mesh);
        ReadTextureUVIndices(mesh);
    }
    if (entered)
        file.FieldReadEnd();
}

void YMoxReaderMox::ReadUVMapping(YMoxMesh& mesh)
{
    YMoxFieldFile& file = *mFile;
    YString text;
    bool hasText = false;
    if (file.FieldReadBegin(layer::kMappingInformationType)) {
        // A field without values counts as no text, which sends the reading on to the older keys
        // below.
        hasText = file.FieldReadGetValueCount() > 0;
        if (hasText)
            text = file.FieldReadString();
        file.FieldReadEnd();
    }
    // Stands for a mapping text that matches none of the names below.
    int mode = YMoxMesh::eModeAllSame;
    if (hasText) {
        // A mesh written without UVs says so: it gets no UV element.
        if (text == geometry5::kNoMappingInformation)
            return;
        if (text == geometry5::kByVertice)
            mode = YMoxMesh::eModeByVertice;
        else if (text == geometry5::kByPolygon)
            mode = YMoxMesh::eModeByPolygonVertex;
    } else {
        const bool uvType = file.FieldReadBegin(geometry5::kUVType);
        const int type = uvType ? file.FieldReadInt() : 0;
        if (uvType)
            file.FieldReadEnd();
        const bool textureType = file.FieldReadBegin(geometry5::kTextureType);
        const YString typeText(textureType ? file.FieldReadString() : "");
        if (textureType)
            file.FieldReadEnd();
        // Without any key naming UVs, nor UVs themselves, there are none.
        const bool uvs = file.FieldReadGetInstanceCount(geometry5::kTextureUV) > 0 ||
                         file.FieldReadGetInstanceCount(geometry5::kTexturePUV) > 0;
        if (!uvType && !textureType && !uvs)
            return;
        // The number decides before the text: 1 is by polygon vertex and 2 by polygon. For other
        // numbers, or none, the text decides, and by polygon vertex is the mode when it does not
        // name faces.
        if (type == 1)
            mode = YMoxMesh::eModeByPolygonVertex;
        else if (type == 2)
            mode = YMoxMesh::eModeByPolygon;
        else
            mode = typeText == geometry5::kByFace ? YMoxMesh::eModeByPolygon : YMoxMesh::eModeByPolygonVertex;
    }
    mesh.InitTextureUVIndices(mode);
}

// Reads the pairs into the element prepared by ReadUVMapping and does nothing without one. The
// first callback sizes the array, so that the second can store each pair at its own position.
void YMoxReaderMox::ReadTextureUV(YMoxMesh& mesh)
{
    YMoxFieldFile& file = *mFile;
    YMoxLayer* layer = mesh.GetLayerCount() > 0 ? mesh.GetLayer(0) : nullptr;
    YMoxLayerElementUV* uvs = layer ? layer->GetUVs() : nullptr;
    if (!uvs)
        return;
    // The first name is preferred when both occur. The chosen one also appears in the notes, so
    // they name the key that was read.
    const char* name = file.FieldReadGetInstanceCount(geometry5::kTextureUV) > 0 ? geometry5::kTextureUV
                                                                                   : geometry5::kTexturePUV;
    const bool byVertex = uvs->GetMappingMode() == YMoxLayerElement::eByPolygonVertex;
    ReadDoubleRecords<2>(
        file, name,
        [&](int n) {
            // By polygon vertex the file's own number of pairs stands, since indices refer to
            // them; for other mappings the number of points sets the size.
            const int count = byVertex ? n : mesh.GetControlPointsCount();
            if (!mesh.InitTextureUV(count)) {
                Note((std::string(name) + ": " + Count(count) + " UVs refused").c_str());
                return false;
            }
            if (n < count)
                Note((std::string(name) + ": " + Count(n) + " UV pair(s) for " + Count(count) +
                      " points; the rest read as (0, 0)")
                         .c_str());
            return true;
        },
        [&](int i, const double* v) { static_cast<void>(uvs->SetDirectAt(i, YVector2(v[0], v[1]))); });
}

// Gives by-polygon-vertex UVs their indices; other mappings need none from here.
void YMoxReaderMox::ReadTextureUVIndices(YMoxMesh& mesh)
{
    YMoxFieldFile& file = *mFile;
    YMoxLayer* layer = mesh.GetLayerCount() > 0 ? mesh.GetLayer(0) : nullptr;
    YMoxLayerElementUV* uvs = layer ? layer->GetUVs() : nullptr;
    if (!uvs || uvs->GetMappingMode() != YMoxLayerElement::eByPolygonVertex)
        return;
    std::vector<int> indices = ReadIntField(file, geometry5::kTextureVertexIndex);
    // The second key is tried when the first is absent or holds no values.
    if (indices.empty())
        indices = ReadIntField(file, geometry5::kTextureUVVerticeIndex);
    if (!indices.empty()) {
        uvs->TakeIndexArray(KeptPolygonValues(std::move(indices), true));
        return;
    }
    const int count = uvs->GetDirectCount();
    if (count == 0)
        return;
    // Without indices the UVs are taken in file order, each position naming itself: four UVs give
    // 0, 1, 2, 3.
    indices.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        indices[static_cast<size_t>(i)] = i;
    uvs->TakeIndexArray(std::move(indices));
}

// --- old files ----------------------------------------------------------------------------------------

void YMoxReaderMox::FixLegacyTextureLayers(YMoxGeometry& geometry)
{
    const int listed = static_cast<int>(mModelTextures.size());
    if (listed == 0 || geometry.GetLayerCountByType(YMoxLayerElement::eTexture) < 2)
        return;
    for (int l = 0; l < geometry.GetLayerCount(); ++l) {
        YMoxLayerElementTexture* textures = geometry.GetLayer(l)->GetTextures();
        if (!textures || textures->GetReferenceMode() != YMoxLayerElement::eIndexToDirect)
            continue;
        const std::vector<int>& indices = textures->GetIndexArray();
        // An empty index array gives -1, which makes the number wanted 0, so nothing is added.
        const int highest = indices.empty() ? -1 : *std::max_element(indices.begin(), indices.end());
        // The list supplies its own entries only: an index past it names
        // no texture, however many it asks for.
        const int wanted = std::min(highest, listed - 1) + 1;
        // Entries already there stay, and each new one is the list entry of the same position.
        // With 4 textures listed, 1 entry held and highest index 2, entries 1 and 2 are added; a
        // highest index of 6 is held to 3, so the array stops at 4 entries.
        while (textures->GetDirectCount() < wanted)
            textures->AddDirect(mModelTextures[static_cast<size_t>(textures->GetDirectCount())]);
        if (highest >= listed)
            Note(("Texture layer " + Count(l) + ": index " + Count(highest) + " past the model's " + Count(listed) +
                  " texture(s) names no texture")
                     .c_str());
    }
}
