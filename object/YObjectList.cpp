#include "object/YObjectList.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

#include "object/YPlugHold.h"

Y_CLASS_IMPLEMENT(YGenericObjectList, YObject)
Y_CLASS_IMPLEMENT(YObjectList, YGenericObjectList)
Y_CLASS_IMPLEMENT(YEntityList, YGenericObjectList)

namespace {

const YPlugRef kNullRef;

} // namespace

YGenericObjectList::YGenericObjectList() = default;

YGenericObjectList::~YGenericObjectList()
{
    // A handler releasing the list while it clears must not delete it again.
    Lock();
    Clear(false);
}

void YGenericObjectList::SetListener(YObject* listener)
{
    mListener = listener && listener != this ? YPlugRef(listener) : YPlugRef();
}

YObject* YGenericObjectList::GetListener() const
{
    if (mListener.GetCell() == nullptr)
        return const_cast<YGenericObjectList*>(this);
    return FromRef(mListener);
}

bool YGenericObjectList::Ask(int change, const YPlugRef& item, int index)
{
    YObject* listener = GetListener();
    if (!listener)
        return true;
    YPlugHold hold(listener);
    return listener->OnListChanged(this, change, item, index);
}

const YPlugRef* YGenericObjectList::GetItem(int index) const
{
    return mItems.IsValidIndex(index) ? &mItems.GetAt(index) : &kNullRef;
}

int YGenericObjectList::Put(int index, const YPlugRef& ref, bool overwrite)
{
    YPlugHold hold(this);
    const YPlugRef item = ref; // the caller's reference may live in this list
    if (!Ask(kListBeforeAdd, item, 0))
        return -1;
    int used;
    if (overwrite) {
        // The listener may have shortened the list meanwhile.
        if (!mItems.IsValidIndex(index))
            return -1;
        mItems.SetAt(index, item);
        used = index;
    } else {
        used = mItems.InsertAt(index, item);
        if (used < 0)
            return -1;
    }
    Ask(kListAfterAdd, item, 0);
    return used;
}

// Index -1 appends at the end as it is after the listener's answer.
int YGenericObjectList::Add(const YPlugRef& ref) { return Put(-1, ref, false); }

int YGenericObjectList::InsertAt(int index, const YPlugRef& ref)
{
    return Put(index < 0 ? -1 : index, ref, false);
}

int YGenericObjectList::SetAt(int index, const YPlugRef& ref)
{
    if (!mItems.IsValidIndex(index))
        return -1;
    return Put(index, ref, true);
}

int YGenericObjectList::AddAll(const YGenericObjectList& other)
{
    // A copy of the entries: the other list may be this one, or change while
    // the listener hears the additions.
    std::vector<YPlugRef> entries(other.mItems.begin(), other.mItems.end());
    // A listener releasing this list ends the loop, not the list's life.
    YPlugHold hold(this);
    int added = 0;
    for (const YPlugRef& entry : entries)
        if (Add(entry) != -1)
            ++added;
    return added;
}

bool YGenericObjectList::RemoveAt(int index)
{
    if (!mItems.IsValidIndex(index))
        return false;
    YPlugHold hold(this);
    const YPlugRef entry = mItems.GetAtValue(index);
    if (!Ask(kListBeforeRemove, entry, index))
        return false;
    // The listener may have moved the entry meanwhile.
    if (!mItems.IsValidIndex(index) || mItems.GetAtValue(index) != entry) {
        index = mItems.FindBefore(mItems.GetCount(), entry);
        if (index < 0)
            return false;
    }
    mItems.RemoveAt(index);
    return Ask(kListAfterRemove, entry, index);
}

bool YGenericObjectList::Remove(const YPlugRef& ref)
{
    const int index = mItems.FindBefore(mItems.GetCount(), ref);
    if (index < 0)
        return false;
    YPlugHold hold(this);
    const int count = mItems.GetCount();
    RemoveAt(index);
    return mItems.GetCount() < count;
}

bool YGenericObjectList::Clear(bool releaseObjects)
{
    if (mItems.GetCount() == 0)
        return false;
    YPlugHold hold(this);
    if (!Ask(kListBeforeClear, YPlugRef(), 0))
        return false;
    if (releaseObjects) {
        // Released objects may take entries with them.
        for (int i = mItems.GetCount() - 1; i >= 0; i = std::min(i, mItems.GetCount()) - 1)
            if (YPlug* object = mItems.GetAtValue(i).Get())
                object->Release();
    }
    mItems.Empty();
    return true;
}

bool YGenericObjectList::RemoveStale()
{
    bool dropped = false;
    for (int i = mItems.GetCount() - 1; i >= 0; --i) {
        if (!mItems.GetAtValue(i).IsValid()) {
            mItems.RemoveAt(i);
            dropped = true;
        }
    }
    return dropped;
}

int YGenericObjectList::IndexOfName(const char* fullName) const
{
    if (!fullName)
        return -1;
    for (int i = 0; i < mItems.GetCount(); ++i) {
        YObject* object = FromRef(mItems.GetAtValue(i));
        if (object && std::strcmp(object->GetFullName(), fullName) == 0)
            return i;
    }
    return -1;
}

const YPlugRef* YGenericObjectList::FindByName(const char* fullName) const { return GetItem(IndexOfName(fullName)); }

int YGenericObjectList::IndexOf(const YPlugRef& ref) const
{
    for (int i = 0; i < mItems.GetCount(); ++i) {
        const YPlugRef& entry = mItems.GetAt(i);
        if (entry.IsValid() && entry == ref)
            return i;
    }
    return -1;
}

const YPlugRef* YGenericObjectList::Find(const YPlugRef& ref) const { return GetItem(IndexOf(ref)); }

// --- Typed lists -----------------------------------------------------------------

YPlugRef YTypedObjectList::GetAt(int index) { return *GetItem(index); }

int YTypedObjectList::Add(YPlugRef ref) { return YGenericObjectList::Add(ref); }

// --- Collectors ---------------------------------------------------------------------

namespace {

bool IsOfClass(YObject* object, int classId) { return classId == kNoClassId || object->IsA(classId); }

// Depth-first walk over sources with an explicit stack; the path set keeps
// a cycle from being entered twice. Each object's sources are taken when
// the walk enters it, so that a listener of the list releasing objects
// meanwhile neither shifts the walk nor leaves it holding a dead object.
void CollectBelow(YObject* start, YTypedObjectList& list, int classId)
{
    struct Step {
        YPlug* key; // in the path set, even after the object went
        std::vector<YPlugRef> sources;
        size_t next;
    };
    const auto enter = [](YObject* object) {
        Step step{object, {}, 0};
        step.sources.reserve(static_cast<size_t>(object->GetSrcCount()));
        for (int i = 0; i < object->GetSrcCount(); ++i)
            step.sources.emplace_back(object->GetSrc(i));
        return step;
    };
    std::vector<Step> stack;
    stack.push_back(enter(start));
    std::unordered_set<YPlug*> path{start};
    while (!stack.empty()) {
        Step& step = stack.back();
        if (step.next >= step.sources.size()) {
            path.erase(step.key);
            stack.pop_back();
            continue;
        }
        const YPlugRef ref = step.sources[step.next++];
        YObject* source = YObject::FromRef(ref);
        if (!source || path.count(source))
            continue;
        if (IsOfClass(source, classId)) {
            list.Add(ref);
            source = YObject::FromRef(ref);
            if (!source)
                continue;
        }
        path.insert(source);
        stack.push_back(enter(source));
    }
}

} // namespace

void CollectSources(YObject* object, YTypedObjectList& list, int classId)
{
    if (!object)
        return;
    const YPlugRef ref(object);
    if (IsOfClass(object, classId))
        list.Add(ref);
    if (YObject::FromRef(ref))
        CollectBelow(object, list, classId);
}

void CollectSelectedSources(YObject* object, YTypedObjectList& list, int classId)
{
    if (!object)
        return;
    const YPlugRef ref(object);
    if (object->IsSelected() && IsOfClass(object, classId))
        list.Add(ref);
    if (YObject::FromRef(ref))
        CollectBelow(object, list, classId);
}
