#include "scene/YMoxSdkGlobals.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "kernel/YMemory.h"
#include "object/YClassId.h"
#include "scene/YMoxSceneClasses.h"

namespace {

// Guards the use count and the hooks: managers are made and destroyed on any
// thread. Recursive, because a start-up hook may add another one.
std::recursive_mutex& GlobalsLock()
{
    static auto* lock = new std::recursive_mutex; // outlives static destructors
    return *lock;
}

int& UseCount()
{
    static int count = 0;
    return count;
}

// Filled while the library loads, by one registrar per layer.
std::vector<YSdkStartupHook>& StartupHooks()
{
    static std::vector<YSdkStartupHook> hooks;
    return hooks;
}

} // namespace

bool InitializeSdkGlobals()
{
    std::lock_guard<std::recursive_mutex> held(GlobalsLock());
    if (UseCount() == 0) {
        YClassId::Initialize();
        CreateMemoryPoolList();
        RegisterSceneClassRecords();
        // Indexed: a hook may add another one.
        for (size_t i = 0; i < StartupHooks().size(); ++i)
            StartupHooks()[i]();
    }
    ++UseCount();
    return true;
}

void TerminateSdkGlobals()
{
    std::lock_guard<std::recursive_mutex> held(GlobalsLock());
    if (UseCount() == 0 || --UseCount() > 0)
        return;
    DestroyMemoryPoolList();
    YClassId::Terminate();
}

int GetSdkGlobalsUseCount()
{
    std::lock_guard<std::recursive_mutex> held(GlobalsLock());
    return UseCount();
}

bool AddSdkStartupHook(YSdkStartupHook hook)
{
    if (!hook)
        return false;
    std::lock_guard<std::recursive_mutex> held(GlobalsLock());
    std::vector<YSdkStartupHook>& hooks = StartupHooks();
    if (std::find(hooks.begin(), hooks.end(), hook) != hooks.end())
        return true;
    hooks.push_back(hook);
    if (UseCount() > 0)
        hook();
    return true;
}
