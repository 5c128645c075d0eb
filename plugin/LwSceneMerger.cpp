/*
 * Validates a merge request and passes it to Run, relying on the importer it owns for the host
 * services; Init has to succeed before Merge.
 */
#include "plugin/LwSceneMerger.h"

namespace {

const char* const kMergerErrors[] = {"Cannot merge the scene"};

} // namespace

LwSceneMerger::LwSceneMerger() : mError(kMergerErrors, 1) {}

bool LwSceneMerger::Init(LwGlobalFunc global, void* local)
{
    mInitialised = mImporter.Init(global, local);
    // Copied because callers see only this class's error, not the importer's.
    if (!mInitialised)
        mError.SetLastError(0, mImporter.GetError().GetLastErrorString());
    return mInitialised;
}

int LwSceneMerger::Merge(const char* fileName, int takeIndex)
{
    if (!mInitialised || !fileName || !*fileName)
        return -1;
    mFileName = fileName;
    mTakeIndex = takeIndex;
    return Run();
}
