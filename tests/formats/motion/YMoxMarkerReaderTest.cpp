// The marker reader over a scripted marker file: the nodes, keys and take
// it builds, its options, names made unique, the checks on what a file
// announces, and failures that leave nothing in the scene.
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation/YFCurve.h"
#include "animation/YFCurveKey.h"
#include "animation/YFCurveSettings.h"
#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YStreamOptionsGeometry.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/MarkerReaderTestSupport.h"
#include "formats/motion/YMarkerNodes.h"
#include "formats/motion/YMoxMarkerReader.h"
#include "formats/motion/YMoxReaderC3d.h"
#include "formats/motion/YMoxReaderMcd.h"
#include "formats/motion/YMoxReaderTrc.h"
#include "kernel/YAllocationGuard.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YTakeInfo.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/node/YMoxNode.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

// What the fake file serves and what it was asked.
struct Script {
    // The defaults describe a file that opens and reads without error but announces no markers and
    // no frames, so a test sets only what it is about.
    bool opens = true;
    bool headerReads = true;
    int markers = 0;
    YTime start{0};
    // What the header announces, kept apart from rows so that the two can disagree, as in a file
    // that ends early.
    int frames = 0;
    double rate = 30.0;
    double scale = 1.0;
    bool namesRead = true;
    // May hold fewer names than markers. The slots beyond its end keep whatever the reader put
    // there.
    std::vector<std::string> names;
    std::vector<YMarkerFrame> rows;
    // Rows count from 0, so the -1 of these two never matches a row and switches them off.
    int failRow = -1;  // the row whose read fails; rows past the script fail too
    int throwRow = -1; // the row whose read runs out of memory
    bool endReads = true;
    // Asked:
    int nameCalls = 0;
    // Counts the rows served without error. A new header read does not reset it, unlike the file's
    // own position.
    int rowsRead = 0;
    bool zeroIsOccluded = false;
    bool actorPrefix = false;
};

// A marker file that serves a script: the reader's only view of a file.
class FakeMarkerFile : public YMarkerFile {
public:
    // Holds the script by reference: it must outlive the reader, a test can change it after
    // building the reader, and what was asked is still there once the file is gone.
    explicit FakeMarkerFile(Script& script) : mScript(script) {}
    int Open(const char*, const char*) override { return 0; }
    int Close() override { return 0; }
    void Abandon() override {}
    // Goes back to row 0, so frames read after a second header read start at the first row again.
    // The values are filled in even when the read is refused, so the result alone tells the caller
    // not to use them.
    bool ReadHeader(int& markerCount, YTime& start, int& frameCount, double& rate, double& scale) override
    {
        markerCount = mScript.markers;
        start = mScript.start;
        frameCount = mScript.frames;
        rate = mScript.rate;
        scale = mScript.scale;
        mRow = 0;
        return mScript.headerReads;
    }
    // The caller sizes the vector, and the shorter of the two lists bounds the copy. The call is
    // counted before the result is known, so a refused read counts as asked too.
    bool ReadMarkerNames(std::vector<YString>& names, bool actorPrefix) override
    {
        ++mScript.nameCalls;
        mScript.actorPrefix = actorPrefix;
        for (size_t i = 0; i < names.size() && i < mScript.names.size(); ++i)
            names[i] = mScript.names[i].c_str();
        return mScript.namesRead;
    }
    // Appends its points to frame, so the caller has to pass it in empty. The time and the number
    // move on by one frame on success and stay as they were on failure.
    bool ReadFrame(YMarkerFrame& frame, int, YTime& time, int& number, YTime period, bool zeroIsOccluded) override
    {
        mScript.zeroIsOccluded = zeroIsOccluded;
        // Thrown before anything changes, so the frame and the counters are those of the rows
        // already served.
        if (mRow == mScript.throwRow)
            throw std::bad_alloc();
        if (mRow == mScript.failRow || mRow >= static_cast<int>(mScript.rows.size()))
            return false;
        // Taken by value: marking a point as occluded below must not change the script, which may
        // be served again.
        for (YVector4 point : mScript.rows[static_cast<size_t>(mRow)]) {
            // The fourth component is the occlusion flag, 0 for a valid point and 1 for an
            // occluded one. An exact 0 0 0 is marked here, in the file, and the reader merely
            // passes the option on.
            if (zeroIsOccluded && point.x == 0.0 && point.y == 0.0 && point.z == 0.0)
                point.w = 1.0;
            frame.push_back(point);
        }
        ++mRow;
        ++mScript.rowsRead;
        time = time + period;
        ++number;
        return true;
    }
    bool ReadEnd() override { return mScript.endReads; }
    // The writing half of the interface refuses everything, since these tests just read.
    bool WriteHeader(int, YTime, int, double, double) override { return false; }
    bool WriteMarkerNames(const std::vector<YString>&) override { return false; }
    bool WriteFrame(const YVector4*, int, YTime, int) override { return false; }
    bool WriteEnd() override { return false; }
    const YString& GetMessage() const override { return mMessage; }

private:
    Script& mScript;
    YString mMessage;
    int mRow = 0;
};

// A null pointer stands for a file that cannot be opened; the reader turns it into eFileNotOpened.
YMarkerFilePtr OpenFake(Script& script)
{
    return script.opens ? YMarkerFilePtr(new FakeMarkerFile(script)) : nullptr;
}

// The MCD reader (or AOA, with flag 0) over the fake file.
class FakeMcdReader : public YMoxReaderMcd {
public:
    FakeMcdReader(YMoxObjectManager* manager, Script& script, int flag = 1)
        : YMoxReaderMcd(manager, flag), mScript(script)
    {
    }

protected:
    // Ignores the path. The file on disk still matters to the reader for its size and its name,
    // while all the content comes from the script.
    YMarkerFilePtr OpenMarkerFile(const char*) override { return OpenFake(mScript); }

private:
    Script& mScript;
};

// The TRC reader over the fake file (its time-code file is real).
class FakeTrcReader : public YMoxReaderTrc {
public:
    FakeTrcReader(YMoxObjectManager* manager, Script& script) : YMoxReaderTrc(manager), mScript(script) {}

protected:
    YMarkerFilePtr OpenMarkerFile(const char*) override { return OpenFake(mScript); }

private:
    Script& mScript;
};

// What the options' callbacks were called with.
struct Shown {
    // Null titles and texts are stored as empty strings, so comparing them needs no null check.
    std::string title;
    std::string text;
    std::string buttons;
    int defaultAnswer = -1;
};
std::vector<Shown> gShown;
// Any other value is returned as the number of the button pressed: 1 for the first, 2 for the
// second.
int gAnswer = 0; // 0: the default answer

int Record(const char* title, const char* text, const char* b1, const char* b2, const char* b3, int defaultAnswer)
{
    std::string buttons;
    // A missing button is written as "-" and each one ends in "|", so a box with a single Ok
    // button reads "Ok|-|-|".
    for (const char* b : {b1, b2, b3})
        buttons += std::string(b ? b : "-") + "|";
    gShown.push_back({title ? title : "", text ? text : "", buttons, defaultAnswer});
    return gAnswer ? gAnswer : defaultAnswer;
}

std::vector<std::string> gProgress;
void RecordProgress(int, const char* text, float percentage)
{
    // The cast drops the fraction, so tests compare whole percentages.
    gProgress.push_back(std::string(text ? text : "") + " " + std::to_string(static_cast<int>(percentage)));
}

// 30 frames per second, the fake's default rate.
constexpr int64_t kPeriod = YTime::kTicksPerSecond / 30;

YMarkerFrame Row(std::initializer_list<YVector4> points) { return YMarkerFrame(points); }
// The last component is the occlusion flag, so Valid(0, 0, 0) is a visible point at the origin,
// while Occluded() has the same coordinates with the flag set.
YVector4 Valid(double x, double y, double z) { return YVector4(x, y, z, 0.0); }
YVector4 Occluded() { return YVector4(0.0, 0.0, 0.0, 1.0); }

// Gives each test an empty scene, a placeholder file on disk and cleared records of the callbacks.
// The helpers go through the same steps as a caller: open, get the options from the header, adjust
// them, read.
class MarkerReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With the reducer on, curves that do not change lose keys, and the tests that expect one
        // key per frame would fail. The setting outlives the fixture, so TearDown has to put it
        // back.
        SetImportConstantKeyReducer(false);
        gShown.clear();
        gProgress.clear();
        gAnswer = 0;
        // The reader bounds what a header announces by the file's size.
        path = dir.File("capture.mcd");
        // The 4096 bytes are a limit some tests rely on: a header announcing 4097 markers is
        // refused because of it. The blanks themselves are never parsed, as the fake serves the
        // content.
        moxtest::WriteAll(path, std::string(4096, ' '));
    }
    void TearDown() override { SetImportConstantKeyReducer(true); }

    // Options as GetReadOptions gives them (callbacks recorded), or null.
    std::unique_ptr<YStreamOptionsMotion> OptionsOf(YMoxMarkerReader& reader)
    {
        // Null when no file is open or the header is refused; the reader then holds the error.
        std::unique_ptr<YStreamOptions> options = reader.GetReadOptions(false);
        if (!options)
            return nullptr;
        // The cast is not checked: it relies on marker readers handing out motion options.
        // Ownership passes straight from release() to the new pointer, so nothing leaks between
        // the two.
        auto motion = std::unique_ptr<YStreamOptionsMotion>(static_cast<YStreamOptionsMotion*>(options.release()));
        motion->SetMessageCallback(&Record);
        motion->SetErrorCallback(&Record);
        motion->SetProgressCallback(&RecordProgress);
        return motion;
    }
    // Opens the reader on path and reads with the options of the file
    // (changed by adjust first); the read's result.
    template <class Adjust>
    bool ReadWith(YMoxMarkerReader& reader, Adjust adjust)
    {
        // A failed open, missing options and a failed read all give false here. Tests that must
        // tell them apart call the steps themselves.
        if (!reader.Open(path.c_str()))
            return false;
        std::unique_ptr<YStreamOptionsMotion> options = OptionsOf(reader);
        if (!options)
            return false;
        // Runs after the header's values and the format's defaults are in place, so what the test
        // sets wins over them.
        adjust(*options);
        return reader.Read(scene, options.get());
    }
    bool ReadMcd(Script& s)
    {
        FakeMcdReader reader(&manager, s);
        const bool read = ReadWith(reader, [](YStreamOptionsMotion&) {});
        // The error is copied out because the reader, which owns the text, is destroyed when this
        // function returns.
        errorId = reader.GetLastErrorID();
        errorText = reader.GetLastErrorString();
        return read;
    }
    // Markers hang below a parent node, not directly below the root, so the search has to go
    // deeper than the root's children.
    YMoxNode* Find(const char* name) { return scene->GetRootNode()->FindChild(name, true); }
    // The curve is picked by a pointer to the getter, for example &YMoxTakeNode::GetOcclusion. It
    // comes from the node's current take, so a read that did not make its take current would show
    // up as a null or wrong curve.
    YFCurve* Curve(const char* node, YFCurve* (YMoxTakeNode::*curve)())
    {
        YMoxNode* found = Find(node);
        YMoxTakeNode* take = found ? found->GetCurrentTakeNode() : nullptr;
        return take ? (take->*curve)() : nullptr;
    }
    // One group per frame, written as x,y,z,occlusion and closed by a semicolon: a valid point at
    // 1 2 3 gives "1,2,3,0;".
    std::string Keys(const char* node) { return markerreadertest::MarkerKeys(scene, node); }
    // Nodes left in the manager and under the scene's root.
    int NodesLeft() const { return manager.GetNodeCount(); }

    moxtest::TempDir dir;
    std::string path;
    // Has to stay above scene, whose initializer calls it: members are initialized in the order
    // they are declared.
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    int errorId = -1;
    std::string errorText;
};

// Two markers, three frames; marker 2 is 0 0 0 in frame 2.
Script TwoMarkers()
{
    Script s;
    s.markers = 2;
    s.frames = 3;
    s.names = {"Marker1", "Marker2"};
    // The second marker's point is Valid, not Occluded(), so its flag is 0 in the script. Whether
    // it counts as occluded depends on the option passed to ReadFrame.
    s.rows = {Row({Valid(1, 2, 3), Valid(4, 5, 6)}), Row({Valid(1, 2, 4), Valid(0, 0, 0)}),
              Row({Valid(1, 2, 5), Valid(7, 8, 9)})};
    return s;
}

TEST_F(MarkerReaderTest, BuildsMarkersUnderTheOpticalParentWithTheMcdDefaults)
{
    Script s = TwoMarkers();
    const int nodesBefore = NodesLeft();
    ASSERT_TRUE(ReadMcd(s)) << errorText;
    YMoxNode* parent = Find("MCD:optical");
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->GetParent(), scene->GetRootNode());
    ASSERT_EQ(parent->GetChildCount(), 2);
    EXPECT_STREQ(parent->GetChild(0)->GetNameWithoutPrefix().Buffer(), "Marker1");
    EXPECT_STREQ(parent->GetChild(1)->GetNameWithoutPrefix().Buffer(), "Marker2");
    EXPECT_EQ(parent->GetNodeAttribute()->GetAttributeType(), eMoxAttributeOptical);
    for (int i = 0; i < 2; ++i) {
        YMoxNodeAttribute* attribute = parent->GetChild(i)->GetNodeAttribute();
        ASSERT_NE(attribute, nullptr);
        EXPECT_EQ(attribute->GetAttributeType(), eMoxAttributeMarker);
        EXPECT_EQ(attribute->GetMarkerType(), markernodes::kOpticalMarkerType);
    }
    // The three new nodes are the parent and its two markers.
    EXPECT_EQ(NodesLeft(), nodesBefore + 3);
    EXPECT_TRUE(s.zeroIsOccluded);
    // Frame 2 of marker 2 is occluded and keeps frame 1's position.
    EXPECT_EQ(Keys("Marker1"), "1,2,3,0;1,2,4,0;1,2,5,0;");
    // The point 0 0 0 is flagged by the file, then the carry replaces its coordinates with 4 5 6
    // from the frame before. The flag stays, which gives "4,5,6,1".
    EXPECT_EQ(Keys("Marker2"), "4,5,6,0;4,5,6,1;7,8,9,0;");
}

TEST_F(MarkerReaderTest, KeysAtFrameTimesWithCubicPositionsAndConstantOcclusion)
{
    Script s = TwoMarkers();
    // A start other than zero shows that the keys are placed from the header's start: three frames
    // from period 5 lie at periods 5, 6 and 7.
    s.start = YTime(5 * kPeriod);
    ASSERT_TRUE(ReadMcd(s)) << errorText;
    YFCurve* x = Curve("Marker1", &YMoxTakeNode::GetTranslationX);
    YFCurve* occlusion = Curve("Marker1", &YMoxTakeNode::GetOcclusion);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(occlusion, nullptr);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(x->KeyGetTime(k).Get(), (5 + k) * kPeriod);
        EXPECT_EQ(x->KeyGetInterpolation(k), static_cast<uint32_t>(YFCurveKey::eInterpolationCubic));
        // Occlusion is either 0 or 1, so its keys must hold their value until the next one. A
        // cubic curve would pass through values in between.
        EXPECT_EQ(occlusion->KeyGetInterpolation(k), static_cast<uint32_t>(YFCurveKey::eInterpolationConstant));
    }
    // The take is named after the file, current, and spans the frames.
    YMoxNode* marker = Find("Marker1");
    EXPECT_STREQ(marker->GetCurrentTakeNodeName(), "capture");
    EXPECT_STREQ(scene->GetCurrentTakeName().Buffer(), "capture");
    YTakeInfo* info = scene->GetTakeInfo("capture");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mLocalTimeStart.Get(), 5 * kPeriod);
    // The take stops at the time of its last frame, not one period after it: 5 + 3 - 1 = 7.
    EXPECT_EQ(info->mLocalTimeStop.Get(), 7 * kPeriod);
    EXPECT_EQ(info->mReferenceTimeStop.Get(), 7 * kPeriod);
    // The progress of both halves.
    ASSERT_FALSE(gProgress.empty());
    EXPECT_EQ(gProgress.front(), "Reading animation frames 0");
    EXPECT_EQ(gProgress.back(), "Loading animation frames in nodes 75");
}

TEST_F(MarkerReaderTest, AoaFlagNamesTheParentAoa)
{
    Script s = TwoMarkers();
    FakeMcdReader reader(&manager, s, 0);
    ASSERT_TRUE(ReadWith(reader, [](YStreamOptionsMotion&) {}));
    EXPECT_NE(Find("AOA:optical"), nullptr);
    EXPECT_EQ(Find("MCD:optical"), nullptr);
}

TEST_F(MarkerReaderTest, ReferenceParentAndNoCarryWithoutTheOptions)
{
    Script s = TwoMarkers();
    // Flagged in the script itself, so the point is occluded although the option for exact zeros
    // is turned off below. With the carry off as well, it keeps its own 0 0 0.
    s.rows[1][1] = Occluded();
    FakeMcdReader reader(&manager, s);
    ASSERT_TRUE(ReadWith(reader, [](YStreamOptionsMotion& o) {
        o.SetOption(YStreamOptionsMotion::eImportAsOpticalSegments, 0);
        o.SetOption(YStreamOptionsMotion::eImportExactZeroAsOccluded, 0);
        o.SetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition, 0);
    }));
    EXPECT_NE(Find("MCD:reference"), nullptr);
    EXPECT_FALSE(s.zeroIsOccluded);
    EXPECT_EQ(Keys("Marker2"), "4,5,6,0;0,0,0,1;7,8,9,0;");
}

TEST_F(MarkerReaderTest, OccludedRunCarriesTheLastValidPositionScaled)
{
    Script s;
    s.markers = 1;
    s.frames = 4;
    // The scale must be applied once to a carried position too. 10 20 30 becomes 1 2 3 and stays
    // so through both occluded frames; scaling it again at each carry would give 0.1 0.2 0.3 in
    // the second frame.
    s.scale = 0.1;
    s.names = {"Knee"};
    s.rows = {Row({Valid(10, 20, 30)}), Row({Occluded()}), Row({Occluded()}), Row({Valid(40, 50, 60)})};
    ASSERT_TRUE(ReadMcd(s)) << errorText;
    EXPECT_EQ(Keys("Knee"), "1,2,3,0;1,2,3,1;1,2,3,1;4,5,6,0;");
}

TEST_F(MarkerReaderTest, CarryTakesOnlyPointsThePreviousFrameHeld)
{
    Script s;
    s.markers = 1;
    s.frames = 2;
    s.names = {"A"};
    // The second frame has one point more than the first. That point is occluded and had no
    // counterpart in the frame before, so there is no position to carry and it stays at the origin
    // instead of picking up another marker's.
    s.rows = {Row({Valid(1, 2, 3)}), Row({Valid(4, 5, 6), Occluded()})};
    ASSERT_TRUE(ReadMcd(s)) << errorText;
    EXPECT_EQ(Keys("*Unnamed_2"), "0,0,0,1;0,0,0,1;");
}

TEST_F(MarkerReaderTest, SurplusPointsBecomeUnnamedMarkersKeyedAtTheOriginWhereMissing)
{
    Script s;
    s.markers = 2;
    s.frames = 3;
    s.names = {"Head", "Hand"};
    // The header announces two markers, but the frames hold two, four and one. Both a surplus and
    // a shortage have to end in one key per marker and frame.
    s.rows = {Row({Valid(1, 1, 1), Valid(2, 2, 2)}),
              Row({Valid(1, 1, 1), Valid(2, 2, 2), Valid(3, 3, 3), Valid(4, 4, 4)}), Row({Valid(1, 1, 1)})};
    FakeTrcReader reader(&manager, s);
    ASSERT_TRUE(ReadWith(reader, [](YStreamOptionsMotion& o) {
        o.SetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition, 0);
    }));
    YMoxNode* parent = Find("TRC:optical");
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->GetChildCount(), 4);
    // The number is the marker's position counted from 1, so the first point past two named
    // markers is 3.
    EXPECT_STREQ(parent->GetChild(2)->GetNameWithoutPrefix().Buffer(), "*Unnamed_3");
    EXPECT_STREQ(parent->GetChild(3)->GetNameWithoutPrefix().Buffer(), "*Unnamed_4");
    EXPECT_EQ(Keys("*Unnamed_3"), "0,0,0,1;3,3,3,0;0,0,0,1;");
    // The last frame has no second point, so the marker gets an occluded key at the origin there.
    // With the carry on, it could have kept 2 2 2.
    EXPECT_EQ(Keys("Hand"), "2,2,2,0;2,2,2,0;0,0,0,1;");
}

TEST_F(MarkerReaderTest, RenamesDuplicatesAndWarnsWithTheList)
{
    Script s;
    s.markers = 4;
    s.frames = 1;
    s.names = {"LeftHand", "LeftHand", "Head", ""};
    s.rows = {Row({Valid(1, 1, 1), Valid(2, 2, 2), Valid(3, 3, 3), Valid(4, 4, 4)})};
    FakeMcdReader reader(&manager, s);
    // Without this option, names that repeat make the read fail instead of being changed.
    ASSERT_TRUE(ReadWith(reader, [](YStreamOptionsMotion& o) {
        o.SetOption(YStreamOptionsMotion::eRenameDuplicateNames, 1);
    })) << reader.GetLastErrorString();
    YMoxNode* parent = Find("MCD:optical");
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->GetChildCount(), 4);
    EXPECT_STREQ(parent->GetChild(1)->GetNameWithoutPrefix().Buffer(), "LeftHand 1");
    // An empty name (an all-blank label) gets a name of its own.
    EXPECT_STREQ(parent->GetChild(3)->GetNameWithoutPrefix().Buffer(), "*Unnamed_4");
    EXPECT_EQ(Keys("LeftHand 1"), "2,2,2,0;");
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].title, "Warning");
    // Each line gives the old name, an arrow and the new name. The fourth marker's old name is
    // empty, so its line begins with the arrow.
    EXPECT_EQ(gShown[0].text, "Some objects have been renamed due to naming conflicts:\n"
                              "LeftHand  -->  LeftHand 1\n  -->  *Unnamed_4\n\n\n");
    EXPECT_EQ(gShown[0].buttons, "Ok|-|-|");
    EXPECT_EQ(gShown[0].defaultAnswer, 0);
}

TEST_F(MarkerReaderTest, UniqueNamesWarnNothing)
{
    // The option alone must not raise a message; a name that really changes is needed.
    Script s = TwoMarkers();
    FakeMcdReader reader(&manager, s);
    ASSERT_TRUE(ReadWith(reader, [](YStreamOptionsMotion& o) {
        o.SetOption(YStreamOptionsMotion::eRenameDuplicateNames, 1);
    }));
    EXPECT_TRUE(gShown.empty());
}

TEST_F(MarkerReaderTest, LongMessagesAreCut)
{
    Script s;
    s.markers = 600;
    s.frames = 0;
    // All but the first of the 600 names are changed. A line such as "Marker  -->  Marker 1" takes
    // 22 characters with its line break, so 599 of them come to over 13000, far past the cut.
    s.names.assign(600, "Marker");
    FakeMcdReader renaming(&manager, s);
    ASSERT_TRUE(ReadWith(renaming, [](YStreamOptionsMotion& o) {
        o.SetOption(YStreamOptionsMotion::eRenameDuplicateNames, 1);
    }));
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].text.size(), 1023u);
    // The records add up over reads, so they are emptied to count the second read's message alone.
    gShown.clear();
    s.names.assign(600, "");
    // The names M0 to M299 each occur twice. One name repeated 600 times would not do, because the
    // error lists a repeated name once, and the text would stay short.
    for (int i = 0; i < 600; ++i)
        s.names[static_cast<size_t>(i)] = "M" + std::to_string(i % 300);
    FakeMcdReader failing(&manager, s);
    EXPECT_FALSE(ReadWith(failing, [](YStreamOptionsMotion&) {}));
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].text.size(), 1023u);
    EXPECT_EQ(std::string(failing.GetLastErrorString()).size(), 1023u);
}

TEST_F(MarkerReaderTest, DuplicateNamesFailAndLeaveNothing)
{
    Script s;
    s.markers = 3;
    s.frames = 1;
    s.names = {"LeftHand", "LeftHand", "Head"};
    s.rows = {Row({Valid(1, 1, 1), Valid(2, 2, 2), Valid(3, 3, 3)})};
    const int nodesBefore = NodesLeft();
    EXPECT_FALSE(ReadMcd(s));
    EXPECT_EQ(errorId, YMoxReader::eFileCorrupted);
    // The name is listed once although two markers have it, and the file appears without its
    // folder.
    EXPECT_EQ(errorText, "Duplicate names found in capture.mcd:\n    Model::LeftHand");
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].title, "Error");
    EXPECT_EQ(gShown[0].text, errorText);
    EXPECT_EQ(gShown[0].buttons, "Ok|-|-|");
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
    // The manager's count is checked beside the root's children because a node taken out of the
    // tree, or never attached to it, could still be held by the manager.
    EXPECT_EQ(NodesLeft(), nodesBefore);
    EXPECT_EQ(scene->GetTakeInfoCount(), 0);
}

TEST_F(MarkerReaderTest, FrameCountOfTheOptionsChoosesTheFramesRead)
{
    Script s;
    s.markers = 1;
    s.frames = 100;
    s.names = {"A"};
    for (int k = 0; k < 100; ++k)
        s.rows.push_back(Row({Valid(k, 0, 0)}));
    FakeMcdReader reader(&manager, s);
    // The file announces 100 frames, so stopping at 10 has to come from the options.
    ASSERT_TRUE(ReadWith(reader, [](YStreamOptionsMotion& o) { o.SetFrameCount(10); }));
    EXPECT_EQ(s.rowsRead, 10);
    EXPECT_EQ(Curve("A", &YMoxTakeNode::GetTranslationX)->KeyGetCount(), 10);
    YTakeInfo* info = scene->GetTakeInfo("capture");
    ASSERT_NE(info, nullptr);
    // Ten frames are numbered 0 to 9, so the last one lies nine periods after the start.
    EXPECT_EQ(info->mLocalTimeStop.Get(), 9 * kPeriod);
}

TEST_F(MarkerReaderTest, FrameCountPastTheHeaderIsLowered)
{
    Script s = TwoMarkers();
    FakeMcdReader reader(&manager, s);
    // The steps are written out because ReadWith keeps the options to itself, and the test looks
    // at them after the read.
    ASSERT_TRUE(reader.Open(path.c_str()));
    std::unique_ptr<YStreamOptionsMotion> options = OptionsOf(reader);
    ASSERT_NE(options, nullptr);
    options->SetFrameCount(50);
    ASSERT_TRUE(reader.Read(scene, options.get()));
    // The lowered count is written back into the caller's options: 50 goes in and 3 comes out.
    EXPECT_EQ(options->GetFrameCount(), 3);
    EXPECT_EQ(s.rowsRead, 3);
}

TEST_F(MarkerReaderTest, FreshOptionsReadEveryFrameFromTheFileStartAtItsRate)
{
    Script s = TwoMarkers();
    // Differs from the 30 of the other tests, so the spacing of the keys shows that the rate came
    // from the header: the second key lies 1/25 of a second after the first.
    s.rate = 25.0;
    s.start = YTime(2 * YTime::kTicksPerSecond);
    FakeMcdReader reader(&manager, s);
    ASSERT_TRUE(reader.Open(path.c_str()));
    // These options never passed through GetReadOptions, so they hold nothing from the header. The
    // read has to fill in the frame count and the start itself.
    std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
    ASSERT_TRUE(reader.Read(scene, options.get()));
    EXPECT_EQ(options->GetFrameCount(), 3);
    EXPECT_EQ(options->GetStartTime().Get(), 2 * YTime::kTicksPerSecond);
    EXPECT_EQ(Curve("Marker1", &YMoxTakeNode::GetTranslationX)->KeyGetTime(0).Get(), 2 * YTime::kTicksPerSecond);
    EXPECT_EQ(Curve("Marker1", &YMoxTakeNode::GetTranslationX)->KeyGetTime(1).Get(),
              2 * YTime::kTicksPerSecond + YTime::kTicksPerSecond / 25);
}

TEST_F(MarkerReaderTest, NoMarkersReadsAndAddsNothing)
{
    Script s;
    // The script has no rows, so asking for any of the five frames would fail. The read succeeds
    // because, without markers, it does not get that far.
    s.frames = 5;
    const int nodesBefore = NodesLeft();
    ASSERT_TRUE(ReadMcd(s)) << errorText;
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
    EXPECT_EQ(NodesLeft(), nodesBefore);
    EXPECT_EQ(scene->GetTakeInfoCount(), 0);
}

TEST_F(MarkerReaderTest, TakeIsNamedAfterTheFileWithoutFolderOrExtension)
{
    // A name written on Windows: the backslashes separate folders.
    path = dir.File("C:\\data\\capture.trc");
    // Where a backslash is an ordinary character, all of this is one file name, and the reader
    // still has to cut it at the last backslash.
    moxtest::WriteAll(path, std::string(100, ' '));
    Script s = TwoMarkers();
    ASSERT_TRUE(ReadMcd(s)) << errorText;
    EXPECT_NE(scene->GetTakeInfo("capture"), nullptr);
    EXPECT_STREQ(Find("Marker1")->GetCurrentTakeNodeName(), "capture");
}

TEST_F(MarkerReaderTest, ReadOptionsComeFromTheHeaderAndTheFormat)
{
    Script s = TwoMarkers();
    s.start = YTime(7);
    FakeMcdReader reader(&manager, s);
    ASSERT_TRUE(reader.Open(path.c_str()));
    std::unique_ptr<YStreamOptionsMotion> options = OptionsOf(reader);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->GetStartTime().Get(), 7);
    EXPECT_EQ(options->GetFrameCount(), 3);
    EXPECT_EQ(options->GetTimeMode(), 6); // 30 frames per second
    // Goes through every option, so one set by mistake is caught too. The others must read as
    // kUnset, which is not the same as being set to 0.
    for (int option = 0; option < YStreamOptionsMotion::kOptionCount; ++option) {
        const bool set = option == YStreamOptionsMotion::eImportAsOpticalSegments ||
                         option == YStreamOptionsMotion::eImportExactZeroAsOccluded ||
                         option == YStreamOptionsMotion::eImportSetOccludedToLastValidPosition;
        EXPECT_EQ(options->GetOption(option), set ? 1 : YStreamOptionsMotion::kUnset) << option;
    }
}

TEST_F(MarkerReaderTest, RefusedRateKeepsTheDefaultMode)
{
    const int defaultMode = YStreamOptionsMotion::Create()->GetTimeMode();
    // None of these can be a frame rate. The options are still handed out with their own default
    // mode, so a bad rate does not fail this step.
    for (double rate : {0.0, -30.0, std::nan("")}) {
        Script s = TwoMarkers();
        s.rate = rate;
        FakeMcdReader reader(&manager, s);
        ASSERT_TRUE(reader.Open(path.c_str()));
        std::unique_ptr<YStreamOptionsMotion> options = OptionsOf(reader);
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->GetTimeMode(), defaultMode) << rate;
    }
}

TEST_F(MarkerReaderTest, FormatsHaveTheirDescriptionsPrefixesAndDefaults)
{
    const struct {
        int id;
        const char* description;
        const char* prefix;
        std::vector<int> options;
    } cases[] = {
        {eReaderMcd, "Superfluo MCD File Importer", "MCD", {4, 5, 6}},
        {eReaderAoa, "Adaptive Optics AOA File Importer", "AOA", {4, 5, 6}},
        {eReaderC3d, "Vicon C3D File Importer", "C3D", {3, 4, 6, 7}},
        {eReaderTrc, "Motion Analysis TRC File Importer", "TRC", {3, 4, 6}},
    };
    for (const auto& c : cases) {
        // Checked before the next line calls it, as an unregistered format would mean a call
        // through a null pointer.
        ASSERT_NE(GetReaderFormatMaker(c.id), nullptr) << c.prefix;
        std::unique_ptr<YMoxReader> reader = GetReaderFormatMaker(c.id)(&manager);
        // The registry hands out plain readers, while GetPrefix is asked of a marker reader.
        auto* marker = dynamic_cast<YMoxMarkerReader*>(reader.get());
        ASSERT_NE(marker, nullptr) << c.prefix;
        EXPECT_STREQ(marker->GetDescription().Buffer(), c.description);
        EXPECT_STREQ(marker->GetPrefix().Buffer(), c.prefix);
    }
    // The defaults each format sets on the header's options.
    Script s = TwoMarkers();
    // The defaults differ by format: this one sets options 3, 4 and 6, while MCD sets 4, 5 and 6.
    FakeTrcReader trc(&manager, s);
    ASSERT_TRUE(trc.Open(path.c_str()));
    std::unique_ptr<YStreamOptionsMotion> options = OptionsOf(trc);
    ASSERT_NE(options, nullptr);
    for (int option = 0; option < YStreamOptionsMotion::kOptionCount; ++option) {
        const bool set = option == 3 || option == 4 || option == 6;
        EXPECT_EQ(options->GetOption(option), set ? 1 : YStreamOptionsMotion::kUnset) << option;
    }
}

TEST_F(MarkerReaderTest, ActorPrefixOptionReachesTheNames)
{
    Script s = TwoMarkers();
    FakeMcdReader reader(&manager, s);
    ASSERT_TRUE(ReadWith(reader, [](YStreamOptionsMotion& o) {
        o.SetOption(YStreamOptionsMotion::eImportActorPrefix, 1);
    }));
    // The script starts with false, and only ReadMarkerNames changes it, so true means the option
    // reached the file.
    EXPECT_TRUE(s.actorPrefix);
}

TEST_F(MarkerReaderTest, WithoutAFileEveryOperationFailsNotOpened)
{
    Script s = TwoMarkers();
    FakeMcdReader reader(&manager, s);
    EXPECT_FALSE(reader.IsOpen());
    // Closing a reader that holds no file is an error, not a silent success.
    EXPECT_FALSE(reader.Close());
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
    EXPECT_EQ(reader.GetReadOptions(false), nullptr);
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
    std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
    EXPECT_FALSE(reader.Read(scene, options.get()));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
    // The reader shares this script, so the change takes effect at its next Open.
    s.opens = false;
    EXPECT_FALSE(reader.Open(path.c_str()));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
    EXPECT_FALSE(reader.IsOpen());
    // The same reader is used again, so a refused open must not leave it in a state that blocks a
    // later one.
    s.opens = true;
    ASSERT_TRUE(reader.Open(path.c_str()));
    EXPECT_TRUE(reader.IsOpen());
    EXPECT_TRUE(reader.Close());
    EXPECT_FALSE(reader.IsOpen());
}

TEST_F(MarkerReaderTest, OptionsMissingOrOfAnotherClassFail)
{
    Script s = TwoMarkers();
    FakeMcdReader reader(&manager, s);
    ASSERT_TRUE(reader.Open(path.c_str()));
    EXPECT_FALSE(reader.Read(scene, nullptr));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eOptionsNotSet);
    // Options of an unrelated class get the same error as missing ones. The reader must check the
    // class before using them as motion options.
    std::unique_ptr<YStreamOptionsObj> other = YStreamOptionsObj::Create();
    EXPECT_FALSE(reader.Read(scene, other.get()));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eOptionsNotSet);
    std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
    // The options are valid here, so the missing scene alone causes the failure, and it has its
    // own error.
    EXPECT_FALSE(reader.Read(nullptr, options.get()));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eUnidentifiedError);
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
}

// Files that fail to read: each fails with "File is corrupted" and leaves
// nothing behind. Every row is a check of the reader's own.
TEST_F(MarkerReaderTest, HostileFilesFailCorruptedAndLeaveNothing)
{
    const struct {
        const char* what;
        void (*spoil)(Script&);
        // False for the rows whose header is already unacceptable. The reader must refuse those
        // before it asks for names, since the list of names is sized by the announced marker
        // count.
        bool namesAsked; // whether the names may be read at all
    } cases[] = {
        {"header refused", [](Script& s) { s.headerReads = false; }, false},
        {"negative marker count", [](Script& s) { s.markers = -1; }, false},
        {"negative frame count", [](Script& s) { s.frames = -4; }, false},
        {"scale not finite", [](Script& s) { s.scale = std::numeric_limits<double>::infinity(); }, false},
        {"more markers than the file has bytes", [](Script& s) { s.markers = 4097; }, false},
        {"names refused", [](Script& s) { s.namesRead = false; }, true},
        {"frame refused", [](Script& s) { s.failRow = 2; }, true},
        {"fewer frames than announced", [](Script& s) { s.rows.pop_back(); }, true},
        {"end refused", [](Script& s) { s.endReads = false; }, true},
        {"frames without points past the file's size",
         [](Script& s) {
             // The 3000 frames are fewer than the file's 4096 bytes, but over two markers they
             // come to 6000 positions. The script gets 3000 empty rows so that the read cannot
             // fail merely for lack of rows.
             s.frames = 3000;
             s.rows.assign(3000, Row({}));
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each row, so one case's damage does not carry into the next.
        Script s = TwoMarkers();
        c.spoil(s);
        const int nodesBefore = NodesLeft();
        FakeMcdReader reader(&manager, s);
        ASSERT_TRUE(reader.Open(path.c_str()));
        // Created directly because GetReadOptions would already fail on a refused header. This way
        // Read itself has to find every fault.
        std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
        options->SetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition, 1);
        EXPECT_FALSE(reader.Read(scene, options.get()));
        EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileCorrupted);
        EXPECT_STREQ(reader.GetLastErrorString(), "File is corrupted");
        if (!c.namesAsked) {
            EXPECT_EQ(s.nameCalls, 0);
        }
        EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
        EXPECT_EQ(NodesLeft(), nodesBefore);
        EXPECT_EQ(scene->GetTakeInfoCount(), 0);
    }
}

TEST_F(MarkerReaderTest, MemoryRunningOutFailsCorruptedAndLeavesNothing)
{
    Script s = TwoMarkers();
    // The first frame has been served by then, so there is partly read data to drop.
    s.throwRow = 1;
    const int nodesBefore = NodesLeft();
    EXPECT_FALSE(ReadMcd(s));
    // The code is the same as for a damaged file; the text alone tells the two apart.
    EXPECT_EQ(errorId, YMoxReader::eFileCorrupted);
    EXPECT_EQ(errorText, kOutOfMemoryText);
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
    EXPECT_EQ(NodesLeft(), nodesBefore);
    EXPECT_EQ(scene->GetTakeInfoCount(), 0);
}

TEST_F(MarkerReaderTest, HeaderRefusedFailsTheReadOptions)
{
    Script s = TwoMarkers();
    s.headerReads = false;
    FakeMcdReader reader(&manager, s);
    ASSERT_TRUE(reader.Open(path.c_str()));
    EXPECT_EQ(reader.GetReadOptions(false), nullptr);
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileCorrupted);
}

TEST_F(MarkerReaderTest, CoordinatesPastTheKeysReadAsOccluded)
{
    Script s;
    s.markers = 1;
    s.frames = 4;
    s.names = {"A"};
    // 1e300 is finite, so a test for NaN and infinity alone would let it through. In the last row
    // the coordinates are fine and the flag is NaN, and that point is occluded as well.
    s.rows = {Row({Valid(1e300, 0, 0)}), Row({Valid(0, std::nan(""), 0)}),
              Row({Valid(0, 0, std::numeric_limits<double>::infinity())}), Row({YVector4(1, 2, 3, std::nan(""))})};
    FakeMcdReader reader(&manager, s);
    ASSERT_TRUE(ReadWith(reader, [](YStreamOptionsMotion& o) {
        o.SetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition, 0);
    }));
    EXPECT_EQ(Keys("A"), "0,0,0,1;0,0,0,1;0,0,0,1;0,0,0,1;");
}

TEST_F(MarkerReaderTest, KeyReducerCleansConstantCurvesWhenOn)
{
    // Undoes what SetUp did for this one test; TearDown leaves it on in any case.
    SetImportConstantKeyReducer(true);
    Script s;
    s.markers = 1;
    s.frames = 5;
    s.names = {"Still"};
    s.rows.assign(5, Row({Valid(1, 2, 3)}));
    ASSERT_TRUE(ReadMcd(s)) << errorText;
    YFCurve* x = Curve("Still", &YMoxTakeNode::GetTranslationX);
    YFCurve* occlusion = Curve("Still", &YMoxTakeNode::GetOcclusion);
    ASSERT_NE(x, nullptr);
    // Five equal frames would give five keys without the reducer. The test asks for fewer and does
    // not fix how many remain.
    EXPECT_LT(x->KeyGetCount(), 5);
    EXPECT_LT(occlusion->KeyGetCount(), 5);
}

// The time-code file beside a TRC file.
class TimeCodeTest : public MarkerReaderTest {
protected:
    void SetUp() override
    {
        // The base has to run first: it clears the records and sets a path of its own, which the
        // next line replaces.
        MarkerReaderTest::SetUp();
        path = dir.File("capture.trc");
        moxtest::WriteAll(path, std::string(4096, ' '));
        script = TwoMarkers();
        // A start the side file would not give, so a test can see whether it was overwritten.
        script.start = YTime(11);
    }
    Script script;
};

TEST_F(TimeCodeTest, NoSideFileAsksNothing)
{
    FakeTrcReader reader(&manager, script);
    ASSERT_TRUE(reader.Open(path.c_str()));
    YStreamOptionsMotion options;
    options.SetMessageCallback(&Record);
    options.SetErrorCallback(&Record);
    options.SetStartTime(YTime(11));
    // Called directly on local options, without a read, so the test sees just what the side file
    // does to them.
    reader.ReadTimeCodeFile(options);
    EXPECT_TRUE(gShown.empty());
    EXPECT_EQ(options.GetStartTime().Get(), 11);
}

TEST_F(TimeCodeTest, AsksBeforeLoadingAndNoLeavesTheStart)
{
    // The side file has the capture's name with the extension tc, in the same folder. Its content
    // is well formed, so the start can stay at 11 only because of the answer.
    moxtest::WriteAll(dir.File("capture.tc"), "01:00:00:00\nSMPTE\n30\n");
    FakeTrcReader reader(&manager, script);
    ASSERT_TRUE(reader.Open(path.c_str()));
    YStreamOptionsMotion options;
    options.SetMessageCallback(&Record);
    options.SetStartTime(YTime(11));
    // The second button, which is No.
    gAnswer = 2;
    reader.ReadTimeCodeFile(options);
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].title, "Time Code File");
    EXPECT_EQ(gShown[0].text, "Load capture.tc?");
    EXPECT_EQ(gShown[0].buttons, "Yes|No|-|");
    EXPECT_EQ(gShown[0].defaultAnswer, 1);
    EXPECT_EQ(options.GetStartTime().Get(), 11);
}

TEST_F(TimeCodeTest, InvalidSideFileIsReportedAndChangesNothing)
{
    moxtest::WriteAll(dir.File("capture.tc"), "not a time code\n");
    FakeTrcReader reader(&manager, script);
    ASSERT_TRUE(reader.Open(path.c_str()));
    YStreamOptionsMotion options;
    options.SetMessageCallback(&Record);
    options.SetStartTime(YTime(11));
    // No answer is set, so the recorder returns the default, 1 for Yes, and the file is really
    // loaded.
    reader.ReadTimeCodeFile(options);
    // The first message is the question and the second is the report on the content.
    ASSERT_EQ(gShown.size(), 2u);
    EXPECT_EQ(gShown[1].title, "Time Code File");
    EXPECT_EQ(gShown[1].text, "capture.tc is invalid");
    EXPECT_EQ(gShown[1].buttons, "Ok|-|-|");
    EXPECT_EQ(options.GetStartTime().Get(), 11);
}

} // namespace
