// The small interface-query scheme of the library's service objects.
//
// A service object hands out its interfaces by number: QueryInterface
// answers the interface of an id, or null for an id it does not know.
// Release ends the caller's use of the object (what that means is the
// object's own rule: the event service deletes itself, a plug-in library
// record does nothing). The word argument of QueryInterface is reserved for
// hosts and not read by the library's objects.
#pragma once

#include <cstdint>

class YInterface {
public:
    virtual void* QueryInterface(int id, intptr_t word) = 0;
    virtual void Release() = 0;
    virtual ~YInterface() = default;
};

// The object's answer to the query; null for a null object.
inline void* QueryInterfaceIfAny(YInterface* object, int id, intptr_t word)
{
    return object ? object->QueryInterface(id, word) : nullptr;
}
