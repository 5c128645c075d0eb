// Nodes: a new node's state, the tree and its refusals, targets, the
// attribute and its flags, the channels of every take, key ranges over a
// sub-tree, copying, character references, and trees that are deep, wide
// and torn down by the manager.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "object/YHandleTable.h"
#include "object/YMoxUserProperty.h"
#include "object/YPlugHold.h"
#include "object/YProperty.h"
#include "scene/YMoxCharacterSlots.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxTakeNode.h"
#include "scene/SceneTestSupport.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeLimits.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

using namespace scenetest;

class YMoxNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FillFactoryRecords();
        Log().clear();
        LiveCount() = 0;
    }
    void TearDown() override { ClearFactoryRecords(); }

    YMoxNode* Node(const char* name)
    {
        YMoxNode* node = manager.CreateNode(name);
        EXPECT_NE(node, nullptr);
        return node;
    }

    YMoxObjectManager manager;
};

std::vector<std::string> ChildNames(const YMoxNode* node)
{
    std::vector<std::string> names;
    for (int i = 0; i < node->GetChildCount(); ++i)
        names.emplace_back(node->GetChild(i)->GetName().Buffer());
    return names;
}

TEST_F(YMoxNodeTest, NewNodeIsAVisibleRootWithTheDefaultTake)
{
    YMoxNode* node = Node("Cube");
    EXPECT_STREQ(node->GetName().Buffer(), "Model::Cube");
    EXPECT_EQ(manager.FindNode("Cube", 0), node);
    EXPECT_EQ(node->GetParent(), nullptr);
    EXPECT_EQ(node->GetChildCount(), 0);
    EXPECT_EQ(node->GetChild(0), nullptr);
    EXPECT_TRUE(node->GetVisibility());
    EXPECT_TRUE(node->GetNodeProperties()->GetShow());
    EXPECT_DOUBLE_EQ(node->GetVisibilityValue(), 1.0);
    EXPECT_EQ(node->GetShadingMode(), 3);
    EXPECT_TRUE(node->GetMultiTake());
    EXPECT_FALSE(node->GetMultiLayer());
    ASSERT_EQ(node->GetTakeNodeCount(), 1);
    EXPECT_STREQ(node->GetTakeNodeName(0), "Default");
    EXPECT_STREQ(node->GetTypeName().Buffer(), "Null");
    const YStringList flags = node->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags.GetStringAt(0), "Null");
    EXPECT_EQ(node->GetProperties()->GetPropertyCount(), node->GetUserPropertyCount());
}

TEST_F(YMoxNodeTest, HidingANodeKeepsItsDefaultTakesVisibilityChannelInStep)
{
    YMoxNode* node = Node("Lamp");
    YFCurveNode* channel = node->GetDefaultTakeNode()->GetCurveNode()->Find("Visibility");
    ASSERT_NE(channel, nullptr);
    ASSERT_NE(channel->GetFCurve(), nullptr);
    for (const bool visible : {false, true}) {
        node->SetVisibility(visible);
        EXPECT_EQ(node->GetVisibility(), visible);
        EXPECT_DOUBLE_EQ(node->GetVisibilityValue(), visible ? 1.0 : 0.0);
        EXPECT_DOUBLE_EQ(channel->GetFCurve()->GetValue(), visible ? 1.0 : 0.0);
    }
}

TEST_F(YMoxNodeTest, TheTakesRecordTheirFailuresInTheNodesOneHolder)
{
    YMoxNode* node = Node("Cube");
    EXPECT_EQ(node->GetLastErrorID(), -1);
    EXPECT_STREQ(node->GetLastErrorString(), "");
    EXPECT_FALSE(node->RemoveTakeNode(0));
    EXPECT_EQ(node->GetLastErrorID(), 0);
    EXPECT_STREQ(node->GetLastErrorString(), "Cannot remove default take node");
    YError& holder = node->GetError();
    EXPECT_EQ(&holder, &node->GetError());
    EXPECT_EQ(holder.GetErrorCount(), 8);
    EXPECT_STREQ(holder.GetErrorString(6), "Operation with a target of the entity would generate a cyclic graph");
    EXPECT_FALSE(node->SetCurrentTakeNodeByName("Run"));
    EXPECT_STREQ(holder.GetLastErrorString(), "Unknown take node name");
}

// The node's error table, every code with its text.
TEST_F(YMoxNodeTest, TheErrorTableGivesEveryCodeItsText)
{
    const struct {
        int code;
        const char* text;
    } rows[] = {
        {YMoxNode::eTakeNodeError, "Take node error"},
        {YMoxNode::eNodeNameClash, "Node name clash"},
        {YMoxNode::eMaterialNameClash, "Material name clash"},
        {YMoxNode::eTextureNameClash, "Texture name clash"},
        {YMoxNode::eVideoNameClash, "Video clip name clash"},
        {YMoxNode::eNotAChild, "Target node is not a child of this object"},
        {YMoxNode::eCyclicGraph, "Operation with a target of the entity would generate a cyclic graph"},
        {YMoxNode::eIndexOutOfRange, "Index out of range"},
    };
    YMoxNode* node = Node("Cube");
    ASSERT_EQ(node->GetError().GetErrorCount(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
        EXPECT_EQ(rows[i].code, i);
        node->GetError().SetLastErrorID(rows[i].code);
        EXPECT_EQ(node->GetLastErrorID(), rows[i].code);
        EXPECT_STREQ(node->GetLastErrorString(), rows[i].text) << i;
    }
}

TEST_F(YMoxNodeTest, AddChildMovesANodeAndCountsDescendants)
{
    YMoxNode* root = Node("Root");
    YMoxNode* a = Node("A");
    YMoxNode* b = Node("B");
    YMoxNode* other = Node("Other");
    ASSERT_TRUE(root->AddChild(a));
    ASSERT_TRUE(root->AddChild(b));
    for (const char* name : {"A1", "A2", "A3"})
        ASSERT_TRUE(a->AddChild(Node(name)));
    EXPECT_EQ(root->GetChildCount(true), 5);
    EXPECT_EQ(root->GetChildCount(false), 2);
    EXPECT_EQ(a->GetParent(), root);
    EXPECT_EQ(root->GetChild(1), b);
    for (int outside : {-1, 2, INT_MAX, INT_MIN})
        EXPECT_EQ(root->GetChild(outside), nullptr) << outside;

    ASSERT_TRUE(other->AddChild(a));
    EXPECT_EQ(a->GetParent(), other);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Model::B"}));
    EXPECT_EQ(other->GetChildCount(true), 4);
    EXPECT_EQ(root->RemoveChild(b), b);
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_EQ(root->RemoveChild(nullptr), nullptr);
    EXPECT_FALSE(root->AddChild(nullptr));
}

// A set keeps its first connections in its own room and moves them to the
// heap when a child more comes: the children keep their order through
// both, and lose their first, middle or last one as they should.
TEST_F(YMoxNodeTest, ChildrenKeepTheirOrderAsTheSetOutgrowsItsRoom)
{
    const struct {
        const char* removed;
        std::vector<std::string> left;
    } cases[] = {{"C0", {"Model::C1", "Model::C2", "Model::C3"}},
                 {"C2", {"Model::C0", "Model::C1", "Model::C3"}},
                 {"C3", {"Model::C0", "Model::C1", "Model::C2"}}};
    for (const auto& c : cases) {
        YMoxNode* top = Node("Top");
        YMoxNode* node = Node("Node");
        ASSERT_TRUE(top->AddChild(node));
        std::vector<YMoxNode*> children;
        std::vector<std::string> names;
        for (const char* name : {"C0", "C1", "C2", "C3"}) {
            children.push_back(Node(name));
            names.push_back(std::string("Model::") + name);
            ASSERT_TRUE(node->AddChild(children.back()));
            EXPECT_EQ(ChildNames(node), names);
            EXPECT_EQ(node->GetParent(), top);
        }
        YMoxNode* removed = children[static_cast<size_t>(c.removed[1] - '0')];
        EXPECT_EQ(node->RemoveChild(removed), removed);
        EXPECT_EQ(ChildNames(node), c.left) << c.removed;
        EXPECT_EQ(removed->GetParent(), nullptr);
        for (YMoxNode* child : children) {
            if (child != removed) {
                EXPECT_EQ(child->GetParent(), node) << c.removed;
            }
        }
        ASSERT_TRUE(removed->AddChild(node));
        EXPECT_EQ(node->GetParent(), removed);
        EXPECT_EQ(ChildNames(top), std::vector<std::string>{});
        ASSERT_TRUE(manager.DestroyNode(top, true));
        ASSERT_TRUE(manager.DestroyNode(removed, true));
    }
}

// Other objects connected to the set are not children.
TEST_F(YMoxNodeTest, OnlyNodePropertySetsCountAsChildren)
{
    YMoxNode* root = Node("Root");
    YMoxPropertyHandler stranger;
    ASSERT_TRUE(root->GetProperties()->ConnectSrc(&stranger));
    ASSERT_TRUE(root->AddChild(Node("Child")));
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Model::Child"}));
    stranger.DisconnectAll();
}

TEST_F(YMoxNodeTest, FindChildBuildsTheNodeNameAndSearchesDepthFirst)
{
    YMoxNode* root = Node("Root");
    YMoxNode* a = Node("A");
    YMoxNode* deep = Node("Twin");
    YMoxNode* later = Node("Twin");
    ASSERT_TRUE(root->AddChild(a));
    ASSERT_TRUE(a->AddChild(deep));
    ASSERT_TRUE(root->AddChild(later));
    YMoxNode* unnamed = Node("");
    ASSERT_TRUE(later->AddChild(unnamed));
    a->SetName("Renamed");

    struct Case {
        const char* name;
        bool recursive;
        bool byInitialName;
        YMoxNode* expected;
    };
    const Case cases[] = {
        {"Twin", true, false, deep},         // pre-order: A's sub-tree before the later child
        {"Twin", false, false, later},       // children only
        {"Model::Twin", true, false, deep},  // prefix kept
        {"Other::Twin", true, false, deep},  // any prefix replaced
        {"Renamed", false, false, a},        // current name
        {"A", false, false, nullptr},
        {"Model::A", false, true, a},        // initial name
        {"", true, false, unnamed},          // empty: "Model::Name"
        {nullptr, true, false, unnamed},     // none: "Model::Name" too
        {"Missing", true, false, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(root->FindChild(c.name, c.recursive, c.byInitialName), c.expected) << (c.name ? c.name : "(none)");
    EXPECT_EQ(deep->FindChild("Twin"), nullptr);
}

// A refused move changes nothing: the node stays with its old parent.
TEST_F(YMoxNodeTest, AddChildRefusesCyclesAndKeepsTheOldParent)
{
    YMoxNode* a = Node("A");
    YMoxNode* b = Node("B");
    YMoxNode* c = Node("C");
    ASSERT_TRUE(a->AddChild(b));
    ASSERT_TRUE(b->AddChild(c));
    struct Case {
        YMoxNode* parent;
        YMoxNode* child;
    };
    // c has no child: a leaf made its own child is refused too.
    const Case cases[] = {{a, a}, {c, c}, {c, b}, {c, a}, {b, a}};
    for (const Case& k : cases) {
        YMoxNode* oldParent = k.child->GetParent();
        k.parent->GetError().ClearLastError();
        EXPECT_FALSE(k.parent->AddChild(k.child)) << k.parent->GetName().Buffer();
        EXPECT_EQ(k.parent->GetLastErrorID(), YMoxNode::eCyclicGraph);
        EXPECT_STREQ(k.parent->GetLastErrorString(),
                     "Operation with a target of the entity would generate a cyclic graph");
        EXPECT_EQ(k.child->GetParent(), oldParent);
    }
    EXPECT_EQ(a->GetChildCount(true), 2);
    // A direct connection of the sets is refused the same way.
    EXPECT_FALSE(c->GetProperties()->ConnectSrc(a->GetProperties()));
    EXPECT_EQ(a->GetParent(), nullptr);
}

// An old parent whose set will not let the child go keeps it: the move is
// refused and the child does not gain a second parent.
TEST_F(YMoxNodeTest, AMoveTheOldParentWillNotLetGoOfIsRefused)
{
    YMoxNode* oldParent = Node("Old");
    YMoxNode* child = Node("Child");
    YMoxNode* other = Node("New");
    ASSERT_TRUE(oldParent->AddChild(child));
    YPlug* set = oldParent->GetProperties();
    const uint32_t flags = set->GetFlags();
    set->SetFlags(flags & ~YPlug::kAcceptsSources);
    EXPECT_FALSE(other->AddChild(child));
    EXPECT_EQ(child->GetParent(), oldParent);
    EXPECT_EQ(child->GetProperties()->GetDstCount(), 1);
    EXPECT_EQ(other->GetChildCount(), 0);
    set->SetFlags(flags);
    ASSERT_TRUE(other->AddChild(child));
    EXPECT_EQ(child->GetParent(), other);
    EXPECT_EQ(oldParent->GetChildCount(), 0);
}

// The refused move across scenes leaves the child registered where it was,
// the new parent's error untouched, and the tree's depth labels as they
// were: the child's old parent is still its ancestor for the cycle check.
TEST_F(YMoxNodeTest, AMoveTheOldParentWillNotLetGoOfChangesNoSceneNorLabel)
{
    YMoxSceneRegistry from(&manager);
    YMoxSceneRegistry to(&manager);
    YMoxNode* oldParent = Node("Old");
    YMoxNode* child = Node("Child");
    YMoxNode* grandChild = Node("GrandChild");
    ASSERT_TRUE(child->AddChild(grandChild));
    ASSERT_TRUE(oldParent->AddChild(child));
    ASSERT_TRUE(from.GetRootNode()->AddChild(oldParent));
    YPlug* set = oldParent->GetProperties();
    set->SetFlags(set->GetFlags() & ~YPlug::kAcceptsSources);
    EXPECT_FALSE(to.GetRootNode()->AddChild(child));
    EXPECT_EQ(to.GetRootNode()->GetLastErrorID(), -1);
    EXPECT_EQ(child->GetParent(), oldParent);
    EXPECT_EQ(child->GetSceneRegistry(), &from);
    EXPECT_EQ(grandChild->GetSceneRegistry(), &from);
    EXPECT_EQ(from.GetNodeCount(), 4);
    EXPECT_EQ(to.GetNodeCount(), 1);
    EXPECT_EQ(to.GetRootNode()->GetChildCount(true), 0);
    EXPECT_EQ(from.GetRootNode()->GetChildCount(true), 3);
    set->SetFlags(set->GetFlags() | YPlug::kAcceptsSources);
    EXPECT_FALSE(grandChild->AddChild(oldParent));
    EXPECT_EQ(grandChild->GetLastErrorID(), YMoxNode::eCyclicGraph);
    EXPECT_EQ(oldParent->GetParent(), from.GetRootNode());
}

// A sub-tree moved deeper, small or wider than a walk over it goes, still
// refuses its new ancestors under its nodes, and its nodes still move up.
TEST_F(YMoxNodeTest, ASubTreeMovedDeeperRefusesItsNewAncestorsBelowIt)
{
    for (const int leaves : {0, 100}) {
        SCOPED_TRACE(leaves);
        YMoxNode* r = Node("R");
        YMoxNode* y = r;
        for (int i = 0; i < 5; ++i) {
            YMoxNode* next = Node("Y");
            ASSERT_TRUE(y->AddChild(next));
            y = next;
        }
        YMoxNode* s = Node("S");
        YMoxNode* b = Node("B");
        YMoxNode* c = Node("C");
        YMoxNode* d = Node("D");
        ASSERT_TRUE(s->AddChild(b));
        // c comes first among b's children, so that a walk over b's
        // sub-tree from its last child reaches c last.
        ASSERT_TRUE(b->AddChild(c));
        ASSERT_TRUE(c->AddChild(d));
        for (int i = 0; i < leaves; ++i)
            ASSERT_TRUE(b->AddChild(Node("Leaf")));
        ASSERT_TRUE(y->AddChild(b));
        for (YMoxNode* above : {y, y->GetParent(), r}) {
            YMoxNode* parent = above->GetParent();
            const bool made = d->AddChild(above);
            // A cycle made is cut again, so that the walks below end.
            if (made)
                (void)d->RemoveChild(above);
            ASSERT_FALSE(made) << above->GetName().Buffer();
            EXPECT_EQ(d->GetLastErrorID(), YMoxNode::eCyclicGraph);
            EXPECT_EQ(above->GetParent(), parent);
        }
        EXPECT_TRUE(r->AddChild(c));
        EXPECT_EQ(c->GetParent(), r);
        EXPECT_EQ(r->GetChildCount(true), 5 + 1 + leaves + 2);
    }
}

// Whether wanted lies in root's sub-tree, read from the sets' sources alone.
bool ListedBelow(const YMoxNode* root, const YMoxNode* wanted)
{
    std::vector<const YMoxNode*> pending{root};
    std::unordered_set<const YMoxNode*> seen{root};
    while (!pending.empty()) {
        const YMoxNode* node = pending.back();
        pending.pop_back();
        if (node == wanted)
            return true;
        YPlug* set = node->GetNodeProperties();
        for (int i = 0; i < set->GetSrcCount(); ++i)
            if (const YMoxNode* below = YMoxNode::FromPlug(set->GetSrc(i)); below && seen.insert(below).second)
                pending.push_back(below);
    }
    return false;
}

// Moves, second parents, one-way links and cuts in a fixed random order,
// over deep chains, with checks asked of every node now and then so that
// remembered depths are made, shifted and forgotten: each link is refused
// exactly when a walk over the sets finds a cycle. Returns the links refused.
int CheckRandomLinks(const std::vector<YMoxNode*>& nodes, uint32_t seed, int steps)
{
    std::mt19937 random(seed);
    const auto pick = [&](size_t count) { return static_cast<size_t>(random() % count); };
    int refused = 0;
    for (int step = 0; step < steps; ++step) {
        const size_t at = pick(nodes.size());
        YMoxNode* parent = nodes[at];
        // Next to each other in the list most often, so that chains grow deep.
        YMoxNode* child = random() % 8 ? nodes[(at + 1) % nodes.size()] : nodes[pick(nodes.size())];
        unsigned kind = random() % 40;
        // Few second parents: below one no depth is remembered.
        if ((kind == 36 || kind == 37) && random() % 8)
            kind = 0;
        if (kind >= 28 && kind < 36) {
            // A node up the parent's chain: the moves that must be refused.
            child = parent;
            for (unsigned up = 1 + random() % 100; up > 0 && child->GetParent(); --up)
                child = child->GetParent();
        }
        YPlug* parentSet = parent->GetNodeProperties();
        YPlug* childSet = child->GetNodeProperties();
        if (kind == 27) {
            // Every node asked at once, so that most depths are known.
            for (YMoxNode* node : nodes)
                EXPECT_EQ(node->RefusesChild(child), node == child || ListedBelow(child, node)) << "step " << step;
            continue;
        }
        if (kind >= 38) {
            // A cut: a parent's link to a child, or a child's only parent.
            if (parentSet->GetSrcCount() > 0)
                EXPECT_TRUE(parentSet->DisconnectSrcAt(static_cast<int>(pick(parentSet->GetSrcCount()))));
            else if (YMoxNode* above = child->GetParent())
                (void)above->RemoveChild(child);
            continue;
        }
        if (kind >= 36 && parentSet->IsConnectedSrc(childSet))
            continue;
        const bool cycle = child == parent || ListedBelow(child, parent);
        bool made = false;
        if (kind >= 20 && kind < 28)
            // Asked only: a check labels depths without moving anything.
            made = !parent->RefusesChild(child);
        else if (kind >= 36)
            made = parentSet->ConnectSrc(childSet, kind == 37 ? YPlug::kOneWayConnection : 0);
        else
            made = parent->AddChild(child);
        EXPECT_EQ(made, !cycle) << "step " << step;
        if (made == cycle)
            return -1;
        refused += made ? 0 : 1;
    }
    return refused;
}

TEST_F(YMoxNodeTest, RandomLinksAreRefusedExactlyWhenTheyCloseACycle)
{
    std::vector<YMoxNode*> nodes;
    for (int i = 0; i < 160; ++i)
        nodes.push_back(Node("N"));
    EXPECT_GT(CheckRandomLinks(nodes, 17, 4000), 100);
}

// Two threads linking their own trees at once: the depths one forgets
// leave the other's answers right.
TEST_F(YMoxNodeTest, RandomLinksOnTwoThreadsAtOnceAreRefusedExactlyAtCycles)
{
    YMoxObjectManager other;
    std::vector<YMoxNode*> mine;
    std::vector<YMoxNode*> theirs;
    for (int i = 0; i < 160; ++i) {
        mine.push_back(Node("N"));
        theirs.push_back(other.CreateNode("N"));
    }
    int theirsRefused = 0;
    std::thread thread([&] { theirsRefused = CheckRandomLinks(theirs, 5, 3000); });
    const int mineRefused = CheckRandomLinks(mine, 29, 3000);
    thread.join();
    EXPECT_GT(mineRefused, 50);
    EXPECT_GT(theirsRefused, 50);
}

// A node joined to a second parent straight through the sets still has
// that parent looked at: making its far ancestor its child is refused.
TEST_F(YMoxNodeTest, AddChildRefusesACycleThroughASecondParent)
{
    YMoxNode* a = Node("A");
    YMoxNode* b = Node("B");
    ASSERT_TRUE(a->AddChild(b));
    YMoxNode* top = Node("Top");
    YMoxNode* last = top;
    for (int i = 0; i < 4; ++i) {
        YMoxNode* next = Node("Link");
        ASSERT_TRUE(last->AddChild(next));
        last = next;
    }
    ASSERT_TRUE(last->GetProperties()->ConnectSrc(b->GetProperties()));
    ASSERT_EQ(b->GetParent(), a);

    EXPECT_FALSE(b->AddChild(top));
    EXPECT_EQ(b->GetLastErrorID(), YMoxNode::eCyclicGraph);
    EXPECT_EQ(top->GetParent(), nullptr);
    EXPECT_EQ(b->GetChildCount(), 0);
}

// The same far up: top's first child is a bush wider than the chain is
// long, so that only the walk up from b, through more ancestors than it
// keeps track of without a hash set, meets top.
TEST_F(YMoxNodeTest, AddChildRefusesACycleFarUpThroughASecondParent)
{
    YMoxNode* a = Node("A");
    YMoxNode* b = Node("B");
    ASSERT_TRUE(a->AddChild(b));
    YMoxNode* top = Node("Top");
    YMoxNode* bush = Node("Bush");
    ASSERT_TRUE(top->AddChild(bush));
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(bush->AddChild(Node("Leaf")));
    YMoxNode* last = top;
    for (int i = 0; i < 40; ++i) {
        YMoxNode* next = Node("Link");
        ASSERT_TRUE(last->AddChild(next));
        last = next;
    }
    ASSERT_TRUE(last->GetProperties()->ConnectSrc(b->GetProperties()));

    EXPECT_FALSE(b->AddChild(top));
    EXPECT_EQ(b->GetLastErrorID(), YMoxNode::eCyclicGraph);
    EXPECT_EQ(top->GetParent(), nullptr);
    EXPECT_TRUE(b->AddChild(Node("Free")));
}

// A chain longer than the walk up single parents goes on its own: the
// cycle is still found further up, and a legal move still passes.
TEST_F(YMoxNodeTest, AddChildRefusesACycleUpAVeryLongChain)
{
    YMoxNode* top = Node("Top");
    YMoxNode* last = top;
    for (int i = 0; i < 1100; ++i) {
        YMoxNode* next = Node("Link");
        ASSERT_TRUE(last->AddChild(next));
        last = next;
    }
    EXPECT_FALSE(last->AddChild(top));
    EXPECT_EQ(last->GetLastErrorID(), YMoxNode::eCyclicGraph);
    EXPECT_EQ(top->GetParent(), nullptr);
    EXPECT_TRUE(last->AddChild(Node("Free")));
}

// A node joined one-way as a source of another node's set is that node's
// child while it does not list that parent: the walk up from it cannot see
// the link, and the cycle through it is still refused.
TEST_F(YMoxNodeTest, AddChildRefusesACycleThroughAOneWayChild)
{
    YMoxNode* p = Node("P");
    YMoxNode* a = Node("A");
    YMoxNode* b = Node("B");
    ASSERT_TRUE(p->AddChild(b));
    ASSERT_TRUE(a->GetProperties()->ConnectSrc(b->GetProperties(), YPlug::kOneWayConnection));
    ASSERT_EQ(a->GetChild(0), b);
    ASSERT_EQ(b->GetParent(), p);

    EXPECT_FALSE(b->AddChild(a));
    EXPECT_EQ(b->GetLastErrorID(), YMoxNode::eCyclicGraph);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetChildCount(), 0);
}

// The first parent a node's set lists: what GetParent answers, whichever
// way the link was made or cut.
YMoxNode* ListedParent(YMoxNode* node)
{
    YPlug* set = node->GetProperties();
    for (int i = 0; i < set->GetDstCount(); ++i)
        if (YMoxNode* parent = YMoxNode::FromPlug(set->GetDst(i)))
            return parent;
    return nullptr;
}

TEST_F(YMoxNodeTest, TheParentFollowsEveryLinkMadeOrCut)
{
    YMoxNode* a = Node("A");
    YMoxNode* b = Node("B");
    YMoxNode* c = Node("C");
    YMoxNode* x = Node("X");
    std::vector<YMoxNode*> nodes{a, b, c, x};
    auto expectParents = [&](const char* step, std::vector<YMoxNode*> parents) {
        for (size_t i = 0; i < parents.size(); ++i) {
            EXPECT_EQ(nodes[i]->GetParent(), parents[i]) << step << ": " << nodes[i]->GetName().Buffer();
            EXPECT_EQ(ListedParent(nodes[i]), parents[i]) << step << ": " << nodes[i]->GetName().Buffer();
        }
    };
    ASSERT_TRUE(a->AddChild(b));
    ASSERT_TRUE(b->AddChild(c));
    expectParents("added", {nullptr, a, b, nullptr});
    ASSERT_TRUE(a->AddChild(c));
    expectParents("moved", {nullptr, a, a, nullptr});
    EXPECT_EQ(a->RemoveChild(c), c);
    expectParents("removed", {nullptr, a, nullptr, nullptr});
    // Straight through the sets: a link made, one replaced by another, a
    // second parent, and the first cut so that the second is the parent.
    ASSERT_TRUE(x->GetProperties()->ConnectSrc(c->GetProperties()));
    expectParents("connected", {nullptr, a, x, nullptr});
    ASSERT_TRUE(x->GetProperties()->ReplaceSrc(c->GetProperties(), b->GetProperties(), -1));
    expectParents("replaced", {nullptr, a, nullptr, nullptr});
    ASSERT_TRUE(a->GetProperties()->DisconnectSrc(b->GetProperties()));
    expectParents("first parent cut", {nullptr, x, nullptr, nullptr});
    // A copy takes settings, not the place in the tree.
    ASSERT_TRUE(c->AddChild(a));
    EXPECT_EQ(a->CopyNode(b), a);
    EXPECT_EQ(b->CopyNode(a), b);
    expectParents("copied", {c, x, nullptr, nullptr});
    // A parent destroyed leaves its children without one; a child destroyed
    // leaves its parent without it.
    ASSERT_TRUE(manager.DestroyNode(x, false));
    nodes.pop_back();
    expectParents("parent destroyed", {c, nullptr, nullptr});
    ASSERT_TRUE(manager.DestroyNode(a, false));
    EXPECT_EQ(c->GetChildCount(), 0);
    EXPECT_TRUE(c->AddChild(b));
    EXPECT_EQ(b->GetParent(), c);
}

// A move takes the child from the parent GetParent names, and only from
// it, whichever way that parent was linked, replaced, cut or destroyed,
// and leaves every other link as it was: a node keeps its parent's set
// beside its parent, and the move cuts the link through that.
TEST_F(YMoxNodeTest, AMoveCutsOnlyTheLinkToTheParentNamed)
{
    enum Parent { kNone, kA, kB };
    struct Case {
        const char* name;
        Parent before; // what GetParent answers before the move
        void (*setUp)(YMoxObjectManager& manager, YMoxNode* a, YMoxNode* b, YMoxNode* c);
    };
    auto set = [](YMoxNode* node) { return node->GetProperties(); };
    static const Case kCases[] = {
        {"added", kA, [](YMoxObjectManager&, YMoxNode* a, YMoxNode*, YMoxNode* c) { ASSERT_TRUE(a->AddChild(c)); }},
        {"moved", kB,
         [](YMoxObjectManager&, YMoxNode* a, YMoxNode* b, YMoxNode* c) {
             ASSERT_TRUE(a->AddChild(c));
             ASSERT_TRUE(b->AddChild(c));
         }},
        {"connected on the sets", kA,
         [](YMoxObjectManager&, YMoxNode* a, YMoxNode*, YMoxNode* c) {
             ASSERT_TRUE(a->GetProperties()->ConnectSrc(c->GetProperties()));
         }},
        {"replacing another child", kA,
         [](YMoxObjectManager&, YMoxNode* a, YMoxNode* b, YMoxNode* c) {
             ASSERT_TRUE(a->AddChild(b));
             ASSERT_TRUE(a->GetProperties()->ReplaceSrc(b->GetProperties(), c->GetProperties(), -1));
         }},
        {"second parent", kA,
         [](YMoxObjectManager&, YMoxNode* a, YMoxNode* b, YMoxNode* c) {
             ASSERT_TRUE(a->AddChild(c));
             ASSERT_TRUE(b->GetProperties()->ConnectSrc(c->GetProperties()));
         }},
        {"second parent, first cut", kB,
         [](YMoxObjectManager&, YMoxNode* a, YMoxNode* b, YMoxNode* c) {
             ASSERT_TRUE(a->AddChild(c));
             ASSERT_TRUE(b->GetProperties()->ConnectSrc(c->GetProperties()));
             ASSERT_TRUE(a->GetProperties()->DisconnectSrc(c->GetProperties()));
         }},
        {"second parent, second cut", kA,
         [](YMoxObjectManager&, YMoxNode* a, YMoxNode* b, YMoxNode* c) {
             ASSERT_TRUE(a->AddChild(c));
             ASSERT_TRUE(b->GetProperties()->ConnectSrc(c->GetProperties()));
             ASSERT_TRUE(b->GetProperties()->DisconnectSrc(c->GetProperties()));
         }},
        {"one-way", kNone,
         [](YMoxObjectManager&, YMoxNode* a, YMoxNode*, YMoxNode* c) {
             ASSERT_TRUE(a->GetProperties()->ConnectSrc(c->GetProperties(), YPlug::kOneWayConnection));
         }},
        {"one-way left after a cut", kNone,
         [](YMoxObjectManager&, YMoxNode* a, YMoxNode* b, YMoxNode* c) {
             ASSERT_TRUE(a->AddChild(c));
             ASSERT_TRUE(b->GetProperties()->ConnectSrc(c->GetProperties(), YPlug::kOneWayConnection));
             EXPECT_EQ(a->RemoveChild(c), c);
         }},
        {"parent destroyed", kNone,
         [](YMoxObjectManager& manager, YMoxNode*, YMoxNode*, YMoxNode* c) {
             YMoxNode* x = manager.CreateNode("X");
             ASSERT_TRUE(x->AddChild(c));
             ASSERT_TRUE(manager.DestroyNode(x, false));
         }},
        {"first of two parents destroyed", kA,
         [](YMoxObjectManager& manager, YMoxNode* a, YMoxNode*, YMoxNode* c) {
             YMoxNode* x = manager.CreateNode("X");
             ASSERT_TRUE(x->AddChild(c));
             ASSERT_TRUE(a->GetProperties()->ConnectSrc(c->GetProperties()));
             ASSERT_TRUE(manager.DestroyNode(x, false));
         }},
        {"first of two parents destroyed, its set held", kA,
         [](YMoxObjectManager& manager, YMoxNode* a, YMoxNode*, YMoxNode* c) {
             YMoxNode* x = manager.CreateNode("X");
             ASSERT_TRUE(x->AddChild(c));
             ASSERT_TRUE(a->GetProperties()->ConnectSrc(c->GetProperties()));
             YPlugHold hold(x->GetProperties());
             ASSERT_TRUE(manager.DestroyNode(x, false));
         }},
        {"first of two parents destroyed, its cut refused", kA,
         [](YMoxObjectManager& manager, YMoxNode* a, YMoxNode*, YMoxNode* c) {
             YMoxNode* x = manager.CreateNode("X");
             ASSERT_TRUE(x->AddChild(c));
             ASSERT_TRUE(a->GetProperties()->ConnectSrc(c->GetProperties()));
             YPlug* end = x->GetProperties();
             end->SetFlags(end->GetFlags() & ~YPlug::kAcceptsSources);
             (void)manager.DestroyNode(x, false);
         }},
        // Links that are not the tree's: a copy takes none, and a target
        // list is no parent.
        {"a copy of a child", kNone,
         [](YMoxObjectManager&, YMoxNode* a, YMoxNode* b, YMoxNode* c) {
             ASSERT_TRUE(a->AddChild(b));
             ASSERT_TRUE(b->SetLookAtNode(a));
             EXPECT_EQ(c->CopyNode(b), c);
         }},
        {"a target, then added", kA,
         [](YMoxObjectManager&, YMoxNode* a, YMoxNode* b, YMoxNode* c) {
             ASSERT_TRUE(b->SetLookAtNode(c));
             ASSERT_TRUE(a->AddChild(c));
         }},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.name);
        YMoxNode* a = Node("A");
        YMoxNode* b = Node("B");
        YMoxNode* c = Node("C");
        YMoxNode* to = Node("To");
        test.setUp(manager, a, b, c);
        if (HasFatalFailure())
            return;
        YMoxNode* const parents[] = {nullptr, a, b};
        ASSERT_EQ(c->GetParent(), parents[test.before]);
        const bool listedBy[] = {false, set(a)->IsConnectedSrc(set(c)), set(b)->IsConnectedSrc(set(c))};
        const int sources[] = {0, set(a)->GetSrcCount(), set(b)->GetSrcCount()};
        const int destinations = set(c)->GetDstCount();

        ASSERT_TRUE(to->AddChild(c));
        EXPECT_TRUE(set(to)->IsConnectedSrc(set(c)));
        for (const Parent other : {kA, kB}) {
            EXPECT_EQ(set(parents[other])->IsConnectedSrc(set(c)), listedBy[other] && other != test.before)
                << parents[other]->GetName().Buffer();
            // Its other sources stay.
            EXPECT_EQ(set(parents[other])->GetSrcCount(), sources[other] - (other == test.before ? 1 : 0))
                << parents[other]->GetName().Buffer();
        }
        // The child's other destinations stay: another parent's set, a
        // target list.
        EXPECT_EQ(set(c)->GetDstCount(), destinations + 1 - (test.before != kNone ? 1 : 0));
        // The child goes with its new parent.
        ASSERT_TRUE(manager.DestroyNode(to, true));
    }
}

// Once the parent listed both ways is gone, a node's one link is the
// one-way one: it names no parent, and the cycle through it is still
// refused, changing nothing, though a's other children come first in its
// sub-tree.
TEST_F(YMoxNodeTest, AOneWayLinkLeftAloneStillRefusesTheCycle)
{
    YMoxNode* p = Node("P");
    YMoxNode* a = Node("A");
    YMoxNode* b = Node("B");
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(a->AddChild(Node("Leaf")));
    ASSERT_TRUE(p->AddChild(b));
    ASSERT_TRUE(a->GetProperties()->ConnectSrc(b->GetProperties(), YPlug::kOneWayConnection));
    EXPECT_EQ(p->RemoveChild(b), b);
    EXPECT_EQ(b->GetParent(), nullptr);
    ASSERT_EQ(a->GetChild(4), b);

    EXPECT_FALSE(b->AddChild(a));
    EXPECT_EQ(b->GetLastErrorID(), YMoxNode::eCyclicGraph);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetChildCount(), 0);
    EXPECT_EQ(a->GetChild(4), b);
}

// A chain as deep as a large scene has nodes grows node by node, moves
// sub-trees within itself, refuses its top under its bottom and goes, each
// step without recursion and in time linear in the depth.
TEST_F(YMoxNodeTest, AChainAHundredThousandDeepReParentsAndGoes)
{
#if defined(__SANITIZE_ADDRESS__)
    // A node costs a millisecond and some 25 KB there: a quarter of the
    // depth keeps the run within its time and memory, and a recursive or
    // quadratic step would still exceed both.
    constexpr int kDepth = 25000;
#else
    constexpr int kDepth = 100000;
#endif
    std::vector<YMoxNode*> chain{Node("Top")};
    chain.reserve(kDepth + 1);
    for (int i = 0; i < kDepth; ++i) {
        YMoxNode* next = Node("Link");
        ASSERT_TRUE(chain.back()->AddChild(next));
        chain.push_back(next);
    }
    YMoxNode* top = chain.front();
    YMoxNode* bottom = chain.back();
    YMoxNode* side = Node("Side");
    YMoxNode* middle = chain[kDepth / 2];
    // The lower half goes aside and back, then up the chain.
    ASSERT_TRUE(side->AddChild(middle));
    EXPECT_EQ(top->GetChildCount(true), kDepth / 2 - 1);
    ASSERT_TRUE(chain[kDepth / 2 - 1]->AddChild(middle));
    ASSERT_TRUE(chain[kDepth / 4]->AddChild(middle));
    EXPECT_EQ(middle->GetParent(), chain[kDepth / 4]);
    EXPECT_EQ(top->GetChildCount(true), kDepth);

    top->GetError().ClearLastError();
    EXPECT_FALSE(bottom->AddChild(top));
    EXPECT_EQ(bottom->GetLastErrorID(), YMoxNode::eCyclicGraph);
    EXPECT_EQ(top->GetParent(), nullptr);
    EXPECT_EQ(bottom->GetChildCount(), 0);
    EXPECT_FALSE(bottom->AddChild(middle));
    EXPECT_EQ(middle->GetParent(), chain[kDepth / 4]);

    ASSERT_TRUE(manager.DestroyNode(top, true));
    EXPECT_EQ(manager.GetNodeCount(), 1);
    EXPECT_EQ(side->GetChildCount(), 0);
}

// A cycle check that passed is not trusted once the tree may have changed:
// the child made an ancestor on this thread or on another since the check
// gets refused all the same.
TEST_F(YMoxNodeTest, AnEarlierPassedCheckLetsNoCycleThrough)
{
    for (const bool elsewhere : {false, true}) {
        YMoxNode* a = Node("A");
        YMoxNode* b = Node("B");
        ASSERT_FALSE(a->RefusesChild(b));
        auto link = [&] { EXPECT_TRUE(b->AddChild(a)); };
        if (elsewhere)
            std::thread(link).join();
        else
            link();
        EXPECT_FALSE(a->AddChild(b)) << elsewhere;
        EXPECT_EQ(a->GetLastErrorID(), YMoxNode::eCyclicGraph);
        EXPECT_EQ(b->GetParent(), nullptr);
        EXPECT_EQ(a->GetChildCount(), 0);
    }
}

// A parent whose set no longer lets its child go keeps it listed until the
// set dies: the child names no dead parent and its checks read none.
TEST_F(YMoxNodeTest, AParentGoneWithItsLinkStillMadeLeavesNoParent)
{
    YMoxNode* p = Node("P");
    YMoxNode* c = Node("C");
    YMoxNode* d = Node("D");
    ASSERT_TRUE(p->AddChild(c));
    p->SetLclTranslation(YVector4(5.0, 0.0, 0.0, 0.0));
    const YTime time;
    EXPECT_EQ(c->GetGlobalMatrix(time).Get(3, 0), 5.0);
    YPlug* set = p->GetProperties();
    set->SetFlags(set->GetFlags() & ~YPlug::kAcceptsSources);
    (void)manager.DestroyNode(p, false);
    EXPECT_EQ(c->GetParent(), nullptr);
    // The matrix cached from the dead parent is not read again.
    EXPECT_EQ(c->GetGlobalMatrix(time).Get(3, 0), 0.0);
    EXPECT_TRUE(c->AddChild(d));
    EXPECT_TRUE(d->AddChild(Node("E")));
}

// A move reads ahead the child's old parent, the sets of both parents and
// the first plug each of those sets lists as a destination. Any of these
// gone just before, its links cut or left behind as dead entries, is not
// read, and the moves go as usual.
TEST_F(YMoxNodeTest, AMoveAfterAParentOrAPlugAboveItWentReadsNothingOfIt)
{
    enum Going { kParent, kOneWayParent, kGrandparent, kTargeting };
    for (const Going going : {kParent, kOneWayParent, kGrandparent, kTargeting})
        for (const bool cutRefused : {false, true}) {
            SCOPED_TRACE(testing::Message() << "going " << going << ", cut refused " << cutRefused);
            YMoxNode* g = Node("G");
            YMoxNode* p = Node("P");
            YMoxNode* c = Node("C");
            YMoxNode* x = Node("X");
            ASSERT_TRUE(c->AddChild(Node("Below")));
            if (going == kOneWayParent)
                ASSERT_TRUE(p->GetProperties()->ConnectSrc(c->GetProperties(), YPlug::kOneWayConnection));
            else
                ASSERT_TRUE(p->AddChild(c));
            // Above p's set: its parent's set, or a node's target list.
            if (going == kTargeting)
                ASSERT_TRUE(g->SetLookAtNode(p));
            else
                ASSERT_TRUE(g->AddChild(p));
            YMoxNode* gone = going == kParent || going == kOneWayParent ? p : g;
            // The end that goes lists the other as a source; without
            // sources accepted it cannot cut the link.
            YPlug* end = gone->GetProperties();
            if (going == kTargeting)
                end = g->GetProperties()->FindProperty("LookAtProperty");
            if (cutRefused)
                end->SetFlags(end->GetFlags() & ~YPlug::kAcceptsSources);
            (void)manager.DestroyNode(gone, false);

            EXPECT_TRUE(x->AddChild(c));
            EXPECT_EQ(c->GetParent(), x);
            EXPECT_EQ(x->GetChildCount(true), 2);
            if (gone == p)
                continue;
            EXPECT_EQ(p->GetParent(), nullptr);
            EXPECT_TRUE(p->AddChild(c));
            EXPECT_EQ(c->GetParent(), p);
            EXPECT_EQ(x->GetChildCount(), 0);
            EXPECT_TRUE(x->AddChild(p));
            EXPECT_EQ(x->GetChildCount(true), 3);
        }
}

// Each target list holds one target: a second one replaces the first, and
// the two lists are apart.
TEST_F(YMoxNodeTest, ASecondTargetReplacesTheFirst)
{
    struct Target {
        const char* list;
        bool (YMoxNode::*set)(YMoxNode*);
        YMoxNode* (YMoxNode::*get)() const;
    };
    const Target targets[] = {{"LookAtProperty", &YMoxNode::SetLookAtNode, &YMoxNode::GetLookAtNode},
                              {"UpVectorProperty", &YMoxNode::SetUpVectorNode, &YMoxNode::GetUpVectorNode}};
    YMoxNode* node = Node("Camera");
    YMoxNode* first = Node("First");
    YMoxNode* second = Node("Second");
    YMoxNode* up = Node("Up");
    for (const Target& t : targets) {
        SCOPED_TRACE(t.list);
        YProperty* list = node->GetProperties()->FindProperty(t.list);
        ASSERT_NE(list, nullptr);
        EXPECT_FALSE((node->*t.set)(nullptr));
        EXPECT_EQ((node->*t.get)(), nullptr);
        ASSERT_TRUE((node->*t.set)(first));
        ASSERT_TRUE((node->*t.set)(first));
        EXPECT_EQ(list->GetSrcCount(), 1);
        ASSERT_TRUE((node->*t.set)(second));
        EXPECT_EQ((node->*t.get)(), second);
        EXPECT_EQ(list->GetSrcCount(), 1);
        EXPECT_EQ(first->GetProperties()->GetDstCount(), 0);
        EXPECT_EQ(second->GetProperties()->GetDstCount(), 1);
        EXPECT_FALSE((node->*t.set)(nullptr)); // changes nothing
        EXPECT_EQ((node->*t.get)(), second);
        ASSERT_TRUE(list->DisconnectAllSrc());
    }
    ASSERT_TRUE(node->SetLookAtNode(second));
    ASSERT_TRUE(node->SetUpVectorNode(up));
    EXPECT_EQ(node->GetUpVectorNode(), up);
    EXPECT_EQ(node->GetLookAtNode(), second);
    // Targets are not children, nor a parent of their node.
    EXPECT_EQ(node->GetChildCount(), 0);
    EXPECT_EQ(second->GetParent(), nullptr);
}

TEST_F(YMoxNodeTest, AttributeMovesBetweenNodesAndSetsTheTakeFlags)
{
    YMoxNode* a = Node("A");
    YMoxNode* b = Node("B");
    StandInAttribute light(&manager, eMoxAttributeLight);
    StandInAttribute camera(&manager, eMoxAttributeCamera);
    StandInAttribute mesh(&manager, eMoxAttributeMesh);

    EXPECT_EQ(a->SetNodeAttribute(&light), nullptr);
    EXPECT_FALSE(a->GetMultiTake());
    EXPECT_EQ(a->GetLight(), &light);
    EXPECT_EQ(a->GetCamera(), nullptr);
    EXPECT_EQ(a->SetNodeAttribute(&light), nullptr); // the same: nothing
    EXPECT_EQ(light.GetNode(), a);

    EXPECT_EQ(b->SetNodeAttribute(&light), nullptr);
    EXPECT_EQ(a->GetNodeAttribute(), nullptr);
    EXPECT_TRUE(a->GetMultiTake());
    EXPECT_EQ(light.GetNode(), b);

    EXPECT_EQ(b->SetNodeAttribute(&mesh), &light);
    EXPECT_EQ(light.GetNode(), nullptr);
    EXPECT_TRUE(b->GetMultiTake());
    EXPECT_EQ(b->GetGeometry(), &mesh);
    EXPECT_EQ(b->GetMesh(), &mesh);
    EXPECT_EQ(b->SetNodeAttribute(&camera), &mesh);
    EXPECT_FALSE(b->GetMultiTake());
    EXPECT_EQ(b->GetGeometry(), nullptr);
    EXPECT_EQ(b->SetNodeAttribute(nullptr), &camera);
}

// "MultiLayer" is set by IK and FK effector markers only; "MultiTake" is
// cleared by lights, cameras and optical markers only.
TEST_F(YMoxNodeTest, TheAttributeDecidesTheLayerAndTakeFlags)
{
    auto marker = [this](int type) {
        YMoxMarker* made = manager.CreateMarker();
        made->SetMarkerType(type);
        return made;
    };
    const struct {
        const char* what;
        YMoxNodeAttribute* attribute;
        bool multiLayer;
        bool multiTake;
    } rows[] = {
        {"none", nullptr, false, true},
        {"null", manager.CreateNull(), false, true},
        {"light", manager.CreateLight(), false, false},
        {"camera", manager.CreateCamera(), false, false},
        {"standard marker", marker(eMoxMarkerStandard), false, true},
        {"optical marker", marker(eMoxMarkerOptical), false, false},
        {"IK effector", marker(eMoxMarkerIKEffector), true, true},
        {"FK effector", marker(eMoxMarkerFKEffector), true, true},
        {"optical", manager.CreateOptical(), false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        YMoxNode* node = Node(row.what);
        // The opposite of the row first, so that each flag is seen to change.
        node->SetMultiLayer(!row.multiLayer);
        node->SetMultiTake(!row.multiTake);
        (void)node->SetNodeAttribute(row.attribute ? row.attribute : manager.CreateNull());
        if (!row.attribute) {
            node->SetMultiLayer(true);
            node->SetMultiTake(false);
            (void)node->SetNodeAttribute(nullptr);
        }
        EXPECT_EQ(node->GetMultiLayer(), row.multiLayer);
        EXPECT_EQ(node->GetMultiTake(), row.multiTake);
    }
}

// No node keeps an attribute the manager destroyed, and no attribute names
// a destroyed node.
TEST_F(YMoxNodeTest, DestroyingAttributesOrNodesDetachesThemFirst)
{
    YMoxNode* node = Node("Holder");
    YMoxNodeAttribute* mesh = manager.CreateMesh();
    ASSERT_EQ(node->SetNodeAttribute(mesh), nullptr);
    ASSERT_TRUE(manager.DestroyNodeAttribute(mesh));
    EXPECT_EQ(node->GetNodeAttribute(), nullptr);

    YMoxNodeAttribute* kept = manager.CreateMesh();
    ASSERT_EQ(node->SetNodeAttribute(kept), nullptr);
    ASSERT_TRUE(manager.DestroyNode(node, false));
    EXPECT_EQ(kept->GetNode(), nullptr);
    EXPECT_EQ(LiveCount(), 1); // the attribute stays with the manager
    EXPECT_FALSE(manager.DestroyNode(node, false));
    EXPECT_EQ(manager.GetLastErrorID(), YMoxObjectManager::eObjectNotFound);
}

TEST_F(YMoxNodeTest, DestroyNodeRecursiveTakesTheSubTreeAndItsAttributes)
{
    YMoxNode* keep = Node("Keep");
    YMoxNode* root = Node("Root");
    YMoxNode* child = Node("Child");
    ASSERT_TRUE(keep->AddChild(root));
    ASSERT_TRUE(root->AddChild(child));
    ASSERT_TRUE(child->AddChild(Node("Grandchild")));
    ASSERT_EQ(child->SetNodeAttribute(manager.CreateMesh()), nullptr);
    YMoxNode* orphan = Node("Orphan");
    ASSERT_TRUE(root->AddChild(orphan));
    ASSERT_TRUE(manager.DestroyNode(orphan, false));

    ASSERT_TRUE(manager.DestroyNode(root, true));
    EXPECT_EQ(manager.GetNodeCount(), 1);
    EXPECT_EQ(keep->GetChildCount(), 0);
    EXPECT_EQ(LiveCount(), 0);
}

// A node the manager does not hold ends the walk down its branch: it answers
// false, and neither it nor its own sub-tree is touched.
TEST_F(YMoxNodeTest, DestroyNodeRecursiveStopsAtANodeItDoesNotHold)
{
    YMoxObjectManager other;
    YMoxNode* root = Node("Root");
    YMoxNode* held = Node("Held");
    YMoxNode* foreign = other.CreateNode("Foreign");
    YMoxNode* below = Node("Below");
    ASSERT_TRUE(root->AddChild(held));
    ASSERT_TRUE(root->AddChild(foreign));
    ASSERT_TRUE(foreign->AddChild(below));

    EXPECT_FALSE(manager.DestroyNode(root, true));
    EXPECT_EQ(manager.GetLastErrorID(), YMoxObjectManager::eObjectNotFound);
    EXPECT_EQ(manager.GetNodeCount(), 1);
    EXPECT_EQ(manager.GetNode(0), below);
    EXPECT_EQ(foreign->GetParent(), nullptr);
    EXPECT_EQ(below->GetParent(), foreign);
    EXPECT_EQ(other.GetNodeCount(), 1);
}

// One table: every fixed channel of a take, its value, colour and kind.
TEST_F(YMoxNodeTest, EveryTakeHoldsTheTransformAndVisibilityChannels)
{
    YMoxNode* node = Node("Channels");
    node->SetLclTranslation(YVector4(1.0, 2.0, 3.0));
    node->SetLclScaling(YVector4(4.0, 5.0, 6.0));
    YMoxTakeNode* walk = node->AddTakeNode("Walk");
    ASSERT_NE(walk, nullptr);
    struct Row {
        const char* path;
        int layerKind;
        float value;
        float color[3];
    };
    const Row rows[] = {
        {"Transform/T", 1, 0, {}},          {"Transform/T/X", 0, 1, {1, 0, 0}},
        {"Transform/T/Y", 0, 2, {0, 1, 0}}, {"Transform/T/Z", 0, 3, {0, 0, 1}},
        {"Transform/R", 2, 0, {}},          {"Transform/R/X", 0, 0, {1, 0, 0}},
        {"Transform/S", 3, 0, {}},          {"Transform/S/Z", 0, 6, {0, 0, 1}},
        {"Visibility", 1, 1, {0.75f, 0, 0}},
    };
    for (YMoxTakeNode* take : {node->GetDefaultTakeNode(), walk}) {
        YFCurveNode* root = take->GetCurveNode();
        ASSERT_EQ(root->GetChildCount(), 2);
        EXPECT_STREQ(root->GetChild(0)->GetName(), "Transform");
        EXPECT_STREQ(root->GetChild(1)->GetName(), "Visibility");
        for (const Row& row : rows) {
            YFCurveNode* channel = root->Find(row.path);
            ASSERT_NE(channel, nullptr) << row.path;
            EXPECT_EQ(channel->GetLayerType(), row.layerKind) << row.path;
            if (YFCurve* curve = channel->GetFCurve()) {
                EXPECT_FLOAT_EQ(curve->GetValue(), row.value) << row.path;
                for (int i = 0; i < 3; ++i)
                    EXPECT_FLOAT_EQ(curve->GetColor()[i], row.color[i]) << row.path;
            }
        }
    }
    // Bound on the default take only.
    YVector4 t;
    walk->GetCurveNode()->Find("Transform/T/X")->GetFCurve()->SetValue(9.0f);
    EXPECT_DOUBLE_EQ(node->GetLclTranslation(t).x, 1.0);
    node->GetDefaultTakeNode()->GetCurveNode()->Find("Transform/T/X")->GetFCurve()->SetValue(7.0f);
    EXPECT_DOUBLE_EQ(node->GetLclTranslation(t).x, 7.0);
}

TEST_F(YMoxNodeTest, TakeSelectionInvalidatesTheCachesEvenWhenItFails)
{
    YMoxNode* node = Node("Takes");
    ASSERT_NE(node->AddTakeNode("Walk"), nullptr);
    const uint32_t stamp = node->GetTakeCacheStamp();
    EXPECT_TRUE(node->SetCurrentTakeNodeByName("Walk"));
    EXPECT_FALSE(node->SetCurrentTakeNodeByName("Missing"));
    EXPECT_EQ(node->GetLastErrorID(), YMoxNode::eTakeNodeError);
    EXPECT_FALSE(node->SetCurrentTakeNodeByIndex(5));
    EXPECT_EQ(node->GetTakeCacheStamp(), stamp + 3);
}

TEST_F(YMoxNodeTest, AnimationIntervalSpansTheKeysOfTheSubTree)
{
    YMoxNode* root = Node("Root");
    YMoxNode* child = Node("Child");
    ASSERT_TRUE(root->AddChild(child));
    YTime start(20), stop(30);
    EXPECT_FALSE(root->GetAnimationInterval(start, stop));
    EXPECT_EQ(start, YTime(20));
    EXPECT_EQ(stop, YTime(30));

    YFCurve* curve = child->GetCurrentTakeNode()->GetCurveNode()->Find("Transform/R/Y")->GetFCurve();
    ASSERT_GE(curve->KeyInsert(YTime(10)), 0);
    ASSERT_GE(curve->KeyInsert(YTime(50)), 0);
    EXPECT_TRUE(root->GetAnimationInterval(start, stop));
    EXPECT_EQ(start, YTime(10));
    EXPECT_EQ(stop, YTime(50));
}

TEST_F(YMoxNodeTest, CopyNodeTakesSettingsAndOwnLimits)
{
    YMoxNode* source = Node("Source");
    YMoxNode* target = Node("Target");
    YMoxNode* aim = Node("Aim");
    ASSERT_TRUE(source->SetLookAtNode(aim));
    source->SetShadingMode(5);
    source->SetCullingMode(2);
    source->SetVisibility(false);
    source->GetLimits().rotation.SetMax(YVector4(1, 2, 3, 0));
    source->GetLimits().SetRotationActive(true);
    source->GetNodeProperties()->GetPivotSet(0)->rotationPivot = YVector4(4, 5, 6, 1);
    ASSERT_NE(source->AddTakeNode("Run"), nullptr);
    ASSERT_EQ(target->SetNodeAttribute(manager.CreateMesh()), nullptr);

    EXPECT_EQ(target->CopyNode(nullptr), target);
    EXPECT_EQ(target->CopyNode(target), target);
    EXPECT_EQ(target->CopyNode(source), target);
    EXPECT_EQ(target->GetLookAtNode(), aim);
    EXPECT_EQ(target->GetShadingMode(), 5);
    EXPECT_EQ(target->GetCullingMode(), 2);
    EXPECT_FALSE(target->GetVisibility());
    EXPECT_EQ(target->GetNodeAttribute(), nullptr); // the source has none
    EXPECT_EQ(LiveCount(), 0);
    EXPECT_EQ(target->GetTakeNodeCount(), 2);
    EXPECT_TRUE(target->GetNodeProperties()->GetRotationActive());
    EXPECT_DOUBLE_EQ(target->GetNodeProperties()->GetPivotSet(0)->rotationPivot.y, 5.0);
    target->GetLimits().rotation.SetMax(YVector4(7, 7, 7, 0));
    EXPECT_DOUBLE_EQ(source->GetLimits().rotation.GetMax().x, 1.0);
}

// "Show" and "Visibility" follow SetVisibility together; the value setters
// write the property and the channel's value on the current and the
// default take, and no other take.
TEST_F(YMoxNodeTest, VisibilityAndTransformSettersReachTheirChannels)
{
    YMoxNode* node = Node("Shown");
    YMoxNodeProperties* set = node->GetNodeProperties();
    for (bool visible : {false, true}) {
        node->SetVisibility(visible);
        EXPECT_EQ(set->GetShow(), visible);
        EXPECT_EQ(set->FindProperty("Visibility")->GetDouble(), visible ? 1.0 : 0.0);
        EXPECT_EQ(node->GetVisibility(), visible);
    }
    ASSERT_NE(node->AddTakeNode("Walk"), nullptr);
    ASSERT_NE(node->AddTakeNode("Run"), nullptr);
    ASSERT_TRUE(node->SetCurrentTakeNodeByName("Walk"));
    YVector4 v;
    const struct {
        const char* channel;
        float value;
        std::function<void(float)> set;
        std::function<double()> get;
    } rows[] = {
        {"Visibility", 0.25f, [&](float x) { node->SetVisibilityValue(x); }, [&] { return node->GetVisibilityValue(); }},
        {"Transform/T/Y", 2.0f, [&](float x) { node->SetLclTranslation(YVector4(1, x, 3)); },
         [&] { return node->GetLclTranslation(v).y; }},
        {"Transform/R/Z", 30.0f, [&](float x) { node->SetLclRotation(YVector4(0, 0, x)); },
         [&] { return node->GetLclRotation(v).z; }},
        {"Transform/S/X", 4.0f, [&](float x) { node->SetLclScaling(YVector4(x, 1, 1)); },
         [&] { return node->GetLclScaling(v).x; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.channel);
        const float before = node->GetTakeNode(2)->GetCurveNode()->Find(row.channel)->GetFCurve()->GetValue();
        row.set(row.value);
        EXPECT_DOUBLE_EQ(row.get(), row.value);
        for (int take : {0, 1})
            EXPECT_FLOAT_EQ(node->GetTakeNode(take)->GetCurveNode()->Find(row.channel)->GetFCurve()->GetValue(),
                            row.value)
                << take;
        EXPECT_FLOAT_EQ(node->GetTakeNode(2)->GetCurveNode()->Find(row.channel)->GetFCurve()->GetValue(), before);
    }
}

// Removing the user property that wraps a declared property removes the
// user property only: the member stays in the set, bound to its channel,
// and the transform accessors reach it; the visibility value, which only
// the user property carries, falls back.
TEST_F(YMoxNodeTest, RemovingTheUserPropertyOfADeclaredPropertyKeepsTheProperty)
{
    YMoxNode* node = Node("Bare");
    const int declared = node->GetProperties()->GetPropertyCount();
    EXPECT_EQ(declared, 54);
    node->SetVisibilityValue(0.25);
    EXPECT_DOUBLE_EQ(node->GetVisibilityValue(), 0.25);
    for (const char* name : {"Visibility", "Lcl Translation"}) {
        YMoxUserProperty* userProperty = node->FindUserProperty(name);
        ASSERT_NE(userProperty, nullptr) << name;
        node->RemoveUserProperty(userProperty);
        EXPECT_EQ(node->FindUserProperty(name), nullptr) << name;
    }
    EXPECT_EQ(node->GetProperties()->GetPropertyCount(), declared);
    ASSERT_NE(node->GetProperties()->FindProperty("Visibility"), nullptr);
    ASSERT_NE(node->GetProperties()->FindProperty("Lcl Translation"), nullptr);
    node->SetVisibilityValue(0.5);
    EXPECT_DOUBLE_EQ(node->GetVisibilityValue(), 1.0);
    node->SetVisibility(false);
    EXPECT_FALSE(node->GetVisibility());
    node->SetVisibility(true);
    EXPECT_TRUE(node->GetVisibility());
    YVector4 read(7.0, 8.0, 9.0, 1.0);
    node->SetLclTranslation(YVector4(1.0, 2.0, 3.0));
    EXPECT_DOUBLE_EQ(node->GetLclTranslation(read).y, 2.0);
    YFCurveNode* y = node->GetDefaultTakeNode()->GetCurveNode()->Find("Transform/T/Y");
    ASSERT_NE(y, nullptr);
    ASSERT_NE(y->GetFCurve(), nullptr);
    EXPECT_FLOAT_EQ(y->GetFCurve()->GetValue(), 2.0f);
    // The channel still drives the member: a key-less value written into
    // the curve reads back through the property.
    y->GetFCurve()->SetValue(5.0f);
    EXPECT_DOUBLE_EQ(node->GetLclTranslation(read).y, 5.0);
}

// Records the slots a destroyed node empties.
class SlotLog : public YMoxCharacterSlots {
public:
    void ClearNodeSlot(int kind, int index, int subIndex) override
    {
        cleared.push_back(std::to_string(kind) + ":" + std::to_string(index) + ":" + std::to_string(subIndex));
    }
    std::vector<std::string> cleared;
};

TEST_F(YMoxNodeTest, TargetRotationsStartAtZeroAndAreCopied)
{
    YMoxNode* source = Node("Source");
    YMoxNode* target = Node("Target");
    EXPECT_DOUBLE_EQ(source->GetPostTargetRotation().x, 0.0);
    EXPECT_DOUBLE_EQ(source->GetUpTargetRotation().z, 0.0);
    source->SetPostTargetRotation(YVector4(1, 2, 3, 4));
    source->SetUpTargetRotation(YVector4(5, 6, 7, 8));
    target->CopyNode(source);
    EXPECT_DOUBLE_EQ(target->GetPostTargetRotation().w, 4.0);
    EXPECT_DOUBLE_EQ(target->GetUpTargetRotation().y, 6.0);
    // Copying a node that never set them writes zeros back.
    target->CopyNode(Node("Plain"));
    EXPECT_DOUBLE_EQ(target->GetPostTargetRotation().w, 0.0);
    EXPECT_DOUBLE_EQ(target->GetUpTargetRotation().y, 0.0);
}

// Under the leak checker: an extra take, keyed, made and removed leaves
// nothing behind, and the default take's curves keep their one binding each.
TEST_F(YMoxNodeTest, ATakeMadeAndRemovedLeavesTheDefaultTakeAsItWas)
{
    YMoxNode* node = Node("Walker");
    const int bindings = node->GetBindingCount();
    YFCurve* bound = node->GetDefaultTakeNode()->GetTranslationX();
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->GetChangeCallbackCount(), 1);
    YMoxTakeNode* extra = node->AddTakeNode("Extra");
    ASSERT_NE(extra, nullptr);
    YFCurve* copied = extra->GetTranslationX();
    ASSERT_NE(copied, bound);
    EXPECT_EQ(copied->GetChangeCallbackCount(), 0);
    ASSERT_GE(copied->KeyInsert(YTime(10)), 0);
    ASSERT_TRUE(node->RemoveTakeNodeByName("Extra"));
    EXPECT_EQ(node->GetTakeNodeCount(), 1);
    EXPECT_EQ(node->GetBindingCount(), bindings);
    EXPECT_EQ(bound->GetChangeCallbackCount(), 1);
    bound->SetValue(7.0f);
    YVector4 translation;
    node->GetNodeProperties()->FindProperty("Lcl Translation")->GetValue(&translation, 0, YTime());
    EXPECT_DOUBLE_EQ(translation.x, 7.0);
}

TEST_F(YMoxNodeTest, CharacterReferencesAreRecordedAndClearedByTheDestructor)
{
    SlotLog character;
    YMoxNode* node = Node("Hips");
    // A node that never had one answers every query without any.
    EXPECT_EQ(node->FindCharacterReference(&character, 0, 4, 0), -1);
    EXPECT_EQ(node->RemoveCharacterReference(&character, 0, 4, 0), -1);
    EXPECT_EQ(node->GetCharacterReferenceCount(), 0);
    EXPECT_EQ(node->AddCharacterReference(&character, 0, 4, 0), 0);
    EXPECT_EQ(node->AddCharacterReference(&character, 3, 2, 1), 1);
    EXPECT_EQ(node->AddCharacterReference(&character, 2, 7, 0), 2);
    EXPECT_EQ(node->FindCharacterReference(&character, 3, 2, 1), 1);
    EXPECT_EQ(node->FindCharacterReference(nullptr, 0, 4, 0), -1);
    EXPECT_EQ(node->RemoveCharacterReference(&character, 2, 7, 0), 2);
    EXPECT_EQ(node->RemoveCharacterReference(&character, 2, 7, 0), -1);
    YMoxCharacterSlots* owner = nullptr;
    int kind = -1, index = -1, subIndex = -1;
    EXPECT_TRUE(node->GetCharacterReference(1, &owner, &kind, &index, &subIndex));
    EXPECT_EQ(owner, &character);
    EXPECT_EQ(kind * 100 + index * 10 + subIndex, 321);
    EXPECT_FALSE(node->GetCharacterReference(2, &owner, &kind, &index, &subIndex));
    EXPECT_FALSE(node->GetCharacterReference(0, &owner, nullptr, &index, &subIndex));

    ASSERT_TRUE(manager.DestroyNode(node, false));
    EXPECT_EQ(character.cleared, (std::vector<std::string>{"3:2:1", "0:4:0"}));
}

TEST_F(YMoxNodeTest, ChildNamesAndSelection)
{
    YMoxNode* root = Node("Root");
    YMoxNode* child = Node("Child");
    YMoxNode* grandchild = Node("Grandchild");
    ASSERT_TRUE(root->AddChild(child));
    ASSERT_TRUE(child->AddChild(grandchild));
    root->AddChildName("Model::Child");
    EXPECT_EQ(root->GetChildNameCount(), 1);
    EXPECT_STREQ(root->GetChildName(0), "Model::Child");
    EXPECT_EQ(root->GetChildName(1), nullptr);

    EXPECT_FALSE(root->IsSelected(true));
    grandchild->SetSelected(true);
    EXPECT_FALSE(root->IsSelected(false));
    EXPECT_TRUE(root->IsSelected(true));
    root->SetSelected(false, true);
    EXPECT_FALSE(grandchild->IsSelected());
}

// A chain as deep as a large scene and a node with as many children: every
// walk and the teardown stay linear and use no recursion.
TEST_F(YMoxNodeTest, DeepAndWideTreesAreWalkedAndTornDown)
{
    // Deep enough that a recursive walk would overflow the sanitized
    // build's stack; nodes are costly there, so the counts stop at that.
    constexpr int kDepth = 12000;
    constexpr int kWidth = 1000;
    YMoxNode* top = Node("Top");
    YMoxNode* last = top;
    for (int i = 0; i < kDepth; ++i) {
        YMoxNode* next = Node("Link");
        ASSERT_TRUE(last->AddChild(next));
        last = next;
    }
    last->SetName("Bottom");
    EXPECT_EQ(top->GetChildCount(true), kDepth);
    EXPECT_EQ(top->FindChild("Bottom"), last);
    EXPECT_FALSE(top->IsSelected(true));
    EXPECT_FALSE(last->AddChild(top));

    YMoxNode* wide = Node("Wide");
    for (int i = 0; i < kWidth; ++i)
        ASSERT_TRUE(wide->AddChild(Node("Leaf")));
    int walked = 0;
    for (int i = 0; i < wide->GetChildCount(); ++i)
        walked += wide->GetChild(i) != nullptr;
    EXPECT_EQ(walked, kWidth);

    ASSERT_TRUE(manager.DestroyNode(wide, true));
    EXPECT_EQ(manager.GetNodeCount(), kDepth + 1);
    manager.DestroyAllObjects();
    EXPECT_EQ(manager.GetNodeCount(), 0);
}

// A manager going with trees, attributes and takes leaves no plug and no
// attribute behind (the leak checker sees the rest), and a re-parented
// tree torn down node by node leaves no connection behind.
TEST_F(YMoxNodeTest, AManagerDestroyedWithTreesLeavesNothing)
{
    const int plugsBefore = GetLivePlugCount();
    {
        YMoxObjectManager local;
        YMoxNode* root = local.CreateNode("Root");
        YMoxNode* child = local.CreateNode("Child");
        YMoxNode* moved = local.CreateNode("Moved");
        ASSERT_TRUE(root->AddChild(child));
        ASSERT_TRUE(child->AddChild(moved));
        ASSERT_TRUE(root->AddChild(moved));
        ASSERT_TRUE(moved->SetLookAtNode(child));
        ASSERT_EQ(child->SetNodeAttribute(local.CreateMesh()), nullptr);
        ASSERT_NE(root->AddTakeNode("Walk"), nullptr);
        EXPECT_EQ(LiveCount(), 1);
        EXPECT_GT(GetLivePlugCount(), plugsBefore);
    }
    EXPECT_EQ(LiveCount(), 0);
    EXPECT_EQ(GetLivePlugCount(), plugsBefore);

    YMoxNode* root = Node("Root");
    YMoxNode* child = Node("Child");
    YMoxNode* grandchild = Node("Grandchild");
    ASSERT_TRUE(root->AddChild(child));
    ASSERT_TRUE(child->AddChild(grandchild));
    ASSERT_TRUE(root->AddChild(grandchild));
    ASSERT_TRUE(grandchild->SetUpVectorNode(child));
    ASSERT_TRUE(manager.DestroyNode(child, false));
    EXPECT_EQ(root->GetChildCount(), 1);
    EXPECT_EQ(grandchild->GetUpVectorNode(), nullptr);
    ASSERT_TRUE(manager.DestroyNode(grandchild, false));
    EXPECT_EQ(root->GetProperties()->GetSrcCount(), 0);
    EXPECT_EQ(root->GetProperties()->GetDstCount(), 0);
}

} // namespace
