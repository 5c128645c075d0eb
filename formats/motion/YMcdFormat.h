// Named constants of the MCD/AOA marker file: its header keywords, the
// names given to its markers and the forms the writer puts out.
//
// The two formats are one: a header line "frames = F markers = M Hz = R",
// then one line "x y z" (centimetres) per marker and frame. YMcdFile reads
// and writes both with these constants. Each value is fixed by the format.
#pragma once

#include <cstdint>

namespace mcdfmt {

// Name given to the messages of the text file (for both formats).
constexpr char kFormatName[] = "AOA";
// Token separators (also terminators); the format has no comment lines.
constexpr char kSeparators[] = " \t\r\n";
constexpr char kComments[] = "";

// --- header ----------------------------------------------------------------------

// Words of the header line, compared without regard to case.
constexpr char kKeyFrames[] = "frames";
constexpr char kKeyMarkers[] = "markers";
constexpr char kKeyRate[] = "Hz";
constexpr char kEquals[] = "=";
// The header line as written: frame count, marker count, rate.
constexpr char kHeaderLine[] = "frames = %d markers = %d Hz = %g\n";

// --- names ------------------------------------------------------------------------

// The file holds no names: marker i (from 1) is named "Marker<i>".
constexpr char kMarkerNameStem[] = "Marker";

// --- points -----------------------------------------------------------------------

// A point line is written as "%g %g %g\n": each coordinate with six
// significant digits, a blank between them.
constexpr int kPointDigits = 6;
constexpr char kPointSeparator = ' ';
constexpr char kLineEnd = '\n';

// The shortest point line: three one-character numbers that need no blank
// between them ("1-2-3") and its line feed. A frame of M markers needs at
// least M times this, less the last line feed; the header's marker count
// is checked against it.
constexpr int64_t kMinPointLineBytes = 6;

} // namespace mcdfmt
