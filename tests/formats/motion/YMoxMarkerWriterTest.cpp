/*
 * Tests the shared marker writer without a real format, by putting a fake file under it.
 * FakeMarkerWriter hands out a FakeMarkerFile, which copies what it receives into a FileRecord
 * owned by the test and can refuse at one chosen step. The tests build a small scene, run the
 * writer over it and then compare the record, the writer's error state and the bytes on disk. The
 * record must outlive the writer, because dropping the file still writes to it. Files go to a
 * temporary path first, so many tests put "previous" at the final path to see whether it survives.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fileio/YStreamOptionsMox.h"
#include "formats/motion/MarkerWriterTestSupport.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

using markerwritertest::KeyFrames;
using markerwritertest::WriteMarkers;

// Applies to the coordinates only; ExpectPoint compares w exactly.
constexpr double kTolerance = 1e-9;

// What the writer handed the file, call by call.
struct FileRecord {
    std::string mode;
    bool headerWritten = false;
    // Starts at -1 so that a header with zero markers can be told from no header at all;
    // frameCount does the same.
    int markerCount = -1;
    YTime start{0};
    int frameCount = -1;
    double rate = 0.0;
    double scale = 0.0;
    std::vector<std::string> names;
    std::vector<std::vector<YVector4>> frames;
    std::vector<YTime> times;
    std::vector<int> indices;
    bool ended = false;
    bool abandoned = false;
    bool closed = false;
};

// The step at which the fake file fails, with its reason.
enum class FailAt { eNone, eHeader, eNames, eFrame2, eEnd, eClose };

// A marker file that records what it is given and writes a line per call
// to a temporary file beside the path, put in place by Close and dropped
// by Abandon, as the real files do.
class FakeMarkerFile : public YMarkerFile {
public:
    // Tests compare the writer's error text with this, which shows that the file's own reason is
    // passed on unchanged.
    static constexpr char kRefusal[] = "The file refuses this step";

    // Keeps a reference to the record, not a copy, so the record has to be declared before the
    // writer that owns this file.
    FakeMarkerFile(FileRecord& record, FailAt failAt, std::string warning)
        : mRecord(record), mFailAt(failAt), mWarning(std::move(warning))
    {
    }

    // Returns 0 for success and 1 for failure, the reverse of the bool methods below. Only the
    // ".part" file is created here, so whatever is at the path stays as it was until Close.
    int Open(const char* path, const char* mode) override
    {
        mRecord.mode = mode;
        mPath = path;
        mTemporary = mPath + ".part";
        mOut = std::fopen(mTemporary.c_str(), "w");
        return mOut ? 0 : 1;
    }
    int Close() override
    {
        // Covers a file that was never opened, was already closed or was abandoned, since mOut is
        // null in those cases.
        if (!mOut)
            return 1;
        std::fclose(mOut);
        mOut = nullptr;
        // The stream is closed by now, so a refusal here has to remove the temporary file itself:
        // with mOut null, a later Abandon would return early and leave it behind.
        if (!Passes(FailAt::eClose)) {
            std::remove(mTemporary.c_str());
            return 1;
        }
        // Set before the rename, so it tells that the close step was passed, not that the file
        // reached its final path.
        mRecord.closed = true;
        return std::rename(mTemporary.c_str(), mPath.c_str()) == 0 ? 0 : 1;
    }
    // Can be called repeatedly. Only a call that finds an open stream removes the temporary file
    // and marks the record, so the destructor's call after a good Close changes nothing.
    void Abandon() override
    {
        if (!mOut)
            return;
        std::fclose(mOut);
        mOut = nullptr;
        std::remove(mTemporary.c_str());
        mRecord.abandoned = true;
    }
    // The reading half of the interface is stubbed, as these tests only write.
    bool ReadHeader(int&, YTime&, int&, double&, double&) override { return false; }
    bool ReadMarkerNames(std::vector<YString>&, bool) override { return false; }
    bool ReadFrame(YMarkerFrame&, int, YTime&, int&, YTime, bool) override { return false; }
    bool ReadEnd() override { return true; }

    // Stores the values and writes its line before it decides on failure, so a test can see what
    // was passed even when the header is refused.
    bool WriteHeader(int markerCount, YTime start, int frameCount, double rate, double scale) override
    {
        mRecord.headerWritten = true;
        mRecord.markerCount = markerCount;
        mRecord.start = start;
        mRecord.frameCount = frameCount;
        mRecord.rate = rate;
        mRecord.scale = scale;
        std::fprintf(mOut, "header %d %d\n", markerCount, frameCount);
        return Passes(FailAt::eHeader);
    }
    bool WriteMarkerNames(const std::vector<YString>& names) override
    {
        for (const YString& name : names)
            mRecord.names.emplace_back(name.Buffer());
        std::fprintf(mOut, "names %zu\n", names.size());
        return Passes(FailAt::eNames);
    }
    bool WriteFrame(const YVector4* points, int count, YTime time, int frameIndex) override
    {
        // Copies the points, so the record stays right if the caller reuses its buffer for the
        // next frame. A count of zero still adds an empty frame, which keeps the number of frames
        // countable for a capture without markers.
        mRecord.frames.emplace_back(points, points + count);
        mRecord.times.push_back(time);
        mRecord.indices.push_back(frameIndex);
        std::fprintf(mOut, "frame %d\n", frameIndex);
        // Indices start at 1, so the refusal comes after one frame has gone through: failure in
        // the middle of the frames, not at their start.
        return frameIndex != 2 || Passes(FailAt::eFrame2);
    }
    bool WriteEnd() override
    {
        mRecord.ended = true;
        if (!Passes(FailAt::eEnd))
            return false;
        // On success the message carries the warning, if there is one. A refusal returns earlier
        // and keeps kRefusal as the message.
        mMessage = mWarning.c_str();
        return true;
    }
    const YString& GetMessage() const override { return mMessage; }

private:
    // Being private, it can be reached only through the base class's virtual destructor. It drops
    // a file that was opened but never closed, so no ".part" file outlives the object.
    ~FakeMarkerFile() override { Abandon(); }

    // Gives the outcome of one step: true unless it is the chosen one, in which case the message
    // is set as well. With eNone no step matches and the whole write passes.
    bool Passes(FailAt step)
    {
        if (mFailAt != step)
            return true;
        mMessage = kRefusal;
        return false;
    }

    FileRecord& mRecord;
    FailAt mFailAt;
    std::string mWarning;
    std::string mPath;
    std::string mTemporary;
    // Null means that no file is open; Close and Abandon rely on this.
    std::FILE* mOut = nullptr;
    YString mMessage;
};

// The marker writer over the fake file.
class FakeMarkerWriter : public YMoxMarkerWriter {
public:
    // The defaults give a file that accepts every step and ends without a warning.
    FakeMarkerWriter(YMoxObjectManager* manager, FileRecord& record, FailAt failAt = FailAt::eNone,
                     std::string warning = std::string())
        : YMoxMarkerWriter(manager, "Fake marker exporter"), mRecord(record), mFailAt(failAt),
          mWarning(std::move(warning))
    {
    }

    // Makes a new file on each call but passes the same record, so a writer that is opened twice
    // adds to one record.
    YMarkerFilePtr CreateMarkerFile(const char* path) override
    {
        return OpenMarkerFile(YMarkerFilePtr(new FakeMarkerFile(mRecord, mFailAt, mWarning)), path, "w");
    }
    void InitWriteOptions(YStreamOptionsMotion& options) override
    {
        // With 0, positions are measured from a selected chain node where there is one. Tests that
        // want scene positions set the option to 1 themselves.
        options.SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, 0);
    }

private:
    FileRecord& mRecord;
    FailAt mFailAt;
    std::string mWarning;
};

// Gives each test its own manager, scene and folder. The members are initialised in the order they
// are declared, and that order is needed: the scene comes from the manager and the path from the
// folder.
class YMoxMarkerWriterTest : public ::testing::Test {
protected:
    YMoxNode* AddNode(YMoxNode* parent, const char* name, const YVector4& t, bool selected)
    {
        return markerwritertest::AddNode(manager, parent, name, t, selected);
    }
    YMoxNode* AddMarker(YMoxNode* parent, const char* name, const YVector4& t)
    {
        return markerwritertest::AddMarker(manager, parent, name, t);
    }
    void SelectTake() { ASSERT_TRUE(markerwritertest::SelectTake(scene)); }
    static std::unique_ptr<YStreamOptionsMotion> Options(YMoxMarkerWriter& writer, int frames)
    {
        return markerwritertest::WriteOptions(writer, frames);
    }

    // Writes frames frames with the defaults, option 13 as given.
    FileRecord WriteScene(int frames, int fromGlobal = 0)
    {
        // Declared before the writer so that it is still alive when the writer and its file are
        // destroyed.
        FileRecord record;
        FakeMarkerWriter writer(&manager, record);
        std::unique_ptr<YStreamOptionsMotion> options = Options(writer, frames);
        options->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, fromGlobal);
        // Must be an EXPECT, since a fatal gtest assertion cannot be used in a function that
        // returns a value. A failed write therefore still returns the record as far as it was
        // filled.
        EXPECT_TRUE(WriteMarkers(writer, scene, options.get(), path)) << writer.GetLastErrorString();
        return record;
    }

    static void ExpectPoint(const YVector4& point, double x, double y, double z, double w)
    {
        EXPECT_NEAR(point.x, x, kTolerance);
        EXPECT_NEAR(point.y, y, kTolerance);
        EXPECT_NEAR(point.z, z, kTolerance);
        // Here w is a flag and not a coordinate: 0 for a marker that is seen and 1 for an occluded
        // one, so no tolerance applies.
        EXPECT_EQ(point.w, w);
    }

    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    moxtest::TempDir dir;
    std::string path = dir.File("capture.mkr");
};

TEST_F(YMoxMarkerWriterTest, WritesNamesAfterTheLastColonRelativeToTheSelectedChainNode)
{
    // Actor 100 cm along X, moving 10 cm further; Head on it rising 10 cm.
    YMoxNode* actor = AddNode(scene->GetRootNode(), "Actor", YVector4(100.0, 0.0, 0.0, 0.0), true);
    // The two prefixes differ in depth, one colon and two, so cutting at the first colon would
    // give "Actor:Hip" instead of "Hip".
    AddNode(actor, "Actor:Head", YVector4(0.0, 150.0, 0.0, 0.0), true);
    AddNode(actor, "Studio:Actor:Hip", YVector4(0.0, 90.0, 5.0, 0.0), true);
    SelectTake();
    // The curves belong to the take's nodes, so the take has to be selected before keys are set.
    KeyFrames(actor, &YMoxTakeNode::GetTranslationX, {100.0f, 110.0f});
    KeyFrames(actor->GetChild(0), &YMoxTakeNode::GetTranslationY, {150.0f, 160.0f});

    const FileRecord record = WriteScene(2);
    EXPECT_EQ(record.names, (std::vector<std::string>{"Actor", "Head", "Hip"}));
    EXPECT_EQ(record.markerCount, 3);
    ASSERT_EQ(record.frames.size(), 2u);
    // The chain node itself is measured from its parent (the scene's root),
    // the markers below it in its own frame.
    ExpectPoint(record.frames[0][0], 100.0, 0.0, 0.0, 0.0);
    ExpectPoint(record.frames[0][1], 0.0, 150.0, 0.0, 0.0);
    ExpectPoint(record.frames[0][2], 0.0, 90.0, 5.0, 0.0);
    // Only Actor shows its move from 100 to 110. Measured from the scene, Head would be at (110,
    // 160, 0) in this frame, but below the chain node it keeps X at 0 and shows just its own rise.
    ExpectPoint(record.frames[1][0], 110.0, 0.0, 0.0, 0.0);
    ExpectPoint(record.frames[1][1], 0.0, 160.0, 0.0, 0.0);
    ExpectPoint(record.frames[1][2], 0.0, 90.0, 5.0, 0.0);
}

TEST_F(YMoxMarkerWriterTest, MeasuresFromTheSceneWithGlobalPositionsOrWithoutASelectedChainNode)
{
    // Head and Hip selected below an unselected Actor: no chain node is
    // selected, so the scene's root is the start node, as it is with
    // ExportFromGlobalPosition whatever is selected.
    YMoxNode* actor = AddNode(scene->GetRootNode(), "Actor", YVector4(100.0, 0.0, 0.0, 0.0), false);
    AddNode(actor, "Actor:Head", YVector4(0.0, 150.0, 0.0, 0.0), true);
    AddNode(actor, "Actor:Hip", YVector4(0.0, 90.0, 5.0, 0.0), true);
    SelectTake();
    // The first pass has Actor unselected and the option at 0, the second has it selected and the
    // option at 1. Both must give the same positions for Head and Hip.
    for (const bool actorSelected : {false, true}) {
        SCOPED_TRACE(actorSelected);
        actor->SetSelected(actorSelected);
        const FileRecord record = WriteScene(1, actorSelected ? 1 : 0);
        // In the second pass Actor is written too and comes first, which moves Head from index 0
        // to 1.
        const size_t head = actorSelected ? 1 : 0;
        ASSERT_EQ(record.frames.size(), 1u);
        ASSERT_EQ(record.frames[0].size(), head + 2);
        EXPECT_EQ(record.names[head], "Head");
        // Actor's 100 along X is added to Head's own (0, 150, 0).
        ExpectPoint(record.frames[0][head], 100.0, 150.0, 0.0, 0.0);
        ExpectPoint(record.frames[0][head + 1], 100.0, 90.0, 5.0, 0.0);
    }
}

TEST_F(YMoxMarkerWriterTest, ASingleSelectedMarkerUnderTheRootKeepsItsMotion)
{
    // The marker hangs directly below the root, so its local and scene positions are the same and
    // the keys can be compared as they are.
    YMoxNode* marker = AddMarker(scene->GetRootNode(), "Capture:LFHD", YVector4(1.0, 2.0, 3.0, 0.0));
    SelectTake();
    KeyFrames(marker, &YMoxTakeNode::GetTranslationX, {1.0f, 4.0f, 9.0f});
    KeyFrames(marker, &YMoxTakeNode::GetTranslationZ, {3.0f, -3.0f, 3.0f});

    const FileRecord record = WriteScene(3);
    EXPECT_EQ(record.names, (std::vector<std::string>{"LFHD"}));
    ASSERT_EQ(record.frames.size(), 3u);
    ExpectPoint(record.frames[0][0], 1.0, 2.0, 3.0, 0.0);
    // Y has no keys and stays at the node's own value of 2, while X and Z follow their curves.
    ExpectPoint(record.frames[1][0], 4.0, 2.0, -3.0, 0.0);
    ExpectPoint(record.frames[2][0], 9.0, 2.0, 3.0, 0.0);
}

TEST_F(YMoxMarkerWriterTest, MarksFramesOccludedWhereTheOcclusionCurveIsAboveOneHalfUnlessGapsAreValid)
{
    YMoxNode* optical = CreateMarkerParentNode(&manager, "Capture", true);
    ASSERT_TRUE(scene->GetRootNode()->AddChild(optical));
    YMoxNode* seen = AddMarker(optical, "Capture:RFHD", YVector4(5.0, 0.0, 0.0, 0.0));
    YMoxNode* hidden = AddMarker(optical, "Capture:LFHD", YVector4(-5.0, 0.0, 0.0, 0.0));
    SelectTake();
    // The 0.5 in the second frame tests the limit itself: the comparison has to be strictly above
    // one half for this marker to stay visible throughout.
    KeyFrames(seen, &YMoxTakeNode::GetOcclusion, {0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    KeyFrames(hidden, &YMoxTakeNode::GetOcclusion, {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f});

    // The scene is the same in both passes. Only the gaps option differs, so any change in w comes
    // from it.
    for (const int gapsValid : {0, 1}) {
        SCOPED_TRACE(gapsValid);
        FileRecord record;
        FakeMarkerWriter writer(&manager, record);
        std::unique_ptr<YStreamOptionsMotion> options = Options(writer, 7);
        options->SetOption(YStreamOptionsMotion::eExportGapsAsValidData, gapsValid);
        ASSERT_TRUE(WriteMarkers(writer, scene, options.get(), path)) << writer.GetLastErrorString();
        // The optical parent is never a marker, though selected.
        EXPECT_EQ(record.names, (std::vector<std::string>{"RFHD", "LFHD"}));
        ASSERT_EQ(record.frames.size(), 7u);
        for (int frame = 0; frame < 7; ++frame) {
            SCOPED_TRACE(frame);
            // An occlusion of exactly 0.5 still counts as seen.
            ExpectPoint(record.frames[frame][0], 5.0, 0.0, 0.0, 0.0);
            // Frames count from 0 here, so 3 to 5 match the three keys of 1.0; the file receives
            // them as indices 4 to 6. With gaps exported as valid data, no frame is flagged.
            const bool occluded = gapsValid == 0 && frame >= 3 && frame <= 5;
            // The position is expected in occluded frames as well: occlusion changes w and leaves
            // the coordinates alone.
            ExpectPoint(record.frames[frame][1], -5.0, 0.0, 0.0, occluded ? 1.0 : 0.0);
        }
    }
}

TEST_F(YMoxMarkerWriterTest, NeverWritesAnOpticalNodeEvenWhenSelected)
{
    YMoxNode* optical = CreateMarkerParentNode(&manager, "Capture", true);
    ASSERT_TRUE(scene->GetRootNode()->AddChild(optical));
    // Selected explicitly, so that its absence from the names can only come from what kind of node
    // it is.
    optical->SetSelected(true);
    AddMarker(optical, "Capture:C7", YVector4(0.0, 140.0, -10.0, 0.0));
    SelectTake();
    const FileRecord record = WriteScene(1);
    EXPECT_EQ(record.names, (std::vector<std::string>{"C7"}));
    ASSERT_EQ(record.frames.size(), 1u);
    // The optical parent adds no offset of its own, so the marker's own translation comes out
    // unchanged.
    ExpectPoint(record.frames[0][0], 0.0, 140.0, -10.0, 0.0);
}

TEST_F(YMoxMarkerWriterTest, HandsTheFileTheHeaderTimesAndOneBasedFrameIndices)
{
    AddNode(scene->GetRootNode(), "A", YVector4(1.0, 0.0, 0.0, 0.0), true);
    AddNode(scene->GetRootNode(), "B", YVector4(2.0, 0.0, 0.0, 0.0), false);
    // GetChild(1) is B, so C sits below a node that is not written but still moves it.
    AddNode(scene->GetRootNode()->GetChild(1), "C", YVector4(3.0, 0.0, 0.0, 0.0), true);
    SelectTake();
    FileRecord record;
    FakeMarkerWriter writer(&manager, record);
    std::unique_ptr<YStreamOptionsMotion> options = Options(writer, 3);
    ASSERT_TRUE(options->SetTimeMode(0, 25.0));
    options->SetStartTime(YTime(YTime::kTicksPerSecond * 2));
    std::vector<float> percentages;
    // The callback lambda captures nothing, so it cannot reach a local vector. A static pointer
    // can be used without a capture, and it is cleared after the write because the vector it
    // points to dies with this test.
    static std::vector<float>* sPercentages = nullptr;
    sPercentages = &percentages;
    options->SetProgressCallback([](int, const char* text, float percentage) {
        EXPECT_STREQ(text, "Writing animation frames");
        sPercentages->push_back(percentage);
    });
    ASSERT_TRUE(WriteMarkers(writer, scene, options.get(), path)) << writer.GetLastErrorString();
    sPercentages = nullptr;

    EXPECT_EQ(record.mode, "w");
    EXPECT_EQ(record.markerCount, 2);
    EXPECT_EQ(record.frameCount, 3);
    EXPECT_EQ(record.start, YTime(YTime::kTicksPerSecond * 2));
    EXPECT_EQ(record.rate, 25.0);
    // Children of an unselected node are still visited.
    EXPECT_EQ(record.names, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(record.indices, (std::vector<int>{1, 2, 3}));
    const YTime period = options->GetFramePeriod();
    // Frame n, counted from 0, is expected at the start time plus n periods, so the first frame is
    // at exactly two seconds and not one period later.
    EXPECT_EQ(record.times, (std::vector<YTime>{YTime(YTime::kTicksPerSecond * 2),
                                                YTime(YTime::kTicksPerSecond * 2) + period,
                                                YTime(YTime::kTicksPerSecond * 2) + period * 2}));
    // The values are whole percentages cut down, not rounded: two of three frames is 66.67,
    // reported as 66.
    EXPECT_EQ(percentages, (std::vector<float>{33.0f, 66.0f, 100.0f}));
    ASSERT_EQ(record.frames.size(), 3u);
    // C's own 3 along X plus the 2 of its unselected parent B.
    ExpectPoint(record.frames[2][1], 5.0, 0.0, 0.0, 0.0);
    EXPECT_TRUE(record.ended);
    EXPECT_TRUE(record.closed);
    // The text on disk also proves the order of the calls: header, names, then the frames in turn.
    EXPECT_EQ(moxtest::ReadAll(path), "header 2 3\nnames 2\nframe 1\nframe 2\nframe 3\n");
}

TEST_F(YMoxMarkerWriterTest, AsksForFloatDataOnlyWithTheRealFormatOption)
{
    AddNode(scene->GetRootNode(), "A", YVector4(1.0, 0.0, 0.0, 0.0), true);
    // Only the value 1 turns the scale negative; -1 and 0 both keep it at 1.0. In C3D files a
    // negative scale marks coordinates stored as floating-point numbers.
    const struct {
        int option;
        double scale;
    } cases[] = {{-1, 1.0}, {0, 1.0}, {1, -1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        FileRecord record;
        FakeMarkerWriter writer(&manager, record);
        std::unique_ptr<YStreamOptionsMotion> options = Options(writer, 1);
        options->SetOption(YStreamOptionsMotion::eExportC3DRealFormat, c.option);
        ASSERT_TRUE(WriteMarkers(writer, scene, options.get(), path)) << writer.GetLastErrorString();
        EXPECT_EQ(record.scale, c.scale);
    }
}

TEST_F(YMoxMarkerWriterTest, WritesTheHeaderAndNamesOnlyForNoFramesAndAnEmptyCaptureWithoutSelection)
{
    AddNode(scene->GetRootNode(), "A", YVector4(1.0, 0.0, 0.0, 0.0), true);
    AddNode(scene->GetRootNode(), "B", YVector4(1.0, 0.0, 0.0, 0.0), false);
    // Zero frames is a valid request: the file still gets its header, names and end, and is put in
    // place.
    FileRecord none = WriteScene(0);
    EXPECT_EQ(none.frameCount, 0);
    EXPECT_EQ(none.names, (std::vector<std::string>{"A"}));
    EXPECT_TRUE(none.frames.empty());
    EXPECT_TRUE(none.ended);
    EXPECT_EQ(moxtest::ReadAll(path), "header 1 0\nnames 1\n");

    // B was never selected, so after this no marker is left. The two frames are still written,
    // each with no points.
    scene->GetRootNode()->GetChild(0)->SetSelected(false);
    FileRecord empty = WriteScene(2);
    EXPECT_EQ(empty.markerCount, 0);
    ASSERT_EQ(empty.frames.size(), 2u);
    EXPECT_TRUE(empty.frames[0].empty());
}

TEST_F(YMoxMarkerWriterTest, ReportsAFileThatCannotBeOpened)
{
    FileRecord record;
    FakeMarkerWriter writer(&manager, record);
    const std::string missing = dir.File("no-such-folder/capture.mkr");
    EXPECT_FALSE(writer.Open(missing.c_str()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
    EXPECT_EQ(std::string(writer.GetLastErrorString()), "Cannot open file \"" + missing + "\" for writing.");
    EXPECT_FALSE(writer.IsOpen());
    // A null path fails like any other and appears as an empty name in the message.
    EXPECT_FALSE(writer.Open(nullptr));
    EXPECT_STREQ(writer.GetLastErrorString(), "Cannot open file \"\" for writing.");
    // A path too long for the text is cut, not overrun.
    const std::string longPath(4000, 'p');
    // A single file name of 4,000 characters is longer than common file systems allow, so opening
    // fails and the message has to be built from the long path.
    EXPECT_FALSE(writer.Open(longPath.c_str()));
    // The limit leaves room for the fixed words around the shortened path; the uncut text would be
    // over 4,000 characters.
    EXPECT_LT(std::string(writer.GetLastErrorString()).size(), 1100u);
}

TEST_F(YMoxMarkerWriterTest, RefusesWriteAndCloseWithoutAFileAndWriteWithoutMotionOptions)
{
    AddNode(scene->GetRootNode(), "A", YVector4(1.0, 0.0, 0.0, 0.0), true);
    FileRecord record;
    FakeMarkerWriter writer(&manager, record);
    std::unique_ptr<YStreamOptionsMotion> options = Options(writer, 1);
    // Valid options are passed on purpose, so the missing file is the only reason left for the
    // refusal.
    EXPECT_FALSE(writer.Write(scene, options.get()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
    EXPECT_STREQ(writer.GetLastErrorString(), "File not opened");
    EXPECT_FALSE(writer.Close());
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);

    moxtest::WriteAll(path, "previous");
    std::unique_ptr<YStreamOptionsMox> mox = YStreamOptionsMox::Create();
    // Tries no options at all and then options of another class; both must give the same error.
    for (YStreamOptions* wrong : {static_cast<YStreamOptions*>(nullptr), static_cast<YStreamOptions*>(mox.get())}) {
        FileRecord refused;
        FakeMarkerWriter other(&manager, refused);
        EXPECT_FALSE(WriteMarkers(other, scene, wrong, path));
        EXPECT_EQ(other.GetLastErrorID(), YMoxWriter::eOptionsNotSet);
        EXPECT_STREQ(other.GetLastErrorString(), "Stream options not set");
        // The options have to be checked before the header goes out, so a refused write sends the
        // file nothing.
        EXPECT_FALSE(refused.headerWritten);
        EXPECT_EQ(moxtest::ReadAll(path), "previous");
    }
}

TEST_F(YMoxMarkerWriterTest, RefusesASceneWithoutRootKeepingThePreviousFile)
{
    moxtest::WriteAll(path, "previous");
    FileRecord record;
    FakeMarkerWriter writer(&manager, record);
    std::unique_ptr<YStreamOptionsMotion> options = Options(writer, 1);
    // Passes no scene at all, while the options are valid and the path can be opened, so the error
    // comes from the search for the root.
    EXPECT_FALSE(WriteMarkers(writer, nullptr, options.get(), path));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotCreated);
    EXPECT_STREQ(writer.GetLastErrorString(), "Can not find root node.");
    // The writer is still alive here, so the file was dropped by the failed write and not by the
    // writer's destructor.
    EXPECT_TRUE(record.abandoned);
    EXPECT_EQ(moxtest::ReadAll(path), "previous");
}

TEST_F(YMoxMarkerWriterTest, AFailedOrRefusedFileWriteKeepsThePreviousFileWithTheFilesReason)
{
    AddNode(scene->GetRootNode(), "A", YVector4(1.0, 0.0, 0.0, 0.0), true);
    // Takes the steps in writing order. FailAt::eClose is left out because it fails in Close,
    // after Write has succeeded, and has its own test.
    for (const FailAt failAt : {FailAt::eHeader, FailAt::eNames, FailAt::eFrame2, FailAt::eEnd}) {
        SCOPED_TRACE(static_cast<int>(failAt));
        // Restores the old content on each pass, so a pass cannot profit from what the one before
        // left.
        moxtest::WriteAll(path, "previous");
        FileRecord record;
        FakeMarkerWriter writer(&manager, record, failAt);
        std::unique_ptr<YStreamOptionsMotion> options = Options(writer, 3);
        ASSERT_TRUE(writer.Open(path.c_str()));
        EXPECT_FALSE(writer.Write(scene, options.get()));
        EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotCreated);
        EXPECT_STREQ(writer.GetLastErrorString(), FakeMarkerFile::kRefusal);
        EXPECT_TRUE(record.abandoned);
        // Nothing more goes to a dropped file.
        const size_t frames = record.frames.size();
        // The failed write has already dropped the file, so a second one is refused as if none
        // were open. For eFrame2 the record stays at two frames.
        EXPECT_FALSE(writer.Write(scene, options.get()));
        EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
        EXPECT_EQ(record.frames.size(), frames);
        // Unlike on a writer that was never opened, Close succeeds here: the failure was already
        // reported by Write and there is nothing left to put in place.
        EXPECT_TRUE(writer.Close());
        EXPECT_FALSE(record.closed);
        EXPECT_EQ(moxtest::ReadAll(path), "previous");
        // An empty result shows that no partial text stays in the temporary file.
        EXPECT_EQ(moxtest::ReadAll(path + ".part"), "");
    }
}

TEST_F(YMoxMarkerWriterTest, PutsTheFileInPlaceOnlyAfterACompleteWrite)
{
    AddNode(scene->GetRootNode(), "A", YVector4(1.0, 0.0, 0.0, 0.0), true);
    moxtest::WriteAll(path, "previous");
    {
        // Opened and closed, or dropped with the writer, without a write.
        FileRecord record;
        FakeMarkerWriter writer(&manager, record);
        // An open alone must not count as a result: closing succeeds but leaves the old file. The
        // second open is ended by the writer's destructor instead, which has to behave the same
        // way.
        ASSERT_TRUE(writer.Open(path.c_str()));
        EXPECT_TRUE(writer.Close());
        ASSERT_TRUE(writer.Open(path.c_str()));
    }
    EXPECT_EQ(moxtest::ReadAll(path), "previous");
    {
        // A complete write goes in place when the writer goes.
        FileRecord record;
        FakeMarkerWriter writer(&manager, record);
        std::unique_ptr<YStreamOptionsMotion> options = Options(writer, 1);
        ASSERT_TRUE(writer.Open(path.c_str()));
        // The braces matter, since the writer has to be destroyed before the file is read back:
        // without a Close call, it is the destructor that puts the file in place.
        ASSERT_TRUE(writer.Write(scene, options.get()));
    }
    EXPECT_EQ(moxtest::ReadAll(path), "header 1 1\nnames 1\nframe 1\n");
}

TEST_F(YMoxMarkerWriterTest, ReportsAWrittenFileThatCannotBePutInPlace)
{
    AddNode(scene->GetRootNode(), "A", YVector4(1.0, 0.0, 0.0, 0.0), true);
    moxtest::WriteAll(path, "previous");
    FileRecord record;
    FakeMarkerWriter writer(&manager, record, FailAt::eClose);
    std::unique_ptr<YStreamOptionsMotion> options = Options(writer, 1);
    ASSERT_TRUE(writer.Open(path.c_str()));
    // Write succeeds because the fake refuses only in Close. A caller who checks Write alone would
    // miss this failure.
    ASSERT_TRUE(writer.Write(scene, options.get()));
    EXPECT_FALSE(writer.Close());
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eOutOfDiskSpace);
    EXPECT_STREQ(writer.GetLastErrorString(), FakeMarkerFile::kRefusal);
    // The writer lets go of the file even when closing fails, so it does not stay open for another
    // try.
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(moxtest::ReadAll(path), "previous");
}

TEST_F(YMoxMarkerWriterTest, GivesTheFilesWarningsOfACompleteWriteAsItsMessage)
{
    AddNode(scene->GetRootNode(), "A", YVector4(1.0, 0.0, 0.0, 0.0), true);
    FileRecord record;
    FakeMarkerWriter writer(&manager, record, FailAt::eNone, "2 coordinates clamped");
    std::unique_ptr<YStreamOptionsMotion> options = Options(writer, 1);
    ASSERT_TRUE(WriteMarkers(writer, scene, options.get(), path)) << writer.GetLastErrorString();
    // The write succeeded, so the warning arrives through GetMessage, and the file is put in place
    // in spite of it.
    YString message;
    writer.GetMessage(message);
    EXPECT_STREQ(message.Buffer(), "2 coordinates clamped");
    EXPECT_EQ(moxtest::ReadAll(path), "header 1 1\nnames 1\nframe 1\n");
}

} // namespace
