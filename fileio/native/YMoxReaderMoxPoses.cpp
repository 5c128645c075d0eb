// The native reader: poses, character poses and media.
//
// Pose nodes are read for as many "PoseNode" fields as the pose holds (its
// "NbPoseNodes" only bounds them). A character pose's scene is read by a
// nested reader over the same open file, one level deeper each time; scenes
// nested deeper than kMaxPoseSceneDepth are not read. Pictures of the
// version-5 media list are converted only when this read extracted them,
// and a converted picture's TIFF bytes are moved, never deleted, so that
// the picture survives when no image service takes it.
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxFileSchema.h"

#include <string>
#include <vector>

#include "character/YMoxCharacterPose.h"
#include "fileio/YStreamOptionsMox.h"
#include "geometry/YMoxPose.h"
#include "geometry/YMoxTexture.h"
#include "kernel/YFile.h"
#include "kernel/YFileSystem.h"
#include "kernel/YImage.h"
#include "kernel/YImageReaderRegistry.h"
#include "kernel/YImageTiff.h"
#include "kernel/YMatrix.h"
#include "kernel/YPath.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"

using namespace moxschema;

// --- poses ----------------------------------------------------------------------------------------

bool YMoxReaderMox::ReadPoses(YMoxScene& scene)
{
    YMoxFieldFile& file = *GetFile();
    bool noBindOrRestPose = true;
    while (file.FieldReadBegin(kind::kPose)) {
        const YString name(file.FieldReadString());
        if (file.FieldReadBlockBegin()) {
            const YString type(file.FieldReadNamedString(common::kType, ""));
            if (type.Compare(pose::kBindPose) == 0 || type.Compare(pose::kRestPose) == 0) {
                ReadBindOrRestPose(scene, name.Buffer(), type.Compare(pose::kBindPose) == 0);
                noBindOrRestPose = false;
            } else if (type.Compare(pose::kCharacterPose) == 0) {
                ReadCharacterPoseField(scene, name.Buffer());
            }
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    return noBindOrRestPose;
}

void YMoxReaderMox::ReadBindAndRestPoses(YMoxScene& scene)
{
    YMoxFieldFile& file = *GetFile();
    while (file.FieldReadBegin(kind::kPose)) {
        const YString name(file.FieldReadString());
        if (file.FieldReadBlockBegin()) {
            const YString type(file.FieldReadNamedString(common::kType, ""));
            if (type.Compare(pose::kBindPose) == 0 || type.Compare(pose::kRestPose) == 0)
                ReadBindOrRestPose(scene, name.Buffer(), type.Compare(pose::kBindPose) == 0);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
}

void YMoxReaderMox::ReadBindOrRestPose(YMoxScene& scene, const char* name, bool bindPose)
{
    YMoxObjectManager* manager = GetManager();
    YMoxPose* pose = manager ? manager->CreatePose(name, bindPose ? 1 : 0) : nullptr;
    if (!pose)
        return;
    if (!ReadPoseNodes(pose, bindPose) || !scene.AddPose(pose))
        (void)manager->DestroyPose(pose);
}

bool YMoxReaderMox::ReadPoseNodes(YMoxPose* pose, bool bindPose)
{
    YMoxFieldFile& file = *GetFile();
    const int announced = file.FieldReadNamedInt(pose::kNbPoseNodes, 0);
    static constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int read = 0;
    while (read < announced && file.FieldReadBegin(pose::kPoseNode)) {
        ++read;
        if (file.FieldReadBlockBegin()) {
            const YString node(file.FieldReadNamedString(pose::kNode, ""));
            YXMatrix matrix;
            file.FieldReadNamedDoubleArray(pose::kMatrix, matrix.Buffer(), kIdentity, 16);
            const bool local = !bindPose && file.FieldReadNamedInt(pose::kLocal, 0) != 0;
            if (pose && pose->Add(node.Buffer(), matrix, local) < 0)
                NotePose(pose, ("node \"" + std::string(node.Buffer()) +
                                "\" not added: the pose or another bind pose holds it with another matrix")
                                   .c_str());
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    if (read < announced)
        NotePose(pose, (std::to_string(read) + " of the " + std::to_string(announced) +
                        " nodes its NbPoseNodes announces were in the file")
                           .c_str());
    return true;
}

void YMoxReaderMox::NotePose(const YMoxPose* pose, const char* text)
{
    std::string line = "Pose";
    if (pose)
        line += std::string(" \"") + pose->GetName().Buffer() + "\"";
    line += ": ";
    line += text;
    Note(line.c_str());
}

// --- character poses ---------------------------------------------------------------------------

void YMoxReaderMox::ReadCharacterPoseField(YMoxScene& scene, const char* name)
{
    YMoxFieldFile& file = *GetFile();
    if (!file.FieldReadBegin(pose::kPoseScene))
        return;
    if (file.FieldReadBlockBegin()) {
        const int index = scene.CreateCharacterPose(name);
        YMoxCharacterPose* pose = index < 0 ? nullptr : scene.GetCharacterPose(index);
        if (pose && !ReadCharacterPose(*pose))
            scene.DestroyCharacterPose(index);
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

bool YMoxReaderMox::ReadCharacterPose(YMoxCharacterPose& pose)
{
    // Each nested scene may hold further poses: a file of poses inside
    // poses would otherwise take the reader (and the stack) as deep as the
    // file goes.
    if (mPoseSceneDepth >= kMaxPoseSceneDepth) {
        const std::string text = std::string("Character pose \"") + pose.GetName().Buffer() +
                                 "\": its scene is nested more than " + std::to_string(kMaxPoseSceneDepth) +
                                 " levels deep and was not read";
        Note(text.c_str());
        return false;
    }
    YMoxScene* poseScene = pose.GetPoseScene();
    if (!poseScene || !GetFile())
        return false;
    // A version-6 "Pose" object holds the scene in its "PoseScene" block;
    // ReadPoses has entered that block already.
    YMoxFieldFile& file = *GetFile();
    if (file.FieldReadBegin(pose::kPoseScene)) {
        bool read = false;
        if (file.FieldReadBlockBegin()) {
            read = ReadPoseScene(*poseScene);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
        return read;
    }
    return ReadPoseScene(*poseScene);
}

bool YMoxReaderMox::ReadPoseScene(YMoxScene& poseScene)
{
    YMoxReaderMox nested(GetManager(), mImporter);
    nested.mPoseSceneDepth = mPoseSceneDepth + 1;
    std::unique_ptr<YStreamOptionsMox> options = nested.GetReadOptions(GetFile(), true);
    if (!options)
        return false;
    // The pose scene holds nodes and the character: no geometry, media,
    // shapes, gobos, pivots, animation or settings.
    for (int option : {YStreamOptionsMox::eGeometry, YStreamOptionsMox::eMaterials, YStreamOptionsMox::eTextures,
                       YStreamOptionsMox::eShapes, YStreamOptionsMox::eGobos, YStreamOptionsMox::ePivots,
                       YStreamOptionsMox::eAnimation, YStreamOptionsMox::eGlobalSettings})
        options->SetBoolOption(option, false);
    nested.mTargetStepsLeft = mTargetStepsLeft;
    const bool read = nested.Read(&poseScene, options.get(), GetFile());
    mTargetStepsLeft = nested.mTargetStepsLeft;
    // What the nested read refused is part of this read's account.
    YString message;
    nested.GetMessage(message);
    if (!message.IsEmpty())
        Note(message.Buffer());
    return read;
}

// --- the version-5 media list ------------------------------------------------------------------------

void YMoxReaderMox::ReadMedia(YMoxScene& scene)
{
    MediaList media;
    YMoxFieldFile& file = *GetFile();
    if (IsVersion5() && file.FieldReadBegin(texture::kMedia)) {
        if (file.FieldReadBlockBegin()) {
            if (file.FieldReadBegin(kind::kVideo)) {
                if (file.FieldReadBlockBegin()) {
                    ReadMediaVideos(media);
                    file.FieldReadBlockEnd();
                }
                file.FieldReadEnd();
            }
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    GiveMediaToScene(scene, media);
}

void YMoxReaderMox::ReadMediaVideos(MediaList& media)
{
    YMoxFieldFile& file = *GetFile();
    while (file.FieldReadBegin(kind::kVideo)) {
        const std::string name = file.FieldReadString();
        // The first clip of a name stays.
        if (!name.empty() && media.paths.find(name) == media.paths.end() && file.FieldReadBlockBegin()) {
            const YString type(file.FieldReadNamedString(common::kType, ""));
            if (type.Compare(media::kClipType) == 0) {
                const YString path = ReadVideoClipFile();
                if (!path.IsEmpty())
                    media.paths.emplace(name, CleanPath(path.Buffer()));
            }
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
}

void YMoxReaderMox::GiveMediaToScene(YMoxScene& scene, const MediaList& media)
{
    if (media.paths.empty())
        return;
    YMoxSceneRegistry& registry = *scene.GetSceneRegistry();
    for (int i = 0; i < registry.GetTextureCount(); ++i) {
        // The registry takes any object as a texture: only textures name media.
        auto* texture = dynamic_cast<YMoxTexture*>(registry.GetTexture(i));
        const YString* path = texture ? media.Find(texture->GetMediaName().Buffer()) : nullptr;
        if (!path)
            continue;
        (void)texture->SetFileName(path->Buffer());
        if (!*texture->GetRelativeFileName())
            (void)texture->SetRelativeFileName(GetFile()->GetRelativeFilePath(path->Buffer()));
    }
    std::vector<YMoxNode*> nodes;
    registry.FillNodesByAttributeType(nodes, eMoxAttributeCamera, false);
    for (YMoxNode* node : nodes) {
        YMoxCamera* camera = static_cast<YMoxCamera*>(node->GetCamera());
        if (const YString* path = camera ? media.Find(camera->GetBackgroundMediaName()) : nullptr)
            camera->SetBackgroundTextureName(path->Buffer());
    }
    registry.FillNodesByAttributeType(nodes, eMoxAttributeLight, false);
    for (YMoxNode* node : nodes) {
        YMoxLight* light = static_cast<YMoxLight*>(node->GetLight());
        if (const YString* path = light ? media.Find(light->GetFileName()) : nullptr)
            (void)light->SetFileName(path->Buffer());
    }
}

const YString* YMoxReaderMox::MediaList::Find(const char* name) const
{
    if (!name || !*name)
        return nullptr;
    const auto found = paths.find(name);
    return found == paths.end() ? nullptr : &found->second;
}

YString YMoxReaderMox::ReadVideoClipFile()
{
    YMoxFieldFile& file = *GetFile();
    bool originalFormat = true;
    YString originalName;
    if (file.FieldReadNamedInt(common::kVersion, 100) > 100) {
        originalFormat = file.FieldReadNamedInt(video::kOriginalFormat, 1) != 0;
        originalName = file.FieldReadNamedString(video::kOriginalFilename, "");
    }
    const YString fileName(file.FieldReadNamedString(video::kFilename, ""));
    const YString relativeName(file.FieldReadNamedString(common::kRelativeFilename, ""));
    if (file.FieldReadBegin(video::kContent)) {
        YString path = fileName;
        YString relativePath = relativeName;
        bool written = false;
        const bool extracted = file.ExtractEmbeddedMedia(path, relativePath, "", &written);
        file.FieldReadEnd();
        if (extracted) {
            // Only bytes this read wrote are converted: a file found in their
            // place (one the user keeps, or one outside the media folder the
            // names point at) is left alone.
            if (!originalFormat && written)
                ConvertExtractedPicture(path, originalName);
            return path;
        }
    }
    return ChooseMediaFileName(fileName.Buffer(), relativeName.Buffer());
}

void YMoxReaderMox::ConvertExtractedPicture(YString& path, const YString& originalName)
{
    YImage image;
    image.SetName(originalName);
    image.SetFlag(0);
    // An unreadable picture keeps its bytes under the extracted name.
    if (!ReadTiffImage(path, image, false))
        return;
    if (!EnsureTiffExtension(path))
        return;
    YMoxObjectManager* manager = GetManager();
    for (int i = 0; manager && i < manager->GetImageFormatRegistryCount(); ++i) {
        YImageReaderRegistry* registry = manager->GetImageFormatRegistry(i);
        if (registry && registry->Read(YImageReaderRegistry::eImageWrite, path, image))
            return;
    }
    // No service took the picture: its TIFF bytes already lie under the
    // ".tif" name.
}

bool YMoxReaderMox::EnsureTiffExtension(YString& path)
{
    if (IsTiffFileName(path.Buffer()))
        return true;
    // The bytes are a TIFF picture under another extension: they move to the
    // ".tif" name, never over a file that is already there.
    const YString target = ChangeExtension(path.Buffer(), ".tif");
    if (FileExists(target.Buffer()) || RenameFileUtf8(path, target) != 0)
        return false;
    path = target;
    return true;
}
