// Access to one registry hive and one open sub key.
//
// YRegistry connects to a hive (kRegCurrentUser and the other predefined
// hives of platform/Registry.h), creates or opens one sub key at a time,
// reads its information counters and reads and writes its values. Every
// operation returns a boolean and keeps the Windows registry error code of
// its last system call in the last error (0 on success); 87 is reported
// before any call for a missing name or data, 6 for a remote connection to
// the classes-root or current-user hive. A false result leaves the other
// members unchanged, except that a failed open or create leaves no sub key
// open (the previous one was closed first).
//
// The plug-in keeps its per-user options under a sub key of the
// current-user hive through this class; where the values are stored is the
// platform layer's business.
#pragma once

#include <cstdint>

#include "kernel/YString.h"
#include "platform/Registry.h"

class YRegistry {
public:
    // Buffer of a string read's first attempt (bytes).
    static constexpr int kStringBufferSize = 2048;

    YRegistry();
    // Closes the sub key left open (the hive handle needs no closing).
    ~YRegistry();
    YRegistry(const YRegistry&) = delete;
    YRegistry& operator=(const YRegistry&) = delete;

    // Connects to a predefined hive; machine null means this computer.
    [[nodiscard]] bool Connect(platform::RegKey hive, const char* machine = nullptr);
    // Closes the sub key, then the hive; resets every member on success.
    bool Close();
    // Empties the strings and zeroes handles and counters; closes nothing.
    void Reset();

    // Creates or opens a sub key of the hive (class null: empty). The
    // security attributes are accepted for the interface's sake and not
    // used. disposition (may be null) receives platform::kRegCreatedNewKey
    // or platform::kRegOpenedExistingKey.
    [[nodiscard]] bool CreateKey(const char* path, const char* className = nullptr, uint32_t options = 0,
                   uint32_t access = platform::kRegKeyAllAccess, const void* security = nullptr,
                   uint32_t* disposition = nullptr);
    // Opens a sub key, then reads its information.
    [[nodiscard]] bool OpenKey(const char* path, uint32_t access = platform::kRegKeyRead);
    // Reads the open sub key's information into the counters and class name.
    bool QueryInfo();

    // The system's value query on the sub key (size in bytes, in and out).
    [[nodiscard]] bool ReadValue(const char* name, uint32_t* type, void* data, uint32_t* size);
    // A DWORD value; value is unchanged on failure (a value of another type
    // or size fails with 1630).
    [[nodiscard]] bool ReadDword(const char* name, uint32_t* value);
    // A string value (text up to its first zero byte); the string is emptied
    // on failure. Longer texts than the 2,048-byte buffer are read whole.
    [[nodiscard]] bool ReadString(const char* name, YString& value);
    [[nodiscard]] bool WriteDword(const char* name, uint32_t value);
    [[nodiscard]] bool WriteDword(const char* name, int value);
    // Writes a string value of length + 1 bytes (the text and its zero).
    [[nodiscard]] bool WriteString(const char* name, const char* text);
    [[nodiscard]] bool WriteStringValue(const char* name, const char* text);
    [[nodiscard]] bool WriteValue(const char* name, uint32_t type, const void* data, uint32_t size);

    // Enumeration of the open sub key's values and sub keys by index (past
    // the end: false with 259).
    bool EnumValue(int index, YString& name, uint32_t* type = nullptr);
    bool EnumKey(int index, YString& name);

    platform::RegKey GetHive() const { return mHive; }
    platform::RegKey GetSubKey() const { return mSubKey; }
    const YString& GetClassName() const { return mClassName; }
    const YString& GetMachineName() const { return mMachineName; }
    const YString& GetHiveName() const { return mHiveName; }
    const YString& GetKeyPath() const { return mKeyPath; }
    uint32_t GetSubKeyCount() const { return mSubKeyCount; }
    uint32_t GetValueCount() const { return mValueCount; }
    uint32_t GetLongestSubKeyName() const { return mLongestSubKeyName; }
    uint32_t GetLongestClassName() const { return mLongestClassName; }
    uint32_t GetLongestValueName() const { return mLongestValueName; }
    uint32_t GetLongestValueData() const { return mLongestValueData; }
    uint32_t GetSecurityDescriptorSize() const { return mSecurityDescriptorSize; }
    int64_t GetLastWriteTime() const { return mLastWriteTime; }
    uint32_t GetLastError() const { return mLastError; }

private:
    // Closes the sub key if one is open; the handle is forgotten either way.
    void CloseSubKey();
    bool Fail(uint32_t code)
    {
        mLastError = code;
        return false;
    }

    platform::RegKey mHive = 0;
    platform::RegKey mSubKey = 0;
    YString mClassName;
    YString mMachineName;
    YString mHiveName;
    YString mKeyPath;
    uint32_t mSubKeyCount = 0;
    uint32_t mValueCount = 0;
    uint32_t mLongestSubKeyName = 0;
    uint32_t mLongestClassName = 0;
    uint32_t mLongestValueName = 0;
    uint32_t mLongestValueData = 0;
    uint32_t mSecurityDescriptorSize = 0;
    int64_t mLastWriteTime = 0;
    uint32_t mLastError = 0;
};
