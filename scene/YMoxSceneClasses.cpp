#include "scene/YMoxSceneClasses.h"

#include "scene/node/YMoxNodeProperties.h"

void RegisterSceneClassRecords()
{
    // Each property-set class of the scene adds the call of its
    // StaticClassInfo here, parents before children.
    (void)YMoxNodeProperties::RegisterClassRecord();
}
