/*
 * Drives the HTR reader with text built in memory and written to a temporary directory, then
 * checks the nodes, curves, take, pose and error state that come out. Most cases start from one
 * shared capture of two segments and three frames, and vary it by replacing a header line or by
 * joining their own sections to the shared ones. Reading goes either through ReadHtr or through
 * Open followed by Read with options the case made itself. Where one case reads several files to
 * the end, each further read gets its own manager, scene and reader, so nodes of an earlier read
 * can't pass for results. The last case reads on a thread with a small stack to bound recursion.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/motion/HtrTestSupport.h"
#include "geometry/YMoxPose.h"
#include "scene/YTakeInfo.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

using htrtest::KeyValues;
using htrtest::ReadHtr;

namespace {

// Several cases look up "NumFrames 3", "NumSegments 2" or "DataFrameRate 30" in this text and
// replace it. Changing one of those lines here makes find return npos, and replace then throws
// std::out_of_range, so the cases must change along with it.
const std::string kHeader =
    "[Header]\nFileType htr\nDataType HTRS\nFileVersion 1\nNumSegments 2\nNumFrames 3\nDataFrameRate 30\n"
    "EulerRotationOrder ZYX\nCalibrationUnits mm\nRotationUnits Degrees\nGlobalAxisofGravity Y\n"
    "BoneLengthAxis Y\nScaleFactor 1.0\n";
// Each line gives a segment and then its parent; GLOBAL in the parent's place marks the root.
const std::string kHierarchy = "[SegmentNames&Hierarchy]\nHips GLOBAL\nChest Hips\n";
// After the name come three translations, three rotations and the bone length. Lengths are in the
// header's millimetres, so the 1000 of Hips is 100 cm in the scene.
const std::string kBase = "[BasePosition]\nHips 0 1000 0 0 0 0 100\nChest 0 100 0 0 0 0 50\n";
// Each line is a frame number, three translations, three rotations and a scale. The values add to
// the base position: Hips in frame 2 is 1000 + 10 mm, which the curve holds as 101 cm.
const std::string kFrames = "[Hips]\n1 0 0 0 0 0 0 1.0\n2 0 10 0 0 0 0 1.0\n3 0 20 0 0 0 0 1.0\n"
                            "[Chest]\n1 0 0 0 0 0 0 1.0\n2 0 0 0 10 0 0 1.0\n3 0 0 0 20 0 0 1.0\n";
const std::string kEnd = "[EndOfFile]\n";
// Hips rising 2 cm, Chest turning 20 degrees about X, over three frames.
const std::string kTwoSegments = kHeader + kHierarchy + kBase + kFrames + kEnd;

// GoogleTest builds a new fixture object for each test, so directory, manager, scene and reader
// start fresh every time.
class YMoxReaderHtrTest : public ::testing::Test {
protected:
    // The file written under the name, its path.
    std::string File(const std::string& text, const char* name = "two.htr")
    {
        // The name is more than a place on disk: the take is called after it without the
        // extension, and the duplicate-name error quotes it. A second call with the same name
        // replaces the text of the first.
        const std::string path = dir.File(name);
        moxtest::WriteAll(path, text);
        return path;
    }
    YMoxNode* Node(const char* name) { return scene->GetRootNode()->FindChild(name, true); }

    moxtest::TempDir dir;
    // Members initialise in the order they are declared, and both the scene and the reader are
    // made from the manager, so it has to stand before them.
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    YMoxReaderHtr reader{&manager};
};

// Follows one successful read through all it produces: options, node tree, take, curves and rest
// pose.
TEST_F(YMoxReaderHtrTest, ReadsTheSkeletonBelowItsReferenceNodeWithItsTake)
{
    std::unique_ptr<YStreamOptionsMotion> options;
    // ReadHtr hands back the options it read with, which lets the checks below compare the take
    // against the file's own rate and frame count.
    ASSERT_TRUE(ReadHtr(reader, scene, File(kTwoSegments), &options)) << reader.GetLastErrorString();
    // The file's options ask for the reference node.
    EXPECT_EQ(options->GetOption(YStreamOptionsMotion::eImportCreateReferenceNode), 1);
    EXPECT_EQ(options->GetFrameCount(), 3);
    EXPECT_EQ(options->GetTimeMode(), YTime::eFrames30);

    // The walk goes down by child index, so it proves the nesting as well as the names: reference,
    // Hips, Chest, end node.
    YMoxNode* reference = scene->GetRootNode()->GetChild(0);
    ASSERT_NE(reference, nullptr);
    EXPECT_STREQ(reference->GetName().Buffer(), "Model::HTR:reference");
    YMoxNode* hips = reference->GetChild(0);
    ASSERT_NE(hips, nullptr);
    EXPECT_STREQ(hips->GetName().Buffer(), "Model::Hips");
    YMoxNode* chest = hips->GetChild(0);
    ASSERT_NE(chest, nullptr);
    EXPECT_STREQ(chest->GetName().Buffer(), "Model::Chest");
    ASSERT_EQ(chest->GetChildCount(), 1);
    // The file has no segment of this name; the reader adds an end node below the last segment of
    // the chain.
    EXPECT_STREQ(chest->GetChild(0)->GetName().Buffer(), "Model::Chest_End");

    // The take is named after the file and spans the frames read.
    EXPECT_STREQ(scene->GetCurrentTakeName().Buffer(), "two");
    const YTakeInfo* info = scene->GetTakeInfo("two");
    ASSERT_NE(info, nullptr);
    const YTime period = options->GetFramePeriod();
    EXPECT_EQ(info->mLocalTimeStart, YTime(0));
    // Three frames span two periods, since the first key is at time 0 and the third at 2 periods.
    EXPECT_EQ(info->mLocalTimeStop, period * 2);
    EXPECT_EQ(info->mReferenceTimeStop, period * 2);
    // Base plus offset, in centimetres: (1000 + 0) / 10, (1000 + 10) / 10 and (1000 + 20) / 10.
    EXPECT_EQ(KeyValues(hips->GetCurrentTakeNode()->GetTranslationY()), (std::vector<float>{100.0f, 101.0f, 102.0f}));
    // The base rotation of Chest is zero, so its curve holds the file's degrees unchanged.
    EXPECT_EQ(KeyValues(chest->GetCurrentTakeNode()->GetRotationX()), (std::vector<float>{0.0f, 10.0f, 20.0f}));

    // The rest pose holds the base positions, named after the skeleton's parent.
    ASSERT_EQ(scene->GetPoseCount(), 1);
    const YMoxPose* pose = scene->GetPose(0);
    EXPECT_STREQ(pose->GetName().Buffer(), "Pose::HTR:reference_RESTPOSE");
    // Find gives an index here, so 0 or more means the node is in the pose.
    EXPECT_GE(pose->Find("Model::Chest"), 0);
}

TEST_F(YMoxReaderHtrTest, HangsTheSkeletonBelowTheSceneRootWithoutTheReferenceOption)
{
    // The closing 0 turns the reference node off; the options aren't needed afterwards, hence the
    // null.
    ASSERT_TRUE(ReadHtr(reader, scene, File(kTwoSegments), nullptr, 0)) << reader.GetLastErrorString();
    ASSERT_EQ(scene->GetRootNode()->GetChildCount(), 1);
    EXPECT_STREQ(scene->GetRootNode()->GetChild(0)->GetName().Buffer(), "Model::Hips");
    // Asks the manager and not the scene, so a reference node that was created but left unattached
    // would be noticed too.
    EXPECT_EQ(manager.FindNode("HTR:reference", 0), nullptr);
}

// Passes newly created options straight to Read, without asking the reader for options first, so
// the frame count and rate they end up with must have been filled in by the read itself.
TEST_F(YMoxReaderHtrTest, FreshOptionsTakeEveryFrameOfTheFile)
{
    ASSERT_TRUE(reader.Open(File(kTwoSegments).c_str()));
    std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
    ASSERT_TRUE(reader.Read(scene, options.get())) << reader.GetLastErrorString();
    EXPECT_EQ(options->GetFrameCount(), 3);
    EXPECT_EQ(KeyValues(Node("Chest")->GetCurrentTakeNode()->GetRotationX()), (std::vector<float>{0.0f, 10.0f, 20.0f}));
    // Keyed at the file's rate: 60 frames per second.
    std::string sixty = kTwoSegments;
    // 16 is the length of "DataFrameRate 30"; the replacement is equally long.
    sixty.replace(sixty.find("DataFrameRate 30"), 16, "DataFrameRate 60");
    YMoxObjectManager sixtyManager;
    YMoxScene* sixtyScene = sixtyManager.CreateScene();
    YMoxReaderHtr sixtyReader(&sixtyManager);
    ASSERT_TRUE(sixtyReader.Open(File(sixty, "sixty.htr").c_str()));
    std::unique_ptr<YStreamOptionsMotion> fresh = YStreamOptionsMotion::Create();
    ASSERT_TRUE(sixtyReader.Read(sixtyScene, fresh.get())) << sixtyReader.GetLastErrorString();
    EXPECT_EQ(fresh->GetTimeMode(), YTime::eFrames60);
    const YFCurve* rx = sixtyScene->GetRootNode()->FindChild("Chest")->GetCurrentTakeNode()->GetRotationX();
    ASSERT_EQ(rx->KeyGetCount(), 3);
    // The third key is two frames in, and 2/60 of a second is 1/30.
    EXPECT_EQ(rx->KeyGetTime(2), YTime(YTime::kTicksPerSecond / 30));
    // Options asking for fewer frames get those.
    YMoxObjectManager otherManager;
    YMoxScene* other = otherManager.CreateScene();
    YMoxReaderHtr otherReader(&otherManager);
    ASSERT_TRUE(otherReader.Open(File(kTwoSegments).c_str()));
    // These options still hold the 3 of the first read. Lowering the count to 2 keeps the first
    // two frames, whose rotations are 0 and 10.
    options->SetFrameCount(2);
    ASSERT_TRUE(otherReader.Read(other, options.get())) << otherReader.GetLastErrorString();
    EXPECT_EQ(KeyValues(other->GetRootNode()->FindChild("Chest")->GetCurrentTakeNode()->GetRotationX()),
              (std::vector<float>{0.0f, 10.0f}));
}

// A rate of zero or below doesn't fail the read; the options simply stay at the mode they were
// created with.
TEST_F(YMoxReaderHtrTest, ARateTheOptionsRefuseKeepsTheirDefaultMode)
{
    // Taken from new options instead of written out, so the test holds whatever the default mode
    // is.
    const int defaultMode = YStreamOptionsMotion::Create()->GetTimeMode();
    for (const char* rate : {"0", "-25"}) {
        SCOPED_TRACE(rate);
        std::string text = kTwoSegments;
        const std::string line = "DataFrameRate 30\n";
        // Replaces the line with its line break, which is why the new text ends in one as well.
        text.replace(text.find(line), line.size(), std::string("DataFrameRate ") + rate + "\n");
        YMoxObjectManager readManager;
        YMoxScene* readScene = readManager.CreateScene();
        YMoxReaderHtr readReader(&readManager);
        std::unique_ptr<YStreamOptionsMotion> options;
        ASSERT_TRUE(ReadHtr(readReader, readScene, File(text), &options)) << readReader.GetLastErrorString();
        EXPECT_EQ(options->GetTimeMode(), defaultMode);
        // A period of zero would put all keys at one time and a negative one would run them
        // backwards.
        EXPECT_GT(options->GetFramePeriod(), YTime(0));
    }
}

// Hips appears twice, the second time as its own parent, and the frame blocks still name a Chest
// that the hierarchy lacks. The error expected is nevertheless the duplicate list, so that check
// has to win over the others.
TEST_F(YMoxReaderHtrTest, RefusesTwoSegmentsOfOneNameListingIt)
{
    const std::string text = kHeader + "[SegmentNames&Hierarchy]\nHips GLOBAL\nHips Hips\n"
                             "[BasePosition]\nHips 0 0 0 0 0 0 1\nHips 0 1 0 0 0 0 1\n" + kFrames + kEnd;
    ASSERT_TRUE(reader.Open(File(text).c_str()));
    // Goes through GetReadOptions by hand because the error callback must be set on the options
    // before Read runs.
    std::unique_ptr<YStreamOptions> options = reader.GetReadOptions(true);
    ASSERT_NE(options, nullptr);
    // The recorded messages outlive a single read, so they are emptied first; the comparison below
    // expects exactly one entry.
    htrtest::ShownMessages().clear();
    options->SetErrorCallback(htrtest::RecordMessage);
    EXPECT_FALSE(reader.Read(scene, options.get()));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileCorrupted);
    // The list gives each name once, with its prefix, indented on a line of its own below the file
    // name.
    const std::string listed = "Duplicate names found in two.htr:\n    Model::Hips";
    EXPECT_EQ(reader.GetLastErrorString(), listed);
    // An entry is the kind of message, its text and the button, joined by bars. The text shown is
    // the same as the reader's error string.
    EXPECT_EQ(htrtest::ShownMessages(), std::vector<std::string>{"Error|" + listed + "|Ok"});
    // Nothing joined the scene.
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
}

// Takes one reader from closed to open and back, and at each stage leaves out one thing that Read
// needs, so each error can have only one cause.
TEST_F(YMoxReaderHtrTest, AsksForAnOpenFileAndMotionOptions)
{
    // Valid options, so that the first Read can fail only for want of an open file.
    std::unique_ptr<YStreamOptions> motion = YStreamOptionsMotion::Create();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.Read(scene, motion.get()));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
    EXPECT_EQ(reader.GetReadOptions(true), nullptr);
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
    EXPECT_FALSE(reader.Close());
    // A failed Open must not spoil the reader: the same object opens a good file next.
    EXPECT_FALSE(reader.Open(dir.File("missing.htr").c_str()));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);

    ASSERT_TRUE(reader.Open(File(kTwoSegments).c_str()));
    EXPECT_TRUE(reader.IsOpen());
    EXPECT_FALSE(reader.Read(scene, nullptr));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eOptionsNotSet);
    // Options of the base type are refused with the same error as null ones, so the reader checks
    // the kind of options and not just that some were given.
    YStreamOptions plain;
    EXPECT_FALSE(reader.Read(scene, &plain));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eOptionsNotSet);
    // File and options are both good here, which leaves the null scene as the cause.
    EXPECT_FALSE(reader.Read(nullptr, motion.get()));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eUnidentifiedError);
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
    EXPECT_TRUE(reader.Close());
    EXPECT_FALSE(reader.IsOpen());
}

// Files nobody here wrote: each fails with error 0 and the file's reason
// (or reads, where said), and none crashes, hangs or allocates for counts
// its lines do not hold.
TEST_F(YMoxReaderHtrTest, RefusesHostileFilesWithTheirReason)
{
    // One frame line per segment, to go with the header below that announces one frame.
    const std::string frames2 = "[Hips]\n1 0 0 0 0 0 0 1\n[Chest]\n1 0 0 0 0 0 0 1\n";
    // The shared header with a frame count of 1, so that cases built on it fail for their own
    // defect and not for missing frames.
    const std::string oneFrame = [&] {
        std::string header = kHeader;
        header.replace(header.find("NumFrames 3"), 11, "NumFrames 1");
        return header;
    }();
    const std::string longName(2000, 'n');
    // An empty reason passes for any error text, because find of an empty string returns 0 and not
    // npos.
    struct Case {
        const char* name;
        std::string text;
        bool reads;         // the read succeeds
        const char* reason; // in the error text when it fails ("" for any)
    };
    // The cases go roughly in file order: header, counts, hierarchy, base positions, frame blocks,
    // and last extreme names and values. Two of them are meant to read: the negative frame count
    // with empty blocks, and the infinite values.
    const Case cases[] = {
        {"empty file", "", false, ""},
        {"header only", kHeader, false, ""},
        {"no header", kHierarchy + kBase + kFrames + kEnd, false, ""},
        {"unknown data type", "[Header]\nDataType HTRX\n" + kHierarchy, false, "Unknown data type"},
        {"frame count past the lines", [&] {
             // Announces two billion frames where each segment has a single line.
             std::string header = kHeader;
             header.replace(header.find("NumFrames 3"), 11, "NumFrames 2000000000");
             return header + kHierarchy + kBase + frames2 + kEnd;
         }(), false, ""},
        {"segment count past the lines", [&] {
             // Announces two billion segments over a hierarchy of two lines.
             std::string header = kHeader;
             header.replace(header.find("NumSegments 2"), 13, "NumSegments 2000000000");
             return header + kHierarchy + kBase + kFrames + kEnd;
         }(), false, "Bad segment count"},
        {"negative frame count", [&] {
             // The blocks hold no frame lines, and the read is expected to succeed.
             std::string header = kHeader;
             header.replace(header.find("NumFrames 3"), 11, "NumFrames -5");
             return header + kHierarchy + kBase + "[Hips]\n[Chest]\n" + kEnd;
         }(), true, ""},
        {"parents closing a cycle", oneFrame + "[SegmentNames&Hierarchy]\nHips Chest\nChest Hips\n" + kBase + frames2 + kEnd,
         false, ""},
        {"a segment its own parent beside the root",
         oneFrame + "[SegmentNames&Hierarchy]\nHips GLOBAL\nChest Chest\n" + kBase + frames2 + kEnd, false, "cycle"},
        {"two roots", oneFrame + "[SegmentNames&Hierarchy]\nHips GLOBAL\nChest GLOBAL\n" + kBase + frames2 + kEnd, false,
         ""},
        {"base positions out of order",
         oneFrame + kHierarchy + "[BasePosition]\nChest 0 0 0 0 0 0 1\nHips 0 0 0 0 0 0 1\n" + frames2 + kEnd, false, ""},
        {"end of file after the base positions", kHeader + kHierarchy + kBase + kEnd, false,
         "Animation data not found"},
        {"frame line without its scale", oneFrame + kHierarchy + kBase + "[Hips]\n1 0 0 0 0 0 0\n[Chest]\n" + kEnd,
         false, "Can't read frame scaling"},
        {"frame block of no segment", oneFrame + kHierarchy + kBase + "[hips]\n1 0 0 0 0 0 0 1\n" + kEnd, false, ""},
        {"scale factor 0", "[Header]\nScaleFactor 0\n" + kHierarchy, false, "Can't read scale factor"},
        {"no segments", "[Header]\nNumSegments 0\nNumFrames 1\n[SegmentNames&Hierarchy]\n[BasePosition]\n[x]\n" + kEnd,
         false, ""},
        {"a name of 2,000 characters", oneFrame + "[SegmentNames&Hierarchy]\n" + longName + " GLOBAL\nChest " +
                                           longName + "\n[BasePosition]\n" + longName + " 0 0 0 0 0 0 1\n" + kEnd,
         false, ""},
        {"infinite values", oneFrame + kHierarchy + "[BasePosition]\nHips 1e308 1e308 0 0 0 0 1e308\n"
                            "Chest 0 0 0 1e308 0 0 1\n[Hips]\n1 1e308 -1e308 0 1e308 0 0 1\n[Chest]\n1 0 0 0 0 0 0 inf\n" +
                            kEnd,
         true, ""},
    };
    // A new manager for every case keeps whatever one read left behind from affecting the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YMoxObjectManager readManager;
        YMoxScene* readScene = readManager.CreateScene();
        YMoxReaderHtr hostile(&readManager);
        const bool read = ReadHtr(hostile, readScene, File(c.text, "hostile.htr"));
        EXPECT_EQ(read, c.reads) << hostile.GetLastErrorString();
        // The error checks below apply to refused files only.
        if (c.reads)
            continue;
        EXPECT_EQ(hostile.GetLastErrorID(), YMoxReader::eFileCorrupted) << hostile.GetLastErrorString();
        const std::string text = hostile.GetLastErrorString();
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        // Matters most for the name of 2,000 characters, which would exceed this bound if an error
        // quoted it in full.
        EXPECT_LE(text.size(), 1023u);
    }
}

} // namespace

namespace {

// Runs the work on a thread with a stack of the size given; false when the
// thread could not be made.
template <class Work>
bool RunOnSmallStack(size_t bytes, Work work)
{
    // The work is passed to the thread by address, which is valid only because this function waits
    // for the thread before it returns.
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer that pthread_create takes;
    // the work therefore travels through the void pointer and is cast back to its own type.
    auto call = [](void* argument) -> void* {
        (*static_cast<Work*>(argument))();
        return nullptr;
    };
    const bool made = pthread_create(&thread, &attributes, call, &work) == 0;
    pthread_attr_destroy(&attributes);
    // Without the join, the thread could still be using the work, and the caller's locals it
    // refers to, after they are gone. The join also makes the result visible to the caller.
    if (made)
        pthread_join(thread, nullptr);
    return made;
}

// A chain of segments, each the parent of the next, read on a stack far
// too small for a walk that recurses once per segment.
TEST_F(YMoxReaderHtrTest, ReadsADeepChainOfSegmentsWithoutRecursing)
{
    // Divided over 4000 segments, the 128 KiB stack below leaves about 32 bytes for each, less
    // than a recursive call would normally take.
    constexpr int kDepth = 4000;
    // The header gives only the two counts and leaves rate, units and rotation order to the
    // reader's defaults.
    std::string text = "[Header]\nNumSegments " + std::to_string(kDepth) + "\nNumFrames 1\n[SegmentNames&Hierarchy]\n";
    // Writes "s0 GLOBAL", "s1 s0", "s2 s1" and so on, so each segment has exactly one child and
    // the depth equals the count.
    for (int i = 0; i < kDepth; ++i)
        text += "s" + std::to_string(i) + (i ? " s" + std::to_string(i - 1) : std::string(" GLOBAL")) + "\n";
    text += "[BasePosition]\n";
    for (int i = 0; i < kDepth; ++i)
        text += "s" + std::to_string(i) + " 0 1 0 0 0 0 1\n";
    for (int i = 0; i < kDepth; ++i)
        text += "[s" + std::to_string(i) + "]\n1 0 0 0 0 0 0 1\n";
    text += kEnd;
    const std::string path = File(text, "chain.htr");
    bool read = false;
    // The thread only stores the result; the checks stay on the test's own thread. The 0 turns the
    // reference node off, which keeps it out of the count below.
    ASSERT_TRUE(RunOnSmallStack(128 << 10, [&] { read = ReadHtr(reader, scene, path, nullptr, 0); }));
    EXPECT_TRUE(read) << reader.GetLastErrorString();
    // The segments and the end node below the last.
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(true), kDepth + 1);
}

} // namespace
