// Node limits accessor: the kinds' flags and vectors, the rotation
// vocabulary on pivot set 0, limits without a node, limits from a node's
// default pose (frames worked out by hand), the bone direction by child
// category and the farthest control point.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/YMatrix.h"
#include "scene/SceneTestSupport.h"
#include "scene/YMoxGeometryAccess.h"
#include "scene/YMoxObjectManager.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxPivotSet.h"
#include "scene/node/YMoxNodeLimits.h"
#include "scene/node/YMoxNodeLimitsAccessor.h"

namespace {

using namespace scenetest;

// Compares w as well, because several answers below differ in nothing else. The tolerance allows
// for rounding in the trigonometry behind the frames.
void ExpectXYZW(const YVector4& v, const YVector4& expected, const char* what)
{
    EXPECT_NEAR(v.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(v.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(v.z, expected.z, 1e-9) << what;
    EXPECT_NEAR(v.w, expected.w, 1e-9) << what;
}

// The rotation of the Euler angles has the rows given.
void ExpectRotationRows(const YVector4& euler, const std::vector<std::vector<double>>& rows, const char* what)
{
    YMathMatrix m;
    MatrixSetRotation(m, euler.x, euler.y, euler.z);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m.m[r][c], rows[r][c], 1e-9) << what << " row " << r << " column " << c;
}

// Gives each test a fresh manager with the factory records filled, and short helpers for building
// small hierarchies. Records and geometry access are global, so TearDown has to undo them or they
// would carry over into the next test.
class YMoxNodeLimitsAccessorTest : public ::testing::Test {
public:
    // The manager is a member and so exists before SetUp runs; the records go in after whatever
    // its start-up has filled.
    void SetUp() override { FillFactoryRecords(); }
    void TearDown() override
    {
        ClearFactoryRecords();
        GetGeometryAccess().controlPoints = nullptr;
    }

    // Makes a node at the given translation and hangs it under the parent if there is one. It uses
    // EXPECT because GoogleTest's ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    YMoxNode* Node(const char* name, const YVector4& at = YVector4(), YMoxNode* parent = nullptr)
    {
        YMoxNode* node = manager.CreateNode(name);
        EXPECT_NE(node, nullptr);
        node->SetLclTranslation(at);
        if (parent) {
            EXPECT_TRUE(parent->AddChild(node));
        }
        return node;
    }
    // Types: 0 is a root, 1 a limb and 2 a limb node. The type is set before attaching, so the
    // node has its category from the start.
    YMoxNode* Skeleton(const char* name, int type, const YVector4& at, YMoxNode* parent)
    {
        YMoxNode* node = Node(name, at, parent);
        YMoxSkeleton* skeleton = manager.CreateSkeleton();
        skeleton->SetSkeletonType(type);
        EXPECT_EQ(node->SetNodeAttribute(skeleton), nullptr);
        return node;
    }
    YMoxObjectManager manager;
};

// Kinds are 0 for translation, 1 for rotation and 2 for scaling. Auto is not stored by itself: it
// reads as the opposite of the active flag of the kind.
TEST_F(YMoxNodeLimitsAccessorTest, AutoIsTheNegatedActiveFlag)
{
    YMoxNode* node = Node("Joint");
    // The accessor works on the node's own limits, so what it writes can be checked through the
    // node.
    YMoxNodeLimitsAccessor accessor(&node->GetLimits());
    EXPECT_EQ(accessor.GetAxisLength(), 1.0);
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_TRUE(accessor.GetAuto(kind)) << kind;
    accessor.SetAuto(0, false);
    accessor.SetAuto(2, false);
    EXPECT_TRUE(node->GetLimits().GetTranslationActive());
    EXPECT_TRUE(node->GetLimits().GetScalingActive());
    // Translation and scaling were switched above; rotation must not follow them.
    EXPECT_FALSE(node->GetRotationActive());

    // The rotation also turns the set's limit-only space on, and turning
    // it back to auto leaves that space as it is.
    accessor.SetAuto(1, false);
    EXPECT_FALSE(accessor.GetAuto(1));
    EXPECT_TRUE(node->GetRotationActive());
    EXPECT_TRUE(node->GetRotationSpaceForLimitOnly(0));
    accessor.SetAuto(1, true);
    EXPECT_TRUE(accessor.GetAuto(1));
    EXPECT_FALSE(node->GetRotationActive());
    EXPECT_TRUE(node->GetRotationSpaceForLimitOnly(0));
    // Only pivot set 0 is touched.
    EXPECT_FALSE(node->GetRotationSpaceForLimitOnly(1));

    // A kind outside 0 to 2 is ignored when writing and reads as auto.
    accessor.SetAuto(5, false);
    EXPECT_TRUE(accessor.GetAuto(5));
    EXPECT_TRUE(accessor.GetAuto(-1));
}

TEST_F(YMoxNodeLimitsAccessorTest, EnableSetsAllSixSwitchesOnlyWhenItDiffers)
{
    YMoxNode* node = Node("Joint");
    YMoxNodeLimitsAccessor accessor(&node->GetLimits());
    YMoxLimits& translation = node->GetLimits().translation;
    // One switch out of six is enough to count as enabled. Asking for enabled then finds no
    // difference and leaves the other five off, so a partial setup made by hand survives.
    translation.SetMinEnable(true, false, false);
    accessor.SetEnable(0, true);
    bool x, y, z;
    translation.GetMinEnable(x, y, z);
    EXPECT_TRUE(x);
    EXPECT_FALSE(y);
    translation.GetMaxEnable(x, y, z);
    EXPECT_FALSE(x);
    // Now the state does differ, so the one switch that was on goes off.
    accessor.SetEnable(0, false);
    EXPECT_FALSE(translation.IsAnyEnabled());
    EXPECT_FALSE(accessor.GetEnable(0));
    // Scaling had no switch on, so this request turns on all of its minima and maxima.
    accessor.SetEnable(2, true);
    node->GetLimits().scaling.GetMaxEnable(x, y, z);
    EXPECT_TRUE(x && y && z);
    EXPECT_TRUE(accessor.GetEnable(2));
    EXPECT_FALSE(accessor.GetEnable(1));
    // An unknown kind takes no switch and reads as not enabled.
    accessor.SetEnable(5, true);
    EXPECT_FALSE(accessor.GetEnable(5));
}

TEST_F(YMoxNodeLimitsAccessorTest, DefaultsMinimaAndMaxima)
{
    YMoxNode* node = Node("Joint");
    YMoxNodeLimitsAccessor accessor(&node->GetLimits());
    // The w of 4 shows that all four components are carried, not just x, y and z.
    const YVector4 v(1, 2, 3, 4);
    for (int kind : {0, 2}) {
        // For translation and scaling, setting the default writes minimum and maximum alike, which
        // closes the range to a single value.
        accessor.SetDefault(kind, v);
        ExpectXYZW(accessor.GetMin(kind), v, "minimum");
        ExpectXYZW(accessor.GetMax(kind), v, "maximum");
        ExpectXYZW(accessor.GetDefault(kind), v, "default");
    }
    // The rotation default is the pre-rotation of set 0, apart from the
    // rotation limits.
    accessor.SetDefault(1, YVector4(10, 20, 30, 0));
    ExpectXYZW(node->GetPreRotation(0), YVector4(10, 20, 30, 0), "pre-rotation");
    ExpectXYZW(accessor.GetDefault(1), YVector4(10, 20, 30, 0), "rotation default");
    // Setting the rotation default must leave the rotation limits at zero, unlike the other two
    // kinds.
    ExpectXYZW(accessor.GetMin(1), YVector4(0, 0, 0, 0), "rotation minimum");
    accessor.SetMin(1, YVector4(-5, -6, -7, 0));
    accessor.SetMax(1, YVector4(5, 6, 7, 0));
    ExpectXYZW(node->GetLimits().rotation.GetMin(), YVector4(-5, -6, -7, 0), "rotation limits");
    ExpectXYZW(accessor.GetMax(1), YVector4(5, 6, 7, 0), "rotation limits");

    // Writes to an unknown kind are dropped, and reading it gives zeros, w included.
    accessor.SetMin(5, v);
    accessor.SetMax(5, v);
    accessor.SetDefault(5, v);
    for (const YVector4& read : {accessor.GetMin(5), accessor.GetMax(5), accessor.GetDefault(5)})
        ExpectXYZW(read, YVector4(0, 0, 0, 0), "another kind");
}

TEST_F(YMoxNodeLimitsAccessorTest, RotationTypeAndAxisLiveOnPivotSetZero)
{
    YMoxNode* node = Node("Joint");
    YMoxNodeLimitsAccessor accessor(&node->GetLimits());
    // True means an Euler order and false a spheric one. The answer is derived from the rotation
    // order of pivot set 0.
    EXPECT_TRUE(accessor.GetRotationType());
    EXPECT_EQ(accessor.GetRotationClampType(), 0);
    accessor.SetRotationType(false);
    int order = -1;
    node->GetRotationOrder(0, order);
    EXPECT_EQ(order, eSphericXYZ);
    EXPECT_FALSE(accessor.GetRotationType());
    EXPECT_EQ(accessor.GetRotationClampType(), 1);
    // The clamp type follows the rotation order, 0 for Euler and 1 for spheric, so setting it
    // directly changes nothing.
    accessor.SetRotationClampType(0);
    EXPECT_EQ(accessor.GetRotationClampType(), 1);
    // The order ZYX counts as Euler too. Setting the type to true afterwards still resets it to
    // XYZ, so a caller loses a special order even when the type was already right.
    node->SetRotationOrder(0, eEulerZYX);
    EXPECT_TRUE(accessor.GetRotationType());
    accessor.SetRotationType(true);
    node->GetRotationOrder(0, order);
    EXPECT_EQ(order, eEulerXYZ);

    // The axis is stored as the post-rotation of pivot set 0, while the rotation default sits in
    // the pre-rotation.
    accessor.SetRotationAxis(YVector4(0, 90, 0, 0));
    ExpectXYZW(node->GetPostRotation(0), YVector4(0, 90, 0, 0), "post-rotation");
    ExpectXYZW(accessor.GetRotationAxis(), YVector4(0, 90, 0, 0), "axis");
    accessor.SetAxisLength(2.5);
    EXPECT_EQ(accessor.GetAxisLength(), 2.5);
}

// Limits of no node, and no limits at all: every operation is safe, the
// pivot set is neither read nor written and reads as a fresh one.
TEST_F(YMoxNodeLimitsAccessorTest, LimitsWithoutANodeAnswerTheDefaults)
{
    // An untouched node supplies the expected pivot values, so the test need not spell them out.
    YMoxNode* fresh = Node("Fresh");
    // Has a parent, so SetFromNode cannot be skipping it as a root; what holds it back is the
    // missing owner of the limits.
    YMoxNode* child = Node("Child", YVector4(1, 0, 0), Node("Parent"));
    YMoxNodeLimits detached(nullptr);
    YMoxNodeLimitsAccessor onLimits(&detached);
    YMoxNodeLimitsAccessor onNothing(nullptr);
    for (YMoxNodeLimitsAccessor* accessor : {&onLimits, &onNothing}) {
        accessor->SetFromNode(child);
        accessor->SetAuto(1, false);
        accessor->SetDefault(1, YVector4(1, 2, 3, 0));
        accessor->SetRotationType(false);
        accessor->SetRotationAxis(YVector4(4, 5, 6, 0));
        accessor->SetEnable(0, true);
        accessor->SetDefault(0, YVector4(1, 1, 1, 0));
        ExpectXYZW(accessor->GetDefault(1), fresh->GetPreRotation(0), "default");
        ExpectXYZW(accessor->GetRotationAxis(), fresh->GetPostRotation(0), "axis");
        EXPECT_TRUE(accessor->GetRotationType());
        EXPECT_EQ(accessor->GetRotationClampType(), 0);
    }
    // The flags and vectors of the limits need no node, so these writes did arrive. Only the
    // values that live on a pivot set were dropped.
    EXPECT_TRUE(detached.GetRotationActive());
    EXPECT_TRUE(detached.translation.IsAnyEnabled());
    // With no limits at all, the answers match those for an unknown kind: auto, not enabled and
    // zeros.
    EXPECT_TRUE(onNothing.GetAuto(0));
    EXPECT_FALSE(onNothing.GetEnable(0));
    ExpectXYZW(onNothing.GetMin(0), YVector4(0, 0, 0, 0), "no limits");
}

TEST_F(YMoxNodeLimitsAccessorTest, SetFromNodeChangesNothingForARootOrActiveKinds)
{
    YMoxNode* root = Node("Root");
    YMoxNode* joint = Node("Joint", YVector4(0, 3, 0), root);
    // Gives the joint a bone, so a change would be possible if the active kinds did not prevent
    // it.
    Node("Tip", YVector4(0, 0, 4), joint);
    YMoxNodeLimitsAccessor onRoot(&root->GetLimits());
    onRoot.SetFromNode(root);
    // The root has a child and therefore a bone, but no parent to take a frame from, so the axis
    // length keeps its starting value.
    EXPECT_EQ(onRoot.GetAxisLength(), 1.0);
    YMoxNodeLimitsAccessor onJoint(&joint->GetLimits());
    for (int kind = 0; kind < 3; ++kind)
        onJoint.SetAuto(kind, false);
    onJoint.SetFromNode(joint);
    // A null node is accepted and changes nothing.
    onJoint.SetFromNode(nullptr);
    EXPECT_EQ(onJoint.GetAxisLength(), 1.0);
    ExpectXYZW(onJoint.GetMin(0), YVector4(0, 0, 0, 0), "translation");
    // The untouched pre-rotation has w 1, while the limit vectors start with w 0.
    ExpectXYZW(joint->GetPreRotation(0), YVector4(0, 0, 0, 1), "pre-rotation");
}

// Rows worked out by hand. The joint lies 3 above its parent and its tip 4
// along Z: the bone frame has X on the bone, Z square to the bone and the
// offset. A joint on its parent turns its X axis onto the bone the short
// way, and is spheric. A leaf joint keeps its frame relative to the parent.
TEST_F(YMoxNodeLimitsAccessorTest, SetFromNodeTurnsTheFrameOntoTheBone)
{
    // One pose and the frame expected from it. The default rotation and the rotation axis are
    // compared as matrix rows, since different Euler angles can describe the same rotation.
    struct Case {
        const char* what;
        YVector4 at;
        bool withTip;
        std::vector<std::vector<double>> preRotationRows;
        std::vector<std::vector<double>> axisRows;
        double axisLength;
        bool euler;
    };
    // Row X is the bone (0, 0, 1). Row Z is offset times bone, (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
    // Row Y is then Z x X = (0, -1, 0), which keeps the frame right-handed.
    const std::vector<std::vector<double>> bone = {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}};
    // With no offset there is no plane to square Z against. X goes to Z by a quarter turn about Y,
    // so Y stays and Z ends on -X.
    const std::vector<std::vector<double>> shortWay = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    const std::vector<std::vector<double>> identity = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double c = 0.96592582628906831; // cos 15
    const double s = 0.25881904510252074; // sin 15
    const Case cases[] = {
        {"away from the parent", YVector4(0, 3, 0), true, bone, bone, 4.0, true},
        {"on the parent", YVector4(0, 0, 0), true, shortWay, shortWay, 4.0, false},
        {"leaf", YVector4(0, 3, 0), false, {{c, s, 0}, {-s, c, 0}, {0, 0, 1}}, identity, 0.0, true},
    };
    for (const Case& k : cases) {
        YMoxNode* parent = Node("Parent");
        YMoxNode* joint = Node("Joint", k.at, parent);
        if (k.withTip) {
            Node("Tip", YVector4(0, 0, 4), joint);
        } else {
            // The global turn would be 30 + 15 = 45 degrees. The expected rows hold 15, which
            // shows that the parent's turn is left out.
            parent->SetLclRotation(YVector4(0, 0, 30));
            joint->SetLclRotation(YVector4(0, 0, 15));
        }
        YMoxNodeLimitsAccessor accessor(&joint->GetLimits());
        // Making these two kinds active leaves rotation as the only automatic one, so SetFromNode
        // must pass them by.
        accessor.SetAuto(0, false);
        accessor.SetAuto(2, false);
        accessor.SetFromNode(joint);
        ExpectRotationRows(accessor.GetDefault(1), k.preRotationRows, k.what);
        ExpectRotationRows(accessor.GetRotationAxis(), k.axisRows, k.what);
        // The length is the tip's distance from the joint, 4, not the joint's distance of 3 from
        // its parent. A leaf has no bone, so it gets 0.
        EXPECT_NEAR(accessor.GetAxisLength(), k.axisLength, 1e-12) << k.what;
        EXPECT_EQ(accessor.GetRotationType(), k.euler) << k.what;
        // Only the rotation was automatic.
        ExpectXYZW(accessor.GetMin(0), YVector4(0, 0, 0, 0), k.what);
    }
}

// With translation and scaling automatic, SetFromNode closes their range onto the current pose:
// minimum and maximum both take the node's value.
TEST_F(YMoxNodeLimitsAccessorTest, SetFromNodeTakesTranslationAndSignedScaling)
{
    struct Case {
        YVector4 scaling;
        YVector4 expected;
    };
    // In the second case the factors multiply to 2 * -1 * 1 = -2, a mirrored frame, and all three
    // results come out negative with their sizes 2, 1 and 1 kept. The single negative axis is not
    // preserved. In the first case the product is positive and the signs stay.
    const Case cases[] = {
        {YVector4(2, 3, 4), YVector4(2, 3, 4, 0)},
        {YVector4(2, -1, 1), YVector4(-2, -1, -1, 0)},
    };
    for (const Case& k : cases) {
        YMoxNode* joint = Node("Joint", YVector4(5, 6, 7), Node("Parent"));
        joint->SetLclScaling(k.scaling);
        YMoxNodeLimitsAccessor accessor(&joint->GetLimits());
        // Rotation is made active, so no bone is taken and the axis length stays 1.0.
        accessor.SetAuto(1, false);
        accessor.SetFromNode(joint);
        ExpectXYZW(accessor.GetMin(0), YVector4(5, 6, 7, 0), "translation");
        ExpectXYZW(accessor.GetMax(0), YVector4(5, 6, 7, 0), "translation");
        ExpectXYZW(accessor.GetMin(2), k.expected, "scaling");
        ExpectXYZW(accessor.GetMax(2), k.expected, "scaling");
        EXPECT_EQ(accessor.GetAxisLength(), 1.0);
    }
}

// Children of every category under nodes of every category: each node takes
// the longest child of its own category, else the longest of all.
TEST_F(YMoxNodeLimitsAccessorTest, BoneComesFromTheChildrenOfTheNodesOwnCategory)
{
    // Gives a node children of five categories whose lengths run from 1 to 5, so the bone that
    // comes back tells which child was chosen. The camera is the longest, so a node that ignored
    // categories would answer (0, 5, 0).
    const auto addChildren = [this](YMoxNode* node) {
        Node("Plain", YVector4(1, 0, 0), node);
        Node("Plain2", YVector4(-1, 0, 0), node); // as long: the first stays
        YMoxNode* marker = Node("Marker", YVector4(0, 2, 0), node);
        EXPECT_EQ(marker->SetNodeAttribute(manager.CreateMarker()), nullptr);
        Skeleton("Limb", 1, YVector4(0, 0, 3), node);
        Skeleton("Root", 0, YVector4(4, 0, 0), node);
        YMoxNode* camera = Node("Camera", YVector4(0, 5, 0), node);
        EXPECT_EQ(camera->SetNodeAttribute(manager.CreateCamera()), nullptr);
    };
    // No limits are needed here: the bone is worked out from the node passed in.
    YMoxNodeLimitsAccessor accessor(nullptr);
    YMoxNode* plain = Node("P");
    YMoxNode* marker = Node("M");
    ASSERT_EQ(marker->SetNodeAttribute(manager.CreateMarker()), nullptr);
    // Type 2, while the limb child has type 1: both belong to one category, apart from the
    // skeleton root.
    YMoxNode* limb = Skeleton("L", 2, YVector4(), nullptr);
    YMoxNode* root = Skeleton("R", 0, YVector4(), nullptr);
    YMoxNode* camera = Node("C");
    ASSERT_EQ(camera->SetNodeAttribute(manager.CreateCamera()), nullptr);
    const struct {
        YMoxNode* node;
        YVector4 bone;
    } cases[] = {
        {plain, YVector4(1, 0, 0, 1)},  {marker, YVector4(0, 2, 0, 1)}, {limb, YVector4(0, 0, 3, 1)},
        {root, YVector4(4, 0, 0, 1)},   {camera, YVector4(0, 5, 0, 1)},
    };
    // The children are added just before the check, so the nodes share none; the bone comes back
    // as a point with w 1.
    for (const auto& k : cases) {
        addChildren(k.node);
        ExpectXYZW(accessor.ComputeRotationAxis(k.node), k.bone, k.node->GetName());
    }

    // A category with only a zero translation keeps nothing: the longest of
    // all; no children and no geometry: the farthest control point's
    // answer.
    YMoxNode* lone = Node("Lone");
    // This child has the same category as its parent but length 0, so it does not count as a match
    // and the limb at distance 3 is taken instead.
    Node("AtZero", YVector4(0, 0, 0), lone);
    Skeleton("Limb", 1, YVector4(0, 0, 3), lone);
    ExpectXYZW(accessor.ComputeRotationAxis(lone), YVector4(0, 0, 3, 1), "zero child");
    ExpectXYZW(accessor.ComputeRotationAxis(Node("Leaf")), YVector4(0, 0, 0, 1), "leaf");
    ExpectXYZW(accessor.ComputeRotationAxis(nullptr), YVector4(0, 0, 0, 1), "null");
}

// Points served to the callback below. The callback is a plain function pointer and cannot carry
// state of its own, so they sit in a function's static variable.
std::vector<YVector4>& TestPoints()
{
    static std::vector<YVector4> points;
    return points;
}

// Stands in for the geometry access. The count is written in every case, and an empty list gives a
// null pointer with count 0. The pointer stays good until the list is next assigned.
const YVector4* TestControlPoints(const YMoxNodeAttribute*, int* count)
{
    *count = static_cast<int>(TestPoints().size());
    return TestPoints().empty() ? nullptr : TestPoints().data();
}

TEST_F(YMoxNodeLimitsAccessorTest, FarthestControlPoint)
{
    struct Case {
        const char* what;
        std::vector<YVector4> points;
        YVector4 farthest;
    };
    // In the first case two points lie at distance 3 and the earlier one wins, with its w of 7
    // returned but not measured. When all points sit at the origin the answer is zero with w 0,
    // whereas no points at all give w 1.
    const Case cases[] = {
        {"first of the farthest", {YVector4(1, 0, 0, 1), YVector4(0, 3, 0, 7), YVector4(0, 0, -3, 1)},
         YVector4(0, 3, 0, 7)},
        {"all at the origin", {YVector4(0, 0, 0, 1), YVector4(0, 0, 0, 2)}, YVector4(0, 0, 0, 0)},
        {"no control points", {}, YVector4(0, 0, 0, 1)},
    };
    YMoxNode* node = Node("Mesh");
    ASSERT_EQ(node->SetNodeAttribute(manager.CreateMesh()), nullptr);
    YMoxNodeLimitsAccessor accessor(&node->GetLimits());
    // Runs before the callback is installed: a mesh without geometry access answers like one
    // without points.
    ExpectXYZW(accessor.GetFarthestControlPoint(node), YVector4(0, 0, 0, 1), "no access");
    GetGeometryAccess().controlPoints = &TestControlPoints;
    for (const Case& k : cases) {
        TestPoints() = k.points;
        ExpectXYZW(accessor.GetFarthestControlPoint(node), k.farthest, k.what);
    }
    // A point is available again, so the next answer can only come from the node having no
    // attribute.
    TestPoints() = {YVector4(0, 0, 2, 1)};
    ExpectXYZW(accessor.GetFarthestControlPoint(Node("NoGeometry")), YVector4(0, 0, 0, 1), "no geometry");
    ExpectXYZW(accessor.GetFarthestControlPoint(nullptr), YVector4(0, 0, 0, 1), "null");
    // A leaf with geometry takes its farthest point as its bone.
    ExpectXYZW(accessor.ComputeRotationAxis(node), YVector4(0, 0, 2, 1), "bone");
}

} // namespace
