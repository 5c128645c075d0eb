/*
 * Keeps a registry of keys and values as one text file per hive. A handle stands for a hive number
 * and a path, not for loaded data: each operation that reads or changes keys loads the hive's file
 * afresh, finds the key by its folded path and works on that private copy. Changes go through
 * ChangeHive, which holds the hive's lock file from load to save; plain reads take no lock and
 * rely on the store being replaced by a rename. Threads share only the handle table, which a mutex
 * guards.
 */
#include "platform/Registry.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"
#include "platform/SystemInfo.h"

namespace platform {

namespace {

constexpr int kHiveCount = 7;
// The position of a name is the hive number used below, and the name becomes part of the store's
// file name, so reordering or renaming entries would tie a hive to another file.
const char* const kHiveNames[kHiveCount] = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA",
};
// ParseStore accepts exactly this name and the version below. After a change to either, existing
// stores read as corrupt and the next saved change moves them aside.
const char kStoreHeader[] = "MOX-REGISTRY";
const char kStoreVersion[] = "1";

int HiveIndex(RegKey key)
{
    // The predefined keys are taken as consecutive numbers in the order of kHiveNames. The result
    // is -1 for anything else, which is how callers tell an ordinary handle from a predefined key.
    return key >= kRegClassesRoot && key < kRegClassesRoot + kHiveCount
               ? static_cast<int>(key - kRegClassesRoot)
               : -1;
}

// --- names ---------------------------------------------------------------

std::string Fold(const std::string& text)
{
    // Only ASCII letters are folded. UTF-8 bytes of other letters stay as they are, so two names
    // that differ in the case of such a letter are two names.
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

bool SameName(const std::string& a, const std::string& b)
{
    // Folding never changes the length, so names of unequal size can be told apart without folding
    // either.
    return a.size() == b.size() && Fold(a) == Fold(b);
}

// Splits a relative key path into components; an empty path has none.
uint32_t SplitPath(const char* path, std::vector<std::string>& parts)
{
    parts.clear();
    std::string text(path ? path : "");
    // One separator at the end is dropped, so "A\B\" gives A and B, and a lone "\" counts as the
    // empty path.
    if (!text.empty() && text.back() == '\\')
        text.pop_back(); // a trailing separator is tolerated
    if (text.empty())
        return kRegSuccess;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\\', start);
        std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A leading or doubled separator leaves an empty component: "\A" and "A\\B" are both
        // refused. On failure parts still holds the components found so far.
        if (part.empty())
            return kRegErrorBadPathName;
        // The depth is tested before the component is added, so a path of exactly kRegMaxKeyDepth
        // components still passes.
        if (part.size() > static_cast<size_t>(kRegMaxKeyNameLength)
            || parts.size() >= static_cast<size_t>(kRegMaxKeyDepth))
            return kRegErrorInvalidParameter;
        parts.push_back(std::move(part));
        if (end == std::string::npos)
            return kRegSuccess;
        start = end + 1;
    }
}

int64_t Now()
{
    // File time: 100-ns intervals since 1601-01-01; the Unix epoch is
    // 11,644,473,600 seconds later.
    const auto since1970 = std::chrono::system_clock::now().time_since_epoch();
    // Nanoseconds divided by 100 give the 100-ns ticks. One second after the Unix epoch is
    // 10,000,000 ticks, which the offset turns into 116444736010000000.
    const int64_t ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(since1970).count() / 100;
    return ticks + INT64_C(116444736000000000);
}

// --- the hive model ------------------------------------------------------

struct Value {
    std::string name;
    uint32_t type = kRegNone;
    // Raw bytes whatever the type says; they may contain zeros, which is why the store writes them
    // in hexadecimal.
    std::string data;
};

struct Key {
    // The spelling shown to callers, while the map in Hive is ordered by the folded form. The two
    // must name the same key, or Find and the store would disagree.
    std::string path; // as created
    std::string className;
    int64_t lastWrite = 0;
    // Kept in the order the values were first set, which is also the order of the store and of the
    // indexes in RegEnumValue.
    std::vector<Value> values;

    Value* FindValue(const std::string& name)
    {
        for (Value& v : values)
            if (SameName(v.name, name))
                return &v;
        return nullptr;
    }
};

struct Hive {
    // By folded path; the hive's own key has the empty path.
    std::map<std::string, Key> keys;

    Key* Find(const std::string& path)
    {
        // The pointer stays good while other keys are added, since a map does not move its nodes,
        // but not once this key is erased or the map cleared.
        auto it = keys.find(Fold(path));
        return it == keys.end() ? nullptr : &it->second;
    }
    Key& Root()
    {
        // Creates the hive's own key when it is absent, so a hive that was just cleared has a key
        // for an empty path to find.
        Key& root = keys[std::string()];
        return root;
    }
    // Direct sub keys of a key, in folded name order.
    std::vector<const Key*> Children(const std::string& path) const
    {
        std::vector<const Key*> children;
        // The separator belongs to the prefix so that a sibling such as "ab" is not taken for a
        // sub key of "a". For the hive's own key the prefix is empty and the scan covers the whole
        // map.
        const std::string prefix = path.empty() ? std::string() : Fold(path) + "\\";
        for (auto it = keys.lower_bound(prefix); it != keys.end(); ++it) {
            const std::string& folded = it->first;
            // Paths that share a prefix stand together in the map, so the first one without it
            // ends the scan.
            if (folded.compare(0, prefix.size(), prefix) != 0)
                break;
            // This is the hive's own key, met when the prefix is empty; it is not its own child.
            if (folded.size() == prefix.size())
                continue;
            // Another separator after the prefix means a deeper key: below "a", the path "a\b" is
            // a child and "a\b\c" is not.
            if (folded.find('\\', prefix.size()) == std::string::npos)
                children.push_back(&it->second);
        }
        return children;
    }
};

std::string LastComponent(const std::string& path)
{
    const size_t at = path.rfind('\\');
    return at == std::string::npos ? path : path.substr(at + 1);
}

// --- store text ----------------------------------------------------------

const char kHex[] = "0123456789ABCDEF";

std::string Escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // The bytes are taken as unsigned so that those from 0x80 up are neither mistaken for control
    // characters nor used as a negative index.
    for (unsigned char c : text) {
        // Tabs and line ends separate the fields and lines of the store, so they must not appear
        // raw in a name. A tab becomes "%09", and "50%" becomes "50%25" so that it reads back
        // unchanged.
        if (c == '%' || c < 0x20 || c == 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool Unescape(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must be there: "%4" at the end of the text is an error, while in "%41" the
        // last digit is the last character and passes.
        if (i + 2 >= text.size())
            return false;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        // Steps over the two digits; the loop itself steps over the percent sign.
        i += 2;
    }
    return true;
}

std::string ToHex(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

bool FromHex(const std::string& text, std::string& out)
{
    out.clear();
    // Two digits make a byte, so an odd length cannot be right. "4F6b" gives the two bytes of
    // "Ok", and an empty text gives empty data, which a value may have.
    if (text.size() % 2 != 0)
        return false;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
    }
    return true;
}

std::vector<std::string> SplitFields(const std::string& line)
{
    // Empty fields are kept, so a line with three tabs has four fields, and even an empty line has
    // one. Callers may therefore look at the first field without a test.
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = line.find('\t', start);
        fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

template <class T>
bool ParseNumber(const std::string& text, T& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // The number must fill the whole text: "12x", a leading space and a value too large for T are
    // all refused.
    const auto result = std::from_chars(first, last, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == last;
}

// Parses a store. False when the header is wrong (the hive then reads as
// empty); lines that cannot be parsed are skipped, and so is a key whose
// parent was not listed before it (the store lists keys in path order, so a
// parent always comes first), together with its values. Work stays linear
// in the size of the text whatever the file holds.
bool ParseStore(const std::string& text, Hive& hive)
{
    hive.keys.clear();
    hive.Root();
    // Values by folded name for every key seen, so that a key with many
    // values is not searched once per value. The names come from the file,
    // so they are kept in order rather than placed by an unkeyed hash that
    // a crafted file could make them all share.
    std::unordered_map<const Key*, std::map<std::string, size_t>> valueIndex;
    size_t start = 0;
    bool headerSeen = false;
    // The key that the following value lines belong to. It is null after a key line that was
    // skipped, which makes its values be skipped as well.
    Key* current = nullptr;
    std::string line;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        line.assign(text, start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> fields = SplitFields(line);
        if (!headerSeen) {
            // The first line must be the header; nothing has been loaded yet when this fails.
            if (fields.size() != 2 || fields[0] != kStoreHeader || fields[1] != kStoreVersion)
                return false;
            headerSeen = true;
            continue;
        }
        if (fields[0] == "K" && fields.size() == 4) {
            std::string path, className;
            int64_t lastWrite = 0;
            std::vector<std::string> parts;
            current = nullptr;
            // The path is checked for zero bytes before SplitPath, which takes a C string and
            // would otherwise see only the part before the zero and load another key.
            if (!Unescape(fields[1], path) || !Unescape(fields[2], className)
                || !ParseNumber(fields[3], lastWrite) || path.find('\0') != std::string::npos
                || SplitPath(path.c_str(), parts) != kRegSuccess)
                continue;
            if (parts.empty()) {
                // A key line with an empty path describes the hive's own key, which can carry
                // values and a class like any other.
                current = &hive.Root();
            } else {
                std::string parentPath;
                for (size_t i = 0; i + 1 < parts.size(); ++i) {
                    if (i > 0)
                        parentPath += '\\';
                    parentPath += parts[i];
                }
                // For a single component the parent path is empty, and this finds the hive's own
                // key, which was created before the first line was read.
                Key* parent = hive.Find(parentPath);
                if (!parent)
                    continue;
                // The parent's own spelling is used, so that a key's path agrees in case with the
                // keys above it.
                const std::string keyPath = parent->path.empty() ? parts.back() : parent->path + "\\" + parts.back();
                current = &hive.keys[Fold(keyPath)];
                // A path that is already set means the key was listed before. Its first spelling
                // stays, while the class and time of the later line win and further values join
                // those already there.
                if (current->path.empty())
                    current->path = keyPath;
            }
            current->className = className;
            current->lastWrite = lastWrite;
        } else if (fields[0] == "V" && fields.size() == 4 && current) {
            Value value;
            if (!Unescape(fields[1], value.name) || value.name.size() > static_cast<size_t>(kRegMaxValueNameLength)
                || value.name.find('\0') != std::string::npos || !ParseNumber(fields[2], value.type)
                || !FromHex(fields[3], value.data))
                continue;
            // Keys can be indexed by address because a map leaves its nodes in place when others
            // are inserted.
            auto& index = valueIndex[current];
            // The index points at the place the value is about to take. If the name was seen
            // before, nothing is inserted, and the later line replaces the earlier value in that
            // earlier place.
            const auto inserted = index.emplace(Fold(value.name), current->values.size());
            if (inserted.second)
                current->values.push_back(std::move(value));
            else
                current->values[inserted.first->second] = std::move(value);
        }
    }
    // An empty text has no header line, so it counts as a store that cannot be parsed.
    return headerSeen;
}

std::string FormatStore(const Hive& hive)
{
    std::string text;
    text += kStoreHeader;
    text += '\t';
    text += kStoreVersion;
    text += '\n';
    char number[32];
    // The map's order puts a parent before its sub keys, because a path sorts before any longer
    // path that begins with it. ParseStore depends on this.
    for (const auto& entry : hive.keys) {
        const Key& key = entry.second;
        const auto written = std::to_chars(number, number + sizeof number, key.lastWrite);
        // The digits carry no terminator, so the text is built from the start of the buffer up to
        // the end that to_chars reports.
        text += "K\t" + Escape(key.path) + "\t" + Escape(key.className) + "\t"
                + std::string(number, written.ptr) + "\n";
        for (const Value& value : key.values) {
            const auto type = std::to_chars(number, number + sizeof number, value.type);
            text += "V\t" + Escape(value.name) + "\t" + std::string(number, type.ptr) + "\t"
                    + ToHex(value.data) + "\n";
        }
    }
    return text;
}

// --- store files ---------------------------------------------------------

// The store file of a hive; empty when there is no store folder.
std::string StorePath(int hive)
{
    const std::string folder = RegGetStoreFolder();
    return folder.empty() ? std::string() : folder + "/" + kHiveNames[hive] + ".reg";
}

bool MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::string sofar;
    size_t start = 0;
    while (start <= folder.size()) {
        size_t end = folder.find('/', start);
        if (end == std::string::npos)
            end = folder.size();
        // Each round makes one level more: "/a/b" tries the empty text, which is skipped, then
        // "/a" and then "/a/b". New folders are open to this user only.
        sofar = folder.substr(0, end);
        if (!sofar.empty() && mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        start = end + 1;
    }
    // An existing name was accepted above whatever it was, so this tells a real folder from a file
    // standing in its place.
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

enum class ReadResult { kMissing, kOk, kCorrupt, kFailed };

ReadResult ReadFile(const std::string& path, std::string& text)
{
    text.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that does not exist is the normal state of a hive never saved. Other errors are kept
    // apart, so that a store that exists but cannot be read is not treated as empty.
    if (fd < 0)
        return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            close(fd);
            return ReadResult::kFailed;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return ReadResult::kOk;
}

// Loads a hive: a missing store is an empty hive, so is one that cannot be
// parsed (corrupt is then set).
ReadResult LoadHive(int hiveIndex, Hive& hive)
{
    // On every way out the hive holds at least its own key, also when nothing could be read. No
    // lock is taken: SaveHive renames a finished file into place, so a reader gets either the old
    // store or the new one.
    hive.keys.clear();
    hive.Root();
    const std::string path = StorePath(hiveIndex);
    if (path.empty())
        return ReadResult::kMissing;
    std::string text;
    const ReadResult result = ReadFile(path, text);
    if (result != ReadResult::kOk)
        return result;
    if (!ParseStore(text, hive)) {
        hive.keys.clear();
        hive.Root();
        return ReadResult::kCorrupt;
    }
    return ReadResult::kOk;
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write may take only part of the text; the next round goes on from there.
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes the store through a temporary file renamed over it.
uint32_t SaveHive(int hiveIndex, const Hive& hive)
{
    const std::string path = StorePath(hiveIndex);
    if (path.empty())
        return kRegErrorCantWrite;
    // The temporary files ("<store>.tmp.<pid>") of writers that died between
    // creating one and renaming it. This runs under the hive's lock, so no
    // live writer of this hive is between those steps; still, a file whose
    // process exists (or whose number now belongs to another process) is
    // kept.
    FsRemoveEndedWritersTemporaries(RegGetStoreFolder().c_str(),
                                    (std::string(kHiveNames[hiveIndex]) + ".reg.tmp.").c_str(), "");
    // The temporary file is always made afresh: never through a link or
    // into a file someone left there (the folder may be a shared one).
    const std::string temporary = path + ".tmp." + std::to_string(getpid());
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(temporary.c_str(), flags, 0600);
    // A file of this name can be left from an ended process that had the same number, since the
    // clean-up above keeps files bearing this process's number. It is removed and creation tried
    // once more, still exclusively.
    if (fd < 0 && errno == EEXIST && unlink(temporary.c_str()) == 0)
        fd = open(temporary.c_str(), flags, 0600);
    if (fd < 0)
        return kRegErrorCantWrite;
    // The bytes are forced to the disk before the rename, so that a crash does not leave the
    // store's name on a file whose contents never arrived.
    const bool written = WriteAll(fd, FormatStore(hive)) && fsync(fd) == 0;
    // The order of the tests matters: the file is closed in every case, and the rename is reached
    // only when writing and closing both succeeded. Until then the old store is untouched.
    if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return kRegErrorCantWrite;
    }
    return kRegSuccess;
}

// Exclusive use of a hive's store between processes, for one change.
class StoreLock {
public:
    explicit StoreLock(int hiveIndex)
    {
        const std::string folder = RegGetStoreFolder();
        if (!MakeFolders(folder))
            return;
        // The lock sits on a file of its own because the store is replaced at each save: a lock on
        // the store would stay with the old file while others locked the new one.
        const std::string path = folder + "/" + kHiveNames[hiveIndex] + ".lock";
        mFd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Waits until the lock is free. The lock belongs to this opening of the file, so it also
        // keeps out other threads of the process, and a second StoreLock on the same hive within
        // one thread would wait for ever.
        if (mFd >= 0 && flock(mFd, LOCK_EX) != 0) {
            close(mFd);
            mFd = -1;
        }
    }
    ~StoreLock()
    {
        if (mFd >= 0) {
            flock(mFd, LOCK_UN);
            close(mFd);
        }
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    // The constructor cannot return an error, so users must ask here before touching the store.
    bool IsHeld() const { return mFd >= 0; }

private:
    int mFd = -1;
};

// Runs a change on a hive: load under the lock, change, save when the change
// asks for it. A store that could not be parsed is kept aside first.
template <class Change>
uint32_t ChangeHive(int hiveIndex, Change change)
{
    // Held until the function returns, so no other change can come between load and save and be
    // lost. The change must not call an operation that changes the same hive, which would wait for
    // this very lock.
    StoreLock lock(hiveIndex);
    if (!lock.IsHeld())
        return kRegErrorCantWrite;
    Hive hive;
    const ReadResult read = LoadHive(hiveIndex, hive);
    // The hive is empty after a failed read, and saving it would wipe out a store that may be
    // intact.
    if (read == ReadResult::kFailed)
        return kRegErrorCantRead;
    bool save = false;
    const uint32_t result = change(hive, save);
    // A change that fails, or finds nothing to do, leaves the file as it was; whatever it did to
    // the loaded copy is dropped.
    if (result != kRegSuccess || !save)
        return result;
    // An unparsable store is moved only when a new one is about to be written. A ".corrupt" file
    // from an earlier time is replaced.
    if (read == ReadResult::kCorrupt) {
        const std::string path = StorePath(hiveIndex);
        rename(path.c_str(), (path + ".corrupt").c_str());
    }
    return SaveHive(hiveIndex, hive);
}

// --- handles -------------------------------------------------------------

struct OpenKey {
    int hive;
    // A path rather than a pointer, since the hive is loaded anew for each operation. If the key
    // is deleted meanwhile, the handle answers kRegErrorKeyDeleted, and it works again once a key
    // of that path exists.
    std::string path;
    // The rights asked for when the key was opened; later calls on the handle are checked against
    // them.
    uint32_t access;
};

struct HandleTable {
    std::mutex mutex;
    std::map<RegKey, OpenKey> keys;
    RegKey next = 1;
};

HandleTable& Handles()
{
    // Never destroyed: handles may be closed from static destructors.
    static HandleTable* table = new HandleTable;
    return *table;
}

uint32_t Resolve(RegKey key, OpenKey& out)
{
    const int hive = HiveIndex(key);
    if (hive >= 0) {
        // Predefined keys have no entry in the table: they stand for the hive's own key, with full
        // access.
        out = OpenKey{hive, std::string(), kRegKeyAllAccess};
        return kRegSuccess;
    }
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> guard(table.mutex);
    auto it = table.keys.find(key);
    if (it == table.keys.end())
        return kRegErrorInvalidHandle;
    // The entry is copied so that the mutex is free again before any file is read, and so that
    // closing the handle in another thread does no harm to a call under way.
    out = it->second;
    return kRegSuccess;
}

RegKey AddHandle(const OpenKey& key)
{
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> guard(table.mutex);
    // Passes over 0, which callers get as "no key", the predefined keys and numbers still in use;
    // a step from 0x7FFFFFFF or above goes back to 1. As numbers only rise until then, a closed
    // handle is not soon given out again.
    while (table.next == 0 || HiveIndex(table.next) >= 0 || table.keys.count(table.next))
        table.next = table.next >= 0x7FFFFFFFu ? 1 : table.next + 1;
    const RegKey handle = table.next++;
    table.keys[handle] = key;
    return handle;
}

std::string JoinPath(const std::string& base, const std::vector<std::string>& parts, size_t count)
{
    std::string path = base;
    // With base "A\B", parts C and D and a count of 1 the result is "A\B\C". An empty base adds no
    // separator, so paths never begin with one. The count must not exceed the number of parts.
    for (size_t i = 0; i < count; ++i)
        path = path.empty() ? parts[i] : path + "\\" + parts[i];
    return path;
}

// The open key a handle names and the components of a path below it.
uint32_t ResolveBelow(RegKey parent, const char* path, OpenKey& base, std::vector<std::string>& parts)
{
    const uint32_t status = Resolve(parent, base);
    if (status != kRegSuccess)
        return status;
    // A null or empty path succeeds with no components and so means the parent key itself.
    return SplitPath(path, parts);
}

// The open key a handle names, when it was opened with the access needed.
uint32_t ResolveWithAccess(RegKey handle, uint32_t neededAccess, OpenKey& open)
{
    const uint32_t status = Resolve(handle, open);
    if (status != kRegSuccess)
        return status;
    // Every bit needed must be present, and a need of 0 is met by any valid handle.
    return (open.access & neededAccess) == neededAccess ? kRegSuccess : kRegErrorAccessDenied;
}

// Applies a change to the key an open handle names and saves its hive. The
// change answers kRegSuccess when it changed the key, which then takes the
// time of the change as its last write.
template <class Change>
uint32_t ChangeKey(const OpenKey& open, Change change)
{
    return ChangeHive(open.hive, [&](Hive& hive, bool& save) -> uint32_t {
        Key* key = hive.Find(open.path);
        // The handle was valid, but the key may have been removed since it was opened, by this
        // process or another.
        if (!key)
            return kRegErrorKeyDeleted;
        const uint32_t status = change(*key);
        if (status != kRegSuccess)
            return status;
        // Set here, in one place, so that the single changes need not see to it; a failed change
        // leaves the old time.
        key->lastWrite = Now();
        save = true;
        return kRegSuccess;
    });
}

// The key a handle names, in a freshly loaded hive.
uint32_t LoadKey(RegKey handle, uint32_t neededAccess, OpenKey& open, Hive& hive, Key*& key)
{
    const uint32_t result = ResolveWithAccess(handle, neededAccess, open);
    if (result != kRegSuccess)
        return result;
    // A missing or corrupt store passes as an empty hive, in which only the hive's own key can be
    // found.
    if (LoadHive(open.hive, hive) == ReadResult::kFailed)
        return kRegErrorCantRead;
    // The pointer leads into the caller's hive, which must therefore live as long as the key is
    // used.
    key = hive.Find(open.path);
    return key ? kRegSuccess : kRegErrorKeyDeleted;
}

} // namespace

// --- public operations ---------------------------------------------------

std::string RegGetStoreFolder()
{
    const char* root = std::getenv("MOX_REGISTRY_ROOT");
    // The variable is read at each call and wins over the user's folder unless it is empty.
    if (root && *root)
        return root;
    const std::string config = SysGetUserConfigFolder();
    // With no folder at all the text stays empty: hives then read as empty, and changes fail with
    // kRegErrorCantWrite.
    return config.empty() ? config : config + "/registry";
}

const char* RegGetHiveName(RegKey hive)
{
    const int index = HiveIndex(hive);
    return index >= 0 ? kHiveNames[index] : "Unknown";
}

std::string RegGetComputerName()
{
    char name[256] = {};
    // One byte is held back so that a name cut to fit still ends in a zero.
    if (gethostname(name, sizeof name - 1) != 0)
        return std::string();
    return name;
}

uint32_t RegConnect(const char* machine, RegKey hive, RegKey* result)
{
    if (!result)
        return kRegErrorInvalidParameter;
    *result = 0;
    if (HiveIndex(hive) < 0)
        return kRegErrorInvalidHandle;
    if (machine && *machine) {
        std::string name(machine);
        // The usual form of a machine name has two leading backslashes, so "\\BOX" is compared as
        // "BOX", without regard to case.
        if (name.compare(0, 2, "\\\\") == 0)
            name.erase(0, 2);
        if (!SameName(name, RegGetComputerName()))
            return kRegErrorBadNetPath;
    }
    *result = hive;
    // The answer is the predefined key itself and takes no entry in the handle table, so it need
    // not be closed.
    return kRegSuccess;
}

uint32_t RegCreateKey(RegKey parent, const char* path, const char* className, uint32_t /*options*/,
                      uint32_t access, RegKey* result, uint32_t* disposition)
{
    if (!result || !path)
        return kRegErrorInvalidParameter;
    *result = 0;
    OpenKey base;
    std::vector<std::string> parts;
    uint32_t status = ResolveBelow(parent, path, base, parts);
    if (status != kRegSuccess)
        return status;
    // An empty path only opens the parent once more, which needs no right to create.
    if (!parts.empty() && !(base.access & kRegKeyCreateSubKey))
        return kRegErrorAccessDenied;

    std::string finalPath;
    uint32_t how = kRegOpenedExistingKey;
    status = ChangeHive(base.hive, [&](Hive& hive, bool& save) -> uint32_t {
        if (!hive.Find(base.path))
            return kRegErrorKeyDeleted;
        const int64_t now = Now();
        // Starts from the spelling in the store. With "Software" present, the path "software\A\B"
        // below the hive's own key goes on as "Software", then creates "Software\A" and
        // "Software\A\B".
        std::string sofar = hive.Find(base.path)->path;
        for (size_t i = 0; i < parts.size(); ++i) {
            sofar = sofar.empty() ? parts[i] : sofar + "\\" + parts[i];
            if (Key* existing = hive.Find(sofar)) {
                sofar = existing->path;
                continue;
            }
            Key& key = hive.keys[Fold(sofar)];
            key.path = sofar;
            key.lastWrite = now;
            // Missing keys on the way are created too, but only the last takes the class and
            // decides the disposition. If the last one exists, so do all above it, and how keeps
            // its first value.
            if (i + 1 == parts.size()) {
                key.className = className ? className : "";
                how = kRegCreatedNewKey;
            }
            // Stays false when the whole path existed, and the store is then not rewritten.
            save = true;
        }
        finalPath = sofar;
        return kRegSuccess;
    });
    // The handle is made only after the save, so a failed save leaves none behind for a key that
    // is not in the store.
    if (status != kRegSuccess)
        return status;
    *result = AddHandle(OpenKey{base.hive, finalPath, access});
    if (disposition)
        *disposition = how;
    return kRegSuccess;
}

uint32_t RegOpenKey(RegKey parent, const char* path, uint32_t access, RegKey* result)
{
    if (!result)
        return kRegErrorInvalidParameter;
    *result = 0;
    OpenKey base;
    std::vector<std::string> parts;
    const uint32_t status = ResolveBelow(parent, path, base, parts);
    if (status != kRegSuccess)
        return status;
    Hive hive;
    if (LoadHive(base.hive, hive) == ReadResult::kFailed)
        return kRegErrorCantRead;
    // Looked up for its own sake, to tell a parent that was deleted from a sub key that is not
    // there.
    const Key* baseKey = hive.Find(base.path);
    if (!baseKey)
        return kRegErrorKeyDeleted;
    const Key* key = hive.Find(JoinPath(base.path, parts, parts.size()));
    if (!key)
        return kRegErrorFileNotFound;
    *result = AddHandle(OpenKey{base.hive, key->path, access});
    return kRegSuccess;
}

uint32_t RegCloseKey(RegKey key)
{
    // Closing a predefined key succeeds and does nothing, so callers may close whatever they were
    // given.
    if (HiveIndex(key) >= 0)
        return kRegSuccess;
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> guard(table.mutex);
    return table.keys.erase(key) ? kRegSuccess : kRegErrorInvalidHandle;
}

uint32_t RegQueryInfoKey(RegKey handle, RegKeyInfo* info)
{
    if (!info)
        return kRegErrorInvalidParameter;
    OpenKey open;
    Hive hive;
    Key* key = nullptr;
    // No access right is asked for; any handle whose key still exists will do.
    const uint32_t status = LoadKey(handle, 0, open, hive, key);
    if (status != kRegSuccess)
        return status;
    RegKeyInfo result;
    result.className = key->className;
    for (const Key* child : hive.Children(open.path)) {
        ++result.subKeyCount;
        // Lengths are in bytes, without a terminator, so a caller sizing a buffer for a C string
        // must add one.
        const uint32_t nameLength = static_cast<uint32_t>(LastComponent(child->path).size());
        if (nameLength > result.longestSubKeyName)
            result.longestSubKeyName = nameLength;
        if (child->className.size() > result.longestClassName)
            result.longestClassName = static_cast<uint32_t>(child->className.size());
    }
    for (const Value& value : key->values) {
        ++result.valueCount;
        if (value.name.size() > result.longestValueName)
            result.longestValueName = static_cast<uint32_t>(value.name.size());
        if (value.data.size() > result.longestValueData)
            result.longestValueData = static_cast<uint32_t>(value.data.size());
    }
    result.lastWriteTime = key->lastWrite;
    *info = result;
    return kRegSuccess;
}

uint32_t RegQueryValue(RegKey handle, const char* name, uint32_t* type, void* data, uint32_t* size)
{
    if (data && !size)
        return kRegErrorInvalidParameter;
    OpenKey open;
    Hive hive;
    Key* key = nullptr;
    const uint32_t status = LoadKey(handle, kRegKeyQueryValue, open, hive, key);
    if (status != kRegSuccess)
        return status;
    // A null name means the value with the empty name, the key's default value.
    const Value* value = key->FindValue(name ? name : "");
    if (!value)
        return kRegErrorFileNotFound;
    if (type)
        *type = value->type;
    const uint32_t needed = static_cast<uint32_t>(value->data.size());
    if (data) {
        // Nothing is copied when the buffer is too small. For a value of 10 bytes and a *size of
        // 4, *size becomes 10 and the caller can try again; the type has been stored already.
        if (*size < needed) {
            *size = needed;
            return kRegErrorMoreData;
        }
        std::memcpy(data, value->data.data(), needed);
    }
    // Without a buffer the call succeeds and only reports the size, which is the way to ask how
    // much room is needed.
    if (size)
        *size = needed;
    return kRegSuccess;
}

uint32_t RegSetValue(RegKey handle, const char* name, uint32_t type, const void* data, uint32_t size)
{
    if (!data && size > 0)
        return kRegErrorInvalidParameter;
    const std::string valueName(name ? name : "");
    if (valueName.size() > static_cast<size_t>(kRegMaxValueNameLength))
        return kRegErrorInvalidParameter;
    OpenKey open;
    const uint32_t status = ResolveWithAccess(handle, kRegKeySetValue, open);
    if (status != kRegSuccess)
        return status;
    // The data is copied before the hive's lock is taken, and no data at all gives an empty value.
    const std::string bytes(static_cast<const char*>(data), data ? size : 0);
    return ChangeKey(open, [&](Key& key) -> uint32_t {
        Value* value = key.FindValue(valueName);
        if (!value) {
            key.values.push_back(Value{valueName, type, bytes});
        } else {
            // The value keeps its place and the spelling of its name; only type and data are
            // replaced.
            value->type = type;
            value->data = bytes;
        }
        return kRegSuccess;
    });
}

uint32_t RegDeleteValue(RegKey handle, const char* name)
{
    OpenKey open;
    const uint32_t status = ResolveWithAccess(handle, kRegKeySetValue, open);
    if (status != kRegSuccess)
        return status;
    const std::string valueName(name ? name : "");
    return ChangeKey(open, [&](Key& key) -> uint32_t {
        for (size_t i = 0; i < key.values.size(); ++i) {
            if (SameName(key.values[i].name, valueName)) {
                // Later values move down by one: after deleting index 0, the value that was at 1
                // is at 0. A caller deleting while enumerating must stay at the same index.
                key.values.erase(key.values.begin() + static_cast<std::ptrdiff_t>(i));
                return kRegSuccess;
            }
        }
        return kRegErrorFileNotFound;
    });
}

uint32_t RegDeleteKey(RegKey parent, const char* path)
{
    if (!path)
        return kRegErrorInvalidParameter;
    OpenKey base;
    std::vector<std::string> parts;
    const uint32_t status = ResolveBelow(parent, path, base, parts);
    if (status != kRegSuccess)
        return status;
    if (parts.empty())
        return kRegErrorAccessDenied; // a key cannot delete itself this way
    const std::string target = JoinPath(base.path, parts, parts.size());
    return ChangeHive(base.hive, [&](Hive& hive, bool& save) -> uint32_t {
        if (!hive.Find(target))
            return kRegErrorFileNotFound;
        // Sub keys are not removed along with their parent. This check and the removal run under
        // one lock, so no sub key can appear between them.
        if (!hive.Children(target).empty())
            return kRegErrorAccessDenied;
        // The values go with the key. Handles open on it stay in the table and must still be
        // closed.
        hive.keys.erase(Fold(target));
        save = true;
        return kRegSuccess;
    });
}

uint32_t RegEnumValue(RegKey handle, uint32_t index, std::string* name, uint32_t* type, std::string* data)
{
    OpenKey open;
    Hive hive;
    Key* key = nullptr;
    const uint32_t status = LoadKey(handle, kRegKeyQueryValue, open, hive, key);
    if (status != kRegSuccess)
        return status;
    // Each call loads the store again, so a value deleted between two calls shifts the indexes;
    // the end is reported by this code.
    if (index >= key->values.size())
        return kRegErrorNoMoreItems;
    const Value& value = key->values[index];
    if (name)
        *name = value.name;
    if (type)
        *type = value.type;
    if (data)
        *data = value.data;
    return kRegSuccess;
}

uint32_t RegEnumKey(RegKey handle, uint32_t index, std::string* name)
{
    OpenKey open;
    Hive hive;
    Key* key = nullptr;
    const uint32_t status = LoadKey(handle, kRegKeyEnumerateSubKeys, open, hive, key);
    if (status != kRegSuccess)
        return status;
    // The index counts direct sub keys in folded name order, not in order of creation. A key
    // created or deleted between two calls can therefore make an enumeration repeat or miss a
    // name.
    const std::vector<const Key*> children = hive.Children(open.path);
    if (index >= children.size())
        return kRegErrorNoMoreItems;
    if (name)
        *name = LastComponent(children[index]->path);
    return kRegSuccess;
}

} // namespace platform
