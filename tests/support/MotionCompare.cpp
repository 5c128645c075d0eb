/*
 * Turns two node trees into flat joint lists, pairs the joints by stripped name and collects one
 * text line per difference. Both CompareSkeletons overloads end in Compare and differ only in how
 * CollectJoints picks the joints. Compare settles one frame range for all joints, then checks each
 * pair's parent name and hands its motion to CompareMotion. The texts gather in a single vector,
 * which is filtered against the expected differences only once everything has been added.
 */
#include "support/MotionCompare.h"

#include <unordered_map>
#include <utility>

#include "kernel/YMatrix.h"
#include "kernel/YTime.h"
#include "kernel/YVector.h"
#include "scene/YMoxScene.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"
#include "support/CompareSteps.h"

namespace moxtest {
namespace {

using steps::AngleBetween;
using steps::Differ;
using steps::Mismatch;
using steps::Stripped;
using steps::Text;
using steps::Triple;

// One entry of the flat list CollectJoints builds. The node is borrowed from its scene, which must
// outlive the list.
struct Joint {
    YMoxNode* node;
    std::string name;
    int parent; // index in the joint list, -1 for none
    // True until another joint names this one as its parent; plain nodes below a skeleton leave it
    // a leaf.
    bool leaf;
};

bool IsSkeleton(const YMoxNode& node)
{
    const YMoxNodeAttribute* attribute = node.GetNodeAttribute();
    return attribute && attribute->GetAttributeType() == eMoxAttributeSkeleton;
}

// The joints under start, depth first with a stack of its own (any depth).
// With skeletonsOnly only nodes holding a skeleton are joints (start itself
// never is); otherwise every node from start down is one.
std::vector<Joint> CollectJoints(YMoxNode& start, bool skeletonsOnly, const std::string& prefix)
{
    std::vector<Joint> joints;
    std::vector<std::pair<YMoxNode*, int>> stack;
    if (skeletonsOnly) {
        // Children are pushed last to first, so that they are popped, and listed, in their order
        // in the scene.
        for (int i = start.GetChildCount() - 1; i >= 0; --i)
            stack.emplace_back(start.GetChild(i), -1);
    } else {
        stack.emplace_back(&start, -1);
    }
    while (!stack.empty()) {
        // A copy, because pop_back destroys the stack entry.
        auto [node, parent] = stack.back();
        stack.pop_back();
        if (!node)
            continue;
        // A node that is no joint hands its parent's index on. With skeletons Hips and Leg and a
        // plain node between them, Hips gets index 0, the plain node keeps 0, and Leg is listed
        // with parent 0, so its parent name is "Hips".
        int own = parent;
        if (!skeletonsOnly || IsSkeleton(*node)) {
            own = static_cast<int>(joints.size());
            joints.push_back({node, Stripped(node->GetNameWithoutPrefix().Buffer(), prefix), parent, true});
            if (parent >= 0)
                joints[static_cast<size_t>(parent)].leaf = false;
        }
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            stack.emplace_back(node->GetChild(i), own);
    }
    return joints;
}

// Returns a reference into the list, or to a static empty string for a root, so the result stays
// valid after the call as long as the list is unchanged.
const std::string& ParentName(const std::vector<Joint>& joints, const Joint& joint)
{
    static const std::string none;
    return joint.parent < 0 ? none : joints[static_cast<size_t>(joint.parent)].name;
}

void CompareMotion(const Joint& e, const Joint& a, std::pair<int, int> frames, const MotionCompareSettings& settings,
                   std::vector<std::string>& out)
{
    Mismatch translation, rotation, scaling;
    for (int frame = frames.first; frame <= frames.second; ++frame) {
        const YTime time = steps::FrameTime(frame, settings.frameRate);
        const YMoxXMatrix me = e.node->GetLocalMatrix(time);
        const YMoxXMatrix ma = a.node->GetLocalMatrix(time);
        if (Differ(me.GetT(), ma.GetT(), settings.translationTolerance))
            translation.Note(frame, "expected " + Triple(me.GetT()) + ", got " + Triple(ma.GetT()));
        const double angle = AngleBetween(me, ma);
        // Written as a negation so that a NaN angle counts as a difference. The angle decides, not
        // the printed triples: (180, 0, 180) and (0, 180, 0) can be the same orientation.
        if (!(angle <= settings.rotationTolerance))
            rotation.Note(frame, "expected " + Triple(me.GetR()) + ", got " + Triple(ma.GetR()) +
                                     Text(" (%.6g degrees apart)", angle));
        if (settings.compareScaling && Differ(me.GetS(), ma.GetS(), settings.scalingTolerance))
            scaling.Note(frame, "expected " + Triple(me.GetS()) + ", got " + Triple(ma.GetS()));
    }
    const std::string subject = "Joint " + e.name;
    steps::Report(subject, "translation", translation, settings.frameRate, out);
    steps::Report(subject, "rotation", rotation, settings.frameRate, out);
    steps::Report(subject, "scaling", scaling, settings.frameRate, out);
}

// The roots of the joint trees on both sides (keys one side has beyond the
// other's are compared too).
std::vector<YMoxNode*> Roots(const std::vector<Joint>& expected, const std::vector<Joint>& actual)
{
    std::vector<YMoxNode*> roots;
    for (const std::vector<Joint>* joints : {&expected, &actual})
        for (const Joint& joint : *joints)
            if (joint.parent < 0)
                roots.push_back(joint.node);
    return roots;
}

std::vector<std::string> Compare(const std::vector<Joint>& expected, const std::vector<Joint>& actual,
                                 const MotionCompareSettings& settings)
{
    std::unordered_map<std::string, size_t> actualByName;
    for (size_t i = actual.size(); i-- > 0;)
        actualByName[actual[i].name] = i; // the first of a name wins
    // Marks the actual joints already paired. Each is used once, so a second expected joint of the
    // same name counts as missing.
    std::vector<bool> matched(actual.size(), false);
    std::vector<std::string> out;
    const std::pair<int, int> frames = steps::FramesToCompare(
        Roots(expected, actual), settings.firstFrame, settings.lastFrame, settings.frameRate, settings.maxFrames, out);
    for (const Joint& e : expected) {
        const auto found = actualByName.find(e.name);
        if (found == actualByName.end() || matched[found->second]) {
            if (!(settings.ignoreEndSites && e.leaf))
                out.push_back("Joint " + e.name + ": missing");
            continue;
        }
        matched[found->second] = true;
        const Joint& a = actual[found->second];
        // Parents are compared by name because an index means something only within its own list.
        // A wrong parent does not stop the motion check, so one joint can give both kinds of line.
        if (ParentName(expected, e) != ParentName(actual, a))
            out.push_back("Joint " + e.name + ": parent \"" + ParentName(actual, a) + "\", expected \"" +
                          ParentName(expected, e) + "\"");
        CompareMotion(e, a, frames, settings, out);
    }
    // What no expected joint claimed is extra, reported in list order.
    for (size_t i = 0; i < actual.size(); ++i) {
        if (!matched[i] && !(settings.ignoreEndSites && actual[i].leaf))
            out.push_back("Joint " + actual[i].name + ": not expected");
    }
    // Has to come last: a line added after it would escape the filter.
    steps::DropExpected(out, settings.expected);
    return out;
}

} // namespace

std::vector<std::string> CompareSkeletons(YMoxScene& expected, YMoxScene& actual,
                                          const MotionCompareSettings& settings)
{
    YMoxNode* e = expected.GetRootNode();
    YMoxNode* a = actual.GetRootNode();
    // This line is returned without passing through Compare, so settings.expected cannot drop it.
    if (!e || !a)
        return {"a scene has no root node"};
    return Compare(CollectJoints(*e, true, settings.ignorePrefix), CollectJoints(*a, true, settings.ignorePrefix),
                   settings);
}

// The two given nodes are joints too and must match by name: if only their names differ, one is
// missing, the other not expected, and each direct child reports a different parent.
std::vector<std::string> CompareSkeletons(YMoxNode& expected, YMoxNode& actual, const MotionCompareSettings& settings)
{
    return Compare(CollectJoints(expected, false, settings.ignorePrefix),
                   CollectJoints(actual, false, settings.ignorePrefix), settings);
}

} // namespace moxtest
