#include "geometry/YMoxGeometryBase.h"

#include <memory>

#include "geometry/YMoxLayer.h"

YMoxGeometryBase::YMoxGeometryBase(YMoxObjectManager* manager) : YMoxLayerContainer(manager) {}

YMoxGeometryBase::~YMoxGeometryBase() = default;

bool YMoxGeometryBase::InitControlPoints(int count)
{
    if (count < 0)
        return false;
    mControlPoints.assign(static_cast<size_t>(count), YVector4());
    return true;
}

bool YMoxGeometryBase::ResizeControlPoints(int count)
{
    if (count < 0)
        return false;
    mControlPoints.resize(static_cast<size_t>(count));
    return true;
}

bool YMoxGeometryBase::GetControlPointAt(int index, YVector4& out) const
{
    if (index < 0 || index >= GetControlPointsCount())
        return false;
    out = mControlPoints[index];
    return true;
}

bool YMoxGeometryBase::SetControlPoints(const YVector4* points, int count)
{
    if (count < 0 || (count > 0 && !points))
        return false;
    mControlPoints.assign(points, points + count);
    return true;
}

void YMoxGeometryBase::InitNormals(int count)
{
    if (GetLayerCount() == 0)
        CreateLayer();
    YMoxLayer* layer = GetLayer(0);
    YMoxLayerElementNormal* normals = layer->GetNormals();
    if (!normals)
        normals = layer->SetNormals(std::make_unique<YMoxLayerElementNormal>());
    const bool byPolygonVertex = count > 0 && count != GetControlPointsCount();
    normals->SetMappingMode(byPolygonVertex ? YMoxLayerElement::eByPolygonVertex : YMoxLayerElement::eByVertice);
    normals->SetReferenceMode(YMoxLayerElement::eDirect);
    normals->ClearDirectArray();
    (void)normals->ResizeDirectArray(byPolygonVertex ? count : GetControlPointsCount());
}

YVector4* YMoxGeometryBase::GetNormals()
{
    YMoxLayer* layer = GetLayer(0);
    YMoxLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
    return normals ? normals->GetDirectData() : nullptr;
}

bool YMoxGeometryBase::SetControlPointAt(const YVector4& point, const YVector4& normal, int index)
{
    YMoxLayer* layer = GetLayer(0);
    YMoxLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
    if (!normals || index < 0)
        return false;
    if (index - GetControlPointsCount() > kMaxControlPointsAddedAtOnce ||
        index - normals->GetDirectCount() > kMaxControlPointsAddedAtOnce)
        return false;
    if (index >= GetControlPointsCount())
        mControlPoints.resize(static_cast<size_t>(index) + 1);
    if (index >= normals->GetDirectCount())
        (void)normals->ResizeDirectArray(index + 1);
    mControlPoints[index] = point;
    return normals->SetDirectAt(index, normal);
}

void YMoxGeometryBase::CopyControlPoints(const YMoxGeometryBase& other)
{
    if (&other != this)
        mControlPoints = other.mControlPoints;
}
