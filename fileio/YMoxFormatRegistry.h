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

// Writer indices.
enum EMoxWriterFormat : int {
    eWriterMoxBinary = 0,
    eWriterMoxAscii = 1,
    eWriterMoxEncrypted = 2,
    eWriterMox5Binary = 3,
    eWriterMox5Ascii = 4,
    kWriterFormatCount = 19,
};

// Reader ids.
enum EMoxReaderFormat : int {
    eReaderMoxAscii = 0,
    eReaderMoxBinary = 1,
    eReaderMoxEncrypted = 2,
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

// Native writer indices (0 to 4: the exporter's own options apply) and
// native reader ids (0 to 2).
inline bool IsNativeWriterFormat(int index) { return index >= 0 && index <= eWriterMox5Ascii; }
inline bool IsNativeReaderFormat(int id) { return id >= 0 && id <= eReaderMoxEncrypted; }
