/*
 * Gives a user property two states behind one interface: detached, answered from a record held in
 * memory, or live, answered from a real property in a property set. Queries ask for the live
 * property first and fall back on the record, then on defaults. The property and its owner are
 * kept as cell and serial pairs, so a property destroyed elsewhere turns the handle detached
 * without any call. Flag and limit changes go to both sides, a label goes to one, and values are
 * written and read on the live property alone, with the owner told after a write.
 */
#include "object/YMoxUserProperty.h"

#include <cstring>
#include <new>

#include "object/YMoxPropertyHandler.h"
#include "object/YPlugHold.h"
#include "object/YProperty.h"

namespace {

// Names of the type codes, by code (the texts data types are found by).
constexpr const char* kTypeNames[] = {"Unidentified", "Bool", "Real", "Color", "Integer", "Vector"};
// Six names give 6, so codes 0 to 5 are valid; a name added to the array widens both lookups
// below.
constexpr int kTypeCount = static_cast<int>(sizeof(kTypeNames) / sizeof(kTypeNames[0]));

// The user flags and the definition flags they stand for.
constexpr struct {
    // Read by GetFlagOfDefinition and written through by ModifyFlag, so a flag missing here never
    // reaches or comes from a live property.
    uint32_t user;
    uint32_t definition;
} kFlagPairs[] = {
    {YMoxUserProperty::kAnimatable, YPropertyDef::kAnimatable},
    {YMoxUserProperty::kUserDefined, YPropertyDef::kUserDefined},
    {YMoxUserProperty::kThirdFlag, YPropertyDef::kUserFlag},
};

// Several value types share a code: float and double both answer Real, and a live colour's code
// does not tell whether it has alpha.
int TypeOfValueType(int valueType)
{
    switch (valueType) {
    case eValueBool: return eUserBool;
    case eValueFloat:
    case eValueDouble: return eUserReal;
    case eValueColorRGB:
    case eValueColorRGBA: return eUserColor;
    case eValueInt: return eUserInteger;
    case eValueVector3D: return eUserVector;
    default: return eUserUnidentified;
    }
}

bool IsColor(int valueType) { return valueType == eValueColorRGB || valueType == eValueColorRGBA; }

} // namespace

// Null for a code outside the table, such as -1 or 6.
const char* GetUserPropertyTypeName(int code) { return code >= 0 && code < kTypeCount ? kTypeNames[code] : nullptr; }

int GetUserPropertyTypeFromName(const char* text)
{
    if (!text)
        return eUserUnidentified;
    // Starts at 1 because the text of code 0 gives the same answer as an unknown text. The match
    // is exact, case included.
    for (int code = 1; code < kTypeCount; ++code) {
        if (std::strcmp(text, kTypeNames[code]) == 0)
            return code;
    }
    return eUserUnidentified;
}

YMoxUserProperty::YMoxUserProperty(int32_t userData, const char* name, const char* typeName, const char* label)
    : YMoxUserProperty(userData, name, GetUserPropertyTypeFromName(typeName), label, 0)
{
}

YMoxUserProperty::YMoxUserProperty(int32_t userData, const char* name, int typeCode, const char* label,
                                   uint32_t flags)
    : mRecord(new (std::nothrow) Record), mUserData(userData)
{
    // Without memory the handle has neither record nor property.
    if (!mRecord)
        return;
    mRecord->name = name ? name : "";
    mRecord->type = typeCode;
    mRecord->label = label ? label : "";
    mRecord->flags = flags;
}

// Makes no record, so once the property is gone the queries answer their defaults: empty texts,
// the unidentified type, no flags and the widest limits.
YMoxUserProperty::YMoxUserProperty(int32_t userData, YProperty* property) : mUserData(userData)
{
    SetProperty(property);
}

// Property and owner are held by reference pairs, so neither is destroyed with the handle.
YMoxUserProperty::~YMoxUserProperty() = default;

namespace {

// Takes the plug's cell and current serial (YPlugRef::Set).
void Name(YPlug* plug, YHandleCell*& cell, uint32_t& serial)
{
    const YPlugRef ref(plug);
    cell = ref.GetCell();
    serial = ref.GetSerial();
}

} // namespace

// --- Queries ---------------------------------------------------------------------

YProperty* YMoxUserProperty::GetProperty() const
{
    // Looked up afresh on each call. If the property had serial 7, its freed cell carries the dead
    // serial and a later plug in that cell gets another one, so the stored 7 no longer matches and
    // the answer is null.
    return YProperty::FromPlug(YPlugRef::PlugAt(mPropertyCell, mPropertySerial));
}

// Null detaches the handle. The owner is not touched; a set that makes the live property calls
// SetOwner as well.
void YMoxUserProperty::SetProperty(YProperty* property) { Name(property, mPropertyCell, mPropertySerial); }

YMoxPropertyHandler* YMoxUserProperty::GetOwner() const
{
    return YMoxPropertyHandler::FromPlug(YPlugRef::PlugAt(mOwnerCell, mOwnerSerial));
}

void YMoxUserProperty::SetOwner(YMoxPropertyHandler* owner) { Name(owner, mOwnerCell, mOwnerSerial); }

YString YMoxUserProperty::GetName() const
{
    if (const YProperty* property = GetProperty())
        return YString(property->GetName());
    return mRecord ? mRecord->name : YString("");
}

YString YMoxUserProperty::GetLabel(bool fallback) const
{
    YString label("");
    if (const YProperty* property = GetProperty())
        label = property->GetLabel() ? property->GetLabel() : "";
    else if (mRecord)
        label = mRecord->label;
    // With the fallback an unlabelled property shows its name; CreatePropertyFromUser relies on
    // this to label what it makes.
    if (fallback && label.IsEmpty())
        return GetName();
    return label;
}

int YMoxUserProperty::GetType() const
{
    if (const YProperty* property = GetProperty())
        return TypeOfValueType(property->GetPropertyType());
    return mRecord ? mRecord->type : eUserUnidentified;
}

bool YMoxUserProperty::GetFlag(uint32_t flag) const
{
    if (const YProperty* property = GetProperty())
        return GetFlagOfDefinition(property->GetDefinition().flags, flag);
    return mRecord && (mRecord->flags & flag) != 0;
}

// The flag is compared as a whole, so ask for one at a time: a mask of two flags equals no pair
// and answers false.
bool YMoxUserProperty::GetFlagOfDefinition(uint32_t definitionFlags, uint32_t flag)
{
    for (const auto& pair : kFlagPairs) {
        if (pair.user == flag)
            return (definitionFlags & pair.definition) != 0;
    }
    return false;
}

bool YMoxUserProperty::IsProperty(const YProperty* property) const
{
    // The null test comes first because a detached handle's GetProperty is null too and would
    // equal a null argument.
    return property && property == GetProperty();
}

double YMoxUserProperty::GetMinLimit() const
{
    if (const YProperty* property = GetProperty())
        return property->GetMinLimit();
    return mRecord ? mRecord->minimum : -kNoLimit;
}

double YMoxUserProperty::GetMaxLimit() const
{
    if (const YProperty* property = GetProperty())
        return property->GetMaxLimit();
    return mRecord ? mRecord->maximum : kNoLimit;
}

// --- Changes ---------------------------------------------------------------------

void YMoxUserProperty::SetLabel(const char* text)
{
    if (YProperty* property = GetProperty()) {
        // Only memory running out refuses a label; the label stays as it was.
        (void)property->SetLabel(text);
    } else if (mRecord) {
        mRecord->label = text ? text : "";
    }
}

void YMoxUserProperty::ModifyFlag(uint32_t flags, bool on)
{
    // The record is changed even while live, so the flags still hold after the property is
    // destroyed. Record flags 5 with flags 4 switched off leave 1.
    if (mRecord)
        mRecord->flags = on ? (mRecord->flags | flags) : (mRecord->flags & ~flags);
    if (YProperty* property = GetProperty()) {
        // Bits are tested one by one here, so a combined mask changes every definition flag it has
        // a pair for.
        for (const auto& pair : kFlagPairs) {
            if (flags & pair.user)
                property->ModifyDefinitionFlag(pair.definition, on);
        }
    }
}

void YMoxUserProperty::SetMinLimit(double value)
{
    if (mRecord)
        mRecord->minimum = value;
    if (YProperty* property = GetProperty())
        property->SetMinLimit(value);
}

void YMoxUserProperty::SetMaxLimit(double value)
{
    if (mRecord)
        mRecord->maximum = value;
    if (YProperty* property = GetProperty())
        property->SetMaxLimit(value);
}

void YMoxUserProperty::SetLimits(double minimum, double maximum)
{
    // Kept on both sides, so a handle whose live property goes answers the last limits set through
    // it.
    if (mRecord) {
        mRecord->minimum = minimum;
        mRecord->maximum = maximum;
    }
    if (YProperty* property = GetProperty())
        property->SetLimits(minimum, maximum);
}

// --- Values ----------------------------------------------------------------------

void YMoxUserProperty::TellOwner()
{
    YMoxPropertyHandler* owner = GetOwner();
    if (!owner)
        return;
    // UserPropertyChanged is virtual and may run code that lets go of the owner; the hold spans
    // the call.
    YPlugHold hold(owner);
    owner->UserPropertyChanged(this);
}

// The writer answers whether it wrote, and the owner hears only of a true. A detached handle drops
// the value and tells nobody.
template <class Write>
void YMoxUserProperty::WriteValue(Write write)
{
    YProperty* property = GetProperty();
    if (property && write(*property))
        TellOwner();
}

// On false the reader has not run, so the caller's output keeps its old value.
template <class Read>
bool YMoxUserProperty::ReadValue(Read read) const
{
    YProperty* property = GetProperty();
    if (!property)
        return false;
    read(*property);
    return true;
}

void YMoxUserProperty::SetBool(uint8_t value)
{
    WriteValue([&](YProperty& property) {
        property.SetInt(value);
        return true;
    });
}

void YMoxUserProperty::SetInteger(int value)
{
    WriteValue([&](YProperty& property) {
        property.SetInt(value);
        return true;
    });
}

void YMoxUserProperty::SetDouble(double value)
{
    WriteValue([&](YProperty& property) {
        property.SetDouble(value);
        return true;
    });
}

void YMoxUserProperty::SetColor(const YMoxColor& color)
{
    WriteValue([&](YProperty& property) {
        if (!IsColor(property.GetPropertyType()))
            return false;
        // The caller's alpha is replaced by 1.0: (0.2, 0.4, 0.6, 0.5) is written as (0.2, 0.4,
        // 0.6, 1.0).
        const YMoxColor value(color.red, color.green, color.blue, 1.0);
        property.SetValue(&value, 0, YTime());
        return true;
    });
}

void YMoxUserProperty::SetVector(double x, double y, double z)
{
    YProperty* property = GetProperty();
    // A colour property takes x, y, z as red, green, blue. Returning here keeps the owner from
    // hearing twice.
    if (property && IsColor(property->GetPropertyType())) {
        SetColor(YMoxColor(x, y, z, 1.0));
        return;
    }
    WriteValue([&](YProperty& live) {
        if (live.GetPropertyType() != eValueVector3D)
            return false;
        const YVector4 value(x, y, z, 1.0);
        live.SetValue(&value, 0, YTime());
        return true;
    });
}

bool YMoxUserProperty::GetBool(bool& out) const
{
    return ReadValue([&](YProperty& property) { out = property.GetInt() != 0; });
}

bool YMoxUserProperty::GetInteger(int& out) const
{
    return ReadValue([&](YProperty& property) { out = property.GetInt(); });
}

bool YMoxUserProperty::GetDouble(double& out) const
{
    return ReadValue([&](YProperty& property) { out = property.GetDouble(); });
}

bool YMoxUserProperty::ReadColor(YMoxColor& out) const
{
    YProperty* property = GetProperty();
    if (!property || !IsColor(property->GetPropertyType()))
        return false;
    // ColorRGB reads into (0, 0, 0, 1), ColorRGBA into zeros.
    YMoxColor value(0.0, 0.0, 0.0, property->GetPropertyType() == eValueColorRGB ? 1.0 : 0.0);
    property->GetValue(&value, 0, YTime());
    out = value;
    return true;
}

bool YMoxUserProperty::GetColor(YMoxColor& out) const
{
    YMoxColor value;
    if (!ReadColor(value))
        return false;
    // The caller's alpha stays: reading (0.2, 0.4, 0.6) into a colour with alpha 0.5 leaves 0.5.
    // ReadColor itself does hand over the property's alpha.
    out.Set(value.red, value.green, value.blue, out.alpha);
    return true;
}

bool YMoxUserProperty::GetVector(double& x, double& y, double& z) const
{
    YMoxColor color;
    // Colours are tried first, mirroring SetVector, so what it wrote to a colour property reads
    // back as x, y, z.
    if (ReadColor(color)) {
        x = color.red;
        y = color.green;
        z = color.blue;
        return true;
    }
    YProperty* property = GetProperty();
    if (!property || property->GetPropertyType() != eValueVector3D)
        return false;
    // The value travels in four components, as SetVector writes it; the fourth is not handed out.
    YVector4 value(0.0, 0.0, 0.0, 1.0);
    property->GetValue(&value, 0, YTime());
    x = value[0];
    y = value[1];
    z = value[2];
    return true;
}
