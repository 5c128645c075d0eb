#include "formats/motion/YMoxReaderAsf.h"

#include "fileio/YStreamOptionsMotion.h"

YMoxReaderAsf::YMoxReaderAsf(YMoxObjectManager* manager)
    : YMoxReader(manager)
{
}

YMoxReaderAsf::~YMoxReaderAsf() = default;

bool YMoxReaderAsf::Open(const char* fileName)
{
    mFileName = fileName ? fileName : "";
    mOpen = fileName != nullptr;
    return mOpen;
}

bool YMoxReaderAsf::Close()
{
    mOpen = false;
    return true;
}

bool YMoxReaderAsf::IsOpen() const
{
    return mOpen;
}

std::unique_ptr<YStreamOptions> YMoxReaderAsf::GetReadOptions(bool)
{
    return YStreamOptionsMotion::Create();
}

bool YMoxReaderAsf::Read(YMoxScene*, YStreamOptions*)
{
    GetError().SetLastErrorID(eUnidentifiedError);
    return false;
}
