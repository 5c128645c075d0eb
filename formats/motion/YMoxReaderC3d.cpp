/*
 * Fits the C3D file class into the marker reader, supplying the opened file and the default
 * options while the base class keeps the rest of the import.
 */
#include "formats/motion/YMoxReaderC3d.h"

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YC3dFile.h"
#include "kernel/YAllocationGuard.h"

YMoxReaderC3d::YMoxReaderC3d(YMoxObjectManager* manager) : YMoxMarkerReader(manager, kDescription, kPrefix) {}

YMarkerFilePtr YMoxReaderC3d::OpenMarkerFile(const char* path)
{
    YMarkerFilePtr file(YNewOrNull<YC3dFile>());
    // Open answers 0 on success. A file that fails to open is released on return, so the caller
    // gets an open file or null.
    if (!file || file->Open(path, "rb") != 0)
        return nullptr;
    return file;
}

void YMoxReaderC3d::InitReadOptions(YStreamOptionsMotion& options)
{
    options.SetOption(YStreamOptionsMotion::eUnusedSegments, 1);
    options.SetOption(YStreamOptionsMotion::eImportAsOpticalSegments, 1);
    options.SetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition, 1);
    options.SetOption(YStreamOptionsMotion::eImportActorPrefix, 1);
    // The header has just been read: the file knows its parameters.
    if (auto* c3d = dynamic_cast<YC3dFile*>(GetMarkerFile()))
        c3d->ReadTimeCodes(options);
}
