#include "formats/motion/YMoxReaderBvh.h"

#include "fileio/YStreamOptionsMotion.h"

YMoxReaderBvh::YMoxReaderBvh(YMoxObjectManager* manager)
    : YMoxReader(manager)
{
}

YMoxReaderBvh::~YMoxReaderBvh() = default;

bool YMoxReaderBvh::Open(const char* fileName)
{
    mFileName = fileName ? fileName : "";
    mOpen = fileName != nullptr;
    return mOpen;
}

bool YMoxReaderBvh::Close()
{
    mOpen = false;
    return true;
}

bool YMoxReaderBvh::IsOpen() const
{
    return mOpen;
}

std::unique_ptr<YStreamOptions> YMoxReaderBvh::GetReadOptions(bool)
{
    return YStreamOptionsMotion::Create();
}

bool YMoxReaderBvh::Read(YMoxScene*, YStreamOptions*)
{
    GetError().SetLastErrorID(eUnidentifiedError);
    return false;
}
