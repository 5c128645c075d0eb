// What properties need of the objects that own them or that they hold.
//
// Properties sit below the object class: they reach their owner, the objects
// an object property points to and the members of object lists through the
// plug layer only. A plug that is an object answers QueryInterface with
// itself for kObjectInterfaceId and with this interface for
// YPropertyObjectAccess::kInterfaceId; a plug that answers neither is not an
// object as far as properties are concerned.
#pragma once

#include <cstdint>

class YPlug;
class YProperty;

// The object interface: QueryInterface answers the object itself (fixed id
// of the object model).
constexpr uint32_t kObjectInterfaceId = 0x98ABD146u;

class YPropertyObjectAccess {
public:
    // The id under which objects answer QueryInterface with this interface.
    static constexpr uint32_t kInterfaceId = 0x50524F50u;

    // Takes a property made at run time into the object's property list (the
    // object owns it from then on). False when the object refuses it.
    virtual bool AddOwnedProperty(YProperty* property) = 0;
    // The object's full name (namespace and name), never null.
    virtual const char* GetObjectFullName() = 0;

protected:
    ~YPropertyObjectAccess() = default;
};

// The interface of a plug that is an object, or null (also for null).
YPropertyObjectAccess* GetPropertyObjectAccess(YPlug* plug);
