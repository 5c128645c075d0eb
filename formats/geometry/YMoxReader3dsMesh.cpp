// The 3DS reader's meshes: control points split by smoothing groups, the
// file's local matrix undone, material groups into layer 0, and vertex
// normals.
#include <cmath>
#include <memory>
#include <unordered_map>

#include "formats/geometry/Y3dsDatabase.h"
#include "formats/geometry/YMoxReader3ds.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxTexture.h"
#include "scene/YMoxObjectManager.h"

namespace {

// Below this the matrix's axes are taken as collapsed, and undone as the
// identity.
constexpr double kSingularDeterminant = 1e-6;

// The inverse of the record's affine matrix (rows for row vectors), or the
// identity when it cannot be inverted.
void InvertLocalMatrix(const float m[12], double out[12])
{
    const double a = m[0], b = m[1], c = m[2];
    const double d = m[3], e = m[4], f = m[5];
    const double g = m[6], h = m[7], i = m[8];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    if (!(std::fabs(det) >= kSingularDeterminant) || !std::isfinite(det)) {
        const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        for (int k = 0; k < 12; ++k)
            out[k] = identity[k];
        return;
    }
    const double inverse[9] = {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
                               (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
                               (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det};
    for (int k = 0; k < 9; ++k)
        out[k] = inverse[k];
    // The translation row taken back: -t times the inverse.
    for (int col = 0; col < 3; ++col)
        out[9 + col] = -(m[9] * inverse[col] + m[10] * inverse[3 + col] + m[11] * inverse[6 + col]);
}

} // namespace

void YMoxReader3ds::BuildControlPoints(const Y3dsMeshRecord& record, std::vector<int>& cornerPoints,
                                       int& pointCount) const
{
    const size_t vertexCount = record.vertices.size();
    const size_t faceCount = record.faces.size();
    cornerPoints.assign(faceCount * 3, -1);
    const bool smoothing = mSmoothGroup && !record.smoothing.empty();
    if (!smoothing) {
        for (size_t k = 0; k < cornerPoints.size(); ++k)
            cornerPoints[k] = record.faces[k / 3].vertices[k % 3];
        pointCount = static_cast<int>(vertexCount);
        return;
    }
    // One entry per vertex to start with; a corner whose face shares no
    // smoothing group with the entries of its vertex gets a new entry,
    // chained after them. Faces without groups share one entry without
    // groups, so no entry is left unused.
    struct Entry {
        uint32_t groups = 0;
        int next = -1;
        bool owned = false;
    };
    std::vector<Entry> entries(vertexCount);
    for (size_t f = 0; f < faceCount; ++f) {
        const uint32_t groups = record.smoothing[f];
        const uint16_t* corners = record.faces[f].vertices;
        if (corners[0] >= vertexCount || corners[1] >= vertexCount || corners[2] >= vertexCount)
            continue; // the face is dropped where it is used, and splits no point
        for (int corner = 0; corner < 3; ++corner) {
            const int v = corners[corner];
            int at = v;
            int last = v;
            int found = -1;
            if (!entries[v].owned) {
                entries[v].owned = true;
                entries[v].groups = groups;
                found = v;
            }
            for (; found < 0 && at >= 0; last = at, at = entries[at].next) {
                const uint32_t held = entries[at].groups;
                if (groups == 0 ? held == 0 : (held & groups) != 0) {
                    entries[at].groups |= groups;
                    found = at;
                }
            }
            if (found < 0) {
                found = static_cast<int>(entries.size());
                entries[last].next = found;
                entries.push_back({groups, -1, true});
            }
            cornerPoints[f * 3 + corner] = found;
        }
    }
    pointCount = static_cast<int>(entries.size());
}

void YMoxReader3ds::AssignGroups(const Y3dsMeshRecord& record, YMoxMesh& mesh, std::vector<int>& materials,
                                 std::vector<int>& textures1, std::vector<int>& textures2, bool& secondLayer)
{
    const size_t faceCount = record.faces.size();
    materials.assign(faceCount, 0);
    textures1.assign(faceCount, 0);
    textures2.assign(faceCount, 0);
    secondLayer = false;
    // Each material and texture enters layer 0 once, on its first use,
    // appended to the element straight: groups of a file are many.
    std::unordered_map<const void*, int> indexOf;
    YMoxLayer* layer = mesh.GetLayer(0);
    auto addMaterial = [&](YMoxMaterial* material) {
        auto entry = indexOf.emplace(material, 0);
        YMoxLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr;
        if (entry.second && element) {
            entry.first->second = element->AddDirect(material);
            mesh.CountAppended(material);
        }
        return entry.first->second;
    };
    auto addTexture = [&](YMoxTexture* texture) {
        auto entry = indexOf.emplace(texture, 0);
        if (!entry.second)
            return entry.first->second;
        if (!layer->GetTextures())
            mesh.InitTextureIndices(YMoxMesh::eModeByPolygon);
        entry.first->second = layer->GetTextures()->AddDirect(texture);
        mesh.CountAppended(texture);
        return entry.first->second;
    };
    for (const Y3dsMaterialGroup& group : record.groups) {
        int material = 0;
        int t1 = 0;
        int t2 = 0;
        // The material this read made of that name (never one of another
        // scene the manager holds).
        auto byName = mMaterialByName.find(group.material);
        YMoxMaterial* found = byName != mMaterialByName.end() ? mMaterialObjects[byName->second] : nullptr;
        if (mMaterials && found)
            material = addMaterial(found);
        if (mTextureMapping && layer && !record.uvs.empty() && byName != mMaterialByName.end()) {
            const TexturePair& pair = mTexturePairs[byName->second];
            if (pair.first)
                t1 = addTexture(pair.first);
            if (pair.second) {
                t2 = addTexture(pair.second);
                secondLayer = true;
            }
        }
        for (uint16_t face : group.faces) {
            if (face >= faceCount) {
                Report("Material groups naming faces the mesh does not have were cut to its faces");
                continue;
            }
            materials[face] = material;
            textures1[face] = t1;
            textures2[face] = t2;
        }
    }
}

void YMoxReader3ds::BuildSecondLayer(YMoxMesh& mesh, std::vector<int>&& materials, std::vector<int>&& textures)
{
    // Layer 1 lays the first map over the second, added: the same
    // materials and UVs as layer 0, one texture index per polygon.
    YMoxLayer* first = mesh.GetLayer(0);
    if (!first)
        return;
    const int index = mesh.CreateLayer();
    YMoxLayer* second = mesh.GetLayer(index);
    if (!second)
        return;
    for (int m = 0; m < mesh.GetMaterialCount(0); ++m)
        static_cast<void>(mesh.AddMaterial(mesh.GetMaterial(m, 0), index));
    for (int t = 0; t < mesh.GetTextureCount(0); ++t)
        static_cast<void>(mesh.AddTexture(mesh.GetTexture(t, 0), index));
    if (YMoxLayerElementMaterial* element = second->GetMaterials()) {
        element->SetMappingMode(YMoxLayerElement::eByPolygon);
        element->SetReferenceMode(YMoxLayerElement::eIndexToDirect);
        element->TakeIndexArray(std::move(materials));
    }
    if (YMoxLayerElementTexture* element = second->GetTextures()) {
        element->SetMappingMode(YMoxLayerElement::eByPolygon);
        element->SetReferenceMode(YMoxLayerElement::eIndexToDirect);
        element->SetBlendMode(YMoxLayerElementTexture::eAdd);
        element->SetAlpha(1.0);
        element->TakeIndexArray(std::move(textures));
    }
    if (const YMoxLayerElementUV* uvs = first->GetUVs()) {
        auto copy = std::make_unique<YMoxLayerElementUV>();
        copy->Copy(*uvs);
        second->SetUVs(std::move(copy));
    }
}

namespace {

// Normals per point: the sum of the faces' cross products at each point,
// of unit length (0 where they cancel).
void SetPointNormals(YMoxMesh& mesh, int pointCount)
{
    YVector4* normals = mesh.GetNormals();
    const YVector4* points = mesh.GetControlPoints();
    if (!normals || !points)
        return;
    for (int p = 0; p < mesh.GetPolygonCount(); ++p) {
        const YVector4& p0 = points[mesh.GetPolygonVertex(p, 0)];
        const YVector4& p1 = points[mesh.GetPolygonVertex(p, 1)];
        const YVector4& p2 = points[mesh.GetPolygonVertex(p, 2)];
        const YVector4 n = (p2 - p1).CrossProduct(p0 - p1);
        for (int corner = 0; corner < 3; ++corner)
            normals[mesh.GetPolygonVertex(p, corner)] += n;
    }
    for (int i = 0; i < pointCount; ++i) {
        YVector4& n = normals[i];
        const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        n = length > 0.0 && std::isfinite(length) ? YVector4(n.x / length, n.y / length, n.z / length, 0.0)
                                                  : YVector4(0.0, 0.0, 0.0, 0.0);
    }
}

} // namespace

void YMoxReader3ds::ConvertMesh(const Y3dsMeshRecord& record, YMoxMesh& mesh)
{
    std::vector<int> cornerPoints;
    int pointCount = 0;
    BuildControlPoints(record, cornerPoints, pointCount);
    const size_t vertexCount = record.vertices.size();
    const size_t faceCount = record.faces.size();
    if (!mesh.InitControlPoints(pointCount) || !mesh.InitNormals(0) ||
        !mesh.ReservePolygons(static_cast<int>(faceCount), static_cast<int>(faceCount * 3)))
        return;
    double inverse[12];
    InvertLocalMatrix(record.matrix, inverse);
    const double unit = mCreateReferenceNode ? 1.0 : mScale;
    auto convert = [&](const std::array<float, 3>& p) {
        const double x = p[0] * inverse[0] + p[1] * inverse[3] + p[2] * inverse[6] + inverse[9];
        const double y = p[0] * inverse[1] + p[1] * inverse[4] + p[2] * inverse[7] + inverse[10];
        const double z = p[0] * inverse[2] + p[1] * inverse[5] + p[2] * inverse[8] + inverse[11];
        return YVector4(x * unit, z * unit, -y * unit, 0.0);
    };
    std::vector<int> materials, textures1, textures2;
    bool secondLayer = false;
    mesh.InitMaterialIndices(YMoxMesh::eModeByPolygon);
    AssignGroups(record, mesh, materials, textures1, textures2, secondLayer);
    const bool textured = mesh.GetTextureCount(0) > 0;
    const bool hasUVs = !record.uvs.empty();
    if (hasUVs) {
        mesh.InitTextureUVIndices(YMoxMesh::eModeByPolygonVertex);
        std::vector<YVector2> uvs(vertexCount);
        for (size_t v = 0; v < vertexCount && v < record.uvs.size(); ++v)
            uvs[v] = YVector2(record.uvs[v][0], record.uvs[v][1]);
        if (YMoxLayerElementUV* element = mesh.GetLayer(0) ? mesh.GetLayer(0)->GetUVs() : nullptr)
            element->TakeDirectArray(std::move(uvs));
    }
    // Each vertex's own point; the points split off by smoothing groups are
    // set by the corners that use them.
    YVector4* points = mesh.GetControlPoints();
    std::vector<int> layer1Materials, layer1Textures;
    layer1Materials.reserve(faceCount);
    layer1Textures.reserve(faceCount);
    for (size_t v = 0; v < vertexCount; ++v)
        points[v] = convert(record.vertices[v]);
    for (size_t f = 0; f < faceCount; ++f) {
        const Y3dsFace& face = record.faces[f];
        if (face.vertices[0] >= vertexCount || face.vertices[1] >= vertexCount || face.vertices[2] >= vertexCount) {
            Report("Faces naming vertices their mesh does not have were dropped");
            continue;
        }
        // The second map, when there is one, is the one shown.
        const int texture = textures2[f] > 0 ? textures2[f] : textures1[f];
        mesh.BeginPolygon(mMaterials ? materials[f] : 0, textured ? texture : -1, -1);
        layer1Materials.push_back(mMaterials ? materials[f] : 0);
        layer1Textures.push_back(textures2[f] > 0 ? textures1[f] : 0);
        for (int corner = 0; corner < 3; ++corner) {
            const int v = face.vertices[corner];
            const int point = cornerPoints[f * 3 + corner];
            if (static_cast<size_t>(point) >= vertexCount)
                points[point] = points[v];
            mesh.AddPolygon(point, hasUVs ? v : -1);
        }
        mesh.EndPolygon();
    }
    if (secondLayer && textured)
        BuildSecondLayer(mesh, std::move(layer1Materials), std::move(layer1Textures));
    SetPointNormals(mesh, pointCount);
}
