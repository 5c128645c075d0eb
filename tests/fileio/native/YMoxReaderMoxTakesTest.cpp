// The native reader's takes: which take blocks and take files are read into
// which objects, and how a take moves by its offset. Hostile take lists
// (names read twice, "Default", take file names leaving the folder, a
// foreign take file beside the scene) are one table.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YTakeInfo.h"
#include "scene/node/YMoxNode.h"
#include "support/NativeReaderFixture.h"

// Covers how the mox reader brings takes into a scene, at two depths. The accessor lets a test go
// past Read: it opens a file, selects section 0, sets the options and calls ReadTakes, or calls
// ApplyTakeOffset with no file at all, so the objects must already stand in the scene. Two tables
// hold the rows, one for offsets and one for take lists, and each row builds its own scene. Later
// tests write a real scene and go through Open, GetReadOptions and Read, where the read makes the
// objects itself.
class YMoxReaderMoxTestAccess {
public:
    static YMoxObjectStore* File(YMoxReaderMox& reader) { return reader.GetFile(); }
    // Stands in for the options a whole Read takes as its argument. The test keeps ownership, so
    // the options must outlive the ReadTakes call.
    static void SetOptions(YMoxReaderMox& reader, YStreamOptionsMox* options) { reader.mOptions = options; }
    static bool ReadTakes(YMoxReaderMox& reader, YMoxScene& scene) { return reader.ReadTakes(scene); }
    // The record is passed by non-const reference because its local span is moved along with the
    // keys.
    static bool ApplyTakeOffset(YMoxReaderMox& reader, YMoxScene& scene, YTakeInfo& record)
    {
        return reader.ApplyTakeOffset(scene, record);
    }
};

namespace {

using Access = YMoxReaderMoxTestAccess;

constexpr int64_t kSecond = YTime::kTicksPerSecond;

// Whether the object has a take node of that name besides its default one.
bool HasTake(YMoxTakeNodeContainer* object, const char* name)
{
    // Index 0 is the default take node and is passed over. Asking for "Default" is therefore true
    // only when a second node of that name was added.
    for (int i = 1; i < object->GetTakeNodeCount(); ++i) {
        if (std::string(object->GetTakeNodeName(i)) == name)
            return true;
    }
    return false;
}

// The key times, in seconds, of the node's "T/X" channel in the take.
std::vector<double> KeySeconds(YMoxNode* node, const char* take)
{
    std::vector<double> out;
    // Starts at 0, unlike HasTake, so that the keys of the default take can be asked for too. A
    // node without the take and a take without keys both give an empty list.
    for (int i = 0; i < node->GetTakeNodeCount(); ++i) {
        if (std::string(node->GetTakeNodeName(i)) != take)
            continue;
        YFCurve* curve = node->GetTakeNode(i)->GetCurveNode()->Find("T/X")->GetFCurve();
        for (int k = 0; k < curve->KeyGetCount(); ++k)
            out.push_back(static_cast<double>(curve->KeyGet(k).GetTime().Get()) / kSecond);
    }
    return out;
}

// A failed ASSERT here leaves only this helper, not the calling test: the failure is recorded and
// the test runs on without the key.
void Key(YMoxNode* node, const char* take, double seconds)
{
    // The key goes into the current take node, so the wanted take is made current first.
    ASSERT_TRUE(node->SetCurrentTakeNodeByName(take));
    YFCurve* curve = node->GetCurrentTakeNode()->GetCurveNode()->Find("T/X")->GetFCurve();
    ASSERT_GE(curve->KeyInsert(YTime(static_cast<int64_t>(seconds * kSecond))), 0);
    // Back to the default take, so that the index 0 checked after the offset is also the state
    // before it.
    ASSERT_TRUE(node->SetCurrentTakeNodeByIndex(0));
}

// --- the offset --------------------------------------------------------------------------------

struct OffsetCase {
    const char* name;
    // 1 adds the offset to the key times. The other values used here move the take so that its
    // first key lands on the offset.
    int mode;
    double offset;             // seconds
    std::vector<double> keys;  // of Cube's take
    std::vector<double> moved; // expected
    // Added to both ends of the record's span of 2 to 4 seconds, so -2 expects 0 to 2.
    double spanShift;          // of the record's local span
};

// When a take is moved to a start, the shift is the offset less the first key time: keys at 2 and
// 4 moved to 1 shift by 1 - 2 = -1 and end at 1 and 3. Mode 7 shows that a value other than 1 is
// handled like 0. Adding needs no start, so in the last row the record's span still moves by 1
// although there is no key to move.
const OffsetCase kOffsets[] = {
    {"added, no offset", 1, 0.0, {2, 4}, {2, 4}, 0},
    {"added", 1, 1.0, {2, 4}, {3, 5}, 1},
    {"moved to start at 0", 0, 0.0, {2, 4}, {0, 2}, -2},
    {"moved to start at 1", 7, 1.0, {2, 4}, {1, 3}, -1},
    // A take without keys has no start: nothing moves (the empty interval
    // gave an offset of about 2^63 ticks).
    {"no keys, moved", 0, 1.0, {}, {}, 0},
    {"no keys, added", 1, 1.0, {}, {}, 1},
};

// Idle's key at 1 second lies before Cube's first key at 2. Were it counted in the take's
// interval, the row that moves to 0 would shift by -1 instead of -2, and Cube's keys would end at
// 1 and 3.
TEST(YMoxReaderMoxTakeOffset, OnlyTheObjectsCarryingTheTakeMove)
{
    for (const OffsetCase& c : kOffsets) {
        SCOPED_TRACE(c.name);
        YMoxObjectManager manager;
        YMoxScene* scene = manager.CreateScene();
        YMoxNode* cube = manager.CreateNode("Cube");
        YMoxNode* idle = manager.CreateNode("Idle");
        ASSERT_TRUE(scene->GetRootNode()->AddChild(cube));
        ASSERT_TRUE(scene->GetRootNode()->AddChild(idle));
        ASSERT_NE(cube->AddTakeNode("Walk"), nullptr);
        for (double t : c.keys)
            Key(cube, "Walk", t);
        // Idle has no take "Walk": its own keys neither move nor widen the
        // take's interval.
        Key(idle, "Default", 1.0);
        // A switcher a file linked into the tree moves once.
        YMoxNode* switcher = scene->GetCameraSwitcherNode();
        // The switcher is now reachable both as a child of the root and through the scene. Moved
        // on both ways, keys at 2 and 4 with an offset of 1 would end at 4 and 6.
        ASSERT_TRUE(scene->GetRootNode()->AddChild(switcher));
        ASSERT_NE(switcher->AddTakeNode("Walk"), nullptr);
        for (double t : c.keys)
            Key(switcher, "Walk", t);
        YTakeInfo record;
        record.mName = "Walk";
        record.mImportOffsetMode = c.mode;
        record.mImportOffset = YTime(static_cast<int64_t>(c.offset * kSecond));
        // The span is set here and not derived from the keys, so its shift can be checked in the
        // rows without keys as well.
        record.mLocalTimeStart = YTime(2 * kSecond);
        record.mLocalTimeStop = YTime(4 * kSecond);
        // No file is opened: the offset works on the scene and the record alone.
        YMoxReaderMox reader(&manager, nullptr);
        EXPECT_TRUE(Access::ApplyTakeOffset(reader, *scene, record));
        EXPECT_EQ(KeySeconds(cube, "Walk"), c.moved);
        EXPECT_EQ(KeySeconds(switcher, "Walk"), c.moved);
        EXPECT_EQ(KeySeconds(idle, "Default"), std::vector<double>{1.0});
        EXPECT_EQ(record.mLocalTimeStart.Get(), static_cast<int64_t>((2 + c.spanShift) * kSecond));
        EXPECT_EQ(record.mLocalTimeStop.Get(), static_cast<int64_t>((4 + c.spanShift) * kSecond));
        // Reaching the keys of "Walk" must not leave that take current on the node.
        EXPECT_EQ(cube->GetCurrentTakeNodeIndex(), 0);
    }
}

// --- take lists --------------------------------------------------------------------------------

// One "Take" field of a hand-made "Takes" block.
struct TakeSpec {
    std::string name;
    std::string fileName;            // "" for none
    std::vector<std::string> models; // "Model" fields in the block
    // When false, the "Take" field is written with its name only and nothing for the reader to go
    // into.
    bool block = true;
};

// A take file: top-level "Model" fields.
struct TakeFileSpec {
    // The scene lies in "proj", so a path under "evil" is a file beside the scene's folder, not in
    // it.
    std::string path; // inside the test folder
    std::vector<std::string> models;
};

// Options records: name and selection.
struct RecordSpec {
    std::string name;
    // An unselected record is still added to the options; the reader has to pass over its take.
    bool selected = true;
};

struct TakeListCase {
    const char* name;
    std::vector<TakeSpec> takes;
    std::vector<TakeFileSpec> files;
    std::vector<RecordSpec> records;
    // Compared as an ordered list: Cube, Other, then the camera switcher.
    std::vector<std::string> reached; // models given take "Walk" ("Cube", "Other")
    int takeInfos;                    // records in the scene's list afterwards
    const char* message;              // part of the message, "" for none
};

// A block with "Model" fields wins over a take file; the file is read only when the block has
// none. File names are cut to their last component: "sub/../../evil/Walk.tak" becomes "Walk.tak"
// in "proj", whose file names Other, while the one in "evil" names Cube, so the reached model
// tells which was opened. A refused name, or a cut name with no file in the folder, still counts
// as a take read, with one record and no objects. Takes that are skipped, unlisted, unselected,
// nameless or without a block leave no record.
const TakeListCase kTakeLists[] = {
    {"the file's own take", {{"Walk", "Walk.tak", {"Model::Cube"}}}, {}, {{"Walk"}}, {"Cube"}, 1, ""},
    {"a foreign take file does not replace the file's own take",
     {{"Walk", "Walk.tak", {"Model::Cube"}}},
     {{"proj/Walk.tak", {"Model::Other"}}},
     {{"Walk"}},
     {"Cube"},
     1,
     ""},
    {"a take file is read when the take block holds no channels",
     {{"Walk", "Walk.tak", {}}},
     {{"proj/Walk.tak", {"Model::Other"}}},
     {{"Walk"}},
     {"Other"},
     1,
     ""},
    {"a take file name leaving the folder is looked up inside it",
     {{"Walk", "../evil/Walk.tak", {}}},
     {{"evil/Walk.tak", {"Model::Other"}}},
     {{"Walk"}},
     {},
     1,
     "Take file name \"../evil/Walk.tak\" read as \"Walk.tak\" inside the project folder"},
    {"a path is cut to its last component",
     {{"Walk", "sub/../../evil/Walk.tak", {}}},
     {{"evil/Walk.tak", {"Model::Cube"}}, {"proj/Walk.tak", {"Model::Other"}}},
     {{"Walk"}},
     {"Other"},
     1,
     "read as \"Walk.tak\" inside the project folder"},
    {"a backslash path is cut too",
     {{"Walk", "..\\evil\\Walk.tak", {}}},
     {{"proj/Walk.tak", {"Model::Other"}}},
     {{"Walk"}},
     {"Other"},
     1,
     "read as \"Walk.tak\" inside the project folder"},
    // A drive prefix would keep the name from being joined to the folder.
    {"a take file name with a drive is refused",
     {{"Walk", "C:Walk.tak", {}}},
     {{"proj/Walk.tak", {"Model::Other"}}},
     {{"Walk"}},
     {},
     1,
     "Take file name \"C:Walk.tak\" refused"},
    {"a take file name of \"..\" reads the block", {{"Walk", "..", {"Model::Cube"}}}, {}, {{"Walk"}}, {"Cube"}, 1, ""},
    {"the first take of a name is read once",
     {{"Walk", "", {"Model::Cube"}}, {"Walk", "", {"Model::Other"}}},
     {},
     {{"Walk"}},
     {"Cube"},
     1,
     "Take \"Walk\" skipped: the file holds an earlier take of that name"},
    {"a take named Default is skipped",
     {{"Default", "", {"Model::Cube"}}},
     {},
     {{"Default"}},
     {},
     0,
     "Take \"Default\" skipped"},
    {"a take the options do not list", {{"Walk", "", {"Model::Cube"}}}, {}, {{"Run"}}, {}, 0, ""},
    {"an unselected take", {{"Walk", "", {"Model::Cube"}}}, {}, {{"Walk", false}}, {}, 0, ""},
    {"a take without a block", {{"Walk", "", {}, false}}, {}, {{"Walk"}}, {}, 0, ""},
    {"a take without a name", {{"", "", {"Model::Cube"}}}, {}, {{""}}, {}, 0, ""},
    {"unknown models are passed over",
     {{"Walk", "", {"Model::Nobody", "Cube", "Model::Camera Switcher"}}},
     {},
     {{"Walk"}},
     {"Cube", "Camera Switcher"},
     1,
     ""},
};

// The static writers build files field by field through an object store, so each row decides
// exactly which fields its take list holds.
class YMoxReaderMoxTakesTest : public moxtest::NativeReaderFixture {
public:
    // Serves both take blocks and take files, since "Model" fields have the same form in each. The
    // block holds a version but no channels, so a model that is reached shows a new take node and
    // no keys.
    static void WriteModels(YMoxObjectStore& store, const std::vector<std::string>& models)
    {
        for (const std::string& model : models) {
            store.FieldWriteBegin("Model");
            store.FieldWriteString(model.c_str());
            store.FieldWriteBlockBegin();
            store.FieldWriteBegin("Version");
            store.FieldWriteDouble(1.1);
            store.FieldWriteEnd();
            store.FieldWriteBlockEnd();
            store.FieldWriteEnd();
        }
    }

    // The body runs between creating and closing the file and must leave closing to this function.
    // A failed ASSERT returns from here only, so the test goes on and is likely to fail again at a
    // later step.
    static void WriteFile(const std::string& path, const std::function<void(YMoxObjectStore&)>& body)
    {
        YMoxObjectStore::Ptr store = YMoxObjectStore::Create();
        ASSERT_TRUE(store->CreateFile(path.c_str(), true));
        body(*store);
        ASSERT_TRUE(store->ProjectClose());
    }

    static void WriteTakes(YMoxObjectStore& store, const std::vector<TakeSpec>& takes)
    {
        store.FieldWriteBegin("Takes");
        store.FieldWriteBlockBegin();
        for (const TakeSpec& take : takes) {
            store.FieldWriteBegin("Take");
            store.FieldWriteString(take.name.c_str());
            if (take.block) {
                store.FieldWriteBlockBegin();
                // An empty name leaves the "FileName" field out altogether instead of writing an
                // empty string.
                if (!take.fileName.empty()) {
                    store.FieldWriteBegin("FileName");
                    store.FieldWriteString(take.fileName.c_str());
                    store.FieldWriteEnd();
                }
                WriteModels(store, take.models);
                store.FieldWriteBlockEnd();
            }
            store.FieldWriteEnd();
        }
        store.FieldWriteBlockEnd();
        store.FieldWriteEnd();
    }
};

TEST_F(YMoxReaderMoxTakesTest, TakeListsAreReadIntoTheObjectsTheyName)
{
    for (const TakeListCase& c : kTakeLists) {
        SCOPED_TRACE(c.name);
        moxtest::TempDir folder;
        // Two sibling folders: the scene goes into "proj", and "evil" can only be reached by a
        // name that climbs out of it.
        ASSERT_EQ(mkdir((folder.Path() + "/proj").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((folder.Path() + "/evil").c_str(), 0700), 0);
        const std::string path = folder.File("proj/scene.mox");
        WriteFile(path, [&](YMoxObjectStore& store) { WriteTakes(store, c.takes); });
        for (const TakeFileSpec& file : c.files)
            WriteFile(folder.File(file.path), [&](YMoxObjectStore& store) { WriteModels(store, file.models); });

        // The hand-made file has no models of its own, so the objects the takes name must be in
        // the scene before ReadTakes runs.
        YMoxScene* read = manager->CreateScene();
        YMoxNode* cube = manager->CreateNode("Cube");
        YMoxNode* other = manager->CreateNode("Other");
        ASSERT_TRUE(read->GetRootNode()->AddChild(cube));
        ASSERT_TRUE(read->GetRootNode()->AddChild(other));
        std::unique_ptr<YStreamOptionsMox> readOptions = YStreamOptionsMox::Create();
        for (const RecordSpec& spec : c.records) {
            YTakeInfo record;
            record.mName = spec.name.c_str();
            record.mImportName = spec.name.c_str();
            record.mSelected = spec.selected;
            // Records with an empty name are accepted here too, so in the nameless row it is the
            // reader that drops the take.
            ASSERT_NE(readOptions->AddTakeInfo(record), nullptr);
        }
        // Set in every row, also where "Walk" is not read, so that the check below can tell
        // whether the scene took the name over without cause.
        readOptions->SetCurrentTakeName("Walk");
        YMoxReaderMox reader(manager.get(), nullptr);
        ASSERT_TRUE(reader.Open(path.c_str()));
        // ReadTakes is called without the Read around it, so the section has to be selected by
        // hand.
        ASSERT_TRUE(Access::File(reader)->SelectSection(0));
        Access::SetOptions(reader, readOptions.get());
        // True in every row: a take that is skipped or a file name that is refused is reported in
        // the message and does not fail the read.
        EXPECT_TRUE(Access::ReadTakes(reader, *read));

        std::vector<std::string> reached;
        for (YMoxTakeNodeContainer* object : {static_cast<YMoxTakeNodeContainer*>(cube),
                                              static_cast<YMoxTakeNodeContainer*>(other),
                                              static_cast<YMoxTakeNodeContainer*>(read->GetCameraSwitcherNode())}) {
            // Node names carry the prefix "Model::", which is 7 characters, so "Model::Cube" is
            // compared as "Cube".
            if (HasTake(object, "Walk"))
                reached.push_back(object->GetName().Buffer() + 7);
            // Index 0 is not counted by HasTake, so this catches a second take node called
            // "Default".
            EXPECT_FALSE(HasTake(object, "Default"));
        }
        EXPECT_EQ(reached, c.reached);
        EXPECT_EQ(read->GetTakeInfoCount(), c.takeInfos);
        // The scene's current take becomes "Walk" exactly when a take was read and the options
        // list it. It looks at the first record, so each row needs at least one.
        EXPECT_EQ(std::string(read->GetCurrentTakeName().Buffer()) == "Walk", c.takeInfos > 0 && c.records[0].name == "Walk");
        const std::string message = moxtest::ReaderMessage(reader);
        // A row with an empty text requires that the reader said nothing at all, not merely that a
        // text is absent.
        if (*c.message)
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        else
            EXPECT_EQ(message, "");
    }
}

} // namespace

namespace {

void WriteText(const std::string& path, const std::string& text)
{
    // Binary mode writes the text byte for byte, with no translation of line ends.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Files older than version 2000 keep takes only in take files: a missing
// one fails the read with the take file's error, and the other takes are
// still read.
TEST_F(YMoxReaderMoxTakesTest, AnOldFilesMissingTakeFileFailsThatTakeOnly)
{
    const std::string path = dir.File("old.mox");
    // Walk's block names Cube, yet Cube must not get the take: in a file this old the block does
    // not stand in for the missing "Walk.tak". Walk comes first, so that reading Run shows the
    // reader went on after the failure.
    WriteText(path, "; MOX 1.5.0 project file\n"
                    "Takes:  {\n"
                    "    Take: \"Walk\" {\n        FileName: \"Walk.tak\"\n        Model: \"Model::Cube\" {\n        }\n    }\n"
                    "    Take: \"Run\" {\n        FileName: \"Run.tak\"\n    }\n"
                    "}\n");
    WriteText(dir.File("Run.tak"), "Model: \"Model::Other\" {\n}\n");
    YMoxScene* read = manager->CreateScene();
    YMoxNode* cube = manager->CreateNode("Cube");
    YMoxNode* other = manager->CreateNode("Other");
    ASSERT_TRUE(read->GetRootNode()->AddChild(cube));
    ASSERT_TRUE(read->GetRootNode()->AddChild(other));
    for (const char* name : {"Walk", "Run"}) {
        YTakeInfo record;
        record.mName = name;
        ASSERT_NE(options->AddTakeInfo(record), nullptr);
    }
    YMoxReaderMox reader(manager.get(), nullptr);
    ASSERT_TRUE(reader.Open(path.c_str())) << reader.GetLastErrorString();
    ASSERT_TRUE(Access::File(reader)->SelectSection(0));
    Access::SetOptions(reader, options.get());
    EXPECT_FALSE(Access::ReadTakes(reader, *read));
    // The error of the first take must survive the second one, which is read without trouble.
    EXPECT_EQ(reader.GetLastErrorID(), 3) << reader.GetLastErrorString();
    EXPECT_FALSE(HasTake(cube, "Walk"));
    EXPECT_TRUE(HasTake(other, "Run"));
    // The failed take leaves no record in the scene, so the only entry is Run's.
    ASSERT_EQ(read->GetTakeInfoCount(), 1);
    EXPECT_STREQ(read->GetTakeInfoAt(0)->mName.Buffer(), "Run");
}

} // namespace

namespace {

// Through the whole read, in each encoding: the selected takes come back
// on the objects the read makes, with their spans moved by the offset, and
// the options' current take is current.
TEST_F(YMoxReaderMoxTakesTest, AWholeReadBringsTheSelectedTakesBack)
{
    YMoxNode* cube = manager->CreateNode("Cube");
    ASSERT_TRUE(scene->GetRootNode()->AddChild(cube));
    for (const char* take : {"Walk", "Run"}) {
        ASSERT_TRUE(scene->CreateTake(take));
        YTakeInfo info;
        info.mName = take;
        // The reference span starts out equal to the local one, so the checks after the read can
        // tell that only the local span was moved.
        info.mLocalTimeStart = YTime(1 * kSecond);
        info.mLocalTimeStop = YTime(3 * kSecond);
        info.mReferenceTimeStart = info.mLocalTimeStart;
        info.mReferenceTimeStop = info.mLocalTimeStop;
        ASSERT_TRUE(scene->SetTakeInfo(info));
    }
    Key(cube, "Walk", 1.0);
    Key(cube, "Walk", 3.0);
    // Comes after the keys, because Key puts the node back to its default take.
    ASSERT_TRUE(scene->SetCurrentTake("Walk"));
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        const std::string path = WriteScene(format);

        YMoxReaderMox reader(manager.get(), nullptr);
        ASSERT_TRUE(reader.Open(path.c_str())) << reader.GetLastErrorString();
        // The content scan stands in for a Summary the file lacks.
        std::unique_ptr<YStreamOptionsMox> readOptions = reader.GetReadOptions(nullptr, true);
        ASSERT_NE(readOptions, nullptr) << reader.GetLastErrorString();
        // FindTakeInfo gives pointers into the options, so the changes below are made in place and
        // must come before Read.
        YTakeInfo* walk = readOptions->FindTakeInfo("Walk");
        YTakeInfo* run = readOptions->FindTakeInfo("Run");
        ASSERT_NE(walk, nullptr);
        ASSERT_NE(run, nullptr);
        walk->mImportOffsetMode = YTakeInfo::eImportOffsetAdd;
        walk->mImportOffset = YTime(kSecond);
        run->mSelected = false;
        YMoxScene* read = manager->CreateScene();
        ASSERT_TRUE(reader.Read(read, readOptions.get())) << reader.GetLastErrorString();
        // Asked of the reader because the manager also holds the source scene's Cube; this is the
        // node the read made.
        YMoxNode* readCube = reader.FindModel("Model::Cube");
        ASSERT_NE(readCube, nullptr);
        EXPECT_TRUE(HasTake(readCube, "Walk"));
        EXPECT_FALSE(HasTake(readCube, "Run"));
        ASSERT_EQ(read->GetTakeInfoCount(), 1);
        const YTakeInfo* info = read->GetTakeInfoAt(0);
        EXPECT_STREQ(info->mName.Buffer(), "Walk");
        // The local span written as 1 to 3 seconds comes back as 2 to 4 with the added second,
        // while the reference span keeps its start at 1.
        EXPECT_EQ(info->mLocalTimeStart, YTime(2 * kSecond));
        EXPECT_EQ(info->mLocalTimeStop, YTime(4 * kSecond));
        EXPECT_EQ(info->mReferenceTimeStart, YTime(1 * kSecond));
        EXPECT_STREQ(read->GetCurrentTakeName().Buffer(), "Walk");
        EXPECT_EQ(moxtest::ReaderMessage(reader), "");
        ASSERT_TRUE(reader.Close());
    }
}

// Cube has no keys here. What counts is that the read scene's root gets a node for each selected
// take and none for the unselected one, since making a take current depends on the root carrying
// it.
TEST_F(YMoxReaderMoxTakesTest, TheRootCarriesEveryTakeReadSoThatTheSceneCanMakeItCurrent)
{
    YMoxNode* cube = manager->CreateNode("Cube");
    ASSERT_TRUE(scene->GetRootNode()->AddChild(cube));
    ASSERT_TRUE(scene->CreateTake("Walk"));
    ASSERT_TRUE(scene->CreateTake("Run"));
    YMoxWriterMox6 writer(manager.get(), nullptr);
    const std::string path = NextFile();
    ASSERT_TRUE(writer.Open(path.c_str()));
    ASSERT_TRUE(writer.Write(scene, options.get()));
    ASSERT_TRUE(writer.Close());
    YMoxReaderMox reader(manager.get(), nullptr);
    ASSERT_TRUE(reader.Open(path.c_str())) << reader.GetLastErrorString();
    std::unique_ptr<YStreamOptionsMox> readOptions = reader.GetReadOptions(nullptr, true);
    ASSERT_NE(readOptions, nullptr) << reader.GetLastErrorString();
    ASSERT_NE(readOptions->FindTakeInfo("Run"), nullptr);
    readOptions->FindTakeInfo("Run")->mSelected = false;
    YMoxScene* read = manager->CreateScene();
    ASSERT_TRUE(reader.Read(read, readOptions.get())) << reader.GetLastErrorString();
    EXPECT_TRUE(HasTake(read->GetRootNode(), "Walk"));
    EXPECT_FALSE(HasTake(read->GetRootNode(), "Run"));
    // Errors left by the read are cleared first, so that the check after SetCurrentTake sees only
    // what that call reports.
    read->GetError().ClearLastError();
    EXPECT_TRUE(read->SetCurrentTake("Walk"));
    EXPECT_FALSE(read->GetError().HasError()) << read->GetError().GetLastErrorString();
    ASSERT_TRUE(reader.Close());
}

} // namespace
