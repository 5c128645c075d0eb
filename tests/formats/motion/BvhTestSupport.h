// Reading and writing BVH files in the tests: a file read into a fresh
// scene with the options its header gives, a scene written with the
// writer's options, and the curves of a read joint.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMoxReaderBvh.h"
#include "formats/motion/YMoxWriterBvh.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"
#include "support/FileBytes.h"

namespace bvhtest {

struct ReadResult {
    bool read = false;
    int error = -1;
    std::string text;
    std::unique_ptr<YStreamOptionsMotion> options;
};

// Reads path into scene. The options come from GetReadOptions (so that
// ImportCreateReferenceNode is 1) unless that fails, then fresh ones;
// adjust may change them before the read.
template <typename Adjust>
ReadResult Read(YMoxObjectManager& manager, YMoxScene* scene, const std::string& path, Adjust adjust)
{
    ReadResult result;
    YMoxReaderBvh reader(&manager);
    if (!reader.Open(path.c_str())) {
        result.error = reader.GetError().GetLastErrorID();
        result.text = reader.GetError().GetLastErrorString();
        return result;
    }
    std::unique_ptr<YStreamOptions> options = reader.GetReadOptions(false);
    if (options)
        result.options.reset(static_cast<YStreamOptionsMotion*>(options.release()));
    else
        result.options = YStreamOptionsMotion::Create();
    adjust(*result.options);
    result.read = reader.Read(scene, result.options.get());
    result.error = result.read ? -1 : reader.GetError().GetLastErrorID();
    result.text = result.read ? "" : reader.GetError().GetLastErrorString();
    return result;
}

inline ReadResult Read(YMoxObjectManager& manager, YMoxScene* scene, const std::string& path)
{
    return Read(manager, scene, path, [](YStreamOptionsMotion&) {});
}

// Writes text to path and reads it.
inline ReadResult ReadText(YMoxObjectManager& manager, YMoxScene* scene, const std::string& path,
                           const std::string& text)
{
    moxtest::WriteAll(path, text);
    return Read(manager, scene, path);
}

struct WriteResult {
    bool written = false;
    int error = -1;
    std::string text;
};

// Writes the scene's selected chain node with frames frames from start at
// the options' default rate unless adjust changes them.
template <typename Adjust>
WriteResult Write(YMoxObjectManager& manager, YMoxScene* scene, const std::string& path, int frames, Adjust adjust)
{
    WriteResult result;
    YMoxWriterBvh writer(&manager);
    if (!writer.Open(path.c_str())) {
        result.error = writer.GetError().GetLastErrorID();
        result.text = writer.GetError().GetLastErrorString();
        return result;
    }
    std::unique_ptr<YStreamOptions> created = writer.CreateOptions();
    auto* options = static_cast<YStreamOptionsMotion*>(created.get());
    options->SetFrameCount(frames);
    adjust(*options);
    const bool wrote = writer.Write(scene, options);
    if (!wrote) {
        result.error = writer.GetError().GetLastErrorID();
        result.text = writer.GetError().GetLastErrorString();
    }
    result.written = writer.Close() && wrote;
    return result;
}

inline WriteResult Write(YMoxObjectManager& manager, YMoxScene* scene, const std::string& path, int frames)
{
    return Write(manager, scene, path, frames, [](YStreamOptionsMotion&) {});
}

// The node of that name (without prefix) anywhere below the scene's root.
inline YMoxNode* Find(YMoxScene* scene, const char* name)
{
    return scene->GetRootNode()->FindChild(name, true);
}

// The value of key i of a curve, or a NaN when the curve or key is missing.
inline double KeyValue(YFCurve* curve, int i)
{
    return curve && i < curve->KeyGetCount() ? curve->KeyGetValue(i) : std::nan("");
}

} // namespace bvhtest
