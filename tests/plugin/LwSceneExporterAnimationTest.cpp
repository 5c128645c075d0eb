// The export's animation through the stand-in host: each channel into its
// curve with its scale and offset, key shapes, zoom as field of view, a
// targeted camera's bank as roll and its look-at, morph channels, and one
// orientation of a camera in every take.
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation/YFCurve.h"
#include "animation/YFCurveKey.h"
#include "geometry/YMoxGeometry.h"
#include "plugin/LwAxisConversion.h"
#include "plugin/LwEnvelopeKeys.h"
#include "plugin/LwEnvelopeKeysCompare.h"
#include "plugin/LwObjectManager.h"
#include "plugin/LwRequestOptions.h"
#include "plugin/LwSceneExporter.h"
#include "plugin/standin/LwStandinHost.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"

namespace {

constexpr double d = 57.29577951308232;
constexpr const char* kTake = "Take 001";

YTime Seconds(double seconds)
{
    YTime time;
    time.SetSecondDouble(seconds);
    return time;
}

// The params fill param from index 0, so the list must not be longer than that array. Their
// meaning depends on the shape: for Bezier2D they are the incoming handle's time and value, then
// the outgoing handle's; for linear and Bezier keys the first two are the incoming and outgoing
// slopes.
LwStandinKey Key(double time, double value, int shape = kLwShapeTCB, std::initializer_list<double> params = {})
{
    LwStandinKey key;
    key.time = time;
    key.value = value;
    key.shape = shape;
    int i = 0;
    for (double p : params)
        key.param[i++] = p;
    return key;
}

class LwSceneExporterAnimationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Init comes first, as the helpers take the manager, the name table and the root node from
        // the exporter. A failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(mExporter.Init(mHost.Global(), mHost.Local()));
        // With everything switched on, a test that wants a part left out has to clear its flag
        // itself.
        mExporter.SetFlags(kLwExportEverything);
        mExporter.SetTakeName(kTake);
    }

    // A host item and its node under the root, entered in the name table as
    // the item walk enters it; lights and cameras get their attribute.
    LwNode* Make(int type, const std::string& name, LwNode* parent = nullptr)
    {
        // The id given here goes into the name table and the node, and Values later finds the
        // host's data again through the node's id.
        const LwItemId item = mHost.Items().Add(type, name);
        // The table may number a name that is taken, but the node below is made with the name as
        // given. Items of one test therefore need different names to keep the two alike.
        mExporter.GetItemNames().Add(name.c_str(), item, true);
        LwNode* node = mExporter.GetManager()->CreateNode(name.c_str(), item);
        // The host's type number doubles as the node's kind. EXPECT is used because ASSERT returns
        // without a value, which does not compile in a function that returns a pointer.
        EXPECT_TRUE(node->SetItemKind(type));
        // The scene export walks down from the root, so a node left out of the tree would not be
        // visited.
        EXPECT_TRUE((parent ? parent : mExporter.GetRootNode())->AddChild(node));
        if (type == kLwItemLight)
            node->SetNodeAttribute(mExporter.GetManager()->CreateLight());
        if (type == kLwItemCamera)
            node->SetNodeAttribute(mExporter.GetManager()->CreateCamera());
        return node;
    }
    LwStandinItemValues& Values(LwNode* node) { return mHost.Items().Values(node->GetItemId()); }
    // Returns the envelope by reference so that a test can set tension, bias and end behaviours,
    // or replace the keys, after the channel is made.
    LwStandinEnvelope& Channel(LwNode* node, const std::string& name, std::initializer_list<LwStandinKey> keys)
    {
        LwStandinChannel& channel = Values(node).channels.channels.emplace_back();
        channel.name = name;
        channel.envelope.keys.assign(keys);
        return channel.envelope;
    }
    // The node's transform at time 0 as the export's item walk leaves it.
    void ExportStill(LwNode* node)
    {
        // Pivots are exported before the transform. A failure here ends this helper and not the
        // calling test, so the test goes on with a node that has no still transform.
        ASSERT_EQ(1, mExporter.ExportPivots(node->GetItemId(), node));
        mExporter.ExportTransform(node->GetItemId(), node);
    }
    template <class Record>
    Record& Service(const char* name)
    {
        // The cast is unchecked, so Record has to be the type that belongs to the service name.
        // The reference leads to the host's own record: a function pointer changed through it is
        // what the exporter meets at its next call, even after Init.
        return *static_cast<Record*>(mHost.Global()(name, kLwUseMode));
    }
    // The item's first channel, as the export finds it.
    LwChannelId FirstChannel(LwNode* node, LwChannelGroupId& group)
    {
        // The group is handed back as well, because ReadEnvelopeKeys needs it together with the
        // channel. Passing null to nextChannel asks for the first one.
        group = Service<LwItemInfoFuncs>(kLwItemInfoService).channelGroup(node->GetItemId());
        return Service<LwChannelInfoFuncs>(kLwChannelInfoService).nextChannel(group, nullptr);
    }
    YMoxTakeNode* Take(LwNode* node)
    {
        // Searches by name and not by index, since a node has its default take before any
        // animation is exported. Null means the export made no take of this name.
        for (int i = 0; i < node->GetTakeNodeCount(); ++i)
            if (node->GetTakeNode(i)->GetName() == kTake)
                return node->GetTakeNode(i);
        return nullptr;
    }

    // Declared ahead of the exporter, the host is built first and destroyed last, so the services
    // given to Init outlive the exporter that uses them.
    LwStandinHost mHost;
    LwSceneExporter mExporter;
};

// --- channels ------------------------------------------------------------------------

TEST_F(LwSceneExporterAnimationTest, EachChannelGoesToItsCurveWithItsScaleAndOffset)
{
    // Positions grow by 100 and change axes: 1.5 on host X becomes -150 on Y, host Y goes to Z and
    // host Z to X. Angles go from radians to degrees, so 0.5 gives about 28.65. A light's heading
    // is taken from 90 degrees, 90 - 28.65 = 61.35, and its pitch and bank swap curves compared
    // with the other kinds. Intensity 0.8 becomes 80, and zoom 1 becomes 2 * atan(1 / 1) = 90
    // degrees.
    const struct {
        int type;
        const char* channel;
        double value;
        ETakeChannel curve;
        double expected;
    } cases[] = {
        {kLwItemObject, "Position.X", 1.5, ETakeChannel::eTranslationY, -150.0},
        {kLwItemObject, "Position.Y", 1.5, ETakeChannel::eTranslationZ, 150.0},
        {kLwItemObject, "Position.Z", 1.5, ETakeChannel::eTranslationX, 150.0},
        {kLwItemObject, "Rotation.H", 0.5, ETakeChannel::eRotationZ, -0.5 * d},
        {kLwItemObject, "Rotation.P", 0.5, ETakeChannel::eRotationY, 0.5 * d},
        {kLwItemObject, "Rotation.B", 0.5, ETakeChannel::eRotationX, -0.5 * d},
        {kLwItemObject, "Scale.X", 2.0, ETakeChannel::eScalingY, 2.0},
        {kLwItemObject, "Scale.Y", 2.0, ETakeChannel::eScalingZ, 2.0},
        {kLwItemObject, "Scale.Z", 2.0, ETakeChannel::eScalingX, 2.0},
        {kLwItemBone, "Rotation.B", 0.5, ETakeChannel::eRotationX, -0.5 * d},
        {kLwItemLight, "Rotation.H", 0.0, ETakeChannel::eRotationZ, 90.0},
        {kLwItemLight, "Rotation.H", 0.5, ETakeChannel::eRotationZ, 90.0 - 0.5 * d},
        {kLwItemLight, "Rotation.P", 0.5, ETakeChannel::eRotationX, 0.5 * d},
        {kLwItemLight, "Rotation.B", 0.5, ETakeChannel::eRotationY, 0.5 * d},
        {kLwItemLight, "Color.R", 0.25, ETakeChannel::eColorR, 0.25},
        {kLwItemLight, "Color.G", 0.25, ETakeChannel::eColorG, 0.25},
        {kLwItemLight, "Color.B", 0.25, ETakeChannel::eColorB, 0.25},
        {kLwItemLight, "Intensity", 0.8, ETakeChannel::eIntensity, 80.0},
        {kLwItemCamera, "Rotation.H", 0.5, ETakeChannel::eRotationZ, -0.5 * d},
        {kLwItemCamera, "ZoomFactor", 1.0, ETakeChannel::eFieldOfView, 90.0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.channel);
        LwNode* node = Make(c.type, "Item" + std::to_string(n++));
        // The second key matters: a zoom channel with a single key ends as a plain value without
        // keys, and the count of 2 below would fail.
        Channel(node, c.channel, {Key(0.0, c.value), Key(1.0, 0.0)});
        ASSERT_EQ(1, mExporter.ExportNodeAnimation(node));
        YMoxTakeNode* take = node->GetCurrentTakeNode();
        // The export leaves the take it made as the node's current one, which later code relies on
        // when it asks for the current take.
        ASSERT_EQ(Take(node), take);
        YFCurve* curve = take->GetChannelCurve(c.curve);
        ASSERT_NE(nullptr, curve);
        ASSERT_EQ(2, curve->KeyGetCount());
        EXPECT_NEAR(c.expected, curve->KeyGetValue(0), 1e-4);
        EXPECT_EQ(Seconds(1.0), curve->KeyGetTime(1));
    }
}

TEST_F(LwSceneExporterAnimationTest, ASpotLightsConeIsTheWholeAngleAndOtherLightsHaveNone)
{
    LwNode* spot = Make(kLwItemLight, "Spot");
    // The light type decides whether the cone is exported, so it is set before the export. The
    // second light keeps the type it was created with.
    static_cast<YMoxLight*>(spot->GetLight())->SetLightType(eMoxLightSpot);
    Channel(spot, "ConeAngle", {Key(0.0, 0.25), Key(1.0, 0.5)});
    LwNode* point = Make(kLwItemLight, "Point");
    Channel(point, "ConeAngle", {Key(0.0, 0.25), Key(1.0, 0.5)});
    ASSERT_EQ(1, mExporter.ExportAnimation());
    // The factor is 2 * 180 / pi, which turns a half angle in radians into a whole one in degrees:
    // 0.25 gives about 28.65.
    EXPECT_NEAR(0.25 * 114.59155902616465, Take(spot)->GetConeAngle()->KeyGetValue(0), 1e-4);
    EXPECT_EQ(0, Take(point)->GetConeAngle()->KeyGetCount());
}

// Channels another kind has, and names the export does not know, are
// passed over unread.
TEST_F(LwSceneExporterAnimationTest, ChannelsOfOtherKindsAreLeftOut)
{
    LwNode* object = Make(kLwItemObject, "Object");
    Channel(object, "Intensity", {Key(0.0, 1.0), Key(1.0, 2.0)});
    Channel(object, "ZoomFactor", {Key(0.0, 1.0), Key(1.0, 2.0)});
    Channel(object, "Dissolve", {Key(0.0, 1.0), Key(1.0, 2.0)});
    ASSERT_EQ(1, mExporter.ExportNodeAnimation(object));
    // Having channels is enough to get a take, even when none of them suits an object. An item
    // without channels gets none, as the next test shows.
    ASSERT_NE(nullptr, Take(object));
}

TEST_F(LwSceneExporterAnimationTest, AnItemWithoutChannelsGetsNoTake)
{
    LwNode* node = Make(kLwItemObject, "Still");
    ASSERT_EQ(1, mExporter.ExportNodeAnimation(node));
    // The one take counted here is the node's default take.
    EXPECT_EQ(1, node->GetTakeNodeCount());
}

TEST_F(LwSceneExporterAnimationTest, ExportAnimationWalksEveryNodeBelowTheRoot)
{
    // Three levels deep, so a walk that stopped at the root's direct children would miss two of
    // the nodes.
    LwNode* top = Make(kLwItemObject, "Top");
    LwNode* child = Make(kLwItemObject, "Child", top);
    LwNode* grandchild = Make(kLwItemObject, "Grandchild", child);
    for (LwNode* node : {top, child, grandchild})
        Channel(node, "Position.Z", {Key(0.0, 1.0), Key(1.0, 2.0)});
    ASSERT_EQ(1, mExporter.ExportAnimation());
    for (LwNode* node : {top, child, grandchild})
        ASSERT_NE(nullptr, Take(node)) << node->GetName().Buffer();
}

// --- keys ------------------------------------------------------------------------------

// Host keys of every shape, read and converted, come back from the curve as
// the host has them.
TEST_F(LwSceneExporterAnimationTest, KeysOfEveryShapeReachTheCurve)
{
    LwNode* node = Make(kLwItemObject, "Keyed");
    LwStandinEnvelope& envelope = Channel(
        node, "Position.Z",
        {Key(0.0, 1.0, kLwShapeBezier2D, {0.0, 0.0, 0.4, 0.2}), Key(1.0, 2.0, kLwShapeBezier2D, {-0.5, -0.1, 0.0, 0.0}),
         Key(2.0, 0.5, kLwShapeTCB), Key(3.0, 0.0, kLwShapeLinear), Key(4.0, 3.0, kLwShapeStepped),
         Key(6.0, 1.0, kLwShapeBezier2D, {-0.25, 0.5, 0.0, 0.0})});
    // Values other than zero, so that a conversion which dropped tension or bias would not pass
    // the comparison at the end.
    envelope.keys[2].tension = 0.5;
    envelope.keys[2].bias = -0.25;
    envelope.preBehavior = 1;
    envelope.postBehavior = 1;
    ASSERT_EQ(1, mExporter.ExportNodeAnimation(node));
    const YFCurve* curve = Take(node)->GetTranslationX();
    ASSERT_EQ(6, curve->KeyGetCount());
    EXPECT_EQ(YFCurveKey::eTangentTCB, curve->KeyGetTangentMode(1));
    // A host key's shape rules the stretch that ends at it, while a curve key rules the stretch
    // that starts at it. Each shape therefore moves one key back: the linear host key 3 shows at
    // curve key 2, and the stepped key 4 at curve key 3.
    EXPECT_EQ(YFCurveKey::eInterpolationLinear, curve->KeyGetInterpolation(2));
    EXPECT_EQ(YFCurveKey::eInterpolationConstant, curve->KeyGetInterpolation(3));
    EXPECT_EQ(YFCurveKey::eTangentBreak, curve->KeyGetTangentMode(4));
    EXPECT_TRUE(curve->KeyIsRightWeighted(0)); // a handle of 0.4 of its second

    LwEnvelopeKeys host;
    for (const LwStandinKey& k : envelope.keys) {
        LwEnvelopeKey& key = host.AddKey();
        key.time = k.time, key.value = k.value, key.shape = k.shape;
        key.tension = k.tension, key.bias = k.bias;
        if (k.shape == kLwShapeBezier2D) {
            key.inHandleTime = k.param[0], key.inHandleValue = k.param[1];
            key.outHandleTime = k.param[2], key.outHandleValue = k.param[3];
            // Slopes are derived from the handles, so this comes after all four handle values are
            // set.
            key.DeriveSlopesFromHandles();
        }
    }
    LwEnvelopeKeys back;
    // The scale 0.01 undoes the factor of 100 put on positions: a host value of 2 is 200 in the
    // curve and 2 again here. No offset applies, as the item has no pivot.
    LwCurveToKeys(back, curve, 0.01, 0.0, 0.0);
    lwtest::ExpectSameKeys(host, back);
}

TEST_F(LwSceneExporterAnimationTest, ReadingKeysDropsAKeyAtThePreviousKeysTime)
{
    LwNode* node = Make(kLwItemObject, "Close");
    LwStandinEnvelope& envelope =
        Channel(node, "Position.Z", {Key(0.5, 1.0), Key(0.5 + 1e-17, 2.0), Key(1.0, 3.0, kLwShapeLinear, {0.5, -0.5})});
    // Two different numbers, so that swapping the behaviours before and after the keys would be
    // noticed.
    envelope.preBehavior = 3;
    envelope.postBehavior = 4;
    LwChannelGroupId group = nullptr;
    const LwChannelId channel = FirstChannel(node, group);
    LwEnvelopeKeys keys;
    ASSERT_TRUE(mExporter.ReadEnvelopeKeys(keys, channel, group));
    ASSERT_EQ(2, keys.GetCount());
    EXPECT_EQ(3, keys.preBehavior);
    EXPECT_EQ(4, keys.postBehavior);
    EXPECT_EQ(1.0, keys[0].value);
    EXPECT_EQ(3.0, keys[1].value);
    EXPECT_EQ(kLwShapeLinear, keys[1].shape);
    EXPECT_EQ(0.5, keys[1].inSlope);
    EXPECT_EQ(-0.5, keys[1].outSlope);
}

// Keys a confused host hands over out of order, at no time or with a shape
// no host has are kept out of the curve's order or made plain keys.
TEST_F(LwSceneExporterAnimationTest, ReadingKeysKeepsOutKeysThatWouldBreakTheOrder)
{
    // NaN compares false with everything, so a check for a time at or before the previous one
    // would let it through; it needs a check of its own.
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    // Each row lists the times that survive. A key has to lie later than the last one kept: after
    // 1.0 the key at 0.5 goes and 2.0 stays. A distance of 1e-12 seconds is a difference between
    // doubles but falls on the same tick of the curve's time. Times of 1e300 either way are
    // dropped, even as the first key. An unknown shape does not cost the key, it just turns into
    // -1.
    const struct {
        const char* name;
        std::vector<LwStandinKey> keys;
        std::vector<double> times;
        int lastShape;
    } cases[] = {
        {"backwards", {Key(1.0, 0.0), Key(0.5, 0.0), Key(2.0, 0.0)}, {1.0, 2.0}, 0},
        {"no time", {Key(1.0, 0.0), Key(nan, 0.0), Key(2.0, 0.0)}, {1.0, 2.0}, 0},
        {"endless time", {Key(1.0, 0.0), Key(inf, 0.0), Key(-inf, 0.0)}, {1.0}, 0},
        {"one tick apart", {Key(1.0, 0.0), Key(1.0 + 1e-12, 0.0), Key(2.0, 0.0)}, {1.0, 2.0}, 0},
        {"beyond the curve's times", {Key(-1e300, 0.0), Key(1.0, 0.0), Key(1e300, 0.0)}, {1.0}, 0},
        {"shape no host has", {Key(1.0, 0.0), Key(2.0, 0.0, 1000000)}, {1.0, 2.0}, -1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LwNode* node = Make(kLwItemObject, "Confused" + std::to_string(n++));
        LwStandinEnvelope& envelope = Channel(node, "Position.Z", {});
        // Channel takes an initializer list, which cannot be made from a vector, so the keys are
        // assigned afterwards through the envelope.
        envelope.keys.assign(c.keys.begin(), c.keys.end());
        LwChannelGroupId group = nullptr;
        const LwChannelId channel = FirstChannel(node, group);
        LwEnvelopeKeys keys;
        ASSERT_TRUE(mExporter.ReadEnvelopeKeys(keys, channel, group));
        // A fatal check, because the loop and the last-key lookup below index by these counts;
        // with no keys the lookup would ask for index -1.
        ASSERT_EQ(static_cast<int>(c.times.size()), keys.GetCount());
        for (int i = 0; i < keys.GetCount(); ++i)
            EXPECT_EQ(c.times[size_t(i)], keys[i].time);
        EXPECT_EQ(c.lastShape, keys[keys.GetCount() - 1].shape);
    }
}

TEST_F(LwSceneExporterAnimationTest, AnEnvelopeTheHostCannotReadFailsTheExport)
{
    LwNode* node = Make(kLwItemObject, "Broken");
    Channel(node, "Position.Z", {Key(0.0, 1.0), Key(1.0, 2.0)});
    // This replacement reports success for the time alone, so reading fails at the first other
    // value asked for. A lambda without captures is needed to convert to the record's function
    // pointer.
    Service<LwEnvelopeFuncs>(kLwEnvelopesService).keyGet = [](LwEnvelopeId, LwEnvKeyId, int tag, double*) {
        return tag == kLwKeyTime ? 1 : 0;
    };
    EXPECT_EQ(0, mExporter.ExportAnimation());
    // The message has to name the channel, so that the user can find the envelope in a large
    // scene.
    EXPECT_NE(std::string::npos,
              std::string(mExporter.GetError().GetLastErrorString()).find("Cannot read the envelope \"Position.Z\""));

    // A missing function has to give a plain false and not be called.
    Service<LwEnvelopeFuncs>(kLwEnvelopesService).keyGet = nullptr;
    LwChannelGroupId group = nullptr;
    LwEnvelopeKeys keys;
    EXPECT_FALSE(mExporter.ReadEnvelopeKeys(keys, FirstChannel(node, group), group));
}

// --- pivots -------------------------------------------------------------------------------

// Position keys less the pivot, as the default translation is: at time 0
// the take and the default take agree.
TEST_F(LwSceneExporterAnimationTest, PositionKeysLessThePivotAgreeWithTheDefaultTranslation)
{
    LwNode* node = Make(kLwItemObject, "Door");
    LwStandinItemValues& v = Values(node);
    v.position[0] = 1.0, v.position[1] = 2.0, v.position[2] = 3.0;
    v.pivot[0] = 0.5, v.pivot[1] = 0.1, v.pivot[2] = -0.25;
    // Sets the default translation from position and pivot, which the take's first keys are
    // compared with further down.
    ExportStill(node);
    // The keys at time 0 repeat the still position, so take and default take describe the same
    // pose there.
    Channel(node, "Position.X", {Key(0.0, 1.0), Key(1.0, 4.0)});
    Channel(node, "Position.Y", {Key(0.0, 2.0), Key(1.0, 4.0)});
    Channel(node, "Position.Z", {Key(0.0, 3.0), Key(1.0, 4.0)});
    ASSERT_EQ(1, mExporter.ExportNodeAnimation(node));
    YVector4 t;
    node->GetLclTranslation(t);
    YMoxTakeNode* take = Take(node);
    EXPECT_NEAR(t.x, take->GetTranslationX()->KeyGetValue(0), 1e-4);
    EXPECT_NEAR(t.y, take->GetTranslationY()->KeyGetValue(0), 1e-4);
    EXPECT_NEAR(t.z, take->GetTranslationZ()->KeyGetValue(0), 1e-4);
    // A fixed number backs up the comparisons, which would also hold if both sides ignored the
    // pivot. Host Z is 3 with a pivot of -0.25, so 3 + 0.25 = 3.25, times 100 gives 325 on X.
    EXPECT_NEAR(300.0 + 25.0, take->GetTranslationX()->KeyGetValue(0), 1e-4);
}

// --- cameras ------------------------------------------------------------------------------

TEST_F(LwSceneExporterAnimationTest, ZoomKeysBecomeFieldOfViewKeysWithTheirSlopes)
{
    LwNode* camera = Make(kLwItemCamera, "Camera");
    // For this shape the params are the incoming and outgoing slope: the zoom leaves the first key
    // at 0.5 per second and reaches the second at 0.25.
    Channel(camera, "ZoomFactor", {Key(0.0, 1.0, kLwShapeBezier, {0.0, 0.5}), Key(2.0, 2.0, kLwShapeBezier, {0.25, 0.0})});
    ASSERT_EQ(1, mExporter.ExportNodeAnimation(camera));
    EXPECT_EQ(2, static_cast<YMoxCamera*>(camera->GetCamera())->GetApertureMode());
    const YFCurve* fov = Take(camera)->GetFieldOfView();
    ASSERT_EQ(2, fov->KeyGetCount());
    EXPECT_NEAR(90.0, fov->KeyGetValue(0), 1e-4);
    // The angle is 2 * atan(1 / zoom), so zoom 2 gives about 53.13 degrees: zooming in narrows the
    // view.
    EXPECT_NEAR(2.0 * std::atan(0.5) * d, fov->KeyGetValue(1), 1e-4);
    // d(fov)/d(zoom) = -114.59155902616465 / (1 + zoom^2) at each key.
    EXPECT_NEAR(0.5 * -114.59155902616465 / 2.0, fov->KeyGetRightDerivative(0), 1e-3);
    // The zoom's slope times the derivative of the angle: 0.25 * -114.59 / 5 is about -5.73
    // degrees per second, and the first key comes to about -28.65. The sign turns because a
    // growing zoom narrows the view.
    EXPECT_NEAR(0.25 * -114.59155902616465 / 5.0, fov->KeyGetLeftDerivative(1), 1e-3);
}

// Also when the host's keys come down to one the curve can hold.
TEST_F(LwSceneExporterAnimationTest, OneZoomKeyGivesTheFieldOfViewWithoutKeys)
{
    // The last two rows start with two host keys and lose one while reading, so the choice between
    // keys and a plain value has to follow the keys kept and not the host's count.
    const struct {
        const char* name;
        std::vector<LwStandinKey> keys;
    } cases[] = {
        {"one key", {Key(0.0, 1.0)}},
        {"keys on one tick", {Key(0.0, 1.0), Key(1e-12, 2.0)}},
        {"a key beyond the curve's times", {Key(0.0, 1.0), Key(1e300, 2.0)}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LwNode* camera = Make(kLwItemCamera, "Camera" + std::to_string(n++));
        Channel(camera, "ZoomFactor", {}).keys.assign(c.keys.begin(), c.keys.end());
        ASSERT_EQ(1, mExporter.ExportNodeAnimation(camera));
        const YFCurve* fov = Take(camera)->GetFieldOfView();
        // With no keys the angle is the curve's own value, read with GetValue and not from a key.
        EXPECT_EQ(0, fov->KeyGetCount());
        EXPECT_NEAR(90.0, fov->GetValue(), 1e-4);
    }
}

// A camera without target looks the same way in a still export, in the
// default take of an animated one and in its take at time 0: the
// post-rotation and the take's bank keys give what "Lcl Rotation" gives
// alone.
TEST_F(LwSceneExporterAnimationTest, ACameraHasOneOrientationInEveryTake)
{
    // Three different angles, none of them zero, so that a swapped axis, a lost sign or another
    // order of rotation changes the matrix.
    const double h = 0.3, p = -0.2, b = 0.4;
    LwNode* still = Make(kLwItemCamera, "Still");
    LwNode* animated = Make(kLwItemCamera, "Animated");
    // Both cameras get the same still export; the animation export then runs on one of them, and
    // the other stays as the reference.
    for (LwNode* node : {still, animated}) {
        Values(node).rotation[0] = h, Values(node).rotation[1] = p, Values(node).rotation[2] = b;
        ExportStill(node);
    }
    // The first key of each channel repeats the still angle, so time 0 has to show the same
    // orientation. The second key keeps the channel animated.
    Channel(animated, "Rotation.H", {Key(0.0, h), Key(1.0, 0.0)});
    Channel(animated, "Rotation.P", {Key(0.0, p), Key(1.0, 0.0)});
    Channel(animated, "Rotation.B", {Key(0.0, b), Key(1.0, 0.0)});
    ASSERT_EQ(1, mExporter.ExportNodeAnimation(animated));

    // The take at time 0 on a node of its own with the same pivot set.
    YMoxTakeNode* take = Take(animated);
    // Rebuilds by hand what a reader of the file would see at time 0: the take's three angles as
    // the local rotation, with the animated camera's post-rotation on top.
    LwNode* atTimeZero = Make(kLwItemCamera, "TakeAtTimeZero");
    atTimeZero->SetLclRotation(YVector4(take->GetRotationX()->Evaluate(Seconds(0.0)),
                                        take->GetRotationY()->Evaluate(Seconds(0.0)),
                                        take->GetRotationZ()->Evaluate(Seconds(0.0)), 1.0));
    atTimeZero->SetPostRotation(0, animated->GetPostRotation(0));
    // State 0 puts the pivot set to use; the targeted camera further down, which has no
    // post-rotation, shows 1 instead. Without it and the active rotation this node would not be
    // set up like the animated one.
    atTimeZero->SetPivotSetState(0, 0);
    atTimeZero->SetRotationActive(true);

    int state = -1;
    animated->GetPivotSetState(0, state);
    EXPECT_EQ(0, state);
    EXPECT_TRUE(animated->GetRotationActive());
    const YMoxXMatrix reference = still->GetPivotGlobalMatrix(0, true);
    const YMoxXMatrix defaultTake = animated->GetPivotGlobalMatrix(0, true);
    const YMoxXMatrix takeAtZero = atTimeZero->GetPivotGlobalMatrix(0, true);
    // The upper three by three part holds the rotation, so the cameras' positions are not
    // compared. Angles that went through curve keys get a wider tolerance than those of the
    // default take.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(reference.Get(r, c), defaultTake.Get(r, c), 1e-9) << r << c;
            EXPECT_NEAR(reference.Get(r, c), takeAtZero.Get(r, c), 1e-5) << r << c;
        }
}

TEST_F(LwSceneExporterAnimationTest, ATargetedCameraLooksAtItsTargetAndRollsWithItsBank)
{
    LwNode* target = Make(kLwItemObject, "Target");
    LwNode* camera = Make(kLwItemCamera, "Camera");
    // The host names the target by item id. The export has to find the node made for that id, so
    // the target needs a node of its own and not just a host item.
    Values(camera).target = target->GetItemId();
    Channel(camera, "Rotation.B", {Key(0.0, 0.5), Key(1.0, -0.5, kLwShapeLinear)});
    ASSERT_EQ(1, mExporter.ExportAnimation());
    EXPECT_EQ(target, camera->GetLookAtNode());
    int state = -1;
    camera->GetPivotSetState(0, state);
    EXPECT_EQ(1, state); // no post-rotation
    const YFCurve* roll = Take(camera)->GetRoll();
    ASSERT_EQ(2, roll->KeyGetCount());
    // The bank changes sign on its way to the roll: 0.5 radians become about -28.65 degrees, and
    // -0.5 becomes 28.65.
    EXPECT_NEAR(-0.5 * d, roll->KeyGetValue(0), 1e-4);
    EXPECT_NEAR(0.5 * d, roll->KeyGetValue(1), 1e-4);
    EXPECT_EQ(Seconds(1.0), roll->KeyGetTime(1));
}

TEST_F(LwSceneExporterAnimationTest, ATargetedCamerasBankWithoutKeysStillGivesItsValueToTheRoll)
{
    // The two rows reach the same roll in different ways, one from a single key and the other from
    // the item's still bank. Both are 0.25 radians, so both have to give about -14.32 degrees.
    const struct {
        const char* name;
        std::vector<LwStandinKey> bankKeys; // none: no bank channel
    } cases[] = {{"one bank key", {Key(0.0, 0.25)}}, {"no bank channel", {}}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LwNode* target = Make(kLwItemObject, "Target" + std::to_string(n));
        LwNode* camera = Make(kLwItemCamera, "Camera" + std::to_string(n++));
        Values(camera).target = target->GetItemId();
        Values(camera).rotation[2] = 0.25;
        ExportStill(camera);
        // A channel other than the bank, so that the camera gets a take even in the row without a
        // bank channel.
        Channel(camera, "Position.Z", {Key(0.0, 1.0), Key(1.0, 2.0)});
        // No channel is made for an empty list, as a bank channel without keys would be another
        // case than no bank channel.
        if (!c.bankKeys.empty())
            Channel(camera, "Rotation.B", {}).keys.assign(c.bankKeys.begin(), c.bankKeys.end());
        ASSERT_EQ(1, mExporter.ExportNodeAnimation(camera));
        const YFCurve* roll = Take(camera)->GetRoll();
        EXPECT_EQ(0, roll->KeyGetCount());
        EXPECT_NEAR(-0.25 * d, roll->GetValue(), 1e-4);
    }
}

TEST_F(LwSceneExporterAnimationTest, ACameraWhoseTargetWasNotExportedHasNoTarget)
{
    // This item exists in the host alone, with neither a node nor a name table entry, so the
    // camera's target id leads to nothing in the exported scene.
    const LwItemId skipped = mHost.Items().Add(kLwItemObject, "Skipped");
    LwNode* camera = Make(kLwItemCamera, "Camera");
    Values(camera).target = skipped;
    LwNode* self = Make(kLwItemCamera, "Self");
    // A camera that targets itself has a node to be found, and yet has to count as one without a
    // target.
    Values(self).target = self->GetItemId();
    for (LwNode* node : {camera, self}) {
        ASSERT_EQ(1, mExporter.ExportNodeAnimation(node));
        EXPECT_EQ(nullptr, node->GetLookAtNode());
        int state = -1;
        node->GetPivotSetState(0, state);
        EXPECT_EQ(0, state);
        // Without a target the camera keeps its pivot set in use and a post-rotation of 90 degrees
        // about X, where a targeted one goes without.
        EXPECT_DOUBLE_EQ(90.0, node->GetPostRotation(0).x);
        // A second export turns it no further.
        YVector4 once, twice;
        node->GetLclRotation(once);
        // The second run has to set the rotation anew and not add to it; otherwise the 90 degrees
        // would become 180 and the local rotation would drift.
        ASSERT_EQ(1, mExporter.ExportNodeAnimation(node));
        node->GetLclRotation(twice);
        EXPECT_DOUBLE_EQ(once.x, twice.x);
        EXPECT_DOUBLE_EQ(90.0, node->GetPostRotation(0).x);
    }
}

// --- morphs -------------------------------------------------------------------------------

TEST_F(LwSceneExporterAnimationTest, MorphChannelsDriveTheShapeOfTheirGroupAndName)
{
    LwNode* node = Make(kLwItemObject, "Face");
    auto* mesh = static_cast<YMoxGeometry*>(mExporter.GetManager()->CreateMesh());
    node->SetNodeAttribute(mesh);
    // A shape is matched by its group's name, a dot and the channel's name, so "Smile" in the
    // group "Morphs" drives this one. AddShape returns the shape's index, which the channel
    // lookups below use.
    ASSERT_EQ(0, mesh->AddShape(mExporter.GetManager()->CreateShape(), "Morphs.Smile"));
    ASSERT_EQ(1, mesh->AddShape(mExporter.GetManager()->CreateShape(), "Morphs.Frown"));
    // Gives the node an ordinary animated channel, so that it has a take to look into while the
    // shapes are switched off.
    Channel(node, "Position.Z", {Key(0.0, 1.0), Key(1.0, 2.0)});
    LwStandinChannelGroup& morphs = Values(node).channels.groups.emplace_back();
    morphs.name = "Morphs";
    LwStandinChannel& smile = morphs.channels.emplace_back();
    smile.name = "Smile";
    smile.envelope.keys = {Key(0.0, 0.0), Key(1.0, 0.75)};
    LwStandinChannel& other = morphs.channels.emplace_back();
    // No shape has this name, so the channel has to be passed over. "Frown" is the reverse case, a
    // shape without a channel, and ends up with no keys.
    other.name = "Blink";
    other.envelope.keys = {Key(0.0, 0.0), Key(1.0, 1.0)};

    // With the shapes flag cleared the node's other animation still succeeds, and the shape's
    // curve stays empty.
    mExporter.SetFlags(kLwExportEverything & ~kLwExportShapes);
    ASSERT_EQ(1, mExporter.ExportNodeAnimation(node));
    EXPECT_EQ(0, mesh->GetShapeChannel(Take(node), 0)->KeyGetCount());

    mExporter.SetFlags(kLwExportEverything);
    // Runs the morph step by itself into the take that the export above made. Weights become
    // percentages, so 0.75 reads as 75.
    ASSERT_EQ(1, mExporter.ExportMorphAnimation(node));
    const YFCurve* curve = mesh->GetShapeChannel(Take(node), 0);
    ASSERT_EQ(2, curve->KeyGetCount());
    EXPECT_NEAR(75.0, curve->KeyGetValue(1), 1e-4);
    EXPECT_EQ(0, mesh->GetShapeChannel(Take(node), 1)->KeyGetCount());
}

} // namespace

namespace {

// --- a host that lacks functions ------------------------------------------------------

struct MissingCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // host as their argument.
    void (*withhold)(LwStandinHost& host);
    int result;
    const char* error; // part of the error text, or null
    // This and the next field are looked at when no error is expected; rows that fail can leave
    // them at their defaults.
    bool targeted = true;
    bool morphed = true;
};

// The caller picks the record type to match the service name, as the cast does not check it.
// Changes through the reference reach the host's live record.
template <class Record>
Record& HostService(LwStandinHost& host, const char* name)
{
    return *static_cast<Record*>(host.Global()(name, kLwUseMode));
}

// Each run on a scene of its own: a targeted camera with a position
// channel, and an object with a shape driven by a morph channel.
TEST(LwSceneExporterAnimationMissingHost, AHostFunctionMissingFailsOrLeavesThatPartOut)
{
    // The rows fall into two sorts. Without the functions that list channels or read envelopes the
    // export returns 0 with an error. Without the target or group functions it returns 1 and loses
    // that part alone: the look-at in one row, the morph keys in the other two.
    const MissingCase cases[] = {
        {"channel group", [](LwStandinHost& h) { HostService<LwItemInfoFuncs>(h, kLwItemInfoService).channelGroup = nullptr; },
         0, "channel services"},
        {"next channel", [](LwStandinHost& h) { HostService<LwChannelInfoFuncs>(h, kLwChannelInfoService).nextChannel = nullptr; },
         0, "channel services"},
        {"channel name", [](LwStandinHost& h) { HostService<LwChannelInfoFuncs>(h, kLwChannelInfoService).channelName = nullptr; },
         0, "channel services"},
        {"channel envelope",
         [](LwStandinHost& h) { HostService<LwChannelInfoFuncs>(h, kLwChannelInfoService).channelEnvelope = nullptr; }, 0,
         "Cannot read the envelope"},
        {"next key", [](LwStandinHost& h) { HostService<LwEnvelopeFuncs>(h, kLwEnvelopesService).nextKey = nullptr; }, 0,
         "Cannot read the envelope"},
        {"envelope behaviour",
         [](LwStandinHost& h) { HostService<LwEnvelopeFuncs>(h, kLwEnvelopesService).envelopeGet = nullptr; }, 0,
         "Cannot read the envelope"},
        {"target", [](LwStandinHost& h) { HostService<LwItemInfoFuncs>(h, kLwItemInfoService).target = nullptr; }, 1,
         nullptr, false, true},
        {"next group", [](LwStandinHost& h) { HostService<LwChannelInfoFuncs>(h, kLwChannelInfoService).nextGroup = nullptr; },
         1, nullptr, true, false},
        {"group name", [](LwStandinHost& h) { HostService<LwChannelInfoFuncs>(h, kLwChannelInfoService).groupName = nullptr; },
         1, nullptr, true, false},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each row, because a function taken away stays away and would spoil the
        // rows after it.
        LwStandinHost host;
        LwSceneExporter exporter;
        ASSERT_TRUE(exporter.Init(host.Global(), host.Local()));
        exporter.SetFlags(kLwExportEverything);
        exporter.SetTakeName(kTake);
        // Builds an item the way the fixture does and gives it a position channel as well, so both
        // nodes get a take in the rows that succeed.
        const auto make = [&](int type, const char* name) {
            const LwItemId item = host.Items().Add(type, name);
            exporter.GetItemNames().Add(name, item, true);
            LwNode* node = exporter.GetManager()->CreateNode(name, item);
            EXPECT_TRUE(node->SetItemKind(type));
            EXPECT_TRUE(exporter.GetRootNode()->AddChild(node));
            LwStandinChannel& channel = host.Items().Values(item).channels.channels.emplace_back();
            channel.name = "Position.Z";
            channel.envelope.keys = {Key(0.0, 1.0), Key(1.0, 2.0)};
            return node;
        };
        LwNode* face = make(kLwItemObject, "Face");
        auto* mesh = static_cast<YMoxGeometry*>(exporter.GetManager()->CreateMesh());
        face->SetNodeAttribute(mesh);
        ASSERT_EQ(0, mesh->AddShape(exporter.GetManager()->CreateShape(), "Morphs.Smile"));
        LwStandinChannelGroup& morphs = host.Items().Values(face->GetItemId()).channels.groups.emplace_back();
        morphs.name = "Morphs";
        LwStandinChannel& smile = morphs.channels.emplace_back();
        smile.name = "Smile";
        smile.envelope.keys = {Key(0.0, 0.0), Key(1.0, 0.5)};
        LwNode* camera = make(kLwItemCamera, "Camera");
        camera->SetNodeAttribute(exporter.GetManager()->CreateCamera());
        // The target is an object that has a node, so a missing look-at can be put down to the
        // withheld function.
        host.Items().Values(camera->GetItemId()).target = face->GetItemId();

        // Functions go missing after Init and after the scene is complete, so Init sees a full
        // host and the gap is met during the export itself.
        c.withhold(host);
        EXPECT_EQ(c.result, exporter.ExportAnimation());
        if (c.error) {
            EXPECT_NE(std::string::npos, std::string(exporter.GetError().GetLastErrorString()).find(c.error))
                << exporter.GetError().GetLastErrorString();
            // A failed export may have stopped at any node, so there is no look-at or morph curve
            // to rely on.
            continue;
        }
        // Compares both ways: where the part should be missing, finding it fails the test too.
        EXPECT_EQ(c.targeted, camera->GetLookAtNode() == face);
        EXPECT_EQ(c.morphed, mesh->GetShapeChannel(face->GetCurrentTakeNode(), 0)->KeyGetCount() == 2);
    }
}

} // namespace
