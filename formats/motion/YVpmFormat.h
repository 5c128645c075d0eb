// The names, keywords, column titles and units of the VPM motion file,
// shared by its reader and writer.
//
// A VPM file is text made of segments, one per animated node, one after
// another. Each segment holds three header lines ("Segment:" and the
// segment's name, "Frames:" and the frame count, "Frame Time:" and the
// duration of one frame in seconds), a line of column titles, a line of
// units, then one row of nine numbers per frame: translation x, y, z in
// inches, rotation x, y, z in degrees, scaling x, y, z in percent.
#pragma once

namespace vpmfmt {

// The format's name in messages, its token separators (which end tokens
// too) and its comment characters (none: the format has no comment lines).
constexpr char kFormatName[] = "VPM";
constexpr char kSeparators[] = " \t\r\n";
constexpr char kComments[] = "";

// Header keywords, in the order of the file's keyword table.
constexpr char kSegment[] = "Segment:";
constexpr char kFrames[] = "Frames:";
constexpr char kFrameTime[] = "Frame Time:";
enum EKeyword : int { eKeywordSegment = 0, eKeywordFrames = 1, eKeywordFrameTime = 2, kKeywordCount = 3 };

// The two title lines of every segment (fixed by the format; read as nine
// words each and not checked).
constexpr int kColumnCount = 9;
constexpr char kColumnTitles[] = "XTRAN\tYTRAN\tZTRAN\tXROT\tYROT\tZROT\tXSCALE\tYSCALE\tZSCALE\n";
constexpr char kUnitTitles[] = "INCHES\tINCHES\tINCHES\tDEGREES\tDEGREES\tDEGREES\tPERCENT\tPERCENT\tPERCENT\n";

// What the writer prints for the header lines and the rows.
constexpr char kSegmentLine[] = "%s\t%s\n";
constexpr char kFramesLine[] = "%s\t%d\n";
constexpr char kFrameTimeLine[] = "%s\t%g\n";
constexpr char kRowLine[] = "%g\t%g\t%g\t%g\t%g\t%g\t%g\t%g\t%g\n";

// Units: centimetres per inch of the translation columns, and percent per
// unit of the scaling columns (rotations are degrees both in the file and
// in the scene).
constexpr double kCentimetresPerInch = 2.54;
constexpr double kPercentPerUnit = 100.0;

// Segment names are one word: the writer puts this character in place of
// each separator in a node's name, and writes it alone for an empty name,
// so that every written segment reads back under a name of its own.
constexpr char kNameFiller = '_';

// The fewest bytes a row of nine numbers takes (nine digits and eight
// separators): the rows left in a file are at most its remaining bytes
// over this, which bounds the keys a reader reserves before reading them.
constexpr int kShortestRowBytes = 17;

// Short name of the parent node the reader hangs the segments below
// ("VPM:reference" or "VPM:optical").
constexpr char kParentPrefix[] = "VPM";

} // namespace vpmfmt
