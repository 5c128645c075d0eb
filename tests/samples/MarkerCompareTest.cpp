/*
 * Tests for the comparison of two marker scenes, which returns one text line per difference. Two
 * identical captures are built, the actual one is altered through its curves, names or parent, and
 * the returned lines are checked. An empty list means equal, and a marker whose motion differs at
 * many frames still gives a single line for that channel. The settings are then widened or
 * narrowed to show which of them hides or reveals the same change.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation/YFCurve.h"
#include "kernel/YVector.h"
#include "samples/MarkerCapture.h"
#include "samples/SceneCompare.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"
#include "support/MarkerCompare.h"

namespace {

using moxsamples::JoinDifferences;
using moxsamples::MarkerCapture;
using moxsamples::MarkerCaptureSettings;
using moxtest::CompareMarkers;
using moxtest::MarkerCompareSettings;

// Eight markers over 120 frames keep the many comparisons quick. Rotations are keyed because one
// test turns a marker and needs a key to change.
MarkerCaptureSettings Small()
{
    MarkerCaptureSettings settings;
    settings.markerCount = 8;
    settings.frameCount = 120;
    settings.rotations = true;
    return settings;
}

// Two captures built alike, each in a manager of its own.
class MarkerCompareTest : public ::testing::Test {
protected:
    // The default argument lets Google Test construct the fixture without arguments, while a
    // derived fixture can pass other settings. The captures fill the two scenes, which exist by
    // then because they are declared before them.
    explicit MarkerCompareTest(const MarkerCaptureSettings& settings = Small())
        : expected(expectedManager, *expectedScene, settings), actual(actualManager, *actualScene, settings)
    {
    }
    YMoxScene& ExpectedScene() { return *expectedScene; }
    YMoxScene& ActualScene() { return *actualScene; }
    YMoxTakeNode& ActualTake(int marker) { return *actual.GetMarkers()[static_cast<size_t>(marker)]->GetCurrentTakeNode(); }
    std::vector<std::string> Differences(const MarkerCompareSettings& settings = MarkerCompareSettings())
    {
        return CompareMarkers(ExpectedScene(), ActualScene(), settings);
    }

    YMoxObjectManager expectedManager;
    YMoxObjectManager actualManager;
    // Declaration order matters from here on: managers first, then the scenes they create, then
    // the captures built into those scenes.
    YMoxScene* expectedScene = expectedManager.CreateScene(); // the managers'
    YMoxScene* actualScene = actualManager.CreateScene();
    MarkerCapture expected;
    MarkerCapture actual;
};

// Same fixture with the capture's default settings, the full number of markers and frames; only
// the test for equality pays for that size.
class MarkerCompareFullTest : public MarkerCompareTest {
protected:
    MarkerCompareFullTest() : MarkerCompareTest(MarkerCaptureSettings()) {}
};

TEST_F(MarkerCompareFullTest, ACaptureEqualsItself)
{
    const std::vector<std::string> differences = Differences();
    EXPECT_TRUE(differences.empty()) << JoinDifferences(differences);
}

TEST_F(MarkerCompareTest, RotationsOccludedPositionsAndTheWholeRangeCompareWhenAsked)
{
    MarkerCompareSettings settings;
    settings.compareRotation = true;
    settings.compareOccludedPositions = true;
    const std::vector<std::string> differences = Differences(settings);
    EXPECT_TRUE(differences.empty()) << JoinDifferences(differences);
    // The nodes' own list compares alike.
    EXPECT_TRUE(CompareMarkers(expected.GetMarkers(), actual.GetMarkers(), settings).empty());
}

TEST_F(MarkerCompareTest, AMovedKeyIsOneDifference)
{
    // Index 5 is the marker named M06, as numbering starts at 1.
    YFCurve* x = ActualTake(5).GetTranslationX();
    ASSERT_EQ(x->KeyGetCount(), 120);
    // Occluded positions are not compared by default, so the key to be moved must lie in a frame
    // where the marker is seen; otherwise the test would find nothing.
    ASSERT_FALSE(expected.IsOccluded(5, 50));
    x->KeySetValue(50, x->KeyGetValue(50) + 2.0f);
    const std::vector<std::string> differences = Differences();
    ASSERT_EQ(differences.size(), 1u) << JoinDifferences(differences);
    // Only the start of the line is checked. The frame number stays open because a moved key may
    // also bend the curve at the frames beside it.
    EXPECT_EQ(differences[0].rfind("Marker M06: translation at frame ", 0), 0u) << differences[0];

    MarkerCompareSettings settings;
    // The key moved by 2.0, so a tolerance of 2.5 covers it.
    settings.translationTolerance = 2.5;
    EXPECT_TRUE(Differences(settings).empty());
    // Back to a tight tolerance, so that the next comparison is empty only because of the expected
    // text, which matches the start of the reported line.
    settings.translationTolerance = 1e-3;
    settings.expected = {"Marker M06: translation"};
    EXPECT_TRUE(Differences(settings).empty());
    // An empty expected text expects nothing.
    settings.expected = {""};
    EXPECT_EQ(Differences(settings).size(), 1u);
}

TEST_F(MarkerCompareTest, AFlippedOcclusionIsOneDifference)
{
    // The first run of marker 1 seen on the actual side: its frames'
    // positions are now compared on one side only, and still not reported.
    YFCurve* occlusion = ActualTake(0).GetOcclusion();
    // Key 0 is the seen state at the start and key 1 switches the first run on; the two checks
    // make sure of that before the key is turned off.
    ASSERT_GE(occlusion->KeyGetCount(), 3);
    ASSERT_EQ(occlusion->KeyGetValue(1), 1.0f);
    occlusion->KeySetValue(1, 0.0f);
    const std::vector<std::string> differences = Differences();
    ASSERT_EQ(differences.size(), 1u) << JoinDifferences(differences);
    EXPECT_EQ(differences[0].rfind("Marker M01: occlusion at frame ", 0), 0u) << differences[0];
    EXPECT_NE(differences[0].find("expected occluded, got seen"), std::string::npos) << differences[0];

    MarkerCompareSettings settings;
    // With occlusion left out the scenes count as equal: the flipped frames are still occluded on
    // the expected side, which keeps their positions out as well.
    settings.compareOcclusion = false;
    EXPECT_TRUE(Differences(settings).empty());
}

TEST_F(MarkerCompareTest, OccludedPositionsAndRotationsCountOnlyWhenAsked)
{
    // Marker 1's first occluded frame moved, and marker 2 turned.
    int occludedFrame = 0;
    // Ends because marker 1 has occluded runs. The frame found doubles as a key index below, since
    // there is one key per frame starting at frame 0.
    while (!expected.IsOccluded(0, occludedFrame))
        ++occludedFrame;
    YFCurve* y = ActualTake(0).GetTranslationY();
    y->KeySetValue(occludedFrame, y->KeyGetValue(occludedFrame) + 10.0f);
    YFCurve* turn = ActualTake(1).GetRotationZ();
    turn->KeySetValue(30, turn->KeyGetValue(30) + 10.0f);
    // Both changes are present but neither is compared by default, so the list stays empty until
    // the settings ask for them.
    EXPECT_TRUE(Differences().empty()) << JoinDifferences(Differences());

    MarkerCompareSettings settings;
    settings.compareOccludedPositions = true;
    settings.compareRotation = true;
    const std::vector<std::string> differences = Differences(settings);
    ASSERT_EQ(differences.size(), 2u) << JoinDifferences(differences);
    // The space after the number closes it, so that frame 12, say, would not also match a line
    // about frame 120.
    EXPECT_EQ(differences[0].rfind("Marker M01: translation at frame " + std::to_string(occludedFrame) + " ", 0), 0u)
        << differences[0];
    EXPECT_EQ(differences[1].rfind("Marker M02: rotation at frame ", 0), 0u) << differences[1];
}

TEST_F(MarkerCompareTest, ComparesGlobalPositionsWhateverTheParent)
{
    // Under a parent named as a reader names it, the capture still matches;
    // moving that parent moves every marker.
    actual.GetParent()->SetName("C3D:optical");
    EXPECT_TRUE(Differences().empty()) << JoinDifferences(Differences());
    actual.GetParent()->SetLclTranslation(YVector4(0, 0, 5, 0));
    const std::vector<std::string> differences = Differences();
    // One line for each of the eight markers, starting at frame 0: the parent's shift is constant
    // in time and reaches the markers through their global positions, though none of their own
    // keys changed.
    ASSERT_EQ(differences.size(), 8u) << JoinDifferences(differences);
    for (const std::string& line : differences)
        EXPECT_NE(line.find(": translation at frame 0 "), std::string::npos) << line;
}

TEST_F(MarkerCompareTest, ReportsMissingAndUnexpectedMarkersAndIgnoresAPrefix)
{
    actual.GetMarkers()[2]->SetName("M03b");
    MarkerCompareSettings settings;
    // Names are what counts here, so four frames of motion are enough.
    settings.lastFrame = 3;
    // A renamed marker is not paired by its place in the list; it gives two lines, the missing
    // name first and then the unexpected one.
    EXPECT_EQ(Differences(settings), (std::vector<std::string>{"Marker M03: missing", "Marker M03b: not expected"}));

    actual.GetMarkers()[2]->SetName("M03");
    for (YMoxNode* marker : actual.GetMarkers())
        marker->SetName(("Actor1:" + std::string(marker->GetNameWithoutPrefix().Buffer())).c_str());
    // No name matches any more: 8 missing and 8 unexpected make 16 lines.
    EXPECT_EQ(Differences(settings).size(), 16u);
    settings.ignorePrefix = "Actor1:";
    EXPECT_TRUE(Differences(settings).empty()) << JoinDifferences(Differences(settings));
}

TEST_F(MarkerCompareTest, AKeyAtAWildTimeCutsTheRange)
{
    YFCurve* x = ActualTake(3).GetTranslationX();
    // At 120 frames per second, 100000 seconds would mean 12 million frames to evaluate for each
    // marker; the limit below keeps the comparison finite.
    x->KeyAppend(YTime(YTime::kTicksPerSecond * 100000), 0.0f);
    MarkerCompareSettings settings;
    settings.maxFrames = 500;
    const std::vector<std::string> differences = Differences(settings);
    ASSERT_EQ(differences.size(), 2u) << JoinDifferences(differences);
    // The cut is reported as a line of its own, ahead of the markers, so a shortened comparison
    // cannot pass for a complete one.
    EXPECT_EQ(differences[0], "Keys span 500 frames or more: compared from frame 0 to 499");
    // The late key also changes how this curve runs on after its former last key at frame 119, and
    // that lies within the 500 frames compared.
    EXPECT_EQ(differences[1].rfind("Marker M04: translation at frame ", 0), 0u) << differences[1];
}

} // namespace
