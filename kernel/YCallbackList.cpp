#include "kernel/YCallbackList.h"

#include <new>

YCallbackList::YCallbackList() : mEntries(16) {}

YCallbackList::~YCallbackList()
{
    for (Walk* walk = mWalks; walk; walk = walk->outer)
        walk->list = nullptr;
    for (Entry* entry : mEntries)
        Delete(entry);
}

void YCallbackList::Delete(Entry* entry)
{
    delete entry->eventData;
    delete entry;
}

int YCallbackList::Insert(Entry* entry)
{
    if (mEntries.InsertAt(0, entry) < 0) {
        Delete(entry);
        return 0;
    }
    // The new entry sits below every running walk's range, which moves up.
    for (Walk* walk = mWalks; walk; walk = walk->outer) {
        ++walk->current;
        ++walk->lower;
    }
    return 0;
}

int YCallbackList::Add(YCallbackTarget* user, YCallback callback, YEventRecord* eventData)
{
    Entry* entry = new (std::nothrow) Entry{user, callback, eventData, kAllEvents};
    if (!entry) {
        delete eventData;
        return 0;
    }
    return Insert(entry);
}

int YCallbackList::AddMasked(YCallbackTarget* user, YCallback callback, uint32_t mask)
{
    Entry* entry = new (std::nothrow) Entry{user, callback, nullptr, mask};
    return entry ? Insert(entry) : 0;
}

YCallbackList::Entry* YCallbackList::Detach(int index)
{
    Entry* entry = mEntries.RemoveAt(index);
    // Removing the entry being called (index == current) leaves current
    // alone: the walk's own step moves on to the next one.
    for (Walk* walk = mWalks; walk; walk = walk->outer) {
        if (index < walk->current)
            --walk->current;
        if (index < walk->lower)
            --walk->lower;
    }
    return entry;
}

int YCallbackList::Remove(YCallbackTarget* user, YCallback callback)
{
    for (int i = 0; i < mEntries.GetCount(); ++i) {
        const Entry* entry = mEntries[i];
        if (entry->user == user && entry->callback == callback) {
            Delete(Detach(i));
            return 0;
        }
    }
    return 1;
}

int YCallbackList::Clear()
{
    for (Walk* walk = mWalks; walk; walk = walk->outer) {
        walk->current = 0;
        walk->lower = 0;
    }
    // Detach first: a record's destructor could reach this list again.
    YTypedArray<Entry*> entries(16);
    for (Entry* entry : mEntries)
        entries.Add(entry);
    mEntries.Clear();
    for (Entry* entry : entries)
        Delete(entry);
    return 0;
}

void YCallbackList::Push(Walk& walk)
{
    walk.outer = mWalks;
    walk.list = this;
    walk.current = mEntries.GetCount() - 1;
    walk.lower = 0;
    mWalks = &walk;
}

void YCallbackList::Pop(Walk& walk)
{
    mWalks = walk.outer;
}

void YCallbackList::WalkEntries(WalkKind kind, YCallbackSender sender, YEventRecord* event, uint32_t mask)
{
    Walk walk;
    Push(walk);
    while (walk.current >= walk.lower) {
        // Copy what the call needs: the callback may delete the entry.
        const Entry* entry = mEntries[walk.current];
        YCallbackTarget* user = entry->user;
        const YCallback callback = entry->callback;
        const bool wanted = kind == WalkKind::kFire || (entry->mask & mask) != 0;
        if (wanted) {
            (user->*callback)(sender, event);
            if (!walk.list)
                return; // the list was destroyed by the callback
            if (kind == WalkKind::kFire && event && event->handled)
                break;
        }
        --walk.current;
    }
    Pop(walk);
}

int YCallbackList::Fire(YCallbackSender sender, YEventRecord* event)
{
    WalkEntries(WalkKind::kFire, sender, event, 0);
    return 0;
}

int YCallbackList::FireMasked(YCallbackSender sender, YEventRecord* event, uint32_t mask)
{
    WalkEntries(WalkKind::kMasked, sender, event, mask);
    return 0;
}

int YCallbackList::Drain()
{
    Walk walk;
    Push(walk);
    // The entries present at the start occupy [lower, current]; the newest
    // of them sits at lower.
    while (walk.current >= walk.lower && walk.lower < mEntries.GetCount()) {
        const int index = walk.lower;
        const bool last = index == walk.current;
        Entry* entry = Detach(index);
        if (last)
            --walk.current;
        (entry->user->*entry->callback)(0, entry->eventData);
        Delete(entry);
        if (!walk.list)
            return 0;
    }
    Pop(walk);
    return 0;
}
