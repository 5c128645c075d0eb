#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "kernel/YEditEpoch.h"
#include "kernel/YVector.h"
#include "scene/SceneTestSupport.h"
#include "scene/YMoxGenericNode.h"
#include "scene/YMoxSceneCameraSettings.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YMoxSceneLightSettings.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxSceneTimeSettings.h"
#include "scene/YMoxTakeNodeContainer.h"
#include "scene/YTakeInfo.h"
#include "scene/attributes/YMoxCameraSwitcher.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/node/YMoxNode.h"

namespace {

using namespace scenetest;

// A texture or material with takes, as their classes will be.
class TakesObject : public YMoxTakeNodeContainer {
public:
    TakesObject(const char* name, int kind) : YMoxTakeNodeContainer(nullptr, name, &mError), mKind(kind)
    {
        InitDefaultTakeNode();
    }
    int GetObjectKind() const override { return mKind; }
    void CreateTakeNodeChannels(YMoxTakeNode*) override {}
    YMoxUserProperty* CreateUserProperty(YProperty*) override { return nullptr; }
    const char* GetLastErrorString() const { return mError.GetLastErrorString(); }
    void ClearLastError() { mError.ClearLastError(); }

private:
    int mKind;
    YError mError{nullptr, 0};
};

std::vector<std::string> TakeNames(const YMoxScene& scene)
{
    std::vector<YString> names;
    scene.FillTakeNameArray(names);
    std::vector<std::string> out;
    for (const YString& name : names)
        out.emplace_back(name.Buffer());
    return out;
}

// How many take nodes of the container are named name.
int TakeCount(YMoxTakeNodeContainer* container, const char* name)
{
    int count = 0;
    for (int i = 0; i < container->GetTakeNodeCount(); ++i)
        count += std::string(container->GetTakeNodeName(i)) == name ? 1 : 0;
    return count;
}

class YMoxSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FillFactoryRecords();
        YMoxObjectFactories& f = GetObjectFactories();
        f.character = {&MakeNamed<YMoxCharacter, eMoxKindCharacter>, &AsObject<YMoxCharacter>};
        f.controlSetPlug = {&MakeNamed<YMoxControlSetPlug, eMoxKindControlSetPlug>, &AsObject<YMoxControlSetPlug>};
        f.characterPose = {&MakeNamed<YMoxCharacterPose, eMoxKindCharacterPose>, &AsObject<YMoxCharacterPose>};
        Log().clear();
        scene = manager.CreateScene();
        ASSERT_NE(scene, nullptr);
        root = scene->GetRootNode();
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override { ClearFactoryRecords(); }

    YMoxNode* Child(YMoxNode* parent, const char* name)
    {
        YMoxNode* node = manager.CreateNode(name);
        EXPECT_TRUE(parent->AddChild(node));
        return node;
    }
    // A node, a texture, a material and a generic node in the scene, in
    // the order the take operations visit them after the switcher.
    std::vector<YMoxTakeNodeContainer*> Populate()
    {
        YMoxNode* node = Child(root, "Cube");
        EXPECT_TRUE(scene->GetSceneRegistry()->AddTexture(&texture));
        EXPECT_TRUE(scene->GetSceneRegistry()->AddMaterial(&material));
        YMoxGenericNode* generic = manager.CreateGenericNode("Rig");
        EXPECT_TRUE(scene->AddGenericNode(generic));
        return {scene->GetCameraSwitcherNode(), root, node, &texture, &material, generic};
    }

    TakesObject texture{"Texture::Grain", eMoxKindTexture};
    TakesObject material{"Material::Wood", eMoxKindMaterial};
    YMoxObjectManager manager;
    YMoxScene* scene = nullptr;
    YMoxNode* root = nullptr;
};

TEST_F(YMoxSceneTest, ANewSceneHasARootAHiddenSwitcherAndNoTakeInformation)
{
    EXPECT_STREQ(root->GetName().Buffer(), "Model::RootNode");
    ASSERT_EQ(root->GetTakeNodeCount(), 1);
    EXPECT_STREQ(root->GetTakeNodeName(0), "Default");
    EXPECT_EQ(root->GetChildCount(), 0);

    YMoxNode* switcherNode = scene->GetCameraSwitcherNode();
    ASSERT_NE(switcherNode, nullptr);
    EXPECT_STREQ(switcherNode->GetName().Buffer(), "Model::Camera Switcher");
    EXPECT_FALSE(switcherNode->GetVisibility());
    EXPECT_EQ(switcherNode->GetShadingMode(), 1);
    EXPECT_EQ(switcherNode->GetParent(), nullptr);
    EXPECT_EQ(switcherNode->GetSceneRegistry(), nullptr);
    EXPECT_FALSE(scene->GetSceneRegistry()->ContainsNode(switcherNode));
    ASSERT_NE(scene->GetCameraSwitcher(), nullptr);
    EXPECT_EQ(switcherNode->GetNodeAttribute(), scene->GetCameraSwitcher());
    EXPECT_EQ(scene->GetCameraSwitcher()->GetDefaultCameraIndex(), 1);

    // The seven producer cameras follow, in order, outside the tree.
    YMoxSceneCameraSettings* cameras = scene->GetGlobalCameraSettings();
    ASSERT_NE(cameras, nullptr);
    const char* const producers[] = {"Perspective", "Top", "Bottom", "Front", "Back", "Right", "Left"};
    ASSERT_EQ(manager.GetNodeCount(), 9);
    EXPECT_EQ(manager.GetNode(0), root);
    EXPECT_EQ(manager.GetNode(1), switcherNode);
    for (int i = 0; i < 7; ++i) {
        YMoxNode* producer = manager.GetNode(2 + i);
        EXPECT_EQ(producer, cameras->GetProducerCameraNode(static_cast<YMoxSceneCameraSettings::EProducer>(i)));
        EXPECT_EQ(std::string(producer->GetName().Buffer()), std::string("Model::Producer ") + producers[i]);
        EXPECT_FALSE(producer->GetVisibility()) << i;
        EXPECT_EQ(producer->GetParent(), nullptr) << i;
        EXPECT_EQ(producer->GetSceneRegistry(), nullptr) << i;
    }
    EXPECT_STREQ(cameras->GetDefaultCamera().Buffer(), "Producer Perspective");
    // The settings know the scene's tree.
    EXPECT_FALSE(cameras->SetDefaultCamera("Cube"));
    (void)Child(Child(root, "Group"), "Cube");
    EXPECT_TRUE(cameras->SetDefaultCamera("Cube"));

    EXPECT_EQ(scene->GetSceneRegistry()->GetNodeCount(), 3);
    EXPECT_NE(scene->GetGlobalLightSettings(), nullptr);
    EXPECT_NE(scene->GetGlobalTimeSettings(), nullptr);
    EXPECT_EQ(scene->GetSceneInfo(), nullptr);
    EXPECT_EQ(scene->GetTakeInfoCount(), 0);
    EXPECT_TRUE(scene->GetCurrentTakeName().IsEmpty());
    EXPECT_EQ(TakeNames(*scene), std::vector<std::string>{"Default"});
    EXPECT_EQ(manager.GetSceneCount(), 1);
}

// Takes are made, selected and removed on the switcher, every node,
// texture, material and generic node alike, so a new take can be selected
// everywhere.
TEST_F(YMoxSceneTest, TakesCoverNodesTexturesMaterialsAndGenericNodes)
{
    const std::vector<YMoxTakeNodeContainer*> all = Populate();
    ASSERT_TRUE(scene->CreateTake("Walk"));
    EXPECT_EQ(TakeNames(*scene), (std::vector<std::string>{"Default", "Walk"}));
    EXPECT_TRUE(scene->HasTake("Walk"));
    EXPECT_FALSE(scene->HasTake("walk"));
    ASSERT_TRUE(scene->SetCurrentTake("Walk"));
    EXPECT_STREQ(scene->GetCurrentTakeName().Buffer(), "Walk");
    for (YMoxTakeNodeContainer* container : all) {
        SCOPED_TRACE(container->GetName().Buffer());
        EXPECT_EQ(TakeCount(container, "Walk"), 1);
        EXPECT_STREQ(container->GetCurrentTakeNodeName(), "Walk");
    }
    // The switcher's new take starts at camera 1.
    YMoxTakeNode* walk = scene->GetCameraSwitcherNode()->GetTakeNode(1);
    EXPECT_EQ(walk->GetCameraIndex()->GetValue(), 1.0f);

    // A take only the generic node has is listed after the others.
    ASSERT_NE(all.back()->AddTakeNode("Pose"), nullptr);
    EXPECT_EQ(TakeNames(*scene), (std::vector<std::string>{"Default", "Walk", "Pose"}));

    ASSERT_TRUE(scene->RemoveTake("Walk"));
    for (YMoxTakeNodeContainer* container : all)
        EXPECT_EQ(TakeCount(container, "Walk"), 0) << container->GetName().Buffer();
    EXPECT_EQ(TakeNames(*scene), (std::vector<std::string>{"Default", "Pose"}));
}

// Each failing take operation has asked every object, records code 0 and
// its text followed by the name.
TEST_F(YMoxSceneTest, FailingTakeOperationsAskEveryObjectAndSayWhy)
{
    const std::vector<YMoxTakeNodeContainer*> all = Populate();
    YMoxTakeNodeContainer* node = all[2];
    ASSERT_NE(node->AddTakeNode("Run"), nullptr);
    const struct {
        const char* what;
        std::function<bool()> run;
        const char* text;
    } cases[] = {
        {"create", [&] { return scene->CreateTake("Run"); },
         "At least one node, texture or material already has a take called Run"},
        {"select", [&] { return scene->SetCurrentTake("Jump"); }, "Not all nodes have a take node called Jump"},
        {"remove", [&] { return scene->RemoveTake("Jump"); },
         "Not all nodes, textures and materials have a take called Jump"},
        {"create unnamed", [&] { return scene->CreateTake(nullptr); },
         "At least one node, texture or material already has a take called "},
        {"select unnamed", [&] { return scene->SetCurrentTake(nullptr); }, "Not all nodes have a take node called "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene->GetError().ClearLastError();
        EXPECT_FALSE(c.run());
        EXPECT_EQ(scene->GetLastErrorID(), YMoxScene::eTakeError);
        EXPECT_STREQ(scene->GetLastErrorString(), c.text);
    }
    EXPECT_TRUE(scene->GetCurrentTakeName().IsEmpty());
    EXPECT_FALSE(scene->HasTake(nullptr));
    // Every object has exactly one "Run" now, the node still its own.
    for (YMoxTakeNodeContainer* container : all)
        EXPECT_EQ(TakeCount(container, "Run"), 1) << container->GetName().Buffer();

    // Selecting a take some objects lack: those fall back to their default.
    ASSERT_NE(node->AddTakeNode("Solo"), nullptr);
    EXPECT_FALSE(scene->SetCurrentTake("Solo"));
    EXPECT_STREQ(scene->GetCurrentTakeName().Buffer(), "Solo");
    EXPECT_STREQ(node->GetCurrentTakeNodeName(), "Solo");
    EXPECT_EQ(root->GetCurrentTakeNodeIndex(), 0);
    EXPECT_EQ(all.back()->GetCurrentTakeNodeIndex(), 0);
}

// --- selections through the scene ----------------------------------------------------------

// The error an object's holder keeps, whatever its kind.
const char* ErrorOf(YMoxTakeNodeContainer* container)
{
    if (auto* node = dynamic_cast<YMoxNode*>(container))
        return node->GetLastErrorString();
    if (auto* generic = dynamic_cast<YMoxGenericNode*>(container))
        return generic->GetLastErrorString();
    return static_cast<TakesObject*>(container)->GetLastErrorString();
}

void ClearErrorOf(YMoxTakeNodeContainer* container)
{
    if (auto* node = dynamic_cast<YMoxNode*>(container))
        node->GetError().ClearLastError();
    else if (auto* generic = dynamic_cast<YMoxGenericNode*>(container))
        generic->GetError().ClearLastError();
    else
        static_cast<TakesObject*>(container)->ClearLastError();
}

// Every getter of the current take answers the take of the name, and the
// object's error holder what is expected ("" for nothing).
void ExpectCurrent(YMoxTakeNodeContainer* container, const char* take, const char* error)
{
    SCOPED_TRACE(container->GetName().Buffer());
    const int index = container->GetCurrentTakeNodeIndex();
    ASSERT_GE(index, 0);
    EXPECT_STREQ(container->GetTakeNodeName(index), take);
    EXPECT_STREQ(container->GetCurrentTakeNodeName(), take);
    EXPECT_EQ(container->GetCurrentTakeNode(), container->GetTakeNode(index));
    const char* recorded = ErrorOf(container);
    EXPECT_STREQ(recorded ? recorded : "", error);
}

// A scene's selection answers, on every kind of object, what asking each
// object would: the take where it has it, else its default take with the
// error; objects that join later keep their own take, objects outside the
// scene are not touched.
TEST_F(YMoxSceneTest, SelectionsAnswerOnEveryObjectAsIfEachWereAsked)
{
    std::vector<YMoxTakeNodeContainer*> all = Populate();
    YMoxNode* outside = manager.CreateNode("Outside");
    ASSERT_NE(outside->AddTakeNode("Walk"), nullptr);
    ASSERT_TRUE(scene->CreateTake("Walk"));
    ASSERT_TRUE(scene->CreateTake("Run"));
    for (YMoxTakeNodeContainer* container : all)
        ClearErrorOf(container);

    ASSERT_TRUE(scene->SetCurrentTake("Walk"));
    for (YMoxTakeNodeContainer* container : all)
        ExpectCurrent(container, "Walk", "");
    ExpectCurrent(outside, "Default", "");

    // Joined after the selection, with a take of the selected name: its
    // own current take stays.
    YMoxNode* late = manager.CreateNode("Late");
    ASSERT_NE(late->AddTakeNode("Walk"), nullptr);
    ASSERT_TRUE(root->AddChild(late));
    ExpectCurrent(late, "Default", "");

    const struct {
        const char* take;
        bool all;                 // every object has the take
        const char* lateTake;     // what the late node answers
        const char* lateError;
    } cases[] = {
        {"Run", false, "Default", "Unknown take node name"}, // the late node lacks it
        {"Walk", true, "Walk", ""},
        {"Default", true, "Default", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.take);
        ClearErrorOf(late);
        EXPECT_EQ(scene->SetCurrentTake(c.take), c.all);
        for (YMoxTakeNodeContainer* container : all)
            ExpectCurrent(container, c.take, "");
        ExpectCurrent(late, c.lateTake, c.lateError);
        ExpectCurrent(outside, "Default", "");
    }
}

// A node evaluates the take its scene selected, even with matrices cached
// from the former take; its key range is that of the selected take; its
// bound properties keep the default take's values.
TEST_F(YMoxSceneTest, ANodeEvaluatesTheTakeItsSceneSelected)
{
    YMoxNode* cube = Child(root, "Cube");
    ASSERT_TRUE(scene->CreateTake("Walk"));
    cube->GetTakeNode(1)->GetTranslationX()->SetValue(5.0f);
    (void)cube->GetTakeNode(1)->GetTranslationY()->KeyInsert(YTime(40));
    YTime start(100), stop(0);
    EXPECT_FALSE(cube->GetAnimationInterval(start, stop));
    EXPECT_EQ(cube->GetLocalMatrix(YTime(0)).Get(3, 0), 0.0);

    // Results cached elsewhere from the former take look again.
    const uint64_t epoch = yedit::Current();
    ASSERT_TRUE(scene->SetCurrentTake("Walk"));
    EXPECT_GT(yedit::Current(), epoch);
    EXPECT_EQ(cube->GetLocalMatrix(YTime(0)).Get(3, 0), 5.0);
    EXPECT_EQ(cube->GetGlobalMatrix(YTime(0)).Get(3, 0), 5.0);
    EXPECT_EQ(cube->GetDefaultLocalMatrix().Get(3, 0), 0.0);
    YVector4 translation;
    EXPECT_DOUBLE_EQ(cube->GetLclTranslation(translation).x, 0.0);
    EXPECT_TRUE(cube->GetAnimationInterval(start, stop));
    EXPECT_EQ(start, YTime(40));

    ASSERT_TRUE(scene->SetCurrentTake("Default"));
    EXPECT_EQ(cube->GetGlobalMatrix(YTime(0)).Get(3, 0), 0.0);
}

TEST_F(YMoxSceneTest, ClearingTheCurrentTakeSelectsEveryDefaultTakeAndRecordsNothing)
{
    const std::vector<YMoxTakeNodeContainer*> all = Populate();
    ASSERT_TRUE(scene->CreateTake("Walk"));
    ASSERT_TRUE(scene->SetCurrentTake("Walk"));
    scene->ClearCurrentTake();
    EXPECT_TRUE(scene->GetCurrentTakeName().IsEmpty());
    EXPECT_FALSE(scene->GetError().HasError()) << scene->GetError().GetLastErrorString();
    for (YMoxTakeNodeContainer* container : all) {
        SCOPED_TRACE(container->GetName().Buffer());
        EXPECT_STREQ(container->GetCurrentTakeNodeName(), "Default");
    }
    EXPECT_STREQ(scene->GetCameraSwitcherNode()->GetCurrentTakeNodeName(), "Default");
}

// Taking up a scene's selection while evaluating a chain of nodes keeps
// the edit epoch where the selection left it, so the matrices cached for
// the ancestors stay current and each node is computed once.
TEST_F(YMoxSceneTest, EvaluatingAfterASelectionKeepsTheMatricesCachedSinceCurrent)
{
    std::vector<YMoxNode*> chain;
    for (YMoxNode* parent = root; chain.size() < 4; parent = chain.back())
        chain.push_back(Child(parent, "Link"));
    ASSERT_TRUE(scene->CreateTake("Walk"));
    for (YMoxNode* node : chain)
        node->GetTakeNode(1)->GetTranslationX()->SetValue(1.0f);
    ASSERT_TRUE(scene->SetCurrentTake("Walk"));
    const uint64_t epoch = yedit::Current();
    for (size_t i = 0; i < chain.size(); ++i)
        EXPECT_EQ(chain[i]->GetGlobalMatrix(YTime(0)).Get(3, 0), static_cast<double>(i + 1));
    EXPECT_EQ(yedit::Current(), epoch);
}

// While a selection is pending on an object, changes of the object's own
// takes act on the take selected, as they would had it been asked at once.
TEST_F(YMoxSceneTest, TakeChangesAfterASelectionActOnTheSelectedTake)
{
    const struct {
        const char* what;
        std::function<void(YMoxNode*)> change;
        const char* take; // current afterwards
    } cases[] = {
        {"take before it removed", [](YMoxNode* n) { ASSERT_TRUE(n->RemoveTakeNodeByName("Walk")); }, "Run"},
        {"take before it removed by index", [](YMoxNode* n) { ASSERT_TRUE(n->RemoveTakeNode(1)); }, "Run"},
        {"selected take removed", [](YMoxNode* n) { ASSERT_TRUE(n->RemoveTakeNode(2)); }, "Walk"},
        {"selected take renamed", [](YMoxNode* n) { EXPECT_TRUE(n->GetTakeNode(2)->SetName("Sprint")); }, "Sprint"},
        {"take of its name added after removal",
         [](YMoxNode* n) {
             EXPECT_TRUE(n->GetTakeNode(2)->SetName("Sprint"));
             ASSERT_NE(n->AddTakeNode("Run"), nullptr);
         },
         "Sprint"},
        {"copied from a node with the selection pending",
         [this](YMoxNode* n) {
             YMoxNode* other = manager.CreateNode("Copy");
             other->CopyTakeNodes(n);
             ASSERT_STREQ(other->GetCurrentTakeNodeName(), "Run");
             n->CopyTakeNodes(other);
         },
         "Run"},
        {"selected on the node itself", [](YMoxNode* n) { ASSERT_TRUE(n->SetCurrentTakeNodeByIndex(1)); }, "Walk"},
        {"takes reset", [](YMoxNode* n) { n->ResetTakeNodes(); }, "Default"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        YMoxNode* node = Child(root, "Node");
        ASSERT_TRUE(scene->CreateTake("Walk"));
        ASSERT_TRUE(scene->CreateTake("Run"));
        ASSERT_TRUE(scene->SetCurrentTake("Run"));
        node->GetError().ClearLastError();
        c.change(node);
        ExpectCurrent(node, c.take, "");
        ASSERT_TRUE(manager.DestroyNode(root->RemoveChild(node), true));
        ASSERT_TRUE(scene->RemoveTake("Walk"));
        ASSERT_TRUE(scene->RemoveTake("Run"));
    }
}

// Take names an object gains or loses on its own count for the next
// selection: one that some object lost, or only some gained, is asked of
// every object, and those without it say so.
TEST_F(YMoxSceneTest, TakesAnObjectLostOrGainedAloneMakeSelectionsFail)
{
    std::vector<YMoxTakeNodeContainer*> all = Populate();
    const struct {
        const char* take; // made on every object first
        std::function<void()> change;
        const char* select;
    } cases[] = {
        {"Walk", [&] { ASSERT_TRUE(all[3]->RemoveTakeNodeByName("Walk")); }, "Walk"},
        {"Hop", [&] { EXPECT_TRUE(all[4]->GetTakeNode(all[4]->GetTakeNodeCount() - 1)->SetName("Stroll")); }, "Hop"},
        {"Skip", [&] { ASSERT_NE(all[5]->AddTakeNode("Jog"), nullptr); }, "Jog"},
        {"Swim", [&] { all[2]->ResetTakeNodes(); }, "Swim"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.take);
        ASSERT_TRUE(scene->CreateTake(c.take));
        ASSERT_TRUE(scene->SetCurrentTake("Default"));
        c.change();
        for (YMoxTakeNodeContainer* container : all)
            ClearErrorOf(container);
        EXPECT_FALSE(scene->SetCurrentTake(c.select));
        int without = 0;
        for (YMoxTakeNodeContainer* container : all) {
            const bool has = TakeCount(container, c.select) > 0;
            without += has ? 0 : 1;
            ExpectCurrent(container, has ? c.select : "Default", has ? "" : "Unknown take node name");
        }
        EXPECT_GT(without, 0);
    }
}

// An object keeps the take its scene selected when it moves to another
// scene, and does not take up the other scene's former selection; a scene
// selects on the objects it lists only.
TEST_F(YMoxSceneTest, ObjectsMovedBetweenScenesKeepTheirTake)
{
    YMoxScene* other = manager.CreateScene();
    YMoxNode* cube = Child(root, "Cube");
    YMoxGenericNode* rig = manager.CreateGenericNode("Rig");
    ASSERT_TRUE(scene->AddGenericNode(rig));
    ASSERT_TRUE(scene->CreateTake("Walk"));
    ASSERT_TRUE(other->CreateTake("Walk"));
    ASSERT_TRUE(other->CreateTake("Run"));
    ASSERT_TRUE(other->SetCurrentTake("Run"));
    ASSERT_TRUE(scene->SetCurrentTake("Walk"));

    ASSERT_EQ(root->RemoveChild(cube), cube);
    ASSERT_TRUE(other->GetRootNode()->AddChild(cube));
    ASSERT_TRUE(other->AddGenericNode(rig));
    ExpectCurrent(cube, "Walk", "");
    ExpectCurrent(rig, "Walk", "");
    ExpectCurrent(other->GetRootNode(), "Run", "");

    // The moved objects lack "Run": asked, they fall back and say so.
    EXPECT_FALSE(other->SetCurrentTake("Run"));
    ExpectCurrent(cube, "Default", "Unknown take node name");
    ExpectCurrent(rig, "Default", "Unknown take node name");
    ASSERT_TRUE(scene->SetCurrentTake("Default"));
    ASSERT_TRUE(scene->SetCurrentTake("Walk"));
    ExpectCurrent(cube, "Default", "Unknown take node name");
    ASSERT_TRUE(other->SetCurrentTake("Walk"));
    ExpectCurrent(cube, "Walk", "Unknown take node name");
    ExpectCurrent(rig, "Walk", "Unknown take node name");
}

// A texture listed by two scenes follows the first; the second asks it
// each time, so either scene's last selection is what it answers. Objects
// that leave a scene, or that go, take up what was selected.
TEST_F(YMoxSceneTest, SharedObjectsAnswerTheLastSelectionOfEitherScene)
{
    YMoxScene* other = manager.CreateScene();
    ASSERT_TRUE(scene->GetSceneRegistry()->AddTexture(&texture));
    ASSERT_TRUE(scene->GetSceneRegistry()->AddTexture(&texture));
    ASSERT_TRUE(other->GetSceneRegistry()->AddTexture(&texture));
    ASSERT_TRUE(scene->CreateTake("Walk"));
    ASSERT_TRUE(other->CreateTake("Run"));
    EXPECT_EQ(scene->GetSceneRegistry()->GetTakeSelection().GetSharedCount(), 0);
    EXPECT_EQ(other->GetSceneRegistry()->GetTakeSelection().GetSharedCount(), 1);

    ASSERT_TRUE(scene->SetCurrentTake("Walk"));
    EXPECT_FALSE(other->SetCurrentTake("Walk")); // the other root lacks it
    ExpectCurrent(&texture, "Walk", "");
    ASSERT_TRUE(other->SetCurrentTake("Run"));
    ExpectCurrent(&texture, "Run", "");
    ASSERT_TRUE(scene->SetCurrentTake("Walk"));
    ExpectCurrent(&texture, "Walk", "");

    // One use less keeps it listed; the last one takes it out.
    ASSERT_FALSE(scene->GetSceneRegistry()->RemoveTexture(&texture));
    ASSERT_TRUE(scene->SetCurrentTake("Default"));
    ASSERT_TRUE(scene->GetSceneRegistry()->RemoveTexture(&texture));
    ASSERT_TRUE(scene->SetCurrentTake("Walk"));
    ExpectCurrent(&texture, "Default", "");
    ASSERT_TRUE(other->GetSceneRegistry()->RemoveTexture(&texture));
    EXPECT_EQ(other->GetSceneRegistry()->GetTakeSelection().GetSharedCount(), 0);

    // A scene going leaves its objects with the take it selected last.
    ASSERT_NE(material.AddTakeNode("Run"), nullptr);
    ASSERT_TRUE(other->GetSceneRegistry()->AddMaterial(&material));
    ASSERT_TRUE(other->SetCurrentTake("Run"));
    YMoxNode* cube = Child(other->GetRootNode(), "Cube");
    ASSERT_TRUE(other->SetCurrentTake("Default"));
    ASSERT_TRUE(manager.DestroyNode(cube, true));
    ASSERT_TRUE(other->SetCurrentTake("Run"));
    ASSERT_TRUE(manager.DestroyScene(other, true));
    ExpectCurrent(&material, "Run", "");
}

TEST_F(YMoxSceneTest, TakeInformationIsKeptOncePerExistingTake)
{
    YTakeInfo info;
    info.mName = YString("Walk");
    info.mComments = YString("first");
    EXPECT_FALSE(scene->SetTakeInfo(info));
    EXPECT_EQ(scene->GetTakeInfoCount(), 0);
    ASSERT_TRUE(scene->CreateTake("Walk"));
    ASSERT_TRUE(scene->SetTakeInfo(info));
    info.mComments = YString("second");
    ASSERT_TRUE(scene->SetTakeInfo(info));
    ASSERT_EQ(scene->GetTakeInfoCount(), 1);
    ASSERT_NE(scene->GetTakeInfo("Walk"), nullptr);
    EXPECT_STREQ(scene->GetTakeInfo("Walk")->mComments.Buffer(), "second");
    EXPECT_EQ(scene->GetTakeInfo("Run"), nullptr);
    EXPECT_EQ(scene->GetTakeInfo(nullptr), nullptr);
    scene->AppendTakeInfo(info);
    EXPECT_EQ(scene->GetTakeInfoCount(), 2);
    EXPECT_EQ(scene->GetTakeInfoAt(2), nullptr);
    EXPECT_EQ(scene->GetTakeInfoAt(-1), nullptr);
}

// The characters, plugs and character poses the scene owns: named with
// their prefix, released and deleted when destroyed, none without a maker.
TEST_F(YMoxSceneTest, OwnedCharacterObjectsAreMadeAndDestroyedByIndex)
{
    struct Kind {
        std::function<int(const char*)> create;
        std::function<void(int)> destroy;
        std::function<int()> count;
        std::function<YMoxObject*(int)> get;
        const char* prefix;
    };
    const Kind kinds[] = {
        {[&](const char* n) { return scene->CreateCharacter(n); }, [&](int i) { scene->DestroyCharacter(i); },
         [&] { return scene->GetCharacterCount(); },
         [&](int i) { return AsObject(scene->GetCharacter(i)); }, "Constraint::"},
        {[&](const char* n) { return scene->CreateControlSetPlug(n); },
         [&](int i) { scene->DestroyControlSetPlug(i); }, [&] { return scene->GetControlSetPlugCount(); },
         [&](int i) { return AsObject(scene->GetControlSetPlug(i)); }, "ControlSetPlug::"},
        {[&](const char* n) { return scene->CreateCharacterPose(n); },
         [&](int i) { scene->DestroyCharacterPose(i); }, [&] { return scene->GetCharacterPoseCount(); },
         [&](int i) { return AsObject(scene->GetCharacterPose(i)); }, "Pose::"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.prefix);
        Log().clear();
        EXPECT_EQ(kind.create("Bob"), 0);
        EXPECT_EQ(kind.create("Ann"), 1);
        EXPECT_EQ(std::string(kind.get(0)->GetName().Buffer()), std::string(kind.prefix) + "Bob");
        EXPECT_EQ(kind.get(2), nullptr);
        EXPECT_EQ(kind.get(-1), nullptr);
        for (int index : {-1, 2})
            kind.destroy(index);
        EXPECT_EQ(kind.count(), 2);
        kind.destroy(0);
        EXPECT_EQ(kind.count(), 1);
        EXPECT_EQ(std::string(kind.get(0)->GetName().Buffer()), std::string(kind.prefix) + "Ann");
        const std::string bob = std::string(kind.prefix) + "Bob";
        EXPECT_EQ(Log(), (std::vector<std::string>{"release " + bob, "delete " + bob}));
    }
    // A maker that makes nothing, or no maker at all, gives no object.
    YMoxObjectFactories& f = GetObjectFactories();
    f.character.make = [](YMoxObjectManager*, const char*) -> YMoxCharacter* { return nullptr; };
    f.controlSetPlug.make = [](YMoxObjectManager*, const char*) -> YMoxControlSetPlug* { return nullptr; };
    f.characterPose.make = [](YMoxObjectManager*, const char*) -> YMoxCharacterPose* { return nullptr; };
    for (const Kind& kind : kinds)
        EXPECT_EQ(kind.create("Carl"), -1) << kind.prefix;
    ClearFactoryRecords();
    for (const Kind& kind : kinds) {
        EXPECT_EQ(kind.create("Carl"), -1) << kind.prefix;
        EXPECT_EQ(kind.count(), 1) << kind.prefix;
    }
}

TEST_F(YMoxSceneTest, PosesAreListedOnceAndNeverDestroyed)
{
    YMoxPose* first = manager.CreatePose("A", 0);
    YMoxPose* second = manager.CreatePose("B", 0);
    EXPECT_FALSE(scene->AddPose(nullptr));
    EXPECT_TRUE(scene->AddPose(first));
    EXPECT_FALSE(scene->AddPose(first));
    EXPECT_TRUE(scene->AddPose(second));
    EXPECT_EQ(scene->GetPoseCount(), 2);
    EXPECT_EQ(scene->GetPose(2), nullptr);
    EXPECT_TRUE(scene->RemovePose(first));
    EXPECT_FALSE(scene->RemovePose(first));
    EXPECT_EQ(scene->GetPose(0), second);
    EXPECT_FALSE(scene->RemovePoseAt(1));
    EXPECT_TRUE(scene->RemovePoseAt(0));
    EXPECT_EQ(scene->GetPoseCount(), 0);
    EXPECT_TRUE(scene->AddPose(first)); // listed again after its removal
    EXPECT_EQ(manager.GetPoseCount(), 2);
}

// The list holds poses weakly: a pose the manager destroyed answers null in
// its place, is not counted as live, and leaves by its index; a pose made
// afterwards (maybe where the old one stood) is not taken for it.
TEST_F(YMoxSceneTest, APoseTheManagerDestroyedAnswersNullInItsPlace)
{
    YMoxPose* gone = manager.CreatePose("Gone", 0);
    YMoxPose* kept = manager.CreatePose("Kept", 0);
    ASSERT_TRUE(scene->AddPose(gone));
    ASSERT_TRUE(scene->AddPose(kept));
    ASSERT_TRUE(manager.DestroyPose(gone));
    EXPECT_EQ(scene->GetPoseCount(), 2);
    EXPECT_EQ(scene->GetLivePoseCount(), 1);
    EXPECT_EQ(scene->GetPose(0), nullptr);
    EXPECT_EQ(scene->GetPose(1), kept);

    // Taking out a pose the manager destroyed, as callers tidy up, follows
    // nothing: the pose is no longer listed.
    EXPECT_FALSE(scene->RemovePose(gone));
    EXPECT_EQ(scene->GetPoseCount(), 2);
    YMoxPose* next = manager.CreatePose("Next", 0);
    EXPECT_FALSE(scene->RemovePose(next));
    EXPECT_TRUE(scene->AddPose(next));
    EXPECT_EQ(scene->GetPose(2), next);
    EXPECT_TRUE(scene->RemovePoseAt(0));
    EXPECT_EQ(scene->GetPose(0), kept);
    EXPECT_EQ(scene->GetLivePoseCount(), 2);
}

// The scene destroys its information through the manager; once the manager
// destroyed it first, the scene has none and destroys nothing when it goes,
// not even an information made afterwards where the old one stood.
TEST_F(YMoxSceneTest, AnInformationTheManagerDestroyedIsNoLongerTheScenes)
{
    YMoxSceneInfo* info = manager.CreateSceneInfo();
    scene->SetSceneInfo(info);
    EXPECT_EQ(scene->GetSceneInfo(), info);
    ASSERT_TRUE(manager.DestroySceneInfo(info));
    EXPECT_EQ(scene->GetSceneInfo(), nullptr);
    YMoxSceneInfo* next = manager.CreateSceneInfo();
    next->mTitle = "Next";
    EXPECT_EQ(scene->GetSceneInfo(), nullptr);
    scene->Clear();
    ASSERT_TRUE(manager.DestroyScene(scene, true));
    scene = nullptr;
    EXPECT_EQ(manager.GetLastErrorID(), -1);
    EXPECT_TRUE(manager.DestroySceneInfo(next));
}

// A generic node belongs to one scene at a time: another scene cannot take
// it out.
TEST_F(YMoxSceneTest, GenericNodesJoinAndLeaveOnlyTheirOwnScene)
{
    YMoxScene* other = manager.CreateScene();
    YMoxGenericNode* rig = manager.CreateGenericNode("Rig");
    EXPECT_FALSE(scene->AddGenericNode(nullptr));
    EXPECT_FALSE(scene->RemoveGenericNode(nullptr));
    ASSERT_TRUE(scene->AddGenericNode(rig));
    EXPECT_FALSE(other->RemoveGenericNode(rig));
    EXPECT_EQ(scene->GetGenericNode(0), rig);
    EXPECT_EQ(scene->GetGenericNode(1), nullptr);
    ASSERT_TRUE(other->AddGenericNode(rig));
    EXPECT_EQ(scene->GetGenericNodeCount(), 0);
    EXPECT_EQ(other->GetGenericNodeCount(), 1);
    EXPECT_TRUE(other->RemoveGenericNode(rig));
    EXPECT_EQ(rig->GetSceneRegistry(), nullptr);
}

TEST_F(YMoxSceneTest, ClearKeepsRootSwitcherAndSharedObjects)
{
    const std::vector<YMoxTakeNodeContainer*> all = Populate();
    YMoxNode* cube = static_cast<YMoxNode*>(all[2]);
    (void)Child(Child(cube, "Arm"), "Hand");
    ASSERT_TRUE(scene->CreateTake("Walk"));
    ASSERT_TRUE(scene->SetCurrentTake("Walk"));
    YMoxNode* switcherNode = scene->GetCameraSwitcherNode();
    switcherNode->SetName("Renamed");
    switcherNode->SetVisibility(true);
    switcherNode->SetShadingMode(3);
    scene->GetCameraSwitcher()->SetDefaultCameraIndex(5);
    scene->SetSceneInfo(manager.CreateSceneInfo());
    ASSERT_EQ(scene->CreateCharacter("Bob"), 0);
    ASSERT_TRUE(scene->AddPose(manager.CreatePose("A", 0)));
    // A generic node counted twice, and an object that is no generic node
    // in the same list, leave all the same.
    YMoxGenericNode* twice = manager.CreateGenericNode("Twice");
    ASSERT_TRUE(scene->AddGenericNode(twice));
    ASSERT_TRUE(scene->GetSceneRegistry()->AddGenericNode(twice));
    StandInObject stranger(&manager, "Stranger", eMoxKindGenericNode);
    ASSERT_TRUE(scene->GetSceneRegistry()->AddGenericNode(&stranger));
    scene->GetGlobalLightSettings()->SetShadowIntensity(50.0);
    scene->GetGlobalCameraSettings()->SetDefaultViewingMode(2);
    ASSERT_TRUE(scene->GetGlobalCameraSettings()->SetDefaultCamera("Arm"));
    scene->GetGlobalTimeSettings()->SetTimeMode(11);
    YTakeInfo info;
    info.mName = YString("Walk");
    ASSERT_TRUE(scene->SetTakeInfo(info));

    scene->Clear();
    EXPECT_EQ(scene->GetRootNode(), root);
    EXPECT_EQ(root->GetChildCount(), 0);
    EXPECT_EQ(root->GetTakeNodeCount(), 1);
    EXPECT_EQ(manager.GetNodeCount(), 9);
    EXPECT_EQ(scene->GetSceneRegistry()->GetNodeCount(), 1);
    EXPECT_EQ(scene->GetCameraSwitcherNode(), switcherNode);
    EXPECT_STREQ(switcherNode->GetName().Buffer(), "Model::Camera Switcher");
    EXPECT_FALSE(switcherNode->GetVisibility());
    EXPECT_EQ(switcherNode->GetShadingMode(), 1);
    EXPECT_EQ(switcherNode->GetTakeNodeCount(), 1);
    EXPECT_EQ(scene->GetCameraSwitcher()->GetDefaultCameraIndex(), 0);
    EXPECT_EQ(scene->GetSceneInfo(), nullptr);
    EXPECT_EQ(scene->GetCharacterCount(), 0);
    EXPECT_EQ(scene->GetPoseCount(), 0);
    EXPECT_EQ(manager.GetPoseCount(), 1);
    EXPECT_EQ(scene->GetGenericNodeCount(), 0);
    EXPECT_EQ(manager.GetGenericNodeCount(), 0);
    EXPECT_EQ(scene->GetGlobalLightSettings()->GetShadowIntensity(), 0.0);
    EXPECT_EQ(scene->GetGlobalCameraSettings()->GetDefaultViewingMode(), 0);
    EXPECT_STREQ(scene->GetGlobalCameraSettings()->GetDefaultCamera().Buffer(), "Producer Perspective");
    EXPECT_NE(scene->GetGlobalTimeSettings()->GetTimeMode(), 11);
    EXPECT_TRUE(scene->GetCurrentTakeName().IsEmpty());
    EXPECT_EQ(scene->GetTakeInfoCount(), 0);
    // Textures and materials stay, with the takes they had.
    EXPECT_EQ(scene->GetSceneRegistry()->GetTextureCount(), 1);
    EXPECT_EQ(scene->GetSceneRegistry()->GetMaterialCount(), 1);
    EXPECT_EQ(TakeNames(*scene), (std::vector<std::string>{"Default", "Walk"}));
}

// A scene whose root was taken out of its registry has an empty tree: it
// clears, and is destroyed with its tree, without a root.
TEST_F(YMoxSceneTest, ASceneWithoutRootClearsAndGoesAsAnEmptyTree)
{
    (void)Child(root, "Cube");
    ASSERT_TRUE(scene->GetSceneRegistry()->RemoveNode(root));
    ASSERT_EQ(scene->GetRootNode(), nullptr);
    scene->Clear();
    EXPECT_EQ(root->GetChildCount(), 1);
    ASSERT_TRUE(scene->CreateTake("Walk"));
    ASSERT_TRUE(manager.DestroyScene(scene, true));
    EXPECT_EQ(manager.GetNodeCount(), 2); // the old root and its child stay
    EXPECT_EQ(root->GetChildCount(), 1);
}

// Generic nodes listed in the registry without having joined through the
// scene (or having joined another scene) leave the list when the scene goes
// or clears; each keeps the registry it joined.
TEST_F(YMoxSceneTest, GenericNodesListedDirectlyLeaveWithTheScene)
{
    YMoxGenericNode* loose = manager.CreateGenericNode("Loose");
    YMoxScene* other = manager.CreateScene();
    YMoxGenericNode* elsewhere = manager.CreateGenericNode("Elsewhere");
    ASSERT_TRUE(other->AddGenericNode(elsewhere));
    YMoxSceneRegistry* registry = scene->GetSceneRegistry();
    ASSERT_TRUE(registry->AddGenericNode(loose));
    ASSERT_TRUE(registry->AddGenericNode(elsewhere));
    ASSERT_TRUE(manager.DestroyScene(scene, true));
    EXPECT_EQ(loose->GetSceneRegistry(), nullptr);
    EXPECT_EQ(elsewhere->GetSceneRegistry(), other->GetSceneRegistry());
    EXPECT_EQ(other->GetGenericNode(0), elsewhere);

    YMoxScene alone(nullptr);
    ASSERT_TRUE(alone.GetSceneRegistry()->AddGenericNode(elsewhere));
    alone.Clear();
    EXPECT_EQ(alone.GetGenericNodeCount(), 0);
    EXPECT_EQ(elsewhere->GetSceneRegistry(), other->GetSceneRegistry());
    EXPECT_EQ(other->GetGenericNodeCount(), 1);
}

// A generic node the registry let go directly still names the scene's
// registry; the scene going makes it forget it, so that it can join another.
TEST_F(YMoxSceneTest, AGenericNodeTakenOutDirectlyForgetsTheRegistryThatGoes)
{
    YMoxGenericNode* rig = manager.CreateGenericNode("Rig");
    ASSERT_TRUE(scene->AddGenericNode(rig));
    ASSERT_TRUE(scene->GetSceneRegistry()->RemoveGenericNode(rig));
    ASSERT_TRUE(manager.DestroyScene(scene, true));
    EXPECT_EQ(rig->GetSceneRegistry(), nullptr);
    YMoxScene* other = manager.CreateScene();
    ASSERT_TRUE(other->AddGenericNode(rig));
    EXPECT_EQ(other->GetGenericNode(0), rig);
}

TEST_F(YMoxSceneTest, TheSwitcherNodeCanBeReplacedByOneFromAFile)
{
    YMoxNode* old = scene->GetCameraSwitcherNode();
    scene->SetCameraSwitcherNode(old);
    EXPECT_EQ(scene->GetCameraSwitcherNode(), old);
    EXPECT_EQ(manager.GetNodeCount(), 9);
    YMoxNode* read = manager.CreateNode("Camera Switcher");
    scene->SetCameraSwitcherNode(read);
    EXPECT_EQ(scene->GetCameraSwitcherNode(), read);
    EXPECT_EQ(manager.GetNodeCount(), 9); // the old one is gone
    EXPECT_EQ(scene->GetCameraSwitcher(), nullptr);
}

// A scene made without a manager has a registry without root, no switcher
// node and no producer cameras, and still answers every operation.
TEST(YMoxSceneAlone, WithoutAManagerTheSceneIsEmptyButSafe)
{
    YMoxObjectManager keepsTheLibraryStarted;
    YMoxScene scene(nullptr);
    EXPECT_EQ(scene.GetRootNode(), nullptr);
    EXPECT_EQ(scene.GetCameraSwitcherNode(), nullptr);
    EXPECT_EQ(scene.GetCameraSwitcher(), nullptr);
    EXPECT_TRUE(scene.CreateTake("Walk"));
    EXPECT_TRUE(scene.SetCurrentTake("Walk"));
    EXPECT_TRUE(TakeNames(scene).empty());
    scene.SetSceneInfo(keepsTheLibraryStarted.CreateSceneInfo());
    scene.Clear();
    EXPECT_EQ(scene.GetSceneInfo(), nullptr); // forgotten, left to its manager
    EXPECT_EQ(keepsTheLibraryStarted.GetNodeCount(), 0);
}

// The manager destroys a scene with or without its tree; a scene it does
// not hold is refused.
TEST_F(YMoxSceneTest, DestroySceneTakesTheTreeOnlyWhenRecursive)
{
    (void)Child(Child(root, "Cube"), "Arm");
    YMoxScene* other = manager.CreateScene();
    ASSERT_TRUE(manager.DestroyScene(other, false));
    EXPECT_EQ(manager.GetNodeCount(), 12); // other's root stays
    EXPECT_FALSE(manager.DestroyScene(other, true));
    EXPECT_EQ(manager.GetLastErrorID(), YMoxObjectManager::eObjectNotFound);
    ASSERT_TRUE(manager.DestroyScene(scene, true));
    EXPECT_EQ(manager.GetNodeCount(), 1);
    EXPECT_EQ(manager.GetSceneCount(), 0);
}

// A populated scene torn down by its manager: everything goes, nothing
// leaks (the sanitizers see the rest).
TEST(YMoxSceneTeardown, APopulatedSceneGoesWithItsManager)
{
    FillFactoryRecords();
    YMoxObjectFactories& f = GetObjectFactories();
    f.character = {&MakeNamed<YMoxCharacter, eMoxKindCharacter>, &AsObject<YMoxCharacter>};
    const int liveBefore = LiveCount();
    {
        // Listed as a generic node without being one; it outlives the scene.
        StandInObject stranger(nullptr, "Stranger", eMoxKindGenericNode);
        YMoxObjectManager manager;
        YMoxScene* scene = manager.CreateScene();
        YMoxNode* parent = scene->GetRootNode();
        for (int i = 0; i < 20; ++i) {
            YMoxNode* node = manager.CreateNode(("Node" + std::to_string(i)).c_str());
            ASSERT_TRUE(parent->AddChild(node));
            (void)node->SetNodeAttribute(manager.CreateNull());
            parent = i % 5 == 4 ? scene->GetRootNode() : node;
        }
        ASSERT_TRUE(scene->AddGenericNode(manager.CreateGenericNode("Rig")));
        ASSERT_TRUE(scene->GetSceneRegistry()->AddGenericNode(&stranger));
        ASSERT_TRUE(scene->CreateTake("Walk"));
        ASSERT_TRUE(scene->SetCurrentTake("Walk"));
        scene->SetSceneInfo(manager.CreateSceneInfo());
        ASSERT_EQ(scene->CreateCharacter("Bob"), 0);
        ASSERT_TRUE(scene->AddPose(manager.CreatePose("A", 0)));
        YTakeInfo info;
        info.mName = YString("Walk");
        ASSERT_TRUE(scene->SetTakeInfo(info));
        (void)manager.CreateScene();
    }
    EXPECT_EQ(LiveCount(), liveBefore);
    ClearFactoryRecords();
}

} // namespace
