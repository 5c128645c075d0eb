// The formats the front ends read and write, by number.
//
// The exporter chooses its writer by a writer index (0 to 18), the importer
// its reader by a reader id (0 to 16). Each entry has the text a file
// dialog shows (the pattern in parentheses is part of it) and the
// extension without its dot. The two tables differ in their first rows:
// the writers list binary before ASCII, the readers ASCII first. Every
// format is listed; an entry whose reader or writer is not part of this
// build says so (IsBuilt), and the front ends then fail with their
// "Unidentified error" and a message naming the format.
//
// The native rows are built into the front ends. Every other format lives
// above this layer (formats/) and fills its row at load time: it registers
// a maker of its reader or writer (RegisterReaderFormat,
// RegisterWriterFormat), from a static initialiser of the library, which a
// shared object never drops. A row with a maker is built.
#pragma once

#include <memory>

class YMoxObjectManager;
class YMoxReader;
class YMoxWriter;

// Writer indices.
enum EMoxWriterFormat : int {
    eWriterMoxBinary = 0,
    eWriterMoxAscii = 1,
    eWriterMoxEncrypted = 2,
    eWriterMox5Binary = 3,
    eWriterMox5Ascii = 4,
    eWriterBvh = 5,
    eWriterHtr = 6,
    eWriterTrc = 7,
    eWriterAsf = 8,
    eWriterAmc = 9,
    eWriterC3d = 10,
    eWriterAoa = 11,
    eWriterMcd = 12,
    eWriterVpm = 13,
    eWriterMov = 14,
    eWriterBrd = 15,
    eWriterDxf = 16,
    eWriter3ds = 17,
    eWriterObj = 18,
    kWriterFormatCount = 19,
};

// Reader ids.
enum EMoxReaderFormat : int {
    eReaderMoxAscii = 0,
    eReaderMoxBinary = 1,
    eReaderMoxEncrypted = 2,
    eReaderBvh = 3,
    eReaderHtr = 4,
    eReaderTrc = 5,
    eReaderAsf = 6,
    eReaderAmc = 7,
    eReaderC3d = 8,
    eReaderAoa = 9,
    eReaderMcd = 10,
    eReaderVpm = 11,
    eReaderMov = 12,
    eReaderBrd = 13,
    eReaderDxf = 14,
    eReader3ds = 15,
    eReaderObj = 16,
    kReaderFormatCount = 17,
};

// The registry texts; "" outside 0 to 18 (writers) or 0 to 16 (readers).
const char* GetWriterFormatDescription(int index);
const char* GetWriterFormatExtension(int index);
const char* GetReaderFormatDescription(int id);
const char* GetReaderFormatExtension(int id);

// Whether this build makes the writer or reader of an entry (false
// outside the tables).
bool IsWriterFormatBuilt(int index);
bool IsReaderFormatBuilt(int id);

// Makers of a format's reader or writer over a borrowed manager (null when
// it cannot be made).
using YMoxReaderMaker = std::unique_ptr<YMoxReader> (*)(YMoxObjectManager* manager);
using YMoxWriterMaker = std::unique_ptr<YMoxWriter> (*)(YMoxObjectManager* manager);

// Fill the row of a non-native format (a later call replaces the maker, a
// null maker takes the format out again); false, nothing recorded, for a
// native row or one outside the table.
[[nodiscard]] bool RegisterReaderFormat(int id, YMoxReaderMaker maker);
[[nodiscard]] bool RegisterWriterFormat(int index, YMoxWriterMaker maker);
// The registered maker, or null (native rows, rows without one).
YMoxReaderMaker GetReaderFormatMaker(int id);
YMoxWriterMaker GetWriterFormatMaker(int index);

// Native writer indices (0 to 4: the exporter's own options apply) and
// native reader ids (0 to 2).
inline bool IsNativeWriterFormat(int index) { return index >= 0 && index <= eWriterMox5Ascii; }
inline bool IsNativeReaderFormat(int id) { return id >= 0 && id <= eReaderMoxEncrypted; }
