// Helpers of the DXF tests: scenes with meshes, and driving the writer and
// the reader directly.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "fileio/YStreamOptionsGeometry.h"
#include "formats/geometry/YMoxReaderDxf.h"
#include "formats/geometry/YMoxWriterDxf.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

namespace dxftest {

// A mesh node under parent with the points and polygons given; with a
// colour, one material of that diffuse colour for every polygon.
inline YMoxNode* AddMeshNode(YMoxObjectManager& manager, YMoxNode* parent, const char* name,
                             const std::vector<YVector4>& points, const std::vector<std::vector<int>>& polygons,
                             const YMoxColor* color = nullptr)
{
    YMoxNode* node = manager.CreateNode(name);
    auto* mesh = static_cast<YMoxMesh*>(manager.CreateMesh());
    if (!node || !mesh || !mesh->SetControlPoints(points.data(), static_cast<int>(points.size())))
        return nullptr;
    int material = -1;
    if (color) {
        YMoxMaterial* m = manager.CreateMaterial((std::string(name) + "Material").c_str());
        m->SetDiffuse(*color);
        material = mesh->AddMaterial(m, 0);
        mesh->InitMaterialIndices(YMoxMesh::eModeByPolygon);
    }
    for (const std::vector<int>& polygon : polygons) {
        mesh->BeginPolygon(material);
        for (int v : polygon)
            mesh->AddPolygon(v);
        mesh->EndPolygon();
    }
    node->SetNodeAttribute(mesh);
    if (!parent->AddChild(node))
        return nullptr;
    return node;
}

// Writer options: force triangulation as given, deformations on.
inline std::unique_ptr<YStreamOptionsDxf> WriterOptions(bool triangulate)
{
    std::unique_ptr<YStreamOptionsDxf> options = YStreamOptionsDxf::Create();
    options->SetOptionValue(YStreamOptionsBase::eForceTriangulation, triangulate ? 1 : 0);
    return options;
}

// Writes the scene; the writer's message is appended to message.
inline bool WriteDxf(YMoxObjectManager& manager, YMoxScene* scene, const std::string& path, bool triangulate,
                     std::string* message = nullptr)
{
    YMoxWriterDxf writer(&manager);
    if (!writer.Open(path.c_str()))
        return false;
    const bool written = writer.Write(scene, WriterOptions(triangulate).get());
    const bool closed = writer.Close();
    if (message) {
        YString text;
        writer.GetMessage(text);
        *message += text.Buffer();
    }
    return written && closed;
}

// Reads the file into the scene with the mode (YStreamOptionsDxf::EDerivation),
// welding and reference node as given.
struct ReadResult {
    bool read = false;
    int error = 0;
    std::string message;
};

inline ReadResult ReadDxf(YMoxObjectManager& manager, YMoxScene* scene, const std::string& path,
                          int mode = YStreamOptionsDxf::eByLayer, bool weld = true, bool referenceNode = false,
                          uint64_t insertWorkLimit = 0)
{
    ReadResult result;
    YMoxReaderDxf reader(&manager);
    reader.SetInsertWorkLimit(insertWorkLimit);
    if (!reader.Open(path.c_str())) {
        result.error = reader.GetLastErrorID();
        return result;
    }
    std::unique_ptr<YStreamOptionsDxf> options = YStreamOptionsDxf::Create();
    static_cast<void>(options->SetObjectDerivation(mode));
    options->SetOptionValue(YStreamOptionsBase::eWeldVertices, weld ? 1 : 0);
    options->SetOptionValue(YStreamOptionsBase::eCreateReferenceNode, referenceNode ? 1 : 0);
    result.read = reader.Read(scene, options.get());
    result.error = reader.GetLastErrorID();
    YString text;
    reader.GetMessage(text);
    result.message = text.Buffer();
    return result;
}

} // namespace dxftest
