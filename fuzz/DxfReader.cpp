// Fuzz target: DXF files read by the DXF reader in each of its three ways
// of gathering geometry (per layer, per entity, per block), welding on and
// off. The read must neither crash nor hang, and every mesh it makes must
// name only points it has.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fileio/YStreamOptionsGeometry.h"
#include "formats/geometry/YMoxReaderDxf.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/YMoxMesh.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

namespace {

void CheckMeshes(YMoxNode* node, int depth)
{
    if (!node)
        return;
    if (depth > 1000)
        moxfuzz::Fail("the node tree is deeper than the reader nests");
    if (YMoxNodeAttribute* attribute = node->GetNodeAttribute())
        if (attribute->GetAttributeType() == eMoxAttributeMesh) {
            const auto* mesh = static_cast<YMoxMesh*>(attribute);
            for (int i = 0; i < mesh->GetPolygonVertexCount(); ++i) {
                const int index = mesh->GetPolygonVertices()[i];
                if (index < 0 || index >= mesh->GetControlPointsCount())
                    moxfuzz::Fail("a polygon names a point its mesh does not have");
            }
        }
    for (int i = 0; i < node->GetChildCount(); ++i)
        CheckMeshes(node->GetChild(i), depth + 1);
}

void Read(const std::string& path, int mode, bool weld)
{
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    YMoxReaderDxf reader(&manager);
    // Inserts may read this much: the fuzzer wants answers in milliseconds.
    reader.SetInsertWorkLimit(50000);
    if (!scene || !reader.Open(path.c_str()))
        return;
    std::unique_ptr<YStreamOptionsDxf> options = YStreamOptionsDxf::Create();
    static_cast<void>(options->SetObjectDerivation(mode));
    options->SetOptionValue(YStreamOptionsBase::eWeldVertices, weld ? 1 : 0);
    static_cast<void>(reader.Read(scene, options.get()));
    CheckMeshes(scene->GetRootNode(), 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = moxfuzz::WriteScratchFile("input.dxf", data, size);
    if (path.empty())
        return 0;
    Read(path, YStreamOptionsDxf::eByLayer, true);
    Read(path, YStreamOptionsDxf::eByEntity, false);
    Read(path, YStreamOptionsDxf::eByBlock, true);
    return 0;
}
