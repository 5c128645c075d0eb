// The table of what the version-5 layout cannot hold stays true: each of
// its entries shows after a version-5800 round trip of a small scene, and
// those scenes lose nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "kernel/YTime.h"
#include "samples/SceneCompare.h"
#include "samples/Version5Losses.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YSceneConnectionPasses.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/node/YMoxNode.h"
#include "support/FileBytes.h"
#include "support/RoundTrip.h"
#include "support/TempDir.h"
#include "support/WriterSceneTest.h"

namespace {

using Build = std::function<void(YMoxObjectManager&, YMoxScene&)>;

struct LossScene {
    const char* name;
    Build build;
    // Whether the scene read is written again and the files compared.
    bool compareSecondWrite;
    // When set, only the differences holding this text are this scene's
    // to explain: the others belong to records the mesh round trips check.
    const char* onlyWhere = nullptr;
};

YMoxNode* AddNode(YMoxObjectManager& manager, YMoxScene& scene, const char* name)
{
    YMoxNode* node = manager.CreateNode(name);
    EXPECT_TRUE(scene.GetRootNode()->AddChild(node));
    return node;
}

// One small scene per kind of loss.
const LossScene kScenes[] = {
    {"keys on the default take",
     [](YMoxObjectManager& manager, YMoxScene& scene) {
         YFCurve* curve = AddNode(manager, scene, "Keyed")->GetDefaultTakeNode()->GetTranslationX();
         curve->KeyAppend(YTime(0), 1.0f);
         curve->KeyAppend(YTime(YTime::kTicksPerSecond), 3.0f);
     },
     true},
    {"an IK effector marker",
     [](YMoxObjectManager& manager, YMoxScene& scene) {
         YMoxMarker* marker = manager.CreateMarker();
         EXPECT_EQ(AddNode(manager, scene, "Effector")->SetNodeAttribute(marker), nullptr);
         marker->SetMarkerType(eMoxMarkerIKEffector);
         marker->SetDefaultIKReachTranslation(40.0);
     },
     true},
    {"auto keys whose slopes a float does not hold",
     [](YMoxObjectManager& manager, YMoxScene& scene) {
         YMoxNode* node = AddNode(manager, scene, "Swing");
         ASSERT_TRUE(scene.CreateTake("Run"));
         ASSERT_TRUE(scene.SetCurrentTake("Run"));
         YFCurve* curve = node->GetCurrentTakeNode()->GetRotationY();
         const float values[] = {0.0f, 7.63675308f, 10.8000002f, 7.63675308f, 0.0f};
         for (int k = 0; k < 5; ++k)
             curve->KeyAppend(YTime(k * (YTime::kTicksPerSecond * 3 / 40)), values[k]);
     },
     true},
    {"a texture whose media name is the scene's, with its clip",
     [](YMoxObjectManager& manager, YMoxScene& scene) {
         YMoxNode* node = AddNode(manager, scene, "Board");
         auto* mesh = static_cast<YMoxMesh*>(manager.CreateMesh());
         ASSERT_EQ(node->SetNodeAttribute(mesh), nullptr);
         ASSERT_TRUE(mesh->InitControlPoints(3));
         mesh->GetControlPoints()[1] = YVector4(1.0, 0.0, 0.0, 1.0);
         mesh->GetControlPoints()[2] = YVector4(0.0, 1.0, 0.0, 1.0);
         mesh->BeginPolygon(0, 0);
         for (int corner : {0, 1, 2})
             mesh->AddPolygon(corner, corner);
         mesh->EndPolygon();
         YMoxTexture* texture = manager.CreateTexture("Grain");
         ASSERT_TRUE(texture->SetFileName("/textures/grain.png"));
         texture->SetMediaName("Video::Grain");
         ASSERT_NE(CreateAndConnectVideo(texture, "/textures/grain.png", nullptr, "Video::Grain", "Grain", &manager),
                   nullptr);
         ASSERT_TRUE(node->GetProperties()->ConnectSrc(texture->GetProperties()));
         ASSERT_GE(mesh->AddTexture(texture, 0), 0);
         YMoxLayerElementTexture* textures = mesh->GetLayer(0)->GetTextures();
         textures->SetMappingMode(YMoxLayerElement::eAllSame);
         textures->SetReferenceMode(YMoxLayerElement::eIndexToDirect);
         textures->AddIndex(0);
     },
     true, "textures"},
};

TEST(Version5Losses, EveryEntryShowsAndTheScenesLoseNothingElse)
{
    const std::vector<moxsamples::Version5Loss>& table = moxsamples::Version5Losses();
    std::vector<bool> shown(table.size(), false);
    for (const LossScene& lossScene : kScenes) {
        SCOPED_TRACE(lossScene.name);
        moxtest::TempDir dir;
        YMoxObjectManager manager;
        YMoxScene* scene = manager.CreateScene();
        ASSERT_NE(scene, nullptr);
        lossScene.build(manager, *scene);
        moxtest::RoundTripSettings settings;
        settings.compareSecondWrite = lossScene.compareSecondWrite;
        settings.encodings = {moxtest::Encoding::eBinary5800, moxtest::Encoding::eAscii5800};
        std::vector<std::string> unexpected;
        for (const std::string& difference : moxtest::RoundTrip(manager, *scene, dir.Path(), settings)) {
            const moxsamples::Version5Loss* loss = moxsamples::FindVersion5Loss(difference);
            if (loss)
                shown[static_cast<size_t>(loss - table.data())] = true;
            else if (!lossScene.onlyWhere || difference.find(lossScene.onlyWhere) != std::string::npos)
                unexpected.push_back(difference);
        }
        EXPECT_TRUE(unexpected.empty()) << moxsamples::JoinDifferences(unexpected);
    }
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_TRUE(shown[i]) << "no scene shows: " << table[i].where << " ... " << table[i].what;
}

TEST(Version5Losses, EachEntryNamesItsReasonAndCoversOnlyItsKind)
{
    for (const moxsamples::Version5Loss& loss : moxsamples::Version5Losses()) {
        EXPECT_NE(std::string(loss.what), "");
        EXPECT_GT(std::string(loss.reason).size(), 20u) << loss.what;
    }
    // Keys lost on another take, or a property lost anywhere else, are
    // faults, not losses of the layout.
    EXPECT_EQ(moxsamples::FindVersion5Loss("binary5800: Model::Keyed take/Walk/Transform/T/X: key count 2 != 0"),
              nullptr);
    EXPECT_EQ(moxsamples::FindVersion5Loss("binary5800: Model::Lamp: property \"IK Reach Rotation\" not expected"),
              nullptr);
    EXPECT_NE(moxsamples::FindVersion5Loss("ascii5800: Model::Keyed take/Default/Transform/T/X: key count 2 != 0"),
              nullptr);
    // A curve that reads back other than within a float's last places is a
    // fault; within them, auto keys stored as user keys.
    const std::string value = "binary5800: Model::Hips take/Run/Transform/R/Y: value at 1.21875 s ";
    EXPECT_NE(moxsamples::FindVersion5Loss(value + "2.0140361785888672 != 2.0140359401702881"), nullptr);
    EXPECT_NE(moxsamples::FindVersion5Loss(value + "-27.112695693969727 != -27.112697601318359"), nullptr);
    EXPECT_EQ(moxsamples::FindVersion5Loss(value + "2.0140361785888672 != 2.0140399"), nullptr);
    EXPECT_EQ(moxsamples::FindVersion5Loss(value + "2.0140361785888672 != -2.0140361785888672"), nullptr);
    EXPECT_EQ(moxsamples::FindVersion5Loss(value + "2.0140361785888672 != none"), nullptr);
    EXPECT_EQ(moxsamples::FindVersion5Loss("binary5800: Model::Hips take/Run/Transform/R/Y: key count 3 != 2"),
              nullptr);
}

// The writer tests' fixture takes the table for every version-5800 round
// trip at the end of a test: a scene keyed on the default take round-trips
// apart from those keys. (The version-6000 files lose them too, so this
// test's own round trip at its end keeps to the version-5800 encodings.)
class Version5LossesFixture : public moxtest::WriterSceneTest {
public:
    Version5LossesFixture() { RoundTripAtEnd(); }
};

TEST_F(Version5LossesFixture, TheTablesLossesPassTheRoundTripAtTheEndOfATest)
{
    roundTrip.encodings.clear();
    YFCurve* curve = AddNode("Keyed")->GetDefaultTakeNode()->GetTranslationY();
    curve->KeyAppend(YTime(0), 2.0f);
    curve->KeyAppend(YTime(YTime::kTicksPerSecond), 5.0f);
    moxtest::RoundTripSettings settings = roundTrip;
    settings.encodings = moxtest::kVersion5800Encodings;
    const std::vector<std::string> all = moxtest::RoundTrip(*manager, *scene, dir.Path(), settings);
    ASSERT_EQ(all.size(), 2u) << moxsamples::JoinDifferences(all);
    EXPECT_TRUE(WithoutLosses(all, settings.encodings).empty());
    // A loss a test expects that its scene does not show is named.
    ExpectVersion5Losses({"Model::Keyed: property \"Visibility\" 1 != 0"});
    EXPECT_EQ(WithoutLosses(all, settings.encodings).size(), 2u);
    ExpectVersion5Losses({});
}

// The README's list of what the layout cannot hold is this table's: each
// kind named there, each line of that list one of the kinds.
TEST(Version5Losses, TheReadmeListsEveryKind)
{
    const std::string readme = moxtest::ReadAll(std::string(MOX_TEST_DATA) + "/../../README.md");
    const std::string heading = "What a file of version 5800 (the version-5 layout) cannot hold at all";
    const size_t start = readme.find(heading);
    ASSERT_NE(start, std::string::npos);
    const size_t end = readme.find("\n\n", readme.find("\n- ", start));
    ASSERT_NE(end, std::string::npos);
    // A list item's lines joined, as the names are written.
    std::string list = readme.substr(start, end - start);
    for (size_t at = list.find("\n  "); at != std::string::npos; at = list.find("\n  ", at))
        list.replace(at, 3, " ");
    size_t items = 0;
    for (size_t at = list.find("\n- "); at != std::string::npos; at = list.find("\n- ", at + 1))
        ++items;
    std::vector<std::string> names;
    for (const moxsamples::Version5Loss& loss : moxsamples::Version5Losses()) {
        if (std::find(names.begin(), names.end(), loss.name) == names.end())
            names.emplace_back(loss.name);
    }
    for (const std::string& name : names)
        EXPECT_NE(list.find("- " + name), std::string::npos) << name;
    EXPECT_EQ(items, names.size());
}

} // namespace
