/*
 * Tests for the comparison of two skeletons' motion, which returns one text line per difference.
 * Two demo characters are built alike and the actual one is changed: a key, a name, a parent or
 * the length of a curve. Joints are matched by name, and a channel that differs at several frames
 * is summed up in one line with its first frame and a count. The tests also make sure that values
 * which are easily missed, such as a NaN or keys past the expected end, are still reported.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation/YFCurve.h"
#include "kernel/YTime.h"
#include "samples/DemoScene.h"
#include "samples/SceneCompare.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"
#include "support/MotionCompare.h"
#include "support/TempDir.h"

namespace {

using moxsamples::JoinDifferences;
using moxtest::CompareSkeletons;
using moxtest::MotionCompareSettings;

// Two demo scenes built alike, each in a manager of its own.
class MotionCompareTest : public ::testing::Test {
protected:
    // Runs before each test body, so the accessors below find finished scenes.
    void SetUp() override
    {
        expectedDemo.Build();
        actualDemo.Build();
    }
    YMoxScene& Expected() { return *expectedDemo.GetScene(); }
    YMoxScene& Actual() { return *actualDemo.GetScene(); }
    // Dereferences the search result at once, so the name must exist at the time of the call.
    // After a rename, the joint can only be found under its new name.
    YMoxNode& Joint(YMoxScene& scene, const char* name) { return *scene.GetRootNode()->FindChild(name); }

    // Both demos share this directory. It is declared before them, as are the managers, so all of
    // these outlive the demos when the fixture is destroyed.
    moxtest::TempDir dir;
    YMoxObjectManager expectedManager;
    YMoxObjectManager actualManager;
    moxsamples::DemoScene expectedDemo{expectedManager, dir.Path()};
    moxsamples::DemoScene actualDemo{actualManager, dir.Path()};
};

TEST_F(MotionCompareTest, TheWalkEqualsItself)
{
    MotionCompareSettings settings;
    // Asked for explicitly, so that the scaling channels take part in the check for equality too.
    settings.compareScaling = true;
    const std::vector<std::string> differences = CompareSkeletons(Expected(), Actual(), settings);
    EXPECT_TRUE(differences.empty()) << JoinDifferences(differences);
    const std::vector<std::string> fromNodes =
        CompareSkeletons(Joint(Expected(), "Hips"), Joint(Actual(), "Hips"), settings);
    EXPECT_TRUE(fromNodes.empty()) << JoinDifferences(fromNodes);
}

TEST_F(MotionCompareTest, OneChangedKeyIsOneDifference)
{
    YFCurve* swing = Joint(Actual(), "LeftLeg").GetCurrentTakeNode()->GetRotationX();
    ASSERT_NE(swing, nullptr);
    // Key 4 has to exist before it is changed below.
    ASSERT_GT(swing->KeyGetCount(), 4);
    swing->KeySetValue(4, swing->KeyGetValue(4) + 5.0f);
    const std::vector<std::string> differences = CompareSkeletons(Expected(), Actual());
    ASSERT_EQ(differences.size(), 1u) << JoinDifferences(differences);
    EXPECT_EQ(differences[0].rfind("Joint LeftLeg: rotation at frame ", 0), 0u) << differences[0];

    MotionCompareSettings settings;
    // The key moved by 5 degrees, so a tolerance of 6 covers it.
    settings.rotationTolerance = 6.0;
    EXPECT_TRUE(CompareSkeletons(Expected(), Actual(), settings).empty());
    // Tight again, so that the expected text alone accounts for the empty list.
    settings.rotationTolerance = 1e-3;
    settings.expected = {"Joint LeftLeg: rotation"};
    EXPECT_TRUE(CompareSkeletons(Expected(), Actual(), settings).empty());
}

TEST_F(MotionCompareTest, NothingHidesADifference)
{
    // A value that is no number differs from every value.
    YFCurve* lift = Joint(Actual(), "Hips").GetCurrentTakeNode()->GetTranslationY();
    ASSERT_NE(lift, nullptr);
    ASSERT_GT(lift->KeyGetCount(), 0);
    // Comparisons with a NaN are false, so a plain test for "difference above tolerance" would let
    // this value through unnoticed.
    lift->KeySetValue(0, std::nanf(""));
    std::vector<std::string> differences = CompareSkeletons(Expected(), Actual());
    ASSERT_EQ(differences.size(), 1u) << JoinDifferences(differences);
    EXPECT_EQ(differences[0].rfind("Joint Hips: translation at frame ", 0), 0u) << differences[0];
    // An empty expected text expects nothing.
    MotionCompareSettings settings;
    settings.expected = {""};
    EXPECT_EQ(CompareSkeletons(Expected(), Actual(), settings).size(), 1u);

    // A key the actual side has past the expected side's last frame.
    YFCurve* swing = Joint(Actual(), "RightLeg").GetCurrentTakeNode()->GetRotationX();
    ASSERT_NE(swing, nullptr);
    const int last = swing->KeyGetCount() - 1;
    ASSERT_GE(last, 0);
    // One second later and 30 degrees further: this lies beyond the last frame the expected side
    // has keys for, so a range taken from that side alone would miss it.
    swing->KeyAppend(swing->KeyGetTime(last) + YTime(YTime::kTicksPerSecond), swing->KeyGetValue(last) + 30.0f);
    differences = CompareSkeletons(Expected(), Actual());
    // The NaN on the hips is still there, which makes two lines together with the leg.
    ASSERT_EQ(differences.size(), 2u) << JoinDifferences(differences);
    const std::string prefix = "Joint RightLeg: rotation at frame ";
    // Picks the leg's line wherever it stands, so the order of the two joints does not matter.
    const std::string& beyond = differences[differences[0].rfind(prefix, 0) == 0 ? 0 : 1];
    ASSERT_EQ(beyond.rfind(prefix, 0), 0u) << beyond;
    // The second after the last expected frame is compared too (the new
    // key's tangents may also touch a frame or two before it).
    const size_t count = beyond.rfind("; ");
    ASSERT_NE(count, std::string::npos) << beyond;
    // The number behind the last "; " counts the differing frames; skipping two characters lands
    // on its first digit, and stoi stops at the text after it.
    EXPECT_GE(std::stoi(beyond.substr(count + 2)), 30) << beyond;

    // A key at a wild time: the range is cut, and the cut reported.
    swing->KeyAppend(YTime(YTime::kTicksPerSecond * 100000), 0.0f);
    // Drops the empty text set above, leaving the frame limit as the only changed setting.
    settings.expected.clear();
    settings.maxFrames = 500;
    differences = CompareSkeletons(Expected(), Actual(), settings);
    ASSERT_FALSE(differences.empty());
    // The notice of the cut comes before the joints' lines, so it can be checked by its place.
    EXPECT_EQ(differences[0], "Keys span 500 frames or more: compared from frame 0 to 499");
}

TEST_F(MotionCompareTest, ReportsNamesParentsAndEndSites)
{
    // A renamed toe, and a hand moved under the other arm.
    Joint(Actual(), "LeftToeBase").SetName("LeftToe");
    YMoxNode& hand = Joint(Actual(), "RightHand");
    // AddChild takes the hand from its former parent, so the joint keeps its name and is reported
    // for its parent only, not as missing.
    ASSERT_TRUE(Joint(Actual(), "LeftForeArm").AddChild(&hand));
    MotionCompareSettings settings;
    // Structure is the subject here, so a single frame of motion will do.
    settings.lastFrame = 0;
    const std::vector<std::string> differences = CompareSkeletons(Expected(), Actual(), settings);
    // Compared as a whole, order included: changes of matched joints first, then missing names,
    // then unexpected ones.
    EXPECT_EQ(differences, (std::vector<std::string>{"Joint RightHand: parent \"LeftForeArm\", expected "
                                                     "\"RightForeArm\"",
                                                     "Joint LeftToeBase: missing", "Joint LeftToe: not expected"}))
        << JoinDifferences(differences);
    // Leaves without a counterpart read as end sites.
    settings.ignoreEndSites = true;
    // Both toe names belong to leaves and drop out, so three lines become one: the hand's changed
    // parent, which is no matter of end sites.
    const std::vector<std::string> withoutEnds = CompareSkeletons(Expected(), Actual(), settings);
    EXPECT_EQ(withoutEnds.size(), 1u) << JoinDifferences(withoutEnds);
}

TEST_F(MotionCompareTest, IgnoresANamePrefix)
{
    // Only three joints get the prefix, so the comparison has to match prefixed and plain names
    // within one skeleton.
    for (const char* name : {"Hips", "Spine", "LeftHand"})
        Joint(Actual(), name).SetName((std::string("m_") + name).c_str());
    MotionCompareSettings settings;
    settings.lastFrame = 2;
    EXPECT_FALSE(CompareSkeletons(Expected(), Actual(), settings).empty());
    settings.ignorePrefix = "m_";
    const std::vector<std::string> differences = CompareSkeletons(Expected(), Actual(), settings);
    EXPECT_TRUE(differences.empty()) << JoinDifferences(differences);
}

} // namespace
