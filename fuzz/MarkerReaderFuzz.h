// What the marker readers' fuzz targets (MCD, TRC, C3D) share: a file read
// through a marker reader into a fresh scene as the importer reads it, the
// options from the file's header (names made unique on every other input).
// The read must neither crash nor hang; a failed read must leave the scene
// empty; a read that went through must stay in proportion to the input: a
// node per byte at most for the announced names and as many for points a
// row holds beyond them, no curve with more keys than the input has bytes,
// and every key a finite number.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMoxMarkerReader.h"
#include "fuzz/FuzzSupport.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace moxfuzz {

inline void CheckMarkerCurve(const YFCurve* curve, size_t size)
{
    if (!curve)
        return;
    if (static_cast<size_t>(curve->KeyGetCount()) > size)
        Fail("a marker curve holds more keys than the file has bytes");
    for (int k = 0; k < curve->KeyGetCount(); ++k)
        if (!std::isfinite(curve->KeyGetValue(k)))
            Fail("a marker key is not a finite number");
}

// Reads the bytes, written as a file of that name, with a reader of the
// class over the fuzzer's manager.
template <class Reader, class... Args>
void FuzzMarkerReader(const char* name, const uint8_t* data, size_t size, Args... args)
{
    const std::string path = WriteScratchFile(name, data, size);
    if (path.empty())
        return;
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    if (!scene)
        return;
    Reader reader(&manager, args...);
    if (!reader.Open(path.c_str()))
        return;
    std::unique_ptr<YStreamOptions> options = reader.GetReadOptions(false);
    if (!options)
        options = YStreamOptionsMotion::Create();
    static_cast<YStreamOptionsMotion&>(*options).SetOption(YStreamOptionsMotion::eRenameDuplicateNames,
                                                           size % 2 == 0 ? 1 : 0);
    const bool read = reader.Read(scene, options.get());
    if (!read && scene->GetRootNode()->GetChildCount() != 0)
        Fail("a failed marker read left nodes in the scene");
    WalkNodes(*scene, 2 * size + 2, "more marker nodes than the file can hold", [size](YMoxNode& node) {
        YMoxTakeNode* take = node.GetCurrentTakeNode();
        if (!take)
            return;
        CheckMarkerCurve(take->GetTranslationX(), size);
        CheckMarkerCurve(take->GetTranslationY(), size);
        CheckMarkerCurve(take->GetTranslationZ(), size);
        CheckMarkerCurve(take->GetOcclusion(), size);
    });
}

} // namespace moxfuzz
