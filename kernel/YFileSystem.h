// File-system utilities: folder scans, folder creation and deletion, file
// facts (existence, size, date, read-only and hidden tests), copy and
// rename, temporary folders and files, size and date texts, and a line
// reader that accepts every line-end convention. Path text itself is
// handled in kernel/YPath.h. Names are UTF-8 bytes; the scan, folder
// creation and the folder deletions normalise their path first (so a "\"
// written on Windows separates there too), every other function hands its
// name to the system unchanged.
//
// Nothing here writes a message: every function reports by its result. Mind
// the inverted results kept for existing callers: RenameFile and
// DeleteFolderTree answer true when they FAILED.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "kernel/YFile.h"
#include "kernel/YString.h"

namespace platform {
struct FsScan;
}

// Scan of a folder's entries in the system's order ("." and ".." included,
// as on every system the library runs on; callers skip them by name).
// Open takes a folder, or a folder followed by a pattern of its entries
// ("scenes/*.tif"): "*" stands for any run of characters, "?" for one, the
// comparison ignores ASCII case, and "*.*" (the pattern used when none is
// given) matches every name, with or without a dot. Symbolic links are
// reported as such (IsLink), never as folders, so that a walk down the
// folders never leaves the tree. Not copyable; the scan ends with Close or
// destruction.
class YDirIterator {
public:
    YDirIterator();
    ~YDirIterator();
    YDirIterator(const YDirIterator&) = delete;
    YDirIterator& operator=(const YDirIterator&) = delete;

    // Starts a scan; the first matching entry is current afterwards. The
    // folder part is normalised (CleanPath; a "\" separates too). False when
    // the folder cannot be read, the path climbs above its root or no entry
    // matches. An open scan is closed first.
    [[nodiscard]] bool Open(const char* path);
    // Creates the folder (its CleanPath form, one level; an existing folder
    // is fine), then Open with the path as given.
    [[nodiscard]] bool OpenCreate(const char* path);
    // Moves to the next matching entry; false at the end.
    bool Next();
    void Close();
    bool IsValid() const { return mValid; }

    // The current entry's name; the text lives in the iterator and is
    // replaced by the next GetName or GetExtension.
    const char* GetName();
    // Text after the last "." of the current name; the empty text when none.
    const char* GetExtension();
    // The current entry is a folder (a real one, not a link to one).
    bool IsFolder() const;
    // The current entry is a symbolic link.
    bool IsLink() const;

private:
    bool Advance();

    platform::FsScan* mScan = nullptr; // owned while a scan is open
    std::string mPattern;
    std::string mEntry;                // current entry's name
    int mKind = 0;                     // platform::FsKind of the current entry
    std::string mText;                 // text handed out by GetName / GetExtension
    bool mValid = false;
};

// Empties one folder level (files and links; subfolders are left) and
// removes the folder. The path is normalised first, as YDirIterator::Open
// does. Nonzero when the folder was removed; 0 otherwise (it held a
// subfolder, could not be read, or the path climbs above its root). Links inside are removed as links:
// their targets are never touched. The scanner argument is accepted for
// callers that keep one; it is not used.
[[nodiscard]] int DeleteFolder(YDirIterator& scanner, const char* path);
int DeleteFolder(const char* path);
// Empties and removes a folder; with recursive its subfolders go too
// (without following links), otherwise they stay and the folder with them.
// The path is normalised first, as for DeleteFolder. True when the folder
// could NOT be removed.
[[nodiscard]] bool DeleteFolderTree(const char* path, bool recursive);
// True when the folder cannot be read or holds nothing but "." and "..".
bool IsFolderEmpty(const char* path);
// Creates every missing folder of the path's folder part; the text after the
// last separator is a file name and is not created ("x/y/" creates x and
// x/y). True when the folder exists afterwards. Drive and network paths
// written on Windows cannot be made here: false.
[[nodiscard]] bool CreateFolderPath(const char* path);

// The temporary folder with a trailing "/": $TMPDIR, else "/tmp". Writes it
// into buffer and returns its length; 0 (nothing written) when it does not
// fit in size bytes with its terminator.
[[nodiscard]] int GetTemporaryFolder(int size, char* buffer);
YString GetTemporaryFolder();
// Creates a new, empty file exclusively (mode 0600, never an existing or
// predictable name) in folder (the temporary folder when null or empty),
// named prefix + six random characters + suffix, and returns its name; the
// file stays on disk for the caller to fill and remove. The invalid string
// when no file could be made (or prefix or suffix holds a separator).
YString MakeTemporaryFileName(const char* folder, const char* prefix,
                              const char* suffix = nullptr);
// The same, but the new file is handed over open for reading and writing
// ("w+b") in file, whose GetFileName is the new name. False on failure.
[[nodiscard]] bool CreateTemporaryFile(YFile& file, const char* folder, const char* prefix,
                         const char* suffix = nullptr);

// False for null and the empty text; otherwise true when the path is a
// plain file (or a link to one) that can be opened for reading. Folders,
// pipes and devices are not files here.
bool FileExists(const char* path);
// True for the empty text (the current folder); otherwise true when the path
// is a folder.
bool FolderExists(const char* path);
// True when the owner may not write the file; false when its status cannot
// be read.
bool IsFileReadOnly(const char* path);
// True when the last component starts with "." (this system's hidden
// files), and when the path's status cannot be read.
bool IsHiddenPath(const char* path);
// Copies the source's bytes into the destination (created or emptied). True
// only when every byte read was written and the destination was closed
// cleanly; false also for an empty source (the destination is then empty)
// and when both name the same file (which is left alone).
[[nodiscard]] bool CopyFileContents(const char* destination, const char* source);
// Renames (an existing destination is replaced). True when it FAILED.
[[nodiscard]] bool RenameFile(const char* oldPath, const char* newPath);
// Size in bytes; 0 when the status cannot be read.
int64_t GetFileSizeBytes(const char* path);
// Last modification, seconds since 1970-01-01 UTC; 0 when unknown.
int64_t GetFileModifiedTime(const char* path);
// "1023 bytes", "2 KB" (rounded up), "1.0 MB", "3.0 GB"; with plainNumber
// the byte count alone.
YString FormatFileSize(const char* path, bool plainNumber);
// Last modification in local time, "7/3/2005 12:05 PM"; the empty text when
// the status cannot be read.
YString FormatFileDate(const char* path);

// The application folder: the process-wide folder under which the library
// keeps its own files (the native streams use its "/system" folder). Empty
// until set; nothing in the library sets it.
YString GetSystemPathString();
void SetSystemPathString(const char* path);

// Reads one line of at most n - 1 bytes from the stream, keeping its line
// end: LF, CR LF or a lone CR. A CR LF that does not fit leaves the LF for
// the next call. Null when the stream ends before any byte (or n <= 0); the
// result is always terminated.
char* ReadLine(char* buffer, int n, std::FILE* stream);
// The same over a library file (disk or memory).
char* ReadLine(char* buffer, int n, YFile& file);
