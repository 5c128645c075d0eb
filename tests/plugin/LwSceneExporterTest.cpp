// The export driver and the item walk, run against the stand-in host: the
// services it fetches, the exporter's switches, which items become nodes
// and where, unique names, the light, camera and bone branches, the object
// branch's own steps, and the file the driver writes.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/YMoxExporter.h"
#include "kernel/YFileSystem.h"
#include "plugin/LwObjectManager.h"
#include "plugin/LwSceneExporter.h"
#include "plugin/host/LwAnimationServices.h"
#include "plugin/host/LwImageServices.h"
#include "plugin/host/LwItemServices.h"
#include "plugin/host/LwMessageServices.h"
#include "plugin/host/LwObjectServices.h"
#include "plugin/host/LwSurfaceServices.h"
#include "plugin/standin/LwStandinHost.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneLightSettings.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "support/RoundTrip.h"
#include "support/TempDir.h"

namespace {

// One bit per kind of content, so the flags combine with |. The value 0x7f used further down sets
// these six bits and 0x10 as well.
constexpr int kModels = 0x01;
constexpr int kLights = 0x02;
constexpr int kCameras = 0x04;
constexpr int kAnimations = 0x08;
constexpr int kMaterials = 0x20;
constexpr int kEmbed = 0x40;

// Compared whole with the titles in the host's log, so the trailing space counts.
constexpr const char kTitle[] = "MOX Export Status: ";
// Degrees in one radian, 180 / pi. The host-side angles in these tests are in radians and the
// expected ones in degrees.
constexpr double kDegrees = 57.29577951308232;

// A quad, or with patch a subdivision cage.
std::unique_ptr<LwStandinMesh> Quad(bool patch = false)
{
    // A unit square in the z = 0 plane with one four-point polygon that refers to the points by
    // index.
    auto mesh = std::make_unique<LwStandinMesh>();
    mesh->points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    LwStandinPolygon polygon;
    polygon.points = {0, 1, 2, 3};
    polygon.surface = "Default";
    // Only the polygon's type changes. Points and surface stay the same, so a cage and a plain
    // quad differ in nothing else a test could trip over.
    if (patch)
        polygon.type = LwFourCode('P', 'T', 'C', 'H');
    mesh->polygons.push_back(polygon);
    return mesh;
}

std::vector<std::string> ChildNames(const YMoxNode* node)
{
    // Direct children only, in child order, so a comparison checks the order of the nodes as well
    // as their names. The names come with their "Model::" prefix.
    std::vector<std::string> names;
    for (int i = 0; i < node->GetChildCount(); ++i)
        names.push_back(node->GetChild(i)->GetName().Buffer());
    return names;
}

class LwSceneExporterTest : public ::testing::Test {
protected:
    LwItemId Add(int type, const std::string& name, LwItemId parent = kLwNoItem)
    {
        // The parent has to be added first, since its id is passed here. Without one the item is
        // at the top level.
        const LwItemId id = mHost.Items().Add(type, name, parent);
        // The host numbers a taken name; these scenes want it as given.
        mHost.Items().Find(id)->name = name;
        return id;
    }
    LwStandinItemValues& Values(LwItemId id) { return mHost.Items().Values(id); }
    LwStandinSceneValues& Scene() { return mHost.Items().Scene(); }

    // An initialised exporter with the flags.
    LwSceneExporter& Ready(int flags)
    {
        // A second call destroys the exporter of the first, so references and nodes taken from
        // that one must not be used afterwards. A failed Init is only an EXPECT here: it marks the
        // test as failed but lets it run on.
        mExporter = std::make_unique<LwSceneExporter>();
        EXPECT_TRUE(mExporter->Init(mHost.Global(), mHost.Local()));
        mExporter->SetFlags(flags);
        return *mExporter;
    }
    // Walks the host's items; the walk's result.
    int Walk(int flags) { return Ready(flags).ExportItems(); }
    // Needs an earlier Ready or Walk, because mExporter is null until then. The name is given
    // without the "Model::" prefix that GetName returns.
    YMoxNode* Node(const char* name) const { return mExporter->GetRootNode()->FindChild(name); }

    int Warnings() const { return int(mHost.LogOf(LwStandinEvent::Warning).size()); }
    int Questions() const { return int(mHost.LogOf(LwStandinEvent::YesNo).size()); }

    // Declared before mExporter and therefore destroyed after it, since members go in reverse
    // order. The exporter works with services fetched from this host, so the host has to outlive
    // it.
    LwStandinHost mHost;
    std::unique_ptr<LwSceneExporter> mExporter;
    moxtest::TempDir mDir;
};

// --- services and switches -----------------------------------------------------------

TEST_F(LwSceneExporterTest, InitFetchesTwelveServicesAndNamesTheFirstMissing)
{
    const char* const services[] = {
        kLwItemInfoService,    kLwObjectInfoService,  kLwSceneObjectsService, kLwCameraInfoService,
        kLwBoneInfoService,    kLwLightInfoService,   kLwSurfaceFuncsService, kLwTextureFuncsService,
        kLwChannelInfoService, kLwEnvelopesService,   kLwImageListService,    kLwMessagesService,
    };
    for (const char* service : services) {
        // A fresh host for each service, so that exactly one is withheld at a time and the lookup
        // log holds this round's requests only.
        LwStandinHost host;
        host.Withhold(service);
        LwSceneExporter exporter;
        EXPECT_FALSE(exporter.Init(host.Global(), host.Local())) << service;
        EXPECT_NE(std::string(exporter.GetError().GetLastErrorString()).find(service), std::string::npos);
        // -1 is the answer of an exporter that cannot start, here because Init failed. An export
        // that starts but does not succeed answers 0, and a good one 1.
        EXPECT_EQ(exporter.Export(kModels, mDir.File("a.mox").c_str(), "T"), -1) << service;
        for (const LwStandinLookup& lookup : host.Lookups())
            EXPECT_EQ(lookup.useMode, 0);
    }
    LwSceneExporter exporter;
    // The same exporter is tried three times: a refused Init must not stop a later one with both
    // arguments from succeeding.
    EXPECT_FALSE(exporter.Init(mHost.Global(), nullptr));
    EXPECT_FALSE(exporter.Init(nullptr, mHost.Local()));
    EXPECT_TRUE(exporter.Init(mHost.Global(), mHost.Local()));
}

TEST_F(LwSceneExporterTest, ExportNeedsAFileName)
{
    // The exporter is initialised and has something selected, so only the file name can be the
    // cause of the -1.
    LwSceneExporter& exporter = Ready(kLights);
    EXPECT_EQ(exporter.Export(kLights, nullptr, "T"), -1);
    EXPECT_EQ(exporter.Export(kLights, "", "T"), -1);
}

TEST_F(LwSceneExporterTest, TheSwitchesFollowTheContentFlags)
{
    // The expected switches add up by flag: models give 0 and 8, materials add 1, and embedding
    // adds 2 and 3. For 0x7f that makes 0, 1, 2, 3 and 8, so the light, camera, animation and 0x10
    // bits add no switch of their own.
    struct Case {
        int flags;
        std::vector<int> on;
    };
    // Switch 4 (deformers) is switched on later, once there is content.
    const Case cases[] = {
        {kModels, {0, 8}},
        {kModels | kMaterials, {0, 1, 8}},
        {kModels | kEmbed, {0, 2, 3, 8}},
        {0x7f, {0, 1, 2, 3, 8}},
    };
    // Init is not called: setting the switches needs the exporter's manager but no host service.
    LwSceneExporter exporter;
    for (const Case& c : cases) {
        exporter.SetFlags(c.flags);
        YMoxExporter* front = exporter.GetManager()->CreateExporter();
        exporter.SetExportSwitches(*front);
        // Runs over the full range of switches and not just the expected ones, so a switch that is
        // on by mistake fails too.
        for (int i = 0; i < YMoxExporter::kSwitchCount; ++i) {
            const bool expected = std::find(c.on.begin(), c.on.end(), i) != c.on.end();
            EXPECT_EQ(front->GetExportOption(i), expected) << "flags " << c.flags << " switch " << i;
        }
        // The exporter front belongs to the manager that made it and is handed back there before
        // the next case creates another.
        EXPECT_TRUE(exporter.GetManager()->DestroyExporter(front));
    }
}

TEST_F(LwSceneExporterTest, NothingSelectedWritesNothing)
{
    Add(kLwItemLight, "Lamp");
    const std::string file = mDir.File("none.mox");
    // Materials, embedding and animations only add to models, lights or cameras, so without one of
    // those three there is nothing to write. The answer is 0 and not -1, because the exporter and
    // the file name are both in order.
    EXPECT_EQ(Ready(0).Export(kMaterials | kEmbed | kAnimations, file.c_str(), "T"), 0);
    EXPECT_FALSE(FileExists(file.c_str()));
    EXPECT_EQ(mExporter->GetRootNode()->GetChildCount(), 0) << "no item was walked";
}

// --- the walk -----------------------------------------------------------------------------

TEST_F(LwSceneExporterTest, LightsAloneMakeNoOtherNodesAndMoveUpToTheirExportedAncestor)
{
    // Only lights are selected, so the object, bone and camera get no node, yet the lights below
    // them must still be reached. With no exported ancestor they end up directly under the root.
    const LwItemId object = Add(kLwItemObject, "Obj");
    Add(kLwItemLight, "UnderObject", object);
    Add(kLwItemBone, "Bone", object);
    const LwItemId camera = Add(kLwItemCamera, "Cam");
    Add(kLwItemLight, "UnderCamera", camera);
    Add(kLwItemLight, "Top");

    ASSERT_EQ(Walk(kLights), 1);
    // The order is that of the walk, not of the Add calls: Top was added last but comes before
    // UnderCamera. Top-level objects are taken first, then lights, then cameras, with the children
    // of an item following it at once.
    EXPECT_EQ(ChildNames(mExporter->GetRootNode()),
              (std::vector<std::string>{"Model::UnderObject", "Model::Top", "Model::UnderCamera"}));
    EXPECT_EQ(mExporter->GetItemNames().GetCount(), 4) << "the root's and the lights' names only";
    EXPECT_EQ(mExporter->FindBoneNode(mHost.Items().First(kLwItemBone, object)), nullptr);
}

TEST_F(LwSceneExporterTest, ASkippedItemsChildrenHangUnderTheNearestExportedNode)
{
    // Camera, object, light, one below the other. The object is not selected, so Lamp has to move
    // up one level to Cam and not all the way to the root.
    const LwItemId camera = Add(kLwItemCamera, "Cam");
    const LwItemId object = Add(kLwItemObject, "Obj", camera);
    Add(kLwItemLight, "Lamp", object);
    ASSERT_EQ(Walk(kLights | kCameras), 1);
    YMoxNode* cam = Node("Cam");
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(ChildNames(cam), (std::vector<std::string>{"Model::Lamp"}));
    EXPECT_EQ(Node("Obj"), nullptr);
}

TEST_F(LwSceneExporterTest, RepeatedNamesAreNumberedAndTheFirstNodeFollows)
{
    // Names are unique over the whole scene, not per parent. The Box under Group is met first and
    // is plain "Box" until the second one turns up. Then the second becomes "Box <2>", the first
    // is renamed to "Box <1>", and the third gets "Box <3>".
    const LwItemId group = Add(kLwItemObject, "Group");
    Add(kLwItemObject, "Box", group);
    Add(kLwItemLight, "Box");
    Add(kLwItemObject, "Box");
    ASSERT_EQ(Walk(kModels | kLights), 1);
    EXPECT_EQ(ChildNames(Node("Group")), (std::vector<std::string>{"Model::Box <1>"}));
    EXPECT_EQ(ChildNames(mExporter->GetRootNode()),
              (std::vector<std::string>{"Model::Group", "Model::Box <2>", "Model::Box <3>"}));
}

// A skipped item takes no name, so it never numbers an exported one.
TEST_F(LwSceneExporterTest, ASkippedItemDoesNotNumberAnExportedOne)
{
    // With models alone the light is passed over. Had it registered its name, the object would
    // have come out as "Box <1>".
    Add(kLwItemObject, "Box");
    Add(kLwItemLight, "Box");
    ASSERT_EQ(Walk(kModels), 1);
    EXPECT_EQ(ChildNames(mExporter->GetRootNode()), (std::vector<std::string>{"Model::Box"}));
}

TEST_F(LwSceneExporterTest, AnItemNamedLikeTheRootIsNumbered)
{
    // The root has already taken the name, so the first light is number 2. Unlike a first item,
    // the root is not renamed to <1>: it keeps its plain name.
    Add(kLwItemLight, "Mox_Root");
    Add(kLwItemLight, "Mox_Root");
    ASSERT_EQ(Walk(kLights), 1);
    EXPECT_EQ(mExporter->GetRootNode()->GetName(), "Model::Mox_Root");
    EXPECT_EQ(ChildNames(mExporter->GetRootNode()),
              (std::vector<std::string>{"Model::Mox_Root <2>", "Model::Mox_Root <3>"}));
}

TEST_F(LwSceneExporterTest, NamesWithAColonBecomeBrackets)
{
    // The part after the colon moves into brackets behind a space, so "rig:key" becomes "rig
    // [key]".
    Add(kLwItemLight, "rig:key");
    ASSERT_EQ(Walk(kLights), 1);
    EXPECT_EQ(ChildNames(mExporter->GetRootNode()), (std::vector<std::string>{"Model::rig [key]"}));
}

// A host whose item lists run in circles: every item is its own first
// child, or the last object is its own next one. Each circle gives out after
// a bound, so that a walk that does not notice it ends as well.
enum class Circle { eOwnChild, eOwnNext };
// Has to be set before Init, because LookupCircularItems reads it when the item service is
// fetched. These are globals because the host's function tables hold plain function pointers,
// which cannot carry any state.
Circle gCircle = Circle::eOwnChild;
int gCircleTurns = 0;
// An untouched copy of the host's functions, kept so that OwnNext can still ask for the real next
// item.
LwItemInfoFuncs gHostItems;
LwItemInfoFuncs gCircularItems;
LwGlobalFunc gCircleLookup = nullptr;

// The first 99 calls give the item back as its own child, and the 100th ends the list.
LwItemId OwnFirstChild(LwItemId item) { return ++gCircleTurns < 100 ? item : kLwNoItem; }
LwItemId OwnNext(LwItemId item)
{
    // A real successor is passed on unchanged. Only at the end of a list is the last item given
    // again, and that at most 99 times before the list ends.
    const LwItemId next = gHostItems.next(item);
    return next != kLwNoItem || ++gCircleTurns >= 100 ? next : item;
}

void* LookupCircularItems(const char* name, int useMode)
{
    // Other services pass straight through to the host. Only the item service is swapped, for a
    // global copy whose address stays valid as long as an exporter may use it.
    void* record = gCircleLookup(name, useMode);
    if (record && std::string(name) == kLwItemInfoService) {
        gHostItems = *static_cast<LwItemInfoFuncs*>(record);
        // Starts from the host's full table, so that exactly one function differs from normal
        // behaviour.
        gCircularItems = gHostItems;
        if (gCircle == Circle::eOwnChild)
            gCircularItems.firstChild = OwnFirstChild;
        else
            gCircularItems.next = OwnNext;
        return &gCircularItems;
    }
    return record;
}

TEST_F(LwSceneExporterTest, AnItemTheHostGivesTwiceFailsTheWalk)
{
    const LwItemId group = Add(kLwItemObject, "Group");
    Add(kLwItemObject, "Child", group);
    for (Circle circle : {Circle::eOwnChild, Circle::eOwnNext}) {
        gCircle = circle;
        // The count is shared by both circles, so without this reset the second would start with
        // part of its turns used up.
        gCircleTurns = 0;
        gCircleLookup = mHost.Global();
        LwSceneExporter exporter;
        ASSERT_TRUE(exporter.Init(LookupCircularItems, mHost.Local()));
        exporter.SetFlags(kModels);
        EXPECT_EQ(exporter.ExportItems(), 0) << int(circle);
        // The item named is the first one met again. With eOwnChild, Group's first child is Group
        // itself. With eOwnNext, the walk goes down from Group to Child before looking for Group's
        // successor, and Child's next is Child.
        const char* name = circle == Circle::eOwnChild ? "Group" : "Child";
        EXPECT_EQ(std::string(exporter.GetError().GetLastErrorString()),
                  std::string("The host gives the item \"") + name + "\" twice in its item lists.");
    }
}

// --- lights, cameras and bones ----------------------------------------------------------

TEST_F(LwSceneExporterTest, LightTypesMapAndAnUnknownOneWarnsAndIsAPoint)
{
    struct Case {
        const char* name;
        int hostType;
        int type;
    };
    // Host types 0 to 2 have a counterpart. Types 3 and 4 do not and fall back to a point light,
    // which accounts for the two warnings expected below.
    const Case cases[] = {
        {"Distant", 0, eMoxLightInfinite}, {"Point", 1, eMoxLightPoint}, {"Spot", 2, eMoxLightSpot},
        {"Area", 3, eMoxLightPoint},       {"Linear", 4, eMoxLightPoint},
    };
    for (const Case& c : cases)
        Values(Add(kLwItemLight, c.name)).lightType = c.hostType;
    // Three different values, so that swapped colour channels would show.
    Scene().ambient[0] = 0.25;
    Scene().ambient[1] = 0.5;
    Scene().ambient[2] = 0.75;

    ASSERT_EQ(Walk(kLights), 1);
    for (const Case& c : cases) {
        YMoxNode* node = Node(c.name);
        ASSERT_NE(node, nullptr) << c.name;
        ASSERT_NE(node->GetLight(), nullptr) << c.name;
        EXPECT_EQ(static_cast<YMoxLight*>(node->GetLight())->GetLightType(), c.type) << c.name;
        EXPECT_EQ(static_cast<LwNode*>(node)->GetItemKind(), 1);
    }
    const std::vector<LwStandinLogEntry> warnings = mHost.LogOf(LwStandinEvent::Warning);
    ASSERT_EQ(warnings.size(), 2u) << "once per unsupported light";
    // Area was added before Linear, so its warning is the first in the log. The text carries the
    // light's name, which here happens to read like a type.
    EXPECT_EQ(warnings[0].title, kTitle);
    EXPECT_EQ(warnings[0].text,
              "Light Area type is not supported in MOX.  It will be replaced by a point light instead.");
    const YMoxColor ambient = mExporter->GetScene()->GetGlobalLightSettings()->GetAmbientColor();
    EXPECT_EQ(ambient.red, 0.25);
    EXPECT_EQ(ambient.green, 0.5);
    EXPECT_EQ(ambient.blue, 0.75);
    EXPECT_EQ(ambient.alpha, 1.0);
}

TEST_F(LwSceneExporterTest, ACamerasFieldOfViewIsTwiceTheArcTangentOfItsInverseZoom)
{
    struct Case {
        const char* name;
        double zoom;
        double aspect;
        double fieldOfView;
        double pixelRatio;
    };
    // The angle is 2 * atan(1 / zoom): zoom 1 gives 90 degrees, 3.2 about 34.7, 0.5 about 126.9
    // and 2 about 53.1. The pixel ratio is held between 0.05 and 20, so 0.9 passes unchanged while
    // 100 becomes 20 and 0.001 becomes 0.05.
    const Case cases[] = {
        {"One", 1.0, 1.0, 90.0, 1.0},
        {"Tele", 3.2, 0.9, 2.0 * std::atan(1.0 / 3.2) * kDegrees, 0.9},
        {"Wide", 0.5, 100.0, 2.0 * std::atan(2.0) * kDegrees, 20.0},
        {"Thin", 2.0, 0.001, 2.0 * std::atan(0.5) * kDegrees, 0.05},
    };
    for (const Case& c : cases) {
        LwStandinItemValues& values = Values(Add(kLwItemCamera, c.name));
        values.zoomFactor = c.zoom;
        values.pixelAspect = c.aspect;
    }
    ASSERT_EQ(Walk(kCameras), 1);
    for (const Case& c : cases) {
        YMoxNode* node = Node(c.name);
        ASSERT_NE(node, nullptr) << c.name;
        const auto* camera = static_cast<YMoxCamera*>(node->GetCamera());
        ASSERT_NE(camera, nullptr) << c.name;
        EXPECT_NEAR(camera->GetFieldOfViewChannel(), c.fieldOfView, 1e-5) << c.name;
        EXPECT_NEAR(camera->GetPixelRatio(), c.pixelRatio, 1e-12) << c.name;
        EXPECT_GT(camera->GetFocalLength(), 0.0) << c.name;
        EXPECT_EQ(static_cast<LwNode*>(node)->GetItemKind(), 2);
        int inherit = -1;
        EXPECT_EQ(node->GetInheritType(inherit), 1) << "RrSs";
    }
}

TEST_F(LwSceneExporterTest, ABoneGetsALimbAndItsRestValuesInTheLibrarysUnits)
{
    const LwItemId object = Add(kLwItemObject, "Body");
    // Lower hangs from Upper and not from the object, so the test also covers a bone whose parent
    // is a bone.
    const LwItemId limited = Add(kLwItemBone, "Upper", object);
    const LwItemId free = Add(kLwItemBone, "Lower", limited);
    LwStandinItemValues& upper = Values(limited);
    // The 0x02 bit is the one that makes the inner and outer limits count. Lower is given 0x01
    // alone.
    upper.boneFlags = 0x01 | 0x02;
    upper.restPosition[0] = 1.0;
    upper.restPosition[1] = 2.0;
    upper.restPosition[2] = 3.0;
    upper.restRotation[0] = 0.1; // heading
    upper.restRotation[1] = 0.2; // pitch
    upper.restRotation[2] = 0.3; // bank
    upper.restLength = 0.5;
    upper.strength = 250.0;
    upper.falloff = 4;
    upper.innerLimit = 0.25;
    upper.outerLimit = 0.75;
    Values(free).boneFlags = 0x01;
    // Would come out as 900 if it were copied without regard to the flags.
    Values(free).innerLimit = 9.0;

    ASSERT_EQ(Walk(kModels), 1);
    LwNode* node = mExporter->FindBoneNode(limited);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetName(), "Model::Upper");
    EXPECT_EQ(node->GetParent(), Node("Body"));
    const auto* skeleton = static_cast<YMoxSkeleton*>(node->GetSkeleton());
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->GetSkeletonType(), 1);
    // Lengths are multiplied by 100 on the way over, so the rest length of 0.5 becomes 50.
    EXPECT_DOUBLE_EQ(skeleton->GetLimbLength(), 50.0);

    const LwBoneRecord* record = node->GetKindRecord();
    ASSERT_NE(record, nullptr);
    // The axes change places as well as scale: x is 100 * host z, y is -100 * host x and z is 100
    // * host y. The host's (1, 2, 3) therefore becomes (300, -100, 200).
    EXPECT_DOUBLE_EQ(record->restPosition[0], 300.0);
    EXPECT_DOUBLE_EQ(record->restPosition[1], -100.0);
    EXPECT_DOUBLE_EQ(record->restPosition[2], 200.0);
    // The angles are reordered to bank, pitch, heading, with bank and heading negated, and turned
    // into degrees: about -17.19, 11.46 and -5.73.
    EXPECT_DOUBLE_EQ(record->restRotation[0], -0.3 * kDegrees);
    EXPECT_DOUBLE_EQ(record->restRotation[1], 0.2 * kDegrees);
    EXPECT_DOUBLE_EQ(record->restRotation[2], -0.1 * kDegrees);
    // Strength is divided by 100, unlike the lengths, which are multiplied by it.
    EXPECT_DOUBLE_EQ(record->strength, 2.5);
    EXPECT_EQ(record->falloffType, 4);
    EXPECT_DOUBLE_EQ(record->restLength, 50.0);
    EXPECT_EQ(record->boneFlags, 0x03);
    EXPECT_DOUBLE_EQ(record->innerLimit, 25.0);
    EXPECT_DOUBLE_EQ(record->outerLimit, 75.0);

    LwNode* lower = mExporter->FindBoneNode(free);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->GetParent(), node);
    EXPECT_EQ(lower->GetKindRecord()->innerLimit, 0.0) << "limits only with the limited-range flag";
    // Bones and objects are looked up separately, so a bone's id must not be found among the
    // objects.
    EXPECT_EQ(mExporter->FindObjectNode(limited), nullptr);
}

// --- the object branch -------------------------------------------------------------------

TEST_F(LwSceneExporterTest, AnObjectWithoutMeshOrPolygonsIsANodeWithoutAttribute)
{
    // Null has no mesh at all. Empty has one with a point but no polygon, which is the case where
    // a record is fetched and then turns out to hold nothing to export.
    const LwItemId null = Add(kLwItemObject, "Null");
    const LwItemId empty = Add(kLwItemObject, "Empty");
    Values(empty).mesh = std::make_unique<LwStandinMesh>();
    Values(empty).mesh->points = {{0, 0, 0}};

    ASSERT_EQ(Walk(kModels), 1);
    for (const char* name : {"Null", "Empty"}) {
        YMoxNode* node = Node(name);
        ASSERT_NE(node, nullptr) << name;
        EXPECT_EQ(node->GetNodeAttribute(), nullptr) << name;
        EXPECT_EQ(static_cast<LwNode*>(node)->GetItemKind(), 0);
    }
    // Both have nodes in the scene, but an object without exported geometry is not registered for
    // lookup by id.
    EXPECT_EQ(mExporter->FindObjectNode(null), nullptr);
    EXPECT_EQ(mExporter->FindObjectNode(empty), nullptr);
    // The single record is the one for Empty. It has to be released even though no mesh comes of
    // it.
    EXPECT_EQ(Scene().meshInfosMade, 1);
    EXPECT_EQ(Scene().meshInfosReleased, 1);
}

// The mesh step's own result does not matter here: every record the host
// gave is released whatever it answered.
TEST_F(LwSceneExporterTest, EveryMeshInfoRecordIsReleased)
{
    const LwItemId plain = Add(kLwItemObject, "Plain");
    Values(plain).mesh = Quad();
    const LwItemId patched = Add(kLwItemObject, "Patched");
    Values(patched).mesh = Quad(true);
    Values(patched).frozenMesh = Quad();
    {
        LwSceneExporter& exporter = Ready(kModels);
        // Without interaction a patched mesh is frozen unasked, so Patched takes two records and
        // Plain one, which makes the three counted below.
        exporter.SetInteractive(false);
        for (LwItemId item : {plain, patched})
            static_cast<void>(exporter.ExportItem(item, exporter.GetRootNode()));
    }
    EXPECT_EQ(Scene().meshInfosMade, 3) << "the cage's record and the frozen mesh's";
    EXPECT_EQ(Scene().meshInfosReleased, Scene().meshInfosMade);
}

TEST_F(LwSceneExporterTest, SubdivisionPatchesAskWhetherToFreeze)
{
    struct Case {
        const char* what;
        bool interactive;
        int answer;
        int questions;
        int records; // the cage's, and the frozen mesh's when frozen
    };
    // A yes freezes the mesh and takes a second record, and a no stays with the cage's. The silent
    // case freezes although its answer is set to 0, which shows that the answer is not consulted
    // when nobody is asked.
    const Case cases[] = {
        {"yes", true, 1, 1, 2},
        {"no", true, 0, 1, 1},
        {"silent", false, 0, 0, 2},
    };
    for (const Case& c : cases) {
        // A host of its own for each case, so the record counts and the question log start from
        // nothing.
        LwStandinHost host;
        const LwItemId object = host.Items().Add(kLwItemObject, "Sub");
        host.Items().Values(object).mesh = Quad(true);
        host.Items().Values(object).frozenMesh = Quad();
        host.SetDefaultAnswer(c.answer);
        LwSceneExporter exporter;
        ASSERT_TRUE(exporter.Init(host.Global(), host.Local()));
        exporter.SetFlags(kModels);
        exporter.SetInteractive(c.interactive);
        static_cast<void>(exporter.ExportItem(object, exporter.GetRootNode()));
        const std::vector<LwStandinLogEntry> questions = host.LogOf(LwStandinEvent::YesNo);
        ASSERT_EQ(int(questions.size()), c.questions) << c.what;
        if (!questions.empty()) {
            EXPECT_EQ(questions[0].title, kTitle);
            EXPECT_EQ(questions[0].text, "Object contains subdivions which are not supported in MOX.\n"
                                         "Would you like to freeze the mesh?");
            EXPECT_EQ(questions[0].second, "Click Yes to freeze or No to export subpatch cage.");
        }
        EXPECT_EQ(host.Items().Scene().meshInfosMade, c.records) << c.what;
        EXPECT_EQ(host.Items().Scene().meshInfosReleased, c.records) << c.what;
    }
}

TEST_F(LwSceneExporterTest, AMeshWithoutPatchesAsksNothing)
{
    const LwItemId object = Add(kLwItemObject, "Plain");
    Values(object).mesh = Quad();
    // The frozen mesh is a patch on purpose: it must not matter, because the choice rests on the
    // object's own mesh. The count of one record shows that the frozen one is not even fetched.
    Values(object).frozenMesh = Quad(true);
    LwSceneExporter& exporter = Ready(kModels);
    static_cast<void>(exporter.ExportItem(object, exporter.GetRootNode()));
    EXPECT_EQ(Questions(), 0);
    EXPECT_EQ(Scene().meshInfosMade, 1);
}

// A host whose object service has no frozen mesh to give.
LwObjectInfoFuncs gNoFrozenMesh;
// The host's own lookup, used by both replacement lookups below. A test has to set it before
// calling Init, which is when the lookup runs.
LwGlobalFunc gHostLookup = nullptr;
LwMeshInfo* (*gHostMeshInfo)(LwItemId, int) = nullptr;

// A request for the frozen mesh is answered with null before it reaches the host, so it does not
// show in the host's count of records made.
LwMeshInfo* CageOnly(LwItemId object, int frozen) { return frozen ? nullptr : gHostMeshInfo(object, 0); }

void* LookupWithoutFrozenMeshes(const char* name, int useMode)
{
    void* record = gHostLookup(name, useMode);
    if (record && std::string(name) == kLwObjectInfoService) {
        gNoFrozenMesh = *static_cast<LwObjectInfoFuncs*>(record);
        // The host's function has to be saved before the table entry is replaced, otherwise
        // CageOnly would end up calling itself.
        gHostMeshInfo = gNoFrozenMesh.meshInfo;
        gNoFrozenMesh.meshInfo = CageOnly;
        return &gNoFrozenMesh;
    }
    return record;
}

TEST_F(LwSceneExporterTest, WithoutAFrozenMeshTheCageIsExported)
{
    const LwItemId object = Add(kLwItemObject, "Sub");
    Values(object).mesh = Quad(true);
    gHostLookup = mHost.Global();
    LwSceneExporter exporter;
    ASSERT_TRUE(exporter.Init(LookupWithoutFrozenMeshes, mHost.Local()));
    exporter.SetFlags(kModels);
    // Makes the exporter choose freezing without a question. It asks for the frozen mesh, gets
    // null and goes on with the cage's record, which is still released once.
    exporter.SetInteractive(false);
    static_cast<void>(exporter.ExportItem(object, exporter.GetRootNode()));
    EXPECT_EQ(Scene().meshInfosMade, 1);
    EXPECT_EQ(Scene().meshInfosReleased, 1);
}

// A host whose mesh-info records have no release function.
LwObjectInfoFuncs gNoRelease;
LwMeshInfo* (*gReleasingMeshInfo)(LwItemId, int) = nullptr;

LwMeshInfo* WithoutRelease(LwItemId object, int frozen)
{
    // The host makes and counts the record as usual. Only its release function is taken away, and
    // a null record is passed on as it is.
    LwMeshInfo* record = gReleasingMeshInfo(object, frozen);
    if (record)
        record->destroy = nullptr;
    return record;
}

void* LookupWithoutRelease(const char* name, int useMode)
{
    void* record = gHostLookup(name, useMode);
    if (record && std::string(name) == kLwObjectInfoService) {
        gNoRelease = *static_cast<LwObjectInfoFuncs*>(record);
        gReleasingMeshInfo = gNoRelease.meshInfo;
        gNoRelease.meshInfo = WithoutRelease;
        return &gNoRelease;
    }
    return record;
}

// The host keeps the records it cannot be handed back.
TEST_F(LwSceneExporterTest, RecordsWithoutAReleaseAreLeftToTheHost)
{
    const LwItemId object = Add(kLwItemObject, "Empty");
    Values(object).mesh = std::make_unique<LwStandinMesh>();
    gHostLookup = mHost.Global();
    {
        // The exporter lives in an inner block so that it is gone before the counts are read. A
        // release attempted in its destructor would be seen too.
        LwSceneExporter exporter;
        ASSERT_TRUE(exporter.Init(LookupWithoutRelease, mHost.Local()));
        exporter.SetFlags(kModels);
        // A record that cannot be released is no reason for the walk to fail.
        EXPECT_EQ(exporter.ExportItems(), 1);
    }
    EXPECT_EQ(Scene().meshInfosMade, 1);
    EXPECT_EQ(Scene().meshInfosReleased, 0);
}

TEST_F(LwSceneExporterTest, NoPolygonIsAPatchOutsideAnObject)
{
    Values(Add(kLwItemObject, "Sub")).mesh = Quad(true);
    // The scene holds a patched object, but no item has been walked, so the exporter is not
    // working on any object and the answer is false.
    EXPECT_FALSE(Ready(kModels).IsSubpatch(nullptr));
}

// --- the written file ------------------------------------------------------------------

struct ReadScene {
    // Must stay ahead of scene: members are initialised in the order they are declared, and scene
    // is created through this manager.
    std::unique_ptr<LwObjectManager> manager{LwObjectManager::Create()};
    YMoxScene* scene = manager->CreateScene();
};

TEST_F(LwSceneExporterTest, WritesLightsAndCamerasUnderTheRoot)
{
    // Spot sits below the camera and Fill at the top level, so the file has to keep both the
    // nesting and more than one top-level node.
    const LwItemId camera = Add(kLwItemCamera, "Cam");
    Values(camera).zoomFactor = 1.0;
    Values(Add(kLwItemLight, "Spot", camera)).lightType = 2;
    Add(kLwItemLight, "Fill");
    const std::string file = mDir.File("scene.mox");
    ASSERT_EQ(Ready(kLights | kCameras).Export(kLights | kCameras, file.c_str(), "Take 1"), 1)
        << mExporter->GetError().GetLastErrorString();

    ReadScene read;
    ASSERT_EQ(moxtest::ImportScene(*read.manager, *read.scene, file), "");
    YMoxNode* root = read.scene->GetRootNode()->FindChild("Mox_Root", false);
    ASSERT_NE(root, nullptr) << "two top-level nodes keep the root";
    YVector4 rotation;
    root->GetLclRotation(rotation);
    EXPECT_EQ(rotation.x, -90.0);
    EXPECT_EQ(rotation.y, 90.0);
    EXPECT_EQ(rotation.z, 0.0);
    // Lights are walked before cameras, so Fill comes first although Cam was added earlier.
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Model::Fill", "Model::Cam"}));
    YMoxNode* cam = root->FindChild("Cam", false);
    ASSERT_NE(cam->GetCamera(), nullptr);
    EXPECT_NEAR(static_cast<YMoxCamera*>(cam->GetCamera())->GetFieldOfViewChannel(), 90.0, 1e-6);
    ASSERT_EQ(ChildNames(cam), (std::vector<std::string>{"Model::Spot"}));
    ASSERT_NE(cam->GetChild(0)->GetLight(), nullptr);
    EXPECT_EQ(static_cast<YMoxLight*>(cam->GetChild(0)->GetLight())->GetLightType(), eMoxLightSpot);
}

TEST_F(LwSceneExporterTest, ASingleLightIsWrittenWithoutTheRoot)
{
    // With one top-level node the exporter's own root is left out, so Lamp is found directly under
    // the root of the scene read back.
    Add(kLwItemLight, "Lamp");
    const std::string file = mDir.File("lamp.mox");
    ASSERT_EQ(Ready(kLights).Export(kLights, file.c_str(), "T"), 1);
    ReadScene read;
    ASSERT_EQ(moxtest::ImportScene(*read.manager, *read.scene, file), "");
    EXPECT_EQ(ChildNames(read.scene->GetRootNode()), (std::vector<std::string>{"Model::Lamp"}));
}

// A failed export leaves the file an earlier export wrote as it was.
TEST_F(LwSceneExporterTest, AFailedExportKeepsTheEarlierFile)
{
    Add(kLwItemLight, "Lamp");
    const std::string file = mDir.File("kept.mox");
    ASSERT_EQ(Ready(kLights).Export(kLights, file.c_str(), "T"), 1);
    const int64_t size = GetFileSizeBytes(file.c_str());
    ASSERT_GT(size, 0);
    // Without this second light a rewritten file could have the same size as the first, and the
    // comparison at the end would prove nothing.
    Add(kLwItemLight, "Second");
    // The flags passed to Export decide, not those given to Ready: lights were set there, but
    // materials alone leave nothing selected.
    EXPECT_EQ(Ready(kLights).Export(kMaterials, file.c_str(), "T"), 0);
    EXPECT_STREQ(mExporter->GetError().GetLastErrorString(), "Nothing is selected for export.");
    EXPECT_EQ(GetFileSizeBytes(file.c_str()), size);
}

TEST_F(LwSceneExporterTest, AFileThatCannotBeWrittenFailsWithTheWritersReason)
{
    Add(kLwItemLight, "Lamp");
    // The folders do not exist, so the file cannot be created. This shows up as 0, as the name
    // itself is acceptable, and the wording of the reason is left open.
    const std::string file = mDir.File("missing/folder/lamp.mox");
    EXPECT_EQ(Ready(kLights).Export(kLights, file.c_str(), "T"), 0);
    EXPECT_STRNE(mExporter->GetError().GetLastErrorString(), "");
    EXPECT_FALSE(FileExists(file.c_str()));
}

} // namespace
