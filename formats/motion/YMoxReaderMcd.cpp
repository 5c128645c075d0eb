/*
 * Supplies the marker reader with an opened YMcdFile and this format's option defaults; the rest
 * of the reading is the base class's work.
 */
#include "formats/motion/YMoxReaderMcd.h"

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YMcdFile.h"
#include "kernel/YAllocationGuard.h"

YMoxReaderMcd::YMoxReaderMcd(YMoxObjectManager* manager, int flag)
    : YMoxMarkerReader(manager, flag ? kMcdDescription : kAoaDescription, flag ? kMcdPrefix : kAoaPrefix)
{
}

YMarkerFilePtr YMoxReaderMcd::OpenMarkerFile(const char* path)
{
    YMarkerFilePtr file(YNewOrNull<YMcdFile>());
    // A failed allocation and a failed open both come back as null, and the owning pointer
    // releases an unopened file.
    if (!file || file->Open(path, "r") != 0)
        return nullptr;
    return file;
}

void YMoxReaderMcd::InitReadOptions(YStreamOptionsMotion& options)
{
    options.SetOption(YStreamOptionsMotion::eImportAsOpticalSegments, 1);
    options.SetOption(YStreamOptionsMotion::eImportExactZeroAsOccluded, 1);
    options.SetOption(YStreamOptionsMotion::eImportSetOccludedToLastValidPosition, 1);
}
