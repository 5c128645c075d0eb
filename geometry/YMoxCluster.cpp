/*
 * Keeps the binding of one link node to weighted control points, and copies it from another
 * cluster or a deformer. HandleOf turns a node into a cell and serial, and NodeAt turns that pair
 * back into a node or null, so no node pointer is stored that could dangle. Both kinds of copy
 * start from Reset and then refill the fields. Single pairs enter the index and weight arrays
 * through AddControlPointIndex, which keeps the arrays parallel.
 */
#include "geometry/YMoxCluster.h"

#include "geometry/YMoxDeformer.h"
#include "geometry/YMoxGeometry.h"
#include "object/YPlugRef.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"

void YMoxCluster::Transform::Reset()
{
    translation.Set(0.0, 0.0, 0.0, 1.0);
    rotation.Set(0.0, 0.0, 0.0, 1.0);
    scaling.Set(1.0, 1.0, 1.0, 1.0);
}

YMoxCluster::YMoxCluster() { Reset(); }

// Without this call the holder's list would keep a pointer to a deleted cluster.
YMoxCluster::~YMoxCluster()
{
    if (YMoxGeometry* holder = GetHolder())
        holder->ReleaseCluster(this);
}

void YMoxCluster::Reset()
{
    mLinkCell = nullptr;
    mLinkSerial = 0;
    mLinkName = YString();
    mAssociateCell = nullptr;
    mAssociateSerial = 0;
    mAssociateModelName = YString();
    mUserDataID = YString();
    mUserData = YString();
    mLinkMode = eAdditive;
    mTransform.Reset();
    mLinkTransform.Reset();
    mAssociateTransform.Reset();
    mParentSet = false;
    mParentTransform.Reset();
    // Swapping with an empty temporary also gives the memory back; clear() would keep the
    // capacity.
    std::vector<int>().swap(mIndices);
    std::vector<double>().swap(mWeights);
}

YMoxCluster& YMoxCluster::operator=(const YMoxCluster& other)
{
    // Reset below would wipe the source if both were the same cluster.
    if (&other == this)
        return *this;
    Reset();
    // A cluster read from a file keeps its names until its nodes are found;
    // a link destroyed since keeps its name too.
    YMoxNode* link = other.GetLink();
    // SetLink ignores null, so a missing link stays empty only because Reset ran first. For a live
    // link the copy takes the node's current name: if the node was set as Hip and later renamed
    // Pelvis, the copy's link name is Pelvis while the source still says Hip.
    SetLink(link);
    if (!link)
        mLinkName = other.mLinkName;
    YMoxNode* associate = other.GetAssociateModel();
    SetAssociateModel(associate);
    // An associate model destroyed since it was set leaves no name.
    if (!associate && !other.mAssociateCell)
        mAssociateModelName = other.mAssociateModelName;
    mUserDataID = other.mUserDataID;
    mUserData = other.mUserData;
    mLinkMode = other.mLinkMode;
    mTransform = other.mTransform;
    mLinkTransform = other.mLinkTransform;
    mAssociateTransform = other.mAssociateTransform;
    mParentTransform = other.mParentTransform;
    // The transform above is assigned directly, not through a parent setter, so the flag has to be
    // copied by itself.
    mParentSet = other.mParentSet;
    mIndices = other.mIndices;
    mWeights = other.mWeights;
    return *this;
}

void YMoxCluster::CopyFromDeformer(const YMoxDeformer* deformer)
{
    Reset();
    if (!deformer || deformer->GetDeformerType() != YMoxDeformer::eCluster)
        return;
    mLinkMode = deformer->GetLinkMode();
    SetUserData(deformer->GetUserDataID(), deformer->GetUserData());
    // The deformer's two arrays always have the same length.
    (void)SetControlPoints(deformer->GetControlPointIndices(), deformer->GetControlPointWeights(),
                           deformer->GetControlPointIndicesCount());
    SetTransformMatrix(deformer->GetTransformMatrix());
    SetTransformLinkMatrix(deformer->GetTransformLinkMatrix());
    SetTransformAssociateModelMatrix(deformer->GetTransformAssociateModelMatrix());
    SetTransformParentMatrix(deformer->GetTransformParentMatrix());
    // The parent setter marked the parent present; the deformer says.
    mParentSet = deformer->IsTransformParentSet();
}

YMoxNode* YMoxCluster::NodeAt(const YHandleCell* cell, uint32_t serial)
{
    // A cell holding the serial taken by HandleOf still holds the node set it
    // was taken from, unless the serials wrapped round: the plug's class is
    // checked all the same, so that another plug never reads as a node.
    return YMoxNode::FromPlug(YPlugRef::PlugAt(cell, serial));
}

// The local reference ends with this call; only the cell and serial outlive it. A null node yields
// no cell, which the associate functions read as never set.
void YMoxCluster::HandleOf(YMoxNode* node, YHandleCell*& cell, uint32_t& serial)
{
    const YPlugRef ref(node ? node->GetNodeProperties() : nullptr);
    cell = ref.GetCell();
    serial = ref.GetSerial();
}

// Since null returns early, an existing link can be replaced here but is removed only by Reset.
void YMoxCluster::SetLink(YMoxNode* node)
{
    if (!node)
        return;
    HandleOf(node, mLinkCell, mLinkSerial);
    mLinkName = node->GetName();
}

// Unlike SetLink, null is accepted here and clears both the handle and the name.
void YMoxCluster::SetAssociateModel(YMoxNode* node)
{
    HandleOf(node, mAssociateCell, mAssociateSerial);
    mAssociateModelName = node ? node->GetName() : YString();
}

void YMoxCluster::SetAssociateModelName(const YString& name)
{
    // A cell whose node reads as null marks a destroyed model. If the cell stayed,
    // GetAssociateModelName would overwrite the new name with an empty one. With a live model the
    // cell stays, and the next GetAssociateModelName replaces the name given here with the node's
    // own.
    if (mAssociateCell && !GetAssociateModel())
        HandleOf(nullptr, mAssociateCell, mAssociateSerial);
    mAssociateModelName = name;
}

YString YMoxCluster::GetAssociateModelName()
{
    // No cell means that no model was set, so the name may be one stored ahead of its node and is
    // returned as it is.
    if (!mAssociateCell)
        return mAssociateModelName;
    if (const YMoxNode* node = GetAssociateModel())
        mAssociateModelName = node->GetName();
    else
        mAssociateModelName = YString();
    return mAssociateModelName;
}

void YMoxCluster::SetUserData(const YString& id, const YString& data)
{
    mUserDataID = id;
    mUserData = data;
}

// An empty result can mean either a different ID or matching data that is itself empty.
YString YMoxCluster::GetUserDataByID(const YString& id) const
{
    return mUserDataID.CompareNoCase(id) == 0 ? mUserData : YString();
}

// The flag tells a parent transform that was given from the default one; storing default values
// through a parent setter still raises it.
void YMoxCluster::SetTransformParentTranslation(YVector4 v)
{
    mParentSet = true;
    mParentTransform.translation = v;
}

void YMoxCluster::SetTransformParentRotation(YVector4 v)
{
    mParentSet = true;
    mParentTransform.rotation = v;
}

void YMoxCluster::SetTransformParentScaling(YVector4 v)
{
    mParentSet = true;
    mParentTransform.scaling = v;
}

void YMoxCluster::SetTransformParentMatrix(const YMoxXMatrix& matrix)
{
    mParentSet = true;
    Split(mParentTransform, matrix);
}

void YMoxCluster::Split(Transform& transform, const YMoxXMatrix& matrix)
{
    transform.rotation = matrix.GetR();
    transform.translation = matrix.GetT();
    transform.scaling = matrix.GetS();
}

// The matrix is built anew on each call, so it reflects vector setters called since the last one.
YMoxXMatrix YMoxCluster::Compose(const Transform& transform)
{
    return YMoxXMatrix(transform.translation, transform.rotation, transform.scaling);
}

// A refused index drops its weight as well, so position i in both arrays still belongs to the same
// pair. There is no upper check on the index here.
void YMoxCluster::AddControlPointIndex(int index, double weight)
{
    if (index < 0)
        return;
    mIndices.push_back(index);
    mWeights.push_back(weight);
}

// Indices 4, -1, 7 with weights 0.5, 0.3, 0.2 leave 4, 7 and 0.5, 0.2, and the result is still
// true, so the stored count can be lower than the one passed.
bool YMoxCluster::SetControlPoints(const int* indices, const double* weights, int count)
{
    // A count of 0 passes even with null arrays and empties the cluster. A negative count must
    // stop here, as the cast to size_t below would make it huge.
    if (count < 0 || (count > 0 && (!indices || !weights)))
        return false;
    // The old pairs go before the new ones are read, so the arguments must not point into this
    // cluster's own arrays.
    mIndices.clear();
    mWeights.clear();
    mIndices.reserve(static_cast<size_t>(count));
    mWeights.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        AddControlPointIndex(indices[i], weights[i]);
    return true;
}
