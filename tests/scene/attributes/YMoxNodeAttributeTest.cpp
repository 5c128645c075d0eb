#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/YError.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxTakeNodeContainer.h"
#include "scene/SceneTestSupport.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"

namespace {

using namespace scenetest;

const char* const kNodeErrors[] = {"Node error"};

// Stands for a node: a take-node container with a default take and two more.
class StandInNode : public YMoxTakeNodeContainer {
public:
    StandInNode() : YMoxTakeNodeContainer(nullptr, "Model::Node", &mError)
    {
        InitDefaultTakeNode();
        EXPECT_NE(AddTakeNode("Walk"), nullptr);
        EXPECT_NE(AddTakeNode("Run"), nullptr);
    }
    int GetObjectKind() const override { return eMoxKindNode; }
    void CreateTakeNodeChannels(YMoxTakeNode*) override {}
    YMoxUserProperty* CreateUserProperty(YProperty*) override { return nullptr; }

    YMoxNode* AsNode() { return reinterpret_cast<YMoxNode*>(this); }

private:
    YError mError{kNodeErrors, 1};
};

YMoxTakeNodeContainer* StandInTakeNodes(YMoxNode* node)
{
    if (!node)
        Log().push_back("asked for no node");
    return reinterpret_cast<StandInNode*>(node);
}

// Logs the take-node hooks it hears.
class HookedAttribute : public YMoxNodeAttribute {
public:
    explicit HookedAttribute(YMoxObjectManager* manager) : YMoxNodeAttribute(manager) {}
    ~HookedAttribute() override { Log().push_back("delete"); }
    int GetAttributeType() const override { return eMoxAttributeCamera; }
    void TakeNodeAdded(YMoxTakeNode* takeNode) override { Log().push_back("added " + std::string(takeNode->GetName())); }
    void TakeNodeRemoved(YMoxTakeNode* takeNode) override
    {
        Log().push_back("removed " + std::string(takeNode->GetName()));
    }
};

// Keeps every operation of the base.
class PlainAttribute : public YMoxNodeAttribute {
public:
    PlainAttribute() : YMoxNodeAttribute(nullptr) {}
    int GetAttributeType() const override { return eMoxAttributeOptical; }
};

class YMoxNodeAttributeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        YMoxNodeAttribute::SetNodeTakeNodesAccess(&StandInTakeNodes);
        Log().clear();
    }
    void TearDown() override { YMoxNodeAttribute::SetNodeTakeNodesAccess(nullptr); }
};

TEST_F(YMoxNodeAttributeTest, ConnectAndDisconnectVisitEveryTakeNodeDefaultFirst)
{
    StandInNode node;
    HookedAttribute attribute(nullptr);
    EXPECT_EQ(attribute.GetNode(), nullptr);
    attribute.DisconnectFromNode(); // detached: nothing
    EXPECT_TRUE(Log().empty());

    attribute.ConnectToNode(node.AsNode());
    EXPECT_EQ(attribute.GetNode(), node.AsNode());
    attribute.DisconnectFromNode();
    EXPECT_EQ(attribute.GetNode(), nullptr);
    attribute.DisconnectFromNode();
    const std::vector<std::string> expected{"added Default", "added Walk", "added Run",
                                            "removed Default", "removed Walk", "removed Run"};
    EXPECT_EQ(Log(), expected);
}

TEST_F(YMoxNodeAttributeTest, WithoutTakeNodeAccessOnlyTheNodeIsRemembered)
{
    YMoxNodeAttribute::SetNodeTakeNodesAccess(nullptr);
    StandInNode node;
    HookedAttribute attribute(nullptr);
    attribute.ConnectToNode(node.AsNode());
    EXPECT_EQ(attribute.GetNode(), node.AsNode());
    attribute.DisconnectFromNode();
    EXPECT_EQ(attribute.GetNode(), nullptr);
    EXPECT_TRUE(Log().empty());
}

TEST_F(YMoxNodeAttributeTest, BaseOperationsAnswerNothing)
{
    PlainAttribute attribute;
    std::vector<YProperty*> properties;
    attribute.GetAnimatableProperties(properties);
    EXPECT_TRUE(properties.empty());
    EXPECT_TRUE(attribute.GetTypeName().IsEmpty());
    EXPECT_EQ(attribute.GetTypeFlags().GetCount(), 0);
    EXPECT_EQ(attribute.GetAttributeType(), 10);
    StandInNode node;
    attribute.ConnectToNode(node.AsNode()); // the base hooks do nothing
    attribute.DisconnectFromNode();
}

// Destroying an attribute that a node still holds detaches it first, so
// that its channels leave the node's take nodes before it goes.
TEST_F(YMoxNodeAttributeTest, ManagerDetachesAnAttachedAttributeBeforeDeletingIt)
{
    YMoxObjectManager manager;
    GetObjectFactories().mesh = {[](YMoxObjectManager* m) -> YMoxNodeAttribute* { return new HookedAttribute(m); },
                                 [](YMoxNodeAttribute* a) { return a; }};
    // A shape is handed over as its attribute base.
    GetObjectFactories().shape = {
        [](YMoxObjectManager* m) { return reinterpret_cast<YMoxShape*>(static_cast<YMoxNodeAttribute*>(new HookedAttribute(m))); },
        [](YMoxShape* s) { return reinterpret_cast<YMoxNodeAttribute*>(s); }};
    // A real node: the manager detaches through the node that holds it.
    YMoxNodeAttribute::SetNodeTakeNodesAccess([](YMoxNode* n) -> YMoxTakeNodeContainer* { return n; });
    for (int round = 0; round < 4; ++round) {
        YMoxNode* node = manager.CreateNode("Node");
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->AddTakeNode("Walk"), nullptr);
        ASSERT_NE(node->AddTakeNode("Run"), nullptr);
        Log().clear();
        YMoxShape* shape = round >= 2 ? manager.CreateShape() : nullptr;
        YMoxNodeAttribute* attribute = shape ? reinterpret_cast<YMoxNodeAttribute*>(shape) : manager.CreateMesh();
        ASSERT_NE(attribute, nullptr);
        EXPECT_EQ(attribute->GetManager(), &manager);
        ASSERT_EQ(node->SetNodeAttribute(attribute), nullptr);
        if (round == 0)
            ASSERT_TRUE(manager.DestroyNodeAttribute(attribute));
        else if (round == 2)
            ASSERT_TRUE(manager.DestroyShape(shape));
        else
            manager.DestroyAllObjects();
        if (round % 2 == 0) {
            EXPECT_EQ(node->GetNodeAttribute(), nullptr);
        }
        const std::vector<std::string> expected{"added Default",   "added Walk",   "added Run", "removed Default",
                                                "removed Walk",    "removed Run",  "delete"};
        EXPECT_EQ(Log(), expected) << round;
    }
    ClearFactoryRecords();
}

// Shapes go after the nodes: a shape leaves the node that holds it before
// the node goes (here the cluster step, next after the nodes, deletes it),
// never reaching back into a deleted node.
TEST_F(YMoxNodeAttributeTest, DestroyAllObjectsLeavesTheGoneNodeOfAShapeAlone)
{
    // Nodes go before shapes: a shape a node held must be detached while
    // that node still lives, and never reach the node once it is gone.
    {
        // The records are filled at the start-up the first manager runs:
        // the test's own goes in after it.
        YMoxObjectManager manager;
        GetObjectFactories().shape = {
            [](YMoxObjectManager* m) { return reinterpret_cast<YMoxShape*>(static_cast<YMoxNodeAttribute*>(new HookedAttribute(m))); },
            [](YMoxShape* s) { return reinterpret_cast<YMoxNodeAttribute*>(s); }};
        YMoxNodeAttribute::SetNodeTakeNodesAccess([](YMoxNode* n) -> YMoxTakeNodeContainer* { return n; });
        YMoxNode* node = manager.CreateNode("Node");
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->AddTakeNode("Walk"), nullptr);
        ASSERT_NE(node->AddTakeNode("Run"), nullptr);
        YMoxShape* shape = manager.CreateShape();
        ASSERT_NE(shape, nullptr);
        auto* attribute = reinterpret_cast<YMoxNodeAttribute*>(shape);
        ASSERT_EQ(node->SetNodeAttribute(attribute), nullptr);
        Log().clear();
        manager.DestroyAllObjects();
        const std::vector<std::string> expected{"removed Default", "removed Walk", "removed Run", "delete"};
        EXPECT_EQ(Log(), expected);
    }
    ClearFactoryRecords();
}

} // namespace
