/*
 * Keeps an object's names and its list of user properties, whose handles can be made as late as
 * the first request for one. A listed entry is either a finished handle or pending, naming its
 * property by plug reference or by a slot of the object's own set. A whole set can also be pending
 * as one run, accepted only while the list is empty and expanded into entries when the real list
 * is needed. Searches read through EntryAt without expanding, and HandleOf turns one pending entry
 * into a handle kept by the manager. The manager is told when nothing is pending any more.
 */
#include "scene/YMoxObject.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "object/YMoxPropertyHandler.h"
#include "object/YMoxUserProperty.h"
#include "object/YPlug.h"
#include "object/YProperty.h"
#include "scene/YMoxObjectManager.h"

namespace {

constexpr const char* kNameSeparator = "::";
constexpr const char* kEmptyNameStandIn = "Name"; // the name given to an empty one

} // namespace

// The record watches its set: whatever is about to change the set's list
// (or end the set) expands it first, while the list is still the one it
// stands for.
struct YMoxObject::PendingRun final : YPropertyListWatcher {
    PendingRun(const YMoxObject* owner, YMoxPropertyHandler* watched, uint32_t firstOrder, uint32_t entries)
        : object(owner), set(watched), first(firstOrder), count(entries)
    {
    }
    // Expanding destroys this record, so nothing here may touch a member after the call.
    void PropertyListChanging(YMoxPropertyHandler&) override { object->ExpandPendingRun(); }

    const YMoxObject* object;  // borrowed; the owner of the record
    YMoxPropertyHandler* set;  // borrowed; alive while it is watched
    uint32_t first;
    // Stays equal to the set's property count, because the run is expanded before the list
    // changes.
    uint32_t count;
};

YMoxObject::YMoxObject(YMoxObjectManager* manager, const char* name) : mNames(name), mManager(manager) {}

YMoxObject::~YMoxObject()
{
    // The set holds a plain pointer to the watcher, which ends with this object.
    if (mPendingRun)
        mPendingRun->set->SetListWatcher(nullptr);
    // Entries still pending leave the manager's order as handles of a gone
    // object would stay in it.
    if (!mManager || !HasPendingUserProperties())
        return;
    std::vector<uint32_t> orders;
    for (size_t i = 0; i < EntryCount(); ++i) {
        if (mPendingRun) {
            orders.push_back(mPendingRun->first + static_cast<uint32_t>(i));
            continue;
        }
        const UserPropertyEntry entry = EntryAt(i);
        if (entry.IsPending())
            orders.push_back(entry.order);
    }
    // Something was pending and a run is never empty, so orders has a front element.
    mManager->EndPendingUserProperties(orders.front(), orders);
}

void YMoxObject::GetAnimatableProperties(std::vector<YProperty*>&) {}

YString YMoxObject::GetTypeName() const { return YString(); }

YStringList YMoxObject::GetTypeFlags() const { return YStringList(); }

void YMoxObject::UserPropertyAdded(YMoxUserProperty*) {}

void YMoxObject::UserPropertyRemoved(YMoxUserProperty*) {}

void YMoxObject::SetName(const char* name)
{
    // Text up to the first "::" gives way to the prefix of the object's kind: on a node,
    // "Texture::Wood" becomes "Model::Wood", and a null or empty name becomes "Model::Name".
    mNames.SetCurrentName(BuildPrefixedName(NamePrefixText(), name));
}

YString YMoxObject::GetNameWithoutPrefix() const
{
    const YString& name = GetName();
    const char* prefix = GetNamePrefixTextOfKind(GetObjectKind());
    const int prefixLength = static_cast<int>(std::char_traits<char>::length(prefix));
    // An empty prefix always matches, so kinds without one keep the whole name.
    if (name.Left(prefixLength) == prefix)
        return name.Mid(prefixLength);
    // Reached when the name does not start with its kind's prefix: a node named "Texture::Wood"
    // still answers "Wood".
    const int separator = name.Find(kNameSeparator);
    if (separator >= 0)
        return name.Mid(separator + 2);
    return name;
}

void YMoxObject::SetInitialName(const char* name) { mNames.SetInitialName(name); }

void YMoxObject::CopyNames(const YMoxObject* other)
{
    // Names may carry the prefix of their kind, so they are copied only between objects of one
    // kind.
    if (other && other != this && other->GetObjectKind() == GetObjectKind())
        mNames = other->mNames;
}

YString YMoxObject::GetNamePrefix() const { return GetNamePrefixOfKind(GetObjectKind()); }

const char* YMoxObject::NamePrefixText() const { return GetNamePrefixTextOfKind(GetObjectKind()); }

// --- user properties ------------------------------------------------------------

namespace {

// Whether a handle of the property would answer the name (a property gone
// answers as a detached handle without record: "").
bool NameMatches(const YProperty* property, const char* name)
{
    const char* own = property ? property->GetName() : "";
    if (own)
        return std::strcmp(own, name) == 0;
    return YMoxUserProperty(0, const_cast<YProperty*>(property)).GetName() == name;
}

} // namespace

const YPlug* YMoxObject::UserPropertyEntry::Plug() const
{
    // Bit 0 of word is the pending mark and has to be cleared to get the cell's address back. The
    // serial goes along so that a cell whose property is gone answers null.
    const auto* cell = reinterpret_cast<const YHandleCell*>(word & ~uintptr_t{1});
    return YPlugRef::PlugAt(cell, serial);
}

YProperty* YMoxObject::UserPropertyEntry::Property() const
{
    return YProperty::FromPlug(const_cast<YPlug*>(Plug()));
}

size_t YMoxObject::EntryCount() const { return mPendingRun ? mPendingRun->count : mUserProperties.size(); }

YMoxObject::UserPropertyEntry YMoxObject::EntryAt(size_t index) const
{
    if (!mPendingRun)
        return mUserProperties[index];
    // As AddPendingUserProperty would have listed it; an entry whose
    // property is gone (or has no handle) answers null. A property not made
    // yet is named by its slot.
    const uint32_t order = mPendingRun->first + static_cast<uint32_t>(index);
    const int at = static_cast<int>(index);
    // The slot is shifted past two tag bits, both set, so slot 5 gives the word 23. A plug
    // reference sets bit 0 only and a handle neither, which tells the three kinds apart. For a
    // slot, serial holds the index in the set instead of a plug serial. With first 100, index 3
    // has order 103.
    if (const uint32_t slot = mPendingRun->set->GetPropertySlot(at))
        return {(static_cast<uintptr_t>(slot) << 2) | 3, static_cast<uint32_t>(at), order};
    const YPlugRef ref(mPendingRun->set->GetProperty(at));
    return {reinterpret_cast<uintptr_t>(ref.GetCell()) | 1, ref.GetSerial(), order};
}

YProperty* YMoxObject::PropertyOf(const UserPropertyEntry& entry) const
{
    if (!entry.IsSlot())
        return entry.Property();
    YMoxPropertyHandler* set = SlotSet();
    return set ? set->GetSlotProperty(entry.Slot(), static_cast<int>(entry.serial)) : nullptr;
}

bool YMoxObject::NameOfMatches(const UserPropertyEntry& entry, const char* name) const
{
    if (entry.IsSlot()) {
        // While the placeholder is listed, its name is read from the set without asking PropertyOf
        // for the property. Once it is not, the position is -1 and the property itself answers.
        const YMoxPropertyHandler* set = SlotSet();
        const int at = set ? set->FindPropertySlot(entry.Slot(), static_cast<int>(entry.serial)) : -1;
        if (at >= 0)
            return std::strcmp(set->PeekPropertyName(at), name) == 0;
    }
    return NameMatches(PropertyOf(entry), name);
}

bool YMoxObject::FlagOf(const UserPropertyEntry& entry, uint32_t flag) const
{
    if (entry.IsSlot()) {
        const YMoxPropertyHandler* set = SlotSet();
        const int at = set ? set->FindPropertySlot(entry.Slot(), static_cast<int>(entry.serial)) : -1;
        if (at >= 0)
            return YMoxUserProperty::GetFlagOfDefinition(set->PeekPropertyDefinitionFlags(at), flag);
    }
    return YMoxUserProperty(0, PropertyOf(entry)).GetFlag(flag);
}

bool YMoxObject::Names(const UserPropertyEntry& entry, const YProperty* property) const
{
    if (!entry.IsSlot())
        return entry.Plug() == property; // the same plug is the same property
    // A slot whose placeholder is still listed has no property yet.
    const YMoxPropertyHandler* set = SlotSet();
    if (!property || !set || set->FindPropertySlot(entry.Slot(), static_cast<int>(entry.serial)) >= 0)
        return false;
    return PropertyOf(entry) == property;
}

void YMoxObject::ExpandPendingRun() const
{
    if (!mPendingRun)
        return;
    // The watcher is detached first, as the record it points to ends below. The record goes last,
    // since EntryAt reads the run until every entry is listed.
    mPendingRun->set->SetListWatcher(nullptr);
    mUserProperties.reserve(mPendingRun->count);
    for (size_t i = 0; i < mPendingRun->count; ++i)
        mUserProperties.push_back(EntryAt(i));
    mPendingRun.reset();
}

YMoxUserProperty* YMoxObject::HandleOf(UserPropertyEntry& entry) const
{
    if (!entry.IsPending())
        return entry.Handle();
    if (!mManager)
        return nullptr;
    YMoxUserProperty* handle = mManager->KeepPendingUserProperty(PropertyOf(entry), entry.order);
    if (!handle)
        return nullptr;
    handle->SetOwner(const_cast<YMoxObject*>(this)->GetProperties());
    // Overwriting the word ends the pending state, so entry has to be an element of the list
    // itself, and callers expand a run beforehand. When the manager gives no handle, the entry
    // stays pending.
    entry.word = reinterpret_cast<uintptr_t>(handle);
    // The manager stops asking an object without pending entries.
    if (!HasPendingUserProperties())
        mManager->EndPendingUserProperties(entry.order, {});
    return handle;
}

YMoxUserProperty* YMoxObject::GetUserProperty(int index) const
{
    if (index < 0 || index >= GetUserPropertyCount())
        return nullptr;
    ExpandPendingRun();
    return HandleOf(mUserProperties[static_cast<size_t>(index)]);
}

void YMoxObject::AddUserProperty(YMoxUserProperty* userProperty)
{
    if (!userProperty)
        return;
    ExpandPendingRun();
    const uintptr_t word = reinterpret_cast<uintptr_t>(userProperty);
    // Pending words have bit 0 set and a handle's address does not, so only an entry holding this
    // very handle matches.
    for (const UserPropertyEntry& entry : mUserProperties)
        if (entry.word == word)
            return;
    mUserProperties.push_back({word, 0, 0});
    UserPropertyAdded(userProperty);
}

void YMoxObject::RemoveUserProperty(YMoxUserProperty* userProperty)
{
    if (!userProperty)
        return;
    ExpandPendingRun();
    const uintptr_t word = reinterpret_cast<uintptr_t>(userProperty);
    auto found = std::find_if(mUserProperties.begin(), mUserProperties.end(),
                              [word](const UserPropertyEntry& entry) { return entry.word == word; });
    if (found == mUserProperties.end())
        return;
    mUserProperties.erase(found);
    UserPropertyRemoved(userProperty);
}

int YMoxObject::FindEntryFor(const YProperty* property) const
{
    for (size_t i = 0; i < EntryCount(); ++i) {
        const UserPropertyEntry entry = EntryAt(i);
        if (entry.IsPending() ? Names(entry, property) : entry.Handle()->IsProperty(property))
            return static_cast<int>(i);
    }
    return -1;
}

YMoxUserProperty* YMoxObject::FindUserPropertyFor(const YProperty* property) const
{
    // Null is refused here because an entry whose property is gone has a null plug too and would
    // match it.
    if (!property)
        return nullptr;
    const int at = FindEntryFor(property);
    if (at < 0)
        return nullptr;
    ExpandPendingRun();
    return HandleOf(mUserProperties[static_cast<size_t>(at)]);
}

YMoxUserProperty* YMoxObject::FindUserProperty(const char* name) const
{
    if (!name)
        return nullptr;
    for (size_t i = 0; i < EntryCount(); ++i) {
        const UserPropertyEntry entry = EntryAt(i);
        if (entry.IsPending() ? NameOfMatches(entry, name) : entry.Handle()->GetName() == name) {
            // Expanding keeps the order of the entries, so index i still names the match. A search
            // that finds nothing leaves a run unexpanded, and among equal names the first entry
            // wins.
            ExpandPendingRun();
            return HandleOf(mUserProperties[i]);
        }
    }
    return nullptr;
}

// Like FindUserProperty, but a pending entry stays pending: a temporary handle for its property is
// built in the caller's standIn. The pointer returned then points into standIn and is good only
// until that optional is refilled or ends. A finished handle is returned directly and standIn is
// not touched.
YMoxUserProperty* YMoxObject::PeekUserProperty(const char* name, std::optional<YMoxUserProperty>& standIn) const
{
    if (!name)
        return nullptr;
    for (size_t i = 0; i < EntryCount(); ++i) {
        const UserPropertyEntry entry = EntryAt(i);
        if (!entry.IsPending()) {
            if (entry.Handle()->GetName() == name)
                return entry.Handle();
            continue;
        }
        if (!NameOfMatches(entry, name))
            continue;
        standIn.emplace(0, PropertyOf(entry));
        standIn->SetOrder(entry.order);
        standIn->SetOwner(const_cast<YMoxObject*>(this)->GetProperties());
        return &*standIn;
    }
    return nullptr;
}

int YMoxObject::GetUserPropertyCountWithFlag(uint32_t flags) const
{
    int count = 0;
    for (size_t i = 0; i < EntryCount(); ++i) {
        const UserPropertyEntry entry = EntryAt(i);
        if (entry.IsPending() ? FlagOf(entry, flags) : entry.Handle()->GetFlag(flags))
            ++count;
    }
    return count;
}

bool YMoxObject::AddPendingUserProperty(YProperty* property, uint32_t order)
{
    if (!property)
        return false;
    // A run has to be listed first, so that the new entry follows the run's entries.
    ExpandPendingRun();
    const YPlugRef ref(property);
    mUserProperties.push_back({reinterpret_cast<uintptr_t>(ref.GetCell()) | 1, ref.GetSerial(), order});
    return true;
}

bool YMoxObject::AddPendingUserPropertyRun(YMoxPropertyHandler* set, uint32_t first)
{
    // EntryCount and EntryAt look at the run alone while there is one, so an object that already
    // has entries cannot take it. The set must have properties and must not be watched already. A
    // false result leaves both object and set unchanged.
    if (!set || set->GetPropertyCount() <= 0 || set->GetListWatcher() || EntryCount() != 0)
        return false;
    // Entries name placeholders by slot, which only the object's own set
    // answers for.
    if (set != SlotSet())
        for (int i = 0; i < set->GetPropertyCount(); ++i)
            if (set->IsPropertySlot(i))
                return false;
    mPendingRun = std::make_unique<PendingRun>(this, set, first, static_cast<uint32_t>(set->GetPropertyCount()));
    set->SetListWatcher(mPendingRun.get());
    return true;
}

void YMoxObject::ReserveUserProperties(int count)
{
    if (count > 0)
        mUserProperties.reserve(mUserProperties.size() + static_cast<size_t>(count));
}

bool YMoxObject::HasPendingUserProperties() const
{
    if (mPendingRun)
        return true;
    return std::any_of(mUserProperties.begin(), mUserProperties.end(),
                       [](const UserPropertyEntry& entry) { return entry.IsPending(); });
}

// Entries that already have a handle are passed over, and order is left alone when the result is
// false.
bool YMoxObject::FindPendingUserPropertyOrder(const char* name, uint32_t& order) const
{
    if (!name)
        return false;
    for (size_t i = 0; i < EntryCount(); ++i) {
        const UserPropertyEntry entry = EntryAt(i);
        if (entry.IsPending() && NameOfMatches(entry, name)) {
            order = entry.order;
            return true;
        }
    }
    return false;
}

YMoxUserProperty* YMoxObject::MakePendingUserProperty(uint32_t order) const
{
    // An order outside the run is answered without expanding it: with first 100 and count 5,
    // orders 100 to 104 go on and 105 gives null.
    if (mPendingRun && (order < mPendingRun->first || order - mPendingRun->first >= mPendingRun->count))
        return nullptr;
    ExpandPendingRun();
    for (UserPropertyEntry& entry : mUserProperties)
        if (entry.IsPending() && entry.order == order)
            return HandleOf(entry);
    return nullptr;
}

void YMoxObject::GetPropertiesNamedByPlug(std::vector<const YPlug*>& plugs) const
{
    if (mPendingRun)
        return;
    for (const UserPropertyEntry& entry : mUserProperties) {
        // The word of a slot entry is no cell address, so it must be passed over before Plug would
        // read it as one.
        if (entry.IsSlot())
            continue;
        const YPlug* plug = entry.IsPending() ? entry.Plug() : entry.Handle()->GetProperty();
        if (plug)
            plugs.push_back(plug);
    }
}

const char* GetNamePrefixTextOfKind(int kind)
{
    // Prefixes fixed by the native file's object names.
    switch (kind) {
    case eMoxKindNode: return "Model::";
    case eMoxKindTexture: return "Texture::";
    case eMoxKindMaterial: return "Material::";
    case eMoxKindVideoFile:
    case eMoxKindVideo: return "Video::";
    case eMoxKindActor:
    case eMoxKindCharacter: return "Constraint::";
    case eMoxKindMarkerSet: return "MarkerSet::";
    case eMoxKindCharacterPose:
    case eMoxKindPose: return "Pose::";
    case eMoxKindControlSetPlug: return "ControlSetPlug::";
    default: return "";
    }
}

YString GetNamePrefixOfKind(int kind) { return YString(GetNamePrefixTextOfKind(kind)); }

YString GetNameAfterLastColon(const char* name)
{
    YString text(name ? name : "");
    // Splits at the last colon, while GetPrefixedNameRest splits at the first "::": "A::B::C"
    // gives "C" here and "B::C" there.
    const int colon = text.ReverseFind(':');
    return colon < 0 ? text : text.Mid(colon + 1);
}

// The result points into name or to a constant, so it must not be used after name's text is gone.
// "Model::" has an empty rest and gives "Name".
const char* GetPrefixedNameRest(const char* name)
{
    const char* rest = name ? name : "";
    if (const char* separator = std::strstr(rest, kNameSeparator))
        rest = separator + 2;
    return *rest ? rest : kEmptyNameStandIn;
}

YString BuildPrefixedName(const char* prefix, const char* name)
{
    // An existing prefix is dropped first, so "Model::Cube" built with "Model::" stays
    // "Model::Cube" instead of doubling the prefix.
    const char* rest = GetPrefixedNameRest(name);
    if (!prefix || !*prefix)
        return YString(rest);
    YString built(prefix);
    built += rest;
    return built;
}

const char* GetDeformerNamePrefix(const char* typeName)
{
    // Case does not matter, so "cluster" matches as well; a null type name takes the general
    // prefix.
    if (typeName && YString(typeName).CompareNoCase("Cluster") == 0)
        return "SubDeformer::";
    return "Deformer::";
}
