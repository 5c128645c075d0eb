// The mesh: polygons built with their materials, textures and UVs, vertex
// normals, the split of a cube's points by polygon vertex and the merge
// back, the duplicate search against comparing every pair, and polygon
// entries, tables and maps that name points that do not exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geometry/YMoxCluster.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxShape.h"
#include "geometry/YMoxTexture.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

namespace {

using E = YMoxLayerElement;

class YMoxMeshTest : public ::testing::Test {
protected:
    YMoxMesh* NewMesh()
    {
        auto* made = static_cast<YMoxMesh*>(manager.CreateMesh());
        EXPECT_NE(made, nullptr);
        return made;
    }
    void SetPoints(YMoxMesh* target, const std::vector<YVector4>& points)
    {
        ASSERT_TRUE(target->SetControlPoints(points.data(), static_cast<int>(points.size())));
    }
    void AddPolygon(YMoxMesh* target, std::initializer_list<int> indices)
    {
        target->BeginPolygon();
        for (int index : indices)
            (void)target->AddPolygon(index);
    }
    const YMoxLayer* Layer0() const { return mesh->GetLayer(0); }
    std::vector<int> Vertices(const YMoxMesh* of) const
    {
        const int* first = of->GetPolygonVertices();
        return first ? std::vector<int>(first, first + of->GetPolygonVertexCount()) : std::vector<int>();
    }
    std::string LastError() const { return mesh->GetLastErrorString(); }
    // Sets the points and checks the duplicate search, with and without
    // scanAll, against comparing every pair.
    void ExpectEveryPairAnswer(const std::vector<YVector4>& points, const std::string& what);

    YMoxObjectManager manager;
    YMoxMesh* mesh = NewMesh();
};

// The unit cube: point x + 2y + 4z, six quads counter-clockwise seen from
// outside, each vertex with its face's normal (24 normals by polygon vertex).
const YVector4 kFaceNormals[6] = {{0, 0, -1, 1}, {0, 0, 1, 1}, {0, -1, 0, 1},
                                  {0, 1, 0, 1},  {-1, 0, 0, 1}, {1, 0, 0, 1}};
const int kCubeFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};

void BuildCube(YMoxMesh& cube)
{
    std::vector<YVector4> points;
    for (int i = 0; i < 8; ++i)
        points.emplace_back(i & 1, (i >> 1) & 1, (i >> 2) & 1, 1.0);
    ASSERT_TRUE(cube.SetControlPoints(points.data(), 8));
    for (const auto& face : kCubeFaces) {
        cube.BeginPolygon();
        for (int index : face)
            (void)cube.AddPolygon(index);
    }
    cube.InitNormals(24);
    for (int p = 0; p < 24; ++p)
        cube.GetNormals()[p] = kFaceNormals[p / 4];
}

// --- building and reading -------------------------------------------------------------

TEST_F(YMoxMeshTest, BuildsPolygonsAndAnswersMinusOneOutOfRange)
{
    EXPECT_EQ(mesh->GetAttributeType(), eMoxAttributeMesh);
    EXPECT_STREQ(mesh->GetTypeName().Buffer(), "Mesh");
    EXPECT_EQ(mesh->GetTypeFlags().GetCount(), 0);

    mesh->BeginPolygon(-1, -1, 7);
    EXPECT_EQ(mesh->AddPolygon(4), 1);
    EXPECT_EQ(mesh->AddPolygon(5), 2);
    EXPECT_EQ(mesh->AddPolygon(6), 3);
    mesh->EndPolygon();
    AddPolygon(mesh, {1, 2});
    EXPECT_EQ(mesh->GetPolygonCount(), 2);
    EXPECT_EQ(mesh->GetPolygonSize(0), 3);
    EXPECT_EQ(mesh->GetPolygonGroup(0), 7);
    EXPECT_EQ(mesh->GetPolygonVertexIndex(0), 0);
    EXPECT_EQ(mesh->GetPolygonVertexIndex(1), 3);
    EXPECT_EQ(mesh->GetPolygonGroup(1), -1);
    EXPECT_EQ(mesh->GetPolygonVertex(0, 2), 6);
    EXPECT_EQ(Vertices(mesh), (std::vector<int>{4, 5, 6, 1, 2}));
    ASSERT_TRUE(mesh->SetPolygonGroup(1, 3));
    EXPECT_EQ(mesh->GetPolygonGroup(1), 3);

    // Out of range: -1 or false, nothing changed.
    EXPECT_EQ(mesh->GetPolygonSize(2), -1);
    EXPECT_EQ(mesh->GetPolygonSize(-1), -1);
    EXPECT_EQ(mesh->GetPolygonGroup(2), -1);
    EXPECT_EQ(mesh->GetPolygonGroup(-1), -1);
    EXPECT_EQ(mesh->GetPolygonVertexIndex(2), -1);
    EXPECT_EQ(mesh->GetPolygonVertexIndex(-1), -1);
    EXPECT_FALSE(mesh->SetPolygonGroup(2, 1));
    EXPECT_FALSE(mesh->SetPolygonGroup(-1, 1));
    const int vertexCases[][2] = {{0, 3}, {0, -1}, {1, -1}, {1, 2}, {2, 0}, {-1, 0}};
    for (const auto& c : vertexCases)
        EXPECT_EQ(mesh->GetPolygonVertex(c[0], c[1]), -1) << c[0] << ", " << c[1];

    mesh->Reset();
    EXPECT_EQ(mesh->GetPolygonCount(), 0);
    EXPECT_EQ(mesh->GetPolygonVertices(), nullptr);
    EXPECT_EQ(mesh->GetLayerCount(), 0);
}

TEST_F(YMoxMeshTest, RefusesAddPolygonBeforeBeginPolygon)
{
    EXPECT_EQ(mesh->AddPolygon(0, 3), -1);
    EXPECT_EQ(mesh->GetPolygonVertexCount(), 0);
    EXPECT_EQ(mesh->GetLayerCount(), 0);
    EXPECT_NE(LastError().find("BeginPolygon"), std::string::npos) << LastError();
}

TEST_F(YMoxMeshTest, RecordsMaterialsAndTexturesPerPolygon)
{
    EXPECT_EQ(mesh->InitMaterialIndices(YMoxMesh::eModeByPolygon), 0);
    EXPECT_EQ(mesh->InitTextureIndices(YMoxMesh::eModeByPolygon), 0);
    const int used[][2] = {{2, 1}, {0, -1}, {1, 0}};
    for (const auto& u : used) {
        mesh->BeginPolygon(u[0], u[1]);
        (void)mesh->AddPolygon(0);
    }
    EXPECT_EQ(mesh->GetMaterialMappingMode(), E::eByPolygon);
    EXPECT_EQ(mesh->GetTextureMappingMode(), E::eByPolygon);
    EXPECT_EQ(Layer0()->GetMaterials()->GetIndexArray(), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(Layer0()->GetTextures()->GetIndexArray(), (std::vector<int>{1, -1, 0}));
    EXPECT_EQ(mesh->GetMaterialIndices()[2], 1);
    EXPECT_EQ(mesh->GetTextureIndices()[0], 1);

    // "AllSame": one index; a direct reference shows no indices.
    EXPECT_EQ(mesh->InitMaterialIndices(YMoxMesh::eModeAllSame), 1);
    EXPECT_EQ(mesh->GetMaterialMappingMode(), E::eAllSame);
    EXPECT_EQ(mesh->InitTextureIndices(YMoxMesh::eModeByVertice), 1);
    EXPECT_EQ(mesh->GetTextureMappingMode(), E::eAllSame);
    Layer0()->GetMaterials()->SetReferenceMode(E::eDirect);
    EXPECT_EQ(mesh->GetMaterialIndices(), nullptr);

    // Without those calls the first polygon with a material or texture
    // makes an empty element and stores nothing.
    YMoxMesh* plain = NewMesh();
    plain->BeginPolygon(3, 4);
    plain->BeginPolygon(5, 6);
    const YMoxLayerElementMaterial* materials = plain->GetLayer(0)->GetMaterials();
    const YMoxLayerElementTexture* textures = plain->GetLayer(0)->GetTextures();
    ASSERT_NE(materials, nullptr);
    ASSERT_NE(textures, nullptr);
    EXPECT_EQ(materials->GetMappingMode(), E::eNoMappingInformation);
    EXPECT_EQ(materials->GetReferenceMode(), E::eDirect);
    EXPECT_EQ(textures->GetReferenceMode(), E::eIndexToDirect);
    EXPECT_EQ(materials->GetIndexCount() + textures->GetIndexCount(), 0);
    EXPECT_EQ(plain->GetMaterialIndices(), nullptr);
    EXPECT_EQ(plain->GetTextureMappingMode(), 0);
    // No material given: no element.
    YMoxMesh* none = NewMesh();
    none->BeginPolygon();
    EXPECT_EQ(none->GetLayer(0)->GetMaterials(), nullptr);
    EXPECT_EQ(none->GetMaterialMappingMode(), 0);
}

TEST_F(YMoxMeshTest, MaterialIndicesByControlPointNeedControlPoints)
{
    mesh->InitTextureUVIndices(YMoxMesh::eModeAllSame);
    EXPECT_EQ(mesh->InitMaterialIndices(YMoxMesh::eModeByVertice), 0);
    EXPECT_EQ(mesh->GetMaterialMappingMode(), E::eNoMappingInformation);
    EXPECT_EQ(Layer0()->GetMaterials()->GetReferenceMode(), E::eIndexToDirect);
    ASSERT_TRUE(mesh->InitControlPoints(5));
    EXPECT_EQ(mesh->InitMaterialIndices(YMoxMesh::eModeByVertice), 5);
    EXPECT_EQ(mesh->GetMaterialMappingMode(), E::eByVertice);
}

TEST_F(YMoxMeshTest, StoresUVIndicesPerPolygonVertex)
{
    ASSERT_TRUE(mesh->InitTextureUV(2));
    EXPECT_EQ(mesh->AddTextureUV(YVector2(0.5, 0.25)), 2);
    EXPECT_EQ(mesh->GetTextureUVCount(), 3);
    EXPECT_EQ(mesh->GetTextureUV()[2], YVector2(0.5, 0.25));
    EXPECT_FALSE(mesh->InitTextureUV(-1));
    EXPECT_EQ(mesh->GetTextureUVCount(), 3);

    mesh->InitTextureUVIndices(YMoxMesh::eModeByPolygonVertex);
    EXPECT_EQ(mesh->GetTextureUVCount(), 0);
    EXPECT_EQ(mesh->GetTextureUVMappingMode(), YMoxMesh::eModeByPolygonVertex);
    mesh->BeginPolygon();
    (void)mesh->AddPolygon(5, 9);
    (void)mesh->AddPolygon(6);
    (void)mesh->AddPolygon(7, 4);
    EXPECT_EQ(mesh->GetTextureUVIndex(0, 0), 9);
    EXPECT_EQ(mesh->GetTextureUVIndex(0, 2), 4);
    EXPECT_EQ(Layer0()->GetUVs()->GetIndexArray(), (std::vector<int>{9, 0, 4}));
    EXPECT_EQ(mesh->GetTextureUVIndex(0, 3), -1);
    EXPECT_EQ(mesh->GetTextureUVIndex(1, 0), -1);

    // SetTextureUVIndex grows the array to the polygon vertices first;
    // refused, it changes nothing.
    ASSERT_TRUE(Layer0()->GetUVs()->ResizeIndexArray(1));
    EXPECT_EQ(mesh->GetTextureUVIndex(0, 2), -1);
    EXPECT_FALSE(mesh->SetTextureUVIndex(0, 3, 1));
    EXPECT_EQ(Layer0()->GetUVs()->GetIndexArray(), (std::vector<int>{9}));
    ASSERT_TRUE(mesh->SetTextureUVIndex(0, 1, 8));
    EXPECT_EQ(Layer0()->GetUVs()->GetIndexArray(), (std::vector<int>{9, 8, 0}));
    EXPECT_FALSE(mesh->SetTextureUVIndex(0, 3, 1));
    EXPECT_FALSE(mesh->SetTextureUVIndex(-1, 0, 1));

    struct Row {
        int mode, mapping, reference, answered;
    };
    const Row rows[] = {{1, E::eByVertice, E::eDirect, 1},
                        {2, E::eByPolygonVertex, E::eIndexToDirect, 2},
                        {3, E::eNoMappingInformation, E::eDirect, 0},
                        {4, E::eAllSame, E::eDirect, 0}};
    for (const Row& row : rows) {
        mesh->InitTextureUVIndices(row.mode);
        EXPECT_EQ(Layer0()->GetUVs()->GetMappingMode(), row.mapping) << row.mode;
        EXPECT_EQ(Layer0()->GetUVs()->GetReferenceMode(), row.reference) << row.mode;
        EXPECT_EQ(mesh->GetTextureUVMappingMode(), row.answered) << row.mode;
        if (row.mode != 2) {
            EXPECT_EQ(mesh->GetTextureUVIndex(0, 0), -1) << row.mode;
            EXPECT_FALSE(mesh->SetTextureUVIndex(0, 0, 1)) << row.mode;
        }
    }
    // Without a UV element nothing is added.
    YMoxMesh* plain = NewMesh();
    EXPECT_EQ(plain->AddTextureUV(YVector2(1, 1)), -1);
    EXPECT_EQ(plain->GetTextureUV(), nullptr);
    EXPECT_EQ(plain->GetTextureUVCount(), 0);
}

// --- normals -------------------------------------------------------------------------------

TEST_F(YMoxMeshTest, ComputesVertexNormalsBothWays)
{
    SetPoints(mesh, {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}});
    AddPolygon(mesh, {0, 1, 2});
    EXPECT_EQ(mesh->GetNormalsMappingMode(), YMoxMesh::eModeByVertice);
    mesh->SetNormalsMappingMode(YMoxMesh::eModeByPolygonVertex);
    EXPECT_FALSE(mesh->CheckIfVertexNormalsCCW());

    for (bool clockwise : {false, true}) {
        ASSERT_TRUE(mesh->ComputeVertexNormals(clockwise));
        const YMoxLayerElementNormal* normals = Layer0()->GetNormals();
        ASSERT_EQ(normals->GetDirectCount(), 3);
        EXPECT_EQ(normals->GetMappingMode(), E::eByVertice);
        const double z = clockwise ? -1.0 : 1.0;
        for (int i = 0; i < 3; ++i) {
            const YVector4 n = normals->GetDirectAt(i);
            EXPECT_EQ(n, YVector4(0, 0, z)) << i;
            EXPECT_EQ(n.w, 1.0);
        }
        EXPECT_EQ(mesh->CheckIfVertexNormalsCCW(), !clockwise);
    }
    // A point no polygon uses; the three clockwise normals stored are
    // compared with the first three points only.
    SetPoints(mesh, {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {5, 5, 5, 1}});
    EXPECT_FALSE(mesh->CheckIfVertexNormalsCCW());
    ASSERT_TRUE(mesh->ComputeVertexNormals(false));
    EXPECT_EQ(mesh->GetNormals()[3], YVector4(0, 0, 0));
    EXPECT_EQ(mesh->GetNormals()[3].w, 1.0);
    // The mapping setter takes the two per-item modes only.
    mesh->SetNormalsMappingMode(3);
    EXPECT_EQ(mesh->GetNormalsMappingMode(), YMoxMesh::eModeByVertice);
    mesh->SetNormalsMappingMode(YMoxMesh::eModeByPolygonVertex);
    EXPECT_EQ(mesh->GetNormalsMappingMode(), YMoxMesh::eModeByPolygonVertex);
}

TEST_F(YMoxMeshTest, SkipsPolygonsNamingMissingControlPoints)
{
    // The triangle (0, 1, 99) adds nothing and nothing is read or written
    // past the three points (the sanitizers check); the other one counts.
    SetPoints(mesh, {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}});
    AddPolygon(mesh, {0, 1, 99});
    AddPolygon(mesh, {0, -1, 2});
    AddPolygon(mesh, {0, 1, 2});
    EXPECT_FALSE(mesh->ComputeVertexNormals(false));
    EXPECT_EQ(LastError(), "Polygon 0 names control point 99, outside the 3 control points: its normals were not "
                           "computed.");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mesh->GetNormals()[i], YVector4(0, 0, 1)) << i;
    EXPECT_TRUE(mesh->CheckIfVertexNormalsCCW());

    // The split gives those vertices no record.
    YMoxNormalSplitTable table;
    EXPECT_FALSE(mesh->BuildNormalSplitTable(table));
    EXPECT_EQ(table.records.size(), 7u);
    EXPECT_NE(LastError().find("Polygon 0 names control point 99"), std::string::npos);
    ASSERT_TRUE(mesh->SplitControlPointsByNormal(table));
    EXPECT_EQ(Vertices(mesh), (std::vector<int>{0, 1, 99, 3, -1, 2, 4, 5, 6}));
}

TEST_F(YMoxMeshTest, ReadsPolygonVertexNormalsByTheirMapping)
{
    SetPoints(mesh, {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}});
    AddPolygon(mesh, {0, 1, 2});
    AddPolygon(mesh, {1, 3, 2});
    YVector4 out(7, 7, 7);
    EXPECT_FALSE(mesh->GetPolygonVertexNormal(0, 0, out));

    mesh->InitNormals(6); // by polygon vertex
    for (int p = 0; p < 6; ++p)
        mesh->GetNormals()[p] = YVector4(p, 0, 0);
    ASSERT_TRUE(mesh->GetPolygonVertexNormal(1, 2, out));
    EXPECT_EQ(out, YVector4(5, 0, 0));

    mesh->InitNormals(0); // by control point
    for (int i = 0; i < 4; ++i)
        mesh->GetNormals()[i] = YVector4(0, i, 0);
    ASSERT_TRUE(mesh->GetPolygonVertexNormal(1, 1, out));
    EXPECT_EQ(out, YVector4(0, 3, 0));

    // Fewer normals than the vertices name: out untouched.
    ASSERT_TRUE(Layer0()->GetNormals()->ResizeDirectArray(3));
    out = YVector4(7, 7, 7);
    EXPECT_FALSE(mesh->GetPolygonVertexNormal(1, 1, out));
    EXPECT_FALSE(mesh->GetPolygonVertexNormal(2, 0, out));
    EXPECT_FALSE(mesh->GetPolygonVertexNormal(0, 3, out));
    EXPECT_EQ(out, YVector4(7, 7, 7));
    Layer0()->GetNormals()->SetMappingMode(E::eNoMappingInformation);
    EXPECT_FALSE(mesh->GetPolygonVertexNormal(0, 0, out));
}

// --- split and merge -------------------------------------------------------------------

TEST_F(YMoxMeshTest, SplitsACubeIntoTwentyFourPointsAndMergesItBack)
{
    BuildCube(*mesh);
    // A cluster weighing every point i by i / 10, and one naming a point
    // the cube does not have; a shape whose point i is (i, 0, 0) with
    // normal (0, i, 0).
    YMoxCluster* cluster = manager.CreateCluster();
    YMoxCluster* stray = manager.CreateCluster();
    for (int i = 0; i < 8; ++i)
        cluster->AddControlPointIndex(i, i / 10.0);
    stray->AddControlPointIndex(99, 1.0);
    stray->AddControlPointIndex(1, 0.5);
    ASSERT_EQ(mesh->AddCluster(cluster), 0);
    ASSERT_EQ(mesh->AddCluster(stray), 1);
    YMoxShape* shape = manager.CreateShape();
    ASSERT_TRUE(shape->InitControlPoints(8));
    shape->InitNormals(0);
    for (int i = 0; i < 8; ++i) {
        shape->GetControlPoints()[i] = YVector4(i, 0, 0, 1);
        shape->GetNormals()[i] = YVector4(0, i, 0, 1);
    }
    ASSERT_EQ(mesh->AddShape(shape, "Smile"), 0);

    YMoxNormalSplitTable table;
    ASSERT_TRUE(mesh->BuildNormalSplitTable(table));
    ASSERT_EQ(table.GetPointCount(), 8);
    ASSERT_EQ(table.records.size(), 24u);
    // Point 0 is used by polygon vertices 0, 8 and 16: it keeps the first.
    EXPECT_EQ(table.start[1], 3);
    EXPECT_EQ(table.records[0].polygonVertex, 0);
    EXPECT_EQ(table.records[0].newIndex, 0);
    EXPECT_EQ(table.records[1].polygonVertex, 8);
    EXPECT_EQ(table.records[1].normal, kFaceNormals[2]);

    ASSERT_TRUE(mesh->SplitControlPointsByNormal(table));
    ASSERT_EQ(mesh->GetControlPointsCount(), 24);
    EXPECT_EQ(mesh->GetNormalsMappingMode(), YMoxMesh::eModeByVertice);
    std::vector<int> used(24, 0);
    for (int p = 0; p < 24; ++p) {
        const int index = mesh->GetPolygonVertices()[p];
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 24);
        ++used[static_cast<size_t>(index)];
        const int original = kCubeFaces[p / 4][p % 4];
        EXPECT_EQ(mesh->GetControlPoints()[index], YVector4(original & 1, (original >> 1) & 1, original >> 2)) << p;
        EXPECT_EQ(mesh->GetNormals()[index], kFaceNormals[p / 4]) << p;
    }
    EXPECT_EQ(used, std::vector<int>(24, 1));

    // Each new point joins the clusters of its original with the same
    // weight; the shape has 24 points, each new one a copy of its original.
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), 24);
    ASSERT_EQ(shape->GetControlPointsCount(), 24);
    ASSERT_EQ(shape->GetLayer(0)->GetNormals()->GetDirectCount(), 24);
    std::vector<int> inCluster(24, 0);
    for (int k = 0; k < 24; ++k) {
        const int index = cluster->GetControlPointIndices()[k];
        ++inCluster[static_cast<size_t>(index)];
        int source = index;
        for (int p = 0; p < 24; ++p)
            if (mesh->GetPolygonVertices()[p] == index)
                source = kCubeFaces[p / 4][p % 4];
        EXPECT_EQ(cluster->GetControlPointWeights()[k], source / 10.0) << k;
        EXPECT_EQ(shape->GetControlPoints()[index], YVector4(source, 0, 0)) << index;
        EXPECT_EQ(shape->GetNormals()[index], YVector4(0, source, 0)) << index;
    }
    EXPECT_EQ(inCluster, std::vector<int>(24, 1));
    ASSERT_EQ(stray->GetControlPointIndicesCount(), 4);
    EXPECT_EQ(stray->GetControlPointIndices()[0], 99);
    EXPECT_EQ(LastError(), "Cluster 1 names control point 99, outside the 8 control points: not split.");

    // The merge finds the 16 copies and restores the cube, its normals now
    // by polygon vertex.
    std::vector<int> map;
    ASSERT_TRUE(mesh->FindDuplicateControlPoints(map));
    ASSERT_TRUE(mesh->MergeDuplicateControlPoints(map));
    EXPECT_EQ(mesh->GetControlPointsCount(), 8);
    EXPECT_EQ(mesh->GetNormalsMappingMode(), YMoxMesh::eModeByPolygonVertex);
    ASSERT_EQ(Layer0()->GetNormals()->GetDirectCount(), 24);
    for (int p = 0; p < 24; ++p) {
        EXPECT_EQ(mesh->GetPolygonVertices()[p], kCubeFaces[p / 4][p % 4]) << p;
        EXPECT_EQ(mesh->GetNormals()[p], kFaceNormals[p / 4]) << p;
    }
    // Clusters and shapes lose the removed points.
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), 8);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(cluster->GetControlPointIndices()[k], k);
    ASSERT_EQ(stray->GetControlPointIndicesCount(), 1);
    EXPECT_EQ(stray->GetControlPointIndices()[0], 1);
    EXPECT_EQ(shape->GetControlPointsCount(), 8);
    EXPECT_EQ(shape->GetLayer(0)->GetNormals()->GetDirectCount(), 8);
    EXPECT_EQ(shape->GetNormals()[7], YVector4(0, 7, 0));
    // A map without duplicates changes nothing.
    ASSERT_FALSE(mesh->FindDuplicateControlPoints(map));
    ASSERT_TRUE(mesh->MergeDuplicateControlPoints(map));
    EXPECT_EQ(Layer0()->GetNormals()->GetDirectCount(), 24);
    // Skipped: nothing.
    EXPECT_FALSE(mesh->FindDuplicateControlPoints(map, true));
    table.Clear();
    EXPECT_TRUE(mesh->BuildNormalSplitTable(table, true));
    EXPECT_TRUE(table.records.empty());
}

TEST_F(YMoxMeshTest, RefusesSplitTablesNotBuiltForTheMesh)
{
    BuildCube(*mesh);
    YMoxNormalSplitTable good;
    ASSERT_TRUE(mesh->BuildNormalSplitTable(good));
    struct Row {
        const char* what;
        void (*spoil)(YMoxNormalSplitTable&);
    };
    const Row rows[] = {
        {"another mesh's point count", [](YMoxNormalSplitTable& t) { t.start.push_back(t.start.back()); }},
        {"empty table", [](YMoxNormalSplitTable& t) { t.Clear(); }},
        {"groups from before the records", [](YMoxNormalSplitTable& t) { t.start[0] = -1; }},
        {"groups past the records", [](YMoxNormalSplitTable& t) { t.records.pop_back(); }},
        {"groups out of order", [](YMoxNormalSplitTable& t) { t.start[1] = 30; }},
        {"vertex past the polygons", [](YMoxNormalSplitTable& t) { t.records[4].polygonVertex = 24; }},
        {"negative vertex", [](YMoxNormalSplitTable& t) { t.records[4].polygonVertex = -1; }},
        {"vertex of another point", [](YMoxNormalSplitTable& t) { t.records[1].polygonVertex = 1; }},
        {"first record moves its point", [](YMoxNormalSplitTable& t) { t.records[0].newIndex = 9; }},
        {"new point inside the old ones", [](YMoxNormalSplitTable& t) { t.records[1].newIndex = 3; }},
        {"new point past the new count", [](YMoxNormalSplitTable& t) { t.records[1].newIndex = 24; }},
        {"new point used twice", [](YMoxNormalSplitTable& t) { t.records[2].newIndex = t.records[1].newIndex; }},
    };
    for (const Row& row : rows) {
        YMoxNormalSplitTable table = good;
        row.spoil(table);
        EXPECT_FALSE(mesh->SplitControlPointsByNormal(table)) << row.what;
        EXPECT_EQ(mesh->GetControlPointsCount(), 8) << row.what;
        EXPECT_NE(LastError().find("not built for this mesh"), std::string::npos) << row.what;
    }
    EXPECT_TRUE(mesh->SplitControlPointsByNormal(good));

    // A group starting past the next one reads no record past the table.
    YMoxMesh* two = NewMesh();
    SetPoints(two, {{0, 0, 0, 1}, {1, 0, 0, 1}});
    AddPolygon(two, {0, 0, 1});
    YMoxNormalSplitTable overlapping;
    overlapping.start = {0, 5, 3};
    overlapping.records = {{0, 0, YVector4()}, {1, 2, YVector4()}, {0, 3, YVector4()}};
    EXPECT_FALSE(two->SplitControlPointsByNormal(overlapping));
    EXPECT_EQ(two->GetControlPointsCount(), 2);
}

TEST_F(YMoxMeshTest, RefusesMergeMapsThatLeaveDanglingIndices)
{
    SetPoints(mesh, {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}});
    AddPolygon(mesh, {0, 1, 2});
    struct Row {
        std::vector<int> map;
        const char* error;
    };
    const Row rows[] = {
        {{0, 1}, "the map has 2 entries for 3 control points"},
        {{0, 1, 2, 0}, "the map has 4 entries for 3 control points"},
        {{0, 0, 1}, "point 2 maps to 1, not to a point before the first duplicate 1"},
        {{0, 1, -1}, "point 2 maps to -1"},
        {{0, 1, 3}, "point 2 maps to 3"},
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(mesh->MergeDuplicateControlPoints(row.map));
        EXPECT_NE(LastError().find(row.error), std::string::npos) << LastError();
        EXPECT_EQ(mesh->GetControlPointsCount(), 3);
        EXPECT_EQ(Vertices(mesh), (std::vector<int>{0, 1, 2}));
    }
    // Scanning all, three equal points all map to the first.
    SetPoints(mesh, {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}});
    std::vector<int> map;
    ASSERT_TRUE(mesh->FindDuplicateControlPoints(map, false, true));
    EXPECT_EQ(map, (std::vector<int>{0, 0, 0}));
    ASSERT_TRUE(mesh->MergeDuplicateControlPoints(map));
    EXPECT_EQ(mesh->GetControlPointsCount(), 1);
    EXPECT_EQ(Vertices(mesh), (std::vector<int>{0, 0, 0}));

    // Polygon entries outside the points, past them or negative, are left
    // alone.
    SetPoints(mesh, {{0, 0, 0, 1}, {0, 0, 0, 1}});
    AddPolygon(mesh, {1, 99});
    AddPolygon(mesh, {-1, 1});
    ASSERT_TRUE(mesh->MergeDuplicateControlPoints({0, 0}));
    EXPECT_EQ(Vertices(mesh), (std::vector<int>{0, 0, 0, 0, 99, -1, 0}));
    EXPECT_NE(LastError().find("Polygon 1 names control point 99"), std::string::npos) << LastError();
}

// --- the duplicate search against every pair -----------------------------------------------

// What comparing every pair answers: each point maps to the first earlier
// point equal to it; without scanAll only points before the first
// duplicate are compared with the later ones.
bool AllPairs(const std::vector<YVector4>& points, std::vector<int>& map, bool scanAll)
{
    const int count = static_cast<int>(points.size());
    map.resize(points.size());
    for (int i = 0; i < count; ++i)
        map[static_cast<size_t>(i)] = i;
    int firstDuplicate = INT_MAX;
    bool found = false;
    for (int i = 0; i < count; ++i) {
        if (!scanAll && i >= firstDuplicate)
            break;
        for (int j = i + 1; j < count; ++j) {
            if (points[static_cast<size_t>(i)].IsEqual3(points[static_cast<size_t>(j)]) &&
                map[static_cast<size_t>(j)] == j) {
                map[static_cast<size_t>(j)] = i;
                firstDuplicate = std::min(firstDuplicate, j);
                found = true;
            }
        }
    }
    return found;
}

// Points crowded at the tolerance: a few sites, each point a site moved by
// multiples of 0.4e-6 on each axis (so that equality does not carry over:
// a ~ b and b ~ c without a ~ c), exact copies, -0, coordinates of 2^40
// and past it, and values that are not numbers.
std::vector<YVector4> CrowdedPoints(unsigned seed, int count)
{
    std::mt19937 random(seed);
    const double huge = 1099511627776.0; // 2^40
    const double sites[][3] = {{0, 0, 0}, {1, 2, 3}, {1.0 + 1.5e-6, 2, 3}, {-0.0, 0, 1e-300},
                               {huge, 1, 1}, {huge - 0.000244140625, 1, 1}, {3.5 * huge, -huge, 0},
                               {1e300, -1e300, 2}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<YVector4> points;
    for (int k = 0; k < count; ++k) {
        const unsigned pick = random() % 20;
        if (pick == 0 && !points.empty()) {
            points.push_back(points[random() % points.size()]);
            continue;
        }
        if (pick == 1) {
            points.emplace_back(random() % 2 ? nan : 0.0, 0.0, random() % 2 ? nan : inf, 1.0);
            continue;
        }
        const double* site = sites[random() % (sizeof sites / sizeof sites[0])];
        YVector4 p(site[0], site[1], site[2], 1.0);
        p.x += 0.4e-6 * (static_cast<int>(random() % 7) - 3);
        p.y += 0.4e-6 * (static_cast<int>(random() % 5) - 2);
        p.z += 0.5e-6 * (static_cast<int>(random() % 3) - 1);
        points.push_back(p);
    }
    return points;
}

void YMoxMeshTest::ExpectEveryPairAnswer(const std::vector<YVector4>& points, const std::string& what)
{
    SetPoints(mesh, points);
    for (bool scanAll : {false, true}) {
        std::vector<int> expected, map;
        const bool expectedFound = AllPairs(points, expected, scanAll);
        EXPECT_EQ(mesh->FindDuplicateControlPoints(map, false, scanAll), expectedFound) << what;
        ASSERT_EQ(map, expected) << what << ", scanAll " << scanAll;
    }
}

TEST_F(YMoxMeshTest, FindsTheDuplicatesThatEveryPairFinds)
{
    for (unsigned seed = 1; seed <= 60; ++seed)
        ExpectEveryPairAnswer(CrowdedPoints(seed, 40 + static_cast<int>(seed) * 5), "seed " + std::to_string(seed));
    // Two identical points that are not numbers are not equal.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    SetPoints(mesh, {{nan, 0, 0, 1}, {nan, 0, 0, 1}, {0, 0, 0, 1}});
    std::vector<int> map;
    EXPECT_FALSE(mesh->FindDuplicateControlPoints(map, false, true));
    EXPECT_EQ(map, (std::vector<int>{0, 1, 2}));
}

// Crowds of hundreds of points in a few cells of the search, more than it
// walks point by point: around each site, points on a lattice of 0.5e-6
// (neighbours two steps apart lie at the tolerance, rounded either way),
// each moved by a few 1e-12 so that a crowd is mostly distinct points.
// Sites sit at the origin (with -0), on cell faces (multiples of 2^-16),
// at 0.25 (inexact differences), at tiny and subnormal values, at 2^40
// and past it; points with a component that is not a number or infinite
// sit among them.
std::vector<YVector4> PackedPoints(unsigned seed, int count)
{
    std::mt19937 random(seed);
    const double cell = 1.0 / 65536.0, huge = 1099511627776.0;
    const double sites[][3] = {{-0.0, 0, 0},     {cell, 3 * cell, -cell}, {0.25, -0.25, cell},
                               {1e-300, 5e-324, -0.0}, {huge, huge - 0.000244140625, 0}, {-cell, 1e300, 2}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<YVector4> points;
    const auto step = [&random] { return 0.5e-6 * (static_cast<int>(random() % 7) - 3); };
    for (int k = 0; k < count; ++k) {
        const double* site = sites[random() % (sizeof sites / sizeof sites[0])];
        YVector4 p(site[0] + step() + 1e-12 * (random() % 4), site[1] + step(), site[2] + step(), 1.0);
        switch (random() % 16) {
        case 0:
            p.z = nan;
            break;
        case 1:
            p.x = random() % 2 ? inf : -inf;
            break;
        case 2:
            if (!points.empty())
                p = points[random() % points.size()];
            break;
        default:
            break;
        }
        points.push_back(p);
    }
    return points;
}

TEST_F(YMoxMeshTest, FindsTheDuplicatesThatEveryPairFindsInCrowdedCells)
{
    for (unsigned seed = 1; seed <= 8; ++seed)
        ExpectEveryPairAnswer(PackedPoints(seed, 900 + static_cast<int>(seed) * 100), "seed " + std::to_string(seed));
}

// Two points a and b, alone and with a crowd of distinct points between
// them in a's cell (1e-5 from both): equal or not, whichever way the
// search goes.
TEST_F(YMoxMeshTest, MatchesPointsAtTheToleranceAloneAndInACrowd)
{
    const double cell = 1.0 / 65536.0, huge = 1099511627776.0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double ax, ay, bx, by;
        bool equal;
    } const cases[] = {
        {"the tolerance apart", 0, 0, 1e-6, 0, true},
        {"just past it", 0, 0, std::nextafter(1e-6, 1.0), 0, false},
        {"0.25 and 0.25 + 1e-6 on y, rounded to below the tolerance", 0, 0.25, 0, 0.25 + 1e-6, true},
        {"0.5 and 0.5 + 1e-6 on y, rounded to above it", 0, 0.5, 0, 0.5 + 1e-6, false},
        {"-0 and +0", -0.0, 0, 0, -0.0, true},
        {"across a cell face", cell - 0.4e-6, 0, cell + 0.5e-6, 0, true},
        {"across a cell face, too far", cell - 0.6e-6, 0, cell + 0.5e-6, 0, false},
        {"across a negative face", -cell + 0.3e-6, 0, -cell - 0.6e-6, 0, true},
        {"tiny either side of 0", 1e-300, 5e-324, -1e-300, -5e-324, true},
        {"the last double below 2^40 and 2^40", huge - 0.000244140625, 0, huge, 0, false},
        {"huge, the same", 1e300, -1e300, 1e300, -1e300, true},
        {"huge neighbours", 1e300, 0, std::nextafter(1e300, 0.0), 0, false},
        {"huge, the same, and near on y", 1e300, 0, 1e300, 0.7e-6, true},
        {"not numbers", nan, 0, nan, 0, false},
        {"infinite", inf, 0, inf, 0, false},
    };
    for (const Case& c : cases) {
        for (int crowd : {0, 200}) {
            std::vector<YVector4> points{{c.ax, c.ay, 0, 1}};
            for (int k = 0; k < crowd; ++k)
                points.emplace_back(c.ax, c.ay, 1e-5 + k * 1e-12, 1.0);
            points.emplace_back(c.bx, c.by, 0, 1.0);
            SetPoints(mesh, points);
            std::vector<int> map, expected;
            (void)AllPairs(points, expected, true);
            (void)mesh->FindDuplicateControlPoints(map, false, true);
            EXPECT_EQ(map, expected) << c.what << ", crowd " << crowd;
            EXPECT_EQ(map.back(), c.equal ? 0 : crowd + 1) << c.what << ", crowd " << crowd;
        }
    }
}

// The last double equal to a on one axis going down (dir -1) or up (+1),
// for a away from 0: a few steps from a -/+ 1e-6, rounded.
double LastEqual(double a, int dir)
{
    const double away = dir * HUGE_VAL;
    double b = a + dir * 1e-6;
    while (std::fabs(a - b) > 1e-6)
        b = std::nextafter(b, -away);
    while (std::fabs(a - std::nextafter(b, away)) <= 1e-6)
        b = std::nextafter(b, away);
    return b;
}

// Pairs that differ on one axis only, at the tolerance or just past it,
// after a crowd that sends the later point to the search for crowded
// cells (fine cells of 2^-20), on each axis and in both orders. The pairs
// straddle fine cells so that the equal range of either point ends inside
// a cell where only some values are equal: at and beside cell borders,
// near zero (where the doubles are far denser than around 1e-6), and at
// 2^40 and past it, where only the same value is equal.
TEST_F(YMoxMeshTest, MatchesPointsAtTheToleranceOnEachAxisInACrowd)
{
    const double fine = 1.0 / 1048576.0, huge = 1099511627776.0;
    struct Case {
        std::string what;
        double a, b;
        bool equal;
    };
    std::vector<Case> cases = {
        {"0 and 1e-6", 0, 1e-6, true},
        {"0 and just past 1e-6", 0, std::nextafter(1e-6, 1.0), false},
        {"1e-6 and -1e-22, 1e-6 apart once rounded", 1e-6, -1e-22, true},
        {"1e-6 and -2e-22, rounded past", 1e-6, -2e-22, false},
        {"0.25 and 0.25 + 1e-6, rounded below the tolerance", 0.25, 0.25 + 1e-6, true},
        {"0.25 and the next double", 0.25, std::nextafter(0.25 + 1e-6, 1.0), false},
        {"0.5 and 0.5 + 1e-6, rounded above it", 0.5, 0.5 + 1e-6, false},
        {"2^40 and the next double", huge, std::nextafter(huge, 2 * huge), false},
        {"1e300 and the next double", 1e300, std::nextafter(1e300, 0.0), false},
        {"-1e300 on both, near on another axis", -1e300, -1e300, true},
    };
    for (double a : {5 * fine, std::nextafter(5 * fine, 0.0), 5.5 * fine, -3 * fine, 0.375 - 1e-6}) {
        for (int dir : {-1, 1}) {
            const double edge = LastEqual(a, dir);
            const std::string at = std::to_string(a / fine) + " fine cells, " + (dir < 0 ? "below" : "above");
            cases.push_back({at, a, edge, true});
            cases.push_back({at + ", past", a, std::nextafter(edge, dir * HUGE_VAL), false});
        }
    }
    const double base = 0.375 + 1.0 / 131072.0; // the middle of a cell of 2^-16
    for (const Case& c : cases) {
        for (int axis = 0; axis < 3; ++axis) {
            for (bool swapped : {false, true}) {
                // 60 distinct points at each of a and b on the axis, 3e-6 away on the next.
                std::vector<YVector4> points;
                for (int k = 0; k < 120; ++k) {
                    YVector4 p(base, base, base, 1.0);
                    p[axis] = k < 60 ? c.a : c.b;
                    p[(axis + 1) % 3] = base + 3e-6 + (k % 60) * 1e-12;
                    points.push_back(p);
                }
                YVector4 first(base, base, base, 1.0), second = first;
                first[axis] = swapped ? c.b : c.a;
                second[axis] = swapped ? c.a : c.b;
                if (c.a == c.b) // the same value: differ on the last axis, within the tolerance
                    second[(axis + 2) % 3] = base + 0.5e-6;
                points.push_back(first);
                points.push_back(second);
                const std::string what = c.what + ", axis " + std::to_string(axis) + (swapped ? ", swapped" : "");
                ExpectEveryPairAnswer(points, what);
                std::vector<int> map;
                (void)mesh->FindDuplicateControlPoints(map, false, true);
                EXPECT_EQ(map.back(), c.equal ? 120 : 121) << what;
            }
        }
    }
}

// Points scattered uniformly through a cube of 4e-6 (a given corner), in
// order of x: each has hundreds of distinct equal points around it, and
// all crowd the search's cells.
std::vector<YVector4> ScatteredCube(unsigned seed, int count, double corner)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> along(corner, corner + 4e-6);
    std::vector<YVector4> points(static_cast<size_t>(count));
    for (YVector4& p : points)
        p = YVector4(along(random), along(random), along(random), 1.0);
    std::sort(points.begin(), points.end(), [](const YVector4& l, const YVector4& r) { return l.x < r.x; });
    return points;
}

// Small scattered cubes against every pair (at 0.25, around 0, across a
// face of 2^-16); then 100,000 points, where a search that reaches a share
// of the crowd for each point takes minutes (under the test's time limit
// it fails), a sample of them checked against their earlier points.
TEST_F(YMoxMeshTest, FindsDuplicatesAmongPointsScatteredThroughATinyCube)
{
    for (double corner : {0.25, -2e-6, 3.0 / 65536.0 - 2e-6})
        for (unsigned seed = 1; seed <= 2; ++seed)
            ExpectEveryPairAnswer(ScatteredCube(seed, 2500, corner),
                                  "corner " + std::to_string(corner) + ", seed " + std::to_string(seed));
    constexpr int kCount = 100000;
    const std::vector<YVector4> points = ScatteredCube(9, kCount, 0.25);
    SetPoints(mesh, points);
    std::vector<int> map;
    ASSERT_TRUE(mesh->FindDuplicateControlPoints(map, false, true));
    std::mt19937 random(3);
    for (int sample = 0; sample < 200; ++sample) {
        const int k = static_cast<int>(random() % kCount);
        int expected = k;
        for (int i = 0; i < k && expected == k; ++i)
            if (points[static_cast<size_t>(i)].IsEqual3(points[static_cast<size_t>(k)]))
                expected = i;
        ASSERT_EQ(map[static_cast<size_t>(k)], expected) << k;
    }
}

// A lattice of fine cells of 2^-20 (a little under the tolerance), `side`
// cells on a side in x and y and `depth` in z, from `corner`: one point per
// cell, placed on the cell's lower border, a double either side of it, at
// the tolerance from an earlier point on one axis, or anywhere in it, in
// random order; before them, in some cells, up to 24 more points in the
// cell's upper tenth on x (so that a box reaching the cell from below
// misses the cell's first points and takes a later one).
std::vector<YVector4> LatticePoints(unsigned seed, int side, int depth, double corner)
{
    const double fine = 1.0 / 1048576.0;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> within(0.0, 1.0);
    std::vector<YVector4> points, crowds;
    for (int l = 0; l < depth; ++l)
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i) {
                YVector4 p(corner + i * fine, corner + j * fine, corner + l * fine, 1.0);
                const int axis = static_cast<int>(random() % 3);
                switch (random() % 5) {
                case 0:
                    break; // on the lower border
                case 1:
                    p[axis] = std::nextafter(p[axis], random() % 2 ? -1.0 : 1.0);
                    break;
                case 2:
                    if (!points.empty()) {
                        p = points[random() % points.size()];
                        p[axis] += random() % 2 ? -1e-6 : 1e-6;
                    }
                    break;
                default:
                    for (int a = 0; a < 3; ++a)
                        p[a] += within(random) * fine;
                    break;
                }
                points.push_back(p);
                if (random() % 8 == 0) // up to 24 more, in the cell's upper tenth on x
                    for (int k = static_cast<int>(random() % 25); k > 0; --k)
                        crowds.emplace_back(corner + (i + 0.9 + 0.1 * within(random)) * fine,
                                            corner + (j + within(random)) * fine, corner + (l + within(random)) * fine,
                                            1.0);
            }
    std::shuffle(points.begin(), points.end(), random);
    crowds.insert(crowds.end(), points.begin(), points.end());
    return crowds;
}

// Lattices and sheets one point per fine cell, where every cell is
// searched by the crowd search and most cells hold a point or a few,
// against every pair: at 0.25, around 0 and across a face of 2^-16.
TEST_F(YMoxMeshTest, FindsTheDuplicatesThatEveryPairFindsOnLatticesAndSheets)
{
    for (double corner : {0.25, -5.0 / 1048576.0, 3.0 / 65536.0 - 4.0 / 1048576.0})
        for (unsigned seed = 1; seed <= 2; ++seed) {
            const std::string what = "corner " + std::to_string(corner) + ", seed " + std::to_string(seed);
            ExpectEveryPairAnswer(LatticePoints(seed, 10, 10, corner), "lattice, " + what);
            ExpectEveryPairAnswer(LatticePoints(seed, 32, 1, corner), "sheet, " + what);
        }
}

// Crowds at z = -1.5 * 2^32 (fine cell -1.5 * 2^52, a whole number there)
// and one fine cell above, then a crowd at a huge negative z whose bits,
// read as an integer, are that same number: the crowd above still finds
// the points 2^-20 below it, whatever cells sort between them.
TEST_F(YMoxMeshTest, FindsDuplicatesBesideHugeCoordinatesOfTheSameCellNumber)
{
    const double low = -1.5 * 4294967296.0, huge = -1.5 * std::ldexp(1.0, 1023);
    std::vector<YVector4> points;
    for (double z : {low, low + 1.0 / 1048576.0, huge})
        for (int k = 0; k < 60; ++k)
            points.emplace_back(k * 1e-9, 0.0, z, 1.0);
    ExpectEveryPairAnswer(points, "huge beside -1.5 * 2^32");
    std::vector<int> map;
    (void)mesh->FindDuplicateControlPoints(map, false, true);
    EXPECT_EQ(map[60], 0);
}

// 200,000 distinct points in one cell: eight blobs at its corners, one
// after the other, each a run of points 1e-13 apart. A search walking the
// earlier points of the cell takes minutes here (under the test's time
// limit it fails).
TEST_F(YMoxMeshTest, FindsDuplicatesAmongManyDistinctPointsInOneCellQuickly)
{
    constexpr int kCount = 200000, kBlob = kCount / 8;
    std::vector<YVector4> points(kCount);
    for (int k = 0; k < kCount; ++k) {
        const int blob = k / kBlob;
        const double x = (blob & 1) * 1.2e-5, y = ((blob >> 1) & 1) * 1.2e-5, z = ((blob >> 2) & 1) * 1.2e-5;
        points[static_cast<size_t>(k)] = YVector4(x, y + (k % kBlob) * 1e-13, z, 1.0);
    }
    SetPoints(mesh, points);
    std::vector<int> map;
    ASSERT_TRUE(mesh->FindDuplicateControlPoints(map, false, true));
    ASSERT_EQ(map.size(), points.size());
    for (int k = 0; k < kCount; ++k)
        ASSERT_EQ(map[static_cast<size_t>(k)], k / kBlob * kBlob) << k;
}

// --- copies and the manager --------------------------------------------------------------

TEST_F(YMoxMeshTest, CopiesPolygonsPointsAndLayers)
{
    BuildCube(*mesh);
    (void)mesh->InitMaterialIndices(YMoxMesh::eModeAllSame);
    YMoxMesh* copy = NewMesh();
    AddPolygon(copy, {5, 6});
    copy->Copy(*mesh);
    EXPECT_EQ(copy->GetPolygonCount(), 6);
    EXPECT_EQ(Vertices(copy), Vertices(mesh));
    EXPECT_EQ(copy->GetPolygonVertexIndex(5), 20);
    EXPECT_EQ(copy->GetControlPointsCount(), 8);
    EXPECT_EQ(copy->GetMaterialMappingMode(), E::eAllSame);
    ASSERT_NE(copy->GetNormals(), mesh->GetNormals());
    EXPECT_EQ(copy->GetNormals()[23], kFaceNormals[5]);

    mesh->Copy(*mesh);
    EXPECT_EQ(mesh->GetPolygonCount(), 6);
    EXPECT_EQ(mesh->GetControlPointsCount(), 8);
    EXPECT_EQ(Layer0()->GetNormals()->GetDirectCount(), 24);
}

// Scenes holding meshes with materials, textures, clusters and shapes,
// torn down by their manager; the sanitizers check that nothing leaks or
// is freed twice, whether a mesh is attached, detached or never attached.
TEST(YMoxMeshTeardown, AManagerTearsDownScenesWithMeshesClean)
{
    YMoxObjectManager manager;
    for (int s = 0; s < 2; ++s) {
        YMoxScene* scene = manager.CreateScene();
        ASSERT_NE(scene, nullptr);
        for (int n = 0; n < 3; ++n) {
            auto* mesh = static_cast<YMoxMesh*>(manager.CreateMesh());
            BuildCube(*mesh);
            const std::string name = std::to_string(s) + "_" + std::to_string(n);
            ASSERT_GE(mesh->AddMaterial(manager.CreateMaterial(("M" + name).c_str()), 0), 0);
            ASSERT_GE(mesh->AddTexture(manager.CreateTexture(("T" + name).c_str()), 0), 0);
            ASSERT_GE(mesh->AddCluster(manager.CreateCluster()), 0);
            ASSERT_GE(mesh->AddShape(manager.CreateShape(), "Smile"), 0);
            YMoxNormalSplitTable table;
            ASSERT_TRUE(mesh->BuildNormalSplitTable(table));
            ASSERT_TRUE(mesh->SplitControlPointsByNormal(table));
            if (n == 2)
                continue; // never attached
            YMoxNode* node = manager.CreateNode(("Mesh" + name).c_str());
            ASSERT_EQ(node->SetNodeAttribute(mesh), nullptr);
            ASSERT_TRUE(scene->GetRootNode()->AddChild(node));
            if (n == 1) {
                ASSERT_EQ(node->SetNodeAttribute(nullptr), mesh); // detached again
            }
        }
    }
}

} // namespace
