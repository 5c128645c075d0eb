// What one exported node takes of its host item at time 0: translation,
// rotation by item kind, scaling, pivots, rotation limits and light values,
// on nodes made the way the export's item walk makes them.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/LwAxisConversion.h"
#include "plugin/LwObjectManager.h"
#include "plugin/LwRequestOptions.h"
#include "plugin/LwSceneExporter.h"
#include "plugin/standin/LwStandinHost.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/node/YMoxNodeLimits.h"

namespace {

// Exercises the exporter one node at a time: a test adds a host item with its node, writes host
// values in metres and radians, calls an export step directly and reads the node back. The item id
// kept on the node is what joins the two sides. Host x, y, z become library -y, z, x; positions
// are multiplied by 100 and angles by this radian-to-degree factor. The fixture initialises an
// exporter against a host of its own, so no values carry over between tests.
constexpr double d = 57.29577951308232;

// EXPECT_DOUBLE_EQ treats -0.0 and 0.0 as equal, so an axis that is zero and then negated still
// matches. The vector's fourth component is not compared.
void ExpectVector(double x, double y, double z, const YVector4& v)
{
    EXPECT_DOUBLE_EQ(x, v.x);
    EXPECT_DOUBLE_EQ(y, v.y);
    EXPECT_DOUBLE_EQ(z, v.z);
}

class LwSceneExporterTransformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on an exporter
        // that failed to initialise.
        ASSERT_TRUE(mExporter.Init(mHost.Global(), mHost.Local()));
        mExporter.SetFlags(kLwExportEverything);
    }

    // A host item of the type and its node of the same kind under the root.
    LwNode* Make(int type, const std::string& name, LwItemId* itemOut = nullptr)
    {
        const LwItemId item = mHost.Items().Add(type, name);
        LwNode* node = mExporter.GetManager()->CreateNode(name.c_str(), item);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void and this one returns the node.
        EXPECT_TRUE(node->SetItemKind(type));
        EXPECT_TRUE(mExporter.GetRootNode()->AddChild(node));
        if (itemOut)
            *itemOut = item;
        return node;
    }
    LwStandinItemValues& Values(LwNode* node) { return mHost.Items().Values(node->GetItemId()); }
    template <class Record>
    Record& Service(const char* name)
    {
        // The cast is unchecked: Record must be the struct that the named service returns. The
        // reference lets a test overwrite the host's function pointers in place.
        return *static_cast<Record*>(mHost.Global()(name, kLwUseMode));
    }
    YMoxLight* AddLight(LwNode* node, int libraryType)
    {
        auto* light = static_cast<YMoxLight*>(mExporter.GetManager()->CreateLight());
        light->SetLightType(libraryType);
        // Without this step the node's GetLight() is null and ExportLightProperties has nothing to
        // fill.
        node->SetNodeAttribute(light);
        return light;
    }

    // Declared before the exporter so that it is destroyed after it; the exporter was initialised
    // with pointers taken from this host.
    LwStandinHost mHost;
    LwSceneExporter mExporter;
};

TEST_F(LwSceneExporterTransformTest, AnObjectTakesItsPositionRotationAndScaleInLibraryAxes)
{
    LwNode* node = Make(kLwItemObject, "Box");
    LwStandinItemValues& v = Values(node);
    v.position[0] = 1.0, v.position[1] = 2.0, v.position[2] = 3.0;
    v.rotation[0] = 0.5, v.rotation[1] = 0.25, v.rotation[2] = 0.1;
    v.scale[0] = 1.0, v.scale[1] = 2.0, v.scale[2] = 3.0;
    mExporter.ExportTransform(node->GetItemId(), node);
    YVector4 t, r, s;
    // Host (1, 2, 3) gives x = 3 * 100, y = -1 * 100 and z = 2 * 100.
    ExpectVector(300.0, -100.0, 200.0, node->GetLclTranslation(t));
    ExpectVector(-5.729577951308233, 14.32394487827058, -28.64788975654116, node->GetLclRotation(r));
    // Scale takes the same change of axes as position, but neither the sign nor the factor 100,
    // being a plain ratio.
    ExpectVector(3.0, 1.0, 2.0, node->GetLclScaling(s));
}

TEST_F(LwSceneExporterTransformTest, EachKindTurnsByItsOwnRule)
{
    const double h = 0.5, p = 0.25, b = 0.1;
    // An object turns by (-bank, pitch, -heading). A light has pitch on x, bank on y and 90
    // degrees less heading on z; a camera keeps the object's layout but has 90 degrees less bank
    // on x. Heading 0.5 thus gives a light z = 90 - 28.65 = 61.35, and the rows with a zero angle
    // show the bare 90.
    const struct {
        int type;
        double heading, bank;
        YVector4 expected;
    } cases[] = {
        {kLwItemObject, h, b, YVector4(-b * d, p * d, -h * d)},
        {kLwItemLight, h, b, YVector4(p * d, b * d, 90.0 - h * d)},
        {kLwItemLight, 0.0, b, YVector4(p * d, b * d, 90.0)},
        {kLwItemCamera, h, b, YVector4(90.0 - b * d, p * d, -h * d)},
        {kLwItemCamera, h, 0.0, YVector4(90.0, p * d, -h * d)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        LwNode* node = Make(c.type, "Item" + std::to_string(c.type) + std::to_string(c.heading) + std::to_string(c.bank));
        Values(node).rotation[0] = c.heading;
        Values(node).rotation[1] = p;
        Values(node).rotation[2] = c.bank;
        mExporter.ExportTransform(node->GetItemId(), node);
        YVector4 r;
        ExpectVector(c.expected.x, c.expected.y, c.expected.z, node->GetLclRotation(r));
    }
}

TEST_F(LwSceneExporterTransformTest, ABoneTakesItsRestPositionAndRotation)
{
    LwNode* node = Make(kLwItemBone, "Bone");
    LwStandinItemValues& v = Values(node);
    // The animated position and rotation must not show up on a bone: if they were read, 9.0 would
    // appear as x = 900 and heading 1.0 as z = -57.3.
    v.position[2] = 9.0;
    v.rotation[0] = 1.0;
    v.restPosition[0] = 0.5;
    v.restRotation[0] = 0.5, v.restRotation[2] = 0.1;
    // Scale is taken from the ordinary channel even for a bone, and host x arrives on library y.
    v.scale[0] = 2.0;
    mExporter.ExportTransform(node->GetItemId(), node);
    YVector4 t, r, s;
    ExpectVector(0.0, -50.0, 0.0, node->GetLclTranslation(t));
    ExpectVector(-0.1 * d, 0.0, -0.5 * d, node->GetLclRotation(r));
    ExpectVector(1.0, 2.0, 1.0, node->GetLclScaling(s));
}

TEST_F(LwSceneExporterTransformTest, APivotFartherThanAMillionthOfAMetreSwitchesPivotSetZeroOn)
{
    // The size of the offset decides, whatever its sign: 5e-7 and -5e-7 leave the pivots at
    // exactly zero, while -2e-6 passes and becomes -2e-6 * 100 = -2e-4 on library x.
    const struct {
        double z;
        bool on;
        double pivotX;
    } cases[] = {{0.0, false, 0.0}, {5e-7, false, 0.0}, {-5e-7, false, 0.0}, {0.01, true, 1.0}, {-2e-6, true, -2e-4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        // to_string keeps six decimals, so 0.0 and 5e-7 can give the same name. The cases stay
        // apart because values are looked up by item id.
        LwNode* node = Make(kLwItemObject, "Pivot" + std::to_string(c.z));
        Values(node).pivot[2] = c.z;
        EXPECT_EQ(1, mExporter.ExportPivots(node->GetItemId(), node));
        int state = -1;
        node->GetPivotSetState(0, state);
        // The state reads 0 when the pivot set is on and 1 when it is off. The initial -1 matches
        // neither, so a call that wrote nothing would fail here.
        EXPECT_EQ(c.on ? 0 : 1, state);
        ExpectVector(c.pivotX, 0.0, 0.0, node->GetRotationPivot(0));
        ExpectVector(c.pivotX, 0.0, 0.0, node->GetScalingPivot(0));
        EXPECT_FALSE(node->GetRotationActive());
    }
}

TEST_F(LwSceneExporterTransformTest, APivotRotationBecomesThePreRotation)
{
    LwNode* node = Make(kLwItemObject, "Turned");
    // The pivot offset stays zero, so the rotation alone has to switch the pivot set on. It also
    // activates the node's rotation settings, which an offset alone does not.
    Values(node).pivotRotation[0] = 0.5;
    Values(node).pivotRotation[2] = 0.1;
    EXPECT_EQ(1, mExporter.ExportPivots(node->GetItemId(), node));
    int state = -1;
    node->GetPivotSetState(0, state);
    EXPECT_EQ(0, state);
    EXPECT_TRUE(node->GetRotationActive());
    ExpectVector(-0.1 * d, 0.0, -0.5 * d, node->GetPreRotation(0));
    ExpectVector(0.0, 0.0, 0.0, node->GetRotationPivot(0));
}

// The translation less the pivot, which the pivot-aware transform adds back:
// the item stays where the host has it.
TEST_F(LwSceneExporterTransformTest, AnObjectWithAPivotStaysWhereTheHostHasIt)
{
    LwNode* node = Make(kLwItemObject, "Door");
    LwStandinItemValues& v = Values(node);
    v.position[0] = 1.0, v.position[1] = 2.0, v.position[2] = 3.0;
    // In library axes this pivot is x = -0.25 * 100 = -25, y = -0.5 * 100 = -50 and z = 0.
    v.pivot[0] = 0.5, v.pivot[2] = -0.25;
    // The global matrix read below needs both steps: this one puts the pivot on the node, the next
    // one the reduced translation.
    ASSERT_EQ(1, mExporter.ExportPivots(node->GetItemId(), node));
    mExporter.ExportTransform(node->GetItemId(), node);
    YVector4 t;
    ExpectVector(300.0 + 25.0, -100.0 + 50.0, 200.0, node->GetLclTranslation(t));
    // Under the root, whose pivot set is off, the node's own global
    // translation is its local one.
    const YMoxXMatrix& global = node->GetPivotGlobalMatrix(0, true);
    const YMoxXMatrix& root = mExporter.GetRootNode()->GetPivotGlobalMatrix(0, true);
    YMoxXMatrix local;
    // Result first, then the parent's global matrix, then the node's. With the pivot added back, x
    // is 325 - 25 = 300 and y is -50 - 50 = -100; the matrix arithmetic can round, hence the
    // tolerance in the checks.
    YMoxNode::GlobalToLocal(local, root, global);
    YVector4 position = local.GetT();
    EXPECT_NEAR(300.0, position.x, 1e-9);
    EXPECT_NEAR(-100.0, position.y, 1e-9);
    EXPECT_NEAR(200.0, position.z, 1e-9);
}

TEST_F(LwSceneExporterTransformTest, RotationLimitsGoToTheirAxisWithMinimumAndMaximumSwappedWhereNegated)
{
    // Flag bits 0, 1 and 2 limit heading, pitch and bank, which land on z, y and x. They decide
    // which axes are enabled, yet all three ranges are written in each row. Negating a range swaps
    // its ends: heading -0.5 to 1.0 becomes z from -1.0 to 0.5 rad, or -57.3 to 28.6 degrees.
    const struct {
        unsigned int flags;
        bool x, y, z;
        YVector4 minimum, maximum;
    } cases[] = {
        // Heading from -0.5 to 1.0 only.
        {0x01, false, false, true, YVector4(-0.3 * d, -0.2 * d, -57.29577951308232), YVector4(-0.6 * d, 0.4 * d, 28.64788975654116)},
        {0x02, false, true, false, YVector4(-0.3 * d, -0.2 * d, -d), YVector4(-0.6 * d, 0.4 * d, 0.5 * d)},
        {0x04, true, false, false, YVector4(-0.3 * d, -0.2 * d, -d), YVector4(-0.6 * d, 0.4 * d, 0.5 * d)},
        {0x07, true, true, true, YVector4(-0.3 * d, -0.2 * d, -d), YVector4(-0.6 * d, 0.4 * d, 0.5 * d)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        LwNode* node = Make(kLwItemObject, "Limited" + std::to_string(c.flags));
        LwStandinItemValues& v = Values(node);
        v.limitFlags = c.flags;
        // Bank's minimum 0.6 lies above its maximum 0.3. The ends are swapped but not sorted, so x
        // gets minimum -0.3 and maximum -0.6 rad, still inverted.
        v.limitMinimum[0] = -0.5, v.limitMinimum[1] = -0.2, v.limitMinimum[2] = 0.6;
        v.limitMaximum[0] = 1.0, v.limitMaximum[1] = 0.4, v.limitMaximum[2] = 0.3;
        mExporter.ExportRotationLimits(node->GetItemId(), node);
        const YMoxNodeLimits& limits = node->GetLimits();
        bool x, y, z;
        limits.rotation.GetMinEnable(x, y, z);
        EXPECT_EQ(std::vector<bool>({c.x, c.y, c.z}), std::vector<bool>({x, y, z}));
        limits.rotation.GetMaxEnable(x, y, z);
        EXPECT_EQ(std::vector<bool>({c.x, c.y, c.z}), std::vector<bool>({x, y, z}));
        EXPECT_TRUE(limits.GetRotationActive());
        EXPECT_TRUE(node->GetRotationActive());
        ExpectVector(c.minimum.x, c.minimum.y, c.minimum.z, limits.rotation.GetMin());
        ExpectVector(c.maximum.x, c.maximum.y, c.maximum.z, limits.rotation.GetMax());
        EXPECT_FALSE(limits.translation.IsAnyEnabled());
        EXPECT_FALSE(limits.scaling.IsAnyEnabled());
    }
}

TEST_F(LwSceneExporterTransformTest, NoLimitedChannelLeavesTheLimitsOff)
{
    LwNode* node = Make(kLwItemObject, "Free");
    // A limit value counts for nothing without its flag, and limitFlags is not set here.
    Values(node).limitMinimum[0] = -1.0;
    mExporter.ExportRotationLimits(node->GetItemId(), node);
    EXPECT_FALSE(node->GetLimits().rotation.IsAnyEnabled());
    EXPECT_FALSE(node->GetRotationActive());
    ExpectVector(0.0, 0.0, 0.0, node->GetLimits().rotation.GetMin());
}

TEST_F(LwSceneExporterTransformTest, ALightTakesItsColourIntensityAndASpotItsCone)
{
    LwNode* spotNode = Make(kLwItemLight, "Spot");
    YMoxLight* spot = AddLight(spotNode, eMoxLightSpot);
    LwStandinItemValues& v = Values(spotNode);
    v.lightColor[0] = 0.25, v.lightColor[1] = 0.5, v.lightColor[2] = 0.75;
    v.intensity = 0.8;
    v.coneRadius = 0.5;
    mExporter.ExportLightProperties(spotNode->GetItemId(), spotNode);
    const YMoxColor color = spot->GetDefaultColor();
    EXPECT_DOUBLE_EQ(0.25, color.red);
    EXPECT_DOUBLE_EQ(0.5, color.green);
    EXPECT_DOUBLE_EQ(0.75, color.blue);
    EXPECT_DOUBLE_EQ(1.0, color.alpha);
    // The host's intensity is a fraction and the library's a percentage: 0.8 * 100 = 80.
    EXPECT_DOUBLE_EQ(80.0, spot->GetDefaultIntensity());
    // The host value is half the cone in radians, the library's the full angle in degrees: 2 * 0.5
    // rad is 57.3 degrees.
    EXPECT_NEAR(57.29577951308232, spot->GetDefaultConeAngle(), 1e-5); // a curve's float

    // A point light keeps the library's cone.
    LwNode* pointNode = Make(kLwItemLight, "Point");
    YMoxLight* point = AddLight(pointNode, eMoxLightPoint);
    Values(pointNode).coneRadius = 0.5;
    mExporter.ExportLightProperties(pointNode->GetItemId(), pointNode);
    EXPECT_DOUBLE_EQ(45.0, point->GetDefaultConeAngle());
    EXPECT_DOUBLE_EQ(100.0, point->GetDefaultIntensity());
}

TEST_F(LwSceneExporterTransformTest, ANodeWithoutLightIsLeftAlone)
{
    LwNode* node = Make(kLwItemLight, "Bare");
    Values(node).intensity = 3.0;
    mExporter.ExportLightProperties(node->GetItemId(), node);
    EXPECT_EQ(nullptr, node->GetLight());
    // A null node has to be accepted too; returning without a crash is the whole check.
    mExporter.ExportLightProperties(node->GetItemId(), nullptr);
}

// A host record that lacks a function gives the node the library's own
// values instead of a call through null.
TEST_F(LwSceneExporterTransformTest, AHostFunctionMissingLeavesTheLibraryValues)
{
    LwNode* object = Make(kLwItemObject, "Object");
    // These values would be visible if a step still obtained them: position 1.0 as y = -100, and
    // the light's intensity 3.0 as 300.
    Values(object).position[0] = 1.0;
    Values(object).pivot[0] = 1.0;
    Values(object).limitFlags = 0x01;
    LwNode* bone = Make(kLwItemBone, "Bone");
    Values(bone).restPosition[0] = 1.0;
    LwNode* lightNode = Make(kLwItemLight, "Light");
    YMoxLight* light = AddLight(lightNode, eMoxLightSpot);
    Values(lightNode).intensity = 3.0;

    // SetUp has already run Init, so the pointers go missing after initialisation and a step has
    // to test them when it is about to call.
    Service<LwItemInfoFuncs>(kLwItemInfoService).param = nullptr;
    Service<LwItemInfoFuncs>(kLwItemInfoService).limits = nullptr;
    Service<LwBoneInfoFuncs>(kLwBoneInfoService).restParam = nullptr;
    LwLightInfoFuncs& lights = Service<LwLightInfoFuncs>(kLwLightInfoService);
    lights.color = nullptr;
    lights.intensity = nullptr;
    lights.coneAngles = nullptr;

    // Still 1: a missing host function counts as an item without pivot, not as a failed step.
    EXPECT_EQ(1, mExporter.ExportPivots(object->GetItemId(), object));
    mExporter.ExportTransform(object->GetItemId(), object);
    mExporter.ExportRotationLimits(object->GetItemId(), object);
    mExporter.ExportTransform(bone->GetItemId(), bone);
    mExporter.ExportLightProperties(lightNode->GetItemId(), lightNode);
    YVector4 t;
    ExpectVector(0.0, 0.0, 0.0, object->GetLclTranslation(t));
    ExpectVector(0.0, 0.0, 0.0, object->GetRotationPivot(0));
    EXPECT_FALSE(object->GetLimits().rotation.IsAnyEnabled());
    ExpectVector(0.0, 0.0, 0.0, bone->GetLclTranslation(t));
    EXPECT_DOUBLE_EQ(100.0, light->GetDefaultIntensity());
    EXPECT_DOUBLE_EQ(45.0, light->GetDefaultConeAngle());
}

} // namespace
