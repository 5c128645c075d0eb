// Stand-in for the Windows registry.
//
// A small registry of our own with the operations the library uses: the
// predefined hives, keys named by "\\"-separated paths (case-insensitive,
// case kept as created), create and open with a disposition, key information
// counters, typed values (DWORD and string among them) and enumeration by
// index. Results are the Windows registry error codes.
//
// Storage: one text file per hive, "<hive name>.reg" (for example
// "HKEY_CURRENT_USER.reg"), in a per-user folder: $MOX_REGISTRY_ROOT when that
// environment variable is set (tests point it at a temporary folder), else
// "$XDG_CONFIG_HOME/mox/registry", else "~/.config/mox/registry". Every
// operation reads the store afresh, so other processes' changes are seen.
// A change is written to a temporary file in the same folder and renamed over
// the store, under an exclusive lock on "<hive name>.lock": a crash mid-write
// leaves the previous store intact. A store that cannot be parsed reads as
// empty keys (lines that cannot be parsed are skipped, and so is a key whose
// parent was not listed before it, with its values); before a change
// replaces an unreadable store, it is kept as "<hive name>.reg.corrupt".
// Without any store folder (none of MOX_REGISTRY_ROOT, XDG_CONFIG_HOME and
// HOME is usable) every hive reads as empty and changes fail with
// kRegErrorCantWrite. The temporary file is always created afresh, never
// through a link left in its place. A writer that died mid-write leaves its
// temporary file ("<hive name>.reg.tmp.<pid>"); the next write of that hive
// removes those whose process no longer exists.
//
// Store format, one record per line, fields separated by tabs, every field
// escaped (%, tab, CR, LF and bytes below 0x20 as %XX):
//     MOX-REGISTRY<TAB>1
//     K<TAB>key path<TAB>class<TAB>last write time (decimal file time)
//     V<TAB>value name<TAB>type (decimal)<TAB>data (hex bytes)
// Values belong to the key line before them. The hive's own key has the
// empty path; every other key follows its parent.
//
// There is no remote registry: connecting to another computer fails with
// kRegErrorBadNetPath.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A key handle: a predefined hive or a key opened by RegOpenKey or
// RegCreateKey (closed by RegCloseKey). 0 is never a valid handle.
typedef uint32_t RegKey;

// Predefined hives (the Windows handle values).
constexpr RegKey kRegClassesRoot = 0x80000000u;
constexpr RegKey kRegCurrentUser = 0x80000001u;
constexpr RegKey kRegLocalMachine = 0x80000002u;
constexpr RegKey kRegUsers = 0x80000003u;
constexpr RegKey kRegPerformanceData = 0x80000004u;
constexpr RegKey kRegCurrentConfig = 0x80000005u;
constexpr RegKey kRegDynData = 0x80000006u;

// Windows registry error codes.
constexpr uint32_t kRegSuccess = 0;
constexpr uint32_t kRegErrorFileNotFound = 2;
constexpr uint32_t kRegErrorAccessDenied = 5;
constexpr uint32_t kRegErrorInvalidHandle = 6;
constexpr uint32_t kRegErrorNotEnoughMemory = 8;
constexpr uint32_t kRegErrorBadNetPath = 53;
constexpr uint32_t kRegErrorInvalidParameter = 87;
constexpr uint32_t kRegErrorBadPathName = 161;
constexpr uint32_t kRegErrorMoreData = 234;
constexpr uint32_t kRegErrorNoMoreItems = 259;
constexpr uint32_t kRegErrorCantRead = 1012;
constexpr uint32_t kRegErrorCantWrite = 1013;
constexpr uint32_t kRegErrorKeyDeleted = 1018;
constexpr uint32_t kRegErrorUnsupportedType = 1630;

// Value types.
constexpr uint32_t kRegNone = 0;
constexpr uint32_t kRegString = 1;
constexpr uint32_t kRegExpandString = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegMultiString = 7;
constexpr uint32_t kRegQword = 11;

// Access rights.
constexpr uint32_t kRegKeyQueryValue = 0x0001;
constexpr uint32_t kRegKeySetValue = 0x0002;
constexpr uint32_t kRegKeyCreateSubKey = 0x0004;
constexpr uint32_t kRegKeyEnumerateSubKeys = 0x0008;
constexpr uint32_t kRegKeyRead = 0x20019;
constexpr uint32_t kRegKeyWrite = 0x20006;
constexpr uint32_t kRegKeyAllAccess = 0xF003F;

// Create dispositions.
constexpr uint32_t kRegCreatedNewKey = 1;
constexpr uint32_t kRegOpenedExistingKey = 2;

// Limits (as on Windows): key name components, key depth below a hive and
// value names.
constexpr int kRegMaxKeyNameLength = 255;
constexpr int kRegMaxKeyDepth = 512;
constexpr int kRegMaxValueNameLength = 16383;

struct RegKeyInfo {
    std::string className;
    uint32_t subKeyCount = 0;
    uint32_t longestSubKeyName = 0;  // bytes
    uint32_t longestClassName = 0;   // bytes, over the sub keys
    uint32_t valueCount = 0;
    uint32_t longestValueName = 0;   // bytes
    uint32_t longestValueData = 0;   // bytes
    uint32_t securityDescriptorSize = 0;
    int64_t lastWriteTime = 0;       // 100-ns intervals since 1601-01-01 UTC
};

// The folder of the store (see above).
std::string RegGetStoreFolder();

// A hive's name ("HKEY_CURRENT_USER", ...), or "Unknown".
const char* RegGetHiveName(RegKey hive);

// The computer's name ("" when it cannot be read).
std::string RegGetComputerName();

// Connects to a predefined hive of a computer: null, "" or this computer's
// name (optionally behind "\\") gives the hive itself; any other computer
// fails with kRegErrorBadNetPath.
[[nodiscard]] uint32_t RegConnect(const char* machine, RegKey hive, RegKey* result);

// Creates (with the intermediate keys) or opens a sub key; an empty path
// opens the parent again. disposition may be null. Paths with empty
// components (a leading or doubled "\\") fail with kRegErrorBadPathName,
// components longer than kRegMaxKeyNameLength or more components than
// kRegMaxKeyDepth with kRegErrorInvalidParameter.
[[nodiscard]] uint32_t RegCreateKey(RegKey parent, const char* path, const char* className, uint32_t options,
                                    uint32_t access, RegKey* result, uint32_t* disposition);
[[nodiscard]] uint32_t RegOpenKey(RegKey parent, const char* path, uint32_t access, RegKey* result);
// Predefined hives close successfully and stay usable.
[[nodiscard]] uint32_t RegCloseKey(RegKey key);
[[nodiscard]] uint32_t RegQueryInfoKey(RegKey key, RegKeyInfo* info);

// Reads a value (name null or "" is the key's default value). With data
// null only type and size are answered; a buffer smaller than the value
// gives kRegErrorMoreData with the needed size. type and size may be null
// when data is null.
[[nodiscard]] uint32_t RegQueryValue(RegKey key, const char* name, uint32_t* type, void* data, uint32_t* size);
[[nodiscard]] uint32_t RegSetValue(RegKey key, const char* name, uint32_t type, const void* data, uint32_t size);
[[nodiscard]] uint32_t RegDeleteValue(RegKey key, const char* name);
// Deletes a sub key that has no sub keys of its own.
[[nodiscard]] uint32_t RegDeleteKey(RegKey parent, const char* path);

// Enumeration by index (values in the order they were first written, sub
// keys in case-insensitive name order); kRegErrorNoMoreItems past the end.
[[nodiscard]] uint32_t RegEnumValue(RegKey key, uint32_t index, std::string* name, uint32_t* type, std::string* data);
[[nodiscard]] uint32_t RegEnumKey(RegKey key, uint32_t index, std::string* name);

} // namespace platform
