#include "formats/geometry/YMoxWriter3ds.h"

#include "fileio/YStreamOptionsMotion.h"

YMoxWriter3ds::YMoxWriter3ds(YMoxObjectManager* manager)
    : YMoxWriter(manager)
{
}

YMoxWriter3ds::~YMoxWriter3ds() = default;

bool YMoxWriter3ds::Open(const char* fileName)
{
    mFileName = fileName ? fileName : "";
    mOpen = fileName != nullptr;
    return mOpen;
}

bool YMoxWriter3ds::Close()
{
    mOpen = false;
    return true;
}

bool YMoxWriter3ds::IsOpen() const
{
    return mOpen;
}

std::unique_ptr<YStreamOptions> YMoxWriter3ds::CreateOptions()
{
    return YStreamOptionsMotion::Create();
}

bool YMoxWriter3ds::Write(YMoxScene*, YStreamOptions*)
{
    GetError().SetLastErrorID(eUnidentifiedError);
    return false;
}
