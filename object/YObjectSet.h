// Object sets: objects that group other objects.
//
// The members of an object set are the objects connected to it as sources;
// the set itself takes no care of them (YEntity, which derives from it, does).
// A set answers the object-set interface (query id 51) and carries seven
// object slots that the classes filling them give a meaning (the native file
// keeps stored objects there).
//
// Release deletes a set directly, without Destroy, so its members hear no
// notification 1 from it. Single-threaded.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/YInterface.h"
#include "object/YObject.h"

class YObjectSet;
class YGenericObjectList;
class YTypedObjectList;

// Seven object pointers with an ownership byte each, made on the first
// SetSlot. Owned objects are released when the array dies or when another
// object takes their slot (unless another slot still holds them, which then
// owns them); the others are only borrowed. An object is released once,
// however many slots hold it.
class YObjectSlotArray {
public:
    static constexpr int kSlotCount = 7;

    YObjectSlotArray() = default;
    ~YObjectSlotArray();
    YObjectSlotArray(const YObjectSlotArray&) = delete;
    YObjectSlotArray& operator=(const YObjectSlotArray&) = delete;

    // False (nothing stored) for an index outside 0 to 6 or without memory.
    bool SetSlot(YObject* object, int index, bool owned);
    // Null outside 0 to 6 and before the first SetSlot.
    YObject* GetSlot(int index) const;
    bool IsOwned(int index) const;
    bool IsAllocated() const { return mObjects != nullptr; }

private:
    // Another slot than index that holds the object, or -1.
    int FindOther(const YObject* object, int index) const;

    std::unique_ptr<YObject*[]> mObjects;
    std::unique_ptr<uint8_t[]> mOwned;
};

// The interface a set answers for query id 51.
class YObjectSetInterface : public YInterface {
public:
    // Id 51 answers this interface; any other id the set's QueryInterface.
    void* QueryInterface(int id, intptr_t word) override;
    // Deletes the set (as YObjectSet::Release).
    void Release() override;
    YObjectSlotArray* GetSlots();

private:
    friend class YObjectSet;
    explicit YObjectSetInterface(YObjectSet& set) : mSet(set) {}
    YObjectSet& mSet;
};

// A class record only: the common base of the object sets.
class YCVObject : public YObject {
    Y_CLASS_DECLARE(YCVObject)
};

class YObjectSet : public YCVObject {
    Y_CLASS_DECLARE(YObjectSet)

public:
    static constexpr uint32_t kObjectSetInterfaceId = 51;

    YObjectSet();
    ~YObjectSet() override;

    // Id 51: the object-set interface; others as YObject.
    void* QueryInterface(uint32_t interfaceId, void* reserved = nullptr) override;
    // Deletes the set without Destroy; while it is locked, the last unlock
    // deletes it.
    void Release(int unused = 0) override;

    // Members are the sources; class id -1 or YPlug's means every class.
    void DisconnectMembersOfClass(int classId);
    void DisconnectMembersOfExactClass(int classId);
    void DisconnectAllMembers();
    // The member at the index among the sources of the class, or the empty
    // reference (stale entry, not an object, index outside the list).
    YPlugRef GetMember(int index, int classId = kNoClassId);
    // Adds each member's reference to the list (the null reference for a
    // source that is not an object).
    void CollectMembers(YTypedObjectList& list, int classId = kNoClassId);
    void CollectMembersOfExactClass(YTypedObjectList& list, int classId);
    // Connects each live entry of the list as a source.
    void AddMembersFromList(const YGenericObjectList& list);

    YObjectSlotArray& GetSlots() { return mSlots; }
    YObjectSetInterface& GetObjectSetInterface() { return mInterface; }

private:
    YObjectSetInterface mInterface{*this};
    YObjectSlotArray mSlots;
};

// Whether the class id stands for every class (-1 or YPlug's).
inline bool IsAnyClass(int classId)
{
    return classId == kNoClassId || classId == kPlugClassId;
}

// The connections of the plug filtered by the class: the plug itself for
// every class, else its typed child for the class (made on first use; null
// when the class is unknown or no child can be made).
YPlug* ClassViewOf(YPlug* plug, int classId);
