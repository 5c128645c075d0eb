/*
 * Scans, creates, empties and removes folders, makes temporary files, reports facts about files,
 * copies and renames them, and reads text lines, using the calls of platform/FileSystem.h. Folder
 * scans and deletions first pass their path through ScanFolder, which yields a normalised folder
 * name or refuses the path. A YDirIterator owns one platform scan: Open splits off the pattern and
 * takes the first match through Advance, Next takes the following ones, and Close releases the
 * scan. Both ways of making a temporary file go through CreateExclusive. Outside the iterator, the
 * only state kept between calls is the process-wide string in SystemPath.
 */
#include "kernel/YFileSystem.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "kernel/YAscii.h"
#include "kernel/YPath.h"
#include "kernel/YStringBridge.h"
#include "platform/FileSystem.h"

namespace {

// Work area of CopyFileContents.
constexpr size_t kCopyBlock = 1048576;

using ystringbridge::Invalid;
using ystringbridge::ToYString;

// Wildcard match ignoring ASCII case: "*" any run, "?" one byte.
bool MatchWild(const char* pattern, const char* name)
{
    // Where to resume after a mismatch: the pattern text behind the latest "*", and the place in
    // the name up to which that "*" has taken bytes.
    const char* starP = nullptr;
    const char* starN = nullptr;
    while (*name) {
        if (*pattern == '*') {
            // A later "*" replaces the earlier resume point, so one pair of pointers is enough and
            // no recursion is needed.
            starP = ++pattern;
            starN = name;
        } else if (*pattern == '?' || (*pattern && LowerAscii(*pattern) == LowerAscii(*name))) {
            ++pattern;
            ++name;
        } else if (starP) {
            // Lets the latest "*" take one more byte and retries. With "*.tif" and "a.b.tif" the
            // first "." matches, "t" fails against "b", and the retry goes on until the second "."
            // starts the match.
            pattern = starP;
            name = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up; stars left in the pattern can match the empty run, anything else left
    // means no match.
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// Folder patterns as the scans of the other system read them: a pattern
// ending in ".*" also matches names without an extension, so "*.*" matches
// every name.
bool MatchPattern(const std::string& pattern, const char* name)
{
    if (MatchWild(pattern.c_str(), name))
        return true;
    // For "*.*" and "readme", MatchWild fails for want of a dot; cutting the last two bytes leaves
    // "*", which matches.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0)
        return MatchWild(pattern.substr(0, pattern.size() - 2).c_str(), name);
    return false;
}

// Null counts as having no separator, because the suffix of a temporary file may be left null.
bool HasSeparator(const char* text)
{
    return text && (std::strchr(text, '/') || std::strchr(text, '\\'));
}

// The folder a scan or a folder deletion works on: the normalised path (so
// that names written on Windows, with "\\", reach the right folder); the
// current folder for a path without components; false for a path that climbs
// above its root, which names no folder.
bool ScanFolder(const std::string& path, std::string* folder)
{
    const YString clean = CleanPath(path.c_str());
    // IsOk must be tested before IsEmpty: an invalid result stands for a path without components,
    // a valid but empty one for a path that climbs above its root.
    if (!clean.IsOk()) {
        *folder = ".";
        return true;
    }
    if (clean.IsEmpty())
        return false;
    *folder = clean.Buffer();
    return true;
}

// $TMPDIR (when set and not empty) else "/tmp", with a trailing "/".
std::string TemporaryFolder()
{
    const char* value = platform::FsGetEnvironment("TMPDIR");
    std::string folder = value && *value ? value : "/tmp";
    // back() needs a non-empty string, which the fallback to "/tmp" guarantees.
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

// ---------------------------------------------------------------------------
// YDirIterator

YDirIterator::YDirIterator() = default;

YDirIterator::~YDirIterator()
{
    Close();
}

bool YDirIterator::Open(const char* path)
{
    // Releases the handle of an earlier scan, which would be lost when mScan is overwritten below.
    Close();
    const std::string p = path ? path : "";
    std::string folder = p;
    mPattern = "*.*";
    if (p.find('*') != std::string::npos) {
        size_t sep = p.find_last_of("/\\");
        if (sep == std::string::npos) {
            folder.clear();
            mPattern = p;
        } else {
            folder = p.substr(0, sep);
            mPattern = p.substr(sep + 1);
            if (folder.empty())
                folder = "/";
        }
    }
    // Input and output are the same string here, so ScanFolder must not read its path again once
    // it has begun writing the result.
    if (!ScanFolder(folder, &folder))
        return false;
    mScan = platform::FsScanOpen(folder.c_str());
    if (!mScan)
        return false;
    // Takes the first match at once, so a successful Open has a current entry and callers loop
    // with Next at the end of the body.
    mValid = Advance();
    if (!mValid)
        Close();
    return mValid;
}

bool YDirIterator::OpenCreate(const char* path)
{
    const YString clean = CleanPath(path);
    // The result of making the folder is not checked, since it may exist already; the Open below
    // reports whether it can be scanned.
    if (clean.IsOk() && !clean.IsEmpty())
        platform::FsMakeFolder(clean);
    return Open(path);
}

// Reads on until an entry fits mPattern. When the scan runs out, mEntry, mKind and mValid keep
// their values, so it is the result that ends a loop, not IsValid. Needs an open mScan.
bool YDirIterator::Advance()
{
    std::string name;
    platform::FsKind kind = platform::kFsMissing;
    while (platform::FsScanNext(mScan, &name, &kind)) {
        if (MatchPattern(mPattern, name.c_str())) {
            mEntry = std::move(name);
            mKind = kind;
            return true;
        }
    }
    return false;
}

bool YDirIterator::Next()
{
    if (!mValid || !mScan)
        return false;
    return Advance();
}

void YDirIterator::Close()
{
    // Clearing the pointer afterwards makes a second Close harmless, as happens when the
    // destructor follows an explicit one.
    if (mScan)
        platform::FsScanClose(mScan);
    mScan = nullptr;
    mValid = false;
    mEntry.clear();
    mKind = platform::kFsMissing;
}

const char* YDirIterator::GetName()
{
    // Handing out a copy keeps the pointer good across Next and Close, which change mEntry but
    // leave mText alone.
    mText = mEntry;
    return mText.c_str();
}

const char* YDirIterator::GetExtension()
{
    // "a.tar.gz" gives "gz" and ".profile" gives "profile"; a name ending in its dot gives the
    // empty text.
    const size_t dot = mEntry.rfind('.');
    mText = dot == std::string::npos ? std::string() : mEntry.substr(dot + 1);
    return mText.c_str();
}

bool YDirIterator::IsFolder() const
{
    return mValid && mKind == platform::kFsFolder;
}

bool YDirIterator::IsLink() const
{
    return mValid && mKind == platform::kFsLink;
}

// ---------------------------------------------------------------------------
// Folders

int DeleteFolder(YDirIterator&, const char* path)
{
    return DeleteFolder(path);
}

int DeleteFolder(const char* path)
{
    std::string folder;
    // The empty text must be refused before ScanFolder sees it, which would take it for the
    // current folder and have that one deleted.
    if (!path || !*path || !ScanFolder(path, &folder))
        return 0;
    return platform::FsRemoveFolder(folder.c_str(), false) ? 1 : 0;
}

bool DeleteFolderTree(const char* path, bool recursive)
{
    std::string folder;
    // A missing or refused path counts as not removed, hence true.
    if (!path || !*path || !ScanFolder(path, &folder))
        return true;
    return !platform::FsRemoveFolder(folder.c_str(), recursive);
}

bool IsFolderEmpty(const char* path)
{
    std::string folder;
    // Unlike the deletions, null or empty text is accepted here and means the current folder.
    if (!ScanFolder(path ? path : "", &folder))
        return true;
    platform::FsScan* scan = platform::FsScanOpen(folder.c_str());
    if (!scan)
        return true;
    std::string name;
    bool empty = true;
    while (platform::FsScanNext(scan, &name, nullptr)) {
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    platform::FsScanClose(scan);
    return empty;
}

bool CreateFolderPath(const char* path)
{
    if (!path || !*path)
        return false;
    // Only the folder part is made: the text after the last separator names
    // a file.
    std::string p(path);
    const size_t sep = p.find_last_of("/\\");
    if (sep == std::string::npos)
        return true; // a bare file name lives in the current folder
    // Keeps the separator, so "x/y/name" becomes "x/y/" and "/name" becomes "/" rather than the
    // empty text.
    p.erase(sep + 1);
    const YString full = MakeFullPath(p.c_str());
    if (!full.IsOk() || full.IsEmpty() || full[0] != '/')
        return false; // drive and network paths have no place here
    platform::FsStatus status;
    if (platform::FsGetStatus(full, &status, true) && status.kind == platform::kFsFolder)
        return true;
    const std::string f(full.Buffer());
    // Makes the folders from the top down, as each needs its parent. "/a/b" gives the prefixes
    // "/a" and "/a/b"; starting at 1 skips the root's slash, and testing i against the size first
    // ends the last prefix.
    for (size_t i = 1; i <= f.size(); ++i) {
        if (i != f.size() && f[i] != '/')
            continue;
        const std::string prefix = f.substr(0, i);
        if (platform::FsGetStatus(prefix.c_str(), &status, true)) {
            // Something other than a folder already bears this name, so nothing can be made below
            // it.
            if (status.kind != platform::kFsFolder)
                return false;
            continue;
        }
        if (platform::FsMakeFolder(prefix.c_str()) < 0) {
            // Another process may have made it meanwhile.
            if (!platform::FsGetStatus(prefix.c_str(), &status, true) ||
                status.kind != platform::kFsFolder)
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Temporary files

int GetTemporaryFolder(int size, char* buffer)
{
    const std::string folder = TemporaryFolder();
    const int n = static_cast<int>(folder.size());
    // The terminator needs a byte as well: "/tmp/" has length 5 and fits only when size is at
    // least 6.
    if (!buffer || n >= size)
        return 0;
    std::memcpy(buffer, folder.data(), folder.size());
    buffer[n] = '\0';
    return n;
}

YString GetTemporaryFolder()
{
    return ToYString(TemporaryFolder());
}

namespace {

std::FILE* CreateExclusive(const char* folder, const char* prefix, const char* suffix,
                           std::string* name)
{
    // The prefix and suffix are names, not paths: a separator in them would
    // put the file somewhere else than the folder asked for.
    if (HasSeparator(prefix) || HasSeparator(suffix))
        return nullptr;
    const YString dir = folder && *folder ? YString(folder) : GetTemporaryFolder();
    return platform::FsCreateTemporaryFile(dir, prefix, suffix, name);
}

} // namespace

YString MakeTemporaryFileName(const char* folder, const char* prefix, const char* suffix)
{
    std::string name;
    std::FILE* stream = CreateExclusive(folder, prefix, suffix, &name);
    if (!stream)
        return Invalid();
    // Only the name is wanted; closing the stream leaves the empty file on disk, which keeps the
    // name taken.
    std::fclose(stream);
    return ToYString(name);
}

bool CreateTemporaryFile(YFile& file, const char* folder, const char* prefix, const char* suffix)
{
    std::string name;
    std::FILE* stream = CreateExclusive(folder, prefix, suffix, &name);
    if (!stream) {
        // Closes whatever the file held; with no stream the answer is false.
        static_cast<void>(file.AdoptStream(nullptr, ""));
        return false;
    }
    return file.AdoptStream(stream, name.c_str());
}

// ---------------------------------------------------------------------------
// File facts

bool FileExists(const char* path)
{
    if (!path || !*path)
        return false;
    // Only a plain file (or a link to one) counts: opening a named pipe to
    // probe it would wait for a writer, and a folder is no file.
    platform::FsStatus status;
    if (!platform::FsGetStatus(path, &status, true) || status.kind != platform::kFsFile)
        return false;
    YFile file;
    // Opening is the actual test of read access, which the status alone does not settle.
    if (!file.Open(path, "rb"))
        return false;
    file.Close();
    return true;
}

bool FolderExists(const char* path)
{
    if (!path)
        return false;
    if (!*path)
        return true;
    platform::FsStatus status;
    return platform::FsGetStatus(path, &status, true) && status.kind == platform::kFsFolder;
}

bool IsFileReadOnly(const char* path)
{
    platform::FsStatus status;
    if (!platform::FsGetStatus(path, &status, true))
        return false;
    // 0200 is the owner's write bit in octal: mode 0444 gives true, 0644 gives false. The bits for
    // group and others play no part.
    return (status.mode & 0200u) == 0;
}

bool IsHiddenPath(const char* path)
{
    platform::FsStatus status;
    if (!platform::FsGetStatus(path, &status, false))
        return true;
    std::string p(path);
    // Without this "dir/.git/" would have an empty last component and not count as hidden. A lone
    // "/" is kept.
    while (p.size() > 1 && (p.back() == '/' || p.back() == '\\'))
        p.pop_back();
    const size_t sep = p.find_last_of("/\\");
    const std::string name = sep == std::string::npos ? p : p.substr(sep + 1);
    // "." and ".." begin with a dot too but name folders in the path, so they are left out.
    return name.size() > 1 && name[0] == '.' && name != "..";
}

bool CopyFileContents(const char* destination, const char* source)
{
    if (!destination || !source || !*destination || !*source)
        return false;
    // Opening the destination empties it: copying a file onto itself (by the
    // same or another name) would destroy it.
    platform::FsStatus from;
    platform::FsStatus to;
    // Device and inode together identify a file whatever its name. A destination that does not
    // exist yet has no status, so the copy goes on.
    if (platform::FsGetStatus(source, &from, true) && platform::FsGetStatus(destination, &to, true) &&
        from.device == to.device && from.inode == to.inode)
        return false;

    YFile in;
    if (!in.Open(source, "rb"))
        return false;
    YFile out;
    if (!out.Open(destination, "wb")) {
        in.Close();
        return false;
    }
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kCopyBlock]);
    if (!block) {
        in.Close();
        out.Close();
        return false;
    }
    bool readAny = false;
    bool ok = true;
    for (;;) {
        // Only the n bytes just read are written, as the last block is usually short. Zero means
        // the end or an error, which IsError tells apart after the loop.
        const size_t n = in.Read(block.get(), kCopyBlock);
        if (n == 0)
            break;
        readAny = true;
        if (out.Write(block.get(), n) != n) {
            ok = false;
            break;
        }
    }
    if (in.IsError())
        ok = false;
    in.Close();
    // Closing can still fail while buffered bytes are written out, so its result counts towards
    // success.
    if (!out.Close())
        ok = false;
    return ok && readAny;
}

bool RenameFile(const char* oldPath, const char* newPath)
{
    if (!oldPath || !newPath || !*oldPath || !*newPath)
        return true;
    // std::rename returns 0 on success, so the comparison gives the inverted answer that callers
    // expect.
    return std::rename(oldPath, newPath) != 0;
}

int64_t GetFileSizeBytes(const char* path)
{
    platform::FsStatus status;
    return platform::FsGetStatus(path, &status, true) ? status.size : 0;
}

int64_t GetFileModifiedTime(const char* path)
{
    platform::FsStatus status;
    return platform::FsGetStatus(path, &status, true) ? status.modified : 0;
}

YString FormatFileSize(const char* path, bool plainNumber)
{
    const int64_t bytes = GetFileSizeBytes(path);
    const double s = static_cast<double>(bytes);
    char text[64];
    char* end = text;
    const char* unit = "";
    if (plainNumber) {
        // to_chars writes no terminator; the end pointer it returns marks the text's length for
        // the string built below.
        end = std::to_chars(text, text + sizeof(text), bytes).ptr;
    } else if (s < 1024.0) {
        end = std::to_chars(text, text + sizeof(text), bytes).ptr;
        unit = " bytes";
    } else if (s < 1048576.0) {
        // Rounding up makes 1025 bytes "2 KB", and 1048575 bytes, just below the next unit, "1024
        // KB".
        end = std::to_chars(text, text + sizeof(text), static_cast<int64_t>(std::ceil(s / 1024.0))).ptr;
        unit = " KB";
    } else if (s < 1073741824.0) {
        // One decimal, and a "." whatever the locale: 1572864 bytes give "1.5 MB".
        end = std::to_chars(text, text + sizeof(text), s / 1048576.0, std::chars_format::fixed, 1).ptr;
        unit = " MB";
    } else {
        end = std::to_chars(text, text + sizeof(text), s / 1073741824.0, std::chars_format::fixed, 1).ptr;
        unit = " GB";
    }
    std::string result(text, end);
    result += unit;
    return ToYString(result);
}

YString FormatFileDate(const char* path)
{
    platform::FsStatus status;
    if (!platform::FsGetStatus(path, &status, true))
        return YString("");
    std::tm local;
    if (!platform::FsLocalTime(status.modified, &local))
        return YString("");
    // Hours 0 and 12 both show as 12, and 13 as 1; AM or PM comes from the 24-hour value.
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[96];
    // tm_mon counts from 0 and tm_year from 1900, so 6 and 105 print as 7 and 2005. Only the
    // minutes are padded to two digits.
    std::snprintf(text, sizeof(text), "%d/%d/%d %d:%02d %s", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, hour12, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
    return YString(text);
}

// ---------------------------------------------------------------------------

char* ReadLine(char* buffer, int n, std::FILE* stream)
{
    if (!buffer || n <= 0)
        return nullptr;
    // With room for the terminator alone, the answer is an empty text and no byte is read; without
    // a stream it is null, but the buffer is still terminated.
    if (n == 1 || !stream) {
        buffer[0] = '\0';
        return n == 1 ? buffer : nullptr;
    }
    int stored = 0;
    while (stored < n - 1) {
        // Kept as an int, so that a 0xFF byte is not mistaken for EOF.
        const int c = std::getc(stream);
        if (c == EOF)
            break;
        buffer[stored++] = static_cast<char>(c);
        if (c == '\n')
            break;
        if (c == '\r') {
            // Whether a CR stands alone shows only in the byte after it. With n = 3 and "a", CR,
            // LF, the buffer is full after the CR, so the LF is pushed back and the next call
            // returns it as a line of its own.
            const int next = std::getc(stream);
            if (next == '\n' && stored < n - 1)
                buffer[stored++] = '\n';
            else if (next != EOF)
                std::ungetc(next, stream);
            break;
        }
    }
    buffer[stored] = '\0';
    return stored == 0 ? nullptr : buffer;
}

char* ReadLine(char* buffer, int n, YFile& file)
{
    if (!buffer || n <= 0)
        return nullptr;
    if (n == 1 || !file.IsOpen()) {
        buffer[0] = '\0';
        return n == 1 ? buffer : nullptr;
    }
    int stored = 0;
    char c = 0;
    // The room is tested before reading, so no byte is taken from the file that could not be
    // stored.
    while (stored < n - 1 && file.Read(&c, 1) == 1) {
        buffer[stored++] = c;
        if (c == '\n')
            break;
        if (c == '\r') {
            char next = 0;
            // Same look-ahead as in the stream version, but a byte read too far is given back by
            // seeking; at the end of the file nothing was read, so nothing is stepped over.
            if (file.Read(&next, 1) == 1) {
                if (next == '\n' && stored < n - 1)
                    buffer[stored++] = '\n';
                else
                    file.Seek(YFile::kFromCurrent, -1); // the next line's first byte
            }
            break;
        }
    }
    buffer[stored] = '\0';
    return stored == 0 ? nullptr : buffer;
}

// ---------------------------------------------------------------------------

namespace {

YString& SystemPath()
{
    // Built on first use, so it is ready even when another file's static initialiser asks for it.
    static YString path("");
    return path;
}

} // namespace

YString GetSystemPathString()
{
    return SystemPath();
}

void SetSystemPathString(const char* path)
{
    // Null resets the path to the empty text.
    SystemPath() = path ? path : "";
}
