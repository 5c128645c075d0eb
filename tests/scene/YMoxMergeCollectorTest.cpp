// The merge collector: the nodes of a sub-tree and their name clashes
// within it and against a registry's tree, the materials, textures and
// clips of geometry layers (read through a geometry access of the test's
// own), objects that never clash with themselves, the switches, Reset and
// the generic-node name test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "object/YMoxPropertyHandler.h"
#include "scene/SceneTestSupport.h"
#include "scene/YMoxGeometryAccess.h"
#include "scene/YMoxMergeCollector.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/node/YMoxNode.h"

namespace {

using namespace scenetest;

// The layers of the test's geometries: per layer a material and a texture
// element (reference mode and direct array), and the clip of each texture.
struct Element {
    // Holds one of the mode constants further down. It goes to the collector unchanged, which
    // lists the entries of modes 0 and 2 and passes over those of mode 1.
    int mode;
    // May hold nullptr for a missing entry. The null still counts towards the size that the access
    // reports, so the collector has to skip it itself.
    std::vector<YMoxObject*> objects;
};
struct Layer {
    // An empty optional means the layer has no element of that kind at all, which the access
    // reports as false. That differs from an element with no objects, which has a count of 0.
    std::optional<Element> materials;
    std::optional<Element> textures;
};
// Kept in a function-local static because the access lambdas capture nothing and so cannot reach
// the fixture. Tests fill the map through the fixture's Mesh, and TearDown empties it.
std::unordered_map<const YMoxNodeAttribute*, std::vector<Layer>>& Geometries()
{
    static std::unordered_map<const YMoxNodeAttribute*, std::vector<Layer>> geometries;
    return geometries;
}
// Maps a texture to the clip that feeds it. A texture without an entry simply has no clip.
std::unordered_map<const YMoxObject*, YMoxObject*>& Clips()
{
    static std::unordered_map<const YMoxObject*, YMoxObject*> clips;
    return clips;
}

// Any kind other than eMoxLayerMaterials picks the texture element. An unregistered geometry or a
// layer out of range throws from at(), so a collector that asks too far fails the test instead of
// reading garbage. The pointer leads into the static map and holds only as long as that entry
// stays in place.
const Element* FindElement(const YMoxNodeAttribute* geometry, int layer, int kind)
{
    const std::vector<Layer>& layers = Geometries().at(geometry);
    const std::optional<Element>& element = kind == eMoxLayerMaterials ? layers.at(layer).materials
                                                                        : layers.at(layer).textures;
    return element ? &*element : nullptr;
}

// The lambdas are matched to the members of YMoxGeometryAccess by position, so their order here
// must follow the declaration: layer count, element query, element entry, clip of a texture.
const YMoxGeometryAccess kTestAccess = {
    [](const YMoxNodeAttribute* geometry) { return static_cast<int>(Geometries().at(geometry).size()); },
    [](const YMoxNodeAttribute* geometry, int layer, int kind, int* mode, int* count) {
        // For a missing element the outputs stay untouched and the result is false, so the caller
        // may read mode and count only after a true result.
        const Element* element = FindElement(geometry, layer, kind);
        if (element) {
            *mode = element->mode;
            *count = static_cast<int>(element->objects.size());
        }
        return element != nullptr;
    },
    [](const YMoxNodeAttribute* geometry, int layer, int kind, int index) {
        // To be asked only for a layer whose element query returned true, since the pointer is
        // used without a test. An index at or past the count throws.
        return FindElement(geometry, layer, kind)->objects.at(index);
    },
    [](YMoxObject* texture) {
        // Makes skipping null texture entries a duty of the collector: asking for the clip of one
        // fails the running test, even though the lookup below would go on to answer nullptr.
        EXPECT_NE(texture, nullptr) << "the clip of no texture";
        const auto clip = Clips().find(texture);
        return clip == Clips().end() ? nullptr : clip->second;
    },
};

// Direct and index-to-direct elements carry the objects themselves, so their entries are
// collected. Entries of an index element are not, as the tests with the hidden objects show.
constexpr int kDirect = 0;
constexpr int kIndex = 1;
constexpr int kIndexToDirect = 2;

// Copies the full names, prefix included, so a node created as "Root" has to be expected as
// "Model::Root".
std::vector<std::string> Names(const std::vector<YMoxNode*>& nodes)
{
    std::vector<std::string> names;
    for (const YMoxNode* node : nodes)
        names.emplace_back(node->GetName().Buffer());
    return names;
}

class YMoxMergeCollectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FillFactoryRecords();
        // The access is a setting shared by the whole process, so it is installed for each test
        // and put back to an empty one in TearDown.
        GetGeometryAccess() = kTestAccess;
    }
    void TearDown() override
    {
        GetGeometryAccess() = YMoxGeometryAccess();
        // Both maps are keyed by raw addresses of objects that die with the fixture. Left filled,
        // an entry could be found again by a later test whose object happens to get the same
        // address.
        Geometries().clear();
        Clips().clear();
        ClearFactoryRecords();
    }

    // Uses EXPECT and not ASSERT because gtest's ASSERT macros return without a value and so do
    // not compile in a function that returns one.
    YMoxNode* Child(YMoxNode* parent, const char* name)
    {
        YMoxNode* node = manager.CreateNode(name);
        EXPECT_TRUE(parent->AddChild(node));
        return node;
    }
    // A scene object of a higher layer's kind, named with its prefix.
    YMoxObject* Object(const char* name, int kind)
    {
        // Each object sits in its own allocation, so the returned pointer stays good when the
        // vector grows. The objects live until the fixture is destroyed.
        objects.push_back(std::make_unique<StandInObject>(&manager, name, kind));
        return objects.back().get();
    }
    // A node carrying a mesh with the layers.
    YMoxNode* Mesh(YMoxNode* parent, const char* name, std::vector<Layer> layers)
    {
        YMoxNode* node = Child(parent, name);
        YMoxNodeAttribute* mesh = manager.CreateMesh();
        EXPECT_EQ(node->SetNodeAttribute(mesh), nullptr);
        // Keyed by the mesh and not by the node, because the access functions are handed the
        // node's attribute.
        Geometries()[mesh] = std::move(layers);
        return node;
    }

    YMoxObjectManager manager;
    std::vector<std::unique_ptr<StandInObject>> objects;
};

TEST_F(YMoxMergeCollectorTest, DistinctNamesAreListedDepthFirstWithoutClashes)
{
    YMoxNode* root = manager.CreateNode("Root");
    // B hangs below A while C is a sibling of A. A depth-first walk therefore gives Root, A, B, C,
    // where a walk level by level would give Root, A, C, B.
    Child(Child(root, "A"), "B");
    Child(root, "C");
    // With no registry, names are compared only with those of nodes this collector has already
    // listed.
    YMoxMergeCollector collector(nullptr);
    EXPECT_TRUE(collector.Visit(root).empty());
    EXPECT_EQ(Names(collector.GetNodes()),
              (std::vector<std::string>{"Model::Root", "Model::A", "Model::B", "Model::C"}));
    EXPECT_TRUE(collector.GetNodeNameClashes().empty());
}

TEST_F(YMoxMergeCollectorTest, ARepeatedNameIsAClashOfTheLaterNode)
{
    YMoxNode* root = manager.CreateNode("Root");
    YMoxNode* first = Child(root, "Cube");
    YMoxNode* second = Child(Child(root, "Group"), "Cube");
    YMoxMergeCollector collector(nullptr);
    // The walk meets Root, the first Cube, Group and then the second Cube. Only the last finds its
    // name taken, so the earlier Cube is not reported, although the two sit at different depths.
    EXPECT_EQ(collector.Visit(root), std::vector<YMoxNode*>{second});
    EXPECT_EQ(collector.GetNodeNameClashes(), std::vector<YMoxNode*>{second});
    // A clash does not keep a node off the list: all four nodes are there, the clashing one
    // included.
    EXPECT_EQ(collector.GetNodes().size(), 4u);
    EXPECT_EQ(collector.GetNodes()[1], first);

    // Reset empties every list and keeps the switches and the registry.
    collector.SetCollectFlag(YMoxMergeCollector::eCheckMaterialNames, true);
    collector.Reset();
    EXPECT_TRUE(collector.GetNodes().empty());
    EXPECT_TRUE(collector.GetNodeNameClashes().empty());
    EXPECT_TRUE(collector.GetMaterials().empty());
    EXPECT_TRUE(collector.GetVideos().empty());
    EXPECT_TRUE(collector.GetGenericNodeNameClashes().empty());
    EXPECT_TRUE(collector.GetCollectFlag(YMoxMergeCollector::eCheckMaterialNames));
    EXPECT_EQ(collector.GetRegistry(), nullptr);
}

// The visitor's steps called from outside a visit with no node collect
// nothing and leave the next visit whole.
TEST_F(YMoxMergeCollectorTest, NoNodeIsNothingToCollect)
{
    YMoxNode* root = manager.CreateNode("Root");
    Child(root, "Cube");
    YMoxMergeCollector collector(nullptr);
    EXPECT_FALSE(collector.Test(nullptr));
    collector.Traverse(nullptr);
    EXPECT_TRUE(collector.Visit(nullptr).empty());
    EXPECT_TRUE(collector.GetNodes().empty());
    EXPECT_TRUE(collector.Visit(root).empty());
    EXPECT_EQ(Names(collector.GetNodes()), (std::vector<std::string>{"Model::Root", "Model::Cube"}));
}

// A node met again (a second visit, or a second parent) is listed once and
// clashes with nobody; the index follows a rename between visits.
TEST_F(YMoxMergeCollectorTest, ANodeNeverClashesWithItself)
{
    YMoxNode* root = manager.CreateNode("Root");
    YMoxNode* group = Child(root, "Group");
    YMoxNode* shared = Child(group, "Shared");
    YMoxNode* second = Child(root, "Second");
    // Connecting the properties makes Shared a child of Second as well as of Group, so one walk
    // from Root reaches it twice.
    ASSERT_TRUE(second->GetProperties()->ConnectSrc(shared->GetProperties()));
    YMoxMergeCollector collector(nullptr);
    EXPECT_TRUE(collector.Visit(root).empty());
    // Meets Group and Shared once more on the same collector. The list must stay at four entries,
    // with no clash from a node finding its own name there.
    EXPECT_TRUE(collector.Visit(group).empty());
    EXPECT_EQ(Names(collector.GetNodes()),
              (std::vector<std::string>{"Model::Root", "Model::Group", "Model::Shared", "Model::Second"}));

    // Shared is already listed under its old name. After the rename a new node "Shared" must pass
    // and a new node "Renamed" must clash; an index still holding the old name would get both the
    // wrong way round.
    shared->SetName("Renamed");
    YMoxNode* later = manager.CreateNode("Shared");
    EXPECT_TRUE(collector.Visit(later).empty());
    EXPECT_EQ(collector.Visit(manager.CreateNode("Renamed")).size(), 1u);
}

// Below the registry's root, any node of the sub-tree's names clashes; the
// root itself and the visited nodes themselves do not.
TEST_F(YMoxMergeCollectorTest, NamesBelowTheRegistrysRootClash)
{
    YMoxSceneRegistry registry(&manager);
    YMoxNode* sceneRoot = registry.GetRootNode();
    ASSERT_NE(sceneRoot, nullptr);
    YMoxNode* inScene = Child(Child(sceneRoot, "Group"), "Cube");

    YMoxNode* top = manager.CreateNode("RootNode");
    YMoxNode* cube = Child(top, "Cube");
    YMoxMergeCollector collector(&registry);
    // The scene's Cube lies two levels down, under Group, so this holds only if the whole tree
    // below the registry's root is searched and not just its direct children.
    EXPECT_EQ(collector.Visit(top), std::vector<YMoxNode*>{cube});
    EXPECT_EQ(collector.GetNodeNameClashes(), std::vector<YMoxNode*>{cube});

    // A fresh collector is needed here. The first one already lists the outside Cube, and the
    // scene's Cube would clash with that one instead of showing that it does not clash with
    // itself.
    YMoxMergeCollector again(&registry);
    EXPECT_TRUE(again.Visit(inScene).empty());
    // Without a root the registry has no tree to clash with.
    YMoxSceneRegistry orphan(nullptr);
    // Guards the next check: a registry built without a manager has no root node, and the
    // collector must cope with that.
    ASSERT_EQ(orphan.GetRootNode(), nullptr);
    YMoxMergeCollector rootless(&orphan);
    EXPECT_TRUE(rootless.Visit(manager.CreateNode("Cube")).empty());
}

// The node answers of a plain scan: every name test compares with every
// node below the registry's root and every node listed so far, the node
// itself left out.
struct NodeScan {
    // Each node once, in the order first met, even if later visits reach it again.
    std::vector<YMoxNode*> nodes;
    std::vector<YMoxNode*> clashes;
    // Not emptied between visits. Compared with the result of each Visit, it requires the
    // collector to return the marked nodes of its earlier visits too, not just those of the latest
    // one.
    std::vector<YMoxNode*> visited;

    // Tests a node before listing it and before going down to its children, the same order the
    // collector is expected to keep. Names are read afresh on every comparison, so renames between
    // visits need no bookkeeping here.
    void Visit(YMoxNode* node, YMoxNode* sceneRoot)
    {
        const YString& name = node->GetName();
        // The search starts at the root's children, so the root's own name never counts. A null
        // root, as in the rounds without a registry, skips the search.
        bool clash = sceneRoot && Below(sceneRoot, name, node);
        for (const YMoxNode* listed : nodes)
            clash = clash || (listed != node && listed->GetName() == name);
        if (clash) {
            // Recorded at every meeting: a clashing node reached by two visits appears twice here,
            // yet only once in the node list.
            clashes.push_back(node);
            visited.push_back(node);
        }
        if (std::find(nodes.begin(), nodes.end(), node) == nodes.end())
            nodes.push_back(node);
        for (int i = 0; i < node->GetChildCount(); ++i)
            Visit(node->GetChild(i), sceneRoot);
    }
    // Leaves self out of the comparison but still searches below it. For a scene node A with a
    // child also called A, a visit to the outer one therefore clashes with the inner one.
    static bool Below(const YMoxNode* parent, const YString& name, const YMoxNode* self)
    {
        for (int i = 0; i < parent->GetChildCount(); ++i) {
            const YMoxNode* child = parent->GetChild(i);
            if ((child != self && child->GetName() == name) || Below(child, name, self))
                return true;
        }
        return false;
    }
};

TEST_F(YMoxMergeCollectorTest, RandomTreesWithRepeatedNamesMatchAPlainScan)
{
    // Five names for trees of up to 21 nodes: any tree of more than five nodes is bound to repeat
    // a name.
    const char* const kNames[] = {"A", "B", "C", "D", "E"};
    uint32_t seed = 777;
    // A linear congruential generator with a fixed seed, so a run draws the same numbers each
    // time. The shift drops the low bits, which repeat after short periods when the modulus is a
    // power of two. The result lies in 0 to bound - 1, and bound must not be 0.
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    // Hangs each new node under a randomly chosen node already in the list, top included, so the
    // shape varies from flat to deep. The list ends up with count + 1 entries, top at index 0.
    auto grow = [&](YMoxNode* top, uint32_t count, std::vector<YMoxNode*>& all) {
        all.push_back(top);
        for (uint32_t i = 0; i < count; ++i)
            all.push_back(Child(all[next(static_cast<uint32_t>(all.size()))], kNames[next(5)]));
    };
    for (int round = 0; round < 30; ++round) {
        YMoxSceneRegistry registry(&manager);
        // Rounds 0, 3, 6 and so on run without a registry, which makes 10 of the 30 rounds clash
        // within the visited nodes alone.
        const bool aimed = round % 3 != 0;
        std::vector<YMoxNode*> inScene;
        std::vector<YMoxNode*> outside;
        // Gives the scene its root plus 0 to 7 nodes. The outside tree below always gets 2 to 21
        // nodes, its top included.
        grow(registry.GetRootNode(), next(8), inScene);
        grow(manager.CreateNode(kNames[next(5)]), 1 + next(20), outside);
        YMoxMergeCollector collector(aimed ? &registry : nullptr);
        // Lives as long as the collector, through all three visits, so the lists built up over
        // several visits are compared as well.
        NodeScan scan;
        for (int visit = 0; visit < 3; ++visit) {
            // Now a tree from outside, now one from inside the scene.
            const std::vector<YMoxNode*>& from = visit == 1 && inScene.size() > 1 ? inScene : outside;
            // The two lists hold different nodes, so comparing their contents tells which one was
            // picked. Inside the scene the index starts at 1 to pass over the registry's root; the
            // choice above requires more than one node there, so the bound is at least 1.
            YMoxNode* top = from[from == inScene ? 1 + next(static_cast<uint32_t>(from.size() - 1))
                                                 : next(static_cast<uint32_t>(from.size()))];
            const std::vector<YMoxNode*> visited = collector.Visit(top);
            scan.Visit(top, aimed ? registry.GetRootNode() : nullptr);
            ASSERT_EQ(visited, scan.visited) << round << " " << visit;
            ASSERT_EQ(collector.GetNodes(), scan.nodes) << round << " " << visit;
            ASSERT_EQ(collector.GetNodeNameClashes(), scan.clashes) << round << " " << visit;
            // Renames a node that may already be listed, after the comparisons are done. The next
            // visit then has to work with the current names and not those from the time of
            // listing.
            outside[next(static_cast<uint32_t>(outside.size()))]->SetName(kNames[next(5)]);
        }
    }
}

TEST_F(YMoxMergeCollectorTest, SwitchesAreAddressedByIndex)
{
    YMoxMergeCollector collector(nullptr);
    // Needs one entry per switch, since the loops run up to eCollectFlagCount. It fits the other
    // tests: node and generic-node checks work there without being set, while material, texture
    // and clip checks have to be turned on.
    const bool defaults[] = {true, false, false, false, true};
    for (int i = 0; i < YMoxMergeCollector::eCollectFlagCount; ++i)
        EXPECT_EQ(collector.GetCollectFlag(i), defaults[i]) << i;
    // The two indices just outside the valid range. Setting them must do nothing and reading them
    // must give false; the loop afterwards shows that no real switch was changed along the way.
    for (int bad : {-1, static_cast<int>(YMoxMergeCollector::eCollectFlagCount)}) {
        collector.SetCollectFlag(bad, true);
        EXPECT_FALSE(collector.GetCollectFlag(bad)) << bad;
    }
    for (int i = 0; i < YMoxMergeCollector::eCollectFlagCount; ++i)
        EXPECT_EQ(collector.GetCollectFlag(i), defaults[i]) << i;

    // With the node check off every node met is listed, again and again.
    YMoxNode* root = manager.CreateNode("Twin");
    Child(root, "Twin");
    collector.SetCollectFlag(YMoxMergeCollector::eCheckNodeNames, false);
    EXPECT_TRUE(collector.Visit(root).empty());
    EXPECT_TRUE(collector.Visit(root).empty());
    // Two nodes times two visits. Dropping nodes that are already listed is part of the name
    // check, so without it repeats stay in.
    EXPECT_EQ(collector.GetNodes().size(), 4u);
    EXPECT_TRUE(collector.GetNodeNameClashes().empty());
}

// Layers by reference mode, shared and missing entries, with the material
// check off: every direct entry met is listed.
TEST_F(YMoxMergeCollectorTest, LayersListTheirDirectMaterialsAndTextures)
{
    YMoxObject* red = Object("Material::Red", eMoxKindMaterial);
    YMoxObject* blue = Object("Material::Blue", eMoxKindMaterial);
    YMoxObject* hidden = Object("Material::Hidden", eMoxKindMaterial);
    YMoxObject* wood = Object("Texture::Wood", eMoxKindTexture);
    YMoxNode* root = manager.CreateNode("Root");
    Mesh(root, "Mesh",
         {
             {Element{kDirect, {red, nullptr}}, Element{kIndexToDirect, {wood}}},
             {Element{kIndex, {hidden}}, Element{kIndex, {wood}}}, // the node's connections: not here
             {Element{kIndexToDirect, {red, blue}}, std::nullopt},
             {std::nullopt, std::nullopt},
         });
    YMoxMergeCollector collector(nullptr);
    EXPECT_TRUE(collector.Visit(root).empty());
    // The first layer gives red and its null entry is dropped, the index layer gives nothing, and
    // the third gives red and blue. Red stays twice, as repeats are removed only while the check
    // is on.
    EXPECT_EQ(collector.GetMaterials(), (std::vector<YMoxObject*>{red, red, blue}));
    EXPECT_EQ(collector.GetTextures(), std::vector<YMoxObject*>{wood});
    EXPECT_TRUE(collector.GetMaterialNameClashes().empty());

    // Without a geometry access no layer is seen.
    GetGeometryAccess() = YMoxGeometryAccess();
    // The mesh still has its layers in the test's map, so an empty list here comes from the
    // missing access alone.
    YMoxMergeCollector blind(nullptr);
    EXPECT_TRUE(blind.Visit(root).empty());
    EXPECT_TRUE(blind.GetMaterials().empty());
}

// With the checks on: names repeat within the sub-tree or in the registry;
// the same object met again, or registered itself, is no clash.
TEST_F(YMoxMergeCollectorTest, MaterialAndTextureClashesNeverInvolveTheObjectItself)
{
    YMoxSceneRegistry registry(&manager);
    YMoxObject* red = Object("Material::Red", eMoxKindMaterial);
    YMoxObject* otherRed = Object("Material::Red", eMoxKindMaterial);
    YMoxObject* registered = Object("Material::Registered", eMoxKindMaterial);
    YMoxObject* namesake = Object("Material::Registered", eMoxKindMaterial);
    YMoxObject* wood = Object("Texture::Wood", eMoxKindTexture);
    YMoxObject* otherWood = Object("Texture::Wood", eMoxKindTexture);
    // Registers one object and leaves its namesake out: the registered one must pass when a mesh
    // brings it, while the other clashes by name.
    ASSERT_TRUE(registry.AddMaterial(registered));
    ASSERT_TRUE(registry.AddTexture(wood));

    YMoxNode* root = manager.CreateNode("Root");
    Mesh(root, "Plain",
         {{Element{kDirect, {red, registered}}, Element{kDirect, {wood}}},
          {Element{kDirect, {red}}, Element{kDirect, {wood}}}});
    YMoxNode* clashing = Mesh(root, "Clashing", {{Element{kDirect, {otherRed}}, std::nullopt}});
    YMoxNode* textured = Mesh(root, "Textured", {{Element{kDirect, {namesake}}, Element{kDirect, {otherWood}}}});
    YMoxMergeCollector collector(&registry);
    collector.SetCollectFlag(YMoxMergeCollector::eCheckMaterialNames, true);
    collector.SetCollectFlag(YMoxMergeCollector::eCheckTextureNames, true);
    // otherRed clashes with the red that the Plain mesh listed. The Textured node has both a
    // clashing material and a clashing texture, yet it is returned once.
    EXPECT_EQ(collector.Visit(root), (std::vector<YMoxNode*>{clashing, textured}));
    // Red occurs in two layers of one mesh but is listed once now that the check is on. Clashing
    // materials are still added to the list.
    EXPECT_EQ(collector.GetMaterials(), (std::vector<YMoxObject*>{red, registered, otherRed, namesake}));
    EXPECT_EQ(collector.GetMaterialNameClashes(), (std::vector<YMoxObject*>{otherRed, namesake}));
    EXPECT_EQ(collector.GetTextures(), (std::vector<YMoxObject*>{wood, otherWood}));
    // wood is both listed and registered, so otherWood is caught even if the mesh's clashing
    // material has already ended the tests within the sub-tree.
    EXPECT_EQ(collector.GetTextureNameClashes(), std::vector<YMoxObject*>{otherWood});
}

// After a geometry's first clash, later entries of its walk are tested
// against the registry only.
TEST_F(YMoxMergeCollectorTest, AGeometrysFirstClashEndsItsTestsWithinTheSubTree)
{
    YMoxSceneRegistry registry(&manager);
    YMoxObject* taken = Object("Material::Taken", eMoxKindMaterial);
    YMoxObject* blue = Object("Material::Blue", eMoxKindMaterial);
    YMoxObject* otherBlue = Object("Material::Blue", eMoxKindMaterial);
    // A separate object with the same name goes into the registry, so the mesh's own Taken is a
    // true clash and not the object meeting itself.
    ASSERT_TRUE(registry.AddMaterial(Object("Material::Taken", eMoxKindMaterial)));
    YMoxNode* root = manager.CreateNode("Root");
    Mesh(root, "First", {{Element{kDirect, {blue}}, std::nullopt}});
    // The order of the entries matters. Taken comes first and clashes with the registry; otherBlue
    // is then tested against the registry alone, which has no Blue, so its clash with the listed
    // blue goes unrecorded. With the two swapped, both would be reported.
    Mesh(root, "Second", {{Element{kDirect, {taken, otherBlue}}, std::nullopt}});
    YMoxMergeCollector collector(&registry);
    collector.SetCollectFlag(YMoxMergeCollector::eCheckMaterialNames, true);
    EXPECT_EQ(collector.Visit(root).size(), 1u);
    EXPECT_EQ(collector.GetMaterialNameClashes(), std::vector<YMoxObject*>{taken});
    // otherBlue is listed although its name was not compared with the sub-tree's.
    EXPECT_EQ(collector.GetMaterials(), (std::vector<YMoxObject*>{blue, taken, otherBlue}));
}

// The clips feeding direct textures are listed; their clashes make no node
// a visited one.
TEST_F(YMoxMergeCollectorTest, ClipsOfTexturesAreListedAndClashWithoutMarkingTheNode)
{
    YMoxObject* clip = Object("Video::Clip", eMoxKindVideo);
    YMoxObject* otherClip = Object("Video::Clip", eMoxKindVideo);
    YMoxObject* wood = Object("Texture::Wood", eMoxKindTexture);
    YMoxObject* stone = Object("Texture::Stone", eMoxKindTexture);
    YMoxObject* bare = Object("Texture::Bare", eMoxKindTexture);
    YMoxObject* hidden = Object("Texture::Hidden", eMoxKindTexture);
    Clips()[wood] = clip;
    Clips()[stone] = otherClip;
    // This texture does have a clip, but it sits in an index element, so the clip must not appear.
    Clips()[hidden] = Object("Video::Hidden", eMoxKindVideo);
    YMoxNode* root = manager.CreateNode("Root");
    Mesh(root, "Mesh",
         {{std::nullopt, Element{kIndexToDirect, {wood, bare, nullptr, stone}}},
          {std::nullopt, Element{kIndex, {hidden}}}});
    YMoxMergeCollector collector(nullptr);
    EXPECT_TRUE(collector.Visit(root).empty());
    // Only wood and stone bring clips: bare has none and the null entry is skipped. Both clips are
    // listed although they share a name.
    EXPECT_EQ(collector.GetVideos(), (std::vector<YMoxObject*>{clip, otherClip}));
    EXPECT_TRUE(collector.GetVideoNameClashes().empty());

    YMoxMergeCollector checking(nullptr);
    checking.SetCollectFlag(YMoxMergeCollector::eCheckVideoNames, true);
    // Empty although a clip clash is recorded just below, whereas a material or texture clash
    // would return the node.
    EXPECT_TRUE(checking.Visit(root).empty());
    EXPECT_EQ(checking.GetVideoNameClashes(), std::vector<YMoxObject*>{otherClip});
}

// Asked to, the visit keeps every node met with the ends of what it
// brought to the material, texture and clip lists; a node reached through
// a second parent brings its objects again. Unasked, it keeps none.
TEST_F(YMoxMergeCollectorTest, EachNodeMetKeepsTheEndsOfWhatItBrought)
{
    YMoxObject* red = Object("Material::Red", eMoxKindMaterial);
    YMoxObject* wood = Object("Texture::Wood", eMoxKindTexture);
    Clips()[wood] = Object("Video::Clip", eMoxKindVideo);
    YMoxNode* root = manager.CreateNode("Root");
    YMoxNode* first = Mesh(root, "First", {{Element{kDirect, {red, red}}, Element{kDirect, {wood}}}});
    YMoxNode* plain = Child(first, "Plain");
    YMoxNode* second = Mesh(root, "Second", {{Element{kDirect, {red}}, std::nullopt}});
    // Puts First under Second too, so the walk reaches First and its child Plain a second time.
    ASSERT_TRUE(second->GetProperties()->ConnectSrc(first->GetProperties()));
    struct Met {
        YMoxNode* node;
        // Sizes of the three lists once the node is done, not counts for the node alone. Its own
        // objects run from the previous entry's end up to its own.
        size_t materials, textures, videos;
    };
    // First brings red twice and one texture with its clip, giving 2, 1, 1; Plain adds nothing;
    // Second adds one red, giving 3. First, met again, adds its objects once more for 5, 2, 2.
    // Second's own material is thus the one at index 2.
    const Met expected[] = {
        {root, 0, 0, 0},  {first, 2, 1, 1}, {plain, 2, 1, 1},
        {second, 3, 1, 1}, {first, 5, 2, 2}, {plain, 5, 2, 2},
    };
    YMoxMergeCollector collector(nullptr);
    EXPECT_FALSE(collector.GetKeepMetNodes());
    (void)collector.Visit(root);
    // The node list holds each node once, so it has four entries where the walk has six meetings.
    EXPECT_EQ(collector.GetNodes().size(), 4u);
    EXPECT_TRUE(collector.GetMetNodes().empty());

    // Empties the lists so that the ends count from zero. Without it they would start from the
    // five materials left by the first visit.
    collector.Reset();
    collector.SetKeepMetNodes(true);
    (void)collector.Visit(root);
    const auto& met = collector.GetMetNodes();
    // An ASSERT, because the loop below indexes the expected table by the size of the met list.
    ASSERT_EQ(met.size(), std::size(expected));
    for (size_t i = 0; i < met.size(); ++i) {
        EXPECT_EQ(met[i].node, expected[i].node) << i;
        EXPECT_EQ(met[i].ends[YMoxMergeCollector::eMaterials], expected[i].materials) << i;
        EXPECT_EQ(met[i].ends[YMoxMergeCollector::eTextures], expected[i].textures) << i;
        EXPECT_EQ(met[i].ends[YMoxMergeCollector::eVideos], expected[i].videos) << i;
    }
    EXPECT_EQ(collector.GetListed(YMoxMergeCollector::eMaterials), collector.GetMaterials());
    EXPECT_EQ(collector.GetListed(YMoxMergeCollector::eTextures), collector.GetTextures());
    EXPECT_EQ(collector.GetListed(YMoxMergeCollector::eVideos), collector.GetVideos());
    collector.Reset();
    EXPECT_TRUE(collector.GetMetNodes().empty());
    EXPECT_TRUE(collector.GetKeepMetNodes());
}

TEST_F(YMoxMergeCollectorTest, GenericNodeNamesAreTestedAgainstTheRegistry)
{
    YMoxSceneRegistry registry(&manager);
    YMoxObject* generic = Object("Constraint", eMoxKindGenericNode);
    ASSERT_TRUE(registry.AddGenericNode(generic));
    YMoxMergeCollector collector(&registry);
    EXPECT_FALSE(collector.CheckGenericNodeName(nullptr));
    EXPECT_FALSE(collector.CheckGenericNodeName("Other"));
    EXPECT_TRUE(collector.CheckGenericNodeName("Constraint"));
    // Here the clash list holds the registry's object, since the test is given only a name. For
    // nodes, materials, textures and clips it holds the arriving one.
    EXPECT_EQ(collector.GetGenericNodeNameClashes(), std::vector<YMoxObject*>{generic});
    collector.SetCollectFlag(YMoxMergeCollector::eCheckGenericNodeNames, false);
    EXPECT_FALSE(collector.CheckGenericNodeName("Constraint"));
    YMoxMergeCollector unaimed(nullptr);
    EXPECT_FALSE(unaimed.CheckGenericNodeName("Constraint"));
    // Testing a name lists nothing, whether or not it clashes.
    EXPECT_TRUE(collector.GetGenericNodes().empty());
}

} // namespace
