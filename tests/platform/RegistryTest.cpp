/*
 * Drives the registry emulation through its handle-based calls and checks both what they return
 * and what lands in the store, a tab-separated text file for each hive. The two folder tests
 * change the process environment and have to put it back, while the fixture tests work in a folder
 * of their own under mDir. Some tests use only the calls; others first plant a store file, or
 * temporary files beside it, and then make a call that loads or rewrites the store. A handle stays
 * open until it is closed, even when its key is deleted, so the tests close the keys they open.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/Registry.h"
#include "support/EndedProcess.h"
#include "support/FileBytes.h"
#include "support/RegistryStore.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

using moxtest::ReadAll;
using moxtest::WriteAll;

// The whole program works in a private store folder, so that no test, not
// even one that forgets to set its own, touches the user's configuration.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new moxtest::PrivateRegistryStoreEnvironment);

using moxtest::UseProgramRegistryStore;

// Each test works in a store of its own.
class RegistryStore : public moxtest::RegistryStoreTest {
protected:
    // The tests create their keys under kRegCurrentUser, so this is the file their writes end up
    // in. Adding ".tmp." and a process id gives the name of the temporary file that a write goes
    // through.
    std::string StoreFile() const { return mDir.File("HKEY_CURRENT_USER.reg"); }

    // Uses EXPECT because an ASSERT macro only compiles in a function returning void, so after a
    // failure the test runs on with whatever handle came back. The caller owns the handle and has
    // to close it.
    RegKey Create(const char* path, uint32_t* disposition = nullptr, uint32_t access = kRegKeyAllAccess)
    {
        RegKey key = 0;
        EXPECT_EQ(RegCreateKey(kRegCurrentUser, path, "", 0, access, &key, disposition), kRegSuccess) << path;
        return key;
    }
};

// MOX_REGISTRY_ROOT wins over XDG_CONFIG_HOME and is used as it stands, while the XDG folder gets
// "/mox/registry" added: "/cfg" becomes "/cfg/mox/registry", but "/elsewhere" stays "/elsewhere".
// The answer follows the environment at the time of the call, not a value kept from an earlier
// one.
TEST(RegistryStoreFolder, FollowsTheEnvironment)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // The text is copied because setenv may invalidate the pointer from getenv. Later the pointer
    // is only tested for null, which tells an unset variable from an empty one.
    const std::string savedValue = saved ? saved : "";
    unsetenv("MOX_REGISTRY_ROOT");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(RegGetStoreFolder(), "/cfg/mox/registry");
    setenv("MOX_REGISTRY_ROOT", "/elsewhere", 1);
    EXPECT_EQ(RegGetStoreFolder(), "/elsewhere");
    // Later tests share this process's environment, so the root must not stay at "/elsewhere".
    UseProgramRegistryStore();
    if (saved)
        setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// With all three variables unset there is no folder at all. Reading then behaves as if the hive
// were empty, and only a change reports an error.
TEST(RegistryStoreFolder, WithoutAnyFolderReadsEmptyAndRefusesChanges)
{
    const char* home = std::getenv("HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string savedHome = home ? home : "";
    const std::string savedConfig = config ? config : "";
    unsetenv("MOX_REGISTRY_ROOT");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    EXPECT_EQ(RegGetStoreFolder(), "");
    RegKey key = 0;
    // An empty path opens the hive's own key and gives a handle that is closed like any other.
    EXPECT_EQ(RegOpenKey(kRegCurrentUser, "", kRegKeyRead, &key), kRegSuccess);
    RegKeyInfo info;
    EXPECT_EQ(RegQueryInfoKey(key, &info), kRegSuccess);
    EXPECT_EQ(info.subKeyCount, 0u);
    RegCloseKey(key);
    // A change has to reach the disk to count, so the create fails and does not leave a key that
    // lives in memory only.
    EXPECT_EQ(RegCreateKey(kRegCurrentUser, "A", "", 0, kRegKeyAllAccess, &key, nullptr), kRegErrorCantWrite);
    // An empty folder joined with "/" and the file name would point into the root of the file
    // system, so this looks there for a temporary file carrying this process's id.
    EXPECT_FALSE(std::filesystem::exists("/HKEY_CURRENT_USER.reg.tmp." + std::to_string(getpid())));
    if (home)
        setenv("HOME", savedHome.c_str(), 1);
    // A variable that was unset at the start is still unset here and needs no restoring.
    if (config)
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    UseProgramRegistryStore();
}

// A null name, this computer's name and that name after two backslashes all mean the local
// machine. Connecting hands back the predefined hive value itself, so there is nothing to close.
TEST_F(RegistryStore, ConnectsLocallyOnly)
{
    RegKey hive = 0;
    EXPECT_EQ(RegConnect(nullptr, kRegLocalMachine, &hive), kRegSuccess);
    EXPECT_EQ(hive, kRegLocalMachine);
    const std::string local = RegGetComputerName();
    EXPECT_EQ(RegConnect(local.c_str(), kRegUsers, &hive), kRegSuccess);
    EXPECT_EQ(RegConnect(("\\\\" + local).c_str(), kRegUsers, &hive), kRegSuccess);
    EXPECT_EQ(RegConnect("no-such-computer.invalid", kRegLocalMachine, &hive), kRegErrorBadNetPath);
    // The variable still held kRegUsers from the call before, so 0 shows that a failed connect
    // clears it.
    EXPECT_EQ(hive, 0u);
    EXPECT_EQ(RegConnect(nullptr, 12345, &hive), kRegErrorInvalidHandle);
    EXPECT_STREQ(RegGetHiveName(kRegCurrentConfig), "HKEY_CURRENT_CONFIG");
    EXPECT_STREQ(RegGetHiveName(77), "Unknown");
}

// One call creates all three levels, so a caller need not create "Software" and "Maker" first.
TEST_F(RegistryStore, CreatesKeysWithIntermediatesAndReportsDisposition)
{
    uint32_t disposition = 0;
    RegKey key = Create("Software\\Maker\\Plugins", &disposition);
    EXPECT_EQ(disposition, kRegCreatedNewKey);
    EXPECT_EQ(RegCloseKey(key), kRegSuccess);
    // The first close ends the handle's life, so using it again is reported as an error and not
    // ignored.
    EXPECT_EQ(RegCloseKey(key), kRegErrorInvalidHandle);

    key = Create("SOFTWARE\\maker\\plugins", &disposition); // names ignore case
    EXPECT_EQ(disposition, kRegOpenedExistingKey);
    RegCloseKey(key);

    RegKey opened = 0;
    EXPECT_EQ(RegOpenKey(kRegCurrentUser, "software\\MAKER", kRegKeyRead, &opened), kRegSuccess);
    std::string name;
    EXPECT_EQ(RegEnumKey(opened, 0, &name), kRegSuccess);
    EXPECT_EQ(name, "Plugins"); // case as created
    // Indexes start at 0, and the first one past the end gives this code, which is what ends a
    // caller's enumeration loop.
    EXPECT_EQ(RegEnumKey(opened, 1, &name), kRegErrorNoMoreItems);
    RegCloseKey(opened);

    EXPECT_EQ(RegOpenKey(kRegCurrentUser, "Software\\Missing", kRegKeyRead, &opened), kRegErrorFileNotFound);
    // A failed open overwrites the old handle value with 0, so a closed handle is not left behind
    // to be used by mistake.
    EXPECT_EQ(opened, 0u);
}

TEST_F(RegistryStore, RefusesMalformedPaths)
{
    // Misplaced separators, which would make an empty component, are a bad path name. A null path
    // is a bad parameter, as are the depth and length limits tested below.
    struct Case {
        const char* path;
        uint32_t error;
    } cases[] = {
        {"\\Leading", kRegErrorBadPathName},
        {"Double\\\\Separator", kRegErrorBadPathName},
        {nullptr, kRegErrorInvalidParameter},
    };
    // Starts with one component and adds kRegMaxKeyDepth more, so the path is exactly one level
    // too deep. With a limit of 3 it would be k\k\k\k.
    std::string deep = "k";
    for (int i = 1; i <= kRegMaxKeyDepth; ++i)
        deep += "\\k";
    RegKey tooDeep = 0;
    EXPECT_EQ(RegCreateKey(kRegCurrentUser, deep.c_str(), "", 0, kRegKeyAllAccess, &tooDeep, nullptr),
              kRegErrorInvalidParameter);
    for (const Case& c : cases) {
        RegKey key = 0;
        EXPECT_EQ(RegCreateKey(kRegCurrentUser, c.path, "", 0, kRegKeyAllAccess, &key, nullptr), c.error)
            << (c.path ? c.path : "null");
    }
    const std::string longName(kRegMaxKeyNameLength + 1, 'x');
    RegKey key = 0;
    EXPECT_EQ(RegCreateKey(kRegCurrentUser, longName.c_str(), "", 0, kRegKeyAllAccess, &key, nullptr),
              kRegErrorInvalidParameter);
    // The path is fine here; the parent is neither a hive nor an open key.
    EXPECT_EQ(RegCreateKey(12345, "A", "", 0, kRegKeyAllAccess, &key, nullptr), kRegErrorInvalidHandle);
}

// The longest lengths are taken over the direct sub keys and values. Names are counted without a
// terminating zero: "Another" gives 7, "LongerClass" 11 and "LongName" 8. Data is counted in bytes
// as passed in, so nine letters and their zero give 10.
TEST_F(RegistryStore, ReportsKeyInformation)
{
    RegKey parent = 0;
    ASSERT_EQ(RegCreateKey(kRegCurrentUser, "Root", "RootClass", 0, kRegKeyAllAccess, &parent, nullptr),
              kRegSuccess);
    RegKey child = 0;
    RegCreateKey(parent, "Child", "LongerClass", 0, kRegKeyAllAccess, &child, nullptr);
    RegCloseKey(child);
    RegCreateKey(parent, "Another", "", 0, kRegKeyAllAccess, &child, nullptr);
    RegCloseKey(child);
    const uint32_t number = 7;
    RegSetValue(parent, "n", kRegDword, &number, 4);
    RegSetValue(parent, "LongName", kRegString, "abcdefghi", 10);

    RegKeyInfo info;
    ASSERT_EQ(RegQueryInfoKey(parent, &info), kRegSuccess);
    EXPECT_EQ(info.className, "RootClass");
    EXPECT_EQ(info.subKeyCount, 2u);
    EXPECT_EQ(info.longestSubKeyName, 7u);
    EXPECT_EQ(info.longestClassName, 11u);
    EXPECT_EQ(info.valueCount, 2u);
    EXPECT_EQ(info.longestValueName, 8u);
    EXPECT_EQ(info.longestValueData, 10u);
    // The number is the count of 100 nanosecond steps from 1601 to 1970, so key times use the
    // Windows file time scale. A time in Unix seconds would fall far below it.
    EXPECT_GT(info.lastWriteTime, INT64_C(116444736000000000)); // after 1970

    // Sub keys enumerate in name order, values in the order first written.
    std::string name;
    // "Another" was created after "Child" but comes first, which only name order explains.
    RegEnumKey(parent, 0, &name);
    EXPECT_EQ(name, "Another");
    uint32_t type = 0;
    std::string data;
    ASSERT_EQ(RegEnumValue(parent, 0, &name, &type, &data), kRegSuccess);
    // In name order "LongName" would come before "n"; "n" is first because it was written first.
    EXPECT_EQ(name, "n");
    EXPECT_EQ(type, kRegDword);
    // The value 7 comes back as its four raw bytes, lowest first. The explicit length is needed
    // because the text would otherwise end at the first zero byte.
    EXPECT_EQ(data, std::string("\x07\0\0\0", 4));
    EXPECT_EQ(RegEnumValue(parent, 2, &name, &type, &data), kRegErrorNoMoreItems);
    RegCloseKey(parent);
}

// The size argument works both ways: on entry it is the room in the buffer, on return the size of
// the data.
TEST_F(RegistryStore, QueriesValuesWithWindowsSizeRules)
{
    RegKey key = Create("Values");
    ASSERT_EQ(RegSetValue(key, "text", kRegString, "hello", 6), kRegSuccess);
    uint32_t type = 0, size = 0;
    // A null buffer asks only for type and size and counts as success. The upper case name shows
    // that value names ignore case too.
    EXPECT_EQ(RegQueryValue(key, "TEXT", &type, nullptr, &size), kRegSuccess);
    EXPECT_EQ(type, kRegString);
    EXPECT_EQ(size, 6u);
    char small[3];
    size = sizeof small;
    // Three bytes cannot hold six, so the call fails but still reports 6, and a caller can make a
    // larger buffer and ask again.
    EXPECT_EQ(RegQueryValue(key, "text", &type, small, &size), kRegErrorMoreData);
    EXPECT_EQ(size, 6u);
    char buffer[16];
    // The failed call left 6 in size, so it is set again to the room really available.
    size = sizeof buffer;
    EXPECT_EQ(RegQueryValue(key, "text", &type, buffer, &size), kRegSuccess);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(RegQueryValue(key, "absent", &type, buffer, &size), kRegErrorFileNotFound);

    EXPECT_EQ(RegDeleteValue(key, "text"), kRegSuccess);
    EXPECT_EQ(RegDeleteValue(key, "text"), kRegErrorFileNotFound);
    RegCloseKey(key);
}

TEST_F(RegistryStore, HonoursAccessAndDeletedKeys)
{
    RegKey writable = Create("Guarded\\Inner");
    RegCloseKey(writable);
    RegKey readOnly = 0;
    ASSERT_EQ(RegOpenKey(kRegCurrentUser, "Guarded", kRegKeyRead, &readOnly), kRegSuccess);
    // Rights belong to the handle, not the key: this one was opened with kRegKeyRead, so writing
    // through it is refused.
    EXPECT_EQ(RegSetValue(readOnly, "x", kRegDword, "\0\0\0\0", 4), kRegErrorAccessDenied);

    // Deleting does not take sub keys along, so a tree has to be removed from the bottom up.
    EXPECT_EQ(RegDeleteKey(kRegCurrentUser, "Guarded"), kRegErrorAccessDenied); // has a sub key
    RegKey inner = 0;
    // Opened before the delete, so that a handle to a key that no longer exists can be tried out.
    ASSERT_EQ(RegOpenKey(kRegCurrentUser, "Guarded\\Inner", kRegKeyAllAccess, &inner), kRegSuccess);
    EXPECT_EQ(RegDeleteKey(kRegCurrentUser, "Guarded\\Inner"), kRegSuccess);
    RegKeyInfo info;
    // The handle is still known but its key is gone, hence this code and not
    // kRegErrorInvalidHandle. It still has to be closed.
    EXPECT_EQ(RegQueryInfoKey(inner, &info), kRegErrorKeyDeleted);
    EXPECT_EQ(RegSetValue(inner, "x", kRegDword, "\0\0\0\0", 4), kRegErrorKeyDeleted);
    RegCloseKey(inner);
    RegCloseKey(readOnly);
}

// After a header with the format version, a K line holds path, class and time, and a V line holds
// name, type and data in hex. Tabs and line ends separate fields and lines, so inside a name they
// are written as % and two hex digits, and so is % itself.
TEST_F(RegistryStore, WritesTheDocumentedTextFormat)
{
    RegKey key = Create("Soft\tware");
    const uint32_t value = 42;
    RegSetValue(key, "yShowUI", kRegDword, &value, 4);
    RegSetValue(key, "100%\nsure", kRegString, "a\tb", 4);
    RegCloseKey(key);

    const std::string text = ReadAll(StoreFile());
    EXPECT_EQ(text.compare(0, 15, "MOX-REGISTRY\t1\n"), 0);
    EXPECT_NE(text.find("\nK\t\t\t"), std::string::npos); // the hive's own key
    EXPECT_NE(text.find("\nK\tSoft%09ware\t\t"), std::string::npos);
    // 42 is 2A in hex, stored lowest byte first and padded to four bytes.
    EXPECT_NE(text.find("\nV\tyShowUI\t4\t2A000000\n"), std::string::npos);
    // In the name, % becomes %25 and the line end %0A. The data is 61 for "a", 09 for the tab, 62
    // for "b" and 00 for the terminating zero, which the length of 4 included.
    EXPECT_NE(text.find("\nV\t100%25%0Asure\t1\t61096200\n"), std::string::npos);

    // Read back through a fresh load.
    RegKey again = 0;
    ASSERT_EQ(RegOpenKey(kRegCurrentUser, "Soft\tware", kRegKeyRead, &again), kRegSuccess);
    char buffer[8];
    uint32_t size = sizeof buffer;
    // Names are compared after decoding and without regard to case. The type may be null when the
    // caller does not want it.
    EXPECT_EQ(RegQueryValue(again, "100%\nSURE", nullptr, buffer, &size), kRegSuccess);
    EXPECT_STREQ(buffer, "a\tb");
    RegCloseKey(again);
}

TEST_F(RegistryStore, CorruptStoreReadsAsEmptyAndIsKeptAside)
{
    // The length 16 keeps the zero bytes and takes in the literal's own terminating zero. The
    // literal is split after \x7f because the "E" would otherwise be read as another hex digit.
    WriteAll(StoreFile(), std::string("\x7f" "ELF garbage\0\0\xff", 16));
    RegKey key = 0;
    // An unreadable store is no error to a reader; the key is simply not found, as in an empty
    // hive.
    EXPECT_EQ(RegOpenKey(kRegCurrentUser, "Anything", kRegKeyRead, &key), kRegErrorFileNotFound);
    RegKeyInfo info;
    EXPECT_EQ(RegQueryInfoKey(kRegCurrentUser, &info), kRegSuccess);
    EXPECT_EQ(info.subKeyCount, 0u);

    key = Create("Fresh");
    RegCloseKey(key);
    // The first write after the damage starts a fresh store, and a file with this ending then
    // stands beside it.
    EXPECT_TRUE(std::filesystem::exists(StoreFile() + ".corrupt"));
    EXPECT_EQ(ReadAll(StoreFile()).compare(0, 13, "MOX-REGISTRY\t"), 0);
}

TEST_F(RegistryStore, DamagedLinesAreSkipped)
{
    // A bad line costs only itself, and its neighbours still load. A value belongs to the key line
    // before it, and when that line is refused its values are dropped. A key needs its parent
    // listed earlier, which is why "A", "a\B" and "A\B\C" come in that order.
    WriteAll(StoreFile(),
             "MOX-REGISTRY\t1\n"
             "V\torphan\t4\t01000000\n"         // before any key
             "K\tGood\t\t5\n"
             "V\tvalue\t4\t07000000\n"
             "V\tbadhex\t4\t0G\n"
             "V\toddhex\t4\t012\n"
             "V\tbad%zzescape\t1\t00\n"
             "V\ttoo\tmany\tfields\there\n"
             "K\tNo\\\\Empty\t\t1\n"            // empty component
             "V\tlost\t4\t01000000\n"           // belongs to the refused key
             "K\tDeep\\Er\tclass\tnotanumber\n"
             "K\tA\t\t1\n"
             "K\tOrphan\\Child\t\t2\n"          // its parent was never listed
             "V\tlost\t4\t01000000\n"
             "K\ta\\B\t\t2\r\n"                // CR LF tolerated
             "K\tA\\B\\C\t\t3\r\n"
             "V\tz\t1\t7A00");                  // no final newline
    RegKey key = 0;
    ASSERT_EQ(RegOpenKey(kRegCurrentUser, "Good", kRegKeyRead, &key), kRegSuccess);
    RegKeyInfo info;
    RegQueryInfoKey(key, &info);
    // Of the value lines after "Good" only "value" is well formed. The count of 1 also shows that
    // "lost", which follows a refused key, did not fall back to the last good one.
    EXPECT_EQ(info.valueCount, 1u);
    EXPECT_EQ(info.lastWriteTime, 5);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKey(kRegCurrentUser, "Deep\\Er", kRegKeyRead, &key), kRegErrorFileNotFound);
    // The file lists this key as "a\B" under a parent written "A", so parents are matched without
    // regard to case.
    ASSERT_EQ(RegOpenKey(kRegCurrentUser, "A\\B", kRegKeyRead, &key), kRegSuccess);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKey(kRegCurrentUser, "Orphan\\Child", kRegKeyRead, &key), kRegErrorFileNotFound);
    // Loading does not make up a missing parent, unlike RegCreateKey, which creates the levels in
    // between.
    EXPECT_EQ(RegOpenKey(kRegCurrentUser, "Orphan", kRegKeyRead, &key), kRegErrorFileNotFound);
    ASSERT_EQ(RegOpenKey(kRegCurrentUser, "A\\B\\C", kRegKeyRead, &key), kRegSuccess);
    char buffer[4];
    uint32_t size = sizeof buffer;
    // The last line counts without a line end: 7A00 gives "z" and its zero, two bytes in a buffer
    // of four.
    EXPECT_EQ(RegQueryValue(key, "z", nullptr, buffer, &size), kRegSuccess);
    EXPECT_STREQ(buffer, "z");
    RegCloseKey(key);
    EXPECT_EQ(RegQueryInfoKey(kRegCurrentUser, &info), kRegSuccess);
    EXPECT_EQ(info.valueCount, 0u); // the orphan value went nowhere
}

// A hostile store: one huge line of key components, many values of one key
// spread over repeated key lines, numbers out of range and zero bytes. It
// must load quickly, without the huge key, and keep what is well formed.
TEST_F(RegistryStore, HostileStoreLoadsInLinearTime)
{
    // A single key path of 200001 components, "Huge" and 200000 times "x".
    std::string text = "MOX-REGISTRY\t1\nK\tHuge";
    for (int i = 0; i < 200000; ++i)
        text += "\\x";
    text += "\t\t1\n";
    text += "K\tNames\t\t1\n";
    // Naming a key again has to go on filling the same key. If each repeat started it afresh, only
    // the last value would be left of the 5000.
    for (int i = 0; i < 5000; ++i) {
        text += "K\tNames\t\t1\nV\tv" + std::to_string(i) + "\t4\t01000000\n";
        text += "V\tV" + std::to_string(i) + "\t4\t02000000\n"; // same name, other case: replaces
    }
    text += "K\tBig\t\t99999999999999999999999\n";           // time out of range
    text += "K\tTyped\t\t1\n";
    // One more than the largest 32-bit number; cut to 32 bits it would pass as type 0.
    text += "V\tt\t4294967296\t00\n";                         // type out of range
    text += "V\tnul%00name\t4\t01000000\n";                   // zero byte in a name
    // Kept as an array so that sizeof counts past the zero byte inside the name, where appending a
    // plain C string would stop. The 1 taken off is the terminating zero.
    const char rawValue[] = "V\traw\0zero\t4\t01000000\n";
    text.append(rawValue, sizeof rawValue - 1);
    text += "K\tNul%00Key\t\t1\n";
    const char rawKey[] = "K\tRaw\0Key\t\t1\n";
    text.append(rawKey, sizeof rawKey - 1);
    // Well formed, but it follows a refused key line and so must vanish with it and not join
    // "Typed".
    text += "V\tok\t1\t00\n";
    WriteAll(StoreFile(), text);

    // Started after the file is written, so that only the loading is timed.
    const auto started = std::chrono::steady_clock::now();
    RegKey key = 0;
    ASSERT_EQ(RegOpenKey(kRegCurrentUser, "Names", kRegKeyRead, &key), kRegSuccess);
    RegKeyInfo info;
    ASSERT_EQ(RegQueryInfoKey(key, &info), kRegSuccess);
    EXPECT_EQ(info.valueCount, 5000u);
    uint32_t value = 0, size = 4;
    EXPECT_EQ(RegQueryValue(key, "v4999", nullptr, &value, &size), kRegSuccess);
    // The later line "V4999" replaced the data 1 of "v4999" with 2 and added no second value.
    EXPECT_EQ(value, 2u);
    RegCloseKey(key);
    // Three loads of the store; a search per value or a copy of the path per
    // component would take minutes.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));

    EXPECT_EQ(RegOpenKey(kRegCurrentUser, "Huge", kRegKeyRead, &key), kRegErrorFileNotFound);
    EXPECT_EQ(RegOpenKey(kRegCurrentUser, "Big", kRegKeyRead, &key), kRegErrorFileNotFound);
    // A name cut off at its zero byte would show up as "Nul", or as "Raw" below.
    EXPECT_EQ(RegOpenKey(kRegCurrentUser, "Nul", kRegKeyRead, &key), kRegErrorFileNotFound);
    EXPECT_EQ(RegOpenKey(kRegCurrentUser, "Raw", kRegKeyRead, &key), kRegErrorFileNotFound);
    ASSERT_EQ(RegOpenKey(kRegCurrentUser, "Typed", kRegKeyRead, &key), kRegSuccess);
    ASSERT_EQ(RegQueryInfoKey(key, &info), kRegSuccess);
    // Neither the bad type, the two names with a zero byte nor the value after the refused key
    // counts, though "Typed" itself stays.
    EXPECT_EQ(info.valueCount, 0u);
    RegCloseKey(key);
}

// A link planted where the temporary file goes must not lead the write
// into another file.
TEST_F(RegistryStore, WriteDoesNotFollowAPlantedLink)
{
    const std::string victim = mDir.File("victim.txt");
    WriteAll(victim, "precious");
    // The temporary name is made of the store's name and this process's id, so the test can put a
    // link exactly where the write will go.
    std::filesystem::create_symlink(victim, StoreFile() + ".tmp." + std::to_string(getpid()));
    RegKey key = Create("Linked");
    RegCloseKey(key);
    EXPECT_EQ(ReadAll(victim), "precious");
    // The obstacle must not stop the write either: the new key still reaches the store.
    EXPECT_NE(ReadAll(StoreFile()).find("\nK\tLinked\t"), std::string::npos);
}

TEST_F(RegistryStore, WriteRemovesTemporariesOfEndedWritersOnly)
{
    const std::string victim = mDir.File("victim.txt");
    WriteAll(victim, "precious");
    // A temporary file carries its writer's process id. Once that process has ended nobody will
    // rename the file, so the next write may remove it.
    const std::string dead = std::to_string(EndedProcess());
    const std::string stale = StoreFile() + ".tmp." + dead;
    // The parent process is still running during the test, so its id stands for a writer at work.
    const std::string live = StoreFile() + ".tmp." + std::to_string(getppid());
    const std::string link = StoreFile() + ".tmp." + std::to_string(EndedProcess());
    const std::string otherHive = mDir.File("HKEY_LOCAL_MACHINE.reg.tmp.") + dead;
    const std::string notANumber = StoreFile() + ".tmp.1x";
    for (const std::string& path : {stale, live, otherHive, notANumber})
        WriteAll(path, "half a store");
    std::filesystem::create_symlink(victim, link);

    // Creating a key writes the store, and that write is what sweeps up the leftovers.
    RegKey key = Create("Swept");
    RegCloseKey(key);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(live));       // its writer may still rename it
    EXPECT_TRUE(std::filesystem::is_symlink(link));   // links are left alone
    EXPECT_EQ(ReadAll(victim), "precious");
    EXPECT_TRUE(std::filesystem::exists(otherHive));  // another hive's lock guards it
    EXPECT_TRUE(std::filesystem::exists(notANumber));
    EXPECT_NE(ReadAll(StoreFile()).find("\nK\tSwept\t"), std::string::npos);
}

TEST_F(RegistryStore, WriteLeavesAloneWhatNoEndedWriterOfThisUserMade)
{
    const std::string dead = std::to_string(EndedProcess());
    // Not a name a writer makes, though it reads as the same number.
    const std::string leadingZero = StoreFile() + ".tmp.0" + dead;
    WriteAll(leadingZero, "not a temporary");
    // Not a regular file.
    const std::string folder = StoreFile() + ".tmp." + std::to_string(EndedProcess());
    std::filesystem::create_directory(folder);
    // Another user's file: only checked where this process may give it away.
    const std::string foreign = StoreFile() + ".tmp." + std::to_string(EndedProcess());
    WriteAll(foreign, "someone else's");
    // Giving a file away normally needs special rights. Without them it still belongs to this user
    // and may rightly be swept, so the check below depends on this result.
    const bool gaveAway = chown(foreign.c_str(), geteuid() + 4242, getegid()) == 0;

    RegKey key = Create("Kept");
    RegCloseKey(key);
    EXPECT_TRUE(std::filesystem::exists(leadingZero));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    if (gaveAway) {
        EXPECT_TRUE(std::filesystem::exists(foreign));
    }
    EXPECT_NE(ReadAll(StoreFile()).find("\nK\tKept\t"), std::string::npos);
}

TEST_F(RegistryStore, FailedWriteKeepsThePreviousStore)
{
    RegKey key = Create("Keep");
    const uint32_t one = 1, two = 2;
    ASSERT_EQ(RegSetValue(key, "v", kRegDword, &one, 4), kRegSuccess);
    const std::string before = ReadAll(StoreFile());

    // A folder where the temporary file would go makes the write fail.
    std::string pid;
    // The first field of this Linux file is the process's own id, the same number the writer puts
    // in its temporary name.
    std::ifstream("/proc/self/stat") >> pid;
    std::filesystem::create_directory(StoreFile() + ".tmp." + pid);
    EXPECT_EQ(RegSetValue(key, "v", kRegDword, &two, 4), kRegErrorCantWrite);
    // New content goes to the temporary file first and replaces the store only on success, so a
    // failure leaves the old bytes as they were.
    EXPECT_EQ(ReadAll(StoreFile()), before);
    uint32_t read = 0, size = 4;
    EXPECT_EQ(RegQueryValue(key, "v", nullptr, &read, &size), kRegSuccess);
    // The refused 2 must not linger in memory either; a reader sees what the file holds.
    EXPECT_EQ(read, 1u);
    RegCloseKey(key);
}

} // namespace
