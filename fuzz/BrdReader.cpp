// Fuzz target: BRD files read by the BRD reader (its options from the
// file, then the read) into a fresh scene, with each setting of the
// occluded-frame option. The read must neither crash nor hang; the scene
// must stay a tree with nodes in proportion to the file, and no curve may
// hold more keys than the rows of the file can fill (frame numbers size
// nothing by themselves) or a key that is no finite number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMoxReaderBrd.h"
#include "fuzz/FuzzSupport.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace {

// A row takes at least this many bytes: "0 0 P0 0 0Q0 0 0 0 0 0".
constexpr size_t kShortestRow = 20;

void CheckCurves(YMoxNode& node, size_t limit)
{
    YMoxTakeNode* take = node.GetCurrentTakeNode();
    if (!take)
        return;
    YFCurve* const curves[] = {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                               take->GetRotationX(),    take->GetRotationY(),    take->GetRotationZ(),
                               take->GetOcclusion()};
    for (YFCurve* curve : curves) {
        if (!curve)
            continue;
        if (static_cast<size_t>(curve->KeyGetCount()) > limit)
            moxfuzz::Fail("a curve with more keys than the rows of the file can fill");
        for (int i = 0; i < curve->KeyGetCount(); ++i)
            if (!std::isfinite(curve->KeyGetValue(i)))
                moxfuzz::Fail("a key that is no finite number");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = moxfuzz::WriteScratchFile("capture.brd", data, size);
    if (path.empty())
        return 0;
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    if (!scene)
        return 0;
    YMoxReaderBrd reader(&manager);
    if (!reader.Open(path.c_str()))
        return 0;
    std::unique_ptr<YStreamOptions> options = reader.GetReadOptions(true);
    if (!options)
        return 0;
    auto* motion = static_cast<YStreamOptionsMotion*>(options.get());
    // Both forms of occluded frames, chosen by the input's length.
    motion->SetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition, static_cast<int>(size % 2));
    static_cast<void>(reader.Read(scene, options.get()));
    const size_t rows = size / kShortestRow + 1;
    const size_t keys = static_cast<size_t>(YMoxReaderBrd::kMaxKeysPerRow) * rows;
    moxfuzz::WalkNodes(*scene, rows + 2, "more nodes than the file has rows, or a cycle",
                       [keys](YMoxNode& node) { CheckCurves(node, keys); });
    return 0;
}
