/*
 * Builds a name lookup for a node's descendants with one depth-first walk that keeps pending nodes
 * on a vector.
 */
#include "scene/node/YMoxNodeNameIndex.h"

#include <vector>

#include "scene/node/YMoxNode.h"

YMoxNodesByName IndexSubTreeByName(const YMoxNode* root)
{
    YMoxNodesByName nodes;
    if (!root)
        return nodes;
    std::vector<YMoxNode*> pending;
    // Pushed last to first, so the first child is popped first.
    for (int i = root->GetChildCount() - 1; i >= 0; --i)
        pending.push_back(root->GetChild(i));
    while (!pending.empty()) {
        YMoxNode* node = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        const YString& name = node->GetName();
        // emplace leaves an existing key alone.
        nodes.emplace(std::string_view(name.Buffer(), static_cast<size_t>(name.GetLen())), node);
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            pending.push_back(node->GetChild(i));
    }
    return nodes;
}
