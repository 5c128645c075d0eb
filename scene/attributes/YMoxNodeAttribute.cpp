/*
 * Ties an attribute to its node and walks the node's take nodes on attaching and detaching,
 * calling the virtual hooks that derived attributes override. The walk goes through one function
 * pointer shared by all attributes, which has to be installed before attaching for the hooks to
 * run.
 */
#include "scene/attributes/YMoxNodeAttribute.h"

#include "scene/YMoxTakeNodeContainer.h"

namespace {

// Returned by reference so that SetNodeTakeNodesAccess can assign through it.
YMoxNodeAttribute::NodeTakeNodesAccess& Access()
{
    static YMoxNodeAttribute::NodeTakeNodesAccess access = nullptr;
    return access;
}

} // namespace

YMoxNodeAttribute::YMoxNodeAttribute(YMoxObjectManager* manager) : mManager(manager) {}

YMoxNodeAttribute::~YMoxNodeAttribute() = default;

void YMoxNodeAttribute::ConnectToNode(YMoxNode* node)
{
    // Set before the walk, so a hook can already call GetNode; it stays set even when there are no
    // take nodes to visit.
    mNode = node;
    YMoxTakeNodeContainer* takeNodes = TakeNodesOf(node);
    if (!takeNodes)
        return;
    // Counted on each turn: a hook may add take nodes, which then get theirs too.
    for (int i = 0; i < takeNodes->GetTakeNodeCount(); ++i)
        TakeNodeAdded(takeNodes->GetTakeNode(i));
}

void YMoxNodeAttribute::DisconnectFromNode()
{
    if (!mNode)
        return;
    if (YMoxTakeNodeContainer* takeNodes = TakeNodesOf(mNode))
        for (int i = 0; i < takeNodes->GetTakeNodeCount(); ++i)
            TakeNodeRemoved(takeNodes->GetTakeNode(i));
    // Cleared only after the walk, so GetNode still answers inside TakeNodeRemoved.
    mNode = nullptr;
}

void YMoxNodeAttribute::SetNodeTakeNodesAccess(NodeTakeNodesAccess access) { Access() = access; }

YMoxTakeNodeContainer* YMoxNodeAttribute::TakeNodesOf(YMoxNode* node)
{
    return Access() ? Access()(node) : nullptr;
}

void YMoxNodeAttribute::TakeNodeAdded(YMoxTakeNode*) {}

void YMoxNodeAttribute::TakeNodeRemoved(YMoxTakeNode*) {}

void YMoxNodeAttribute::GetAnimatableProperties(std::vector<YProperty*>&) {}

YString YMoxNodeAttribute::GetTypeName() const { return YString(); }

YStringList YMoxNodeAttribute::GetTypeFlags() const { return YStringList(); }

void YMoxNodeAttribute::ForgetSceneRegistry() {}

void YMoxNodeAttribute::FollowSceneRegistry(YMoxSceneRegistry*) {}
