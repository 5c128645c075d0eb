// A list of listeners that stays safe while it is being delivered to.
//
// YListenerList<Entry> keeps entries in registration order (index 0 the
// oldest) and walks them, oldest or newest first, calling the caller's
// visitor with each. The visitor may change the list while it runs:
//   - an entry removed before its turn is skipped (the running one may
//     remove itself; the walk goes on with the next);
//   - an entry added during a walk is not visited by it (it waits for the
//     next walk);
//   - taking every entry out ends the walk after the running call;
//   - a walk may start another walk of the same list (nested deliveries);
//   - destroying the list (usually by destroying its owner, of which the
//     list is a member) ends every running walk: each returns false at once
//     without touching the list again, and the caller must then leave the
//     owner alone too.
//
// Every running walk keeps a frame on its own stack; the frames of one list
// form a chain, innermost first, that every removal adjusts and that the
// list's destructor ends. Adding is constant time and a walk costs one step
// an entry, whatever the changes.
//
// The entries live in a std::vector, or in the storage given as the second
// argument (YInlineFirstArray.h for lists that mostly hold one entry).
//
// Single-threaded, like the owners it serves. Not copyable.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "kernel/YResult.h"

// The order in which a walk visits the entries.
enum class YWalkOrder { kOldestFirst, kNewestFirst };

template <class Entry, class Storage = std::vector<Entry>>
class YListenerList {
public:
    YListenerList() = default;
    // Ends every running walk of this list.
    ~YListenerList()
    {
        for (Frame* frame = mWalks; frame; frame = frame->outer)
            frame->list = nullptr;
    }
    YListenerList(const YListenerList&) = delete;
    YListenerList& operator=(const YListenerList&) = delete;

    int GetCount() const { return static_cast<int>(mEntries.size()); }
    bool IsEmpty() const { return mEntries.empty(); }
    // Entry index, 0 the oldest; index must lie in 0 to count - 1.
    const Entry& operator[](int index) const { return mEntries[static_cast<std::size_t>(index)]; }

    // Appends the newest entry; running walks do not visit it.
    void Add(Entry entry) { mEntries.push_back(std::move(entry)); }

    // Index of the newest entry that match(entry) accepts, or -1.
    template <class Match>
    int FindNewest(Match&& match) const
    {
        for (int i = GetCount() - 1; i >= 0; --i)
            if (match(mEntries[static_cast<std::size_t>(i)]))
                return i;
        return kNoIndex;
    }

    // Takes entry index (0 to count - 1) out of the list and hands it back;
    // running walks that have not reached it skip it.
    Entry RemoveAt(int index)
    {
        Entry entry = std::move(mEntries[static_cast<std::size_t>(index)]);
        mEntries.erase(mEntries.begin() + index);
        for (Frame* frame = mWalks; frame; frame = frame->outer) {
            if (frame->step > 0) {
                if (index < frame->next)
                    --frame->next;
                if (index < frame->stop)
                    --frame->stop;
            } else if (index <= frame->next) {
                --frame->next;
            }
        }
        return entry;
    }

    // Takes every entry out (the caller disposes of them once the list is
    // consistent again); running walks end after their running call.
    Storage TakeAll()
    {
        for (Frame* frame = mWalks; frame; frame = frame->outer) {
            frame->next = frame->step > 0 ? 0 : -1;
            frame->stop = frame->step > 0 ? 0 : -1;
        }
        Storage taken;
        taken.swap(mEntries);
        return taken;
    }

    // Calls visit(const Entry&) for every entry present when the walk starts
    // and still present when its turn comes, in the given order, until visit
    // answers false. The visitor gets a copy: it may change the list. False
    // when the list was destroyed during the walk (touch neither it nor its
    // owner then); true otherwise.
    template <class Visit>
    [[nodiscard]] bool Walk(YWalkOrder order, Visit&& visit)
    {
        bool goOn = true;
        return WalkWhile(
            order, [&](const Entry& entry) { goOn = visit(entry); }, [&] { return goOn; });
    }

    // As Walk, but visit answers nothing and goOn() decides after each call
    // whether the walk goes on. goOn runs only while the list lives, so it
    // may read what the list's owner holds (an event record of the owner
    // that the call may have destroyed together with the list).
    template <class Visit, class GoOn>
    [[nodiscard]] bool WalkWhile(YWalkOrder order, Visit&& visit, GoOn&& goOn)
    {
        Frame frame(this, order);
        while (frame.HasNext()) {
            const Entry entry = mEntries[static_cast<std::size_t>(frame.next)];
            frame.next += frame.step;
            visit(entry);
            if (!frame.list)
                return false;
            if (!goOn())
                break;
        }
        return true;
    }

    // Takes the entries present at the start out one by one, newest first,
    // handing each to take(Entry&&) once it has left the list; entries added
    // meanwhile stay for a later call. Same answer as Walk.
    template <class Take>
    [[nodiscard]] bool TakeEachNewestFirst(Take&& take)
    {
        Frame frame(this, YWalkOrder::kNewestFirst);
        while (frame.HasNext()) {
            take(RemoveAt(frame.next));
            if (!frame.list)
                return false;
        }
        return true;
    }

private:
    // One running walk, on the walker's stack. Oldest first it visits next
    // up to stop (excluded); newest first next down to 0. next always names
    // the entry to visit after the running one.
    struct Frame {
        Frame(YListenerList* owner, YWalkOrder order) : outer(owner->mWalks), list(owner)
        {
            const int count = owner->GetCount();
            step = order == YWalkOrder::kOldestFirst ? 1 : -1;
            next = step > 0 ? 0 : count - 1;
            stop = step > 0 ? count : -1;
            owner->mWalks = this;
        }
        // Unlinks the frame while the list lives (walks end innermost first).
        ~Frame()
        {
            if (list)
                list->mWalks = outer;
        }
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;
        bool HasNext() const { return step > 0 ? next < stop : next > stop; }

        Frame* outer;
        YListenerList* list; // null once the list is destroyed
        int next = 0;
        int stop = 0;
        int step = 1;
    };

    Storage mEntries; // oldest first
    Frame* mWalks = nullptr;     // innermost running walk
};
