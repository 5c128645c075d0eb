// Geometry converter: mesh triangulation (materials, UVs, large and
// degenerate polygons), the split into one point per polygon vertex,
// tessellation of patches and nurbs with shapes and
// clusters, the grid's UVs and normals, the transposed nurb, patch to nurb
// knots, in-place replacement keeping shape animation, and every refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "geometry/YMoxCluster.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPatch.h"
#include "geometry/YMoxShape.h"
#include "geometry/surface/YGeometryMath.h"
#include "geometry/surface/YMoxGeometryConverter.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/node/YMoxNode.h"

namespace {

using Converter = YMoxGeometryConverter;

// Fixture for the converter tests. The helpers build small surfaces whose coordinates, indices and
// weights are simple functions of the point number, so a test can work out each expected value
// from an index. Most objects come from the manager, and a test changes what a helper returned
// before passing it to the converter.
class YMoxGeometryConverterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        converter = manager.CreateGeometryConverter();
        // A fatal failure here makes the framework skip the test body, so the tests can use
        // converter without checking it again.
        ASSERT_NE(converter, nullptr);
    }

    // Polygons of the given sizes over consecutive control points (each
    // starting at 0), materials by polygon and UV index 100 + corner.
    YMoxMesh* Mesh(const std::vector<int>& sizes, const std::vector<int>& materials)
    {
        auto* mesh = dynamic_cast<YMoxMesh*>(manager.CreateMesh());
        // 256 points cover the largest polygon used, 200 corners, so each corner number names an
        // existing control point. Their positions are left unset because the mesh triangulation
        // tests compare only indices and layer values.
        EXPECT_TRUE(mesh->InitControlPoints(256));
        // Both modes are set before the first polygon, so that the material and UV passed with
        // each polygon and corner have an index array to go to.
        mesh->InitMaterialIndices(YMoxMesh::eModeByPolygon);
        mesh->InitTextureUVIndices(YMoxMesh::eModeByPolygonVertex);
        for (size_t p = 0; p < sizes.size(); ++p) {
            // materials is read in step with sizes and needs at least as many entries.
            mesh->BeginPolygon(materials[p], -1, 7);
            for (int v = 0; v < sizes[p]; ++v)
                mesh->AddPolygon(v, 100 + v);
        }
        return mesh;
    }
    // A grid of countU x countV points (u, v, 0, 1).
    static void FillGrid(YMoxGeometryBase& g, int countU, int countV, double z = 0.0)
    {
        // U runs fastest: point (u, v) sits at v * countU + u. The geometry must already hold
        // countU * countV points, because this only overwrites them.
        for (int v = 0; v < countV; ++v)
            for (int u = 0; u < countU; ++u)
                g.GetControlPoints()[v * countU + u] = YVector4(u, v, z, 1.0);
    }
    YMoxPatch* Patch(int typeU, int typeV, int countU, int countV, int step)
    {
        auto* patch = dynamic_cast<YMoxPatch*>(manager.CreatePatch());
        // InitControlPoints takes count and type in pairs, U then V, unlike this helper's own
        // parameter order. The points have to exist before FillGrid writes to them.
        EXPECT_TRUE(patch->InitControlPoints(countU, typeU, countV, typeV));
        patch->SetStep(step, step);
        FillGrid(*patch, countU, countV);
        return patch;
    }
    // Open clamped uniform knots; weights 0 as after InitControlPoints.
    YMoxNurb* Nurb(int order, int countU, int countV, int step)
    {
        // Order and point counts come first because the knot counts read further down depend on
        // both: 2 points of order 2 make 4 knots, 3 points make 5.
        auto* nurb = dynamic_cast<YMoxNurb*>(manager.CreateNurb());
        EXPECT_TRUE(nurb->SetOrder(order, order));
        EXPECT_TRUE(nurb->InitControlPoints(countU, YMoxNurb::eOpen, countV, YMoxNurb::eOpen));
        nurb->SetStep(step, step);
        const auto clamp = [order](double* knots, int count, int points) {
            // The first order knots become 0 and the last order knots points - order + 1, with
            // steps of one between. Order 4 with 4 points gives 0 0 0 0 1 1 1 1; order 2 with 3
            // points gives 0 0 1 2 2.
            for (int k = 0; k < count; ++k)
                knots[k] = std::min(std::max(k - order + 1, 0), points - order + 1);
        };
        clamp(nurb->GetUKnotVector(), nurb->GetUKnotCount(), countU);
        clamp(nurb->GetVKnotVector(), nurb->GetVKnotCount(), countV);
        for (int v = 0; v < countV; ++v)
            for (int u = 0; u < countU; ++u)
                nurb->GetControlPoints()[v * countU + u] = YVector4(u, v, 0.0, 0.0);
        return nurb;
    }
    // Makes a shape by copying the points of the given geometry as they are now and raising each
    // by dz. Fill the base first, as later changes to it do not reach the copy. The constant
    // offset makes results easy to check: a basis that sums to one carries it unchanged to each
    // output point.
    YMoxShape* Shape(const YMoxGeometryBase& like, double dz)
    {
        YMoxShape* shape = manager.CreateShape();
        shape->CopyControlPoints(like);
        for (int i = 0; i < shape->GetControlPointsCount(); ++i)
            shape->GetControlPoints()[i].z += dz;
        return shape;
    }
    // Gives each listed index the same weight. Indices are passed on unchecked, and some tests
    // list one outside the geometry on purpose to see how the converter treats it.
    YMoxCluster* Cluster(int mode, const std::vector<int>& indices, double weight)
    {
        YMoxCluster* cluster = manager.CreateCluster();
        cluster->SetLinkMode(mode);
        cluster->SetLinkName("Bone");
        for (int i : indices)
            cluster->AddControlPointIndex(i, weight);
        return cluster;
    }
    static std::vector<int> Triangle(const YMoxMesh& m, int t)
    {
        return {m.GetPolygonVertex(t, 0), m.GetPolygonVertex(t, 1), m.GetPolygonVertex(t, 2)};
    }
    // Looks up the UV of corner k of triangle t in two steps: the polygon's first position plus k
    // selects an index, and that index selects the value. It needs layer 0 to hold indexed UVs by
    // polygon vertex, as the tessellated meshes do.
    static YVector2 CornerUV(const YMoxMesh& m, int t, int k)
    {
        const YMoxLayerElementUV* uvs = m.GetLayerByType(0, YMoxLayerElement::eUV)->GetUVs();
        return uvs->GetDirectAt(uvs->GetIndexAt(m.GetPolygonVertexIndex(t) + k));
    }

    // The framework builds a new fixture for each test, so the objects made in one test are not
    // seen by another.
    YMoxObjectManager manager;
    Converter* converter = nullptr;
};

// --- mesh triangulation -------------------------------------------------------------------------------

TEST_F(YMoxGeometryConverterTest, TriangulatesPolygonsKeepingMaterialsAndCornerUVs)
{
    struct Case {
        int size;
        // Only the leading triangles, written out by hand. The rest of a large polygon is compared
        // with TriangulatePolygonIndices, so the check does not rest on that helper alone.
        std::vector<std::vector<int>> firstTriangles;
    };
    const Case cases[] = {
        {4, {{0, 1, 2}, {2, 3, 0}}},
        {5, {{0, 1, 2}, {2, 3, 0}, {0, 3, 4}}},
        {200, {{0, 1, 2}, {2, 3, 0}, {0, 3, 199}, {3, 4, 199}}},
    };
    // The trailing triangle shows whether the converter moves on correctly in the corner and
    // material arrays after a polygon of any of these sizes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // The polygon under test with material 2, then a triangle with material 5.
        YMoxMesh* mesh = Mesh({c.size, 3}, {2, 5});
        YMoxMesh* result = converter->TriangulateMesh(mesh);
        ASSERT_NE(result, nullptr);
        // A polygon of n corners gives n - 2 triangles, so the 200-corner case makes 198, and the
        // trailing triangle brings the result to 199.
        const int triangles = c.size - 2;
        ASSERT_EQ(result->GetPolygonCount(), triangles + 1);
        std::vector<int32_t> expected(static_cast<size_t>(TriangulatedIndexCount(c.size)));
        TriangulatePolygonIndices(expected.data(), c.size);
        for (size_t t = 0; t < c.firstTriangles.size(); ++t)
            EXPECT_EQ(Triangle(*result, static_cast<int>(t)), c.firstTriangles[t]);
        const int* materials = result->GetMaterialIndices();
        // Materials are mapped by polygon, so splitting a polygon has to repeat its index for each
        // triangle: a quad of material 2 followed by a triangle of material 5 becomes 2, 2, 5.
        ASSERT_EQ(result->GetLayer(0)->GetMaterials()->GetIndexCount(), triangles + 1);
        for (int t = 0; t < triangles; ++t) {
            EXPECT_EQ(result->GetPolygonSize(t), 3);
            EXPECT_EQ(result->GetPolygonGroup(t), -1);
            EXPECT_EQ(materials[t], 2);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(result->GetPolygonVertex(t, k), expected[static_cast<size_t>(3 * t + k)]);
                // Mesh gave corner v the UV index 100 + v, so the right index follows from the
                // vertex alone. Triangle (0, 3, 4) of the pentagon must carry 100, 103 and 104.
                EXPECT_EQ(result->GetTextureUVIndex(t, k), 100 + result->GetPolygonVertex(t, k));
            }
        }
        EXPECT_EQ(Triangle(*result, triangles), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(materials[triangles], 5);
        // The source keeps its polygons.
        EXPECT_EQ(mesh->GetPolygonCount(), 2);
        EXPECT_EQ(mesh->GetPolygonSize(0), c.size);
    }
}

TEST_F(YMoxGeometryConverterTest, SkipsDegeneratePolygonsAndReadsNoMaterialPastTheIndices)
{
    // Polygons of two and one corners enclose no area and must yield nothing, which leaves the
    // quad's two triangles. TriangulatedIndexCount gives three indices even for two corners, so
    // the converter cannot rely on it to drop them.
    YMoxMesh* mesh = Mesh({2, 1, 4}, {3, 3, 3});
    // A file gave one material index for three polygons.
    const int one = 3;
    // Cuts the index array to one entry while the mesh keeps three polygons. The quad is polygon
    // 2, so its material lies past the end.
    ASSERT_TRUE(mesh->GetLayer(0)->GetMaterials()->SetIndexArray(&one, 1));
    YMoxMesh* result = converter->TriangulateMesh(mesh);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetPolygonCount(), 2);
    EXPECT_EQ(Triangle(*result, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Triangle(*result, 1), (std::vector<int>{2, 3, 0}));
    // Both triangles fall back to material 0. A 3 here would mean that the entry of polygon 0 had
    // been used for the quad.
    EXPECT_EQ(result->GetMaterialIndices()[0], 0);
    EXPECT_EQ(result->GetMaterialIndices()[1], 0);
    EXPECT_EQ(converter->TriangulateMesh(nullptr), nullptr);
    EXPECT_EQ(converter->GetError().GetLastErrorID(), Converter::eErrorNull);
}

TEST_F(YMoxGeometryConverterTest, RearrangesCopiedPerPolygonAndPerCornerValuesForTheTriangles)
{
    // A quad, a degenerate polygon and a triangle: 9 polygon vertices, 3
    // triangles. Corner values are their source positions, polygon values
    // their polygon numbers.
    YMoxMesh* mesh = Mesh({4, 2, 3}, {0, 0, 0});
    auto* normals = mesh->GetLayer(0)->SetNormals(std::make_unique<YMoxLayerElementNormal>());
    normals->SetMappingMode(YMoxLayerElement::eByPolygonVertex);
    auto* groups = mesh->GetLayer(0)->SetPolygonGroups(std::make_unique<YMoxLayerElementPolygonGroup>());
    groups->SetMappingMode(YMoxLayerElement::eByPolygon);
    // A second layer with indexed UVs shows that the rearrangement covers further layers, and
    // index arrays as well as direct values.
    YMoxLayer* second = mesh->GetLayer(mesh->CreateLayer());
    auto* uvs = second->SetUVs(std::make_unique<YMoxLayerElementUV>());
    uvs->SetMappingMode(YMoxLayerElement::eByPolygonVertex);
    uvs->SetReferenceMode(YMoxLayerElement::eIndexToDirect);
    // Nine entries, one per source corner including the two of the degenerate polygon. Leaving
    // those out would shift the values of the last triangle.
    for (int k = 0; k < 9; ++k) {
        (void)normals->AddDirect(YVector4(k, 0, 0, 0));
        (void)uvs->AddIndex(10 + k);
    }
    for (int p = 0; p < 3; ++p)
        (void)groups->AddDirect(p);
    // The file gave no UV for corner 1 and left out the last corner's.
    YMoxLayerElementUV* cornerUVs = mesh->GetLayer(0)->GetUVs();
    // One missing value is stored as -1 and the other, corner 8, is cut off the end of the array.
    // Both have to come out as -1 in the result.
    ASSERT_TRUE(cornerUVs->SetIndexAt(1, -1));
    ASSERT_TRUE(cornerUVs->ResizeIndexArray(8));
    YMoxShape* shape = Shape(*mesh, 1.0);
    shape->InitNormals(9);
    // Only corner 3 gets a normal other than zero. It is used by one triangle corner, output
    // position 4, so a value put in the wrong place shows up at once.
    shape->GetNormals()[3] = YVector4(0, 0, 3, 0);
    auto* shapeNormals = shape->GetLayerByType(0, YMoxLayerElement::eNormal)->GetNormals();
    // The mapping mode tells the converter that these nine normals belong to corners and must
    // follow them, not the control points.
    shapeNormals->SetMappingMode(YMoxLayerElement::eByPolygonVertex);
    ASSERT_EQ(mesh->AddShape(shape, "Lift"), 0);

    YMoxMesh* result = converter->TriangulateMesh(mesh);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetPolygonCount(), 3);
    // (0, 1, 2), (2, 3, 0) of the quad, then the triangle at positions 6..8.
    const int sourceCorner[9] = {0, 1, 2, 2, 3, 0, 6, 7, 8};
    // Polygon 1 makes no triangle, so group value 1 disappears and the third triangle takes 2.
    // Counting only the polygons that were kept would give 1 instead.
    const int sourcePolygon[3] = {0, 0, 2};
    const YMoxLayer* layer0 = result->GetLayer(0);
    const YMoxLayerElementUV* resultUVs = result->GetLayer(1)->GetUVs();
    ASSERT_EQ(layer0->GetNormals()->GetDirectCount(), 9);
    ASSERT_EQ(resultUVs->GetIndexCount(), 9);
    ASSERT_EQ(layer0->GetPolygonGroups()->GetDirectCount(), 3);
    const YMoxLayerElementNormal* resultShapeNormals =
        result->GetShape(0)->GetLayerByType(0, YMoxLayerElement::eNormal)->GetNormals();
    ASSERT_EQ(resultShapeNormals->GetDirectCount(), 9);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(layer0->GetNormals()->GetDirectAt(k).x, sourceCorner[k]) << k;
        EXPECT_EQ(resultUVs->GetIndexAt(k), 10 + sourceCorner[k]) << k;
        EXPECT_EQ(resultShapeNormals->GetDirectAt(k).z, sourceCorner[k] == 3 ? 3.0 : 0.0) << k;
    }
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(layer0->GetPolygonGroups()->GetDirectAt(t), sourcePolygon[t]) << t;
    // Layer-0 UV indices (100 + vertex), none where the source has none.
    const int cornerUV[9] = {100, -1, 102, 102, 103, 100, 100, 101, -1};
    // The triangle's vertices start again at 0, so output positions 6 and 7 expect 100 and 101.
    // Position 8 comes from source corner 8, which is past the eight remaining entries.
    const YMoxLayerElementUV* resultCornerUVs = layer0->GetUVs();
    ASSERT_EQ(resultCornerUVs->GetIndexCount(), 9);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(resultCornerUVs->GetIndexAt(k), cornerUV[k]) << k;
    // The source is unchanged.
    EXPECT_EQ(normals->GetDirectCount(), 9);
    EXPECT_EQ(uvs->GetIndexCount(), 9);
}

TEST_F(YMoxGeometryConverterTest, SplitsAMeshIntoOnePointPerPolygonVertex)
{
    // Two triangles over four points, a normal per polygon vertex.
    const auto make = [this] {
        // Points 0 to 3 sit at (0,0), (1,0), (0,1) and (1,1). The two triangles share points 1 and
        // 2, and these are the ones the split has to duplicate.
        auto* mesh = dynamic_cast<YMoxMesh*>(manager.CreateMesh());
        EXPECT_TRUE(mesh->InitControlPoints(4));
        FillGrid(*mesh, 2, 2);
        for (const auto& triangle : {std::vector<int>{0, 1, 2}, std::vector<int>{2, 1, 3}}) {
            mesh->BeginPolygon();
            for (int i : triangle)
                mesh->AddPolygon(i);
        }
        mesh->InitNormals(6);
        // The corner number is stored in z, so the test can tell whether each new point received
        // the normal of its own corner.
        for (int k = 0; k < 6; ++k)
            mesh->GetNormals()[k] = YVector4(0, 0, k, 0);
        // Made after the grid is filled, because Shape copies the points as they stand. It also
        // gets six normals to match the corners, which the split requires of shapes too.
        YMoxShape* shape = Shape(*mesh, 1.0);
        shape->InitNormals(6);
        EXPECT_EQ(mesh->AddShape(shape, "Lift"), 0);
        EXPECT_EQ(mesh->AddCluster(Cluster(YMoxCluster::eAdditive, {1, 2}, 0.5)), 0);
        return mesh;
    };
    YMoxMesh* mesh = make();
    // UVs by control point on a second layer: u = point number.
    auto* uvs = mesh->GetLayer(mesh->CreateLayer())->SetUVs(std::make_unique<YMoxLayerElementUV>());
    // These values belong to control points rather than corners, so the split has to repeat them
    // for duplicated points and grow the array from 4 to 6.
    uvs->SetMappingMode(YMoxLayerElement::eByVertice);
    for (int i = 0; i < 4; ++i)
        (void)uvs->AddDirect(YVector2(i, 0));
    ASSERT_TRUE(converter->SplitMeshPerPolygonVertex(mesh));
    // The old point that each polygon vertex named. New point k takes its position and
    // point-mapped values from old point named[k].
    const int named[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_EQ(mesh->GetControlPointsCount(), 6);
    ASSERT_EQ(mesh->GetShape(0)->GetControlPointsCount(), 6);
    ASSERT_EQ(uvs->GetDirectCount(), 6);
    // With one point per polygon vertex the two mappings coincide, so the normals can be stored by
    // control point without losing any.
    EXPECT_EQ(mesh->GetNormalsMappingMode(), YMoxMesh::eModeByVertice);
    for (int k = 0; k < 6; ++k) {
        // Polygon vertices are renumbered in order, so corner k % 3 of triangle k / 3 simply names
        // point k.
        EXPECT_EQ(mesh->GetPolygonVertex(k / 3, k % 3), k);
        // Turns the old point number back into its place in the 2 x 2 grid: point 3 gives x = 3 %
        // 2 = 1 and y = 3 / 2 = 1.
        EXPECT_EQ(mesh->GetControlPoints()[k].x, named[k] % 2);
        EXPECT_EQ(mesh->GetControlPoints()[k].y, named[k] / 2);
        EXPECT_EQ(mesh->GetNormals()[k].z, k);
        EXPECT_EQ(uvs->GetDirectAt(k).x, named[k]);
        EXPECT_EQ(mesh->GetShape(0)->GetControlPoints()[k].z, 1.0);
    }
    ASSERT_EQ(mesh->GetClusterCount(), 1);
    const YMoxCluster* cluster = mesh->GetCluster(0);
    EXPECT_EQ(cluster->GetLinkMode(), YMoxCluster::eAdditive);
    // Old points 1 and 2 are named at positions 1, 2, 3 and 4, so two links become four. Each copy
    // keeps the full 0.5, since the weight belongs to the point and is not shared between its
    // copies.
    EXPECT_EQ(std::vector<int>(cluster->GetControlPointIndices(), cluster->GetControlPointIndices() + 4),
              (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(cluster->GetControlPointWeights()[3], 0.5);

    // Each entry breaks one condition of a mesh that could otherwise be split, and names the error
    // code that has to result.
    const struct {
        const char* name;
        std::function<void(YMoxMesh*)> change;
        int code;
    } refusals[] = {
        {"normals", [](YMoxMesh* m) { m->InitNormals(5); }, Converter::eErrorNormalCount},
        {"shape points", [](YMoxMesh* m) { (void)m->GetShape(0)->InitControlPoints(3); }, Converter::eErrorShapeSize},
        {"shape normals", [](YMoxMesh* m) { m->GetShape(0)->InitNormals(5); }, Converter::eErrorShapeSize},
        {"entry", [](YMoxMesh* m) { (void)m->AddPolygon(9); }, Converter::eErrorPolygonVertex},
        {"negative entry", [](YMoxMesh* m) { (void)m->AddPolygon(-1); }, Converter::eErrorPolygonVertex},
    };
    // The entry cases come with a normal per polygon vertex.
    for (const auto& r : refusals) {
        // A new mesh for each case, because the change spoils it.
        YMoxMesh* bad = make();
        r.change(bad);
        // AddPolygon appends a seventh corner to the last polygon. Raising the normal counts to
        // seven keeps the sizes consistent, so that the bad vertex index is what gets refused and
        // not a count mismatch.
        if (r.code == Converter::eErrorPolygonVertex) {
            bad->InitNormals(7);
            bad->GetShape(0)->InitNormals(7);
        }
        EXPECT_FALSE(converter->SplitMeshPerPolygonVertex(bad)) << r.name;
        EXPECT_EQ(converter->GetError().GetLastErrorID(), r.code) << r.name;
        // A refused mesh must be left as it was, with its four points and old cluster indices. The
        // converter therefore has to finish its checks before it changes anything.
        EXPECT_EQ(bad->GetControlPointsCount(), 4) << r.name;
        EXPECT_EQ(bad->GetCluster(0)->GetControlPointIndices()[0], 1) << r.name;
    }
    EXPECT_FALSE(converter->SplitMeshPerPolygonVertex(nullptr));
}

// --- tessellation -------------------------------------------------------------------------------------------

TEST_F(YMoxGeometryConverterTest, GridParametersGiveZeroForASingleOpenLine)
{
    // An open direction divides by count - 1, so 1 of 3 gives 0.5, and a single line gives 0 where
    // that would divide by zero. A closed one divides by count, so 1 of 4 gives 0.25, and index 3
    // of 3 is the wrap back to the first line at 1. The values are exact in binary and can be
    // compared for equality.
    const struct {
        int index, count;
        bool closed;
        double expected;
    } cases[] = {{0, 1, false, 0.0}, {1, 3, false, 0.5}, {2, 3, false, 1.0}, {1, 4, true, 0.25}, {3, 3, true, 1.0}};
    for (const auto& c : cases)
        EXPECT_EQ(Converter::TessellationParameter(c.index, c.count, c.closed), c.expected) << c.index << "/" << c.count;
}

TEST_F(YMoxGeometryConverterTest, TessellatesAnOpenAndAClosedGridWithItsOwnUVPerCorner)
{
    // A linear patch at one step per interval: the grid is its 3 x 2 points.
    YMoxPatch* patch = Patch(YMoxPatch::eLinear, YMoxPatch::eLinear, 3, 2, 1);
    YMoxMesh* open = converter->TriangulatePatch(patch);
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(open->GetControlPointsCount(), 6);
    // A 3 x 2 grid has two cells, each split into two triangles. With A and B on one row and C and
    // D on the next, these are (A, C, B) and (B, C, D); the first cell has A = 0, B = 1, C = 3, D
    // = 4.
    ASSERT_EQ(open->GetPolygonCount(), 4);
    EXPECT_EQ(Triangle(*open, 0), (std::vector<int>{0, 3, 1}));
    EXPECT_EQ(Triangle(*open, 1), (std::vector<int>{1, 3, 4}));
    const double firstCell[3][2] = {{0, 0}, {0, 1}, {0.5, 0}};    // A, C, B
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(CornerUV(*open, 0, k).x, firstCell[k][0]);
        EXPECT_EQ(CornerUV(*open, 0, k).y, firstCell[k][1]);
    }
    EXPECT_EQ(CornerUV(*open, 1, 2).x, 0.5);    // D
    EXPECT_EQ(CornerUV(*open, 1, 2).y, 1.0);
    // The normals point along -Z, which agrees with the winding: going from A to C and then to B
    // turns clockwise when seen from +Z.
    for (int i = 0; i < 6; ++i) {
        const YVector4 p = open->GetControlPoints()[i], n = open->GetNormals()[i];
        EXPECT_EQ(p.x, i % 3);
        EXPECT_EQ(p.w, 1.0);
        EXPECT_NEAR(n.x, 0.0, 1e-12);
        EXPECT_NEAR(n.z, -1.0, 1e-12);    // unit length, not the evaluator's scaled length
        EXPECT_EQ(n.w, 1.0);
    }

    // Closing U adds a third cell, from the last column back to the first, which makes six
    // triangles.
    patch->SetClosed(true, false);
    YMoxMesh* closed = converter->TriangulatePatch(patch);
    ASSERT_NE(closed, nullptr);
    ASSERT_EQ(closed->GetPolygonCount(), 6);
    // The wrap cell: A = 2, B = 0, C = 5, D = 3; each corner at its own UV.
    EXPECT_EQ(Triangle(*closed, 4), (std::vector<int>{2, 5, 0}));
    EXPECT_EQ(Triangle(*closed, 5), (std::vector<int>{0, 5, 3}));
    // The wrap cell reuses points 0 and 3 at u = 1, while the first cell has them at u = 0. One UV
    // per point could not hold both, so UVs are kept per corner. The three closed cells put the
    // last column at u = 2/3.
    const double wrap[6][2] = {{2.0 / 3, 0}, {2.0 / 3, 1}, {1, 0}, {1, 0}, {2.0 / 3, 1}, {1, 1}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_DOUBLE_EQ(CornerUV(*closed, 4 + k / 3, k % 3).x, wrap[k][0]) << k;
        EXPECT_DOUBLE_EQ(CornerUV(*closed, 4 + k / 3, k % 3).y, wrap[k][1]) << k;
    }
}

TEST_F(YMoxGeometryConverterTest, CarriesShapesAndNormalizeClustersThroughThePatchBasis)
{
    YMoxPatch* patch = Patch(YMoxPatch::eBSpline, YMoxPatch::eBSpline, 4, 4, 1);
    ASSERT_EQ(patch->AddShape(Shape(*patch, 1.0), "Smile"), 0);
    ASSERT_EQ(patch->AddShape(Shape(*patch, 2.0), "Frown"), 1);
    // Rows 0-1 and rows 2-3 at half weight, normalised per control point;
    // index 99 lies outside the 16 points.
    ASSERT_EQ(patch->AddCluster(Cluster(YMoxCluster::eNormalize, {0, 1, 2, 3, 4, 5, 6, 7, 99}, 0.5)), 0);
    // Each point belongs to one cluster only, so normalising turns 0.5 into 0.5 / 0.5 = 1. The
    // results below can then be read as plain sums of basis weights.
    ASSERT_EQ(patch->AddCluster(Cluster(YMoxCluster::eNormalize, {8, 9, 10, 11, 12, 13, 14, 15}, 0.5)), 1);

    YMoxMesh* mesh = converter->TriangulatePatch(patch);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetControlPointsCount(), 4);    // one span, one step: 2 x 2
    ASSERT_EQ(mesh->GetShapeCount(), 2);
    for (int s = 0; s < 2; ++s) {
        EXPECT_STREQ(mesh->GetShapeName(s), s == 0 ? "Smile" : "Frown");
        YMoxShape* shape = mesh->GetShape(s);
        ASSERT_EQ(shape->GetControlPointsCount(), 4);
        for (int i = 0; i < 4; ++i) {
            // The basis weights sum to one, so a shape raised by a constant stays exactly that far
            // above the mesh: 1 for the first shape, 2 for the second.
            EXPECT_NEAR(shape->GetControlPoints()[i].z - mesh->GetControlPoints()[i].z, s + 1.0, 1e-12);
            EXPECT_NEAR(shape->GetNormals()[i].Length(), 1.0, 1e-12);
        }
    }
    // Uniform cubic B-spline at the span ends: (1/6, 4/6, 1/6, 0) and
    // (0, 1/6, 4/6, 1/6) per direction.
    ASSERT_EQ(mesh->GetClusterCount(), 2);
    // Output points 0 and 1 lie at the start of V, where rows 0 and 1 weigh 1/6 + 4/6 = 5/6 and
    // rows 2 and 3 weigh 1/6. Points 2 and 3 lie at the end, where the shares change places.
    const double expected[2][4] = {{5.0 / 6, 5.0 / 6, 1.0 / 6, 1.0 / 6}, {1.0 / 6, 1.0 / 6, 5.0 / 6, 5.0 / 6}};
    for (int c = 0; c < 2; ++c) {
        const YMoxCluster* cluster = mesh->GetCluster(c);
        // The weights are already normalised when they reach the mesh and add up to 5/6 + 1/6 = 1
        // at each point, so the clusters no longer ask for normalising.
        EXPECT_EQ(cluster->GetLinkMode(), YMoxCluster::eTotalOne);
        EXPECT_STREQ(cluster->GetLinkName().Buffer(), "Bone");
        ASSERT_EQ(cluster->GetControlPointIndicesCount(), 4);
        for (int t = 0; t < 4; ++t) {
            EXPECT_EQ(cluster->GetControlPointIndices()[t], t);
            EXPECT_NEAR(cluster->GetControlPointWeights()[t], expected[c][t], 1e-12);
        }
    }
    // The change of link mode applies to the new mesh only; the patch keeps its own clusters and
    // mode.
    EXPECT_EQ(patch->GetClusterCount(), 2);
    EXPECT_EQ(patch->GetCluster(0)->GetLinkMode(), YMoxCluster::eNormalize);
}

TEST_F(YMoxGeometryConverterTest, TessellatesANurbWithZeroWeightsAndBasisClusterWeights)
{
    // Four points of order 4 form one span. Two steps across it give 3 x 3 points and 2 x 2 cells
    // of two triangles. The helper leaves all weights at 0, and the surface must still reach the
    // corner point (3, 3).
    YMoxNurb* nurb = Nurb(4, 4, 4, 2);
    ASSERT_EQ(nurb->AddShape(Shape(*nurb, 3.0), "Lift"), 0);
    ASSERT_EQ(nurb->AddCluster(Cluster(YMoxCluster::eAdditive, {0}, 1.0)), 0);
    YMoxMesh* mesh = converter->TriangulateNurb(nurb);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetControlPointsCount(), 9);
    EXPECT_EQ(mesh->GetPolygonCount(), 8);
    EXPECT_NEAR(mesh->GetControlPoints()[0].x, 0.0, 1e-12);
    EXPECT_NEAR(mesh->GetControlPoints()[8].x, 3.0, 1e-6);
    EXPECT_NEAR(mesh->GetControlPoints()[8].y, 3.0, 1e-6);
    EXPECT_NEAR(mesh->GetShape(0)->GetControlPoints()[4].z, 3.0, 1e-12);
    EXPECT_NEAR(mesh->GetNormals()[4].Length(), 1.0, 1e-12);
    // The cubic Bezier weight of the first point: 1 at the corner,
    // (1 - 0.5)^3 half way along U, nothing past the first row's end.
    const YMoxCluster* cluster = mesh->GetCluster(0);
    EXPECT_EQ(cluster->GetLinkMode(), YMoxCluster::eAdditive);
    // Only a lower bound, because the first control point also influences output points in the
    // next row; the two entries checked are those of the first row.
    ASSERT_GE(cluster->GetControlPointIndicesCount(), 2);
    EXPECT_EQ(cluster->GetControlPointIndices()[0], 0);
    EXPECT_NEAR(cluster->GetControlPointWeights()[0], 1.0, 1e-12);
    EXPECT_EQ(cluster->GetControlPointIndices()[1], 1);
    EXPECT_NEAR(cluster->GetControlPointWeights()[1], 0.125, 1e-6);
}

TEST_F(YMoxGeometryConverterTest, RefusesSurfacesItCannotEvaluate)
{
    struct Case {
        const char* name;
        // Stored as a function so that each faulty surface is built and converted inside the loop,
        // right before the error it left is read.
        std::function<YMoxMesh*()> convert;
        int code;
    };
    // Starts from a 4 x 4 Bezier patch that can be converted, applies one change and converts it.
    // The change is captured by value because the returned function outlives this call.
    const auto patchWith = [this](std::function<void(YMoxPatch*)> change) {
        return [this, change] {
            YMoxPatch* patch = Patch(YMoxPatch::eBezier, YMoxPatch::eBezier, 4, 4, 2);
            change(patch);
            return converter->TriangulatePatch(patch);
        };
    };
    const auto nurbWith = [this](std::function<void(YMoxNurb*)> change) {
        return [this, change] {
            YMoxNurb* nurb = Nurb(4, 4, 4, 2);
            change(nurb);
            return converter->TriangulateNurb(nurb);
        };
    };
    // Each change spoils one thing. 15 or 17 points do not match 4 x 4 = 16, 3 points are too few
    // for order 4, and a first knot of 5 followed by zeros is no longer ascending.
    const Case cases[] = {
        {"patch type 5", patchWith([](YMoxPatch* p) { (void)p->InitControlPoints(4, 5, 4, 0); }), Converter::eErrorPatchType},
        {"patch type -1", patchWith([](YMoxPatch* p) { (void)p->InitControlPoints(4, 0, 4, -1); }), Converter::eErrorPatchType},
        {"patch points", patchWith([](YMoxPatch* p) { (void)p->ResizeControlPoints(15); }), Converter::eErrorCounts},
        {"patch below order", patchWith([](YMoxPatch* p) { (void)p->InitControlPoints(3, 0, 4, 0); }),
         Converter::eErrorCountBelowOrder},
        {"patch step", patchWith([](YMoxPatch* p) { p->SetStep(0, 2); }), Converter::eErrorEvaluator},
        {"patch shape", patchWith([this](YMoxPatch* p) {
             // Fifteen points against the patch's sixteen. The shape is filled directly because
             // the Shape helper would copy the matching count.
             YMoxShape* shape = manager.CreateShape();
             (void)shape->InitControlPoints(15);
             (void)p->AddShape(shape, "Short");
         }),
         Converter::eErrorShapeSize},
        {"nurb order 5", nurbWith([](YMoxNurb* n) { (void)n->SetOrder(5, 4); }), Converter::eErrorOrder},
        {"nurb order 1", nurbWith([](YMoxNurb* n) { (void)n->SetOrder(4, 1); }), Converter::eErrorOrder},
        {"nurb points", nurbWith([](YMoxNurb* n) { (void)n->ResizeControlPoints(17); }), Converter::eErrorCounts},
        {"nurb empty", nurbWith([](YMoxNurb* n) { (void)n->InitControlPoints(0, 2, 0, 2); }), Converter::eErrorCounts},
        {"nurb below order", nurbWith([](YMoxNurb* n) { (void)n->InitControlPoints(4, 2, 3, 2); }),
         Converter::eErrorCountBelowOrder},
        {"nurb knots", nurbWith([](YMoxNurb* n) { n->GetUKnotVector()[0] = 5.0; }), Converter::eErrorEvaluator},
        {"nurb shape", nurbWith([this](YMoxNurb* n) {
             YMoxShape* shape = manager.CreateShape();
             (void)shape->InitControlPoints(3);
             (void)n->AddShape(shape, "Short");
         }),
         Converter::eErrorShapeSize},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.convert(), nullptr) << c.name;
        // Read straight after the conversion, since the error is kept on the converter that all
        // cases share.
        EXPECT_EQ(converter->GetError().GetLastErrorID(), c.code) << c.name;
        EXPECT_NE(std::string(converter->GetError().GetLastErrorString()).find("Geometry converter"), std::string::npos);
    }
    EXPECT_EQ(converter->TriangulatePatch(nullptr), nullptr);
    EXPECT_EQ(converter->TriangulateNurb(nullptr), nullptr);
    EXPECT_EQ(converter->GetError().GetLastErrorID(), Converter::eErrorNull);
}

// --- the transposed nurb --------------------------------------------------------------------------------------

TEST_F(YMoxGeometryConverterTest, FlipNurbTransposesPointsAndRemapsClusters)
{
    YMoxNurb* nurb = Nurb(2, 3, 2, 1);
    // Two different steps, so that exchanging them can be seen.
    nurb->SetStep(5, 6);
    // Six normals are written next, so this relies on a count of 0 giving one normal per control
    // point.
    nurb->InitNormals(0);
    for (int i = 0; i < 6; ++i) {
        nurb->GetControlPoints()[i] = YVector4(i, 0, 0, 1);
        nurb->GetNormals()[i] = YVector4(0, 0, i, 0);
    }
    // Built after the points are set, so the shape carries the same x values and its transposition
    // can be checked against the same table.
    YMoxShape* lift = Shape(*nurb, 1.0);
    lift->InitNormals(0);
    for (int i = 0; i < 6; ++i)
        lift->GetNormals()[i] = YVector4(0, i, 0, 0);
    ASSERT_EQ(nurb->AddShape(lift, "Lift"), 0);
    // Index 4 is column 1, row 1; 7 lies outside the six points.
    ASSERT_EQ(nurb->AddCluster(Cluster(YMoxCluster::eAdditive, {4, 1, 7}, 0.5)), 0);

    YMoxNurb* flipped = converter->FlipNurb(nurb, true, true);
    ASSERT_NE(flipped, nullptr);
    EXPECT_EQ(flipped->GetUCount(), 2);
    EXPECT_EQ(flipped->GetVCount(), 3);
    EXPECT_EQ(flipped->GetUStep(), 6);
    EXPECT_EQ(flipped->GetVStep(), 5);
    // The new grid is 2 wide and 3 high. New point (u, v) at v * 2 + u comes from old point u * 3
    // + v, so new index 1 holds old point 3 and new index 2 holds old point 1.
    const double transposed[6] = {0, 3, 1, 4, 2, 5};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(flipped->GetControlPoints()[i].x, transposed[i]);
        EXPECT_EQ(flipped->GetShape(0)->GetControlPoints()[i].x, transposed[i]);
        EXPECT_EQ(flipped->GetNormals()[i].z, transposed[i]);    // normals stay with their points
        EXPECT_EQ(flipped->GetShape(0)->GetNormals()[i].y, transposed[i]);
    }
    // The knot vectors change places with their directions: the two points now along U bring four
    // knots, the three along V bring five.
    const double uKnots[4] = {0, 0, 1, 1}, vKnots[5] = {0, 0, 1, 2, 2};
    ASSERT_EQ(flipped->GetUKnotCount(), 4);
    ASSERT_EQ(flipped->GetVKnotCount(), 5);
    for (int k = 0; k < 5; ++k) {
        if (k < 4) {
            EXPECT_EQ(flipped->GetUKnotVector()[k], uKnots[k]);
        }
        EXPECT_EQ(flipped->GetVKnotVector()[k], vKnots[k]);
    }
    const int* indices = flipped->GetCluster(0)->GetControlPointIndices();
    // Old index 4 is column 1, row 1 and becomes 1 * 2 + 1 = 3. Old index 1 is column 1, row 0 and
    // becomes column 0, row 1, which is 2. Index 7 names no point and is passed through unchanged.
    EXPECT_EQ(indices[0], 3);
    EXPECT_EQ(indices[1], 2);
    EXPECT_EQ(indices[2], 7);

    // The source is unchanged; no flags give a plain copy.
    EXPECT_EQ(nurb->GetUCount(), 3);
    EXPECT_EQ(nurb->GetControlPoints()[1].x, 1.0);
    EXPECT_EQ(nurb->GetCluster(0)->GetControlPointIndices()[0], 4);
    YMoxNurb* copy = converter->FlipNurb(nurb, false, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetControlPoints()[1].x, 1.0);
    EXPECT_EQ(copy->GetCluster(0)->GetControlPointIndices()[0], 4);

    EXPECT_EQ(converter->FlipNurb(nullptr, true, true), nullptr);
    EXPECT_EQ(converter->GetError().GetLastErrorID(), Converter::eErrorNull);
    // Five points no longer match 3 x 2, which is refused even when only one flag is set.
    ASSERT_TRUE(nurb->ResizeControlPoints(5));
    EXPECT_EQ(converter->FlipNurb(nurb, false, true), nullptr);
    EXPECT_EQ(converter->GetError().GetLastErrorID(), Converter::eErrorCounts);
    // The point count is put right again so that the next refusal can only come from the shape,
    // which has two points against six.
    ASSERT_TRUE(nurb->ResizeControlPoints(6));
    ASSERT_TRUE(nurb->GetShape(0)->InitControlPoints(2));
    EXPECT_EQ(converter->FlipNurb(nurb, true, false), nullptr);
    EXPECT_EQ(converter->GetError().GetLastErrorID(), Converter::eErrorShapeSize);
}

// --- patch to nurb -----------------------------------------------------------------------------------------------

TEST_F(YMoxGeometryConverterTest, ConvertsPatchesToNurbsWithTheirKnots)
{
    struct Case {
        int type, count;
        bool closed;
        int order, form;
        std::vector<double> knots;
    };
    // The knot count is the number of points plus the order, plus the points repeated to close the
    // direction. The closed B-spline has 4 + 4 + 3 = 11 and the closed linear patch 4 + 2 + 1 = 7.
    // The closed Bezier repeats none, 7 + 4 = 11, stays in open form, and has a triple knot where
    // its two segments meet.
    const Case cases[] = {
        {YMoxPatch::eBezier, 4, false, 4, YMoxNurb::eOpen, {0, 0, 0, 0, 1, 1, 1, 1}},
        {YMoxPatch::eBezier, 7, true, 4, YMoxNurb::eOpen, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}},
        {YMoxPatch::eBSpline, 4, true, 4, YMoxNurb::ePeriodic, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {YMoxPatch::eBSpline, 4, false, 4, YMoxNurb::eOpen, {0, 1, 2, 3, 4, 5, 6, 7}},
        {YMoxPatch::eLinear, 3, false, 2, YMoxNurb::eOpen, {0, 0, 1, 2, 2}},
        {YMoxPatch::eLinear, 4, true, 2, YMoxNurb::eClosed, {0, 0, 1, 2, 3, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.count << (c.closed ? " closed" : " open"));
        // Both directions share type, count and closure, so one knot list and one order serve for
        // U and V alike.
        YMoxPatch* patch = Patch(c.type, c.type, c.count, c.count, 3);
        patch->SetClosed(c.closed, c.closed);
        YMoxShape* shape = Shape(*patch, 1.0);
        // A shape weight of 0 must become 1 in the nurb, while the patch's own shape keeps its 0.
        shape->GetControlPoints()[0].w = 0.0;
        ASSERT_EQ(patch->AddShape(shape, "Lift"), 0);
        YMoxNurb* nurb = converter->PatchToNurb(patch);
        ASSERT_NE(nurb, nullptr);
        EXPECT_EQ(nurb->GetUOrder(), c.order);
        EXPECT_EQ(nurb->GetVForm(), c.form);
        EXPECT_EQ(nurb->GetUStep(), 3);
        ASSERT_EQ(nurb->GetUKnotCount(), static_cast<int>(c.knots.size()));
        EXPECT_EQ(std::vector<double>(nurb->GetUKnotVector(), nurb->GetUKnotVector() + c.knots.size()), c.knots);
        EXPECT_EQ(std::vector<double>(nurb->GetVKnotVector(), nurb->GetVKnotVector() + c.knots.size()), c.knots);
        // Index c.count is the first point of the second row, (0, 1), which shows that the rows
        // kept their length.
        EXPECT_EQ(nurb->GetControlPoints()[c.count].y, 1.0);
        EXPECT_EQ(nurb->GetControlPoints()[c.count].w, 1.0);
        EXPECT_EQ(nurb->GetShape(0)->GetControlPoints()[0].w, 1.0);
        EXPECT_EQ(patch->GetShape(0)->GetControlPoints()[0].w, 0.0);
    }
}

TEST_F(YMoxGeometryConverterTest, ALinearPatchBecomesAnOrderTwoNurbOfTheSameSurface)
{
    // Two points and two steps each way give a 3 x 3 grid spaced 0.5 apart. Going through the nurb
    // must reproduce the flat patch, so point i lies at half its column and half its row.
    YMoxPatch* patch = Patch(YMoxPatch::eLinear, YMoxPatch::eLinear, 2, 2, 2);
    YMoxNurb* nurb = converter->PatchToNurb(patch);
    ASSERT_NE(nurb, nullptr);
    YMoxMesh* mesh = converter->TriangulateNurb(nurb);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetControlPointsCount(), 9);
    const YVector4* p = mesh->GetControlPoints();
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(p[i].x, 0.5 * (i % 3), 1e-6) << i;
        EXPECT_NEAR(p[i].y, 0.5 * (i / 3), 1e-6) << i;
    }
}

TEST_F(YMoxGeometryConverterTest, RefusesPatchesWithoutANurbsForm)
{
    // A type without a nurbs form is refused in U or in V alike, and so is the unknown type 9,
    // which the patch itself accepts. The last row has a usable type but only 2 points for order
    // 4.
    const struct {
        int typeU, typeV, count, code;
    } cases[] = {
        {YMoxPatch::eCardinal, YMoxPatch::eBezier, 4, Converter::eErrorNoNurbsForm},
        {YMoxPatch::eBezier, YMoxPatch::eBezierQuadric, 4, Converter::eErrorNoNurbsForm},
        {YMoxPatch::eBezier, 9, 4, Converter::eErrorNoNurbsForm},
        {YMoxPatch::eBezier, YMoxPatch::eBezier, 2, Converter::eErrorCountBelowOrder},
    };
    for (const auto& c : cases) {
        YMoxPatch* patch = Patch(c.typeU, c.typeV, c.count, c.count, 2);
        EXPECT_EQ(converter->PatchToNurb(patch), nullptr);
        EXPECT_EQ(converter->GetError().GetLastErrorID(), c.code);
    }
    // Depends on the last row of the table being the one with too few points, since the message
    // read here is the one that case left.
    EXPECT_NE(std::string(converter->GetError().GetLastErrorString()).find("below the orders"), std::string::npos);
    EXPECT_EQ(converter->PatchToNurb(nullptr), nullptr);
}

// --- in place -------------------------------------------------------------------------------------------------------

TEST_F(YMoxGeometryConverterTest, InPlaceConversionsKeepTheShapeAnimationOfEveryTake)
{
    YMoxNode* node = manager.CreateNode("Face");
    ASSERT_NE(node->AddTakeNode("Take 001"), nullptr);
    YMoxPatch* patch = Patch(YMoxPatch::eBezier, YMoxPatch::eBezier, 4, 4, 2);
    ASSERT_EQ(node->SetNodeAttribute(patch), nullptr);
    ASSERT_EQ(patch->AddShape(Shape(*patch, 1.0), "Smile"), 0);
    // The channel belongs to shape 0 in one take of this node, so the shape is added and the patch
    // attached to the node before it is requested.
    YFCurve* curve = patch->GetShapeChannel(node->GetTakeNode(1), 0);
    ASSERT_NE(curve, nullptr);
    curve->KeyAppend(YTime(0), 0.25f);
    curve->KeyAppend(YTime(1000), 0.75f);

    // Two replacements in a row, patch to nurb to mesh, so the keys have to survive both. Each one
    // gives the node a new attribute, which is why it is fetched from the node again after each
    // step.
    ASSERT_TRUE(converter->ConvertPatchToNurbInPlace(node));
    auto* nurb = dynamic_cast<YMoxNurb*>(node->GetNodeAttribute());
    ASSERT_NE(nurb, nullptr);
    ASSERT_TRUE(converter->TriangulateInPlace(node));
    auto* mesh = dynamic_cast<YMoxMesh*>(node->GetNodeAttribute());
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetShapeCount(), 1);
    YFCurve* kept = mesh->GetShapeChannel(node->GetTakeNode(1), 0);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->KeyGetCount(), 2);
    EXPECT_EQ(kept->KeyGetValue(1), 0.75f);
    // The node now holds a mesh, so there is no patch left to convert.
    EXPECT_FALSE(converter->ConvertPatchToNurbInPlace(node));
    EXPECT_EQ(converter->GetError().GetLastErrorID(), Converter::eErrorNotGeometry);

    // A mesh is triangulated again (already triangles: the same triangles).
    const int triangles = mesh->GetPolygonCount();
    // The mesh pointer is not used after this call, because the node may hold a different mesh;
    // the count to compare was saved beforehand.
    ASSERT_TRUE(converter->TriangulateInPlace(node));
    EXPECT_EQ(dynamic_cast<YMoxMesh*>(node->GetNodeAttribute())->GetPolygonCount(), triangles);

    YMoxNode* eye = manager.CreateNode("Eye");
    YMoxCamera* camera = manager.CreateCamera();
    ASSERT_EQ(eye->SetNodeAttribute(camera), nullptr);
    // A camera is no surface. The refusal must leave it attached to the node.
    EXPECT_FALSE(converter->TriangulateInPlace(eye));
    EXPECT_EQ(converter->GetError().GetLastErrorID(), Converter::eErrorNotGeometry);
    EXPECT_EQ(eye->GetNodeAttribute(), camera);
    EXPECT_FALSE(converter->TriangulateInPlace(nullptr));
}

} // namespace
