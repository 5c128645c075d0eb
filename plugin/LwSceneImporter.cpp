/*
 * Checks the arguments and gathers the host records an import needs, then hands the stored request
 * to Run; Init has to succeed before Import gets past its first test.
 */
#include "plugin/LwSceneImporter.h"

#include "plugin/LwServiceFetch.h"

namespace {

const char* const kImporterErrors[] = {"Cannot import the scene"};

} // namespace

LwSceneImporter::LwSceneImporter() : mError(kImporterErrors, 1) {}

bool LwSceneImporter::Init(LwGlobalFunc global, void* local)
{
    // Cleared before the null test, so that a repeated Init without a local record also blocks
    // Import, although the service pointers of the earlier call remain.
    mInitialised = false;
    if (!local) {
        mError.SetLastError(0, "The host gave no server record.");
        return false;
    }
    mGlobal = global;
    mLocal = local;
    LwServiceFetch fetch(global, mError);
    fetch.Get(mItemInfo, kLwItemInfoService)
        .Get(mChannelInfo, kLwChannelInfoService)
        .Get(mEnvelopes, kLwEnvelopesService)
        .Get(mMessages, kLwMessagesService)
        .Get(mSceneObjects, kLwSceneObjectsService);
    mInitialised = fetch.Ok();
    return mInitialised;
}

int LwSceneImporter::Import(const char* fileName, const char* objectFolder, int takeIndex)
{
    if (!mInitialised || !fileName || !*fileName)
        return -1;
    mFileName = fileName;
    mObjectFolder = objectFolder ? objectFolder : "";
    mTakeIndex = takeIndex;
    return Run();
}
