/*
 * Checks how shapes and skin clusters move a mesh's points, which mesh poses a node, and how
 * global matrices chain. The fixture puts one mesh with two points, at x 0 and x 10, on a node of
 * a fresh scene. Each deformation test adds shapes or clusters to that mesh, copies its points
 * with Points(), hands the copy to the function under test and compares single coordinates.
 * Because the functions write to the copy, the mesh stays the fixed input.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "formats/geometry/YGeometryDeform.h"
#include "geometry/YMoxCluster.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxShape.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

namespace {

class DeformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = manager.CreateScene();
        node = manager.CreateNode("Mesh");
        ASSERT_TRUE(scene->GetRootNode()->AddChild(node));
        mesh = static_cast<YMoxMesh*>(manager.CreateMesh());
        node->SetNodeAttribute(mesh);
        ASSERT_TRUE(mesh->InitControlPoints(2));
        mesh->GetControlPoints()[0] = YVector4(0, 0, 0, 1);
        mesh->GetControlPoints()[1] = YVector4(10, 0, 0, 1);
    }
    std::vector<YVector4> Points() const
    {
        return std::vector<YVector4>(mesh->GetControlPoints(), mesh->GetControlPoints() + 2);
    }
    // The weight goes in as the channel's default value, so a shape acts without an animation
    // curve. The name is built from the current shape count, S0 and then S1, to keep names apart.
    void AddShape(std::vector<YVector4> points, double weight)
    {
        YMoxShape* shape = manager.CreateShape();
        ASSERT_TRUE(shape->SetControlPoints(points.data(), static_cast<int>(points.size())));
        const int index = mesh->AddShape(shape, ("S" + std::to_string(mesh->GetShapeCount())).c_str());
        ASSERT_GE(index, 0);
        mesh->SetDefaultShapeChannelValue(index, weight);
    }
    // A cluster whose link moved by (dx, 0, 0) from where it was bound.
    YMoxCluster* AddCluster(double dx, int mode, std::vector<std::pair<int, double>> weights)
    {
        YMoxNode* link = manager.CreateNode(("Link" + std::to_string(mesh->GetClusterCount())).c_str());
        // EXPECT is used here because ASSERT returns without a value, which does not compile in a
        // method that returns the cluster.
        EXPECT_TRUE(scene->GetRootNode()->AddChild(link));
        link->SetLclTranslation(YVector4(dx, 0, 0, 0));
        YMoxCluster* cluster = manager.CreateCluster();
        cluster->SetLink(link);
        cluster->SetLinkMode(mode);
        YMoxXMatrix identity;
        identity.SetIdentity();
        // With both bind matrices at the identity, the link's present translation of dx is the
        // whole movement the cluster passes on.
        cluster->SetTransformMatrix(identity);
        cluster->SetTransformLinkMatrix(identity);
        for (const auto& [index, weight] : weights)
            cluster->AddControlPointIndex(index, weight);
        EXPECT_GE(mesh->AddCluster(cluster), 0);
        return cluster;
    }
    static YMoxXMatrix Identity()
    {
        YMoxXMatrix m;
        m.SetIdentity();
        return m;
    }

    YMoxObjectManager manager;
    YMoxScene* scene = nullptr;
    YMoxNode* node = nullptr;
    YMoxMesh* mesh = nullptr;
};

TEST_F(DeformTest, ATriangulatedCopyIsPosedByTheNodesOwnMesh)
{
    // The copy's shapes have no channel values: the node's mesh answers
    // for a copy of its points, and never for other geometry.
    auto* copy = static_cast<YMoxMesh*>(manager.CreateMesh());
    ASSERT_TRUE(copy->InitControlPoints(2));
    EXPECT_EQ(&PosingMesh(*node, *copy), mesh);
    EXPECT_EQ(&PosingMesh(*node, *mesh), mesh);
    // Three points against the node mesh's two: the counts differ, so the function answers with
    // the mesh it was given.
    auto* other = static_cast<YMoxMesh*>(manager.CreateMesh());
    ASSERT_TRUE(other->InitControlPoints(3));
    EXPECT_EQ(&PosingMesh(*node, *other), other);
    YMoxNode* bare = manager.CreateNode("Bare");
    EXPECT_EQ(&PosingMesh(*bare, *copy), copy);
}

TEST_F(DeformTest, ShapesAddTheirWeightedOffsetsFromTheInputPoints)
{
    AddShape({YVector4(2, 0, 0, 1), YVector4(10, 4, 0, 1)}, 0.5);
    AddShape({YVector4(0, 8, 0, 1), YVector4(10, 0, 0, 1)}, 0.25);
    // At weight 0 this shape must add nothing; its offsets are large so that a leak would show in
    // the sums below.
    AddShape({YVector4(100, 100, 100, 1), YVector4(100, 100, 100, 1)}, 0.0);
    std::vector<YVector4> points = Points();
    ApplyShapeDeformation(node, *mesh, points);
    // Point 0 gets 0.5 * 2 = 1 in x and 0.25 * 8 = 2 in y. Point 1 gets 0.5 * 4 = 2 in y, and its
    // x offsets are zero.
    EXPECT_DOUBLE_EQ(points[0].x, 1.0);
    EXPECT_DOUBLE_EQ(points[0].y, 2.0);
    EXPECT_DOUBLE_EQ(points[1].x, 10.0);
    EXPECT_DOUBLE_EQ(points[1].y, 2.0);
    // The mesh itself is never changed.
    EXPECT_DOUBLE_EQ(mesh->GetControlPoints()[0].x, 0.0);
}

TEST_F(DeformTest, AShapeShorterThanTheMeshMovesOnlyItsOwnPoints)
{
    AddShape({YVector4(4, 0, 0, 1)}, 1.0);
    std::vector<YVector4> points = Points();
    ApplyShapeDeformation(node, *mesh, points);
    EXPECT_DOUBLE_EQ(points[0].x, 4.0);
    EXPECT_DOUBLE_EQ(points[1].x, 10.0);
}

TEST_F(DeformTest, SkinModesWeighAsTheirLinkModesSay)
{
    // Each cluster is the x movement of its link plus its pairs of point index and weight; x0 and
    // x1 are the expected x of the two points.
    struct Case {
        const char* name;
        int mode;
        std::vector<std::pair<double, std::vector<std::pair<int, double>>>> clusters;
        double x0;
        double x1;
    };
    // Two normalized clusters give (0.5 * 4 + 0.5 * 8) / 1 = 6, total one gives 0.25 * 4 = 1, and
    // additive gives 4 + 8 = 12. A point without weight stays at 10.
    const Case cases[] = {
        // Normalize: one cluster's weight is divided out; two average.
        {"normalize alone", 0, {{4.0, {{0, 0.5}}}}, 4.0, 10.0},
        {"normalize two", 0, {{4.0, {{0, 0.5}}}, {8.0, {{0, 0.5}}}}, 6.0, 10.0},
        // Total one: the rest of the weight stays at the input point.
        {"total one", 2, {{4.0, {{0, 0.25}, {1, 0.0}}}}, 1.0, 10.0},
        // Additive: each cluster moves the point by its weight.
        {"additive two", 1, {{4.0, {{0, 1.0}}}, {8.0, {{0, 1.0}}}}, 12.0, 10.0},
        // Indices outside the points are skipped.
        {"outside", 0, {{4.0, {{-1, 1.0}, {2, 1.0}, {1, 1.0}}}}, 0.0, 14.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clusters of the case before would add to the weights of this one.
        mesh->RemoveAllClusters();
        for (const auto& [dx, weights] : c.clusters)
            AddCluster(dx, c.mode, weights);
        std::vector<YVector4> points = Points();
        ApplySkinDeformation(Identity(), *mesh, points);
        EXPECT_NEAR(points[0].x, c.x0, 1e-9);
        EXPECT_NEAR(points[1].x, c.x1, 1e-9);
    }
}

TEST_F(DeformTest, SingularOrInfiniteLinkMatricesLeaveThePointsFinite)
{
    YMoxCluster* flat = AddCluster(4.0, 0, {{0, 1.0}});
    // Zero scaling leaves the link's matrix without an inverse.
    flat->GetLink()->SetLclScaling(YVector4(0, 0, 0, 0));
    YMoxCluster* far = AddCluster(HUGE_VAL, 0, {{1, 1.0}});
    std::vector<YVector4> points = Points();
    ApplySkinDeformation(Identity(), *mesh, points);
    for (const YVector4& p : points)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // The infinite cluster moves nothing.
    EXPECT_DOUBLE_EQ(points[1].x, 10.0);
    (void)far;
}

TEST_F(DeformTest, GlobalMatricesChainTheParents)
{
    YMoxNode* child = manager.CreateNode("Child");
    ASSERT_TRUE(node->AddChild(child));
    node->SetLclTranslation(YVector4(1, 2, 3, 0));
    child->SetLclTranslation(YVector4(10, 0, 0, 0));
    node->SetLclScaling(YVector4(2, 2, 2, 0));
    // The child's 10 is scaled by its parent's 2 and then moved by the parent's 1, so x is 21. The
    // origin's y and z take the parent's 2 and 3.
    const YVector4 p = ComputeNodeGlobalMatrix(*child).MultT(YVector4(0, 0, 0, 1));
    EXPECT_NEAR(p.x, 21.0, 1e-9);
    EXPECT_NEAR(p.y, 2.0, 1e-9);
    EXPECT_NEAR(p.z, 3.0, 1e-9);
}

} // namespace
