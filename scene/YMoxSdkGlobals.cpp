#include "scene/YMoxSdkGlobals.h"

#include "kernel/YMemory.h"
#include "object/YClassId.h"

namespace {

int& UseCount()
{
    static int count = 0;
    return count;
}

} // namespace

bool InitializeSdkGlobals()
{
    if (UseCount() == 0) {
        YClassId::Initialize();
        CreateMemoryPoolList();
    }
    ++UseCount();
    return true;
}

void TerminateSdkGlobals()
{
    if (UseCount() == 0 || --UseCount() > 0)
        return;
    DestroyMemoryPoolList();
    YClassId::Terminate();
}

int GetSdkGlobalsUseCount() { return UseCount(); }
