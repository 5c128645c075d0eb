// Named event channels, channel listeners, posted events and deferred calls.
//
// Channels: a process-wide map from channel names (case-insensitive) to
// callback lists, which it owns. Anyone may fire a channel by name; listeners
// bind one callback to a channel by name, creating it on first use, and the
// last listener to leave removes it.
//
// Posted events and deferred calls wait in two process-wide queues until
// FlushPostedEvents delivers them; nothing flushes on its own.
//
// The process-wide objects (channel map, posted-event list, deferred-call
// list) are made on first use, at most once per process: after
// ReleaseEventGlobals (called at unload too) their getters answer null for
// good and every operation on them does nothing and answers false.
// Single-threaded.
#pragma once

#include <cstdint>

#include "kernel/YBlockArray.h"
#include "kernel/YCallbackList.h"
#include "kernel/YNameMap.h"
#include "kernel/YString.h"

// --- channels -----------------------------------------------------------------

// Adds a new empty channel under the name (an existing channel of that name
// is not looked for). False without a channel map or name.
[[nodiscard]] bool CreateEventChannel(const char* name);
// The channel map (name -> YCallbackList*, owned by the map's keeper), or
// null after ReleaseEventGlobals.
YNameMap* GetEventChannels();
// Fires the channel's list; false when there is no map or no such channel.
bool FireEventChannel(const char* name, YCallbackSender sender, YEventRecord* event);
// Removes the channel and destroys its list; false when absent.
[[nodiscard]] bool DeleteEventChannel(const char* name);
// Destroys every channel.
void ClearEventChannels();

// One callback bound to a channel by name. Not copyable; the destructor
// leaves the channel.
class YEventListener {
public:
    YEventListener() = default;
    ~YEventListener();
    YEventListener(const YEventListener&) = delete;
    YEventListener& operator=(const YEventListener&) = delete;

    // Adds the callback to the channel (created when missing) with every
    // event class. A listener that already listens leaves its old channel
    // first. False without a channel map, name, user or callback.
    [[nodiscard]] bool Listen(const char* channel, YCallbackTarget* user, YCallback callback);
    // Removes the callback from the channel; a channel left empty is
    // destroyed. False when not listening or the channel is gone; the
    // listener stops listening either way.
    bool Unlisten();

    bool IsListening() const { return mCallback != nullptr; }
    const YString& GetChannel() const { return mChannel; }

private:
    YString mChannel;
    YCallbackTarget* mUser = nullptr; // borrowed
    YCallback mCallback = nullptr;    // null while not listening
};

// --- posted events and deferred calls ------------------------------------------

// The record of a posted event: type 512 and the two words given to PostEvent.
struct YPostedEvent : YEventRecord {
    YPostedEvent(intptr_t a, intptr_t b) : word1(a), word2(b) {}
    intptr_t word1;
    intptr_t word2;
};

typedef void (*YDeferredFunction)(void* user);

struct YDeferredCall {
    void* user;
    YDeferredFunction function;
};

// The posted-event list, or null after ReleaseEventGlobals.
YCallbackList* GetPostedEventList();
// The deferred calls in the order they were posted, or null after
// ReleaseEventGlobals.
YTypedArray<YDeferredCall>* GetDeferredCallList();

// Queues user->callback(0, record) with a new YPostedEvent of the two words.
void PostEvent(YCallbackTarget* user, YCallback callback, intptr_t word1, intptr_t word2);
// Queues function(user).
void PostCall(YDeferredFunction function, void* user);
// Delivers the posted events, newest first (events posted meanwhile wait for
// the next flush), then runs the deferred calls from the last posted to the
// first, each taken off before it runs; calls posted meanwhile run in the
// same flush.
void FlushPostedEvents();
// Destroys the posted-event list, the channel map and the deferred-call list
// for good.
void ReleaseEventGlobals();
// Destroys them as ReleaseEventGlobals does, then lets the getters make them
// again (process-state reset for tests).
void ResetEventGlobals();
