// The library's options in a small text file of sections and entries.
//
//     ; a comment runs from ";" to the end of the line
//     [NumericField]
//     Decimal = 2 ; decimals
//
// A header line holds "[" and "]" (the name is the text between them); an
// entry line is "key = value". Section names and keys compare without regard
// to ASCII case; lines before the first header belong to no section. Lines
// are read up to 4095 characters (the rest of a longer line is kept on
// rewrite but not read).
//
// The file's place: a name beginning with "@" stands for the computer's name
// and a dot ("@Application.txt" is "HOST.Application.txt"), in the settings
// folder (GetSettingsFolder) or the folder given to the constructor; with
// neither, in the library's folder of the user's configuration
// ("$XDG_CONFIG_HOME/mox", else "~/.config/mox"), which is created when the
// first value is written there. Without any usable folder there is no file:
// reads give the default and writes fail.
//
// Two ways of working: uncached, every read scans the file and every write
// rewrites it; cached, the file is read once at construction and written
// back at destruction when a value was set. A rewrite goes to the backup file
// of the folder ("HOST.backupfile.ini", or "backupfile.ini"), made afresh, and
// is then renamed over the file: a crash leaves the old file or the new one,
// never a missing or half-written one. A file that cannot be read whole (it
// is larger than kMaxFileBytes) is read as far as it goes but never
// rewritten.
//
// Values must read back as written: SetValue refuses a section, key or value
// holding ";" or a line break, a section holding "]", a key holding "=", an
// entry whose text would hold both "[" and "]" (it would read as a header),
// a key or value that begins or ends with a blank or control character, a
// value that begins with "=",
// an entry line "key = value" longer than the 4095 characters that are read,
// and a comment holding a line break.
//
// Not copyable; one thread at a time. Objects on the same file see each
// other's uncached writes through the disk only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "kernel/YNameMap.h"
#include "kernel/YString.h"

class YSettingsFile {
public:
    // Characters of the value buffer of uncached reads, terminator included.
    static constexpr int kValueSize = 4096;
    // Largest file read and rewritten whole.
    static constexpr size_t kMaxFileBytes = 8u << 20;

    // In the settings folder; with cached, the file is loaded once now.
    YSettingsFile(const char* name, bool cached);
    // In the given folder; never cached.
    YSettingsFile(const char* name, const char* folder);
    // Cached: writes the cache back when a value was set.
    ~YSettingsFile();
    YSettingsFile(const YSettingsFile&) = delete;
    YSettingsFile& operator=(const YSettingsFile&) = delete;

    // The value of the key in the section, or the default (which may be
    // null). Uncached, the text lives in this object until the next read and
    // a missing key answers the object's copy of the default; cached, a found
    // value is the cache's own text and a missing one the caller's default
    // pointer itself.
    const char* GetValue(const char* section, const char* key, const char* defaultValue = nullptr);
    // Stores the value (with the comment, uncached only; null for none).
    // False when refused (see above), or when the file cannot be read or
    // written.
    [[nodiscard]] bool SetValue(const char* section, const char* key, const char* value,
                                const char* comment = nullptr);
    // True when the key exists; otherwise SetValue with the default.
    [[nodiscard]] bool GetOrSetDefault(const char* section, const char* key, const char* defaultValue,
                         const char* comment);
    // Cached: empties the cache (written back at destruction); uncached:
    // replaces the file with an empty one. False when the file could not be
    // written.
    [[nodiscard]] bool Clear();

    const YString& GetPath() const { return mPath; }
    const YString& GetBackupPath() const { return mBackupPath; }
    bool IsCached() const { return mCache != nullptr; }

private:
    void BuildPaths(const char* name, const char* folder);
    void Load();
    [[nodiscard]] bool WriteBack();
    // Replaces the file's text through the backup file.
    [[nodiscard]] bool Commit(const std::string& text);
    // The file's text; false when it is missing (missing set) or cannot be
    // read whole.
    [[nodiscard]] bool ReadText(std::string* text, bool* missing) const;
    void FreeCache();

    YString mPath;
    YString mBackupPath;
    char mValue[kValueSize] = {};
    // Section name -> YNameMap* (owned) of key -> YString* (owned).
    std::unique_ptr<YNameMap> mCache;
    bool mDirty = false;
    bool mCreateFolder = false; // the folder is the user's configuration folder
};
