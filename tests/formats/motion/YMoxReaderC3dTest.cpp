// The C3D reader on C3D files: hand-made captures (blank labels made
// unique, the time code of the parameters, occluded points), the real
// captures scripts/setup takes out of their package, and hostile files that
// fail cleanly.
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "animation/YFCurveSettings.h"
#include "formats/motion/C3dTestSupport.h"
#include "formats/motion/MarkerReaderTestSupport.h"
#include "formats/motion/YMoxReaderC3d.h"
#include "scene/YMoxObjectManager.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

using markerreadertest::Find;
using markerreadertest::MarkerKeys;
using markerreadertest::ReadMarkerFile;

// Three points, two frames; point 2 has a blank label, point 3's residual
// marks it invalid in frame 2.
std::string Capture(const std::string& extraRecords = "")
{
    // Each inner list is one frame, with four numbers per point: x, y, z and the residual. Point 3
    // ends frame 2 with 0 0 0 -1, the negative residual being what makes it invalid. The extra
    // records go in with the file's parameters.
    return c3dtest::FloatFile(c3dtest::kIntel, {"Head", "", "Hand"},
                              {{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0}, {1, 2, 4, 0, 4, 5, 7, 0, 0, 0, 0, -1}},
                              extraRecords);
}

class C3dReaderTest : public ::testing::Test {
protected:
    // Without this, curves that stay constant, such as X of Head, could lose keys, and the tests
    // compare complete lists of keys.
    void SetUp() override { SetImportConstantKeyReducer(false); }
    void TearDown() override { SetImportConstantKeyReducer(true); }
    template <class Adjust>
    markerreadertest::ReadResult Read(const std::string& bytes, Adjust adjust)
    {
        // The same path is written anew on each call, so a test can read several captures in turn.
        // The reader is new each time too, but the scene is the fixture's, and what one call adds
        // is still there for the next.
        const std::string path = dir.File("capture.c3d");
        moxtest::WriteAll(path, bytes);
        YMoxReaderC3d reader(&manager);
        return ReadMarkerFile(reader, scene, path, adjust);
    }
    markerreadertest::ReadResult Read(const std::string& bytes)
    {
        return Read(bytes, [](YStreamOptionsMotion&) {});
    }

    moxtest::TempDir dir;
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
};

TEST_F(C3dReaderTest, BlankLabelGetsANameWhenNamesAreMadeUnique)
{
    const auto result = Read(Capture(), [](YStreamOptionsMotion& o) {
        o.SetOption(YStreamOptionsMotion::eRenameDuplicateNames, 1);
    });
    ASSERT_TRUE(result.read) << result.text;
    YMoxNode* parent = Find(scene, "C3D:optical");
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->GetChildCount(), 3);
    EXPECT_STREQ(parent->GetChild(0)->GetNameWithoutPrefix().Buffer(), "Head");
    // The number is the place of the point counted from 1, not a count of blank labels: the only
    // blank one here is the second point.
    EXPECT_STREQ(parent->GetChild(1)->GetNameWithoutPrefix().Buffer(), "*Unnamed_2");
    // Millimetres in the default screen axes, as the file class gives them.
    EXPECT_EQ(MarkerKeys(scene, "Head"), "-0.1,0.3,0.2,0;-0.1,0.4,0.2,0;");
    // Each group is one frame: x, y, z and 1 if occluded. Point 2 is 4 5 6 in the file; divided by
    // ten, with x negated and the other two exchanged, it becomes -0.4,0.6,0.5. Its third number
    // rises to 7 in frame 2, which shows as the middle value going from 0.6 to 0.7.
    EXPECT_EQ(MarkerKeys(scene, "*Unnamed_2"), "-0.4,0.6,0.5,0;-0.4,0.7,0.5,0;");
    // Invalid in frame 2: the last valid position, occluded.
    EXPECT_EQ(MarkerKeys(scene, "Hand"), "-0.7,0.9,0.8,0;-0.7,0.9,0.8,1;");
}

TEST_F(C3dReaderTest, TimeCodeOfTheParametersStartsTheKeys)
{
    // The start the header gives, without a time code.
    moxtest::WriteAll(dir.File("plain.c3d"), Capture());
    // Only the options are read from this file, to learn the start the header alone gives. The
    // time code is then expected as an addition to it.
    YMoxReaderC3d plain(&manager);
    ASSERT_TRUE(plain.Open(dir.File("plain.c3d").c_str()));
    std::unique_ptr<YStreamOptions> options = plain.GetReadOptions(false);
    ASSERT_NE(options, nullptr);
    const int64_t headerStart = static_cast<YStreamOptionsMotion&>(*options).GetStartTime().Get();
    c3dtest::Bytes records(c3dtest::kIntel);
    c3dtest::WriteGroup(records, "TIMECODE", 2);
    // Four words in group 2, the number given to TIMECODE just above. The third word, 2, is what
    // has to come out as two seconds in the first key's time.
    c3dtest::WriteParameter(records, "TIMECODES", 2, 2, {4}, c3dtest::Words(c3dtest::kIntel, {0, 0, 2, 0}), 0);
    const auto result = Read(Capture(records.mBytes), [](YStreamOptionsMotion& o) {
        o.SetOption(YStreamOptionsMotion::eRenameDuplicateNames, 1);
    });
    ASSERT_TRUE(result.read) << result.text;
    YFCurve* x = Find(scene, "Head")->GetCurrentTakeNode()->GetTranslationX();
    EXPECT_EQ(x->KeyGetTime(0).Get(), headerStart + 2 * YTime::kTicksPerSecond);
}

TEST_F(C3dReaderTest, NoMarkersReadsAndAddsNothing)
{
    // No labels and two frames without points. The file is valid, so the read succeeds, and not
    // even the parent node for markers is made.
    const auto result = Read(c3dtest::FloatFile(c3dtest::kIntel, {}, {{}, {}}));
    ASSERT_TRUE(result.read) << result.text;
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
}

TEST_F(C3dReaderTest, HostileFilesFailCorruptedAndLeaveNothing)
{
    const std::string good = Capture();
    std::string cut = good.substr(0, good.size() - 20);
    std::string noParameters = good;
    noParameters[0] = 0;
    std::string morePoints = good;
    // The number of points is held low byte first in bytes 2 and 3, so ff 7f makes it 32767. Bytes
    // 8 and 9, the last frame, get the same value below. The data that follows is unchanged and
    // far too short for either.
    morePoints[2] = static_cast<char>(0xff);
    morePoints[3] = static_cast<char>(0x7f);
    std::string moreFrames = good;
    moreFrames[8] = static_cast<char>(0xff);
    moreFrames[9] = static_cast<char>(0x7f);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 512)},
        {"no parameter block", noParameters},
        {"points past the file", morePoints},
        {"frames past the file", moreFrames},
        {"last frame cut", cut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Counted anew for each case because the manager is shared. The root's child count alone
        // would miss nodes that were created and then left unattached.
        const int nodes = manager.GetNodeCount();
        const auto result = Read(c.bytes);
        EXPECT_FALSE(result.read);
        EXPECT_EQ(result.error, YMoxReader::eFileCorrupted) << result.text;
        EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
        EXPECT_EQ(manager.GetNodeCount(), nodes);
    }
}

// The captures of a package nobody here wrote, read whole into a scene.
TEST_F(C3dReaderTest, RealCapturesReadWholeWithTheirCounts)
{
    const std::filesystem::path root = std::filesystem::path(MOX_TEST_DATA) / ".." / ".." / "build" /
                                       "real-files" / "dart-doc" / "usr" / "share" / "doc" / "dart" / "data" / "c3d";
    const struct {
        const char* name;
        int frames;
    } captures[] = {{"nick_freeform_001.c3d", 1101}, {"squat.c3d", 2539}};
    for (const auto& c : captures) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = root / c.name;
        // A skip leaves the whole test at once, so a missing capture also leaves out those after
        // it in the list.
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << "the real captures are not there (scripts/setup takes them out of their package)";
        // These hide the fixture's manager and scene, so that each capture is counted in a scene
        // of its own.
        YMoxObjectManager manager;
        YMoxScene* scene = manager.CreateScene();
        YMoxReaderC3d reader(&manager);
        int mode = -1;
        // The options are looked at before the scene is read, so this is the mode the reader
        // itself took from the file. The -1 would remain if the callback never ran.
        const auto result = ReadMarkerFile(reader, scene, path.string(), [&mode](YStreamOptionsMotion& o) {
            mode = o.GetTimeMode();
        });
        ASSERT_TRUE(result.read) << result.text;
        EXPECT_EQ(mode, 1); // 120 frames per second
        YMoxNode* parent = Find(scene, "C3D:optical");
        ASSERT_NE(parent, nullptr);
        ASSERT_EQ(parent->GetChildCount(), 53);
        std::set<std::string> names;
        for (int i = 0; i < parent->GetChildCount(); ++i) {
            YMoxNode* marker = parent->GetChild(i);
            names.insert(marker->GetName().Buffer());
            YFCurve* x = marker->GetCurrentTakeNode()->GetTranslationX();
            // Fatal on purpose: the next check asks for key c.frames - 1, which must exist.
            ASSERT_EQ(x->KeyGetCount(), c.frames);
            // From first key to last there is one period fewer than there are frames: 1101 frames
            // span 1100 periods of a 120th of a second.
            EXPECT_EQ(x->KeyGetTime(c.frames - 1).Get() - x->KeyGetTime(0).Get(),
                      (c.frames - 1) * (YTime::kTicksPerSecond / 120));
        }
        // A set drops repeats, so 53 entries for 53 markers means that no two share a name.
        EXPECT_EQ(names.size(), 53u);
    }
}

} // namespace
