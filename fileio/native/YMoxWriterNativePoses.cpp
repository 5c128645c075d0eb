// The native writers' pose nodes, character-pose records and the test of a
// character link's node.
//
// Both writers store a character pose as one record whose "PoseScene" block
// holds the pose scene's document; each writes that document in its own
// layout (WriteNestedPoseScene), since the reader reads a nested scene in
// the layout of the file around it. A pose scene may hold character poses
// of its own: scenes nested deeper than kMaxPoseSceneDepth fail the write,
// before a chain of them takes the writer (and the stack) down with it.
#include <string>

#include "character/YMoxCharacterPose.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterNative.h"
#include "geometry/YMoxPose.h"
#include "kernel/YMatrix.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

using namespace moxschema;

namespace {

// How many pose scenes are being written around the current write on this
// thread: the version-5800 writer's nested writes run through an exporter,
// which hands no depth on to the writer it makes.
thread_local int tPoseSceneDepth = 0;

class PoseSceneLevel {
public:
    PoseSceneLevel() { ++tPoseSceneDepth; }
    ~PoseSceneLevel() { --tPoseSceneDepth; }
    PoseSceneLevel(const PoseSceneLevel&) = delete;
    PoseSceneLevel& operator=(const PoseSceneLevel&) = delete;
};

} // namespace

void YMoxWriterNative::WritePoseNodes(const YMoxPose& pose)
{
    mFile->WriteField(pose::kNbPoseNodes, pose.GetCount());
    for (int n = 0; n < pose.GetCount(); ++n) {
        mFile->FieldWriteBegin(pose::kPoseNode);
        mFile->FieldWriteBlockBegin();
        mFile->WriteField(pose::kNode, pose.GetNodeName(n));
        const YXMatrix matrix = pose.GetMatrix(n);
        double values[16];
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c)
                values[r * 4 + c] = matrix.Get(r, c);
        }
        mFile->WriteFieldArray(pose::kMatrix, values, 16);
        if (!pose.IsBindPose())
            mFile->WriteField(pose::kLocal, pose.IsLocalMatrix(n) ? 1 : 0);
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
}

void YMoxWriterNative::WriteCharacterPoseRecord(YMoxCharacterPose& pose, const char* typeName)
{
    mFile->FieldWriteBegin(kind::kPose);
    mFile->FieldWriteString(pose.GetName());
    if (typeName)
        mFile->FieldWriteString(typeName);
    mFile->FieldWriteBlockBegin();
    mFile->WriteField(common::kType, pose::kCharacterPose);
    mFile->FieldWriteBegin(pose::kPoseScene);
    mFile->FieldWriteBlockBegin();
    YMoxScene* poseScene = pose.GetPoseScene();
    if (poseScene && tPoseSceneDepth >= YMoxWriterNative::kMaxPoseSceneDepth) {
        if (!GetError().HasError()) {
            const std::string text = std::string("Character pose \"") + pose.GetName().Buffer() +
                                     "\": its scene is nested more than " +
                                     std::to_string(YMoxWriterNative::kMaxPoseSceneDepth) + " levels deep";
            GetError().SetLastError(eWriterUnidentified, text.c_str());
        }
    } else if (poseScene) {
        const PoseSceneLevel level;
        std::unique_ptr<YStreamOptionsMox> options = CreatePoseSceneOptions();
        WriteNestedPoseScene(*poseScene, *options);
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
    EndObject();
}

std::unique_ptr<YStreamOptionsMox> YMoxWriterNative::CreatePoseSceneOptions()
{
    std::unique_ptr<YStreamOptionsMox> options = YStreamOptionsMox::Create();
    for (int option : {YStreamOptionsMox::eGeometry, YStreamOptionsMox::eMaterials, YStreamOptionsMox::eTextures,
                       YStreamOptionsMox::eShapes, YStreamOptionsMox::eGobos, YStreamOptionsMox::eAnimation,
                       YStreamOptionsMox::eGlobalSettings, YStreamOptionsMox::ePivots, YStreamOptionsMox::eEmbedMedia})
        options->SetBoolOption(option, false);
    return options;
}

bool YMoxWriterNative::IsNodeInScene(const YMoxNode* node, const YMoxScene& scene)
{
    return node && node->GetSceneRegistry() == scene.GetSceneRegistry();
}
