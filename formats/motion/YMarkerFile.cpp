/*
 * Matches interface ids and destroys the object on Release, with no reference counting.
 */
#include "formats/motion/YMarkerFile.h"

YMarkerFile::~YMarkerFile() = default;

YMarkerFile* YMarkerFile::QueryInterface(int id, void* /*unused*/)
{
    return id == 0 || id == kInterfaceId ? this : nullptr;
}

void YMarkerFile::Release()
{
    delete this;
}
