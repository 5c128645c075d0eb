// YMoxNode: the pivot-set accessors, the pivot-aware global matrices and the
// rotation-related node properties.
#include <vector>

#include "kernel/YEditEpoch.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeLimits.h"
#include "scene/node/YMoxNodeProperties.h"
#include "scene/node/YMoxNodeTransformCache.h"

// --- the sets ------------------------------------------------------------------------------

YMoxPivotSet* YMoxNode::PivotSet(int set) { return mProperties ? mProperties->MakePivotSet(set) : nullptr; }

// The cast to const picks the const GetPivotSet, which answers a shared reset set for one not made
// yet. The other overload would make the set and move the edit epoch, so a mere read would
// allocate and turn the cached matrices stale.
const YMoxPivotSet* YMoxNode::PivotSet(int set) const
{
    return mProperties ? static_cast<const YMoxNodeProperties*>(mProperties.get())->GetPivotSet(set) : nullptr;
}

namespace {

// What a bad set index reads as.
const YMoxPivotSet& ResetSet()
{
    // Reached when PivotSet answers null: no property set, or an index outside 0 .. 1. The getters
    // copy fields out of it, so one shared constant serves all nodes.
    static const YMoxPivotSet kReset;
    return kReset;
}

} // namespace

// Setters and getters of one field: a bad index changes nothing and reads
// the reset value; every change moves the edit epoch.
#define Y_MOX_PIVOT_FIELD(Name, field, Type)                                                    \
    void YMoxNode::Set##Name(int set, Type value)                                               \
    {                                                                                           \
        if (YMoxPivotSet* pivots = PivotSet(set)) {                                             \
            pivots->field = value;                                                              \
            yedit::Advance();                                                                   \
        }                                                                                       \
    }
#define Y_MOX_PIVOT_VECTOR(Name, field)                                                         \
    Y_MOX_PIVOT_FIELD(Name, field, const YVector4&)                                             \
    YVector4 YMoxNode::Get##Name(int set) const                                                 \
    {                                                                                           \
        const YMoxPivotSet* pivots = PivotSet(set);                                             \
        return (pivots ? *pivots : ResetSet()).field;                                           \
    }

// SetRotationOffset(0, v), say, makes set 0 when needed, stores v and moves the epoch, even when v
// equals the old value. The cached matrix stays flagged valid; it is the epoch that no longer
// matches in GetPivotGlobalMatrix.
Y_MOX_PIVOT_VECTOR(RotationOffset, rotationOffset)
Y_MOX_PIVOT_VECTOR(RotationPivot, rotationPivot)
Y_MOX_PIVOT_VECTOR(RotationPivotUpdateOffset, rotationPivotUpdateOffset)
Y_MOX_PIVOT_VECTOR(PreRotation, preRotation)
Y_MOX_PIVOT_VECTOR(PostRotation, postRotation)
Y_MOX_PIVOT_VECTOR(ScalingOffset, scalingOffset)
Y_MOX_PIVOT_VECTOR(ScalingPivot, scalingPivot)
Y_MOX_PIVOT_VECTOR(ScalingPivotUpdateOffset, scalingPivotUpdateOffset)
Y_MOX_PIVOT_VECTOR(GeometricTranslation, geometricTranslation)
Y_MOX_PIVOT_VECTOR(GeometricRotation, geometricRotation)
Y_MOX_PIVOT_VECTOR(GeometricScaling, geometricScaling)
Y_MOX_PIVOT_FIELD(PivotSetState, state, int)
Y_MOX_PIVOT_FIELD(RotationOrder, rotationOrder, int)
Y_MOX_PIVOT_FIELD(RotationSpaceForLimitOnly, rotationSpaceForLimitOnly, bool)

#undef Y_MOX_PIVOT_VECTOR
#undef Y_MOX_PIVOT_FIELD

void YMoxNode::GetPivotSetState(int set, int& state) const
{
    const YMoxPivotSet* pivots = PivotSet(set);
    state = (pivots ? *pivots : ResetSet()).state;
}

void YMoxNode::GetRotationOrder(int set, int& order) const
{
    const YMoxPivotSet* pivots = PivotSet(set);
    order = (pivots ? *pivots : ResetSet()).rotationOrder;
}

bool YMoxNode::GetRotationSpaceForLimitOnly(int set) const
{
    const YMoxPivotSet* pivots = PivotSet(set);
    return (pivots ? *pivots : ResetSet()).rotationSpaceForLimitOnly;
}

// Walks the sub-tree with a stack of its own rather than by recursion, so that a deep tree does
// not use up the call stack. A node's set is made if it was not, then cleared.
void YMoxNode::ClearPivotSet(int set)
{
    // The index is the same all the way down, so this one test covers it for the nodes below,
    // whose sets are used untested.
    if (!PivotSet(set))
        return;
    std::vector<YMoxNode*> stack{this};
    while (!stack.empty()) {
        YMoxNode* node = stack.back();
        stack.pop_back();
        node->PivotSet(set)->Clear();
        // Pushed last to first, so that the first child is popped first: children A, B, C are
        // visited in that order, each followed by its own sub-tree.
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (YMoxNode* child = node->GetChild(i))
                stack.push_back(child);
    }
    // Moved once, after the last change: a matrix computed during the walk carries an older epoch
    // and is made again.
    yedit::Advance();
}

void YMoxNode::CopyPivotPropertiesToPivotSet()
{
    mProperties->CopyPivotPropertiesToPivotSet(mLimits.get(), [this]() -> YMoxNodeLimits& { return GetLimits(); });
    // Moved even when the properties were at their defaults and no value was copied; the cost is a
    // recomputation at the next ask.
    yedit::Advance();
}

void YMoxNode::CopyPivotSetToProperties()
{
    // A node without limits writes the values of the shared unmade ones and makes none. The epoch
    // stays put: the pivot matrices come from the sets and the Lcl values, not from the plain
    // properties written here.
    mProperties->CopyPivotSetToProperties(mLimits ? *mLimits : YMoxNodeLimits::Unmade());
}

// --- pivot-aware global matrices --------------------------------------------------------------

void YMoxNode::ComputePivotGlobalMatrix(int set, const YMoxXMatrix& parentGlobal, uint64_t epoch)
{
    // The caller has checked the index and passes the parent's matrix for the same set. Of the
    // set's vectors, just the rotation pivot and offset and the pre- and post-rotation enter the
    // result, and those only while the set is active.
    YMoxPivotSet& own = *PivotSet(set);
    const bool on = own.IsActive();
    YMoxNode* parent = GetParent();

    // The translation, moved by this node's rotation pivot and offset, less
    // the parent's rotation pivot taken back through its post-rotation.
    YVector4 t(0.0, 0.0, 0.0, 0.0);
    GetLclTranslation(t);
    // With translation (5, 0, 0), own pivot (1, 0, 0), own offset zero and an active parent pivot
    // (2, 0, 0) without post-rotation, 5 + 1 - 2 gives (4, 0, 0).
    YMathVector3 moved(t);
    if (on)
        Vector3Add(moved, moved, YMathVector3(own.rotationPivot));
    // The parent's set alone decides this step: a node whose own set is off still has an active
    // parent's pivot taken away.
    if (parent && parent->PivotSet(set)->IsActive()) {
        const YMoxPivotSet& above = *parent->PivotSet(set);
        YMathMatrix undoPost(YMathVector3(above.postRotation));
        // The transpose of a rotation matrix is its inverse, so no general inversion is needed.
        MatrixTranspose33(undoPost, undoPost);
        YMathVector3 pivot;
        MatrixRotateVector(pivot, undoPost, YMathVector3(above.rotationPivot));
        Vector3Sub(moved, moved, pivot);
    }
    if (on)
        Vector3Add(moved, moved, YMathVector3(own.rotationOffset));

    // Scaling, post-rotation, rotation, pre-rotation, translation: the 3x3
    // part is post * rotation * pre with row i scaled by scaling i.
    YVector4 rotation(0.0, 0.0, 0.0, 0.0), scaling(1.0, 1.0, 1.0, 0.0);
    GetLclRotation(rotation);
    GetLclScaling(scaling);
    YMathMatrix block{YMathVector3(rotation)};
    if (on) {
        MatrixMult33(block, YMathMatrix(YMathVector3(own.preRotation)), block);
        MatrixMult33(block, block, YMathMatrix(YMathVector3(own.postRotation)));
    }
    // Scaled after the rotations are joined. Scaling the rows earlier would leave the scaling
    // between two rotation factors, which gives another matrix as soon as the three components
    // differ.
    MatrixScaleRows33(block, block, YMathVector3(scaling));
    MatrixSetTranslation(block, moved);

    LocalToGlobal(own.globalMatrix, parentGlobal, YMoxXMatrix(block));
    own.globalMatrixValid = true;
    // Stamped with the epoch the walk began with, and per set: a current set 0 says nothing about
    // set 1.
    TransformCache().pivotChecked[set] = epoch;
}

void YMoxNode::UpdatePivotGlobalMatrices(int set)
{
    if (!PivotSet(set))
        return;
    // The epoch is taken once, before anything is read: an edit made
    // meanwhile (in another thread) leaves the matrices to be computed again.
    const uint64_t epoch = yedit::Current();
    // This node's parent through its accessor, which may settle the tree
    // above first; every node below takes its parent's matrix just computed,
    // so that the walk never starts over from inside.
    YMoxXMatrix parentGlobal;
    // A top node has no parent and keeps the default matrix, the one GetPivotGlobalMatrix uses as
    // identity.
    if (YMoxNode* parent = GetParent())
        parentGlobal = parent->GetPivotGlobalMatrix(set, false);
    ComputePivotGlobalMatrix(set, parentGlobal, epoch);
    std::vector<YMoxNode*> stack;
    for (int i = GetChildCount() - 1; i >= 0; --i)
        if (YMoxNode* child = GetChild(i))
            stack.push_back(child);
    // A node is pushed only after its parent was computed, so the parent matrix read below already
    // belongs to this walk.
    while (!stack.empty()) {
        YMoxNode* node = stack.back();
        stack.pop_back();
        node->ComputePivotGlobalMatrix(set, node->GetParent()->PivotSet(set)->globalMatrix, epoch);
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (YMoxNode* child = node->GetChild(i))
                stack.push_back(child);
    }
}

const YMoxXMatrix& YMoxNode::GetPivotGlobalMatrix(int set, bool force)
{
    static const YMoxXMatrix kIdentity;
    YMoxPivotSet* pivots = PivotSet(set);
    if (!pivots)
        return kIdentity;
    // A matrix stamped at epoch 7 is stale once any setter has moved the epoch to 8, whichever
    // node was edited. The climb to the top settles the ancestors first, and the walk down stamps
    // the whole tree, so asking a sibling next costs just the comparison.
    if (force || !pivots->globalMatrixValid || TransformCache().pivotChecked[set] != yedit::Current()) {
        YMoxNode* top = this;
        while (YMoxNode* parent = top->GetParent())
            top = parent;
        top->UpdatePivotGlobalMatrices(set);
    }
    // A reference into the set: a later recomputation changes the matrix in place, so a caller who
    // needs the old value must copy it.
    return pivots->globalMatrix;
}

// For a bad index this and the two getters below take their part from the identity matrix, here a
// zero translation.
YVector4 YMoxNode::GetPivotGlobalTranslation(int set, bool force)
{
    YVector4 out(0.0, 0.0, 0.0, 0.0);
    return MatrixGetTranslation(out, GetPivotGlobalMatrix(set, force));
}

YVector4 YMoxNode::GetPivotGlobalRotation(int set, bool force)
{
    YVector4 out(0.0, 0.0, 0.0, 0.0);
    return MatrixGetRotation(out, GetPivotGlobalMatrix(set, force));
}

YVector4 YMoxNode::GetPivotGlobalScaling(int set, bool force)
{
    YVector4 out(0.0, 0.0, 0.0, 0.0);
    return MatrixGetScaling(out, GetPivotGlobalMatrix(set, force));
}

// --- rotation-related node properties ------------------------------------------------------------

void YMoxNode::SetRotationActive(bool active)
{
    // Limits not made yet hold false already.
    if (mLimits || active)
        GetLimits().SetRotationActive(active);
    else
        SetRotationActiveValue(active);
}

bool YMoxNode::GetRotationActive() const { return mProperties->GetRotationActive(); }
// This write can raise value events, unlike the stiffness setter below, which stores silently.
void YMoxNode::SetQuaternionInterpolate(bool on) { mProperties->SetQuaternionInterpolateValue(on); }
bool YMoxNode::GetQuaternionInterpolate() const { return mProperties->GetQuaternionInterpolateValue(); }
void YMoxNode::SetRotationStiffness(const YVector4& stiffness) { mProperties->SetRotationStiffness(stiffness); }
YVector4 YMoxNode::GetRotationStiffness() const { return mProperties->GetRotationStiffness(); }
