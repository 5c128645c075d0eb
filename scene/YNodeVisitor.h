// Base of the walks over a node tree that collect the nodes passing a test.
//
// YNodeVisitor walks a sub-tree depth first, each node before its children
// and children in child order, asks the concrete visitor's Test of every
// node and keeps the nodes it answered true for. Visit calls Traverse once
// per node met; the walk keeps its own stack of nodes whose children are
// still to be entered, so a chain of any depth is safe; the child count is
// read again before each step, so a test that adds or removes children of
// the node it looks at is followed. A node reached through two parents is
// met twice.
//
// The visitor borrows the nodes: the collected list holds pointers it does
// not own, valid while the nodes live. A visit never clears the list of an
// earlier one; Reset does (a concrete visitor empties its own lists there,
// then calls ClearNodes). One thread at a time; not copyable.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

class YMoxNode;

class YNodeVisitor {
public:
    YNodeVisitor() = default;
    virtual ~YNodeVisitor();
    YNodeVisitor(const YNodeVisitor&) = delete;
    YNodeVisitor& operator=(const YNodeVisitor&) = delete;

    // Remembers root, walks its sub-tree with Traverse and answers the
    // collected nodes, this visit's appended to those of earlier ones. A
    // null root is remembered and visits nothing.
    const std::vector<YMoxNode*>& Visit(YMoxNode* root);

    // Empties the visitor's own lists, then the collected nodes.
    virtual void Reset() = 0;
    // Called by Visit for every node met: appends the node when Test
    // answers true, then has the walk enter its children (each one's
    // Traverse follows, before the node's next sibling). A visitor that
    // replaces it and does not call this one leaves the node's sub-tree
    // unwalked; what it does after calling it runs before the children.
    // Called outside a visit, it walks the node's sub-tree before it
    // returns. A null node is skipped.
    virtual void Traverse(YMoxNode* node);
    // Whether the node is collected; may record anything else it likes.
    virtual bool Test(YMoxNode* node) = 0;

    // The node the last visit started from; null before the first.
    YMoxNode* GetRoot() const { return mRoot; }
    // The collected nodes, in visiting order.
    const std::vector<YMoxNode*>& GetNodes() const { return mNodes; }

protected:
    void ClearNodes() { mNodes.clear(); }
    void CollectNode(YMoxNode* node) { mNodes.push_back(node); }

private:
    // Calls Traverse for the children of the nodes entered above depth
    // base of the walk stack, depth first, until the stack is back there.
    void WalkDown(size_t base);
    void WalkSteps(size_t base);

    YMoxNode* mRoot = nullptr;      // borrowed
    std::vector<YMoxNode*> mNodes;  // borrowed
    // Nodes whose children are being entered, with the index of the next
    // child; kept between visits to reuse its storage.
    std::vector<std::pair<YMoxNode*, int>> mWalk; // borrowed
    bool mWalking = false; // a walk is entering children
};
