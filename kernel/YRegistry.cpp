/*
 * Wraps the platform registry calls around two handles, a hive and at most one open sub key, which
 * the methods share through members. Connect comes first, because CreateKey and OpenKey work
 * relative to the hive it stores; reads, writes and enumeration then act on the sub key. Each
 * operation leaves its code in mLastError, either from the platform call or through Fail, and
 * turns it into a boolean. The string and DWORD methods are layers over ReadValue and WriteValue,
 * adding type and size checks.
 */
#include "kernel/YRegistry.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace platform;

YRegistry::YRegistry() = default;

YRegistry::~YRegistry()
{
    // Handles of the platform layer live in a process-wide table: a sub key
    // left open would stay there for good.
    CloseSubKey();
}

void YRegistry::CloseSubKey()
{
    if (mSubKey)
        (void)RegCloseKey(mSubKey); // the handle is forgotten whatever the close answers
    // Zeroing the handle makes a repeated call do nothing, so the destructor can run after Close
    // without closing the same key twice.
    mSubKey = 0;
}

void YRegistry::Reset()
{
    mHive = 0;
    mSubKey = 0;
    mClassName.Clear();
    mMachineName.Clear();
    mHiveName.Clear();
    mKeyPath.Clear();
    mSubKeyCount = 0;
    mValueCount = 0;
    mLongestSubKeyName = 0;
    mLongestClassName = 0;
    mLongestValueName = 0;
    mLongestValueData = 0;
    mSecurityDescriptorSize = 0;
    mLastWriteTime = 0;
    mLastError = 0;
}

bool YRegistry::Connect(RegKey hive, const char* machine)
{
    // The handle goes to a local first, so a refused connection leaves mHive and the names as they
    // were.
    RegKey connected = 0;
    if (hive == kRegClassesRoot || hive == kRegCurrentUser) {
        // These hives are never reached remotely.
        if (machine)
            return Fail(kRegErrorInvalidHandle);
        connected = hive;
        mLastError = kRegSuccess;
    } else {
        mLastError = RegConnect(machine, hive, &connected);
        if (mLastError != kRegSuccess)
            return false;
    }
    mHive = connected;
    mMachineName = machine ? machine : RegGetComputerName().c_str();
    mHiveName = RegGetHiveName(hive);
    return true;
}

bool YRegistry::Close()
{
    // The sub key goes first, while its handle is still known; Reset merely zeroes handles, so it
    // has to come last. If closing the hive fails, mHive is kept but the sub key is already gone.
    CloseSubKey();
    mLastError = RegCloseKey(mHive);
    if (mLastError != kRegSuccess)
        return false;
    Reset();
    return true;
}

bool YRegistry::CreateKey(const char* path, const char* className, uint32_t options, uint32_t access,
                          const void* /*security*/, uint32_t* disposition)
{
    if (!path)
        return Fail(kRegErrorInvalidParameter);
    CloseSubKey();
    RegKey key = 0;
    uint32_t how = 0;
    mLastError = RegCreateKey(mHive, path, className ? className : "", options, access, &key, &how);
    if (mLastError != kRegSuccess)
        return false;
    // Only the handle and path are recorded here. The counters and class name are not refreshed as
    // in OpenKey; QueryInfo does that.
    mSubKey = key;
    if (disposition)
        *disposition = how;
    mKeyPath = path;
    return true;
}

bool YRegistry::OpenKey(const char* path, uint32_t access)
{
    if (!path)
        return Fail(kRegErrorInvalidParameter);
    CloseSubKey();
    RegKey key = 0;
    mLastError = RegOpenKey(mHive, path, access, &key);
    if (mLastError != kRegSuccess)
        return false;
    mSubKey = key;
    // QueryInfo works on mSubKey, so the new handle must be stored before this call.
    QueryInfo();
    mKeyPath = path;
    return true;
}

bool YRegistry::QueryInfo()
{
    // Filled locally and copied out only on success, so a failed query never leaves a mix of old
    // and new counters.
    RegKeyInfo info;
    mLastError = RegQueryInfoKey(mSubKey, &info);
    if (mLastError != kRegSuccess)
        return false;
    mClassName = info.className.c_str();
    mSubKeyCount = info.subKeyCount;
    mValueCount = info.valueCount;
    mLongestSubKeyName = info.longestSubKeyName;
    mLongestClassName = info.longestClassName;
    mLongestValueName = info.longestValueName;
    mLongestValueData = info.longestValueData;
    mSecurityDescriptorSize = info.securityDescriptorSize;
    mLastWriteTime = info.lastWriteTime;
    return true;
}

bool YRegistry::ReadValue(const char* name, uint32_t* type, void* data, uint32_t* size)
{
    if (!name)
        return Fail(kRegErrorInvalidParameter);
    mLastError = RegQueryValue(mSubKey, name, type, data, size);
    return mLastError == kRegSuccess;
}

bool YRegistry::ReadDword(const char* name, uint32_t* value)
{
    if (!value)
        return Fail(kRegErrorInvalidParameter);
    uint32_t type = kRegDword;
    uint32_t read = 0;
    uint32_t size = sizeof read;
    // A "more data" answer is let through, so that a value too big for four bytes ends as an
    // unsupported type below, like any other mismatch.
    const bool ok = ReadValue(name, &type, &read, &size);
    if (!ok && mLastError != kRegErrorMoreData)
        return false;
    if (type != kRegDword || size != sizeof read)
        return Fail(kRegErrorUnsupportedType);
    *value = read;
    return true;
}

bool YRegistry::ReadString(const char* name, YString& value)
{
    std::vector<char> buffer(kStringBufferSize, 0);
    uint32_t type = kRegString;
    uint32_t size = static_cast<uint32_t>(buffer.size());
    bool ok = ReadValue(name, &type, buffer.data(), &size);
    if (!ok && mLastError == kRegErrorMoreData) {
        // A text must fit a YString.
        if (size >= static_cast<uint32_t>(INT32_MAX)) {
            value.Clear();
            return Fail(kRegErrorNotEnoughMemory);
        }
        // The second attempt uses the size reported by the first: a 5000-byte text fails against
        // 2048 bytes, then is read into a buffer of 5000. There is no third attempt; if this one
        // fails too, the string is emptied.
        buffer.assign(static_cast<size_t>(size), 0);
        ok = ReadValue(name, &type, buffer.data(), &size);
    }
    if (ok && type != kRegString && type != kRegExpandString)
        ok = Fail(kRegErrorUnsupportedType);
    if (!ok) {
        value.Clear();
        return false;
    }
    // The text ends at its first zero byte or with the data.
    const void* zero = std::memchr(buffer.data(), 0, size);
    // Stored data need not end in a zero. The four bytes "abc" plus zero give length 3, and so do
    // the three bytes "abc" alone; size 0 gives an empty text.
    const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - buffer.data()) : size;
    value = YString(buffer.data(), static_cast<int>(length));
    return true;
}

bool YRegistry::WriteValue(const char* name, uint32_t type, const void* data, uint32_t size)
{
    if (!name || !data)
        return Fail(kRegErrorInvalidParameter);
    mLastError = RegSetValue(mSubKey, name, type, data, size);
    return mLastError == kRegSuccess;
}

bool YRegistry::WriteDword(const char* name, uint32_t value)
{
    return WriteValue(name, kRegDword, &value, sizeof value);
}

bool YRegistry::WriteDword(const char* name, int value)
{
    // The bit pattern is kept: -1 is stored as 4294967295, and casting what ReadDword returns back
    // to int restores it.
    return WriteDword(name, static_cast<uint32_t>(value));
}

bool YRegistry::WriteString(const char* name, const char* text)
{
    if (!text)
        return Fail(kRegErrorInvalidParameter);
    return WriteValue(name, kRegString, text, static_cast<uint32_t>(std::strlen(text) + 1));
}

bool YRegistry::WriteStringValue(const char* name, const char* text)
{
    return WriteString(name, text);
}

bool YRegistry::EnumValue(int index, YString& name, uint32_t* type)
{
    // A negative index would become a huge unsigned one in the cast below. It gets the same code
    // as running past the end.
    if (index < 0)
        return Fail(kRegErrorNoMoreItems);
    std::string found;
    mLastError = RegEnumValue(mSubKey, static_cast<uint32_t>(index), &found, type, nullptr);
    if (mLastError != kRegSuccess)
        return false;
    name = YString(found.data(), static_cast<int>(found.size()));
    return true;
}

bool YRegistry::EnumKey(int index, YString& name)
{
    if (index < 0)
        return Fail(kRegErrorNoMoreItems);
    std::string found;
    mLastError = RegEnumKey(mSubKey, static_cast<uint32_t>(index), &found);
    if (mLastError != kRegSuccess)
        return false;
    name = YString(found.data(), static_cast<int>(found.size()));
    return true;
}
