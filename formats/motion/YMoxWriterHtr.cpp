#include "formats/motion/YMoxWriterHtr.h"

#include "fileio/YStreamOptionsMotion.h"

YMoxWriterHtr::YMoxWriterHtr(YMoxObjectManager* manager)
    : YMoxWriter(manager)
{
}

YMoxWriterHtr::~YMoxWriterHtr() = default;

bool YMoxWriterHtr::Open(const char* fileName)
{
    mFileName = fileName ? fileName : "";
    mOpen = fileName != nullptr;
    return mOpen;
}

bool YMoxWriterHtr::Close()
{
    mOpen = false;
    return true;
}

bool YMoxWriterHtr::IsOpen() const
{
    return mOpen;
}

std::unique_ptr<YStreamOptions> YMoxWriterHtr::CreateOptions()
{
    return YStreamOptionsMotion::Create();
}

bool YMoxWriterHtr::Write(YMoxScene*, YStreamOptions*)
{
    GetError().SetLastErrorID(eUnidentifiedError);
    return false;
}
