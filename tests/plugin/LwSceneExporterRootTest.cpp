// The root fix-up before writing: when "Mox_Root" goes and what becomes of
// the nodes below it. The scenes are built straight under the exporter's
// root node; no host is needed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation/YFCurve.h"
#include "kernel/YMatrix.h"
#include "kernel/YTime.h"
#include "plugin/LwObjectManager.h"
#include "plugin/LwSceneExporter.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxPivotSet.h"
#include "support/RoundTrip.h"
#include "support/TempDir.h"

namespace {

// The turn a still node with no rotation of its own is expected to carry once it is baked. It
// stands for the exporter root's rotation, which the node has to take over to keep its global
// matrix.
const YVector4 kRootRotation(-90.0, 90.0, 0.0, 1.0);
// The inverse of the turn above, written as other angles. With X applied first, the root's turn
// after this one brings each axis back: X goes to -Y and back to X, Y to Z and back to Y, Z to -X
// and back to Z.
const YVector4 kCancelling(90.0, 0.0, -90.0, 1.0);

// Two roots matter here: the scene's own root node, and the exporter's root, which starts as its
// child. The tests hang nodes below the exporter's root, call FixRootNode once, then look at which
// of the two each node ended up under. Nodes made through the helpers belong to mExporter; tests
// that loop over cases build an exporter for each case, because the fix-up changes the node tree.
class LwSceneExporterRootTest : public ::testing::Test {
protected:
    // The rotation and translation are local values below the exporter's root, so the node's
    // global matrix also includes the root's turn.
    LwNode* Top(const char* name, const YVector4& rotation, const YVector4& translation = YVector4(0, 0, 0, 1))
    {
        return Under(mExporter.GetRootNode(), name, rotation, translation);
    }
    LwNode* Under(YMoxNode* parent, const char* name, const YVector4& rotation,
                  const YVector4& translation = YVector4(0, 0, 0, 1))
    {
        // The counter is raised before use, so the item ids run from 1 and no two nodes of one
        // test share an id.
        LwNode* node = mExporter.GetManager()->CreateNode(name, ++mItem);
        node->SetLclRotation(rotation);
        node->SetLclTranslation(translation);
        // An EXPECT, since the ASSERT macros return without a value and can't be used in a
        // function that returns a node.
        EXPECT_TRUE(parent->AddChild(node));
        return node;
    }
    // A key in a take of the node's own.
    void Key(YMoxNode* node)
    {
        ASSERT_NE(node->AddTakeNode("Take"), nullptr);
        ASSERT_TRUE(node->SetCurrentTakeNodeByName("Take"));
        node->GetCurrentTakeNode()->GetTranslationX()->KeyAppend(YTime(0), 1.0f);
    }
    YMoxNode* SceneRoot() const { return mExporter.GetScene()->GetRootNode(); }
    // Lists the direct children of the scene root in their order, with the "Model::" prefix that
    // GetName includes. Comparing the whole list checks order and count as well as names, and
    // shows the exporter's root as an entry if it is still there.
    std::vector<std::string> TopNames() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < SceneRoot()->GetChildCount(); ++i)
            names.push_back(SceneRoot()->GetChild(i)->GetName().Buffer());
        return names;
    }
    // Goes by the parent pointer. The exporter still hands out its root node after the fix-up has
    // taken it out of the scene, so the node itself can't tell whether it was removed.
    bool RootRemains() const { return mExporter.GetRootNode()->GetParent() == SceneRoot(); }

    LwSceneExporter mExporter;
    uint32_t mItem = 0;
};

// Compares x, y and z only; w plays no part in a rotation. The angles must agree as numbers, so
// another Euler solution for the same turn would fail here.
void ExpectNear(const YVector4& a, const YVector4& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
    EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

// The tolerance is wider than for angles, because the global matrices are products of several
// transforms and pick up rounding on the way.
void ExpectSameMatrix(const YMoxXMatrix& a, const YMoxXMatrix& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.Get(r, c), b.Get(r, c), 1e-6) << r << "," << c;
}

TEST_F(LwSceneExporterRootTest, ASingleStillNodeTakesTheRootsTurnAndLosesItsTakes)
{
    LwNode* box = Top("Box", YVector4(0, 0, 0, 1), YVector4(10, 20, 30, 1));
    ASSERT_NE(box->AddTakeNode("Take"), nullptr);
    // Has to be taken before the fix-up, while the exporter's root is still the parent and its
    // turn is part of the matrix.
    const YMoxXMatrix before = box->GetDefaultGlobalMatrix();

    mExporter.FixRootNode();
    EXPECT_EQ(TopNames(), (std::vector<std::string>{"Model::Box"}));
    EXPECT_FALSE(RootRemains());
    YVector4 rotation;
    ExpectNear(box->GetLclRotation(rotation), kRootRotation, "rotation");
    ExpectSameMatrix(box->GetDefaultGlobalMatrix(), before);
    // The node held two takes, the default one and "Take". The second has no keys, so it doesn't
    // hold the root in place, and baking drops it.
    EXPECT_EQ(box->GetTakeNodeCount(), 1) << "only the default take stays";
}

// Uneven scaling together with a rotation shows whether the root's turn is put in at the right
// place: applied on the wrong side of the scaling, it would stretch other axes. The matrix is
// compared instead of the angles, as several sets of angles can describe the same turn.
TEST_F(LwSceneExporterRootTest, ASingleNodeWithScalingKeepsItsGlobalMatrixWhenBaked)
{
    LwNode* box = Top("Box", YVector4(10, 20, 30, 1), YVector4(1, 2, 3, 1));
    box->SetLclScaling(YVector4(1, 2, 3, 1));
    const YMoxXMatrix before = box->GetDefaultGlobalMatrix();
    mExporter.FixRootNode();
    EXPECT_FALSE(RootRemains());
    ExpectSameMatrix(box->GetDefaultGlobalMatrix(), before);
}

// A cancelling node at the origin is not baked. It goes to the scene root with its local rotation
// as it was, so unlike in the baked cases its global matrix is not kept: root and node together
// gave no turn, and now the node's own turn stands alone.
TEST_F(LwSceneExporterRootTest, ASingleCancellingNodeAtTheOriginMovesUnchanged)
{
    LwNode* wrapper = Top("Wrapper", kCancelling);
    mExporter.FixRootNode();
    EXPECT_EQ(TopNames(), (std::vector<std::string>{"Model::Wrapper"}));
    EXPECT_FALSE(RootRemains());
    YVector4 rotation;
    ExpectNear(wrapper->GetLclRotation(rotation), kCancelling, "rotation");
}

TEST_F(LwSceneExporterRootTest, ASingleCancellingNodeAwayFromTheOriginIsBaked)
{
    // Only the offset of 100 differs from the case before, and it is enough to switch from moving
    // the node unchanged to baking it, with the global matrix kept.
    LwNode* wrapper = Top("Wrapper", kCancelling, YVector4(0, 0, 100, 1));
    const YMoxXMatrix before = wrapper->GetDefaultGlobalMatrix();
    mExporter.FixRootNode();
    EXPECT_FALSE(RootRemains());
    ExpectSameMatrix(wrapper->GetDefaultGlobalMatrix(), before);
}

// What would change the written animation keeps the root.
TEST_F(LwSceneExporterRootTest, ASingleNodeWithKeysOrPivotsKeepsTheRoot)
{
    struct Case {
        const char* what;
        YVector4 rotation;
        bool keys;
        bool pivots;
    };
    // The last row pairs keys with the cancelling turn: without keys such a node would move up
    // unchanged, so the check for keys has to win over that shortcut.
    const Case cases[] = {
        {"keys", YVector4(0, 0, 0, 1), true, false},
        {"pivots", YVector4(0, 0, 0, 1), false, true},
        {"cancelling with keys", kCancelling, true, false},
    };
    for (const Case& c : cases) {
        // Built anew for each row, so that each exporter has exactly one node below its root and
        // no row sees the tree another one left.
        LwSceneExporter exporter;
        LwNode* node = exporter.GetManager()->CreateNode("Box", 1);
        node->SetLclRotation(c.rotation);
        ASSERT_TRUE(exporter.GetRootNode()->AddChild(node));
        if (c.keys) {
            ASSERT_NE(node->AddTakeNode("Take"), nullptr);
            ASSERT_TRUE(node->SetCurrentTakeNodeByName("Take"));
            // One key is enough to count as animation, although a single key holds the value
            // still.
            node->GetCurrentTakeNode()->GetRotationX()->KeyAppend(YTime(0), 5.0f);
        }
        if (c.pivots)
            node->SetPivotSetState(0, ePivotActive);
        exporter.FixRootNode();
        EXPECT_EQ(node->GetParent(), exporter.GetRootNode()) << c.what;
        YVector4 rotation;
        ExpectNear(node->GetLclRotation(rotation), c.rotation, c.what);
        // A node that stays keeps its takes too: the default one plus "Take" where the case added
        // it.
        EXPECT_EQ(node->GetTakeNodeCount(), c.keys ? 2 : 1) << c.what;
    }
}

// Baking is for a root with a single child. Neither of these nodes has the cancelling turn, so
// neither can be unwrapped, and the root stays with both below it.
TEST_F(LwSceneExporterRootTest, TwoOrdinaryNodesKeepTheRoot)
{
    Top("A", YVector4(0, 0, 0, 1));
    Top("B", YVector4(10, 0, 0, 1));
    mExporter.FixRootNode();
    EXPECT_TRUE(RootRemains());
    EXPECT_EQ(mExporter.GetRootNode()->GetChildCount(), 2);
}

// A wrapper undoes the root's turn, so its children can go straight to the scene root without
// being baked. When every node below the exporter's root is such a wrapper, nothing is left there
// and the root goes as well.
TEST_F(LwSceneExporterRootTest, EmptyCancellingWrappersGiveTheirChildrenToTheSceneRoot)
{
    // Within a degree, modulo 360, or as the other Euler solution.
    LwNode* first = Top("First", YVector4(90, 0.5, -90, 1));
    LwNode* second = Top("Second", YVector4(90, 0.5, -90, 1));
    // 450 is 90 plus one full turn, so the angles have to be compared modulo 360.
    LwNode* third = Top("Third", YVector4(450, 0, -90, 1));
    // The same turn as (90, 0, -90): the other solution adds 180 to X and Z and takes Y from 180,
    // which gives (270, 180, 90), and 270 is -90.
    LwNode* fourth = Top("Fourth", YVector4(-90, 180, 90, 1));
    Under(first, "a", YVector4(0, 0, 0, 1));
    Under(first, "b", YVector4(0, 0, 0, 1));
    Under(second, "c", YVector4(0, 0, 0, 1));
    Under(third, "d", YVector4(0, 0, 0, 1));
    Under(fourth, "e", YVector4(0, 0, 0, 1));
    mExporter.FixRootNode();
    EXPECT_FALSE(RootRemains());
    // The last wrapper is visited first.
    EXPECT_EQ(TopNames(), (std::vector<std::string>{"Model::e", "Model::d", "Model::c", "Model::a", "Model::b"}));
    // The wrappers are detached, not moved along with their children.
    for (LwNode* wrapper : {first, second, third, fourth})
        EXPECT_EQ(wrapper->GetParent(), nullptr);
}

// Only a node that carries nothing of its own is a wrapper: a real object
// turned like one, or a wrapper that moves, scales, has keys or active
// pivots, stays.
TEST_F(LwSceneExporterRootTest, OnlyEmptyWrappersAreUnwrapped)
{
    struct Case {
        const char* what;
        YVector4 translation;
        YVector4 scaling;
        bool attribute;
        bool keys;
        bool pivots;
    };
    // Each row differs from an empty wrapper in exactly one respect, so a failure names the check
    // that let the wrapper go.
    const Case cases[] = {
        {"attribute", YVector4(0, 0, 0, 1), YVector4(1, 1, 1, 1), true, false, false},
        {"translation", YVector4(0, 5, 0, 1), YVector4(1, 1, 1, 1), false, false, false},
        {"scaling", YVector4(0, 0, 0, 1), YVector4(2, 2, 2, 1), false, false, false},
        {"keys", YVector4(0, 0, 0, 1), YVector4(1, 1, 1, 1), false, true, false},
        {"pivots", YVector4(0, 0, 0, 1), YVector4(1, 1, 1, 1), false, false, true},
    };
    for (const Case& c : cases) {
        LwSceneExporter exporter;
        LwObjectManager* manager = exporter.GetManager();
        // A second, ordinary node keeps the root from having a single child. Without it the
        // wrapper with a translation, for one, would be baked and moved up, and its parent would
        // say nothing about unwrapping.
        LwNode* other = manager->CreateNode("Other", 1);
        LwNode* wrapper = manager->CreateNode("Wrapper", 2);
        LwNode* child = manager->CreateNode("Child", 3);
        ASSERT_TRUE(exporter.GetRootNode()->AddChild(other));
        ASSERT_TRUE(exporter.GetRootNode()->AddChild(wrapper));
        ASSERT_TRUE(wrapper->AddChild(child));
        // Set for every row, so the wrapper always passes the rotation test and only the row's own
        // value can hold it back.
        wrapper->SetLclRotation(kCancelling);
        wrapper->SetLclTranslation(c.translation);
        wrapper->SetLclScaling(c.scaling);
        if (c.attribute)
            wrapper->SetNodeAttribute(manager->CreateMesh());
        if (c.keys) {
            ASSERT_NE(wrapper->AddTakeNode("Take"), nullptr);
            ASSERT_TRUE(wrapper->SetCurrentTakeNodeByName("Take"));
            wrapper->GetCurrentTakeNode()->GetScalingX()->KeyAppend(YTime(0), 2.0f);
        }
        if (c.pivots)
            wrapper->SetPivotSetState(0, ePivotActive);
        exporter.FixRootNode();
        EXPECT_EQ(wrapper->GetParent(), exporter.GetRootNode()) << c.what;
        EXPECT_EQ(child->GetParent(), wrapper) << c.what;
    }
}

// The name alone decides: the first node has the same turn and position as the single wrapper that
// moves up unchanged, yet it stays below the root. Being a former root protects a node only
// directly below the exporter's root; inside a wrapper it moves up like other children.
TEST_F(LwSceneExporterRootTest, FormerRootsStayAndKeepTheRoot)
{
    LwNode* former = Top("Mox_Root_MOX_Root_1", kCancelling);
    mExporter.FixRootNode();
    EXPECT_TRUE(RootRemains()) << "a single former root is left alone";
    EXPECT_EQ(former->GetParent(), mExporter.GetRootNode());

    LwSceneExporter exporter;
    LwObjectManager* manager = exporter.GetManager();
    LwNode* wrapper = manager->CreateNode("Wrapper", 1);
    LwNode* formerRoot = manager->CreateNode("Mox_Root_MOX_Root_2", 2);
    ASSERT_TRUE(exporter.GetRootNode()->AddChild(wrapper));
    // Stays directly below the exporter's root, and so keeps that root in the scene.
    ASSERT_TRUE(exporter.GetRootNode()->AddChild(manager->CreateNode("Mox_Root_MOX_Root_3", 3)));
    ASSERT_TRUE(wrapper->AddChild(formerRoot));
    wrapper->SetLclRotation(kCancelling);
    exporter.FixRootNode();
    EXPECT_EQ(formerRoot->GetParent(), exporter.GetScene()->GetRootNode()) << "moved up from its wrapper";
    // The one child left is the former root added directly; the wrapper is gone.
    EXPECT_EQ(exporter.GetRootNode()->GetChildCount(), 1);
}

// The endings "_ncl1_1" and "(2)" are cut off the moved children. This happens only when the
// exporter's root goes, as the test on names that stay shows.
TEST_F(LwSceneExporterRootTest, UnwrappedChildrenGetTheNamesAnImportHadChanged)
{
    LwNode* first = Top("First", kCancelling);
    // Has no children, so unwrapping it adds no name to the list.
    Top("Second", kCancelling);
    Under(first, "Hand_ncl1_1", YVector4(0, 0, 0, 1));
    Under(first, "Arm(2)", YVector4(0, 0, 0, 1));
    mExporter.FixRootNode();
    EXPECT_FALSE(RootRemains());
    EXPECT_EQ(TopNames(), (std::vector<std::string>{"Model::Hand", "Model::Arm"}));
}

TEST_F(LwSceneExporterRootTest, TheWrittenFileHoldsNeitherTheRootNorTheWrappers)
{
    LwNode* first = Top("First", kCancelling);
    LwNode* second = Top("Second", kCancelling);
    Under(first, "a", YVector4(0, 0, 0, 1));
    Under(second, "b", YVector4(0, 0, 0, 1));
    mExporter.FixRootNode();
    moxtest::TempDir dir;
    const std::string file = dir.File("unwrapped.mox");
    ASSERT_EQ(moxtest::ExportScene(*mExporter.GetManager(), *mExporter.GetScene(), file, moxtest::Encoding::eBinary),
              "");
    // A manager of its own reads the file, so what is found below can only come from the file and
    // not from the exported scene.
    std::unique_ptr<LwObjectManager> readManager(LwObjectManager::Create());
    YMoxScene* read = readManager->CreateScene();
    ASSERT_EQ(moxtest::ImportScene(*readManager, *read, file), "");
    // With "a" and "b" both found by name, a count of 2 leaves no place for the root or for either
    // wrapper.
    EXPECT_EQ(read->GetRootNode()->GetChildCount(true), 2);
    EXPECT_NE(read->GetRootNode()->FindChild("a", false), nullptr);
    EXPECT_NE(read->GetRootNode()->FindChild("b", false), nullptr);
}

// First is unwrapped although Other holds the root in place, so the two steps are independent. The
// moved child is listed after the root, which was already there, and keeps its full name.
TEST_F(LwSceneExporterRootTest, NamesStayWhileTheRootStays)
{
    LwNode* first = Top("First", kCancelling);
    Top("Other", YVector4(0, 0, 0, 1));
    Under(first, "Hand_ncl1_1", YVector4(0, 0, 0, 1));
    mExporter.FixRootNode();
    EXPECT_TRUE(RootRemains());
    EXPECT_EQ(TopNames(), (std::vector<std::string>{"Model::Mox_Root", "Model::Hand_ncl1_1"}));
}

// A root with no children is removed like one whose wrappers have all been emptied, and a scene
// without nodes can still be written and read back.
TEST_F(LwSceneExporterRootTest, WithoutNodesTheRootGoesAndTheWrittenSceneIsEmpty)
{
    mExporter.FixRootNode();
    EXPECT_FALSE(RootRemains());
    EXPECT_EQ(SceneRoot()->GetChildCount(), 0);

    moxtest::TempDir dir;
    const std::string file = dir.File("empty.mox");
    LwObjectManager* manager = mExporter.GetManager();
    ASSERT_EQ(moxtest::ExportScene(*manager, *mExporter.GetScene(), file, moxtest::Encoding::eBinary), "");
    std::unique_ptr<LwObjectManager> readManager(LwObjectManager::Create());
    YMoxScene* read = readManager->CreateScene();
    ASSERT_EQ(moxtest::ImportScene(*readManager, *read, file), "");
    EXPECT_EQ(read->GetRootNode()->GetChildCount(), 0);
}

// The written file carries neither the root nor the baked node's take.
TEST_F(LwSceneExporterRootTest, TheWrittenFileHoldsTheBakedNodeAlone)
{
    Top("Box", YVector4(0, 0, 0, 1));
    mExporter.FixRootNode();
    moxtest::TempDir dir;
    const std::string file = dir.File("box.mox");
    LwObjectManager* manager = mExporter.GetManager();
    ASSERT_EQ(moxtest::ExportScene(*manager, *mExporter.GetScene(), file, moxtest::Encoding::eBinary), "");
    std::unique_ptr<LwObjectManager> readManager(LwObjectManager::Create());
    YMoxScene* read = readManager->CreateScene();
    ASSERT_EQ(moxtest::ImportScene(*readManager, *read, file), "");
    ASSERT_EQ(read->GetRootNode()->GetChildCount(), 1);
    YMoxNode* box = read->GetRootNode()->GetChild(0);
    EXPECT_EQ(box->GetName(), "Model::Box");
    YVector4 rotation;
    // Read back within 1e-9, so the baked angles have to be stored in the file at full double
    // precision.
    ExpectNear(box->GetLclRotation(rotation), kRootRotation, "rotation");
}

} // namespace
