// The layer container: layers by index and by kind, materials and textures
// added, counted, fetched and found by name per layer, layer indices from
// files that would make too many layers, registration with a scene
// registry, and copies.
#include <gtest/gtest.h>

#include <memory>

#include "geometry/LayerTestSupport.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerContainer.h"
#include "scene/YMoxGeometryAccess.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxTexture.h"

namespace {

using namespace geometrytest;
using E = YMoxLayerElement;

// Builds small geometries layer by layer and checks what the container answers about them.
// Materials and textures go in through the add calls, are read back by position, name or kind, and
// are then followed into a scene registry, a copied geometry, a node's connections and the scene's
// access record. The fixture's tests share one registry, whose use counts show whether connecting,
// copying, clearing and disconnecting stay balanced. Members are destroyed in reverse order, so
// the geometry goes before the registry and the manager it was given. The node test stands outside
// the fixture and builds its own manager.
class YMoxLayerContainerTest : public ::testing::Test {
protected:
    // A layer with an element of each kind given.
    void LayerWith(std::initializer_list<int> kinds)
    {
        // CreateLayer answers the index of the new layer, which GetLayer turns into the pointer.
        // Kinds other than normals and UVs are passed over, so an empty list still makes a layer,
        // just one without elements.
        YMoxLayer* layer = geometry.GetLayer(geometry.CreateLayer());
        for (int kind : kinds) {
            if (kind == E::eNormal)
                layer->SetNormals(std::make_unique<YMoxLayerElementNormal>());
            if (kind == E::eUV)
                layer->SetUVs(std::make_unique<YMoxLayerElementUV>());
        }
    }
    // Counts uses in the fixture's registry, not in the other registry that one test creates. An
    // object held in two layers counts twice, as the registration test shows.
    int Uses(const void* object) const { return registry.GetUseCount(SharedObjects::AsObject(object)); }

    YMoxObjectManager manager;
    YMoxSceneRegistry registry{nullptr};
    SharedObjects shared;
    TestGeometry geometry{&manager};
};

TEST_F(YMoxLayerContainerTest, LayersByIndex)
{
    EXPECT_EQ(geometry.GetLayerCount(), 0);
    // An index is valid from 0 up to the count less one, so with no layers even 0 answers null.
    // After two layers are made, 1 is the last valid index and both -1 and 2 answer null.
    EXPECT_EQ(geometry.GetLayer(0), nullptr);
    EXPECT_EQ(geometry.CreateLayer(), 0);
    EXPECT_EQ(geometry.CreateLayer(), 1);
    EXPECT_NE(geometry.GetLayer(1), nullptr);
    EXPECT_EQ(geometry.GetLayer(-1), nullptr);
    EXPECT_EQ(geometry.GetLayer(2), nullptr);
    geometry.ClearLayers();
    EXPECT_EQ(geometry.GetLayerCount(), 0);
}

TEST_F(YMoxLayerContainerTest, LayersByKind)
{
    // The three layers are chosen with gaps: layer 0 has normals and UVs, layer 1 is empty and
    // layer 2 has UVs. A position among the layers of one kind therefore differs from the plain
    // layer index.
    LayerWith({E::eNormal, E::eUV});
    LayerWith({});
    LayerWith({E::eUV});
    EXPECT_EQ(geometry.GetLayerCountByType(E::eUV), 2);
    EXPECT_EQ(geometry.GetLayerCountByType(E::eNormal), 1);
    EXPECT_EQ(geometry.GetLayerCountByType(7), 0);
    EXPECT_EQ(geometry.GetLayerIndexByType(0, E::eUV), 0);
    // Counting UV layers from zero, number 0 is layer 0 and number 1 is layer 2, because the empty
    // layer 1 is skipped. Number 2 does not exist and answers -1.
    EXPECT_EQ(geometry.GetLayerIndexByType(1, E::eUV), 2);
    EXPECT_EQ(geometry.GetLayerIndexByType(2, E::eUV), -1);
    EXPECT_EQ(geometry.GetLayerIndexByType(-1, E::eUV), -1);
    EXPECT_EQ(geometry.GetLayerByType(1, E::eUV), geometry.GetLayer(2));
    EXPECT_EQ(geometry.GetLayerByType(0, E::eVertexColor), nullptr);

    struct Row {
        int layer, kind, typedIndex;
    };
    // The typed index is the number of layers with that kind up to and including the given layer,
    // less one. The layer itself need not hold the kind: layers 1 and 2 have no normals, yet both
    // answer 0 because layer 0 is the latest one that does. UVs give 0 at layer 1 and 1 at layer
    // 2. A kind with no layer so far, or a layer index outside 0 to 2, gives -1.
    const Row rows[] = {{0, E::eNormal, 0}, {1, E::eNormal, 0}, {2, E::eNormal, 0}, {2, E::eUV, 1},
                        {1, E::eUV, 0},     {0, E::eMaterial, -1}, {3, E::eUV, -1}, {-1, E::eUV, -1}};
    for (const Row& row : rows)
        EXPECT_EQ(geometry.GetLayerTypedIndex(row.layer, row.kind), row.typedIndex) << row.layer << " " << row.kind;
}

TEST_F(YMoxLayerContainerTest, AddingMaterialsAndTextures)
{
    YMoxTexture* wood = shared.Texture("Wood");
    EXPECT_EQ(geometry.AddTexture(wood, 0), 0);
    // Adding a texture its layer already holds answers the position it has and stores no second
    // entry, so the direct count below stays 1.
    EXPECT_EQ(geometry.AddTexture(wood, 0), 0);
    const YMoxLayerElementTexture* textures = geometry.GetLayer(0)->GetTextures();
    ASSERT_NE(textures, nullptr);
    EXPECT_EQ(textures->GetReferenceMode(), E::eIndexToDirect);
    EXPECT_EQ(textures->GetDirectCount(), 1);

    YMoxMaterial* red = shared.Material("Red");
    YMoxMaterial* blue = shared.Material("Blue");
    // Asking for layer 2 while only layer 0 exists makes layers 1 and 2 first, which brings the
    // count to 3. The material element itself is created in the requested layer alone, so layers 0
    // and 1 still have none.
    EXPECT_EQ(geometry.AddMaterial(red, 2), 0);
    // A repeated material is refused with -1, unlike a repeated texture, which answers its
    // existing position. A caller cannot treat the two add calls alike.
    EXPECT_EQ(geometry.AddMaterial(red, 2), -1);
    EXPECT_EQ(geometry.AddMaterial(blue, 2), 1);
    EXPECT_EQ(geometry.GetLayerCount(), 3);
    EXPECT_EQ(geometry.GetLayer(0)->GetMaterials(), nullptr);
    EXPECT_EQ(geometry.GetLayer(1)->GetMaterials(), nullptr);
    ASSERT_NE(geometry.GetLayer(2)->GetMaterials(), nullptr);
    // An element made by AddMaterial starts in direct mode, while the one AddTexture made above is
    // in index-to-direct mode.
    EXPECT_EQ(geometry.GetLayer(2)->GetMaterials()->GetReferenceMode(), E::eDirect);

    EXPECT_EQ(geometry.GetMaterialCount(2), 2);
    EXPECT_EQ(geometry.GetMaterial(1, 2), blue);
    EXPECT_EQ(geometry.GetTextureCount(0), 1);
    EXPECT_EQ(geometry.GetTexture(0, 0), wood);
    for (int index : {-1, 2})
        EXPECT_EQ(geometry.GetMaterial(index, 2), nullptr) << index;
    EXPECT_EQ(geometry.GetMaterialCount(0), 0);
    // Reading does not create layers: a layer without the element and a layer index past the end
    // both count 0 and leave the layer count alone.
    EXPECT_EQ(geometry.GetMaterialCount(5), 0);
    EXPECT_EQ(geometry.GetTexture(0, 1), nullptr);

    // A refused add must leave no trace. The checks after these calls show that neither a new
    // layer nor an empty material element in layer 0 was left behind.
    EXPECT_EQ(geometry.AddMaterial(red, -1), -1);
    EXPECT_EQ(geometry.AddMaterial(nullptr, 0), -1);
    EXPECT_EQ(geometry.AddTexture(nullptr, 0), -1);
    EXPECT_EQ(geometry.GetLayerCount(), 3);
    EXPECT_EQ(geometry.GetLayer(0)->GetMaterials(), nullptr);
}

// A layer index read from a file may be anything: far past the count it
// is refused before a single layer is made.
TEST_F(YMoxLayerContainerTest, LayerIndexFarPastTheCountIsRefused)
{
    YMoxMaterial* red = shared.Material("Red");
    const int limit = YMoxLayerContainer::kMaxLayersAddedAtOnce;
    // Both values are tried on an empty container: the first is one past the largest accepted
    // index, the second is large enough that creating the layers one by one would exhaust memory
    // or time.
    for (int layer : {limit + 1, 2000000000}) {
        EXPECT_EQ(geometry.AddMaterial(red, layer), -1) << layer;
        EXPECT_EQ(geometry.AddTexture(shared.Texture("Wood"), layer), -1) << layer;
        // This one is an assertion, not an expectation, so the test stops at once if layers were
        // created, before it goes on to the next index.
        ASSERT_EQ(geometry.GetLayerCount(), 0);
    }
    EXPECT_EQ(geometry.GetLastErrorID(), YMoxLayerContainer::eLayerIndexTooLarge);
    EXPECT_STREQ(geometry.GetLastErrorString(), "Layer index too far past the layer count");

    // The bound is inclusive. With no layers yet, index limit is accepted and layers 0 to limit
    // are made, which is limit + 1 of them.
    EXPECT_EQ(geometry.AddMaterial(red, limit), 0);
    EXPECT_EQ(geometry.GetLayerCount(), limit + 1);
}

// Reference "Index" counts the objects connected to the owner node; a
// container without a node has none.
TEST_F(YMoxLayerContainerTest, IndexReferenceWithoutNodeCountsNothing)
{
    YMoxMaterial* red = shared.Material("Red");
    ASSERT_EQ(geometry.AddMaterial(red, 0), 0);
    YMoxLayerElementMaterial* materials = geometry.GetLayer(0)->GetMaterials();
    materials->SetReferenceMode(E::eIndex);
    // Four index entries are set to show that the array's length does not stand in for the count:
    // without a node the answer is still 0.
    ASSERT_TRUE(materials->SetIndexArray(std::vector<int>{0, 2, 2, 5}.data(), 4));
    EXPECT_EQ(geometry.GetMaterialCount(0), 0);
    EXPECT_EQ(geometry.GetMaterial(0, 0), nullptr);
    // The direct entry was kept all along; the reference mode just decides where the container
    // looks. Back in index-to-direct mode the count is 1 and red is found again.
    materials->SetReferenceMode(E::eIndexToDirect);
    EXPECT_EQ(geometry.GetMaterialCount(0), 1);
    EXPECT_EQ(geometry.GetMaterial(0, 0), red);
}

TEST_F(YMoxLayerContainerTest, IndexByName)
{
    YMoxMaterial* blue = shared.Material("Blue");
    YMoxMaterial* red = shared.Material("Red");
    YMoxMaterial* unnamed = shared.Material("");
    ASSERT_EQ(geometry.AddMaterial(blue, 0), 0);
    ASSERT_EQ(geometry.AddMaterial(red, 0), 1);
    ASSERT_EQ(geometry.AddMaterial(unnamed, 0), 2);
    // A texture with the same short name as a material shows that the two lookups are separate:
    // "Red" is 1 among the materials and 0 among the textures.
    ASSERT_EQ(geometry.AddTexture(shared.Texture("Red"), 0), 0);

    EXPECT_STREQ(SharedObjects::AsObject(red)->GetName(), "Material::Red");
    EXPECT_EQ(geometry.GetMaterialIndex("Red", 0), 1);
    EXPECT_EQ(geometry.GetMaterialIndex("Material::Red", 0), 1);
    // The part before the double colon is dropped and not compared, so a texture prefix still
    // finds the material. The rest must match exactly, including case, which is why "red" fails.
    EXPECT_EQ(geometry.GetMaterialIndex("Texture::Red", 0), 1);
    EXPECT_EQ(geometry.GetMaterialIndex("red", 0), -1);
    EXPECT_EQ(geometry.GetMaterialIndex("", 0), 2);
    EXPECT_EQ(geometry.GetMaterialIndex(nullptr, 0), -1);
    EXPECT_EQ(geometry.GetMaterialIndex("Red", 1), -1);
    EXPECT_EQ(geometry.GetTextureIndex("Red", 0), 0);
    EXPECT_EQ(geometry.GetTextureIndex("Blue", 0), -1);
}

TEST_F(YMoxLayerContainerTest, SceneRegistration)
{
    YMoxMaterial* red = shared.Material("Red");
    YMoxMaterial* blue = shared.Material("Blue");
    YMoxTexture* wood = shared.Texture("Wood");
    ASSERT_EQ(geometry.AddMaterial(red, 0), 0);
    ASSERT_EQ(geometry.AddMaterial(red, 1), 0);
    ASSERT_EQ(geometry.AddTexture(wood, 1), 0);
    ASSERT_EQ(geometry.AddMaterial(blue, 2), 0);
    // Switching layer 2 to the index mode before connecting keeps its directly held blue out of
    // the registry, so blue's use count stays 0 below.
    geometry.GetLayer(2)->GetMaterials()->SetReferenceMode(E::eIndex);

    EXPECT_EQ(geometry.DisconnectFromScene(), 0);
    geometry.ConnectToScene(&registry);
    // Connecting again to the same registry must not register the objects twice. Red counts 2
    // because two layers hold it, not because of the second call.
    geometry.ConnectToScene(&registry);
    EXPECT_EQ(geometry.GetSceneRegistry(), &registry);
    EXPECT_EQ(Uses(red), 2);
    EXPECT_EQ(Uses(wood), 1);
    EXPECT_EQ(Uses(blue), 0);

    // Added while connected: registered at once, unless the element counts
    // the node's connections.
    YMoxTexture* stone = shared.Texture("Stone");
    ASSERT_EQ(geometry.AddTexture(stone, 0), 0);
    EXPECT_EQ(Uses(stone), 1);
    EXPECT_EQ(geometry.AddMaterial(shared.Material("Green"), 2), 1);
    // The registry counts distinct materials, so red's two uses make 1. Green went into layer 2,
    // which is in index mode, and was not registered.
    EXPECT_EQ(registry.GetMaterialCount(), 1);

    YMoxSceneRegistry other(nullptr);
    // Connecting to another registry first withdraws from the current one, so the fixture's
    // registry ends up with no materials or textures and the new one holds red twice.
    geometry.ConnectToScene(&other);
    EXPECT_EQ(registry.GetMaterialCount(), 0);
    EXPECT_EQ(registry.GetTextureCount(), 0);
    EXPECT_EQ(other.GetUseCount(SharedObjects::AsObject(red)), 2);

    // The number returned is not the sum of uses: red in two layers, wood and stone make four
    // entries, but the call answers 3.
    EXPECT_EQ(geometry.DisconnectFromScene(), 3);
    EXPECT_EQ(geometry.GetSceneRegistry(), nullptr);
    EXPECT_EQ(other.GetMaterialCount(), 0);

    // A registry letting go of everything is forgotten without a word to it.
    geometry.ConnectToScene(&registry);
    // Forgetting just drops the pointer. Red's two uses stay in the registry because no release is
    // sent to it, so this suits a registry that is clearing its own records, not an ordinary
    // disconnection.
    geometry.ForgetSceneRegistry();
    EXPECT_EQ(geometry.GetSceneRegistry(), nullptr);
    EXPECT_EQ(Uses(red), 2);
}

TEST_F(YMoxLayerContainerTest, CopySharesObjects)
{
    YMoxMaterial* red = shared.Material("Red");
    ASSERT_EQ(geometry.AddMaterial(red, 1), 0);
    // Layer 0 exists already, since adding to layer 1 made the layers before it. SetUVs answers
    // the stored element, which lets the value be added in the same statement.
    geometry.GetLayer(0)->SetUVs(std::make_unique<YMoxLayerElementUV>())->AddDirect(YVector2(0.5, 1.0));
    geometry.ConnectToScene(&registry);

    TestGeometry copy(&manager);
    // The copy starts with three layers and the source has two, so a result of 2 proves that the
    // old layers are replaced, not kept or appended to.
    copy.CreateLayer();
    copy.CreateLayer();
    copy.CreateLayer();
    copy.ConnectToScene(&registry);
    copy.CopyLayers(geometry);
    EXPECT_EQ(copy.GetLayerCount(), 2);
    EXPECT_EQ(copy.GetMaterial(0, 1), red);
    EXPECT_NE(copy.GetLayer(0)->GetUVs(), geometry.GetLayer(0)->GetUVs());
    EXPECT_EQ(copy.GetLayer(0)->GetUVs()->GetDirectAt(0), YVector2(0.5, 1.0));
    // Each of the two connected containers holds red once. The copied element registers its
    // objects because the target was already connected.
    EXPECT_EQ(Uses(red), 2);

    YMoxLayer* first = geometry.GetLayer(0);
    // Copying a geometry onto itself must leave it as it was. Clearing the target before reading
    // the source would lose the layers, and the unchanged layer pointer shows that they were not
    // rebuilt.
    geometry.Copy(geometry);
    EXPECT_EQ(geometry.GetLayerCount(), 2);
    EXPECT_EQ(geometry.GetLayer(0), first);
    EXPECT_EQ(geometry.GetMaterial(0, 1), red);
    (void)geometry.DisconnectFromScene();
    (void)copy.DisconnectFromScene();
}

// Replacing or clearing the layers of a connected container keeps the
// registry's counts in step with what its elements hold, so that another
// geometry's use of a shared material survives this one's disconnection.
TEST_F(YMoxLayerContainerTest, LayersReplacedWhileConnectedKeepTheCountsBalanced)
{
    YMoxMaterial* red = shared.Material("Red");
    YMoxMaterial* blue = shared.Material("Blue");
    ASSERT_EQ(geometry.AddMaterial(red, 0), 0);
    geometry.ConnectToScene(&registry);

    TestGeometry copy(&manager);
    ASSERT_EQ(copy.AddMaterial(blue, 0), 0);
    copy.ConnectToScene(&registry);
    // The replaced layer must release blue and the new one must register red. If either half were
    // missed, blue would stay at 1 or red would stay at 1.
    copy.CopyLayers(geometry);
    EXPECT_EQ(Uses(red), 2);
    EXPECT_EQ(Uses(blue), 0);
    EXPECT_EQ(copy.DisconnectFromScene(), 1);
    EXPECT_EQ(Uses(red), 1);

    copy.ConnectToScene(&registry);
    EXPECT_EQ(Uses(red), 2);
    // Clearing while connected gives back this container's use of red, taking the count from 2 to
    // 1. The disconnection that follows has nothing left to release and must not lower it again.
    copy.ClearLayers();
    EXPECT_EQ(Uses(red), 1);
    EXPECT_EQ(copy.DisconnectFromScene(), 0);
    EXPECT_EQ(Uses(red), 1);
    EXPECT_EQ(geometry.DisconnectFromScene(), 1);
    EXPECT_EQ(registry.GetMaterialCount(), 0);
}

// Reference "Index" counts and fetches the textures and materials connected
// to the owner node, in connection order.
TEST(YMoxLayerContainerConnectedTest, IndexReferenceReachesTheNodesConnections)
{
    YMoxObjectManager manager;
    YMoxNode* node = manager.CreateNode("Holder");
    ASSERT_NE(node, nullptr);
    TestGeometry geometry(&manager);
    YMoxTexture* textures[] = {manager.CreateTexture("A"), manager.CreateTexture("B"),
                               manager.CreateTexture("C")};
    YMoxMaterial* material = manager.CreateMaterial("M");
    ASSERT_EQ(geometry.AddTexture(textures[0], 0), 0);
    YMoxLayerElementTexture* element = geometry.GetLayer(0)->GetTextures();
    element->SetReferenceMode(E::eIndex);
    // The index values do not choose among the connected textures. Position 1 holds index 2, yet
    // further down position 1 answers the second connected texture and not the third.
    ASSERT_TRUE(element->SetIndexArray(std::vector<int>{0, 2, 2, 5}.data(), 4));
    EXPECT_EQ(geometry.GetTextureCount(0), 0);

    geometry.ConnectToNode(node);
    YMoxNodeProperties* set = node->GetNodeProperties();
    // The material is connected first on purpose: it must not take up a place among the textures,
    // so the texture connected next is number 0.
    ASSERT_TRUE(set->ConnectSrc(material->GetProperties()));
    ASSERT_TRUE(set->ConnectSrc(textures[2]->GetProperties()));
    EXPECT_EQ(geometry.GetTextureCount(0), 1);
    EXPECT_EQ(geometry.GetTexture(0, 0), textures[2]);
    // Connecting A and B after C gives the order C, A, B, which differs both from the order of
    // creation and from the order in the array.
    ASSERT_TRUE(set->ConnectSrc(textures[0]->GetProperties()));
    ASSERT_TRUE(set->ConnectSrc(textures[1]->GetProperties()));
    EXPECT_EQ(geometry.GetTextureCount(0), 3);
    EXPECT_EQ(geometry.GetTexture(1, 0), textures[0]);
    EXPECT_EQ(geometry.GetTexture(2, 0), textures[1]);
    for (int index : {-1, 3})
        EXPECT_EQ(geometry.GetTexture(index, 0), nullptr) << index;

    ASSERT_EQ(geometry.AddMaterial(material, 1), 0);
    geometry.GetLayer(1)->GetMaterials()->SetReferenceMode(E::eIndex);
    // Two index entries against one connected material: the count follows the connection and is 1,
    // and position 1 answers null.
    ASSERT_TRUE(geometry.GetLayer(1)->GetMaterials()->ResizeIndexArray(2));
    EXPECT_EQ(geometry.GetMaterialCount(1), 1);
    EXPECT_EQ(geometry.GetMaterial(0, 1), material);
    EXPECT_EQ(geometry.GetMaterial(1, 1), nullptr);
    // The material remains in the element's direct entries, but in index mode it is reached
    // through the node, so losing the node makes it unreachable.
    geometry.DisconnectFromNode();
    EXPECT_EQ(geometry.GetMaterial(0, 1), nullptr);
}

// The scene reads the material and texture elements through the access
// record that the geometry layer fills at start-up.
TEST_F(YMoxLayerContainerTest, SceneReadsLayersThroughTheAccessRecord)
{
    YMoxMaterial* red = shared.Material("Red");
    YMoxTexture* wood = shared.Texture("Wood");
    ASSERT_EQ(geometry.AddMaterial(red, 1), 0);
    ASSERT_EQ(geometry.AddTexture(wood, 1), 0);
    const YMoxGeometryAccess& access = GetGeometryAccess();
    // The record holds function pointers, so they are checked before the first call through them.
    ASSERT_TRUE(access.layerCount && access.element && access.elementObject);

    EXPECT_EQ(access.layerCount(&geometry), 2);
    // The -1 values are markers: a failed read answers false and leaves mode untouched. The three
    // failures are a layer without materials, a layer past the end and a kind the layer does not
    // hold.
    int mode = -1, count = -1;
    EXPECT_FALSE(access.element(&geometry, 0, eMoxLayerMaterials, &mode, &count));
    EXPECT_FALSE(access.element(&geometry, 2, eMoxLayerMaterials, &mode, &count));
    EXPECT_FALSE(access.element(&geometry, 1, E::eUV, &mode, &count));
    EXPECT_EQ(mode, -1);
    ASSERT_TRUE(access.element(&geometry, 1, eMoxLayerTextures, &mode, &count));
    EXPECT_EQ(mode, E::eIndexToDirect);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(access.elementObject(&geometry, 1, eMoxLayerMaterials, 0), SharedObjects::AsObject(red));
    EXPECT_EQ(access.elementObject(&geometry, 1, eMoxLayerTextures, 0), SharedObjects::AsObject(wood));
    EXPECT_EQ(access.elementObject(&geometry, 1, eMoxLayerTextures, 1), nullptr);

    // An attribute that holds no layers shows none.
    class Other : public YMoxNodeAttribute {
    public:
        using YMoxNodeAttribute::YMoxNodeAttribute;
        // It reports itself as a mesh although it is not a layer container, so the access
        // functions must not rely on the attribute type alone before reading layers.
        int GetAttributeType() const override { return eMoxAttributeMesh; }
    } other(&manager);
    EXPECT_EQ(access.layerCount(&other), 0);
    EXPECT_EQ(access.elementObject(&other, 0, eMoxLayerMaterials, 0), nullptr);
}

} // namespace
