// What the stand-in host holds of a scene beyond the item tree: time-0
// parameters, pivots, limits and targets of items; channel groups with
// envelopes and keys; object meshes with points, polygons, surface tags and
// vertex maps; surfaces with channels and texture layers; bone, light and
// camera values; images the host has loaded or can load, and its savers.
//
// Handles the services hand out are addresses of these records, kept in
// deques so that they stay where they are while a test adds more.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plugin/host/LwHostTypes.h"
#include "plugin/host/LwObjectServices.h"

// Writes three stored doubles to a caller's array (zeros when there are
// none); a null array is left alone.
inline void LwStandinCopy3(double out[3], const double* from)
{
    if (!out)
        return;
    for (int i = 0; i < 3; ++i)
        out[i] = from ? from[i] : 0.0;
}

// One envelope key with its ten parameter tags (kLwKeyValue .. kLwKeyParam3).
struct LwStandinKey {
    double value = 0.0;
    double time = 0.0;
    int shape = 0;
    double tension = 0.0;
    double continuity = 0.0;
    double bias = 0.0;
    double param[4] = {0.0, 0.0, 0.0, 0.0};
};

struct LwStandinEnvelope {
    std::deque<LwStandinKey> keys; // in time order
    int32_t preBehavior = 1;
    int32_t postBehavior = 1;
};

struct LwStandinChannel {
    std::string name; // "Position.X", "Rotation.H", "ZoomFactor", ...
    LwStandinEnvelope envelope;
};

struct LwStandinChannelGroup {
    std::string name;
    std::deque<LwStandinChannel> channels;
    std::deque<LwStandinChannelGroup> groups; // child groups (morph maps)
};

// A vertex map's identity in the scene: its type code and name. Meshes keep
// their values under it; its address is the host's vertex-map handle.
struct LwStandinMapName {
    uint32_t type = 0; // "TXUV", "WGHT", "MORF", ...
    std::string name;
};

struct LwStandinPolygon {
    std::vector<int> points; // indices into the mesh's points
    uint32_t type = LwFourCode('F', 'A', 'C', 'E');
    std::string surface;     // the "SURF" tag
};

struct LwStandinVertexMap {
    const LwStandinMapName* name = nullptr;
    int dimension = 0;
    // Values per point, and per (point, polygon) where they differ.
    std::map<int, std::vector<float>> values;
    std::map<std::pair<int, int>, std::vector<float>> polygonValues;
};

struct LwStandinMesh {
    std::vector<std::array<float, 3>> points;
    std::vector<LwStandinPolygon> polygons;
    std::deque<LwStandinVertexMap> maps;
};

struct LwStandinTextureLayer {
    int projection = 5; // 0 planar .. 5 UV
    LwImageId image = nullptr;
    LwVertexMapId uvMap = nullptr;
};

struct LwStandinTexture {
    std::deque<LwStandinTextureLayer> layers;
};

struct LwStandinSurface {
    std::string name;
    std::string objectFile; // the object file the surface belongs to
    // Channel values: three for "BaseColor", one otherwise. Missing
    // channels answer null.
    std::map<std::string, std::array<double, 3>> channels;
    // Channel textures ("BaseColor" for the colour texture).
    std::map<std::string, LwStandinTexture> textures;
};

struct LwStandinImage {
    std::string fileName;
    int width = 0;
    int height = 0;
    bool color = true;
    bool alpha = false;
    std::vector<float> rgba; // width * height * 4, rows from y = 0
    bool loaded = false;     // in the host's image list
};

// Item values beyond the tree (kept beside each item).
struct LwStandinItemValues {
    // Time-0 parameters: position, rotation (H, P, B radians), scale,
    // pivot position, pivot rotation.
    double position[3] = {0.0, 0.0, 0.0};
    double rotation[3] = {0.0, 0.0, 0.0};
    double scale[3] = {1.0, 1.0, 1.0};
    double pivot[3] = {0.0, 0.0, 0.0};
    double pivotRotation[3] = {0.0, 0.0, 0.0};
    // Rotation limits: 0x01 heading, 0x02 pitch, 0x04 bank; H, P, B.
    unsigned int limitFlags = 0;
    double limitMinimum[3] = {0.0, 0.0, 0.0};
    double limitMaximum[3] = {0.0, 0.0, 0.0};
    LwItemId target = kLwNoItem;
    LwStandinChannelGroup channels;

    // Objects: the file name, the mesh (null: no mesh info), the frozen
    // mesh of a subdivided object (null: the mesh itself), and the object
    // whose bones deform it (kLwNoItem: itself).
    std::string fileName;
    std::unique_ptr<LwStandinMesh> mesh;
    std::unique_ptr<LwStandinMesh> frozenMesh;
    LwItemId boneSource = kLwNoItem;

    // Lights: host type 0 distant, 1 point, 2 spot, others; colour,
    // intensity, cone radius and edge (radians).
    int lightType = 1;
    double lightColor[3] = {1.0, 1.0, 1.0};
    double intensity = 1.0;
    double coneRadius = 0.5;
    double coneEdge = 0.1;

    // Cameras.
    double zoomFactor = 3.2;
    double pixelAspect = 1.0;

    // Bones.
    int boneFlags = 0x01;
    double restPosition[3] = {0.0, 0.0, 0.0};
    double restRotation[3] = {0.0, 0.0, 0.0};
    double restLength = 1.0;
    double innerLimit = 0.0;
    double outerLimit = 0.0;
    double strength = 100.0;
    int falloff = 0;
    std::string weightMap; // empty: none
};

// One file an image saver wrote.
struct LwStandinSave {
    int saver = 0;
    std::string image;    // the saved image's file name
    std::string fileName; // the file written
};

// Scene-wide values.
struct LwStandinSceneValues {
    double ambient[3] = {0.2, 0.2, 0.2};
    std::deque<LwStandinMapName> mapNames;
    std::deque<LwStandinSurface> surfaces;
    std::deque<LwStandinImage> images; // loaded or loadable
    std::vector<std::string> saverNames; // "Name (.ext)"
    // Mesh-info records handed out and released.
    int meshInfosMade = 0;
    int meshInfosReleased = 0;
    // File names of the images unloaded, and the files the savers wrote, in
    // call order.
    std::vector<std::string> unloadedImages;
    std::vector<LwStandinSave> saves;

    // The map identity of a type and name, made on first use.
    const LwStandinMapName* MapName(uint32_t type, const std::string& name)
    {
        for (const LwStandinMapName& known : mapNames)
            if (known.type == type && known.name == name)
                return &known;
        mapNames.push_back({type, name});
        return &mapNames.back();
    }
};
