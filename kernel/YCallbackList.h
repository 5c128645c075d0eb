// Lists of callbacks, fired in registration order and safe against
// re-entrant changes.
//
// A callback is a member function of a user object. User classes derive from
// YCallbackTarget (an empty base) and register their member functions through
// AsCallback, which turns a pointer to a member of the derived class into the
// list's one callback type. A callback is called as
//     (user->*callback)(sender, event)
// with a pointer-sized sender word chosen by the firer and the firer's event
// record (which may be null).
//
// Event records are built by the firer and begin with two common members, the
// event type and a handled byte; a callback that sets the handled byte stops
// a plain Fire. Firers derive their own records from YEventRecord.
//
// YCallbackList owns its entries and the event records queued with them (Add
// with event data; Drain and the destructor delete them). It is not copyable.
// A walk (Fire, FireMasked, Drain) may be re-entered from its callbacks: they
// may add or remove callbacks, clear the list, fire it again or destroy it.
// Entries added during a walk are not called by it; removed entries that were
// not called yet are skipped; a clear ends the walk after the running call;
// a destroyed list is never touched again by the walks that were running.
#pragma once

#include <cstdint>

#include "kernel/YListenerList.h"

// Base of every object whose member functions are registered as callbacks.
class YCallbackTarget {
protected:
    YCallbackTarget() = default;
    ~YCallbackTarget() = default;
};

// The common head of every event record.
struct YEventRecord {
    static constexpr int32_t kDefaultType = 512;

    explicit YEventRecord(int32_t type = kDefaultType) : eventType(type) {}
    // Records queued with a callback are deleted by the list through this base.
    virtual ~YEventRecord() = default;

    int32_t eventType;
    uint8_t handled = 0; // set by a callback to stop the walk of Fire
};

// The sender word handed to every callback (pointer-sized: firers pass
// pointers in it).
typedef intptr_t YCallbackSender;

// The one callback type of the lists.
typedef void (YCallbackTarget::*YCallback)(YCallbackSender sender, YEventRecord* event);

// A member function of a class derived from YCallbackTarget as a YCallback.
template <class T>
YCallback AsCallback(void (T::*function)(YCallbackSender, YEventRecord*))
{
    return static_cast<YCallback>(function);
}

class YCallbackList {
public:
    // The mask of every registration the library makes: all event classes.
    static constexpr uint32_t kAllEvents = 0x7fffffff;

    YCallbackList();
    // Deletes every entry (and queued event records); running walks of this
    // list return without touching it again.
    ~YCallbackList();
    YCallbackList(const YCallbackList&) = delete;
    YCallbackList& operator=(const YCallbackList&) = delete;

    // New newest entry with mask kAllEvents; the list owns the event data
    // (may be null). Returns 0.
    int Add(YCallbackTarget* user, YCallback callback, YEventRecord* eventData = nullptr);
    // New newest entry with the mask and no event data. Returns 0.
    int AddMasked(YCallbackTarget* user, YCallback callback, uint32_t mask);
    // Removes and deletes the newest entry of that user and callback: 0, or 1
    // when there is none.
    int Remove(YCallbackTarget* user, YCallback callback);
    // Deletes every entry. Returns 0.
    int Clear();
    // Calls the entries oldest first until a callback sets the record's
    // handled byte. Returns 0.
    int Fire(YCallbackSender sender, YEventRecord* event);
    // Calls, oldest first, the entries whose mask shares a bit with the mask;
    // the handled byte is not looked at. Returns 0.
    int FireMasked(YCallbackSender sender, YEventRecord* event, uint32_t mask);
    // Takes the entries off newest first, calling each with sender 0 and its
    // own event data, then deleting the data and the entry. Entries added
    // meanwhile wait for the next drain. Returns 0.
    int Drain();

    int GetCount() const { return mEntries.GetCount(); }

private:
    struct Entry {
        YCallbackTarget* user; // borrowed
        YCallback callback;
        YEventRecord* eventData; // owned
        uint32_t mask;
    };

    static void Delete(Entry& entry);

    YListenerList<Entry> mEntries; // oldest first
};
