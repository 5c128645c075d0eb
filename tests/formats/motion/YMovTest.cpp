#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMovFile.h"
#include "formats/motion/YMovFormat.h"
#include "formats/motion/YMoxReaderMov.h"
#include "formats/motion/YMoxWriterMov.h"
#include "samples/MarkerCapture.h"
#include "samples/MarkerFiles.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneTimeSettings.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YTakeInfo.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/node/YMoxNode.h"
#include "support/FileBytes.h"
#include "support/MarkerCompare.h"
#include "support/TempDir.h"

namespace {

using Motion = YStreamOptionsMotion;

constexpr char kTake[] = "Capture";

YTime Seconds(double seconds)
{
    YTime time;
    time.SetSecondDouble(seconds);
    return time;
}

std::unique_ptr<Motion> AsMotion(std::unique_ptr<YStreamOptions> options)
{
    return std::unique_ptr<Motion>(static_cast<Motion*>(options.release()));
}

// The options with only the groups asked for enabled.
void SetGroups(Motion& options, bool translation, bool rotation, bool scaling)
{
    static_cast<void>(options.SetOption(Motion::eTranslation, translation ? 1 : 0));
    static_cast<void>(options.SetOption(Motion::eRotation, rotation ? 1 : 0));
    static_cast<void>(options.SetOption(Motion::eScaling, scaling ? 1 : 0));
}

std::vector<float> KeyValues(const YFCurve* curve)
{
    std::vector<float> values;
    for (int i = 0; curve && i < curve->KeyGetCount(); ++i)
        values.push_back(curve->KeyGetValue(i));
    return values;
}

// The curve's values at frames 0 .. frames - 1 from time 0 (the import
// clean-up may have taken the keys of a flat curve, keeping its value).
std::vector<float> Values(YFCurve* curve, int frames, YTime period)
{
    std::vector<float> values;
    for (int f = 0; f < frames; ++f)
        values.push_back(curve->Evaluate(period * static_cast<int64_t>(f)));
    return values;
}

// A marker read back: its translation X, Y, Z values at each frame.
struct Values3 {
    std::vector<float> x, y, z;
};

Values3 TranslationValues(YMoxNode* node, int frames, YTime period)
{
    YMoxTakeNode* take = node->GetCurrentTakeNode();
    return {Values(take->GetTranslationX(), frames, period), Values(take->GetTranslationY(), frames, period),
            Values(take->GetTranslationZ(), frames, period)};
}

const YTime kPal = YTime::GetFramePeriod(YTime::ePal);

class YMovTest : public ::testing::Test {
protected:
    std::string File(const std::string& text, const char* name = "capture.mov")
    {
        const std::string path = dir.File(name);
        moxtest::WriteAll(path, text);
        return path;
    }

    // A selected node below the parent (the scene's root when null) keyed
    // on the take.
    YMoxNode* AddNode(const char* name, YMoxNode* parent = nullptr, bool selected = true)
    {
        YMoxNode* node = manager.CreateNode(name);
        EXPECT_NE(node, nullptr);
        EXPECT_TRUE((parent ? parent : scene->GetRootNode())->AddChild(node));
        node->SetSelected(selected);
        return node;
    }
    bool MakeTake() { return scene->CreateTake(kTake) && scene->SetCurrentTake(kTake); }

    // Writes the scene with the writer's options changed by the caller.
    bool Write(const std::string& path, int frames, double rate, YTime start = YTime(0),
               void (*change)(Motion&) = nullptr)
    {
        YMoxWriterMov writer(&manager);
        std::unique_ptr<Motion> options = AsMotion(writer.CreateOptions());
        EXPECT_TRUE(options->SetTimeMode(0, rate));
        options->SetFrameCount(frames);
        options->SetStartTime(start);
        if (change)
            change(*options);
        const bool written = writer.Open(path.c_str()) && writer.Write(scene, options.get());
        const bool closed = writer.IsOpen() && writer.Close();
        lastWriteError = writer.GetLastErrorID();
        lastWriteText = writer.GetLastErrorString();
        return written && closed;
    }

    moxtest::TempDir dir;
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    int lastWriteError = -1;
    std::string lastWriteText;
};

// A file read into a scene of its own, as the importer does.
struct ReadResult {
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    YMoxReaderMov reader{&manager};
    std::unique_ptr<Motion> options;
    bool read = false;

    // Options from the file (fresh ones when it gives none), changed by
    // the caller, then Read.
    ReadResult(const std::string& path, void (*change)(Motion&) = nullptr)
    {
        if (!reader.Open(path.c_str()))
            return;
        options = AsMotion(reader.GetReadOptions(false));
        if (!options)
            options = Motion::Create();
        if (change)
            change(*options);
        read = reader.Read(scene, options.get());
    }
    YMoxNode* Parent() const { return scene->GetRootNode()->FindChild("MOV:reference", false); }
    YMoxNode* Marker(int i) const
    {
        YMoxNode* parent = Parent();
        return parent ? parent->GetChild(i) : nullptr;
    }
};

void TranslationOnly(Motion& options) { SetGroups(options, true, false, false); }
void RotationOnly(Motion& options) { SetGroups(options, false, true, false); }
void NoGroups(Motion& options) { SetGroups(options, false, false, false); }

// --- the file ---------------------------------------------------------------------------

TEST_F(YMovTest, FileCountsColumnsAndLinesAndPadsShortRows)
{
    YMovFile file;
    ASSERT_FALSE(file.Open(File("0 1 2 3\n\n0.04\t1 2\r\n0.08 5 x 7\n").c_str(), "r"));
    int columns = 0;
    int lines = 0;
    ASSERT_TRUE(file.CountColumns(columns));
    EXPECT_EQ(columns, 4);
    ASSERT_TRUE(file.ReadHeader(lines));
    EXPECT_EQ(lines, 3);
    double row[4];
    int read = 0;
    ASSERT_TRUE(file.ReadRow(row, 4, true, &read));
    EXPECT_EQ(std::vector<double>(row, row + 4), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(read, 4);
    // Missing at the end, or after a word: 0.
    ASSERT_TRUE(file.ReadRow(row, 4, false, &read));
    EXPECT_EQ(std::vector<double>(row, row + 4), (std::vector<double>{0.04, 1, 2, 0}));
    EXPECT_EQ(read, 3);
    ASSERT_TRUE(file.ReadRow(row, 4, false, &read));
    EXPECT_EQ(std::vector<double>(row, row + 4), (std::vector<double>{0.08, 5, 0, 0}));
    EXPECT_EQ(read, 2);
    EXPECT_FALSE(file.ReadRow(row, 4, false, &read));
    // Rewinding reads the first row again.
    ASSERT_TRUE(file.ReadRow(row, 1, true));
    EXPECT_EQ(row[0], 0.0);
}

TEST_F(YMovTest, FileRefusesFirstLinesThatAreNotAllNumbers)
{
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"blank lines", "\n \t\n"},
        {"a word", "Frame 1 2 3\n"},
        {"a word at the end", "0 1 2 x\n"},
        {"an infinite time", "inf 1 2 3\n"},
        {"a value past single precision", "0 1e39 2 3\n"},
        {"not a number", "0 nan 2 3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YMovFile file;
        ASSERT_FALSE(file.Open(File(c.text).c_str(), "r"));
        int columns = -1;
        EXPECT_FALSE(file.CountColumns(columns));
    }
}

TEST_F(YMovTest, FileBoundsTheColumnCount)
{
    std::string line;
    line.reserve(2 * static_cast<size_t>(movfmt::kMaxColumns) + 4);
    for (int i = 0; i < movfmt::kMaxColumns; ++i)
        line += "0 ";
    YMovFile file;
    ASSERT_FALSE(file.Open(File(line + "\n").c_str(), "r"));
    int columns = 0;
    EXPECT_TRUE(file.CountColumns(columns));
    EXPECT_EQ(columns, movfmt::kMaxColumns);
    YMovFile longer;
    ASSERT_FALSE(longer.Open(File(line + "0\n", "long.mov").c_str(), "r"));
    EXPECT_FALSE(longer.CountColumns(columns));
    EXPECT_EQ(columns, movfmt::kMaxColumns + 1);
}

// --- reading ------------------------------------------------------------------------------

TEST_F(YMovTest, TheGroupsOfTheOptionsGiveTheNodeCount)
{
    const std::string path = File("0 1 2 3\n0.04 1 2 4\n");
    // Three groups need nine columns a node: none here.
    ReadResult all(path);
    ASSERT_TRUE(all.read) << all.reader.GetLastErrorString();
    ASSERT_NE(all.Parent(), nullptr);
    EXPECT_EQ(all.Parent()->GetChildCount(), 0);
    EXPECT_EQ(all.options->GetTimeMode(), YTime::ePal);
    // No take is recorded, but the file's rate reaches the scene.
    EXPECT_EQ(all.scene->GetTakeInfo("capture"), nullptr);
    ASSERT_NE(all.scene->GetGlobalTimeSettings(), nullptr);
    EXPECT_EQ(all.scene->GetGlobalTimeSettings()->GetTimeMode(), YTime::ePal);

    ReadResult one(path, TranslationOnly);
    ASSERT_TRUE(one.read) << one.reader.GetLastErrorString();
    ASSERT_EQ(one.Parent()->GetChildCount(), 1);
    YMoxNode* marker = one.Marker(0);
    EXPECT_STREQ(marker->GetNameWithoutPrefix().Buffer(), "Marker0");
    ASSERT_NE(marker->GetMarker(), nullptr);
    EXPECT_EQ(static_cast<YMoxMarker*>(marker->GetMarker())->GetMarkerType(), 1);
    ASSERT_NE(one.Parent()->GetOptical(), nullptr);
    const Values3 keys = TranslationValues(marker, 2, kPal);
    EXPECT_EQ(keys.x, (std::vector<float>{1, 1}));
    EXPECT_EQ(keys.y, (std::vector<float>{2, 2}));
    EXPECT_EQ(keys.z, (std::vector<float>{3, 4}));
    // Keyed one frame period apart from the start, whatever the time column.
    EXPECT_EQ(marker->GetCurrentTakeNode()->GetTranslationZ()->KeyGetTime(1), YTime::GetFramePeriod(YTime::ePal));
    // The take is named after the file and spans the frames.
    EXPECT_STREQ(one.scene->GetCurrentTakeName().Buffer(), "capture");
    const YTakeInfo* info = one.scene->GetTakeInfo("capture");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mLocalTimeStop, YTime::GetFramePeriod(YTime::ePal));
}

TEST_F(YMovTest, ReadOptionsEstimateTheRateFromTheFirstTimes)
{
    struct Case {
        const char* times;
        int frames;
        double rate;
        double start;
    };
    const Case cases[] = {
        {"0 0.04 0.08 0.12", 4, 25.0, 0.0},
        {"0 0.05 0.09", 3, 22.5, 0.0},
        // A repeated time is passed over instead of dividing by zero.
        {"0 0.04 0.04 0.08", 4, 25.0, 0.0},
        {"1 1 1.04 1.08", 4, 25.0, 1.0},
        // Times before the first are passed over too.
        {"2 1 2.04", 3, 25.0, 2.0},
        // Only the first ten rows count.
        {"0 0.04 0.08 0.12 0.16 0.2 0.24 0.28 0.32 0.36 0.37 0.38", 12, 25.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times);
        std::string text;
        for (const char* p = c.times; *p; ++p)
            text += *p == ' ' ? std::string(" 5 6 7\n") : std::string(1, *p);
        text += " 5 6 7\n";
        YMoxReaderMov reader(&manager);
        ASSERT_TRUE(reader.Open(File(text).c_str()));
        std::unique_ptr<Motion> options = AsMotion(reader.GetReadOptions(false));
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->GetFrameCount(), c.frames);
        EXPECT_NEAR(options->GetFrameRate(), c.rate, 1e-9);
        EXPECT_EQ(options->GetStartTime(), Seconds(c.start));
        EXPECT_EQ(options->GetOption(Motion::eTranslation), 1);
        EXPECT_EQ(options->GetOption(Motion::eRotation), 1);
        EXPECT_EQ(options->GetOption(Motion::eScaling), 1);
        EXPECT_EQ(options->GetOption(Motion::eImportAsOpticalSegments), 0);
    }
    const double equal[] = {0.0, 0.04, 0.04, 0.08};
    EXPECT_DOUBLE_EQ(YMoxReaderMov::EstimateRate(equal, 4), 25.0);
    const double one[] = {3.0};
    EXPECT_EQ(YMoxReaderMov::EstimateRate(one, 1), 0.0);
}

TEST_F(YMovTest, NoRateKeepsTheDefaultMode)
{
    const int defaultMode = Motion::Create()->GetTimeMode();
    for (const char* text : {"5 1 2 3\n", "1 0\n1 0\n", "0 1\n0.1 1\n0.05 1\n"}) {
        SCOPED_TRACE(text);
        YMoxReaderMov reader(&manager);
        ASSERT_TRUE(reader.Open(File(text).c_str()));
        std::unique_ptr<Motion> options = AsMotion(reader.GetReadOptions(false));
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->GetTimeMode(), defaultMode);
    }
}

TEST_F(YMovTest, ShortRowsKeyTheirMissingValuesAsZero)
{
    ReadResult result(File("0 1 2 3 4 5 6\n0.04 1 2\n0.08 7 x 9 1 1 1\n"), TranslationOnly);
    ASSERT_TRUE(result.read) << result.reader.GetLastErrorString();
    ASSERT_EQ(result.Parent()->GetChildCount(), 2);
    const YTime period = result.options->GetFramePeriod();
    EXPECT_EQ(TranslationValues(result.Marker(0), 3, period).x, (std::vector<float>{1, 1, 7}));
    EXPECT_EQ(TranslationValues(result.Marker(0), 3, period).y, (std::vector<float>{2, 2, 0}));
    EXPECT_EQ(TranslationValues(result.Marker(1), 3, period).z, (std::vector<float>{6, 0, 0}));
}

TEST_F(YMovTest, EachGroupKeysItsOwnColumnsInOrder)
{
    // Two nodes with translation, rotation and scaling.
    ReadResult result(File("0 1 2 3 10 20 30 2 2 2 4 5 6 40 50 60 3 3 3\n"));
    ASSERT_TRUE(result.read) << result.reader.GetLastErrorString();
    ASSERT_EQ(result.Parent()->GetChildCount(), 2);
    YMoxTakeNode* take = result.Marker(1)->GetCurrentTakeNode();
    EXPECT_EQ(take->GetTranslationX()->Evaluate(YTime(0)), 4.0f);
    EXPECT_EQ(take->GetRotationY()->Evaluate(YTime(0)), 50.0f);
    EXPECT_EQ(take->GetScalingZ()->Evaluate(YTime(0)), 3.0f);
    // Rotation and scaling only: the columns shift.
    ReadResult shifted(File("0 1 2 3 10 20 30 2 2 2 4 5 6\n", "shifted.mov"),
                       [](Motion& o) { SetGroups(o, false, true, true); });
    ASSERT_TRUE(shifted.read) << shifted.reader.GetLastErrorString();
    ASSERT_EQ(shifted.Parent()->GetChildCount(), 2);
    take = shifted.Marker(1)->GetCurrentTakeNode();
    EXPECT_EQ(take->GetRotationX()->Evaluate(YTime(0)), 2.0f);
    EXPECT_EQ(take->GetScalingX()->Evaluate(YTime(0)), 4.0f);
    EXPECT_EQ(take->GetTranslationX()->Evaluate(YTime(0)), 0.0f);
}

TEST_F(YMovTest, OpticalOptionNamesTheParentAndTheTimeModeGoesToTheScene)
{
    ReadResult result(File("0 1 2 3\n0.04 1 2 3\n"), [](Motion& o) {
        TranslationOnly(o);
        static_cast<void>(o.SetOption(Motion::eImportAsOpticalSegments, 1));
    });
    ASSERT_TRUE(result.read) << result.reader.GetLastErrorString();
    EXPECT_NE(result.scene->GetRootNode()->FindChild("MOV:optical", false), nullptr);
    EXPECT_EQ(result.Parent(), nullptr);
    ASSERT_NE(result.scene->GetGlobalTimeSettings(), nullptr);
    EXPECT_EQ(result.scene->GetGlobalTimeSettings()->GetTimeMode(), YTime::ePal);
}

TEST_F(YMovTest, TheOptionsFrameCountBoundsTheRowsAndSizesNothing)
{
    const std::string path = File("0 1 2 3\n0.04 1 2 4\n0.08 1 2 5\n");
    ReadResult fewer(path, [](Motion& o) {
        TranslationOnly(o);
        o.SetFrameCount(2);
    });
    ASSERT_TRUE(fewer.read) << fewer.reader.GetLastErrorString();
    EXPECT_EQ(KeyValues(fewer.Marker(0)->GetCurrentTakeNode()->GetTranslationZ()), (std::vector<float>{3, 4}));
    // A count far past the rows keys the rows there are.
    ReadResult more(path, [](Motion& o) {
        TranslationOnly(o);
        o.SetFrameCount(2000000000);
    });
    ASSERT_TRUE(more.read) << more.reader.GetLastErrorString();
    EXPECT_EQ(KeyValues(more.Marker(0)->GetCurrentTakeNode()->GetTranslationZ()), (std::vector<float>{3, 4, 5}));
}

TEST_F(YMovTest, ReadRefusesHostileFiles)
{
    // A first line of 1,001 numbers, then lines of one number each: the
    // zeros padding them would be keys made out of nothing.
    std::string wide;
    for (int i = 0; i < 1001; ++i)
        wide += "1 ";
    wide += "\n";
    std::string padded = wide;
    for (int i = 0; i < 2000; ++i)
        padded += "0\n";
    std::string tooWide;
    for (int i = 0; i <= movfmt::kMaxColumns; ++i)
        tooWide += "0 ";
    // Few enough columns for every group, too many nodes for one.
    std::string tooManyNodes = "0";
    for (int i = 0; i < 3 * (movfmt::kMaxNodes + 1); ++i)
        tooManyNodes += " 1";
    struct Case {
        const char* name;
        std::string text;
        const char* message;
        bool firstLine; // the read options fail too
    };
    const Case cases[] = {
        {"empty", "", "File is corrupted", true},
        {"a word", "Time X Y Z\n0 1 2 3\n", "File is corrupted", true},
        {"a word after the numbers", "0 1 2 3 end\n", "File is corrupted", true},
        {"an infinite value", "0 1 2 1e999\n", "File is corrupted", true},
        {"a value past single precision", "0 1 2 -4e38\n", "File is corrupted", true},
        {"too many columns", tooWide + "\n", "holds more than", true},
        {"too many nodes", tooManyNodes + "\n", "describes more than", false},
        {"rows padded past the numbers read", padded, "too few numbers", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YMoxObjectManager readManager;
        YMoxScene* readScene = readManager.CreateScene();
        YMoxReaderMov reader(&readManager);
        ASSERT_TRUE(reader.Open(File(c.text, "hostile.mov").c_str()));
        std::unique_ptr<Motion> options = Motion::Create();
        TranslationOnly(*options);
        options->SetFrameCount(5000);
        EXPECT_FALSE(reader.Read(readScene, options.get()));
        EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileCorrupted);
        EXPECT_NE(std::string(reader.GetLastErrorString()).find(c.message), std::string::npos)
            << reader.GetLastErrorString();
        EXPECT_EQ(readScene->GetRootNode()->GetChildCount(), 0);
        EXPECT_EQ(reader.GetReadOptions(false) == nullptr, c.firstLine);
        if (c.firstLine) {
            EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileCorrupted);
        }
    }
    // The same width backed by its numbers reads.
    std::string backed;
    for (int i = 0; i < 300; ++i)
        backed += wide;
    ReadResult full(File(backed, "full.mov"), TranslationOnly);
    ASSERT_TRUE(full.read) << full.reader.GetLastErrorString();
    EXPECT_EQ(full.Parent()->GetChildCount(), 333);
}

TEST_F(YMovTest, ReadFailuresSayWhy)
{
    YMoxReaderMov reader(&manager);
    std::unique_ptr<Motion> options = Motion::Create();
    // No file.
    EXPECT_FALSE(reader.Read(scene, options.get()));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
    EXPECT_EQ(reader.GetReadOptions(false), nullptr);
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
    EXPECT_FALSE(reader.Close());
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
    EXPECT_FALSE(reader.Open(dir.File("missing.mov").c_str()));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
    EXPECT_FALSE(reader.Open(nullptr));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);

    ASSERT_TRUE(reader.Open(File("0 1 2 3\n").c_str()));
    EXPECT_TRUE(reader.IsOpen());
    // Options of another kind.
    YStreamOptions plain;
    EXPECT_FALSE(reader.Read(scene, &plain));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eOptionsNotSet);
    EXPECT_FALSE(reader.Read(scene, nullptr));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eOptionsNotSet);
    // No group.
    NoGroups(*options);
    options->SetFrameCount(1);
    EXPECT_FALSE(reader.Read(scene, options.get()));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eUnidentifiedError);
    EXPECT_STREQ(reader.GetLastErrorString(), "No animation to import.");
    TranslationOnly(*options);
    // No scene.
    EXPECT_FALSE(reader.Read(nullptr, options.get()));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eUnidentifiedError);
    EXPECT_TRUE(reader.Read(scene, options.get())) << reader.GetLastErrorString();
    EXPECT_TRUE(reader.Close());
    EXPECT_FALSE(reader.IsOpen());
}

// --- writing ------------------------------------------------------------------------------

TEST_F(YMovTest, WritesTheHandCheckedText)
{
    YMoxNode* a = AddNode("A");
    a->SetLclRotation(YVector4(0.0, 0.0, 90.0, 0.0));
    a->SetLclScaling(YVector4(2.0, 2.0, 2.0, 0.0));
    ASSERT_TRUE(MakeTake());
    YFCurve* tz = a->GetCurrentTakeNode()->GetTranslationZ();
    tz->KeyAppend(YTime(0), 3.0f);
    tz->KeyAppend(YTime::GetFramePeriod(YTime::eFrames30), 4.5f);
    a->GetCurrentTakeNode()->GetTranslationX()->KeyAppend(YTime(0), 1.0f);
    a->GetCurrentTakeNode()->GetTranslationY()->KeyAppend(YTime(0), -2.0f);
    const std::string path = dir.File("a.mov");
    ASSERT_TRUE(Write(path, 2, 30.0)) << lastWriteText;
    // The time as the shortest text that reads back as the same double
    // (1539538600 of 46186158000 ticks), then translation, rotation in
    // degrees and scaling, each value followed by a tab.
    EXPECT_EQ(moxtest::ReadAll(path), "0\t1\t-2\t3\t0\t0\t90\t2\t2\t2\t\n"
                                      "0.03333333333333333\t1\t-2\t4.5\t0\t0\t90\t2\t2\t2\t\n");
}

TEST_F(YMovTest, TimesReadBackAtTheirRateAfterALateStart)
{
    ASSERT_TRUE(MakeTake());
    AddNode("A")->SetLclTranslation(YVector4(1.0, 2.0, 3.0, 0.0));
    const std::string path = dir.File("late.mov");
    ASSERT_TRUE(Write(path, 12, 30.0, Seconds(100.0), TranslationOnly)) << lastWriteText;
    const std::string text = moxtest::ReadAll(path);
    EXPECT_EQ(text.substr(0, text.find('\n')), "100\t1\t2\t3\t");
    YMoxReaderMov reader(&manager);
    ASSERT_TRUE(reader.Open(path.c_str()));
    std::unique_ptr<Motion> options = AsMotion(reader.GetReadOptions(false));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->GetTimeMode(), YTime::eFrames30);
    EXPECT_EQ(options->GetStartTime(), Seconds(100.0));
    EXPECT_EQ(options->GetFrameCount(), 12);
}

TEST_F(YMovTest, RotationOnlyRowsHoldTheTimeAndThreeAnglesPerNode)
{
    ASSERT_TRUE(MakeTake());
    AddNode("A")->SetLclRotation(YVector4(10.0, 0.0, 0.0, 0.0));
    AddNode("B")->SetLclTranslation(YVector4(5.0, 0.0, 0.0, 0.0));
    const std::string path = dir.File("rotation.mov");
    ASSERT_TRUE(Write(path, 3, 25.0, YTime(0), RotationOnly)) << lastWriteText;
    YMovFile file;
    ASSERT_FALSE(file.Open(path.c_str(), "r"));
    int columns = 0;
    int lines = 0;
    ASSERT_TRUE(file.CountColumns(columns));
    ASSERT_TRUE(file.ReadHeader(lines));
    EXPECT_EQ(columns, 1 + 6);
    EXPECT_EQ(lines, 3);
    double row[7];
    ASSERT_TRUE(file.ReadRow(row, 7, true));
    EXPECT_NEAR(row[1], 10.0, 1e-9);
    EXPECT_NEAR(row[4], 0.0, 1e-9);
}

TEST_F(YMovTest, TheStartNodeIsMeasuredFromItsParentAndTheRestFromIt)
{
    ASSERT_TRUE(MakeTake());
    // A single selected node below the root keeps its motion.
    YMoxNode* a = AddNode("A");
    a->SetLclTranslation(YVector4(100.0, 0.0, 0.0, 0.0));
    YMoxNode* b = AddNode("B", a);
    b->SetLclTranslation(YVector4(1.0, 2.0, 3.0, 0.0));
    const std::string chain = dir.File("chain.mov");
    ASSERT_TRUE(Write(chain, 1, 30.0, YTime(0), TranslationOnly)) << lastWriteText;
    EXPECT_EQ(moxtest::ReadAll(chain), "0\t100\t0\t0\t1\t2\t3\t\n");
    // From the global position everything is measured from the root.
    const std::string global = dir.File("global.mov");
    ASSERT_TRUE(Write(global, 1, 30.0, YTime(0), [](Motion& o) {
        TranslationOnly(o);
        static_cast<void>(o.SetOption(Motion::eExportFromGlobalPosition, 1));
    })) << lastWriteText;
    EXPECT_EQ(moxtest::ReadAll(global), "0\t100\t0\t0\t101\t2\t3\t\n");
}

TEST_F(YMovTest, OnlySelectedNodesWithoutAnOpticalAttributeAreWritten)
{
    ASSERT_TRUE(MakeTake());
    YMoxNode* group = AddNode("Group", nullptr, false);
    AddNode("One", group)->SetLclTranslation(YVector4(1.0, 0.0, 0.0, 0.0));
    AddNode("Skipped", group, false)->SetLclTranslation(YVector4(2.0, 0.0, 0.0, 0.0));
    YMoxNode* optical = AddNode("Optical", group);
    static_cast<void>(optical->SetNodeAttribute(manager.CreateOptical()));
    ASSERT_NE(optical->GetOptical(), nullptr);
    AddNode("Two", group)->SetLclTranslation(YVector4(3.0, 0.0, 0.0, 0.0));
    const std::string path = dir.File("selected.mov");
    ASSERT_TRUE(Write(path, 1, 30.0, YTime(0), TranslationOnly)) << lastWriteText;
    EXPECT_EQ(moxtest::ReadAll(path), "0\t1\t0\t0\t3\t0\t0\t\n");
}

TEST_F(YMovTest, WriteFailuresSayWhyAndKeepThePreviousFile)
{
    ASSERT_TRUE(MakeTake());
    AddNode("A");
    const std::string path = dir.File("kept.mov");
    moxtest::WriteAll(path, "previous");
    YMoxWriterMov writer(&manager);
    std::unique_ptr<Motion> options = AsMotion(writer.CreateOptions());
    EXPECT_EQ(options->GetOption(Motion::eTranslation), 1);
    EXPECT_EQ(options->GetOption(Motion::eRotation), 1);
    EXPECT_EQ(options->GetOption(Motion::eScaling), 1);
    EXPECT_EQ(options->GetOption(Motion::eExportFromGlobalPosition), 0);
    options->SetFrameCount(2);
    // No file.
    EXPECT_FALSE(writer.Write(scene, options.get()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
    EXPECT_FALSE(writer.Close());
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
    EXPECT_FALSE(writer.Open(dir.File("no/such/folder/x.mov").c_str()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
    EXPECT_NE(std::string(writer.GetLastErrorString()).find("Cannot open file \""), std::string::npos);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.Open(nullptr));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
    // Options of another kind.
    ASSERT_TRUE(writer.Open(path.c_str()));
    YStreamOptions plain;
    EXPECT_FALSE(writer.Write(scene, &plain));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eOptionsNotSet);
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(moxtest::ReadAll(path), "previous");
    // No group.
    ASSERT_TRUE(writer.Open(path.c_str()));
    NoGroups(*options);
    EXPECT_FALSE(writer.Write(scene, options.get()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotCreated);
    EXPECT_STREQ(writer.GetLastErrorString(), "No animation to export.");
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(moxtest::ReadAll(path), "previous");
    // No scene.
    ASSERT_TRUE(writer.Open(path.c_str()));
    TranslationOnly(*options);
    EXPECT_FALSE(writer.Write(nullptr, options.get()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eUnidentifiedError);
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(moxtest::ReadAll(path), "previous");
    // A writer dropped before Close keeps it too.
    {
        YMoxWriterMov dropped(&manager);
        ASSERT_TRUE(dropped.Open(path.c_str()));
        EXPECT_FALSE(dropped.Write(scene, &plain));
    }
    EXPECT_EQ(moxtest::ReadAll(path), "previous");
    // A write that goes through replaces it.
    ASSERT_TRUE(Write(path, 1, 30.0, YTime(0), TranslationOnly)) << lastWriteText;
    EXPECT_EQ(moxtest::ReadAll(path), "0\t0\t0\t0\t\n");
}

TEST_F(YMovTest, TheFormatRowsMakeTheReaderAndWriter)
{
    ASSERT_TRUE(IsReaderFormatBuilt(eReaderMov));
    ASSERT_TRUE(IsWriterFormatBuilt(eWriterMov));
    std::unique_ptr<YMoxReader> reader = GetReaderFormatMaker(eReaderMov)(&manager);
    std::unique_ptr<YMoxWriter> writer = GetWriterFormatMaker(eWriterMov)(&manager);
    EXPECT_NE(dynamic_cast<YMoxReaderMov*>(reader.get()), nullptr);
    EXPECT_NE(dynamic_cast<YMoxWriterMov*>(writer.get()), nullptr);
}

// --- round trip ------------------------------------------------------------------------------

TEST_F(YMovTest, ACaptureComesBackThroughTheReader)
{
    // From time 0, and from 100 s on, where the times' text must keep
    // every digit for the rate to come back.
    for (const int firstFrame : {0, 12000}) {
        SCOPED_TRACE(firstFrame);
        // The file keeps no names: the markers come back as "Marker0", ...
        // in column order, so the capture is named that way to be matched.
        moxsamples::MarkerCaptureSettings settings;
        settings.rotations = true;
        settings.firstFrame = firstFrame;
        for (int m = 0; m < settings.markerCount; ++m)
            settings.names.push_back("Marker" + std::to_string(m));
        YMoxObjectManager writeManager;
        YMoxScene* written = writeManager.CreateScene();
        moxsamples::MarkerCapture capture(writeManager, *written, settings);
        const std::string path = dir.File("capture.mov");
        ASSERT_EQ(moxsamples::WriteMarkerFile(writeManager, *written, eWriterMov, path, capture.GetStartTime(),
                                              capture.GetFrameCount(), capture.GetFrameRate()),
                  "");

        YMoxObjectManager readManager;
        YMoxScene* read = readManager.CreateScene();
        std::unique_ptr<Motion> options;
        ASSERT_EQ(moxsamples::ReadMarkerFile(readManager, *read, eReaderMov, path, &options), "");
        EXPECT_EQ(options->GetTimeMode(), YTime::eFrames120);
        EXPECT_EQ(options->GetFrameCount(), capture.GetFrameCount());
        EXPECT_EQ(options->GetStartTime(), capture.GetStartTime());
        EXPECT_NE(read->GetRootNode()->FindChild("MOV:reference", false), nullptr);
        // Occlusion is no part of the file: every frame keeps its position.
        moxtest::MarkerCompareSettings compare;
        compare.frameRate = capture.GetFrameRate();
        compare.firstFrame = firstFrame;
        compare.lastFrame = firstFrame + capture.GetFrameCount() - 1;
        compare.compareRotation = true;
        compare.compareOcclusion = false;
        compare.compareOccludedPositions = true;
        EXPECT_EQ(moxtest::CompareMarkers(*written, *read, compare), std::vector<std::string>());
    }
}

} // namespace
