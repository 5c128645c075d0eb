#include "formats/motion/YMoxWriterAsf.h"

#include "fileio/YStreamOptionsMotion.h"

YMoxWriterAsf::YMoxWriterAsf(YMoxObjectManager* manager)
    : YMoxWriter(manager)
{
}

YMoxWriterAsf::~YMoxWriterAsf() = default;

bool YMoxWriterAsf::Open(const char* fileName)
{
    mFileName = fileName ? fileName : "";
    mOpen = fileName != nullptr;
    return mOpen;
}

bool YMoxWriterAsf::Close()
{
    mOpen = false;
    return true;
}

bool YMoxWriterAsf::IsOpen() const
{
    return mOpen;
}

std::unique_ptr<YStreamOptions> YMoxWriterAsf::CreateOptions()
{
    return YStreamOptionsMotion::Create();
}

bool YMoxWriterAsf::Write(YMoxScene*, YStreamOptions*)
{
    GetError().SetLastErrorID(eUnidentifiedError);
    return false;
}
