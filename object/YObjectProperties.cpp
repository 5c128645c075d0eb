// The object's property list: adding, removing and destroying properties,
// the references that die with a property, dynamic, reference and
// user-defined properties made at run time, and copies between objects.
//
// Long lists keep an index of their names, so that finding a property by
// name and finding a free name for the N-th property of one name cost the
// same whatever the list holds.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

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
// Lists up to this many entries grow by kPropertyListStep, longer ones
// double.
constexpr int kSmallPropertyList = 16;
constexpr int kPropertyListStep = 4;

bool IsOwnedProperty(const YProperty* property)
{
    return property->TestDefinitionFlag(YPropertyDef::kSeparateObject);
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

struct YObject::PropertyNameIndex {
    struct Name {
        int count = 0;              // list entries carrying the name
        // The one of them, when known, by its handle: a member of a derived
        // class that is gone while the object dies reads as null.
        YPlugRef only;
    };
    struct Listed {
        std::string name;     // the name the property is counted under
        int times = 0;        // list entries of the property
        bool unheard = false; // its renames may not reach this object
    };
    std::unordered_map<std::string, Name> names;
    std::unordered_map<const YProperty*, Listed> listed;
    // Listed properties whose renames may not reach this object (owned by
    // another plug when listed, or taken by one since): while there are
    // any, the names are not trusted and searches walk the list.
    int unheard = 0;
    // For each name whose numbered names were searched: every "name n" with
    // n below the value is taken.
    std::unordered_map<std::string, unsigned long long> firstFree;

    bool IsTaken(const std::string& name) const { return names.count(name) != 0; }

    bool IsTrusted() const { return unheard == 0; }

    void Add(YProperty* property, bool heard)
    {
        Listed& entry = listed[property];
        if (entry.times++ == 0)
            entry.name = property->GetName();
        if (!heard)
            MarkUnheard(entry);
        Count(entry.name, property, 1);
    }

    void Remove(const YProperty* property)
    {
        const auto it = listed.find(property);
        if (it == listed.end())
            return;
        Uncount(it->second.name, 1);
        if (--it->second.times == 0) {
            unheard -= it->second.unheard ? 1 : 0;
            listed.erase(it);
        }
    }

    void Rename(YProperty* property)
    {
        const auto it = listed.find(property);
        if (it == listed.end() || it->second.name == property->GetName())
            return;
        Uncount(it->second.name, it->second.times);
        it->second.name = property->GetName();
        Count(it->second.name, property, it->second.times);
    }

    // A free "name n", the lowest n.
    std::string FreeNumberedName(const std::string& name)
    {
        unsigned long long& n = firstFree[name];
        while (IsTaken(NumberedName(name, n)))
            ++n;
        return NumberedName(name, n);
    }

private:
    void MarkUnheard(Listed& entry)
    {
        if (!entry.unheard) {
            entry.unheard = true;
            ++unheard;
        }
    }

    void Count(const std::string& name, YProperty* property, int times)
    {
        Name& entry = names[name];
        entry.only = entry.count == 0 && times == 1 ? YPlugRef(property) : YPlugRef();
        entry.count += times;
        // A numbered name taken at the first free number moves it on.
        std::string base;
        unsigned long long n = 0;
        if (SplitNumberedName(name, base, n)) {
            const auto free = firstFree.find(base);
            if (free != firstFree.end() && free->second == n) {
                while (IsTaken(NumberedName(base, free->second)))
                    ++free->second;
            }
        }
    }

    void Uncount(const std::string& name, int times)
    {
        const auto it = names.find(name);
        if (it == names.end())
            return;
        it->second.count -= times;
        it->second.only.Clear(); // which one is left is not known
        if (it->second.count > 0)
            return;
        names.erase(it);
        // A numbered name given up is free again.
        std::string base;
        unsigned long long n = 0;
        if (SplitNumberedName(name, base, n)) {
            const auto free = firstFree.find(base);
            if (free != firstFree.end() && n < free->second)
                free->second = n;
        }
    }
};

void YObject::PropertyNameIndexDeleter::operator()(PropertyNameIndex* index) const { delete index; }

void YObject::ListProperty(YProperty* property)
{
    // The entry is the property's handle: one without (memory ran out when
    // it was made) could not be told from a property that is gone.
    const YPlugRef ref(property);
    if (!ref.IsValid())
        return;
    // Short lists grow by a few entries, long ones double, so that a set
    // of many properties is not copied again for every few of them.
    const int count = mProperties.GetCount();
    if (count == mProperties.GetCapacity())
        (void)mProperties.SetCapacity(count < kSmallPropertyList ? count + kPropertyListStep : count * 2);
    if (mProperties.Add(ref) < 0)
        return;
    if (property->mListings < UINT16_MAX)
        ++property->mListings;
    if (mPropertyNames) {
        mPropertyNames->Add(property, HearsRenamesOf(property));
    } else if (mProperties.GetCount() >= kIndexedPropertyCount) {
        mPropertyNames.reset(new (std::nothrow) PropertyNameIndex);
        if (mPropertyNames) {
            for (int i = 0; i < mProperties.GetCount(); ++i)
                if (YProperty* listed = PropertyAt(i))
                    mPropertyNames->Add(listed, HearsRenamesOf(listed));
        }
    }
}

bool YObject::HearsRenamesOf(const YProperty* property) const
{
    // Rename events go up to the property's owner, unless it is a typed
    // child whose events skip the owner.
    return property->GetOwner() == this && !(property->GetFlags() & YPlug::kOwnedTypedChild);
}

void YObject::UnlistProperty(int index)
{
    YProperty* property = PropertyAt(index);
    mProperties.RemoveAt(index);
    if (property && property->mListings < UINT16_MAX)
        --property->mListings;
    // The entry of a property that is gone (see ReleaseListedProperties)
    // no longer tells which property the name index counted for it: the
    // index goes, and searches walk the list until it is made again.
    if (mPropertyNames && property)
        mPropertyNames->Remove(property);
    else
        mPropertyNames.reset();
    if (mProperties.GetCount() == 0)
        mPropertyNames.reset();
}

void YObject::PropertyRenamed(YProperty* property)
{
    if (property && mPropertyNames)
        mPropertyNames->Rename(property);
}

YProperty* YObject::FindProperty(const char* name) const
{
    if (!name)
        return nullptr;
    PropertyNameIndex::Name* indexed = nullptr;
    if (mPropertyNames && mPropertyNames->IsTrusted()) {
        const auto it = mPropertyNames->names.find(name);
        if (it == mPropertyNames->names.end())
            return nullptr;
        indexed = &it->second;
        // The index hears every rename, but a name is checked all the same.
        YProperty* only = static_cast<YProperty*>(indexed->only.Get());
        if (only && std::strcmp(only->GetName(), name) == 0)
            return only;
    }
    for (int i = 0; i < mProperties.GetCount(); ++i) {
        YProperty* property = PropertyAt(i);
        if (property && std::strcmp(property->GetName(), name) == 0) {
            if (indexed)
                indexed->only = indexed->count == 1 ? YPlugRef(property) : YPlugRef();
            return property;
        }
    }
    return nullptr;
}

YString YObject::UniquePropertyName(const char* name)
{
    if (!FindProperty(name))
        return YString(name);
    if (mPropertyNames && mPropertyNames->IsTrusted())
        return YString(mPropertyNames->FreeNumberedName(name).c_str());
    const std::string base(name);
    for (unsigned long long n = 0;; ++n) {
        const std::string candidate = NumberedName(base, n);
        if (!FindProperty(candidate.c_str()))
            return YString(candidate.c_str());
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
    if (mPropertyNames) {
        // A long list answers "not listed" from its index, and finds a
        // property listed once from the end, where the newest ones and the
        // next to be removed are.
        const auto it = mPropertyNames->listed.find(property);
        if (it == mPropertyNames->listed.end())
            return -1;
        if (it->second.times == 1) {
            for (int i = mProperties.GetCount() - 1; i >= 0; --i)
                if (PropertyAt(i) == property)
                    return i;
            return -1;
        }
    }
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
    YProperty* property = PropertyAt(index);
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
    const YPlugRef ref(property);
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
    if (!property || property->IsReference())
        return;
    // Only destinations or typed children can lead to references: most
    // properties have neither, and nothing need be held for them.
    if (property->GetDstCount() == 0 && property->GetTypedChildCount() == 0)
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

void YObject::RemoveAllProperties()
{
    YPlugHold hold(this);
    for (int i = mProperties.GetCount() - 1; i >= 0; i = std::min(i, mProperties.GetCount()) - 1)
        DestroyProperty(i);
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
    std::string stored(name ? name : "");
    stored.erase(std::remove(stored.begin(), stored.end(), '"'), stored.end());
    const YString unique = UniquePropertyName(stored.c_str());
    YProperty* property =
        kind.make(this, unique.Buffer(), dataType, userDefined, valueType == eValueReference ? target : nullptr);
    if (!property)
        return nullptr;
    // The list is the property's only owner: one that did not get into it
    // (an AddProperty that refused it) would be lost.
    const int last = GetPropertyCount() - 1;
    if (GetProperty(last) != property && IndexOfProperty(property) < 0) {
        property->Release();
        return nullptr;
    }
    property->SetPropertyType(kind.valueType);
    // A listener of the limit change (when a list hook changed the limits)
    // may destroy the property.
    const YPlugRef ref(property);
    property->SetLimits(0.0, 100.0);
    if (!ref.IsValid())
        return nullptr;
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
    return ref.IsValid() ? property : nullptr;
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
    return ref.IsValid() ? made : nullptr;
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
    for (int i = 0; i < GetPropertyCount() && i < other->GetPropertyCount(); ++i) {
        YProperty* mine = GetProperty(i);
        YProperty* theirs = other->GetProperty(i);
        if (mine && theirs && !mine->IsAnimatable() && !theirs->IsAnimatable() &&
            std::strcmp(mine->GetName(), theirs->GetName()) == 0)
            mine->CopyFrom(theirs);
    }
}

void YObject::CopyUserPropertyValues(YObject* other)
{
    if (!other || other == this || !IsA(other->GetClassId()))
        return;
    YPlugHold hold(this);
    YPlugHold holdOther(other);
    // Value events may change either list: both are read again each turn.
    for (int i = 0; i < other->GetPropertyCount(); ++i) {
        YProperty* theirs = other->GetProperty(i);
        if (!theirs->IsUserDefined())
            continue;
        YProperty* mine = FindProperty(theirs->GetName());
        if (mine && mine->IsUserDefined())
            mine->CopyFrom(theirs);
    }
}

// --- Id registration -------------------------------------------------------------

int YObject::GetIdPropertyCount() const { return mProperties.GetCount(); }

YObjectIdProperty YObject::GetIdProperty(int index)
{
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
