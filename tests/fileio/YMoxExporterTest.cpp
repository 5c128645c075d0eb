// The exporter: its registry, its switches and the native options they
// fill, the manager's records, and how a write's failure reaches the
// caller (the code, the writer's message, the previous file untouched).
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "fileio/YFileIoLayer.h"
#include "fileio/YMoxExporter.h"
#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YMoxImporter.h"
#include "fileio/YMoxReader.h"
#include "fileio/YMoxWriter.h"
#include "fileio/YStreamOptionsGeometry.h"
#include "fileio/YStreamOptionsMox.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/node/YMoxNode.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace {

using moxtest::ReadAll;
using moxtest::WriteAll;

// Counts the scene-information records made and given back.
class CountingManager : public YMoxObjectManager {
public:
    // Counts on the way into the base class, which does the real work.
    YMoxSceneInfo* NewSceneInfo() override
    {
        ++made;
        return YMoxObjectManager::NewSceneInfo();
    }
    // Only a destruction that the base class confirms is counted, so a refused record leaves given
    // behind made and shows up as a difference.
    bool DestroySceneInfo(YMoxSceneInfo* sceneInfo) override
    {
        const bool destroyed = YMoxObjectManager::DestroySceneInfo(sceneInfo);
        given += destroyed ? 1 : 0;
        return destroyed;
    }
    int made = 0;
    int given = 0;
};

// Takes the writer of an index out of the registry for a scope, for tests
// of an index that has none; puts it back after.
class WriterWithdrawn {
public:
    // The maker is read in the initialiser list, before the body clears the row. Read afterwards
    // it would be null, and the destructor would have nothing to put back.
    explicit WriterWithdrawn(int index) : mIndex(index), mMaker(GetWriterFormatMaker(index))
    {
        static_cast<void>(RegisterWriterFormat(index, nullptr));
    }
    // Runs also when a failed ASSERT leaves the test early, so later tests find the registry as it
    // was.
    ~WriterWithdrawn() { static_cast<void>(RegisterWriterFormat(mIndex, mMaker)); }
    // A copy would put the writer back when it is destroyed, while the first object's scope still
    // counts on its absence.
    WriterWithdrawn(const WriterWithdrawn&) = delete;
    WriterWithdrawn& operator=(const WriterWithdrawn&) = delete;

private:
    int mIndex;
    YMoxWriterMaker mMaker;
};

// Gives each test a fresh manager, a scene, an exporter and a temporary folder. The scene and the
// exporter are plain pointers obtained from the manager, so they must not be used after it is
// gone.
class YMoxExporterTest : public ::testing::Test {
public:
    // The set-up is here and not in a constructor because ASSERT macros return from the function,
    // which a constructor does not allow.
    void SetUp() override
    {
        scene = manager->CreateScene();
        ASSERT_NE(scene, nullptr);
        exporter = manager->CreateExporter();
        ASSERT_NE(exporter, nullptr);
    }

    // A scene of count nodes under the root, so that its file has some size.
    void AddNodes(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The names count from Node0, so AddNodes(3) ends with Node2, the name that the
            // encoding test searches for in the files.
            YMoxNode* node = manager->CreateNode(("Node" + std::to_string(i)).c_str());
            // A failure here leaves only this helper; the calling test carries on with fewer
            // nodes.
            ASSERT_TRUE(scene->GetRootNode()->AddChild(node));
        }
    }

    std::unique_ptr<CountingManager> manager = std::make_unique<CountingManager>();
    YMoxScene* scene = nullptr;
    YMoxExporter* exporter = nullptr;
    moxtest::TempDir dir;
};

// One format registry's row per format, and nothing outside them; the
// native formats and those of formats/ that this build has are built.
struct FormatRow {
    const char* description;
    const char* extension;
};
// Holds the three lookup functions of one registry, so that ExpectRows can check writers and
// readers with the same code.
struct FormatRegistry {
    const char* (*description)(int);
    const char* (*extension)(int);
    bool (*built)(int);
};

// The rows listed in built have their reader or writer in this build.
void ExpectRows(const FormatRegistry& registry, const std::vector<FormatRow>& rows, const std::set<int>& built)
{
    // A row's place in the list is its format number, so the order of the rows is part of what is
    // checked.
    const int count = static_cast<int>(rows.size());
    for (int i = 0; i < count; ++i) {
        EXPECT_STREQ(registry.description(i), rows[i].description) << i;
        EXPECT_STREQ(registry.extension(i), rows[i].extension) << i;
        EXPECT_EQ(registry.built(i), built.count(i) != 0) << i;
    }
    // Tries the numbers directly before and after the table. Outside it the texts are empty
    // strings, not null pointers, so callers can use them without a check.
    for (int outside : {-1, count}) {
        EXPECT_STREQ(registry.description(outside), "") << outside;
        EXPECT_STREQ(registry.extension(outside), "") << outside;
        EXPECT_FALSE(registry.built(outside)) << outside;
    }
}

TEST(YMoxFormatRegistry, ListsEveryWriterWithItsTextAndExtension)
{
    const std::vector<FormatRow> rows = {
        {"MOX binary (*.mox)", "mox"},          {"MOX ascii (*.mox)", "mox"},
        {"MOX encrypted (*.mox)", "mox"},       {"MOX 5.0 binary (*.mox)", "mox"},
        {"MOX 5.0 ascii (*.mox)", "mox"},       {"Biovision (*.bvh)", "bvh"},
        {"Motion Analysis HTR (*.htr)", "htr"}, {"Motion Analysis TRC (*.trc)", "trc"},
        {"Acclaim ASF (*.asf)", "asf"},         {"Acclaim AMC (*.amc)", "amc"},
        {"Vicon C3D (*.c3d)", "c3d"},           {"Adaptive Optics AOA (*.aoa)", "aoa"},
        {"Superfluo MCD (*.mcd)", "mcd"},       {"Puppeteer VPM (*.vpm)", "vpm"},
        {"Larkspire MOV (*.mov)", "mov"},       {"Ascension BRD (*.brd)", "brd"},
        {"Autocad DXF (*.dxf)", "dxf"},         {"3D Studio 3DS (*.3ds)", "3ds"},
        {"Orvel OBJ (*.obj)", "obj"},
    };
    // Stops here on a wrong length, because ExpectRows takes the row count as the first number
    // outside the registry. With 19 rows it probes -1 and 19.
    ASSERT_EQ(rows.size(), static_cast<size_t>(kWriterFormatCount));
    ExpectRows({GetWriterFormatDescription, GetWriterFormatExtension, IsWriterFormatBuilt}, rows,
              {0, 1, 2, 3, 4, eWriterBvh, eWriterHtr, eWriterTrc, eWriterAsf, eWriterAmc, eWriterC3d, eWriterAoa,
               eWriterMcd, eWriterVpm, eWriterMov, eWriterBrd, eWriterDxf, eWriter3ds,
               eWriterObj});
}

TEST(YMoxFormatRegistry, ListsEveryReaderWithItsTextAndExtension)
{
    // Reader numbers differ from writer numbers: ascii comes before binary here, and there are
    // three native rows instead of five. Biovision is therefore reader 3 but writer 5.
    const std::vector<FormatRow> rows = {
        {"MOX ascii (*.mox)", "mox"},       {"MOX binary (*.mox)", "mox"},
        {"MOX encrypted (*.mox)", "mox"},   {"Biovision (*.bvh)", "bvh"},
        {"Motion Analysis (*.htr)", "htr"}, {"Motion Analysis (*.trc)", "trc"},
        {"Acclaim ASF (*.asf)", "asf"},     {"Acclaim AMC (*.amc)", "amc"},
        {"Vicon C3D (*.c3d)", "c3d"},       {"Adaptive Optics AOA (*.aoa)", "aoa"},
        {"Superfluo MCD (*.mcd)", "mcd"},   {"Puppeteer VPM (*.vpm)", "vpm"},
        {"Larkspire MOV (*.mov)", "mov"},   {"Ascension BRD (*.brd)", "brd"},
        {"Autocad DXF (*.dxf)", "dxf"},     {"3D Studio 3DS (*.3ds)", "3ds"},
        {"Orvel OBJ (*.obj)", "obj"},
    };
    ASSERT_EQ(rows.size(), static_cast<size_t>(kReaderFormatCount));
    ExpectRows({GetReaderFormatDescription, GetReaderFormatExtension, IsReaderFormatBuilt}, rows,
              {0, 1, 2, eReaderBvh, eReaderHtr, eReaderTrc, eReaderAsf, eReaderAmc, eReaderC3d, eReaderAoa, eReaderMcd,
               eReaderVpm, eReaderMov, eReaderBrd, eReaderDxf, eReader3ds, eReaderObj});
}

// Stand for a maker in the registry tests, where it matters that a row has one and not what it
// returns.
std::unique_ptr<YMoxWriter> NoWriter(YMoxObjectManager*) { return nullptr; }
std::unique_ptr<YMoxReader> NoReader(YMoxObjectManager*) { return nullptr; }

TEST(YMoxFormatRegistry, MakersFillOnlyTheRowsAboveTheNativeOnes)
{
    // Rows 0 to 4 are native and take no maker from outside. The list tries both ends of that
    // range and both sides of the table.
    for (int index : {-1, 0, 4, int(kWriterFormatCount)}) {
        EXPECT_FALSE(RegisterWriterFormat(index, NoWriter)) << index;
        EXPECT_EQ(GetWriterFormatMaker(index), nullptr) << index;
    }
    // The native readers end at 2, so the refused range is shorter than for writers.
    for (int id : {-1, 0, 2, int(kReaderFormatCount)}) {
        EXPECT_FALSE(RegisterReaderFormat(id, NoReader)) << id;
        EXPECT_EQ(GetReaderFormatMaker(id), nullptr) << id;
    }
    // A row with a maker is built; the registration stays for the others.
    const YMoxWriterMaker registered = GetWriterFormatMaker(10);
    // Built means that a maker is registered, not that it delivers: this one returns null and the
    // row still counts as built.
    ASSERT_TRUE(RegisterWriterFormat(10, NoWriter));
    EXPECT_TRUE(IsWriterFormatBuilt(10));
    ASSERT_TRUE(RegisterWriterFormat(10, nullptr));
    EXPECT_FALSE(IsWriterFormatBuilt(10));
    // The registry is shared by the whole process. Left empty, row 10 would fail the test that
    // lists the writers if that ran later.
    ASSERT_TRUE(RegisterWriterFormat(10, registered));
}

TEST(YMoxFrontEndRecords, TheManagerMakesAndDestroysFrontEndsThroughTheFileLayersRecords)
{
    YMoxObjectManager manager;
    YMoxExporter* exporter = manager.CreateExporter();
    YMoxImporter* importer = manager.CreateImporter();
    ASSERT_NE(exporter, nullptr);
    ASSERT_NE(importer, nullptr);
    EXPECT_EQ(exporter->GetManager(), &manager);
    EXPECT_EQ(importer->GetManager(), &manager);
    EXPECT_TRUE(manager.DestroyExporter(exporter));
    EXPECT_TRUE(manager.DestroyImporter(importer));

    // The manager reaches the front ends only through what the file layer registered, so without
    // it both creators answer null and do not fail in another way.
    UnregisterFileIoLayer();
    EXPECT_EQ(manager.CreateExporter(), nullptr);
    EXPECT_EQ(manager.CreateImporter(), nullptr);
    // Has to happen before the test ends, since the fixture of the other tests needs a manager
    // that can create an exporter.
    RegisterFileIoLayer();
    EXPECT_NE(manager.CreateExporter(), nullptr); // destroyed with the manager
}

TEST_F(YMoxExporterTest, ResetLeavesEmbedMediaOffAndEverySwitchElseOn)
{
    // Sets each switch to the opposite of its reset state, with only number 3 on, so a switch that
    // Reset forgot would show.
    for (int i = 0; i < YMoxExporter::kSwitchCount; ++i)
        exporter->SetExportOption(i, i == 3);
    exporter->SetFileFormat(2);
    exporter->SetPassword("secret");
    exporter->Reset();
    for (int i = 0; i < YMoxExporter::kSwitchCount; ++i)
        EXPECT_EQ(exporter->GetExportOption(i), i != 3) << i;
    EXPECT_EQ(exporter->GetFileFormat(), 2); // the index stays
    // The switches are numbered 0 to 10, which makes 11 the first one outside. Reading outside the
    // range answers false.
    exporter->SetExportOption(11, false);    // outside: ignored
    EXPECT_FALSE(exporter->GetExportOption(11));
    EXPECT_FALSE(exporter->GetExportOption(-1));
    // Switching binary off moves the encrypted index 2 to the ascii index 1.
    exporter->SetBinary(false);
    EXPECT_EQ(exporter->GetFileFormat(), 1);
    EXPECT_FALSE(exporter->IsBinary());
    exporter->SetBinary(true);
    EXPECT_TRUE(exporter->IsBinary());
    // The 5.0 binary format counts as binary as well, so the answer does not depend on index 0
    // alone.
    exporter->SetFileFormat(3);
    EXPECT_TRUE(exporter->IsBinary());
}

TEST_F(YMoxExporterTest, EachSwitchSetsItsNativeOption)
{
    // Switch 3 is option 12 (embed media); options 3 and 11 follow no switch.
    const int optionOf[YMoxExporter::kSwitchCount] = {0, 1, 2, 12, 4, 5, 6, 7, 8, 9, 10};
    // Each round starts from the reset state and flips a single switch, so exactly one native
    // option may differ from its reset value.
    for (int s = 0; s < YMoxExporter::kSwitchCount; ++s) {
        exporter->ResetExportOptions();
        // The switch is inverted and not just turned off, because switch 3 is already off after a
        // reset.
        exporter->SetExportOption(s, !exporter->GetExportOption(s));
        auto options = YStreamOptionsMox::Create();
        exporter->FillStreamOptions(*options);
        for (int o = 0; o < YStreamOptionsMox::kBoolOptionCount; ++o) {
            // After a reset all options are on except 11 and 12. Flipping switch 3 must turn
            // option 12 on, flipping switch 4 must turn option 4 off, and option 11 stays off in
            // every round.
            const bool reset = o != 11 && o != 12;
            EXPECT_EQ(options->GetBoolOption(o), o == optionOf[s] ? !reset : reset) << "switch " << s << " option " << o;
        }
    }
}

TEST_F(YMoxExporterTest, APasswordProtectsTheOptions)
{
    auto options = YStreamOptionsMox::Create();
    exporter->FillStreamOptions(*options);
    // The same options object is filled twice: without a password it stays unprotected, and the
    // second fill has to turn the protection on and carry the text over.
    EXPECT_FALSE(options->GetPasswordProtection());
    exporter->SetPassword("secret");
    exporter->FillStreamOptions(*options);
    EXPECT_TRUE(options->GetPasswordProtection());
    EXPECT_STREQ(options->GetPassword().Buffer(), "secret");
}

TEST_F(YMoxExporterTest, RefusalsBeforeAnyFileIsMade)
{
    const std::string path = dir.File("never.mox");
    // Options that are present get the later cases past the missing-options refusal, so the index
    // itself decides the error.
    auto foreign = std::make_unique<YStreamOptionsObj>();
    // One row is one refusal: the index, file name and options given to the export, then the code
    // and a part of the text that must come back. Index 19 is the first one past the writer table.
    struct Case {
        const char* what;
        int index;
        const char* fileName;
        YStreamOptions* options;
        int code;
        const char* textHolds;
    } cases[] = {
        {"non-native index without options", 5, path.c_str(), nullptr, YMoxIO::eOptionsNotSet, "Stream options"},
        {"no file name", 0, "", nullptr, YMoxIO::eUninitializedFileName, "Uninitialized filename"},
        {"index past the registry", 19, path.c_str(), foreign.get(), YMoxIO::eFileNotCreated, "File not created"},
        {"negative index", -1, path.c_str(), foreign.get(), YMoxIO::eFileNotCreated, "File not created"},
        {"writer not built", 10, path.c_str(), foreign.get(), YMoxIO::eUnidentifiedError, "Vicon C3D (*.c3d)"},
        {"another writer not built", 11, path.c_str(), foreign.get(), YMoxIO::eUnidentifiedError,
         "Adaptive Optics AOA (*.aoa)"},
    };
    // Both writers stay withdrawn for the whole loop and come back when the test ends. Without
    // this the two last cases would find a registered maker.
    const WriterWithdrawn c3d(10);
    const WriterWithdrawn aoa(11);
    for (const Case& c : cases) {
        // The result is not checked because one case passes an empty name on purpose; its error is
        // expected from Export.
        exporter->Initialize(c.fileName);
        exporter->SetFileFormat(c.index);
        EXPECT_FALSE(exporter->Export(scene, c.options)) << c.what;
        EXPECT_EQ(exporter->GetLastErrorID(), c.code) << c.what;
        // Only a part of the text is compared. For a writer that is not built, it has to name the
        // format's description.
        EXPECT_NE(std::string(exporter->GetLastErrorString()).find(c.textHolds), std::string::npos)
            << c.what << ": " << exporter->GetLastErrorString();
        EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
    }
}

TEST_F(YMoxExporterTest, ExportOptionsComeFromTheIndexsWriter)
{
    exporter->SetFileFormat(1);
    std::unique_ptr<YStreamOptions> options = exporter->GetExportOptions();
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->IsA(YStreamOptionsMox::StaticClassId()));
    // An index outside the registry and a known index without a writer fail with different codes:
    // 40 gives eFileNotCreated, while the withdrawn 7 gives eUnidentifiedError.
    exporter->SetFileFormat(40);
    EXPECT_EQ(exporter->GetExportOptions(), nullptr);
    EXPECT_EQ(exporter->GetLastErrorID(), YMoxIO::eFileNotCreated);
    const WriterWithdrawn trc(7);
    exporter->SetFileFormat(7);
    EXPECT_EQ(exporter->GetExportOptions(), nullptr);
    EXPECT_EQ(exporter->GetLastErrorID(), YMoxIO::eUnidentifiedError);
}

TEST_F(YMoxExporterTest, AnExportUsesTheWriterOfTheCurrentIndex)
{
    // Options asked for under one index leave no writer of it behind.
    exporter->SetFileFormat(1);
    // Asking for options goes through the ascii writer of index 1. The export below runs under
    // index 0, and a writer kept from here would produce an ascii file.
    ASSERT_NE(exporter->GetExportOptions(), nullptr);
    const std::string path = dir.File("binary.mox");
    exporter->Initialize(path.c_str());
    exporter->SetFileFormat(0);
    ASSERT_TRUE(exporter->Export(scene)) << exporter->GetLastErrorString();
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // file begins.
    EXPECT_EQ(ReadAll(path).rfind("Vostrel MOX Binary", 0), 0u);
}

TEST_F(YMoxExporterTest, WritesEachNativeEncoding)
{
    AddNodes(3);
    for (int index : {0, 1, 2}) {
        const std::string path = dir.File("scene" + std::to_string(index) + ".mox");
        ASSERT_TRUE(exporter->Initialize(path.c_str()));
        exporter->SetFileFormat(index);
        // The password stays set on the exporter, so the encrypted index comes last and the first
        // two files are written without one.
        if (index == 2)
            exporter->SetPassword("secret");
        ASSERT_TRUE(exporter->Export(scene)) << index << ": " << exporter->GetLastErrorString();
        const std::string bytes = ReadAll(path);
        ASSERT_FALSE(bytes.empty()) << index;
        // The encrypted file starts with the binary heading too; only ascii, index 1, lacks it.
        EXPECT_EQ(bytes.rfind("Vostrel MOX Binary", 0) == 0, index != 1) << index;
        // Only the enciphered file hides its names.
        EXPECT_EQ(bytes.find("Node2") == std::string::npos, index == 2) << index;
    }
}

TEST_F(YMoxExporterTest, TheSceneInformationCopyGoesBackToTheManager)
{
    YMoxSceneInfo* info = manager->CreateSceneInfo();
    ASSERT_NE(info, nullptr);
    scene->SetSceneInfo(info);
    // Cleared after the set-up, so that only records made and given back during the export are
    // counted.
    manager->made = manager->given = 0;
    exporter->Initialize(dir.File("info.mox").c_str());
    ASSERT_TRUE(exporter->Export(scene)) << exporter->GetLastErrorString();
    EXPECT_EQ(manager->made, 1);
    EXPECT_EQ(manager->given, 1);
    // The scene must still hold its own record; what went back to the manager was the copy.
    EXPECT_EQ(scene->GetSceneInfo(), info);
}

TEST_F(YMoxExporterTest, OptionsTheWriterRefusesAreError10)
{
    const std::string path = dir.File("refused.mox");
    // An existing file makes a too early write visible: if the writer opened the target before it
    // checked the options, this text would be lost.
    WriteAll(path, "previous");
    // Options of another format's class. They are not null, so the refusal comes from their type.
    YStreamOptionsObj foreign;
    exporter->Initialize(path.c_str());
    EXPECT_FALSE(exporter->Export(scene, &foreign));
    EXPECT_EQ(exporter->GetLastErrorID(), YMoxIO::eOptionsNotSet);
    EXPECT_EQ(ReadAll(path), "previous");
}

TEST_F(YMoxExporterTest, AFileThatCannotBeCreatedIsError4WithTheWritersReason)
{
    // The parent folders do not exist, and the export is expected to fail and not to create them.
    exporter->Initialize(dir.File("missing/folder/scene.mox").c_str());
    EXPECT_FALSE(exporter->Export(scene));
    EXPECT_EQ(exporter->GetLastErrorID(), YMoxIO::eFileNotCreated);
    EXPECT_STREQ(exporter->GetLastErrorString(), "File not created");
    // The error string holds the fixed text of the code, while the message carries the writer's
    // own reason, so both have to be read.
    YString message;
    exporter->GetMessage(message);
    EXPECT_FALSE(message.IsEmpty());
}

TEST_F(YMoxExporterTest, AReadOnlyTargetFailsWithTheWritersTextAndStaysAsItWas)
{
    const std::string path = dir.File("locked.mox");
    WriteAll(path, "previous");
    namespace fs = std::filesystem;
    // Takes the write permission from everyone, the owner included, while the file stays readable
    // for the comparison below.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    exporter->Initialize(path.c_str());
    EXPECT_FALSE(exporter->Export(scene));
    // The code is the general one here, so the caller learns the cause only from the text.
    EXPECT_EQ(exporter->GetLastErrorID(), YMoxIO::eUnidentifiedError);
    EXPECT_NE(std::string(exporter->GetLastErrorString()).find("read-only"), std::string::npos)
        << exporter->GetLastErrorString();
    EXPECT_EQ(ReadAll(path), "previous");
    fs::permissions(path, fs::perms::owner_all);
}

TEST_F(YMoxExporterTest, TheWritersMessageFromCloseIsPassedOn)
{
    // A data folder the commit cannot remove is named in the writer's
    // message after Close; the export itself succeeds.
    const std::string path = dir.File("side.mox");
    WriteAll(path, "previous");
    // The folder takes the file's base name with the ending mxd. 300 levels of "/d" add 600
    // characters to its path.
    std::string deep = dir.File("side.mxd");
    for (int i = 0; i < 300; ++i)
        deep += "/d";
    std::filesystem::create_directories(deep);
    exporter->Initialize(path.c_str());
    // The result is kept and checked after the message is read, because a successful export can
    // still have something to report.
    const bool exported = exporter->Export(scene);
    YString message;
    exporter->GetMessage(message);
    EXPECT_TRUE(exported) << exporter->GetLastErrorString();
    EXPECT_NE(std::string(message.Buffer()).find("Failed at remove the older version of the file"), std::string::npos)
        << message.Buffer();
}

using moxtest::FileSizeLimit;

TEST_F(YMoxExporterTest, AFullDiskFailsWithError5AndThePreviousFileUntouched)
{
    // 200 nodes make the file larger than the 4096 bytes allowed below, so the write runs out of
    // room partway.
    AddNodes(200);
    const std::string path = dir.File("full.mox");
    // The old content is well under the limit and unlike anything the writer would produce, so a
    // changed byte is noticed.
    const std::string previous(1000, 'p');
    WriteAll(path, previous);
    exporter->Initialize(path.c_str());
    bool exported = true;
    {
        // The limit ends with this block. The checks and the second export below need to run
        // without it.
        FileSizeLimit limit(4096);
        // Without a working limit the export would succeed and prove nothing, so the test is
        // skipped.
        if (!limit.Active())
            GTEST_SKIP() << "no file size limit";
        exported = exporter->Export(scene);
    }
    EXPECT_FALSE(exported);
    EXPECT_EQ(exporter->GetLastErrorID(), YMoxIO::eOutOfDiskSpace) << exporter->GetLastErrorString();
    EXPECT_STREQ(exporter->GetLastErrorString(), "Out of disk space");
    EXPECT_EQ(ReadAll(path), previous);
    // A failed write must also remove its temporary file, which has the target's base name with
    // the ending tmp.
    EXPECT_FALSE(std::filesystem::exists(dir.File("full.tmp")));
    // With room again the same export succeeds.
    EXPECT_TRUE(exporter->Export(scene)) << exporter->GetLastErrorString();
    EXPECT_NE(ReadAll(path), previous);
}

// The progress callback captures nothing, so what it hears needs a place it can reach without a
// pointer to the test.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

TEST_F(YMoxExporterTest, ProgressReachesTheOptionsCallbackOnlyWhileWriting)
{
    AddNodes(2);
    auto options = YStreamOptionsMox::Create();
    // A null text is stored as an empty one, since building a string from a null pointer is
    // undefined.
    options->SetProgressCallback([](int, const char* text, float) { Heard().push_back(text ? text : ""); });
    // The list lives as long as the process, so entries from an earlier run of the test have to go
    // first.
    Heard().clear();
    exporter->Initialize(dir.File("progress.mox").c_str());
    ASSERT_TRUE(exporter->Export(scene, options.get())) << exporter->GetLastErrorString();
    EXPECT_NE(std::find(Heard().begin(), Heard().end(), "Storing models"), Heard().end());
    // The exporter only borrows the caller's options while it writes. Keeping the pointer would
    // leave it dangling once the caller frees them.
    EXPECT_EQ(exporter->GetCurrentOptions(), nullptr);
}

TEST(YMoxExporterErrors, EachWriterCodeHasItsFrontEndCode)
{
    struct Case {
        int writer;
        int io;
    } cases[] = {
        {YMoxWriter::eFileCorrupted, YMoxIO::eUnidentifiedError},
        {YMoxWriter::eFileNotOpened, YMoxIO::eFileNotOpened},
        {YMoxWriter::eFileNotCreated, YMoxIO::eFileNotCreated},
        {YMoxWriter::eOutOfDiskSpace, YMoxIO::eOutOfDiskSpace},
        {YMoxWriter::eOptionsNotSet, YMoxIO::eOptionsNotSet},
        {YMoxWriter::eUnidentifiedError, YMoxIO::eUnidentifiedError},
        {-1, YMoxIO::eUnidentifiedError},
    };
    // Most codes keep their meaning. A corrupted file and a number the writer does not define,
    // here -1, both become the unidentified error.
    for (const Case& c : cases)
        EXPECT_EQ(YMoxExporter::TranslateWriterError(c.writer), c.io) << c.writer;
}

TEST_F(YMoxExporterTest, NestedExportsNeedOptionsAndAFile)
{
    auto options = YStreamOptionsMox::Create();
    // Options are checked before the file: with both missing the error is about the options, and
    // only with options present does the missing file show.
    EXPECT_FALSE(exporter->Export(scene, nullptr, nullptr));
    EXPECT_EQ(exporter->GetLastErrorID(), YMoxIO::eOptionsNotSet);
    EXPECT_FALSE(exporter->Export(scene, options.get(), nullptr));
    EXPECT_EQ(exporter->GetLastErrorID(), YMoxIO::eFileNotCreated);
    // Asking for options with a null file gives the same error as the nested export without one.
    EXPECT_EQ(exporter->GetExportOptions(nullptr), nullptr);
    EXPECT_EQ(exporter->GetLastErrorID(), YMoxIO::eFileNotCreated);
}

} // namespace
