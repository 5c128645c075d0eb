// One scene in memory: the node tree, its registry, the global settings and
// the takes.
//
// YMoxScene holds the registry (YMoxSceneRegistry.h) whose root node
// "Model::RootNode" carries the tree; a hidden camera-switcher node outside
// the tree, neither registered nor a child of the root; the characters,
// control-set plugs and character poses it owns; the poses that belong to
// it (owned by the manager); the global light, camera and time settings
// (the camera settings with their seven producer camera nodes, also outside
// the tree); the scene information; the take informations and the name of the current take.
//
// Takes are scene-wide: a take exists when the scene's objects have a take
// node of that name. CreateTake, RemoveTake, SetCurrentTake and
// FillTakeNameArray all visit the same objects in the same order: the
// camera-switcher node, then every registered node, texture, material and
// generic node, in registry order. Every object is asked even after one
// failed, so whatever could be done was done; a failure records code 0 with
// the operation's text followed by the name. Each visit costs one step per
// object and take node, except a selection that every object can make: the
// registry's take selection records it once and each object takes it up
// when next asked (YMoxTakeNodeContainer.h).
//
// Characters, control-set plugs and character poses belong to a higher
// layer: the scene makes them through the records of YMoxObjectFactories.h,
// and a Create answers -1 while the record is empty.
//
// The object manager makes and destroys scenes (CreateScene, DestroyScene);
// the scene destroys its camera-switcher node and scene information through
// it. The tree outlives the scene: DestroyScene with its recursive flag
// destroys it afterwards. A registry's root is never moved under another
// node; a scene whose root was removed all the same treats its tree as
// empty. Not copyable.
#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include "kernel/YError.h"
#include "kernel/YString.h"
#include "object/YWeakAnchor.h"
#include "object/YWeakRef.h"
#include "scene/YMoxObject.h"

class YMoxCameraSwitcher;
class YMoxCharacter;
class YMoxCharacterPose;
class YMoxControlSetPlug;
class YMoxGenericNode;
class YMoxNode;
class YMoxObjectManager;
class YMoxPose;
class YMoxSceneCameraSettings;
class YMoxSceneInfo;
class YMoxSceneLightSettings;
class YMoxSceneRegistry;
class YMoxSceneTimeSettings;
class YMoxTakeNodeContainer;
class YTakeInfo;

// Releases a scene object (YMoxObject::Destroy), then deletes it.
struct YMoxReleasingDeleter {
    void operator()(YMoxObject* object) const;
};

class YMoxScene {
public:
    // Codes of the scene's error holder.
    enum EError : int { eTakeError = 0, eKindNotRegistered = 1 };

    // Registry with its root, the camera-switcher node "Model::Camera
    // Switcher" (invisible, shading 1, with a new switcher), the light,
    // camera (with their producer nodes) and time settings; no scene
    // information, no take information.
    explicit YMoxScene(YMoxObjectManager* manager);
    // The registry goes (its nodes stay with the manager, its generic nodes
    // leave it), the camera-switcher node is destroyed with its sub-tree,
    // the scene information through the manager, the characters, plugs and
    // character poses released and deleted; the tree is left.
    ~YMoxScene();
    YMoxScene(const YMoxScene&) = delete;
    YMoxScene& operator=(const YMoxScene&) = delete;

    // Empties the scene, keeping the root node, the camera-switcher node
    // and the registry: the root's sub-trees are destroyed and its takes
    // other than "Default" removed; the camera-switcher node is renamed,
    // hidden, given shading 1, index 0 and only its default take; the scene
    // information, characters, plugs, character poses and the pose list
    // go; generic nodes leave the registry and are destroyed; the settings
    // are reset; the current take name and the take informations go.
    // Registered materials, textures, video clips and deformers stay.
    void Clear();

    // --- tree, registry and settings ------------------------------------------------
    // Null when the root was removed from the registry.
    YMoxNode* GetRootNode() const;
    YMoxNode* GetCameraSwitcherNode() const { return mCameraSwitcherNode; }
    // The switcher of the camera-switcher node, or null.
    YMoxCameraSwitcher* GetCameraSwitcher() const;
    YMoxSceneRegistry* GetSceneRegistry() const { return mRegistry.get(); }
    // The current camera-switcher node is destroyed through the manager
    // (with its sub-tree) and the node takes its place; nothing for the
    // current node itself.
    void SetCameraSwitcherNode(YMoxNode* node);
    // True when no registered object of the object's name space has the name.
    bool IsNameUnique(const YMoxObject* object, const char* name) const;
    // Emptied, then every registered texture (material) in registry order.
    void FillTextureArray(std::vector<YMoxObject*>& textures) const;
    void FillMaterialArray(std::vector<YMoxObject*>& materials) const;

    int GetGenericNodeCount() const;
    // Null out of range (the registry records its index error).
    YMoxGenericNode* GetGenericNode(int index) const;
    // Moves the generic node into this scene's registry; false for null.
    [[nodiscard]] bool AddGenericNode(YMoxGenericNode* genericNode);
    // Takes the generic node out of this scene's registry; false for null
    // and for a node not in this scene.
    [[nodiscard]] bool RemoveGenericNode(YMoxGenericNode* genericNode);

    // The registry's deformers (type 0 all, 1 skin, 2 cluster).
    int GetDeformerCount(int type) const;
    YMoxObject* GetDeformer(int index, int type) const;
    YMoxObject* FindDeformer(const char* name) const;
    bool AddDeformer(YMoxObject* deformer);
    [[nodiscard]] bool RemoveDeformer(YMoxObject* deformer);

    // --- connection passes (YMoxSceneConnections.h) ------------------------------------
    // Before a native write: the materials, textures, video clips and skin
    // clusters of the registered nodes' geometries become plug connections
    // (a clip made for every texture and light gobo that has a file but no
    // clip; a skin deformer per skinned geometry and a cluster deformer per
    // linked cluster, registered here). After a native read: the
    // connections are baked back into layer elements and clusters. The
    // material and texture passes answer the number of registered nodes,
    // BakeDeformerConnections the number of skins. ClearDeformers takes
    // every registered deformer out (cluster deformers first), however often
    // it was added, and destroys it through the manager.
    int ConnectMaterials();
    int ConnectTextures();
    void ConnectVideos();
    void ConnectDeformers();
    int BakeMaterialConnections();
    int BakeTextureConnections();
    int BakeDeformerConnections();
    void ClearDeformers();

    YMoxSceneLightSettings* GetGlobalLightSettings() const { return mLightSettings.get(); }
    YMoxSceneCameraSettings* GetGlobalCameraSettings() const { return mCameraSettings.get(); }
    YMoxSceneTimeSettings* GetGlobalTimeSettings() const { return mTimeSettings.get(); }

    // A weak reference only; an information set here must come from the
    // manager (CreateSceneInfo), which the scene destroys it through. Null
    // when none was set or the manager destroyed it.
    YMoxSceneInfo* GetSceneInfo() const { return mSceneInfo.Get(); }
    void SetSceneInfo(YMoxSceneInfo* sceneInfo);

    // What weak references to the scene name it through (holders of a
    // scene the manager may destroy: a character pose's own scene).
    YPlug* GetWeakAnchor() const { return mAnchor.Get(); }

    // --- characters, control-set plugs, character poses and poses ---------------------
    // Create makes the object named with its prefix ("Constraint::",
    // "ControlSetPlug::", "Pose::"), appends it and answers its index; -1
    // when it cannot be made, with eKindNotRegistered recorded when the
    // character layer has not filled the kind's record. Destroy outside the list does nothing;
    // otherwise the object leaves the list, is released and deleted. Get
    // answers null out of range.
    int GetCharacterCount() const { return static_cast<int>(mCharacters.size()); }
    YMoxCharacter* GetCharacter(int index) const;
    int CreateCharacter(const char* name);
    void DestroyCharacter(int index);
    int GetControlSetPlugCount() const { return static_cast<int>(mControlSetPlugs.size()); }
    YMoxControlSetPlug* GetControlSetPlug(int index) const;
    int CreateControlSetPlug(const char* name);
    void DestroyControlSetPlug(int index);
    int GetCharacterPoseCount() const { return static_cast<int>(mCharacterPoses.size()); }
    YMoxCharacterPose* GetCharacterPose(int index) const;
    int CreateCharacterPose(const char* name);
    void DestroyCharacterPose(int index);

    // Poses are listed, never destroyed, by the scene; the list holds them
    // weakly. A pose the manager destroyed keeps its place, answering null,
    // until RemovePoseAt takes it out or Clear empties the list: indices
    // stay put meanwhile. GetLivePoseCount counts the poses that live.
    int GetPoseCount() const { return static_cast<int>(mPoses.size()); }
    int GetLivePoseCount() const;
    // Null out of range and for a pose that is gone.
    YMoxPose* GetPose(int index) const;
    // False for null and for a listed pose.
    [[nodiscard]] bool AddPose(YMoxPose* pose);
    // False when the pose is not listed (or the index out of range); the
    // place of a gone pose is taken out by its index.
    [[nodiscard]] bool RemovePose(YMoxPose* pose);
    [[nodiscard]] bool RemovePoseAt(int index);

    // --- takes ---------------------------------------------------------------------------
    // Adds a take node of the name to every object; false ("At least one
    // node, texture or material already has a take called <name>") when
    // any object refused.
    [[nodiscard]] bool CreateTake(const char* name);
    // Removes the take node of the name from every object; false ("Not all
    // nodes, textures and materials have a take called <name>") when any
    // object had none.
    [[nodiscard]] bool RemoveTake(const char* name);
    // Records the name and selects the take on every object (one without it
    // falls back to its default take); false ("Not all nodes have a take
    // node called <name>") when any object had none.
    [[nodiscard]] bool SetCurrentTake(const char* name);
    const YString& GetCurrentTakeName() const { return mCurrentTakeName; }
    // Back to the empty current take name of a new scene: every object's
    // default take becomes current, and nothing is recorded (an empty name
    // given to SetCurrentTake names a take that no object has).
    void ClearCurrentTake();
    // Emptied, then every distinct take name (case-sensitive) in the order
    // of first appearance over the objects.
    void FillTakeNameArray(std::vector<YString>& names) const;
    bool HasTake(const char* name) const;
    // False, nothing stored, when no object has the take; otherwise the
    // information of that name is overwritten, or a copy appended.
    [[nodiscard]] bool SetTakeInfo(const YTakeInfo& takeInfo);
    // The first information of that name (case-sensitive), or null.
    YTakeInfo* GetTakeInfo(const char* name) const;
    // The native reader appends the informations it reads as they are.
    void AppendTakeInfo(const YTakeInfo& takeInfo);
    int GetTakeInfoCount() const { return static_cast<int>(mTakeInfos.size()); }
    // Null out of range.
    YTakeInfo* GetTakeInfoAt(int index) const;

    // --- errors ----------------------------------------------------------------------------
    YError& GetError() { return mError; }
    int GetLastErrorID() const { return mError.GetLastErrorID(); }
    const char* GetLastErrorString() const { return mError.GetLastErrorString(); }

    YMoxObjectManager* GetManager() const { return mManager; }

private:
    // An object the scene owns, as its own type and as the base it
    // releases and deletes.
    template <class T>
    struct Owned {
        T* object;
        std::unique_ptr<YMoxObject, YMoxReleasingDeleter> base;
    };
    template <class T>
    using OwnedList = std::vector<Owned<T>>;

    // The steps of construction, Clear and destruction.
    void MakeCameraSwitcherNode();
    void ResetCameraSwitcherNode();
    void ClearTree();
    void DestroySceneInfo();
    void DestroyCharacterObjects();
    void DestroyGenericNodes();
    // Takes the registry's first generic node out of it whatever its use
    // count; the node, or null for an object that is no generic node.
    YMoxGenericNode* TakeOutFirstGenericNode();
    // Every generic node of the manager that still names the registry
    // forgets it.
    void ForgetRegistryInGenericNodes();
    void DeleteTakeInfos();

    // Calls visit on every take-node container of the scene, in take order.
    template <class Visit>
    void ForEachTakeContainer(Visit visit) const;
    // The same without the camera-switcher node.
    template <class Visit>
    void ForEachRegisteredTakeContainer(Visit visit) const;
    // Records code 0 with the text of the operation and the name; false.
    bool TakeFailure(int text, const char* name);

    template <class T, class Record>
    int CreateIn(OwnedList<T>& list, const Record& record, const char* prefix, const char* name);
    template <class T>
    static void DestroyIn(OwnedList<T>& list, int index);
    template <class T>
    static T* GetIn(const OwnedList<T>& list, int index);
    // Releases and deletes every object, first to last.
    template <class T>
    static void DestroyAllIn(OwnedList<T>& list);

    YMoxObjectManager* mManager; // borrowed
    std::unique_ptr<YMoxSceneRegistry> mRegistry;
    YMoxNode* mCameraSwitcherNode = nullptr; // the manager owns it; the scene destroys it
    OwnedList<YMoxCharacter> mCharacters;
    OwnedList<YMoxControlSetPlug> mControlSetPlugs;
    OwnedList<YMoxCharacterPose> mCharacterPoses;
    std::vector<YWeakRef<YMoxPose>> mPoses; // the manager owns poses
    // The serials of the listed poses' anchors: unlike addresses, never
    // those of a pose made after a listed one went.
    std::unordered_set<uint32_t> mPoseSerials;
    std::unique_ptr<YMoxSceneLightSettings> mLightSettings;
    std::unique_ptr<YMoxSceneCameraSettings> mCameraSettings;
    std::unique_ptr<YMoxSceneTimeSettings> mTimeSettings;
    YString mCurrentTakeName;
    std::vector<std::unique_ptr<YTakeInfo>> mTakeInfos;
    YWeakRef<YMoxSceneInfo> mSceneInfo; // the manager owns it; the scene destroys it
    YError mError;
    YWeakAnchor mAnchor;
};
