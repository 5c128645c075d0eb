/*
 * Lets a shape copy points and layers from another geometry base and leave its holder before it is
 * destroyed.
 */
#include "geometry/YMoxShape.h"

#include "geometry/YMoxGeometry.h"

YMoxShape::YMoxShape(YMoxObjectManager* manager) : YMoxGeometryBase(manager) {}

YMoxShape::~YMoxShape()
{
    if (YMoxGeometry* holder = GetHolder())
        holder->ReleaseShape(this);
}

void YMoxShape::Copy(const YMoxGeometryBase& other)
{
    if (&other == this)
        return;
    CopyControlPoints(other);
    CopyLayers(other);
}
