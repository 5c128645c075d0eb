// The version-6000 writer: opening, closing, the document order,
// "Definitions", "Relations" and the "Version5" block.
#include "fileio/native/YMoxWriterMox6.h"
#include "fileio/native/YMoxFileFormat.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterMox6Settings.h"
#include "fileio/native/YMoxWriterMox6Walk.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "character/YMoxCharacter.h"
#include "character/YMoxCharacterPose.h"
#include "fileio/YIONotifier.h"
#include "geometry/YMoxPose.h"
#include "fileio/YMoxIO.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMotion.h"
#include "fileio/YStreamOptionsMox.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YFile.h"
#include "kernel/YFileSystem.h"
#include "kernel/YPath.h"
#include "kernel/YStringIndex.h"
#include "scene/YMoxGeometryAccess.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneCameraSettings.h"
#include "scene/YMoxSceneConnections.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YTakeInfo.h"
#include "scene/node/YMoxNode.h"
#include "scene/attributes/YMoxNull.h"

using namespace moxschema;

namespace {

// Writer error codes (the writer message table).
enum EWriterError {
    eWriterCorrupted = 0,
    eWriterNotOpened = 1,
    eWriterNotCreated = 2,
    eWriterNoSpace = 3,
    eWriterNoOptions = 4,
    // Also reported by WriteScene when the scene pointer is null, not only when the options are
    // missing or of a kind UseOptions does not accept.
    eWriterUnidentified = 5,
};

// The seven producer camera nodes in the order of "Objects" and
// "Relations".
std::vector<YMoxNode*> ProducerCameraNodes(const YMoxScene& scene)
{
    // WriteObjects and WriteRelations both walk this list, so the two sections keep one order. Its
    // seven nodes and the camera switcher make up the 8 added in WriteDefinitions and in
    // WriteObjects; a change of length here must be carried to both.
    const YMoxSceneCameraSettings* c = scene.GetGlobalCameraSettings();
    return {c->GetProducerPerspectiveCameraNode(), c->GetProducerTopCameraNode(),
            c->GetProducerBottomCameraNode(),      c->GetProducerFrontCameraNode(),
            c->GetProducerBackCameraNode(),        c->GetProducerRightCameraNode(),
            c->GetProducerLeftCameraNode()};
}

} // namespace

YMoxWriterMox6::YMoxWriterMox6(YMoxObjectManager* manager, YMoxIO* status)
    : YMoxWriter(manager), mStatus(status)
{
}

YMoxWriterMox6::~YMoxWriterMox6()
{
    // Destroying an open writer runs the whole Close: when no failure was recorded, the temporary
    // twin still replaces the target. The result is dropped, as a destructor has nobody to answer
    // to.
    if (mOwnFile)
        static_cast<void>(Close());
}

void YMoxWriterMox6::SetFileFormat(int format)
{
    // A value outside the range is ignored and the earlier format stays. OpenTwin reads the format
    // when it creates the file, so the call has to come before Open to decide the encoding.
    if (format >= eFormatAscii && format <= eFormatEncrypted)
        mFileFormat = format;
}

// --- open and close ----------------------------------------------------------------

bool YMoxWriterMox6::Open(const char* fileName)
{
    GetError().ClearLastError();
    // The message tells about the file opened here, not an earlier one.
    ClearMessage();
    // A file still open is abandoned, not saved. This comes before the name check, so even a call
    // with an empty name drops it.
    if (mOwnFile)
        FailClosedFile();
    if (!fileName || !*fileName) {
        GetError().SetLastError(eWriterNotCreated, "Unable to create file (no name)");
        return false;
    }
    // Named out here so that a failed allocation after the twin was made
    // still removes it.
    std::string temp;
    // OpenTwin hands back its own false for a failure it has reported; the guard turns a failed
    // allocation inside it into a false with eWriterUnidentified.
    if (YRunGuarded(GetError(), eWriterUnidentified, [&] { return OpenTwin(fileName, temp); }))
        return true;
    // The name is non-empty here only when OpenTwin was cut short after choosing it; a refused
    // CreateFile clears it. The test of mOwnFile keeps the twin of an open writer from being
    // deleted.
    if (!temp.empty() && !mOwnFile)
        RemoveFile(YString(temp.c_str()));
    return false;
}

// Works on locals and moves them into the members as its last step, so a failure at any earlier
// point leaves the writer closed. temp belongs to the caller, which uses it to clean up.
bool YMoxWriterMox6::OpenTwin(const char* fileName, std::string& temp)
{
    const YString current = GetCurrentPath();
    std::string target = MakeAbsolutePath(current, fileName).Buffer();
    // The extension is appended, not exchanged: a name without a native one keeps all its
    // characters and gets a dot and the native extension after them.
    if (!IsNativeFileExtension(target.c_str()))
        target += std::string(".") + moxfmt::kNativeExtension;

    YMoxObjectStore::Ptr file = YMoxObjectStore::Create();
    YMoxFileHeaderInfo info;
    info.mFileVersion = moxfmt::kVersion6000;
    // The temporary twin is created in place (nothing of the target or its
    // data folder is touched until Close replaces the target).
    temp = YMoxFieldFile::GetTempFileName(target.c_str());
    YMoxCreationTime now;
    now.SetToNow();
    file->SetCreationTime(now);
    // The two flags come from one format: ASCII gives false and false, binary true and false,
    // encrypted true and true, so an encrypted file is also a binary one.
    if (!file->CreateFile(temp.c_str(), mFileFormat != eFormatAscii, mFileFormat == eFormatEncrypted, &info)) {
        const int code = file->GetLastErrorID();
        // The field file's codes are a different set from the writer's and must be translated;
        // anything but the two known cases becomes eWriterUnidentified, with the field file's own
        // text kept beside it.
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

// Needs mOwnFile to be set, which Open checks first. mWriteFailed is left alone, as OpenTwin
// clears it for the next file.
void YMoxWriterMox6::FailClosedFile()
{
    // Abandons the own file: its temporary twin goes, the target stays.
    static_cast<void>(mOwnFile->ProjectClose());
    mOwnFile.reset();
    RemoveFile(YString(mTempPath.c_str()));
    mTargetPath.clear();
    mTempPath.clear();
}

// Ends the save begun by Open: CloseTwin finishes the file and either deletes the twin or commits
// it. Whatever the outcome, the writer is closed afterwards, and a second call answers false with
// eWriterNotOpened.
bool YMoxWriterMox6::Close()
{
    if (!mOwnFile) {
        GetError().SetLastErrorID(eWriterNotOpened);
        return false;
    }
    // Set by CloseTwin once the twin has been deleted or handed to the commit. Only while it is
    // still false may the clean-up below delete the file; after a commit that could not replace
    // the target, the twin holds the user's only copy of the new data.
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

bool YMoxWriterMox6::CloseTwin(bool& twinSettled)
{
    // The field file reports -1 for no error. Its code and text are taken before ProjectClose, so
    // that the failure reported further down is the earlier one and not something the closing left
    // behind.
    const bool failedBefore = mWriteFailed || mOwnFile->GetLastErrorID() != -1;
    const int failedCode = mOwnFile->GetLastErrorID();
    std::string failedText = mOwnFile->GetLastErrorString();
    const bool closed = mOwnFile->ProjectClose();
    bool ok = closed && !failedBefore;
    // One failure is reported, the first. A failed close counts only when nothing had failed
    // before it, and when mWriteFailed is set Write has already recorded the error, which is not
    // overwritten here.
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
    // A failed write or close never reaches the commit: the twin is deleted and the target keeps
    // its earlier content.
    if (!ok) {
        RemoveFile(YString(mTempPath.c_str()));
        twinSettled = true;
        return false;
    }
    char message[1024] = {};
    // From here the commit owns the twin: it replaces the target, or stays
    // under its temporary name when it cannot.
    twinSettled = true;
    // A true result means that there is a message, not that the commit went through. That is read
    // from the twin: if it still exists under its temporary name, the target was not replaced.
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
        // The newline only separates two notes: with no earlier note the commit's message stands
        // alone, without an empty first line.
        if (!text.IsEmpty())
            text += "\n";
        text += message;
    }
    return true;
}

bool YMoxWriterMox6::IsOpen() const { return mOwnFile != nullptr; }

std::unique_ptr<YStreamOptions> YMoxWriterMox6::CreateOptions() { return CreateOptions(nullptr); }

std::unique_ptr<YStreamOptionsMox> YMoxWriterMox6::CreateOptions(YMoxObjectStore*) { return YStreamOptionsMox::Create(); }

int YMoxWriterMox6::FindStringIndex(const std::vector<YString>& list, const char* name)
{
    return YFindStringIndex(list, name);
}

// --- the document ----------------------------------------------------------------------

bool YMoxWriterMox6::Write(YMoxScene* scene, YStreamOptions* options)
{
    return Write(scene, options, nullptr);
}

// Sets mOptions for the walk. It points either to the caller's options, which are not owned, or to
// mOwnOptions, which Write releases at its end. On false it stays null, so nothing may call Option
// or HasPassword then.
bool YMoxWriterMox6::UseOptions(YStreamOptions* options)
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
        // Option 3, the videos, is absent from this list on purpose, as it keeps the value Create
        // gave it. With 8 and 9 off, WriteDocument leaves out the character objects and the
        // "Version5" block.
        for (int option : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12})
            mOwnOptions->SetBoolOption(option, false);
        mOwnOptions->SetBoolOption(7, true);
        mOptions = mOwnOptions.get();
        return true;
    }
    GetError().SetLastErrorID(eWriterNoOptions);
    return false;
}

// The frame around WriteScene: it resets the error, brackets the notifier's operation, catches a
// failed allocation and restores the members. A null file means the writer's own file from Open;
// another file is written to without being closed here.
bool YMoxWriterMox6::Write(YMoxScene* scene, YStreamOptions* options, YMoxObjectStore* file)
{
    mOptions = nullptr;
    GetError().ClearLastError();
    YIONotifier* notifier = Notifier();
    if (notifier)
        notifier->BeginOperation();
    // Kept because WriteScene may point mFile at the caller's file; mFile is set back to it after
    // the walk.
    YMoxObjectStore* const own = mOwnFile.get();
    bool ranOutOfMemory = false;
    const bool written = YRunGuarded([&] { return WriteScene(scene, options, file); },
                                     [&](const char* text) {
                                         GetError().SetLastError(eWriterUnidentified, text);
                                         ranOutOfMemory = true;
                                     });
    // The walk stopped part way: the scene's links made for it go.
    if (ranOutOfMemory && scene)
        scene->ClearDeformers();
    // Anything recorded on the way (a failed write, a nested pose scene's
    // failure, memory) fails the write, and Close then does not put the
    // file in place.
    const bool ok = written && !GetError().HasError();
    // Only a failure on the writer's own file blocks its commit in Close. A failed write into a
    // file the caller passed in leaves the own file's state untouched.
    if (!ok && !file && own)
        mWriteFailed = true;
    mFile = own;
    // Cleared before mOwnOptions is released below, since mOptions may point into it.
    mOptions = nullptr;
    if (notifier) {
        notifier->EndSteps();
        notifier->EndOperation();
    }
    mOwnOptions.reset();
    return ok;
}

// A nested write stays silent, so that it does not begin or step an operation of its own inside
// the outer one. Otherwise the writer's notifier goes before the default one. The answer may be
// null, which each caller tests.
YIONotifier* YMoxWriterMox6::Notifier() const
{
    if (mNestedWrite)
        return nullptr;
    return mNotifier ? mNotifier : GetDefaultIONotifier();
}

// Answers whether the preconditions held, not whether the bytes reached the file: a field-file
// error is left in GetError, and Write combines the two. The preconditions are checked in turn,
// each recording its own error.
bool YMoxWriterMox6::WriteScene(YMoxScene* scene, YStreamOptions* options, YMoxObjectStore* file)
{
    YIONotifier* notifier = Notifier();
    // With a null scene UseOptions is not called, so no error has been recorded yet and the next
    // test supplies one.
    bool ready = scene != nullptr && UseOptions(options);
    if (!scene && !GetError().HasError())
        GetError().SetLastErrorID(eWriterNoOptions);
    mFile = file ? file : mOwnFile.get();
    if (ready && !mFile) {
        GetError().SetLastErrorID(eWriterNotCreated);
        ready = false;
    }
    // Without the geometry layer's passes and access the file would lack
    // every material, texture and skin, and still read as a good save.
    const bool registered = GetSceneConnectionPasses().IsSet() && GetGeometryAccess().IsSet();
    if (ready && !registered) {
        GetError().SetLastError(eWriterUnidentified,
                                "The geometry layer is not registered (YMoxInitialize has not run): materials, "
                                "textures and skins cannot be written");
        ready = false;
    }
    // One step for the objects and one for each selected take: 3 selected takes give 4. When not
    // ready the count is 1, and CountSelectedTakes must not run, because mOptions may be null.
    if (notifier)
        notifier->SetStepCount(1 + (ready ? CountSelectedTakes() : 0));
    // The links are made even when the write is refused, and the ClearDeformers below runs under
    // the same condition. An allocation failure skips that call, which is why Write repeats it.
    if (scene) {
        scene->ConnectMaterials();
        scene->ConnectTextures();
        scene->ConnectVideos();
        scene->ConnectDeformers();
    }
    if (ready)
        WriteDocument(*scene);
    if (scene)
        scene->ClearDeformers();
    // Only the writer's own file gets its section end and Summary here; a file passed in receives
    // the document alone.
    if (ready && !file) {
        static_cast<void>(mFile->FinishSection());
        static_cast<void>(WriteSummary(*scene, 0));
        // The section end and the Summary are written after the walk's
        // last check: a failure there is not reported as success either.
        if (!mWriteFailed)
            static_cast<void>(CheckFileError());
    }
    return ready;
}

int YMoxWriterMox6::CountSelectedTakes() const
{
    int n = 0;
    for (int i = 0; i < mOptions->GetTakeInfoCount(); ++i) {
        const YTakeInfo* info = mOptions->GetTakeInfo(i);
        if (info && info->mSelected)
            ++n;
    }
    return n;
}

// Answers true while the field file has no error. The error stays in the field file, so checking
// once after a whole section is enough to notice a failure anywhere in it.
bool YMoxWriterMox6::CheckFileError()
{
    if (mFile->GetLastErrorID() == -1)
        return true;
    std::string text = "Out of disk space : ";
    text += mFile->GetLastErrorString();
    GetError().SetLastError(eWriterNoSpace, text.c_str());
    // Makes Close delete the twin, and also tells CloseTwin that the error is already reported. A
    // file passed in does not set it.
    if (mFile == mOwnFile.get())
        mWriteFailed = true;
    return false;
}

bool YMoxWriterMox6::Option(int index) const { return mOptions->GetBoolOption(index); }

// Protection switched on with an empty password counts as no password, and no password record is
// written.
bool YMoxWriterMox6::HasPassword() const
{
    return mOptions->GetPasswordProtection() && !mOptions->GetPassword().IsEmpty();
}

void YMoxWriterMox6::WriteSectionComments(const char* title)
{
    mFile->FieldWriteComment("");
    mFile->FieldWriteComment(title);
    mFile->FieldWriteComment(comment::kRule66);
    mFile->FieldWriteComment("");
}

// The order of the sections is the file's layout. After each one the field file is checked, so a
// failure stops the walk before the next section is started.
void YMoxWriterMox6::WriteDocument(YMoxScene& scene)
{
    WriteSectionComments(comment::kDefinitions);
    WriteDefinitions(scene);
    if (!CheckFileError())
        return;
    WriteSectionComments(comment::kObjects);
    WriteObjects(scene);
    // Placed after the block of "Objects" has been closed and before the check, so a failure to
    // write the password is caught together with those of the objects.
    if (HasPassword())
        static_cast<void>(mFile->WritePassword(mOptions->GetPassword()));
    if (!CheckFileError())
        return;
    WriteSectionComments(comment::kRelations);
    WriteRelations(scene);
    if (!CheckFileError())
        return;
    WriteSectionComments(comment::kConnections);
    WriteConnections(scene);
    if (!CheckFileError())
        return;
    WriteTakes(scene);
    if (!CheckFileError())
        return;
    if (Option(9)) {
        WriteVersion5(scene);
        static_cast<void>(CheckFileError());
    }
}

// --- "Definitions" -----------------------------------------------------------------------

void YMoxWriterMox6::WriteObjectType(const char* kind, int count)
{
    mFile->FieldWriteBegin(definitions::kObjectType);
    mFile->FieldWriteString(kind);
    mFile->FieldWriteBlockBegin();
    mFile->WriteField(common::kCount, count);
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

// Writes the counts ahead of the objects themselves, so they are taken from the scene and not from
// what was written. A change in which objects count must be made both in the table and in the
// total.
void YMoxWriterMox6::WriteDefinitions(YMoxScene& scene)
{
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    const bool characters = Option(8);
    struct Kind {
        const char* name;
        int count;
        bool listed;
    };
    // The root is counted by the registry but taken off here; the 8 are the seven producer cameras
    // and the camera switcher, written apart from the tree. A registry count of 5 gives 5 - 1 + 8
    // = 12.
    const int models = registry->GetNodeCount() - 1 + 8;
    const int generic = scene.GetGenericNodeCount();
    const int livePoses = scene.GetLivePoseCount();
    // Poses and character poses share one record kind, so they share one count; character poses
    // join only with option 8.
    const int poses = livePoses + (characters ? scene.GetCharacterPoseCount() : 0);
    const int plugs = scene.GetControlSetPlugCount();
    const int characterCount = scene.GetCharacterCount();
    const Kind kinds[] = {
        {kind::kModel, models, models > 0},
        {kind::kGenericNode, generic, generic != 0},
        {kind::kMaterial, registry->GetMaterialCount(), Option(1) && registry->GetMaterialCount() != 0},
        {kind::kTexture, registry->GetTextureCount(), Option(2) && registry->GetTextureCount() != 0},
        {kind::kVideo, registry->GetVideoCount(), Option(3) && registry->GetVideoCount() != 0},
        {kind::kSceneInfo, 1, scene.GetSceneInfo() != nullptr},
        {kind::kDeformer, scene.GetDeformerCount(0), Option(4) && scene.GetDeformerCount(0) != 0},
        {kind::kPose, poses, (characters && scene.GetCharacterPoseCount() > 0) || livePoses > 0},
        {kind::kControlSetPlug, plugs, characters && plugs > 0},
        {kind::kConstraint, characterCount, characters && characterCount > 0},
    };
    // Adds up the same counts under the same options as the table. With 12 models, 1 live pose and
    // a scene info the total is 14; 2 materials make it 16 with option 1 on, while with it off
    // they add nothing and get no entry.
    int total = models + generic + livePoses + (scene.GetSceneInfo() ? 1 : 0);
    if (Option(1))
        total += registry->GetMaterialCount();
    if (Option(2))
        total += registry->GetTextureCount();
    if (Option(3))
        total += registry->GetVideoCount();
    if (Option(4))
        total += scene.GetDeformerCount(0);
    if (characters)
        total += scene.GetCharacterPoseCount() + characterCount + plugs;

    mFile->FieldWriteBegin(section::kDefinitions);
    mFile->FieldWriteBlockBegin();
    mFile->WriteField(common::kVersion, version::kDefinitions);
    mFile->WriteField(common::kCount, total);
    for (const Kind& listed : kinds) {
        if (listed.listed)
            WriteObjectType(listed.name, listed.count);
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

// --- "Objects" ----------------------------------------------------------------------------

void YMoxWriterMox6::WriteObjects(YMoxScene& scene)
{
    mFile->FieldWriteBegin(section::kObjects);
    mFile->FieldWriteBlockBegin();
    Status("Storing models", 0.0f);
    YMoxNode* root = scene.GetRootNode();
    mProgressCounter = 0;
    // The expected number of progress reports: all descendants of the root, the generic nodes, and
    // the 8 nodes written after the tree.
    mProgressTotal = root->GetChildCount(true) + scene.GetGenericNodeCount() + 8;
    WriteModelTree(root);
    for (YMoxNode* camera : ProducerCameraNodes(scene))
        WriteModel(camera);
    WriteModel(scene.GetCameraSwitcherNode());
    WriteGenericNodes(scene);
    WriteRegistryObjects(scene);
    if (Option(8)) {
        WriteControlSetPlugs(scene);
        WriteCharacterObjects(scene);
    }
    if (YIONotifier* notifier = Notifier())
        notifier->Step(0, 0);
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

void YMoxWriterMox6::WriteRegistryObjects(YMoxScene& scene)
{
    WriteSceneInfo(scene.GetSceneInfo());
    WritePoses(scene);
    // Character poses are counted and listed: they get their bodies too.
    if (Option(8))
        WriteCharacterPoses(scene);
    // Written whatever options 1 to 4 say, which only decide whether they
    // are counted and listed. Clips come before textures: writing a clip
    // stores its names again, which passes them on to its textures.
    WriteMaterials(scene);
    WriteDeformers(scene);
    WriteVideos(scene);
    WriteTextures(scene);
}

// Reports the share done before the current object, then counts it. With a total of 10 the first
// call gives 0, the second 10 and the tenth 90; both members must be set anew before each walk.
void YMoxWriterMox6::ReportProgress()
{
    // Nothing to count (an empty take walk) reports 0 rather than 0 / 0.
    const float percentage =
        mProgressTotal > 0 ? static_cast<float>(mProgressCounter) * 100.0f / static_cast<float>(mProgressTotal)
                           : 0.0f;
    ++mProgressCounter;
    Status(nullptr, percentage);
}

void YMoxWriterMox6::Status(const char* text, float percentage)
{
    if (mStatus)
        mStatus->Status(0, text, nullptr, percentage);
}

// --- "Relations" --------------------------------------------------------------------------

void YMoxWriterMox6::WriteEmptyHeader(const char* kind, const YMoxObject* object)
{
    BeginObject(kind, object);
    EndObject();
}

// The root itself gets no record, so it is passed with withTop false, while the producer cameras
// and the switcher, which stand outside the tree, are passed with true.
void YMoxWriterMox6::WriteRelationTree(YMoxNode* top, bool withTop)
{
    if (withTop)
        WriteEmptyHeader(kind::kModel, top);
    ForEachDescendantPreOrder(top, [this](YMoxNode* child) { WriteEmptyHeader(kind::kModel, child); });
}

// Lists the objects by header alone, without a body. Unlike "Objects", this section does obey
// options 1 to 4, as "Definitions" does, so an object kind switched off there is missing here too.
void YMoxWriterMox6::WriteRelations(YMoxScene& scene)
{
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    mFile->FieldWriteBegin(section::kRelations);
    mFile->FieldWriteBlockBegin();
    WriteRelationTree(scene.GetRootNode(), false);
    for (YMoxNode* camera : ProducerCameraNodes(scene))
        WriteRelationTree(camera, true);
    WriteRelationTree(scene.GetCameraSwitcherNode(), true);
    if (Option(1)) {
        for (int i = 0; i < registry->GetMaterialCount(); ++i)
            WriteEmptyHeader(kind::kMaterial, registry->GetMaterial(i));
    }
    if (Option(2)) {
        for (int i = 0; i < registry->GetTextureCount(); ++i)
            WriteEmptyHeader(kind::kTexture, registry->GetTexture(i));
    }
    if (Option(3)) {
        for (int i = 0; i < registry->GetVideoCount(); ++i)
            WriteEmptyHeader(kind::kVideo, registry->GetVideo(i));
    }
    if (Option(8)) {
        for (int i = 0; i < scene.GetCharacterCount(); ++i)
            WriteEmptyHeader(kind::kConstraint, scene.GetCharacter(i));
    }
    if (Option(4)) {
        for (int i = 0; i < scene.GetDeformerCount(0); ++i)
            WriteEmptyHeader(kind::kDeformer, scene.GetDeformer(i, 0));
    }
    // An entry of the pose list may be null and is passed over. Poses are listed whatever the
    // options say, while the character poses after them need option 8.
    for (int i = 0; i < scene.GetPoseCount(); ++i)
        if (const YMoxPose* pose = scene.GetPose(i))
            WriteEmptyHeader(kind::kPose, pose);
    if (Option(8)) {
        for (int i = 0; i < scene.GetCharacterPoseCount(); ++i)
            WriteEmptyHeader(kind::kPose, scene.GetCharacterPose(i));
    }
    if (scene.GetSceneInfo()) {
        // The scene info has its own opening call in place of WriteEmptyHeader, but is closed at
        // once in the same way, leaving an empty record.
        BeginSceneInfo();
        EndObject();
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

// --- "Version5" ---------------------------------------------------------------------------

void YMoxWriterMox6::WriteVersion5(YMoxScene& scene)
{
    // The title is written here directly because WriteSectionComments would put an empty comment
    // line before it, which this block does not have.
    mFile->FieldWriteComment(comment::kVersion5);
    mFile->FieldWriteComment(comment::kRule66);
    mFile->FieldWriteComment("");
    mFile->FieldWriteBegin(section::kVersion5);
    mFile->FieldWriteBlockBegin();
    moxsettings::WriteGlobalSettings(*mFile, scene);
    moxsettings::WriteTimeSettings(*mFile, scene);
    moxsettings::WriteRendererSetting(*mFile, scene);
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}
