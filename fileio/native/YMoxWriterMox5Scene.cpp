// The version-5800 writer: the records about the scene as a whole.
//
// "Switcher" holds the camera switcher node's model body and the names of
// the cameras of the node tree in its walk's order, the positions the
// switcher's indices count. "SceneGenericPersistence" holds the character
// poses (each with its scene, written through an exporter into this file),
// the poses and the scene information; "Constraints" lists the characters
// in one constraint group, each with its flags: whether it is on.
#include <memory>
#include <string>
#include <vector>

#include "character/YMoxCharacter.h"
#include "character/YMoxCharacterPose.h"
#include "fileio/YMoxExporter.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "geometry/YMoxPose.h"
#include "object/YProperty.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"

using namespace moxschema;

namespace {

// A character without the property counts as on, as a new one is.
bool IsCharacterActive(YMoxCharacter& character)
{
    YMoxPropertyHandler* properties = character.GetProperties();
    YProperty* active = properties ? properties->FindProperty(scene5::kActiveProperty) : nullptr;
    return !active || active->GetInt() != 0;
}

} // namespace

void YMoxWriterMox5::WriteCameraSwitcher(YMoxScene& scene)
{
    YMoxNode* switcher = scene.GetCameraSwitcherNode();
    std::vector<YMoxNode*> cameras;
    scene.GetSceneRegistry()->FillNodesByAttributeType(cameras, eMoxAttributeCamera, true);
    if (!switcher || cameras.empty())
        return;
    mFile->FieldWriteBegin(readorder::kSwitcher);
    mFile->FieldWriteBlockBegin();
    WriteModelBody(switcher);
    mFile->FieldWriteBegin(cameraswitcher::kCameraIndexName);
    for (const YMoxNode* camera : cameras)
        mFile->FieldWriteString(camera->GetName());
    mFile->FieldWriteEnd();
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

void YMoxWriterMox5::WriteGenericPersistence(YMoxScene& scene)
{
    const bool characterPoses = Option(YStreamOptionsMox::eCharacters) && scene.GetCharacterPoseCount() > 0;
    YMoxSceneInfo* info = scene.GetSceneInfo();
    if (!characterPoses && scene.GetPoseCount() == 0 && !info)
        return;
    mFile->FieldWriteBegin(readorder::kGenericPersistence);
    mFile->FieldWriteBlockBegin();
    if (characterPoses)
        WriteCharacterPoses(scene);
    WritePoses(scene);
    WriteSceneInfo(info);
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

void YMoxWriterMox5::WriteCharacterPoses(YMoxScene& scene)
{
    for (int i = 0; i < scene.GetCharacterPoseCount(); ++i) {
        if (YMoxCharacterPose* pose = scene.GetCharacterPose(i))
            WriteCharacterPoseRecord(*pose, nullptr);
    }
}

void YMoxWriterMox5::WriteNestedPoseScene(YMoxScene& poseScene, YStreamOptionsMox& options)
{
    YMoxObjectManager* manager = GetManager();
    YMoxExporter* exporter = manager ? manager->CreateExporter() : nullptr;
    if (!exporter) {
        if (!GetError().HasError())
            GetError().SetLastError(eWriterUnidentified, "A character pose's scene could not be written: no exporter");
        return;
    }
    const bool written = exporter->Export(&poseScene, &options, mFile);
    // A failed write into the field file shows at the next check, with the
    // field file's own text; anything else would pass unseen.
    if (!written && !GetError().HasError() && mFile->GetLastErrorID() == -1) {
        // The nested writer's own words (the exporter's error is only a
        // code), said once however deep the scene that failed lies.
        static constexpr char kPrefix[] = "A character pose's scene could not be written: ";
        YString why;
        exporter->GetMessage(why);
        std::string text = why.IsEmpty() ? exporter->GetLastErrorString() : why.Buffer();
        if (text.compare(0, sizeof(kPrefix) - 1, kPrefix) != 0)
            text.insert(0, kPrefix);
        GetError().SetLastError(eWriterUnidentified, text.c_str());
    }
    static_cast<void>(manager->DestroyExporter(exporter));
}

void YMoxWriterMox5::WritePoses(YMoxScene& scene)
{
    for (int i = 0; i < scene.GetPoseCount(); ++i) {
        const YMoxPose* pose = scene.GetPose(i);
        if (!pose)
            continue;
        mFile->FieldWriteBegin(kind::kPose);
        mFile->FieldWriteString(pose->GetName());
        mFile->FieldWriteBlockBegin();
        mFile->WriteField(common::kType, pose->IsBindPose() ? pose::kBindPose : pose::kRestPose);
        WritePoseNodes(*pose);
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
}

void YMoxWriterMox5::WriteConstraints(YMoxScene& scene)
{
    if (scene.GetCharacterCount() == 0)
        return;
    mFile->FieldWriteBegin(readorder::kConstraints);
    mFile->FieldWriteBlockBegin();
    mFile->WriteField(common::kVersion, scene5::kConstraintsVersion);
    mFile->FieldWriteBegin(readorder::kGroup);
    mFile->FieldWriteString(scene5::kConstraintGroupName);
    mFile->FieldWriteBlockBegin();
    for (int i = 0; i < scene.GetCharacterCount(); ++i) {
        YMoxCharacter* character = scene.GetCharacter(i);
        if (!character)
            continue;
        mFile->FieldWriteBegin(kind::kConstraint);
        mFile->FieldWriteString(character->GetName());
        mFile->FieldWriteBlockBegin();
        mFile->WriteField(common::kType, character::kCharacterType);
        mFile->WriteField(common::kMultiLayer, scene5::kConstraintMultiLayer);
        mFile->WriteField(scene5::kFlags, IsCharacterActive(*character) ? scene5::kFlagsActive : "");
        mFile->WriteField(scene5::kDescription, scene5::kConstraintDescription);
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}
