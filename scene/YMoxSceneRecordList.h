// One of the scene registry's lists of shared objects (materials, textures,
// video clips, generic nodes, deformers): each object once, in the order it
// was first added, with the number of its users.
//
// The registry counts uses instead of owning: Add raises an object's count
// (listing it with count 1 the first time), Remove lowers it, and the object
// leaves the list when its count reaches zero. Finding an object's record,
// adding, removing and finding the first object of a current name cost no
// scan, also over 100,000 objects: the objects sit in an ordered list
// without owner (YMoxOwnedList.h), whose name index follows renames and
// which keeps each object's count and tag beside it. An object destroyed
// while listed leaves the list by itself. Each object carries a tag from 0
// to kTagCount - 1, fixed when it is first listed (the registry tags
// deformers with their type); the objects of one tag are gathered on
// demand, once per change of the list.
//
// The list borrows its objects. Not copyable.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/YString.h"
#include "scene/YMoxObject.h"
#include "scene/YMoxOwnedList.h"

class YMoxSceneRecordList final : private YMoxOwnedList<YMoxObject, YMoxObject>::DropListener {
public:
    static constexpr int kTagCount = 3;

    enum ERemoved { eRemoved, eStillInUse, eNotListed };

    YMoxSceneRecordList();
    // Stops watching the names of the objects still listed.
    ~YMoxSceneRecordList();
    YMoxSceneRecordList(const YMoxSceneRecordList&) = delete;
    YMoxSceneRecordList& operator=(const YMoxSceneRecordList&) = delete;

    int GetCount() const { return mList.GetCount(); }
    // The object at index in list order; null out of range.
    YMoxObject* GetAt(int index) const { return mList.GetAt(index); }
    // The object's index in list order; -1 when it is not listed.
    int IndexOf(const YMoxObject* object) const { return mList.IndexOf(object); }
    // The entries visited so far to close gaps and to gather tags.
    uint64_t GetEntriesVisited() const { return mList.GetSlotsVisited() + mTaggedVisited; }
    // The object's count of users; 0 when it is not listed.
    int GetUseCount(const YMoxObject* object) const;

    // Raises the object's count, or lists it with count 1 and the tag (0 to
    // kTagCount - 1). False, nothing listed, for null.
    bool Add(YMoxObject* object, int tag = 0);
    // Lowers the object's count; at zero the object leaves the list.
    ERemoved Remove(YMoxObject* object);
    // Takes the object out whatever its count; false when it is not listed.
    bool Drop(YMoxObject* object);
    // The first object, in list order, whose current name is the name.
    YMoxObject* FindFirstNamed(const YString& name) const { return mList.FindByName(name, 0); }
    // Lets every object go, whatever its count.
    void Clear();

    // The objects of a tag, in list order; 0 and null outside the tags and
    // the index range.
    int GetTaggedCount(int tag) const
    {
        return tag >= 0 && tag < kTagCount ? static_cast<int>(Tagged(tag).size()) : 0;
    }
    YMoxObject* GetTagged(int tag, int index) const;

private:
    using List = YMoxOwnedList<YMoxObject, YMoxObject>;

    // The count and the tag share the list's value of the object.
    static int64_t Pack(int32_t count, int32_t tag);
    static int32_t CountOf(int64_t value);
    static int32_t TagOf(int64_t value);

    void ObjectDropped(YMoxObject* object) override;
    // The objects of each tag, gathered again after a change of the list.
    const std::vector<YMoxObject*>& Tagged(int tag) const;

    List mList;
    mutable std::vector<YMoxObject*> mTagged[kTagCount];
    mutable bool mTaggedStale = false;
    mutable uint64_t mTaggedVisited = 0;
};
