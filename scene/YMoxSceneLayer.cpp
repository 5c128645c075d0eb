/*
 * Registers the class records of the node and attribute property sets and hands node attributes a
 * function that leads from a node to its take nodes.
 */
#include "scene/YMoxSceneLayer.h"

#include "object/YClassId.h"
#include "scene/YMoxGenericNode.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

// The return converts the node to its YMoxTakeNodeContainer base, which needs the full definition
// of YMoxNode; a null node stays null.
YMoxTakeNodeContainer* NodeTakeNodes(YMoxNode* node) { return node; }

} // namespace

void RegisterSceneLayer()
{
    RegisterClassRecords<YMoxNodeProperties, YMoxNullProperties, YMoxSkeletonProperties, YMoxMarkerProperties,
                         YMoxLightProperties, YMoxCameraProperties, YMoxGenericNodeProperties>();
    // Attributes reach the take nodes of their node through this access.
    YMoxNodeAttribute::SetNodeTakeNodesAccess(&NodeTakeNodes);
}

void UnregisterSceneLayer() { YMoxNodeAttribute::SetNodeTakeNodesAccess(nullptr); }
