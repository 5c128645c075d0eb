// What the mesh export keeps beside the exporter's own fields: which
// material and texture each host surface became, for the whole export and
// for the object being exported, and the scratch the polygon passes reuse.
//
// A surface name is not enough to share a material or texture between
// objects: two objects may each have a surface "Default" with other
// values. Every variant met is kept under the surface's name, and a surface
// reuses one only when it is equal; otherwise it gets a material or texture
// of its own with a numbered name. Nothing here owns what it points to: the
// exporter's manager owns every material and texture.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kernel/YKeyedHash.h"
#include "plugin/host/LwHostTypes.h"

class LwTexture;
class YMoxMaterial;

// A surface of the object being exported: its material and texture, and
// their indices in layer 0 of the mesh once a polygon has added them.
struct LwSurfaceBinding {
    YMoxMaterial* material = nullptr;
    int materialIndex = -1;
    LwTexture* texture = nullptr;
    int textureIndex = -1;
};

struct LwMeshExportState {
    // --- the whole export ------------------------------------------------------
    // Every material and texture made, by the host surface it came from.
    std::unordered_map<std::string, std::vector<YMoxMaterial*>, YKeyedNameHash> materialsBySurface;
    std::unordered_map<std::string, std::vector<LwTexture*>, YKeyedNameHash> texturesBySurface;

    // --- the object being exported ---------------------------------------------
    // The object's surfaces by name (host names come from outside).
    std::unordered_map<std::string, LwSurfaceBinding, YKeyedNameHash> surfaces;
    // Some polygon kept has no material, or no texture.
    bool polygonWithoutMaterial = false;
    bool polygonWithoutTexture = false;
    // Polygons and polygon vertices the polygon pass will add, counted by
    // the surface pass (what the scan gave, not what the host claims).
    int64_t polygonTotal = 0;
    int64_t polygonVertexTotal = 0;
    // The surface of the polygon before, so that runs of polygons on one
    // surface cost a comparison, not a key made and hashed per polygon
    // (entries of the table stay where they are while it grows).
    std::string lastSurface;
    LwSurfaceBinding* lastBinding = nullptr;
    // The polygon being exported: (host point, control point) of each vertex
    // whose point is known, in host order.
    std::vector<std::pair<LwPointId, int>> polygonVertices;

    // Forgets the object, keeps the export's materials and textures.
    void BeginObject()
    {
        surfaces.clear();
        polygonWithoutMaterial = false;
        polygonWithoutTexture = false;
        polygonTotal = 0;
        polygonVertexTotal = 0;
        lastSurface.clear();
        lastBinding = nullptr;
        polygonVertices.clear();
    }
};
