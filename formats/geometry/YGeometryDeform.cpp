/*
 * Moves a mesh's control points by its shapes and its skin clusters, with the node and matrix
 * arithmetic this takes. Both deformers rewrite the caller's points in place, so whatever runs
 * second works on the result of the first. Skinning first gathers one matrix per point over the
 * clusters, then applies those matrices in a final pass.
 */
#include "formats/geometry/YGeometryDeform.h"

#include <cmath>

#include "geometry/YMoxCluster.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxShape.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"

namespace {

// Compared directly with the result of GetLinkMode, so the numbers must stay in step with it.
enum ELinkMode : int { eNormalize = 0, eAdditive = 1, eTotalOne = 2 };

// A single NaN or infinite entry would spread to the points a cluster weighs, so the skinning
// drops such a cluster whole.
bool IsFinite(const YMoxXMatrix& matrix)
{
    const double* m = matrix.Buffer();
    for (int k = 0; k < 16; ++k)
        if (!std::isfinite(m[k]))
            return false;
    return true;
}

// The matrix that takes a point of the mesh where the cluster's link puts
// it.
YMoxXMatrix ClusterMatrix(const YMoxXMatrix& meshMatrix, const YMoxCluster& cluster, int mode)
{
    YMoxXMatrix transform = cluster.GetTransformMatrix();
    YMoxXMatrix associate = meshMatrix;
    // Transform and associate must switch together: they are the binding and present matrices of
    // the same reference node.
    if (mode == eAdditive && cluster.GetAssociateModel()) {
        transform = cluster.GetTransformAssociateModelMatrix();
        associate = ComputeNodeGlobalMatrix(*cluster.GetAssociateModel());
    }
    const YMoxXMatrix link = ComputeNodeGlobalMatrix(*cluster.GetLink());
    const YMoxXMatrix x = cluster.GetTransformLinkMatrix().Inverse() * transform;
    const YMoxXMatrix y = link.Inverse() * associate;
    // Works out as associate⁻¹ * link * bindLink⁻¹ * transform. Read from the right, a point goes
    // into the link's space as bound, out through the link's present place and back to the
    // reference's space. If neither has moved since binding, this is the identity.
    return y.Inverse() * x;
}

} // namespace

YMoxMesh& PosingMesh(YMoxNode& node, YMoxMesh& written)
{
    YMoxNodeAttribute* attribute = node.GetNodeAttribute();
    if (attribute && attribute != &written && attribute->GetAttributeType() == eMoxAttributeMesh) {
        auto* own = static_cast<YMoxMesh*>(attribute);
        // Points are matched by index, so the node's own mesh serves only when its count equals
        // that of the written one.
        if (own->GetControlPointsCount() == written.GetControlPointsCount())
            return *own;
    }
    return written;
}

void ApplyShapeDeformation(YMoxNode* /*node*/, YMoxMesh& mesh, std::vector<YVector4>& points)
{
    // Offsets are measured from this copy, which makes the shapes add up in any order. A
    // coordinate 10 with targets 14 and 12, both weighted 0.5, ends at 10 + 2 + 1 = 13.
    const std::vector<YVector4> input = points;
    const int shapeCount = mesh.GetShapeCount();
    for (int i = 0; i < shapeCount; ++i) {
        const YMoxShape* shape = mesh.GetShape(i);
        if (!shape)
            continue;
        const double weight = mesh.GetDefaultShapeChannelValue(i);
        if (weight == 0.0)
            continue;
        const YVector4* shapePoints = shape->GetControlPoints();
        const size_t count = std::min(input.size(), static_cast<size_t>(shape->GetControlPointsCount()));
        for (size_t j = 0; j < count; ++j)
            points[j] += (shapePoints[j] - input[j]) * weight;
    }
}

void ApplySkinDeformation(const YMoxXMatrix& meshMatrix, YMoxMesh& mesh, std::vector<YVector4>& points)
{
    const int clusterCount = mesh.GetClusterCount();
    if (clusterCount == 0 || points.empty())
        return;
    // The first cluster's mode governs them all; a null first cluster means eNormalize.
    const int mode = mesh.GetCluster(0) ? mesh.GetCluster(0)->GetLinkMode() : eNormalize;
    const size_t n = points.size();
    YMoxXMatrix zero;
    ScaleMatrix(zero.SetIdentity(), 0.0);
    YMoxXMatrix identity;
    identity.SetIdentity();
    // Additive mode multiplies matrices together, so it starts from the identity; the other modes
    // sum from zero.
    std::vector<YMoxXMatrix> sums(n, mode == eAdditive ? identity : zero);
    std::vector<double> weights(n, 0.0);

    for (int c = 0; c < clusterCount; ++c) {
        const YMoxCluster* cluster = mesh.GetCluster(c);
        if (!cluster || !cluster->GetLink())
            continue;
        const YMoxXMatrix matrix = ClusterMatrix(meshMatrix, *cluster, mode);
        if (!IsFinite(matrix))
            continue;
        const int count = cluster->GetControlPointIndicesCount();
        const int* indices = cluster->GetControlPointIndices();
        const double* clusterWeights = cluster->GetControlPointWeights();
        for (int k = 0; k < count; ++k) {
            const int p = indices[k];
            const double x = clusterWeights[k];
            if (x == 0.0 || p < 0 || static_cast<size_t>(p) >= n)
                continue;
            YMoxXMatrix w = matrix;
            ScaleMatrix(w, x);
            if (mode == eAdditive) {
                // Blends the matrix with the identity: weight 0.25 gives a quarter of the
                // movement. The products make cluster order matter here, and the weight merely
                // marks the point as touched.
                AddToMatrixDiagonal(w, 1.0 - x);
                sums[p] = w * sums[p];
                weights[p] = 1.0;
            } else {
                AddMatrix(sums[p], w);
                weights[p] += x;
            }
        }
    }

    for (size_t i = 0; i < n; ++i) {
        // Leaves points without influence where they are, and keeps the division below from
        // meeting zero when weights cancel out.
        if (weights[i] == 0.0)
            continue;
        const YVector4 q = points[i];
        YVector4 moved = sums[i].MultT(q);
        // With weights 0.5 and 0.25, eNormalize divides the sum by 0.75, while eTotalOne adds 0.25
        // of the unmoved point.
        if (mode == eNormalize)
            moved /= weights[i];
        else if (mode == eTotalOne)
            moved += q * (1.0 - weights[i]);
        moved.w = q.w;
        points[i] = moved;
    }
}

YMoxXMatrix ComputeNodeLocalMatrix(const YMoxNode& node)
{
    YVector4 t, r, s;
    node.GetLclTranslation(t);
    node.GetLclRotation(r);
    node.GetLclScaling(s);
    YMoxXMatrix matrix;
    matrix.SetIdentity();
    matrix.SetT(t);
    matrix.SetR(r);
    matrix.SetS(s);
    return matrix;
}

YMoxXMatrix ComputeNodeGlobalMatrix(const YMoxNode& node)
{
    // Walked up with a loop: a chain of any depth is safe.
    YMoxXMatrix global = ComputeNodeLocalMatrix(node);
    // Parents multiply from the left, so the root's matrix applies last. The chain must end in
    // null.
    for (const YMoxNode* parent = node.GetParent(); parent; parent = parent->GetParent())
        global = ComputeNodeLocalMatrix(*parent) * global;
    return global;
}

void ScaleMatrix(YMoxXMatrix& matrix, double weight)
{
    double* m = matrix.Buffer();
    for (int k = 0; k < 16; ++k)
        m[k] *= weight;
}

void AddToMatrixDiagonal(YMoxXMatrix& matrix, double value)
{
    double* m = matrix.Buffer();
    for (int k : {0, 5, 10, 15})
        m[k] += value;
}

void AddMatrix(YMoxXMatrix& matrix, const YMoxXMatrix& other)
{
    double* m = matrix.Buffer();
    const double* o = other.Buffer();
    for (int k = 0; k < 16; ++k)
        m[k] += o[k];
}
