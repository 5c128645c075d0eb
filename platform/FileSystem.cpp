#include "platform/FileSystem.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace {

// Deepest folder nesting FsRemoveFolder descends into: each level holds one
// descriptor and one stack frame, so a hostile tree cannot exhaust either.
constexpr int kMaxRemoveDepth = 256;

locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

FsKind KindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return kFsFile;
    if (S_ISDIR(mode))
        return kFsFolder;
    if (S_ISLNK(mode))
        return kFsLink;
    return kFsOther;
}

bool IsDotName(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Empties the folder "name" below parentFd and removes it. Every entry is
// examined without following links, and the folder is opened with
// O_NOFOLLOW, so nothing outside the tree is ever touched.
bool RemoveFolderAt(int parentFd, const char* name, bool recursive, int depth)
{
    if (depth > kMaxRemoveDepth)
        return false;
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Read-only items are deleted too: a folder without write permission
    // could not have its entries removed.
    struct stat self;
    if (fstat(fd, &self) == 0 && (self.st_mode & S_IWUSR) == 0)
        fchmod(fd, (self.st_mode & 07777) | S_IWUSR | S_IXUSR);
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    const int dirFd = dirfd(dir);
    // Collect the names first: removing entries while the scan runs may make
    // the system skip or repeat others.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        if (!IsDotName(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    for (const std::string& entry : names) {
        struct stat st;
        if (fstatat(dirFd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (recursive)
                RemoveFolderAt(dirFd, entry.c_str(), true, depth + 1);
        } else {
            unlinkat(dirFd, entry.c_str(), 0);
        }
    }
    closedir(dir);
    return unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
}

} // namespace

int FsFormatV(char* buffer, size_t size, const char* format, va_list args)
{
    const locale_t c = CLocale();
    if (!c)
        return -1;
    const locale_t previous = uselocale(c);
    const int n = std::vsnprintf(buffer, size, format, args);
    uselocale(previous);
    return n;
}

bool FsGetStatus(const char* path, FsStatus* status, bool follow)
{
    FsStatus result;
    struct stat st;
    bool ok = false;
    if (path && *path)
        ok = (follow ? stat(path, &st) : lstat(path, &st)) == 0;
    if (ok) {
        result.kind = KindOfMode(st.st_mode);
        result.size = static_cast<int64_t>(st.st_size);
        result.modified = static_cast<int64_t>(st.st_mtime);
        result.mode = static_cast<unsigned>(st.st_mode & 07777);
        result.device = static_cast<uint64_t>(st.st_dev);
        result.inode = static_cast<uint64_t>(st.st_ino);
    }
    if (status)
        *status = result;
    return ok;
}

int FsMakeFolder(const char* path)
{
    if (!path || !*path)
        return -1;
    if (mkdir(path, 0777) == 0)
        return 0;
    return errno == EEXIST ? 1 : -1;
}

bool FsRemoveEmptyFolder(const char* path)
{
    return path && *path && rmdir(path) == 0;
}

bool FsRemoveFile(const char* path)
{
    return path && *path && unlink(path) == 0;
}

bool FsRemoveFolder(const char* path, bool recursive)
{
    if (!path || !*path)
        return false;
    // A trailing "/" would make the system follow a link named by the path.
    std::string folder(path);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return RemoveFolderAt(AT_FDCWD, folder.c_str(), recursive, 0);
}

struct FsScan {
    DIR* dir = nullptr;
};

FsScan* FsScanOpen(const char* folder)
{
    if (!folder || !*folder)
        return nullptr;
    DIR* dir = opendir(folder);
    if (!dir)
        return nullptr;
    FsScan* scan = new FsScan;
    scan->dir = dir;
    return scan;
}

bool FsScanNext(FsScan* scan, std::string* name, FsKind* kind)
{
    if (!scan || !scan->dir)
        return false;
    const dirent* entry = readdir(scan->dir);
    if (!entry)
        return false;
    FsKind k = kFsOther;
    switch (entry->d_type) {
    case DT_REG: k = kFsFile; break;
    case DT_DIR: k = kFsFolder; break;
    case DT_LNK: k = kFsLink; break;
    case DT_UNKNOWN: {
        struct stat st;
        if (fstatat(dirfd(scan->dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            k = KindOfMode(st.st_mode);
        break;
    }
    default: break;
    }
    if (name)
        *name = entry->d_name;
    if (kind)
        *kind = k;
    return true;
}

void FsScanClose(FsScan* scan)
{
    if (!scan)
        return;
    if (scan->dir)
        closedir(scan->dir);
    delete scan;
}

FsKind FsStreamKind(std::FILE* stream)
{
    struct stat st;
    if (!stream || fstat(fileno(stream), &st) != 0)
        return kFsMissing;
    return KindOfMode(st.st_mode);
}

int FsTruncate(std::FILE* stream, int64_t size)
{
    if (!stream || size < 0)
        return -1;
    if (std::fflush(stream) != 0)
        return -1;
    return ftruncate(fileno(stream), static_cast<off_t>(size)) == 0 ? 0 : -1;
}

size_t FsReadAt(std::FILE* stream, int64_t offset, void* buffer, size_t n)
{
    if (!stream || !buffer || offset < 0 || std::fflush(stream) != 0)
        return 0;
    const int fd = fileno(stream);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    size_t got = 0;
    while (got < n) {
        const ssize_t r = pread(fd, out + got, n - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += static_cast<size_t>(r);
    }
    return got;
}

size_t FsWriteThrough(std::FILE* stream, const void* buffer, size_t n)
{
    if (!stream || !buffer || n == 0)
        return 0;
    if (std::fflush(stream) != 0)
        return std::fwrite(buffer, 1, n, stream);
    const int fd = fileno(stream);
    const unsigned char* in = static_cast<const unsigned char*>(buffer);
    size_t done = 0;
    while (done < n) {
        const ssize_t w = write(fd, in + done, n - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            break;
        done += static_cast<size_t>(w);
    }
    // What the system refused goes to the stream, which fails with the
    // system's error and keeps it in its error indicator. The stream needs
    // no placing: its flush above dropped its record of the position, so
    // its next tell, seek, read or write asks the descriptor, which stands
    // after the bytes written.
    if (done < n)
        done += std::fwrite(in + done, 1, n - done, stream);
    return done;
}

std::FILE* FsCreateTemporaryFile(const char* folder, const char* prefix,
                                 const char* suffix, std::string* path)
{
    if (!folder || !*folder)
        return nullptr;
    std::string name(folder);
    if (name.back() != '/')
        name += '/';
    name += prefix ? prefix : "";
    name += "XXXXXX";
    const size_t suffixLength = suffix ? std::strlen(suffix) : 0;
    if (suffix)
        name += suffix;
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = mkostemps(buffer.data(), static_cast<int>(suffixLength), O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    std::FILE* stream = fdopen(fd, "w+b");
    if (!stream) {
        close(fd);
        unlink(buffer.data());
        return nullptr;
    }
    if (path)
        *path = buffer.data();
    return stream;
}

namespace {

// Whether name is prefix, a writer's number and tail ('?' in tail: one ASCII
// letter or digit); the number in *pid.
bool ParseTemporaryName(const char* name, const char* prefix, const char* tail, pid_t* pid)
{
    const size_t prefixLength = std::strlen(prefix);
    if (std::strncmp(name, prefix, prefixLength) != 0)
        return false;
    const char* p = name + prefixLength;
    if (*p < '1' || *p > '9')
        return false;
    long number = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        number = number * 10 + (*p - '0');
        if (number > std::numeric_limits<pid_t>::max())
            return false;
    }
    for (; *tail; ++tail, ++p) {
        const bool matches = *tail == '?' ? std::isalnum(static_cast<unsigned char>(*p)) != 0 : *p == *tail;
        if (!*p || !matches)
            return false;
    }
    if (*p)
        return false;
    *pid = static_cast<pid_t>(number);
    return true;
}

// Whether the process of that number has ended: not one that exists (this
// one among them), not one whose existence cannot be told.
bool WriterEnded(pid_t pid)
{
    return kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

long FsWriterNumber()
{
    return static_cast<long>(getpid());
}

void FsRemoveEndedWritersTemporaries(const char* folder, const char* prefix, const char* tail)
{
    if (!folder || !*folder || !prefix || !tail)
        return;
    DIR* dir = opendir(folder);
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        pid_t pid = 0;
        if (!ParseTemporaryName(name, prefix, tail, &pid) || !WriterEnded(pid))
            continue;
        struct stat info {};
        if (fstatat(dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != geteuid())
            continue;
        unlinkat(dirfd(dir), name, 0);
    }
    closedir(dir);
}

bool FsMoveFolderAside(const char* path, std::string* aside)
{
    if (!path || !*path)
        return false;
    // A trailing "/" would make the system follow a link named by the path.
    std::string folder(path);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // A new empty folder reserves a name no one else uses; renaming a folder
    // onto an empty folder replaces it.
    std::string name = folder + ".removing-XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        return false;
    if (rename(folder.c_str(), buffer.data()) != 0) {
        rmdir(buffer.data());
        return false;
    }
    if (aside)
        *aside = buffer.data();
    return true;
}

namespace {

bool SyncPath(const char* path, int flags)
{
    if (!path || !*path)
        return false;
    const int fd = open(path, O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return false;
    int rc;
    do
        rc = fsync(fd);
    while (rc != 0 && errno == EINTR);
    return close(fd) == 0 && rc == 0;
}

// The process umask, read without changing it (umask() would change it for
// every thread until it is set back); 022 when it cannot be read.
mode_t CurrentUmask()
{
    mode_t mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, "Umask:", 6) == 0) {
                mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8) & 0777);
                break;
            }
        }
        std::fclose(status);
    }
    return mask;
}

} // namespace

bool FsSyncFile(const char* path)
{
    return SyncPath(path, O_NOFOLLOW);
}

bool FsSyncFolder(const char* path)
{
    // Flushing changes nothing in the folder, so a link to one is followed:
    // scenes are often saved in a folder reached through a link.
    return SyncPath(path, O_DIRECTORY);
}

bool FsSetReplacementMode(const char* path, const char* target)
{
    if (!path || !*path)
        return false;
    struct stat st;
    mode_t mode;
    if (target && *target && stat(target, &st) == 0 && S_ISREG(st.st_mode))
        mode = st.st_mode & 0777;
    else
        mode = 0666 & ~CurrentUmask();
    return chmod(path, mode) == 0;
}

bool FsGetCurrentFolder(std::string* folder)
{
    std::vector<char> buffer(512);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size())) {
            if (folder)
                *folder = buffer.data();
            return true;
        }
        if (errno != ERANGE || buffer.size() >= (1u << 20))
            return false;
        buffer.resize(buffer.size() * 2);
    }
}

const char* FsGetEnvironment(const char* name)
{
    return name ? std::getenv(name) : nullptr;
}

bool FsLocalTime(int64_t seconds, std::tm* out)
{
    if (!out)
        return false;
    const time_t t = static_cast<time_t>(seconds);
    return localtime_r(&t, out) != nullptr;
}

} // namespace platform
