#include "fileio/YMoxExporter.h"

#include <string>

#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YMoxWriter.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneInfo.h"

namespace {

// The native option each export switch sets.
constexpr int kSwitchOption[YMoxExporter::kSwitchCount] = {0, 1, 2, 12, 4, 5, 6, 7, 8, 9, 10};
constexpr int kEmbedMediaSwitch = 3;

// A scene-information record made through the manager for one export and
// destroyed through it when the export ends.
class SceneInfoCopy {
public:
    SceneInfoCopy(YMoxObjectManager* manager, const YMoxSceneInfo* original) : mManager(manager)
    {
        if (manager && original && (mCopy = manager->CreateSceneInfo()) != nullptr)
            mCopy->Assign(*original);
    }
    ~SceneInfoCopy()
    {
        if (mCopy)
            static_cast<void>(mManager->DestroySceneInfo(mCopy));
    }
    SceneInfoCopy(const SceneInfoCopy&) = delete;
    SceneInfoCopy& operator=(const SceneInfoCopy&) = delete;

    YMoxSceneInfo* Get() const { return mCopy; }

private:
    YMoxObjectManager* mManager; // borrowed
    YMoxSceneInfo* mCopy = nullptr;
};

} // namespace

YMoxExporter::YMoxExporter(YMoxObjectManager* manager) : YMoxIO(manager) { ResetExportOptions(); }

YMoxExporter::~YMoxExporter() = default;

bool YMoxExporter::Initialize(const char* fileName)
{
    Reset();
    return YMoxIO::Initialize(fileName);
}

void YMoxExporter::Reset()
{
    mWriter.reset();
    ResetExportOptions();
    Message().Clear();
}

void YMoxExporter::SetExportOption(int index, bool value)
{
    if (index >= 0 && index < kSwitchCount)
        mSwitches[index] = value;
}

bool YMoxExporter::GetExportOption(int index) const { return index >= 0 && index < kSwitchCount && mSwitches[index]; }

void YMoxExporter::ResetExportOptions()
{
    for (int i = 0; i < kSwitchCount; ++i)
        mSwitches[i] = i != kEmbedMediaSwitch;
}

void YMoxExporter::FailNotBuilt(const char* what)
{
    std::string text = std::string("No ") + what + " for the format \"" + GetWriterFormatDescription(mFormat) +
                       "\" in this build";
    GetError().SetLastError(eUnidentifiedError, text.c_str());
}

bool YMoxExporter::CreateWriter()
{
    mWriter.reset();
    if (mFormat < 0 || mFormat >= kWriterFormatCount) {
        GetError().SetLastErrorID(eFileNotCreated);
        return false;
    }
    if (!IsWriterFormatBuilt(mFormat)) {
        FailNotBuilt("writer");
        return false;
    }
    if (!IsNativeWriterFormat(mFormat)) {
        mWriter = GetWriterFormatMaker(mFormat)(GetManager());
        if (!mWriter) {
            GetError().SetLastErrorID(eUnidentifiedError);
            return false;
        }
        return true;
    }
    // Indices 0 to 2 are the version-6000 writer (binary, ASCII,
    // enciphered), 3 and 4 the version-5800 writer (binary, ASCII).
    std::unique_ptr<YMoxWriterNative> writer;
    if (mFormat < eWriterMox5Binary) {
        static constexpr int kFileMode[] = {YMoxWriterNative::eFormatBinary, YMoxWriterNative::eFormatAscii,
                                            YMoxWriterNative::eFormatEncrypted};
        writer = std::make_unique<YMoxWriterMox6>(GetManager(), this);
        writer->SetFileFormat(kFileMode[mFormat]);
    } else {
        writer = std::make_unique<YMoxWriterMox5>(GetManager(), this);
        const bool binary = mFormat == eWriterMox5Binary;
        writer->SetFileFormat(binary ? YMoxWriterNative::eFormatBinary : YMoxWriterNative::eFormatAscii);
    }
    mWriter = std::move(writer);
    return true;
}

std::unique_ptr<YStreamOptions> YMoxExporter::GetExportOptions()
{
    if (!CreateWriter()) {
        // An index without a writer of this build keeps its naming text.
        if (GetLastErrorID() != eUnidentifiedError)
            GetError().SetLastErrorID(eFileNotCreated);
        return nullptr;
    }
    std::unique_ptr<YStreamOptions> options = mWriter->CreateOptions();
    if (!options)
        GetError().SetLastErrorID(eUnidentifiedError);
    return options;
}

std::unique_ptr<YStreamOptionsMox> YMoxExporter::GetExportOptions(YMoxObjectStore* file)
{
    if (!file) {
        GetError().SetLastErrorID(eFileNotCreated);
        return nullptr;
    }
    // The options of a nested write are the version-5800 writer's own, in
    // their reset state.
    YMoxWriterMox5 writer(GetManager(), this);
    std::unique_ptr<YStreamOptionsMox> options = writer.CreateOptions(file);
    if (!options)
        GetError().SetLastErrorID(eUnidentifiedError);
    return options;
}

void YMoxExporter::FillStreamOptions(YStreamOptionsMox& options) const
{
    options.Reset();
    if (!mPassword.IsEmpty()) {
        options.SetPasswordProtection(true);
        options.SetPassword(mPassword.Buffer());
    }
    for (int i = 0; i < kSwitchCount; ++i)
        options.SetBoolOption(kSwitchOption[i], mSwitches[i]);
}

int YMoxExporter::TranslateWriterError(int writerCode)
{
    switch (writerCode) {
    case YMoxWriter::eFileNotOpened:
        return eFileNotOpened;
    case YMoxWriter::eFileNotCreated:
        return eFileNotCreated;
    case YMoxWriter::eOutOfDiskSpace:
        return eOutOfDiskSpace;
    case YMoxWriter::eOptionsNotSet:
        return eOptionsNotSet;
    default:
        return eUnidentifiedError;
    }
}

void YMoxExporter::FailFromWriter()
{
    const int code = TranslateWriterError(mWriter->GetLastErrorID());
    // An unidentified failure is only worth showing with the writer's words.
    const char* writerText = mWriter->GetLastErrorString();
    if (code == eUnidentifiedError && writerText && *writerText)
        GetError().SetLastError(code, writerText);
    else
        GetError().SetLastErrorID(code);
}

bool YMoxExporter::OpenWriter()
{
    // Always the writer of the current index, even when an earlier
    // GetExportOptions left one of another.
    if (!CreateWriter())
        return false;
    if (mWriter->Open(GetFileName().Buffer()))
        return true;
    // The writer's reason goes to the message; the code is the table's.
    Message() = mWriter->GetLastErrorString();
    mWriter.reset();
    GetError().SetLastErrorID(eFileNotCreated);
    return false;
}

bool YMoxExporter::WriteAndClose(YMoxScene* scene, YStreamOptions* options)
{
    const bool native = IsNativeWriterFormat(mFormat);
    if (native)
        SetCurrentOptions(options);
    const bool written = mWriter->Write(scene, options);
    // Close puts the file in place only after a clean write; a failed one
    // leaves the previous file as it was.
    const bool closed = mWriter->Close();
    Message().Clear();
    mWriter->GetMessage(Message());
    if (native)
        SetCurrentOptions(nullptr);
    if (!written || !closed)
        FailFromWriter();
    mWriter.reset();
    return written && closed;
}

bool YMoxExporter::Export(YMoxScene* scene, YStreamOptions* options)
{
    GetError().ClearLastError();
    std::unique_ptr<YStreamOptionsMox> own;
    std::unique_ptr<SceneInfoCopy> infoCopy;
    if (!options) {
        if (!IsNativeWriterFormat(mFormat)) {
            GetError().SetLastErrorID(eOptionsNotSet);
            return false;
        }
        own = YStreamOptionsMox::Create();
        FillStreamOptions(*own);
        if (scene && scene->GetSceneInfo()) {
            infoCopy = std::make_unique<SceneInfoCopy>(GetManager(), scene->GetSceneInfo());
            own->SetSceneInfo(infoCopy->Get());
        }
        options = own.get();
    }
    if (GetFileName().IsEmpty()) {
        GetError().SetLastErrorID(eUninitializedFileName);
        return false;
    }
    if (!OpenWriter())
        return false;
    return WriteAndClose(scene, options);
}

bool YMoxExporter::Export(YMoxScene* scene, YStreamOptionsMox* options, YMoxObjectStore* file)
{
    GetError().ClearLastError();
    if (!options) {
        GetError().SetLastErrorID(eOptionsNotSet);
        return false;
    }
    if (!file) {
        GetError().SetLastErrorID(eFileNotCreated);
        return false;
    }
    // A scene nested in an open native file (a character pose's scene) is
    // written by a temporary version-5800 writer into the caller's block.
    YMoxWriterMox5 writer(GetManager(), this);
    SetCurrentOptions(options);
    const bool written = writer.Write(scene, options, file);
    SetCurrentOptions(nullptr);
    Message().Clear();
    writer.GetMessage(Message());
    if (!written)
        GetError().SetLastErrorID(eOutOfDiskSpace);
    return written;
}
