// Curve-node trees for the filter tests.
#pragma once

#include <initializer_list>

#include "animation/YFCurveNode.h"

namespace filtertest {

using Tree = YFCurveNodePtr;

// A node with one child per name, each child owning an empty curve.
inline Tree MakeTree(const char* name, std::initializer_list<const char*> children, int layerType = 0)
{
    Tree node(YFCurveNode::Create(name, nullptr, layerType));
    for (const char* child : children) {
        YFCurveNode* c = YFCurveNode::Create(child, nullptr);
        c->SetFCurve(new YFCurve, true);
        node->AddChild(c);
    }
    return node;
}

// Gives the child of that index a copy of the curve.
inline void SetChildCurve(YFCurveNode& node, int index, const YFCurve& curve)
{
    YFCurve* copy = new YFCurve;
    copy->CopyFrom(curve, true);
    node.GetChild(index)->SetFCurve(copy, true);
}

} // namespace filtertest
