#include "plugin/LwSceneExporter.h"

#include "plugin/LwServiceFetch.h"

namespace {

const char* const kExporterErrors[] = {"Cannot export the scene"};

} // namespace

LwSceneExporter::LwSceneExporter() : mError(kExporterErrors, 1) {}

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
