// The node property set's connection hook, the links its end leaves
// behind, and its forwarding of user property changes to the owner node.
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"

bool YMoxNodeProperties::ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index,
                                               YPlug* peer, int connectionType, YPlug* extra)
{
    // A connection made, cut, replaced or moved may change a parent: matrices
    // cached from the tree look again.
    if (event >= kEventAfterConnectSource && event <= kEventAfterMoveSource)
        yedit::Advance();
    // A set whose node went (LetGoOfNode) joins no tree: a node set linked
    // to it would count a child or a parent that no node answers for.
    if (!mNode && plug == this && (event == kEventSourceRequest || event == kEventDestinationRequest) && peer &&
        peer->GetClassId() == StaticClassId())
        return false;
    // Only the set's own connections to other node sets make the tree.
    YMoxNode* child = plug == this && mNode ? YMoxNode::FromPlug(peer) : nullptr;
    if (child) {
        if (event == kEventSourceRequest && mNode->RefusesChild(child)) {
            mNode->GetError().SetLastErrorID(YMoxNode::eCyclicGraph);
            return false;
        }
        // A clash leaves the child where the connection put it, with the
        // code on the child; AddChild checks for one first.
        if (event == kEventAfterConnectSource) {
            mNode->ChildLinked(child, this, (connectionType & kOneWayConnection) != 0);
            (void)child->SetSceneRegistry(mNode->GetSceneRegistry(), false);
        }
        else if (event == kEventAfterDisconnectSource) {
            mNode->ChildUnlinked(child);
            (void)child->SetSceneRegistry(nullptr, false);
        }
    }
    return YMoxPropertyHandler::ForwardConnectRequest(chain, event, plug, index, peer, connectionType, extra);
}

YMoxNodeProperties::~YMoxNodeProperties()
{
    // A link one end refused to cut is still listed, and goes with this set
    // without a hook hearing of it.
    if (mNode)
        ChildrenLeftLoseTheirParent();
}

void YMoxNodeProperties::ChildrenLeftLoseTheirParent()
{
    // Each child still listed must stop naming this set's node as its
    // parent, and matrices cached from the tree look again.
    for (int i = 0, count = GetSrcCount(); i < count; ++i)
        if (YMoxNode* child = YMoxNode::FromPlug(GetSrc(i))) {
            yedit::Advance();
            child->ParentLinkGone(this);
        }
}

void YMoxNodeProperties::LetGoOfNode()
{
    // Nothing else holds the set: it dies with the node's release of it,
    // while the node still hears its links go.
    if (!mNode || GetLockCount() == 0)
        return;
    // Held by a hold or by a handler of its own event, the set outlives the
    // node. Its links to other node sets are cut now, while the node hears
    // them, in the order and with the events of the set's own destruction:
    // children from the last, then parents from the last. Where an end
    // refuses the cut, the child stops naming the node all the same. Then
    // the set forgets the node: its hook does nothing for it any more, and
    // nothing finds the node through it (YMoxNode::FromPlug answers null).
    const int nodeSets = StaticClassId();
    (void)DisconnectAllSrcOfClass(nodeSets);
    (void)DisconnectAllDstOfClass(nodeSets);
    ChildrenLeftLoseTheirParent();
    mNode = nullptr;
}

void YMoxNodeProperties::UserPropertyChanged(YMoxUserProperty* userProperty)
{
    yedit::Advance();
    if (mNode)
        mNode->UpdateChannelDefaults(userProperty);
}
