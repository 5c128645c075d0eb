// An independent reader reads every 3DS file we write with the same meshes,
// materials, node tree and rotation keys: 3dsdump (lib3ds-dev), installed by
// scripts/setup and run as a separate program.
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "animation/YFCurve.h"
#include "formats/geometry/DxfTestSupport.h"
#include "formats/geometry/ThreeDsTestSupport.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxNull.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

constexpr const char* kDump = "/usr/bin/3dsdump";

// Returns what the command prints on standard output. The status is the one pclose gives, 0 for a
// clean exit, or -1 if the pipe could not be opened.
std::string RunCommand(const std::string& command, int& status)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        // Reads to the end before pclose: closing early could break the command's pipe while it is
        // still printing.
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        status = pclose(pipe);
    } else {
        status = -1;
    }
    return out;
}

bool HasDump()
{
    FILE* file = std::fopen(kDump, "rb");
    if (file)
        std::fclose(file);
    return file != nullptr;
}

// Two meshes with materials under a group, a rotation animated 0, 10, 20
// degrees about x, a spot light and a camera looking at the first mesh.
class Y3dsPeersTest : public ::testing::Test {
protected:
    // Runs before each test, so each one has its own scene and its own file. A failed ASSERT here
    // keeps the test body from running.
    void SetUp() override
    {
        YMoxScene* scene = manager.CreateScene();
        YMoxNode* group = manager.CreateNode("Group");
        group->SetNodeAttribute(manager.CreateNull());
        ASSERT_TRUE(scene->GetRootNode()->AddChild(group));
        const YMoxColor red(1, 0, 0), green(0, 1, 0);
        // One polygon of four corners, which the file holds as two triangles; the mesh test
        // therefore expects 4 vertices and 2 faces.
        YMoxNode* quad = dxftest::AddMeshNode(
            manager, group, "Quad", {YVector4(0, 0, 0, 1), YVector4(1, 0, 0, 1), YVector4(1, 1, 0, 1), YVector4(0, 1, 0, 1)},
            {{0, 1, 2, 3}}, &red);
        // Hangs under the quad, not the group, so that the tree has a mesh inside a mesh.
        dxftest::AddMeshNode(manager, quad, "Tri", {YVector4(0, 0, 1, 1), YVector4(1, 0, 1, 1), YVector4(0, 1, 1, 1)},
                             {{0, 1, 2}}, &green);
        YMoxNode* spot = manager.CreateNode("Spot");
        YMoxLight* light = manager.CreateLight();
        spot->SetNodeAttribute(light);
        light->SetLightType(eMoxLightSpot);
        light->SetDefaultConeAngle(30.0);
        spot->SetLclTranslation(YVector4(0, 100, 0, 1));
        ASSERT_TRUE(group->AddChild(spot));
        YMoxNode* camera = manager.CreateNode("Camera");
        camera->SetNodeAttribute(manager.CreateCamera());
        camera->SetLclTranslation(YVector4(0, 0, 200, 1));
        ASSERT_TRUE(scene->GetRootNode()->AddChild(camera));
        ASSERT_TRUE(camera->SetLookAtNode(quad));
        YFCurve* x = quad->GetCurrentTakeNode()->GetRotationX();
        // Steps of one frame at 30 frames a second put the keys exactly on frames 0, 1 and 2.
        const int64_t frame = YTime::GetFramePeriod(YTime::eFrames30);
        for (int i = 0; i < 3; ++i)
            x->KeyAppend(YTime(i * frame), static_cast<float>(10 * i));
        ASSERT_TRUE(tdstest::Write3ds(manager, scene, path).written);
    }

    // The option goes into the shell command as it is, so one string may carry several, such as
    // "-l -c". Standard error is folded into the output so that a failed run shows its message in
    // the test log.
    std::string Dump(const char* option)
    {
        int status = 0;
        const std::string out = RunCommand(std::string(kDump) + " " + option + " " + path + " 2>&1", status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }

    YMoxObjectManager manager;
    moxtest::TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in order of
    // declaration.
    std::string path = dir.File("peers.3ds");
};

// A macro, because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave only the helper and the test would run on. It must come before the first Dump, which fails
// the test when the program cannot run.
#define SKIP_WITHOUT_DUMP()                                                                   \
    if (!HasDump())                                                                          \
    GTEST_SKIP() << kDump << " is not installed (scripts/setup installs lib3ds-dev)"

TEST_F(Y3dsPeersTest, ReadsTheSameMeshesAndMaterials)
{
    SKIP_WITHOUT_DUMP();
    // "  Quad vertices=4 faces=2", then its faces, each naming its material.
    std::istringstream meshes(Dump("-t"));
    std::map<std::string, std::string> counts;
    std::map<std::string, std::string> faceMaterials;
    // A mesh line sets the current mesh, and the face lines after it are credited to that name
    // until the next mesh line. The quad's two faces thus collect "QuadMaterial;QuadMaterial;",
    // which checks both the number of faces and their material.
    const std::regex head(R"(^  (\S+) vertices=(\d+) faces=(\d+)$)");
    const std::regex face(R"re(material:"([^"]*)")re");
    std::string line, mesh;
    std::smatch match;
    while (std::getline(meshes, line)) {
        if (std::regex_match(line, match, head)) {
            mesh = match[1];
            counts[mesh] = std::string(match[2]) + "/" + std::string(match[3]);
        } else if (std::regex_search(line, match, face)) {
            faceMaterials[mesh] += std::string(match[1]) + ";";
        }
    }
    EXPECT_EQ(counts, (std::map<std::string, std::string>{{"Quad", "4/2"}, {"Tri", "3/1"}}));
    EXPECT_EQ(faceMaterials,
              (std::map<std::string, std::string>{{"Quad", "QuadMaterial;QuadMaterial;"}, {"Tri", "TriMaterial;"}}));

    std::istringstream materials(Dump("-m"));
    std::vector<std::string> names, diffuse;
    while (std::getline(materials, line)) {
        // The name is taken as the text after the last space, which works only while material
        // names hold no spaces.
        if (line.rfind("  name:", 0) == 0)
            names.push_back(line.substr(line.find_last_of(' ') + 1));
        else if (line.rfind("  diffuse:", 0) == 0)
            diffuse.push_back(line.substr(line.find('(')));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"QuadMaterial", "TriMaterial"}));
    EXPECT_EQ(diffuse, (std::vector<std::string>{"(1.000000, 0.000000, 0.000000)", "(0.000000, 1.000000, 0.000000)"}));
}

TEST_F(Y3dsPeersTest, ReadsTheSameLightsAndCameras)
{
    SKIP_WITHOUT_DUMP();
    // Scene axes (x, y, z) come out as (x, -z, y), so the spot at (0, 100, 0) is expected at (0,
    // 0, 100). It has no target node; its aim is expected 10 units straight below it, at height
    // 90. The hot spot is the cone angle of 30 set in SetUp.
    const std::string out = Dump("-l -c");
    // The camera stands at (0, 0, 200), written (0, -200, 0), and looks at
    // the quad at the origin.
    for (const char* line : {"  name:       Camera\n", "  position:   (0.000000, -200.000000, 0.000000)\n",
                             "  target      (0.000000, 0.000000, 0.000000)\n", "  name:             Spot\n",
                             "  spot_light:       yes\n", "  position          (0.000000, 0.000000, 100.000000)\n",
                             "  spot              (0.000000, 0.000000, 90.000000)\n", "  hot_spot:         30.000000\n",
                             "  fall_off:         45.000000\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
}

TEST_F(Y3dsPeersTest, ReadsTheSameNodeTree)
{
    SKIP_WITHOUT_DUMP();
    // Indentation shows depth, so matching these lines as one block checks parents and order as
    // well as names. The group has no mesh and appears as $$$DUMMY with its own name in brackets.
    const std::string out = Dump("-n");
    // The camera's target hangs under its look-at node's parent.
    EXPECT_NE(out.find("  $$$DUMMY [Group] (Object)\n"
                       "    Camera (Target)\n"
                       "    Quad [] (Object)\n"
                       "      Tri [] (Object)\n"),
              std::string::npos)
        << out;
    // The line break and exactly two spaces pin the camera itself to the top level, apart from its
    // target inside the group.
    EXPECT_NE(out.find("\n  Camera (Camera)\n"), std::string::npos) << out;
}

TEST_F(Y3dsPeersTest, ReadsRotationKeysAsTurnsFromTheKeyBefore)
{
    SKIP_WITHOUT_DUMP();
    // The peer reads the keys into whole rotations and writes its own file
    // from them, each key again the turn from the one before: had it read
    // our keys as whole rotations, 0, 10, 20 degrees would come back as
    // turns of 0, 10 and 0.
    const std::string again = dir.File("again.3ds");
    Dump(("-w " + again).c_str());
    // Indexed by file, then key, then value: tracks[0] is our file and tracks[1] the peer's copy.
    std::vector<std::vector<std::vector<float>>> tracks;
    for (const std::string& file : {path, again}) {
        const std::string bytes = moxtest::ReadAll(file);
        const tdstest::Chunk tree = tdstest::Parse(bytes);
        for (const tdstest::Chunk* node : tdstest::KeyframerNodes(tree))
            if (tdstest::ReadNodeHeader(bytes, *node).name == "Quad")
                tracks.push_back(tdstest::TrackValues(bytes, *node->Find(tds::kRotationTrack), 4));
    }
    // Both files must have given one Quad track of three keys before the loop below indexes them.
    ASSERT_EQ(tracks.size(), 2u);
    ASSERT_EQ(tracks[0].size(), 3u);
    ASSERT_EQ(tracks[1].size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        // The first value of a key is its angle in radians, with the sign opposite to the scene's.
        // Keys at 0, 10 and 20 degrees therefore give 0, -0.1745 and -0.1745, where whole
        // rotations would end at -0.3491.
        const float turn = k == 0 ? 0.0f : static_cast<float>(-10.0 * M_PI / 180.0);
        EXPECT_NEAR(tracks[0][k][0], turn, 1e-6) << k;
        // All four values are compared, with a wider tolerance than above because the peer has
        // converted the keys to whole rotations and back in floating point.
        for (size_t v = 0; v < 4; ++v)
            EXPECT_NEAR(tracks[1][k][v], tracks[0][k][v], 1e-5) << k << " " << v;
    }
}

} // namespace
