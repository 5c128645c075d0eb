/*
 * Writes small scenes to DXF and checks the text that lands on disk. The fixture gives a test its
 * own manager, scene and temporary folder; the test adds mesh nodes, runs the writer on the
 * fixture's path and reads the file back as one string. One test compares the whole file, built
 * from the header, point and tail helpers, while others search for fragments with enough context
 * to match just one place. The tests near the end drive the writer object itself through open,
 * write and close, and check the error IDs, the last of them under a file size limit.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <limits>
#include <sys/resource.h>

#include "formats/geometry/DxfTestSupport.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxShape.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

using dxftest::AddMeshNode;
using dxftest::WriteDxf;

namespace {

// Header, line types and layer of a file with the one layer named.
std::string Head(const std::string& layer, int layerColor)
{
    // Blanks before codes and numbers are part of the comparison, so they must stay as they are.
    // The colour follows three blanks whatever its sign: 0 gives "   0" and -1 gives "   -1". The
    // text stops just after ENTITIES opens, so the caller adds the entity records and then the
    // tail.
    return "999\nVostrel Dxf writer for MOX\n"
           "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1008\n"
           "  9\n$UCSORG\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
           "  9\n$UCSXDIR\n 10\n1.0\n 20\n0.0\n 30\n0.0\n"
           "  9\n$TILEMODE\n 70\n   1\n"
           "  9\n$UCSYDIR\n 10\n0.0\n 20\n1.0\n 30\n0.0\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nTABLES\n"
           "  0\nTABLE\n  2\nLTYPE\n 70\n   1\n  0\nLTYPE\n  2\nCONTINUOUS\n 70\n   64\n  3\nSolid line\n"
           " 72\n   65\n 73\n   0\n 40\n0.0\n  0\nENDTAB\n"
           "  0\nTABLE\n  2\nLAYER\n 70\n   1\n"
           "  0\nLAYER\n  2\n" + layer + "\n 70\n   0\n 62\n   " + std::to_string(layerColor) + "\n  6\nCONTINUOUS\n"
           "  0\nENDTAB\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nBLOCKS\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nENTITIES\n";
}

// Takes the coordinates in file order, after the axes are swapped, as the exact digits expected.
// The layer is fixed to "Quad", so a test using this must give its node that name. Points carry
// flag 192, where the face records carry 128.
std::string Point(const char* x, const char* y, const char* z)
{
    return std::string("  0\nVERTEX\n  8\nQuad\n 10\n") + x + "\n 20\n" + y + "\n 30\n" + z + "\n 70\n   192\n";
}

// Starts with the SEQEND that closes a polyline, so it fits just a file whose last entity is one;
// an empty scene's file ends without it.
const std::string kTail = "  0\nSEQEND\n  0\nENDSEC\n  0\nEOF\n";

// Members are initialised in the order they are declared: the scene comes from the manager and the
// path from the folder, so neither pair may be swapped.
class YMoxWriterDxfTest : public ::testing::Test {
protected:
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    moxtest::TempDir dir;
    std::string path = dir.File("out.dxf");
};

TEST_F(YMoxWriterDxfTest, WritesAQuadAsOnePolyfaceMeshWithHandCheckedBytes)
{
    // All twelve coordinates differ, so a swapped axis, a lost sign or points out of order would
    // change the text.
    ASSERT_TRUE(AddMeshNode(manager, scene->GetRootNode(), "Quad",
                            {{1, 2, 3, 1}, {4, 5, 6, 1}, {7, 8, 9, 1}, {10, 11, 12, 1}}, {{0, 1, 2, 3}}));
    ASSERT_TRUE(WriteDxf(manager, scene, path, false));
    // The polyline's 71 and 72 count points and faces, here 4 and 1. The face record uses the same
    // codes for corners, numbered from 1 and written backwards: polygon 0, 1, 2, 3 becomes 4, 3,
    // 2, 1.
    const std::string expected =
        Head("Quad", 0) +
        "  0\nPOLYLINE\n  8\nQuad\n 66\n   1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 70\n   64\n 71\n   4\n 72\n   1\n" +
        // (x, y, z) written as (x, -z, y).
        Point("1.000000", "-3.000000", "2.000000") + Point("4.000000", "-6.000000", "5.000000") +
        Point("7.000000", "-9.000000", "8.000000") + Point("10.000000", "-12.000000", "11.000000") +
        "  0\nVERTEX\n  8\nQuad\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 70\n   128\n"
        " 71\n   4\n 72\n   3\n 73\n   2\n 74\n   1\n" +
        kTail;
    EXPECT_EQ(moxtest::ReadAll(path), expected);
}

TEST_F(YMoxWriterDxfTest, SplitsAPentagonIntoAFanAndCountsTheFacesWritten)
{
    const YMoxColor red(1, 0, 0);
    ASSERT_TRUE(AddMeshNode(manager, scene->GetRootNode(), "Quad",
                            {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {-1, 1, 0, 1}},
                            {{0, 1, 2, 3, 4}}, &red));
    // Triangulation is not asked for here, so the split is the writer's own: a DXF face record has
    // room for four corners at most, and this polygon has five.
    ASSERT_TRUE(WriteDxf(manager, scene, path, false));
    const std::string text = moxtest::ReadAll(path);
    // The header's face count is 3, the faces written.
    EXPECT_NE(text.find(" 70\n   64\n 71\n   5\n 72\n   3\n"), std::string::npos);
    // The colour line is passed with its blanks because the first record of a polygon and the
    // later ones pad it differently.
    auto face = [](const char* colorLine, int a, int b, int c) {
        return std::string("  0\nVERTEX\n  8\nQuad\n 62\n") + colorLine +
               "\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 70\n   128\n 71\n   " + std::to_string(a) + "\n 72\n   " +
               std::to_string(b) + "\n 73\n   " + std::to_string(c) + "\n";
    };
    // Further records of a split polygon write their colour after one blank.
    const std::string faces = face("   1", 3, 2, 1) + face(" 1", 4, 3, 1) + face(" 1", 5, 4, 1) + "  0\nSEQEND\n";
    // The fan turns on the first corner: (1, 2, 3), (1, 3, 4), (1, 4, 5), each written backwards
    // as 3 2 1, 4 3 1 and 5 4 1. Ending the searched text with SEQEND shows that no further face
    // follows.
    EXPECT_NE(text.find(faces), std::string::npos) << text;
}

TEST_F(YMoxWriterDxfTest, PointsMappedToMaterialsCarryTheirColoursAndFacesTheMeshColour)
{
    YMoxNode* node = AddMeshNode(manager, scene->GetRootNode(), "Quad",
                                 {{0, 0, -1, 1}, {1, 0, -1, 1}, {1, 1, -1, 1}}, {{0, 1, 2}});
    ASSERT_TRUE(node);
    auto* mesh = static_cast<YMoxMesh*>(node->GetNodeAttribute());
    YMoxMaterial* red = manager.CreateMaterial("Red");
    red->SetDiffuse(YMoxColor(1, 0, 0));
    YMoxMaterial* blue = manager.CreateMaterial("Blue");
    blue->SetDiffuse(YMoxColor(0, 0, 1));
    // The returned values are the indices that the points use below: 0 is red and 1 is blue.
    ASSERT_EQ(mesh->AddMaterial(red, 0), 0);
    ASSERT_EQ(mesh->AddMaterial(blue, 0), 1);
    mesh->InitMaterialIndices(YMoxMesh::eModeByVertice);
    YMoxLayerElementMaterial* indices = mesh->GetLayer(0)->GetMaterials();
    // The third point names a material the mesh does not have: no colour.
    ASSERT_TRUE(indices->SetIndexAt(0, 1) && indices->SetIndexAt(1, 0) && indices->SetIndexAt(2, 7));
    ASSERT_TRUE(WriteDxf(manager, scene, path, false));
    const std::string text = moxtest::ReadAll(path);
    // Group 20 is the same for all three points, since each has z = -1 and the file holds -z
    // there. The parameter y therefore goes to group 30. An empty colour line stands for a point
    // without colour.
    auto point = [](const char* colorLine, const char* x, const char* y) {
        return std::string("  0\nVERTEX\n  8\nQuad\n") + colorLine + " 10\n" + x + "\n 20\n1.000000\n 30\n" + y +
               "\n 70\n   192\n";
    };
    // The polyline and its face take the last material's colour (blue, 5).
    const std::string expected = "  0\nPOLYLINE\n  8\nQuad\n 62\n   5\n 66\n   1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                                 " 70\n   64\n 71\n   3\n 72\n   1\n" +
                                 point(" 62\n   5\n", "0.000000", "0.000000") +
                                 point(" 62\n   1\n", "1.000000", "0.000000") + point("", "1.000000", "1.000000") +
                                 "  0\nVERTEX\n  8\nQuad\n 62\n   5\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 70\n   128\n"
                                 " 71\n   3\n 72\n   2\n 73\n   1\n" + kTail;
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST_F(YMoxWriterDxfTest, AHiddenNodeKeepsItsLayerWithTheColourNegated)
{
    const YMoxColor red(1, 0, 0);
    YMoxNode* node = AddMeshNode(manager, scene->GetRootNode(), "Quad",
                                 {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}}, {{0, 1, 2}}, &red);
    ASSERT_TRUE(node);
    node->SetVisibility(false);
    ASSERT_TRUE(WriteDxf(manager, scene, path, true));
    const std::string text = moxtest::ReadAll(path);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. Red is colour 1, so the hidden node's layer gets -1, which DXF reads as a layer turned
    // off, while the polyline below keeps 1.
    EXPECT_EQ(text.rfind(Head("Quad", -1), 0), 0u);
    EXPECT_NE(text.find("  0\nPOLYLINE\n  8\nQuad\n 62\n   1\n"), std::string::npos);
}

TEST_F(YMoxWriterDxfTest, AnEmptySceneGivesEmptySections)
{
    ASSERT_TRUE(WriteDxf(manager, scene, path, true));
    const std::string text = moxtest::ReadAll(path);
    // With no node to write, TABLES holds neither the line type table nor the layer table, and the
    // write still succeeds.
    EXPECT_NE(text.find("  0\nSECTION\n  2\nTABLES\n  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n  0\nENDSEC\n"
                        "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n"),
              std::string::npos);
}

TEST_F(YMoxWriterDxfTest, PolygonsTooSmallOrNamingMissingPointsAreLeftOutAndCounted)
{
    // Of the three polygons just the first can be written: the second names point 7 of 3, and the
    // third has two corners.
    ASSERT_TRUE(AddMeshNode(manager, scene->GetRootNode(), "Quad", {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}},
                            {{0, 1, 2}, {0, 1, 7}, {0, 1}}));
    std::string message;
    ASSERT_TRUE(WriteDxf(manager, scene, path, false, &message));
    const std::string text = moxtest::ReadAll(path);
    EXPECT_NE(text.find(" 71\n   3\n 72\n   1\n"), std::string::npos);
    // Point 7 would be written as 8, after three blanks. The layer code "  8" has two, so it does
    // not match by mistake.
    EXPECT_EQ(text.find("   8\n"), std::string::npos);
    EXPECT_NE(message.find("Model::Quad: 2 polygon(s)"), std::string::npos) << message;
}

TEST_F(YMoxWriterDxfTest, PointsNoReaderCouldTakeAreWrittenAsZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    ASSERT_TRUE(AddMeshNode(manager, scene->GetRootNode(), "Quad", {{inf, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}},
                            {{0, 1, 2}}));
    ASSERT_TRUE(WriteDxf(manager, scene, path, false));
    const std::string text = moxtest::ReadAll(path);
    EXPECT_EQ(text.find("inf"), std::string::npos);
    EXPECT_EQ(text.find("nan"), std::string::npos);
    // The point stays in the file with x = 0, so the numbers in the face still fit. The other two
    // points have x = 1 and the face record writes "0.0", so no other record can match this text.
    EXPECT_NE(text.find("VERTEX\n  8\nQuad\n 10\n0.000000\n"), std::string::npos) << text;
}

TEST_F(YMoxWriterDxfTest, LayerNamesHoldNoForbiddenCharactersAndNeverClash)
{
    const std::vector<YVector4> points = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}};
    // Names are settled in node order and compared without regard to case. "arm" meets "Arm" and
    // becomes "arm1"; the node really called "Arm1" then meets that one and becomes "Arm11".
    for (const char* name : {"Arm", "arm", "a:b\nc|d", "Arm1"})
        ASSERT_TRUE(AddMeshNode(manager, scene->GetRootNode(), name, points, {{0, 1, 2}}));
    ASSERT_TRUE(WriteDxf(manager, scene, path, false));
    const std::string text = moxtest::ReadAll(path);
    // A line end in a name would start a group of its own.
    for (const char* layer : {"Arm", "arm1", "a_b_c_d", "Arm11"})
        EXPECT_NE(text.find(std::string("  0\nLAYER\n  2\n") + layer + "\n"), std::string::npos) << layer;
}

TEST_F(YMoxWriterDxfTest, TheSceneIsNotChangedByTriangulation)
{
    YMoxNode* node = AddMeshNode(manager, scene->GetRootNode(), "Quad",
                                 {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2, 3}});
    ASSERT_TRUE(node);
    YMoxNodeAttribute* before = node->GetNodeAttribute();
    ASSERT_TRUE(WriteDxf(manager, scene, path, true));
    // Both checks are needed: the pointer would show a triangulated mesh left on the node, and the
    // polygon count a mesh split in place.
    EXPECT_EQ(node->GetNodeAttribute(), before);
    EXPECT_EQ(static_cast<YMoxMesh*>(before)->GetPolygonCount(), 1);
    // The file holds the two triangles.
    EXPECT_NE(moxtest::ReadAll(path).find(" 71\n   4\n 72\n   2\n"), std::string::npos);
}

TEST_F(YMoxWriterDxfTest, WritesThePointsAsTheShapesPoseThemAndKeepsTheRestPoints)
{
    const std::vector<YVector4> rest = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    YMoxNode* node = AddMeshNode(manager, scene->GetRootNode(), "Quad", rest, {{0, 1, 2}});
    ASSERT_TRUE(node);
    auto* mesh = static_cast<YMoxMesh*>(node->GetNodeAttribute());
    YMoxShape* shape = manager.CreateShape();
    const std::vector<YVector4> moved = {{0, 0, 2, 1}, {1, 0, 2, 1}, {0, 1, 2, 1}};
    ASSERT_TRUE(shape->SetControlPoints(moved.data(), 3));
    const int index = mesh->AddShape(shape, "Up");
    ASSERT_GE(index, 0);
    mesh->SetDefaultShapeChannelValue(index, 0.5);

    // Half way to the shape: z = 1, written as DXF y = -1; with and without
    // the triangulated work copy.
    for (bool triangulate : {false, true}) {
        ASSERT_TRUE(WriteDxf(manager, scene, path, triangulate)) << triangulate;
        const std::string text = moxtest::ReadAll(path);
        // The posed points (1, 0, 1) and (0, 1, 1) become (1, -1, 0) and (0, -1, 1) by the (x, -z,
        // y) rule.
        EXPECT_NE(text.find(Point("1.000000", "-1.000000", "0.000000")), std::string::npos) << triangulate;
        EXPECT_NE(text.find(Point("0.000000", "-1.000000", "1.000000")), std::string::npos) << triangulate;
        // The mesh is fetched from the node again in each round, so a posed copy left there would
        // be caught as well as changed points.
        const auto* kept = static_cast<YMoxMesh*>(node->GetNodeAttribute());
        ASSERT_EQ(kept->GetControlPointsCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(kept->GetControlPoints()[i].z, 0.0) << triangulate << i;
    }
}

TEST_F(YMoxWriterDxfTest, RefusesMissingOrForeignOptions)
{
    YMoxWriterDxf writer(&manager);
    ASSERT_TRUE(writer.Open(path.c_str()));
    EXPECT_FALSE(writer.Write(scene, nullptr));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eOptionsNotSet);
    // Options made for another format must be told apart from the writer's own, and give the same
    // error as none at all.
    YStreamOptionsObj foreign;
    EXPECT_FALSE(writer.Write(scene, &foreign));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eOptionsNotSet);
    EXPECT_TRUE(writer.Close());
    // The refused writes leave no text at the path, though Open and Close both succeed.
    EXPECT_FALSE(moxtest::ReadAll(path).size());
}

TEST_F(YMoxWriterDxfTest, AFileThatCannotBeMadeIsNotOpened)
{
    YMoxWriterDxf writer(&manager);
    // The parent folder does not exist here, and below the path is itself a folder. Both must fail
    // in Open, before any scene is handed over.
    EXPECT_FALSE(writer.Open(dir.File("missing/out.dxf").c_str()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
    EXPECT_FALSE(writer.Open(dir.Path().c_str()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
}

using moxtest::FileSizeLimit;

TEST_F(YMoxWriterDxfTest, AFullDiskFailsWithOutOfDiskSpaceAndKeepsThePreviousFile)
{
    // Known content at the target shows whether opening or a failed write harms a file that was
    // there before.
    moxtest::WriteAll(path, "previous");
    std::vector<YVector4> points;
    std::vector<std::vector<int>> polygons;
    // Gives 3000 points and 2998 triangles, as the first two points complete none. A point record
    // takes over 60 bytes, so the points alone need more than 180,000 bytes, well past the limit
    // of 65,536.
    for (int i = 0; i < 3000; ++i) {
        points.push_back(YVector4(i, i, i, 1));
        if (i >= 2)
            polygons.push_back({i - 2, i - 1, i});
    }
    ASSERT_TRUE(AddMeshNode(manager, scene->GetRootNode(), "Big", points, polygons));
    YMoxWriterDxf writer(&manager);
    ASSERT_TRUE(writer.Open(path.c_str()));
    bool written = false;
    {
        // The limit applies to the whole process, so it is kept to the braces and is gone before
        // Close, the checks and the reading back.
        FileSizeLimit limit(64 * 1024);
        // The temporary options object lives until the end of this full expression, so the pointer
        // stays valid for the whole of Write.
        written = writer.Write(scene, dxftest::WriterOptions(false).get());
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eOutOfDiskSpace);
    EXPECT_STREQ(writer.GetLastErrorString(), "Out of disk space");
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(moxtest::ReadAll(path), "previous");
}

} // namespace
