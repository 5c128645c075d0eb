// Names, codes and sizes of the C3D motion-capture file, shared by its
// reading and writing code (YC3dStream, YC3dParameter, YC3dPoint, YC3dFile).
// Every value here is fixed by the file format unless its comment says it
// is this library's choice.
#pragma once

#include <cstdint>

namespace c3d {

// The file is made of blocks, numbered from 1 in the header's fields.
inline constexpr int kBlockSize = 512;

// --- header block --------------------------------------------------------------
// High byte of the first word; its high four bits identify the file.
inline constexpr int kKey = 0x50;
inline constexpr int kKeyNibble = 0x5;
// First word as written: parameter section in block 2, the key above.
inline constexpr uint16_t kFirstWordWritten = 0x5002;
inline constexpr int kParameterBlockWritten = 2;
// Bytes of words 13 to 149, not interpreted.
inline constexpr int kHeaderUnusedBytes = 274;
// Word 150 as written.
inline constexpr uint16_t kHeaderCheckWord = 12345;
// Byte offset of the event times (word 152).
inline constexpr int kEventOffset = 302;
// Bytes one event takes: time (4), display flag (1), label (4).
inline constexpr int kEventBytes = 9;
inline constexpr int kEventLabelLength = 4;

// Header scale and rate kept only inside these bounds (exclusive).
inline constexpr double kScaleMin = 0.001;
inline constexpr double kScaleMax = 1000.0;
inline constexpr double kRateMin = 0.001;
inline constexpr double kRateMax = 1000.0;
// Bits of the float that replaces a scale outside its bounds (0.1449).
inline constexpr uint32_t kDefaultScaleBits = 0x3E1460AAu;
// Bits of the scale this library writes for integer points (0.1449003).
inline constexpr uint32_t kWrittenScaleBits = 0x3E1460BEu;
// The rate that replaces one outside its bounds.
inline constexpr double kDefaultRate = 30.0;

// --- processor formats ---------------------------------------------------------
inline constexpr int kProcessorIntel = 1;
inline constexpr int kProcessorDec = 2;
inline constexpr int kProcessorMips = 3;
// The parameter section's fourth byte holds the processor type plus this.
inline constexpr int kProcessorCodeBase = 83;
// The four bytes opening a written parameter section; the third, the
// section's block count, is rewritten once the section is complete.
inline constexpr unsigned char kSectionStartWritten[4] = {1, 0x50, 8, kProcessorCodeBase + kProcessorDec};
inline constexpr int kSectionBlockCountByte = 2;
inline constexpr int kSectionProcessorByte = 3;
inline constexpr int kSectionHeaderBytes = 4;

// --- parameter records ---------------------------------------------------------
// File codes of the data types.
inline constexpr int kTypeCharacter = -1;
inline constexpr int kTypeByte = 1;
inline constexpr int kTypeInteger = 2;
inline constexpr int kTypeFloat = 4;
// Longest record name kept; the file's signed length byte may say up to
// 128 (-128, locked).
inline constexpr int kMaxNameLength = 31;
inline constexpr int kMaxFileNameLength = 128;
// Highest dimension value and count a record can store (one byte each).
inline constexpr int kMaxDimension = 255;

// Group and parameter names.
inline constexpr char kGroupPoint[] = "POINT";
inline constexpr char kLabels[] = "LABELS";
inline constexpr char kDescriptions[] = "DESCRIPTIONS";
inline constexpr char kUsesPrefixes[] = "USES_PREFIXES";
inline constexpr char kUnits[] = "UNITS";
inline constexpr char kXScreen[] = "X_SCREEN";
inline constexpr char kYScreen[] = "Y_SCREEN";
inline constexpr char kTimeCodes[] = "TIMECODES";
inline constexpr char kUsed[] = "USED";
inline constexpr char kFrames[] = "FRAMES";
inline constexpr char kDataStart[] = "DATA_START";
inline constexpr char kScale[] = "SCALE";
inline constexpr char kRate[] = "RATE";

// Values written in the POINT group.
inline constexpr char kXScreenWritten[] = "+X";
inline constexpr char kYScreenWritten[] = "+Z";
inline constexpr char kUnitsWritten[] = "mm  ";
// Characters of each written description (all blanks).
inline constexpr int kDescriptionWidth = 32;
// Labels a written LABELS parameter holds at most, and the longest label:
// with them the record stays within its 16-bit offset.
inline constexpr int kMaxLabels = 255;
inline constexpr int kMaxLabelLength = 254;
// Elements of a TIMECODES parameter: hours, minutes, seconds, frames.
inline constexpr int kTimeCodeElements = 4;

// --- points --------------------------------------------------------------------
// Bytes of a point: three 16-bit integers, residual and camera bytes; or
// four floats.
inline constexpr int kIntegerPointBytes = 8;
inline constexpr int kFloatPointBytes = 16;
// Camera byte: bit 7 marks an invalid point, bits 0-5 are the cameras.
inline constexpr int kInvalidBit = 0x80;
inline constexpr int kCameraMask = 0x3F;
// Largest magnitude of an integer coordinate.
inline constexpr int kMaxIntegerCoordinate = 32767;
// Fourth float of a point as written.
inline constexpr float kValidResidual = 0.0f;
inline constexpr float kInvalidResidual = -1.0f;
// Frames and points a 16-bit header word can count.
inline constexpr int kMaxWordValue = 65535;

// Centimetres per millimetre: the unit factor of a file in millimetres.
inline constexpr double kMillimetreFactor = 0.1;

// Signed scene axis codes of the default screen axes (X_SCREEN "+X",
// Y_SCREEN "+Z"): scene x = -X, y = +Z, z = +Y (1, 2, 3 for X, Y, Z).
inline constexpr int kDefaultAxes[3] = {-1, 3, 2};

} // namespace c3d
