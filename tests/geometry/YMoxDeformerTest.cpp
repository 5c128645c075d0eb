// Deformers: the type from the type name, the new state, names that keep
// their prefix, the property and field keywords, copies to and from
// clusters (matrix forms, mode rules), sized control points and the
// registry counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/YMoxCluster.h"
#include "geometry/YMoxDeformer.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

// Copies the index array into a vector so that a test can compare order and length in one check. A
// null array becomes an empty vector, because adding a count to a null pointer must be avoided.
std::vector<int> Indices(const YMoxDeformer& deformer)
{
    const int* first = deformer.GetControlPointIndices();
    return first ? std::vector<int>(first, first + deformer.GetControlPointIndicesCount()) : std::vector<int>();
}

// Takes its length from the index count, so it relies on the two arrays running in parallel:
// weight i belongs to index i.
std::vector<double> Weights(const YMoxDeformer& deformer)
{
    const double* first = deformer.GetControlPointWeights();
    return first ? std::vector<double>(first, first + deformer.GetControlPointIndicesCount())
                 : std::vector<double>();
}

class YMoxDeformerTest : public ::testing::Test {
protected:
    // Uses EXPECT and not ASSERT because gtest's ASSERT macros need a function that returns void.
    // A failed creation is therefore recorded here, but the null still goes back to the caller.
    YMoxDeformer* Make(const char* name, const char* typeName)
    {
        YMoxDeformer* deformer = manager.CreateDeformer(name, typeName);
        EXPECT_NE(deformer, nullptr);
        return deformer;
    }

    // gtest builds a new fixture for each test, so deformers, nodes and scenes from one test are
    // not seen by the next. Registries declared inside a test body are destroyed before this
    // member, so the manager they point to outlives them.
    YMoxObjectManager manager;
};

TEST_F(YMoxDeformerTest, TypeComesFromTheTypeNameIgnoringCase)
{
    // The type name decides both the type and the name prefix. The whole word has to match, in any
    // case: "cLUSTer" gives a cluster with "SubDeformer::", while "Clusters" and the empty text
    // fall back to a skin with "Deformer::".
    const struct {
        const char* typeName;
        int type;
        const char* answered;
        const char* name;
    } cases[] = {
        {"Cluster", YMoxDeformer::eCluster, "Cluster", "SubDeformer::D"},
        {"cluster", YMoxDeformer::eCluster, "Cluster", "SubDeformer::D"},
        {"cLUSTer", YMoxDeformer::eCluster, "Cluster", "SubDeformer::D"},
        {"Skin", YMoxDeformer::eSkin, "Skin", "Deformer::D"},
        {"", YMoxDeformer::eSkin, "Skin", "Deformer::D"},
        {"Clusters", YMoxDeformer::eSkin, "Skin", "Deformer::D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeName);
        YMoxDeformer* deformer = Make("D", c.typeName);
        EXPECT_EQ(deformer->GetDeformerType(), c.type);
        EXPECT_EQ(deformer->GetTypeName(), c.answered);
        EXPECT_EQ(deformer->GetName(), c.name);
        // Doubles as a type check: a skin answers null here, so callers must test the pointer
        // before using cluster properties.
        EXPECT_EQ(deformer->GetClusterProperties() != nullptr, c.type == YMoxDeformer::eCluster);
        // Both kinds of set answer the deformer class.
        EXPECT_TRUE(deformer->GetProperties()->IsA(YMoxDeformer::GetClassId()));
        // FromPlug goes from a property set back to the deformer that owns it, so the very same
        // pointer has to come out.
        EXPECT_EQ(YMoxDeformer::FromPlug(deformer->GetProperties()), deformer);
        EXPECT_TRUE(manager.DestroyDeformer(deformer));
    }
    // Null and the property set of another kind of object both give null, so FromPlug can be
    // called on a plug of unknown kind.
    EXPECT_EQ(YMoxDeformer::FromPlug(nullptr), nullptr);
    YMoxNode* node = manager.CreateNode("N");
    EXPECT_EQ(YMoxDeformer::FromPlug(node->GetNodeProperties()), nullptr);
}

TEST_F(YMoxDeformerTest, NewDeformerState)
{
    for (const char* typeName : {"Skin", "Cluster"}) {
        SCOPED_TRACE(typeName);
        // Bound to a const reference so that the getters below are checked as const calls.
        const YMoxDeformer& deformer = *Make("D", typeName);
        EXPECT_EQ(deformer.GetObjectKind(), eMoxKindGenericNode);
        EXPECT_EQ(deformer.GetLinkMode(), YMoxCluster::eNormalize); // a new cluster has eAdditive
        EXPECT_EQ(deformer.GetDeformAccuracy(), 50.0);
        EXPECT_FALSE(deformer.GetMultiLayer());
        EXPECT_FALSE(deformer.IsTransformParentSet());
        EXPECT_TRUE(deformer.GetUserDataID().IsEmpty());
        EXPECT_TRUE(deformer.GetUserData().IsEmpty());
        // A new deformer answers null and not a pointer to an empty array, which is the case the
        // Indices and Weights helpers guard against.
        EXPECT_EQ(deformer.GetControlPointIndices(), nullptr);
        const YMoxXMatrix identity;
        EXPECT_EQ(deformer.GetTransformMatrix(), identity);
        EXPECT_EQ(deformer.GetTransformLinkMatrix(), identity);
        EXPECT_EQ(deformer.GetTransformAssociateModelMatrix(), identity);
        EXPECT_EQ(deformer.GetTransformParentMatrix(), identity);
        EXPECT_EQ(deformer.GetTakeNodeCount(), 1);
        // The const_cast lets this name getter be called through the const reference.
        EXPECT_STREQ(const_cast<YMoxDeformer&>(deformer).GetTakeNodeName(0), "Default");
        const YStringList flags = deformer.GetTypeFlags();
        // Stops the test if the list is empty, since the next line reads entry 0.
        ASSERT_EQ(flags.GetCount(), 1);
        EXPECT_STREQ(flags.GetStringAt(0), "Deformer");
        // Creation by the manager does not enter the deformer in a registry; that takes a
        // SetSceneRegistry call.
        EXPECT_EQ(deformer.GetSceneRegistry(), nullptr);
    }
    EXPECT_EQ(YMoxCluster().GetLinkMode(), YMoxCluster::eAdditive);
}

TEST_F(YMoxDeformerTest, NamesKeepTheirPrefix)
{
    // The prefix comes from the type and not from the given name. "Model::Cluster Leg" loses
    // "Model::" and gains "SubDeformer::", while the word "Cluster" inside the name itself is left
    // alone.
    const struct {
        const char* name;
        const char* typeName;
        const char* expected;
    } cases[] = {
        {"Skin Arm", "Skin", "Deformer::Skin Arm"},
        {"Cluster Bone 1", "Cluster", "SubDeformer::Cluster Bone 1"},
        {"Model::Cluster Leg", "cluster", "SubDeformer::Cluster Leg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        YMoxDeformer* deformer = Make(c.name, c.typeName);
        EXPECT_EQ(deformer->GetName(), c.expected);
        // Kind 10 has no prefix of its own: nothing is taken off.
        EXPECT_EQ(deformer->GetNameWithoutPrefix(), c.expected);
    }
}

TEST_F(YMoxDeformerTest, ARenamedDeformerKeepsItsPrefix)
{
    YMoxDeformer* skin = Make("Body", "Skin");
    YMoxDeformer* cluster = Make("Bone", "Cluster");
    // SetName takes a bare name and puts the deformer's own prefix in front again. A foreign
    // prefix is replaced, not stacked: "Model::Forearm" on a cluster ends as
    // "SubDeformer::Forearm".
    skin->SetName("Torso");
    cluster->SetName("Model::Forearm");
    EXPECT_EQ(skin->GetName(), "Deformer::Torso");
    EXPECT_EQ(cluster->GetName(), "SubDeformer::Forearm");
    // Objects of other kinds keep their kind's prefix as before.
    YMoxNode* node = manager.CreateNode("Hips");
    node->SetName("Pelvis");
    EXPECT_EQ(node->GetName(), "Model::Pelvis");
}

TEST_F(YMoxDeformerTest, PropertyAndFieldKeywords)
{
    // Properties of each kind of set, in list order.
    YMoxDeformer* cluster = Make("C", "Cluster");
    YMoxDeformer* skin = Make("S", "Skin");
    EXPECT_EQ(skin->GetProperties()->GetPropertyCount(), 0);
    const char* const clusterProperties[] = {"SrcModel", "SrcModelReference"};
    // An ASSERT, so that a shorter list ends the test before GetProperty is asked for an entry
    // that does not exist.
    ASSERT_EQ(cluster->GetProperties()->GetPropertyCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        YProperty* property = cluster->GetProperties()->GetProperty(i);
        EXPECT_STREQ(property->GetName(), clusterProperties[i]);
        EXPECT_TRUE(property->IsObjectList());
        EXPECT_FALSE(property->IsAnimatable());
    }
    // Node sets connect to the lists; other sets do not.
    YMoxNode* node = manager.CreateNode("Bone");
    YPropertyObjectList& reference = cluster->GetClusterProperties()->SrcModelReferenceProperty();
    EXPECT_TRUE(reference.ConnectSrc(node->GetNodeProperties()));
    // A refused connection must leave the list as it was: the count stays 1 and entry 0 is still
    // the node's set.
    EXPECT_FALSE(reference.ConnectSrc(skin->GetProperties()));
    EXPECT_EQ(reference.GetCount(), 1);
    EXPECT_EQ(reference.GetAt(0), node->GetNodeProperties());

    // The file's keywords, exactly as spelled there.
    const char* const fields[] = {"MultiLayer", "Type",          "Link_DeformAcuracy", "Mode",
                                  "UserData",   "Indexes",       "Weights",            "Transform",
                                  "TransformLink", "AssociateModel", "TransformParent"};
    // Compares the sizes before the loop, which runs to eDeformerFieldCount and would otherwise
    // read past this table if a field were added to the enum alone. The table's order has to
    // follow the enum's order.
    ASSERT_EQ(std::size(fields), static_cast<size_t>(eDeformerFieldCount));
    for (int i = 0; i < eDeformerFieldCount; ++i)
        EXPECT_STREQ(GetDeformerFieldName(i), fields[i]);
    // One below the first field and one past the last both answer null instead of reading outside
    // the name table.
    EXPECT_EQ(GetDeformerFieldName(-1), nullptr);
    EXPECT_EQ(GetDeformerFieldName(eDeformerFieldCount), nullptr);
}

TEST_F(YMoxDeformerTest, LinkModeTexts)
{
    // Mode 0 has no text, and neither have values outside the known modes, here 3 and -1. Null
    // tells the writer to leave the field out.
    const struct {
        int mode;
        const char* text; // written; null: no field
    } written[] = {{0, nullptr}, {1, "Additive"}, {2, "Total1"}, {3, nullptr}, {-1, nullptr}};
    for (const auto& w : written) {
        SCOPED_TRACE(w.mode);
        if (w.text)
            EXPECT_STREQ(GetLinkModeText(w.mode), w.text);
        else
            EXPECT_EQ(GetLinkModeText(w.mode), nullptr);
    }
    // Reading ignores case, and empty, null or "Normalize" text gives 0. The two directions fit
    // together: mode 0 is written as no field, and a missing text reads back as 0, while 2 becomes
    // "Total1" and returns as 2.
    const struct {
        const char* text;
        int mode;
    } read[] = {{"Additive", 1}, {"additive", 1}, {"TOTAL1", 2}, {"Total1", 2}, {"Normalize", 0}, {"", 0}, {nullptr, 0}};
    for (const auto& r : read) {
        SCOPED_TRACE(r.text ? r.text : "null");
        EXPECT_EQ(GetLinkModeFromText(r.text), r.mode);
    }
}

// A cluster with every field set away from its reset value.
void FillCluster(YMoxCluster& cluster, YMoxNode* link)
{
    cluster.SetLink(link);
    cluster.SetLinkMode(YMoxCluster::eTotalOne);
    cluster.SetUserData("ID", "data");
    // The indices 4, 0, 7 are deliberately unsorted, so a copy that sorted them would be noticed.
    // The weights are exact in binary, which lets the tests compare them with plain equality.
    cluster.AddControlPointIndex(4, 0.25);
    cluster.AddControlPointIndex(0, 0.5);
    cluster.AddControlPointIndex(7, 1.0);
    // The four transforms get different values, so a copy that swapped two of them would fail: a
    // move by (1, 2, 3), a turn of 90 degrees, a scale of 2 and a move by -5.
    cluster.SetTransformTranslation(YVector4(1.0, 2.0, 3.0, 0.0));
    cluster.SetTransformLinkRotation(YVector4(0.0, 90.0, 0.0, 0.0));
    cluster.SetTransformAssociateModelScaling(YVector4(2.0, 2.0, 2.0, 0.0));
    // Setting a part of the parent transform also marks the parent as set, which the copy tests
    // rely on.
    cluster.SetTransformParentTranslation(YVector4(0.0, 0.0, -5.0, 0.0));
}

TEST_F(YMoxDeformerTest, CopyFromClusterAndBack)
{
    YMoxCluster cluster;
    FillCluster(cluster, manager.CreateNode("Bone"));
    YMoxDeformer* deformer = Make("Cluster Bone", "Cluster");
    // The copy returns the deformer it was called on, so calls can be chained; comparing addresses
    // shows that it is no temporary.
    EXPECT_EQ(&deformer->CopyFromCluster(&cluster), deformer);

    EXPECT_EQ(deformer->GetLinkMode(), YMoxCluster::eTotalOne);
    EXPECT_EQ(deformer->GetUserDataID(), "ID");
    EXPECT_EQ(deformer->GetUserData(), "data");
    EXPECT_EQ(Indices(*deformer), (std::vector<int>{4, 0, 7}));
    EXPECT_EQ(Weights(*deformer), (std::vector<double>{0.25, 0.5, 1.0}));
    EXPECT_TRUE(deformer->IsTransformParentSet());
    // The cluster's vectors arrive composed into matrices.
    EXPECT_EQ(deformer->GetTransformMatrix().Get(3, 0), 1.0);
    EXPECT_EQ(deformer->GetTransformMatrix().Get(3, 2), 3.0);
    // Needs a tolerance because 90 degrees in radians is rounded. Row 0, column 2 holds minus the
    // sine of the angle, hence -1.
    EXPECT_NEAR(deformer->GetTransformLinkMatrix().Get(0, 2), -1.0, 1e-12); // 90 degrees about Y
    EXPECT_EQ(deformer->GetTransformAssociateModelMatrix().Get(1, 1), 2.0);
    EXPECT_EQ(deformer->GetTransformParentMatrix().Get(3, 2), -5.0);
    EXPECT_EQ(deformer->GetTransformLinkMatrix(), cluster.GetTransformLinkMatrix());

    // Back into a cluster: everything but the nodes, which the scene's
    // connections carry.
    YMoxCluster back;
    // Gives the target a link beforehand, so the null checks below show that the copy clears it
    // and not merely that it was never set.
    back.SetLink(manager.CreateNode("Other"));
    back.CopyFromDeformer(deformer);
    EXPECT_EQ(back.GetLink(), nullptr);
    EXPECT_TRUE(back.GetLinkName().IsEmpty());
    EXPECT_EQ(back.GetLinkMode(), YMoxCluster::eTotalOne);
    // Stored under "ID" and asked for as "id": the lookup ignores case.
    EXPECT_EQ(back.GetUserDataByID("id"), "data");
    EXPECT_EQ(back.GetControlPointIndicesCount(), 3);
    EXPECT_EQ(back.GetControlPointIndices()[2], 7);
    EXPECT_EQ(back.GetControlPointWeights()[0], 0.25);
    // Compares composed matrices, so the checks hold for the whole trip from the cluster's vectors
    // into the deformer and back.
    EXPECT_EQ(back.GetTransformMatrix(), cluster.GetTransformMatrix());
    EXPECT_EQ(back.GetTransformLinkMatrix(), cluster.GetTransformLinkMatrix());
    EXPECT_EQ(back.GetTransformAssociateModelMatrix(), cluster.GetTransformAssociateModelMatrix());
    EXPECT_EQ(back.GetTransformParentMatrix(), cluster.GetTransformParentMatrix());
    EXPECT_TRUE(back.IsTransformParentSet());

    // The parent flag follows the deformer, not the parent setter.
    deformer->SetTransformParentSet(false);
    // The deformer still holds the parent matrix with -5, and the target's flag is still true from
    // the first copy. A false result can therefore come only from the deformer's own flag.
    back.CopyFromDeformer(deformer);
    EXPECT_FALSE(back.IsTransformParentSet());
}

TEST_F(YMoxDeformerTest, SkinsAndNullsAreNotCopied)
{
    YMoxCluster cluster;
    FillCluster(cluster, manager.CreateNode("Bone"));
    YMoxDeformer* skin = Make("Skin Arm", "Skin");
    // The source is fully filled, so anything copied into a skin would show up against its
    // starting state.
    skin->CopyFromCluster(&cluster);
    EXPECT_EQ(skin->GetLinkMode(), YMoxCluster::eNormalize);
    EXPECT_EQ(skin->GetControlPointIndicesCount(), 0);
    EXPECT_FALSE(skin->IsTransformParentSet());

    YMoxDeformer* subDeformer = Make("C", "Cluster");
    // A null source leaves the deformer as it was, whereas a null source in the other direction
    // resets the cluster.
    subDeformer->CopyFromCluster(nullptr);
    EXPECT_EQ(subDeformer->GetControlPointIndicesCount(), 0);

    // A cluster copied from a skin, or from nothing, is reset.
    for (const YMoxDeformer* from : {static_cast<const YMoxDeformer*>(skin), static_cast<const YMoxDeformer*>(nullptr)}) {
        YMoxCluster target;
        // Filled anew on each pass, since an empty target could not show that a reset took place.
        FillCluster(target, manager.CreateNode("Bone"));
        target.CopyFromDeformer(from);
        EXPECT_EQ(target.GetLink(), nullptr);
        // A skin's own mode is eNormalize, so eAdditive here proves that the cluster was reset and
        // did not take the skin's mode.
        EXPECT_EQ(target.GetLinkMode(), YMoxCluster::eAdditive);
        EXPECT_EQ(target.GetControlPointIndicesCount(), 0);
        EXPECT_FALSE(target.IsTransformParentSet());
    }
}

TEST_F(YMoxDeformerTest, ControlPointsAreSetWhole)
{
    YMoxDeformer* deformer = Make("C", "Cluster");
    // The -1 is stored as given: this call does not check indices against a geometry, so readers
    // of the array must expect such values.
    const int indices[] = {3, -1, 5};
    const double weights[] = {0.5, 0.25, 1.0};
    ASSERT_TRUE(deformer->SetControlPoints(indices, weights, 3));
    EXPECT_EQ(Indices(*deformer), (std::vector<int>{3, -1, 5}));

    const struct {
        const char* what;
        const int* indices;
        const double* weights;
        int count;
    } refused[] = {
        {"negative count", indices, weights, -1},
        {"null indices", nullptr, weights, 1},
        {"null weights", indices, nullptr, 1},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        // Arguments are checked before anything is replaced, so a refused call keeps the earlier
        // three points.
        EXPECT_FALSE(deformer->SetControlPoints(r.indices, r.weights, r.count));
        EXPECT_EQ(Indices(*deformer), (std::vector<int>{3, -1, 5}));
    }
    // Null arrays are accepted when the count is 0, which makes this the way to clear the control
    // points.
    ASSERT_TRUE(deformer->SetControlPoints(nullptr, nullptr, 0));
    EXPECT_EQ(deformer->GetControlPointIndicesCount(), 0);
}

TEST_F(YMoxDeformerTest, SceneRegistryCountsOneUse)
{
    YMoxSceneRegistry first(&manager);
    YMoxSceneRegistry second(&manager);
    YMoxDeformer* deformer = Make("Skin Arm", "Skin");

    EXPECT_TRUE(deformer->SetSceneRegistry(&first));
    // Joining the same registry twice succeeds but counts once; a second count would keep the
    // deformer listed after it had left.
    EXPECT_TRUE(deformer->SetSceneRegistry(&first));
    EXPECT_EQ(first.GetUseCount(deformer), 1);
    EXPECT_EQ(first.GetDeformerCount(YMoxSceneRegistry::eSkinDeformer), 1);

    // Moving to another registry leaves the old one first, so the use passes over: first goes from
    // 1 to 0, second from 0 to 1.
    EXPECT_TRUE(deformer->SetSceneRegistry(&second));
    EXPECT_EQ(first.GetUseCount(deformer), 0);
    EXPECT_EQ(second.GetUseCount(deformer), 1);
    EXPECT_EQ(deformer->GetSceneRegistry(), &second);

    // Null means leaving the current registry without joining another.
    EXPECT_TRUE(deformer->SetSceneRegistry(nullptr));
    EXPECT_EQ(second.GetDeformerCount(YMoxSceneRegistry::eAnyDeformer), 0);
    EXPECT_EQ(deformer->GetSceneRegistry(), nullptr);

    // A deformer destroyed while listed leaves the list.
    YMoxDeformer* cluster = Make("Cluster Bone", "Cluster");
    EXPECT_TRUE(cluster->SetSceneRegistry(&first));
    EXPECT_EQ(first.GetDeformerCount(YMoxSceneRegistry::eClusterDeformer), 1);
    // Destruction has to take the deformer out of the registry, which would otherwise keep a
    // pointer to a deleted object.
    EXPECT_TRUE(manager.DestroyDeformer(cluster));
    EXPECT_EQ(first.GetDeformerCount(YMoxSceneRegistry::eAnyDeformer), 0);
}

TEST_F(YMoxDeformerTest, ASceneGoingTakesItsRegistryOutOfItsDeformers)
{
    // Two scenes are needed to show that destroying one clears its registry from its own deformers
    // and leaves those of the other scene alone.
    YMoxScene* scene = manager.CreateScene();
    YMoxScene* kept = manager.CreateScene();
    YMoxDeformer* joined = Make("Skin Arm", "Skin");
    YMoxDeformer* elsewhere = Make("Skin Leg", "Skin");
    ASSERT_TRUE(joined->SetSceneRegistry(scene->GetSceneRegistry()));
    ASSERT_TRUE(elsewhere->SetSceneRegistry(kept->GetSceneRegistry()));

    // The scene and its registry are gone after this, so scene must not be used below. The
    // deformer that had joined lives on with a null registry.
    ASSERT_TRUE(manager.DestroyScene(scene, false));
    EXPECT_EQ(joined->GetSceneRegistry(), nullptr);
    EXPECT_EQ(elsewhere->GetSceneRegistry(), kept->GetSceneRegistry());
    // Moving on touches no registry that is gone.
    EXPECT_TRUE(joined->SetSceneRegistry(kept->GetSceneRegistry()));
    EXPECT_EQ(kept->GetSceneRegistry()->GetUseCount(joined), 1);
}

} // namespace

