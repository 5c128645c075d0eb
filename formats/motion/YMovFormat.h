// The names, limits and texts of the MOV motion file, shared by its reader
// and writer.
//
// A MOV file is plain columns of numbers without header or names: one row
// per frame, the frame's time in seconds first, then per node the enabled
// groups in a fixed order: translation x, y, z (centimetres), rotation x,
// y, z (degrees), scaling x, y, z (factors). Which groups a file holds is
// not in it: reader and writer take them from the "Translation",
// "Rotation" and "Scaling" options, so a file reads back as written only
// with the groups it was written with.
#pragma once

#include <cfloat>
#include <cstdint>

namespace movfmt {

// The format's name in messages, its token separators (which end tokens
// too) and its comment characters (none: every significant line is a row).
constexpr const char* kFormatName = "MOV";
constexpr const char* kSeparators = " \t\r\n";
constexpr const char* kComments = "";

// Numbers per node and enabled group (x, y, z).
constexpr int kValuesPerGroup = 3;
// The number of groups a row can hold per node (translation, rotation,
// scaling).
constexpr int kGroupCount = 3;
// The time column comes first in every row.
constexpr int kTimeColumns = 1;

// Rows taken for the rate estimate.
constexpr int kRateRows = 10;

// Most nodes a file may describe: a node costs the scene far more than its
// numbers cost the file. The first line may hold the columns of that many
// nodes with every group; with fewer groups enabled the same columns would
// describe more nodes, and the read is refused instead.
constexpr int kMaxNodes = 100000;
constexpr int kMaxColumns = kTimeColumns + kMaxNodes * kGroupCount * kValuesPerGroup;

// A row shorter than the first line keys its missing values as 0. Those
// zeros may not outgrow the file: the rows read may key at most this many
// values more than twice the numbers they hold for keys, so that a long
// first line followed by many short lines cannot make keys out of nothing.
constexpr int64_t kPaddingAllowance = int64_t(1) << 20;

// Every value becomes a single-precision key: larger magnitudes (and
// infinities) are no numbers to this file.
constexpr double kLargestValue = FLT_MAX;

// The names the reader gives: the parent node's prefix, and the markers
// "Marker0", "Marker1", ... in column order.
constexpr const char* kParentPrefix = "MOV";
constexpr const char* kMarkerPrefix = "Marker";

// Texts of the reader and writer.
constexpr const char* kReadingProgress = "Reading MOV animation frames";
constexpr const char* kLoadingProgress = "Loading MOV animation frames in nodes";
constexpr const char* kWritingProgress = "Writing MOV animation frames";
constexpr const char* kNoAnimationToImport = "No animation to import.";
constexpr const char* kNoAnimationToExport = "No animation to export.";
constexpr const char* kCannotOpen = "Cannot open file \"%s\" for writing.";
constexpr const char* kTooManyColumns = "The first line holds more than %d numbers";
constexpr const char* kTooManyNodes = "The first line describes more than %d nodes";
constexpr const char* kRowsTooShort = "Line %d: the rows hold too few numbers for the %d columns of the first line";
// The writer reports progress every this many frames.
constexpr int kProgressEvery = 64;

// The writer's separators: one after every number, a line feed after each
// row.
constexpr char kValueSeparator = '\t';
constexpr char kRowEnd = '\n';
// A group's three values as "%g" prints them, each followed by the
// separator.
constexpr const char* kGroupFormat = "%g\t%g\t%g\t";

} // namespace movfmt
