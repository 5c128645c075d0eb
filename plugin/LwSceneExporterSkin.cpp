// The export's skins: one cluster per deforming bone of the object that
// owns an object's bones, linked to the bone's node and holding the control
// points the bone pulls with their weights, and one remainder cluster linked
// to the mesh's own node for the weight no bone takes.
//
// The weights follow the host's bone rules: a bone pulls a point by its
// strength over 1 + the falloff power of the point's distance from the
// bone's rest segment; a bone with a limited range pulls only within its
// outer limit, fully within its inner limit; a weight map scales a bone's
// pull or, for a bone driven by its map only, replaces it.
#include "plugin/LwSceneExporter.h"

#include <algorithm>
#include <unordered_set>

#include "geometry/YMoxCluster.h"
#include "geometry/YMoxGeometry.h"
#include "kernel/YMatrix.h"
#include "plugin/LwMessages.h"
#include "plugin/LwObjectManager.h"
#include "plugin/LwSkinMath.h"
#include "scene/attributes/YMoxNodeAttribute.h"

namespace {

// The falloff type when the bones' own cannot be found.
constexpr int kLwDefaultFalloffType = 5;
// The host's weight-map type code.
constexpr uint32_t kLwWeightMapType = LwFourCode('W', 'G', 'H', 'T');
// The warning about a bone driven by a weight map it does not name, around
// the bone's name.
constexpr char kWeightMapMissingBefore[] = "Bones ";
constexpr char kWeightMapMissingAfter[] = " is weight map driven only, but can't find Weight map";

struct SkinBone {
    LwItemId item;
    LwNode* node;
    LwBoneRecord* record;
};

// What one deforming bone brings to the weights.
struct SkinDeformer {
    const SkinBone* bone;
    double strength;             // S: strength, times the rest length when asked
    LwVertexMapId map = nullptr; // the bone's weight map in the mesh, or null
};

// Per control point, over the deforming bones.
struct PointSums {
    double range = 0.0;   // limited-range factors
    double full = 0.0;    // weights of limited bones whose factor is 1
    double partial = 0.0; // weights of limited bones whose factor is below 1
    double plain = 0.0;   // weights of bones without limited range
};

bool IsSkinned(const YMoxNodeAttribute* attribute)
{
    if (!attribute)
        return false;
    const int type = attribute->GetAttributeType();
    return type == eMoxAttributeMesh || type == eMoxAttributeNurb || type == eMoxAttributePatch;
}

YMathVector3 ToVector(const double v[3]) { return {v[0], v[1], v[2]}; }

void SetNeutralTransform(YMoxCluster& cluster)
{
    cluster.SetTransformTranslation(YVector4(0.0, 0.0, 0.0, 1.0));
    cluster.SetTransformRotation(YVector4(0.0, 0.0, 0.0, 1.0));
    cluster.SetTransformScaling(YVector4(1.0, 1.0, 1.0, 1.0));
}

// The mesh-info record the weight maps are read through: the one whose
// points the mesh was built from (the plain mesh, else the frozen one the
// walk takes for a subdivided object), recognised by its point count. It is
// taken when the first weight map is looked up, and released when done.
class SkinMeshRecord {
public:
    SkinMeshRecord(LwObjectInfoFuncs* objectInfo, LwItemId item, size_t pointCount)
        : mObjectInfo(objectInfo), mItem(item), mPointCount(pointCount)
    {
    }
    ~SkinMeshRecord() { Release(); }
    SkinMeshRecord(const SkinMeshRecord&) = delete;
    SkinMeshRecord& operator=(const SkinMeshRecord&) = delete;

    LwVertexMapId WeightMap(const char* name)
    {
        if (!name || !*name)
            return nullptr;
        Take();
        return mMesh ? mMesh->vertexMapLookup(mMesh, kLwWeightMapType, name) : nullptr;
    }
    void Select(LwVertexMapId map) const
    {
        if (mMesh)
            mMesh->vertexMapSelect(mMesh, map);
    }
    // The selected map's value at the point; 0 when it has none.
    double Value(LwPointId point) const
    {
        float value[16] = {}; // a weight map has one value; room for more
        if (!mMesh || !point || !mMesh->pointValue(mMesh, point, value))
            return 0.0;
        return value[0];
    }

private:
    void Take()
    {
        if (mTaken || !mObjectInfo || !mObjectInfo->meshInfo)
            return;
        mTaken = true;
        for (int frozen = 0; frozen <= 1 && !mMesh; ++frozen) {
            mMesh = mObjectInfo->meshInfo(mItem, frozen);
            if (mMesh && !(mMesh->pointCount && mMesh->vertexMapLookup && mMesh->vertexMapSelect &&
                           mMesh->pointValue && static_cast<size_t>(mMesh->pointCount(mMesh)) == mPointCount))
                Release();
        }
    }
    void Release()
    {
        if (mMesh && mMesh->destroy)
            mMesh->destroy(mMesh);
        mMesh = nullptr;
    }

    LwObjectInfoFuncs* mObjectInfo; // borrowed: the host's
    LwItemId mItem;
    size_t mPointCount;
    bool mTaken = false;
    LwMeshInfo* mMesh = nullptr;
};

// Step 5.1: the four sums of every control point.
std::vector<PointSums> SumPoints(const YMoxGeometry& geometry, const std::vector<SkinDeformer>& deformers,
                                 int falloff)
{
    const int count = geometry.GetControlPointsCount();
    const YVector4* points = geometry.GetControlPoints();
    std::vector<PointSums> sums(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const YMathVector3 p(points[i]);
        PointSums& sum = sums[static_cast<size_t>(i)];
        for (const SkinDeformer& deformer : deformers) {
            const LwBoneRecord& bone = *deformer.bone->record;
            const double d = LwPointSegmentDistance(bone.segmentStart, bone.segmentEnd, p);
            const double f = LwFalloffPower(d, falloff) + 1.0;
            if (bone.boneFlags & kLwBoneLimited) {
                const double r = LwLimitedRangeFactor(d, bone.innerLimit, bone.outerLimit);
                sum.range += r;
                (r == 1.0 ? sum.full : sum.partial) += deformer.strength * r / f;
            } else {
                sum.plain += deformer.strength / f;
            }
        }
    }
    return sums;
}

// Step 5.2 for one bone and one point, before its weight map.
double RuleWeight(const SkinDeformer& deformer, const PointSums& sum, const YMathVector3& p, int falloff)
{
    const LwBoneRecord& bone = *deformer.bone->record;
    const double d = LwPointSegmentDistance(bone.segmentStart, bone.segmentEnd, p);
    const double f = LwFalloffPower(d, falloff) + 1.0;
    if (bone.boneFlags & kLwBoneLimited) {
        const double r = LwLimitedRangeFactor(d, bone.innerLimit, bone.outerLimit);
        if (sum.full > 0.0)
            return r == 1.0 ? (deformer.strength * r / f) / sum.full : 0.0;
        if (sum.partial > 0.0) {
            const double w = (deformer.strength * r / f) / sum.partial;
            return sum.plain == 0.0 ? w * sum.range : w;
        }
        return 0.0;
    }
    if (sum.plain > 0.0 && sum.range < 1.0)
        return (deformer.strength / f) / sum.plain * (1.0 - sum.range);
    return 0.0;
}


// Step 4.3 for one deforming bone: its cluster, linked to the bone's node
// with the bone's rest transform, and its rest segment. Null when memory
// runs out or the geometry refuses the cluster.
YMoxCluster* MakeBoneCluster(YMoxObjectManager& manager, YMoxGeometry& geometry, const SkinBone& bone)
{
    LwBoneRecord& record = *bone.record;
    const YMathMatrix& accumulated = record.accumulatedRestMatrix;
    YMoxCluster* cluster = manager.CreateCluster();
    if (!cluster)
        return nullptr;
    cluster->Reset();
    cluster->SetLink(bone.node);
    cluster->SetLinkMode(0);
    YVector4 value(0.0, 0.0, 0.0, 1.0);
    cluster->SetTransformLinkTranslation(MatrixGetTranslation(value, accumulated));
    cluster->SetTransformLinkRotation(MatrixGetRotation(value, accumulated));
    cluster->SetTransformLinkScaling(MatrixGetScaling(value, accumulated));
    SetNeutralTransform(*cluster);
    if (geometry.AddCluster(cluster) < 0) {
        static_cast<void>(manager.DestroyCluster(cluster));
        return nullptr;
    }
    // The bone lies along its X axis, the matrix's first row.
    record.segmentStart = YVector4(accumulated[3][0], accumulated[3][1], accumulated[3][2], 1.0);
    record.segmentEnd = YVector4(accumulated[3][0] + record.restLength * accumulated[0][0],
                                 accumulated[3][1] + record.restLength * accumulated[0][1],
                                 accumulated[3][2] + record.restLength * accumulated[0][2], 1.0);
    record.cluster = cluster;
    return cluster;
}

// Step 5: the weights of every control point, into the bones' clusters and
// the remainder cluster.
class SkinWeights {
public:
    SkinWeights(LwBoneInfoFuncs* boneInfo, LwMessageFuncs* messages, std::unordered_set<const LwNode*>& warned)
        : mBoneInfo(boneInfo), mMessages(messages), mWarned(warned)
    {
    }

    // False when the remainder cluster cannot be made.
    [[nodiscard]] bool Run(YMoxObjectManager& manager, LwNode& node, YMoxGeometry& geometry,
                           std::vector<SkinDeformer>& deformers, SkinMeshRecord& mesh, int falloff);

private:
    void FindWeightMap(SkinDeformer& deformer, SkinMeshRecord& mesh);
    void AddBoneWeights(const SkinDeformer& deformer, const LwNode& node, const YMoxGeometry& geometry,
                        const std::vector<PointSums>& sums, const SkinMeshRecord& mesh, int falloff) const;
    [[nodiscard]] bool AddRemainder(YMoxObjectManager& manager, LwNode& node, YMoxGeometry& geometry,
                                    const std::vector<PointSums>& sums) const;

    LwBoneInfoFuncs* mBoneInfo; // borrowed: the host's
    LwMessageFuncs* mMessages;  // borrowed: the host's
    std::unordered_set<const LwNode*>& mWarned;
};

bool SkinWeights::Run(YMoxObjectManager& manager, LwNode& node, YMoxGeometry& geometry,
                      std::vector<SkinDeformer>& deformers, SkinMeshRecord& mesh, int falloff)
{
    for (SkinDeformer& deformer : deformers)
        FindWeightMap(deformer, mesh);
    const std::vector<PointSums> sums = SumPoints(geometry, deformers, falloff);
    for (const SkinDeformer& deformer : deformers)
        AddBoneWeights(deformer, node, geometry, sums, mesh, falloff);
    return AddRemainder(manager, node, geometry, sums);
}

void SkinWeights::FindWeightMap(SkinDeformer& deformer, SkinMeshRecord& mesh)
{
    const char* name = mBoneInfo && mBoneInfo->weightMap ? mBoneInfo->weightMap(deformer.bone->item) : nullptr;
    if (name && *name) {
        deformer.map = mesh.WeightMap(name);
        return;
    }
    LwNode* boneNode = deformer.bone->node;
    // Once per bone and export: the bone's every point would repeat it.
    if (!(deformer.bone->record->boneFlags & kLwBoneWeightMapOnly) || !mWarned.insert(boneNode).second)
        return;
    YString boneName(boneNode->GetName());
    LwStripClassPrefix(boneName);
    YString text(kWeightMapMissingBefore);
    text += boneName;
    text += kWeightMapMissingAfter;
    if (mMessages && mMessages->warning)
        mMessages->warning(kLwExportTitle, text.Buffer());
}

void SkinWeights::AddBoneWeights(const SkinDeformer& deformer, const LwNode& node, const YMoxGeometry& geometry,
                                 const std::vector<PointSums>& sums, const SkinMeshRecord& mesh, int falloff) const
{
    const bool mapOnly = (deformer.bone->record->boneFlags & kLwBoneWeightMapOnly) != 0;
    if (deformer.map)
        mesh.Select(deformer.map);
    const std::vector<LwPointId>& pointIds = node.PointIds();
    const YVector4* points = geometry.GetControlPoints();
    YMoxCluster& cluster = *deformer.bone->record->cluster;
    const int count = geometry.GetControlPointsCount();
    for (int i = 0; i < count; ++i) {
        double w = RuleWeight(deformer, sums[static_cast<size_t>(i)], YMathVector3(points[i]), falloff);
        if (deformer.map) {
            const size_t at = static_cast<size_t>(i);
            const double m = at < pointIds.size() ? mesh.Value(pointIds[at]) : 0.0;
            w = mapOnly ? m : w * m;
        }
        if (w > 0.0)
            cluster.AddControlPointIndex(i, w);
    }
}

bool SkinWeights::AddRemainder(YMoxObjectManager& manager, LwNode& node, YMoxGeometry& geometry,
                               const std::vector<PointSums>& sums) const
{
    YMoxCluster* remainder = nullptr;
    const int count = geometry.GetControlPointsCount();
    for (int i = 0; i < count; ++i) {
        const PointSums& sum = sums[static_cast<size_t>(i)];
        if (!(sum.plain == 0.0 && sum.range < 1.0))
            continue;
        if (!remainder) {
            remainder = manager.CreateCluster();
            if (!remainder)
                return false;
            remainder->Reset();
            remainder->SetLink(&node);
            remainder->SetLinkMode(0);
            SetNeutralTransform(*remainder);
            remainder->SetTransformLinkTranslation(YVector4(0.0, 0.0, 0.0, 1.0));
            remainder->SetTransformLinkRotation(YVector4(0.0, 0.0, 0.0, 1.0));
            remainder->SetTransformLinkScaling(YVector4(1.0, 1.0, 1.0, 1.0));
            if (geometry.AddCluster(remainder) < 0) {
                static_cast<void>(manager.DestroyCluster(remainder));
                return false;
            }
        }
        remainder->AddControlPointIndex(i, 1.0 - sum.range);
    }
    return true;
}

} // namespace

int LwSceneExporter::ExportSkin(LwNode* node)
{
    if (!node)
        return 0;
    YMoxNodeAttribute* attribute = node->GetNodeAttribute();
    if (!IsSkinned(attribute))
        return 1;
    if (!mItemInfo || !mObjectInfo || !mManager) {
        mError.SetLastError(0, "The skin export needs the host's item and object services.");
        return 0;
    }
    YMoxGeometry& geometry = *static_cast<YMoxGeometry*>(attribute);
    const LwItemId item = node->GetItemId();
    LwItemId owner = mObjectInfo->boneSource ? mObjectInfo->boneSource(item) : kLwNoItem;
    if (owner == kLwNoItem)
        owner = item;

    // The owner's bones in host order, as far as each was exported, with
    // their rest matrices. A host that names a bone twice ends the list.
    std::vector<SkinBone> bones;
    std::unordered_set<LwItemId> seen;
    for (LwItemId bone = mItemInfo->first(kLwItemBone, owner); bone != kLwNoItem && seen.insert(bone).second;
         bone = mItemInfo->next(bone)) {
        LwNode* boneNode = FindBoneNode(bone);
        if (!boneNode)
            break;
        LwBoneRecord* record = boneNode->GetKindRecord();
        if (!record) {
            mError.SetLastError(0, YString("The bone node \"") + boneNode->GetName() + "\" has no bone values.");
            return 0;
        }
        MatrixSetIdentity(record->restMatrix);
        MatrixSetTR(record->restMatrix, ToVector(record->restPosition), ToVector(record->restRotation));
        bones.push_back({bone, boneNode, record});
    }

    // An object without bones needs no falloff: nothing pulls its points.
    int falloff = kLwDefaultFalloffType;
    if (owner == item) {
        if (!bones.empty())
            falloff = bones.front().record->falloffType;
    } else if (const int found = GetBoneFalloffType(owner)) {
        falloff = found;
    }

    // Rest transforms in the owner's space, the segments and the clusters.
    YMathMatrix ownerMatrix;
    LwNode* ownerNode = FindObjectNode(owner);
    if (ownerNode)
        AccumulateRestMatrix(ownerNode, ownerMatrix);
    std::vector<SkinDeformer> deformers;
    deformers.reserve(bones.size());
    for (const SkinBone& bone : bones) {
        LwBoneRecord& record = *bone.record;
        MatrixSetIdentity(record.accumulatedRestMatrix);
        AccumulateRestMatrix(bone.node, record.accumulatedRestMatrix);
        if (ownerNode)
            MatrixInverseMult(record.accumulatedRestMatrix, ownerMatrix, record.accumulatedRestMatrix);
        if (!(record.boneFlags & kLwBoneDeforms))
            continue;
        if (!MakeBoneCluster(*mManager, geometry, bone)) {
            mError.SetLastError(0, "Out of memory making a skin cluster.");
            return 0;
        }
        const bool byLength = (record.boneFlags & kLwBoneStrengthByLength) != 0;
        deformers.push_back({&bone, byLength ? record.strength * record.restLength : record.strength});
    }

    SkinMeshRecord mesh(mObjectInfo, item, node->PointIds().size());
    SkinWeights weights(mBoneInfo, mMessages, mWeightMapWarned);
    if (!weights.Run(*mManager, *node, geometry, deformers, mesh, falloff)) {
        mError.SetLastError(0, "Out of memory making the remainder skin cluster.");
        return 0;
    }
    return 1;
}

// Child first: a bone's rest transform, then its parent's, up to the root.
void LwSceneExporter::AccumulateRestMatrix(LwNode* node, YMathMatrix& matrix) const
{
    for (LwNode* at = node; at; at = dynamic_cast<LwNode*>(at->GetParent())) {
        if (at->GetItemKind() == kLwItemBone && at->GetKindRecord())
            MatrixMultAffine(matrix, at->GetKindRecord()->restMatrix, matrix);
        if (at->GetParent() == mRootNode)
            break;
    }
}

// Depth first, the item before its children, each child's subtree before
// the next child. An item met twice (a host that loops) is not entered again.
int LwSceneExporter::GetBoneFalloffType(LwItemId item) const
{
    if (!mItemInfo || !mBoneInfo || item == kLwNoItem)
        return 0;
    std::vector<LwItemId> pending{item};
    std::unordered_set<LwItemId> seen{item};
    while (!pending.empty()) {
        const LwItemId at = pending.back();
        pending.pop_back();
        if (mItemInfo->type(at) == kLwItemBone)
            return mBoneInfo->falloff ? mBoneInfo->falloff(at) : 0;
        std::vector<LwItemId> children;
        for (LwItemId child = mItemInfo->firstChild(at); child != kLwNoItem && seen.insert(child).second;
             child = mItemInfo->nextChild(at, child))
            children.push_back(child);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return 0;
}
