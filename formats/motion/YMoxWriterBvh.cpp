#include "formats/motion/YMoxWriterBvh.h"

#include "fileio/YStreamOptionsMotion.h"

YMoxWriterBvh::YMoxWriterBvh(YMoxObjectManager* manager)
    : YMoxWriter(manager)
{
}

YMoxWriterBvh::~YMoxWriterBvh() = default;

bool YMoxWriterBvh::Open(const char* fileName)
{
    mFileName = fileName ? fileName : "";
    mOpen = fileName != nullptr;
    return mOpen;
}

bool YMoxWriterBvh::Close()
{
    mOpen = false;
    return true;
}

bool YMoxWriterBvh::IsOpen() const
{
    return mOpen;
}

std::unique_ptr<YStreamOptions> YMoxWriterBvh::CreateOptions()
{
    return YStreamOptionsMotion::Create();
}

bool YMoxWriterBvh::Write(YMoxScene*, YStreamOptions*)
{
    GetError().SetLastErrorID(eUnidentifiedError);
    return false;
}
