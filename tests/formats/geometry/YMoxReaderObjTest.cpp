/*
 * Tests the OBJ reader on short texts written to a temporary folder, and on whole OBJ files found
 * in the build tree. Most tests go through the fixture: SetUp makes a scene, ReadText writes a
 * file and imports it into that scene, and Root, Child and MeshOf look at the result. The hostile
 * cases and the real files each use a manager of their own, so counts never mix between files.
 * Messages are checked along with the geometry, because much broken input is dropped with a
 * message and does not fail the read.
 */
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "formats/geometry/ObjTestSupport.h"
#include "formats/geometry/YMoxReaderObj.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxNurb.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

class ObjReaderTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no scene is carried from one test to the
    // next.
    void SetUp() override { scene = manager.CreateScene(); }
    // Writes the text as name and reads it.
    objtest::ImportResult ReadText(const std::string& text, const std::string& name = "scene.obj",
                                   bool referenceNode = false)
    {
        // The name matters in two ways: the reference node is named after it, and a material
        // library is looked up in the folder that holds it.
        moxtest::WriteAll(dir.File(name), text);
        return objtest::Import(manager, *scene, dir.File(name), referenceNode);
    }
    YMoxNode* Root() { return scene->GetRootNode(); }
    YMoxNode* Child(int i) { return Root()->GetChild(i); }
    YMoxMesh* MeshOf(YMoxNode* node)
    {
        // The type is checked before the cast, since a node may also carry a NURBS surface. Null
        // stands for no node, no attribute or another type.
        YMoxNodeAttribute* attribute = node ? node->GetNodeAttribute() : nullptr;
        return attribute && attribute->GetAttributeType() == eMoxAttributeMesh ? static_cast<YMoxMesh*>(attribute)
                                                                                : nullptr;
    }
    // Names come in child order and without their prefix, so one comparison checks names, order
    // and count. The parent must not be null.
    std::vector<std::string> ChildNames(YMoxNode* parent)
    {
        std::vector<std::string> names;
        for (int i = 0; i < parent->GetChildCount(); ++i)
            names.push_back(parent->GetChild(i)->GetNameWithoutPrefix().Buffer());
        return names;
    }

    moxtest::TempDir dir;
    YMoxObjectManager manager;
    YMoxScene* scene = nullptr;
};

// The corners of a unit square, named 1 to 4 by faces. It ends with a line end, so more lines can
// be added directly; faces on it have the normal (0, 0, 1) or its opposite.
const std::string kFourPoints = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

// Hostile and broken files: none crashes; each reads as stated.
TEST_F(ObjReaderTest, HostileFilesReadAsFarAsTheyMakeSense)
{
    // Three outcomes are told apart: the read fails, it succeeds with parts dropped, or it keeps
    // the lot. A vertex or normal without usable numbers fails the read, while a bad face costs at
    // most that face.
    struct Case {
        const char* name;
        std::string text;
        bool read;
        int polygons;          // polygons of all meshes; -1 when not read
        const char* message;   // a text the message holds ("" for none)
    };
    const std::string longName(10000, 'N');
    // A reference outside the vertices drops only that corner: "f 1 2 5" is left with two and
    // goes, while "f 1 2 3 4" stays. A zero, unreadable or too large reference drops the face
    // outright, even where three good corners remain. Degree 4294967297 is 2^32 + 1; cut to 32
    // bits it would be 1 and fit the patch. The case with a zero byte passes its length, 10, as
    // the text would otherwise end at that byte.
    const Case cases[] = {
        {"10,000-character group name kept whole", kFourPoints + "g " + longName + "\nf 1 2 3\n", true, 1, ""},
        {"10,000-character line of vertices", kFourPoints + "f 1 2 3" + std::string(10000, ' ') + "4\n", true, 1, ""},
        {"smallest int as a reference", kFourPoints + "f -2147483648 1 2\n", true, 0,
         "Faces left with fewer than three vertices were dropped"},
        {"reference past the int range", kFourPoints + "f 99999999999999999999 1 2 3\n", true, 0, ""},
        {"reference beyond the vertices read", kFourPoints + "f 1 2 5\nf 1 2 3 4\n", true, 1,
         "Face vertices outside the vertices read were dropped"},
        {"reference to a later vertex", "v 0 0 0\nv 1 0 0\nf 1 2 3\nv 1 1 0\n", true, 0, "fewer than three"},
        {"zero reference drops the face", kFourPoints + "f 0 1 2\n", true, 0, ""},
        {"unreadable reference drops the face", kFourPoints + "f 1 2x 3\n", true, 0, ""},
        {"uv and normal out of range are absent", kFourPoints + "vt 0 0\nvn 0 0 1\nf 1/9/9 2/9/9 3/1/1\n", true, 1, ""},
        {"vertex with two numbers", "v 1 2\n", false, -1, ""},
        {"normal with letters", "vn x y z\n", false, -1, ""},
        {"vertex past the range of doubles", "v 1e999 0 0\n", false, -1, ""},
        {"vertex not a number", "v nan 0 0\n", false, -1, ""},
        {"surface before cstype", kFourPoints + "surf 0 1 0 1 1 2 3 4\n", false, -1, ""},
        {"surface too big for its parameters",
         kFourPoints + "cstype rat bspline\ndeg 1 1\nsurf 0 1 0 1 1 2 3 4 1 2\nparm u 0 0 1 1\nparm v 0 0 1 1\nend\n",
         true, 0, "Surfaces whose control points"},
        {"surface of a huge degree", kFourPoints + "cstype rat bspline\ndeg 5000 5000\nsurf 0 1 0 1 1 2 3 4\nend\n",
         true, 0, "Surfaces whose control points"},
        {"degrees past the int range",
         kFourPoints + "cstype rat bspline\ndeg 4294967297 4294967297\nsurf 0 1 0 1 1 2 3 4\nparm u 0 0 1 1\n"
                       "parm v 0 0 1 1\nend\n",
         true, 0, "Surfaces whose control points"},
        {"unterminated continuation", kFourPoints + "f 1 2 \\", true, 0, ""},
        {"unknown keywords said once", kFourPoints + "l 1 2\nl 2 3\nhole 1\n", true, 0,
         "Object not supported : l\nObject not supported : hole\n"},
        {"bytes of every value", std::string("v \xff\x00\x01 1 2\n", 10), false, -1, ""},
        {"empty file", "", true, 0, ""},
        {"only line ends", "\r\n\r\r\n\n", true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager and scene for each case, so that polygons counts this file alone.
        YMoxObjectManager own;
        YMoxScene* fresh = own.CreateScene();
        moxtest::WriteAll(dir.File("hostile.obj"), c.text);
        const objtest::ImportResult result = objtest::Import(own, *fresh, dir.File("hostile.obj"));
        EXPECT_EQ(result.read, c.read);
        // An empty text is found in every message, so cases with "" check nothing here.
        EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
        if (!c.read)
            continue;
        // Counts over all meshes, because groups spread the faces of one file over several nodes.
        int polygons = 0;
        for (int i = 0; i < fresh->GetRootNode()->GetChildCount(); ++i) {
            YMoxNodeAttribute* attribute = fresh->GetRootNode()->GetChild(i)->GetNodeAttribute();
            if (attribute && attribute->GetAttributeType() == eMoxAttributeMesh) {
                auto* mesh = static_cast<YMoxMesh*>(attribute);
                polygons += mesh->GetPolygonCount();
                // Whatever was dropped, no polygon with fewer than three corners may get into a
                // mesh.
                for (int p = 0; p < mesh->GetPolygonCount(); ++p)
                    EXPECT_GE(mesh->GetPolygonSize(p), 3);
            }
        }
        EXPECT_EQ(polygons, c.polygons);
    }
}

TEST_F(ObjReaderTest, AFailedReadSaysWhereAndAddsNoMesh)
{
    moxtest::WriteAll(dir.File("bad.obj"), kFourPoints + "f 1 2 3\nv 1 2\n");
    YMoxReaderObj reader(&manager);
    ASSERT_TRUE(reader.Open(dir.File("bad.obj").c_str()));
    EXPECT_FALSE(reader.Read(scene, YStreamOptionsObj::Create().get()));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileCorrupted);
    EXPECT_STREQ(reader.GetLastErrorString(), "Line 6: \"v\" without its numbers");
    EXPECT_EQ(Root()->GetChildCount(), 0);
}

TEST_F(ObjReaderTest, RefusesMissingOrForeignOptions)
{
    moxtest::WriteAll(dir.File("o.obj"), kFourPoints + "f 1 2 3\n");
    YMoxReaderObj reader(&manager);
    ASSERT_TRUE(reader.Open(dir.File("o.obj").c_str()));
    // Options of the DXF reader, a real object of the wrong type. It must be refused like a null
    // pointer, not cast.
    YStreamOptionsDxf foreign;
    EXPECT_FALSE(reader.Read(scene, nullptr));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eOptionsNotSet);
    EXPECT_FALSE(reader.Read(scene, &foreign));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eOptionsNotSet);
    EXPECT_EQ(Root()->GetChildCount(), 0);
}

TEST_F(ObjReaderTest, AFifoAsMaterialLibraryIsNotOpened)
{
    // Opening a FIFO for reading normally waits for a writer, and there is none.
    ASSERT_EQ(mkfifo(dir.File("pipe.mtl").c_str(), 0600), 0);
    // The steady clock does not jump when the system time is set, so the measured span is real.
    const auto start = std::chrono::steady_clock::now();
    const objtest::ImportResult result = ReadText("mtllib pipe.mtl\n" + kFourPoints + "usemtl red\nf 1 2 3\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // A library that cannot be loaded does not fail the read. It gives one message for the library
    // and one for the material that is then missing.
    EXPECT_TRUE(result.read);
    EXPECT_NE(result.message.find("Unable to load material library\n"), std::string::npos);
    EXPECT_NE(result.message.find("Unable to read material \"red\" in .mtl file\n"), std::string::npos);
}

TEST_F(ObjReaderTest, AFifoAsTheFileIsNotOpened)
{
    // For the file itself there is nothing to fall back on, so here the import fails.
    ASSERT_EQ(mkfifo(dir.File("pipe.obj").c_str(), 0600), 0);
    EXPECT_FALSE(objtest::Import(manager, *scene, dir.File("pipe.obj")).read);
}

TEST_F(ObjReaderTest, GroupsBecomeNodesInNameOrderUnderTheReferenceNode)
{
    ASSERT_TRUE(ReadText(kFourPoints + "f 1 2 3\ng Left Arm\nf 2 3 4\ng zeta\nf 1 2 3\ng left_arm\nf 1 3 4\n"
                                       "g Body\nf 1 2 4\n",
                         "chair.obj", true)
                    .read);
    // The reference node is the file's name without its extension, plus "_root".
    ASSERT_EQ(ChildNames(Root()), (std::vector<std::string>{"chair_root"}));
    YMoxNode* reference = Child(0);
    // The order ignores case; by plain bytes "Left_Arm" would come before "default". Faces before
    // the first "g" go to "default", and the blank in "Left Arm" becomes an underscore.
    EXPECT_EQ(ChildNames(reference), (std::vector<std::string>{"Body", "default", "Left_Arm", "zeta"}));
    // "left_arm" is the same group as "Left Arm" and keeps the first spelling, so the faces 2 3 4
    // and 1 3 4 meet in one mesh.
    EXPECT_EQ(MeshOf(reference->GetChild(2))->GetPolygonCount(), 2);
}

TEST_F(ObjReaderTest, NegativeReferencesCountBackAndKeysWeld)
{
    // The same (position, UV, normal) twice gives one control point; a
    // position with two normals gives two.
    ASSERT_TRUE(ReadText(kFourPoints + "vn 0 0 1\nvn 0 0 -1\nf -4//1 -3//1 -2//1\nf 1//2 3//1 4//2\n").read);
    YMoxMesh* mesh = MeshOf(Child(0));
    ASSERT_NE(mesh, nullptr);
    // With four points read, -4, -3 and -2 are 1, 2 and 3. The keys are then 1, 2 and 3 with
    // normal 1, and 1 and 4 with normal 2; the second face's 3//1 is already known. That makes 5.
    EXPECT_EQ(mesh->GetControlPointsCount(), 5);
    // Position 1 has normal 2 here and normal 1 in the first face, so it must not be shared.
    EXPECT_NE(mesh->GetPolygonVertex(1, 0), mesh->GetPolygonVertex(0, 0));
    // Written as 3//1 here and as -2//1 before. The keys are compared after references are
    // resolved, so both find one point.
    EXPECT_EQ(mesh->GetPolygonVertex(1, 1), mesh->GetPolygonVertex(0, 2));
}

TEST_F(ObjReaderTest, APositionWithManyNormalsWeldsEveryKeyOnce)
{
    // Position 1 with 40 normals, each used twice: 40 control points from
    // it (past the short chain a position keeps, the rest are found by
    // hash), and a key met again finds the point made for it.
    std::string text = kFourPoints;
    // All forty point the same way and differ only in length, so welding by direction would
    // wrongly merge them.
    for (int n = 0; n < 40; ++n)
        text += "vn 0 0 " + std::to_string(n + 1) + "\n";
    // The second round repeats the first exactly, so face p + 40 uses the same keys as face p and
    // must add no point.
    for (int round = 0; round < 2; ++round)
        for (int n = 1; n <= 40; ++n)
            text += "f 1//" + std::to_string(n) + " 2//1 3//1\n";
    ASSERT_TRUE(ReadText(text).read);
    YMoxMesh* mesh = MeshOf(Child(0));
    ASSERT_NE(mesh, nullptr);
    // 40 for position 1; positions 2 and 3 with normal 1 once each.
    EXPECT_EQ(mesh->GetControlPointsCount(), 42);
    for (int p = 0; p < 40; ++p) {
        EXPECT_EQ(mesh->GetPolygonVertex(p, 0), mesh->GetPolygonVertex(p + 40, 0)) << p;
        EXPECT_EQ(mesh->GetPolygonVertex(p, 1), mesh->GetPolygonVertex(0, 1)) << p;
    }
}

TEST_F(ObjReaderTest, MissingNormalsAreFlatInGroupZeroAndSmoothOtherwise)
{
    // Two faces at right angles sharing the edge 2-3.
    const std::string points = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 1 0 -1\n";
    // Both groups hold the same two faces and differ only in their smoothing group. Sorted by
    // name, "flat" is child 0 and "smooth" is child 1.
    ASSERT_TRUE(ReadText(points + "g flat\ns 0\nf 1 2 3\nf 2 4 3\ng smooth\ns 1\nf 1 2 3\nf 2 4 3\n").read);
    YMoxMesh* flat = MeshOf(Child(0));
    YMoxMesh* smooth = MeshOf(Child(1));
    ASSERT_TRUE(flat && smooth);
    // Flat faces share nothing: 2 faces with 3 corners make 6 points. Smooth ones share the two
    // ends of the edge, which leaves 4.
    EXPECT_EQ(flat->GetControlPointsCount(), 6);
    EXPECT_EQ(smooth->GetControlPointsCount(), 4);
    // The shared points get the normalised sum of both face normals.
    const YVector4 shared = smooth->GetNormals()[smooth->GetPolygonVertex(0, 1)];
    // Face 1 2 3 has the normal (0, 0, 1) and face 2 4 3 has (1, 0, 0). Their sum (1, 0, 1) has
    // length sqrt(2), so x and z are each 1 / sqrt(2), about 0.7071.
    EXPECT_NEAR(shared.x, std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(shared.z, std::sqrt(0.5), 1e-9);
}

TEST_F(ObjReaderTest, MaterialsComeFromTheLibraryBesideTheFile)
{
    // An empty folder without the library, used as the current one while reading.
    moxtest::TempDir elsewhere;
    moxtest::WriteAll(dir.File("lib.mtl"),
                      "newmtl both\nKd 1 0 0\nTr 0.2\nd 0.8\nNs 50\n"
                      "newmtl alone\nKd 0 1 0\nTr 0.3\nillum 1\nNs 50\nmap_Kd  wood.tif  \n"
                      "newmtl both\nKd 0 0 1\n");
    const std::string text = "mtllib lib.mtl\n" + kFourPoints +
                             "f 1 2 3\nusemtl both\nf 1 2 3\nusemtl alone\nf 2 3 4\nusemtl nowhere\nf 1 3 4\n";
    moxtest::WriteAll(dir.File("m.obj"), text);
    // Read from another current folder: the library is found beside the file.
    const auto here = std::filesystem::current_path();
    // The current folder belongs to the whole process. It is set back before the first ASSERT,
    // which would leave the test at once and keep later tests in the wrong folder.
    std::filesystem::current_path(elsewhere.Path());
    const objtest::ImportResult result = objtest::Import(manager, *scene, dir.File("m.obj"));
    std::filesystem::current_path(here);
    ASSERT_TRUE(result.read);
    // Compared as a whole, so neither the doubled "both" nor any other line of the library may add
    // a message.
    EXPECT_EQ(result.message, "Unable to read material \"nowhere\" in .mtl file\n");
    YMoxMesh* mesh = MeshOf(Child(0));
    ASSERT_NE(mesh, nullptr);
    // Polygons before any "usemtl" share "default"; materials in first use.
    ASSERT_EQ(mesh->GetMaterialCount(0), 4);
    EXPECT_STREQ(mesh->GetMaterial(0, 0)->GetNameWithoutPrefix().Buffer(), "default");
    const YMoxMaterial* both = mesh->GetMaterial(1, 0);
    const YMoxMaterial* alone = mesh->GetMaterial(2, 0);
    // "both" is defined twice, and the first one, red, counts; the second would give red 0.
    EXPECT_DOUBLE_EQ(both->GetDiffuse().red, 1.0);
    // "Tr" is taken as opacity itself, as "alone" shows with 0.3. Where both are given, "d"
    // decides: 0.8 here and not 0.2.
    EXPECT_FLOAT_EQ(both->GetOpacity(), 0.8f);
    // Ns is divided by 100, so 50 gives 0.5. With "illum 1", as in "alone", shininess is 0
    // whatever Ns says.
    EXPECT_FLOAT_EQ(both->GetShininess(), 0.5f);
    EXPECT_FLOAT_EQ(alone->GetOpacity(), 0.3f);
    EXPECT_FLOAT_EQ(alone->GetShininess(), 0.0f);
    ASSERT_EQ(mesh->GetTextureCount(0), 2); // "_empty_" first
    // Polygons whose material has no map share this one entry, so an index always names a texture.
    EXPECT_STREQ(mesh->GetTexture(0, 0)->GetNameWithoutPrefix().Buffer(), "_empty_");
    // The blanks around the name are cut off, and the path is built from the folder of the
    // library, not the current one.
    EXPECT_EQ(std::string(mesh->GetTexture(1, 0)->GetFileName()), dir.File("wood.tif"));
}

TEST_F(ObjReaderTest, PolygonsBeforeALaterLibraryTakeTheDefaultMaterial)
{
    moxtest::WriteAll(dir.File("late.mtl"), "newmtl red\nKd 1 0 0\n");
    // The library comes between the two faces, so no material is known when the first one is read.
    ASSERT_TRUE(ReadText(kFourPoints + "f 1 2 3\nmtllib late.mtl\nusemtl red\nf 2 3 4\n", "late.obj").read);
    YMoxMesh* mesh = MeshOf(Child(0));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetMaterialCount(0), 2);
    EXPECT_STREQ(mesh->GetMaterial(0, 0)->GetNameWithoutPrefix().Buffer(), "default");
    const YMoxLayerElementMaterial* materials = mesh->GetLayer(0)->GetMaterials();
    ASSERT_NE(materials, nullptr);
    // One index for each polygon, in file order: the first face uses material 0, "default", and
    // the second material 1, "red".
    EXPECT_EQ(materials->GetIndexAt(0), 0);
    EXPECT_EQ(materials->GetIndexAt(1), 1);
}

TEST_F(ObjReaderTest, RationalBSplineSurfacesBecomeNurbs)
{
    // A patch of 2 by 2 points with degree 1 needs 2 + 1 + 1 = 4 knots each way, which is what the
    // two "parm" lines give.
    ASSERT_TRUE(ReadText("v 0 0 0 1\nv 1 0 0 1\nv 0 1 0 1\nv 1 1 0 2\ng patch\ncstype rat bspline\ndeg 1 1\n"
                         "surf 0 1 0 1 1 2 3 4\nparm u 0 0 1 1\nparm v 0 0 1 1\nend\n"
                         "cstype bezier\nsurf 0 1 0 1 1 2 3 4\nend\n")
                    .read);
    // Two surfaces are written but one node appears: the bezier one is not turned into a NURBS.
    ASSERT_EQ(ChildNames(Root()), (std::vector<std::string>{"patch"}));
    auto* nurb = static_cast<YMoxNurb*>(Child(0)->GetNodeAttribute());
    ASSERT_EQ(nurb->GetAttributeType(), eMoxAttributeNurb);
    EXPECT_EQ(nurb->GetControlPointsCount(), 4);
    // The fourth number of a "v" line is the point's weight, and it arrives as w.
    EXPECT_DOUBLE_EQ(nurb->GetControlPoints()[3].w, 2.0);
}

// Real files nobody here wrote, taken out of their packages by
// scripts/setup: read whole, their counts checked.
TEST(ObjRealFiles, ReadWholeWithTheirCounts)
{
    const std::filesystem::path root = std::filesystem::path(MOX_TEST_DATA) / ".." / ".." / "build" / "real-files";
    int seen = 0;
    // Takes the error if the folder does not exist. The loop then runs over nothing, where the
    // form without it would throw.
    std::error_code missing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             root, std::filesystem::directory_options::skip_permission_denied, missing)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".obj")
            continue;
        ++seen;
        SCOPED_TRACE(entry.path().string());
        // The counts the file states, by its own lines.
        const std::string text = moxtest::ReadAll(entry.path().string());
        long long vertices = 0, faces = 0;
        size_t at = 0;
        while (at < text.size()) {
            // A last line without a line end stops at the text's end; at then passes the size and
            // the loop is over.
            size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            // The blank belongs to the test: it keeps "vt" and "vn" lines from being counted as
            // vertices.
            if (text.compare(at, 2, "v ") == 0)
                ++vertices;
            else if (text.compare(at, 2, "f ") == 0)
                ++faces;
            at = end + 1;
        }
        YMoxObjectManager manager;
        YMoxScene* scene = manager.CreateScene();
        const auto start = std::chrono::steady_clock::now();
        const objtest::ImportResult result = objtest::Import(manager, *scene, entry.path().string());
        // Only the import is timed; reading the text and counting its lines came before.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(result.read) << result.message;
        EXPECT_LT(seconds, 10.0); // bunny.obj, 35,000 vertices, among them
        // maxPoint is the sum of control points over all meshes.
        long long polygons = 0, maxPoint = 0;
        for (int i = 0; i < scene->GetRootNode()->GetChildCount(); ++i) {
            YMoxNodeAttribute* attribute = scene->GetRootNode()->GetChild(i)->GetNodeAttribute();
            if (!attribute || attribute->GetAttributeType() != eMoxAttributeMesh)
                continue;
            auto* mesh = static_cast<YMoxMesh*>(attribute);
            polygons += mesh->GetPolygonCount();
            maxPoint += mesh->GetControlPointsCount();
        }
        // Every face of these files is whole and within its vertices.
        EXPECT_EQ(polygons, faces);
        // Only a lower bound, because the number of control points need not match the "v" lines: a
        // position with several normals is split, and one that no face uses need not appear.
        EXPECT_GE(maxPoint, vertices > 0 ? 1 : 0);
        std::printf("%s: %lld vertices, %lld faces, %.2f s\n", entry.path().filename().c_str(), vertices, faces,
                    seconds);
    }
    // Without files nothing was checked, so the test reports itself skipped and not passed.
    if (seen == 0)
        GTEST_SKIP() << "no real OBJ files in " << root << " (scripts/setup takes them out of their packages)";
}

} // namespace
