/*
 * Each producer has one index, its EProducer value, which picks its row in the table, its camera
 * and its node. The constructor makes the cameras, then the nodes that carry them, and ends with
 * the same reset that later calls use. Names are compared exactly and case-sensitively, against
 * the fixed table first and the scene's tree last. The tree is reached through one process-wide
 * function pointer, so this code needs no definition of the scene class.
 */
#include "scene/YMoxSceneCameraSettings.h"

#include <atomic>
#include <cstring>
#include <iterator>

#include "kernel/YVector.h"
#include "scene/YMoxObjectManager.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/node/YMoxNode.h"

namespace {

// The position of a text is its error code, and the constructor passes the count 2 to the error
// holder, so a new code needs its text here and a higher count there.
const char* const kCameraSettingsErrors[] = {"Null parameter.", "Unknown camera name."};

constexpr const char* kCameraSwitcherName = "Camera Switcher";
constexpr const char* kDefaultCameraName = "Producer Perspective";
constexpr double kProducerFieldOfView = 40.0;

// The producers, in EProducer order, and the values each gets after the
// camera's own reset.
struct Producer {
    const char* name;
    int projection;
    double nearPlane;
    double farPlane;
    double position[3];
    double up[3];
};
// Row i must describe the producer whose EProducer value is i: eFront is 3, and row 3 is "Producer
// Front" at z 4000. The assertion below checks only the number of rows, so a swapped pair would
// still compile. Top and bottom sit on the y axis, where an up vector along y would be parallel to
// the line to the origin, hence their up vector along -z.
constexpr Producer kProducers[] = {
    {"Producer Perspective", eMoxPerspective, 10.0, 4000.0, {0.0, 71.3, 287.5}, {0.0, 1.0, 0.0}},
    {"Producer Top", eMoxOrthographic, 1.0, 30000.0, {0.0, 4000.0, 0.0}, {0.0, 0.0, -1.0}},
    {"Producer Bottom", eMoxOrthographic, 1.0, 30000.0, {0.0, -4000.0, 0.0}, {0.0, 0.0, -1.0}},
    {"Producer Front", eMoxOrthographic, 1.0, 30000.0, {0.0, 0.0, 4000.0}, {0.0, 1.0, 0.0}},
    {"Producer Back", eMoxOrthographic, 1.0, 30000.0, {0.0, 0.0, -4000.0}, {0.0, 1.0, 0.0}},
    {"Producer Right", eMoxOrthographic, 1.0, 30000.0, {4000.0, 0.0, 0.0}, {0.0, 1.0, 0.0}},
    {"Producer Left", eMoxOrthographic, 1.0, 30000.0, {-4000.0, 0.0, 0.0}, {0.0, 1.0, 0.0}},
};
static_assert(std::size(kProducers) == YMoxSceneCameraSettings::eProducerCount, "one row per producer");

// The order in which CopyProducerCamera compares the names.
constexpr YMoxSceneCameraSettings::EProducer kCopyOrder[] = {
    YMoxSceneCameraSettings::ePerspective, YMoxSceneCameraSettings::eTop,   YMoxSceneCameraSettings::eFront,
    YMoxSceneCameraSettings::eBack,        YMoxSceneCameraSettings::eRight, YMoxSceneCameraSettings::eLeft,
    YMoxSceneCameraSettings::eBottom};

// Set by every scene as it is made, on whichever thread keeps its manager.
std::atomic<YMoxSceneCameraSettings::SceneRootAccess>& RootAccess()
{
    // Made on the first call, so it exists whichever unit asks first. Relaxed order is enough for
    // the loads and stores because only the pointer itself is passed between threads.
    static std::atomic<YMoxSceneCameraSettings::SceneRootAccess> access{nullptr};
    return access;
}

} // namespace

YMoxSceneCameraSettings::YMoxSceneCameraSettings(YMoxObjectManager* manager, YMoxScene* scene)
    : mManager(manager), mScene(scene), mDefaultCamera(""), mError(kCameraSettingsErrors, 2)
{
    if (mManager) {
        for (YMoxCamera*& camera : mCameras)
            camera = mManager->CreateCamera();
        for (int i = 0; i < eProducerCount; ++i) {
            mNodes[i] = mManager->CreateNode(kProducers[i].name);
            // A node that could not be made leaves a null entry, which the destructor skips.
            if (!mNodes[i])
                continue;
            (void)mNodes[i]->SetNodeAttribute(mCameras[i]);
            mNodes[i]->SetVisibility(false);
        }
    }
    ResetToDefaults();
}

YMoxSceneCameraSettings::~YMoxSceneCameraSettings()
{
    for (int i = 0; i < eProducerCount; ++i) {
        // The camera goes with its node, so both entries are cleared together and no camera is
        // destroyed by itself.
        if (mManager && mNodes[i])
            (void)mManager->DestroyNode(mNodes[i], true);
        mNodes[i] = nullptr;
        mCameras[i] = nullptr;
    }
}

const char* YMoxSceneCameraSettings::GetProducerName(int which)
{
    return which >= 0 && which < eProducerCount ? kProducers[which].name : nullptr;
}

void YMoxSceneCameraSettings::ResetToDefaults()
{
    mDefaultCamera = YString(kDefaultCameraName);
    mDefaultViewingMode = 0;
    for (int i = 0; i < eProducerCount; ++i) {
        YMoxCamera* camera = mCameras[i];
        if (!camera)
            continue;
        const Producer& row = kProducers[i];
        // The camera's own reset must come first, since it would otherwise undo the values of the
        // row set below it.
        camera->Reset();
        // The focal length only: the field-of-view value keeps its own.
        camera->SetFocalLengthFromFieldOfView(kProducerFieldOfView);
        camera->SetProjectionType(row.projection);
        camera->SetNearPlane(row.nearPlane);
        camera->SetFarPlane(row.farPlane);
        camera->SetPosition(YVector4(row.position[0], row.position[1], row.position[2], 1.0));
        camera->SetUpVector(YVector4(row.up[0], row.up[1], row.up[2], 1.0));
    }
}

void YMoxSceneCameraSettings::Assign(const YMoxSceneCameraSettings& other)
{
    mDefaultCamera = other.mDefaultCamera;
    mDefaultViewingMode = other.mDefaultViewingMode;
    // Only pairs that exist on both sides and differ are copied, so assigning an object to itself
    // leaves its cameras alone. The manager, the scene and the last error stay this object's own.
    for (int i = 0; i < eProducerCount; ++i)
        if (mCameras[i] && other.mCameras[i] && mCameras[i] != other.mCameras[i])
            (void)mCameras[i]->Copy(*other.mCameras[i]);
}

bool YMoxSceneCameraSettings::SceneHasNode(const char* name) const
{
    // Loaded once into a local, so the pointer tested for null is the one called even if another
    // is installed in between.
    const SceneRootAccess access = RootAccess().load(std::memory_order_relaxed);
    const YMoxNode* root = mScene && access ? access(mScene) : nullptr;
    return root && root->FindChild(name, true) != nullptr;
}

bool YMoxSceneCameraSettings::SetDefaultCamera(const char* name)
{
    if (!name) {
        mError.SetLastErrorID(eNullParameter);
        return false;
    }
    bool known = std::strcmp(name, kCameraSwitcherName) == 0;
    for (const Producer& row : kProducers)
        known = known || std::strcmp(name, row.name) == 0;
    // The tree is searched only for a name outside the fixed ones, so those are accepted even
    // without a scene. A success does not clear an error recorded earlier.
    if (!known && !SceneHasNode(name)) {
        mError.SetLastErrorID(eUnknownCameraName);
        return false;
    }
    mDefaultCamera = YString(name);
    return true;
}

void YMoxSceneCameraSettings::CopyProducerCamera(YString name, const YMoxCamera* camera)
{
    if (name.IsEmpty() || !camera)
        return;
    // The names in the table differ, so at most one row matches and the order does not change the
    // result. "Producer Front" matches at the third step and writes to mCameras[3].
    for (EProducer which : kCopyOrder) {
        if (std::strcmp(name.Buffer(), kProducers[which].name) != 0)
            continue;
        if (mCameras[which] && mCameras[which] != camera)
            (void)mCameras[which]->Copy(*camera);
        return;
    }
}

void YMoxSceneCameraSettings::SetSceneRootAccess(SceneRootAccess access)
{
    RootAccess().store(access, std::memory_order_relaxed);
}
