// The BVH reader: skeletons and keys from small worked files, frame times,
// the frame range, a real capture, and files nobody here wrote that must
// fail cleanly.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "animation/YFCurveSettings.h"
#include "formats/motion/BvhTestSupport.h"
#include "formats/motion/YBvhFormat.h"
#include "formats/motion/YMotionTextFile.h"
#include "kernel/YFileSystem.h"
#include "kernel/YMatrix.h"
#include "kernel/YTime.h"
#include "scene/YTakeInfo.h"
#include "support/HeapPeak.h"
#include "support/TempDir.h"

namespace {

using bvhtest::KeyValue;

// A root with six channels and a LeftFoot with three rotations and an end
// site; rows are appended to the header.
const std::string kHierarchy = "HIERARCHY\n"
                               "ROOT Hips\n"
                               "{\n"
                               "\tOFFSET 0 0 0\n"
                               "\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
                               "\tJOINT LeftFoot\n"
                               "\t{\n"
                               "\t\tOFFSET 1 -2 0.5\n"
                               "\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n"
                               "\t\tEnd Site\n"
                               "\t\t{\n"
                               "\t\t\tOFFSET 0 -1 2\n"
                               "\t\t}\n"
                               "\t}\n"
                               "}\n";

// The rows are appended verbatim, so they need their own line ends and may disagree with the count
// in "Frames:". Motion(8, ...) with three rows is how a test gets a file that stops early. The
// frame time is passed as text so that spellings such as ".0083333" or "inf" reach the reader as
// written.
std::string Motion(int frames, const char* frameTime, const std::string& rows)
{
    return "MOTION\nFrames: " + std::to_string(frames) + "\nFrame Time: " + frameTime + "\n" + rows;
}

// p turned by angle degrees about an axis (0 X, 1 Y, 2 Z), right-handed.
YMathVector3 Turn(const YMathVector3& p, int axis, double degrees)
{
    // The reference the reader's rotations are checked against, written out by hand so that it
    // shares no code with the matrices under test. Example: (1, 0, 0) about axis 2 by 90 degrees
    // has c = 0 and s = 1 and gives (0, 1, 0).
    const double a = degrees * M_PI / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    switch (axis) {
    case 0:
        return YMathVector3(p.x, c * p.y - s * p.z, s * p.y + c * p.z);
    case 1:
        return YMathVector3(c * p.x + s * p.z, p.y, -s * p.x + c * p.z);
    default:
        return YMathVector3(c * p.x - s * p.y, s * p.x + c * p.y, p.z);
    }
}

// The key reducer is off, so that every row read shows as a key.
class BvhReaderTest : public ::testing::Test {
protected:
    // The reducer is switched by a free function, so the setting outlasts the fixture. TearDown
    // turns it on again even when an ASSERT ends the test early, but it does not remember what the
    // setting was before.
    void SetUp() override { SetImportConstantKeyReducer(false); }
    void TearDown() override { SetImportConstantKeyReducer(true); }
    bvhtest::ReadResult ReadText(const std::string& text, const char* name = "walk.bvh")
    {
        // The name matters beyond the path, because the take is named after the file: "walk.bvh"
        // gives the take "walk".
        return bvhtest::ReadText(manager, scene, dir.File(name), text);
    }
    // Null when the scene has no such node. The take returned is the current one, which after a
    // read is the take that read made, so call this only after reading.
    YMoxTakeNode* Take(const char* node)
    {
        YMoxNode* found = bvhtest::Find(scene, node);
        return found ? found->GetCurrentTakeNode() : nullptr;
    }

    moxtest::TempDir dir;
    YMoxObjectManager manager;
    // Initialised from manager, so it must stay declared after it. The fixture never deletes the
    // scene itself.
    YMoxScene* scene = manager.CreateScene();
};

TEST_F(BvhReaderTest, BuildsTheSkeletonBelowTheReferenceNode)
{
    // A row lists the values in the order of the CHANNELS lines, joint after joint: 1 2 3 are the
    // position of Hips, 90 0 0 its Z, X and Y rotation, and 10 20 30 the Z, X and Y rotation of
    // LeftFoot.
    const auto result = ReadText(kHierarchy + Motion(1, "0.04", "1 2 3 90 0 0 10 20 30\n"));
    ASSERT_TRUE(result.read) << result.text;
    YMoxNode* reference = bvhtest::Find(scene, bvh::kReferenceNodeName);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->GetParent(), scene->GetRootNode());
    ASSERT_EQ(reference->GetChildCount(), 1);
    YMoxNode* hips = reference->GetChild(0);
    EXPECT_STREQ(hips->GetNameWithoutPrefix().Buffer(), "Hips");
    YMoxNode* foot = bvhtest::Find(scene, "LeftFoot");
    // An end site has no name in the file; it takes its joint's name with "_End" added.
    YMoxNode* end = bvhtest::Find(scene, "LeftFoot_End");
    ASSERT_NE(foot, nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(foot->GetParent(), hips);
    EXPECT_EQ(end->GetParent(), foot);
    // The root's offset is not its translation; the others' are.
    YVector4 t;
    EXPECT_EQ(foot->GetLclTranslation(t).y, -2.0);
    EXPECT_EQ(end->GetLclTranslation(t).z, 2.0);
    // The take is named after the file and made current.
    EXPECT_STREQ(foot->GetCurrentTakeNodeName(), "walk");
}

TEST_F(BvhReaderTest, KeysPositionsAndComposedRotations)
{
    const auto result = ReadText(kHierarchy + Motion(1, "0.04", "1 2 3 90 0 0 10 20 30\n"));
    ASSERT_TRUE(result.read) << result.text;
    YMoxTakeNode* hips = Take("Hips");
    ASSERT_NE(hips, nullptr);
    // Positions are compared exactly. Rotations get a tolerance, because the angles keyed are
    // worked out from the composed rotation and not copied from the row.
    EXPECT_EQ(KeyValue(hips->GetTranslationX(), 0), 1.0);
    EXPECT_EQ(KeyValue(hips->GetTranslationY(), 0), 2.0);
    EXPECT_EQ(KeyValue(hips->GetTranslationZ(), 0), 3.0);
    EXPECT_NEAR(KeyValue(hips->GetRotationX(), 0), 0.0, 1e-4);
    EXPECT_NEAR(KeyValue(hips->GetRotationY(), 0), 0.0, 1e-4);
    EXPECT_NEAR(KeyValue(hips->GetRotationZ(), 0), 90.0, 1e-4);
    // Zrotation Xrotation Yrotation 10 20 30: Y turns first, then X, then Z.
    YMoxTakeNode* foot = Take("LeftFoot");
    ASSERT_NE(foot, nullptr);
    YMathMatrix keyed;
    // The file's order of turns need not be that of the X, Y and Z curves, so the three keys
    // cannot be compared with 20, 30 and 10 one by one. What is compared is their effect: a
    // rotation is fully fixed by where it takes the three unit axes.
    MatrixSetRotation(keyed, KeyValue(foot->GetRotationX(), 0), KeyValue(foot->GetRotationY(), 0),
                      KeyValue(foot->GetRotationZ(), 0));
    for (const YMathVector3& p : {YMathVector3(1, 0, 0), YMathVector3(0, 1, 0), YMathVector3(0, 0, 1)}) {
        YMathVector3 got;
        MatrixRotateVector(got, keyed, p);
        // The innermost call turns first: 30 about Y, then 20 about X, then 10 about Z, the
        // reverse of the order in which the channels are written.
        const YMathVector3 want = Turn(Turn(Turn(p, 1, 30.0), 0, 20.0), 2, 10.0);
        EXPECT_NEAR(got.x, want.x, 1e-5);
        EXPECT_NEAR(got.y, want.y, 1e-5);
        EXPECT_NEAR(got.z, want.z, 1e-5);
    }
    // Three rotation channels: no translation keys.
    EXPECT_EQ(foot->GetTranslationX()->KeyGetCount(), 0);
}

// The joint here has position channels only. Its 4 5 6 must not become translation keys, while the
// rotation curves still get one key of zero for the one row.
TEST_F(BvhReaderTest, PositionOnlyJointGetsNoKeysButZeroRotations)
{
    const std::string text = "HIERARCHY\nROOT A\n{\nOFFSET 0 0 0\nCHANNELS 3 Xposition Yposition Zposition\n"
                             "End Site\n{\nOFFSET 0 1 0\n}\n}\n" +
                             Motion(1, "0.04", "4 5 6\n");
    const auto result = ReadText(text);
    ASSERT_TRUE(result.read) << result.text;
    YMoxTakeNode* a = Take("A");
    EXPECT_EQ(a->GetTranslationX()->KeyGetCount(), 0);
    ASSERT_EQ(a->GetRotationX()->KeyGetCount(), 1);
    EXPECT_EQ(KeyValue(a->GetRotationZ(), 0), 0.0);
}

// From 179 to -179 is a turn of 2 degrees, but as plain numbers it is a drop of 358. The second
// key must be -179 + 360 = 181, or a curve between the two keys would swing nearly a full turn
// backwards.
TEST_F(BvhReaderTest, UnrollsRotationsAcrossRows)
{
    const auto result = ReadText(kHierarchy + Motion(2, "0.04", "0 0 0 179 0 0 0 0 0\n0 0 0 -179 0 0 0 0 0\n"));
    ASSERT_TRUE(result.read) << result.text;
    YMoxTakeNode* hips = Take("Hips");
    EXPECT_NEAR(KeyValue(hips->GetRotationZ(), 0), 179.0, 1e-4);
    EXPECT_NEAR(KeyValue(hips->GetRotationZ(), 1), 181.0, 1e-4);
}

TEST_F(BvhReaderTest, ReadsAFileThatBeginsWithAByteOrderMark)
{
    // Two things are tolerated at once: the three bytes of the UTF-8 mark before "HIERARCHY", and
    // a carriage return before the line end of the row.
    const auto result = ReadText("\xEF\xBB\xBF" + kHierarchy + Motion(1, "0.04", "1 2 3 90 0 0 10 20 30\r\n"));
    ASSERT_TRUE(result.read) << result.text;
    EXPECT_NE(bvhtest::Find(scene, "LeftFoot_End"), nullptr);
}

TEST_F(BvhReaderTest, HangsTheSkeletonBelowTheRootWithoutReferenceNode)
{
    moxtest::WriteAll(dir.File("walk.bvh"), kHierarchy + Motion(1, "0.04", "1 2 3 90 0 0 10 20 30\n"));
    // The callback changes the options before the scene is read, which ReadText gives no way to
    // do; hence the file is written separately here. The result of SetOption is dropped on
    // purpose, as the checks below show whether it took effect.
    const auto result = bvhtest::Read(manager, scene, dir.File("walk.bvh"), [](YStreamOptionsMotion& options) {
        static_cast<void>(options.SetOption(YStreamOptionsMotion::eImportCreateReferenceNode, 0));
    });
    ASSERT_TRUE(result.read) << result.text;
    EXPECT_EQ(bvhtest::Find(scene, bvh::kReferenceNodeName), nullptr);
    EXPECT_EQ(bvhtest::Find(scene, "Hips")->GetParent(), scene->GetRootNode());
}

TEST_F(BvhReaderTest, EndSiteWithoutBracesPassesOverTheNextLine)
{
    // The joint's own "}" is taken as the end site's "{": the root's brace
    // then closes the joint, and the file's last brace the root.
    const std::string text = "HIERARCHY\nROOT A\n{\nOFFSET 0 0 0\nCHANNELS 0\nJOINT B\n{\nOFFSET 0 1 0\nCHANNELS 0\n"
                             "End Site\n}\n}\n}\n" +
                             Motion(0, "0.04", "");
    // A count of 0 with no rows is a complete motion part, so tests that care only about the
    // hierarchy can leave the rows out.
    const auto result = ReadText(text);
    ASSERT_TRUE(result.read) << result.text;
    YMoxNode* end = bvhtest::Find(scene, "B_End");
    ASSERT_NE(end, nullptr);
    // The line passed over was a brace and no OFFSET was read for the end site, so its translation
    // has to be zero, not the 0 1 0 of joint B above it.
    YVector4 t;
    end->GetLclTranslation(t);
    EXPECT_EQ(t.x, 0.0);
    EXPECT_EQ(t.y, 0.0);
    EXPECT_EQ(t.z, 0.0);
}

// Both end sites would be called A_End. Names made up by the reader are told apart with a number,
// starting at 2, whereas names the file itself repeats are refused, as the next test shows.
TEST_F(BvhReaderTest, TwoEndSitesUnderOneJointGetDistinctNames)
{
    const std::string text = "HIERARCHY\nROOT A\n{\nOFFSET 0 0 0\nCHANNELS 0\n"
                             "End Site\n{\nOFFSET 0 1 0\n}\nEnd Site\n{\nOFFSET 0 -1 0\n}\n}\n" +
                             Motion(0, "0.04", "");
    const auto result = ReadText(text);
    ASSERT_TRUE(result.read) << result.text;
    EXPECT_NE(bvhtest::Find(scene, "A_End"), nullptr);
    EXPECT_NE(bvhtest::Find(scene, "A_End2"), nullptr);
}

TEST_F(BvhReaderTest, RefusesJointNamesUsedTwice)
{
    const std::string text = "HIERARCHY\nROOT A\n{\nOFFSET 0 0 0\nCHANNELS 0\nJOINT B\n{\nOFFSET 0 1 0\nCHANNELS 0\n}\n"
                             "JOINT B\n{\nOFFSET 0 1 0\nCHANNELS 0\n}\n}\n" +
                             Motion(0, "0.04", "");
    const auto result = ReadText(text);
    EXPECT_FALSE(result.read);
    EXPECT_EQ(result.error, YMoxReader::eFileCorrupted);
    // The message gives the file's name without its folder, then the clashing name on an indented
    // line of its own, with the "Model::" prefix of nodes.
    EXPECT_NE(result.text.find("Duplicate names found in walk.bvh:\n    Model::B"), std::string::npos) << result.text;
}

// The message listing names that clash quotes the file: it is cut too.
size_t gShownLength = 0;
// A plain function has nowhere to keep state, so the length goes into a global. Null text counts
// as 0, and the answer passed in is handed back unchanged, so that recording does not alter what
// the reader does next.
int RecordShownLength(const char*, const char* text, const char*, const char*, const char*, int answer)
{
    gShownLength = text ? std::string(text).size() : 0;
    return answer;
}

TEST_F(BvhReaderTest, LongClashingNamesAreCutInTheMessageShown)
{
    const std::string name(2000, 'n');
    const std::string joint = "JOINT " + name + "\n{\nOFFSET 0 1 0\nCHANNELS 0\n}\n";
    moxtest::WriteAll(dir.File("walk.bvh"), "HIERARCHY\nROOT A\n{\nOFFSET 0 0 0\nCHANNELS 0\n" + joint + joint +
                                                "}\n" + Motion(0, "0.04", ""));
    // Cleared before the read, so that a length left by an earlier run in the same process cannot
    // satisfy the checks.
    gShownLength = 0;
    const auto result = bvhtest::Read(manager, scene, dir.File("walk.bvh"), [](YStreamOptionsMotion& options) {
        options.SetErrorCallback(RecordShownLength);
    });
    EXPECT_FALSE(result.read);
    EXPECT_EQ(result.error, YMoxReader::eFileCorrupted);
    // Without this check the upper bound would also hold if the callback had never been called.
    EXPECT_GT(gShownLength, 0u);
    EXPECT_LE(gShownLength, static_cast<size_t>(YMotionTextFile::kMessageMax));
}

// Frame times and the rate they give: the nearest whole rate, a half
// rounding down; unusable times keep the options' default mode.
TEST_F(BvhReaderTest, FrameTimesGiveWholeRates)
{
    struct Case {
        const char* time;
        double rate; // 0: the default mode's rate
    };
    // Worked rates: 1 / 0.0333667 is about 29.97 and gives 30; 1 / 0.08 is exactly 12.5 and gives
    // 12, the half going down. Zero, negative and infinite times give no rate, and neither do
    // times so small or so large that no usable whole rate comes out.
    const Case cases[] = {
        {"0.0333333", 30.0}, {"0.04", 25.0},  {"0.0333667", 30.0}, {"0.08", 12.0},    {".0083333", 120.0},
        {"0", 0.0},          {"-0.04", 0.0},  {"inf", 0.0},        {"1e-300", 0.0},  {"1e300", 0.0},
    };
    // Asked of fresh options instead of written as a number, so the test holds whatever the
    // default mode is.
    const double defaultRate = YStreamOptionsMotion::Create()->GetFrameRate();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // All cases read into the same scene, so each file gets a name of its own and with it a
        // take of its own.
        const auto result = ReadText(kHierarchy + Motion(1, c.time, "1 2 3 90 0 0 10 20 30\n"),
                                     ("rate" + std::to_string(n++) + ".bvh").c_str());
        ASSERT_TRUE(result.read) << result.text;
        EXPECT_EQ(result.options->GetFrameRate(), c.rate > 0 ? c.rate : defaultRate);
        // Checked for the unusable times as well: a period of zero or less would put all the keys
        // on one time or run them backwards.
        EXPECT_GT(result.options->GetFramePeriod().Get(), 0);
    }
}

TEST_F(BvhReaderTest, OptionsBoundTheFramesRead)
{
    std::string rows;
    // The X position of row i is i, so the value of a key tells which row it came from.
    for (int i = 0; i < 100; ++i)
        rows += std::to_string(i) + " 0 0 0 0 0 0 0 0\n";
    moxtest::WriteAll(dir.File("walk.bvh"), kHierarchy + Motion(100, "0.04", rows));
    // Options asking for no frames (fresh ones: -1 resets them) read every
    // frame at the file's rate.
    for (const int asked : {40, 200, 0, -1}) {
        // A manager and scene for each count, so that Find cannot return the Hips of an earlier
        // pass.
        YMoxObjectManager own;
        YMoxScene* target = own.CreateScene();
        const auto result = bvhtest::Read(own, target, dir.File("walk.bvh"), [asked](YStreamOptionsMotion& options) {
            if (asked < 0)
                options.Reset();
            else
                options.SetFrameCount(asked);
        });
        ASSERT_TRUE(result.read) << result.text;
        // 40 is below the 100 rows and is kept, 200 is held to 100, and 0 and the reset options
        // both give the full 100.
        const int expected = asked > 0 && asked < 100 ? asked : 100;
        EXPECT_EQ(result.options->GetFrameCount(), expected);
        EXPECT_EQ(result.options->GetFrameRate(), 25.0);
        YMoxTakeNode* hips = bvhtest::Find(target, "Hips")->GetCurrentTakeNode();
        EXPECT_EQ(hips->GetTranslationX()->KeyGetCount(), expected);
        // The last key holding expected - 1 shows that the frames kept are the first ones: with 40
        // asked, key 39 has the value 39.
        EXPECT_EQ(KeyValue(hips->GetTranslationX(), expected - 1), expected - 1.0);
        // The take spans the frames read.
        YTakeInfo* info = target->GetTakeInfo("walk");
        ASSERT_NE(info, nullptr);
        // The stop is the time of the last frame, not one period after it: 40 frames at 25 per
        // second span 39 periods, or 1.56 seconds.
        EXPECT_EQ(info->mLocalTimeStop.Get(),
                  (result.options->GetStartTime() + result.options->GetFramePeriod() * (expected - 1)).Get());
    }
}

TEST_F(BvhReaderTest, RowThatCannotBeReadKeepsTheRowsBefore)
{
    // Three rows of eight: the curves have room for more keys than were
    // read, and count only those read.
    const std::string row = "1 0 0 0 0 0 0 0 0\n";
    // The header promises eight rows and three follow. The read fails, yet the nodes stay in the
    // scene with the keys already read, for the root and the joint alike.
    const auto result = ReadText(kHierarchy + Motion(8, "0.04", row + row + row));
    EXPECT_FALSE(result.read);
    EXPECT_EQ(result.error, YMoxReader::eFileCorrupted);
    EXPECT_EQ(Take("Hips")->GetTranslationX()->KeyGetCount(), 3);
    EXPECT_EQ(Take("LeftFoot")->GetRotationX()->KeyGetCount(), 3);
}

TEST_F(BvhReaderTest, FrameCountSizesNothing)
{
    moxtest::WriteAll(dir.File("walk.bvh"), kHierarchy + Motion(2000000000, "0.04", "1 0 0 0 0 0 0 0 0\n"));
    // Created after the file is written, so that building and writing the text is not part of what
    // is measured.
    moxtest::HeapPeak peak;
    const auto result = bvhtest::Read(manager, scene, dir.File("walk.bvh"));
    EXPECT_FALSE(result.read);
    EXPECT_EQ(result.error, YMoxReader::eFileCorrupted);
    // The bound is 4 MiB. Room for two billion keys would take gigabytes even at one byte each, so
    // reserving by the count in the header cannot pass.
    EXPECT_LT(peak.Bytes(), 4 << 20);
    EXPECT_EQ(Take("Hips")->GetTranslationX()->KeyGetCount(), 1);
}

TEST_F(BvhReaderTest, DeepNestingIsRefusedWithoutRecursion)
{
    // J0 and 99999 joints below it, closed by 100000 braces. The text is well formed, so depth is
    // the only ground for refusing it, and a reader that called itself once per level would risk
    // running out of stack.
    constexpr int kLevels = 100000;
    std::string text = "HIERARCHY\nROOT J0\n{\nOFFSET 0 0 0\nCHANNELS 0\n";
    for (int i = 1; i < kLevels; ++i)
        text += "JOINT J" + std::to_string(i) + "\n{\nOFFSET 0 1 0\nCHANNELS 0\n";
    for (int i = 0; i < kLevels; ++i)
        text += "}\n";
    const auto result = ReadText(text + Motion(0, "0.04", ""));
    EXPECT_FALSE(result.read);
    EXPECT_EQ(result.error, YMoxReader::eFileCorrupted);
    EXPECT_NE(result.text.find("deeper"), std::string::npos) << result.text;
}

TEST_F(BvhReaderTest, NestingUpToTheLimitReads)
{
    std::string text = "HIERARCHY\nROOT J0\n{\nOFFSET 0 0 0\nCHANNELS 0\n";
    // J0 is at depth 0, so counting up to and including kMaxDepth makes kMaxDepth + 1 joints. The
    // loop that closes them starts at 0 for the same reason.
    for (int i = 1; i <= bvh::kMaxDepth; ++i)
        text += "JOINT J" + std::to_string(i) + "\n{\nOFFSET 0 1 0\nCHANNELS 0\n";
    for (int i = 0; i <= bvh::kMaxDepth; ++i)
        text += "}\n";
    const auto result = ReadText(text + Motion(0, "0.04", ""));
    ASSERT_TRUE(result.read) << result.text;
    EXPECT_NE(bvhtest::Find(scene, ("J" + std::to_string(bvh::kMaxDepth)).c_str()), nullptr);
}

TEST_F(BvhReaderTest, LongNameIsCutInTheMessage)
{
    const std::string name(2000, 'n');
    // The "{" after the name is left out so that the read fails with a message quoting the name.
    // The message must fit its limit and still show the beginning of the name.
    const auto result = ReadText("HIERARCHY\nROOT " + name + "\nOFFSET 0 0 0\n");
    EXPECT_FALSE(result.read);
    EXPECT_EQ(result.error, YMoxReader::eFileCorrupted);
    EXPECT_LE(result.text.size(), static_cast<size_t>(YMotionTextFile::kMessageMax));
    EXPECT_NE(result.text.find("nnnnnnnnnn"), std::string::npos) << result.text;
}

// A line too long for the line buffer reads as the end of the file: in the
// hierarchy or in a row, the read still fails for its length, never as the
// shorter file before it.
TEST_F(BvhReaderTest, LineLongerThanTheBufferFailsTheRead)
{
    const std::string line(YMotionTextFile::kMaxCapacity + 100, '7');
    const std::string row = "1 2 3 0 0 0 0 0 0\n";
    // In the second case the long line stands where row two should be, with a good row before and
    // after it, so neither a short file nor a wrong count can be the cause.
    const std::string cases[] = {"HIERARCHY\nROOT " + line + "\n",
                                 kHierarchy + Motion(2, "0.04", row + line + "\n" + row)};
    for (const std::string& text : cases) {
        const auto result = ReadText(text);
        EXPECT_FALSE(result.read);
        EXPECT_EQ(result.error, YMoxReader::eFileCorrupted);
        // The error number is the same for a file that ends too soon, so only the text shows that
        // the length was noticed.
        EXPECT_NE(result.text.find("longer than"), std::string::npos) << result.text;
    }
}

// Small hostile files: each fails with error 0 ("File is corrupted") and a
// reason, none crashes. Each row guards one check of the reader.
TEST_F(BvhReaderTest, RefusesHostileFiles)
{
    // Left open after OFFSET, so that each case goes on with a CHANNELS line of its own, or with
    // something else in its place.
    const std::string root = "HIERARCHY\nROOT A\n{\nOFFSET 0 0 0\n";
    // Closes the root and adds one row. The cases that use it are refused in the hierarchy, so the
    // row need not match their channels.
    const std::string tail = "}\n" + Motion(1, "0.04", "1 2 3\n");
    struct Case {
        const char* what;
        std::string text;
        // A part of the message expected. Every case gives the same error number, so this is what
        // proves that the intended check refused the file and not an earlier one. Keep it
        // distinctive when adding a case.
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "empty"},
        {"no keyword", "hello\n", "expected"},
        {"motion first", Motion(0, "0.04", ""), "before"},
        {"no root", "HIERARCHY\nJOINT A\n", "ROOT"},
        {"nameless root", "HIERARCHY\nROOT\n{\n", "no name"},
        {"no brace", "HIERARCHY\nROOT A\nOFFSET 0 0 0\n", "\"{\""},
        {"no offset", "HIERARCHY\nROOT A\n{\nCHANNELS 0\n", "OFFSET"},
        {"short offset", "HIERARCHY\nROOT A\n{\nOFFSET 0 0\n", "three numbers"},
        {"infinite offset", "HIERARCHY\nROOT A\n{\nOFFSET 0 0 inf\nCHANNELS 0\n" + tail, "not finite"},
        {"no channels", root + "JOINT B\n", "CHANNELS"},
        {"seven channels",
         root + "CHANNELS 7 Xposition Yposition Zposition Xrotation Yrotation Zrotation Xrotation\n" + tail,
         "7 channels"},
        {"negative channels", root + "CHANNELS -1\n" + tail, "-1 channels"},
        {"unknown channel", root + "CHANNELS 1 Wrotation\n" + tail, "not a channel"},
        {"stray keyword", root + "CHANNELS 0\nMOTION\n", "unexpected"},
        {"open joint", root + "CHANNELS 0\nJOINT B\n{\nOFFSET 0 0 0\nCHANNELS 0\n", "ends inside"},
        {"open end site", root + "CHANNELS 0\nEnd Site\n{\nOFFSET 0 0 0\nOFFSET 1 1 1\n}\n" + tail, "end site"},
        {"no frames", root + "CHANNELS 0\n}\nMOTION\nFrame Time: 0.04\n", "Frames:"},
        {"no frame time", root + "CHANNELS 0\n}\nMOTION\nFrames: 1\n", "Frame Time:"},
        {"short row", root + "CHANNELS 3 Xposition Yposition Zposition\n" + "}\n" + Motion(1, "0.04", "1 2\n"),
         "row"},
        {"word in row", root + "CHANNELS 3 Xposition Yposition Zposition\n" + "}\n" + Motion(1, "0.04", "1 x 3\n"),
         "row"},
        {"infinite value", root + "CHANNELS 3 Xposition Yposition Zposition\n" + "}\n" + Motion(1, "0.04", "1 2 inf\n"),
         "not finite"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YMoxObjectManager own;
        YMoxScene* target = own.CreateScene();
        const auto result = bvhtest::ReadText(own, target, dir.File("hostile" + std::to_string(n++) + ".bvh"), c.text);
        EXPECT_FALSE(result.read);
        EXPECT_EQ(result.error, YMoxReader::eFileCorrupted);
        EXPECT_NE(result.text.find(c.reason), std::string::npos) << result.text;
    }
}

TEST_F(BvhReaderTest, FailsWithoutFileOrOptions)
{
    YMoxReaderBvh reader(&manager);
    // No file is open and the options are null as well; the missing file is the one reported, so
    // that check comes first. The reader is then used again after each failure, and a failed Open
    // must not prevent a later one from working.
    EXPECT_FALSE(reader.Read(scene, nullptr));
    EXPECT_EQ(reader.GetError().GetLastErrorID(), YMoxReader::eFileNotOpened);
    EXPECT_FALSE(reader.Open(dir.File("missing.bvh").c_str()));
    EXPECT_EQ(reader.GetError().GetLastErrorID(), YMoxReader::eFileNotOpened);
    moxtest::WriteAll(dir.File("walk.bvh"), kHierarchy + Motion(0, "0.04", ""));
    ASSERT_TRUE(reader.Open(dir.File("walk.bvh").c_str()));
    EXPECT_FALSE(reader.Read(scene, nullptr));
    EXPECT_EQ(reader.GetError().GetLastErrorID(), YMoxReader::eOptionsNotSet);
}

TEST_F(BvhReaderTest, ReadOptionsNeedTheMotionHeader)
{
    // The hierarchy alone is valid, but the options need the frame count and frame time, which
    // stand in the motion part. Failure shows as a null result, with the reason left in the
    // reader's error.
    moxtest::WriteAll(dir.File("still.bvh"), kHierarchy);
    YMoxReaderBvh reader(&manager);
    ASSERT_TRUE(reader.Open(dir.File("still.bvh").c_str()));
    EXPECT_EQ(reader.GetReadOptions(false), nullptr);
    EXPECT_EQ(reader.GetError().GetLastErrorID(), YMoxReader::eFileCorrupted);
    EXPECT_NE(std::string(reader.GetError().GetLastErrorString()).find("no \"MOTION\" part"), std::string::npos)
        << reader.GetError().GetLastErrorString();
}

// The capture shipped in the npm package bvh-loader (fetched by
// scripts/setup, never copied here): 31 joints and 7 end sites, 96 values
// per row, 75 rows at 120 frames per second.
TEST_F(BvhReaderTest, ReadsARealCaptureWhole)
{
    const std::string path =
        std::string(MOX_TEST_DATA) + "/../../build/peers/bvh-loader/node_modules/bvh-loader/javascript-bvh/example.bvh";
    // The file is fetched separately, so its absence skips the test and does not fail it.
    if (!FileExists(path.c_str()))
        GTEST_SKIP() << "the bvh-loader package is not fetched (scripts/setup fetches it into build/peers)";
    const auto result = bvhtest::Read(manager, scene, path);
    ASSERT_TRUE(result.read) << result.text;
    EXPECT_EQ(result.options->GetFrameCount(), 75);
    EXPECT_EQ(result.options->GetFrameRate(), 120.0);
    YMoxNode* reference = bvhtest::Find(scene, bvh::kReferenceNodeName);
    ASSERT_NE(reference, nullptr);
    // With true, the count takes in all levels below the node and not just its direct children: 38
    // in all.
    EXPECT_EQ(reference->GetChildCount(true), 31 + 7);
    int ends = 0;
    int keyedRotations = 0;
    int keyedTranslations = 0;
    for (int i = 0; i < manager.GetNodeCount(); ++i) {
        YMoxNode* node = manager.GetNode(i);
        const std::string name = node->GetNameWithoutPrefix().Buffer();
        // The length is tested first because size() is unsigned: for a name shorter than four
        // letters, size() - 4 would wrap round to a huge position and compare would throw.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, "_End") == 0)
            ++ends;
        YMoxTakeNode* take = node->GetCurrentTakeNode();
        // The loop goes through all the manager's nodes, and some may lack a take or its curves,
        // so each pointer is tested before use.
        if (take && take->GetRotationX() && take->GetRotationX()->KeyGetCount() > 0)
            ++keyedRotations;
        if (take && take->GetTranslationX() && take->GetTranslationX()->KeyGetCount() > 0)
            ++keyedTranslations;
    }
    EXPECT_EQ(ends, 7);
    // 31 rotating joints; 96 = 6 + 30 x 3, so only the root moves. The
    // key reducer may thin constant curves, so count curves with keys.
    EXPECT_GT(keyedRotations, 0);
    EXPECT_LE(keyedRotations, 31);
    EXPECT_EQ(keyedTranslations, 1);
    EXPECT_LE(bvhtest::Find(scene, "Hips")->GetCurrentTakeNode()->GetTranslationY()->KeyGetCount(), 75);
}

} // namespace
