#include "scene/YMoxSceneClasses.h"

#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

YMoxTakeNodeContainer* NodeTakeNodes(YMoxNode* node) { return node; }

} // namespace

void RegisterSceneClassRecords()
{
    // Each property-set class of the scene adds the call of its
    // StaticClassInfo here, parents before children.
    (void)YMoxNodeProperties::RegisterClassRecord();
    // Attributes reach the take nodes of their node through this access.
    YMoxNodeAttribute::SetNodeTakeNodesAccess(&NodeTakeNodes);
}
