/*
 * Expands one property table into the listing, making, releasing, copying and resetting of a
 * node's properties, so that a row number means the same in each switch and array. A plain
 * property begins as a list placeholder with its value in the set's block; MakePlain turns it into
 * an object that takes over the value, and ReleaseRow turns it back. The generated setters and
 * getters look for the made object first, so callers need not know which state a row is in.
 * Placeholder slots are numbered row + 1, which leaves 0 for entries without one. Pivot sets are
 * likewise made on demand and read as reset until then.
 */
#include "scene/node/YMoxNodeProperties.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "kernel/YEditEpoch.h"
#include "object/YDataType.h"
#include "object/YPlugHold.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeLimits.h"

Y_CLASS_IMPLEMENT_EXPLICIT(YMoxNodeProperties, YMoxPropertyHandler)

namespace {

// Texts of EMoxInheritType, by value (fixed texts of the native file).
constexpr const char* kInheritTypeNames[kMoxInheritTypeCount] = {"RrSs", "RrSs", "Rrs"};

// A table default as the value of a kind.
template <class V>
V DefaultValue(double d)
{
    // The table gives one double per row: 1 becomes (1, 1, 1, 1) for "GeometricScaling" and true
    // for "Show", while 0 becomes eInheritRrSs for "InheritType".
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
    // Tested at both ends before indexing: 2 answers "Rrs", while -1 and 3 answer null.
    return value >= 0 && value < kMoxInheritTypeCount ? kInheritTypeNames[value] : nullptr;
}

// --- Construction ------------------------------------------------------------

#define Y_MOX_NODE_ADD_Transform(Kind, Member, Name, Default, Flags) ListPropertySlot(kRow##Member + 1);
// Display rows take their default here because ResetTransformProperties passes them over.
// Transform rows are only listed: "GeometricScaling" stays (0, 0, 0) in the block until the reset
// writes its 1.
#define Y_MOX_NODE_ADD_Display(Kind, Member, Name, Default, Flags) \
    ListPropertySlot(kRow##Member + 1);                            \
    Set##Member(DefaultValue<YTypedProperty<YMoxNodeKind##Kind>::Value>(Default));
#define Y_MOX_NODE_ADD_List(Kind, Member, Name, Default, Flags) AddObjectList(m##Member, Name);
#define Y_MOX_NODE_ADD_Animated(Kind, Member, Name, Default, Flags) AddAnimated(Name, Default);
#define Y_MOX_NODE_ADD(Group, Kind, Member, Name, Default, Flags) \
    Y_MOX_NODE_ADD_##Group(Kind, Member, Name, Default, Flags)

YMoxNodeProperties::YMoxNodeProperties(YMoxNode* owner) : YMoxNodeSetFront(owner)
{
    UseConnectionRoom(mConnectionRoom);
    // Rows are listed in table order, which fixes both the list order and the row numbers. A row
    // moved in the table moves in both at once.
    Y_MOX_NODE_PROPERTY_TABLE(Y_MOX_NODE_ADD)
}

// --- Plain properties made on first ask ----------------------------------------------

namespace {

// The table's names and flags by row.
#define Y_MOX_NODE_NAME(Group, Kind, Member, Name, Default, Flags) Name,
constexpr const char* kRowNames[] = {Y_MOX_NODE_PROPERTY_TABLE(Y_MOX_NODE_NAME)};
#undef Y_MOX_NODE_NAME

// Definition flags of a plain row's property: an enumeration has a label
// function.
#define Y_MOX_NODE_DEF_PLAIN(Kind) \
    (std::is_enum<YTypedProperty<YMoxNodeKind##Kind>::Value>::value ? YPropertyDef::kHasUserData : 0u)
#define Y_MOX_NODE_DEF_Transform(Kind) Y_MOX_NODE_DEF_PLAIN(Kind)
#define Y_MOX_NODE_DEF_Display(Kind) Y_MOX_NODE_DEF_PLAIN(Kind)
// List and Animated rows still yield an entry, a zero, so that the array has one element per row
// and can be indexed by row number.
#define Y_MOX_NODE_DEF_List(Kind) 0u
#define Y_MOX_NODE_DEF_Animated(Kind) 0u
#define Y_MOX_NODE_DEF(Group, Kind, Member, Name, Default, Flags) Y_MOX_NODE_DEF_##Group(Kind),
constexpr uint32_t kRowDefinitionFlags[] = {Y_MOX_NODE_PROPERTY_TABLE(Y_MOX_NODE_DEF)};
#undef Y_MOX_NODE_DEF
#undef Y_MOX_NODE_DEF_PLAIN
// Property flags of each row, as the table gives them.
#define Y_MOX_NODE_FLAGS(Group, Kind, Member, Name, Default, Flags) uint32_t(Flags),
constexpr uint32_t kRowPropertyFlags[] = {Y_MOX_NODE_PROPERTY_TABLE(Y_MOX_NODE_FLAGS)};
#undef Y_MOX_NODE_FLAGS

#undef Y_MOX_NODE_DEF_Transform
#undef Y_MOX_NODE_DEF_Display
#undef Y_MOX_NODE_DEF_List
#undef Y_MOX_NODE_DEF_Animated

} // namespace

// The value is read from the block, not through the getter, and handed to MakePlain as the new
// property's first value.
#define Y_MOX_NODE_MAKE_PLAIN(Kind, Member, Name, Flags)                                                    \
    case kRow##Member:                                                                                      \
        return MakePlain<&YMoxNodeProperties::Get##Member, &YMoxNodeProperties::Set##Member, YMoxNodeKind##Kind>( \
            kRow##Member, Name, Flags, mValues.m##Member.Get());
#define Y_MOX_NODE_MAKE_Transform(Kind, Member, Name, Flags) Y_MOX_NODE_MAKE_PLAIN(Kind, Member, Name, Flags)
#define Y_MOX_NODE_MAKE_Display(Kind, Member, Name, Flags) Y_MOX_NODE_MAKE_PLAIN(Kind, Member, Name, Flags)
// Empty for rows that are real objects from construction on: they get no case and fall to the null
// default in MakeRow.
#define Y_MOX_NODE_MAKE_List(Kind, Member, Name, Flags)
#define Y_MOX_NODE_MAKE_Animated(Kind, Member, Name, Flags)
#define Y_MOX_NODE_MAKE(Group, Kind, Member, Name, Default, Flags) Y_MOX_NODE_MAKE_##Group(Kind, Member, Name, Flags)

YProperty* YMoxNodeProperties::MakeRow(int row)
{
    switch (row) {
        Y_MOX_NODE_PROPERTY_TABLE(Y_MOX_NODE_MAKE)
    default:
        return nullptr;
    }
}

#undef Y_MOX_NODE_MAKE
#undef Y_MOX_NODE_MAKE_PLAIN
#undef Y_MOX_NODE_MAKE_Transform
#undef Y_MOX_NODE_MAKE_Display
#undef Y_MOX_NODE_MAKE_List
#undef Y_MOX_NODE_MAKE_Animated

template <auto Getter, auto Setter, class T>
YProperty* YMoxNodeProperties::MakePlain(int row, const char* name, uint32_t propertyFlags, const Value<T>& value)
{
    // The row array is allocated with the first made property, so a set that never makes one pays
    // for a null pointer alone.
    if (!mMade)
        mMade = std::make_unique<Made>();
    std::unique_ptr<YProperty>& made = mMade->at[row];
    // A second ask answers the same object, so pointers handed out earlier stay good.
    if (made)
        return made.get();
    // Made as the member it stands for was: bound, labelled, flagged, and
    // holding the value from then on.
    auto property = std::make_unique<YTypedProperty<T>>();
    property->template Bind<Getter, Setter>(name, this);
    // Only the two enumeration kinds get a label function, which turns a stored number into its
    // text.
    if constexpr (std::is_same<T, EMoxRotationOrder>::value)
        property->SetLabelFunction(MakePropertyLabelFunction<&YMoxNodeProperties::RotationOrderLabel>());
    if constexpr (std::is_same<T, EMoxInheritType>::value)
        property->SetLabelFunction(MakePropertyLabelFunction<&YMoxNodeProperties::InheritTypeLabel>());
    property->ModifyFlag(propertyFlags, true);
    // Written straight into the property. Its bound setter would still find no made property in
    // this row and store into the block instead; the setters and getters switch over when the
    // row's pointer is filled below.
    StoreWithoutEvents(*property, value);
    // Recorded after binding and labelling, since those may shape the flags. IsUnused compares
    // against this record to see whether somebody changed the definition later.
    mMade->definitionFlags[row] = std::as_const(*property).GetDefinition().flags;
    made = std::move(property);
    return made.get();
}

YProperty* YMoxNodeProperties::MakeSlotProperty(uint32_t slot)
{
    // Rows outside the table, and those not plain, make nothing.
    return MakeRow(static_cast<int>(slot - 1));
}

bool YMoxNodeProperties::IsDeclaredProperty(const YProperty& property) const
{
    // The base class is asked first; the name search then catches the animatable rows, which are
    // created at run time like any other owned property.
    if (YMoxPropertyHandler::IsDeclaredProperty(property))
        return true;
    // Names are unique in the list, so a row's name is the row's property.
    if (property.GetOwner() != this)
        return false;
    const char* name = property.GetName();
    for (const char* row : kRowNames)
        if (std::strcmp(row, name) == 0)
            return true;
    return false;
}

const char* YMoxNodeProperties::GetSlotName(uint32_t slot) const
{
    // Slots run from 1 to kRowCount: slot 1 reads element 0, the last slot the last element, and 0
    // or anything larger gives the empty text.
    return slot >= 1 && slot <= kRowCount ? kRowNames[slot - 1] : "";
}

uint32_t YMoxNodeProperties::GetSlotDefinitionFlags(uint32_t slot) const
{
    return slot >= 1 && slot <= kRowCount ? kRowDefinitionFlags[slot - 1] : 0;
}

// The order matters. The value is copied while the getter still reads the property; the move
// empties the row, so the setter then finds nothing made and writes the block. The local pointer
// destroys the property when the case ends.
#define Y_MOX_NODE_RELEASE_PLAIN(Member)                  \
    case kRow##Member: {                                   \
        const auto value = Get##Member();                  \
        std::unique_ptr<YProperty> made = std::move(mMade->at[row]); \
        Set##Member(value);                                \
        return true;                                       \
    }
#define Y_MOX_NODE_RELEASE_Transform(Member) Y_MOX_NODE_RELEASE_PLAIN(Member)
#define Y_MOX_NODE_RELEASE_Display(Member) Y_MOX_NODE_RELEASE_PLAIN(Member)
#define Y_MOX_NODE_RELEASE_List(Member)
#define Y_MOX_NODE_RELEASE_Animated(Member)
#define Y_MOX_NODE_RELEASE(Group, Kind, Member, Name, Default, Flags) Y_MOX_NODE_RELEASE_##Group(Member)

bool YMoxNodeProperties::ReleaseRow(int row)
{
    // The list is asked first: if it refuses, the row and its value are still untouched.
    if (!ReturnPropertyToSlot(IndexOfProperty(mMade->at[row].get()), static_cast<uint32_t>(row) + 1))
        return false;
    // The value is read from the property before it goes, and stored in the
    // block once it is gone (the setters store into a made property).
    switch (row) {
        Y_MOX_NODE_PROPERTY_TABLE(Y_MOX_NODE_RELEASE)
    default:
        return false;
    }
}

#undef Y_MOX_NODE_RELEASE
#undef Y_MOX_NODE_RELEASE_PLAIN
#undef Y_MOX_NODE_RELEASE_Transform
#undef Y_MOX_NODE_RELEASE_Display
#undef Y_MOX_NODE_RELEASE_List
#undef Y_MOX_NODE_RELEASE_Animated

bool YMoxNodeProperties::IsUnused(int row, const YProperty& property) const
{
    const YPropertyDef& def = property.GetDefinition();
    static const YPropertyDef fresh;
    // The block keeps nothing but the value, so any other trace on the property (a connection,
    // child, listener, lock, changed flag, range, enum list, label or name) would be lost by
    // releasing it. One difference is enough to keep the object.
    return !property.HasConnectionsOrChildren() && !property.HasListeners() && property.GetLockCount() == 0 &&
           property.GetFlags() == kRowPropertyFlags[row] && def.flags == mMade->definitionFlags[row] &&
           def.minimum == fresh.minimum && def.maximum == fresh.maximum && !def.enumList && !def.GetLabel() &&
           std::strcmp(property.GetName(), kRowNames[row]) == 0;
}

int YMoxNodeProperties::ReleaseUnusedProperties()
{
    if (!mMade)
        return 0;
    // A user property of the node may name a made property by its plug:
    // that one stays the same object.
    std::vector<const YPlug*> named;
    if (mNode)
        mNode->GetPropertiesNamedByPlug(named);
    int released = 0;
    for (int row = 0; row < kRowCount; ++row) {
        const YProperty* made = mMade->at[row].get();
        // ReleaseRow stands last because it alone changes something: it runs only for a row that
        // is made, unused and not named by a plug.
        if (made && IsUnused(row, *made) && std::find(named.begin(), named.end(), made) == named.end() &&
            ReleaseRow(row))
            ++released;
    }
    // With no row left the array goes too, and the set is back to its state before the first
    // property was made.
    if (GetMadePropertyCount() == 0)
        mMade.reset();
    return released;
}

int YMoxNodeProperties::GetMadePropertyCount() const
{
    int count = 0;
    // The pointer is tested in the loop condition, so a set without the array counts 0.
    for (int row = 0; mMade && row < kRowCount; ++row)
        count += mMade->at[row] ? 1 : 0;
    return count;
}

// Both sides go through their accessors, so no event is raised and no property is made.
#define Y_MOX_NODE_COPY_PLAIN(Member) \
    case kRow##Member:                \
        Set##Member(other.Get##Member()); \
        return;
#define Y_MOX_NODE_COPY_Transform(Member) Y_MOX_NODE_COPY_PLAIN(Member)
#define Y_MOX_NODE_COPY_Display(Member) Y_MOX_NODE_COPY_PLAIN(Member)
#define Y_MOX_NODE_COPY_List(Member)
#define Y_MOX_NODE_COPY_Animated(Member)
#define Y_MOX_NODE_COPY(Group, Kind, Member, Name, Default, Flags) Y_MOX_NODE_COPY_##Group(Member)

void YMoxNodeProperties::CopyRowValue(int row, const YMoxNodeProperties& other)
{
    switch (row) {
        Y_MOX_NODE_PROPERTY_TABLE(Y_MOX_NODE_COPY)
    default:
        return;
    }
}

#undef Y_MOX_NODE_COPY
#undef Y_MOX_NODE_COPY_PLAIN
#undef Y_MOX_NODE_COPY_Transform
#undef Y_MOX_NODE_COPY_Display
#undef Y_MOX_NODE_COPY_List
#undef Y_MOX_NODE_COPY_Animated

void YMoxNodeProperties::CopyPropertyValues(YObject* other)
{
    // The cast below needs an object of exactly this class, so null, the set itself and other
    // classes are left to the base copy.
    if (!other || other == this || other->GetClassId() != StaticClassId()) {
        YMoxPropertyHandler::CopyPropertyValues(other);
        return;
    }
    const auto& source = static_cast<const YMoxNodeProperties&>(*other);
    // Both sets are held for the whole loop, since a handler of a value event could otherwise
    // release one of them midway.
    YPlugHold hold(this);
    YPlugHold holdOther(other);
    // Value events may change either list: both are read again each turn.
    // A row neither set made has no property whose events could be heard
    // but through this set: unheard, its copy is the value alone.
    for (int i = 0; i < GetPropertyCount() && i < source.GetPropertyCount(); ++i) {
        const uint32_t slot = GetPropertySlot(i);
        // Equal non-zero slots mean that both lists still have the placeholder of the same row at
        // this place. The listeners are asked about each turn, because an event raised by an
        // earlier copy may have added one.
        if (slot != 0 && slot == source.GetPropertySlot(i) && HearsNoValueEvents())
            CopyRowValue(static_cast<int>(slot) - 1, source);
        else
            CopyPropertyValueAt(i, other);
    }
}

bool YMoxNodeProperties::HearsNoValueEvents() const
{
    // A property's value events go to the set, which passes them to its
    // container, then its owner or else its listeners.
    return !GetContainer().IsValid() && !GetOwner() && !HasListeners();
}

void YMoxNodeProperties::AddObjectList(YPropertyObjectList& list, const char* name)
{
    list.Bind(name, this);
    // A member of the set, which the set's list does not release.
    list.ModifyDefinitionFlag(YPropertyDef::kSeparateObject, false);
    list.SetClass(-1, StaticClassId());
    // Other sets connect to the list as sources; the list is never a source.
    constexpr uint32_t kSideBits = YPlug::kAcceptsSources | YPlug::kAcceptsDestinations | YPlug::kOneWayDestination;
    // The three side bits are cleared before one is set again, so that a list flagged for both
    // directions ends up accepting sources only; its other plug flags stay as they were.
    list.YPlug::SetFlags((list.YPlug::GetFlags() & ~kSideBits) | YPlug::kAcceptsSources);
    (void)AddProperty(&list);
}

void YMoxNodeProperties::AddAnimated(const char* name, double value)
{
    // The property's name doubles as the name of its data type, so "Lcl Scaling" finds its own
    // type. When no property can be created the row is left out quietly.
    const YDataType* type = YDataType::Find(name);
    YProperty* property = CreateProperty(name, YDataType::GetPropertyType(type), type, true, false, nullptr);
    if (!property)
        return;
    property->ModifyFlag(YProperty::kAnimated, true);
    // "Lcl Scaling" with default 1 is written as (1, 1, 1, 1); "Visibility" takes the plain
    // double.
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
    // Tested before the array is touched, so a bad index neither allocates nor reads past the two
    // sets.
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
    // The reset set is shared by all nodes and const: reading the pivots of an untouched node
    // allocates nothing, and nobody may write through this pointer.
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
    // Goes through the silent setters, so a made property takes the default in its own value and
    // stays made. The other groups expand to nothing here and keep their values.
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

void YMoxNodeProperties::SetQuaternionInterpolateValue(bool on)
{
    // Unheard, the write through a property not made is the setter's alone.
    if (!MadeAt<YMoxNodeKindBool>(kRowQuaternionInterpolate) && HearsNoValueEvents())
        SetQuaternionInterpolate(on);
    else
        (void)QuaternionInterpolateProperty().Set(on);
}

// Reading raises no event, so the value is taken from wherever it is kept and no property is made
// for it.
bool YMoxNodeProperties::GetQuaternionInterpolateValue() { return GetQuaternionInterpolate(); }

void YMoxNodeProperties::SetShowValue(bool on)
{
    // The same choice as for the interpolation flag: the object is made only when a container, an
    // owner or a listener could hear the change.
    if (!MadeAt<YMoxNodeKindBool>(kRowShow) && HearsNoValueEvents())
        SetShow(on);
    else
        (void)ShowProperty().Set(on);
}

void YMoxNodeProperties::SetRotationStiffness(const YVector4& stiffness)
{
    // The fourth component is dropped: storing (1, 2, 3, 9) reads back as (1, 2, 3, 1).
    SetRotationStiffnessX(stiffness.x);
    SetRotationStiffnessY(stiffness.y);
    SetRotationStiffnessZ(stiffness.z);
}

YVector4 YMoxNodeProperties::GetRotationStiffness() const
{
    return YVector4(GetRotationStiffnessX(), GetRotationStiffnessY(), GetRotationStiffnessZ(), 1.0);
}
