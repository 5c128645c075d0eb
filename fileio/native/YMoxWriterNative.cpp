// What the native writers share: opening and the safe save, the frame of
// a write, options, progress and the field-file error check.
#include "fileio/native/YMoxWriterNative.h"
#include "fileio/native/YMoxFileFormat.h"

#include <utility>

#include "fileio/YIONotifier.h"
#include "fileio/YMoxIO.h"
#include "fileio/YStreamOptionsMotion.h"
#include "fileio/YStreamOptionsMox.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YFile.h"
#include "kernel/YFileSystem.h"
#include "kernel/YPath.h"
#include "scene/YMoxScene.h"
#include "scene/YTakeInfo.h"

YMoxWriterNative::YMoxWriterNative(YMoxObjectManager* manager, YMoxIO* status)
    : YMoxWriter(manager), mStatus(status)
{
}

YMoxWriterNative::~YMoxWriterNative()
{
    if (mOwnFile)
        static_cast<void>(Close());
}

void YMoxWriterNative::SetFileFormat(int format)
{
    if (format >= eFormatAscii && format <= eFormatEncrypted)
        mFileFormat = format;
}

// --- open and close ----------------------------------------------------------------

bool YMoxWriterNative::Open(const char* fileName)
{
    GetError().ClearLastError();
    // The message tells about the file opened here, not an earlier one.
    ClearMessage();
    if (mOwnFile)
        FailClosedFile();
    if (!fileName || !*fileName) {
        GetError().SetLastError(eWriterNotCreated, "Unable to create file (no name)");
        return false;
    }
    // Named out here so that a failed allocation after the twin was made
    // still removes it.
    std::string temp;
    if (YRunGuarded(GetError(), eWriterUnidentified, [&] { return OpenTwin(fileName, temp); }))
        return true;
    if (!temp.empty() && !mOwnFile)
        RemoveFile(YString(temp.c_str()));
    return false;
}

bool YMoxWriterNative::OpenTwin(const char* fileName, std::string& temp)
{
    const YString current = GetCurrentPath();
    std::string target = MakeAbsolutePath(current, fileName).Buffer();
    if (!IsNativeFileExtension(target.c_str()))
        target += std::string(".") + moxfmt::kNativeExtension;

    YMoxObjectStore::Ptr file = YMoxObjectStore::Create();
    YMoxFileHeaderInfo info;
    PrepareFile(*file, info);
    // The temporary twin is created in place (nothing of the target or its
    // data folder is touched until Close replaces the target).
    temp = YMoxFieldFile::GetTempFileName(target.c_str());
    if (!file->CreateFile(temp.c_str(), mFileFormat != eFormatAscii, mFileFormat == eFormatEncrypted, &info)) {
        const int code = file->GetLastErrorID();
        const int mine = code == YMoxFieldFile::eCorrupted ? eWriterCorrupted
                         : code == YMoxFieldFile::eNotCreated ? eWriterNotCreated
                                                                 : eWriterUnidentified;
        GetError().SetLastError(mine, file->GetLastErrorString());
        temp.clear(); // nothing made to remove
        return false;
    }
    // Nothing below allocates: the writer is open exactly when all is set.
    mTargetPath = std::move(target);
    mTempPath = std::move(temp);
    mOwnFile = std::move(file);
    mWriteFailed = false;
    return true;
}

void YMoxWriterNative::FailClosedFile()
{
    // Abandons the own file: its temporary twin goes, the target stays.
    static_cast<void>(mOwnFile->ProjectClose());
    mOwnFile.reset();
    RemoveFile(YString(mTempPath.c_str()));
    mTargetPath.clear();
    mTempPath.clear();
}

bool YMoxWriterNative::Close()
{
    if (!mOwnFile) {
        GetError().SetLastErrorID(eWriterNotOpened);
        return false;
    }
    bool twinSettled = false;
    const bool ok = YRunGuarded(GetError(), eWriterUnidentified, [&] { return CloseTwin(twinSettled); });
    if (!twinSettled) {
        // Memory ran out before the twin was removed or committed: the
        // target stays as it was.
        mOwnFile.reset();
        RemoveFile(YString(mTempPath.c_str()));
    }
    mTargetPath.clear();
    mTempPath.clear();
    mWriteFailed = false;
    return ok;
}

bool YMoxWriterNative::CloseTwin(bool& twinSettled)
{
    const bool failedBefore = mWriteFailed || mOwnFile->GetLastErrorID() != -1;
    const int failedCode = mOwnFile->GetLastErrorID();
    std::string failedText = mOwnFile->GetLastErrorString();
    const bool closed = mOwnFile->ProjectClose();
    bool ok = closed && !failedBefore;
    if (!closed && !failedBefore) {
        const int code = mOwnFile->GetLastErrorID();
        if (code == YMoxFieldFile::eNotOpened)
            GetError().SetLastErrorID(eWriterNotOpened);
        else
            GetError().SetLastError(eWriterUnidentified, mOwnFile->GetLastErrorString());
    } else if (failedBefore && !mWriteFailed) {
        // A field-file failure after the last check of Write (the section
        // end or the Summary).
        GetError().SetLastError(failedCode == YMoxFieldFile::eNoSpace ? eWriterNoSpace : eWriterUnidentified,
                                failedText.c_str());
    }
    mOwnFile.reset();
    if (!ok) {
        RemoveFile(YString(mTempPath.c_str()));
        twinSettled = true;
        return false;
    }
    char message[1024] = {};
    // From here the commit owns the twin: it replaces the target, or stays
    // under its temporary name when it cannot.
    twinSettled = true;
    if (YMoxFieldFile::SafeSaveCommit(mTargetPath.c_str(), message, sizeof message)) {
        if (FileExists(mTempPath.c_str())) {
            // The target could not be replaced: the new file stays
            // under its temporary name, which the message gives.
            GetError().SetLastError(eWriterUnidentified, message);
            return false;
        }
        // Added to what the write noted (media left out), which the
        // caller reads after Close.
        YString& text = Message();
        if (!text.IsEmpty())
            text += "\n";
        text += message;
    }
    return true;
}

bool YMoxWriterNative::IsOpen() const { return mOwnFile != nullptr; }

std::unique_ptr<YStreamOptions> YMoxWriterNative::CreateOptions() { return CreateOptions(nullptr); }

std::unique_ptr<YStreamOptionsMox> YMoxWriterNative::CreateOptions(YMoxObjectStore*)
{
    return YStreamOptionsMox::Create();
}

// --- the frame of a write ------------------------------------------------------------

bool YMoxWriterNative::Write(YMoxScene* scene, YStreamOptions* options)
{
    return Write(scene, options, nullptr);
}

bool YMoxWriterNative::Write(YMoxScene* scene, YStreamOptions* options, YMoxObjectStore* file)
{
    mOptions = nullptr;
    GetError().ClearLastError();
    // A scene written into a caller's open file (a character pose's, by
    // the exporter) is a part of the caller's save: the notifier hears one.
    const bool wasNested = mNestedWrite;
    if (file && file != mOwnFile.get())
        mNestedWrite = true;
    YIONotifier* notifier = Notifier();
    if (notifier)
        notifier->BeginOperation();
    YMoxObjectStore* const own = mOwnFile.get();
    bool ranOutOfMemory = false;
    const bool written = YRunGuarded([&] { return WriteScene(scene, options, file); },
                                     [&](const char* text) {
                                         GetError().SetLastError(eWriterUnidentified, text);
                                         ranOutOfMemory = true;
                                     });
    if (ranOutOfMemory && scene)
        AbandonScene(*scene);
    // Anything recorded on the way (a failed write, a nested pose scene's
    // failure, memory) fails the write, and Close then does not put the
    // file in place.
    const bool ok = written && !GetError().HasError();
    if (!ok && !file && own)
        mWriteFailed = true;
    // The exporter that lent this writer to a caller's file hands on its
    // message, not its error: the message says why.
    if (!ok && file && file != own && GetError().HasError()) {
        YString& text = Message();
        if (!text.IsEmpty())
            text += "\n";
        text += GetLastErrorString();
    }
    mFile = own;
    mOptions = nullptr;
    if (notifier) {
        notifier->EndSteps();
        notifier->EndOperation();
    }
    mOwnOptions.reset();
    mNestedWrite = wasNested;
    return ok;
}

void YMoxWriterNative::AbandonScene(YMoxScene&) {}

bool YMoxWriterNative::BeginScene(YMoxScene* scene, YStreamOptions* options, YMoxObjectStore* file)
{
    bool ready = scene != nullptr && UseOptions(options);
    if (!scene && !GetError().HasError())
        GetError().SetLastErrorID(eWriterNoOptions);
    mFile = file ? file : mOwnFile.get();
    if (ready && !mFile) {
        GetError().SetLastErrorID(eWriterNotCreated);
        ready = false;
    }
    return ready;
}

bool YMoxWriterNative::UseOptions(YStreamOptions* options)
{
    mOptions = nullptr;
    if (options && options->IsA(YStreamOptionsMox::StaticClassId())) {
        mOptions = static_cast<YStreamOptionsMox*>(options);
        return true;
    }
    if (options && options->IsA(YStreamOptionsMotion::StaticClassId())) {
        // A motion-capture export writes animation only: geometry as
        // nulls, no materials, textures, deformers, characters or global
        // settings; videos keep their reset value.
        mOwnOptions = YStreamOptionsMox::Create();
        for (int option : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12})
            mOwnOptions->SetBoolOption(option, false);
        mOwnOptions->SetBoolOption(7, true);
        mOptions = mOwnOptions.get();
        return true;
    }
    GetError().SetLastErrorID(eWriterNoOptions);
    return false;
}

YIONotifier* YMoxWriterNative::Notifier() const
{
    if (mNestedWrite)
        return nullptr;
    return mNotifier ? mNotifier : GetDefaultIONotifier();
}

int YMoxWriterNative::CountSelectedTakes() const
{
    int n = 0;
    for (int i = 0; i < mOptions->GetTakeInfoCount(); ++i) {
        const YTakeInfo* info = mOptions->GetTakeInfo(i);
        if (info && info->mSelected)
            ++n;
    }
    return n;
}

bool YMoxWriterNative::CheckFileError()
{
    if (mFile->GetLastErrorID() == -1)
        return true;
    std::string text = "Out of disk space : ";
    text += mFile->GetLastErrorString();
    GetError().SetLastError(eWriterNoSpace, text.c_str());
    if (mFile == mOwnFile.get())
        mWriteFailed = true;
    return false;
}

bool YMoxWriterNative::Option(int index) const { return mOptions->GetBoolOption(index); }

bool YMoxWriterNative::HasPassword() const
{
    return mOptions->GetPasswordProtection() && !mOptions->GetPassword().IsEmpty();
}

void YMoxWriterNative::WritePassword()
{
    if (!HasPassword())
        return;
    if (!mFile->IsBinary()) {
        YString& text = Message();
        if (!text.IsEmpty())
            text += "\n";
        text += "The password was not applied: an ASCII file cannot be protected";
        return;
    }
    static_cast<void>(mFile->WritePassword(mOptions->GetPassword()));
}

void YMoxWriterNative::ReportProgress()
{
    // Nothing to count (an empty take walk) reports 0 rather than 0 / 0.
    const float percentage =
        mProgressTotal > 0 ? static_cast<float>(mProgressCounter) * 100.0f / static_cast<float>(mProgressTotal)
                           : 0.0f;
    ++mProgressCounter;
    Status(nullptr, percentage);
}

void YMoxWriterNative::Status(const char* text, float percentage)
{
    if (mStatus)
        mStatus->Status(0, text, nullptr, percentage);
}

void YMoxWriterNative::BeginObject(const char* kind, const char* name, const char* typeName)
{
    mFile->FieldWriteBegin(kind);
    mFile->FieldWriteString(name);
    mFile->FieldWriteString(typeName);
    mFile->FieldWriteBlockBegin();
}

void YMoxWriterNative::EndObject()
{
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}
