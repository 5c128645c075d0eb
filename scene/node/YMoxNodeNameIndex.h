// Nodes of a sub-tree by name, for lookups that would otherwise walk the
// tree once per name.
#pragma once

#include <string_view>
#include <unordered_map>

#include "kernel/YKeyedHash.h"

class YMoxNode;

using YMoxNodesByName = std::unordered_map<std::string_view, YMoxNode*, YKeyedNameHash>;

// Every node below root (root itself left out), met depth first with
// parents before children; of several nodes of one name the first met is
// kept. The keys view the nodes' names: the index is good only while no
// node of it is renamed or destroyed. Walks with its own stack; a null root
// gives an empty index.
YMoxNodesByName IndexSubTreeByName(const YMoxNode* root);
