// A node's sub-tree joining and leaving scene registries: registration that
// follows the tree, refusals that change nothing, a sub-tree replacing a
// registry's root, the use counts of geometry materials and textures, and
// ownership across registries, teardown and the manager's end.
#include <gtest/gtest.h>

#include <memory>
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
    access.textureVideo = [](YMoxObject*) -> YMoxObject* { return nullptr; };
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

} // namespace
