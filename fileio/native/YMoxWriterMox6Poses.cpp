// The version-6000 writer: poses and character poses.
//
// A character pose is a whole scene: it is stored as a "Pose" of type
// "CharacterPose" whose "PoseScene" block holds that scene's document
// (YMoxWriterNativePoses.cpp), written in the version-6 layout by a second
// writer into this writer's file (as a write into a caller's file: no
// section end, no Summary).
#include "character/YMoxCharacterPose.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxPose.h"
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
        WritePoseNodes(*pose);
        EndObject();
    }
}

void YMoxWriterMox6::WriteCharacterPoses(YMoxScene& scene)
{
    for (int i = 0; i < scene.GetCharacterPoseCount(); ++i) {
        if (YMoxCharacterPose* pose = scene.GetCharacterPose(i))
            WriteCharacterPoseRecord(*pose, pose::kCharacterPose);
    }
}

void YMoxWriterMox6::WriteNestedPoseScene(YMoxScene& poseScene, YStreamOptionsMox& options)
{
    YMoxWriterMox6 nested(GetManager(), mStatus);
    // One save to the notifier: the pose scene is a part of this write.
    nested.mNotifier = mNotifier;
    nested.mNestedWrite = true;
    static_cast<void>(nested.Write(&poseScene, &options, mFile));
    if (nested.GetLastErrorID() != -1 && !GetError().HasError())
        GetError().SetLastError(nested.GetLastErrorID(), nested.GetLastErrorString());
}
