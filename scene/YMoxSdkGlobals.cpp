/*
 * Counts the users of the process-wide state under one mutex: the step from 0 to 1 builds the
 * state, and the step from 1 to 0 takes it down in reverse order.
 */
#include "scene/YMoxSdkGlobals.h"

#include <mutex>

#include "kernel/YMemory.h"
#include "object/YClassId.h"

namespace {

// Guards the use count: managers are made and destroyed on any thread.
std::mutex& GlobalsLock()
{
    static auto* lock = new std::mutex; // outlives static destructors
    return *lock;
}

int& UseCount()
{
    static int count = 0;
    return count;
}

} // namespace

bool InitializeSdkGlobals()
{
    std::lock_guard<std::mutex> held(GlobalsLock());
    if (UseCount() == 0) {
        YClassId::Initialize();
        CreateMemoryPoolList();
    }
    ++UseCount();
    return true;
}

void TerminateSdkGlobals()
{
    std::lock_guard<std::mutex> held(GlobalsLock());
    // The first test keeps a surplus call from driving the count below zero.
    if (UseCount() == 0 || --UseCount() > 0)
        return;
    DestroyMemoryPoolList();
    YClassId::Terminate();
}

int GetSdkGlobalsUseCount()
{
    std::lock_guard<std::mutex> held(GlobalsLock());
    return UseCount();
}
