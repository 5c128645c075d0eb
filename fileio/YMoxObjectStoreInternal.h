// What the object store's writing and reading of property blocks share:
// the field names of the blocks and the values of properties as doubles.
#pragma once

#include <cstdint>

class YProperty;

namespace moxstore {

// Field names and values fixed by the file format.
constexpr const char kProperties60[] = "Properties60";
constexpr const char kProperty[] = "Property";
constexpr const char kProperties5[] = "Properties";
constexpr const char kVersion[] = "Version";
constexpr int kProperties5Version = 100;
constexpr char kFlagAnimatable = 'A';
constexpr char kFlagAnimated = '+';
constexpr char kFlagUserDefined = 'U';
constexpr const char kEnumDataType[] = "Enum";

// The number as a 32-bit integer, truncated toward zero; NaN gives 0 and
// numbers beyond the range the nearest end.
int32_t TruncateToInt(double value);

// The property's value as up to four doubles, by the C++ type its value type
// id names: one for the numbers (integer kinds, booleans, float, double),
// three for Vector3D and ColorRGB, four for Vector4D and ColorRGBA; the
// count read (0 for every other type, out untouched beyond it).
int GetValueDoubles(YProperty* property, double out[4]);
// Sets the property's value from count doubles, by its value type as above:
// numbers take the first (integer kinds truncated, booleans nonzero), vectors
// and colours their first count components (the others kept). False when the
// property holds no such value or refuses it.
bool SetValueDoubles(YProperty* property, const double* values, int count);

// Whether the property's data type is the enumeration type.
bool HasEnumDataType(const YProperty* property);

} // namespace moxstore
