// Host file-system calls.
//
// The thin layer through which the kernel reaches the operating system for
// everything the C run time's standard streams do not cover: folder scans,
// file status, folder creation and removal, exclusive temporary files, file
// truncation, the current folder, local time and "C"-locale formatting. It
// stands in for the Windows file-system calls (find-first/next, attributes,
// delete, remove folder, temporary names, _chsize, _getcwd, _vsnprintf_l).
// Names are UTF-8 bytes and pass to the system unchanged. Nothing here keeps
// state except the open scans handed out to the caller.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace platform {

// --- formatting -------------------------------------------------------------

// vsnprintf under the "C" locale (a "." decimal point whatever the process
// locale): the length of the full text, or a negative value on failure. At
// most size - 1 bytes and a terminator are written.
[[nodiscard]] int FsFormatV(char* buffer, size_t size, const char* format, va_list args);

// --- file status --------------------------------------------------------------

enum FsKind { kFsMissing = 0, kFsFile, kFsFolder, kFsLink, kFsOther };

struct FsStatus {
    FsKind kind = kFsMissing;
    int64_t size = 0;         // bytes
    int64_t modified = 0;     // seconds since 1970-01-01 UTC
    unsigned mode = 0;        // permission bits (0200: owner may write)
    uint64_t device = 0;      // with inode: the identity of the file
    uint64_t inode = 0;
};

// Status of a path; a symbolic link is followed when follow is true and
// reported as kFsLink otherwise. False (kind kFsMissing) when it cannot be read.
[[nodiscard]] bool FsGetStatus(const char* path, FsStatus* status, bool follow);

// --- folders ------------------------------------------------------------------

// Creates one folder (mode 0777 before the process umask). 0 on success,
// 1 when something of that name already exists, -1 on failure.
[[nodiscard]] int FsMakeFolder(const char* path);
// Removes an empty folder: true on success.
[[nodiscard]] bool FsRemoveEmptyFolder(const char* path);
// Removes a file or a symbolic link (never what the link points to).
[[nodiscard]] bool FsRemoveFile(const char* path);

// Empties and removes a folder without ever following a symbolic link: links
// inside are removed as links, and the folder itself must not be a link.
// recursive false: only the non-folder entries are removed, subfolders stay
// (so the folder is removed only when it had none). true: subfolders go too.
// True when the folder itself was removed.
[[nodiscard]] bool FsRemoveFolder(const char* path, bool recursive);

// --- scans --------------------------------------------------------------------

struct FsScan; // an open folder scan

// Starts a scan of a folder: null when it cannot be read.
[[nodiscard]] FsScan* FsScanOpen(const char* folder);
// Next entry in the system's order ("." and ".." included): its name and
// kind (kFsLink for a symbolic link, whatever it points to). False at the end.
[[nodiscard]] bool FsScanNext(FsScan* scan, std::string* name, FsKind* kind);
void FsScanClose(FsScan* scan);

// --- files --------------------------------------------------------------------

// Kind of the file an open stream reads or writes (kFsMissing when its
// status cannot be read).
[[nodiscard]] FsKind FsStreamKind(std::FILE* stream);

// Sets the length of an open stream's file (flushed first): 0 or -1.
[[nodiscard]] int FsTruncate(std::FILE* stream, int64_t size);

// Reads up to n bytes at offset from the file an open stream has open
// (its pending output flushed first), leaving the stream's position alone.
// The count read: short at the end of the file or when the read fails.
[[nodiscard]] size_t FsReadAt(std::FILE* stream, int64_t offset, void* buffer, size_t n);

// Writes n bytes at an open stream's position with as few system calls as
// the system allows (one, as a rule), past the stream's own buffer: its
// pending output goes first, and the stream's later reads, writes and
// position tell follow the bytes written.
// Meant for large blocks, which the C run time would split in two calls
// (the rest of its buffer, then the remainder). When the system refuses,
// the remainder is handed to the stream, which then fails with the system's
// error and sets its error indicator. A stream with no position (a pipe)
// just gets the bytes. The count written.
[[nodiscard]] size_t FsWriteThrough(std::FILE* stream, const void* buffer, size_t n);
// Creates a new file exclusively (mode 0600) named folder + "/" + prefix +
// six random characters + suffix, and opens it for reading and writing
// ("w+b"). The path is returned in *path. Null when no file could be made.
[[nodiscard]] std::FILE* FsCreateTemporaryFile(const char* folder, const char* prefix, const char* suffix,
                                               std::string* path);

// Moves a folder out of its name in one step (a rename) to a new name beside
// it: its path, ".removing-" and six random characters. The folder is then
// gone from its own name at once and can be removed at leisure. A symbolic
// link is not moved. The new path in *aside; true on success.
[[nodiscard]] bool FsMoveFolderAside(const char* path, std::string* aside);

// Flushes a file's bytes and its status to the disk (fsync) before the caller
// relies on them, e.g. before renaming it over another file. A symbolic link
// is not followed. True on success.
[[nodiscard]] bool FsSyncFile(const char* path);
// Flushes a folder's entries (a rename or removal inside it) to the disk; a
// symbolic link to a folder is followed.
[[nodiscard]] bool FsSyncFolder(const char* path);

// Gives the file at path the permission bits a file written in place of
// target would have: those of target when it is a file, otherwise those of a
// newly created file (0666 less the process umask). Used when a file is
// written under a temporary name (mode 0600) and then renamed over target.
// True on success.
[[nodiscard]] bool FsSetReplacementMode(const char* path, const char* target);

// --- temporaries of ended writers ----------------------------------------------

// The number a writer puts into the names of its temporary files: this
// process's id.
long FsWriterNumber();
// Removes from folder the temporary files of writers that have ended. A
// writer's temporary file is named prefix, its number (decimal as
// std::to_string writes it: no sign, no leading zero), then tail, in which
// each '?' stands for one ASCII letter or digit; no other name is touched.
// A file is kept when its number is this process's, or names a process
// that exists (or one whose existence cannot be told); only regular files
// of this user go, removed by name: a link is never followed, nor removed.
void FsRemoveEndedWritersTemporaries(const char* folder, const char* prefix, const char* tail);

// --- process ------------------------------------------------------------------

// The current folder; false when it cannot be read.
[[nodiscard]] bool FsGetCurrentFolder(std::string* folder);
// Value of an environment variable, null when unset.
const char* FsGetEnvironment(const char* name);
// Local time of a time stamp (seconds since 1970 UTC); false on failure.
[[nodiscard]] bool FsLocalTime(int64_t seconds, std::tm* out);

} // namespace platform
