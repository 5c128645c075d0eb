/*
 * Exports small scenes to OBJ and its material library and checks the text of both files. The
 * fixture creates the scene in SetUp, and its Write helper exports that scene into a temporary
 * folder and returns whether it was written, with the error and the messages. Tests then read the
 * files as strings, or import them again to see what a reader makes of the names. Others check
 * that the scene is left as it was, and that failures, a changed locale and texture copies are
 * handled; a few use the writer or its path function directly.
 */
#include <clocale>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "formats/geometry/ObjTestSupport.h"
#include "formats/geometry/YMoxWriterObj.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxShape.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "kernel/YFileSystem.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

using objtest::AddMesh;

// Shared by most tests. Each mesh made from it adds three vertices to the file, so the second
// mesh's vertices are numbered from 4.
const std::vector<YVector4> kTriangle = {YVector4(0, 0, 0, 1), YVector4(1, 0, 0, 1), YVector4(0, 1, 0, 1)};

class ObjWriterTest : public ::testing::Test {
protected:
    // The scene is null until this has run, so Root and Write can be used from the test bodies on,
    // but not while the fixture is being constructed.
    void SetUp() override { scene = manager.CreateScene(); }
    YMoxNode* Root() { return scene->GetRootNode(); }
    // The name is taken within the temporary folder. Polygons are left as they are unless a test
    // passes 1.
    objtest::ExportResult Write(const std::string& name, int triangulate = 0)
    {
        return objtest::Export(manager, *scene, dir.File(name), triangulate);
    }

    moxtest::TempDir dir;
    YMoxObjectManager manager;
    YMoxScene* scene = nullptr;
};

// The whole of both files for one mesh with normals, UVs and a material,
// checked by hand.
TEST_F(ObjWriterTest, WritesTheMeshAndItsMaterialAsTheseBytes)
{
    // The last argument moves the node by 1 along x, and the file holds the moved points: (0, 0,
    // 0) is written as "v 1.000000 0.000000 0.000000".
    YMoxMesh* mesh = AddMesh(manager, Root(), "Tri Node", kTriangle, {{0, 1, 2}}, true, true, YVector4(1, 0, 0, 0));
    // Blanks in the material's name become underscores, while the group line keeps the blank in
    // "Tri Node". The 0.75 comes out in the library twice, as Tr and as d.
    objtest::Wear(*mesh, objtest::MakeMaterial(manager, "Red Metal Mat", YMoxColor(1, 0, 0), 0.75));
    ASSERT_TRUE(Write("tri.obj").written);
    EXPECT_EQ(moxtest::ReadAll(dir.File("tri.obj")),
              "# \n# Larkspire OBJ file\n# Created with Vostrel MOX\n# \n"
              "mtllib tri.mtl\n\n"
              "g Tri Node\n"
              "v 1.000000 0.000000 0.000000\nv 2.000000 0.000000 0.000000\nv 1.000000 1.000000 0.000000\n"
              "vt 0.000000 0.000000\nvt 0.250000 0.000000\nvt 0.000000 0.500000\n"
              "vn 0.000000 0.000000 1.000000\nvn 0.000000 0.000000 1.000000\nvn 0.000000 0.000000 1.000000\n"
              "usemtl Red_Metal_Mat\n"
              "f 1/1/1 2/2/2 3/3/3\n");
    EXPECT_EQ(moxtest::ReadAll(dir.File("tri.mtl")),
              "# \n# Larkspire material file\n# Created with Vostrel MOX\n# \n"
              "\nnewmtl Red_Metal_Mat\n"
              "Ka 0.100000 0.100000 0.100000\nKd 1.000000 0.000000 0.000000\nKs 0.500000 0.500000 0.500000\n"
              "illum 2\nNs 20.000000\nTr 0.750000\nd 0.750000\n");
}

TEST_F(ObjWriterTest, FaceNumbersRunOnAcrossGroupsWithTheirOwnCounters)
{
    // No normals or UVs first, then both: the second mesh's normals and UVs
    // are numbered from 1, its vertices from 4.
    AddMesh(manager, Root(), "A", kTriangle, {{0, 1, 2}}, false, false);
    // The corners run backwards to show that each number follows its own corner. Point 2 is the
    // third of this mesh, so its vertex is 3 + 3 = 6, while its UV and normal are 3 because mesh A
    // wrote none.
    AddMesh(manager, Root(), "B", kTriangle, {{2, 1, 0}}, true, true);
    ASSERT_TRUE(Write("two.obj").written);
    const std::string text = moxtest::ReadAll(dir.File("two.obj"));
    EXPECT_NE(text.find("g A\n"), std::string::npos);
    EXPECT_NE(text.find("f 1 2 3\n"), std::string::npos);
    EXPECT_NE(text.find("f 6/3/3 5/2/2 4/1/1\n"), std::string::npos) << text;
    // Neither mesh has a material, so the file names no library and selects nothing. Once another
    // mesh in the scene has one, a mesh without gets a default material instead, as the test of
    // unique names shows.
    EXPECT_EQ(text.find("mtllib"), std::string::npos);
    EXPECT_EQ(text.find("usemtl"), std::string::npos);
}

TEST_F(ObjWriterTest, AMissingUVIsOneSharedZeroEntry)
{
    YMoxMesh* mesh = AddMesh(manager, Root(), "M", kTriangle, {{0, 1, 2}}, false, true);
    ASSERT_TRUE(mesh->SetTextureUVIndex(0, 2, 99)); // outside the 3 UVs
    ASSERT_TRUE(Write("uv.obj").written);
    const std::string text = moxtest::ReadAll(dir.File("uv.obj"));
    // The zero entry comes after the mesh's own three UVs, so the third corner points to number 4.
    // The first UV is also (0, 0) but is not used in its place. Without normals a corner is
    // written as two numbers.
    EXPECT_NE(text.find("vt 0.000000 0.500000\nvt 0.000000 0.000000\nf 1/1 2/2 3/4\n"), std::string::npos) << text;
}

TEST_F(ObjWriterTest, MaterialNamesAreUniqueAndSkipNamesTheSceneHolds)
{
    YMoxMaterial* red = objtest::MakeMaterial(manager, "Red", YMoxColor(1, 0, 0));
    YMoxMaterial* red1 = objtest::MakeMaterial(manager, "Red1", YMoxColor(0.5, 0, 0));
    YMoxTexture* first = manager.CreateTexture("First");
    YMoxTexture* second = manager.CreateTexture("Second");
    first->SetTextureUse(1); // not copied: no file
    second->SetTextureUse(1);
    // Red with two textures (by polygon), then Red1, then a mesh without any.
    YMoxMesh* a = AddMesh(manager, Root(), "A", kTriangle, {}, false, false);
    // The material is the same for the whole mesh and the textures go by polygon, so one material
    // meets several textures. The file needs a material of its own for each such pair.
    a->InitMaterialIndices(YMoxMesh::eModeAllSame);
    ASSERT_GE(a->AddMaterial(red, 0), 0);
    a->InitTextureIndices(YMoxMesh::eModeByPolygon);
    ASSERT_GE(a->AddTexture(first, 0), 0);
    ASSERT_GE(a->AddTexture(second, 0), 0);
    for (int texture : {0, 1, 1}) {
        // The first argument is the material's index, the second the texture's. The polygons use
        // textures 0, 1 and 1, so the third repeats the second.
        a->BeginPolygon(0, texture);
        for (int i : {0, 1, 2})
            a->AddPolygon(i);
    }
    // A texture index outside the list selects no texture.
    a->BeginPolygon(0, 7);
    for (int i : {0, 1, 2})
        a->AddPolygon(i);
    objtest::Wear(*AddMesh(manager, Root(), "B", kTriangle, {{0, 1, 2}}, false, false), red1);
    AddMesh(manager, Root(), "C", kTriangle, {{0, 1, 2}}, false, false);
    ASSERT_TRUE(Write("names.obj").written);
    const std::string text = moxtest::ReadAll(dir.File("names.obj"));
    std::vector<std::string> used;
    // Collects the names in file order. The 7 is the length of "usemtl ", and the name runs up to
    // the line end.
    for (size_t at = text.find("usemtl "); at != std::string::npos; at = text.find("usemtl ", at + 1))
        used.push_back(text.substr(at + 7, text.find('\n', at) - at - 7));
    // Red with the first texture keeps its name. With the second it becomes Red2, because the
    // scene already holds a Red1, and the third polygon, being the same pair, adds no line. Red
    // without a texture is Red3. Then come mesh B's own Red1 and, for mesh C, the default
    // material.
    EXPECT_EQ(used, (std::vector<std::string>{"Red", "Red2", "Red3", "Red1", "default1"}));
    const std::string library = moxtest::ReadAll(dir.File("names.mtl"));
    for (const char* name : {"Red", "Red1", "Red2", "Red3", "default1"})
        EXPECT_NE(library.find(std::string("newmtl ") + name + "\n"), std::string::npos) << name;
}

TEST_F(ObjWriterTest, MaterialNamesThatReadersWouldJoinComeBackApart)
{
    // Readers take the first word of "newmtl" and "usemtl" and look names
    // up without regard to case: two materials must not meet under one.
    struct Case {
        const char* names[2];
        const char* readBack[2];
    };
    // Cut at the first blank or tab, both names of the first case would be "Red", so these become
    // underscores. In the second case just the letter case differs, so the later name gets a
    // number.
    const Case cases[] = {
        {{"Red Metal Mat", "Red Metal\tDull"}, {"Red_Metal_Mat", "Red_Metal_Dull"}},
        {{"Red", "red"}, {"Red", "red1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names[1]);
        // A manager for each case keeps the materials of one case from affecting the names chosen
        // in the next.
        YMoxObjectManager own;
        YMoxScene* written = own.CreateScene();
        for (int i = 0; i < 2; ++i)
            objtest::Wear(*AddMesh(own, written->GetRootNode(), i == 0 ? "A" : "B", kTriangle, {{0, 1, 2}}, false,
                                   false),
                          objtest::MakeMaterial(own, c.names[i], YMoxColor(1.0 - i, 0, i)));
        ASSERT_TRUE(objtest::Export(own, *written, dir.File("apart.obj")).written);
        // The file is read into a second scene, so the nodes counted below come from the import
        // alone.
        YMoxScene* read = own.CreateScene();
        ASSERT_TRUE(objtest::Import(own, *read, dir.File("apart.obj")).read);
        ASSERT_EQ(read->GetRootNode()->GetChildCount(), 2);
        for (int i = 0; i < 2; ++i) {
            auto* mesh = static_cast<YMoxMesh*>(read->GetRootNode()->GetChild(i)->GetNodeAttribute());
            ASSERT_NE(mesh, nullptr);
            const YMoxMaterial* material = mesh->GetMaterial(0, 0);
            ASSERT_NE(material, nullptr);
            EXPECT_STREQ(material->GetNameWithoutPrefix().Buffer(), c.readBack[i]);
            // The colour tells which material came back, apart from its name: the first was made
            // with blue 0 and the second with blue 1.
            EXPECT_EQ(material->GetDiffuse().blue, static_cast<double>(i)) << c.readBack[i];
        }
    }
}

TEST_F(ObjWriterTest, AReusedWriterNumbersEachFileFromOne)
{
    AddMesh(manager, Root(), "A", kTriangle, {{0, 1, 2}}, true, true);
    YMoxWriterObj writer(&manager);
    auto options = writer.CreateOptions();
    // Counters carried over from the first file would make the second one's face read "f 4/4/4
    // 5/5/5 6/6/6". Each file is read after Close.
    for (const char* name : {"first.obj", "second.obj"}) {
        ASSERT_TRUE(writer.Open(dir.File(name).c_str()));
        ASSERT_TRUE(writer.Write(scene, options.get()));
        ASSERT_TRUE(writer.Close());
        EXPECT_NE(moxtest::ReadAll(dir.File(name)).find("f 1/1/1 2/2/2 3/3/3\n"), std::string::npos) << name;
    }
}

TEST_F(ObjWriterTest, PolygonsNamingMissingPointsOrIndicesAreLeftOutOrDefaulted)
{
    // A polygon naming point 9 of 3, one of two points: not written. A
    // material index outside the list: the default material.
    YMoxMesh* mesh = AddMesh(manager, Root(), "M", kTriangle, {{0, 1, 9}, {0, 1}, {2, 1, 0}}, false, false);
    mesh->InitMaterialIndices(YMoxMesh::eModeByPolygon);
    YMoxMaterial* red = objtest::MakeMaterial(manager, "Red", YMoxColor(1, 0, 0));
    ASSERT_GE(mesh->AddMaterial(red, 0), 0);
    YMoxLayerElementMaterial* materials = mesh->GetLayer(0)->GetMaterials();
    // The index list is rebuilt with one entry for each polygon of the mesh, including the two
    // that will not be written. The third entry, 5, belongs to the polygon that is kept.
    materials->ClearIndexArray();
    for (int index : {0, 0, 5})
        materials->AddIndex(index);
    ASSERT_TRUE(Write("bad.obj").written);
    const std::string text = moxtest::ReadAll(dir.File("bad.obj"));
    // The material of the dropped polygons is still selected, but no face stands between that line
    // and the next "usemtl". The kept polygon 2, 1, 0 is written as 3 2 1.
    EXPECT_NE(text.find("usemtl Red\nusemtl default1\nf 3 2 1\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("f 1 2\n"), std::string::npos);
    // This is how the first polygon would begin if it were written, since point 9 is number 10 in
    // the file. The line above does the same for the polygon of two points.
    EXPECT_EQ(text.find("f 1 2 10"), std::string::npos);
}

TEST_F(ObjWriterTest, RefusesMissingOrForeignOptions)
{
    YMoxWriterObj writer(&manager);
    ASSERT_TRUE(writer.Open(dir.File("o.obj").c_str()));
    YStreamOptionsDxf foreign;
    EXPECT_FALSE(writer.Write(scene, nullptr));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eOptionsNotSet);
    EXPECT_FALSE(writer.Write(scene, &foreign));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eOptionsNotSet);
    // After a refused write Close reports failure, and no file is left under the name that was
    // opened.
    EXPECT_FALSE(writer.Close());
    EXPECT_FALSE(FileExists(dir.File("o.obj").c_str()));
}

TEST_F(ObjWriterTest, GroupNamesStayApartAsReadersCompareThem)
{
    // Readers join groups differing only in case or in a first blank
    // written "_": each node still comes back on its own.
    for (const char* name : {"Cube", "cube", "Left Arm", "Left_Arm", "cube1", "Two\nLines\\", "Cube ", "default"})
        AddMesh(manager, Root(), name, kTriangle, {{0, 1, 2}}, false, false);
    ASSERT_TRUE(Write("groups.obj").written);
    const std::string text = moxtest::ReadAll(dir.File("groups.obj"));
    // Names are settled in node order. "cube" meets "Cube" and becomes "cube1", so the node really
    // called "cube1" has to move on to "cube11". The line end and the backslash become
    // underscores: the first would end the group line early, and the second, at the end of a line,
    // would join the next one to it.
    for (const char* line : {"g Cube\n", "g cube1\n", "g Left Arm\n", "g Left_Arm1\n", "g cube11\n", "g Two_Lines_\n", "g Cube 2\n", "g default\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    YMoxScene* read = manager.CreateScene();
    ASSERT_TRUE(objtest::Import(manager, *read, dir.File("groups.obj")).read);
    // Eight names went in, so a smaller count would mean that two groups were joined on reading.
    EXPECT_EQ(read->GetRootNode()->GetChildCount(), 8);
}

TEST_F(ObjWriterTest, AMaterialLibraryThatCannotBeMadeIsNamed)
{
    objtest::Wear(*AddMesh(manager, Root(), "M", kTriangle, {{0, 1, 2}}, false, false),
                  objtest::MakeMaterial(manager, "Red", YMoxColor(1, 0, 0)));
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("x.mtl.tmp"))); // in the way of the library
    // The library fails on its own here: the OBJ file is still written, and still names the
    // library that could not be made.
    const objtest::ExportResult result = Write("x.obj");
    ASSERT_TRUE(result.written);
    // The whole message is compared, so nothing else may be reported along with the library.
    EXPECT_EQ(result.message, "Unable to create material file \"" + dir.File("x.mtl") + "\".\n");
    EXPECT_NE(moxtest::ReadAll(dir.File("x.obj")).find("mtllib x.mtl\n"), std::string::npos);
}

TEST(ObjMaterialLibraryPath, KeepsTheFolderAndReplacesOnlyTheFileNamesEnding)
{
    struct Case {
        const char* obj;
        const char* mtl;
    };
    // Only the last ending of the last path part may change. Dots in folder names stay,
    // "scene.obj.obj" loses one ending, and a name without an ending gets one added. Backslashes
    // and an ending in capitals work too.
    const Case cases[] = {
        {"out/Scenes/Car.obj", "out/Scenes/Car.mtl"},
        {"/data/v1.objects/scene.obj", "/data/v1.objects/scene.mtl"},
        {"C:\\Out\\Model.OBJ", "C:\\Out\\Model.mtl"},
        {"model", "model.mtl"},
        {"a.obj/b", "a.obj/b.mtl"},
        {"scene.obj.obj", "scene.obj.mtl"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YMoxWriterObj::MaterialLibraryPath(c.obj), c.mtl) << c.obj;
}

TEST_F(ObjWriterTest, TheSceneWrittenIsNotChanged)
{
    // A shaped mesh and a nurb: written twice, the files are the same and
    // the scene keeps its points and its nurb.
    YMoxMesh* mesh = AddMesh(manager, Root(), "Shaped", kTriangle, {{0, 1, 2}}, true, false);
    YMoxShape* shape = manager.CreateShape();
    const std::vector<YVector4> moved = {YVector4(0, 0, 2, 1), YVector4(1, 0, 2, 1), YVector4(0, 1, 2, 1)};
    ASSERT_TRUE(shape->SetControlPoints(moved.data(), 3));
    const int index = mesh->AddShape(shape, "Up");
    ASSERT_GE(index, 0);
    mesh->SetDefaultShapeChannelValue(index, 0.5);
    YMoxNode* surfaceNode = manager.CreateNode("Surface");
    ASSERT_TRUE(Root()->AddChild(surfaceNode));
    auto* nurb = static_cast<YMoxNurb*>(manager.CreateNurb());
    // Order 2 with two points in each direction needs 2 + 2 = 4 knots, which the loop below fills
    // with 0, 0, 1, 1. That makes a flat patch.
    ASSERT_TRUE(nurb->SetOrder(2, 2));
    ASSERT_TRUE(nurb->InitControlPoints(2, YMoxNurb::eOpen, 2, YMoxNurb::eOpen));
    // The remainder gives x and the whole division gives y, so the four points are the corners of
    // the unit square: (0, 0), (1, 0), (0, 1), (1, 1).
    for (int i = 0; i < 4; ++i)
        nurb->GetControlPoints()[i] = YVector4(i % 2, i / 2, 0, 1);
    for (int i = 0; i < 4; ++i) {
        nurb->GetUKnotVector()[i] = i < 2 ? 0 : 1;
        nurb->GetVKnotVector()[i] = i < 2 ? 0 : 1;
    }
    nurb->SetStep(2, 2);
    surfaceNode->SetNodeAttribute(nurb);

    const objtest::ExportResult result = Write("first.obj");
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.message, "");
    ASSERT_TRUE(Write("second.obj").written);
    const std::string first = moxtest::ReadAll(dir.File("first.obj"));
    // A pose left in the mesh by the first export would be applied on top of itself in the second
    // and give other vertices.
    EXPECT_EQ(first, moxtest::ReadAll(dir.File("second.obj")));
    EXPECT_NE(first.find("v 0.000000 0.000000 1.000000\n"), std::string::npos) << first;
    EXPECT_NE(first.find("g Surface\n"), std::string::npos);
    // A triangulated copy is posed the same way.
    ASSERT_TRUE(Write("third.obj", 1).written);
    EXPECT_NE(moxtest::ReadAll(dir.File("third.obj")).find("v 0.000000 0.000000 1.000000\n"), std::string::npos);
    EXPECT_DOUBLE_EQ(mesh->GetControlPoints()[0].z, 0.0);
    // The surface is in the file as a group with the node's name, yet the node must still hold the
    // nurb itself and not a mesh made from it.
    EXPECT_EQ(surfaceNode->GetNodeAttribute(), nurb);
}

TEST_F(ObjWriterTest, ForcedTriangulationSplitsQuadsInTheFileOnly)
{
    const std::vector<YVector4> quad = {YVector4(0, 0, 0, 1), YVector4(1, 0, 0, 1), YVector4(1, 1, 0, 1),
                                        YVector4(0, 1, 0, 1)};
    YMoxMesh* mesh = AddMesh(manager, Root(), "Quad", quad, {{0, 1, 2, 3}}, false, false);
    ASSERT_TRUE(Write("quad.obj", 1).written);
    const std::string text = moxtest::ReadAll(dir.File("quad.obj"));
    size_t faces = 0;
    // Looking for the line end before "f " counts just lines that start with it, and not the same
    // letters inside a name.
    for (size_t at = text.find("\nf "); at != std::string::npos; at = text.find("\nf ", at + 1))
        ++faces;
    EXPECT_EQ(faces, 2u) << text;
    EXPECT_EQ(mesh->GetPolygonCount(), 1);
}

TEST_F(ObjWriterTest, NumbersAreWrittenInTheCFormWhateverTheLocale)
{
    // This locale writes a comma as the decimal mark, which would spoil every number if the writer
    // followed it.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine (scripts/setup makes it)";
    // A value that is not finite is written as 0, which every reader reads.
    AddMesh(manager, Root(), "M", {YVector4(0.5, 1.25, -2.5, 1), YVector4(HUGE_VAL, NAN, 1, 1), YVector4(0, 1, 0, 1)},
            {{0, 1, 2}}, false, false);
    const bool written = Write("locale.obj").written;
    // The locale belongs to the whole process, so it is put back before the first check that could
    // end the test; otherwise later tests would run with the comma.
    std::setlocale(LC_ALL, "C");
    ASSERT_TRUE(written);
    const std::string text = moxtest::ReadAll(dir.File("locale.obj"));
    EXPECT_NE(text.find("v 0.500000 1.250000 -2.500000\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
}

TEST_F(ObjWriterTest, AFullDiskFailsTheWriteAndKeepsThePreviousFile)
{
    // A vertex line such as "v 1.000000 2.000000 3.000000" takes 29 bytes with its line end, so
    // 20,000 of them come to 580,000 bytes. The single face would not fill the space allowed.
    AddMesh(manager, Root(), "Big", std::vector<YVector4>(20000, YVector4(1, 2, 3, 1)), {{0, 1, 2}}, false, false);
    moxtest::WriteAll(dir.File("full.obj"), "previous");
    // Files may not grow past 4 KB while the write runs: as a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. A process without special rights may raise it again up to
    // the hard limit, but could not raise the hard limit itself.
    small.rlim_cur = 4096;
    // With the signal ignored, a write past the limit returns an error to the writer; by default
    // the signal would end the test program.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const objtest::ExportResult result = Write("full.obj");
    // Put back before the checks, because the limit holds for every file the process writes,
    // including a log of the test output.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.error, YMoxIO::eOutOfDiskSpace);
    EXPECT_EQ(moxtest::ReadAll(dir.File("full.obj")), "previous");
    // The partly written file under the temporary name has to be gone too, so a failed export
    // leaves just the earlier file.
    EXPECT_FALSE(FileExists(dir.File("full.obj.tmp").c_str()));
}

TEST_F(ObjWriterTest, TexturesAreCopiedBesideTheFileAndClashesNamed)
{
    // The images lie outside the export folder, so a file found beside the OBJ must have been
    // copied there.
    moxtest::TempDir images;
    const std::string sub = images.File("sub");
    ASSERT_TRUE(std::filesystem::create_directory(sub));
    moxtest::WriteAll(images.File("wood.tif"), "first image");
    // Same file name but other content, so the two cannot share one copy beside the OBJ file.
    moxtest::WriteAll(sub + "/wood.tif", "second image");
    YMoxTexture* wood = manager.CreateTexture("Wood");
    ASSERT_TRUE(wood->SetFileName(images.File("wood.tif").c_str()));
    YMoxTexture* other = manager.CreateTexture("Other");
    ASSERT_TRUE(other->SetFileName((sub + "/wood.tif").c_str()));
    YMoxTexture* missing = manager.CreateTexture("Missing");
    ASSERT_TRUE(missing->SetFileName(images.File("none.tif").c_str()));
    objtest::Wear(*AddMesh(manager, Root(), "A", kTriangle, {{0, 1, 2}}, false, true),
                  objtest::MakeMaterial(manager, "MA", YMoxColor(1, 1, 1)), wood);
    objtest::Wear(*AddMesh(manager, Root(), "B", kTriangle, {{0, 1, 2}}, false, true),
                  objtest::MakeMaterial(manager, "MB", YMoxColor(1, 1, 1)), other);
    objtest::Wear(*AddMesh(manager, Root(), "C", kTriangle, {{0, 1, 2}}, false, true),
                  objtest::MakeMaterial(manager, "MC", YMoxColor(1, 1, 1)), missing);
    const objtest::ExportResult result = Write("tex.obj");
    ASSERT_TRUE(result.written);
    // The first texture keeps the name. The second is not copied over it but reported with its
    // full path, and so is the one that does not exist; neither stops the export.
    EXPECT_EQ(moxtest::ReadAll(dir.File("wood.tif")), "first image");
    EXPECT_NE(result.message.find("\"" + sub + "/wood.tif\" not copied"), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("Unable to locate texture file \"" + images.File("none.tif") + "\"."),
              std::string::npos)
        << result.message;
    // The library names the texture without a folder, which works because the copy lies next to
    // it.
    EXPECT_NE(moxtest::ReadAll(dir.File("tex.mtl")).find("map_Kd wood.tif\n"), std::string::npos);
}

} // namespace
