// The merge request's driver: puts one take's animation of a native file
// onto host items that already exist. It fetches its host services through
// the import driver and keeps it as its own state.
#pragma once

#include "kernel/YError.h"
#include "kernel/YString.h"
#include "plugin/LwSceneImporter.h"

class LwSceneMerger {
public:
    LwSceneMerger();
    LwSceneMerger(const LwSceneMerger&) = delete;
    LwSceneMerger& operator=(const LwSceneMerger&) = delete;

    [[nodiscard]] bool Init(LwGlobalFunc global, void* local);
    // -1 when not initialised or without a file name; 0 on failure; 1 when
    // the take was merged.
    [[nodiscard]] int Merge(const char* fileName, int takeIndex);

    const YError& GetError() const { return mError; }

private:
    // Reads the file and keys the matching host items (its own source).
    int Run();

    LwSceneImporter mImporter;
    bool mInitialised = false;
    YString mFileName;
    int mTakeIndex = 0;
    YError mError;
};
