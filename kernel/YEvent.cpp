/*
 * Runs named event channels and two queues, posted events and deferred calls, all held in
 * process-wide objects made on first use. Firing looks the name up in the map and walks that
 * channel's callback list; a YEventListener registers its callback in such a list, creating the
 * channel when needed. FlushPostedEvents drains the posted events first, then the deferred calls.
 * After ReleaseEventGlobals the getters answer null until ResetEventGlobals.
 */
#include "kernel/YEvent.h"

#include <new>

namespace {

// Each object is made at most once: its flag is cleared when it is made,
// so that after the release its getter keeps answering null.
YNameMap* gChannels = nullptr;
bool gChannelsAvailable = true;
YCallbackList* gPostedEvents = nullptr;
bool gPostedEventsAvailable = true;
YTypedArray<YDeferredCall>* gDeferredCalls = nullptr;
bool gDeferredCallsAvailable = true;

template <class T, class... Args>
T* MakeOnce(T*& object, bool& available, Args... args)
{
    if (!object && available) {
        // Cleared before the allocation, so one that fails is not tried again.
        available = false;
        object = new (std::nothrow) T(args...);
    }
    return object;
}

YCallbackList* FindChannel(const char* name, int* index = nullptr)
{
    YNameMap* channels = GetEventChannels();
    if (!channels || !name)
        return nullptr;
    return static_cast<YCallbackList*>(channels->Find(name, index));
}

// Removes the channel at a sorted index and destroys its list.
void DestroyChannel(int index)
{
    YCallbackList* list = static_cast<YCallbackList*>(gChannels->GetFromIndex(index));
    gChannels->RemoveAt(index);
    delete list;
}

// Releases the process-wide objects when the library unloads.
struct EventGlobalsRelease {
    ~EventGlobalsRelease() { ReleaseEventGlobals(); }
} gRelease;

} // namespace

// --- channels -------------------------------------------------------------------

YNameMap* GetEventChannels()
{
    return MakeOnce(gChannels, gChannelsAvailable, 20, false);
}

bool CreateEventChannel(const char* name)
{
    YNameMap* channels = GetEventChannels();
    if (!channels || !name)
        return false;
    YCallbackList* list = new (std::nothrow) YCallbackList;
    if (!list)
        return false;
    const int before = channels->GetCount();
    // An unchanged count means the map did not take the list, which is then still ours to delete.
    if (channels->Add(name, list) == before) {
        delete list;
        return false;
    }
    return true;
}

bool FireEventChannel(const char* name, YCallbackSender sender, YEventRecord* event)
{
    YCallbackList* list = FindChannel(name);
    if (!list)
        return false;
    // A callback may delete this channel, so the list is not touched after Fire.
    list->Fire(sender, event);
    return true;
}

bool DeleteEventChannel(const char* name)
{
    int index = -1;
    if (!FindChannel(name, &index))
        return false;
    DestroyChannel(index);
    return true;
}

void ClearEventChannels()
{
    // Tests the pointer itself, since the getter would make a map only to clear it.
    if (!gChannels)
        return;
    // Take the lists out of the map first: a callback running in one of them
    // may look the map up while it is destroyed.
    YTypedArray<YCallbackList*> lists(16);
    for (int i = 0; i < gChannels->GetCount(); ++i)
        lists.Add(static_cast<YCallbackList*>(gChannels->GetFromIndex(i)));
    gChannels->Clear();
    for (YCallbackList* list : lists)
        delete list;
}

YEventListener::~YEventListener()
{
    Unlisten();
}

bool YEventListener::Listen(const char* channel, YCallbackTarget* user, YCallback callback)
{
    // Tested before Unlisten, so a call refused here keeps the earlier registration.
    if (!GetEventChannels() || !channel || !user || !callback)
        return false;
    // Must precede the lookup: removing the last entry destroys its channel, so a list found
    // earlier could be dangling.
    Unlisten();
    YCallbackList* list = FindChannel(channel);
    if (!list) {
        if (!CreateEventChannel(channel))
            return false;
        list = FindChannel(channel);
    }
    mChannel = channel;
    mUser = user;
    mCallback = callback;
    list->Add(user, callback);
    return true;
}

bool YEventListener::Unlisten()
{
    if (!mCallback)
        return false;
    const YCallback callback = mCallback;
    // A null mCallback marks the listener as unregistered, so a second Unlisten, such as the
    // destructor's, returns false.
    mCallback = nullptr;
    int index = -1;
    YCallbackList* list = FindChannel(mChannel, &index);
    if (!list)
        return false;
    list->Remove(mUser, callback);
    // The channel goes with its last entry, even one made by CreateEventChannel.
    if (list->GetCount() == 0)
        DestroyChannel(index);
    return true;
}

// --- posted events and deferred calls ------------------------------------------

YCallbackList* GetPostedEventList()
{
    return MakeOnce(gPostedEvents, gPostedEventsAvailable);
}

YTypedArray<YDeferredCall>* GetDeferredCallList()
{
    return MakeOnce(gDeferredCalls, gDeferredCallsAvailable, 16);
}

void PostEvent(YCallbackTarget* user, YCallback callback, intptr_t word1, intptr_t word2)
{
    YCallbackList* list = GetPostedEventList();
    if (!list || !user || !callback)
        return;
    YPostedEvent* event = new (std::nothrow) YPostedEvent(word1, word2);
    if (event)
        list->Add(user, callback, event);
}

void PostCall(YDeferredFunction function, void* user)
{
    YTypedArray<YDeferredCall>* calls = GetDeferredCallList();
    if (calls && function)
        calls->Add(YDeferredCall{user, function});
}

void FlushPostedEvents()
{
    if (YCallbackList* list = GetPostedEventList())
        list->Drain();
    // Looked up afresh each round: a call may release the globals.
    while (gDeferredCalls && gDeferredCalls->GetCount() > 0) {
        // Copied and taken off before it runs, so the call may post more or release the list. The
        // newest goes first and new calls join this same flush: with A then B posted, and B
        // posting C, the order is B, C, A.
        const YDeferredCall call = gDeferredCalls->RemoveLast();
        call.function(call.user);
    }
}

void ReleaseEventGlobals()
{
    YCallbackList* posted = gPostedEvents;
    // Pointer and flag change before the delete, so code reached from a record's destructor gets
    // null from the getter.
    gPostedEvents = nullptr;
    gPostedEventsAvailable = false;
    delete posted;

    // Needs gChannels still set, as it reaches the lists through it.
    ClearEventChannels();
    YNameMap* channels = gChannels;
    gChannels = nullptr;
    gChannelsAvailable = false;
    delete channels;

    YTypedArray<YDeferredCall>* calls = gDeferredCalls;
    gDeferredCalls = nullptr;
    gDeferredCallsAvailable = false;
    delete calls;
}

void ResetEventGlobals()
{
    ReleaseEventGlobals();
    gChannelsAvailable = true;
    gPostedEventsAvailable = true;
    gDeferredCallsAvailable = true;
}
