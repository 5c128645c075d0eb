/*
 * Keeps one lazily made service object and passes its event to the subscribed callbacks.
 * Subscribing and unsubscribing go through Get and an interface query, so they can create the
 * service; firing tests the pointer directly and never does. The pointer and the availability flag
 * together decide whether Get may build an object.
 */
#include "kernel/YEventService.h"

#include <new>

#include "kernel/YResult.h"

namespace {

YEventService* gService = nullptr;
bool gServiceAvailable = true; // cleared when the service is made

struct ServiceRelease {
    ~ServiceRelease() { YEventService::Destroy(); }
} gRelease;

YEventListenerInterface* ListenerInterface()
{
    return static_cast<YEventListenerInterface*>(
        QueryInterfaceIfAny(YEventService::Get(), YEventService::kListenerInterface, 0));
}

} // namespace

YEventService::~YEventService()
{
    // Release may be called on an interface pointer without Destroy; clearing the pointer here
    // keeps Get and Fire off the deleted object.
    if (gService == this)
        gService = nullptr;
}

YEventServiceInterface* YEventService::Get()
{
    if (!gService && gServiceAvailable) {
        // Cleared before the allocation, so a failed one is not retried: Get then answers null
        // until Reset.
        gServiceAvailable = false;
        gService = new (std::nothrow) YEventService;
    }
    return gService;
}

void YEventService::Fire(void* object, int32_t value)
{
    if (gService)
        gService->FireEvent(object, value);
}

void YEventService::Subscribe(YCallbackTarget* user, YCallback callback)
{
    if (YEventListenerInterface* listeners = ListenerInterface())
        listeners->AddListener(kEventId, user, callback, YCallbackList::kAllEvents);
}

void YEventService::Unsubscribe(YCallbackTarget* user, YCallback callback)
{
    if (YEventListenerInterface* listeners = ListenerInterface())
        listeners->RemoveListener(kEventId, user, callback);
}

void YEventService::Destroy()
{
    gServiceAvailable = false;
    if (gService)
        gService->Release();
    gService = nullptr;
}

void YEventService::Reset()
{
    Destroy();
    // Must come after Destroy, which clears the flag.
    gServiceAvailable = true;
}

void* YEventService::QueryInterface(int id, intptr_t)
{
    switch (id) {
    case kPrimaryInterface:
    case kPrimaryInterfaceAlt:
        // The two bases are separate subobjects, so the void pointer must be cast back to exactly
        // the interface type chosen here.
        return static_cast<YEventServiceInterface*>(this);
    case kListenerInterface:
        return static_cast<YEventListenerInterface*>(this);
    default:
        return nullptr;
    }
}

void YEventService::Release()
{
    delete this;
}

int YEventService::AddListener(int eventId, YCallbackTarget* user, YCallback callback, uint32_t)
{
    if (eventId != kEventId || !user || !callback)
        return kNotDone;
    mListeners.Add(user, callback);
    return kDone;
}

int YEventService::RemoveListener(int eventId, YCallbackTarget* user, YCallback callback)
{
    if (eventId != kEventId)
        return kNotDone;
    mListeners.Remove(user, callback);
    // Tells only that the id matched, not that a registration was found.
    return kDone;
}

void YEventService::FireEvent(void* object, int32_t value)
{
    YServiceEvent event;
    event.object = object;
    event.value = value;
    mListeners.Fire(reinterpret_cast<YCallbackSender>(static_cast<YEventListenerInterface*>(this)),
                    &event);
}
