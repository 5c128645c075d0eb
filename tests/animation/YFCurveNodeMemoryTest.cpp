// What channels cost on the heap. The allocator is replaced in this test
// program: it counts the bytes asked for and not yet given back.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "animation/YFCurveNodeName.h"
#include "fileio/native/YMoxFieldFile.h"
#include "object/YDataType.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YMoxTakeNodeContainer.h"
#include "support/CountingAllocator.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

// Heap bytes that make() leaves alive.
template <class Make>
long long BytesOf(Make&& make)
{
    const long long before = gLiveBytes.load();
    make();
    return gLiveBytes.load() - before;
}

// A layer channel records its layer top (the channel of the base above it)
// in a few bytes of its own, not in the block of rare settings it does not
// use. Two layers of a vector channel cost two plain copies of it, the
// chain's two links (a node with a layer below keeps it in its rare block,
// under 128 bytes) and at most 16 bytes for each of the 8 layer tops.
TEST(YFCurveNodeMemory, LayerChannelsRecordTheirLayerTopsInAFewBytes)
{
    const YDataType* vector = YDataType::Find("Lcl Translation");
    YFCurveNodePtr warm(YFCurveNode::CreateForDataType(vector, "Warm"));
    warm->AddLayer(1);
    YFCurveNodePtr base(YFCurveNode::CreateForDataType(vector, "T"));
    YFCurveNodePtr copy;
    const long long copyBytes = BytesOf([&] { copy.reset(base->CloneEx(false, false, true, -1)); });
    EXPECT_EQ(copy->GetChild(0)->GetLayerTop(), copy->GetChild(0));
    const long long layerBytes = BytesOf([&] {
        base->AddLayer(1);
        base->AddLayer(2);
    });
    for (int id : {1, 2}) {
        YFCurveNode* layer = base->FindLayer(id);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetLayerTop(), base.get());
        ASSERT_EQ(layer->GetChildCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(layer->GetChild(i)->GetLayerTop(), base->GetChild(i));
    }
    std::printf("plain copy of a vector channel %lld bytes, two layers of it %lld bytes\n", copyBytes, layerBytes);
    EXPECT_LE(layerBytes - 2 * copyBytes, 2 * 128 + 8 * 16);
}


// A value written without its event allocates nothing, not even while
// delivery is held (where SetValue records a pending event): it reads back
// and counts as SetValue's, and no callback hears it.
TEST(YFCurveNodeMemory, AValueWrittenUnraisedAllocatesNothing)
{
    int heard = 0;
    const YFCurveCallback count = [](YFCurve*, YFCurveEventRecord*, void* data) { ++*static_cast<int*>(data); };
    for (bool held : {false, true}) {
        YFCurve raised, unraised;
        raised.AddChangeCallback(count, &heard);
        unraised.AddChangeCallback(count, &heard);
        raised.EnableChangeEvents(!held);
        unraised.EnableChangeEvents(!held);
        raised.SetValue(2.5f);
        heard = 0;
        const long long before = gBlocksMade.load();
        unraised.SetValueUnraised(2.5f);
        EXPECT_EQ(gBlocksMade.load() - before, 0) << held;
        EXPECT_EQ(heard, 0) << held;
        EXPECT_EQ(unraised.GetValue(), 2.5f) << held;
        EXPECT_EQ(unraised.GetChangeCounter(), raised.GetChangeCounter()) << held;
        EXPECT_EQ(unraised.GetPendingEvent().mCount, 0) << held;
        EXPECT_EQ(unraised.AreChangeEventsEnabled(), !held) << held;
        unraised.EnableChangeEvents(true);
        EXPECT_EQ(heard, 0) << held;
        raised.RemoveChangeCallback(count, &heard);
        unraised.RemoveChangeCallback(count, &heard);
    }
}

// --- layer edits when memory runs out ------------------------------------------------------------------

using Tree = YFCurveNodePtr;

// Two keys on each channel curve of the node, their values telling the
// layer and the channel apart.
void FillCurves(YFCurveNode& node, int layer)
{
    for (int c = 0; c < node.GetChildCount(); ++c) {
        YFCurve* curve = node.GetChild(c)->GetFCurve();
        curve->KeyAppend(YTime(0), static_cast<float>(10 * layer + c));
        curve->KeyAppend(YTime(YTime::kTicksPerSecond), static_cast<float>(10 * layer + c + 5));
    }
}

Tree Vector()
{
    Tree node(YFCurveNode::CreateForDataType(YDataType::Find("Lcl Translation"), "T"));
    node->EnsureFCurves();
    FillCurves(*node, 0);
    return node;
}

// The vector channel with layers 1 and 3.
Tree LayersOneAndThree()
{
    Tree node = Vector();
    for (int id : {1, 3}) {
        node->AddLayer(id);
        FillCurves(*node->FindLayer(id), id);
    }
    return node;
}

// A rotation channel whose layer 1 was linked by hand: the layer is its
// own layer top and holds no block of rare settings.
Tree LinkedLayer()
{
    Tree node(YFCurveNode::CreateForDataType(YDataType::Find("Lcl Rotation"), "R"));
    node->EnsureFCurves();
    FillCurves(*node, 0);
    YFCurveNode* layer = YFCurveNode::CreateForDataType(YDataType::Find("Lcl Rotation"), "R");
    layer->SetLayerId(1);
    layer->EnsureFCurves();
    FillCurves(*layer, 1);
    node->SetLayer(layer, true);
    return node;
}

// Everything a layer edit may change, as text: per node of the chain its
// id, type, shared settings and channels with their curves' keys.
void Describe(const YFCurveNode& node, std::string& out)
{
    out += node.GetName();
    out += " id " + std::to_string(node.GetLayerId()) + " type " + std::to_string(node.GetLayerType()) + " order " +
           std::to_string(node.GetRotationOrder()) + " quat " + std::to_string(node.GetQuaternionInterpolation());
    if (const YFCurve* c = node.GetFCurve()) {
        out += " curve " + std::to_string(c->GetValue());
        for (int k = 0; k < c->KeyGetCount(); ++k)
            out += " " + std::to_string(c->KeyGetTime(k).Get()) + ":" + std::to_string(c->KeyGetValue(k));
    }
    out += " {";
    for (int i = 0; i < node.GetChildCount(); ++i)
        Describe(*node.GetChild(i), out);
    out += "}";
    if (const YFCurveNode* layer = node.GetLayer()) {
        out += " | ";
        Describe(*layer, out);
    }
}

std::string Describe(const YFCurveNode& node)
{
    std::string out;
    Describe(node, out);
    return out;
}

std::string Ids(const YFCurveNode* node)
{
    std::string out;
    for (; node; node = node->GetLayer())
        out += std::to_string(node->GetLayerId()) + " ";
    return out;
}

struct LayerEdit {
    const char* name;
    Tree (*make)();
    // Edits the tree; a node the edit hands out goes to `made`.
    void (*edit)(Tree& tree, Tree& made);
    // What the edit is to show afterwards, and its text by the rules.
    std::string (*show)(const Tree& tree, const Tree& made);
    const char* wanted;
};

std::string ChainIds(const Tree& t, const Tree&) { return Ids(t.get()); }

const LayerEdit kLayerEdits[] = {
    {"a layer between two", LayersOneAndThree, [](Tree& t, Tree&) { t->AddLayer(2); },
     [](const Tree& t, const Tree&) {
         const YFCurve* x = t->FindLayer(2)->GetChild(0)->GetFCurve();
         return Ids(t.get()) + std::to_string(x->KeyGetCount()) + " " + std::to_string(x->GetValue() == 0.0f);
     },
     "0 1 2 3 0 1"},
    {"a layer after the last", LayersOneAndThree, [](Tree& t, Tree&) { t->AddLayer(4); }, ChainIds, "0 1 3 4 "},
    {"the first layer", Vector, [](Tree& t, Tree&) { t->AddLayer(1); }, ChainIds, "0 1 "},
    {"the first layer, inserted", Vector, [](Tree& t, Tree&) { t->InsertLayerBelow(1); }, ChainIds, "0 1 "},
    {"a layer linked by hand, held until linked", Vector,
     [](Tree& t, Tree&) {
         Tree layer(YFCurveNode::CreateForDataType(YDataType::Find("Lcl Translation"), "T"));
         layer->SetLayerId(1);
         t->SetLayer(layer.get(), true);
         layer.release();
     },
     ChainIds, "0 1 "},
    {"a new layer below, the old ones destroyed", LayersOneAndThree,
     [](Tree& t, Tree&) { t->CreateLayerBelow(2, true); }, ChainIds, "0 2 "},
    {"a layer detached", LinkedLayer, [](Tree& t, Tree& made) { made.reset(t->DetachLayer(1, false)); },
     [](const Tree& t, const Tree& made) {
         return Ids(t.get()) + "/ " + Ids(made.get()) + std::to_string(made->GetLayerTop() == t.get());
     },
     "0 / 1 1"},
    {"a tree copied with its layers", LayersOneAndThree,
     [](Tree& t, Tree& made) {
         made.reset(t->CopyTreeWithLayers(YTime(YTime::kMinusInfinite), YTime(YTime::kInfinite)));
     },
     [](const Tree& t, const Tree& made) { return Ids(made.get()) + std::to_string(Describe(*made) == Describe(*t)); },
     "0 1 3 1"},
    {"a quaternion channel", LinkedLayer, [](Tree& t, Tree&) { t->SetLayerType(YFCurveNode::eLayerQuaternion); },
     [](const Tree& t, const Tree&) {
         return std::to_string(t->GetChildCount()) + " " + t->GetChild(3)->GetName() + " " +
                std::to_string(t->GetChild(3)->GetFCurve() != nullptr);
     },
     "4 W 1"},
    {"a rotation order for the chain", LinkedLayer, [](Tree& t, Tree&) { t->SetRotationOrder(5); },
     [](const Tree& t, const Tree&) {
         return std::to_string(t->GetRotationOrder()) + " " + std::to_string(t->GetLayer()->GetRotationOrder());
     },
     "5 5"},
    {"quaternion interpolation for the chain", LinkedLayer, [](Tree& t, Tree&) { t->SetQuaternionInterpolation(true); },
     [](const Tree& t, const Tree&) {
         return std::to_string(t->GetQuaternionInterpolation()) + " " +
                std::to_string(t->GetLayer()->GetQuaternionInterpolation());
     },
     "1 1"},
};

// The heap runs out after n allocations, for n = 0, 1, 2, ... (fewer than
// `most`) up to the first n that leaves some over: `attempt(n, limited)`
// makes what it needs with all the memory it wants, runs the step under
// test through `limited(step)` (true when the step threw std::bad_alloc)
// and checks what it left. Every attempt gives back every block it made
// (then `afterwards(n)` may check what would make blocks of its own), and at
// least one ran out.
template <class Attempt, class Afterwards = void (*)(long)>
void ForEveryAllocationLimit(long most, Attempt&& attempt, Afterwards afterwards = [](long) {})
{
    int ranOut = 0;
    for (long n = 0;; ++n) {
        ASSERT_LT(n, most);
        const long live = gLiveBlocks.load();
        bool threw = false;
        bool spare = false;
        const auto limited = [&](auto&& step) {
            gAllocationsLeft = n;
            try {
                step();
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            spare = gAllocationsLeft.load() > 0;
            gAllocationsLeft = -1;
            return threw;
        };
        // A failed check in the attempt ends the walk (gtest's own guard
        // for that would allocate while blocks are counted).
        const bool failedBefore = ::testing::Test::HasFatalFailure();
        attempt(n, limited);
        if (!failedBefore && ::testing::Test::HasFatalFailure())
            return;
        ASSERT_EQ(gLiveBlocks.load(), live) << n;
        afterwards(n);
        if (!failedBefore && ::testing::Test::HasFatalFailure())
            return;
        ranOut += threw ? 1 : 0;
        if (!threw && spare)
            break;
    }
    EXPECT_GT(ranOut, 0);
}

// Runs the attempt once with all the memory it wants and once with none,
// blocks not counted: what the process makes once, on either path, is made
// before a walk counts blocks.
template <class Attempt>
void WarmUp(Attempt&& attempt)
{
    for (long left : {-1L, 0L}) {
        attempt([left](auto&& step) {
            gAllocationsLeft = left;
            bool threw = false;
            try {
                step();
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            gAllocationsLeft = -1;
            return threw;
        });
    }
}

// The heap runs out after n allocations, for every n up to an edit that
// needs no more: an edit that ran out left the tree exactly as it was and
// freed whatever it had made; one that did not made what it was asked for.
void CheckEditUnderFailingHeap(const LayerEdit& e)
{
    {
        // With all the memory it wants, first (which also makes what the
        // process makes once, before blocks are counted).
        Tree tree = e.make();
        Tree made;
        e.edit(tree, made);
        EXPECT_EQ(e.show(tree, made), e.wanted);
    }
    ForEveryAllocationLimit(2000, [&](long n, const auto& limited) {
        Tree tree = e.make();
        Tree made;
        const std::string before = Describe(*tree);
        if (limited([&] { e.edit(tree, made); })) {
            ASSERT_EQ(Describe(*tree), before) << n;
            ASSERT_EQ(made, nullptr) << n;
        } else {
            ASSERT_EQ(e.show(tree, made), e.wanted) << n;
        }
    });
}

TEST(YFCurveNodeMemory, LayerEditsThatRunOutOfMemoryLeaveTheChainAsItWas)
{
    // Every name the edits give is in use throughout ("W", the channel a
    // quaternion type adds, only here): a new node then finds its name
    // rather than entering it, and the allocations that run out are the
    // edit's own, not the name table's.
    const Tree w(YFCurveNode::Create("W", nullptr));
    for (const LayerEdit& e : kLayerEdits) {
        SCOPED_TRACE(e.name);
        CheckEditUnderFailingHeap(e);
    }
}

// --- channels and names made when memory runs out ------------------------------------------------------

// Something made while the heap runs out: made from `before` (a node made
// beforehand with all the memory it wants, or null), described, and
// destroyed again. A new name that finds no memory for its entry fails the
// making: nothing is ever made with another name than the one asked for.
// `fresh` is the name the making enters into the table, if any.
struct Making {
    const char* name;
    Tree (*before)();
    std::string (*make)(YFCurveNode* before);
    const char* wanted;
    const char* fresh;
};

Tree NoNode() { return nullptr; }
Tree NodeX() { return Tree(YFCurveNode::Create("X", nullptr)); }
Tree VectorX() { return Tree(YFCurveNode::CreateForDataType(YDataType::Find("Lcl Translation"), "X")); }

std::string NameAndType(const Tree& node) { return std::string(node->GetName()) + "/" + node->GetTypeName().Buffer(); }

const Making kMakings[] = {
    {"a channel with a new name", NoNode,
     [](YFCurveNode*) { return NameAndType(Tree(YFCurveNode::Create("Fresh channel", nullptr))); },
     "Fresh channel/Fresh channel", "Fresh channel"},
    {"a channel with a new type name", NoNode,
     [](YFCurveNode*) { return NameAndType(Tree(YFCurveNode::CreateByTypeName("X", "Fresh type", nullptr, 0, 0))); },
     "X/Fresh type", "Fresh type"},
    {"a channel of a layer type wider than a byte", NoNode,
     [](YFCurveNode*) {
         const Tree node(YFCurveNode::CreateByTypeName("X", "X", nullptr, 300, 0));
         return NameAndType(node) + " " + std::to_string(node->GetLayerType());
     },
     "X/X 300", nullptr},
    {"a layer copy", NodeX,
     [](YFCurveNode* above) {
         const Tree copy(YFCurveNode::CreateLayerCopy(above));
         return NameAndType(copy) + " " + std::to_string(copy->GetLink() == above) + " " +
                std::to_string(above->GetRecord()->mUseCount);
     },
     "X/X 1 2", nullptr},
    {"a vector channel with its components", NoNode,
     [](YFCurveNode*) {
         const Tree node(YFCurveNode::CreateForDataType(YDataType::Find("Lcl Translation"), "X"));
         std::string shown = NameAndType(node);
         for (int i = 0; i < node->GetChildCount(); ++i)
             shown += std::string(" ") + node->GetChild(i)->GetName();
         return shown;
     },
     "X/X X Y Z", nullptr},
    {"a child found or made by name", NodeX,
     [](YFCurveNode* parent) {
         YFCurveNode* child = parent->FindOrCreate("Fresh child", false);
         return std::string(child->GetName()) + "/" + child->GetTypeName().Buffer() + " " +
                std::to_string(parent->GetChildCount()) + " " + std::to_string(child->GetParent() == parent);
     },
     "Fresh child/Fresh child 1 1", "Fresh child"},
    {"a name alone", NoNode, [](YFCurveNode*) { return std::string(YFCurveNodeName("Fresh name").Buffer()); },
     "Fresh name", "Fresh name"},
};

// The name table still finds and shares a text after a making ran out.
void CheckTableShares(const char* text, int entries)
{
    const YFCurveNodeName once(text);
    const YFCurveNodeName twice(text);
    ASSERT_STREQ(once.Buffer(), text);
    ASSERT_EQ(&once.Get(), &twice.Get());
    ASSERT_EQ(YFCurveNodeName::GetEntryCount(), entries + 1);
}

// The heap runs out after n allocations, for every n up to a making that
// needs no more: one that ran out freed whatever it had made, gave back the
// record it shared and left the name table as it was.
void CheckMakingUnderFailingHeap(const Making& m)
{
    {
        const Tree before = m.before();
        EXPECT_EQ(m.make(before.get()), m.wanted);
    }
    int entries = 0;
    const auto attempt = [&](long n, const auto& limited) {
        entries = YFCurveNodeName::GetEntryCount();
        {
            const Tree before = m.before();
            const int uses = before ? before->GetRecord()->mUseCount : 0;
            std::string shown;
            if (!limited([&] { shown = m.make(before.get()); })) {
                ASSERT_EQ(shown, m.wanted) << n;
            }
            if (before) {
                ASSERT_EQ(before->GetRecord()->mUseCount, uses) << n;
            }
        }
        ASSERT_EQ(YFCurveNodeName::GetEntryCount(), entries) << n;
    };
    // The table is asked for the fresh name once the blocks are counted.
    ForEveryAllocationLimit(100, attempt, [&](long n) {
        if (m.fresh) {
            ASSERT_NO_FATAL_FAILURE(CheckTableShares(m.fresh, entries)) << n;
        }
    });
}

TEST(YFCurveNodeMemory, ChannelsAndNamesThatRunOutOfMemoryLeaveNothingBehind)
{
    // "X", "Y" and "Z" are in use throughout: only the fresh names enter
    // the table.
    const Tree xyz = VectorX();
    for (const Making& m : kMakings) {
        SCOPED_TRACE(m.name);
        CheckMakingUnderFailingHeap(m);
    }
}

// --- renames when memory runs out ------------------------------------------------------------------

// A rename of something named "X" to a fresh text, the rename itself run
// through `limited` (which gives its answer back): the answer, and the name
// shown afterwards.
using Limited = std::function<bool(const std::function<bool()>&)>;

struct Rename {
    const char* name;
    std::string (*rename)(const Limited& limited);
};

std::string Answered(bool renamed, const char* shown) { return std::string(renamed ? "1 " : "0 ") + shown; }

const Rename kRenames[] = {
    {"a channel's name",
     [](const Limited& limited) {
         const Tree node(YFCurveNode::Create("X", nullptr));
         const bool renamed = limited([&] { return node->SetName("Fresh rename"); });
         return Answered(renamed, node->GetName());
     }},
    {"a channel's type name",
     [](const Limited& limited) {
         const Tree node(YFCurveNode::Create("X", nullptr));
         const bool renamed = limited([&] { return node->SetTypeName("Fresh rename"); });
         return Answered(renamed, node->GetTypeName().Buffer());
     }},
    {"a name alone",
     [](const Limited& limited) {
         YFCurveNodeName name("X");
         const bool renamed = limited([&] { return name.Assign("Fresh rename"); });
         return Answered(renamed, name.Buffer());
     }},
    {"a take",
     [](const Limited& limited) {
         YMoxTakeNode take("X");
         const bool renamed = limited([&] { return take.SetName("Fresh rename"); });
         return Answered(renamed, take.GetName().Buffer());
     }},
};

// The heap runs out after n allocations, for every n up to a rename that
// needs no more: a rename that finds no memory for the new name answers
// false, throws nothing, keeps the old name (a named channel never becomes
// an unnamed one) and leaves the table as it was. A false answer counts as
// running out for the walk.
TEST(YFCurveNodeMemory, RenamesThatRunOutOfMemoryKeepTheOldName)
{
    const Tree x(YFCurveNode::Create("X", nullptr)); // "X" stays in use
    for (const Rename& r : kRenames) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.rename([](const std::function<bool()>& rename) { return rename(); }), "1 Fresh rename");
        ForEveryAllocationLimit(100, [&](long n, const auto& limited) {
            const int entries = YFCurveNodeName::GetEntryCount();
            bool answered = false;
            const std::string shown = r.rename([&](const std::function<bool()>& rename) {
                bool renamed = false;
                limited([&] {
                    renamed = rename();
                    answered = true;
                    if (!renamed)
                        throw std::bad_alloc();
                });
                return renamed;
            });
            ASSERT_TRUE(answered) << n;
            ASSERT_TRUE(shown == "1 Fresh rename" || shown == "0 X") << shown << " " << n;
            ASSERT_EQ(YFCurveNodeName::GetEntryCount(), entries) << n;
        });
    }
}

// A child that could not be listed names no parent: the parent destroyed
// first, the child's own destruction must not look for itself in it.
TEST(YFCurveNodeMemory, AChildTheListCannotTakeNamesNoParent)
{
    // With all the memory it wants, first (which also makes what the process
    // makes once); "X" stays in use throughout.
    const Tree x(YFCurveNode::Create("X", nullptr));
    x->AddChild(YFCurveNode::Create("X", nullptr));
    ForEveryAllocationLimit(100, [&](long n, const auto& limited) {
        Tree child(YFCurveNode::Create("X", nullptr));
        Tree parent(YFCurveNode::Create("X", nullptr));
        if (limited([&] { parent->AddChild(child.get()); })) {
            ASSERT_EQ(child->GetParent(), nullptr) << n;
            ASSERT_EQ(parent->GetChildCount(), 0) << n;
        } else {
            ASSERT_EQ(child->GetParent(), parent.get()) << n;
            ASSERT_EQ(parent->GetChild(0), child.release()) << n;
        }
    });
}

// The smallest take-node container: a default take without channels.
class Takes : public YMoxTakeNodeContainer {
public:
    Takes() : YMoxTakeNodeContainer(nullptr, "Takes", nullptr) { InitDefaultTakeNode(); }
    int GetObjectKind() const override { return 10; }
    void CreateTakeNodeChannels(YMoxTakeNode*) override {}
    YMoxUserProperty* CreateUserProperty(YProperty*) override { return nullptr; }
};

// A take that cannot be renamed while a container holds it: the container
// and the selection it follows hear nothing, so the take is still selected
// by its old name.
TEST(YFCurveNodeMemory, AHeldTakeThatCannotBeRenamedIsStillSelectedByItsName)
{
    const auto attempt = [](const auto& limited) {
        YMoxTakeSelection selection;
        Takes takes;
        YMoxTakeNode* walk = takes.AddTakeNode("X");
        ASSERT_NE(walk, nullptr);
        selection.Join(&takes);
        bool answered = false, renamed = false;
        limited([&] {
            renamed = walk->SetName("Fresh rename");
            answered = true;
            if (!renamed)
                throw std::bad_alloc();
        });
        // (A rename whose selection finds no room to count the new name
        // throws from there: not looked at here.)
        if (answered && renamed) {
            EXPECT_TRUE(selection.Select("Fresh rename"));
        } else if (answered) {
            EXPECT_STREQ(walk->GetName().Buffer(), "X");
            EXPECT_TRUE(selection.Select("X"));
            EXPECT_FALSE(selection.Select("Fresh rename"));
        }
    };
    WarmUp(attempt);
    ForEveryAllocationLimit(100, [&](long, const auto& limited) { attempt(limited); });
}

// A take added as a copy of the default take whose name cannot be made is
// not added under the default take's name: the addition runs out.
TEST(YFCurveNodeMemory, ATakeAddedWithANameThatCannotBeMadeIsNotAdded)
{
    const auto shown = [](Takes& takes) {
        std::string out;
        for (int i = 0; i < takes.GetTakeNodeCount(); ++i)
            out += std::string(takes.GetTakeNodeName(i)) + " ";
        return out;
    };
    const auto attempt = [&](const auto& limited) {
        // The lists have room for a second take: only the name needs memory
        // after the copy.
        Takes takes;
        ASSERT_NE(takes.AddTakeNode("Room"), nullptr);
        ASSERT_TRUE(takes.RemoveTakeNode(1));
        YMoxTakeNode* added = nullptr;
        if (limited([&] { added = takes.AddTakeNode("Fresh take"); })) {
            ASSERT_EQ(shown(takes), "Default ");
        } else {
            ASSERT_NE(added, nullptr);
            ASSERT_EQ(shown(takes), "Default Fresh take ");
        }
    };
    WarmUp(attempt);
    ForEveryAllocationLimit(200, [&](long, const auto& limited) { attempt(limited); });
}

// --- channel trees read when memory runs out ----------------------------------------------------------

// A cube's channels: a translation whose keyed components have a layer.
Tree Cube()
{
    Tree cube(YFCurveNode::Create("Cube", nullptr));
    Tree t = Vector();
    t->AddLayer(1);
    FillCurves(*t->FindLayer(1), 1);
    cube->AddChild(t.release());
    return cube;
}

// The bytes of a binary field file holding the tree as the library writes it.
std::string StoredBytes(const YFCurveNode& tree)
{
    const moxtest::TempDir dir;
    const std::string path = dir.File("cube.mox");
    {
        YMoxFieldFile file;
        EXPECT_TRUE(file.ProjectCreate(path.c_str(), true));
        tree.Store(file, false, false, false, "Channel", true, false);
        EXPECT_TRUE(file.ProjectClose());
    }
    return moxtest::ReadAll(path);
}

// A stored tree read from an opened file: as a top channel (held by `top`),
// or as the new child of `root` (a node made beforehand, or null). Returns
// the channel read.
struct Reading {
    const char* name;
    Tree (*before)();
    const YFCurveNode* (*read)(YMoxFieldFile& file, YFCurveNode* root, Tree& top);
};

Tree Root() { return Tree(YFCurveNode::Create("Root", nullptr)); }

const Reading kReadings[] = {
    {"a tree read as a top channel", NoNode,
     [](YMoxFieldFile& file, YFCurveNode*, Tree& top) -> const YFCurveNode* {
         top.reset(YFCurveNode::RetrieveTop(file, false, true));
         return top.get();
     }},
    {"a tree read as a new child", Root,
     [](YMoxFieldFile& file, YFCurveNode* root, Tree&) -> const YFCurveNode* {
         return YFCurveNode::RetrieveChild(file, root, false, true, true);
     }},
};

// What a read gave, described (under the root, the one child it has).
std::string Shown(const YFCurveNode* read, const YFCurveNode* root)
{
    if (!read)
        return "nothing";
    if (root && (root->GetChildCount() != 1 || root->GetChild(0) != read || read->GetParent() != root))
        return "not the one child";
    return Describe(*read);
}

// The heap runs out after n allocations, for every n up to a read that
// needs no more: the file is opened and positioned with all the memory it
// wants, only the read itself runs short. A read that ran out freed what it
// had made (a child made under the root is gone from it again) and left the
// root, the name table and the root's record use as they were; one that did
// not read the whole tree.
void CheckReadingUnderFailingHeap(const Reading& r, const std::string& bytes, const std::string& wanted)
{
    ForEveryAllocationLimit(2000, [&](long n, const auto& limited) {
        const int entries = YFCurveNodeName::GetEntryCount();
        {
            const Tree root = r.before();
            const int uses = root ? root->GetRecord()->mUseCount : 0;
            const std::string rootBefore = root ? Describe(*root) : std::string();
            YMoxFieldFile file;
            ASSERT_TRUE(file.OpenMemory(bytes.data(), static_cast<int64_t>(bytes.size())));
            Tree top;
            const YFCurveNode* read = nullptr;
            if (limited([&] { read = r.read(file, root.get(), top); })) {
                if (root) {
                    ASSERT_EQ(Describe(*root), rootBefore) << n;
                }
            } else {
                ASSERT_EQ(Shown(read, root.get()), wanted) << n;
            }
            if (root) {
                ASSERT_EQ(root->GetRecord()->mUseCount, uses) << n;
            }
        }
        ASSERT_EQ(YFCurveNodeName::GetEntryCount(), entries) << n;
    });
}

TEST(YFCurveNodeMemory, ChannelTreesReadWhenMemoryRunsOutLeaveNothingBehind)
{
    // The cube written and kept: every name a read gives is in use
    // throughout, as is the root's.
    const Tree cube = Cube();
    const Tree root = Root();
    const std::string bytes = StoredBytes(*cube);
    ASSERT_FALSE(bytes.empty());
    const std::string wanted = Describe(*cube);
    for (const Reading& r : kReadings) {
        SCOPED_TRACE(r.name);
        {
            // With all the memory it wants, first.
            const Tree before = r.before();
            YMoxFieldFile file;
            ASSERT_TRUE(file.OpenMemory(bytes.data(), static_cast<int64_t>(bytes.size())));
            Tree top;
            EXPECT_EQ(Shown(r.read(file, before.get(), top), before.get()), wanted);
        }
        CheckReadingUnderFailingHeap(r, bytes, wanted);
    }
}

// A channel read whose name or type name finds no memory fails the read
// (it throws, as the read's other steps do) rather than keep another name.
// The name table makes its entries without exceptions: refusing those alone
// leaves every other step of the read its memory. Either the channel's own
// name (nothing in use) or its type name (the name in use) is refused.
TEST(YFCurveNodeMemory, ChannelNamesReadWithoutMemoryFailTheRead)
{
    const struct {
        const char* typeName;
        bool nameInUse;
    } cases[] = {{"Fresh read", false}, {"Fresh type", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeName);
        std::string bytes;
        {
            const Tree stored(YFCurveNode::CreateByTypeName("Fresh read", c.typeName, nullptr, 0, 0));
            bytes = StoredBytes(*stored);
        }
        ASSERT_FALSE(bytes.empty());
        const Tree inUse(YFCurveNode::Create(c.nameInUse ? "Fresh read" : "X", nullptr));
        for (bool refused : {false, true}) {
            const Tree node(YFCurveNode::Create("X", nullptr));
            YMoxFieldFile file;
            ASSERT_TRUE(file.OpenMemory(bytes.data(), static_cast<int64_t>(bytes.size())));
            bool threw = false;
            gRefuseNothrow = refused;
            try {
                EXPECT_EQ(node->RetrieveChannel(file, false, true, false), 0);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            gRefuseNothrow = false;
            EXPECT_EQ(threw, refused);
            if (!refused) {
                EXPECT_EQ(std::string(node->GetName()) + "/" + node->GetTypeName().Buffer(),
                          std::string("Fresh read/") + c.typeName);
            }
        }
    }
}

} // namespace
