// The scene-wide viewing cameras that belong to no node of the tree.
//
// YMoxSceneCameraSettings holds the seven producer cameras (perspective,
// top, bottom, front, back, right, left), the name of the camera a viewer
// starts with and the default viewing mode. Each scene makes one with its
// object manager and itself, resets it when it is cleared and destroys it
// with itself. The producer cameras belong to the settings: their nodes
// ("Model::Producer Perspective" ...) are made by the manager, invisible,
// and never attached under the scene's root; the settings destroy them
// (with their cameras) through the manager, which must outlive them.
//
// The reset gives each producer camera the camera's own defaults, then a
// focal length for 40 degrees, its projection, planes, position and up
// vector (table kProducers in the source). CopyProducerCamera copies a
// camera's settings into the producer camera of the same name.
//
// The settings reach the scene's node tree through an access that the scene
// class installs (SetSceneRootAccess); without one, or without a scene,
// SetDefaultCamera accepts the producer names and "Camera Switcher" only.
//
// Failures: SetDefaultCamera with null records code 0 "Null parameter.",
// with a name that is none of the fixed names and no node of the scene's
// tree code 1 "Unknown camera name."; both answer false and keep the name.
#pragma once

#include "kernel/YError.h"
#include "kernel/YString.h"

class YMoxCamera;
class YMoxNode;
class YMoxObjectManager;
class YMoxScene;

class YMoxSceneCameraSettings {
public:
    enum EError : int { eNullParameter = 0, eUnknownCameraName = 1 };
    // The producers, in the order of their cameras and nodes.
    enum EProducer : int { ePerspective, eTop, eBottom, eFront, eBack, eRight, eLeft, eProducerCount };

    // Seven cameras and nodes from the manager (borrowed, as is the scene),
    // then ResetToDefaults.
    YMoxSceneCameraSettings(YMoxObjectManager* manager, YMoxScene* scene);
    // Destroys the producer nodes with their cameras through the manager.
    ~YMoxSceneCameraSettings();
    YMoxSceneCameraSettings(const YMoxSceneCameraSettings&) = delete;
    YMoxSceneCameraSettings& operator=(const YMoxSceneCameraSettings&) = delete;

    // "Producer Perspective", viewing mode 0, the producer table.
    void ResetToDefaults();
    // The other's names, mode and producer cameras' settings (not the nodes).
    void Assign(const YMoxSceneCameraSettings& other);

    // A producer name, "Camera Switcher" or the name of a node of the
    // scene's tree; false (name kept) otherwise.
    [[nodiscard]] bool SetDefaultCamera(const char* name);
    const YString& GetDefaultCamera() const { return mDefaultCamera; }
    void SetDefaultViewingMode(int mode) { mDefaultViewingMode = mode; }
    int GetDefaultViewingMode() const { return mDefaultViewingMode; }

    // The camera of the producer whose name equals the given one exactly
    // takes c's settings; nothing for an empty name, a null camera or
    // another name.
    void CopyProducerCamera(YString name, const YMoxCamera* camera);

    YMoxCamera* GetProducerCamera(EProducer which) const { return mCameras[which]; }
    YMoxNode* GetProducerCameraNode(EProducer which) const { return mNodes[which]; }
    // The producer's name ("Producer Perspective" ...), null outside the list.
    static const char* GetProducerName(int which);

    YMoxCamera* GetProducerPerspectiveCamera() const { return mCameras[ePerspective]; }
    YMoxCamera* GetProducerTopCamera() const { return mCameras[eTop]; }
    YMoxCamera* GetProducerBottomCamera() const { return mCameras[eBottom]; }
    YMoxCamera* GetProducerFrontCamera() const { return mCameras[eFront]; }
    YMoxCamera* GetProducerBackCamera() const { return mCameras[eBack]; }
    YMoxCamera* GetProducerRightCamera() const { return mCameras[eRight]; }
    YMoxCamera* GetProducerLeftCamera() const { return mCameras[eLeft]; }
    YMoxNode* GetProducerPerspectiveCameraNode() const { return mNodes[ePerspective]; }
    YMoxNode* GetProducerTopCameraNode() const { return mNodes[eTop]; }
    YMoxNode* GetProducerBottomCameraNode() const { return mNodes[eBottom]; }
    YMoxNode* GetProducerFrontCameraNode() const { return mNodes[eFront]; }
    YMoxNode* GetProducerBackCameraNode() const { return mNodes[eBack]; }
    YMoxNode* GetProducerRightCameraNode() const { return mNodes[eRight]; }
    YMoxNode* GetProducerLeftCameraNode() const { return mNodes[eLeft]; }

    YError& GetError() { return mError; }
    int GetLastErrorID() const { return mError.GetLastErrorID(); }
    const char* GetLastErrorString() const { return mError.GetLastErrorString(); }

    // The root node of a scene (null for none).
    using SceneRootAccess = YMoxNode* (*)(YMoxScene* scene);
    // Installs the access (null: none); process-wide, set at start-up.
    static void SetSceneRootAccess(SceneRootAccess access);

private:
    // Whether a node of that name is in the scene's tree.
    bool SceneHasNode(const char* name) const;

    YMoxObjectManager* mManager; // borrowed
    YMoxScene* mScene;           // borrowed
    YString mDefaultCamera;
    int mDefaultViewingMode = 0;
    YMoxCamera* mCameras[eProducerCount] = {}; // owned by the manager, destroyed through it
    YMoxNode* mNodes[eProducerCount] = {};     // likewise
    YError mError;
};
