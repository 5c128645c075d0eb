#include "formats/motion/YMoxMarkerReader.h"

#include <cmath>

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMarkerNodes.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YPath.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

YMoxMarkerReader::YMoxMarkerReader(YMoxObjectManager* manager, const char* description, const char* prefix)
    : YMoxReader(manager), mDescription(description), mPrefix(prefix)
{
}

YMoxMarkerReader::~YMoxMarkerReader()
{
    if (mFile)
        static_cast<void>(Close());
}

bool YMoxMarkerReader::Open(const char* fileName)
{
    if (mFile)
        static_cast<void>(Close());
    const bool opened = YRunGuarded(GetError(), eFileNotOpened, [&] {
        YMarkerFilePtr file = fileName ? OpenMarkerFile(fileName) : nullptr;
        if (!file) {
            GetError().SetLastErrorID(eFileNotOpened);
            return false;
        }
        mPath = fileName;
        mFile = std::move(file);
        return true;
    });
    return opened;
}

bool YMoxMarkerReader::Close()
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    mFile.reset();
    mPath.Clear();
    return true;
}

std::unique_ptr<YStreamOptions> YMoxMarkerReader::GetReadOptions(bool /*scanContent*/)
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return nullptr;
    }
    std::unique_ptr<YStreamOptionsMotion> options;
    const bool made = YRunGuarded(GetError(), eFileCorrupted, [&] {
        int markerCount = 0;
        YTime start(0);
        int frameCount = 0;
        double rate = 0.0;
        double scale = 1.0;
        if (!mFile->ReadHeader(markerCount, start, frameCount, rate, scale))
            return FailCorrupted();
        options = YStreamOptionsMotion::Create();
        if (!options)
            return FailCorrupted();
        options->SetStartTime(start);
        options->SetFrameCount(frameCount);
        // A rate the options refuse keeps their default mode.
        static_cast<void>(options->SetTimeMode(0, rate));
        InitReadOptions(*options);
        return true;
    });
    if (!made)
        return nullptr;
    return options;
}

bool YMoxMarkerReader::Read(YMoxScene* scene, YStreamOptions* options)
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
    // Memory running out is a file too large for this machine (error 0 with
    // the guard's text): the nodes made so far go with the unwinding.
    return YRunGuarded(GetError(), eFileCorrupted, [&] { return ReadCapture(scene, motion); });
}

namespace {

// Destroys the parent with its markers unless the read went through, so a
// failed read leaves nothing behind.
class ParentGuard {
public:
    ParentGuard(YMoxObjectManager* manager, YMoxNode* parent) : mManager(manager), mParent(parent) {}
    ~ParentGuard()
    {
        if (mParent)
            static_cast<void>(mManager->DestroyNode(mParent, true));
    }
    ParentGuard(const ParentGuard&) = delete;
    ParentGuard& operator=(const ParentGuard&) = delete;
    void Release() { mParent = nullptr; }

private:
    YMoxObjectManager* mManager; // borrowed
    YMoxNode* mParent;           // held by the manager
};

} // namespace

bool YMoxMarkerReader::ReadCapture(YMoxScene* scene, YStreamOptionsMotion& options)
{
    int markerCount = 0;
    YTime start(0);
    int headerFrames = 0;
    double rate = 0.0;
    Capture capture;
    if (!mFile->ReadHeader(markerCount, start, headerFrames, rate, capture.scale) || markerCount < 0 ||
        headerFrames < 0 || !std::isfinite(capture.scale))
        return FailCorrupted();
    if (markerCount == 0)
        return true;
    if (options.GetFrameCount() <= 0) {
        // Fresh options: every frame from the file's start at its rate, as
        // GetReadOptions gives them (a refused rate keeps their mode).
        options.SetStartTime(start);
        options.SetFrameCount(headerFrames);
        static_cast<void>(options.SetTimeMode(0, rate));
    } else if (options.GetFrameCount() > headerFrames) {
        options.SetFrameCount(headerFrames);
    }
    if (!ReadNames(capture, markerCount, options))
        return false;
    if (options.GetOption(YStreamOptionsMotion::eRenameDuplicateNames) == 1)
        MakeNamesUnique(capture, options);
    if (!ReadFrames(capture, markerCount, options.GetFrameCount(), options) || !mFile->ReadEnd())
        return FailCorrupted();

    const bool optical = options.GetOption(YStreamOptionsMotion::eImportAsOpticalSegments) == 1;
    YMoxNode* parent = CreateMarkerParentNode(GetManager(), mPrefix.Buffer(), optical);
    if (!parent)
        return FailCorrupted();
    ParentGuard guard(GetManager(), parent);
    if (!AddMarkerNodes(capture, parent))
        return FailCorrupted();
    if (!CheckNames(parent, options))
        return false;
    const YString takeName = GetFileName(mPath.Buffer(), false);
    if (!LoadFrames(capture, parent, takeName, options))
        return false;
    // The scene is touched last: a node of it may already bear a marker's
    // name, and the take needs the nodes in the scene to become current.
    if (!scene->GetRootNode()->AddChild(parent)) {
        GetError().SetLastError(eUnidentifiedError, scene->GetRootNode()->GetLastErrorString());
        return false;
    }
    if (!RecordImportTake(scene, takeName.Buffer(), options, true)) {
        GetError().SetLastError(eUnidentifiedError, scene->GetLastErrorString());
        return false;
    }
    guard.Release();
    return true;
}

bool YMoxMarkerReader::FailCorrupted()
{
    GetError().SetLastErrorID(eFileCorrupted);
    return false;
}
