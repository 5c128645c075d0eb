/*
 * Checks what the BRD writer puts in a file, both as exact text and by reading it back. The round
 * trips key selected nodes at 30 frames per second, write them, import the file through a second
 * manager and compare nodes with markers at every frame. The failure tests first place known text
 * at the target, then check that it survives and that the folder holds nothing else. A writer has
 * to be opened before Write, and opening alone leaves the target as it was.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "formats/motion/BrdTestSupport.h"
#include "formats/motion/YMarkerNodes.h"
#include "samples/SceneCompare.h"
#include "scene/YMoxObjectManager.h"
#include "support/MarkerCompare.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

using brdtest::FindMarker;
using brdtest::ValueAt;
using brdtest::WriteBrd;
using brdtest::WriteOptions;

namespace {

constexpr char kTake[] = "Capture";
constexpr int kFrames = 12;

// Adds whole frame periods instead of converting each time from seconds, so the times are exact
// multiples of the period from the start. For example, frame 5 from 0 is five periods, one sixth
// of a second.
YTime FrameTime(int frame, double start = 0.0)
{
    YTime time;
    time.SetSecondDouble(start);
    return time + YTime(YTime::GetFramePeriod(YTime::eFrames30)) * frame;
}

// The names in a folder, "." and ".." left out.
std::vector<std::string> FolderEntries(const std::string& path)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, which fails the comparisons with the one
    // expected name.
    if (DIR* dir = opendir(path.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// Writing and reading use separate managers, so what is read back can only have come through the
// file. The members read and readOptions are null until RoundTrip fills them.
class YBrdWriterTest : public ::testing::Test {
protected:
    void SetUp() override { scene = manager.CreateScene(); }

    YMoxNode* AddNode(YMoxNode* parent, const char* name, bool selected, bool marker = false)
    {
        // Only a node made as a marker carries the marker attribute. The expectations below do not
        // return early, because the asserting macros can only be used in functions that return
        // void.
        YMoxNode* node = marker ? CreateMarkerNode(&manager, name) : manager.CreateNode(name);
        EXPECT_NE(node, nullptr);
        EXPECT_TRUE(parent->AddChild(node));
        // Selection decides whether the writer gives a node rows, and not its kind or its place in
        // the tree.
        node->SetSelected(selected);
        return node;
    }

    // Has to run before Key, which appends to the curves of the current take. The take is made
    // current only if it could be created.
    void MakeTake() { ASSERT_TRUE(scene->CreateTake(kTake) && scene->SetCurrentTake(kTake)); }

    // One key per frame of the range at 30 frames per second from start.
    static void Key(YMoxNode* node, YFCurve* (YMoxTakeNode::*curve)(), double start, double (*value)(int))
    {
        YFCurve* target = (node->GetCurrentTakeNode()->*curve)();
        ASSERT_NE(target, nullptr);
        for (int f = 0; f < kFrames; ++f)
            target->KeyAppend(FrameTime(f, start), static_cast<float>(value(f)));
    }

    // Writes the scene, reads the file back into a scene of its own and
    // compares node j written with marker j read ("Marker<j>": the file
    // keeps no names, so the test scenes name their nodes so) at every
    // frame, positions, orientations and occlusion.
    std::vector<std::string> RoundTrip(const std::vector<YMoxNode*>& written, double start,
                                       YStreamOptionsMotion* writeOptions = nullptr, double angleTolerance = 1e-3)
    {
        YMoxWriterBrd writer(&manager);
        std::unique_ptr<YStreamOptionsMotion> options = WriteOptions(writer, kFrames, 30.0, start);
        // The options made here are used when the caller gives none. Given options have to cover
        // the same kFrames frames from start, as the comparison below assumes that range.
        EXPECT_TRUE(WriteBrd(writer, scene, writeOptions ? writeOptions : options.get(), path))
            << writer.GetLastErrorString();
        read = readManager.CreateScene();
        YMoxReaderBrd reader(&readManager);
        EXPECT_TRUE(brdtest::ReadBrd(reader, read, path, &readOptions)) << reader.GetLastErrorString();
        std::vector<YMoxNode*> markers;
        // The writer numbers nodes from 0 in the order it writes them, so the caller must list its
        // nodes in that order.
        for (size_t j = 0; j < written.size(); ++j)
            markers.push_back(FindMarker(read, static_cast<int>(j)));
        moxtest::MarkerCompareSettings settings;
        settings.frameRate = 30.0;
        // Rounded because the product may fall just beside a whole number. A start of 2.5 s gives
        // frame 75, and with 12 frames the last is 86.
        settings.firstFrame = static_cast<int>(std::lround(start * 30.0));
        settings.lastFrame = settings.firstFrame + kFrames - 1;
        settings.compareRotation = true;
        // In degrees. It cannot be zero, as the file keeps six significant digits of each
        // quaternion component.
        settings.rotationTolerance = angleTolerance;
        return moxtest::CompareMarkers(written, markers, settings);
    }

    moxtest::TempDir dir;
    std::string path = dir.File("capture.brd");
    YMoxObjectManager manager;
    YMoxScene* scene = nullptr;
    YMoxObjectManager readManager;
    YMoxScene* read = nullptr;
    std::unique_ptr<YStreamOptionsMotion> readOptions;
};

// Hand-checked rows: frame, node, position, quaternion of the rotation,
// the time's seconds and microseconds; frames numbered from the start time
// (1 s at 30 frames per second: frame 30).
TEST_F(YBrdWriterTest, WritesOneRowPerNodeAndFrame)
{
    YMoxNode* node = AddNode(scene->GetRootNode(), "Sensor", true);
    node->SetLclTranslation(YVector4(1.0, 2.0, 3.0, 0.0));
    node->SetLclRotation(YVector4(0.0, 0.0, 90.0, 0.0));
    YMoxWriterBrd writer(&manager);
    // No curve is keyed, so the node's fixed translation and rotation are written for both frames.
    // A 90 degree turn about Z has 0.707107 as both z and w. Frame 31 is at 1.0333333 s, written
    // as 1 and 33333.3.
    std::unique_ptr<YStreamOptionsMotion> options = WriteOptions(writer, 2, 30.0, 1.0);
    ASSERT_TRUE(WriteBrd(writer, scene, options.get(), path)) << writer.GetLastErrorString();
    EXPECT_EQ(moxtest::ReadAll(path), "30\t0\tP\t1\t2\t3\tQ\t0\t0\t0.707107\t0.707107\t1\t0\n"
                                      "31\t0\tP\t1\t2\t3\tQ\t0\t0\t0.707107\t0.707107\t1\t33333.3\n");
}

TEST_F(YBrdWriterTest, TheImporterMakesTheWriterOptions)
{
    YMoxWriterBrd writer(&manager);
    std::unique_ptr<YStreamOptions> made = writer.CreateOptions();
    ASSERT_NE(made, nullptr);
    auto* options = static_cast<YStreamOptionsMotion*>(made.get());
    // By default an occluded node still gets its rows; leaving them out has to be asked for by
    // setting this to 0.
    EXPECT_EQ(options->GetOption(YStreamOptionsMotion::eExportGapsAsValidData), 1);
    EXPECT_EQ(options->GetOption(YStreamOptionsMotion::eExportFromGlobalPosition), 0);
}

// Several selected nodes, one below another and one below an unselected
// node, with moving positions and turns: the markers read back follow
// them frame by frame, numbered in the order written, and the take starts
// where the written range did.
TEST_F(YBrdWriterTest, SelectedNodesReadBackAsMarkersFrameByFrame)
{
    const double start = 2.5;
    YMoxNode* arm = AddNode(scene->GetRootNode(), "Marker0", true);
    YMoxNode* hand = AddNode(arm, "Marker1", true);
    YMoxNode* prop = AddNode(scene->GetRootNode(), "Prop", false);
    // The parent is not selected and gets no rows itself, but its offset and its 30 degree turn
    // still carry this node.
    YMoxNode* tip = AddNode(prop, "Marker2", true);
    hand->SetLclTranslation(YVector4(0.0, 10.0, 0.0, 0.0));
    prop->SetLclTranslation(YVector4(-5.0, 0.0, 2.0, 0.0));
    prop->SetLclRotation(YVector4(30.0, 0.0, 0.0, 0.0));
    tip->SetLclTranslation(YVector4(1.0, 1.0, 1.0, 0.0));
    MakeTake();
    Key(arm, &YMoxTakeNode::GetTranslationX, start, [](int f) { return 3.0 * f; });
    Key(arm, &YMoxTakeNode::GetRotationZ, start, [](int f) { return 20.0 * f; });
    // Runs from 85 to 96 degrees and meets 90 at frame 5, where Euler XYZ angles lose one degree
    // of freedom and the same orientation has many sets of angles.
    Key(arm, &YMoxTakeNode::GetRotationY, start, [](int f) { return 85.0 + f; });
    Key(hand, &YMoxTakeNode::GetRotationX, start, [](int f) { return -15.0 * f; });
    Key(tip, &YMoxTakeNode::GetTranslationY, start, [](int f) { return 0.5 * f * f; });
    // Arm turns through 90 degrees about Y: the unroll filter of the import
    // clean-up moves its orientation there by up to 0.002 degrees.
    const std::vector<std::string> differences = RoundTrip({arm, hand, tip}, start, nullptr, 5e-3);
    EXPECT_TRUE(differences.empty()) << moxsamples::JoinDifferences(differences);
    ASSERT_NE(readOptions, nullptr);
    EXPECT_EQ(readOptions->GetTimeMode(), YTime::eFrames30);
    EXPECT_EQ(readOptions->GetStartTime(), FrameTime(0, start));
    EXPECT_EQ(readOptions->GetFrameCount(), kFrames);
    // Four nodes were made but only three selected, so there is no fourth marker.
    EXPECT_EQ(FindMarker(read, 3), nullptr);
}

// The only selected node, the scene's chain, is measured from its parent:
// its own motion is written, not the origin.
TEST_F(YBrdWriterTest, ASingleSelectedNodeKeepsItsMotion)
{
    YMoxNode* alone = AddNode(scene->GetRootNode(), "Marker0", true);
    MakeTake();
    Key(alone, &YMoxTakeNode::GetTranslationZ, 0.0, [](int f) { return 10.0 + f; });
    Key(alone, &YMoxTakeNode::GetRotationX, 0.0, [](int f) { return 7.0 * f; });
    const std::vector<std::string> differences = RoundTrip({alone}, 0.0);
    EXPECT_TRUE(differences.empty()) << moxsamples::JoinDifferences(differences);
    // 10 + 5 at frame 5. The fixed number confirms that the motion itself reached the file, apart
    // from the comparison with the source node.
    EXPECT_EQ(ValueAt(FindMarker(read, 0), &YMoxTakeNode::GetTranslationZ, FrameTime(5)), 15.0);
}

// With gaps not valid, an occluded node has no rows: it reads back
// occluded there, at its last position, and exact elsewhere.
TEST_F(YBrdWriterTest, GapsNotValidLeaveOccludedFramesOut)
{
    // Made as a marker because its occlusion is keyed below; the other node has rows at every
    // frame and shows that the gap concerns this node alone.
    YMoxNode* marker = AddNode(scene->GetRootNode(), "Marker0", true, true);
    YMoxNode* other = AddNode(scene->GetRootNode(), "Marker1", true);
    MakeTake();
    Key(marker, &YMoxTakeNode::GetTranslationX, 0.0, [](int f) { return 1.0 * f; });
    Key(other, &YMoxTakeNode::GetTranslationX, 0.0, [](int f) { return -1.0 * f; });
    YFCurve* occlusion = marker->GetCurrentTakeNode()->GetOcclusion();
    ASSERT_NE(occlusion, nullptr);
    // Occluded at frames 4, 5 and 6 only, well inside the range, so there are valid rows on both
    // sides of the gap.
    for (int f = 0; f < kFrames; ++f)
        occlusion->KeyAppend(FrameTime(f), f >= 4 && f <= 6 ? 1.0f : 0.0f);
    YMoxWriterBrd writer(&manager);
    std::unique_ptr<YStreamOptionsMotion> options = WriteOptions(writer, kFrames);
    options->SetOption(YStreamOptionsMotion::eExportGapsAsValidData, 0);
    const std::vector<std::string> differences = RoundTrip({marker, other}, 0.0, options.get());
    EXPECT_TRUE(differences.empty()) << moxsamples::JoinDifferences(differences);
    const std::string text = moxtest::ReadAll(path);
    // The leading newline ties the match to the start of a row, so it finds frame 5 of the given
    // node and not the same digits further along a line.
    EXPECT_EQ(text.find("\n5\t0\t"), std::string::npos) << text;
    EXPECT_NE(text.find("\n5\t1\t"), std::string::npos) << text;
    YMoxNode* dot = FindMarker(read, 0);
    ASSERT_NE(dot, nullptr);
    for (int f = 0; f < kFrames; ++f) {
        SCOPED_TRACE(f);
        const bool gap = f >= 4 && f <= 6;
        EXPECT_EQ(ValueAt(dot, &YMoxTakeNode::GetOcclusion, FrameTime(f)), gap ? 1.0 : 0.0);
        // The last row before the gap is frame 3 with x = 3, and that value holds through frame 6.
        // At frame 7 the marker is back on its own motion with x = 7.
        EXPECT_EQ(ValueAt(dot, &YMoxTakeNode::GetTranslationX, FrameTime(f)), gap ? 3.0 : f);
    }
}

// Each failure of Write: its code and text, the previous file kept as it
// was, no temporary file left beside it.
TEST_F(YBrdWriterTest, AFailedWriteKeepsThePreviousFile)
{
    AddNode(scene->GetRootNode(), "Sensor", true);
    YStreamOptions other;
    struct Case {
        const char* what;
        bool motionOptions;
        double start;
        YMoxScene* scene;
        int code;
        const char* text;
    };
    // A start of 1e8 s at 30 frames per second would number the frames from 3000000000, more than
    // an int can hold. The first case passes plain stream options, and the last passes good
    // options without a scene.
    const Case cases[] = {
        {"no motion options", false, 0.0, scene, YMoxWriter::eOptionsNotSet, "Stream options not set"},
        {"frame numbers past an int", true, 1e8, scene, YMoxWriter::eUnidentifiedError,
         "The frame numbers of the range do not fit the file."},
        {"no scene", true, 0.0, nullptr, YMoxWriter::eUnidentifiedError, "The scene has no root node."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, so that damage done by one failure cannot pass for the
        // result of the next.
        moxtest::WriteAll(path, "previous");
        YMoxWriterBrd writer(&manager);
        std::unique_ptr<YStreamOptionsMotion> options = WriteOptions(writer, 2, 30.0, c.start);
        EXPECT_FALSE(WriteBrd(writer, c.scene, c.motionOptions ? options.get() : &other, path));
        EXPECT_EQ(writer.GetLastErrorID(), c.code);
        EXPECT_STREQ(writer.GetLastErrorString(), c.text);
        EXPECT_EQ(moxtest::ReadAll(path), "previous");
        // One entry proves that the target still exists and that nothing was left beside it.
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"capture.brd"});
    }
}

TEST_F(YBrdWriterTest, AFullDiskFailsWithOutOfDiskSpaceAndKeepsThePreviousFile)
{
    AddNode(scene->GetRootNode(), "Sensor", true);
    moxtest::WriteAll(path, "previous");
    YMoxWriterBrd writer(&manager);
    // Even the shortest row takes 26 bytes, so 20000 rows need over 500000 bytes and must run into
    // the 64 KB limit.
    std::unique_ptr<YStreamOptionsMotion> options = WriteOptions(writer, 20000);
    ASSERT_TRUE(writer.Open(path.c_str()));
    bool written = true;
    {
        // The limit lives in its own block so that it covers the write alone. The result is kept
        // in a variable and checked once the limit has gone.
        moxtest::FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.Active());
        written = writer.Write(scene, options.get());
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eOutOfDiskSpace);
    // Closing succeeds after the failed write, and must not put the partial output in place of the
    // earlier file.
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(moxtest::ReadAll(path), "previous");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"capture.brd"});
}

TEST_F(YBrdWriterTest, AWriterWithoutAFileOrAWriteChangesNothing)
{
    YMoxWriterBrd writer(&manager);
    std::unique_ptr<YStreamOptionsMotion> options = WriteOptions(writer, 2);
    EXPECT_FALSE(writer.Write(scene, options.get()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
    EXPECT_FALSE(writer.Close());
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
    // The parent folder does not exist, so the file cannot be created; the message has to name the
    // full path.
    EXPECT_FALSE(writer.Open(dir.File("no/such/folder.brd").c_str()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
    EXPECT_STREQ(writer.GetLastErrorString(),
                 ("Cannot open file \"" + dir.File("no/such/folder.brd") + "\" for writing.").c_str());

    moxtest::WriteAll(path, "previous");
    {
        // Leaving the block destroys the writer without a Write or a Close, and the target must
        // still hold its earlier text.
        YMoxWriterBrd closedUnwritten(&manager);
        ASSERT_TRUE(closedUnwritten.Open(path.c_str()));
    }
    EXPECT_EQ(moxtest::ReadAll(path), "previous");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"capture.brd"});
}

} // namespace
