// Object lists: ordered lists of weak references to objects.
//
// A YGenericObjectList is an object that holds references to other objects
// and asks a listener before each change, so that the listener may refuse
// additions and removals, and tells it after. The listener is the list
// itself unless SetListener names another object (held weakly: a listener
// that is gone hears nothing and refuses nothing). Because entries are weak
// references, a destroyed object leaves a stale entry that searches skip and
// RemoveStale drops; the list never owns the objects it names unless
// Clear(true) is asked to release them.
//
// YObjectList and YEntityList are the typed lists; their GetAt and Add are
// virtual, and the collectors and merge contexts call lists through them.
// Indexes are checked: operations on an index outside the list answer -1,
// false or the null reference.
#pragma once

#include "kernel/YPairSet.h"
#include "object/YObject.h"

// Changes the listener hears through YObject::OnListChanged.
enum YObjectListChange : int {
    kListBeforeClear = 0,
    kListBeforeAdd = 1, // also before an insertion or an overwrite
    kListBeforeRemove = 2,
    kListAfterAdd = 4,
    kListAfterRemove = 5,
};

class YGenericObjectList : public YObject {
    Y_CLASS_DECLARE(YGenericObjectList)

public:
    YGenericObjectList();
    // Clears the list without releasing the objects.
    ~YGenericObjectList() override;

    // The object that hears the changes (null: the list itself).
    void SetListener(YObject* listener);
    YObject* GetListener() const;

    int GetCount() const { return mItems.GetCount(); }
    // The entry, or the null reference outside the list.
    const YPlugRef* GetItem(int index) const;

    // Each answers the index of the new entry, or -1 when refused (or the
    // index is outside the list, for SetAt).
    int Add(const YPlugRef& ref);
    // An index past the end appends; the answer is the index used.
    int InsertAt(int index, const YPlugRef& ref);
    int SetAt(int index, const YPlugRef& ref);
    // Adds each entry of the other list (as it was at the call); answers the
    // number added.
    int AddAll(const YGenericObjectList& other);

    // Whether the entry was removed (RemoveAt: the listener's answer after
    // the removal).
    bool RemoveAt(int index);
    // Removes the last entry equal to ref.
    bool Remove(const YPlugRef& ref);
    // Empties the list unless the listener refuses; with releaseObjects each
    // live object is released first, from the last entry. Whether emptied.
    bool Clear(bool releaseObjects);
    // Drops every stale entry without asking; whether any was dropped.
    bool RemoveStale();

    // Searches skip stale entries; Find answers the entry or the null
    // reference, IndexOf its index or -1. Names compare exactly with full
    // names.
    const YPlugRef* FindByName(const char* fullName) const;
    int IndexOfName(const char* fullName) const;
    const YPlugRef* Find(const YPlugRef& ref) const;
    int IndexOf(const YPlugRef& ref) const;

private:
    bool Ask(int change, const YPlugRef& item, int index);
    // The shared body of Add, InsertAt and SetAt.
    int Put(int index, const YPlugRef& ref, bool overwrite);

    YTypedArray<YPlugRef> mItems{16};
    YPlugRef mListener; // empty: the list itself
};

// The typed face of object lists: the operations the collectors and merge
// contexts call are virtual here.
class YTypedObjectList : public YGenericObjectList {
public:
    virtual YPlugRef GetAt(int index);
    virtual int Add(YPlugRef ref);
    int AddAll(const YGenericObjectList& other) { return YGenericObjectList::AddAll(other); }
    int InsertAt(int index, YPlugRef ref) { return YGenericObjectList::InsertAt(index, ref); }
    int SetAt(int index, YPlugRef ref) { return YGenericObjectList::SetAt(index, ref); }
    bool RemoveAt(int index) { return YGenericObjectList::RemoveAt(index); }
    bool Remove(YPlugRef ref) { return YGenericObjectList::Remove(ref); }
};

class YObjectList : public YTypedObjectList {
    Y_CLASS_DECLARE(YObjectList)
};

class YEntityList : public YTypedObjectList {
    Y_CLASS_DECLARE(YEntityList)
};

// Two lists of equal length and the pairs made from them (PairMergeLists);
// objects named in either list keep no connection to a merge's receiver.
struct YMergeContext {
    YTypedObjectList* first = nullptr;  // borrowed
    YTypedObjectList* second = nullptr; // borrowed
    YPairSet pairs;
};

// Adds the object when it is of the class (-1: any), then the objects among
// its sources, depth first, in source order. An object already on the path
// being walked is not entered again, so cycles end.
void CollectSources(YObject* object, YTypedObjectList& list, int classId);
// As CollectSources, the object itself only when it is also selected.
void CollectSelectedSources(YObject* object, YTypedObjectList& list, int classId);
