// The native reader: read options, the Summary section, the content scan,
// scene information and thumbnails.
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxFileSchema.h"

#include "fileio/YStreamOptionsMox.h"

std::unique_ptr<YStreamOptions> YMoxReaderMox::GetReadOptions(bool scanContent)
{
    return GetReadOptions(nullptr, scanContent);
}

std::unique_ptr<YStreamOptionsMox> YMoxReaderMox::GetReadOptions(YMoxObjectStore* file, bool scanContent)
{
    (void)file;
    (void)scanContent;
    GetError().SetLastError(eUnidentifiedError, "The native reader is not built yet");
    return nullptr;
}

bool YMoxReaderMox::UpdateSummary(YStreamOptionsMox* options)
{
    (void)options;
    return false;
}

YMoxThumbnail* YMoxReaderMox::ReadThumbnail()
{
    return nullptr;
}

YMoxSceneInfo* YMoxReaderMox::ReadSceneInfo()
{
    return nullptr;
}

YMoxSceneInfo* YMoxReaderMox::ReadSceneInfoBody(const char* type)
{
    (void)type;
    return nullptr;
}
