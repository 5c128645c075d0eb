// Fuzz target: OBJ files, with the material library they may name, read
// through the importer front end into a fresh scene, as an application
// reads them. The input is the .obj text, optionally followed by a line
// "@@mtl@@" and the text of "scene.mtl", written beside it. The read must
// neither crash nor hang, and every mesh it makes must name only its own
// control points and UVs.
#include <cstddef>
#include <cstdint>
#include <limits>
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
    moxfuzz::WalkNodes(*scene, size + 2, "the node tree holds a cycle", [](YMoxNode& node) {
        YMoxNodeAttribute* attribute = node.GetNodeAttribute();
        if (attribute && attribute->GetAttributeType() == eMoxAttributeMesh)
            moxfuzz::CheckMeshPolygons(*static_cast<YMoxMesh*>(attribute), 3, std::numeric_limits<int>::max());
    });
    return 0;
}
