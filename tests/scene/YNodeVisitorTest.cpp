// The node-tree visitor: visiting order, what a visit keeps, a null root,
// children added while the walk runs, and a chain deeper than any call
// stack would take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/YCompiler.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YNodeVisitor.h"
#include "scene/node/YMoxNode.h"

namespace {

// Records every node it meets and collects those whose name is wanted;
// meeting "Model::Grow" gives it a new child.
class NameVisitor : public YNodeVisitor {
public:
    explicit NameVisitor(std::string wanted) : mWanted(std::move(wanted)) {}
    void Reset() override
    {
        met.clear();
        ClearNodes();
    }
    bool Test(YMoxNode* node) override
    {
        met.emplace_back(node->GetName().Buffer());
        if (met.back() == "Model::Grow" && node->GetChildCount() == 0) {
            EXPECT_TRUE(node->AddChild(node->GetManager()->CreateNode("Late")));
        }
        return met.back() == mWanted;
    }

    std::vector<std::string> met;

private:
    std::string mWanted;
};

std::vector<std::string> Names(const std::vector<YMoxNode*>& nodes)
{
    std::vector<std::string> names;
    for (const YMoxNode* node : nodes)
        names.emplace_back(node->GetName().Buffer());
    return names;
}

class YNodeVisitorTest : public ::testing::Test {
protected:
    YMoxNode* Child(YMoxNode* parent, const char* name)
    {
        YMoxNode* node = manager.CreateNode(name);
        EXPECT_TRUE(parent->AddChild(node));
        return node;
    }

    YMoxObjectManager manager;
};

TEST_F(YNodeVisitorTest, VisitsEachNodeBeforeItsChildrenAndKeepsEarlierVisits)
{
    YMoxNode* root = manager.CreateNode("Root");
    YMoxNode* a = Child(root, "A");
    Child(a, "Twin");
    Child(Child(a, "Grow"), "Deep");
    Child(root, "Twin");
    NameVisitor visitor("Model::Twin");
    EXPECT_EQ(visitor.GetRoot(), nullptr);

    const std::vector<YMoxNode*>& found = visitor.Visit(root);
    // "Grow" already has a child, so nothing is added on this visit.
    EXPECT_EQ(visitor.met, (std::vector<std::string>{"Model::Root", "Model::A", "Model::Twin", "Model::Grow",
                                                     "Model::Deep", "Model::Twin"}));
    EXPECT_EQ(Names(found), (std::vector<std::string>{"Model::Twin", "Model::Twin"}));
    EXPECT_EQ(visitor.GetRoot(), root);

    // A second visit appends; Reset empties.
    EXPECT_EQ(visitor.Visit(a).size(), 3u);
    EXPECT_EQ(visitor.GetRoot(), a);
    visitor.Reset();
    EXPECT_TRUE(visitor.GetNodes().empty());
}

// The child count is read before each step, so children added by the test
// of their parent are walked too.
TEST_F(YNodeVisitorTest, ChildrenAddedDuringTheWalkAreVisited)
{
    YMoxNode* root = manager.CreateNode("Root");
    Child(root, "Grow");
    Child(root, "After");
    NameVisitor visitor("Model::Late");
    EXPECT_EQ(Names(visitor.Visit(root)), (std::vector<std::string>{"Model::Late"}));
    EXPECT_EQ(visitor.met, (std::vector<std::string>{"Model::Root", "Model::Grow", "Model::Late", "Model::After"}));
}

TEST_F(YNodeVisitorTest, ANullRootVisitsNothing)
{
    NameVisitor visitor("Model::Root");
    visitor.Visit(manager.CreateNode("Root"));
    EXPECT_TRUE(visitor.Visit(nullptr).size() == 1u);
    EXPECT_EQ(visitor.GetRoot(), nullptr);
    EXPECT_EQ(visitor.met.size(), 1u);
}

// The plain recursive walk the visitor's order must equal.
void WalkRecursively(const YMoxNode* node, std::vector<const YMoxNode*>& order)
{
    order.push_back(node);
    for (int i = 0; i < node->GetChildCount(); ++i)
        WalkRecursively(node->GetChild(i), order);
}

// Records every node it meets; collects every third.
class OrderVisitor : public YNodeVisitor {
public:
    void Reset() override { ClearNodes(); }
    bool Test(YMoxNode* node) override
    {
        met.push_back(node);
        return met.size() % 3 == 0;
    }

    std::vector<const YMoxNode*> met;
};

TEST_F(YNodeVisitorTest, RandomTreesAreVisitedInRecursivePreOrder)
{
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    for (int round = 0; round < 40; ++round) {
        YMoxNode* top = manager.CreateNode("Top");
        std::vector<YMoxNode*> all{top};
        const uint32_t size = 1 + next(60);
        for (uint32_t i = 0; i < size; ++i)
            all.push_back(Child(all[next(static_cast<uint32_t>(all.size()))], "N"));
        std::vector<const YMoxNode*> expected;
        WalkRecursively(top, expected);
        OrderVisitor visitor;
        const std::vector<YMoxNode*>& collected = visitor.Visit(top);
        ASSERT_EQ(visitor.met, expected) << "round " << round;
        ASSERT_EQ(collected.size(), expected.size() / 3);
        for (size_t i = 0; i < collected.size(); ++i)
            EXPECT_EQ(collected[i], expected[3 * i + 2]);
    }
}

// Replaces Traverse: a node named "Prune" is neither tested nor walked
// below; every other node is handled as usual.
class PruningVisitor : public NameVisitor {
public:
    PruningVisitor() : NameVisitor("Model::Keep") {}
    void Traverse(YMoxNode* node) override
    {
        ++traversed;
        if (std::string(node->GetName().Buffer()) != "Model::Prune")
            NameVisitor::Traverse(node);
    }

    int traversed = 0;
};

TEST_F(YNodeVisitorTest, AReplacedTraverseIsCalledForEveryNode)
{
    YMoxNode* root = manager.CreateNode("Root");
    Child(Child(root, "Prune"), "Keep");
    Child(Child(root, "A"), "Keep");
    Child(root, "Keep");
    PruningVisitor visitor;
    EXPECT_EQ(visitor.Visit(root).size(), 2u);
    EXPECT_EQ(visitor.met, (std::vector<std::string>{"Model::Root", "Model::A", "Model::Keep", "Model::Keep"}));
    EXPECT_EQ(visitor.traversed, 5);
}

// Calls Traverse with a null node from inside its test.
class NullTraverseVisitor : public NameVisitor {
public:
    NullTraverseVisitor() : NameVisitor("Model::B") {}
    bool Test(YMoxNode* node) override
    {
        Traverse(nullptr);
        return NameVisitor::Test(node);
    }
};

// Traverse is public: a null node is skipped wherever it comes from, and a
// call outside a visit walks the node's sub-tree at once, leaving nothing
// for a later visit to find.
TEST_F(YNodeVisitorTest, TraverseSkipsANullNodeAndWalksOnItsOwn)
{
    YMoxNode* root = manager.CreateNode("Root");
    Child(Child(root, "A"), "B");
    Child(root, "C");
    NullTraverseVisitor inside;
    EXPECT_EQ(Names(inside.Visit(root)), (std::vector<std::string>{"Model::B"}));
    EXPECT_EQ(inside.met, (std::vector<std::string>{"Model::Root", "Model::A", "Model::B", "Model::C"}));

    NameVisitor alone("Model::B");
    alone.Traverse(nullptr);
    alone.Traverse(root);
    EXPECT_EQ(alone.met, (std::vector<std::string>{"Model::Root", "Model::A", "Model::B", "Model::C"}));
    EXPECT_EQ(Names(alone.GetNodes()), (std::vector<std::string>{"Model::B"}));
    alone.met.clear();
    EXPECT_EQ(alone.Visit(root->GetChild(1)).size(), 1u);
    EXPECT_EQ(alone.met, (std::vector<std::string>{"Model::C"}));
}

// Records how far apart the stack frames of its tests lie.
class StackVisitor : public YNodeVisitor {
public:
    void Reset() override { ClearNodes(); }
    bool Test(YMoxNode*) override
    {
        const uintptr_t at = reinterpret_cast<uintptr_t>(Y_FRAME_ADDRESS());
        lowest = std::min(lowest, at);
        highest = std::max(highest, at);
        ++met;
        return true;
    }

    uintptr_t lowest = UINTPTR_MAX;
    uintptr_t highest = 0;
    int met = 0;
};

// The walk keeps its own stack: however deep the chain, every test runs at
// the same depth of the call stack, so a chain as deep as a large scene
// cannot overflow it.
TEST_F(YNodeVisitorTest, WalksADeepChainWithoutGrowingTheCallStack)
{
    // Enough that a frame per level (16 bytes at the least) would spread
    // the tests over far more than the allowance, which leaves room for the
    // few call sites of the walk itself, whose frames differ with the
    // optimisation.
    constexpr int kDepth = 2000;
    constexpr uintptr_t kAllowance = 4096;
    YMoxNode* top = manager.CreateNode("Top");
    YMoxNode* last = top;
    for (int i = 0; i < kDepth; ++i)
        last = Child(last, "Link");
    StackVisitor visitor;
    EXPECT_EQ(visitor.Visit(top).size(), static_cast<size_t>(kDepth) + 1);
    EXPECT_EQ(visitor.met, kDepth + 1);
    EXPECT_LT(visitor.highest - visitor.lowest, kAllowance);
}

} // namespace
