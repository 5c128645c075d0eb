// The image bridge: callbacks in an image-format registry of the request's
// manager that use the host's image services to turn host-readable images
// into temporary TIFF files for embedding, and extracted TIFF files back
// into their earlier format.
#pragma once

#include "plugin/host/LwHostTypes.h"

class YMoxObjectManager;

// Installs the callbacks in a new registry of the manager; nothing without
// a manager, a lookup, the image services or a registry.
void LwImageBridge(YMoxObjectManager* manager, LwGlobalFunc global);
// Whether embedding converts host images to TIFF (off at module load).
void LwSetEmbedMedia(bool convertToTiff);
