#include "scene/YMoxScene.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "kernel/YKeyedHash.h"
#include "scene/YMoxGenericNode.h"
#include "scene/YMoxObjectFactories.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxObjectRef.h"
#include "scene/YMoxSceneCameraSettings.h"
#include "scene/YMoxSceneConnections.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YMoxSceneLightSettings.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxSceneTimeSettings.h"
#include "scene/YMoxTakeNodeContainer.h"
#include "scene/YTakeInfo.h"
#include "scene/attributes/YMoxCameraSwitcher.h"
#include "scene/node/YMoxNode.h"

namespace {

// The scene's error table, by code.
const char* const kSceneErrors[] = {"Take error.", "Kind not registered."};

// The texts of the take operations' failures, followed by the take name.
enum ETakeText : int { eTakeExists = 0, eTakeMissing = 1, eTakeNotSelectable = 2 };
const char* const kTakeTexts[] = {
    "At least one node, texture or material already has a take called ",
    "Not all nodes, textures and materials have a take called ",
    "Not all nodes have a take node called ",
};

constexpr const char* kCameraSwitcherName = "Camera Switcher";
constexpr int kCameraSwitcherShading = 1;

constexpr const char* kCharacterPrefix = "Constraint::";
constexpr const char* kControlSetPlugPrefix = "ControlSetPlug::";
constexpr const char* kCharacterPosePrefix = "Pose::";

// The access through which camera settings reach their scene's tree.
YMoxNode* RootOfScene(YMoxScene* scene) { return scene ? scene->GetRootNode() : nullptr; }

// Removes every take node but the default take, last first.
void KeepDefaultTakeOnly(YMoxTakeNodeContainer* container)
{
    while (container->GetTakeNodeCount() > 1)
        (void)container->RemoveTakeNode(container->GetTakeNodeCount() - 1);
}

} // namespace

void YMoxReleasingDeleter::operator()(YMoxObject* object) const
{
    if (!object)
        return;
    object->Destroy();
    delete object;
}

// --- construction and destruction -------------------------------------------------------

YMoxScene::YMoxScene(YMoxObjectManager* manager)
    : mManager(manager), mError(kSceneErrors, static_cast<int>(std::size(kSceneErrors)))
{
    mRegistry = std::make_unique<YMoxSceneRegistry>(manager);
    MakeCameraSwitcherNode();
    mLightSettings = std::make_unique<YMoxSceneLightSettings>();
    // The settings find the cameras of the tree through the scene.
    YMoxSceneCameraSettings::SetSceneRootAccess(&RootOfScene);
    mCameraSettings = std::make_unique<YMoxSceneCameraSettings>(manager, this);
    mTimeSettings = std::make_unique<YMoxSceneTimeSettings>();
}

YMoxScene::~YMoxScene()
{
    // Generic nodes outlive the registry with the manager: they forget it
    // before it goes.
    while (mRegistry->GetGenericNodeCount() > 0)
        (void)TakeOutFirstGenericNode();
    ForgetRegistryInGenericNodes();
    // So do deformers, which the geometry layer reaches.
    if (auto forget = GetSceneConnectionPasses().forgetRegistry)
        forget(*this);
    mRegistry.reset();
    if (mCameraSwitcherNode && mManager)
        (void)mManager->DestroyNode(mCameraSwitcherNode, true);
    mCameraSwitcherNode = nullptr;
    DestroySceneInfo();
    DestroyCharacterObjects();
    mPoses.clear();
    mPoseSerials.clear();
    mLightSettings.reset();
    mCameraSettings.reset();
    mTimeSettings.reset();
    DeleteTakeInfos();
}

void YMoxScene::MakeCameraSwitcherNode()
{
    mCameraSwitcherNode = mManager ? mManager->CreateNode(kCameraSwitcherName) : nullptr;
    if (!mCameraSwitcherNode)
        return;
    mCameraSwitcherNode->SetVisibility(false);
    mCameraSwitcherNode->SetShadingMode(kCameraSwitcherShading);
    if (YMoxCameraSwitcher* switcher = mManager->CreateCameraSwitcher())
        (void)mCameraSwitcherNode->SetNodeAttribute(switcher);
}

void YMoxScene::DestroySceneInfo()
{
    if (YMoxSceneInfo* sceneInfo = mSceneInfo.Get(); sceneInfo && mManager)
        (void)mManager->DestroySceneInfo(sceneInfo);
    mSceneInfo.Clear();
}

void YMoxScene::SetSceneInfo(YMoxSceneInfo* sceneInfo) { mSceneInfo = MakeAnchoredRef(sceneInfo); }

void YMoxScene::DestroyCharacterObjects()
{
    DestroyAllIn(mCharacters);
    DestroyAllIn(mControlSetPlugs);
    DestroyAllIn(mCharacterPoses);
}

void YMoxScene::DeleteTakeInfos()
{
    while (!mTakeInfos.empty())
        mTakeInfos.pop_back();
}

// --- Clear ------------------------------------------------------------------------------

void YMoxScene::Clear()
{
    ClearTree();
    ResetCameraSwitcherNode();
    DestroySceneInfo();
    DestroyCharacterObjects();
    mPoses.clear();
    mPoseSerials.clear();
    DestroyGenericNodes();
    mLightSettings->ResetToDefaults();
    mCameraSettings->ResetToDefaults();
    mTimeSettings->ResetToDefaults();
    mCurrentTakeName = YString("");
    DeleteTakeInfos();
}

void YMoxScene::ClearTree()
{
    // A scene without root has an empty tree.
    YMoxNode* root = GetRootNode();
    if (!root)
        return;
    // From the last child: each leaves the end of the root's list.
    while (root->GetChildCount() > 0) {
        YMoxNode* child = root->RemoveChild(root->GetChild(root->GetChildCount() - 1));
        if (mManager)
            (void)mManager->DestroyNode(child, true);
    }
    KeepDefaultTakeOnly(root);
}

void YMoxScene::ResetCameraSwitcherNode()
{
    if (!mCameraSwitcherNode)
        return;
    mCameraSwitcherNode->SetName(kCameraSwitcherName);
    mCameraSwitcherNode->SetVisibility(false);
    mCameraSwitcherNode->SetShadingMode(kCameraSwitcherShading);
    if (YMoxCameraSwitcher* switcher = GetCameraSwitcher())
        switcher->SetDefaultCameraIndex(0);
    KeepDefaultTakeOnly(mCameraSwitcherNode);
}

void YMoxScene::DestroyGenericNodes()
{
    // Each turn takes the first record out whole, so the loop ends whatever
    // the records' use counts and whatever the manager answers.
    while (mRegistry->GetGenericNodeCount() > 0) {
        YMoxGenericNode* genericNode = TakeOutFirstGenericNode();
        if (genericNode && mManager)
            (void)mManager->DestroyGenericNode(genericNode);
    }
}

void YMoxScene::ForgetRegistryInGenericNodes()
{
    // A node the registry let go on its own (YMoxSceneRegistry::
    // RemoveGenericNode) still names it: it must not reach it once gone.
    if (!mManager)
        return;
    for (int i = 0; i < mManager->GetGenericNodeCount(); ++i) {
        YMoxGenericNode* genericNode = mManager->GetGenericNode(i);
        if (genericNode && genericNode->GetSceneRegistry() == mRegistry.get())
            (void)genericNode->SetSceneRegistry(nullptr);
    }
}

YMoxGenericNode* YMoxScene::TakeOutFirstGenericNode()
{
    YMoxObject* listed = mRegistry->GetGenericNode(0);
    auto* genericNode = dynamic_cast<YMoxGenericNode*>(listed);
    // A node that joined through this scene forgets the registry; any other
    // listed object (one listed directly, or that joined another registry)
    // only leaves the list, so that each turn shortens it.
    if (genericNode && genericNode->GetSceneRegistry() == mRegistry.get())
        (void)genericNode->SetSceneRegistry(nullptr);
    else
        (void)mRegistry->DropGenericNode(listed);
    return genericNode;
}

// --- tree, registry and settings ----------------------------------------------------------

YMoxNode* YMoxScene::GetRootNode() const { return mRegistry->GetRootNode(); }

YMoxCameraSwitcher* YMoxScene::GetCameraSwitcher() const
{
    return mCameraSwitcherNode ? dynamic_cast<YMoxCameraSwitcher*>(mCameraSwitcherNode->GetCameraSwitcher())
                               : nullptr;
}

void YMoxScene::SetCameraSwitcherNode(YMoxNode* node)
{
    if (node == mCameraSwitcherNode)
        return;
    if (mCameraSwitcherNode && mManager)
        (void)mManager->DestroyNode(mCameraSwitcherNode, true);
    mCameraSwitcherNode = node;
}

bool YMoxScene::IsNameUnique(const YMoxObject* object, const char* name) const
{
    return mRegistry->IsNameUnique(object, name);
}

void YMoxScene::FillTextureArray(std::vector<YMoxObject*>& textures) const
{
    textures.clear();
    for (int i = 0; i < mRegistry->GetTextureCount(); ++i)
        textures.push_back(mRegistry->GetTexture(i));
}

void YMoxScene::FillMaterialArray(std::vector<YMoxObject*>& materials) const
{
    materials.clear();
    for (int i = 0; i < mRegistry->GetMaterialCount(); ++i)
        materials.push_back(mRegistry->GetMaterial(i));
}

int YMoxScene::GetGenericNodeCount() const { return mRegistry->GetGenericNodeCount(); }

YMoxGenericNode* YMoxScene::GetGenericNode(int index) const
{
    // Out of range the registry answers null and records its index error.
    return dynamic_cast<YMoxGenericNode*>(mRegistry->GetGenericNode(index));
}

bool YMoxScene::AddGenericNode(YMoxGenericNode* genericNode)
{
    return genericNode && genericNode->SetSceneRegistry(mRegistry.get());
}

bool YMoxScene::RemoveGenericNode(YMoxGenericNode* genericNode)
{
    // A node of another scene stays where it is.
    if (!genericNode || genericNode->GetSceneRegistry() != mRegistry.get())
        return false;
    return genericNode->SetSceneRegistry(nullptr);
}

int YMoxScene::GetDeformerCount(int type) const { return mRegistry->GetDeformerCount(type); }

YMoxObject* YMoxScene::GetDeformer(int index, int type) const { return mRegistry->GetDeformer(index, type); }

YMoxObject* YMoxScene::FindDeformer(const char* name) const { return mRegistry->FindDeformer(name); }

bool YMoxScene::AddDeformer(YMoxObject* deformer) { return mRegistry->AddDeformer(deformer); }

bool YMoxScene::RemoveDeformer(YMoxObject* deformer) { return mRegistry->RemoveDeformer(deformer); }

// --- connection passes ------------------------------------------------------------------

namespace {

// Runs the pass when the geometry layer has filled it; otherwise answers
// the fallback.
template <class Pass>
int RunPass(Pass pass, YMoxScene& scene, int fallback)
{
    return pass ? pass(scene) : fallback;
}

} // namespace

int YMoxScene::ConnectMaterials()
{
    return RunPass(GetSceneConnectionPasses().connectMaterials, *this, mRegistry->GetNodeCount());
}

int YMoxScene::ConnectTextures()
{
    return RunPass(GetSceneConnectionPasses().connectTextures, *this, mRegistry->GetNodeCount());
}

void YMoxScene::ConnectVideos()
{
    if (auto pass = GetSceneConnectionPasses().connectVideos)
        pass(*this);
}

void YMoxScene::ConnectDeformers()
{
    if (auto pass = GetSceneConnectionPasses().connectDeformers)
        pass(*this);
}

int YMoxScene::BakeMaterialConnections()
{
    return RunPass(GetSceneConnectionPasses().bakeMaterialConnections, *this, mRegistry->GetNodeCount());
}

int YMoxScene::BakeTextureConnections()
{
    return RunPass(GetSceneConnectionPasses().bakeTextureConnections, *this, mRegistry->GetNodeCount());
}

int YMoxScene::BakeDeformerConnections()
{
    return RunPass(GetSceneConnectionPasses().bakeDeformerConnections, *this, 0);
}

void YMoxScene::ClearDeformers()
{
    if (auto pass = GetSceneConnectionPasses().clearDeformers)
        pass(*this);
}

// --- characters, control-set plugs, character poses and poses --------------------------------

template <class T, class Record>
int YMoxScene::CreateIn(OwnedList<T>& list, const Record& record, const char* prefix, const char* name)
{
    if (!record.IsSet()) {
        // An empty record means the library was never initialised, not
        // that the object could not be made.
        mError.SetLastError(eKindNotRegistered, "The character layer is not registered (RegisterCharacterLayer, run by "
                                                "YMoxInitialize, has not run)");
        return -1;
    }
    T* object = record.make(mManager, BuildPrefixedName(prefix, name).Buffer());
    YMoxObject* base = object ? record.asObject(object) : nullptr;
    if (!base)
        return -1;
    list.push_back(Owned<T>{object, std::unique_ptr<YMoxObject, YMoxReleasingDeleter>(base)});
    return static_cast<int>(list.size()) - 1;
}

template <class T>
void YMoxScene::DestroyIn(OwnedList<T>& list, int index)
{
    if (index < 0 || index >= static_cast<int>(list.size()))
        return;
    // Out of the list first, then released and deleted.
    auto base = std::move(list[static_cast<size_t>(index)].base);
    list.erase(list.begin() + index);
    base.reset();
}

template <class T>
T* YMoxScene::GetIn(const OwnedList<T>& list, int index)
{
    if (index < 0 || index >= static_cast<int>(list.size()))
        return nullptr;
    return list[static_cast<size_t>(index)].object;
}

template <class T>
void YMoxScene::DestroyAllIn(OwnedList<T>& list)
{
    for (Owned<T>& owned : list)
        owned.base.reset();
    list.clear();
}

YMoxCharacter* YMoxScene::GetCharacter(int index) const { return GetIn(mCharacters, index); }

int YMoxScene::CreateCharacter(const char* name)
{
    return CreateIn(mCharacters, GetObjectFactories().character, kCharacterPrefix, name);
}

void YMoxScene::DestroyCharacter(int index) { DestroyIn(mCharacters, index); }

YMoxControlSetPlug* YMoxScene::GetControlSetPlug(int index) const { return GetIn(mControlSetPlugs, index); }

int YMoxScene::CreateControlSetPlug(const char* name)
{
    return CreateIn(mControlSetPlugs, GetObjectFactories().controlSetPlug, kControlSetPlugPrefix, name);
}

void YMoxScene::DestroyControlSetPlug(int index) { DestroyIn(mControlSetPlugs, index); }

YMoxCharacterPose* YMoxScene::GetCharacterPose(int index) const { return GetIn(mCharacterPoses, index); }

int YMoxScene::CreateCharacterPose(const char* name)
{
    return CreateIn(mCharacterPoses, GetObjectFactories().characterPose, kCharacterPosePrefix, name);
}

void YMoxScene::DestroyCharacterPose(int index) { DestroyIn(mCharacterPoses, index); }

YMoxPose* YMoxScene::GetPose(int index) const
{
    if (index < 0 || index >= GetPoseCount())
        return nullptr;
    return mPoses[static_cast<size_t>(index)].Get();
}

int YMoxScene::GetLivePoseCount() const
{
    return static_cast<int>(
        std::count_if(mPoses.begin(), mPoses.end(), [](const YWeakRef<YMoxPose>& pose) { return bool(pose); }));
}

namespace {

// Poses are the geometry layer's: their scene-object base comes through
// its record.
YWeakRef<YMoxPose> MakePoseRef(YMoxPose* pose)
{
    const auto& record = GetObjectFactories().pose;
    YMoxObject* object = pose && record.asObject ? record.asObject(pose) : nullptr;
    return YWeakRef<YMoxPose>(pose, GetObjectAnchor(object));
}

} // namespace

bool YMoxScene::AddPose(YMoxPose* pose)
{
    const YWeakRef<YMoxPose> ref = MakePoseRef(pose);
    if (!ref || !mPoseSerials.insert(ref.GetPlugRef().GetSerial()).second)
        return false;
    mPoses.push_back(ref);
    return true;
}

bool YMoxScene::RemovePose(YMoxPose* pose)
{
    // Matched against the live entries only, never followed: callers tidy
    // up with the address of a pose the manager already destroyed. The list
    // keeps its order; poses are few.
    if (!pose)
        return false;
    for (size_t i = 0; i < mPoses.size(); ++i)
        if (mPoses[i].Get() == pose)
            return RemovePoseAt(static_cast<int>(i));
    return false;
}

bool YMoxScene::RemovePoseAt(int index)
{
    if (index < 0 || index >= GetPoseCount())
        return false;
    const auto at = mPoses.begin() + index;
    mPoseSerials.erase(at->GetPlugRef().GetSerial());
    mPoses.erase(at);
    return true;
}

// --- takes ----------------------------------------------------------------------------------

template <class Visit>
void YMoxScene::ForEachTakeContainer(Visit visit) const
{
    if (mCameraSwitcherNode)
        visit(static_cast<YMoxTakeNodeContainer*>(mCameraSwitcherNode));
    ForEachRegisteredTakeContainer(visit);
}

template <class Visit>
void YMoxScene::ForEachRegisteredTakeContainer(Visit visit) const
{
    YMoxSceneRegistry& registry = *mRegistry;
    for (int i = 0; i < registry.GetNodeCount(); ++i)
        visit(static_cast<YMoxTakeNodeContainer*>(registry.GetNode(i)));
    // Textures, materials and generic nodes are listed as scene objects;
    // those of their classes carry takes.
    auto visitObject = [&](YMoxObject* object) {
        if (auto* container = dynamic_cast<YMoxTakeNodeContainer*>(object))
            visit(container);
    };
    for (int i = 0; i < registry.GetTextureCount(); ++i)
        visitObject(registry.GetTexture(i));
    for (int i = 0; i < registry.GetMaterialCount(); ++i)
        visitObject(registry.GetMaterial(i));
    for (int i = 0; i < registry.GetGenericNodeCount(); ++i)
        visitObject(registry.GetGenericNode(i));
}

bool YMoxScene::TakeFailure(int text, const char* name)
{
    YString message(kTakeTexts[text]);
    message += name ? name : "";
    mError.SetLastError(eTakeError, message.Buffer());
    return false;
}

bool YMoxScene::CreateTake(const char* name)
{
    bool all = true;
    ForEachTakeContainer([&](YMoxTakeNodeContainer* container) {
        if (!container->AddTakeNode(name))
            all = false;
    });
    return all || TakeFailure(eTakeExists, name);
}

bool YMoxScene::RemoveTake(const char* name)
{
    bool all = true;
    ForEachTakeContainer([&](YMoxTakeNodeContainer* container) {
        if (!container->RemoveTakeNodeByName(name))
            all = false;
    });
    return all || TakeFailure(eTakeMissing, name);
}

bool YMoxScene::SetCurrentTake(const char* name)
{
    mCurrentTakeName = YString(name ? name : "");
    bool all = true;
    // The camera-switcher node stands outside the registry. The registered
    // objects take the selection up when next asked, unless some of them
    // cannot: then each is asked now, so that those record their failure.
    auto* switcher = static_cast<YMoxTakeNodeContainer*>(mCameraSwitcherNode);
    if (switcher && !switcher->SetCurrentTakeNodeByName(name))
        all = false;
    if (!mRegistry->GetTakeSelection().Select(name))
        ForEachRegisteredTakeContainer([&](YMoxTakeNodeContainer* container) {
            if (!container->SetCurrentTakeNodeByName(name))
                all = false;
        });
    return all || TakeFailure(eTakeNotSelectable, name);
}

void YMoxScene::ClearCurrentTake()
{
    // Every object has its default take, so selecting it records nothing.
    static_cast<void>(SetCurrentTake(YMoxTakeNodeContainer::kDefaultTakeName));
    mCurrentTakeName = YString("");
}

void YMoxScene::FillTakeNameArray(std::vector<YString>& names) const
{
    names.clear();
    // The take nodes keep their names for the whole walk.
    std::unordered_set<std::string_view, YKeyedNameHash> seen;
    ForEachTakeContainer([&](YMoxTakeNodeContainer* container) {
        for (int i = 0; i < container->GetTakeNodeCount(); ++i) {
            const char* takeName = container->GetTakeNodeName(i);
            if (takeName && seen.insert(takeName).second)
                names.emplace_back(takeName);
        }
    });
}

bool YMoxScene::HasTake(const char* name) const
{
    if (!name)
        return false;
    const std::string_view wanted(name);
    bool found = false;
    ForEachTakeContainer([&](YMoxTakeNodeContainer* container) {
        for (int i = 0; !found && i < container->GetTakeNodeCount(); ++i) {
            const char* takeName = container->GetTakeNodeName(i);
            found = takeName && wanted == takeName;
        }
    });
    return found;
}

bool YMoxScene::SetTakeInfo(const YTakeInfo& takeInfo)
{
    if (!HasTake(takeInfo.mName.Buffer()))
        return false;
    if (YTakeInfo* existing = GetTakeInfo(takeInfo.mName.Buffer())) {
        existing->Assign(takeInfo);
        return true;
    }
    AppendTakeInfo(takeInfo);
    return true;
}

YTakeInfo* YMoxScene::GetTakeInfo(const char* name) const
{
    if (!name)
        return nullptr;
    for (const auto& takeInfo : mTakeInfos)
        if (takeInfo->mName == name)
            return takeInfo.get();
    return nullptr;
}

void YMoxScene::AppendTakeInfo(const YTakeInfo& takeInfo) { mTakeInfos.push_back(std::make_unique<YTakeInfo>(takeInfo)); }

YTakeInfo* YMoxScene::GetTakeInfoAt(int index) const
{
    if (index < 0 || index >= GetTakeInfoCount())
        return nullptr;
    return mTakeInfos[static_cast<size_t>(index)].get();
}
