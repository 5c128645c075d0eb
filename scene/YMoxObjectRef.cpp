/*
 * Finds a scene object's weak-reference anchor, passing null through.
 */
#include "scene/YMoxObjectRef.h"

#include "object/YMoxPropertyHandler.h"
#include "scene/YMoxObject.h"

YPlug* GetObjectAnchor(YMoxObject* object) { return object ? object->GetProperties() : nullptr; }
