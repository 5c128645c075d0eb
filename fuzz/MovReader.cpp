// Fuzz target: MOV files read as an application reads them (open, the read
// options from the rows, read into a fresh scene), with the groups chosen
// by the input's length. The read must neither crash nor hang, and what it
// builds must stay in proportion to the input: no more nodes than the file
// has bytes, no curve with more keys than the file has lines, and every key
// a finite number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMoxReaderMov.h"
#include "fuzz/FuzzSupport.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace {

void CheckCurve(const YFCurve* curve, size_t lines)
{
    if (!curve)
        return;
    if (static_cast<size_t>(curve->KeyGetCount()) > lines)
        moxfuzz::Fail("more keys than the file has lines");
    for (int i = 0; i < curve->KeyGetCount(); ++i)
        if (!std::isfinite(curve->KeyGetValue(i)))
            moxfuzz::Fail("a key that is no finite number");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = moxfuzz::WriteScratchFile("motion.mov", data, size);
    if (path.empty())
        return 0;
    size_t lines = 1;
    for (size_t i = 0; i < size; ++i)
        lines += data[i] == '\n';
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    if (!scene)
        return 0;
    YMoxReaderMov reader(&manager);
    if (!reader.Open(path.c_str()))
        return 0;
    std::unique_ptr<YStreamOptions> made = reader.GetReadOptions(false);
    std::unique_ptr<YStreamOptionsMotion> options(static_cast<YStreamOptionsMotion*>(made.release()));
    if (!options) {
        options = YStreamOptionsMotion::Create();
        options->SetFrameCount(static_cast<int>(lines));
    }
    // Every mix of groups, the optical parent among them.
    const int mix = static_cast<int>(size % 16);
    static_cast<void>(options->SetOption(YStreamOptionsMotion::eTranslation, mix & 1));
    static_cast<void>(options->SetOption(YStreamOptionsMotion::eRotation, (mix >> 1) & 1));
    static_cast<void>(options->SetOption(YStreamOptionsMotion::eScaling, (mix >> 2) & 1));
    static_cast<void>(options->SetOption(YStreamOptionsMotion::eImportAsOpticalSegments, (mix >> 3) & 1));
    static_cast<void>(reader.Read(scene, options.get()));
    moxfuzz::WalkNodes(*scene, size + 3, "more nodes than the file has bytes", [lines](YMoxNode& node) {
        YMoxTakeNode* take = node.GetCurrentTakeNode();
        if (!take)
            return;
        for (const YFCurve* curve : {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                                     take->GetRotationX(), take->GetRotationY(), take->GetRotationZ(),
                                     take->GetScalingX(), take->GetScalingY(), take->GetScalingZ()})
            CheckCurve(curve, lines);
    });
    return 0;
}
