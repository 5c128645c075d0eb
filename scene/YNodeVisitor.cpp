#include "scene/YNodeVisitor.h"

#include <utility>

#include "scene/node/YMoxNode.h"

YNodeVisitor::~YNodeVisitor() = default;

const std::vector<YMoxNode*>& YNodeVisitor::Visit(YMoxNode* root)
{
    mRoot = root;
    if (root) {
        // A test may start a visit of its own: this one walks only what it
        // pushes above the stack it finds.
        const size_t base = mWalk.size();
        Traverse(root);
        WalkDown(base);
    }
    return mNodes;
}

void YNodeVisitor::Traverse(YMoxNode* node)
{
    // A null node has nothing to test or enter; on the walk stack it
    // would be read as a parent.
    if (!node)
        return;
    if (Test(node))
        CollectNode(node);
    const size_t base = mWalk.size();
    mWalk.emplace_back(node, 0);
    // Inside a walk, the walk enters the node's children; called on its
    // own, it walks them here, so that no entry is left behind.
    if (!mWalking)
        WalkDown(base);
}

void YNodeVisitor::WalkDown(size_t base)
{
    const bool outer = !mWalking;
    mWalking = true;
    WalkSteps(base);
    if (outer)
        mWalking = false;
}

void YNodeVisitor::WalkSteps(size_t base)
{
    while (mWalk.size() > base) {
        // Traverse may push, so the top entry is read and stepped before it.
        YMoxNode* parent = mWalk.back().first;
        const int next = mWalk.back().second;
        if (next >= parent->GetChildCount()) {
            mWalk.pop_back();
            continue;
        }
        mWalk.back().second = next + 1;
        if (YMoxNode* child = parent->GetChild(next))
            Traverse(child);
    }
}
