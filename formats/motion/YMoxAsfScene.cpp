/*
 * Builds a tree of YAsfBone records into skeleton nodes with translation and rotation curves, and
 * makes or relinks such a tree from nodes. On the way into the scene, the axis matrices come
 * first, then the bind pose, the removal of bones without channels, the curves and their frames,
 * and last the nodes, which take the curves away from the bones. On the way out, FromScene derives
 * bones from a node tree, while MatchNodes links an existing tree to nodes by name. Subtree passes
 * use explicit stacks, so a long chain of bones costs heap and not call depth.
 */
#include "formats/motion/YMoxAsfScene.h"

#include <cmath>
#include <utility>

#include "animation/YFCurveNode.h"
#include "formats/motion/YMotionKeyCleanUp.h"
#include "kernel/YRotation.h"
#include "object/YMoxPropertyHandler.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeLimitsAccessor.h"

Y_CLASS_IMPLEMENT(YMoxAsfScene, YObject)

namespace {

// Red, green and blue for X, Y and Z, indexed by axis in CreateCurves.
const float kCurveColors[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

// Row vector v (x, y, z) times the rotation part of m; w 1.
YVector4 Rotate(const YVector4& v, const YMathMatrix& m)
{
    YMathVector3 out;
    MatrixRotateVector(out, m, YMathVector3(v));
    return YVector4(out, 1.0);
}

// "a first, then b": the stored product a * b of two rotations.
YMathMatrix Then(const YMathMatrix& a, const YMathMatrix& b)
{
    // MatrixMult33 gets the later rotation first, so the swap here lets callers chain in reading
    // order: Then(Then(p, a), b) turns by p, then a, then b.
    YMathMatrix out;
    MatrixMult33(out, b, a);
    return out;
}

// Stands in for the inverse of an axis matrix. That holds only for a pure rotation, so scaling
// must never get into mAxisMatrix.
YMathMatrix Transposed(const YMathMatrix& m)
{
    YMathMatrix out;
    MatrixTranspose33(out, m);
    return out;
}

YVector4 EulerXyz(const YMathMatrix& m)
{
    YVector4 out(0, 0, 0, 0);
    MatrixToEulerXYZ(out, m);
    return out;
}

YMathMatrix Rotation(const YVector4& euler)
{
    YMathMatrix out;
    MatrixSetRotation(out, euler.x, euler.y, euler.z);
    return out;
}

// Relies on eTx, eTy and eTz being consecutive and in this order; AddFrame also uses code - eTx as
// the component index.
bool IsTranslationDof(int code) { return code >= YAsfBone::eTx && code <= YAsfBone::eTz; }
// The rotation codes run the other way, eRz lowest and eRx highest, so RotationAxis maps them one
// by one and not by subtraction.
bool IsRotationDof(int code) { return code >= YAsfBone::eRz && code <= YAsfBone::eRx; }

// Axis (0 X, 1 Y, 2 Z) of a rotation channel.
int RotationAxis(int code) { return code == YAsfBone::eRx ? 0 : (code == YAsfBone::eRy ? 1 : 2); }

// Every bone of the subtree, parents before children (pre-order).
std::vector<YAsfBone*> PreOrder(YAsfBone* top)
{
    // The result is a snapshot of raw pointers: a caller may change the bones while walking it,
    // but must not delete any of them.
    std::vector<YAsfBone*> order;
    std::vector<YAsfBone*> stack{top};
    while (!stack.empty()) {
        YAsfBone* bone = stack.back();
        stack.pop_back();
        order.push_back(bone);
        // Pushed last to first, so that the first child is popped next: with children A and B, A's
        // whole subtree comes out before B.
        for (auto it = bone->mChildren.rbegin(); it != bone->mChildren.rend(); ++it)
            stack.push_back(it->get());
    }
    return order;
}

// The channel node named below node's "Transform"; null without one.
YFCurveNode* TransformChannel(YFCurveNode* root, const char* name)
{
    YFCurveNode* transform = root ? root->Find("Transform") : nullptr;
    if (!transform)
        return nullptr;
    const int index = transform->FindChildByName(name);
    return index >= 0 ? transform->GetChild(index) : nullptr;
}

// A missing channel counts as one without keys, so IsStaticLeaf sees a bone that was never linked
// as unanimated.
int KeysIn(const YFCurveNode* node) { return node ? node->KeyGetCount(true) : 0; }

} // namespace

// --- YAsfBone: records and tree ---------------------------------------------------

YAsfBone::YAsfBone() = default;

YAsfBone::YAsfBone(const char* name)
    : mName(name ? name : "")
{
}

YAsfBone::~YAsfBone()
{
    // Deletes the deepest last bone first, walking back up through the
    // parent links it sets on the way down: no recursion and no memory
    // needed, also while memory is running out. Empty places (left by a
    // read that stopped half way) are passed over.
    YAsfBone* bone = this;
    for (;;) {
        while (!bone->mChildren.empty() && !bone->mChildren.back())
            bone->mChildren.pop_back();
        if (!bone->mChildren.empty()) {
            YAsfBone* child = bone->mChildren.back().get();
            child->mParent = bone;
            bone = child;
            continue;
        }
        if (bone == this)
            break;
        // Must be read before pop_back, which frees bone. The nested destructor finds no children
        // and bone == this, so it ends at once and the nesting stays one level deep.
        YAsfBone* parent = bone->mParent;
        parent->mChildren.pop_back(); // deletes bone, which has no children left
        bone = parent;
    }
}

// Searches this bone and its subtree in pre-order; among duplicate names the first one met wins.
YAsfBone* YAsfBone::FindByName(const char* name)
{
    if (!name)
        return nullptr;
    std::vector<YAsfBone*> stack{this};
    while (!stack.empty()) {
        YAsfBone* bone = stack.back();
        stack.pop_back();
        if (bone->mName == name)
            return bone;
        for (auto it = bone->mChildren.rbegin(); it != bone->mChildren.rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

// Climbs from bone through the parent links, so the cost is bone's depth and not the size of this
// subtree. A null bone gives false.
bool YAsfBone::IsSelfOrAncestorOf(const YAsfBone* bone) const
{
    for (; bone; bone = bone->mParent) {
        if (bone == this)
            return true;
    }
    return false;
}

YAsfBone* YAsfBone::AddChild(std::unique_ptr<YAsfBone> bone)
{
    // A bone without children can only close a cycle by being this one, so
    // building a chain costs no walk up the tree.
    if (!bone || bone.get() == this || (!bone->mChildren.empty() && bone->IsSelfOrAncestorOf(this)))
        return nullptr;
    bone->mParent = this;
    mChildren.push_back(std::move(bone));
    // The pointer stays valid while siblings are added: a growing vector moves the owning
    // pointers, not the bones.
    return mChildren.back().get();
}

// Looks at direct children only. Ownership goes to the caller and the remaining children keep
// their order.
std::unique_ptr<YAsfBone> YAsfBone::RemoveChild(YAsfBone* bone)
{
    for (auto it = mChildren.begin(); it != mChildren.end(); ++it) {
        if (it->get() == bone) {
            // Moved out before the erase, which would otherwise delete the bone.
            std::unique_ptr<YAsfBone> taken = std::move(*it);
            mChildren.erase(it);
            taken->mParent = nullptr;
            return taken;
        }
    }
    return nullptr;
}

// The order of the calls matters: AddFrame takes its values in this order and multiplies the
// rotations in it. Duplicates are accepted; a full list or any other code is refused and leaves
// the list as it was.
bool YAsfBone::AddDof(int code)
{
    if (mDofCount >= kMaxDof || !(IsTranslationDof(code) || IsRotationDof(code)))
        return false;
    mDof[mDofCount++] = code;
    return true;
}

bool YAsfBone::HasTranslationDof() const
{
    for (int i = 0; i < mDofCount; ++i) {
        if (IsTranslationDof(mDof[i]))
            return true;
    }
    return false;
}

bool YAsfBone::HasRotationDof() const
{
    for (int i = 0; i < mDofCount; ++i) {
        if (IsRotationDof(mDof[i]))
            return true;
    }
    return false;
}

// ComputeBindPose and AddFrame use the two matrices as they stand, so a change of mAxis or
// mRotationOrder reaches them only after this has run again.
void YAsfBone::ComputeAxisMatrix()
{
    mAxisMatrix = YMathMatrix();
    EulerToMatrixByOrder(mAxisMatrix, mAxis.x, mAxis.y, mAxis.z, mRotationOrder);
    mAxisInverse = Transposed(mAxisMatrix);
}

// --- YAsfBone: whole-subtree passes ----------------------------------------------------

void YAsfBone::ComputeBindPose()
{
    // Parents must come first, because each child copies the mPosition its parent received earlier
    // in this same loop.
    for (YAsfBone* bone : PreOrder(this)) {
        YAsfBone* parent = bone->mParent;
        // Without a parent there is no direction and length to follow: mPosition is kept as given
        // and the bone's own axes are its rest rotation.
        if (!parent) {
            bone->mBindTranslation = bone->mPosition;
            bone->mBindRotation = EulerXyz(bone->mAxisMatrix);
            continue;
        }
        // The vector from the bone's start to its tip, in axes common to the whole skeleton.
        // Direction (0, 1, 0) and length 2 give (0, 2, 0), which becomes the mOffset of each
        // child.
        bone->mPosition = bone->mDirection * bone->mLength;
        bone->mPosition.w = 1.0;
        bone->mOffset = parent->mPosition;
        bone->mParentAxis = parent->mAxisMatrix;
        bone->mParentAxisInverse = parent->mAxisInverse;
        // Node values are relative to the parent, so the parent's axes are undone in both. If bone
        // and parent are both turned 90 degrees about Z, the rest rotation is 0.
        bone->mBindTranslation = Rotate(bone->mOffset, bone->mParentAxisInverse);
        bone->mBindRotation = EulerXyz(Then(bone->mAxisMatrix, bone->mParentAxisInverse));
    }
}

namespace {

// Closes the empty places a pass left among a bone's children, keeping the
// others in order: one sweep, however many were taken.
void CloseEmptyPlaces(std::vector<std::unique_ptr<YAsfBone>>& children)
{
    size_t kept = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        if (!children[i])
            continue;
        if (kept != i)
            children[kept] = std::move(children[i]);
        ++kept;
    }
    // Cuts off the emptied tail: {A, empty, B, empty} has become {A, B, empty, empty} with kept at
    // 2.
    children.resize(kept);
}

// Scaling keys do not count here: a leaf with nothing but those is still static. The channel links
// must be set beforehand by FindTransformNodes.
bool IsStaticLeaf(const YAsfBone& bone)
{
    return bone.mChildren.empty() && bone.mLength == 0.0 && KeysIn(bone.mTranslationNode) == 0 &&
           KeysIn(bone.mRotationNode) == 0;
}

} // namespace

// Runs between ComputeBindPose, whose offsets and parent axes it combines, and the first AddFrame,
// which uses the combined ones. The bone it is called on stays even without channels, since bones
// are only ever taken from their parent.
void YAsfBone::RemoveDoflessBones()
{
    // Post-order: a bone's children are settled before the bone itself is
    // looked at from its parent.
    std::vector<std::pair<YAsfBone*, bool>> stack{{this, false}};
    std::vector<std::unique_ptr<YAsfBone>> hoisted;
    while (!stack.empty()) {
        auto [bone, visited] = stack.back();
        stack.pop_back();
        if (!visited) {
            // Goes back under its children, so that it is popped a second time after all of them
            // have been settled.
            stack.push_back({bone, true});
            for (auto& child : bone->mChildren)
                stack.push_back({child.get(), false});
            continue;
        }
        // Children without channels, from the last to the first, hand
        // theirs (from the last to the first) to the bone, after its other
        // children.
        hoisted.clear();
        for (size_t i = bone->mChildren.size(); i-- > 0;) {
            YAsfBone* emptied = bone->mChildren[i].get();
            if (emptied->mDofCount > 0)
                continue;
            // These children all have channels: those without were already dissolved when the
            // emptied bone had its own turn. A run of several such bones therefore collapses one
            // level at a time.
            for (size_t j = emptied->mChildren.size(); j-- > 0;) {
                YAsfBone* child = emptied->mChildren[j].get();
                child->mParentAxis = emptied->mParentAxis;
                child->mParentAxisInverse = emptied->mParentAxisInverse;
                // Both offsets are in the common axes, so they simply add: 2 up to the emptied
                // bone and 3 beyond it put the child 5 from its new parent.
                child->mOffset += emptied->mOffset;
                child->mOffset.w = 1.0;
                child->mBindTranslation = Rotate(child->mOffset, child->mParentAxisInverse);
                hoisted.push_back(std::move(emptied->mChildren[j]));
                hoisted.back()->mParent = bone;
            }
            emptied->mChildren.clear();
            bone->mChildren[i].reset();
        }
        CloseEmptyPlaces(bone->mChildren);
        // With children P (holding a, b), K and Q (holding c, d), where P and Q have no channels,
        // the result is K, d, c, b, a.
        for (std::unique_ptr<YAsfBone>& child : hoisted)
            bone->mChildren.push_back(std::move(child));
    }
}

// Takes one layer only: in a chain A, B, C where B and C are static and of zero length, A keeps B
// because B still has a child, then B loses C and stays. The top bone is never tested.
void YAsfBone::PruneStaticLeaves()
{
    // Parents first: a bone whose leaves were taken is not taken in turn.
    std::vector<YAsfBone*> stack{this};
    while (!stack.empty()) {
        YAsfBone* bone = stack.back();
        stack.pop_back();
        for (std::unique_ptr<YAsfBone>& child : bone->mChildren) {
            if (IsStaticLeaf(*child))
                child.reset();
        }
        CloseEmptyPlaces(bone->mChildren);
        for (std::unique_ptr<YAsfBone>& child : bone->mChildren)
            stack.push_back(child.get());
    }
}

// --- YAsfBone: keys -------------------------------------------------------------------------

void YAsfBone::CreateCurves()
{
    for (YAsfBone* bone : PreOrder(this)) {
        const bool triples[2] = {bone->HasTranslationDof(), bone->HasRotationDof()};
        for (int t = 0; t < 2; ++t) {
            // A triple is made whole even for a single channel, because AddFrame converts the
            // result to XYZ angles relative to the parent, where one turn can spread over all
            // three.
            if (!triples[t])
                continue;
            for (int axis = 0; axis < 3; ++axis) {
                std::unique_ptr<YFCurve> curve = std::make_unique<YFCurve>();
                curve->SetColor(kCurveColors[axis]);
                // Translation takes slots 0 to 2 and rotation 3 to 5, for instance 5 for rotation
                // Z. A second call replaces the curves and drops their keys.
                bone->mCurves[3 * t + axis] = std::move(curve);
            }
        }
    }
}

// Opens the key change that FinishCurves closes, with the AddFrame calls in between. CreateCurves
// must have run, since empty slots are passed over.
void YAsfBone::BeginCurves()
{
    for (YAsfBone* bone : PreOrder(this)) {
        for (std::unique_ptr<YFCurve>& curve : bone->mCurves) {
            if (curve)
                curve->BeginKeyChanges();
        }
    }
}

bool YAsfBone::AddFrame(const double values[kMaxDof], YTime time, double lengthFactor, double angleFactor)
{
    YVector4 sum(0, 0, 0, 1);
    YMathMatrix product;
    for (int i = 0; i < mDofCount && i < kMaxDof; ++i) {
        const int code = mDof[i];
        if (IsTranslationDof(code)) {
            // Channels of the same axis add up. The component follows from the code, so eTy lands
            // in sum[1].
            sum[code - eTx] += lengthFactor * values[i];
            continue;
        }
        YVector4 euler(0, 0, 0, 0);
        euler[RotationAxis(code)] = angleFactor * values[i];
        // The first listed rotation is applied first: with channels rx, ry, rz the turn is about
        // X, then Y, then Z.
        product = Then(product, Rotation(euler));
    }
    // The sum is in the bone's own axes and mOffset in the common ones, so the sum is turned
    // before the two are added; then the parent's axes are undone. With all values 0 and a parent,
    // this gives the bind translation again.
    const YVector4 translation = Rotate(Rotate(sum, mAxisMatrix) + mOffset, mParentAxisInverse);
    const YVector4 rotation = EulerXyz(Then(Then(product, mAxisMatrix), mParentAxisInverse));
    bool kept = true;
    for (int axis = 0; axis < 3; ++axis) {
        // KeyAppend stands before "&& kept" so that it is still called after a failure. The other
        // curves get their key for this time, and the result is false if any append failed.
        if (mCurves[eCurveTx + axis])
            kept = mCurves[eCurveTx + axis]->KeyAppend(time, static_cast<float>(translation[axis])) >= 0 && kept;
        if (mCurves[eCurveRx + axis])
            kept = mCurves[eCurveRx + axis]->KeyAppend(time, static_cast<float>(rotation[axis])) >= 0 && kept;
    }
    return kept;
}

void YAsfBone::FinishCurves()
{
    for (YAsfBone* bone : PreOrder(this)) {
        for (int first : {eCurveTx, eCurveRx}) {
            std::unique_ptr<YFCurve>* triple = &bone->mCurves[first];
            // CreateCurves makes whole triples, so the first curve answers for all three.
            if (!triple[0])
                continue;
            for (int axis = 0; axis < 3; ++axis) {
                if (triple[axis])
                    triple[axis]->EndKeyChanges();
            }
            // Fewer than two keys make no motion. The curves are dropped, and ApplyToNode then
            // leaves the channel at its rest values, also for a motion of a single frame.
            if (triple[0]->KeyGetCount() < 2) {
                for (int axis = 0; axis < 3; ++axis)
                    triple[axis].reset();
                continue;
            }
            YFCurve* curves[3] = {triple[0].get(), triple[1].get(), triple[2].get()};
            // Takes the three rotation curves together, before the reduction, while they still
            // have the key times AddFrame gave them in common.
            if (first == eCurveRx)
                FilterImportedRotation(curves[0], curves[1], curves[2]);
            ReduceImportedKeys(curves, 3);
        }
    }
}

// --- YAsfBone: nodes --------------------------------------------------------------------------

namespace {

// The node is returned even if no skeleton could be made. UpdateNodes, which matches only children
// that have a skeleton, will not recognise such a node later.
YMoxNode* MakeLimbNode(YMoxObjectManager* manager, const char* name)
{
    YMoxNode* node = manager->CreateNode(name);
    if (!node)
        return nullptr;
    if (YMoxSkeleton* skeleton = manager->CreateSkeleton()) {
        skeleton->SetSkeletonType(eMoxSkeletonLimbNode);
        static_cast<void>(node->SetNodeAttribute(skeleton));
    }
    return node;
}

// The end node at the tip of a leaf bone.
void AddEndNode(YMoxObjectManager* manager, const YAsfBone& bone, YMoxNode* node)
{
    // Written as !(length > 0) so that a NaN length is turned away too; a test for length <= 0
    // would let it through.
    if (!bone.mChildren.empty() || !(bone.mLength > 0.0))
        return;
    YString name(bone.mName);
    name += "_End";
    YMoxNode* end = MakeLimbNode(manager, name);
    if (!end)
        return;
    // mPosition is in the common axes, while the end node is placed in the axes of its parent
    // node, so the bone's own axes are undone.
    YVector4 tip = Rotate(bone.mPosition, bone.mAxisInverse);
    tip.w = 1.0;
    end->SetLclTranslation(tip);
    if (!node->AddChild(end))
        static_cast<void>(manager->DestroyNode(end, false));
}

} // namespace

// The returned top node has no parent yet; attaching it is the caller's part. The curves move into
// the nodes, so a second call would make nodes with the rest pose only.
YMoxNode* YAsfBone::CreateNodes(YMoxObjectManager* manager, const char* takeName, bool limits)
{
    if (!manager)
        return nullptr;
    YMoxNode* top = nullptr;
    // Parents are made before their children, so each child is appended to
    // a node that exists; the stack keeps the children's order.
    std::vector<std::pair<YAsfBone*, YMoxNode*>> stack{{this, nullptr}};
    while (!stack.empty()) {
        auto [bone, parentNode] = stack.back();
        stack.pop_back();
        YMoxNode* node = MakeLimbNode(manager, bone->mName);
        // The children are pushed only at the end of a turn, so a bone whose node fails takes its
        // whole subtree with it. If that is the top bone, the result is null.
        if (!node)
            continue;
        if (parentNode && !parentNode->AddChild(node)) {
            static_cast<void>(manager->DestroyNode(node, false));
            continue;
        }
        if (!top)
            top = node;
        bone->ApplyToNode(node, takeName);
        if (limits)
            bone->SetNodeLimits(node);
        AddEndNode(manager, *bone, node);
        for (auto it = bone->mChildren.rbegin(); it != bone->mChildren.rend(); ++it)
            stack.push_back({it->get(), node});
    }
    return top;
}

// The parameter parent is the node whose direct children are searched for this bone, not the node
// of the bone itself.
void YAsfBone::UpdateNodes(YMoxObjectManager* manager, YMoxNode* parent, const char* takeName, bool limits)
{
    std::vector<std::pair<YAsfBone*, YMoxNode*>> stack{{this, parent}};
    while (!stack.empty()) {
        auto [bone, parentNode] = stack.back();
        stack.pop_back();
        YMoxNode* found = nullptr;
        for (int i = 0; parentNode && i < parentNode->GetChildCount() && !found; ++i) {
            YMoxNode* child = parentNode->GetChild(i);
            if (child && child->GetSkeleton() && child->GetNameWithoutPrefix() == bone->mName)
                found = child;
        }
        if (!found) {
            // CreateNodes makes the whole missing subtree, so the bone's children are not pushed
            // here. The limits reach only nodes made this way; nodes that were found keep theirs.
            YMoxNode* made = bone->CreateNodes(manager, takeName, limits);
            if (made && parentNode && !parentNode->AddChild(made))
                static_cast<void>(manager->DestroyNode(made, true));
            continue;
        }
        bone->ApplyToNode(found, takeName);
        for (auto it = bone->mChildren.rbegin(); it != bone->mChildren.rend(); ++it)
            stack.push_back({it->get(), found});
    }
}

void YAsfBone::ApplyToNode(YMoxNode* node, const char* takeName)
{
    if (!node)
        return;
    // An empty take name means the node's default take: there is no motion
    // yet, only the rest pose.
    if (takeName && takeName[0]) {
        // The take must exist and be current before the channels are looked up, since they come
        // from the node's current take.
        static_cast<void>(node->AddTakeNode(takeName));
        static_cast<void>(node->SetCurrentTakeNodeByName(takeName));
    }
    YMoxTakeNode* take = node->GetCurrentTakeNode();
    YFCurveNode* root = take ? take->GetCurveNode() : nullptr;
    YFCurveNode* channels[2] = {TransformChannel(root, "T"), TransformChannel(root, "R")};
    const YVector4 rest[2] = {mBindTranslation, mBindRotation};
    node->SetLclTranslation(YVector4(mBindTranslation.x, mBindTranslation.y, mBindTranslation.z, 1.0));
    node->SetLclRotation(YVector4(mBindRotation.x, mBindRotation.y, mBindRotation.z, 0.0));
    for (int t = 0; t < 2; ++t) {
        YFCurveNode* channel = channels[t];
        if (!channel)
            continue;
        const double values[3] = {rest[t].x, rest[t].y, rest[t].z};
        // The rest pose is what the channel holds wherever no curve is attached below.
        channel->SetDefaultValues(values);
        if (!mCurves[3 * t])
            continue;
        static const char* const kAxes[3] = {"X", "Y", "Z"};
        for (int axis = 0; axis < 3; ++axis) {
            const int index = channel->FindChildByName(kAxes[axis]);
            YFCurveNode* component = index >= 0 ? channel->GetChild(index) : nullptr;
            // release hands the curve to the component and empties the slot, so the bone cannot
            // delete it later. If the component is missing, the bone keeps its curve.
            if (component && mCurves[3 * t + axis])
                component->SetFCurve(mCurves[3 * t + axis].release(), true);
        }
    }
}

void YAsfBone::SetNodeLimits(YMoxNode* node)
{
    if (!node || !mParent)
        return;
    const YMathMatrix rest = Then(mAxisMatrix, mParentAxisInverse);
    // Turns the listed rotation axes into the slots used below: the last listed one comes to lie
    // along Z, the one before it along Y.
    const YMathMatrix permutation = AxisPermutationMatrix(RotationOrderFromDof(mDof, mDofCount));
    int translations = 0;
    int rotations = 0;
    YVector4 minimum(0, 0, 0, 0);
    YVector4 maximum(0, 0, 0, 0);
    for (int i = 0; i < mDofCount; ++i) {
        if (IsTranslationDof(mDof[i])) {
            ++translations;
        } else if (IsRotationDof(mDof[i]) && rotations < 3) {
            // Slots Z, then Y, then X, in list order.
            const int slot = 2 - rotations++;
            // With channels rx and rz the slots are 2 and 1, so Z and Y may turn fully while X
            // stays between 0 and 0. A single channel opens Z alone.
            minimum[slot] = -180.0;
            maximum[slot] = 180.0;
        }
    }
    YMoxNodeLimitsAccessor limits(&node->GetLimits());
    // A bone without translation channels gets an enabled translation limit whose default is its
    // rest offset in the parent's axes.
    if (translations == 0) {
        limits.SetAuto(YMoxNodeLimitsAccessor::eTranslation, false);
        limits.SetEnable(YMoxNodeLimitsAccessor::eTranslation, true);
        limits.SetDefault(YMoxNodeLimitsAccessor::eTranslation, Rotate(mOffset, mParentAxisInverse));
    }
    // Three rotation channels leave the joint free, so its rotation limits are not touched.
    if (rotations < 3) {
        limits.SetAuto(YMoxNodeLimitsAccessor::eRotation, false);
        limits.SetEnable(YMoxNodeLimitsAccessor::eRotation, true);
        // The limit angles are measured in the permuted axes, so the permutation goes before the
        // rest rotation.
        limits.SetDefault(YMoxNodeLimitsAccessor::eRotation, EulerXyz(Then(permutation, rest)));
        limits.SetMin(YMoxNodeLimitsAccessor::eRotation, minimum);
        limits.SetMax(YMoxNodeLimitsAccessor::eRotation, maximum);
        limits.SetRotationAxis(EulerXyz(permutation));
        limits.SetAxisLength(mLength);
    }
}

// The links are cleared first, so that an early return leaves none from a former node.
void YAsfBone::FindTransformNodes(YMoxNode* node)
{
    mTranslationNode = nullptr;
    mRotationNode = nullptr;
    mScalingNode = nullptr;
    if (!node)
        return;
    YMoxTakeNode* current = node->GetCurrentTakeNode();
    // The default take carries the rest pose and no motion, so its channels are not linked and
    // count as having no keys.
    if (!current || current == node->GetDefaultTakeNode())
        return;
    YFCurveNode* root = current->GetCurveNode();
    mTranslationNode = TransformChannel(root, "T");
    mRotationNode = TransformChannel(root, "R");
    mScalingNode = TransformChannel(root, "S");
}

// --- YMoxAsfScene -----------------------------------------------------------------------------

YMoxAsfScene::YMoxAsfScene() = default;

YMoxAsfScene::~YMoxAsfScene() = default;

const char* YMoxAsfScene::GetName() const { return mName.GetBuffer(); }

YMoxNode* YMoxAsfScene::BuildNodes(YMoxObjectManager* manager, const char* takeName, bool limits)
{
    return mRoot ? mRoot->CreateNodes(manager, takeName, limits) : nullptr;
}

void YMoxAsfScene::ApplyToScene(YMoxObjectManager* manager, YMoxNode* parent, const char* takeName, bool limits)
{
    if (!mRoot || !parent)
        return;
    YMoxNode* existing = parent->FindChild(mRoot->mName, true);
    if (existing && existing->GetParent()) {
        // UpdateNodes looks for the root bone among the children of the node it is given, so it
        // gets the parent of the existing node and not that node.
        mRoot->UpdateNodes(manager, existing->GetParent(), takeName, limits);
        return;
    }
    YMoxNode* top = BuildNodes(manager, takeName, limits);
    if (top && !parent->AddChild(top))
        static_cast<void>(manager->DestroyNode(top, true));
}

void YMoxAsfScene::SetTopNode(YMoxNode* node)
{
    mTopNode = node;
    mTopHandle = YPlugRef(node ? node->GetProperties() : nullptr);
}

// The stored pointer is only compared and never followed. The node itself comes from the handle,
// so null is returned once the handle no longer leads to the same node.
YMoxNode* YMoxAsfScene::GetTopNode() const
{
    if (!mTopNode)
        return nullptr;
    YMoxNode* node = YMoxNode::FromPlug(mTopHandle.Get());
    return node == mTopNode ? node : nullptr;
}

// The order matters: SetBoneFromTransform needs mLengthUnit, AddNodeBones tells the root by
// comparing with mRoot, and the pruning needs the lengths and links both have set. A null top
// leaves a lone root bone.
bool YMoxAsfScene::FromScene(YMoxNode* top, bool translation, const YVector4& scale)
{
    SetTopNode(top);
    mName = "ASF";
    mLengthUnit = 1.0;
    mRoot = MakeRootBone(top);
    AddNodeBones(top, mRoot.get(), translation, scale);
    mRoot->PruneStaticLeaves();
    return true;
}

std::unique_ptr<YAsfBone> YMoxAsfScene::MakeRootBone(YMoxNode* top)
{
    // The root gets all six channels, whatever the translation option says, and its name is fixed
    // and not the node's.
    std::unique_ptr<YAsfBone> root = std::make_unique<YAsfBone>("root");
    for (int code : {YAsfBone::eTx, YAsfBone::eTy, YAsfBone::eTz, YAsfBone::eRx, YAsfBone::eRy, YAsfBone::eRz})
        static_cast<void>(root->AddDof(code));
    root->FindTransformNodes(top);
    return root;
}

namespace {

// The bone's rest data handed to a child: its position as the child's
// offset, its axes as the child's parent axes.
void TakeParentData(YAsfBone& child, const YAsfBone& parent)
{
    child.mOffset = parent.mPosition;
    child.mParentAxis = parent.mAxisMatrix;
    child.mParentAxisInverse = parent.mAxisInverse;
}

// The node's name without its class prefix ("Model::").
YString BareName(YMoxNode* node)
{
    return node->GetNameWithoutPrefix();
}

YVector4 LclTranslation(YMoxNode* node)
{
    YVector4 v;
    node->GetLclTranslation(v);
    return v;
}

// Whether the children of a node need a "Dummy" bone each.
bool NeedsDummies(YMoxNode* node, bool isRoot)
{
    const int count = node->GetChildCount();
    // An ordinary bone can end at its single child. The root gets a dummy between when that child
    // lies away from it.
    if (count == 1)
        return isRoot && LclTranslation(node->GetChild(0)).Length() > 0.0;
    const YVector4 first = count > 0 ? LclTranslation(node->GetChild(0)) : YVector4();
    // A bone has one tip, so its children can start there only if they share a place. Children at
    // (0, 5, 0) and (3, 5, 0) need dummies; differences up to 1e-6 per axis are ignored.
    for (int i = 1; i < count; ++i) {
        const YVector4 t = LclTranslation(node->GetChild(i));
        if (std::fabs(t.x - first.x) > 1e-6 || std::fabs(t.y - first.y) > 1e-6 || std::fabs(t.z - first.z) > 1e-6)
            return true;
    }
    return false;
}

} // namespace

void YMoxAsfScene::AddNodeBones(YMoxNode* top, YAsfBone* topBone, bool translation, const YVector4& topScale)
{
    struct Step {
        YMoxNode* node;
        YAsfBone* bone;
        YVector4 scale;
    };
    std::vector<Step> stack{{top, topBone, topScale}};
    while (!stack.empty()) {
        Step step = stack.back();
        stack.pop_back();
        YMoxNode* node = step.node;
        YAsfBone* bone = step.bone;
        if (!node || !bone)
            continue;
        YVector4 scaling;
        node->GetLclScaling(scaling);
        // Scaling multiplies down the tree, axis by axis: 2 above and 3 here scale the children's
        // translations by 6. It ends up in the bone lengths.
        scaling *= step.scale;
        const bool isRoot = bone == mRoot.get();
        const bool dummies = NeedsDummies(node, isRoot);
        const int count = node->GetChildCount();
        // A node without children gives its bone no tip to reach. The bone keeps the length it was
        // made with, and PruneStaticLeaves may take it.
        if (count > 0) {
            YVector4 rotation;
            if (!isRoot)
                node->GetLclRotation(rotation);
            // With dummies the bone itself gets zero length and each dummy reaches to its own
            // child. Otherwise the tip is the first child's place. The root's own rotation is left
            // out of its axes.
            SetBoneFromTransform(bone, dummies ? YVector4() : LclTranslation(node->GetChild(0)),
                                 isRoot ? YVector4() : rotation, scaling);
        }
        std::vector<Step> children;
        for (int i = 0; i < count; ++i) {
            YMoxNode* childNode = node->GetChild(i);
            if (!childNode)
                continue;
            std::unique_ptr<YAsfBone> made = std::make_unique<YAsfBone>(BareName(childNode));
            YAsfBone* holder = bone;
            if (dummies) {
                YString dummyName(made->mName);
                dummyName += "Dummy";
                std::unique_ptr<YAsfBone> dummy = std::make_unique<YAsfBone>(dummyName);
                // The parent axes must be in place before SetBoneFromTransform reads them. The
                // zero rotation then gives the dummy the same axes as the bone, so the child's
                // rotation is not affected.
                TakeParentData(*dummy, *bone);
                SetBoneFromTransform(dummy.get(), LclTranslation(childNode), YVector4(), scaling);
                holder = bone->AddChild(std::move(dummy));
            }
            // Copies the holder's tip and axes, which is why SetBoneFromTransform had to run for
            // the holder before this.
            TakeParentData(*made, *holder);
            YAsfBone* child = holder->AddChild(std::move(made));
            child->FindTransformNodes(childNode);
            if (translation) {
                for (int code : {YAsfBone::eTx, YAsfBone::eTy, YAsfBone::eTz})
                    static_cast<void>(child->AddDof(code));
            }
            for (int code : {YAsfBone::eRx, YAsfBone::eRy, YAsfBone::eRz})
                static_cast<void>(child->AddDof(code));
            children.push_back({childNode, child, scaling});
        }
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
}

void YMoxAsfScene::SetBoneFromTransform(YAsfBone* bone, const YVector4& translation, const YVector4& rotation,
                                        const YVector4& scaling)
{
    // The local rotation first, then the parent's axes, gives the bone's axes relative to the
    // common ones; mParentAxis must be set by then.
    bone->mAxisMatrix = Then(Rotation(rotation), bone->mParentAxis);
    bone->mAxisInverse = Transposed(bone->mAxisMatrix);
    bone->mAxis = EulerXyz(bone->mAxisMatrix);
    bone->mPosition = Rotate(YVector4(translation.x * scaling.x, translation.y * scaling.y,
                                      translation.z * scaling.z, 1.0),
                             bone->mAxisMatrix);
    const double length = bone->mPosition.Length();
    // A bone of zero length has no direction, and dividing would give NaN.
    bone->mDirection = length > 0.0 ? bone->mPosition / length : YVector4();
    bone->mDirection.w = 1.0;
    // Only the length is converted: at unit 1 a tip 2.54 away gives length 1, while mPosition
    // keeps the scene's measure. ComputeBindPose would overwrite mPosition with direction times
    // this length, so it does not belong after this.
    bone->mLength = length * mLengthUnit * YAsfBone::kInchesPerCentimetre;
}

bool YMoxAsfScene::MatchNodes(YMoxNode* top)
{
    if (!mRoot || !top)
        return true;
    // The root bone is tied to top whatever the node is called; names are compared only from its
    // children down.
    mRoot->FindTransformNodes(top);
    return MatchNodeChildren(top, mRoot.get(), mRoot.get());
}

bool YMoxAsfScene::MatchNodeChildren(YMoxNode* topNode, YAsfBone* topBone, YAsfBone* topNearest)
{
    struct Step {
        YMoxNode* node;
        YAsfBone* bone;
        // The closest bone above that has a node, or the root bone.
        YAsfBone* nearest;
    };
    std::vector<Step> stack{{topNode, topBone, topNearest}};
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        for (auto it = step.bone->mChildren.rbegin(); it != step.bone->mChildren.rend(); ++it) {
            YAsfBone* child = it->get();
            YMoxNode* found = step.node ? step.node->FindChild(child->mName, true) : nullptr;
            if (!found) {
                // Links made for a node that is gone would dangle.
                child->FindTransformNodes(nullptr);
                // The search goes on from the same node, so bones below an unmatched one can still
                // be found.
                stack.push_back({step.node, child, step.nearest});
                continue;
            }
            // A node's values are relative to the nodes above it, where an unmatched bone has no
            // counterpart. For hip, hipDummy, leg without a node for hipDummy, leg gets the axes
            // of hip.
            child->mParentAxis = step.nearest->mAxisMatrix;
            child->mParentAxisInverse = step.nearest->mAxisInverse;
            child->FindTransformNodes(found);
            stack.push_back({found, child, child});
        }
    }
    return true;
}

// --- rotation helpers ----------------------------------------------------------------------------

int RotationOrderFromDof(const int* dof, int count)
{
    // Indexed by 3 * last axis + the axis before it; the values are the order codes EulerToAxes
    // takes.
    static const int kOrders[9] = {10, 10, 4, 8, 8, 2, 6, 0, 0};
    int axes[2] = {2, 1}; // last, the one before
    int found = 0;
    // Scans from the end, since the last two axes settle the order. For rx, ry, rz it finds 2 and
    // 1, so entry 7 gives 0. For rx alone the preset 1 remains, and entry 1 gives 10. A null or
    // empty list gives 0.
    for (int i = count - 1; dof && i >= 0 && found < 2; --i) {
        if (IsRotationDof(dof[i]))
            axes[found++] = RotationAxis(dof[i]);
    }
    return kOrders[3 * axes[0] + axes[1]];
}

YMathMatrix AxisPermutationMatrix(int order)
{
    int i = 0;
    int j = 1;
    int k = 2;
    RotationOrderAxes(order, i, j, k);
    YMathMatrix m;
    MatrixClear(m);
    for (int c = 0; c < 3; ++c) {
        m[0][c] = 0.0;
        m[1][c] = 0.0;
    }
    m[0][i] = 1.0;
    m[1][j] = 1.0;
    YMathVector3 row2;
    // The cross product keeps this a proper rotation where a plain permutation would mirror. For i
    // = 1 and j = 0 the last row becomes (0, 0, -1) and not (0, 0, 1), so EulerXyz can express it.
    Vector3Cross(row2, YMathVector3(m[0][0], m[0][1], m[0][2]), YMathVector3(m[1][0], m[1][1], m[1][2]));
    m[2][0] = row2.x;
    m[2][1] = row2.y;
    m[2][2] = row2.z;
    return m;
}

// Sorts angles given in the order of turning into x, y, z places. With order 4, (10, 20, 30)
// becomes (30, 10, 20), because Y turns first, then Z, then X. Order 0 and unknown codes change
// nothing.
YVector4 EulerToAxes(const YVector4& angles, int order)
{
    const double a0 = angles.x;
    const double a1 = angles.y;
    const double a2 = angles.z;
    switch (order) {
    case 2: return YVector4(a0, a2, a1, angles.w);
    case 4: return YVector4(a2, a0, a1, angles.w);
    case 6: return YVector4(a1, a0, a2, angles.w);
    case 8: return YVector4(a1, a2, a0, angles.w);
    case 10: return YVector4(a2, a1, a0, angles.w);
    default: return angles;
    }
}
