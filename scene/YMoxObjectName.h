// The name pair of a scene object: the initial name and the current name.
//
// The initial name is the one an object was created or read with; the
// current name is the one in use, and carries the class prefix of the
// object's kind once YMoxObject::SetName has set it ("Model::Cube"). Renames
// touch only the current name, so IsNameUnchanged tells a renamed object
// from one that still bears its original name. The kernel's name uniquifier
// renames objects through YObjectNameAccess, which this record implements.
//
// A record may have watchers (the object manager's name index, the scene
// registries listing the object), each told with its own key of every change
// of the current name whatever the road (SetCurrentName, SetInitialName,
// assignment), and of the record's destruction, so that no index keeps an
// object that is gone. Watchers and their keys belong to the record they
// were added to: copies and assignments carry the names only. The record
// owns its texts; it borrows its watchers.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/YObjectNameAccess.h"
#include "kernel/YString.h"

class YMoxObjectNameWatcher {
public:
    // Heard after the current name of a watched record changed from previous
    // to current (the two differ); key is the one given with AddWatcher.
    virtual void CurrentNameChanged(uint64_t key, const YString& previous, const YString& current) = 0;
    // Heard while a watched record is being destroyed, with its last current
    // name; the record has already forgotten the watcher. Nothing here.
    virtual void WatchedNameDestroyed(uint64_t key, const YString& current);

protected:
    ~YMoxObjectNameWatcher() = default;
};

class YMoxObjectName : public YObjectNameAccess {
public:
    // Both names set to the unchanged text (null gives the invalid string).
    explicit YMoxObjectName(const char* name);
    YMoxObjectName(const YMoxObjectName& other);
    // Copies both names; the watcher stays the one of this record.
    YMoxObjectName& operator=(const YMoxObjectName& other);
    ~YMoxObjectName() override;

    // Sets both names to the text.
    void SetInitialName(const char* name);
    // Sets the current name only.
    void SetCurrentName(const char* name) override;

    const char* GetInitialName() const { return mInitialName; }
    const char* GetCurrentName() const override { return mCurrentName; }
    const YString& GetInitialNameString() const { return mInitialName; }
    const YString& GetCurrentNameString() const { return mCurrentName; }

    // True when the initial and the current name are equal (case-sensitive).
    bool IsNameUnchanged() const { return mInitialName == mCurrentName; }

    // Tells the watcher of every later change of the current name, and of
    // the record's destruction, with the key; a watcher already told keeps
    // one place and takes the new key. Null adds nothing.
    void AddWatcher(YMoxObjectNameWatcher* watcher, uint64_t key);
    // Stops telling the watcher; nothing when it is not told.
    void RemoveWatcher(const YMoxObjectNameWatcher* watcher);
    bool IsWatchedBy(const YMoxObjectNameWatcher* watcher) const { return FindWatch(watcher) != nullptr; }
    int GetWatcherCount() const;

private:
    struct Watch {
        YMoxObjectNameWatcher* watcher; // borrowed; null: a free place
        uint64_t key;
    };
    // The manager's list and one registry fit in place; more watchers (an
    // object listed by several registries) go to the spill vector.
    static constexpr int kWatchesInPlace = 2;

    // Replaces the current name with next and tells the watchers.
    void ReplaceCurrentName(YString next);
    Watch* FindWatch(const YMoxObjectNameWatcher* watcher) const;
    // Calls tell(watch) for each watcher, on a copy of the watch list, so
    // that the list may change meanwhile.
    template <class Tell>
    void TellWatchers(Tell tell);

    YString mInitialName;
    YString mCurrentName;
    mutable Watch mWatches[kWatchesInPlace] = {};
    std::unique_ptr<std::vector<Watch>> mMoreWatches;
};
