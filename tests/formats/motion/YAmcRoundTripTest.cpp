// The demo's walking skeleton written as ASF with its AMC motion through the
// exporter, and read back through the importer into a new scene.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/YMoxExporter.h"
#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YMoxImporter.h"
#include "fileio/YStreamOptionsMotion.h"
#include "samples/DemoScene.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YTakeInfo.h"
#include "scene/node/YMoxNode.h"
#include "support/MotionCompare.h"
#include "support/TempDir.h"

namespace {

constexpr double kRate = 30.0;
// The walk take lasts 4 s: 121 frames at 30 per second.
constexpr int kFrames = 121;

class AmcRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        demo.Build();
        hips = demo.GetScene()->GetRootNode()->FindChild("Hips");
        ASSERT_NE(hips, nullptr);
    }
    // The walk's options: Hips as the node to write, 121 frames at 30 per
    // second from 0.
    std::unique_ptr<YStreamOptionsMotion> WalkOptions() const
    {
        auto options = YStreamOptionsMotion::Create();
        options->SetTargetNode(hips, false);
        options->SetFrameCount(kFrames);
        EXPECT_TRUE(options->SetTimeMode(0, kRate));
        return options;
    }
    // Exports the format with the options; the exporter's text on failure.
    std::string Export(int format, const char* name, YStreamOptionsMotion& options)
    {
        YMoxExporter* exporter = manager.CreateExporter();
        exporter->SetFileFormat(format);
        const std::string path = dir.File(name);
        const bool written = exporter->Initialize(path.c_str()) && exporter->Export(demo.GetScene(), &options);
        const std::string error = written ? "" : exporter->GetLastErrorString();
        static_cast<void>(manager.DestroyExporter(exporter));
        return error;
    }
    std::string Import(int format, const char* name, YMoxScene& scene, YStreamOptionsMotion& options)
    {
        YMoxImporter* importer = readManager.CreateImporter();
        importer->SetFileFormat(format);
        const std::string path = dir.File(name);
        const bool read = importer->Initialize(path.c_str()) && importer->Import(&scene, &options);
        const std::string error = read ? "" : importer->GetLastErrorString();
        static_cast<void>(readManager.DestroyImporter(importer));
        return error;
    }

    moxtest::TempDir dir;
    YMoxObjectManager manager;
    moxsamples::DemoScene demo{manager, dir.Path()};
    YMoxNode* hips = nullptr;
    YMoxObjectManager readManager;
};

TEST_F(AmcRoundTripTest, KeepsTheWalkOfEveryJoint)
{
    auto written = WalkOptions();
    ASSERT_EQ(Export(eWriterAsf, "walk.asf", *written), "");
    ASSERT_EQ(Export(eWriterAmc, "walk.amc", *written), "");

    YMoxScene* scene = readManager.CreateScene();
    // One options object for both files: the ASF step leaves its skeleton
    // there, the AMC step takes the file's rate and span.
    auto read = YStreamOptionsMotion::Create();
    ASSERT_EQ(Import(eReaderAsf, "walk.asf", *scene, *read), "");
    ASSERT_EQ(Import(eReaderAmc, "walk.amc", *scene, *read), "");
    EXPECT_EQ(read->GetFrameRate(), kRate);
    EXPECT_EQ(read->GetFrameCount(), kFrames);
    const YTakeInfo* take = scene->GetTakeInfo("walk");
    ASSERT_NE(take, nullptr);
    EXPECT_STREQ(scene->GetCurrentTakeName().Buffer(), "walk");
    EXPECT_EQ(take->mLocalTimeStop, YTime(YTime::kTicksPerSecond * 4));

    YMoxNode* root = scene->GetRootNode()->FindChild("root");
    ASSERT_NE(root, nullptr);
    moxtest::MotionCompareSettings settings;
    settings.firstFrame = 0;
    settings.lastFrame = kFrames - 1;
    // Values are printed with six digits: lengths in inches, angles in
    // degrees.
    settings.translationTolerance = 1e-3;
    settings.rotationTolerance = 1e-3;
    settings.ignoreEndSites = true;
    // The node the skeleton starts from comes back as the ASF root.
    settings.expected = {"Joint Hips:", "Joint root: not expected", "expected \"Hips\""};
    EXPECT_EQ(moxtest::CompareSkeletons(*hips, *root, settings), std::vector<std::string>());
}

TEST_F(AmcRoundTripTest, NumbersASecondTakeOfTheSameFileOnTheSameSkeleton)
{
    auto written = WalkOptions();
    ASSERT_EQ(Export(eWriterAsf, "walk.asf", *written), "");
    ASSERT_EQ(Export(eWriterAmc, "walk.amc", *written), "");
    YMoxScene* scene = readManager.CreateScene();
    auto read = YStreamOptionsMotion::Create();
    ASSERT_EQ(Import(eReaderAsf, "walk.asf", *scene, *read), "");
    ASSERT_EQ(Import(eReaderAmc, "walk.amc", *scene, *read), "");
    ASSERT_EQ(Import(eReaderAmc, "walk.amc", *scene, *read), "");
    EXPECT_NE(scene->GetTakeInfo("walk"), nullptr);
    EXPECT_NE(scene->GetTakeInfo("walk 1"), nullptr);
    EXPECT_STREQ(scene->GetCurrentTakeName().Buffer(), "walk 1");
    // One skeleton, its three limbs once each.
    ASSERT_EQ(scene->GetRootNode()->GetChildCount(), 1);
    EXPECT_EQ(scene->GetRootNode()->GetChild(0)->GetChildCount(), 3);

}

} // namespace
