// The option records of the three requests, filled by a panel or by the
// silent-run rules, and the export's content flags.
#pragma once

#include "kernel/YString.h"

constexpr int kLwExportModels = 0x01;
constexpr int kLwExportLights = 0x02;
constexpr int kLwExportCameras = 0x04;
constexpr int kLwExportAnimations = 0x08;
constexpr int kLwExportShapes = 0x10;
constexpr int kLwExportMaterials = 0x20;
constexpr int kLwExportEmbedTextures = 0x40;
// Second half of the condition that converts embedded images; set by no
// panel or silent run.
constexpr int kLwExportConvertImages = 0x80;
// Every content flag a panel offers: what a silent export writes.
constexpr int kLwExportEverything = 0x7F;

struct LwExportOptions {
    int flags = 0;
    YString fileName;
    YString takeName;
};

struct LwImportOptions {
    YString fileName;
    YString objectFolder;
    int takeIndex = 0; // into the file's take list
};

struct LwMergeOptions {
    YString fileName;
    int takeIndex = 0;
};

// A driver result counts as success when it is greater than 0.
inline bool LwSucceeded(int result)
{
    return result > 0;
}
