// The mesh part of the OBJ writer: group, points, texture coordinates,
// normals, material switches and faces of one mesh node.
#include <vector>

#include "formats/geometry/YGeometryDeform.h"
#include "formats/geometry/YMoxWriterObj.h"
#include "formats/geometry/YObjFormat.h"
#include "formats/geometry/YObjText.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxTexture.h"
#include "kernel/YMatrix.h"
#include "scene/node/YMoxNode.h"

// What one mesh wrote, for its face lines. Numbers are those of the file
// (from 1); a UV number of 0 means "none".
struct YMoxWriterObj::MeshNumbers {
    // With eDirectUV the UV array is written once in its own order and faces refer to it by index.
    // With ePerVertexUV every polygon vertex has its own "vt" line and faces simply count on.
    enum EUV { eNoUV, eDirectUV, ePerVertexUV };
    // eNormalByPoint shares one normal per control point, found by the point's index.
    // eNormalByVertex has one "vn" line per polygon vertex, found by counting.
    enum ENormal { eNoNormal, eNormalByPoint, eNormalByVertex };

    // The file number of this mesh's point 0. Face lines add the point's index from 0, so with a
    // base of 9 point 2 is written as 11.
    long long vertexBase = 0;
    EUV uv = eNoUV;
    long long uvBase = 0;
    int uvMapping = 0;
    int uvCount = 0;
    long long zeroUV = 0; // the "vt 0 0" of points without a UV
    ENormal normal = eNoNormal;
    long long normalBase = 0;
};

namespace {

YMoxLayer* Layer0(YMoxMesh& mesh) { return mesh.GetLayerCount() > 0 ? mesh.GetLayer(0) : nullptr; }

// The UV of the polygon's vertex under the UV mapping, or false when it
// has none within the array.
bool UVOf(YMoxMesh& mesh, int uvMapping, int uvCount, int polygon, int vertex, int& index)
{
    // By control point the UV index is the point's own index; by polygon vertex the mesh holds a
    // separate index for each corner. Under other mappings every vertex takes entry 0.
    if (uvMapping == YMoxMesh::eModeByVertice)
        index = mesh.GetPolygonVertex(polygon, vertex);
    else if (uvMapping == YMoxMesh::eModeByPolygonVertex)
        index = mesh.GetTextureUVIndex(polygon, vertex);
    else
        index = 0;
    // Callers use the index on the UV array or add it to uvBase only after this test has passed,
    // since indices stored in a mesh may be negative or past the end.
    return index >= 0 && index < uvCount;
}

// The texture of the polygon (by polygon), or null.
YMoxTexture* PolygonTexture(YMoxMesh& mesh, int polygon)
{
    // The element's index for the polygon is looked up in the texture list of layer 0. A mesh
    // without a layer or without a texture element has no polygon texture.
    const YMoxLayer* layer = Layer0(mesh);
    const YMoxLayerElementTexture* textures = layer ? layer->GetTextures() : nullptr;
    return textures ? mesh.GetTexture(textures->GetIndexAt(polygon), 0) : nullptr;
}

} // namespace

// Writes one "vt" line and moves the counter with it. Face numbers are derived from mUVCounter, so
// a "vt" line written by any other way would shift the UVs of the faces that follow.
void YMoxWriterObj::WriteUV(const YVector2& uv, bool swap)
{
    mObj.Put("vt ");
    mObj.PutNumber(swap ? uv.y : uv.x);
    mObj.PutChar(' ');
    mObj.PutNumber(swap ? uv.x : uv.y);
    mObj.PutChar('\n');
    ++mUVCounter;
}

// Takes the points into global space with the node's matrix and drops w. The counter moves on by
// the whole list at the end, so WriteMesh has to note vertexBase before this call.
void YMoxWriterObj::WritePoints(const std::vector<YVector4>& points, const YMoxXMatrix& matrix)
{
    for (const YVector4& point : points) {
        const YVector4 p = matrix.MultT(point);
        mObj.Put("v ");
        mObj.PutNumber(p.x);
        mObj.PutChar(' ');
        mObj.PutNumber(p.y);
        mObj.PutChar(' ');
        mObj.PutNumber(p.z);
        mObj.PutChar('\n');
    }
    mVertexCounter += static_cast<long long>(points.size());
}

// Chooses how the mesh's UVs are written and records the choice in numbers for WriteFaces. A
// return before numbers.uv is set leaves eNoUV, and the faces then carry no UV numbers.
void YMoxWriterObj::WriteUVs(YMoxMesh& mesh, MeshNumbers& numbers)
{
    const YVector2* uvs = mesh.GetTextureUV();
    const int uvCount = mesh.GetTextureUVCount();
    if (!uvs || uvCount <= 0)
        return;
    const int textureCount = mesh.GetTextureCount(0);
    const int textureMapping = mesh.GetTextureMappingMode();
    numbers.uvMapping = mesh.GetTextureUVMappingMode();
    numbers.uvCount = uvCount;
    // Noted before the first "vt" line, while the counter still holds the number that line will
    // get.
    numbers.uvBase = mUVCounter;
    const int polygonCount = mesh.GetPolygonCount();
    // Textures may differ in their swap flag, so with one texture per polygon a shared UV could be
    // needed both swapped and unswapped. Writing a line for each corner avoids that.
    if (textureCount > 0 && textureMapping == YMoxMesh::eModeByPolygon) {
        // One line per polygon vertex, swapped as the polygon's texture asks.
        numbers.uv = MeshNumbers::ePerVertexUV;
        for (int p = 0; p < polygonCount; ++p) {
            const YMoxTexture* texture = PolygonTexture(mesh, p);
            const bool swap = texture && texture->GetSwapUV();
            const int size = mesh.GetPolygonSize(p);
            for (int v = 0; v < size; ++v) {
                int index = 0;
                // A corner without a UV still gets a "vt 0 0" line, because WriteFaces takes the
                // numbers by counting corners and a gap would shift the later ones.
                WriteUV(UVOf(mesh, numbers.uvMapping, uvCount, p, v, index) ? uvs[index] : YVector2(), swap);
            }
        }
        return;
    }
    const bool uniform = textureCount == 0 || textureMapping == YMoxMesh::eModeAllSame;
    if (!uniform || (numbers.uvMapping != YMoxMesh::eModeByVertice && numbers.uvMapping != YMoxMesh::eModeByPolygonVertex))
        return; // no "vt", and so no UV numbers in the faces
    numbers.uv = MeshNumbers::eDirectUV;
    // One texture covers the whole mesh here, and the last in the list is used, as in
    // WriteUniformMaterial. Its swap flag holds for the whole array.
    const YMoxTexture* last = textureCount > 0 ? mesh.GetTexture(textureCount - 1, 0) : nullptr;
    const bool swap = last && last->GetSwapUV();
    for (int i = 0; i < uvCount; ++i)
        WriteUV(uvs[i], swap);
    // Polygon vertices without a UV in the array share one "vt 0 0".
    bool missing = false;
    // Looks for the first corner without a usable UV and stops there, as one is enough to need the
    // shared line.
    for (int p = 0; p < polygonCount && !missing; ++p)
        for (int v = 0, size = mesh.GetPolygonSize(p); v < size && !missing; ++v) {
            int index = 0;
            missing = !UVOf(mesh, numbers.uvMapping, uvCount, p, v, index);
        }
    if (missing) {
        // Read before WriteUV moves the counter. With uvBase 1 and four UVs the array takes
        // numbers 1 to 4 and the shared line is number 5.
        numbers.zeroUV = mUVCounter;
        WriteUV(YVector2(), false);
    }
}

void YMoxWriterObj::WriteNormals(YMoxMesh& mesh, const std::vector<YVector4>& points, std::vector<YVector4>& normals,
                                 const YMoxXMatrix& matrix, MeshNumbers& numbers)
{
    // The inverse transpose keeps normals perpendicular to the surface under uneven scaling. With
    // a scaling of (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0) before it is normalized; the
    // plain matrix would tilt it the wrong way.
    const YMoxXMatrix normalMatrix = matrix.Inverse().Transpose();
    auto put = [&](YVector4 normal) {
        normal.w = 0.0;
        normal = normalMatrix.MultT(normal);
        normal.Normalize();
        mObj.Put("vn ");
        mObj.PutNumber(normal.x);
        mObj.PutChar(' ');
        mObj.PutNumber(normal.y);
        mObj.PutChar(' ');
        mObj.PutNumber(normal.z);
        mObj.PutChar('\n');
        ++mNormalCounter;
    };
    numbers.normalBase = mNormalCounter;
    // WriteMesh fills this list only when it holds exactly one normal per control point, which is
    // why it can be indexed by point below.
    if (!normals.empty()) {
        numbers.normal = MeshNumbers::eNormalByPoint;
        for (size_t i = 0; i < points.size(); ++i)
            put(normals[i]);
        return;
    }
    if (!mesh.GetNormals())
        return;
    // Normals of another mapping: one line per polygon vertex.
    numbers.normal = MeshNumbers::eNormalByVertex;
    for (int p = 0, count = mesh.GetPolygonCount(); p < count; ++p)
        for (int v = 0, size = mesh.GetPolygonSize(p); v < size; ++v) {
            YVector4 normal(0.0, 0.0, 0.0, 0.0);
            // The result is ignored and a line is written in either case, since WriteFaces counts
            // one normal for each polygon vertex.
            static_cast<void>(mesh.GetPolygonVertexNormal(p, v, normal));
            put(normal);
        }
}

// Writes one mesh in the order group, points, UVs, normals, material, faces. The points and
// normals are posed first in copies, so deformation leaves the mesh's own arrays as they were.
void YMoxWriterObj::WriteMesh(const Item& item)
{
    YMoxMesh& mesh = *item.mesh;
    YMoxNode& node = *item.node;
    const YMoxXMatrix matrix(node.GetPivotGlobalTranslation(0, false), node.GetPivotGlobalRotation(0, false),
                             node.GetPivotGlobalScaling(0, false));
    mObj.Put("g ");
    mObj.Put(UniqueGroupName(objtext::LineSafe(node.GetNameWithoutPrefix().Buffer())));
    mObj.PutChar('\n');

    // Work copies: the points, and the normals when there is one per point.
    const int pointCount = mesh.GetControlPointsCount();
    const YVector4* source = mesh.GetControlPoints();
    std::vector<YVector4> points(source, source + pointCount);
    std::vector<YVector4> normals;
    const YMoxLayer* layer = Layer0(mesh);
    const YMoxLayerElementNormal* normalElement = layer ? layer->GetNormals() : nullptr;
    // Only normals stored directly, one per control point, can be deformed along with the points.
    // For other layouts the list stays empty and WriteNormals asks the mesh corner by corner.
    if (normalElement && normalElement->GetMappingMode() == YMoxLayerElement::eByVertice &&
        normalElement->GetReferenceMode() == YMoxLayerElement::eDirect &&
        normalElement->GetDirectCount() == pointCount)
        normals = normalElement->GetDirectArray();

    YMoxMesh& posing = PosingMesh(node, mesh);
    const bool shapes = mEvaluateDeformations && posing.GetShapeCount() > 0;
    const bool skin = mEvaluateDeformations && posing.GetClusterCount() > 0;
    if (shapes || skin) {
        // The normals go along as tips: point plus normal.
        std::vector<YVector4> tips(normals.size());
        // A normal is a direction, but the deformers work on points. Point (1, 0, 0) with normal
        // (0, 1, 0) has its tip at (1, 1, 0); a quarter turn about z gives (0, 1, 0) and (-1, 1,
        // 0), whose difference (-1, 0, 0) is the turned normal.
        for (size_t i = 0; i < normals.size(); ++i)
            tips[i] = points[i] + normals[i];
        // Shapes come before the skin, so the skin moves points that already have their shape.
        // Tips go through the same steps in the same order, or the difference taken below would
        // mean nothing.
        if (shapes) {
            ApplyShapeDeformation(&node, posing, points);
            if (!tips.empty())
                ApplyShapeDeformation(&node, posing, tips);
        }
        if (skin) {
            ApplySkinDeformation(matrix, posing, points);
            if (!tips.empty())
                ApplySkinDeformation(matrix, posing, tips);
        }
        // The difference need not have unit length after deformation; WriteNormals normalizes it.
        for (size_t i = 0; i < normals.size(); ++i)
            normals[i] = tips[i] - points[i];
    }

    MeshNumbers numbers;
    // Has to precede WritePoints, which moves mVertexCounter past this mesh.
    numbers.vertexBase = mVertexCounter;
    WritePoints(points, matrix);
    WriteUVs(mesh, numbers);
    WriteNormals(mesh, points, normals, matrix, numbers);
    if (mHasMaterials)
        WriteUniformMaterial(mesh);
    WriteFaces(mesh, numbers);
}

// Selects the material once for the whole mesh, before its faces, when neither materials nor
// textures vary. Otherwise it does nothing and WriteFaces selects polygon by polygon.
void YMoxWriterObj::WriteUniformMaterial(YMoxMesh& mesh)
{
    const int materialCount = mesh.GetMaterialCount(0);
    const int textureCount = mesh.GetTextureCount(0);
    if (materialCount == 0 && textureCount == 0) {
        Select(mDefaultMaterial, nullptr);
        return;
    }
    // An empty list counts as uniform. WriteFaces tests the exact opposite of this condition, so a
    // change here has to be made there too, or a mesh gets its material twice or not at all.
    const bool uniform = (materialCount == 0 || mesh.GetMaterialMappingMode() == YMoxMesh::eModeAllSame) &&
                         (textureCount == 0 || mesh.GetTextureMappingMode() == YMoxMesh::eModeAllSame);
    if (!uniform)
        return; // chosen polygon by polygon
    YMoxMaterial* material = materialCount > 0 ? mesh.GetMaterial(materialCount - 1, 0) : nullptr;
    YMoxTexture* texture = textureCount > 0 ? mesh.GetTexture(textureCount - 1, 0) : nullptr;
    Select(material ? material : mDefaultMaterial, texture);
}

// Finds the material and texture of one polygon and selects them when they differ from the
// previous pair. The last three arguments belong to WriteFaces and carry that pair from one
// polygon to the next.
void YMoxWriterObj::WritePolygonMaterial(YMoxMesh& mesh, int polygon, const YMoxMaterial*& lastMaterial,
                                         const YMoxTexture*& lastTexture, bool& first)
{
    const int materialCount = mesh.GetMaterialCount(0);
    const int textureCount = mesh.GetTextureCount(0);
    const YMoxLayer* layer = Layer0(mesh);
    const YMoxLayerElementMaterial* materials = layer ? layer->GetMaterials() : nullptr;
    YMoxMaterial* material = nullptr;
    switch (mesh.GetMaterialMappingMode()) {
    case YMoxMesh::eModeAllSame:
        material = mesh.GetMaterial(materialCount - 1, 0);
        break;
    case YMoxMesh::eModeByPolygon:
        material = mesh.GetMaterial(materials ? materials->GetIndexAt(polygon) : -1, 0);
        break;
    case YMoxMesh::eModeByVertice:
        // OBJ sets materials per face, so with materials by control point the polygon's first
        // point decides for the whole polygon.
        material = mesh.GetMaterial(materials ? materials->GetIndexAt(mesh.GetPolygonVertex(polygon, 0)) : -1, 0);
        break;
    default:
        break;
    }
    // No material, or an index outside the list: the default material.
    if (!material)
        material = mDefaultMaterial;
    YMoxTexture* texture = nullptr;
    if (mesh.GetTextureMappingMode() == YMoxMesh::eModeAllSame)
        texture = mesh.GetTexture(textureCount - 1, 0);
    else if (mesh.GetTextureMappingMode() == YMoxMesh::eModeByPolygon)
        texture = PolygonTexture(mesh, polygon);
    // Polygons with materials A, A, B, A and the same texture lead to three selections, not four.
    if (first || material != lastMaterial || texture != lastTexture) {
        first = false;
        lastMaterial = material;
        lastTexture = texture;
        if (material)
            Select(material, texture);
    }
}

// Writes the "f" lines from the numbers noted by the earlier steps. It has to visit polygons and
// corners in the same order as WriteUVs and WriteNormals, because the running numbers rest on that
// order alone.
void YMoxWriterObj::WriteFaces(YMoxMesh& mesh, const MeshNumbers& numbers)
{
    const bool perPolygonMaterial = mHasMaterials && (mesh.GetMaterialCount(0) > 0 || mesh.GetTextureCount(0) > 0) &&
                                    !((mesh.GetMaterialCount(0) == 0 ||
                                       mesh.GetMaterialMappingMode() == YMoxMesh::eModeAllSame) &&
                                      (mesh.GetTextureCount(0) == 0 ||
                                       mesh.GetTextureMappingMode() == YMoxMesh::eModeAllSame));
    const YMoxMaterial* lastMaterial = nullptr;
    const YMoxTexture* lastTexture = nullptr;
    bool first = true;
    const int pointCount = mesh.GetControlPointsCount();
    const bool uvs = numbers.uv != MeshNumbers::eNoUV;
    const bool normals = numbers.normal != MeshNumbers::eNoNormal;
    long long runningUV = numbers.uvBase;
    long long runningNormal = numbers.normalBase;
    for (int p = 0, count = mesh.GetPolygonCount(); p < count; ++p) {
        if (perPolygonMaterial)
            WritePolygonMaterial(mesh, p, lastMaterial, lastTexture, first);
        const int size = mesh.GetPolygonSize(p);
        // A polygon naming a point outside the mesh, or one of fewer than
        // three points (no face of OBJ), is left out whole.
        bool inside = size >= 3;
        for (int v = 0; v < size && inside; ++v) {
            const int point = mesh.GetPolygonVertex(p, v);
            inside = point >= 0 && point < pointCount;
        }
        // The corners of a polygon left out did get their "vt" and "vn" lines, so the running
        // numbers must pass over them. If the first polygon has four corners and is skipped, the
        // next one starts at base + 4.
        if (!inside) {
            runningUV += numbers.uv == MeshNumbers::ePerVertexUV ? size : 0;
            runningNormal += numbers.normal == MeshNumbers::eNormalByVertex ? size : 0;
            continue;
        }
        mObj.PutChar('f');
        for (int v = 0; v < size; ++v) {
            const int point = mesh.GetPolygonVertex(p, v);
            mObj.PutChar(' ');
            mObj.PutInteger(numbers.vertexBase + point);
            if (!uvs && !normals)
                continue;
            // The separators give the forms "1/1", "1/1/1" and, with normals but no UVs, "1//1",
            // where nothing is written between the two slashes.
            mObj.PutChar('/');
            if (numbers.uv == MeshNumbers::ePerVertexUV) {
                mObj.PutInteger(runningUV++);
            } else if (uvs) {
                int index = 0;
                const bool has = UVOf(mesh, numbers.uvMapping, numbers.uvCount, p, v, index);
                // zeroUV is set whenever a corner gets here without a UV, because WriteUVs ran the
                // same UVOf test over the same polygons.
                mObj.PutInteger(has ? numbers.uvBase + index : numbers.zeroUV);
            }
            if (numbers.normal == MeshNumbers::eNormalByPoint) {
                mObj.PutChar('/');
                mObj.PutInteger(numbers.normalBase + point);
            } else if (numbers.normal == MeshNumbers::eNormalByVertex) {
                mObj.PutChar('/');
                mObj.PutInteger(runningNormal++);
            }
        }
        mObj.PutChar('\n');
    }
}
