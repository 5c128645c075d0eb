// The deformed geometry the geometry writers write: a mesh's points as its
// blend shapes and skin clusters pose them.
//
// Every routine works on an array of points the caller owns, one per
// control point of the mesh (the mesh's own points copied into a work
// array, or the tips of its normals): the scene is never changed. Writers
// call ApplyShapeDeformation first, then ApplySkinDeformation, each only
// when their "Evaluate Link/Shape deformations" option is on and the mesh
// has shapes (clusters). The node matrices take the nodes' "Lcl
// Translation", "Lcl Rotation" and "Lcl Scaling" values only: no pivots, no
// animation.
#pragma once

#include <vector>

#include "kernel/YMatrix.h"
#include "kernel/YVector.h"

class YMoxMesh;
class YMoxNode;

// The mesh whose shapes and clusters pose the points of written: the
// node's own mesh when written is a triangulated copy of it (same points,
// but none of the shapes' channel values), else written itself.
YMoxMesh& PosingMesh(YMoxNode& node, YMoxMesh& written);

// points[j] += w_i (shape_i[j] - input[j]) for every shape i with its
// default channel value w_i; offsets are taken against the input points.
// A shape shorter than the points moves only its own points.
void ApplyShapeDeformation(YMoxNode* node, YMoxMesh& mesh, std::vector<YVector4>& points);

// Moves the points by the clusters' link matrices and weights in the link
// mode of cluster 0 (0 normalize, 1 additive, 2 total one); meshMatrix is
// the matrix the writer writes the mesh with. Clusters without a link,
// weights of 0 and indices outside the points are skipped; a cluster whose
// matrix is not finite (a singular transform) moves nothing.
void ApplySkinDeformation(const YMoxXMatrix& meshMatrix, YMoxMesh& mesh, std::vector<YVector4>& points);

// The matrix of the node's "Lcl Translation", "Lcl Rotation" (Euler
// degrees) and "Lcl Scaling" values.
YMoxXMatrix ComputeNodeLocalMatrix(const YMoxNode& node);
// The node's local matrix after those of its parents (parent on the left).
YMoxXMatrix ComputeNodeGlobalMatrix(const YMoxNode& node);

// Element-wise helpers of the skin routine on the 16 elements of the
// row-major buffer.
void ScaleMatrix(YMoxXMatrix& matrix, double weight);
void AddToMatrixDiagonal(YMoxXMatrix& matrix, double value);
void AddMatrix(YMoxXMatrix& matrix, const YMoxXMatrix& other);
