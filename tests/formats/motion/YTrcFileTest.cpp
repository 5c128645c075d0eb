// The TRC marker file: header versions, units and start frame, names and
// axis cells, rows of any length, hostile files, the written text, round
// trips through the class, and the time-code side file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "formats/motion/MarkerFileTestSupport.h"
#include "formats/motion/YTrcFile.h"
#include "formats/motion/YTrcFormat.h"
#include "support/AddressSpaceLimit.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

#ifdef MOX_TEST_SANITIZED
// Read by AddressSanitizer at start-up: a block past 256 MB is reported at
// once, so that a count that sizes names or rows fails fast.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=256"; }
#endif

namespace {

// Version 4 repeats the five keys of version 3 and adds three Orig ones. The reader checks the key
// line against the version number: a version 4 file with only the five keys is refused.
const char* const kVersion4Keys =
    "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\tOrigDataRate\tOrigDataStartFrame\tOrigNumFrames\t\n";
const char* const kVersion3Keys = "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\n";

// Values follow the order of the keys, so the third is the frame count and the fourth the marker
// count. The caller supplies the line end, which lets a test append names and rows directly.
std::string Version4(const std::string& values)
{
    return std::string("PathFileType\t4\t(X/Y/Z)\tcapture.trc\t\n") + kVersion4Keys + values;
}

// The defaults are values that no accepted header in these tests gives, so a field the reader
// forgot to set cannot pass a check by chance.
struct Header {
    int markers = -1;
    int frames = -1;
    double rate = 0.0;
    YTime start = YTime(77);
    double scale = 0.0;
};

// One file object and one path serve a whole test, so a loop over cases closes the file before the
// next text is written. The directory is declared before the path, which is built from it.
class TrcFileTest : public ::testing::Test {
protected:
    // An ASSERT leaves only this helper, not the test that called it: a failed open is recorded
    // and the caller runs on.
    void OpenText(const std::string& text)
    {
        moxtest::WriteAll(mPath, text);
        ASSERT_EQ(mFile.Open(mPath.c_str(), "r"), 0);
    }
    bool ReadHeader(Header& h) { return mFile.ReadHeader(h.markers, h.start, h.frames, h.rate, h.scale); }
    // Opens a version 3 file of the names text and reads its names.
    bool ReadNames(const std::string& names, std::vector<YString>& out)
    {
        // The marker count in the header is the size of the caller's vector, so the vector must be
        // sized to the number of markers before the call.
        OpenText("PathFileType\t3\t(X/Y/Z)\tx\n" + std::string(kVersion3Keys) + "30\t30\t1\t" +
                 std::to_string(out.size()) + "\tmm\n" + names);
        Header h;
        return ReadHeader(h) && mFile.ReadMarkerNames(out, false);
    }
    // Reads one row after a header and names of one marker.
    bool ReadRow(const std::string& row, YMarkerFrame& frame)
    {
        // The header promises one marker whatever the row holds. Rows with more or fewer points
        // therefore show that the row's own cells decide how many points come back.
        OpenText(Version4("30\t30\t1\t1\tmm\t30\t1\t1\n") + "Frame#\tTime\tA\t\t\t\n\t\tX1\tY1\tZ1\t\n\n" + row);
        Header h;
        std::vector<YString> names(1);
        // Header, names and rows are read in file order. The first two are the same text on each
        // call, so differing results between row cases come from the row.
        if (!ReadHeader(h) || !mFile.ReadMarkerNames(names, false))
            return false;
        return mFile.ReadFrame(frame, 1, mTime, mNumber, YTime(1), true);
    }

    moxtest::TempDir mDir;
    std::string mPath = mDir.File("capture.trc");
    YTrcFile mFile;
    YTime mTime;
    int mNumber = 0;
};

// --- header ----------------------------------------------------------------------

struct HeaderCase {
    const char* what;
    std::string text;
    bool read;
    // Factor from the file's unit to centimetres: 0.1 for mm, 1 for cm and 100 for m. Not looked
    // at when the header is refused.
    double scale;
    // Start frames count from 1, so frame 61 at 120 frames per second starts at (61 - 1) / 120 =
    // 0.5 seconds.
    int64_t startTicks;
};

TEST_F(TrcFileTest, ChecksTheHeader)
{
    const int64_t second = YTime::kTicksPerSecond;
    // The two large marker counts hit different limits: 2000000000 fits an int but is far more
    // than so short a file can hold, while 2147483648 is one past the largest 32-bit int.
    const HeaderCase cases[] = {
        {"version 3", "PathFileType\t3\t(X/Y/Z)\tf.trc\n" + std::string(kVersion3Keys) + "60\t60\t10\t2\tMM\n",
         true, 0.1, 0},
        {"version 4 start", Version4("120\t120\t10\t2\tmm\t120\t61\t10\t\n"), true, 0.1, second / 2},
        {"metres", Version4("120\t120\t10\t2\tm\t120\t1\t10\n"), true, 100.0, 0},
        {"centimetres", Version4("120\t120\t10\t2\tcm\t120\t1\t10\n"), true, 1.0, 0},
        {"version 5", "PathFileType\t5\t(X/Y/Z)\tf\n" + std::string(kVersion4Keys) + "1\t1\t1\t1\tmm\t1\t1\t1\n",
         false, 0, 0},
        {"inches", Version4("120\t120\t10\t2\tin\t120\t1\t10\n"), false, 0, 0},
        {"no axes", "PathFileType\t4\tf\n" + std::string(kVersion4Keys) + "1\t1\t1\t1\tmm\t1\t1\t1\n", false, 0, 0},
        {"no file name", "PathFileType\t4\t(X/Y/Z)\n" + std::string(kVersion4Keys) + "1\t1\t1\t1\tmm\t1\t1\t1\n",
         false, 0, 0},
        {"version 3 keys in 4", "PathFileType\t4\t(X/Y/Z)\tf\n" + std::string(kVersion3Keys) + "1\t1\t1\t1\tmm\n",
         false, 0, 0},
        {"zero rate", Version4("0\t120\t10\t2\tmm\t120\t1\t10\n"), false, 0, 0},
        {"infinite rate", Version4("inf\t120\t10\t2\tmm\t120\t1\t10\n"), false, 0, 0},
        {"rate no number", Version4("nan\t120\t10\t2\tmm\t120\t1\t10\n"), false, 0, 0},
        {"negative frames", Version4("120\t120\t-1\t2\tmm\t120\t1\t10\n"), false, 0, 0},
        {"negative markers", Version4("120\t120\t1\t-2\tmm\t120\t1\t10\n"), false, 0, 0},
        {"huge markers", Version4("120\t120\t1\t2000000000\tmm\t120\t1\t10\n"), false, 0, 0},
        {"markers past int", Version4("120\t120\t1\t2147483648\tmm\t120\t1\t10\n"), false, 0, 0},
        {"no OrigNumFrames", Version4("120\t120\t10\t2\tmm\t120\t1\n"), false, 0, 0},
        {"start beyond time", Version4("1e-9\t1\t10\t2\tmm\t1\t2000000000\t10\n"), false, 0, 0},
        {"empty", "", false, 0, 0},
    };
    for (const HeaderCase& c : cases) {
        OpenText(c.text);
        Header h;
        EXPECT_EQ(ReadHeader(h), c.read) << c.what;
        if (c.read) {
            // The counts are fixed here rather than kept in the table, so an accepted case has to
            // declare 10 frames and 2 markers.
            EXPECT_EQ(h.markers, 2) << c.what;
            EXPECT_EQ(h.frames, 10) << c.what;
            EXPECT_EQ(h.scale, c.scale) << c.what;
            EXPECT_EQ(h.start, YTime(c.startTicks)) << c.what;
        } else {
            // A refused header must also leave a message saying why.
            EXPECT_FALSE(mFile.GetMessage().IsEmpty()) << c.what;
        }
        mFile.Close();
    }
}

// Eight bytes a marker at least (its name, its axis cells and their tabs):
// NumMarkers may reach (file size + 1) / 8, not beyond.
TEST_F(TrcFileTest, RefusesMoreMarkersThanTheFileCanHold)
{
    // The five-character placeholder is replaced by five digits, so the file size, and with it the
    // limit, stays the same. The text is 154 bytes long, which gives (154 + 1) / 8 = 19: a count
    // of 00019 is read and 00020 is refused.
    const std::string text = Version4("30\t30\t0\tNNNNN\tmm\t30\t1\t0\n");
    const size_t most = (text.size() + 1) / 8;
    for (const size_t markers : {most, most + 1}) {
        char count[8];
        std::snprintf(count, sizeof count, "%05zu", markers);
        std::string file = text;
        file.replace(file.find("NNNNN"), 5, count);
        OpenText(file);
        Header h;
        EXPECT_EQ(ReadHeader(h), markers == most) << markers;
        mFile.Close();
    }
}

// --- names ------------------------------------------------------------------------

TEST_F(TrcFileTest, ReadsNamesWithBlanksAndUnnamedMarkers)
{
    // Blanks in a name become underscores. An unnamed marker is numbered by its place in the file,
    // counted from 1, and not by digits in its own text: C3D_Unnamed12 in fifth place becomes
    // *Unnamed_5. Axis cells match in either case, as x4 shows.
    std::vector<YString> names(5);
    ASSERT_TRUE(ReadNames("Frame#\tTime\tLeft Knee\t\t\tHip\t\t\tUnnamed\t\t\tB\t\t\tC3D_Unnamed12\t\t\t\n"
                          "\t\tX1\tY1\tZ1\tX2\tY2\tZ2\tX3\tY3\tZ3\tx4\ty4\tz4\tX5\tY5\tZ5\t\n\n",
                          names))
        << mFile.GetMessage().Buffer();
    const char* const expected[] = {"Left_Knee", "Hip", "*Unnamed_3", "B", "*Unnamed_5"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(names[i].Buffer(), expected[i]);
}

TEST_F(TrcFileTest, ReadsNamesAndAxesGoingOnOnTheNextLine)
{
    // The names line breaks after A and the axis line after Y1. Both must be read on past the line
    // end until two markers are complete.
    std::vector<YString> names(2);
    ASSERT_TRUE(ReadNames("Frame#\tTime\tA\n\tB\t\t\t\n\t\tX1\tY1\n\tZ1\tX2\tY2\tZ2\n", names))
        << mFile.GetMessage().Buffer();
    EXPECT_STREQ(names[1].Buffer(), "B");
}

TEST_F(TrcFileTest, CutsAnOverlongNameAndKeepsTheNext)
{
    std::vector<YString> names(2);
    // The rest of the overlong name has to be skipped up to its tab; otherwise the leftover
    // letters would be taken for the next cell and B would be lost.
    ASSERT_TRUE(ReadNames("Frame#\tTime\t" + std::string(1500, 'a') + "\t\t\tB\t\t\t\n\t\tX1\tY1\tZ1\tX2\tY2\tZ2\n",
                          names));
    EXPECT_EQ(names[0].GetLen(), trcfmt::kNameMax);
    EXPECT_STREQ(names[1].Buffer(), "B");
}

TEST_F(TrcFileTest, FailsNamesAndAxesThatDoNotMatch)
{
    // Each text spoils one thing: the first key, the Time key, the order of the axes, the third
    // axis, the names, and last the axis line as a whole.
    const char* const texts[] = {
        "Frame\tTime\tA\t\t\t\n\t\tX1\tY1\tZ1\n",
        "Frame#\tA\t\t\t\n\t\tX1\tY1\tZ1\n",
        "Frame#\tTime\tA\t\t\t\n\t\tX1\tZ1\tY1\n",
        "Frame#\tTime\tA\t\t\t\n\t\tX1\tY1\n",
        "Frame#\tTime\n",
        "Frame#\tTime\tA\t\t\t\n",
    };
    for (const char* text : texts) {
        std::vector<YString> names(1);
        EXPECT_FALSE(ReadNames(text, names)) << text;
        EXPECT_FALSE(mFile.GetMessage().IsEmpty()) << text;
        mFile.Close();
    }
}

// --- rows ---------------------------------------------------------------------------

TEST_F(TrcFileTest, ReadsAnOccludedAndAValidPoint)
{
    YMarkerFrame frame;
    ASSERT_TRUE(ReadRow("1\t0.000\t\t\t\t10.00000\t20.00000\t30.00000 \n", frame)) << mFile.GetMessage().Buffer();
    ASSERT_EQ(frame.size(), 2u);
    // A w of 1 marks an occluded point and 0 a seen one. Three empty cells are a valid point of
    // the first kind, not the end of the row.
    EXPECT_EQ(frame[0].w, 1.0);
    EXPECT_EQ(frame[0].x, 0.0);
    EXPECT_EQ(frame[1].w, 0.0);
    // The number comes back as it stands in the file, in millimetres. The factor of 0.1 is handed
    // out by ReadHeader and is not applied by ReadFrame.
    EXPECT_EQ(frame[1].x, 10.0);
    EXPECT_EQ(frame[1].y, 20.0);
    EXPECT_EQ(frame[1].z, 30.0);
    EXPECT_EQ(mNumber, 1);
    EXPECT_EQ(mTime, YTime(0));
}

struct RowCase {
    const char* row;
    bool read;
    // Points in the frame after the call. A row that fails must leave none.
    size_t points;
};

// A row ends at its first cell that cannot be read, keeping the points
// before it; only its frame number and time are required.
TEST_F(TrcFileTest, ReadsRowsUpToTheirFirstBadCell)
{
    // A point counts only when all three of its cells can be read, so 4, 5, inf adds nothing to
    // the one before it. The time needs something after it: a blank before the line end is enough
    // for a row of no points, while a bare line end fails. Of the large times, 1e999 overflows a
    // double, whereas 1e300 is a finite number but too many seconds for a YTime.
    const RowCase cases[] = {
        {"7\t1.250\t1\t2\t3 \n", true, 1},
        {"\n\n7\t1.250\t1\t2\t3\r\n", true, 1},
        {"7\t1.250\t1\t2\t3\t4\t5\t6\t7\t8\t9 \n", true, 3},
        {"7\t1.250\t1\t2\t3\tnan\t5\t6 \n", true, 1},
        {"7\t1.250\t1\t2\t3\t4\t5\tinf\n", true, 1},
        {"7\t1.250\t1\t2\t3\t4\t1e999\t6 \n", true, 1},
        {"7\t1.250\t1x2\t3 \n", true, 0},
        {"7\t1.250\t1\t2\t3", true, 1},
        {"7\t1.250 \n", true, 0},
        {"7\t1.250\n", false, 0},
        {"x\t1.250\t1\t2\t3\n", false, 0},
        {"7\tnan\t1\t2\t3\n", false, 0},
        {"7\t1e999\t1\t2\t3\n", false, 0},
        {"7\t1e300\t1\t2\t3\n", false, 0},
        {"2147483648\t1\t1\t2\t3\n", false, 0},
        {"", false, 0},
    };
    for (const RowCase& c : cases) {
        YMarkerFrame frame;
        EXPECT_EQ(ReadRow(c.row, frame), c.read) << c.row;
        EXPECT_EQ(frame.size(), c.points) << c.row;
        if (c.read) {
            // Accepted rows all carry frame 7 at 1.250 seconds, which is 5/4 of the ticks of a
            // second. A new accepted case has to keep both.
            EXPECT_EQ(mNumber, 7) << c.row;
            EXPECT_EQ(mTime, YTime(YTime::kTicksPerSecond * 5 / 4)) << c.row;
        } else {
            EXPECT_FALSE(mFile.GetMessage().IsEmpty()) << c.row;
        }
        mFile.Close();
    }
}

// Separators come back after a row: the next header read still works.
TEST_F(TrcFileTest, ReadsTheHeaderAgainAfterRows)
{
    YMarkerFrame frame;
    ASSERT_TRUE(ReadRow("1\t0\t1\t2\t3 \n2\t0.1\t1\t2\t3 \n", frame));
    Header h;
    // The file is still open and has been read past its first row, so ReadHeader has to return to
    // the start by itself.
    ASSERT_TRUE(ReadHeader(h)) << mFile.GetMessage().Buffer();
    EXPECT_EQ(h.markers, 1);
}

TEST_F(TrcFileTest, KeepsALongRowInItsLine)
{
    // The row is about 120 KB: 20000 points of six characters each. The cap on address space makes
    // the read fail if its buffers grow out of all proportion to that.
    moxtest::AddressSpaceLimit limit(moxtest::kTwoGiB);
    std::string row = "1\t0";
    for (int i = 0; i < 20000; ++i)
        row += "\t1\t2\t3";
    YMarkerFrame frame;
    ASSERT_TRUE(ReadRow(row + " \n", frame));
    EXPECT_EQ(frame.size(), 20000u);
}

// --- writing -------------------------------------------------------------------------

TEST_F(TrcFileTest, WritesTheFileText)
{
    ASSERT_EQ(mFile.Open(mPath.c_str(), "w"), 0);
    // Half a second at 30 frames per second is 15 frames, so OrigDataStartFrame is written as 16,
    // counted from 1.
    const YTime start(YTime::kTicksPerSecond / 2);
    ASSERT_TRUE(mFile.WriteHeader(2, start, 2, 30.0, 1.0));
    // Tab, carriage return and line feed would break the cells, so each becomes an underscore,
    // which gives Head_Top__. The blank in Left Knee is kept on writing; it is reading that
    // replaces it.
    ASSERT_TRUE(mFile.WriteMarkerNames({YString("Left Knee"), YString("Head\tTop\r\n")}));
    const YVector4 first[2] = {YVector4(1, 2, 3, 0), YVector4(7, 8, 9, 1)};
    // Coordinates are multiplied by ten to give millimetres, so 0.000001 comes out as 0.00001, the
    // last of the five decimals. A w of 0.25 is still written as a seen point; the w of 1 above
    // gives empty cells.
    const YVector4 second[2] = {YVector4(1.5, -2.25, 0.000001, 0), YVector4(4, 5, 6, 0.25)};
    ASSERT_TRUE(mFile.WriteFrame(first, 2, start, 1));
    // The time cell is absolute, 0.5 + 1/30 = 0.533, while the frame number counts from 1 and
    // ignores the start frame of 16.
    ASSERT_TRUE(mFile.WriteFrame(second, 2, start + YTime(YTime::kTicksPerSecond / 30), 2));
    ASSERT_TRUE(mFile.WriteEnd());
    ASSERT_EQ(mFile.Close(), 0);
    EXPECT_EQ(moxtest::ReadAll(mPath),
              "PathFileType\t4\t(X/Y/Z)\tVostrel\t\n"
              "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\tOrigDataRate\tOrigDataStartFrame\tOrigNumFrames\t\n"
              "30.00\t30.00\t2\t2\tmm\t30.00\t16\t2\t\n"
              "Frame#\tTime\tLeft Knee\t\t\tHead_Top__\t\t\t\n"
              "\t\tX1\tY1\tZ1\tX2\tY2\tZ2\t\n"
              "\n"
              "1\t0.500\t10.00000\t20.00000\t30.00000\t\t\t \n"
              "2\t0.533\t15.00000\t-22.50000\t0.00001\t40.00000\t50.00000\t60.00000 \n");
}

TEST_F(TrcFileTest, WritesRatesWithTheDigitsTheyNeed)
{
    // Two decimals are the least. 29.97002617 is near enough to 29.97 to be cut there, but 23.976
    // keeps its third decimal, since 23.98 would be 0.004 off, and 1000/3 is written with sixteen
    // digits.
    const struct {
        double rate;
        const char* line;
    } cases[] = {
        {30.0, "30.00\t30.00\t0\t0\tmm\t30.00\t1\t0\t\n"},
        {29.97002617, "29.97\t29.97\t0\t0\tmm\t29.97\t1\t0\t\n"},
        {23.976, "23.976\t23.976\t0\t0\tmm\t23.976\t1\t0\t\n"},
        {1000.0 / 3.0, "333.3333333333333\t333.3333333333333\t0\t0\tmm\t333.3333333333333\t1\t0\t\n"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(mFile.Open(mPath.c_str(), "w"), 0);
        // With no markers and no frames promised, WriteEnd succeeds without a single WriteFrame.
        ASSERT_TRUE(mFile.WriteHeader(0, YTime(0), 0, c.rate, 1.0));
        ASSERT_TRUE(mFile.WriteMarkerNames({}));
        ASSERT_TRUE(mFile.WriteEnd());
        ASSERT_EQ(mFile.Close(), 0);
        const std::string text = moxtest::ReadAll(mPath);
        // Finds the second line end and steps past it, to the start of the line of values.
        const size_t line3 = text.find('\n', text.find('\n') + 1) + 1;
        EXPECT_EQ(text.substr(line3, text.find('\n', line3) + 1 - line3), c.line) << c.rate;
        Header h;
        OpenText(text);
        ASSERT_TRUE(ReadHeader(h));
        // What matters is that the rounded text reads back within the tolerance, not that it gives
        // the same double.
        EXPECT_NEAR(h.rate, c.rate, trcfmt::kRateTolerance) << c.rate;
        mFile.Close();
    }
}

TEST_F(TrcFileTest, WritesPointsWithoutNumbersAsOccludedAndWarns)
{
    ASSERT_EQ(mFile.Open(mPath.c_str(), "w"), 0);
    ASSERT_TRUE(mFile.WriteHeader(2, YTime(0), 1, 30.0, 1.0));
    ASSERT_TRUE(mFile.WriteMarkerNames({YString(""), YString("b")}));
    // Both points are flagged as seen. The first has no number for x; the second has a finite x,
    // but ten times 1e308 is beyond the largest double, about 1.8e308.
    const YVector4 points[2] = {YVector4(std::numeric_limits<double>::quiet_NaN(), 1, 2, 0),
                                YVector4(1e308, 1, 2, 0)};
    ASSERT_TRUE(mFile.WriteFrame(points, 2, YTime(0), 1));
    // The call succeeds and the message serves as a warning that counts the points changed in this
    // way.
    EXPECT_NE(mFile.GetMessage().Find("occluded: 2"), -1) << mFile.GetMessage().Buffer();
    ASSERT_TRUE(mFile.WriteEnd());
    ASSERT_EQ(mFile.Close(), 0);
    const std::string text = moxtest::ReadAll(mPath);
    // An empty name is written "Unnamed", read back as "*Unnamed_1".
    EXPECT_NE(text.find("Frame#\tTime\tUnnamed\t\t\tb\t\t\t\n"), std::string::npos) << text;
    // One bad coordinate empties all three cells of its point, though y and z are good numbers:
    // six empty cells for the two markers.
    EXPECT_NE(text.find("\n1\t0.000\t\t\t\t\t\t \n"), std::string::npos) << text;
}

TEST_F(TrcFileTest, RefusesAStartBeyondTheFrameNumbersAndKeepsThePreviousFile)
{
    moxtest::WriteAll(mPath, "previous");
    ASSERT_EQ(mFile.Open(mPath.c_str(), "w"), 0);
    // 366 days are 31622400 seconds, which at 120 frames per second is frame 3794688000, past the
    // largest 32-bit int.
    EXPECT_FALSE(mFile.WriteHeader(1, YTime(YTime::kTicksPerHour * 24 * 366), 1, 120.0, 1.0));
    EXPECT_FALSE(mFile.GetMessage().IsEmpty());
    mFile.Abandon();
    // Opening for writing must not touch the file already at the path; giving up leaves its old
    // text there.
    EXPECT_EQ(moxtest::ReadAll(mPath), "previous");

    ASSERT_EQ(mFile.Open(mPath.c_str(), "w"), 0);
    ASSERT_TRUE(mFile.WriteHeader(1, YTime(0), 2, 120.0, 1.0));
    ASSERT_TRUE(mFile.WriteMarkerNames({YString("a")}));
    const YVector4 point(1, 2, 3, 0);
    ASSERT_TRUE(mFile.WriteFrame(&point, 1, YTime(0), 1));
    EXPECT_FALSE(mFile.WriteEnd()); // one frame of two
    // This offers two points where the header promised one marker, and only one exists at the
    // address, so the call must fail before it reads them.
    EXPECT_FALSE(mFile.WriteFrame(&point, 2, YTime(0), 2));
    // The old text is still in place after a written frame and a failed end, even before Abandon
    // is called.
    EXPECT_EQ(moxtest::ReadAll(mPath), "previous");
    mFile.Abandon();
    EXPECT_EQ(moxtest::ReadAll(mPath), "previous");
}

TEST_F(TrcFileTest, RoundTripsACaptureThroughTheClass)
{
    markertest::Capture written = markertest::MakeCapture(6, 20, 30.0, YTime(YTime::kTicksPerSecond / 2));
    written.names[2] = "Left Knee";
    written.names[4] = "Head\tTop";
    ASSERT_TRUE(markertest::WriteCapture(mFile, mPath, written));
    markertest::Capture read;
    // A second object does the reading, so nothing the writer remembers can make up for something
    // absent from the file.
    YTrcFile reader;
    ASSERT_TRUE(markertest::ReadCapture(reader, mPath, false, read));
    // Only the names differ from what was written: the blank is replaced on reading and the tab
    // already on writing.
    markertest::Capture expected = written;
    expected.names[2] = "Left_Knee";
    expected.names[4] = "Head_Top";
    // Five decimals of millimetres; occluded points come back at the origin.
    markertest::ExpectSameCapture(expected, read, 1e-6, false);
}

TEST_F(TrcFileTest, RoundTripsAPointInCentimetres)
{
    markertest::Capture written;
    written.names = {YString("a")};
    // These values need no more than the five decimals written, 1.5 becoming 15.00000, so the
    // comparison can be much tighter than for a whole capture.
    written.frames = {{YVector4(1.5, 2.0, 3.0, 0.0)}};
    ASSERT_TRUE(markertest::WriteCapture(mFile, mPath, written));
    EXPECT_NE(moxtest::ReadAll(mPath).find("\t15.00000\t20.00000\t30.00000 \n"), std::string::npos);
    markertest::Capture read;
    YTrcFile reader;
    ASSERT_TRUE(markertest::ReadCapture(reader, mPath, false, read));
    markertest::ExpectSameCapture(written, read, 1e-12, true);
}

// --- time-code side file -------------------------------------------------------------------

struct TimeCodeCase {
    const char* what;
    std::string text;
    bool read;
    int64_t ticks; // -1: not checked
};

TEST(TrcTimeCodeTest, ParsesTheThreeLines)
{
    const int64_t second = YTime::kTicksPerSecond;
    // Frames are a fraction of the rate: 00:00:10:15 at 25 is 10 + 15/25 = 10.6 seconds. The
    // standards differ at the edges. SMPTE takes frame 30 at rate 30, giving the next full second,
    // while EBU refuses frame 25 at 25. A rate of 27 is read under SMPTE but refused under System
    // Clock.
    const TimeCodeCase cases[] = {
        {"SMPTE 30", "01:00:00:00\nSMPTE\n30\n", true, YTime::kTicksPerHour},
        {"EBU", "00:00:10:15\nEBU\n25\n", true, second * 10 + second * 15 / 25},
        {"System Clock any case", "00:00:01:05\nsystem clock\n60\n", true, second + second * 5 / 60},
        {"frames up to the rate", "00:00:01:30\nSMPTE\n30\n", true, 2 * second},
        {"carriage returns", "00:00:01:00\r\nSMPTE 12M\r\n30\r\n", true, second},
        {"other rate: default mode", "00:00:00:00\nSMPTE\n27\n", true, 0},
        {"long first line", "00:00:02:10" + std::string(300, 'x') + "\nSMPTE\n30\n", true,
         2 * second + second * 10 / 30},
        {"EBU frame 25", "00:00:10:25\nEBU\n25\n", false, 0},
        {"System Clock without mode", "00:00:01:05\nSystem Clock\n27\n", false, 0},
        {"frames past the rate", "00:00:01:31\nSMPTE\n30\n", false, 0},
        {"first line lacks a field", "01:00:00\nSMPTE\n30\n", false, 0},
        {"first line lacks frames", "01:00:00:\nSMPTE\n30\n", false, 0},
        {"first line of words", "one:two:three:four\nSMPTE\n30\n", false, 0},
        {"hours of a second day", "24:00:00:00\nSMPTE\n30\n", false, 0},
        {"hours past any clock", "2000000000:00:00:00\nSMPTE\n30\n", false, 0},
        {"hours past int", "99999999999:00:00:00\nSMPTE\n30\n", false, 0},
        {"negative hours", "-1:00:00:00\nSMPTE\n30\n", false, 0},
        {"minutes", "00:60:00:00\nSMPTE\n30\n", false, 0},
        {"seconds", "00:00:60:00\nSMPTE\n30\n", false, 0},
        {"negative frames", "00:00:00:-1\nSMPTE\n30\n", false, 0},
        {"unknown standard", "00:00:00:00\nPAL\n25\n", false, 0},
        {"no rate line", "00:00:00:00\nSMPTE\n", false, 0},
        {"rate no number", "00:00:00:00\nSMPTE\nfast\n", false, 0},
        {"rate nan", "00:00:00:00\nSMPTE\nnan\n", false, 0},
        {"rate inf", "00:00:00:00\nSMPTE\ninf\n", false, 0},
        {"negative minutes", "00:-1:00:00\nSMPTE\n30\n", false, 0},
        {"negative seconds", "00:00:-1:00\nSMPTE\n30\n", false, 0},
        {"System Clock frames past the rate", "00:00:01:61\nSystem Clock\n60\n", false, 0},
        {"empty", "", false, 0},
    };
    moxtest::TempDir dir;
    const std::string path = dir.File("capture.tc");
    for (const TimeCodeCase& c : cases) {
        moxtest::WriteAll(path, c.text);
        std::FILE* file = std::fopen(path.c_str(), "r");
        ASSERT_NE(file, nullptr);
        // An odd starting value shows whether a failed parse leaves the caller's time untouched,
        // as it must.
        YTime time(77);
        EXPECT_EQ(ParseTimeCodeFile(file, time), c.read) << c.what;
        // The parser leaves the file open; closing it is up to the caller.
        std::fclose(file);
        if (!c.read) {
            EXPECT_EQ(time, YTime(77)) << c.what;
        } else if (c.ticks > 0) {
            // Cases with ticks of 0 are checked only for being read, as with the rate of 27.
            EXPECT_EQ(time, YTime(c.ticks)) << c.what;
        }
    }
    YTime time(77);
    // A null file, as from a failed fopen, is refused like an unreadable one.
    EXPECT_FALSE(ParseTimeCodeFile(nullptr, time));
}

} // namespace
