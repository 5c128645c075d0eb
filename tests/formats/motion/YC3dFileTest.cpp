/*
 * Checks the C3D marker file class YC3dFile in both directions, by round trips, by exact bytes and
 * by files built or damaged on purpose. The local Write and Read helpers run the whole sequence
 * the class expects: Open, header, marker names, frames, end, Close. Tests that need a step
 * refused, skipped or repeated call the class directly instead. Layout tests look into the written
 * bytes through HexAt, WordAt and FindRecordData, while reader tests take their input from the
 * c3dtest builders and edit or extend it. Tests that write files do so in a TempDir of their own,
 * so no test depends on another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/C3dTestSupport.h"
#include "formats/motion/YC3dFile.h"
#include "formats/motion/YC3dFormat.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

// A marker capture as the marker-file interface carries it.
struct Capture {
    std::vector<YString> names;
    double rate = 60.0;
    double start = 0.0; // seconds
    // One YVector4 per marker in the order of names: x, y and z in centimetres, and w as the
    // occlusion flag, 0 for a seen point and 1 for an occluded one.
    std::vector<YMarkerFrame> frames;
};

// What a whole read gave: how far it went, and the capture.
struct ReadResult {
    bool header = false;
    // Stays false when the header already failed, since Read stops there; true means the frames
    // were tried as well.
    bool names = false;
    // The count the header gives. A truncated file shows as framesRead falling short of it.
    int framesAnnounced = 0;
    int framesRead = 0;
    Capture capture;
};

// Builds a capture whose values follow from marker and frame index alone, so that a swapped
// marker, frame or axis shows up in the comparison. With 40 frames z runs from 120.25 down to
// 100.75 cm, well inside what the integer form can hold.
Capture MakeCapture(int markers, int frames, double rate, double start)
{
    Capture c;
    c.rate = rate;
    c.start = start;
    for (int m = 0; m < markers; ++m)
        c.names.push_back(YString(("Marker" + std::to_string(m)).c_str()));
    for (int f = 0; f < frames; ++f) {
        YMarkerFrame frame;
        for (int m = 0; m < markers; ++m) {
            // Occlusion wanders over the markers: marker 0 is hidden in frames 3, 10, 17 and so
            // on, marker 3 already in frame 0. Captures of one marker and one frame therefore have
            // their point seen. Hidden points carry zeros in x, y and z.
            const bool occluded = (f + m) % 7 == 3;
            frame.emplace_back(occluded ? 0.0 : 10.0 * m + 0.37 * f, occluded ? 0.0 : -50.0 + 1.3 * m,
                               occluded ? 0.0 : 120.25 - 0.5 * f, occluded ? 1.0 : 0.0);
        }
        c.frames.push_back(frame);
    }
    return c;
}

// Writes a capture; the message of the file when a step fails, else "".
std::string Write(const std::string& path, const Capture& c, double scale)
{
    // The early returns below leave without Close; the destructor then drops the unfinished write
    // and any file already at the path stays as it was.
    YC3dFile file;
    if (file.Open(path.c_str(), "wb") != 0)
        return "open";
    YTime start;
    start.SetSecondDouble(c.start);
    // The sign of scale picks the form of the coordinates: positive writes 16-bit integers,
    // negative writes floats. The counts go in here, before any frame, and the later calls are
    // checked against them.
    if (!file.WriteHeader(int(c.names.size()), start, int(c.frames.size()), c.rate, scale) ||
        !file.WriteMarkerNames(c.names))
        return file.GetMessage().Buffer();
    // Frame numbers passed to the writer count from 1, while the capture's index counts from 0.
    // With no frames the loop does nothing, and WriteEnd still succeeds because none were
    // announced.
    for (size_t f = 0; f < c.frames.size(); ++f)
        if (!file.WriteFrame(c.frames[f].data(), int(c.frames[f].size()), YTime(), int(f) + 1))
            return file.GetMessage().Buffer();
    if (!file.WriteEnd())
        return file.GetMessage().Buffer();
    // Close returns 0 only when the file was completed, so its result is part of whether the write
    // succeeded.
    return file.Close() == 0 ? "" : "close";
}

// Reads a file as far as it goes and reports how far that was, without failing the test itself;
// callers assert on the result. Pass reuse to ask the YC3dFile for its message or unit factor
// afterwards: it is then left open for the caller.
ReadResult Read(const std::string& path, bool actorPrefix = false, YC3dFile* reuse = nullptr)
{
    ReadResult r;
    YC3dFile own;
    YC3dFile& file = reuse ? *reuse : own;
    if (file.Open(path.c_str(), "rb") != 0)
        return r;
    int markers = 0;
    YTime start;
    double scale = 0.0;
    r.header = file.ReadHeader(markers, start, r.framesAnnounced, r.capture.rate, scale);
    if (!r.header)
        return r;
    r.capture.start = start.GetSecondDouble();
    // ReadMarkerNames gets a vector already sized to the header's marker count, so names and
    // points correspond by index.
    r.capture.names.assign(size_t(markers), YString());
    r.names = file.ReadMarkerNames(r.capture.names, actorPrefix);
    YTime time;
    int number = 0;
    // Stops at the first frame that cannot be read, so framesRead is the length of the unbroken
    // run from the start. If the names failed, no frame is tried.
    for (int f = 0; r.names && f < r.framesAnnounced; ++f) {
        YMarkerFrame frame;
        if (!file.ReadFrame(frame, markers, time, number, YTime(1), false))
            break;
        r.capture.frames.push_back(std::move(frame));
        ++r.framesRead;
    }
    // The result is dropped on purpose: damaged files come through here too, and callers judge
    // them by header, names and framesRead.
    static_cast<void>(file.ReadEnd());
    if (!reuse)
        file.Close();
    return r;
}

// The round trip's comparison: names, rate, start, occlusion, and the
// coordinates of seen points within tolerance (centimetres).
void ExpectSameCapture(const Capture& a, const Capture& b, double tolerance)
{
    // The sizes are asserted, not just expected, because the loops below index both sides by the
    // first one's size.
    ASSERT_EQ(a.names.size(), b.names.size());
    for (size_t i = 0; i < a.names.size(); ++i)
        EXPECT_STREQ(a.names[i].Buffer(), b.names[i].Buffer()) << i;
    EXPECT_NEAR(a.rate, b.rate, 1e-4);
    // A start survives only as a frame number, so it must fall on a whole frame to come back this
    // closely: 0.5 s at 120 frames per second is frame 60.
    EXPECT_NEAR(a.start, b.start, 1e-6);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (size_t f = 0; f < a.frames.size(); ++f) {
        ASSERT_EQ(a.frames[f].size(), b.frames[f].size());
        for (size_t m = 0; m < a.frames[f].size(); ++m) {
            const YVector4& p = a.frames[f][m];
            const YVector4& q = b.frames[f][m];
            // Occlusion must agree for each point before its coordinates are looked at. Those of
            // an occluded point mean nothing and are left out.
            ASSERT_EQ(p.w > 0.5, q.w > 0.5) << "frame " << f << " marker " << m;
            if (p.w > 0.5)
                continue;
            EXPECT_NEAR(p.x, q.x, tolerance) << "frame " << f << " marker " << m;
            EXPECT_NEAR(p.y, q.y, tolerance) << "frame " << f << " marker " << m;
            EXPECT_NEAR(p.z, q.z, tolerance) << "frame " << f << " marker " << m;
        }
    }
}

// Gives n bytes from an offset as upper-case hex pairs with single spaces between them, such as
// "02 50". It stops at the end of the data, so a file that is too short gives a shorter text and a
// plain mismatch instead of a read past the end.
std::string HexAt(const std::string& bytes, size_t at, size_t n)
{
    std::string text;
    char one[4];
    for (size_t i = at; i < at + n && i < bytes.size(); ++i) {
        std::snprintf(one, sizeof one, "%02X ", static_cast<unsigned char>(bytes[i]));
        text += one;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

// Reads a 16-bit word, low byte first: 78 00 is 0x0078, or 120. Both bytes must lie inside the
// string. The casts to unsigned keep a byte such as 0xFF from being extended with its sign.
int WordAt(const std::string& bytes, size_t at)
{
    return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// The byte offset of a parameter record's type byte in a written file.
size_t FindRecordData(const std::string& bytes, const std::string& name)
{
    // The search starts at 512 to pass over the header block. After the name comes a two-byte
    // offset word, then the type: USED has its name at 528, so its type byte is at 528 + 4 + 2 =
    // 534. The first match counts, whichever record it is in.
    const size_t at = bytes.find(name, 512);
    return at == std::string::npos ? at : at + name.size() + 2;
}

} // namespace

// --- round trips -------------------------------------------------------------------

TEST(C3dFile, RoundTripsCaptures)
{
    // The captures without frames start at 2 s and not at 0, because an empty capture starting at
    // 0 comes back one frame later; see WritesNoFramesAsTheFrameBeforeTheFirst. The integer
    // tolerance is in centimetres: one unit of 0.1449 mm is 0.01449 cm, just under 0.0146. A
    // tolerance of 0 stands where there are no coordinates to compare.
    struct Case {
        const char* what;
        int markers, frames;
        double rate, start, scale, tolerance;
    } const cases[] = {
        // The integer form truncates to its unit, 0.1449 mm.
        {"integer form", 5, 40, 60.0, 2.0, 1.0, 0.0146},
        {"float form", 5, 40, 120.0, 0.5, -1.0, 1e-4},
        {"no markers", 0, 7, 30.0, 0.0, 1.0, 0.0},
        {"no frames", 3, 0, 60.0, 2.0, 1.0, 0.0},
        {"no markers and no frames", 0, 0, 60.0, 2.0, -1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        moxtest::TempDir dir;
        const std::string path = dir.File("capture.c3d");
        const Capture capture = MakeCapture(c.markers, c.frames, c.rate, c.start);
        ASSERT_EQ(Write(path, capture, c.scale), "");
        const ReadResult read = Read(path);
        ASSERT_TRUE(read.header && read.names);
        EXPECT_EQ(read.framesAnnounced, c.frames);
        ExpectSameCapture(capture, read.capture, c.tolerance);
    }
}

TEST(C3dFile, WritesTheHeaderBlockAndPointGroup)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("header.c3d");
    Capture capture = MakeCapture(3, 2, 60.0, 2.0);
    // Names of different lengths, so that the padding of the label rows can be seen; the longest
    // has 10 characters.
    capture.names = {YString("Head"), YString("LongerName"), YString("Hip")};
    ASSERT_EQ(Write(path, capture, -1.0), "");
    const std::string bytes = moxtest::ReadAll(path);
    // Parameter block 2 and key; 3 points; no analog; frames 120 to 121
    // (2 s at 60 fps); gap 0; scale -1.0 in DEC; data block; 1 analog
    // sample; rate 60.0 in DEC.
    EXPECT_EQ(HexAt(bytes, 0, 16), "02 50 03 00 00 00 78 00 79 00 00 00 80 C0 00 00");
    // A DEC float has the bits of the IEEE float of four times the value, with its two 16-bit
    // halves swapped. For 60 that is 240, 0x43700000, stored as 70 43 00 00; for the scale of -1
    // it is -4, 0xC0800000, stored as 80 C0 00 00.
    EXPECT_EQ(HexAt(bytes, 18, 6), "01 00 70 43 00 00");
    EXPECT_EQ(HexAt(bytes, 298, 4), "39 30 00 00");
    // Blocks have 512 bytes and count from 1, so the parameter section begins at byte 512 as block
    // 2 and fills the blocks up to the data block: dataBlock - 2 of them. The text built for this
    // below holds for counts of one digit.
    const int dataBlock = WordAt(bytes, 16);
    // The parameter section: its block count is the blocks written.
    EXPECT_EQ(HexAt(bytes, 512, 4), "01 50 0" + std::to_string(dataBlock - 2) + " 55");
    // The POINT group, then USED (16-bit, one value, 3).
    EXPECT_EQ(HexAt(bytes, 516, 10), "05 FF 50 4F 49 4E 54 03 00 00");
    // The record read byte by byte: name length 4, group 1, "USED", offset word 7, type 2, no
    // dimensions, value 3, empty description. The offset counts from its own first byte: 2 for
    // itself, 1 type, 1 dimension count, 2 value and 1 description length make 7.
    EXPECT_EQ(HexAt(bytes, 526, 13), "04 01 55 53 45 44 07 00 02 00 03 00 00");
    const size_t dataStart = FindRecordData(bytes, "DATA_START");
    ASSERT_NE(dataStart, std::string::npos);
    // Type 2 and no dimensions, so the value follows directly, two bytes after the type byte.
    // FRAMES is read the same way.
    EXPECT_EQ(HexAt(bytes, dataStart, 2), "02 00");
    EXPECT_EQ(WordAt(bytes, dataStart + 2), dataBlock);
    EXPECT_EQ(WordAt(bytes, FindRecordData(bytes, "FRAMES") + 2), 2);
    // LABELS: character data of dimensions (longest + 1, count).
    const size_t labels = FindRecordData(bytes, "LABELS");
    ASSERT_NE(labels, std::string::npos);
    // FF is type -1, characters, followed by two dimensions: rows of 11, the longest name's 10
    // plus one, and 3 rows. That makes the 33 bytes compared next, each name padded with spaces to
    // 11.
    EXPECT_EQ(HexAt(bytes, labels, 4), "FF 02 0B 03");
    EXPECT_EQ(bytes.substr(labels + 4, 33), "Head       LongerName Hip        ");
    const size_t units = FindRecordData(bytes, "UNITS");
    // With a single dimension the text starts three bytes after the type byte: type, dimension
    // count, length.
    EXPECT_EQ(bytes.substr(units + 3, 4), "mm  ");
    EXPECT_EQ(bytes.substr(FindRecordData(bytes, "Y_SCREEN") + 3, 2), "+Z");
    // The data start at their block, a multiple of 512.
    EXPECT_EQ(bytes.size(), size_t(dataBlock - 1) * 512 + 2 * 3 * 16);
    // The start is worked out from the first frame and the rate, 120 / 60 = 2 s.
    const ReadResult read = Read(path);
    EXPECT_NEAR(read.capture.start, 2.0, 1e-9);
}

TEST(C3dFile, WritesNoFramesAsTheFrameBeforeTheFirst)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("empty.c3d");
    const Capture capture = MakeCapture(2, 0, 60.0, 0.0);
    ASSERT_EQ(Write(path, capture, 1.0), "");
    const std::string bytes = moxtest::ReadAll(path);
    // A start of 0 s: first frame 1, last frame 0; FRAMES 0.
    EXPECT_EQ(HexAt(bytes, 6, 4), "01 00 00 00");
    EXPECT_EQ(WordAt(bytes, FindRecordData(bytes, "FRAMES") + 2), 0);
    // Header and names only: the data block begins where the file ends.
    EXPECT_EQ(bytes.size(), size_t(WordAt(bytes, 16) - 1) * 512);
    const ReadResult read = Read(path);
    ASSERT_TRUE(read.header && read.names);
    EXPECT_EQ(read.framesAnnounced, 0);
    // The last frame is one less than the first, and an unsigned word cannot hold -1. So the first
    // frame is moved from 0 to 1, and the start reads back as 1 / 60 s instead of 0.
    EXPECT_NEAR(read.capture.start, 1.0 / 60.0, 1e-6);
    ASSERT_EQ(read.capture.names.size(), 2u);
    EXPECT_STREQ(read.capture.names[1].Buffer(), "Marker1");
}

TEST(C3dFile, ClampsIntegerCoordinatesWithAWarning)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("far.c3d");
    Capture capture = MakeCapture(1, 1, 60.0, 0.0);
    // Both x and y lie just outside the integer range of about 474.79 cm either way, and z lies
    // inside it, so one point shows clamped and untouched coordinates together.
    capture.frames[0][0] = YVector4(475.0, -480.0, 100.0, 0.0);
    YC3dFile file;
    ASSERT_EQ(file.Open(path.c_str(), "wb"), 0);
    ASSERT_TRUE(file.WriteHeader(1, YTime(), 1, 60.0, 1.0));
    ASSERT_TRUE(file.WriteMarkerNames(capture.names));
    ASSERT_TRUE(file.WriteFrame(capture.frames[0].data(), 1, YTime(), 1));
    ASSERT_TRUE(file.WriteEnd());
    // Clamping is a warning only: WriteFrame and WriteEnd have succeeded, and the message is the
    // only sign of it.
    EXPECT_NE(std::string(file.GetMessage().Buffer()).find("clamped"), std::string::npos);
    ASSERT_EQ(file.Close(), 0);
    const ReadResult read = Read(path);
    ASSERT_EQ(read.framesRead, 1);
    // The largest integer times its unit in millimetres, times 0.1 for centimetres: about 474.795.
    // The tolerance of 0.001 is far below one unit, so a clamp to -32768 would be noticed on the
    // negative side.
    const double limit = 32767 * 0.14490032 * 0.1;
    EXPECT_NEAR(read.capture.frames[0][0].x, limit, 1e-3);
    EXPECT_NEAR(read.capture.frames[0][0].y, -limit, 1e-3);
    EXPECT_NEAR(read.capture.frames[0][0].z, 100.0, 0.015);
    // x = 100 cm is the integer 6901 (X = -x).
    ASSERT_EQ(Write(path, [] {
                  Capture c = MakeCapture(1, 1, 60.0, 0.0);
                  c.frames[0][0] = YVector4(100.0, 0.0, 0.0, 0.0);
                  return c;
              }(), 1.0), "");
    // An integer point is four 16-bit words, so the only point of this file begins 8 bytes before
    // its end, with X first. 100 cm is 1000 mm, and 1000 / 0.14490032 = 6901.3, truncated to 6901.
    const std::string bytes = moxtest::ReadAll(path);
    EXPECT_EQ(static_cast<int16_t>(WordAt(bytes, bytes.size() - 8)), -6901);
}

TEST(C3dFile, RefusesWritesTheFormatCannotHoldBeforeWritingAnything)
{
    // Frame numbers and counts are 16-bit words, and some cases break this only through the start:
    // 1024 s at 64 frames per second is frame 65,536, and 1092 s at 60 is frame 65,520, from which
    // 100 frames run to 65,619.
    struct Case {
        const char* what;
        int markers, frames;
        double rate, start;
    } const cases[] = {
        {"65,536 frames", 1, 65536, 60.0, 0.0},
        {"65,536 markers", 65536, 1, 60.0, 0.0},
        {"a negative frame count", 1, -1, 60.0, 0.0},
        {"no frames from frame 65,536", 1, 0, 64.0, 1024.0},
        {"rate 0", 1, 10, 0.0, 0.0},
        {"rate 1000", 1, 10, 1000.0, 0.0},
        {"frames past 65,535", 1, 100, 60.0, 1092.0},
        {"negative start", 1, 10, 60.0, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        moxtest::TempDir dir;
        const std::string path = dir.File("refused.c3d");
        // Gives the path an earlier file, so the test can tell a refused write from one that has
        // already replaced it.
        moxtest::WriteAll(path, "previous");
        YC3dFile file;
        ASSERT_EQ(file.Open(path.c_str(), "wb"), 0);
        YTime start;
        start.SetSecondDouble(c.start);
        EXPECT_FALSE(file.WriteHeader(c.markers, start, c.frames, c.rate, 1.0));
        EXPECT_FALSE(file.GetMessage().IsEmpty());
        // The writer collects its output in a file beside the target, with ".tmp" added to the
        // name. Its size of 0 shows that the header was checked before the first byte went out.
        EXPECT_EQ(std::filesystem::file_size(path + ".tmp"), 0u);
        // Abandon gives the write up: the temporary file goes away and the earlier file is left
        // alone.
        file.Abandon();
        EXPECT_EQ(moxtest::ReadAll(path), "previous");
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }
}

TEST(C3dFile, AFailedWriteKeepsThePreviousFile)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("kept.c3d");
    moxtest::WriteAll(path, "previous");
    const Capture capture = MakeCapture(2, 3, 60.0, 0.0);
    {
        YC3dFile file;
        ASSERT_EQ(file.Open(path.c_str(), "wb"), 0);
        ASSERT_TRUE(file.WriteHeader(2, YTime(), 3, 60.0, 1.0));
        ASSERT_TRUE(file.WriteMarkerNames(capture.names));
        // A frame of the wrong size is refused; closing without WriteEnd
        // drops the write.
        EXPECT_FALSE(file.WriteFrame(capture.frames[0].data(), 1, YTime(), 1));
        // Close reports the dropped write with a non-zero result; a caller that ignores it would
        // take the old file for the new one.
        EXPECT_NE(file.Close(), 0);
    }
    EXPECT_EQ(moxtest::ReadAll(path), "previous");
    {
        // The inner scope matters: the destructor has to run before the checks below look at the
        // folder.
        YC3dFile file;
        ASSERT_EQ(file.Open(path.c_str(), "wb"), 0);
        ASSERT_TRUE(file.WriteHeader(2, YTime(), 3, 60.0, 1.0));
        // Destroyed without Close.
    }
    EXPECT_EQ(moxtest::ReadAll(path), "previous");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(C3dFile, WritesFewerFramesThanAnnouncedAsTheFramesWritten)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("short.c3d");
    const Capture capture = MakeCapture(2, 3, 60.0, 0.0);
    YC3dFile file;
    ASSERT_EQ(file.Open(path.c_str(), "wb"), 0);
    // Announces 5 frames, of which 3 are written. Read takes its count from the header, so getting
    // 3 there means the count was corrected after the frames had gone out.
    ASSERT_TRUE(file.WriteHeader(2, YTime(), 5, 60.0, 1.0));
    ASSERT_TRUE(file.WriteMarkerNames(capture.names));
    for (int f = 0; f < 3; ++f)
        ASSERT_TRUE(file.WriteFrame(capture.frames[f].data(), 2, YTime(), f + 1));
    ASSERT_TRUE(file.WriteEnd());
    ASSERT_EQ(file.Close(), 0);
    const ReadResult read = Read(path);
    EXPECT_EQ(read.framesAnnounced, 3);
    EXPECT_EQ(read.framesRead, 3);
}

TEST(C3dFile, WritesOnlyTheFramesItAnnounced)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("frames.c3d");
    const YVector4 point(1, 2, 3, 0);
    YC3dFile file;
    ASSERT_EQ(file.Open(path.c_str(), "wb"), 0);
    ASSERT_TRUE(file.WriteHeader(1, YTime(), 2, 60.0, 1.0));
    ASSERT_TRUE(file.WriteMarkerNames({YString("A")}));
    // One header and one set of names per file.
    EXPECT_FALSE(file.WriteHeader(1, YTime(), 2, 60.0, 1.0));
    // Refused calls must not spoil the write under way: the frames below are still accepted, and
    // the name read back is "A", not "B".
    EXPECT_FALSE(file.WriteMarkerNames({YString("B")}));
    // No frame yet: nothing to end.
    EXPECT_FALSE(file.WriteEnd());
    ASSERT_TRUE(file.WriteFrame(&point, 1, YTime(), 1));
    ASSERT_TRUE(file.WriteFrame(&point, 1, YTime(), 2));
    // The header announced 2 frames, so a third is refused, and WriteEnd still completes the file
    // with the two it has.
    EXPECT_FALSE(file.WriteFrame(&point, 1, YTime(), 3));
    ASSERT_TRUE(file.WriteEnd());
    ASSERT_EQ(file.Close(), 0);
    EXPECT_EQ(Read(path).framesRead, 2);
    EXPECT_STREQ(Read(path).capture.names[0].Buffer(), "A");
    // A closed file takes nothing more, not even the frames it announced.
    ASSERT_EQ(file.Open(path.c_str(), "wb"), 0);
    ASSERT_TRUE(file.WriteHeader(1, YTime(), 2, 60.0, 1.0));
    ASSERT_TRUE(file.WriteMarkerNames({YString("A")}));
    ASSERT_TRUE(file.WriteFrame(&point, 1, YTime(), 1));
    ASSERT_TRUE(file.WriteEnd());
    ASSERT_EQ(file.Close(), 0);
    EXPECT_FALSE(file.WriteFrame(&point, 1, YTime(), 2));
    EXPECT_EQ(Read(path).framesRead, 1);
}

TEST(C3dFile, WritesNonNumbersAndHugeValuesAsNumbers)
{
    // Infinities and numbers too large for the format must not reach the file as such, and a
    // non-number becomes 0. The limit of 1.7e38 mm is 1.7e37 in the centimetres read back.
    const double nan = std::nan("");
    struct Case {
        double scale;
        YVector4 point;
        double x; // read back
    } const cases[] = {
        {1.0, YVector4(nan, 1.0, 2.0, 0.0), 0.0},
        {-1.0, YVector4(nan, 1.0, 2.0, 0.0), 0.0},
        // Float coordinates stay within the DEC range, 1.7e38 mm.
        {-1.0, YVector4(-1e40, 1.0, 2.0, 0.0), -1.7e37},
        {-1.0, YVector4(HUGE_VAL, 1.0, 2.0, 0.0), 1.7e37},
    };
    moxtest::TempDir dir;
    const std::string path = dir.File("odd.c3d");
    for (const Case& c : cases) {
        YC3dFile file;
        ASSERT_EQ(file.Open(path.c_str(), "wb"), 0);
        ASSERT_TRUE(file.WriteHeader(1, YTime(), 1, 60.0, c.scale));
        ASSERT_TRUE(file.WriteMarkerNames({YString("A")}));
        ASSERT_TRUE(file.WriteFrame(&c.point, 1, YTime(), 1));
        ASSERT_TRUE(file.WriteEnd());
        // These writes succeed but leave a message, like the clamping of integer coordinates.
        EXPECT_FALSE(file.GetMessage().IsEmpty()) << c.x;
        ASSERT_EQ(file.Close(), 0);
        const ReadResult read = Read(path);
        ASSERT_EQ(read.framesRead, 1);
        // Huge values are compared by ratio, since no fixed tolerance suits 1e37: -1.7e37 /
        // -1.7e37 must be near 1. Where 0 is expected the divisor is 1 and the value itself must
        // be near 0.
        EXPECT_NEAR(read.capture.frames[0][0].x / (c.x == 0.0 ? 1.0 : c.x), c.x == 0.0 ? 0.0 : 1.0, 1e-6);
        EXPECT_NEAR(read.capture.frames[0][0].y, 1.0, 0.015);
    }
}

TEST(C3dFile, BoundsItsMessages)
{
    // The path alone is longer than the limit checked below, so a message that quotes it in full
    // would exceed 1023 characters.
    const std::string path = "/no/such/folder/" + std::string(3000, 'x') + ".c3d";
    YC3dFile file;
    EXPECT_NE(file.Open(path.c_str(), "rb"), 0);
    EXPECT_GT(file.GetMessage().GetLen(), 0);
    EXPECT_LE(file.GetMessage().GetLen(), 1023);
}

// --- labels -----------------------------------------------------------------------

namespace {

// Builds parameter records apart from a file, to be passed to FloatFile as extras. It takes a
// plain function pointer, so the lambda given to it cannot capture anything.
std::string RecordBytes(void (*make)(c3dtest::Bytes&), int processor = c3dtest::kIntel)
{
    c3dtest::Bytes out(processor);
    make(out);
    return out.mBytes;
}

// A point as a float file stores it: three coordinates and a fourth value, where 0 marks it valid.
std::vector<float> Point(float x, float y, float z) { return {x, y, z, 0.0f}; }

} // namespace

TEST(C3dFile, NamesMarkersFromTheirLabels)
{
    moxtest::TempDir dir;
    const std::string plain = dir.File("plain.c3d");
    const std::string prefixed = dir.File("prefixed.c3d");
    const std::vector<std::vector<float>> frame = {{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0}};
    moxtest::WriteAll(plain, c3dtest::FloatFile(c3dtest::kIntel, {"Actor:Head", "Actor:Hip", "Hand"}, frame));
    moxtest::WriteAll(prefixed,
                      c3dtest::FloatFile(c3dtest::kIntel, {"Actor:Head", "Actor:Hip", "Hand"}, frame,
                                         RecordBytes([](c3dtest::Bytes& r) {
                                             c3dtest::WriteParameter(r, "USES_PREFIXES", 1, 1, {}, "\x01");
                                         })));
    struct Case {
        // A reference, so the two path strings have to outlive the table. The prefix up to the
        // colon is kept, with an underscore for the colon, only if the caller asks for it and the
        // file has USES_PREFIXES set; otherwise it is cut. A label without a colon is the same
        // either way.
        const std::string& path;
        bool actorPrefix;
        std::vector<std::string> names;
    } const cases[] = {
        {plain, false, {"Head", "Hip", "Hand"}},
        {plain, true, {"Head", "Hip", "Hand"}},
        {prefixed, false, {"Head", "Hip", "Hand"}},
        {prefixed, true, {"Actor_Head", "Actor_Hip", "Hand"}},
    };
    for (const Case& c : cases) {
        const ReadResult read = Read(c.path, c.actorPrefix);
        ASSERT_TRUE(read.names);
        ASSERT_EQ(read.capture.names.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_STREQ(read.capture.names[i].Buffer(), c.names[i].c_str()) << c.path << " " << c.actorPrefix;
    }
}

TEST(C3dFile, KeepsAtMost255LabelsAndCutsLongNames)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("many.c3d");
    Capture capture = MakeCapture(300, 1, 60.0, 0.0);
    // 300 characters for the name and 300 markers, so both dimensions of the label table go over
    // the 255 that one byte can hold.
    capture.names[1] = YString(std::string(300, 'L').c_str());
    YC3dFile file;
    ASSERT_EQ(file.Open(path.c_str(), "wb"), 0);
    ASSERT_TRUE(file.WriteHeader(300, YTime(), 1, 60.0, -1.0));
    ASSERT_TRUE(file.WriteMarkerNames(capture.names));
    ASSERT_TRUE(file.WriteFrame(capture.frames[0].data(), 300, YTime(), 1));
    ASSERT_TRUE(file.WriteEnd());
    EXPECT_FALSE(file.GetMessage().IsEmpty());
    ASSERT_EQ(file.Close(), 0);
    const std::string bytes = moxtest::ReadAll(path);
    // The offset word just before the type byte is itself 16 bits wide. Its value here, 2 + 4 +
    // 65,025 + 1 = 65,032, still fits.
    const size_t labels = FindRecordData(bytes, "LABELS");
    // Offset word: 2 + type, count, two dimensions, 255 x 255, description.
    EXPECT_EQ(WordAt(bytes, labels - 2), 2 + 4 + 255 * 255 + 1);
    EXPECT_EQ(HexAt(bytes, labels, 4), "FF 02 FF FF");
    const ReadResult read = Read(path);
    ASSERT_EQ(read.framesRead, 1);
    // A row of 255 keeps one place beyond the name, so 254 characters survive. Labels cover
    // markers 0 to 254; from 255 on the reader makes a name from the marker's index in four
    // digits.
    EXPECT_EQ(std::string(read.capture.names[1].Buffer()), std::string(254, 'L'));
    EXPECT_STREQ(read.capture.names[254].Buffer(), "Marker254");
    EXPECT_STREQ(read.capture.names[255].Buffer(), "0255");
    EXPECT_STREQ(read.capture.names[299].Buffer(), "0299");
}

TEST(C3dFile, IgnoresLabelsThatAreNotCharacterRows)
{
    struct Case {
        const char* what;
        int type;
        std::initializer_list<int> dims;
        std::string elements;
    } const cases[] = {
        {"16-bit", 2, {2}, c3dtest::Words(1, {0x4241, 0x4443})},
        {"three dimensions", -1, {1, 2, 1}, "AB"},
    };
    moxtest::TempDir dir;
    const std::string path = dir.File("numbers.c3d");
    for (const Case& c : cases) {
        c3dtest::Bytes out;
        c3dtest::Header h;
        h.points = 2;
        h.last = 1;
        // Block 3 begins at byte (3 - 1) * 512 = 1024, after one header block and one parameter
        // block. The PadTo below must match this, or the floats are read from the wrong place.
        h.dataBlock = 3;
        c3dtest::WriteHeader(out, h);
        c3dtest::WriteSectionStart(out, 1);
        c3dtest::WriteGroup(out, "POINT", 1);
        c3dtest::WriteParameter(out, "LABELS", 1, c.type, c.dims, c.elements);
        out.PadTo(1024);
        for (float v : {1.f, 2.f, 3.f, 0.f, 4.f, 5.f, 6.f, 0.f})
            out.Float(v);
        moxtest::WriteAll(path, out.mBytes);
        // Labels that cannot be used do not fail the read: the frame still arrives, and the
        // markers get their index as names.
        const ReadResult read = Read(path);
        ASSERT_EQ(read.framesRead, 1) << c.what;
        EXPECT_STREQ(read.capture.names[0].Buffer(), "0000") << c.what;
        EXPECT_STREQ(read.capture.names[1].Buffer(), "0001") << c.what;
    }
}

// --- units, axes, time codes ----------------------------------------------------------------

namespace {

// A one-point file (point at file (10, 20, 30)) with extra records after
// the POINT group's labels.
std::string OnePointFile(const std::string& records)
{
    return c3dtest::FloatFile(c3dtest::kIntel, {"P"}, {Point(10, 20, 30)}, records);
}

// Makes a UNITS record for a group. Group 1 is POINT, which the file already has, so only another
// group's own record is written first. The length of the text becomes the single dimension.
std::string Units(const char* group, int groupId, const char* text)
{
    c3dtest::Bytes r;
    if (groupId != 1)
        c3dtest::WriteGroup(r, group, groupId);
    c3dtest::WriteParameter(r, "UNITS", groupId, -1, {int(std::strlen(text))}, text);
    return r.mBytes;
}

} // namespace

// The factor turns file units into centimetres. A missing or unknown unit counts as millimetres,
// 0.1, and capitals make no difference. For "m" the file's Y of 20 becomes z = 2000.
TEST(C3dFile, ScalesPointsByThePointGroupsUnits)
{
    struct Case {
        std::string records;
        double factor;
    } const cases[] = {
        {Units("POINT", 1, "m"), 100.0},    {Units("POINT", 1, "M"), 100.0},
        {Units("POINT", 1, "mm"), 0.1},     {Units("POINT", 1, "cm"), 1.0},
        {Units("POINT", 1, "in"), 2.54},    {Units("POINT", 1, "ft"), 30.48},
        {Units("POINT", 1, "xyz"), 0.1},    {"", 0.1},
        // Another group's units say nothing of the points.
        {Units("ANALOG", 2, "mV"), 0.1},
        {Units("POINT", 1, "m") + Units("ANALOG", 2, "m"), 100.0},
        // Two in the POINT group: the last holds.
        {Units("POINT", 1, "m") + Units("POINT", 1, "cm"), 1.0},
    };
    moxtest::TempDir dir;
    const std::string path = dir.File("units.c3d");
    for (const Case& c : cases) {
        moxtest::WriteAll(path, OnePointFile(c.records));
        YC3dFile file;
        // Passing the file keeps it open after the read, so that its unit factor can still be
        // asked for.
        const ReadResult read = Read(path, false, &file);
        ASSERT_EQ(read.framesRead, 1);
        EXPECT_NEAR(file.GetUnitFactor(), c.factor, 1e-12) << c.factor;
        // File Y becomes the scene's z.
        EXPECT_NEAR(read.capture.frames[0][0].z, 20.0 * c.factor, 1e-9);
    }
}

TEST(C3dFile, MapsScreenAxesByARotation)
{
    // A null argument leaves the record out altogether, which is a different case from a record
    // with unusable text.
    auto screens = [](const char* x, const char* y) {
        c3dtest::Bytes r;
        if (x)
            c3dtest::WriteParameter(r, "X_SCREEN", 1, -1, {2}, x);
        if (y)
            c3dtest::WriteParameter(r, "Y_SCREEN", 1, -1, {2}, y);
        return r.mBytes;
    };
    // Scene x is the opposite of X_SCREEN, scene y is Y_SCREEN, and scene z is their cross
    // product, x by y, in file axes. For "+Y" and "+Z": x = -Y = -2, y = Z = 3, z = (-Y) x Z = -X
    // = -1. Two screens on one axis leave no third direction, hence the default.
    struct Case {
        const char* x;
        const char* y;
        double scene[3]; // of the file point (10, 20, 30) mm, in cm
    } const cases[] = {
        {nullptr, nullptr, {-1, 3, 2}},
        {"+X", "+Z", {-1, 3, 2}},
        // The vertical axis becomes the scene's y; z completes a
        // right-handed frame.
        {"+X", "+Y", {-1, 2, -3}},
        {"-X", "+Y", {1, 2, 3}},
        {"+Y", "+Z", {-2, 3, -1}},
        {"-Z", "-Y", {3, -2, 1}},
        // Both on one axis: the default holds.
        {"+X", "-X", {-1, 3, 2}},
        {"??", "+Z", {-1, 3, 2}},
    };
    moxtest::TempDir dir;
    const std::string path = dir.File("axes.c3d");
    for (const Case& c : cases) {
        moxtest::WriteAll(path, OnePointFile(screens(c.x, c.y)));
        const ReadResult read = Read(path);
        ASSERT_EQ(read.framesRead, 1);
        const YVector4& p = read.capture.frames[0][0];
        SCOPED_TRACE(std::string(c.x ? c.x : "-") + " " + (c.y ? c.y : "-"));
        EXPECT_DOUBLE_EQ(p.x, c.scene[0]);
        EXPECT_DOUBLE_EQ(p.y, c.scene[1]);
        EXPECT_DOUBLE_EQ(p.z, c.scene[2]);
    }
}

TEST(C3dFile, AddsFourWordTimeCodesToTheStart)
{
    auto codes = [](int type, std::initializer_list<int> dims, const std::string& elements) {
        c3dtest::Bytes r;
        c3dtest::WriteGroup(r, "TIMECODE", 3);
        c3dtest::WriteParameter(r, "TIMECODES", 3, type, dims, elements);
        return r.mBytes;
    };
    // Hours, minutes, seconds and frames as four 16-bit words. The same 8 bytes serve the
    // character case, which differs only in its type, so it is the type that rules it out.
    const std::string hmsf = c3dtest::Words(1, {1, 2, 3, 4});
    c3dtest::Bytes floats;
    for (float v : {1.f, 2.f, 3.f, 4.f})
        floats.Float(v);
    // What counts is 16-bit type and four elements in all, whatever the dimensions: 2 by 2 is
    // taken, 3 is not.
    struct Case {
        const char* what;
        std::string records;
        bool used;
    } const cases[] = {
        {"four words", codes(2, {4}, hmsf), true},
        {"four words in two rows", codes(2, {2, 2}, hmsf), true},
        {"three words", codes(2, {3}, hmsf.substr(0, 6)), false},
        {"floats", codes(4, {4}, floats.mBytes), false},
        {"characters", codes(-1, {8}, hmsf), false},
        {"none", "", false},
    };
    moxtest::TempDir dir;
    const std::string path = dir.File("codes.c3d");
    YTime code;
    code.SetTime(1, 2, 3, 4, 0);
    for (const Case& c : cases) {
        moxtest::WriteAll(path, OnePointFile(c.records));
        YC3dFile file;
        // Read cannot be used here, since ReadTimeCodes has to be called between the header and
        // the names.
        ASSERT_EQ(file.Open(path.c_str(), "rb"), 0);
        int markers = 0, frames = 0;
        YTime start;
        double rate = 0, scale = 0;
        ASSERT_TRUE(file.ReadHeader(markers, start, frames, rate, scale));
        auto options = YStreamOptionsMotion::Create();
        // A start other than zero tells adding from replacing: a file without usable codes must
        // leave exactly 1000.
        options->SetStartTime(YTime(1000));
        file.ReadTimeCodes(*options);
        EXPECT_EQ(options->GetStartTime(), YTime(1000) + (c.used ? code : YTime())) << c.what;
        // The read goes on where it was.
        std::vector<YString> names(1);
        ASSERT_TRUE(file.ReadMarkerNames(names, false));
        EXPECT_STREQ(names[0].Buffer(), "P");
    }
}

// --- processors --------------------------------------------------------------------

TEST(C3dFile, ReadsIntelDecAndMipsFiles)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("processor.c3d");
    // The same numbers are written in each processor's byte order and float format, and must read
    // back equal. Point (40, 50, 60) mm in the second frame becomes (-4, 6, 5) cm. The fourth
    // value of -1 in the first frame marks marker 1 as occluded there.
    for (int processor : {c3dtest::kIntel, c3dtest::kDec, c3dtest::kMips}) {
        moxtest::WriteAll(path, c3dtest::FloatFile(processor, {"A", "B"},
                                                   {{10, 20, 30, 0, 1, 2, 3, -1}, {40, 50, 60, 0, 4, 5, 6, 0}}));
        const ReadResult read = Read(path);
        ASSERT_EQ(read.framesRead, 2) << processor;
        EXPECT_DOUBLE_EQ(read.capture.frames[1][0].x, -4.0);
        EXPECT_DOUBLE_EQ(read.capture.frames[1][0].y, 6.0);
        EXPECT_DOUBLE_EQ(read.capture.frames[1][0].z, 5.0);
        EXPECT_EQ(read.capture.frames[0][1].w, 1.0);
        EXPECT_EQ(read.capture.frames[1][1].w, 0.0);
    }
}

TEST(C3dFile, MarksNonNumberPointsInvalid)
{
    const float nan = std::nanf("");
    const float inf = HUGE_VALF;
    // The fourth value must fit a signed 16-bit word: 32767 is accepted, 65535 is not. Values such
    // as 3e9 or infinity do not even fit an int, and C++ leaves converting them undefined, so any
    // change here has to test the range before the conversion.
    struct Case {
        std::vector<float> point;
        bool valid;
    } const cases[] = {
        {{1, 2, 3, 0}, true},      {{1, 2, 3, nan}, false}, {{1, 2, 3, 3e9f}, false},
        {{1, 2, 3, -3e9f}, false}, {{1, 2, 3, inf}, false}, {{nan, 2, 3, 0}, false},
        {{1, inf, 3, 0}, false},   {{1, 2, 3, 65535.f}, false}, {{1, 2, 3, 32767.f}, true},
    };
    moxtest::TempDir dir;
    const std::string path = dir.File("nan.c3d");
    for (const Case& c : cases) {
        moxtest::WriteAll(path, c3dtest::FloatFile(c3dtest::kIntel, {"A"}, {c.point}));
        const ReadResult read = Read(path);
        ASSERT_EQ(read.framesRead, 1);
        const YVector4& p = read.capture.frames[0][0];
        EXPECT_EQ(p.w == 0.0, c.valid) << c.point[0] << " " << c.point[1] << " " << c.point[3];
        // Even a point marked invalid must come back with finite coordinates, so that callers who
        // skip the flag do not spread non-numbers.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

// --- hostile files -----------------------------------------------------------------

namespace {

// Starts from a good Intel file of two markers and two frames and lets edit damage its bytes in
// place. Each case thus differs from a readable file only by its own edit.
std::string Hostile(void (*edit)(std::string&))
{
    std::string bytes = c3dtest::FloatFile(c3dtest::kIntel, {"A", "B"},
                                           {{1, 2, 3, 0, 4, 5, 6, 0}, {7, 8, 9, 0, 1, 2, 3, 0}});
    edit(bytes);
    return bytes;
}

// Stores a 16-bit word low byte first, the order of the Intel file Hostile makes. The offset must
// lie inside the string.
void SetWord(std::string& bytes, size_t at, int v)
{
    bytes[at] = static_cast<char>(v & 0xFF);
    bytes[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

} // namespace

TEST(C3dFile, ReadsHostileFilesCleanly)
{
    // Offsets in the file FloatFile makes: header words at 2 (points), 6
    // and 8 (frames), 16 (data block); the section at 512 (block count at
    // 514); POINT group at 516; LABELS record at 526 (offset word at 534,
    // type at 536, dimensions at 537..539).
    struct Case {
        const char* what;
        std::string bytes;
        // False where the file must be refused as a whole, with a message. Damage limited to the
        // labels or the frame data leaves it true.
        bool header;
        // A frame is two points of 16 bytes. Cutting 20 bytes leaves 12 of the second frame's 32,
        // so one frame is read. A last frame before the first means no frames, not an error.
        int framesRead;
        // "A" where the LABELS record can still be used, "0000" where it cannot. An offset of 4,
        // for instance, leaves room for the type and dimension count only, so the name comes from
        // the marker's index.
        const char* firstName;
    } const cases[] = {
        {"intact", Hostile([](std::string&) {}), true, 2, "A"},
        {"truncated header", Hostile([](std::string& b) { b.resize(100); }), false, 0, ""},
        {"empty", Hostile([](std::string& b) { b.clear(); }), false, 0, ""},
        {"huge point count", Hostile([](std::string& b) { SetWord(b, 2, 65535); }), false, 0, ""},
        {"data block past the end", Hostile([](std::string& b) { SetWord(b, 16, 60000); }), false, 0, ""},
        {"parameter block past the end", Hostile([](std::string& b) { b[0] = 100; }), false, 0, ""},
        {"last frame before the first", Hostile([](std::string& b) { SetWord(b, 8, 0); }), true, 0, "A"},
        {"truncated frames", Hostile([](std::string& b) { b.resize(b.size() - 20); }), true, 1, "A"},
        {"labels offset 0", Hostile([](std::string& b) { SetWord(b, 534, 0); }), true, 2, "A"},
        {"labels offset 1", Hostile([](std::string& b) { SetWord(b, 534, 1); }), true, 2, "A"},
        {"labels offset short", Hostile([](std::string& b) { SetWord(b, 534, 4); }), true, 2, "0000"},
        // The next record then starts inside this one's data.
        {"labels offset 2", Hostile([](std::string& b) { SetWord(b, 534, 2); }), true, 2, "0000"},
        {"labels offset past the section", Hostile([](std::string& b) { SetWord(b, 534, 65535); }), true, 2,
         "A"},
        {"labels of 16-bit type", Hostile([](std::string& b) { b[536] = 2; }), true, 2, "0000"},
        {"labels of unknown type", Hostile([](std::string& b) { b[536] = 9; }), true, 2, "0000"},
        {"labels of three dimensions", Hostile([](std::string& b) { b[537] = 3; }), true, 2, "0000"},
        {"labels dimensions overflowing",
         Hostile([](std::string& b) { b[537] = 2, b[538] = '\xFF', b[539] = '\xFF'; }), true, 2, "0000"},
        {"group id 0 ends the section", Hostile([](std::string& b) { b[527] = 0; }), true, 2, "0000"},
        {"group id 0 before the labels", Hostile([](std::string& b) { b[517] = 0; }), true, 2, "0000"},
        {"section block count 0", Hostile([](std::string& b) { b[514] = 0; }), true, 2, "A"},
        {"section block count 255", Hostile([](std::string& b) { b[514] = '\xFF'; }), true, 2, "A"},
        {"event count 65535", Hostile([](std::string& b) { SetWord(b, 300, 65535); }), true, 2, "A"},
        {"analog count 65535", Hostile([](std::string& b) { SetWord(b, 4, 65535); }), true, 1, "A"},
        {"processor byte 200", Hostile([](std::string& b) { b[515] = '\xC8'; }), true, 2, "A"},
    };
    moxtest::TempDir dir;
    const std::string path = dir.File("hostile.c3d");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        moxtest::WriteAll(path, c.bytes);
        YC3dFile file;
        // The file is passed in because a refused header leaves its reason in the object's
        // message, which a file local to Read would take with it.
        const ReadResult read = Read(path, false, &file);
        EXPECT_EQ(read.header, c.header);
        if (!read.header) {
            EXPECT_FALSE(file.GetMessage().IsEmpty());
            // Read stopped at the header, so there are no names or frames to check.
            continue;
        }
        EXPECT_TRUE(read.names);
        EXPECT_EQ(read.framesRead, c.framesRead);
        ASSERT_FALSE(read.capture.names.empty());
        EXPECT_STREQ(read.capture.names[0].Buffer(), c.firstName);
    }
}

TEST(C3dFile, RefusesFramesOfAnotherSize)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("frames.c3d");
    moxtest::WriteAll(path, OnePointFile(""));
    YC3dFile file;
    ASSERT_EQ(file.Open(path.c_str(), "rb"), 0);
    int markers = 0, frames = 0;
    YTime start, time;
    double rate = 0, scale = 0;
    ASSERT_TRUE(file.ReadHeader(markers, start, frames, rate, scale));
    std::vector<YString> names(1);
    YMarkerFrame frame;
    int number = 0;
    // Frames come after the names.
    EXPECT_FALSE(file.ReadFrame(frame, 1, time, number, YTime(1), false));
    // The refused ReadFrame above must not have upset the order: names can still be read after it.
    ASSERT_TRUE(file.ReadMarkerNames(names, false));
    // The marker count must be the one in the header. Another count is refused with the frame left
    // empty, so a wrong number does not lead to a frame of a million points.
    EXPECT_FALSE(file.ReadFrame(frame, 1000000, time, number, YTime(1), false));
    EXPECT_TRUE(frame.empty());
    EXPECT_TRUE(file.ReadFrame(frame, 1, time, number, YTime(1), false));
    EXPECT_EQ(number, 1);
}

TEST(C3dFile, ReadsNothingOnceClosed)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("closed.c3d");
    moxtest::WriteAll(path, OnePointFile(""));
    YC3dFile file;
    ASSERT_EQ(file.Open(path.c_str(), "rb"), 0);
    int markers = 0, frames = 0;
    YTime start, time;
    double rate = 0, scale = 0;
    ASSERT_TRUE(file.ReadHeader(markers, start, frames, rate, scale));
    std::vector<YString> names(1);
    ASSERT_TRUE(file.ReadMarkerNames(names, false));
    ASSERT_EQ(file.Close(), 0);
    // The block read before closing holds the first frame; the next needs
    // the file.
    YMarkerFrame frame;
    int number = 0;
    // Tried several times, because a single refusal could not show that later calls stay refused
    // as well.
    for (int f = 0; f < 3; ++f)
        EXPECT_FALSE(file.ReadFrame(frame, 1, time, number, YTime(1), false));
    EXPECT_TRUE(frame.empty());
    // Opened again while reading, it forgets the file it read: no parameter
    // section before the new header is read.
    ASSERT_EQ(file.Open(path.c_str(), "rb"), 0);
    ASSERT_TRUE(file.ReadHeader(markers, start, frames, rate, scale));
    ASSERT_TRUE(file.ReadMarkerNames(names, false));
    // Opens while the previous read is still under way, with no Close in between.
    ASSERT_EQ(file.Open(path.c_str(), "rb"), 0);
    auto options = YStreamOptionsMotion::Create();
    options->SetStartTime(YTime(1000));
    file.ReadTimeCodes(*options);
    EXPECT_EQ(options->GetStartTime(), YTime(1000));
    EXPECT_TRUE(file.ReadHeader(markers, start, frames, rate, scale));
}

// --- real captures -------------------------------------------------------------------

// The captures of a package nobody here wrote, taken out of it by
// scripts/setup: read whole through the marker file.
TEST(C3dFileRealCaptures, ReadWholeWithTheirCounts)
{
    const std::filesystem::path root = std::filesystem::path(MOX_TEST_DATA) / ".." / ".." / "build" /
                                       "real-files" / "dart-doc" / "usr" / "share" / "doc" / "dart" / "data" / "c3d";
    const std::filesystem::path nick = root / "nick_freeform_001.c3d";
    const std::filesystem::path squat = root / "squat.c3d";
    // Both files are needed; without them the test is skipped, not failed, so a checkout where the
    // setup script has not run still passes.
    if (!std::filesystem::exists(nick) || !std::filesystem::exists(squat))
        GTEST_SKIP() << "the real captures are not there (scripts/setup takes them out of their package)";
    const ReadResult a = Read(nick.string());
    ASSERT_TRUE(a.header && a.names);
    // The counts and rates here belong to these particular files and have to change if the files
    // do.
    EXPECT_EQ(a.capture.names.size(), 53u);
    EXPECT_DOUBLE_EQ(a.capture.rate, 120.0);
    EXPECT_EQ(a.framesAnnounced, 1101);
    EXPECT_EQ(a.framesRead, 1101);
    const ReadResult b = Read(squat.string());
    ASSERT_TRUE(b.header && b.names);
    std::printf("squat.c3d: %zu markers, %g Hz, %d frames, first name %s\n", b.capture.names.size(),
                b.capture.rate, b.framesRead, b.capture.names.empty() ? "" : b.capture.names[0].Buffer());
    EXPECT_EQ(b.capture.names.size(), 53u);
    EXPECT_DOUBLE_EQ(b.capture.rate, 120.0);
    EXPECT_EQ(b.framesAnnounced, 2539);
    EXPECT_EQ(b.framesRead, 2539);
    // Every point has the label the file gives it.
    for (const ReadResult* r : {&a, &b})
        for (const YString& name : r->capture.names)
            EXPECT_FALSE(name.IsEmpty() || std::strcmp(name.Buffer(), "0000") == 0);
    // Asserts instead of expecting, so the first bad value ends the test. The larger capture alone
    // has 2539 * 53 = 134,567 points, and each could otherwise add its own message.
    for (const ReadResult* r : {&a, &b})
        for (const YMarkerFrame& frame : r->capture.frames)
            for (const YVector4& p : frame)
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}
