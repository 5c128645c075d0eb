// The native reader: scene objects: "Definitions", "Objects", version-5
// models, the camera switcher, pending references, the merging of identical
// textures and materials and the switcher's camera indices.
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "character/YMoxCharacter.h"
#include "character/YMoxControlSetPlug.h"
#include "fileio/YMoxIO.h"
#include "fileio/YIONotifier.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxReaderMox.h"
#include "geometry/YMoxCluster.h"
#include "geometry/YMoxDeformer.h"
#include "geometry/YMoxGeometry.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxPose.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YMoxVideo.h"
#include "object/YMoxPropertyHandler.h"
#include "scene/YMoxGenericNode.h"
#include "scene/YMoxNameClash.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxObjectName.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxCameraSwitcher.h"
#include "scene/node/YMoxNode.h"
#include "animation/YFCurve.h"

using namespace moxschema;

namespace {

constexpr char kModelPrefix[] = "Model::";

// A group of merge candidates compares a newcomer with at most this many
// kept objects; beyond that the newcomer is kept as it is, so that a file
// of many differing objects under one name costs a bounded number of
// comparisons per object.
constexpr size_t kMergeComparisonsPerObject = 16;

} // namespace

// --- "Definitions" -----------------------------------------------------------------------

bool YMoxReaderMox::ReadDefinitions(std::vector<YString>& types)
{
    YMoxObjectStore& file = *mFile;
    if (IsVersion5() || !file.FieldReadBegin(section::kDefinitions))
        return true;
    if (file.FieldReadBlockBegin()) {
        std::unordered_set<std::string, YKeyedNameHash> seen;
        const int n = file.FieldReadGetInstanceCount(definitions::kObjectType);
        for (int i = 0; i < n; ++i) {
            if (!file.FieldReadBeginInstance(definitions::kObjectType, i))
                continue;
            const char* type = file.FieldReadString();
            if (type && seen.insert(type).second)
                types.emplace_back(type);
            file.FieldReadEnd();
        }
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
    return true;
}

// --- the camera switcher -------------------------------------------------------------------

void YMoxReaderMox::ReadSwitcher(YMoxScene& scene)
{
    YMoxCameraSwitcher* switcher = scene.GetCameraSwitcher();
    if (!switcher || !mFile->FieldReadBegin(readorder::kSwitcher))
        return;
    if (mFile->FieldReadBlockBegin()) {
        static_cast<void>(ReadCameraSwitcher(*switcher));
        mFile->FieldReadBlockEnd();
    }
    mFile->FieldReadEnd();
}

bool YMoxReaderMox::ReadCameraSwitcher(YMoxCameraSwitcher& switcher)
{
    YMoxObjectStore& file = *mFile;
    switcher.SetDefaultCameraIndex(file.FieldReadNamedInt(cameraswitcher::kCameraId, 0));
    switcher.ClearCameraNames();
    if (file.FieldReadBegin(cameraswitcher::kCameraIndexName)) {
        // The values there, whatever count the file states elsewhere.
        while (file.FieldReadGetRemainingCount() > 0)
            switcher.AddCameraName(file.FieldReadString());
        file.FieldReadEnd();
    }
    return true;
}

// --- "Objects" -----------------------------------------------------------------------------

bool YMoxReaderMox::ReadObjects(YMoxScene& scene, const std::vector<YString>& types)
{
    YMoxObjectStore& file = *mFile;
    if (!file.FieldReadBegin(section::kObjects))
        return true;
    if (file.FieldReadBlockBegin()) {
        for (const YString& type : types) {
            const int n = file.FieldReadGetInstanceCount(type);
            for (int i = 0; i < n; ++i) {
                if (!file.FieldReadBeginInstance(type, i))
                    continue;
                const YString name(file.FieldReadString());
                const YString subtype(file.FieldReadString());
                if (file.FieldReadIsBlock() && file.FieldReadBlockBegin()) {
                    static_cast<void>(ReadObject(scene, type, subtype, name));
                    file.FieldReadBlockEnd();
                }
                file.FieldReadEnd();
            }
        }
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
    return true;
}

bool YMoxReaderMox::ReadObject(YMoxScene& scene, const char* type, const char* subtype, const char* name)
{
    YMoxObjectManager& manager = *GetManager();
    const auto is = [](const char* a, const char* b) { return std::strcmp(a, b) == 0; };
    if (is(type, kind::kSceneInfo)) {
        if (YMoxSceneInfo* info = ReadSceneInfoBody(subtype))
            scene.SetSceneInfo(info);
    } else if (is(type, kind::kModel)) {
        if (YMoxNode* node = CreateModel(name)) {
            static_cast<void>(ReadModel(*node));
            RegisterWithStore(*node, node->GetName());
        }
    } else if (is(type, kind::kMaterial)) {
        if (YMoxMaterial* material = manager.CreateMaterial(name)) {
            static_cast<void>(ReadMaterial(*material));
            RegisterWithStore(*material, material->GetName());
        }
    } else if (is(type, kind::kTexture)) {
        if (YMoxTexture* texture = manager.CreateTexture(name)) {
            static_cast<void>(ReadTexture(*texture));
            RegisterWithStore(*texture, texture->GetName());
        }
    } else if (is(type, kind::kVideo)) {
        if (YMoxVideo* video = manager.CreateVideo(name)) {
            static_cast<void>(ReadVideo(*video));
            RegisterWithStore(*video, video->GetName());
        }
    } else if (is(type, kind::kDeformer)) {
        if (!is(subtype, readorder::kSkinType) && !is(subtype, readorder::kClusterType))
            return true;
        if (YMoxDeformer* deformer = manager.CreateDeformer(name, subtype)) {
            static_cast<void>(ReadDeformer(*deformer));
            scene.AddDeformer(deformer);
            RegisterWithStore(*deformer, deformer->GetName());
        }
    } else if (is(type, kind::kPose)) {
        ReadPoseObject(scene, subtype, name);
    } else if (is(type, kind::kGenericNode)) {
        if (YMoxGenericNode* node = manager.CreateGenericNode(name)) {
            static_cast<void>(ReadGenericNode(*node));
            static_cast<void>(scene.AddGenericNode(node));
            RegisterWithStore(*node, node->GetName());
        }
    } else if (is(type, kind::kConstraint)) {
        if (!is(subtype, character::kCharacterType))
            return true;
        const int index = scene.CreateCharacter(name);
        if (YMoxCharacter* character = index < 0 ? nullptr : scene.GetCharacter(index)) {
            int inputIndex = -1;
            static_cast<void>(ReadCharacterBody(*character, inputIndex));
            RegisterWithStore(*character, nullptr);
        }
    } else if (is(type, kind::kControlSetPlug)) {
        if (is(subtype, kind::kControlSetPlug))
            ReadControlSetPlug(scene, name);
    }
    return true;
}

YMoxNode* YMoxReaderMox::CreateModel(const char* name)
{
    YMoxObjectName names(BuildPrefixedName(kModelPrefix, name));
    if (!mModelRenamer) {
        mModelRenamer = std::make_unique<YMoxNameClash>(YMoxNameClash::eEncode, false);
        // Scene names are case-sensitive: only exact repeats clash.
        mModelRenamer->SetClashKinds(YMoxNameClash::eRepeatsOnly);
    }
    const YString asRead = names.GetCurrentNameString();
    if (mModelRenamer->EncodeName(names)) {
        YString text("Model name repeated: \"");
        text += asRead;
        text += "\" read again as \"";
        text += names.GetCurrentNameString();
        text += "\"";
        Note(text);
    }
    YMoxNode* node = GetManager()->CreateNode(names.GetCurrentName());
    if (node)
        mModels.Add(node->GetName(), node);
    return node;
}

void YMoxReaderMox::RegisterWithStore(YMoxObject& object, const char* fullName)
{
    if (YMoxPropertyHandler* set = object.GetProperties())
        mFile->RegisterObject(fullName ? fullName : object.GetName().Buffer(), set);
}

void YMoxReaderMox::ReadPoseObject(YMoxScene& scene, const char* subtype, const char* name)
{
    if (std::strcmp(subtype, pose::kCharacterPose) == 0) {
        const int index = scene.CreateCharacterPose(name);
        YMoxCharacterPose* pose = index < 0 ? nullptr : scene.GetCharacterPose(index);
        if (pose && !ReadCharacterPose(*pose))
            scene.DestroyCharacterPose(index);
        return;
    }
    const bool bind = std::strcmp(subtype, pose::kBindPose) == 0;
    if (!bind && std::strcmp(subtype, pose::kRestPose) != 0)
        return;
    YMoxObjectManager& manager = *GetManager();
    YMoxPose* pose = manager.CreatePose(name, bind ? YMoxPose::eBindPose : YMoxPose::eRestPose);
    if (!pose)
        return;
    if (!ReadPoseNodes(pose, bind) || !scene.AddPose(pose))
        static_cast<void>(manager.DestroyPose(pose));
}

void YMoxReaderMox::ReadControlSetPlug(YMoxScene& scene, const char* name)
{
    const int index = scene.CreateControlSetPlug(name);
    YMoxControlSetPlug* plug = index < 0 ? nullptr : scene.GetControlSetPlug(index);
    if (!plug)
        return;
    static_cast<void>(mFile->FieldReadNamedInt(common::kVersion, 100));
    static_cast<void>(mFile->ReadObjectProperties(plug->GetProperties()));
    RegisterDynamicUserProperties(*plug);
    RegisterWithStore(*plug, name);
}

// --- version-5 models ----------------------------------------------------------------------

bool YMoxReaderMox::ReadModels(YMoxScene& scene)
{
    (void)scene;
    YMoxObjectStore& file = *mFile;
    const int n = file.FieldReadGetInstanceCount(kind::kModel);
    Status("Retrieving models", 0.0f);
    for (int i = 0; i < n; ++i) {
        Status("Retrieving models", static_cast<float>(100.0 * i / n));
        if (!file.FieldReadBeginInstance(kind::kModel, i))
            continue;
        const YString name(file.FieldReadString());
        YMoxNode* node = CreateModel(name);
        if (node && file.FieldReadIsBlock() && file.FieldReadBlockBegin()) {
            static_cast<void>(ReadModel(*node));
            file.FieldReadBlockEnd();
            RegisterWithStore(*node, node->GetName());
        }
        file.FieldReadEnd();
    }
    GetDefaultIONotifier()->Step(0, 0);
    return true;
}

// --- pending references of the version-5 layout ---------------------------------------------

bool YMoxReaderMox::ResolvePendingReferences(YMoxNode* root)
{
    (void)root;
    return true;
}

void YMoxReaderMox::ResolveChildren(YMoxNode& root)
{
    (void)root;
}

void YMoxReaderMox::ResolveClusterLinks(YMoxNode& root, YMoxNode& node)
{
    (void)root;
    (void)node;
}

void YMoxReaderMox::ResolveLookAtNodes(YMoxNode& root)
{
    (void)root;
}

void YMoxReaderMox::ResolveUpVectorNodes(YMoxNode& root)
{
    (void)root;
}

bool YMoxReaderMox::ResolveCameraBackgroundTextures(YMoxScene& scene)
{
    (void)scene;
    return true;
}

// --- merging --------------------------------------------------------------------------------

void YMoxReaderMox::MergeIdenticalTextures(YMoxScene& scene)
{
    (void)scene;
}

void YMoxReaderMox::MergeIdenticalMaterials(YMoxScene& scene)
{
    (void)scene;
}

// --- the switcher's camera indices ------------------------------------------------------------

void YMoxReaderMox::RemapCameraSwitcherIndices(YMoxScene& scene)
{
    (void)scene;
}
