/*
 * Counts the users of shared objects by keeping one packed number, count and tag, beside each
 * object in a list that owns nothing. Add and Remove rewrite that number and touch the list itself
 * only for the first and the last use. Each change of membership marks the per-tag vectors stale,
 * and the next tag query gathers them again.
 */
#include "scene/YMoxSceneRecordList.h"

YMoxSceneRecordList::YMoxSceneRecordList() : mList(nullptr, true) { mList.SetDropListener(this); }

YMoxSceneRecordList::~YMoxSceneRecordList() { Clear(); }

int64_t YMoxSceneRecordList::Pack(int32_t count, int32_t tag)
{
    // Count 3 with tag 2 gives 0x0000000200000003. The count goes through uint32_t so that a
    // negative one could not spread its sign over the tag's half.
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(tag)) << 32) |
                                static_cast<uint32_t>(count));
}

int32_t YMoxSceneRecordList::CountOf(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

int32_t YMoxSceneRecordList::TagOf(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32));
}

int YMoxSceneRecordList::GetUseCount(const YMoxObject* object) const
{
    const int64_t* value = mList.FindUserValue(object);
    return value ? CountOf(*value) : 0;
}

bool YMoxSceneRecordList::Add(YMoxObject* object, int tag)
{
    // An object already listed keeps its first tag; the argument is ignored. Order and membership
    // stay the same, so the gathered tags remain valid.
    if (int64_t* value = mList.FindUserValue(object)) {
        *value = Pack(CountOf(*value) + 1, TagOf(*value));
        return true;
    }
    // Null is refused here.
    if (!mList.Append(object, object, Pack(1, tag)))
        return false;
    mTaggedStale = true;
    return true;
}

YMoxSceneRecordList::ERemoved YMoxSceneRecordList::Remove(YMoxObject* object)
{
    int64_t* value = mList.FindUserValue(object);
    if (!value)
        return eNotListed;
    const int32_t count = CountOf(*value) - 1;
    if (count > 0) {
        *value = Pack(count, TagOf(*value));
        return eStillInUse;
    }
    // A list without owner hands back a handle that deletes nothing.
    (void)mList.Take(object);
    mTaggedStale = true;
    return eRemoved;
}

bool YMoxSceneRecordList::Drop(YMoxObject* object)
{
    // A list without owner hands back a handle that deletes nothing.
    if (!mList.Take(object))
        return false;
    mTaggedStale = true;
    return true;
}

void YMoxSceneRecordList::Clear()
{
    while (mList.TakeFirst()) {
    }
    // The tag vectors still hold the old pointers here; the flag keeps them from being read before
    // they are emptied.
    mTaggedStale = true;
}

void YMoxSceneRecordList::ObjectDropped(YMoxObject*) { mTaggedStale = true; }

YMoxObject* YMoxSceneRecordList::GetTagged(int tag, int index) const
{
    // This test must come first: GetTaggedCount refuses a tag outside the range, while Tagged
    // indexes its array unchecked.
    if (index < 0 || index >= GetTaggedCount(tag))
        return nullptr;
    return Tagged(tag)[static_cast<size_t>(index)];
}

const std::vector<YMoxObject*>& YMoxSceneRecordList::Tagged(int tag) const
{
    if (mTaggedStale) {
        for (auto& objects : mTagged)
            objects.clear();
        mTaggedVisited += static_cast<uint64_t>(mList.GetCount());
        // Walking the list from front to back keeps each tag's objects in list order.
        for (int i = 0; i < mList.GetCount(); ++i) {
            YMoxObject* object = mList.GetAt(i);
            mTagged[TagOf(*mList.FindUserValue(object))].push_back(object);
        }
        mTaggedStale = false;
    }
    return mTagged[tag];
}
