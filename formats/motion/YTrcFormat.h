// Named constants of the TRC marker file and of its time-code side file:
// header keys, versions, units, the names of unnamed markers, the forms the
// writer puts out, and the time-code file's standards, rates and texts.
//
// YTrcFile (reading and writing), ParseTimeCodeFile and the TRC reader's
// time-code question take every word from here. Each value is fixed by the
// format.
#pragma once

#include <cstdint>

namespace trcfmt {

// Name given to the messages of the text file.
constexpr char kFormatName[] = "TRC";
// Cells are separated by tabs; a blank belongs to the cell (names and the
// file name may hold blanks). The format has no comment lines.
constexpr char kSeparators[] = "\t\r\n";
constexpr char kComments[] = "";
// The cell separator and the line end as written.
constexpr char kTab = '\t';
constexpr char kLineEnd = '\n';

// --- line 1 --------------------------------------------------------------------------

constexpr char kKeyPathFileType[] = "PathFileType";
constexpr char kAxes[] = "(X/Y/Z)";
// Versions read; version 4 adds the three "Orig" keys and is the one written.
constexpr int kVersion3 = 3;
constexpr int kVersion4 = 4;
constexpr int kWrittenVersion = kVersion4;
// The file-name cell as written.
constexpr char kWrittenFileName[] = "Vostrel";

// --- lines 2 and 3 -------------------------------------------------------------------

constexpr char kKeyDataRate[] = "DataRate";
constexpr char kKeyCameraRate[] = "CameraRate";
constexpr char kKeyNumFrames[] = "NumFrames";
constexpr char kKeyNumMarkers[] = "NumMarkers";
constexpr char kKeyUnits[] = "Units";
constexpr char kKeyOrigDataRate[] = "OrigDataRate";
constexpr char kKeyOrigDataStartFrame[] = "OrigDataStartFrame";
constexpr char kKeyOrigNumFrames[] = "OrigNumFrames";
// The keys of line 2 in file order: the first kVersion3KeyCount in every
// version, all of them in version 4.
constexpr int kVersion3KeyCount = 5;
constexpr int kVersion4KeyCount = 8;
constexpr const char* kHeaderKeys[kVersion4KeyCount] = {
    kKeyDataRate, kKeyCameraRate, kKeyNumFrames, kKeyNumMarkers,
    kKeyUnits,    kKeyOrigDataRate, kKeyOrigDataStartFrame, kKeyOrigNumFrames,
};

// Units and centimetres per unit (names compared without regard to case).
constexpr int kUnitCount = 3;
constexpr const char* kUnitNames[kUnitCount] = {"m", "cm", "mm"};
constexpr double kUnitScales[kUnitCount] = {100.0, 1.0, 0.1};
// Files are written in millimetres: centimetres times kWrittenUnitsPerCm.
constexpr char kWrittenUnits[] = "mm";
constexpr double kWrittenUnitsPerCm = 10.0;

// Decimals of the rates of line 3 as written. A rate that two decimals
// would move by more than kRateTolerance (the tolerance the readers match
// a rate to a time mode with) is written with as many digits as it needs.
constexpr int kRateDecimals = 2;
constexpr double kRateTolerance = 0.001;
// OrigDataStartFrame counts frames from 1.
constexpr int kFirstFrameNumber = 1;

// --- lines 4 and 5: names and axes -------------------------------------------------------

constexpr char kKeyFrame[] = "Frame#";
constexpr char kKeyTime[] = "Time";
// A name holding this word (case as written) is read as kUnnamedPrefix
// followed by the marker's number from 1; an empty name is written as it.
constexpr char kUnnamedWord[] = "Unnamed";
constexpr char kUnnamedPrefix[] = "*Unnamed_";
// Blanks in names read become this character; tabs and line ends in names
// written do too.
constexpr char kNameBlankReplacement = '_';
// Longest name read, in characters (a longer cell is cut).
constexpr int kNameMax = 1023;
// The axis cells of line 5: a letter, then the marker's number from 1.
constexpr char kAxisLetters[3] = {'X', 'Y', 'Z'};

// Every marker the header announces takes at least this many bytes of
// lines 4 and 5: a name of one character and a tab, and three axis cells of
// one character, each with its tab. NumMarkers is checked against it.
constexpr int64_t kMinBytesPerMarker = 8;

// --- rows -------------------------------------------------------------------------------

// Decimals of a row's time (seconds) and of its coordinates (millimetres).
constexpr int kTimeDecimals = 3;
constexpr int kCoordinateDecimals = 5;
// The cells of an occluded point, and the end of every row.
constexpr char kOccludedCells[] = "\t\t\t";
constexpr char kRowEnd[] = " \n";

// --- time-code side file -------------------------------------------------------------------

// Beside "capture.trc" the side file is "capture.tc".
constexpr char kTimeCodeExtension[] = ".tc";
// Characters read of each of its three lines (the rest of a line is
// dropped).
constexpr int kTimeCodeLineMax = 255;
// Line 1: hours:minutes:seconds:frames.
constexpr char kTimeCodeSeparator = ':';
constexpr int kTimeCodeMaxHours = 23;
constexpr int kTimeCodeMaxMinutes = 59;
constexpr int kTimeCodeMaxSeconds = 59;
// Line 2: the standard, as the line's beginning. "SMPTE" and "EBU" are
// compared as written, "System Clock" without regard to case.
constexpr char kStandardSmpte[] = "SMPTE";
constexpr char kStandardEbu[] = "EBU";
constexpr char kStandardSystemClock[] = "System Clock";
// EBU time codes run at 25 frames per second: frames 0 to 24, mode 10.
constexpr int kEbuMaxFrame = 24;
constexpr int kEbuTimeMode = 10;
// Line 3: the rate, taken down to a whole number, picks the time mode;
// any other rate gives mode 0 (the default mode).
struct TimeCodeRate {
    int rate;
    int mode;
};
constexpr int kTimeCodeRateCount = 8;
constexpr TimeCodeRate kTimeCodeRates[kTimeCodeRateCount] = {
    {24, 11}, {25, 10}, {29, 8}, {30, 6}, {50, 4}, {60, 3}, {100, 2}, {120, 1},
};

// Texts of the TRC reader's question about the side file: "Load <name>?",
// "Unable to open <name>", "<name> is invalid", under the title.
constexpr char kTimeCodeTitle[] = "Time Code File";
constexpr char kTimeCodeLoad[] = "Load ";
constexpr char kTimeCodeLoadEnd[] = "?";
constexpr char kTimeCodeCannotOpen[] = "Unable to open ";
constexpr char kTimeCodeInvalid[] = " is invalid";

} // namespace trcfmt
