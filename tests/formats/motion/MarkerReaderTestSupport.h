// What the marker readers' tests share: the keys of a marker node in one
// text, and one call that reads a file the way the importer drives a
// marker reader.
#pragma once

#include <charconv>
#include <memory>
#include <string>

#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMoxMarkerReader.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace markerreadertest {

// The node of that name anywhere in the scene, or null.
inline YMoxNode* Find(YMoxScene* scene, const char* name)
{
    return scene->GetRootNode()->FindChild(name, true);
}

// The keys of a marker's current take: "x,y,z,o;" per frame (shortest
// form of each float, C locale), or what is missing.
inline std::string MarkerKeys(YMoxScene* scene, const char* name)
{
    YMoxNode* node = Find(scene, name);
    YMoxTakeNode* take = node ? node->GetCurrentTakeNode() : nullptr;
    if (!take)
        return "no take";
    YFCurve* const curves[4] = {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                                take->GetOcclusion()};
    for (YFCurve* curve : curves)
        if (!curve)
            return "no curves";
    std::string text;
    for (int k = 0; k < curves[0]->KeyGetCount(); ++k) {
        for (int j = 0; j < 4; ++j) {
            if (k >= curves[j]->KeyGetCount())
                return text + "short curve";
            char value[32];
            const auto end = std::to_chars(value, value + sizeof value, curves[j]->KeyGetValue(k)).ptr;
            text.append(value, end);
            text += j < 3 ? "," : ";";
        }
    }
    return text;
}

struct ReadResult {
    bool read = false;
    int error = -1;
    std::string text;
};

// Opens the file, takes its read options (adjust may change them, e.g.
// install callbacks) and reads it into the scene.
template <class Adjust>
ReadResult ReadMarkerFile(YMoxMarkerReader& reader, YMoxScene* scene, const std::string& path, Adjust adjust)
{
    ReadResult result;
    if (reader.Open(path.c_str())) {
        std::unique_ptr<YStreamOptions> options = reader.GetReadOptions(false);
        if (options) {
            adjust(static_cast<YStreamOptionsMotion&>(*options));
            result.read = reader.Read(scene, options.get());
        }
    }
    result.error = reader.GetLastErrorID();
    result.text = reader.GetLastErrorString();
    return result;
}

inline ReadResult ReadMarkerFile(YMoxMarkerReader& reader, YMoxScene* scene, const std::string& path)
{
    return ReadMarkerFile(reader, scene, path, [](YStreamOptionsMotion&) {});
}

} // namespace markerreadertest
