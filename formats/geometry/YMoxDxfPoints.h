// The points a geometry writer writes for a mesh.
//
// One place where the writers ask for a mesh's points, so that the
// deformation of points by shapes and skins, when asked for, is applied
// the same way by every writer. For now it answers the mesh's own control
// points: deformed geometry joins here.
#pragma once

#include <vector>

#include "kernel/YVector.h"

class YMoxMesh;
class YMoxNode;

namespace dxf {

// The mesh's points as written for the node (object space).
std::vector<YVector4> MeshPointsToWrite(YMoxNode& node, const YMoxMesh& mesh, bool evaluateDeformations);

} // namespace dxf
