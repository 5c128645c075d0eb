// Compares two marker captures: the one comparison every marker round trip
// uses.
//
// Markers are matched by name alone (a prefix a reader adds may be
// ignored; the parent is not compared, since each reader hangs its markers
// under a parent of its own such as "C3D:optical"). Each pair is sampled at
// every frame of a frame range on its current take:
// - occlusion: a marker occluded on one side must be occluded on the other
//   (an occlusion curve above 0.5 at the frame; no curve is never
//   occluded);
// - translation: the global position, within a tolerance; frames occluded
//   on either side are left out unless asked for, as a file need not keep
//   an occluded point's position;
// - rotation (when asked): the global orientations, as the angle between
//   them in degrees, over the same frames as translation.
// Each marker and quantity gives at most one line ("Marker M07: translation
// at frame 12 (0.1 s): expected (...), got (...); 3 frames differ"); a
// marker one side lacks gives "Marker M07: missing" or "Marker X: not
// expected".
#pragma once

#include <string>
#include <vector>

class YMoxNode;
class YMoxScene;

namespace moxtest {

struct MarkerCompareSettings {
    // Frames first to last at frameRate frames per second; with last below
    // first, the frames that cover the keys of both captures.
    double frameRate = 120.0;
    int firstFrame = 0;
    int lastFrame = -1;
    // Most frames sampled when the keys give the range (the cut is reported).
    int maxFrames = 1000000;
    // Largest difference taken as equal: scene units (cm), degrees (a value
    // that is no number always differs).
    double translationTolerance = 1e-3;
    double rotationTolerance = 1e-3;
    bool compareRotation = false;
    bool compareOcclusion = true;
    // Compare the positions of occluded frames too.
    bool compareOccludedPositions = false;
    // Stripped from the start of a name (after its name-space prefix) on
    // either side before matching.
    std::string ignorePrefix;
    // Differences containing one of these texts are expected and dropped
    // (an empty text drops nothing).
    std::vector<std::string> expected;
};

// Every difference between the markers of two scenes: the nodes holding a
// marker attribute, anywhere under the root. Empty when they match.
std::vector<std::string> CompareMarkers(YMoxScene& expected, YMoxScene& actual,
                                        const MarkerCompareSettings& settings = MarkerCompareSettings());

// The same over given nodes (for instance the selected joints a writer took
// as markers); null entries are skipped.
std::vector<std::string> CompareMarkers(const std::vector<YMoxNode*>& expected, const std::vector<YMoxNode*>& actual,
                                        const MarkerCompareSettings& settings = MarkerCompareSettings());

// The nodes holding a marker attribute under the scene's root, depth first.
std::vector<YMoxNode*> FindMarkerNodes(YMoxScene& scene);

} // namespace moxtest
