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
    : YMoxWriterNative(manager, status)
{
}

YMoxWriterMox6::~YMoxWriterMox6() = default;

void YMoxWriterMox6::PrepareFile(YMoxObjectStore& file, YMoxFileHeaderInfo& info)
{
    info.mFileVersion = moxfmt::kVersion6000;
    YMoxCreationTime now;
    now.SetToNow();
    file.SetCreationTime(now);
}

int YMoxWriterMox6::FindStringIndex(const std::vector<YString>& list, const char* name)
{
    return YFindStringIndex(list, name);
}

// --- the document ----------------------------------------------------------------------

void YMoxWriterMox6::AbandonScene(YMoxScene& scene) { scene.ClearDeformers(); }

bool YMoxWriterMox6::WriteScene(YMoxScene* scene, YStreamOptions* options, YMoxObjectStore* file)
{
    YIONotifier* notifier = Notifier();
    bool ready = BeginScene(scene, options, file);
    // Without the geometry layer's passes and access the file would lack
    // every material, texture and skin, and still read as a good save.
    const bool registered = GetSceneConnectionPasses().IsSet() && GetGeometryAccess().IsSet();
    if (ready && !registered) {
        GetError().SetLastError(eWriterUnidentified,
                                "The geometry layer is not registered (YMoxInitialize has not run): materials, "
                                "textures and skins cannot be written");
        ready = false;
    }
    if (notifier)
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

void YMoxWriterMox6::WriteSectionComments(const char* title)
{
    mFile->FieldWriteComment("");
    mFile->FieldWriteComment(title);
    mFile->FieldWriteComment(comment::kRule66);
    mFile->FieldWriteComment("");
}

void YMoxWriterMox6::WriteDocument(YMoxScene& scene)
{
    WriteSectionComments(comment::kDefinitions);
    WriteDefinitions(scene);
    if (!CheckFileError())
        return;
    WriteSectionComments(comment::kObjects);
    WriteObjects(scene);
    WritePassword();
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
    const int livePoses = scene.GetLivePoseCount();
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

// --- "Relations" --------------------------------------------------------------------------

void YMoxWriterMox6::WriteEmptyHeader(const char* kind, const YMoxObject* object)
{
    BeginObject(kind, object);
    EndObject();
}

void YMoxWriterMox6::WriteRelationTree(YMoxNode* top, bool withTop)
{
    if (withTop)
        WriteEmptyHeader(kind::kModel, top);
    ForEachDescendantPreOrder(top, [this](YMoxNode* child) { WriteEmptyHeader(kind::kModel, child); });
}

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
    for (int i = 0; i < scene.GetPoseCount(); ++i)
        if (const YMoxPose* pose = scene.GetPose(i))
            WriteEmptyHeader(kind::kPose, pose);
    if (Option(8)) {
        for (int i = 0; i < scene.GetCharacterPoseCount(); ++i)
            WriteEmptyHeader(kind::kPose, scene.GetCharacterPose(i));
    }
    if (scene.GetSceneInfo()) {
        BeginSceneInfo();
        EndObject();
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

// --- "Version5" ---------------------------------------------------------------------------

void YMoxWriterMox6::WriteVersion5(YMoxScene& scene)
{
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
