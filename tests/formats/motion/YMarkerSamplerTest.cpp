// The sampler every marker-style writer measures its nodes with: which
// node it measures from, which nodes it takes, and the start node's own
// position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "formats/motion/YMarkerSampler.h"
#include "formats/motion/YMoxWriterMov.h"
#include "kernel/YVector.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/node/YMoxNode.h"

namespace {

class MarkerSamplerTest : public ::testing::Test {
protected:
    void SetUp() override { scene = manager.CreateScene(); }
    YMoxNode* Add(YMoxNode* parent, const char* name, bool selected, const YVector4& translation = YVector4())
    {
        YMoxNode* node = manager.CreateNode(name);
        EXPECT_TRUE(node && parent->AddChild(node));
        node->SetSelected(selected);
        node->SetLclTranslation(translation);
        return node;
    }
    std::vector<std::string> Names(const YMarkerSampler& sampler)
    {
        std::vector<std::string> names;
        for (const YString& name : sampler.GetMarkerNames())
            names.push_back(name.Buffer());
        return names;
    }
    YMoxNode* Root() { return scene->GetRootNode(); }

    YMoxObjectManager manager;
    YMoxScene* scene = nullptr;
    YMoxWriterMov writer{&manager};
};

TEST_F(MarkerSamplerTest, TakesSelectedNodesWithoutOpticalDepthFirst)
{
    // The unselected A is passed over but its children are visited; the
    // optical parent C is never taken.
    YMoxNode* a = Add(Root(), "Actor:A", false);
    Add(a, "Actor:B", true);
    YMoxNode* c = Add(a, "C:optical", true);
    static_cast<void>(c->SetNodeAttribute(manager.CreateOptical()));
    Add(c, "E", true);
    Add(Root(), "D", true);
    YMarkerSampler sampler;
    ASSERT_TRUE(sampler.Begin(writer, scene, true, YMarkerSampler::EPivots::eKeep));
    EXPECT_EQ(sampler.GetStartNode(), Root());
    EXPECT_EQ(Names(sampler), (std::vector<std::string>{"B", "E", "D"}));
}

TEST_F(MarkerSamplerTest, MeasuresFromTheSelectedChainNodeOrTheRoot)
{
    // Actor, the root's only child, is selected: positions below it are
    // measured from it; Actor itself from its parent.
    YMoxNode* actor = Add(Root(), "Actor", true, YVector4(100, 0, 0));
    Add(actor, "Actor:Head", true, YVector4(0, 10, 0));
    YMarkerSampler sampler;
    ASSERT_TRUE(sampler.Begin(writer, scene, false, YMarkerSampler::EPivots::eKeep));
    EXPECT_EQ(sampler.GetStartNode(), actor);
    ASSERT_EQ(Names(sampler), (std::vector<std::string>{"Actor", "Head"}));
    sampler.Sample(YTime(0));
    EXPECT_DOUBLE_EQ(sampler.GetMatrix(0).GetT().x, 100.0);
    EXPECT_DOUBLE_EQ(sampler.GetMatrix(1).GetT().x, 0.0);
    EXPECT_DOUBLE_EQ(sampler.GetMatrix(1).GetT().y, 10.0);

    // Measured from the root, Head carries Actor's offset.
    YMarkerSampler global;
    ASSERT_TRUE(global.Begin(writer, scene, true, YMarkerSampler::EPivots::eKeep));
    EXPECT_EQ(global.GetStartNode(), Root());
    global.Sample(YTime(0));
    EXPECT_DOUBLE_EQ(global.GetMatrix(1).GetT().x, 100.0);
}

TEST_F(MarkerSamplerTest, ASingleSelectedMarkerKeepsItsMotion)
{
    // The marker is the chain node it is measured from: it is placed by its
    // own channels, not at the origin.
    YMoxNode* marker = Add(Root(), "Marker", true);
    // A take of its own: the default take holds no keys.
    ASSERT_TRUE(scene->CreateTake("Take") && scene->SetCurrentTake("Take"));
    YFCurve* x = marker->GetCurrentTakeNode()->GetTranslationX();
    ASSERT_NE(x, nullptr);
    x->KeyAppend(YTime(0), 5.0f);
    x->KeyAppend(YTime(YTime::kTicksPerSecond), 25.0f);
    YMarkerSampler sampler;
    ASSERT_TRUE(sampler.Begin(writer, scene, false, YMarkerSampler::EPivots::eKeep));
    ASSERT_EQ(sampler.GetStartNode(), marker);
    ASSERT_EQ(sampler.GetNodeCount(), 1);
    sampler.Sample(YTime(0));
    EXPECT_NEAR(sampler.GetMatrix(0).GetT().x, 5.0, 1e-5);
    sampler.Sample(YTime(YTime::kTicksPerSecond));
    EXPECT_NEAR(sampler.GetMatrix(0).GetT().x, 25.0, 1e-5);
}

TEST_F(MarkerSamplerTest, BakesTheStartNodesPivotsOnlyWhenAsked)
{
    YMoxNode* actor = Add(Root(), "Actor", true);
    actor->SetRotationPivot(0, YVector4(1, 2, 3));
    YMarkerSampler keep;
    ASSERT_TRUE(keep.Begin(writer, scene, false, YMarkerSampler::EPivots::eKeep));
    EXPECT_DOUBLE_EQ(actor->GetRotationPivot(0).y, 2.0);
    YMarkerSampler bake;
    ASSERT_TRUE(bake.Begin(writer, scene, false, YMarkerSampler::EPivots::eBake));
    EXPECT_DOUBLE_EQ(actor->GetRotationPivot(0).y, 0.0);
}

TEST_F(MarkerSamplerTest, RefusesAMissingScene)
{
    YMarkerSampler sampler;
    EXPECT_FALSE(sampler.Begin(writer, nullptr, true, YMarkerSampler::EPivots::eKeep));
    EXPECT_EQ(sampler.GetNodeCount(), 0);
}

} // namespace
