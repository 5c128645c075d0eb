/*
 * Keeps an object's two names and reports changes of the current one to its watchers. Both setters
 * and assignment end in ReplaceCurrentName, which swaps the text in and, if it differs, has
 * TellWatchers walk the watches. The destructor uses the same walk to announce the end. Watches
 * fill a small array first and a heap vector beyond it; FindWatch searches both, and adding,
 * removing and renaming rely on it.
 */
#include "scene/YMoxObjectName.h"

#include <algorithm>
#include <iterator>
#include <utility>

YMoxObjectName::YMoxObjectName(const char* name) : mInitialName(name), mCurrentName(name) {}

YMoxObjectName::YMoxObjectName(const YMoxObjectName& other)
    : YObjectNameAccess(), mInitialName(other.mInitialName), mCurrentName(other.mCurrentName)
{
}

YMoxObjectName& YMoxObjectName::operator=(const YMoxObjectName& other)
{
    if (this != &other) {
        // Set first, so that watchers called from the next line already find both names new.
        mInitialName = other.mInitialName;
        ReplaceCurrentName(other.mCurrentName);
    }
    return *this;
}

YMoxObjectName::~YMoxObjectName()
{
    // Each watcher is forgotten before it hears of the end, so that it finds
    // the record no longer watched by it.
    TellWatchers([this](const Watch& watch) {
        RemoveWatcher(watch.watcher);
        watch.watcher->WatchedNameDestroyed(watch.key, mCurrentName);
    });
}

void YMoxObjectNameWatcher::WatchedNameDestroyed(uint64_t, const YString&) {}

void YMoxObjectName::SetInitialName(const char* name)
{
    // Copied before anything changes: the text may be one of our own names.
    YString text(name);
    mInitialName = text;
    ReplaceCurrentName(std::move(text));
}

void YMoxObjectName::SetCurrentName(const char* name)
{
    // The temporary is built before the swap, so name may point into the current name.
    ReplaceCurrentName(YString(name));
}

YMoxObjectName::Watch* YMoxObjectName::FindWatch(const YMoxObjectNameWatcher* watcher) const
{
    if (!watcher)
        return nullptr;
    for (Watch& watch : mWatches)
        if (watch.watcher == watcher)
            return &watch;
    if (mMoreWatches)
        for (Watch& watch : *mMoreWatches)
            if (watch.watcher == watcher)
                return &watch;
    return nullptr;
}

void YMoxObjectName::AddWatcher(YMoxObjectNameWatcher* watcher, uint64_t key)
{
    if (!watcher)
        return;
    if (Watch* known = FindWatch(watcher)) {
        known->key = key;
        return;
    }
    // A freed place is reused before the vector grows, so the order of telling may differ from the
    // order of adding.
    for (Watch& watch : mWatches)
        if (!watch.watcher) {
            watch = Watch{watcher, key};
            return;
        }
    if (!mMoreWatches)
        mMoreWatches = std::make_unique<std::vector<Watch>>();
    mMoreWatches->push_back(Watch{watcher, key});
}

void YMoxObjectName::RemoveWatcher(const YMoxObjectNameWatcher* watcher)
{
    Watch* watch = FindWatch(watcher);
    if (!watch)
        return;
    // In the vector the last entry fills the gap: removing A from A, B, C leaves C, B.
    if (mMoreWatches && watch >= mMoreWatches->data() && watch < mMoreWatches->data() + mMoreWatches->size()) {
        *watch = mMoreWatches->back();
        mMoreWatches->pop_back();
        if (mMoreWatches->empty())
            mMoreWatches.reset();
        return;
    }
    *watch = Watch{nullptr, 0};
}

int YMoxObjectName::GetWatcherCount() const
{
    int count = mMoreWatches ? static_cast<int>(mMoreWatches->size()) : 0;
    for (const Watch& watch : mWatches)
        count += watch.watcher ? 1 : 0;
    return count;
}

template <class Tell>
void YMoxObjectName::TellWatchers(Tell tell)
{
    // Callbacks may add or remove watches, which could move the vector's entries under the loop. A
    // watcher added meanwhile is not told in this round.
    Watch inPlace[kWatchesInPlace];
    std::copy(std::begin(mWatches), std::end(mWatches), inPlace);
    std::vector<Watch> more;
    if (mMoreWatches)
        more = *mMoreWatches;
    for (const Watch& watch : inPlace)
        if (watch.watcher)
            tell(watch);
    for (const Watch& watch : more)
        tell(watch);
}

void YMoxObjectName::ReplaceCurrentName(YString next)
{
    // After the swap next holds the previous name, ready to be compared and reported.
    std::swap(mCurrentName, next);
    if (next != mCurrentName)
        TellWatchers([&](const Watch& watch) {
            // A watcher that left meanwhile is not told.
            if (const Watch* still = FindWatch(watch.watcher))
                still->watcher->CurrentNameChanged(still->key, next, mCurrentName);
        });
}
