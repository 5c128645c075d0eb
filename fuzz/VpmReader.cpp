// Fuzz target: VPM files read by the VPM reader into a fresh scene, with
// the options the file's first header gives (and, for odd lengths, one
// frame only, so that the rows past it are skipped). The read must neither
// crash nor hang; the scene must stay a tree with no more nodes than the
// file has lines, every key a finite number, and no curve may hold more
// keys than the file has lines (a header's frame count sizes nothing).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMoxReaderVpm.h"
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
    for (const YFCurve* curve : curves) {
        if (!curve)
            continue;
        if (static_cast<size_t>(curve->KeyGetCount()) > limit)
            moxfuzz::Fail("a curve with more keys than the file has lines");
        for (int i = 0; i < curve->KeyGetCount(); ++i)
            if (!std::isfinite(curve->KeyGetValue(i)))
                moxfuzz::Fail("a key that is no finite number");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = moxfuzz::WriteScratchFile("capture.vpm", data, size);
    if (path.empty())
        return 0;
    size_t lines = 1;
    for (size_t i = 0; i < size; ++i)
        lines += data[i] == '\n';
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    if (!scene)
        return 0;
    {
        YMoxReaderVpm reader(&manager);
        if (!reader.Open(path.c_str()))
            return 0;
        std::unique_ptr<YStreamOptions> options = reader.GetReadOptions(false);
        if (!options)
            options = YStreamOptionsMotion::Create();
        if (size % 2 == 1)
            static_cast<YStreamOptionsMotion*>(options.get())->SetFrameCount(1);
        static_cast<void>(reader.Read(scene, options.get()));
    }
    // A node takes a segment's six lines; the parent comes with them.
    moxfuzz::WalkNodes(*scene, lines + 2, "more nodes than the file has lines, or a cycle",
                       [lines](YMoxNode& node) { CheckCurves(node, lines); });
    return 0;
}
