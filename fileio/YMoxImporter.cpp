/*
 * Opens a file with the reader of the current format id, reads its options and then its scene. The
 * reader is made on first need and kept until the next Reset or CreateReader. For native files the
 * take list, scene information and switches found in the file are copied into the importer, where
 * callers may inspect or change them before Import builds the read's options from that record.
 * Errors of the reader are translated into the codes of YMoxIO, and its message is copied after
 * each read.
 */
#include "fileio/YMoxImporter.h"

#include <cctype>
#include <cstring>
#include <string>

#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YMoxReader.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxReaderMox.h"
#include "object/YWeakAnchor.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YTakeInfo.h"

namespace {

// The native option each import switch is copied to and from.
constexpr int kSwitchOption[YMoxImporter::kSwitchCount] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11};

constexpr const char* kWrongPasswordText = "File is password protected and the provided password is wrong.";

// The extension of the name's last component, lower-cased ("" when none).
std::string LowerExtension(const char* fileName)
{
    // The directory part is skipped first, so that a dot in a folder name is not taken for an
    // extension: "a.mox/walk" gives "", "a.b/Walk.MOX" gives "mox".
    const char* name = fileName;
    for (const char* p = fileName; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    const char* dot = std::strrchr(name, '.');
    std::string extension = dot ? dot + 1 : "";
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

} // namespace

YMoxImporter::YMoxImporter(YMoxObjectManager* manager) : YMoxIO(manager) { ResetImportOptions(); }

// Reset hands the scene-information record back to the manager, so the manager must still exist at
// this point.
YMoxImporter::~YMoxImporter() { Reset(); }

bool YMoxImporter::Initialize(const char* fileName)
{
    Reset();
    YMoxIO::Initialize(fileName);
    // A substring test: any extension containing "mox" opens the file at once, and the result then
    // tells whether that worked. Other names are just stored, and the file is opened by the first
    // call that needs a reader.
    if (LowerExtension(GetFileName().Buffer()).find(GetReaderFormatExtension(eReaderMoxAscii)) == std::string::npos)
        return true;
    return CreateReader();
}

// The native pointer is an alias into mReader and must be cleared with it. The options flag goes
// too, since it describes the file of the deleted reader.
void YMoxImporter::DeleteReader()
{
    mNativeReader = nullptr;
    mReader.reset();
    mOptionsRead = false;
}

void YMoxImporter::ClearSceneInfo()
{
    // The record was made by the manager in StoreReadOptions, so it is destroyed through the
    // manager as well.
    if (YMoxSceneInfo* info = mSceneInfo.Get(); info && GetManager())
        static_cast<void>(GetManager()->DestroySceneInfo(info));
    mSceneInfo = {};
}

// The format id and the password are not touched, so both can be set before Initialize, which
// calls this first.
void YMoxImporter::Reset()
{
    DeleteReader();
    mTakeInfos.clear();
    mCurrentTakeName.Clear();
    ClearSceneInfo();
    ResetImportOptions();
    mVersionMajor = mVersionMinor = mVersionRevision = 0;
    Message().Clear();
    mCameraResolutionPresent = false;
    mCameraName.Clear();
    mCameraResolutionMode.Clear();
    mCameraResolutionWidth = mCameraResolutionHeight = 0.0;
}

void YMoxImporter::SetImportOption(int index, bool value)
{
    if (index >= 0 && index < kSwitchCount)
        mSwitches[index] = value;
}

bool YMoxImporter::GetImportOption(int index) const { return index >= 0 && index < kSwitchCount && mSwitches[index]; }

void YMoxImporter::ResetImportOptions()
{
    for (bool& on : mSwitches)
        on = true;
}

// --- opening -------------------------------------------------------------------------

bool YMoxImporter::MakeReader()
{
    if (mFormat < 0 || mFormat >= kReaderFormatCount) {
        GetError().SetLastErrorID(eIndexOutOfRange);
        return false;
    }
    if (!IsReaderFormatBuilt(mFormat)) {
        std::string text =
            std::string("No reader for the format \"") + GetReaderFormatDescription(mFormat) + "\" in this build";
        GetError().SetLastError(eUnidentifiedError, text.c_str());
        return false;
    }
    if (!IsNativeReaderFormat(mFormat)) {
        // The maker is present here: a non-native row passes the built check above through its
        // registered maker. It may still return null.
        mReader = GetReaderFormatMaker(mFormat)(GetManager());
        if (!mReader) {
            GetError().SetLastErrorID(eUnidentifiedError);
            return false;
        }
        return true;
    }
    // One reader class serves all three native ids. The typed pointer is taken before ownership
    // moves to mReader, to keep the calls the base class lacks within reach.
    auto reader = std::make_unique<YMoxReaderMox>(GetManager(), this);
    mNativeReader = reader.get();
    mReader = std::move(reader);
    return true;
}

// Copies the version and camera data into the importer, so that they remain available after the
// reader is deleted. Needs a native reader.
void YMoxImporter::RecordNativeFile()
{
    mNativeReader->GetFileVersion(mVersionMajor, mVersionMinor, mVersionRevision);
    mCameraResolutionPresent = mNativeReader->GetCurrentCameraResolution(
        mCameraName, mCameraResolutionMode, mCameraResolutionWidth, mCameraResolutionHeight);
}

bool YMoxImporter::CreateReader()
{
    if (GetFileName().IsEmpty()) {
        GetError().SetLastErrorID(eUninitializedFileName);
        return false;
    }
    DeleteReader();
    if (!MakeReader())
        return false;
    if (mReader->Open(GetFileName().Buffer())) {
        if (mNativeReader) {
            static constexpr int kIdOfKind[] = {eReaderMoxAscii, eReaderMoxBinary, eReaderMoxEncrypted};
            // The kind found in the file overrules the id that was asked for: with id 0 set, a
            // file of kind 1 leaves mFormat at eReaderMoxBinary.
            mFormat = kIdOfKind[mNativeReader->GetFileKind()];
            RecordNativeFile();
        }
        return true;
    }
    const int code = mReader->GetLastErrorID();
    // Codes from eFileCorrupted to eFileNotOpened are passed on unchanged; any other becomes
    // eUnidentifiedError. The reader's own text is kept in both cases.
    const int mine = code >= YMoxReader::eFileCorrupted && code <= YMoxReader::eFileNotOpened ? code
                                                                                             : eUnidentifiedError;
    // With an unsupported version the caller can still ask which version the file has. This must
    // come before DeleteReader, which clears the native pointer.
    if (mNativeReader && (code == YMoxReader::eVersionNotSupportedYet || code == YMoxReader::eVersionNotSupportedAnymore))
        RecordNativeFile();
    GetError().SetLastError(mine, mReader->GetLastErrorString());
    DeleteReader();
    return false;
}

// --- read options ---------------------------------------------------------------------

std::unique_ptr<YStreamOptions> YMoxImporter::GetReadOptions(bool summaryOnly)
{
    if (!mReader && !CreateReader())
        return nullptr;
    // The flag is inverted on the way: the reader is told whether to read everything, this method
    // whether to read the summary alone.
    std::unique_ptr<YStreamOptions> options = mReader->GetReadOptions(!summaryOnly);
    if (!options) {
        // For a summary request a null result sets no error here.
        if (!summaryOnly)
            GetError().SetLastErrorID(eUnidentifiedError);
        return nullptr;
    }
    // The class check makes the downcast valid. Options of another class are returned without
    // being recorded.
    if (options->IsA(YStreamOptionsMox::StaticClassId()))
        StoreReadOptions(static_cast<const YStreamOptionsMox&>(*options));
    return options;
}

std::unique_ptr<YStreamOptionsMox> YMoxImporter::GetReadOptions(YMoxObjectStore* file)
{
    if (!file) {
        GetError().SetLastErrorID(eFileNotCreated);
        return nullptr;
    }
    // A temporary reader serves the nested scene, so the importer's open reader and its recorded
    // takes stay as they are.
    YMoxReaderMox reader(GetManager(), this);
    std::unique_ptr<YStreamOptionsMox> options = reader.GetReadOptions(file, true);
    if (!options)
        GetError().SetLastErrorID(eUnidentifiedError);
    return options;
}

void YMoxImporter::FillStreamOptions(YStreamOptionsMox& options) const
{
    options.ClearTakeInfos();
    for (const auto& take : mTakeInfos)
        options.AddTakeInfo(*take);
    options.SetCurrentTakeName(mCurrentTakeName.Buffer());
    options.SetPassword(mPassword.Buffer());
    // The numbers part at switch 3, which goes to option 4; switch 10 goes to option 11.
    // StoreReadOptions uses the same table in the other direction.
    for (int i = 0; i < kSwitchCount; ++i)
        options.SetBoolOption(kSwitchOption[i], mSwitches[i]);
}

void YMoxImporter::StoreReadOptions(const YStreamOptionsMox& options)
{
    // Takes and scene information are copied because the options may be gone right after this
    // call, as in EnsureOptionsRead. Replacing the list invalidates pointers that GetTakeInfo
    // returned earlier.
    mTakeInfos.clear();
    mTakeInfos.reserve(options.GetTakeInfos().size());
    for (const auto& take : options.GetTakeInfos())
        mTakeInfos.push_back(std::make_unique<YTakeInfo>(*take));
    ClearSceneInfo();
    if (const YMoxSceneInfo* info = options.GetSceneInfo(); info && GetManager()) {
        if (YMoxSceneInfo* copy = GetManager()->CreateSceneInfo()) {
            copy->Assign(*info);
            mSceneInfo = MakeAnchoredRef(copy);
        }
    }
    mCurrentTakeName = options.GetCurrentTakeName();
    // A file's options never carry the password: the caller's stays for
    // the read that follows.
    if (!options.GetPassword().IsEmpty())
        mPassword = options.GetPassword();
    for (int i = 0; i < kSwitchCount; ++i)
        mSwitches[i] = options.GetBoolOption(kSwitchOption[i]);
}

// Reads the file's options once per reader and lets later calls use the record, so changes the
// caller made to takes or switches are not overwritten.
bool YMoxImporter::EnsureOptionsRead()
{
    if (!IsNativeReaderFormat(mFormat))
        return false;
    if (mOptionsRead)
        return true;
    if (!GetReadOptions(false))
        return false;
    // Set after the read, because GetReadOptions may create the reader and CreateReader clears the
    // flag.
    mOptionsRead = true;
    return true;
}

int YMoxImporter::GetTakeCount() { return EnsureOptionsRead() ? static_cast<int>(mTakeInfos.size()) : 0; }

YTakeInfo* YMoxImporter::GetTakeInfo(int index)
{
    if (!EnsureOptionsRead() || index < 0 || index >= static_cast<int>(mTakeInfos.size()))
        return nullptr;
    return mTakeInfos[static_cast<size_t>(index)].get();
}

const char* YMoxImporter::GetCurrentTakeName() { return EnsureOptionsRead() ? mCurrentTakeName.Buffer() : ""; }

YMoxSceneInfo* YMoxImporter::GetSceneInfo() { return EnsureOptionsRead() ? mSceneInfo.Get() : nullptr; }

void YMoxImporter::GetFileVersion(int& major, int& minor, int& revision) const
{
    // Files of majors 1 to 4 are read as version 5 files.
    if (mVersionMajor >= 1 && mVersionMajor <= 4) {
        major = 5;
        minor = revision = 0;
        return;
    }
    // Before a version has been recorded, this returns 0, 0, 0.
    major = mVersionMajor;
    minor = mVersionMinor;
    revision = mVersionRevision;
}

bool YMoxImporter::GetCurrentCameraResolution(YString& cameraName, YString& mode, double& width,
                                              double& height) const
{
    // Without a recorded resolution the caller's variables keep their values.
    if (!mCameraResolutionPresent)
        return false;
    cameraName = mCameraName;
    mode = mCameraResolutionMode;
    width = mCameraResolutionWidth;
    height = mCameraResolutionHeight;
    return true;
}

// --- reading --------------------------------------------------------------------------

bool YMoxImporter::Import(YMoxScene* scene, YStreamOptions* options)
{
    GetError().ClearLastError();
    if (!mReader && !CreateReader())
        return false;
    // Both owners are declared outside the branch because options points into one of them until
    // the read is over.
    std::unique_ptr<YStreamOptionsMox> own;
    std::unique_ptr<YStreamOptions> fromFile;
    if (!options) {
        if (IsNativeReaderFormat(mFormat)) {
            // The file's options never carry the password: the read takes
            // the importer's record of them, which holds the caller's.
            if (!EnsureOptionsRead())
                return false;
            own = YStreamOptionsMox::Create();
            FillStreamOptions(*own);
            options = own.get();
        } else {
            fromFile = GetReadOptions(false);
            if (!fromFile)
                return false;
            mOptionsRead = true;
            options = fromFile.get();
        }
    }
    // Status reports progress through these options while Read runs. They are cleared again before
    // this function returns, as the importer only borrows them.
    SetCurrentOptions(options);
    const bool read = mReader->Read(scene, options);
    // The scene receives the values of the recorded information, not the record itself, which
    // stays with the importer. A scene without such a record is given a new one first.
    if (read && scene && mSceneInfo.Get() && GetManager()) {
        YMoxSceneInfo* target = scene->GetSceneInfo();
        if (!target && (target = GetManager()->CreateSceneInfo()) != nullptr)
            scene->SetSceneInfo(target);
        if (target)
            target->Assign(*mSceneInfo.Get());
    }
    Message().Clear();
    mReader->GetMessage(Message());
    SetCurrentOptions(nullptr);
    if (!read) {
        // A wrong password gets its own code, so the caller can ask for another one and try again.
        // Other read failures are reported as unidentified.
        if (mReader->GetLastErrorID() == YMoxReader::eWrongPassword)
            GetError().SetLastError(ePasswordError, kWrongPasswordText);
        else
            GetError().SetLastErrorID(eUnidentifiedError);
    }
    return read;
}

bool YMoxImporter::Import(YMoxScene* scene, YStreamOptionsMox* options, YMoxObjectStore* file)
{
    if (!options) {
        GetError().SetLastErrorID(eOptionsNotSet);
        return false;
    }
    if (!file) {
        GetError().SetLastErrorID(eFileNotCreated);
        return false;
    }
    // The nested scene is read by a temporary reader that works on the caller's object store, so
    // no file name or open reader is needed.
    YMoxReaderMox reader(GetManager(), this);
    SetCurrentOptions(options);
    const bool read = reader.Read(scene, options, file);
    Message().Clear();
    reader.GetMessage(Message());
    SetCurrentOptions(nullptr);
    if (!read)
        GetError().SetLastErrorID(eUnidentifiedError);
    return read;
}

bool YMoxImporter::UpdateSummary(YStreamOptionsMox* options)
{
    // The tests run from left to right, so null options, or the lack of an open native reader,
    // give false before the reader is called.
    return options && mNativeReader && IsNativeReaderFormat(mFormat) && mNativeReader->UpdateSummary(options);
}
