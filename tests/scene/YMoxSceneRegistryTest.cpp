// The scene registry: its root, the node list, the counted lists of shared
// objects with their codes, name lookups that follow renames and never
// reorder a list, node gathering, detaching, objects and registries going
// in either order, and lists of 100,000 entries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/YMoxObjectManager.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/SceneTestSupport.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"

namespace {

using namespace scenetest;

// A shared object of a higher layer: its kind and, for deformers, its type
// name.
class Shared : public YMoxObject {
public:
    // The type name pointer is stored, not copied, so it must outlive the object; the tests pass
    // string literals. Objects that are not deformers keep the empty default.
    Shared(const char* name, int kind, const char* typeName = "")
        : YMoxObject(nullptr, name), mKind(kind), mTypeName(typeName)
    {
    }
    int GetObjectKind() const override { return mKind; }
    YString GetTypeName() const override { return YString(mTypeName); }

private:
    int mKind;
    const char* mTypeName;
};

// A geometry that counts how often it was told to forget its registry.
class Geometry : public YMoxNodeAttribute {
public:
    explicit Geometry(YMoxObjectManager* manager) : YMoxNodeAttribute(manager) {}
    int GetAttributeType() const override { return eMoxAttributeMesh; }
    void ForgetSceneRegistry() override { ++forgotten; }
    // Public so that a test can read it directly; the detaching test expects exactly one call.
    int forgotten = 0;
};

// Gives each test a fresh manager and a registry built on it, so codes, use counts and lists never
// carry over from one test to another.
class YMoxSceneRegistryTest : public ::testing::Test {
protected:
    YMoxNode* Node(const char* name)
    {
        YMoxNode* node = manager.CreateNode(name);
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed creation
        // is recorded here and the null pointer still reaches the caller.
        EXPECT_NE(node, nullptr);
        return node;
    }
    // The registry's last code and text.
    void ExpectError(int code, const char* text)
    {
        // Reads the last error without clearing it, so a code left by an earlier call would also
        // satisfy this check. Where the same code is expected several times in a row, the tests
        // clear the error before each call.
        EXPECT_EQ(registry.GetLastErrorID(), code);
        EXPECT_STREQ(registry.GetLastErrorString(), text);
    }

    // The manager is declared before the registry because members are built in this order and
    // destroyed in reverse: the registry receives a finished manager and goes before it. Objects
    // local to a test body go earlier still, often while they are listed.
    YMoxObjectManager manager;
    YMoxSceneRegistry registry{&manager};
};

// The operations of one shared-object list, with its codes.
struct SharedList {
    // Used as the trace label, so that a failure in a loop over the table tells which list it came
    // from.
    const char* what;
    // The kind given to the test objects. Deformers share the generic node kind, so the kind alone
    // does not tell those two lists apart.
    int kind;
    // Pointers to members, called as (registry.*list.add)(&object); the outer parentheses are
    // needed because the call binds tighter than the member access.
    bool (YMoxSceneRegistry::*add)(YMoxObject*);
    bool (YMoxSceneRegistry::*remove)(YMoxObject*);
    // Count and get are plain function pointers rather than members, since the deformer calls take
    // an extra type argument that the other lists lack.
    int (*count)(const YMoxSceneRegistry&);
    YMoxObject* (*get)(YMoxSceneRegistry&, int);
    // The code expected when a removal gives up one use while others remain; the next one is
    // expected when the object is not listed at all.
    int inUse;
    int notFound;
    // Empty for the lists whose codes carry no text.
    const char* inUseText;
    const char* notFoundText;
};

// The rows are filled by position, so they must follow the field order of the struct. The lambdas
// capture nothing, which lets them convert to function pointers. The deformer row passes type 0,
// which covers deformers of every type name.
const SharedList kSharedLists[] = {
    {"material", eMoxKindMaterial, &YMoxSceneRegistry::AddMaterial, &YMoxSceneRegistry::RemoveMaterial,
     [](const YMoxSceneRegistry& r) { return r.GetMaterialCount(); },
     [](YMoxSceneRegistry& r, int i) { return r.GetMaterial(i); }, 4, 5, "Material still in use.",
     "Material not found."},
    {"texture", eMoxKindTexture, &YMoxSceneRegistry::AddTexture, &YMoxSceneRegistry::RemoveTexture,
     [](const YMoxSceneRegistry& r) { return r.GetTextureCount(); },
     [](YMoxSceneRegistry& r, int i) { return r.GetTexture(i); }, 6, 7, "Texture still in use.",
     "Texture not found."},
    {"video", eMoxKindVideo, &YMoxSceneRegistry::AddVideo, &YMoxSceneRegistry::RemoveVideo,
     [](const YMoxSceneRegistry& r) { return r.GetVideoCount(); },
     [](YMoxSceneRegistry& r, int i) { return r.GetVideo(i); }, 8, 9, "Video still in use.",
     "Video not found."},
    {"generic node", eMoxKindGenericNode, &YMoxSceneRegistry::AddGenericNode,
     &YMoxSceneRegistry::RemoveGenericNode, [](const YMoxSceneRegistry& r) { return r.GetGenericNodeCount(); },
     [](YMoxSceneRegistry& r, int i) { return r.GetGenericNode(i); }, 11, 12, "", ""},
    {"deformer", eMoxKindGenericNode, &YMoxSceneRegistry::AddDeformer, &YMoxSceneRegistry::RemoveDeformer,
     [](const YMoxSceneRegistry& r) { return r.GetDeformerCount(0); },
     [](YMoxSceneRegistry& r, int i) { return r.GetDeformer(i, 0); }, 14, 15, "", ""},
};

TEST_F(YMoxSceneRegistryTest, ANewRegistryHoldsOnlyItsRoot)
{
    YMoxNode* root = registry.GetRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName().Buffer(), "Model::RootNode");
    EXPECT_EQ(root->GetSceneRegistry(), &registry);
    // The root is itself an entry of the node list, at index 0, so the nodes added by the other
    // tests start at index 1.
    EXPECT_EQ(registry.GetNodeCount(), 1);
    EXPECT_EQ(registry.GetNode(0), root);
    for (const SharedList& list : kSharedLists)
        EXPECT_EQ(list.count(registry), 0) << list.what;
    // -1 with an empty text is the state before any error; ClearLastError is used below to get
    // back to it.
    EXPECT_EQ(registry.GetLastErrorID(), -1);
    EXPECT_STREQ(registry.GetLastErrorString(), "");

    // Without a manager, or with one that makes no node, there is no root
    // and no error.
    struct NoNodes : YMoxObjectManager {
        // Overriding the creation hook makes the registry's own request for a root fail, which
        // must give the same empty registry as having no manager.
        YMoxNode* NewNode(const char*) override { return nullptr; }
    } noNodes;
    YMoxObjectManager* makers[] = {nullptr, &noNodes};
    for (YMoxObjectManager* maker : makers) {
        YMoxSceneRegistry orphan(maker);
        EXPECT_EQ(orphan.GetRootNode(), nullptr);
        EXPECT_EQ(orphan.GetNodeCount(), 0);
        EXPECT_EQ(orphan.GetLastErrorID(), -1);
    }
}

TEST_F(YMoxSceneRegistryTest, NodesAreListedOnceAndLeaveInAnyOrder)
{
    YMoxNode* root = registry.GetRootNode();
    YMoxNode* a = Node("A");
    YMoxNode* b = Node("B");
    YMoxNode* c = Node("C");
    EXPECT_FALSE(registry.AddNode(nullptr));
    ExpectError(0, "Node is null.");
    for (YMoxNode* node : {a, b, c})
        ASSERT_TRUE(registry.AddNode(node));
    EXPECT_FALSE(registry.AddNode(b));
    ExpectError(1, "Node is already owned by the entity.");
    EXPECT_FALSE(registry.RemoveNode(nullptr));
    ExpectError(0, "Node is null.");
    // The stranger was made by the same manager but never added: coming from the manager does not
    // put a node in the list.
    EXPECT_FALSE(registry.RemoveNode(Node("Stranger")));
    ExpectError(2, "Node does not belong to the entity.");

    // The list closes the gap and keeps its order. It held root, A, B, C; without B, A stays at
    // index 1, C moves from 3 to 2, and index 3 is now past the end.
    ASSERT_TRUE(registry.RemoveNode(b));
    EXPECT_EQ(registry.GetNode(1), a);
    EXPECT_EQ(registry.GetNode(2), c);
    EXPECT_EQ(registry.GetNode(3), nullptr);
    ExpectError(3, "Parameter is out of range.");
    // The root can be removed like other nodes. A then moves to index 0 but does not become the
    // new root.
    ASSERT_TRUE(registry.RemoveNode(root));
    EXPECT_EQ(registry.GetRootNode(), nullptr);
    EXPECT_EQ(registry.GetNode(0), a);
    EXPECT_EQ(registry.GetNodeCount(), 2);
}

TEST_F(YMoxSceneRegistryTest, SharedObjectsStayWhileAUseRemains)
{
    for (const SharedList& list : kSharedLists) {
        SCOPED_TRACE(list.what);
        // Both objects are made anew for each list and have all their uses removed before the loop
        // moves on, so each list starts with counts of zero.
        Shared object("Wood", list.kind);
        Shared other("Oak", list.kind);
        EXPECT_FALSE((registry.*list.add)(nullptr));
        EXPECT_EQ(list.count(registry), 0);
        ASSERT_TRUE((registry.*list.add)(&object));
        ASSERT_TRUE((registry.*list.add)(&other));
        // Adding a listed object again succeeds and raises its use count without a second entry:
        // three calls give two entries, with two uses for the first object.
        ASSERT_TRUE((registry.*list.add)(&object));
        EXPECT_EQ(list.count(registry), 2);
        EXPECT_EQ(registry.GetUseCount(&object), 2);

        // A false result does not mean that nothing happened: this call takes one use away, from 2
        // to 1, and reports the object as still in use. The second call takes the last use and
        // removes the entry, and a third finds nothing.
        EXPECT_FALSE((registry.*list.remove)(&object));
        ExpectError(list.inUse, list.inUseText);
        EXPECT_EQ(list.get(registry, 0), &object);
        EXPECT_TRUE((registry.*list.remove)(&object));
        EXPECT_EQ(registry.GetUseCount(&object), 0);
        EXPECT_EQ(list.get(registry, 0), &other);
        EXPECT_FALSE((registry.*list.remove)(&object));
        ExpectError(list.notFound, list.notFoundText);
        // Null gives the list's own not-found code here, unlike the node calls, which have a
        // separate code for null.
        EXPECT_FALSE((registry.*list.remove)(nullptr));
        ExpectError(list.notFound, list.notFoundText);

        // Only the other object is left, at index 0, so -1 and 1 are the nearest indices outside
        // the list on either side.
        for (int index : {-1, 1}) {
            // Both indices give the same code, so it is cleared first to show that each call sets
            // it anew.
            registry.GetError().ClearLastError();
            EXPECT_EQ(list.get(registry, index), nullptr);
            ExpectError(3, "Parameter is out of range.");
        }
        EXPECT_TRUE((registry.*list.remove)(&other));
    }
    // Codes without text leave the text empty.
    Shared stray("Stray", eMoxKindGenericNode);
    // This object was never added to a list, so the call fails with the deformer's not-found code.
    EXPECT_FALSE(registry.RemoveDeformer(&stray));
    ExpectError(15, "");
    // The table has seventeen codes; the two that nothing sets are silent too.
    EXPECT_EQ(registry.GetError().GetErrorCount(), 17);
    for (int unused : {13, 16})
        EXPECT_STREQ(registry.GetError().GetErrorString(unused), "") << unused;
}

TEST_F(YMoxSceneRegistryTest, LookupsFollowRenamesAndKeepTheOrder)
{
    Shared wood("Material::Wood", eMoxKindMaterial);
    Shared oak("Material::Oak", eMoxKindMaterial);
    // Shares its name with the first material. Unlike video clips, materials may have equal names,
    // and a lookup returns the one listed first.
    Shared twin("Material::Wood", eMoxKindMaterial);
    for (Shared* material : {&wood, &oak, &twin})
        ASSERT_TRUE(registry.AddMaterial(material));
    EXPECT_EQ(registry.FindMaterial("Material::Wood"), &wood);
    EXPECT_EQ(registry.FindMaterialIndex("Material::Oak"), 1);

    // The new name is Material::Pine. The old name now leads to the twin, and the renamed object
    // is found under its new name at the same index 0, so a lookup must not rely on names recorded
    // when the object was added.
    wood.SetName("Pine"); // the material prefix comes with its kind
    EXPECT_EQ(registry.FindMaterial("Material::Wood"), &twin);
    EXPECT_EQ(registry.FindMaterialIndex("Material::Pine"), 0);
    // Lookups compare the full name with its prefix, so the bare name finds nothing.
    EXPECT_EQ(registry.FindMaterialIndex("Wood"), -1);
    ExpectError(5, "Material not found.");
    EXPECT_EQ(registry.GetMaterial(0), &wood);
    EXPECT_EQ(registry.GetMaterial(2), &twin);

    Shared texture("Texture::Grain", eMoxKindTexture);
    Shared video("Video::Clip", eMoxKindVideo);
    ASSERT_TRUE(registry.AddTexture(&texture));
    ASSERT_TRUE(registry.AddVideo(&video));
    EXPECT_EQ(registry.FindTexture("Texture::Grain"), &texture);
    EXPECT_EQ(registry.FindTexture("Grain"), nullptr);
    ExpectError(7, "Texture not found.");
    EXPECT_EQ(registry.FindVideo("Video::Clip"), &video);
    EXPECT_EQ(registry.FindVideo("Clip"), nullptr);
    ExpectError(9, "Video not found.");

    Shared generic("Holder", eMoxKindGenericNode);
    Shared skin("Deformer::Skin", eMoxKindGenericNode, "Skin");
    ASSERT_TRUE(registry.AddGenericNode(&generic));
    ASSERT_TRUE(registry.AddDeformer(&skin));
    // Cleared because the misses below must set no code: generic node and deformer lookups fail
    // silently, while the material, texture and video lookups above report theirs.
    registry.GetError().ClearLastError();
    EXPECT_EQ(registry.FindGenericNode("Holder"), &generic);
    EXPECT_EQ(registry.FindGenericNode("Nobody"), nullptr);
    EXPECT_EQ(registry.FindGenericNode(nullptr), nullptr);
    EXPECT_EQ(registry.FindDeformer("Deformer::Skin"), &skin);
    EXPECT_EQ(registry.FindDeformer(nullptr), nullptr);
    EXPECT_EQ(registry.GetLastErrorID(), -1);
}

TEST_F(YMoxSceneRegistryTest, AVideoBearingAListedClipsNameIsRefused)
{
    Shared first("Video::A", eMoxKindVideo);
    Shared second("Video::A", eMoxKindVideo);
    Shared third("Video::C", eMoxKindVideo);
    ASSERT_TRUE(registry.AddVideo(&first));
    // A different object with a listed clip's name is refused and the list stays at one entry.
    EXPECT_FALSE(registry.AddVideo(&second));
    ExpectError(10, "Video name clash.");
    EXPECT_EQ(registry.GetVideoCount(), 1);
    // The same object is no clash with itself, so this only raises its use count from 1 to 2.
    EXPECT_TRUE(registry.AddVideo(&first));
    EXPECT_EQ(registry.GetUseCount(&first), 2);

    // Renamed into a clash, a listed clip is refused when the other clip
    // comes first, and counted again when it comes first itself.
    ASSERT_TRUE(registry.AddVideo(&third));
    // The name becomes Video::A, which the first clip also bears. Adding looks for the first entry
    // with that name: for the third clip this is another object, so it is refused and keeps its
    // one use; for the first clip it is the clip itself, so its count goes from 2 to 3.
    third.SetName("A");
    EXPECT_FALSE(registry.AddVideo(&third));
    EXPECT_EQ(registry.GetUseCount(&third), 1);
    EXPECT_TRUE(registry.AddVideo(&first));
    EXPECT_EQ(registry.GetUseCount(&first), 3);
    EXPECT_FALSE(registry.AddVideo(nullptr));
}

TEST_F(YMoxSceneRegistryTest, DeformersAreCountedByType)
{
    Shared skin("Deformer::Skin", eMoxKindGenericNode, "Skin");
    Shared first("SubDeformer::A", eMoxKindGenericNode, "Cluster");
    Shared second("SubDeformer::B", eMoxKindGenericNode, "Cluster");
    Shared odd("Deformer::Odd", eMoxKindGenericNode, "Other");
    for (Shared* deformer : {&first, &skin, &odd, &second})
        ASSERT_TRUE(registry.AddDeformer(deformer));
    // Type 0 counts all four, type 1 the one named Skin and type 2 the two named Cluster. The one
    // named Other appears only in the total, and types outside 0 to 2 count nothing.
    EXPECT_EQ(registry.GetDeformerCount(0), 4);
    EXPECT_EQ(registry.GetDeformerCount(1), 1);
    EXPECT_EQ(registry.GetDeformerCount(2), 2);
    EXPECT_EQ(registry.GetDeformerCount(3), 0);
    EXPECT_EQ(registry.GetDeformerCount(-1), 0);
    EXPECT_EQ(registry.GetDeformer(0, 1), &skin);
    // The index counts within the chosen type: the second cluster is entry 1 among clusters but
    // entry 3 in the full list, as the next line shows.
    EXPECT_EQ(registry.GetDeformer(1, 2), &second);
    EXPECT_EQ(registry.GetDeformer(3, 0), &second);
    // Covers types that do not exist, an index past the two clusters, a negative index, and an
    // index past the four entries of the full list.
    for (auto [index, type] : {std::pair{0, 3}, {0, -1}, {2, 2}, {-1, 2}, {4, 0}}) {
        registry.GetError().ClearLastError();
        EXPECT_EQ(registry.GetDeformer(index, type), nullptr) << index << " " << type;
        EXPECT_EQ(registry.GetLastErrorID(), 3);
    }
    // The per-type view follows removals.
    ASSERT_TRUE(registry.RemoveDeformer(&first));
    // With the first cluster gone, the second moves from index 1 to 0 in the view, so the view
    // must not keep stale positions.
    EXPECT_EQ(registry.GetDeformer(0, 2), &second);
    EXPECT_EQ(registry.GetDeformerCount(2), 1);
}

TEST_F(YMoxSceneRegistryTest, NameLookupsSearchTheKindsNameSpace)
{
    YMoxNode* cube = Node("Cube");
    ASSERT_TRUE(registry.AddNode(cube));
    Shared material("Material::Wood", eMoxKindMaterial);
    Shared texture("Texture::Grain", eMoxKindTexture);
    Shared generic("Holder", eMoxKindGenericNode);
    Shared deformer("Deformer::Skin", eMoxKindGenericNode, "Skin");
    ASSERT_TRUE(registry.AddMaterial(&material));
    ASSERT_TRUE(registry.AddTexture(&texture));
    ASSERT_TRUE(registry.AddGenericNode(&generic));
    ASSERT_TRUE(registry.AddDeformer(&deformer));

    struct Case {
        int kind;
        const char* name;
        bool found;
        int index;
    };
    // The index is the position in the list where the name was found, so the cube gives 1 behind
    // the root while the others give 0. A node also searches generic nodes. A generic node
    // searches nodes, materials, textures and generic nodes, but not deformers. The texture and
    // material rows match only their own lists.
    const Case cases[] = {
        {eMoxKindNode, "Model::Cube", true, 1},          {eMoxKindNode, "Holder", true, 0},
        {eMoxKindNode, "Material::Wood", false, -1},      {eMoxKindTexture, "Texture::Grain", true, 0},
        {eMoxKindTexture, "Model::Cube", false, -1},      {eMoxKindMaterial, "Material::Wood", true, 0},
        {eMoxKindMaterial, "Texture::Grain", false, -1},  {eMoxKindGenericNode, "Model::RootNode", true, 0},
        {eMoxKindGenericNode, "Material::Wood", true, 0}, {eMoxKindGenericNode, "Texture::Grain", true, 0},
        {eMoxKindGenericNode, "Holder", true, 0},         {eMoxKindGenericNode, "Deformer::Skin", false, -1},
        {eMoxKindVideo, "Model::Cube", false, -1},        {eMoxKindPose, "Holder", false, -1},
    };
    for (const Case& c : cases) {
        // The asker is never listed itself; it only supplies the kind that selects which lists are
        // searched.
        Shared asker("Asker", c.kind);
        int index = -1;
        EXPECT_EQ(registry.FindByName(&asker, c.name, &index), c.found) << c.kind << " " << c.name;
        EXPECT_EQ(index, c.index) << c.kind << " " << c.name;
        // Uniqueness must be the exact opposite of the lookup for the same asker and name.
        EXPECT_EQ(registry.IsNameUnique(&asker, c.name), !c.found);
    }
    Shared asker("Asker", eMoxKindNode);
    EXPECT_FALSE(registry.FindByName(nullptr, "Model::Cube"));
    EXPECT_FALSE(registry.FindByName(&asker, nullptr));
    // Lookups leave the registration order alone.
    EXPECT_EQ(registry.GetNode(0), registry.GetRootNode());
    EXPECT_EQ(registry.GetNode(1), cube);
}

TEST_F(YMoxSceneRegistryTest, NodesAreGatheredByAttributeInListOrTreeOrder)
{
    YMoxNode* root = registry.GetRootNode();
    YMoxNode* plain = Node("Plain");
    YMoxNode* first = Node("First");
    YMoxNode* second = Node("Second");
    YMoxNode* other = Node("Other");
    // Registered against tree order; the plain node has no attribute but
    // its child is still reached through it.
    for (YMoxNode* node : {second, other, first, plain})
        ASSERT_TRUE(registry.AddNode(node));
    ASSERT_TRUE(root->AddChild(plain));
    ASSERT_TRUE(plain->AddChild(first));
    ASSERT_TRUE(root->AddChild(second));
    ASSERT_TRUE(root->AddChild(other));
    // The attributes are locals and die with the test body, while the nodes live on in the
    // fixture's manager. This is why the test ends by unbinding them.
    Geometry g1(&manager), g2(&manager);
    StandInAttribute camera(&manager, eMoxAttributeCamera);
    (void)first->SetNodeAttribute(&g1);
    (void)second->SetNodeAttribute(&g2);
    (void)other->SetNodeAttribute(&camera);

    // Starts with a node that does not match, to show that the call replaces the contents of the
    // vector instead of appending.
    std::vector<YMoxNode*> nodes{root};
    registry.FillNodesByAttributeType(nodes, eMoxAttributeMesh, false);
    EXPECT_EQ(nodes, (std::vector<YMoxNode*>{second, first}));
    // The tree walk goes depth first: root, plain, first, then second. The list order above gives
    // second before first, because the nodes were registered that way.
    registry.FillNodesByAttributeType(nodes, eMoxAttributeMesh, true);
    EXPECT_EQ(nodes, (std::vector<YMoxNode*>{first, second}));
    registry.FillNodesByAttributeType(nodes, eMoxAttributeCamera, true);
    EXPECT_EQ(nodes, (std::vector<YMoxNode*>{other}));
    // Without a root the tree gives nothing; the list still does.
    ASSERT_TRUE(registry.RemoveNode(root));
    // The vector still holds the camera node from the call before, so an empty result also shows
    // that it is cleared when there is no tree to walk.
    registry.FillNodesByAttributeType(nodes, eMoxAttributeMesh, true);
    EXPECT_TRUE(nodes.empty());
    registry.FillNodesByAttributeType(nodes, eMoxAttributeMesh, false);
    EXPECT_EQ(nodes.size(), 2u);
    for (YMoxNode* node : {first, second, other})
        (void)node->SetNodeAttribute(nullptr);
}

TEST_F(YMoxSceneRegistryTest, DetachingAllNodesKeepsClipsGenericNodesAndDeformers)
{
    YMoxNode* root = registry.GetRootNode();
    YMoxNode* mesh = Node("Mesh");
    ASSERT_TRUE(registry.AddNode(mesh));
    Geometry geometry(&manager);
    StandInAttribute camera(&manager, eMoxAttributeCamera);
    (void)mesh->SetNodeAttribute(&geometry);
    (void)root->SetNodeAttribute(&camera);
    Shared material("Material::Wood", eMoxKindMaterial), texture("Texture::Grain", eMoxKindTexture);
    Shared video("Video::Clip", eMoxKindVideo), generic("Holder", eMoxKindGenericNode);
    Shared deformer("Deformer::Skin", eMoxKindGenericNode, "Skin");
    ASSERT_TRUE(registry.AddMaterial(&material));
    ASSERT_TRUE(registry.AddTexture(&texture));
    ASSERT_TRUE(registry.AddVideo(&video));
    // Added twice so that the check after detaching covers the use count as well as the entry.
    ASSERT_TRUE(registry.AddVideo(&video));
    ASSERT_TRUE(registry.AddGenericNode(&generic));
    ASSERT_TRUE(registry.AddDeformer(&deformer));

    // Empties the node, material and texture lists in one call and clears the nodes' pointers back
    // to the registry. The nodes themselves survive, since the manager owns them.
    registry.DetachAllNodes();
    EXPECT_EQ(root->GetSceneRegistry(), nullptr);
    EXPECT_EQ(registry.GetRootNode(), nullptr);
    EXPECT_EQ(registry.GetNodeCount(), 0);
    EXPECT_EQ(geometry.forgotten, 1); // only geometry is told
    EXPECT_EQ(registry.GetMaterialCount(), 0);
    EXPECT_EQ(registry.GetTextureCount(), 0);
    EXPECT_EQ(registry.GetUseCount(&video), 2);
    EXPECT_EQ(registry.GetGenericNodeCount(), 1);
    EXPECT_EQ(registry.GetDeformerCount(1), 1);
    // Nothing watches the names of what left.
    EXPECT_EQ(material.GetNames().GetWatcherCount(), 0);
    EXPECT_EQ(root->GetNames().GetWatcherCount(), 1); // the manager's list
    (void)mesh->SetNodeAttribute(nullptr);
    (void)root->SetNodeAttribute(nullptr);
}

// Objects destroyed while listed leave their lists; a registry destroyed
// first lets every name go. The leak and address checkers see the rest.
TEST_F(YMoxSceneRegistryTest, ObjectsAndRegistriesMayGoInEitherOrder)
{
    YMoxNode* extra = Node("Extra");
    ASSERT_TRUE(registry.AddNode(extra));
    auto gone = std::make_unique<Shared>("Material::Gone", eMoxKindMaterial);
    Shared kept("Material::Kept", eMoxKindMaterial);
    ASSERT_TRUE(registry.AddMaterial(gone.get()));
    // Two uses are held when the object dies. Destruction must drop the whole entry whatever the
    // count, unlike a removal, which gives up one use at a time.
    ASSERT_TRUE(registry.AddMaterial(gone.get()));
    ASSERT_TRUE(registry.AddMaterial(&kept));
    gone.reset();
    EXPECT_EQ(registry.GetMaterialCount(), 1);
    EXPECT_EQ(registry.GetMaterial(0), &kept);
    EXPECT_EQ(registry.FindMaterial("Material::Gone"), nullptr);

    // Destroying the root through the manager takes it out of the registry too, leaving only the
    // extra node listed.
    ASSERT_TRUE(manager.DestroyNode(registry.GetRootNode(), false));
    EXPECT_EQ(registry.GetRootNode(), nullptr);
    EXPECT_EQ(registry.GetNodeCount(), 1);

    {
        YMoxSceneRegistry second(&manager);
        ASSERT_TRUE(second.AddMaterial(&kept));
        // Each registry that lists the object watches its name once, so the count is 2 inside this
        // scope and returns to 1 when the second registry is destroyed.
        EXPECT_EQ(kept.GetNames().GetWatcherCount(), 2);
    }
    EXPECT_EQ(kept.GetNames().GetWatcherCount(), 1);
    kept.SetName("Renamed"); // told only to the registry still here
    EXPECT_EQ(registry.FindMaterial("Material::Renamed"), &kept);
}

// 100,000 shared objects: adding, finding each by name and removing them
// from the front, the middle and the back stay linear: the entries the
// lists visit beyond the ones the operations touch stay a small multiple of
// the count (a step walking the list each time would visit billions).
TEST_F(YMoxSceneRegistryTest, AHundredThousandObjectsAreFoundWithoutScans)
{
    constexpr int kCount = 100000;
    std::vector<std::unique_ptr<Shared>> materials;
    materials.reserve(kCount);
    for (int i = 0; i < kCount; ++i)
        materials.push_back(std::make_unique<Shared>(("Material::M" + std::to_string(i)).c_str(), eMoxKindMaterial));
    Shared asker("Asker", eMoxKindMaterial);

    for (const auto& material : materials)
        ASSERT_TRUE(registry.AddMaterial(material.get()));
    // Every seventh name is looked up, about 14,300 of them, each by two routes that must agree:
    // the lookup by list and the lookup by the asker's kind. The index must equal the order of
    // adding.
    for (int i = 0; i < kCount; i += 7) {
        const std::string name = "Material::M" + std::to_string(i);
        ASSERT_EQ(registry.FindMaterial(name.c_str()), materials[i].get());
        int index = -1;
        ASSERT_TRUE(registry.FindByName(&asker, name.c_str(), &index));
        ASSERT_EQ(index, i);
    }
    // Every other one from the middle outwards, then the rest from the back.
    for (int i = kCount / 2; i < kCount; i += 2) {
        // Here i runs over the even numbers from 50,000 up, and its partner kCount - 1 - i over
        // the odd numbers from 49,999 down to 1. The two never meet, so 25,000 rounds remove
        // 50,000 different objects.
        ASSERT_TRUE(registry.RemoveMaterial(materials[i].get()));
        ASSERT_TRUE(registry.RemoveMaterial(materials[kCount - 1 - i].get()));
    }
    EXPECT_EQ(registry.GetMaterialCount(), kCount / 2);
    // M1 was among the odd ones removed from the lower half, so M2 now follows M0 at index 1.
    EXPECT_EQ(registry.FindMaterialIndex("Material::M2"), 1);
    // The decrement inside the condition makes the first index the last entry and the final one 0.
    // Going from the back keeps the indices still to come valid while entries disappear.
    for (int i = registry.GetMaterialCount(); i-- > 0;)
        ASSERT_TRUE(registry.RemoveMaterial(registry.GetMaterial(i)));
    EXPECT_EQ(registry.GetMaterialCount(), 0);
    // The limit is 400,000 visits for the whole test. It counts work instead of time, so the
    // result does not depend on the speed of the machine.
    EXPECT_LT(registry.GetEntriesVisited(), 4u * kCount);
}

} // namespace

// A registry and the nodes it listed die in every order: a node taken out of
// the registry no longer points at it, so that neither side reaches the
// other once it is gone (the address checker sees any such reach).
TEST(YMoxSceneRegistryDeathOrder, NodesAndRegistriesGoInEveryOrder)
{
    enum Step { kRemoveRoot, kRemoveChild, kDestroyRegistry, kDestroyRoot, kDestroyChild };
    // Each row destroys the registry, the root and the child exactly once. A removal must stand
    // before the destruction of both its node and the registry, because that step uses both.
    const std::vector<std::vector<Step>> orders = {
        {kDestroyRegistry, kDestroyRoot, kDestroyChild},
        {kRemoveRoot, kDestroyRegistry, kDestroyRoot, kDestroyChild},
        {kRemoveRoot, kRemoveChild, kDestroyRegistry, kDestroyChild, kDestroyRoot},
        {kRemoveChild, kDestroyRegistry, kDestroyChild, kDestroyRoot},
        {kRemoveRoot, kDestroyRoot, kDestroyRegistry, kDestroyChild},
        {kDestroyChild, kRemoveRoot, kDestroyRegistry, kDestroyRoot},
        {kDestroyRoot, kDestroyChild, kDestroyRegistry},
    };
    for (size_t o = 0; o < orders.size(); ++o) {
        SCOPED_TRACE(o);
        // Made anew for each order and declared before the registry, so it outlives it and can
        // still destroy nodes after the registry is gone.
        YMoxObjectManager manager;
        auto registry = std::make_unique<YMoxSceneRegistry>(&manager);
        YMoxNode* root = registry->GetRootNode();
        YMoxNode* child = manager.CreateNode("Child");
        // Setting the registry on the node also lists it there, which is why the expected count
        // starts at 2 with the root.
        ASSERT_TRUE(child->SetSceneRegistry(registry.get(), false));
        // These flags and the count mirror what the registry should hold; they are kept by the
        // test so that the expected count does not come from the registry itself.
        bool rootListed = true, childListed = true;
        int listed = 2;
        for (Step step : orders[o]) {
            switch (step) {
            case kRemoveRoot:
            case kRemoveChild: {
                YMoxNode* node = step == kRemoveRoot ? root : child;
                ASSERT_TRUE(registry->RemoveNode(node));
                // The pointer back must be cleared at once, since a later step may destroy the
                // registry while this node lives on.
                EXPECT_EQ(node->GetSceneRegistry(), nullptr);
                (step == kRemoveRoot ? rootListed : childListed) = false;
                --listed;
                break;
            }
            case kDestroyRegistry:
                registry.reset();
                // Nodes still alive must have lost their pointer to the registry, whether removed
                // earlier or still listed when it went. Destroyed ones were set to null and are
                // skipped.
                for (YMoxNode* node : {root, child}) {
                    if (node) {
                        EXPECT_EQ(node->GetSceneRegistry(), nullptr);
                    }
                }
                break;
            case kDestroyRoot:
            case kDestroyChild: {
                // A reference to the pointer, so that setting it to null below changes the outer
                // variable and the registry step does not touch a dead node.
                YMoxNode*& node = step == kDestroyRoot ? root : child;
                ASSERT_TRUE(manager.DestroyNode(node, false));
                node = nullptr;
                // Only a node that is still listed lowers the count. In the fifth order the root
                // is removed first, taking the count from 2 to 1, and its later destruction leaves
                // it at 1.
                listed -= (step == kDestroyRoot ? rootListed : childListed) ? 1 : 0;
                // Several orders destroy the registry before the nodes; then there is no list left
                // to compare with.
                if (registry) {
                    EXPECT_EQ(registry->GetNodeCount(), listed);
                }
                break;
            }
            }
        }
    }
}
