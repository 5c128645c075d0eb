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
    if (mProperties.Add(property) >= 0 && mPropertyRefs.Add(YPlugRef(property)) < 0)
        mProperties.RemoveLast();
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
        // come after this object: it no longer names it as its owner.
        if (ref.IsValid() && property->GetOwner() == this)
            property->SetOwner(nullptr);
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

void YObject::TakeOutProperty(int index)
{
    YProperty* property = mProperties.GetAtValue(index);
    mProperties.RemoveAt(index);
    mPropertyRefs.RemoveAt(index);
    // The registry's table must not keep naming a property that left its
    // object (Destroy empties the list before the object's ids go back).
    YPropertyDef& definition = property->GetDefinition();
    if (mIdRegistry && (definition.flags & YPropertyDef::kTakesPropertyId) && definition.index >= 0 &&
        mIdRegistry->GetProperty(definition.index) == property) {
        mIdRegistry->ReleasePropertyId(definition.index);
        definition.index = -1;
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
        const YPlugRef ref = mPropertyRefs.GetAtValue(i);
        if (!ref.IsValid()) {
            mProperties.RemoveAt(i);
            mPropertyRefs.RemoveAt(i);
            continue;
        }
        YProperty* property = mProperties.GetAtValue(i);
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
