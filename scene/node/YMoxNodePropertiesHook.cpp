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
            mNode->ChildLinked(child, (connectionType & kOneWayConnection) != 0);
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
    // without a hook hearing of it: its child must stop naming this set's
    // node as its parent, and matrices cached from the tree look again.
    for (int i = 0, count = mNode ? GetSrcCount() : 0; i < count; ++i)
        if (YMoxNode* child = YMoxNode::FromPlug(GetSrc(i))) {
            yedit::Advance();
            child->ParentLinkGone(this);
        }
}

void YMoxNodeProperties::UserPropertyChanged(YMoxUserProperty* userProperty)
{
    yedit::Advance();
    if (mNode)
        mNode->UpdateChannelDefaults(userProperty);
}
