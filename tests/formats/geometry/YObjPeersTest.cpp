// Independent readers read every OBJ/MTL we write with the same counts and
// colours: tinyobjloader (python3-tinyobjloader, triangulation off) and
// osgconv (openscenegraph), both installed by scripts/setup.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "formats/geometry/ObjTestSupport.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

// Writes one small scene through the OBJ exporter and has two outside programs parse the result,
// so an error shared by our own writer and reader cannot hide. The fixture exports the scene
// before each test. Each test then skips itself if its tool is absent, runs the tool through a
// shell, and compares the printed or converted text with counts and colours worked out by hand
// from the fixture's meshes.
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kOsgconv = "/usr/bin/osgconv";

// The standard output of a shell command, and its exit status.
std::string RunCommand(const std::string& command, int& status)
{
    std::string out;
    // popen runs the command through a shell, so redirections such as 2>&1 work, and only what
    // reaches standard output is collected.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        // This is the wait status from pclose, not the bare exit code, so callers should only test
        // it against 0.
        status = pclose(pipe);
    } else {
        // Without a pipe the status is nonzero and the output empty, so callers see a failed
        // command.
        status = -1;
    }
    return out;
}

bool HasTinyObjLoader()
{
    int status = 0;
    // A missing interpreter also ends in a nonzero status, so both cases lead to a skip.
    RunCommand(std::string(kPython) + " -c 'import tinyobjloader' 2>/dev/null", status);
    return status == 0;
}

// Three meshes (a quad with normals and UVs, a red triangle, a textured
// half-opaque green quad) in a file of our writer. Each material has "Tr"
// (the opacity, as this system always wrote it) and "d" after it, which
// the peers take: tinyobjloader warns of the pair and uses "d".
class ObjPeersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        YMoxScene* scene = manager.CreateScene();
        const std::vector<YVector4> quad = {YVector4(0, 0, 0, 1), YVector4(1, 0, 0, 1), YVector4(1, 1, 0, 1),
                                            YVector4(0, 1, 0, 1)};
        // Plain wears no material, so it covers the default one that the first test expects as
        // default1.
        objtest::AddMesh(manager, scene->GetRootNode(), "Plain", quad, {{0, 1, 2, 3}}, true, true);
        objtest::Wear(*objtest::AddMesh(manager, scene->GetRootNode(), "Red Thing",
                                        {YVector4(0, 0, 1, 1), YVector4(1, 0, 1, 1), YVector4(0, 1, 1, 1)},
                                        {{0, 1, 2}}, false, false),
                      objtest::MakeMaterial(manager, "Red", YMoxColor(1, 0, 0), 1.0));
        // The texture sits in a different directory from the OBJ, while the first test expects the
        // bare name grass.tif.
        YMoxTexture* texture = manager.CreateTexture("Grass");
        moxtest::WriteAll(images.File("grass.tif"), "not really an image");
        ASSERT_TRUE(texture->SetFileName(images.File("grass.tif").c_str()));
        objtest::Wear(*objtest::AddMesh(manager, scene->GetRootNode(), "Green", quad, {{0, 1, 2, 3}}, true, true),
                      objtest::MakeMaterial(manager, "Green", YMoxColor(0, 1, 0), 0.5), texture);
        path = dir.File("peers.obj");
        // A fatal failure here keeps the test body from running on a missing file.
        ASSERT_TRUE(objtest::Export(manager, *scene, path).written);
    }

    moxtest::TempDir dir;
    moxtest::TempDir images;
    YMoxObjectManager manager;
    std::string path;
};

TEST_F(ObjPeersTest, TinyObjLoaderReadsTheSameCountsAndColours)
{
    if (!HasTinyObjLoader())
        GTEST_SKIP() << "python3-tinyobjloader is not installed (scripts/setup installs it)";
    // Triangulation is off so that a quad stays one face of 4 corners instead of two of 3.
    // Warnings other than the expected one about the pair are printed, and so fail the comparison.
    const std::string script =
        "import sys, tinyobjloader\n"
        "r = tinyobjloader.ObjReader()\n"
        "c = tinyobjloader.ObjReaderConfig()\n"
        "c.triangulate = False\n"
        "ok = r.ParseFromFile(sys.argv[1], c)\n"
        "a = r.GetAttrib()\n"
        "other = [w for w in r.Warning().splitlines() if not w.startswith('Both `d` and `Tr`')]\n"
        "print('ok', int(ok), 'warnings', other)\n"
        "print('v', len(a.vertices) // 3, 'vn', len(a.normals) // 3, 'vt', len(a.texcoords) // 2)\n"
        "for s in r.GetShapes():\n"
        "    print('shape', s.name, len(s.mesh.num_face_vertices), list(s.mesh.num_face_vertices),\n"
        "          list(s.mesh.material_ids))\n"
        "for m in r.GetMaterials():\n"
        "    print('material', m.name, ['%.3f' % x for x in m.diffuse], '%.3f' % m.dissolve, m.diffuse_texname)\n";
    moxtest::WriteAll(dir.File("peer.py"), script);
    int status = 0;
    // Error output is merged in, so a Python traceback appears in the failure message.
    const std::string out = RunCommand(std::string(kPython) + " " + dir.File("peer.py") + " " + path + " 2>&1", status);
    ASSERT_EQ(status, 0) << out;
    // There are 4 + 3 + 4 = 11 positions, but 4 + 4 = 8 normals and UVs, as the triangle has none.
    // An empty texture name leaves a space at the line's end, which must stay.
    EXPECT_EQ(out,
              "ok 1 warnings []\n"
              "v 11 vn 8 vt 8\n"
              "shape Plain 1 [4] [0]\n"
              "shape Red Thing 1 [3] [1]\n"
              "shape Green 1 [4] [2]\n"
              "material default1 ['0.800', '0.800', '0.800'] 1.000 \n"
              "material Red ['1.000', '0.000', '0.000'] 1.000 \n"
              "material Green ['0.000', '1.000', '0.000'] 0.500 grass.tif\n")
        << moxtest::ReadAll(dir.File("peers.mtl"));
}

TEST_F(ObjPeersTest, OsgconvReadsTheSameCountsAndColours)
{
    if (std::system((std::string("test -x ") + kOsgconv).c_str()) != 0)
        GTEST_SKIP() << "osgconv is not installed (scripts/setup installs openscenegraph)";
    int status = 0;
    const std::string target = dir.File("peers.osgt");
    const std::string out = RunCommand(std::string(kOsgconv) + " " + path + " " + target + " 2>&1", status);
    ASSERT_EQ(status, 0) << out;
    const std::string text = moxtest::ReadAll(target);
    // One geometry per group, with its vertices and its material's colour.
    size_t geometries = 0;
    for (size_t at = text.find("osg::Geometry"); at != std::string::npos; at = text.find("osg::Geometry", at + 1))
        ++geometries;
    EXPECT_EQ(geometries, 3u) << text;
    // Their vertices: 4 + 3 + 4, each used once.
    long vertices = 0;
    for (size_t at = text.find("VertexArray TRUE"); at != std::string::npos; at = text.find("VertexArray TRUE", at + 1)) {
        // The array's length follows the word "vector "; adding 7 skips that word and its space,
        // and strtol stops after the digits.
        const size_t vector = text.find("vector ", at);
        if (vector != std::string::npos)
            vertices += std::strtol(text.c_str() + vector + 7, nullptr, 10);
    }
    EXPECT_EQ(vertices, 11) << text;
    // The final 1 is the opacity. Red shows which way it was read: inverted it would be 0, whereas
    // Green's 0.5 is the same either way.
    EXPECT_NE(text.find("Diffuse TRUE Front 1 0 0 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Diffuse TRUE Front 0 1 0 0.5"), std::string::npos) << text;
}

} // namespace
