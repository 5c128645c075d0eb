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
    eWriterDxf = 16,
    kWriterFormatCount = 19,
};

// Reader ids.
enum EMoxReaderFormat : int {
    eReaderMoxAscii = 0,
    eReaderMoxBinary = 1,
    eReaderMoxEncrypted = 2,
    eReaderDxf = 14,
    kReaderFormatCount = 17,
};

// The registry texts; "" outside 0 to 18 (writers) or 0 to 16 (readers).
const char* GetWriterFormatDescription(int index);
const char* GetWriterFormatExtension(int index);
const char* GetReaderFormatDescription(int id);
const char* GetReaderFormatExtension(int id);

// The formats above the file layer (formats/) hand the front ends their
// writers and readers through these makers, set by that layer's
// registration; a null maker takes the format out again. The native rows
// are built here and take no maker.
using YMoxWriterMaker = std::unique_ptr<YMoxWriter> (*)(YMoxObjectManager* manager);
using YMoxReaderMaker = std::unique_ptr<YMoxReader> (*)(YMoxObjectManager* manager);
void SetWriterFormatMaker(int index, YMoxWriterMaker make);
void SetReaderFormatMaker(int id, YMoxReaderMaker make);
// Null outside the tables and for formats without a maker.
YMoxWriterMaker GetWriterFormatMaker(int index);
YMoxReaderMaker GetReaderFormatMaker(int id);

// Whether this build makes the writer or reader of an entry (false
// outside the tables).
bool IsWriterFormatBuilt(int index);
bool IsReaderFormatBuilt(int id);

// Native writer indices (0 to 4: the exporter's own options apply) and
// native reader ids (0 to 2).
inline bool IsNativeWriterFormat(int index) { return index >= 0 && index <= eWriterMox5Ascii; }
inline bool IsNativeReaderFormat(int id) { return id >= 0 && id <= eReaderMoxEncrypted; }
