// The export request's driver: fetches the host services the export needs
// and writes the host's current scene into a native file.
#pragma once

#include "kernel/YError.h"
#include "kernel/YString.h"
#include "plugin/host/LwAnimationServices.h"
#include "plugin/host/LwImageServices.h"
#include "plugin/host/LwItemServices.h"
#include "plugin/host/LwMessageServices.h"
#include "plugin/host/LwObjectServices.h"
#include "plugin/host/LwSurfaceServices.h"

class LwSceneExporter {
public:
    LwSceneExporter();
    LwSceneExporter(const LwSceneExporter&) = delete;
    LwSceneExporter& operator=(const LwSceneExporter&) = delete;

    // Keeps both and fetches every service the export uses; false without a
    // local record or when the host withholds a service (the first missing
    // one is named in the error; a null lookup offers none).
    [[nodiscard]] bool Init(LwGlobalFunc global, void* local);
    // A silent run asks no questions (their answer is then "yes").
    void SetInteractive(bool interactive) { mInteractive = interactive; }
    bool IsInteractive() const { return mInteractive; }

    // -1 when not initialised or without a file name; 0 when a step fails
    // or nothing is to be exported; 1 when the file was written.
    [[nodiscard]] int Export(int flags, const char* fileName, const char* takeName);

    const YError& GetError() const { return mError; }

private:
    // Walks the host scene and writes the file (its own source).
    int Run();

    bool mInitialised = false;
    LwGlobalFunc mGlobal = nullptr;
    void* mLocal = nullptr;
    LwItemInfoFuncs* mItemInfo = nullptr;
    LwObjectInfoFuncs* mObjectInfo = nullptr;
    LwSceneObjectsFuncs* mSceneObjects = nullptr;
    LwCameraInfoFuncs* mCameraInfo = nullptr;
    LwBoneInfoFuncs* mBoneInfo = nullptr;
    LwLightInfoFuncs* mLightInfo = nullptr;
    LwSurfaceFuncs* mSurfaces = nullptr;
    LwTextureFuncs* mTextures = nullptr;
    LwChannelInfoFuncs* mChannelInfo = nullptr;
    LwEnvelopeFuncs* mEnvelopes = nullptr;
    LwImageListFuncs* mImageList = nullptr;
    LwMessageFuncs* mMessages = nullptr;
    int mFlags = 0;
    YString mFileName;
    YString mTakeName;
    bool mInteractive = true;
    YError mError;
};
