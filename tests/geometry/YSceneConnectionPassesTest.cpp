// The scene's connection passes: materials and textures between layer
// elements and node connections both ways (the index remap built whole
// before it is written; what the bake appends counted as the nodes' uses),
// video clips for textures and light gobos of this scene only, skin and
// cluster deformers named from their nodes and baked back into clusters,
// deformers cleared however often they were added, and a manager holding
// all of it torn down clean.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "geometry/YMoxCluster.h"
#include "geometry/YMoxDeformer.h"
#include "geometry/YMoxGeometry.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxPose.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YMoxVideo.h"
#include "geometry/YSceneConnectionPasses.h"
#include "object/YProperty.h"
#include "scene/YMoxObjectFactories.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

// The smallest surface the passes take for a mesh: a geometry answering
// the mesh attribute type.
class PassMesh final : public YMoxGeometry {
public:
    using YMoxGeometry::YMoxGeometry;
    int GetAttributeType() const override { return eMoxAttributeMesh; }
};

// The objects of the plug's sources that the function finds, in order.
template <class T>
std::vector<T*> Sources(YPlug& plug, T* (*from)(YPlug*))
{
    std::vector<T*> found;
    for (int i = 0; i < plug.GetSrcCount(); ++i)
        if (T* object = from(plug.GetSrc(i)))
            found.push_back(object);
    return found;
}

YMoxVideo* VideoFromPlug(YPlug* plug)
{
    return plug && plug->IsA(YMoxVideo::GetClassId()) ? static_cast<YMoxVideoProperties*>(plug)->GetOwner() : nullptr;
}

class YSceneConnectionPassesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Meshes for the passes, whatever the layer's own record makes.
        saved = GetObjectFactories().mesh;
        GetObjectFactories().mesh = {[](YMoxObjectManager* m) -> YMoxNodeAttribute* { return new PassMesh(m); },
                                     [](YMoxNodeAttribute* a) { return a; }};
        scene = manager->CreateScene();
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override
    {
        manager.reset();
        GetObjectFactories().mesh = saved;
    }

    // A node named name under the scene's root (or the other scene's).
    YMoxNode* Node(const char* name, YMoxScene* in = nullptr)
    {
        YMoxNode* node = manager->CreateNode(name);
        EXPECT_TRUE((in ? in : scene)->GetRootNode()->AddChild(node));
        return node;
    }
    // A mesh for the node; layers are filled before it is attached.
    PassMesh* Mesh() { return static_cast<PassMesh*>(manager->CreateMesh()); }
    static void Attach(YMoxNode* node, YMoxGeometry* mesh) { node->SetNodeAttribute(mesh); }
    int RegisteredNodes() const { return scene->GetSceneRegistry()->GetNodeCount(); }

    YMoxAttributeFactory<YMoxNodeAttribute> saved;
    std::unique_ptr<YMoxObjectManager> manager = std::make_unique<YMoxObjectManager>();
    YMoxScene* scene = nullptr;
};

// --- materials and textures ---------------------------------------------------------------

// One element kind's operations, for tests run over both kinds.
template <class Element, class Object>
struct Kind {
    static Element* Add(YMoxLayer& layer, int reference)
    {
        auto element = std::make_unique<Element>();
        element->SetReferenceMode(reference);
        if constexpr (std::is_same<Element, YMoxLayerElementMaterial>::value)
            return layer.SetMaterials(std::move(element));
        else
            return layer.SetTextures(std::move(element));
    }
    static Object* Make(YMoxObjectManager& manager, const char* name)
    {
        if constexpr (std::is_same<Object, YMoxMaterial>::value)
            return manager.CreateMaterial(name);
        else
            return manager.CreateTexture(name);
    }
    static int Connect(YMoxScene& scene)
    {
        if constexpr (std::is_same<Object, YMoxMaterial>::value)
            return scene.ConnectMaterials();
        else
            return scene.ConnectTextures();
    }
    static int Bake(YMoxScene& scene)
    {
        if constexpr (std::is_same<Object, YMoxMaterial>::value)
            return scene.BakeMaterialConnections();
        else
            return scene.BakeTextureConnections();
    }
    static std::vector<Object*> Connected(YMoxNode& node)
    {
        return Sources<Object>(*node.GetNodeProperties(), &Object::FromPlug);
    }
};
using Materials = Kind<YMoxLayerElementMaterial, YMoxMaterial>;
using Textures = Kind<YMoxLayerElementTexture, YMoxTexture>;

template <class K>
void ExpectConnectPass(YMoxObjectManager& manager, YMoxScene& scene, PassMesh* mesh, YMoxNode* node, int registered)
{
    auto* a = K::Make(manager, "A");
    auto* b = K::Make(manager, "B");
    auto* unused = K::Make(manager, "Unused");
    YMoxLayer& first = *mesh->GetLayer(mesh->CreateLayer());
    YMoxLayer& second = *mesh->GetLayer(mesh->CreateLayer());
    YMoxLayer& third = *mesh->GetLayer(mesh->CreateLayer());
    auto* mapped = K::Add(first, YMoxLayerElement::eIndexToDirect);
    mapped->AddDirect(a);
    mapped->AddDirect(b);
    const int indices[] = {1, 0, 2, -3, 1};
    ASSERT_TRUE(mapped->SetIndexArray(indices, 5));
    K::Add(second, YMoxLayerElement::eDirect)->AddDirect(a); // already connected by then
    K::Add(third, YMoxLayerElement::eIndex)->AddDirect(unused);
    node->SetNodeAttribute(mesh);

    EXPECT_EQ(K::Connect(scene), registered);
    EXPECT_EQ(K::Connected(*node), (std::vector<decltype(a)>{a, b}));
    EXPECT_EQ(mapped->GetIndexArray(), (std::vector<int>{1, 0, -1, -1, 1}));
    // Again: nothing connected twice.
    EXPECT_EQ(K::Connect(scene), registered);
    EXPECT_EQ(K::Connected(*node).size(), 2u);
}

TEST_F(YSceneConnectionPassesTest, ConnectPassesMakeSourcesAndDropIndicesPastTheArray)
{
    YMoxNode* withMaterials = Node("M");
    YMoxNode* withTextures = Node("T");
    ExpectConnectPass<Materials>(*manager, *scene, Mesh(), withMaterials, RegisteredNodes());
    ExpectConnectPass<Textures>(*manager, *scene, Mesh(), withTextures, RegisteredNodes());
}

template <class K>
void ExpectBakePass(YMoxObjectManager& manager, YMoxScene& scene, PassMesh* mesh, YMoxNode* node, int registered)
{
    using Object = typename std::remove_pointer<decltype(K::Make(manager, ""))>::type;
    std::vector<Object*> objects;
    for (const char* name : {"C0", "C1", "C2", "C3"})
        objects.push_back(K::Make(manager, name));
    Object* held = K::Make(manager, "Held");
    YMoxLayer& first = *mesh->GetLayer(mesh->CreateLayer());
    YMoxLayer& second = *mesh->GetLayer(mesh->CreateLayer());
    YMoxLayer& third = *mesh->GetLayer(mesh->CreateLayer());
    auto* direct = K::Add(first, YMoxLayerElement::eDirect);
    direct->AddDirect(held);
    // Indices as read: connection 0 and 1 used, 2 and 3 not; 9 and -2 are
    // out of range.
    auto* mapped = K::Add(second, YMoxLayerElement::eIndexToDirect);
    mapped->AddDirect(held);
    const int indices[] = {0, 1, 1, 9, -2, 0};
    ASSERT_TRUE(mapped->SetIndexArray(indices, 6));
    auto* indexed = K::Add(third, YMoxLayerElement::eIndex);
    node->SetNodeAttribute(mesh);
    for (Object* object : objects)
        ASSERT_TRUE(node->GetNodeProperties()->ConnectSrc(object->GetProperties()));

    EXPECT_EQ(K::Bake(scene), registered);
    // "Direct" is completed from the connection at each missing position.
    EXPECT_EQ(direct->GetDirectObjects(), (std::vector<Object*>{held, objects[1], objects[2], objects[3]}));
    // Connection 0 lands at 1 and connection 1 at 2: the map is whole
    // before any entry changes, so (0, 1) does not collapse to (2, 2).
    EXPECT_EQ(mapped->GetDirectObjects(), (std::vector<Object*>{held, objects[0], objects[1]}));
    EXPECT_EQ(mapped->GetIndexArray(), (std::vector<int>{1, 2, 2, 9, -2, 1}));
    EXPECT_EQ(indexed->GetDirectCount(), 0);
}

TEST_F(YSceneConnectionPassesTest, BakePassesFillDirectArraysFromConnections)
{
    YMoxNode* withMaterials = Node("M");
    YMoxNode* withTextures = Node("T");
    ExpectBakePass<Materials>(*manager, *scene, Mesh(), withMaterials, RegisteredNodes());
    ExpectBakePass<Textures>(*manager, *scene, Mesh(), withTextures, RegisteredNodes());
}

// As after a read: three attached nodes whose layers name a material (by
// "IndexToDirect" indices, one connection referred to twice) and a texture
// ("Direct", empty) fed by a clip, all connected to each node. The connect
// hooks list each object once; each bake appends one use per node, counted
// in the nodes' registry with the texture's clip. The nodes then leave one
// by one, each taking its uses out; the hooks' own use stays.
TEST_F(YSceneConnectionPassesTest, BakedObjectsCountAsTheNodesUses)
{
    YMoxMaterial* wood = manager->CreateMaterial("Wood");
    YMoxTexture* grain = manager->CreateTexture("Grain");
    YMoxVideo* clip = manager->CreateVideo("Clip");
    ASSERT_TRUE(grain->GetTextureProperties()->ConnectSrc(clip->GetVideoProperties()));
    std::vector<YMoxNode*> nodes;
    for (const char* name : {"A", "B", "C"}) {
        PassMesh* mesh = Mesh();
        YMoxLayer& layer = *mesh->GetLayer(mesh->CreateLayer());
        const int indices[] = {0, 0};
        ASSERT_TRUE(Materials::Add(layer, YMoxLayerElement::eIndexToDirect)->SetIndexArray(indices, 2));
        Textures::Add(layer, YMoxLayerElement::eDirect);
        YMoxNode* node = Node(name);
        Attach(node, mesh);
        ASSERT_TRUE(node->GetNodeProperties()->ConnectSrc(wood->GetProperties()));
        ASSERT_TRUE(node->GetNodeProperties()->ConnectSrc(grain->GetProperties()));
        nodes.push_back(node);
    }
    YMoxSceneRegistry* registry = scene->GetSceneRegistry();
    enum class Op { BakeMaterials, BakeTextures, Leave };
    const struct {
        Op op;
        int node;
        int wood, grain, clip;
    } steps[] = {
        {Op::BakeMaterials, -1, 4, 1, 1}, {Op::BakeTextures, -1, 4, 4, 4}, {Op::Leave, 0, 3, 3, 3},
        {Op::Leave, 1, 2, 2, 2},          {Op::Leave, 2, 1, 1, 1},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        switch (steps[i].op) {
        case Op::BakeMaterials:
            EXPECT_EQ(scene->BakeMaterialConnections(), RegisteredNodes());
            break;
        case Op::BakeTextures:
            EXPECT_EQ(scene->BakeTextureConnections(), RegisteredNodes());
            break;
        case Op::Leave:
            ASSERT_EQ(scene->GetRootNode()->RemoveChild(nodes[steps[i].node]), nodes[steps[i].node]);
            break;
        }
        EXPECT_EQ(registry->GetUseCount(wood), steps[i].wood) << "step " << i + 1;
        EXPECT_EQ(registry->GetUseCount(grain), steps[i].grain) << "step " << i + 1;
        EXPECT_EQ(registry->GetUseCount(clip), steps[i].clip) << "step " << i + 1;
    }
    // The bake's results are unchanged: one entry per connection referred to.
    const YMoxLayer& layer = *static_cast<PassMesh*>(nodes[0]->GetNodeAttribute())->GetLayer(0);
    EXPECT_EQ(layer.GetMaterials()->GetDirectObjects(), (std::vector<YMoxMaterial*>{wood}));
    EXPECT_EQ(layer.GetMaterials()->GetIndexArray(), (std::vector<int>{0, 0}));
    EXPECT_EQ(layer.GetTextures()->GetDirectObjects(), (std::vector<YMoxTexture*>{grain}));
}

// What the bake appends counts where the layers count their edits, and
// nowhere else. "Loose" is listed in the registry without being attached:
// its layers follow no registry and nothing counts. "Handed" is attached,
// but its mesh was connected by hand to the other scene's registry: the
// material and texture count there (its disconnecting takes them out
// again), the clip in neither, and the node's registry keeps the hooks'
// uses.
// "Shy" feeds its texture from a clip whose name a listed clip bears: the
// clip is refused and, once "Other" has it listed, Shy's leaving does not
// take Other's use out.
TEST_F(YSceneConnectionPassesTest, BakeCountsOnlyWhereTheLayersCount)
{
    YMoxSceneRegistry* registry = scene->GetSceneRegistry();
    YMoxScene* otherScene = manager->CreateScene();
    ASSERT_NE(otherScene, nullptr);
    YMoxSceneRegistry* elsewhere = otherScene->GetSceneRegistry();
    struct Fed {
        YMoxMaterial* material;
        YMoxTexture* texture;
        YMoxVideo* clip;
    };
    const auto fed = [&](const char* name, const char* clipName) {
        Fed f{manager->CreateMaterial(name), manager->CreateTexture(name), manager->CreateVideo(clipName)};
        EXPECT_TRUE(f.texture->GetTextureProperties()->ConnectSrc(f.clip->GetVideoProperties()));
        return f;
    };
    const auto layered = [&](YMoxNode* node, const Fed& f) {
        PassMesh* mesh = Mesh();
        YMoxLayer& layer = *mesh->GetLayer(mesh->CreateLayer());
        Materials::Add(layer, YMoxLayerElement::eDirect);
        const int indices[] = {0};
        EXPECT_TRUE(Textures::Add(layer, YMoxLayerElement::eIndexToDirect)->SetIndexArray(indices, 1));
        Attach(node, mesh);
        EXPECT_TRUE(node->GetNodeProperties()->ConnectSrc(f.material->GetProperties()));
        EXPECT_TRUE(node->GetNodeProperties()->ConnectSrc(f.texture->GetProperties()));
        return mesh;
    };
    // The namesake is listed before any other clip named "Clip".
    YMoxVideo* namesake = manager->CreateVideo("Clip");
    ASSERT_TRUE(registry->AddVideo(namesake));

    const Fed loose = fed("Loose", "LooseClip");
    YMoxNode* looseNode = manager->CreateNode("Loose");
    ASSERT_TRUE(registry->AddNode(looseNode));
    PassMesh* looseMesh = layered(looseNode, loose);

    const Fed handed = fed("Handed", "HandedClip");
    PassMesh* handedMesh = layered(Node("Handed"), handed);
    handedMesh->ConnectToScene(elsewhere);

    const Fed shy = fed("Shy", "Clip");
    YMoxNode* shyNode = Node("Shy");
    (void)layered(shyNode, shy);

    const auto uses = [](YMoxSceneRegistry* r, const Fed& f) {
        return std::vector<int>{r->GetUseCount(f.material), r->GetUseCount(f.texture), r->GetUseCount(f.clip)};
    };
    using Uses = std::vector<int>;
    EXPECT_EQ(scene->BakeMaterialConnections(), RegisteredNodes());
    EXPECT_EQ(scene->BakeTextureConnections(), RegisteredNodes());
    // The passes' results are the same wherever they count.
    for (PassMesh* mesh : {looseMesh, handedMesh}) {
        EXPECT_EQ(mesh->GetLayer(0)->GetMaterials()->GetDirectCount(), 1);
        EXPECT_EQ(mesh->GetLayer(0)->GetTextures()->GetDirectCount(), 1);
    }
    EXPECT_EQ(uses(registry, loose), (Uses{0, 0, 0}));
    EXPECT_EQ(uses(elsewhere, loose), (Uses{0, 0, 0}));
    EXPECT_EQ(uses(registry, handed), (Uses{1, 1, 1}));
    EXPECT_EQ(uses(elsewhere, handed), (Uses{1, 1, 0}));
    EXPECT_EQ(uses(registry, shy), (Uses{2, 2, 0}));
    EXPECT_EQ(registry->GetUseCount(namesake), 1);

    (void)handedMesh->DisconnectFromScene();
    EXPECT_EQ(uses(elsewhere, handed), (Uses{0, 0, 0}));
    EXPECT_EQ(uses(registry, handed), (Uses{1, 1, 1}));

    // The namesake goes; "Other" lists Shy's clip through its own layers.
    ASSERT_TRUE(registry->RemoveVideo(namesake));
    PassMesh* otherMesh = Mesh();
    ASSERT_EQ(otherMesh->AddTexture(shy.texture, 0), 0);
    Attach(Node("Other"), otherMesh);
    ASSERT_EQ(registry->GetUseCount(shy.clip), 1);
    ASSERT_EQ(scene->GetRootNode()->RemoveChild(shyNode), shyNode);
    EXPECT_EQ(uses(registry, shy), (Uses{1, 2, 1}));
    ASSERT_TRUE(registry->RemoveNode(looseNode));
}

TEST_F(YSceneConnectionPassesTest, PassesSkipNodesWithoutGeometry)
{
    YMoxNode* plain = Node("Plain");
    YMoxNode* light = Node("Lamp");
    light->SetNodeAttribute(manager->CreateLight());
    YMoxMaterial* material = manager->CreateMaterial("M");
    ASSERT_TRUE(plain->GetNodeProperties()->ConnectSrc(material->GetMaterialProperties()));
    EXPECT_EQ(scene->ConnectMaterials(), RegisteredNodes());
    EXPECT_EQ(scene->BakeMaterialConnections(), RegisteredNodes());
    EXPECT_EQ(scene->BakeDeformerConnections(), 0);
    scene->ConnectDeformers();
    EXPECT_EQ(scene->GetDeformerCount(YMoxSceneRegistry::eAnyDeformer), 0);
}

// --- video clips --------------------------------------------------------------------------

TEST_F(YSceneConnectionPassesTest, TexturesGetClipsNamedByMediaOrName)
{
    YMoxNode* node = Node("N");
    struct Case {
        const char* texture;
        const char* file;
        const char* media;
        const char* clip; // null: none made
    } cases[] = {
        {"Wood", "C:/maps/wood.tif", "WoodMedia", "Video::WoodMedia"},
        {"Stone", "C:/maps/stone.tif", "", "Video::Stone"},
        {"Blank", "", "", nullptr},
    };
    std::vector<YMoxTexture*> textures;
    for (const Case& c : cases) {
        YMoxTexture* texture = manager->CreateTexture(c.texture);
        if (*c.file) {
            ASSERT_TRUE(texture->SetFileName(c.file));
        }
        texture->SetMediaName(c.media);
        ASSERT_TRUE(node->GetNodeProperties()->ConnectSrc(texture->GetTextureProperties()));
        textures.push_back(texture);
    }
    ASSERT_EQ(scene->GetSceneRegistry()->GetTextureCount(), 3);
    scene->ConnectVideos();
    scene->ConnectVideos(); // a clip already there is kept, not doubled
    EXPECT_EQ(manager->GetVideoCount(), 2);
    // Each clip made is listed in the scene, once.
    EXPECT_EQ(scene->GetSceneRegistry()->GetVideoCount(), 2);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].texture);
        YMoxVideo* video = textures[i]->GetVideo();
        if (!cases[i].clip) {
            EXPECT_EQ(video, nullptr);
            continue;
        }
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->GetName(), cases[i].clip);
        EXPECT_STREQ(video->GetFileName(), cases[i].file);
        EXPECT_EQ(scene->GetSceneRegistry()->GetUseCount(video), 1);
    }
}

TEST_F(YSceneConnectionPassesTest, AListedTextureWithAClipGetsItListedOnce)
{
    // The texture is listed without joining through a node, so nothing but
    // the pass lists its clip.
    YMoxTexture* texture = manager->CreateTexture("Wood");
    YMoxVideo* video = manager->CreateVideo("Grain");
    ASSERT_TRUE(texture->GetTextureProperties()->ConnectSrc(video->GetVideoProperties()));
    YMoxSceneRegistry* registry = scene->GetSceneRegistry();
    ASSERT_TRUE(registry->AddTexture(texture));
    ASSERT_EQ(registry->GetVideoCount(), 0);
    scene->ConnectVideos();
    scene->ConnectVideos();
    ASSERT_EQ(registry->GetVideoCount(), 1);
    EXPECT_EQ(registry->GetVideo(0), video);
    EXPECT_EQ(registry->GetUseCount(video), 1);
    EXPECT_EQ(manager->GetVideoCount(), 1);
    // Looking for the clip before listing it records no failure.
    EXPECT_FALSE(registry->GetError().HasError()) << registry->GetError().GetLastErrorString();
}

TEST_F(YSceneConnectionPassesTest, LightsOfThisSceneGetTheirGoboClip)
{
    YMoxScene* other = manager->CreateScene();
    auto lamp = [&](const char* name, YMoxScene* in) {
        YMoxNode* node = Node(name, in);
        YMoxLight* light = manager->CreateLight();
        EXPECT_TRUE(light->SetFileName("/gobos/leaves.tif"));
        node->SetNodeAttribute(light);
        return node;
    };
    YMoxNode* parent = lamp("Parent", scene);
    EXPECT_TRUE(parent->AddChild(manager->CreateNode("Child")));
    YMoxNode* alone = lamp("Alone", scene);
    YMoxNode* elsewhere = lamp("Elsewhere", other);

    scene->ConnectVideos();
    // The light with a child gets its clip too; the other scene's light none.
    for (YMoxNode* node : {parent, alone}) {
        SCOPED_TRACE(node->GetName().Buffer());
        const std::vector<YMoxVideo*> clips = Sources<YMoxVideo>(*node->GetNodeProperties(), &VideoFromPlug);
        ASSERT_EQ(clips.size(), 1u);
        EXPECT_EQ(clips[0]->GetName(), "Video::leaves.tif");
        EXPECT_STREQ(clips[0]->GetFileName(), "/gobos/leaves.tif");
    }
    EXPECT_TRUE(Sources<YMoxVideo>(*elsewhere->GetNodeProperties(), &VideoFromPlug).empty());
    scene->ConnectVideos();
    EXPECT_EQ(manager->GetVideoCount(), 2);
}

// A scene object without a property set.
class BareObject final : public YMoxObject {
public:
    using YMoxObject::YMoxObject;
    int GetObjectKind() const override { return eMoxKindGenericNode; }
};

TEST_F(YSceneConnectionPassesTest, CreateAndConnectVideoRefusals)
{
    YMoxNode* node = Node("N");
    BareObject bare(manager.get(), "Bare");
    YMoxTexture* texture = manager->CreateTexture("T");
    const struct {
        const char* what;
        YMoxObject* object;
        const char* file;
        YMoxObjectManager* manager;
    } refused[] = {
        {"null file", node, nullptr, manager.get()},
        {"empty file", node, "", manager.get()},
        {"null object", nullptr, "a.tif", manager.get()},
        {"no property set", &bare, "a.tif", manager.get()},
        {"null manager", node, "a.tif", nullptr},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(CreateAndConnectVideo(r.object, r.file, nullptr, "", "F", r.manager), nullptr);
    }
    EXPECT_EQ(manager->GetVideoCount(), 0);
    YMoxVideo* video = CreateAndConnectVideo(texture, "a.tif", "rel/a.tif", nullptr, "F", manager.get());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetName(), "Video::F");
    EXPECT_STREQ(video->GetRelativeFileName(), "rel/a.tif");
    EXPECT_EQ(texture->GetVideo(), video);
}

// --- deformers ----------------------------------------------------------------------------

// A cluster of the manager linked to the node, with one index.
YMoxCluster* LinkedCluster(YMoxObjectManager& manager, YMoxNode* link, int index)
{
    YMoxCluster* cluster = manager.CreateCluster();
    if (link)
        cluster->SetLink(link);
    cluster->AddControlPointIndex(index, 0.5);
    return cluster;
}

TEST_F(YSceneConnectionPassesTest, DeformersAreNamedFromTheirNodesAndBakedBack)
{
    YMoxNode* bone = Node("Bone");
    YMoxNode* hips = Node("Hips");
    YMoxNode* arm = Node("Arm");
    PassMesh* mesh = Mesh();
    Attach(arm, mesh);
    ASSERT_EQ(mesh->AddCluster(LinkedCluster(*manager, bone, 3)), 0);
    ASSERT_EQ(mesh->AddCluster(LinkedCluster(*manager, nullptr, 4)), 1); // no link: no deformer
    YMoxCluster* second = LinkedCluster(*manager, bone, 5);
    second->SetAssociateModel(hips);
    second->SetLinkMode(YMoxCluster::eTotalOne);
    ASSERT_EQ(mesh->AddCluster(second), 2);

    scene->ConnectDeformers();
    const char* const names[] = {"Deformer::Skin Arm", "SubDeformer::Cluster Bone", "SubDeformer::Cluster Bone 1"};
    ASSERT_EQ(scene->GetDeformerCount(YMoxSceneRegistry::eAnyDeformer), 3);
    std::vector<YMoxDeformer*> deformers;
    for (int i = 0; i < 3; ++i) {
        deformers.push_back(dynamic_cast<YMoxDeformer*>(scene->GetDeformer(i, YMoxSceneRegistry::eAnyDeformer)));
        ASSERT_NE(deformers.back(), nullptr);
        EXPECT_EQ(deformers.back()->GetName(), names[i]);
    }
    YMoxDeformer* skin = deformers[0];
    // node <- skin <- cluster deformers <- link; associate model by reference.
    EXPECT_EQ(Sources<YMoxDeformer>(*arm->GetNodeProperties(), &YMoxDeformer::FromPlug),
              (std::vector<YMoxDeformer*>{skin}));
    EXPECT_EQ(Sources<YMoxDeformer>(*skin->GetProperties(), &YMoxDeformer::FromPlug),
              (std::vector<YMoxDeformer*>{deformers[1], deformers[2]}));
    for (int i : {1, 2})
        EXPECT_EQ(Sources<YMoxNode>(*deformers[i]->GetProperties(), &YMoxNode::FromPlug),
                  (std::vector<YMoxNode*>{bone}));
    EXPECT_EQ(deformers[1]->GetClusterProperties()->SrcModelReferenceProperty().GetCount(), 0);
    EXPECT_EQ(deformers[2]->GetClusterProperties()->SrcModelReferenceProperty().GetAt(0), hips->GetNodeProperties());
    EXPECT_EQ(deformers[2]->GetControlPointIndices()[0], 5);

    // As after a read: the clusters live only as deformers until baked.
    // A node without geometry taking the skin, and sources of the skin that
    // are no cluster deformers, are passed over.
    mesh->RemoveAllClusters();
    ASSERT_TRUE(Node("Plain")->GetNodeProperties()->ConnectSrc(skin->GetProperties()));
    ASSERT_TRUE(skin->GetProperties()->ConnectSrc(manager->CreateDeformer("Other", "Skin")->GetProperties()));
    ASSERT_TRUE(skin->GetProperties()->ConnectSrc(manager->CreateMaterial("M")->GetProperties()));
    EXPECT_EQ(scene->BakeDeformerConnections(), 1);
    ASSERT_EQ(mesh->GetClusterCount(), 2);
    EXPECT_EQ(mesh->GetCluster(0)->GetLink(), bone);
    EXPECT_EQ(mesh->GetCluster(0)->GetAssociateModel(), nullptr);
    EXPECT_EQ(mesh->GetCluster(0)->GetControlPointIndices()[0], 3);
    EXPECT_EQ(mesh->GetCluster(1)->GetLink(), bone);
    EXPECT_EQ(mesh->GetCluster(1)->GetLinkName(), "Model::Bone");
    EXPECT_EQ(mesh->GetCluster(1)->GetAssociateModel(), hips);
    EXPECT_EQ(mesh->GetCluster(1)->GetLinkMode(), YMoxCluster::eTotalOne);

    scene->ClearDeformers();
    EXPECT_EQ(scene->GetDeformerCount(YMoxSceneRegistry::eAnyDeformer), 0);
    EXPECT_EQ(arm->GetNodeProperties()->GetSrcCount(), 0);
    EXPECT_EQ(mesh->GetClusterCount(), 2);
}

// Nodes destroyed after the clusters were linked to them: a cluster whose
// link went makes no deformer, one whose associate model went makes its
// deformer without the reference.
TEST_F(YSceneConnectionPassesTest, DeformersSkipNodesDestroyedSinceLinking)
{
    YMoxNode* bone = Node("Bone");
    YMoxNode* gone = Node("Gone");
    YMoxNode* hips = Node("Hips");
    PassMesh* mesh = Mesh();
    Attach(Node("Arm"), mesh);
    ASSERT_EQ(mesh->AddCluster(LinkedCluster(*manager, gone, 1)), 0);
    YMoxCluster* kept = LinkedCluster(*manager, bone, 2);
    kept->SetAssociateModel(hips);
    ASSERT_EQ(mesh->AddCluster(kept), 1);
    ASSERT_TRUE(manager->DestroyNode(gone, false));
    ASSERT_TRUE(manager->DestroyNode(hips, false));

    scene->ConnectDeformers();
    ASSERT_EQ(scene->GetDeformerCount(YMoxSceneRegistry::eClusterDeformer), 1);
    auto* deformer = dynamic_cast<YMoxDeformer*>(scene->GetDeformer(0, YMoxSceneRegistry::eClusterDeformer));
    ASSERT_NE(deformer, nullptr);
    EXPECT_EQ(deformer->GetName(), "SubDeformer::Cluster Bone");
    EXPECT_EQ(Sources<YMoxNode>(*deformer->GetProperties(), &YMoxNode::FromPlug), (std::vector<YMoxNode*>{bone}));
    EXPECT_EQ(deformer->GetClusterProperties()->SrcModelReferenceProperty().GetCount(), 0);
    scene->ClearDeformers();
}

TEST_F(YSceneConnectionPassesTest, ClusterDeformerNamesSkipTakenNumbers)
{
    YMoxNode* bone = Node("Model::Bone");
    // Names read earlier hold the first two choices.
    for (const char* taken : {"Cluster Bone", "Cluster Bone 1"})
        ASSERT_TRUE(scene->AddDeformer(manager->CreateDeformer(taken, "Cluster")));
    for (const char* name : {"Arm", "Leg"}) {
        PassMesh* mesh = Mesh();
        Attach(Node(name), mesh);
        for (int i = 0; i < 2; ++i)
            ASSERT_GE(mesh->AddCluster(LinkedCluster(*manager, bone, i)), 0);
    }
    scene->ConnectDeformers();
    std::vector<std::string> names;
    for (int i = 0; i < scene->GetDeformerCount(YMoxSceneRegistry::eClusterDeformer); ++i)
        names.push_back(scene->GetDeformer(i, YMoxSceneRegistry::eClusterDeformer)->GetName().Buffer());
    EXPECT_EQ(names, (std::vector<std::string>{"SubDeformer::Cluster Bone", "SubDeformer::Cluster Bone 1",
                                               "SubDeformer::Cluster Bone 2", "SubDeformer::Cluster Bone 3",
                                               "SubDeformer::Cluster Bone 4", "SubDeformer::Cluster Bone 5"}));
}

TEST_F(YSceneConnectionPassesTest, ClearDeformersTakesRepeatedEntriesOutWhole)
{
    YMoxDeformer* twice = manager->CreateDeformer("Cluster Twice", "Cluster");
    YMoxDeformer* skin = manager->CreateDeformer("Skin Twice", "Skin");
    for (YMoxDeformer* deformer : {twice, twice, skin, skin, skin})
        ASSERT_TRUE(scene->AddDeformer(deformer));
    // One made by another manager is taken out but not destroyed here.
    YMoxObjectManager foreign;
    YMoxDeformer* stranger = foreign.CreateDeformer("Stranger", "Cluster");
    ASSERT_TRUE(scene->AddDeformer(stranger));
    ASSERT_EQ(scene->GetSceneRegistry()->GetUseCount(twice), 2);

    scene->ClearDeformers();
    EXPECT_EQ(scene->GetDeformerCount(YMoxSceneRegistry::eAnyDeformer), 0);
    EXPECT_EQ(scene->FindDeformer("SubDeformer::Cluster Twice"), nullptr);
    EXPECT_FALSE(manager->DestroyDeformer(twice)); // already gone
    EXPECT_FALSE(manager->DestroyDeformer(skin));
    EXPECT_TRUE(foreign.DestroyDeformer(stranger));
}

// --- teardown -----------------------------------------------------------------------------

// A scene's worth of every kind this layer makes, connected as a write
// leaves it (deformers still registered).
void FillScene(YMoxObjectManager& manager, YMoxScene& scene, const std::string& tag)
{
    YMoxNode* bone = manager.CreateNode(("Bone" + tag).c_str());
    ASSERT_TRUE(scene.GetRootNode()->AddChild(bone));
    for (int i = 0; i < 5; ++i) {
        const std::string name = tag + std::to_string(i);
        YMoxNode* node = manager.CreateNode(("Mesh" + name).c_str());
        ASSERT_TRUE(bone->AddChild(node));
        auto* mesh = static_cast<PassMesh*>(manager.CreateMesh());
        ASSERT_GE(mesh->AddMaterial(manager.CreateMaterial(("M" + name).c_str()), 0), 0);
        YMoxTexture* texture = manager.CreateTexture(("T" + name).c_str());
        ASSERT_TRUE(texture->SetFileName(("/maps/" + name + ".tif").c_str()));
        ASSERT_GE(mesh->AddTexture(texture, 0), 0);
        ASSERT_GE(mesh->AddCluster(LinkedCluster(manager, bone, i)), 0);
        node->SetNodeAttribute(mesh);
    }
    YMoxPose* pose = manager.CreatePose(("Bind" + tag).c_str(), 1);
    ASSERT_GE(pose->Add(bone->GetName().Buffer(), YXMatrix().SetIdentity(), false), 0);
    ASSERT_TRUE(scene.AddPose(pose));
    EXPECT_EQ(scene.ConnectMaterials(), scene.GetSceneRegistry()->GetNodeCount());
    EXPECT_EQ(scene.ConnectTextures(), scene.GetSceneRegistry()->GetNodeCount());
    scene.ConnectVideos();
    scene.ConnectDeformers();
}

TEST_F(YSceneConnectionPassesTest, ManagerHoldingEveryKindTearsDownClean)
{
    for (bool destroyAllFirst : {false, true}) {
        SCOPED_TRACE(destroyAllFirst);
        auto own = std::make_unique<YMoxObjectManager>();
        YMoxScene* a = own->CreateScene();
        YMoxScene* b = own->CreateScene();
        FillScene(*own, *a, "a");
        FillScene(*own, *b, "b");
        // A skin and a cluster deformer per mesh.
        EXPECT_EQ(a->GetDeformerCount(YMoxSceneRegistry::eAnyDeformer), 10);
        EXPECT_EQ(own->GetVideoCount(), 10);
        if (destroyAllFirst)
            own->DestroyAllObjects();
        own.reset(); // the sanitizers check the rest
    }
}

} // namespace
