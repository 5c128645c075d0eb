// The module as the host meets it: the descriptor and its server records
// read as data, in-process and from the built module loaded with the
// system's loader, and each server activated through the stand-in host.
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/YRegistry.h"
#include "platform/Registry.h"
#include "plugin/LwModule.h"
#include "plugin/LwSettingsKeys.h"
#include "plugin/host/LwItemServices.h"
#include "plugin/standin/LwStandinHost.h"
#include "plugin/standin/LwStandinModule.h"
#include "support/RegistryStore.h"

namespace {

// GoogleTest takes ownership of the registered environment, so nothing here deletes it. The
// variable exists to make the registration run during static initialization, before the tests
// start.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new moxtest::PrivateRegistryStoreEnvironment);

// One row per server. The last three texts are compared with the server's tags 0, 1 and 2 in that
// order.
struct ExpectedServer {
    const char* name;
    const char* userName;
    const char* buttonName;
    const char* menuPath;
};
// The row order matters: the descriptor check compares by index, and the withheld-service test
// takes row 1 for the merge and row 2 for the import. The import's menu path ends in "Load from
// MOX", unlike its user name.
const ExpectedServer kExpected[] = {
    {"MOXSceneExporter", "Export to MOX", "MOX Export", "file/export/Export to MOX"},
    {"MOXSceneMerger", "Merge with MOX", "MOX Merge", "file/load/Merge with MOX"},
    {"MOXSceneImporter", "Import from MOX", "MOX Import", "file/load/Load from MOX"},
};

// Shared by the in-process and the loaded-module tests, so both have to yield the same table. A
// failed ASSERT here leaves this helper but not the calling test, which carries on with the
// failure recorded.
void ExpectTheThreeServers(const LwStandinModule& module)
{
    // Must hold before the loop, which indexes the servers up to 2.
    ASSERT_EQ(module.Servers().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const LwStandinModule::Server& server = module.Servers()[i];
        EXPECT_EQ(server.className, "LayoutGeneric");
        EXPECT_EQ(server.name, kExpected[i].name);
        ASSERT_EQ(server.tags.size(), 3u) << server.name;
        // The three ids share the low half 0x0409 and differ in the high half: 0, 1 and 3, with 2
        // unused.
        EXPECT_EQ(server.tags[0].id, 0x00000409u);
        EXPECT_EQ(server.tags[0].text, kExpected[i].userName);
        EXPECT_EQ(server.tags[1].id, 0x00010409u);
        EXPECT_EQ(server.tags[1].text, kExpected[i].buttonName);
        EXPECT_EQ(server.tags[2].id, 0x00030409u);
        EXPECT_EQ(server.tags[2].text, kExpected[i].menuPath);
    }
}

TEST(LwModuleDescriptor, HoldsTheSyncWordVersionMachineWordAndThreeServers)
{
    EXPECT_EQ(_mod_descrip.syncWord, 0x04121994u);
    EXPECT_EQ(_mod_descrip.interfaceVersion, 3u);
    EXPECT_EQ(_mod_descrip.machineWord, 0x300u);
    // The value matters for being non-null, since a null answer counts as a refusal to start. The
    // same value is then handed to the shutdown function.
    EXPECT_EQ(_mod_descrip.startup(), reinterpret_cast<void*>(4));
    _mod_descrip.shutdown(reinterpret_cast<void*>(4));
    // The descriptor carries no server count, so the table has to close with an all-null record;
    // without it a reader would run past the third server.
    const LwServerRecord& end = _mod_descrip.servers[3];
    EXPECT_TRUE(!end.className && !end.serverName && !end.activate && !end.tags);
    for (int i = 0; i < 3; ++i) {
        // A tag list closes with a null text and a zero id together. A null text with a non-zero
        // id is a flaw instead, as kTextlessTag shows.
        const LwServerTag& last = _mod_descrip.servers[i].tags[3];
        EXPECT_TRUE(!last.text && last.id == 0);
    }
    LwStandinModule module;
    ASSERT_TRUE(module.Read(&_mod_descrip)) << module.GetError().GetLastErrorString();
    ExpectTheThreeServers(module);
}

TEST(LwModuleDescriptor, HasThePointerWideLayoutOnThisBuild)
{
    // The three leading words take 4 bytes each and end at 12. With 8-byte pointers, alignment
    // pushes startup to 16, shutdown to 24 and servers to 32; with 4-byte pointers they follow
    // directly at 12, 16 and 20.
    EXPECT_EQ(offsetof(LwModuleDescriptor, machineWord), 8u);
    EXPECT_EQ(offsetof(LwModuleDescriptor, startup), sizeof(void*) == 8 ? 16u : 12u);
    EXPECT_EQ(offsetof(LwModuleDescriptor, servers), sizeof(void*) == 8 ? 32u : 20u);
    EXPECT_EQ(sizeof(LwServerRecord), 4 * sizeof(void*));
    EXPECT_EQ(sizeof(LwServerTag), 2 * sizeof(void*));
}

// --- hostile descriptors --------------------------------------------------

int Activate(int, LwGlobalFunc, void*, void*)
{
    // Gives the records below a non-null function pointer. Those tests read descriptors without
    // activating a server, so it is not called there.
    return 0;
}

const LwServerTag kGoodTags[] = {{"Name", 0x409}, {nullptr, 0}};
// The middle tag has no text but a non-zero id, so it is not taken for the end of the list.
// Messages count from 1, which makes it "tag 2".
const LwServerTag kTextlessTag[] = {{"Name", 0x409}, {nullptr, 0x10409}, {nullptr, 0}};

// The message is a fragment to be found somewhere in the error text, not the whole text.
struct HostileCase {
    const char* what;
    LwModuleDescriptor descriptor;
    const char* message;
};

TEST(LwModuleDescriptorGuards, EveryFlawFailsTheReadWithAMessage)
{
    static const LwServerRecord good[] = {{"LayoutGeneric", "One", Activate, kGoodTags},
                                          {nullptr, nullptr, nullptr, nullptr}};
    static const LwServerRecord nameless[] = {{"LayoutGeneric", nullptr, Activate, kGoodTags},
                                              {nullptr, nullptr, nullptr, nullptr}};
    static const LwServerRecord inactive[] = {{"LayoutGeneric", "One", nullptr, kGoodTags},
                                              {nullptr, nullptr, nullptr, nullptr}};
    // A null class alone does not end the table: name and function are still set, so this must be
    // reported as a faulty record rather than read as an empty table.
    static const LwServerRecord classless[] = {{nullptr, "One", Activate, nullptr},
                                               {nullptr, nullptr, nullptr, nullptr}};
    static const LwServerRecord textless[] = {{"LayoutGeneric", "One", Activate, kTextlessTag},
                                              {nullptr, nullptr, nullptr, nullptr}};
    // One record more than the limit and no end record. The limit has to stop the read, and the
    // extra record keeps the memory valid up to and just beyond it.
    static std::vector<LwServerRecord> endless(LwStandinModule::kMaxServers + 1,
                                               LwServerRecord{"LayoutGeneric", "One", Activate, kGoodTags});
    static std::vector<LwServerTag> endlessTags(LwStandinModule::kMaxTags + 1, LwServerTag{"Tag", 1});
    // The record itself is complete and the table ends properly, so the read can fail only on the
    // tag list that never closes.
    static const LwServerRecord tagless[] = {{"LayoutGeneric", "One", Activate, endlessTags.data()},
                                             {nullptr, nullptr, nullptr, nullptr}};

    // Each row has a single flaw, so its message shows which check caught it. The words are
    // printed in decimal: 0x301 appears as 769 and 0x300 as 768. The null start-up and shutdown
    // are no flaw for Read; Start is what asks for a start-up function.
    const HostileCase cases[] = {
        {"wrong sync word", {0x04121995u, 3, 0x300, nullptr, nullptr, good}, "does not begin with the sync word"},
        {"wrong version", {0x04121994u, 4, 0x300, nullptr, nullptr, good}, "interface version 4, not 3"},
        {"wrong machine word", {0x04121994u, 3, 0x301, nullptr, nullptr, good}, "machine word 769, not 768"},
        {"no table", {0x04121994u, 3, 0x300, nullptr, nullptr, nullptr}, "has no server table"},
        {"no end", {0x04121994u, 3, 0x300, nullptr, nullptr, endless.data()}, "does not end within 64 records"},
        {"no name", {0x04121994u, 3, 0x300, nullptr, nullptr, nameless}, "Server record 1 lacks"},
        {"no function", {0x04121994u, 3, 0x300, nullptr, nullptr, inactive}, "Server record 1 lacks"},
        {"no class", {0x04121994u, 3, 0x300, nullptr, nullptr, classless}, "Server record 1 lacks"},
        {"tag text", {0x04121994u, 3, 0x300, nullptr, nullptr, textless}, "tag 2 has no text"},
        {"no tag end", {0x04121994u, 3, 0x300, nullptr, nullptr, tagless}, "does not end within 64 tags"},
    };
    for (const HostileCase& c : cases) {
        LwStandinModule module;
        EXPECT_FALSE(module.Read(&c.descriptor)) << c.what;
        EXPECT_NE(std::string(module.GetError().GetLastErrorString()).find(c.message), std::string::npos)
            << c.what << ": " << module.GetError().GetLastErrorString();
        // A failed read must not leave a partial list, even where good records came before the
        // flaw, as in the "no end" case.
        EXPECT_TRUE(module.Servers().empty()) << c.what;
    }
    // The same object is refused a null descriptor and then reads a good one, so a failed read
    // does not spoil it for the next.
    LwStandinModule module;
    EXPECT_FALSE(module.Read(nullptr));
    const LwModuleDescriptor fine = {0x04121994u, 3, 0x300, nullptr, nullptr, good};
    EXPECT_TRUE(module.Read(&fine));
    EXPECT_EQ(module.Servers().size(), 1u);
}

// --- the built module, loaded -----------------------------------------------

class LwLoadedModuleTest : public moxtest::RegistryStoreTest {
protected:
    // Stores the settings a silent export starts from: the show-UI value 0 and the target file. It
    // has to run before Activate. A failed ASSERT here ends this method, not the test that called
    // it.
    void PresetSilentExport(const std::string& file)
    {
        YRegistry registry;
        // The sub-key is joined with backslashes and the path also ends in one.
        const std::string key = std::string(kLwSettingsKeyPath) + "\\" + kLwSettingsSubKey + "\\";
        ASSERT_TRUE(registry.Connect(platform::kRegCurrentUser));
        ASSERT_TRUE(registry.CreateKey(key.c_str()));
        ASSERT_TRUE(registry.WriteDword(kLwShowUIValue, 0u));
        ASSERT_TRUE(registry.WriteString(kLwMoxFileValue, file.c_str()));
    }
};

TEST_F(LwLoadedModuleTest, LoadsStartsAndListsItsServers)
{
    LwStandinModule module;
    ASSERT_TRUE(module.Load(MOX_PLUGIN_MODULE)) << module.GetError().GetLastErrorString();
    // No Start call is made here, so Load has already run the start-up and kept its answer.
    EXPECT_EQ(module.StartupValue(), reinterpret_cast<void*>(4));
    ExpectTheThreeServers(module);
}

TEST_F(LwLoadedModuleTest, ASilentExportThroughTheLoadedModuleReachesTheDriver)
{
    const std::string file = mDir.File("walk.mox");
    PresetSilentExport(file);
    LwStandinModule module;
    ASSERT_TRUE(module.Load(MOX_PLUGIN_MODULE));
    LwStandinHost host;
    EXPECT_EQ(module.Activate("MOXSceneExporter", host), 0);
    EXPECT_TRUE(host.Log().empty()) << "a silent run shows nothing";
    // A lower bound, so a driver that looks up more services still passes.
    EXPECT_GE(host.Lookups().size(), 12u) << "the driver fetched its services";
}

TEST_F(LwLoadedModuleTest, EachServerGivesTwoForAWithheldService)
{
    LwStandinModule module;
    ASSERT_TRUE(module.Load(MOX_PLUGIN_MODULE));
    const char* const titles[] = {"MOX Export Status: ", "MOX Merge Status: ", "MOX Import Status: "};
    // Written once before the loop, the silent setting stays in force for all three servers.
    PresetSilentExport(mDir.File("walk.mox"));
    for (int i = 0; i < 3; ++i) {
        // A fresh host for each server keeps its log to that server's own message, which the size
        // check of 1 relies on.
        LwStandinHost host;
        host.Withhold(kLwItemInfoService);
        // The merge always asks its panel, which cannot be shown yet.
        const int expected = i == 1 ? 0 : 2;
        // The import's object folder is stored just before its own turn, so the export and the
        // merge run without it.
        if (i == 2) {
            YRegistry registry;
            const std::string key = std::string(kLwSettingsKeyPath) + "\\" + kLwSettingsSubKey + "\\";
            ASSERT_TRUE(registry.Connect(platform::kRegCurrentUser));
            ASSERT_TRUE(registry.CreateKey(key.c_str()));
            ASSERT_TRUE(registry.WriteString(kLwObjectFolderValue, mDir.Path().c_str()));
        }
        EXPECT_EQ(module.Activate(kExpected[i].name, host), expected) << kExpected[i].name;
        if (expected == 2) {
            // Stops the test before Log()[0] is read from an empty log.
            ASSERT_EQ(host.Log().size(), 1u);
            EXPECT_EQ(host.Log()[0].title, titles[i]);
            EXPECT_EQ(host.Log()[0].text, "Can't initialize plug-in properly!");
        }
    }
}

TEST_F(LwLoadedModuleTest, AnInteractiveRequestEndsQuietlyWhileNoPanelCanBeShown)
{
    // No settings are preset here, unlike in the silent tests, so the servers take the interactive
    // path and end with 0 and an empty log.
    LwStandinModule module;
    ASSERT_TRUE(module.Load(MOX_PLUGIN_MODULE));
    LwStandinHost host;
    for (const ExpectedServer& server : kExpected)
        EXPECT_EQ(module.Activate(server.name, host), 0);
    EXPECT_TRUE(host.Log().empty());
    // An unknown name gives -1, distinct from the 0 and 2 the servers return in these tests. The
    // reason is kept in the module's error, not in the host's log.
    EXPECT_EQ(module.Activate("MOXSceneMangler", host), -1);
    EXPECT_STREQ(module.GetError().GetLastErrorString(), "The module offers no server \"MOXSceneMangler\".");
}

TEST_F(LwLoadedModuleTest, LoadingFailsWithAMessage)
{
    const std::string text = mDir.File("not-a-module.so");
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // the file closed before Load opens it.
    std::ofstream(text) << "plain text";
    struct Case {
        std::string path;
        const char* message;
    };
    // The cases fail at successive stages: no file, a file the loader rejects, and a real library
    // that loads but lacks the descriptor symbol.
    const Case cases[] = {
        {mDir.File("missing.so"), "Cannot open the module"},
        {text, "Cannot open the module"},
        {MOX_LIBRARY, "has no descriptor \"_mod_descrip\""},
    };
    for (const Case& c : cases) {
        LwStandinModule module;
        EXPECT_FALSE(module.Load(c.path.c_str())) << c.path;
        EXPECT_NE(std::string(module.GetError().GetLastErrorString()).find(c.message), std::string::npos)
            << module.GetError().GetLastErrorString();
    }
    // A second Load on the same object is refused even for the same path.
    LwStandinModule twice;
    ASSERT_TRUE(twice.Load(MOX_PLUGIN_MODULE));
    EXPECT_FALSE(twice.Load(MOX_PLUGIN_MODULE));
    EXPECT_STREQ(twice.GetError().GetLastErrorString(), "A module is loaded already.");
}

} // namespace

namespace {

// A null answer is how a module declines to start; the real module answers 4.
void* RefuseToStart()
{
    return nullptr;
}

TEST(LwModuleStart, NeedsAStartUpThatAnswersNonNull)
{
    // A table holding just the end record is valid and lists no servers, so Read succeeds and the
    // failure comes from Start.
    static const LwServerRecord none[] = {{nullptr, nullptr, nullptr, nullptr}};
    struct Case {
        LwModuleDescriptor descriptor;
        const char* message;
    };
    const Case cases[] = {
        {{0x04121994u, 3, 0x300, nullptr, nullptr, none}, "The module's descriptor has no start-up function."},
        {{0x04121994u, 3, 0x300, RefuseToStart, nullptr, none}, "The module's start-up refused to start."},
    };
    for (const Case& c : cases) {
        LwStandinModule module;
        ASSERT_TRUE(module.Read(&c.descriptor));
        EXPECT_FALSE(module.Start());
        EXPECT_STREQ(module.GetError().GetLastErrorString(), c.message);
    }
    // Start needs a descriptor read beforehand, and it succeeds once: the second call on a started
    // module is refused.
    LwStandinModule unread;
    EXPECT_FALSE(unread.Start());
    LwStandinModule module;
    ASSERT_TRUE(module.Read(&_mod_descrip));
    EXPECT_TRUE(module.Start());
    EXPECT_FALSE(module.Start());
}

} // namespace
