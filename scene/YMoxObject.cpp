#include "scene/YMoxObject.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "object/YMoxUserProperty.h"

namespace {

constexpr const char* kNameSeparator = "::";
constexpr const char* kEmptyNameStandIn = "Name"; // the name given to an empty one

} // namespace

YMoxObject::YMoxObject(YMoxObjectManager* manager, const char* name) : mNames(name), mManager(manager) {}

YMoxObject::~YMoxObject() = default;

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

YMoxUserProperty* YMoxObject::GetUserProperty(int index) const
{
    if (index < 0 || index >= GetUserPropertyCount())
        return nullptr;
    return mUserProperties[static_cast<size_t>(index)];
}

void YMoxObject::AddUserProperty(YMoxUserProperty* userProperty)
{
    if (!userProperty)
        return;
    if (std::find(mUserProperties.begin(), mUserProperties.end(), userProperty) != mUserProperties.end())
        return;
    mUserProperties.push_back(userProperty);
    UserPropertyAdded(userProperty);
}

void YMoxObject::RemoveUserProperty(YMoxUserProperty* userProperty)
{
    if (!userProperty)
        return;
    auto found = std::find(mUserProperties.begin(), mUserProperties.end(), userProperty);
    if (found == mUserProperties.end())
        return;
    mUserProperties.erase(found);
    UserPropertyRemoved(userProperty);
}

YMoxUserProperty* YMoxObject::FindUserPropertyFor(const YProperty* property) const
{
    if (!property)
        return nullptr;
    for (YMoxUserProperty* userProperty : mUserProperties)
        if (userProperty->IsProperty(property))
            return userProperty;
    return nullptr;
}

YMoxUserProperty* YMoxObject::FindUserProperty(const char* name) const
{
    if (!name)
        return nullptr;
    for (YMoxUserProperty* userProperty : mUserProperties)
        if (userProperty->GetName() == name)
            return userProperty;
    return nullptr;
}

int YMoxObject::GetUserPropertyCountWithFlag(uint32_t flags) const
{
    return static_cast<int>(std::count_if(mUserProperties.begin(), mUserProperties.end(),
                                          [flags](const YMoxUserProperty* u) { return u->GetFlag(flags); }));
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
