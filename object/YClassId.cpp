#include "object/YClassId.h"

#include <cstdint>
#include <new>

#include "kernel/YBlockArray.h"
#include "kernel/YNameMap.h"
#include "kernel/YSystem.h"
#include "object/YHandleTable.h"
#include "object/YPlug.h"
#include "object/YPlugFilter.h"

namespace {

// Constant-initialised so that registrations from static initialisers of
// any unit find it ready; it holds only pointers, so nothing runs at exit.
struct Registry {
    YNameMap* names;                  // class name -> id, any case
    YTypedArray<YClassInfo*>* table;  // index id + 1; entry 0 is "None"
    YClassInfo* none;                 // the one record made at run time
    int classCounter;
    int allocateCounter;
    int useCount;
};

Registry& State()
{
    static Registry registry{nullptr, nullptr, nullptr, 3, 3, 0};
    return registry;
}

YNameMap* Names()
{
    Registry& r = State();
    if (!r.names)
        r.names = new (std::nothrow) YNameMap(20, false);
    return r.names;
}

void* IdValue(int id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }

bool MakeTable()
{
    Registry& r = State();
    if (r.table)
        return true;
    r.table = new (std::nothrow) YTypedArray<YClassInfo*>(16);
    if (!r.table)
        return false;
    r.none = new (std::nothrow) YClassInfo("None", kNoClassId, YClassInfo::NoRegistration{});
    r.table->Add(r.none);
    if (r.none)
        r.none->filter = new (std::nothrow) YClassIdFilter(kNoClassId);
    return true;
}

} // namespace

YClassInfo::YClassInfo(const char* name, const YClassInfo* parentRecord, int wantedId)
    : parent(parentRecord), className(name)
{
    classId = YClassId::Register(*this, wantedId);
}

int YClassId::Register(YClassInfo& record, int wantedId)
{
    Registry& r = State();
    const int id = wantedId == kNoClassId ? r.classCounter++ : wantedId;
    if (YNameMap* names = Names())
        names->Add(record.className, IdValue(id));
    if (!MakeTable() || id < 0)
        return id;
    while (r.table->GetCount() <= id + 1)
        if (r.table->Add(nullptr) < 0)
            return id;
    r.table->SetAt(id + 1, &record);
    record.filter = new (std::nothrow) YClassIdFilter(id);
    return id;
}

int YClassId::FindByName(const char* name)
{
    YNameMap* names = Names();
    if (!names || !name)
        return 0;
    return static_cast<int>(reinterpret_cast<intptr_t>(names->Find(name)));
}

// The kernel's class-id sets take class names; they convert them through
// this registry. Installed at load: the lookup is a plain pointer, so the
// order of static initialisation does not matter.
static const bool gClassNameLookupInstalled = (SetClassNameLookup(&YClassId::FindByName), true);

int YClassId::RegisterName(const char* name)
{
    const int id = State().classCounter++;
    if (YNameMap* names = Names())
        names->Add(name, IdValue(id));
    return id;
}

int YClassId::AllocateId(int wantedId)
{
    return wantedId != kNoClassId ? wantedId : State().allocateCounter++;
}

const YClassInfo* YClassId::GetClassInfo(int classId)
{
    const YTypedArray<YClassInfo*>* table = State().table;
    if (!table || !table->IsValidIndex(classId + 1))
        return nullptr;
    return table->GetAtValue(classId + 1);
}

YClassIdFilter* YClassId::GetFilter(int classId)
{
    const YClassInfo* record = GetClassInfo(classId);
    return record ? record->filter : nullptr;
}

void YClassId::Initialize()
{
    Registry& r = State();
    if (r.useCount++ == 0)
        InitializeHandleTable();
}

void YClassId::Terminate()
{
    Registry& r = State();
    if (r.useCount == 0 || --r.useCount > 0)
        return;
    delete r.names;
    r.names = nullptr;
    if (YTypedArray<YClassInfo*>* table = r.table) {
        for (int i = table->GetCount() - 1; i >= 0; --i) {
            if (YClassInfo* record = table->GetAtValue(i)) {
                YClassIdFilter* filter = record->filter;
                record->filter = nullptr;
                delete filter;
            }
        }
        // Cleared before the table goes, so that a plug destroyed meanwhile
        // never reads a half-dismantled registry.
        r.table = nullptr;
        delete r.none;
        r.none = nullptr;
        delete table;
    }
    TerminateHandleTable();
}

int YClassId::GetUseCount() { return State().useCount; }

YClassInfo& YObjectClassInfo()
{
    static YClassInfo info("YObject", &YPlug::StaticClassInfo(), kObjectClassId);
    return info;
}

[[maybe_unused]] static const int kRegisteredYObjectRecord = YObjectClassInfo().classId;
