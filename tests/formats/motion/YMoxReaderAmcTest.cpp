// Replaces the program's allocator (support/CountingAllocator.h).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/YStreamOptionsGeometry.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/AmcTestSupport.h"
#include "formats/motion/YAmcFile.h"
#include "formats/motion/YAmcFormat.h"
#include "formats/motion/YMoxReaderAmc.h"
#include "scene/YTakeInfo.h"
#include "support/CountingAllocator.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

using namespace amctest;

namespace {

// Builds count frames numbered from 1, each with six values for root and three for lfemur. The
// first value equals the frame number, so tests can tell frames apart: frame 2 reads "root 2 2 3
// 10 20 30" and "lfemur 2 0 0".
std::string Frames(int count)
{
    std::string text;
    for (int f = 1; f <= count; ++f)
        text += std::to_string(f) + "\nroot " + std::to_string(f) + " 2 3 10 20 30\nlfemur " + std::to_string(f) +
                " 0 0\n";
    return text;
}

// The cast is unchecked, so this may only be given options whose target is the test skeleton, as
// SkeletonOptions makes them.
YMoxAsfScene& FindAsfSkeletonIn(const YStreamOptionsMotion& options)
{
    return *static_cast<YMoxAsfScene*>(options.GetTargetObject());
}

class ReaderAmcTest : public ::testing::Test {
protected:
    // Options holding the test skeleton (owned by them) and no time frame,
    // as an ASF read leaves them.
    std::unique_ptr<YStreamOptionsMotion> SkeletonOptions()
    {
        auto options = YStreamOptionsMotion::Create();
        options->SetOption(YStreamOptionsMotion::eImportCreateReferenceNode, 1);
        // The true flag makes the options the owner of the released skeleton, so it lives exactly
        // as long as they need it.
        options->SetTargetObject(MakeSkeleton().release(), true);
        return options;
    }
    // Writes the text as name and reads it with the options.
    bool Read(const std::string& text, YStreamOptions* options, const char* name = "walk.amc")
    {
        const std::string path = dir.File(name);
        moxtest::WriteAll(path, text);
        // A new reader each time, so the error a test looks at belongs to its latest read. Reading
        // is tried only if the file opened.
        reader = std::make_unique<YMoxReaderAmc>(&manager);
        return reader->Open(path.c_str()) && reader->Read(scene, options);
    }

    moxtest::TempDir dir;
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    // Declared after the manager, so it is destroyed first and never holds a pointer to a manager
    // that is gone.
    std::unique_ptr<YMoxReaderAmc> reader;
};

TEST_F(ReaderAmcTest, FailsEachCallWithoutAnOpenFile)
{
    YMoxReaderAmc closed(&manager);
    auto options = SkeletonOptions();
    // Scene and options are both usable, which leaves the unopened file as the only cause of the
    // error.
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
    // The file itself is good; only the target object is missing from the options.
    EXPECT_FALSE(Read(Frames(1), bare.get()));
    EXPECT_EQ(reader->GetLastErrorID(), YMoxReader::eOptionsNotSet);
    EXPECT_STREQ(reader->GetLastErrorString(), amcformat::kNoSkeleton);
    // A node as the target is no skeleton either.
    bare->SetTargetNode(scene->GetRootNode(), false);
    // Uses the reader that is already open, so a refused read must leave it able to be asked again
    // and to give the same clear reason.
    EXPECT_FALSE(reader->Read(scene, bare.get()));
    EXPECT_STREQ(reader->GetLastErrorString(), amcformat::kNoSkeleton);
    auto other = YStreamOptionsDxf::Create();
    EXPECT_FALSE(reader->Read(scene, other.get()));
    EXPECT_EQ(reader->GetLastErrorID(), YMoxReader::eOptionsNotSet);
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
}

TEST_F(ReaderAmcTest, GivesOptionsOfTheFileWithTheReaderDefaults)
{
    // The range picks two of the five frames, 2 and 3. At 60 frames per second the start is two
    // periods, or 2/60 of a second.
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
    // Opens a second file on the same reader without closing the first. Its format line is one the
    // reader does not accept, so no options come back.
    ASSERT_TRUE(amc.Open(dir.File("b.amc").c_str()));
    EXPECT_EQ(amc.GetReadOptions(true), nullptr);
    EXPECT_EQ(amc.GetLastErrorID(), YMoxReader::eFileCorrupted);
}

TEST_F(ReaderAmcTest, NamesTakesAfterTheFileAndNumbersRepeats)
{
    EXPECT_STREQ(YMoxReaderAmc::MakeTakeName("/captures/walk.amc", *scene).Buffer(), "walk");
    // With "walk" and "walk 1" both taken, the next free number is 2.
    ASSERT_TRUE(scene->CreateTake("walk"));
    ASSERT_TRUE(scene->CreateTake("walk 1"));
    EXPECT_STREQ(YMoxReaderAmc::MakeTakeName("/captures/walk.amc", *scene).Buffer(), "walk 2");
    EXPECT_STREQ(YMoxReaderAmc::MakeTakeName("run.amc", *scene).Buffer(), "run");
    // Nothing is left once the folder and the extension are removed, so a fixed name takes the
    // place of an empty one.
    EXPECT_STREQ(YMoxReaderAmc::MakeTakeName("/captures/.amc", *scene).Buffer(), "AMC");
}

TEST_F(ReaderAmcTest, PutsTheMotionBelowOneReferenceNodeTakeAfterTake)
{
    auto options = SkeletonOptions();
    // With the skeleton's name empty, the reference node is expected to fall back to "ASF" as its
    // prefix.
    FindAsfSkeletonIn(*options).mName = "";
    ASSERT_TRUE(Read(":SAMPLES-PER-SECOND 60\n" + Frames(3), options.get()));
    // Both reads use the default file name, so the second take collides with the first and becomes
    // "walk 1". The nodes made by the first read must be found again and not doubled.
    ASSERT_TRUE(Read(Frames(2), options.get()));
    YMoxNode* top = scene->GetRootNode();
    ASSERT_EQ(top->GetChildCount(), 1);
    YMoxNode* reference = top->GetChild(0);
    EXPECT_STREQ(reference->GetName().Buffer(), "Model::ASF:reference");
    ASSERT_EQ(reference->GetChildCount(), 1);
    EXPECT_STREQ(reference->GetChild(0)->GetName().Buffer(), "Model::root");
    // The first file's rate and span filled the options; the second read
    // kept them.
    EXPECT_EQ(options->GetFrameRate(), 60.0);
    const YTakeInfo* first = scene->GetTakeInfo("walk");
    const YTakeInfo* second = scene->GetTakeInfo("walk 1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Three frames span two periods: the first is at 0 and the last at 2.
    EXPECT_EQ(first->mLocalTimeStop, options->GetFramePeriod() * 2);
    EXPECT_EQ(first->mReferenceTimeStop, first->mLocalTimeStop);
    EXPECT_STREQ(scene->GetCurrentTakeName().Buffer(), "walk 1");
    // The root's X translation was keyed: f inches at frame f.
    YMoxTakeNode* take = reference->GetChild(0)->GetCurrentTakeNode();
    ASSERT_NE(take->GetTranslationX(), nullptr);
    // The current take is the second one, which has two frames and therefore two keys.
    ASSERT_EQ(take->GetTranslationX()->KeyGetCount(), 2);
    // Key 1 belongs to frame 2, whose X is 2 inches, so 5.08 after the conversion to centimetres.
    EXPECT_FLOAT_EQ(take->GetTranslationX()->KeyGetValue(1), 2 * 2.54f);
}

// Hostile files: each fails with error 0 and leaves the scene as it was, or
// reads.
struct HostileCase {
    const char* name;
    std::string text;
    // Whether the read should succeed. Odd but harmless files are expected to be read, not
    // refused.
    bool read;
};

// The bytes case gives its length because its first byte is zero and would otherwise end the
// string at once. Order and sign of frame numbers are free, but they must be finite and not huge.
// The value 1e39 is refused because a float ends near 3.4e38. Two cases put the bad line after
// three good frames, to show that frames already read do not reach the scene.
const std::vector<HostileCase>& HostileCases()
{
    static const std::vector<HostileCase> cases = {
        {"Empty", "", true},
        {"BinaryBytes", std::string("\x00\xff\x7f\x01\n\x80\x90", 7), false},
        {"LongBoneName", "1\n" + std::string(2000, 'b') + " 1 2 3\n", false},
        {"RangeFarLongerThanTheFile", ":FRAME-RANGE 1-2000000000\n" + Frames(2), true},
        {"RateNegative", ":SAMPLES-PER-SECOND -120\n" + Frames(2), true},
        {"RateTooHighForATick", ":SAMPLES-PER-SECOND 1e300\n" + Frames(2), true},
        {"ManyValuesOnALine", "1\nlfemur" + [] {
             // Builds far more values than a bone has channels. The surplus must not make the read
             // fail.
             std::string values;
             for (int i = 0; i < 10000; ++i)
                 values += " 1";
             return values + "\n";
         }(),
         true},
        {"FrameNumberInfinite", "1\nlfemur 1\ninf\nlfemur 2\n", false},
        {"FrameNumberHuge", "1\nlfemur 1\n1e300\nlfemur 2\n", false},
        {"NotANumber", "1\nlfemur nan 0 0\n", false},
        {"ValueBeyondFloats", "1\nlfemur 1e39\n", false},
        {"RootTwice", "1\nroot 0 0 0 0 0 0\nroot 0 0 0 0 0 0\n", false},
        {"UnknownBoneAfterGoodFrames", Frames(3) + "4\nrfemur 0\n", false},
        {"FramesOutOfOrder", "3\nlfemur 3\n1\nlfemur 1\n2\nlfemur 2\n", true},
        {"NegativeFrameNumbers", "-5\nlfemur 1\n-4\nlfemur 2\n", true},
        {"LineTooLongAfterGoodFrames", Frames(3) + std::string(16 * 1024 * 1024, ' ') + "4\n" + Frames(1), false},
    };
    return cases;
}

TEST_F(ReaderAmcTest, RefusesHostileFilesWithErrorZeroAndTheSceneUntouched)
{
    for (const HostileCase& c : HostileCases()) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, so the child count below cannot include nodes from a case
        // that was read. The options are new as well, because a read fills them in.
        scene = manager.CreateScene();
        auto options = SkeletonOptions();
        EXPECT_EQ(Read(c.text, options.get()), c.read);
        if (!c.read) {
            EXPECT_EQ(reader->GetLastErrorID(), YMoxReader::eFileCorrupted);
            EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
        }
    }
}

TEST_F(ReaderAmcTest, TurnsMemoryRunningOutIntoErrorZero)
{
    // 2,000 frames make the keys take some thousand blocks: memory running
    // out after these few allocations does so while the frames are read.
    const std::string text = ":SAMPLES-PER-SECOND 30\n" + Frames(2000);
    const std::string path = dir.File("walk.amc");
    moxtest::WriteAll(path, text);
    // The number is how many allocations may still succeed; -1 sets no limit and is the one pass
    // that has to read the file.
    for (long allowed : {0L, 1L, 10L, 40L, 100L, -1L}) {
        SCOPED_TRACE(allowed);
        scene = manager.CreateScene();
        auto options = SkeletonOptions();
        YMoxReaderAmc amc(&manager);
        ASSERT_TRUE(amc.Open(path.c_str()));
        // The limit covers only the call to Read: opening comes before it, and it is lifted before
        // the checks, which may allocate memory themselves.
        gAllocationsLeft = allowed;
        const bool read = amc.Read(scene, options.get());
        gAllocationsLeft = -1;
        EXPECT_EQ(read, allowed < 0);
        if (!read) {
            EXPECT_EQ(amc.GetLastErrorID(), YMoxReader::eFileCorrupted);
            EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
        }
    }
}

TEST_F(ReaderAmcTest, FailsFramesWhoseKeysFindNoMemoryWithoutThrowing)
{
    // Memory running out anywhere in the file's read, the clean-up of the
    // keys after the last frame included, fails the read: nothing escapes.
    const int frames = 2000;
    const std::string path = dir.File("walk.amc");
    moxtest::WriteAll(path, Frames(frames));
    bool read = false;
    // Raises the limit by one until the read succeeds, so every allocation on the way gets its
    // turn to be the one that fails. The bound of 400 ends the loop if success never comes.
    for (long allowed = 0; !read && allowed <= 400; ++allowed) {
        SCOPED_TRACE(allowed);
        // A failed pass may leave part of its keys in the curves, so each pass starts with a new
        // skeleton and the key count holds only its own frames.
        std::unique_ptr<YMoxAsfScene> skeleton = MakeSkeleton();
        auto options = YStreamOptionsMotion::Create();
        YAmcFile file(false);
        // Open returns 0 on success, so false is the good result here.
        ASSERT_FALSE(file.Open(path.c_str(), "r"));
        gAllocationsLeft = allowed;
        read = file.ReadFrames(*skeleton, *options);
        gAllocationsLeft = -1;
        const YFCurve* moving = skeleton->mRoot->mCurves[YAsfBone::eCurveTx].get();
        // A read that reports success must have kept all 2,000 keys of the moving curve; a missing
        // curve counts as 0 and fails the check.
        if (read)
            EXPECT_EQ(moving ? moving->KeyGetCount() : 0, frames);
    }
    // Without this, a read that failed at each limit would pass the test unnoticed.
    EXPECT_TRUE(read);
}
} // namespace
