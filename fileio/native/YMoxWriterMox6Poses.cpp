// The version-6000 writer: poses and character poses.
//
// A character pose is a whole scene: it is stored as a "Pose" of type
// "CharacterPose" whose "PoseScene" block holds that scene's document,
// written by a second writer into this writer's file (as a write into a
// caller's file: no section end, no Summary).
#include "character/YMoxCharacterPose.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxPose.h"
#include "kernel/YMatrix.h"
#include "scene/YMoxScene.h"

using namespace moxschema;

void YMoxWriterMox6::WritePoses(YMoxScene& scene)
{
    for (int i = 0; i < scene.GetPoseCount(); ++i) {
        YMoxPose* pose = scene.GetPose(i);
        if (!pose)
            continue;
        BeginObject(kind::kPose, pose);
        mFile->WriteField(common::kType, pose->IsBindPose() ? pose::kBindPose : pose::kRestPose);
        mFile->WriteField(common::kVersion, version::kPose);
        WriteProperties(pose);
        mFile->WriteField(pose::kNbPoseNodes, pose->GetCount());
        for (int n = 0; n < pose->GetCount(); ++n) {
            mFile->FieldWriteBegin(pose::kPoseNode);
            mFile->FieldWriteBlockBegin();
            mFile->WriteField(pose::kNode, pose->GetNodeName(n));
            const YXMatrix matrix = pose->GetMatrix(n);
            double values[16];
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 4; ++c)
                    values[r * 4 + c] = matrix.Get(r, c);
            }
            mFile->WriteFieldArray(pose::kMatrix, values, 16);
            if (!pose->IsBindPose())
                mFile->WriteField(pose::kLocal, pose->IsLocalMatrix(n) ? 1 : 0);
            mFile->FieldWriteBlockEnd();
            mFile->FieldWriteEnd();
        }
        EndObject();
    }
}

void YMoxWriterMox6::WriteCharacterPoses(YMoxScene& scene)
{
    for (int i = 0; i < scene.GetCharacterPoseCount(); ++i) {
        YMoxCharacterPose* pose = scene.GetCharacterPose(i);
        if (!pose)
            continue;
        BeginObject(kind::kPose, pose->GetName(), pose::kCharacterPose);
        mFile->WriteField(common::kType, pose::kCharacterPose);
        mFile->FieldWriteBegin(pose::kPoseScene);
        mFile->FieldWriteBlockBegin();
        WritePoseScene(pose);
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
        EndObject();
    }
}

void YMoxWriterMox6::WritePoseScene(YMoxCharacterPose* pose)
{
    YMoxScene* poseScene = pose->GetPoseScene();
    if (!poseScene)
        return;
    // The pose scene's nodes (geometry as nulls) and its character, with
    // videos and deformers; no media, takes, gobos or settings.
    std::unique_ptr<YStreamOptionsMox> options = YStreamOptionsMox::Create();
    for (int option : {0, 1, 2, 5, 6, 7, 9, 10, 12})
        options->SetBoolOption(option, false);
    YMoxWriterMox6 nested(GetManager(), mStatus);
    // One save to the notifier: the pose scene is a part of this write.
    nested.mNotifier = mNotifier;
    nested.mNestedWrite = true;
    static_cast<void>(nested.Write(poseScene, options.get(), mFile));
    if (nested.GetLastErrorID() != -1 && !GetError().HasError())
        GetError().SetLastError(nested.GetLastErrorID(), nested.GetLastErrorString());
}
