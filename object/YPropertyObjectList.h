// Object-list properties: a property whose value is an ordered list of
// objects.
//
// The list is held as the property's plug connections: its sources when the
// plug accepts sources (flag kAcceptsSources), else its destinations. Every
// change, made here or arriving as a connection event, raises the change
// count, so holders tell cheaply whether the list moved. The list names its
// members only through the connections' weak references: a member that died
// reads as null and is not counted as anyone's.
//
// Made by CreatePropertyObjectList and owned, like every property, by its
// object. Not copyable; one thread at a time.
#pragma once

#include "object/YProperty.h"

class YPropertyObjectList : public YProperty {
    Y_CLASS_DECLARE(YPropertyObjectList)

public:
    // Value type "object", class id -1 (any class), user value -1, change
    // count 0; the definition carries kSeparateObject, kListKind and
    // kObjectList and owns its name once named.
    YPropertyObjectList();

    // A source connected to or disconnected from the list itself raises the
    // change count before the event goes on as for any plug.
    bool ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index, YPlug* peer,
                               int connectionType, YPlug* extra) override;

    // Hooks without behaviour that nothing calls (ExtraQuery is the plug's).
    using YPlug::ExtraHook1;
    using YPlug::ExtraHook2;
    virtual void ExtraHook1(int, int) {}
    virtual void ExtraHook2(int, int) {}
    virtual void ExtraHook3() {}
    virtual bool ExtraHook4() { return true; }

    int GetCount() const;
    // The object of entry index, or null when the entry is stale, is not an
    // object, or index lies outside 0 .. count - 1.
    YObject* GetAt(int index);
    // The plug of entry index as GetAt checks it (the plug side of GetAt).
    YPlug* GetPlugAt(int index);
    // The changes below raise the change count, then connect or disconnect
    // on the list's side (connection type 0) and answer the connection's
    // result.
    bool Add(YPlug* object);
    // Replaces entry index (appends when index is the count).
    bool SetAt(int index, YPlug* object);
    bool RemoveAt(int index);
    bool InsertAt(int index, YPlug* object);
    bool Remove(YPlug* object);
    bool Clear();
    // Index of the first entry holding the object, or -1.
    int IndexOf(YPlug* object);

    int GetChangeCount() const { return mChangeCount; }
    void Touch() { ++mChangeCount; }
    // Stores both and filters the list by the class (keeping whether the list
    // is its owner's typed child).
    void SetClass(int userValue, int classId);
    void GetClass(int& userValue, int& classId) const
    {
        userValue = mUserValue;
        classId = mClassId;
    }

private:
    bool UsesSources() const { return (YPlug::GetFlags() & kAcceptsSources) != 0; }

    int mClassId = kNoClassId;
    int mUserValue = -1;
    int mChangeCount = 0;
};

// A new object list of the owner: bound under the name (an owned copy),
// holding objects of the class, with the plug flags' low three bits
// (kAcceptsSources, kAcceptsDestinations, kOneWayDestination) and the
// property flags; typedChildBit YPlug::kTypedChild makes it the owner's
// typed child for the class, showing the owner's matching connections.
// Finally the owner takes it into its property list. Null when memory ran
// out.
[[nodiscard]] YPropertyObjectList* CreatePropertyObjectList(YPlug* owner, const char* name, uint32_t typedChildBit, int classId,
                                              int userValue, uint32_t plugFlags, uint32_t propertyFlags);
// Same length and, index by index, the same objects.
bool ListsEqual(YPropertyObjectList* a, YPropertyObjectList* b);
// Makes the destination a copy of the source: same class and user value,
// same objects in the same order, inside one BeginChange/EndChange. False,
// the destination untouched, when its owner refuses the change; false too
// when an entry could not be added (a stale entry or a plug that is no
// object, or a refused connection), the others being copied. Copying a list
// onto itself changes nothing.
[[nodiscard]] bool CopyList(YPropertyObjectList* destination, YPropertyObjectList* source);
