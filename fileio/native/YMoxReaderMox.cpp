// The native reader: opening, closing, the layout decision and the read
// order.
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxFileSchema.h"

#include "fileio/YMoxIO.h"
#include "fileio/YStreamOptionsMox.h"
#include "kernel/YPath.h"
#include "scene/node/YMoxNode.h"

YMoxReaderMox::YMoxReaderMox(YMoxObjectManager* manager, YMoxIO* importer)
    : YMoxReader(manager), mImporter(importer)
{
}

YMoxReaderMox::~YMoxReaderMox()
{
    if (mOwnFile && mOwnFile->IsOpen())
        static_cast<void>(Close());
}

// --- open and close ----------------------------------------------------------------

bool YMoxReaderMox::Open(const char* fileName)
{
    GetError().ClearLastError();
    ClearMessage();
    if (!mOwnFile)
        mOwnFile = YMoxObjectStore::Create();
    mCameraResolutionPresent = false;
    const YString path = MakeAbsolutePath(GetCurrentPath(), fileName ? fileName : "");
    YMoxFileHeaderInfo header;
    if (!mOwnFile->ProjectOpen(path, false, false, &header)) {
        const int code = mOwnFile->GetError().GetLastErrorID();
        GetError().SetLastError(code >= eFileCorrupted && code <= eFileNotCreated ? code : eUnidentifiedError,
                                mOwnFile->GetError().GetLastErrorString());
        return false;
    }
    if (header.mCameraResolutionPresent && header.mCameraResolutionW != 0.0 && header.mCameraResolutionH != 0.0 &&
        !header.mCameraResolutionMode.IsEmpty()) {
        mCameraName = header.mCameraName;
        mCameraResolutionMode = header.mCameraResolutionMode;
        mCameraResolutionWidth = header.mCameraResolutionW;
        mCameraResolutionHeight = header.mCameraResolutionH;
        mCameraResolutionPresent = true;
    }
    mFile = mOwnFile.get();
    return true;
}

bool YMoxReaderMox::Close()
{
    if (!mOwnFile || !mOwnFile->IsOpen()) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    const bool closed = mOwnFile->ProjectClose();
    if (!closed) {
        const int code = mOwnFile->GetError().GetLastErrorID();
        if (code == eFileNotOpened)
            GetError().SetLastErrorID(eFileNotOpened);
        else
            GetError().SetLastError(eUnidentifiedError, mOwnFile->GetError().GetLastErrorString());
    }
    if (mFile == mOwnFile.get())
        mFile = nullptr;
    mOwnFile.reset();
    return closed;
}

bool YMoxReaderMox::IsOpen() const
{
    return mOwnFile && mOwnFile->IsOpen();
}

int YMoxReaderMox::GetFileKind() const
{
    if (!IsOpen())
        return 0;
    if (mOwnFile->IsEncrypted())
        return 2;
    return mOwnFile->IsBinary() ? 1 : 0;
}

void YMoxReaderMox::GetFileVersion(int& major, int& minor, int& revision) const
{
    major = minor = revision = 0;
    if (IsOpen())
        SplitFileVersion(mOwnFile->GetSectionVersion(0), &major, &minor, &revision);
}

bool YMoxReaderMox::GetCurrentCameraResolution(YString& cameraName, YString& mode, double& width,
                                               double& height) const
{
    if (!mCameraResolutionPresent)
        return false;
    cameraName = mCameraName;
    mode = mCameraResolutionMode;
    width = mCameraResolutionWidth;
    height = mCameraResolutionHeight;
    return true;
}

// --- small steps shared by every part ---------------------------------------------

bool YMoxReaderMox::IsVersion5() const
{
    return mFile && mFile->IsVersion5Layout();
}

bool YMoxReaderMox::Option(int index) const
{
    return mOptions && mOptions->GetBoolOption(index);
}

void YMoxReaderMox::Status(const char* text, float percentage)
{
    if (mImporter)
        mImporter->Status(0, text, nullptr, percentage);
}

void YMoxReaderMox::Note(const char* text)
{
    YString& message = Message();
    if (!message.IsEmpty())
        message += "\n    ";
    message += text;
}

YMoxNode* YMoxReaderMox::FindModel(const char* fullName)
{
    return static_cast<YMoxNode*>(mModels.Find(fullName));
}

// --- layout decision and read order ----------------------------------------------

void YMoxReaderMox::DetectLayout(bool selectSectionFirst)
{
    (void)selectSectionFirst; // built with the read order
}

bool YMoxReaderMox::Read(YMoxScene* scene, YStreamOptions* options)
{
    return Read(scene, options, nullptr);
}

bool YMoxReaderMox::Read(YMoxScene* scene, YStreamOptions* options, YMoxObjectStore* file)
{
    (void)scene;
    (void)options;
    (void)file;
    GetError().SetLastError(eUnidentifiedError, "The native reader is not built yet");
    return false;
}
