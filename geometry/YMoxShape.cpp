#include "geometry/YMoxShape.h"

YMoxShape::YMoxShape(YMoxObjectManager* manager) : YMoxGeometryBase(manager) {}

YMoxShape::~YMoxShape() = default;

void YMoxShape::Copy(const YMoxGeometryBase& other)
{
    if (&other == this)
        return;
    CopyControlPoints(other);
    CopyLayers(other);
}
