#include "kernel/YSettingsFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "kernel/YAscii.h"
#include "kernel/YFileSystem.h"
#include "kernel/YSystem.h"
#include "platform/FileSystem.h"
#include "platform/SystemInfo.h"

namespace {

// Longest line text the parser looks at (the value buffer's size less its
// terminator).
constexpr size_t kMaxLineText = YSettingsFile::kValueSize - 1;
const char* const kBackupName = "backupfile.ini";

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) < '!';
}

std::string_view TrimEnd(std::string_view text)
{
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view TrimStart(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

bool SameName(std::string_view a, const char* b)
{
    return YString(a.data(), static_cast<int>(a.size())).CompareNoCase(b) == 0;
}

// The part of a line that carries meaning: at most kMaxLineText characters,
// without its line end, cut at the comment. A line is text: a zero byte ends
// it too, so that a section or key always has a name the cache can hold and
// write back.
std::string_view Meaning(std::string_view line)
{
    line = line.substr(0, kMaxLineText);
    const size_t comment = line.find_first_of(std::string_view(";\n\0", 3));
    return comment == std::string_view::npos ? line : line.substr(0, comment);
}

// A header line's name.
bool ParseHeader(std::string_view meaning, std::string_view* name)
{
    const size_t open = meaning.find('[');
    const size_t close = meaning.find(']');
    if (open == std::string_view::npos || close == std::string_view::npos)
        return false;
    *name = open < close ? meaning.substr(open + 1, close - open - 1) : std::string_view();
    return true;
}

// An entry line's key and value.
bool ParseEntry(std::string_view meaning, std::string_view* key, std::string_view* value)
{
    const size_t equals = meaning.find('=');
    if (equals == std::string_view::npos)
        return false;
    *key = TrimEnd(TrimStart(meaning.substr(0, equals)));
    std::string_view rest = meaning.substr(equals + 1);
    while (!rest.empty() && (rest.front() == '=' || IsBlank(rest.front())))
        rest.remove_prefix(1);
    *value = TrimEnd(rest);
    return true;
}

// Calls visit(line) for every line of the text, its line end included.
template <class Visit>
void ForEachLine(const std::string& text, Visit visit)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        visit(std::string_view(text).substr(start, end - start));
        start = end;
    }
}

// A line with nothing but its line end.
bool IsEmptyLine(std::string_view line)
{
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line.empty();
}

bool Holds(const char* text, const char* characters)
{
    return std::strpbrk(text, characters) != nullptr;
}

bool HasOuterBlank(const char* text)
{
    const size_t n = std::strlen(text);
    return n > 0 && (IsBlank(text[0]) || IsBlank(text[n - 1]));
}

// The entry is stored only when it reads back as written.
bool IsStorable(const char* section, const char* key, const char* value, const char* comment)
{
    if (!section || !key || !value)
        return false;
    if (Holds(section, ";]\r\n") || Holds(key, ";=\r\n") || Holds(value, ";\r\n"))
        return false;
    if (comment && Holds(comment, "\r\n"))
        return false;
    // Reading drops blanks around a key or value and "=" signs before a value.
    if (HasOuterBlank(key) || HasOuterBlank(value) || value[0] == '=')
        return false;
    // "key = value" must fit in the part of a line that is read.
    if (std::strlen(key) + 3 + std::strlen(value) > kMaxLineText)
        return false;
    const bool open = Holds(key, "[") || Holds(value, "[");
    const bool close = Holds(key, "]") || Holds(value, "]");
    return !(open && close);
}

void CopyValue(char* buffer, std::string_view value)
{
    const size_t n = value.size() < kMaxLineText ? value.size() : kMaxLineText;
    // The value may be the buffer's own text (a default handed back in).
    std::memmove(buffer, value.data(), n);
    buffer[n] = '\0';
}

YNameMap* SectionMap(void* value)
{
    return static_cast<YNameMap*>(value);
}

// A repeated header makes a further section map of the same name. Lookups
// go through all of them in file order, as a scan of the file does: the
// first one holding the key answers. first receives the first map of the
// name (null when the section is absent).
YString* FindCached(YNameMap& cache, const char* section, const char* key, YNameMap** first = nullptr)
{
    int index = -1;
    YNameMap* keys = SectionMap(cache.Find(section, &index));
    if (first)
        *first = keys;
    if (!keys)
        return nullptr;
    const char* name = nullptr;
    for (int s = index; s < cache.GetCount(); ++s) {
        keys = SectionMap(cache.GetFromIndex(s, &name));
        if (s > index && CompareLowerAscii(name, section) != 0)
            break;
        if (YString* value = static_cast<YString*>(keys->Find(key)))
            return value;
    }
    return nullptr;
}

} // namespace

// --- construction -----------------------------------------------------------------

YSettingsFile::YSettingsFile(const char* name, bool cached)
{
    BuildPaths(name, GetSettingsFolder());
    if (cached) {
        mCache.reset(new (std::nothrow) YNameMap(20));
        Load();
    }
}

YSettingsFile::YSettingsFile(const char* name, const char* folder)
{
    BuildPaths(name, folder);
}

YSettingsFile::~YSettingsFile()
{
    if (mCache && mDirty)
        (void)WriteBack();
    FreeCache();
}

void YSettingsFile::BuildPaths(const char* name, const char* folder)
{
    YString base = folder ? folder : "";
    if (base.IsEmpty()) {
        // Never the file-system root: the user's configuration folder, or no
        // file at all.
        base = platform::SysGetUserConfigFolder().c_str();
        mCreateFolder = true;
        if (base.IsEmpty())
            return;
    }
    if (!name)
        name = "";
    if (name[0] == '@') {
        const YString computer = GetComputerNameString();
        mPath = base + "/" + computer + "." + (name + 1);
        mBackupPath = base + "/" + computer + "." + kBackupName;
    } else {
        mPath = base + "/" + name;
        mBackupPath = base + "/" + kBackupName;
    }
}

void YSettingsFile::FreeCache()
{
    if (!mCache)
        return;
    for (int s = 0; s < mCache->GetCount(); ++s) {
        YNameMap* keys = SectionMap(mCache->GetFromIndex(s));
        for (int k = 0; k < keys->GetCount(); ++k)
            delete static_cast<YString*>(keys->GetFromIndex(k));
        delete keys;
    }
    mCache->Clear();
}

// --- file access ---------------------------------------------------------------------

bool YSettingsFile::ReadText(std::string* text, bool* missing) const
{
    text->clear();
    *missing = false;
    if (mPath.IsEmpty()) {
        *missing = true;
        return false;
    }
    platform::FsStatus status;
    if (!platform::FsGetStatus(mPath, &status, true)) {
        *missing = true;
        return false;
    }
    if (status.kind != platform::kFsFile)
        return false;
    std::FILE* file = std::fopen(mPath, "rb");
    if (!file)
        return false;
    // Room for what the file holds, grown should it grow while read; one
    // byte past the limit tells a file too large to rewrite.
    const size_t limit = kMaxFileBytes + 1;
    const size_t expected = status.size > 0 ? static_cast<size_t>(status.size) : 0;
    size_t got = 0;
    text->resize(std::min(expected + 1, limit));
    for (;;) {
        got += std::fread(&(*text)[got], 1, text->size() - got, file);
        if (got < text->size() || text->size() == limit)
            break;
        text->resize(std::min(text->size() * 2, limit));
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    text->resize(got);
    if (got > kMaxFileBytes) {
        text->resize(kMaxFileBytes);
        return false;
    }
    return !failed;
}

bool YSettingsFile::Commit(const std::string& text)
{
    if (mPath.IsEmpty())
        return false;
    if (mCreateFolder && !CreateFolderPath(mPath))
        return false;
    // The backup is made afresh: never written through a link or a file
    // someone left in its place.
    platform::FsRemoveFile(mBackupPath);
    std::FILE* backup = std::fopen(mBackupPath, "wbx");
    if (!backup)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), backup) == text.size() &&
                         platform::SysFlushToDisk(backup);
    if (std::fclose(backup) != 0 || !written || RenameFile(mBackupPath, mPath)) {
        platform::FsRemoveFile(mBackupPath);
        return false;
    }
    return true;
}

// --- uncached and cached operations ------------------------------------------------------

const char* YSettingsFile::GetValue(const char* section, const char* key, const char* defaultValue)
{
    if (mCache) {
        if (!section || !key)
            return defaultValue;
        YString* value = FindCached(*mCache, section, key);
        return value ? value->Buffer() : defaultValue;
    }

    mValue[0] = '\0';
    if (defaultValue)
        CopyValue(mValue, defaultValue);
    std::string text;
    bool missing = false;
    // A file too large to rewrite is still read as far as it goes, and a
    // file that cannot be read reads as empty: the value stays the default.
    static_cast<void>(ReadText(&text, &missing));
    bool found = false;
    if (section && key) {
        bool inSection = false;
        ForEachLine(text, [&](std::string_view line) {
            if (found)
                return;
            const std::string_view meaning = Meaning(line);
            std::string_view name, entryKey, value;
            if (ParseHeader(meaning, &name)) {
                inSection = SameName(name, section);
            } else if (inSection && ParseEntry(meaning, &entryKey, &value) && SameName(entryKey, key)) {
                CopyValue(mValue, value);
                found = true;
            }
        });
    }
    return found || defaultValue ? mValue : nullptr;
}

bool YSettingsFile::SetValue(const char* section, const char* key, const char* value, const char* comment)
{
    if (!IsStorable(section, key, value, comment))
        return false;

    if (mCache) {
        YNameMap* keys = nullptr;
        YString* stored = FindCached(*mCache, section, key, &keys);
        if (!keys) {
            keys = new (std::nothrow) YNameMap(20);
            if (!keys)
                return false;
            mCache->Add(section, keys);
        }
        if (stored) {
            *stored = value;
        } else {
            stored = new (std::nothrow) YString(value);
            if (!stored)
                return false;
            keys->Add(key, stored);
        }
        mDirty = true;
        return true;
    }

    std::string entry = std::string(key) + " = " + value;
    if (comment)
        entry += std::string(" ; ") + comment;
    entry += '\n';

    std::string text;
    bool missing = false;
    if (!ReadText(&text, &missing)) {
        if (!missing)
            return false; // unreadable or too large: never replaced
        return Commit("[" + std::string(section) + "]\n" + entry + "\n");
    }

    std::string out;
    out.reserve(text.size() + entry.size() + 64);
    bool inSection = false;
    bool sectionSeen = false;
    bool written = false;
    ForEachLine(text, [&](std::string_view line) {
        if (IsEmptyLine(line))
            return;
        const std::string_view meaning = Meaning(line);
        std::string_view name, entryKey, entryValue;
        if (ParseHeader(meaning, &name)) {
            if (inSection && !written) {
                out += entry;
                written = true;
            }
            if (!out.empty())
                out += '\n';
            inSection = SameName(name, section);
            sectionSeen = sectionSeen || inSection;
        } else if (inSection && !written && ParseEntry(meaning, &entryKey, &entryValue) &&
                   SameName(entryKey, key)) {
            out += entry;
            written = true;
            return;
        }
        out.append(line.data(), line.size());
        // A last line without its line end must not run into what follows.
        if (line.back() != '\n')
            out += '\n';
    });
    if (!sectionSeen) {
        if (!out.empty())
            out += '\n';
        out += "[" + std::string(section) + "]\n";
    }
    if (!written)
        out += entry;
    return Commit(out);
}

bool YSettingsFile::GetOrSetDefault(const char* section, const char* key, const char* defaultValue,
                                    const char* comment)
{
    if (GetValue(section, key, nullptr))
        return true;
    return SetValue(section, key, defaultValue, comment);
}

bool YSettingsFile::Clear()
{
    if (mCache) {
        FreeCache();
        mDirty = true;
        return true;
    }
    return Commit(std::string());
}

void YSettingsFile::Load()
{
    if (!mCache)
        return;
    std::string text;
    bool missing = false;
    // A file that cannot be read (or only in part) fills the cache with what
    // could be read: the cache then answers the defaults.
    static_cast<void>(ReadText(&text, &missing));
    YNameMap* current = nullptr;
    ForEachLine(text, [&](std::string_view line) {
        const std::string_view meaning = Meaning(line);
        std::string_view name, key, value;
        if (ParseHeader(meaning, &name)) {
            // A repeated header makes a second section of the same name.
            current = new (std::nothrow) YNameMap(20);
            if (current)
                mCache->Add(std::string(name).c_str(), current);
        } else if (current && ParseEntry(meaning, &key, &value)) {
            YString* stored = new (std::nothrow) YString(value.data(), static_cast<int>(value.size()));
            if (stored)
                current->Add(std::string(key).c_str(), stored);
        }
    });
}

bool YSettingsFile::WriteBack()
{
    std::string out;
    for (int s = 0; s < mCache->GetCount(); ++s) {
        const char* name = nullptr;
        YNameMap* keys = SectionMap(mCache->GetFromIndex(s, &name));
        if (s > 0)
            out += '\n';
        out += "[" + std::string(name) + "]\n";
        for (int k = 0; k < keys->GetCount(); ++k) {
            const char* key = nullptr;
            const YString* value = static_cast<YString*>(keys->GetFromIndex(k, &key));
            out += std::string(key) + " = " + value->Buffer() + "\n";
        }
    }
    // A file that could not be read whole is never replaced.
    std::string current;
    bool missing = false;
    if (!ReadText(&current, &missing) && !missing)
        return false;
    return Commit(out);
}
