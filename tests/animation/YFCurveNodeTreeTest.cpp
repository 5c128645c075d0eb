// Curve-node trees: construction, records, children, lookups by path, name
// and data type, curves, shared time warps, copies, flags and change
// callbacks (also re-entrant ones).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurveNode.h"
#include "object/YDataType.h"
#include "object/YProperty.h"

namespace {

// Uses EXPECT, not ASSERT, because a fatal gtest assertion can't sit in a function that returns a
// value. A missing type is therefore reported with its name, but null still goes back to the
// caller and the test runs on.
const YDataType* Type(const char* name)
{
    const YDataType* type = YDataType::Find(name);
    EXPECT_NE(type, nullptr) << name;
    return type;
}

using NodePtr = YFCurveNodePtr;

// Returns a raw node: the caller must wrap it in a NodePtr, add it to a parent or hand it over as
// a time warp, or it leaks. With withCurve false the node has no curve, which the tests on missing
// curves and plain ordering rely on.
YFCurveNode* Leaf(const char* name, bool withCurve = true)
{
    YFCurveNode* node = YFCurveNode::Create(name, nullptr);
    if (withCurve)
        node->SetFCurve(YFCurve::Create(), false);
    return node;
}

// A transform node: "T", "R", "S" children made for their data types, each
// with curves on X, Y, Z.
YFCurveNode* Transform()
{
    // The top node has no data type itself, so lookups by data type can only match its parts.
    // Tests address the parts by index, so the order of the list matters: 0 is translation, 1
    // rotation, 2 scaling, and below each of them 0, 1, 2 are X, Y, Z.
    YFCurveNode* top = YFCurveNode::Create("Transform", nullptr);
    for (const char* type : {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"}) {
        YFCurveNode* part = YFCurveNode::CreateForDataType(Type(type), type);
        part->EnsureFCurves();
        top->AddChild(part);
    }
    return top;
}

// Copies the names of the direct children into strings, so that order and content can be compared
// in one expectation. Grandchildren are not included.
std::vector<std::string> Names(const YFCurveNode& node)
{
    std::vector<std::string> names;
    for (int i = 0; i < node.GetChildCount(); ++i)
        names.push_back(node.GetChild(i)->GetName());
    return names;
}

TEST(YFCurveNodeTree, ConstructionState)
{
    NodePtr node(YFCurveNode::Create("Lcl Translation", Type("Lcl Translation"), 1, 0));
    EXPECT_STREQ(node->GetName(), "Lcl Translation");
    EXPECT_STREQ(node->GetTypeName(), "Lcl Translation");
    EXPECT_STREQ(node->GetDataTypeName(), "Lcl Translation");
    EXPECT_EQ(node->GetFlags(), 0x60u);
    // A node that belongs to no layer stack is its own layer top, not null.
    EXPECT_EQ(node->GetLayerTop(), node.get());
    EXPECT_EQ(node->GetLayerType(), 1);
    EXPECT_EQ(node->GetRotationOrder(), 0);
    EXPECT_FALSE(node->GetQuaternionInterpolation());
    EXPECT_FALSE(node->HasTotalCandidate());
    EXPECT_EQ(node->GetSpecificCandidateMethod(), 1);
    EXPECT_FALSE(node->HasCallbackHolder());
    EXPECT_TRUE(node->AreChangeEventsEnabled());
    EXPECT_STREQ(node->GetDataTypeName(), "Lcl Translation");
    // Without a data type the data type name is an empty string, not null, so callers may compare
    // it directly.
    NodePtr bare(YFCurveNode::Create("x", nullptr));
    EXPECT_STREQ(bare->GetDataTypeName(), "");
}

TEST(YFCurveNodeTree, PropertyNameWinsOverTheRecord)
{
    // Declared before the node so that it outlives it: the node is given only the address of this
    // local.
    YProperty property;
    property.InitNameAndType("Intensity", 0);
    NodePtr node(YFCurveNode::Create("Light", nullptr));
    node->SetProperty(&property);
    EXPECT_EQ(node->GetProperty(), &property);
    EXPECT_STREQ(node->GetName(), "Intensity");
    // Taking the property away brings "Light" back, so the property's name hides the name given at
    // creation and does not overwrite it.
    node->SetProperty(nullptr);
    EXPECT_STREQ(node->GetName(), "Light");
}

TEST(YFCurveNodeTree, TimeWarpDataTypeGivesInvalidTypeName)
{
    NodePtr warp(YFCurveNode::Create("Warp", Type("TimeWarp")));
    EXPECT_FALSE(warp->GetTypeName().IsOk());
    // With a data type other than TimeWarp and no explicit type name, the type name is the node's
    // own name: "Other" here, not "Number".
    NodePtr other(YFCurveNode::Create("Other", Type("Number")));
    EXPECT_TRUE(other->GetTypeName().IsOk());
    EXPECT_STREQ(other->GetTypeName(), "Other");
}

TEST(YFCurveNodeTree, CreateForDataTypeShapes)
{
    // An empty children list means the names are worked out from the component count of the type,
    // so a row need not repeat them.
    struct Case {
        const char* type;
        int layerType;
        std::vector<std::string> children;
    };
    const Case cases[] = {
        {"Lcl Rotation", 2, {"X", "Y", "Z"}},
        {"Lcl Scaling", 3, {"X", "Y", "Z"}},
        {"Scaling UV", 3, {}},
        {"Lcl Translation", 1, {"X", "Y", "Z"}},
        {"Number", 1, {}},
    };
    for (const Case& c : cases) {
        const YDataType* type = Type(c.type);
        NodePtr node(YFCurveNode::CreateForDataType(type, c.type));
        EXPECT_EQ(node->GetLayerType(), c.layerType) << c.type;
        std::vector<std::string> expected = c.children;
        // Fills in the names for a type with several components and no list in its row. The first
        // three are X, Y, Z and later ones a single blank, so four components would give "X", "Y",
        // "Z", " ". A type with one component keeps the empty list, as its node gets no children.
        if (type->GetComponentCount() > 1 && expected.empty())
            for (int i = 0; i < type->GetComponentCount(); ++i)
                expected.push_back(i < 3 ? std::string(1, "XYZ"[i]) : " ");
        EXPECT_EQ(Names(*node), expected) << c.type;
        for (int i = 0; i < node->GetChildCount(); ++i) {
            EXPECT_EQ(node->GetChild(i)->GetParent(), node.get());
            // Component children carry neither a layer type nor a data type; both belong to the
            // node above them. A search by data type thus stops at the parent and can't return a
            // channel.
            EXPECT_EQ(node->GetChild(i)->GetLayerType(), 0);
            EXPECT_EQ(node->GetChild(i)->GetDataType(), nullptr);
        }
    }
}

TEST(YFCurveNodeTree, CreateByTypeNameFindsTheDataType)
{
    // The last argument names the data type and is matched without regard to case; the second is
    // stored as the type name as given. An unknown data type still gives a node, only with a null
    // data type.
    NodePtr node(YFCurveNode::CreateByTypeName("Pos", "Position", "lcl translation"));
    EXPECT_EQ(node->GetDataType(), Type("Lcl Translation"));
    EXPECT_STREQ(node->GetTypeName(), "Position");
    NodePtr unknown(YFCurveNode::CreateByTypeName("Pos", "Position", "no such type"));
    EXPECT_EQ(unknown->GetDataType(), nullptr);
}

TEST(YFCurveNodeTree, AddChildSortedOrdersWithoutCaseAndLeavesParentUnset)
{
    NodePtr top(YFCurveNode::Create("top", nullptr));
    top->AddChildSorted(Leaf("b", false));
    top->AddChildSorted(Leaf("A", false));
    top->AddChildSorted(Leaf("a", false));
    // "A" goes before "b", then "a" compares equal to "A" and lands in front of it. Among equal
    // names the newest therefore comes first, so insertion order is not kept.
    EXPECT_EQ(Names(*top), (std::vector<std::string>{"a", "A", "b"}));
    EXPECT_EQ(top->GetChild(0)->GetParent(), nullptr);
    // Lower-case folding: "_" sorts before letters.
    top->AddChildSorted(Leaf("_z", false));
    // In ASCII "_" is 95, between "Z" (90) and "a" (97). Folding to lower case puts it first;
    // folding to upper case would have put it last.
    EXPECT_STREQ(top->GetChild(0)->GetName(), "_z");
    // AddChildSorted left the parents null, so they are set by hand and the tree is fully linked
    // before top is released.
    for (int i = 0; i < top->GetChildCount(); ++i)
        top->GetChild(i)->SetParent(top.get());
}

TEST(YFCurveNodeTree, AddChildSetsParentUnlessChildrenAreReferences)
{
    NodePtr owner(YFCurveNode::Create("owner", nullptr));
    YFCurveNode* child = Leaf("c");
    owner->AddChild(child);
    EXPECT_EQ(child->GetParent(), owner.get());

    // Declared after owner, so it is destroyed first, while the child it borrows still exists. The
    // reference mode is switched on before the child is added, since AddChild would otherwise take
    // over the parent link.
    NodePtr view(YFCurveNode::Create("view", nullptr));
    view->SetChildrenReferences(true);
    view->AddChild(child);
    EXPECT_EQ(child->GetParent(), owner.get());
    EXPECT_EQ(view->GetChild(0), child);
    EXPECT_EQ(view->GetChild(1), nullptr);
    EXPECT_EQ(view->GetChild(-1), nullptr);
}

TEST(YFCurveNodeTree, DeleteChildOfReferencesOnlyRemovesTheBorrowedChild)
{
    NodePtr owner(YFCurveNode::Create("owner", nullptr));
    YFCurveNode* child = Leaf("c");
    owner->AddChild(child);
    NodePtr view(YFCurveNode::Create("view", nullptr));
    view->SetChildrenReferences(true);
    view->AddChild(child);
    // For a view, deleting is the same as removing: the entry goes, the node stays with its owner.
    view->DeleteChild(0);
    EXPECT_EQ(view->GetChildCount(), 0);
    // Still alive and owned (the sanitizer reports a use after free otherwise).
    EXPECT_EQ(owner->GetChild(0), child);
    EXPECT_STREQ(child->GetName(), "c");
    // Clear of a reference view leaves the children alone too.
    view->AddChild(child);
    view->Clear();
    EXPECT_EQ(owner->GetChild(0), child);
}

TEST(YFCurveNodeTree, DeleteChildNodeDestroysOnlyItsOwnChildren)
{
    NodePtr top(YFCurveNode::Create("top", nullptr));
    top->AddChild(Leaf("a"));
    YFCurveNode* b = Leaf("b");
    top->AddChild(b);
    NodePtr stranger(Leaf("stranger"));
    // A refused node must stay alive, since its NodePtr still owns it and would otherwise destroy
    // it a second time. The result tells the caller whether the pointer is still valid: after the
    // true result for b, b must not be used.
    EXPECT_FALSE(top->DeleteChildNode(stranger.get()));
    EXPECT_STREQ(stranger->GetName(), "stranger");
    EXPECT_TRUE(top->DeleteChildNode(b));
    EXPECT_EQ(Names(*top), (std::vector<std::string>{"a"}));
    EXPECT_FALSE(top->DeleteChildNode(nullptr));
}

TEST(YFCurveNodeTree, RemoveAndDeleteChildIgnoreIndicesOutOfRange)
{
    NodePtr top(YFCurveNode::Create("top", nullptr));
    top->AddChild(Leaf("a"));
    // With one child, 1 is the first index past the end, so the list covers a negative index, the
    // boundary and one far outside.
    for (int index : {-1, 1, 1000}) {
        top->RemoveChild(index);
        top->DeleteChild(index);
    }
    EXPECT_EQ(Names(*top), (std::vector<std::string>{"a"}));
}

TEST(YFCurveNodeTree, DestroyedChildLeavesItsParent)
{
    NodePtr top(YFCurveNode::Create("top", nullptr));
    YFCurveNode* a = Leaf("a");
    top->AddChild(a);
    top->AddChild(Leaf("b"));
    // Destroying a child directly also takes it out of its parent's list, so top does not reach a
    // dead node later. Null is accepted and does nothing.
    YFCurveNode::Destroy(a);
    EXPECT_EQ(Names(*top), (std::vector<std::string>{"b"}));
    YFCurveNode::Destroy(nullptr);
}

TEST(YFCurveNodeTree, ChildLookups)
{
    NodePtr top(Transform());
    EXPECT_EQ(top->FindChildByName("lcl ROTATION"), 1);
    EXPECT_EQ(top->FindChildByName("nothing"), -1);
    EXPECT_EQ(top->GetChildByDataType(Type("Lcl Scaling")), top->GetChild(2));
    YFCurveNode* x = top->GetChild(1)->GetChild(0);
    // The flag makes IsChild look below the direct children. FindChild has no such switch, so the
    // same grandchild x gives -1 there.
    EXPECT_FALSE(top->IsChild(x, false));
    EXPECT_TRUE(top->IsChild(x, true));
    EXPECT_EQ(top->FindChild(top->GetChild(2)), 2);
    EXPECT_EQ(top->FindChild(x), -1);
    EXPECT_EQ(top->FindByDataType(Type("Lcl Rotation")), top->GetChild(1));
    EXPECT_EQ(top->FindByDataType(Type("Lcl Translation")), top->GetChild(0));
}

TEST(YFCurveNodeTree, FindByPathRules)
{
    NodePtr top(Transform());
    YFCurveNode* rotation = top->GetChild(1);
    YFCurveNode* rx = rotation->GetChild(0);
    // Name or transform letter reach the same node.
    EXPECT_EQ(top->Find("Lcl Rotation/X"), rx);
    EXPECT_EQ(top->Find("R/X"), rx);
    // The letter rule needs the capital; the name rule ignores case.
    EXPECT_EQ(top->Find("r"), nullptr);
    // Once the node is called "r", both spellings reach it by name. Before the rename "r" failed
    // because neither the name "Lcl Rotation" nor the capital letter rule matched it.
    ASSERT_TRUE(rotation->SetName("r"));
    EXPECT_EQ(top->Find("r"), rotation);
    EXPECT_EQ(top->Find("R"), rotation);
    // One segment goes down in depth: the first child's sub-tree first.
    EXPECT_EQ(top->Find("X"), top->GetChild(0)->GetChild(0));
    // A path must resolve to its last segment. A match for the first part alone is not returned as
    // a partial result.
    EXPECT_EQ(top->Find("Lcl Scaling/Q"), nullptr);
    EXPECT_EQ(top->Find("Nothing/X"), nullptr);
    // Kept in a named array so that its text can be compared after the search: Find must not cut
    // the caller's path at the slash.
    const char path[] = "Lcl Scaling/Y";
    EXPECT_EQ(top->Find(path), top->GetChild(2)->GetChild(1));
    EXPECT_STREQ(path, "Lcl Scaling/Y");
    EXPECT_EQ(top->Find(nullptr), nullptr);
    // With a length, the path ends there: a prefix of a name or of a path.
    EXPECT_EQ(top->Find(path, 11), top->GetChild(2));
    EXPECT_EQ(top->Find(path, 3), nullptr); // "Lcl" names nothing
    EXPECT_EQ(top->Find("R/XYZ", 3), rx);
    EXPECT_EQ(top->Find("SX", 1), top->GetChild(2)); // the letter rule on the cut segment
    EXPECT_EQ(top->Find(nullptr, 4), nullptr);
}

TEST(YFCurveNodeTree, FindOrCreateAndCurves)
{
    NodePtr top(YFCurveNode::Create("top", nullptr));
    YFCurveNode* a = top->FindOrCreate("Alpha", false);
    EXPECT_EQ(a->GetParent(), top.get());
    EXPECT_EQ(a->GetFCurve(), nullptr);
    // Finds the existing child without regard to case instead of making a second one, and adds the
    // curve it lacked. The flag thus applies to found nodes as well as to new ones.
    EXPECT_EQ(top->FindOrCreate("ALPHA", true), a);
    EXPECT_NE(a->GetFCurve(), nullptr);
    EXPECT_TRUE(top->HasAllFCurves());
    top->FindOrCreate("Beta", false);
    // Beta has no curve and no children, so it counts as missing one. The top node has no curve
    // either, yet the check passed before Beta came, because a node with children needs none of
    // its own.
    EXPECT_FALSE(top->HasAllFCurves());
    top->EnsureFCurves();
    EXPECT_TRUE(top->HasAllFCurves());
    // EnsureFCurves fills the leaves only; a node with children stays without a curve.
    EXPECT_EQ(top->GetFCurve(), nullptr);
}

TEST(YFCurveNodeTree, GetTRSCurves)
{
    NodePtr top(Transform());
    YFCurve* t[3] = {};
    YFCurve* r[3] = {};
    YFCurve* s[3] = {};
    ASSERT_TRUE(top->GetTRSCurves(t, r, s));
    EXPECT_EQ(t[0], top->GetChild(0)->GetChild(0)->GetFCurve());
    EXPECT_EQ(r[2], top->GetChild(1)->GetChild(2)->GetFCurve());
    EXPECT_EQ(s[1], top->GetChild(2)->GetChild(1)->GetFCurve());
    // A missing curve fails; what was found before stays written.
    top->GetChild(1)->GetChild(1)->SetFCurve(nullptr, true);
    YFCurve* t2[3] = {};
    YFCurve* r2[3] = {};
    YFCurve* s2[3] = {};
    // Curves are collected in the order T, R, S and X, Y, Z. With R/Y gone the walk writes all of
    // t2 and r2[0], then stops, so s2 stays untouched. After a false result the arrays may be
    // partly filled and must not be read as complete.
    EXPECT_FALSE(top->GetTRSCurves(t2, r2, s2));
    EXPECT_EQ(t2[2], t[2]);
    EXPECT_EQ(r2[0], r[0]);
    EXPECT_EQ(s2[0], nullptr);
}

TEST(YFCurveNodeTree, SetFCurveAndExtrapolation)
{
    NodePtr node(Leaf("n", false));
    // Without a curve there is nothing to set, which is reported as false.
    EXPECT_FALSE(node->SetPreExtrapolationType(2, false));
    YFCurve* first = YFCurve::Create();
    EXPECT_EQ(node->SetFCurve(first, false), nullptr);
    YFCurve* second = YFCurve::Create();
    // With false as second argument the replaced curve is handed back and belongs to the caller,
    // who has to destroy it, as the next line does.
    EXPECT_EQ(node->SetFCurve(second, false), first);
    YFCurve::Destroy(first);
    // Setting the curve the node already has must not destroy it, even with the flag that disposes
    // of the old one. The code below goes on using second.
    EXPECT_EQ(node->SetFCurve(second, true), nullptr);
    EXPECT_TRUE(node->SetPostExtrapolationType(3, true));
    EXPECT_EQ(second->GetPostExtrapolation(), 3);
    node->Lock();
    EXPECT_TRUE(node->IsLocked());
    // The last argument decides whether the lock counts: true respects it and fails on a locked
    // node, false writes in spite of it.
    EXPECT_FALSE(node->SetPreExtrapolationRepetitions(4, true));
    EXPECT_TRUE(node->SetPreExtrapolationRepetitions(4, false));
    EXPECT_EQ(second->GetPreExtrapolationCount(), 4);
    node->Unlock();
    EXPECT_TRUE(node->SetPostExtrapolationRepetitions(2, true));
    const float color[3] = {0.5f, 0.25f, 1.0f};
    node->SetFCurveColor(color);
    float out[3] = {};
    ASSERT_TRUE(node->GetFCurveColor(out));
    EXPECT_FLOAT_EQ(out[1], 0.25f);
}

TEST(YFCurveNodeTree, SharedTimeWarpSurvivesTheFirstClear)
{
    // Not held in a NodePtr: the nodes that use a warp share its ownership by reference count, and
    // the last one to let go destroys it. A NodePtr would destroy it once more.
    YFCurveNode* warp = Leaf("warp");
    // Counts destruction events, so the test can tell when the warp ends without touching a
    // pointer that may be dead.
    int destroyed = 0;
    warp->AddChangeCallback(
        [](YFCurveNode*, YFCurveNodeEventRecord* record, void* data) {
            if (record->mBits & YFCurveNode::eChangeDestroy)
                ++*static_cast<int*>(data);
        },
        &destroyed);
    NodePtr a(Leaf("a"));
    NodePtr b(Leaf("b"));
    a->SetTimeWarp(warp);
    b->SetTimeWarp(warp);
    // Two users give a count of 2, so creating the node adds nothing to it. The count then runs 2,
    // 1, 0 over the two Clear calls, and only the last step destroys the warp.
    EXPECT_EQ(warp->GetReferenceCount(), 2);
    a->Clear();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(warp->GetReferenceCount(), 1);
    EXPECT_EQ(b->GetTimeWarp(), warp);
    b->Clear();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(b->GetTimeWarp(), nullptr);
}

TEST(YFCurveNodeTree, TimeWarpThatReachesTheNodeIsRefused)
{
    NodePtr top(YFCurveNode::Create("top", nullptr));
    YFCurveNode* child = Leaf("c");
    top->AddChild(child);
    // A warp is refused if the node can be reached from it. Here that holds for the node itself
    // and for its parent, which reaches it through the child list. An accepted loop would leave
    // evaluation and release without an end.
    EXPECT_FALSE(child->SetTimeWarp(child));
    EXPECT_FALSE(child->SetTimeWarp(top.get()));
    YFCurveNode* warp = Leaf("w");
    EXPECT_TRUE(top->SetTimeWarp(warp));
    // The warp's own warp may not come back to a node using it.
    EXPECT_FALSE(warp->SetTimeWarp(top.get()));
    EXPECT_EQ(warp->GetTimeWarp(), nullptr);
}

TEST(YFCurveNodeTree, CycleTestVisitsSharedWarpsOnce)
{
    // Forty warps, each with two channels that both run on the warp before
    // it: 2^40 paths, forty-one nodes per level. Setting a warp and refusing
    // the one that closes the ring look at each node once.
    std::vector<YFCurveNode*> warps{Leaf("w0")};
    for (int k = 1; k <= 40; ++k) {
        YFCurveNode* w = YFCurveNode::Create(("w" + std::to_string(k)).c_str(), nullptr);
        // Both channels use the same earlier warp, so the number of paths doubles with each level
        // while the number of nodes grows only by three. A search without a visited mark would not
        // finish in reasonable time.
        for (int c = 0; c < 2; ++c) {
            YFCurveNode* channel = Leaf(c == 0 ? "a" : "b");
            w->AddChild(channel);
            ASSERT_TRUE(channel->SetTimeWarp(warps.back()));
        }
        warps.push_back(w);
    }
    EXPECT_FALSE(warps[0]->SetTimeWarp(warps.back()));
    EXPECT_EQ(warps[0]->GetTimeWarp(), nullptr);
    // The vector holds plain pointers and owns nothing. Giving the last warp to user provides an
    // owner for the chain, besides checking that a warp without a ring is accepted.
    NodePtr user(Leaf("user"));
    EXPECT_TRUE(user->SetTimeWarp(warps.back()));
}

TEST(YFCurveNodeTree, RecordSharingAndLinks)
{
    NodePtr base(YFCurveNode::CreateForDataType(Type("Lcl Translation"), "Lcl Translation"));
    NodePtr other(YFCurveNode::CreateForDataType(Type("Lcl Translation"), "Copy"));
    // Linking makes the two nodes and their children, matched by index, share their records. The
    // name lives in the record, so renaming base also renames other.
    other->LinkTo(base.get());
    EXPECT_EQ(other->GetLink(), base.get());
    EXPECT_EQ(other->GetRecord(), base->GetRecord());
    EXPECT_EQ(other->GetChild(2)->GetRecord(), base->GetChild(2)->GetRecord());
    EXPECT_EQ(base->GetRecord()->mUseCount, 2);
    ASSERT_TRUE(base->SetName("Renamed"));
    EXPECT_STREQ(other->GetName(), "Renamed");
    // Releasing the linked node gives back only its use of the record; the count falls from 2 to 1
    // and base keeps the record.
    other.reset();
    EXPECT_EQ(base->GetRecord()->mUseCount, 1);
}

TEST(YFCurveNodeTree, ReferencesAndTheirEnd)
{
    NodePtr a(YFCurveNode::CreateForDataType(Type("Lcl Translation"), "a"));
    NodePtr b(YFCurveNode::CreateForDataType(Type("Lcl Translation"), "b"));
    NodePtr c(Leaf("c"));
    // With true the children are paired by index as well; with false, as used below, only the node
    // itself gets the reference.
    a->SetReference(b.get(), true);
    EXPECT_EQ(a->GetChild(1)->GetReference(), b->GetChild(1));
    b->SetReference(c.get(), false);
    // The end is found by following the chain a, b, c to the node that has no reference.
    EXPECT_EQ(a->GetReferenceEnd(), c.get());
    // Referring to itself clears the reference, so this is no loop of length one.
    a->SetReference(a.get(), false);
    EXPECT_EQ(a->GetReference(), nullptr);
    EXPECT_EQ(a->GetReferenceEnd(), a.get());
    // A loop ends instead of running forever.
    b->SetReference(a.get(), false);
    a->SetReference(b.get(), false);
    // Only a result is required, not which one: in a ring no node is the natural end.
    EXPECT_NE(a->GetReferenceEnd(), nullptr);
}

TEST(YFCurveNodeTree, CloneExCopiesShapeCurvesAndTags)
{
    NodePtr top(Transform());
    // One key marks the source curve, so the copies below can be told apart: 1 key after a full
    // clone, 0 where only empty curves are made.
    top->GetChild(0)->GetChild(0)->GetFCurve()->KeyAppend(YTime(0), 5.0f);
    top->SetTagged(true, true, false);
    top->GetChild(1)->SetRotationOrder(4);
    top->GetChild(1)->SetQuaternionInterpolation(true);
    NodePtr copy(top->Clone(false));
    ASSERT_EQ(copy->GetChildCount(), 3);
    EXPECT_EQ(copy->GetChild(1)->GetLayerType(), 2);
    EXPECT_EQ(copy->GetChild(1)->GetRotationOrder(), 4);
    EXPECT_TRUE(copy->GetChild(1)->GetQuaternionInterpolation());
    EXPECT_TRUE(copy->GetChild(2)->GetChild(2)->IsTagged());
    YFCurve* copied = copy->GetChild(0)->GetChild(0)->GetFCurve();
    ASSERT_NE(copied, nullptr);
    // A clone that is not a layer is independent: it has its own curves, with the keys copied, and
    // its own record. Editing it leaves the source as it was.
    EXPECT_NE(copied, top->GetChild(0)->GetChild(0)->GetFCurve());
    EXPECT_EQ(copied->KeyGetCount(), 1);
    EXPECT_NE(copy->GetRecord(), top->GetRecord());

    // The third argument asks for new, empty curves and the last gives the layer id, which is
    // passed down to the channels. The copied nodes still name the source's nodes as their layer
    // top.
    NodePtr empty(top->CloneEx(false, false, true, 3));
    EXPECT_EQ(empty->GetLayerId(), 3);
    EXPECT_EQ(empty->GetChild(0)->GetChild(0)->GetLayerId(), 3);
    EXPECT_EQ(empty->GetChild(0)->GetChild(0)->GetFCurve()->KeyGetCount(), 0);
    EXPECT_EQ(empty->GetChild(0)->GetLayerTop(), top->GetChild(0));
    NodePtr bare(top->CloneEx(false, false, false, -1));
    EXPECT_EQ(bare->GetChild(0)->GetChild(0)->GetFCurve(), nullptr);

    NodePtr layerCopy(top->Clone(true));
    // A layer copy shares the source's record and links to it, where the plain clone above had a
    // record of its own.
    EXPECT_EQ(layerCopy->GetRecord(), top->GetRecord());
    EXPECT_EQ(layerCopy->GetLink(), top.get());
    EXPECT_EQ(layerCopy->GetLayerId(), 0);
}

TEST(YFCurveNodeTree, FlagsTagsAndLocks)
{
    NodePtr top(Transform());
    // EnableLayers works on the whole sub-tree, while SetFlag below changes only the node it is
    // called on.
    top->EnableLayers(false);
    EXPECT_FALSE(top->GetChild(1)->GetChild(2)->AreLayersEnabled());
    top->EnableLayers(true);
    EXPECT_TRUE(top->GetChild(1)->GetChild(2)->AreLayersEnabled());
    top->SetFlag(YFCurveNode::eFlagUser1, true);
    EXPECT_TRUE(top->GetFlag(YFCurveNode::eFlagUser1));
    EXPECT_FALSE(top->GetChild(0)->GetFlag(YFCurveNode::eFlagUser1));

    // The last argument picks the depth to tag: 1 means the children, so neither top nor the
    // channels below them are touched.
    top->SetTagged(true, false, false, 1);
    EXPECT_FALSE(top->IsTagged());
    EXPECT_TRUE(top->GetChild(1)->IsTagged());
    EXPECT_FALSE(top->GetChild(1)->GetChild(0)->IsTagged());
    // The rotation node is tagged but has no curve itself, and its channels are not tagged. A
    // tagged curve needs the tag on the node that holds the curve, as X shows next.
    EXPECT_FALSE(top->GetChild(1)->HasTaggedFCurve());
    top->GetChild(1)->GetChild(0)->SetTagged(true, false, false);
    EXPECT_TRUE(top->GetChild(1)->GetChild(0)->HasTaggedFCurve());

    // The new layer hangs on the translation node, not in its child list, so the test shows that
    // Lock and Unlock also follow layer links, down to the layer's channels.
    top->GetChild(0)->CreateLayerBelow(1, true);
    top->Lock();
    EXPECT_EQ(top->GetChild(0)->GetLayer()->GetChild(2)->GetLockCount(), 1);
    top->Unlock();
    EXPECT_FALSE(top->GetChild(0)->GetLayer()->IsLocked());
}

// ---------------------------------------------------------------------------
// Change callbacks

struct Log {
    std::string text;
    // Copies, since the node clears its record after delivery and the pointer passed to a callback
    // would then show zeros.
    std::vector<YFCurveNodeEventRecord> records;
};

// The letter is a template argument so that each one gives a different function address. Callbacks
// are matched by function and data, so one function writing two letters could not stand for two
// callbacks.
template <char Letter>
void Record(YFCurveNode*, YFCurveNodeEventRecord* record, void* data)
{
    Log* log = static_cast<Log*>(data);
    log->text += Letter;
    log->records.push_back(*record);
}

TEST(YFCurveNodeTree, CallbacksRunNewestFirstAndClearTheRecord)
{
    Log log; // outlives the node, which reports its destruction
    NodePtr node(Leaf("n"));
    node->NotifyChange(4); // no holder: nothing
    EXPECT_EQ(node->GetChangeCount(), 0);
    node->AddChangeCallback(Record<'a'>, &log);
    node->AddChangeCallback(Record<'b'>, &log);
    // Replacing the curve reports bit 4 by itself; no separate NotifyChange is needed.
    node->SetFCurve(YFCurve::Create(), true);
    EXPECT_EQ(log.text, "ba");
    EXPECT_EQ(log.records[0].mBits, 4u);
    EXPECT_EQ(log.records[0].mCount, 1);
    EXPECT_EQ(node->GetChangeEvent()->mBits, 0u);
    EXPECT_EQ(node->GetChangeCount(), 1);
}

TEST(YFCurveNodeTree, DisabledEventsMergeAndDeliverOnceOldestFirst)
{
    Log log; // outlives the node, which reports its destruction
    NodePtr node(Leaf("n"));
    node->AddChangeCallback(Record<'a'>, &log);
    node->AddChangeCallback(Record<'b'>, &log);
    node->EnableChangeEvents(false);
    EXPECT_FALSE(node->AreChangeEventsEnabled());
    node->NotifyChange(4);
    node->NotifyChange(8);
    EXPECT_EQ(log.text, "");
    node->EnableChangeEvents(true);
    // Merged events arrive oldest first, "ab", the reverse of the "ba" of an immediate change. The
    // bits are joined, 4 | 8 = 12, and the count of 2 tells how many changes went into the one
    // delivery.
    EXPECT_EQ(log.text, "ab");
    EXPECT_EQ(log.records[0].mBits, 12u);
    EXPECT_EQ(log.records[0].mCount, 2);
    EXPECT_EQ(node->GetChangeEvent()->mCount, 0);
}

// Raises a layer change from inside its first call.
void RaiseOnce(YFCurveNode* node, YFCurveNodeEventRecord* record, void* data)
{
    Log* log = static_cast<Log*>(data);
    log->text += 'r';
    log->records.push_back(*record);
    // The letter is added before this test, so the size is 1 only in the first call. A nested call
    // finds 2 and raises nothing, which ends the recursion.
    if (log->text.size() == 1)
        node->NotifyChange(YFCurveNode::eChangeLayers);
}

TEST(YFCurveNodeTree, ChangesRaisedWhileMergedEventsAreDeliveredAreDelivered)
{
    Log log; // outlives the node, which reports its destruction
    NodePtr node(Leaf("n"));
    node->AddChangeCallback(RaiseOnce, &log);
    node->EnableChangeEvents(false);
    node->NotifyChange(YFCurveNode::eChangeCurve);
    node->EnableChangeEvents(true);
    // The bits of all deliveries are joined because the test leaves open whether the nested change
    // comes in a call of its own or together with others; it only must not be lost.
    uint32_t delivered = 0;
    for (const YFCurveNodeEventRecord& r : log.records)
        delivered |= r.mBits;
    EXPECT_EQ(delivered & YFCurveNode::eChangeLayers, uint32_t(YFCurveNode::eChangeLayers));
    EXPECT_EQ(node->GetChangeEvent()->mCount, 0);
}

TEST(YFCurveNodeTree, IndexEventLeavesThePendingRecord)
{
    Log log; // outlives the node, which reports its destruction
    NodePtr node(Leaf("n"));
    node->AddChangeCallback(Record<'a'>, &log);
    node->EnableChangeEvents(false);
    node->NotifyChange(1);
    // An index event is delivered at once, even with events disabled, and in a record of its own.
    // Bit 1 therefore stays pending until ResetChangeEvent drops it undelivered.
    node->RaiseIndexEvent(7);
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].mBits, 32u);
    EXPECT_EQ(log.records[0].mIndex, 7);
    EXPECT_EQ(node->GetChangeEvent()->mBits, 1u);
    node->ResetChangeEvent();
    EXPECT_EQ(node->GetChangeEvent()->mBits, 0u);
}

TEST(YFCurveNodeTree, RemovingTheLastCallbackKeepsTheHolderUntilAMiss)
{
    Log log; // outlives the node, which reports its destruction
    NodePtr node(Leaf("n"));
    // The same pair may be registered twice and then needs two removals; duplicates are not
    // merged.
    node->AddChangeCallback(Record<'a'>, &log);
    node->AddChangeCallback(Record<'a'>, &log);
    node->RemoveChangeCallback(Record<'a'>, &log);
    node->RemoveChangeCallback(Record<'a'>, &log);
    EXPECT_TRUE(node->HasCallbackHolder());
    EXPECT_EQ(node->GetChangeCallbackCount(), 0);
    node->RemoveChangeCallback(Record<'b'>, &log);
    EXPECT_FALSE(node->HasCallbackHolder());
}

// Asking for a pair needs both function and data to match and changes
// nothing: an empty holder, which a missed removal destroys, stays.
TEST(YFCurveNodeTree, AskingForACallbackMatchesThePairAndKeepsTheHolder)
{
    Log log, other; // outlive the node, which reports its destruction
    NodePtr node(Leaf("n"));
    EXPECT_FALSE(node->HasChangeCallback(Record<'a'>, &log)); // no holder
    node->AddChangeCallback(Record<'a'>, &log);
    EXPECT_TRUE(node->HasChangeCallback(Record<'a'>, &log));
    EXPECT_FALSE(node->HasChangeCallback(Record<'b'>, &log));
    // The same function with other data is a different callback.
    EXPECT_FALSE(node->HasChangeCallback(Record<'a'>, &other));
    node->RemoveChangeCallback(Record<'a'>, &log);
    EXPECT_FALSE(node->HasChangeCallback(Record<'a'>, &log));
    EXPECT_TRUE(node->HasCallbackHolder());
    EXPECT_EQ(node->GetChangeCallbackCount(), 0);
}

TEST(YFCurveNodeTree, ChangeCountOutlivesTheHolder)
{
    Log log; // outlives the node, which reports its destruction
    NodePtr node(Leaf("n"));
    EXPECT_EQ(node->GetRotationOrder(), 0);
    EXPECT_FALSE(node->GetQuaternionInterpolation());
    EXPECT_EQ(node->GetLockCount(), 0);
    node->AddChangeCallback(Record<'a'>, &log);
    node->NotifyChange(1);
    node->RemoveChangeCallback(Record<'a'>, &log);
    // The first removal empties the holder, the second finds nothing and thereby destroys it. Both
    // calls are needed to reach the state tested here.
    node->RemoveChangeCallback(Record<'a'>, &log);
    ASSERT_FALSE(node->HasCallbackHolder());
    // The count is kept apart from the holder's lifetime: it is still 1 without a holder and goes
    // on to 2 with a new one, so a count remembered by a caller stays comparable.
    EXPECT_EQ(node->GetChangeCount(), 1);
    node->AddChangeCallback(Record<'a'>, &log);
    node->NotifyChange(1);
    EXPECT_EQ(node->GetChangeCount(), 2);
}

// Each limit is eight bytes below its chunk size: 112 - 104 and 144 - 136. A field added to either
// class can break this even though all behaviour stays the same.
TEST(YFCurveNodeTree, KeylessChannelObjectsFitSmallAllocatorChunks)
{
    // A take's channels are many: a curve node fits a 112-byte chunk and a
    // curve (with its value cache and index hint) a 144-byte one.
    EXPECT_LE(sizeof(YFCurveNode), 104u);
    EXPECT_LE(sizeof(YFCurve), 136u);
}

// Switches for what RemovesB does to the node from inside a delivery, plus the letters of the
// calls in their order. In the tests it is declared before the nodes, because their destruction
// still calls back into it.
struct Reentry {
    YFCurveNode* node = nullptr;
    std::string log;
    YFCurveNode* victim = nullptr;
    bool removeOther = false;
    bool addMore = false;
    bool destroySelf = false;
};

void RemovesB(YFCurveNode* node, YFCurveNodeEventRecord*, void* data);
void CalledB(YFCurveNode*, YFCurveNodeEventRecord*, void* data)
{
    static_cast<Reentry*>(data)->log += 'b';
}
void CalledLate(YFCurveNode*, YFCurveNodeEventRecord*, void* data)
{
    static_cast<Reentry*>(data)->log += 'L';
}
// Destroying the own node comes last on purpose: after it the node pointer is dead, and nothing in
// this function may touch it again.
void RemovesB(YFCurveNode* node, YFCurveNodeEventRecord*, void* data)
{
    Reentry* r = static_cast<Reentry*>(data);
    r->log += 'a';
    if (r->removeOther) {
        node->RemoveChangeCallback(CalledB, data);
        node->RemoveChangeCallback(RemovesB, data);
    }
    if (r->addMore)
        node->AddChangeCallback(CalledLate, data);
    if (r->victim) {
        YFCurveNode* victim = r->victim;
        // Cleared before the call, so a callback that runs again during the destruction does not
        // destroy the same node twice.
        r->victim = nullptr;
        YFCurveNode::Destroy(victim);
    }
    if (r->destroySelf) {
        // Reset first, because Destroy reports the destruction to this very callback. With the
        // switch still on, that nested call would destroy the node again.
        r->destroySelf = false;
        YFCurveNode::Destroy(node);
    }
}

TEST(YFCurveNodeTree, CallbacksMayRemoveCallbacksWhileTheyRun)
{
    Reentry r;
    NodePtr node(Leaf("n"));
    r.removeOther = true;
    node->AddChangeCallback(CalledB, &r);
    node->AddChangeCallback(RemovesB, &r); // newest: runs first
    node->NotifyChange(4);
    EXPECT_EQ(r.log, "a"); // b was removed before its turn
    // RemovesB took out both entries, its own included, while the list was being walked. The
    // second change therefore finds no callback and the log stays "a".
    EXPECT_EQ(node->GetChangeCallbackCount(), 0);
    node->NotifyChange(4);
    EXPECT_EQ(r.log, "a");
}

TEST(YFCurveNodeTree, CallbacksAddedWhileRunningWaitForTheNextChange)
{
    Reentry r;
    NodePtr node(Leaf("n"));
    r.addMore = true;
    node->AddChangeCallback(RemovesB, &r);
    node->NotifyChange(4);
    EXPECT_EQ(r.log, "a");
    // Switched off so that the second change doesn't register CalledLate again. That change runs
    // newest first, L then a, which turns "a" into "aLa".
    r.addMore = false;
    node->NotifyChange(4);
    EXPECT_EQ(r.log, "aLa");
}

TEST(YFCurveNodeTree, CallbacksMayDestroyNodesAndTheirOwnNode)
{
    Reentry r;
    NodePtr top(YFCurveNode::Create("top", nullptr));
    YFCurveNode* a = Leaf("a");
    YFCurveNode* b = Leaf("b");
    top->AddChild(a);
    top->AddChild(b);
    r.victim = b;
    a->AddChangeCallback(CalledB, &r);
    a->AddChangeCallback(RemovesB, &r);
    a->NotifyChange(1);
    // Destroying the sibling b in the middle of a's delivery does not disturb it: CalledB still
    // gets its turn.
    EXPECT_EQ(r.log, "ab");
    EXPECT_EQ(top->GetChildCount(), 1);

    r.destroySelf = true;
    // a destroys itself: its destruction is delivered (bit 2) and the rest of
    // the first delivery stops.
    a->NotifyChange(1);
    // "ab" is from the first change. The second adds "a", whose Destroy delivers "ab" within it.
    // Had the interrupted delivery gone on, another "b" would follow.
    EXPECT_EQ(r.log, "abaab");
    EXPECT_EQ(top->GetChildCount(), 0);
}

} // namespace
