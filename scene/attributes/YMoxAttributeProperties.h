// What the attributes' property sets share: a plain property is a member of
// its set, bound to a setter and getter of the set that store and read the
// property's own value without events or side effects, so the property
// system reads and writes the value through them.
#pragma once

#include "object/YObject.h"
#include "object/YTypedProperty.h"

// The change YObject::OnPropertyListChanged hears before a property leaves
// the list (removed or destroyed): a set that keeps borrowed pointers to
// its run-time properties forgets the one leaving.
constexpr int kPropertyLeavingList = 9;

// Stores the value in the property's own value, without events: the bound
// setter of a property receives a written value instead of the property
// storing it, and keeps it here.
template <class T>
void StoreAttributeProperty(YTypedProperty<T>& property, const typename YTypedProperty<T>::Value& value)
{
    auto& stored = const_cast<typename YTypedProperty<T>::Value&>(property.GetStored());
    YPropertyTraits<T>::Copy(stored, value);
}

// Binds a member property to the set's getter and setter under the name and
// appends it to the set's property list.
template <auto Getter, auto Setter, class T>
void AddAttributeProperty(YObject* set, YTypedProperty<T>& property, const char* name)
{
    property.template Bind<Getter, Setter>(name, set);
    (void)set->AddProperty(&property);
}
