// Fuzz target: HTR files read as the HTR reader reads them (the header
// scan, the sections, the skeleton below a reference node, the frame blocks
// with the rest rotation taken out, the rest pose) into a fresh scene. The
// read must neither crash nor hang; the skeleton must stay a tree of one
// node per segment plus end nodes, and no curve may hold more keys than the
// options ask for.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YHtrFile.h"
#include "fuzz/FuzzSupport.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

namespace {

void CheckTree(YMoxNode* reference, int segments)
{
    std::vector<YMoxNode*> open{reference};
    int64_t reached = 0;
    while (!open.empty()) {
        YMoxNode* node = open.back();
        open.pop_back();
        if (++reached > 2 * int64_t(segments) + 1)
            moxfuzz::Fail("the skeleton holds more nodes than its segments and end nodes");
        for (int i = 0; i < node->GetChildCount(); ++i)
            open.push_back(node->GetChild(i));
    }
}

void CheckKeys(YHtrFile& file, int frames)
{
    for (int i = 0; i < file.GetSegmentCount(); ++i)
        for (const YFCurve* curve : file.GetSegment(i)->mCurves)
            if (curve && curve->KeyGetCount() > frames)
                moxfuzz::Fail("a curve holds more keys than the frames read");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = moxfuzz::WriteScratchFile("scene.htr", data, size);
    if (path.empty())
        return 0;
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    YMoxNode* reference = manager.CreateNode("HTR:reference");
    std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
    YHtrFile file(false);
    // Both forms of the keys, chosen by the input's length.
    file.SetMinimizeRotationOffset(size % 2 == 0);
    if (!scene || !reference || file.Open(path.c_str(), "r"))
        return 0;
    static_cast<void>(file.ReadOptions(options.get()));
    if (file.Read(options.get()) && file.BuildNodes(&manager, reference, "scene", options.get())) {
        CheckTree(reference, file.GetSegmentCount());
        const int asked = options->GetFrameCount();
        static_cast<void>(file.ReadAnimation(options.get(), reference));
        CheckKeys(file, asked);
        static_cast<void>(file.BuildRestPose(&manager, scene, reference->GetName().Buffer()));
    }
    file.Close();
    return 0;
}
