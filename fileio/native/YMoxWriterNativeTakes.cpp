// What the two native writers share of the "Takes" section: the take list,
// each take's record with its spans, comments and thumbnail, and an
// object's block of channels in a take. Each writer gives the order and
// kinds of its channel blocks (WriteTakeChannels).
#include <string>
#include <vector>

#include "animation/YFCurveNode.h"
#include "fileio/YIONotifier.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/native/YMoxFileFormat.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterNative.h"
#include "fileio/native/YMoxWriterMox6Walk.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YMoxTakeNodeContainer.h"
#include "scene/YTakeInfo.h"
#include "scene/node/YMoxNode.h"

using namespace moxschema;

namespace {

// "Walk Cycle" → "Walk_Cycle.tak": blanks and tabs become '_'.
std::string TakeFileName(const char* take)
{
    std::string name = take;
    for (char& c : name) {
        if (c == ' ' || c == '\t')
            c = '_';
    }
    return name + moxfmt::kTakeExtension;
}

bool IsZero(YTime start, YTime stop) { return start == YTime(0) && stop == YTime(0); }

void Widen(YMoxTakeNodeContainer* object, YTime& start, YTime& stop)
{
    if (object)
        static_cast<void>(object->GetAnimationInterval(start, stop));
}

// Selects the take in the scene and in every object; an empty name is no
// take, and clears the selection.
void SelectTake(YMoxScene& scene, const YString& name)
{
    if (name.IsEmpty())
        scene.ClearCurrentTake();
    else
        static_cast<void>(scene.SetCurrentTake(name));
}

} // namespace

void YMoxWriterNative::WriteTakeList(YMoxScene& scene)
{
    // Each take is selected on the objects it writes, and on the whole scene
    // while its span is computed: the take current before is selected again
    // at the end, so that the Summary and the caller find it current.
    const YString current = scene.GetCurrentTakeName();
    mFile->FieldWriteBegin(section::kTakes);
    mFile->FieldWriteBlockBegin();
    mFile->WriteField(common::kCurrent, current);
    std::vector<YString> names;
    scene.FillTakeNameArray(names);
    for (const YString& name : names) {
        if (name.Compare(take::kDefaultTake) == 0)
            continue;
        // The section gives a take without information its fresh record
        // (which the Summary, written after it, then finds).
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
    SelectTake(scene, current);
}

void YMoxWriterNative::WriteTake(YMoxScene& scene, const YString& name, YTakeInfo* info)
{
    std::string status = "Storing take ";
    status += name.Buffer();
    Status(status.c_str(), 0.0f);
    YMoxSceneRegistry* registry = scene.GetSceneRegistry();
    mProgressCounter = 0;
    mProgressTotal =
        scene.GetRootNode()->GetChildCount(true) + registry->GetTextureCount() + registry->GetMaterialCount();
    mFile->FieldWriteBegin(common::kTake);
    mFile->FieldWriteString(name);
    mFile->FieldWriteBlockBegin();
    mFile->WriteField(common::kFileName, TakeFileName(name).c_str());
    WriteTakeSpans(scene, info);
    if (!info->mComments.IsEmpty())
        mFile->WriteField(common::kComments, info->mComments.Buffer());
    WriteThumbnail(info->GetTakeThumbnail());
    WriteTakeChannels(scene, name);
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
    if (YIONotifier* notifier = Notifier())
        notifier->Step(0, 0);
}

void YMoxWriterNative::WriteTakeSpans(YMoxScene& scene, YTakeInfo* info)
{
    const bool localZero = IsZero(info->mLocalTimeStart, info->mLocalTimeStop);
    const bool referenceZero = IsZero(info->mReferenceTimeStart, info->mReferenceTimeStop);
    if (localZero || referenceZero) {
        // The span of this take's keys: the take is made current for the
        // computation and the scene's current take is put back after it.
        const YString previous = scene.GetCurrentTakeName();
        SelectTake(scene, info->mName);
        YTime start(YTime::kInfinite);
        YTime stop(YTime::kMinusInfinite);
        Widen(scene.GetCameraSwitcherNode(), start, stop);
        Widen(scene.GetRootNode(), start, stop);
        YMoxSceneRegistry* registry = scene.GetSceneRegistry();
        for (int i = 0; i < registry->GetTextureCount(); ++i)
            Widen(dynamic_cast<YMoxTakeNodeContainer*>(registry->GetTexture(i)), start, stop);
        for (int i = 0; i < registry->GetMaterialCount(); ++i)
            Widen(dynamic_cast<YMoxTakeNodeContainer*>(registry->GetMaterial(i)), start, stop);
        SelectTake(scene, previous);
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
    WriteTakeTimes(*info);
}


bool YMoxWriterNative::WriteObjectTake(YMoxTakeNodeContainer* object, const char* takeName, const char* kind,
                                       bool autoAsUser)
{
    if (!object || !object->SetCurrentTakeNodeByName(takeName))
        return false;
    mFile->FieldWriteBegin(kind);
    mFile->FieldWriteString(object->GetName());
    mFile->FieldWriteBlockBegin();
    mFile->WriteField(common::kVersion, version::kObjectTake);
    YMoxTakeNode* take = object->GetCurrentTakeNode();
    if (take && take != object->GetDefaultTakeNode()) {
        if (const YFCurveNode* root = take->GetCurveNode()) {
            for (int i = 0; i < root->GetChildCount(); ++i) {
                if (const YFCurveNode* channel = root->GetChild(i))
                    static_cast<void>(channel->Store(*mFile, false, true, true, take::kChannel, true, autoAsUser));
            }
        }
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
    return true;
}

void YMoxWriterNative::WriteModelTakes(YMoxNode* root, const char* takeName, bool autoAsUser)
{
    // The order of the model walk of "Objects" and of the "Model" records.
    ReportProgress();
    ForEachDescendantPreOrder(root, [this, takeName, autoAsUser](YMoxNode* child) {
        static_cast<void>(WriteObjectTake(child, takeName, kind::kModel, autoAsUser));
        ReportProgress();
    });
}
