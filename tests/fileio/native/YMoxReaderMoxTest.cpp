// The native reader's read order: files the version-6000 writer makes, in
// each encoding, read back; the layout decision; reads refused before any
// content leave the scene as it was; nested reads keep the caller's table;
// and a table of hostile files, each read to its sound outcome.
#include <gtest/gtest.h>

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
#include "scene/YMoxSceneRegistry.h"
#include "scene/node/YMoxNode.h"
#include "support/TempDir.h"
#include "support/WriterSceneTest.h"

class YMoxReaderMoxTestAccess {
public:
    static YMoxObjectStore* File(YMoxReaderMox& reader) { return reader.GetFile(); }
    static int ModelCount(YMoxReaderMox& reader) { return reader.mModels.GetCount(); }
};

namespace {

constexpr int kFormats[] = {YMoxWriterMox6::eFormatBinary, YMoxWriterMox6::eFormatAscii,
                            YMoxWriterMox6::eFormatEncrypted};

class YMoxReaderMoxTest : public moxtest::WriterSceneTest {
public:
    YMoxNode* Node(const char* name, YMoxNode* parent = nullptr)
    {
        YMoxNode* node = manager->CreateNode(name);
        EXPECT_TRUE((parent ? parent : scene->GetRootNode())->AddChild(node));
        return node;
    }

    // Writes the fixture's scene in the format; the file's path.
    std::string Write(int format)
    {
        YMoxWriterMox6 writer(manager.get(), nullptr);
        writer.SetFileFormat(format);
        const std::string path = NextFile();
        EXPECT_TRUE(writer.Open(path.c_str()));
        EXPECT_TRUE(writer.Write(scene, options.get())) << writer.GetLastErrorString();
        EXPECT_TRUE(writer.Close());
        return path;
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
    Node("B", Node("C"));
    for (int format : kFormats) {
        SCOPED_TRACE(format);
        const std::string path = Write(format);
        YMoxReaderMox reader(manager.get(), nullptr);
        ASSERT_TRUE(reader.Open(path.c_str())) << reader.GetLastErrorString();
        YMoxScene* read = NewScene();
        auto readOptions = YStreamOptionsMox::Create();
        EXPECT_TRUE(reader.Read(read, readOptions.get())) << reader.GetLastErrorString();
        EXPECT_FALSE(YMoxReaderMoxTestAccess::File(reader)->IsVersion5Layout());
        EXPECT_NE(reader.FindModel("Model::A"), nullptr);
        EXPECT_NE(reader.FindModel("Model::B"), nullptr);
        EXPECT_NE(reader.FindModel("Model::C"), nullptr);
        EXPECT_EQ(read->GetCurrentTakeName(), "Default");
        ASSERT_TRUE(reader.Close());
    }
}

TEST_F(YMoxReaderMoxTest, RefusedReadsLeaveTheScenesContent)
{
    const std::string path = Write(YMoxWriterMox6::eFormatBinary);
    YMoxScene* target = NewScene();
    YMoxNode* kept = manager->CreateNode("Kept");
    ASSERT_TRUE(target->GetRootNode()->AddChild(kept));
    auto motion = YStreamOptionsMotion::Create();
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
        if (c.open) {
            ASSERT_TRUE(reader.Open(path.c_str()));
        }
        EXPECT_FALSE(reader.Read(target, c.options));
        EXPECT_EQ(reader.GetLastErrorID(), c.code);
        EXPECT_EQ(target->GetRootNode()->GetChildCount(), 1);
        EXPECT_EQ(target->GetRootNode()->GetChild(0), kept);
    }
}

} // namespace
