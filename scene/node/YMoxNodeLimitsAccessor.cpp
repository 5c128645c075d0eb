/*
 * Reads and writes a node's limits by a numeric kind, and derives them from a default pose. Kind
 * finds the limits, PivotNode finds the node that holds the rotation default, axis and order, and
 * a null from either turns a setter into a no-op and a getter into a fallback. SetFromNode passes
 * translation and scaling straight to SetDefault; its rotation step asks ComputeRotationAxis for a
 * bone, turns the node's frame onto it and stores the result as pre- and post-rotation.
 */
#include "scene/node/YMoxNodeLimitsAccessor.h"

#include <cmath>

#include "kernel/YMatrix.h"
#include "kernel/YRotation.h"
#include "scene/YMoxGeometryAccess.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeLimits.h"
#include "scene/node/YMoxPivotSet.h"

namespace {

// The pivot set the accessor maps the rotation vocabulary onto.
constexpr int kPivotSet = ePivotSetPackage;

// What a missing node's pivot set reads as.
const YMoxPivotSet& FreshPivotSet()
{
    static const YMoxPivotSet kFresh;
    return kFresh;
}

YVector4 Zero() { return YVector4(0.0, 0.0, 0.0, 0.0); }

// Leaves w out, so a point with w 1 and a direction with w 0 measure alike: (3, 4, 0, 1) has
// length 5.
double Length3(const YVector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The kinds of children ComputeRotationAxis tells apart, and "other".
enum EChildCategory : int {
    eNoAttribute = 0,
    eMarkerChild = 1,
    eJointChild = 2, // skeleton of any type but root
    eRootChild = 3,  // skeleton root
    eCategoryCount = 4,
    // Equal to eCategoryCount, so the test against the count keeps it from indexing byCategory; a
    // new category needs a value below both.
    eOtherChild = 4,
};

int CategoryOf(const YMoxNode* node)
{
    const YMoxNodeAttribute* attribute = node->GetNodeAttribute();
    if (!attribute)
        return eNoAttribute;
    switch (attribute->GetAttributeType()) {
    case eMoxAttributeMarker:
        return eMarkerChild;
    case eMoxAttributeSkeleton: {
        const auto* skeleton = dynamic_cast<const YMoxSkeleton*>(attribute);
        return skeleton && skeleton->GetSkeletonType() == 0 ? eRootChild : eJointChild;
    }
    default:
        return eOtherChild;
    }
}

// The longest vector offered so far; a vector replaces it only when it is
// strictly longer, so the first of equal ones stays and a zero one is
// never kept.
struct Longest {
    YVector4 vector;
    double length = 0.0;
    bool kept = false;

    void Offer(const YVector4& v, double l)
    {
        // A NaN length fails this test too. The vector has meaning only once kept is true, so
        // callers check kept first.
        if (l > length) {
            vector = v;
            length = l;
            kept = true;
        }
    }
};

// The 3x3 rotation between two frames given by their rows (unit rows
// expected), as Euler XYZ angles: "to" followed by the inverse of "from".
YVector4 EulerBetween(const YMathMatrix& from, const YMathMatrix& to)
{
    YMathMatrix relative;
    MatrixMultiply33(relative, from, to);
    YVector4 angles = Zero();
    return MatrixToEulerXYZ(angles, relative);
}

} // namespace

YMoxNodeLimitsAccessor::YMoxNodeLimitsAccessor(YMoxNodeLimits* limits) : mLimits(limits) {}

YMoxLimits* YMoxNodeLimitsAccessor::Kind(int kind) const
{
    if (!mLimits)
        return nullptr;
    switch (kind) {
    case eTranslation:
        return &mLimits->translation;
    case eRotation:
        return &mLimits->rotation;
    case eScaling:
        return &mLimits->scaling;
    default:
        return nullptr;
    }
}

YMoxNode* YMoxNodeLimitsAccessor::PivotNode() const { return mLimits ? mLimits->GetNode() : nullptr; }

// --- auto, enable, default, minimum and maximum -----------------------------------------------

void YMoxNodeLimitsAccessor::SetAuto(int kind, bool isAuto)
{
    if (!mLimits)
        return;
    switch (kind) {
    case eTranslation:
        mLimits->SetTranslationActive(!isAuto);
        break;
    case eRotation:
        mLimits->SetRotationActive(!isAuto);
        // Going back to automatic leaves the flag as it is.
        if (YMoxNode* node = PivotNode(); node && !isAuto)
            node->SetRotationSpaceForLimitOnly(kPivotSet, true);
        break;
    case eScaling:
        mLimits->SetScalingActive(!isAuto);
        break;
    default:
        break;
    }
}

bool YMoxNodeLimitsAccessor::GetAuto(int kind) const
{
    if (!mLimits)
        return true;
    switch (kind) {
    case eTranslation:
        return !mLimits->GetTranslationActive();
    case eRotation:
        return !mLimits->GetRotationActive();
    case eScaling:
        return !mLimits->GetScalingActive();
    default:
        return true;
    }
}

void YMoxNodeLimitsAccessor::SetEnable(int kind, bool enable)
{
    YMoxLimits* limits = Kind(kind);
    // One switch that is on already counts as enabled: with only the X minimum on, enabling
    // changes nothing and the other five stay off, while disabling clears all six.
    if (!limits || limits->IsAnyEnabled() == enable)
        return;
    limits->SetMinEnable(enable, enable, enable);
    limits->SetMaxEnable(enable, enable, enable);
}

bool YMoxNodeLimitsAccessor::GetEnable(int kind) const
{
    const YMoxLimits* limits = Kind(kind);
    return limits && limits->IsAnyEnabled();
}

void YMoxNodeLimitsAccessor::SetDefault(int kind, const YVector4& value)
{
    // The rotation limits' own minimum and maximum stay untouched here; SetMin and SetMax reach
    // them.
    if (kind == eRotation) {
        if (YMoxNode* node = PivotNode())
            node->SetPreRotation(kPivotSet, value);
        return;
    }
    if (YMoxLimits* limits = Kind(kind)) {
        // Both ends take the value, so a caller with a separate range must call SetMin and SetMax
        // after this, not before.
        limits->SetMin(value);
        limits->SetMax(value);
    }
}

YVector4 YMoxNodeLimitsAccessor::GetDefault(int kind) const
{
    if (kind == eRotation) {
        const YMoxNode* node = PivotNode();
        return node ? node->GetPreRotation(kPivotSet) : FreshPivotSet().preRotation;
    }
    const YMoxLimits* limits = Kind(kind);
    return limits ? limits->GetMin() : Zero();
}

void YMoxNodeLimitsAccessor::SetMin(int kind, const YVector4& value)
{
    if (YMoxLimits* limits = Kind(kind))
        limits->SetMin(value);
}

YVector4 YMoxNodeLimitsAccessor::GetMin(int kind) const
{
    const YMoxLimits* limits = Kind(kind);
    return limits ? limits->GetMin() : Zero();
}

void YMoxNodeLimitsAccessor::SetMax(int kind, const YVector4& value)
{
    if (YMoxLimits* limits = Kind(kind))
        limits->SetMax(value);
}

YVector4 YMoxNodeLimitsAccessor::GetMax(int kind) const
{
    const YMoxLimits* limits = Kind(kind);
    return limits ? limits->GetMax() : Zero();
}

// --- rotation type and axis ---------------------------------------------------------------------

void YMoxNodeLimitsAccessor::SetRotationType(bool euler)
{
    if (YMoxNode* node = PivotNode())
        node->SetRotationOrder(kPivotSet, euler ? eEulerXYZ : eSphericXYZ);
}

bool YMoxNodeLimitsAccessor::GetRotationType() const { return GetRotationClampType() == 0; }

void YMoxNodeLimitsAccessor::SetRotationClampType(int) {}

int YMoxNodeLimitsAccessor::GetRotationClampType() const
{
    int order = FreshPivotSet().rotationOrder;
    if (const YMoxNode* node = PivotNode())
        node->GetRotationOrder(kPivotSet, order);
    return order == eSphericXYZ ? 1 : 0;
}

void YMoxNodeLimitsAccessor::SetRotationAxis(const YVector4& axis)
{
    if (YMoxNode* node = PivotNode())
        node->SetPostRotation(kPivotSet, axis);
}

YVector4 YMoxNodeLimitsAccessor::GetRotationAxis() const
{
    const YMoxNode* node = PivotNode();
    return node ? node->GetPostRotation(kPivotSet) : FreshPivotSet().postRotation;
}

// --- limits from a node's default pose --------------------------------------------------------

void YMoxNodeLimitsAccessor::SetFromNode(YMoxNode* node)
{
    // The pose comes from node, while the results go to mLimits and to the node PivotNode returns;
    // the two need not be the same.
    if (!node || !node->GetParent() || !mLimits)
        return;
    const bool translation = !mLimits->GetTranslationActive();
    const bool rotation = !mLimits->GetRotationActive();
    const bool scaling = !mLimits->GetScalingActive();
    if (!translation && !rotation && !scaling)
        return;
    // Taken by value before any write, so the scaling below still comes from the pose as it was
    // before the translation and rotation were stored.
    const YMoxXMatrix local = node->GetDefaultLocalMatrix();
    if (translation)
        SetDefault(eTranslation, local.GetT());
    if (rotation)
        SetRotationFromNode(node);
    if (scaling) {
        YVector4 lengths = Zero();
        SetDefault(eScaling, MatrixGetScaling(lengths, local));
    }
}

void YMoxNodeLimitsAccessor::SetRotationFromNode(YMoxNode* node)
{
    const YVector4 bone = ComputeRotationAxis(node);
    const double boneLength = Length3(bone);
    const YMoxXMatrix parentGlobal = node->GetParent()->GetDefaultGlobalMatrix();
    const YMoxXMatrix global = node->GetDefaultGlobalMatrix();
    const YVector4 offset = global.GetT() - parentGlobal.GetT();
    const double distance = Length3(offset);

    YMathMatrix frame = global;
    // Scaling is divided out of the rows here and for the parent, because EulerBetween needs unit
    // rows.
    MatrixNormalizeRows(frame, frame);
    YMathMatrix parentFrame = parentGlobal;
    MatrixNormalizeRows(parentFrame, parentFrame);
    // Without a bone this stays the node's own frame, which makes the rotation axis no turn at
    // all.
    YMathMatrix turned = frame;
    if (boneLength > 0.0) {
        YMathVector3 aim;
        MatrixRotateVector(aim, frame, YMathVector3(bone / boneLength));
        YMathVector3 side;
        if (distance > 0.0)
            Vector3Cross(side, YMathVector3(offset / distance), aim);
        // The cross product vanishes when the bone runs along the offset, as in a straight chain;
        // it then gives no plane to build a frame from and the other branch takes over.
        const double sideLength = Vector3Length(side);
        if (sideLength > 0.0) {
            // The frame whose X axis is the bone and whose Z axis stands
            // square to the bone and the offset from the parent.
            Vector3Scale(side, side, 1.0 / sideLength);
            YMathVector3 up;
            // With an offset of (0, 5, 0) and an aim of (1, 0, 0), side is (0, 0, -1) and up is
            // (0, -1, 0), so the rows form a right-handed frame.
            Vector3Cross(up, side, aim);
            for (int c = 0; c < 3; ++c) {
                turned.m[0][c] = aim[c];
                turned.m[1][c] = up[c];
                turned.m[2][c] = side[c];
            }
        } else {
            // The shortest turn of the frame's X axis onto the bone.
            YMathQuaternion q;
            QuaternionFromTwoVectors(q, YMathVector3(frame.m[0][0], frame.m[0][1], frame.m[0][2]), aim);
            YMathMatrix turn;
            QuaternionToMatrix(turn, q);
            MatrixMult33(turned, turn, frame);
        }
    }
    // The default holds the turned frame relative to the parent, and the axis the same frame
    // relative to the node's own. Undoing the axis before the default gives back the node's
    // default orientation, so the two must come from the same turned frame.
    SetDefault(eRotation, EulerBetween(parentFrame, turned));
    SetRotationAxis(EulerBetween(frame, turned));
    // Becomes 0 for a node without a bone, replacing any length set earlier.
    mAxisLength = boneLength;
    SetRotationType(distance > 0.0);
}

YVector4 YMoxNodeLimitsAccessor::ComputeRotationAxis(YMoxNode* node) const
{
    if (!node)
        return GetFarthestControlPoint(node);
    Longest overall;
    Longest byCategory[eCategoryCount];
    for (int i = 0; i < node->GetChildCount(); ++i) {
        YMoxNode* child = node->GetChild(i);
        if (!child)
            continue;
        YVector4 translation = child->GetDefaultLocalMatrix().GetT();
        translation.w = 1.0;
        const double length = Length3(translation);
        overall.Offer(translation, length);
        const int category = CategoryOf(child);
        if (category < eCategoryCount)
            byCategory[category].Offer(translation, length);
    }
    // A near child of the node's own kind beats a farther one of another kind: for a joint with a
    // joint child at distance 3 and a marker at 10, the joint's translation is returned. A node in
    // the "other" category goes straight to the overall longest.
    const int own = CategoryOf(node);
    if (own < eCategoryCount && byCategory[own].kept)
        return byCategory[own].vector;
    if (overall.kept)
        return overall.vector;
    // Reached when no child has a translation longer than zero, as at a leaf.
    return GetFarthestControlPoint(node);
}

YVector4 YMoxNodeLimitsAccessor::GetFarthestControlPoint(YMoxNode* node) const
{
    const YMoxNodeAttribute* geometry = node ? node->GetGeometry() : nullptr;
    const YMoxGeometryAccess& access = GetGeometryAccess();
    int count = 0;
    // The lookup function may be unset, and count matters only when points came back.
    const YVector4* points = geometry && access.controlPoints ? access.controlPoints(geometry, &count) : nullptr;
    if (!points || count <= 0)
        return YVector4(0.0, 0.0, 0.0, 1.0);
    Longest farthest;
    for (int i = 0; i < count; ++i)
        farthest.Offer(points[i], Length3(points[i]));
    return farthest.kept ? farthest.vector : Zero();
}
