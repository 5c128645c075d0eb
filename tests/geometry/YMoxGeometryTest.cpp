// Geometry: clusters and shapes held by one geometry at a time, shape
// channels kept in step with the owner node's take nodes, the older layout's
// names both ways and the merge of old-named channels, the pivot baked into
// points and normals, copies, clusters and shapes the manager deletes while
// held, and a manager tearing it all down.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "geometry/YMoxCluster.h"
#include "geometry/YMoxGeometry.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxShape.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YMoxVideo.h"
#include "object/YDataType.h"
#include "object/YProperty.h"
#include "scene/YMoxObjectFactories.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

// A geometry of a chosen attribute type (mesh or nurb), nothing of its own.
class Surface : public YMoxGeometry {
public:
    // Left out, the type is nurb. It matters to the older layout's tests: a nurb's shapes are
    // renumbered there ("Smile" turns into "Shape 01"), while a mesh's shapes keep their own
    // names.
    Surface(YMoxObjectManager* manager, int type = eMoxAttributeNurb) : YMoxGeometry(manager), mType(type) {}
    int GetAttributeType() const override { return mType; }

private:
    int mType;
};

// The channel of the name under the take's root, or null.
YFCurveNode* Channel(YMoxTakeNode* take, const char* name)
{
    // A name that is not there goes through GetChild as the not-found index, which is expected to
    // give null. Many checks below rely on that to show that a channel is gone.
    YFCurveNode* root = take->GetCurveNode();
    return root->GetChild(root->FindChildByName(name));
}

// Names of the take root's children, space separated.
std::string ChannelNames(YMoxTakeNode* take)
{
    // The space goes in front of each name but the first, so the string has no blank at either end
    // and its tail can be compared as it stands.
    std::string names;
    YFCurveNode* root = take->GetCurveNode();
    for (int i = 0; i < root->GetChildCount(); ++i)
        names += std::string(names.empty() ? "" : " ") + root->GetChild(i)->GetName();
    return names;
}

// Detaches the node's attribute when it goes out of scope, before a
// geometry declared ahead of it is destroyed, also when an assertion ends
// the test early.
struct Detach {
    // Borrowed, not owned: the node has to outlive the guard. A guard on a node that a test
    // destroys would call into a dead object.
    YMoxNode* node;
    // The returned attribute is dropped, since the geometry belongs to the test. Detaching a node
    // that holds nothing has to be harmless, because TearDown detaches the fixture's node once
    // more after a guard has done so.
    ~Detach() { (void)node->SetNodeAttribute(nullptr); }
};

// Holds one manager, one node with two takes and one nurb geometry that the tests attach to the
// node as they need. The node belongs to the manager, while the geometry is a plain member and
// must be off the node before it is destroyed.
class YMoxGeometryTest : public ::testing::Test {
protected:
    // A new node already has its default take at index 0, so adding "Take 001" at index 1 makes
    // two. Tests that loop over both takes show that a change reaches more than the default one.
    void SetUp() override
    {
        node = manager.CreateNode("Face");
        // A fatal failure here makes gtest skip the test body, but TearDown still runs, which is
        // why that one checks the node for null.
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->AddTakeNode("Take 001"), nullptr);
        ASSERT_EQ(node->GetTakeNodeCount(), 2);
    }
    void TearDown() override
    {
        // Runs after the locals of the test body are gone. A test that attaches a geometry of its
        // own therefore needs a Detach guard or an explicit detach; this call comes too late for
        // it.
        if (node)
            (void)node->SetNodeAttribute(nullptr);
    }
    // Makes a shape owned by the manager, with the given number of control points. It checks with
    // EXPECT because gtest's ASSERT macros return without a value and so cannot be used in a
    // function that returns one.
    YMoxShape* NewShape(int points = 0)
    {
        YMoxShape* shape = manager.CreateShape();
        EXPECT_NE(shape, nullptr);
        if (shape) {
            EXPECT_TRUE(shape->InitControlPoints(points));
        }
        return shape;
    }
    YMoxTakeNode* Take(int index) { return node->GetTakeNode(index); }
    // Shapes "Smile" and "Frown" added to the geometry attached to the node.
    void AttachWithTwoShapes(YMoxGeometry& geometry)
    {
        // SetNodeAttribute returns the attribute it replaces, so null shows that the node was
        // free. A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_EQ(node->SetNodeAttribute(&geometry), nullptr);
        ASSERT_EQ(geometry.AddShape(NewShape(), "Smile"), 0);
        ASSERT_EQ(geometry.AddShape(NewShape(), "Frown"), 1);
    }

    // Declared first, so destroyed last: nurb, built with a pointer to this manager, is gone
    // before it.
    YMoxObjectManager manager;
    YMoxNode* node = nullptr;
    Surface nurb{&manager};
};

// Walks one pair of shapes through the whole life of their channels: made on adding, copied into a
// new take, dropped with a take, dropped and remade with the node, and dropped with the shapes.
TEST_F(YMoxGeometryTest, ShapesMakeChannelsAndPropertiesInEveryTake)
{
    AttachWithTwoShapes(nurb);
    for (int t = 0; t < 2; ++t) {
        const std::string names = ChannelNames(Take(t));
        // The root may hold other channels ahead of the shapes', so the tail from the last "Smile"
        // is compared. Were that name missing, rfind would give npos and substr would throw, which
        // fails the test as well.
        EXPECT_EQ(names.substr(names.rfind("Smile")), "Smile Frown") << names;
        // The colour follows the shape's index in the palette: index 0 is red and index 1 is
        // green.
        const float* red = nurb.GetShapeChannel(Take(t), 0)->GetColor();
        const float* green = nurb.GetShapeChannel(Take(t), 1)->GetColor();
        EXPECT_EQ((std::vector<float>{red[0], red[1], red[2]}), (std::vector<float>{1, 0, 0}));
        EXPECT_EQ((std::vector<float>{green[0], green[1], green[2]}), (std::vector<float>{0, 1, 0}));
    }
    for (const char* name : {"Smile", "Frown"}) {
        YProperty* property = node->GetNodeProperties()->FindProperty(name);
        ASSERT_NE(property, nullptr) << name;
        EXPECT_EQ(property->GetDataType(), YDataType::Find("Shape"));
        EXPECT_TRUE(property->IsAnimatable());
        // Animated although no key was set: having a channel in the takes is enough.
        EXPECT_TRUE(property->IsAnimated());
        EXPECT_EQ(property->GetDouble(), 0.0);
    }
    EXPECT_STREQ(nurb.GetShapeName(1), "Frown");

    // The default take's value; a take added later copies the default take.
    nurb.SetDefaultShapeChannelValue(1, 0.25);
    // 0.25 is exact in binary, so it survives the trip from double to the curve's float and back,
    // and plain equality works here and for the copied take below.
    EXPECT_EQ(nurb.GetDefaultShapeChannelValue(1), 0.25);
    YMoxTakeNode* added = node->AddTakeNode("Take 002");
    ASSERT_NE(added, nullptr);
    ASSERT_NE(nurb.GetShapeChannel(added, 1), nullptr);
    EXPECT_EQ(nurb.GetShapeChannel(added, 1)->GetValue(), 0.25f);

    // A take's removal hook deletes that take's shape channels only.
    nurb.TakeNodeRemoved(Take(1));
    // The hook is called by hand, so Take 001 itself is still there and can be asked for its
    // channels. Node and geometry still count two takes once "Take 002" is removed.
    EXPECT_EQ(nurb.GetShapeChannelNode(Take(1), 0), nullptr);
    EXPECT_NE(nurb.GetShapeChannelNode(Take(0), 0), nullptr);
    EXPECT_NE(nurb.GetShapeChannelNode(added, 0), nullptr);
    ASSERT_TRUE(node->RemoveTakeNodeByName("Take 002"));
    EXPECT_EQ(node->GetTakeNodeCount(), 2);
    EXPECT_NE(nurb.GetShapeChannelNode(Take(0), 1), nullptr);

    // Detaching removes every channel, attaching again makes them anew;
    // the properties stay.
    ASSERT_EQ(node->SetNodeAttribute(nullptr), &nurb);
    // The values go with the channels: shape 1 was set to 0.25 above, yet its default value now
    // reads 0, the answer when there is no channel to read.
    EXPECT_EQ(nurb.GetShapeChannelNode(Take(0), 0), nullptr);
    EXPECT_EQ(nurb.GetDefaultShapeChannelValue(1), 0.0);
    EXPECT_NE(node->GetNodeProperties()->FindProperty("Smile"), nullptr);
    ASSERT_EQ(node->SetNodeAttribute(&nurb), nullptr);
    EXPECT_NE(nurb.GetShapeChannelNode(Take(1), 1), nullptr);

    // Removing every shape takes the channels away, not the shapes' lives.
    YMoxShape* smile = nurb.GetShape(0);
    nurb.RemoveAllShapes();
    EXPECT_EQ(nurb.GetShapeCount(), 0);
    EXPECT_EQ(Channel(Take(0), "Smile"), nullptr);
    EXPECT_EQ(nurb.AddShape(smile, "Smile"), 0);
}

// Turns each of three switches off and on in turn, namely shape in geometry, geometry on node and
// node under the root. The material counts as used while all three are on.
TEST_F(YMoxGeometryTest, ShapesLayersJoinTheSceneOfTheOwnerNode)
{
    YMoxSceneRegistry registry(&manager);
    ASSERT_TRUE(registry.GetRootNode()->AddChild(node));
    YMoxMaterial* material = manager.CreateMaterial("Skin");
    YMoxShape* shape = NewShape();
    // Added before the shape has a holder, so the uses counted later come from the shape joining
    // the scene, not from an edit of its layers.
    ASSERT_EQ(shape->AddMaterial(material, 0), 0);
    const auto uses = [&] { return registry.GetUseCount(material); };

    ASSERT_EQ(node->SetNodeAttribute(&nurb), nullptr);
    ASSERT_EQ(nurb.AddShape(shape, "Smile"), 0);
    EXPECT_EQ(uses(), 1);
    nurb.RemoveAllShapes();
    EXPECT_EQ(uses(), 0);
    ASSERT_EQ(nurb.AddShape(shape, "Smile"), 0);
    EXPECT_EQ(uses(), 1);
    ASSERT_EQ(node->SetNodeAttribute(nullptr), &nurb);
    EXPECT_EQ(uses(), 0);
    ASSERT_EQ(node->SetNodeAttribute(&nurb), nullptr);
    EXPECT_EQ(uses(), 1);
    // The shapes' uses leave and join with the node.
    ASSERT_EQ(registry.GetRootNode()->RemoveChild(node), node);
    EXPECT_EQ(uses(), 0);
    ASSERT_TRUE(registry.GetRootNode()->AddChild(node));
    EXPECT_EQ(uses(), 1);
    ASSERT_EQ(node->SetNodeAttribute(nullptr), &nurb);
    EXPECT_EQ(uses(), 0);
}

// The uses of a geometry's layer materials follow its node: layers edited,
// the geometry set or taken away, or the node destroyed while the node is
// attached count in the registry it is in, and leaving takes out what is
// counted. "Other", attached throughout, uses Red too, so that a use taken
// out twice shows. Steps act on the node "Face"; after each, the uses of
// Red and Blue.
TEST_F(YMoxGeometryTest, LayerUsesFollowTheNodesRegistry)
{
    // UnderRoot brings the node in as a child of the registry's root, while Alone puts it in the
    // registry with no parent. Destroy and DestroyTree differ in the flag passed to DestroyNode,
    // which is true for the latter.
    enum class Op { UnderRoot, OffRoot, Alone, SetGeometry, TakeGeometry, AddBlue, ClearLayers, Destroy, DestroyTree };
    struct Step {
        Op op;
        // Expected totals after the step, with the one use by "Other" included: 1 means that Face
        // adds nothing, 2 that its Red is counted, and 0 would mean that a use was taken out
        // twice.
        int red;
        int blue;
    };
    struct Sequence {
        const char* name;
        std::vector<Step> steps;
    };
    // In the first sequence, setting the geometry on an unattached node leaves Red at 1, going
    // under the root makes it 2, adding Blue counts at once, and leaving takes both out again,
    // giving 1 and 0.
    const Sequence sequences[] = {
        {"LayerEditedWhileAttached",
         {{Op::SetGeometry, 1, 0}, {Op::UnderRoot, 2, 0}, {Op::AddBlue, 2, 1}, {Op::OffRoot, 1, 0}}},
        {"GeometrySetWhileAttached",
         {{Op::UnderRoot, 1, 0}, {Op::SetGeometry, 2, 0}, {Op::OffRoot, 1, 0}, {Op::TakeGeometry, 1, 0},
          {Op::SetGeometry, 1, 0}, {Op::UnderRoot, 2, 0}, {Op::AddBlue, 2, 1}, {Op::OffRoot, 1, 0}}},
        {"GeometryTakenWhileAttached",
         {{Op::SetGeometry, 1, 0}, {Op::UnderRoot, 2, 0}, {Op::TakeGeometry, 1, 0}, {Op::OffRoot, 1, 0}}},
        {"DestroyedWhileAttached",
         {{Op::SetGeometry, 1, 0}, {Op::UnderRoot, 2, 0}, {Op::AddBlue, 2, 1}, {Op::DestroyTree, 1, 0}}},
        {"DestroyedWhileAttachedOnItsOwn",
         {{Op::SetGeometry, 1, 0}, {Op::Alone, 2, 0}, {Op::AddBlue, 2, 1}, {Op::Destroy, 1, 0}}},
        {"LayersClearedWhileAttached",
         {{Op::SetGeometry, 1, 0}, {Op::UnderRoot, 2, 0}, {Op::ClearLayers, 1, 0}, {Op::OffRoot, 1, 0}}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // A new manager and registry for each sequence, so counts start from zero and a failure in
        // one sequence cannot shift the numbers of the next.
        YMoxObjectManager maker;
        YMoxSceneRegistry registry(&maker);
        YMoxMaterial* red = maker.CreateMaterial("Red");
        YMoxMaterial* blue = maker.CreateMaterial("Blue");
        Surface mesh(&maker, eMoxAttributeMesh);
        Surface otherMesh(&maker, eMoxAttributeMesh);
        // Red is already at index 0 of the layer when the steps begin, which is why AddBlue
        // expects index 1.
        ASSERT_EQ(mesh.AddMaterial(red, 0), 0);
        ASSERT_EQ(otherMesh.AddMaterial(red, 0), 0);
        YMoxNode* other = maker.CreateNode("Other");
        YMoxNode* face = maker.CreateNode("Face");
        // Declared after otherMesh, so on leaving the pass the guard runs first and the node lets
        // go of the mesh before the mesh is destroyed.
        const Detach keepOther{other};
        ASSERT_EQ(other->SetNodeAttribute(&otherMesh), nullptr);
        ASSERT_TRUE(registry.GetRootNode()->AddChild(other));
        for (size_t i = 0; i < sequence.steps.size(); ++i) {
            const Step& step = sequence.steps[i];
            switch (step.op) {
            case Op::UnderRoot:
                ASSERT_TRUE(registry.GetRootNode()->AddChild(face));
                break;
            case Op::OffRoot:
                ASSERT_EQ(registry.GetRootNode()->RemoveChild(face), face);
                break;
            case Op::Alone:
                // Joining without a parent takes another way in than AddChild, and the geometry's
                // uses have to follow it just the same.
                ASSERT_TRUE(face->SetSceneRegistry(&registry, false));
                break;
            case Op::SetGeometry:
                ASSERT_EQ(face->SetNodeAttribute(&mesh), nullptr);
                break;
            case Op::TakeGeometry:
                ASSERT_EQ(face->SetNodeAttribute(nullptr), &mesh);
                break;
            case Op::AddBlue:
                ASSERT_EQ(mesh.AddMaterial(blue, 0), 1);
                break;
            case Op::ClearLayers:
                mesh.ClearLayers();
                break;
            case Op::Destroy:
            case Op::DestroyTree:
                (void)maker.DestroyNode(face, step.op == Op::DestroyTree);
                // The pointer is dead now. Null keeps the clean-up after the loop from calling
                // into the destroyed node.
                face = nullptr;
                break;
            }
            EXPECT_EQ(registry.GetUseCount(red), step.red) << "step " << i + 1;
            EXPECT_EQ(registry.GetUseCount(blue), step.blue) << "step " << i + 1;
        }
        // A Face that is still alive holds mesh, a local that is destroyed at the end of this
        // pass, before its manager; it has to be detached first.
        if (face)
            (void)face->SetNodeAttribute(nullptr);
    }
}

// The clip feeding a texture of an attached node's layers counts as the
// node's own uses do, whether the texture came with the node, was added
// while it was attached, or came and went with the geometry: "Other",
// attached at first, feeds its texture from the same clip, so that a use
// taken out twice shows. A second clip bearing the clip's name is refused
// while the clip is listed, and never uncounted, also once "Third" has it
// listed. Steps act on the node "Face" unless named; after each, the uses
// of the clip and of its namesake.
TEST_F(YMoxGeometryTest, ClipUsesFollowTheNodesRegistry)
{
    // UnderRoot, OffRoot and the geometry and layer steps act on "Face"; the last four move
    // "Other" and "Third" in and out of the registry.
    enum class Op {
        UnderRoot, OffRoot, SetGeometry, TakeGeometry, AddFed, AddRefused, ClearLayers,
        OtherOn, OtherOff, ThirdOn, ThirdOff
    };
    struct Step {
        Op op;
        // Expected totals over all three nodes. "Other" gives the clip its first use, so 2 means
        // that Face's texture counts too.
        int clip;
        int namesake;
    };
    // In the first refused round the namesake stays at 0 because "Clip" is taken. OtherOff frees
    // the name, ThirdOn lists the namesake at 1, and clearing Face's layers must leave it at 1:
    // the use Face was refused is not Face's to take out.
    const Step steps[] = {
        {Op::UnderRoot, 1, 0},   {Op::SetGeometry, 1, 0}, {Op::AddFed, 2, 0},      {Op::OffRoot, 1, 0},
        {Op::UnderRoot, 2, 0},   {Op::TakeGeometry, 1, 0}, {Op::SetGeometry, 2, 0}, {Op::ClearLayers, 1, 0},
        // Refused, then taken out of the layers while Third lists the namesake.
        {Op::AddRefused, 1, 0},  {Op::OtherOff, 0, 0},    {Op::ThirdOn, 0, 1},     {Op::ClearLayers, 0, 1},
        {Op::ThirdOff, 0, 0},    {Op::OtherOn, 1, 0},
        // Refused, then taken out by leaving while Third lists the namesake.
        {Op::AddRefused, 1, 0},  {Op::OtherOff, 0, 0},    {Op::ThirdOn, 0, 1},     {Op::OffRoot, 0, 1},
    };
    YMoxSceneRegistry registry(&manager);
    YMoxVideo* clip = manager.CreateVideo("Clip");
    // The manager allows two videos of one name; it is the registry that takes a single one of
    // them at a time.
    YMoxVideo* namesake = manager.CreateVideo("Clip");
    YMoxTexture* fed = manager.CreateTexture("Fed");
    YMoxTexture* otherFed = manager.CreateTexture("OtherFed");
    YMoxTexture* refused = manager.CreateTexture("Refused");
    // A clip feeds a texture through this connection between their properties. The textures are
    // connected before they are added to a mesh, so the clip can be found as soon as the layer
    // counts.
    ASSERT_TRUE(fed->GetTextureProperties()->ConnectSrc(clip->GetVideoProperties()));
    ASSERT_TRUE(otherFed->GetTextureProperties()->ConnectSrc(clip->GetVideoProperties()));
    ASSERT_TRUE(refused->GetTextureProperties()->ConnectSrc(namesake->GetVideoProperties()));
    Surface mesh(&manager, eMoxAttributeMesh);
    Surface otherMesh(&manager, eMoxAttributeMesh);
    Surface thirdMesh(&manager, eMoxAttributeMesh);
    ASSERT_EQ(otherMesh.AddTexture(otherFed, 0), 0);
    ASSERT_EQ(thirdMesh.AddTexture(refused, 0), 0);
    YMoxNode* other = manager.CreateNode("Other");
    YMoxNode* third = manager.CreateNode("Third");
    const Detach keepOther{other};
    const Detach keepThird{third};
    // mesh is a local and goes before TearDown detaches the fixture's node, so the node needs a
    // guard of its own here. All three guards stand after the three meshes and so run ahead of
    // their destructors.
    const Detach keepFace{node};
    ASSERT_EQ(other->SetNodeAttribute(&otherMesh), nullptr);
    ASSERT_EQ(third->SetNodeAttribute(&thirdMesh), nullptr);
    // "Other" joins before the steps start, which is why the first step, with Face still bare,
    // expects one use of the clip.
    ASSERT_TRUE(registry.GetRootNode()->AddChild(other));
    YMoxNode* root = registry.GetRootNode();
    for (size_t i = 0; i < std::size(steps); ++i) {
        switch (steps[i].op) {
        case Op::UnderRoot:
            ASSERT_TRUE(root->AddChild(node));
            break;
        case Op::OffRoot:
            ASSERT_EQ(root->RemoveChild(node), node);
            break;
        case Op::SetGeometry:
            ASSERT_EQ(node->SetNodeAttribute(&mesh), nullptr);
            break;
        case Op::TakeGeometry:
            ASSERT_EQ(node->SetNodeAttribute(nullptr), &mesh);
            break;
        case Op::AddFed:
            ASSERT_EQ(mesh.AddTexture(fed, 0), 0);
            break;
        case Op::AddRefused:
            // The layer accepts the texture, so the call succeeds; what is refused is the
            // registry's listing of the clip behind it. The counts below show the refusal.
            ASSERT_GE(mesh.AddTexture(refused, 0), 0);
            break;
        case Op::ClearLayers:
            mesh.ClearLayers();
            break;
        case Op::OtherOn:
            ASSERT_TRUE(root->AddChild(other));
            break;
        case Op::OtherOff:
            ASSERT_EQ(root->RemoveChild(other), other);
            break;
        case Op::ThirdOn:
            ASSERT_TRUE(root->AddChild(third));
            break;
        case Op::ThirdOff:
            ASSERT_EQ(root->RemoveChild(third), third);
            break;
        }
        EXPECT_EQ(registry.GetUseCount(clip), steps[i].clip) << "step " << i + 1;
        EXPECT_EQ(registry.GetUseCount(namesake), steps[i].namesake) << "step " << i + 1;
    }
}

// A geometry connected by hand to a registry other than its node's counts
// its textures there, and their clips in neither: the node counts clips
// only in the registry it is in. A shape's textures count without their
// clips, which the node does not gather.
TEST_F(YMoxGeometryTest, ClipsCountOnlyInTheNodesRegistry)
{
    YMoxSceneRegistry registry(&manager);
    YMoxSceneRegistry elsewhere(&manager);
    YMoxVideo* clip = manager.CreateVideo("Clip");
    YMoxTexture* fed = manager.CreateTexture("Fed");
    ASSERT_TRUE(fed->GetTextureProperties()->ConnectSrc(clip->GetVideoProperties()));
    ASSERT_EQ(nurb.AddTexture(fed, 0), 0);
    YMoxShape* shape = NewShape();
    ASSERT_EQ(shape->AddTexture(fed, 0), 0);
    ASSERT_EQ(nurb.AddShape(shape, "Smile"), 0);
    ASSERT_EQ(node->SetNodeAttribute(&nurb), nullptr);
    ASSERT_TRUE(registry.GetRootNode()->AddChild(node));
    // The texture counts twice, once for nurb's own layer and once for the shape's. The clip
    // counts once, through nurb's layer alone.
    EXPECT_EQ(registry.GetUseCount(fed), 2);
    EXPECT_EQ(registry.GetUseCount(clip), 1);
    // The node stays in registry while its geometry moves to elsewhere. One use of the texture
    // arrives there, and the clip's use in registry goes, as the geometry no longer counts where
    // its node is.
    nurb.ConnectToScene(&elsewhere);
    EXPECT_EQ(elsewhere.GetUseCount(fed), 1);
    EXPECT_EQ(elsewhere.GetUseCount(clip), 0);
    EXPECT_EQ(registry.GetUseCount(clip), 0);
    (void)nurb.DisconnectFromScene();
    EXPECT_EQ(elsewhere.GetUseCount(fed), 0);
    // Disconnecting must not bring the clip back or take out a use that is already gone.
    EXPECT_EQ(registry.GetUseCount(clip), 0);
}

// A node attached on its own below an unattached ancestor moves to the
// ancestor's registry when the ancestor joins one: its shapes' uses leave
// the first registry and count in the second.
TEST_F(YMoxGeometryTest, ShapesUsesMoveWithANodeTheAncestorTakesAlong)
{
    YMoxSceneRegistry first(&manager);
    YMoxSceneRegistry second(&manager);
    YMoxNode* top = manager.CreateNode("Top");
    YMoxMaterial* skin = manager.CreateMaterial("Skin");
    YMoxShape* shape = NewShape();
    ASSERT_EQ(shape->AddMaterial(skin, 0), 0);
    ASSERT_EQ(node->SetNodeAttribute(&nurb), nullptr);
    ASSERT_EQ(nurb.AddShape(shape, "Smile"), 0);
    // top is in no registry yet, so this links the two nodes without attaching either.
    ASSERT_TRUE(top->AddChild(node));
    ASSERT_TRUE(node->SetSceneRegistry(&first, false));
    EXPECT_EQ(first.GetUseCount(skin), 1);
    // The node is still listed in first, so it has to leave there before it counts in second. A
    // missed step would show as a use left in first or as none in second.
    ASSERT_TRUE(top->SetSceneRegistry(&second, false));
    EXPECT_EQ(node->GetSceneRegistry(), &second);
    EXPECT_EQ(first.GetUseCount(skin), 0);
    EXPECT_EQ(second.GetUseCount(skin), 1);
}

// A node taken out of its registry's list by hand forgets the registry, and
// so does its geometry: the registry may go first, and taking the geometry
// away later must not reach it.
TEST_F(YMoxGeometryTest, NodeTakenOutOfItsRegistryLeavesTheGeometryNoRegistry)
{
    // Used by both the geometry's layer and the shape's, so the count of 2 below shows that both
    // had joined before the node is taken out.
    YMoxMaterial* red = manager.CreateMaterial("Red");
    YMoxShape* shape = NewShape();
    ASSERT_EQ(shape->AddMaterial(red, 0), 0);
    ASSERT_EQ(nurb.AddMaterial(red, 0), 0);
    ASSERT_EQ(node->SetNodeAttribute(&nurb), nullptr);
    ASSERT_EQ(nurb.AddShape(shape, "Smile"), 0);
    {
        // The inner block ends the registry's life before the geometry is detached further down. A
        // pointer to it left in node, geometry or shape would then dangle.
        YMoxSceneRegistry registry(&manager);
        ASSERT_TRUE(registry.GetRootNode()->AddChild(node));
        EXPECT_EQ(registry.GetUseCount(red), 2);
        // Unlike RemoveChild on the root, this works on the registry's own list. Node, geometry
        // and shape are each asked afterwards, since each keeps an answer of its own.
        ASSERT_TRUE(registry.RemoveNode(node));
        EXPECT_EQ(node->GetSceneRegistry(), nullptr);
        EXPECT_EQ(nurb.GetSceneRegistry(), nullptr);
        EXPECT_EQ(shape->GetSceneRegistry(), nullptr);
    }
    ASSERT_EQ(node->SetNodeAttribute(nullptr), &nurb);
}

TEST_F(YMoxGeometryTest, TheShapePaletteRepeatsEveryTwentyShapes)
{
    // Compared by exact float equality, so a changed literal in the palette fails here even when
    // the colour looks the same.
    const float expected[20][3] = {
        {1, 0, 0},       {0, 1, 0},       {0, 0, 1},       {1, 1, 0},        {0, 1, 1},
        {1, 0, 1},       {0.47f, 0, 0},   {0.3f, 0.61f, 0}, {0.51f, 0.75f, 1}, {1, 0.49f, 0},
        {0.57f, 0, 1},   {1, 0.78f, 1},   {0, 0.35f, 0},   {1, 0.98f, 0.61f}, {0.65f, 0.49f, 0.31f},
        {0.8f, 0.8f, 0.8f}, {0.78f, 1, 0.61f}, {1, 0.86f, 0.73f}, {0.37f, 0, 0.37f}, {0.65f, 0.65f, 0},
    };
    for (int i = 0; i < 20; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(YMoxGeometry::kShapeChannelColors[i][c], expected[i][c]) << i << " " << c;

    ASSERT_EQ(node->SetNodeAttribute(&nurb), nullptr);
    for (int i = 0; i < 24; ++i)
        ASSERT_EQ(nurb.AddShape(NewShape(), ("S" + std::to_string(i)).c_str()), i);
    // Index 23 wraps to 23 % 20 = 3, the palette's fourth entry, which is {1, 1, 0}.
    const float* color = nurb.GetShapeChannel(Take(1), 23)->GetColor();
    EXPECT_EQ((std::vector<float>{color[0], color[1], color[2]}), (std::vector<float>{1, 1, 0}));
}

// Goes through the refusals and their error codes, checking after each that neither this geometry
// nor the one that holds the object has changed.
TEST_F(YMoxGeometryTest, RefusesShapesAndClustersItCannotHold)
{
    AttachWithTwoShapes(nurb);
    YMoxShape* held = nurb.GetShape(0);
    YMoxShape* fresh = NewShape();
    Surface other(&manager);
    YMoxShape* heldElsewhere = NewShape();
    // The name "Grin" is in use in other but free in nurb, so the refusals below come from the
    // shape having a holder and not from the name.
    ASSERT_EQ(other.AddShape(heldElsewhere, "Grin"), 0);
    struct Row {
        YMoxShape* shape;
        const char* name;
        int code;
        const char* text;
    };
    // Each row breaks one rule alone, so its code cannot come from another check. Names are
    // compared without regard to case, hence "smile" clashing with "Smile". fresh must still have
    // no holder after each refusal, or the rows after it would report the wrong error.
    const Row rows[] = {
        {nullptr, "Grin", 1, "Parameter is NULL."},
        {held, "Grin", 6, "Shape already added."},
        {heldElsewhere, "Grin", 6, "Shape already added."},
        {fresh, "", 7, "Shape name is invalid."},
        {fresh, nullptr, 7, "Shape name is invalid."},
        {fresh, "Smile", 8, "Shape name is already used."},
        {fresh, "smile", 8, "Shape name is already used."},
    };
    for (const Row& row : rows) {
        // Cleared first, or the code left by the row before could pass for this one's.
        nurb.GetError().ClearLastError();
        EXPECT_EQ(nurb.AddShape(row.shape, row.name), -1) << row.text;
        EXPECT_EQ(nurb.GetLastErrorID(), row.code) << row.text;
        EXPECT_STREQ(nurb.GetLastErrorString(), row.text);
        EXPECT_EQ(nurb.GetShapeCount(), 2);
    }
    // A refused shape leaves nothing behind on the node: neither a channel nor a property of its
    // name.
    EXPECT_EQ(Channel(Take(0), "Grin"), nullptr);
    EXPECT_EQ(node->GetNodeProperties()->FindProperty("Grin"), nullptr);
    ASSERT_EQ(other.GetShapeCount(), 1);
    EXPECT_EQ(other.GetShape(0), heldElsewhere);
    EXPECT_EQ(heldElsewhere->GetHolder(), &other);

    // Reads out of range.
    EXPECT_EQ(nurb.GetShape(5), nullptr);
    // Code 0 is an error here, the one for a parameter out of range, so an ID of 0 does not mean
    // success. The text is checked along with it.
    EXPECT_EQ(nurb.GetLastErrorID(), 0);
    EXPECT_STREQ(nurb.GetLastErrorString(), "Parameter out of range.");
    // With two shapes the valid indices are 0 and 1; these are the nearest ones outside on either
    // side.
    for (int index : {-1, 2}) {
        nurb.GetError().ClearLastError();
        EXPECT_EQ(nurb.GetShapeName(index), nullptr) << index;
        EXPECT_EQ(nurb.GetLastErrorID(), 0) << index;
    }
    nurb.GetError().ClearLastError();
    EXPECT_EQ(nurb.GetShapeChannelNode(Take(0), -1), nullptr);
    EXPECT_EQ(nurb.GetLastErrorID(), 0);
    // A null take gives code 1, whereas a bad index with a valid take gives 0 in the check above.
    EXPECT_EQ(nurb.GetShapeChannelNode(nullptr, 0), nullptr);
    EXPECT_EQ(nurb.GetLastErrorID(), 1);
    EXPECT_EQ(nurb.GetShapeChannel(Take(0), 2), nullptr);
    // The curve getter answers a bad index with its own code 9 for a missing curve, unlike
    // GetShapeChannelNode, which reports the range.
    EXPECT_EQ(nurb.GetLastErrorID(), 9);
    EXPECT_STREQ(nurb.GetLastErrorString(), "No shape curve found.");
    EXPECT_FALSE(nurb.CreateShapeChannel(Take(0), 2));
    EXPECT_FALSE(nurb.CreateShapeChannel(nullptr, 0));
    EXPECT_FALSE(nurb.RemoveShapeChannel(Take(0), -1));

    // Clusters: each held by one geometry, once.
    YMoxCluster* cluster = manager.CreateCluster();
    YMoxCluster* clusterElsewhere = manager.CreateCluster();
    ASSERT_EQ(nurb.AddCluster(cluster), 0);
    ASSERT_EQ(other.AddCluster(clusterElsewhere), 0);
    const struct ClusterRow {
        YMoxCluster* cluster;
        int code;
        const char* text;
    } clusterRows[] = {
        {nullptr, 1, "Parameter is NULL."},
        {cluster, 10, "Cluster already added."},
        {clusterElsewhere, 10, "Cluster already added."},
    };
    for (const ClusterRow& row : clusterRows) {
        nurb.GetError().ClearLastError();
        EXPECT_EQ(nurb.AddCluster(row.cluster), -1) << row.text;
        EXPECT_EQ(nurb.GetLastErrorID(), row.code) << row.text;
        EXPECT_STREQ(nurb.GetLastErrorString(), row.text);
        EXPECT_EQ(nurb.GetClusterCount(), 1);
    }
    ASSERT_EQ(other.GetClusterCount(), 1);
    EXPECT_EQ(other.GetCluster(0), clusterElsewhere);
    EXPECT_EQ(clusterElsewhere->GetHolder(), &other);
    // One cluster is held, so -1 and 1 lie just outside. RemoveCluster must refuse them without
    // touching cluster 0.
    for (int index : {-1, 1}) {
        nurb.GetError().ClearLastError();
        EXPECT_EQ(nurb.GetCluster(index), nullptr) << index;
        EXPECT_EQ(nurb.RemoveCluster(index), nullptr) << index;
        EXPECT_EQ(nurb.GetLastErrorID(), 0) << index;
    }
    // Removal hands the cluster back and does not destroy it, so the manager can still destroy it
    // below.
    EXPECT_EQ(nurb.RemoveCluster(0), cluster);
    EXPECT_EQ(nurb.GetClusterCount(), 0);
    ASSERT_TRUE(manager.DestroyCluster(cluster));
}

TEST(YMoxGeometryNames, OlderLayoutNameForms)
{
    // The number is the index plus one, padded to at least two digits: 0 gives 01 and 99 gives
    // 100.
    EXPECT_STREQ(YMoxGeometry::GetShapeChannelOldName(0).Buffer(), "Shape 01 (Shape)");
    EXPECT_STREQ(YMoxGeometry::GetShapeChannelOldName(99).Buffer(), "Shape 100 (Shape)");
    EXPECT_STREQ(YMoxGeometry::GetShapeChannelOldName(-1).Buffer(), "");
    // INT_MAX + 1 does not fit an int, so the number has to be worked out in a wider type; the
    // result is 2147483648 and not a negative number.
    EXPECT_STREQ(YMoxGeometry::GetShapeChannelOldName(INT_MAX).Buffer(), "Shape 2147483648 (Shape)");
    // Blanks at the end are trimmed first, then the suffix is added unless it is there already.
    // The suffix includes its leading space, so "Smile(Shape)" does not count as having one and
    // gets a second.
    const char* const rows[][2] = {
        {"Smile  ", "Smile (Shape)"},
        {"Smile (Shape)", "Smile (Shape)"},
        {"Smile (Shape) \t", "Smile (Shape)"},
        {"Smile(Shape)", "Smile(Shape) (Shape)"},
        {"", " (Shape)"},
    };
    for (const auto& row : rows)
        EXPECT_STREQ(YMoxGeometry::GetShapeChannelSuffixedName(row[0]).Buffer(), row[1]) << row[0];
}

// Converts both takes to the older names and back, for a nurb and a mesh, and checks that names
// and values come through unharmed.
TEST_F(YMoxGeometryTest, OlderLayoutRenamingBothWaysOverEveryTake)
{
    struct Row {
        int type;
        const char* shapeName;
        const char* channelName;
    };
    // For a nurb both the shape and its channel are renamed, to "Shape 01" and "Shape 01 (Shape)".
    // For a mesh the shape stays "Smile" and its channel gets the suffix.
    for (const Row& row : {Row{eMoxAttributeNurb, "Shape 01", "Shape 01 (Shape)"},
                           Row{eMoxAttributeMesh, "Smile", "Smile (Shape)"}}) {
        SCOPED_TRACE(row.channelName);
        Surface geometry(&manager, row.type);
        // Frees the node at the end of each pass, before geometry goes. The next pass needs that
        // too, as attaching asserts that the node was empty.
        const Detach detach{node};
        AttachWithTwoShapes(geometry);
        geometry.SetDefaultShapeChannelValue(0, 0.5);

        // The writer's pass: every take node in turn.
        geometry.ClearShapeChannelNameBackup();
        for (int t = 0; t < 2; ++t)
            geometry.ConvertShapeChannelsToVersion5(Take(t));
        // The shape has one name but a channel in each take: the second take's conversion has to
        // find its channel although the shape may have been renamed by the first.
        EXPECT_STREQ(geometry.GetShapeName(0), row.shapeName);
        for (int t = 0; t < 2; ++t) {
            EXPECT_EQ(Channel(Take(t), "Smile"), nullptr) << t;
            ASSERT_NE(Channel(Take(t), row.channelName), nullptr) << t;
        }
        // The channel is renamed with its curve, so the 0.5 set before is read under the older
        // name.
        EXPECT_EQ(Channel(Take(0), row.channelName)->GetFCurve()->GetValue(), 0.5f);

        for (int t = 0; t < 2; ++t)
            geometry.ConvertShapeChannelsFromVersion5(Take(t));
        geometry.ClearShapeChannelNameBackup();
        EXPECT_STREQ(geometry.GetShapeName(0), "Smile");
        EXPECT_STREQ(geometry.GetShapeName(1), "Frown");
        for (int t = 0; t < 2; ++t) {
            EXPECT_EQ(Channel(Take(t), row.channelName), nullptr) << t;
            EXPECT_NE(geometry.GetShapeChannel(Take(t), 0), nullptr) << t;
            EXPECT_NE(geometry.GetShapeChannel(Take(t), 1), nullptr) << t;
        }
        EXPECT_EQ(geometry.GetDefaultShapeChannelValue(0), 0.5);
        // Without backups, converting back changes nothing.
        geometry.ConvertShapeChannelsFromVersion5(Take(0));
        EXPECT_STREQ(geometry.GetShapeName(0), "Smile");
    }
}

TEST_F(YMoxGeometryTest, OlderLayoutCallsSkipIndicesOutsideTheShapes)
{
    AttachWithTwoShapes(nurb);
    const std::string before = ChannelNames(Take(0));
    // Two shapes are held, so both indices are outside; the calls have to return without renaming,
    // merging or making a channel.
    for (int index : {-1, 2}) {
        nurb.ConvertShapeChannelToVersion5(Take(0), index);
        nurb.UpdateShapeChannel(Take(0), index);
        nurb.ConvertShapeChannelFromVersion5(Take(0), index);
    }
    EXPECT_EQ(ChannelNames(Take(0)), before);

    // Names kept aside for a shape that is gone are not put back.
    nurb.ClearShapeChannelNameBackup();
    nurb.ConvertShapeChannelsToVersion5(Take(0));
    // Removing the shapes does not reach channels that bear the older names, so "Shape 02 (Shape)"
    // outlives its shape, as the next line asserts.
    nurb.RemoveAllShapes();
    ASSERT_NE(Channel(Take(0), "Shape 02 (Shape)"), nullptr);
    // The backup still has an entry for index 1, but no shape is there any more, so "Frown" must
    // not come back.
    nurb.ConvertShapeChannelFromVersion5(Take(0), 1);
    EXPECT_NE(Channel(Take(0), "Shape 02 (Shape)"), nullptr);
    EXPECT_EQ(Channel(Take(0), "Frown"), nullptr);
}

TEST_F(YMoxGeometryTest, MergesOldNamedChannelsIntoCurrentOnes)
{
    struct Row {
        int type;
        const char* oldName;
    };
    // Meshes too: the suffixed form first, else the numbered one.
    for (const Row& row : {Row{eMoxAttributeMesh, "Smile (Shape)"}, Row{eMoxAttributeMesh, "Shape 01 (Shape)"},
                           Row{eMoxAttributeNurb, "Smile (Shape)"}, Row{eMoxAttributeNurb, "Shape 01 (Shape)"}}) {
        SCOPED_TRACE(row.oldName);
        Surface geometry(&manager, row.type);
        const Detach detach{node};
        AttachWithTwoShapes(geometry);
        // Stands for a channel read under an older name, next to the current "Smile" made on
        // attaching. It is put in Take 001 and given a value that differs from the current
        // channel's 0.
        YFCurveNode* old = Take(1)->GetCurveNode()->FindOrCreate(row.oldName, true);
        old->GetFCurve()->SetValue(0.75f);
        // The old channel's 0.75 goes into "Smile" and the old channel is removed. "Frown" has no
        // old counterpart and keeps its 0.
        geometry.UpdateShapeChannels(Take(1));
        EXPECT_EQ(Channel(Take(1), row.oldName), nullptr);
        EXPECT_EQ(geometry.GetShapeChannel(Take(1), 0)->GetValue(), 0.75f);
        EXPECT_EQ(geometry.GetShapeChannel(Take(1), 1)->GetValue(), 0.0f);
    }
    // Without the current channel, the old one is left alone.
    AttachWithTwoShapes(nurb);
    // Takes away the current "Smile" of the default take, so the merge finds an old channel with
    // nothing to move it into.
    ASSERT_TRUE(nurb.RemoveShapeChannel(Take(0), 0));
    (void)Take(0)->GetCurveNode()->FindOrCreate("Smile (Shape)", true);
    nurb.UpdateShapeChannels(Take(0));
    EXPECT_NE(Channel(Take(0), "Smile (Shape)"), nullptr);
}

// Points go through the pivot itself, normals through its inverse transpose, which keeps them at
// right angles to a surface that is stretched or mirrored. Each normal keeps its length and its
// fourth component.
TEST_F(YMoxGeometryTest, ApplyPivotMovesPointsAndShapesAndKeepsNormalsOutward)
{
    struct Row {
        const char* what;
        // Translation, rotation in degrees and scale, in the order the matrix constructor takes
        // them.
        YVector4 t, r, s;
        YVector4 point, normal;
        YVector4 movedPoint, movedNormal;
    };
    // Makes (h, h, 0) a unit vector at 45 degrees, since h * h + h * h = 1.
    const double h = std::sqrt(0.5);
    // Uniform scale: 1 * 2 + 1 = 3 in x. Stretch: the normal (h, h) is halved in x, giving (h/2,
    // h), which at unit length is (1, 2) / sqrt(5); scaling it like a point would give (2, 1)
    // instead. Turn: the normal (2, 0, 0) ends as (0, 2, 0), still of length 2 in spite of the
    // scale of 3.
    const Row rows[] = {
        {"uniform scale", {1, 0, 0}, {0, 0, 0}, {2, 2, 2}, {1, 1, 1, 1}, {0, 0, 1, 0}, {3, 2, 2, 1}, {0, 0, 1, 0}},
        {"mirror in x", {0, 0, 0}, {0, 0, 0}, {-1, 1, 1}, {1, 2, 3, 1}, {1, 0, 0, 0}, {-1, 2, 3, 1}, {-1, 0, 0, 0}},
        {"stretch in x", {0, 0, 0}, {0, 0, 0}, {2, 1, 1}, {1, 1, 0, 0.5}, {h, h, 0, 1},
         {2, 1, 0, 0.5}, {1 / std::sqrt(5.0), 2 / std::sqrt(5.0), 0, 1}},
        {"turn about z", {0, 0, 0}, {0, 0, 90}, {3, 3, 3}, {1, 0, 0, 1}, {2, 0, 0, 0}, {0, 3, 0, 1}, {0, 2, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Point, normal and pivot are set anew for each row, so results do not pile up from one
        // row to the next.
        ASSERT_TRUE(nurb.SetControlPoints(&row.point, 1));
        ASSERT_TRUE(nurb.InitNormals(1));
        nurb.GetNormals()[0] = row.normal;
        nurb.SetPivot(YMoxXMatrix(row.t, row.r, row.s));
        nurb.ApplyPivot();
        for (int c = 0; c < 4; ++c) {
            // A tolerance is needed as the cosine of 90 degrees does not come out as exactly 0 in
            // floating point. The fourth component is compared too.
            EXPECT_NEAR(nurb.GetControlPoints()[0][c], row.movedPoint[c], 1e-12) << c;
            EXPECT_NEAR(nurb.GetNormals()[0][c], row.movedNormal[c], 1e-12) << c;
        }
    }
    // A flattening pivot has no inverse: the normals stay.
    nurb.GetNormals()[0] = YVector4(0.6, 0, 0.8, 0);
    nurb.SetPivot(YMoxXMatrix(YVector4(0, 0, 0), YVector4(0, 0, 0), YVector4(1, 1, 0)));
    nurb.ApplyPivot();
    EXPECT_EQ(nurb.GetNormals()[0], YVector4(0.6, 0, 0.8, 0));
    EXPECT_EQ(nurb.GetControlPoints()[0][2], 0.0);
    // Nor has an infinite one: no normal turns into NaN.
    const double inf = std::numeric_limits<double>::infinity();
    // Zero times infinity is NaN, so a normal sent through such a matrix would be spoilt. Just the
    // normal is checked here, not the point.
    nurb.SetPivot(YMoxXMatrix(YVector4(0, 0, 0), YVector4(0, 0, 0), YVector4(inf, 1, 1)));
    nurb.ApplyPivot();
    EXPECT_EQ(nurb.GetNormals()[0], YVector4(0.6, 0, 0.8, 0));
    // A zero normal stays zero.
    nurb.GetNormals()[0] = YVector4(0, 0, 0, 0);
    // This pivot can be inverted, so the normal does go through the calculation; bringing it back
    // to its length must not divide by its length of zero.
    nurb.SetPivot(YMoxXMatrix(YVector4(0, 0, 0), YVector4(0, 0, 0), YVector4(2, 2, 2)));
    nurb.ApplyPivot();
    EXPECT_EQ(nurb.GetNormals()[0], YVector4(0, 0, 0, 0));

    // A shape's points and normals move with the geometry's.
    YMoxShape* shape = NewShape(1);
    shape->GetControlPoints()[0] = YVector4(1, 1, 1, 1);
    ASSERT_TRUE(shape->InitNormals(1));
    shape->GetNormals()[0] = YVector4(1, 0, 0, 0);
    ASSERT_EQ(nurb.AddShape(shape, "Smile"), 0);
    // The point goes to 1 * -2 + 1 = -1 in x and to 2 in y and z. The normal's x becomes -1/2 and
    // is brought back to length 1, giving -1.
    nurb.SetPivot(YMoxXMatrix(YVector4(1, 0, 0), YVector4(0, 0, 0), YVector4(-2, 2, 2)));
    nurb.ApplyPivot();
    EXPECT_EQ(shape->GetControlPoints()[0], YVector4(-1, 2, 2, 1));
    EXPECT_EQ(shape->GetNormals()[0], YVector4(-1, 0, 0, 0));
}

TEST_F(YMoxGeometryTest, CopiesOwnNewClustersAndShapesAndCopyingOntoItselfChangesNothing)
{
    const YVector4 points[] = {{1, 2, 3, 1}, {4, 5, 6, 1}};
    ASSERT_TRUE(nurb.SetControlPoints(points, 2));
    (void)nurb.CreateLayer();
    YMoxCluster* cluster = manager.CreateCluster();
    cluster->SetLinkName("Bone");
    ASSERT_EQ(nurb.AddCluster(cluster), 0);
    // The original is attached to the node, so it has channels as well; the copy below is on no
    // node.
    AttachWithTwoShapes(nurb);
    ASSERT_TRUE(nurb.GetShape(1)->SetControlPoints(points, 2));
    const YMoxXMatrix pivot(YVector4(1, 2, 3), YVector4(10, 0, 0), YVector4(1, 1, 2));
    nurb.SetPivot(pivot);

    Surface copy(&manager);
    copy.CopyGeometry(nurb);
    EXPECT_EQ(copy.GetControlPointsCount(), 2);
    EXPECT_EQ(copy.GetLayerCount(), 1);
    ASSERT_EQ(copy.GetClusterCount(), 1);
    // A cluster has one holder, so the copy cannot share it and gets a new one with the same
    // contents.
    EXPECT_NE(copy.GetCluster(0), cluster);
    EXPECT_STREQ(copy.GetCluster(0)->GetLinkName().Buffer(), "Bone");
    ASSERT_EQ(copy.GetShapeCount(), 2);
    EXPECT_NE(copy.GetShape(1), nurb.GetShape(1));
    EXPECT_STREQ(copy.GetShapeName(1), "Frown");
    EXPECT_EQ(copy.GetShape(1)->GetControlPoints()[1], points[1]);
    EXPECT_TRUE(copy.GetPivot() == pivot);

    // Onto itself: every part unchanged, the same objects held.
    YMoxShape* shape = nurb.GetShape(0);
    // Copying replaces what the target holds. With source and target the same, clearing first
    // would destroy the clusters and shapes about to be read.
    nurb.CopyGeometry(nurb);
    nurb.CopyShapes(nurb);
    nurb.CopyClusters(nurb);
    EXPECT_EQ(nurb.GetControlPointsCount(), 2);
    EXPECT_EQ(nurb.GetLayerCount(), 1);
    EXPECT_EQ(nurb.GetCluster(0), cluster);
    ASSERT_EQ(nurb.GetShapeCount(), 2);
    EXPECT_EQ(nurb.GetShape(0), shape);
    EXPECT_NE(nurb.GetShapeChannel(Take(1), 1), nullptr);

    // Copying over an attached geometry replaces its shapes and channels.
    Surface other(&manager);
    ASSERT_EQ(other.AddShape(NewShape(), "Blink"), 0);
    // "Smile" and "Frown" leave with their channels, and the one shape copied in gets a channel at
    // once because nurb is still on the node.
    nurb.CopyShapes(other);
    ASSERT_EQ(nurb.GetShapeCount(), 1);
    EXPECT_EQ(Channel(Take(0), "Smile"), nullptr);
    EXPECT_NE(nurb.GetShapeChannel(Take(0), 0), nullptr);
}

TEST_F(YMoxGeometryTest, CopyingShapesOverAGeometryLeavesTheSourceShapesAlive)
{
    // Copying destroys the shapes the target held: a shape the source holds
    // must not be one of them.
    Surface source(&manager);
    // Three points, so a copy made from a destroyed or emptied shape would show in the count.
    YMoxShape* shape = NewShape(3);
    ASSERT_EQ(source.AddShape(shape, "Smile"), 0);
    ASSERT_EQ(node->SetNodeAttribute(&nurb), nullptr);
    // This refusal is what protects the source: were the shape held by both, the copy below would
    // destroy it as one of the target's own.
    EXPECT_EQ(nurb.AddShape(shape, "Smile"), -1);

    nurb.CopyShapes(source);
    ASSERT_EQ(source.GetShapeCount(), 1);
    EXPECT_EQ(source.GetShape(0), shape);
    EXPECT_EQ(shape->GetControlPointsCount(), 3);
    ASSERT_EQ(nurb.GetShapeCount(), 1);
    EXPECT_NE(nurb.GetShape(0), shape);
    EXPECT_EQ(nurb.GetShape(0)->GetControlPointsCount(), 3);
    EXPECT_EQ(nurb.GetShape(0)->GetHolder(), &nurb);
}

TEST_F(YMoxGeometryTest, CopyingClustersOverAGeometryLeavesTheSourceClustersAlive)
{
    // Copying destroys the clusters the target held: a cluster the source
    // holds must not be one of them.
    Surface source(&manager);
    YMoxCluster* cluster = manager.CreateCluster();
    cluster->SetLinkName("Bone");
    cluster->AddControlPointIndex(2, 0.5);
    ASSERT_EQ(source.AddCluster(cluster), 0);
    // Refused for the same reason as a shape held elsewhere: the target destroys its own clusters
    // when it is copied over.
    EXPECT_EQ(nurb.AddCluster(cluster), -1);

    nurb.CopyClusters(source);
    ASSERT_EQ(source.GetClusterCount(), 1);
    EXPECT_EQ(source.GetCluster(0), cluster);
    EXPECT_STREQ(cluster->GetLinkName().Buffer(), "Bone");
    ASSERT_EQ(nurb.GetClusterCount(), 1);
    YMoxCluster* copy = nurb.GetCluster(0);
    EXPECT_NE(copy, cluster);
    EXPECT_STREQ(copy->GetLinkName().Buffer(), "Bone");
    ASSERT_EQ(copy->GetControlPointIndicesCount(), 1);
    EXPECT_EQ(copy->GetControlPointWeights()[0], 0.5);
    EXPECT_EQ(copy->GetHolder(), &nurb);
    EXPECT_EQ(cluster->GetHolder(), &source);
}

TEST_F(YMoxGeometryTest, AClusterLetGoOfCanJoinAnotherGeometry)
{
    // The clusters come from a second manager, which the geometries' own
    // manager cannot destroy them through: they outlive being copied over
    // or their first geometry.
    YMoxObjectManager stranger;
    // Each row lets go in another way. The functions take the pointer by reference so that the
    // last row can destroy the geometry itself. The copying row uses an empty geometry with no
    // manager as its source, so nothing is copied in and the held cluster is just let go.
    const struct Row {
        const char* how;
        void (*letGo)(std::unique_ptr<Surface>& first);
    } rows[] = {
        {"cluster removed", [](std::unique_ptr<Surface>& first) { (void)first->RemoveCluster(0); }},
        {"all clusters removed", [](std::unique_ptr<Surface>& first) { first->RemoveAllClusters(); }},
        {"clusters copied over", [](std::unique_ptr<Surface>& first) { first->CopyClusters(Surface(nullptr)); }},
        {"geometry destroyed", [](std::unique_ptr<Surface>& first) { first.reset(); }},
    };
    for (const Row& row : rows) {
        auto first = std::make_unique<Surface>(&manager);
        YMoxCluster* cluster = stranger.CreateCluster();
        ASSERT_EQ(first->AddCluster(cluster), 0) << row.how;
        EXPECT_EQ(cluster->GetHolder(), first.get()) << row.how;
        row.letGo(first);
        // The cleared holder is what lets nurb accept the cluster next. A holder left pointing at
        // first would mean a refusal or, after the last row, a dangling pointer.
        EXPECT_EQ(cluster->GetHolder(), nullptr) << row.how;
        EXPECT_EQ(nurb.AddCluster(cluster), 0) << row.how;
        EXPECT_EQ(cluster->GetHolder(), &nurb) << row.how;
        // nurb lets go before stranger destroys the cluster, and is empty again for the next row,
        // which expects index 0.
        nurb.RemoveAllClusters();
        first.reset();
        ASSERT_TRUE(stranger.DestroyCluster(cluster)) << row.how;
    }
}

TEST_F(YMoxGeometryTest, AClusterTheManagerDestroysLeavesItsGeometry)
{
    YMoxCluster* clusters[3];
    const char* const links[] = {"Hip", "Knee", "Foot"};
    for (int i = 0; i < 3; ++i) {
        clusters[i] = manager.CreateCluster();
        clusters[i]->SetLinkName(links[i]);
        ASSERT_EQ(nurb.AddCluster(clusters[i]), i);
    }

    // The middle one goes, so the gap has to close: Foot moves from index 2 to 1 and Hip stays at
    // 0.
    ASSERT_TRUE(manager.DestroyCluster(clusters[1]));
    EXPECT_EQ(nurb.GetClusterCount(), 2);
    EXPECT_EQ(nurb.GetCluster(0), clusters[0]);
    EXPECT_EQ(nurb.GetCluster(1), clusters[2]);

    // A copy of the geometry reads only live clusters.
    Surface copy(&manager);
    copy.CopyClusters(nurb);
    ASSERT_EQ(copy.GetClusterCount(), 2);
    EXPECT_STREQ(copy.GetCluster(0)->GetLinkName().Buffer(), "Hip");
    EXPECT_STREQ(copy.GetCluster(1)->GetLinkName().Buffer(), "Foot");
}

TEST_F(YMoxGeometryTest, AShapeLetGoOfCanJoinAnotherGeometry)
{
    // The shapes come from a second manager, which the geometries' own
    // manager cannot destroy them through: they outlive their first geometry.
    YMoxObjectManager stranger;
    const struct Row {
        const char* how;
        void (*letGo)(std::unique_ptr<Surface>& first);
    } rows[] = {
        {"all shapes removed", [](std::unique_ptr<Surface>& first) { first->RemoveAllShapes(); }},
        {"geometry destroyed", [](std::unique_ptr<Surface>& first) { first.reset(); }},
    };
    // With nurb on the node, adding a shape makes channels too, so this also covers a shape
    // arriving from another geometry under a live node.
    ASSERT_EQ(node->SetNodeAttribute(&nurb), nullptr);
    for (const Row& row : rows) {
        auto first = std::make_unique<Surface>(&manager);
        YMoxShape* shape = stranger.CreateShape();
        ASSERT_EQ(first->AddShape(shape, "Smile"), 0) << row.how;
        row.letGo(first);
        EXPECT_EQ(shape->GetHolder(), nullptr) << row.how;
        EXPECT_EQ(nurb.AddShape(shape, "Smile"), 0) << row.how;
        EXPECT_EQ(shape->GetHolder(), &nurb) << row.how;
        // Also frees the name "Smile", which the next row uses again.
        nurb.RemoveAllShapes();
        first.reset();
        ASSERT_TRUE(stranger.DestroyShape(shape)) << row.how;
    }
}

TEST_F(YMoxGeometryTest, AShapeTheManagerDestroysLeavesItsGeometry)
{
    YMoxSceneRegistry registry(&manager);
    ASSERT_TRUE(registry.GetRootNode()->AddChild(node));
    YMoxMaterial* material = manager.CreateMaterial("Skin");
    AttachWithTwoShapes(nurb);
    YMoxShape* smile = nurb.GetShape(0);
    ASSERT_EQ(smile->AddMaterial(material, 0), 0);
    // The material was put on the shape while it was already held. Taking the shape out and adding
    // it again sends it through AddShape with the material on it, and the count has to be 1
    // afterwards, not 2.
    nurb.RemoveAllShapes();
    ASSERT_EQ(nurb.AddShape(smile, "Smile"), 0);
    // A new shape under the freed name; the first "Frown" was let go by the removal above.
    ASSERT_EQ(nurb.AddShape(NewShape(), "Frown"), 1);
    ASSERT_EQ(registry.GetUseCount(material), 1);

    // The geometry has to drop the shape, its material use and its channel in each take. "Frown"
    // moves from index 1 to 0 and keeps its channels.
    ASSERT_TRUE(manager.DestroyShape(smile));
    ASSERT_EQ(nurb.GetShapeCount(), 1);
    EXPECT_STREQ(nurb.GetShapeName(0), "Frown");
    EXPECT_EQ(registry.GetUseCount(material), 0);
    for (int t = 0; t < node->GetTakeNodeCount(); ++t) {
        EXPECT_EQ(Channel(Take(t), "Smile"), nullptr) << t;
        EXPECT_NE(Channel(Take(t), "Frown"), nullptr) << t;
    }

    // A copy of the geometry reads only live shapes.
    Surface copy(&manager);
    copy.CopyShapes(nurb);
    ASSERT_EQ(copy.GetShapeCount(), 1);
    EXPECT_STREQ(copy.GetShapeName(0), "Frown");
    // Detached here while registry is still alive; TearDown runs after that local is gone.
    ASSERT_EQ(node->SetNodeAttribute(nullptr), &nurb);
}

TEST_F(YMoxGeometryTest, AShapeDestroyedBetweenTheOlderLayoutsRenamingsKeepsTheOthersNames)
{
    AttachWithTwoShapes(nurb);
    nurb.ClearShapeChannelNameBackup();
    nurb.ConvertShapeChannelsToVersion5(Take(1));
    // The shape at index 0 goes while its older name is in use. "Frown", set aside for index 1, is
    // now the name of the shape at index 0.
    ASSERT_TRUE(manager.DestroyShape(nurb.GetShape(0)));
    // Going by the old indices would give the remaining shape the name "Smile"; the backup has to
    // move along with the shapes.
    nurb.ConvertShapeChannelsFromVersion5(Take(1));
    nurb.ClearShapeChannelNameBackup();
    ASSERT_EQ(nurb.GetShapeCount(), 1);
    EXPECT_STREQ(nurb.GetShapeName(0), "Frown");
    EXPECT_NE(Channel(Take(1), "Frown"), nullptr);
}

TEST_F(YMoxGeometryTest, ShapeNamesAreFreedByRemovalAndFollowTheOlderLayoutsRenaming)
{
    AttachWithTwoShapes(nurb);
    EXPECT_EQ(nurb.AddShape(NewShape(), "SMILE"), -1);
    EXPECT_EQ(nurb.GetLastErrorID(), YMoxGeometry::eShapeNameUsed);
    ASSERT_TRUE(manager.DestroyShape(nurb.GetShape(0)));
    // The name is free in any case once its shape is destroyed. The index is 1 because "Frown"
    // moved down to 0.
    ASSERT_EQ(nurb.AddShape(NewShape(), "smile"), 1);

    // While renamed, the shapes hold the older names; afterwards their own.
    nurb.ClearShapeChannelNameBackup();
    nurb.ConvertShapeChannelsToVersion5(Take(0));
    // "Frown" stands first now, so it becomes "Shape 01", and "smile" becomes "Shape 02". That is
    // why "shape 02" is refused on the next line.
    ASSERT_STREQ(nurb.GetShapeName(0), "Shape 01");
    EXPECT_EQ(nurb.AddShape(NewShape(), "shape 02"), -1);
    nurb.ConvertShapeChannelsFromVersion5(Take(0));
    nurb.ClearShapeChannelNameBackup();
    EXPECT_EQ(nurb.AddShape(NewShape(), "Frown"), -1);
    // With the shapes' own names back, the older ones are free again and "Shape 02" can be an
    // ordinary shape name.
    EXPECT_EQ(nurb.AddShape(NewShape(), "Shape 02"), 2);
}

TEST_F(YMoxGeometryTest, ManyShapesAddedBeforeAttachingGetOneChannelEach)
{
    // Large enough that a name check or channel search going over all shapes for each one would be
    // felt in the run time.
    constexpr int kShapes = 3000;
    for (int i = 0; i < kShapes; ++i)
        ASSERT_EQ(nurb.AddShape(NewShape(), ("S" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(nurb.AddShape(NewShape(), "s2999"), -1);
    // A channel of a shape's name already under the root becomes the shape's.
    YFCurveNode* root = Take(0)->GetCurveNode();
    // The lower case matches shape "S7", since names are compared without regard to case.
    YFCurveNode* kept = root->FindOrCreate("s7", false);
    // Counted after "s7" was made, so the default take should gain 2999 channels and the other
    // take all 3000.
    const int before[2] = {root->GetChildCount(), Take(1)->GetCurveNode()->GetChildCount()};
    ASSERT_EQ(node->SetNodeAttribute(&nurb), nullptr);
    EXPECT_EQ(root->GetChildCount(), before[0] + kShapes - 1);
    EXPECT_EQ(Take(1)->GetCurveNode()->GetChildCount(), before[1] + kShapes);
    EXPECT_EQ(nurb.GetShapeChannelNode(Take(0), 7), kept);
    // The channel that was there is kept as the shape's node and has a curve after attaching.
    ASSERT_NE(nurb.GetShapeChannel(Take(0), 7), nullptr);
    // The first shape, one past the palette's first round and the last: 21 wraps to 1, and 2999 to
    // 19.
    for (const int i : {0, 21, kShapes - 1}) {
        YFCurve* curve = nurb.GetShapeChannel(Take(1), i);
        ASSERT_NE(curve, nullptr) << i;
        EXPECT_EQ(curve->GetColor()[0], YMoxGeometry::kShapeChannelColors[i % YMoxGeometry::kShapePaletteSize][0]);
        EXPECT_EQ(curve->GetColor()[1], YMoxGeometry::kShapeChannelColors[i % YMoxGeometry::kShapePaletteSize][1]);
    }
}

TEST(YMoxGeometryTeardown, AManagerTearsDownGeometriesWithShapesAndClusters)
{
    // The manager's mesh record makes the test's geometry for this test.
    struct Restore {
        // Copies the factories before they are changed and puts them back on any way out, a failed
        // assertion included. The factories are shared by the whole program, so later tests would
        // otherwise make Surface objects as meshes.
        YMoxObjectFactories saved = GetObjectFactories();
        ~Restore() { GetObjectFactories() = saved; }
    } restore;
    YMoxObjectFactories& factories = GetObjectFactories();
    // The manager owns what this makes, unlike the Surface objects that live on the stack in the
    // other tests.
    factories.mesh.make = [](YMoxObjectManager* m) -> YMoxNodeAttribute* { return new Surface(m); };
    factories.mesh.asAttribute = [](YMoxNodeAttribute* a) { return a; };
    {
        // The inner block destroys the registry and then the manager while the replaced factories
        // are still in place.
        YMoxObjectManager manager;
        YMoxSceneRegistry registry(&manager);
        for (int i = 0; i < 10; ++i) {
            YMoxNode* node = manager.CreateNode("Node");
            ASSERT_TRUE(registry.GetRootNode()->AddChild(node));
            // The object is a Surface, so it is used through YMoxGeometry and not as a mesh.
            auto* geometry = static_cast<YMoxGeometry*>(manager.CreateMesh());
            ASSERT_NE(geometry, nullptr);
            ASSERT_EQ(node->SetNodeAttribute(geometry), nullptr);
            ASSERT_EQ(geometry->AddCluster(manager.CreateCluster()), 0);
            ASSERT_EQ(geometry->AddShape(manager.CreateShape(), "Smile"), 0);
            // Odd rounds destroy the geometry while it is on its node and holds a cluster and a
            // shape; even rounds leave that to the manager's teardown.
            if (i % 2) {
                ASSERT_TRUE(manager.DestroyNodeAttribute(geometry));
            }
        }
        // Ten clusters were made, and the five geometries of rounds 1, 3, 5, 7 and 9 took theirs
        // along, leaving 10 - 5 = 5.
        EXPECT_EQ(manager.GetClusterCount(), 5);
    }
}

} // namespace
