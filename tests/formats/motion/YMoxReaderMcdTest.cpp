// The MCD/AOA reader on MCD text files: the markers and keys of a small
// capture with its defaults, the AOA form, and hostile files that fail
// cleanly.
#include <string>

#include <gtest/gtest.h>

#include "animation/YFCurveSettings.h"
#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YMoxImporter.h"
#include "formats/motion/MarkerReaderTestSupport.h"
#include "formats/motion/YMoxReaderMcd.h"
#include "scene/YMoxObjectManager.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

using markerreadertest::Find;
using markerreadertest::MarkerKeys;
using markerreadertest::ReadMarkerFile;

// Two markers, three frames; marker 2 is 0 0 0 in frame 2.
const std::string kCapture = "frames = 3 markers = 2 Hz = 30\n1 2 3\n4 5 6\n1 2 4\n0 0 0\n1 2 5\n7 8 9\n";

// Each test has its own manager and scene, but Read makes a new reader per call, so several reads
// within a test add to the same scene.
class McdReaderTest : public ::testing::Test {
protected:
    // The reducer is a setting outside the fixture. It has to be off because the tests expect one
    // key per frame even where a value stays put, as X of Marker1 does with 1 in all three frames.
    void SetUp() override { SetImportConstantKeyReducer(false); }
    // Turned on again so that tests running later in the same process don't inherit the change.
    void TearDown() override { SetImportConstantKeyReducer(true); }
    // The flag chooses the form: 1 puts the markers below "MCD:optical", 0 below "AOA:optical".
    markerreadertest::ReadResult Read(const std::string& text, int flag = 1)
    {
        // The take is named after this file, so a test looks for "capture".
        const std::string path = dir.File("capture.mcd");
        moxtest::WriteAll(path, text);
        YMoxReaderMcd reader(&manager, flag);
        return ReadMarkerFile(reader, scene, path);
    }

    moxtest::TempDir dir;
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
};

// The file has no marker names, so they come from the order of the points: within each frame the
// first line is Marker1, the second Marker2.
TEST_F(McdReaderTest, ReadsTheMarkersWithZeroAsOccludedAtTheLastPosition)
{
    const auto result = Read(kCapture);
    ASSERT_TRUE(result.read) << result.text;
    YMoxNode* parent = Find(scene, "MCD:optical");
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->GetChildCount(), 2);
    EXPECT_STREQ(parent->GetChild(0)->GetNameWithoutPrefix().Buffer(), "Marker1");
    EXPECT_STREQ(parent->GetChild(1)->GetNameWithoutPrefix().Buffer(), "Marker2");
    // Each group is one key: x, y, z and then 1 if the marker is occluded, 0 if not.
    EXPECT_EQ(MarkerKeys(scene, "Marker1"), "1,2,3,0;1,2,4,0;1,2,5,0;");
    // The 0 0 0 of frame 2 isn't keyed as a position; 4,5,6 is carried over from frame 1 with the
    // occlusion set.
    EXPECT_EQ(MarkerKeys(scene, "Marker2"), "4,5,6,0;4,5,6,1;7,8,9,0;");
    YFCurve* x = Find(scene, "Marker1")->GetCurrentTakeNode()->GetTranslationX();
    // The third key is two frames in at 30 Hz. The ticks of one frame are worked out first and
    // then doubled.
    EXPECT_EQ(x->KeyGetTime(2).Get(), 2 * (YTime::kTicksPerSecond / 30));
    EXPECT_NE(scene->GetTakeInfo("capture"), nullptr);
}

TEST_F(McdReaderTest, AoaReadsTheSameFileUnderItsOwnParent)
{
    const auto result = Read(kCapture, 0);
    ASSERT_TRUE(result.read) << result.text;
    EXPECT_NE(Find(scene, "AOA:optical"), nullptr);
    EXPECT_EQ(MarkerKeys(scene, "Marker2"), "4,5,6,0;4,5,6,1;7,8,9,0;");
}

TEST_F(McdReaderTest, ImporterReadsBothIdsThroughTheirReaders)
{
    const std::string path = dir.File("capture.aoa");
    moxtest::WriteAll(path, kCapture);
    for (int id : {eReaderAoa, eReaderMcd}) {
        YMoxImporter* importer = manager.CreateImporter();
        ASSERT_NE(importer, nullptr);
        importer->SetFileFormat(id);
        // The order counts: the id is set first, then the file is initialised, and the reader is
        // created only if that succeeded.
        ASSERT_TRUE(importer->Initialize(path.c_str()) && importer->CreateReader()) << importer->GetLastErrorString();
        std::unique_ptr<YStreamOptions> options = importer->GetReadOptions(false);
        ASSERT_NE(options, nullptr);
        EXPECT_TRUE(importer->Import(scene, options.get())) << importer->GetLastErrorString();
        static_cast<void>(manager.DestroyImporter(importer));
    }
    // Both imports went into one scene, and the second must leave the first one's parent in place.
    EXPECT_NE(Find(scene, "AOA:optical"), nullptr);
    EXPECT_NE(Find(scene, "MCD:optical"), nullptr);
}

// 1e300 fits a double but is far beyond the range of a float. The whole point then counts as
// occluded, though its y and z are ordinary, and the previous position is repeated.
TEST_F(McdReaderTest, CoordinatesPastTheKeysReadAsOccluded)
{
    const auto result = Read("frames = 2 markers = 1 Hz = 30\n1 2 3\n1e300 2 3\n");
    ASSERT_TRUE(result.read) << result.text;
    EXPECT_EQ(MarkerKeys(scene, "Marker1"), "1,2,3,0;1,2,3,1;");
}

TEST_F(McdReaderTest, MissingFileFailsNotOpened)
{
    YMoxReaderMcd reader(&manager, 1);
    EXPECT_FALSE(reader.Open(dir.File("none.mcd").c_str()));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
}

// Covers missing or unusable header values, counts larger than the file and points cut short. In
// "frame cut short", for instance, 2 frames of 2 markers need 4 lines and only 3 are there.
TEST_F(McdReaderTest, HostileFilesFailCorruptedAndLeaveNothing)
{
    // The last text is built with an explicit length because it starts with a zero byte, at which
    // a plain C string would end.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"no header", "capture of the day\n1 2 3\n"},
        {"rate zero", "frames = 1 markers = 1 Hz = 0\n1 2 3\n"},
        {"negative frames", "frames = -1 markers = 1 Hz = 30\n1 2 3\n"},
        {"markers past the file", "frames = 1 markers = 2000000000 Hz = 30\n1 2 3\n"},
        {"frames past the file", "frames = 2000000000 markers = 1 Hz = 30\n1 2 3\n4 5 6\n"},
        {"frame cut short", "frames = 2 markers = 2 Hz = 30\n1 2 3\n4 5 6\n1 2 3\n"},
        {"point without z", "frames = 1 markers = 1 Hz = 30\n1 2\n"},
        {"bytes", std::string("\x00\xff\x7f frames = \x01", 14)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Counted before each read, since the manager is shared by all cases.
        const int nodes = manager.GetNodeCount();
        const auto result = Read(c.text);
        EXPECT_FALSE(result.read);
        EXPECT_EQ(result.error, YMoxReader::eFileCorrupted) << result.text;
        EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
        // Finds nodes that a failed read created but never attached, which the scene's child count
        // can't show.
        EXPECT_EQ(manager.GetNodeCount(), nodes);
    }
}

} // namespace
