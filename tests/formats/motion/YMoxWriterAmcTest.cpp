/*
 * Checks the AMC writer by the text it leaves in a temporary walk.amc, and by what becomes of a
 * file already there when writing fails. Setup selects the root of the test motion, puts known
 * text at the target path and sets a rate and two frames. A test then gives the options a
 * skeleton, without which the writer refuses, and goes through the fixture's Write, which opens,
 * writes and closes in turn.
 */
#include <string>

#include <gtest/gtest.h>

#include "fileio/YStreamOptionsGeometry.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/AmcTestSupport.h"
#include "formats/motion/YAmcFormat.h"
#include "formats/motion/YMoxWriterAmc.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

using namespace amctest;

namespace {

// Text the writer would not produce, so finding it again proves that the old file was left alone.
constexpr char kPrevious[] = "the previous file\n";

class WriterAmcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the root
        // without checking it again.
        ASSERT_NE(motion.root, nullptr);
        motion.root->SetSelected(true);
        moxtest::WriteAll(path, kPrevious);
        // The rate given here is the 30 that appears after SAMPLES-PER-SECOND in the expected
        // header.
        ASSERT_TRUE(options->SetTimeMode(0, kRate));
        options->SetFrameCount(2);
    }
    // Options holding the test skeleton (owned by them), as an ASF step
    // leaves them.
    void HoldSkeleton() { options->SetTargetObject(MakeSkeleton().release(), true); }
    // Open, Write, Close; the result of Write.
    bool Write(YStreamOptions* with)
    {
        // EXPECT and not ASSERT, because the ASSERT macros can be used only in functions returning
        // void.
        EXPECT_TRUE(writer.Open(path.c_str()));
        const bool written = writer.Write(motion.scene, with);
        // Close is expected to succeed even when the write before it failed.
        EXPECT_TRUE(writer.Close());
        return written;
    }

    // Declaration order matters: the path comes from the directory, motion and writer need the
    // manager, and the options are made by the writer.
    moxtest::TempDir dir;
    std::string path = dir.File("walk.amc");
    YMoxObjectManager manager;
    MotionScene motion{manager};
    YMoxWriterAmc writer{&manager};
    // The writer's defaults: the rate written, the range not.
    std::unique_ptr<YStreamOptionsMotion> options{static_cast<YStreamOptionsMotion*>(writer.CreateOptions().release())};
};

TEST_F(WriterAmcTest, FailsWithoutAFileAndNamesThePathItCannotMake)
{
    // With a skeleton in place, the missing file is the only reason left for the failure.
    HoldSkeleton();
    EXPECT_FALSE(writer.Write(motion.scene, options.get()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
    EXPECT_FALSE(writer.Close());
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
    // The folders in this path don't exist, so the file can't be created.
    const std::string bad = dir.File("no/such/folder/walk.amc");
    EXPECT_FALSE(writer.Open(bad.c_str()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
    EXPECT_EQ(std::string(writer.GetLastErrorString()), "Cannot open file \"" + bad + "\" for writing.");
    EXPECT_FALSE(writer.IsOpen());
}

// The three failures build on each other: the one without a skeleton has to come first, since
// HoldSkeleton stays in effect for the rest of the test.
TEST_F(WriterAmcTest, KeepsThePreviousFileWhenTheWriteFails)
{
    // No skeleton in the options.
    EXPECT_FALSE(Write(options.get()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eOptionsNotSet);
    EXPECT_STREQ(writer.GetLastErrorString(), amcformat::kNoSkeleton);
    EXPECT_EQ(moxtest::ReadAll(path), kPrevious);
    // Options of another kind.
    auto other = YStreamOptionsDxf::Create();
    EXPECT_FALSE(Write(other.get()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eOptionsNotSet);
    EXPECT_EQ(moxtest::ReadAll(path), kPrevious);
    // No node to start from: the scene's root has two children.
    HoldSkeleton();
    // A second child beside the motion's root makes the starting node ambiguous.
    ASSERT_TRUE(motion.scene->GetRootNode()->AddChild(manager.CreateNode("other")));
    EXPECT_FALSE(Write(options.get()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotCreated);
    EXPECT_STREQ(writer.GetLastErrorString(), "Scene must have a single root node.");
    EXPECT_EQ(moxtest::ReadAll(path), kPrevious);
}

// The range in the header follows the scene's time, while the frame blocks count from 1.
TEST_F(WriterAmcTest, NumbersFramesFromOneWhateverTheRangeStart)
{
    HoldSkeleton();
    // One second at 30 frames per second is frame 30, so two frames give the range 30-31.
    options->SetStartTime(YTime(YTime::kTicksPerSecond));
    options->SetOption(YStreamOptionsMotion::eExportFrameRange, 1);
    ASSERT_TRUE(Write(options.get()));
    const std::string text = moxtest::ReadAll(path);
    EXPECT_EQ(text.substr(0, text.find(":DEGREES\n")),
              ":SAMPLES-PER-SECOND 30\n:FRAME-RANGE 30-31\n:FULLY-SPECIFIED\n");
    EXPECT_NE(text.find(":DEGREES\n1\nroot "), std::string::npos);
    EXPECT_NE(text.find("\n2\nroot "), std::string::npos);
    // Two frames were asked for, so no third block may follow.
    EXPECT_EQ(text.find("\n3\n"), std::string::npos);
}

TEST_F(WriterAmcTest, WritesTheHeaderOnlyForNoFrames)
{
    HoldSkeleton();
    options->SetFrameCount(0);
    // Drops the rate line as well; the range line is already off by default, which leaves two
    // header lines.
    options->SetOption(YStreamOptionsMotion::eExportFrameRate, 0);
    ASSERT_TRUE(Write(options.get()));
    EXPECT_EQ(moxtest::ReadAll(path), ":FULLY-SPECIFIED\n:DEGREES\n");
}

TEST_F(WriterAmcTest, TakesTheRootThroughItsParentWithExportFromGlobalPosition)
{
    // The chain node "root" below a parent moved 25.4 along X: the root
    // bone's translation comes out 10 inches further along X.
    YMoxNode* parent = manager.CreateNode("parent");
    // The root is taken out of the scene first and then hung below the new parent, which takes its
    // place as the scene root's single child.
    ASSERT_TRUE(motion.scene->GetRootNode()->RemoveChild(motion.root) == motion.root);
    ASSERT_TRUE(motion.scene->GetRootNode()->AddChild(parent));
    ASSERT_TRUE(parent->AddChild(motion.root));
    parent->SetSelected(true);
    parent->SetLclTranslation(YVector4(25.4, 0, 0));
    HoldSkeleton();
    // Both frames have the root at 2.54 along X, which is 1 inch. The parent's 25.4 adds 10 more,
    // so the line reads 1 with the option off and 11 with it on.
    KeyNode(*motion.root, {{{2.54, 0, 0}, {2.54, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}});
    // The writer matches bones to nodes below the chain's selected node.
    parent->SetSelected(false);
    motion.root->SetSelected(true);
    // The same writer and options serve both rounds; only this option differs, and the second
    // write replaces the first file.
    for (int global : {0, 1}) {
        SCOPED_TRACE(global);
        options->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, global);
        ASSERT_TRUE(Write(options.get()));
        EXPECT_NE(moxtest::ReadAll(path).find(global ? "\nroot  11 0 0 0 0 0\n" : "\nroot  1 0 0 0 0 0\n"),
                  std::string::npos)
            << moxtest::ReadAll(path);
    }
}

} // namespace
