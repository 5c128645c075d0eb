#include "plugin/LwSceneExporter.h"

#include "plugin/LwAxisConversion.h"
#include "plugin/LwObjectManager.h"
#include "plugin/LwServiceFetch.h"
#include "scene/YMoxScene.h"

namespace {

const char* const kExporterErrors[] = {"Cannot export the scene"};

} // namespace

// The root node "Mox_Root" turns the host's axes into the library's.
LwSceneExporter::LwSceneExporter() : mManager(LwObjectManager::Create()), mError(kExporterErrors, 1)
{
    if (!mManager)
        return;
    mScene = mManager->CreateScene();
    mRootNode = mManager->CreateNode("Mox_Root", kLwNoItem);
    if (!mScene || !mRootNode)
        return;
    mRootNode->SetLclRotation(YVector4(kLwRootRotation[0], kLwRootRotation[1], kLwRootRotation[2], 1.0));
    if (!mScene->GetRootNode()->AddChild(mRootNode))
        mRootNode = nullptr;
}

// The manager destroys the scene and every node, attribute, material,
// texture and cluster the export made.
LwSceneExporter::~LwSceneExporter() = default;

bool LwSceneExporter::Init(LwGlobalFunc global, void* local)
{
    mInitialised = false;
    if (!local) {
        mError.SetLastError(0, "The host gave no server record.");
        return false;
    }
    mGlobal = global;
    mLocal = local;
    LwServiceFetch fetch(global, mError);
    fetch.Get(mItemInfo, kLwItemInfoService)
        .Get(mObjectInfo, kLwObjectInfoService)
        .Get(mSceneObjects, kLwSceneObjectsService)
        .Get(mCameraInfo, kLwCameraInfoService)
        .Get(mBoneInfo, kLwBoneInfoService)
        .Get(mLightInfo, kLwLightInfoService)
        .Get(mSurfaces, kLwSurfaceFuncsService)
        .Get(mTextures, kLwTextureFuncsService)
        .Get(mChannelInfo, kLwChannelInfoService)
        .Get(mEnvelopes, kLwEnvelopesService)
        .Get(mImageList, kLwImageListService)
        .Get(mMessages, kLwMessagesService);
    mInitialised = fetch.Ok();
    return mInitialised;
}

int LwSceneExporter::Export(int flags, const char* fileName, const char* takeName)
{
    if (!mInitialised || !fileName || !*fileName)
        return -1;
    mFlags = flags;
    mFileName = fileName;
    mTakeName = takeName ? takeName : "";
    return Run();
}
