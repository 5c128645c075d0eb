#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fileio/YMoxFormatRegistry.h"
#include "formats/motion/BrdTestSupport.h"
#include "samples/MarkerCapture.h"
#include "samples/MarkerFiles.h"
#include "samples/SceneCompare.h"
#include "scene/YMoxObjectManager.h"
#include "support/MarkerCompare.h"
#include "support/TempDir.h"

using moxsamples::JoinDifferences;
using moxsamples::MarkerCapture;

namespace {

constexpr int kMarkers = 40;

// The capture of the marker round trips with rotations, its markers named
// "0" .. "39": the file keeps no names, and the reader names sensor j
// "Marker<j>", which the comparison strips to j.
moxsamples::MarkerCaptureSettings CaptureSettings()
{
    moxsamples::MarkerCaptureSettings settings;
    settings.rotations = true;
    for (int j = 0; j < kMarkers; ++j)
        settings.names.push_back(std::to_string(j));
    return settings;
}

class YBrdRoundTripTest : public ::testing::Test {
protected:
    moxtest::MarkerCompareSettings CompareSettings() const
    {
        moxtest::MarkerCompareSettings settings;
        settings.frameRate = capture.GetFrameRate();
        settings.firstFrame = 0;
        settings.lastFrame = capture.GetFrameCount() - 1;
        settings.compareRotation = true;
        settings.ignorePrefix = "Marker";
        return settings;
    }

    moxtest::TempDir dir;
    std::string path = dir.File("capture.brd");
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    MarkerCapture capture{manager, *scene, CaptureSettings()};
    YMoxObjectManager readManager;
    YMoxScene* read = readManager.CreateScene();
};

// Through the registry with the writer's own options, which write gaps as
// valid data: every position and orientation comes back at 120 frames per
// second from 0, and the occlusion does not (an occluded frame has its row
// like any other).
TEST_F(YBrdRoundTripTest, ACaptureReadsBackButForItsOcclusion)
{
    ASSERT_EQ(moxsamples::WriteMarkerFile(manager, *scene, eWriterBrd, path, YTime(0), capture.GetFrameCount(),
                                          capture.GetFrameRate()),
              "");
    std::unique_ptr<YStreamOptionsMotion> options;
    ASSERT_EQ(moxsamples::ReadMarkerFile(readManager, *read, eReaderBrd, path, &options), "");
    EXPECT_EQ(options->GetFrameCount(), capture.GetFrameCount());
    EXPECT_EQ(options->GetTimeMode(), YTime::eFrames120);
    EXPECT_EQ(options->GetStartTime(), YTime(0));

    std::vector<std::string> differences = moxtest::CompareMarkers(*scene, *read, CompareSettings());
    int occlusions = 0;
    for (int j = 0; j < kMarkers; ++j)
        occlusions += capture.GetOccludedFrameCount(j) > 0;
    int occlusionLines = 0;
    for (const std::string& line : differences)
        occlusionLines += line.find(": occlusion") != std::string::npos;
    EXPECT_EQ(occlusionLines, occlusions) << JoinDifferences(differences);
    EXPECT_EQ(differences.size(), static_cast<size_t>(occlusionLines)) << JoinDifferences(differences);
}

// Gaps left out (ExportGapsAsValidData 0): the occluded frames come back
// occluded too.
TEST_F(YBrdRoundTripTest, ACaptureWithoutItsGapsReadsBackWhole)
{
    YMoxWriterBrd writer(&manager);
    std::unique_ptr<YStreamOptionsMotion> options =
        brdtest::WriteOptions(writer, capture.GetFrameCount(), capture.GetFrameRate());
    options->SetOption(YStreamOptionsMotion::eExportGapsAsValidData, 0);
    ASSERT_TRUE(brdtest::WriteBrd(writer, scene, options.get(), path)) << writer.GetLastErrorString();
    YMoxReaderBrd reader(&readManager);
    ASSERT_TRUE(brdtest::ReadBrd(reader, read, path)) << reader.GetLastErrorString();
    const std::vector<std::string> differences = moxtest::CompareMarkers(*scene, *read, CompareSettings());
    EXPECT_TRUE(differences.empty()) << JoinDifferences(differences);
}

} // namespace
