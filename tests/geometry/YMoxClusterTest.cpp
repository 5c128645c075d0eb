// A skin cluster: its reset state, link and associate names (stored or
// followed), user data by ID, the four transforms as vectors and as
// matrices, index and weight pairs, and copies that keep the names of
// nodes not found yet.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/YMoxCluster.h"
#include "object/YHandleTable.h"
#include "object/YPlugHold.h"
#include "scene/YMoxObjectManager.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

std::vector<int> Indices(const YMoxCluster& cluster)
{
    const int* first = cluster.GetControlPointIndices();
    return first ? std::vector<int>(first, first + cluster.GetControlPointIndicesCount()) : std::vector<int>();
}

std::vector<double> Weights(const YMoxCluster& cluster)
{
    const double* first = cluster.GetControlPointWeights();
    return first ? std::vector<double>(first, first + cluster.GetControlPointIndicesCount()) : std::vector<double>();
}

void ExpectVector(const YVector4& v, double x, double y, double z, double w)
{
    EXPECT_NEAR(v.x, x, 1e-9);
    EXPECT_NEAR(v.y, y, 1e-9);
    EXPECT_NEAR(v.z, z, 1e-9);
    EXPECT_EQ(v.w, w);
}

class YMoxClusterTest : public ::testing::Test {
protected:
    YMoxObjectManager manager;
    YMoxCluster cluster;
};

TEST_F(YMoxClusterTest, NewAndResetState)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(cluster.GetLink(), nullptr);
        EXPECT_TRUE(cluster.GetLinkName().IsEmpty());
        EXPECT_EQ(cluster.GetAssociateModel(), nullptr);
        EXPECT_TRUE(cluster.GetAssociateModelName().IsEmpty());
        EXPECT_EQ(cluster.GetLinkMode(), YMoxCluster::eAdditive);
        EXPECT_EQ(cluster.GetControlPointIndicesCount(), 0);
        EXPECT_FALSE(cluster.IsTransformParentSet());
        ExpectVector(cluster.GetTransformLinkRotation(), 0.0, 0.0, 0.0, 1.0);
        ExpectVector(cluster.GetTransformParentScaling(), 1.0, 1.0, 1.0, 1.0);
        const YMoxXMatrix identity;
        EXPECT_EQ(cluster.GetTransformMatrix(), identity);
        EXPECT_EQ(cluster.GetTransformLinkMatrix(), identity);
        EXPECT_EQ(cluster.GetTransformAssociateModelMatrix(), identity);
        EXPECT_EQ(cluster.GetTransformParentMatrix(), identity);

        cluster.SetLink(manager.CreateNode("Bone"));
        cluster.SetAssociateModel(manager.CreateNode("Hip"));
        cluster.SetLinkMode(YMoxCluster::eTotalOne);
        cluster.SetUserData(YString("id"), YString("data"));
        cluster.SetTransformParentRotation(YVector4(10.0, 0.0, 0.0, 0.0));
        cluster.SetTransformLinkRotation(YVector4(0.0, 20.0, 0.0, 0.0));
        cluster.AddControlPointIndex(3, 0.5);
        cluster.Reset();
    }
}

TEST_F(YMoxClusterTest, LinkNameStaysAssociateNameFollows)
{
    YMoxNode* bone = manager.CreateNode("Bone");
    YMoxNode* hip = manager.CreateNode("Hip");
    cluster.SetLink(bone);
    cluster.SetAssociateModel(hip);
    bone->SetName("Arm");
    hip->SetName("Pelvis");
    EXPECT_EQ(cluster.GetLink(), bone);
    EXPECT_STREQ(cluster.GetLinkName(), "Model::Bone");
    EXPECT_STREQ(cluster.GetAssociateModelName(), "Model::Pelvis");

    cluster.SetLink(nullptr);
    EXPECT_EQ(cluster.GetLink(), bone);
    EXPECT_STREQ(cluster.GetLinkName(), "Model::Bone");
    cluster.SetAssociateModel(nullptr);
    EXPECT_EQ(cluster.GetAssociateModel(), nullptr);
    EXPECT_TRUE(cluster.GetAssociateModelName().IsEmpty());

    // Names stored before the nodes are known, as a reader does.
    YMoxCluster read;
    read.SetLinkName(YString("Model::Leg"));
    read.SetAssociateModelName(YString("Model::Root"));
    EXPECT_EQ(read.GetLink(), nullptr);
    EXPECT_STREQ(read.GetLinkName(), "Model::Leg");
    EXPECT_STREQ(read.GetAssociateModelName(), "Model::Root");
}

TEST_F(YMoxClusterTest, UserDataByIdIgnoresCase)
{
    cluster.SetUserData(YString("SkinWeights"), YString("v2"));
    EXPECT_STREQ(cluster.GetUserDataID(), "SkinWeights");
    EXPECT_STREQ(cluster.GetUserData(), "v2");
    EXPECT_STREQ(cluster.GetUserDataByID(YString("skinWEIGHTS")), "v2");
    EXPECT_TRUE(cluster.GetUserDataByID(YString("Skin")).IsEmpty());
}

// A translation (1, 2, 3), rotation 90 degrees about Z and scaling
// (2, 1, 1) for row vectors: x maps to y scaled by 2, y maps to -x.
TEST_F(YMoxClusterTest, MatrixFormsSplitAndCompose)
{
    const double expected[4][4] = {{0, 2, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
    cluster.SetTransformLinkTranslation(YVector4(1.0, 2.0, 3.0, 1.0));
    cluster.SetTransformLinkRotation(YVector4(0.0, 0.0, 90.0, 1.0));
    cluster.SetTransformLinkScaling(YVector4(2.0, 1.0, 1.0, 1.0));
    const YMoxXMatrix matrix = cluster.GetTransformLinkMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(matrix.Get(r, c), expected[r][c], 1e-12) << r << "," << c;

    using Setter = void (YMoxCluster::*)(const YMoxXMatrix&);
    using Getter = YVector4 (YMoxCluster::*)() const;
    struct Group {
        Setter set;
        Getter translation, rotation, scaling;
    };
    const Group groups[] = {
        {&YMoxCluster::SetTransformMatrix, &YMoxCluster::GetTransformTranslation,
         &YMoxCluster::GetTransformRotation, &YMoxCluster::GetTransformScaling},
        {&YMoxCluster::SetTransformLinkMatrix, &YMoxCluster::GetTransformLinkTranslation,
         &YMoxCluster::GetTransformLinkRotation, &YMoxCluster::GetTransformLinkScaling},
        {&YMoxCluster::SetTransformAssociateModelMatrix, &YMoxCluster::GetTransformAssociateModelTranslation,
         &YMoxCluster::GetTransformAssociateModelRotation, &YMoxCluster::GetTransformAssociateModelScaling},
        {&YMoxCluster::SetTransformParentMatrix, &YMoxCluster::GetTransformParentTranslation,
         &YMoxCluster::GetTransformParentRotation, &YMoxCluster::GetTransformParentScaling},
    };
    for (const Group& group : groups) {
        YMoxCluster target;
        (target.*group.set)(matrix);
        ExpectVector((target.*group.translation)(), 1.0, 2.0, 3.0, 0.0);
        ExpectVector((target.*group.rotation)(), 0.0, 0.0, 90.0, 0.0);
        ExpectVector((target.*group.scaling)(), 2.0, 1.0, 1.0, 0.0);
    }
    cluster.SetTransformParentMatrix(matrix);
    EXPECT_TRUE(cluster.IsTransformParentSet());
    EXPECT_EQ(cluster.GetTransformParentMatrix(), matrix);
}

TEST_F(YMoxClusterTest, EachParentSetterMarksTheParent)
{
    for (auto setter : {&YMoxCluster::SetTransformParentTranslation, &YMoxCluster::SetTransformParentRotation,
                        &YMoxCluster::SetTransformParentScaling}) {
        cluster.Reset();
        cluster.SetTransformTranslation(YVector4(1.0, 1.0, 1.0, 1.0));
        EXPECT_FALSE(cluster.IsTransformParentSet());
        (cluster.*setter)(YVector4(5.0, 5.0, 5.0, 1.0));
        EXPECT_TRUE(cluster.IsTransformParentSet());
    }
}

TEST_F(YMoxClusterTest, ControlPointPairs)
{
    cluster.AddControlPointIndex(-1, 0.5);
    EXPECT_EQ(cluster.GetControlPointIndicesCount(), 0);
    EXPECT_EQ(cluster.GetControlPointIndices(), nullptr);
    cluster.AddControlPointIndex(0, 0.25);
    cluster.AddControlPointIndex(0, 0.75);
    EXPECT_EQ(Indices(cluster), (std::vector<int>{0, 0}));
    EXPECT_EQ(Weights(cluster), (std::vector<double>{0.25, 0.75}));

    const int indices[] = {4, -2, 7};
    const double weights[] = {1.0, 0.5, 0.125};
    EXPECT_FALSE(cluster.SetControlPoints(indices, weights, -1));
    EXPECT_FALSE(cluster.SetControlPoints(nullptr, weights, 3));
    EXPECT_FALSE(cluster.SetControlPoints(indices, nullptr, 3));
    EXPECT_EQ(Indices(cluster), (std::vector<int>{0, 0}));

    ASSERT_TRUE(cluster.SetControlPoints(indices, weights, 3));
    EXPECT_EQ(Indices(cluster), (std::vector<int>{4, 7}));
    EXPECT_EQ(Weights(cluster), (std::vector<double>{1.0, 0.125}));
    ASSERT_TRUE(cluster.SetControlPoints(nullptr, nullptr, 0));
    EXPECT_EQ(cluster.GetControlPointIndicesCount(), 0);
}

TEST_F(YMoxClusterTest, CopyTakesEverything)
{
    YMoxNode* bone = manager.CreateNode("Bone");
    YMoxNode* hip = manager.CreateNode("Hip");
    cluster.SetLink(bone);
    cluster.SetAssociateModel(hip);
    bone->SetName("Arm");
    cluster.SetLinkMode(YMoxCluster::eNormalize);
    cluster.SetUserData(YString("id"), YString("data"));
    cluster.SetTransformScaling(YVector4(3.0, 3.0, 3.0, 1.0));
    cluster.SetTransformAssociateModelTranslation(YVector4(0.0, 4.0, 0.0, 1.0));
    cluster.SetTransformParentTranslation(YVector4(0.0, 0.0, 6.0, 1.0));
    cluster.AddControlPointIndex(2, 0.5);

    YMoxCluster copy;
    copy.AddControlPointIndex(9, 1.0);
    copy = cluster;
    EXPECT_EQ(copy.GetLink(), bone);
    EXPECT_STREQ(copy.GetLinkName(), "Model::Arm");
    EXPECT_EQ(copy.GetAssociateModel(), hip);
    EXPECT_EQ(copy.GetLinkMode(), YMoxCluster::eNormalize);
    EXPECT_STREQ(copy.GetUserDataByID(YString("ID")), "data");
    ExpectVector(copy.GetTransformScaling(), 3.0, 3.0, 3.0, 1.0);
    ExpectVector(copy.GetTransformAssociateModelTranslation(), 0.0, 4.0, 0.0, 1.0);
    ExpectVector(copy.GetTransformParentTranslation(), 0.0, 0.0, 6.0, 1.0);
    EXPECT_TRUE(copy.IsTransformParentSet());
    EXPECT_EQ(Indices(copy), std::vector<int>{2});
    EXPECT_EQ(Weights(copy), std::vector<double>{0.5});
}

// A cluster read from a file but not resolved yet keeps its names through a copy.
TEST_F(YMoxClusterTest, CopyKeepsNamesOfNodesNotFoundYet)
{
    cluster.SetLinkName(YString("Model::Leg"));
    cluster.SetAssociateModelName(YString("Model::Root"));
    YMoxCluster copy;
    copy = cluster;
    EXPECT_EQ(copy.GetLink(), nullptr);
    EXPECT_STREQ(copy.GetLinkName(), "Model::Leg");
    EXPECT_EQ(copy.GetAssociateModel(), nullptr);
    EXPECT_STREQ(copy.GetAssociateModelName(), "Model::Root");
}

TEST_F(YMoxClusterTest, CopyOntoItselfChangesNothing)
{
    cluster.SetLink(manager.CreateNode("Bone"));
    cluster.SetLinkMode(YMoxCluster::eTotalOne);
    cluster.AddControlPointIndex(1, 0.5);
    YMoxCluster& self = cluster;
    cluster = self;
    EXPECT_STREQ(cluster.GetLinkName(), "Model::Bone");
    EXPECT_EQ(cluster.GetLinkMode(), YMoxCluster::eTotalOne);
    EXPECT_EQ(Indices(cluster), std::vector<int>{1});
}

// A node the manager destroys while a cluster names it reads as none: the
// link keeps the name it had when it was set (a reader resolves links by
// name), an associate model that went has an empty name, as for none. A
// copy takes the names of live nodes again and keeps the link name of a
// link gone. The first row keeps both nodes: the link "Model::Bone",
// renamed "Arm", and the associate model "Model::Hip", renamed "Pelvis".
TEST_F(YMoxClusterTest, DestroyedNodesReadAsNone)
{
    struct Case {
        const char* what;
        bool destroyLink, destroyAssociate;
        const char* copyLinkName;
        const char* associateName;
    };
    const Case cases[] = {
        {"both live", false, false, "Model::Arm", "Model::Pelvis"},
        {"link destroyed", true, false, "Model::Bone", "Model::Pelvis"},
        {"associate destroyed", false, true, "Model::Arm", ""},
        {"both destroyed", true, true, "Model::Bone", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YMoxNode* bone = manager.CreateNode("Bone");
        YMoxNode* hip = manager.CreateNode("Hip");
        YMoxCluster linked;
        linked.SetLink(bone);
        linked.SetAssociateModel(hip);
        bone->SetName("Arm");
        hip->SetName("Pelvis");
        if (c.destroyLink) {
            ASSERT_TRUE(manager.DestroyNode(bone, false));
        }
        if (c.destroyAssociate) {
            ASSERT_TRUE(manager.DestroyNode(hip, false));
        }
        // Nodes made now may reuse the handle cells of the sets gone.
        ASSERT_NE(manager.CreateNode("Later1"), nullptr);
        ASSERT_NE(manager.CreateNode("Later2"), nullptr);

        YMoxCluster copy;
        copy = linked;
        for (YMoxCluster* cluster : {&linked, &copy}) {
            SCOPED_TRACE(cluster == &linked ? "original" : "copy");
            EXPECT_EQ(cluster->GetLink(), c.destroyLink ? nullptr : bone);
            EXPECT_STREQ(cluster->GetLinkName(), cluster == &linked ? "Model::Bone" : c.copyLinkName);
            EXPECT_EQ(cluster->GetAssociateModel(), c.destroyAssociate ? nullptr : hip);
            EXPECT_STREQ(cluster->GetAssociateModelName(), c.associateName);
        }
        // Names stored afterwards answer as for a cluster without nodes,
        // except the name of a live associate model, which follows it.
        linked.SetLinkName(YString("Model::Leg"));
        linked.SetAssociateModelName(YString("Model::Root"));
        EXPECT_STREQ(linked.GetLinkName(), "Model::Leg");
        EXPECT_STREQ(linked.GetAssociateModelName(), c.destroyAssociate ? "Model::Root" : "Model::Pelvis");
        // Setting a live node again works as on a new cluster.
        YMoxNode* leg = manager.CreateNode("Leg");
        linked.SetLink(leg);
        linked.SetAssociateModel(leg);
        EXPECT_EQ(linked.GetLink(), leg);
        EXPECT_STREQ(linked.GetLinkName(), "Model::Leg");
        EXPECT_EQ(linked.GetAssociateModel(), leg);
        EXPECT_STREQ(linked.GetAssociateModelName(), "Model::Leg");
    }
}

// A whole tree destroyed, and a node whose property set is kept alive past
// the node by a hold: the cluster reads no node either way.
TEST_F(YMoxClusterTest, NodeGoneWithItsTreeOrPastAHeldSet)
{
    YMoxNode* root = manager.CreateNode("Root");
    YMoxNode* bone = manager.CreateNode("Bone");
    ASSERT_TRUE(root->AddChild(bone));
    cluster.SetLink(bone);
    cluster.SetAssociateModel(bone);
    ASSERT_TRUE(manager.DestroyNode(root, true));
    EXPECT_EQ(cluster.GetLink(), nullptr);
    EXPECT_EQ(cluster.GetAssociateModel(), nullptr);
    EXPECT_STREQ(cluster.GetLinkName(), "Model::Bone");
    EXPECT_TRUE(cluster.GetAssociateModelName().IsEmpty());

    YMoxNode* hip = manager.CreateNode("Hip");
    cluster.SetLink(hip);
    cluster.SetAssociateModel(hip);
    {
        YPlugHold hold(hip->GetNodeProperties());
        ASSERT_TRUE(manager.DestroyNode(hip, false));
        EXPECT_EQ(cluster.GetLink(), nullptr);
        EXPECT_EQ(cluster.GetAssociateModel(), nullptr);
        EXPECT_STREQ(cluster.GetLinkName(), "Model::Hip");
        EXPECT_TRUE(cluster.GetAssociateModelName().IsEmpty());
    }
    EXPECT_EQ(cluster.GetLink(), nullptr);
}

// Serials wrap round: a plug of another class that takes the cell of a
// destroyed node's set with the very serial the cluster keeps is no node.
TEST_F(YMoxClusterTest, CellTakenAgainWithTheSameSerialIsNoNode)
{
    YMoxNode* bone = manager.CreateNode("Bone");
    const YHandleCell* cell = bone->GetNodeProperties()->GetHandle();
    const uint32_t serial = bone->GetNodeProperties()->GetSerial();
    cluster.SetLink(bone);
    ASSERT_TRUE(manager.DestroyNode(bone, false));
    const uint32_t counter = GetPlugSerialCounter();
    std::vector<std::unique_ptr<YPlug>> plugs;
    while (plugs.size() < 2 * YHandleTable::kPageCells && (plugs.empty() || plugs.back()->GetHandle() != cell)) {
        SetPlugSerialCounter(serial - 1);
        plugs.emplace_back(new YPlug);
    }
    SetPlugSerialCounter(counter);
    ASSERT_EQ(plugs.back()->GetHandle(), cell);
    ASSERT_EQ(plugs.back()->GetSerial(), serial);
    EXPECT_EQ(cluster.GetLink(), nullptr);
}

// Hears the events a node's property set raises while its node is being
// destroyed: at each it reads the cluster's link (and the link's name when
// there is one) and, at the first, destroys the cluster.
class DestroyingProbe : public YPlug {
public:
    bool ForwardValueEvent(const YPlugChain*, int, YPlug*, const void*, const void*, intptr_t) override
    {
        return Heard();
    }
    bool ForwardEvent(const YPlugChain*, int, YPlug*, const void*, const void*, intptr_t) override { return Heard(); }

    YMoxObjectManager* manager = nullptr;
    YMoxCluster* cluster = nullptr;
    bool armed = false;
    int heard = 0;

private:
    bool Heard()
    {
        if (!armed)
            return true;
        ++heard;
        if (YMoxNode* link = cluster ? cluster->GetLink() : nullptr)
            (void)YString(link->GetName());
        if (cluster) {
            (void)manager->DestroyCluster(cluster);
            cluster = nullptr;
        }
        return true;
    }
};

// A cluster destroyed, and its link read, from inside the destruction of
// its link node: nothing of the node is read once it is gone (the
// sanitizers watch), and a cluster left reads no node afterwards.
TEST_F(YMoxClusterTest, ClusterDestroyedWhileItsLinkNodeGoes)
{
    YMoxNode* root = manager.CreateNode("Root");
    YMoxNode* bone = manager.CreateNode("Bone");
    ASSERT_TRUE(root->AddChild(bone));
    YMoxCluster* doomed = manager.CreateCluster();
    doomed->SetLink(bone);
    cluster.SetLink(bone);
    DestroyingProbe probe;
    probe.manager = &manager;
    probe.cluster = doomed;
    bone->GetNodeProperties()->AddListener(&probe);
    probe.armed = true;
    ASSERT_TRUE(manager.DestroyNode(bone, false));
    EXPECT_GT(probe.heard, 0);
    EXPECT_EQ(probe.cluster, nullptr);
    EXPECT_EQ(manager.GetClusterCount(), 0);
    EXPECT_EQ(cluster.GetLink(), nullptr);
    EXPECT_STREQ(cluster.GetLinkName(), "Model::Bone");
}

// The manager makes clusters through the geometry layer's record and
// deletes those left with itself (LeakSanitizer watches).
TEST_F(YMoxClusterTest, ManagerMakesAndDestroysClusters)
{
    YMoxCluster* made = manager.CreateCluster();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetLinkMode(), YMoxCluster::eAdditive);
    EXPECT_EQ(manager.GetClusterCount(), 1);
    ASSERT_NE(manager.CreateCluster(), nullptr);
    EXPECT_TRUE(manager.DestroyCluster(made));
    EXPECT_EQ(manager.GetClusterCount(), 1);
}

} // namespace
