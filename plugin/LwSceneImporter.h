// The import request's driver: fetches the host services the import needs
// and rebuilds one take of a native file as host items.
#pragma once

#include "kernel/YError.h"
#include "kernel/YString.h"
#include "plugin/host/LwAnimationServices.h"
#include "plugin/host/LwItemServices.h"
#include "plugin/host/LwMessageServices.h"

class LwSceneImporter {
public:
    LwSceneImporter();
    LwSceneImporter(const LwSceneImporter&) = delete;
    LwSceneImporter& operator=(const LwSceneImporter&) = delete;

    // Keeps both and fetches every service the import uses; false without a
    // local record or when the host withholds a service (named in the
    // error; a null lookup offers none).
    [[nodiscard]] bool Init(LwGlobalFunc global, void* local);
    void SetInteractive(bool interactive) { mInteractive = interactive; }
    bool IsInteractive() const { return mInteractive; }

    // -1 when not initialised or without a file name; 0 on failure; 1 when
    // the take was imported.
    [[nodiscard]] int Import(const char* fileName, const char* objectFolder, int takeIndex);

    const YError& GetError() const { return mError; }
    LwMessageFuncs* GetMessages() const { return mMessages; }

private:
    // Reads the file and creates the host items (its own source).
    int Run();

    bool mInitialised = false;
    LwGlobalFunc mGlobal = nullptr;
    void* mLocal = nullptr;
    LwItemInfoFuncs* mItemInfo = nullptr;
    LwChannelInfoFuncs* mChannelInfo = nullptr;
    LwEnvelopeFuncs* mEnvelopes = nullptr;
    LwMessageFuncs* mMessages = nullptr;
    LwSceneObjectsFuncs* mSceneObjects = nullptr;
    YString mFileName;
    YString mObjectFolder;
    int mTakeIndex = 0;
    bool mInteractive = true;
    YError mError;
};
