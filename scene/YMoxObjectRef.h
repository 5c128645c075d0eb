// Weak references to scene objects (object/YWeakRef.h).
//
// A scene object's anchor is its property set: the object owns it and
// releases it when it goes, so a reference taken through the set answers
// null from then on. Holders of materials, textures, poses and other
// objects the object manager owns and may destroy keep them this way.
#pragma once

#include "object/YWeakRef.h"

class YMoxObject;
class YPlug;

// The object's property set as a plug; null for null and for an object
// without a set (which cannot be held weakly: its references stay empty).
YPlug* GetObjectAnchor(YMoxObject* object);

// A reference to the object; the empty one for null. T is a YMoxObject.
template <class T>
YWeakRef<T> MakeObjectRef(T* object)
{
    return YWeakRef<T>(object, object ? GetObjectAnchor(object) : nullptr);
}
