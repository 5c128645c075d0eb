// The TRC reader on TRC text files: names, units, surplus points and the
// start of the original data, the time-code file beside it, and hostile
// files that fail cleanly.
#include <string>

#include <gtest/gtest.h>

#include "animation/YFCurveSettings.h"
#include "formats/motion/MarkerReaderTestSupport.h"
#include "formats/motion/YMoxReaderTrc.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YTakeInfo.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

using markerreadertest::Find;
using markerreadertest::MarkerKeys;
using markerreadertest::ReadMarkerFile;

// A version 4 file with the counts line and the names given (rows follow
// the empty sixth line).
std::string Trc(const std::string& counts, const std::string& names, const std::string& rows)
{
    return "PathFileType\t4\t(X/Y/Z)\tcapture.trc\t\n"
           "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\tOrigDataRate\tOrigDataStartFrame\tOrigNumFrames\t\n" +
           counts + "\nFrame#\tTime\t" + names + "\n\t\tX1\tY1\tZ1\tX2\tY2\tZ2\t\n\n" + rows;
}

// Two markers at 120 frames per second from frame 61, millimetres; frame
// 2 has Left Knee occluded and a third point, frame 3 Head occluded.
const std::string kCapture =
    Trc("120.00\t120.00\t3\t2\tmm\t120.00\t61\t3\t", "Left Knee\t\t\tHead\t\t\t",
        "61\t0.500\t10.00000\t20.00000\t30.00000\t40.00000\t50.00000\t60.00000 \n"
        "62\t0.508\t\t\t\t40.00000\t50.00000\t60.00000\t1.00000\t2.00000\t3.00000 \n"
        "63\t0.517\t12.00000\t22.00000\t32.00000\t\t\t \n");

class TrcReaderTest : public ::testing::Test {
protected:
    void SetUp() override { SetImportConstantKeyReducer(false); }
    void TearDown() override { SetImportConstantKeyReducer(true); }
    markerreadertest::ReadResult Read(const std::string& text)
    {
        const std::string path = dir.File("capture.trc");
        moxtest::WriteAll(path, text);
        YMoxReaderTrc reader(&manager);
        return ReadMarkerFile(reader, scene, path);
    }

    moxtest::TempDir dir;
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
};

TEST_F(TrcReaderTest, ReadsNamesUnitsSurplusPointsAndTheOriginalStart)
{
    const auto result = Read(kCapture);
    ASSERT_TRUE(result.read) << result.text;
    YMoxNode* parent = Find(scene, "TRC:optical");
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->GetChildCount(), 3);
    EXPECT_STREQ(parent->GetChild(0)->GetNameWithoutPrefix().Buffer(), "Left_Knee");
    EXPECT_STREQ(parent->GetChild(1)->GetNameWithoutPrefix().Buffer(), "Head");
    EXPECT_STREQ(parent->GetChild(2)->GetNameWithoutPrefix().Buffer(), "*Unnamed_3");
    // Millimetres to centimetres; occluded points carry the last position,
    // points a row lacks are keyed at the origin.
    EXPECT_EQ(MarkerKeys(scene, "Left_Knee"), "1,2,3,0;1,2,3,1;1.2,2.2,3.2,0;");
    EXPECT_EQ(MarkerKeys(scene, "Head"), "4,5,6,0;4,5,6,0;4,5,6,1;");
    EXPECT_EQ(MarkerKeys(scene, "*Unnamed_3"), "0,0,0,1;0.1,0.2,0.3,0;0,0,0,1;");
    // Frame 61 at 120 frames per second starts at half a second.
    YFCurve* x = Find(scene, "Head")->GetCurrentTakeNode()->GetTranslationX();
    EXPECT_EQ(x->KeyGetTime(0).Get(), YTime::kTicksPerSecond / 2);
    EXPECT_EQ(x->KeyGetTime(1).Get(), YTime::kTicksPerSecond / 2 + YTime::kTicksPerSecond / 120);
    YTakeInfo* info = scene->GetTakeInfo("capture");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mLocalTimeStart.Get(), YTime::kTicksPerSecond / 2);
}

TEST_F(TrcReaderTest, TimeCodeFileBesideItGivesTheStartWithoutACallback)
{
    moxtest::WriteAll(dir.File("capture.tc"), "01:00:00:00\nSMPTE\n30\n");
    const auto result = Read(kCapture);
    ASSERT_TRUE(result.read) << result.text;
    YFCurve* x = Find(scene, "Head")->GetCurrentTakeNode()->GetTranslationX();
    EXPECT_EQ(x->KeyGetTime(0).Get(), 3600 * YTime::kTicksPerSecond);
}

TEST_F(TrcReaderTest, InvalidTimeCodeFileKeepsTheHeaderStart)
{
    moxtest::WriteAll(dir.File("capture.tc"), "01:00:00:27\nEBU\n25\n");
    const auto result = Read(kCapture);
    ASSERT_TRUE(result.read) << result.text;
    YFCurve* x = Find(scene, "Head")->GetCurrentTakeNode()->GetTranslationX();
    EXPECT_EQ(x->KeyGetTime(0).Get(), YTime::kTicksPerSecond / 2);
}

TEST_F(TrcReaderTest, HostileFilesFailCorruptedAndLeaveNothing)
{
    const std::string names = "A\t\t\tB\t\t\t";
    const std::string row = "1\t0.000\t1\t2\t3\t4\t5\t6 \n";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"version 5", "PathFileType\t5\t(X/Y/Z)\tx\n"},
        {"units in inches", Trc("30\t30\t1\t2\tin\t30\t1\t1", names, row)},
        {"rate zero", Trc("0\t30\t1\t2\tmm\t30\t1\t1", names, row)},
        {"markers past the file", Trc("30\t30\t1\t2000000000\tmm\t30\t1\t1", names, row)},
        {"frames past the file", Trc("30\t30\t2000000000\t2\tmm\t30\t1\t1", names, row)},
        {"names missing", Trc("30\t30\t1\t2\tmm\t30\t1\t1", "", "")},
        {"bytes", std::string("PathFileType\t4\t\x00\xff", 17)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int nodes = manager.GetNodeCount();
        const auto result = Read(c.text);
        EXPECT_FALSE(result.read);
        EXPECT_EQ(result.error, YMoxReader::eFileCorrupted) << result.text;
        EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
        EXPECT_EQ(manager.GetNodeCount(), nodes);
    }
}

} // namespace
