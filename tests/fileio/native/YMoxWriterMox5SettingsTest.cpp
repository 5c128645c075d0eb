// The version-5800 writer's "RendererSetting" and "Settings" records: the
// seven producer cameras, the time settings and the time markers, checked
// by name, order and value, and read back through the front ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/YMoxExporter.h"
#include "fileio/YMoxImporter.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "kernel/YTime.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneCameraSettings.h"
#include "scene/YMoxSceneTimeSettings.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/node/YMoxNode.h"
#include "support/FieldText.h"
#include "support/FieldTree.h"
#include "support/Version5MediaLosses.h"
#include "support/WriterSceneTest.h"

namespace {

using moxtest::FieldNode;
using moxtest::TextField;
using Names = std::vector<std::string>;
using Producer = YMoxSceneCameraSettings::EProducer;

// The names are spelled out instead of taken from GetProducerName, so a change to that function or
// to the enumeration's order cannot silently change what the test expects.
const Names kProducerOrder = {"Producer Perspective", "Producer Top",  "Producer Front", "Producer Right",
                              "Producer Left",        "Producer Back", "Producer Bottom"};

// Text values in the ASCII tree keep their quotes, so an expected True has to be compared as
// "True" with the quotes included. Numbers and the shading letter stand bare.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Changes the scene's global time and camera settings and checks them in two ways: field by field
// in files written directly by the writer, and as a whole after a pass through exporter and
// importer into a second manager's scene.
class YMoxWriterMox5SettingsTest : public moxtest::WriterSceneTest {
public:
    // The constructor runs anew for every test, so each test asks for the round trip in both 5800
    // encodings unless it calls SkipRoundTrip itself.
    YMoxWriterMox5SettingsTest()
    {
        RoundTripAtEnd();
        roundTrip.encodings = {moxtest::Encoding::eBinary5800, moxtest::Encoding::eAscii5800};
    }

    // These refer to the scene's own settings objects, so a change made through them is what the
    // next write sees.
    YMoxSceneTimeSettings& Time() { return *scene->GetGlobalTimeSettings(); }
    YMoxSceneCameraSettings& Cameras() { return *scene->GetGlobalCameraSettings(); }

    std::string Write(int format)
    {
        YMoxWriterMox5 writer(manager.get(), nullptr);
        writer.SetFileFormat(format);
        const std::string path = NextFile();
        if (!writer.Open(path.c_str()))
            return "";
        const bool written = writer.Write(scene, options.get());
        EXPECT_EQ(writer.GetLastErrorID(), -1) << writer.GetLastErrorString();
        // Close comes before the test of the write result, so a failed write still closes its
        // file. An empty path tells the caller that something failed.
        return writer.Close() && written ? path : "";
    }

    // The "Settings" record of an ASCII file, in file order.
    TextField Settings()
    {
        const TextField root = moxtest::ReadTextFields(Write(YMoxWriterMox5::eFormatAscii));
        const TextField* settings = root.Find("Settings");
        EXPECT_NE(settings, nullptr);
        // The record is returned by value because the tree it belongs to ends with this function.
        // When it is missing, callers get an empty field, in which their lookups find nothing.
        return settings ? *settings : TextField();
    }

    // The first section of a binary file.
    FieldNode Document()
    {
        FieldNode document, summary;
        EXPECT_TRUE(moxtest::ReadFieldFile(Write(YMoxWriterMox5::eFormatBinary), &document, &summary));
        return document;
    }

    // The scene written through the exporter (format 3 or 4) and read back
    // through the importer into readManager's scene.
    YMoxScene* ThroughFrontEnds(int exporterFormat)
    {
        // Each step runs only if the one before it succeeded: Export needs a successful
        // Initialize, and so does Import. The exporter is destroyed before the importer opens the
        // same path, and the returned scene belongs to readManager, so it must not be used after
        // the fixture is gone.
        const std::string path = NextFile();
        YMoxExporter* exporter = manager->CreateExporter();
        exporter->SetFileFormat(exporterFormat);
        EXPECT_TRUE(exporter->Initialize(path.c_str()) && exporter->Export(scene)) << exporter->GetLastErrorString();
        static_cast<void>(manager->DestroyExporter(exporter));
        YMoxScene* read = readManager.CreateScene();
        YMoxImporter* importer = readManager.CreateImporter();
        EXPECT_TRUE(importer->Initialize(path.c_str()) && importer->Import(read)) << importer->GetLastErrorString();
        static_cast<void>(readManager.DestroyImporter(importer));
        return read;
    }

    // A manager apart from the one that wrote the scene, so objects read back cannot be mistaken
    // for the originals. Every call to ThroughFrontEnds adds another scene to it.
    YMoxObjectManager readManager;
};

// The settings a reader restores, as lines that differ ("what a != b").
std::vector<std::string> CompareSettings(YMoxScene& written, YMoxScene& read)
{
    std::vector<std::string> out;
    // Both values arrive as text and a line is added only when they differ: a snap of 1 read back
    // as 0 gives "snap 1 != 0". Equal settings leave the list empty.
    const auto differ = [&](const std::string& what, const std::string& a, const std::string& b) {
        if (a != b)
            out.push_back(what + " " + a + " != " + b);
    };
    YMoxSceneTimeSettings& a = *written.GetGlobalTimeSettings();
    YMoxSceneTimeSettings& b = *read.GetGlobalTimeSettings();
    differ("time mode", std::to_string(a.GetTimeMode()), std::to_string(b.GetTimeMode()));
    differ("time format", std::to_string(a.GetTimeFormat()), std::to_string(b.GetTimeFormat()));
    differ("snap", std::to_string(a.GetSnapOnFrames()), std::to_string(b.GetSnapOnFrames()));
    differ("reference", std::to_string(a.GetReferenceTimeIndex()), std::to_string(b.GetReferenceTimeIndex()));
    differ("markers", std::to_string(a.GetTimeMarkerCount()), std::to_string(b.GetTimeMarkerCount()));
    // The loop stops at the shorter list, so a lost marker is reported by the count line above and
    // not by an access past the end.
    for (int i = 0; i < a.GetTimeMarkerCount() && i < b.GetTimeMarkerCount(); ++i) {
        const YMoxTimeMarker& x = *a.GetTimeMarker(i);
        const YMoxTimeMarker& y = *b.GetTimeMarker(i);
        const std::string at = "marker " + std::to_string(i);
        differ(at + " name", x.name.Buffer(), y.name.Buffer());
        differ(at + " time", std::to_string(x.time.Get()), std::to_string(y.time.Get()));
        differ(at + " loop", std::to_string(x.loop), std::to_string(y.loop));
    }
    YMoxSceneCameraSettings& c = *written.GetGlobalCameraSettings();
    YMoxSceneCameraSettings& d = *read.GetGlobalCameraSettings();
    differ("default camera", c.GetDefaultCamera().Buffer(), d.GetDefaultCamera().Buffer());
    differ("viewing mode", std::to_string(c.GetDefaultViewingMode()), std::to_string(d.GetDefaultViewingMode()));
    for (int which = 0; which < YMoxSceneCameraSettings::eProducerCount; ++which) {
        const YMoxCamera& x = *c.GetProducerCamera(static_cast<Producer>(which));
        const YMoxCamera& y = *d.GetProducerCamera(static_cast<Producer>(which));
        const std::string at = YMoxSceneCameraSettings::GetProducerName(which);
        // std::to_string writes floating values with six decimals, so 50.0 is compared as
        // 50.000000 and smaller differences do not count as a loss.
        differ(at + " focal length", std::to_string(x.GetFocalLength()), std::to_string(y.GetFocalLength()));
        differ(at + " roll", std::to_string(x.GetRoll()), std::to_string(y.GetRoll()));
        differ(at + " format", std::to_string(x.GetFormat()), std::to_string(y.GetFormat()));
    }
    return out;
}

// --- producer cameras ------------------------------------------------------------------------

TEST_F(YMoxWriterMox5SettingsTest, SevenProducerCamerasInOrderEachHiddenWithShadingW)
{
    // Whatever the nodes said before: shown, shaded 'Y'.
    for (int which = 0; which < YMoxSceneCameraSettings::eProducerCount; ++which) {
        // The nodes get the opposite of what is expected, so "Hidden" and "W" in the file can only
        // come from the writer and not from the nodes' earlier state.
        YMoxNode* node = Cameras().GetProducerCameraNode(static_cast<Producer>(which));
        node->SetVisibility(true);
        node->SetShadingMode(3);
    }
    const TextField settings = Settings();
    const std::vector<const TextField*> cameras = settings.All("Camera");
    // The names are matched by index below, so the count is settled first.
    ASSERT_EQ(cameras.size(), kProducerOrder.size());
    for (size_t i = 0; i < cameras.size(); ++i) {
        SCOPED_TRACE(kProducerOrder[i]);
        EXPECT_EQ(cameras[i]->values, Quoted(kProducerOrder[i]));
        EXPECT_EQ(cameras[i]->Find("Hidden")->values, Quoted("True"));
        EXPECT_EQ(cameras[i]->Find("Shading")->values, "W");
    }
    // The record's fields: the model steps in their own order, then the
    // camera body without its "Type".
    const Names names = cameras[0]->ChildNames();
    // "Version" appears twice because the record joins two bodies: the first, 194, belongs to the
    // model part and the second, 220, to the camera part. Only this leading part is compared, so
    // later camera fields are not fixed here.
    const Names head = {"Version", "MultiLayer",       "MultiTake", "Hidden",    "Shading", "Culling",
                        "Limits",  "Pivots",           "AnimatedProperty",      "Animated", "TypeFlags",
                        "Version", "Name",             "Position"};
    ASSERT_GE(names.size(), head.size());
    EXPECT_EQ(Names(names.begin(), names.begin() + static_cast<long>(head.size())), head);
    EXPECT_EQ(cameras[0]->Find("Version")->values, "194");
    EXPECT_EQ(cameras[0]->Find("Version", 1)->values, "220");
    EXPECT_EQ(cameras[0]->Find("Name")->values, Quoted("Model::Producer Perspective"));
    EXPECT_EQ(cameras[0]->Find("LookAtModel"), nullptr);
    // The nodes stay as the record says.
    for (int which = 0; which < YMoxSceneCameraSettings::eProducerCount; ++which) {
        const YMoxNode* node = Cameras().GetProducerCameraNode(static_cast<Producer>(which));
        // Writing changes the scene: the nodes that were shown with mode 3 are now hidden with
        // mode 1, the mode written as "W".
        EXPECT_FALSE(node->GetVisibility());
        EXPECT_EQ(node->GetShadingMode(), 1);
    }
}

TEST_F(YMoxWriterMox5SettingsTest, TheRendererSettingNamesTheDefaultCameraAndViewingMode)
{
    // Neither value is left as the scene was created, so fields filled with fixed defaults would
    // have to match by chance.
    ASSERT_TRUE(Cameras().SetDefaultCamera("Producer Top"));
    Cameras().SetDefaultViewingMode(2);
    const FieldNode document = Document();
    EXPECT_EQ(document.Get("RendererSetting/DefaultCamera").S(), "Producer Top");
    EXPECT_EQ(document.Get("RendererSetting/DefaultViewingMode").I(), 2);
    EXPECT_EQ(document.Get("RendererSetting").ChildNames(), (Names{"DefaultCamera", "DefaultViewingMode"}));
}

// --- time settings and markers ------------------------------------------------------------------

TEST_F(YMoxWriterMox5SettingsTest, TimeModesAreWrittenByTheirCodeAndShortName)
{
    SkipRoundTrip("one scene per mode, read back in the round trip test below");
    struct Case {
        int mode;
        const char* code;
        const char* rate;
    };
    // Hand-checked against the frame-rate table: modes 12 (1000 fps) and
    // 99 have no row.
    const Case cases[] = {{1, "8", "\"120\""},         {8, "4", "\"29.97 drop\""}, {10, "2", "\"25\""},
                          {7, "10", "\"30 Drop\""},    {13, "10", "\"23.976\""},   {6, "3", "\"30\""},
                          {12, "3", "\"\""},           {99, "3", "\"\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Time().SetTimeMode(c.mode);
        const TextField settings = Settings();
        ASSERT_NE(settings.Find("TimeMode"), nullptr);
        EXPECT_EQ(settings.Find("TimeMode")->values, c.code);
        EXPECT_EQ(settings.Find("FrameRate")->values, c.rate);
    }
}

TEST_F(YMoxWriterMox5SettingsTest, WithoutMarkersSettingsEndsWithTheReferenceTimeIndex)
{
    Time().SetTimeFormat(0);
    Time().SetSnapOnFrames(2);
    const TextField settings = Settings();
    Names names = settings.ChildNames();
    // The iterator arithmetic below steps back five fields from the end, so a shorter record has
    // to stop the test here.
    ASSERT_GE(names.size(), 5u);
    EXPECT_EQ(Names(names.end() - 5, names.end()),
              (Names{"TimeMode", "FrameRate", "TimeFormat", "SnapOnFrames", "ReferenceTimeIndex"}));
    EXPECT_EQ(settings.Find("TimeFormat")->values, "0");
    EXPECT_EQ(settings.Find("SnapOnFrames")->values, "2");
}

TEST_F(YMoxWriterMox5SettingsTest, TimeMarkersFollowWithTheirTimeAndLoopFlag)
{
    YMoxTimeMarker first;
    first.name = "Start";
    first.time = YTime(YTime::kTicksPerSecond);
    first.loop = true;
    YMoxTimeMarker second;
    second.name = "End";
    // The product is formed before the division, which keeps the half second: 5 * 46186158000 / 2
    // is 115465395000. With 5 / 2 taken first, integer division would give 2 and a marker at two
    // seconds.
    second.time = YTime(5 * YTime::kTicksPerSecond / 2);
    Time().AddTimeMarker(first);
    Time().AddTimeMarker(second);
    // The reference index is set after both markers exist, since 1 refers to the second of them.
    ASSERT_TRUE(Time().SetReferenceTimeIndex(1));
    const TextField settings = Settings();
    const Names names = settings.ChildNames();
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(Names(names.end() - 3, names.end()), (Names{"ReferenceTimeIndex", "TimeMarker", "TimeMarker"}));
    EXPECT_EQ(settings.Find("ReferenceTimeIndex")->values, "1");
    const std::vector<const TextField*> markers = settings.All("TimeMarker");
    EXPECT_EQ(markers[0]->values, Quoted("Start"));
    EXPECT_EQ(markers[0]->ChildNames(), (Names{"Time", "Loop"}));
    EXPECT_EQ(markers[0]->Find("Loop")->values, "1");
    EXPECT_EQ(markers[1]->values, Quoted("End"));
    EXPECT_EQ(markers[1]->Find("Loop")->values, "0");
    // Times as ticks: 46186158000 a second.
    const FieldNode document = Document();
    const std::vector<const FieldNode*> binary = document.Get("Settings").All("TimeMarker");
    ASSERT_EQ(binary.size(), 2u);
    // The ticks are literal numbers and not built from kTicksPerSecond, so a changed constant
    // would be noticed here.
    EXPECT_EQ(binary[0]->Get("Time").I(), 46186158000LL);
    EXPECT_EQ(binary[1]->Get("Time").I(), 115465395000LL);
}

// --- through the front ends ------------------------------------------------------------------------

TEST_F(YMoxWriterMox5SettingsTest, ChangedSettingsAndMarkersComeBackThroughTheFrontEnds)
{
    Time().SetTimeMode(10);
    Time().SetTimeFormat(0);
    Time().SetSnapOnFrames(1);
    YMoxTimeMarker marker;
    marker.name = "Hit";
    marker.time = YTime(3 * YTime::kTicksPerSecond);
    marker.loop = true;
    Time().AddTimeMarker(marker);
    // The same object is filled a second time. Name, loop flag and time are all assigned again, so
    // nothing of "Hit" carries over into "Out".
    marker.name = "Out";
    marker.loop = false;
    marker.time = YTime(4 * YTime::kTicksPerSecond);
    Time().AddTimeMarker(marker);
    ASSERT_TRUE(Time().SetReferenceTimeIndex(1));
    ASSERT_TRUE(Cameras().SetDefaultCamera("Producer Left"));
    Cameras().SetDefaultViewingMode(3);
    // Two different cameras each get a different property changed, so values that end up on the
    // wrong producer camera show as differences on both.
    Cameras().GetProducerCamera(YMoxSceneCameraSettings::eBottom)->SetFocalLength(50.0);
    Cameras().GetProducerCamera(YMoxSceneCameraSettings::ePerspective)->SetRoll(15.0);
    for (int format : {3, 4}) {
        SCOPED_TRACE(format);
        // Each format is read into a scene of its own, and an empty list means that every setting
        // CompareSettings looks at came back.
        EXPECT_EQ(CompareSettings(*scene, *ThroughFrontEnds(format)), Names{});
    }
}

TEST_F(YMoxWriterMox5SettingsTest, ATimeModeOutsideTheTableIsTheListedLoss)
{
    Time().SetTimeMode(12);
    for (int format : {3, 4}) {
        SCOPED_TRACE(format);
        // Mode 12 is written with the code that mode 6 also uses, so a reader cannot tell it was
        // 12. The lists must be equal, so any further difference fails the test just as a missing
        // loss line does.
        EXPECT_EQ(CompareSettings(*scene, *ThroughFrontEnds(format)),
                  moxtest::LossLines({moxtest::kTimeModeOutsideTheTable}));
    }
}

} // namespace
