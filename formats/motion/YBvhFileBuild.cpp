/*
 * Turns the parsed joint records into scene nodes and then into keyed curves. BuildNodes walks
 * mJoints once, and BuildNode leaves each record its node and the six curves of its take.
 * BuildAnimation reads the rows and passes them through KeyRow to the same records, which key
 * those curves. Nodes therefore come before keys, and the current line must still be the last one
 * of the motion header when the rows begin.
 */
#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YBvhFile.h"
#include "kernel/YMatrix.h"
#include "kernel/YRotation.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeLimitsAccessor.h"

// The BVH file's nodes and keys (the reading side of YBvhFile).

namespace {

// Rotation limits of a joint with a bone: not enabled, only shown.
const YVector4 kRotationMin(-180.0, -150.0, -150.0, 0.0);
const YVector4 kRotationMax(180.0, 150.0, 150.0, 0.0);
// A quaternion whose w is smaller than this turns X onto -X.
constexpr double kOppositeEpsilon = 1e-9;
// "RClampType" of a joint with a bone.
constexpr int kRotationClampType = 1;

// The node name of a record: its own, or "<joint>_End" for an end site
// ("_End2", "_End3", ... for later ones under the same joint, so that our
// own duplicate check does not refuse the file).
std::string NodeName(YBvhJoint& joint)
{
    if (!joint.mIsEndSite || !joint.mParent)
        return joint.mName.Buffer();
    // The count lives in the parent record and goes up with each call, so a name is asked for once
    // per end site. Under "Hand" the first call gives "Hand_End" and the second "Hand_End2".
    const int ordinal = ++joint.mParent->mEndSitesNamed;
    std::string name = joint.mParent->mName.Buffer();
    name += bvh::kEndNodeSuffix;
    if (ordinal > 1)
        name += std::to_string(ordinal);
    return name;
}

YVector4 Vector(const double v[4])
{
    return YVector4(v[0], v[1], v[2], v[3]);
}

} // namespace

bool YBvhFile::BuildNodes(YMoxObjectManager* manager, YMoxNode* parent, const char* takeName)
{
    if (!manager || !parent)
        return false;
    for (YBvhJoint& joint : mJoints) {
        // Pre-order guarantees that the parent's mNode is already set here; only the root hangs
        // below the caller's node.
        YMoxNode* const above = joint.mParent ? joint.mParent->mNode : parent;
        if (!BuildNode(manager, above, joint, NodeName(joint).c_str(), takeName))
            return Fail("cannot make the node of joint \"%s\"", NameOf(&joint));
    }
    return true;
}

bool YBvhFile::BuildNode(YMoxObjectManager* manager, YMoxNode* parent, YBvhJoint& joint, const char* name,
                         const char* takeName)
{
    YMoxNode* const node = manager->CreateNode(name);
    YMoxSkeleton* const skeleton = manager->CreateSkeleton();
    if (!node || !skeleton)
        return false;
    skeleton->SetSkeletonType(eMoxSkeletonLimbNode);
    node->SetNodeAttribute(skeleton);
    joint.mNode = node;
    // The root's offset is not its default translation.
    for (int axis = 0; axis < 3; ++axis)
        joint.mTranslation[axis] = joint.mParent ? joint.mOffset[axis] : 0.0;
    joint.mTranslation[3] = 1.0;
    if (!parent || !parent->AddChild(node))
        return false;
    node->SetLclTranslation(Vector(joint.mTranslation));
    node->SetLclRotation(YVector4(joint.mRotation[0], joint.mRotation[1], joint.mRotation[2], 0.0));
    // The answer is dropped because the checks below decide: the take must become current and must
    // be there to give its curves.
    static_cast<void>(node->AddTakeNode(takeName));
    if (!node->SetCurrentTakeNodeByName(takeName))
        return false;
    YMoxTakeNode* const take = node->GetCurrentTakeNode();
    if (!take)
        return false;
    // The record keeps these pointers for BeginKeys, SetKeys and EndKeys, which pass over a null
    // curve.
    joint.mTranslationCurves[0] = take->GetTranslationX();
    joint.mTranslationCurves[1] = take->GetTranslationY();
    joint.mTranslationCurves[2] = take->GetTranslationZ();
    joint.mRotationCurves[0] = take->GetRotationX();
    joint.mRotationCurves[1] = take->GetRotationY();
    joint.mRotationCurves[2] = take->GetRotationZ();
    if (joint.mParent)
        SetLimits(joint);
    return true;
}

void YBvhFile::SetLimits(YBvhJoint& joint)
{
    YMoxNodeLimitsAccessor limits(&joint.mNode->GetLimits());
    limits.SetAuto(YMoxNodeLimitsAccessor::eTranslation, false);
    limits.SetDefault(YMoxNodeLimitsAccessor::eTranslation, Vector(joint.mOffset));
    if (joint.mIsEndSite) {
        limits.SetAuto(YMoxNodeLimitsAccessor::eRotation, false);
        limits.SetAxisLength(0.0);
        return;
    }
    // Only a single child gives the bone one direction; with none or several the joint keeps just
    // the translation settings made above.
    if (joint.mChildren.size() != 1)
        return;
    const double* bone = joint.mChildren.front()->mOffset;
    const double length = std::sqrt(bone[0] * bone[0] + bone[1] * bone[1] + bone[2] * bone[2]);
    // Written as a negation so that a length that is not a number is refused along with zero,
    // before the divisions below.
    if (!(length > 0.0))
        return;
    const YMathVector3 direction(bone[0] / length, bone[1] / length, bone[2] / length);
    YMathQuaternion turn;
    // The limit axis is the rotation that carries X onto the bone, taken as Euler angles. A child
    // offset of (0, 5, 0) has length 5 and direction (0, 1, 0), which is a quarter turn about Z.
    QuaternionFromXAxisTo(turn, direction);
    // A bone along -X: a half turn about Z.
    if (std::fabs(turn.w) < kOppositeEpsilon)
        turn.Set(0.0, 0.0, 1.0, 0.0);
    YMathMatrix matrix;
    QuaternionToMatrix(matrix, turn);
    YMathVector3 angles;
    MatrixToEulerXYZ(angles, matrix);
    const YVector4 axis(angles, 0.0);
    limits.SetAuto(YMoxNodeLimitsAccessor::eRotation, false);
    limits.SetDefault(YMoxNodeLimitsAccessor::eRotation, axis);
    limits.SetRotationAxis(axis);
    limits.SetAxisLength(length);
    limits.SetRotationType(false);
    limits.SetRotationClampType(kRotationClampType);
    limits.SetMin(YMoxNodeLimitsAccessor::eRotation, kRotationMin);
    limits.SetMax(YMoxNodeLimitsAccessor::eRotation, kRotationMax);
}

bool YBvhFile::BuildAnimation(YStreamOptionsMotion* options)
{
    if (!options)
        return false;
    if (options->GetFrameCount() > mFrameCount)
        options->SetFrameCount(mFrameCount);
    // Taken after the lowering above, so options asking for 100 frames of a 60 frame file give 60.
    // At zero the loop is skipped, and with it the division by frames.
    const int frames = options->GetFrameCount();
    YTime time = options->GetStartTime();
    const YTime period = options->GetFramePeriod();
    // One element more than the row needs, so the array is not empty even when no joint has
    // channels.
    std::unique_ptr<double[]> row(new (std::nothrow) double[static_cast<size_t>(mChannelTotal) + 1]);
    if (!row)
        return Fail("no memory for a row of %d values", mChannelTotal);
    for (YBvhJoint& joint : mJoints) {
        if (!joint.mIsEndSite)
            joint.BeginKeys();
    }
    int keyed = 0;
    bool result = true;
    while (keyed < frames) {
        options->Progress(0, nullptr, 100.0f * static_cast<float>(keyed) / static_cast<float>(frames));
        // A line refused for its length also looks like the end of the file here, hence the pass
        // through RefuseLongLine.
        if (!NextLine()) {
            result = RefuseLongLine(Fail("the file ends after %d of its %d rows", keyed, frames));
            break;
        }
        // The whole row is read before any of it is keyed, so a bad value leaves no joint with a
        // key for this row.
        if (!ReadValues(row.get(), mChannelTotal)) {
            result = false;
            break;
        }
        // A failure here can come after some joints were keyed. As keyed is not raised, EndKeys
        // cuts that partial row off again.
        if (!KeyRow(row.get(), keyed, time)) {
            result = Fail("no memory for the keys of row %d", keyed + 1);
            break;
        }
        ++keyed;
        // Row n lies at the start time plus n periods, the first row at the start time itself.
        time += period;
    }
    // The curves keep the rows keyed whole.
    for (YBvhJoint& joint : mJoints) {
        if (!joint.mIsEndSite)
            joint.EndKeys(keyed);
    }
    return result;
}

bool YBvhFile::KeyRow(const double* values, int index, YTime time)
{
    for (YBvhJoint& joint : mJoints) {
        if (joint.mIsEndSite)
            continue;
        // Each joint takes its values from the front of what is left of the row, so mJoints must
        // stay in the file's order. A root with six channels uses values 0 to 5, and a next joint
        // with three uses 6 to 8. End sites use none.
        joint.SetFromChannels(values);
        values += joint.mChannelCount;
        if (!joint.SetKeys(index, time))
            return false;
    }
    return true;
}
