/*
 * Checks how BRD motion capture text turns into marker animation, and which text is refused. The
 * first tests drive the row reader and writer and the per-sensor track directly; most others write
 * text to one shared path, open it with a reader, obtain options and import into a scene. Opening
 * does not parse: the rows are read when options are asked for, so bad text shows up there and not
 * in Open. Imported curves are then sampled at times worked out from frame numbers and the rate,
 * since row times serve only to find that rate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fileio/YMoxFormatRegistry.h"
#include "formats/motion/BrdTestSupport.h"
#include "formats/motion/YBrdFile.h"
#include "formats/motion/YBrdTrack.h"
#include "formats/motion/YMarkerNodes.h"
#include "kernel/YTime.h"
#include "scene/YMoxObjectManager.h"
#include "scene/attributes/YMoxMarker.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

using brdtest::FindMarker;
using brdtest::ReadBrd;
using brdtest::ValueAt;

namespace {

// The tests compare these times for equality, so both sides have to land on the same tick, with no
// tolerance to absorb a difference.
YTime Seconds(double seconds)
{
    YTime time;
    time.SetSecondDouble(seconds);
    return time;
}

// Two rows of sensor 7 a frame apart, 1/30 s (to the microsecond) apart.
constexpr char kTwoRows[] = "1 7 P 1 2 3 Q 0 0 0 1 0 0\n"
                            "2\t7\tP\t1\t2\t4\tQ\t0\t0\t0\t1\t0\t33333\n";

// Each test gets its own folder, manager and scene. Cases that run in a loop share the path, so
// every Write replaces the text of the case before.
class YBrdTest : public ::testing::Test {
protected:
    // Tests that import more than once make further scenes from the manager, so that markers of an
    // earlier import cannot be mistaken for new ones.
    void SetUp() override { scene = manager.CreateScene(); }

    // The text as the file path.
    void Write(const std::string& text) { moxtest::WriteAll(path, text); }

    moxtest::TempDir dir;
    // The initializer calls dir.File, so dir has to stay declared above this member.
    std::string path = dir.File("capture.brd");
    YMoxObjectManager manager;
    // Obtained from the manager and not deleted by the fixture.
    YMoxScene* scene = nullptr;
};

// --- the file -------------------------------------------------------------------

TEST_F(YBrdTest, ReadsRowsSeparatedByBlanksOrTabs)
{
    Write(kTwoRows);
    YBrdFile file;
    // Open gives back an error value that tests true on failure, hence the negated check.
    ASSERT_FALSE(file.Open(path.c_str(), "r"));
    YBrdRow row;
    // Passing true starts from the first row, and false goes on from the row read last.
    ASSERT_TRUE(file.ReadFrame(row, true));
    EXPECT_EQ(row.frame, 1);
    EXPECT_EQ(row.id, 7);
    EXPECT_EQ(row.position.z, 3.0);
    EXPECT_EQ(row.quaternion.w, 1.0);
    EXPECT_EQ(row.time, YTime(0));
    ASSERT_TRUE(file.ReadFrame(row, false));
    EXPECT_EQ(row.frame, 2);
    EXPECT_EQ(row.position.z, 4.0);
    // Seconds and microseconds add up: 0 s and 33333 microseconds make 0.033333 s.
    EXPECT_EQ(row.time, Seconds(0.033333));
    // A false result alone does not say why there is no row; IsEndOfFile tells that the rows ran
    // out.
    EXPECT_FALSE(file.ReadFrame(row, false));
    EXPECT_TRUE(file.IsEndOfFile());
    // Rewinding reads the first row again.
    ASSERT_TRUE(file.ReadFrame(row, true));
    EXPECT_EQ(row.frame, 1);
}

// Hand-checked: tabs between the tokens, six significant digits, the time
// as whole seconds toward zero and the microseconds left.
TEST_F(YBrdTest, WritesOneRowPerCall)
{
    YBrdFile file;
    ASSERT_FALSE(file.Open(path.c_str(), "w"));
    YBrdRow row;
    row.frame = 30;
    row.id = 2;
    // The third value has seven digits, so six significant ones give 1.23457e+06, while 1.5 and -2
    // are written without trailing zeros. The fourth component does not appear in the row.
    row.position.Set(1.5, -2.0, 1234567.0, 0.0);
    row.quaternion.Set(0.0, 0.0, std::sqrt(0.5), std::sqrt(0.5));
    // 1.25 s, written as 1 and 250000. Multiplying before dividing matters: 5 / 4 on its own would
    // be 1 in integers.
    row.time = YTime(YTime::kTicksPerSecond * 5 / 4);
    file.WriteFrame(row);
    row.frame = -1;
    // -1.25 s has to split into -1 and -250000. Rounding down instead would give -2 and 750000.
    row.time = -row.time;
    file.WriteFrame(row);
    // The text is compared only after Close has reported success, so that no row can still be
    // waiting to be written.
    ASSERT_FALSE(file.Close());
    EXPECT_EQ(moxtest::ReadAll(path), "30\t2\tP\t1.5\t-2\t1.23457e+06\tQ\t0\t0\t0.707107\t0.707107\t1\t250000\n"
                                      "-1\t2\tP\t1.5\t-2\t1.23457e+06\tQ\t0\t0\t0.707107\t0.707107\t-1\t-250000\n");
}

// The records go in as frames 5, 3, 5, 4 with x = 0, 1, 2, 3. After Finish they are frames 3, 4, 5
// with x = 1, 3, 2, the first row of frame 5 being gone.
TEST_F(YBrdTest, ATrackKeepsTheLastRowOfAFrameAndFindsFramesGoingForward)
{
    YBrdTrack track(4);
    for (int frame : {5, 3, 5, 4}) {
        YBrdRecord record;
        record.frame = frame;
        // The count before adding marks each record with its place in the input, which later shows
        // which of the two rows of frame 5 was kept.
        record.position.x = track.GetRecordCount();
        track.AddRecord(record);
    }
    // Finish puts the records in frame order and drops repeated frames, so the count falls from 4
    // to 3 and index 2 is the highest frame.
    track.Finish();
    ASSERT_EQ(track.GetRecordCount(), 3u);
    EXPECT_EQ(track.GetRecord(2).frame, 5);
    EXPECT_EQ(track.GetRecord(2).position.x, 2.0); // the second row of frame 5
    // The lookups ask for rising frames because the track keeps its place between calls. Frame 2
    // lies before the first record, and missing it must not carry the search past frame 4.
    EXPECT_EQ(track.FindFrame(2), nullptr);
    ASSERT_NE(track.FindFrame(4), nullptr);
    EXPECT_EQ(track.FindFrame(4)->position.x, 3.0);
    EXPECT_EQ(track.FindFrame(6), nullptr);
    // The search for frame 6 has passed the last record, so finding frame 3 again takes a rewind.
    track.Rewind();
    EXPECT_NE(track.FindFrame(3), nullptr);
}

// --- the reader -----------------------------------------------------------------

TEST_F(YBrdTest, TwoRowsGiveOneMarkerOfTwoFrames)
{
    Write(kTwoRows);
    YMoxReaderBrd reader(&manager);
    std::unique_ptr<YStreamOptionsMotion> options;
    ASSERT_TRUE(ReadBrd(reader, scene, path, &options)) << reader.GetLastErrorString();
    // One frame in 0.033333 s is about 30.0003 frames per second. The reader reports this measured
    // rate, although the options take the nearby 30 frames mode.
    EXPECT_NEAR(reader.GetRate(), 1.0 / 0.033333, 1e-6);
    EXPECT_EQ(options->GetFrameCount(), 2);
    // 30.0003 frames per second is the 30 frames mode, frame 1 its first frame.
    EXPECT_EQ(options->GetTimeMode(), YTime::eFrames30);
    EXPECT_EQ(options->GetStartTime(), YTime(YTime::GetFramePeriod(YTime::eFrames30)));
    EXPECT_EQ(options->GetOption(YStreamOptionsMotion::eImportAsOpticalSegments), 0);
    EXPECT_EQ(options->GetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition), 1);
    // The take is named after the file, without folder or extension.
    EXPECT_STREQ(scene->GetCurrentTakeName().Buffer(), "capture");

    YMoxNode* marker = FindMarker(scene, 7);
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(marker->GetMarker(), nullptr);
    EXPECT_EQ(static_cast<const YMoxMarker*>(marker->GetMarker())->GetMarkerType(), markernodes::kOpticalMarkerType);
    const YTime first = options->GetStartTime();
    // Steps by the period in the options rather than by the 0.033333 s of the rows, because keys
    // are placed by frame number.
    const YTime second = first + options->GetFramePeriod();
    // Small whole numbers are exact in a float, so the sampled positions can be compared without a
    // tolerance.
    EXPECT_EQ(ValueAt(marker, &YMoxTakeNode::GetTranslationZ, first), 3.0);
    EXPECT_EQ(ValueAt(marker, &YMoxTakeNode::GetTranslationZ, second), 4.0);
    EXPECT_EQ(ValueAt(marker, &YMoxTakeNode::GetTranslationX, second), 1.0);
    EXPECT_EQ(ValueAt(marker, &YMoxTakeNode::GetRotationX, second), 0.0);
    EXPECT_EQ(ValueAt(marker, &YMoxTakeNode::GetOcclusion, second), 0.0);
}

// Sensors in any order become markers in sensor order; a frame without a
// row is occluded and keeps the last position, or 0 when asked.
TEST_F(YBrdTest, AFrameWithoutARowIsOccluded)
{
    // Sensor 9 comes first and with its frames reversed, and it has no row for frame 11. Sensor 3
    // covers frames 10 to 12, so the gap lies inside the range of the take.
    Write("12 9 P 1 1 1 Q 0 0 0 1 0 200000\n"
          "10 9 P 5 5 5 Q 0 0 0 1 0 100000\n"
          "10 3 P 7 0 0 Q 0 0 0 1 0 100000\n"
          "11 3 P 8 0 0 Q 0 0 0 1 0 150000\n"
          "12 3 P 9 0 0 Q 0 0 0 1 0 200000\n");
    for (int keepLast : {1, 0}) {
        SCOPED_TRACE(keepLast);
        // A scene for each pass keeps the markers of the first option value out of the checks of
        // the second.
        YMoxScene* read = manager.CreateScene();
        YMoxReaderBrd reader(&manager);
        std::unique_ptr<YStreamOptionsMotion> options;
        ASSERT_TRUE(ReadBrd(
            reader, read, path,
            [&](YStreamOptionsMotion& o) {
                o.SetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition, keepLast);
            },
            &options))
            << reader.GetLastErrorString();
        // 2 frames in 0.1 s: 20 frames per second, frame 10 at 0.5 s.
        EXPECT_DOUBLE_EQ(reader.GetRate(), 20.0);
        // Frame 10 at 20 frames per second is 0.5 s. The row of frame 10 is stamped 0.1 s, which
        // shows that the stamp is not used as the time of the key.
        EXPECT_EQ(options->GetStartTime(), Seconds(0.5));
        YMoxNode* reference = read->GetRootNode()->FindChild("BRD:reference", false);
        ASSERT_NE(reference, nullptr);
        ASSERT_EQ(reference->GetChildCount(), 2);
        EXPECT_STREQ(reference->GetChild(0)->GetNameWithoutPrefix().Buffer(), "Marker3");
        // Child 0 is sensor 3 and child 1 is sensor 9, whatever their order in the file.
        YMoxNode* marker = reference->GetChild(1);
        // Frame 11 divided by 20 is 0.55 s, the frame sensor 9 lacks. Frame 12 at 0.6 s has a row
        // again, so there the occlusion ends and x becomes 1.
        const YTime gap = Seconds(0.55);
        EXPECT_EQ(ValueAt(marker, &YMoxTakeNode::GetOcclusion, gap), 1.0);
        // The row before the gap, frame 10, has x = 5. With the option off the gap is keyed at 0
        // instead of that value.
        EXPECT_EQ(ValueAt(marker, &YMoxTakeNode::GetTranslationX, gap), keepLast ? 5.0 : 0.0);
        EXPECT_EQ(ValueAt(marker, &YMoxTakeNode::GetOcclusion, Seconds(0.6)), 0.0);
        EXPECT_EQ(ValueAt(marker, &YMoxTakeNode::GetTranslationX, Seconds(0.6)), 1.0);
    }
}

// The marker is looked for below both parents, because it must move to the optical node and not
// appear in both places.
TEST_F(YBrdTest, OpticalSegmentsHangBelowTheOpticalNode)
{
    Write(kTwoRows);
    YMoxReaderBrd reader(&manager);
    ASSERT_TRUE(ReadBrd(reader, scene, path, [](YStreamOptionsMotion& o) {
        // Has to be set before the import, as it decides which parent the markers get; it is 0
        // unless asked for.
        o.SetOption(YStreamOptionsMotion::eImportAsOpticalSegments, 1);
    }));
    EXPECT_NE(FindMarker(scene, 7, "BRD:optical"), nullptr);
    EXPECT_EQ(FindMarker(scene, 7, "BRD:reference"), nullptr);
}

// Quaternions (x, y, z, w) as Euler XYZ degrees, whatever their length.
TEST_F(YBrdTest, QuaternionsBecomeEulerAngles)
{
    struct Case {
        const char* quaternion;
        double x, y, z;
    };
    // A quarter turn has a half angle of 45 degrees, whose sine and cosine are both 0.7071. The
    // entry 0 0 2 2 is not of unit length, yet twice atan2(2, 2) is the same 90 degrees. Four
    // zeros describe no rotation at all and must give zero angles rather than NaN from a division
    // by a zero length.
    const Case cases[] = {
        {"0 0 0.7071067811865476 0.7071067811865476", 0.0, 0.0, 90.0},
        {"0.7071067811865476 0 0 0.7071067811865476", 90.0, 0.0, 0.0},
        {"0 0.7071067811865476 0 0.7071067811865476", 0.0, 90.0, 0.0},
        {"0 0 2 2", 0.0, 0.0, 90.0},
        // Too small to square: still the half turn about X.
        {"1e-155 0 0 0", 180.0, 0.0, 0.0},
        {"0 0 0 0", 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quaternion);
        // One row of frame 0 and sensor 1 is enough here: with a single frame the default rate
        // applies, and the only key lies at the start time.
        Write(std::string("0 1 P 0 0 0 Q ") + c.quaternion + " 0 0\n");
        YMoxScene* read = manager.CreateScene();
        YMoxReaderBrd reader(&manager);
        std::unique_ptr<YStreamOptionsMotion> options;
        ASSERT_TRUE(ReadBrd(reader, read, path, &options)) << reader.GetLastErrorString();
        YMoxNode* marker = FindMarker(read, 1);
        ASSERT_NE(marker, nullptr);
        const YTime t = options->GetStartTime();
        // A half turn may come out as 180 or -180 degrees, which are the same orientation, so X is
        // compared by its size.
        EXPECT_NEAR(std::fabs(ValueAt(marker, &YMoxTakeNode::GetRotationX, t)), c.x, 1e-4);
        EXPECT_NEAR(ValueAt(marker, &YMoxTakeNode::GetRotationY, t), c.y, 1e-4);
        EXPECT_NEAR(ValueAt(marker, &YMoxTakeNode::GetRotationZ, t), c.z, 1e-4);
    }
}

// The rate comes from the time between the first and the last frame;
// when that time is not positive the default mode's rate holds.
TEST_F(YBrdTest, TheRateNeedsTimeToPassBetweenTheFirstAndLastFrame)
{
    // Mode 0 stands for the default mode, so the expected rate is looked up and not written out as
    // a number.
    const double defaultRate = GetFrameRate(0);
    struct Case {
        const char* what;
        const char* rows;
        double rate;
        int frames;
    };
    // First and last go by frame number, not by place in the file: frame 3 at 0.3 s listed ahead
    // of frame 0 at 0 s still gives 3 / 0.3 = 10. The frame count covers the whole range, so
    // frames 0 and 2 make 3 frames from two rows. In the last case 1 / 0.05 s gives 20, with the
    // carriage return counting as a blank.
    const Case cases[] = {
        {"one frame", "4 1 P 0 0 0 Q 0 0 0 1 2 0\n", defaultRate, 1},
        {"equal times", "0 1 P 0 0 0 Q 0 0 0 1 2 0\n1 1 P 0 0 0 Q 0 0 0 1 2 0\n", defaultRate, 2},
        {"the later frame earlier", "0 1 P 0 0 0 Q 0 0 0 1 2 0\n2 1 P 0 0 0 Q 0 0 0 1 1 0\n", defaultRate, 3},
        {"ten frames a second", "3 1 P 0 0 0 Q 0 0 0 1 0 300000\n0 1 P 0 0 0 Q 0 0 0 1 0 0\n", 10.0, 4},
        {"lines ending in CR LF", "0 1 P 0 0 0 Q 0 0 0 1 0 0\r\n1 1 P 0 0 0 Q 0 0 0 1 0 50000\r\n", 20.0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.rows);
        YMoxReaderBrd reader(&manager);
        std::unique_ptr<YStreamOptionsMotion> options;
        ASSERT_TRUE(ReadBrd(reader, manager.CreateScene(), path, &options)) << reader.GetLastErrorString();
        EXPECT_NEAR(reader.GetRate(), c.rate, 1e-9);
        EXPECT_EQ(options->GetFrameCount(), c.frames);
    }
}

// Options asking for more frames than the file holds are lowered to its
// frames: no key past the last row.
TEST_F(YBrdTest, AWallClockGivesTheRate)
{
    // Rows stamped with seconds since an epoch: only the time between the
    // first and the last frame counts.
    Write("1 1 P 0 0 0 Q 0 0 0 1 1700000000 0\n"
          "2 1 P 1 0 0 Q 0 0 0 1 1700000000 8333.333\n"
          "3 1 P 2 0 0 Q 0 0 0 1 1700000000 16666.667\n");
    YMoxReaderBrd reader(&manager);
    // The options alone carry the rate and the count, so this test opens the file and asks for
    // them without importing into a scene.
    ASSERT_TRUE(reader.Open(path.c_str()));
    std::unique_ptr<YStreamOptions> options = reader.GetReadOptions(true);
    ASSERT_NE(options, nullptr) << reader.GetLastErrorString();
    auto* motion = static_cast<YStreamOptionsMotion*>(options.get());
    EXPECT_EQ(motion->GetFrameCount(), 3);
    // Two frames pass in 16666.667 microseconds, which gives 120 but for a few millionths.
    // Counting the full 1700000000 seconds would give a rate close to 0.
    EXPECT_NEAR(motion->GetFrameRate(), 120.0, 1e-3);
}

TEST_F(YBrdTest, AFrameCountPastTheFilesIsLowered)
{
    Write(kTwoRows);
    YMoxReaderBrd reader(&manager);
    std::unique_ptr<YStreamOptionsMotion> options;
    // The callback changes the options before the import. The reader then writes the lowered count
    // into those same options, which is why they are inspected afterwards.
    ASSERT_TRUE(ReadBrd(reader, scene, path, [](YStreamOptionsMotion& o) { o.SetFrameCount(1000000); }, &options));
    EXPECT_EQ(options->GetFrameCount(), 2);
    YFCurve* occlusion = FindMarker(scene, 7)->GetCurrentTakeNode()->GetOcclusion();
    ASSERT_NE(occlusion, nullptr);
    // Only an upper limit is checked: the two frames allow at most two keys, where the count asked
    // for would have allowed a million.
    EXPECT_LE(occlusion->KeyGetCount(), 2);
}

TEST_F(YBrdTest, TheReaderAsksForAnOpenFileAndMotionOptions)
{
    YMoxReaderBrd reader(&manager);
    // The options are null as well, yet the missing file is reported, so the file is checked
    // before the options.
    EXPECT_FALSE(reader.Read(scene, nullptr));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
    EXPECT_EQ(reader.GetReadOptions(true), nullptr);
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
    EXPECT_FALSE(reader.Close());
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
    // A failed Open leaves the reader closed, so the next Open needs no Close before it.
    EXPECT_FALSE(reader.Open(dir.File("missing.brd").c_str()));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
    EXPECT_FALSE(reader.IsOpen());

    Write(kTwoRows);
    ASSERT_TRUE(reader.Open(path.c_str()));
    // Plain stream options lack the motion settings, and the reader refuses them just as it would
    // options that were never set.
    YStreamOptions other;
    EXPECT_FALSE(reader.Read(scene, &other));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eOptionsNotSet);
    std::unique_ptr<YStreamOptionsMotion> motion = YStreamOptionsMotion::Create();
    // With the file open and the options of the right kind, the null scene is the one fault left
    // to report.
    EXPECT_FALSE(reader.Read(nullptr, motion.get()));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eUnidentifiedError);
    EXPECT_TRUE(reader.Close());
    EXPECT_TRUE(reader.GetTracks().empty());
}

TEST_F(YBrdTest, OpeningAnotherFileForgetsTheFirstFilesRows)
{
    Write(kTwoRows);
    YMoxReaderBrd reader(&manager);
    ASSERT_TRUE(reader.Open(path.c_str()));
    // Asking for options parses the file and fills the tracks and the frame count, even though
    // nothing is imported.
    ASSERT_NE(reader.GetReadOptions(false), nullptr) << reader.GetLastErrorString();
    ASSERT_EQ(reader.GetFrameCount(), 2);

    const std::string other = dir.File("other.brd");
    moxtest::WriteAll(other, "5 3 P 0 0 0 Q 0 0 0 1 0 0\n");
    // The reader is still open on the first file. Opening the second must succeed without a Close
    // and empty the tracks at once, before the new rows are parsed.
    ASSERT_TRUE(reader.Open(other.c_str()));
    EXPECT_TRUE(reader.GetTracks().empty());
    std::unique_ptr<YStreamOptions> options = reader.GetReadOptions(false);
    ASSERT_NE(options, nullptr) << reader.GetLastErrorString();
    // One frame and one track of sensor 3 show that the two frames of sensor 7 were not merged in.
    EXPECT_EQ(static_cast<YStreamOptionsMotion*>(options.get())->GetFrameCount(), 1);
    ASSERT_EQ(reader.GetTracks().size(), 1u);
    EXPECT_EQ(reader.GetTracks()[0].GetId(), 3);
}

TEST_F(YBrdTest, TheImporterMakesTheReaderOfItsId)
{
    // The registry hands out a function for each format id, and calling it with a manager gives an
    // owned reader or writer. The casts check the concrete class behind the base pointer.
    ASSERT_NE(GetReaderFormatMaker(eReaderBrd), nullptr);
    std::unique_ptr<YMoxReader> reader = GetReaderFormatMaker(eReaderBrd)(&manager);
    ASSERT_NE(reader, nullptr);
    EXPECT_NE(dynamic_cast<YMoxReaderBrd*>(reader.get()), nullptr);
    ASSERT_NE(GetWriterFormatMaker(eWriterBrd), nullptr);
    std::unique_ptr<YMoxWriter> writer = GetWriterFormatMaker(eWriterBrd)(&manager);
    ASSERT_NE(writer, nullptr);
    EXPECT_NE(dynamic_cast<YMoxWriterBrd*>(writer.get()), nullptr);
}

// Files nobody here wrote: each refused as corrupted with its reason,
// nothing left in the scene.
TEST_F(YBrdTest, RefusesHostileFilesWithTheirReason)
{
    const std::string good = "0 1 P 0 0 0 Q 0 0 0 1 0 0\n";
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // Numbers must fit their target: 1e39 fits a double but not a float, and 3000000000 exceeds
    // the largest int, 2147483647. An infinite number of seconds minus infinite microseconds is
    // NaN. Sparse files are refused by comparing the range with the rows: frames 0 to 100 of 3
    // sensors are 303 places for only 3 rows. Frame 2147483646 at one frame per second would lie
    // more than two billion seconds out.
    const std::vector<Case> cases = {
        {"empty", "", "File is corrupted: no rows"},
        {"blank lines only", "\n \t\n", "File is corrupted: no rows"},
        {"NaN position", good + "1 1 P nan 0 0 Q 0 0 0 1 0 0\n", "File is corrupted (line 2)"},
        {"position past a float", good + "1 1 P 1e39 0 0 Q 0 0 0 1 0 0\n", "File is corrupted (line 2)"},
        {"quaternion past a double", good + "1 1 P 0 0 0 Q 1e999 0 0 1 0 0\n", "File is corrupted (line 2)"},
        {"time of infinity", good + "1 1 P 0 0 0 Q 0 0 0 1 0 inf\n", "File is corrupted (line 2)"},
        {"time of no number", good + "1 1 P 0 0 0 Q 0 0 0 1 1e999 -inf\n", "File is corrupted (line 2)"},
        // A second apart in a billion: frame 1 would be keyed a billion
        // seconds out.
        {"rate past the time line", good + "1 1 P 0 0 0 Q 0 0 0 1 1e9 0\n",
         "File is corrupted: frame 1 lies past the time line"},
        {"frame past an int", good + "3000000000 1 P 0 0 0 Q 0 0 0 1 0 0\n", "File is corrupted (line 2)"},
        {"no P", good + "1 1 0 0 0 Q 0 0 0 1 0 0\n", "File is corrupted (line 2)"},
        {"a lower-case p", good + "1 1 p 0 0 0 Q 0 0 0 1 0 0\n", "File is corrupted (line 2)"},
        {"no Q", good + "1 1 P 0 0 0 0 0 0 1 0 0\n", "File is corrupted (line 2)"},
        {"truncated row", good + "1 1 P 0 0 0 Q 0 0", "File is corrupted (line 2)"},
        {"truncated last row", good + "1 1 P 0 0 0 Q 0 0 0 1 0\n", "File is corrupted (line 2)"},
        {"a word", "frame sensor P x y z Q x y z w s u\n", "File is corrupted (line 1)"},
        {"frames 0 and 2,000,000,000", good + "2000000000 1 P 0 0 0 Q 0 0 0 1 1 0\n",
         "File is corrupted: frames 0 to 2000000000 for 1 sensors in only 2 rows"},
        {"frames of one row each",
         "0 1 P 0 0 0 Q 0 0 0 1 0 0\n0 2 P 0 0 0 Q 0 0 0 1 0 0\n100 3 P 0 0 0 Q 0 0 0 1 1 0\n",
         "File is corrupted: frames 0 to 100 for 3 sensors in only 3 rows"},
        {"frames far from 0", "2147483646 1 P 0 0 0 Q 0 0 0 1 0 0\n2147483647 1 P 0 0 0 Q 0 0 0 1 1 0\n",
         "File is corrupted: frame 2147483646 lies past the time line"},
        // Frames 0 and 2, 2 x 10^8 s apart: frame 2 would be keyed at
        // 2 x 10^8 s, past the ticks of the time line.
        {"last frame past the time line", "0 1 P 0 0 0 Q 0 0 0 1 -1e8 0\n2 1 P 0 0 0 Q 0 0 0 1 1e8 0\n",
         "File is corrupted: frame 2 lies past the time line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.text);
        YMoxScene* read = manager.CreateScene();
        YMoxReaderBrd reader(&manager);
        // Succeeds even for the corrupted texts, because the rows have not been looked at yet.
        ASSERT_TRUE(reader.Open(path.c_str()));
        EXPECT_EQ(reader.GetReadOptions(true), nullptr);
        EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileCorrupted);
        EXPECT_STREQ(reader.GetLastErrorString(), c.reason);
        // The reader gave no options, so the test makes its own to show that Read also refuses the
        // file when the earlier failure is ignored.
        std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
        EXPECT_FALSE(reader.Read(read, options.get()));
        EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileCorrupted);
        // Rows accepted before the bad one must not remain as tracks, nor may nodes have been
        // added to the scene.
        EXPECT_TRUE(reader.GetTracks().empty());
        EXPECT_EQ(read->GetRootNode()->GetChildCount(), 0);
    }
}

// A line longer than the text file's largest buffer ends the parse as
// corrupted, not as the end of the file.
TEST_F(YBrdTest, RefusesAnOverlongLine)
{
    // The second row is complete before the run of zeros starts, so it is the length of the line
    // that has to be reported.
    Write("0 1 P 0 0 0 Q 0 0 0 1 0 0\n1 1 P 0 0 0 Q 0 0 0 1 0 0 " +
          std::string(YMotionTextFile::kMaxCapacity, '0') + "\n");
    YMoxReaderBrd reader(&manager);
    ASSERT_TRUE(reader.Open(path.c_str()));
    EXPECT_EQ(reader.GetReadOptions(true), nullptr);
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileCorrupted);
    EXPECT_STREQ(reader.GetLastErrorString(), "File is corrupted (line 2 is too long)");
}

// A frame given twice keeps its last row, in whatever order the file has
// them.
TEST_F(YBrdTest, ADuplicateFrameKeepsItsLastRow)
{
    // Sorting by frame alone is not enough: the two rows of frame 1 must keep their file order, so
    // that x = 2 wins over x = 1.
    Write("1 1 P 1 0 0 Q 0 0 0 1 0 100000\n0 1 P 0 0 0 Q 0 0 0 1 0 0\n1 1 P 2 0 0 Q 0 0 0 1 0 100000\n");
    YMoxReaderBrd reader(&manager);
    std::unique_ptr<YStreamOptionsMotion> options;
    ASSERT_TRUE(ReadBrd(reader, scene, path, &options)) << reader.GetLastErrorString();
    EXPECT_EQ(options->GetFrameCount(), 2);
    ASSERT_EQ(reader.GetTracks().size(), 1u);
    EXPECT_EQ(reader.GetTracks()[0].GetRecordCount(), 2u);
    // One frame in 0.1 s is 10 frames per second, which puts frame 1 at 0.1 s.
    EXPECT_EQ(ValueAt(FindMarker(scene, 1), &YMoxTakeNode::GetTranslationX, Seconds(0.1)), 2.0);
}

} // namespace
