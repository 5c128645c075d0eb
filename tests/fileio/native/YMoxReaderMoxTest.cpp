// The native reader's read order: files the version-6000 writer makes, in
// each encoding, read back; the layout decision; reads refused before any
// content leave the scene as it was; nested reads keep the caller's table;
// and a table of hostile files, each read to its sound outcome.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMotion.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "object/YMoxPropertyHandler.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/attributes/YMoxCameraSwitcher.h"
#include "scene/node/YMoxNode.h"
#include "support/TempDir.h"
#include "support/FileBytes.h"
#include "support/NativeReaderFixture.h"

// Covers whole reads of small files made by the writer, as ASCII text or directly through an
// object store. A test usually opens the file with a fresh reader, reads it into a new scene, and
// then compares three results: the scene, the reader's model map asked through FindModel, and the
// store's reference table from names to properties. The last two can differ on purpose, as for a
// model that bears the scene's name. The accessor opens the store and the size of the model map to
// the tests.
class YMoxReaderMoxTestAccess {
public:
    static YMoxObjectStore* File(YMoxReaderMox& reader) { return reader.GetFile(); }
    // Lets a test prove that the map holds no models beyond the ones it looks up by name.
    static int ModelCount(YMoxReaderMox& reader) { return reader.mModels.GetCount(); }
};

namespace {

using moxtest::AsciiFile;
using moxtest::WriteAll;

class YMoxReaderMoxTest : public moxtest::NativeReaderFixture {
public:
    // Without a parent the node goes under the root of the fixture's scene. EXPECT is used because
    // the fatal ASSERT macros cannot stand in a function that returns a value.
    YMoxNode* Node(const char* name, YMoxNode* parent = nullptr)
    {
        YMoxNode* node = manager->CreateNode(name);
        EXPECT_TRUE((parent ? parent : scene->GetRootNode())->AddChild(node));
        return node;
    }

    YMoxScene* NewScene()
    {
        YMoxScene* read = manager->CreateScene();
        EXPECT_NE(read, nullptr);
        return read;
    }
};

TEST_F(YMoxReaderMoxTest, ReadsEveryEncodingOfTheWritersFile)
{
    Node("A");
    // The inner call runs first, so C is put under the root and B under C, which gives the file a
    // model below another model.
    Node("B", Node("C"));
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        const std::string path = WriteScene(format);
        YMoxReaderMox reader(manager.get(), nullptr);
        ASSERT_TRUE(reader.Open(path.c_str())) << reader.GetLastErrorString();
        YMoxScene* read = NewScene();
        auto readOptions = YStreamOptionsMox::Create();
        EXPECT_TRUE(reader.Read(read, readOptions.get())) << reader.GetLastErrorString();
        // The files are of version 6000, so the newer layout must be chosen in each encoding.
        EXPECT_FALSE(YMoxReaderMoxTestAccess::File(reader)->IsVersion5Layout());
        EXPECT_NE(reader.FindModel("Model::A"), nullptr);
        EXPECT_NE(reader.FindModel("Model::B"), nullptr);
        EXPECT_NE(reader.FindModel("Model::C"), nullptr);
        // The scene was written without takes of its own, and the options name none.
        EXPECT_EQ(read->GetCurrentTakeName(), "Default");
        ASSERT_TRUE(reader.Close());
    }
}

// A successful read empties its target scene, so the checks for options and file have to come
// before that step. The node kept in the target shows whether they do.
TEST_F(YMoxReaderMoxTest, RefusedReadsLeaveTheScenesContent)
{
    const std::string path = WriteScene(YMoxWriterMox6::eFormatBinary);
    YMoxScene* target = NewScene();
    YMoxNode* kept = manager->CreateNode("Kept");
    ASSERT_TRUE(target->GetRootNode()->AddChild(kept));
    auto motion = YStreamOptionsMotion::Create();
    // The row without a file gets valid options, so that the missing file is the only reason left
    // for the refusal.
    auto mox = YStreamOptionsMox::Create();
    struct Case {
        const char* what;
        bool open;
        YStreamOptions* options;
        int code;
    };
    const Case cases[] = {
        {"no options", true, nullptr, YMoxReader::eOptionsNotSet},
        {"options of another format", true, motion.get(), YMoxReader::eOptionsNotSet},
        {"no file", false, mox.get(), YMoxReader::eFileNotOpened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YMoxReaderMox reader(manager.get(), nullptr);
        // Where this is false, Read is called on a reader that was never opened.
        if (c.open) {
            ASSERT_TRUE(reader.Open(path.c_str()));
        }
        EXPECT_FALSE(reader.Read(target, c.options));
        EXPECT_EQ(reader.GetLastErrorID(), c.code);
        EXPECT_EQ(target->GetRootNode()->GetChildCount(), 1);
        // The same node by pointer, not merely a node in its place.
        EXPECT_EQ(target->GetRootNode()->GetChild(0), kept);
    }
}

TEST_F(YMoxReaderMoxTest, SceneInformationReadsBackFromTheObjects)
{
    YMoxSceneInfo* info = manager->CreateSceneInfo();
    info->mTitle = "Harbour";
    info->mAuthor = "R. Lane";
    scene->SetSceneInfo(info);
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        const std::string path = WriteScene(format);
        YMoxReaderMox reader(manager.get(), nullptr);
        ASSERT_TRUE(reader.Open(path.c_str()));
        YMoxScene* read = NewScene();
        auto readOptions = YStreamOptionsMox::Create();
        ASSERT_TRUE(reader.Read(read, readOptions.get())) << reader.GetLastErrorString();
        // The new scene was given no information by the test, so the object found here comes from
        // the read.
        ASSERT_NE(read->GetSceneInfo(), nullptr);
        EXPECT_EQ(read->GetSceneInfo()->mTitle, "Harbour");
        EXPECT_EQ(read->GetSceneInfo()->mAuthor, "R. Lane");
    }
}

// Only at 5800 do the Definitions decide: with them the file has the newer layout, without them
// the version-5 one. Below that the layout is version 5 even when Definitions are present, as for
// 5700 and 4050; from 5801 on it is the newer one even when they are absent.
TEST_F(YMoxReaderMoxTest, LayoutFollowsTheVersionAndFor5800TheDefinitions)
{
    struct Case {
        int version;
        bool definitions;
        bool version5;
    };
    const Case cases[] = {
        {5800, true, false}, {5800, false, true}, {5801, false, false}, {6000, false, false},
        {5700, true, true},  {4050, true, true},  {5900, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The version alone does not name a row, since 5800 is there twice.
        SCOPED_TRACE(c.definitions);
        const std::string path = NextFile();
        WriteAll(path, AsciiFile(c.version, c.definitions ? "Definitions:  {\n    Version: 100\n}\n" : ""));
        YMoxReaderMox reader(manager.get(), nullptr);
        ASSERT_TRUE(reader.Open(path.c_str())) << reader.GetLastErrorString();
        // The layout of the opposite answer, so that each case must set it.
        YMoxReaderMoxTestAccess::File(reader)->SetVersion5Layout(!c.version5);
        reader.DetectLayout(true);
        EXPECT_EQ(YMoxReaderMoxTestAccess::File(reader)->IsVersion5Layout(), c.version5);
        // Looking for the Definitions must not leave a section selected for whatever is read next.
        EXPECT_EQ(YMoxReaderMoxTestAccess::File(reader)->GetSelectedSection(), -1);
    }
}

// The file holds a model that bears the name the scene itself is registered under. The model is
// still made and found in the model map, but in the reference table the name leads to the root's
// properties.
TEST_F(YMoxReaderMoxTest, TheRootTakesTheSceneNameInTheReferenceTable)
{
    const std::string path = NextFile();
    WriteAll(path, AsciiFile(6000, "Definitions:  {\n    ObjectType: \"Model\" {\n    }\n}\n"
                                   "Objects:  {\n    Model: \"Model::Scene\", \"Null\" {\n    }\n}\n"));
    YMoxReaderMox reader(manager.get(), nullptr);
    ASSERT_TRUE(reader.Open(path.c_str()));
    YMoxScene* read = NewScene();
    auto readOptions = YStreamOptionsMox::Create();
    ASSERT_TRUE(reader.Read(read, readOptions.get())) << reader.GetLastErrorString();
    EXPECT_NE(reader.FindModel("Model::Scene"), nullptr);
    YMoxObjectStore* store = YMoxReaderMoxTestAccess::File(reader);
    EXPECT_EQ(store->FindObject("Model::Scene"), read->GetRootNode()->GetProperties());
}

// The nested reader is handed the outer reader's store in place of opening a file. While it reads,
// its own names need the table, and afterwards the caller must find the table as it left it, with
// nothing lost and nothing added.
TEST_F(YMoxReaderMoxTest, ANestedReadKeepsTheCallersReferenceTable)
{
    const std::string path = NextFile();
    WriteAll(path, AsciiFile(6000, "Definitions:  {\n    ObjectType: \"Model\" {\n    }\n}\n"
                                   "Objects:  {\n    Model: \"Model::Inner\", \"Null\" {\n    }\n}\n"));
    YMoxReaderMox outer(manager.get(), nullptr);
    ASSERT_TRUE(outer.Open(path.c_str()));
    YMoxObjectStore* store = YMoxReaderMoxTestAccess::File(outer);
    YMoxNode* callers = manager->CreateNode("Callers");
    store->RegisterObject("Model::Callers", callers->GetProperties());
    const int entries = store->GetObjectEntryCount();
    // Selected before the nested read, so that the last check can tell whether the selection was
    // put back.
    ASSERT_TRUE(store->SelectSection(0));

    YMoxReaderMox nested(manager.get(), nullptr);
    YMoxScene* read = NewScene();
    auto readOptions = YStreamOptionsMox::Create();
    ASSERT_TRUE(nested.Read(read, readOptions.get(), store)) << nested.GetLastErrorString();
    // The inner model lives on in the nested reader's own map, although its name is gone from the
    // shared table.
    EXPECT_NE(nested.FindModel("Model::Inner"), nullptr);
    EXPECT_EQ(store->GetObjectEntryCount(), entries);
    EXPECT_EQ(store->FindObject("Model::Callers"), callers->GetProperties());
    EXPECT_EQ(store->FindObject("Model::Inner"), nullptr);
    EXPECT_EQ(store->GetSelectedSection(), 0);
}

// --- hostile files ----------------------------------------------------------------------

struct HostileCase {
    const char* what;
    std::string body;
    // The size of the map is compared too, so the list must be complete and not just a selection.
    std::vector<const char*> models; // full names the model map must hold
    const char* message;             // a text the reader's message must hold, or null
};

TEST_F(YMoxReaderMoxTest, HostileFilesReadToTheirSoundOutcome)
{
    // Put before the objects of every row: the type "Model" is defined twice, and the first
    // definition claims 2147483647 objects. The number of models read has to follow from the
    // records in the file and not from that count.
    const std::string objectTypes = "Definitions:  {\n    ObjectType: \"Model\" {\n        Count: 2147483647\n    }\n"
                                    "    ObjectType: \"Model\" {\n    }\n}\n";
    // A repeated name gets the suffix "_ncl1_1". In the second row the second "Model::A" becomes
    // "Model::A_ncl1_1"; when the file then brings a model really called that, the name is taken,
    // and the later one becomes "Model::A_ncl1_1_ncl1_1". So the earlier holder of a name keeps
    // it, even if it got the name by being renamed.
    const HostileCase cases[] = {
        {"two models of one name: the first keeps it, the later one is renamed",
         objectTypes + "Objects:  {\n    Model: \"Model::Cube\", \"Null\" {\n    }\n"
                       "    Model: \"Model::Cube\", \"Null\" {\n    }\n}\n",
         {"Model::Cube", "Model::Cube_ncl1_1"},
         "\"Model::Cube\" read again as \"Model::Cube_ncl1_1\""},
        {"a renamed model does not take the name of a later one",
         objectTypes + "Objects:  {\n    Model: \"Model::A\", \"Null\" {\n    }\n    Model: \"Model::A\", \"Null\" {\n    }\n"
                       "    Model: \"Model::A_ncl1_1\", \"Null\" {\n    }\n}\n",
         {"Model::A", "Model::A_ncl1_1", "Model::A_ncl1_1_ncl1_1"},
         "read again as"},
        {"names differing in case are different models",
         objectTypes + "Objects:  {\n    Model: \"Model::cube\", \"Null\" {\n    }\n"
                       "    Model: \"Model::Cube\", \"Null\" {\n    }\n}\n",
         {"Model::cube", "Model::Cube"},
         nullptr},
        {"a count of 2^31 - 1 in the Definitions reads the objects there", objectTypes +
         "Objects:  {\n    Model: \"Model::Only\", \"Null\" {\n    }\n}\n", {"Model::Only"}, nullptr},
        {"a model record without a block makes no model",
         objectTypes + "Objects:  {\n    Model: \"Model::Bare\", \"Null\"\n    Model: \"Model::Full\", \"Null\" {\n    }\n}\n",
         {"Model::Full"},
         nullptr},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = NextFile();
        WriteAll(path, AsciiFile(6000, c.body));
        YMoxReaderMox reader(manager.get(), nullptr);
        ASSERT_TRUE(reader.Open(path.c_str()));
        YMoxScene* read = NewScene();
        auto readOptions = YStreamOptionsMox::Create();
        EXPECT_TRUE(reader.Read(read, readOptions.get())) << reader.GetLastErrorString();
        // Catches extra models, such as one made from the record without a block.
        EXPECT_EQ(YMoxReaderMoxTestAccess::ModelCount(reader), static_cast<int>(c.models.size()));
        for (const char* name : c.models) {
            YMoxNode* node = reader.FindModel(name);
            ASSERT_NE(node, nullptr) << name;
            // The node itself must carry the new name, not only its key in the map.
            EXPECT_EQ(node->GetName(), name);
        }
        EXPECT_TRUE(moxtest::MessageHolds(reader, c.message));
    }
}

// References in the file go by name, so "Model::Cube" must keep leading to the first model after
// the second one is read. The second is entered under its new name and does not replace the first.
TEST_F(YMoxReaderMoxTest, TheFirstModelOfANameKeepsItsPlaceInTheReferenceTable)
{
    const std::string path = NextFile();
    WriteAll(path, AsciiFile(6000, "Definitions:  {\n    ObjectType: \"Model\" {\n    }\n}\n"
                                   "Objects:  {\n    Model: \"Model::Cube\", \"Null\" {\n    }\n"
                                   "    Model: \"Model::Cube\", \"Null\" {\n    }\n}\n"));
    YMoxReaderMox reader(manager.get(), nullptr);
    ASSERT_TRUE(reader.Open(path.c_str()));
    YMoxScene* read = NewScene();
    auto readOptions = YStreamOptionsMox::Create();
    ASSERT_TRUE(reader.Read(read, readOptions.get()));
    YMoxObjectStore* store = YMoxReaderMoxTestAccess::File(reader);
    EXPECT_EQ(store->FindObject("Model::Cube"), reader.FindModel("Model::Cube")->GetProperties());
    EXPECT_EQ(store->FindObject("Model::Cube_ncl1_1"), reader.FindModel("Model::Cube_ncl1_1")->GetProperties());
}

TEST_F(YMoxReaderMoxTest, AVersion5FilesModelsGoUnderTheRoot)
{
    const std::string path = NextFile();
    // Version 5800 without Definitions gives the version-5 layout, where the models are top-level
    // fields. Together the records cover a repeated name and a record with no block.
    WriteAll(path, AsciiFile(5800, "Model: \"Model::A\" {\n    Version: 232\n}\nModel: \"Model::B\" {\n}\n"
                                   "Model: \"Model::A\" {\n}\nModel: \"Model::Bare\"\n"));
    YMoxReaderMox reader(manager.get(), nullptr);
    ASSERT_TRUE(reader.Open(path.c_str()));
    YMoxScene* read = NewScene();
    auto readOptions = YStreamOptionsMox::Create();
    ASSERT_TRUE(reader.Read(read, readOptions.get())) << reader.GetLastErrorString();
    EXPECT_TRUE(YMoxReaderMoxTestAccess::File(reader)->IsVersion5Layout());
    // A record without a block still makes its (empty) node; a repeated
    // name makes a node of a unique name.
    std::vector<std::string> children;
    for (int i = 0; i < read->GetRootNode()->GetChildCount(); ++i)
        children.push_back(read->GetRootNode()->GetChild(i)->GetName().Buffer());
    // Sorted because the order of the children is not what is tested here.
    std::sort(children.begin(), children.end());
    EXPECT_EQ(children, (std::vector<std::string>{"Model::A", "Model::A_ncl1_1", "Model::B", "Model::Bare"}));
    YMoxObjectStore* store = YMoxReaderMoxTestAccess::File(reader);
    EXPECT_EQ(store->FindObject("Model::A"), reader.FindModel("Model::A")->GetProperties());
    // The node made from the record without a block is in the scene but gets no entry in the
    // reference table. In the newer layout such a record makes no node at all.
    EXPECT_EQ(store->FindObject("Model::Bare"), nullptr);
}

TEST_F(YMoxReaderMoxTest, AReadEmptiesTheSceneItReadsInto)
{
    Node("FromFile");
    const std::string path = WriteScene(YMoxWriterMox6::eFormatBinary);
    YMoxScene* target = NewScene();
    // Old content that must be gone after the read, in contrast to the refused reads above.
    ASSERT_TRUE(target->GetRootNode()->AddChild(manager->CreateNode("Old")));
    YMoxReaderMox reader(manager.get(), nullptr);
    ASSERT_TRUE(reader.Open(path.c_str()));
    auto readOptions = YStreamOptionsMox::Create();
    ASSERT_TRUE(reader.Read(target, readOptions.get()));
    EXPECT_EQ(target->GetRootNode()->FindChild("Old"), nullptr);
    // A second read of the same reader starts from empty maps.
    ASSERT_TRUE(reader.Read(target, readOptions.get()));
    EXPECT_NE(reader.FindModel("Model::FromFile"), nullptr);
    // Had the map from the first read been kept, "Model::FromFile" would count as a repeated name
    // and come back with the suffix.
    EXPECT_EQ(reader.FindModel("Model::FromFile_ncl1_1"), nullptr);
}

TEST_F(YMoxReaderMoxTest, TheSwitcherSectionReadsOnlyTheNamesThere)
{
    // A binary version-5 file whose name list holds a value of another kind.
    const std::string path = NextFile();
    {
        auto store = YMoxObjectStore::Create();
        YMoxFileHeaderInfo info;
        // Set before ProjectCreate, which receives the header information. With no Definitions
        // written, 5800 makes the reader choose the version-5 layout.
        info.mFileVersion = 5800;
        ASSERT_TRUE(store->ProjectCreate(path.c_str(), true, false, &info));
        store->FieldWriteBegin("Switcher");
        store->FieldWriteBlockBegin();
        store->WriteField("CameraId", 2);
        store->FieldWriteBegin("CameraIndexName");
        store->FieldWriteString("Model::A");
        // A number between two names, in a list where the reader expects strings.
        store->FieldWriteInt(2147483647);
        store->FieldWriteString("Model::B");
        store->FieldWriteEnd();
        store->FieldWriteBlockEnd();
        store->FieldWriteEnd();
        ASSERT_TRUE(store->ProjectClose());
    }
    YMoxReaderMox reader(manager.get(), nullptr);
    ASSERT_TRUE(reader.Open(path.c_str()));
    YMoxScene* read = NewScene();
    auto readOptions = YStreamOptionsMox::Create();
    ASSERT_TRUE(reader.Read(read, readOptions.get())) << reader.GetLastErrorString();
    YMoxCameraSwitcher* switcher = read->GetCameraSwitcher();
    ASSERT_NE(switcher, nullptr);
    EXPECT_EQ(switcher->GetDefaultCameraIndex(), 2);
    // The number still takes up a place: three entries are kept, so "Model::B" stays at index 2,
    // the index that CameraId gives as the default. Dropping the entry would move it to 1 and
    // leave the default pointing past the end.
    ASSERT_EQ(switcher->GetCameraNameCount(), 3);
    EXPECT_STREQ(switcher->GetCameraName(0), "Model::A");
    EXPECT_STREQ(switcher->GetCameraName(2), "Model::B");
}

} // namespace
