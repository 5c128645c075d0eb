// The native reader's global light, gobo, time and renderer settings: the
// version-6000 writer's "Version5" block read back in every encoding, the
// fields' defaults and the setters' rules, and a table of hostile blocks.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "kernel/YTime.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneCameraSettings.h"
#include "scene/YMoxSceneLightSettings.h"
#include "scene/YMoxSceneTimeSettings.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/node/YMoxNode.h"
#include "support/NativeReaderFixture.h"
#include "support/ProcessorTimeCap.h"

// The tests write settings blocks, run one reading step over them and check the scene's light,
// gobo, time and camera settings. A step takes the reader at its present place in the file, so
// Read opens the file at its start, while the writer round trip enters the version-5 section and
// runs three steps inside it. The layout flag and the options are set after opening and before the
// step. Most tests read into the fixture's scene, and the hostile table mostly uses a new scene
// for each case.
class YMoxReaderMoxTestAccess {
public:
    static void SetOptions(YMoxReaderMox& reader, YStreamOptionsMox* options) { reader.mOptions = options; }
    // Needs the reader's file object, so it is called only after the file has been opened.
    static void SetVersion5(YMoxReaderMox& reader) { reader.GetFile()->SetVersion5Layout(true); }
    static void GlobalLight(YMoxReaderMox& reader, YMoxScene& scene) { reader.ReadGlobalLightSettings(scene); }
    // Does its work only while the gobo option is on, so the options must be set on the reader
    // before this step.
    static void Gobos(YMoxReaderMox& reader, YMoxScene& scene) { reader.ReadGoboManager(scene); }
    static void Time(YMoxReaderMox& reader, YMoxScene& scene) { reader.ReadTimeSettings(scene); }
    // The default camera and the default viewing mode come back through this step, not through the
    // time or light ones.
    static void Renderer(YMoxReaderMox& reader, YMoxScene& scene) { reader.ReadRendererSetting(scene); }
    // A single step for the version-5 layout that covers both the camera settings and the time
    // settings of the "Settings" block.
    static void Version5Settings(YMoxReaderMox& reader, YMoxScene& scene)
    {
        reader.ReadVersion5RendererAndSettings(scene);
    }
};

namespace {

using Access = YMoxReaderMoxTestAccess;
using Fields = std::function<void(YMoxFieldFile&)>;
namespace settings = moxschema::settings;
namespace gobo = moxschema::gobo;

// One field with four doubles in the order red, green, blue, alpha. ExpectColour takes its values
// in the same order.
void Colour(YMoxFieldFile& f, const char* name, double r, double g, double b, double a)
{
    const double values[] = {r, g, b, a};
    f.WriteFieldArray(name, values, 4);
}

// Writes a field that has a block and no value. The body gets the same file object, so calls nest,
// and the begin and end calls must stay in this order.
void Block(YMoxFieldFile& f, const char* name, const Fields& body)
{
    f.FieldWriteBegin(name);
    f.FieldWriteBlockBegin();
    body(f);
    f.FieldWriteBlockEnd();
    f.FieldWriteEnd();
}

// One field of seven values: three for the origin, three for the normal, then the enabled flag as
// an integer. Plane(b, 7.0, 1.0, 1) writes 1, 7, 3, 0, 0, 1 and 1, so the origin's y is 7 and the
// normal's z is 1.
void Plane(YMoxFieldFile& f, double oy, double nz, int enabled)
{
    f.FieldWriteBegin(settings::kPlane);
    for (double v : {1.0, oy, 3.0, 0.0, 0.0, nz})
        f.FieldWriteDouble(v);
    f.FieldWriteInt(enabled);
    f.FieldWriteEnd();
}

// The marker's name is a value ahead of the block, with the time and the loop flag inside it. A
// field without the block is not taken as a marker.
void Marker(YMoxFieldFile& f, const char* name, int64_t time, int loop)
{
    f.FieldWriteBegin(settings::kTimeMarker);
    f.FieldWriteString(name);
    f.FieldWriteBlockBegin();
    f.FieldWriteBegin(settings::kTime);
    // The time goes out through its own write call, which is why this field is begun and ended by
    // hand, unlike the loop flag.
    f.FieldWriteTime(YTime(time));
    f.FieldWriteEnd();
    f.WriteField(settings::kLoop, loop);
    f.FieldWriteBlockEnd();
    f.FieldWriteEnd();
}

// Compares with the few-ulps tolerance of EXPECT_DOUBLE_EQ, so values such as 0.4 that have no
// exact binary form can be checked too.
void ExpectColour(const YMoxColor& c, double r, double g, double b, double a)
{
    EXPECT_DOUBLE_EQ(c.red, r);
    EXPECT_DOUBLE_EQ(c.green, g);
    EXPECT_DOUBLE_EQ(c.blue, b);
    EXPECT_DOUBLE_EQ(c.alpha, a);
}

// The step is a plain function pointer here, so the hostile table can store one in each case and
// compare it with an Access function.
class YMoxReaderMoxSettingsTest : public moxtest::NativeReaderFixture {
public:
    // Reads the fields with step into target (the fixture's scene unless
    // given); the reader's message is kept in message.
    void Read(const Fields& body, void (*step)(YMoxReaderMox&, YMoxScene&), bool version5 = false,
              YMoxScene* target = nullptr)
    {
        YMoxReaderMox reader(manager.get(), nullptr);
        // A failure here leaves Read only. The calling test goes on to its checks with the scene
        // as it was.
        ASSERT_TRUE(OpenAtStart(reader, WriteFields(body)));
        if (version5)
            Access::SetVersion5(reader);
        // Lent for the length of the step and taken back before the reader is destroyed; the
        // fixture stays the owner.
        Access::SetOptions(reader, options.get());
        step(reader, target ? *target : *scene);
        Access::SetOptions(reader, nullptr);
        reader.GetMessage(message);
        // Odd or missing fields must not leave the file object in error, and -1 means that it has
        // none.
        EXPECT_EQ(reader.GetFile()->GetLastErrorID(), -1) << reader.GetFile()->GetLastErrorString();
    }

    // Refers to the fixture's own scene. After a Read into another target, that target's settings
    // have to be asked for directly.
    YMoxSceneLightSettings& Light() { return *scene->GetGlobalLightSettings(); }
    YMoxSceneTimeSettings& Time() { return *scene->GetGlobalTimeSettings(); }

    // Copied out at the end of Read because the reader that collected it does not outlive the
    // call.
    YString message;
};

// --- what the version-6000 writer wrote --------------------------------------------------------------

TEST_F(YMoxReaderMoxSettingsTest, SettingsWrittenByTheWriterReadBackInEveryEncoding)
{
    YMoxSceneLightSettings& light = Light();
    // This colour and the other fractions in the test are sums of powers of two, so they are exact
    // in binary and a text encoding can carry them without rounding.
    light.SetAmbientColor(YMoxColor(0.25, 0.5, 0.75, 0.5));
    light.SetFogEnable(true);
    light.SetFogMode(2);
    light.SetFogDensity(0.125);
    // Start is set before the end and lies below it, so the setters' rule that keeps start at or
    // below end leaves both values alone.
    light.SetFogStart(10.0);
    light.SetFogEnd(500.0);
    light.SetFogColor(YMoxColor(0.5, 0.25, 0.125, 1.0));
    YMoxShadowPlane first;
    first.origin = {1.0, 2.0, 3.0, 0.0};
    first.normal = {0.0, 0.0, 1.0, 0.0};
    // Disabled, while the default plane added next is enabled. The pair shows that the flag is
    // read for each plane.
    first.enabled = false;
    light.AddShadowPlane(first);
    light.AddShadowPlane(YMoxShadowPlane());
    light.SetShadowEnable(true);
    light.SetShadowIntensity(75.0);
    Time().SetTimeMode(3);
    Time().SetTimeFormat(0);
    Time().SetSnapOnFrames(1);
    // The setter reports whether it took the name. If it did not, the comparison after the read
    // would blame the reader.
    ASSERT_TRUE(scene->GetGlobalCameraSettings()->SetDefaultCamera("Producer Top"));
    scene->GetGlobalCameraSettings()->SetDefaultViewingMode(2);

    for (int format : {YMoxWriterMox6::eFormatBinary, YMoxWriterMox6::eFormatAscii,
                       YMoxWriterMox6::eFormatEncrypted}) {
        SCOPED_TRACE(format);
        const std::string path = WriteScene(scene, format);
        // A new scene for each encoding, so a value left from an earlier pass cannot make a later
        // one succeed.
        YMoxScene* read = manager->CreateScene();
        YMoxReaderMox reader(manager.get(), nullptr);
        ASSERT_TRUE(OpenAtStart(reader, path));
        ASSERT_TRUE(Enter(*reader.GetFile(), moxschema::section::kVersion5));
        // The three steps share one Enter and one Leave: each looks for its own fields in the same
        // "Version5" block.
        Access::GlobalLight(reader, *read);
        Access::Time(reader, *read);
        Access::Renderer(reader, *read);
        Leave(*reader.GetFile());

        const YMoxSceneLightSettings& got = *read->GetGlobalLightSettings();
        ExpectColour(got.GetAmbientColor(), 0.25, 0.5, 0.75, 0.5);
        EXPECT_TRUE(got.GetFogEnable());
        EXPECT_EQ(got.GetFogMode(), 2);
        EXPECT_DOUBLE_EQ(got.GetFogDensity(), 0.125);
        EXPECT_DOUBLE_EQ(got.GetFogStart(), 10.0);
        EXPECT_DOUBLE_EQ(got.GetFogEnd(), 500.0);
        ExpectColour(got.GetFogColor(), 0.5, 0.25, 0.125, 1.0);
        // Stops the test on a wrong count before the planes are asked for by index.
        ASSERT_EQ(read->GetGlobalLightSettings()->GetShadowPlaneCount(), 2);
        const YMoxShadowPlane* plane = read->GetGlobalLightSettings()->GetShadowPlane(0);
        EXPECT_DOUBLE_EQ(plane->origin.y, 2.0);
        EXPECT_DOUBLE_EQ(plane->normal.z, 1.0);
        EXPECT_FALSE(plane->enabled);
        // The default plane comes back enabled, in contrast to the first one.
        EXPECT_TRUE(read->GetGlobalLightSettings()->GetShadowPlane(1)->enabled);
        EXPECT_TRUE(got.GetShadowEnable());
        EXPECT_DOUBLE_EQ(got.GetShadowIntensity(), 75.0);
        EXPECT_EQ(read->GetGlobalTimeSettings()->GetTimeMode(), 3);
        EXPECT_EQ(read->GetGlobalTimeSettings()->GetTimeFormat(), 0);
        EXPECT_EQ(read->GetGlobalTimeSettings()->GetSnapOnFrames(), 1);
        EXPECT_STREQ(read->GetGlobalCameraSettings()->GetDefaultCamera().Buffer(), "Producer Top");
        EXPECT_EQ(read->GetGlobalCameraSettings()->GetDefaultViewingMode(), 2);
        EXPECT_EQ(reader.GetFile()->GetLastErrorID(), -1);
    }
}

// --- light settings ------------------------------------------------------------------------------

TEST_F(YMoxReaderMoxSettingsTest, AmbientColourAbsentKeepsTheResetOneAndAnEmptyBlockGivesWhite)
{
    // A value that is neither of the two expected results, so an ambient colour left untouched
    // would be seen.
    Light().SetAmbientColor(YMoxColor(0.1, 0.1, 0.1, 0.1));
    // An empty file: the step still resets the settings, which gives 0.4 for red, green and blue
    // and 0 for alpha.
    Read([](YMoxFieldFile&) {}, &Access::GlobalLight);
    ExpectColour(Light().GetAmbientColor(), 0.4, 0.4, 0.4, 0.0);

    // The block is there but without components, and each missing one counts as 1. An absent block
    // and an empty one therefore give different colours.
    Read([](YMoxFieldFile& f) { Block(f, settings::kAmbientRenderSettings, [](YMoxFieldFile&) {}); },
         &Access::GlobalLight);
    ExpectColour(Light().GetAmbientColor(), 1.0, 1.0, 1.0, 1.0);
}

TEST_F(YMoxReaderMoxSettingsTest, FogStartIsSetBeforeTheEndAndTheSettersRulesApply)
{
    Read(
        [](YMoxFieldFile& f) {
            Block(f, settings::kFogOptions, [](YMoxFieldFile& b) {
                // The start becomes 50 first. The end of 20 then lies below it and is raised to
                // 50; setting them in the other order could end in other values.
                b.WriteField(settings::kFogStart, 50.0);
                b.WriteField(settings::kFogEnd, 20.0);
                Colour(b, settings::kFogColor, 0.5, 0.25, 0.0, 0.75);
            });
        },
        &Access::GlobalLight);
    ExpectColour(Light().GetFogColor(), 0.5, 0.25, 0.0, 0.75);
    // States the rule itself, start at or below end, apart from the exact number checked next.
    EXPECT_LE(Light().GetFogStart(), Light().GetFogEnd());
    EXPECT_DOUBLE_EQ(Light().GetFogEnd(), 50.0);

    Read(
        [](YMoxFieldFile& f) {
            Block(f, settings::kFogOptions, [](YMoxFieldFile& b) {
                // A negative start becomes 0, and the end of 80 is above it and stays as written.
                b.WriteField(settings::kFogStart, -1.0);
                b.WriteField(settings::kFogEnd, 80.0);
            });
        },
        &Access::GlobalLight);
    // The setter's rule for a start below 0.
    EXPECT_DOUBLE_EQ(Light().GetFogStart(), 0.0);
    EXPECT_DOUBLE_EQ(Light().GetFogEnd(), 80.0);
}

TEST_F(YMoxReaderMoxSettingsTest, ShadowPlanesWithCountZeroReadNothingFurtherAndDropTheOldPlanes)
{
    // An old plane, so that the test can tell planes being dropped from planes never having been
    // there.
    Light().AddShadowPlane(YMoxShadowPlane());
    Read(
        [](YMoxFieldFile& f) {
            Block(f, settings::kShadowPlanes, [](YMoxFieldFile& b) {
                // A count of 0 ends the reading of this block. The plane, the shadow flag and the
                // intensity of 40 are present in the file but are not taken, so shadows stay off
                // with intensity 0.
                b.WriteField(moxschema::common::kCount, 0);
                Plane(b, 1.0, 1.0, 1);
                b.WriteField(settings::kUseShadow, 1);
                b.WriteField(settings::kShadowIntensity, 40.0);
            });
        },
        &Access::GlobalLight);
    EXPECT_EQ(Light().GetShadowPlaneCount(), 0);
    EXPECT_FALSE(Light().GetShadowEnable());
    EXPECT_DOUBLE_EQ(Light().GetShadowIntensity(), 0.0);
}

// --- gobos ----------------------------------------------------------------------------------------------

class YMoxReaderMoxGoboTest : public YMoxReaderMoxSettingsTest {
public:
    void SetUp() override
    {
        // Runs first because the manager and the scene come from the base fixture.
        YMoxReaderMoxSettingsTest::SetUp();
        spot = manager->CreateNode("Spot");
        lamp = manager->CreateNode("Lamp");
        ASSERT_TRUE(scene->GetRootNode()->AddChild(spot));
        ASSERT_TRUE(scene->GetRootNode()->AddChild(lamp));
        spot->SetNodeAttribute(manager->CreateLight());
        lamp->SetNodeAttribute(manager->CreateLight());
        // Both lights start with a known name, so a light left alone can be told from one that was
        // cleared.
        ASSERT_TRUE(Of(spot).SetFileName("before.tif"));
        ASSERT_TRUE(Of(lamp).SetFileName("before.tif"));
    }
    // Dereferences the node's light, so the node must already have one; SetUp attaches both before
    // the first use.
    static YMoxLight& Of(YMoxNode* node) { return *static_cast<YMoxLight*>(node->GetLight()); }

    static void Gobo(YMoxFieldFile& f, const char* name, const char* path, bool flags)
    {
        Block(f, gobo::kGobo, [&](YMoxFieldFile& b) {
            b.WriteField(gobo::kGoboName, name);
            b.WriteField(gobo::kGoboPath, path);
            if (flags) {
                // One field with three integers: ground projection, volumetric light, front-facing
                // volumetric light. The 0 in the middle shows whether the flags were taken in this
                // order.
                b.FieldWriteBegin(gobo::kDrawComponent);
                for (int v : {1, 0, 1})
                    b.FieldWriteInt(v);
                b.FieldWriteEnd();
            }
        });
    }
    // Two values and no block: the light's name first, then the name of the gobo it is to get.
    static void LightGobo(YMoxFieldFile& f, const char* light, const char* name)
    {
        f.FieldWriteBegin(gobo::kLightGobo);
        f.FieldWriteString(light);
        f.FieldWriteString(name);
        f.FieldWriteEnd();
    }

    // Nodes of the fixture's scene, created anew for each test.
    YMoxNode* spot = nullptr;
    YMoxNode* lamp = nullptr;
};

TEST_F(YMoxReaderMoxGoboTest, LightGoboGivesTheFirstGoboOfTheNameToTheLight)
{
    const Fields file = [](YMoxFieldFile& f) {
        Block(f, gobo::kGoboManager, [](YMoxFieldFile& b) {
            // Two gobos share the name "Window", and only the first has flags. The path and the
            // flags on the light both tell which one was used.
            Gobo(b, "Window", "window.tif", true);
            Gobo(b, "Window", "second.tif", false);
            LightGobo(b, "Spot", "Window");
            LightGobo(b, "Model::Lamp", "Nowhere");
        });
    };
    // With the option off, the same file must leave the light as it was. This runs before the pass
    // with the option on, since that one changes the light.
    options->SetBoolOption(YStreamOptionsMox::eGobos, false);
    Read(file, &Access::Gobos);
    EXPECT_STREQ(Of(spot).GetFileName(), "before.tif");

    options->SetBoolOption(YStreamOptionsMox::eGobos, true);
    Read(file, &Access::Gobos);
    // The first definition wins, so "second.tif" must not appear.
    EXPECT_STREQ(Of(spot).GetFileName(), "window.tif");
    EXPECT_TRUE(Of(spot).GetDrawGroundProjection());
    EXPECT_FALSE(Of(spot).GetDrawVolumetricLight());
    EXPECT_TRUE(Of(spot).GetDrawFrontFacingVolumetricLight());
    // A gobo no "Gobo" defines leaves the light as it was.
    EXPECT_STREQ(Of(lamp).GetFileName(), "before.tif");
}

// --- time settings -----------------------------------------------------------------------------------

TEST_F(YMoxReaderMoxSettingsTest, TimeModeComesFromTheFrameRateTextOrFromTheFileCode)
{
    struct Case {
        const char* frameRate; // null: absent
        // Holds the code stored in files, not the time mode. GetTimeModeSecondaryCode turns a mode
        // into that code.
        int timeMode;          // -1: absent
        int expected;
    };
    // The rows give the order of precedence. Without a frame rate, or with the text for an unset
    // one, the file code decides: the code of mode 3 reads back as 3. A known name gives its mode
    // directly, and an unknown name gives whatever GetTimeModeFromName falls back to.
    const Case cases[] = {
        {nullptr, GetTimeModeSecondaryCode(3), 3},
        {settings::kUnsetFrameRate, GetTimeModeSecondaryCode(9), 9},
        {GetTimeModeShortName(11), -1, 11},
        {"no such rate", -1, GetTimeModeFromName("no such rate")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameRate ? c.frameRate : "(absent)");
        // All rows read into the same scene. The first three expect 3, 9 and 11 in turn, so a mode
        // left from the row before would be noticed.
        Read(
            [&](YMoxFieldFile& f) {
                Block(f, settings::kSettings, [&](YMoxFieldFile& b) {
                    if (c.frameRate)
                        b.WriteField(settings::kFrameRate, c.frameRate);
                    if (c.timeMode >= 0)
                        b.WriteField(settings::kTimeMode, c.timeMode);
                });
            },
            &Access::Time);
        EXPECT_EQ(Time().GetTimeMode(), c.expected);
    }
    // Pins down the fallback of the last row, which the table itself only compares with the same
    // function: it is a mode of 30 frames per second.
    EXPECT_DOUBLE_EQ(GetFrameRate(GetTimeModeFromName("no such rate")), 30.0);
}

TEST_F(YMoxReaderMoxSettingsTest, TimeMarkersAreReadWithTheirReferenceMarker)
{
    Read(
        [](YMoxFieldFile& f) {
            Block(f, settings::kSettings, [](YMoxFieldFile& b) {
                // Of the four marker fields, three have a block. "Loose" is skipped and takes no
                // index, so "End" gets index 2.
                Marker(b, "Start", 0, 0);
                Marker(b, "Middle", 1000, 1);
                b.FieldWriteBegin(settings::kTimeMarker); // no block: not a marker
                b.FieldWriteString("Loose");
                b.FieldWriteEnd();
                Marker(b, "End", 5000, 0);
                // Within range only because three markers were read; one fewer and 2 would be
                // outside.
                b.WriteField(settings::kReferenceTimeIndex, 2);
            });
        },
        &Access::Time);
    // Guards the markers asked for by index below.
    ASSERT_EQ(Time().GetTimeMarkerCount(), 3);
    EXPECT_STREQ(Time().GetTimeMarker(1)->name.Buffer(), "Middle");
    EXPECT_EQ(Time().GetTimeMarker(1)->time.Get(), 1000);
    EXPECT_TRUE(Time().GetTimeMarker(1)->loop);
    EXPECT_STREQ(Time().GetTimeMarker(2)->name.Buffer(), "End");
    EXPECT_EQ(Time().GetReferenceTimeIndex(), 2);
}

TEST_F(YMoxReaderMoxSettingsTest, Version5SettingsResetTheCamerasAndReadTheTimeAfterTheCameras)
{
    // A value other than the one expected after the read, so the reset of the cameras can be seen.
    scene->GetGlobalCameraSettings()->SetDefaultViewingMode(3);
    Read(
        [](YMoxFieldFile& f) {
            Block(f, settings::kSettings, [](YMoxFieldFile& b) {
                // The camera block comes before the time fields in the same "Settings" block, so
                // the step has to get past it and still find them.
                Block(b, settings::kCamera, [](YMoxFieldFile& c) { c.WriteField("Position", 1.0); });
                b.WriteField(settings::kFrameRate, GetTimeModeShortName(11));
                Marker(b, "Only", 10, 0);
            });
        },
        &Access::Version5Settings, true);
    // Nothing in the file gives a viewing mode or a default camera, so both checks show the values
    // that the reset puts in.
    EXPECT_EQ(scene->GetGlobalCameraSettings()->GetDefaultViewingMode(), 0);
    EXPECT_STREQ(scene->GetGlobalCameraSettings()->GetDefaultCamera().Buffer(), "Producer Perspective");
    EXPECT_EQ(Time().GetTimeMode(), 11);
    EXPECT_EQ(Time().GetTimeMarkerCount(), 1);
}

// --- hostile blocks ---------------------------------------------------------------------------------------

struct HostileCase {
    const char* name;
    Fields fields;
    // A plain pointer, so the loop below can recognise the gobo case by comparing it.
    void (*step)(YMoxReaderMox&, YMoxScene&);
    // Runs after the read, with the scene that was read into and the reader's message.
    std::function<void(YMoxScene&, const YString&)> check;
};

TEST_F(YMoxReaderMoxSettingsTest, HostileBlocksReadToTheirSoundOutcome)
{
    const HostileCase cases[] = {
        {"a Count of 2^31 - 1 with one Plane reads the plane and stops",
         [](YMoxFieldFile& f) {
             Block(f, settings::kShadowPlanes, [](YMoxFieldFile& b) {
                 // The count is far above the fields present. Reading must follow the planes that
                 // are there and stop after one.
                 b.WriteField(moxschema::common::kCount, INT_MAX);
                 Plane(b, 7.0, 1.0, 1);
                 // Written after the plane to show that running out of planes does not end the
                 // block: the shadow flag is still read, unlike with a count of 0.
                 b.WriteField(settings::kUseShadow, 1);
             });
         },
         &Access::GlobalLight,
         [](YMoxScene& s, const YString& message) {
             // Returns from this check alone when it fails, before GetShadowPlane(0) is used.
             ASSERT_EQ(s.GetGlobalLightSettings()->GetShadowPlaneCount(), 1);
             EXPECT_DOUBLE_EQ(s.GetGlobalLightSettings()->GetShadowPlane(0)->origin.y, 7.0);
             EXPECT_TRUE(s.GetGlobalLightSettings()->GetShadowEnable());
             EXPECT_NE(std::string(message.Buffer()).find("1 of the 2147483647 planes"), std::string::npos)
                 << message.Buffer();
         }},
        {"a Count of 2^31 - 1 with no Plane reads none",
         [](YMoxFieldFile& f) {
             // The count alone, with no plane behind it, must give an empty list and not entries
             // filled with zeros.
             Block(f, settings::kShadowPlanes,
                   [](YMoxFieldFile& b) { b.WriteField(moxschema::common::kCount, INT_MAX); });
         },
         &Access::GlobalLight,
         [](YMoxScene& s, const YString&) { EXPECT_EQ(s.GetGlobalLightSettings()->GetShadowPlaneCount(), 0); }},
        {"a Count of 2 with one Plane gives one plane",
         [](YMoxFieldFile& f) {
             Block(f, settings::kShadowPlanes, [](YMoxFieldFile& b) {
                 b.WriteField(moxschema::common::kCount, 2);
                 // One plane short of its count. The plane that is present is kept and not dropped
                 // for the missing one.
                 Plane(b, 7.0, 1.0, 0);
             });
         },
         &Access::GlobalLight,
         [](YMoxScene& s, const YString&) { EXPECT_EQ(s.GetGlobalLightSettings()->GetShadowPlaneCount(), 1); }},
        {"a negative Count reads no plane",
         [](YMoxFieldFile& f) {
             Block(f, settings::kShadowPlanes, [](YMoxFieldFile& b) {
                 // The most negative int. A plane does follow, so the count of 0 planes afterwards
                 // comes from the negative number and not from an empty block.
                 b.WriteField(moxschema::common::kCount, INT_MIN);
                 Plane(b, 7.0, 1.0, 0);
             });
         },
         &Access::GlobalLight,
         [](YMoxScene& s, const YString&) { EXPECT_EQ(s.GetGlobalLightSettings()->GetShadowPlaneCount(), 0); }},
        {"a Plane with too few values takes zeros for the rest",
         [](YMoxFieldFile& f) {
             Block(f, settings::kShadowPlanes, [](YMoxFieldFile& b) {
                 b.WriteField(moxschema::common::kCount, 1);
                 b.FieldWriteBegin(settings::kPlane);
                 // Only the origin's x is written, and the other six values are missing.
                 b.FieldWriteDouble(4.0);
                 b.FieldWriteEnd();
             });
         },
         &Access::GlobalLight,
         [](YMoxScene& s, const YString&) {
             ASSERT_EQ(s.GetGlobalLightSettings()->GetShadowPlaneCount(), 1);
             EXPECT_DOUBLE_EQ(s.GetGlobalLightSettings()->GetShadowPlane(0)->origin.x, 4.0);
             // The missing flag reads as 0. A plane made by default is enabled, so false here
             // shows that the value came from the read.
             EXPECT_FALSE(s.GetGlobalLightSettings()->GetShadowPlane(0)->enabled);
         }},
        {"a reference marker outside the markers keeps the reference",
         [](YMoxFieldFile& f) {
             Block(f, settings::kSettings, [](YMoxFieldFile& b) {
                 Marker(b, "One", 0, 0);
                 // One marker makes 0 the only valid index. The number is refused and the earlier
                 // reference stays.
                 b.WriteField(settings::kReferenceTimeIndex, INT_MAX);
             });
         },
         &Access::Time,
         [](YMoxScene& s, const YString&) {
             EXPECT_EQ(s.GetGlobalTimeSettings()->GetTimeMarkerCount(), 1);
             // Asks only for a value below the marker count, so either index 0 or a negative
             // reference passes.
             EXPECT_LT(s.GetGlobalTimeSettings()->GetReferenceTimeIndex(), 1);
         }},
        {"a LightGobo naming no node, a node without light or nothing changes nothing",
         [](YMoxFieldFile& f) {
             Block(f, gobo::kGoboManager, [](YMoxFieldFile& b) {
                 // The gobo itself is defined, so the three entries after it fail for their light
                 // alone: the first has no values at all, "Plain" has no light, and "Missing" is
                 // no node.
                 Block(b, gobo::kGobo, [](YMoxFieldFile& g) {
                     g.WriteField(gobo::kGoboName, "G");
                     g.WriteField(gobo::kGoboPath, "../../outside.tif");
                 });
                 b.FieldWriteBegin(gobo::kLightGobo);
                 b.FieldWriteEnd();
                 b.FieldWriteBegin(gobo::kLightGobo);
                 b.FieldWriteString("Plain");
                 b.FieldWriteString("G");
                 b.FieldWriteEnd();
                 b.FieldWriteBegin(gobo::kLightGobo);
                 b.FieldWriteString("Missing");
                 b.FieldWriteString("G");
                 b.FieldWriteEnd();
             });
         },
         &Access::Gobos,
         [](YMoxScene& s, const YString&) { EXPECT_NE(s.GetRootNode()->FindChild("Plain"), nullptr); }},
    };
    // Added to the fixture's scene, without an attribute, for the gobo case to find.
    YMoxNode* plain = manager->CreateNode("Plain");
    ASSERT_TRUE(scene->GetRootNode()->AddChild(plain));
    // Without the option the gobo step changes no light at all, and the gobo case would pass
    // without having been tried.
    options->SetBoolOption(YStreamOptionsMox::eGobos, true);
    // Each case reads in a child held to a few seconds of processor time: a
    // Count of 2^31 - 1 that drove the loop by itself would keep it for
    // minutes.
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        moxtest::ExpectEndsWithinProcessorSeconds(10, [&] {
            // An empty scene for each case, so the counts in the checks start from nothing.
            YMoxScene* target = manager->CreateScene();
            // The gobo case needs the node "Plain", which exists only in the fixture's scene.
            if (c.step == &Access::Gobos)
                target = scene;
            Read(c.fields, c.step, false, target);
            // Called in the same block as the read, right after it, so it sees the message and the
            // scene of its own case.
            c.check(*target, message);
        });
    }
}

} // namespace
