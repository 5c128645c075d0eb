// The object's property list: adding, removing and destroying properties,
// the references that die with a property, and value copies between
// objects.
#include <algorithm>
#include <cstring>

#include "object/YObject.h"
#include "object/YPlugHold.h"
#include "object/YProperty.h"

namespace {

bool IsOwnedProperty(const YProperty* property)
{
    return property->TestDefinitionFlag(YPropertyDef::kSeparateObject);
}

} // namespace

int YObject::GetChildCount() const { return mProperties.GetCount(); }

YPlug* YObject::GetChild(int index) const { return GetProperty(index); }

int YObject::IndexOfProperty(const YProperty* property) const
{
    return property ? mProperties.Find(const_cast<YProperty*>(property)) : -1;
}

bool YObject::AddOwnedProperty(YProperty* property)
{
    if (!property)
        return false;
    AddProperty(property);
    return IndexOfProperty(property) >= 0;
}

const char* YObject::GetObjectFullName() { return GetFullName(); }

int YObject::AddProperty(YProperty* property)
{
    if (!property)
        return -1;
    YPlugHold hold(this);
    const bool owned = IsOwnedProperty(property);
    OnPropertyListChanged(8, property, owned, 0);
    mProperties.Add(property);
    OnPropertyListChanged(11, property, owned, 0);
    return -1;
}

int YObject::RemoveProperty(int index)
{
    if (index < 0 || index >= mProperties.GetCount())
        return 1;
    YPlugHold hold(this);
    YProperty* property = mProperties.GetAtValue(index);
    YPlugHold holdProperty(property);
    const bool owned = IsOwnedProperty(property);
    OnPropertyListChanged(9, property, owned, 0);
    DestroyReferencesTo(property);
    // The hooks and the references' owners may have changed the list.
    const int at = mProperties.Find(property);
    if (at >= 0)
        mProperties.RemoveAt(at);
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
    } else {
        YPlugHold holdProperty(property);
        property->DisconnectAllSrc();
        property->DisconnectAllDst();
    }
    return 0;
}

void YObject::DestroyReferencesTo(YProperty* property)
{
    if (!property || property->IsReference())
        return;
    YPlugHold hold(property);
    for (int i = property->GetReferencingCount() - 1; i >= 0;
         i = std::min(i, property->GetReferencingCount()) - 1) {
        YProperty* reference = property->GetReferencingProperty(i);
        YObject* owner = reference ? reference->GetOwnerObject() : nullptr;
        const int at = owner ? owner->IndexOfProperty(reference) : -1;
        if (at >= 0) {
            YPlugHold holdOwner(owner);
            owner->DestroyProperty(at);
        }
    }
}

void YObject::RemoveAllProperties()
{
    YPlugHold hold(this);
    for (int i = mProperties.GetCount() - 1; i >= 0; i = std::min(i, mProperties.GetCount()) - 1)
        DestroyProperty(i);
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

int YObject::GetIdPropertyCount() const { return mProperties.GetCount(); }

YObjectIdProperty YObject::GetIdProperty(int index)
{
    YProperty* property = GetProperty(index);
    if (!property)
        return YObjectIdProperty{nullptr, 0, nullptr};
    YPropertyDef& definition = property->GetDefinition();
    return YObjectIdProperty{property, definition.flags, &definition.index};
}
