// The name pair of a scene object: the initial name and the current name.
//
// The initial name is the one an object was created or read with; the
// current name is the one in use, and carries the class prefix of the
// object's kind once YMoxObject::SetName has set it ("Model::Cube"). Renames
// touch only the current name, so IsNameUnchanged tells a renamed object
// from one that still bears its original name. The kernel's name uniquifier
// renames objects through YObjectNameAccess, which this record implements.
//
// A record may have one watcher (the object manager's name index), told of
// every change of the current name whatever the road (SetCurrentName,
// SetInitialName, assignment). The watcher and its key belong to the record
// they were set on: copies and assignments carry the names only. The record
// owns its texts; it borrows its watcher.
#pragma once

#include <cstdint>

#include "kernel/YObjectNameAccess.h"
#include "kernel/YString.h"

class YMoxObjectNameWatcher {
public:
    // Heard after the current name of a watched record changed from previous
    // to current (the two differ); key is the one given with SetWatcher.
    virtual void CurrentNameChanged(uint64_t key, const YString& previous, const YString& current) = 0;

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

    // Tells watcher (null: nobody) of every later change of the current
    // name, with the key.
    void SetWatcher(YMoxObjectNameWatcher* watcher, uint64_t key);
    YMoxObjectNameWatcher* GetWatcher() const { return mWatcher; }

private:
    // Replaces the current name with next and tells the watcher.
    void ReplaceCurrentName(YString next);

    YString mInitialName;
    YString mCurrentName;
    YMoxObjectNameWatcher* mWatcher = nullptr; // borrowed
    uint64_t mWatchKey = 0;
};
