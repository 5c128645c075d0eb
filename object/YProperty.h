// Properties: the named, typed values of objects.
//
// A property is a plug (YPlug) that carries one value of an object: a node's
// translation, a camera's field of view, a user's number. YProperty holds the
// definition (name, label, data type, value type id, limits, flags,
// enumeration labels and the owner's getter and setter) and a word of
// property flags, and gives the operations common to every value type:
// renames with refusable events, labels, flags, limits, conversions to and
// from integers, doubles and text, copies, enumeration labels and reference
// properties. The value itself lives in the typed subclasses
// (YTypedProperty.h) or, through the bound getter and setter, in the owning
// object.
//
// A property is a child plug of its owner, which destroys it. It is not
// copyable and is used by one thread at a time. Renames, limit changes and
// value changes raise events through YPlug::ForwardEvent and
// YPlug::ForwardValueEvent; the property stays alive while it raises them,
// even when a listener releases it meanwhile.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <typeinfo>

#include "kernel/YString.h"
#include "kernel/YStringList.h"
#include "kernel/YTime.h"
#include "object/YPlug.h"
#include "object/YPropertyValueType.h"

class YDataType;
class YObject;
class YProperty;

// Getter, setter and label function of a property: member functions of the
// owning object, kept without losing their types. The typed property classes
// make them (YTypedProperty<T>::MakeGetter and friends): the member function
// is a template argument of the call trampoline, so no member-function
// pointer is ever converted. Each trampoline first checks that the owner it
// is called on is of the function's class, and does nothing otherwise.
struct YPropertyGetter {
    // Writes the owner's value into the property's stored value; false
    // (nothing written) when the owner is not of the function's class.
    bool (*call)(YPlug* owner, void* stored) = nullptr;
    // The typed property class the trampoline writes for; a property of
    // another class, or any property when it is null, never calls it.
    const std::type_info* kind = nullptr;
    explicit operator bool() const { return call != nullptr; }
};

struct YPropertySetter {
    // Hands the value to the owner; false when the owner is not of the
    // function's class.
    bool (*call)(YPlug* owner, const void* value) = nullptr;
    const std::type_info* kind = nullptr; // as for the getter
    explicit operator bool() const { return call != nullptr; }
};

struct YPropertyLabelFunction {
    // The owner's label of an enumeration index; null when the owner is not
    // of the function's class.
    const char* (*call)(YPlug* owner, int index) = nullptr;
    explicit operator bool() const { return call != nullptr; }
};

// A property's definition: what does not vary between the objects that
// carry the property (name, label, data type, value type id, limits, flags,
// enumeration labels, the owner's getter and setter).
//
// Properties share their definitions: a definition record is made once for
// each distinct content and counted by the properties that use it, so that a
// hundred thousand objects with the same property keep one record. A shared
// record never changes; a property that changes its definition moves to the
// record of the new content (YProperty::ChangeDefinition). A property that
// hands its definition out for changing (YProperty::GetDefinition, or
// GetEnumList, whose list callers fill) first takes a record of its own,
// which it keeps; so do properties with an enumeration list or a property id.
class YPropertyDef {
public:
    // Definition flags.
    static constexpr uint32_t kSeparateObject = 0x1;   // owned by its object as a separate plug
    static constexpr uint32_t kAnimatable = 0x2;       // has a curve node under each take node
    static constexpr uint32_t kListKind = 0x4;         // object lists and callback properties
    static constexpr uint32_t kObjectList = 0x8;       // the value is a list of objects
    static constexpr uint32_t kTakesPropertyId = 0x10; // takes an id from the object-id registry
    static constexpr uint32_t kOwnsName = 0x20;        // the definition owns its name
    static constexpr uint32_t kUserDefined = 0x40;     // made at run time
    static constexpr uint32_t kUserFlag = 0x80;        // user properties' third flag
    static constexpr uint32_t kNamedReference = 0x100; // reference property with an explicit name
    static constexpr uint32_t kHasUserData = 0x200;    // a label function is set

    YPropertyDef();
    ~YPropertyDef();
    YPropertyDef(const YPropertyDef&) = delete;
    YPropertyDef& operator=(const YPropertyDef&) = delete;

    void ModifyFlag(uint32_t bits, bool set) { flags = set ? (flags | bits) : (flags & ~bits); }
    // An owned copy of the text without its double-quote characters, in a
    // block of exactly its size; sets kOwnsName. A null text gives the empty
    // name. False (the name unchanged) when memory ran out.
    [[nodiscard]] bool SetName(const char* text);
    // Borrows the text (static text of a property set); null gives the empty
    // name. A text inside the definition's own copy keeps that copy.
    void SetBorrowedName(const char* text);
    const char* GetName() const { return name; }
    // Whether the text has no double quote, the form names are stored in.
    static bool IsStoredNameForm(const char* text)
    {
        for (; *text; ++text)
            if (*text == '"')
                return false;
        return true;
    }
    // An owned copy; an empty or null text removes the label. False (the
    // label unchanged) when memory ran out.
    [[nodiscard]] bool SetLabel(const char* text);
    // Null when there is none.
    const char* GetLabel() const { return label.get(); }
    // Sets the label function and kHasUserData, or clears both for an empty
    // function.
    void SetUserData(const YPropertyLabelFunction& function);

    uint32_t flags = 0;
    const YDataType* dataType = nullptr; // borrowed from the data-type registry
    YPropertyGetter getter;
    YPropertySetter setter;
    double minimum = 0.0;
    double maximum = 100.0;
    int32_t valueType = eValueUnknown;
    // Enumeration labels: made on request (GetEnumList) or by user
    // properties; owned by the definition.
    std::unique_ptr<YStringList> enumList;
    YPropertyLabelFunction labelFunction; // with kHasUserData
    // The property id the object-id registry gave (kTakesPropertyId), or -1.
    int16_t index = -1;

private:
    friend class YProperty;
    friend class YPropertyDefTable;

    // The fields of another definition; a name it owns is borrowed from its
    // block (kOwnsName kept), its label copied. False when memory ran out.
    [[nodiscard]] bool CopyFrom(const YPropertyDef& other);
    // Whether records of this content may be shared.
    bool IsShareable() const { return !enumList && index == -1 && !(flags & kTakesPropertyId); }

    const char* name;                   // in nameBlock, or borrowed
    const char* nameBlock = nullptr;    // start of the owned text (ownedName's, or a shared record's)
    std::unique_ptr<char[]> ownedName;  // with kOwnsName
    std::unique_ptr<char[]> label;
    // Properties using the record, and whether it is a shared record (kept
    // in the table of shared records, never changed).
    std::atomic<int> users{1};
    bool shared = false;
};

class YProperty : public YPlug {
    Y_CLASS_DECLARE(YProperty)

public:
    // The plug as a property; null for null and for every other kind of plug
    // (a handle cell taken over by another plug never reads as a property).
    // Most properties answer is-a at their first class record.
    static YProperty* FromPlug(YPlug* plug)
    {
        return plug && plug->IsA(StaticClassId()) ? static_cast<YProperty*>(plug) : nullptr;
    }

    // Property flags.
    static constexpr uint32_t kDisabled = 0x4;
    static constexpr uint32_t kAnimated = 0x8;
    static constexpr uint32_t kNotSaved = 0x10; // skipped by the native file's property writer
    static constexpr uint32_t kReadOnly = 0x20;

    YProperty();
    // A user-defined property's enumeration list goes with its definition.
    ~YProperty() override;

    // --- Virtual operations, in slot order after those of YPlug.
    // The reads and writes below pick the C++ type of the value by the
    // value type id. A typed property whose id names another C++ type than
    // it holds (StoresValueType) reads as zero and "?", and its writes
    // change nothing and answer false.

    // "int" and "enum": the value; "bool" and "Action": 0 or 1; others 0.
    virtual int GetInt();
    // "int" and "enum" take n, "bool" and "Action" n != 0: true. Other value
    // types: false, nothing changes.
    virtual bool SetInt(int n);
    // The integer kinds as GetInt, "float" widened, "double"; others 0.0.
    virtual double GetDouble();
    // The integer kinds take x truncated toward zero (NaN gives 0, values
    // beyond the int range the nearest int), "float" x narrowed, "double" x:
    // true. Other value types: false.
    virtual bool SetDouble(double x);
    // Renames the property: event kEventBeforeRename (new name, current
    // name), which the owner may refuse by answering false, then the name is
    // stored without its double quotes and kEventAfterRename (new name as
    // given, name stored) follows. With makeUnique the name is first made
    // unique among the owner's properties (MakeUniqueName). False when
    // refused (nothing changed) or when memory ran out.
    [[nodiscard]] virtual bool SetName(const char* name, bool makeUnique);
    // Reads the value into out, which points to the value of the property's
    // class (see YTypedProperty.h). Index and time are carried for callers;
    // no property reads them. Nothing here.
    virtual void GetValue(void* out, int index, YTime time);
    // Sets the value from in; answers the owner's answer to the
    // after-change event. Nothing here (false).
    virtual bool SetValue(const void* in, int index, YTime time);
    // Sets other's value on this property through SetValue (events and
    // setter included). False, nothing done, for null, this property itself
    // or another value type.
    virtual bool CopyValue(YProperty* other);
    // CopyValue.
    virtual bool CopyFrom(YProperty* other);

    // --- Definition and binding.
    // The definition for changing: the property first takes a record of its
    // own, which it keeps (see YPropertyDef).
    YPropertyDef& GetDefinition() { return OwnDefinition(); }
    const YPropertyDef& GetDefinition() const { return *mDef; }
    // Sets or clears definition flags other than kOwnsName, which follows
    // the name (the property keeps sharing its definition with those of
    // the same content).
    void ModifyDefinitionFlag(uint32_t bits, bool set);
    // Sets the definition's label function (YPropertyDef::SetUserData),
    // sharing the record with the properties of the same content.
    void SetLabelFunction(const YPropertyLabelFunction& function);
    // Makes the owner this property's owner (YPlug::AddChild), borrows the
    // name and keeps getter and setter (either may be empty).
    void Bind(const char* name, YPlug* owner, const YPropertyGetter& getter = YPropertyGetter(),
              const YPropertySetter& setter = YPropertySetter());
    // Borrows the name and stores the value type id.
    void InitNameAndType(const char* name, int valueType);

    // --- Names and labels.
    const char* GetName() const { return mDef->GetName(); }
    const char* GetLabel() const { return mDef->GetLabel(); }
    [[nodiscard]] bool SetLabel(const char* text);
    // Adjusts the name to one that no other property of the owning object
    // carries (case-sensitive): blanks around it dropped, an empty name
    // becoming "1"; a taken name gets " 1", " 2", ... or, when it ends in
    // digits, the next free number in their place ("Bone07" -> "Bone8"). Any
    // length. Only trimmed when the owner is not an object.
    void MakeUniqueName(YString& name) const;

    // --- Property flags. These hide the plug's flag accessors of the same
    // names, which stay reachable as YPlug::GetFlags and YPlug::SetFlags.
    void ModifyFlag(uint32_t bits, bool set) { mFlags = set ? (mFlags | bits) : (mFlags & ~bits); }
    bool HasFlag(uint32_t bits) const { return (mFlags & bits) != 0; }
    void SetFlags(uint32_t flags) { mFlags = flags; }
    uint32_t GetFlags() const { return mFlags; }
    void SetEnabled(bool enabled) { ModifyFlag(kDisabled, !enabled); }
    bool IsEnabled() const { return !HasFlag(kDisabled); }
    void SetReadOnly(bool readOnly) { ModifyFlag(kReadOnly, readOnly); }
    bool IsReadOnly() const { return HasFlag(kReadOnly); }
    bool IsAnimated() const { return HasFlag(kAnimated); }

    // --- Definition flags.
    bool TestDefinitionFlag(uint32_t bits) const { return (mDef->flags & bits) != 0; }
    bool IsAnimatable() const { return TestDefinitionFlag(YPropertyDef::kAnimatable); }
    bool IsObjectList() const { return TestDefinitionFlag(YPropertyDef::kObjectList); }
    bool IsUserDefined() const { return TestDefinitionFlag(YPropertyDef::kUserDefined); }

    // --- Types.
    int GetPropertyType() const { return mDef->valueType; }
    void SetPropertyType(int valueType);
    // Name of the property's value type id; null outside the table.
    const char* GetPropertyTypeName() const { return GetPropertyTypeName(mDef->valueType); }
    static const char* GetPropertyTypeName(int valueType);
    // The definition's data type, else the named type of the value type
    // ("Number", "Time", "Vector", "Vector4", "Color", "ColorAndAlpha"), else
    // null.
    const YDataType* GetDataType() const;
    void SetDataType(const YDataType* type);

    // --- Limits. Each answers true; a change raises kEventLimitsChanged once.
    // NaN compares equal to anything here.
    bool SetLimits(double minimum, double maximum);
    bool SetMinLimit(double minimum);
    bool SetMaxLimit(double maximum);
    double GetMinLimit() const { return mDef->minimum; }
    double GetMaxLimit() const { return mDef->maximum; }
    void NotifyLimitsChanged();

    // --- Enumerations.
    // The definition's list; made empty when absent and create is set.
    YStringList* GetEnumList(bool create);
    // The owner's label function (kHasUserData, not user-defined), else the
    // list's item; null when there is none.
    const char* GetEnumLabel(int index);

    // --- Values as text.
    // "charptr" takes the text pointer itself (borrowed), "YString" a copy:
    // true. Other value types: false.
    bool SetString(const char* text);
    // The value as text: "%d", "True"/"False", "%f", the text itself, the
    // enumeration label, a time code, an object's full name, "{x,y,z}" or
    // "{x,y,z,w}"; "?" for value types without a text. Never depends on the
    // process locale.
    YString ToString();

    // --- Owner and references.
    // The owner when it is an object (its object interface), else null.
    YObject* GetOwnerObject() const;
    bool IsReference() const { return mDef->valueType == eValueReference; }
    // A property that is no reference answers itself; a reference its first
    // source that is a property, or null.
    YProperty* GetReferencedProperty();
    // Number of destinations that are properties (0 for a typed child).
    int GetReferencingCount();
    // The i-th of them; null when i is outside 0 .. count - 1.
    YProperty* GetReferencingProperty(int index);

protected:
    // Used by the typed properties' full constructors: property flags, Bind
    // without getter and setter, a rename with events (an owned copy of the
    // name even when the owner refuses it), value type, kUserDefined as
    // asked, kSeparateObject, data type, the source connection, and finally
    // the owner takes the property into its property list. A release asked
    // for by a listener meanwhile is dropped.
    void ConstructDynamic(YPlug* owner, const char* name, const YDataType* dataType, bool userDefined,
                          YPlug* source, uint32_t propertyFlags, int valueType);
    // The two ways ConstructDynamic builds the definition. DefineUnheard
    // serves the common case, in which the rename events would reach nobody
    // (no owner, or a plain object as owner, see OwnerHearsNothing): the
    // property moves at once to the shared record of its final content,
    // which copies the name only when no record holds it yet. False, with
    // nothing done, when anyone could hear the events, for a name with
    // double quotes, or when memory ran out: DefineWithRenameEvents then
    // binds, renames with events and shares the result.
    bool DefineUnheard(YPlug* owner, const char* name, const YDataType* dataType, bool userDefined,
                       uint32_t propertyFlags, int valueType);
    void DefineWithRenameEvents(YPlug* owner, const char* name, const YDataType* dataType, bool userDefined,
                                uint32_t propertyFlags, int valueType);
    // Whether the events a property passes to the owner would reach nobody:
    // no owner, or a plain object (of no derived class, which could hear
    // them in its own way) with no container, owner or listener.
    static bool OwnerHearsNothing(const YPlug* owner);
    // Whether the value type id names the C++ type the property's value is
    // held in (PropertyStorageKind); a property that holds no value of its
    // own answers true. Untyped reads and writes, which pick the C++ type
    // by the id, act only then.
    bool StoresValueType() const
    {
        return mStorageKind == kNoStorage || PropertyStorageKind(mDef->valueType) == mStorageKind;
    }
    // Whether a value event of this property would reach nobody: no owner
    // and no listener, or a plain object as owner with no container, owner
    // or listener. Classes derived from the property are not asked.
    bool HearsNoValueEvents() const;
    // Whether the destroy event would reach nobody: events of the property
    // reach nobody, and no object's list holds it (whose owner would take
    // it out).
    bool EndReachesNobody() const { return mListings == 0 && HearsNoValueEvents(); }
    // Set by the typed properties: the storage kind of what they hold.
    void SetStorageKind(int kind) { mStorageKind = static_cast<int8_t>(kind); }

    // Applies the change to the definition: in place when the property has
    // a record of its own, else to a copy of the shared one, after which
    // the property moves to the shared record of the new content.
    template <class Change>
    void ChangeDefinition(Change change)
    {
        if (!mDef->shared) {
            change(*mDef);
            return;
        }
        YPropertyDef draft;
        if (!draft.CopyFrom(*mDef))
            return;
        change(draft);
        AdoptDefinition(draft);
    }
    // Moves the property to the record of the draft's content (a shared
    // one, or one of its own when the content is not shareable).
    void AdoptDefinition(YPropertyDef& draft);
    // The property's own record, made from the shared one when needed.
    YPropertyDef& OwnDefinition();

private:
    friend class YObject;

    static constexpr int8_t kNoStorage = -2;
    // Declared before the flags so that it fills the plug's last word.
    int8_t mStorageKind = kNoStorage;
    // Entries of objects' property lists that name this property, kept by
    // YObject: at zero no list holds it, and its destroy event needs no
    // search. A count that reaches the largest value stays there.
    uint16_t mListings = 0;

protected:
    uint32_t mFlags = 0;
    // Counted use of a shared record, or the property's own record (owned).
    YPropertyDef* mDef;

private:
    // Stores one limit; the event when it changed.
    bool StoreLimit(double YPropertyDef::*limit, double value);
};

// The value type id of a name ("Vector3D" -> 13); exact comparison; 0 when no
// name matches or the name is null.
int GetPropertyTypeFromName(const char* name);
