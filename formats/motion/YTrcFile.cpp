/*
 * Reads and writes marker positions as tab-separated text, on top of the cell and line primitives
 * of YMarkerTextFile. Both directions follow the layout of the file, so the calls must come in
 * order: header, names, one call per row, then the end. ReadHeader yields the counts, the rate and
 * the scale; ReadMarkerNames takes its marker count from the size of the vector passed in. Reading
 * accepts two versions and several units, while writing keeps to one of each.
 */
#include "formats/motion/YTrcFile.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "formats/motion/YTrcFormat.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YAscii.h"
#include "kernel/YNumberText.h"

namespace {

// The time nearest to the seconds; false when they are no number or lie
// beyond the finite time range.
bool TimeOfSeconds(double seconds, YTime* time)
{
    // Rounds to the nearest tick. The limit lies just under 2^63, about 9.223e18, so the cast
    // stays in range, and the negated comparison also turns away a NaN.
    const double ticks = std::nearbyint(seconds * static_cast<double>(YTime::kTicksPerSecond));
    if (!(std::fabs(ticks) < 9.2e18))
        return false;
    time->Set(static_cast<int64_t>(ticks));
    return true;
}

// The centimetres per unit of a units cell; 0 for an unknown unit.
double UnitScale(const YString& units)
{
    for (int i = 0; i < trcfmt::kUnitCount; ++i)
        if (CompareLowerAscii(units, trcfmt::kUnitNames[i]) == 0)
            return trcfmt::kUnitScales[i];
    return 0.0;
}

// A name as read: blanks become "_", a name holding "Unnamed" the
// generated name of marker number.
YString NameRead(const YString& cell, size_t number)
{
    // The generated name replaces the whole cell, wherever the word stands in it; the number keeps
    // several unnamed markers apart.
    if (cell.Find(trcfmt::kUnnamedWord) >= 0)
        return YString(trcfmt::kUnnamedPrefix) + static_cast<int>(number);
    YString name = cell;
    for (int i = 0; i < name.GetLen(); ++i)
        if (name[i] == ' ')
            name[i] = trcfmt::kNameBlankReplacement;
    return name;
}

// A name as written: tabs and line ends made "_" so that the name stays
// one cell, an empty name (which would read as no cell) "Unnamed".
std::string NameWritten(const YString& name)
{
    // Read back, this word makes NameRead generate a numbered name, so an empty name does not
    // return as empty.
    if (name.IsEmpty())
        return trcfmt::kUnnamedWord;
    std::string cell(name.Buffer(), static_cast<size_t>(name.GetLen()));
    for (char& c : cell)
        if (c == '\t' || c == '\r' || c == '\n')
            c = trcfmt::kNameBlankReplacement;
    return cell;
}

void AppendInteger(std::string& text, int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters. to_chars adds no terminator,
    // so the length comes from its end pointer.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof(digits), value);
    text.append(digits, static_cast<size_t>(result.ptr - digits));
}

} // namespace

YTrcFile::YTrcFile() : YMarkerTextFile(trcfmt::kFormatName, trcfmt::kSeparators, trcfmt::kComments) {}

YTrcFile::~YTrcFile() = default;

// --- reading the header -----------------------------------------------------------

bool YTrcFile::ReadFileType(int* version)
{
    YString fileName;
    return ReadKeyword(trcfmt::kKeyPathFileType) && ReadInt(version) &&
           (*version == trcfmt::kVersion3 || *version == trcfmt::kVersion4) && ReadKeyword(trcfmt::kAxes) &&
           ReadCell(fileName, kWordMax);
}

bool YTrcFile::ReadKeys(int version)
{
    // Both versions are checked against one key table from its start, so the order of its entries
    // matters to each of them.
    const int count = version == trcfmt::kVersion4 ? trcfmt::kVersion4KeyCount : trcfmt::kVersion3KeyCount;
    for (int i = 0; i < count; ++i)
        if (!ReadKeyword(trcfmt::kHeaderKeys[i]))
            return false;
    return true;
}

bool YTrcFile::ReadHeader(int& markerCount, YTime& start, int& frameCount, double& rate, double& scale)
{
    mMessage.Clear();
    if (!mFile)
        return Fail("File not opened");
    static_cast<void>(Rewind());
    int version = 0;
    if (!ReadFileType(&version))
        return FailOnLine("The file does not begin with \"PathFileType\", version 3 or 4, \"(X/Y/Z)\"");
    if (!NextLine() || !ReadKeys(version))
        return FailOnLine("The header keys are not those of the version");
    double dataRate = 0.0;
    double cameraRate = 0.0;
    int frames = 0;
    int markers = 0;
    YString units;
    if (!NextLine() || !ReadDouble(&dataRate, 1.0) || !ReadDouble(&cameraRate, 1.0) || !ReadInt(&frames) ||
        !ReadInt(&markers) || !ReadCell(units, kWordMax))
        return FailOnLine("The header values are incomplete");
    // Written as a negated comparison so that a NaN fails too; the rate is a divisor further down.
    if (!(dataRate > 0.0) || !std::isfinite(dataRate))
        return FailOnLine("The data rate is not a positive number");
    if (frames < 0 || markers < 0)
        return FailOnLine("Negative frame or marker count");
    const double unitScale = UnitScale(units);
    if (unitScale == 0.0)
        return FailOnLine("The units are not \"m\", \"cm\" or \"mm\"");
    YTime first(0);
    // Version 4 carries three more cells, of which the start frame alone is used. It counts from
    // kFirstFrameNumber: 60 frames past it at a rate of 120 give a start of 0.5 seconds.
    if (version == trcfmt::kVersion4) {
        double origRate = 0.0;
        int startFrame = 0;
        int origFrames = 0;
        if (!ReadDouble(&origRate, 1.0) || !ReadInt(&startFrame) || !ReadInt(&origFrames))
            return FailOnLine("The header values are incomplete");
        if (!TimeOfSeconds((double(startFrame) - trcfmt::kFirstFrameNumber) / dataRate, &first))
            return FailOnLine("The start frame lies beyond the time range");
    }
    // Multiplied in 64 bits and held against the file's size, this turns away a damaged count
    // before the caller can size anything by it.
    if (int64_t(markers) * trcfmt::kMinBytesPerMarker > GetFileSize() + 1)
        return FailOnLine("The marker count is larger than the file can hold");
    // The results are handed out after the last check, so a refused header leaves the caller's
    // variables as they were.
    markerCount = markers;
    start = first;
    frameCount = frames;
    rate = dataRate;
    scale = unitScale;
    return true;
}

// --- reading the names -------------------------------------------------------------

bool YTrcFile::ReadNames(std::vector<YString>& names)
{
    // Where ReadCell finds no cell the next line is tried, so the names may spread over several
    // lines; the end of the file is what fails.
    for (size_t i = 0; i < names.size(); ++i) {
        YString cell;
        while (!ReadCell(cell, trcfmt::kNameMax))
            if (!NextLine())
                return Fail("The file ends inside the names");
        names[i] = NameRead(cell, i + 1);
    }
    return true;
}

bool YTrcFile::ReadAxes(size_t markers)
{
    if (!NextLine())
        return Fail("The file ends before the axis cells");
    // Three cells per marker, in turn: k = 4 is the second marker's second cell and must begin
    // with Y, in either case of letter.
    for (size_t k = 0; k < 3 * markers; ++k) {
        YString cell;
        while (!ReadCell(cell, 1))
            if (!NextLine())
                return Fail("The file ends inside the axis cells");
        if (UpperAscii(cell[0]) != trcfmt::kAxisLetters[k % 3])
            return FailOnLine("An axis cell is not X, Y or Z in turn");
    }
    return true;
}

bool YTrcFile::ReadMarkerNames(std::vector<YString>& names, bool /*actorPrefix*/)
{
    mMessage.Clear();
    if (!NextLine() || !ReadKeyword(trcfmt::kKeyFrame) || !ReadKeyword(trcfmt::kKeyTime))
        return FailOnLine("The names line does not begin with \"Frame#\" and \"Time\"");
    return ReadNames(names) && ReadAxes(names.size());
}

// --- reading rows ------------------------------------------------------------------

bool YTrcFile::TakeSpace()
{
    char c = '\0';
    return GetChar(&c) && IsSpaceAscii(c);
}

void YTrcFile::ReadRowPoints(YMarkerFrame& frame)
{
    // Each pass reads one point. For 1, 2, 3 in tabbed cells, four tabs, then 7, 8, 9, the first
    // of the four tabs ends the 3 and the others close three empty cells, so the second point is
    // (0, 0, 0) marked occluded. One empty cell is enough to mark a point. A point broken off
    // midway is dropped, while those before it stay.
    for (;;) {
        double v[3] = {0.0, 0.0, 0.0};
        double occluded = 0.0;
        for (int axis = 0; axis < 3; ++axis) {
            char c = '\0';
            if (PeekChar(&c) && IsSpaceAscii(c))
                occluded = 1.0; // an empty cell; its tab stays for the step below
            else if (!ReadDouble(&v[axis], 1.0) || !std::isfinite(v[axis]))
                return;
            if (axis < 2 && !TakeSpace())
                return;
        }
        frame.emplace_back(v[0], v[1], v[2], occluded);
        if (!TakeSpace())
            return;
    }
}

bool YTrcFile::ReadFrame(YMarkerFrame& frame, int /*markerCount*/, YTime& time, int& frameNumber, YTime /*period*/,
                         bool /*zeroIsOccluded*/)
{
    mMessage.Clear();
    if (!NextLine())
        return Fail(IsLineTooLong() ? "A line is too long" : "The file ends before the row");
    // Every tab counts inside a row: an empty cell is a tab of its own.
    struct Separators {
        // Restores the separators on every way out from here, because the other readers split
        // their cells with them. NextLine has already run with the usual ones.
        YTrcFile& file;
        const char* previous;
        ~Separators() { file.SetSeparators(previous); }
    } keep{*this, SetSeparators("")};
    int number = 0;
    double seconds = 0.0;
    YTime at;
    if (!ReadInt(&number) || !TakeSpace() || !ReadDouble(&seconds, 1.0) || !TakeSpace() ||
        !TimeOfSeconds(seconds, &at))
        return FailOnLine("A row does not begin with a frame number and a time");
    // Growing the frame can run out of memory, which the guard turns into Fail's message. Points
    // are added to what frame already holds, and their number is not compared with markerCount.
    const bool read = YRunGuarded(
        [&] {
            ReadRowPoints(frame);
            return true;
        },
        [this](const char* text) { Fail(text); });
    if (!read)
        return false;
    frameNumber = number;
    time = at;
    return true;
}

bool YTrcFile::ReadEnd()
{
    // No closing mark is looked for, so reading may end after whichever row the caller took last.
    return true;
}

// --- writing -------------------------------------------------------------------------

void YTrcFile::PrintRate(double rate)
{
    char text[400];
    auto result = std::to_chars(text, text + sizeof(text), rate, std::chars_format::fixed, trcfmt::kRateDecimals);
    double back = 0.0;
    ReadNumberText(text, result.ptr, &back);
    // A rate that the fixed decimals would distort is written in the shortest form that reads back
    // to the same double.
    if (std::fabs(back - rate) > trcfmt::kRateTolerance)
        result = std::to_chars(text, text + sizeof(text), rate);
    PrintText(text, static_cast<size_t>(result.ptr - text));
}

bool YTrcFile::WriteHeader(int markerCount, YTime start, int frameCount, double rate, double /*scale*/)
{
    // Reverses ReadHeader's formula: a start of 0.5 seconds at a rate of 120 gives
    // kFirstFrameNumber plus 60. A start between two frames goes to the nearer one.
    const double firstFrame = std::round(start.GetSecondDouble() * rate + trcfmt::kFirstFrameNumber);
    // Tested before anything is printed, so that the cast to int further down is in range; a rate
    // that is not finite is left to BeginHeader.
    if (std::isfinite(rate) && !(std::fabs(firstFrame) <= INT32_MAX))
        return Fail("The start time lies beyond the frame numbers the file can hold");
    if (!BeginHeader(markerCount, frameCount, rate))
        return false;
    Print(0, "%s\t%d\t%s\t%s\t\n", trcfmt::kKeyPathFileType, trcfmt::kWrittenVersion, trcfmt::kAxes,
          trcfmt::kWrittenFileName);
    for (const char* key : trcfmt::kHeaderKeys)
        Print(0, "%s\t", key);
    Print(0, "\n");
    const char tab = trcfmt::kTab;
    PrintRate(rate);
    PrintText(&tab, 1);
    PrintRate(rate);
    Print(0, "\t%d\t%d\t%s\t", frameCount, markerCount, trcfmt::kWrittenUnits);
    PrintRate(rate);
    Print(0, "\t%d\t%d\t\n", static_cast<int>(firstFrame), frameCount);
    return !HasWriteFailed() || Fail("The file could not be written");
}

bool YTrcFile::WriteMarkerNames(const std::vector<YString>& names)
{
    if (!CheckNames(names.size()))
        return false;
    // Three tabs follow each name, one per coordinate column, and the two tabs opening the next
    // line pass the frame and time columns, so the second name stands over X2, Y2 and Z2. An empty
    // line then parts the names from the rows.
    std::string line = std::string(trcfmt::kKeyFrame) + trcfmt::kTab + trcfmt::kKeyTime + trcfmt::kTab;
    for (const YString& name : names)
        line += NameWritten(name) + "\t\t\t";
    line += "\n\t\t";
    for (size_t i = 1; i <= names.size(); ++i)
        for (const char axis : trcfmt::kAxisLetters) {
            line += axis;
            AppendInteger(line, static_cast<int64_t>(i));
            line += trcfmt::kTab;
        }
    line += "\n\n";
    PrintText(line.data(), line.size());
    return !HasWriteFailed() || Fail("The file could not be written");
}

bool YTrcFile::WriteFrame(const YVector4* points, int count, YTime time, int frameIndex)
{
    if (!BeginFrame(points, count))
        return false;
    std::string start;
    AppendInteger(start, frameIndex);
    start += trcfmt::kTab;
    PrintText(start.data(), start.size());
    PrintNumber(time.GetSecondDouble(), trcfmt::kTimeDecimals);
    const char tab = trcfmt::kTab;
    for (int i = 0; i < count; ++i) {
        const YVector4& p = points[i];
        const double v[3] = {p.x * trcfmt::kWrittenUnitsPerCm, p.y * trcfmt::kWrittenUnitsPerCm,
                             p.z * trcfmt::kWrittenUnitsPerCm};
        // Checked after scaling, since a finite coordinate can overflow when multiplied. Such a
        // point becomes empty cells like an occluded one, and is also counted in mPointsNotHeld.
        const bool held = std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
        if (p.w > 0.5 || !held) {
            mPointsNotHeld += held ? 0 : 1;
            PrintText(trcfmt::kOccludedCells, sizeof(trcfmt::kOccludedCells) - 1);
            continue;
        }
        for (const double c : v) {
            PrintText(&tab, 1);
            PrintNumber(c, trcfmt::kCoordinateDecimals);
        }
    }
    PrintText(trcfmt::kRowEnd, sizeof(trcfmt::kRowEnd) - 1);
    return EndFrame("occluded");
}

bool YTrcFile::WriteEnd()
{
    return EndWrite();
}
