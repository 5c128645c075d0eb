/*
 * Groups objects by connecting them to the set as sources, and reads, collects or disconnects them
 * by class. Reading by class goes through ClassViewOf, whose typed child lists just the sources
 * its filter accepts, while the exact-class operations walk the set's own sources and compare
 * class ids. The slots are separate from the connections: storing an object there does not make it
 * a member. The interface object lives inside the set and leads callers to those slots.
 */
#include "object/YObjectSet.h"

#include <algorithm>
#include <new>

#include "object/YObjectList.h"
#include "object/YPlugFilter.h"
#include "object/YPlugHold.h"

Y_CLASS_IMPLEMENT(YCVObject, YObject)
Y_CLASS_IMPLEMENT(YObjectSet, YCVObject)

// --- Slots -----------------------------------------------------------------------

YObjectSlotArray::~YObjectSlotArray()
{
    if (!mObjects)
        return;
    for (int i = 0; i < kSlotCount; ++i) {
        YObject* object = mObjects[i];
        // Cleared before any release, so code reached from Release finds the slot empty. With one
        // object borrowed in slot 1 and owned in slot 4, slot 1 is just cleared and slot 4
        // releases it.
        mObjects[i] = nullptr;
        if (!object || !mOwned[i])
            continue;
        // An object stored in several slots is released once.
        for (int j = i + 1; j < kSlotCount; ++j)
            if (mObjects[j] == object)
                mObjects[j] = nullptr;
        object->Release();
    }
}

int YObjectSlotArray::FindOther(const YObject* object, int index) const
{
    for (int i = 0; i < kSlotCount; ++i)
        if (i != index && mObjects[i] == object)
            return i;
    return -1;
}

bool YObjectSlotArray::SetSlot(YObject* object, int index, bool owned)
{
    if (index < 0 || index >= kSlotCount)
        return false;
    if (!mObjects) {
        mObjects.reset(new (std::nothrow) YObject*[kSlotCount]());
        mOwned.reset(new (std::nothrow) uint8_t[kSlotCount]());
        // Both arrays exist or neither does: the other methods test one of them and then index it.
        if (!mObjects || !mOwned) {
            mObjects.reset();
            mOwned.reset();
            return false;
        }
    }
    // The new object is in place before the old one is released, so handlers see the final slot.
    // Storing the same object again only rewrites its ownership byte.
    YObject* previous = mObjects[index];
    const bool previousOwned = mOwned[index] != 0;
    mObjects[index] = object;
    mOwned[index] = owned ? 1 : 0;
    // An owned object pushed out of its slot would be lost otherwise; one
    // that another slot still holds stays, owned by that slot.
    if (previous && previousOwned && previous != object) {
        // If A is owned in slot 2 and borrowed in slot 5, putting B in slot 2 makes slot 5 the
        // owner and A lives on.
        const int other = FindOther(previous, index);
        if (other >= 0)
            mOwned[other] = 1;
        else
            previous->Release();
    }
    return true;
}

YObject* YObjectSlotArray::GetSlot(int index) const
{
    return mObjects && index >= 0 && index < kSlotCount ? mObjects[index] : nullptr;
}

bool YObjectSlotArray::IsOwned(int index) const
{
    return mOwned && index >= 0 && index < kSlotCount && mOwned[index] != 0;
}

// --- Interface -------------------------------------------------------------------

void* YObjectSetInterface::QueryInterface(int id, intptr_t word)
{
    if (id == static_cast<int>(YObjectSet::kObjectSetInterfaceId))
        return this;
    return mSet.QueryInterface(static_cast<uint32_t>(id), reinterpret_cast<void*>(word));
}

void YObjectSetInterface::Release()
{
    // An unlocked set is deleted here together with this interface, its member, so nothing may use
    // either afterwards.
    mSet.Release();
}

YObjectSlotArray* YObjectSetInterface::GetSlots()
{
    return &mSet.GetSlots();
}

YPlug* ClassViewOf(YPlug* plug, int classId)
{
    if (!plug || IsAnyClass(classId))
        return plug;
    YPlugFilter* filter = YClassId::GetFilter(classId);
    // GetOrCreateChild takes a null filter to mean the plug itself, so without this test an
    // unknown class would show every source.
    return filter ? plug->GetOrCreateChild(filter) : nullptr;
}

// --- Set -------------------------------------------------------------------------

YObjectSet::YObjectSet() = default;

YObjectSet::~YObjectSet() = default;

void* YObjectSet::QueryInterface(uint32_t interfaceId, void* reserved)
{
    if (interfaceId == kObjectSetInterfaceId)
        return static_cast<YInterface*>(&mInterface);
    return YObject::QueryInterface(interfaceId, reserved);
}

void YObjectSet::Release(int)
{
    if (GetLockCount() != 0) {
        // Unlock calls Release again when the count reaches 0 and this flag is set.
        AddFlags(kDestroyPending);
        return;
    }
    // Locked for good: a handler reached while it dies (slot objects
    // released, members leaving) that releases it again only marks it.
    Lock();
    delete this;
}


// The member operations below answer nothing: a member whose end refuses
// to leave stays a member.
void YObjectSet::DisconnectMembersOfClass(int classId)
{
    if (IsAnyClass(classId))
        (void)DisconnectAllSrc();
    else
        (void)DisconnectAllSrcOfClass(classId);
}

void YObjectSet::DisconnectMembersOfExactClass(int classId)
{
    if (IsAnyClass(classId)) {
        (void)DisconnectAllSrc();
        return;
    }
    YPlugHold hold(this);
    // Handlers may remove further members: continue below what is left.
    for (int i = GetSrcCount() - 1; i >= 0; i = std::min(i, GetSrcCount()) - 1) {
        // If handlers cut the list to 3 entries while i is 5, the next index is min(5, 3) - 1 = 2.
        // A member that refuses to leave is passed over, so the walk still ends.
        YPlug* member = GetSrc(i);
        if (member && member->GetClassId() == classId)
            (void)DisconnectSrc(member);
    }
}

void YObjectSet::DisconnectAllMembers()
{
    (void)DisconnectAllSrc();
}

YPlugRef YObjectSet::GetMember(int index, int classId)
{
    // The index counts within the view: if the filter accepts A and C out of A, B, C, index 1
    // gives C.
    YPlug* view = ClassViewOf(this, classId);
    YObject* member = view ? FromPlug(view->GetSrc(index)) : nullptr;
    return member ? YPlugRef(member) : YPlugRef();
}

void YObjectSet::CollectMembers(YTypedObjectList& list, int classId)
{
    YPlug* view = ClassViewOf(this, classId);
    if (!view)
        return;
    YPlugHold hold(view);
    for (int i = 0; i < view->GetSrcCount(); ++i) {
        YObject* member = FromPlug(view->GetSrc(i));
        list.Add(member ? YPlugRef(member) : YPlugRef());
    }
}

void YObjectSet::CollectMembersOfExactClass(YTypedObjectList& list, int classId)
{
    if (IsAnyClass(classId)) {
        CollectMembers(list, classId);
        return;
    }
    YPlugHold hold(this);
    for (int i = 0; i < GetSrcCount(); ++i) {
        YPlug* member = GetSrc(i);
        // A stale entry has no class to compare and adds nothing here, unlike in CollectMembers.
        if (member && member->GetClassId() == classId) {
            YObject* object = FromPlug(member);
            list.Add(object ? YPlugRef(object) : YPlugRef());
        }
    }
}

void YObjectSet::AddMembersFromList(const YGenericObjectList& list)
{
    YPlugHold hold(this);
    // Connection handlers may change the list: its count is read each step.
    for (int i = 0; i < list.GetCount(); ++i) {
        const YPlugRef* item = list.GetItem(i);
        if (YPlug* plug = item ? item->Get() : nullptr)
            (void)ConnectSrc(plug); // an item that refuses to join is left out
    }
}
