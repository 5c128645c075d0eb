#include "scene/node/YMoxNodeProperties.h"

#include <type_traits>

#include "kernel/YEditEpoch.h"
#include "object/YDataType.h"
#include "scene/node/YMoxNodeLimits.h"

Y_CLASS_IMPLEMENT_EXPLICIT(YMoxNodeProperties, YMoxPropertyHandler)

namespace {

// Texts of EMoxInheritType, by value (fixed texts of the native file).
constexpr const char* kInheritTypeNames[kMoxInheritTypeCount] = {"RrSs", "RrSs", "Rrs"};

// A table default as the value of a kind.
template <class V>
V DefaultValue(double d)
{
    if constexpr (std::is_same<V, YVector4>::value)
        return YVector4(d, d, d, 1.0);
    else if constexpr (std::is_same<V, bool>::value)
        return d != 0.0;
    else if constexpr (std::is_enum<V>::value)
        return static_cast<V>(static_cast<int32_t>(d));
    else
        return static_cast<V>(d);
}

} // namespace

const char* GetInheritTypeName(int value)
{
    return value >= 0 && value < kMoxInheritTypeCount ? kInheritTypeNames[value] : nullptr;
}

// --- Construction ------------------------------------------------------------

#define Y_MOX_NODE_ADD_Transform(Kind, Member, Name, Default, Flags)                                 \
    AddPlain<&YMoxNodeProperties::Get##Member, &YMoxNodeProperties::Set##Member>(m##Member, Name, Flags);
#define Y_MOX_NODE_ADD_Display(Kind, Member, Name, Default, Flags)                                   \
    AddPlain<&YMoxNodeProperties::Get##Member, &YMoxNodeProperties::Set##Member>(m##Member, Name, Flags); \
    Set##Member(DefaultValue<YTypedProperty<YMoxNodeKind##Kind>::Value>(Default));
#define Y_MOX_NODE_ADD_List(Kind, Member, Name, Default, Flags) AddObjectList(m##Member, Name);
#define Y_MOX_NODE_ADD_Animated(Kind, Member, Name, Default, Flags) AddAnimated(Name, Default);
#define Y_MOX_NODE_ADD(Group, Kind, Member, Name, Default, Flags) \
    Y_MOX_NODE_ADD_##Group(Kind, Member, Name, Default, Flags)

YMoxNodeProperties::YMoxNodeProperties(YMoxNode* owner) : mNode(owner)
{
    Y_MOX_NODE_PROPERTY_TABLE(Y_MOX_NODE_ADD)
}

template <auto Getter, auto Setter, class T>
void YMoxNodeProperties::AddPlain(YTypedProperty<T>& property, const char* name, uint32_t propertyFlags)
{
    property.template Bind<Getter, Setter>(name, this);
    if constexpr (std::is_same<T, EMoxRotationOrder>::value)
        property.SetLabelFunction(MakePropertyLabelFunction<&YMoxNodeProperties::RotationOrderLabel>());
    if constexpr (std::is_same<T, EMoxInheritType>::value)
        property.SetLabelFunction(MakePropertyLabelFunction<&YMoxNodeProperties::InheritTypeLabel>());
    property.ModifyFlag(propertyFlags, true);
    (void)AddProperty(&property);
}

void YMoxNodeProperties::AddObjectList(YPropertyObjectList& list, const char* name)
{
    list.Bind(name, this);
    // A member of the set, which the set's list does not release.
    list.ModifyDefinitionFlag(YPropertyDef::kSeparateObject, false);
    list.SetClass(-1, StaticClassId());
    // Other sets connect to the list as sources; the list is never a source.
    constexpr uint32_t kSideBits = YPlug::kAcceptsSources | YPlug::kAcceptsDestinations | YPlug::kOneWayDestination;
    list.YPlug::SetFlags((list.YPlug::GetFlags() & ~kSideBits) | YPlug::kAcceptsSources);
    (void)AddProperty(&list);
}

void YMoxNodeProperties::AddAnimated(const char* name, double value)
{
    const YDataType* type = YDataType::Find(name);
    YProperty* property = CreateProperty(name, YDataType::GetPropertyType(type), type, true, false, nullptr);
    if (!property)
        return;
    property->ModifyFlag(YProperty::kAnimated, true);
    if (property->GetPropertyType() == eValueVector3D) {
        const YVector4 v(value, value, value, 1.0);
        (void)property->SetValue(&v, 0, YTime());
    } else {
        (void)property->SetDouble(value);
    }
}

#undef Y_MOX_NODE_ADD
#undef Y_MOX_NODE_ADD_Transform
#undef Y_MOX_NODE_ADD_Display
#undef Y_MOX_NODE_ADD_List
#undef Y_MOX_NODE_ADD_Animated

// --- Reset and accessors -------------------------------------------------------

YMoxPivotSet* YMoxNodeProperties::GetPivotSet(int index)
{
    YMoxPivotSet* set = MakePivotSet(index);
    // A write through the pointer changes what cached matrices were made from.
    if (set)
        yedit::Advance();
    return set;
}

YMoxPivotSet* YMoxNodeProperties::MakePivotSet(int index)
{
    if (index < 0 || index >= kMoxPivotSetCount)
        return nullptr;
    std::unique_ptr<YMoxPivotSet>& set = mPivotSets[index];
    if (!set)
        set = std::make_unique<YMoxPivotSet>();
    return set.get();
}

const YMoxPivotSet* YMoxNodeProperties::GetPivotSet(int index) const
{
    // A set not made yet is a reset one.
    static const YMoxPivotSet kResetSet;
    if (index < 0 || index >= kMoxPivotSetCount)
        return nullptr;
    return mPivotSets[index] ? mPivotSets[index].get() : &kResetSet;
}

#define Y_MOX_NODE_RESET_Transform(Kind, Member, Default) \
    Set##Member(DefaultValue<YTypedProperty<YMoxNodeKind##Kind>::Value>(Default));
#define Y_MOX_NODE_RESET_Display(Kind, Member, Default)
#define Y_MOX_NODE_RESET_List(Kind, Member, Default)
#define Y_MOX_NODE_RESET_Animated(Kind, Member, Default)
#define Y_MOX_NODE_RESET(Group, Kind, Member, Name, Default, Flags) Y_MOX_NODE_RESET_##Group(Kind, Member, Default)

void YMoxNodeProperties::ResetTransformProperties()
{
    Y_MOX_NODE_PROPERTY_TABLE(Y_MOX_NODE_RESET)
    for (std::unique_ptr<YMoxPivotSet>& set : mPivotSets)
        if (set)
            set->Reset();
}

#undef Y_MOX_NODE_RESET
#undef Y_MOX_NODE_RESET_Transform
#undef Y_MOX_NODE_RESET_Display
#undef Y_MOX_NODE_RESET_List
#undef Y_MOX_NODE_RESET_Animated

void YMoxNodeProperties::SetQuaternionInterpolateValue(bool on) { (void)mQuaternionInterpolate.Set(on); }

bool YMoxNodeProperties::GetQuaternionInterpolateValue() { return mQuaternionInterpolate.Get(); }

void YMoxNodeProperties::SetRotationStiffness(const YVector4& stiffness)
{
    SetRotationStiffnessX(stiffness.x);
    SetRotationStiffnessY(stiffness.y);
    SetRotationStiffnessZ(stiffness.z);
}

YVector4 YMoxNodeProperties::GetRotationStiffness() const
{
    return YVector4(GetRotationStiffnessX(), GetRotationStiffnessY(), GetRotationStiffnessZ(), 1.0);
}
