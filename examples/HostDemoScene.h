// The small animated host scene the export demo hands to the plug-in: what
// a user of the host would make to try an export, built in the stand-in
// host's item store.
//
// - "Arm", an object of 8 quads in a 2 x 4 grid standing up the Y axis: the
//   lower half on surface "Skin" (a colour texture of a 16 x 16 checker
//   image through the UV map "ArmUV"), the upper half on "Sleeve"; a UV per
//   point, weight maps "Upper" and "Lower", and a morph "Morph.Bulge" that
//   widens two rows. It moves (TCB keys) and turns (stepped keys), and the
//   morph's envelope swells and settles.
// - A bone chain "Shoulder" > "Elbow" owned by the arm, each bone deforming
//   through its weight map; the elbow bends on linear keys.
// - "Key Light", a spot light whose intensity fades.
// - "Camera", aimed at the null "Camera Target", tracking sideways and
//   zooming.
//
// The image's pixels live in the host's image list; the same picture is
// also written as a TIFF file under the image's file name in the folder
// given, so that the exporter can embed it.
#pragma once

#include <string>

class LwStandinHost;

namespace moxdemo {

// The texture image's file name inside the folder.
constexpr const char kHostImageName[] = "arm-skin.tif";

// Builds the scene into the host; false, with the reason in error, when the
// image file cannot be written.
bool BuildHostDemoScene(LwStandinHost& host, const std::string& folder, std::string& error);

// One line per item of the scene, for the demo's report.
const char* DescribeHostDemoScene();

} // namespace moxdemo
