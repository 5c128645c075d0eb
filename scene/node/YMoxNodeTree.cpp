// The node's tree and targets: connections of the property sets read
// through the set's view filtered to node property sets, so that a child or
// the parent is found by index without a scan. Sub-tree walks keep their own
// stack.
#include <algorithm>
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
// recursion. Each node's view is looked up once, when the walk enters it.
class SubTreeCursor {
public:
    explicit SubTreeCursor(const YMoxNode* root) : mNext(root) {}
    // The next node, or null at the end.
    const YMoxNode* Next()
    {
        const YMoxNode* node = mNext;
        if (YPlug* view = node ? TreeView(node) : nullptr)
            mStack.push_back({view, 0});
        mNext = nullptr;
        while (!mNext && !mStack.empty()) {
            Entry& top = mStack.back();
            if (top.next >= top.view->GetSrcCount())
                mStack.pop_back();
            else
                mNext = YMoxNode::FromPlug(top.view->GetSrc(top.next++));
        }
        return node;
    }

private:
    // A node being walked: its view and the index of its next child.
    struct Entry {
        YPlug* view;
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

// A walk over a node and all of its ancestors, each once, through every
// parent a node has (a set joined straight to several parents has more than
// one), handing out one node per step.
class AncestorCursor {
public:
    explicit AncestorCursor(const YMoxNode* start) : mPending{start} { (void)MarkSeen(start); }
    // The next node, or null at the end.
    const YMoxNode* Next()
    {
        if (mPending.empty())
            return nullptr;
        const YMoxNode* node = mPending.back();
        mPending.pop_back();
        const YPlug* sets = node->GetNodeProperties();
        for (int i = 0; sets && i < sets->GetDstCount(); ++i) {
            const YMoxNode* parent = YMoxNode::FromPlug(sets->GetDst(i));
            if (parent && MarkSeen(parent))
                mPending.push_back(parent);
        }
        return node;
    }

private:
    // Nodes seen are kept in a small array searched in turn while they are
    // few (a walk up a tree of ordinary depth allocates nothing for them),
    // then in a hash set.
    static constexpr size_t kFewSeen = 32;

    // True the first time the node is seen.
    bool MarkSeen(const YMoxNode* node)
    {
        if (mSeenSet.empty()) {
            const YMoxNode* const* begin = mFewSeen;
            const YMoxNode* const* end = begin + mFewCount;
            if (std::find(begin, end, node) != end)
                return false;
            if (mFewCount < kFewSeen) {
                mFewSeen[mFewCount++] = node;
                return true;
            }
            mSeenSet.insert(begin, end);
        }
        return mSeenSet.insert(node).second;
    }

    std::vector<const YMoxNode*> mPending;
    const YMoxNode* mFewSeen[kFewSeen];
    size_t mFewCount = 0;
    std::unordered_set<const YMoxNode*> mSeenSet;
};

// The answer of the walk up a chain of single parents: child met, the top
// reached, or undecided (a node with several parents, a node some parent
// lists as a one-way child, or a chain longer than the walk goes).
enum class ChainAnswer { kMet, kTop, kUndecided };

// Walks up from start through the only parent of each node, comparing each
// with wanted, for at most kChainSteps nodes. Each step reads the node's
// set's destinations, with no allocation.
ChainAnswer WalkSingleParents(const YMoxNode* start, const YMoxNode* wanted)
{
    constexpr int kChainSteps = 1024;
    const YMoxNode* node = start;
    for (int step = 0; step < kChainSteps; ++step) {
        if (node == wanted)
            return ChainAnswer::kMet;
        // A parent the chain cannot see may lead down to it from wanted.
        if (node->IsOneWayChild())
            return ChainAnswer::kUndecided;
        const YPlug* set = node->GetNodeProperties();
        const YMoxNode* parent = nullptr;
        for (int i = 0, count = set ? set->GetDstCount() : 0; i < count; ++i) {
            if (const YMoxNode* above = YMoxNode::FromPlug(set->GetDst(i))) {
                if (parent)
                    return ChainAnswer::kUndecided;
                parent = above;
            }
        }
        if (!parent)
            return ChainAnswer::kTop;
        node = parent;
    }
    return ChainAnswer::kUndecided;
}

} // namespace

bool YMoxNode::WouldCloseCycle(const YMoxNode* child) const
{
    // Most nodes have one parent and trees are not deep: the chain of
    // parents from this node decides.
    if (const ChainAnswer answer = WalkSingleParents(this, child); answer != ChainAnswer::kUndecided)
        return answer == ChainAnswer::kMet;
    // Otherwise walks up from this node through every ancestor and down
    // through child's sub-tree in step, stopping when either walk ends: a
    // cycle shows in both.
    AncestorCursor up(this);
    SubTreeCursor down(child);
    const YMoxNode* above = up.Next();
    const YMoxNode* below = down.Next();
    while (above && below) {
        if (above == child || below == this)
            return true;
        above = up.Next();
        below = down.Next();
    }
    return false;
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
    if (WouldCloseCycle(child))
        return true;
    // A registry's root stays its root: moved under any node it would leave
    // its scene without a tree.
    if (child->mSceneRegistry && child->mSceneRegistry->GetRootNode() == child)
        return true;
    // A child with a parent leaves it, and so its registry, before it joins.
    return mSceneRegistry && child->mSceneRegistry == mSceneRegistry && !child->GetParent();
}

bool YMoxNode::AddChild(YMoxNode* node)
{
    if (!node)
        return false;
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
    if (YMoxNode* oldParent = node->GetParent())
        oldParent->RemoveChild(node);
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
    YPlug* tree = TreePlug();
    if (!tree)
        return nullptr;
    for (int i = 0; i < tree->GetDstCount(); ++i)
        if (YMoxNode* parent = FromPlug(tree->GetDst(i)))
            return parent;
    return nullptr;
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
