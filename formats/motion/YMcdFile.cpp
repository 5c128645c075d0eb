/*
 * Reads and writes a header line followed by one line of three coordinates per marker and frame.
 * ReadHeader comes first, as it leaves the header line current and ReadFrame then moves on line by
 * line, taking frames in file order. Writing passes the base class's checks before the header and
 * around each frame. Marker names are made up on reading and only counted on writing.
 */
#include "formats/motion/YMcdFile.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "formats/motion/YMcdFormat.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YAscii.h"

namespace {

// Room for one point line: three numbers of at most 13 characters in the
// general form with six digits, two blanks and the line feed.
constexpr int kPointLineRoom = 64;

} // namespace

YMcdFile::YMcdFile() : YMarkerTextFile(mcdfmt::kFormatName, mcdfmt::kSeparators, mcdfmt::kComments) {}

YMcdFile::~YMcdFile() = default;

// --- reading -------------------------------------------------------------------

bool YMcdFile::FindHeaderLine()
{
    static_cast<void>(Rewind());
    for (;;) {
        // Only a line's first word is tested, so other text before the header is passed over. A
        // match leaves the position after the keyword, where ReadHeader goes on with the equals
        // sign.
        YString word;
        if (ReadWord(word) && CompareLowerAscii(word, mcdfmt::kKeyFrames) == 0)
            return true;
        if (!NextLine())
            return false;
    }
}

bool YMcdFile::IsMarkerCountBacked(int markers, int frames) const
{
    if (frames == 0)
        return markers <= GetFileSize();
    const int64_t data = GetFileSize() - GetNextLineOffset();
    // With 11 bytes left, 2 markers pass (2 x 6 - 1 = 11) and 3 are refused (17). Just one frame
    // is asked for, so a file cut off later fails in ReadPoints instead. The 64-bit product cannot
    // overflow.
    return int64_t(markers) * mcdfmt::kMinPointLineBytes - 1 <= data;
}

bool YMcdFile::ReadHeader(int& markerCount, YTime& start, int& frameCount, double& rate, double& scale)
{
    mMessage.Clear();
    if (!mFile)
        return Fail("File not opened");
    if (!FindHeaderLine())
        return Fail("No header line \"frames = F markers = M Hz = R\"");
    int frames = 0;
    int markers = 0;
    double hz = 0.0;
    if (!ReadKeyword(mcdfmt::kEquals) || !ReadInt(&frames) || !ReadKeyword(mcdfmt::kKeyMarkers) ||
        !ReadKeyword(mcdfmt::kEquals) || !ReadInt(&markers) || !ReadKeyword(mcdfmt::kKeyRate) ||
        !ReadKeyword(mcdfmt::kEquals) || !ReadDouble(&hz, 1.0))
        return FailOnLine("The header line is not \"frames = F markers = M Hz = R\"");
    if (frames < 0 || markers < 0)
        return FailOnLine("Negative frame or marker count");
    if (!(hz > 0.0) || !std::isfinite(hz))
        return FailOnLine("The frame rate is not a positive number");
    if (!IsMarkerCountBacked(markers, frames))
        return FailOnLine("The marker count is larger than the file can hold");
    // The results are set only after the last check, so a refused header leaves the caller's
    // variables unchanged.
    markerCount = markers;
    frameCount = frames;
    rate = hz;
    start = YTime(0);
    scale = 1.0;
    return true;
}

bool YMcdFile::ReadMarkerNames(std::vector<YString>& names, bool /*actorPrefix*/)
{
    mMessage.Clear();
    // The caller sizes the list beforehand; entry 0 becomes "Marker1". The file is not touched.
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = YString(mcdfmt::kMarkerNameStem) + static_cast<int>(i + 1);
    return true;
}

bool YMcdFile::ReadPoints(YMarkerFrame& frame, int markerCount, bool zeroIsOccluded)
{
    for (int i = 0; i < markerCount; ++i) {
        // The line advances before each point because the header, or the last point of the
        // previous frame, is still current. Text after the third number is ignored.
        if (!NextLine())
            return Fail(IsLineTooLong() ? "A line is too long" : "The file ends inside a frame");
        double v[3];
        for (double& c : v)
            if (!ReadDouble(&c, 1.0) || !std::isfinite(c))
                return FailOnLine("A marker line does not hold three numbers");
        // All three must be zero: 0 0 0 gets 1.0 as its fourth value, the occluded mark, while 0 0
        // 5 gets 0.0.
        const bool occluded = zeroIsOccluded && v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0;
        frame.emplace_back(v[0], v[1], v[2], occluded ? 1.0 : 0.0);
    }
    return true;
}

// Points go after those already in the frame, so the caller passes it in empty. On failure the
// points read so far may remain, but the frame number and time do not advance.
bool YMcdFile::ReadFrame(YMarkerFrame& frame, int markerCount, YTime& time, int& frameNumber, YTime period,
                         bool zeroIsOccluded)
{
    mMessage.Clear();
    // Points are appended as their lines are read: the count asks for
    // nothing the file does not back.
    const bool read = YRunGuarded([&] { return ReadPoints(frame, markerCount, zeroIsOccluded); },
                                  [this](const char* text) { Fail(text); });
    if (!read)
        return false;
    // The number stops at its largest value instead of overflowing.
    if (frameNumber < INT32_MAX)
        ++frameNumber;
    // The file holds no times, so they are counted on from the caller's value: from 0, the first
    // frame gives one period and the second two.
    time += period;
    return true;
}

// Nothing after the last frame is checked, so trailing text is accepted.
bool YMcdFile::ReadEnd()
{
    return true;
}

// --- writing -------------------------------------------------------------------

bool YMcdFile::WriteHeader(int markerCount, YTime /*start*/, int frameCount, double rate, double /*scale*/)
{
    if (!BeginHeader(markerCount, frameCount, rate))
        return false;
    // The frame count goes before the marker count here, the reverse of the parameters. The rate
    // keeps six significant digits: 119.8801 is written as 119.88.
    Print(0, mcdfmt::kHeaderLine, frameCount, markerCount, rate);
    return !HasWriteFailed() || Fail("The file could not be written");
}

bool YMcdFile::WriteMarkerNames(const std::vector<YString>& names)
{
    // The format holds no names.
    return CheckNames(names.size());
}

bool YMcdFile::WriteFrame(const YVector4* points, int count, YTime /*time*/, int /*frameIndex*/)
{
    if (!BeginFrame(points, count))
        return false;
    char line[kPointLineRoom];
    for (int i = 0; i < count; ++i) {
        double v[3] = {points[i].x, points[i].y, points[i].z};
        if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) {
            // One bad coordinate clears all three, since a partly zeroed point would read back as
            // a real position.
            v[0] = v[1] = v[2] = 0.0;
            ++mPointsNotHeld;
        }
        char* q = line;
        for (const double c : v) {
            // The longest form, such as -1.23457e-100, has 13 characters, so a line takes at most
            // 3 x 13 + 3 = 42 of the 64 bytes. to_chars ignores the locale, so the decimal sign is
            // a point everywhere.
            q = std::to_chars(q, line + sizeof(line), c, std::chars_format::general, mcdfmt::kPointDigits).ptr;
            *q++ = mcdfmt::kPointSeparator;
        }
        // The line feed replaces the blank written after the third number.
        q[-1] = mcdfmt::kLineEnd;
        PrintText(line, static_cast<size_t>(q - line));
    }
    return EndFrame("0 0 0 (occluded)");
}

bool YMcdFile::WriteEnd()
{
    return EndWrite();
}
