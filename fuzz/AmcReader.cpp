// Fuzz target: AMC files read by the AMC reader onto a fixed ASF skeleton
// (fuzz/AmcSkeleton.h) that the ASF reader reads first into the same
// options, the options first taken from the AMC file as an application
// takes them. The read must neither crash nor hang, the scene must stay a
// tree, and no curve may hold more keys than the input has lines, nor a key
// that is not a finite number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMoxReaderAmc.h"
#include "formats/motion/YMoxReaderAsf.h"
#include "fuzz/AmcSkeleton.h"
#include "fuzz/FuzzSupport.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace {

void CheckCurve(YFCurve* curve, size_t lines)
{
    if (!curve)
        return;
    if (static_cast<size_t>(curve->KeyGetCount()) > lines)
        moxfuzz::Fail("more keys than the file has lines");
    for (int k = 0; k < curve->KeyGetCount(); ++k)
        if (!std::isfinite(curve->KeyGetValue(k)))
            moxfuzz::Fail("a key that is not a finite number");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string asf =
        moxfuzz::WriteScratchFile("skeleton.asf", moxfuzz::kAmcSkeleton, sizeof moxfuzz::kAmcSkeleton - 1);
    const std::string amc = moxfuzz::WriteScratchFile("motion.amc", data, size);
    if (asf.empty() || amc.empty())
        return 0;
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    if (!scene)
        return 0;
    YMoxReaderAmc amcReader(&manager);
    if (!amcReader.Open(amc.c_str()))
        return 0;
    std::unique_ptr<YStreamOptions> options = amcReader.GetReadOptions(true);
    if (!options)
        return 0;
    YMoxReaderAsf asfReader(&manager);
    if (!asfReader.Open(asf.c_str()) || !asfReader.Read(scene, options.get()))
        moxfuzz::Fail("the fixed skeleton does not read");
    static_cast<void>(amcReader.Read(scene, options.get()));
    size_t lines = 1;
    for (size_t i = 0; i < size; ++i)
        lines += data[i] == '\n' || data[i] == '\r';
    // The skeleton has four bones, an end node for each leaf, and the
    // reference node above them.
    moxfuzz::WalkNodes(*scene, 16, "more nodes than the skeleton makes", [lines](YMoxNode& node) {
        if (YMoxTakeNode* take = node.GetCurrentTakeNode())
            for (YFCurve* curve : {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                                   take->GetRotationX(), take->GetRotationY(), take->GetRotationZ()})
                CheckCurve(curve, lines);
    });
    return 0;
}
