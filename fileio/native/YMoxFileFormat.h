// Named constants of the native MOX file: magic texts, versions, record
// sizes, limits and the fixed values of section identities and footers.
//
// The names and versions of the document's records are in YMoxFileSchema.h.
//
// Every value here is part of the file format: files written with them must
// open in every later version of the library, so none of them may change;
// the creator text alone names the library's release that wrote the file.
#pragma once

#include <cstdint>

#include "kernel/YMoxVersion.h"

namespace moxfmt {

// --- versions -----------------------------------------------------------------

constexpr int kVersion5800 = 5800;
constexpr int kVersion6000 = 6000;
constexpr int kDefaultVersion = kVersion6000;
// Files of this major version (version / 1000) and above are refused.
constexpr int kFirstUnsupportedMajor = 7;
// Header extension version written ("MOXHeaderVersion").
constexpr int kHeaderExtensionVersion = 1003;
// "Version" of the creation time stamp block.
constexpr int kTimeStampVersion = 1000;
// Version of an ASCII file without a recognisable first line.
constexpr int kUnknownAsciiVersion = 1000;
// Version of an appended section whose footer says 0.
constexpr int kDefaultAppendedSectionVersion = 4000;
// Sections above this version store times as ticks ('L'), else seconds ('D').
constexpr int kTicksTimeVersion = 2000;

// --- binary header (27 bytes at offset 0) ---------------------------------------

constexpr char kBinaryMagic[] = "Vostrel MOX Binary  "; // 20 bytes, two trailing blanks
constexpr int kBinaryMagicLength = 20;
constexpr unsigned char kHeaderEofMark = 0x1A;          // offset 21
constexpr int kBinaryHeaderSize = 27;
// Version in the binary header of files below version 6000.
constexpr uint32_t kLegacyHeaderVersion = 3000;

// --- records ------------------------------------------------------------------

// End offset, value count, value-list length (4 bytes each), name length (1).
constexpr int kRecordHeaderSize = 13;
constexpr int kNullRecordSize = 13;
constexpr int kMaxNameLength = 255;
// Nesting depths 0 .. kMaxDepth - 1 of records; also the read nesting cap.
constexpr int kMaxDepth = 200;
// Payload of a string holding "::": after, 0x00, 0x01, before.
constexpr unsigned char kPackMark = 0x01;
// Copy unit for embedded files.
constexpr int kEmbedCopyChunk = 0x80000;

// Value letters.
constexpr char kChar = 'C';
constexpr char kInt = 'I';
constexpr char kFloat = 'F';
constexpr char kInt64 = 'L';
constexpr char kDouble = 'D';
constexpr char kString = 'S';
constexpr char kRaw = 'R';

// --- header extension and identity fields ------------------------------------------

constexpr char kHeaderExtensionName[] = "MOXHeaderExtension";
// Readers keep the creator as text; its build follows the release, at a
// fixed length.
constexpr char kCreatorText[] = "MOX SDK/MOX Plugins build " Y_MOX_BUILD;
static_assert(sizeof(kCreatorText) - 1 == 34, "the creator text keeps its length across releases");
// "CreationTime" text layout: year, month, day, hour, minute, second, millisecond.
constexpr char kCreationTimeFormat[] = "%04d-%02d-%02d %02d:%02d:%02d:%03d";

// --- encrypted files ------------------------------------------------------------------

constexpr int kEncryptionNone = 0;
constexpr int kEncryptionTwofish = 1;
// Random block behind the header extension; the key is taken from inside it.
constexpr int kRandomBlockSize = 160;
constexpr int kKeyOffsetInRandomBlock = 38;
constexpr int kKeySize = 16;

// --- sections ----------------------------------------------------------------------

constexpr int kIdentitySize = 16;
constexpr int kFooterSize = 128;   // length, version, 120 zero bytes
constexpr int kFooterTagSize = 16;
constexpr int kSectionAlignment = 16;

// Footer tag: the same 16 bytes behind every section footer.
constexpr unsigned char kFooterTag[kFooterTagSize] = {
    'M', 'O', 'X', ' ', 'S', 'e', 'c', 't', 'i', 'o', 'n', ' ', 'T', 'a', 'g', 0x1A};

// Identity constant scrambled into "FileId" and the section-end copy.
constexpr unsigned char kIdentityConstant[kIdentitySize] = {
    0x4D, 0x4F, 0x58, 0x2D, 0x46, 0x69, 0x65, 0x6C,
    0x64, 0x46, 0x69, 0x6C, 0x65, 0x2D, 0x49, 0x44}; // "MOX-FieldFile-ID"
// Mixing text of the section-end copy (its first 16 bytes are used).
constexpr char kIdentityMixText[] = "Native MOX section identity";
// Start value of the scramble chain byte.
constexpr unsigned char kIdentityStartByte = 0x5C;
// The 16-character time text the identity is scrambled with: two-digit
// year (year mod 100), month, day, hour, minute, second, three-digit
// millisecond, each taken modulo its width, then the letter 'M'.
constexpr char kIdentityTimeSuffix = 'M';

// Password scramble defaults (settings of YMoxFieldFile).
constexpr char kDefaultPasswordKey[] = "MoXpW"; // 5 characters
constexpr unsigned char kDefaultPasswordByte = 0xA5;

// --- ASCII encoding ------------------------------------------------------------------

// First line: "; MOX <major>.<minor>.<revision> project file".
constexpr char kAsciiFirstLineFormat[] = "; MOX %d.%d.%d project file";
// Second header line.
constexpr char kAsciiSecondLine[] = "; MOX ASCII field file";
constexpr int kAsciiLineWidth = 120;
constexpr int kAsciiIndent = 4;
// Word of the older first-line form that maps to fixed versions.
constexpr char kLegacyAsciiWord[] = "Cinvola";

// --- side folders and safe save -------------------------------------------------------

constexpr char kNativeExtension[] = "mox";
constexpr char kDataFolderExtension[] = ".mxd";
constexpr char kMediaFolderExtension[] = ".mxm";
constexpr char kTempExtension[] = ".tmp";
// Extension of a take's file name ("FileName" of a take: its name, blanks
// and tabs made '_', and this).
constexpr char kTakeExtension[] = ".tak";
constexpr char kProjectFileName[] = "Project";

} // namespace moxfmt
