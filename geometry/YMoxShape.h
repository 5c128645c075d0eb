// A blend shape: the control points and layers that one geometry blends
// towards by the weight of the shape's channel.
//
// A shape is a geometry base of its own, never attached to a node: a
// geometry (YMoxGeometry) holds it under a name, and registers its layers'
// materials and textures with the scene. The object manager makes and
// deletes it (YMoxObjectManager::CreateShape, DestroyShape).
//
// A shape is held by at most one geometry at a time (YMoxHeldByGeometry);
// a shape deleted while held leaves its geometry first.
#pragma once

#include "geometry/YMoxGeometryBase.h"
#include "geometry/YMoxHeldByGeometry.h"

class YMoxShape : public YMoxGeometryBase, public YMoxHeldByGeometry {
public:
    explicit YMoxShape(YMoxObjectManager* manager);
    // Taken out of its holder's list first, channels and scene links with it.
    ~YMoxShape() override;

    int GetAttributeType() const override { return eMoxAttributeShape; }
    // The control points and layers become copies of the other's; a copy
    // onto itself changes nothing.
    void Copy(const YMoxGeometryBase& other);
};
