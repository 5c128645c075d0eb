#include "kernel/YCallbackList.h"

#include <vector>

#include "kernel/YResult.h"

YCallbackList::YCallbackList() = default;

YCallbackList::~YCallbackList()
{
    // The walks still running end when mEntries goes, right after this.
    for (Entry& entry : mEntries.TakeAll())
        Delete(entry);
}

void YCallbackList::Delete(Entry& entry)
{
    delete entry.eventData;
    entry.eventData = nullptr;
}

int YCallbackList::Add(YCallbackTarget* user, YCallback callback, YEventRecord* eventData)
{
    mEntries.Add(Entry{user, callback, eventData, kAllEvents});
    return kDone;
}

int YCallbackList::AddMasked(YCallbackTarget* user, YCallback callback, uint32_t mask)
{
    mEntries.Add(Entry{user, callback, nullptr, mask});
    return kDone;
}

int YCallbackList::Remove(YCallbackTarget* user, YCallback callback)
{
    const int index =
        mEntries.FindNewest([&](const Entry& entry) { return entry.user == user && entry.callback == callback; });
    if (index < 0)
        return kNotDone;
    Entry entry = mEntries.RemoveAt(index);
    Delete(entry);
    return kDone;
}

int YCallbackList::Clear()
{
    // Taken out first: a record's destructor could reach this list again.
    for (Entry& entry : mEntries.TakeAll())
        Delete(entry);
    return kDone;
}

int YCallbackList::Fire(YCallbackSender sender, YEventRecord* event)
{
    // The answer only tells whether the list survived; nothing of it is
    // touched after the walk either way. The handled byte is read only while
    // the list lives: a record may go with the list's owner.
    (void)mEntries.WalkWhile(
        YWalkOrder::kOldestFirst,
        [&](const Entry& entry) { (entry.user->*entry.callback)(sender, event); },
        [&] { return !(event && event->handled); });
    return kDone;
}

int YCallbackList::FireMasked(YCallbackSender sender, YEventRecord* event, uint32_t mask)
{
    // As in Fire, nothing is touched after the walk.
    (void)mEntries.Walk(YWalkOrder::kOldestFirst, [&](const Entry& entry) {
        if ((entry.mask & mask) != 0)
            (entry.user->*entry.callback)(sender, event);
        return true;
    });
    return kDone;
}

int YCallbackList::Drain()
{
    // As in Fire, nothing is touched after the walk.
    (void)mEntries.TakeEachNewestFirst([](Entry&& entry) {
        (entry.user->*entry.callback)(0, entry.eventData);
        Delete(entry);
    });
    return kDone;
}
