/*
 * Sizes and fills the control points, held here, and the normals, held in the normal element of
 * layer 0. The two arrays have lengths of their own, so each is checked and grown by its own
 * count. Refused sizes are reported through the virtual RecordSizeFailure, which lets a derived
 * geometry choose the holder. SetControlPointAt needs a normal element to exist already, for
 * instance through InitNormals.
 */
#include "geometry/YMoxGeometryBase.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "geometry/YMoxLayer.h"

YMoxGeometryBase::YMoxGeometryBase(YMoxObjectManager* manager) : YMoxLayerContainer(manager) {}

YMoxGeometryBase::~YMoxGeometryBase() = default;

bool YMoxGeometryBase::CheckCount(long long count, const char* what)
{
    if (count >= 0 && count <= kMaxGeometryItemCount)
        return true;
    // A text longer than the buffer is cut by snprintf, not written past its end.
    char message[128];
    std::snprintf(message, sizeof message, "%s %lld out of range (0 to %d)", what, count, kMaxGeometryItemCount);
    RecordSizeFailure(message);
    return false;
}

void YMoxGeometryBase::RecordSizeFailure(const char* text)
{
    // The qualified call picks the layer container's holder, whatever a derived class declares as
    // GetError.
    YMoxLayerContainer::GetError().SetLastError(eCountOutOfRange, text);
}

bool YMoxGeometryBase::InitControlPoints(int count)
{
    if (!CheckCount(count, "Control point count"))
        return false;
    // Unlike resize, assign also overwrites the points already there.
    mControlPoints.assign(static_cast<size_t>(count), YVector4());
    return true;
}

bool YMoxGeometryBase::ResizeControlPoints(int count)
{
    if (!CheckCount(count, "Control point count"))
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
    if (!CheckCount(count, "Control point count"))
        return false;
    if (count > 0 && !points)
        return false;
    // With count 0 the range is empty even for a null pointer, and the geometry ends up without
    // points. The source must not lie in mControlPoints itself, which assign overwrites.
    mControlPoints.assign(points, points + count);
    return true;
}

bool YMoxGeometryBase::InitNormals(int count)
{
    // A count of 0 or below asks for one normal per control point.
    if (count > 0 && !CheckCount(count, "Normal count"))
        return false;
    // With 8 control points, a count of 24 gives 24 normals by polygon vertex, while 8, 0 or -1
    // gives 8 by control point.
    const bool byPolygonVertex = count > 0 && count != GetControlPointsCount();
    // Made whole before the element changes, so that running out of memory
    // leaves it as it was.
    std::vector<YVector4> normals(static_cast<size_t>(byPolygonVertex ? count : GetControlPointsCount()));
    if (GetLayerCount() == 0)
        CreateLayer();
    YMoxLayer* layer = GetLayer(0);
    YMoxLayerElementNormal* element = layer->GetNormals();
    if (!element)
        element = layer->SetNormals(std::make_unique<YMoxLayerElementNormal>());
    // An element found in the layer is reused and may carry other modes, so both are set again.
    element->SetMappingMode(byPolygonVertex ? YMoxLayerElement::eByPolygonVertex : YMoxLayerElement::eByVertice);
    element->SetReferenceMode(YMoxLayerElement::eDirect);
    element->TakeDirectArray(std::move(normals));
    return true;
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
    // Both distances are tested before either array grows, so a refusal changes neither. With 10
    // points, index 65546 is exactly 65536 past the count and passes; 65547 is refused.
    if (index - GetControlPointsCount() > kMaxControlPointsAddedAtOnce ||
        index - normals->GetDirectCount() > kMaxControlPointsAddedAtOnce) {
        char message[128];
        std::snprintf(message, sizeof message, "Control point index %d more than %d past the count", index,
                      kMaxControlPointsAddedAtOnce);
        RecordSizeFailure(message);
        return false;
    }
    // Each array grows only if it is too short: with 8 points and 24 normals, index 10 makes 11
    // points and leaves the normals at 24.
    if (index >= GetControlPointsCount())
        mControlPoints.resize(static_cast<size_t>(index) + 1);
    if (index >= normals->GetDirectCount())
        (void)normals->ResizeDirectArray(index + 1); // within the limit: index is below the point count's
    mControlPoints[index] = point;
    return normals->SetDirectAt(index, normal);
}

void YMoxGeometryBase::CopyControlPoints(const YMoxGeometryBase& other)
{
    if (&other != this)
        mControlPoints = other.mControlPoints;
}
