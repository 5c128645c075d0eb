/*
 * Copies a mesh's control points into a vector for the writers, and answers an empty vector when
 * the mesh has no point array.
 */
#include "formats/geometry/YMoxDxfPoints.h"

#include "geometry/YMoxMesh.h"

namespace dxf {

std::vector<YVector4> MeshPointsToWrite(YMoxNode& /*node*/, const YMoxMesh& mesh, bool /*evaluateDeformations*/)
{
    const YVector4* points = mesh.GetControlPoints();
    return points ? std::vector<YVector4>(points, points + mesh.GetControlPointsCount()) : std::vector<YVector4>();
}

} // namespace dxf
