// What the OBJ writer's and reader's tests share: scenes to write, the
// trip through the front ends, and the peers that read our files.
#pragma once

#include <string>
#include <vector>

#include "fileio/YMoxExporter.h"
#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YMoxImporter.h"
#include "fileio/YStreamOptionsGeometry.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxTexture.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

namespace objtest {

// A mesh node under parent: the points, one polygon per entry of faces
// (control-point indices), normals (0, 0, 1) per point when asked, one UV
// per point indexed per polygon vertex when asked.
inline YMoxMesh* AddMesh(YMoxObjectManager& manager, YMoxNode* parent, const char* name,
                         const std::vector<YVector4>& points, const std::vector<std::vector<int>>& faces,
                         bool normals, bool uvs, YVector4 translation = YVector4(0, 0, 0, 0))
{
    YMoxNode* node = manager.CreateNode(name);
    if (!node || !parent->AddChild(node))
        return nullptr;
    node->SetLclTranslation(translation);
    auto* mesh = static_cast<YMoxMesh*>(manager.CreateMesh());
    node->SetNodeAttribute(mesh);
    if (!mesh->SetControlPoints(points.data(), static_cast<int>(points.size())))
        return nullptr;
    if (normals) {
        if (!mesh->InitNormals(0))
            return nullptr;
        for (size_t i = 0; i < points.size(); ++i)
            mesh->GetNormals()[i] = YVector4(0, 0, 1, 0);
    }
    if (uvs) {
        mesh->InitTextureUVIndices(YMoxMesh::eModeByPolygonVertex);
        for (const YVector4& p : points)
            mesh->AddTextureUV(YVector2(p.x * 0.25, p.y * 0.5));
    }
    for (const std::vector<int>& face : faces) {
        mesh->BeginPolygon();
        for (int index : face)
            mesh->AddPolygon(index, uvs ? index : -1);
        mesh->EndPolygon();
    }
    return mesh;
}

// Gives the whole mesh one material (and texture, when not null).
inline void Wear(YMoxMesh& mesh, YMoxMaterial* material, YMoxTexture* texture = nullptr)
{
    mesh.InitMaterialIndices(YMoxMesh::eModeAllSame);
    static_cast<void>(mesh.AddMaterial(material, 0));
    if (texture) {
        mesh.InitTextureIndices(YMoxMesh::eModeAllSame);
        static_cast<void>(mesh.AddTexture(texture, 0));
    }
}

inline YMoxMaterial* MakeMaterial(YMoxObjectManager& manager, const char* name, YMoxColor diffuse, double opacity = 1.0)
{
    YMoxMaterial* material = manager.CreateMaterial(name);
    material->SetAmbient(YMoxColor(0.1, 0.1, 0.1));
    material->SetDiffuse(diffuse);
    material->SetSpecular(YMoxColor(0.5, 0.5, 0.5));
    material->SetShininess(0.2);
    material->SetOpacity(opacity);
    return material;
}

// Writes the scene as OBJ through the exporter; the exporter's error code
// (0 for success) and its message.
struct ExportResult {
    bool written = false;
    int error = 0;
    std::string message;
};
inline ExportResult Export(YMoxObjectManager& manager, YMoxScene& scene, const std::string& path,
                           int forceTriangulation = 0, int deform = 1)
{
    ExportResult result;
    YMoxExporter* exporter = manager.CreateExporter();
    exporter->SetFileFormat(eWriterObj);
    static_cast<void>(exporter->Initialize(path.c_str()));
    auto options = exporter->GetExportOptions();
    if (!options)
        return result;
    auto& obj = static_cast<YStreamOptionsObj&>(*options);
    obj.SetOptionValue(YStreamOptionsBase::eForceTriangulation, forceTriangulation);
    obj.SetOptionValue(YStreamOptionsBase::eEvaluateDeformations, deform);
    result.written = exporter->Export(&scene, options.get());
    result.error = result.written ? 0 : exporter->GetLastErrorID();
    YString message;
    exporter->GetMessage(message);
    result.message = message.Buffer();
    static_cast<void>(manager.DestroyExporter(exporter));
    return result;
}

// Reads the OBJ file through the importer into scene; its message.
struct ImportResult {
    bool read = false;
    int error = 0;
    std::string message;
};
inline ImportResult Import(YMoxObjectManager& manager, YMoxScene& scene, const std::string& path,
                           bool referenceNode = false)
{
    ImportResult result;
    YMoxImporter* importer = manager.CreateImporter();
    importer->SetFileFormat(eReaderObj);
    static_cast<void>(importer->Initialize(path.c_str()));
    auto options = YStreamOptionsObj::Create();
    options->SetOptionValue(YStreamOptionsBase::eCreateReferenceNode, referenceNode ? 1 : 0);
    result.read = importer->Import(&scene, options.get());
    result.error = result.read ? 0 : importer->GetLastErrorID();
    YString message;
    importer->GetMessage(message);
    result.message = message.Buffer();
    static_cast<void>(manager.DestroyImporter(importer));
    return result;
}

} // namespace objtest
