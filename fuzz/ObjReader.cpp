// Fuzz target: OBJ files, with the material library they may name, read
// through the importer front end into a fresh scene, as an application
// reads them. The input is the .obj text, optionally followed by a line
// "@@mtl@@" and the text of "scene.mtl", written beside it. The read must
// neither crash nor hang, and every mesh it makes must name only its own
// control points and UVs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/YFileIoLayer.h"
#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YMoxImporter.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/YMoxMesh.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"

namespace {

constexpr std::string_view kLibraryMark = "\n@@mtl@@\n";

void CheckMesh(YMoxMesh& mesh)
{
    const int points = mesh.GetControlPointsCount();
    const int uvs = mesh.GetTextureUVCount();
    for (int p = 0; p < mesh.GetPolygonCount(); ++p) {
        if (mesh.GetPolygonSize(p) < 3)
            moxfuzz::Fail("a polygon of fewer than three vertices");
        for (int v = 0; v < mesh.GetPolygonSize(p); ++v) {
            const int point = mesh.GetPolygonVertex(p, v);
            if (point < 0 || point >= points)
                moxfuzz::Fail("a polygon vertex outside the control points");
            const int uv = mesh.GetTextureUVIndex(p, v);
            if (uvs > 0 && (uv < 0 || uv >= uvs))
                moxfuzz::Fail("a polygon vertex outside the UVs");
        }
    }
}

void CheckScene(const YMoxScene& scene, size_t limit)
{
    std::vector<YMoxNode*> open{scene.GetRootNode()};
    size_t reached = 0;
    while (!open.empty()) {
        YMoxNode* node = open.back();
        open.pop_back();
        if (!node)
            continue;
        if (++reached > limit)
            moxfuzz::Fail("the node tree holds a cycle");
        YMoxNodeAttribute* attribute = node->GetNodeAttribute();
        if (attribute && attribute->GetAttributeType() == eMoxAttributeMesh)
            CheckMesh(*static_cast<YMoxMesh*>(attribute));
        for (int i = 0; i < node->GetChildCount(); ++i)
            open.push_back(node->GetChild(i));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t mark = input.find(kLibraryMark);
    const std::string_view obj = input.substr(0, mark);
    const std::string_view mtl = mark == std::string_view::npos ? std::string_view() : input.substr(mark + kLibraryMark.size());
    if (moxfuzz::WriteScratchFile("scene.mtl", mtl.data(), mtl.size()).empty())
        return 0;
    const std::string path = moxfuzz::WriteScratchFile("scene.obj", obj.data(), obj.size());
    if (path.empty())
        return 0;
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    YMoxImporter* importer = manager.CreateImporter();
    if (!scene || !importer)
        return 0;
    importer->SetFileFormat(eReaderObj);
    if (importer->Initialize(path.c_str()))
        static_cast<void>(importer->Import(scene));
    static_cast<void>(manager.DestroyImporter(importer));
    // A node takes more than one byte of the file.
    CheckScene(*scene, size + 2);
    return 0;
}
