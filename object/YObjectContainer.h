// What an object asks of the group it belongs to.
//
// An object names its container (an entity or object set) with a weak
// reference and tells it about everything it does: its events, its value
// events, its connection events and its numbered notifications. The
// container classes implement this interface and answer it from
// YObject::GetObjectContainer; the object layer itself knows no container
// class. Implementations may change or release anything while they are
// called: callers hold the objects involved.
#pragma once

#include <cstdint>

#include "object/YPlug.h"

class YObjectContainer {
public:
    // A member's event (ForwardEvent); the answer is not read.
    virtual bool OnMemberEvent(const YPlugChain* chain, int event, YPlug* plug, const void* value1,
                               const void* value2, intptr_t value3) = 0;
    // A member's value event (ForwardValueEvent); the answer is not read.
    virtual bool OnMemberValueEvent(const YPlugChain* chain, int event, YPlug* plug, const void* value1,
                                    const void* value2, intptr_t value3) = 0;
    // A member's connection event; false refuses it.
    virtual bool OnMemberConnectEvent(const YPlugChain* chain, int event, YPlug* plug, int index, YPlug* peer,
                                      int connectionType, YPlug* extra) = 0;
    // A member's notification (YObject::RaiseObjectEvent).
    virtual bool OnMemberNotification(const YPlugRef& member, int id, const YPlugRef& object, const char* text,
                                      int value) = 0;
    // The member last made current, and making one current.
    virtual void SetCurrentMember(const YPlugRef& member) = 0;
    virtual YPlugRef GetCurrentMember() const = 0;

protected:
    ~YObjectContainer() = default;
};
