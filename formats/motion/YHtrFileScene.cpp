// YHtrFile: the skeleton nodes, their limits, the frame blocks, the
// rotation-offset pass and the rest pose.
//
// Segment trees come from files written by others: every walk here runs
// over the parent links resolved once (parents before children in
// mWalkOrder), never by recursion, and a link that closes a cycle is
// refused before any node is linked.
#include "formats/motion/YHtrFile.h"

#include <algorithm>
#include <cstring>

#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMotionKeyCleanUp.h"
#include "geometry/YMoxPose.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YRotation.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeLimitsAccessor.h"

namespace {

// Room for keys grows by doubling from this many, never past the count the
// caller asked for, so that a frame count from the header sizes nothing the
// file does not fill.
constexpr int kFirstKeyRoom = 64;

// Rotation limits of every segment node, degrees.
const YVector4 kRotationMin(-180.0, -150.0, -150.0, 0.0);
const YVector4 kRotationMax(180.0, 150.0, 150.0, 0.0);
// Rotation clamp type of every segment node.
constexpr int kRotationClampType = 1;
// The pose type CreatePose takes for a rest pose (1 makes a bind pose).
constexpr int kRestPoseType = 0;

YMoxNode* MakeSkeletonNode(YMoxObjectManager* manager, const char* name)
{
    YMoxNode* node = manager->CreateNode(name);
    YMoxSkeleton* skeleton = node ? manager->CreateSkeleton() : nullptr;
    if (!skeleton)
        return nullptr;
    node->SetNodeAttribute(skeleton);
    skeleton->SetSkeletonType(eMoxSkeletonLimbNode);
    return node;
}

YVector4 Euler(const YMathMatrix& rotation)
{
    YVector4 angles(0.0, 0.0, 0.0, 0.0);
    MatrixToEulerXYZ(angles, rotation);
    return angles;
}

} // namespace

// --- nodes -------------------------------------------------------------------------------

int YHtrFile::LinkParents()
{
    int root = -1;
    for (int i = 0; i < GetSegmentCount(); ++i) {
        YHtrSegment& segment = mSegments[static_cast<size_t>(i)];
        const YString& parentName = segment.mParentName;
        segment.mParent =
            FindSegmentIndex(std::string_view(parentName.Buffer(), static_cast<size_t>(parentName.GetLen())));
        if (segment.mParent >= 0)
            continue;
        if (root >= 0) {
            Error("Segments %.255s and %.255s both have no parent",
                  mSegments[static_cast<size_t>(root)].mName.Buffer(), segment.mName.Buffer());
            return -1;
        }
        root = i;
    }
    if (root < 0)
        Error("No segment without parent");
    return root;
}

bool YHtrFile::LinkSegments()
{
    const int root = LinkParents();
    if (root < 0)
        return false;
    // Children listed by parent (a counting sort), then walked from the
    // root breadth first: a segment the walk never reaches hangs in a cycle.
    const size_t count = mSegments.size();
    mChildStart.assign(count + 1, 0);
    for (const YHtrSegment& segment : mSegments)
        if (segment.mParent >= 0)
            ++mChildStart[static_cast<size_t>(segment.mParent) + 1];
    for (size_t i = 0; i < count; ++i)
        mChildStart[i + 1] += mChildStart[i];
    mChildren.assign(count, 0);
    std::vector<int> fill(mChildStart.begin(), mChildStart.end() - 1);
    for (size_t i = 0; i < count; ++i)
        if (const int parent = mSegments[i].mParent; parent >= 0)
            mChildren[static_cast<size_t>(fill[static_cast<size_t>(parent)]++)] = static_cast<int>(i);
    mWalkOrder.clear();
    mWalkOrder.reserve(count);
    mWalkOrder.push_back(root);
    for (size_t next = 0; next < mWalkOrder.size(); ++next) {
        const size_t parent = static_cast<size_t>(mWalkOrder[next]);
        mWalkOrder.insert(mWalkOrder.end(), mChildren.begin() + mChildStart[parent],
                          mChildren.begin() + mChildStart[parent + 1]);
    }
    if (mWalkOrder.size() == count)
        return true;
    std::vector<bool> reached(count, false);
    for (const int i : mWalkOrder)
        reached[static_cast<size_t>(i)] = true;
    const size_t first = static_cast<size_t>(std::find(reached.begin(), reached.end(), false) - reached.begin());
    Error("The parents of segment %.255s close a cycle", mSegments[first].mName.Buffer());
    mWalkOrder.clear();
    return false;
}

bool YHtrFile::MakeSegmentNode(YMoxObjectManager* manager, YHtrSegment& segment, const char* takeName)
{
    YMoxNode* node = MakeSkeletonNode(manager, segment.mName.Buffer());
    if (!node)
        return false;
    segment.mNode = node;
    node->SetLclTranslation(YVector4(segment.mBaseTranslation.x, segment.mBaseTranslation.y,
                                     segment.mBaseTranslation.z, 0.0));
    node->SetLclRotation(Euler(segment.mBaseRotation));
    node->SetLclScaling(YVector4(1.0, 1.0, 1.0, 0.0));
    static_cast<void>(node->AddTakeNode(takeName));
    if (!node->SetCurrentTakeNodeByName(takeName))
        return false;
    YMoxTakeNode* take = node->GetCurrentTakeNode();
    if (!take)
        return false;
    YFCurve* const curves[YHtrSegment::kCurveCount] = {
        take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
        take->GetRotationX(),    take->GetRotationY(),    take->GetRotationZ(),
        take->GetScalingX(),     take->GetScalingY(),     take->GetScalingZ()};
    std::copy(std::begin(curves), std::end(curves), segment.mCurves);
    return std::find(std::begin(curves), std::end(curves), nullptr) == std::end(curves);
}

bool YHtrFile::AttachNodes(YMoxNode* skeletonParent)
{
    for (YHtrSegment& segment : mSegments) {
        YMoxNode* parent = segment.mParent >= 0 ? mSegments[static_cast<size_t>(segment.mParent)].mNode
                                                : skeletonParent;
        if (!parent || !parent->AddChild(segment.mNode))
            return false;
    }
    return true;
}

void YHtrFile::SetSegmentLimits(YHtrSegment& segment)
{
    // mRestInverse holds the transposed rotation of the node's default
    // global matrix (AttachNodes' caller filled it); G is its transpose.
    YMathMatrix global;
    MatrixTranspose33(global, segment.mRestInverse);
    YMathMatrix bone;
    MatrixMult33(bone, global, mBoneAxisRotation);
    const YVector4 q = Euler(bone);

    YMoxNodeLimitsAccessor limits(&segment.mNode->GetLimits());
    limits.SetAuto(YMoxNodeLimitsAccessor::eTranslation, false);
    limits.SetAuto(YMoxNodeLimitsAccessor::eRotation, false);
    YVector4 translation(0.0, 0.0, 0.0, 0.0);
    limits.SetDefault(YMoxNodeLimitsAccessor::eTranslation, segment.mNode->GetLclTranslation(translation));
    limits.SetDefault(YMoxNodeLimitsAccessor::eRotation, q);
    limits.SetRotationAxis(q);
    limits.SetAxisLength(segment.mLength);
    limits.SetRotationType(false);
    limits.SetRotationClampType(kRotationClampType);
    limits.SetMin(YMoxNodeLimitsAccessor::eRotation, kRotationMin);
    limits.SetMax(YMoxNodeLimitsAccessor::eRotation, kRotationMax);
}

bool YHtrFile::AddEndNode(YMoxObjectManager* manager, YHtrSegment& segment)
{
    YString name = segment.mName;
    name += htrfmt::kEndNodeSuffix;
    YMoxNode* end = MakeSkeletonNode(manager, name.Buffer());
    if (!end || !segment.mNode->AddChild(end))
        return false;
    YVector4 along(0.0, 0.0, 0.0, 0.0);
    (&along.x)[mBoneLengthAxis] = segment.mLength;
    SetEndNodeLimits(end, along);
    return true;
}

void YHtrFile::SetEndNodeLimits(YMoxNode* end, const YVector4& translation)
{
    YMoxNodeLimitsAccessor limits(&end->GetLimits());
    limits.SetAuto(YMoxNodeLimitsAccessor::eTranslation, false);
    limits.SetAuto(YMoxNodeLimitsAccessor::eRotation, false);
    limits.SetEnable(YMoxNodeLimitsAccessor::eTranslation, true);
    end->SetLclTranslation(translation);
    limits.SetDefault(YMoxNodeLimitsAccessor::eTranslation, translation);
    limits.SetAxisLength(0.0);
}

bool YHtrFile::BuildNodes(YMoxObjectManager* manager, YMoxNode* skeletonParent, const char* takeName,
                          YStreamOptions*)
{
    if (!manager || !skeletonParent || !takeName)
        return false;
    return YRunGuarded(
        [&] {
            if (!LinkSegments())
                return false;
            mNodeIndex.clear();
            for (int i = 0; i < GetSegmentCount(); ++i) {
                YHtrSegment& segment = mSegments[static_cast<size_t>(i)];
                if (!MakeSegmentNode(manager, segment, takeName))
                    return false;
                mNodeIndex.emplace(segment.mNode, i);
            }
            if (!AttachNodes(skeletonParent))
                return false;
            // Every default global matrix first, with no edit in between, so
            // that each node's is computed once (parents first by the
            // node's own walk); the limits and end nodes edit the nodes.
            for (YHtrSegment& segment : mSegments) {
                YMathMatrix global;
                MatrixNormalizeRows(global, segment.mNode->GetDefaultGlobalMatrix());
                MatrixSetIdentity(segment.mRestInverse);
                MatrixTranspose33(segment.mRestInverse, global);
            }
            for (YHtrSegment& segment : mSegments) {
                SetSegmentLimits(segment);
                if (segment.mNode->GetChildCount() == 0 && !AddEndNode(manager, segment))
                    return false;
            }
            return true;
        },
        [this](const char*) { Error("File is corrupted"); });
}

// --- frames -------------------------------------------------------------------------------

bool YHtrFile::ReadBlockKeys(YHtrSegment& segment, int keyCount, YTime start, YTime period)
{
    int room = 0;
    for (int j = 0; j < keyCount; ++j) {
        if (j >= room) {
            room = static_cast<int>(std::min<int64_t>(keyCount, std::max<int64_t>(kFirstKeyRoom, 2 * int64_t(room))));
            if (!segment.ReserveKeys(room)) {
                segment.SetKeyCount(j);
                Error("File is corrupted");
                return false;
            }
        }
        if (!NextLine()) {
            segment.SetKeyCount(j);
            Error("Unexpected end of file");
            return false;
        }
        if (!ReadFrames(&segment, j, start + period * static_cast<int64_t>(j))) {
            segment.SetKeyCount(j);
            return false;
        }
    }
    segment.SetKeyCount(keyCount);
    return true;
}

bool YHtrFile::ReadBlock(int block, int keyCount, YTime start, YTime period)
{
    if (block > 0 && !NextLine()) {
        Error("Unexpected end of file");
        return false;
    }
    YHtrSegment* segment = ReadFrameSection();
    if (!segment || !ReadBlockKeys(*segment, keyCount, start, period))
        return false;
    // The lines the options leave out.
    for (int64_t skipped = keyCount; skipped < mFrameCount; ++skipped) {
        if (!NextLine()) {
            Error("Unexpected end of file");
            return false;
        }
    }
    return true;
}

void YHtrFile::PlaceEndNodes()
{
    // Each leaf's end node lies along the leaf's rotation axis, now that
    // the keys measure the leaf's frame without its rest rotation.
    for (size_t i = 0; i < mSegments.size(); ++i) {
        YHtrSegment& segment = mSegments[i];
        if (mChildStart[i] != mChildStart[i + 1] || segment.mNode->GetChildCount() == 0)
            continue;
        YMoxNodeLimitsAccessor limits(&segment.mNode->GetLimits());
        const YVector4 axis = limits.GetRotationAxis();
        YMathMatrix rotation;
        MatrixSetRotation(rotation, axis.x, axis.y, axis.z);
        SetEndNodeLimits(segment.mNode->GetChild(0),
                         YVector4(rotation.m[0][0] * segment.mLength, rotation.m[0][1] * segment.mLength,
                                  rotation.m[0][2] * segment.mLength, 0.0));
    }
}

void YHtrFile::MinimizeRotationOffset(int keyCount)
{
    const size_t count = mWalkOrder.size();
    // Per segment, for the frame in hand: its global transform as the file
    // describes it (X3) and the same with the rest rotation taken out (X2).
    // Parents come first in mWalkOrder, so each finds its parent's ready.
    std::vector<YMathMatrix> described(count);
    std::vector<YMathMatrix> restless(count);
    const YMathMatrix identity;
    for (YHtrSegment& segment : mSegments)
        for (YFCurve* curve : segment.mCurves)
            curve->BeginKeyChanges();
    for (int k = 0; k < keyCount; ++k) {
        for (const int i : mWalkOrder) {
            YHtrSegment& segment = mSegments[static_cast<size_t>(i)];
            YFCurve* const* curves = segment.mCurves;
            const int parent = segment.mParent;
            const YMathMatrix& a = parent >= 0 ? described[static_cast<size_t>(parent)] : identity;
            const YMathMatrix& b = parent >= 0 ? restless[static_cast<size_t>(parent)] : identity;
            YMathMatrix local;
            MatrixSetTR(local,
                        YMathVector3(curves[YHtrSegment::eTX]->KeyGetValue(k), curves[YHtrSegment::eTY]->KeyGetValue(k),
                                     curves[YHtrSegment::eTZ]->KeyGetValue(k)),
                        YMathVector3(curves[YHtrSegment::eRX]->KeyGetValue(k), curves[YHtrSegment::eRY]->KeyGetValue(k),
                                     curves[YHtrSegment::eRZ]->KeyGetValue(k)));
            YMathMatrix& x3 = described[static_cast<size_t>(i)];
            YMathMatrix& x2 = restless[static_cast<size_t>(i)];
            // X3 = local then A; X2 = rest inverse then X3; X1 = X2 relative
            // to B, the parent's new global transform.
            MatrixMultAffine(x3, a, local);
            MatrixMultAffine(x2, x3, segment.mRestInverse);
            YMathMatrix x1;
            MatrixInverseMult(x1, b, x2);
            YVector4 rotation(0.0, 0.0, 0.0, 0.0);
            MatrixGetRotation(rotation, x1);
            const double values[6] = {x1.m[3][0], x1.m[3][1], x1.m[3][2], rotation.x, rotation.y, rotation.z};
            for (int c = 0; c < 6; ++c)
                curves[YHtrSegment::eTX + c]->GetKey(k).SetValue(static_cast<float>(values[c]));
        }
    }
    for (YHtrSegment& segment : mSegments)
        for (YFCurve* curve : segment.mCurves)
            curve->EndKeyChanges();
    PlaceEndNodes();
}

void YHtrFile::CleanUpKeys()
{
    for (YHtrSegment& segment : mSegments) {
        YFCurve** curves = segment.mCurves;
        FilterImportedRotation(curves[YHtrSegment::eRX], curves[YHtrSegment::eRY], curves[YHtrSegment::eRZ]);
        ReduceImportedKeys(curves + YHtrSegment::eTX, 3);
        ReduceImportedKeys(curves + YHtrSegment::eRX, 3);
    }
}

bool YHtrFile::ReadAnimation(YStreamOptionsMotion* options, YMoxNode*)
{
    if (!options || mDataType != htrfmt::kDataTypeIndexHtrs)
        return false;
    // The keys go to the nodes BuildNodes made for these very records.
    for (const YHtrSegment& segment : mSegments)
        if (!segment.mNode)
            return false;
    if (options->GetFrameCount() > mFrameCount)
        options->SetFrameCount(mFrameCount);
    const int keyCount = options->GetFrameCount();
    const YTime start = options->GetStartTime();
    const YTime period = options->GetFramePeriod();
    return YRunGuarded(
        [&] {
            const int64_t blocks = GetSegmentCount();
            for (int64_t i = 0; i < blocks; ++i) {
                options->Progress(0, nullptr, static_cast<float>(100 * i / blocks));
                if (!ReadBlock(static_cast<int>(i), keyCount, start, period))
                    return false;
            }
            // A block given twice leaves another segment without one.
            for (const YHtrSegment& segment : mSegments) {
                if (segment.mCurves[YHtrSegment::eTX]->KeyGetCount() != keyCount) {
                    Error("No frames for segment %.255s", segment.mName.Buffer());
                    return false;
                }
            }
            if (mMinimizeRotationOffset && keyCount > 0)
                MinimizeRotationOffset(keyCount);
            CleanUpKeys();
            return true;
        },
        [this](const char*) { Error("File is corrupted"); });
}

// --- rest pose -------------------------------------------------------------------------------

bool YHtrFile::BuildRestPose(YMoxObjectManager* manager, YMoxScene* scene, const char* name)
{
    if (!manager || !scene || !name)
        return false;
    YString poseName(name);
    poseName += htrfmt::kRestPoseSuffix;
    YMoxPose* pose = manager->CreatePose(poseName.Buffer(), kRestPoseType);
    if (!pose)
        return false;
    for (const YHtrSegment& segment : mSegments) {
        const YXMatrix matrix(YVector4(segment.mBaseTranslation.x, segment.mBaseTranslation.y,
                                       segment.mBaseTranslation.z, 0.0),
                              Euler(segment.mBaseRotation), YVector4(1.0, 1.0, 1.0, 0.0));
        // Entries name the nodes as the scene does, so that a lookup by a
        // node's name finds them.
        const YString entry = segment.mNode ? segment.mNode->GetName() : segment.mName;
        if (pose->Add(entry.Buffer(), matrix, true) == -1)
            return false;
    }
    return scene->AddPose(pose);
}

YMoxPose* YHtrFile::FindRestPose(YMoxScene* scene, const char* name)
{
    if (!scene || !name)
        return nullptr;
    // Pose names carry the pose prefix in place of the one the given name
    // may have: the parts after the prefixes are compared.
    YString wanted(name);
    wanted += htrfmt::kRestPoseSuffix;
    const char* rest = GetPrefixedNameRest(wanted.Buffer());
    for (int i = 0; i < scene->GetPoseCount(); ++i) {
        YMoxPose* pose = scene->GetPose(i);
        if (pose && std::strcmp(GetPrefixedNameRest(pose->GetName().Buffer()), rest) == 0)
            return pose;
    }
    return nullptr;
}
