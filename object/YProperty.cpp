#include "object/YProperty.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_set>

#include "kernel/YCompiler.h"
#include "kernel/YKeyedHash.h"
#include "kernel/YTruncate.h"
#include "kernel/YVector.h"
#include "object/YDataType.h"
#include "object/YObject.h"
#include "object/YPlugFilter.h"
#include "object/YPropertyObjectAccess.h"

Y_CLASS_IMPLEMENT(YProperty, YPlug)

YPropertyObjectAccess* GetPropertyObjectAccess(YPlug* plug)
{
    return plug ? static_cast<YPropertyObjectAccess*>(plug->QueryInterface(YPropertyObjectAccess::kInterfaceId))
                : nullptr;
}

namespace {

// Limits compare unordered pairs (a NaN on either side) as equal.
bool SameLimit(double a, double b) { return !(a < b) && !(a > b); }

bool IsIntegerKind(int type)
{
    return type == eValueInt || type == eValueEnum || type == eValueBool || type == eValueAction;
}

bool IsBoolKind(int type) { return type == eValueBool || type == eValueAction; }

// Adds one to a text of decimal digits, in place ("199" -> "200").
void IncrementDecimal(YString& digits)
{
    for (int i = digits.GetLen() - 1; i >= 0; --i) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits = YString("1") + digits;
}

// Calls use with a zeroed value of the C++ type that GetValue and SetValue
// take for the value type; value types without a typed class get a zeroed
// block large enough for any value.
template <class Use>
void WithValueOf(int type, Use use)
{
    switch (type) {
    case eValueInt:
    case eValueEnum: {
        int32_t value = 0;
        use(value);
        return;
    }
    case eValueBool:
    case eValueAction: {
        bool value = false;
        use(value);
        return;
    }
    case eValueFloat: {
        float value = 0.0f;
        use(value);
        return;
    }
    case eValueDouble: {
        double value = 0.0;
        use(value);
        return;
    }
    case eValueCharPtr: {
        const char* value = nullptr;
        use(value);
        return;
    }
    case eValueTime: {
        YTime value;
        use(value);
        return;
    }
    case eValueString: {
        YString value;
        use(value);
        return;
    }
    case eValueObject: {
        YPlug* value = nullptr;
        use(value);
        return;
    }
    case eValueReference: {
        YProperty* value = nullptr;
        use(value);
        return;
    }
    case eValueVector3D:
    case eValueVector4D: {
        YVector4 value;
        use(value);
        return;
    }
    case eValueColorRGB:
    case eValueColorRGBA: {
        YMoxColor value;
        use(value);
        return;
    }
    default: {
        alignas(16) unsigned char value[128] = {};
        use(value);
        return;
    }
    }
}

} // namespace

// --- Definition ---------------------------------------------------------------

YPropertyDef::YPropertyDef() : name(YString::GetEmptyString().Buffer()) {}

YPropertyDef::~YPropertyDef() = default;

bool YPropertyDef::SetName(const char* text)
{
    if (!text)
        text = "";
    size_t kept = 0;
    for (const char* c = text; *c; ++c)
        kept += *c != '"';
    std::unique_ptr<char[]> copy(new (std::nothrow) char[kept + 1]);
    if (!copy)
        return false;
    char* out = copy.get();
    for (const char* c = text; *c; ++c)
        if (*c != '"')
            *out++ = *c;
    *out = '\0';
    ownedName = std::move(copy);
    name = nameBlock = ownedName.get();
    flags |= kOwnsName;
    return true;
}

void YPropertyDef::SetBorrowedName(const char* text)
{
    // Borrowing (part of) the definition's own copy would free what it
    // borrows: the copy stays, and the name points into it.
    if (text && nameBlock && (flags & kOwnsName)) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(text);
        const uintptr_t begin = reinterpret_cast<uintptr_t>(nameBlock);
        if (at >= begin && at <= begin + std::strlen(nameBlock)) {
            name = text;
            return;
        }
    }
    name = text ? text : YString::GetEmptyString().Buffer();
    ownedName.reset();
    nameBlock = nullptr;
    flags &= ~kOwnsName;
}

bool YPropertyDef::SetLabel(const char* text)
{
    if (!text || !*text) {
        label.reset();
        return true;
    }
    const size_t length = std::strlen(text);
    std::unique_ptr<char[]> copy(new (std::nothrow) char[length + 1]);
    if (!copy)
        return false;
    std::memcpy(copy.get(), text, length + 1);
    label = std::move(copy);
    return true;
}

void YPropertyDef::SetUserData(const YPropertyLabelFunction& function)
{
    labelFunction = function;
    ModifyFlag(kHasUserData, static_cast<bool>(function));
}

bool YPropertyDef::CopyFrom(const YPropertyDef& other)
{
    if (other.label && !SetLabel(other.label.get()))
        return false;
    if (other.enumList) {
        enumList.reset(new (std::nothrow) YStringList);
        if (!enumList)
            return false;
        for (int i = 0; i < other.enumList->GetCount(); ++i)
            enumList->Add(other.enumList->GetStringAt(i));
    }
    flags = other.flags;
    dataType = other.dataType;
    getter = other.getter;
    setter = other.setter;
    minimum = other.minimum;
    maximum = other.maximum;
    valueType = other.valueType;
    labelFunction = other.labelFunction;
    index = other.index;
    name = other.name;
    nameBlock = other.nameBlock;
    return true;
}

// The shared definition records, one per distinct content. Properties of
// any thread make and drop them, so the table is locked.
class YPropertyDefTable {
public:
    // The blank definition every property starts with; never counted.
    static YPropertyDef& Blank()
    {
        static YPropertyDef* blank = [] {
            YPropertyDef* def = new YPropertyDef;
            def->shared = true;
            return def;
        }();
        return *blank;
    }

    static YPropertyDefTable& Get()
    {
        static YPropertyDefTable* table = new YPropertyDefTable; // outlives every static property
        return *table;
    }

    // The shared record of the draft's content, made (taking the draft's
    // name and label) when there is none; null when memory ran out.
    YPropertyDef* Share(YPropertyDef& draft)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return ShareLocked(draft);
    }

    // The hash of a name for the recent-records cache, and whether the name
    // is in stored form (no double quote): one pass over the text serves
    // both. False for a name with double quotes.
    [[nodiscard]] static bool HashStoredName(const char* name, uint64_t& hash)
    {
        uint64_t h = 0xCBF29CE484222325ull;
        for (; *name; ++name) {
            if (*name == '"')
                return false;
            h = (h ^ static_cast<unsigned char>(*name)) * 0x100000001B3ull;
        }
        hash = h;
        return true;
    }

    // The shared record of a run-time property's content: the name (stored
    // form, owned), the value type, the definition flags and the data type,
    // everything else as a blank definition has it. The same as Share with
    // a draft of that content; a recently shared record of the content is
    // found without building the draft or searching the table. Null when
    // memory ran out.
    [[nodiscard]] YPropertyDef* ShareNamed(const char* name, uint64_t nameHash, int valueType, uint32_t flags,
                                         const YDataType* dataType)
    {
        const size_t slot = RecordSet::Slot(nameHash);
        std::lock_guard<std::mutex> lock(mMutex);
        if (YPropertyDef* record = mRecords.Recent(slot, name, nameHash, valueType, flags, dataType)) {
            if (TakeUse(record))
                return record;
        }
        YPropertyDef draft;
        draft.flags = flags;
        draft.valueType = valueType;
        draft.dataType = dataType;
        draft.name = draft.nameBlock = name;
        YPropertyDef* record = ShareLocked(draft);
        if (record)
            mRecords.Remember(slot, nameHash, record);
        return record;
    }

    // A record of its own with the draft's content (taking its name, label
    // and list); null when memory ran out.
    static YPropertyDef* TakeOver(YPropertyDef& draft)
    {
        std::unique_ptr<YPropertyDef> record(new (std::nothrow) YPropertyDef);
        if (!record || !record->CopyFrom(draft))
            return nullptr;
        record->label = std::move(draft.label);
        record->enumList = std::move(draft.enumList);
        if (draft.flags & YPropertyDef::kOwnsName) {
            if (draft.ownedName) {
                record->ownedName = std::move(draft.ownedName);
            } else {
                const size_t length = std::strlen(draft.nameBlock);
                record->ownedName.reset(new (std::nothrow) char[length + 1]);
                if (!record->ownedName)
                    return nullptr;
                std::memcpy(record->ownedName.get(), draft.nameBlock, length + 1);
            }
            record->nameBlock = record->ownedName.get();
            record->name = record->nameBlock + (draft.name - draft.nameBlock);
            draft.nameBlock = nullptr;
        }
        return record.release();
    }

    // The shared record of the blank definition with the value type, with
    // one use counted for the caller; null for a type outside the table or
    // when memory ran out. Every typed property starts from one and most
    // move on at once when bound, so each is kept for the process (one use
    // is never dropped) instead of being made and deleted per property.
    YPropertyDef* TypedBlank(int valueType)
    {
        // One unsigned comparison turns away negative ids too.
        if (static_cast<unsigned>(valueType) >= static_cast<unsigned>(kTypedBlankCount))
            return nullptr;
        std::atomic<YPropertyDef*>& slot = mTypedBlanks[valueType];
        YPropertyDef* record = slot.load(std::memory_order_acquire);
        if (!record) {
            YPropertyDef draft;
            if (!draft.CopyFrom(Blank()))
                return nullptr;
            draft.valueType = valueType;
            record = Share(draft);
            if (!record)
                return nullptr;
            YPropertyDef* kept = nullptr;
            if (!slot.compare_exchange_strong(kept, record, std::memory_order_acq_rel)) {
                Release(record);
                record = kept;
            }
        }
        record->users.fetch_add(1, std::memory_order_relaxed);
        return record;
    }

    // Drops one use of the record (nothing for the blank one). Most uses
    // dropped are not the last: that case stays out of the way.
    void Release(YPropertyDef* record)
    {
        if (record->shared && record != &Blank() && record->users.fetch_sub(1, std::memory_order_acq_rel) > 1)
            return;
        if (record != &Blank())
            DropRecord(record);
    }

private:
    // Deletes a record whose last use went: an own record, or a shared one
    // whose count just reached zero (which leaves the table first).
    Y_NOINLINE void DropRecord(YPropertyDef* record)
    {
        if (!record->shared) {
            delete record;
            return;
        }
        {
            // The table may hold a new record of the same content by now.
            std::lock_guard<std::mutex> lock(mMutex);
            const auto found = mRecords.find(record);
            if (found != mRecords.end() && *found == record)
                mRecords.erase(found);
        }
        delete record;
    }

    // Share with the table locked.
    YPropertyDef* ShareLocked(YPropertyDef& draft)
    {
        const auto found = mRecords.find(&draft);
        if (found != mRecords.end()) {
            // A record whose last user is leaving (its count reached zero
            // outside the lock) is not taken up again: a new one replaces
            // it in the table, and the leaving user deletes it.
            YPropertyDef* record = *found;
            if (TakeUse(record))
                return record;
            mRecords.erase(found);
        }
        YPropertyDef* record = TakeOver(draft);
        if (!record)
            return nullptr;
        record->shared = true;
        if (!mRecords.insert(record).second) {
            delete record;
            return nullptr;
        }
        return record;
    }

    // Counts one more user of a listed record; false (nothing counted) for
    // a record whose last user is leaving.
    [[nodiscard]] static bool TakeUse(YPropertyDef* record)
    {
        int users = record->users.load(std::memory_order_relaxed);
        while (users > 0 && !record->users.compare_exchange_weak(users, users + 1, std::memory_order_relaxed))
            ;
        return users > 0;
    }

    // The name as compared: the text of an owned name, the address of a
    // borrowed one.
    static bool OwnsName(const YPropertyDef* d) { return (d->flags & YPropertyDef::kOwnsName) != 0; }

    struct Hash {
        size_t operator()(const YPropertyDef* d) const
        {
            // An owned name may come from a file: its text is placed by the
            // keyed hash, under one key for the whole process.
            static const YKeyedNameHash nameHash;
            size_t h = OwnsName(d) ? nameHash(d->name) : std::hash<const void*>()(d->name);
            const auto mix = [&h](size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
            mix(static_cast<size_t>(d->valueType));
            mix(d->flags);
            mix(std::hash<const void*>()(d->dataType));
            return h;
        }
    };
    struct Equal {
        static bool SameText(const char* a, const char* b)
        {
            return a == b || (a && b && std::strcmp(a, b) == 0);
        }
        bool operator()(const YPropertyDef* a, const YPropertyDef* b) const
        {
            if (a->flags != b->flags || a->valueType != b->valueType || a->dataType != b->dataType ||
                a->getter.call != b->getter.call || a->getter.kind != b->getter.kind ||
                a->setter.call != b->setter.call || a->setter.kind != b->setter.kind ||
                a->labelFunction.call != b->labelFunction.call || a->index != b->index ||
                std::memcmp(&a->minimum, &b->minimum, sizeof(double)) != 0 ||
                std::memcmp(&a->maximum, &b->maximum, sizeof(double)) != 0 || a->enumList || b->enumList ||
                !SameText(a->label.get(), b->label.get()))
                return false;
            if (!OwnsName(a))
                return a->name == b->name;
            return a->name - a->nameBlock == b->name - b->nameBlock && std::strcmp(a->nameBlock, b->nameBlock) == 0;
        }
    };

    // The shared records, and beside them the records ShareNamed handed
    // out recently: a cache by a cheap hash of the name, whose places hold
    // the last two contents of their names, so that the properties objects
    // of a kind make again and again find their records without the keyed
    // hash and the set's search. The cache holds no use of a record: every
    // record it holds is listed in the set, and a record leaving the set
    // (erase, under the table's lock like every read of the cache) leaves
    // the cache too, before its last user may delete it. A content pushed
    // out of the cache is found through the set, so names chosen to meet in
    // one place cost no more than without it.
    class RecordSet {
    public:
        using Set = std::unordered_set<YPropertyDef*, Hash, Equal>;
        static constexpr size_t kRecentSlots = 256;
        static constexpr int kWays = 2;

        Set::iterator find(YPropertyDef* record) { return mSet.find(record); }
        Set::iterator end() { return mSet.end(); }
        std::pair<Set::iterator, bool> insert(YPropertyDef* record) { return mSet.insert(record); }
        void erase(Set::iterator at)
        {
            Forget(*at);
            mSet.erase(at);
        }

        static size_t Slot(uint64_t nameHash)
        {
            return static_cast<size_t>((nameHash * 0x9E3779B97F4A7C15ull) >> 56) & (kRecentSlots - 1);
        }
        // The remembered record of a run-time property's content (see
        // ShareNamed); null when the cache holds none.
        YPropertyDef* Recent(size_t slot, const char* name, uint64_t nameHash, int valueType, uint32_t flags,
                             const YDataType* dataType) const
        {
            for (const Entry& entry : mRecent[slot]) {
                YPropertyDef* record = entry.record;
                if (record && entry.nameHash == nameHash && record->valueType == valueType &&
                    record->flags == flags && record->dataType == dataType && std::strcmp(record->name, name) == 0)
                    return record;
            }
            return nullptr;
        }
        // Remembers a record of the set, made or found by ShareNamed, as the
        // newest of its place.
        void Remember(size_t slot, uint64_t nameHash, YPropertyDef* record)
        {
            Entry* ways = mRecent[slot];
            for (int i = kWays - 1; i > 0; --i)
                ways[i] = ways[i - 1];
            ways[0] = {record, nameHash};
        }

    private:
        struct Entry {
            YPropertyDef* record = nullptr;
            uint64_t nameHash = 0;
        };

        // Takes a record leaving the set out of the cache. Only records that
        // own their whole name are ever remembered; the text of a borrowed
        // name may be gone by the time its record leaves, so it is not read.
        // Kept out of line, so that the callers of erase (the last use of a
        // record dropped) stay small.
        Y_NOINLINE void Forget(const YPropertyDef* record)
        {
            if (!OwnsName(record) || record->name != record->nameBlock)
                return;
            uint64_t nameHash = 0;
            if (!HashStoredName(record->name, nameHash))
                return;
            for (Entry& entry : mRecent[Slot(nameHash)])
                if (entry.record == record)
                    entry = Entry();
        }
        Set mSet;
        Entry mRecent[kRecentSlots][kWays];
    };

    std::mutex mMutex;
    RecordSet mRecords;
    static constexpr int kTypedBlankCount = kPropertyValueTypeCount;
    std::atomic<YPropertyDef*> mTypedBlanks[kTypedBlankCount] = {};
};

// --- Property -----------------------------------------------------------------

YProperty::YProperty() : mDef(&YPropertyDefTable::Blank()) {}

YProperty::~YProperty() { YPropertyDefTable::Get().Release(mDef); }

void YProperty::AdoptDefinition(YPropertyDef& draft)
{
    YPropertyDef* record = draft.IsShareable() ? YPropertyDefTable::Get().Share(draft)
                                               : YPropertyDefTable::TakeOver(draft);
    if (!record)
        return;
    YPropertyDefTable::Get().Release(mDef);
    mDef = record;
}

YPropertyDef& YProperty::OwnDefinition()
{
    if (!mDef->shared)
        return *mDef;
    YPropertyDef draft;
    YPropertyDef* own = draft.CopyFrom(*mDef) ? YPropertyDefTable::TakeOver(draft) : nullptr;
    if (!own) {
        // Without memory for a record of its own, the property has nothing
        // to hand out but a blank scratch record; its definition stays.
        static thread_local YPropertyDef scratch;
        return scratch;
    }
    YPropertyDefTable::Get().Release(mDef);
    mDef = own;
    return *mDef;
}

void YProperty::ModifyDefinitionFlag(uint32_t bits, bool set)
{
    // Whether the record owns its name is its own bookkeeping, kept with
    // the name it owns.
    bits &= ~YPropertyDef::kOwnsName;
    if (((mDef->flags & bits) == bits && set) || (!(mDef->flags & bits) && !set))
        return;
    ChangeDefinition([&](YPropertyDef& def) { def.ModifyFlag(bits, set); });
}

void YProperty::SetLabelFunction(const YPropertyLabelFunction& function)
{
    if (mDef->labelFunction.call == function.call && ((mDef->flags & YPropertyDef::kHasUserData) != 0) == !!function)
        return;
    ChangeDefinition([&](YPropertyDef& def) { def.SetUserData(function); });
}

void YProperty::SetPropertyType(int valueType)
{
    if (mDef->valueType == valueType)
        return;
    // The common first step of a new property: the kept typed blank record.
    if (mDef == &YPropertyDefTable::Blank()) {
        if (YPropertyDef* typed = YPropertyDefTable::Get().TypedBlank(valueType)) {
            mDef = typed;
            return;
        }
    }
    ChangeDefinition([&](YPropertyDef& def) { def.valueType = valueType; });
}

void YProperty::SetDataType(const YDataType* type)
{
    if (mDef->dataType != type)
        ChangeDefinition([&](YPropertyDef& def) { def.dataType = type; });
}

bool YProperty::SetLabel(const char* text)
{
    bool stored = true;
    ChangeDefinition([&](YPropertyDef& def) { stored = def.SetLabel(text); });
    return stored;
}

void YProperty::Bind(const char* name, YPlug* owner, const YPropertyGetter& getter, const YPropertySetter& setter)
{
    if (owner)
        owner->AddChild(this);
    ChangeDefinition([&](YPropertyDef& def) {
        def.SetBorrowedName(name);
        def.getter = getter;
        def.setter = setter;
    });
}

void YProperty::InitNameAndType(const char* name, int valueType)
{
    ChangeDefinition([&](YPropertyDef& def) {
        def.SetBorrowedName(name);
        def.valueType = valueType;
    });
}

void YProperty::ConstructDynamic(YPlug* owner, const char* name, const YDataType* dataType, bool userDefined,
                                 YPlug* source, uint32_t propertyFlags, int valueType)
{
    // A listener may release the property during its rename or connection
    // events. The caller still receives the property and its object owns it,
    // so such a release is dropped instead of ending the property under its
    // own constructor.
    Lock();
    if (!DefineUnheard(owner, name, dataType, userDefined, propertyFlags, valueType))
        DefineWithRenameEvents(owner, name, dataType, userDefined, propertyFlags, valueType);
    // A source that refuses the link leaves the property unlinked; its
    // maker checks (CreateReferenceProperty takes such a property back).
    if (source)
        (void)ConnectSrc(source, 0);
    if (YPropertyObjectAccess* access = GetPropertyObjectAccess(owner))
        access->AddOwnedProperty(this);
    SetLockCount(GetLockCount() - 1);
    RemoveFlags(kDestroyPending);
}

bool YProperty::DefineUnheard(YPlug* owner, const char* name, const YDataType* dataType, bool userDefined,
                              uint32_t propertyFlags, int valueType)
{
    // Names with double quotes are stored without them: the path with
    // events makes that copy.
    if (!name)
        name = "";
    uint64_t nameHash = 0;
    if (!OwnerHearsNothing(owner) || !YPropertyDefTable::HashStoredName(name, nameHash))
        return false;
    // The content the path with events ends with: the name owned (copied
    // from the caller's text only when no record holds it yet), the value
    // type, the flags and the data type.
    const uint32_t flags =
        YPropertyDef::kOwnsName | YPropertyDef::kSeparateObject | (userDefined ? YPropertyDef::kUserDefined : 0);
    YPropertyDef* record = YPropertyDefTable::Get().ShareNamed(name, nameHash, valueType, flags, dataType);
    if (!record)
        return false;
    mFlags = propertyFlags;
    if (owner)
        owner->AddChild(this);
    // A new property still has the blank definition, which counts no use.
    if (mDef != &YPropertyDefTable::Blank())
        YPropertyDefTable::Get().Release(mDef);
    mDef = record;
    return true;
}

void YProperty::DefineWithRenameEvents(YPlug* owner, const char* name, const YDataType* dataType, bool userDefined,
                                       uint32_t propertyFlags, int valueType)
{
    // The definition is built in a record of the property's own and shared
    // once it is complete.
    YPropertyDef* own = &OwnDefinition();
    if (own != mDef)
        own = nullptr;
    // The caller's text may be another property's name, which a handler of
    // the rename events may free: the property borrows a copy of it until
    // it owns its name (the caller's text itself when memory ran out).
    const YString copy(name ? name : "");
    const char* text = copy.IsOk() ? copy.Buffer() : name;
    mFlags = propertyFlags;
    Bind(text, owner);
    // Bind only borrowed the text; a property made at run time must own its
    // name even when the owner refuses the rename.
    if (!SetName(text, false) && !(mDef->flags & YPropertyDef::kOwnsName)) {
        ChangeDefinition([&](YPropertyDef& def) {
            if (!def.SetName(text))
                def.SetBorrowedName(nullptr);
        });
    }
    ChangeDefinition([&](YPropertyDef& def) {
        def.valueType = valueType;
        def.ModifyFlag(YPropertyDef::kUserDefined, userDefined);
        def.flags |= YPropertyDef::kSeparateObject;
        def.dataType = dataType;
    });
    if (own && mDef == own && own->IsShareable()) {
        if (YPropertyDef* shared = YPropertyDefTable::Get().Share(*own)) {
            mDef = shared;
            delete own;
        }
    }
}

int YProperty::GetInt()
{
    const int type = mDef->valueType;
    if (type == eValueInt || type == eValueEnum) {
        int32_t value = 0;
        GetValue(&value, 0, YTime());
        return value;
    }
    if (IsBoolKind(type)) {
        bool value = false;
        GetValue(&value, 0, YTime());
        return value ? 1 : 0;
    }
    return 0;
}

bool YProperty::SetInt(int n)
{
    if (!StoresValueType())
        return false;
    const int type = mDef->valueType;
    if (type == eValueInt || type == eValueEnum) {
        const int32_t value = n;
        SetValue(&value, 0, YTime());
        return true;
    }
    if (IsBoolKind(type)) {
        const bool value = n != 0;
        SetValue(&value, 0, YTime());
        return true;
    }
    return false;
}

double YProperty::GetDouble()
{
    const int type = mDef->valueType;
    if (IsIntegerKind(type))
        return GetInt();
    if (type == eValueFloat) {
        float value = 0.0f;
        GetValue(&value, 0, YTime());
        return value;
    }
    if (type == eValueDouble) {
        double value = 0.0;
        GetValue(&value, 0, YTime());
        return value;
    }
    return 0.0;
}

bool YProperty::SetDouble(double x)
{
    if (!StoresValueType())
        return false;
    const int type = mDef->valueType;
    if (IsIntegerKind(type))
        return SetInt(TruncateToInt(x));
    if (type == eValueFloat) {
        const float value = static_cast<float>(x);
        SetValue(&value, 0, YTime());
        return true;
    }
    if (type == eValueDouble) {
        SetValue(&x, 0, YTime());
        return true;
    }
    return false;
}

bool YProperty::SetName(const char* name, bool makeUnique)
{
    YString wanted(name ? name : "");
    if (makeUnique)
        MakeUniqueName(wanted);
    // Listeners may rename or release the property during the events: the
    // texts they get are copies that outlive the walk, and the lock keeps the
    // property until the rename is done.
    const YString current(GetName());
    Lock();
    bool renamed = ForwardEvent(nullptr, kEventBeforeRename, this, wanted.Buffer(), current.Buffer(), 0);
    if (renamed)
        ChangeDefinition([&](YPropertyDef& def) { renamed = def.SetName(wanted.Buffer()); });
    if (renamed) {
        const YString stored(GetName());
        ForwardEvent(nullptr, kEventAfterRename, this, wanted.Buffer(), stored.Buffer(), 0);
    }
    Unlock();
    return renamed;
}

void YProperty::GetValue(void*, int, YTime) {}

bool YProperty::SetValue(const void*, int, YTime) { return false; }

bool YProperty::CopyValue(YProperty* other)
{
    if (!other || other == this || other->GetPropertyType() != GetPropertyType())
        return false;
    // Ids that name another C++ type than the properties hold copy nothing.
    if (!StoresValueType() || !other->StoresValueType())
        return false;
    WithValueOf(GetPropertyType(), [&](auto& value) {
        other->GetValue(&value, 0, YTime());
        SetValue(&value, 0, YTime());
    });
    return true;
}

bool YProperty::CopyFrom(YProperty* other) { return CopyValue(other); }

void YProperty::MakeUniqueName(YString& name) const
{
    // Blanks around the name go; the rest is kept whatever its length.
    int first = 0;
    int end = name.GetLen();
    while (first < end && name[first] == ' ')
        ++first;
    while (end > first && name[end - 1] == ' ')
        --end;
    YString candidate = name.Mid(first, end - first);
    if (candidate.IsEmpty())
        candidate = "1";

    YPlug* owner = GetOwner();
    if (!owner || !owner->QueryInterface(kObjectInterfaceId)) {
        name = candidate;
        return;
    }
    const auto taken = [&](const YString& text) {
        const int count = owner->GetChildCount();
        for (int i = 0; i < count; ++i) {
            YPlug* child = owner->GetChild(i);
            if (child && child != this && child->IsA(YProperty::StaticClassId()) &&
                text.Compare(static_cast<YProperty*>(child)->GetName()) == 0)
                return true;
        }
        return false;
    };

    int digits = 0;
    while (digits < candidate.GetLen() && candidate[candidate.GetLen() - 1 - digits] >= '0' &&
           candidate[candidate.GetLen() - 1 - digits] <= '9')
        ++digits;
    YString base;
    YString number;
    if (digits > 0) {
        // The numbering goes on from the value of the digits, written
        // without leading zeros.
        base = candidate.Left(candidate.GetLen() - digits);
        int skip = 0;
        while (skip < digits - 1 && candidate[base.GetLen() + skip] == '0')
            ++skip;
        number = candidate.Mid(base.GetLen() + skip);
        IncrementDecimal(number);
    } else {
        base = candidate + ' ';
        number = "1";
    }
    while (taken(candidate)) {
        candidate = base + number;
        IncrementDecimal(number);
    }
    name = candidate;
}

const char* YProperty::GetPropertyTypeName(int valueType)
{
    return valueType >= 0 && valueType < kPropertyValueTypeCount ? kPropertyValueTypeNames[valueType] : nullptr;
}

int GetPropertyTypeFromName(const char* name)
{
    if (!name)
        return eValueUnknown;
    for (int id = 0; id < kPropertyValueTypeCount; ++id)
        if (std::strcmp(name, kPropertyValueTypeNames[id]) == 0)
            return id;
    return eValueUnknown;
}

const YDataType* YProperty::GetDataType() const
{
    if (mDef->dataType)
        return mDef->dataType;
    // The named type that stands for a value type without a data type of
    // its own.
    static const struct {
        int valueType;
        const char* dataType;
    } kDefaults[] = {{eValueDouble, "Number"},   {eValueTime, "Time"},      {eValueVector3D, "Vector"},
                     {eValueVector4D, "Vector4"}, {eValueColorRGB, "Color"}, {eValueColorRGBA, "ColorAndAlpha"}};
    for (const auto& entry : kDefaults)
        if (entry.valueType == mDef->valueType)
            return YDataType::Find(entry.dataType);
    return nullptr;
}

bool YProperty::SetLimits(double minimum, double maximum)
{
    if (SameLimit(minimum, mDef->minimum) && SameLimit(maximum, mDef->maximum))
        return true;
    ChangeDefinition([&](YPropertyDef& def) {
        def.minimum = minimum;
        def.maximum = maximum;
    });
    NotifyLimitsChanged();
    return true;
}

bool YProperty::StoreLimit(double YPropertyDef::*limit, double value)
{
    const bool changed = !SameLimit(value, (*mDef).*limit);
    if (std::memcmp(&((*mDef).*limit), &value, sizeof(double)) != 0)
        ChangeDefinition([&](YPropertyDef& def) { def.*limit = value; });
    if (changed)
        NotifyLimitsChanged();
    return true;
}

bool YProperty::SetMinLimit(double minimum) { return StoreLimit(&YPropertyDef::minimum, minimum); }

bool YProperty::SetMaxLimit(double maximum) { return StoreLimit(&YPropertyDef::maximum, maximum); }

void YProperty::NotifyLimitsChanged()
{
    Lock();
    ForwardEvent(nullptr, kEventLimitsChanged, this, nullptr, nullptr, 0);
    Unlock();
}

YStringList* YProperty::GetEnumList(bool create)
{
    if (!mDef->enumList && create) {
        YPropertyDef& own = OwnDefinition();
        if (&own == mDef)
            own.enumList.reset(new (std::nothrow) YStringList);
    }
    return mDef->enumList.get();
}

const char* YProperty::GetEnumLabel(int index)
{
    if (!IsUserDefined() && TestDefinitionFlag(YPropertyDef::kHasUserData) && mDef->labelFunction)
        return mDef->labelFunction.call(GetOwner(), index);
    return mDef->enumList ? mDef->enumList->GetStringAt(index) : nullptr;
}

bool YProperty::SetString(const char* text)
{
    if (!StoresValueType())
        return false;
    if (mDef->valueType == eValueCharPtr) {
        SetValue(&text, 0, YTime());
        return true;
    }
    if (mDef->valueType == eValueString) {
        const YString value(text);
        SetValue(&value, 0, YTime());
        return true;
    }
    return false;
}

YString YProperty::ToString()
{
    if (!StoresValueType())
        return YString("?");
    const int type = mDef->valueType;
    const auto braces = [](const double* components, int count) {
        YString text("{");
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                text += ',';
            text += components[i];
        }
        text += '}';
        return text;
    };
    switch (type) {
    case eValueInt:
        return YString(GetInt());
    case eValueBool:
    case eValueAction:
        return YString(GetInt() ? "True" : "False");
    case eValueFloat:
    case eValueDouble:
        return YString(GetDouble());
    case eValueCharPtr: {
        const char* text = nullptr;
        GetValue(&text, 0, YTime());
        return YString(text);
    }
    case eValueEnum:
        return YString(GetEnumLabel(GetInt()));
    case eValueTime: {
        YTime time;
        GetValue(&time, 0, YTime());
        YString text;
        time.GetTimeString(text, 5, YTime::eDefaultMode, YTime::eDefaultProtocol);
        return text;
    }
    case eValueString: {
        YString text;
        GetValue(&text, 0, YTime());
        return text;
    }
    case eValueObject: {
        YPlug* object = nullptr;
        GetValue(&object, 0, YTime());
        if (YPropertyObjectAccess* access = GetPropertyObjectAccess(object))
            return YString(access->GetObjectFullName());
        return YString(IsObjectList() ? "ObjectList!" : "Object!");
    }
    case eValueVector3D:
    case eValueVector4D: {
        YVector4 vector;
        GetValue(&vector, 0, YTime());
        return braces(vector.Buffer(), type == eValueVector3D ? 3 : 4);
    }
    case eValueColorRGB:
    case eValueColorRGBA: {
        YMoxColor color;
        GetValue(&color, 0, YTime());
        const double components[4] = {color.red, color.green, color.blue, color.alpha};
        return braces(components, 4);
    }
    default:
        return YString("?");
    }
}

namespace {

// Whether an owner passes on nothing it hears: an owner that is a plain
// object (not of a class that may hear events in its own way) passes them
// on to its container, its owner and its listeners only.
inline bool PlainOwnerHearsNothing(const YPlug& owner)
{
    return typeid(owner) == typeid(YObject) && static_cast<const YObject&>(owner).PassesNothingOn();
}

} // namespace

bool YProperty::HearsNoValueEvents() const
{
    // The events would go to the owner when there is one, else to the
    // property's own listeners.
    YPlug* owner = GetOwner();
    if (!owner || (YPlug::GetFlags() & kOwnedTypedChild))
        return !HasListeners();
    return PlainOwnerHearsNothing(*owner);
}

bool YProperty::OwnerHearsNothing(const YPlug* owner) { return !owner || PlainOwnerHearsNothing(*owner); }

YObject* YProperty::GetOwnerObject() const
{
    YPlug* owner = GetOwner();
    return owner ? static_cast<YObject*>(owner->QueryInterface(kObjectInterfaceId)) : nullptr;
}

namespace {

// The property's typed child for the class YProperty (made on first use).
YPlug* PropertyChild(YProperty* property)
{
    return property->GetOrCreateChild(YClassId::GetFilter(YProperty::StaticClassId()));
}

YProperty* AsProperty(YPlug* plug)
{
    return plug && plug->IsA(YProperty::StaticClassId()) ? static_cast<YProperty*>(plug) : nullptr;
}

} // namespace

YProperty* YProperty::GetReferencedProperty()
{
    if (!IsReference())
        return this;
    YPlug* child = PropertyChild(this);
    if (!child)
        return nullptr;
    const int count = child->GetSrcCount();
    for (int i = 0; i < count; ++i)
        if (YProperty* property = AsProperty(child->GetSrc(i)))
            return property;
    return nullptr;
}

int YProperty::GetReferencingCount()
{
    if (IsTypedChild())
        return 0;
    // Without destinations the typed child would list none: it is not made
    // for the answer (and a plug without typed children has none to ask).
    if (GetDstCount() == 0 &&
        (GetTypedChildCount() == 0 || !FindTypedChild(YClassId::GetFilter(YProperty::StaticClassId()))))
        return 0;
    YPlug* child = PropertyChild(this);
    return child ? child->GetDstCount() : 0;
}

YProperty* YProperty::GetReferencingProperty(int index)
{
    if (index < 0 || index >= GetReferencingCount())
        return nullptr;
    return AsProperty(PropertyChild(this)->GetDst(index));
}
