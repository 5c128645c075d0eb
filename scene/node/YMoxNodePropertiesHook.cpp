// The node property set's connection hook and its forwarding of user
// property changes to the owner node.
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"

bool YMoxNodeProperties::ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index,
                                               YPlug* peer, int connectionType, YPlug* extra)
{
    // A connection made, cut, replaced or moved may change a parent: matrices
    // cached from the tree look again.
    if (event >= kEventAfterConnectSource && event <= kEventAfterMoveSource)
        yedit::Advance();
    if (event == kEventSourceRequest && plug == this && mNode) {
        YMoxNode* child = YMoxNode::FromPlug(peer);
        if (child && mNode->WouldCloseCycle(child)) {
            mNode->GetError().SetLastErrorID(YMoxNode::eCyclicGraph);
            return false;
        }
    }
    // Attaching a connected child to the parent's scene registry, and
    // detaching a disconnected one, come with the scene registry.
    return YMoxPropertyHandler::ForwardConnectRequest(chain, event, plug, index, peer, connectionType, extra);
}

void YMoxNodeProperties::UserPropertyChanged(YMoxUserProperty* userProperty)
{
    yedit::Advance();
    if (mNode)
        mNode->UpdateChannelDefaults(userProperty);
}
