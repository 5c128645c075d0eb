// The mesh part of the 3DS writer: triangle objects, their material groups,
// the materials and their texture maps.
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "formats/geometry/Y3dsFormat.h"
#include "formats/geometry/YMox3dsNameTable.h"
#include "formats/geometry/YMoxWriter3ds.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPatch.h"
#include "geometry/YMoxTexture.h"
#include "geometry/surface/YGeometryMath.h"
#include "geometry/surface/YMoxGeometryConverter.h"
#include "kernel/YFileSystem.h"
#include "kernel/YMatrix.h"
#include "kernel/YPath.h"
#include "scene/YMoxObjectManager.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"

namespace {

// Colours of the material a textured mesh without material gets.
constexpr double kDefaultGrey = 0.588;
// The flat-face smoothing groups: one bit each, from bit 2 in steps of two,
// then the odd bits from bit 1, then again.
constexpr int kFirstFlatBit = 2;
// Normals equal within this per component.
constexpr double kNormalTolerance = 1e-6;
// Tiling words of a texture map.
constexpr uint16_t kTiled = 0x0000;
constexpr uint16_t kDecal = 0x0011;

// The one texture use that WriteMaterial accepts; a texture with another use value gets no map in
// the file.
enum ETextureUse { eColorUse = 0 };

struct Vec3 {
    double x, y, z;
};

Vec3 Sub(const YVector4& a, const YVector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Compares per component and not by angle, so both normals should have length one; AddTriangles
// divides by the length before it calls this.
bool SameNormal(const Vec3& n, const YVector4& m)
{
    return std::fabs(n.x - m.x) <= kNormalTolerance && std::fabs(n.y - m.y) <= kNormalTolerance &&
           std::fabs(n.z - m.z) <= kNormalTolerance;
}

// The index entry of an element by its mapping mode for one polygon (mode
// "ByPolygon"), the whole mesh ("AllSame") or the polygon's first point. An
// element without index entries stands for its first object; an entry
// outside the array is -1.
int IndexOf(const YMoxLayerElement* element, int mode, int polygon, int firstPoint)
{
    // -1 means "none" to the callers: a face with material -1 joins no material group, and a
    // texture slot of -1 stays empty.
    if (!element)
        return -1;
    if (element->GetIndexCount() == 0)
        return 0;
    if (mode == YMoxMesh::eModeAllSame)
        return element->GetIndexAt(0);
    if (mode == YMoxMesh::eModeByPolygon)
        return element->GetIndexAt(polygon);
    return element->GetIndexAt(firstPoint);
}

// Null both when the mesh has no such layer and when the layer has no texture element, so callers
// need one check only.
const YMoxLayerElementTexture* TexturesOf(const YMoxMesh& mesh, int layer)
{
    const YMoxLayer* found = mesh.GetLayer(layer);
    return found ? found->GetTextures() : nullptr;
}

const YMoxLayerElementMaterial* MaterialsOf(const YMoxMesh& mesh)
{
    const YMoxLayer* found = mesh.GetLayer(0);
    return found ? found->GetMaterials() : nullptr;
}

// Keeps NaN and infinity out of the file; the fallback is the neutral value of the place where it
// is used.
double Finite(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// A texture scaling of 0 (or one that is not a number) stands for 1, so that
// offsets and the scaling written stay finite.
double UsableScale(double scale) { return std::isfinite(scale) && scale != 0.0 ? scale : 1.0; }

} // namespace

// What one mesh node writes in the mesh section.
struct YMoxWriter3ds::MeshRecord {
    // One material name with the faces that wear it. The face numbers count within this record, so
    // groups are made after a split and not before it.
    struct Group {
        std::string name;
        std::vector<uint16_t> faces;
    };
    std::vector<YVector4> points;    // file axes
    std::vector<YVector2> uvs;       // one per point, or none
    std::vector<uint32_t> faces;     // three points per face
    // One entry is added for each face, so its size is also the face count; WriteGeometryNode and
    // SplitRecord rely on that when they test the limits.
    std::vector<uint32_t> smoothing; // one set of groups per face
    std::vector<Group> groups;
    // Per face while the groups are made.
    std::vector<int> faceMaterial, faceFirst, faceSecond;
    bool split = false; // a point per polygon vertex, each with its own UV
    bool uvUse = false;
    bool materialUse = false;
    // Set when the mesh has textures but no material. materialCount is then 1, every face takes
    // material 0, and WriteMaterial must not ask the mesh for that material.
    bool defaultMaterial = false;
    int materialCount = 0;
    int textureCount = 0;
    int skipped = 0; // polygons left out
};

// A checked face combination. MakeMaterialGroups turns its own "no texture" mark back into -1
// before it builds one.
struct YMoxWriter3ds::MaterialKey {
    int material;
    int first;  // texture index, or -1
    int second; // texture index, or -1
};

// Writes one node as one or more triangle objects and then their motion. The attribute must exist
// and be a mesh, a NURB or a patch, since any type other than mesh and NURB is cast to a patch. A
// node whose mesh gives no faces still gets its motion entry.
void YMoxWriter3ds::WriteGeometryNode(YMoxNode* node, const Transform& transform)
{
    YMoxNodeAttribute* attribute = node->GetNodeAttribute();
    const int type = attribute->GetAttributeType();
    YMoxMesh* mesh = nullptr;
    YMoxMesh* workCopy = nullptr;
    // Remembered because the surface branch switches the member off for this node only. It is put
    // back below, so the next mesh node still gets its UVs.
    const bool textureMapping = mTextureMapping;
    if (type == eMoxAttributeMesh) {
        mesh = static_cast<YMoxMesh*>(attribute);
    } else if (GetManager()) {
        // Surfaces are written as a triangle mesh made for this write, without
        // texture coordinates.
        YMoxGeometryConverter converter(GetManager());
        workCopy = type == eMoxAttributeNurb ? converter.TriangulateNurb(static_cast<YMoxNurb*>(attribute))
                                             : converter.TriangulatePatch(static_cast<YMoxPatch*>(attribute));
        mesh = workCopy;
        mTextureMapping = false;
    }
    MeshRecord record;
    std::vector<std::string> extraNames; // objects past the first of a split mesh
    if (mesh && BuildMesh(node, *mesh, transform, record)) {
        // Shared by the parts of this node: the first part that needs a combination writes the
        // material, later parts find the name here and write no second entry.
        std::map<std::tuple<int, int, int>, std::string> materialNames;
        // Both counts are written as 16-bit words, so a mesh over the limit in either one has to
        // be split.
        const bool fits = record.points.size() <= static_cast<size_t>(tds::kMaxCount) &&
                          record.smoothing.size() <= static_cast<size_t>(tds::kMaxCount);
        std::vector<MeshRecord> parts;
        // The record is moved from only when it fits. The message below reads its sizes and is
        // reached only when it was not moved.
        if (fits)
            parts.push_back(std::move(record));
        else
            parts = SplitRecord(record);
        if (!fits)
            AddMessage("Mesh \"" + NameOf(node) + "\" has " + std::to_string(record.points.size()) + " vertices and " +
                       std::to_string(record.smoothing.size()) + " faces; a 3DS mesh holds at most 65535 of each, so it is written as " +
                       std::to_string(parts.size()) + " objects.\n");
        // Materials come before the mesh object of the same part, because the groups written there
        // need the final material names.
        for (size_t i = 0; i < parts.size(); ++i) {
            if (parts[i].materialUse)
                MakeMaterialGroups(*mesh, parts[i], materialNames);
            // The first object keeps the node's own name, which its motion refers to. Further
            // objects need names of their own, kept in extraNames so that each gets a motion entry
            // too.
            const std::string name = i == 0 ? NameOf(node) : mNodeNames->MakeUnique(NameOf(node));
            if (i > 0)
                extraNames.push_back(name);
            WriteMeshObject(parts[i], name, transform);
        }
    }
    mTextureMapping = textureMapping;
    // The triangulated copy belongs to this call. It is destroyed only here because
    // MakeMaterialGroups still reads the mesh inside the loop.
    if (workCopy)
        static_cast<void>(GetManager()->DestroyNodeAttribute(workCopy));
    WriteObjectMotion(node, false);
    for (const std::string& name : extraNames)
        WriteObjectMotion(node, false, &name);
}

// Cuts an oversized record into parts that each fit the 16-bit counts. Face order is kept, and a
// point used by faces of several parts is copied into each of them.
std::vector<YMoxWriter3ds::MeshRecord> YMoxWriter3ds::SplitRecord(const MeshRecord& whole)
{
    // Faces in order, each part taking faces while its points and faces fit
    // the 16-bit counts; a point a part's faces name becomes its own there.
    std::vector<MeshRecord> parts;
    // For each point of the whole mesh its index in the current part, or -1 while that part does
    // not hold it.
    std::vector<int> local(whole.points.size(), -1);
    std::vector<uint32_t> taken; // points the current part holds
    const size_t faceCount = whole.faces.size() / 3;
    for (size_t f = 0; f < faceCount; ++f) {
        const uint32_t* corners = &whole.faces[f * 3];
        // How many points this face would add. A face that names the same new point twice counts
        // it twice, so the number can be too high but never too low, and the limit holds.
        const size_t fresh = static_cast<size_t>((local[corners[0]] < 0) + (local[corners[1]] < 0) + (local[corners[2]] < 0));
        const size_t limit = static_cast<size_t>(tds::kMaxCount);
        // Checked before anything is added, so a face is never cut in two. With 65534 points in
        // the part and two fresh ones the sum is 65536, above 65535, and the face opens a new
        // part.
        if (parts.empty() || parts.back().smoothing.size() == limit || parts.back().points.size() + fresh > limit) {
            // Resets just the points the finished part used. Clearing the whole table for each
            // part would cost time in proportion to the full mesh.
            for (uint32_t point : taken)
                local[point] = -1;
            taken.clear();
            parts.emplace_back();
            MeshRecord& part = parts.back();
            part.split = whole.split;
            part.uvUse = whole.uvUse;
            part.materialUse = whole.materialUse;
            part.defaultMaterial = whole.defaultMaterial;
            part.materialCount = whole.materialCount;
            part.textureCount = whole.textureCount;
        }
        // Taken again for each face: emplace_back can move the parts in memory, which would leave
        // a reference kept across faces dangling.
        MeshRecord& part = parts.back();
        for (int c = 0; c < 3; ++c) {
            const uint32_t point = corners[c];
            if (local[point] < 0) {
                local[point] = static_cast<int>(part.points.size());
                taken.push_back(point);
                part.points.push_back(whole.points[point]);
                // The UV is copied together with its point, so the two arrays stay parallel in the
                // part as they were in the whole.
                if (!whole.uvs.empty())
                    part.uvs.push_back(whole.uvs[point]);
            }
            part.faces.push_back(static_cast<uint32_t>(local[point]));
        }
        part.smoothing.push_back(whole.smoothing[f]);
        // The three per-face arrays are filled together, and only when materials are in use, so
        // testing one of them is enough.
        if (!whole.faceMaterial.empty()) {
            part.faceMaterial.push_back(whole.faceMaterial[f]);
            part.faceFirst.push_back(whole.faceFirst[f]);
            part.faceSecond.push_back(whole.faceSecond[f]);
        }
    }
    return parts;
}

// Fills the record and returns false when there is nothing to write. The flags are settled first
// because the choice of points and the face walk depend on them, and the points of an unsplit mesh
// must be in place before CollectFaces runs.
bool YMoxWriter3ds::BuildMesh(YMoxNode* node, YMoxMesh& mesh, const Transform& transform, MeshRecord& record)
{
    const int polygonCount = mesh.GetPolygonCount();
    const int pointCount = mesh.GetControlPointsCount();
    if (polygonCount == 0 || pointCount == 0)
        return false;
    record.textureCount = mesh.GetTextureCount(0);
    record.uvUse = mTextureMapping && record.textureCount > 0;
    // A 3DS point has room for one UV. When the mesh gives a UV per polygon vertex, keeping them
    // all takes one point per polygon vertex: a cube of six quads gets 24 points instead of 8.
    record.split = record.uvUse && mUVPerPolygon && mesh.GetTextureUVMappingMode() == YMoxMesh::eModeByPolygonVertex;
    record.materialCount = mesh.GetMaterialCount(0);
    record.defaultMaterial = record.materialCount == 0 && record.textureCount > 0;
    if (record.defaultMaterial)
        record.materialCount = 1;
    record.materialUse = mMaterials && record.materialCount > 0;

    // The number becomes part of the textured material names, so it has to be raised before
    // WriteMaterial runs for this mesh. Parts of a split mesh share one number.
    ++mMeshCount;
    const YMoxXMatrix matrix(transform.t, transform.r, transform.s);
    // For a split mesh the points stay empty here; PolygonPoints adds them polygon by polygon.
    if (!record.split) {
        const YVector4* points = mesh.GetControlPoints();
        record.points.reserve(static_cast<size_t>(pointCount));
        for (int i = 0; i < pointCount; ++i)
            record.points.push_back(ConvertTranslation(matrix.MultT(points[i])));
        if (record.uvUse) {
            // Every point gets (0, 0) first. The UV array then has the length of the point array
            // even if the mesh has too few UVs, and PolygonPoints can write into it by point
            // index.
            record.uvs.assign(static_cast<size_t>(pointCount), YVector2());
            const YVector2* uvs = mesh.GetTextureUV();
            const int uvCount = mesh.GetTextureUVCount();
            if (mesh.GetTextureUVMappingMode() == YMoxMesh::eModeByVertice)
                for (int i = 0; i < pointCount && i < uvCount; ++i)
                    record.uvs[static_cast<size_t>(i)] = uvs[i];
        }
    }
    CollectFaces(mesh, matrix, record);
    // All polygons may have been too small or invalid; the caller then writes no object.
    if (record.faces.empty())
        return false;
    if (record.skipped > 0)
        AddMessage("Mesh \"" + NameOf(node) + "\": " + std::to_string(record.skipped) +
                   " polygons that name points the mesh does not have are left out.\n");
    return true;
}

// What the polygons of one mesh share while their faces are made.
struct YMoxWriter3ds::FaceWalk {
    FaceWalk(YMoxMesh& m, const YMoxXMatrix& transform, MeshRecord& out) : mesh(m), matrix(transform), record(out) {}

    // The references are to objects of the caller, so a walk must not outlive the CollectFaces
    // call that made it.
    YMoxMesh& mesh;
    const YMoxXMatrix& matrix;
    MeshRecord& record;
    const YVector4* points = nullptr;
    int pointCount = 0;
    const YVector2* uvs = nullptr;
    int uvCount = 0;
    int uvMode = 0;
    const YMoxLayerElementMaterial* materials = nullptr;
    const YMoxLayerElementTexture* textures0 = nullptr;
    const YMoxLayerElementTexture* textures1 = nullptr; // with two texture layers
    int materialMode = 0;
    int textureMode = 0;
    // Kept from polygon to polygon unless a polygon sets them.
    int material = -1, first = -1, second = -1;
    // Runs on across polygons, so flat faces that follow each other get different bits even when
    // they come from different polygons.
    int flatBit = kFirstFlatBit;
    // This and corners are members so that their memory is reused from one polygon to the next.
    std::vector<int> cp; // the polygon's control points
    std::vector<int32_t> corners;
};

// Visits the polygons in order. For each valid one the three helpers must run in this sequence:
// points first, then the material and texture indices, then the triangles that use both.
void YMoxWriter3ds::CollectFaces(YMoxMesh& mesh, const YMoxXMatrix& matrix, MeshRecord& record)
{
    FaceWalk walk(mesh, matrix, record);
    walk.points = mesh.GetControlPoints();
    walk.pointCount = mesh.GetControlPointsCount();
    walk.uvs = mesh.GetTextureUV();
    walk.uvCount = walk.uvs ? mesh.GetTextureUVCount() : 0;
    walk.uvMode = mesh.GetTextureUVMappingMode();
    walk.materials = MaterialsOf(mesh);
    walk.textures0 = TexturesOf(mesh, 0);
    // The second texture layer counts only if the mesh has a second texture element and layer 0
    // lists more than one texture, since texture indices are checked against the textures of layer
    // 0.
    const bool twoLayers = mesh.GetLayerCountByType(YMoxLayerElement::eTexture) > 1 && record.textureCount > 1;
    walk.textures1 = twoLayers ? TexturesOf(mesh, 1) : nullptr;
    walk.materialMode = mesh.GetMaterialMappingMode();
    walk.textureMode = mesh.GetTextureMappingMode();
    for (int p = 0, count = mesh.GetPolygonCount(); p < count; ++p) {
        const int size = mesh.GetPolygonSize(p);
        // Points and lines have no face. They are passed over without being counted in skipped.
        if (size < 3)
            continue;
        walk.cp.resize(static_cast<size_t>(size));
        // All points are checked before any is used, so a rejected polygon leaves no stray points
        // or faces in the record.
        bool valid = true;
        for (int v = 0; v < size; ++v) {
            const int point = mesh.GetPolygonVertex(p, v);
            walk.cp[static_cast<size_t>(v)] = point;
            valid = valid && point >= 0 && point < walk.pointCount;
        }
        if (!valid) {
            ++record.skipped;
            continue;
        }
        // Must be read before PolygonPoints appends: for a split mesh it is the index of the
        // polygon's first new point.
        const int base = static_cast<int>(record.points.size());
        PolygonPoints(walk, p);
        PolygonIndices(walk, p);
        AddTriangles(walk, p, base);
    }
}

void YMoxWriter3ds::PolygonPoints(FaceWalk& walk, int polygon)
{
    // The points the faces name: the control points, or for a split mesh one
    // new point per polygon vertex, each with its own UV.
    MeshRecord& record = walk.record;
    const int size = static_cast<int>(walk.cp.size());
    // UVs given per control point were already copied by BuildMesh; only those given per polygon
    // vertex are handled here.
    const bool uvByVertex = record.uvUse && (record.split || walk.uvMode == YMoxMesh::eModeByPolygonVertex);
    const YMoxTexture* texture = uvByVertex && record.split && walk.textureMode == YMoxMesh::eModeByPolygon &&
                                         walk.textures0
                                     ? walk.mesh.GetTexture(walk.textures0->GetIndexAt(polygon), 0)
                                     : nullptr;
    // With swapping on, (0.2, 0.7) becomes (0.7, 0.2). This is done only in a split mesh, where a
    // point belongs to a single polygon and so to a single texture.
    const bool swap = texture && texture->GetSwapUV();
    for (int v = 0; v < size; ++v) {
        const int point = walk.cp[static_cast<size_t>(v)];
        if (record.split)
            record.points.push_back(ConvertTranslation(walk.matrix.MultT(walk.points[point])));
        if (!uvByVertex)
            continue;
        // A UV the mesh does not have is (0, 0).
        const int index = walk.mesh.GetTextureUVIndex(polygon, v);
        YVector2 uv = index >= 0 && index < walk.uvCount ? walk.uvs[index] : YVector2();
        if (swap)
            uv = YVector2(uv.y, uv.x);
        // A split mesh gets a UV for each point just added, which keeps both arrays the same
        // length. Otherwise polygons share the point, and the last one to name it decides its UV.
        if (record.split)
            record.uvs.push_back(uv);
        else
            record.uvs[static_cast<size_t>(point)] = uv;
    }
}

// Sets the walk's current material and textures, which AddTriangles then copies to each triangle
// of the polygon. Texture indices are not checked here; MakeMaterialGroups does that later.
void YMoxWriter3ds::PolygonIndices(FaceWalk& walk, int polygon)
{
    const MeshRecord& record = walk.record;
    const int firstPoint = walk.cp[0];
    if (record.materialUse) {
        walk.material = record.defaultMaterial ? 0 : IndexOf(walk.materials, walk.materialMode, polygon, firstPoint);
        // An index past the material list becomes "none", so the face is written but joins no
        // group and WriteMaterial is never asked for that material.
        if (walk.material >= record.materialCount)
            walk.material = -1;
    }
    if (!record.uvUse)
        return;
    if (walk.textureMode == YMoxMesh::eModeAllSame) {
        // Without an index entry the walk's earlier value stays, so the slot remains -1 in this
        // mode instead of becoming texture 0.
        if (walk.textures0 && walk.textures0->GetIndexCount() > 0)
            walk.first = walk.textures0->GetIndexAt(0);
        if (walk.textures1)
            walk.second = IndexOf(walk.textures1, walk.textureMode, polygon, firstPoint);
    } else if (walk.textureMode == YMoxMesh::eModeByPolygon) {
        walk.first = IndexOf(walk.textures0, walk.textureMode, polygon, firstPoint);
        if (walk.textures1) {
            // The index from layer 0 moves to the second slot before the first is overwritten.
            // With 2 in layer 0 and 5 in layer 1 the polygon ends with first 5 and second 2.
            walk.second = walk.first;
            walk.first = IndexOf(walk.textures1, walk.textureMode, polygon, firstPoint);
        }
    } else {
        walk.first = IndexOf(walk.textures0, walk.textureMode, polygon, firstPoint);
        walk.second = walk.textures1 ? IndexOf(walk.textures1, walk.textureMode, polygon, firstPoint) : -1;
    }
}

// Cuts the polygon into triangles and appends to all per-face arrays of the record in step, so
// that entry f of each array speaks of the same face.
void YMoxWriter3ds::AddTriangles(FaceWalk& walk, int polygon, int base)
{
    MeshRecord& record = walk.record;
    const std::vector<int>& cp = walk.cp;
    const int size = static_cast<int>(cp.size());
    walk.corners.resize(static_cast<size_t>(TriangulatedIndexCount(size)));
    TriangulatePolygonIndices(walk.corners.data(), size);
    // The corners are positions within the polygon, not point indices. In a split mesh corner 2
    // with base 100 is point 102; otherwise the polygon's own list gives the control point.
    for (size_t t = 0; t + 2 < walk.corners.size(); t += 3) {
        const int a = walk.corners[t], b = walk.corners[t + 1], c = walk.corners[t + 2];
        for (int corner : {a, b, c})
            record.faces.push_back(static_cast<uint32_t>(record.split ? base + corner : cp[static_cast<size_t>(corner)]));
        // A face whose vertex normals all equal its own normal is flat and
        // gets a smoothing group of its own; the others share group 1.
        const YVector4& pa = walk.points[cp[static_cast<size_t>(a)]];
        const YVector4& pb = walk.points[cp[static_cast<size_t>(b)]];
        const YVector4& pc = walk.points[cp[static_cast<size_t>(c)]];
        // The cross product points to the side from which a, b, c run counter-clockwise: (0,0,0),
        // (1,0,0), (1,1,0) gives (0,0,1). It uses the control points before the node's transform,
        // as the mesh's own normals are what it is compared with.
        Vec3 n = Cross(Sub(pc, pb), Sub(pa, pb));
        const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // A triangle without area has no normal. It counts as not flat, which also avoids a
        // division by zero.
        bool flat = length > 0.0;
        if (flat) {
            n = {n.x / length, n.y / length, n.z / length};
            for (int corner : {a, b, c}) {
                YVector4 normal;
                flat = flat && walk.mesh.GetPolygonVertexNormal(polygon, corner, normal) && SameNormal(n, normal);
            }
        }
        if (flat) {
            record.smoothing.push_back(uint32_t(1) << walk.flatBit);
            walk.flatBit += 2;
            // After bit 30 the count reaches 32 and goes on with bit 1; after bit 31 it reaches 33
            // and starts again at bit 2. So 31 flat faces in a row get different bits, and bit 0
            // is left to the smooth faces.
            if (walk.flatBit > 31)
                walk.flatBit = walk.flatBit == 32 ? 1 : kFirstFlatBit;
        } else {
            record.smoothing.push_back(1);
        }
        // Same condition as for the readers of these arrays: without materials they stay empty,
        // which SplitRecord tests for.
        if (record.materialUse) {
            record.faceMaterial.push_back(walk.material);
            record.faceFirst.push_back(walk.first);
            record.faceSecond.push_back(walk.second);
        }
    }
}

// Sorts the faces by material and textures, and makes sure each combination has a written
// material. Faces must already be numbered within their part, as the numbers are stored in 16
// bits.
void YMoxWriter3ds::MakeMaterialGroups(YMoxMesh& mesh, MeshRecord& record, MaterialNames& names)
{
    // A texture index counts when layer 0 holds a texture there; the face's
    // combination is then its material with the textures it has, the first
    // slot filled first.
    const int textures = record.textureCount;
    // The texture count itself serves as the "no texture" mark below. It is one past the last
    // valid index, so in the map a combination with an empty slot sorts after those with a texture
    // there.
    auto has = [textures](int index) { return index >= 0 && index < textures; };
    std::map<std::tuple<int, int, int>, std::vector<uint16_t>> combinations;
    for (size_t f = 0; f < record.faceMaterial.size(); ++f) {
        const int material = record.faceMaterial[f];
        if (material < 0)
            continue;
        // Brings equal combinations to one key. With three textures, slots (-1, 2) and (2, -1)
        // both become (2, 3), so these faces share one material.
        int first = record.faceFirst[f], second = record.faceSecond[f];
        if (!has(first)) {
            first = has(second) ? second : textures;
            second = textures;
        } else if (!has(second)) {
            second = textures;
        }
        combinations[{material, first, second}].push_back(static_cast<uint16_t>(f));
    }
    record.groups.reserve(combinations.size());
    for (auto& [key, faces] : combinations) {
        const MaterialKey material{std::get<0>(key), std::get<1>(key) < textures ? std::get<1>(key) : -1,
                                   std::get<2>(key) < textures ? std::get<2>(key) : -1};
        // The parts of a split mesh share their materials.
        auto found = names.find(key);
        if (found == names.end())
            found = names.emplace(key, WriteMaterial(mesh, record, material)).first;
        // The face list is moved out of the map, which is not read again after this loop.
        record.groups.push_back({found->second, std::move(faces)});
    }
}

// Writes the object as nested chunks. Each Begin needs its End in reverse order, and the material
// groups and smoothing groups have to lie inside the face array chunk.
void YMoxWriter3ds::WriteMeshObject(const MeshRecord& record, const std::string& name, const Transform& transform)
{
    tds::ChunkWriter& out = mObjects;
    out.Begin(tds::kNamedObject);
    out.PutString(name, tds::kObjectNameLength);
    out.Begin(tds::kTriangleObject);
    out.Begin(tds::kPointArray);
    out.PutU16(static_cast<uint16_t>(record.points.size()));
    for (const YVector4& p : record.points) {
        out.PutFloat(p.x);
        out.PutFloat(p.y);
        out.PutFloat(p.z);
    }
    out.End();
    // The chunk is left out when there are no UVs. If present it holds one UV per point, in point
    // order.
    if (!record.uvs.empty()) {
        out.Begin(tds::kTextureVertices);
        out.PutU16(static_cast<uint16_t>(record.uvs.size()));
        for (const YVector2& uv : record.uvs) {
            out.PutFloat(uv.x);
            out.PutFloat(uv.y);
        }
        out.End();
    }
    // The local matrix: the node's transform in the file's axes.
    YMathMatrix local;
    // The points above were already transformed by BuildMesh, so this matrix is only stored beside
    // them. Its parts go through the same axis conversion as the points to match them.
    const YVector4 r = ConvertRotation(transform.r), s = ConvertScaling(transform.s),
                   t = ConvertTranslation(transform.t);
    ComposeTransformMatrix(local, YMathVector3(t.x, t.y, t.z), YMathVector3(r.x, r.y, r.z),
                           YMathVector3(s.x, s.y, s.z));
    out.Begin(tds::kMeshMatrix);
    // Twelve floats, row by row; the fourth column is not stored.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            out.PutFloat(local.m[row][column]);
    out.End();
    out.Begin(tds::kFaceArray);
    const size_t faceCount = record.faces.size() / 3;
    out.PutU16(static_cast<uint16_t>(faceCount));
    // Each face takes four words: three point indices and the edge flags.
    for (size_t f = 0; f < faceCount; ++f) {
        for (int corner = 0; corner < 3; ++corner)
            out.PutU16(static_cast<uint16_t>(record.faces[f * 3 + static_cast<size_t>(corner)]));
        out.PutU16(tds::kFaceAllEdges);
    }
    for (const MeshRecord::Group& group : record.groups) {
        out.Begin(tds::kMeshMaterialGroup);
        out.PutString(group.name, tds::kMaterialNameLength);
        out.PutU16(static_cast<uint16_t>(group.faces.size()));
        for (uint16_t face : group.faces)
            out.PutU16(face);
        out.End();
    }
    // No count is written here. A reader takes it from the face array, so there must be exactly
    // one 32-bit value per face.
    out.Begin(tds::kSmoothGroup);
    for (uint32_t groups : record.smoothing)
        out.PutU32(groups);
    out.End();
    out.End(); // faces
    out.End(); // triangle object
    out.Empty(tds::kObjectFast);
    out.End(); // named object
}

// --- materials -------------------------------------------------------------------------

std::string YMoxWriter3ds::WriteMaterial(YMoxMesh& mesh, const MeshRecord& record, const MaterialKey& key)
{
    const YMoxMaterial* material = record.defaultMaterial ? nullptr : mesh.GetMaterial(key.material, 0);
    YMoxTexture* first = key.first >= 0 ? mesh.GetTexture(key.first, 0) : nullptr;
    YMoxTexture* second = key.second >= 0 ? mesh.GetTexture(key.second, 0) : nullptr;
    // Only textures that are placed by UV coordinates and used for colour can become a map.
    auto qualifies = [](const YMoxTexture* texture) {
        return texture && texture->GetMappingType() == eMoxMappingUV && texture->GetTextureUse() == eColorUse;
    };
    // The indices move along with the textures, because the material name and a replacement file
    // name are built from them.
    int firstIndex = key.first, secondIndex = key.second;
    if (!qualifies(second))
        second = nullptr;
    // The first slot is filled before the second, so a usable second texture takes over when the
    // first cannot be used.
    if (!qualifies(first)) {
        first = second;
        firstIndex = secondIndex;
    }
    if (first && !*first->GetFileName())
        first = nullptr;
    if (second && !*second->GetFileName())
        second = nullptr;
    if (first)
        static_cast<void>(CopyTextureFile(first->GetFileName()));
    // Both slots can hold the same texture after the step above; its file is then copied once. A
    // failed copy only leaves a message and the material is still written.
    if (second && second != first)
        static_cast<void>(CopyTextureFile(second->GetFileName()));

    std::string name;
    if (first) {
        // For mesh 2, material 0 and texture 1 the name is "2.Mat0Tex1"; with texture 3 in the
        // second slot it is "2.Mat0T1T3".
        name = std::to_string(mMeshCount) + ".Mat" + std::to_string(key.material);
        name += second ? "T" + std::to_string(firstIndex) + "T" + std::to_string(secondIndex)
                       : "Tex" + std::to_string(firstIndex);
        name = mMaterialNames->MakeUniqueWhole(name);
    } else {
        name = material ? NameOf(material) : mDefaultMaterialName;
        if (name.empty()) // a material the manager does not list
            name = mMaterialNames->MakeUnique(material ? material->GetName().Buffer() : "Material");
        // Untextured materials do not depend on the mesh, so several meshes refer to a single
        // entry by name.
        if (!mMaterialsWritten.insert(name).second)
            return name; // written for an earlier mesh
    }
    mMaterialsWritten.insert(name);

    tds::ChunkWriter& out = mMaterialChunks;
    out.Begin(tds::kMaterialEntry);
    out.Begin(tds::kMaterialName);
    out.PutString(name, tds::kMaterialNameLength);
    out.End();
    PutMaterialColors(material);
    out.Empty(tds::kMaterialTwoSided);
    if (first)
        WriteTextureMap(tds::kTextureMap1, *first, firstIndex, 1.0, name);
    // Blend mode 1 halves the strength: an alpha of 0.8 gives 0.4 and is written as 40 percent.
    if (second) {
        const double alpha = second->GetDefaultAlpha();
        WriteTextureMap(tds::kTextureMap2, *second, secondIndex, second->GetBlendMode() == 1 ? alpha * 0.5 : alpha,
                        name);
    }
    out.End();
    return name;
}

void YMoxWriter3ds::PutMaterialColors(const YMoxMaterial* material)
{
    // Without a material: the grey of the "Default" material.
    const YMoxColor grey(kDefaultGrey, kDefaultGrey, kDefaultGrey);
    const YMoxColor black(0.0, 0.0, 0.0);
    const YMoxColor ambient = material ? material->GetAmbient() : grey;
    const YMoxColor diffuse = material ? material->GetDiffuse() : grey;
    const YMoxColor specular = material ? material->GetSpecular() : black;
    const YMoxColor emissive = material ? material->GetEmissive() : black;
    // Halved before it is made a percentage, so a shininess of 1.0 is written as 50.
    const double shininess = material ? material->GetShininess() * 0.5 : 0.0;
    const double opacity = material ? material->GetOpacity() : 1.0;

    tds::ChunkWriter& out = mMaterialChunks;
    auto color = [&out](uint16_t chunk, const YMoxColor& value) {
        out.Begin(chunk);
        out.Begin(tds::kColorFloat);
        out.PutFloat(value.red);
        out.PutFloat(value.green);
        out.PutFloat(value.blue);
        out.End();
        out.End();
    };
    auto percent = [&out](uint16_t chunk, double fraction) {
        out.Begin(chunk);
        out.Begin(tds::kIntPercentage);
        // Values outside 0 to 1 are cut off, and one that is not a number becomes 0, so the 16-bit
        // word lies between 0 and 100.
        const double clamped = std::fmin(1.0, std::fmax(0.0, Finite(fraction, 0.0)));
        out.PutU16(static_cast<uint16_t>(std::lround(clamped * 100.0)));
        out.End();
        out.End();
    };
    color(tds::kMaterialAmbient, ambient);
    color(tds::kMaterialDiffuse, diffuse);
    color(tds::kMaterialSpecular, specular);
    percent(tds::kMaterialShininess, shininess);
    // A white specular colour gives 3 * 0.25 = 0.75, written as 75 percent.
    percent(tds::kMaterialShininessStrength, (specular.red + specular.green + specular.blue) * 0.25);
    // The file stores transparency, so full opacity becomes 0.
    percent(tds::kMaterialTransparency, 1.0 - opacity);
    percent(tds::kMaterialSelfIllumination, (emissive.red + emissive.green + emissive.blue) / 3.0);
}

void YMoxWriter3ds::WriteTextureMap(uint16_t chunk, YMoxTexture& texture, int index, double percent,
                                    const std::string& materialName)
{
    // Read once through UsableScale, because both offset formulas divide by these values and the
    // same values are written as the map's scale.
    const double su = UsableScale(texture.GetScaleU()), sv = UsableScale(texture.GetScaleV());
    const double tu = Finite(texture.GetTranslationU(), 0.0), tv = Finite(texture.GetTranslationV(), 0.0);
    const double r = Finite(texture.GetRotationW(), 0.0);
    double uOffset = 0.0, vOffset = 0.0, rotation = 0.0;
    // Scaling is about the middle of the texture, not its corner. With scale 2 and no translation,
    // U gets -(1 - 0.5) / 2 = -0.25 and V gets +0.25; with scale 1 both are 0.
    if (r == 0.0) {
        uOffset = -tu / su - (1.0 - 1.0 / su) / 2.0;
        vOffset = tv / sv + (1.0 - 1.0 / sv) / 2.0;
    } else {
        // The same placement with a turn about the middle (0.5, 0.5); for a turn of 0 it would
        // give the offsets of the branch above. With scale 1, no translation and 90 degrees, dx
        // and dy are 0.5, x is 0.5 and y is -0.5, so the offsets are 0 and 1.
        const double dx = -(tu - 0.5) / su, dy = -(tv - 0.5) / sv;
        const double radians = r * M_PI / 180.0;
        const double x = dx * std::cos(radians) + dy * std::sin(radians);
        const double y = -dx * std::sin(radians) + dy * std::cos(radians);
        uOffset = x - 0.5;
        vOffset = 0.5 - y;
        // V runs the other way in the file, as its offset shows, so the direction of the turn is
        // reversed as well.
        rotation = -r;
    }
    tds::ChunkWriter& out = mMaterialChunks;
    out.Begin(chunk);
    out.Begin(tds::kIntPercentage);
    // The argument is a fraction despite its name. One that is not a number counts as full
    // strength.
    out.PutU16(static_cast<uint16_t>(std::lround(std::fmin(1.0, std::fmax(0.0, Finite(percent, 1.0))) * 100.0)));
    out.End();
    out.Begin(tds::kMapName);
    out.PutString(MapFileName(texture, index, materialName), tds::kMapNameLength);
    out.End();
    out.Begin(tds::kMapTiling);
    // The U wrap mode alone decides this word; 0 means tiled.
    out.PutU16(texture.GetWrapModeU() != 0 ? kDecal : kTiled);
    out.End();
    const std::pair<uint16_t, double> values[] = {{tds::kMapUScale, su},          {tds::kMapVScale, sv},
                                                  {tds::kMapUOffset, uOffset},    {tds::kMapVOffset, vOffset},
                                                  {tds::kMapRotation, rotation}};
    for (const auto& [id, value] : values) {
        out.Begin(id);
        out.PutFloat(value);
        out.End();
    }
    out.End();
}

// Picks the name to store: the full path if it is short enough, else the bare file name, else
// "Tex" and the texture index.
std::string YMoxWriter3ds::MapFileName(const YMoxTexture& texture, int index, const std::string& materialName)
{
    const std::string full = texture.GetFileName();
    if (full.size() < static_cast<size_t>(tds::kMapNameLength))
        return full;
    const std::string last = GetFileName(full.c_str(), true).Buffer();
    if (last.size() <= static_cast<size_t>(tds::kMapNameLength))
        return last;
    const std::string stand = "Tex" + std::to_string(index);
    // The replacement name matches no copied file, so the message tells the user which material to
    // correct and the real path to enter.
    AddMessage("Texture name file: \"" + last + "\" is too long.\nChange manually texture name: \"" + stand +
               "\" in material \"" + materialName + "\" by \"" + full + "\" for proper work\n\n");
    return stand;
}

// Puts the texture next to the 3DS file. True means that a file of that name is there afterwards;
// failures are reported as messages and do not stop the export.
bool YMoxWriter3ds::CopyTextureFile(const char* source)
{
    const YString folder = GetFolderPath(mFileName.Buffer());
    const YString name = GetFileName(source, true);
    std::string target = folder.Buffer();
    // The separator is added only to a non-empty folder. With an empty one the target stays
    // relative, where a leading "/" would point to the root.
    if (!target.empty() && target.back() != '/')
        target += '/';
    target += name.Buffer();
    // Tested before the source, so a file already in place is neither overwritten nor reported as
    // missing when its source is gone. It also ends the call when the source itself lies in the
    // output folder.
    if (FileExists(target.c_str()))
        return true;
    if (!FileExists(source)) {
        AddMessage(std::string("Unable to locate texture file \"") + source + "\".\n");
        return false;
    }
    if (!CopyFileContents(target.c_str(), source)) {
        AddMessage("Error writing texture file \"" + target + "\".\n");
        return false;
    }
    return true;
}
