// BVH files we write, read back by our reader and by two independent
// readers (the npm package bvh-loader run by Node.js, and osgconv of
// OpenSceneGraph), both installed by scripts/setup.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/motion/BvhTestSupport.h"
#include "formats/motion/YBvhFormat.h"
#include "kernel/YFileSystem.h"
#include "kernel/YMatrix.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "support/TempDir.h"

namespace {

// A walking skeleton of 21 joints: offsets in centimetres, every joint
// swinging about its own axes in the take "Walk", the hips moving forward
// and bouncing. Leaves are keyed too, so that they stay joints.
struct JointSpec {
    const char* name;
    int parent;
    double x, y, z;
};
const JointSpec kJoints[] = {
    {"Hips", -1, 0, 100, 0},        {"Spine", 0, 0, 10, 0},          {"Spine1", 1, 0, 15, 0},
    {"Neck", 2, 0, 20, 0},          {"Head", 3, 0, 10, 0},           {"LeftShoulder", 2, 5, 15, 0},
    {"LeftArm", 5, 12, 0, 0},       {"LeftForeArm", 6, 25, 0, 0},    {"LeftHand", 7, 25, 0, 0},
    {"RightShoulder", 2, -5, 15, 0}, {"RightArm", 9, -12, 0, 0},     {"RightForeArm", 10, -25, 0, 0},
    {"RightHand", 11, -25, 0, 0},   {"LeftUpLeg", 0, 10, -5, 0},     {"LeftLeg", 13, 0, -45, 0},
    {"LeftFoot", 14, 0, -45, 0},    {"LeftToeBase", 15, 0, -5, 12},  {"RightUpLeg", 0, -10, -5, 0},
    {"RightLeg", 17, 0, -45, 0},    {"RightFoot", 18, 0, -45, 0},    {"RightToeBase", 19, 0, -5, 12},
};
constexpr int kJointCount = static_cast<int>(sizeof kJoints / sizeof kJoints[0]);
constexpr int kFrames = 31;
constexpr double kRate = 30.0;

class WalkSkeleton {
public:
    explicit WalkSkeleton(YMoxObjectManager& manager) : mScene(manager.CreateScene())
    {
        for (const JointSpec& spec : kJoints) {
            YMoxNode* parent = spec.parent < 0 ? mScene->GetRootNode() : mJoints[static_cast<size_t>(spec.parent)];
            YMoxNode* joint = manager.CreateNode(spec.name);
            YMoxSkeleton* skeleton = manager.CreateSkeleton();
            skeleton->SetSkeletonType(eMoxSkeletonLimbNode);
            joint->SetNodeAttribute(skeleton);
            EXPECT_TRUE(parent->AddChild(joint));
            joint->SetLclTranslation(YVector4(spec.x, spec.y, spec.z, 1.0));
            mJoints.push_back(joint);
        }
        mJoints.front()->SetSelected(true);
        EXPECT_TRUE(mScene->CreateTake("Walk"));
        EXPECT_TRUE(mScene->SetCurrentTake("Walk"));
        for (int j = 0; j < kJointCount; ++j)
            Key(j);
    }
    YMoxScene* GetScene() const { return mScene; }
    const std::vector<YMoxNode*>& GetJoints() const { return mJoints; }

private:
    void Key(int j)
    {
        YMoxTakeNode* take = mJoints[static_cast<size_t>(j)]->GetCurrentTakeNode();
        YFCurve* rotation[3] = {take->GetRotationX(), take->GetRotationY(), take->GetRotationZ()};
        for (int k = 0; k <= 6; ++k) {
            const YTime time(static_cast<int64_t>(k) * YTime::kTicksPerSecond / 6);
            const double phase = k * M_PI / 3.0 + j;
            static_cast<void>(rotation[0]->KeyAppend(time, static_cast<float>(25.0 * std::sin(phase))));
            static_cast<void>(rotation[1]->KeyAppend(time, static_cast<float>(10.0 * std::cos(phase))));
            static_cast<void>(rotation[2]->KeyAppend(time, static_cast<float>(5.0 * std::sin(2 * phase))));
            if (j == 0) {
                static_cast<void>(take->GetTranslationY()->KeyAppend(time, static_cast<float>(100 + 2 * std::cos(2 * phase))));
                static_cast<void>(take->GetTranslationZ()->KeyAppend(time, static_cast<float>(20.0 * k)));
            }
        }
    }

    YMoxScene* mScene;
    std::vector<YMoxNode*> mJoints;
};

// The read joint of each written joint: same name, same parent, its offset
// as default translation, and at every frame a rotation (and for the root
// a translation) equal to the written joint's at that frame, within what
// the six digits of a written number keep.
void ExpectSameMotion(const std::vector<YMoxNode*>& written, YMoxScene* read, YTime period)
{
    for (YMoxNode* source : written) {
        const std::string name = source->GetNameWithoutPrefix().Buffer();
        SCOPED_TRACE(name);
        YMoxNode* copy = bvhtest::Find(read, name.c_str());
        ASSERT_NE(copy, nullptr);
        if (source->GetParent() && source != written.front()) {
            EXPECT_EQ(copy->GetParent()->GetNameWithoutPrefix(), source->GetParent()->GetNameWithoutPrefix());
            YVector4 a;
            YVector4 b;
            source->GetLclTranslation(a);
            copy->GetLclTranslation(b);
            EXPECT_NEAR(a.x, b.x, 1e-4);
            EXPECT_NEAR(a.y, b.y, 1e-4);
            EXPECT_NEAR(a.z, b.z, 1e-4);
        }
        for (int i = 0; i < kFrames; ++i) {
            const YTime time = period * i;
            const YMoxXMatrix& want = source->GetLocalMatrix(time);
            const YMoxXMatrix got(copy->GetLocalMatrix(time));
            const YVector4 wt = want.GetT();
            const YVector4 gt = got.GetT();
            EXPECT_NEAR(wt.x, gt.x, 1e-3) << "frame " << i;
            EXPECT_NEAR(wt.y, gt.y, 1e-3) << "frame " << i;
            EXPECT_NEAR(wt.z, gt.z, 1e-3) << "frame " << i;
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(want.Buffer()[4 * r + c], got.Buffer()[4 * r + c], 1e-4) << "frame " << i << " element " << r << c;
            }
        }
    }
}

class BvhRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.File("walk.bvh");
        const auto written = bvhtest::Write(manager, walk.GetScene(), path, kFrames, [](YStreamOptionsMotion& options) {
            ASSERT_TRUE(options.SetTimeMode(0, kRate));
        });
        ASSERT_TRUE(written.written) << written.text;
    }

    moxtest::TempDir dir;
    YMoxObjectManager manager;
    WalkSkeleton walk{manager};
    std::string path;
};

TEST_F(BvhRoundTrip, ReadsBackTheWalk)
{
    YMoxObjectManager readManager;
    YMoxScene* scene = readManager.CreateScene();
    const auto result = bvhtest::Read(readManager, scene, path);
    ASSERT_TRUE(result.read) << result.text;
    EXPECT_EQ(result.options->GetFrameCount(), kFrames);
    EXPECT_EQ(result.options->GetFrameRate(), kRate);
    // Every leaf comes back with the end site the writer made for it.
    YMoxNode* reference = bvhtest::Find(scene, bvh::kReferenceNodeName);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->GetChildCount(true), kJointCount + 5);
    EXPECT_NE(bvhtest::Find(scene, "Head_End"), nullptr);
    ExpectSameMotion(walk.GetJoints(), scene, result.options->GetFramePeriod());
}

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

TEST_F(BvhRoundTrip, BvhLoaderReadsTheSameCounts)
{
    if (!FileExists("/usr/bin/node"))
        GTEST_SKIP() << "Node.js is not installed (scripts/setup installs nodejs)";
    if (!FileExists((kPeerPackage + "/module/bvh-loader.js").c_str()))
        GTEST_SKIP() << "the bvh-loader package is not fetched (scripts/setup fetches it into build/peers)";
    int status = 0;
    const std::string out = RunCommand("/usr/bin/node '" + kPeerScript + "' '" + kPeerPackage + "' '" + path + "' 2>&1", status);
    ASSERT_EQ(status, 0) << out;
    // Root six channels, every other joint three rotations.
    const int channels = 6 + 3 * (kJointCount - 1);
    const std::string want = "joints " + std::to_string(kJointCount) + " sites 5 channels " + std::to_string(channels) +
                             " rows " + std::to_string(kFrames) + " fps 30 values " + std::to_string(channels) + "\n";
    EXPECT_EQ(out, want);
}

TEST_F(BvhRoundTrip, OsgconvReadsTheSameJoints)
{
    if (!FileExists("/usr/bin/osgconv"))
        GTEST_SKIP() << "osgconv is not installed (scripts/setup installs openscenegraph)";
    const std::string out = dir.File("walk.osgt");
    int status = 0;
    const std::string log = RunCommand("/usr/bin/osgconv '" + path + "' '" + out + "' 2>&1", status);
    ASSERT_EQ(status, 0) << log;
    const std::string text = moxtest::ReadAll(out);
    for (const JointSpec& spec : kJoints)
        EXPECT_NE(text.find(std::string("Name \"") + spec.name + "\""), std::string::npos) << spec.name;
    // A bone with its update callback per joint, and one more: the bone
    // "Root" osgconv puts above the file's root.
    size_t updates = 0;
    for (size_t at = text.find("osgAnimation::UpdateBone"); at != std::string::npos;
         at = text.find("osgAnimation::UpdateBone", at + 1))
        ++updates;
    EXPECT_EQ(updates, static_cast<size_t>(kJointCount) + 1) << log;
}

} // namespace
