// The MCD/AOA marker file: the header line and its checks, frames read
// point by point, hostile files, the written text and round trips through
// the class.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "formats/motion/MarkerFileTestSupport.h"
#include "formats/motion/YMcdFile.h"
#include "support/AddressSpaceLimit.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

#ifdef MOX_TEST_SANITIZED
// Read by AddressSanitizer at start-up: a block past 256 MB is reported at
// once, so that a count that sizes a frame fails fast.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=256"; }
#endif

namespace {

// The defaults are values that no accepted header in these tests gives, so a check such as start 0
// or scale 1 passes only if ReadHeader stored the value itself.
struct Header {
    int markers = -1;
    int frames = -1;
    double rate = 0.0;
    YTime start = YTime(77);
    double scale = 0.0;
};

// Each test gets a fresh fixture, but within a test mFile, mTime and mNumber carry over from call
// to call. A test that opens several texts in turn closes mFile between them.
class McdFileTest : public ::testing::Test {
protected:
    // Writes the text to a file and opens it for reading.
    void OpenText(const std::string& text)
    {
        moxtest::WriteAll(mPath, text);
        // A failed ASSERT_ returns from this helper only; the calling test goes on and then fails
        // at its own header check.
        ASSERT_EQ(mFile.Open(mPath.c_str(), "r"), 0);
    }
    bool ReadHeader(Header& h) { return mFile.ReadHeader(h.markers, h.start, h.frames, h.rate, h.scale); }
    // The frame period is fixed at 1000 ticks. Time and number are handed over by the fixture and
    // updated by the read, so two frames leave mTime at 2000 and mNumber at 2.
    bool ReadFrame(YMarkerFrame& frame, int markers, bool zeroIsOccluded = true)
    {
        return mFile.ReadFrame(frame, markers, mTime, mNumber, YTime(1000), zeroIsOccluded);
    }

    moxtest::TempDir mDir;
    // Members are initialised in the order they are declared, so mDir has to stay above mPath,
    // which is built from it.
    std::string mPath = mDir.File("capture.mcd");
    YMcdFile mFile;
    YTime mTime;
    int mNumber = 0;
};

TEST_F(McdFileTest, ReadsHeaderAfterFreeTextAndFramesWithZeroAsOccluded)
{
    // The header is found below two lines of free text, and the blank line between the two points
    // does not count as a point or end the frame.
    OpenText("Capture of the 3rd of May\nsubject: walk\nframes = 2 markers = 1 Hz = 30\n1 2 3\n\n0 0 0\n");
    Header h;
    ASSERT_TRUE(ReadHeader(h)) << mFile.GetMessage().Buffer();
    EXPECT_EQ(h.markers, 1);
    EXPECT_EQ(h.frames, 2);
    EXPECT_EQ(h.rate, 30.0);
    EXPECT_EQ(h.start, YTime(0));
    EXPECT_EQ(h.scale, 1.0);
    std::vector<YString> names(1);
    ASSERT_TRUE(mFile.ReadMarkerNames(names, false));
    EXPECT_STREQ(names[0].Buffer(), "Marker1");
    YMarkerFrame first, second;
    ASSERT_TRUE(ReadFrame(first, 1));
    ASSERT_TRUE(ReadFrame(second, 1));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].x, 1.0);
    EXPECT_EQ(first[0].z, 3.0);
    EXPECT_EQ(first[0].w, 0.0);
    // w is the occlusion mark: 0 for a point that was seen, 1 for an occluded one. Here "0 0 0"
    // turns into 1 because the helper passes zeroIsOccluded as true.
    EXPECT_EQ(second[0].w, 1.0);
    EXPECT_EQ(mNumber, 2);
    EXPECT_EQ(mTime, YTime(2000));
    EXPECT_TRUE(mFile.ReadEnd());
}

TEST_F(McdFileTest, ReadsZeroPointAsValidWithoutTheFlag)
{
    // Only the first three numbers of a point line count; the words after them do not fail the
    // read.
    OpenText("frames = 1 markers = 1 Hz = 30\n0 0 0 extra tokens\n");
    Header h;
    ASSERT_TRUE(ReadHeader(h));
    YMarkerFrame frame;
    ASSERT_TRUE(ReadFrame(frame, 1, false));
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].w, 0.0);
}

TEST_F(McdFileTest, ReadsHeaderAgainFromTheStart)
{
    OpenText("frames = 1 markers = 1 Hz = 60\n4 5 6\n");
    Header h;
    ASSERT_TRUE(ReadHeader(h));
    YMarkerFrame frame;
    ASSERT_TRUE(ReadFrame(frame, 1));
    // The only frame has been used up by now, so the next ReadFrame can succeed only if ReadHeader
    // goes back to the start of the file and leaves the position just after the header line.
    ASSERT_TRUE(ReadHeader(h));
    // Emptied so that the value checked below must come from the second read.
    frame.clear();
    ASSERT_TRUE(ReadFrame(frame, 1));
    EXPECT_EQ(frame[0].y, 5.0);
}

// The counts and the rate are compared only where read is true; the zeros in the refused rows are
// fillers.
struct HeaderCase {
    const char* text;
    bool read;
    int markers;
    int frames;
    double rate;
};

TEST_F(McdFileTest, ChecksTheHeaderLine)
{
    // Key words match in either case and tabs serve as blanks, but "frames=5" without blanks is
    // refused. Zero frames or zero markers are valid, while the rate must be finite and above
    // zero. 2147483648 is one more than an int holds, and 1e999 overflows a double.
    const HeaderCase cases[] = {
        {"FRAMES = 5 MARKERS = 0 HZ = 60\n", true, 0, 5, 60.0},
        {"frames\t=\t0 markers = 3 Hz = 29.97\n", true, 3, 0, 29.97},
        {"frames=5 markers=2 Hz=60\n", false, 0, 0, 0},
        {"frames = 5 markers = 0 Hz = 0\n", false, 0, 0, 0},
        {"frames = 5 markers = 0 Hz = -30\n", false, 0, 0, 0},
        {"frames = -1 markers = 0 Hz = 30\n", false, 0, 0, 0},
        {"frames = 1 markers = -1 Hz = 30\n", false, 0, 0, 0},
        {"frames = 1 markers = 0 Hz = inf\n", false, 0, 0, 0},
        {"frames = 1 markers = 0 Hz = 1e999\n", false, 0, 0, 0},
        {"frames = 1 markers = 0 Hz = nan\n", false, 0, 0, 0},
        {"frames = 2147483648 markers = 0 Hz = 30\n", false, 0, 0, 0},
        {"frames = 1 markers 1 Hz = 30\n", false, 0, 0, 0},
        {"frames = 1 markers = 1 fps = 30\n", false, 0, 0, 0},
        {"frames = 1 markers = 1 Hz =\n", false, 0, 0, 0},
        {"no header here\n1 2 3\n", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const HeaderCase& c : cases) {
        OpenText(c.text);
        // Made anew for each case, so values left by an earlier header cannot satisfy the checks.
        Header h;
        EXPECT_EQ(ReadHeader(h), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(h.markers, c.markers) << c.text;
            EXPECT_EQ(h.frames, c.frames) << c.text;
            EXPECT_EQ(h.rate, c.rate) << c.text;
        } else {
            EXPECT_FALSE(mFile.GetMessage().IsEmpty()) << c.text;
        }
        mFile.Close();
    }
}

// Six bytes a point line ("1-2-3" and its line feed), the last line feed
// optional: a frame of 3 markers needs 17 bytes after the header line.
TEST_F(McdFileTest, RefusesMoreMarkersThanTheFileCanHold)
{
    // The lengths are 6 + 6 + 5 = 17 bytes, exactly the least for three markers. "1-2-3" reads as
    // 1, -2, -3: a minus sign starts a new number without a blank before it.
    const std::string points = "1-2-3\n0 0 0\n7 8 9";
    OpenText("frames = 1 markers = 3 Hz = 30\n" + points);
    Header h;
    ASSERT_TRUE(ReadHeader(h)) << mFile.GetMessage().Buffer();
    YMarkerFrame frame;
    ASSERT_TRUE(ReadFrame(frame, 3));
    EXPECT_EQ(frame[0].y, -2.0);
    mFile.Close();

    // Four markers need at least 4 * 6 - 1 = 23 bytes, and only 17 follow the header.
    OpenText("frames = 1 markers = 4 Hz = 30\n" + points);
    EXPECT_FALSE(ReadHeader(h));
    EXPECT_NE(mFile.GetMessage().Find("larger than the file"), -1) << mFile.GetMessage().Buffer();
    mFile.Close();

    // No frames: at most one marker a byte of the file.
    const std::string empty = "frames = 0 markers = 32 Hz = 30\n";
    ASSERT_EQ(empty.size(), 32u);
    OpenText(empty);
    EXPECT_TRUE(ReadHeader(h));
    mFile.Close();
    // This text is also 32 bytes long, so 33 markers is the first count over the limit.
    OpenText("frames = 0 markers = 33 Hz = 30\n");
    EXPECT_FALSE(ReadHeader(h));
    mFile.Close();

    // The count fits an int, but six bytes for each marker make 12000000000, more than 32 bits
    // hold. A size check that wrapped around could let it through.
    OpenText("frames = 1 markers = 2000000000 Hz = 30\n0 0 0\n");
    EXPECT_FALSE(ReadHeader(h));
}

// A count the caller passes sizes nothing either: the frame grows with the
// lines read and the read fails where the file ends.
TEST_F(McdFileTest, AppendsPointsAsReadUnderAHugeCount)
{
    // Set before the read: at four coordinates a point, storage for 2000000000 points cannot fit
    // in 2 GiB, so sizing the frame by the count would fail here.
    moxtest::AddressSpaceLimit limit(moxtest::kTwoGiB);
    OpenText("frames = 1 markers = 2 Hz = 30\n1 2 3\n4 5 6\n");
    Header h;
    ASSERT_TRUE(ReadHeader(h));
    YMarkerFrame frame;
    // The caller's count decides how many points are wanted, not the header's 2. Both lines are
    // read and kept, then the file ends and the call fails.
    EXPECT_FALSE(ReadFrame(frame, 2000000000));
    EXPECT_EQ(frame.size(), 2u);
    EXPECT_LT(frame.capacity(), 64u);
    EXPECT_NE(mFile.GetMessage().Find("ends inside a frame"), -1) << mFile.GetMessage().Buffer();
    // A frame that fails does not advance the number.
    EXPECT_EQ(mNumber, 0);
}

TEST_F(McdFileTest, HoldsTheFrameNumberAtItsLargest)
{
    OpenText("frames = 1 markers = 1 Hz = 30\n1 2 3\n");
    Header h;
    ASSERT_TRUE(ReadHeader(h));
    // One more would overflow a signed int. The frame is still read, and the number stays where it
    // is.
    mNumber = INT32_MAX;
    YMarkerFrame frame;
    ASSERT_TRUE(ReadFrame(frame, 1));
    EXPECT_EQ(mNumber, INT32_MAX);
}

TEST_F(McdFileTest, FailsToOpenAMissingFolder)
{
    EXPECT_NE(mFile.Open(mDir.File("missing/capture.mcd").c_str(), "r"), 0);
    EXPECT_NE(mFile.Open(mDir.File("missing/capture.mcd").c_str(), "w"), 0);
    EXPECT_FALSE(mFile.GetMessage().IsEmpty());
    Header h;
    // After a failed Open, reading reports failure as well.
    EXPECT_FALSE(ReadHeader(h));
}

TEST_F(McdFileTest, FailsFramesThatAreNotThreeFiniteNumbers)
{
    // 1e999 and -1e400 look like numbers but overflow to infinity, so they are refused like "inf".
    // The empty entry leaves no second point at all.
    const char* const lines[] = {
        "1 2\n", "1 2 x\n", "1 2 nan\n", "1 2 inf\n", "inf 2 3\n", "1 2 1e999\n", "1 -1e400 3\n", "",
    };
    // The bad line is the second point, after a good one. Even the empty entry leaves 6 + 1 + 12 +
    // 1 = 20 bytes, above the 11 that two markers need, so the header passes and the failure is
    // ReadFrame's.
    for (const char* line : lines) {
        // Blank lines after the point: bytes enough for the header's count.
        OpenText(std::string("frames = 1 markers = 2 Hz = 30\n4 5 6\n") + line + "\n            \n");
        Header h;
        ASSERT_TRUE(ReadHeader(h)) << line;
        YMarkerFrame frame;
        EXPECT_FALSE(ReadFrame(frame, 2)) << line;
        EXPECT_FALSE(mFile.GetMessage().IsEmpty()) << line;
        mFile.Close();
    }
}

TEST_F(McdFileTest, FailsALineTooLongToRead)
{
    std::string text = "frames = 1 markers = 1 Hz = 30\n";
    // The first number alone is longer than the largest line buffer. The header still passes,
    // since its size check asks only for a minimum of bytes.
    text.append(static_cast<size_t>(YMotionTextFile::kMaxCapacity) + 10, '1');
    text += " 2 3\n";
    OpenText(text);
    Header h;
    ASSERT_TRUE(ReadHeader(h));
    YMarkerFrame frame;
    EXPECT_FALSE(ReadFrame(frame, 1));
    EXPECT_NE(mFile.GetMessage().Find("too long"), -1) << mFile.GetMessage().Buffer();
}

// --- writing -------------------------------------------------------------------

TEST_F(McdFileTest, WritesTheHeaderAndOnePointLineEach)
{
    ASSERT_EQ(mFile.Open(mPath.c_str(), "w"), 0);
    // The start time and the scale leave no trace in the text expected below, nor do the marker
    // names. The arguments give markers before frames, the file the other way round.
    ASSERT_TRUE(mFile.WriteHeader(2, YTime(123), 1, 29.97, -1.0));
    ASSERT_TRUE(mFile.WriteMarkerNames({YString("a"), YString("b")}));
    const YVector4 points[2] = {YVector4(1.0, -0.5, 1234567.0, 0.0), YVector4(0.000123456789, 1e20, -3.0, 1.0)};
    ASSERT_TRUE(mFile.WriteFrame(points, 2, YTime(0), 1));
    ASSERT_TRUE(mFile.WriteEnd());
    ASSERT_EQ(mFile.Close(), 0);
    // "%g": six significant digits; an occluded point keeps its coordinates.
    EXPECT_EQ(moxtest::ReadAll(mPath), "frames = 1 markers = 2 Hz = 29.97\n"
                                       "1 -0.5 1.23457e+06\n"
                                       "0.000123457 1e+20 -3\n");
}

TEST_F(McdFileTest, WritesPointsWithoutNumbersAsZeroAndWarns)
{
    ASSERT_EQ(mFile.Open(mPath.c_str(), "w"), 0);
    ASSERT_TRUE(mFile.WriteHeader(2, YTime(0), 1, 30.0, 1.0));
    ASSERT_TRUE(mFile.WriteMarkerNames({YString("a"), YString("b")}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One coordinate that is not finite zeroes the whole point: (1, infinity, 2) is written as "0
    // 0 0", not "1 0 2". WriteFrame still succeeds, and its message ends in the number of points
    // replaced.
    const YVector4 points[2] = {YVector4(nan, 1.0, 2.0, 0.0), YVector4(1.0, HUGE_VAL, 2.0, 0.0)};
    ASSERT_TRUE(mFile.WriteFrame(points, 2, YTime(0), 1));
    EXPECT_NE(mFile.GetMessage().Find(": 2"), -1) << mFile.GetMessage().Buffer();
    ASSERT_TRUE(mFile.WriteEnd());
    ASSERT_EQ(mFile.Close(), 0);
    EXPECT_EQ(moxtest::ReadAll(mPath), "frames = 1 markers = 2 Hz = 30\n0 0 0\n0 0 0\n");
}

// The header is given markers, frames and rate; names, points and framesWritten say what is then
// really passed. Since the test's array holds two points, points must not exceed 2.
struct WriteCase {
    const char* what;
    int markers;
    int frames;
    double rate;
    int names;
    int points;
    int framesWritten;
};

// Each refusal keeps the file true to its header; the previous file stays.
TEST_F(McdFileTest, RefusesWritesThatWouldContradictTheHeader)
{
    // The refusal comes at different calls. A bad count or rate stops at WriteHeader, while "fewer
    // frames" announces 2, writes 1 and is caught only by WriteEnd.
    const WriteCase cases[] = {
        {"negative markers", -1, 1, 30.0, 0, 0, 0},
        {"negative frames", 1, -1, 30.0, 1, 1, 0},
        {"zero rate", 1, 1, 0.0, 1, 1, 1},
        {"no rate", 1, 1, std::numeric_limits<double>::quiet_NaN(), 1, 1, 1},
        {"infinite rate", 1, 1, HUGE_VAL, 1, 1, 1},
        {"names not one per marker", 2, 1, 30.0, 1, 2, 1},
        {"frame of other size", 2, 1, 30.0, 2, 1, 1},
        {"fewer frames", 1, 2, 30.0, 1, 1, 1},
        {"more frames", 1, 1, 30.0, 1, 1, 2},
    };
    const YVector4 points[2] = {YVector4(1, 2, 3, 0), YVector4(4, 5, 6, 0)};
    for (const WriteCase& c : cases) {
        moxtest::WriteAll(mPath, "previous");
        ASSERT_EQ(mFile.Open(mPath.c_str(), "w"), 0);
        // The chain stops at the first refusal, so the message checked below belongs to that call.
        bool written = mFile.WriteHeader(c.markers, YTime(0), c.frames, c.rate, 1.0) &&
                       mFile.WriteMarkerNames(std::vector<YString>(static_cast<size_t>(c.names), YString("n")));
        for (int f = 0; written && f < c.framesWritten; ++f)
            written = mFile.WriteFrame(points, c.points, YTime(0), f + 1);
        written = written && mFile.WriteEnd();
        EXPECT_FALSE(written) << c.what;
        EXPECT_FALSE(mFile.GetMessage().IsEmpty()) << c.what;
        // Drops the unfinished write, which leaves mFile free for the next case's Open.
        mFile.Abandon();
        EXPECT_EQ(moxtest::ReadAll(mPath), "previous") << c.what;
    }
}

TEST_F(McdFileTest, WritesOneHeaderBeforeAnythingElse)
{
    ASSERT_EQ(mFile.Open(mPath.c_str(), "w"), 0);
    const YVector4 point(1, 2, 3, 0);
    // Names, frames and the end are all refused until a header has been written, even with an
    // empty list or a count of 0.
    EXPECT_FALSE(mFile.WriteMarkerNames({}));
    EXPECT_FALSE(mFile.WriteFrame(&point, 0, YTime(0), 1));
    EXPECT_FALSE(mFile.WriteEnd());
    ASSERT_TRUE(mFile.WriteHeader(1, YTime(0), 1, 30.0, 1.0));
    // Refused although the values are the same as before: a file takes one header.
    EXPECT_FALSE(mFile.WriteHeader(1, YTime(0), 1, 30.0, 1.0));
    EXPECT_NE(mFile.GetMessage().Find("already"), -1) << mFile.GetMessage().Buffer();
    EXPECT_FALSE(mFile.WriteFrame(nullptr, 1, YTime(0), 1));
    mFile.Abandon();
    // Nothing opened for writing: nothing written.
    EXPECT_FALSE(mFile.WriteHeader(1, YTime(0), 1, 30.0, 1.0));
    EXPECT_FALSE(mFile.WriteEnd());
}

TEST_F(McdFileTest, KeepsThePreviousFileUntilClose)
{
    moxtest::WriteAll(mPath, "previous");
    {
        YMarkerFilePtr file(new YMcdFile);
        ASSERT_EQ(file->Open(mPath.c_str(), "w"), 0);
        // No markers and no frames is a valid header, so the file is kept back only because Close
        // has not been called.
        ASSERT_TRUE(file->WriteHeader(0, YTime(0), 0, 30.0, 1.0));
        EXPECT_EQ(moxtest::ReadAll(mPath), "previous");
        // Released without Close: the write is dropped.
    }
    EXPECT_EQ(moxtest::ReadAll(mPath), "previous");
    // mFile was never opened in this test; the write above went through its own object. Close
    // gives 0 on success.
    EXPECT_EQ(mFile.Close(), 1); // nothing open
}

TEST_F(McdFileTest, RoundTripsACaptureThroughTheClass)
{
    const markertest::Capture written = markertest::MakeCapture(5, 12, 29.97);
    ASSERT_TRUE(markertest::WriteCapture(mFile, mPath, written));
    markertest::Capture read;
    // A second object reads the file, so nothing the writer still holds can reach the result.
    YMcdFile reader;
    ASSERT_TRUE(markertest::ReadCapture(reader, mPath, true, read));
    // The format holds no names: they come back as Marker1, Marker2, ...
    markertest::Capture expected = written;
    for (size_t i = 0; i < expected.names.size(); ++i)
        expected.names[i] = YString("Marker") + static_cast<int>(i + 1);
    // The header line has no field for the start time, so ReadHeader reports 0 whatever the
    // capture began with.
    expected.start = YTime(0);
    // Six significant digits.
    markertest::ExpectSameCapture(expected, read, 1e-3, true);
}

} // namespace
