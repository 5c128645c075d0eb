#include "formats/motion/YMoxReaderHtr.h"

#include "fileio/YStreamOptionsMotion.h"

YMoxReaderHtr::YMoxReaderHtr(YMoxObjectManager* manager)
    : YMoxReader(manager)
{
}

YMoxReaderHtr::~YMoxReaderHtr() = default;

bool YMoxReaderHtr::Open(const char* fileName)
{
    mFileName = fileName ? fileName : "";
    mOpen = fileName != nullptr;
    return mOpen;
}

bool YMoxReaderHtr::Close()
{
    mOpen = false;
    return true;
}

bool YMoxReaderHtr::IsOpen() const
{
    return mOpen;
}

std::unique_ptr<YStreamOptions> YMoxReaderHtr::GetReadOptions(bool)
{
    return YStreamOptionsMotion::Create();
}

bool YMoxReaderHtr::Read(YMoxScene*, YStreamOptions*)
{
    GetError().SetLastErrorID(eUnidentifiedError);
    return false;
}
