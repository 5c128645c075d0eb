// The global settings records: ambient light, fog and shadow planes (the
// "AmbientRenderSettings", "FogOptions" and "ShadowPlanes" records), the
// time settings ("Settings") and the renderer setting ("RendererSetting").
// The version-6000 writer puts them in its "Version5" block; the
// version-5800 layout holds the same records, so they are functions of the
// field file and the scene that either writer calls and beside which their
// reads can sit.
#pragma once

class YMoxFieldFile;
class YMoxScene;

namespace moxsettings {

// Ambient light, fog and, when the scene has any, its shadow planes.
void WriteGlobalSettings(YMoxFieldFile& file, YMoxScene& scene);
void WriteAmbientSettings(YMoxFieldFile& file, YMoxScene& scene);
void WriteFogOptions(YMoxFieldFile& file, YMoxScene& scene);
void WriteShadowPlanes(YMoxFieldFile& file, YMoxScene& scene);
void WriteTimeSettings(YMoxFieldFile& file, YMoxScene& scene);
// The time settings' fields both layouts' "Settings" hold: "FrameRate",
// "TimeFormat", "SnapOnFrames" and "ReferenceTimeIndex".
void WriteTimeFields(YMoxFieldFile& file, YMoxScene& scene);
void WriteRendererSetting(YMoxFieldFile& file, YMoxScene& scene);

} // namespace moxsettings
