// A node's sub-tree joining and leaving scene registries: registration that
// follows the tree, refusals that change nothing, a sub-tree replacing a
// registry's root, the use counts of geometry materials and textures, and
// ownership across registries, teardown and the manager's end.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "object/YHandleTable.h"
#include "scene/YMoxGeometryAccess.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/SceneTestSupport.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"

namespace {

using namespace scenetest;

// A geometry whose one layer holds materials and textures directly.
class Geometry : public YMoxNodeAttribute {
public:
    Geometry(YMoxObjectManager* manager, std::vector<YMoxObject*> materials, std::vector<YMoxObject*> textures)
        : YMoxNodeAttribute(manager), materials(std::move(materials)), textures(std::move(textures))
    {
    }
    int GetAttributeType() const override { return eMoxAttributeMesh; }
    const std::vector<YMoxObject*>& Of(int kind) const { return kind == eMoxLayerMaterials ? materials : textures; }

    std::vector<YMoxObject*> materials;
    std::vector<YMoxObject*> textures;
};

const Geometry* AsGeometry(const YMoxNodeAttribute* attribute) { return static_cast<const Geometry*>(attribute); }

// The clip feeding each texture that has one.
std::unordered_map<const YMoxObject*, YMoxObject*>& Clips()
{
    static std::unordered_map<const YMoxObject*, YMoxObject*> clips;
    return clips;
}

void FillGeometryAccess()
{
    YMoxGeometryAccess& access = GetGeometryAccess();
    access.layerCount = [](const YMoxNodeAttribute*) { return 1; };
    access.element = [](const YMoxNodeAttribute* geometry, int, int kind, int* mode, int* count) {
        *mode = 0;
        *count = static_cast<int>(AsGeometry(geometry)->Of(kind).size());
        return true;
    };
    access.elementObject = [](const YMoxNodeAttribute* geometry, int, int kind, int index) {
        return AsGeometry(geometry)->Of(kind)[static_cast<size_t>(index)];
    };
    access.textureVideo = [](YMoxObject* texture) -> YMoxObject* {
        const auto clip = Clips().find(texture);
        return clip == Clips().end() ? nullptr : clip->second;
    };
}

class YMoxNodeSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FillFactoryRecords();
        FillGeometryAccess();
    }
    void TearDown() override
    {
        ClearFactoryRecords();
        GetGeometryAccess() = YMoxGeometryAccess();
        Clips().clear();
    }

    YMoxNode* Node(const char* name, YMoxObjectManager* maker = nullptr)
    {
        YMoxNode* node = (maker ? maker : &manager)->CreateNode(name);
        EXPECT_NE(node, nullptr);
        return node;
    }
    // Whether each node is attached to the registry (null: to none).
    static void ExpectAttached(std::initializer_list<YMoxNode*> nodes, const YMoxSceneRegistry* registry)
    {
        for (YMoxNode* node : nodes) {
            EXPECT_EQ(node->GetSceneRegistry(), registry) << node->GetName().Buffer();
            if (registry) {
                EXPECT_TRUE(registry->ContainsNode(node)) << node->GetName().Buffer();
            }
        }
    }

    YMoxObjectManager manager;
    YMoxSceneRegistry registry{&manager};
    YMoxNode* root = registry.GetRootNode();
};

TEST_F(YMoxNodeSceneTest, ChildrenJoinAndLeaveTheirParentsRegistryWithTheirSubTrees)
{
    YMoxNode* a = Node("A");
    YMoxNode* b = Node("B");
    YMoxNode* c = Node("C");
    ASSERT_TRUE(a->AddChild(b));
    ASSERT_TRUE(b->AddChild(c));
    ExpectAttached({a, b, c}, nullptr);
    ASSERT_TRUE(root->AddChild(a));
    ExpectAttached({root, a, b, c}, &registry);
    YMoxNode* d = Node("D");
    ASSERT_TRUE(c->AddChild(d));
    ExpectAttached({d}, &registry);
    EXPECT_EQ(registry.GetNodeCount(), 5);

    root->RemoveChild(a);
    ExpectAttached({a, b, c, d}, nullptr);
    EXPECT_EQ(registry.GetNodeCount(), 1);
    EXPECT_TRUE(a->SetSceneRegistry(nullptr, false)); // already out
}

TEST_F(YMoxNodeSceneTest, ANameClashIsRefusedBeforeAnythingChanges)
{
    YMoxNode* old = Node("Old");
    YMoxNode* a = Node("A");
    ASSERT_TRUE(a->AddChild(Node("Twin")));
    ASSERT_TRUE(a->AddChild(Node("Twin")));
    ASSERT_TRUE(old->AddChild(a));
    EXPECT_FALSE(root->AddChild(a));
    EXPECT_EQ(root->GetLastErrorID(), YMoxNode::eNodeNameClash);
    EXPECT_STREQ(root->GetLastErrorString(), "Node name clash");
    EXPECT_EQ(a->GetParent(), old);
    EXPECT_EQ(registry.GetNodeCount(), 1);
    EXPECT_FALSE(a->SetSceneRegistry(&registry, false));
    EXPECT_EQ(a->GetLastErrorID(), YMoxNode::eNodeNameClash);
    ExpectAttached({a, old}, nullptr);

    // Replacing the root checks the registry's tree too; joining under a
    // node checks only the sub-tree's own names.
    ASSERT_TRUE(root->AddChild(Node("X")));
    YMoxNode* other = Node("X");
    EXPECT_FALSE(other->SetSceneRegistry(&registry, true));
    EXPECT_EQ(registry.GetRootNode(), root);
    ASSERT_TRUE(other->SetSceneRegistry(&registry, false));
    EXPECT_EQ(registry.GetNodeCount(), 3);
}

// Repeated names reach a registry through separate joins; the sub-tree
// holding them still leaves whole.
TEST_F(YMoxNodeSceneTest, LeavingARegistryIsNeverRefused)
{
    YMoxNode* p = Node("P");
    YMoxNode* first = Node("Dup");
    YMoxNode* second = Node("Dup");
    ASSERT_TRUE(root->AddChild(p));
    ASSERT_TRUE(p->AddChild(first));
    ASSERT_TRUE(p->AddChild(second));
    root->RemoveChild(p);
    ExpectAttached({p, first, second}, nullptr);
    EXPECT_EQ(registry.GetNodeCount(), 1);
}

TEST_F(YMoxNodeSceneTest, ANodeAttachedOnItsOwnIsRefusedUnderItsOwnRegistry)
{
    YMoxNode* a = Node("A");
    YMoxNode* alone = Node("Alone");
    ASSERT_TRUE(root->AddChild(a));
    ASSERT_TRUE(alone->SetSceneRegistry(&registry, false));
    for (YMoxNode* refused : {alone, root}) {
        a->GetError().ClearLastError();
        EXPECT_FALSE(a->AddChild(refused));
        EXPECT_EQ(a->GetLastErrorID(), YMoxNode::eCyclicGraph);
        EXPECT_EQ(refused->GetParent(), nullptr);
    }
    // Moved within the registry, a node stays in it.
    YMoxNode* b = Node("B");
    ASSERT_TRUE(root->AddChild(b));
    ASSERT_TRUE(b->AddChild(a));
    EXPECT_EQ(a->GetParent(), b);
    ExpectAttached({a, b}, &registry);
    // Another registry's root stays its root, under any node; a sub-tree of
    // another registry moves in whole; under a node of no registry, a node
    // leaves its registry.
    YMoxSceneRegistry other(&manager);
    YMoxNode* otherRoot = other.GetRootNode();
    YMoxNode* below = Node("Below");
    YMoxNode* leaf = Node("Leaf");
    ASSERT_TRUE(otherRoot->AddChild(below));
    ASSERT_TRUE(below->AddChild(leaf));
    for (YMoxNode* parent : {a, Node("Unattached")}) {
        parent->GetError().ClearLastError();
        EXPECT_FALSE(parent->AddChild(otherRoot));
        EXPECT_EQ(parent->GetLastErrorID(), YMoxNode::eCyclicGraph);
    }
    EXPECT_EQ(other.GetRootNode(), otherRoot);
    ExpectAttached({otherRoot, below, leaf}, &other);
    ASSERT_TRUE(a->AddChild(below));
    ExpectAttached({below, leaf}, &registry);
    EXPECT_EQ(other.GetNodeCount(), 1);
    ASSERT_TRUE(Node("Loose")->AddChild(alone));
    ExpectAttached({alone}, nullptr);
    // A node attached on its own that is no root moves in under a node of
    // another registry.
    ASSERT_EQ(alone->GetParent()->RemoveChild(alone), alone);
    ASSERT_TRUE(alone->SetSceneRegistry(&registry, false));
    ASSERT_TRUE(otherRoot->AddChild(alone));
    ExpectAttached({alone}, &other);
}

TEST_F(YMoxNodeSceneTest, ASubTreeReplacingTheRootTakesTheRegistryOver)
{
    YMoxNode* a = Node("A");
    ASSERT_TRUE(root->AddChild(a));
    StandInObject material(&manager, "Material::Wood", eMoxKindMaterial);
    StandInObject video(&manager, "Video::Clip", eMoxKindVideo);
    ASSERT_TRUE(registry.AddMaterial(&material));
    ASSERT_TRUE(registry.AddVideo(&video));
    YMoxNode* top = Node("Top");
    YMoxNode* child = Node("Child");
    ASSERT_TRUE(top->AddChild(child));

    ASSERT_TRUE(top->SetSceneRegistry(&registry, true));
    EXPECT_EQ(registry.GetRootNode(), top);
    ExpectAttached({top, child}, &registry);
    ExpectAttached({root, a}, nullptr);
    EXPECT_EQ(registry.GetNodeCount(), 2);
    EXPECT_EQ(registry.GetMaterialCount(), 0);
    EXPECT_EQ(registry.GetUseCount(&video), 1);
}

TEST_F(YMoxNodeSceneTest, GeometryMaterialsAndTexturesAreCountedWhileTheirNodesAreAttached)
{
    StandInObject wood(&manager, "Material::Wood", eMoxKindMaterial);
    StandInObject grain(&manager, "Texture::Grain", eMoxKindTexture);
    Geometry first(&manager, {&wood}, {&grain});
    Geometry second(&manager, {&wood, nullptr}, {});
    YMoxNode* m1 = Node("M1");
    YMoxNode* m2 = Node("M2");
    (void)m1->SetNodeAttribute(&first);
    (void)m2->SetNodeAttribute(&second);

    ASSERT_TRUE(root->AddChild(m1));
    ASSERT_TRUE(root->AddChild(m2));
    EXPECT_EQ(registry.GetUseCount(&wood), 2);
    EXPECT_EQ(registry.GetUseCount(&grain), 1);
    root->RemoveChild(m1);
    EXPECT_EQ(registry.GetUseCount(&wood), 1);
    EXPECT_EQ(registry.GetTextureCount(), 0);
    root->RemoveChild(m2);
    EXPECT_EQ(registry.GetMaterialCount(), 0);
    (void)m1->SetNodeAttribute(nullptr);
    (void)m2->SetNodeAttribute(nullptr);
}

// A tree built, moved from one registry to another and torn down returns
// every count to zero; a manager destroyed while registries hold its trees
// leaves nothing behind (the leak checker sees the rest).
TEST_F(YMoxNodeSceneTest, OwnershipAcrossRegistriesReturnsEveryCountToZero)
{
    StandInObject wood(&manager, "Material::Wood", eMoxKindMaterial);
    Geometry geometry(&manager, {&wood}, {});
    YMoxSceneRegistry second(&manager);
    YMoxNode* top = Node("Top");
    YMoxNode* mesh = Node("Mesh");
    (void)mesh->SetNodeAttribute(&geometry);
    ASSERT_TRUE(top->AddChild(mesh));
    ASSERT_TRUE(root->AddChild(top));
    EXPECT_EQ(registry.GetUseCount(&wood), 1);

    ASSERT_TRUE(second.GetRootNode()->AddChild(top));
    EXPECT_EQ(registry.GetUseCount(&wood), 0);
    EXPECT_EQ(second.GetUseCount(&wood), 1);
    ExpectAttached({top, mesh}, &second);
    EXPECT_EQ(registry.GetNodeCount(), 1);

    second.GetRootNode()->RemoveChild(top);
    EXPECT_EQ(second.GetUseCount(&wood), 0);
    ExpectAttached({top, mesh}, nullptr);
    // Torn down while attached, the tree leaves the registry node by node.
    (void)mesh->SetNodeAttribute(nullptr);
    ASSERT_TRUE(second.GetRootNode()->AddChild(top));
    ASSERT_TRUE(manager.DestroyNode(top, true));
    EXPECT_EQ(second.GetNodeCount(), 1);

    const int plugsBefore = GetLivePlugCount();
    {
        auto local = std::make_unique<YMoxObjectManager>();
        auto first = std::make_unique<YMoxSceneRegistry>(local.get());
        auto other = std::make_unique<YMoxSceneRegistry>(local.get());
        YMoxNode* moved = Node("Moved", local.get());
        ASSERT_TRUE(first->GetRootNode()->AddChild(moved));
        ASSERT_TRUE(moved->AddChild(Node("Leaf", local.get())));
        ASSERT_TRUE(other->GetRootNode()->AddChild(moved));
        EXPECT_EQ(other->GetNodeCount(), 3);
        local.reset(); // every node leaves its registry as it goes
        EXPECT_EQ(first->GetNodeCount(), 0);
        EXPECT_EQ(other->GetNodeCount(), 0);
        EXPECT_EQ(other->GetRootNode(), nullptr);
    }
    EXPECT_EQ(GetLivePlugCount(), plugsBefore);
}

// --- uses counted node by node ---------------------------------------------------------------

// The shared objects whose uses the sequences follow in each registry: two
// materials, a texture and two clips bearing the same name.
enum Shared { kWood, kIron, kGrain, kClip, kOtherClip, kSharedCount };
using Uses = std::array<int, kSharedCount>;

enum class Op { Attach, AttachAsRoot, Detach, UnderRoot, OffParent, Destroy, DestroyTree };

// A step on one node of the scene below, then the uses of every shared
// object in the first registry and in the second.
struct Step {
    Op op;
    char node;
    int registry; // 1 or 2 for the steps that name one
    Uses first;
    Uses second;
};

struct Sequence {
    const char* name;
    std::vector<Step> steps;
};
void PrintTo(const Sequence& sequence, std::ostream* out) { *out << sequence.name; }

// The scene: "C" under the first registry's root uses Wood; "P" uses Wood
// and Grain, its child "Q" Wood, Iron and Grain; "A", "B" and "E" each use
// a texture of their own, fed by Clip for "A" and by OtherClip for "B" and
// "E"; both clips are named "Video::Clip". At the start the first registry
// counts one use of Wood and the second nothing. A registry counts one use
// per reference of each node in it; a clip bearing the name of another
// listed clip is refused and not counted; a sub-tree replacing the root
// drops the materials and textures and keeps the clips' uses. A node
// destroyed while attached takes its uses out as its leaving would; its
// children leave with their sub-trees as its links are cut.
const Sequence kSequences[] = {
    {"InnerNodeAttachedBeforeItsAncestor",
     {
         {Op::Attach, 'Q', 1, {2, 1, 1, 0, 0}, {}},
         {Op::UnderRoot, 'P', 1, {3, 1, 2, 0, 0}, {}},
         {Op::OffParent, 'P', 0, {1, 0, 0, 0, 0}, {}},
     }},
    {"InnerNodeDetachedAloneAndReattached",
     {
         {Op::Attach, 'P', 1, {3, 1, 2, 0, 0}, {}},
         {Op::Detach, 'Q', 0, {2, 0, 1, 0, 0}, {}},
         {Op::Attach, 'Q', 1, {3, 1, 2, 0, 0}, {}},
         {Op::Detach, 'Q', 0, {2, 0, 1, 0, 0}, {}},
         {Op::Detach, 'P', 0, {1, 0, 0, 0, 0}, {}},
     }},
    {"InnerNodeMovedBetweenTwoRegistries",
     {
         {Op::Attach, 'P', 1, {3, 1, 2, 0, 0}, {}},
         {Op::Attach, 'Q', 2, {2, 0, 1, 0, 0}, {1, 1, 1, 0, 0}},
         {Op::Detach, 'P', 0, {1, 0, 0, 0, 0}, {}},
         {Op::Attach, 'Q', 2, {1, 0, 0, 0, 0}, {1, 1, 1, 0, 0}},
         {Op::Attach, 'P', 1, {3, 1, 2, 0, 0}, {}},
         {Op::Attach, 'P', 2, {1, 0, 0, 0, 0}, {2, 1, 2, 0, 0}},
         {Op::Detach, 'P', 0, {1, 0, 0, 0, 0}, {}},
     }},
    {"RefusedClipIsNeverUncounted",
     {
         {Op::Attach, 'A', 1, {1, 0, 0, 1, 0}, {}},
         {Op::Attach, 'B', 1, {1, 0, 0, 1, 0}, {}},
         {Op::Attach, 'B', 2, {1, 0, 0, 1, 0}, {0, 0, 0, 0, 1}},
         {Op::Attach, 'B', 1, {1, 0, 0, 1, 0}, {}},
         {Op::Detach, 'A', 0, {1, 0, 0, 0, 0}, {}},
         {Op::Attach, 'E', 1, {1, 0, 0, 0, 1}, {}},
         {Op::Detach, 'B', 0, {1, 0, 0, 0, 1}, {}},
         {Op::Attach, 'B', 1, {1, 0, 0, 0, 2}, {}},
         {Op::Detach, 'E', 0, {1, 0, 0, 0, 1}, {}},
         {Op::Detach, 'B', 0, {1, 0, 0, 0, 0}, {}},
     }},
    {"SubTreeReplacingTheRootOverAnInnerNode",
     {
         {Op::Attach, 'Q', 1, {2, 1, 1, 0, 0}, {}},
         {Op::AttachAsRoot, 'P', 1, {2, 1, 2, 0, 0}, {}},
         {Op::Detach, 'Q', 0, {1, 0, 1, 0, 0}, {}},
         {Op::Detach, 'P', 0, {0, 0, 0, 0, 0}, {}},
     }},
    {"RefusalForgottenWithTheRegistryEmptied",
     {
         {Op::Attach, 'A', 1, {1, 0, 0, 1, 0}, {}},
         {Op::Attach, 'B', 1, {1, 0, 0, 1, 0}, {}},
         {Op::AttachAsRoot, 'P', 1, {2, 1, 2, 1, 0}, {}},
         {Op::Attach, 'B', 2, {2, 1, 2, 1, 0}, {0, 0, 0, 0, 1}},
         {Op::Detach, 'B', 0, {2, 1, 2, 1, 0}, {}},
     }},
    {"NodeAttachedOnItsOwnDestroyedWithItsChildLeft",
     {
         {Op::Attach, 'P', 1, {3, 1, 2, 0, 0}, {}},
         {Op::Destroy, 'P', 0, {1, 0, 0, 0, 0}, {}},
         {Op::Attach, 'Q', 2, {1, 0, 0, 0, 0}, {1, 1, 1, 0, 0}},
     }},
    {"TreeDestroyedUnderTheRoot",
     {
         {Op::UnderRoot, 'P', 1, {3, 1, 2, 0, 0}, {}},
         {Op::DestroyTree, 'P', 0, {1, 0, 0, 0, 0}, {}},
     }},
    {"RefusedClipOfADestroyedNodeIsNeverUncounted",
     {
         {Op::Attach, 'A', 1, {1, 0, 0, 1, 0}, {}},
         {Op::Attach, 'B', 1, {1, 0, 0, 1, 0}, {}},
         {Op::Destroy, 'B', 0, {1, 0, 0, 1, 0}, {}},
         {Op::Destroy, 'A', 0, {1, 0, 0, 0, 0}, {}},
     }},
};

class YMoxNodeSceneUseTest : public YMoxNodeSceneTest, public ::testing::WithParamInterface<Sequence> {
protected:
    void SetUp() override
    {
        YMoxNodeSceneTest::SetUp();
        Clips()[&textureA] = &clip;
        Clips()[&textureB] = &otherClip;
        Clips()[&textureE] = &otherClip;
        const std::pair<char, Geometry*> carried[] = {{'C', &c}, {'P', &p}, {'Q', &q},
                                                      {'A', &a}, {'B', &b}, {'E', &e}};
        for (const auto& [name, geometry] : carried) {
            YMoxNode* node = Node(std::string(1, name).c_str());
            (void)node->SetNodeAttribute(geometry);
            nodes[name] = node;
        }
        ASSERT_TRUE(nodes['P']->AddChild(nodes['Q']));
        ASSERT_TRUE(root->AddChild(nodes['C']));
    }
    void TearDown() override
    {
        for (const auto& [name, node] : nodes)
            (void)node->SetNodeAttribute(nullptr);
        YMoxNodeSceneTest::TearDown();
    }

    void Run(const Step& step)
    {
        YMoxNode* node = nodes.at(step.node);
        YMoxSceneRegistry* target = step.registry == 2 ? &second : &registry;
        switch (step.op) {
        case Op::Attach:
        case Op::AttachAsRoot:
            EXPECT_TRUE(node->SetSceneRegistry(target, step.op == Op::AttachAsRoot));
            break;
        case Op::Detach:
            EXPECT_TRUE(node->SetSceneRegistry(nullptr, false));
            break;
        case Op::UnderRoot:
            EXPECT_TRUE(target->GetRootNode()->AddChild(node));
            break;
        case Op::OffParent:
            EXPECT_EQ(node->GetParent()->RemoveChild(node), node);
            break;
        case Op::Destroy:
        case Op::DestroyTree:
            Destroy(node, step.op == Op::DestroyTree);
            break;
        }
    }
    // The manager destroys the node (and with tree its sub-tree) while the
    // fixture keeps its geometry; the nodes gone are forgotten.
    void Destroy(YMoxNode* node, bool tree)
    {
        const auto goes = [node, tree](YMoxNode* each) {
            for (; each; each = tree ? each->GetParent() : nullptr)
                if (each == node)
                    return true;
            return false;
        };
        for (auto it = nodes.begin(); it != nodes.end();)
            it = goes(it->second) ? nodes.erase(it) : std::next(it);
        (void)manager.DestroyNode(node, tree);
    }
    // Each object's use count, and whether its list holds it (once).
    void ExpectUses(YMoxSceneRegistry& where, const Uses& uses, const std::string& label)
    {
        const YMoxObject* objects[kSharedCount] = {&wood, &iron, &grain, &clip, &otherClip};
        for (int k = 0; k < kSharedCount; ++k) {
            int listed = 0;
            for (int i = 0; i < where.GetMaterialCount(); ++i)
                listed += where.GetMaterial(i) == objects[k];
            for (int i = 0; i < where.GetTextureCount(); ++i)
                listed += where.GetTexture(i) == objects[k];
            for (int i = 0; i < where.GetVideoCount(); ++i)
                listed += where.GetVideo(i) == objects[k];
            EXPECT_EQ(where.GetUseCount(objects[k]), uses[k]) << label << " object " << k;
            EXPECT_EQ(listed, uses[k] > 0 ? 1 : 0) << label << " object " << k;
        }
    }

    YMoxSceneRegistry second{&manager};
    StandInObject wood{&manager, "Material::Wood", eMoxKindMaterial};
    StandInObject iron{&manager, "Material::Iron", eMoxKindMaterial};
    StandInObject grain{&manager, "Texture::Grain", eMoxKindTexture};
    StandInObject textureA{&manager, "Texture::A", eMoxKindTexture};
    StandInObject textureB{&manager, "Texture::B", eMoxKindTexture};
    StandInObject textureE{&manager, "Texture::E", eMoxKindTexture};
    StandInObject clip{&manager, "Video::Clip", eMoxKindVideo};
    StandInObject otherClip{&manager, "Video::Clip", eMoxKindVideo};
    Geometry c{&manager, {&wood}, {}};
    Geometry p{&manager, {&wood}, {&grain}};
    Geometry q{&manager, {&wood, &iron}, {&grain}};
    Geometry a{&manager, {}, {&textureA}};
    Geometry b{&manager, {}, {&textureB}};
    Geometry e{&manager, {}, {&textureE}};
    std::map<char, YMoxNode*> nodes;
};

TEST_P(YMoxNodeSceneUseTest, EachNodeCountsItsUsesInTheRegistryItIsIn)
{
    ExpectUses(registry, {1, 0, 0, 0, 0}, "start");
    const std::vector<Step>& steps = GetParam().steps;
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string label = "step " + std::to_string(i + 1);
        Run(steps[i]);
        ExpectUses(registry, steps[i].first, label + ", first registry");
        ExpectUses(second, steps[i].second, label + ", second registry");
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, YMoxNodeSceneUseTest, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<Sequence>& info) { return info.param.name; });

} // namespace
