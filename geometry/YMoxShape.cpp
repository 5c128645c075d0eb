#include "geometry/YMoxShape.h"

#include "geometry/YMoxGeometry.h"

YMoxShape::YMoxShape(YMoxObjectManager* manager) : YMoxGeometryBase(manager) {}

YMoxShape::~YMoxShape()
{
    if (mHolder)
        mHolder->ReleaseShape(this);
}

void YMoxShape::Copy(const YMoxGeometryBase& other)
{
    if (&other == this)
        return;
    CopyControlPoints(other);
    CopyLayers(other);
}
