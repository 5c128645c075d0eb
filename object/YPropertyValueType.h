// Value type ids of properties.
//
// Every property carries one of these ids beside its data type: it tells how
// the value is stored (an int, a double, three doubles, a time, ...), while
// the data type tells what the value means. The ids and their names are
// fixed: the native file stores both, so neither may be renumbered or
// renamed.
#pragma once

enum EPropertyValueType : int {
    eValueUnknown = 0,
    eValueInt = 1,
    eValueBool = 2,
    eValueFloat = 3,
    eValueDouble = 4,
    eValueCharPtr = 5,
    eValueEnum = 6,
    eValueTime = 7,
    eValueString = 8,
    eValueObject = 9,
    eValueEvent = 10,
    eValueStringList = 11,
    eValueVector4D = 12,
    eValueVector3D = 13,
    eValueColorRGB = 14,
    eValueColorRGBA = 15,
    eValueAction = 16,
    eValueReference = 17,
    eValueVectorElement = 18,
};

// Number of value type ids (0 to kPropertyValueTypeCount - 1).
constexpr int kPropertyValueTypeCount = 19;

// Names of the value type ids, by id (fixed texts of the file format).
constexpr const char* kPropertyValueTypeNames[kPropertyValueTypeCount] = {
    "unknown", "int",      "bool",     "float",    "double",    "charptr",   "enum",
    "YTime",   "YString",  "object",   "event",    "stringlist", "Vector4D", "Vector3D",
    "ColorRGB", "ColorRGBA", "Action", "Reference", "VectorElement",
};

// The C++ type a value of the id is stored in, as the id that names it:
// "enum" values are stored as "int" and "Action" values as "bool"; every
// other id names a type of its own. -1 for an id outside the table.
constexpr int PropertyStorageKind(int valueType)
{
    if (valueType < 0 || valueType >= kPropertyValueTypeCount)
        return -1;
    if (valueType == eValueEnum)
        return eValueInt;
    if (valueType == eValueAction)
        return eValueBool;
    return valueType;
}
