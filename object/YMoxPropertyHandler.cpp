#include "object/YMoxPropertyHandler.h"

#include "object/YDataType.h"
#include "object/YMoxUserProperty.h"
#include "object/YPlugHold.h"
#include "object/YProperty.h"

Y_CLASS_IMPLEMENT(YMoxPropertyHandler, YObject)

YMoxPropertyHandler::~YMoxPropertyHandler() { PropertyListChanging(); }

void YMoxPropertyHandler::PropertyListChanging()
{
    // Dropped before it is called, so that what it does to the list is not
    // heard again.
    YPropertyListWatcher* watcher = mListWatcher;
    mListWatcher = nullptr;
    if (watcher)
        watcher->PropertyListChanging(*this);
}

YProperty* YMoxPropertyHandler::CreateProperty(const char* name, int valueType, const YDataType* dataType,
                                               bool animatable, bool userDefined, YProperty* target)
{
    YProperty* property = YObject::CreateProperty(name, valueType, dataType, false, userDefined, target);
    if (property && animatable)
        property->ModifyDefinitionFlag(YPropertyDef::kAnimatable, true);
    return property;
}

void YMoxPropertyHandler::UserPropertyChanged(YMoxUserProperty*) {}

bool YMoxPropertyHandler::CreatePropertyFromUser(YMoxUserProperty* userProperty)
{
    if (!userProperty || userProperty->GetProperty())
        return false;
    const YDataType* dataType = YDataType::Find(GetUserPropertyTypeName(userProperty->GetType()));
    if (!dataType)
        return false;
    YPlugHold hold(this);
    const YString name = userProperty->GetName();
    YProperty* property =
        CreateProperty(name.Buffer(), YDataType::GetPropertyType(dataType), dataType, false, false, nullptr);
    if (!property)
        return false;
    // A list hook that made the user property live meanwhile keeps the one
    // live property it made.
    if (userProperty->GetProperty()) {
        (void)DestroyPropertyByPointer(property);
        return false;
    }
    if (userProperty->GetFlag(YMoxUserProperty::kAnimatable)) {
        property->ModifyDefinitionFlag(YPropertyDef::kAnimatable, true);
        property->ModifyFlag(YProperty::kAnimated, true);
    }
    if (userProperty->GetFlag(YMoxUserProperty::kUserDefined))
        property->ModifyDefinitionFlag(YPropertyDef::kUserDefined, true);
    if (userProperty->GetFlag(YMoxUserProperty::kThirdFlag))
        property->ModifyDefinitionFlag(YPropertyDef::kUserFlag, true);
    const YString label = userProperty->GetLabel(true);
    // Only memory running out refuses a label; the property is made all the same.
    if (!label.IsEmpty())
        (void)property->SetLabel(label.Buffer());
    userProperty->SetProperty(property);
    userProperty->SetOwner(this);
    return true;
}

bool YMoxPropertyHandler::IsDeclaredProperty(const YProperty& property) const
{
    return !property.TestDefinitionFlag(YPropertyDef::kSeparateObject);
}

bool YMoxPropertyHandler::DestroyUserPropertyLink(YMoxUserProperty* userProperty)
{
    YProperty* property = userProperty ? userProperty->GetProperty() : nullptr;
    if (!property)
        return false;
    // A live property of another set stays, and stays linked.
    YPlugHold hold(this);
    if (DestroyPropertyByPointer(property) != 0)
        return false;
    userProperty->SetProperty(nullptr);
    return true;
}
