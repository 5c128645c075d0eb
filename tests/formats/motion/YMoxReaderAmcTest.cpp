// Replaces the program's allocator (support/CountingAllocator.h).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/YStreamOptionsGeometry.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/AmcTestSupport.h"
#include "formats/motion/YAmcFormat.h"
#include "formats/motion/YMoxReaderAmc.h"
#include "scene/YTakeInfo.h"
#include "support/CountingAllocator.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

using namespace amctest;

namespace {

std::string Frames(int count)
{
    std::string text;
    for (int f = 1; f <= count; ++f)
        text += std::to_string(f) + "\nroot 1 2 3 10 20 30\nlfemur " + std::to_string(f) + " 0 0\n";
    return text;
}

class ReaderAmcTest : public ::testing::Test {
protected:
    // Options holding the test skeleton (owned by them) and no time frame,
    // as an ASF read leaves them.
    std::unique_ptr<YStreamOptionsMotion> SkeletonOptions()
    {
        auto options = YStreamOptionsMotion::Create();
        options->SetOption(YStreamOptionsMotion::eImportCreateReferenceNode, 1);
        options->SetTargetObject(MakeSkeleton().release(), true);
        return options;
    }
    // Writes the text as name and reads it with the options.
    bool Read(const std::string& text, YStreamOptions* options, const char* name = "walk.amc")
    {
        const std::string path = dir.File(name);
        moxtest::WriteAll(path, text);
        reader = std::make_unique<YMoxReaderAmc>(&manager);
        return reader->Open(path.c_str()) && reader->Read(scene, options);
    }

    moxtest::TempDir dir;
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    std::unique_ptr<YMoxReaderAmc> reader;
};

TEST_F(ReaderAmcTest, FailsEachCallWithoutAnOpenFile)
{
    YMoxReaderAmc closed(&manager);
    auto options = SkeletonOptions();
    EXPECT_FALSE(closed.Read(scene, options.get()));
    EXPECT_EQ(closed.GetLastErrorID(), YMoxReader::eFileNotOpened);
    EXPECT_EQ(closed.GetReadOptions(true), nullptr);
    EXPECT_FALSE(closed.Close());
    EXPECT_FALSE(closed.Open(dir.File("missing.amc").c_str()));
    EXPECT_EQ(closed.GetLastErrorID(), YMoxReader::eFileNotOpened);
    EXPECT_FALSE(closed.IsOpen());
}

TEST_F(ReaderAmcTest, FailsWithoutTheSkeletonSayingSo)
{
    auto bare = YStreamOptionsMotion::Create();
    EXPECT_FALSE(Read(Frames(1), bare.get()));
    EXPECT_EQ(reader->GetLastErrorID(), YMoxReader::eOptionsNotSet);
    EXPECT_STREQ(reader->GetLastErrorString(), amcformat::kNoSkeleton);
    // A node as the target is no skeleton either.
    bare->SetTargetNode(scene->GetRootNode(), false);
    EXPECT_FALSE(reader->Read(scene, bare.get()));
    EXPECT_STREQ(reader->GetLastErrorString(), amcformat::kNoSkeleton);
    auto other = YStreamOptionsDxf::Create();
    EXPECT_FALSE(reader->Read(scene, other.get()));
    EXPECT_EQ(reader->GetLastErrorID(), YMoxReader::eOptionsNotSet);
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
}

TEST_F(ReaderAmcTest, GivesOptionsOfTheFileWithTheReaderDefaults)
{
    moxtest::WriteAll(dir.File("a.amc"), ":SAMPLES-PER-SECOND 60\n:FRAME-RANGE 2-3\n" + Frames(5));
    YMoxReaderAmc amc(&manager);
    ASSERT_TRUE(amc.Open(dir.File("a.amc").c_str()));
    std::unique_ptr<YStreamOptions> read = amc.GetReadOptions(true);
    ASSERT_NE(read, nullptr);
    auto& options = static_cast<YStreamOptionsMotion&>(*read);
    EXPECT_EQ(options.GetOption(YStreamOptionsMotion::eImportCreateReferenceNode), 1);
    EXPECT_EQ(options.GetOption(YStreamOptionsMotion::eImportDummyNodes), 0);
    EXPECT_EQ(options.GetOption(YStreamOptionsMotion::eImportLimits), 0);
    EXPECT_EQ(options.GetFrameRate(), 60.0);
    EXPECT_EQ(options.GetFrameCount(), 2);
    EXPECT_EQ(options.GetStartTime(), options.GetFramePeriod() * 2);

    moxtest::WriteAll(dir.File("b.amc"), ":FORMAT FIRSTFRAME-INDEXED\n" + Frames(1));
    ASSERT_TRUE(amc.Open(dir.File("b.amc").c_str()));
    EXPECT_EQ(amc.GetReadOptions(true), nullptr);
    EXPECT_EQ(amc.GetLastErrorID(), YMoxReader::eFileCorrupted);
}

TEST_F(ReaderAmcTest, NamesTakesAfterTheFileAndNumbersRepeats)
{
    EXPECT_STREQ(YMoxReaderAmc::MakeTakeName("/captures/walk.amc", *scene).Buffer(), "walk");
    ASSERT_TRUE(scene->CreateTake("walk"));
    ASSERT_TRUE(scene->CreateTake("walk 1"));
    EXPECT_STREQ(YMoxReaderAmc::MakeTakeName("/captures/walk.amc", *scene).Buffer(), "walk 2");
    EXPECT_STREQ(YMoxReaderAmc::MakeTakeName("run.amc", *scene).Buffer(), "run");
}

} // namespace
