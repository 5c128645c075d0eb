// The node's tree and targets: connections of the property sets read
// through the set's view filtered to node property sets, so that a child is
// found by index without a scan, and the parent kept as a pointer that the
// set's hook follows. Sub-tree walks keep their own stack.
#include <atomic>
#include <unordered_set>
#include <vector>

#include "object/YClassId.h"
#include "object/YPlugFilter.h"
#include "object/YProperty.h"
#include "scene/YMoxMergeCollector.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

// Names of the target lists.
constexpr const char* kLookAtProperty = "LookAtProperty";
constexpr const char* kUpVectorProperty = "UpVectorProperty";
constexpr const char* kNodePrefix = "Model::";

// The set's view of its connections to node property sets: a node's
// children are its sources, its parents its destinations.
YPlug* TreeView(const YMoxNode* node)
{
    YMoxNodeProperties* set = node->GetNodeProperties();
    YPlugFilter* filter = YClassId::GetFilter(YMoxNodeProperties::StaticClassId());
    return set && filter ? set->GetOrCreateChild(filter) : nullptr;
}

// A pre-order walk of a sub-tree that hands out one node per step, without
// recursion. It reads each set's own list of sources, skipping those that
// are not node sets, so that a walk makes no filtered view of a node it
// passes (a view costs an allocation, and a search to find it again).
class SubTreeCursor {
public:
    explicit SubTreeCursor(const YMoxNode* root) : mNext(root) {}
    // The next node, or null at the end.
    const YMoxNode* Next()
    {
        const YMoxNode* node = mNext;
        if (YPlug* set = node ? node->GetNodeProperties() : nullptr)
            mStack.push_back({set, 0});
        mNext = nullptr;
        while (!mNext && !mStack.empty()) {
            Entry& top = mStack.back();
            if (top.next >= top.set->GetSrcCount())
                mStack.pop_back();
            else
                mNext = YMoxNode::FromPlug(top.set->GetSrc(top.next++));
        }
        return node;
    }

private:
    // A node being walked: its set and the index of its next source.
    struct Entry {
        YPlug* set;
        int next;
    };
    const YMoxNode* mNext;
    std::vector<Entry> mStack;
};

// Walks a sub-tree depth first in pre-order from its root; Visit answers
// true to stop.
template <class Visit>
bool WalkSubTree(const YMoxNode* root, Visit visit)
{
    SubTreeCursor cursor(root);
    for (const YMoxNode* node = cursor.Next(); node; node = cursor.Next())
        if (visit(node))
            return true;
    return false;
}

// Links between node sets made so far, on any thread. Cutting a link never
// closes a cycle, so a check that found none stays true until a link is
// made; counted across threads, as a tree may be handed from one thread to
// another between two checks.
std::atomic<uint64_t> gLinksMade{0};

// The last child found not to close a cycle under a parent, with the links
// made by then: AddChild asks before it moves the child out of its old
// parent, and the connection it then makes asks again.
struct CycleApproval {
    const YMoxNode* parent = nullptr;
    const YMoxNode* child = nullptr;
    uint64_t linksMade = 0;
};
thread_local CycleApproval tApproval;

// Depth labels. A node whose label is known has at most one parent, which
// its stored pointer names, and that parent's label is known too, one less
// than its own: so a node can only lie below a known node of a smaller
// depth, and a check between two known nodes needs no walk up the tree.
// Links keep the labels of what they move (a sub-tree moved to the same
// depth keeps them as they are); when that would mean relabelling more than
// kDepthWalk nodes, the epoch moves on and every label in the process is
// forgotten, to be made again by the next checks. The epoch never comes
// back to a value it had: at its last value labels are retired.
constexpr int kDepthWalk = 64;
constexpr uint32_t kDepthsRetired = 0xFFFFFFFFu;
std::atomic<uint32_t> gDepthEpoch{1};
// Depths beyond this are not labelled, so that no label arithmetic
// overflows.
constexpr int64_t kDeepestLabel = int64_t(1) << 30;

void ForgetAllDepthLabels()
{
    uint32_t epoch = gDepthEpoch.load(std::memory_order_relaxed);
    while (epoch != kDepthsRetired &&
           !gDepthEpoch.compare_exchange_weak(epoch, epoch + 1, std::memory_order_relaxed))
        ;
}

// Whether wanted lies in root's sub-tree (root included), following every
// node set a set lists as a source, each node once. For graphs the stored
// parents do not describe alone.
bool SubTreeHolds(const YMoxNode* root, const YMoxNode* wanted)
{
    std::vector<const YMoxNode*> pending{root};
    std::unordered_set<const YMoxNode*> seen{root};
    while (!pending.empty()) {
        const YMoxNode* node = pending.back();
        pending.pop_back();
        if (node == wanted)
            return true;
        YPlug* set = node->GetNodeProperties();
        for (int i = 0, count = set ? set->GetSrcCount() : 0; i < count; ++i) {
            const YMoxNode* below = YMoxNode::FromPlug(set->GetSrc(i));
            if (below && seen.insert(below).second)
                pending.push_back(below);
        }
    }
    return false;
}

} // namespace

uint32_t YMoxNode::DepthEpochNow()
{
    const uint32_t epoch = gDepthEpoch.load(std::memory_order_relaxed);
    return epoch == kDepthsRetired ? 0 : epoch;
}

bool YMoxNode::LabelDepth(uint32_t epoch) const
{
    if (epoch == 0)
        return false;
    // Up to the first node with a known label, or to a root (whose label
    // may be anything), then down again giving each node its label.
    const YMoxNode* chain[kDepthWalk];
    int count = 0;
    const YMoxNode* node = this;
    while (node->mDepthStamp != epoch) {
        if (node->mParentLinks == 0) {
            node->mDepthStamp = epoch;
            break;
        }
        if (node->mParentLinks > 1 || !node->mParent || count == kDepthWalk)
            return false;
        chain[count++] = node;
        node = node->mParent;
    }
    if (node->mDepth > kDeepestLabel - kDepthWalk)
        return false;
    for (int32_t depth = node->mDepth; count > 0; --count) {
        chain[count - 1]->mDepth = ++depth;
        chain[count - 1]->mDepthStamp = epoch;
    }
    return true;
}

bool YMoxNode::RelabelSubTree(const YMoxNode* root, uint32_t epoch, int64_t delta, bool forget)
{
    const YMoxNode* pending[kDepthWalk];
    int count = 0;
    int visited = 0;
    pending[count++] = root;
    while (count > 0) {
        const YMoxNode* node = pending[--count];
        const int64_t depth = node->mDepth + delta;
        if (++visited > kDepthWalk || depth < -kDeepestLabel || depth > kDeepestLabel)
            return false;
        node->mDepth = static_cast<int32_t>(depth);
        if (forget)
            node->mDepthStamp = 0;
        YPlug* set = node->mProperties.get();
        for (int i = 0, sources = set ? set->GetSrcCount() : 0; i < sources; ++i) {
            const YMoxNode* below = FromPlug(set->GetSrc(i));
            // A node with a known label has one parent: only this node's
            // sub-tree is reached.
            if (below && below->mDepthStamp == epoch && below->mParent == node) {
                if (count == kDepthWalk)
                    return false;
                pending[count++] = below;
            }
        }
    }
    return true;
}

void YMoxNode::KeepDepthLabels(YMoxNode* child)
{
    const uint32_t epoch = DepthEpochNow();
    // Nothing below a node without a known label has one.
    if (epoch == 0 || child->mDepthStamp != epoch)
        return;
    bool kept = false;
    if (child->mParentLinks == 1 && LabelDepth(epoch)) {
        const int64_t delta = int64_t(mDepth) + 1 - child->mDepth;
        kept = delta == 0 || RelabelSubTree(child, epoch, delta, false);
    } else {
        // A second parent, or a parent without a label: the child's
        // sub-tree loses its labels.
        kept = RelabelSubTree(child, epoch, 0, true);
    }
    if (!kept)
        ForgetAllDepthLabels();
}

bool YMoxNode::WouldCloseCycle(const YMoxNode* child) const
{
    // A child that lists no sources has nothing below it: only this node
    // itself would close a cycle. Many moves take a leaf, and the walk up
    // reads a node far away in memory at every step.
    if (const YPlug* below = child->GetNodeProperties(); below && below->GetSrcCount() == 0)
        return child == this;
    // With both depths known, child can only be above this node from a
    // smaller depth, and then it is the ancestor that many steps up.
    const uint32_t epoch = DepthEpochNow();
    if (child->LabelDepth(epoch) && LabelDepth(epoch)) {
        const YMoxNode* up = this;
        for (int64_t steps = int64_t(mDepth) - child->mDepth; up && steps > 0; --steps)
            up = up->mParent;
        return up == child;
    }
    // Up from this node through the stored parents, one pointer a step:
    // most trees are shallow, and that walk alone decides. Past the first
    // steps, a walk down child's sub-tree goes in step: a cycle shows in
    // both walks, and the first to end without meeting it shows there is
    // none. So a move costs at most the first steps and twice the smaller
    // of this node's depth and the size of child's sub-tree, and a deep
    // chain grows node by node in linear time.
    constexpr int kStepsUpAlone = 64;
    const YMoxNode* up = this;
    SubTreeCursor down(child);
    for (int step = 0;; ++step) {
        if (up == child)
            return true;
        if (!up)
            return false;
        // A node with several parents, or one the stored pointer does not
        // name, has ways up the chain does not show: the whole sub-tree
        // decides.
        if (up->mParentLinks > 1 || (up->mParentLinks == 1 && !up->mParent))
            return SubTreeHolds(child, this);
        up = up->mParent;
        if (step >= kStepsUpAlone) {
            const YMoxNode* below = down.Next();
            if (below == this)
                return true;
            if (!below)
                return false;
        }
    }
}

YPlug* YMoxNode::TreePlug() const { return TreeView(this); }

// --- tree -----------------------------------------------------------------------------

bool YMoxNode::IsSelfOrAncestor(const YMoxNode* node) const
{
    for (const YMoxNode* up = this; up; up = up->GetParent())
        if (up == node)
            return true;
    return false;
}

bool YMoxNode::RefusesChild(const YMoxNode* child) const
{
    const uint64_t linksMade = gLinksMade.load(std::memory_order_relaxed);
    const bool approved =
        tApproval.parent == this && tApproval.child == child && tApproval.linksMade == linksMade;
    if (!approved) {
        if (WouldCloseCycle(child))
            return true;
        tApproval = {this, child, linksMade};
    }
    // A registry's root stays its root: moved under any node it would leave
    // its scene without a tree.
    if (child->mSceneRegistry && child->mSceneRegistry->GetRootNode() == child)
        return true;
    // A child with a parent leaves it, and so its registry, before it joins.
    return mSceneRegistry && child->mSceneRegistry == mSceneRegistry && !child->GetParent();
}

void YMoxNode::PrefetchMove(const YMoxNode* child) const
{
    // A move reads the child and this node; the sets of both, and of the
    // child's old parent, with each set's handle cell and connection array;
    // and the sets above the two parents, which hear the move's events. In
    // a large scene each lies far from the others, and a read that must
    // wait for the one before adds its miss to that one's. Each node keeps
    // its parent's set beside its parent, so that the three sets and the
    // set above this node are known from the two nodes alone, and the set
    // above the old parent from the old parent node: their fetches go out
    // together, where a connection entry and a handle cell had to be read
    // first. Each connection array mostly lies in its set's room, at an
    // address known from the set's. Only live objects are read: the nodes,
    // their sets and the parents and sets they store (a parent cuts its
    // links before it goes).
    Y_PREFETCH(&mProperties);
    Y_PREFETCH(&mDepthStamp);
    Y_PREFETCH(&child->mProperties);
    Y_PREFETCH(&child->mDepthStamp);
    const YMoxNode* oldParent = child->mParentLinks == 1 ? child->mParent : nullptr;
    const YMoxNodeProperties* oldParentSet = oldParent ? child->mParentSet : nullptr;
    if (oldParent)
        Y_PREFETCH(&oldParent->mParentSet);
    const YMoxNodeProperties* sets[] = {mProperties.get(), child->mProperties.get(), oldParentSet};
    for (const YMoxNodeProperties* set : sets)
        if (set) {
            set->PrefetchConnections();
            set->PrefetchEventWords();
        }
    for (const YMoxNode* parent : {this, oldParent})
        if (const YMoxNodeProperties* above = parent && parent->mParentLinks == 1 ? parent->mParentSet : nullptr)
            above->PrefetchWords();
    for (const YMoxNodeProperties* set : sets)
        if (set)
            set->PrefetchEntries(1);
}

bool YMoxNode::AddChild(YMoxNode* node)
{
    if (!node)
        return false;
    PrefetchMove(node);
    YMoxNodeProperties* childSet = node->mProperties.get();
    // Every refusal is heard before the node leaves its old parent, so that
    // a refused move leaves it where it was: the set's hook, then the names
    // the sub-tree would bring into this node's registry.
    if (!mProperties->RequestSource(childSet) || !childSet->RequestDestination(mProperties.get()))
        return false;
    if (mSceneRegistry) {
        YMoxMergeCollector collector(nullptr);
        if (const int clash = node->GatherForRegistry(mSceneRegistry, collector); clash >= 0) {
            mError.SetLastErrorID(clash);
            return false;
        }
    }
    // The old parent's set, from the child alone: the parent node itself
    // has no part in the cut. A set that refuses to let the child go keeps
    // it, and the move is refused rather than giving the child two parents.
    if (YMoxNodeProperties* oldParentSet = node->GetParentSet())
        if (!oldParentSet->DisconnectSrc(childSet))
            return false;
    return mProperties->ConnectSrc(childSet, 0);
}

YMoxNode* YMoxNode::RemoveChild(YMoxNode* node)
{
    if (node)
        (void)mProperties->DisconnectSrc(node->mProperties.get());
    return node;
}

YMoxNode* YMoxNode::GetParent() const
{
    if (mParentLinks <= 1)
        return mParentOneWay ? nullptr : mParent;
    return ScanParent();
}

YMoxNodeProperties* YMoxNode::GetParentSet() const
{
    if (mParentLinks <= 1)
        return mParentOneWay ? nullptr : mParentSet;
    YMoxNodeProperties* set = nullptr;
    (void)ScanParent(nullptr, &set);
    return set;
}

YMoxNode* YMoxNode::ScanParent(const YPlug* going, YMoxNodeProperties** parentSet) const
{
    const YPlug* set = mProperties.get();
    for (int i = 0, count = set ? set->GetDstCount() : 0; i < count; ++i) {
        YPlug* above = set->GetDst(i);
        if (YMoxNode* parent = above != going ? FromPlug(above) : nullptr) {
            // FromPlug answers only for a node set.
            if (parentSet)
                *parentSet = static_cast<YMoxNodeProperties*>(above);
            return parent;
        }
    }
    if (parentSet)
        *parentSet = nullptr;
    return nullptr;
}

void YMoxNode::ChildLinked(YMoxNode* child, YMoxNodeProperties* set, bool oneWay)
{
    gLinksMade.fetch_add(1, std::memory_order_relaxed);
    // A second parent leaves the stored one undecided; GetParent and the
    // cycle check then read the connections.
    const bool only = ++child->mParentLinks == 1;
    child->mParent = only ? this : nullptr;
    child->mParentSet = only ? set : nullptr;
    child->mParentOneWay = only && oneWay;
    KeepDepthLabels(child);
}

void YMoxNode::ChildUnlinked(YMoxNode* child) { child->ParentLinkGone(nullptr); }

void YMoxNode::ParentLinkGone(const YPlug* going)
{
    if (mParentLinks == 0)
        return;
    if (--mParentLinks == 1) {
        // The link left names its parent in this node's set unless only the
        // parent lists it; then it stays unknown.
        mParent = ScanParent(going, &mParentSet);
        mParentOneWay = !mParent;
        return;
    }
    mParent = nullptr;
    mParentSet = nullptr;
    mParentOneWay = false;
}

YMoxNode* YMoxNode::GetChild(int index) const
{
    YPlug* tree = TreePlug();
    return tree ? FromPlug(tree->GetSrc(index)) : nullptr;
}

int YMoxNode::GetChildCount(bool recursive) const
{
    YPlug* tree = TreePlug();
    if (!recursive)
        return tree ? tree->GetSrcCount() : 0;
    int count = -1; // the walk visits this node too
    WalkSubTree(this, [&count](const YMoxNode*) {
        ++count;
        return false;
    });
    return count;
}

YMoxNode* YMoxNode::FindChild(const char* name, bool recursive, bool byInitialName) const
{
    const YString wanted = BuildPrefixedName(kNodePrefix, name);
    auto matches = [&](const YMoxNode* node) {
        return (byInitialName ? node->GetInitialName() : node->GetName()) == wanted;
    };
    if (!recursive) {
        for (int i = 0; i < GetChildCount(); ++i)
            if (YMoxNode* child = GetChild(i); child && matches(child))
                return child;
        return nullptr;
    }
    const YMoxNode* found = nullptr;
    WalkSubTree(this, [&](const YMoxNode* node) {
        if (node != this && matches(node))
            found = node;
        return found != nullptr;
    });
    return const_cast<YMoxNode*>(found);
}

// --- selection --------------------------------------------------------------------------

void YMoxNode::SetSelected(bool selected, bool recursive)
{
    if (!recursive) {
        mSelected = selected;
        return;
    }
    WalkSubTree(this, [selected](const YMoxNode* node) {
        const_cast<YMoxNode*>(node)->mSelected = selected;
        return false;
    });
}

bool YMoxNode::IsSelected(bool recursive) const
{
    if (!recursive)
        return mSelected;
    return WalkSubTree(this, [](const YMoxNode* node) { return node->mSelected; });
}

// --- targets ------------------------------------------------------------------------------

YMoxNode* YMoxNode::GetTarget(const char* propertyName) const
{
    YProperty* list = mProperties->FindProperty(propertyName);
    return list ? FromPlug(list->GetSrc(0)) : nullptr;
}

bool YMoxNode::SetTarget(const char* propertyName, YMoxNode* node)
{
    if (!node)
        return false;
    YProperty* list = mProperties->FindProperty(propertyName);
    if (!list)
        return false;
    YMoxNodeProperties* targetSet = node->mProperties.get();
    if (list->IsConnectedSrc(targetSet) && GetTarget(propertyName) == node)
        return true;
    if (!list->RequestSource(targetSet) || !targetSet->RequestDestination(list))
        return false;
    // One target at a time: the new one replaces any earlier one.
    if (!list->DisconnectAllSrc())
        return false;
    return list->ConnectSrc(targetSet, 0);
}

bool YMoxNode::SetLookAtNode(YMoxNode* node) { return SetTarget(kLookAtProperty, node); }
YMoxNode* YMoxNode::GetLookAtNode() const { return GetTarget(kLookAtProperty); }
bool YMoxNode::SetUpVectorNode(YMoxNode* node) { return SetTarget(kUpVectorProperty, node); }
YMoxNode* YMoxNode::GetUpVectorNode() const { return GetTarget(kUpVectorProperty); }
