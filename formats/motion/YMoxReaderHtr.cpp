#include "formats/motion/YMoxReaderHtr.h"

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YHtrFile.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YPath.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YTakeInfo.h"
#include "scene/node/YMoxNode.h"

namespace {

// Texts of the reader's own.
constexpr char kProgressText[] = "Reading HTR nodes";
constexpr char kDuplicateNamesText[] = "Duplicate names found in ";
constexpr char kErrorTitle[] = "Error";
constexpr char kOkButton[] = "Ok";

// The file reports through plain callbacks: while a call of the reader
// runs, they land in the reader's texts (one reader at a time per thread).
thread_local YString* tFileError = nullptr;
thread_local YString* tFileWarnings = nullptr;

void KeepFileError(const char* text)
{
    if (tFileError && tFileError->IsEmpty() && text)
        *tFileError = text;
}

void KeepFileWarning(const char* text)
{
    if (tFileWarnings && text) {
        *tFileWarnings += text;
        *tFileWarnings += "\n";
    }
}

// Points the callbacks at a reader's texts for one call, emptied first.
class FileMessages {
public:
    FileMessages(YString& error, YString& warnings)
        : mPreviousError(tFileError), mPreviousWarnings(tFileWarnings)
    {
        error.Clear();
        warnings.Clear();
        tFileError = &error;
        tFileWarnings = &warnings;
    }
    ~FileMessages()
    {
        tFileError = mPreviousError;
        tFileWarnings = mPreviousWarnings;
    }
    FileMessages(const FileMessages&) = delete;
    FileMessages& operator=(const FileMessages&) = delete;

private:
    YString* mPreviousError;
    YString* mPreviousWarnings;
};

} // namespace

YMoxReaderHtr::YMoxReaderHtr(YMoxObjectManager* manager) : YMoxReader(manager) {}

YMoxReaderHtr::~YMoxReaderHtr()
{
    if (mFile)
        static_cast<void>(Close());
}

bool YMoxReaderHtr::Open(const char* fileName)
{
    if (mFile)
        static_cast<void>(Close());
    FileMessages messages(mFileError, mFileWarnings);
    const bool opened = YRunGuarded(GetError(), eFileNotOpened, [&] {
        auto file = std::make_unique<YHtrFile>(true);
        file->SetErrorCallback(KeepFileError);
        file->SetWarningCallback(KeepFileWarning);
        // Open answers true on failure.
        if (!fileName || file->Open(fileName, "r")) {
            file->Close();
            GetError().SetLastErrorID(eFileNotOpened);
            return false;
        }
        mFile = std::move(file);
        mFileName = fileName;
        return true;
    });
    return opened;
}

bool YMoxReaderHtr::Close()
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    mFile.reset();
    mFileName.Clear();
    return true;
}

bool YMoxReaderHtr::IsOpen() const { return mFile != nullptr; }

std::unique_ptr<YStreamOptions> YMoxReaderHtr::GetReadOptions(bool /*scanContent*/)
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return nullptr;
    }
    FileMessages messages(mFileError, mFileWarnings);
    std::unique_ptr<YStreamOptionsMotion> options;
    const bool read = YRunGuarded(GetError(), eFileCorrupted, [&] {
        options = YStreamOptionsMotion::Create();
        return options && mFile->ReadOptions(options.get());
    });
    Message() += mFileWarnings;
    if (!read) {
        if (GetLastErrorID() != eFileCorrupted)
            FailCorrupted();
        return nullptr;
    }
    return options;
}

bool YMoxReaderHtr::FailCorrupted()
{
    if (mFileError.IsEmpty())
        GetError().SetLastErrorID(eFileCorrupted);
    else
        GetError().SetLastError(eFileCorrupted, mFileError.Buffer());
    return false;
}

bool YMoxReaderHtr::BuildSkeleton(YMoxNode* reference, const YString& takeName, YStreamOptionsMotion& options)
{
    if (!reference) {
        GetError().SetLastErrorID(eUnidentifiedError);
        return false;
    }
    if (!mFile->BuildNodes(GetManager(), reference, takeName.Buffer(), &options))
        return FailCorrupted();
    return true;
}

bool YMoxReaderHtr::CheckDuplicates(YMoxNode* reference, YStreamOptionsMotion& options)
{
    YString text(kDuplicateNamesText);
    text += GetFileName(mFileName.Buffer(), true);
    text += ":";
    if (CheckDuplicateNodeNames(reference, text))
        return true;
    static_cast<void>(options.ShowError(text.Buffer(), kOkButton));
    GetError().SetLastError(eFileCorrupted, text.Buffer());
    return false;
}

YMoxNode* YMoxReaderHtr::PlaceSkeleton(YMoxScene* scene, YMoxNode* reference, const YStreamOptionsMotion& options)
{
    YMoxNode* sceneRoot = scene->GetRootNode();
    if (options.GetOption(YStreamOptionsMotion::eImportCreateReferenceNode) == 1)
        return sceneRoot->AddChild(reference) ? reference : nullptr;
    // BuildNodes hangs exactly one root segment below the reference node.
    YMoxNode* root = reference->GetChild(0);
    if (!root || !sceneRoot->AddChild(root))
        return nullptr;
    static_cast<void>(GetManager()->DestroyNode(reference, false));
    return sceneRoot;
}

bool YMoxReaderHtr::StoreTake(YMoxScene* scene, const YString& takeName, const YStreamOptionsMotion& options)
{
    YTakeInfo info;
    info.mName = takeName;
    const YTime start = options.GetStartTime();
    const int frames = options.GetFrameCount();
    const YTime stop = frames > 0 ? start + options.GetFramePeriod() * static_cast<int64_t>(frames - 1) : start;
    info.mLocalTimeStart = start;
    info.mLocalTimeStop = stop;
    info.mReferenceTimeStart = start;
    info.mReferenceTimeStop = stop;
    if (!scene->SetTakeInfo(info))
        return false;
    // Only the segment nodes have the take: the others (end nodes, the
    // reference node, the rest of the scene) keep their default take, which
    // SetCurrentTake reports, and that is no failure of the read.
    static_cast<void>(scene->SetCurrentTake(takeName.Buffer()));
    return true;
}

bool YMoxReaderHtr::Read(YMoxScene* scene, YStreamOptions* options)
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    if (!options || !options->IsA(YStreamOptionsMotion::StaticClassId())) {
        GetError().SetLastErrorID(eOptionsNotSet);
        return false;
    }
    if (!scene || !scene->GetRootNode() || !GetManager()) {
        GetError().SetLastErrorID(eUnidentifiedError);
        return false;
    }
    auto& motion = static_cast<YStreamOptionsMotion&>(*options);
    FileMessages messages(mFileError, mFileWarnings);
    const bool read = YRunGuarded(GetError(), eFileCorrupted, [&] {
        motion.Progress(0, kProgressText, 0.0f);
        if (!mFile->Read(options))
            return FailCorrupted();
        const YString takeName = GetFileName(mFileName.Buffer(), false);
        YMoxNode* reference = GetManager()->CreateNode(kReferenceNodeName);
        if (!BuildSkeleton(reference, takeName, motion) || !CheckDuplicates(reference, motion))
            return false;
        YMoxNode* skeletonParent = PlaceSkeleton(scene, reference, motion);
        if (!skeletonParent) {
            // A node of the scene already bears a segment's name.
            GetError().SetLastError(eUnidentifiedError, scene->GetRootNode()->GetLastErrorString());
            return false;
        }
        // Options that ask for no frames (fresh ones) take what the file's
        // header states, as GetReadOptions gives it: all its frames, keyed
        // at its rate (a rate they refuse keeps their mode).
        if (motion.GetFrameCount() <= 0) {
            motion.SetFrameCount(mFile->GetHeaderFrameCount());
            static_cast<void>(motion.SetTimeMode(0, static_cast<double>(mFile->GetFrameRate())));
        }
        if (!mFile->ReadAnimation(&motion, skeletonParent))
            return FailCorrupted();
        if (!StoreTake(scene, takeName, motion)) {
            GetError().SetLastError(eUnidentifiedError, scene->GetLastErrorString());
            return false;
        }
        // The rest pose is an extra: a scene that already holds one keeps it.
        static_cast<void>(mFile->BuildRestPose(GetManager(), scene, skeletonParent->GetName().Buffer()));
        return true;
    });
    Message() += mFileWarnings;
    return read;
}
