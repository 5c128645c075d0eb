/*
 * Holds process-wide values (paths, flags, a counter, a short text) and answers questions about
 * the machine, its serial ports and its clock. Serial port queries first settle on a source,
 * either a scan of the device folder or a fixed list from the settings, and keep it until
 * ResetSystemValues. The class-id set takes ids directly, while names wait in a second set until a
 * lookup function is installed and a membership or count query converts them. The state lives in
 * plain globals without locking.
 */
#include "kernel/YSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "kernel/YFileSystem.h"
#include "kernel/YPairSet.h"
#include "kernel/YResult.h"
#include "kernel/YSettingsFile.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"

namespace {

// --- process-wide values ----------------------------------------------------------

YString& SecondPath()
{
    // Built on the first call, so code running during static initialisation elsewhere can already
    // use it.
    static YString path;
    return path;
}

YString& SettingsFolder()
{
    static YString path;
    return path;
}

bool gFlag1 = false;
bool gFlag2 = false;
int32_t gCounter = 0;
char gSystemText[kSystemTextLength + 1] = {}; // room for the terminator

// --- serial ports ---------------------------------------------------------------------

enum class PortMode { kUndecided, kDevices, kList };

// Stays undecided until the first port query. The list below is filled only in kList mode.
PortMode gPortMode = PortMode::kUndecided;
std::vector<int> gPortList;

std::string& DeviceFolder()
{
    static std::string folder = "/dev";
    return folder;
}

// The serial device families, in listing order.
const char* const kSerialFamilies[] = {"ttyS", "ttyUSB", "ttyACM"};

// A decimal number filling the whole text; false otherwise (or out of range).
bool ParseNumber(const char* text, int* number)
{
    // Without this test an empty text would pass as 0, since strtol stops at the terminator at
    // once.
    if (!*text)
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not reset it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // The whole text must be consumed, so "12" passes and "12a" fails. The int limits matter where
    // long is wider than int.
    if (*end || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    *number = static_cast<int>(value);
    return true;
}

// The serial devices of the device folder, as port numbers in listing order.
std::vector<int> ListDevicePorts()
{
    std::vector<int> ports;
    for (const char* family : kSerialFamilies) {
        std::vector<int> numbers;
        YDirIterator scan;
        // The wildcard also finds names such as "ttyS" alone or "ttySx"; ParseNumber below rejects
        // both, as their remainder is no number.
        const std::string pattern = DeviceFolder() + "/" + family + "*";
        for (bool more = scan.Open(pattern.c_str()); more; more = scan.Next()) {
            const char* name = scan.GetName();
            int number = 0;
            // The pattern ignores case; the device names do not.
            if (std::strncmp(name, family, std::strlen(family)) == 0 &&
                ParseNumber(name + std::strlen(family), &number) && number >= 0)
                numbers.push_back(number);
        }
        // Sorts numerically within one family, so 2 comes before 10. The families stay in their
        // own order: ttyS2, ttyS10 and ttyUSB1 give 2, 10, 1.
        std::sort(numbers.begin(), numbers.end());
        ports.insert(ports.end(), numbers.begin(), numbers.end());
    }
    return ports;
}

void DecidePortMode()
{
    if (gPortMode != PortMode::kUndecided)
        return;
    // Set before the settings are read, so the early return for "Test" leaves device scanning in
    // force.
    gPortMode = PortMode::kDevices;
    YSettingsFile settings("@Application.txt", false);
    // Writing the default is a courtesy to the user; when it fails the
    // value read below is still "Test", the default.
    static_cast<void>(settings.GetOrSetDefault("Serial Ports", "AvailablePorts", "Test",
                                               "Available option \"Test\" or list (ex: 1,3,4)"));
    const YString value = settings.GetValue("Serial Ports", "AvailablePorts", "Test");
    if (value.CompareNoCase("Test") == 0)
        return;
    gPortMode = PortMode::kList;
    const int count = value.GetTokenCount(",");
    for (int i = 0; i < count; ++i) {
        const YString token = value.GetToken(i, ",").Trim();
        int number = 0;
        // A token that is not a number stands for port 0, as atoi reads it.
        gPortList.push_back(ParseNumber(token, &number) ? number : std::atoi(token));
    }
    // Indexes follow ascending port numbers, not the order in the settings: "4,1,3" is listed as
    // 1, 3, 4. Repeated numbers are kept.
    std::sort(gPortList.begin(), gPortList.end());
}

// --- class-id set -------------------------------------------------------------------------

YClassNameLookup gClassLookup = nullptr;
YPairSet* gClassIds = nullptr;
YPairSet* gPendingNames = nullptr; // keys and values: owned copies of the names

// Keys order by address; the bias makes that order the ids' ascending order.
void* IdKey(int classId)
{
    // Adding 0x80000000 maps the int range onto 0 to 0xFFFFFFFF: -1 becomes 0x7FFFFFFF and 0
    // becomes 0x80000000, so negative ids sort first. Widening to 64 bits beforehand keeps the sum
    // from overflowing.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<int64_t>(classId) + 0x80000000LL));
}

void* IdValue(int classId)
{
    // Carries the id unbiased, so GetClassIdSetEntry gets it back with a plain cast.
    return reinterpret_cast<void*>(static_cast<intptr_t>(classId));
}

void FreePendingNames()
{
    if (!gPendingNames)
        return;
    // Key and value are the same pointer, so freeing the value alone releases each name once. The
    // copies come from strdup and therefore need free, not delete.
    for (int i = 0; i < gPendingNames->GetCount(); ++i)
        std::free(gPendingNames->GetFromIndex(i));
    delete gPendingNames;
    gPendingNames = nullptr;
}

// Turns the pending names into ids once the class registry can tell them.
void ConvertPendingNames()
{
    // Without a lookup the names stay pending, so they may be added before SetClassNameLookup is
    // called.
    if (!gPendingNames || !gClassLookup)
        return;
    // A name that names no class gives 0, an id never handed out: it is
    // dropped rather than added where no query could ever find it.
    for (int i = 0; i < gPendingNames->GetCount(); ++i)
        if (const int id = gClassLookup(static_cast<const char*>(gPendingNames->GetFromIndex(i))))
            AddClassIdToSet(id);
    FreePendingNames();
}

} // namespace

// --- folders, flags, counter, text ------------------------------------------------------

YString GetSystemPathString2()
{
    return SecondPath();
}

void SetSystemPathString2(const char* path)
{
    SecondPath() = path ? path : "";
}

YString GetSettingsFolder()
{
    return SettingsFolder();
}

void SetSettingsFolder(const char* path)
{
    SettingsFolder() = path ? path : "";
}

bool GetSystemFlag()
{
    return gFlag1;
}

void SetSystemFlag(bool on)
{
    gFlag1 = on;
}

bool GetSystemFlag2()
{
    return gFlag2;
}

void SetSystemFlag2(bool on)
{
    gFlag2 = on;
}

bool IsAnySystemFlagSet()
{
    return gFlag2 || gFlag1;
}

void ResetSystemCounter()
{
    gCounter = 0;
}

bool IsSystemCounterPositive()
{
    return gCounter > 0;
}

void SetSystemText(const char* text)
{
    // Longer texts are cut to kSystemTextLength characters, leaving room for the terminator. A
    // null text gives length 0 and clears the buffer.
    const size_t n = text ? strnlen(text, kSystemTextLength) : 0;
    std::memcpy(gSystemText, text ? text : "", n);
    gSystemText[n] = '\0';
}

const char* GetSystemText()
{
    // Points at the shared buffer, so a later SetSystemText changes what the caller sees.
    return gSystemText;
}

// --- system queries -----------------------------------------------------------------------

bool GetComputerNameString(char* buffer, int* size)
{
    if (!buffer || !size || *size <= 0)
        return false;
    const std::string name = platform::RegGetComputerName();
    // On entry *size is the buffer's capacity, on success the length without terminator. The
    // strict comparison reserves the terminator's byte: "host" needs a capacity of at least 5 and
    // sets *size to 4.
    if (!name.empty() && static_cast<int>(name.size()) < *size) {
        std::memcpy(buffer, name.c_str(), name.size() + 1);
        *size = static_cast<int>(name.size());
        return true;
    }
    // A missing or too long name gives "?" and false. With a capacity of 1 only the terminator
    // fits, so the text is empty.
    if (*size >= 2) {
        std::memcpy(buffer, "?", 2);
        *size = 1;
    } else {
        buffer[0] = '\0';
        *size = 0;
    }
    return false;
}

YString GetComputerNameString()
{
    const std::string name = platform::RegGetComputerName();
    return name.empty() ? YString("?") : YString(name.c_str());
}

int GetOSVersionString(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return kDone;
    int major = 0;
    int minor = 0;
    platform::SysGetOSVersion(&major, &minor);
    // The minor number is padded with a blank to two places: 5 and 4 give "5. 4", 6 and 10 give
    // "6.10". A small buffer gets a cut but terminated text.
    std::snprintf(buffer, static_cast<size_t>(size), "%d.%2d", major, minor);
    return kDone;
}

int GetProcessorCount()
{
    return platform::SysGetProcessorCount();
}

int GetSerialPortCount()
{
    DecidePortMode();
    if (gPortMode == PortMode::kList)
        return static_cast<int>(gPortList.size());
    return static_cast<int>(ListDevicePorts().size());
}

int GetSerialPortNumber(int index)
{
    DecidePortMode();
    if (gPortMode == PortMode::kList)
        return index >= 0 && index < static_cast<int>(gPortList.size()) ? gPortList[index] : kNoIndex;
    // The folder is scanned anew on each call, so an index can mean another port once devices come
    // or go.
    const std::vector<int> ports = ListDevicePorts();
    return index >= 0 && index < static_cast<int>(ports.size()) ? ports[index] : kNoIndex;
}

void SetSerialDeviceFolder(const char* folder)
{
    // Null or empty restores the default. The next scan uses the new folder; a port list from the
    // settings is unaffected.
    DeviceFolder() = folder && *folder ? folder : "/dev";
}

void ResetSystemValues()
{
    gFlag1 = false;
    gFlag2 = false;
    gCounter = 0;
    gSystemText[0] = '\0';
    // Makes the next port query read the settings again. The list must be emptied too, because
    // DecidePortMode appends to it. Paths and class-id sets are left as they are.
    gPortMode = PortMode::kUndecided;
    gPortList.clear();
    DeviceFolder() = "/dev";
}

void YDateTimeStamp::Clear()
{
    *this = YDateTimeStamp();
}

void YDateTimeStamp::SetToNow()
{
    std::tm local{};
    int milliseconds = 0;
    if (!platform::SysGetLocalNow(&local, &milliseconds)) {
        Clear();
        return;
    }
    // std::tm counts years from 1900 and months from 0, so 124 and 0 stand for January 2024.
    // SetLocalClock does the reverse.
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
    millisecond = milliseconds;
}

bool YDateTimeStamp::IsValid() const
{
    static const int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it indexes the table below.
    if (year < 1970 || year > 9999 || month < 1 || month > 12)
        return false;
    // Century years are leap only when divisible by 400: 2000 has a 29th of February, 2100 does
    // not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days = kDaysInMonth[month - 1] + (month == 2 && leap ? 1 : 0);
    return day >= 1 && day <= days && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
           second >= 0 && second <= 59 && millisecond >= 0 && millisecond <= 999;
}

bool YDateTimeStamp::SetLocalClock() const
{
    // The system would carry fields out of range into the next ones (the
    // 29th of February of a common year into March): never set such a time.
    if (!IsValid())
        return false;
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    return platform::SysSetLocalClock(local, millisecond);
}

// --- class-id set ---------------------------------------------------------------------------

void SetClassNameLookup(YClassNameLookup lookup)
{
    gClassLookup = lookup;
}

void AddClassIdToSet(int classId)
{
    if (!gClassIds)
        gClassIds = new (std::nothrow) YPairSet(20);
    // When memory for the set runs out, the id is silently not added.
    if (gClassIds)
        gClassIds->Add(IdKey(classId), IdValue(classId));
}

void AddClassNameToSet(const char* className)
{
    if (!className)
        return;
    if (!gPendingNames)
        gPendingNames = new (std::nothrow) YPairSet(20);
    // The set stores only the pointer, so it needs a copy that outlives the caller's text.
    char* copy = strdup(className);
    if (!gPendingNames || !copy) {
        // Covers either failure, as free ignores a null pointer.
        std::free(copy);
        return;
    }
    // A nonzero result means the set did not keep the copy, which would otherwise leak.
    if (gPendingNames->Add(copy, copy) != 0)
        std::free(copy);
}

bool IsClassIdInSet(int classId)
{
    ConvertPendingNames();
    // Stays -1 unless Get finds the key and writes its position.
    int index = -1;
    if (gClassIds)
        gClassIds->Get(IdKey(classId), &index);
    return index >= 0;
}

int GetClassIdSetCount()
{
    ConvertPendingNames();
    return gClassIds ? gClassIds->GetCount() : 0;
}

int GetClassIdSetEntry(int index)
{
    // Does not convert pending names itself, so call GetClassIdSetCount first and then walk the
    // indexes below that count. An index out of range gives 0.
    if (!gClassIds || index < 0 || index >= gClassIds->GetCount())
        return 0;
    return static_cast<int>(reinterpret_cast<intptr_t>(gClassIds->GetFromIndex(index)));
}

void ReleaseClassIdSets()
{
    delete gClassIds;
    // Nulling the pointer lets a later AddClassIdToSet start a fresh set. Names still pending are
    // dropped unconverted, while the lookup function stays installed.
    gClassIds = nullptr;
    FreePendingNames();
}
