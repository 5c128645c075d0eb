#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <charconv>
#include <sstream>
#include <string>
#include <vector>

#include "formats/motion/HtrTestSupport.h"
#include "samples/DemoScene.h"
#include "samples/SceneCompare.h"
#include "support/FileBytes.h"
#include "support/MotionCompare.h"
#include "support/TempDir.h"

using moxsamples::JoinDifferences;

namespace {

// The demo's walk: 4 seconds at 30 frames per second.
constexpr int kWalkFrames = 121;

// The demo's skeleton made the scene's only chain: everything else below
// the root is taken off it (the manager keeps it), Hips selected, the
// "Walk" take current.
YMoxNode* WalkingSkeleton(YMoxScene* scene)
{
    YMoxNode* root = scene->GetRootNode();
    YMoxNode* hips = root->FindChild("Hips", false);
    for (int i = root->GetChildCount() - 1; i >= 0; --i)
        if (root->GetChild(i) != hips)
            root->RemoveChild(root->GetChild(i));
    if (!hips || !scene->SetCurrentTake("Walk"))
        return nullptr;
    hips->SetSelected(true);
    return hips;
}

// The tokens (blank-separated) of two texts that differ: words that are
// not equal, numbers further apart than 1e-4 plus one unit of their sixth
// digit; one line per token, with its line number.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> DifferingTokens(const std::string& expected, const std::string& actual)
{
    std::vector<std::string> differences;
    const std::vector<std::string> a = Lines(expected);
    const std::vector<std::string> b = Lines(actual);
    for (size_t line = 0; line < std::max(a.size(), b.size()); ++line) {
        std::istringstream wordsA(line < a.size() ? a[line] : "");
        std::istringstream wordsB(line < b.size() ? b[line] : "");
        std::string x;
        std::string y;
        for (;;) {
            x.clear();
            y.clear();
            const bool moreA = static_cast<bool>(wordsA >> x);
            const bool moreB = static_cast<bool>(wordsB >> y);
            if (!moreA && !moreB)
                break;
            // In the "C" locale whatever the test program's.
            double u = 0.0;
            double v = 0.0;
            const auto readX = std::from_chars(x.data(), x.data() + x.size(), u);
            const auto readY = std::from_chars(y.data(), y.data() + y.size(), v);
            const bool numbers = moreA && moreB && readX.ec == std::errc() && readY.ec == std::errc() &&
                                 readX.ptr == x.data() + x.size() && readY.ptr == y.data() + y.size();
            const bool same = numbers ? std::fabs(u - v) <= 1e-4 + 1e-5 * std::fabs(u) : x == y;
            if (!same)
                differences.push_back("line " + std::to_string(line + 1) + ": " + (moreA ? x : "-") + " != " +
                                      (moreB ? y : "-"));
        }
    }
    return differences;
}

class YHtrRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        demo.Build();
        hips = WalkingSkeleton(demo.GetScene());
        ASSERT_NE(hips, nullptr);
        readScene = readManager.CreateScene();
    }

    moxtest::TempDir dir;
    YMoxObjectManager manager;
    moxsamples::DemoScene demo{manager, dir.Path()};
    YMoxNode* hips = nullptr;
    YMoxObjectManager readManager;
    YMoxScene* readScene = nullptr;
    std::string path = dir.File("walk.htr");
};

// What a skeleton written as HTR and read back keeps and changes:
// - every joint's local motion at every frame, scaling aside (the file
//   holds none: every scaling key reads back 1);
// - the joints' default transforms read back as the file's base
//   positions, the pose whose bones lie along each segment's Y axis, so
//   the default pose differs while every frame's pose is the same;
// - every leaf joint gets an end node "<leaf>_End" along its bone;
// - the skeleton hangs below "HTR:reference" (option
//   eImportCreateReferenceNode, which the file's options set to 1), and the
//   take is named after the file ("walk");
// - lengths go through millimetres and values through six significant
//   digits ("%g"): 1e-3 cm and 1e-3 degrees cover that for the demo.
TEST_F(YHtrRoundTripTest, TheWalkReadsBackJointByJointAndFrameByFrame)
{
    ASSERT_TRUE(htrtest::WriteHtr(manager, demo.GetScene(), hips, path, kWalkFrames));
    YMoxReaderHtr reader(&readManager);
    std::unique_ptr<YStreamOptionsMotion> options;
    ASSERT_TRUE(htrtest::ReadHtr(reader, readScene, path, &options)) << reader.GetLastErrorString();
    EXPECT_EQ(options->GetFrameCount(), kWalkFrames);
    EXPECT_EQ(options->GetTimeMode(), YTime::eFrames30);
    EXPECT_STREQ(readScene->GetCurrentTakeName().Buffer(), "walk");

    YMoxNode* reference = readScene->GetRootNode()->FindChild(YMoxReaderHtr::kReferenceNodeName, false);
    ASSERT_NE(reference, nullptr);
    YMoxNode* readHips = reference->FindChild("Hips", false);
    ASSERT_NE(readHips, nullptr);

    moxtest::MotionCompareSettings settings;
    settings.firstFrame = 0;
    settings.lastFrame = kWalkFrames - 1;
    settings.ignoreEndSites = true;
    const std::vector<std::string> differences = moxtest::CompareSkeletons(*hips, *readHips, settings);
    EXPECT_TRUE(differences.empty()) << JoinDifferences(differences);
}

TEST_F(YHtrRoundTripTest, WritingWhatWasReadGivesTheSameFile)
{
    ASSERT_TRUE(htrtest::WriteHtr(manager, demo.GetScene(), hips, path, kWalkFrames));
    YMoxReaderHtr reader(&readManager);
    // Without the reference node the skeleton is the scene's only chain.
    ASSERT_TRUE(htrtest::ReadHtr(reader, readScene, path, nullptr, 0)) << reader.GetLastErrorString();
    ASSERT_TRUE(reader.Close());
    YMoxNode* readHips = readScene->GetRootNode()->FindChild("Hips", false);
    ASSERT_NE(readHips, nullptr);
    const std::string again = dir.File("again.htr");
    ASSERT_TRUE(htrtest::WriteHtr(readManager, readScene, readHips, again, kWalkFrames));
    // The end nodes the reader made are end sites: no segment of their own.
    // Values come back to their six written digits (the keys are floats
    // and the frames are measured again from what was read).
    const std::vector<std::string> differences = DifferingTokens(moxtest::ReadAll(path), moxtest::ReadAll(again));
    EXPECT_TRUE(differences.empty()) << JoinDifferences(differences);
}

} // namespace
