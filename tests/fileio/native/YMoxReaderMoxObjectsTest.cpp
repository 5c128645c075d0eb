// The native reader's scene objects: version-5 children with the links
// that would close a cycle refused, the merging of identical textures and
// materials (within one name, the layer elements and the reference table
// pointing to the kept object), and the switcher's camera indices.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "animation/YFCurve.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxGeometry.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxTexture.h"
#include "object/YMoxPropertyHandler.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneCameraSettings.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxCameraSwitcher.h"
#include "scene/node/YMoxNode.h"
#include "support/WriterSceneTest.h"

// Runs steps of the native reader singly on scenes built in memory, and twice drives a whole write
// and read through a file. The access class forwards to reader members that tests can't call
// directly, so the reader must grant it access under exactly this name. The fixture supplies an
// opened reader; tests fill its model table, its object store or a scene, run a step, then check
// parents, registry counts, layer elements or camera indices. Merging destroys objects, so
// whatever a test needs of a duplicate is saved before the step. The merge tests run for textures
// and materials alike, through one traits template.
class YMoxReaderMoxTestAccess {
public:
    static YMoxObjectStore* File(YMoxReaderMox& reader) { return reader.GetFile(); }
    // Files the node under its full name, the "Model::" form that FindModel is later asked for.
    // The node isn't put into any scene by this, which is the state a resolving step starts from.
    static void AddModel(YMoxReaderMox& reader, YMoxNode* node) { reader.mModels.Add(node->GetName(), node); }
    static void ResolveChildren(YMoxReaderMox& reader, YMoxNode& root) { reader.ResolveChildren(root); }
    static void MergeTextures(YMoxReaderMox& reader, YMoxScene& scene) { reader.MergeIdenticalTextures(scene); }
    static void MergeMaterials(YMoxReaderMox& reader, YMoxScene& scene) { reader.MergeIdenticalMaterials(scene); }
    static void Remap(YMoxReaderMox& reader, YMoxScene& scene) { reader.RemapCameraSwitcherIndices(scene); }
    static void Adopt(YMoxReaderMox& reader, YMoxScene& scene) { reader.AdoptCamerasAndSwitcher(scene); }
};

namespace {

using Access = YMoxReaderMoxTestAccess;

class YMoxReaderMoxObjectsTest : public moxtest::WriterSceneTest {
public:
    void SetUp() override
    {
        WriterSceneTest::SetUp();
        // A reader on an open file: the steps work on its store.
        path = NextFile();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before Reopen opens it for reading.
        std::ofstream(path) << "; MOX 5.8.0 project file\n; MOX ASCII field file\n\n";
        Reopen(reader);
    }

    // Returns void because ASSERT macros need it. A failed assertion leaves this function alone,
    // not its caller; when SetUp is the caller, googletest then skips the test body.
    void Reopen(YMoxReaderMox& on)
    {
        ASSERT_TRUE(on.Open(path.c_str())) << on.GetLastErrorString();
        ASSERT_TRUE(Access::File(on)->SelectSection(0));
    }

    // Creates a model known to the fixture's reader but still without a parent. Tests that need it
    // in the scene leave that to the step they run.
    YMoxNode* Model(const char* name)
    {
        YMoxNode* node = manager->CreateNode(name);
        Access::AddModel(reader, node);
        return node;
    }

    std::string Message()
    {
        YString message;
        reader.GetMessage(message);
        return message.Buffer();
    }

    std::string path;
    // Constructed with the fixture, before SetUp runs, and not open until SetUp passes it to
    // Reopen.
    YMoxReaderMox reader{manager.get(), nullptr};
};

// --- children ----------------------------------------------------------------------------------

TEST_F(YMoxReaderMoxObjectsTest, ChildrenThatWouldCloseACycleAreSkipped)
{
    // Serves two lists with different meanings. In links, parent names child. In tree, the field
    // called parent holds the model itself and child holds the parent it should end up with, so
    // {"B", "A"} there means B sits under A.
    struct Link {
        const char* parent;
        const char* child;
    };
    struct Case {
        const char* what;
        std::vector<Link> links;
        std::vector<Link> tree; // every model's parent afterwards ("" for the root)
        // Whether the reader should leave a message. Refused links are reported, whereas a name
        // that matches no model is passed over silently.
        bool noted;
    };
    // The first link to claim a child wins. For the second parent, A takes C, so B's link is
    // refused and B itself lands under the root. In the ring of three, C naming A is the refused
    // link, which leaves the chain A, B, C.
    const Case cases[] = {
        {"a chain", {{"A", "B"}, {"B", "C"}}, {{"A", ""}, {"B", "A"}, {"C", "B"}}, false},
        {"two naming each other", {{"A", "B"}, {"B", "A"}}, {{"A", ""}, {"B", "A"}}, true},
        {"a node naming itself", {{"A", "A"}}, {{"A", ""}}, true},
        {"a ring of three", {{"A", "B"}, {"B", "C"}, {"C", "A"}}, {{"A", ""}, {"B", "A"}, {"C", "B"}}, true},
        {"a second parent", {{"A", "C"}, {"B", "C"}}, {{"A", ""}, {"B", ""}, {"C", "A"}}, true},
        {"a name of no model", {{"A", "Nobody"}}, {{"A", ""}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new reader for each case, since the cases reuse the names A, B and C: models or
        // messages left from an earlier case would spoil the next. It is never opened, as this
        // step works from the models alone.
        YMoxReaderMox fresh(manager.get(), nullptr);
        YMoxScene* target = manager->CreateScene();
        std::vector<YMoxNode*> nodes;
        // Creates one node per tree entry in the same order, so nodes[i] and tree[i] describe the
        // same model in the checks below.
        for (const Link& l : c.tree)
            nodes.push_back(manager->CreateNode(l.parent));
        for (YMoxNode* node : nodes)
            Access::AddModel(fresh, node);
        // Child names are added bare, while a node's own name carries the "Model::" prefix; hence
        // the prefix in the comparison but not in the added name.
        for (const Link& l : c.links)
            for (YMoxNode* node : nodes)
                if (node->GetName() == (std::string("Model::") + l.parent).c_str())
                    node->AddChildName(l.child);
        Access::ResolveChildren(fresh, *target->GetRootNode());
        for (size_t i = 0; i < nodes.size(); ++i) {
            // An empty expected parent stands for the scene's root, whose actual name is used, so
            // models left without a parent must have been attached there.
            const std::string parent = c.tree[i].child[0] ? std::string("Model::") + c.tree[i].child
                                                          : std::string(target->GetRootNode()->GetName().Buffer());
            ASSERT_NE(nodes[i]->GetParent(), nullptr) << c.tree[i].parent;
            EXPECT_EQ(std::string(nodes[i]->GetParent()->GetName().Buffer()), parent) << c.tree[i].parent;
        }
        YString message;
        fresh.GetMessage(message);
        EXPECT_EQ(!message.IsEmpty(), c.noted) << message.Buffer();
    }
}

TEST_F(YMoxReaderMoxObjectsTest, ALongRingOfChildrenLosesOneLink)
{
    // Each model names the next as its child and the last names the first:
    // one link (whichever the sorted walk meets last) closes the ring and is
    // refused; the rest make one chain under the root.
    constexpr int kDepth = 3000;
    std::vector<YMoxNode*> nodes;
    for (int i = 0; i < kDepth; ++i)
        nodes.push_back(Model(("N" + std::to_string(i)).c_str()));
    // The modulo closes the ring: N2999 names N(3000 % 3000), which is N0.
    for (int i = 0; i < kDepth; ++i)
        nodes[static_cast<size_t>(i)]->AddChildName(("N" + std::to_string((i + 1) % kDepth)).c_str());
    Access::ResolveChildren(reader, *scene->GetRootNode());
    // With each node having a parent, one node under the root and one without children mean a
    // single unbranched chain. A second refused link would raise both counts to 2.
    int underRoot = 0, leaves = 0;
    for (YMoxNode* node : nodes) {
        ASSERT_NE(node->GetParent(), nullptr);
        underRoot += node->GetParent() == scene->GetRootNode() ? 1 : 0;
        leaves += node->GetChildCount() == 0 ? 1 : 0;
    }
    EXPECT_EQ(underRoot, 1);
    EXPECT_EQ(leaves, 1);
    const std::string message = Message();
    EXPECT_NE(message.find("skipped: it would be its own ancestor"), std::string::npos) << message;
    // One refused link must give one line of message, so a line break here would mean a further
    // report.
    EXPECT_EQ(message.find("\n"), std::string::npos) << message;
}

// --- merging --------------------------------------------------------------------------------------

template <class T>
struct MergeKind;

// Gives the typed tests one set of names for both kinds of object. The primary template is
// declared but not defined, so a type without a specialization fails to compile.
template <>
struct MergeKind<YMoxTexture> {
    static YMoxTexture* Make(YMoxObjectManager& m, const char* name) { return m.CreateTexture(name); }
    static void Register(YMoxSceneRegistry& r, YMoxTexture* t) { r.AddTexture(t); }
    static int Count(YMoxSceneRegistry& r) { return r.GetTextureCount(); }
    // Changes a setting but not the name, so that two objects of one name are no longer identical.
    static void Vary(YMoxTexture* t) { EXPECT_TRUE(t->SetFileName("other.png")); }
    static YMoxLayerElementTexture* Element(YMoxLayer& layer)
    {
        // The layer takes ownership of the element through the unique_ptr; the returned raw
        // pointer is for filling and inspecting it while the layer lives.
        return layer.SetTextures(std::make_unique<YMoxLayerElementTexture>());
    }
    static void Merge(YMoxReaderMox& reader, YMoxScene& scene) { Access::MergeTextures(reader, scene); }
};

// Must offer the same static members as the texture version, since the typed tests call them
// through MergeKind<TypeParam> without knowing which kind they have.
template <>
struct MergeKind<YMoxMaterial> {
    static YMoxMaterial* Make(YMoxObjectManager& m, const char* name) { return m.CreateMaterial(name); }
    static void Register(YMoxSceneRegistry& r, YMoxMaterial* t) { r.AddMaterial(t); }
    static int Count(YMoxSceneRegistry& r) { return r.GetMaterialCount(); }
    static void Vary(YMoxMaterial* t) { t->SetDefaultDiffuse(0.1, 0.9, 0.3); }
    static YMoxLayerElementMaterial* Element(YMoxLayer& layer)
    {
        return layer.SetMaterials(std::make_unique<YMoxLayerElementMaterial>());
    }
    static void Merge(YMoxReaderMox& reader, YMoxScene& scene) { Access::MergeMaterials(reader, scene); }
};

// The fixture is a template, so tests on it have a dependent base class: inherited members such as
// manager and scene must be reached through this->.
template <class T>
class YMoxReaderMoxMergeTest : public YMoxReaderMoxObjectsTest {};
using MergeKinds = ::testing::Types<YMoxTexture, YMoxMaterial>;
TYPED_TEST_SUITE(YMoxReaderMoxMergeTest, MergeKinds);

// Merging needs both the same name and the same settings. In the last case items 0 and 2 are
// identical and item 1 is varied, so item 2 merges into item 0 past the differing one and two
// objects remain.
TYPED_TEST(YMoxReaderMoxMergeTest, OnlyIdenticalObjectsOfOneNameMerge)
{
    using K = MergeKind<TypeParam>;
    struct Item {
        const char* name;
        bool varied;
        int keptAs; // index of the item it merges into (itself when kept)
    };
    struct Case {
        const char* what;
        std::vector<Item> items;
    };
    const Case cases[] = {
        {"two of one name", {{"Wood", false, 0}, {"Wood", false, 0}}},
        {"three of one name", {{"Wood", false, 0}, {"Wood", false, 0}, {"Wood", false, 0}}},
        {"names differing in trailing digits stay apart", {{"Wood", false, 0}, {"Wood1", false, 1}, {"Wood 2", false, 2}}},
        {"different settings stay apart", {{"Wood", false, 0}, {"Wood", true, 1}, {"Wood", false, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Hides the fixture's reader, giving each case its own object table; the new scene
        // likewise gives it an empty registry to count in.
        YMoxReaderMox reader(this->manager.get(), nullptr);
        this->Reopen(reader);
        YMoxScene* target = this->manager->CreateScene();
        YMoxSceneRegistry& registry = *target->GetSceneRegistry();
        YMoxObjectStore& store = *Access::File(reader);
        std::vector<TypeParam*> objects;
        std::vector<YWeakRef<YMoxPropertyHandler>> sets;
        for (const Item& item : c.items) {
            TypeParam* object = K::Make(*this->manager, item.name);
            if (item.varied)
                K::Vary(object);
            K::Register(registry, object);
            // The first object is not in the table: a file's connections
            // may name only the later ones.
            if (!objects.empty())
                store.RegisterObject(object->GetName(), object->GetProperties());
            objects.push_back(object);
        }
        // A mesh whose layer names every object, in order.
        YMoxNode* node = this->manager->CreateNode("Mesh");
        ASSERT_TRUE(target->GetRootNode()->AddChild(node));
        auto* mesh = dynamic_cast<YMoxGeometry*>(this->manager->CreateMesh());
        ASSERT_NE(mesh, nullptr);
        auto* element = K::Element(*mesh->GetLayer(mesh->CreateLayer()));
        for (TypeParam* object : objects)
            element->AddDirect(object);
        node->SetNodeAttribute(mesh);

        // Names are copied out now because merging destroys the duplicates; asking objects[i] for
        // its name afterwards would read a dead object.
        std::vector<std::string> names;
        for (TypeParam* object : objects)
            names.push_back(object->GetName().Buffer());
        // Property pointers are collected before the merge for the same reason. Entry k belongs to
        // the item that k merges into, so for a kept item it is its own.
        std::vector<YPlug*> keptSets;
        for (const Item& item : c.items)
            keptSets.push_back(objects[static_cast<size_t>(item.keptAs)]->GetProperties());
        // An item is kept when keptAs is its own index. For "three of one name" the indices are 0,
        // 0, 0, so one is kept.
        int kept = 0;
        for (size_t i = 0; i < c.items.size(); ++i)
            kept += c.items[i].keptAs == static_cast<int>(i) ? 1 : 0;

        K::Merge(reader, *target);
        EXPECT_EQ(K::Count(registry), kept);
        for (size_t i = 0; i < c.items.size(); ++i) {
            SCOPED_TRACE(i);
            TypeParam* keeper = objects[static_cast<size_t>(c.items[i].keptAs)];
            // The element keeps its number of slots: a slot that named a duplicate now names the
            // keeper, at the same position.
            EXPECT_EQ(element->GetDirectAt(static_cast<int>(i)), keeper);
            // The table names a kept object where it named a destroyed one.
            if (c.items[i].keptAs != static_cast<int>(i)) {
                YPlug* found = store.FindObject(names[i].c_str());
                EXPECT_NE(found, nullptr);
                bool live = false;
                // Accepts any kept item, since two kept objects can share a name, as the plain and
                // the varied "Wood" do. The pointer found is compared but never dereferenced, so a
                // stale one fails the test without being read.
                for (size_t k = 0; k < c.items.size(); ++k)
                    live = live || (c.items[k].keptAs == static_cast<int>(k) && found == keptSets[k]);
                EXPECT_TRUE(live);
            }
        }
    }
}

// Two meshes with two slots each make four uses, two per object. After the merge the first object
// must hold all four, or removing the meshes would leave the registry with a wrong count.
TYPED_TEST(YMoxReaderMoxMergeTest, TheSceneCountsTheKeptObjectWhereMeshesUsedADuplicate)
{
    using K = MergeKind<TypeParam>;
    YMoxSceneRegistry& registry = *this->scene->GetSceneRegistry();
    TypeParam* first = K::Make(*this->manager, "Wood");
    TypeParam* second = K::Make(*this->manager, "Wood");
    // Two meshes naming both, joining the scene as a read's models do: the
    // scene counts one use per slot.
    std::vector<YMoxNode*> nodes;
    for (const char* name : {"MeshA", "MeshB"}) {
        YMoxNode* node = this->manager->CreateNode(name);
        auto* mesh = dynamic_cast<YMoxGeometry*>(this->manager->CreateMesh());
        ASSERT_NE(mesh, nullptr);
        auto* element = K::Element(*mesh->GetLayer(mesh->CreateLayer()));
        element->AddDirect(first);
        element->AddDirect(second);
        node->SetNodeAttribute(mesh);
        // The mesh is complete and attached before its node joins the scene. Nothing is registered
        // by hand here, so the counts checked below come from this call.
        ASSERT_TRUE(this->scene->GetRootNode()->AddChild(node));
        nodes.push_back(node);
    }
    ASSERT_EQ(K::Count(registry), 2);
    ASSERT_EQ(registry.GetUseCount(second), 2);
    K::Merge(this->reader, *this->scene);
    // The destroyed duplicate is listed no more, whatever uses it had.
    ASSERT_EQ(K::Count(registry), 1);
    EXPECT_EQ(registry.GetUseCount(first), 4);
    // Each mesh leaving takes its own uses out, and nothing is left behind.
    for (YMoxNode* node : nodes)
        ASSERT_EQ(this->scene->GetRootNode()->RemoveChild(node), node);
    EXPECT_EQ(K::Count(registry), 0);
}

// --- the switcher's camera indices ------------------------------------------------------------

TEST_F(YMoxReaderMoxObjectsTest, SwitcherIndicesCountTheScenesCameras)
{
    // Insertion order fixes the scene's numbering, which starts at 1: A is camera 1 and B is
    // camera 2.
    for (const char* name : {"A", "B"}) {
        YMoxNode* node = manager->CreateNode(name);
        node->SetNodeAttribute(manager->CreateCamera());
        ASSERT_TRUE(scene->GetRootNode()->AddChild(node));
    }
    YMoxCameraSwitcher* switcher = scene->GetCameraSwitcher();
    ASSERT_NE(switcher, nullptr);
    // The list runs opposite to the scene's order and ends in a name with no camera, so an index
    // means something different before and after remapping.
    switcher->AddCameraName("Model::B");
    switcher->AddCameraName("Model::A");
    switcher->AddCameraName("Model::Gone");
    YMoxTakeNode* take = scene->GetCameraSwitcherNode()->GetTakeNode(0);
    ASSERT_NE(take, nullptr);
    YFCurve* curve = take->GetCameraIndex();
    ASSERT_NE(curve, nullptr);
    // The curve's own value is separate from its keys and has to be remapped too; 1 means B in the
    // list, so it becomes 2.
    curve->SetValue(1.0f);
    // List index 1 is B, scene camera 2; list index 2 is A, scene camera 1. The fraction of 2.9 is
    // dropped, giving 2 and so 1. Values that lead to no camera stay as they are: 0, 3 (the
    // missing name), 4 (past the list), -1, and 1e30, which is too large for an int.
    const float values[] = {1.0f, 2.0f, 0.0f, 3.0f, 4.0f, 2.9f, -1.0f, 1e30f};
    const float expected[] = {2.0f, 1.0f, 0.0f, 3.0f, 4.0f, 1.0f, -1.0f, 1e30f};
    for (int i = 0; i < 8; ++i) {
        // Distinct, rising times keep the eight keys separate and in the order of the values
        // array.
        const int at = curve->KeyInsert(YTime(i * 1000));
        ASSERT_GE(at, 0);
        curve->KeySetValue(at, values[i]);
    }
    Access::Remap(reader, *scene);
    EXPECT_EQ(curve->GetValue(), 2.0f);
    ASSERT_EQ(curve->KeyGetCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(curve->KeyGetValue(i), expected[i]) << i;
    // The list now names what the indices count.
    ASSERT_EQ(switcher->GetCameraNameCount(), 2);
    EXPECT_STREQ(switcher->GetCameraName(0), "Model::A");
    EXPECT_STREQ(switcher->GetCameraName(1), "Model::B");
}

TEST_F(YMoxReaderMoxObjectsTest, TheSwitchersIndexKeepsItsCameraThroughRepeatedWritesAndReads)
{
    for (const char* name : {"A", "B"}) {
        YMoxNode* node = manager->CreateNode(name);
        node->SetNodeAttribute(manager->CreateCamera());
        ASSERT_TRUE(scene->GetRootNode()->AddChild(node));
    }
    YMoxCameraSwitcher* switcher = scene->GetCameraSwitcher();
    ASSERT_NE(switcher, nullptr);
    switcher->AddCameraName("Model::B");
    switcher->AddCameraName("Model::A");
    switcher->SetDefaultCameraIndex(1); // B, the list's first
    YMoxScene* from = scene;
    // The first pass turns list index 1 into scene index 2 and reorders the names to A, B. From
    // then on list and scene agree, so later passes must leave 2 alone; remapping against a stale
    // list would move it.
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        YMoxWriterMox6 writer(manager.get(), nullptr);
        const std::string written = NextFile();
        ASSERT_TRUE(writer.Open(written.c_str()));
        ASSERT_TRUE(writer.Write(from, options.get())) << writer.GetLastErrorString();
        // The writer is closed before the reader opens the same path, so that the whole file is
        // there to read.
        ASSERT_TRUE(writer.Close());
        YMoxReaderMox fresh(manager.get(), nullptr);
        ASSERT_TRUE(fresh.Open(written.c_str())) << fresh.GetLastErrorString();
        std::unique_ptr<YStreamOptionsMox> readOptions = fresh.GetReadOptions(nullptr, true);
        ASSERT_NE(readOptions, nullptr);
        YMoxScene* read = manager->CreateScene();
        ASSERT_TRUE(fresh.Read(read, readOptions.get())) << fresh.GetLastErrorString();
        ASSERT_TRUE(fresh.Close());
        // B is the scene's second camera, before and after each pass.
        const YMoxCameraSwitcher* back = read->GetCameraSwitcher();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetDefaultCameraIndex(), 2);
        ASSERT_EQ(back->GetCameraNameCount(), 2);
        EXPECT_STREQ(back->GetCameraName(1), "Model::B");
        // Feeds the scene just read into the next write, so an index that drifted by one pass
        // would show up in the following one.
        from = read;
    }
}

TEST_F(YMoxReaderMoxObjectsTest, TheLastSwitcherModelBecomesTheScenesAndCamerasFillTheProducers)
{
    YMoxNode* first = Model("Camera Switcher");
    first->SetNodeAttribute(manager->CreateCameraSwitcher());
    YMoxNode* second = Model("Camera Switcher 2");
    second->SetNodeAttribute(manager->CreateCameraSwitcher());
    YMoxNode* perspective = Model("Producer Perspective");
    auto* camera = manager->CreateCamera();
    // Type 0 marks this camera: the scene's producer camera is asserted below to start with
    // another value, so finding 0 there afterwards shows that the settings were carried over.
    camera->SetFrameSamplingType(0);
    perspective->SetNodeAttribute(camera);
    YMoxCamera* producer = scene->GetGlobalCameraSettings()->GetProducerPerspectiveCamera();
    ASSERT_NE(producer, nullptr);
    ASSERT_NE(producer->GetFrameSamplingType(), 0);
    Access::Adopt(reader, *scene);
    EXPECT_EQ(scene->GetCameraSwitcherNode(), second);
    // The switcher that lost is gone from the reader's models as well, so no later lookup by name
    // can reach it; the adopted one can still be found.
    EXPECT_EQ(reader.FindModel("Model::Camera Switcher"), nullptr);
    EXPECT_EQ(reader.FindModel("Model::Camera Switcher 2"), second);
    EXPECT_EQ(producer->GetFrameSamplingType(), 0);
}

TEST_F(YMoxReaderMoxObjectsTest, MaterialsAndTexturesOnNoNodeJoinTheSceneThatReadThem)
{
    // A file holds only its scene's objects: those no connection brings
    // into the scene are listed with it all the same.
    YMoxMaterial* material = manager->CreateMaterial("Loose");
    YMoxTexture* texture = manager->CreateTexture("Grain");
    // Added straight to the registry, with no node or layer referring to them, so the written file
    // has no mesh to bring them back in.
    ASSERT_TRUE(scene->GetSceneRegistry()->AddMaterial(material));
    ASSERT_TRUE(scene->GetSceneRegistry()->AddTexture(texture));
    YMoxWriterMox6 writer(manager.get(), nullptr);
    const std::string written = NextFile();
    ASSERT_TRUE(writer.Open(written.c_str()));
    ASSERT_TRUE(writer.Write(scene, options.get())) << writer.GetLastErrorString();
    ASSERT_TRUE(writer.Close());
    YMoxReaderMox fresh(manager.get(), nullptr);
    ASSERT_TRUE(fresh.Open(written.c_str())) << fresh.GetLastErrorString();
    std::unique_ptr<YStreamOptionsMox> readOptions = fresh.GetReadOptions(nullptr, true);
    ASSERT_NE(readOptions, nullptr);
    YMoxScene* read = manager->CreateScene();
    ASSERT_TRUE(fresh.Read(read, readOptions.get())) << fresh.GetLastErrorString();
    YMoxSceneRegistry* registry = read->GetSceneRegistry();
    ASSERT_EQ(registry->GetMaterialCount(), 1);
    ASSERT_EQ(registry->GetTextureCount(), 1);
    EXPECT_STREQ(registry->GetMaterial(0)->GetName().Buffer(), "Material::Loose");
    EXPECT_STREQ(registry->GetTexture(0)->GetName().Buffer(), "Texture::Grain");
    // No layer uses the texture, yet its count is 1: being listed with the scene counts as a use
    // in itself.
    EXPECT_EQ(registry->GetUseCount(registry->GetTexture(0)), 1);
    ASSERT_TRUE(fresh.Close());
}

} // namespace
