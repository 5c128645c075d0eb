/*
 * Finds the differences between two sets of marker nodes and returns them as lines of text. Scenes
 * are first reduced to node lists by FindMarkerNodes; given lists go straight in. Compare then
 * pairs the nodes by stripped name, settles one frame range for all pairs and has ComparePair
 * sample each of them. Mismatches gather per quantity and become lines after the last frame, and
 * expected differences are dropped at the very end.
 */
#include "support/MarkerCompare.h"

#include <unordered_map>
#include <utility>

#include "animation/YFCurve.h"
#include "kernel/YMatrix.h"
#include "kernel/YTime.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"
#include "support/CompareSteps.h"

namespace moxtest {
namespace {

using steps::Mismatch;
using steps::Triple;

struct Marker {
    YMoxNode* node;
    std::string name;
};

// Null nodes are dropped here, so the code after it can use every Marker's node unchecked.
std::vector<Marker> Named(const std::vector<YMoxNode*>& nodes, const std::string& prefix)
{
    std::vector<Marker> markers;
    markers.reserve(nodes.size());
    for (YMoxNode* node : nodes)
        if (node)
            markers.push_back({node, steps::Stripped(node->GetNameWithoutPrefix().Buffer(), prefix)});
    return markers;
}

// Whether the node's current take has it occluded at the time.
bool Occluded(YMoxNode& node, YTime time)
{
    YMoxTakeNode* take = node.GetCurrentTakeNode();
    YFCurve* curve = take ? take->GetOcclusion() : nullptr;
    return curve && curve->Evaluate(time) > 0.5f;
}

const char* Seen(bool occluded) { return occluded ? "occluded" : "seen"; }

// Samples both nodes at each frame, both ends included. Each quantity has its own Mismatch, so a
// marker that is off at many frames does not flood the output.
void ComparePair(const Marker& e, const Marker& a, std::pair<int, int> frames, const MarkerCompareSettings& settings,
                 std::vector<std::string>& out)
{
    Mismatch occlusion, translation, rotation;
    for (int frame = frames.first; frame <= frames.second; ++frame) {
        const YTime time = steps::FrameTime(frame, settings.frameRate);
        const bool occludedE = Occluded(*e.node, time);
        const bool occludedA = Occluded(*a.node, time);
        // Comes before the skip below: a frame occluded on one side only is an occlusion
        // difference, though its position is by default not compared.
        if (settings.compareOcclusion && occludedE != occludedA)
            occlusion.Note(frame, std::string("expected ") + Seen(occludedE) + ", got " + Seen(occludedA));
        if ((occludedE || occludedA) && !settings.compareOccludedPositions)
            continue;
        const YMoxXMatrix me = e.node->GetGlobalMatrix(time);
        const YMoxXMatrix ma = a.node->GetGlobalMatrix(time);
        if (steps::Differ(me.GetT(), ma.GetT(), settings.translationTolerance))
            translation.Note(frame, "expected " + Triple(me.GetT()) + ", got " + Triple(ma.GetT()));
        if (!settings.compareRotation)
            continue;
        const double angle = steps::AngleBetween(me, ma);
        // Written as a negated "<=" so that an angle that is not a number counts as a difference;
        // a plain ">" would let it pass.
        if (!(angle <= settings.rotationTolerance))
            rotation.Note(frame, "expected " + Triple(me.GetR()) + ", got " + Triple(ma.GetR()) +
                                     steps::Text(" (%.6g degrees apart)", angle));
    }
    const std::string subject = "Marker " + e.name;
    steps::Report(subject, "occlusion", occlusion, settings.frameRate, out);
    steps::Report(subject, "translation", translation, settings.frameRate, out);
    steps::Report(subject, "rotation", rotation, settings.frameRate, out);
}

std::vector<std::string> Compare(const std::vector<YMoxNode*>& expectedNodes,
                                 const std::vector<YMoxNode*>& actualNodes, const MarkerCompareSettings& settings)
{
    const std::vector<Marker> expected = Named(expectedNodes, settings.ignorePrefix);
    const std::vector<Marker> actual = Named(actualNodes, settings.ignorePrefix);
    std::unordered_map<std::string, size_t> actualByName;
    // Runs backwards so that the lowest index is written last. For the names A, B, A the entry for
    // A is first 2, then 0.
    for (size_t i = actual.size(); i-- > 0;)
        actualByName[actual[i].name] = i; // the first of a name wins
    std::vector<bool> matched(actual.size(), false);

    // Both sides go into the range, so keys that only one capture has are covered too.
    std::vector<YMoxNode*> all;
    all.reserve(expected.size() + actual.size());
    for (const std::vector<Marker>* side : {&expected, &actual})
        for (const Marker& m : *side)
            all.push_back(m.node);
    std::vector<std::string> out;
    // Worked out once, before any pair, so all markers are sampled over the same frames.
    const std::pair<int, int> frames = steps::FramesToCompare(all, settings.firstFrame, settings.lastFrame,
                                                              settings.frameRate, settings.maxFrames, out);
    for (const Marker& e : expected) {
        const auto found = actualByName.find(e.name);
        // An actual marker pairs once only. A second expected marker of the same name is reported
        // missing, and a second actual one stays unmatched and is listed below.
        if (found == actualByName.end() || matched[found->second]) {
            out.push_back("Marker " + e.name + ": missing");
            continue;
        }
        matched[found->second] = true;
        ComparePair(e, actual[found->second], frames, settings, out);
    }
    for (size_t i = 0; i < actual.size(); ++i)
        if (!matched[i])
            out.push_back("Marker " + actual[i].name + ": not expected");
    // Runs last so that the filter also sees the lines for missing and unexpected markers, not
    // just those from ComparePair.
    steps::DropExpected(out, settings.expected);
    return out;
}

} // namespace

// Walks with a stack of its own instead of recursion, so a deep hierarchy does not use up the call
// stack. Children of a marker are searched as well.
std::vector<YMoxNode*> FindMarkerNodes(YMoxScene& scene)
{
    std::vector<YMoxNode*> markers;
    std::vector<YMoxNode*> pending;
    if (scene.GetRootNode())
        pending.push_back(scene.GetRootNode());
    while (!pending.empty()) {
        YMoxNode* node = pending.back();
        pending.pop_back();
        if (node->GetMarker())
            markers.push_back(node);
        // Pushed last to first, so the first child is popped next and its whole subtree comes
        // before its siblings.
        for (int i = node->GetChildCount(); i-- > 0;)
            if (node->GetChild(i))
                pending.push_back(node->GetChild(i));
    }
    return markers;
}

std::vector<std::string> CompareMarkers(YMoxScene& expected, YMoxScene& actual, const MarkerCompareSettings& settings)
{
    // Without this check two scenes lacking a root would both give empty lists and count as equal.
    // The line is returned directly, so settings.expected cannot drop it.
    if (!expected.GetRootNode() || !actual.GetRootNode())
        return {"a scene has no root node"};
    return Compare(FindMarkerNodes(expected), FindMarkerNodes(actual), settings);
}

// Takes the nodes as given, without asking for a marker attribute, which is how joints can be
// compared as markers.
std::vector<std::string> CompareMarkers(const std::vector<YMoxNode*>& expected, const std::vector<YMoxNode*>& actual,
                                        const MarkerCompareSettings& settings)
{
    return Compare(expected, actual, settings);
}

} // namespace moxtest
