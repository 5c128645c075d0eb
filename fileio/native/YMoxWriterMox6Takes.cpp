// The version-6000 writer: the "Takes" section.
#include <string>
#include <utility>
#include <vector>

#include "animation/YFCurveNode.h"
#include "character/YMoxCharacter.h"
#include "fileio/YIONotifier.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "fileio/native/YMoxWriterMox6Walk.h"
#include "scene/YMoxGenericNode.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YMoxTakeNodeContainer.h"
#include "scene/YTakeInfo.h"
#include "scene/node/YMoxNode.h"

namespace {

const char kDashes52[] = "----------------------------------------------------";

// "Walk Cycle" → "Walk_Cycle.tak": blanks and tabs become '_'.
std::string TakeFileName(const char* take)
{
    std::string name = take;
    for (char& c : name) {
        if (c == ' ' || c == '\t')
            c = '_';
    }
    return name + ".tak";
}

bool IsZero(YTime start, YTime stop) { return start == YTime(0) && stop == YTime(0); }

void Widen(YMoxTakeNodeContainer* object, YTime& start, YTime& stop)
{
    if (object)
        static_cast<void>(object->GetAnimationInterval(start, stop));
}

} // namespace

void YMoxWriterMox6::WriteTakes(YMoxScene& scene)
{
    mFile->FieldWriteComment("Takes and animation section");
    mFile->FieldWriteComment(kDashes52);
    mFile->FieldWriteComment("");
    mFile->FieldWriteBegin("Takes");
    mFile->FieldWriteBlockBegin();
    mFile->FieldWriteBegin("Current");
    mFile->FieldWriteString(scene.GetCurrentTakeName());
    mFile->FieldWriteEnd();
    std::vector<YString> names;
    scene.FillTakeNameArray(names);
    for (const YString& name : names) {
        if (name.Compare("Default") == 0)
            continue;
        YTakeInfo* info = scene.GetTakeInfo(name);
        if (!info) {
            YTakeInfo fresh;
            fresh.mName = name;
            if (scene.SetTakeInfo(fresh))
                info = scene.GetTakeInfo(name);
        }
        if (!info || !info->mSelected)
            continue;
        WriteTake(scene, name, info);
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

void YMoxWriterMox6::WriteTake(YMoxScene& scene, const YString& name, YTakeInfo* info)
{
    std::string status = "Storing take ";
    status += name.Buffer();
    Status(status.c_str(), 0.0f);
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    mProgressCounter = 0;
    mProgressTotal =
        scene.GetRootNode()->GetChildCount(true) + registry->GetTextureCount() + registry->GetMaterialCount();
    mFile->FieldWriteBegin("Take");
    mFile->FieldWriteString(name);
    mFile->FieldWriteBlockBegin();
    mFile->FieldWriteBegin("FileName");
    mFile->FieldWriteString(TakeFileName(name).c_str());
    mFile->FieldWriteEnd();
    WriteTakeSpans(scene, info);
    if (!info->mComments.IsEmpty()) {
        mFile->FieldWriteBegin("Comments");
        mFile->FieldWriteString(info->mComments);
        mFile->FieldWriteEnd();
    }
    WriteThumbnail(info->GetTakeThumbnail());
    WriteTakeChannels(scene, name);
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
    GetDefaultIONotifier()->Step(0, 0);
}

void YMoxWriterMox6::WriteTakeSpans(YMoxScene& scene, YTakeInfo* info)
{
    const bool localZero = IsZero(info->mLocalTimeStart, info->mLocalTimeStop);
    const bool referenceZero = IsZero(info->mReferenceTimeStart, info->mReferenceTimeStop);
    if (localZero || referenceZero) {
        // The span of this take's keys: the take is made current for the
        // computation and the scene's current take is put back after it.
        const YString previous = scene.GetCurrentTakeName();
        static_cast<void>(scene.SetCurrentTake(info->mName));
        YTime start(YTime::kInfinite);
        YTime stop(YTime::kMinusInfinite);
        Widen(scene.GetCameraSwitcherNode(), start, stop);
        Widen(scene.GetRootNode(), start, stop);
        YMoxSceneRegistry* registry = scene.GetSceneRegistry();
        for (int i = 0; i < registry->GetTextureCount(); ++i)
            Widen(dynamic_cast<YMoxTakeNodeContainer*>(registry->GetTexture(i)), start, stop);
        for (int i = 0; i < registry->GetMaterialCount(); ++i)
            Widen(dynamic_cast<YMoxTakeNodeContainer*>(registry->GetMaterial(i)), start, stop);
        // An empty name is no take: putting it back clears the selection.
        if (previous.IsEmpty())
            scene.ClearCurrentTake();
        else
            static_cast<void>(scene.SetCurrentTake(previous));
        if (start > stop) {
            start = YTime(0);
            stop.SetTime(0, 0, 1, 0, 0);
        }
        if (localZero) {
            info->mLocalTimeStart = start;
            info->mLocalTimeStop = stop;
        }
        if (referenceZero) {
            info->mReferenceTimeStart = start;
            info->mReferenceTimeStop = stop;
        }
    }
    mFile->FieldWriteBegin("LocalTime");
    mFile->FieldWriteTimeSpan(YTimeSpan(info->mLocalTimeStart, info->mLocalTimeStop));
    mFile->FieldWriteEnd();
    mFile->FieldWriteBegin("ReferenceTime");
    mFile->FieldWriteTimeSpan(YTimeSpan(info->mReferenceTimeStart, info->mReferenceTimeStop));
    mFile->FieldWriteEnd();
}

void YMoxWriterMox6::WriteTakeChannels(YMoxScene& scene, const YString& name)
{
    auto comments = [this](const char* title, bool trailing) {
        mFile->FieldWriteComment("");
        mFile->FieldWriteComment(title);
        mFile->FieldWriteComment(kDashes52);
        if (trailing)
            mFile->FieldWriteComment("");
    };
    comments("Models animation", false);
    static_cast<void>(WriteObjectTake(scene.GetCameraSwitcherNode(), name, "Model"));
    WriteModelTakes(scene.GetRootNode(), name);
    comments("Generic nodes animation", false);
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    for (int i = 0; i < registry->GetGenericNodeCount(); ++i)
        static_cast<void>(
            WriteObjectTake(dynamic_cast<YMoxTakeNodeContainer*>(registry->GetGenericNode(i)), name, "GenericNode"));
    comments("Character nodes animation", false);
    for (int i = 0; i < scene.GetCharacterCount(); ++i)
        static_cast<void>(WriteObjectTake(scene.GetCharacter(i), name, "Constraint"));
    comments("Textures animation", false);
    for (int i = 0; i < registry->GetTextureCount(); ++i) {
        ReportProgress();
        static_cast<void>(
            WriteObjectTake(dynamic_cast<YMoxTakeNodeContainer*>(registry->GetTexture(i)), name, "Texture"));
    }
    comments("Materials animation", true);
    for (int i = 0; i < registry->GetMaterialCount(); ++i) {
        ReportProgress();
        static_cast<void>(
            WriteObjectTake(dynamic_cast<YMoxTakeNodeContainer*>(registry->GetMaterial(i)), name, "Material"));
    }
}

void YMoxWriterMox6::WriteModelTakes(YMoxNode* root, const char* takeName)
{
    // The order of the model walk of "Objects".
    ReportProgress();
    ForEachDescendantPreOrder(root, [this, takeName](YMoxNode* child) {
        static_cast<void>(WriteObjectTake(child, takeName, "Model"));
        ReportProgress();
    });
}

bool YMoxWriterMox6::WriteObjectTake(YMoxTakeNodeContainer* object, const char* takeName, const char* kind)
{
    if (!object || !object->SetCurrentTakeNodeByName(takeName))
        return false;
    mFile->FieldWriteBegin(kind);
    mFile->FieldWriteString(object->GetName());
    mFile->FieldWriteBlockBegin();
    mFile->FieldWriteBegin("Version");
    mFile->FieldWriteDouble(1.1);
    mFile->FieldWriteEnd();
    YMoxTakeNode* take = object->GetCurrentTakeNode();
    if (take && take != object->GetDefaultTakeNode()) {
        if (const YFCurveNode* root = take->GetCurveNode()) {
            for (int i = 0; i < root->GetChildCount(); ++i) {
                if (const YFCurveNode* channel = root->GetChild(i))
                    static_cast<void>(channel->Store(*mFile, false, true, true, "Channel", true, false));
            }
        }
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
    return true;
}
