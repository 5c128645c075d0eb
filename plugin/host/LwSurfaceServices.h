// The host's surface and texture services: an object's surfaces, their
// channel values and textures, and the texture layers.
#pragma once

#include <cstdint>

#include "plugin/host/LwHostTypes.h"

constexpr const char kLwSurfaceFuncsService[] = "Surface Functions 3";
constexpr const char kLwTextureFuncsService[] = "Texture Functions 3";

struct LwSurfaceFuncs {
    LwReservedSlot reserved0;
    LwReservedSlot reserved1;
    LwReservedSlot reserved2;
    LwReservedSlot reserved3;
    // The object's surfaces, a list ending with null.
    LwSurfaceId* (*byObject)(const char* objectFileName);
    const char* (*name)(LwSurfaceId surface);
    LwReservedSlot reserved6;
    LwReservedSlot reserved7;
    // The channel's value: three doubles for "BaseColor", one otherwise.
    const double* (*value)(LwSurfaceId surface, const char* channel);
    LwReservedSlot reserved9;
    LwTextureId (*texture)(LwSurfaceId surface, const char* channel);
};
LW_RECORD_SLOT(LwSurfaceFuncs, byObject, 4);
LW_RECORD_SLOT(LwSurfaceFuncs, name, 5);
LW_RECORD_SLOT(LwSurfaceFuncs, value, 8);
LW_RECORD_SLOT(LwSurfaceFuncs, texture, 10);

// Texture layer parameters of LwTextureFuncs::layerParam.
constexpr uint32_t kLwLayerProjection = 4; // integer 0 to 5
constexpr uint32_t kLwLayerImage = 9;
constexpr uint32_t kLwLayerUVMap = 10;

struct LwTextureFuncs {
    LwReservedSlot reserved0;
    LwReservedSlot reserved1;
    LwReservedSlot reserved2;
    LwReservedSlot reserved3;
    LwReservedSlot reserved4;
    LwReservedSlot reserved5;
    LwReservedSlot reserved6;
    LwReservedSlot reserved7;
    LwReservedSlot reserved8;
    LwReservedSlot reserved9;
    LwReservedSlot reserved10;
    LwReservedSlot reserved11;
    LwTextureLayerId (*firstLayer)(LwTextureId texture);
    LwReservedSlot reserved13;
    LwTextureLayerId (*nextLayer)(LwTextureId texture, LwTextureLayerId layer);
    LwReservedSlot reserved15;
    LwReservedSlot reserved16;
    LwReservedSlot reserved17;
    LwReservedSlot reserved18;
    LwReservedSlot reserved19;
    LwReservedSlot reserved20;
    int (*layerParam)(LwTextureLayerId layer, uint32_t tag, void* out);
};
LW_RECORD_SLOT(LwTextureFuncs, firstLayer, 12);
LW_RECORD_SLOT(LwTextureFuncs, nextLayer, 14);
LW_RECORD_SLOT(LwTextureFuncs, layerParam, 21);
