#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "kernel/YImageReaderRegistry.h"
#include "kernel/YMemory.h"
#include "kernel/YUniqueNameList.h"
#include "object/YClassId.h"
#include "object/YMoxPropertyHandler.h"
#include "object/YProperty.h"
#include "object/YPropertyValueType.h"
#include "object/YMoxUserProperty.h"
#include "scene/YMoxGenericNode.h"
#include "scene/YMoxObject.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YMoxSdkGlobals.h"
#include "scene/YMoxTakeNode.h"
#include "scene/SceneTestSupport.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"

namespace {

using namespace scenetest;

YMoxObject* Object(void* standIn) { return static_cast<YMoxObject*>(reinterpret_cast<StandInObject*>(standIn)); }

class YMoxObjectManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The member manager already exists when this runs, so the records are read when an object
        // is made and not when the manager is constructed. Tests rely on that when they clear or
        // refill the records halfway.
        FillFactoryRecords();
        // The log and the count are shared by the tests of this program, and the tests compare
        // them with exact values, so both start from nothing here.
        Log().clear();
        LiveCount() = 0;
    }
    // Objects of the records go before the records.
    void TearDown() override
    {
        manager.DestroyAllObjects();
        ClearFactoryRecords();
    }

    // Clearing is part of the check. The loops below expect -1 after a call that succeeds, and a
    // second failure has to record the error itself instead of showing the one left by the first.
    void ExpectNotFound()
    {
        EXPECT_EQ(manager.GetLastErrorID(), YMoxObjectManager::eObjectNotFound);
        EXPECT_STREQ(manager.GetLastErrorString(), "Object not found");
        manager.GetError().ClearLastError();
    }

    // Being a member, it is destroyed after TearDown has run, when the records are already empty.
    // That is why TearDown has to empty the manager itself instead of leaving that to the
    // destructor.
    YMoxObjectManager manager;
};

// A prefix that came with the name is replaced, not kept: the text up to the first "::" goes and
// the prefix of the kind made takes its place. So "a::b::c" given to a video becomes
// "Video::b::c", with the second "::" left as part of the name.
TEST_F(YMoxObjectManagerTest, CreationNamesObjectsWithTheirKindsPrefix)
{
    struct Case {
        // Returns void* because the cases make objects of four unrelated pointer types; the check
        // gets back to the object through Object().
        std::function<void*()> create;
        const char* name;
    };
    YMoxObjectManager& m = manager;
    // An empty and a null name both end as "Name" behind the prefix. For deformers the type text
    // picks the prefix: "cluster" in either case of letters gives "SubDeformer::", while "Skin"
    // gives "Deformer::".
    const Case cases[] = {
        {[&] { return m.CreateMaterial("Texture::Wood"); }, "Material::Wood"},
        {[&] { return m.CreateMaterial(""); }, "Material::Name"},
        {[&] { return m.CreateTexture("Rock"); }, "Texture::Rock"},
        {[&] { return m.CreateTexture(nullptr); }, "Texture::Name"},
        {[&] { return m.CreateVideo("a::b::c"); }, "Video::b::c"},
        {[&] { return m.CreatePose("Model::Bind", 1); }, "Pose::Bind"},
        {[&] { return m.CreateDeformer("Arm", "cluster"); }, "SubDeformer::Arm"},
        {[&] { return m.CreateDeformer("Skin Arm", "Skin"); }, "Deformer::Skin Arm"},
        {[&] { return m.CreateDeformer("Deformer::Leg", "CLUSTER"); }, "SubDeformer::Leg"},
    };
    for (const Case& c : cases) {
        void* made = c.create();
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_EQ(Object(made)->GetName(), c.name);
        EXPECT_EQ(Object(made)->GetManager(), &manager);
    }
    // The table makes two materials, two textures, one video and one pose, so a creation that was
    // listed twice or under another kind would show here.
    EXPECT_EQ(manager.GetMaterialCount(), 2);
    EXPECT_EQ(manager.GetTextureCount(), 2);
    EXPECT_EQ(manager.GetVideoCount(), 1);
    EXPECT_EQ(manager.GetPoseCount(), 1);
}

TEST_F(YMoxObjectManagerTest, FindsByNameWithOrWithoutPrefixAndByOccurrence)
{
    // The order of these three calls matters. Occurrences are counted among equal names in list
    // order, so first is Wood number 0 and second is Wood number 1, with Stone between them not
    // counted.
    YMoxMaterial* first = manager.CreateMaterial("Wood");
    YMoxMaterial* other = manager.CreateMaterial("Stone");
    YMoxMaterial* second = manager.CreateMaterial("Texture::Wood");
    struct Case {
        const char* name;
        int occurrence;
        YMoxMaterial* found;
    };
    // The prefix in the question is replaced by that of the kind searched, so "Video::Wood" still
    // finds a material. Case counts ("wood" misses), and a negative or too large occurrence and a
    // null name give nullptr with the error recorded.
    const Case cases[] = {
        {"Wood", 0, first},        {"Material::Wood", 1, second}, {"Video::Wood", 0, first},
        {"Wood", 2, nullptr},      {"Wood", -1, nullptr},          {"wood", 0, nullptr},
        {"Stone", 0, other},       {nullptr, 0, nullptr},          {"Material::Stone", 1, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager.FindMaterial(c.name, c.occurrence), c.found) << (c.name ? c.name : "(null)") << c.occurrence;
        if (!c.found)
            ExpectNotFound();
        else
            EXPECT_EQ(manager.GetLastErrorID(), -1);
    }

    // Names of any length ("Material::" is ten characters).
    for (size_t length : {246u, 247u, 300u}) {
        const std::string name(length, 'w');
        YMoxMaterial* made = manager.CreateMaterial(name.c_str());
        EXPECT_EQ(manager.FindMaterial(name.c_str(), 0), made) << length;
        EXPECT_EQ(manager.FindMaterial(("Material::" + name).c_str(), 0), made) << length;
    }

    // The occurrence is worked out from what is listed now: once first is gone, second moves from
    // number 1 to number 0 and nothing is left at 1.
    ASSERT_TRUE(manager.DestroyMaterial(first));
    EXPECT_EQ(manager.FindMaterial("Wood", 0), second);
    EXPECT_EQ(manager.FindMaterial("Wood", 1), nullptr);

    YMoxPose* pose = manager.CreatePose("Bind", 0);
    // A pose with an empty name is put in the list on purpose. The lookup with nullptr below would
    // find it if null were treated as an empty string.
    Object(manager.CreatePose("Unnamed", 0))->SetInitialName("");
    EXPECT_EQ(manager.FindPose("Pose::Bind"), pose);
    EXPECT_EQ(manager.FindPose("Bind"), nullptr); // no prefix is added
    ExpectNotFound();
    EXPECT_EQ(manager.FindPose(nullptr), nullptr);
    ExpectNotFound();
    EXPECT_EQ(manager.FindGenericNode("Anything"), nullptr);
    ExpectNotFound();
    EXPECT_EQ(manager.FindNode("Rock", 0), nullptr);
    ExpectNotFound();

    // Nodes, named with the node prefix whatever prefix they came with.
    YMoxNode* rock = manager.CreateNode("Texture::Rock");
    EXPECT_EQ(rock->GetName(), "Model::Rock");
    EXPECT_EQ(manager.FindNode("Rock", 0), rock);
    EXPECT_EQ(manager.FindNode("Model::Rock", 0), rock);
    EXPECT_EQ(manager.FindNode("Rock", 1), nullptr);
    ExpectNotFound();
}

// The lookup by name must stay true to the current names through each call that can change one:
// SetName, SetInitialName, MakeUnique and CopyNames. Equal names rank by place in the list, not by
// the time at which they got the name.
TEST_F(YMoxObjectManagerTest, LookupsFollowRenamesInListOrder)
{
    YMoxTexture* a = manager.CreateTexture("A");
    YMoxTexture* b = manager.CreateTexture("B");
    YMoxTexture* c = manager.CreateTexture("B");
    Object(a)->SetName("B"); // a is first in the list: the first B now
    EXPECT_EQ(manager.FindTexture("B", 0), a);
    EXPECT_EQ(manager.FindTexture("B", 1), b);
    EXPECT_EQ(manager.FindTexture("B", 2), c);
    EXPECT_EQ(manager.FindTexture("A", 0), nullptr);

    // Unlike SetName, which left a as "Texture::B", this replaces the whole name. The lookup asks
    // for "Texture::Plain" and so misses b, and c moves up to occurrence 1.
    Object(b)->SetInitialName("Plain");
    EXPECT_EQ(manager.FindTexture("B", 1), c);
    EXPECT_EQ(manager.FindTexture("Plain", 0), nullptr); // the prefix is part of the name
    // The first B is new to the list and stays as it is, hence false. The second clashes and is
    // renamed to B1, hence true, and the manager must find it under that name although the rename
    // went through the name object and not through the manager.
    YUniqueNameList unique;
    EXPECT_FALSE(unique.MakeUnique(&Object(a)->GetNames()));
    EXPECT_TRUE(unique.MakeUnique(&Object(c)->GetNames()));
    EXPECT_EQ(manager.FindTexture("B1", 0), c);
    Object(c)->CopyNames(Object(a));
    EXPECT_EQ(manager.FindTexture("B", 1), c);

    // A destroyed object leaves the index; a new one joins it at the end.
    ASSERT_TRUE(manager.DestroyTexture(a));
    // The list is now b, c, d. Only c and d are called B, so they are occurrences 0 and 1, while
    // by index d stands at 2.
    YMoxTexture* d = manager.CreateTexture("B");
    EXPECT_EQ(manager.FindTexture("B", 0), c);
    EXPECT_EQ(manager.FindTexture("B", 1), d);
    EXPECT_EQ(manager.GetTexture(0), b);
    EXPECT_EQ(manager.GetTexture(2), d);
    EXPECT_EQ(manager.GetTexture(3), nullptr);
    EXPECT_EQ(manager.GetTexture(-1), nullptr);
}

// Runs one pair of calls for each of fifteen kinds: the first must destroy the object and leave no
// error, the second must fail with "Object not found". The lambdas capture the pointers by
// reference, so both calls get the same address.
TEST_F(YMoxObjectManagerTest, DestroyingTwiceOrWhatItDoesNotHoldFails)
{
    // Holds an object that the manager under test must refuse. It is local to the test and so goes
    // before TearDown empties the records that its material was made from.
    YMoxObjectManager elsewhere;
    struct Case {
        const char* what;
        std::function<bool()> destroy;
    };
    YMoxObjectManager& m = manager;
    YMoxNodeAttribute* mesh = m.CreateMesh();
    YMoxShape* shape = m.CreateShape();
    YMoxCluster* cluster = m.CreateCluster();
    YMoxMaterial* material = m.CreateMaterial("m");
    YMoxTexture* texture = m.CreateTexture("t");
    YMoxVideo* video = m.CreateVideo("v");
    YMoxPose* pose = m.CreatePose("p", 0);
    YMoxUserProperty* userProperty = m.CreateUserPropertyByName("u", "Real", "U");
    YMoxDeformer* deformer = m.CreateDeformer("d", "Skin");
    YMoxThumbnail* thumbnail = m.CreateThumbnail();
    YMoxSceneInfo* sceneInfo = m.CreateSceneInfo();
    YMoxGeometryConverter* converter = m.CreateGeometryConverter();
    YImageReaderRegistry* registry = m.CreateImageFormatRegistry();
    YMoxExporter* exporter = m.CreateExporter();
    YMoxImporter* importer = m.CreateImporter();
    YMoxMaterial* foreign = elsewhere.CreateMaterial("f");
    const Case cases[] = {
        {"attribute", [&] { return m.DestroyNodeAttribute(mesh); }},
        {"shape", [&] { return m.DestroyShape(shape); }},
        {"cluster", [&] { return m.DestroyCluster(cluster); }},
        {"material", [&] { return m.DestroyMaterial(material); }},
        {"texture", [&] { return m.DestroyTexture(texture); }},
        {"video", [&] { return m.DestroyVideo(video); }},
        {"pose", [&] { return m.DestroyPose(pose); }},
        {"user property", [&] { return m.DestroyUserProperty(userProperty); }},
        {"deformer", [&] { return m.DestroyDeformer(deformer); }},
        {"thumbnail", [&] { return m.DestroyThumbnail(thumbnail); }},
        {"scene info", [&] { return m.DestroySceneInfo(sceneInfo); }},
        {"converter", [&] { return m.DestroyGeometryConverter(converter); }},
        {"registry", [&] { return m.DestroyImageFormatRegistry(registry); }},
        {"exporter", [&] { return m.DestroyExporter(exporter); }},
        {"importer", [&] { return m.DestroyImporter(importer); }},
    };
    const int live = LiveCount();
    // The second call hands over a pointer whose object is gone. A destroyer therefore has to look
    // the address up among what it holds before it reads anything through it.
    for (const Case& c : cases) {
        EXPECT_TRUE(c.destroy()) << c.what;
        EXPECT_EQ(manager.GetLastErrorID(), -1) << c.what;
        EXPECT_FALSE(c.destroy()) << c.what;
        ExpectNotFound();
    }
    EXPECT_EQ(LiveCount(), live - 11);
    EXPECT_FALSE(manager.DestroyMaterial(foreign));
    ExpectNotFound();
    EXPECT_FALSE(manager.DestroyMaterial(nullptr));
    ExpectNotFound();
    // The refused call must leave the other manager's list as it was.
    EXPECT_EQ(elsewhere.GetMaterial(0), foreign);
}

// Separates what is refused from what is replaced by a default. A null property, name or label of
// a user property and a null deformer type give nullptr; a null type name and a null name given to
// CreateDeformer do not.
TEST_F(YMoxObjectManagerTest, FactoriesRefuseMissingArguments)
{
    EXPECT_EQ(manager.CreateUserProperty(nullptr), nullptr);
    EXPECT_EQ(manager.CreateUserPropertyByName(nullptr, "Real", "label"), nullptr);
    EXPECT_EQ(manager.CreateUserPropertyByName("name", "Real", nullptr), nullptr);
    // Called directly, the factory gets the null name as it is and refuses it, while
    // CreateDeformer below passes a name it has already built.
    EXPECT_EQ(manager.NewDeformer(nullptr, "Skin"), nullptr);
    EXPECT_EQ(manager.CreateDeformer("Arm", nullptr), nullptr);
    EXPECT_EQ(LiveCount(), 0);
    // The creation operation names the deformer before the factory sees it.
    YMoxDeformer* unnamed = manager.CreateDeformer(nullptr, "Skin");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(Object(unnamed)->GetName(), "Deformer::Name");

    // A type name is optional: with none the property is made as eUserUnidentified and can be
    // found by name like any other.
    YMoxUserProperty* untyped = manager.CreateUserPropertyByName("Speed", nullptr, "label");
    ASSERT_NE(untyped, nullptr);
    EXPECT_EQ(untyped->GetType(), eUserUnidentified);
    EXPECT_EQ(manager.FindUserProperty("Speed"), untyped);
    EXPECT_EQ(manager.FindUserProperty("speed"), nullptr);
    // The property named "" is there so that the next lookup can tell null from empty: a null name
    // must find nothing although an empty name exists.
    ASSERT_NE(manager.CreateUserPropertyByName("", "Real", "empty"), nullptr);
    EXPECT_EQ(manager.FindUserProperty(nullptr), nullptr); // not the one named ""
    EXPECT_EQ(manager.GetLastErrorID(), -1); // user properties record nothing
}

// A kind whose record is empty yields nullptr from its creation call, and the null must not enter
// a list; the two counts check that.
TEST_F(YMoxObjectManagerTest, KindsWithoutAFactoryRecordMakeNothing)
{
    ClearFactoryRecords();
    EXPECT_EQ(manager.CreateMesh(), nullptr);
    EXPECT_EQ(manager.CreateShape(), nullptr);
    EXPECT_EQ(manager.CreateCluster(), nullptr);
    EXPECT_EQ(manager.CreateMaterial("m"), nullptr);
    EXPECT_EQ(manager.CreateDeformer("d", "Skin"), nullptr);
    EXPECT_EQ(manager.CreateExporter(), nullptr);
    EXPECT_EQ(manager.GetMaterialCount(), 0);
    EXPECT_EQ(manager.GetClusterCount(), 0);
    // Kinds of this layer need no record.
    EXPECT_NE(manager.CreateThumbnail(), nullptr);
    EXPECT_NE(manager.CreateSceneInfo(), nullptr);
    EXPECT_NE(manager.CreateImageFormatRegistry(), nullptr);
}

// A manager whose own factories make stand-ins whatever the records hold.
class OwnFactoryManager : public YMoxObjectManager {
public:
    YMoxMaterial* NewMaterial(const char* name) override
    {
        return Made(MakeNamed<YMoxMaterial, eMoxKindMaterial>(this, name));
    }
    YMoxTexture* NewTexture(const char* name) override
    {
        return Made(MakeNamed<YMoxTexture, eMoxKindTexture>(this, name));
    }
    YMoxVideo* NewVideo(const char* name) override { return Made(MakeNamed<YMoxVideo, eMoxKindVideo>(this, name)); }
    YMoxPose* NewPose(const char* name, int type) override { return Made(MakePose<YMoxPose>(this, name, type)); }
    YMoxDeformer* NewDeformer(const char* name, const char* type) override
    {
        return Made(MakeDeformer<YMoxDeformer>(this, name, type));
    }
    // Counts the factory calls that reached this class, whatever they returned. Zero shows that
    // the manager turned a kind down before asking its factory, not after.
    int calls = 0;

private:
    template <class T>
    T* Made(T* object)
    {
        ++calls;
        return object;
    }
};

// The manager needs a record's asObject conversion to keep and delete an object. Without it a
// creation must stop before the factory runs, because an object made by then would have no owner
// able to delete it.
TEST_F(YMoxObjectManagerTest, KindsThatCannotBeKeptAreNeverMade)
{
    YMoxObjectFactories& records = GetObjectFactories();
    records.material.asObject = nullptr;
    records.texture.asObject = nullptr;
    records.video.asObject = nullptr;
    records.pose.asObject = nullptr;
    records.deformer.asObject = nullptr;
    {
        // These factories would make an object even now, so the null results can only come from a
        // check made ahead of the call.
        OwnFactoryManager own;
        EXPECT_EQ(own.CreateMaterial("M"), nullptr);
        EXPECT_EQ(own.CreateTexture("T"), nullptr);
        EXPECT_EQ(own.CreateVideo("V"), nullptr);
        EXPECT_EQ(own.CreatePose("P", 0), nullptr);
        EXPECT_EQ(own.CreateDeformer("D", "Skin"), nullptr);
        EXPECT_EQ(own.calls, 0);
        EXPECT_EQ(own.GetMaterialCount() + own.GetTextureCount() + own.GetVideoCount() + own.GetPoseCount(), 0);
    }
    EXPECT_EQ(LiveCount(), 0); // nothing made that no one could delete

    // With the conversions the same factories' objects are kept and deleted.
    FillFactoryRecords();
    {
        OwnFactoryManager own;
        EXPECT_NE(own.CreateMaterial("M"), nullptr);
        EXPECT_NE(own.CreateDeformer("D", "Skin"), nullptr);
        EXPECT_EQ(own.calls, 2);
    }
    EXPECT_EQ(LiveCount(), 0);
}

// A manager with creation operations of its own, as a host's may have: a
// node class carrying the host's item number, and a texture class, each
// handed to the manager's list.
class HostManager : public YMoxObjectManager {
public:
    class HostNode : public YMoxNode {
    public:
        HostNode(YMoxObjectManager* manager, const char* name, int hostItem) : YMoxNode(manager, name), item(hostItem)
        {
        }
        const int item;
    };
    HostNode* CreateHostNode(const char* name, int item)
    {
        // The unique_ptr owns the node until AdoptNode accepts it. Releasing it earlier would leak
        // a refused node, and keeping it after acceptance would delete the node twice. The name
        // gets its prefix here because this path bypasses CreateNode.
        auto node = std::make_unique<HostNode>(this, BuildPrefixedName("Model::", name), item);
        return AdoptNode(node.get()) ? node.release() : nullptr;
    }
    YMoxTexture* CreateHostTexture(const char* name)
    {
        YMoxTexture* texture = MakeNamed<YMoxTexture, eMoxKindTexture>(this, BuildPrefixedName("Texture::", name));
        if (AdoptTexture(texture))
            return texture;
        delete Object(texture);
        return nullptr;
    }
    using YMoxObjectManager::AdoptNode;
    using YMoxObjectManager::AdoptTexture;
};

// Adoption has to give an object the same standing as one the manager made: listed in the same
// order, found by name, renamed, counted and destroyed alike.
TEST_F(YMoxObjectManagerTest, SubclassesHandTheirOwnNodesAndTexturesToTheLists)
{
    HostManager host;
    HostManager::HostNode* node = host.CreateHostNode("Texture::Cube", 42);
    YMoxTexture* texture = host.CreateHostTexture("Wood");
    ASSERT_NE(node, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(host.FindNode("Cube", 0), node);
    EXPECT_EQ(node->item, 42);
    EXPECT_EQ(host.FindTexture("Wood", 0), texture);
    EXPECT_EQ(host.GetNodeCount(), 1);
    EXPECT_EQ(host.GetTextureCount(), 1);

    // Nothing twice, no null, and no texture that the manager could not
    // delete; the caller keeps what was refused.
    EXPECT_FALSE(host.AdoptNode(node));
    EXPECT_FALSE(host.AdoptNode(nullptr));
    EXPECT_FALSE(host.AdoptTexture(texture));
    EXPECT_FALSE(host.AdoptTexture(nullptr));
    // With the conversion gone the manager could not delete the texture, so it refuses it and
    // CreateHostTexture deletes it and returns nullptr. The records are filled again two lines on,
    // because the texture adopted earlier is destroyed through them later.
    GetObjectFactories().texture.asObject = nullptr;
    EXPECT_EQ(host.CreateHostTexture("Stone"), nullptr);
    FillFactoryRecords();
    EXPECT_EQ(host.GetNodeCount(), 1);
    EXPECT_EQ(host.GetTextureCount(), 1);

    // Listed in creation order among the manager's own, and found under a
    // new name after a rename.
    YMoxNode* own = host.CreateNode("Cube");
    HostManager::HostNode* kept = host.CreateHostNode("Sphere", 7);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(host.GetNode(0), node);
    EXPECT_EQ(host.GetNode(1), own);
    EXPECT_EQ(host.GetNode(2), kept);
    EXPECT_EQ(host.FindNode("Cube", 1), own);
    kept->SetName("Ball");
    EXPECT_EQ(host.FindNode("Ball", 0), kept);
    EXPECT_EQ(host.FindNode("Sphere", 0), nullptr);

    // Owned and destroyed like the manager's own (kept and own go with
    // the manager).
    Log().clear();
    // The adopted texture goes through the same two steps as one made by the manager, the release
    // first and the deletion after it. The log was emptied just before, so the comparison admits
    // no further entry.
    ASSERT_TRUE(host.DestroyTexture(texture));
    EXPECT_EQ(Log(), (std::vector<std::string>{"release Texture::Wood", "delete Texture::Wood"}));
    ASSERT_TRUE(host.DestroyNode(node, true));
    EXPECT_EQ(host.GetNodeCount(), 2);
    EXPECT_EQ(LiveCount(), 0);
}

// The kinds go in a fixed order that has nothing to do with the order of creation: the importer is
// made first and goes last. Within a kind the list order holds, so T2 goes before T1 because it
// was made first.
TEST_F(YMoxObjectManagerTest, DestroyAllObjectsReleasesEveryKindInListOrder)
{
    // Made in an order unlike the one of destruction.
    manager.CreateImporter();
    manager.CreateDeformer("D", "Skin");
    manager.CreatePose("P", 0);
    manager.CreateVideo("V");
    manager.CreateTexture("T2");
    manager.CreateTexture("T1");
    manager.CreateShape();
    manager.CreateMaterial("M");
    manager.CreateCluster();
    manager.CreateNurb();
    manager.CreateMesh();
    manager.CreateGeometryConverter();
    manager.CreateExporter();
    ASSERT_EQ(LiveCount(), 13);
    manager.DestroyAllObjects();
    // Nineteen entries: thirteen deletions and six releases. The release is logged for the
    // material, the two textures, the video, the pose and the deformer, each time right before
    // that object's own deletion and not in a batch ahead of them.
    const std::vector<std::string> expected{
        "delete attribute 5",  "delete attribute 4", "delete cluster",      "release Material::M",
        "delete Material::M",  "delete attribute 0", "release Texture::T2", "delete Texture::T2",
        "release Texture::T1", "delete Texture::T1", "release Video::V",    "delete Video::V",
        "release Pose::P",     "delete Pose::P",     "release Deformer::D", "delete Deformer::D",
        "delete converter",    "delete exporter",    "delete importer"};
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(LiveCount(), 0);

    // Still usable.
    YMoxMaterial* again = manager.CreateMaterial("M");
    EXPECT_EQ(manager.FindMaterial("M", 0), again);
}

TEST_F(YMoxObjectManagerTest, ManagerDestroyedWhileHoldingObjectsLeavesNothing)
{
    {
        YMoxObjectManager* held = YMoxObjectManager::Create();
        ASSERT_NE(held, nullptr);
        for (int i = 0; i < 50; ++i) {
            held->CreateMaterial("M");
            // Even rounds make a Skin and odd ones a Cluster, 25 of each, so both deformer
            // prefixes are in the list when it is torn down.
            held->CreateDeformer("D", i % 2 ? "Cluster" : "Skin");
            held->CreateMesh();
            held->CreateCluster();
            held->CreateUserPropertyByName("U", "Real", "u");
        }
        YMoxSceneInfo* info = held->CreateSceneInfo();
        YMoxThumbnail* thumbnail = held->CreateThumbnail();
        thumbnail->SetSize(YMoxThumbnail::kLargeSize);
        // The thumbnail is now reached both from the manager that made it and from the scene info
        // that shows it, so the teardown has to cope with meeting it from two sides.
        info->SetSceneThumbnail(thumbnail);
        ASSERT_NE(held->CreateImageFormatRegistry(), nullptr);
        ASSERT_NE(held->CreateImporter(), nullptr);
        delete held;
    }
    {
        // A scene with a tree whose nodes carry attributes and takes, and a
        // tree of no scene (apart from the stand-in deformers, which a
        // scene's teardown would take for real ones).
        YMoxObjectManager* held = YMoxObjectManager::Create();
        ASSERT_NE(held, nullptr);
        YMoxScene* scene = held->CreateScene();
        ASSERT_NE(scene, nullptr);
        // The same tree is built twice, below the scene's root and below a node of no scene,
        // because the manager must take down both. The child carries a mesh and a take, and the
        // parent a null.
        for (YMoxNode* top : {scene->GetRootNode(), held->CreateNode("Loose")}) {
            YMoxNode* child = held->CreateNode("Child");
            ASSERT_TRUE(top->AddChild(child));
            ASSERT_EQ(child->SetNodeAttribute(held->CreateMesh()), nullptr);
            ASSERT_NE(child->AddTakeNode("Walk"), nullptr);
            ASSERT_EQ(top->SetNodeAttribute(held->CreateNull()), nullptr);
        }
        ASSERT_TRUE(scene->CreateTake("Run"));
        delete held;
    }
    // Heap objects of this layer are checked by the leak sanitizer.
    EXPECT_EQ(LiveCount(), 0);
}

// A manager whose first null to go destroys every node of a list (its own
// node is no longer held by then): the sub-tree being torn down loses nodes
// it has not reached yet.
class DoomingManager : public YMoxObjectManager {
public:
    class DoomingNull : public YMoxNull {
    public:
        explicit DoomingNull(DoomingManager* manager) : YMoxNull(manager), mManager(manager) {}
        ~DoomingNull() override
        {
            std::vector<YMoxNode*> doomed;
            // The list is taken over before anything is destroyed. Destroying these nodes destroys
            // their nulls, which run this destructor again and must find the list empty; it also
            // keeps the loop on a vector that nobody else touches.
            doomed.swap(mManager->doomed);
            for (YMoxNode* node : doomed)
                (void)mManager->DestroyNode(node, false);
        }

    private:
        DoomingManager* mManager;
    };
    YMoxNull* NewNull() override { return new DoomingNull(this); }
    // Nodes to destroy as soon as the first null goes. It is empty again from then on, which the
    // test uses as proof that the null really ran.
    std::vector<YMoxNode*> doomed;
};

TEST(YMoxObjectManager, NodesDestroyedWhileTheirTreeIsTornDownAreLeftAlone)
{
    DoomingManager manager;
    YMoxNode* root = manager.CreateNode("Root");
    for (int i = 0; i < 4; ++i) {
        YMoxNode* leaf = manager.CreateNode(("Leaf" + std::to_string(i)).c_str());
        ASSERT_EQ(leaf->SetNodeAttribute(manager.CreateNull()), nullptr);
        ASSERT_TRUE(root->AddChild(leaf));
        manager.doomed.push_back(leaf);
    }
    // The first leaf to go takes the others with it; they are no longer
    // held when the teardown reaches them.
    EXPECT_FALSE(manager.DestroyNode(root, true));
    EXPECT_EQ(manager.GetNodeCount(), 0);
    EXPECT_TRUE(manager.doomed.empty());
}

// A node whose storage, once freed, is handed to the next one made while
// Recycling() is set: the address of a destroyed node comes back at once,
// as an allocator may do. Else the storage goes back to the heap.
class RecycledNode : public YMoxNode {
public:
    using YMoxNode::YMoxNode;
    // Taking the spare also empties the slot, so one block cannot be handed to two nodes. The size
    // asked for is not compared with the spare's, which holds as long as the blocks here are for
    // this one class and not for a larger subclass.
    static void* operator new(size_t bytes) { return Spare() ? std::exchange(Spare(), nullptr) : ::operator new(bytes); }
    // Keeps one block at most: while recycling, the previous spare goes to the heap and the block
    // just freed replaces it. The node made next therefore gets the address of the node deleted
    // last.
    static void operator delete(void* block)
    {
        if (!Recycling()) {
            ::operator delete(block);
            return;
        }
        ::operator delete(Spare());
        Spare() = block;
    }
    static void*& Spare()
    {
        static void* spare = nullptr;
        return spare;
    }
    // One flag for the whole program, not one for each manager. ReusingManager sets it on
    // construction and clears it on destruction, so two such managers must not live at once.
    static bool& Recycling()
    {
        static bool recycling = false;
        return recycling;
    }
};

// A manager whose first null to go destroys a later node of the tree being
// torn down, its property set kept alive by a lock when lockDoomed, and
// makes a new node when recycle (which takes the freed node's address).
class ReusingManager : public YMoxObjectManager {
public:
    class ReusingNull : public YMoxNull {
    public:
        explicit ReusingNull(ReusingManager* manager) : YMoxNull(manager), mManager(manager) {}
        ~ReusingNull() override
        {
            // Runs for each null that goes but acts once: the loose node is reset and the doomed
            // pointer is exchanged for null before anything is destroyed, so a later null returns
            // early.
            mManager->loose.reset();
            YMoxNode* doomed = std::exchange(mManager->doomed, nullptr);
            if (!doomed)
                return;
            if (mManager->lockDoomed) {
                mManager->lockedSet = doomed->GetNodeProperties();
                // The lock has to be taken while the node still lives. It keeps the property set
                // in memory after the node is deleted, so the set can still be reached although
                // its node is gone.
                mManager->lockedSet->Lock();
            }
            (void)mManager->DestroyNode(doomed, false);
            // The new node must be made right here, while the doomed node's block is the spare.
            // The node whose null is running has not been freed yet; once it is, its block would
            // take the slot.
            if (RecycledNode::Recycling())
                mManager->fresh = mManager->CreateNode("Fresh");
        }

    private:
        ReusingManager* mManager;
    };
    // The flag is set before the first node is made, so the nodes of this manager are allocated
    // and freed under the same setting.
    ReusingManager(bool recycle, bool lock) : lockDoomed(lock) { RecycledNode::Recycling() = recycle; }
    ~ReusingManager() override
    {
        // Pairs with the lock taken in the null's destructor. Without it the property set would
        // outlive the test.
        if (lockedSet)
            lockedSet->Unlock();
        // Must happen here and not in the base destructor: nulls still held read this class's
        // members when they go, and those members are gone by the time the base destructor runs.
        // It also comes before the spare is freed, since deleting nodes while recycling leaves a
        // new spare.
        DestroyAllObjects();
        RecycledNode::Recycling() = false;
        ::operator delete(std::exchange(RecycledNode::Spare(), nullptr));
    }
    YMoxNull* NewNull() override { return new ReusingNull(this); }
    YMoxNode* NewNode(const char* name) override { return new RecycledNode(this, name); }
    const bool lockDoomed;
    YPlug* lockedSet = nullptr;
    YMoxNode* doomed = nullptr;
    // Made while a teardown is running, so it was not part of the tree and has to survive.
    YMoxNode* fresh = nullptr;
    std::unique_ptr<YMoxNode> loose; // a node the manager does not hold
};

// A listener destroys a node the teardown has not reached: a new node made
// at its address outlives the teardown, and a dead node whose property set
// a lock keeps alive is never read.
TEST(YMoxObjectManager, TeardownDestroysOnlyTheNodesItListed)
{
    // Two runs with opposite settings: with recycling the doomed node's address comes back in a
    // new node, without it the node's property set stays locked in memory.
    for (const bool recycle : {true, false}) {
        SCOPED_TRACE(recycle);
        ReusingManager manager(recycle, !recycle);
        YMoxNode* root = manager.CreateNode("Root");
        YMoxNode* leaves[2];
        for (YMoxNode*& leaf : leaves) {
            leaf = manager.CreateNode("Leaf");
            ASSERT_TRUE(root->AddChild(leaf));
        }
        // The last child goes first; its null takes the first child with it.
        ASSERT_EQ(leaves[1]->SetNodeAttribute(manager.CreateNull()), nullptr);
        // The teardown has already listed this leaf when the null of the other one destroys it.
        manager.doomed = leaves[0];
        EXPECT_FALSE(manager.DestroyNode(root, true));
        if (!recycle) {
            EXPECT_EQ(manager.GetNodeCount(), 0);
            continue;
        }
        // The condition that gives this run its meaning. If the new node did not sit at the old
        // address, the survival checked below would prove nothing. Since it does, the address
        // alone cannot tell the teardown which nodes it listed.
        ASSERT_EQ(manager.fresh, leaves[0]);
        ASSERT_EQ(manager.GetNodeCount(), 1);
        EXPECT_EQ(manager.GetNode(0), manager.fresh);
        EXPECT_EQ(manager.FindNode("Fresh", 0), manager.fresh);
    }
}

// A node the manager does not hold, hung in a tree and deleted by a
// listener while the tree is torn down, is not read once it is gone.
TEST(YMoxObjectManager, TeardownNeverReadsANodeItDoesNotHold)
{
    // With neither recycling nor a lock the loose node's memory goes straight back to the heap, so
    // touching the node afterwards would read freed memory.
    ReusingManager manager(false, false);
    YMoxNode* root = manager.CreateNode("Root");
    // Constructed directly and not adopted: it hangs in the tree as a child but is not in the
    // manager's list, and this unique_ptr owns it.
    manager.loose = std::make_unique<YMoxNode>(&manager, "Loose");
    YMoxNode* middle = manager.CreateNode("Middle");
    YMoxNode* last = manager.CreateNode("Last");
    for (YMoxNode* child : {manager.loose.get(), middle, last})
        ASSERT_TRUE(root->AddChild(child));
    // The last child goes first; its null deletes the loose node, two
    // entries on, before the teardown looks ahead at it.
    ASSERT_EQ(last->SetNodeAttribute(manager.CreateNull()), nullptr);
    EXPECT_FALSE(manager.DestroyNode(root, true));
    EXPECT_EQ(manager.loose, nullptr);
    EXPECT_EQ(manager.GetNodeCount(), 0);
}

// The class registry and the shared globals have to outlast each manager. Five rounds are run so
// that something torn down with one manager would be gone when the next one starts.
TEST(YMoxObjectManagerLifetime, ManagersInARowKeepTheClassRegistry)
{
    for (int round = 0; round < 5; ++round) {
        YMoxObjectManager manager;
        // At least two: the manager of this round and the use that the library keeps for itself,
        // which is the one left after the loop.
        EXPECT_GE(YMoxObjectManager::GetManagerCount(), 2);
        EXPECT_GE(GetSdkGlobalsUseCount(), 1);
    }
    EXPECT_EQ(YMoxObjectManager::GetManagerCount(), 1); // the library's own use
    EXPECT_GE(YClassId::GetUseCount(), 1);
    EXPECT_NE(YClassId::GetFilter(kObjectClassId), nullptr);
    EXPECT_NE(GetFirstMemoryPool(), nullptr);

    // A balanced start and end around it changes nothing.
    const int uses = GetSdkGlobalsUseCount();
    EXPECT_TRUE(InitializeSdkGlobals());
    TerminateSdkGlobals();
    EXPECT_EQ(GetSdkGlobalsUseCount(), uses);
    EXPECT_NE(YClassId::GetFilter(kObjectClassId), nullptr);
}

TEST(YMoxObjectManager, MakesAndOwnsTheSceneAttributes)
{
    YMoxObjectManager manager;
    // The order counts, because entries are picked by index below: 3 is the light, which is given
    // to the node, and 0 is the null, which no node holds.
    const std::pair<YMoxNodeAttribute*, int> made[] = {
        {manager.CreateNull(), eMoxAttributeNull},         {manager.CreateMarker(), eMoxAttributeMarker},
        {manager.CreateSkeleton(), eMoxAttributeSkeleton}, {manager.CreateLight(), eMoxAttributeLight},
        {manager.CreateOptical(), eMoxAttributeOptical},
    };
    YMoxNode* node = manager.CreateNode("Holder");
    for (const auto& [attribute, type] : made) {
        ASSERT_NE(attribute, nullptr);
        EXPECT_EQ(attribute->GetAttributeType(), type);
        EXPECT_EQ(attribute->GetManager(), &manager);
    }
    (void)node->SetNodeAttribute(made[3].first);
    // A held attribute is detached first.
    EXPECT_TRUE(manager.DestroyNodeAttribute(made[3].first));
    EXPECT_EQ(node->GetNodeAttribute(), nullptr);
    // The same call on an attribute that hangs on no node. The remaining three are left to the
    // manager's destructor.
    EXPECT_TRUE(manager.DestroyNodeAttribute(made[0].first));
}

// A manager whose nodes and generic nodes log their release hook and their
// deletion.
class ReleaseLogManager : public YMoxObjectManager {
public:
    template <class Base>
    class Logged : public Base {
    public:
        using Base::Base;
        // Logs before calling the base hook, so the name is read while the object is still
        // untouched. The this-> is needed because GetName belongs to a base that depends on the
        // template argument.
        void Destroy() override
        {
            Log().push_back("release " + std::string(this->GetName()));
            Base::Destroy();
        }
        // The base part is still whole while this body runs, so the name can be read even though
        // the object is going away.
        ~Logged() override { Log().push_back("delete " + std::string(this->GetName())); }
    };
    YMoxNode* NewNode(const char* name) override { return new Logged<YMoxNode>(this, name); }
    YMoxGenericNode* NewGenericNode(const char* name) override
    {
        // A null name is passed back as nothing made.
        return name ? new Logged<YMoxGenericNode>(this, name) : nullptr;
    }
};

// Every road by which the manager deletes a node or a generic node runs the
// object's release hook just before its deletion.
TEST(YMoxObjectManager, EveryDestroyerReleasesNodesAndGenericNodesBeforeDeleting)
{
    struct Case {
        const char* what;
        std::function<void(ReleaseLogManager&)> destroy;
        std::vector<std::string> log;
    };
    // Alone, Top goes and Leaf stays behind. With its tree the child goes before the parent. When
    // everything is destroyed the list order rules instead, so Top, made first, goes before Leaf,
    // and the generic node comes last. An ASSERT inside a lambda leaves only that lambda, so the
    // log is compared in each case.
    const Case cases[] = {
        {"node alone", [](ReleaseLogManager& m) { ASSERT_TRUE(m.DestroyNode(m.FindNode("Top", 0), false)); },
         {"release Model::Top", "delete Model::Top"}},
        {"node with its tree",
         [](ReleaseLogManager& m) { ASSERT_TRUE(m.DestroyNode(m.FindNode("Top", 0), true)); },
         {"release Model::Leaf", "delete Model::Leaf", "release Model::Top", "delete Model::Top"}},
        {"generic node",
         [](ReleaseLogManager& m) { ASSERT_TRUE(m.DestroyGenericNode(m.FindGenericNode("Rig"))); },
         {"release Rig", "delete Rig"}},
        {"everything", [](ReleaseLogManager& m) { m.DestroyAllObjects(); },
         {"release Model::Top", "delete Model::Top", "release Model::Leaf", "delete Model::Leaf", "release Rig",
          "delete Rig"}},
    };
    for (const Case& c : cases) {
        ReleaseLogManager manager;
        YMoxNode* top = manager.CreateNode("Top");
        ASSERT_TRUE(top->AddChild(manager.CreateNode("Leaf")));
        ASSERT_NE(manager.CreateGenericNode("Rig"), nullptr);
        // Empties the log after the set-up, since it may still hold what the previous round's
        // clean-up wrote, such as the Leaf left over by the first case.
        Log().clear();
        c.destroy(manager);
        EXPECT_EQ(Log(), c.log) << c.what;
        manager.DestroyAllObjects();
    }
    Log().clear();
}

// --- user properties made on demand ---------------------------------------------------

// The index of a node's entry for its property of that name.
int EntryOf(YMoxNode* node, const char* name)
{
    YProperty* property = node->GetProperties()->FindProperty(name);
    for (int i = 0; i < node->GetProperties()->GetPropertyCount(); ++i)
        if (node->GetProperties()->GetProperty(i) == property)
            return i;
    return -1;
}

TEST(YMoxObjectManagerUserProperties, NodeHandlesAreMadeOnceWhicheverWayAsked)
{
    using Ask = std::function<YMoxUserProperty*(YMoxObjectManager&, YMoxNode*)>;
    const char* name = "Lcl Rotation";
    const Ask ways[] = {
        [&](YMoxObjectManager&, YMoxNode* node) { return node->GetUserProperty(EntryOf(node, name)); },
        [&](YMoxObjectManager&, YMoxNode* node) { return node->FindUserProperty(name); },
        [&](YMoxObjectManager&, YMoxNode* node) {
            return node->FindUserPropertyFor(node->GetProperties()->FindProperty(name));
        },
        [&](YMoxObjectManager& manager, YMoxNode*) { return manager.FindUserProperty(name); },
    };
    // Each way gets its turn to be the first on a fresh manager, where it has to make the handle.
    // Then all four, that one included, must return the same handle instead of making another.
    for (size_t first = 0; first < std::size(ways); ++first) {
        YMoxObjectManager manager;
        YMoxNode* node = manager.CreateNode("A");
        YMoxPropertyHandler* set = node->GetProperties();
        ASSERT_EQ(node->GetUserPropertyCount(), set->GetPropertyCount());
        EXPECT_TRUE(node->HasPendingUserProperties());
        YMoxUserProperty* handle = ways[first](manager, node);
        ASSERT_NE(handle, nullptr) << first;
        EXPECT_EQ(handle->GetProperty(), set->FindProperty(name));
        EXPECT_EQ(handle->GetOwner(), set);
        for (const Ask& again : ways)
            EXPECT_EQ(again(manager, node), handle) << first;
    }
}

// Counts by flag are taken while the entries are pending and again once each handle exists, and
// must agree.
TEST(YMoxObjectManagerUserProperties, PendingEntriesAnswerAsTheirHandles)
{
    YMoxObjectManager manager;
    YMoxNode* node = manager.CreateNode("A");
    const uint32_t flags[] = {YMoxUserProperty::kAnimatable, YMoxUserProperty::kUserDefined, 0x10};
    std::vector<int> pending;
    for (uint32_t flag : flags)
        pending.push_back(node->GetUserPropertyCountWithFlag(flag));
    // The animatable count lies strictly between zero and the total. Otherwise a count that
    // ignored the flag could pass the comparison.
    EXPECT_GT(pending[0], 0);
    EXPECT_LT(pending[0], node->GetUserPropertyCount());
    const int count = node->GetUserPropertyCount();
    std::vector<YMoxUserProperty*> handles;
    for (int i = 0; i < count; ++i)
        handles.push_back(node->GetUserProperty(i));
    // Asking once by index is enough to make a handle, so after the loop nothing is pending.
    EXPECT_FALSE(node->HasPendingUserProperties());
    for (size_t k = 0; k < std::size(flags); ++k)
        EXPECT_EQ(node->GetUserPropertyCountWithFlag(flags[k]), pending[k]) << k;
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(node->GetUserProperty(i), handles[static_cast<size_t>(i)]);
        EXPECT_EQ(handles[static_cast<size_t>(i)]->GetProperty(), node->GetProperties()->GetProperty(i));
    }
    EXPECT_EQ(node->GetUserProperty(count), nullptr);
    EXPECT_EQ(node->GetUserProperty(-1), nullptr);
}

// The first by creation means the order in which the entries came to be with their nodes, not the
// order in which their handles were made later.
TEST(YMoxObjectManagerUserProperties, ManagerFindsTheFirstInOrderOfCreationWhateverWasMade)
{
    // Handles by name before and after two nodes; each case makes some
    // handles first, which changes no answer.
    using Make = std::function<void(YMoxNode*, YMoxNode*)>;
    const Make cases[] = {
        [](YMoxNode*, YMoxNode*) {},
        [](YMoxNode*, YMoxNode* b) { (void)b->FindUserProperty("Lcl Translation"); },
        [](YMoxNode* a, YMoxNode*) { (void)a->FindUserProperty("Lcl Scaling"); },
        [](YMoxNode* a, YMoxNode* b) {
            // The hardest case: b's handles are made from the last to the first, before one of
            // a's. If the making decided the order, b's entries would win below.
            for (int i = b->GetUserPropertyCount() - 1; i >= 0; --i)
                (void)b->GetUserProperty(i);
            (void)a->GetUserProperty(a->GetUserPropertyCount() - 1);
        },
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        YMoxObjectManager manager;
        // Made ahead of the nodes, so it beats their own Visibility entries. The Lcl Scaling made
        // after them must lose to a's entry in the same way, and Own has no rival.
        YMoxUserProperty* before = manager.CreateUserPropertyByName("Visibility", "Real", "v");
        YMoxNode* a = manager.CreateNode("A");
        YMoxNode* b = manager.CreateNode("B");
        YMoxUserProperty* after = manager.CreateUserPropertyByName("Lcl Scaling", "Real", "s");
        YMoxUserProperty* own = manager.CreateUserPropertyByName("Own", "Real", "o");
        cases[c](a, b);
        EXPECT_EQ(manager.FindUserProperty("Visibility"), before) << c;
        EXPECT_EQ(manager.FindUserProperty("Own"), own) << c;
        for (const char* name : {"Lcl Translation", "Lcl Scaling"}) {
            // The manager is asked before the node. Asking the node first would make the handle
            // and hide a manager that cannot see pending entries.
            YMoxUserProperty* found = manager.FindUserProperty(name);
            EXPECT_EQ(found, a->FindUserProperty(name)) << c << name;
            EXPECT_NE(found, after) << c;
        }
        EXPECT_EQ(manager.FindUserProperty("Nothing"), nullptr);
    }
}

TEST(YMoxObjectManagerUserProperties, EntriesOfAGoneNodeStayInOrderDetached)
{
    YMoxObjectManager manager;
    YMoxNode* a = manager.CreateNode("A");
    // Makes the handle of entry 2 alone, so that a leaves with pending entries on both sides of
    // one that was made.
    YMoxUserProperty* made = a->GetUserProperty(2);
    YMoxNode* b = manager.CreateNode("B");
    ASSERT_TRUE(manager.DestroyNode(a, false));
    EXPECT_EQ(made->GetProperty(), nullptr);
    // Entries of a destroyed node lose their names, so the search passes over a's and arrives at
    // b's.
    EXPECT_EQ(manager.FindUserProperty("Lcl Translation"), b->FindUserProperty("Lcl Translation"));
    // a's entries answer "" in their order: 0 and 1 were pending, 2 was made.
    std::vector<YMoxUserProperty*> found;
    for (int i = 0; i < 3; ++i) {
        YMoxUserProperty* first = manager.FindUserProperty("");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(manager.FindUserProperty(""), first);
        EXPECT_EQ(first->GetProperty(), nullptr);
        EXPECT_EQ(first->GetOwner(), nullptr);
        EXPECT_EQ(first->GetName(), "");
        found.push_back(first);
        // Destroying the first nameless entry brings the next one forward, which is how the loop
        // walks through a's entries in order.
        ASSERT_TRUE(manager.DestroyUserProperty(first));
    }
    // The handle made earlier is alive until the third round, so the first two found cannot share
    // its address. They were made from the pending entries when asked for.
    EXPECT_NE(found[0], made);
    EXPECT_NE(found[1], made);
    EXPECT_EQ(found[2], made);
}

TEST(YMoxObjectManagerUserProperties, NodeGoneWithEveryEntryPendingLeavesThemAll)
{
    YMoxObjectManager manager;
    YMoxNode* node = manager.CreateNode("A");
    // Read before the node goes, since it is the number of nameless entries that must be found
    // afterwards, no more and no fewer.
    const int count = node->GetUserPropertyCount();
    ASSERT_TRUE(manager.DestroyNode(node, false));
    for (int i = 0; i < count; ++i) {
        YMoxUserProperty* first = manager.FindUserProperty("");
        ASSERT_NE(first, nullptr) << i;
        EXPECT_EQ(manager.FindUserProperty(""), first);
        ASSERT_TRUE(manager.DestroyUserProperty(first));
    }
    EXPECT_EQ(manager.FindUserProperty(""), nullptr);
}

// Nodes whose entries lie unevenly apart (handles made between them) each
// leave their own entries when they go, in any order.
TEST(YMoxObjectManagerUserProperties, UnevenlySpacedNodesEachLeaveTheirOwnEntries)
{
    YMoxObjectManager manager;
    // Borrowed from another node to give the handles made between the nodes a property with a
    // name, so they are not among the answers to "".
    YProperty* property = manager.CreateNode("Holder")->GetNodeProperties()->GetProperty(0);
    std::vector<YMoxNode*> nodes;
    // Each number is how many handles are made just before the next node, and each handle takes an
    // order number. The seven nodes thus start at uneven distances, two of them with nothing in
    // between.
    for (int between : {0, 300, 1, 0, 57, 2000, 3}) {
        for (int i = 0; i < between; ++i)
            ASSERT_NE(manager.CreateUserProperty(property), nullptr);
        nodes.push_back(manager.CreateNode(("N" + std::to_string(nodes.size())).c_str()));
    }
    const uint32_t count = static_cast<uint32_t>(nodes[0]->GetUserPropertyCount());
    for (size_t gone : {3, 0, 6, 5, 1, 4, 2}) {
        // Makes one handle, that of entry 0, to learn where the node's numbers start. The entries
        // have consecutive numbers, so entry i must later answer with first + i.
        const uint32_t first = nodes[gone]->GetUserProperty(0)->GetOrder();
        ASSERT_TRUE(manager.DestroyNode(nodes[gone], false));
        // Its entries, and only they, answer as detached handles in order.
        for (uint32_t i = 0; i < count; ++i) {
            YMoxUserProperty* entry = manager.FindUserProperty("");
            ASSERT_NE(entry, nullptr) << gone << " " << i;
            EXPECT_EQ(entry->GetOrder(), first + i) << gone;
            ASSERT_TRUE(manager.DestroyUserProperty(entry));
        }
        EXPECT_EQ(manager.FindUserProperty(""), nullptr) << gone;
    }
}

// Reserved ranges of very different sizes, some with wide gaps between
// them: a number anywhere in a range ends that range and no other, and
// numbers outside every range end nothing, also once finished ranges are
// dropped.
TEST(YMoxObjectManagerUserProperties, AnyNumberOfARangeFindsThatRangeWhateverTheSpacing)
{
    {
        // Ending a number when nothing was ever reserved must do nothing.
        YMoxObjectManager empty;
        empty.EndPendingUserProperties(1, {});
        EXPECT_EQ(empty.FindUserProperty(""), nullptr);
    }
    // Sizes run from 1 to 1 << 30, so a reservation can only be a record of numbers and not an
    // object for each. Sizes and gaps add up to 1,880,097,789, which stays below 1 << 31 and lets
    // the sums fit.
    const int sizes[] = {1, 1 << 30, 1, 3, 1000, 1 << 20, 1, 2};
    const int gaps[] = {0, 5, 1 << 29, 0, 1, 0, 1 << 28, 7};
    // The ranges by index, in the order in which they end: neither first to last nor the reverse,
    // so finished ranges lie between live ones along the way.
    const size_t ends[] = {4, 0, 7, 2, 5, 1, 3, 6};
    enum At { kFirst, kMiddle, kLast };
    for (At at : {kFirst, kMiddle, kLast}) {
        YMoxObjectManager manager;
        const YMoxObject* holder = manager.CreateGenericNode("Holder");
        std::vector<std::pair<uint32_t, uint32_t>> ranges; // [first, end)
        std::vector<uint32_t> outside{0};
        for (size_t i = 0; i < std::size(sizes); ++i) {
            uint32_t first = 0;
            if (gaps[i] > 0) {
                // A gap: a range ended at once, with nothing left pending.
                ASSERT_TRUE(manager.ReserveUserPropertyOrders(holder, gaps[i], first));
                // The second argument lists the numbers that stay behind as nameless entries. With
                // an empty list the range ends and leaves nothing, which turns it into a gap. For
                // a gap of 5 the number used is first + 2, for a gap of 1 it is first itself.
                manager.EndPendingUserProperties(first + gaps[i] / 2, {});
                outside.insert(outside.end(), {first, first + gaps[i] - 1});
            }
            ASSERT_TRUE(manager.ReserveUserPropertyOrders(holder, sizes[i], first));
            ranges.emplace_back(first, first + sizes[i]);
        }
        outside.push_back(ranges.back().second);
        for (size_t k : ends) {
            const auto [first, end] = ranges[k];
            // For the range of 3 the probes are first, first + 1 and first + 2. For a range of 1
            // the three positions fall on the same number.
            const uint32_t probe = at == kFirst ? first : at == kLast ? end - 1 : first + (end - first) / 2;
            // Names one number of the range and keeps just that one, so a single nameless entry
            // with this number must appear. Had another range been hit, the number found or the
            // emptiness checked below would differ.
            manager.EndPendingUserProperties(probe, {probe});
            YMoxUserProperty* entry = manager.FindUserProperty("");
            ASSERT_NE(entry, nullptr) << k << " " << at;
            EXPECT_EQ(entry->GetOrder(), probe);
            ASSERT_TRUE(manager.DestroyUserProperty(entry));
            // The range is finished: none of its numbers, nor one outside
            // every range, ends anything more.
            for (uint32_t again : {first, end - 1})
                manager.EndPendingUserProperties(again, {again});
            for (uint32_t number : outside)
                manager.EndPendingUserProperties(number, {number});
            EXPECT_EQ(manager.FindUserProperty(""), nullptr) << k << " " << at;
        }
    }
}

TEST(YMoxObjectManagerUserProperties, ReservationsAndPendingEntriesRefuseBadArguments)
{
    YMoxObjectManager manager;
    YMoxNode* node = manager.CreateNode("A");
    // A value that the refused calls must leave alone, so a caller can tell that no number was
    // given out.
    uint32_t first = 7;
    EXPECT_FALSE(manager.ReserveUserPropertyOrders(nullptr, 1, first));
    EXPECT_FALSE(manager.ReserveUserPropertyOrders(node, 0, first));
    EXPECT_FALSE(manager.ReserveUserPropertyOrders(node, -1, first));
    EXPECT_EQ(first, 7u);
    const int count = node->GetUserPropertyCount();
    EXPECT_FALSE(node->AddPendingUserProperty(nullptr, 1));
    EXPECT_EQ(node->GetUserPropertyCount(), count);
    uint32_t order = 0;
    EXPECT_FALSE(node->FindPendingUserPropertyOrder(nullptr, order));
    EXPECT_FALSE(node->HasUserPropertyFor(nullptr));
    // Numbers no entry holds: before the first, past the last.
    for (uint32_t unknown : {0u, 100000u}) {
        EXPECT_EQ(node->MakePendingUserProperty(unknown), nullptr);
        manager.EndPendingUserProperties(unknown, {});
    }
    // Ending unknown numbers must not touch the node's own range, so its entries are still pending
    // and still found by name.
    EXPECT_TRUE(node->HasPendingUserProperties());
    EXPECT_NE(manager.FindUserProperty("Lcl Translation"), nullptr);
}

// The node's value setters and getters write and read a pending property
// as its handle would (the take's channel default follows) without making
// the handle; once it is made they go through it.
TEST(YMoxObjectManagerUserProperties, NodeValueSettersMakeNoHandle)
{
    YMoxObjectManager manager;
    YMoxNode* node = manager.CreateNode("A");
    YMoxPropertyHandler* set = node->GetProperties();
    const int lcl = EntryOf(node, "Lcl Translation");
    const int visibility = EntryOf(node, "Visibility");
    // Makes the handles of the other entries first. From then on HasPendingUserProperties speaks
    // for Lcl Translation and Visibility alone and turns false only when both are made.
    for (int i = 0; i < node->GetUserPropertyCount(); ++i)
        if (i != lcl && i != visibility)
            (void)node->GetUserProperty(i);
    YFCurve* channelX = node->GetDefaultTakeNode()->GetCurveNode()->Find("Transform/T/X")->GetFCurve();
    ASSERT_NE(channelX, nullptr);
    // The first round works on pending entries, the second on handles. The values differ, 2.0 and
    // 0.2 and then 5.0 and 0.5, so one left over from the first round would fail in the second.
    for (bool made : {false, true}) {
        const double x = made ? 5.0 : 2.0;
        node->SetLclTranslation(YVector4(x, 3.0, 4.0));
        node->SetVisibilityValue(x / 10);
        YVector4 read(0.0, 0.0, 0.0, 1.0);
        EXPECT_DOUBLE_EQ(node->GetLclTranslation(read).x, x) << made;
        EXPECT_DOUBLE_EQ(node->GetVisibilityValue(), x / 10) << made;
        EXPECT_DOUBLE_EQ(set->FindProperty("Visibility")->GetDouble(), x / 10) << made;
        EXPECT_FLOAT_EQ(channelX->GetValue(), static_cast<float>(x)) << made;
        EXPECT_EQ(node->HasPendingUserProperties(), !made);
        std::optional<YMoxUserProperty> standIn;
        // While the entry is pending the answer is built inside standIn and the pointer refers to
        // it, so it is good only as long as that optional lives. Once the handle exists it is
        // returned itself and standIn stays empty.
        YMoxUserProperty* peeked = node->PeekUserProperty("Lcl Translation", standIn);
        EXPECT_EQ(standIn.has_value(), !made);
        if (!made) {
            ASSERT_EQ(peeked, &*standIn);
            EXPECT_EQ(peeked->GetProperty(), set->FindProperty("Lcl Translation"));
            EXPECT_EQ(peeked->GetOwner(), set);
            (void)node->FindUserProperty("Lcl Translation");
            (void)node->FindUserProperty("Visibility");
        } else {
            EXPECT_EQ(peeked, node->FindUserProperty("Lcl Translation"));
        }
    }
    std::optional<YMoxUserProperty> standIn;
    EXPECT_EQ(node->PeekUserProperty(nullptr, standIn), nullptr);
    EXPECT_EQ(node->PeekUserProperty("Nothing", standIn), nullptr);
    EXPECT_FALSE(standIn.has_value());
}

// A manager whose NewUserProperty counts its calls and refuses one name.
class RefusingManager : public YMoxObjectManager {
public:
    YMoxUserProperty* NewUserProperty(YProperty* property) override
    {
        // Counted before the refusal, so the refused property is part of the number that the test
        // compares.
        ++calls;
        if (property && property->GetName() && std::string(property->GetName()) == "Visibility")
            return nullptr;
        return YMoxObjectManager::NewUserProperty(property);
    }
    int calls = 0;
};

// With the base factory the entries of a new node stay pending. A subclass that replaces the
// factory is asked for each property while the node is made, and the one it refuses leaves no
// entry: the count is one lower and no index in between answers null.
TEST(YMoxObjectManagerUserProperties, SubclassFactoryIsAskedWhileTheNodeIsMade)
{
    RefusingManager manager;
    YMoxNode* node = manager.CreateNode("A");
    const int properties = node->GetProperties()->GetPropertyCount();
    EXPECT_EQ(manager.calls, properties);
    EXPECT_FALSE(node->HasPendingUserProperties());
    EXPECT_EQ(node->GetUserPropertyCount(), properties - 1);
    EXPECT_EQ(node->FindUserProperty("Visibility"), nullptr);
    for (int i = 0; i < node->GetUserPropertyCount(); ++i)
        EXPECT_NE(node->GetUserProperty(i), nullptr) << i;
}

// A node that keeps every handle its added-user-property hook hears.
class KeepingNode : public YMoxNode {
public:
    using YMoxNode::YMoxNode;
    void UserPropertyAdded(YMoxUserProperty* userProperty) override
    {
        // The base hook runs first, so the node has dealt with the handle before this class keeps
        // the pointer.
        YMoxNode::UserPropertyAdded(userProperty);
        heard.push_back(userProperty);
    }
    std::vector<YMoxUserProperty*> heard;
};

TEST(YMoxObjectManagerUserProperties, HandlesHeardAsAddedLaterAreTheHandlesKept)
{
    YMoxObjectManager manager;
    // Owned by the test and not by the manager. Declared after the manager, it is destroyed before
    // it.
    auto node = std::make_unique<KeepingNode>(&manager, "Model::K");
    EXPECT_TRUE(node->HasPendingUserProperties());
    EXPECT_TRUE(node->heard.empty()); // the constructor's hook is the node's own
    ASSERT_NE(node->GetProperties()->CreateProperty("Extra", eValueDouble, nullptr, true, false, nullptr), nullptr);
    // Adds entries for the properties that have none yet, here just Extra, so the hook is heard
    // once. The handle heard must be the lasting one, because an override may keep the pointer as
    // this class does.
    node->CreateUserProperties();
    ASSERT_EQ(node->heard.size(), 1u);
    EXPECT_EQ(node->heard[0], node->FindUserProperty("Extra"));
    EXPECT_EQ(node->heard[0]->GetName(), "Extra");
    EXPECT_EQ(manager.FindUserProperty("Extra"), node->heard[0]);
}

// --- a node's entries held as one record ------------------------------------------------

// What a node's user properties answer, asked first without making a handle,
// then through the handles (asked twice: the same handle each time) and the
// manager's lookups by name.
struct Answers {
    int count = 0;
    int animatable = 0;
    std::vector<std::string> names;
    std::vector<uint32_t> orders;
    std::vector<uint32_t> foundOrders;
    std::vector<uint32_t> managerOrders;
    bool operator==(const Answers& other) const
    {
        return count == other.count && animatable == other.animatable && names == other.names &&
               orders == other.orders && foundOrders == other.foundOrders && managerOrders == other.managerOrders;
    }
};

// Zero stands for no handle. It cannot be mistaken for an entry, since order numbers start above
// it.
uint32_t OrderOf(const YMoxUserProperty* userProperty) { return userProperty ? userProperty->GetOrder() : 0; }

// The order of the questions matters. The counts come first, while nothing has been made by
// asking; the loop over the indices then makes the handles, and the lookups by name come last.
Answers Ask(YMoxObjectManager& manager, YMoxNode* node)
{
    Answers answers;
    answers.count = node->GetUserPropertyCount();
    answers.animatable = node->GetUserPropertyCountWithFlag(YMoxUserProperty::kAnimatable);
    for (int i = 0; i < answers.count; ++i) {
        YMoxUserProperty* handle = node->GetUserProperty(i);
        EXPECT_EQ(node->GetUserProperty(i), handle) << i;
        answers.names.push_back(handle ? handle->GetName().Buffer() : "<none>");
        answers.orders.push_back(OrderOf(handle));
    }
    for (const std::string& name : answers.names) {
        answers.foundOrders.push_back(OrderOf(node->FindUserProperty(name.c_str())));
        // With equal names the manager answers with the first, so this list can differ from the
        // node's own orders, and the comparison covers that choice as well.
        answers.managerOrders.push_back(OrderOf(manager.FindUserProperty(name.c_str())));
    }
    return answers;
}

// Each change that could make the record disagree with the set's list,
// made on a fresh node (entries held as a record) and on a node whose
// handles were all made first: both answer the same afterwards.
TEST(YMoxObjectManagerUserProperties, ChangesAnswerAlikeWhetherHandlesWereMadeOrNot)
{
    using Change = std::function<void(YMoxObjectManager&, YMoxNode*)>;
    const std::pair<const char*, Change> changes[] = {
        {"nothing", [](YMoxObjectManager&, YMoxNode*) {}},
        {"set property added",
         [](YMoxObjectManager&, YMoxNode* node) {
             ASSERT_NE(node->GetProperties()->CreateProperty("Extra", eValueDouble, nullptr, true, false, nullptr),
                       nullptr);
         }},
        {"set property removed",
         [](YMoxObjectManager&, YMoxNode* node) {
             YMoxPropertyHandler* set = node->GetProperties();
             ASSERT_EQ(set->RemovePropertyByPointer(set->FindProperty("Visibility")), 0);
         }},
        {"set property destroyed",
         [](YMoxObjectManager&, YMoxNode* node) {
             YMoxPropertyHandler* set = node->GetProperties();
             ASSERT_EQ(set->DestroyPropertyByPointer(set->FindProperty("Lcl Translation")), 0);
         }},
        {"set property renamed",
         [](YMoxObjectManager&, YMoxNode* node) {
             ASSERT_TRUE(node->GetProperties()->FindProperty("Visibility")->SetName("Seen", false));
         }},
        {"set property moved to the end",
         [](YMoxObjectManager&, YMoxNode* node) {
             // Removing and adding the same property shifts the ones behind it. The index in the
             // set then no longer matches the order number, which a record tied to the set's list
             // has to notice.
             YMoxPropertyHandler* set = node->GetProperties();
             YProperty* moved = set->FindProperty("Lcl Rotation");
             ASSERT_EQ(set->RemovePropertyByPointer(moved), 0);
             set->AddProperty(moved);
         }},
        {"user property added",
         [](YMoxObjectManager& manager, YMoxNode* node) {
             node->AddUserProperty(manager.CreateUserPropertyByName("Own", "Real", "o"));
         }},
        {"user property removed",
         [](YMoxObjectManager&, YMoxNode* node) { node->RemoveUserProperty(node->FindUserProperty("Visibility")); }},
    };
    for (const auto& [what, change] : changes) {
        // Two managers and not one, because the order numbers are compared: the same steps in two
        // fresh managers must hand out the same numbers.
        YMoxObjectManager heldManager;
        YMoxObjectManager madeManager;
        YMoxNode* held = heldManager.CreateNode("A");
        YMoxNode* made = madeManager.CreateNode("A");
        // Makes the handles before the change, so that this side answers from handles and the
        // other from its record.
        for (int i = 0; i < made->GetUserPropertyCount(); ++i)
            ASSERT_NE(made->GetUserProperty(i), nullptr);
        change(heldManager, held);
        change(madeManager, made);
        const Answers answers = Ask(madeManager, made);
        EXPECT_TRUE(Ask(heldManager, held) == answers) << what;
    }
}

// An object of dynamic properties whose entries start as one record.
class RunObject : public YMoxObject {
public:
    RunObject(YMoxObjectManager* manager, int count) : YMoxObject(manager, "Run")
    {
        for (int i = 0; i < count; ++i)
            properties.push_back(mSet.CreateProperty(("P" + std::to_string(i)).c_str(), eValueDouble, nullptr, true,
                                                     false, nullptr));
    }
    int GetObjectKind() const override { return 10; }
    YMoxPropertyHandler* GetProperties() override { return &mSet; }
    // The numbers must be reserved first, since the record needs the number of its first entry.
    // With no properties the reservation fails and the second call is not reached.
    bool StartRun()
    {
        uint32_t first = 0;
        return GetManager()->ReserveUserPropertyOrders(this, mSet.GetPropertyCount(), first) &&
               AddPendingUserPropertyRun(&mSet, first);
    }

    // The properties in the order of their creation, so that index i is the one named "P" followed
    // by i.
    std::vector<YProperty*> properties;

private:
    YMoxPropertyHandler mSet;
};

TEST(YMoxObjectManagerUserProperties, PropertyDestroyedWhileHeldAsARecordAnswersNull)
{
    YMoxObjectManager manager;
    RunObject object(&manager, 3);
    ASSERT_TRUE(object.StartRun());
    YProperty* doomed = object.properties[1];
    ASSERT_EQ(object.GetProperties()->DestroyPropertyByPointer(doomed), 0);
    ASSERT_EQ(object.GetUserPropertyCount(), 3);
    // Asked by name before the handle of entry 1 exists, so the search has to get past the
    // destroyed property without reading it.
    EXPECT_EQ(object.FindUserProperty("P2")->GetProperty(), object.properties[2]);
    YMoxUserProperty* gone = object.GetUserProperty(1);
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->GetProperty(), nullptr);
    EXPECT_EQ(gone->GetName(), "");
    EXPECT_EQ(object.GetUserProperty(2)->GetProperty(), object.properties[2]);
    // The destroyed property keeps its entry and its number. Closing the gap would give entry 2 a
    // distance of 1 from entry 0.
    EXPECT_EQ(object.GetUserProperty(2)->GetOrder(), object.GetUserProperty(0)->GetOrder() + 2);
}

// An object whose set outlives it: the set no longer names the record once
// the object is gone, so changing or ending the set afterwards is safe.
class BorrowedSetObject : public YMoxObject {
public:
    BorrowedSetObject(YMoxObjectManager* manager, YMoxPropertyHandler* set) : YMoxObject(manager, "Borrowed"), mSet(set)
    {
    }
    int GetObjectKind() const override { return 10; }
    YMoxPropertyHandler* GetProperties() override { return mSet; }

private:
    YMoxPropertyHandler* mSet; // borrowed
};

TEST(YMoxObjectManagerUserProperties, SetOutlivingTheObjectForgetsTheRecord)
{
    YMoxObjectManager manager;
    YMoxPropertyHandler set;
    ASSERT_NE(set.CreateProperty("P", eValueDouble, nullptr, true, false, nullptr), nullptr);
    {
        // The inner scope ends the object while the set lives on. The record made the object the
        // watcher of the set's list, and the checks after the scope need that link to be cut.
        BorrowedSetObject object(&manager, &set);
        uint32_t first = 0;
        ASSERT_TRUE(manager.ReserveUserPropertyOrders(&object, 1, first));
        ASSERT_TRUE(object.AddPendingUserPropertyRun(&set, first));
        EXPECT_NE(set.GetListWatcher(), nullptr);
    }
    EXPECT_EQ(set.GetListWatcher(), nullptr);
    // This change would be reported to a dead object if the watcher were still set.
    ASSERT_NE(set.CreateProperty("Q", eValueDouble, nullptr, true, false, nullptr), nullptr);
    EXPECT_EQ(set.GetPropertyCount(), 2);
}

TEST(YMoxObjectManagerUserProperties, RecordRefusesWhatItCannotStandFor)
{
    YMoxObjectManager manager;
    RunObject empty(&manager, 0);
    EXPECT_FALSE(empty.StartRun());
    EXPECT_FALSE(empty.AddPendingUserPropertyRun(nullptr, 1));
    // An empty set is refused here as well, without the reservation in between that already failed
    // in StartRun.
    EXPECT_FALSE(empty.AddPendingUserPropertyRun(empty.GetProperties(), 1));
    // A set watched already, and an object listing entries already.
    RunObject first(&manager, 2);
    ASSERT_TRUE(first.StartRun());
    RunObject second(&manager, 1);
    // Refused because first's set already has a watcher, and a second one would push it out. The
    // next call is refused for the other reason: the object already lists entries. Neither refusal
    // may leave a trace, which the three checks after them confirm.
    EXPECT_FALSE(second.AddPendingUserPropertyRun(first.GetProperties(), 1));
    EXPECT_FALSE(first.AddPendingUserPropertyRun(second.GetProperties(), 1));
    EXPECT_EQ(second.GetUserPropertyCount(), 0);
    EXPECT_EQ(first.GetUserPropertyCount(), 2);
    EXPECT_EQ(second.GetProperties()->GetListWatcher(), nullptr);
}

// A set listing placeholders answers for their entries only as the
// object's own set.
TEST(YMoxObjectManagerUserProperties, RecordRefusesAnotherSetListingPlaceholders)
{
    YMoxObjectManager manager;
    RunObject object(&manager, 1);
    YPlugPtr<YMoxNodeProperties> other(new YMoxNodeProperties(nullptr));
    EXPECT_FALSE(object.AddPendingUserPropertyRun(other.get(), 1));
    EXPECT_EQ(other->GetListWatcher(), nullptr);
    // The refusal left the object as it was, so a record of its own set can still be started.
    EXPECT_TRUE(object.StartRun());
}

// An unchecked cast that relies on a node's set being a YMoxNodeProperties. Do not use it for the
// sets of other objects.
YMoxNodeProperties& SetOf(YMoxNode* node) { return *static_cast<YMoxNodeProperties*>(node->GetProperties()); }

// What a node's entries answer without making a handle.
std::vector<std::string> AskWithoutHandles(YMoxNode* node)
{
    std::vector<std::string> lines;
    lines.push_back(std::to_string(node->GetUserPropertyCount()));
    for (const uint32_t flag : {YMoxUserProperty::kAnimatable, YMoxUserProperty::kUserDefined,
                                YMoxUserProperty::kThirdFlag})
        lines.push_back(std::to_string(node->GetUserPropertyCountWithFlag(flag)));
    const YMoxPropertyHandler& set = SetOf(node);
    for (int i = 0; i < set.GetPropertyCount(); ++i) {
        uint32_t order = 0;
        // PeekPropertyName gives the name without making the property, so this whole function can
        // run before GetMadePropertyCount is checked. When no pending entry is found, the line
        // reads 0 for both the flag and the number.
        const bool found = node->FindPendingUserPropertyOrder(set.PeekPropertyName(i), order);
        lines.push_back(std::string(set.PeekPropertyName(i)) + " " + std::to_string(found) + " " +
                        std::to_string(order));
    }
    return lines;
}

TEST(YMoxObjectManagerUserProperties, ANodeThatAsksForNoPlainPropertyMakesNone)
{
    YMoxObjectManager manager;
    YMoxNode* node = manager.CreateNode("A");
    ASSERT_NE(node, nullptr);
    node->SetVisibility(false);
    EXPECT_FALSE(node->GetVisibility());
    (void)node->GetGlobalMatrix(YTime());
    // One line for the count, three for the flags and one for each of the node's 54 properties, 58
    // in all.
    EXPECT_EQ(AskWithoutHandles(node).size(), 4u + 54u);
    EXPECT_TRUE(node->HasUserPropertyFor(node->GetProperties()->FindProperty("Visibility")));
    // Hiding the node, asking for its matrix and looking up Visibility must not turn a single
    // placeholder into a property.
    EXPECT_EQ(SetOf(node).GetMadePropertyCount(), 0);
}

// Entries of plain properties not made (held as the record, or expanded by
// a change of the set's list) answer as those of made properties, and make
// nothing until a handle is asked for.
TEST(YMoxObjectManagerUserProperties, EntriesOfPropertiesNotMadeAnswerAsThoseOfMadeOnes)
{
    for (const bool expanded : {false, true}) {
        SCOPED_TRACE(expanded);
        YMoxObjectManager lazyManager;
        YMoxObjectManager madeManager;
        YMoxNode* lazy = lazyManager.CreateNode("A");
        YMoxNode* made = madeManager.CreateNode("A");
        // Asking the set for each index makes the properties of this node, while those of lazy are
        // left as placeholders.
        for (int i = 0; i < made->GetProperties()->GetPropertyCount(); ++i)
            ASSERT_NE(made->GetProperties()->GetProperty(i), nullptr);
        if (expanded) {
            // Both nodes get the same extra property, so their answers stay comparable. The change
            // of the list is what forces the record to be expanded into single entries.
            for (YMoxNode* node : {lazy, made}) {
                ASSERT_NE(node->GetProperties()->CreateProperty("Extra", eValueDouble, nullptr, false, false, nullptr),
                          nullptr);
            }
        }
        EXPECT_EQ(AskWithoutHandles(lazy), AskWithoutHandles(made));
        // Has to come before the peeks below, which do make the property that they are asked for.
        EXPECT_EQ(SetOf(lazy).GetMadePropertyCount(), 0);
        // A stand-in handle carries the property, made for it.
        std::optional<YMoxUserProperty> lazyStandIn, madeStandIn;
        const YMoxUserProperty* lazyPeek = lazy->PeekUserProperty("AxisLen", lazyStandIn);
        const YMoxUserProperty* madePeek = made->PeekUserProperty("AxisLen", madeStandIn);
        ASSERT_NE(lazyPeek, nullptr);
        ASSERT_NE(madePeek, nullptr);
        EXPECT_EQ(lazyPeek->GetOrder(), madePeek->GetOrder());
        EXPECT_EQ(lazyPeek->GetProperty(), lazy->GetProperties()->FindProperty("AxisLen"));
        EXPECT_EQ(lazy->FindUserPropertyFor(lazyPeek->GetProperty())->GetOrder(), madePeek->GetOrder());
        // Ask makes the remaining handles, and their properties with them, so it comes after the
        // checks that need them not made.
        EXPECT_TRUE(Ask(lazyManager, lazy) == Ask(madeManager, made));
        YMoxUserProperty* show = lazy->FindUserProperty("Show");
        ASSERT_NE(show, nullptr);
        EXPECT_EQ(show->GetProperty(), lazy->GetProperties()->FindProperty("Show"));
    }
}

} // namespace
