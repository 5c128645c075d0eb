// The global settings records (see YMoxWriterMox6Settings.h).
#include "fileio/native/YMoxWriterMox6Settings.h"

#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxFileSchema.h"
#include "kernel/YTime.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneCameraSettings.h"
#include "scene/YMoxSceneLightSettings.h"
#include "scene/YMoxSceneTimeSettings.h"

using namespace moxschema;

namespace moxsettings {

// Writes the scene's global light, time and camera settings as named records into a field file the
// caller has open. Each record is a field with a block inside, and every begin call is matched by
// its end call in reverse order. The functions keep no state and only read the scene, so a writer
// can call them singly and in the order its layout needs; this one groups the three light records.
void WriteGlobalSettings(YMoxFieldFile& file, YMoxScene& scene)
{
    WriteAmbientSettings(file, scene);
    WriteFogOptions(file, scene);
    WriteShadowPlanes(file, scene);
}

void WriteAmbientSettings(YMoxFieldFile& file, YMoxScene& scene)
{
    const YMoxColor c = scene.GetGlobalLightSettings()->GetAmbientColor();
    file.FieldWriteBegin(settings::kAmbientRenderSettings);
    file.FieldWriteBlockBegin();
    file.WriteField(common::kVersion, version::kAmbientSettings);
    // All four channels are stored here, alpha included, unlike the fog colour.
    const double color[] = {c.red, c.green, c.blue, c.alpha};
    file.WriteFieldArray(settings::kAmbientLightColor, color, 4);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

void WriteFogOptions(YMoxFieldFile& file, YMoxScene& scene)
{
    const YMoxSceneLightSettings* l = scene.GetGlobalLightSettings();
    const YMoxColor c = l->GetFogColor();
    file.FieldWriteBegin(settings::kFogOptions);
    file.FieldWriteBlockBegin();
    file.WriteField(settings::kFogEnable, l->GetFogEnable() ? 1 : 0);
    file.WriteField(settings::kFogMode, l->GetFogMode());
    file.WriteField(settings::kFogDensity, l->GetFogDensity());
    file.WriteField(settings::kFogStart, l->GetFogStart());
    file.WriteField(settings::kFogEnd, l->GetFogEnd());
    // The fourth value is fixed at 1.0 and the fog colour's own alpha is not stored: (0.5, 0.6,
    // 0.7, 0.2) is written as 0.5, 0.6, 0.7, 1.0.
    const double color[] = {c.red, c.green, c.blue, 1.0};
    file.WriteFieldArray(settings::kFogColor, color, 4);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

void WriteShadowPlanes(YMoxFieldFile& file, YMoxScene& scene)
{
    YMoxSceneLightSettings* l = scene.GetGlobalLightSettings();
    const int n = l->GetShadowPlaneCount();
    // Returns before anything is opened, so a scene without planes gets no empty record, and its
    // shadow switch and intensity are not written either.
    if (n < 1)
        return;
    file.FieldWriteBegin(settings::kShadowPlanes);
    file.FieldWriteBlockBegin();
    file.FieldWriteComment(comment::kShadowPlanes);
    file.FieldWriteComment(comment::kRule52);
    file.WriteField(common::kVersion, version::kShadowPlanes);
    file.WriteField(common::kCount, n);
    for (int i = 0; i < n; ++i) {
        const YMoxShadowPlane* p = l->GetShadowPlane(i);
        file.FieldWriteBegin(settings::kPlane);
        // A plane is one field of seven values whose meaning lies in their order: origin x, y, z,
        // normal x, y, z, then the enabled flag as 1 or 0.
        for (double v : {p->origin.x, p->origin.y, p->origin.z, p->normal.x, p->normal.y, p->normal.z})
            file.FieldWriteDouble(v);
        file.FieldWriteInt(p->enabled ? 1 : 0);
        file.FieldWriteEnd();
    }
    file.WriteField(settings::kUseShadow, l->GetShadowEnable() ? 1 : 0);
    file.WriteField(settings::kShadowIntensity, l->GetShadowIntensity());
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

void WriteTimeSettings(YMoxFieldFile& file, YMoxScene& scene)
{
    file.FieldWriteBegin(settings::kSettings);
    file.FieldWriteBlockBegin();
    WriteTimeFields(file, scene);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// Opens no record of its own: the caller must have a block open, as WriteTimeSettings does.
void WriteTimeFields(YMoxFieldFile& file, YMoxScene& scene)
{
    const YMoxSceneTimeSettings* t = scene.GetGlobalTimeSettings();
    // The frame rate is stored as the short name of the time mode, not as a number.
    file.WriteField(settings::kFrameRate, GetTimeModeShortName(t->GetTimeMode()));
    file.WriteField(settings::kTimeFormat, t->GetTimeFormat());
    file.WriteField(settings::kSnapOnFrames, t->GetSnapOnFrames());
    file.WriteField(settings::kReferenceTimeIndex, t->GetReferenceTimeIndex());
}

void WriteRendererSetting(YMoxFieldFile& file, YMoxScene& scene)
{
    const YMoxSceneCameraSettings* c = scene.GetGlobalCameraSettings();
    file.FieldWriteBegin(settings::kRendererSetting);
    file.FieldWriteBlockBegin();
    file.WriteField(settings::kDefaultCamera, c->GetDefaultCamera());
    file.WriteField(settings::kDefaultViewingMode, c->GetDefaultViewingMode());
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

} // namespace moxsettings
