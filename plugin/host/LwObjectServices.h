// The host's object service and the mesh-info record it hands out: points,
// polygons, polygon tags and vertex maps of one object's mesh.
#pragma once

#include <cstdint>

#include "plugin/host/LwHostTypes.h"

constexpr const char kLwObjectInfoService[] = "LW Object Info 6";

struct LwMeshInfo;

// Mesh scan callbacks: (caller's data, point or polygon) -> 0 to go on; a
// non-zero result stops the scan and is its result.
typedef int (*LwPointScanFunc)(void* data, LwPointId point);
typedef int (*LwPolygonScanFunc)(void* data, LwPolygonId polygon);

// Every function takes the record itself first.
struct LwMeshInfo {
    // Releases the record; the module calls it when it is done with a
    // record the object service gave, when the host offers it (non-null).
    void (*destroy)(LwMeshInfo* mesh);
    LwReservedSlot reserved1;
    int (*pointCount)(LwMeshInfo* mesh);
    int (*polygonCount)(LwMeshInfo* mesh);
    int (*scanPoints)(LwMeshInfo* mesh, LwPointScanFunc callback, void* data);
    int (*scanPolygons)(LwMeshInfo* mesh, LwPolygonScanFunc callback, void* data);
    void (*pointPosition)(LwMeshInfo* mesh, LwPointId point, float out[3]);
    LwReservedSlot reserved7;
    LwVertexMapId (*vertexMapLookup)(LwMeshInfo* mesh, uint32_t typeCode, const char* name);
    // Selects the map of the next pointValue and pointPolygonValue calls.
    int (*vertexMapSelect)(LwMeshInfo* mesh, LwVertexMapId map);
    int (*pointValue)(LwMeshInfo* mesh, LwPointId point, float* out);
    // Four-letter code; "PTCH" for a subdivision patch.
    uint32_t (*polygonType)(LwMeshInfo* mesh, LwPolygonId polygon);
    int (*polygonSize)(LwMeshInfo* mesh, LwPolygonId polygon);
    LwPointId (*polygonVertex)(LwMeshInfo* mesh, LwPolygonId polygon, int index);
    // Tag text of a tag type; "SURF" gives the surface name.
    const char* (*polygonTag)(LwMeshInfo* mesh, LwPolygonId polygon, uint32_t tagType);
    int (*pointPolygonValue)(LwMeshInfo* mesh, LwPointId point, LwPolygonId polygon, float* out);
};
LW_RECORD_SLOT(LwMeshInfo, destroy, 0);
LW_RECORD_SLOT(LwMeshInfo, pointCount, 2);
LW_RECORD_SLOT(LwMeshInfo, polygonCount, 3);
LW_RECORD_SLOT(LwMeshInfo, scanPoints, 4);
LW_RECORD_SLOT(LwMeshInfo, scanPolygons, 5);
LW_RECORD_SLOT(LwMeshInfo, pointPosition, 6);
LW_RECORD_SLOT(LwMeshInfo, vertexMapLookup, 8);
LW_RECORD_SLOT(LwMeshInfo, vertexMapSelect, 9);
LW_RECORD_SLOT(LwMeshInfo, pointValue, 10);
LW_RECORD_SLOT(LwMeshInfo, polygonType, 11);
LW_RECORD_SLOT(LwMeshInfo, polygonSize, 12);
LW_RECORD_SLOT(LwMeshInfo, polygonVertex, 13);
LW_RECORD_SLOT(LwMeshInfo, polygonTag, 14);
LW_RECORD_SLOT(LwMeshInfo, pointPolygonValue, 15);

// Four-letter codes as the host packs them (first letter highest).
constexpr uint32_t LwFourCode(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
           uint32_t(uint8_t(d));
}
constexpr uint32_t kLwPolygonPatch = LwFourCode('P', 'T', 'C', 'H');
constexpr uint32_t kLwTagSurface = LwFourCode('S', 'U', 'R', 'F');

struct LwObjectInfoFuncs {
    const char* (*fileName)(LwItemId object);
    LwReservedSlot reserved1;
    LwReservedSlot reserved2;
    LwReservedSlot reserved3;
    LwReservedSlot reserved4;
    // The object's mesh (frozen: 1 for the subdivided mesh), or null.
    LwMeshInfo* (*meshInfo)(LwItemId object, int frozen);
    LwReservedSlot reserved6;
    LwReservedSlot reserved7;
    LwReservedSlot reserved8;
    LwReservedSlot reserved9;
    LwReservedSlot reserved10;
    LwReservedSlot reserved11;
    // The object whose bones deform this object.
    LwItemId (*boneSource)(LwItemId object);
};
LW_RECORD_SLOT(LwObjectInfoFuncs, fileName, 0);
LW_RECORD_SLOT(LwObjectInfoFuncs, meshInfo, 5);
LW_RECORD_SLOT(LwObjectInfoFuncs, boneSource, 12);
