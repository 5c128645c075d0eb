// The three servers' requests, run in-process against the stand-in host with
// the settings in a registry store folder of each test's own.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/YFileSystem.h"
#include "kernel/YRegistry.h"
#include "platform/Registry.h"
#include "plugin/LwActivation.h"
#include "plugin/LwRequestOptions.h"
#include "plugin/LwSceneExporter.h"
#include "plugin/LwSceneImporter.h"
#include "plugin/LwSceneMerger.h"
#include "plugin/LwSettingsKeys.h"
#include "plugin/LwSettingsStore.h"
#include "plugin/host/LwAnimationServices.h"
#include "plugin/host/LwImageServices.h"
#include "plugin/host/LwItemServices.h"
#include "plugin/host/LwObjectServices.h"
#include "plugin/host/LwSurfaceServices.h"
#include "plugin/standin/LwStandinHost.h"
#include "support/RegistryStore.h"

namespace {

// The initialiser runs before main, so the environment is registered before a test starts.
// GoogleTest takes ownership of the object and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new moxtest::PrivateRegistryStoreEnvironment);

// The preset helpers write here, and Stored reads through LwSettingsStore with the same path and
// sub key.
const std::string kSectionKey = std::string(kLwSettingsKeyPath) + "\\" + kLwSettingsSubKey + "\\";
// The same text serves all three requests; only the title before it differs.
constexpr const char kCannotInitialise[] = "Can't initialize plug-in properly!";

// What each panel fills in when the user confirms.
LwExportOptions gExportChoice;
LwImportOptions gImportChoice;
LwMergeOptions gMergeChoice;
// Lets a test tell a silent run, which leaves this at 0, from one that asked the user.
int gPanelsShown = 0;

// Replaces the options as a whole, so what the request had filled in from the settings is lost and
// only the preset choice counts. True means the user confirmed.
bool ConfirmExport(LwGlobalFunc, LwExportOptions& options)
{
    ++gPanelsShown;
    options = gExportChoice;
    return true;
}
bool ConfirmImport(LwGlobalFunc, LwImportOptions& options)
{
    ++gPanelsShown;
    options = gImportChoice;
    return true;
}
bool ConfirmMerge(LwGlobalFunc, LwMergeOptions& options)
{
    ++gPanelsShown;
    options = gMergeChoice;
    return true;
}
// One template serves all three option types. It leaves the options alone and returns false, as a
// user does who closes the panel.
template <class Options>
bool Cancel(LwGlobalFunc, Options&)
{
    ++gPanelsShown;
    return false;
}

// GoogleTest builds a new fixture object for each test, so the host's log and lookups start out
// empty every time.
class LwActivationTest : public moxtest::RegistryStoreTest {
protected:
    void SetUp() override
    {
        // This override hides the base version, which would not run without the explicit call.
        RegistryStoreTest::SetUp();
        // These globals outlive the fixture object, so a count or choice changed by one test would
        // otherwise leak into the next.
        gPanelsShown = 0;
        gExportChoice = {kLwExportModels | kLwExportMaterials, "/out/scene.mox", "Take 1"};
        // The 2 is the take number, which turns up again as "take 2" in the import driver's
        // message.
        gImportChoice = {"/in/walk.mox", "/objects", 2};
        gMergeChoice = {"/in/walk.mox", 1};
    }

    // An ASSERT that fails in here ends only this helper, not the test that called it. CreateKey
    // comes first because the tests start without the section's key.
    void PresetInt(const char* name, uint32_t value)
    {
        YRegistry registry;
        ASSERT_TRUE(registry.Connect(platform::kRegCurrentUser));
        ASSERT_TRUE(registry.CreateKey(kSectionKey.c_str()));
        ASSERT_TRUE(registry.WriteDword(name, value));
    }
    void PresetString(const char* name, const std::string& text)
    {
        YRegistry registry;
        ASSERT_TRUE(registry.Connect(platform::kRegCurrentUser));
        ASSERT_TRUE(registry.CreateKey(kSectionKey.c_str()));
        ASSERT_TRUE(registry.WriteString(name, text.c_str()));
    }
    std::string Stored(const char* name)
    {
        LwSettingsStore store;
        static_cast<void>(store.Open(kLwSettingsKeyPath, kLwSettingsSubKey));
        YString text;
        return store.GetString(kLwSettingsSection, name, "<none>", text).GetBuffer();
    }

    // The texts of the log's error boxes, "title|text".
    std::vector<std::string> Errors() const
    {
        // Info entries are left out, so an empty result does not mean that the log is empty.
        std::vector<std::string> texts;
        for (const LwStandinLogEntry& entry : mHost.LogOf(LwStandinEvent::Error))
            texts.push_back(entry.title + "|" + entry.text);
        return texts;
    }

    // The log and the lookups grow over all requests made within one test.
    LwStandinHost mHost;
};

// --- export -------------------------------------------------------------

// The driver's own result is not shown in a silent run.
TEST_F(LwActivationTest, SilentExportRunsTheDriverAndShowsNothing)
{
    // 0 asks for a silent run, in which file and folder come from the settings and not from a
    // panel.
    PresetInt(kLwShowUIValue, 0);
    const std::string file = mDir.File("silent.mox");
    PresetString(kLwMoxFileValue, file);
    // The confirming panel is passed even here, so that a panel shown by mistake would be counted.
    EXPECT_EQ(LwExportRequest(mHost.Global(), mHost.Local(), ConfirmExport), 0);
    EXPECT_EQ(gPanelsShown, 0);
    EXPECT_TRUE(mHost.Log().empty());
    EXPECT_FALSE(mHost.Lookups().empty()) << "the driver was made and fetched its services";
    for (const LwStandinLookup& lookup : mHost.Lookups())
        EXPECT_EQ(lookup.useMode, 0) << lookup.name;
}

// Only the silent flag is set, so no file name is known. The driver is made all the same, unlike
// in a silent import, which stops before that point.
TEST_F(LwActivationTest, SilentExportWithoutAFileShowsNothing)
{
    PresetInt(kLwShowUIValue, 0);
    EXPECT_EQ(LwExportRequest(mHost.Global(), mHost.Local(), ConfirmExport), 0);
    EXPECT_TRUE(mHost.Log().empty());
    EXPECT_FALSE(mHost.Lookups().empty()) << "the driver was made and fetched its services";
}

TEST_F(LwActivationTest, InteractiveExportTakesThePanelsChoiceAndReportsTheOutcome)
{
    gExportChoice.fileName = mDir.File("scene.mox").c_str();
    EXPECT_EQ(LwExportRequest(mHost.Global(), mHost.Local(), ConfirmExport), 0);
    EXPECT_EQ(gPanelsShown, 1) << "an absent yShowUI counts as 1";
    EXPECT_TRUE(Errors().empty());
    // Success is reported in an info box and failure in an error box, which is why the two are
    // checked apart.
    const std::vector<LwStandinLogEntry> infos = mHost.LogOf(LwStandinEvent::Info);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].title + "|" + infos[0].text, "MOX Export Status: |Export completed");
    EXPECT_TRUE(FileExists(mDir.File("scene.mox").c_str()));
}

TEST_F(LwActivationTest, AFailedInteractiveExportIsReported)
{
    // The folder "missing" was never made, so the file cannot be created.
    gExportChoice.fileName = mDir.File("missing/scene.mox").c_str();
    // A failed export still returns 0, and the user learns of it from the box. The result 2 is
    // kept for requests that could not be set up.
    EXPECT_EQ(LwExportRequest(mHost.Global(), mHost.Local(), ConfirmExport), 0);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"MOX Export Status: |Export failed!"}));
}

// With no lookups recorded, the panel must come before any service is fetched, so a cancelled
// request has nothing to undo.
TEST_F(LwActivationTest, ACancelledPanelEndsEveryRequestQuietly)
{
    EXPECT_EQ(LwExportRequest(mHost.Global(), mHost.Local(), Cancel<LwExportOptions>), 0);
    EXPECT_EQ(LwImportRequest(mHost.Global(), mHost.Local(), Cancel<LwImportOptions>), 0);
    EXPECT_EQ(LwMergeRequest(mHost.Global(), mHost.Local(), Cancel<LwMergeOptions>), 0);
    EXPECT_EQ(gPanelsShown, 3);
    EXPECT_TRUE(mHost.Log().empty());
    EXPECT_TRUE(mHost.Lookups().empty());
}

TEST_F(LwActivationTest, TheServersPanelsCannotBeShownYet)
{
    EXPECT_EQ(LwExportActivate(0, mHost.Global(), mHost.Local(), nullptr), 0);
    EXPECT_EQ(LwImportActivate(0, mHost.Global(), mHost.Local(), nullptr), 0);
    EXPECT_EQ(LwMergeActivate(0, mHost.Global(), mHost.Local(), nullptr), 0);
    EXPECT_TRUE(mHost.Log().empty());
}

// Every service a request's driver fetches, withheld one at a time.
struct Withheld {
    const char* request;
    const char* service;
};

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in a
// second ::testing::Test base.
class LwWithheldServiceTest : public LwActivationTest, public ::testing::WithParamInterface<Withheld> {
protected:
    int Run(bool silent)
    {
        if (silent)
            PresetInt(kLwShowUIValue, 0);
        // File and folder are set because a silent import without them returns 0 before it makes a
        // driver, and the withheld service would go unnoticed.
        PresetString(kLwMoxFileValue, mDir.File("a.mox"));
        PresetString(kLwObjectFolderValue, mDir.Path());
        const std::string request = GetParam().request;
        if (request == "export")
            return LwExportRequest(mHost.Global(), mHost.Local(), ConfirmExport);
        if (request == "import")
            return LwImportRequest(mHost.Global(), mHost.Local(), ConfirmImport);
        // Any request text other than "export" and "import" ends up here, so a misspelt table row
        // would run the merge.
        return LwMergeRequest(mHost.Global(), mHost.Local(), ConfirmMerge);
    }
    // The titles end in a space, which is why the expected texts read "Status: |" with the space
    // before the bar.
    std::string Title() const
    {
        const std::string request = GetParam().request;
        if (request == "export")
            return "MOX Export Status: ";
        return request == "import" ? "MOX Import Status: " : "MOX Merge Status: ";
    }
};

TEST_P(LwWithheldServiceTest, GivesTwoAndTheMessage)
{
    mHost.Withhold(GetParam().service);
    // The silent run has to come last: Run writes the 0 into the store and nothing takes it out
    // again, so a later interactive run would be silent too.
    for (bool silent : {false, true}) {
        if (silent && std::string(GetParam().request) == "merge")
            continue; // the merge has no silent form
        EXPECT_EQ(Run(silent), 2);
        // Only the last entry is compared, as the log still holds the message of the first run.
        // The message appears in the silent run too, although the outcome of a silent export is
        // not shown.
        EXPECT_EQ(Errors().back(), Title() + "|" + kCannotInitialise);
    }
}

// One row for each request and service: eleven for the export and four each for import and merge.
// A service that a driver newly fetches needs a row here to be covered.
const Withheld kWithheld[] = {
    {"export", kLwItemInfoService},     {"export", kLwObjectInfoService},  {"export", kLwSceneObjectsService},
    {"export", kLwCameraInfoService},   {"export", kLwBoneInfoService},    {"export", kLwLightInfoService},
    {"export", kLwSurfaceFuncsService}, {"export", kLwTextureFuncsService}, {"export", kLwChannelInfoService},
    {"export", kLwEnvelopesService},    {"export", kLwImageListService},   {"import", kLwItemInfoService},
    {"import", kLwChannelInfoService},  {"import", kLwEnvelopesService},   {"import", kLwSceneObjectsService},
    {"merge", kLwItemInfoService},      {"merge", kLwChannelInfoService},  {"merge", kLwEnvelopesService},
    {"merge", kLwSceneObjectsService},
};
INSTANTIATE_TEST_SUITE_P(EveryService, LwWithheldServiceTest, ::testing::ValuesIn(kWithheld));

// Without the message service there is no way to show a box, so the result 2 is the only sign of
// the failure.
TEST_F(LwActivationTest, AWithheldMessageServiceGivesTwoWithoutAMessage)
{
    mHost.Withhold(kLwMessagesService);
    EXPECT_EQ(LwExportRequest(mHost.Global(), mHost.Local(), ConfirmExport), 2);
    EXPECT_EQ(LwImportRequest(mHost.Global(), mHost.Local(), ConfirmImport), 2);
    EXPECT_EQ(LwMergeRequest(mHost.Global(), mHost.Local(), ConfirmMerge), 2);
    EXPECT_TRUE(mHost.Log().empty());
}

TEST_F(LwActivationTest, NoLookupOrNoServerRecordGivesTwo)
{
    EXPECT_EQ(LwExportRequest(nullptr, mHost.Local(), ConfirmExport), 2);
    EXPECT_EQ(LwExportRequest(mHost.Global(), nullptr, ConfirmExport), 2);
    // Two failed calls but one message: with no lookup function the message service cannot be
    // reached, while a missing server record still leaves it within reach. The log is compared
    // here, before the import call can add to it.
    EXPECT_EQ(Errors(), (std::vector<std::string>{std::string("MOX Export Status: |") + kCannotInitialise}));
    EXPECT_EQ(LwImportRequest(mHost.Global(), nullptr, ConfirmImport), 2);
    EXPECT_EQ(LwMergeRequest(nullptr, mHost.Local(), ConfirmMerge), 2);
}

// Two services are withheld so that the first can be told from the last. The camera service is
// asked for before the image list, so the error names the camera and the image list is never asked
// for.
TEST_F(LwActivationTest, TheExportDriverNamesTheFirstMissingService)
{
    mHost.Withhold(kLwCameraInfoService);
    mHost.Withhold(kLwImageListService);
    LwSceneExporter exporter;
    EXPECT_FALSE(exporter.Init(mHost.Global(), mHost.Local()));
    EXPECT_STREQ(exporter.GetError().GetLastErrorString(), "The host does not offer the service \"LW Camera Info 3\".");
    // After a failed Init the driver refuses to export, even with a file name given.
    EXPECT_EQ(exporter.Export(kLwExportEverything, "/out/a.mox", "T"), -1);
    EXPECT_EQ(mHost.Lookups().back().name, kLwCameraInfoService) << "the fetch stops at the first missing one";
}

// --- import -------------------------------------------------------------

TEST_F(LwActivationTest, SilentImportMakesTheObjectFolderAndRemembersTheReExportName)
{
    PresetInt(kLwShowUIValue, 0);
    // Neither this file nor its folder "in" is ever made; only the name matters to what is checked
    // here.
    const std::string file = mDir.File("in/b.mox");
    PresetString(kLwMoxFileValue, file);
    PresetString(kLwObjectFolderValue, mDir.File("o"));
    ASSERT_TRUE(CreateFolderPath(mDir.File("o/").c_str()));

    EXPECT_EQ(LwImportRequest(mHost.Global(), mHost.Local(), ConfirmImport), 0);
    EXPECT_EQ(gPanelsShown, 0);
    // The new folder takes the file's whole last component, extension included, so "b.mox" gives
    // "o/b.mox".
    EXPECT_TRUE(FolderExists(mDir.File("o/b.mox").c_str()));
    // A silent export reads the same value, so after this import it would write to bReExport.mox
    // and not over the file that was imported.
    EXPECT_EQ(Stored(kLwMoxFileValue), mDir.File("in/bReExport.mox"));
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "MOX Import Status: |The scene import driver is not built yet: nothing was imported from \"" +
                            file + "\" (take 0, object files in \"" + mDir.File("o/b.mox/") + "\")."}));
}

TEST_F(LwActivationTest, SilentImportWithoutAnObjectFolderDoesNothing)
{
    PresetInt(kLwShowUIValue, 0);
    const std::string file = mDir.File("b.mox");
    PresetString(kLwMoxFileValue, file);
    PresetString(kLwObjectFolderValue, "");
    EXPECT_EQ(LwImportRequest(mHost.Global(), mHost.Local(), ConfirmImport), 0);
    EXPECT_TRUE(mHost.Lookups().empty()) << "no driver was made";
    EXPECT_TRUE(mHost.Log().empty());
    // The name is rewritten only when the import goes ahead; here it stays as it was preset.
    EXPECT_EQ(Stored(kLwMoxFileValue), file);
}

TEST_F(LwActivationTest, SilentImportOfANameWithoutAFileDoesNothing)
{
    PresetInt(kLwShowUIValue, 0);
    // Neither "o" nor "deep" exists, so testing for "o" below shows that not even the first level
    // was made.
    PresetString(kLwObjectFolderValue, mDir.File("o/deep"));
    // An empty text, a path ending in a separator and a last component of "." or ".." name no
    // file. The last entry shows that a backslash separates components as well.
    for (const std::string& file : {std::string(), mDir.File("in/"), mDir.File("in/.."), mDir.File("in/."),
                                    std::string("C:\\in\\..")}) {
        PresetString(kLwMoxFileValue, file);
        EXPECT_EQ(LwImportRequest(mHost.Global(), mHost.Local(), ConfirmImport), 0) << file;
        // The host is shared by all rounds, so one lookup in an early round would fail the later
        // ones too.
        EXPECT_TRUE(mHost.Lookups().empty()) << file << ": no driver was made";
        EXPECT_FALSE(FolderExists(mDir.File("o").c_str())) << file << ": no object folder was made";
        EXPECT_EQ(Stored(kLwMoxFileValue), file);
    }
}

TEST_F(LwActivationTest, InteractiveImportAndMergeReportTheirOutcome)
{
    EXPECT_EQ(LwImportRequest(mHost.Global(), mHost.Local(), ConfirmImport), 0);
    EXPECT_EQ(LwMergeRequest(mHost.Global(), mHost.Local(), ConfirmMerge), 0);
    // Each interactive request leaves two boxes, first the driver's own message and then the
    // outcome. A silent import leaves only the first.
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "MOX Import Status: |The scene import driver is not built yet: nothing was imported from "
                            "\"/in/walk.mox\" (take 2, object files in \"/objects\").",
                            "MOX Import Status: |Import failed!",
                            "MOX Merge Status: |The scene merge driver is not built yet: nothing was merged from "
                            "\"/in/walk.mox\" (take 1).",
                            "MOX Merge Status: |Merge failed!"}));
    EXPECT_EQ(Stored(kLwMoxFileValue), "<none>") << "only a silent import rewrites the remembered file";
}

TEST_F(LwActivationTest, AMergeIsReportedInEveryRun)
{
    // The merge takes no notice of this value: the panel is still shown and the outcome still
    // reported.
    PresetInt(kLwShowUIValue, 0);
    gMergeChoice.fileName = "";
    EXPECT_EQ(LwMergeRequest(mHost.Global(), mHost.Local(), ConfirmMerge), 0);
    EXPECT_EQ(gPanelsShown, 1);
    // With an empty file name the driver refuses without a message of its own, so the outcome is
    // the only box.
    EXPECT_EQ(Errors(), (std::vector<std::string>{"MOX Merge Status: |Merge failed!"}));
}

TEST(LwReExportName, InsertsBeforeTheLastComponentsMoxExtensionElseAppends)
{
    struct Case {
        const char* file;
        const char* rewritten;
    };
    // Only a ".mox" at the very end of the last component counts, in any case, and its spelling is
    // kept: "walk.MOX" gives "walkReExport.MOX". A ".mox" in a folder name or before ".bak" is
    // passed over, and "ReExport.mox" is added to the end, so "walk.mox.bak" gives
    // "walk.mox.bakReExport.mox". An empty name stays empty.
    const Case cases[] = {
        {"C:\\a\\b.mox", "C:\\a\\bReExport.mox"},
        {"/scenes/walk.MOX", "/scenes/walkReExport.MOX"},
        {"/scenes/walk.Mox", "/scenes/walkReExport.Mox"},
        {"/x.mox.d/walk.mox", "/x.mox.d/walkReExport.mox"},
        {"C:\\in.mox\\walk", "C:\\in.mox\\walkReExport.mox"},
        {"/in.mox/walk", "/in.mox/walkReExport.mox"},
        {"walk.mox.bak", "walk.mox.bakReExport.mox"},
        {"walk", "walkReExport.mox"},
        {"mox", "moxReExport.mox"},
        {"walk.", "walk.ReExport.mox"},
        {".mox", "ReExport.mox"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(LwReExportName(c.file), c.rewritten) << c.file;
    // Null gives the same empty text as an empty name.
    EXPECT_STREQ(LwReExportName(nullptr), "");
}

TEST(LwSilentObjectFolder, IsAFolderNamedAfterTheFileInsideTheRememberedOne)
{
    struct Case {
        const char* folder;
        const char* file;
        const char* result;
    };
    // Only the part of the file after its last separator is used, whichever slash that is, and the
    // extension stays. A slash at the end of the folder is not doubled, and the result always ends
    // in one: "/lwo/" and "/in/walk.mox" give "/lwo/walk.mox/".
    const Case cases[] = {
        {"/lwo", "C:\\in\\walk.mox", "/lwo/walk.mox/"},
        {"/lwo/", "/in/walk.mox", "/lwo/walk.mox/"},
        {"/lwo", "walk", "/lwo/walk/"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(LwSilentObjectFolder(c.folder, c.file), c.result) << c.file;
}

} // namespace

namespace {

TEST(LwRequestDrivers, RunOnlyWhenInitialisedAndGivenAFile)
{
    LwStandinHost host;
    LwSceneImporter importer;
    // Before Init the driver has no services and refuses with -1, even though file and folder are
    // given.
    EXPECT_EQ(importer.Import("/in/a.mox", "/o", 0), -1);
    ASSERT_TRUE(importer.Init(host.Global(), host.Local()));
    EXPECT_EQ(importer.Import("", "/o", 0), -1);
    EXPECT_EQ(importer.Import(nullptr, "/o", 0), -1);
    LwSceneMerger merger;
    EXPECT_EQ(merger.Merge("/in/a.mox", 0), -1);
    LwSceneExporter exporter;
    ASSERT_TRUE(exporter.Init(host.Global(), host.Local()));
    EXPECT_EQ(exporter.Export(kLwExportEverything, nullptr, "T"), -1);
    // All the refusals above are told by the return value alone, so showing an outcome is left to
    // the caller.
    EXPECT_TRUE(host.Log().empty());
    // Only the file is required; a null object folder does not stop the driver.
    EXPECT_EQ(importer.Import("/in/a.mox", nullptr, 0), 0);
    EXPECT_EQ(host.Log().size(), 1u);
}

} // namespace
