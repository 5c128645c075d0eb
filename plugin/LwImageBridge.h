// The image bridge: callbacks in an image-format registry of the request's
// manager that use the host's image services to turn host-readable images
// into pictures the native writer embeds as TIFF, and extracted TIFF files
// back into their earlier format.
//
// The bridge's state is module-wide: the table of the host's saver
// extensions (each with the host's own saver index), the host's image
// services of the last installation, the convert-to-TIFF flag and the
// temporary TIFF files made since the last clean-up. One request at a time
// uses it, as the host runs one.
#pragma once

#include "kernel/YString.h"
#include "plugin/host/LwHostTypes.h"

class YImage;
class YMoxObjectManager;

// The most saver extensions the table holds; later ones are left out.
constexpr int kLwMaxImageExtensions = 256;

// Installs the callbacks in a new registry of the manager, after reading the
// host's saver extensions afresh; nothing without a manager, a lookup, the
// image services or a registry.
void LwImageBridge(YMoxObjectManager* manager, LwGlobalFunc global);
// Whether embedding converts host images to TIFF (off at module load).
void LwSetEmbedMedia(bool convertToTiff);
// Removes the temporary TIFF files made since the last call. The export
// calls it when it ends, after its file was written.
void LwImageBridgeCleanup();

// The saver-extension table: its size, and entry i's lower-case extension
// and host saver index (null and -1 out of range).
int LwImageExtensionCount();
const char* LwImageExtension(int index);
int LwImageSaverIndex(int index);

// The registry's functions. Mode 0 (before a file is embedded): with the
// convert-to-TIFF flag on, a host-readable file's picture is put into the
// image (flag 0: carried as TIFF) and 0 is answered; otherwise the image
// keeps flag 1 (the file keeps its own format) and 1 is answered. Mode 1
// (after an embedded TIFF was extracted and read into the image): a picture
// carried as TIFF is written to the path as TIFF and, when its original
// name has another extension a host saver writes, saved by that saver
// under its original name next to the path (the TIFF is then removed).
// 0 when the file was handled.
int LwTiffImageCallback(int mode, const YString& path, YImage& image);
int LwHostImageCallback(int mode, const YString& path, YImage& image);

// Fills the image with the pixels of the host image of that file (loaded
// for the purpose when the host has not loaded it yet): 3 bytes per pixel,
// 4 with alpha. The picture is also written to a new temporary TIFF file
// "texfile*.tif", whose name comes back in tiffName and which
// LwImageBridgeCleanup removes. 0 on success; 1, with image flag 1, when the
// host cannot load the file or the picture cannot be had.
int LwSaveHostImageAsTiff(YImage& image, const YString& fileName, YString& tiffName);
