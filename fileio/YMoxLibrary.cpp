#include "fileio/YMoxLibrary.h"

#include <atomic>
#include <mutex>

#include "character/YCharacterLayer.h"
#include "fileio/YFileIoLayer.h"
#include "geometry/YGeometryLayer.h"
#include "kernel/YProcessState.h"
#include "scene/YMoxSceneLayer.h"

namespace {

// Held while registering or taking back, so that concurrent first calls
// wait for one registration; the flag lets later calls pass without it.
std::mutex gRegistrationLock;
std::atomic<bool> gInitialized{false};

} // namespace

void YMoxInitialize()
{
    if (gInitialized.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(gRegistrationLock);
    if (gInitialized.load(std::memory_order_relaxed))
        return;
    RegisterSceneLayer();
    RegisterGeometryLayer();
    RegisterCharacterLayer();
    RegisterFileIoLayer();
    gInitialized.store(true, std::memory_order_release);
}

bool YMoxIsInitialized() { return gInitialized.load(std::memory_order_acquire); }

void YMoxResetForTests()
{
    std::lock_guard<std::mutex> lock(gRegistrationLock);
    UnregisterFileIoLayer();
    UnregisterCharacterLayer();
    UnregisterGeometryLayer();
    UnregisterSceneLayer();
    gInitialized.store(false, std::memory_order_release);
}

namespace {

// The library's one load-time registration, and its reset.
[[maybe_unused]] const bool kInitializedAtLoad =
    (YMoxInitialize(), RegisterProcessStateReset("library registrations", &YMoxResetForTests));

} // namespace
