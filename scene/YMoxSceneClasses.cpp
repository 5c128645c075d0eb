#include "scene/YMoxSceneClasses.h"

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

YMoxTakeNodeContainer* NodeTakeNodes(YMoxNode* node) { return node; }

// A marker attribute's type; 0 for an attribute of marker type that is not
// a YMoxMarker.
int MarkerTypeOf(const YMoxNodeAttribute* attribute)
{
    const auto* marker = dynamic_cast<const YMoxMarker*>(attribute);
    return marker ? marker->GetMarkerType() : 0;
}

} // namespace

void RegisterSceneClassRecords()
{
    // Each property-set class of the scene adds the call of its
    // StaticClassInfo here, parents before children.
    (void)YMoxNodeProperties::RegisterClassRecord();
    (void)YMoxNullProperties::RegisterClassRecord();
    (void)YMoxSkeletonProperties::RegisterClassRecord();
    (void)YMoxMarkerProperties::RegisterClassRecord();
    (void)YMoxLightProperties::RegisterClassRecord();
    (void)YMoxCameraProperties::RegisterClassRecord();
    (void)YMoxGenericNodeProperties::RegisterClassRecord();
    // Attributes reach the take nodes of their node through this access.
    YMoxNodeAttribute::SetNodeTakeNodesAccess(&NodeTakeNodes);
    YMoxNode::SetMarkerTypeAccess(&MarkerTypeOf);
}
