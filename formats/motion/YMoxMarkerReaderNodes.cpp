// The scene steps of YMoxMarkerReader: the marker nodes under their parent,
// the duplicate-name check and the keys.
#include <string>

#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMarkerNodes.h"
#include "formats/motion/YMotionKeyCleanUp.h"
#include "formats/motion/YMotionTextFile.h"
#include "formats/motion/YMoxMarkerReader.h"
#include "kernel/YPath.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"

namespace {

// The marker's curves in keying order: translation X, Y, Z, occlusion.
constexpr int kCurveCount = 4;
// Doubles as the count of translation curves before it, which is how LoadMarker splits the array
// for key reduction.
constexpr int kOcclusionCurve = 3;

} // namespace

// Makes one node per captured marker, in capture order, because LoadFrames later takes child i of
// the parent as marker i. Named markers come first, then the surplus ones. On failure the markers
// already added stay under the parent.
bool YMoxMarkerReader::AddMarkerNodes(const Capture& capture, YMoxNode* parent)
{
    YMoxObjectManager* const manager = GetManager();
    const size_t named = capture.names.size();
    const size_t total = named + static_cast<size_t>(capture.surplus);
    std::string unnamed;
    for (size_t i = 0; i < total; ++i) {
        const char* name = nullptr;
        if (i < named) {
            name = capture.names[i].Buffer();
        } else {
            // Numbering runs on from the named markers: with 3 names and a surplus of 2, the
            // made-up names end in 4 and 5. The string lives outside the loop body so that name
            // still points at valid text when the node is created.
            unnamed = markerreader::kUnnamedPrefix + std::to_string(i + 1);
            name = unnamed.c_str();
        }
        YMoxNode* const node = CreateMarkerNode(manager, name);
        if (!node)
            return false;
        if (!parent->AddChild(node)) {
            // The node never got a parent, so nothing else would release it.
            static_cast<void>(manager->DestroyNode(node, true));
            return false;
        }
    }
    return true;
}

bool YMoxMarkerReader::CheckNames(YMoxNode* parent, const YStreamOptionsMotion& options)
{
    YString text(markernodes::kDuplicateNamesText);
    text += GetFileName(mPath.Buffer(), true);
    text += ":";
    if (CheckDuplicateNodeNames(parent, text))
        return true;
    // A long list of clashing names is cut to the message limit before it is shown and stored as
    // the error text.
    if (text.GetLen() > YMotionTextFile::kMessageMax)
        text = YString(text.Buffer(), YMotionTextFile::kMessageMax);
    static_cast<void>(options.ShowError(text.Buffer(), markerreader::kOkButton));
    GetError().SetLastError(eFileCorrupted, text.Buffer());
    return false;
}

bool YMoxMarkerReader::LoadFrames(const Capture& capture, YMoxNode* parent, const YString& takeName,
                                  const YStreamOptionsMotion& options)
{
    const int markers = parent->GetChildCount();
    for (int i = 0; i < markers; ++i) {
        // Loading fills the second half of the progress range. With 4 markers the steps are 50,
        // 62, 75 and 87; the 64-bit product keeps i * 50 from overflowing.
        options.Progress(0, markerreader::kLoadProgressText, static_cast<float>(i * 50LL / markers + 50));
        if (!LoadMarker(capture, i, parent->GetChild(i), takeName, options))
            return FailCorrupted();
    }
    return true;
}

// Keys a single marker over all frames. The points of all frames lie in one array, and
// frameEnds[k] is the index just past frame k's last point, so the frames may differ in length.
bool YMoxMarkerReader::LoadMarker(const Capture& capture, int marker, YMoxNode* node, const YString& takeName,
                                  const YStreamOptionsMotion& options)
{
    if (!node || !AddCurrentTakeNode(node, takeName.Buffer()))
        return false;
    YMoxTakeNode* const take = node->GetCurrentTakeNode();
    if (!take)
        return false;
    YFCurve* const curves[kCurveCount] = {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                                          take->GetOcclusion()};
    const int frames = static_cast<int>(capture.frameEnds.size());
    for (YFCurve* curve : curves)
        if (!ReserveImportKeys(curve, frames))
            return false;
    const YTime start = options.GetStartTime();
    const YTime period = options.GetFramePeriod();
    int64_t frameBegin = 0;
    for (int k = 0; k < frames; ++k) {
        const int64_t frameEnd = capture.frameEnds[static_cast<size_t>(k)];
        // A frame without this marker's point keys it at the origin, occluded.
        Point point{0.0f, 0.0f, 0.0f, 1.0f};
        // With frameEnds 3 and 5, marker 2 reads points[2] in frame 0; in frame 1 the index 3 + 2
        // is not below 5, so the default point stands.
        if (frameBegin + marker < frameEnd)
            point = capture.points[static_cast<size_t>(frameBegin + marker)];
        // Must move on even when the marker had no point, or the next frame would be read from the
        // wrong offset.
        frameBegin = frameEnd;
        const YTime time = start + period * static_cast<int64_t>(k);
        if (!SetImportKey(curves[0], k, time, point.x) || !SetImportKey(curves[1], k, time, point.y) ||
            !SetImportKey(curves[2], k, time, point.z) ||
            !SetImportKey(curves[kOcclusionCurve], k, time, point.w, true))
            return false;
    }
    for (YFCurve* curve : curves)
        if (curve)
            curve->KeySetCount(frames);
    // Runs after the key count is set. The three translation curves are reduced together, the
    // occlusion curve by itself.
    ReduceImportedKeys(curves, kOcclusionCurve);
    ReduceImportedKeys(curves + kOcclusionCurve, 1);
    return true;
}
