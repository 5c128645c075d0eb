#include "scene/YNodeVisitor.h"

#include <utility>

#include "scene/node/YMoxNode.h"

YNodeVisitor::~YNodeVisitor() = default;

const std::vector<YMoxNode*>& YNodeVisitor::Visit(YMoxNode* root)
{
    mRoot = root;
    if (root)
        Traverse(root);
    return mNodes;
}

void YNodeVisitor::Traverse(YMoxNode* node)
{
    if (Test(node))
        CollectNode(node);
    // Each entry: a node whose children are being walked and the index of
    // the next child to enter.
    std::vector<std::pair<YMoxNode*, int>> stack;
    stack.emplace_back(node, 0);
    while (!stack.empty()) {
        auto& [parent, next] = stack.back();
        if (next >= parent->GetChildCount()) {
            stack.pop_back();
            continue;
        }
        YMoxNode* child = parent->GetChild(next++);
        if (!child)
            continue;
        if (Test(child))
            CollectNode(child);
        stack.emplace_back(child, 0);
    }
}
