// The native reader's model steps: nodes of every attribute kind written by
// the version-6000 writer (binary, ASCII and enciphered) and each model
// block read back through ReadModel into a node of a second manager, then
// compared with the node written; generic nodes the same way; and a table
// of hostile model blocks written by hand, each read to its sound outcome.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPatch.h"
#include "object/YMoxUserProperty.h"
#include "object/YProperty.h"
#include "scene/YMoxGenericNode.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxCameraSwitcher.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeLimitsAccessor.h"
#include "scene/node/YMoxNodeProperties.h"
#include "support/NativeReaderFixture.h"
#include "support/TempDir.h"

// The model steps of the reader, reached over a file the test opened.
class YMoxReaderMoxTestAccess {
public:
    // Points the reader at a store and options that the caller keeps owning, so a test can run one
    // reading step without Open. Both must outlive each later ReadModel or ReadGenericNode call; a
    // store that is replaced needs a new call here.
    static void Use(YMoxReaderMox& reader, YMoxObjectStore* file, YStreamOptionsMox* options)
    {
        reader.mFile = file;
        reader.mOptions = options;
    }
    // The caller must already have entered the model's block: ReadModel reads fields from wherever
    // the store stands.
    static bool ReadModel(YMoxReaderMox& reader, YMoxNode& node) { return reader.ReadModel(node); }
    static bool ReadGenericNode(YMoxReaderMox& reader, YMoxGenericNode& node) { return reader.ReadGenericNode(node); }
    // Gives the reader's own map, not a copy. A look-at name read from a model waits there, paired
    // with the node that asked for it, as the cases below check.
    static YNameMap& LookAtTargets(YMoxReaderMox& reader) { return reader.mLookAtTargets; }
    static YNameMap& UpVectorTargets(YMoxReaderMox& reader) { return reader.mUpVectorTargets; }
};

namespace {

using Access = YMoxReaderMoxTestAccess;

// The text of every property of the node's property list (the node's set,
// then its attribute's), by name.
std::map<std::string, std::string> PropertyTexts(YMoxNode& node)
{
    std::vector<YProperty*> properties;
    node.GetAnimatableProperties(properties);
    std::map<std::string, std::string> texts;
    // Null entries are passed over. Texts are keyed by name, so of two properties with one name
    // the later text stays, and the size of the map counts distinct names, not properties.
    for (YProperty* property : properties)
        if (property)
            texts[property->GetName()] = property->ToString().Buffer();
    return texts;
}

// std::to_string writes six decimals, so 0.1 and the nearest float to it both give "0.100000".
// Comparing texts thus forgives rounding far below a millionth, and a failure prints all three
// parts at once.
std::string Text(const YMoxColor& c)
{
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// Only x, y and z are compared. The fourth part is left out, so a vector written with another w
// still counts as equal.
std::string Text(const YVector4& v)
{
    return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
}

// What a model read back must share with the node written: the node's
// display flags, the attribute's kind and the values each kind's body and
// properties carry, and every property's value.
void ExpectSameModel(YMoxNode& written, YMoxNode& read)
{
    // An ASSERT below leaves this helper only, not the test that called it: the caller goes on
    // with its next node after the failure is recorded.
    EXPECT_EQ(read.GetName(), written.GetName());
    EXPECT_EQ(read.GetVisibility(), written.GetVisibility());
    // Only modes 1 to 5 are expected to survive the file. A node written with 2 must read 2, while
    // one outside that range must read 0.
    EXPECT_EQ(read.GetShadingMode(), written.GetShadingMode() >= 1 && written.GetShadingMode() <= 5
                                         ? written.GetShadingMode()
                                         : 0);
    EXPECT_EQ(read.GetCullingMode(), written.GetCullingMode());
    EXPECT_EQ(read.GetMultiLayer(), written.GetMultiLayer());
    EXPECT_EQ(read.GetMultiTake(), written.GetMultiTake());
    YMoxNodeAttribute* w = written.GetNodeAttribute();
    YMoxNodeAttribute* r = read.GetNodeAttribute();
    // A node without attribute is written as a null, and read as one.
    ASSERT_NE(r, nullptr);
    // With no attribute written there is nothing to compare but the kind. The casts of w further
    // down then give null, so every block for a special kind is skipped.
    if (!w) {
        EXPECT_EQ(r->GetAttributeType(), eMoxAttributeNull);
    } else {
        EXPECT_EQ(r->GetAttributeType(), w->GetAttributeType());
        EXPECT_EQ(r->GetTypeName(), w->GetTypeName());
        EXPECT_EQ(r->GetNode(), &read);
    }
    // The cast picks the block by the real class of the written attribute; the read one is cast
    // separately, so a wrong class on reading fails here instead of being skipped.
    if (auto* wm = dynamic_cast<YMoxMarker*>(w)) {
        auto* rm = dynamic_cast<YMoxMarker*>(r);
        ASSERT_NE(rm, nullptr);
        EXPECT_EQ(rm->GetMarkerType(), wm->GetMarkerType());
        EXPECT_EQ(rm->GetLook(), wm->GetLook());
        EXPECT_EQ(rm->GetSize(), wm->GetSize());
        EXPECT_EQ(Text(rm->GetColor()), Text(wm->GetColor()));
        EXPECT_EQ(rm->GetShowLabel(), wm->GetShowLabel());
        EXPECT_EQ(Text(rm->GetIKPivot()), Text(wm->GetIKPivot()));
    }
    if (auto* ws = dynamic_cast<YMoxSkeleton*>(w)) {
        auto* rs = dynamic_cast<YMoxSkeleton*>(r);
        ASSERT_NE(rs, nullptr);
        EXPECT_EQ(rs->GetSkeletonType(), ws->GetSkeletonType());
        EXPECT_EQ(rs->GetSize(), ws->GetSize());
        EXPECT_EQ(rs->GetLimbLength(), ws->GetLimbLength());
        EXPECT_EQ(Text(rs->GetColor()), Text(ws->GetColor()));
    }
    if (auto* wn = dynamic_cast<YMoxNull*>(w)) {
        EXPECT_EQ(dynamic_cast<YMoxNull*>(r)->GetSize(), wn->GetSize());
    }
    if (auto* wl = dynamic_cast<YMoxLight*>(w)) {
        auto* rl = dynamic_cast<YMoxLight*>(r);
        ASSERT_NE(rl, nullptr);
        EXPECT_EQ(rl->GetLightType(), wl->GetLightType());
        EXPECT_EQ(rl->GetCastLight(), wl->GetCastLight());
        EXPECT_EQ(Text(rl->GetDefaultColor()), Text(wl->GetDefaultColor()));
        EXPECT_EQ(rl->GetDefaultIntensity(), wl->GetDefaultIntensity());
        EXPECT_EQ(rl->GetDefaultConeAngle(), wl->GetDefaultConeAngle());
    }
    if (auto* wc = dynamic_cast<YMoxCamera*>(w)) {
        auto* rc = dynamic_cast<YMoxCamera*>(r);
        ASSERT_NE(rc, nullptr);
        EXPECT_EQ(Text(rc->GetPosition()), Text(wc->GetPosition()));
        EXPECT_EQ(Text(rc->GetUpVector()), Text(wc->GetUpVector()));
        EXPECT_EQ(Text(rc->GetInterestPosition()), Text(wc->GetInterestPosition()));
        EXPECT_EQ(rc->GetShowInfoOnMoving(), wc->GetShowInfoOnMoving());
        EXPECT_EQ(rc->GetShowAudio(), wc->GetShowAudio());
        EXPECT_EQ(Text(rc->GetAudioColor()), Text(wc->GetAudioColor()));
        EXPECT_EQ(rc->GetFocalLength(), wc->GetFocalLength());
    }
    const std::map<std::string, std::string> readTexts = PropertyTexts(read);
    for (const auto& [name, text] : PropertyTexts(written)) {
        // This direction finds properties lost on reading. Extra ones do not show here, which is
        // why the sizes are compared afterwards.
        auto found = readTexts.find(name);
        ASSERT_NE(found, readTexts.end()) << name;
        EXPECT_EQ(found->second, text) << name;
    }
    // The null a node without attribute becomes brings its own.
    if (w) {
        // Every written name was found above, so equal sizes mean that the read node has no
        // further names either.
        EXPECT_EQ(readTexts.size(), PropertyTexts(written).size());
    }
}

// Keeps one reader and one open store between calls, so that a test can go on reading the same
// file after ReadModels has returned, as the generic node test does.
class YMoxReaderMoxModelsTest : public moxtest::NativeReaderFixture {
public:
    // Opens the file and enters "Objects"; null when either fails.
    YMoxObjectStore* OpenObjects(const std::string& path)
    {
        // The member gives up the store of the previous file here. The reader still has the old
        // pointer until Access::Use is called again, so nothing may be read through it in between.
        store = YMoxObjectStore::Create();
        if (!store->ProjectOpen(path.c_str(), false, true, nullptr))
            return nullptr;
        // On success both levels stay entered, since ForEachObject counts and enters its instances
        // relative to the "Objects" block.
        if (!store->FieldReadBegin("Objects") || !store->FieldReadBlockBegin())
            return nullptr;
        // The pointer is only lent: the member goes on owning the store until the next OpenObjects
        // or the end of the test.
        return store.get();
    }

    // Each object of that kind in "Objects", entered, handed to read with
    // its name; the block is left afterwards.
    void ForEachObject(const char* kind, const std::function<void(const std::string&)>& read)
    {
        const int count = store->FieldReadGetInstanceCount(kind);
        for (int i = 0; i < count; ++i) {
            // A failed ASSERT returns from this method at once, without leaving the levels entered
            // so far. The remaining objects are then not visited.
            ASSERT_TRUE(store->FieldReadBeginInstance(kind, i));
            // The name is the field's value and stands before its block, so it has to be read
            // before the block is entered.
            const std::string name = store->FieldReadString();
            ASSERT_TRUE(store->FieldReadBlockBegin());
            read(name);
            // The block is left before the field, the reverse of entering them, so that the next
            // instance is again looked up directly in "Objects". The callback must leave the store
            // at the level where it got it.
            store->FieldReadBlockEnd();
            store->FieldReadEnd();
        }
    }

    // Every "Model" of the file read into nodes of the reading manager, by
    // name.
    std::map<std::string, YMoxNode*> ReadModels(const std::string& path)
    {
        std::map<std::string, YMoxNode*> nodes;
        // The failure is recorded and an empty map returned, as ASSERT cannot be used in a
        // function with a result. Callers notice because their lookups then find nothing.
        if (!OpenObjects(path)) {
            ADD_FAILURE() << "cannot open " << path;
            return nodes;
        }
        // Has to follow OpenObjects, which has just replaced the store the reader used for the
        // file before.
        Access::Use(reader, store.get(), options.get());
        ForEachObject("Model", [&](const std::string& name) {
            // The same manager serves every format of a test's loop, so the nodes of this round
            // are told apart by the returned map and not by a search by name in the manager.
            YMoxNode* node = readManager->CreateNode(name.c_str());
            EXPECT_TRUE(Access::ReadModel(reader, *node));
            // The key is the name as the file gives it, prefix included: the node added as "Plain"
            // is found under "Model::Plain". Two models of one name would leave only the later
            // node in the map.
            nodes[name] = node;
        });
        return nodes;
    }

    // This initialiser runs right after the base class is constructed and before SetUp, so
    // readManager must already exist by the end of the fixture's constructor.
    YMoxReaderMox reader{readManager.get(), nullptr};
    // Keeps the last opened file alive for the reader, which holds no more than a pointer to it.
    YMoxObjectStore::Ptr store;
};

// --- write, then read each model back ---------------------------------------------------------

TEST_F(YMoxReaderMoxModelsTest, EveryAttributeKindReadsBackAsWritten)
{
    std::vector<YMoxNode*> written;
    written.push_back(AddNode("Plain"));
    // These three values differ from what an empty model block reads as (visible, shading 0,
    // culling 0), so a display field that got lost would show.
    written.back()->SetVisibility(false);
    written.back()->SetShadingMode(2);
    written.back()->SetCullingMode(2);

    YMoxNull* null = manager->CreateNull();
    null->SetSize(42.0);
    written.push_back(AddNode("Null", null));
    written.back()->SetShadingMode(5);
    written.back()->SetCullingMode(1);

    const char* markerNames[] = {"Marker", "Optical", "IK", "FK"};
    // Each type gets its own size, 12.5, 13.5, 14.5 and 15.5, so that markers mixed up on reading
    // cannot pass as each other.
    for (int type = 0; type < 4; ++type) {
        YMoxMarker* marker = manager->CreateMarker();
        written.push_back(AddNode(markerNames[type], marker));
        marker->SetMarkerType(type);
        marker->SetLook(eMoxMarkerLookSphere);
        marker->SetSize(12.5 + type);
        marker->SetColor(YMoxColor(0.25, 0.5, 0.75));
        marker->SetShowLabel(true);
        marker->SetIKPivot(YVector4(1.0, 2.0, 3.0));
    }

    // The effector shares the root's type name, yet comes back an effector.
    const char* skeletonNames[] = {"Root", "Limb", "LimbNode", "Effector"};
    for (int type = 0; type < 4; ++type) {
        YMoxSkeleton* skeleton = manager->CreateSkeleton();
        skeleton->SetSkeletonType(type);
        skeleton->SetSize(7.0 + type);
        // The length is set on the limb alone and the colour on the limb and limb node. The
        // setters report whether they took the value, and a refusal would leave the comparison
        // checking defaults only.
        if (type == eMoxSkeletonLimb) {
            EXPECT_TRUE(skeleton->SetLimbLength(3.5));
        }
        if (type == eMoxSkeletonLimb || type == eMoxSkeletonLimbNode) {
            EXPECT_TRUE(skeleton->SetColor(YMoxColor(0.1, 0.2, 0.3)));
        }
        written.push_back(AddNode(skeletonNames[type], skeleton));
    }

    YMoxLight* light = manager->CreateLight();
    written.push_back(AddNode("Lamp", light));
    // The light's values are set after the node is added, the skeletons' before it: only the state
    // at the time of WriteScene matters to the file.
    light->SetLightType(2);
    light->SetCastLight(false);
    light->SetDefaultColor(YMoxColor(0.5, 0.25, 1.0));
    light->SetDefaultIntensity(75.0);
    light->SetDefaultConeAngle(30.0);

    YMoxCamera* camera = manager->CreateCamera();
    written.push_back(AddNode("Cam", camera));
    camera->SetUpVector(YVector4(0.0, 0.0, 1.0, 1.0));
    camera->SetInterestPosition(YVector4(4.0, 5.0, 6.0, 1.0));
    camera->SetShowInfoOnMoving(false);
    camera->SetShowAudio(true);
    camera->SetAudioColor(YMoxColor(0.5, 0.5, 0.0));
    camera->SetFocalLength(50.0);

    written.push_back(AddNode("Mesh", manager->CreateMesh()));
    // An optical attribute has no body; its type alone keeps it one.
    written.push_back(AddNode("Sensor", static_cast<YMoxNodeAttribute*>(manager->CreateOptical())));
    // Surfaces state their type only with points.
    auto* nurb = static_cast<YMoxNurb*>(manager->CreateNurb());
    ASSERT_TRUE(nurb->InitControlPoints(4, 0, 4, 0));
    // A nurb of no order is refused by the geometry reader: give it one.
    ASSERT_TRUE(nurb->SetOrder(4, 4));
    written.push_back(AddNode("Nurb", nurb));
    auto* patch = static_cast<YMoxPatch*>(manager->CreatePatch());
    ASSERT_TRUE(patch->InitControlPoints(4, 0, 4, 0));
    written.push_back(AddNode("Patch", patch));
    // This node is not added by the test: the scene brings it. It goes through the same comparison
    // as the others.
    written.push_back(scene->GetCameraSwitcherNode());
    scene->GetCameraSwitcher()->AddCameraName("Model::Cam");

    // The first entry is "Plain". Its three coordinates differ, so swapped axes would be seen when
    // they are read back below.
    written[0]->SetLclTranslation(YVector4(1.0, 2.0, 3.0));
    written[0]->SetMultiTake(false);
    // The scene is written afresh in each format from the same unchanged nodes, so every round is
    // compared with the same values.
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        std::map<std::string, YMoxNode*> read = ReadModels(WriteScene(format));
        for (YMoxNode* node : written) {
            SCOPED_TRACE(node->GetName().Buffer());
            auto found = read.find(node->GetName().Buffer());
            // Stops the whole test if a model is missing. The lookups of "Model::Plain" after this
            // loop rely on it, since operator[] would add a null node for an absent key.
            ASSERT_NE(found, read.end());
            ExpectSameModel(*node, *found->second);
        }
        YVector4 t;
        read["Model::Plain"]->GetLclTranslation(t);
        EXPECT_EQ(Text(t), Text(YVector4(1.0, 2.0, 3.0)));
        // The default take holds the values read.
        YFCurveNode* y = read["Model::Plain"]->GetDefaultTakeNode()->GetCurveNode()->Find("Transform/T/Y");
        ASSERT_NE(y, nullptr);
        // The curve gives a float, hence the float comparison; 2 is the Y of the translation (1,
        // 2, 3) set above.
        EXPECT_FLOAT_EQ(y->GetFCurve()->GetValue(), 2.0f);
        // The reader notes what it refuses, so an empty message means that none of the models just
        // read gave it cause for a note.
        EXPECT_EQ(moxtest::ReaderMessage(reader), "");
    }
}

// The same models through the whole read: each node is found among the
// models read, its attribute and properties as written, and the switcher
// model becomes the scene's switcher.
TEST_F(YMoxReaderMoxModelsTest, TheWholeReadRebuildsEachModel)
{
    std::vector<YMoxNode*> written;
    YMoxMarker* marker = manager->CreateMarker();
    written.push_back(AddNode("Marker", marker));
    marker->SetMarkerType(eMoxMarkerIKEffector);
    marker->SetSize(33.0);
    YMoxLight* light = manager->CreateLight();
    written.push_back(AddNode("Lamp", light));
    light->SetDefaultIntensity(60.0);
    YMoxSkeleton* limb = manager->CreateSkeleton();
    limb->SetSkeletonType(eMoxSkeletonLimb);
    EXPECT_TRUE(limb->SetLimbLength(2.0));
    written.push_back(AddNode("Limb", limb));
    written.push_back(AddNode("Cam", manager->CreateCamera()));
    // The last entry is the camera's node, so the shading mode and the rotation belong to "Cam"
    // and not to its attribute.
    written.back()->SetShadingMode(1);
    written.back()->SetLclRotation(YVector4(10.0, 20.0, 30.0));
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        const std::string path = WriteScene(format);
        // A reader of its own for each file, since here Open and Read do all the steps that the
        // fixture's reader is otherwise led through by hand.
        YMoxReaderMox whole(readManager.get(), nullptr);
        ASSERT_TRUE(whole.Open(path.c_str())) << whole.GetLastErrorString();
        YMoxScene* read = readManager->CreateScene();
        ASSERT_NE(read, nullptr);
        auto readOptions = YStreamOptionsMox::Create();
        ASSERT_TRUE(whole.Read(read, readOptions.get())) << whole.GetLastErrorString();
        for (YMoxNode* node : written) {
            SCOPED_TRACE(node->GetName().Buffer());
            // Asks this reader for its model. The manager is shared by all formats, so a search
            // there could meet a node of the same name from an earlier round.
            YMoxNode* back = whole.FindModel(node->GetName().Buffer());
            ASSERT_NE(back, nullptr);
            ExpectSameModel(*node, *back);
        }
        // The test adds no switcher: it comes from the written scene itself and must be attached
        // to the new scene by Read.
        ASSERT_NE(read->GetCameraSwitcher(), nullptr);
        EXPECT_TRUE(whole.Close());
    }
}

// A user property whose declared property stays when the user property is
// removed: the property keeps its value in the file and reads back.
TEST_F(YMoxReaderMoxModelsTest, ARemovedTransformUserPropertyStillTravels)
{
    YMoxNode* node = AddNode("Moved");
    node->RemoveUserProperty(node->FindUserProperty("Lcl Translation"));
    // The count covers the declared properties, not the user properties, and so stays at 54 though
    // one user property is gone.
    EXPECT_EQ(node->GetProperties()->GetPropertyCount(), 54);
    // Set after the removal, so the value can reach the file only through the declared property
    // that stayed behind.
    node->SetLclTranslation(YVector4(4.0, 5.0, 6.0));
    std::map<std::string, YMoxNode*> read = ReadModels(WriteScene(YMoxWriterMox6::eFormatBinary));
    // An absent model makes operator[] insert a null pointer, which this check catches before the
    // node is used.
    ASSERT_NE(read["Model::Moved"], nullptr);
    YVector4 t;
    read["Model::Moved"]->GetLclTranslation(t);
    EXPECT_EQ(Text(t), Text(YVector4(4.0, 5.0, 6.0)));
}

// The property block is read through every property of the set, which
// makes each one: once read, a node keeps none of them made, its values in
// the set all the same.
TEST_F(YMoxReaderMoxModelsTest, AReadNodeKeepsItsPlainPropertiesUnmade)
{
    YMoxNode* node = AddNode("Plain");
    node->GetNodeProperties()->SetRotationStiffness(YVector4(1.0, 2.0, 3.0));
    node->GetNodeProperties()->SetAxisLen(7.5);
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        std::map<std::string, YMoxNode*> read = ReadModels(WriteScene(format));
        YMoxNode* back = read["Model::Plain"];
        ASSERT_NE(back, nullptr);
        YMoxNodeProperties* set = back->GetNodeProperties();
        // Has to come before ExpectSameModel, which asks the node for its whole property list and
        // may thereby make properties that reading had left unmade.
        EXPECT_EQ(set->GetMadePropertyCount(), 0);
        // The values are asked of the set itself, not through property objects, which shows that
        // they live on without them.
        EXPECT_EQ(Text(set->GetRotationStiffness()), Text(YVector4(1.0, 2.0, 3.0)));
        EXPECT_EQ(set->GetAxisLen(), 7.5);
        ExpectSameModel(*node, *back);
    }
}

TEST_F(YMoxReaderMoxModelsTest, UserDefinedPropertiesBecomeUserProperties)
{
    YMoxNode* node = AddNode("Custom");
    YMoxUserProperty* weight = manager->CreateUserPropertyByName("Weight", "Real", "Weight");
    weight->ModifyFlag(YMoxUserProperty::kUserDefined | YMoxUserProperty::kAnimatable, true);
    node->AddUserProperty(weight);
    weight->SetDouble(0.75);
    // Taken after "Weight" was added, so the same count on the read node means that no user
    // property was lost and none was doubled.
    const int userCount = node->GetUserPropertyCount();

    YMoxGenericNode* generic = manager->CreateGenericNode("Settings");
    YMoxUserProperty* flag = manager->CreateUserPropertyByName("Flag", "Integer", "Flag");
    flag->ModifyFlag(YMoxUserProperty::kUserDefined, true);
    generic->AddUserProperty(flag);
    flag->SetInteger(7);
    // A generic node is made by the manager but has to join the scene before the scene is written.
    ASSERT_TRUE(scene->AddGenericNode(generic));

    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        std::map<std::string, YMoxNode*> read = ReadModels(WriteScene(format));
        YMoxNode* custom = read["Model::Custom"];
        ASSERT_NE(custom, nullptr);
        EXPECT_EQ(custom->GetUserPropertyCount(), userCount);
        YMoxUserProperty* back = custom->FindUserProperty("Weight");
        ASSERT_NE(back, nullptr);
        double value = 0.0;
        EXPECT_TRUE(back->GetDouble(value));
        EXPECT_EQ(value, 0.75);
        // The declared properties keep their user properties too.
        YMoxUserProperty* pivot = custom->FindUserProperty("RotationPivot");
        ASSERT_NE(pivot, nullptr);
        // Compares pointers: the user property must stand for the very property in the node's set,
        // not for a second one with equal content.
        EXPECT_EQ(pivot->GetProperty(), custom->GetProperties()->FindProperty("RotationPivot"));

        int generics = 0;
        // Goes on in the file that ReadModels left open inside "Objects", with the reader still
        // set to it.
        ForEachObject("GenericNode", [&](const std::string& name) {
            YMoxGenericNode* node = readManager->CreateGenericNode(name.c_str());
            EXPECT_TRUE(Access::ReadGenericNode(reader, *node));
            YMoxUserProperty* property = node->FindUserProperty("Flag");
            ASSERT_NE(property, nullptr);
            // An ASSERT in this lambda leaves only the lambda and skips the counter, so a missing
            // "Flag" also makes the count below fail.
            EXPECT_EQ(property->GetProperty()->GetInt(), 7);
            EXPECT_EQ(node->GetUserPropertyCount(), generic->GetUserPropertyCount());
            ++generics;
        });
        // Without this count the test would pass if the file held no generic node at all, for then
        // the checks in the lambda would never run.
        EXPECT_EQ(generics, 1);
    }
}

} // namespace

// --- hostile and odd model blocks ---------------------------------------------------------------

namespace {

using Fill = std::function<void(YMoxFieldFile&)>;

void Field(YMoxFieldFile& f, const char* name, const char* text)
{
    f.FieldWriteBegin(name);
    f.FieldWriteString(text);
    f.FieldWriteEnd();
}

// Writes all the numbers as values of one field, so {1.0, 2.0, 3.0} is a vector and {1.5} a single
// double.
void Field(YMoxFieldFile& f, const char* name, std::initializer_list<double> values)
{
    f.FieldWriteBegin(name);
    for (double v : values)
        f.FieldWriteDouble(v);
    f.FieldWriteEnd();
}

// Has a name of its own so that a case can ask for an int value: Field with {1} would turn the
// number into a double, and several cases depend on the kind of the value.
void IntField(YMoxFieldFile& f, const char* name, int value)
{
    f.FieldWriteBegin(name);
    f.FieldWriteInt(value);
    f.FieldWriteEnd();
}

// The value goes before the block, the order in which ForEachObject reads them back. A null value
// writes a field with nothing but its block, as "Limits" has. The callback gets the same file and
// must close whatever it opens.
void Block(YMoxFieldFile& f, const char* name, const char* value, const Fill& inside)
{
    f.FieldWriteBegin(name);
    if (value)
        f.FieldWriteString(value);
    f.FieldWriteBlockBegin();
    inside(f);
    f.FieldWriteBlockEnd();
    f.FieldWriteEnd();
}

// Null when the node has no attribute or one of another kind, so the cases assert on it before
// using the marker.
YMoxMarker* MarkerOf(YMoxNode& node) { return dynamic_cast<YMoxMarker*>(node.GetNodeAttribute()); }

// One row of the table: how to write the block, how to read it and what must come out. The writing
// half never sees the reader, and the checking half runs only after ReadModel has succeeded.
struct HostileCase {
    const char* what;
    // Chooses the layout set on the store after opening. The file is written the same way for
    // both.
    bool version5;
    Fill model; // the fields of the block of model "Model::A"
    std::function<void(YMoxNode&, YMoxReaderMox&)> check;
};

const HostileCase kHostileCases[] = {
    {"look-at and up-vector targets naming the node itself are refused", true,
     [](YMoxFieldFile& f) {
         // The node's own name is given once bare and once with its prefix; both spellings must be
         // known as the node itself.
         Field(f, "LookAtModel", "A");
         Field(f, "UpVectorModel", "Model::A");
     },
     [](YMoxNode&, YMoxReaderMox& r) {
         EXPECT_EQ(Access::LookAtTargets(r).GetCount(), 0);
         EXPECT_EQ(Access::UpVectorTargets(r).GetCount(), 0);
         // Both refusals end up in one message text, so each is searched for in it instead of
         // comparing the whole.
         const std::string message = moxtest::ReaderMessage(r);
         EXPECT_NE(message.find("Model::A: look-at target"), std::string::npos) << message;
         EXPECT_NE(message.find("Model::A: up-vector target"), std::string::npos) << message;
     }},
    {"targets naming other nodes wait for them", false,
     [](YMoxFieldFile& f) {
         Field(f, "LookAtModel", "B");
         Field(f, "UpVectorModel", "Model::C");
         Field(f, "PostTargetRotation", {1.0, 2.0, 3.0});
     },
     [](YMoxNode& n, YMoxReaderMox& r) {
         // The maps keep the names as the file spells them, "B" without a prefix and "Model::C"
         // with one. No such nodes exist here, so only the waiting entries can be checked.
         EXPECT_EQ(Access::LookAtTargets(r).Find("B"), &n);
         EXPECT_EQ(Access::UpVectorTargets(r).Find("Model::C"), &n);
         EXPECT_EQ(Text(n.GetPostTargetRotation()), Text(YVector4(1.0, 2.0, 3.0)));
         // No field was written for this rotation, so it must keep its default and not pick up the
         // numbers of its neighbour.
         EXPECT_EQ(Text(n.GetUpTargetRotation()), Text(YVector4()));
         EXPECT_EQ(moxtest::ReaderMessage(r), "");
     }},
    {"an empty target or one of another kind names nothing", true,
     [](YMoxFieldFile& f) {
         Field(f, "LookAtModel", "");
         // A double where a name is expected: it must count as no target, not as some text made
         // from the number.
         Field(f, "UpVectorModel", {1.5});
     },
     [](YMoxNode&, YMoxReaderMox& r) {
         EXPECT_EQ(Access::LookAtTargets(r).GetCount(), 0);
         EXPECT_EQ(Access::UpVectorTargets(r).GetCount(), 0);
     }},
    {"an unknown attribute type leaves the node without attribute, noted", true,
     [](YMoxFieldFile& f) { Field(f, "Type", "Blob"); },
     [](YMoxNode& n, YMoxReaderMox& r) {
         EXPECT_EQ(n.GetNodeAttribute(), nullptr);
         EXPECT_NE(moxtest::ReaderMessage(r).find("\"Blob\""), std::string::npos) << moxtest::ReaderMessage(r);
         // The lost attribute does not end the read: the node still has the user properties of its
         // declared set.
         EXPECT_EQ(n.GetUserPropertyCount(), 54);
     }},
    {"type texts compare exactly", false, [](YMoxFieldFile& f) { Field(f, "Type", "null"); },
     [](YMoxNode& n, YMoxReaderMox&) { EXPECT_EQ(n.GetNodeAttribute(), nullptr); }},
    {"a type of another kind is no type text", false, [](YMoxFieldFile& f) { IntField(f, "Type", 1); },
     [](YMoxNode& n, YMoxReaderMox&) { EXPECT_EQ(n.GetNodeAttribute(), nullptr); }},
    {"an empty block is a visible mesh with every default", false, [](YMoxFieldFile&) {},
     [](YMoxNode& n, YMoxReaderMox& r) {
         ASSERT_NE(n.GetNodeAttribute(), nullptr);
         // A missing "Type" gives a mesh, unlike an unknown one, which gives no attribute in the
         // case above.
         EXPECT_EQ(n.GetNodeAttribute()->GetAttributeType(), eMoxAttributeMesh);
         EXPECT_TRUE(n.GetVisibility());
         EXPECT_EQ(n.GetShadingMode(), 0);
         EXPECT_EQ(n.GetCullingMode(), 0);
         EXPECT_TRUE(n.GetMultiLayer());
         EXPECT_FALSE(n.GetMultiTake());
         EXPECT_EQ(n.GetChildNameCount(), 0);
         EXPECT_EQ(moxtest::ReaderMessage(r), "");
     }},
    {"display fields of other kinds read as their defaults", true,
     [](YMoxFieldFile& f) {
         IntField(f, "Hidden", 1);
         // This is a string, while the shading field holds a single character, as the next case
         // writes it. The wrong kind leaves the mode at 0.
         Field(f, "Shading", "W");
         IntField(f, "Culling", 2);
         Field(f, "MultiLayer", {0.0});
         Field(f, "Type", "Null");
     },
     [](YMoxNode& n, YMoxReaderMox&) {
         EXPECT_TRUE(n.GetVisibility());
         EXPECT_EQ(n.GetShadingMode(), 0);
         EXPECT_EQ(n.GetCullingMode(), 0);
         EXPECT_FALSE(n.GetMultiLayer()); // a double is read as its bits' first half, 0
     }},
    {"display texts: hidden in any case, shading letters exactly", false,
     [](YMoxFieldFile& f) {
         Field(f, "Hidden", "tRUE");
         // Written by hand because Field would store a string; 'T' stored as a character reads as
         // mode 4.
         f.FieldWriteBegin("Shading");
         f.FieldWriteChar('T');
         f.FieldWriteEnd();
         Field(f, "Culling", "CullingOnCCW");
         IntField(f, "MultiTake", 1);
     },
     [](YMoxNode& n, YMoxReaderMox&) {
         EXPECT_FALSE(n.GetVisibility());
         EXPECT_EQ(n.GetShadingMode(), 4);
         EXPECT_EQ(n.GetCullingMode(), 1);
         EXPECT_TRUE(n.GetMultiTake());
     }},
    {"child names end at the first value that is no name", true,
     [](YMoxFieldFile& f) {
         f.FieldWriteBegin("Children");
         f.FieldWriteString("B");
         f.FieldWriteString("C");
         // The int ends the list, so "D" is not taken though it is a proper name, and two children
         // remain.
         f.FieldWriteInt(4);
         f.FieldWriteString("D");
         f.FieldWriteEnd();
     },
     [](YMoxNode& n, YMoxReaderMox&) {
         ASSERT_EQ(n.GetChildNameCount(), 2);
         EXPECT_STREQ(n.GetChildName(0), "B");
         EXPECT_STREQ(n.GetChildName(1), "C");
     }},
    {"a limb node without properties takes its plain size in hundredths", true,
     [](YMoxFieldFile& f) {
         Field(f, "Type", "LimbNode");
         // The size is multiplied by 100 on reading: 0.5 becomes 50.
         Field(f, "Size", {0.5});
     },
     [](YMoxNode& n, YMoxReaderMox&) {
         auto* skeleton = dynamic_cast<YMoxSkeleton*>(n.GetNodeAttribute());
         ASSERT_NE(skeleton, nullptr);
         EXPECT_EQ(skeleton->GetSkeletonType(), eMoxSkeletonLimbNode);
         EXPECT_EQ(skeleton->GetSize(), 50.0);
     }},
    {"a marker whose properties have no block keeps its colour", true,
     [](YMoxFieldFile& f) {
         Field(f, "Type", "Marker");
         IntField(f, "Properties", 3);
     },
     [](YMoxNode& n, YMoxReaderMox&) {
         ASSERT_NE(MarkerOf(n), nullptr);
         // A newly made marker supplies the default colour, so the case does not have to repeat
         // its numbers.
         YMoxMarker fresh(nullptr);
         EXPECT_EQ(Text(MarkerOf(n)->GetColor()), Text(fresh.GetColor()));
     }},
    {"an old marker's colour comes from its channel; every channel is read after", true,
     [](YMoxFieldFile& f) {
         Field(f, "Type", "Marker");
         Block(f, "Channel", "Visibility", [](YMoxFieldFile& g) { Field(g, "Default", {0.5}); });
         Block(f, "Channel", "Color", [](YMoxFieldFile& g) {
             Block(g, "Channel", "X", [](YMoxFieldFile& h) { Field(h, "Default", {0.25}); });
             // "W" is no colour part and must be ignored. "X" gives red 0.25, "Z" gives blue 0.75,
             // and as no "Y" is written, green keeps its default.
             Block(g, "Channel", "W", [](YMoxFieldFile& h) { Field(h, "Default", {0.9}); });
             Block(g, "Channel", "Z", [](YMoxFieldFile& h) { Field(h, "Default", {0.75}); });
         });
     },
     [](YMoxNode& n, YMoxReaderMox&) {
         ASSERT_NE(MarkerOf(n), nullptr);
         YMoxMarker fresh(nullptr);
         EXPECT_EQ(Text(MarkerOf(n)->GetColor()), Text(YMoxColor(0.25, fresh.GetColor().green, 0.75)));
         // "Visibility" stands before "Color" in the file, so finding its 0.5 shows that fetching
         // the colour first did not make the reader lose the channels ahead of it.
         YFCurveNode* visibility = n.GetDefaultTakeNode()->GetCurveNode()->Find("Visibility");
         ASSERT_NE(visibility, nullptr);
         EXPECT_FLOAT_EQ(visibility->GetFCurve()->GetValue(), 0.5f);
     }},
    {"an IK effector gets its reach values and animatable reach properties", true,
     [](YMoxFieldFile& f) {
         Field(f, "Type", "IKEffector");
         Field(f, "IKReachTranslation", {0.4});
         Field(f, "IKReachRotation", {0.6});
     },
     [](YMoxNode& n, YMoxReaderMox&) {
         YMoxMarker* marker = MarkerOf(n);
         ASSERT_NE(marker, nullptr);
         EXPECT_EQ(marker->GetMarkerType(), eMoxMarkerIKEffector);
         EXPECT_NEAR(marker->GetDefaultIKReachTranslation(), 0.4, 1e-6);
         EXPECT_NEAR(marker->GetDefaultIKReachRotation(), 0.6, 1e-6);
         for (const char* name : {"IK Reach Translation", "IK Reach Rotation"}) {
             YProperty* property = marker->GetProperties()->FindProperty(name);
             ASSERT_NE(property, nullptr) << name;
             EXPECT_TRUE(property->IsAnimatable()) << name;
             EXPECT_TRUE(property->IsAnimated()) << name;
         }
     }},
    {"version-5 user properties keep the names the file gives", true,
     [](YMoxFieldFile& f) {
         Field(f, "Type", "Null");
         Block(f, "UserProperty", nullptr, [](YMoxFieldFile& g) {
             Field(g, "Name", "Weight");
             Field(g, "Type", "Real");
             Field(g, "Value", {2.5});
             Field(g, "Max", {10.0});
         });
         Block(f, "UserProperty", nullptr, [](YMoxFieldFile& g) {
             Field(g, "Name", "Aim");
             Field(g, "Type", "Vector");
             Field(g, "Value", {1.0, 2.0, 3.0});
         });
         // A type in lower case and no value: the property is still made.
         Block(f, "UserProperty", nullptr, [](YMoxFieldFile& g) {
             Field(g, "Name", "Up");
             Field(g, "Type", "vector");
         });
         // Neither this block nor the next one has a name, and this one gives a single number for
         // a colour.
         Block(f, "UserProperty", nullptr, [](YMoxFieldFile& g) {
             Field(g, "Type", "Color");
             Field(g, "Value", {1.0});
         });
         Block(f, "UserProperty", nullptr, [](YMoxFieldFile& g) { Field(g, "Type", "Nonsense"); });
         // The int alone has no block to read, so of the six "UserProperty" fields only five make
         // a property, which gives the 54 + 5 checked below.
         IntField(f, "UserProperty", 9); // no block: nothing
     },
     [](YMoxNode& n, YMoxReaderMox&) {
         // A type no user property knows makes one without value.
         EXPECT_EQ(n.GetUserPropertyCount(), 54 + 5);
         EXPECT_NE(n.FindUserProperty("Up"), nullptr);
         EXPECT_EQ(n.FindUserProperty("Weight (Real)"), nullptr);
         YMoxUserProperty* weight = n.FindUserProperty("Weight");
         ASSERT_NE(weight, nullptr);
         double value = 0.0;
         EXPECT_TRUE(weight->GetDouble(value));
         EXPECT_EQ(value, 2.5);
         // The file states a maximum only: that is read as 10, while the minimum stays unbounded.
         EXPECT_EQ(weight->GetMaxLimit(), 10.0);
         EXPECT_TRUE(std::isinf(weight->GetMinLimit()));
         YMoxUserProperty* aim = n.FindUserProperty("Aim");
         ASSERT_NE(aim, nullptr);
         double x = 0, y = 0, z = 0;
         EXPECT_TRUE(aim->GetVector(x, y, z));
         EXPECT_EQ(y, 2.0);
         // Both blocks without a name give "UserProp"; the first is the colour.
         YMoxUserProperty* unnamed = n.FindUserProperty("UserProp");
         ASSERT_NE(unnamed, nullptr);
         EXPECT_STREQ(GetUserPropertyTypeName(unnamed->GetType()), "Color");
     }},
    {"limits without a block are passed over", true,
     [](YMoxFieldFile& f) {
         Field(f, "Type", "Null");
         IntField(f, "Limits", 1);
     },
     [](YMoxNode& n, YMoxReaderMox&) {
         YMoxNodeLimitsAccessor limits(&n.GetLimits());
         // Not enabled and automatic are the defaults of group 0; the next case writes the
         // opposite of both.
         EXPECT_FALSE(limits.GetEnable(0));
         EXPECT_TRUE(limits.GetAuto(0));
     }},
    {"limits with a block are read, absent values taking their defaults", true,
     [](YMoxFieldFile& f) {
         Field(f, "Type", "Null");
         Block(f, "Limits", nullptr, [](YMoxFieldFile& g) {
             IntField(g, "TAuto", 0);
             IntField(g, "TEnable", 1);
             Field(g, "TXMin", {-2.0});
             Field(g, "TYMax", {3.0});
         });
     },
     [](YMoxNode& n, YMoxReaderMox&) {
         YMoxNodeLimitsAccessor limits(&n.GetLimits());
         EXPECT_FALSE(limits.GetAuto(0));
         EXPECT_TRUE(limits.GetEnable(0));
         // "TXMin" reaches the x of the minimum and "TYMax" the y of the maximum, both in group 0.
         EXPECT_EQ(limits.GetMin(0).x, -2.0);
         EXPECT_EQ(limits.GetMax(0).y, 3.0);
         // No field was written for group 2, and its minimum defaults to 1, not 0.
         EXPECT_EQ(limits.GetMin(2).z, 1.0);
     }},
    {"a version-5 camera reads its old aspect and aperture forms", true,
     [](YMoxFieldFile& f) {
         Field(f, "Type", "Camera");
         IntField(f, "Version", 116);
         IntField(f, "AspectW", 640);
         IntField(f, "AspectH", 480);
         IntField(f, "AspectType", 2);
         Field(f, "ApertureFormat", "Imax");
         Field(f, "Aperture", {40.0});
     },
     [](YMoxNode& n, YMoxReaderMox&) {
         auto* camera = dynamic_cast<YMoxCamera*>(n.GetNodeAttribute());
         ASSERT_NE(camera, nullptr);
         // The sizes are written as ints and must still arrive as the doubles 640 and 480.
         EXPECT_EQ(camera->GetAspectWidth(), 640.0);
         EXPECT_EQ(camera->GetAspectHeight(), 480.0);
         // The format is given by its text, "Imax", and kept by the camera as the number 11.
         EXPECT_EQ(camera->GetApertureFormat(), 11);
         EXPECT_TRUE(camera->GetShowInfoOnMoving());
     }},
};

// GoogleTest finds this function through the type of its argument, so it must stay in the
// namespace of HostileCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.what; }

class YMoxReaderMoxHostileModelTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(YMoxReaderMoxHostileModelTest, ReadsToItsSoundOutcome)
{
    const HostileCase& c = GetParam();
    moxtest::TempDir dir;
    const std::string path = dir.File("model.mox");
    {
        // The inner scope ends the writing object before the same path is opened for reading.
        YMoxFieldFile file;
        ASSERT_TRUE(file.ProjectCreate(path.c_str(), true));
        Block(file, "Model", "Model::A", c.model);
        // An ID of -1 means no error. A block that was written wrongly would otherwise be blamed
        // on the reader.
        ASSERT_EQ(file.GetLastErrorID(), -1) << file.GetLastErrorString();
        ASSERT_TRUE(file.ProjectClose());
    }
    YMoxObjectStore::Ptr store = YMoxObjectStore::Create();
    ASSERT_TRUE(store->ProjectOpen(path.c_str(), false, true, nullptr));
    // The layout has to be set before the first field is read, for it decides how the model's
    // fields are understood.
    store->SetVersion5Layout(c.version5);
    ASSERT_TRUE(store->FieldReadBegin("Model"));
    ASSERT_TRUE(store->FieldReadBlockBegin());
    YMoxObjectManager manager;
    std::unique_ptr<YStreamOptionsMox> options = YStreamOptionsMox::Create();
    YMoxReaderMox reader(&manager, nullptr);
    Access::Use(reader, store.get(), options.get());
    // The node is named here and not from the file: the value "Model::A" of the field is never
    // read in this test, yet the self-target case needs the two names to agree.
    YMoxNode* node = manager.CreateNode("A");
    // Every row expects true: odd content in a block costs at most the value concerned, never the
    // whole model.
    ASSERT_TRUE(Access::ReadModel(reader, *node));
    store->FieldReadBlockEnd();
    store->FieldReadEnd();
    // An ASSERT inside the check leaves only that lambda, so the line after it still runs when a
    // case fails.
    c.check(*node, reader);
    // The store and options were only lent to the reader, so it lets go of them before the locals
    // are destroyed.
    Access::Use(reader, nullptr, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, YMoxReaderMoxHostileModelTest, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // index is used and not the text in what. A row put into the middle
                             // of the table renames all the cases after it.
                             return "Case" + std::to_string(info.index);
                         });

} // namespace
