// The VPM format: segments read as marker nodes, selected nodes written as
// segments in hand-checked text, a round trip through the reader, hostile
// files that must fail cleanly, and failed saves that keep the previous
// file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <clocale>
#include <cstdint>
#include <initializer_list>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveSettings.h"
#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMoxReaderVpm.h"
#include "formats/motion/YMoxWriterVpm.h"
#include "samples/MarkerCapture.h"
#include "scene/YMoxObject.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YTakeInfo.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/node/YMoxNode.h"
#include "support/AddressSpaceLimit.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/MarkerCompare.h"
#include "support/ProcessorTimeCap.h"
#include "support/TempDir.h"

#ifdef MOX_TEST_SANITIZED
// Read by AddressSanitizer at start-up: a block past 256 MB is refused (null
// from a non-throwing new), so that a table too large for memory is met as
// on a machine without the memory, and a count that sizes keys fails fast.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=256:allocator_may_return_null=1"; }
#endif

namespace {

// The two title lines of every segment, as the format fixes them.
const std::string kTitles = "XTRAN\tYTRAN\tZTRAN\tXROT\tYROT\tZROT\tXSCALE\tYSCALE\tZSCALE\n"
                            "INCHES\tINCHES\tINCHES\tDEGREES\tDEGREES\tDEGREES\tPERCENT\tPERCENT\tPERCENT\n";

std::string Segment(const std::string& name, const std::string& frames, const std::string& frameTime,
                    const std::string& rows)
{
    return "Segment:\t" + name + "\nFrames:\t" + frames + "\nFrame Time:\t" + frameTime + "\n" + kTitles + rows;
}

// n rows whose first value is the row's number (1 on).
std::string Rows(int n)
{
    // Rows(2) gives "1 0 0 0 0 0 100 100 100" and the same again starting with 2. The row number
    // is an X position in inches, so row 1 must come back as a key of 2.54 cm, which shows which
    // row a key was read from.
    std::string rows;
    for (int i = 1; i <= n; ++i)
        rows += std::to_string(i) + " 0 0 0 0 0 100 100 100\n";
    return rows;
}

// What the options' error callback was shown: "title|text|button".
std::vector<std::string>& Shown()
{
    // The list outlives any one test because RecordShown is a plain function with no fixture to
    // write into. SetUp empties it, and a test that runs several cases has to empty it between
    // them.
    static std::vector<std::string> shown;
    return shown;
}

// A null button is recorded as an empty string. The title and text go straight into strings, so
// they must not be null.
int RecordShown(const char* title, const char* text, const char* button, const char*, const char*, int)
{
    Shown().push_back(std::string(title) + "|" + text + "|" + (button ? button : ""));
    return 1;
}

// What one read left behind, kept after the reader itself is gone. An error of -1 means none was
// taken. When Open fails only the error is filled in: text stays empty and options stays null, so
// a test must check read before it uses options.
struct ReadResult {
    bool read = false;
    int error = -1;
    std::string text;
    std::unique_ptr<YStreamOptionsMotion> options;
};

// Open, the file's options (fresh ones when it gives none), then Read, as
// the importer runs them; adjust may change the options before the read.
template <typename Adjust>
ReadResult Read(YMoxObjectManager& manager, YMoxScene* scene, const std::string& path, Adjust adjust)
{
    ReadResult result;
    YMoxReaderVpm reader(&manager);
    if (!reader.Open(path.c_str())) {
        result.error = reader.GetLastErrorID();
        return result;
    }
    std::unique_ptr<YStreamOptions> made = reader.GetReadOptions(false);
    // Both branches give up ownership, so the conditional has one raw pointer type and
    // result.options becomes the sole owner. The cast is unchecked and relies on this reader
    // making motion options.
    result.options.reset(made ? static_cast<YStreamOptionsMotion*>(made.release())
                              : YStreamOptionsMotion::Create().release());
    // Set before adjust runs, so a test may still replace it. Messages reach Shown() only from
    // here on, not from Open or GetReadOptions.
    result.options->SetErrorCallback(RecordShown);
    adjust(*result.options);
    result.read = reader.Read(scene, result.options.get());
    result.error = result.read ? -1 : reader.GetLastErrorID();
    result.text = result.read ? "" : reader.GetLastErrorString();
    return result;
}

ReadResult Read(YMoxObjectManager& manager, YMoxScene* scene, const std::string& path)
{
    return Read(manager, scene, path, [](YStreamOptionsMotion&) {});
}

// The outcome of one save; written needs both Write and Close to succeed. The error and text come
// from Open or Write alone, so if only Close fails, written is false while error is still -1.
struct WriteResult {
    bool written = false;
    int error = -1;
    std::string text;
};

// Open, Write and Close as the exporter runs them, frames frames at 30
// frames per second from time 0 unless adjust changes the options (null
// options for a write without them).
template <typename Adjust>
WriteResult Write(YMoxObjectManager& manager, YMoxScene* scene, const std::string& path, int frames, Adjust adjust,
                  bool withOptions = true)
{
    WriteResult result;
    YMoxWriterVpm writer(&manager);
    if (!writer.Open(path.c_str())) {
        result.error = writer.GetLastErrorID();
        result.text = writer.GetLastErrorString();
        return result;
    }
    std::unique_ptr<YStreamOptions> made = writer.CreateOptions();
    // A borrowed pointer: made keeps the ownership and must live until Write has returned.
    auto* options = static_cast<YStreamOptionsMotion*>(made.get());
    // EXPECT rather than ASSERT, because a fatal assertion returns nothing and so cannot be used
    // in a function that returns a value.
    EXPECT_TRUE(options->SetTimeMode(0, 30.0));
    options->SetFrameCount(frames);
    options->SetErrorCallback(RecordShown);
    adjust(*options);
    // The options are made and adjusted even when they are not passed on, so a write without
    // options differs from the others in this one argument only.
    const bool wrote = writer.Write(scene, withOptions ? options : nullptr);
    // The error is taken before Close runs, so that it is the one Write left.
    if (!wrote) {
        result.error = writer.GetLastErrorID();
        result.text = writer.GetLastErrorString();
    }
    // Close stands on the left of the && so that it runs after a failed Write too. With the
    // operands swapped, a failure would skip it, and the checks on leftover files would look at a
    // writer not yet closed.
    result.written = writer.Close() && wrote;
    return result;
}

WriteResult Write(YMoxObjectManager& manager, YMoxScene* scene, const std::string& path, int frames)
{
    return Write(manager, scene, path, frames, [](YStreamOptionsMotion&) {});
}

// The value of key i of a curve, or a NaN when the curve or key is missing.
double KeyValue(YFCurve* curve, int i)
{
    // A NaN equals nothing and is near nothing, so a missing curve or key fails the caller's
    // EXPECT_EQ or EXPECT_NEAR instead of crashing the test.
    return curve && i < curve->KeyGetCount() ? curve->KeyGetValue(i) : std::nan("");
}

// The length of one frame is worked out first and then multiplied, so each time is a multiple of
// FrameTime(1). The 30 has to agree with the rate Write sets by default, or keys and written rows
// would fall at different times.
YTime FrameTime(int frame) { return YTime(frame * (YTime::kTicksPerSecond / 30)); }

// The names in a folder, "." and ".." left out.
std::vector<std::string> FolderEntries(const std::string& path)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list. The names come in the order readdir
    // returns them, which is not sorted, so a comparison with more than one expected name would
    // have to sort first.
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

using moxtest::FileSizeLimit;

// The key reducer is off, so that every row read shows as a key.
class VpmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reducer is switched by a free function and not per manager, so the setting would
        // carry over into later tests; TearDown turns it back on.
        SetImportConstantKeyReducer(false);
        Shown().clear();
    }
    void TearDown() override { SetImportConstantKeyReducer(true); }

    ReadResult ReadText(const std::string& text)
    {
        // Every text goes to the same capture.vpm, which is why tests expect "capture" as the
        // take's name and "capture.vpm" in messages.
        moxtest::WriteAll(path, text);
        return Read(manager, scene, path);
    }
    YMoxNode* Find(const char* name) { return scene->GetRootNode()->FindChild(name, true); }
    YMoxTakeNode* Take(const char* name)
    {
        YMoxNode* node = Find(name);
        return node ? node->GetCurrentTakeNode() : nullptr;
    }
    // A node below parent; SelectWalk then gives the nodes made the take
    // "Walk", which Key keys, one value a frame.
    YMoxNode* AddMarker(YMoxNode* parent, const char* name, bool selected = true)
    {
        YMoxNode* node = manager.CreateNode(name);
        EXPECT_TRUE(node && parent->AddChild(node));
        node->SetSelected(selected);
        return node;
    }
    // Call it after the nodes are made and before Key, since Key writes to the current take node
    // of its node. A failed ASSERT here returns from this helper only; the calling test goes on.
    void SelectWalk() { ASSERT_TRUE(scene->CreateTake("Walk") && scene->SetCurrentTake("Walk")); }
    // The curve is chosen by a pointer to its getter. Values fall on frames 0, 1, 2 and so on at
    // 30 per second: {2.54f, 5.08f} puts 2.54 at time 0 and 5.08 at FrameTime(1).
    static void Key(YMoxNode* node, YFCurve* (YMoxTakeNode::*curve)(), std::initializer_list<float> values)
    {
        YFCurve* target = (node->GetCurrentTakeNode()->*curve)();
        int frame = 0;
        for (float value : values)
            target->KeyAppend(FrameTime(frame++), value);
    }

    // The order of these members matters: path is built from dir and scene from manager, and
    // members are initialised in the order they are declared. Destruction runs backwards, so the
    // folder goes last.
    moxtest::TempDir dir;
    std::string path = dir.File("capture.vpm");
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
};

// --- reading ---------------------------------------------------------------------------

TEST_F(VpmTest, ReadsASegmentAsAMarkerNodeInCentimetresAndDegrees)
{
    // 0.033333 is 1/30 cut to six decimals and gives about 30.0003 frames per second, hence the
    // tolerance on the rate below. Both rows hold the same motion, and the second has other
    // scaling values to show that they do not reach the keys.
    const auto result =
        ReadText(Segment("Hip", "2", "0.033333", "1 2 3 0 0 90 100 100 100\n1 2 3 0 0 90 50 50 50\n"));
    ASSERT_TRUE(result.read) << result.text;
    EXPECT_EQ(result.options->GetFrameCount(), 2);
    EXPECT_NEAR(result.options->GetFrameRate(), 30.0, 0.001);
    YMoxNode* hip = Find("Hip");
    ASSERT_NE(hip, nullptr);
    YMoxNode* parent = hip->GetParent();
    ASSERT_NE(parent, nullptr);
    EXPECT_STREQ(parent->GetNameWithoutPrefix().Buffer(), "VPM:reference");
    EXPECT_NE(parent->GetOptical(), nullptr);
    EXPECT_EQ(parent->GetParent(), scene->GetRootNode());
    ASSERT_NE(hip->GetMarker(), nullptr);
    EXPECT_EQ(static_cast<YMoxMarker*>(hip->GetMarker())->GetMarkerType(), 1);
    // The take is named after the file, current, and spans the frames.
    EXPECT_STREQ(hip->GetCurrentTakeNodeName(), "capture");
    EXPECT_STREQ(scene->GetCurrentTakeName().Buffer(), "capture");
    const YTime period = result.options->GetFramePeriod();
    ASSERT_NE(scene->GetTakeInfo("capture"), nullptr);
    // The take stops at the time of the last frame, not one period after it: two frames stop at 1
    // x period.
    EXPECT_EQ(scene->GetTakeInfo("capture")->mLocalTimeStop, period);
    YMoxTakeNode* take = hip->GetCurrentTakeNode();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(take->GetTranslationX()->KeyGetTime(i), period * i);
        // Inches times 2.54: the row's 1, 2 and 3 become 2.54, 5.08 and 7.62 cm. Rotations are
        // compared exactly because degrees are not converted.
        EXPECT_NEAR(KeyValue(take->GetTranslationX(), i), 2.54, 1e-6);
        EXPECT_NEAR(KeyValue(take->GetTranslationY(), i), 5.08, 1e-6);
        EXPECT_NEAR(KeyValue(take->GetTranslationZ(), i), 7.62, 1e-6);
        EXPECT_EQ(KeyValue(take->GetRotationX(), i), 0.0);
        EXPECT_EQ(KeyValue(take->GetRotationZ(), i), 90.0);
        // The scaling columns are not kept: 1 in both frames.
        EXPECT_EQ(KeyValue(take->GetScalingX(), i), 1.0);
        EXPECT_EQ(KeyValue(take->GetScalingZ(), i), 1.0);
    }
}

TEST_F(VpmTest, HangsTheNodesBelowAnOpticalParentWhenAsked)
{
    // The same kind of file hangs below "VPM:reference" when this option is left alone; only the
    // parent's name tells the two cases apart here.
    moxtest::WriteAll(path, Segment("Hip", "1", "0.04", "1 2 3 0 0 0 100 100 100\n"));
    const auto result = Read(manager, scene, path, [](YStreamOptionsMotion& options) {
        options.SetOption(YStreamOptionsMotion::eImportAsOpticalSegments, 1);
    });
    ASSERT_TRUE(result.read) << result.text;
    ASSERT_NE(Find("Hip"), nullptr);
    EXPECT_STREQ(Find("Hip")->GetParent()->GetNameWithoutPrefix().Buffer(), "VPM:optical");
}

TEST_F(VpmTest, ReportsDuplicateSegmentNamesOnceAndLeavesTheSceneAsItWas)
{
    // Hip appears three times but is listed once, and Knee, which appears once, is not listed. The
    // one callback and the reader's last error carry the same text.
    const auto result = ReadText(Segment("Hip", "1", "0.04", Rows(1)) + Segment("Knee", "1", "0.04", Rows(1)) +
                                 Segment("Hip", "1", "0.04", Rows(1)) + Segment("Hip", "1", "0.04", Rows(1)));
    EXPECT_FALSE(result.read);
    EXPECT_EQ(result.error, YMoxReader::eFileCorrupted);
    const std::string text = "Duplicate names found in capture.vpm:\n    Model::Hip";
    EXPECT_EQ(result.text, text);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Error|" + text + "|Ok"});
    // The first Hip and Knee are valid segments, yet neither they nor their parent may stay in the
    // scene when the read is refused.
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
}

TEST_F(VpmTest, CutsTheDuplicateReportLikeEveryMessage)
{
    // The heading takes 38 characters and the first entry 511 (11 before the name and 500 of
    // name), 549 so far. The second entry with its line break needs 513 more, 1,062 in all, so the
    // cut at 1,023 falls inside the second name and its closing "x" is lost.
    const std::string name(500, 'n');
    const auto result = ReadText(Segment(name, "1", "0.04", Rows(1)) + Segment(name, "1", "0.04", Rows(1)) +
                                 Segment(name + "x", "1", "0.04", Rows(1)) + Segment(name + "x", "1", "0.04", Rows(1)));
    EXPECT_FALSE(result.read);
    EXPECT_EQ(result.text.size(), 1023u);
    EXPECT_EQ(result.text.rfind("Duplicate names found in capture.vpm:\n    Model::" + name + "\n    Model::n", 0), 0u);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], "Error|" + result.text + "|Ok");
}

TEST_F(VpmTest, KeysTheOptionsFramesAndSkipsTheRestOfEachSegment)
{
    moxtest::WriteAll(path, Segment("Hip", "5", "0.04", Rows(5)) + Segment("Knee", "5", "0.04", Rows(5)));
    // The file announces five frames and the options ask for one. Hip's other four rows must be
    // passed over, or the reader would look for Knee's header among them. Knee's key of 2.54 shows
    // that it starts again at its own first row.
    const auto result =
        Read(manager, scene, path, [](YStreamOptionsMotion& options) { options.SetFrameCount(1); });
    ASSERT_TRUE(result.read) << result.text;
    for (const char* name : {"Hip", "Knee"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(Take(name), nullptr);
        EXPECT_EQ(Take(name)->GetTranslationX()->KeyGetCount(), 1);
        EXPECT_NEAR(KeyValue(Take(name)->GetTranslationX(), 0), 2.54, 1e-6);
    }
    // One frame is keyed, so the last frame is frame 0 and the take stops at time 0.
    EXPECT_EQ(scene->GetTakeInfo("capture")->mLocalTimeStop, YTime(0));
}

// A header that does not read ends the segments after the first; as the
// first, it fails the read.
TEST_F(VpmTest, AnUnreadableHeaderEndsTheSegments)
{
    struct Case {
        const char* what;
        const char* frames;
        const char* frameTime;
    };
    const Case cases[] = {
        {"negative frame count", "-1", "0.04"},   {"frame count past int", "99999999999", "0.04"},
        {"frame count no number", "x", "0.04"},   {"zero frame time", "1", "0"},
        {"negative frame time", "1", "-0.5"},     {"infinite frame time", "1", "inf"},
        {"frame time no number", "1", "nan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Each case gets its own manager and scene, so nodes from one case cannot satisfy or
            // upset the next.
            YMoxObjectManager own;
            YMoxScene* later = own.CreateScene();
            moxtest::WriteAll(path, Segment("Hip", "1", "0.04", Rows(1)) + Segment("Knee", c.frames, c.frameTime, Rows(1)) +
                                        Segment("Foot", "1", "0.04", Rows(1)));
            const auto result = Read(own, later, path);
            ASSERT_TRUE(result.read) << result.text;
            // Hip, read before the bad header, is kept. Foot is well formed but comes after it,
            // and the reader does not search on for the next good header.
            EXPECT_NE(later->GetRootNode()->FindChild("Hip", true), nullptr);
            EXPECT_EQ(later->GetRootNode()->FindChild("Knee", true), nullptr);
            EXPECT_EQ(later->GetRootNode()->FindChild("Foot", true), nullptr);
        }
        YMoxObjectManager own;
        YMoxScene* first = own.CreateScene();
        // With the same header in first place there is no earlier segment to keep, so the read
        // fails and leaves the scene empty.
        moxtest::WriteAll(path, Segment("Knee", c.frames, c.frameTime, Rows(1)));
        const auto result = Read(own, first, path);
        EXPECT_FALSE(result.read);
        EXPECT_EQ(result.error, YMoxReader::eFileCorrupted);
        EXPECT_EQ(first->GetRootNode()->GetChildCount(), 0);
    }
}

TEST_F(VpmTest, ASkipStopsBeforeTheNextSegment)
{
    // Knee announces three rows but holds one: the skip must not take
    // Foot's header for rows.
    moxtest::WriteAll(path, Segment("Hip", "1", "0.04", Rows(1)) + Segment("Knee", "3", "0.04", Rows(1)) +
                                Segment("Foot", "1", "0.04", Rows(1)));
    // Hip's header sets one frame for the read, so Knee's single row is enough for its keys. The
    // two further rows it announces are looked for only by the skip, which finds Foot's header
    // instead.
    const auto result = Read(manager, scene, path);
    ASSERT_TRUE(result.read) << result.text;
    for (const char* name : {"Hip", "Knee", "Foot"})
        EXPECT_NE(Find(name), nullptr) << name;
}

TEST_F(VpmTest, ASkipStopsAtTheEndOfTheFile)
{
    // The count is the largest a 32-bit int holds, so the header itself is accepted. One row is
    // read and 2,147,483,646 are left to skip; a loop that counted them all without noticing the
    // end of the file would run into the processor limit.
    moxtest::WriteAll(path, Segment("Hip", "1", "0.04", Rows(1)) + Segment("Knee", "2147483647", "0.04", Rows(1)));
    moxtest::ExpectEndsWithinProcessorSeconds(10, [&] {
        const auto result = Read(manager, scene, path);
        EXPECT_TRUE(result.read) << result.text;
        EXPECT_NE(Find("Knee"), nullptr);
    });
}

// The most key memory the process held at a progress report.
int64_t& KeyMemoryPeak()
{
    // Static for the same reason as Shown(): the progress callback is a plain function. Tests must
    // set it before they read.
    static int64_t peak = 0;
    return peak;
}

void RecordKeyMemory(int, const char*, float)
{
    // Memory is sampled only when progress is reported, so a block taken and released between two
    // reports goes unseen.
    KeyMemoryPeak() = std::max(KeyMemoryPeak(), YFCurve::GetKeyMemory());
}

TEST_F(VpmTest, AnnouncedFramesReserveNoKeysTheFileCannotHold)
{
    // A million frames announced, two rows there: the read fails at the
    // third row without having reserved room for the rest (nine curves of
    // a million keys would be hundreds of megabytes).
    moxtest::WriteAll(path, Segment("Hip", "1000000", "0.04", Rows(2)));
    // The count covers the keys of the whole process, so the test measures growth from this
    // starting point. The peak is set to the same value, or a higher one from an earlier read
    // would be taken for this one's.
    const int64_t before = YFCurve::GetKeyMemory();
    KeyMemoryPeak() = before;
    const auto result = Read(manager, scene, path, [](YStreamOptionsMotion& options) {
        // The announced million has already reached the options before Read starts, so the reader
        // really is asked for that many frames.
        EXPECT_EQ(options.GetFrameCount(), 1000000);
        options.SetProgressCallback(RecordKeyMemory);
    });
    EXPECT_FALSE(result.read);
    EXPECT_EQ(result.error, YMoxReader::eFileCorrupted);
    // The limit is 1,048,576 bytes. Nine curves of a million keys would pass it even at one byte a
    // key, while the two rows present need only a handful of keys.
    EXPECT_LT(KeyMemoryPeak() - before, 1 << 20);
}

// Files nobody here wrote: each fails with "File is corrupted" leaving the
// scene as it was, or reads the nodes it can.
TEST_F(VpmTest, HostileFiles)
{
    const std::string longName(3000, 'n');
    struct Case {
        const char* what;
        std::string text;
        int nodes; // -1: the read fails
    };
    // Some cases turn on small details. 2e38 inches is a valid float, but times 2.54 it is
    // 5.08e38, past the float limit of about 3.4e38. 1e999 stands in a scaling column, which is
    // not kept but must still be a number in range. The binary text is given its length, 15,
    // because it contains zero bytes that would otherwise end it. The carriage return case also
    // has other titles, so two title lines must be there but their words are free.
    const Case cases[] = {
        {"empty file", "", -1},
        {"a word first", "hello\n", -1},
        {"header cut after its name", "Segment:\tHip\n", -1},
        {"no name", "Segment:\nFrames:\t1\nFrame Time:\t0.04\n" + kTitles + Rows(1), -1},
        {"keywords out of order", "Frames:\t1\nSegment:\tHip\nFrame Time:\t0.04\n" + kTitles + Rows(1), -1},
        {"no titles", "Segment:\tHip\nFrames:\t1\nFrame Time:\t0.04\n", -1},
        {"short row", Segment("Hip", "1", "0.04", "1 2 3 0 0 90\n"), -1},
        {"row holding a word", Segment("Hip", "1", "0.04", "1 2 x 0 0 90 100 100 100\n"), -1},
        {"row holding nan", Segment("Hip", "1", "0.04", "1 2 nan 0 0 90 100 100 100\n"), -1},
        {"row holding inf", Segment("Hip", "1", "0.04", "1 2 3 0 inf 90 100 100 100\n"), -1},
        {"row past a key's range", Segment("Hip", "1", "0.04", "2e38 2 3 0 0 90 100 100 100\n"), -1},
        {"scaling past range", Segment("Hip", "1", "0.04", "1 2 3 0 0 90 100 100 1e999\n"), -1},
        {"rows missing", Segment("Hip", "3", "0.04", Rows(1)), -1},
        {"billions of frames announced", Segment("Hip", "2000000000", "0.04", Rows(2)), -1},
        {"binary bytes", std::string("\x00\xff\x01Segment:\x00\n\xfe\n", 15), -1},
        {"later segment cut short", Segment("Hip", "2", "0.04", Rows(2)) + Segment("Knee", "2", "0.04", Rows(1)), 1},
        {"no frames", Segment("Hip", "0", "0.04", ""), 1},
        {"long name", Segment(longName, "1", "0.04", Rows(1)), 1},
        {"carriage returns", "Segment:\tHip\r\nFrames:\t1\r\nFrame Time:\t0.04\r\nX Y Z\r\nI J K\r\n1 2 3 4 5 6 7 8 9\r\n",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YMoxObjectManager own;
        YMoxScene* target = own.CreateScene();
        moxtest::WriteAll(path, c.text);
        const auto result = Read(own, target, path);
        if (c.nodes < 0) {
            EXPECT_FALSE(result.read);
            EXPECT_EQ(result.error, YMoxReader::eFileCorrupted);
            // rfind with position 0 tests for a prefix; the rest of the message differs by case,
            // as it names the line and the reason.
            EXPECT_EQ(result.text.rfind("File is corrupted", 0), 0u) << result.text;
            EXPECT_EQ(target->GetRootNode()->GetChildCount(), 0);
            continue;
        }
        ASSERT_TRUE(result.read) << result.text;
        // The search is not recursive, so the marker parent must hang directly below the root.
        // Counting its children shows that "no frames" still makes a node and that a later segment
        // cut short makes none.
        YMoxNode* parent = target->GetRootNode()->FindChild("VPM:reference", false);
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->GetChildCount(), c.nodes);
    }
}

TEST_F(VpmTest, NamesTheLineAndTheReasonOfAFirstSegmentThatDoesNotRead)
{
    const auto result = ReadText(Segment("Hip", "2", "0.04", Rows(1) + "1 2\n"));
    EXPECT_FALSE(result.read);
    EXPECT_EQ(result.text, "File is corrupted (line 7: expected 9 numbers)");
}

TEST_F(VpmTest, ReportsMisuseWithItsCodes)
{
    // One reader goes through its states in order: never opened, a failed Open, open with the
    // wrong kind of options, closed, and closed again. Each step relies on the state the one
    // before left, so they cannot be reordered freely.
    YMoxReaderVpm reader(&manager);
    EXPECT_FALSE(reader.Read(scene, nullptr));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
    EXPECT_EQ(reader.GetReadOptions(false), nullptr);
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
    EXPECT_FALSE(reader.Open(dir.File("missing.vpm").c_str()));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
    moxtest::WriteAll(path, Segment("Hip", "1", "0.04", Rows(1)));
    ASSERT_TRUE(reader.Open(path.c_str()));
    // Options of the base class are refused with a code, so the reader checks the kind it is given
    // before using it as motion options.
    YStreamOptions other;
    EXPECT_FALSE(reader.Read(scene, &other));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eOptionsNotSet);
    EXPECT_TRUE(reader.Close());
    // Nothing is open any more, so the second Close reports failure.
    EXPECT_FALSE(reader.Close());

    YMoxWriterVpm writer(&manager);
    EXPECT_FALSE(writer.Write(scene, nullptr));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
    const std::string missing = dir.File("no/such/folder/capture.vpm");
    // The folder does not exist, and this shows already at Open and not first at Write.
    EXPECT_FALSE(writer.Open(missing.c_str()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
    EXPECT_EQ(std::string(writer.GetLastErrorString()), "Cannot open file \"" + missing + "\" for writing.");
    EXPECT_FALSE(writer.Close());
}

// Null names, scenes and parents fail with a code instead of being used.
TEST_F(VpmTest, RefusesNullHandles)
{
    YMoxReaderVpm reader(&manager);
    EXPECT_FALSE(reader.Open(nullptr));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
    moxtest::WriteAll(path, Segment("Hip", "1", "0.04", Rows(1)));
    ASSERT_TRUE(reader.Open(path.c_str()));
    std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
    EXPECT_FALSE(reader.Read(nullptr, options.get()));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eUnidentifiedError);
    // ReadSegment can be called directly, past the checks in Read, so it has to refuse a null
    // parent by itself. The file is still open from above, which leaves the null as the reason for
    // the refusal.
    EXPECT_FALSE(reader.ReadSegment(nullptr, "capture", *options, true));
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);

    YMoxWriterVpm writer(&manager);
    // The cast gives both list entries the type const char*; a bare nullptr beside "" would leave
    // the loop without a single element type. Null and empty names give the same message, with
    // nothing between the quotes.
    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        EXPECT_FALSE(writer.Open(name));
        EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
        EXPECT_STREQ(writer.GetLastErrorString(), "Cannot open file \"\" for writing.");
    }
    moxtest::WriteAll(path, "previous");
    ASSERT_TRUE(writer.Open(path.c_str()));
    EXPECT_FALSE(writer.Write(nullptr, options.get()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eUnidentifiedError);
    // Close succeeds although nothing was written, and the old content is still there, so neither
    // Open nor Close may empty the target file.
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(moxtest::ReadAll(path), "previous");
}

TEST_F(VpmTest, TheFrontEndsMakeTheReaderAndWriterOfTheirIds)
{
    ASSERT_NE(GetReaderFormatMaker(eReaderVpm), nullptr);
    ASSERT_NE(GetWriterFormatMaker(eWriterVpm), nullptr);
    std::unique_ptr<YMoxReader> reader = GetReaderFormatMaker(eReaderVpm)(&manager);
    std::unique_ptr<YMoxWriter> writer = GetWriterFormatMaker(eWriterVpm)(&manager);
    // The makers return base class pointers, so the cast is what proves that each id leads to the
    // VPM class.
    EXPECT_NE(dynamic_cast<YMoxReaderVpm*>(reader.get()), nullptr);
    EXPECT_NE(dynamic_cast<YMoxWriterVpm*>(writer.get()), nullptr);
}

// --- writing ---------------------------------------------------------------------------

TEST_F(VpmTest, WritesOneNodeAsHandCheckedText)
{
    // The "Actor:" prefix is not written; the segment is called Hip. Translation Y, rotation X and
    // Y and the scaling get no keys, so their columns show what the writer puts for curves without
    // any.
    YMoxNode* hip = AddMarker(scene->GetRootNode(), "Actor:Hip");
    SelectWalk();
    Key(hip, &YMoxTakeNode::GetTranslationX, {2.54f, 5.08f, 7.62f});
    Key(hip, &YMoxTakeNode::GetTranslationZ, {-25.4f, -25.4f, -25.4f});
    Key(hip, &YMoxTakeNode::GetRotationZ, {0.0f, 45.0f, 90.0f});
    const auto result = Write(manager, scene, path, 3);
    ASSERT_TRUE(result.written) << result.text;
    // One frame at 30 per second is 0.0333333 s as %g prints it; 2.54 cm
    // is an inch; scaling 1 is 100 percent.
    EXPECT_EQ(moxtest::ReadAll(path), "Segment:\tHip\n"
                                      "Frames:\t3\n"
                                      "Frame Time:\t0.0333333\n"
                                      "XTRAN\tYTRAN\tZTRAN\tXROT\tYROT\tZROT\tXSCALE\tYSCALE\tZSCALE\n"
                                      "INCHES\tINCHES\tINCHES\tDEGREES\tDEGREES\tDEGREES\tPERCENT\tPERCENT\tPERCENT\n"
                                      "1\t0\t-10\t0\t0\t0\t100\t100\t100\n"
                                      "2\t0\t-10\t0\t0\t45\t100\t100\t100\n"
                                      "3\t0\t-10\t0\t0\t90\t100\t100\t100\n");
}

TEST_F(VpmTest, WritesAndReadsNumbersInTheCLocaleWhateverTheProcessLocale)
{
    // A destructor puts the locale back on every way out, including the skip and a failed ASSERT,
    // so later tests do not run with decimal commas.
    struct CLocaleAtEnd {
        ~CLocaleAtEnd() { std::setlocale(LC_ALL, "C"); }
    } restore;
    // Systems spell the same locale in two ways; the second is tried only when the first is not
    // installed.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no comma-decimal locale (de_DE) installed";
    YMoxNode* hip = AddMarker(scene->GetRootNode(), "Hip");
    SelectWalk();
    // 3.81 cm is 1.5 inches, a value that needs its decimal point: in this locale a plain printf
    // would give "1,5".
    Key(hip, &YMoxTakeNode::GetTranslationX, {3.81f, 3.81f});
    ASSERT_TRUE(Write(manager, scene, path, 2).written);
    const std::string text = moxtest::ReadAll(path);
    EXPECT_NE(text.find("Frame Time:\t0.0333333\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n1.5\t0\t0\t"), std::string::npos) << text;
    YMoxObjectManager other;
    YMoxScene* read = other.CreateScene();
    // The locale is still the German one here, so the reader is tested too. A parser that followed
    // the locale would stop at the point and take 1.5 as 1.
    const auto result = Read(other, read, path);
    ASSERT_TRUE(result.read) << result.text;
    // The file holds only 0.0333333, yet the period must equal a thirtieth of a second exactly, so
    // the reader has to undo the rounding of the text.
    EXPECT_EQ(result.options->GetFramePeriod(), FrameTime(1));
    YMoxNode* back = read->GetRootNode()->FindChild("Hip", true);
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(KeyValue(back->GetCurrentTakeNode()->GetTranslationX(), 0), 3.81, 1e-5);
}

TEST_F(VpmTest, MeasuresASingleSelectedNodeFromItsParent)
{
    // Hip, the only node selected, below an Actor 254 cm along X: measured
    // from its parent it keeps its own motion; from the scene's root the
    // Actor's 100 inches come with it.
    YMoxNode* actor = AddMarker(scene->GetRootNode(), "Actor", false);
    actor->SetLclTranslation(YVector4(254.0, 0.0, 0.0, 0.0));
    YMoxNode* hip = AddMarker(actor, "Hip");
    SelectWalk();
    Key(hip, &YMoxTakeNode::GetTranslationY, {2.54f, 5.08f});
    struct Case {
        int global;
        const char* rows;
    };
    const Case cases[] = {
        {0, "0\t1\t0\t0\t0\t0\t100\t100\t100\n0\t2\t0\t0\t0\t0\t100\t100\t100\n"},
        {1, "100\t1\t0\t0\t0\t0\t100\t100\t100\n100\t2\t0\t0\t0\t0\t100\t100\t100\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.global);
        const auto result = Write(manager, scene, path, 2, [&](YStreamOptionsMotion& options) {
            options.SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, c.global);
        });
        ASSERT_TRUE(result.written) << result.text;
        const std::string text = moxtest::ReadAll(path);
        // Only the end of the file is compared, which leaves out the header, the same in both
        // cases. Each case overwrites the file of the one before.
        EXPECT_EQ(text.substr(text.size() - std::string(c.rows).size()), c.rows) << text;
    }
}

TEST_F(VpmTest, WritesNoSegmentsWithoutSelectedNodesHoweverManyFrames)
{
    AddMarker(scene->GetRootNode(), "Hip", false);
    moxtest::ExpectEndsWithinProcessorSeconds(10, [&] {
        // No node is selected, so a save that still walked through two billion frames would run
        // into the processor limit. It counts as a success and leaves an empty file.
        const auto result = Write(manager, scene, path, 2000000000);
        EXPECT_TRUE(result.written) << result.text;
        EXPECT_EQ(moxtest::ReadAll(path), "");
    });
}

TEST_F(VpmTest, SegmentNamesAreOneWord)
{
    struct Case {
        const char* name;
        const char* written;
    };
    // The part after the last colon is kept and each blank character becomes its own underscore,
    // so "\r\n" turns into two. An empty result becomes "_", because the reader refuses a segment
    // without a name.
    const Case cases[] = {
        {"Hip", "Hip"},         {"Actor:Left Arm", "Left_Arm"}, {"Left\tLeg", "Left_Leg"},
        {"a\r\nb", "a__b"},     {"", "_"},                      {"Actor:", "_"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(YMoxWriterVpm::SegmentName(GetNameAfterLastColon(c.name)).Buffer(), c.written) << c.name;
    }
}

TEST_F(VpmTest, NamesWithBlanksComeBackAsTwoMarkers)
{
    // Written as they are, both names would end at the blank and read back as "Left", and the
    // reader refuses files with duplicate names.
    YMoxNode* arm = AddMarker(scene->GetRootNode(), "Left Arm");
    YMoxNode* leg = AddMarker(scene->GetRootNode(), "Left\tLeg");
    SelectWalk();
    Key(arm, &YMoxTakeNode::GetTranslationX, {1.0f});
    Key(leg, &YMoxTakeNode::GetTranslationX, {2.0f});
    ASSERT_TRUE(Write(manager, scene, path, 1).written);
    const std::string text = moxtest::ReadAll(path);
    EXPECT_NE(text.find("Segment:\tLeft_Arm\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Segment:\tLeft_Leg\n"), std::string::npos) << text;
    YMoxObjectManager other;
    YMoxScene* read = other.CreateScene();
    const auto result = Read(other, read, path);
    ASSERT_TRUE(result.read) << result.text;
    EXPECT_NE(read->GetRootNode()->FindChild("Left_Arm", true), nullptr);
    EXPECT_NE(read->GetRootNode()->FindChild("Left_Leg", true), nullptr);
}

// What a VPM round trip keeps of a marker capture: every position and
// rotation to six significant digits (of inches and degrees), occluded
// frames included, as the file has no occlusion; the names as one word.
moxtest::MarkerCompareSettings VpmRoundTrip(double frameRate)
{
    moxtest::MarkerCompareSettings settings;
    settings.frameRate = frameRate;
    // Six digits of a position below 1,000 inches are off by at most 0.0005 inch, about 0.0013 cm,
    // which is inside this tolerance. Six digits of an angle below 1,000 degrees are off by at
    // most 0.0005, inside the next one.
    settings.translationTolerance = 5e-3;
    settings.rotationTolerance = 1e-3;
    settings.compareRotation = true;
    settings.compareOcclusion = false;
    settings.compareOccludedPositions = true;
    return settings;
}

TEST_F(VpmTest, RoundTripKeepsTheMotionOfEveryMarker)
{
    // Forty markers over 1,000 frames at 120 per second, written from the
    // scene's root.
    moxsamples::MarkerCaptureSettings capture;
    capture.rotations = true;
    // Building the capture fills the scene with the markers, so it has to come before Write.
    const moxsamples::MarkerCapture written(manager, *scene, capture);
    const auto result = Write(manager, scene, path, capture.frameCount, [&](YStreamOptionsMotion& options) {
        // Write has already set 30 frames per second; this replaces it with the capture's own rate
        // before the save.
        EXPECT_TRUE(options.SetTimeMode(0, capture.frameRate));
    });
    ASSERT_TRUE(result.written) << result.text;
    YMoxObjectManager other;
    YMoxScene* read = other.CreateScene();
    const auto back = Read(other, read, path);
    ASSERT_TRUE(back.read) << back.text;
    EXPECT_EQ(back.options->GetFrameCount(), capture.frameCount);
    EXPECT_EQ(back.options->GetFramePeriod(), written.GetFramePeriod());
    EXPECT_EQ(moxtest::FindMarkerNodes(*read).size(), 40u);
    // CompareMarkers returns the differences as text, so an empty list means a match and a failure
    // prints what differs.
    EXPECT_EQ(moxtest::CompareMarkers(*scene, *read, VpmRoundTrip(capture.frameRate)), std::vector<std::string>());
}

TEST_F(VpmTest, RoundTripMeasuresMarkersBelowATurnedParentInTheScenesFrame)
{
    constexpr int kFrames = 40;
    YMoxNode* actor = AddMarker(scene->GetRootNode(), "Actor", false);
    // The Actor is moved and turned but not selected, so it gets no segment. Its offset and its 30
    // degrees must then be part of each marker's written rows, or the markers would come back out
    // of place.
    actor->SetLclTranslation(YVector4(10.0, 90.0, -30.0, 0.0));
    actor->SetLclRotation(YVector4(0.0, 30.0, 0.0, 0.0));
    std::vector<YMoxNode*> markers;
    for (const char* name : {"Head", "Hip", "RightFoot"})
        markers.push_back(AddMarker(actor, name));
    SelectWalk();
    for (int m = 0; m < 3; ++m) {
        YMoxTakeNode* take = markers[static_cast<size_t>(m)]->GetCurrentTakeNode();
        for (int f = 0; f < kFrames; ++f) {
            // The marker's number shifts the phase, and it sets the offsets below too, so no two
            // markers move alike and a mix-up between them shows as a difference.
            const float s = static_cast<float>(std::sin(0.15 * f + m));
            take->GetTranslationX()->KeyAppend(FrameTime(f), 12.5f * m + 3.0f * s);
            take->GetTranslationY()->KeyAppend(FrameTime(f), 100.0f - 20.0f * m + s);
            take->GetTranslationZ()->KeyAppend(FrameTime(f), -7.25f * s);
            take->GetRotationX()->KeyAppend(FrameTime(f), 40.0f * s);
            take->GetRotationY()->KeyAppend(FrameTime(f), 10.0f * m - 5.0f * s);
            take->GetRotationZ()->KeyAppend(FrameTime(f), 60.0f * s + 15.0f);
        }
    }
    const auto written = Write(manager, scene, path, kFrames);
    ASSERT_TRUE(written.written) << written.text;
    YMoxObjectManager other;
    YMoxScene* read = other.CreateScene();
    const auto result = Read(other, read, path);
    ASSERT_TRUE(result.read) << result.text;
    moxtest::MarkerCompareSettings settings = VpmRoundTrip(30.0);
    // Frames count from 0, so the last of 40 is 39.
    settings.lastFrame = kFrames - 1;
    // The three markers are passed as a list, not the whole scene, because the Actor above them
    // has no counterpart in the file.
    EXPECT_EQ(moxtest::CompareMarkers(markers, moxtest::FindMarkerNodes(*read), settings), std::vector<std::string>());
}

// Each failure of Write: its code and text, the previous file kept as it
// was, no temporary file left beside it.
TEST_F(VpmTest, AFailedWriteKeepsThePreviousFile)
{
    for (const char* name : {"Hip", "Knee", "Foot"})
        AddMarker(scene->GetRootNode(), name);
    // The cap makes the huge table fail alike on every machine, whatever its memory and however
    // freely it hands out address space.
    moxtest::AddressSpaceLimit cap(moxtest::kTwoGiB);
    struct Case {
        const char* what;
        bool withOptions;
        int frames; // with three nodes
        int code;
        const char* text;
        bool shown;
    };
    const Case cases[] = {
        {"no options", false, 2, YMoxWriter::eOptionsNotSet, "Stream options not set", false},
        // 3 x 1,431,655,766 samples wrap to 2 in 32 bits; in 64 they are
        // 275 GB, which no memory here holds.
        {"a table past memory", true, 1431655766, YMoxWriter::eUnidentifiedError,
         "Not enough memory to allocate animation buffer.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shown().clear();
        moxtest::WriteAll(path, "previous");
        const auto result = Write(manager, scene, path, c.frames, [](YStreamOptionsMotion&) {}, c.withOptions);
        EXPECT_FALSE(result.written);
        EXPECT_EQ(result.error, c.code);
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(moxtest::ReadAll(path), "previous");
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"capture.vpm"});
        // Without options Write has no callback to call, so the first case is reported through the
        // code and text only.
        if (c.shown)
            EXPECT_EQ(Shown(), std::vector<std::string>{std::string("Error|") + c.text + "|OK"});
        else
            EXPECT_TRUE(Shown().empty());
    }
}

TEST_F(VpmTest, AFullDiskFailsAndKeepsThePreviousFile)
{
    YMoxNode* hip = AddMarker(scene->GetRootNode(), "Hip");
    SelectWalk();
    Key(hip, &YMoxTakeNode::GetTranslationX, {1.0f, 2.0f});
    moxtest::WriteAll(path, "previous");
    YMoxWriterVpm writer(&manager);
    std::unique_ptr<YStreamOptions> made = writer.CreateOptions();
    auto* options = static_cast<YStreamOptionsMotion*>(made.get());
    // A row has nine values and nine separators and takes at least 24 bytes, as the three scalings
    // are "100". 20,000 rows are thus at least 480,000 bytes, well past the limit of 65,536 set
    // below.
    options->SetFrameCount(20000);
    ASSERT_TRUE(writer.Open(path.c_str()));
    bool written = true;
    {
        // The limit holds only inside this block, which is why the test drives the writer itself
        // instead of calling the Write helper. It is lifted before Close and before the test reads
        // the files or prints anything.
        FileSizeLimit limit(64 * 1024);
        written = writer.Write(scene, options);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eOutOfDiskSpace);
    // Close after the failed save succeeds, but must neither put the partial text in place of the
    // old file nor leave it in the folder.
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(moxtest::ReadAll(path), "previous");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"capture.vpm"});
}

} // namespace
