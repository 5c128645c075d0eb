// Fuzz target: 3DS files read through the importer front end into a fresh
// scene, as an application reads them. The read must neither crash nor
// hang, every mesh it makes must name only its own control points and UVs,
// and the node tree must hold no cycle.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fileio/YFileIoLayer.h"
#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YMoxImporter.h"
#include "fileio/YStreamOptionsGeometry.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/YMoxMesh.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = moxfuzz::WriteScratchFile("scene.3ds", data, size);
    if (path.empty())
        return 0;
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    YMoxImporter* importer = manager.CreateImporter();
    if (!scene || !importer)
        return 0;
    importer->SetFileFormat(eReader3ds);
    // The last byte picks the reference node and key reduction, so that
    // both unit paths and the reducer are reached.
    auto options = YStreamOptions3ds::Create();
    const uint8_t pick = size > 0 ? data[size - 1] : 0;
    options->SetOptionValue(YStreamOptionsBase::eCreateReferenceNode, pick & 1);
    options->SetOptionValue(YStreamOptionsBase::eReduceKeys, (pick >> 1) & 1);
    if (importer->Initialize(path.c_str()))
        static_cast<void>(importer->Import(scene, options.get()));
    static_cast<void>(manager.DestroyImporter(importer));
    // Every node takes at least a chunk header of the file, and a camera or
    // spot one more for its target; the producer cameras come on top.
    moxfuzz::WalkNodes(*scene, size + 64, "the node tree holds a cycle", [](YMoxNode& node) {
        YMoxNodeAttribute* attribute = node.GetNodeAttribute();
        if (attribute && attribute->GetAttributeType() == eMoxAttributeMesh)
            moxfuzz::CheckMeshPolygons(*static_cast<YMoxMesh*>(attribute), 3, 3);
    });
    return 0;
}
