// Run-time class identity of the object model.
//
// Every class of the object model carries a static class record YClassInfo
// {class id, parent record, class name, class-id filter} and registers it
// once with the process-wide registry YClassId, which hands out the class
// id: -1 is "None" (no class; its filter accepts every plug), 1 is YObject,
// 2 is YPlug, and every other class takes the next counter value, 3 upwards,
// in the order in which the registrations run. 0 is never handed out, so a
// lookup of an unregistered name answers 0. Is-a tests walk the parent chain
// through the classes' own IsA; classes are also found by name, without
// regard to case. Ids live only in memory; nothing stores them.
//
// Records are function-local statics made by the first call of the class's
// StaticClassInfo (parents register before their children), and each class
// calls it from a static initialiser of its own unit, so every class is
// registered once the library is loaded, whatever the order of the units.
// The registry takes no lock: registration runs during start-up.
//
// A registered class puts Y_CLASS_DECLARE(Class) in its body and
// Y_CLASS_IMPLEMENT(Class, Base) in its source; YObject uses
// Y_CLASS_IMPLEMENT_RECORD(YObject, YPlug, YObjectClassInfo()) so that it
// takes the record fixed at id 1 below. A class whose id must not depend on
// the order of the units' static initialisers uses
// Y_CLASS_IMPLEMENT_EXPLICIT(Class, Base) instead: its record registers at
// the first StaticClassInfo call, which one start-up function makes for
// each such class in a fixed order.
#pragma once

class YClassIdFilter;

// Fixed class ids.
constexpr int kNoClassId = -1;     // "None": no class; its filter accepts every plug
constexpr int kObjectClassId = 1;  // YObject and the family rooted in it
constexpr int kPlugClassId = 2;    // YPlug, root of every class

// One record per registered class. Records of classes are static and never
// freed; the registry owns the filter.
struct YClassInfo {
    // Fills the record and registers it: wanted id -1 takes the counter,
    // YPlug and YObject pass their fixed ids.
    YClassInfo(const char* name, const YClassInfo* parentRecord, int wantedId);
    // A record that is not registered (the registry's own "None" record).
    struct NoRegistration {};
    YClassInfo(const char* name, int id, NoRegistration) : classId(id), className(name) {}

    int classId = 0;
    const YClassInfo* parent = nullptr; // null for YPlug
    const char* className = nullptr;    // static text
    YClassIdFilter* filter = nullptr;   // owned by the registry; null before registration
};

class YClassId {
public:
    YClassId() = delete;

    // Enters the record (by name, and in the class table at its id) and makes
    // its class-id filter; returns the id, which the caller stores in the
    // record. The first registration makes the "None" entry and its filter.
    static int Register(YClassInfo& record, int wantedId);
    // The id registered under the name, ignoring case; 0 when none.
    static int FindByName(const char* name);
    // A new id from the class counter, entered in the name map only.
    static int RegisterName(const char* name);
    // The wanted id when it is not -1, else the next value of a second
    // counter (from 3) that nothing else uses.
    static int AllocateId(int wantedId);
    // The record of an id, or null for an id without record (also for ids
    // outside the table and before any registration).
    static const YClassInfo* GetClassInfo(int classId);
    // The class-id filter of an id (-1: the filter that accepts every plug),
    // or null when the id has no record or nothing is registered.
    static YClassIdFilter* GetFilter(int classId);

    // Use-counted start and end of the registry. The first Initialize takes a
    // use of the plug handle table; the last Terminate deletes the name map,
    // every filter and the class table and drops that use. A Terminate
    // without a matching Initialize does nothing.
    static void Initialize();
    static void Terminate();
    static int GetUseCount();
};

// The record of YObject, fixed at id 1 ahead of the class itself.
YClassInfo& YObjectClassInfo();

// Registers the records of classes declared with Y_CLASS_IMPLEMENT_EXPLICIT
// in the order given, so list parents before their children; a record
// registered already keeps its id.
template <class... Classes>
void RegisterClassRecords()
{
    (static_cast<void>(Classes::StaticClassInfo()), ...);
}

#define Y_CLASS_DECLARE(Class)                                               \
public:                                                                      \
    static YClassInfo& StaticClassInfo();                                    \
    static int StaticClassId() { return StaticClassInfo().classId; }         \
    bool IsA(int classId) const override;                                    \
    int GetClassId() const override { return StaticClassId(); }              \
    const char* GetClassName() const override { return StaticClassInfo().className; } \
    const YClassInfo* GetClassInfo() const override { return &StaticClassInfo(); }

// The class's record is the given expression; it answers is-a for its own id
// and then asks its base. Registers at the first StaticClassInfo call.
#define Y_CLASS_IMPLEMENT_RECORD_ON_DEMAND(Class, Base, record)              \
    YClassInfo& Class::StaticClassInfo() { return record; }                  \
    bool Class::IsA(int classId) const                                       \
    {                                                                        \
        return classId == StaticClassId() || Base::IsA(classId);             \
    }

// As above, and registers at load.
#define Y_CLASS_IMPLEMENT_RECORD(Class, Base, record)                        \
    Y_CLASS_IMPLEMENT_RECORD_ON_DEMAND(Class, Base, record)                  \
    [[maybe_unused]] static const int kRegistered##Class = Class::StaticClassId();

#define Y_CLASS_RECORD_FUNCTION(Class, Base, wantedId)                       \
    static YClassInfo& ClassRecord##Class()                                  \
    {                                                                        \
        static YClassInfo info(#Class, &Base::StaticClassInfo(), wantedId);  \
        return info;                                                         \
    }

#define Y_CLASS_IMPLEMENT_ID(Class, Base, wantedId)                          \
    Y_CLASS_RECORD_FUNCTION(Class, Base, wantedId)                           \
    Y_CLASS_IMPLEMENT_RECORD(Class, Base, ClassRecord##Class())

#define Y_CLASS_IMPLEMENT(Class, Base) Y_CLASS_IMPLEMENT_ID(Class, Base, kNoClassId)

// A class record without load-time registration: the class takes the next
// free id when its StaticClassInfo (or StaticClassId) is first called.
#define Y_CLASS_IMPLEMENT_EXPLICIT(Class, Base)                              \
    Y_CLASS_RECORD_FUNCTION(Class, Base, kNoClassId)                         \
    Y_CLASS_IMPLEMENT_RECORD_ON_DEMAND(Class, Base, ClassRecord##Class())
