// Typed properties: the classes that hold property values.
//
// YTypedProperty<T> stores one value of its kind, or reads it through the
// owner's getter and writes it through the owner's setter when the property
// is bound to them (either may be bound without the other), so that a
// property set's properties show the object's own fields. Every write raises
// kEventBeforeValueSet (new value, place of the old one) and
// kEventAfterValueSet through YPlug::ForwardValueEvent.
//
// Kinds (T), the value each stores and hands out (Value), and the value type
// id they carry:
//   int                      int32_t      1 "int" (also enumerations made at run time)
//   bool                     bool         2 "bool" (also 16 "Action")
//   float                    float        3 "float"
//   double                   double       4 "double"
//   YPropertyKind::CharPtr   const char*  5 "charptr" (text borrowed)
//   YTime                    YTime        7 "YTime"
//   YString                  YString      8 "YString" (owned)
//   YPropertyKind::Object    YPlug*       9 "object" (an object, borrowed)
//   YPropertyKind::Vector3D  YVector4    13 "Vector3D" (w is 1: never read or written)
//   YPropertyKind::ColorRGB  YMoxColor   14 "ColorRGB" (alpha is 1: never read or written)
//   YPropertyKind::ColorRGBA YMoxColor   15 "ColorRGBA"
//   YPropertyKind::Reference YProperty*  17 "Reference" (borrowed)
//   any enumeration type E   E            6 "enum" (32-bit enumerations only)
// The untyped operations of YProperty (GetValue, SetValue) take pointers to
// Value. A property is owned by the object it belongs to.
//
// Failures: the value type id may be changed after the property is made
// (SetPropertyType, a definition read from a file). While the id names
// another C++ type than the kind stores ("int" and "enum", "bool" and
// "Action" count as one), GetValue, SetValue and Assign do nothing and
// SetValue answers false, so the untyped reads of YProperty, which pick
// the C++ type by the id, give zero or "?" and its writes answer false.
#pragma once

#include <cstring>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "kernel/YCompiler.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"
#include "kernel/YVector.h"
#include "object/YProperty.h"

// Tags of the kinds that no C++ type names alone.
namespace YPropertyKind {
struct CharPtr {};
struct Object {};
struct Vector3D {};
struct ColorRGB {};
struct ColorRGBA {};
struct Reference {};
} // namespace YPropertyKind

// What a kind stores, how it starts, and how values move between the stored
// value, the untyped value pointers, getters and setters.
template <class V, int TypeId>
struct YPropertyTraitsBase {
    using Value = V;
    static constexpr int kType = TypeId;
    static Value Initial() { return Value(); }
    // Copies the components a Get or Set moves.
    static void Copy(Value& to, const Value& from) { to = from; }
    // Stores what a getter returned.
    template <class R>
    static void FromGetter(Value& to, R&& result) { to = std::forward<R>(result); }
    // What a setter receives.
    static const Value& ToSetter(const Value& value) { return value; }
};

template <class T, class Enable = void>
struct YPropertyTraits;

template <> struct YPropertyTraits<int> : YPropertyTraitsBase<int32_t, eValueInt> {};
template <> struct YPropertyTraits<float> : YPropertyTraitsBase<float, eValueFloat> {};
template <> struct YPropertyTraits<double> : YPropertyTraitsBase<double, eValueDouble> {};
template <> struct YPropertyTraits<YTime> : YPropertyTraitsBase<YTime, eValueTime> {};
template <> struct YPropertyTraits<YString> : YPropertyTraitsBase<YString, eValueString> {};
template <> struct YPropertyTraits<YPropertyKind::CharPtr> : YPropertyTraitsBase<const char*, eValueCharPtr> {};
template <> struct YPropertyTraits<YPropertyKind::Object> : YPropertyTraitsBase<YPlug*, eValueObject> {};
template <> struct YPropertyTraits<YPropertyKind::Reference> : YPropertyTraitsBase<YProperty*, eValueReference> {};

template <>
struct YPropertyTraits<bool> : YPropertyTraitsBase<bool, eValueBool> {
    // A getter returning a wider integer counts by its low byte.
    template <class R>
    static void FromGetter(bool& to, const R& result)
    {
        if constexpr (std::is_integral<R>::value && !std::is_same<R, bool>::value)
            to = (static_cast<unsigned long long>(result) & 0xFFu) != 0;
        else
            to = static_cast<bool>(result);
    }
};

// Four doubles whose fourth component is fixed at 1: values move by their
// first three components, and setters receive the fourth as 1.
template <class V, int TypeId>
struct YPropertyTraitsFixedFourth : YPropertyTraitsBase<V, TypeId> {
    static V Initial() { return V(0.0, 0.0, 0.0, 1.0); }
    static void Copy(V& to, const V& from) { to.Set(from[0], from[1], from[2], to[3]); }
    template <class R>
    static void FromGetter(V& to, const R& result) { Copy(to, result); }
    static V ToSetter(const V& value) { return V(value[0], value[1], value[2], 1.0); }
};

template <>
struct YPropertyTraits<YPropertyKind::Vector3D> : YPropertyTraitsFixedFourth<YVector4, eValueVector3D> {};
template <>
struct YPropertyTraits<YPropertyKind::ColorRGB> : YPropertyTraitsFixedFourth<YMoxColor, eValueColorRGB> {};

template <>
struct YPropertyTraits<YPropertyKind::ColorRGBA> : YPropertyTraitsBase<YMoxColor, eValueColorRGBA> {
    static Value Initial() { return YMoxColor(0.0, 0.0, 0.0, 0.0); }
};

// Enumerations of property sets: a 32-bit value that GetInt and SetInt read
// and write as an int.
template <class E>
struct YPropertyTraits<E, typename std::enable_if<std::is_enum<E>::value>::type>
    : YPropertyTraitsBase<E, eValueEnum> {
    static_assert(sizeof(E) == sizeof(int32_t), "enumeration properties hold 32-bit values");
};

// The value type id of a kind.
template <class T>
constexpr int PropertyTypeOf()
{
    return YPropertyTraits<T>::kType;
}

// The owner's class of a member function.
template <class F>
struct YMemberFunctionOwner;
template <class O, class R, class... A>
struct YMemberFunctionOwner<R (O::*)(A...)> { using Type = O; };
template <class O, class R, class... A>
struct YMemberFunctionOwner<R (O::*)(A...) const> { using Type = O; };
template <class O, class R, class... A>
struct YMemberFunctionOwner<R (O::*)(A...) noexcept> { using Type = O; };
template <class O, class R, class... A>
struct YMemberFunctionOwner<R (O::*)(A...) const noexcept> { using Type = O; };

// The plug as the class of a bound member function, or null when it is not
// one (checked, so a property moved to another owner never calls into it).
template <class Owner>
Owner* YPropertyOwnerCast(YPlug* plug)
{
    static_assert(std::is_base_of<YPlug, Owner>::value, "getters and setters are member functions of a plug");
    if (!plug)
        return nullptr;
    if (typeid(*plug) == typeid(Owner))
        return static_cast<Owner*>(plug);
    return dynamic_cast<Owner*>(plug);
}

// The label function of an enumeration property: a member function of the
// owner taking the index and returning the label (or null).
template <auto Function>
YPropertyLabelFunction MakePropertyLabelFunction()
{
    using Owner = typename YMemberFunctionOwner<decltype(Function)>::Type;
    YPropertyLabelFunction function;
    function.call = [](YPlug* plug, int index) -> const char* {
        Owner* owner = YPropertyOwnerCast<Owner>(plug);
        return owner ? (owner->*Function)(index) : nullptr;
    };
    return function;
}

template <class T>
class YTypedProperty : public YProperty {
public:
    using Traits = YPropertyTraits<T>;
    using Value = typename Traits::Value;

    // An unbound property of the kind's value type holding the start value
    // (zero; Vector3D and ColorRGB (0, 0, 0, 1)).
    YTypedProperty() : mValue(Traits::Initial())
    {
        SetStorageKind(PropertyStorageKind(Traits::kType));
        InitType();
    }
    // A property made at run time: named (an owned copy, with rename
    // events), given to the owner as its child and then into its property
    // list, user-defined when asked, connected to the source when given.
    YTypedProperty(YPlug* owner, const char* name, const YDataType* dataType, bool userDefined, YPlug* source,
                   uint32_t propertyFlags)
        : mValue(Traits::Initial())
    {
        SetStorageKind(PropertyStorageKind(Traits::kType));
        ConstructDynamic(owner, name, dataType, userDefined, source, propertyFlags, Traits::kType);
    }

    void InitType() { SetPropertyType(Traits::kType); }

    // The end of a property of this class that no list holds and whose
    // events reach nobody (as an object releasing its properties leaves
    // them) raises no destroy event: it only disconnects.
    void Destroy() override
    {
        if (IsExactly() && EndReachesNobody()) {
            // Locked, a plug with nothing connected has nothing to disconnect.
            if (GetLockCount() == 0 || HasConnectionsOrChildren())
                DisconnectAll();
            return;
        }
        YProperty::Destroy();
    }

    // With a bound getter whose owner is of its class, the getter's result
    // becomes the stored value first; then the stored value is copied to out
    // (a Value).
    void GetValue(void* out, int index, YTime time) override;
    // Event kEventBeforeValueSet (in, place of the stored value); the bound
    // setter gets the value (the stored value stays), else it is stored;
    // then kEventAfterValueSet, whose answer is returned. The property stays
    // alive until the write is done, even when a listener releases it.
    bool SetValue(const void* in, int index, YTime time) override;

    // The value (through the getter when bound); it stays in the property,
    // so nothing is copied.
    const Value& Get() { return Read(0, YTime()); }
    const Value& Get(int index) { return Read(index, YTime()); }
    const Value& Get(YTime time) { return Read(0, time); }
    // The index goes along as 0, as with the matching Set.
    const Value& Get(int, YTime time) { return Read(0, time); }
    operator Value() { return Get(); }

    bool Set(const Value& value)
    {
        // The write SetValue makes when no one would hear its events, without
        // the virtual call.
        if (Y_LIKELY(IsExactly() && !mDef->setter.call && StoresValueType() && HearsNoValueEvents())) {
            CopyIn(mValue, &value);
            return true;
        }
        return SetValue(&value, 0, YTime());
    }
    bool Set(const Value& value, int index) { return SetValue(&value, index, YTime()); }
    bool Set(const Value& value, YTime time) { return SetValue(&value, 0, time); }
    bool Set(const Value& value, int, YTime time) { return SetValue(&value, 0, time); }

    // Other's value set on this property (events, setter) and stored here
    // as well, setter or not; nothing when either id does not name the
    // kind's type.
    void Assign(YTypedProperty& other);

    // Getter and setter of this kind from member functions of the owner's
    // class: the getter returns something a Value takes, the setter takes
    // the Value (a Vector3D setter (x, y, z, 1), a ColorRGB setter (r, g, b,
    // 1)). nullptr gives none.
    template <auto Getter>
    static YPropertyGetter MakeGetter();
    template <auto Setter>
    static YPropertySetter MakeSetter();

    using YProperty::Bind;
    // Binds the property as a member of the owner with the member functions
    // as getter and setter (nullptr for none).
    template <auto Getter, auto Setter = nullptr>
    void Bind(const char* name, YPlug* owner)
    {
        YProperty::Bind(name, owner, MakeGetter<Getter>(), MakeSetter<Setter>());
    }

    // The stored value without asking the getter.
    const Value& GetStored() const { return mValue; }

private:
    const Value& Read(int index, YTime time)
    {
        // A property of exactly this class without a bound getter reads its
        // stored value, as GetValue would, without the virtual call.
        if (Y_LIKELY(IsExactly() && !mDef->getter.call))
            return mValue;
        GetValue(&mValue, index, time);
        return mValue;
    }
    // Whether the property is of this class and not of a derived one (whose
    // reads and writes may do more).
    bool IsExactly() const { return typeid(*this) == typeid(YTypedProperty); }
    template <class Accessor>
    static bool IsBound(const Accessor& accessor)
    {
        return accessor && accessor.kind && *accessor.kind == typeid(T);
    }
    static void CopyOut(void* out, const Value& value);
    static void CopyIn(Value& value, const void* in);

    Value mValue;
};

template <class T>
inline void YTypedProperty<T>::CopyOut(void* out, const Value& value)
{
    if constexpr (std::is_enum<Value>::value)
        std::memcpy(out, &value, sizeof(Value)); // the caller may hold an int32_t
    else
        Traits::Copy(*static_cast<Value*>(out), value);
}

template <class T>
inline void YTypedProperty<T>::CopyIn(Value& value, const void* in)
{
    if constexpr (std::is_enum<Value>::value) {
        std::memcpy(&value, in, sizeof(Value));
    } else {
        const Value& from = *static_cast<const Value*>(in);
        if (&from != &value)
            Traits::Copy(value, from);
    }
}

template <class T>
void YTypedProperty<T>::GetValue(void* out, int, YTime)
{
    if (!StoresValueType())
        return;
    const YPropertyGetter getter = mDef->getter;
    if (IsBound(getter))
        getter.call(GetOwner(), &mValue);
    if (out && out != &mValue)
        CopyOut(out, mValue);
}

template <class T>
bool YTypedProperty<T>::SetValue(const void* in, int, YTime)
{
    if (!in || !StoresValueType())
        return false;
    // Events that would reach nobody are not sent (a class derived from
    // this one may hear them itself).
    if (!IsBound(mDef->setter) && IsExactly() && HearsNoValueEvents()) {
        CopyIn(mValue, in);
        return true;
    }
    Lock();
    ForwardValueEvent(nullptr, kEventBeforeValueSet, this, in, &mValue, 0);
    // Read after the event, whose listeners may change the definition.
    const YPropertySetter setter = mDef->setter;
    if (!(IsBound(setter) && setter.call(GetOwner(), in)))
        CopyIn(mValue, in);
    const bool answer = ForwardValueEvent(nullptr, kEventAfterValueSet, this, in, nullptr, 0);
    Unlock();
    return answer;
}

template <class T>
void YTypedProperty<T>::Assign(YTypedProperty& other)
{
    if (!StoresValueType() || !other.StoresValueType())
        return;
    Value value = Traits::Initial();
    other.GetValue(&value, 0, YTime());
    // A listener may release this property during the write; it stays until
    // the value is stored as well.
    Lock();
    SetValue(&value, 0, YTime());
    CopyIn(mValue, &value);
    Unlock();
}

template <class T>
template <auto Getter>
YPropertyGetter YTypedProperty<T>::MakeGetter()
{
    YPropertyGetter getter;
    if constexpr (!std::is_null_pointer<decltype(Getter)>::value) {
        using Owner = typename YMemberFunctionOwner<decltype(Getter)>::Type;
        getter.call = [](YPlug* plug, void* stored) {
            Owner* owner = YPropertyOwnerCast<Owner>(plug);
            if (!owner)
                return false;
            Traits::FromGetter(*static_cast<Value*>(stored), (owner->*Getter)());
            return true;
        };
        getter.kind = &typeid(T);
    }
    return getter;
}

template <class T>
template <auto Setter>
YPropertySetter YTypedProperty<T>::MakeSetter()
{
    YPropertySetter setter;
    if constexpr (!std::is_null_pointer<decltype(Setter)>::value) {
        using Owner = typename YMemberFunctionOwner<decltype(Setter)>::Type;
        setter.call = [](YPlug* plug, const void* value) {
            Owner* owner = YPropertyOwnerCast<Owner>(plug);
            if (!owner)
                return false;
            if constexpr (std::is_enum<Value>::value) {
                Value copy;
                std::memcpy(&copy, value, sizeof(Value));
                (owner->*Setter)(copy);
            } else {
                (owner->*Setter)(Traits::ToSetter(*static_cast<const Value*>(value)));
            }
            return true;
        };
        setter.kind = &typeid(T);
    }
    return setter;
}

using YPropertyInt = YTypedProperty<int>;
using YPropertyBool = YTypedProperty<bool>;
using YPropertyFloat = YTypedProperty<float>;
using YPropertyDouble = YTypedProperty<double>;
using YPropertyCharPtr = YTypedProperty<YPropertyKind::CharPtr>;
using YPropertyTime = YTypedProperty<YTime>;
using YPropertyString = YTypedProperty<YString>;
using YPropertyObject = YTypedProperty<YPropertyKind::Object>;
using YPropertyVector3D = YTypedProperty<YPropertyKind::Vector3D>;
using YPropertyColorRGB = YTypedProperty<YPropertyKind::ColorRGB>;
using YPropertyColorRGBA = YTypedProperty<YPropertyKind::ColorRGBA>;
using YPropertyReference = YTypedProperty<YPropertyKind::Reference>;

extern template class YTypedProperty<int>;
extern template class YTypedProperty<bool>;
extern template class YTypedProperty<float>;
extern template class YTypedProperty<double>;
extern template class YTypedProperty<YPropertyKind::CharPtr>;
extern template class YTypedProperty<YTime>;
extern template class YTypedProperty<YString>;
extern template class YTypedProperty<YPropertyKind::Object>;
extern template class YTypedProperty<YPropertyKind::Vector3D>;
extern template class YTypedProperty<YPropertyKind::ColorRGB>;
extern template class YTypedProperty<YPropertyKind::ColorRGBA>;
extern template class YTypedProperty<YPropertyKind::Reference>;

// The receiver of a callback property's calls.
class YPropertyCallback {
public:
    virtual ~YPropertyCallback() = default;
    virtual void OnInvoke(int value1, int a, int b, int value2) = 0;
    virtual void OnInvokeShort(int value1, int a, int b) = 0;
};

// A property that passes calls on to a callback object with two user values
// of its own. It has no class record of its own (it answers as YProperty)
// and holds no value.
class YCallbackProperty : public YProperty {
public:
    YCallbackProperty() = default;

    // The callback is borrowed; null removes it.
    void SetCallback(YPropertyCallback* callback, int value1, int value2);
    // callback->OnInvoke(value1, a, b, value2); false without a callback.
    bool Invoke(int a, int b);
    // callback->OnInvokeShort(value1, a, b); false without a callback.
    bool InvokeShort(int a, int b);
    void SetListFlag() { ModifyDefinitionFlag(YPropertyDef::kListKind, true); }

private:
    YPropertyCallback* mCallback = nullptr; // borrowed
    int mValue1 = 0;
    int mValue2 = 0;
};
