/*
 * Writes small skeletons as HTR files and compares the text, the error codes and the folder's
 * content. The fixture builds two segments with curves on a selected take; the writer finds its
 * root from the options' target node or the selection, and puts out header, hierarchy, base pose
 * and a block of rows for each segment. The later tests follow the file itself: a path is replaced
 * only once a write is complete, whatever closes the writer, and a failure leaves neither a
 * changed file nor a stray temporary one.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "formats/motion/HtrTestSupport.h"
#include "formats/motion/YHtrConversion.h"
#include "scene/node/YMoxNodeLimitsAccessor.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

using htrtest::AddJoint;
using htrtest::KeyFrames;
using htrtest::WriteHtr;

namespace {

// The header the writer puts out, with its three counts.
std::string Header(int segments, int frames, int rate)
{
    // Lengths go out in mm while the scene is in cm, so a bone of 5 cm appears as 50 in the file.
    return "[Header]\nFileType HTR\nDataType HTRS\nFileVersion 1\nNumSegments " + std::to_string(segments) +
           "\nNumFrames " + std::to_string(frames) + "\nDataFrameRate " + std::to_string(rate) +
           "\nEulerRotationOrder ZYX\nCalibrationUnits mm\nRotationUnits Degrees\nGlobalAxisofGravity Y\n"
           "BoneLengthAxis Y\nScaleFactor 1.0\n";
}

// The names in a folder, "." and ".." left out.
std::vector<std::string> FolderEntries(const std::string& path)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, which fails the comparisons with
    // walk.htr below.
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

class YMoxWriterHtrTest : public ::testing::Test {
protected:
    // Hips 10 cm up the scene's Y axis with its bone, Chest, 5 cm further;
    // two frames on the take: Hips rises 2 cm, Chest turns 30 degrees about
    // its X axis.
    void BuildTwoSegments()
    {
        hips = AddJoint(manager, scene->GetRootNode(), "Hips", YVector4(0.0, 10.0, 0.0, 0.0));
        chest = AddJoint(manager, hips, "Chest", YVector4(0.0, 5.0, 0.0, 0.0));
        // The keys go on the curves of the selected take, so the take comes first. A failed ASSERT
        // ends only this helper, not the test that called it.
        ASSERT_TRUE(htrtest::SelectTake(scene));
        KeyFrames(hips, &YMoxTakeNode::GetTranslationY, {10.0f, 12.0f});
        KeyFrames(chest, &YMoxTakeNode::GetRotationX, {0.0f, 30.0f});
    }

    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    YMoxNode* hips = nullptr;
    YMoxNode* chest = nullptr;
    moxtest::TempDir dir;
    std::string path = dir.File("walk.htr");
};

// A row holds the frame number, the translation and rotation relative to the base position, and
// the scale. Hips, keyed from 10 to 12 cm, thus gets 0 in frame 1 and 20 mm in frame 2, not 120.
TEST_F(YMoxWriterHtrTest, WritesTwoSegmentsAndTwoFramesAsHandCheckedText)
{
    BuildTwoSegments();
    ASSERT_TRUE(WriteHtr(manager, scene, hips, path, 2));
    // Hips: bone (0, 5, 0) cm, so its limits turn X onto Y; the segment's
    // Y axis is the bone, which leaves no base rotation: base (0, 100, 0)
    // mm, length 50 mm. Chest has no bone: its frame turned so that X
    // would lie along Y is a quarter turn back about Z; base (0, 50, 0) mm
    // below Hips. Frame 2: Hips 20 mm up; Chest's 30 degrees about X,
    // seen in its base frame turned by -90 about Z, are 30 about Y.
    const std::string expected = Header(2, 2, 30) +
                                 "[SegmentNames&Hierarchy]\n"
                                 "Hips\tGLOBAL\n"
                                 "Chest\tHips\n"
                                 "[BasePosition]\n"
                                 "Hips\t0\t100\t0\t0\t0\t0\t50\n"
                                 "Chest\t0\t50\t0\t0\t0\t-90\t0\n"
                                 "[Hips]\n"
                                 "1\t0\t0\t0\t0\t0\t0\t1.0\n"
                                 "2\t0\t20\t0\t0\t0\t0\t1.0\n"
                                 "[Chest]\n"
                                 "1\t0\t0\t0\t0\t0\t0\t1.0\n"
                                 "2\t0\t0\t0\t0\t30\t0\t1.0\n"
                                 "[EndOfFile]\n";
    EXPECT_EQ(moxtest::ReadAll(path), expected);
}

// With no frames each segment keeps its block name, so the names follow one another directly and
// the file still closes with its end mark.
TEST_F(YMoxWriterHtrTest, WritesZeroFramesAsBlockNamesOnly)
{
    BuildTwoSegments();
    ASSERT_TRUE(WriteHtr(manager, scene, hips, path, 0));
    const std::string text = moxtest::ReadAll(path);
    EXPECT_EQ(text.rfind(Header(2, 0, 30), 0), 0u) << text;
    EXPECT_NE(text.find("[Hips]\n[Chest]\n[EndOfFile]\n"), std::string::npos) << text;
}

TEST_F(YMoxWriterHtrTest, WritesTheOptionsTargetNodeWhereTheSceneIsNoChain)
{
    BuildTwoSegments();
    ASSERT_NE(AddJoint(manager, scene->GetRootNode(), "Camera", YVector4(0.0, 0.0, 100.0, 0.0)), nullptr);
    YMoxWriterHtr writer(&manager);
    std::unique_ptr<YStreamOptionsMotion> options = htrtest::WriteOptions(writer, 1);
    // Hips and Camera both stand under the scene's root and neither is selected, so there is no
    // single chain to start from.
    EXPECT_FALSE(WriteHtr(writer, scene, options.get(), path));
    EXPECT_STREQ(writer.GetLastErrorString(), "Can not find root node.");
    // A target outside the scene is none.
    YMoxNode* loose = manager.CreateNode("Loose");
    options->SetTargetNode(loose, false);
    EXPECT_FALSE(WriteHtr(writer, scene, options.get(), path));
    EXPECT_STREQ(writer.GetLastErrorString(), "Can not find root node.");
    // Chest becomes the top segment although it has a parent; Hips is not written, as the one name
    // between the two section titles shows. The same writer and options serve again after two
    // failures.
    options->SetTargetNode(chest, false);
    ASSERT_TRUE(WriteHtr(writer, scene, options.get(), path)) << writer.GetLastErrorString();
    const std::string text = moxtest::ReadAll(path);
    EXPECT_NE(text.find("[SegmentNames&Hierarchy]\nChest\tGLOBAL\n[BasePosition]\n"), std::string::npos) << text;
}

TEST_F(YMoxWriterHtrTest, MeasuresTheRootFromTheSceneWithGlobalPositions)
{
    // Hips below a node 50 cm up: measured from its parent, its first frame
    // is its base; from the scene's root, 500 mm above it.
    YMoxNode* lift = AddJoint(manager, scene->GetRootNode(), "Lift", YVector4(0.0, 50.0, 0.0, 0.0));
    hips = AddJoint(manager, lift, "Hips", YVector4(0.0, 10.0, 0.0, 0.0));
    ASSERT_NE(AddJoint(manager, hips, "Chest", YVector4(0.0, 5.0, 0.0, 0.0)), nullptr);
    ASSERT_TRUE(htrtest::SelectTake(scene));
    hips->SetSelected(true);
    for (const int global : {0, 1}) {
        SCOPED_TRACE(global);
        YMoxWriterHtr writer(&manager);
        std::unique_ptr<YStreamOptionsMotion> options = htrtest::WriteOptions(writer, 1);
        options->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, global);
        ASSERT_TRUE(WriteHtr(writer, scene, options.get(), path)) << writer.GetLastErrorString();
        const std::string text = moxtest::ReadAll(path);
        // The base position stays at 100 mm from the parent in both passes; only the rows change.
        // Globally Hips is at 50 + 10 = 60 cm, and 600 - 100 leaves 500 mm.
        EXPECT_NE(text.find("Hips\t0\t100\t0\t0\t0\t0\t50\n"), std::string::npos) << text;
        const std::string first = global ? "[Hips]\n1\t0\t500\t0\t0\t0\t0\t1.0\n" : "[Hips]\n1\t0\t0\t0\t0\t0\t0\t1.0\n";
        EXPECT_NE(text.find(first), std::string::npos) << text;
    }
}

TEST_F(YMoxWriterHtrTest, WritesTheNearestWholeFrameRate)
{
    BuildTwoSegments();
    const struct {
        double rate;
        int written;
    } cases[] = {{30.0, 30}, {29.97, 30}, {25.0, 25}, {23.976, 24}, {59.94, 60}, {1000.0, 1000}};
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteHtr(manager, scene, hips, path, 1, c.rate)) << c.rate;
        // The line breaks on both sides make the number match whole: 30 would otherwise be found
        // in 300 too.
        const std::string line = "\nDataFrameRate " + std::to_string(c.written) + "\n";
        EXPECT_NE(moxtest::ReadAll(path).find(line), std::string::npos) << c.rate;
    }
}

TEST_F(YMoxWriterHtrTest, LeavesEndSitesOut)
{
    BuildTwoSegments();
    // An end node as the skeleton readers make them: no children, rotation
    // limits not automatic, no bone.
    YMoxNode* end = AddJoint(manager, chest, "Chest_End", YVector4(0.0, 3.0, 0.0, 0.0));
    ASSERT_NE(end, nullptr);
    // In the first test Chest is a leaf too, but with its limits left alone it counts as a
    // segment; this call makes the difference.
    YMoxNodeLimitsAccessor(&end->GetLimits()).SetAuto(YMoxNodeLimitsAccessor::eRotation, false);
    EXPECT_TRUE(YHtrConversion::IsEndSite(end));
    EXPECT_FALSE(YHtrConversion::IsEndSite(chest));
    // Left out as a segment, the end node still gives Chest its length and direction. In the first
    // test Chest, without a bone, had -90 about Z and length 0; here it has 0 and 30.
    ASSERT_TRUE(WriteHtr(manager, scene, hips, path, 1));
    const std::string text = moxtest::ReadAll(path);
    EXPECT_NE(text.find("NumSegments 2\n"), std::string::npos);
    EXPECT_EQ(text.find("Chest_End"), std::string::npos) << text;
    // Chest's bone is now the end node: 30 mm.
    EXPECT_NE(text.find("Chest\t0\t50\t0\t0\t0\t0\t30\n"), std::string::npos) << text;
}

// Each failure of Write: its code and text, the previous file kept as it
// was, no temporary file left beside it.
TEST_F(YMoxWriterHtrTest, AFailedWriteKeepsThePreviousFile)
{
    BuildTwoSegments();
    YMoxNode* spaced = AddJoint(manager, chest, "Left Arm", YVector4(1.0, 0.0, 0.0, 0.0));
    ASSERT_NE(spaced, nullptr);
    std::unique_ptr<YStreamOptions> otherOptions = YStreamOptionsMotion::Create();
    struct Case {
        const char* what;
        bool selectRoot;
        bool motionOptions;
        int code;
        const char* text;
    };
    // The name with a blank is present in every case, so the other two also show the order of the
    // checks: options and root are looked at before the names.
    const Case cases[] = {
        {"blank in a name", true, true, YMoxWriter::eUnidentifiedError,
         "Spaces are not allowed in HTR node names:\n    Model::Left Arm"},
        {"no selected node", false, true, YMoxWriter::eFileNotCreated, "Can not find root node."},
        {"no options", true, false, YMoxWriter::eOptionsNotSet, "Stream options not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        moxtest::WriteAll(path, "previous");
        hips->SetSelected(c.selectRoot);
        YMoxWriterHtr writer(&manager);
        std::unique_ptr<YStreamOptionsMotion> options = htrtest::WriteOptions(writer, 2);
        // The list of shown messages outlives a pass of the loop, so those of the pass before must
        // go first.
        htrtest::ShownMessages().clear();
        options->SetErrorCallback(htrtest::RecordMessage);
        EXPECT_FALSE(WriteHtr(writer, scene, c.motionOptions ? options.get() : nullptr, path));
        EXPECT_EQ(writer.GetLastErrorID(), c.code);
        EXPECT_STREQ(writer.GetLastErrorString(), c.text);
        EXPECT_EQ(moxtest::ReadAll(path), "previous");
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"walk.htr"});
        // The offending names are shown to the user first.
        const std::vector<std::string> shown = htrtest::ShownMessages();
        // Only the refused name reaches the callback; a missing root is reported by code and text
        // alone, though the callback is set there too.
        if (c.code == YMoxWriter::eUnidentifiedError)
            EXPECT_EQ(shown, std::vector<std::string>{std::string("Error|") + c.text + "|OK"});
        else
            EXPECT_TRUE(shown.empty());
    }
}

TEST_F(YMoxWriterHtrTest, AFullDiskFailsWithOutOfDiskSpaceAndKeepsThePreviousFile)
{
    BuildTwoSegments();
    hips->SetSelected(true);
    moxtest::WriteAll(path, "previous");
    YMoxWriterHtr writer(&manager);
    // 20000 frames of two segments make 40000 rows of at least 18 characters, about 700 KB, so the
    // limit of 64 KB is hit during Write.
    std::unique_ptr<YStreamOptionsMotion> options = htrtest::WriteOptions(writer, 20000);
    ASSERT_TRUE(writer.Open(path.c_str()));
    bool written = true;
    {
        // The limit holds for this block only; it is gone before Close and the checks.
        moxtest::FileSizeLimit limit(64 * 1024);
        // Without a limit in force the write would succeed and prove nothing.
        ASSERT_TRUE(limit.Active());
        written = writer.Write(scene, options.get());
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eOutOfDiskSpace);
    // Close succeeds after the failed write: it has a file to close, drops what was written and
    // leaves the path alone.
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(moxtest::ReadAll(path), "previous");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"walk.htr"});
}

TEST_F(YMoxWriterHtrTest, AWriterClosedWithoutAWriteLeavesThePreviousFile)
{
    moxtest::WriteAll(path, "previous");
    {
        // The destructor closes the file at the end of the block. Open alone must not empty the
        // path, so new content cannot go there until a write is done.
        YMoxWriterHtr writer(&manager);
        ASSERT_TRUE(writer.Open(path.c_str()));
        EXPECT_TRUE(writer.IsOpen());
    }
    EXPECT_EQ(moxtest::ReadAll(path), "previous");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"walk.htr"});
}

// A complete write is kept by whatever closes the file: the destructor, or
// Open of the next file.
TEST_F(YMoxWriterHtrTest, AWriterClosedAfterACompleteWriteKeepsItsFile)
{
    BuildTwoSegments();
    hips->SetSelected(true);
    const std::string second = dir.File("second.htr");
    {
        YMoxWriterHtr writer(&manager);
        std::unique_ptr<YStreamOptionsMotion> options = htrtest::WriteOptions(writer, 1);
        ASSERT_TRUE(writer.Open(path.c_str()));
        ASSERT_TRUE(writer.Write(scene, options.get())) << writer.GetLastErrorString();
        // No Close before this: Open ends the first file and has to keep it. The second file is
        // left to the destructor.
        ASSERT_TRUE(writer.Open(second.c_str()));
        ASSERT_TRUE(writer.Write(scene, options.get())) << writer.GetLastErrorString();
    }
    for (const std::string& written : {path, second})
        EXPECT_EQ(moxtest::ReadAll(written).rfind(Header(2, 1, 30), 0), 0u) << written;
}

TEST_F(YMoxWriterHtrTest, NamesThePathItCannotOpen)
{
    YMoxWriterHtr writer(&manager);
    const std::string missing = dir.File("no/such/folder/walk.htr");
    EXPECT_FALSE(writer.Open(missing.c_str()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
    EXPECT_EQ(std::string(writer.GetLastErrorString()), "Cannot open file \"" + missing + "\" for writing.");
    EXPECT_FALSE(writer.IsOpen());
    // With nothing open Close reports failure, unlike after a failed Write.
    EXPECT_FALSE(writer.Close());
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
    // No path at all: nothing is made, not even a temporary file.
    EXPECT_FALSE(writer.Open(""));
    EXPECT_STREQ(writer.GetLastErrorString(), "Cannot open file \"\" for writing.");
    EXPECT_FALSE(writer.IsOpen());
}

TEST_F(YMoxWriterHtrTest, WritesNothingWithoutAnOpenFile)
{
    BuildTwoSegments();
    hips->SetSelected(true);
    YMoxWriterHtr writer(&manager);
    std::unique_ptr<YStreamOptionsMotion> options = htrtest::WriteOptions(writer, 1);
    // Root and options are in order, so the missing Open is the one cause.
    EXPECT_FALSE(writer.Write(scene, options.get()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
}

TEST_F(YMoxWriterHtrTest, CreatesOptionsOfItsDefaults)
{
    YMoxWriterHtr writer(&manager);
    std::unique_ptr<YStreamOptions> options = writer.CreateOptions();
    // The class is checked before the cast below, which is static and would not notice a wrong
    // type.
    ASSERT_TRUE(options && options->IsA(YStreamOptionsMotion::StaticClassId()));
    const auto& motion = static_cast<const YStreamOptionsMotion&>(*options);
    EXPECT_EQ(motion.GetOption(YStreamOptionsMotion::eExportFromGlobalPosition), 0);
    EXPECT_EQ(motion.GetOption(YStreamOptionsMotion::eExportRequireSingleRootNode), 1);
}

} // namespace
