// The object's property list: adding, removing and destroying properties,
// the references that die with a property, dynamic, reference and
// user-defined properties made at run time, and copies between objects.
//
// Long lists keep an index of their names, so that finding a property by
// name and finding a free name for the N-th property of one name cost the
// same whatever the list holds.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kernel/YKeyedHash.h"
#include "kernel/YObjectIdRegistry.h"
#include "object/YDataType.h"
#include "object/YObject.h"
#include "object/YPlugHold.h"
#include "object/YProperty.h"
#include "object/YTypedProperty.h"

namespace {

// Lists shorter than this are searched by walking them, which costs less
// than keeping an index up to date.
constexpr int kIndexedPropertyCount = 32;
// Indexes of lists up to this many entries are shared between objects of
// the same names. An object that grows while another one of its names
// follows it copies the index at each entry: past this length each object
// keeps its own, so that lists grown in turns stay linear to make.
constexpr size_t kSharedPropertyCount = 1024;
// An empty list takes room for kFirstPropertyList entries, a full one of
// that many grows to kSecondPropertyList, then to kSmallPropertyList, and
// longer ones by half (16, 24, 36, 54: a node's property set fills its list
// exactly). An object of ten properties so grows its list twice, to the
// twelve entries it would reach in steps of four.
constexpr int kFirstPropertyList = 4;
constexpr int kSecondPropertyList = 12;
constexpr int kSmallPropertyList = 16;

// Whether two names are equal. The names of one list mostly differ in
// their first two bytes, compared here before the library's comparison.
inline bool SameName(const char* a, const char* b)
{
    return a[0] == b[0] && (a[0] == '\0' || (a[1] == b[1] && (a[1] == '\0' || std::strcmp(a + 2, b + 2) == 0)));
}

bool IsOwnedProperty(const YProperty* property)
{
    return property->TestDefinitionFlag(YPropertyDef::kSeparateObject);
}

// Whether reference properties may point at the property. Only
// destinations or typed children can lead to references: most properties
// have neither, and nothing need be looked for or held for them.
bool MayBeReferenced(const YProperty& property)
{
    return !property.IsReference() && (property.GetDstCount() != 0 || property.GetTypedChildCount() != 0);
}

// "name n" for the n-th candidate of a taken name.
std::string NumberedName(const std::string& base, unsigned long long n)
{
    return base + ' ' + std::to_string(n);
}

// Splits "base n" (n decimal, without leading zeros) into its parts; false
// for names of another form.
bool SplitNumberedName(const std::string& name, std::string& base, unsigned long long& n)
{
    const size_t blank = name.rfind(' ');
    if (blank == std::string::npos)
        return false;
    const size_t digits = name.size() - blank - 1;
    if (digits == 0 || digits > 19 || (digits > 1 && name[blank + 1] == '0'))
        return false;
    n = 0;
    for (size_t i = blank + 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return false;
        n = n * 10 + static_cast<unsigned long long>(name[i] - '0');
    }
    base = name.substr(0, blank);
    return true;
}

// The dynamic property of a kind, made for its owner and taken into its list.
template <class Kind>
YProperty* MakeDynamic(YObject* owner, const char* name, const YDataType* dataType, bool userDefined,
                       YProperty* target)
{
    return new (std::nothrow) YTypedProperty<Kind>(owner, name, dataType, userDefined, target, 0);
}

// Gives a full property list room for more entries. Short lists grow in a
// few fixed steps, long ones by half, so that a set of many properties is not
// copied again for every few of them. The keys of an index of the object's
// own follow the list's room, so that neither outgrows it.
//
// Listing an entry calls it, and so does CreateProperty before the property
// is made, so that the property is the object's newest heap block: freed,
// that small block waits in the C heap's free lists, whereas the list's
// larger block, freed last where the heap ends, would make the heap merge
// every small block freed before it (the properties of all the objects
// released earlier) at once.
template <class NameIndex>
void GrowFullList(YTypedArray<YPlugRef>& list, NameIndex* names)
{
    const int count = list.GetCount();
    if (count != list.GetCapacity())
        return;
    int capacity = count + count / 2;
    if (count < kFirstPropertyList)
        capacity = kFirstPropertyList;
    else if (count < kSecondPropertyList)
        capacity = kSecondPropertyList;
    else if (count < kSmallPropertyList)
        capacity = kSmallPropertyList;
    (void)list.SetCapacity(capacity);
    if (names && !names->shared)
        names->keys.reserve(static_cast<size_t>(list.GetCapacity()));
}

using DynamicMaker = YProperty* (*)(YObject*, const char*, const YDataType*, bool, YProperty*);

// What CreateProperty makes for a value type: the property class, and the
// value type it carries once made (enumerations and actions are stored as
// integers and booleans).
struct DynamicKind {
    DynamicMaker make;
    int valueType;
};

DynamicKind DynamicKindOf(int valueType)
{
    switch (valueType) {
    case eValueInt: return {&MakeDynamic<int>, eValueInt};
    case eValueBool: return {&MakeDynamic<bool>, eValueBool};
    case eValueDouble: return {&MakeDynamic<double>, eValueDouble};
    case eValueEnum: return {&MakeDynamic<int>, eValueEnum};
    case eValueTime: return {&MakeDynamic<YTime>, eValueTime};
    case eValueString: return {&MakeDynamic<YString>, eValueString};
    case eValueObject: return {&MakeDynamic<YPropertyKind::Object>, eValueObject};
    case eValueVector3D: return {&MakeDynamic<YPropertyKind::Vector3D>, eValueVector3D};
    case eValueColorRGB: return {&MakeDynamic<YPropertyKind::ColorRGB>, eValueColorRGB};
    case eValueColorRGBA: return {&MakeDynamic<YPropertyKind::ColorRGBA>, eValueColorRGBA};
    case eValueAction: return {&MakeDynamic<bool>, eValueAction};
    case eValueReference: return {&MakeDynamic<YPropertyKind::Reference>, eValueReference};
    default: return {nullptr, eValueUnknown};
    }
}

} // namespace

// --- Name index ------------------------------------------------------------------

// A hash table of list positions by name, with the hash of each listed
// entry's name kept per position: about 12 bytes per property. A name
// search probes the table and reads the names of the properties it meets,
// so an entry whose property is gone never answers. Entries whose
// properties' renames may not reach this object make the index untrusted
// while they are listed (searches walk the list instead).
//
// The index holds positions and name hashes only, never a property, so
// objects whose lists were filled with the same names in the same order
// (every property set of one class, made the same way) can use one index.
// Such indexes (up to kSharedPropertyCount entries) are shared: kept in a
// process-wide table by their sequence of keys, counted by the objects
// using them, and never changed while shared. An object adding an entry moves to the shared index of its
// longer sequence (changing its own in place when it is the only user);
// any other change first gives the object an index of its own.
struct YObject::PropertyNameIndex {
    static constexpr int32_t kEmpty = -1;
    static constexpr int32_t kRemoved = -2;
    static constexpr uint32_t kUnheard = 1; // low bit of a key; the rest is the name's hash
    static constexpr size_t kMinSlots = 64;

    // Per list position: the hash of the name the entry is filed under,
    // with kUnheard.
    std::vector<uint32_t> keys;
    // Open addressing, linear probing: list positions, kEmpty or kRemoved.
    std::vector<int32_t> slots;
    size_t filled = 0; // slots not empty (positions and removed ones)
    int unheard = 0;
    // Whether a property may be listed more than once; until then a
    // property's entry is found by a search from the end.
    bool repeated = false;
    // For each name whose numbered names were searched: every "name n" with
    // n below the value is taken. Made by the first such search.
    using FirstFree = std::unordered_map<std::string, unsigned long long, YKeyedNameHash>;
    std::unique_ptr<FirstFree> firstFree;

    // The keyed hash of the name: names come from files, so no file may
    // choose names that crowd one probe run. One key serves the whole
    // process, as indexes of the same names are shared by their keys.
    static uint32_t HashOf(const char* name)
    {
        static const YKeyedNameHash hash;
        return static_cast<uint32_t>(hash(std::string_view(name))) & ~kUnheard;
    }

    bool IsTrusted() const { return unheard == 0; }

    size_t Home(uint32_t key) const { return (key >> 1) & (slots.size() - 1); }

    // Sharing: the hash of the keys in order (kept by Add, read only while
    // shared), the objects using a shared index (changed under the table's
    // lock), and whether the index is in the table.
    uint64_t sequence = 0;
    int users = 1;
    bool shared = false;

    // The key of an entry filed under the name (null for the entry of a
    // property that is gone).
    static uint32_t KeyOf(const char* name, bool heard)
    {
        return (name ? HashOf(name) : 0) | (heard ? 0 : kUnheard);
    }
    static uint64_t NextSequence(uint64_t sequence, uint32_t key)
    {
        return (sequence ^ key) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
    }

    // Appends the entry of the next list position.
    void Add(const char* name, bool heard)
    {
        const uint32_t key = KeyOf(name, heard);
        sequence = NextSequence(sequence, key);
        keys.push_back(key);
        unheard += heard ? 0 : 1;
        if ((filled + 1) * 4 > slots.size() * 3)
            Rebuild(keys.size());
        else
            Insert(static_cast<int32_t>(keys.size() - 1));
    }

    // Drops the entry of a list position; the later ones move down by one.
    void Remove(int position)
    {
        const size_t at = Find(position);
        if (at < slots.size())
            slots[at] = kRemoved;
        unheard -= (keys[static_cast<size_t>(position)] & kUnheard) ? 1 : 0;
        keys.erase(keys.begin() + position);
        if (static_cast<size_t>(position) != keys.size()) {
            for (int32_t& slot : slots)
                slot -= slot > position ? 1 : 0;
        }
        // Removed slots lengthen every probe: once they outnumber the
        // entries, the table is made again for the entries left.
        if (filled - keys.size() > keys.size() + kMinSlots / 4)
            Rebuild(keys.size());
    }

    // Files the entry of a list position under its property's new name.
    void Rename(int position, const YProperty* property)
    {
        const size_t at = Find(position);
        if (at < slots.size())
            slots[at] = kRemoved;
        uint32_t& key = keys[static_cast<size_t>(position)];
        key = HashOf(property->GetName()) | (key & kUnheard);
        Insert(position);
    }

    // The position of the first entry of the name, or -1; nameAt answers the
    // name an entry is filed under (null for none).
    template <class NameAt>
    int Search(const char* name, NameAt nameAt) const
    {
        const uint32_t hash = HashOf(name);
        int first = -1;
        for (size_t at = Home(hash);; at = (at + 1) & (slots.size() - 1)) {
            const int32_t position = slots[at];
            if (position == kEmpty)
                return first;
            if (position < 0 || (keys[static_cast<size_t>(position)] & ~kUnheard) != hash ||
                (first >= 0 && position > first))
                continue;
            const char* filed = nameAt(position);
            if (filed && std::strcmp(filed, name) == 0)
                first = position;
        }
    }

    // Lowers the first free number of the name's base when the name is a
    // numbered one given up.
    void NameFreed(const char* name)
    {
        if (!firstFree)
            return;
        std::string base;
        unsigned long long n = 0;
        if (SplitNumberedName(name, base, n)) {
            const auto free = firstFree->find(base);
            if (free != firstFree->end() && n < free->second)
                free->second = n;
        }
    }

    // --- Sharing. Each takes over the caller's use of the index it is given
    // and answers the index the caller uses from then on.
    using Holder = std::unique_ptr<PropertyNameIndex, PropertyNameIndexDeleter>;

    // A new index of the caller's own joins the table, or gives way to the
    // shared one of the same keys (and is deleted). An index that knows of
    // repeated entries or numbered names stays the caller's own.
    static PropertyNameIndex* Share(PropertyNameIndex* index)
    {
        if (index->repeated || index->firstFree || index->keys.size() > kSharedPropertyCount)
            return index;
        Table& table = SharedTable();
        std::lock_guard<std::mutex> lock(table.mutex);
        if (PropertyNameIndex* found = FindLocked(table, index->sequence, index->keys, nullptr)) {
            ++found->users;
            delete index;
            return found;
        }
        table.indexes.emplace(index->sequence, index);
        index->shared = true;
        return index;
    }

    // The shared index of the keys of a shared index followed by the
    // property's entry. Null when memory ran out (the given one released).
    static PropertyNameIndex* Extend(PropertyNameIndex* index, const char* name, bool heard)
    {
        const uint32_t key = KeyOf(name, heard);
        const uint64_t sequence = NextSequence(index->sequence, key);
        Table& table = SharedTable();
        std::lock_guard<std::mutex> lock(table.mutex);
        if (PropertyNameIndex* found = FindLocked(table, sequence, index->keys, &key)) {
            ++found->users;
            DropLocked(table, index);
            return found;
        }
        PropertyNameIndex* extended = index;
        if (index->users == 1) {
            EraseLocked(table, index);
        } else {
            extended = Copy(*index);
            --index->users;
            if (!extended)
                return nullptr;
        }
        extended->Add(name, heard);
        table.indexes.emplace(extended->sequence, extended);
        extended->shared = true;
        return extended;
    }

    // Gives the holder an index of its own before it changes (the shared
    // one itself when no other object uses it); the holder is emptied when
    // memory ran out.
    static void MakeOwn(Holder& names)
    {
        if (!names || !names->shared)
            return;
        PropertyNameIndex* index = names.release();
        Table& table = SharedTable();
        std::lock_guard<std::mutex> lock(table.mutex);
        if (index->users == 1) {
            EraseLocked(table, index);
            index->shared = false;
            names.reset(index);
            return;
        }
        --index->users;
        names.reset(Copy(*index));
    }

    // Drops the holder's use of a shared index before its list is emptied:
    // searches walk the list meanwhile, rather than each removal taking a
    // copy of the index of its own to change.
    static void DropShared(Holder& names)
    {
        if (names && names->shared)
            names.reset();
    }

    // Drops the caller's use; the last use of an index deletes it.
    static void Release(PropertyNameIndex* index)
    {
        if (!index->shared) {
            delete index;
            return;
        }
        Table& table = SharedTable();
        std::lock_guard<std::mutex> lock(table.mutex);
        DropLocked(table, index);
    }

private:
    struct Table {
        std::mutex mutex;
        std::unordered_multimap<uint64_t, PropertyNameIndex*> indexes; // by sequence
    };
    static Table& SharedTable()
    {
        static Table* table = new Table; // outlives every static object
        return *table;
    }

    // The shared index whose keys are the given ones, followed by the extra
    // key when there is one; null when none is.
    static PropertyNameIndex* FindLocked(Table& table, uint64_t sequence, const std::vector<uint32_t>& keys,
                                         const uint32_t* extra)
    {
        const size_t count = keys.size() + (extra ? 1 : 0);
        const auto range = table.indexes.equal_range(sequence);
        for (auto at = range.first; at != range.second; ++at) {
            const PropertyNameIndex* candidate = at->second;
            if (candidate->keys.size() == count && std::equal(keys.begin(), keys.end(), candidate->keys.begin()) &&
                (!extra || candidate->keys.back() == *extra))
                return at->second;
        }
        return nullptr;
    }

    static void EraseLocked(Table& table, PropertyNameIndex* index)
    {
        const auto range = table.indexes.equal_range(index->sequence);
        for (auto at = range.first; at != range.second; ++at) {
            if (at->second == index) {
                table.indexes.erase(at);
                return;
            }
        }
    }

    static void DropLocked(Table& table, PropertyNameIndex* index)
    {
        if (--index->users > 0)
            return;
        EraseLocked(table, index);
        delete index;
    }

    // An index of one's own with the same entries; null when memory ran out.
    static PropertyNameIndex* Copy(const PropertyNameIndex& from)
    {
        PropertyNameIndex* copy = new (std::nothrow) PropertyNameIndex;
        if (!copy)
            return nullptr;
        copy->keys = from.keys;
        copy->slots = from.slots;
        copy->filled = from.filled;
        copy->unheard = from.unheard;
        copy->repeated = from.repeated;
        copy->sequence = from.sequence;
        return copy;
    }

    // The slot holding the position, or slots.size() when none does.
    size_t Find(int position) const
    {
        const int32_t wanted = static_cast<int32_t>(position);
        for (size_t at = Home(keys[static_cast<size_t>(position)]);; at = (at + 1) & (slots.size() - 1)) {
            if (slots[at] == wanted)
                return at;
            if (slots[at] == kEmpty)
                return slots.size();
        }
    }

    void Insert(int32_t position)
    {
        size_t at = Home(keys[static_cast<size_t>(position)]);
        while (slots[at] >= 0)
            at = (at + 1) & (slots.size() - 1);
        filled += slots[at] == kEmpty ? 1 : 0;
        slots[at] = position;
    }

    // A table of room for twice the entries, holding every position.
    void Rebuild(size_t entries)
    {
        size_t size = kMinSlots;
        while (size < entries * 2)
            size *= 2;
        slots.assign(size, kEmpty);
        filled = 0;
        for (size_t position = 0; position < keys.size(); ++position)
            Insert(static_cast<int32_t>(position));
    }
};

void YObject::PropertyNameIndexDeleter::operator()(PropertyNameIndex* index) const
{
    PropertyNameIndex::Release(index);
}

void YObject::ListProperty(YProperty* property)
{
    // The entry is the property's handle: one without (memory ran out when
    // it was made) could not be told from a property that is gone.
    const YPlugRef ref(property);
    if (!ref.IsValid())
        return;
    ListEntry(ref, property, property->GetName(), HearsRenamesOf(property));
}

void YObject::ListPropertySlot(uint32_t slot)
{
    if (slot != 0)
        ListEntry(YPlugRef::Slot(slot), nullptr, GetSlotName(slot), true);
}

bool YObject::ReturnPropertyToSlot(int index, uint32_t slot)
{
    if (slot == 0 || !mProperties.IsValidIndex(index) || mProperties.GetAt(index).IsSlot())
        return false;
    YProperty* property = PropertyAt(index);
    if (!property || property->mListings != 1 || !HearsRenamesOf(property))
        return false;
    // The entry keeps its place and name: watchers of the list's order
    // (pending user properties) see the same list, as when a slot is made.
    mProperties.SetAt(index, YPlugRef::Slot(slot));
    property->mListings = 0;
    return true;
}

void YObject::ListEntry(const YPlugRef& entry, YProperty* property, const char* name, bool heard)
{
    PropertyListChanging();
    GrowFullList(mProperties, mPropertyNames.get());
    // A property listed somewhere already may be listed here already.
    const bool repeat = property && mPropertyNames && !mPropertyNames->repeated && property->mListings > 0 &&
                        IndexOfProperty(property) >= 0;
    if (mProperties.Add(entry) < 0)
        return;
    if (property && property->mListings < UINT16_MAX)
        ++property->mListings;
    if (mPropertyNames && mPropertyNames->shared && !repeat && mPropertyNames->keys.size() < kSharedPropertyCount) {
        mPropertyNames.reset(PropertyNameIndex::Extend(mPropertyNames.release(), name, heard));
    } else if (mPropertyNames) {
        PropertyNameIndex::MakeOwn(mPropertyNames);
        if (mPropertyNames) {
            mPropertyNames->repeated = mPropertyNames->repeated || repeat;
            mPropertyNames->Add(name, heard);
        }
    }
    // An index lost for want of memory is made again by a later entry.
    if (!mPropertyNames && mProperties.GetCount() >= kIndexedPropertyCount)
        MakePropertyNameIndex();
}

void YObject::MakePropertyNameIndex()
{
    mPropertyNames.reset(new (std::nothrow) PropertyNameIndex);
    if (!mPropertyNames)
        return;
    mPropertyNames->keys.reserve(static_cast<size_t>(mProperties.GetCapacity()));
    for (int i = 0; i < mProperties.GetCount(); ++i) {
        YProperty* listed = PropertyAt(i);
        // A property listed more than once says so by its count of listings.
        if (listed && listed->mListings > 1)
            for (int j = 0; j < i && !mPropertyNames->repeated; ++j)
                mPropertyNames->repeated = PropertyAt(j) == listed;
        // A placeholder's property will be this object's own.
        const bool heard = mProperties.GetAt(i).IsSlot() || (listed && HearsRenamesOf(listed));
        mPropertyNames->Add(EntryName(i), heard);
    }
    mPropertyNames.reset(PropertyNameIndex::Share(mPropertyNames.release()));
}

bool YObject::HearsRenamesOf(const YProperty* property) const
{
    // Rename events go up to the property's owner, unless it is a typed
    // child whose events skip the owner.
    // The plug's flags: a property's own flags (GetFlags) hide them, and
    // share their bits (kNotSaved is kOwnedTypedChild's bit).
    return property->GetOwner() == this && !(property->YPlug::GetFlags() & YPlug::kOwnedTypedChild);
}

void YObject::UnlistProperty(int index)
{
    PropertyListChanging();
    YProperty* property = PropertyAt(index);
    if (mPropertyNames)
        PropertyNameIndex::MakeOwn(mPropertyNames);
    if (mPropertyNames) {
        // The entry's name is free again.
        if (const char* name = EntryName(index))
            mPropertyNames->NameFreed(name);
        mPropertyNames->Remove(index);
    }
    mProperties.RemoveAt(index);
    if (property && property->mListings < UINT16_MAX)
        --property->mListings;
    if (mProperties.GetCount() == 0)
        mPropertyNames.reset();
}

void YObject::PropertyRenaming(YProperty* property)
{
    // The name it leaves may be a numbered one, free from now on (a rename
    // refused later leaves it taken, which only costs a longer search).
    if (property && mPropertyNames)
        mPropertyNames->NameFreed(property->GetName());
}

void YObject::PropertyRenamed(YProperty* property)
{
    // A property listed nowhere (named while it is made) has no entry to
    // file: no search, and a shared index stays shared.
    if (!property || !mPropertyNames || property->mListings == 0)
        return;
    // Every entry of the property; a property listed once is found from
    // the end, where the newest ones are.
    if (!mPropertyNames->repeated) {
        const int at = LastIndexOfProperty(property);
        if (at < 0)
            return;
        PropertyNameIndex::MakeOwn(mPropertyNames);
        if (mPropertyNames)
            mPropertyNames->Rename(at, property);
        return;
    }
    PropertyNameIndex::MakeOwn(mPropertyNames);
    if (!mPropertyNames)
        return;
    for (int i = 0; i < mProperties.GetCount(); ++i)
        if (PropertyAt(i) == property)
            mPropertyNames->Rename(i, property);
}

int YObject::LastIndexOfProperty(const YProperty* property) const
{
    for (int i = mProperties.GetCount() - 1; i >= 0; --i)
        if (PropertyAt(i) == property)
            return i;
    return -1;
}

YProperty* YObject::FindProperty(const char* name) const
{
    const int at = FindPropertyIndex(name);
    return at >= 0 ? GetProperty(at) : nullptr;
}

int YObject::FindPropertyIndex(const char* name) const
{
    if (!name)
        return -1;
    if (mPropertyNames && mPropertyNames->IsTrusted())
        return mPropertyNames->Search(name, [this](int i) { return EntryName(i); });
    // The walk keeps the list's start and length at hand; asking a
    // placeholder's name (a call into the class) reads them again.
    int count = mProperties.GetCount();
    const YPlugRef* entries = count > 0 ? &mProperties.GetAt(0) : nullptr;
    for (int i = 0; i < count; ++i) {
        const YPlugRef& entry = entries[i];
        const char* filed = nullptr;
        if (entry.IsSlot()) {
            filed = GetSlotName(entry.GetSerial());
            count = mProperties.GetCount();
            entries = count > 0 ? &mProperties.GetAt(0) : nullptr;
        } else if (const YPlug* plug = entry.Get()) {
            filed = static_cast<const YProperty*>(plug)->GetName();
        }
        if (filed && SameName(filed, name))
            return i;
    }
    return -1;
}

const char* YObject::EntryName(int index) const
{
    const YPlugRef& entry = mProperties.GetAt(index);
    if (entry.IsSlot())
        return GetSlotName(entry.GetSerial());
    const YProperty* property = PropertyAt(index);
    return property ? property->GetName() : nullptr;
}

const char* YObject::PeekPropertyName(int index) const
{
    return mProperties.IsValidIndex(index) ? EntryName(index) : nullptr;
}

uint32_t YObject::PeekPropertyDefinitionFlags(int index) const
{
    if (!mProperties.IsValidIndex(index))
        return 0;
    const YPlugRef& entry = mProperties.GetAt(index);
    if (entry.IsSlot())
        return GetSlotDefinitionFlags(entry.GetSerial());
    const YProperty* property = PropertyAt(index);
    return property ? property->GetDefinition().flags : 0;
}

YProperty* YObject::MakeSlotProperty(uint32_t) { return nullptr; }

const char* YObject::GetSlotName(uint32_t) const { return ""; }

uint32_t YObject::GetSlotDefinitionFlags(uint32_t) const { return 0; }

YProperty* YObject::MakeSlotAt(int index) const
{
    // Asked for from const queries too: the placeholder stood for the
    // property all along, so making it changes nothing they could see.
    return const_cast<YObject*>(this)->GetSlotProperty(mProperties.GetAt(index).GetSerial(), index);
}

int YObject::FindPropertySlot(uint32_t slot, int hint) const
{
    const YPlugRef placeholder = YPlugRef::Slot(slot);
    if (mProperties.IsValidIndex(hint) && mProperties.GetAt(hint) == placeholder)
        return hint;
    for (int i = 0; i < mProperties.GetCount(); ++i)
        if (mProperties.GetAt(i) == placeholder)
            return i;
    return -1;
}

YProperty* YObject::GetSlotProperty(uint32_t slot, int hint)
{
    if (slot == 0)
        return nullptr;
    YProperty* property = MakeSlotProperty(slot);
    const YPlugRef ref(property);
    if (!ref.IsValid())
        return nullptr;
    // The maker may have reached the list: the placeholder is looked for
    // after it.
    const int at = FindPropertySlot(slot, hint);
    if (at < 0)
        return property;
    mProperties.SetAt(at, ref);
    if (property->mListings < UINT16_MAX)
        ++property->mListings;
    // Filed as heard: a property whose renames do not reach this object
    // makes name searches walk the list.
    if (mPropertyNames && !HearsRenamesOf(property)) {
        PropertyNameIndex::MakeOwn(mPropertyNames);
        if (mPropertyNames) {
            mPropertyNames->keys[static_cast<size_t>(at)] |= PropertyNameIndex::kUnheard;
            ++mPropertyNames->unheard;
        }
    }
    return property;
}

YString YObject::NumberedPropertyName(const char* name)
{
    const std::string base(name);
    unsigned long long first = 0;
    unsigned long long* memo = nullptr;
    // The memo of free numbers changes the index: it must be this object's.
    if (mPropertyNames && mPropertyNames->IsTrusted())
        PropertyNameIndex::MakeOwn(mPropertyNames);
    if (mPropertyNames && mPropertyNames->IsTrusted()) {
        if (!mPropertyNames->firstFree)
            mPropertyNames->firstFree.reset(new (std::nothrow) PropertyNameIndex::FirstFree);
        if (mPropertyNames->firstFree) {
            memo = &(*mPropertyNames->firstFree)[base];
            first = *memo;
        }
    }
    for (unsigned long long n = first;; ++n) {
        const std::string candidate = NumberedName(base, n);
        if (FindPropertyIndex(candidate.c_str()) < 0) {
            if (memo)
                *memo = n;
            return YString(candidate.c_str());
        }
    }
}

// --- List ----------------------------------------------------------------------

int YObject::GetChildCount() const { return mProperties.GetCount(); }

YPlug* YObject::GetChild(int index) const { return GetProperty(index); }

bool YObject::RemoveChild(YPlug* child)
{
    // The list must not keep a property that another object now owns (and
    // may release without this one hearing of it).
    if (child && child->GetOwner() == this && child->IsA(YProperty::StaticClassId())) {
        const int at = IndexOfProperty(static_cast<YProperty*>(child));
        if (at >= 0)
            TakeOutProperty(at);
    }
    return YPlug::RemoveChild(child);
}

int YObject::IndexOfProperty(const YProperty* property) const
{
    if (!property)
        return -1;
    // A long list whose properties are each listed once finds a property
    // from the end, where the newest ones and the next to be removed are.
    if (mPropertyNames && !mPropertyNames->repeated)
        return LastIndexOfProperty(property);
    // Compared by address, so that the property itself is not read.
    for (int i = 0; i < mProperties.GetCount(); ++i)
        if (PropertyAt(i) == property)
            return i;
    return -1;
}

bool YObject::AddOwnedProperty(YProperty* property)
{
    if (!property)
        return false;
    AddProperty(property);
    return GetProperty(GetPropertyCount() - 1) == property || IndexOfProperty(property) >= 0;
}

const char* YObject::GetObjectFullName() { return GetFullName(); }

int YObject::AddProperty(YProperty* property)
{
    if (!property)
        return -1;
    YPlugHold hold(this);
    const bool owned = IsOwnedProperty(property);
    OnPropertyListChanged(8, property, owned, 0);
    ListProperty(property);
    OnPropertyListChanged(11, property, owned, 0);
    return -1;
}

int YObject::RemoveProperty(int index)
{
    if (index < 0 || index >= mProperties.GetCount())
        return 1;
    // A placeholder's property is made, so that the hooks hear it as before.
    const bool slot = mProperties.GetAt(index).IsSlot();
    YProperty* property = slot ? MakeSlotAt(index) : PropertyAt(index);
    if (slot && !property)
        return 1;
    if (!property) {
        // The entry of a property that is gone: nothing to tell about it.
        UnlistProperty(index);
        return 0;
    }
    YPlugHold hold(this);
    YPlugHold holdProperty(property);
    const bool owned = IsOwnedProperty(property);
    OnPropertyListChanged(9, property, owned, 0);
    DestroyReferencesTo(property);
    // The hooks and the references' owners may have changed the list.
    const int at = index < mProperties.GetCount() && PropertyAt(index) == property ? index
                                                                                  : IndexOfProperty(property);
    if (at >= 0)
        TakeOutProperty(at);
    OnPropertyListChanged(12, property, owned, 0);
    return 0;
}

int YObject::DestroyProperty(int index)
{
    YProperty* property = GetProperty(index);
    if (!property)
        return 1;
    // The entry is the property's handle when it names the property.
    const YPlugRef ref = mProperties.GetAt(index).Get() == property ? mProperties.GetAtValue(index)
                                                                     : YPlugRef(property);
    if (RemoveProperty(index) != 0)
        return 1;
    // A hook may have released it meanwhile.
    if (!ref.IsValid())
        return 0;
    if (IsOwnedProperty(property)) {
        property->Release();
        // Held elsewhere, the property goes at its last unlock, which may
        // come after this object: it no longer names it as its owner. While
        // the list still holds it (it was listed twice), it keeps its owner,
        // whose list its end must leave.
        if (ref.IsValid() && property->GetOwner() == this && IndexOfProperty(property) < 0)
            property->SetOwner(nullptr);
    } else {
        // The member stays with its object; what its ends refuse to let go
        // stays connected, and the removal is done all the same.
        YPlugHold holdProperty(property);
        (void)property->DisconnectAllSrc();
        (void)property->DisconnectAllDst();
    }
    return 0;
}

void YObject::DestroyReferencesTo(YProperty* property)
{
    if (!property || !MayBeReferenced(*property))
        return;
    YPlugHold hold(property);
    for (int i = property->GetReferencingCount() - 1; i >= 0;
         i = std::min(i, property->GetReferencingCount()) - 1) {
        YProperty* reference = property->GetReferencingProperty(i);
        YObject* owner = reference ? reference->GetOwnerObject() : nullptr;
        if (owner) {
            YPlugHold holdOwner(owner);
            owner->DestroyPropertyByPointer(reference);
        }
    }
}

void YObject::TakeOutProperty(int index)
{
    YProperty* property = PropertyAt(index);
    UnlistProperty(index);
    if (!property)
        return;
    // The registry's table must not keep naming a property that left its
    // object (Destroy empties the list before the object's ids go back).
    const YPropertyDef& definition = static_cast<const YProperty*>(property)->GetDefinition();
    if (mIdRegistry && (definition.flags & YPropertyDef::kTakesPropertyId) && definition.index >= 0 &&
        mIdRegistry->GetProperty(definition.index) == property) {
        mIdRegistry->ReleasePropertyId(definition.index);
        property->GetDefinition().index = -1;
    }
}

void YObject::ReleaseListedProperties()
{
    // An object deleted without Destroy still lists its properties. Entries
    // of properties that went before it (members of a derived class) are
    // dropped unread; the others are destroyed as Destroy would (the owned
    // ones are released), and one that still lives stops naming this object
    // as its owner.
    PropertyNameIndex::DropShared(mPropertyNames);
    for (int i = mProperties.GetCount() - 1; i >= 0; i = std::min(i, mProperties.GetCount()) - 1) {
        const YPlugRef ref = mProperties.GetAtValue(i);
        YProperty* property = PropertyAt(i);
        if (!property) {
            UnlistProperty(i);
            continue;
        }
        DestroyProperty(i);
        if (ref.IsValid() && property->GetOwner() == this)
            property->SetOwner(nullptr);
    }
}

Y_ALWAYS_INLINE bool YObject::ReleaseUnheardProperty(int index)
{
    const YPlugRef ref = mProperties.GetAtValue(index);
    YProperty* property = static_cast<YProperty*>(ref.Get());
    // A member is not released, one listed twice keeps an entry, and the
    // references to one go before its own end: DestroyProperty handles
    // those. Any other connection is cut by the release as it would be
    // there, and a held property's release only marks it there as well.
    if (!property || property->mListings != 1 || !IsOwnedProperty(property) || MayBeReferenced(*property))
        return false;
    // The last entry of a list without name index only drops off its end;
    // the list hook it would call does nothing on a plain object.
    if (!mPropertyNames && !mIdRegistry && index == mProperties.GetCount() - 1) {
        mProperties.DropLast();
        property->mListings = 0;
    } else {
        TakeOutProperty(index);
    }
    property->Release();
    // As DestroyProperty leaves it: a property that still lives (its class
    // kept it) no longer names this object as its owner.
    if (ref.IsValid() && property->GetOwner() == this && IndexOfProperty(property) < 0)
        property->SetOwner(nullptr);
    return true;
}

void YObject::RemoveAllProperties()
{
    YPlugHold hold(this);
    PropertyNameIndex::DropShared(mPropertyNames);
    // A placeholder has nothing to disconnect or release: it only leaves.
    // Whether anyone could hear a property's end is asked again for each
    // one, as the end of the one before may have changed the answer.
    // A derived class's list hooks hear every removal.
    const bool plain = typeid(*this) == typeid(YObject);
    for (int i = mProperties.GetCount() - 1; i >= 0; i = std::min(i, mProperties.GetCount()) - 1) {
        if (mProperties.GetAt(i).IsSlot())
            UnlistProperty(i);
        else if (!plain || !PassesNothingOn() || !ReleaseUnheardProperty(i))
            DestroyProperty(i);
    }
}

int YObject::RemovePropertyByPointer(YProperty* property)
{
    const int at = IndexOfProperty(property);
    return at >= 0 ? RemoveProperty(at) : 1;
}

int YObject::DestroyPropertyByPointer(YProperty* property)
{
    const int at = IndexOfProperty(property);
    return at >= 0 ? DestroyProperty(at) : 1;
}

// --- Properties made at run time -------------------------------------------------------

YProperty* YObject::CreateProperty(const char* name, int valueType, const YDataType* dataType, bool animatable,
                                   bool userDefined, YProperty* target)
{
    if (userDefined && HasObjectFlag(kNoUserProperties))
        return nullptr;
    const DynamicKind kind = DynamicKindOf(valueType);
    if (!kind.make)
        return nullptr;
    YPlugHold hold(this);
    // Properties store their names without double quotes: the name is made
    // unique in the form it will be stored in.
    const char* stored = name ? name : "";
    std::string unquoted;
    if (!YPropertyDef::IsStoredNameForm(stored)) {
        unquoted = stored;
        unquoted.erase(std::remove(unquoted.begin(), unquoted.end(), '"'), unquoted.end());
        stored = unquoted.c_str();
    }
    YString numbered;
    if (FindPropertyIndex(stored) >= 0) {
        numbered = NumberedPropertyName(stored);
        stored = numbered.Buffer();
    }
    GrowFullList(mProperties, mPropertyNames.get());
    YProperty* property =
        kind.make(this, stored, dataType, userDefined, valueType == eValueReference ? target : nullptr);
    if (!property)
        return nullptr;
    // The list is the property's only owner: one that did not get into it
    // (an AddProperty that refused it) would be lost.
    const int last = GetPropertyCount() - 1;
    if (GetProperty(last) != property && IndexOfProperty(property) < 0) {
        property->Release();
        return nullptr;
    }
    if (property->GetPropertyType() != kind.valueType)
        property->SetPropertyType(kind.valueType);
    // A listener of the limit change (when a list hook changed the limits)
    // may destroy the property.
    if (!(property->GetMinLimit() == 0.0 && property->GetMaxLimit() == 100.0)) {
        const YPlugRef ref(property);
        property->SetLimits(0.0, 100.0);
        // Still the property: its cell holds it, and holds a property.
        if (YProperty::FromPlug(ref.Get()) != property)
            return nullptr;
    }
    if (animatable)
        property->ModifyDefinitionFlag(YPropertyDef::kAnimatable, true);
    return property;
}

YProperty* YObject::CreateReferenceProperty(YProperty* target, const char* name)
{
    if (!target || target->GetPropertyType() == eValueObject)
        return nullptr;
    YPlugHold holdTarget(target);
    const bool named = name && *name;
    YString wanted;
    if (named) {
        wanted = name;
    } else {
        const YObject* owner = target->GetOwnerObject();
        wanted = owner ? owner->GetName() : "";
        wanted += ".";
        wanted += target->GetName();
    }
    YProperty* property =
        CreateProperty(wanted.Buffer(), eValueReference, nullptr, target->IsAnimatable(), true, target);
    if (!property)
        return nullptr;
    if (!property->IsConnectedSrc(target)) {
        RemoveUserProperty(property);
        return nullptr;
    }
    if (named)
        property->ModifyDefinitionFlag(YPropertyDef::kNamedReference, true);
    // A listener of the limit change may destroy the property or the target.
    const YPlugRef ref(property);
    property->SetLimits(target->GetMinLimit(), target->GetMaxLimit());
    // Still the property: its cell holds it, and holds a property.
    return YProperty::FromPlug(ref.Get()) == property ? property : nullptr;
}

YProperty* YObject::CreatePropertyLike(YProperty* property)
{
    if (!property)
        return nullptr;
    YPlugHold holdProperty(property);
    YProperty* target = property->IsReference() ? property->GetReferencedProperty() : nullptr;
    YProperty* made = nullptr;
    if (property->IsAnimatable()) {
        // Types without a value type of their own (a reference has no data
        // type) keep the property's value type, so that the copy is made.
        const YDataType* dataType = property->GetDataType();
        int valueType = YDataType::GetPropertyType(dataType);
        if (valueType == eValueUnknown)
            valueType = property->GetPropertyType();
        made = CreateProperty(property->GetName(), valueType, dataType, true, property->IsUserDefined(), target);
    } else {
        made = CreateProperty(property->GetName(), property->GetPropertyType(), nullptr, false,
                              property->IsUserDefined(), target);
    }
    if (!made)
        return nullptr;
    // A listener of the limit change may destroy the new property.
    const YPlugRef ref(made);
    made->SetLimits(property->GetMinLimit(), property->GetMaxLimit());
    return YProperty::FromPlug(ref.Get()) == made ? made : nullptr;
}

// --- User properties -------------------------------------------------------------

int YObject::GetUserPropertyCount() const
{
    int count = 0;
    for (int i = 0; i < mProperties.GetCount(); ++i) {
        const YProperty* property = PropertyAt(i);
        count += property && property->IsUserDefined() ? 1 : 0;
    }
    return count;
}

YProperty* YObject::GetUserProperty(int n) const
{
    if (n < 0)
        return nullptr;
    for (int i = 0; i < mProperties.GetCount(); ++i) {
        YProperty* property = PropertyAt(i);
        if (property && property->IsUserDefined() && n-- == 0)
            return property;
    }
    return nullptr;
}

int YObject::DestroyUserProperty(int n)
{
    YProperty* property = GetUserProperty(n);
    return property ? DestroyPropertyByPointer(property) : 1;
}

void YObject::RemoveUserProperty(YProperty* property)
{
    if (property && IndexOfProperty(property) >= 0 && property->IsUserDefined())
        DestroyPropertyByPointer(property);
}

void YObject::CopyUserProperties(YObject* other)
{
    if (!other)
        return;
    YPlugHold hold(this);
    YPlugHold holdOther(other);
    // The user properties the other object has now; making the copies may
    // change its list (it may be this object).
    YTypedArray<YPlugRef> originals(16);
    for (int i = 0; i < other->mProperties.GetCount(); ++i) {
        YProperty* property = other->PropertyAt(i);
        if (property && property->IsUserDefined())
            originals.Add(YPlugRef(property));
    }
    for (const YPlugRef& original : originals) {
        if (YPlug* plug = original.Get())
            (void)CreatePropertyLike(static_cast<YProperty*>(plug)); // a copy refused by a hook is left out
    }
}

int YObject::IndexOfUserPropertyFor(const YProperty* property) const
{
    int found = -1;
    int n = 0;
    for (int i = 0; i < mProperties.GetCount(); ++i) {
        YProperty* candidate = PropertyAt(i);
        if (!candidate || !candidate->IsUserDefined())
            continue;
        if (candidate->GetReferencedProperty() == property)
            found = n;
        ++n;
    }
    return property ? found : -1;
}

YProperty* YObject::FindUserPropertyLinkedTo(const YProperty* property) const
{
    if (!property)
        return nullptr;
    for (int i = mProperties.GetCount() - 1; i >= 0; --i) {
        YProperty* candidate = PropertyAt(i);
        if (candidate && candidate->IsUserDefined() && candidate->IsConnectedSrc(const_cast<YProperty*>(property)))
            return candidate;
    }
    return nullptr;
}

// --- Copies --------------------------------------------------------------------------

void YObject::CopyFrom(YObject* other, uint32_t flags)
{
    YPlugHold hold(this);
    if (flags & kCopyPropertyValues)
        CopyPropertyValues(other);
    if (flags & kCopyUserProperties)
        CopyUserProperties(other);
    if (flags & kCopyUserPropertyValues)
        CopyUserPropertyValues(other);
}

void YObject::CopyPropertyValues(YObject* other)
{
    if (!other || other == this || !IsA(other->GetClassId()))
        return;
    YPlugHold hold(this);
    YPlugHold holdOther(other);
    for (int i = 0; i < GetPropertyCount() && i < other->GetPropertyCount(); ++i)
        CopyPropertyValueAt(i, other);
}

void YObject::CopyPropertyValueAt(int index, YObject* other)
{
    YProperty* mine = GetProperty(index);
    YProperty* theirs = other->GetProperty(index);
    if (mine && theirs && !mine->IsAnimatable() && !theirs->IsAnimatable() &&
        std::strcmp(mine->GetName(), theirs->GetName()) == 0)
        mine->CopyFrom(theirs);
}

void YObject::CopyUserPropertyValues(YObject* other)
{
    if (!other || other == this || !IsA(other->GetClassId()))
        return;
    YPlugHold hold(this);
    YPlugHold holdOther(other);
    // Value events may change either list: both are read again each turn.
    for (int i = 0; i < other->GetPropertyCount(); ++i) {
        if (!(other->PeekPropertyDefinitionFlags(i) & YPropertyDef::kUserDefined))
            continue;
        YProperty* theirs = other->GetProperty(i);
        YProperty* mine = FindProperty(theirs->GetName());
        if (mine && mine->IsUserDefined())
            mine->CopyFrom(theirs);
    }
}

// --- Id registration -------------------------------------------------------------

int YObject::GetIdPropertyCount() const { return mProperties.GetCount(); }

YObjectIdProperty YObject::GetIdProperty(int index)
{
    // A placeholder's property takes no id: the registry passes over it.
    if (IsPropertySlot(index) && !(PeekPropertyDefinitionFlags(index) & YPropertyDef::kTakesPropertyId))
        return YObjectIdProperty{nullptr, PeekPropertyDefinitionFlags(index), nullptr};
    YProperty* property = GetProperty(index);
    if (!property)
        return YObjectIdProperty{nullptr, 0, nullptr};
    // Only properties that take an id hand out their index field (and with
    // it a definition of their own); the registry passes over the others.
    const uint32_t flags = static_cast<const YProperty*>(property)->GetDefinition().flags;
    if (!(flags & YPropertyDef::kTakesPropertyId))
        return YObjectIdProperty{property, flags, nullptr};
    return YObjectIdProperty{property, flags, &property->GetDefinition().index};
}
