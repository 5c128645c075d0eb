// The export's skin step on small host scenes of the stand-in host, with
// the walk's nodes made by hand: bone nodes with their bone values filled
// in directly, and object nodes with a mesh of a few control points.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/YMoxCluster.h"
#include "geometry/YMoxMesh.h"
#include "kernel/YMatrix.h"
#include "plugin/LwObjectManager.h"
#include "plugin/LwSceneExporter.h"
#include "plugin/LwSkinMath.h"
#include "plugin/host/LwItemServices.h"
#include "plugin/host/LwObjectServices.h"
#include "plugin/standin/LwStandinHost.h"

namespace {

// Suits values worked out in double. Expected weights with a float map value behind them use
// fractions such as 0.25 or 0.75, which float holds exactly.
constexpr double kTolerance = 1e-9;

// --- the distance rules ---------------------------------------------------------

struct DistanceCase {
    const char* what;
    YMathVector3 point;
    double distance;
};

// The distance goes to the nearest point of the segment, and that point never leaves it. For (13,
// 4, 0) the nearest point is the end (10, 0, 0), which leaves an offset of 3 and 4, so 5; measured
// to the endless line it would be 4.
TEST(LwSkinMathTest, MeasuresDistanceToTheRestSegment)
{
    const YMathVector3 start(0.0, 0.0, 0.0);
    const YMathVector3 end(10.0, 0.0, 0.0);
    const DistanceCase cases[] = {
        {"on the segment", {4.0, 0.0, 0.0}, 0.0},
        {"beside the segment", {4.0, 3.0, 0.0}, 3.0},
        {"beside the end itself", {10.0, 0.0, 2.0}, 2.0},
        {"beyond the end", {13.0, 4.0, 0.0}, 5.0},
        {"before the start", {-3.0, 0.0, 4.0}, 5.0},
        {"at the start", {0.0, 0.0, 0.0}, 0.0},
    };
    for (const DistanceCase& c : cases)
        EXPECT_NEAR(LwPointSegmentDistance(start, end, c.point), c.distance, kTolerance) << c.what;
    // A segment of length 0 measures from its start.
    EXPECT_NEAR(LwPointSegmentDistance(start, start, YMathVector3(3.0, 4.0, 0.0)), 5.0, kTolerance);
}

// From type 1 to type 8 the exponent doubles with each step, as 2^(type - 1): type 3 gives 3^4 =
// 81 and type 4 gives 2^8 = 256. Type 0 and types outside the range leave the distance as it is.
// Type 8 at distance 2 gives 2^128, which is just too large for a float, so the power must be
// worked out in double.
TEST(LwSkinMathTest, RaisesTheDistanceByFalloffType)
{
    struct Case {
        int type;
        double d;
        double power;
    };
    const Case cases[] = {
        {0, 3.0, 3.0},      {1, 3.0, 3.0},   {2, 3.0, 9.0},        {3, 3.0, 81.0},
        {4, 2.0, 256.0},    {8, 2.0, std::ldexp(1.0, 128)},         {9, 3.0, 3.0},
        {-1, 3.0, 3.0},     {8, 0.0, 0.0},   {5, 1.0, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(LwFalloffPower(c.d, c.type), c.power) << "type " << c.type << " d " << c.d;
}

// The factor in a limited range is the square of the smooth step: halfway between 2 and 6 the step
// is 0.5 and the factor 0.25. Inside the inner limit it is 1, from the outer limit on it is 0.
TEST(LwSkinMathTest, FadesTheLimitedRangeSmoothly)
{
    EXPECT_DOUBLE_EQ(LwSmoothStepDown(0.0), 1.0);
    EXPECT_DOUBLE_EQ(LwSmoothStepDown(0.5), 0.5);
    EXPECT_DOUBLE_EQ(LwSmoothStepDown(1.0), 0.0);
    EXPECT_DOUBLE_EQ(LwLimitedRangeFactor(2.0, 2.0, 6.0), 1.0);   // at the inner limit
    EXPECT_DOUBLE_EQ(LwLimitedRangeFactor(4.0, 2.0, 6.0), 0.25);  // halfway: s = 0.5
    EXPECT_DOUBLE_EQ(LwLimitedRangeFactor(6.0, 2.0, 6.0), 0.0);   // at the outer limit
    EXPECT_DOUBLE_EQ(LwLimitedRangeFactor(9.0, 2.0, 6.0), 0.0);
    // Limits that meet give a hard edge, never a division by zero.
    EXPECT_DOUBLE_EQ(LwLimitedRangeFactor(2.5, 2.0, 2.0), 0.0);
}

// --- the skin step ----------------------------------------------------------------

struct BoneSetup {
    const char* name;
    YMathVector3 restPosition;
    YMathVector3 restRotation;
    double restLength = 10.0;
    int flags = kLwBoneDeforms;
    double strength = 1.0;
    double inner = 0.0;
    double outer = 0.0;
    int falloff = 0;
};

// Runs ExportSkin on nodes that were made by hand. The host and the exporter both have to know
// each item: the host lists an object's bones, and the exporter finds the node of each listed bone
// by its item id. AddObject and AddBone therefore register the item with the host first and give
// the node the same id. Clusters are then read from the object's geometry, or from the record of
// the bone they belong to.
class LwSceneExporterSkinTest : public ::testing::Test {
protected:
    // ExportSkin needs the host's services, which Init fetches; without them it fails. The ASSERT
    // also stops a test from going on with an exporter that isn't ready.
    void SetUp() override { ASSERT_TRUE(mExporter.Init(mHost.Global(), mHost.Local())); }

    // A host object and its node with a mesh of the points (none without
    // points), at the top of the export.
    LwNode* AddObject(const char* name, const std::vector<YMathVector3>& points)
    {
        const LwItemId item = mHost.Items().Add(kLwItemObject, name);
        LwNode* node = mExporter.GetManager()->CreateNode(name, item);
        EXPECT_TRUE(node && node->SetItemKind(kLwItemObject));
        // An empty list leaves the node without an attribute, which suits objects that only carry
        // bones.
        if (!points.empty()) {
            auto* mesh = static_cast<YMoxMesh*>(mExporter.GetManager()->CreateMesh());
            EXPECT_TRUE(mesh && mesh->InitControlPoints(static_cast<int>(points.size())));
            for (size_t i = 0; i < points.size(); ++i)
                mesh->GetControlPoints()[i] = YVector4(points[i].x, points[i].y, points[i].z, 1.0);
            node->SetNodeAttribute(mesh);
        }
        EXPECT_TRUE(mExporter.GetRootNode()->AddChild(node));
        mExporter.ObjectNodes().push_back(node);
        return node;
    }

    // A host bone under the parent item and its node under the parent node,
    // with the bone values as the walk reads them.
    LwNode* AddBone(const BoneSetup& setup, LwNode* parent)
    {
        const LwItemId item = mHost.Items().Add(kLwItemBone, setup.name, parent->GetItemId());
        LwNode* node = mExporter.GetManager()->CreateNode(setup.name, item);
        // Setting the kind gives the node its record, so this has to come before the record is
        // used.
        EXPECT_TRUE(node && node->SetItemKind(kLwItemBone));
        LwBoneRecord& record = *node->GetKindRecord();
        for (int i = 0; i < 3; ++i) {
            record.restPosition[i] = setup.restPosition[i];
            record.restRotation[i] = setup.restRotation[i];
        }
        record.restLength = setup.restLength;
        record.boneFlags = setup.flags;
        record.strength = setup.strength;
        record.innerLimit = setup.inner;
        record.outerLimit = setup.outer;
        // Used when an object is deformed by its own bones. For bones borrowed from another object
        // the falloff comes from the host's value instead, which this helper doesn't set.
        record.falloffType = setup.falloff;
        EXPECT_TRUE(parent->AddChild(node));
        mExporter.BoneNodes().push_back(node);
        return node;
    }

    // Dereferences the attribute, so it is only for nodes that were given a mesh.
    static YMoxGeometry& GeometryOf(LwNode* node) { return *static_cast<YMoxGeometry*>(node->GetNodeAttribute()); }

    // The weight of each control point in the cluster (0 where it has none).
    static std::vector<double> Weights(const YMoxCluster* cluster, int pointCount)
    {
        std::vector<double> weights(static_cast<size_t>(pointCount), 0.0);
        for (int i = 0; cluster && i < cluster->GetControlPointIndicesCount(); ++i)
            weights[static_cast<size_t>(cluster->GetControlPointIndices()[i])] += cluster->GetControlPointWeights()[i];
        return weights;
    }

    // The expected list needs one entry for each control point, as its size is passed on as the
    // point count. An expected 0 is met both by a point with weight 0 and by one the cluster
    // doesn't list.
    static void ExpectWeights(const YMoxCluster* cluster, const std::vector<double>& expected, const char* what)
    {
        const std::vector<double> weights = Weights(cluster, static_cast<int>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(weights[i], expected[i], kTolerance) << what << ", point " << i;
    }

    // Declared before the exporter, so it is destroyed after it: the exporter holds on to services
    // that belong to this host.
    LwStandinHost mHost;
    LwSceneExporter mExporter;
};

// ExportSkin returns 1 for success and 0 for failure. A node without geometry counts as success,
// because there is nothing to skin and the export should go on.
TEST_F(LwSceneExporterSkinTest, NullNodeFailsAndNodeWithoutGeometryIsLeftAlone)
{
    EXPECT_EQ(mExporter.ExportSkin(nullptr), 0);
    const LwItemId item = mHost.Items().Add(kLwItemObject, "Null");
    LwNode* node = mExporter.GetManager()->CreateNode("Null", item);
    EXPECT_EQ(mExporter.ExportSkin(node), 1);
    // Without the host's services nothing is skinned.
    LwSceneExporter uninitialised;
    LwNode* body = uninitialised.GetManager()->CreateNode("Body", item);
    body->SetNodeAttribute(uninitialised.GetManager()->CreateMesh());
    EXPECT_EQ(uninitialised.ExportSkin(body), 0);
}

// An object without bones is the commonest case: it gets the remainder
// cluster, linked to itself, holding every point with weight 1.
TEST_F(LwSceneExporterSkinTest, ObjectWithoutBonesGetsOneRemainderCluster)
{
    LwNode* body = AddObject("Body", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    ASSERT_EQ(mExporter.ExportSkin(body), 1);
    YMoxGeometry& geometry = GeometryOf(body);
    ASSERT_EQ(geometry.GetClusterCount(), 1);
    YMoxCluster* remainder = geometry.GetCluster(0);
    EXPECT_EQ(remainder->GetLink(), body);
    EXPECT_EQ(remainder->GetLinkMode(), 0);
    EXPECT_TRUE(remainder->GetTransformLinkScaling().IsEqual3(YVector4(1, 1, 1, 1)));
    ExpectWeights(remainder, {1.0, 1.0, 1.0}, "remainder");
}

// A bone's weight is its pull divided by the sum of all pulls, so a lone bone without limits gets
// 1 however far away the point is. The third point lies 30 beyond the bone's end, and neither that
// nor the falloff type changes the result.
TEST_F(LwSceneExporterSkinTest, SingleBoneTakesEveryPointWholly)
{
    LwNode* body = AddObject("Body", {{0, 0, 0}, {5, 3, 0}, {40, -2, 7}});
    BoneSetup arm{"Arm", {0, 0, 0}, {0, 0, 0}};
    arm.falloff = 2;
    LwNode* bone = AddBone(arm, body);
    ASSERT_EQ(mExporter.ExportSkin(body), 1);
    YMoxGeometry& geometry = GeometryOf(body);
    // The remainder cluster is only made when some point is not fully covered, and here no point
    // has anything left over.
    ASSERT_EQ(geometry.GetClusterCount(), 1); // no remainder
    YMoxCluster* cluster = geometry.GetCluster(0);
    EXPECT_EQ(cluster->GetLink(), bone);
    EXPECT_EQ(bone->GetKindRecord()->cluster, cluster);
    ExpectWeights(cluster, {1.0, 1.0, 1.0}, "single bone");
    // Without weight maps the host's mesh is not asked for.
    EXPECT_EQ(mHost.Items().Scene().meshInfosMade, 0);
}

// Both bones lie 2 away from the point, with pulls of 1 / (1 + 2) each, which makes half for each.
TEST_F(LwSceneExporterSkinTest, EqualBonesAtEqualDistanceShareThePoint)
{
    // Two bones along X, one above and one below the point.
    LwNode* body = AddObject("Body", {{5, 0, 0}});
    AddBone({"Upper", {0, 2, 0}, {0, 0, 0}}, body);
    AddBone({"Lower", {0, -2, 0}, {0, 0, 0}}, body);
    ASSERT_EQ(mExporter.ExportSkin(body), 1);
    YMoxGeometry& geometry = GeometryOf(body);
    ASSERT_EQ(geometry.GetClusterCount(), 2);
    ExpectWeights(geometry.GetCluster(0), {0.5}, "upper");
    ExpectWeights(geometry.GetCluster(1), {0.5}, "lower");
}

// Distance and strength are the same for both bones, so without the limits they would share the
// point equally. Only the range decides that Near takes all of it.
TEST_F(LwSceneExporterSkinTest, FullyReachingLimitedBoneTakesThePointFromPartlyReachingOne)
{
    // The point lies 2 from each bone: inside Near's inner limit, halfway
    // through Far's range (factor 0.25).
    LwNode* body = AddObject("Body", {{5, 0, 0}});
    BoneSetup nearBone{"Near", {0, 2, 0}, {0, 0, 0}};
    nearBone.flags = kLwBoneDeforms | kLwBoneLimited;
    nearBone.inner = 3.0;
    nearBone.outer = 4.0;
    BoneSetup farBone{"Far", {0, -2, 0}, {0, 0, 0}};
    farBone.flags = kLwBoneDeforms | kLwBoneLimited;
    farBone.inner = 1.0;
    farBone.outer = 3.0;
    AddBone(nearBone, body);
    AddBone(farBone, body);
    ASSERT_EQ(mExporter.ExportSkin(body), 1);
    YMoxGeometry& geometry = GeometryOf(body);
    ASSERT_EQ(geometry.GetClusterCount(), 2); // range sum 1.25: no remainder
    ExpectWeights(geometry.GetCluster(0), {1.0}, "near");
    ExpectWeights(geometry.GetCluster(1), {0.0}, "far");
}

TEST_F(LwSceneExporterSkinTest, PartlyReachingLimitedBoneLeavesTheRestToTheRemainder)
{
    LwNode* body = AddObject("Body", {{5, 2, 0}, {5, 9, 0}});
    BoneSetup arm{"Arm", {0, 0, 0}, {0, 0, 0}};
    arm.flags = kLwBoneDeforms | kLwBoneLimited;
    arm.inner = 1.0;
    arm.outer = 3.0;
    AddBone(arm, body);
    ASSERT_EQ(mExporter.ExportSkin(body), 1);
    YMoxGeometry& geometry = GeometryOf(body);
    ASSERT_EQ(geometry.GetClusterCount(), 2);
    ExpectWeights(geometry.GetCluster(0), {0.25, 0.0}, "arm");
    // The remainder comes after the clusters of the bones and links to the object itself.
    EXPECT_EQ(geometry.GetCluster(1)->GetLink(), body);
    ExpectWeights(geometry.GetCluster(1), {0.75, 1.0}, "remainder");
}

// The pull is strength / (1 + power of the distance). With type 0 the pulls are 1/2 and 1/3, so
// Upper gets 0.6; with type 3 they are 1/2 and 1/17, so it gets 17/19, about 0.89.
TEST_F(LwSceneExporterSkinTest, FalloffTypeOfTheFirstBoneShapesTheShares)
{
    // The point lies 1 from Upper and 2 from Lower.
    struct Case {
        int falloff;
        double upper;
    };
    const Case cases[] = {
        {0, (1.0 / 2.0) / (1.0 / 2.0 + 1.0 / 3.0)},   // d
        {3, (1.0 / 2.0) / (1.0 / 2.0 + 1.0 / 17.0)},  // d^4
    };
    // Each case is an object of its own with its own bones.
    for (const Case& c : cases) {
        LwNode* body = AddObject("Body", {{5, 0, 0}});
        BoneSetup upper{"Upper", {0, 1, 0}, {0, 0, 0}};
        upper.falloff = c.falloff;
        AddBone(upper, body);
        // Keeps the default falloff 0 in both cases. The expected shares raise this bone's
        // distance by Upper's type as well, so one type holds for the whole object.
        AddBone({"Lower", {0, -2, 0}, {0, 0, 0}}, body);
        ASSERT_EQ(mExporter.ExportSkin(body), 1);
        ExpectWeights(GeometryOf(body).GetCluster(0), {c.upper}, "upper");
        ExpectWeights(GeometryOf(body).GetCluster(1), {1.0 - c.upper}, "lower");
    }
}

// Long pulls with 1 * 30 / (1 + 2) = 10 and Short with 1 / (1 + 2), which makes 30/31 and 1/31.
// Short's length of 10 doesn't count, because its flags don't ask for it.
TEST_F(LwSceneExporterSkinTest, StrengthByLengthAndNonDeformingBones)
{
    LwNode* body = AddObject("Body", {{5, 0, 0}});
    BoneSetup longBone{"Long", {0, 2, 0}, {0, 0, 0}};
    longBone.flags = kLwBoneDeforms | kLwBoneStrengthByLength;
    longBone.restLength = 30.0; // reaches the point at distance 2 as well
    // Starts right at the point, so it would pull strongly if it were counted. Without the deform
    // flag it gets neither a cluster nor a share in the sum.
    BoneSetup resting{"Resting", {5, 0, 0}, {0, 0, 0}};
    resting.flags = 0;
    AddBone(longBone, body);
    AddBone({"Short", {0, -2, 0}, {0, 0, 0}}, body);
    AddBone(resting, body);
    ASSERT_EQ(mExporter.ExportSkin(body), 1);
    YMoxGeometry& geometry = GeometryOf(body);
    ASSERT_EQ(geometry.GetClusterCount(), 2);
    ExpectWeights(geometry.GetCluster(0), {30.0 / 31.0}, "strength times length");
    ExpectWeights(geometry.GetCluster(1), {1.0 / 31.0}, "plain strength");
}

// Rest transforms accumulate child first: the child's own, then its
// parent's.
TEST_F(LwSceneExporterSkinTest, ChildBoneRestsInItsParentsTurnedFrame)
{
    LwNode* body = AddObject("Body", {{0, 12, 0}});
    BoneSetup parentSetup{"Parent", {0, 0, 0}, {0, 0, 90}};
    // The parent doesn't deform, but its rest transform still has to carry over to the child.
    parentSetup.flags = 0;
    LwNode* parent = AddBone(parentSetup, body);
    BoneSetup childSetup{"Child", {10, 0, 0}, {0, 0, 0}};
    childSetup.restLength = 5.0;
    LwNode* child = AddBone(childSetup, parent);
    ASSERT_EQ(mExporter.ExportSkin(body), 1);
    const LwBoneRecord& record = *child->GetKindRecord();
    // The child starts at (10, 0, 0) in the parent's frame, and the parent's quarter turn about Z
    // takes X to Y, which gives (0, 10, 0). A bone runs along its own X axis, so with length 5 it
    // ends at (0, 15, 0).
    EXPECT_TRUE(record.segmentStart.IsEqual3(YVector4(0, 10, 0, 1)));
    EXPECT_TRUE(record.segmentEnd.IsEqual3(YVector4(0, 15, 0, 1)));
    YMoxCluster* cluster = record.cluster;
    ASSERT_NE(cluster, nullptr);
    EXPECT_TRUE(cluster->GetTransformLinkTranslation().IsEqual3(YVector4(0, 10, 0, 1)));
    EXPECT_TRUE(cluster->GetTransformLinkRotation().IsEqual3(YVector4(0, 0, 90, 1)));
    EXPECT_TRUE(cluster->GetTransformTranslation().IsEqual3(YVector4(0, 0, 0, 1)));
    EXPECT_TRUE(cluster->GetTransformScaling().IsEqual3(YVector4(1, 1, 1, 1)));
    EXPECT_EQ(parent->GetKindRecord()->cluster, nullptr); // does not deform

    // The matrix by itself must agree with the segment above: it takes the bone's origin to the
    // segment's start.
    YMathMatrix matrix;
    mExporter.AccumulateRestMatrix(child, matrix);
    YMathVector3 origin;
    MatrixTransformPoint(origin, matrix, YMathVector3(0, 0, 0));
    EXPECT_NEAR(origin.y, 10.0, kTolerance);
}

// A bone object hanging under another object's turned bone: its bones rest
// where they are in the bone object's own space.
TEST_F(LwSceneExporterSkinTest, RestTransformsAreRelativeToTheBoneObject)
{
    LwNode* rig = AddObject("Rig", {});
    BoneSetup carrierSetup{"Carrier", {0, 0, 0}, {0, 0, 90}};
    carrierSetup.flags = 0;
    LwNode* carrier = AddBone(carrierSetup, rig);
    LwNode* body = AddObject("Body", {{10, 0, 0}});
    // Moves the node only; the host's item was added without a parent and stays that way. Rest
    // transforms are accumulated over the nodes, so this is what puts the carrier above the
    // object.
    ASSERT_TRUE(carrier->AddChild(body)); // moves it from the top
    LwNode* arm = AddBone({"Arm", {10, 0, 0}, {0, 0, 0}}, body);
    ASSERT_EQ(mExporter.ExportSkin(body), 1);
    const LwBoneRecord& record = *arm->GetKindRecord();
    // The walk up the parents must end at the object that owns the bones. If it went on to the
    // carrier, the quarter turn would put the start at (0, 10, 0).
    EXPECT_TRUE(record.segmentStart.IsEqual3(YVector4(10, 0, 0, 1)));
    EXPECT_TRUE(record.segmentEnd.IsEqual3(YVector4(20, 0, 0, 1)));
    EXPECT_TRUE(record.cluster->GetTransformLinkRotation().IsEqual3(YVector4(0, 0, 0, 1)));
    ExpectWeights(record.cluster, {1.0}, "arm");
}

// The node is only in the exporter's list of bone nodes and has no parent, which is enough for the
// lookup by item id to find it. The export fails with an error naming the bone, instead of leaving
// it out without a word.
TEST_F(LwSceneExporterSkinTest, BoneNodeWithoutBoneValuesFailsTheSkin)
{
    LwNode* body = AddObject("Body", {{0, 0, 0}});
    const LwItemId item = mHost.Items().Add(kLwItemBone, "Bare", body->GetItemId());
    LwNode* bare = mExporter.GetManager()->CreateNode("Bare", item); // no kind, so no record
    mExporter.BoneNodes().push_back(bare);
    EXPECT_EQ(mExporter.ExportSkin(body), 0);
    EXPECT_NE(std::string(mExporter.GetError().GetLastErrorString()).find("Bare"), std::string::npos);
}

// The host lists First, Skipped and Late, and Skipped has no node. The walk stops there and
// doesn't pass over it, so Late gets no cluster although it has a node and the deform flag.
TEST_F(LwSceneExporterSkinTest, BonesEndAtTheFirstOneNotExported)
{
    LwNode* body = AddObject("Body", {{5, 0, 0}});
    LwNode* first = AddBone({"First", {0, 2, 0}, {0, 0, 0}}, body);
    mHost.Items().Add(kLwItemBone, "Skipped", body->GetItemId());
    const LwItemId lateItem = mHost.Items().Add(kLwItemBone, "Late", body->GetItemId());
    LwNode* late = mExporter.GetManager()->CreateNode("Late", lateItem);
    ASSERT_TRUE(late->SetItemKind(kLwItemBone));
    late->GetKindRecord()->boneFlags = kLwBoneDeforms;
    mExporter.BoneNodes().push_back(late);
    ASSERT_EQ(mExporter.ExportSkin(body), 1);
    ASSERT_EQ(GeometryOf(body).GetClusterCount(), 1);
    EXPECT_EQ(GeometryOf(body).GetCluster(0)->GetLink(), first);
    EXPECT_EQ(late->GetKindRecord()->cluster, nullptr);
}

// A bone that should follow a weight map only, but has none, falls back to the distance rules with
// a warning. The skin is exported twice with the same exporter, to show that the warning isn't
// repeated.
TEST_F(LwSceneExporterSkinTest, WeightMapOnlyBoneWithoutMapIsWarnedAboutOncePerExport)
{
    LwNode* body = AddObject("Body", {{5, 0, 0}, {6, 0, 0}, {7, 0, 0}});
    BoneSetup arm{"Arm", {0, 0, 0}, {0, 0, 0}};
    arm.flags = kLwBoneDeforms | kLwBoneWeightMapOnly;
    AddBone(arm, body);
    ASSERT_EQ(mExporter.ExportSkin(body), 1);
    ASSERT_EQ(mExporter.ExportSkin(body), 1);
    const std::vector<LwStandinLogEntry> warnings = mHost.LogOf(LwStandinEvent::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].title, "MOX Export Status: ");
    EXPECT_EQ(warnings[0].text, "Bones Arm is weight map driven only, but can't find Weight map");
    // Without a map the bone pulls by the distance rules.
    ExpectWeights(GeometryOf(body).GetCluster(0), {1.0, 1.0, 1.0}, "unmapped");
}

// A host whose bone list comes round again ends the list there.
LwItemInfoFuncs gLoopingItems{};
// The exporter takes the host's entry point as a plain function pointer, which can't carry any
// state, so the two replacements below reach the real one through this variable. It must be set
// before Init, since they call it without a check.
LwGlobalFunc gRealGlobal = nullptr;

// Passes each request on and changes only the item service. The record is copied first, so the
// host's own table stays as it is for others. Every request fills the shared copy anew, which also
// clears a change made through the other replacement.
void* LoopingGlobal(const char* name, int useMode)
{
    void* record = gRealGlobal(name, useMode);
    if (record && std::string(name) == kLwItemInfoService) {
        gLoopingItems = *static_cast<LwItemInfoFuncs*>(record);
        // Each bone names itself as its successor, the shortest possible loop.
        gLoopingItems.next = [](LwItemId bone) { return bone; };
        return &gLoopingItems;
    }
    return record;
}

// Works like the function above, but with a loop in the list of children, which the search for the
// falloff type walks.
void* LoopingChildrenGlobal(const char* name, int useMode)
{
    void* record = gRealGlobal(name, useMode);
    if (record && std::string(name) == kLwItemInfoService) {
        gLoopingItems = *static_cast<LwItemInfoFuncs*>(record);
        gLoopingItems.nextChild = [](LwItemId, LwItemId child) { return child; };
        return &gLoopingItems;
    }
    return record;
}

// The only child is not a bone, so the search has to ask for the next one and gets the same child
// again. It must notice this and give up with 0; otherwise the call would never return.
TEST_F(LwSceneExporterSkinTest, ChildListThatComesRoundAgainEnds)
{
    gRealGlobal = mHost.Global();
    LwSceneExporter exporter;
    ASSERT_TRUE(exporter.Init(LoopingChildrenGlobal, mHost.Local()));
    const LwItemId body = mHost.Items().Add(kLwItemObject, "Body");
    mHost.Items().Add(kLwItemObject, "Part", body);
    EXPECT_EQ(exporter.GetBoneFalloffType(body), 0);
}

// Builds its nodes by hand, as AddObject and AddBone work on the fixture's exporter, which was set
// up with the unchanged host.
TEST_F(LwSceneExporterSkinTest, BoneListThatComesRoundAgainEnds)
{
    gRealGlobal = mHost.Global();
    LwSceneExporter exporter;
    ASSERT_TRUE(exporter.Init(LoopingGlobal, mHost.Local()));
    const LwItemId item = mHost.Items().Add(kLwItemObject, "Body");
    LwNode* body = exporter.GetManager()->CreateNode("Body", item);
    auto* mesh = static_cast<YMoxMesh*>(exporter.GetManager()->CreateMesh());
    ASSERT_TRUE(mesh->InitControlPoints(1));
    body->SetNodeAttribute(mesh);
    ASSERT_TRUE(exporter.GetRootNode()->AddChild(body));
    const LwItemId boneItem = mHost.Items().Add(kLwItemBone, "Arm", item);
    LwNode* bone = exporter.GetManager()->CreateNode("Arm", boneItem);
    ASSERT_TRUE(bone->SetItemKind(kLwItemBone));
    bone->GetKindRecord()->boneFlags = kLwBoneDeforms;
    bone->GetKindRecord()->strength = 1.0;
    ASSERT_TRUE(body->AddChild(bone));
    exporter.BoneNodes().push_back(bone);
    ASSERT_EQ(exporter.ExportSkin(body), 1);
    // Arm is taken once, when it is first met. Going round the loop must not add it again, or it
    // would get a second cluster and a share of its own weight.
    ASSERT_EQ(mesh->GetClusterCount(), 1);
    EXPECT_EQ(bone->GetKindRecord()->cluster, mesh->GetCluster(0));
}

// --- weight maps and bones of another object, through the host's services ---------

constexpr uint32_t kWeightMap = LwFourCode('W', 'G', 'H', 'T');

// A host mesh of the points with the weight maps given as (map name, point
// index, value).
struct MapValue {
    const char* map;
    int point;
    float value;
};

// Builds one vertex map for each distinct name, in the order the names first appear. A point
// without an entry has no value in the map, which is not the same as a stored 0. Coordinates are
// narrowed to float, as the host's mesh keeps them.
std::unique_ptr<LwStandinMesh> HostMesh(LwStandinSceneValues& scene, const std::vector<YMathVector3>& points,
                                        const std::vector<MapValue>& values)
{
    auto mesh = std::make_unique<LwStandinMesh>();
    for (const YMathVector3& p : points)
        mesh->points.push_back({float(p.x), float(p.y), float(p.z)});
    for (const MapValue& value : values) {
        // Maps are matched by the address of the name that the scene hands out, not by its text.
        // The scene passed in therefore has to be the one of the host that later looks up the map.
        const LwStandinMapName* name = scene.MapName(kWeightMap, value.map);
        LwStandinVertexMap* map = nullptr;
        for (LwStandinVertexMap& known : mesh->maps)
            map = known.name == name ? &known : map;
        if (!map) {
            // Adding a map can move the others in memory, so the pointer is taken afterwards and
            // looked up again for each value.
            mesh->maps.emplace_back();
            map = &mesh->maps.back();
            map->name = name;
            map->dimension = 1;
        }
        map->values[value.point] = {value.value};
    }
    return mesh;
}

// Adds host meshes to the fixture. A control point has no host id of its own: the export reads its
// map value through the id at the same index in the node's PointIds. RecordHostPoints fills that
// list, so it has to run after the host mesh is set and before ExportSkin.
class LwSceneExporterSkinHostTest : public LwSceneExporterSkinTest {
protected:
    // The node's point ids as the mesh export records them: the host's ids
    // of the record's points, in scan order.
    void RecordHostPoints(LwNode* node, int frozen)
    {
        auto* objects = static_cast<LwObjectInfoFuncs*>(mHost.Global()(kLwObjectInfoService, 0));
        LwMeshInfo* mesh = objects->meshInfo(node->GetItemId(), frozen);
        ASSERT_NE(mesh, nullptr);
        // Emptied first, because the scan appends and the index of an id must equal the index of
        // its control point.
        node->PointIds().clear();
        mesh->scanPoints(
            mesh,
            [](void* data, LwPointId point) {
                static_cast<std::vector<LwPointId>*>(data)->push_back(point);
                return 0;
            },
            &node->PointIds());
        // The record belongs to the caller and has to be given back. It is also counted by the
        // host, which matters to the tests that compare the numbers of records made and released.
        mesh->destroy(mesh);
    }
};

// A bone with a weight map has its pull scaled by the map; a bone driven
// by its map only takes the map's value. Points without a value get none.
TEST_F(LwSceneExporterSkinHostTest, WeightMapsScaleOrReplaceTheBonesPull)
{
    const std::vector<YMathVector3> points{{5, 0, 0}, {6, 0, 0}, {7, 0, 0}};
    LwNode* body = AddObject("Body", points);
    LwStandinSceneValues& scene = mHost.Items().Scene();
    mHost.Items().Values(body->GetItemId()).mesh =
        HostMesh(scene, points, {{"ArmMap", 0, 0.5f}, {"ArmMap", 2, 0.25f}, {"LegMap", 0, 0.75f}, {"LegMap", 1, 2.0f}});
    RecordHostPoints(body, 0);
    LwNode* arm = AddBone({"Arm", {0, 2, 0}, {0, 0, 0}}, body);
    BoneSetup legSetup{"Leg", {0, -2, 0}, {0, 0, 0}};
    legSetup.flags = kLwBoneDeforms | kLwBoneWeightMapOnly;
    LwNode* leg = AddBone(legSetup, body);
    mHost.Items().Values(arm->GetItemId()).weightMap = "ArmMap";
    mHost.Items().Values(leg->GetItemId()).weightMap = "LegMap";
    // Read after RecordHostPoints, which takes a record of its own, so the difference further down
    // counts the skin step alone.
    const int made = scene.meshInfosMade;
    ASSERT_EQ(mExporter.ExportSkin(body), 1);
    ExpectWeights(arm->GetKindRecord()->cluster, {0.25, 0.0, 0.125}, "arm: half share times map");
    ExpectWeights(leg->GetKindRecord()->cluster, {0.75, 2.0, 0.0}, "leg: the map itself");
    // The weights of the third point add up to only 0.125, but no remainder is made: it fills gaps
    // left by limited ranges, not those left by the maps.
    EXPECT_EQ(GeometryOf(body).GetClusterCount(), 2);
    EXPECT_TRUE(mHost.LogOf(LwStandinEvent::Warning).empty());
    // One record was taken for both maps, and given back.
    EXPECT_EQ(scene.meshInfosMade, made + 1);
    EXPECT_EQ(scene.meshInfosReleased, scene.meshInfosMade);
}

// Control points beyond the host points the mesh recorded read no map
// value: a map-only bone gives them no weight.
TEST_F(LwSceneExporterSkinHostTest, ControlPointsWithoutHostPointGetNoMapValue)
{
    const std::vector<YMathVector3> hostPoints{{5, 0, 0}, {6, 0, 0}};
    LwNode* body = AddObject("Body", {{5, 0, 0}, {6, 0, 0}, {7, 0, 0}});
    LwStandinSceneValues& scene = mHost.Items().Scene();
    mHost.Items().Values(body->GetItemId()).mesh =
        HostMesh(scene, hostPoints, {{"ArmMap", 0, 0.5f}, {"ArmMap", 1, 0.75f}});
    RecordHostPoints(body, 0);
    body->PointIds().shrink_to_fit(); // no room past the recorded ids
    BoneSetup arm{"Arm", {0, 0, 0}, {0, 0, 0}};
    arm.flags = kLwBoneDeforms | kLwBoneWeightMapOnly;
    LwNode* bone = AddBone(arm, body);
    mHost.Items().Values(bone->GetItemId()).weightMap = "ArmMap";
    ASSERT_EQ(mExporter.ExportSkin(body), 1);
    ExpectWeights(bone->GetKindRecord()->cluster, {0.5, 0.75, 0.0}, "map only");
}

// The maps are read through the record whose points the mesh was built
// from: here the frozen mesh of a subdivided object.
TEST_F(LwSceneExporterSkinHostTest, WeightMapsOfAFrozenMeshAreReadThroughIt)
{
    const std::vector<YMathVector3> cage{{5, 0, 0}, {6, 0, 0}};
    const std::vector<YMathVector3> frozen{{5, 0, 0}, {5.5, 0, 0}, {6, 0, 0}};
    LwNode* body = AddObject("Body", frozen);
    LwStandinSceneValues& scene = mHost.Items().Scene();
    LwStandinItemValues& values = mHost.Items().Values(body->GetItemId());
    values.mesh = HostMesh(scene, cage, {{"ArmMap", 0, 0.1f}, {"ArmMap", 1, 0.1f}});
    values.frozenMesh = HostMesh(scene, frozen, {{"ArmMap", 0, 0.5f}, {"ArmMap", 1, 0.5f}, {"ArmMap", 2, 0.5f}});
    // Records the ids of the frozen mesh, which is how the export can tell that the maps must be
    // read through that one.
    RecordHostPoints(body, 1);
    LwNode* arm = AddBone({"Arm", {0, 0, 0}, {0, 0, 0}}, body);
    mHost.Items().Values(arm->GetItemId()).weightMap = "ArmMap";
    ASSERT_EQ(mExporter.ExportSkin(body), 1);
    ExpectWeights(arm->GetKindRecord()->cluster, {0.5, 0.5, 0.5}, "frozen map");
    EXPECT_EQ(scene.meshInfosMade, scene.meshInfosReleased);
}

// Works on host items alone, with no nodes. Group comes before Late among Body's children and is
// searched to the bottom first, so Deep is found and gives 3. A bone asked directly gives its own
// type; an item without bones, or no item at all, gives 0.
TEST_F(LwSceneExporterSkinHostTest, FalloffTypeIsTheFirstBoneFoundDepthFirst)
{
    const LwItemId body = mHost.Items().Add(kLwItemObject, "Body");
    const LwItemId group = mHost.Items().Add(kLwItemObject, "Group", body);
    const LwItemId deep = mHost.Items().Add(kLwItemBone, "Deep", group);
    const LwItemId late = mHost.Items().Add(kLwItemBone, "Late", body);
    mHost.Items().Values(deep).falloff = 3;
    mHost.Items().Values(late).falloff = 6;
    EXPECT_EQ(mExporter.GetBoneFalloffType(body), 3);
    EXPECT_EQ(mExporter.GetBoneFalloffType(late), 6);
    EXPECT_EQ(mExporter.GetBoneFalloffType(mHost.Items().Add(kLwItemObject, "Plain")), 0);
    EXPECT_EQ(mExporter.GetBoneFalloffType(kLwNoItem), 0);
}

// An object deformed by another object's bones: their clusters, and the
// falloff the host gives those bones.
TEST_F(LwSceneExporterSkinHostTest, BonesOfAnotherObjectDeformTheMesh)
{
    LwNode* skeleton = AddObject("Skeleton", {});
    BoneSetup upperSetup{"Upper", {0, 1, 0}, {0, 0, 0}};
    upperSetup.falloff = 0; // the record's value is not the one used here
    LwNode* upper = AddBone(upperSetup, skeleton);
    LwNode* lower = AddBone({"Lower", {0, -2, 0}, {0, 0, 0}}, skeleton);
    mHost.Items().Values(upper->GetItemId()).falloff = 3;
    LwNode* body = AddObject("Body", {{5, 0, 0}});
    mHost.Items().Values(body->GetItemId()).boneSource = skeleton->GetItemId();
    ASSERT_EQ(mExporter.ExportSkin(body), 1);
    YMoxGeometry& geometry = GeometryOf(body);
    ASSERT_EQ(geometry.GetClusterCount(), 2);
    EXPECT_EQ(geometry.GetCluster(0)->GetLink(), upper);
    EXPECT_EQ(geometry.GetCluster(1)->GetLink(), lower);
    // The host's type 3 makes the pulls 1/2 and 1/17, so Upper gets 17/19. Had the record's 0 been
    // used, its share would be 0.6.
    const double upperShare = (1.0 / 2.0) / (1.0 / 2.0 + 1.0 / 17.0); // d^4
    ExpectWeights(geometry.GetCluster(0), {upperShare}, "upper");
}

} // namespace
