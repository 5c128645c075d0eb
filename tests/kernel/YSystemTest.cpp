/*
 * Tests system services: host and version queries, process-wide text, folders and flags, time
 * stamps, a set of class ids and the list of serial ports. Several results are compared with what
 * POSIX calls report on the same machine. Much of the tested state belongs to the process, so
 * cases release, reset or restore it around their checks. The port cases do so through a scope
 * object and use temporary folders for the settings file and the device names.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <sys/utsname.h>
#include <unistd.h>

#include "kernel/YFileSystem.h"
#include "kernel/YProcessState.h"
#include "kernel/YSettingsFile.h"
#include "kernel/YSystem.h"
#include "support/FileBytes.h"
#include "support/PrivateConfigHome.h"
#include "support/TempDir.h"

namespace {

using moxtest::ReadAll;
using moxtest::WriteAll;

// Initialising this constant registers the environment before the tests start. GoogleTest takes
// ownership of the object, so it is not deleted here.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new moxtest::PrivateConfigHomeEnvironment);

std::string HostName()
{
    char name[256] = {};
    // gethostname may leave a cut name without a terminator. The zeroed array and the byte held
    // back guarantee one.
    gethostname(name, sizeof name - 1);
    return name;
}

TEST(SystemTest, ProcessorCountIsTheSystemsCount)
{
    EXPECT_GE(GetProcessorCount(), 1);
    EXPECT_EQ(GetProcessorCount(), static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
}

TEST(SystemTest, ComputerNameFitsOrGivesAQuestionMark)
{
    const std::string host = HostName();
    ASSERT_FALSE(host.empty());
    char buffer[300];
    // The size works both ways: it goes in as the bytes available and comes back as the name
    // length without the terminator.
    int size = sizeof buffer;
    EXPECT_TRUE(GetComputerNameString(buffer, &size));
    EXPECT_EQ(std::string(buffer), host);
    EXPECT_EQ(size, static_cast<int>(host.size()));
    EXPECT_EQ(GetComputerNameString(), host.c_str());

    // One byte short of the terminator.
    size = static_cast<int>(host.size());
    EXPECT_FALSE(GetComputerNameString(buffer, &size));
    EXPECT_STREQ(buffer, "?");
    // One byte holds only the terminator, so even the question mark is left out.
    size = 1;
    buffer[0] = 'x';
    EXPECT_FALSE(GetComputerNameString(buffer, &size));
    EXPECT_EQ(buffer[0], '\0');
}

TEST(SystemTest, OSVersionHasTheMinorNumberPaddedWithABlank)
{
    utsname name;
    ASSERT_EQ(uname(&name), 0);
    int major = 0, minor = 0;
    ASSERT_EQ(std::sscanf(name.release, "%d.%d", &major, &minor), 2);
    char expected[32];
    // The minor number takes at least two places: release 6.8 becomes "6. 8" and 5.15 becomes
    // "5.15".
    std::snprintf(expected, sizeof expected, "%d.%2d", major, minor);
    char buffer[32];
    EXPECT_EQ(GetOSVersionString(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, expected);
    EXPECT_TRUE(std::regex_match(buffer, std::regex("[0-9]+\\.[ 0-9][0-9]")));
    // A short buffer is never overrun.
    char tiny[3] = {'x', 'x', 'x'};
    // The size given is one less than the array, so the third byte shows whether anything is
    // written past the limit.
    GetOSVersionString(tiny, 2);
    EXPECT_EQ(tiny[1], '\0');
    EXPECT_EQ(tiny[2], 'x');
}

TEST(SystemTest, SystemTextKeepsItsTerminatorAtAnyLength)
{
    SetSystemText("hello");
    EXPECT_STREQ(GetSystemText(), "hello");
    // Text of exactly the limit is kept whole, so the terminator needs a byte beyond
    // kSystemTextLength. The 3000 characters below are cut to the limit.
    const std::string exact(kSystemTextLength, 'a');
    SetSystemText(exact.c_str());
    EXPECT_EQ(std::string(GetSystemText()), exact);
    const std::string longer(3000, 'b');
    SetSystemText(longer.c_str());
    EXPECT_EQ(std::string(GetSystemText()), std::string(kSystemTextLength, 'b'));
    SetSystemText(nullptr);
    EXPECT_STREQ(GetSystemText(), "");
}

TEST(SystemTest, FoldersFlagsAndCounter)
{
    EXPECT_TRUE(GetSystemPathString2().IsEmpty());
    SetSystemPathString2("/second");
    EXPECT_EQ(GetSystemPathString2(), "/second");
    // Null clears the folder, which also leaves the process-wide value empty for later tests.
    SetSystemPathString2(nullptr);
    EXPECT_TRUE(GetSystemPathString2().IsEmpty());
    SetSettingsFolder("/cfg");
    EXPECT_EQ(GetSettingsFolder(), "/cfg");
    SetSettingsFolder("");
    // The application folder is the file system's.
    SetSystemPathString("/app");
    EXPECT_EQ(GetSystemPathString(), "/app");
    SetSystemPathString("");

    // This requires both flags to be clear on entry, so a test that sets one has to clear it
    // again.
    EXPECT_FALSE(IsAnySystemFlagSet());
    SetSystemFlag(true);
    EXPECT_TRUE(GetSystemFlag());
    EXPECT_TRUE(IsAnySystemFlagSet());
    SetSystemFlag(false);
    SetSystemFlag2(true);
    EXPECT_TRUE(GetSystemFlag2());
    EXPECT_TRUE(IsAnySystemFlagSet());
    SetSystemFlag2(false);
    EXPECT_FALSE(IsAnySystemFlagSet());

    ResetSystemCounter();
    EXPECT_FALSE(IsSystemCounterPositive());
}

TEST(SystemTest, DateTimeStampTakesTheLocalTime)
{
    YDateTimeStamp stamp;
    const std::time_t before = std::time(nullptr);
    stamp.SetToNow();
    const std::time_t after = std::time(nullptr);
    std::tm local{};
    // The tm structure counts years from 1900 and months from 0, while the stamp holds calendar
    // numbers.
    local.tm_year = stamp.year - 1900;
    local.tm_mon = stamp.month - 1;
    local.tm_mday = stamp.day;
    local.tm_hour = stamp.hour;
    local.tm_min = stamp.minute;
    local.tm_sec = stamp.second;
    // A negative value makes mktime work out whether daylight saving time applies.
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    // The stamp is compared in whole seconds and the clocks may differ slightly, so a second is
    // allowed on either side.
    EXPECT_GE(when, before - 1);
    EXPECT_LE(when, after + 1);
    EXPECT_GE(stamp.millisecond, 0);
    EXPECT_LE(stamp.millisecond, 999);
    stamp.Clear();
    EXPECT_EQ(stamp.year, 0);
    EXPECT_EQ(stamp.millisecond, 0);
}

TEST(SystemTest, ClockIsNeverSetFromFieldsThatNameNoTime)
{
    // Only invalid stamps here: a valid one could really set the clock.
    const YDateTimeStamp invalid[] = {
        {},                                // all zero
        {2024, 13, 1, 0, 0, 0, 0},
        {2024, 2, 30, 0, 0, 0, 0},
        {2024, 1, 1, 24, 0, 0, 0},
        {2024, 1, 1, 0, 60, 0, 0},
        {2024, 1, 1, 0, 0, 60, 0},
        {2024, 1, 1, 0, 0, 0, 1000},
        {2024, 1, 1, 0, 0, 0, -1},
    };
    // Apart from the all-zero stamp, each entry has a single field out of range, so every limit is
    // tested by itself.
    for (const YDateTimeStamp& stamp : invalid)
        EXPECT_FALSE(stamp.SetLocalClock()) << stamp.year << "-" << stamp.month << "-" << stamp.day;
}

TEST(SystemTest, ValidStampsNameRealDatesWithLeapYearsCounted)
{
    // Checked without setting the clock. The 29th of February exists only in
    // leap years (every 4th, not every 100th, but every 400th).
    struct Case {
        YDateTimeStamp stamp;
        bool valid;
    };
    // 2100 is divisible by 100 but not by 400, so it has no 29th of February, while 2000 does. The
    // last two rows put the earliest valid day at 1 January 1970.
    const Case cases[] = {
        {{2024, 2, 29, 0, 0, 0, 0}, true},
        {{2023, 2, 29, 0, 0, 0, 0}, false},
        {{2100, 2, 29, 0, 0, 0, 0}, false},
        {{2000, 2, 29, 0, 0, 0, 0}, true},
        {{2023, 4, 31, 0, 0, 0, 0}, false},
        {{2023, 12, 31, 23, 59, 59, 999}, true},
        {{1970, 1, 1, 0, 0, 0, 0}, true},
        {{1969, 12, 31, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.stamp.IsValid(), c.valid) << c.stamp.year << "-" << c.stamp.month << "-" << c.stamp.day;
    YDateTimeStamp now;
    now.SetToNow();
    EXPECT_TRUE(now.IsValid());
}

// --- class-id set --------------------------------------------------------------------

int FakeLookup(const char* name)
{
    if (std::strcmp(name, "YObject") == 0)
        return 1;
    if (std::strcmp(name, "YPlug") == 0)
        return 2;
    // Zero is the answer for an unknown name, and the set drops names that resolve to it.
    return 0;
}

TEST(SystemTest, ClassIdSetHoldsIdsInAscendingOrder)
{
    // The set is shared by the whole process, so it is released first to remove ids left by
    // earlier tests.
    ReleaseClassIdSets();
    EXPECT_EQ(GetClassIdSetCount(), 0);
    EXPECT_EQ(GetClassIdSetEntry(0), 0);
    AddClassIdToSet(7);
    AddClassIdToSet(-1);
    AddClassIdToSet(3);
    EXPECT_EQ(GetClassIdSetCount(), 3);
    // Ids are ordered as signed numbers, so -1 comes before 3 and 7 although it was added second.
    EXPECT_EQ(GetClassIdSetEntry(0), -1);
    EXPECT_EQ(GetClassIdSetEntry(1), 3);
    EXPECT_EQ(GetClassIdSetEntry(2), 7);
    // An index outside the set gives 0 rather than failing.
    EXPECT_EQ(GetClassIdSetEntry(3), 0);
    EXPECT_EQ(GetClassIdSetEntry(-1), 0);
    EXPECT_TRUE(IsClassIdInSet(-1));
    EXPECT_TRUE(IsClassIdInSet(7));
    EXPECT_FALSE(IsClassIdInSet(4));
    ReleaseClassIdSets();
    EXPECT_EQ(GetClassIdSetCount(), 0);
    EXPECT_FALSE(IsClassIdInSet(7));
}

TEST(SystemTest, ClassNamesTurnIntoIdsAtTheNextQuery)
{
    ReleaseClassIdSets();
    SetClassNameLookup(nullptr);
    AddClassNameToSet("YPlug");
    // A null name is ignored and does not count later, when two names have become two ids.
    AddClassNameToSet(nullptr);
    // Without the class registry the name waits.
    EXPECT_FALSE(IsClassIdInSet(2));
    EXPECT_EQ(GetClassIdSetCount(), 0);
    SetClassNameLookup(&FakeLookup);
    AddClassNameToSet("YObject");
    // This query resolves both waiting names, including "YPlug", which was added while there was
    // no lookup.
    EXPECT_TRUE(IsClassIdInSet(2));
    EXPECT_TRUE(IsClassIdInSet(1));
    EXPECT_EQ(GetClassIdSetCount(), 2);
    // An unknown name (id 0, never handed out) is dropped.
    AddClassNameToSet("Unknown");
    // The query makes the set resolve "Unknown". The false answer and the unchanged count show
    // that its 0 was not stored.
    EXPECT_FALSE(IsClassIdInSet(0));
    EXPECT_EQ(GetClassIdSetCount(), 2);
    // The lookup is process-wide, so it is removed again before the test ends.
    SetClassNameLookup(nullptr);
    ReleaseClassIdSets();
}

// --- serial ports: the mode is chosen once per process; each case starts and
// ends with the process-state reset ---------------------------------------------------

// Points the settings and the device listing at a case's folders and puts
// the process-wide values back afterwards.
class PortScope {
public:
    // mSaved is initialised before the body runs, so it holds the settings folder as it was before
    // the reset.
    PortScope(const std::string& settings, const std::string& devices) : mSaved(GetSettingsFolder().GetBuffer())
    {
        // The reset has to come before the first query: a port list kept from an earlier case
        // would be returned instead of one read from these folders.
        EXPECT_TRUE(ResetProcessStateOf("system values"));
        SetSettingsFolder(settings.c_str());
        SetSerialDeviceFolder(devices.c_str());
    }
    ~PortScope()
    {
        // Drops the port list that was read from the case's folders before the old settings folder
        // is put back.
        ResetProcessStateOf("system values");
        SetSettingsFolder(mSaved.c_str());
    }
    // A copy would reset and restore a second time when destroyed.
    PortScope(const PortScope&) = delete;
    PortScope& operator=(const PortScope&) = delete;

private:
    std::string mSaved;
};

// The ports as "count:n,n,n" with -1 for the index past the end.
std::string ListPorts()
{
    const int count = GetSerialPortCount();
    std::string text = std::to_string(count) + ":";
    for (int i = 0; i <= count; ++i)
        text += (i ? "," : "") + std::to_string(GetSerialPortNumber(i));
    return text;
}

// Empty settings text means that no settings file is created at all. The file name starts with the
// host name, so it is built at run time.
void ExpectPorts(const std::string& settingsText, const std::string& expected)
{
    moxtest::TempDir settings;
    moxtest::TempDir devices;
    // Empty ordinary files are enough, since ports are recognised by name. ttyS10 and ttyS2 tell
    // numeric order from text order, and the last four names must be left out.
    for (const char* device : {"ttyS0", "ttyS10", "ttyS2", "ttyUSB1", "ttyACM0", "ttySX", "tty0", "ttys3", "console"})
        WriteAll(devices.File(device), "");
    const std::string file = settings.File(HostName() + ".Application.txt");
    if (!settingsText.empty())
        WriteAll(file, settingsText);
    // Declared last, the scope is destroyed first, while both temporary folders still exist.
    PortScope scope(settings.Path(), devices.Path());
    EXPECT_EQ(ListPorts(), expected);
}

TEST(SerialPortTest, ListModeSortsTheNumbers)
{
    // The devices 0, 2 and 10 play no part once the entry gives a list.
    ExpectPorts("[Serial Ports]\nAvailablePorts = 3,1,4\n", "3:1,3,4,-1");
}

// Numbers are sorted within each kind of device, not overall: 0, 2, 10 come from ttyS, then 1 from
// ttyUSB1 and 0 from ttyACM0. The same number can therefore appear twice.
TEST(SerialPortTest, TestInAnyCaseListsTheDevices)
{
    // ttyS by number, then ttyUSB, then ttyACM; other names are not ports.
    ExpectPorts("[Serial Ports]\nAvailablePorts = test\n", "5:0,2,10,1,0,-1");
}

TEST(SerialPortTest, MissingEntryIsWrittenWithItsDefault)
{
    moxtest::TempDir settings;
    const std::string file = settings.File(HostName() + ".Application.txt");
    {
        PortScope scope(settings.Path(), settings.Path()); // holds no devices
        // No settings file exists yet, so this query uses the default and also writes the entry
        // that is read back below.
        EXPECT_EQ(GetSerialPortCount(), 0);
        EXPECT_EQ(GetSerialPortNumber(0), -1);
    }
    EXPECT_EQ(ReadAll(file),
              "[Serial Ports]\nAvailablePorts = Test ; Available option \"Test\" or list (ex: 1,3,4)\n\n");
}

TEST(SerialPortTest, ListIsReadOnceAndKeptUntilTheReset)
{
    moxtest::TempDir settings;
    const std::string file = settings.File(HostName() + ".Application.txt");
    WriteAll(file, "[Serial Ports]\nAvailablePorts = 2, 9\n");
    PortScope scope(settings.Path(), settings.Path());
    EXPECT_EQ(ListPorts(), "2:2,9,-1");
    // The file changes on disk, but the list from the first query must still be returned.
    WriteAll(file, "[Serial Ports]\nAvailablePorts = 5\n");
    EXPECT_EQ(ListPorts(), "2:2,9,-1");
    EXPECT_TRUE(ResetProcessStateOf("system values"));
    // The settings folder is given again between the reset and the next query, because that query
    // fixes the list until another reset.
    SetSettingsFolder(settings.Path().c_str());
    EXPECT_EQ(ListPorts(), "1:5,-1");
}

} // namespace
