// The writer's walk of a node tree: every descendant of a node, depth first,
// each parent before its children, children in order. An explicit stack of
// (node, next child) stands for the recursion, so deep chains stay off the
// call stack.
#pragma once

#include <utility>
#include <vector>

#include "scene/node/YMoxNode.h"

template <typename Visit>
void ForEachDescendantPreOrder(YMoxNode* root, Visit visit)
{
    if (!root)
        return;
    std::vector<std::pair<YMoxNode*, int>> stack;
    stack.emplace_back(root, 0);
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next >= node->GetChildCount()) {
            stack.pop_back();
            continue;
        }
        YMoxNode* child = node->GetChild(next++);
        visit(child);
        stack.emplace_back(child, 0);
    }
}
