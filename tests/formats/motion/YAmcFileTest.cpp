/*
 * Tests of an AMC motion text file class: reading its header into options, reading its frames onto
 * a skeleton, and writing a keyed scene back out. The reading tests put a text in a temporary
 * file, open it with the fixture's reader and compare options, curve keys or the single message
 * reported. Messages arrive through a callback into one list shared by the whole process, so each
 * test starts by clearing it. Two fixtures build on the base one: one turns curves into pairs of
 * frame period and value, the other links skeleton bones to scene nodes before writing.
 */
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/AmcTestSupport.h"
#include "formats/motion/YAmcFile.h"
#include "kernel/YMatrix.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

using namespace amctest;

namespace {

// The error messages the file reported, in order.
std::vector<std::string>& Errors()
{
    // Static because the callback is a plain function without a context argument; the list
    // therefore outlives each test.
    static std::vector<std::string> errors;
    return errors;
}
// Copies the text into a string, so the reported pointer need not stay valid after the call.
void RecordError(const char* text) { Errors().push_back(text); }

class AmcFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Messages of an earlier test in the same process would otherwise be counted by OnlyError.
        Errors().clear();
        file.SetErrorCallback(&RecordError);
    }
    void OpenText(const std::string& text)
    {
        // Open returns false on success here. A failed ASSERT leaves only this helper, so the
        // calling test still runs on.
        moxtest::WriteAll(path, text);
        ASSERT_FALSE(file.Open(path.c_str(), "r"));
    }
    // The one error reported, without its "AMC read error (line n): " start.
    std::string OnlyError() const
    {
        // With none or several errors the count is returned instead; it matches no expected
        // message, and the failed comparison then shows how many there were.
        if (Errors().size() != 1)
            return "(" + std::to_string(Errors().size()) + " errors)";
        const std::string& text = Errors()[0];
        const size_t colon = text.find("): ");
        return colon == std::string::npos ? text : text.substr(colon + 3);
    }

    moxtest::TempDir dir;
    // Built from dir, so dir must stay declared before it.
    std::string path = dir.File("motion.amc");
    YAmcFile file{true};
};

// A line longer than the reader takes: blanks, then a word.
std::string TooLongLine(const char* word)
{
    // The blanks alone fill the capacity, so the word lies wholly beyond it.
    return std::string(YMotionTextFile::kMaxCapacity, ' ') + word + "\n";
}

// Numbered frame blocks from 1, each a number line followed by line: Frames(2) gives "1", a root
// line, "2", a root line.
std::string Frames(int count, const char* line = "root 0 0 0 0 0 0\n")
{
    std::string text;
    for (int f = 1; f <= count; ++f)
        text += std::to_string(f) + "\n" + line;
    return text;
}

// A header and the options it gives: frame count, start in frame periods,
// frame rate (0: the options' default kept).
struct OptionsCase {
    const char* name;
    std::string text;
    // What ReadOptions must return; when false, the three numbers below are not checked.
    bool read;
    int frames;
    // The first number of the range as it stands, not reduced by one: a range of 1-100 starts at
    // period 1.
    int startFrames;
    double rate;
};

const std::vector<OptionsCase>& OptionsCases()
{
    // The frame count is the smaller of the range's length and the blocks found: 1-100 over 120
    // blocks gives 100, 0-99 over 3 blocks gives 3. A range that is reversed or lacks its dash
    // limits nothing, but its first number still sets the start. In the last case 2000000000
    // periods of 1000 seconds make 2e12 seconds, which must be refused.
    static const std::vector<OptionsCase> cases = {
        {"NoRangeStartsAtZero", ":FULLY-SPECIFIED\n:DEGREES\n" + Frames(2), true, 2, 0, 0},
        {"ShorterRangeCutsTheCount", ":SAMPLES-PER-SECOND 120\n:FRAME-RANGE 1-100\n" + Frames(120), true, 100, 1, 120},
        {"LongerRangeKeepsTheBlocksCounted", ":FRAME-RANGE 0-99\n" + Frames(3), true, 3, 0, 0},
        {"ReversedRangeKeepsItsStart", ":FRAME-RANGE 10-5\n" + Frames(3), true, 3, 10, 0},
        {"RangeWithoutDashKeepsItsStart", ":FRAME-RANGE 4 9\n" + Frames(3), true, 3, 4, 0},
        {"NegativeRateKeepsTheDefault", ":SAMPLES-PER-SECOND -30\n" + Frames(1), true, 1, 0, 0},
        {"ZeroRateKeepsTheDefault", ":SAMPLES-PER-SECOND 0\n" + Frames(1), true, 1, 0, 0},
        {"InfiniteRateKeepsTheDefault", ":SAMPLES-PER-SECOND inf\n" + Frames(1), true, 1, 0, 0},
        {"UnreadableRateKeepsTheOneBefore", ":SAMPLES-PER-SECOND 60\n:SAMPLES-PER-SECOND x\n" + Frames(1), true, 1, 0, 60},
        {"OtherFormatWordReads", ":FORMAT SOMETHING-ELSE\n" + Frames(1), true, 1, 0, 0},
        {"UnknownKeywordIsPassedOver", ":UNKNOWN 1 2\n" + Frames(2), true, 2, 0, 0},
        {"FirstFrameIndexedIsRefused", ":FORMAT FIRSTFRAME-INDEXED\n" + Frames(1), false, 0, 0, 0},
        {"FirstFrameIndexedInAnyCaseIsRefused", ":format firstframe-indexed\n" + Frames(1), false, 0, 0, 0},
        {"FormatWithoutWordIsRefused", ":FORMAT\n" + Frames(1), false, 0, 0, 0},
        {"FrameLineWithoutNumberIsRefused", "root 0 0 0\n", false, 0, 0, 0},
        {"LineTooLongBetweenFramesIsRefused", Frames(2) + TooLongLine("3") + Frames(2), false, 0, 0, 0},
        {"StartBeyondTheTimeRangeIsRefused", ":SAMPLES-PER-SECOND 0.001\n:FRAME-RANGE 2000000000-2000000001\n1\n",
         false, 0, 0, 0},
    };
    return cases;
}

TEST_F(AmcFileTest, ReadsOptionsFromTheHeaderAndTheFrameBlocks)
{
    for (const OptionsCase& c : OptionsCases()) {
        SCOPED_TRACE(c.name);
        OpenText(c.text);
        auto options = YStreamOptionsMotion::Create();
        // Taken before the read, which may replace the rate.
        const double defaultRate = options->GetFrameRate();
        ASSERT_EQ(file.ReadOptions(*options), c.read);
        // Closed before the refused cases are skipped, since the next case opens the same file
        // object again.
        file.Close();
        if (!c.read)
            continue;
        EXPECT_EQ(options->GetFrameCount(), c.frames);
        EXPECT_EQ(options->GetFrameRate(), c.rate ? c.rate : defaultRate);
        // Uses the period of the rate just read, so a wrong rate would shift the expected start as
        // well.
        EXPECT_EQ(options->GetStartTime(), options->GetFramePeriod() * c.startFrames);
    }
}

// The table of options cases checks only that this format is refused; here the message counts too.
TEST_F(AmcFileTest, RefusesTheFirstFrameIndexedFormatWithItsMessage)
{
    OpenText(":FORMAT FIRSTFRAME-INDEXED\n1\n");
    auto options = YStreamOptionsMotion::Create();
    EXPECT_FALSE(file.ReadOptions(*options));
    EXPECT_EQ(OnlyError(), "Unsupported DOF line format\n");
}

TEST_F(AmcFileTest, TellsFrameLinesFromBoneLines)
{
    // Only the start of the line decides, so "12abc" is a frame line.
    for (const char* frame : {"1", "-3", "+2", ".5", "12abc"})
        EXPECT_TRUE(YAmcFile::StartsWithNumber(frame)) << frame;
    // "inf" and "nan" are names here, although the C library's number parsing would accept them; a
    // sign or a point needs a digit after it.
    for (const char* bone : {"root", "inf", "nan", "-x", "", ".", "lfemur"})
        EXPECT_FALSE(YAmcFile::StartsWithNumber(bone)) << bone;
}

// A text that fails the read of frames, and the message it gives.
struct FailureCase {
    const char* name;
    std::string text;
    // The whole message after the line number prefix, with its closing newline.
    std::string message;
};

const std::vector<FailureCase>& FailureCases()
{
    // The cases tell apart where a read stops: 1e300 is a finite double but too large for a float
    // key, and as a frame number it lies beyond the time range. An unknown header is no error in
    // itself, so a file ending after one reports the end of the file, while a bone line before the
    // first frame is an unknown keyword.
    static const std::vector<FailureCase> cases = {
        {"RootTwiceInOneFrame", "1\nroot 0 0 0 0 0 0\nroot 0 0 0 0 0 0\n", "Unknown bone name (root)\n"},
        {"BoneTheSkeletonLacks", "1\nroot 0 0 0 0 0 0\nrfemur 1 2 3\n", "Unknown bone name (rfemur)\n"},
        {"ValueThatIsNoNumber", "1\nlfemur 1 x 3\n", "Bad value for bone (lfemur)\n"},
        {"InfiniteValue", "1\nlfemur 1 2 inf\n", "Bad value for bone (lfemur)\n"},
        {"ValueBeyondTheLargest", "1\nlfemur 1e300 0 0\n", "Bad value for bone (lfemur)\n"},
        {"FrameBeyondTheTimeRange", "1e300\nlfemur 0 0 0\n", "Frame number out of range\n"},
        {"HeaderEndingTheFile", ":FULLY-SPECIFIED\n", "Unexpected end of file\n"},
        {"UnknownHeaderEndingTheFile", ":UNKNOWN\n", "Unexpected end of file\n"},
        {"BoneLineBeforeAnyFrame", "lfemur 0 0 0\n", "Unknown keyword\n"},
        {"FirstFrameIndexed", ":FORMAT FIRSTFRAME-INDEXED\n1\n", "Unsupported DOF line format\n"},
    };
    return cases;
}

TEST_F(AmcFileTest, FailsFramesThatDoNotReadWithTheirMessage)
{
    for (const FailureCase& c : FailureCases()) {
        SCOPED_TRACE(c.name);
        // OnlyError wants exactly one message, so those of the case before must go.
        Errors().clear();
        std::unique_ptr<YMoxAsfScene> skeleton = MakeSkeleton();
        OpenText(c.text);
        auto options = YStreamOptionsMotion::Create();
        EXPECT_FALSE(file.ReadFrames(*skeleton, *options));
        EXPECT_EQ(OnlyError(), c.message);
        file.Close();
    }
}

TEST_F(AmcFileTest, ReadsFramesNamingEachBoneOnceAndHeadersItDoesNotKnow)
{
    std::unique_ptr<YMoxAsfScene> skeleton = MakeSkeleton();
    // The bones may come in a different order in each frame, and a line may hold more or fewer
    // values than the bone has channels.
    OpenText(":UNKNOWN words\n:FULLY-SPECIFIED\n1\nroot 0 0 0 0 0 0\nlfemur 1 2 3 4 5 6 7 8\n"
             "2\nlfemur 1\nroot 0 0 0 0 0 0\n");
    auto options = YStreamOptionsMotion::Create();
    EXPECT_TRUE(file.ReadFrames(*skeleton, *options));
    EXPECT_TRUE(Errors().empty());
}

// Frames read onto the test skeleton with options at 30 frames per second
// starting at startFrames periods.
class AmcFileKeysTest : public AmcFileTest {
protected:
    // Reads text onto the current skeleton and returns whether it succeeded. A count of 0 sets no
    // limit. Keys add to whatever the skeleton holds, so a test that reads twice makes a new
    // skeleton in between.
    bool ReadFrames(const std::string& text, int startFrames = 0, int count = 0)
    {
        OpenText(text);
        EXPECT_TRUE(options->SetTimeMode(0, kRate));
        // Must follow SetTimeMode, because the period depends on the rate.
        options->SetStartTime(options->GetFramePeriod() * startFrames);
        options->SetFrameCount(count);
        const bool read = file.ReadFrames(*skeleton, *options);
        file.Close();
        return read;
    }
    // The keys of a bone's curve as (frame periods, value) pairs.
    std::vector<std::pair<int64_t, float>> Keys(const char* bone, int curve) const
    {
        std::vector<std::pair<int64_t, float>> keys;
        // A bone without this curve gives an empty list rather than a failure.
        const YFCurve* keyed = Bone(*skeleton, bone)->mCurves[curve].get();
        // The time becomes a whole number of periods, so a key lying between two frames would show
        // as the earlier one.
        for (int k = 0; keyed && k < keyed->KeyGetCount(); ++k)
            keys.emplace_back(keyed->KeyGetTime(k).Get() / options->GetFramePeriod().Get(), keyed->KeyGetValue(k));
        return keys;
    }

    std::unique_ptr<YMoxAsfScene> skeleton = MakeSkeleton();
    std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
};

using KeyList = std::vector<std::pair<int64_t, float>>;

TEST_F(AmcFileKeysTest, KeysFrameNAtTheStartPlusNMinusOnePeriods)
{
    // Frame 1 falls on period 5 + 1 - 1 = 5 and frame 4 on 8; the absent frame 3 leaves a gap at 7
    // instead of moving frame 4 up.
    ASSERT_TRUE(ReadFrames("1\nlfemur 10\n2\nlfemur 20\n4\nlfemur 40\n", 5));
    EXPECT_EQ(Keys("lfemur", YAsfBone::eCurveRx), (KeyList{{5, 10.0f}, {6, 20.0f}, {8, 40.0f}}));
}

TEST_F(AmcFileKeysTest, StopsAfterTheOptionsFrameCount)
{
    // Reaching the count is a success, and the third frame leaves no key.
    ASSERT_TRUE(ReadFrames("1\nlfemur 10\n2\nlfemur 20\n3\nlfemur 40\n", 0, 2));
    EXPECT_EQ(Keys("lfemur", YAsfBone::eCurveRx), (KeyList{{0, 10.0f}, {1, 20.0f}}));
}

TEST_F(AmcFileKeysTest, KeysMissingValuesAsZeroAndDropsExtraOnes)
{
    // Frame 1 lacks the third value; frame 2 has three for the channels and seven too many.
    ASSERT_TRUE(ReadFrames("1\nlfemur 10 20\n2\nlfemur 0 0 30 1 2 3 4 5 6 7\n"));
    EXPECT_EQ(Keys("lfemur", YAsfBone::eCurveRy), (KeyList{{0, 20.0f}, {1, 0.0f}}));
    EXPECT_EQ(Keys("lfemur", YAsfBone::eCurveRz).back(), (std::pair<int64_t, float>{1, 30.0f}));
}

TEST_F(AmcFileKeysTest, TakesBackTheKeysOfTheFrameThatFails)
{
    // The unknown bone comes last in frame 3, when root and lfemur have already been read for that
    // frame, so keys on several curves have to go.
    EXPECT_FALSE(ReadFrames("1\nroot 1 0 0 0 0 0\nlfemur 10\n2\nroot 2 0 0 0 0 0\nlfemur 20\n"
                            "3\nroot 3 0 0 0 0 0\nlfemur 30\nrfemur 0\n"));
    // Every curve ends at frame 2: the frames before the failing one stay.
    EXPECT_EQ(Keys("lfemur", YAsfBone::eCurveRx), (KeyList{{0, 10.0f}, {1, 20.0f}}));
    EXPECT_EQ(Keys("root", YAsfBone::eCurveTx).size(), 2u);
    // A failure between frames takes nothing back.
    skeleton = MakeSkeleton();
    // The bad number stands where a frame would begin, so taking back a frame here would wrongly
    // lose frame 2.
    EXPECT_FALSE(ReadFrames("1\nlfemur 10\n2\nlfemur 20\n1e300\nlfemur 30\n"));
    EXPECT_EQ(Keys("lfemur", YAsfBone::eCurveRx), (KeyList{{0, 10.0f}, {1, 20.0f}}));
    // Nor is a line too long to read the end of a frame, or of the file.
    skeleton = MakeSkeleton();
    EXPECT_FALSE(ReadFrames(TooLongLine("1") + "2\nlfemur 20\n"));
    skeleton = MakeSkeleton();
    // The long line falls inside frame 3, after lfemur 30: that key is taken back and frame 4 is
    // never reached.
    EXPECT_FALSE(ReadFrames("1\nlfemur 10\n2\nlfemur 20\n3\nlfemur 30\n" + TooLongLine("root") + "4\nlfemur 40\n"));
    EXPECT_EQ(Keys("lfemur", YAsfBone::eCurveRx), (KeyList{{0, 10.0f}, {1, 20.0f}}));
}

TEST_F(AmcFileKeysTest, ScalesLengthsOnlyByAUsableLengthUnit)
{
    // Inches of the unit to centimetres; a unit that is no positive finite
    // number leaves the values as they stand.
    const struct {
        double unit;
        // The key expected for a length of 1: 2.54 / unit, or 1 when the unit is ignored. 1e-320
        // is positive and finite, but 2.54 / 1e-320 overflows a double, so it is ignored too.
        float centimetres;
    } cases[] = {{1.0, 2.54f}, {0.45, static_cast<float>(2.54 / 0.45)}, {0.0, 1.0f}, {-2.0, 1.0f},
                 {1e-320, 1.0f}, {std::numeric_limits<double>::infinity(), 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        skeleton = MakeSkeleton();
        skeleton->mLengthUnit = c.unit;
        ASSERT_TRUE(ReadFrames("1\nroot 1 0 0 0 0 0\n2\nroot 2 0 0 0 0 0\n"));
        EXPECT_EQ(Keys("root", YAsfBone::eCurveTx), (KeyList{{0, c.centimetres}, {1, 2 * c.centimetres}}));
    }
}

// The writer's side: a scene keyed at two frames, written through the
// skeleton's links.
class AmcFileWriteTest : public AmcFileTest {
protected:
    void SetUp() override
    {
        // The base clears the messages and sets the callback; overriding SetUp would otherwise
        // drop both.
        AmcFileTest::SetUp();
        // Stops before the links below dereference a null root.
        ASSERT_NE(motion.root, nullptr);
        Link(*skeleton->mRoot, *motion.root);
        Link(*Bone(*skeleton, "lfemur"), *motion.femur);
    }
    // Writes two frames and returns the file's text; parent is the matrix the root is taken
    // through, or null for none.
    std::string Write(const YMathMatrix* parent)
    {
        YAmcFile out(false);
        EXPECT_FALSE(out.Open(path.c_str(), "w"));
        out.WriteHeader(true, kRate, true, 0, 1);
        // Frame numbers count from 1 but times from 0, so frame 1 is sampled at time 0.
        for (int frame = 1; frame <= 2; ++frame)
            out.WriteFrame(*skeleton, frame, FrameTime(frame - 1), parent);
        // Closed before the text is read back, so that the file is complete.
        EXPECT_FALSE(out.Close());
        return moxtest::ReadAll(path);
    }

    YMoxObjectManager manager;
    // Built on manager, which must therefore be declared first and is destroyed after it.
    MotionScene motion{manager};
    std::unique_ptr<YMoxAsfScene> skeleton = MakeSkeleton();
};

TEST_F(AmcFileWriteTest, WritesTheHeaderAndTwoFramesAsWorkedOut)
{
    // Each list holds the translations of both frames, then the rotations: 2.54 and 5.08 cm are
    // written as 1 and 2.
    KeyNode(*motion.root, {{{2.54, 5.08, 0}, {0, 0, -2.54}}, {{10, 0, 0}, {0, 0, 45}}});
    KeyNode(*motion.femur, {{}, {{30, 0, 0}, {0, -20, 0}}});
    // Centimetres back to inches; "hips" has no channels and no line, its
    // child still has one; two blanks after each name.
    EXPECT_EQ(Write(nullptr), ":SAMPLES-PER-SECOND 30\n"
                              ":FRAME-RANGE 0-1\n"
                              ":FULLY-SPECIFIED\n"
                              ":DEGREES\n"
                              "1\n"
                              "root  1 2 0 10 0 0\n"
                              "lfemur  30 0 0\n"
                              "2\n"
                              "root  0 0 -1 0 0 45\n"
                              "lfemur  0 -20 0\n");
}

TEST_F(AmcFileWriteTest, TakesTheRootThroughItsParentAndScalesTheChildren)
{
    YAsfBone* femur = Bone(*skeleton, "lfemur");
    // Two channels, X translation then X rotation, so the femur's line shows a length, which its
    // usual rotations would not.
    femur->mDofCount = 2;
    femur->mDof[0] = YAsfBone::eTx;
    femur->mDof[1] = YAsfBone::eRx;
    KeyNode(*motion.root, {{{2.54, 0, 0}, {2.54, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}});
    KeyNode(*motion.femur, {{{2.54, 0, 0}, {2.54, 0, 0}}, {{30, 0, 0}, {30, 0, 0}}});
    // The parent turns by 90 degrees about Z, doubles and moves by 100 along
    // X: the root's (2.54, 0, 0) stands at (100, 5.08, 0) turned by 90; the
    // child is doubled, not turned: (5.08, 0, 0) less its offset (0, 10, 0).
    const YMoxXMatrix parent(YVector4(100, 0, 0), YVector4(0, 0, 90), YVector4(2, 2, 2));
    const std::string text = Write(&static_cast<const YMathMatrix&>(parent));
    // 100 / 2.54 is 39.3701 and 5.08 / 2.54 is 2 for both bones. The offset lies along Y, so the
    // femur's X value does not show it. Searching up to the next frame number proves that the line
    // ends after two values.
    EXPECT_NE(text.find("1\nroot  39.3701 2 0 0 0 90\nlfemur  2 30\n2\n"), std::string::npos) << text;
}

TEST_F(AmcFileWriteTest, ScalesChildrenByTheScalingOfTheirAncestorsNodes)
{
    YAsfBone* femur = Bone(*skeleton, "lfemur");
    femur->mDofCount = 2;
    femur->mDof[0] = YAsfBone::eTx;
    femur->mDof[1] = YAsfBone::eRx;
    KeyNode(*motion.root, {{{2.54, 0, 0}, {2.54, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}});
    KeyNode(*motion.femur, {{{2.54, 0, 0}, {2.54, 0, 0}}, {{30, 0, 0}, {30, 0, 0}}});
    YMoxTakeNode* take = motion.root->GetCurrentTakeNode();
    // All three axes are keyed at both written frames, so the scaling is the same 2 wherever the
    // writer samples it.
    for (YFCurve* curve : {take->GetScalingX(), take->GetScalingY(), take->GetScalingZ()})
        for (int frame = 0; frame < 2; ++frame)
            curve->KeyAppend(FrameTime(frame), 2.0f);
    // The root's own values stay; its child stands at (5.08, 0, 0), less
    // its offset (0, 10, 0).
    const std::string text = Write(nullptr);
    // The root's 2.54 cm stays 1, as a node's scaling does not act on its own translation; the
    // femur's 2.54 doubles to 5.08, written as 2.
    EXPECT_NE(text.find("1\nroot  1 0 0 0 0 0\nlfemur  2 30\n2\n"), std::string::npos) << text;
}

} // namespace
