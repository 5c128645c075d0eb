// The native reader: global light, gobos, time and renderer settings.
//
// Each step reads only the fields it knows from the block that is current,
// in the order below; an absent field keeps the default named beside it.
// Fields that repeat ("Plane", "Gobo", "LightGobo", "TimeMarker", "Camera")
// are read for as many as the block holds: no count from the file drives a
// loop.
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxFileSchema.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fileio/YStreamOptionsMox.h"
#include "kernel/YKeyedHash.h"
#include "kernel/YTime.h"
#include "kernel/YVector.h"
#include "scene/YMoxObject.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneCameraSettings.h"
#include "scene/YMoxSceneLightSettings.h"
#include "scene/YMoxSceneTimeSettings.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeNameIndex.h"

using namespace moxschema;

namespace {

// Four doubles of the named field as a colour; white with alpha 1 when the
// field is absent.
YMoxColor ReadNamedColor(YMoxFieldFile& file, const char* name)
{
    static constexpr double kWhite[4] = {1.0, 1.0, 1.0, 1.0};
    double rgba[4] = {1.0, 1.0, 1.0, 1.0};
    file.FieldReadNamedDoubleArray(name, rgba, kWhite, 4);
    return YMoxColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

// The nodes below a root by current name, the first in depth-first
// pre-order standing for its name (as YMoxNode::FindChild finds it), built
// once so that many "LightGobo" fields cost one walk of the tree.
using NodesByName = YMoxNodesByName;

} // namespace

// --- global light settings ------------------------------------------------------------------

void YMoxReaderMox::ReadGlobalLightSettings(YMoxScene& scene)
{
    // The reset comes first because the steps below return early when their field is absent;
    // without it, values the scene held before the read would survive.
    scene.GetGlobalLightSettings()->ResetToDefaults();
    ReadAmbientRenderSettings(scene);
    ReadFogOptions(scene);
    ReadShadowPlanes(scene);
}

void YMoxReaderMox::ReadAmbientRenderSettings(YMoxScene& scene)
{
    YMoxFieldFile& file = *GetFile();
    // Leaving here keeps the ambient colour the caller has just reset, whereas a field that is
    // present without a readable block goes on to set one.
    if (!file.FieldReadBegin(settings::kAmbientRenderSettings))
        return;
    // Present but unreadable still sets the colour: white.
    YMoxColor color;
    if (file.FieldReadBlockBegin()) {
        color = ReadNamedColor(file, settings::kAmbientLightColor);
        file.FieldReadBlockEnd();
    }
    // FieldReadEnd pairs with the successful FieldReadBegin, so it runs whether or not the block
    // opened; FieldReadBlockEnd belongs to an opened block alone. The other readers here keep the
    // same pairing.
    file.FieldReadEnd();
    scene.GetGlobalLightSettings()->SetAmbientColor(color);
}

// Once the block opens, a missing field takes the literal given here and not the value the
// settings were reset to. An empty block therefore sets fog off, mode 0, density, start and end
// 0.0 and a white colour, while an absent or blockless field changes nothing.
void YMoxReaderMox::ReadFogOptions(YMoxScene& scene)
{
    YMoxFieldFile& file = *GetFile();
    if (!file.FieldReadBegin(settings::kFogOptions))
        return;
    if (file.FieldReadBlockBegin()) {
        YMoxSceneLightSettings& light = *scene.GetGlobalLightSettings();
        light.SetFogEnable(file.FieldReadNamedInt(settings::kFogEnable, 0) != 0);
        light.SetFogMode(file.FieldReadNamedInt(settings::kFogMode, 0));
        light.SetFogDensity(file.FieldReadNamedDouble(settings::kFogDensity, 0.0));
        // The setters resolve a start past the end: start first.
        light.SetFogStart(file.FieldReadNamedDouble(settings::kFogStart, 0.0));
        light.SetFogEnd(file.FieldReadNamedDouble(settings::kFogEnd, 0.0));
        light.SetFogColor(ReadNamedColor(file, settings::kFogColor));
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

// The old planes go even if the file has no shadow field. The enable flag and the intensity are
// touched only when the block announces at least one plane; with a count of zero or less they stay
// as ReadGlobalLightSettings reset them.
void YMoxReaderMox::ReadShadowPlanes(YMoxScene& scene)
{
    YMoxSceneLightSettings& light = *scene.GetGlobalLightSettings();
    light.RemoveAllShadowPlanes();
    YMoxFieldFile& file = *GetFile();
    if (!file.FieldReadBegin(settings::kShadowPlanes))
        return;
    if (file.FieldReadBlockBegin()) {
        const int count = file.FieldReadNamedInt(common::kCount, 0);
        if (count > 0) {
            ReadPlanes(light, count);
            light.SetShadowEnable(file.FieldReadNamedInt(settings::kUseShadow, 0) != 0);
            light.SetShadowIntensity(file.FieldReadNamedDouble(settings::kShadowIntensity, 0.0));
        }
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

void YMoxReaderMox::ReadPlanes(YMoxSceneLightSettings& light, int count)
{
    // The planes that are there, up to the count: a count the fields do not
    // back ends at the first missing "Plane".
    YMoxFieldFile& file = *GetFile();
    int read = 0;
    // The count is tested before the field is opened, so no field is left open when the limit is
    // reached. With a count of 3 and two planes the loop ends with read at 2 and the note below
    // says so; with a count of 1 and four planes, one is taken and no note is made.
    while (read < count && file.FieldReadBegin(settings::kPlane)) {
        YMoxShadowPlane plane;
        // The seven values carry no names, so the order of these reads is the format: origin x, y,
        // z, then normal x, y, z, then the flag. Swapping two lines would shift values silently.
        plane.origin.x = file.FieldReadDouble();
        plane.origin.y = file.FieldReadDouble();
        plane.origin.z = file.FieldReadDouble();
        plane.normal.x = file.FieldReadDouble();
        plane.normal.y = file.FieldReadDouble();
        plane.normal.z = file.FieldReadDouble();
        plane.enabled = file.FieldReadInt() != 0;
        light.AddShadowPlane(plane);
        file.FieldReadEnd();
        ++read;
    }
    if (read < count) {
        const std::string text = "ShadowPlanes: " + std::to_string(read) + " of the " + std::to_string(count) +
                                 " planes its Count announces were in the file; the others were not read";
        Note(text.c_str());
    }
}

// --- gobos --------------------------------------------------------------------------------------

void YMoxReaderMox::ReadGoboManager(YMoxScene& scene)
{
    // With the option off, the field is not even opened, and the lights keep whatever gobo state
    // they already have.
    if (!Option(YStreamOptionsMox::eGobos))
        return;
    YMoxFieldFile& file = *GetFile();
    if (!file.FieldReadBegin(gobo::kGoboManager))
        return;
    if (file.FieldReadBlockBegin()) {
        ReadGobos(scene);
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

// Works in two passes: the gobo records are collected and indexed first, then each link, a light
// name and a gobo name, is resolved against that index and the scene tree. The lights must already
// hang below the root node, since a link to a node not yet there is dropped.
void YMoxReaderMox::ReadGobos(YMoxScene& scene)
{
    YMoxFieldFile& file = *GetFile();
    std::vector<GoboRecord> gobos;
    // Gobo name -> its first record.
    std::unordered_map<std::string, size_t, YKeyedNameHash> byName;
    while (file.FieldReadBegin(gobo::kGobo)) {
        if (file.FieldReadBlockBegin()) {
            gobos.push_back(ReadGobo());
            // The map holds positions because the vector may move its records as it grows. emplace
            // leaves an existing entry alone: if records 0 and 1 share a name, both are stored but
            // the name keeps leading to 0.
            byName.emplace(std::string(gobos.back().name.Buffer()), gobos.size() - 1);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    NodesByName nodes;
    bool indexed = false;
    while (file.FieldReadBegin(gobo::kLightGobo)) {
        // The light name precedes the gobo name in the field. Both are copied and the field is
        // closed before the lookups, so the continue further down leaves nothing open.
        const YString lightName(file.FieldReadString());
        const std::string goboName = file.FieldReadString();
        file.FieldReadEnd();
        // The tree is walked at the first link, so a block without links costs no walk. The flag
        // is needed because an empty index could also be the result of a finished walk.
        if (!indexed) {
            nodes = IndexSubTreeByName(scene.GetRootNode());
            indexed = true;
        }
        // The index is searched by prefixed name, so the bare light name from the file gets
        // "Model::" put before it. The result stays in a named variable because the key handed to
        // find is a view into its buffer.
        const YString full = BuildPrefixedName("Model::", lightName.Buffer());
        const auto node = nodes.find(std::string_view(full.Buffer(), static_cast<size_t>(full.GetLen())));
        const auto found = byName.find(goboName);
        // A link is skipped without a note in three cases: no node has that name, the node carries
        // no light, or the gobo name has no record.
        YMoxLight* light = node == nodes.end() ? nullptr : static_cast<YMoxLight*>(node->second->GetLight());
        if (!light || found == byName.end())
            continue;
        const GoboRecord& record = gobos[found->second];
        (void)light->SetFileName(record.path.Buffer());
        light->SetDrawGroundProjection(record.drawGroundProjection);
        light->SetDrawVolumetricLight(record.drawVolumetricLight);
        light->SetDrawFrontFacingVolumetricLight(record.drawFrontFacingVolumetricLight);
    }
}

// Expects the caller to have opened the gobo's block. The three draw flags are consecutive values
// of one field, so their read order matters; without that field they keep the values GoboRecord
// starts with.
YMoxReaderMox::GoboRecord YMoxReaderMox::ReadGobo()
{
    YMoxFieldFile& file = *GetFile();
    GoboRecord record;
    record.name = file.FieldReadNamedString(gobo::kGoboName, "");
    record.path = file.FieldReadNamedString(gobo::kGoboPath, "");
    if (file.FieldReadBegin(gobo::kDrawComponent)) {
        record.drawGroundProjection = file.FieldReadInt() != 0;
        record.drawVolumetricLight = file.FieldReadInt() != 0;
        record.drawFrontFacingVolumetricLight = file.FieldReadInt() != 0;
        file.FieldReadEnd();
    }
    return record;
}

// --- time settings --------------------------------------------------------------------------------

void YMoxReaderMox::ReadTimeSettings(YMoxScene& scene)
{
    // The body below uses the current settings as its fallback values, so this reset is what turns
    // "absent" into "default".
    scene.GetGlobalTimeSettings()->ResetToDefaults();
    YMoxFieldFile& file = *GetFile();
    if (!file.FieldReadBegin(settings::kSettings))
        return;
    if (file.FieldReadBlockBegin()) {
        ReadTimeSettingsBody(scene);
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

// Shared by ReadTimeSettings and ReadVersion5RendererAndSettings; both reset the time settings and
// open the block before calling it.
void YMoxReaderMox::ReadTimeSettingsBody(YMoxScene& scene)
{
    YMoxFieldFile& file = *GetFile();
    YMoxSceneTimeSettings& time = *scene.GetGlobalTimeSettings();
    const YString frameRate(file.FieldReadNamedString(settings::kFrameRate, settings::kUnsetFrameRate));
    // The unset text is also the fallback of the read above, so a missing frame rate and one
    // stored as unset take the same path: the integer code decides. If that is missing too, the
    // current mode is turned into its code and back.
    if (frameRate.Compare(settings::kUnsetFrameRate) == 0) {
        const int code = file.FieldReadNamedInt(settings::kTimeMode, GetTimeModeSecondaryCode(time.GetTimeMode()));
        time.SetTimeMode(GetTimeModeFromSecondaryCode(code));
    } else {
        time.SetTimeMode(GetTimeModeFromName(frameRate.Buffer()));
    }
    time.SetTimeFormat(file.FieldReadNamedInt(settings::kTimeFormat, time.GetTimeFormat()));
    time.SetSnapOnFrames(file.FieldReadNamedInt(settings::kSnapOnFrames, time.GetSnapOnFrames()));
    while (file.FieldReadBegin(settings::kTimeMarker)) {
        YMoxTimeMarker marker;
        // The name is the field's own value and is read before the block opens. A marker without a
        // readable block has no time and is not added.
        marker.name = file.FieldReadString();
        if (file.FieldReadBlockBegin()) {
            marker.time = file.FieldReadNamedTime(settings::kTime);
            marker.loop = file.FieldReadNamedInt(settings::kLoop, 0) != 0;
            time.AddTimeMarker(marker);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    // The index refers to the marker list, so it is read after the markers, and not at all when
    // there are none.
    if (time.GetTimeMarkerCount() > 0)
        (void)time.SetReferenceTimeIndex(
            file.FieldReadNamedInt(settings::kReferenceTimeIndex, time.GetReferenceTimeIndex()));
}

// --- renderer settings and the version-5 "Settings" ---------------------------------------------------

void YMoxReaderMox::ReadRendererSetting(YMoxScene& scene)
{
    // Does no reset of its own: a missing field falls back to the value the camera settings hold
    // at the time of the call.
    YMoxFieldFile& file = *GetFile();
    if (!file.FieldReadBegin(settings::kRendererSetting))
        return;
    if (file.FieldReadBlockBegin()) {
        YMoxSceneCameraSettings& cameras = *scene.GetGlobalCameraSettings();
        const YString name(file.FieldReadNamedString(settings::kDefaultCamera, cameras.GetDefaultCamera().Buffer()));
        // A name the scene does not know keeps the current default.
        (void)cameras.SetDefaultCamera(GetProducerCameraName(name.Buffer()).Buffer());
        cameras.SetDefaultViewingMode(
            file.FieldReadNamedInt(settings::kDefaultViewingMode, cameras.GetDefaultViewingMode()));
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

// Both resets precede the first read because either field may be missing. In this layout one
// "Settings" block holds the producer cameras as well as the time settings, hence the two readers
// inside it.
void YMoxReaderMox::ReadVersion5RendererAndSettings(YMoxScene& scene)
{
    scene.GetGlobalCameraSettings()->ResetToDefaults();
    scene.GetGlobalTimeSettings()->ResetToDefaults();
    ReadRendererSetting(scene);
    YMoxFieldFile& file = *GetFile();
    if (!file.FieldReadBegin(settings::kSettings))
        return;
    if (file.FieldReadBlockBegin()) {
        ReadProducerCameras(scene);
        ReadTimeSettingsBody(scene);
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
}

void YMoxReaderMox::ReadProducerCameras(YMoxScene& scene)
{
    YMoxFieldFile& file = *GetFile();
    YMoxSceneCameraSettings& cameras = *scene.GetGlobalCameraSettings();
    while (file.FieldReadBegin(settings::kCamera)) {
        const YString name = GetProducerCameraName(file.FieldReadString());
        YMoxCamera* camera = nullptr;
        // The search ends at the first producer whose name matches and whose camera exists. The
        // file's name went through GetProducerCameraName first, as the default camera's does in
        // ReadRendererSetting.
        for (int which = 0; which < YMoxSceneCameraSettings::eProducerCount && !camera; ++which) {
            if (name.Compare(YMoxSceneCameraSettings::GetProducerName(which)) == 0)
                camera = cameras.GetProducerCamera(static_cast<YMoxSceneCameraSettings::EProducer>(which));
        }
        // For an unknown camera the test stops before the block is opened; the field is still
        // closed below, so the loop can move on to the next camera.
        if (camera && file.FieldReadBlockBegin()) {
            (void)ReadCameraBody(*camera);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
}
