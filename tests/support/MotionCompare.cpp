#include "support/MotionCompare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <utility>

#include "kernel/YMatrix.h"
#include "kernel/YTime.h"
#include "kernel/YVector.h"
#include "scene/YMoxScene.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"

namespace moxtest {
namespace {

constexpr double kDegreesPerRadian = 57.295779513082320876798;

struct Joint {
    YMoxNode* node;
    std::string name;
    int parent; // index in the joint list, -1 for none
    bool leaf;
};

std::string Stripped(const char* name, const std::string& prefix)
{
    std::string text = name ? name : "";
    if (!prefix.empty() && text.compare(0, prefix.size(), prefix) == 0)
        text.erase(0, prefix.size());
    return text;
}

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
        for (int i = start.GetChildCount() - 1; i >= 0; --i)
            stack.emplace_back(start.GetChild(i), -1);
    } else {
        stack.emplace_back(&start, -1);
    }
    while (!stack.empty()) {
        auto [node, parent] = stack.back();
        stack.pop_back();
        if (!node)
            continue;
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

const std::string& ParentName(const std::vector<Joint>& joints, const Joint& joint)
{
    static const std::string none;
    return joint.parent < 0 ? none : joints[static_cast<size_t>(joint.parent)].name;
}

std::string Text(const char* format, double a, double b, double c)
{
    char text[160];
    std::snprintf(text, sizeof(text), format, a, b, c);
    return text;
}

std::string Triple(const YVector4& v) { return Text("(%.6g, %.6g, %.6g)", v.x, v.y, v.z); }

// Whether two vectors differ by more than tolerance in a coordinate; a
// value that is no number on either side always differs.
bool Differ(const YVector4& a, const YVector4& b, double tolerance)
{
    return !(std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
             std::fabs(a.z - b.z) <= tolerance);
}

// The angle between the orientations of two matrices, in degrees.
double AngleBetween(const YMoxXMatrix& a, const YMoxXMatrix& b)
{
    const YMoxVector4 p = a.GetQ();
    const YMoxVector4 q = b.GetQ();
    const double dot = std::fabs(p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w);
    return 2.0 * std::acos(std::min(1.0, dot)) * kDegreesPerRadian;
}

// The first frame a quantity differs at, and how many do.
struct Mismatch {
    int count = 0;
    int frame = 0;
    std::string detail;
};

void Note(Mismatch& m, int frame, const std::string& detail)
{
    if (m.count++ == 0) {
        m.frame = frame;
        m.detail = detail;
    }
}

// [first, last] frames covering the keys of the joints on both sides (keys
// one side has beyond the other's are compared too).
std::pair<int, int> FrameRange(const std::vector<Joint>& expected, const std::vector<Joint>& actual,
                               const MotionCompareSettings& settings)
{
    if (settings.lastFrame >= settings.firstFrame)
        return {settings.firstFrame, settings.lastFrame};
    YTime start(YTime::kInfinite);
    YTime stop(YTime::kMinusInfinite);
    bool keyed = false;
    for (const std::vector<Joint>* joints : {&expected, &actual}) {
        for (const Joint& joint : *joints) {
            if (joint.parent < 0)
                keyed = joint.node->GetSubTreeAnimationInterval(start, stop) || keyed;
        }
    }
    if (!keyed)
        return {0, 0};
    // Keys far apart (a reader that put one at a wild time) would make the
    // range too long to sample: it is cut, and Compare reports the cut.
    const double first = std::floor(start.GetSecondDouble() * settings.frameRate + 1e-9);
    const double last = std::ceil(stop.GetSecondDouble() * settings.frameRate - 1e-9);
    const double low = std::clamp(first, -1e9, 1e9);
    const double high = std::clamp(last, low, low + std::max(settings.maxFrames, 1) - 1);
    return {static_cast<int>(low), static_cast<int>(high)};
}

void CompareMotion(const Joint& e, const Joint& a, std::pair<int, int> frames, const MotionCompareSettings& settings,
                   std::vector<std::string>& out)
{
    Mismatch translation, rotation, scaling;
    for (int frame = frames.first; frame <= frames.second; ++frame) {
        const YTime time(static_cast<int64_t>(
            std::llround(frame / settings.frameRate * static_cast<double>(YTime::kTicksPerSecond))));
        const YMoxXMatrix me = e.node->GetLocalMatrix(time);
        const YMoxXMatrix ma = a.node->GetLocalMatrix(time);
        if (Differ(me.GetT(), ma.GetT(), settings.translationTolerance))
            Note(translation, frame, "expected " + Triple(me.GetT()) + ", got " + Triple(ma.GetT()));
        const double angle = AngleBetween(me, ma);
        if (!(angle <= settings.rotationTolerance))
            Note(rotation, frame,
                 "expected " + Triple(me.GetR()) + ", got " + Triple(ma.GetR()) +
                     Text(" (%.6g degrees apart)", angle, 0, 0));
        if (settings.compareScaling && Differ(me.GetS(), ma.GetS(), settings.scalingTolerance))
            Note(scaling, frame, "expected " + Triple(me.GetS()) + ", got " + Triple(ma.GetS()));
    }
    const std::pair<const char*, const Mismatch*> quantities[] = {
        {"translation", &translation}, {"rotation", &rotation}, {"scaling", &scaling}};
    for (const auto& [what, m] : quantities) {
        if (m->count == 0)
            continue;
        out.push_back("Joint " + e.name + ": " + what + " at frame " + std::to_string(m->frame) +
                      Text(" (%.6g s): ", m->frame / settings.frameRate, 0, 0) + m->detail + "; " +
                      std::to_string(m->count) + (m->count == 1 ? " frame differs" : " frames differ"));
    }
}

std::vector<std::string> Compare(const std::vector<Joint>& expected, const std::vector<Joint>& actual,
                                 const MotionCompareSettings& settings)
{
    std::unordered_map<std::string, size_t> actualByName;
    for (size_t i = actual.size(); i-- > 0;)
        actualByName[actual[i].name] = i; // the first of a name wins
    std::vector<bool> matched(actual.size(), false);
    const std::pair<int, int> frames = FrameRange(expected, actual, settings);
    std::vector<std::string> out;
    if (settings.lastFrame < settings.firstFrame && frames.second - frames.first + 1 >= settings.maxFrames)
        out.push_back("Keys span " + std::to_string(settings.maxFrames) + " frames or more: compared from frame " +
                      std::to_string(frames.first) + " to " + std::to_string(frames.second));
    for (const Joint& e : expected) {
        const auto found = actualByName.find(e.name);
        if (found == actualByName.end() || matched[found->second]) {
            if (!(settings.ignoreEndSites && e.leaf))
                out.push_back("Joint " + e.name + ": missing");
            continue;
        }
        matched[found->second] = true;
        const Joint& a = actual[found->second];
        if (ParentName(expected, e) != ParentName(actual, a))
            out.push_back("Joint " + e.name + ": parent \"" + ParentName(actual, a) + "\", expected \"" +
                          ParentName(expected, e) + "\"");
        CompareMotion(e, a, frames, settings, out);
    }
    for (size_t i = 0; i < actual.size(); ++i) {
        if (!matched[i] && !(settings.ignoreEndSites && actual[i].leaf))
            out.push_back("Joint " + actual[i].name + ": not expected");
    }
    const auto isExpected = [&](const std::string& difference) {
        // An empty text expects nothing (it would hide every difference).
        return std::any_of(settings.expected.begin(), settings.expected.end(), [&](const std::string& text) {
            return !text.empty() && difference.find(text) != std::string::npos;
        });
    };
    out.erase(std::remove_if(out.begin(), out.end(), isExpected), out.end());
    return out;
}

} // namespace

std::vector<std::string> CompareSkeletons(YMoxScene& expected, YMoxScene& actual,
                                          const MotionCompareSettings& settings)
{
    YMoxNode* e = expected.GetRootNode();
    YMoxNode* a = actual.GetRootNode();
    if (!e || !a)
        return {"a scene has no root node"};
    return Compare(CollectJoints(*e, true, settings.ignorePrefix), CollectJoints(*a, true, settings.ignorePrefix),
                   settings);
}

std::vector<std::string> CompareSkeletons(YMoxNode& expected, YMoxNode& actual, const MotionCompareSettings& settings)
{
    return Compare(CollectJoints(expected, false, settings.ignorePrefix),
                   CollectJoints(actual, false, settings.ignorePrefix), settings);
}

} // namespace moxtest
