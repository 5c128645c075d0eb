#include "scene/YMoxObject.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "object/YMoxUserProperty.h"
#include "object/YPlug.h"
#include "object/YProperty.h"
#include "scene/YMoxObjectManager.h"

namespace {

constexpr const char* kNameSeparator = "::";
constexpr const char* kEmptyNameStandIn = "Name"; // the name given to an empty one

} // namespace

YMoxObject::YMoxObject(YMoxObjectManager* manager, const char* name) : mNames(name), mManager(manager) {}

YMoxObject::~YMoxObject()
{
    // Entries still pending leave the manager's order as handles of a gone
    // object would stay in it.
    if (!mManager || !HasPendingUserProperties())
        return;
    std::vector<uint32_t> orders;
    for (const UserPropertyEntry& entry : mUserProperties)
        if (entry.IsPending())
            orders.push_back(entry.order);
    mManager->EndPendingUserProperties(orders.front(), orders);
}

void YMoxObject::GetAnimatableProperties(std::vector<YProperty*>&) {}

YString YMoxObject::GetTypeName() const { return YString(); }

YStringList YMoxObject::GetTypeFlags() const { return YStringList(); }

void YMoxObject::UserPropertyAdded(YMoxUserProperty*) {}

void YMoxObject::UserPropertyRemoved(YMoxUserProperty*) {}

void YMoxObject::SetName(const char* name)
{
    mNames.SetCurrentName(BuildPrefixedName(GetNamePrefixTextOfKind(GetObjectKind()), name));
}

YString YMoxObject::GetNameWithoutPrefix() const
{
    const YString& name = GetName();
    const char* prefix = GetNamePrefixTextOfKind(GetObjectKind());
    const int prefixLength = static_cast<int>(std::char_traits<char>::length(prefix));
    // An empty prefix always matches, so kinds without one keep the whole name.
    if (name.Left(prefixLength) == prefix)
        return name.Mid(prefixLength);
    const int separator = name.Find(kNameSeparator);
    if (separator >= 0)
        return name.Mid(separator + 2);
    return name;
}

void YMoxObject::SetInitialName(const char* name) { mNames.SetInitialName(name); }

void YMoxObject::CopyNames(const YMoxObject* other)
{
    if (other && other != this && other->GetObjectKind() == GetObjectKind())
        mNames = other->mNames;
}

YString YMoxObject::GetNamePrefix() const { return GetNamePrefixOfKind(GetObjectKind()); }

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

YProperty* YMoxObject::UserPropertyEntry::Property() const
{
    const auto* cell = reinterpret_cast<const YHandleCell*>(word & ~uintptr_t{1});
    return static_cast<YProperty*>(YPlugRef::PlugAt(cell, serial));
}

YMoxUserProperty* YMoxObject::HandleOf(UserPropertyEntry& entry) const
{
    if (!entry.IsPending())
        return entry.Handle();
    if (!mManager)
        return nullptr;
    YMoxUserProperty* handle = mManager->KeepPendingUserProperty(entry.Property(), entry.order);
    if (!handle)
        return nullptr;
    handle->SetOwner(const_cast<YMoxObject*>(this)->GetProperties());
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
    return HandleOf(mUserProperties[static_cast<size_t>(index)]);
}

void YMoxObject::AddUserProperty(YMoxUserProperty* userProperty)
{
    if (!userProperty)
        return;
    const uintptr_t word = reinterpret_cast<uintptr_t>(userProperty);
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
    for (size_t i = 0; i < mUserProperties.size(); ++i) {
        const UserPropertyEntry& entry = mUserProperties[i];
        if (entry.IsPending() ? entry.Property() == property : entry.Handle()->IsProperty(property))
            return static_cast<int>(i);
    }
    return -1;
}

YMoxUserProperty* YMoxObject::FindUserPropertyFor(const YProperty* property) const
{
    if (!property)
        return nullptr;
    const int at = FindEntryFor(property);
    return at >= 0 ? HandleOf(mUserProperties[static_cast<size_t>(at)]) : nullptr;
}

YMoxUserProperty* YMoxObject::FindUserProperty(const char* name) const
{
    if (!name)
        return nullptr;
    for (UserPropertyEntry& entry : mUserProperties)
        if (entry.IsPending() ? NameMatches(entry.Property(), name) : entry.Handle()->GetName() == name)
            return HandleOf(entry);
    return nullptr;
}

YMoxUserProperty* YMoxObject::PeekUserProperty(const char* name, std::optional<YMoxUserProperty>& standIn) const
{
    if (!name)
        return nullptr;
    for (const UserPropertyEntry& entry : mUserProperties) {
        if (!entry.IsPending()) {
            if (entry.Handle()->GetName() == name)
                return entry.Handle();
            continue;
        }
        YProperty* property = entry.Property();
        if (!NameMatches(property, name))
            continue;
        standIn.emplace(0, property);
        standIn->SetOrder(entry.order);
        standIn->SetOwner(const_cast<YMoxObject*>(this)->GetProperties());
        return &*standIn;
    }
    return nullptr;
}

int YMoxObject::GetUserPropertyCountWithFlag(uint32_t flags) const
{
    return static_cast<int>(
        std::count_if(mUserProperties.begin(), mUserProperties.end(), [flags](const UserPropertyEntry& entry) {
            if (!entry.IsPending())
                return entry.Handle()->GetFlag(flags);
            return YMoxUserProperty(0, entry.Property()).GetFlag(flags);
        }));
}

bool YMoxObject::AddPendingUserProperty(YProperty* property, uint32_t order)
{
    if (!property)
        return false;
    const YPlugRef ref(property);
    mUserProperties.push_back({reinterpret_cast<uintptr_t>(ref.GetCell()) | 1, ref.GetSerial(), order});
    return true;
}

void YMoxObject::ReserveUserProperties(int count)
{
    if (count > 0)
        mUserProperties.reserve(mUserProperties.size() + static_cast<size_t>(count));
}

bool YMoxObject::HasPendingUserProperties() const
{
    return std::any_of(mUserProperties.begin(), mUserProperties.end(),
                       [](const UserPropertyEntry& entry) { return entry.IsPending(); });
}

bool YMoxObject::FindPendingUserPropertyOrder(const char* name, uint32_t& order) const
{
    if (!name)
        return false;
    for (const UserPropertyEntry& entry : mUserProperties) {
        if (entry.IsPending() && NameMatches(entry.Property(), name)) {
            order = entry.order;
            return true;
        }
    }
    return false;
}

YMoxUserProperty* YMoxObject::MakePendingUserProperty(uint32_t order) const
{
    for (UserPropertyEntry& entry : mUserProperties)
        if (entry.IsPending() && entry.order == order)
            return HandleOf(entry);
    return nullptr;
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
    const int colon = text.ReverseFind(':');
    return colon < 0 ? text : text.Mid(colon + 1);
}

const char* GetPrefixedNameRest(const char* name)
{
    const char* rest = name ? name : "";
    if (const char* separator = std::strstr(rest, kNameSeparator))
        rest = separator + 2;
    return *rest ? rest : kEmptyNameStandIn;
}

YString BuildPrefixedName(const char* prefix, const char* name)
{
    const char* rest = GetPrefixedNameRest(name);
    if (!prefix || !*prefix)
        return YString(rest);
    YString built(prefix);
    built += rest;
    return built;
}

const char* GetDeformerNamePrefix(const char* typeName)
{
    if (typeName && YString(typeName).CompareNoCase("Cluster") == 0)
        return "SubDeformer::";
    return "Deformer::";
}
