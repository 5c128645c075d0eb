// Marker captures written by each marker writer and read back by the
// reader of the same format, compared marker by marker.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/MarkerWriterTestSupport.h"
#include "samples/MarkerCapture.h"
#include "samples/MarkerFiles.h"
#include "samples/SceneCompare.h"
#include "support/MarkerCompare.h"
#include "support/TempDir.h"

namespace {

using moxsamples::JoinDifferences;
using moxsamples::MarkerCapture;
using moxsamples::MarkerCaptureSettings;
using moxtest::CompareMarkers;
using moxtest::MarkerCompareSettings;

// A format's round trip and what it is known to lose.
struct Format {
    const char* what;
    int writer;
    int reader;
    const char* file;
    // ExportC3DRealFormat for the write; -1 keeps the writer's default.
    int realFormat;
    // Largest position difference, cm: the integer C3D form keeps units of
    // 0.1449 mm, TRC five decimals of a millimetre.
    double tolerance;
    // MCD/AOA keep neither names (markers come back "Marker1", ...), nor
    // occlusion (an occluded point is written with its position), nor the
    // start time (frames come back from time 0).
    bool keepsNamesAndGaps;
};

void PrintTo(const Format& format, std::ostream* out) { *out << format.what; }

const Format kFormats[] = {
    {"C3D float", eWriterC3d, eReaderC3d, "capture.c3d", -1, 1e-3, true},
    {"C3D integer", eWriterC3d, eReaderC3d, "capture.c3d", 0, 0.0146, true},
    {"TRC", eWriterTrc, eReaderTrc, "capture.trc", -1, 1e-3, true},
    {"MCD", eWriterMcd, eReaderMcd, "capture.mcd", -1, 1e-3, false},
    {"AOA", eWriterAoa, eReaderAoa, "capture.aoa", -1, 1e-3, false},
};

constexpr double kCaptureRate = 120.0;

// Writes the scene's selected nodes with the format's writer and its
// defaults (ExportC3DRealFormat as the format asks); "" or why not.
std::string Write(YMoxObjectManager& manager, YMoxScene& scene, const Format& format, const std::string& path,
                  YTime start, int frames)
{
    return moxsamples::WriteMarkerFile(manager, scene, format.writer, path, start, frames, kCaptureRate,
                                       [&format](YStreamOptionsMotion& options) {
                                           if (format.realFormat >= 0)
                                               options.SetOption(YStreamOptionsMotion::eExportC3DRealFormat,
                                                                 format.realFormat);
                                       });
}

// The frames first .. first + frames - 1 at the capture's rate.
MarkerCompareSettings CompareSettings(const Format& format, int first, int frames)
{
    MarkerCompareSettings settings;
    settings.frameRate = kCaptureRate;
    settings.firstFrame = first;
    settings.lastFrame = first + frames - 1;
    settings.translationTolerance = format.tolerance;
    settings.compareOcclusion = format.keepsNamesAndGaps;
    // What an MCD/AOA file cannot mark occluded it keeps in place.
    settings.compareOccludedPositions = !format.keepsNamesAndGaps;
    return settings;
}

// Names the MCD/AOA readers give back.
std::vector<std::string> NumberedNames(int count)
{
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back("Marker" + std::to_string(i));
    return names;
}

class YMarkerRoundTrip : public ::testing::TestWithParam<Format> {
protected:
    moxtest::TempDir dir;
};

INSTANTIATE_TEST_SUITE_P(Formats, YMarkerRoundTrip, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<Format>& info) {
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

TEST_P(YMarkerRoundTrip, AFortyMarkerCaptureComesBackWithItsPositionsGapsAndStart)
{
    const Format& format = GetParam();
    MarkerCaptureSettings settings;
    if (format.keepsNamesAndGaps)
        settings.firstFrame = 240; // 2 s
    else
        settings.names = NumberedNames(settings.markerCount);
    YMoxObjectManager manager;
    YMoxScene* written = manager.CreateScene();
    const MarkerCapture capture(manager, *written, settings);
    const std::string path = dir.File(format.file);
    ASSERT_EQ(Write(manager, *written, format, path, capture.GetStartTime(), capture.GetFrameCount()), "");

    YMoxScene* read = manager.CreateScene();
    std::unique_ptr<YStreamOptionsMotion> options;
    ASSERT_EQ(moxsamples::ReadMarkerFile(manager, *read, format.reader, path, &options), "");
    EXPECT_EQ(options->GetFrameCount(), capture.GetFrameCount());
    EXPECT_NEAR(options->GetFrameRate(), kCaptureRate, 1e-6);
    EXPECT_EQ(options->GetStartTime(), capture.GetStartTime());
    EXPECT_EQ(moxtest::FindMarkerNodes(*read).size(), static_cast<size_t>(capture.GetMarkerCount()));
    const std::vector<std::string> differences = CompareMarkers(
        *written, *read, CompareSettings(format, settings.firstFrame, capture.GetFrameCount()));
    EXPECT_TRUE(differences.empty()) << JoinDifferences(differences);
}

TEST_P(YMarkerRoundTrip, ASingleSelectedMarkerUnderTheRootKeepsItsMotion)
{
    // The marker is its scene's chain node, the node positions are measured
    // from: itself measured from the root, it keeps its motion.
    const Format& format = GetParam();
    YMoxObjectManager manager;
    YMoxScene* written = manager.CreateScene();
    YMoxNode* solo =
        markerwritertest::AddMarker(manager, written->GetRootNode(), "Marker1", YVector4(10.0, 20.0, 30.0, 0.0));
    ASSERT_TRUE(markerwritertest::SelectTake(written));
    markerwritertest::KeyFrames(solo, &YMoxTakeNode::GetTranslationX, {10.0f, 12.0f, 15.0f, 19.0f});
    markerwritertest::KeyFrames(solo, &YMoxTakeNode::GetTranslationY, {20.0f, -20.0f, 20.0f, -20.0f});
    const std::string path = dir.File(format.file);
    ASSERT_EQ(Write(manager, *written, format, path, YTime(0), 4), "");

    YMoxScene* read = manager.CreateScene();
    ASSERT_EQ(moxsamples::ReadMarkerFile(manager, *read, format.reader, path), "");
    // The keys lie a 30th of a second apart; the file holds the first four
    // frames at 120 frames per second, which the comparison samples.
    const std::vector<std::string> differences = CompareMarkers(*written, *read, CompareSettings(format, 0, 4));
    EXPECT_TRUE(differences.empty()) << JoinDifferences(differences);
}

} // namespace
