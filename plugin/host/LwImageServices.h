// The host's image services: the loaded images with their pixels, and the
// image savers.
#pragma once

#include "plugin/host/LwHostTypes.h"

// LwFetchService casts the host's untyped result to whatever record type the caller names, so the
// compiler cannot catch a service name paired with the wrong record.
constexpr const char kLwImageListService[] = "LW Image List 4";
constexpr const char kLwImageUtilityService[] = "Image Utility";

struct LwImageListFuncs {
    LwImageId (*first)(void);
    LwImageId (*next)(LwImageId image);
    LwImageId (*load)(const char* fileName);
    LwReservedSlot reserved3;
    const char* (*fileName)(LwImageId image, int frame);
    int (*isColor)(LwImageId image);
    LwReservedSlot reserved6;
    void (*size)(LwImageId image, int* width, int* height);
    float (*luma)(LwImageId image, int x, int y);
    // The array parameter is really a pointer, so its size is not checked: the caller must supply
    // room for three floats.
    void (*rgb)(LwImageId image, int x, int y, float out[3]);
    LwReservedSlot reserved10;
    LwReservedSlot reserved11;
    void (*unload)(LwImageId image);
    LwReservedSlot reserved13;
    LwReservedSlot reserved14;
    int (*hasAlpha)(LwImageId image);
    float (*alpha)(LwImageId image, int x, int y);
    LwReservedSlot reserved17;
    // Yields the handle type that LwImageUtilityFuncs::save takes, which is how an image from this
    // record can reach a saver.
    LwPixelAccessId (*pixelAccess)(LwImageId image, int a, int b);
};
LW_RECORD_SLOT(LwImageListFuncs, first, 0);
LW_RECORD_SLOT(LwImageListFuncs, next, 1);
LW_RECORD_SLOT(LwImageListFuncs, load, 2);
LW_RECORD_SLOT(LwImageListFuncs, fileName, 4);
LW_RECORD_SLOT(LwImageListFuncs, isColor, 5);
LW_RECORD_SLOT(LwImageListFuncs, size, 7);
LW_RECORD_SLOT(LwImageListFuncs, luma, 8);
LW_RECORD_SLOT(LwImageListFuncs, rgb, 9);
LW_RECORD_SLOT(LwImageListFuncs, unload, 12);
LW_RECORD_SLOT(LwImageListFuncs, hasAlpha, 15);
LW_RECORD_SLOT(LwImageListFuncs, alpha, 16);
// With 8-byte pointers position 18 is byte offset 144, with 4-byte pointers 72; removing one
// reserved member above would give 136 or 68 and stop the build.
LW_RECORD_SLOT(LwImageListFuncs, pixelAccess, 18);

struct LwImageUtilityFuncs {
    LwReservedSlot reserved0;
    LwReservedSlot reserved1;
    // 0 when the file was written.
    int (*save)(LwPixelAccessId pixels, int saver, const char* fileName);
    LwReservedSlot reserved3;
    LwReservedSlot reserved4;
    LwReservedSlot reserved5;
    LwReservedSlot reserved6;
    // The four reserved members before this one fill positions 3 to 6, which puts it at 7.
    int (*saverCount)(void);
    // Saver name holding "(." and its extension.
    const char* (*saverName)(int saver);
};
LW_RECORD_SLOT(LwImageUtilityFuncs, save, 2);
LW_RECORD_SLOT(LwImageUtilityFuncs, saverCount, 7);
LW_RECORD_SLOT(LwImageUtilityFuncs, saverName, 8);
