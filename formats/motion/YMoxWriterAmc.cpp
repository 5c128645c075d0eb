#include "formats/motion/YMoxWriterAmc.h"

#include "fileio/YStreamOptionsMotion.h"

YMoxWriterAmc::YMoxWriterAmc(YMoxObjectManager* manager)
    : YMoxWriter(manager)
{
}

YMoxWriterAmc::~YMoxWriterAmc() = default;

bool YMoxWriterAmc::Open(const char* fileName)
{
    mFileName = fileName ? fileName : "";
    mOpen = fileName != nullptr;
    return mOpen;
}

bool YMoxWriterAmc::Close()
{
    mOpen = false;
    return true;
}

bool YMoxWriterAmc::IsOpen() const
{
    return mOpen;
}

std::unique_ptr<YStreamOptions> YMoxWriterAmc::CreateOptions()
{
    return YStreamOptionsMotion::Create();
}

bool YMoxWriterAmc::Write(YMoxScene*, YStreamOptions*)
{
    GetError().SetLastErrorID(eUnidentifiedError);
    return false;
}
