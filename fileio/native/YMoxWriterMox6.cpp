// The version-6000 writer: opening, closing, the document order,
// "Definitions", "Relations" and the global settings of "Version5".
#include "fileio/native/YMoxWriterMox6.h"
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
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneCameraSettings.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YMoxSceneLightSettings.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxSceneTimeSettings.h"
#include "scene/YTakeInfo.h"
#include "scene/node/YMoxNode.h"

namespace {

// Writer error codes (the writer message table).
enum EWriterError {
    eWriterCorrupted = 0,
    eWriterNotOpened = 1,
    eWriterNotCreated = 2,
    eWriterNoSpace = 3,
    eWriterNoOptions = 4,
    eWriterUnidentified = 5,
};

const char kDashes66[] = "------------------------------------------------------------------";
const char kDashes52[] = "----------------------------------------------------";

// The seven producer camera nodes in the order of "Objects" and
// "Relations".
std::vector<YMoxNode*> ProducerCameraNodes(const YMoxScene& scene)
{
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
    if (mOwnFile)
        static_cast<void>(Close());
}

void YMoxWriterMox6::SetFileFormat(int format)
{
    if (format >= eFormatAscii && format <= eFormatEncrypted)
        mFileFormat = format;
}

// --- open and close ----------------------------------------------------------------

bool YMoxWriterMox6::Open(const char* fileName)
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

bool YMoxWriterMox6::OpenTwin(const char* fileName, std::string& temp)
{
    const YString current = GetCurrentPath();
    std::string target = MakeAbsolutePath(current, fileName).Buffer();
    if (!IsNativeFileExtension(target.c_str()))
        target += ".mox";

    YMoxObjectStore::Ptr file = YMoxObjectStore::Create();
    YMoxFileHeaderInfo info;
    info.mFileVersion = 6000;
    // The temporary twin is created in place (nothing of the target or its
    // data folder is touched until Close replaces the target).
    temp = YMoxFieldFile::GetTempFileName(target.c_str());
    YMoxCreationTime now;
    now.SetToNow();
    file->SetCreationTime(now);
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

void YMoxWriterMox6::FailClosedFile()
{
    // Abandons the own file: its temporary twin goes, the target stays.
    static_cast<void>(mOwnFile->ProjectClose());
    mOwnFile.reset();
    RemoveFile(YString(mTempPath.c_str()));
    mTargetPath.clear();
    mTempPath.clear();
}

bool YMoxWriterMox6::Close()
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

bool YMoxWriterMox6::CloseTwin(bool& twinSettled)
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

bool YMoxWriterMox6::IsOpen() const { return mOwnFile != nullptr; }

std::unique_ptr<YStreamOptions> YMoxWriterMox6::CreateOptions() { return CreateOptions(nullptr); }

std::unique_ptr<YStreamOptionsMox> YMoxWriterMox6::CreateOptions(YMoxObjectStore*) { return YStreamOptionsMox::Create(); }

int YMoxWriterMox6::FindStringIndex(const std::vector<YString>& list, const char* name)
{
    const YString wanted(name ? name : "");
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].Compare(wanted) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// --- the document ----------------------------------------------------------------------

bool YMoxWriterMox6::Write(YMoxScene* scene, YStreamOptions* options)
{
    return Write(scene, options, nullptr);
}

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
        for (int option : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12})
            mOwnOptions->SetBoolOption(option, false);
        mOwnOptions->SetBoolOption(7, true);
        mOptions = mOwnOptions.get();
        return true;
    }
    GetError().SetLastErrorID(eWriterNoOptions);
    return false;
}

bool YMoxWriterMox6::Write(YMoxScene* scene, YStreamOptions* options, YMoxObjectStore* file)
{
    mOptions = nullptr;
    GetError().ClearLastError();
    YIONotifier* notifier = GetDefaultIONotifier();
    notifier->BeginOperation();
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
    if (!ok && !file && own)
        mWriteFailed = true;
    mFile = own;
    mOptions = nullptr;
    notifier->EndSteps();
    notifier->EndOperation();
    mOwnOptions.reset();
    return ok;
}

bool YMoxWriterMox6::WriteScene(YMoxScene* scene, YStreamOptions* options, YMoxObjectStore* file)
{
    YIONotifier* notifier = GetDefaultIONotifier();
    bool ready = scene != nullptr && UseOptions(options);
    if (!scene && !GetError().HasError())
        GetError().SetLastErrorID(eWriterNoOptions);
    mFile = file ? file : mOwnFile.get();
    if (ready && !mFile) {
        GetError().SetLastErrorID(eWriterNotCreated);
        ready = false;
    }
    notifier->SetStepCount(1 + (ready ? CountSelectedTakes() : 0));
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

bool YMoxWriterMox6::CheckFileError()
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

bool YMoxWriterMox6::Option(int index) const { return mOptions->GetBoolOption(index); }

bool YMoxWriterMox6::HasPassword() const
{
    return mOptions->GetPasswordProtection() && !mOptions->GetPassword().IsEmpty();
}

void YMoxWriterMox6::WriteSectionComments(const char* title)
{
    mFile->FieldWriteComment("");
    mFile->FieldWriteComment(title);
    mFile->FieldWriteComment(kDashes66);
    mFile->FieldWriteComment("");
}

void YMoxWriterMox6::WriteDocument(YMoxScene& scene)
{
    WriteSectionComments(" Object definitions");
    WriteDefinitions(scene);
    if (!CheckFileError())
        return;
    WriteSectionComments(" Object properties");
    WriteObjects(scene);
    if (HasPassword())
        static_cast<void>(mFile->WritePassword(mOptions->GetPassword()));
    if (!CheckFileError())
        return;
    WriteSectionComments(" Object relations");
    WriteRelations(scene);
    if (!CheckFileError())
        return;
    WriteSectionComments(" Object connections");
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
    mFile->FieldWriteBegin("ObjectType");
    mFile->FieldWriteString(kind);
    mFile->FieldWriteBlockBegin();
    mFile->FieldWriteBegin("Count");
    mFile->FieldWriteInt(count);
    mFile->FieldWriteEnd();
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

void YMoxWriterMox6::WriteDefinitions(YMoxScene& scene)
{
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    const bool characters = Option(8);
    struct Kind {
        const char* name;
        int count;
        bool listed;
    };
    const int models = registry->GetNodeCount() - 1 + 8;
    const int generic = scene.GetGenericNodeCount();
    const int poses = scene.GetPoseCount() + (characters ? scene.GetCharacterPoseCount() : 0);
    const int plugs = scene.GetControlSetPlugCount();
    const int characterCount = scene.GetCharacterCount();
    const Kind kinds[] = {
        {"Model", models, models > 0},
        {"GenericNode", generic, generic != 0},
        {"Material", registry->GetMaterialCount(), Option(1) && registry->GetMaterialCount() != 0},
        {"Texture", registry->GetTextureCount(), Option(2) && registry->GetTextureCount() != 0},
        {"Video", registry->GetVideoCount(), Option(3) && registry->GetVideoCount() != 0},
        {"SceneInfo", 1, scene.GetSceneInfo() != nullptr},
        {"Deformer", scene.GetDeformerCount(0), Option(4) && scene.GetDeformerCount(0) != 0},
        {"Pose", poses, (characters && scene.GetCharacterPoseCount() > 0) || scene.GetPoseCount() > 0},
        {"ControlSetPlug", plugs, characters && plugs > 0},
        {"Constraint", characterCount, characters && characterCount > 0},
    };
    int total = models + generic + scene.GetPoseCount() + (scene.GetSceneInfo() ? 1 : 0);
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

    mFile->FieldWriteBegin("Definitions");
    mFile->FieldWriteBlockBegin();
    mFile->FieldWriteBegin("Version");
    mFile->FieldWriteInt(100);
    mFile->FieldWriteEnd();
    mFile->FieldWriteBegin("Count");
    mFile->FieldWriteInt(total);
    mFile->FieldWriteEnd();
    for (const Kind& kind : kinds) {
        if (kind.listed)
            WriteObjectType(kind.name, kind.count);
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

// --- "Objects" ----------------------------------------------------------------------------

void YMoxWriterMox6::WriteObjects(YMoxScene& scene)
{
    mFile->FieldWriteBegin("Objects");
    mFile->FieldWriteBlockBegin();
    Status("Storing models", 0.0f);
    YMoxNode* root = scene.GetRootNode();
    mProgressCounter = 0;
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
    GetDefaultIONotifier()->Step(0, 0);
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

void YMoxWriterMox6::WriteRelationTree(YMoxNode* top, bool withTop)
{
    if (withTop)
        WriteEmptyHeader("Model", top);
    ForEachDescendantPreOrder(top, [this](YMoxNode* child) { WriteEmptyHeader("Model", child); });
}

void YMoxWriterMox6::WriteRelations(YMoxScene& scene)
{
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    mFile->FieldWriteBegin("Relations");
    mFile->FieldWriteBlockBegin();
    WriteRelationTree(scene.GetRootNode(), false);
    for (YMoxNode* camera : ProducerCameraNodes(scene))
        WriteRelationTree(camera, true);
    WriteRelationTree(scene.GetCameraSwitcherNode(), true);
    if (Option(1)) {
        for (int i = 0; i < registry->GetMaterialCount(); ++i)
            WriteEmptyHeader("Material", registry->GetMaterial(i));
    }
    if (Option(2)) {
        for (int i = 0; i < registry->GetTextureCount(); ++i)
            WriteEmptyHeader("Texture", registry->GetTexture(i));
    }
    if (Option(3)) {
        for (int i = 0; i < registry->GetVideoCount(); ++i)
            WriteEmptyHeader("Video", registry->GetVideo(i));
    }
    if (Option(8)) {
        for (int i = 0; i < scene.GetCharacterCount(); ++i)
            WriteEmptyHeader("Constraint", scene.GetCharacter(i));
    }
    if (Option(4)) {
        for (int i = 0; i < scene.GetDeformerCount(0); ++i)
            WriteEmptyHeader("Deformer", scene.GetDeformer(i, 0));
    }
    for (int i = 0; i < scene.GetPoseCount(); ++i)
        WriteEmptyHeader("Pose", scene.GetPose(i));
    if (Option(8)) {
        for (int i = 0; i < scene.GetCharacterPoseCount(); ++i)
            WriteEmptyHeader("Pose", scene.GetCharacterPose(i));
    }
    if (scene.GetSceneInfo()) {
        mFile->FieldWriteBegin("SceneInfo");
        mFile->FieldWriteString("SceneInfo::GlobalInfo");
        mFile->FieldWriteString("UserData");
        mFile->FieldWriteBlockBegin();
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

// --- "Version5" ---------------------------------------------------------------------------

void YMoxWriterMox6::WriteVersion5(YMoxScene& scene)
{
    mFile->FieldWriteComment("Version 5 settings");
    mFile->FieldWriteComment(kDashes66);
    mFile->FieldWriteComment("");
    mFile->FieldWriteBegin("Version5");
    mFile->FieldWriteBlockBegin();
    WriteGlobalSettings(scene);
    WriteTimeSettings(scene);
    WriteRendererSetting(scene);
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

void YMoxWriterMox6::WriteGlobalSettings(YMoxScene& scene)
{
    WriteAmbientSettings(scene);
    WriteFogOptions(scene);
    WriteShadowPlanes(scene);
}

void YMoxWriterMox6::WriteAmbientSettings(YMoxScene& scene)
{
    const YMoxColor c = scene.GetGlobalLightSettings()->GetAmbientColor();
    mFile->FieldWriteBegin("AmbientRenderSettings");
    mFile->FieldWriteBlockBegin();
    mFile->FieldWriteBegin("Version");
    mFile->FieldWriteInt(101);
    mFile->FieldWriteEnd();
    mFile->FieldWriteBegin("AmbientLightColor");
    for (double v : {c.red, c.green, c.blue, c.alpha})
        mFile->FieldWriteDouble(v);
    mFile->FieldWriteEnd();
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

void YMoxWriterMox6::WriteFogOptions(YMoxScene& scene)
{
    const YMoxSceneLightSettings* l = scene.GetGlobalLightSettings();
    const YMoxColor c = l->GetFogColor();
    mFile->FieldWriteBegin("FogOptions");
    mFile->FieldWriteBlockBegin();
    mFile->FieldWriteBegin("FlogEnable");
    mFile->FieldWriteInt(l->GetFogEnable() ? 1 : 0);
    mFile->FieldWriteEnd();
    mFile->FieldWriteBegin("FogMode");
    mFile->FieldWriteInt(l->GetFogMode());
    mFile->FieldWriteEnd();
    const std::pair<const char*, double> values[] = {
        {"FogDensity", l->GetFogDensity()}, {"FogStart", l->GetFogStart()}, {"FogEnd", l->GetFogEnd()}};
    for (const auto& [name, value] : values) {
        mFile->FieldWriteBegin(name);
        mFile->FieldWriteDouble(value);
        mFile->FieldWriteEnd();
    }
    mFile->FieldWriteBegin("FogColor");
    for (double v : {c.red, c.green, c.blue, 1.0})
        mFile->FieldWriteDouble(v);
    mFile->FieldWriteEnd();
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

void YMoxWriterMox6::WriteShadowPlanes(YMoxScene& scene)
{
    YMoxSceneLightSettings* l = scene.GetGlobalLightSettings();
    const int n = l->GetShadowPlaneCount();
    if (n < 1)
        return;
    mFile->FieldWriteBegin("ShadowPlanes");
    mFile->FieldWriteBlockBegin();
    mFile->FieldWriteComment("Shadow Planes Section ");
    mFile->FieldWriteComment(kDashes52);
    mFile->FieldWriteBegin("Version");
    mFile->FieldWriteInt(108);
    mFile->FieldWriteEnd();
    mFile->FieldWriteBegin("Count");
    mFile->FieldWriteInt(n);
    mFile->FieldWriteEnd();
    for (int i = 0; i < n; ++i) {
        const YMoxShadowPlane* p = l->GetShadowPlane(i);
        mFile->FieldWriteBegin("Plane");
        for (double v : {p->origin.x, p->origin.y, p->origin.z, p->normal.x, p->normal.y, p->normal.z})
            mFile->FieldWriteDouble(v);
        mFile->FieldWriteInt(p->enabled ? 1 : 0);
        mFile->FieldWriteEnd();
    }
    mFile->FieldWriteBegin("UseShadow");
    mFile->FieldWriteInt(l->GetShadowEnable() ? 1 : 0);
    mFile->FieldWriteEnd();
    mFile->FieldWriteBegin("ShadowIntensity");
    mFile->FieldWriteDouble(l->GetShadowIntensity());
    mFile->FieldWriteEnd();
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

void YMoxWriterMox6::WriteTimeSettings(YMoxScene& scene)
{
    const YMoxSceneTimeSettings* t = scene.GetGlobalTimeSettings();
    mFile->FieldWriteBegin("Settings");
    mFile->FieldWriteBlockBegin();
    mFile->FieldWriteBegin("FrameRate");
    mFile->FieldWriteString(GetTimeModeShortName(t->GetTimeMode()));
    mFile->FieldWriteEnd();
    const std::pair<const char*, int> values[] = {{"TimeFormat", t->GetTimeFormat()},
                                                  {"SnapOnFrames", t->GetSnapOnFrames()},
                                                  {"ReferenceTimeIndex", t->GetReferenceTimeIndex()}};
    for (const auto& [name, value] : values) {
        mFile->FieldWriteBegin(name);
        mFile->FieldWriteInt(value);
        mFile->FieldWriteEnd();
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

void YMoxWriterMox6::WriteRendererSetting(YMoxScene& scene)
{
    const YMoxSceneCameraSettings* c = scene.GetGlobalCameraSettings();
    mFile->FieldWriteBegin("RendererSetting");
    mFile->FieldWriteBlockBegin();
    mFile->FieldWriteBegin("DefaultCamera");
    mFile->FieldWriteString(c->GetDefaultCamera());
    mFile->FieldWriteEnd();
    mFile->FieldWriteBegin("DefaultViewingMode");
    mFile->FieldWriteInt(c->GetDefaultViewingMode());
    mFile->FieldWriteEnd();
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}
