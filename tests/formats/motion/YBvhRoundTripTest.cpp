// The demo scene's walking skeleton written as BVH and read back: by our
// reader (compared joint by joint with the shared motion comparison), and
// by two independent readers installed by scripts/setup, the npm package
// bvh-loader run by Node.js and osgconv of OpenSceneGraph, which must find
// the joints, channels, rows and rate our reader finds.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/motion/BvhTestSupport.h"
#include "formats/motion/YBvhFormat.h"
#include "kernel/YFileSystem.h"
#include "samples/DemoScene.h"
#include "samples/SceneCompare.h"
#include "support/MotionCompare.h"
#include "support/TempDir.h"

namespace {

// The demo's take "Walk": 4 s at 30 frames per second.
constexpr int kFrames = 121;
constexpr double kRate = 30.0;

// The standard output of a command, and its exit status.
std::string RunCommand(const std::string& command, int& status)
{
    std::string out;
    status = -1;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        status = pclose(pipe);
    }
    return out;
}

const std::string kPeerPackage = std::string(MOX_TEST_DATA) + "/../../build/peers/bvh-loader/node_modules/bvh-loader";
const std::string kPeerScript = std::string(MOX_TEST_DATA) + "/../formats/motion/bvh_peer.js";

// The demo written from its hips into demo.bvh, and read back.
class BvhRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        demo.Build();
        YMoxNode* hips = demo.GetScene()->GetRootNode()->FindChild("Hips");
        ASSERT_NE(hips, nullptr);
        path = dir.File("demo.bvh");
        const auto written = bvhtest::Write(manager, demo.GetScene(), path, kFrames, [hips](YStreamOptionsMotion& options) {
            options.SetTargetNode(hips, false);
            ASSERT_TRUE(options.SetTimeMode(0, kRate));
        });
        ASSERT_TRUE(written.written) << written.text;
        read = bvhtest::Read(readManager, readScene, path);
        ASSERT_TRUE(read.read) << read.text;
    }

    // Joints and end sites our reader made (end sites are the "_End" leaves).
    void CountRead(int& joints, int& sites) const
    {
        joints = 0;
        sites = 0;
        YMoxNode* reference = bvhtest::Find(readScene, bvh::kReferenceNodeName);
        ASSERT_NE(reference, nullptr);
        std::vector<YMoxNode*> open{reference->GetChild(0)};
        while (!open.empty()) {
            YMoxNode* node = open.back();
            open.pop_back();
            const std::string name = node->GetNameWithoutPrefix().Buffer();
            const bool site = node->GetChildCount() == 0 && name.size() > 4 && name.rfind("_End") == name.size() - 4;
            ++(site ? sites : joints);
            for (int i = 0; i < node->GetChildCount(); ++i)
                open.push_back(node->GetChild(i));
        }
    }

    moxtest::TempDir dir;
    YMoxObjectManager manager;
    moxsamples::DemoScene demo{manager, dir.Path()};
    std::string path;
    YMoxObjectManager readManager;
    YMoxScene* readScene = readManager.CreateScene();
    bvhtest::ReadResult read;
};

TEST_F(BvhRoundTrip, ReadsBackTheDemoWalk)
{
    EXPECT_EQ(read.options->GetFrameCount(), kFrames);
    EXPECT_EQ(read.options->GetFrameRate(), kRate);
    moxtest::MotionCompareSettings settings;
    settings.frameRate = kRate;
    settings.firstFrame = 0;
    settings.lastFrame = kFrames - 1;
    // Leaves without keys of their own are written as end sites: they come
    // back as "<parent>_End"; a keyed leaf (Head) gets an end site the
    // writer makes along its bone.
    settings.expected = {"Joint LeftHand: missing", "Joint RightHand: missing", "Joint LeftToeBase: missing",
                         "Joint RightToeBase: missing", "_End: not expected"};
    const std::vector<std::string> differences = moxtest::CompareSkeletons(*demo.GetScene(), *readScene, settings);
    EXPECT_TRUE(differences.empty()) << moxsamples::JoinDifferences(differences);
    for (const char* site : {"Head_End", "LeftForeArm_End", "RightForeArm_End", "LeftFoot_End", "RightFoot_End"})
        EXPECT_NE(bvhtest::Find(readScene, site), nullptr) << site;
}

TEST_F(BvhRoundTrip, BvhLoaderReadsWhatWeRead)
{
    if (!FileExists("/usr/bin/node"))
        GTEST_SKIP() << "Node.js is not installed (scripts/setup installs nodejs)";
    if (!FileExists((kPeerPackage + "/module/bvh-loader.js").c_str()))
        GTEST_SKIP() << "the bvh-loader package is not fetched (scripts/setup fetches it into build/peers)";
    int status = 0;
    const std::string out =
        RunCommand("/usr/bin/node '" + kPeerScript + "' '" + kPeerPackage + "' '" + path + "' 2>&1", status);
    ASSERT_EQ(status, 0) << out;
    int joints = 0;
    int sites = 0;
    CountRead(joints, sites);
    // The root has six channels, every other joint three rotations.
    const int channels = 6 + 3 * (joints - 1);
    const std::string want = "joints " + std::to_string(joints) + " sites " + std::to_string(sites) + " channels " +
                             std::to_string(channels) + " rows " + std::to_string(read.options->GetFrameCount()) +
                             " fps 30 values " + std::to_string(channels) + "\n";
    EXPECT_EQ(out, want);
    EXPECT_EQ(joints, 17);
    EXPECT_EQ(sites, 5);
}

TEST_F(BvhRoundTrip, OsgconvReadsTheSameJoints)
{
    if (!FileExists("/usr/bin/osgconv"))
        GTEST_SKIP() << "osgconv is not installed (scripts/setup installs openscenegraph)";
    const std::string out = dir.File("demo.osgt");
    int status = 0;
    const std::string log = RunCommand("/usr/bin/osgconv '" + path + "' '" + out + "' 2>&1", status);
    ASSERT_EQ(status, 0) << log;
    const std::string text = moxtest::ReadAll(out);
    int joints = 0;
    int sites = 0;
    CountRead(joints, sites);
    // A bone with its update callback per joint, and one more: the bone
    // "Root" osgconv puts above the file's root.
    size_t updates = 0;
    for (size_t at = text.find("osgAnimation::UpdateBone"); at != std::string::npos;
         at = text.find("osgAnimation::UpdateBone", at + 1))
        ++updates;
    EXPECT_EQ(updates, static_cast<size_t>(joints) + 1) << log;
    for (const char* name : {"Hips", "Spine1", "Head", "LeftForeArm", "RightFoot"})
        EXPECT_NE(text.find(std::string("Name \"") + name + "\""), std::string::npos) << name;
}

} // namespace
