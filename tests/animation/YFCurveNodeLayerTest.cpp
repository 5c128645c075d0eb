// Curve-node layers: layer types and shapes, chains of layers made, found,
// detached and copied, and the settings a chain shares.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurveNode.h"
#include "object/YDataType.h"

namespace {

using NodePtr = YFCurveNodePtr;

// The type name serves as the node's name too. EnsureFCurves gives the components their curves,
// which the tests below reach through GetChild(i)->GetFCurve() without making any themselves.
NodePtr Channel(const char* type)
{
    NodePtr node(YFCurveNode::CreateForDataType(YDataType::Find(type), type));
    node->EnsureFCurves();
    return node;
}

// Follows the GetLayer links from the given node and lists the ids in link order, so comparing
// with {0, 1, 3} checks the order of the chain as well as its members. A null node gives an empty
// list.
std::vector<int> Chain(YFCurveNode* node)
{
    std::vector<int> ids;
    for (; node; node = node->GetLayer())
        ids.push_back(node->GetLayerId());
    return ids;
}

// `data` must point to a vector of uint32_t that lives as long as the callback is registered. Only
// the event bits are kept, one entry per notification.
void Callback(YFCurveNode*, YFCurveNodeEventRecord* record, void* data)
{
    static_cast<std::vector<uint32_t>*>(data)->push_back(record->mBits);
}

TEST(YFCurveNodeLayers, TheLayerTopIsTheNodeItselfUntilAnotherIsSet)
{
    // A base channel keeps its layer top without a member of its own.
    static_assert(sizeof(YFCurveNode) <= 72, "an unlayered channel fits 72 bytes");
    NodePtr node(YFCurveNode::Create("T", nullptr));
    NodePtr other(YFCurveNode::Create("R", nullptr));
    EXPECT_EQ(node->GetLayerTop(), node.get());
    node->SetLayerTop(other.get());
    EXPECT_EQ(node->GetLayerTop(), other.get());
    // Null is kept as given; it does not turn back into the node itself, which has to be set
    // explicitly or restored by Clear.
    node->SetLayerTop(nullptr);
    EXPECT_EQ(node->GetLayerTop(), nullptr);
    node->SetLayerTop(node.get());
    EXPECT_EQ(node->GetLayerTop(), node.get());
    // Another node is set first so that Clear has something to undo.
    node->SetLayerTop(other.get());
    node->Clear();
    EXPECT_EQ(node->GetLayerTop(), node.get());
    // A copy of a layer keeps the layer's top; a copy of a base is its own.
    node->AddLayer(1);
    YFCurveNode* layer = node->GetLayer();
    ASSERT_NE(layer, nullptr);
    NodePtr layerCopy(layer->CloneEx(false, true, false, -1));
    // The copy is not linked into the node's chain, yet it still names the node as its top.
    EXPECT_EQ(layerCopy->GetLayerTop(), node.get());
    NodePtr baseCopy(node->CloneEx(false, true, false, -1));
    EXPECT_EQ(baseCopy->GetLayerTop(), baseCopy.get());
}

TEST(YFCurveNodeLayers, SetLayerTypeAddsAndRemovesW)
{
    NodePtr node = Channel("Lcl Rotation");
    node->SetLayerType(4);
    ASSERT_EQ(node->GetChildCount(), 4);
    EXPECT_STREQ(node->GetChild(3)->GetName(), "W");
    EXPECT_EQ(node->GetChild(3)->GetDataType(), YDataType::Find("Number"));
    // EnsureFCurves ran while there were only three children, so the curve of W must come from
    // SetLayerType.
    EXPECT_NE(node->GetChild(3)->GetFCurve(), nullptr);
    node->SetLayerType(2);
    EXPECT_EQ(node->GetChildCount(), 3);
    EXPECT_EQ(node->GetLayerType(), 2);
    // Going from 1 to 2 starts without a W, so nothing may be removed: the three components have
    // to stay.
    node->SetLayerType(1);
    node->SetLayerType(2);
    EXPECT_EQ(node->GetChildCount(), 3);
    EXPECT_EQ(node->GetLayerType(), 2);
}

// A file may carry any layer type: an unknown one is kept whole (never
// folded onto a known one) and combines with nothing.
TEST(YFCurveNodeLayers, UnknownLayerTypesAreKeptWhole)
{
    // 258 and 260 are 256 + 2 and 256 + 4: cut to a byte they would read as 2 and 4, and 4 would
    // add a W, which the child count of 3 rules out. The last two are the limits of a 32-bit int;
    // the lowest is written as a subtraction because 2147483648 does not fit an int.
    for (const int type : {77, -128, 258, 260, -2147483647 - 1, 2147483647}) {
        SCOPED_TRACE(type);
        NodePtr node = Channel("Lcl Rotation");
        node->SetLayerType(type);
        EXPECT_EQ(node->GetLayerType(), type);
        EXPECT_EQ(node->GetChildCount(), 3);
        NodePtr copy(node->Clone(false));
        EXPECT_EQ(copy->GetLayerType(), type);
        // A known type must replace the unknown one completely, with nothing of the wide value
        // left over.
        node->SetLayerType(YFCurveNode::eLayerRotation);
        EXPECT_EQ(node->GetLayerType(), YFCurveNode::eLayerRotation);
    }
}

TEST(YFCurveNodeLayers, AddLayerKeepsTheChainInOrderWithNeutralValues)
{
    NodePtr node = Channel("Lcl Scaling");
    // Layer 3 is added before layer 1, so the sorted chain shows that a layer is placed by its id
    // and not by the order of the calls.
    node->AddLayer(3);
    node->AddLayer(1);
    EXPECT_EQ(Chain(node.get()), (std::vector<int>{0, 1, 3}));
    node->AddLayer(2);
    EXPECT_EQ(Chain(node.get()), (std::vector<int>{0, 1, 2, 3}));
    YFCurveNode* two = node->FindLayer(2);
    ASSERT_NE(two, nullptr);
    for (int i = 0; i < 3; ++i) {
        YFCurve* curve = two->GetChild(i)->GetFCurve();
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->KeyGetCount(), 0);
        EXPECT_FLOAT_EQ(curve->GetValue(), 1.0f);
        // The components are paired with the base as well: each child's top is the base's child at
        // the same index, not the base node.
        EXPECT_EQ(two->GetChild(i)->GetLayerTop(), node->GetChild(i));
    }
    EXPECT_EQ(two->GetLayerTop(), node.get());
    // Ids 0 and 2 are already in the chain, so these calls must not add a duplicate.
    node->AddLayer(0);
    node->AddLayer(2);
    EXPECT_EQ(Chain(node.get()), (std::vector<int>{0, 1, 2, 3}));
}

TEST(YFCurveNodeLayers, AddLayerOfZeroOnBaseDoesNothing)
{
    NodePtr node = Channel("Lcl Translation");
    node->AddLayer(0);
    EXPECT_EQ(node->GetLayer(), nullptr);
}

TEST(YFCurveNodeLayers, NeutralValuesByType)
{
    NodePtr rotation = Channel("Lcl Rotation");
    rotation->SetLayerType(4);
    YFCurveNode* layer = rotation->CreateLayerBelow(1, true);
    // With W present the neutral rotation is the identity quaternion: zero for X, Y and Z, one for
    // W.
    const float expected[4] = {0, 0, 0, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(layer->GetChild(i)->GetFCurve()->GetValue(), expected[i]);
    // A node without components carries its curve itself; the layer made below it gets its own
    // curve, with a neutral value of 0 and the colour of the curve above.
    NodePtr leaf(YFCurveNode::Create("v", nullptr, 1));
    leaf->SetFCurve(YFCurve::Create(), false);
    const float color[3] = {0.1f, 0.2f, 0.3f};
    leaf->SetFCurveColor(color);
    YFCurveNode* below = leaf->CreateLayerBelow(4, true);
    EXPECT_FLOAT_EQ(below->GetFCurve()->GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(below->GetFCurve()->GetColor()[2], 0.3f);
}

TEST(YFCurveNodeLayers, FindLayerStopsAtLargerIds)
{
    NodePtr node = Channel("Lcl Translation");
    node->AddLayer(1);
    node->AddLayer(3);
    // The chain is 0, 1, 3: the search for 2 meets 3 and can stop, since ids only grow along the
    // links.
    EXPECT_EQ(node->FindLayer(2), nullptr);
    EXPECT_EQ(node->FindLayer(3)->GetLayerId(), 3);
    EXPECT_EQ(node->FindLayer(0), node.get());
    EXPECT_EQ(node->FindLayerAbove(0), nullptr);
    // The layer above is the last one with a smaller id, whether or not the id asked for exists: 2
    // gives layer 1, and 9 gives layer 3.
    EXPECT_EQ(node->FindLayerAbove(2), node->FindLayer(1));
    EXPECT_EQ(node->FindLayerAbove(9), node->FindLayer(3));
    // Starts at a value no layer here has, so the check below proves that the call wrote it.
    int effective = -1;
    EXPECT_EQ(node->FindEffectiveLayer(3, &effective), node->FindLayer(3));
    EXPECT_EQ(effective, 3);
    // The flag decides what happens to a missing id: false answers null, true makes the layer.
    EXPECT_EQ(node->GetLayerById(5, false), nullptr);
    YFCurveNode* five = node->GetLayerById(5, true);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->GetLayerId(), 5);
}

TEST(YFCurveNodeLayers, DisabledLayersAddressTheBase)
{
    NodePtr node = Channel("Lcl Translation");
    node->EnableLayers(false);
    EXPECT_EQ(node->GetEffectiveLayerId(5), 0);
    EXPECT_EQ(node->CreateLayerBelow(1, true), nullptr);
    node->AddLayer(1);
    EXPECT_EQ(node->GetLayer(), nullptr);
    // Every id asked for here resolves to 0 while layers are off, so even a request to create
    // layer 7 returns the base.
    EXPECT_EQ(node->GetLayerById(7, true), node.get());
}

TEST(YFCurveNodeLayers, DetachLayerUnlinksIt)
{
    NodePtr node = Channel("Lcl Translation");
    node->AddLayer(1);
    node->AddLayer(2);
    // With false the detached layer is handed to the caller, who must own it. Its own link is cut,
    // so it does not take layer 2 along, but it still names the node as its top.
    NodePtr one(node->DetachLayer(1, false));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetLayerId(), 1);
    EXPECT_EQ(one->GetLayer(), nullptr);
    EXPECT_EQ(one->GetLayerTop(), node.get());
    EXPECT_EQ(Chain(node.get()), (std::vector<int>{0, 2}));
    EXPECT_EQ(node->DetachLayer(1, false), nullptr);
    // With true the layer leaves the chain too, but null comes back and there is nothing to own.
    EXPECT_EQ(node->DetachLayer(2, true), nullptr);
    EXPECT_EQ(Chain(node.get()), (std::vector<int>{0}));
}

TEST(YFCurveNodeLayers, LayerChangesNotifyTheTop)
{
    // Declared before the node so that it outlives it, as the callback writes into it.
    std::vector<uint32_t> bits;
    NodePtr node = Channel("Lcl Translation");
    node->AddChangeCallback(Callback, &bits);
    node->AddLayer(1);
    ASSERT_FALSE(bits.empty());
    EXPECT_TRUE(bits.back() & YFCurveNode::eChangeLayers);
    node->RemoveChangeCallback(Callback, &bits);
}

TEST(YFCurveNodeLayers, CopyLayersFromMatchesTheSourceIds)
{
    NodePtr source = Channel("Lcl Translation");
    source->AddLayer(2);
    source->FindLayer(2)->GetChild(0)->GetFCurve()->KeyAppend(YTime(0), 7.0f);
    NodePtr target = Channel("Lcl Translation");
    target->AddLayer(1);
    target->AddLayer(3);
    target->CopyLayersFrom(source.get(), false);
    // Layers 1 and 3 have no match in the source and go, while the missing layer 2 is made: {0, 1,
    // 3} becomes {0, 2}.
    EXPECT_EQ(Chain(target.get()), (std::vector<int>{0, 2}));
    YFCurve* copied = target->FindLayer(2)->GetChild(0)->GetFCurve();
    ASSERT_EQ(copied->KeyGetCount(), 1);
    EXPECT_FLOAT_EQ(copied->KeyGetValue(0), 7.0f);
    // A source without layers removes the chain.
    NodePtr plain = Channel("Lcl Translation");
    target->CopyLayersFrom(plain.get(), false);
    EXPECT_EQ(Chain(target.get()), (std::vector<int>{0}));
}

TEST(YFCurveNodeLayers, CopyFromMovesOrCopiesCurves)
{
    NodePtr source(YFCurveNode::Create("v", nullptr, 1));
    YFCurve* curve = YFCurve::Create();
    curve->KeyAppend(YTime(0), 2.0f);
    source->SetFCurve(curve, false);
    source->AddLayer(1);

    NodePtr copy(YFCurveNode::Create("v", nullptr, 1));
    // The copy has to be tested before the move, which takes the curve out of the source.
    copy->CopyFrom(source.get(), false);
    ASSERT_NE(copy->GetFCurve(), nullptr);
    EXPECT_NE(copy->GetFCurve(), curve);
    EXPECT_EQ(copy->GetFCurve()->KeyGetCount(), 1);
    EXPECT_EQ(Chain(copy.get()), (std::vector<int>{0, 1}));

    NodePtr moved(YFCurveNode::Create("v", nullptr, 1));
    moved->CopyFrom(source.get(), true);
    // The very same curve object changes hands, so the source is left without one.
    EXPECT_EQ(moved->GetFCurve(), curve);
    EXPECT_EQ(source->GetFCurve(), nullptr);
}

TEST(YFCurveNodeLayers, GetLayerFromFillsTheLayer)
{
    NodePtr node = Channel("Lcl Translation");
    NodePtr source = Channel("Lcl Translation");
    source->GetChild(1)->GetFCurve()->KeyAppend(YTime(0), 4.0f);
    // The node has no layer 2 yet: the call makes it, then fills its curves from the source's
    // components.
    YFCurveNode* layer = node->GetLayerFrom(2, source.get());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetLayerId(), 2);
    EXPECT_EQ(layer->GetChild(1)->GetFCurve()->KeyGetCount(), 1);
}

TEST(YFCurveNodeLayers, CopyTreeWithLayersCopiesSpanAndChain)
{
    NodePtr top(YFCurveNode::Create("top", nullptr));
    NodePtr channel = Channel("Lcl Translation");
    YFCurve* x = channel->GetChild(0)->GetFCurve();
    for (int i = 0; i < 5; ++i)
        x->KeyAppend(YTime(int64_t(i) * YTime::kTicksPerSecond), float(i));
    channel->AddLayer(1);
    channel->FindLayer(1)->GetChild(0)->GetFCurve()->KeyAppend(YTime(0), 9.0f);
    // The top node takes ownership here and `channel` is null from now on, so the tree is reached
    // through `top`.
    top->AddChild(channel.release());
    // Over all time the curves come with their keys; a bounded span gives
    // curves with the no-key value only (the curve's clone rule).
    NodePtr copy(top->CopyTreeWithLayers(YTime(YTime::kMinusInfinite), YTime(YTime::kInfinite)));
    YFCurveNode* copied = copy->GetChild(0);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetChild(0)->GetFCurve()->KeyGetCount(), 5);
    NodePtr span(top->CopyTreeWithLayers(YTime(YTime::kTicksPerSecond), YTime(3 * YTime::kTicksPerSecond)));
    // Keys 1, 2 and 3 lie within the span of 1 to 3 seconds, yet none is copied.
    EXPECT_EQ(span->GetChild(0)->GetChild(0)->GetFCurve()->KeyGetCount(), 0);
    EXPECT_EQ(Chain(copied), (std::vector<int>{0, 1}));
    EXPECT_EQ(copied->FindLayer(1)->GetChild(0)->GetFCurve()->KeyGetCount(), 1);
}

TEST(YFCurveNodeLayers, RotationOrderAndQuaternionInterpolationReachTheChain)
{
    NodePtr node = Channel("Lcl Rotation");
    node->AddLayer(1);
    node->AddLayer(2);
    // Set on the base once the layers exist, so the loop below shows that the call passes the
    // setting down the chain.
    node->SetRotationOrder(6);
    node->SetQuaternionInterpolation(true);
    for (YFCurveNode* n = node.get(); n; n = n->GetLayer()) {
        EXPECT_EQ(n->GetRotationOrder(), 6);
        EXPECT_TRUE(n->GetQuaternionInterpolation());
    }
    // The layer copy takes them over.
    NodePtr copy(YFCurveNode::CreateLayerCopy(node.get()));
    EXPECT_EQ(copy->GetRotationOrder(), 6);
    EXPECT_EQ(copy->GetLayerType(), 2);
}

} // namespace
