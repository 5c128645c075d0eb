// Named constants of the HTR motion file: its name, section and header
// keywords, the value tables of the header keys, the defaults that hold
// when a key is missing, and the fixed texts the writer puts out.
//
// The reader (YHtrFile's parser) and the writer (its line writers) both take
// every keyword and value from here, so that what one writes the other
// reads. Each value is fixed by the file format.
#pragma once

namespace htrfmt {

// Name given to the messages of the text file.
constexpr char kFormatName[] = "HTR";
// Token separators (also terminators) and comment-line starters.
constexpr char kSeparators[] = " \t\r\n";
constexpr char kComments[] = "#";

// --- sections (indices of the section keyword table) ---------------------------

constexpr char kSectionHeader[] = "[Header]";
constexpr char kSectionHierarchy[] = "[SegmentNames&Hierarchy]";
constexpr char kSectionBasePosition[] = "[BasePosition]";
constexpr char kSectionEndOfFile[] = "[EndOfFile]";
enum ESection : int {
    eSectionHeader = 0,
    eSectionHierarchy = 1,
    eSectionBasePosition = 2,
    eSectionEndOfFile = 3,
};
// A frame block's name line: the segment name in square brackets.
constexpr char kFrameSectionOpen = '[';
constexpr char kFrameSectionClose = ']';
constexpr char kFrameSectionLine[] = "[%s]\n";

// --- header keys (indices of the header key table) -----------------------------

constexpr char kKeyFileType[] = "FileType";
constexpr char kKeyDataType[] = "DataType";
constexpr char kKeyFileVersion[] = "FileVersion";
constexpr char kKeyNumSegments[] = "NumSegments";
constexpr char kKeyNumFrames[] = "NumFrames";
constexpr char kKeyDataFrameRate[] = "DataFrameRate";
constexpr char kKeyEulerRotationOrder[] = "EulerRotationOrder";
constexpr char kKeyCalibrationUnits[] = "CalibrationUnits";
constexpr char kKeyRotationUnits[] = "RotationUnits";
constexpr char kKeyGlobalAxisofGravity[] = "GlobalAxisofGravity";
constexpr char kKeyBoneLengthAxis[] = "BoneLengthAxis";
constexpr char kKeyScaleFactor[] = "ScaleFactor";
enum EHeaderKey : int {
    eKeyFileType = 0,
    eKeyDataType = 1,
    eKeyFileVersion = 2,
    eKeyNumSegments = 3,
    eKeyNumFrames = 4,
    eKeyDataFrameRate = 5,
    eKeyEulerRotationOrder = 6,
    eKeyCalibrationUnits = 7,
    eKeyRotationUnits = 8,
    eKeyGlobalAxisofGravity = 9,
    eKeyBoneLengthAxis = 10,
    eKeyScaleFactor = 11,
    kHeaderKeyCount = 12,
};

// --- value tables ---------------------------------------------------------------

constexpr char kFileTypeHtr[] = "htr";
constexpr char kDataTypeHtrs[] = "HTRS";
// Data type index of "HTRS", the only one whose frames are read.
constexpr int kDataTypeIndexHtrs = 0;

// Rotation orders, each listing its axes from the last applied to the first
// applied ("ZYX": X first, then Y, then Z), and the library's order code of
// each (kernel/YRotation.h: code 0 applies X, then Y, then Z).
constexpr int kOrderCount = 6;
constexpr const char* kOrderNames[kOrderCount] = {"ZYX", "YXZ", "XZY", "ZXY", "YZX", "XYZ"};
constexpr int kOrderCodes[kOrderCount] = {0, 8, 4, 6, 2, 10};

// Calibration units and centimetres per unit.
constexpr int kUnitCount = 3;
constexpr const char* kUnitNames[kUnitCount] = {"mm", "cm", "in"};
constexpr double kUnitScales[kUnitCount] = {0.1, 1.0, 2.54};

// Rotation units.
constexpr int kRotationUnitCount = 2;
constexpr const char* kRotationUnitNames[kRotationUnitCount] = {"Degrees", "Radians"};
constexpr int kRotationUnitDegrees = 0;
constexpr int kRotationUnitRadians = 1;
constexpr double kDegreesPerRadian = 57.29577951308232;

// Axes of "GlobalAxisofGravity" and "BoneLengthAxis".
constexpr int kAxisCount = 3;
constexpr const char* kAxisNames[kAxisCount] = {"X", "Y", "Z"};

// --- defaults of missing header keys ----------------------------------------------

constexpr int kDefaultFileVersion = 1;
constexpr int kDefaultFrameRate = 60;
constexpr int kDefaultOrderIndex = 0;
constexpr int kDefaultUnitIndex = 0;
constexpr int kDefaultRotationUnitIndex = kRotationUnitDegrees;
constexpr int kDefaultGravityAxis = 1;
constexpr int kDefaultBoneLengthAxis = 1;
constexpr double kDefaultScaleFactor = 1.0;

// --- names --------------------------------------------------------------------------

// Longest segment, parent and frame-block name read, in characters.
constexpr int kNameMax = 255;
// Parent written for a root segment; any name that is no segment of the
// file makes a segment a root when read.
constexpr char kGlobalParent[] = "GLOBAL";
// Appended to a leaf segment's name to name the end node made below it.
constexpr char kEndNodeSuffix[] = "_End";
// Appended to the skeleton parent's name to name the rest pose.
constexpr char kRestPoseSuffix[] = "_RESTPOSE";

// --- settings ------------------------------------------------------------------------

constexpr char kSettingsFile[] = "@Application.txt";
constexpr char kSettingsSection[] = "MotionImportHTR";
constexpr char kSettingMinimizeRotationOffset[] = "MinimizeRotationOffset";
constexpr char kSettingYes[] = "Yes";

// --- what the writer puts out ----------------------------------------------------------

constexpr char kWrittenFileType[] = "HTR";
constexpr char kWrittenDataType[] = "HTRS";
constexpr int kWrittenFileVersion = 1;
constexpr char kWrittenOrder[] = "ZYX";
constexpr char kWrittenUnits[] = "mm";
constexpr char kWrittenRotationUnits[] = "Degrees";
constexpr char kWrittenGravityAxis[] = "Y";
constexpr char kWrittenBoneLengthAxis[] = "Y";
constexpr char kWrittenScaleFactor[] = "1.0";
// The scale factor column of every frame line.
constexpr char kWrittenFrameScale[] = "1.0";

} // namespace htrfmt
