// The upgrade path a user takes: a file of version 5800 read, written again
// at version 6000 and read back gives the scene read from the version-5800
// file, in binary and in ASCII. Each scene is written at version 5800
// through the exporter (formats 3 and 4), read through the importer into a
// manager of its own, then round-tripped at version 6000 in the same
// encoding (RoundTrip.h: written, read back, compared, written again and
// the files compared). The scene read from version 5800 must also be the
// scene written, apart from what the version-5 layout cannot hold, so that
// the upgrade carries the whole scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "animation/YFCurve.h"
#include "kernel/YTime.h"
#include "object/YMoxUserProperty.h"
#include "object/YProperty.h"
#include "samples/DemoScene.h"
#include "samples/SceneCompare.h"
#include "samples/Version5Losses.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneCameraSettings.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxCameraSwitcher.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeLimitsAccessor.h"
#include "support/RoundTrip.h"
#include "support/TempDir.h"

namespace {

using moxtest::Encoding;

// A version-5800 encoding and the version-6000 one the upgrade writes.
struct Upgrade {
    Encoding version5800;
    Encoding version6000;
    const char* name;
};

constexpr Upgrade kUpgrades[] = {
    {Encoding::eBinary5800, Encoding::eBinary, "binary"},
    {Encoding::eAscii5800, Encoding::eAscii, "ascii"},
};

// What the scene loses at version 5800 beyond the shared table.
void Version5800Differences(YMoxObjectManager& manager, YMoxScene& scene, const Upgrade& upgrade,
                            std::vector<std::string>& out)
{
    moxtest::TempDir dir;
    moxtest::RoundTripSettings settings;
    settings.encodings = {upgrade.version5800};
    for (const std::string& line : moxtest::RoundTrip(manager, scene, dir.Path(), settings)) {
        if (!moxsamples::FindVersion5Loss(line))
            out.push_back(line);
    }
}

// The differences of the upgrade of the scene, one line each, led by the
// encoding; empty when the scene read from version 6000 equals the one read
// from version 5800.
std::vector<std::string> UpgradeDifferences(YMoxObjectManager& manager, YMoxScene& scene)
{
    std::vector<std::string> out;
    for (const Upgrade& upgrade : kUpgrades) {
        Version5800Differences(manager, scene, upgrade, out);
        moxtest::TempDir dir;
        const std::string older = dir.File(std::string("older-") + upgrade.name + ".mox");
        YMoxObjectManager reading;
        YMoxScene* read = reading.CreateScene();
        std::string failure =
            read ? moxtest::ExportScene(manager, scene, older, upgrade.version5800) : "no scene to read into";
        if (failure.empty())
            failure = moxtest::ImportScene(reading, *read, older);
        if (!failure.empty()) {
            out.push_back(std::string(upgrade.name) + " 5800: " + failure);
            continue;
        }
        moxtest::RoundTripSettings settings;
        settings.encodings = {upgrade.version6000};
        for (const std::string& line : moxtest::RoundTrip(reading, *read, dir.Path(), settings))
            out.push_back("upgraded " + line);
    }
    return out;
}

using Build = std::function<void(YMoxObjectManager&, YMoxScene&)>;

YMoxNode* AddNode(YMoxObjectManager& manager, YMoxNode* parent, const char* name,
                  YMoxNodeAttribute* attribute = nullptr)
{
    YMoxNode* node = manager.CreateNode(name);
    EXPECT_TRUE(parent->AddChild(node));
    if (attribute) {
        EXPECT_EQ(node->SetNodeAttribute(attribute), nullptr);
    }
    return node;
}

// A hierarchy of every node attribute the version-5800 writer writes, with
// flags, limits, pivots, targets and a user property.
void BuildAttributes(YMoxObjectManager& manager, YMoxScene& scene)
{
    YMoxNode* root = scene.GetRootNode();
    YMoxNull* null = manager.CreateNull();
    null->SetSize(42.0);
    YMoxNode* holder = AddNode(manager, root, "Holder", null);
    holder->SetLclTranslation(YVector4(1.0, 2.0, 3.0));
    holder->SetShadingMode(2);
    holder->SetPreRotation(0, YVector4(0.0, 90.0, 0.0));
    holder->SetRotationPivot(0, YVector4(1.0, 1.0, 0.0));
    YMoxNodeLimitsAccessor limits(&holder->GetLimits());
    limits.SetAuto(YMoxNodeLimitsAccessor::eTranslation, false);
    limits.SetMin(YMoxNodeLimitsAccessor::eTranslation, YVector4(-1.0, 5.0, 0.0));
    for (int type : {eMoxMarkerStandard, eMoxMarkerOptical, eMoxMarkerFKEffector}) {
        YMoxMarker* marker = manager.CreateMarker();
        AddNode(manager, holder, ("Marker" + std::to_string(type)).c_str(), marker);
        marker->SetMarkerType(type);
        marker->SetSize(7.0 + type);
        marker->SetColor(YMoxColor(0.25, 0.5, 0.75, 1.0));
    }
    YMoxNode* parent = root;
    for (int type : {eMoxSkeletonRoot, eMoxSkeletonLimb, eMoxSkeletonLimbNode, eMoxSkeletonEffector}) {
        YMoxSkeleton* skeleton = manager.CreateSkeleton();
        skeleton->SetSkeletonType(type);
        skeleton->SetSize(20.0 + type);
        parent = AddNode(manager, parent, ("Bone" + std::to_string(type)).c_str(), skeleton);
    }
    YMoxCamera* camera = manager.CreateCamera();
    YMoxNode* cam = AddNode(manager, root, "Cam", camera);
    camera->SetFocalLength(50.0);
    camera->SetRoll(15.0);
    YMoxLight* light = manager.CreateLight();
    YMoxNode* lamp = AddNode(manager, root, "Lamp", light);
    light->SetLightType(2);
    light->SetDefaultIntensity(60.0);
    EXPECT_TRUE(lamp->SetLookAtNode(cam));
    YMoxUserProperty* weight = manager.CreateUserPropertyByName("Weight (Real)", "Real", "Weight");
    weight->ModifyFlag(YMoxUserProperty::kUserDefined | YMoxUserProperty::kAnimatable, true);
    lamp->AddUserProperty(weight);
    YMoxCameraSwitcher* switcher = scene.GetCameraSwitcher();
    ASSERT_NE(switcher, nullptr);
    switcher->AddCameraName("Model::Cam");
    EXPECT_TRUE(scene.SetCurrentTake("Default"));
}

// A node keyed on a take of its own, with the take current.
void BuildTake(YMoxObjectManager& manager, YMoxScene& scene)
{
    YMoxNode* node = AddNode(manager, scene.GetRootNode(), "Swing");
    ASSERT_TRUE(scene.CreateTake("Walk"));
    ASSERT_TRUE(scene.SetCurrentTake("Walk"));
    YFCurve* curve = node->GetCurrentTakeNode()->GetRotationZ();
    ASSERT_NE(curve, nullptr);
    for (int k = 0; k < 5; ++k)
        curve->KeyAppend(YTime(k * YTime::kTicksPerSecond / 4), static_cast<float>(10 * (k % 2)));
}

const std::pair<const char*, Build> kScenes[] = {
    {"a root only", [](YMoxObjectManager&, YMoxScene&) {}},
    {"every attribute kind", BuildAttributes},
    {"a keyed take", BuildTake},
};

TEST(YMoxWriterMox5Upgrade, WriterScenesUpgradeToVersion6000AsReadFromVersion5800)
{
    for (const auto& [name, build] : kScenes) {
        SCOPED_TRACE(name);
        YMoxObjectManager manager;
        YMoxScene* scene = manager.CreateScene();
        ASSERT_NE(scene, nullptr);
        build(manager, *scene);
        const std::vector<std::string> differences = UpgradeDifferences(manager, *scene);
        EXPECT_TRUE(differences.empty()) << moxsamples::JoinDifferences(differences);
    }
}

TEST(YMoxWriterMox5Upgrade, TheDemoSceneUpgradesToVersion6000AsReadFromVersion5800)
{
    moxtest::TempDir dir;
    YMoxObjectManager manager;
    moxsamples::DemoScene demo(manager, dir.Path());
    demo.Build();
    const std::vector<std::string> differences = UpgradeDifferences(manager, *demo.GetScene());
    EXPECT_TRUE(differences.empty()) << moxsamples::JoinDifferences(differences);
}

// A producer camera read from a file of version 6000 holds what the file
// gave it, the values the camera's copy leaves out too: a scene read from
// version 5800 holds the field of view its producer cameras' channels had,
// and writing it at version 6000 must not lose them.
TEST(YMoxWriterMox5Upgrade, AProducerCameraKeepsTheValuesItsCopyLeavesOut)
{
    for (Encoding encoding : {Encoding::eBinary, Encoding::eAscii}) {
        SCOPED_TRACE(moxtest::EncodingName(encoding));
        YMoxObjectManager manager;
        YMoxScene* scene = manager.CreateScene();
        ASSERT_NE(scene, nullptr);
        YMoxCamera* top = scene->GetGlobalCameraSettings()->GetProducerCamera(YMoxSceneCameraSettings::eTop);
        const std::pair<const char*, double> values[] = {
            {"FieldOfView", 33.0}, {"FieldOfViewX", 40.0}, {"FieldOfViewY", 41.0}, {"OpticalCenterX", 2.5},
            {"2D Magnifier Zoom", 80.0}};
        for (const auto& [name, value] : values)
            ASSERT_TRUE(top->GetProperties()->FindProperty(name)->SetDouble(value)) << name;
        moxtest::TempDir dir;
        const std::string path = dir.File("producer.mox");
        ASSERT_EQ(moxtest::ExportScene(manager, *scene, path, encoding), "");
        YMoxObjectManager reading;
        YMoxScene* read = reading.CreateScene();
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(moxtest::ImportScene(reading, *read, path), "");
        YMoxCamera* readTop = read->GetGlobalCameraSettings()->GetProducerCamera(YMoxSceneCameraSettings::eTop);
        for (const auto& [name, value] : values)
            EXPECT_EQ(readTop->GetProperties()->FindProperty(name)->GetDouble(), value) << name;
        // The other producer cameras keep their own.
        YMoxCamera* front = read->GetGlobalCameraSettings()->GetProducerCamera(YMoxSceneCameraSettings::eFront);
        EXPECT_EQ(front->GetProperties()->FindProperty("FieldOfViewX")->GetDouble(), 1.0);
    }
}

// --- values that once drifted on each write and read ------------------------------------------------

// A camera's focal length of 50 reads back from a binary version-5800 file
// as 50 exactly: the second write's "FocalLength" bytes would show a step
// that the comparison's tolerance hides.
TEST(YMoxWriterMox5Upgrade, ACameraKeepsItsFocalLengthExactly)
{
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    ASSERT_NE(scene, nullptr);
    YMoxCamera* camera = manager.CreateCamera();
    AddNode(manager, scene->GetRootNode(), "Cam", camera);
    camera->SetFocalLength(50.0);
    ASSERT_TRUE(scene->SetCurrentTake("Default"));
    moxtest::TempDir dir;
    moxtest::RoundTripSettings settings;
    settings.encodings = {Encoding::eBinary5800};
    const std::vector<std::string> differences = moxtest::RoundTrip(manager, *scene, dir.Path(), settings);
    EXPECT_TRUE(differences.empty()) << moxsamples::JoinDifferences(differences);
}

// A marker of the version-5 layout comes with its reach properties added by
// the reader; written again they must carry the reach the file held, not
// 0, so that the reach survives the read after the next write.
TEST(YMoxWriterMox5Upgrade, AnIKEffectorKeepsItsReachWrittenAgain)
{
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    ASSERT_NE(scene, nullptr);
    YMoxMarker* marker = manager.CreateMarker();
    AddNode(manager, scene->GetRootNode(), "Effector", marker);
    marker->SetMarkerType(eMoxMarkerIKEffector);
    marker->SetDefaultIKReachTranslation(40.0);
    marker->SetDefaultIKReachRotation(60.0);
    moxtest::TempDir dir;
    moxtest::RoundTripSettings settings;
    settings.encodings = {Encoding::eBinary5800, Encoding::eAscii5800};
    std::vector<std::string> differences = moxtest::RoundTrip(manager, *scene, dir.Path(), settings);
    differences.erase(std::remove_if(differences.begin(), differences.end(),
                                     [](const std::string& line) {
                                         return moxsamples::FindVersion5Loss(line) != nullptr;
                                     }),
                      differences.end());
    EXPECT_TRUE(differences.empty()) << moxsamples::JoinDifferences(differences);
}

} // namespace
