// What the object-id registry needs of an object (YObjectIdRegistry.h).
//
// The object layer implements YObjectIdClient: it names the object, stores
// the registry and id the object is given, and lists the object's properties
// with their definition flags and the 16-bit index field that receives a
// property id. Kept apart from the registry so that the classes that only
// implement it do not take in the registry and its locks.
#pragma once

#include <cstdint>

class YObjectIdRegistry;

// One property as the registry sees it.
struct YObjectIdProperty {
    void* property;   // kept in the property table
    uint32_t flags;   // definition flags
    int16_t* index;   // the definition's index field (-1: no property id)
};

// What the registry needs of an object.
class YObjectIdClient {
public:
    // The pointer the object table keeps for this object.
    virtual void* GetIdObject() = 0;
    virtual YObjectIdRegistry* GetIdRegistry() const = 0;
    virtual int GetId() const = 0;
    // Stores the registry and id given to the object (null and -1 when the
    // registry takes them back).
    virtual void SetIdRegistration(YObjectIdRegistry* registry, int id) = 0;
    virtual int GetIdPropertyCount() const = 0;
    virtual YObjectIdProperty GetIdProperty(int index) = 0;

protected:
    ~YObjectIdClient() = default;
};
