// Small host scenes for the plug-in's tests, built on the stand-in host.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plugin/standin/LwStandinHost.h"

constexpr uint32_t kLwTestUV = LwFourCode('T', 'X', 'U', 'V');
constexpr uint32_t kLwTestWeight = LwFourCode('W', 'G', 'H', 'T');
constexpr uint32_t kLwTestMorph = LwFourCode('M', 'O', 'R', 'F');

// An object with a mesh of two quads side by side (points 0-1-4-3 and
// 1-2-5-4 of a 3 x 2 grid), the first on surface "Skin", the second on
// "Cloth" (both surfaces of the object's file, "Skin" with a UV-mapped colour
// texture of the image when one is given); a UV map "UVs" with a value per
// point and one per-polygon value (point 1 on the second quad); a weight map
// "Arm" on points 0 and 1; a morph "Smile" moving point 5 up by 1.
inline LwItemId LwAddQuadObject(LwStandinHost& host, const std::string& name, const std::string& fileName,
                                LwImageId image = nullptr)
{
    LwStandinItems& items = host.Items();
    LwStandinSceneValues& scene = items.Scene();
    const LwItemId object = items.Add(kLwItemObject, name);
    LwStandinItemValues& values = items.Values(object);
    values.fileName = fileName;
    values.mesh = std::make_unique<LwStandinMesh>();
    LwStandinMesh& mesh = *values.mesh;
    mesh.points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    mesh.polygons = {{{0, 1, 4, 3}, LwFourCode('F', 'A', 'C', 'E'), "Skin"},
                     {{1, 2, 5, 4}, LwFourCode('F', 'A', 'C', 'E'), "Cloth"}};
    LwStandinVertexMap& uv = mesh.maps.emplace_back();
    uv.name = scene.MapName(kLwTestUV, "UVs");
    uv.dimension = 2;
    for (int i = 0; i < 6; ++i)
        uv.values[i] = {float(i % 3) / 2.0f, float(i / 3)};
    uv.polygonValues[{1, 1}] = {0.25f, 0.0f};
    LwStandinVertexMap& weight = mesh.maps.emplace_back();
    weight.name = scene.MapName(kLwTestWeight, "Arm");
    weight.dimension = 1;
    weight.values = {{0, {1.0f}}, {1, {0.5f}}};
    LwStandinVertexMap& morph = mesh.maps.emplace_back();
    morph.name = scene.MapName(kLwTestMorph, "Smile");
    morph.dimension = 3;
    morph.values[5] = {0.0f, 1.0f, 0.0f};

    LwStandinSurface& skin = scene.surfaces.emplace_back();
    skin.name = "Skin";
    skin.objectFile = fileName;
    skin.channels["BaseColor"] = {0.8, 0.6, 0.4};
    skin.channels["Diffuse"] = {0.9, 0.0, 0.0};
    if (image)
        skin.textures["BaseColor"].layers.push_back({5, image, reinterpret_cast<LwVertexMapId>(
                                                                   const_cast<LwStandinMapName*>(uv.name))});
    LwStandinSurface& cloth = scene.surfaces.emplace_back();
    cloth.name = "Cloth";
    cloth.objectFile = fileName;
    cloth.channels["BaseColor"] = {0.1, 0.2, 0.3};
    return object;
}

// A chain of bones under an object (each the child of the one before), all
// of them owned by the object; rest length 1 along +Z, the first using the
// weight map "Arm".
inline std::vector<LwItemId> LwAddBoneChain(LwStandinHost& host, LwItemId object, int count)
{
    std::vector<LwItemId> bones;
    LwItemId parent = object;
    for (int i = 0; i < count; ++i) {
        parent = host.Items().Add(kLwItemBone, "Bone", parent);
        LwStandinItemValues& values = host.Items().Values(parent);
        values.restPosition[2] = i == 0 ? 0.0 : 1.0;
        values.position[2] = values.restPosition[2];
        values.weightMap = i == 0 ? "Arm" : "";
        bones.push_back(parent);
    }
    return bones;
}

// A light of a host light type (0 distant, 1 point, 2 spot).
inline LwItemId LwAddLight(LwStandinHost& host, const std::string& name, int type)
{
    const LwItemId light = host.Items().Add(kLwItemLight, name);
    host.Items().Values(light).lightType = type;
    return light;
}

// A camera at (0, 0, -5) aimed at a null "<name> Target" at the origin.
inline LwItemId LwAddTargetedCamera(LwStandinHost& host, const std::string& name)
{
    const LwItemId target = host.Items().Add(kLwItemObject, name + " Target");
    const LwItemId camera = host.Items().Add(kLwItemCamera, name);
    host.Items().Values(camera).position[2] = -5.0;
    host.Items().Values(camera).target = target;
    return camera;
}

// Adds a channel with an envelope of keys (time, value) to an item's channel
// group; the keys have shape 0 (TCB) and zero parameters.
inline LwStandinEnvelope& LwAddEnvelope(LwStandinHost& host, LwItemId item, const std::string& channel,
                                        std::initializer_list<std::pair<double, double>> keys)
{
    LwStandinChannel& added = host.Items().Values(item).channels.channels.emplace_back();
    added.name = channel;
    for (const auto& key : keys) {
        LwStandinKey& made = added.envelope.keys.emplace_back();
        made.time = key.first;
        made.value = key.second;
    }
    return added.envelope;
}
