// Data types: what a property's value means beyond its storage.
//
// "Lcl Translation" and "Color" are both three doubles, "Visibility" and
// "Intensity" both one number: a data type names that meaning and knows the
// value's size in bytes, its component count, its root ("base") type, and how
// to reset, parse and print a value and name its components. Property
// definitions point to one, user properties and property sets find them by
// name, curve nodes read their component counts and the native file writes
// their names.
//
// Five root kinds, each its own class: numbers (one double), times (64-bit
// ticks), vectors (three doubles), four-vectors (four doubles) and matrices
// (sixteen doubles, row by row). The library's 46 named types are instances
// of these kinds, made when the library is loaded and registered by name;
// every type also registers itself when constructed and leaves the registry
// when destroyed, so a program may add types of its own. A type does not
// copy its name: the text must outlive it (the library's names are static).
//
// Texts: numbers print with a fixed number of decimals ("Decimal" in section
// "NumericField" of the settings file "@Application.txt", default 2, read
// once per process); vectors, four-vectors and matrices print as the numbers
// in braces separated by commas without blanks ("{1.00,2.00,3.00}"); times
// print as a time code. Printing and parsing never depend on the process
// locale: the decimal point is always ".".
//
// Values are untyped pointers to GetSize() bytes; they need no alignment.
// Not copyable; the registry and the cached decimals are process-wide and
// unlocked (one thread at a time).
#pragma once

#include <cstdint>

class YDataType {
public:
    // A type of no size and no components that is its own base; registered
    // under the name. Concrete kinds below set size and components.
    explicit YDataType(const char* name);
    // Leaves the registry (this type's own entry, even when other types share
    // the name); the last type to go deletes the registry.
    virtual ~YDataType();

    YDataType(const YDataType&) = delete;
    YDataType& operator=(const YDataType&) = delete;

    // Sets the value to zero. False here (no value to reset) and for a null
    // value.
    virtual bool Reset(void* value) const;
    // Reads the value from the text. False here, and for a null text or value.
    virtual bool FromString(const char* text, void* value) const;
    // Prints the value into the buffer, cut to length - 1 characters and
    // always terminated. False here, and when there is no room for the
    // terminator (a null buffer or a length below 1) or no value.
    virtual bool ToString(char* buffer, int length, const void* value) const;
    // Name of a component, or null when the type does not name its
    // components.
    virtual const char* GetComponentName(int index) const;

    int GetSize() const { return mSize; }
    int GetComponentCount() const { return mComponentCount; }
    const char* GetName() const { return mName; }
    // The root type this one derives from; a root is its own base.
    const YDataType* GetBase() const { return mBase; }

    // Types of whole steps: "Bool", "Action", "Integer", "Enum",
    // "Camera Index" and "Visibility".
    bool IsDiscrete() const;
    // The root whose values compare like this type's: "Time" for types based
    // on Time, "Number" for every other type.
    const YDataType* GetComparisonBase() const;
    // Types compared as numbers with components: every component pair within
    // the tolerance. Others (times, types without components): the same bytes
    // over the value's size.
    bool IsEqual(const void* a, const void* b, double tolerance) const;

    // The registered type of that name, ignoring ASCII case, or null. The
    // exact name "Trigger" answers the "Action" type.
    static const YDataType* Find(const char* name);
    // Number of registered types, and the type at a position of their name
    // order (null outside 0 to count - 1).
    static int GetCount();
    static const YDataType* GetAt(int index);
    // The property value type id (EPropertyValueType) a property of that data
    // type has; eValueUnknown for null and for matrices.
    static int GetPropertyType(const YDataType* type);
    // Number of decimals of printed numbers (read on first use, then kept).
    static int GetDecimals();

protected:
    // Size in bytes and component count, set by the kinds' constructors.
    void SetLayout(int size, int componentCount);
    // Derived types name their root; a null root keeps the type its own base.
    void SetBase(const YDataType* root);
    // Component names: names[0 .. namedCount - 1], then fallback for any
    // other index (null: the type does not name them).
    void SetComponentNames(const char* const* names, int namedCount, const char* fallback);

private:
    int32_t mSize = 0;
    int32_t mComponentCount = 0;
    const char* mName;       // borrowed; static text for the library's types
    const YDataType* mBase;  // this type itself for a root
    const char* const* mComponentNames = nullptr; // static table, or null
    int mNamedComponents = 0;
    const char* mComponentFallback = nullptr;
};

// One double: "Number" and the types based on it ("Intensity", "Bool", ...).
class YDataTypeNumber : public YDataType {
public:
    // A root number type.
    explicit YDataTypeNumber(const char* name);
    // A number type based on the root.
    YDataTypeNumber(const char* name, const YDataType* root);

    bool Reset(void* value) const override;
    // The text's leading decimal number, 0.0 when there is none; true.
    bool FromString(const char* text, void* value) const override;
    bool ToString(char* buffer, int length, const void* value) const override;
};

// A time (64-bit tick count): "Time".
class YDataTypeTime : public YDataType {
public:
    explicit YDataTypeTime(const char* name);

    bool Reset(void* value) const override;
    // A time code or frame count in the default time mode and protocol;
    // false, the value unchanged, when the text is not one.
    bool FromString(const char* text, void* value) const override;
    // The time code of the default time mode and protocol, cut to length.
    bool ToString(char* buffer, int length, const void* value) const override;
};

// Several doubles written in braces, "{x,y,z}": the common part of the
// vector, four-vector and matrix kinds.
class YDataTypeNumbers : public YDataType {
public:
    bool Reset(void* value) const override;
    // "{" then the numbers, each followed directly by "," and the last by
    // "}"; blanks are allowed before a number only. Anything after "}" is
    // ignored. False on any other text; the components read before the
    // failure are stored.
    bool FromString(const char* text, void* value) const override;
    bool ToString(char* buffer, int length, const void* value) const override;

protected:
    // names: up to componentCount names, other indexes giving "?"; null for
    // components without names.
    YDataTypeNumbers(const char* name, const YDataType* root, int componentCount,
                     const char* const* names, int namedCount);
};

// Three doubles: "Vector" and the types based on it. Components are named
// "x", "y", "z" unless the type names them itself; other indexes give "?".
class YDataTypeVector : public YDataTypeNumbers {
public:
    explicit YDataTypeVector(const char* name);
    // names: up to three component names (the others give "?"), or null for
    // the root's names.
    YDataTypeVector(const char* name, const YDataType* root, const char* const* names = nullptr,
                    int namedCount = 0);
};

// Four doubles: "Vector4" and the types based on it. Components "x", "y",
// "z", "w" unless named by the type; other indexes give "?".
class YDataTypeVector4 : public YDataTypeNumbers {
public:
    explicit YDataTypeVector4(const char* name);
    YDataTypeVector4(const char* name, const YDataType* root, const char* const* names = nullptr,
                     int namedCount = 0);
};

// Sixteen doubles, row by row: "Matrix" and the types based on it. The
// components have no names.
class YDataTypeMatrix : public YDataTypeNumbers {
public:
    explicit YDataTypeMatrix(const char* name);
    YDataTypeMatrix(const char* name, const YDataType* root);
};
