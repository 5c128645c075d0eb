/*
 * Keeps class ids in a pair set and unresolved class names in a separate list, both reached
 * through one function-local static. Adding an id stores it at once, while adding a name only
 * queues it. The membership and count queries first drain the queue into the set; reading by index
 * does not, so get the count before walking the entries.
 */
#include "object/YClassIdSet.h"

#include <cstdint>
#include <new>

#include "kernel/YPairSet.h"
#include "kernel/YStringList.h"
#include "object/YClassId.h"

namespace {

struct ClassIdSets {
    YPairSet* ids;         // key = value = class id
    YStringList* pending;  // class names not yet looked up
};

ClassIdSets& Sets()
{
    static ClassIdSets sets{nullptr, nullptr};
    return sets;
}

void* IdKey(int id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }

void AddId(int classId)
{
    ClassIdSets& s = Sets();
    if (!s.ids)
        s.ids = new (std::nothrow) YPairSet(20);
    if (s.ids)
        s.ids->Add(IdKey(classId), IdKey(classId));
}

// The list is deleted after one pass, so a name whose class registers only after that query must
// be added again.
void ConvertPending()
{
    ClassIdSets& s = Sets();
    if (!s.pending)
        return;
    for (int i = 0; i < s.pending->GetCount(); ++i) {
        // An unknown name gives id 0, which no class has: nothing to add.
        const int id = YClassId::FindByName(s.pending->GetStringAt(i));
        if (id != 0)
            AddId(id);
    }
    delete s.pending;
    s.pending = nullptr;
}

} // namespace

void AddClassIdToSet(int classId) { AddId(classId); }

void AddClassNameToSet(const char* className)
{
    if (!className)
        return;
    ClassIdSets& s = Sets();
    if (!s.pending)
        s.pending = new (std::nothrow) YStringList;
    if (s.pending)
        s.pending->Add(className);
}

bool IsClassIdInSet(int classId)
{
    ConvertPending();
    YPairSet* ids = Sets().ids;
    if (!ids)
        return false;
    // The index decides, since a stored id 0 has a null value that would look like a miss.
    int index = -1;
    ids->Get(IdKey(classId), &index);
    return index >= 0;
}

int GetClassIdSetCount()
{
    ConvertPending();
    const YPairSet* ids = Sets().ids;
    return ids ? ids->GetCount() : 0;
}

int GetClassIdSetEntry(int index)
{
    YPairSet* ids = Sets().ids;
    if (!ids)
        return 0;
    void* key = nullptr;
    ids->GetFromIndex(index, &key);
    return static_cast<int>(reinterpret_cast<intptr_t>(key));
}

void ReleaseClassIdSets()
{
    ClassIdSets& s = Sets();
    delete s.ids;
    s.ids = nullptr;
    delete s.pending;
    s.pending = nullptr;
}
