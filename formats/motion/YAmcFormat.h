// The names, keywords and texts of the AMC motion file, in one place shared
// by its reader (YMoxReaderAmc), its writer (YMoxWriterAmc) and the file
// class beneath both (YAmcFile).
#pragma once

namespace amcformat {

// The file class's name (first word of its messages), the characters
// between tokens (blank, tab, comma, parentheses, line ends) and the
// characters that start a comment line.
constexpr const char* kFormatName = "AMC";
constexpr const char* kSeparators = " \t, ()\r\n";
constexpr const char* kComments = "#";

// Header keywords, in the order the reader tries them: a keyword is matched
// as a prefix, so the catch-all ":" stands last.
constexpr const char* kFormat = ":FORMAT";
constexpr const char* kFullySpecified = ":FULLY-SPECIFIED";
constexpr const char* kDegrees = ":DEGREES";
constexpr const char* kAsfFile = ":ASF-FILE";
constexpr const char* kAsfPath = ":ASF-PATH";
constexpr const char* kSamplesPerSecond = ":SAMPLES-PER-SECOND";
constexpr const char* kFrameRange = ":FRAME-RANGE";
constexpr const char* kKeyframeList = ":KEYFRAME-LIST";
constexpr const char* kSmpte = ":SMPTE";
constexpr const char* kAnyKeyword = ":";

// The ":FORMAT" word this system cannot read (compared without regard to
// case), and the character between the two numbers of ":FRAME-RANGE".
constexpr const char* kFirstFrameIndexed = "FIRSTFRAME-INDEXED";
constexpr char kRangeDash = '-';

// Values of one bone line that are used; further values are read and
// dropped.
constexpr int kValuesPerLine = 6;
// Largest magnitude of a value, once in centimetres or degrees: keys are
// floats, and the transforms after them need room.
constexpr double kLargestValue = 1.0e30;

// Centimetres per inch.
constexpr double kCentimetresPerInch = 2.54;

// The node the skeleton goes below with ImportCreateReferenceNode: the
// skeleton's name (kUnnamedSkeleton when it has none) and this suffix.
constexpr const char* kUnnamedSkeleton = "ASF";
constexpr const char* kReferenceSuffix = ":reference";
// The take of a file whose name is only its extension.
constexpr const char* kUnnamedTake = "AMC";

// Progress texts.
constexpr const char* kProgressReading = "Reading AMC animation frames";
constexpr const char* kProgressWriting = "Writing AMC animation frames";

// Messages (composed only when the file reports).
constexpr const char* kUnsupportedFormat = "Unsupported DOF line format\n";
constexpr const char* kUnexpectedEnd = "Unexpected end of file\n";
constexpr const char* kUnknownKeyword = "Unknown keyword\n";
constexpr const char* kIgnoringKeyword = "Ignoring unknown keyword (:%s)\n";
constexpr const char* kUnknownBone = "Unknown bone name (%s)\n";
constexpr const char* kBadValue = "Bad value for bone (%s)\n";
constexpr const char* kKeysRefused = "No room for the keys of bone (%s)\n";
constexpr const char* kBadFrameNumber = "Frame number out of range\n";
constexpr const char* kBadFrameRange = "Frame range out of range\n";

// The reader's and writer's texts for options that hold no skeleton, and
// the writer's for a scene that is not one chain and for a file it cannot
// make (filled with the path).
constexpr const char* kNoSkeleton =
    "No ASF skeleton in the motion options: read or write the ASF file with the same options first.";
constexpr const char* kNoSingleRoot = "Scene must have a single root node.";
constexpr const char* kCannotOpen = "Cannot open file \"%s\" for writing.";

} // namespace amcformat
