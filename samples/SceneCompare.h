// Compares two scenes object by object through the public API.
//
// Round trips (write a scene, read it back into a new one) and copies of
// scenes are checked with one helper: CompareScenes walks both scenes and
// reports every difference it finds as one line of text naming where it is
// ("Model::Hips/Model::Knee: property \"Lcl Translation\": ..."), so that a
// failing test says what differs, not only that something does. It covers
// node names, hierarchy and attributes; every property value; takes with
// their spans and offsets; every curve (its keys, and its value evaluated
// at sampled times and within every span between keys); meshes (points,
// polygons, each layer element's mapping, reference, index and direct
// arrays); nurbs (with their weights, the control points' w), patches and
// shapes, their points where the geometry's pivot places them; materials,
// textures and their clips, and the scene's clips; clusters (both
// matrices) and skins; poses; characters (links and parameters); the scene
// information with its thumbnail.
//
// Objects are matched by name and occurrence (children of a node,
// properties, materials, textures, poses, characters: the second of a name
// pairs with the other side's second) and a different order is reported as
// such; lookups are hashed, so scenes of 100,000 nodes compare in linear
// time.
#pragma once

#include <string>
#include <vector>

class YMoxScene;

namespace moxsamples {

struct SceneCompareSettings {
    // Curve evaluations between (and around) the first and last key.
    int curveSamples = 16;
    // Largest difference of two doubles (or floats) taken as equal,
    // relative to the larger magnitude when that is above 1.
    double tolerance = 1e-9;
    // Stop listing after this many differences (0: no limit).
    size_t maxDifferences = 200;
    // A node without attribute equals one whose attribute is a null of the
    // default size: a file names both "Null", and a reader gives such a
    // node a null attribute.
    bool nullStandsForNoAttribute = false;
};

// Every difference between expected and actual, in walk order; empty when
// the scenes are equal.
std::vector<std::string> CompareScenes(YMoxScene& expected, YMoxScene& actual,
                                       const SceneCompareSettings& settings = SceneCompareSettings());

// The differences one per line, for a test's failure message.
std::string JoinDifferences(const std::vector<std::string>& differences);

} // namespace moxsamples
