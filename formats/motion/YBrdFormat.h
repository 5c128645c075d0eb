// Named constants of the BRD motion file: a text file of rows, one per
// sensor and frame, each "<frame> <sensor> P <x> <y> <z> Q <qx> <qy> <qz>
// <qw> <seconds> <microseconds>" (tokens separated by blanks or tabs, rows
// in any order, no header). Positions are in the scene's unit
// (centimetres), the quaternion's scalar part comes last, and the time of a
// row is its whole seconds plus the microseconds left over.
//
// The reader (YBrdFile::ReadFrame, YMoxReaderBrd) and the writer
// (YBrdFile::WriteFrame, YMoxWriterBrd) take every letter, text and bound
// from here.
#pragma once

namespace brd {

// Name given to the messages of the text file.
constexpr char kFormatName[] = "BRD";
// Token separators (also terminators); the file has no comment lines.
constexpr char kSeparators[] = " \t\r\n";
constexpr char kComments[] = "";

// The letters that open a row's position and its quaternion.
constexpr char kPositionLetter = 'P';
constexpr char kQuaternionLetter = 'Q';
// One row as the writer prints it: frame, sensor, position, quaternion
// (x, y, z, w), whole seconds, microseconds.
constexpr char kRowFormat[] = "%d\t%d\tP\t%g\t%g\t%g\tQ\t%g\t%g\t%g\t%g\t%g\t%g\n";
constexpr double kMicrosecondsPerSecond = 1e6;
// Largest time a key may take, in seconds either side of 0 (the time line
// holds about twice as much); a row's own clock may read any finite time.
constexpr double kMaxSeconds = 1e8;

// Names of what the reader builds: "Marker<sensor>" below "BRD:optical" or
// "BRD:reference".
constexpr char kMarkerPrefix[] = "Marker";
constexpr char kParentPrefix[] = "BRD";

// Progress texts.
constexpr char kLoadingProgress[] = "Loading BRD animation frames in nodes";
constexpr char kWritingProgress[] = "Writing BRD animation frames";
// The writer reports progress every this many frames.
constexpr int kProgressStep = 64;

// Texts of the errors.
constexpr char kCannotOpen[] = "Cannot open file \"%s\" for writing.";
constexpr char kCorrupted[] = "File is corrupted";

} // namespace brd
