// Fuzz target: HTR files read through the importer front end into a fresh
// scene, as an application reads them. The read must neither crash nor
// hang; the node tree it leaves must stay a tree with nodes in proportion
// to the file, and no curve may hold more keys than the file has bytes
// (a count from the header sizes nothing by itself).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YMoxImporter.h"
#include "fuzz/FuzzSupport.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace {

void CheckCurves(YMoxNode& node, size_t limit)
{
    YMoxTakeNode* take = node.GetCurrentTakeNode();
    if (!take)
        return;
    YFCurve* const curves[] = {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                               take->GetRotationX(),    take->GetRotationY(),    take->GetRotationZ(),
                               take->GetScalingX(),     take->GetScalingY(),     take->GetScalingZ()};
    for (const YFCurve* curve : curves)
        if (curve && static_cast<size_t>(curve->KeyGetCount()) > limit)
            moxfuzz::Fail("a curve with more keys than the file has bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = moxfuzz::WriteScratchFile("motion.htr", data, size);
    if (path.empty())
        return 0;
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    YMoxImporter* importer = manager.CreateImporter();
    if (!scene || !importer)
        return 0;
    importer->SetFileFormat(eReaderHtr);
    if (importer->Initialize(path.c_str()))
        static_cast<void>(importer->Import(scene));
    static_cast<void>(manager.DestroyImporter(importer));
    // A segment takes a hierarchy line and a base-position line of the file
    // (its end node and the reference node come with it).
    moxfuzz::WalkNodes(*scene, size + 2, "more nodes than the file has bytes, or a cycle",
                       [size](YMoxNode& node) { CheckCurves(node, size + 2); });
    return 0;
}
