/*
 * Exercises YRegistry on a private store: connect to a hive, create or open a key below it, then
 * write, read and enumerate that key's values, with failures checked through GetLastError. The
 * last two tests form a pair. ValuesSurviveANewProcess writes values, closes the registry and
 * starts this same program again, filtered to the child test, which reads them back from the
 * store. The child's exit status carries the result to the parent.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kernel/YRegistry.h"
#include "support/RegistryStore.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

// Shared by the parent and the child test, so both sides must keep using the same path.
const char kPluginKey[] = "SOFTWARE\\Maker\\Plugins\\Settings";

// The whole program works in a private store folder (the child process of
// ValuesSurviveANewProcess inherits its parent's), so that no test touches
// the user's configuration.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new moxtest::PrivateRegistryStoreEnvironment);

class YRegistryStore : public moxtest::RegistryStoreTest {};

TEST_F(YRegistryStore, ConnectsToTheCurrentUserHiveOnlyLocally)
{
    YRegistry registry;
    ASSERT_TRUE(registry.Connect(kRegCurrentUser));
    EXPECT_EQ(registry.GetLastError(), 0u);
    EXPECT_EQ(registry.GetHive(), kRegCurrentUser);
    EXPECT_EQ(std::string(registry.GetHiveName().Buffer()), "HKEY_CURRENT_USER");
    EXPECT_EQ(std::string(registry.GetMachineName().Buffer()), RegGetComputerName());

    YRegistry remote;
    // Naming a machine fails with 6 for these two hives, and for the classes hive even when the
    // name is this computer's own.
    EXPECT_FALSE(remote.Connect(kRegCurrentUser, "other"));
    EXPECT_EQ(remote.GetLastError(), 6u);
    EXPECT_FALSE(remote.Connect(kRegClassesRoot, RegGetComputerName().c_str()));
    EXPECT_EQ(remote.GetLastError(), 6u);
    // A refused connect leaves the object with no hive and no hive name.
    EXPECT_EQ(remote.GetHive(), 0u);
    EXPECT_TRUE(remote.GetHiveName().IsEmpty());

    // The local machine hive does take a machine name: an unknown one gives the network path
    // error, this computer's own connects.
    EXPECT_FALSE(remote.Connect(kRegLocalMachine, "no-such-computer.invalid"));
    EXPECT_EQ(remote.GetLastError(), kRegErrorBadNetPath);
    ASSERT_TRUE(remote.Connect(kRegLocalMachine, RegGetComputerName().c_str()));
    EXPECT_EQ(std::string(remote.GetHiveName().Buffer()), "HKEY_LOCAL_MACHINE");
}

TEST_F(YRegistryStore, WritesAndReadsTypedValues)
{
    YRegistry registry;
    ASSERT_TRUE(registry.Connect(kRegCurrentUser));
    uint32_t disposition = 0;
    ASSERT_TRUE(registry.CreateKey(kPluginKey, nullptr, 0, kRegKeyAllAccess, nullptr, &disposition));
    // ValuesSurviveANewProcess creates the same key, so this holds only if the store starts
    // without another test's keys.
    EXPECT_EQ(disposition, kRegCreatedNewKey);
    EXPECT_EQ(std::string(registry.GetKeyPath().Buffer()), kPluginKey);

    EXPECT_TRUE(registry.WriteDword("yShowUI", 1));
    // The largest 32-bit value must come back unsigned, with no bit lost.
    EXPECT_TRUE(registry.WriteDword("unsigned", 0xFFFFFFFFu));
    EXPECT_TRUE(registry.WriteString("yMoxLoad", "/scenes/shot 1.mox"));
    EXPECT_TRUE(registry.WriteStringValue("yLWOPath", "/objects/"));

    uint32_t number = 0;
    EXPECT_TRUE(registry.ReadDword("yShowUI", &number));
    EXPECT_EQ(number, 1u);
    EXPECT_TRUE(registry.ReadDword("unsigned", &number));
    EXPECT_EQ(number, 0xFFFFFFFFu);
    YString text;
    EXPECT_TRUE(registry.ReadString("yMoxLoad", text));
    EXPECT_EQ(std::string(text.Buffer()), "/scenes/shot 1.mox");

    // The string is stored with its terminating zero.
    uint32_t type = 0, size = 0;
    // With a null data pointer the call reports just the type and the size in bytes.
    EXPECT_TRUE(registry.ReadValue("yLWOPath", &type, nullptr, &size));
    EXPECT_EQ(type, kRegString);
    // "/objects/" has 9 characters, and the terminating zero makes 10.
    EXPECT_EQ(size, 10u);

    // A value of the wrong type fails and leaves the output alone.
    number = 99;
    EXPECT_FALSE(registry.ReadDword("yMoxLoad", &number));
    EXPECT_EQ(registry.GetLastError(), kRegErrorUnsupportedType);
    EXPECT_EQ(number, 99u);
    // Unlike ReadDword, ReadString empties its output when it fails, so a caller's earlier text or
    // default does not survive.
    text = "stale";
    EXPECT_FALSE(registry.ReadString("yShowUI", text));
    EXPECT_TRUE(text.IsEmpty());

    // Texts longer than the first read buffer come back whole.
    const std::string longText(5000, 'q');
    EXPECT_TRUE(registry.WriteString("long", longText.c_str()));
    EXPECT_TRUE(registry.ReadString("long", text));
    EXPECT_EQ(text.GetLen(), 5000);

    YString name;
    EXPECT_TRUE(registry.EnumValue(0, name, &type));
    EXPECT_EQ(std::string(name.Buffer()), "yShowUI");
    // The key holds five values by now, at indexes 0 to 4, so 5 is the first index past the end.
    EXPECT_FALSE(registry.EnumValue(5, name));
    EXPECT_EQ(registry.GetLastError(), kRegErrorNoMoreItems);
}

TEST_F(YRegistryStore, ReportsTheErrorCases)
{
    YRegistry registry;
    ASSERT_TRUE(registry.Connect(kRegCurrentUser));
    ASSERT_TRUE(registry.CreateKey("Errors"));

    // A missing string fails and leaves the string empty.
    YString text("previous");
    EXPECT_FALSE(registry.ReadString("absent", text));
    EXPECT_EQ(registry.GetLastError(), kRegErrorFileNotFound);
    EXPECT_TRUE(text.IsEmpty());

    // Null names and data fail with 87 before anything is written.
    EXPECT_FALSE(registry.WriteDword(nullptr, 5));
    EXPECT_EQ(registry.GetLastError(), 87u);
    EXPECT_FALSE(registry.WriteString("name", nullptr));
    EXPECT_EQ(registry.GetLastError(), 87u);
    EXPECT_FALSE(registry.WriteValue("name", kRegBinary, nullptr, 0));
    EXPECT_EQ(registry.GetLastError(), 87u);
    uint32_t size = 0;
    EXPECT_FALSE(registry.ReadValue(nullptr, nullptr, nullptr, &size));
    EXPECT_EQ(registry.GetLastError(), 87u);
    EXPECT_FALSE(registry.CreateKey(nullptr));
    EXPECT_EQ(registry.GetLastError(), 87u);
    ASSERT_TRUE(registry.OpenKey("Errors"));
    // A count of 0 shows that none of the rejected writes above left a value behind.
    EXPECT_EQ(registry.GetValueCount(), 0u);

    // A failed open leaves no sub key open.
    EXPECT_FALSE(registry.OpenKey("Nowhere"));
    EXPECT_EQ(registry.GetLastError(), kRegErrorFileNotFound);
    EXPECT_EQ(registry.GetSubKey(), 0u);
    // The hive is still connected, but a value needs an open sub key to go into.
    EXPECT_FALSE(registry.WriteDword("x", 1));
    EXPECT_EQ(registry.GetLastError(), kRegErrorInvalidHandle);

    // Nothing connected: every call fails with an invalid handle.
    YRegistry unconnected;
    EXPECT_FALSE(unconnected.CreateKey("A"));
    EXPECT_EQ(unconnected.GetLastError(), kRegErrorInvalidHandle);
    EXPECT_FALSE(unconnected.Close());
}

TEST_F(YRegistryStore, OpeningASecondKeyClosesTheFirst)
{
    YRegistry registry;
    ASSERT_TRUE(registry.Connect(kRegCurrentUser));
    // Creating the nested path also creates "First", which is opened by itself below.
    ASSERT_TRUE(registry.CreateKey("First\\Sub", "FirstClass"));
    ASSERT_TRUE(registry.WriteDword("a", 1));
    ASSERT_TRUE(registry.CreateKey("Second"));

    ASSERT_TRUE(registry.OpenKey("First"));
    // Keeps the raw handle so that it can be tested after the next OpenKey has replaced it.
    const RegKey first = registry.GetSubKey();
    EXPECT_EQ(registry.GetSubKeyCount(), 1u);
    // "Sub" counts as 3: name lengths leave out the terminating zero.
    EXPECT_EQ(registry.GetLongestSubKeyName(), 3u);
    ASSERT_TRUE(registry.OpenKey("First\\Sub", kRegKeyAllAccess));
    EXPECT_EQ(std::string(registry.GetClassName().Buffer()), "FirstClass");
    EXPECT_EQ(registry.GetValueCount(), 1u);
    // The only value is the DWORD "a", which takes 4 bytes.
    EXPECT_EQ(registry.GetLongestValueData(), 4u);
    EXPECT_EQ(RegCloseKey(first), kRegErrorInvalidHandle); // already closed

    uint32_t disposition = 0;
    ASSERT_TRUE(registry.CreateKey("Second", nullptr, 0, kRegKeyAllAccess, nullptr, &disposition));
    EXPECT_EQ(disposition, kRegOpenedExistingKey);
    YString name;
    ASSERT_TRUE(registry.Connect(kRegCurrentUser));
    // An empty path opens the hive itself, so EnumKey lists the top-level keys: "First" at 0,
    // "Second" at 1.
    ASSERT_TRUE(registry.OpenKey("", kRegKeyRead));
    EXPECT_TRUE(registry.EnumKey(1, name));
    EXPECT_EQ(std::string(name.Buffer()), "Second");

    EXPECT_TRUE(registry.Close());
    EXPECT_EQ(registry.GetHive(), 0u);
    EXPECT_EQ(registry.GetSubKey(), 0u);
    EXPECT_TRUE(registry.GetKeyPath().IsEmpty());
    EXPECT_EQ(registry.GetSubKeyCount(), 0u);
}

// The second half of ValuesSurviveANewProcess: runs only inside the child
// process that test starts.
TEST(YRegistryChildProcess, ReadsWhatTheParentWrote)
{
    // The parent's command line sets MOX_REGISTRY_CHILD; in an ordinary run it is absent and the
    // test skips, as nobody has written the values yet.
    if (!std::getenv("MOX_REGISTRY_CHILD") || !std::getenv("MOX_REGISTRY_ROOT"))
        GTEST_SKIP() << "runs only as the child of ValuesSurviveANewProcess";
    YRegistry registry;
    ASSERT_TRUE(registry.Connect(kRegCurrentUser));
    ASSERT_TRUE(registry.OpenKey(kPluginKey));
    EXPECT_EQ(registry.GetValueCount(), 3u);
    uint32_t showUi = 0;
    ASSERT_TRUE(registry.ReadDword("yShowUI", &showUi));
    EXPECT_EQ(showUi, 0u);
    YString file;
    ASSERT_TRUE(registry.ReadString("yMoxLoad", file));
    // The bytes c3 a9 are a UTF-8 accented letter and must return unchanged. A hex escape runs on
    // through following hex digits, so it matters that "t" and "." come next.
    EXPECT_EQ(std::string(file.Buffer()), "/home/user/scene \xc3\xa9t\xc3\xa9.mox");
    YString folder;
    ASSERT_TRUE(registry.ReadString("yLWOPath", folder));
    EXPECT_EQ(std::string(folder.Buffer()), "/home/user/objects/");
}

TEST_F(YRegistryStore, ValuesSurviveANewProcess)
{
    {
        YRegistry registry;
        ASSERT_TRUE(registry.Connect(kRegCurrentUser));
        ASSERT_TRUE(registry.CreateKey(kPluginKey));
        ASSERT_TRUE(registry.WriteDword("yShowUI", 0));
        ASSERT_TRUE(registry.WriteString("yMoxLoad", "/home/user/scene \xc3\xa9t\xc3\xa9.mox"));
        ASSERT_TRUE(registry.WriteString("yLWOPath", "/home/user/objects/"));
        // Closed before the child starts, so the child depends on what reached the store and not
        // on this object.
        ASSERT_TRUE(registry.Close());
    }
    // On Linux this link names the running executable, so the child is the same build wherever it
    // lies.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The quotes keep a path with spaces together, and the output is discarded because the second
    // run is meant to fail.
    const std::string command = "MOX_REGISTRY_CHILD=1 '" + self
                                + "' --gtest_filter=YRegistryChildProcess.ReadsWhatTheParentWrote"
                                  " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;

    // The child really checks the values: after a change it fails.
    YRegistry registry;
    ASSERT_TRUE(registry.Connect(kRegCurrentUser));
    ASSERT_TRUE(registry.CreateKey(kPluginKey));
    ASSERT_TRUE(registry.WriteDword("yShowUI", 1));
    // A skipped test also exits with 0, so the first run alone could pass without reading
    // anything. Here yShowUI is 1 where the child expects 0, and a nonzero status proves that the
    // comparison took place.
    EXPECT_NE(std::system(command.c_str()), 0);
}

} // namespace
