// The version-5800 writer: "RendererSetting" and "Settings".
//
// "RendererSetting" is the default camera and viewing mode, as the other
// native writer writes it. "Settings" holds the seven producer cameras,
// the time settings and the time markers. A producer camera's record is
// made of the steps of a "Model" record in an order of its own (its
// properties before its animated-property lists, no targets, its camera
// body without "Type"); the node is hidden and given shading mode 1 first,
// and stays so.

#include "fileio/YMoxObjectStore.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "fileio/native/YMoxWriterMox6Settings.h"
#include "kernel/YTime.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneCameraSettings.h"
#include "scene/YMoxSceneTimeSettings.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/node/YMoxNode.h"

using namespace moxschema;

namespace {

// The camera settings' producer of that name; null when none is.
YMoxNode* FindProducerNode(const YMoxSceneCameraSettings& cameras, const YString& name)
{
    for (int which = 0; which < YMoxSceneCameraSettings::eProducerCount; ++which) {
        if (name.Compare(YMoxSceneCameraSettings::GetProducerName(which)) == 0)
            return cameras.GetProducerCameraNode(static_cast<YMoxSceneCameraSettings::EProducer>(which));
    }
    return nullptr;
}

} // namespace

void YMoxWriterMox5::WriteSettings(YMoxScene& scene)
{
    moxsettings::WriteRendererSetting(*mFile, scene);
    mFile->FieldWriteBegin(settings::kSettings);
    mFile->FieldWriteBlockBegin();
    const YMoxSceneCameraSettings& cameras = *scene.GetGlobalCameraSettings();
    for (const char* name : settings5::kProducerCameras)
        WriteProducerCamera(name, FindProducerNode(cameras, YString(name)));
    mFile->WriteField(settings::kTimeMode, GetTimeModeSecondaryCode(scene.GetGlobalTimeSettings()->GetTimeMode()));
    moxsettings::WriteTimeFields(*mFile, scene);
    WriteTimeMarkers(scene);
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

void YMoxWriterMox5::WriteProducerCamera(const char* name, YMoxNode* node)
{
    const auto* camera = node ? static_cast<const YMoxCamera*>(node->GetCamera()) : nullptr;
    if (!camera)
        return;
    node->SetVisibility(false);
    node->SetShadingMode(1);
    mFile->FieldWriteBegin(settings::kCamera);
    mFile->FieldWriteString(name);
    mFile->FieldWriteBlockBegin();
    mFile->WriteField(common::kVersion, model5::kVersion);
    WriteDisplayFields(node);
    WriteLimits(node);
    WriteModelProperties(node);
    WriteAnimatedProperties(node);
    WriteUserProperties(node);
    WriteCamera(node, *camera, true);
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

void YMoxWriterMox5::WriteTimeMarkers(YMoxScene& scene)
{
    YMoxSceneTimeSettings& time = *scene.GetGlobalTimeSettings();
    for (int i = 0; i < time.GetTimeMarkerCount(); ++i) {
        const YMoxTimeMarker* marker = time.GetTimeMarker(i);
        if (!marker)
            continue;
        mFile->FieldWriteBegin(settings::kTimeMarker);
        mFile->FieldWriteString(marker->name);
        mFile->FieldWriteBlockBegin();
        mFile->FieldWriteBegin(settings::kTime);
        mFile->FieldWriteTime(marker->time);
        mFile->FieldWriteEnd();
        mFile->WriteField(settings::kLoop, marker->loop ? 1 : 0);
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
}
