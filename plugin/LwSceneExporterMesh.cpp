// Meshes, surfaces, textures and morphs of the export: one host object's
// mesh-info record becomes a mesh with control points, polygons, layer-0
// materials, textures and UVs, and shapes; host surfaces become materials
// and the images of their colour textures become textures.
//
// Host point ids reach control points through mControlPointOfHostPoint, one
// hash lookup per polygon vertex; a vertex whose point the scan did not
// give is left out of its polygon.
#include <algorithm>
#include <cstdio>
#include <string>

#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxShape.h"
#include "geometry/YGeometryLimits.h"
#include "plugin/LwAxisConversion.h"
#include "plugin/LwMessages.h"
#include "plugin/LwObjectManager.h"
#include "plugin/LwSceneExporter.h"

namespace {

// Surface channels the host names them.
constexpr const char kLwChannelColor[] = "BaseColor";
constexpr const char kLwChannelLuminosity[] = "Luminosity";
constexpr const char kLwChannelDiffuse[] = "Diffuse";
constexpr const char kLwChannelSpecularity[] = "Specularity";
constexpr const char kLwChannelReflectivity[] = "Reflectivity";
constexpr const char kLwChannelGlossiness[] = "Glossiness";
constexpr const char kLwChannelTransparency[] = "Transparency";

constexpr uint32_t kLwMapMorph = LwFourCode('M', 'O', 'R', 'F');

constexpr const char kLwProjectionWarning[] =
    "Beware: %s textures are not well supported for now.\nPlease use UV textures for reliable results.";

// Host texture projections (0 to 5) and what they become.
struct LwProjection {
    int mappingType;     // YMoxTexture mapping type
    const char* warning; // name in the warning; null: no warning
    uint32_t bit;        // its bit in the projection warnings
};
constexpr int kLwProjectionUV = 5;
constexpr LwProjection kLwProjections[] = {
    {1, "Planar", 0x08}, {3, "Cylindrical", 0x02}, {2, "Spherical", 0x04},
    {4, "Cubic", 0x10},  {5, "Front", 0x20},       {6, nullptr, 0},
};

// Room for any value a host vertex map holds per point (UVs 2, morphs 3).
constexpr int kLwMapValueRoom = 4;

// Buckets of the point table an object may leave for the next one.
constexpr size_t kLwPointTableKeptBuckets = 4096;

int ScanPoint(void* exporter, LwPointId point)
{
    (void)static_cast<LwSceneExporter*>(exporter)->ExportPoint(point);
    return 0;
}

int ScanPolygonSurface(void* exporter, LwPolygonId polygon)
{
    static_cast<LwSceneExporter*>(exporter)->ExportPolygonSurface(polygon);
    return 0;
}

int ScanPolygon(void* exporter, LwPolygonId polygon)
{
    (void)static_cast<LwSceneExporter*>(exporter)->ExportPolygon(polygon);
    return 0;
}

// What the file keeps of a material, compared exactly.
bool SameMaterialValues(const YMoxMaterial& a, const YMoxMaterial& b)
{
    return a.GetAmbient() == b.GetAmbient() && a.GetDiffuse() == b.GetDiffuse() &&
           a.GetSpecular() == b.GetSpecular() && a.GetEmissive() == b.GetEmissive() &&
           a.GetOpacity() == b.GetOpacity() && a.GetShininess() == b.GetShininess() &&
           a.GetReflectivity() == b.GetReflectivity();
}

bool SameTexture(const LwTexture& a, const LwTexture& b)
{
    return YString(a.GetFileName()) == b.GetFileName() && a.GetMappingType() == b.GetMappingType() &&
           a.GetHostUVMap() == b.GetHostUVMap();
}

// "name <n>" for the n-th variant of a surface.
YString NumberedName(const char* name, size_t number)
{
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, " <%zu>", number);
    return YString(name) + suffix;
}

// The mesh-info functions the export calls; a host record lacking one
// cannot be read.
bool HasMeshFunctions(const LwMeshInfo& m)
{
    return m.pointCount && m.polygonCount && m.scanPoints && m.scanPolygons && m.pointPosition &&
           m.vertexMapLookup && m.vertexMapSelect && m.pointValue && m.polygonSize && m.polygonVertex &&
           m.polygonTag && m.pointPolygonValue;
}

} // namespace

// --- the object -------------------------------------------------------------------

int LwSceneExporter::ExportMesh(LwItemId item, LwNode* node, LwMeshInfo* meshInfo)
{
    if (!mInitialised || !node || !meshInfo) {
        mError.SetLastError(0, "The mesh export needs an initialised exporter, a node and a mesh record.");
        return 0;
    }
    if (!HasMeshFunctions(*meshInfo)) {
        mError.SetLastError(0, "The host's mesh record lacks a function the export calls.");
        return 0;
    }
    // The record is the caller's: the exporter holds it only while the
    // steps run (the driver, which took it, releases it).
    struct HeldRecord {
        LwMeshInfo*& slot;
        LwMeshInfo* const previous;
        ~HeldRecord() { slot = previous; }
    } held{mMeshInfo, mMeshInfo};
    mMeshInfo = meshInfo;
    mCurrentNode = node;
    mMeshHasPolygons = false;
    if (!BeginMesh())
        return 0;
    const char* objectFileName = mObjectInfo->fileName ? mObjectInfo->fileName(item) : nullptr;
    if ((mFlags & kLwExportMaterials) && !ExportSurfaces(objectFileName))
        return 0;
    if ((mFlags & kLwExportEmbedTextures) && !ExportTextures(objectFileName))
        return 0;
    ScanMeshPoints();

    mFirstMaterialName = "";
    mOneMaterial = true;
    mTextured = false;
    mUVsPerPoint = true;
    mMeshInfo->scanPolygons(mMeshInfo, ScanPolygonSurface, this);
    if (!SetUpMeshElements())
        return 0;
    // Room for what the surface pass counted (a count past the limit
    // reserves nothing).
    (void)mCurrentMesh->ReservePolygons(
        static_cast<int>(std::min<int64_t>(mMeshState.polygonTotal, kMaxGeometryItemCount + int64_t(1))),
        static_cast<int>(std::min<int64_t>(mMeshState.polygonVertexTotal, kMaxGeometryItemCount + int64_t(1))));
    mMeshInfo->scanPolygons(mMeshInfo, ScanPolygon, this);

    if ((mFlags & kLwExportShapes) && !ExportMorphs())
        return 0;
    // Every polygon names known control points, so no polygon is skipped.
    (void)mCurrentMesh->ComputeVertexNormals(false);
    if (mMeshHasPolygons)
        mCurrentNode->SetNodeAttribute(mCurrentMesh);
    return 1;
}

// A new mesh with the host's point count of control points, and the
// object's per-object state emptied.
bool LwSceneExporter::BeginMesh()
{
    mMeshState.BeginObject();
    // Clearing sweeps every bucket: a big object's table is dropped rather
    // than swept again for each small object after it.
    if (mControlPointOfHostPoint.bucket_count() > kLwPointTableKeptBuckets)
        decltype(mControlPointOfHostPoint)().swap(mControlPointOfHostPoint);
    else
        mControlPointOfHostPoint.clear();
    mCurrentNode->PointIds().clear();
    mPointCount = 0;
    mCurrentMesh = dynamic_cast<YMoxMesh*>(mManager->CreateMesh());
    if (!mCurrentMesh) {
        mError.SetLastError(0, "Cannot make a mesh.");
        return false;
    }
    const int count = mMeshInfo->pointCount(mMeshInfo);
    if (!mCurrentMesh->InitControlPoints(count)) {
        char text[96];
        std::snprintf(text, sizeof text, "The host's point count %d is not a count of points.", count);
        mError.SetLastError(0, text);
        return false;
    }
    return true;
}

void LwSceneExporter::ScanMeshPoints()
{
    const int count = mCurrentMesh->GetControlPointsCount();
    mCurrentNode->PointIds().reserve(static_cast<size_t>(count));
    mControlPointOfHostPoint.reserve(static_cast<size_t>(count));
    mMeshInfo->scanPoints(mMeshInfo, ScanPoint, this);
}

// Materials by polygon unless one material serves every polygon; the
// texture likewise (a polygon without one, or a second texture, needs the
// per-polygon indices); UVs by control point unless some point has a UV of
// its own in some polygon.
bool LwSceneExporter::SetUpMeshElements()
{
    if (mFlags & kLwExportMaterials) {
        const bool allSame = mOneMaterial && !mMeshState.polygonWithoutMaterial;
        mCurrentMesh->InitMaterialIndices(allSame ? YMoxMesh::eModeAllSame : YMoxMesh::eModeByPolygon);
    }
    if (!(mFlags & kLwExportEmbedTextures) || !mTextured)
        return true;
    const bool allSame = mCurrentMesh->GetTextureCount(0) <= 1 && !mMeshState.polygonWithoutTexture;
    mCurrentMesh->InitTextureIndices(allSame ? YMoxMesh::eModeAllSame : YMoxMesh::eModeByPolygon);
    if (mUVsPerPoint) {
        mCurrentMesh->InitTextureUVIndices(YMoxMesh::eModeByVertice);
        if (!mCurrentMesh->InitTextureUV(mCurrentMesh->GetControlPointsCount())) {
            mError.SetLastError(0, "Cannot make the mesh's texture coordinates.");
            return false;
        }
    } else {
        mCurrentMesh->InitTextureUVIndices(YMoxMesh::eModeByPolygonVertex);
    }
    return true;
}

// --- surfaces and textures --------------------------------------------------------

int LwSceneExporter::ExportSurfaces(const char* objectFileName)
{
    LwSurfaceId* surfaces = objectFileName ? mSurfaces->byObject(objectFileName) : nullptr;
    for (; surfaces && *surfaces; ++surfaces) {
        const char* name = mSurfaces->name(*surfaces);
        if (!name || !*name || mMeshState.surfaces[name].material)
            continue;
        YMoxMaterial* material = mManager->CreateMaterial(name);
        if (!material) {
            mError.SetLastError(0, "Cannot make a material.");
            return 0;
        }
        FillMaterial(material, *surfaces);
        mMeshState.surfaces[name].material = KeepOrShareMaterial(material, name);
    }
    return 1;
}

// The surface's values; a channel the host does not give keeps the
// material's default.
void LwSceneExporter::FillMaterial(YMoxMaterial* material, LwSurfaceId surface)
{
    const double* color = mSurfaces->value(surface, kLwChannelColor);
    const double* luminosity = mSurfaces->value(surface, kLwChannelLuminosity);
    const double* diffuse = mSurfaces->value(surface, kLwChannelDiffuse);
    const double* specularity = mSurfaces->value(surface, kLwChannelSpecularity);
    const double* reflectivity = mSurfaces->value(surface, kLwChannelReflectivity);
    const double* glossiness = mSurfaces->value(surface, kLwChannelGlossiness);
    const double* transparency = mSurfaces->value(surface, kLwChannelTransparency);

    if (specularity && *specularity > 0.0 && glossiness)
        material->SetShininess(*glossiness);
    if (transparency)
        material->SetOpacity(1.0 - *transparency);
    material->SetAmbient(YMoxColor(0.0, 0.0, 0.0, 1.0));
    if (diffuse && color)
        material->SetDiffuse(YMoxColor(*diffuse * color[0], *diffuse * color[1], *diffuse * color[2], 1.0));
    if (specularity)
        material->SetSpecular(YMoxColor(*specularity, *specularity, *specularity, 1.0));
    if (luminosity && color)
        material->SetEmissive(
            YMoxColor(*luminosity * color[0], *luminosity * color[1], *luminosity * color[2], 1.0));
    if (reflectivity)
        material->SetReflectivity(*reflectivity);
}

// An equal material made earlier for a surface of that name is shared and
// the new one dropped; otherwise the new one is kept, numbered when the
// name is taken (also by another surface's numbered variant).
YMoxMaterial* LwSceneExporter::KeepOrShareMaterial(YMoxMaterial* material, const char* surfaceName)
{
    std::vector<YMoxMaterial*>& variants = mMeshState.materialsBySurface[surfaceName];
    for (YMoxMaterial* known : variants) {
        if (SameMaterialValues(*known, *material)) {
            (void)mManager->DestroyMaterial(material);
            return known;
        }
    }
    if (!variants.empty() || FindMaterial(surfaceName)) {
        size_t number = std::max<size_t>(2, variants.size() + 1);
        while (FindMaterial(NumberedName(surfaceName, number).Buffer()))
            ++number;
        material->SetName(NumberedName(surfaceName, number).Buffer());
    }
    variants.push_back(material);
    mExportedMaterials.push_back(material);
    return material;
}

int LwSceneExporter::ExportTextures(const char* objectFileName)
{
    LwSurfaceId* surfaces = objectFileName ? mSurfaces->byObject(objectFileName) : nullptr;
    for (; surfaces && *surfaces; ++surfaces) {
        const char* name = mSurfaces->name(*surfaces);
        LwTextureId texture = mSurfaces->texture(*surfaces, kLwChannelColor);
        if (!name || !*name || !texture || mMeshState.surfaces[name].texture)
            continue;
        if (!ExportSurfaceTexture(name, texture))
            return 0;
    }
    return 1;
}

// The first layer with an image becomes the surface's texture.
int LwSceneExporter::ExportSurfaceTexture(const char* surfaceName, LwTextureId texture)
{
    LwTextureLayerId layer = mTextures->firstLayer(texture);
    LwImageId image = nullptr;
    for (; layer; layer = mTextures->nextLayer(texture, layer)) {
        image = nullptr;
        mTextures->layerParam(layer, kLwLayerImage, &image);
        if (image)
            break;
    }
    if (!layer)
        return 1;

    int projection = -1;
    mTextures->layerParam(layer, kLwLayerProjection, &projection);
    if (projection < 0 || projection > kLwProjectionUV) {
        char text[160];
        std::snprintf(text, sizeof text, "The texture of surface %.80s has projection %d, which is not known.",
                      surfaceName, projection);
        mError.SetLastError(0, text);
        return 0;
    }
    WarnAboutProjection(projection);

    LwTexture* made = mManager->CreateTexture(surfaceName);
    if (!made) {
        mError.SetLastError(0, "Cannot make a texture.");
        return 0;
    }
    made->Reset();
    (void)made->SetFileName(mImageList->fileName(image, 0));
    made->SetMappingType(kLwProjections[projection].mappingType);
    if (projection == kLwProjectionUV) {
        LwVertexMapId uvMap = nullptr;
        mTextures->layerParam(layer, kLwLayerUVMap, &uvMap);
        made->SetHostUVMap(uvMap);
    }
    mMeshState.surfaces[surfaceName].texture = KeepOrShareTexture(made, surfaceName);
    return 1;
}

// Once per projection kind and export.
void LwSceneExporter::WarnAboutProjection(int projection)
{
    const LwProjection& kind = kLwProjections[projection];
    if (!kind.warning || (mProjectionWarnings & kind.bit))
        return;
    mProjectionWarnings |= kind.bit;
    char text[sizeof kLwProjectionWarning + 16];
    std::snprintf(text, sizeof text, kLwProjectionWarning, kind.warning);
    if (mMessages && mMessages->warning)
        mMessages->warning(kLwExportTitle, text);
}

// As KeepOrShareMaterial: the same image, mapping and UV map share.
LwTexture* LwSceneExporter::KeepOrShareTexture(LwTexture* texture, const char* surfaceName)
{
    std::vector<LwTexture*>& variants = mMeshState.texturesBySurface[surfaceName];
    for (LwTexture* known : variants) {
        if (SameTexture(*known, *texture)) {
            (void)mManager->DestroyTexture(texture);
            return known;
        }
    }
    if (!variants.empty() || FindTexture(surfaceName)) {
        size_t number = std::max<size_t>(2, variants.size() + 1);
        while (FindTexture(NumberedName(surfaceName, number).Buffer()))
            ++number;
        texture->SetName(NumberedName(surfaceName, number).Buffer());
    }
    variants.push_back(texture);
    mExportedTextures.push_back(texture);
    return texture;
}

namespace {

// The first of the objects whose name, or name without its class prefix,
// equals the name.
template <class T>
T* FindExported(const std::vector<T*>& objects, const char* name)
{
    if (!name)
        return nullptr;
    for (T* object : objects) {
        YString stripped = object->GetName();
        if (stripped == name)
            return object;
        LwStripClassPrefix(stripped);
        if (stripped == name)
            return object;
    }
    return nullptr;
}

} // namespace

YMoxMaterial* LwSceneExporter::FindMaterial(const char* name) const
{
    return FindExported(mExportedMaterials, name);
}

LwTexture* LwSceneExporter::FindTexture(const char* name) const { return FindExported(mExportedTextures, name); }

// --- points and polygons ----------------------------------------------------------

// A point past the host's count, or one the scan gives twice, is left out.
int LwSceneExporter::ExportPoint(LwPointId point)
{
    if (!mMeshInfo || !mCurrentMesh || mPointCount >= mCurrentMesh->GetControlPointsCount())
        return 0;
    if (!mControlPointOfHostPoint.emplace(point, mPointCount).second)
        return 0;
    float position[3] = {0.0f, 0.0f, 0.0f};
    mMeshInfo->pointPosition(mMeshInfo, point, position);
    mCurrentMesh->GetControlPoints()[mPointCount] = LwPositionToLibrary(position[0], position[1], position[2]);
    mCurrentNode->PointIds().push_back(point);
    ++mPointCount;
    return 1;
}

// The polygon's vertices whose points are known, in host order; a polygon
// of more vertices than the mesh has points names some point twice and is
// not read (a host count that large would only cost time).
int LwSceneExporter::GatherPolygonVertices(LwPolygonId polygon)
{
    std::vector<std::pair<LwPointId, int>>& vertices = mMeshState.polygonVertices;
    vertices.clear();
    if (!mMeshInfo || !mCurrentMesh)
        return 0;
    const int size = mMeshInfo->polygonSize(mMeshInfo, polygon);
    if (size < 2 || size > mPointCount)
        return 0;
    for (int i = 0; i < size; ++i) {
        const LwPointId point = mMeshInfo->polygonVertex(mMeshInfo, polygon, i);
        auto found = mControlPointOfHostPoint.find(point);
        if (found != mControlPointOfHostPoint.end())
            vertices.emplace_back(point, found->second);
    }
    return static_cast<int>(vertices.size());
}

// The binding of the polygon's surface; null without a surface tag. A
// surface the object's list did not name is looked up among the exported
// materials and textures by name.
LwSurfaceBinding* LwSceneExporter::PolygonSurface(LwPolygonId polygon, const char*& surface)
{
    surface = mMeshInfo->polygonTag(mMeshInfo, polygon, kLwTagSurface);
    if (!surface || !*surface)
        return nullptr;
    if (mMeshState.lastBinding && mMeshState.lastSurface == surface)
        return mMeshState.lastBinding;
    auto found = mMeshState.surfaces.find(surface);
    if (found == mMeshState.surfaces.end()) {
        found = mMeshState.surfaces.emplace(surface, LwSurfaceBinding()).first;
        found->second.material = FindMaterial(surface);
        found->second.texture = FindTexture(surface);
    }
    mMeshState.lastSurface = surface;
    mMeshState.lastBinding = &found->second;
    return mMeshState.lastBinding;
}

void LwSceneExporter::ExportPolygonSurface(LwPolygonId polygon)
{
    const int count = GatherPolygonVertices(polygon);
    if (count < 2)
        return;
    mMeshHasPolygons = true;
    ++mMeshState.polygonTotal;
    mMeshState.polygonVertexTotal += count == 2 ? 3 : count;
    const char* surface = nullptr;
    LwSurfaceBinding* binding = PolygonSurface(polygon, surface);

    if (mFlags & kLwExportMaterials) {
        if (!binding || !binding->material)
            mMeshState.polygonWithoutMaterial = true;
        else if (binding->materialIndex < 0)
            AddSurfaceMaterial(*binding, surface);
    }
    if (!(mFlags & kLwExportEmbedTextures))
        return;
    if (!binding || !binding->texture) {
        mMeshState.polygonWithoutTexture = true;
        return;
    }
    if (binding->textureIndex < 0)
        binding->textureIndex = mCurrentMesh->AddTexture(binding->texture, 0);
    NotePolygonUVs(polygon, binding->texture->GetHostUVMap());
}

void LwSceneExporter::AddSurfaceMaterial(LwSurfaceBinding& binding, const char* surface)
{
    if (mFirstMaterialName.IsEmpty())
        mFirstMaterialName = surface;
    if (!(mFirstMaterialName == surface))
        mOneMaterial = false;
    binding.materialIndex = mCurrentMesh->AddMaterial(binding.material, 0);
    // A material already in the layer answers -1: find its index.
    for (int i = 0; binding.materialIndex < 0 && i < mCurrentMesh->GetMaterialCount(0); ++i)
        if (mCurrentMesh->GetMaterial(i, 0) == binding.material)
            binding.materialIndex = i;
}

// Textured once a point has a UV; a point with a UV of its own in this
// polygon needs UVs by polygon vertex.
void LwSceneExporter::NotePolygonUVs(LwPolygonId polygon, LwVertexMapId uvMap)
{
    if (!uvMap)
        return;
    mMeshInfo->vertexMapSelect(mMeshInfo, uvMap);
    float value[kLwMapValueRoom] = {};
    for (const auto& vertex : mMeshState.polygonVertices) {
        if (mMeshInfo->pointPolygonValue(mMeshInfo, vertex.first, polygon, value)) {
            mTextured = true;
            mUVsPerPoint = false;
            return;
        }
        if (mMeshInfo->pointValue(mMeshInfo, vertex.first, value))
            mTextured = true;
    }
}

// Vertices in reverse host order; a two-point polygon becomes the
// degenerate triangle of host vertices 1, 0, 1.
int LwSceneExporter::ExportPolygon(LwPolygonId polygon)
{
    const int count = GatherPolygonVertices(polygon);
    if (count < 2)
        return 0;
    const char* surface = nullptr;
    LwSurfaceBinding* binding = PolygonSurface(polygon, surface);
    const int material = (mFlags & kLwExportMaterials) && binding ? binding->materialIndex : -1;
    LwTexture* texture = (mFlags & kLwExportEmbedTextures) && mTextured && binding ? binding->texture : nullptr;
    const int textureIndex = texture ? binding->textureIndex : -1;
    const LwVertexMapId uvMap = texture ? texture->GetHostUVMap() : nullptr;
    if (uvMap)
        mMeshInfo->vertexMapSelect(mMeshInfo, uvMap);

    mCurrentMesh->BeginPolygon(material, textureIndex, -1);
    int firstUV = -1;
    for (int i = count - 1; i >= 0; --i) {
        const auto& vertex = mMeshState.polygonVertices[static_cast<size_t>(i)];
        const int uv = uvMap ? PolygonVertexUV(polygon, vertex.first, vertex.second) : -1;
        mCurrentMesh->AddPolygon(vertex.second, uv);
        if (i == count - 1)
            firstUV = uv;
    }
    if (count == 2)
        mCurrentMesh->AddPolygon(mMeshState.polygonVertices[1].second, firstUV);
    mCurrentMesh->EndPolygon();
    return 1;
}

// UVs by control point go into the point's entry (the vertex takes no
// index); by polygon vertex, the polygon's own value or else the point's is
// appended and its index taken. -1 without a value.
int LwSceneExporter::PolygonVertexUV(LwPolygonId polygon, LwPointId point, int controlPoint)
{
    float value[kLwMapValueRoom] = {};
    if (mUVsPerPoint) {
        YMoxLayer* layer = mCurrentMesh->GetLayer(0);
        YMoxLayerElementUV* uvs = layer ? layer->GetUVs() : nullptr;
        if (uvs && mMeshInfo->pointValue(mMeshInfo, point, value))
            (void)uvs->SetDirectAt(controlPoint, YVector2(value[0], value[1]));
        return -1;
    }
    if (mMeshInfo->pointPolygonValue(mMeshInfo, point, polygon, value) ||
        mMeshInfo->pointValue(mMeshInfo, point, value))
        return mCurrentMesh->AddTextureUV(YVector2(value[0], value[1]));
    return -1;
}

// --- morphs -----------------------------------------------------------------------

int LwSceneExporter::ExportMorphs()
{
    if (!mMeshInfo || !mCurrentMesh || !mSceneObjects->vertexMapCount || !mSceneObjects->vertexMapName)
        return 1;
    const int count = mSceneObjects->vertexMapCount(kLwMapMorph);
    for (int i = 0; i < count; ++i) {
        const char* name = mSceneObjects->vertexMapName(kLwMapMorph, i);
        if (!name || !*name)
            continue;
        LwVertexMapId map = mMeshInfo->vertexMapLookup(mMeshInfo, kLwMapMorph, name);
        if (!map)
            continue;
        mMeshInfo->vertexMapSelect(mMeshInfo, map);
        if (!ExportMorph(name))
            return 0;
    }
    return 1;
}

// The shape of that name, or a new one that joins the mesh only when some
// point moves.
int LwSceneExporter::ExportMorph(const char* name)
{
    YMoxShape* shape = nullptr;
    for (int s = 0; !shape && s < mCurrentMesh->GetShapeCount(); ++s)
        if (const char* shapeName = mCurrentMesh->GetShapeName(s); shapeName && YString(name) == shapeName)
            shape = mCurrentMesh->GetShape(s);
    const bool isNew = !shape;
    const int pointCount = mCurrentMesh->GetControlPointsCount();
    if (isNew) {
        shape = mManager->CreateShape();
        if (!shape || !shape->InitControlPoints(pointCount)) {
            mError.SetLastError(0, "Cannot make a shape.");
            return 0;
        }
    }
    const bool used = FillShape(shape);
    if (isNew && used)
        (void)mCurrentMesh->AddShape(shape, name);
    return 1;
}

// Shape point i is control point i moved by host point i's offset, when it
// has one. True when some point has one.
bool LwSceneExporter::FillShape(YMoxShape* shape)
{
    const YVector4* base = mCurrentMesh->GetControlPoints();
    YVector4* points = shape->GetControlPoints();
    const int count = mCurrentMesh->GetControlPointsCount();
    if (!base || !points || shape->GetControlPointsCount() != count)
        return false;
    const std::vector<LwPointId>& ids = mCurrentNode->PointIds();
    bool used = false;
    for (int i = 0; i < count; ++i) {
        points[i] = base[i];
        float offset[kLwMapValueRoom] = {};
        if (static_cast<size_t>(i) < ids.size() && mMeshInfo->pointValue(mMeshInfo, ids[i], offset)) {
            const YVector4 moved = LwPositionToLibrary(offset[0], offset[1], offset[2]);
            points[i] = YVector4(base[i].x + moved.x, base[i].y + moved.y, base[i].z + moved.z, 1.0);
            used = true;
        }
    }
    return used;
}
