/*
 * Drives a YBvhFile through an import and turns its failures into the reader's errors. Open keeps
 * the file, GetReadOptions fills options from it, and Read has it parse, build the joints below a
 * reference node and key them. Names are checked before the skeleton enters the scene, and the
 * time frame is settled in the options before the keys and the take are made from them.
 */
#include "formats/motion/YMoxReaderBvh.h"

#include <new>

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YBvhFile.h"
#include "kernel/YPath.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YTakeInfo.h"
#include "scene/node/YMoxNode.h"

YMoxReaderBvh::YMoxReaderBvh(YMoxObjectManager* manager)
    : YMoxReader(manager)
{
}

YMoxReaderBvh::~YMoxReaderBvh()
{
    // Close without a file would record an error, hence the test.
    if (mFile)
        static_cast<void>(Close());
}

bool YMoxReaderBvh::Open(const char* fileName)
{
    if (mFile)
        static_cast<void>(Close());
    std::unique_ptr<YBvhFile> file(new (std::nothrow) YBvhFile(false));
    // Open answers nonzero on failure. The tests run from left to right, so neither a null name
    // nor a null file reaches it.
    if (!fileName || !file || file->Open(fileName, "r")) {
        if (file)
            static_cast<void>(file->Close());
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    mFile = std::move(file);
    mFileName = fileName;
    return true;
}

bool YMoxReaderBvh::Close()
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    static_cast<void>(mFile->Close());
    mFile.reset();
    mFileName.Clear();
    return true;
}

bool YMoxReaderBvh::IsOpen() const
{
    return mFile != nullptr;
}

std::unique_ptr<YStreamOptions> YMoxReaderBvh::GetReadOptions(bool)
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return nullptr;
    }
    try {
        std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
        if (options && mFile->ReadOptions(options.get()))
            return options;
        FailCorrupted();
    } catch (const std::bad_alloc&) {
        GetError().SetLastErrorID(eFileCorrupted);
    }
    return nullptr;
}

bool YMoxReaderBvh::FailCorrupted()
{
    // The reference keeps the temporary of this expression alive until the function returns.
    const YString& reason = mFile ? mFile->GetFailure() : YString();
    if (reason.IsEmpty()) {
        GetError().SetLastErrorID(eFileCorrupted);
        return false;
    }
    YString text(GetErrorText(eFileCorrupted));
    text += " (";
    text += reason;
    text += ")";
    SetCorrupted(text);
    return false;
}

// The text is cut in place so that CheckNames goes on to show the same text that the error holds.
void YMoxReaderBvh::SetCorrupted(YString& text)
{
    // Texts quoting the file are cut like every message of the motion files.
    if (text.GetLen() > YMotionTextFile::kMessageMax)
        text = YString(text.Buffer(), YMotionTextFile::kMessageMax);
    GetError().SetLastError(eFileCorrupted, text.Buffer());
}

bool YMoxReaderBvh::Read(YMoxScene* scene, YStreamOptions* options)
{
    // Memory running out while joints and keys are stored is a file that
    // asks for more than there is.
    try {
        return ReadScene(scene, options);
    } catch (const std::bad_alloc&) {
        GetError().SetLastErrorID(eFileCorrupted);
        return false;
    }
}

bool YMoxReaderBvh::ReadScene(YMoxScene* scene, YStreamOptions* options)
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    // The class test is what permits the static_cast below.
    if (!scene || !scene->GetRootNode() || !options || !options->IsA(YStreamOptionsMotion::StaticClassId())) {
        GetError().SetLastErrorID(eOptionsNotSet);
        return false;
    }
    auto* const motion = static_cast<YStreamOptionsMotion*>(options);
    motion->Progress(0, bvh::kReadingProgress, 0.0f);
    if (!mFile->Read())
        return FailCorrupted();
    const YString takeName = GetFileName(mFileName.Buffer(), false);
    YMoxNode* const reference = GetManager()->CreateNode(bvh::kReferenceNodeName);
    if (!reference || !mFile->BuildNodes(GetManager(), reference, takeName.Buffer()))
        return FailCorrupted();
    if (!CheckNames(reference, motion) || !PlaceSkeleton(scene, reference, motion))
        return false;
    // Has to come before both BuildAnimation and RecordTake, which work from the start, frame
    // count and period in the options.
    mFile->TakeFileTimeFrame(motion);
    if (!mFile->BuildAnimation(motion))
        return FailCorrupted();
    RecordTake(scene, takeName, motion);
    return true;
}

bool YMoxReaderBvh::CheckNames(YMoxNode* reference, YStreamOptionsMotion* options)
{
    YString text(bvh::kDuplicateNames);
    text += GetFileName(mFileName.Buffer(), true);
    text += ":";
    if (CheckDuplicateNodeNames(reference, text))
        return true;
    // The names come from the file: the message shown is cut as well.
    SetCorrupted(text);
    static_cast<void>(options->ShowError(text.Buffer(), bvh::kReadButton));
    return false;
}

bool YMoxReaderBvh::PlaceSkeleton(YMoxScene* scene, YMoxNode* reference, YStreamOptionsMotion* options)
{
    YMoxNode* const root = scene->GetRootNode();
    if (options->GetOption(YStreamOptionsMotion::eImportCreateReferenceNode) == 1) {
        if (root->AddChild(reference))
            return true;
    } else {
        // Without the option the reference node only served as a parent to build under. Its first
        // child is detached and hung below the root; the node is destroyed last, when the skeleton
        // no longer belongs to it.
        YMoxNode* const skeleton = reference->GetChild(0);
        if (skeleton && reference->RemoveChild(skeleton) && root->AddChild(skeleton)) {
            static_cast<void>(GetManager()->DestroyNode(reference, false));
            return true;
        }
    }
    GetError().SetLastErrorID(eFileCorrupted);
    return false;
}

void YMoxReaderBvh::RecordTake(YMoxScene* scene, const YString& takeName, YStreamOptionsMotion* options)
{
    const YTime start = options->GetStartTime();
    const int frames = options->GetFrameCount();
    // The stop is the time of the last key, not the end of its period: 91 frames at 30 per second
    // stop 90 periods, or 3 seconds, after the start. One frame or none gives a stop equal to the
    // start.
    const YTime stop = frames > 0 ? start + options->GetFramePeriod() * static_cast<int64_t>(frames - 1) : start;
    YTakeInfo info;
    info.mName = takeName;
    info.mLocalTimeStart = start;
    info.mLocalTimeStop = stop;
    info.mReferenceTimeStart = start;
    info.mReferenceTimeStop = stop;
    // Both results are dropped: nodes and keys are in place by now, and a refused take record does
    // not fail the read.
    static_cast<void>(scene->SetTakeInfo(info));
    static_cast<void>(scene->SetCurrentTake(takeName.Buffer()));
}
