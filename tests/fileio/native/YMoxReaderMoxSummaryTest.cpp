// The native reader's read options: the Summary the writer appends, the scan
// of files without one and the Summary it appends, the Summary's rewrite,
// thumbnails, scene information, and the take list with its take files.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YTakeInfo.h"
#include "scene/node/YMoxNode.h"
#include "support/FileBytes.h"
#include "support/NativeReaderFixture.h"

// Exercises the reader's read options, Summary rewrite and thumbnail reading by writing a small
// file and reading it back. Input comes from three sources: a scene saved by the writer, a binary
// store filled field by field through callbacks, and ASCII text assembled in the test. A test that
// needs just the resulting options goes through the fixture's Options, which opens a new reader
// per call and so sees what is on disk at that moment. Tests that look at messages, errors or
// repeated use keep a reader of their own. This class passes on the reader's store and its
// ReadThumbnail, since the thumbnail test must select section 0 itself before reading.
class YMoxReaderMoxTestAccess {
public:
    static YMoxObjectStore* File(YMoxReaderMox& reader) { return reader.GetFile(); }
    static YMoxThumbnail* ReadThumbnail(YMoxReaderMox& reader) { return reader.ReadThumbnail(); }
};

namespace {

using moxtest::AsciiFile;
using moxtest::WriteAll;

// A thumbnail block of the given fields ("" leaves a field out) and count
// pixel values.
std::string ThumbnailBlock(const std::string& size, const std::string& encoding, int pixels)
{
    std::string text = "Thumbnail:  {\n    Version: 100\n    Format: 0\n";
    if (!size.empty())
        text += "    Size: " + size + "\n";
    if (!encoding.empty())
        text += "    ImageEncoding: " + encoding + "\n";
    if (pixels > 0) {
        // Value i is i modulo 256, so a test can work out the expected byte from the index alone:
        // index 97 holds 97 and index 291 holds 35. The comma goes before each value but the
        // first, so the list has no trailing comma.
        text += "    ImageData: ";
        for (int i = 0; i < pixels; ++i)
            text += (i ? "," : "") + std::to_string(i % 256);
        text += "\n";
    }
    return text + "}\n";
}

// Adds binary files made by hand and a one-call way to the read options. The manager, the scene,
// the temporary folder and the file names come from the base fixture.
class YMoxReaderMoxSummaryTest : public moxtest::NativeReaderFixture {
public:
    // A binary file by hand: section 0 holds body fields written by the
    // callback, then one appended section per Summary writer.
    template <class Body, class... Summaries>
    std::string WriteBinary(Body body, Summaries... summaries)
    {
        const std::string path = NextFile();
        auto store = YMoxObjectStore::Create();
        // EXPECT is used here because a gtest ASSERT returns without a value, which does not
        // compile in a function that returns a string.
        EXPECT_TRUE(store->ProjectCreate(path.c_str(), true));
        body(*store);
        // Section 0 is finished before another section is appended. The fold over the comma
        // operator runs left to right, so the callbacks' sections stand in the file in argument
        // order, and with no callbacks it expands to nothing, which gives a file without a
        // Summary.
        EXPECT_TRUE(store->FinishSection());
        (AppendSummary(*store, summaries), ...);
        EXPECT_TRUE(store->ProjectClose());
        return path;
    }

    // Writes the section and the Summary field with its block around the callback, so a callback
    // supplies just the fields inside the block. Begin and end calls must stay paired in this
    // nesting.
    template <class Summary>
    static void AppendSummary(YMoxObjectStore& store, Summary summary)
    {
        EXPECT_TRUE(store.AppendSection(false));
        store.FieldWriteBegin("Summary");
        store.FieldWriteBlockBegin();
        summary(store);
        store.FieldWriteBlockEnd();
        store.FieldWriteEnd();
        EXPECT_TRUE(store.FinishSection());
    }

    // The reader lives only for this call, so the options handed back must not depend on it. With
    // scan false, a file without a Summary gives null; with scan true, its contents are gone
    // through instead.
    std::unique_ptr<YStreamOptionsMox> Options(const std::string& path, bool scan)
    {
        YMoxReaderMox reader(manager.get(), nullptr);
        EXPECT_TRUE(reader.Open(path.c_str())) << reader.GetLastErrorString();
        return reader.GetReadOptions(nullptr, scan);
    }
};

// Body for files whose section 0 stays without fields, so that whatever the options report comes
// from the Summary.
void Nothing(YMoxObjectStore&) {}

// --- the writer's Summary ------------------------------------------------------------------

TEST_F(YMoxReaderMoxSummaryTest, TheWritersSummaryGivesTakesSceneInformationAndCounts)
{
    // One node is added below the root, and the model count expected further down is 1, so the
    // root itself is not counted.
    ASSERT_TRUE(scene->GetRootNode()->AddChild(manager->CreateNode("A")));
    ASSERT_TRUE(scene->CreateTake("Walk"));
    ASSERT_TRUE(scene->CreateTake("Run"));
    // The name equals that of a take created above, so the comment lands on that take and the list
    // still holds two entries.
    YTakeInfo info;
    info.mName = "Run";
    info.mComments = "fast";
    ASSERT_TRUE(scene->SetTakeInfo(info));
    ASSERT_TRUE(scene->SetCurrentTake("Run"));
    YMoxSceneInfo* sceneInfo = manager->CreateSceneInfo();
    sceneInfo->mTitle = "Harbour";
    YMoxThumbnail* thumbnail = manager->CreateThumbnail();
    // The size is set before the pixel is written. Byte 5 lies well inside the 64 * 64 * 3 = 12288
    // bytes, and its value of 200 shows later that the image came back and not just its size.
    thumbnail->SetSize(64);
    thumbnail->GetThumbnailImage()[5] = 200;
    sceneInfo->SetSceneThumbnail(thumbnail);
    scene->SetSceneInfo(sceneInfo);

    // Scanning is off, so the answers below have to come from the Summary that the writer put in
    // the file.
    const auto read = Options(WriteScene(YMoxWriterMox6::eFormatBinary), false);
    ASSERT_NE(read, nullptr);
    // Comparing whole vectors checks the number of takes, their names and their creation order at
    // once.
    std::vector<std::string> names;
    for (int i = 0; i < read->GetTakeInfoCount(); ++i)
        names.push_back(read->GetTakeInfo(i)->mName.Buffer());
    EXPECT_EQ(names, (std::vector<std::string>{"Walk", "Run"}));
    EXPECT_EQ(read->GetCurrentTakeName(), "Run");
    EXPECT_EQ(read->FindTakeInfo("Run")->mComments, "fast");
    // The test never sets an import name; it is expected to come back equal to the take's name.
    EXPECT_EQ(read->FindTakeInfo("Run")->mImportName, "Run");
    EXPECT_EQ(read->GetCount(YStreamOptionsMox::eCountModel), 1);
    ASSERT_NE(read->GetSceneInfo(), nullptr);
    EXPECT_EQ(read->GetSceneInfo()->mTitle, "Harbour");
    const YMoxThumbnail* back = read->GetSceneInfo()->GetSceneThumbnail();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSize(), 64);
    EXPECT_EQ(back->GetThumbnailImage()[5], 200);
}

// Two Summaries disagree on one field: the first says 0, the second 1. A reader that stopped at
// the first would report false, so true proves that the later section was used.
TEST_F(YMoxReaderMoxSummaryTest, TheLastAppendedSummaryWins)
{
    const std::string path = WriteBinary(
        Nothing, [](YMoxObjectStore& s) { s.WriteField("Template", 0); },
        [](YMoxObjectStore& s) { s.WriteField("Template", 1); });
    const auto read = Options(path, false);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->GetTemplate());
}

TEST_F(YMoxReaderMoxSummaryTest, ASummaryOfVersion100HoldsNoSceneInformation)
{
    // The same scene information block goes into both files, so the version number is the single
    // difference between them.
    const auto sceneInfo = [](YMoxObjectStore& s) {
        s.FieldWriteBegin("SceneInfo");
        s.FieldWriteString("SceneInfo::GlobalInfo");
        s.FieldWriteString("UserData");
        s.FieldWriteBlockBegin();
        s.WriteField("Type", "UserData");
        s.FieldWriteBlockEnd();
        s.FieldWriteEnd();
    };
    for (int version : {100, 101}) {
        SCOPED_TRACE(version);
        const auto read = Options(WriteBinary(Nothing,
                                              [&](YMoxObjectStore& s) {
                                                  s.WriteField("Version", version);
                                                  sceneInfo(s);
                                              }),
                                  false);
        ASSERT_NE(read, nullptr);
        // The comparison turns around with the version: for 100 the scene information must be
        // null, for 101 it must be there.
        EXPECT_EQ(read->GetSceneInfo() != nullptr, version == 101);
    }
}

// The largest 32-bit value comes through unchanged, while a negative count is reported as 0: -5
// media become 0. No takes are written, so the take list is empty.
TEST_F(YMoxReaderMoxSummaryTest, CountsAreReportedAsTheSummaryGivesThem)
{
    const auto read = Options(WriteBinary(Nothing,
                                          [](YMoxObjectStore& s) {
                                              s.FieldWriteBegin("ContentCount");
                                              s.FieldWriteBlockBegin();
                                              s.WriteField("Model", INT32_MAX);
                                              s.WriteField("Media", -5);
                                              s.FieldWriteBlockEnd();
                                              s.FieldWriteEnd();
                                          }),
                              false);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetCount(YStreamOptionsMox::eCountModel), INT32_MAX);
    EXPECT_EQ(read->GetCount(YStreamOptionsMox::eCountMedia), 0);
    EXPECT_EQ(read->GetTakeInfoCount(), 0);
}

// --- files without a Summary ----------------------------------------------------------------

TEST_F(YMoxReaderMoxSummaryTest, AFileWithoutSummaryIsScannedAndGainsOneWhenWritable)
{
    // Two models and one device without a name: the scan has to count fields by kind, whether or
    // not they carry a name.
    const std::string path = WriteBinary([](YMoxObjectStore& s) {
        s.FieldWriteBegin("Model");
        s.FieldWriteString("Model::A");
        s.FieldWriteEnd();
        s.FieldWriteBegin("Model");
        s.FieldWriteString("Model::B");
        s.FieldWriteEnd();
        s.FieldWriteBegin("Device");
        s.FieldWriteEnd();
    });
    // This call must come before the scanning one. The scan appends a Summary to the file, after
    // which a call without scanning no longer gives null.
    EXPECT_EQ(Options(path, false), nullptr);
    const auto scanned = Options(path, true);
    ASSERT_NE(scanned, nullptr);
    EXPECT_EQ(scanned->GetCount(YStreamOptionsMox::eCountModel), 2);
    EXPECT_EQ(scanned->GetCount(YStreamOptionsMox::eCountDevice), 1);
    // The appended Summary now answers without a scan.
    const auto summary = Options(path, false);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->GetCount(YStreamOptionsMox::eCountModel), 2);
}

// The scan's result is still returned when the file cannot take a Summary: the model is counted,
// and the bytes on disk are compared with the same text built anew.
TEST_F(YMoxReaderMoxSummaryTest, AReadOnlyFileWithoutSummaryStaysAsItWas)
{
    const std::string path = NextFile();
    WriteAll(path, AsciiFile(5800, "Model: \"Model::A\" {\n}\n"));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const auto scanned = Options(path, true);
    ASSERT_NE(scanned, nullptr);
    EXPECT_EQ(scanned->GetCount(YStreamOptionsMox::eCountModel), 1);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep the compiler from taking this line for
    // a function declaration.
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, AsciiFile(5800, "Model: \"Model::A\" {\n}\n"));
}

TEST_F(YMoxReaderMoxSummaryTest, TheScanCountsConstraintsClipsAndFindsTheTemplateMark)
{
    struct Case {
        const char* model;
        // The underscore is there because template is a C++ keyword.
        bool template_;
    };
    // The mark has to be the whole model name, with or without the Model:: prefix, and in lower
    // case. Capitals or a leading x make it an ordinary name.
    const Case cases[] = {{"Model::~moxexport~", true}, {"~moxexport~", true}, {"Model::~MOXEXPORT~", false},
                          {"Model::x~moxexport~", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const std::string path = NextFile();
        // The expected counts follow from this text. Constraints are summed over the groups, two
        // in G1 and one in G2, giving 3. Of the two videos just V1 has the type Clip, so media is
        // 1.
        WriteAll(path, AsciiFile(5800, std::string("Model: \"Model::A\" {\n}\nModel: \"") + c.model +
                                           "\" {\n}\n"
                                           "Constraints:  {\n    Group: \"G1\" {\n        Constraint: \"C1\" {\n"
                                           "        }\n        Constraint: \"C2\" {\n        }\n    }\n"
                                           "    Group: \"G2\" {\n        Constraint: \"C3\" {\n        }\n    }\n}\n"
                                           "Media:  {\n    Video:  {\n        Video: \"V1\" {\n"
                                           "            Type: \"Clip\"\n        }\n        Video: \"V2\" {\n"
                                           "            Type: \"Other\"\n        }\n    }\n}\n"));
        const auto read = Options(path, true);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetTemplate(), c.template_);
        // Model::A and the second model make 2 in each case, so a model that carries the template
        // mark is still counted as a model.
        EXPECT_EQ(read->GetCount(YStreamOptionsMox::eCountModel), 2);
        EXPECT_EQ(read->GetCount(YStreamOptionsMox::eCountConstraint), 3);
        EXPECT_EQ(read->GetCount(YStreamOptionsMox::eCountMedia), 1);
    }
}

// --- the take list ----------------------------------------------------------------------------

TEST_F(YMoxReaderMoxSummaryTest, TheCurrentTakeIsOneOfTheList)
{
    struct Case {
        const char* takes;
        const char* current;
    };
    // A current take that is in the list is kept even when it is not the first. A name that is not
    // in the list falls back to the first take, here A, and an empty list gives an empty name.
    const Case cases[] = {
        {"    Current: \"B\"\n    Take: \"A\" {\n    }\n    Take: \"B\" {\n    }\n", "B"},
        {"    Current: \"Gone\"\n    Take: \"A\" {\n    }\n    Take: \"B\" {\n    }\n", "A"},
        {"    Current: \"Gone\"\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.takes);
        const std::string path = NextFile();
        WriteAll(path, AsciiFile(5800, std::string("Takes:  {\n") + c.takes + "}\n"));
        const auto read = Options(path, true);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetCurrentTakeName(), c.current);
    }
}

TEST_F(YMoxReaderMoxSummaryTest, TakeFilesAreLookedUpInsideTheProjectFolderOnly)
{
    // The project in a folder of its own; beside that folder a take file
    // that no name in the project may reach.
    const std::string folder = dir.File("project");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    WriteAll(dir.File("Secret.tak"), AsciiFile(6000, "Comments: \"outside\"\n"));
    WriteAll(folder + "/Walk.tak", AsciiFile(6000, "Comments: \"from the take file\"\n"));
    struct Case {
        const char* fileName;
        const char* comments;
        const char* message; // a text the message must hold, or null
    };
    // What counts is the part after the last slash or backslash, looked up beside the project.
    // Secret.tak is not in that folder, so the take keeps the main file's comment, while
    // /elsewhere/Walk.tak becomes Walk.tak and is found. Names that leave nothing or two dots,
    // such as "../" and "sub/..", are refused.
    const Case cases[] = {
        {"Walk.tak", "from the take file", nullptr},
        {"../Secret.tak", "in the main file", "\"../Secret.tak\" read as \"Secret.tak\""},
        {"..\\\\Secret.tak", "in the main file", "read as \"Secret.tak\""},
        {"/elsewhere/Walk.tak", "from the take file", "read as \"Walk.tak\""},
        {"sub/..", "in the main file", "refused"},
        {"../", "in the main file", "refused"},
        {"", "in the main file", "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        // The scene file is put into the project folder instead of under NextFile, because take
        // files are looked up relative to it. The counter gives each case a new name.
        const std::string path = folder + "/scene" + std::to_string(++files) + ".mox";
        // The main file and the take files all hold a Comments field with different texts, so the
        // comment read back tells which file it came from.
        WriteAll(path, AsciiFile(6000, std::string("Takes:  {\n    Current: \"Walk\"\n    Take: \"Walk\" {\n"
                                                   "        FileName: \"") +
                                           c.fileName + "\"\n        Comments: \"in the main file\"\n    }\n}\n"));
        // The reader is kept here instead of going through Options, because its message is
        // examined after the options are read.
        YMoxReaderMox reader(manager.get(), nullptr);
        ASSERT_TRUE(reader.Open(path.c_str()));
        const auto read = reader.GetReadOptions(nullptr, true);
        ASSERT_NE(read, nullptr);
        // The take stays in the list even when its file name is refused or leads to no file.
        ASSERT_EQ(read->GetTakeInfoCount(), 1);
        EXPECT_EQ(read->GetTakeInfo(0)->mComments, c.comments);
        EXPECT_TRUE(moxtest::MessageHolds(reader, c.message));
    }
}

// Here AsciiFile gets 1000 instead of 6000, and the fallback differs: with 6000 an absent take
// file leaves the main file's comment in force, with 1000 the comment is ignored and the stop time
// is zero.
TEST_F(YMoxReaderMoxSummaryTest, AnOldFilesMissingTakeFileLeavesTheTakeEmpty)
{
    const std::string path = NextFile();
    WriteAll(path, AsciiFile(1000, "Takes:  {\n    Take: \"Walk\" {\n        FileName: \"Missing.tak\"\n"
                                   "        Comments: \"in the main file\"\n    }\n}\n"));
    const auto read = Options(path, true);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetTakeInfoCount(), 1);
    EXPECT_EQ(read->GetTakeInfo(0)->mComments, "");
    EXPECT_EQ(read->GetTakeInfo(0)->mLocalTimeStop, YTime(0));
}

// --- thumbnails ---------------------------------------------------------------------------------

TEST_F(YMoxReaderMoxSummaryTest, ThumbnailsOfTheTwoSizesOnly)
{
    // A null thumbnail has two forms that the size alone cannot tell apart: dropped without a
    // word, or refused with a message. The noted flag separates them.
    struct Case {
        const char* what;
        std::string size;
        std::string encoding;
        int pixels;
        int expectedSize; // 0: refused
        bool noted;
    };
    // Size 0, no size and encoding 1 give no thumbnail and no message; other sizes than 64 and 128
    // give a message. 23171 is the smallest edge whose square times 4 passes the 32-bit signed
    // limit: 2147580964 against 2147483647. An absent encoding is accepted, and so is a list of
    // pixels that is short or absent.
    const Case cases[] = {
        {"64 with its pixels", "64", "0", 64 * 64 * 3, 64, false},
        {"128 with its pixels", "128", "0", 128 * 128 * 3, 128, false},
        {"64 without ImageData keeps its pixels unread", "64", "0", 0, 64, false},
        {"a short ImageData reads what is there", "64", "", 10, 64, false},
        {"encoding 1 is dropped", "64", "1", 10, 0, false},
        {"size 0 is dropped", "0", "0", 0, 0, false},
        {"no size is dropped", "", "0", 0, 0, false},
        {"63 is refused", "63", "0", 10, 0, true},
        {"256 is refused", "256", "0", 10, 0, true},
        {"23171 would overflow", "23171", "0", 10, 0, true},
        {"2^31 - 1", "2147483647", "0", 10, 0, true},
        {"negative", "-64", "0", 10, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = NextFile();
        WriteAll(path, AsciiFile(6000, ThumbnailBlock(c.size, c.encoding, c.pixels)));
        YMoxReaderMox reader(manager.get(), nullptr);
        ASSERT_TRUE(reader.Open(path.c_str()));
        // ReadThumbnail is called directly here, so the section that holds the block has to be
        // selected first.
        ASSERT_TRUE(YMoxReaderMoxTestAccess::File(reader)->SelectSection(0));
        YMoxThumbnail* thumbnail = YMoxReaderMoxTestAccess::ReadThumbnail(reader);
        YString message;
        reader.GetMessage(message);
        // The message is checked before the branch on null, so that the dropped and refused cases
        // are covered as well.
        EXPECT_EQ(!message.IsEmpty(), c.noted) << message.Buffer();
        if (c.expectedSize == 0) {
            EXPECT_EQ(thumbnail, nullptr);
            continue;
        }
        ASSERT_NE(thumbnail, nullptr);
        EXPECT_EQ(thumbnail->GetSize(), c.expectedSize);
        // Only bytes that the file supplied are compared. The step of 97 shares no factor with
        // 256, so the samples run through varied values. With 10 pixels just index 0 is looked at,
        // and without ImageData the loop does not run.
        const int read = std::min(c.pixels, thumbnail->GetSizeInBytes());
        for (int i = 0; i < read; i += 97)
            EXPECT_EQ(thumbnail->GetThumbnailImage()[i], i % 256) << i;
    }
}

// --- rewriting the Summary ---------------------------------------------------------------------

TEST_F(YMoxReaderMoxSummaryTest, UpdateSummaryAnswersWhetherItWrote)
{
    // One scene is saved in both formats, so the differing answers of UpdateSummary below come
    // from the format and not from the content.
    ASSERT_TRUE(scene->CreateTake("Walk"));
    const std::string binary = WriteScene(YMoxWriterMox6::eFormatBinary);
    const std::string ascii = WriteScene(YMoxWriterMox6::eFormatAscii);

    auto changed = YStreamOptionsMox::Create();
    YMoxSceneInfo* info = manager->CreateSceneInfo();
    info->mTitle = "Renamed";
    changed->SetSceneInfo(info);
    YTakeInfo walk;
    walk.mName = "Walk";
    walk.mComments = "slower";
    changed->AddTakeInfo(walk);
    // This take does not exist in the file. The rewrite must update Walk and leave Extra out,
    // which is why a single take is expected afterwards.
    YTakeInfo extra;
    extra.mName = "Extra";
    changed->AddTakeInfo(extra);
    {
        // The inner scope ends this reader before Options opens the same file again, so the check
        // reads what was really written.
        YMoxReaderMox reader(manager.get(), nullptr);
        ASSERT_TRUE(reader.Open(binary.c_str()));
        EXPECT_TRUE(reader.UpdateSummary(changed.get()));
        ASSERT_TRUE(reader.Close());
    }
    const auto read = Options(binary, false);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->GetSceneInfo(), nullptr);
    EXPECT_EQ(read->GetSceneInfo()->mTitle, "Renamed");
    ASSERT_EQ(read->GetTakeInfoCount(), 1);
    EXPECT_EQ(read->GetTakeInfo(0)->mComments, "slower");
    EXPECT_EQ(read->GetSceneInfo()->mTitle, "Renamed");

    // An ASCII file and a reader that never opened one both answer false, with the same options
    // that succeeded on the binary file.
    YMoxReaderMox reader(manager.get(), nullptr);
    ASSERT_TRUE(reader.Open(ascii.c_str()));
    EXPECT_FALSE(reader.UpdateSummary(changed.get()));
    YMoxReaderMox closed(manager.get(), nullptr);
    EXPECT_FALSE(closed.UpdateSummary(changed.get()));
}

TEST_F(YMoxReaderMoxSummaryTest, AReadLeavesTheReaderAsAFreshOpenDoes)
{
    ASSERT_TRUE(scene->GetRootNode()->AddChild(manager->CreateNode("A")));
    ASSERT_TRUE(scene->CreateTake("Walk"));
    ASSERT_TRUE(scene->CreateTake("Run"));
    const std::string path = WriteScene(YMoxWriterMox6::eFormatBinary);
    YMoxReaderMox reader(manager.get(), nullptr);
    ASSERT_TRUE(reader.Open(path.c_str()));
    auto first = reader.GetReadOptions(nullptr, false);
    ASSERT_NE(first, nullptr);
    // Reading the scene moves the reader through the file. The steps after it fail if a position
    // or selection left over from this read affects the next request.
    ASSERT_TRUE(reader.Read(manager->CreateScene(), first.get())) << reader.GetLastErrorString();

    // Read options and the Summary's rewrite on the same reader, after the
    // read, see the file's own Summary.
    auto again = reader.GetReadOptions(nullptr, false);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->GetTakeInfoCount(), 2);
    EXPECT_EQ(again->GetTakeInfo(0)->mName, "Walk");
    EXPECT_EQ(again->GetTakeInfo(1)->mName, "Run");
    YMoxSceneInfo* info = manager->CreateSceneInfo();
    info->mTitle = "After the read";
    again->SetSceneInfo(info);
    EXPECT_TRUE(reader.UpdateSummary(again.get()));
    // A second read of the same reader reads the whole scene again.
    YMoxScene* second = manager->CreateScene();
    // This read follows both a full read and a rewrite of the Summary on the open file. Exactly
    // one child must come back: none would mean the content was not read again.
    ASSERT_TRUE(reader.Read(second, again.get())) << reader.GetLastErrorString();
    ASSERT_EQ(second->GetRootNode()->GetChildCount(), 1);
    // The node was created as A, and the name read back carries the Model:: prefix.
    EXPECT_STREQ(second->GetRootNode()->GetChild(0)->GetName().Buffer(), "Model::A");
    // The reader is closed before the file is opened again through Options, which then has to find
    // the new title on disk.
    ASSERT_TRUE(reader.Close());

    const auto read = Options(path, false);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->GetSceneInfo(), nullptr);
    EXPECT_EQ(read->GetSceneInfo()->mTitle, "After the read");
}

TEST_F(YMoxReaderMoxSummaryTest, NoFileGivesNoOptions)
{
    // Open is never called. Even with scanning allowed the result is null, and the error
    // identifier tells this apart from a file that merely has no Summary.
    YMoxReaderMox reader(manager.get(), nullptr);
    EXPECT_EQ(reader.GetReadOptions(nullptr, true), nullptr);
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
}

} // namespace
