#include "formats/motion/YMoxReaderAmc.h"

#include "fileio/YStreamOptionsMotion.h"

YMoxReaderAmc::YMoxReaderAmc(YMoxObjectManager* manager)
    : YMoxReader(manager)
{
}

YMoxReaderAmc::~YMoxReaderAmc() = default;

bool YMoxReaderAmc::Open(const char* fileName)
{
    mFileName = fileName ? fileName : "";
    mOpen = fileName != nullptr;
    return mOpen;
}

bool YMoxReaderAmc::Close()
{
    mOpen = false;
    return true;
}

bool YMoxReaderAmc::IsOpen() const
{
    return mOpen;
}

std::unique_ptr<YStreamOptions> YMoxReaderAmc::GetReadOptions(bool)
{
    return YStreamOptionsMotion::Create();
}

bool YMoxReaderAmc::Read(YMoxScene*, YStreamOptions*)
{
    GetError().SetLastErrorID(eUnidentifiedError);
    return false;
}
