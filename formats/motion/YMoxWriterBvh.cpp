/*
 * Turns a node's sub-tree into BVH text in two passes that must keep their order: the hierarchy
 * walk writes the joints from their default pose and records them in mJoints, then every frame
 * goes through that list again, so a row's values line up with the declared channels. BVH has no
 * scaling channel, so a node's scaling is multiplied into the translations below it instead. Write
 * runs between Open and Close, and mRefused carries its outcome to Close, which puts the file in
 * place or drops it.
 */
#include "formats/motion/YMoxWriterBvh.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YBvhFile.h"
#include "kernel/YMatrix.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeLimitsAccessor.h"

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kDegreesToRadians = 0.017453292519943295;

// The transform channels whose keys make a leaf a joint.
constexpr const char* kTransformGroup = "Transform";
// Scaling keys are left out on purpose of the test: a leaf animated in nothing else still counts
// as having no transform keys.
constexpr const char* kTransformChannels[] = {"T", "R"};
constexpr const char* kComponents[] = {"X", "Y", "Z"};

YVector4 Scaled(const YVector4& v, const YVector4& scale)
{
    return YVector4(v.x * scale.x, v.y * scale.y, v.z * scale.z, 1.0);
}

// XYZ angles re-expressed for the channel order Zrotation, Xrotation,
// Yrotation (Y turns first, then X, then Z), as (Y, X, Z) so that a row
// written z, y, x lists them in channel order.
YVector4 ZxyAngles(const YVector4& xyz)
{
    YMathMatrix m;
    MatrixSetRotation(m, xyz.x, xyz.y, xyz.z);
    // The size of the X turn's cosine. Being a root it is never negative, which keeps x within -90
    // to 90 degrees.
    const double c = std::sqrt(m[1][0] * m[1][0] + m[1][1] * m[1][1]);
    double z = 0.0;
    double x = -std::atan2(-m[1][2], c);
    double y;
    if (c > bvh::kGimbalEpsilon) {
        z = -std::atan2(m[1][0], m[1][1]);
        y = -std::atan2(m[0][2], m[2][2]);
    } else {
        // With X at a quarter turn, m[1][0] and m[1][1] both vanish and Y and Z turn about the
        // same axis. Z stays 0 and Y takes the whole remaining turn, read from elements that are
        // still well defined.
        y = -std::atan2(-m[2][0], m[0][0]);
    }
    return YVector4(y * kRadiansToDegrees, x * kRadiansToDegrees, z * kRadiansToDegrees, 0.0);
}

bool HasTransformKeys(YMoxTakeNode* take)
{
    for (const char* channel : kTransformChannels) {
        for (const char* component : kComponents) {
            if (take->IsCurveAnimated(kTransformGroup, channel, component))
                return true;
        }
    }
    return false;
}

} // namespace

YMoxWriterBvh::YMoxWriterBvh(YMoxObjectManager* manager)
    : YMoxWriter(manager)
{
}

YMoxWriterBvh::~YMoxWriterBvh()
{
    if (mFile)
        static_cast<void>(Close());
}

bool YMoxWriterBvh::Open(const char* fileName)
{
    // The earlier file is finished first, so it is put in place unless its write was refused;
    // mRefused may be reset only after that.
    if (mFile)
        static_cast<void>(Close());
    mRefused = false;
    std::unique_ptr<YBvhFile> file(new (std::nothrow) YBvhFile(false));
    // YBvhFile::Open answers true on failure. The null tests come first so that it is not reached
    // without a name or an object.
    if (!fileName || !file || file->Open(fileName, "w")) {
        const char* const path = fileName ? fileName : "";
        // The format's length plus the path's plus the terminator is enough room, because the path
        // replaces its placeholder; the resize below trims the slack.
        std::string text(std::strlen(bvh::kCannotOpen) + std::strlen(path) + 1, '\0');
        const int length = std::snprintf(&text[0], text.size(), bvh::kCannotOpen, path);
        text.resize(length > 0 ? static_cast<size_t>(length) : 0);
        GetError().SetLastError(eFileNotOpened, text.c_str());
        return false;
    }
    mFile = std::move(file);
    return true;
}

bool YMoxWriterBvh::Close()
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    // A refused write leaves the previous file as it was.
    if (mRefused)
        mFile->Abandon();
    // Close answers true on failure and is skipped for an abandoned file, so dropping a refused
    // write counts as success here. The file object goes either way, and a second Close reports
    // that no file is open.
    const bool failed = !mRefused && mFile->Close();
    mFile.reset();
    mRefused = false;
    if (failed) {
        GetError().SetLastErrorID(eFileNotCreated);
        return false;
    }
    return true;
}

bool YMoxWriterBvh::IsOpen() const
{
    return mFile != nullptr;
}

std::unique_ptr<YStreamOptions> YMoxWriterBvh::CreateOptions()
{
    std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
    if (options) {
        static_cast<void>(options->SetOption(YStreamOptionsMotion::eTranslation, 0));
        static_cast<void>(options->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, 0));
        static_cast<void>(options->SetOption(YStreamOptionsMotion::eExportRequireSingleRootNode, 1));
    }
    return options;
}

// The tests run from structure to animation, and the first that matches decides. A leaf with
// siblings is therefore a joint even without keys, and a null node is no end site.
bool YMoxWriterBvh::IsEndSite(YMoxNode* node)
{
    if (!node || node->GetChildCount() > 0)
        return false;
    YMoxNode* const parent = node->GetParent();
    if (parent && parent->GetChildCount() > 1)
        return false;
    const auto* skeleton = static_cast<const YMoxSkeleton*>(node->GetSkeleton());
    if (!skeleton || skeleton->GetSkeletonType() != eMoxSkeletonLimbNode)
        return true;
    YMoxTakeNode* const take = node->GetCurrentTakeNode();
    // Being on the default take means the node has no animation of its own to lose, so a plain
    // offset is enough.
    if (!take || take == node->GetDefaultTakeNode())
        return true;
    if (!HasTransformKeys(take))
        return true;
    // Reached only by an animated limb leaf. The marker counts anywhere in the name, and it gives
    // up the leaf's keys.
    return node->GetNameWithoutPrefix().Find(bvh::kEndSiteMarker) >= 0;
}

bool YMoxWriterBvh::NestsTooDeep(YMoxNode* root)
{
    // The root has depth 0, so a joint at exactly kMaxDepth passes and one a level below it is
    // refused, while an end site at that lower level is still accepted. The explicit stack keeps
    // deep trees off the call stack.
    std::vector<std::pair<YMoxNode*, int>> open{{root, 0}};
    while (!open.empty()) {
        const auto [node, depth] = open.back();
        open.pop_back();
        if (depth > bvh::kMaxDepth && !IsEndSite(node))
            return true;
        for (int i = 0; i < node->GetChildCount(); ++i)
            open.emplace_back(node->GetChild(i), depth + 1);
    }
    return false;
}

bool YMoxWriterBvh::Write(YMoxScene* scene, YStreamOptions* options)
{
    try {
        return WriteScene(scene, options);
    } catch (const std::bad_alloc&) {
        // A file cut short by memory running out is not put in place.
        mRefused = true;
        // The exception skipped the clearing at the end of WriteScene, so it is repeated here;
        // otherwise the borrowed root and options would outlive the call.
        mJoints.clear();
        mScales.clear();
        mRoot = nullptr;
        mOptions = nullptr;
        GetError().SetLastErrorID(eUnidentifiedError);
        return false;
    }
}

bool YMoxWriterBvh::WriteScene(YMoxScene* scene, YStreamOptions* options)
{
    const bool zxy = true;
    bool rotationOnly = true;
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    const bool motionOptions = options && options->IsA(YStreamOptionsMotion::StaticClassId());
    // A target node the options name is the skeleton to write; else the
    // selected node of the scene's chain.
    YMoxNode* const target = motionOptions ? static_cast<YStreamOptionsMotion*>(options)->GetTargetNode() : nullptr;
    mRoot = target ? target : FindSelectedChainNode(scene);
    // Set before the checks so that each early return below leaves the write refused; it is
    // cleared once they have all passed.
    mRefused = true;
    if (!mRoot) {
        GetError().SetLastError(eFileNotCreated, bvh::kNoRoot);
        return false;
    }
    if (!motionOptions) {
        mRoot = nullptr;
        GetError().SetLastErrorID(eOptionsNotSet);
        return false;
    }
    mOptions = static_cast<YStreamOptionsMotion*>(options);
    YString spaces(bvh::kNameSpaces);
    if (!CheckNodeNameSpaces(mRoot, spaces)) {
        static_cast<void>(mOptions->ShowError(spaces.Buffer(), bvh::kWriteButton));
        GetError().SetLastError(eUnidentifiedError, spaces.Buffer());
        mRoot = nullptr;
        mOptions = nullptr;
        return false;
    }
    if (NestsTooDeep(mRoot)) {
        GetError().SetLastError(eUnidentifiedError, bvh::kTooDeep);
        mRoot = nullptr;
        mOptions = nullptr;
        return false;
    }
    mRefused = false;
    mFromGlobal = mOptions->GetOption(YStreamOptionsMotion::eExportFromGlobalPosition) == 1;
    if (mOptions->GetOption(YStreamOptionsMotion::eTranslation) == 1)
        rotationOnly = false;
    // Comes after the checks, so a refusal returns before this change to the scene, and before the
    // hierarchy, so that offsets and frame values are both read from the baked animation.
    mRoot->BakePivotsIntoAnimation();
    WriteHierarchy(rotationOnly, zxy);

    const int frames = mOptions->GetFrameCount();
    YTime time = mOptions->GetStartTime();
    const YTime period = mOptions->GetFramePeriod();
    mFile->WriteMotionHeader(frames, period.GetSecondDouble());
    for (int i = 0; i < frames; ++i) {
        // The conversion to float comes before the multiplication, so large frame numbers can't
        // overflow an int. Four frames report 0, 25, 50 and 75; with no frames the loop, and so
        // the division, is never reached.
        mOptions->Progress(0, bvh::kWritingProgress, static_cast<float>(i) * 100.0f / static_cast<float>(frames));
        mFile->BeginFrame();
        WriteFrameValues(time, rotationOnly, zxy);
        time += period;
        mFile->EndFrame();
    }
    mJoints.clear();
    mScales.clear();
    mRoot = nullptr;
    mOptions = nullptr;
    return true;
}

bool YMoxWriterBvh::OpenJoint(YMoxNode* node, int indent, bool rotationOnly, bool zxy, const YVector4& scale,
                              YVector4& childScale)
{
    // Only the root can be measured globally. Its descendants stay local, since a BVH reader
    // stacks them on their parents.
    const YMoxXMatrix& m =
        node == mRoot && mFromGlobal ? node->GetDefaultGlobalMatrix() : node->GetDefaultLocalMatrix();
    // The scaling gathered above stretches this node's offset and is passed on multiplied by its
    // own: with 2 from above, a translation of 10 goes out as 20, and an own scaling of 3 hands 6
    // to the children.
    const YVector4 translation = Scaled(m.GetT(), scale);
    childScale = Scaled(m.GetS(), scale);
    const double offset[4] = {translation.x, translation.y, translation.z, 1.0};
    // The root is always a joint, whatever it holds.
    if (node != mRoot && IsEndSite(node)) {
        mFile->WriteEndSite(offset, indent);
        return false;
    }
    mFile->WriteJoint(node->GetNameWithoutPrefix().Buffer(), node == mRoot, offset, indent, rotationOnly, zxy);
    return true;
}

void YMoxWriterBvh::WriteGeneratedEndSite(YMoxNode* node, int indent, const YVector4& scale)
{
    YMoxNodeLimitsAccessor limits(&node->GetLimits());
    // Derives the limits from the node's pose before the axis and length are read from them; this
    // alters the node's own limits.
    limits.SetFromNode(node);
    const YVector4 a = limits.GetRotationAxis();
    const double length = limits.GetAxisLength();
    const double ay = a.y * kDegreesToRadians;
    const double az = a.z * kDegreesToRadians;
    // A vector along X of the given length, turned by the Y angle and then the Z angle. With
    // length 5 and no scaling, Z at 90 degrees gives (0, 5, 0) and Y at 90 gives (0, 0, -5). The X
    // angle is not needed, as a turn about the bone itself does not move its tip.
    const double offset[4] = {std::cos(az) * std::cos(ay) * length * scale.x,
                              std::sin(az) * std::cos(ay) * length * scale.y, -std::sin(ay) * length * scale.z, 1.0};
    mFile->WriteEndSite(offset, indent);
}

void YMoxWriterBvh::WriteHierarchy(bool rotationOnly, bool zxy)
{
    // A joint on the way down: its place in mJoints, indent, the scaling
    // its children take and the next child to visit.
    struct Open {
        int joint;
        int indent;
        YVector4 scale;
        int next;
    };
    mJoints.clear();
    std::vector<Open> stack;
    YVector4 childScale;
    if (!OpenJoint(mRoot, 0, rotationOnly, zxy, YVector4(1.0, 1.0, 1.0, 1.0), childScale))
        return;
    mJoints.push_back({mRoot, -1});
    stack.push_back({0, 0, childScale, 0});
    while (!stack.empty()) {
        Open& top = stack.back();
        YMoxNode* const node = mJoints[static_cast<size_t>(top.joint)].node;
        const int count = node->GetChildCount();
        if (top.next < count) {
            // The index advances before the child is opened, so the walk resumes at the next
            // sibling once the child's entry is popped.
            YMoxNode* const child = node->GetChild(top.next++);
            // A copy, because the push below may move the stack's storage and leave top dangling.
            const Open above = top;
            if (OpenJoint(child, above.indent + 1, rotationOnly, zxy, above.scale, childScale)) {
                mJoints.push_back({child, above.joint});
                stack.push_back({static_cast<int>(mJoints.size()) - 1, above.indent + 1, childScale, 0});
            }
            continue;
        }
        // A joint without children still needs an end site to close its branch: a lone root, an
        // animated leaf or a leaf with siblings. An end site that is a real node was already
        // written as a child.
        if (count == 0)
            WriteGeneratedEndSite(node, top.indent + 1, top.scale);
        mFile->WriteJointEnd(top.indent);
        stack.pop_back();
    }
    // Sized here once, so that WriteFrameValues can index it; the values are replaced in every
    // frame.
    mScales.assign(mJoints.size(), YVector4(1.0, 1.0, 1.0, 1.0));
}

void YMoxWriterBvh::WriteFrameValues(YTime time, bool rotationOnly, bool zxy)
{
    // mJoints is in pre-order, so a parent's entry in mScales already belongs to this frame when
    // its children read it. Another order would mix in scaling from the frame before.
    for (size_t i = 0; i < mJoints.size(); ++i) {
        YMoxNode* const node = mJoints[i].node;
        const int parent = mJoints[i].parent;
        const YVector4 scale = parent < 0 ? YVector4(1.0, 1.0, 1.0, 1.0) : mScales[static_cast<size_t>(parent)];
        const YMoxXMatrix& m = node == mRoot && mFromGlobal ? node->GetGlobalMatrix(time) : node->GetLocalMatrix(time);
        const YVector4 translation = Scaled(m.GetT(), scale);
        const YVector4 angles = m.GetR();
        mScales[i] = Scaled(m.GetS(), scale);
        const YVector4 rotation = zxy ? ZxyAngles(angles) : angles;
        const double t[4] = {translation.x, translation.y, translation.z, 1.0};
        const double r[4] = {rotation.x, rotation.y, rotation.z, 0.0};
        // rotationOnly must be the value given to WriteJoint, or the row would hold a different
        // number of values than the channels declared.
        mFile->WriteFrame(node == mRoot, t, r, rotationOnly);
    }
}
