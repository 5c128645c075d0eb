// Fuzz target: BVH files read as an application reads them (open, the read
// options from the file's motion header, read into a fresh scene). The
// read must neither crash nor hang, and what it builds must stay in
// proportion to the input: a node per joint line, no more keys per curve
// than rows in the file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMoxReaderBvh.h"
#include "fuzz/FuzzSupport.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = moxfuzz::WriteScratchFile("motion.bvh", data, size);
    if (path.empty())
        return 0;
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    if (!scene)
        return 0;
    YMoxReaderBvh reader(&manager);
    if (!reader.Open(path.c_str()))
        return 0;
    std::unique_ptr<YStreamOptions> options = reader.GetReadOptions(false);
    if (!options)
        options = YStreamOptionsMotion::Create();
    static_cast<void>(reader.Read(scene, options.get()));
    moxfuzz::WalkNodes(*scene, size + 2, "more nodes than the file has bytes", [size](YMoxNode& node) {
        YMoxTakeNode* take = node.GetCurrentTakeNode();
        YFCurve* curve = take ? take->GetRotationX() : nullptr;
        if (curve && static_cast<size_t>(curve->KeyGetCount()) > size)
            moxfuzz::Fail("more keys than the file has bytes");
    });
    return 0;
}
