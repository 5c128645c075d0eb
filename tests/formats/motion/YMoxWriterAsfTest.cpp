// The ASF writer and reader together: the demo's walking skeleton written
// and read back, the skeleton handed to the options, and the writer's and
// reader's refusals.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMoxAsfScene.h"
#include "formats/motion/YMoxReaderAsf.h"
#include "formats/motion/YMoxWriterAsf.h"
#include "samples/DemoScene.h"
#include "samples/SceneCompare.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"
#include "support/FileBytes.h"
#include "support/MotionCompare.h"
#include "support/TempDir.h"

namespace {

using M = YStreamOptionsMotion;

class AsfWriterTest : public ::testing::Test {
protected:
    // Writes the skeleton below top; the writer's result.
    bool Write(YMoxNode* top, M& options)
    {
        YMoxWriterAsf writer(&manager);
        if (!writer.Open(path.c_str()))
            return false;
        options.SetTargetNode(top, false);
        const bool written = writer.Write(scene, &options);
        writerError = writer.GetError().GetLastErrorID();
        const bool closed = writer.Close();
        return written && closed;
    }

    // Reads the file into a fresh scene of readManager with the reader's
    // default options (kept in readOptions); the reader's result.
    bool Read()
    {
        YMoxReaderAsf reader(&readManager);
        readScene = readManager.CreateScene();
        if (!reader.Open(path.c_str()))
            return false;
        std::unique_ptr<YStreamOptions> options = reader.GetReadOptions(false);
        readOptions.reset(static_cast<M*>(options.release()));
        const bool read = reader.Read(readScene, readOptions.get());
        readerError = reader.GetError().GetLastErrorID();
        readerText = reader.GetError().GetLastErrorString();
        return read;
    }

    YMoxNode* Joint(const char* name) { return scene->GetRootNode()->FindChild(name); }

    moxtest::TempDir dir;
    std::string path = dir.File("walk.asf");
    YMoxObjectManager manager;
    moxsamples::DemoScene demo{manager, dir.Path()};
    YMoxScene* scene = nullptr;
    int writerError = -1;
    YMoxObjectManager readManager;
    YMoxScene* readScene = nullptr;
    std::unique_ptr<M> readOptions;
    int readerError = -1;
    std::string readerText;

    void SetUp() override
    {
        demo.Build();
        scene = demo.GetScene();
    }
};

TEST_F(AsfWriterTest, TheWalkingSkeletonComesBackInItsRestPose)
{
    YMoxNode* hips = Joint("Hips");
    hips->SetName("root"); // the format's top bone is always "root"
    M options;
    ASSERT_TRUE(Write(hips, options)) << writerError;
    // The options own the skeleton the AMC writer will sample.
    auto* written = static_cast<YMoxAsfScene*>(options.GetTargetObject());
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(written->IsA(YMoxAsfScene::StaticClassId()));
    EXPECT_TRUE(options.IsTargetOwned());
    EXPECT_EQ(written->GetTopNode(), hips);

    ASSERT_TRUE(Read()) << readerText;
    YMoxNode* reference = readScene->GetRootNode()->FindChild("ASF:reference", false);
    ASSERT_NE(reference, nullptr);
    YMoxNode* top = reference->FindChild("root", false);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(readOptions->GetTargetObject() && readOptions->IsTargetOwned());

    // The rest pose: every joint's place and turn, with these differences
    // the format makes: the top's own place and turn travel with the
    // motion, unkeyed leaves of length 0 are dropped and leaves get end
    // nodes at their tips.
    scene->ClearCurrentTake();
    moxtest::MotionCompareSettings settings;
    settings.lastFrame = 0;
    settings.ignoreEndSites = true;
    settings.translationTolerance = 1e-3;
    settings.expected = {"Joint root: translation"};
    const std::vector<std::string> differences = moxtest::CompareSkeletons(*hips, *top, settings);
    EXPECT_TRUE(differences.empty()) << moxsamples::JoinDifferences(differences);
    EXPECT_NE(top->FindChild("LeftForeArm_End"), nullptr);
    EXPECT_NE(top->FindChild("Head"), nullptr); // keyed: kept

    // Written again from what was read and read once more: every angle and
    // length kept (children freed of their dummy bones come back after
    // their siblings, and the unkeyed "Head" is dropped).
    const std::string again = dir.File("again.asf");
    {
        YMoxWriterAsf writer(&readManager);
        ASSERT_TRUE(writer.Open(again.c_str()));
        M options2;
        options2.SetTargetNode(top, false);
        ASSERT_TRUE(writer.Write(readScene, &options2));
        ASSERT_TRUE(writer.Close());
    }
    YMoxObjectManager thirdManager;
    YMoxScene* third = thirdManager.CreateScene();
    YMoxReaderAsf reader(&thirdManager);
    ASSERT_TRUE(reader.Open(again.c_str()));
    M options3;
    ASSERT_TRUE(reader.Read(third, &options3));
    YMoxNode* thirdTop = third->GetRootNode()->FindChild("root", false);
    ASSERT_NE(thirdTop, nullptr);
    settings.expected.clear();
    const std::vector<std::string> kept = moxtest::CompareSkeletons(*top, *thirdTop, settings);
    EXPECT_TRUE(kept.empty()) << moxsamples::JoinDifferences(kept);
}

TEST_F(AsfWriterTest, RefusesNamesTheFormatCannotHoldAndKeepsThePreviousFile)
{
    moxtest::WriteAll(path, "previous");
    YMoxNode* hips = Joint("Hips");
    M options;
    Joint("Spine")->SetName("root");
    EXPECT_FALSE(Write(hips, options));
    EXPECT_EQ(writerError, YMoxWriter::eUnidentifiedError);
    EXPECT_EQ(moxtest::ReadAll(path), "previous");
    EXPECT_EQ(options.GetTargetObject(), nullptr);

    Joint("root")->SetName("Upper Spine");
    EXPECT_FALSE(Write(hips, options));
    EXPECT_EQ(writerError, YMoxWriter::eUnidentifiedError);
    EXPECT_EQ(moxtest::ReadAll(path), "previous");
}

TEST_F(AsfWriterTest, NeedsATopNodeAndMotionOptions)
{
    YMoxWriterAsf writer(&manager);
    M options;
    EXPECT_FALSE(writer.Write(scene, &options));
    EXPECT_EQ(writer.GetError().GetLastErrorID(), YMoxWriter::eFileNotOpened);
    ASSERT_TRUE(writer.Open(path.c_str()));
    // The demo scene has several nodes under its root and none selected.
    EXPECT_FALSE(writer.Write(scene, &options));
    EXPECT_EQ(writer.GetError().GetLastErrorID(), YMoxWriter::eFileNotCreated);
    EXPECT_STREQ(writer.GetError().GetLastErrorString(), "Scene must have a single root node.");
}

// Without a target node the writer takes the scene's selected chain; it
// needs motion options to hand the skeleton on.
TEST_F(AsfWriterTest, TakesTheSelectedChainAndNeedsMotionOptions)
{
    YMoxScene* chain = manager.CreateScene();
    YMoxNode* top = manager.CreateNode("top");
    YMoxNode* child = manager.CreateNode("child");
    ASSERT_TRUE(chain->GetRootNode()->AddChild(top) && top->AddChild(child));
    child->SetLclTranslation(YVector4(0, 10, 0, 1));
    top->SetSelected(true);
    YMoxWriterAsf writer(&manager);
    ASSERT_TRUE(writer.Open(path.c_str()));
    YStreamOptions plain;
    EXPECT_FALSE(writer.Write(chain, &plain));
    EXPECT_EQ(writer.GetError().GetLastErrorID(), YMoxWriter::eOptionsNotSet);
    ASSERT_TRUE(writer.Open(path.c_str()));
    M options;
    ASSERT_TRUE(writer.Write(chain, &options));
    ASSERT_TRUE(writer.Close());
    // The root bone stays at the top node's place, so a dummy bone reaches
    // the child; the child itself, an unkeyed leaf, is dropped.
    EXPECT_NE(moxtest::ReadAll(path).find("    root childDummy\n"), std::string::npos) << moxtest::ReadAll(path);
}

TEST_F(AsfWriterTest, ReaderRefusesWithoutFileOrMotionOptions)
{
    YMoxReaderAsf reader(&readManager);
    YMoxScene* target = readManager.CreateScene();
    M options;
    EXPECT_FALSE(reader.Read(target, &options));
    EXPECT_EQ(reader.GetError().GetLastErrorID(), YMoxReader::eFileNotOpened);
    EXPECT_EQ(reader.GetReadOptions(false), nullptr);
    moxtest::WriteAll(path, ":root\n:hierarchy\n");
    YMoxReaderAsf fresh(&readManager);
    ASSERT_TRUE(fresh.Open(path.c_str()));
    EXPECT_EQ(fresh.GetError().GetLastErrorID(), -1); // nothing was open: no error
    ASSERT_TRUE(reader.Open(path.c_str()));
    YStreamOptions plain;
    EXPECT_FALSE(reader.Read(target, &plain));
    EXPECT_EQ(reader.GetError().GetLastErrorID(), YMoxReader::eOptionsNotSet);
    EXPECT_FALSE(reader.Open(dir.File("missing.asf").c_str()));
    EXPECT_EQ(reader.GetError().GetLastErrorID(), YMoxReader::eFileNotOpened);
}

TEST_F(AsfWriterTest, ReaderReportsWhyAFileIsCorruptedAndAttachesNothing)
{
    moxtest::WriteAll(path, ":bonedata\n begin\n  name a\n end\n:root\n");
    EXPECT_FALSE(Read());
    EXPECT_EQ(readerError, YMoxReader::eFileCorrupted);
    EXPECT_NE(readerText.find("Bone data before the root"), std::string::npos) << readerText;
    EXPECT_EQ(readScene->GetRootNode()->GetChildCount(), 0);
    EXPECT_EQ(readOptions->GetTargetObject(), nullptr);
}

TEST_F(AsfWriterTest, ReaderRefusesDuplicateNamesAndAttachesNothing)
{
    moxtest::WriteAll(path, ":root\n:bonedata\n"
                            " begin\n  name a\n  direction 0 1 0\n  length 1\n  dof rx\n end\n"
                            " begin\n  name a\n  direction 0 1 0\n  length 1\n  dof rx\n end\n"
                            ":hierarchy\n");
    EXPECT_FALSE(Read());
    EXPECT_EQ(readerError, YMoxReader::eFileCorrupted);
    EXPECT_EQ(readerText.rfind("Duplicate names found in walk.asf:", 0), 0u) << readerText;
    EXPECT_EQ(readScene->GetRootNode()->GetChildCount(), 0);
}

TEST_F(AsfWriterTest, ReaderWithoutReferenceNodeAttachesTheTopToTheRoot)
{
    moxtest::WriteAll(path, ":name walker\n:root\n:bonedata\n"
                            " begin\n  name a\n  direction 0 1 0\n  length 1\n  dof rx\n end\n"
                            ":hierarchy\n");
    YMoxReaderAsf reader(&readManager);
    readScene = readManager.CreateScene();
    ASSERT_TRUE(reader.Open(path.c_str()));
    M options;
    ASSERT_TRUE(reader.Read(readScene, &options)) << reader.GetError().GetLastErrorString();
    EXPECT_NE(readScene->GetRootNode()->FindChild("root", false), nullptr);
    // Read again with a reference node: named after the skeleton.
    ASSERT_TRUE(Read());
    EXPECT_NE(readScene->GetRootNode()->FindChild("walker:reference", false), nullptr);
}

} // namespace
