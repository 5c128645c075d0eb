#include "formats/geometry/YMoxReader3ds.h"

#include "fileio/YStreamOptionsMotion.h"

YMoxReader3ds::YMoxReader3ds(YMoxObjectManager* manager)
    : YMoxReader(manager)
{
}

YMoxReader3ds::~YMoxReader3ds() = default;

bool YMoxReader3ds::Open(const char* fileName)
{
    mFileName = fileName ? fileName : "";
    mOpen = fileName != nullptr;
    return mOpen;
}

bool YMoxReader3ds::Close()
{
    mOpen = false;
    return true;
}

bool YMoxReader3ds::IsOpen() const
{
    return mOpen;
}

std::unique_ptr<YStreamOptions> YMoxReader3ds::GetReadOptions(bool)
{
    return YStreamOptionsMotion::Create();
}

bool YMoxReader3ds::Read(YMoxScene*, YStreamOptions*)
{
    GetError().SetLastErrorID(eUnidentifiedError);
    return false;
}
