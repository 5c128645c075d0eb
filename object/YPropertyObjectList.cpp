/*
 * Keeps an ordered list of objects as the plug connections of a property, so no separate array of
 * entries exists. UsesSources chooses between the source and the destination side, and reads,
 * edits and searches all go through that choice. Edits call Touch before they change a connection,
 * and connect events touch the list again on the source side. The free functions build a list
 * bound to an owner, compare two lists and copy one into another on top of these methods.
 */
#include "object/YPropertyObjectList.h"

#include <new>

#include "object/YPlugFilter.h"
#include "object/YPropertyObjectAccess.h"

Y_CLASS_IMPLEMENT(YPropertyObjectList, YProperty)

YPropertyObjectList::YPropertyObjectList()
{
    SetPropertyType(eValueObject);
    ModifyDefinitionFlag(YPropertyDef::kSeparateObject | YPropertyDef::kListKind | YPropertyDef::kObjectList, true);
}

bool YPropertyObjectList::ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index,
                                                YPlug* peer, int connectionType, YPlug* extra)
{
    // Catches source connections made or cut without the edit methods below. Events about other
    // plugs, or about this list's destinations, pass on to the base class without a touch.
    if (plug == this && (event == kEventAfterConnectSource || event == kEventAfterDisconnectSource))
        Touch();
    return YProperty::ForwardConnectRequest(chain, event, plug, index, peer, connectionType, extra);
}

int YPropertyObjectList::GetCount() const { return UsesSources() ? GetSrcCount() : GetDstCount(); }

YPlug* YPropertyObjectList::GetPlugAt(int index)
{
    YPlug* peer = UsesSources() ? GetSrc(index) : GetDst(index);
    // A connected plug that is not an object reads as null, so an index below GetCount can still
    // give null.
    return peer && peer->IsA(kObjectClassId) ? peer : nullptr;
}

YObject* YPropertyObjectList::GetAt(int index)
{
    YPlug* peer = GetPlugAt(index);
    return peer ? static_cast<YObject*>(peer->QueryInterface(kObjectInterfaceId)) : nullptr;
}

bool YPropertyObjectList::Add(YPlug* object)
{
    Touch();
    return UsesSources() ? ConnectSrc(object, 0) : ConnectDst(object, 0);
}

bool YPropertyObjectList::SetAt(int index, YPlug* object)
{
    Touch();
    return UsesSources() ? SetSrcAt(index, object) : SetDstAt(index, object);
}

bool YPropertyObjectList::RemoveAt(int index)
{
    Touch();
    return UsesSources() ? DisconnectSrcAt(index) : DisconnectDstAt(index);
}

bool YPropertyObjectList::InsertAt(int index, YPlug* object)
{
    Touch();
    return UsesSources() ? ConnectSrcAt(index, object, 0) : ConnectDstAt(index, object, 0);
}

bool YPropertyObjectList::Remove(YPlug* object)
{
    Touch();
    return UsesSources() ? DisconnectSrc(object) : DisconnectDst(object);
}

bool YPropertyObjectList::Clear()
{
    Touch();
    return UsesSources() ? DisconnectAllSrc() : DisconnectAllDst();
}

int YPropertyObjectList::IndexOf(YPlug* object)
{
    if (!object)
        return -1;
    const int count = GetCount();
    // Compares the raw connections, not GetPlugAt, so a connected plug is found even if it is not
    // an object. With duplicates the lowest index wins.
    for (int i = 0; i < count; ++i)
        if ((UsesSources() ? GetSrc(i) : GetDst(i)) == object)
            return i;
    return -1;
}

void YPropertyObjectList::SetClass(int userValue, int classId)
{
    mUserValue = userValue;
    mClassId = classId;
    // Passes the current kTypedChild bit back in, so changing the class leaves that choice as it
    // was.
    SetClassFilter(YClassId::GetFilter(classId), YPlug::GetFlags() & kTypedChild);
}

YPropertyObjectList* CreatePropertyObjectList(YPlug* owner, const char* name, uint32_t typedChildBit, int classId,
                                              int userValue, uint32_t plugFlags, uint32_t propertyFlags)
{
    YPropertyObjectList* list = new (std::nothrow) YPropertyObjectList;
    if (!list)
        return nullptr;
    list->SetFlags(propertyFlags);
    list->Bind(name, owner);
    list->SetClass(userValue, classId);
    // Repeats the filter set by SetClass, this time with the caller's typed-child bit.
    list->SetClassFilter(YClassId::GetFilter(classId), typedChildBit);
    constexpr uint32_t kSideBits = YPlug::kAcceptsSources | YPlug::kAcceptsDestinations | YPlug::kOneWayDestination;
    // The qualified calls reach the plug's flags, which YProperty hides behind its own. Only the
    // three side bits come from plugFlags; other bits in it are ignored.
    list->YPlug::SetFlags((list->YPlug::GetFlags() & ~kSideBits) | (plugFlags & kSideBits));
    list->InitNameAndType(name, eValueObject);
    // Bind and InitNameAndType only borrow the name, so the list takes its own copy here and the
    // caller may free the text afterwards.
    if (!list->GetDefinition().SetName(name)) {
        // Without an owned copy the list would keep the caller's text.
        list->GetDefinition().SetBorrowedName(nullptr);
    }
    // The owner's property list is the list's only owner: one it could not
    // take (no handle for the list when memory ran out) is given back.
    if (YPropertyObjectAccess* access = GetPropertyObjectAccess(owner)) {
        if (!access->AddOwnedProperty(list)) {
            list->Release();
            return nullptr;
        }
    }
    return list;
}

bool ListsEqual(YPropertyObjectList* a, YPropertyObjectList* b)
{
    if (!a || !b)
        return a == b;
    const int count = a->GetCount();
    if (count != b->GetCount())
        return false;
    // Order counts: A, B and B, A are unequal.
    for (int i = 0; i < count; ++i)
        if (a->GetPlugAt(i) != b->GetPlugAt(i))
            return false;
    return true;
}

bool CopyList(YPropertyObjectList* destination, YPropertyObjectList* source)
{
    if (!destination || !source)
        return false;
    // Clearing a list onto itself would lose every entry.
    if (destination == source)
        return true;
    // Listeners may release either list during the change events; both stay
    // until the copy is done.
    destination->Lock();
    source->Lock();
    const int count = source->GetCount();
    // When BeginChange refuses, the destination keeps its entries and class, and the answer is
    // false.
    bool copied = destination->BeginChange();
    if (copied) {
        destination->Clear();
        int userValue = -1;
        int classId = kNoClassId;
        source->GetClass(userValue, classId);
        destination->SetClass(userValue, classId);
        // A refused entry does not stop the loop: with three entries and the second refused, the
        // first and third are still added and the answer is false.
        for (int i = 0; i < count; ++i)
            copied &= destination->Add(source->GetPlugAt(i));
        destination->EndChange();
    }
    source->Unlock();
    destination->Unlock();
    return copied;
}
