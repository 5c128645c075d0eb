// Tessellation of patches and nurbs into triangle meshes, with their
// shapes and skin clusters carried over.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/YMoxCluster.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPatch.h"
#include "geometry/YMoxShape.h"
#include "geometry/surface/YMoxGeometryConverter.h"
#include "geometry/surface/YNurbsSurfaceEvaluator.h"
#include "geometry/surface/YSurfaceEvaluator.h"
#include "geometry/surface/YWeightMap.h"
#include "scene/YMoxObjectManager.h"

namespace {

// Control points of each patch basis type's span that carry weight.
constexpr int32_t kPatchOrders[5] = {4, 3, 4, 4, 2};

bool IsClosedForm(int form) { return form == YMoxNurb::ePeriodic || form == YMoxNurb::eClosed; }

// The evaluator writes x, y, z only: every w becomes 1, and the normals
// (tangent products scaled by the parameter steps) unit length.
void FinishGrid(YVector4* points, YVector4* normals, int64_t count)
{
    for (int64_t i = 0; i < count; ++i) {
        // Both steps run on the evaluator's raw output, once per grid; w is set on the normal
        // after Normalize, so it ends as 1 whatever the scaling did to it.
        points[i].w = 1.0;
        normals[i].Normalize();
        normals[i].w = 1.0;
    }
}

} // namespace

// With count 4, a closed direction gives 0, 0.25, 0.5, 0.75 and reaches 1 only at index 4, the far
// side of the wrapping cell; an open one reaches 1 at index 3.
double YMoxGeometryConverter::TessellationParameter(int32_t index, int32_t count, bool closed)
{
    if (closed)
        return count > 0 ? double(index) / count : 0.0;
    // The guard covers count 1, where count - 1 would divide by zero.
    return count > 1 ? double(index) / (count - 1) : 0.0;
}

YMoxGeometryConverter::Failure YMoxGeometryConverter::EvaluatorFailed(const YSurfaceEvaluator& evaluator)
{
    // A null string must not reach the %s conversion, so it is replaced by an empty one.
    return Fail(eErrorEvaluator, "Geometry converter: the surface evaluator refused the surface: %s.",
                evaluator.GetError().GetLastErrorString() ? evaluator.GetError().GetLastErrorString() : "");
}

YMoxMesh* YMoxGeometryConverter::TriangulatePatch(YMoxPatch* patch)
{
    // Clearing first means that an error found after the call belongs to this call.
    mError.ClearLastError();
    if (!patch)
        return Fail(eErrorNull, "Geometry converter: no patch to tessellate.");
    const int types[2] = {patch->GetUType(), patch->GetVType()};
    // The range check has to precede the lookups in kPatchOrders and the casts to unsigned below;
    // a type of -1 would index before the table.
    for (int type : types)
        if (type < 0 || type > 4)
            return Fail(eErrorPatchType, "Geometry converter: patch basis type %d outside 0..4.", type);
    if (!CheckGrid(*patch, "patch", patch->GetUCount(), patch->GetVCount(), kPatchOrders[types[0]],
                   kPatchOrders[types[1]]))
        return nullptr;
    std::unique_ptr<YSurfaceEvaluator> evaluator =
        YSurfaceEvaluator::CreateForPatchTypes(static_cast<uint32_t>(types[0]), static_cast<uint32_t>(types[1]));
    // These flags decide the grid counts that Tessellate asks for, and it reads them back for the
    // topology, so the whole setup comes before that call.
    evaluator->SetClosedU(patch->GetUClosed() ? 1 : 0);
    evaluator->SetClosedV(patch->GetVClosed() ? 1 : 0);
    evaluator->SetStepU(patch->GetUStep());
    evaluator->SetStepV(patch->GetVStep());
    evaluator->SetControlPoints(patch->GetControlPoints(), patch->GetUCount(), patch->GetVCount());
    return Tessellate(*patch, *evaluator, patch->GetUCount(), patch->GetVCount());
}

YMoxMesh* YMoxGeometryConverter::TriangulateNurb(YMoxNurb* nurb)
{
    mError.ClearLastError();
    if (!nurb)
        return Fail(eErrorNull, "Geometry converter: no nurb to tessellate.");
    if (!CheckGrid(*nurb, "nurb", nurb->GetUCount(), nurb->GetVCount(), nurb->GetUOrder(), nurb->GetVOrder()))
        return nullptr;
    std::unique_ptr<YNurbsSurfaceEvaluator> evaluator =
        YNurbsSurfaceEvaluator::Create(nurb->GetUOrder(), nurb->GetVOrder());
    // The evaluator knows only closed or open, so periodic and closed forms are handed over as the
    // same flag.
    evaluator->SetClosedU(IsClosedForm(nurb->GetUForm()) ? 1 : 0);
    evaluator->SetClosedV(IsClosedForm(nurb->GetVForm()) ? 1 : 0);
    evaluator->SetStepU(nurb->GetUStep());
    evaluator->SetStepV(nurb->GetVStep());
    evaluator->SetControlPoints(nurb->GetControlPoints(), nurb->GetUCount(), nurb->GetVCount());
    // The weights are the points' fourth components.
    const int count = nurb->GetControlPointsCount();
    // The vector stays in scope until Tessellate has returned, so its data remains valid for the
    // evaluations made there, whether or not the evaluator keeps its own copy. The shapes are
    // evaluated with these weights too, since TessellateShapes replaces only the control points.
    std::vector<double> weights(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        weights[static_cast<size_t>(i)] = nurb->GetControlPoints()[i].w;
    // The first refusal ends the chain, so the reason recorded is that of the array that was
    // turned down.
    if (!evaluator->SetNurbsData(YNurbsSurfaceEvaluator::eKnotsU, nurb->GetUKnotVector(), nurb->GetUKnotCount()) ||
        !evaluator->SetNurbsData(YNurbsSurfaceEvaluator::eKnotsV, nurb->GetVKnotVector(), nurb->GetVKnotCount()) ||
        !evaluator->SetNurbsData(YNurbsSurfaceEvaluator::eWeights, weights.data(), count))
        return EvaluatorFailed(*evaluator);
    return Tessellate(*nurb, *evaluator, nurb->GetUCount(), nurb->GetVCount());
}

// Expects an evaluator with its flags, steps and control points already set, plus knots and
// weights for a nurb. It fills the points and normals, then the shapes, then the clusters, and
// builds the polygons last. The mesh exists in the manager from NewMesh on, so each later failure
// has to destroy it before answering null.
YMoxMesh* YMoxGeometryConverter::Tessellate(YMoxGeometry& source, YSurfaceEvaluator& evaluator, int32_t countU,
                                            int32_t countV)
{
    const int32_t nu = evaluator.GetOutputCountU();
    const int32_t nv = evaluator.GetOutputCountV();
    // A zero count is the evaluator's refusal of its setup. Testing it before NewMesh leaves
    // nothing to undo.
    if (nu == 0 || nv == 0)
        return EvaluatorFailed(evaluator);
    YMoxMesh* result = NewMesh();
    if (!result)
        return nullptr;
    // The copied layers must be in place before the polygons are built, because
    // BuildTessellatedMesh keeps their UV values and appends its own behind them.
    result->CopyLayers(source);
    result->CopyPivot(source);
    const int points = nu * nv;    // the evaluator caps the grid far below the largest int
    (void)result->InitControlPoints(points);
    (void)result->InitNormals(0);
    // The evaluator writes straight into the mesh's arrays. They must therefore have their final
    // size before the pointers are taken, and must not be resized until Evaluate is done.
    evaluator.SetOutputPoints(result->GetControlPoints(), points);
    evaluator.SetOutputNormals(result->GetNormals(), points);

    // Links from control points to new points, only when clusters need them.
    YWeightMap map;
    // The map's sources are the countU * countV control points and its targets the new points.
    // Without clusters it stays unused and Evaluate gets null.
    const bool linked = source.GetClusterCount() > 0;
    if (linked)
        (void)map.Init(countU * countV, points);
    if (!evaluator.Evaluate(linked ? &map : nullptr)) {
        (void)EvaluatorFailed(evaluator);
        DestroyAttribute(result);
        return nullptr;
    }
    FinishGrid(result->GetControlPoints(), result->GetNormals(), points);
    // The surface's grid is finished by now, since the shapes redirect the evaluator's inputs and
    // outputs. They evaluate without a map, so the links recorded for the surface stay as they are
    // for ConvertClusters.
    if (!TessellateShapes(source, *result, evaluator, countU, countV)) {
        DestroyAttribute(result);
        return nullptr;
    }
    if (linked) {
        std::vector<YMoxCluster*> clusters;
        for (int i = 0; i < source.GetClusterCount(); ++i)
            clusters.push_back(source.GetCluster(i));
        ConvertClusters(clusters, *result, map);
    }
    // The closed flags are read back from the evaluator, so the wrapping cells agree with the grid
    // that it actually produced.
    BuildTessellatedMesh(*result, nu, nv, evaluator.GetClosedU() == 1, evaluator.GetClosedV() == 1);
    return result;
}

bool YMoxGeometryConverter::TessellateShapes(YMoxGeometry& source, YMoxMesh& result, YSurfaceEvaluator& evaluator,
                                             int32_t countU, int32_t countV)
{
    // The shapes take their size from the mesh, so its control points must have been initialised.
    // On return the evaluator still points at the last shape's arrays, not at the mesh's.
    const int points = result.GetControlPointsCount();
    for (int i = 0; i < source.GetShapeCount(); ++i) {
        YMoxShape* from = source.GetShape(i);
        YMoxShape* shape = mManager->CreateShape();
        if (!shape)
            return Fail(eErrorCreate, "Geometry converter: the object manager made no shape.");
        shape->CopyLayers(*from);
        (void)shape->InitControlPoints(points);
        (void)shape->InitNormals(0);
        // Reading countU * countV points from the shape relies on CheckGrid having compared the
        // shape sizes with the surface beforehand.
        evaluator.SetControlPoints(from->GetControlPoints(), countU, countV);
        evaluator.SetOutputPoints(shape->GetControlPoints(), points);
        evaluator.SetOutputNormals(shape->GetNormals(), points);
        // The configuration evaluated once already; only the points changed.
        const bool evaluated = evaluator.Evaluate(nullptr);
        if (evaluated)
            FinishGrid(shape->GetControlPoints(), shape->GetNormals(), points);
        // AddShape is tried only after a successful evaluation. Until it succeeds the shape is not
        // part of the mesh, so destroying the mesh could not be relied on to remove it and it is
        // destroyed here.
        if (!evaluated || result.AddShape(shape, source.GetShapeName(i)) < 0) {
            (void)mManager->DestroyShape(shape);
            return evaluated ? Fail(eErrorCreate, "Geometry converter: shape %d could not be added.", i)
                             : EvaluatorFailed(evaluator);
        }
    }
    return true;
}

// --- clusters -------------------------------------------------------------------------------------------------

YMoxCluster* YMoxGeometryConverter::NewClusterLike(YMoxCluster& source, int linkMode)
{
    // Copies the link, associate model, user data and transforms but no control point indices or
    // weights; the caller fills those in. Null when the manager makes no cluster.
    YMoxCluster* cluster = mManager->CreateCluster();
    if (!cluster)
        return nullptr;
    cluster->SetLink(source.GetLink());
    // The name is carried over only when there is no link object to refer to; the associate model
    // below follows the same rule.
    if (!source.GetLink())
        cluster->SetLinkName(source.GetLinkName());
    cluster->SetAssociateModel(source.GetAssociateModel());
    if (!source.GetAssociateModel())
        cluster->SetAssociateModelName(source.GetAssociateModelName());
    cluster->SetUserData(source.GetUserDataID(), source.GetUserData());
    cluster->SetLinkMode(linkMode);
    cluster->SetTransformTranslation(source.GetTransformTranslation());
    cluster->SetTransformRotation(source.GetTransformRotation());
    cluster->SetTransformScaling(source.GetTransformScaling());
    cluster->SetTransformLinkTranslation(source.GetTransformLinkTranslation());
    cluster->SetTransformLinkRotation(source.GetTransformLinkRotation());
    cluster->SetTransformLinkScaling(source.GetTransformLinkScaling());
    cluster->SetTransformAssociateModelTranslation(source.GetTransformAssociateModelTranslation());
    cluster->SetTransformAssociateModelRotation(source.GetTransformAssociateModelRotation());
    cluster->SetTransformAssociateModelScaling(source.GetTransformAssociateModelScaling());
    return cluster;
}

void YMoxGeometryConverter::ConvertClusters(const std::vector<YMoxCluster*>& list, YMoxGeometry& result,
                                            YWeightMap& map)
{
    const int clusters = static_cast<int>(list.size());
    if (clusters == 0)
        return;
    const int32_t sourcePoints = map.GetCount(YWeightMap::eSources);
    const int32_t targetPoints = map.GetCount(YWeightMap::eTargets);
    // The links of every new point sum to 1.
    (void)map.Normalize(YWeightMap::eTargets, true);

    // Clusters (side 0) to control points (side 1); the map refuses, and
    // so leaves out, indices outside the control points.
    YWeightMap skin(clusters, sourcePoints);
    for (int c = 0; c < clusters; ++c) {
        const YMoxCluster* cluster = list[static_cast<size_t>(c)];
        const int* indices = cluster->GetControlPointIndices();
        const double* weights = cluster->GetControlPointWeights();
        for (int k = 0; k < cluster->GetControlPointIndicesCount(); ++k)
            (void)skin.Add(c, indices[k], weights[k]);
    }
    const int mode = list[0]->GetLinkMode();
    // Weights 2 and 6 on one control point become 0.25 and 0.75. As the basis weights of a new
    // point also sum to 1, non-negative weights then total 1 on a new point whose control points
    // are all weighted, which fits the total-one mode given to the new clusters.
    if (mode == YMoxCluster::eNormalize)
        (void)skin.Normalize(YWeightMap::eTargets, true);

    mSums.assign(static_cast<size_t>(targetPoints), 0.0);
    std::vector<char> seen(static_cast<size_t>(targetPoints), 0);
    for (int c = 0; c < clusters; ++c) {
        YMoxCluster* fresh = NewClusterLike(*list[static_cast<size_t>(c)], mode == YMoxCluster::eNormalize ? YMoxCluster::eTotalOne : mode);
        if (!fresh)
            continue;
        // Listing the new points reached keeps the work per cluster proportional to its links;
        // scanning mSums would cost targetPoints steps for each cluster.
        mTouched.clear();
        for (int32_t k = 0; k < skin.GetLinkCount(YWeightMap::eSources, c); ++k) {
            const YWeightLink* toPoint = skin.GetLink(YWeightMap::eSources, c, k);
            for (int32_t j = 0; j < map.GetLinkCount(YWeightMap::eSources, toPoint->item); ++j) {
                const YWeightLink* toVertex = map.GetLink(YWeightMap::eSources, toPoint->item, j);
                const auto t = static_cast<size_t>(toVertex->item);
                // A flag is needed because a sum of 0 does not prove a first visit: after a
                // product of 0 the same point would be listed twice.
                if (!seen[t]) {
                    seen[t] = 1;
                    mTouched.push_back(toVertex->item);
                }
                // Magnitudes are added, so a negative weight cannot cancel a positive one: -0.2 x
                // 0.5 adds 0.1.
                mSums[t] += std::fabs(toPoint->weight * toVertex->weight);
            }
        }
        // The points were met in link order; sorting gives the cluster ascending indices.
        std::sort(mTouched.begin(), mTouched.end());
        for (int32_t t : mTouched) {
            if (mSums[static_cast<size_t>(t)] != 0.0)
                fresh->AddControlPointIndex(t, mSums[static_cast<size_t>(t)]);
            // The reset also applies to points left out for a zero sum, because the next cluster
            // starts from these same arrays and expects zeros.
            mSums[static_cast<size_t>(t)] = 0.0;
            seen[static_cast<size_t>(t)] = 0;
        }
        // A cluster that was not taken is still held by the manager, so it is destroyed here.
        if (result.AddCluster(fresh) < 0)
            (void)mManager->DestroyCluster(fresh);
    }
}

// --- topology and UVs ------------------------------------------------------------------------------------------

void YMoxGeometryConverter::BuildTessellatedMesh(YMoxMesh& mesh, int32_t nu, int32_t nv, bool closedU, bool closedV)
{
    // An existing UV element is reused; only when none is found does layer 0 get a new one, and
    // the layer itself is created first if the mesh has none.
    YMoxLayer* layer = mesh.GetLayerByType(0, YMoxLayerElement::eUV);
    if (!layer) {
        if (mesh.GetLayerCount() == 0)
            mesh.CreateLayer();
        layer = mesh.GetLayer(0);
        layer->SetUVs(std::make_unique<YMoxLayerElementUV>());
    }
    YMoxLayerElementUV& uvs = *layer->GetUVs();
    // A copied element may come with other modes, so both are set to match the index per triangle
    // corner written below.
    uvs.SetMappingMode(YMoxLayerElement::eByPolygonVertex);
    uvs.SetReferenceMode(YMoxLayerElement::eIndexToDirect);

    // An open 4 x 3 grid has 3 x 2 = 6 cells, hence 12 triangles, 36 corners and 24 new UVs;
    // closing U makes it 4 x 2 = 8 cells.
    const int32_t cellsU = closedU ? nu : nu - 1;
    const int32_t cellsV = closedV ? nv : nv - 1;
    // Widening before the multiplication keeps the product out of 32-bit arithmetic.
    const int64_t cells = int64_t(cellsU) * cellsV;
    std::vector<YVector2> uvValues;
    uvValues.reserve(static_cast<size_t>(uvs.GetDirectCount() + 4 * cells));
    uvValues.assign(uvs.GetDirectArray().begin(), uvs.GetDirectArray().end());
    std::vector<int> uvIndices(static_cast<size_t>(6 * cells));
    (void)mesh.ReservePolygons(static_cast<int>(2 * cells), static_cast<int>(6 * cells));

    // Advances once per AddPolygon call, which keeps uvIndices in the order of the polygon
    // vertices.
    size_t corner = 0;
    for (int32_t r = 0; r < cellsV; ++r) {
        const double v0 = TessellationParameter(r, nv, closedV), v1 = TessellationParameter(r + 1, nv, closedV);
        // The modulo applies before the multiplication: with nu 4 and nv 3 closed, r = 2 gives
        // row0 = 8 and row1 = 0. In an open direction r + 1 stays below nv and the modulo changes
        // nothing.
        const int32_t row0 = r * nu, row1 = (r + 1) % nv * nu;
        for (int32_t c = 0; c < cellsU; ++c) {
            const double u0 = TessellationParameter(c, nu, closedU), u1 = TessellationParameter(c + 1, nu, closedU);
            const int32_t c1 = (c + 1) % nu;
            // Corners A, B, C, D and their own UVs.
            const int points[4] = {row0 + c, row0 + c1, row1 + c, row1 + c1};
            // Copied UV values shift the base: with 10 of them the first cell uses 10 to 13. Cells
            // do not share UVs, because a point on the seam needs parameter 0 in one cell and 1 in
            // the wrapping one.
            const int base = static_cast<int>(uvValues.size());
            uvValues.emplace_back(u0, v0);
            uvValues.emplace_back(u1, v0);
            uvValues.emplace_back(u0, v1);
            uvValues.emplace_back(u1, v1);
            // The two triangles run along their common edge in opposite directions, C to B and
            // then B to C, so they have the same winding.
            static constexpr int kTriangles[6] = {0, 2, 1, 1, 2, 3};    // A, C, B and B, C, D
            for (int k = 0; k < 6; ++k) {
                if (k % 3 == 0)
                    mesh.BeginPolygon(-1, -1, -1);
                (void)mesh.AddPolygon(points[kTriangles[k]]);
                uvIndices[corner++] = base + kTriangles[k];
            }
        }
    }
    // The values are moved out here, so uvValues must not be read afterwards.
    uvs.TakeDirectArray(std::move(uvValues));
    (void)uvs.SetIndexArray(uvIndices.data(), static_cast<int>(uvIndices.size()));
}
