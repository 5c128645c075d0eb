// The host's item services: the item tree with names, types, parameters and
// limits; the scene's vertex-map names; cameras, lights and bones.
#pragma once

#include <cstdint>

#include "plugin/host/LwHostTypes.h"

constexpr const char kLwItemInfoService[] = "LW Item Info 3";
constexpr const char kLwSceneObjectsService[] = "Scene Objects 4";
constexpr const char kLwCameraInfoService[] = "LW Camera Info 3";
constexpr const char kLwLightInfoService[] = "LW Light Info 4";
constexpr const char kLwBoneInfoService[] = "LW Bone Info 3";

// Item parameters of LwItemInfoFuncs::param.
constexpr int kLwParamPosition = 1;
constexpr int kLwParamRotation = 5; // heading, pitch, bank in radians
constexpr int kLwParamScale = 6;
constexpr int kLwParamPivot = 7;
constexpr int kLwParamPivotRotation = 12;

struct LwItemInfoFuncs {
    // First item of a type, or kLwNoItem; for bones the first bone of the
    // object given, else the second argument is 0.
    LwItemId (*first)(int type, LwItemId parent);
    // The next item of the same type (for a bone, of the same object).
    LwItemId (*next)(LwItemId item);
    LwItemId (*firstChild)(LwItemId item);
    LwItemId (*nextChild)(LwItemId item, LwItemId child);
    LwItemId (*parent)(LwItemId item);
    LwItemId (*target)(LwItemId item);
    LwReservedSlot reserved6;
    int (*type)(LwItemId item);
    const char* (*name)(LwItemId item);
    void (*param)(LwItemId item, int parameter, LwTime time, double out[3]);
    // Bit set of limited channels: 0x01 heading, 0x02 pitch, 0x04 bank.
    unsigned int (*limits)(LwItemId item, int parameter, double minimum[3], double maximum[3]);
    LwReservedSlot reserved11;
    LwReservedSlot reserved12;
    LwChannelGroupId (*channelGroup)(LwItemId item);
};
LW_RECORD_SLOT(LwItemInfoFuncs, first, 0);
LW_RECORD_SLOT(LwItemInfoFuncs, next, 1);
LW_RECORD_SLOT(LwItemInfoFuncs, firstChild, 2);
LW_RECORD_SLOT(LwItemInfoFuncs, nextChild, 3);
LW_RECORD_SLOT(LwItemInfoFuncs, parent, 4);
LW_RECORD_SLOT(LwItemInfoFuncs, target, 5);
LW_RECORD_SLOT(LwItemInfoFuncs, type, 7);
LW_RECORD_SLOT(LwItemInfoFuncs, name, 8);
LW_RECORD_SLOT(LwItemInfoFuncs, param, 9);
LW_RECORD_SLOT(LwItemInfoFuncs, limits, 10);
LW_RECORD_SLOT(LwItemInfoFuncs, channelGroup, 13);

struct LwSceneObjectsFuncs {
    LwReservedSlot reserved0;
    LwReservedSlot reserved1;
    LwReservedSlot reserved2;
    LwReservedSlot reserved3;
    LwReservedSlot reserved4;
    LwReservedSlot reserved5;
    // Number of vertex maps of a type code in the scene, and their names.
    int (*vertexMapCount)(uint32_t typeCode);
    const char* (*vertexMapName)(uint32_t typeCode, int index);
};
LW_RECORD_SLOT(LwSceneObjectsFuncs, vertexMapCount, 6);
LW_RECORD_SLOT(LwSceneObjectsFuncs, vertexMapName, 7);

struct LwCameraInfoFuncs {
    double (*zoomFactor)(LwItemId camera, LwTime time);
    LwReservedSlot reserved1;
    LwReservedSlot reserved2;
    LwReservedSlot reserved3;
    LwReservedSlot reserved4;
    LwReservedSlot reserved5;
    LwReservedSlot reserved6;
    LwReservedSlot reserved7;
    double (*pixelAspect)(LwItemId camera, LwTime time);
};
LW_RECORD_SLOT(LwCameraInfoFuncs, zoomFactor, 0);
LW_RECORD_SLOT(LwCameraInfoFuncs, pixelAspect, 8);

struct LwLightInfoFuncs {
    void (*ambient)(LwTime time, double color[3]);
    int (*type)(LwItemId light);
    LwReservedSlot reserved2;
    LwReservedSlot reserved3;
    // Cone radius and edge angle in radians.
    void (*coneAngles)(LwItemId light, LwTime time, double* radius, double* edge);
    LwReservedSlot reserved5;
    LwReservedSlot reserved6;
    LwReservedSlot reserved7;
    LwReservedSlot reserved8;
    LwReservedSlot reserved9;
    LwReservedSlot reserved10;
    LwReservedSlot reserved11;
    LwReservedSlot reserved12;
    void (*color)(LwItemId light, LwTime time, double color[3]);
    double (*intensity)(LwItemId light, LwTime time);
};
LW_RECORD_SLOT(LwLightInfoFuncs, ambient, 0);
LW_RECORD_SLOT(LwLightInfoFuncs, type, 1);
LW_RECORD_SLOT(LwLightInfoFuncs, coneAngles, 4);
LW_RECORD_SLOT(LwLightInfoFuncs, color, 13);
LW_RECORD_SLOT(LwLightInfoFuncs, intensity, 14);

// Bone rest parameters of LwBoneInfoFuncs::restParam.
constexpr int kLwBoneRestPosition = 1;
constexpr int kLwBoneRestRotation = 5; // radians
// Bone flag: limited range.
constexpr int kLwBoneLimitedRange = 0x02;

struct LwBoneInfoFuncs {
    int (*flags)(LwItemId bone);
    void (*restParam)(LwItemId bone, int parameter, double out[3]);
    double (*restLength)(LwItemId bone);
    void (*limits)(LwItemId bone, double* inner, double* outer);
    // Name of the bone's weight map, or null.
    const char* (*weightMap)(LwItemId bone);
    double (*strength)(LwItemId bone);
    int (*falloff)(LwItemId bone);
};
LW_RECORD_SLOT(LwBoneInfoFuncs, flags, 0);
LW_RECORD_SLOT(LwBoneInfoFuncs, restParam, 1);
LW_RECORD_SLOT(LwBoneInfoFuncs, restLength, 2);
LW_RECORD_SLOT(LwBoneInfoFuncs, limits, 3);
LW_RECORD_SLOT(LwBoneInfoFuncs, weightMap, 4);
LW_RECORD_SLOT(LwBoneInfoFuncs, strength, 5);
LW_RECORD_SLOT(LwBoneInfoFuncs, falloff, 6);
