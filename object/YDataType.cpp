#include "object/YDataType.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "kernel/YNameMap.h"
#include "kernel/YNumberText.h"
#include "kernel/YProcessState.h"
#include "kernel/YSettingsFile.h"
#include "kernel/YTime.h"
#include "object/YPropertyValueType.h"

namespace {

// --- registry -----------------------------------------------------------------

// Name -> type, ignoring case. Made by the first type constructed and
// deleted with the last one; a plain pointer (constant-initialised) so that
// types made by other units' static initialisers find it in any order.
YNameMap* gRegistry = nullptr;
// Guards the registry: threads that each keep a manager look types up at
// once (and a lookup sorts the map when it must), and types may be made and
// destroyed on any of them. Constant-initialised too.
std::mutex gRegistryLock;
// Growth block of the registry.
constexpr int kRegistryBlock = 20;

// --- decimals -----------------------------------------------------------------

// Decimals of printed numbers; -1 until first needed. Threads that find it
// unset at once read the same setting.
std::atomic<int> gDecimals{-1};
const bool kDecimalsReset = RegisterProcessStateReset("data-type decimals", [] { gDecimals.store(-1); });
constexpr int kDefaultDecimals = 2;

// The "Decimal" entry of section "NumericField" in "@Application.txt", as a
// decimal integer (a text without one gives 0), default 2. A negative count
// prints as 0 decimals.
int ReadDecimalsSetting()
{
    YSettingsFile settings("@Application.txt", false);
    const char* text = settings.GetValue("NumericField", "Decimal", nullptr);
    if (!text)
        return kDefaultDecimals;
    const long decimals = std::strtol(text, nullptr, 10);
    return static_cast<int>(std::clamp<long>(decimals, 0, INT_MAX));
}

// --- the library's types ------------------------------------------------------

const char* const kColorComponents[] = {"r", "g", "b"};
const char* const kUVComponents[] = {"U", "V"};
const char* const kHSBComponents[] = {"H", "S", "B"};
const char* const kColorAlphaComponents[] = {"r", "g", "b", "a"};

const char* const kNumberTypes[] = {
    "Real",           "Integer",        "Action",       "Intensity",
    "Cone angle",     "Fog",            "Shape",        "FieldOfView",
    "FieldOfViewX",   "FieldOfViewY",   "OpticalCenterX", "OpticalCenterY",
    "Roll",           "Camera Index",   "TimeWarp",     "Visibility",
    "Bool",           "Enum",           "Occlusion",    "Weight",
    "IK Reach Translation", "IK Reach Rotation",
};
// Vector types with the root's component names.
const char* const kVectorTypes[] = {
    "Translation", "Scaling",     "Rotation",    "Lcl Translation",
    "Lcl Scaling", "Lcl Rotation", "Orientation", "Look at",
};
const char* const kVector4Types[] = {"Quaternion", "Lcl Quaternion"};
const char* const kMatrixTypes[] = {
    "Matrix Translation", "Matrix Scaling", "Matrix Rotation", "Matrix Transformation",
};

// The library's 46 types: the five roots first, then the types based on
// them. Made once, on first use (a static initialiser below makes that use
// happen at load), and destroyed in reverse order at unload.
class BuiltInTypes {
public:
    BuiltInTypes()
    {
        number = Add<YDataTypeNumber>("Number");
        time = Add<YDataTypeTime>("Time");
        vector = Add<YDataTypeVector>("Vector");
        vector4 = Add<YDataTypeVector4>("Vector4");
        matrix = Add<YDataTypeMatrix>("Matrix");
        for (const char* name : kNumberTypes)
            Add<YDataTypeNumber>(name, number);
        Add<YDataTypeVector>("Color", vector, kColorComponents, 3);
        Add<YDataTypeVector>("Translation UV", vector, kUVComponents, 2);
        Add<YDataTypeVector>("Scaling UV", vector, kUVComponents, 2);
        Add<YDataTypeVector>("HSB", vector, kHSBComponents, 3);
        for (const char* name : kVectorTypes)
            Add<YDataTypeVector>(name, vector);
        Add<YDataTypeVector4>("ColorAndAlpha", vector4, kColorAlphaComponents, 4);
        for (const char* name : kVector4Types)
            Add<YDataTypeVector4>(name, vector4);
        for (const char* name : kMatrixTypes)
            Add<YDataTypeMatrix>(name, matrix);
    }
    ~BuiltInTypes()
    {
        while (!mTypes.empty())
            mTypes.pop_back();
    }
    BuiltInTypes(const BuiltInTypes&) = delete;
    BuiltInTypes& operator=(const BuiltInTypes&) = delete;

    const YDataType* number = nullptr;
    const YDataType* time = nullptr;
    const YDataType* vector = nullptr;
    const YDataType* vector4 = nullptr;
    const YDataType* matrix = nullptr;

private:
    template <class Kind, class... Args> const YDataType* Add(Args... args)
    {
        mTypes.push_back(std::make_unique<Kind>(args...));
        return mTypes.back().get();
    }

    std::vector<std::unique_ptr<YDataType>> mTypes;
};

const BuiltInTypes& BuiltIns()
{
    static const BuiltInTypes types;
    return types;
}

[[maybe_unused]] const bool gBuiltInsMade = (BuiltIns(), true);

bool IsNamed(const YDataType* type, const char* name)
{
    return type && type->GetName() && std::strcmp(type->GetName(), name) == 0;
}

// --- numbers as text, whatever the locale -----------------------------------------

// Digits after the point beyond which a double's exact decimal expansion has
// only zeros (the smallest subnormal, 2^-1074, has 1074 of them).
constexpr int kExactDecimals = 1074;
// Room for "-", 309 integer digits, ".", kExactDecimals digits.
constexpr int kNumberTextSize = 1400;

// Writes into a caller's buffer of length bytes (length >= 1): everything
// beyond length - 1 characters is dropped; the text is always terminated.
class BoundedText {
public:
    BoundedText(char* buffer, int length) : mOut(buffer), mRoom(static_cast<size_t>(length) - 1) {}
    ~BoundedText() { *mOut = '\0'; }

    void Put(const char* text, size_t n)
    {
        n = std::min(n, mRoom);
        std::memcpy(mOut, text, n);
        mOut += n;
        mRoom -= n;
    }
    void Put(char c) { Put(&c, 1); }
    void PutRepeated(char c, size_t n)
    {
        n = std::min(n, mRoom);
        std::memset(mOut, c, n);
        mOut += n;
        mRoom -= n;
    }
    // The number with the given decimals, as "%.<decimals>f" in the "C"
    // locale.
    void PutNumber(double value, int decimals)
    {
        char digits[kNumberTextSize];
        const int exact = std::min(decimals, kExactDecimals);
        const std::to_chars_result r =
            std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, exact);
        Put(digits, static_cast<size_t>(r.ptr - digits));
        if (decimals > exact && std::isfinite(value))
            PutRepeated('0', static_cast<size_t>(decimals - exact));
    }

private:
    char* mOut;
    size_t mRoom;
};

double LoadDouble(const void* values, int index)
{
    double d;
    std::memcpy(&d, static_cast<const char*>(values) + index * sizeof(double), sizeof d);
    return d;
}

void StoreDouble(void* values, int index, double d)
{
    std::memcpy(static_cast<char*>(values) + index * sizeof(double), &d, sizeof d);
}

const char* const kXYZ[] = {"x", "y", "z"};
const char* const kXYZW[] = {"x", "y", "z", "w"};
const char kUnnamedComponent[] = "?";

} // namespace

// --- YDataType ----------------------------------------------------------------

YDataType::YDataType(const char* name) : mName(name), mBase(this)
{
    std::lock_guard<std::mutex> held(gRegistryLock);
    if (!gRegistry)
        gRegistry = new YNameMap(kRegistryBlock, false);
    gRegistry->Add(mName, this);
}

YDataType::~YDataType()
{
    std::lock_guard<std::mutex> held(gRegistryLock);
    if (!gRegistry)
        return;
    // Types may share a name: remove the entry that holds this type. Entries
    // of one name sit together in the sorted order, the first found first.
    int index = -1;
    if (mName && gRegistry->Find(mName, &index)) {
        for (int i = index; i < gRegistry->GetCount(); ++i) {
            if (gRegistry->GetFromIndex(i) == this) {
                gRegistry->RemoveAt(i);
                break;
            }
        }
    }
    if (gRegistry->GetCount() == 0) {
        delete gRegistry;
        gRegistry = nullptr;
    }
}

bool YDataType::Reset(void*) const
{
    return false;
}

bool YDataType::FromString(const char*, void*) const
{
    return false;
}

bool YDataType::ToString(char*, int, const void*) const
{
    return false;
}

const char* YDataType::GetComponentName(int index) const
{
    if (index >= 0 && index < mNamedComponents)
        return mComponentNames[index];
    return mComponentFallback;
}

void YDataType::SetLayout(int size, int componentCount)
{
    mSize = size;
    mComponentCount = componentCount;
}

void YDataType::SetBase(const YDataType* root)
{
    mBase = root ? root : this;
}

void YDataType::SetComponentNames(const char* const* names, int namedCount, const char* fallback)
{
    mComponentNames = names;
    mNamedComponents = names ? namedCount : 0;
    mComponentFallback = fallback;
}

bool YDataType::IsDiscrete() const
{
    for (const char* name : {"Bool", "Action", "Integer", "Enum", "Camera Index", "Visibility"}) {
        if (IsNamed(this, name))
            return true;
    }
    return false;
}

const YDataType* YDataType::GetComparisonBase() const
{
    if (IsNamed(mBase, "Time"))
        return mBase;
    return BuiltIns().number;
}

bool YDataType::IsEqual(const void* a, const void* b, double tolerance) const
{
    if (!a || !b)
        return a == b;
    if (mComponentCount > 0 && IsNamed(GetComparisonBase(), "Number")) {
        for (int i = 0; i < mComponentCount; ++i) {
            if (!(std::fabs(LoadDouble(a, i) - LoadDouble(b, i)) <= tolerance))
                return false;
        }
        return true;
    }
    return std::memcmp(a, b, static_cast<size_t>(std::max(mSize, 0))) == 0;
}

const YDataType* YDataType::Find(const char* name)
{
    BuiltIns();
    if (!name)
        return nullptr;
    // "Trigger" is the older name of the "Action" type.
    if (std::strcmp(name, "Trigger") == 0)
        name = "Action";
    std::lock_guard<std::mutex> held(gRegistryLock);
    return gRegistry ? static_cast<const YDataType*>(gRegistry->Find(name)) : nullptr;
}

int YDataType::GetCount()
{
    BuiltIns();
    std::lock_guard<std::mutex> held(gRegistryLock);
    return gRegistry ? gRegistry->GetCount() : 0;
}

const YDataType* YDataType::GetAt(int index)
{
    BuiltIns();
    std::lock_guard<std::mutex> held(gRegistryLock);
    return gRegistry ? static_cast<const YDataType*>(gRegistry->GetFromIndex(index)) : nullptr;
}

int YDataType::GetPropertyType(const YDataType* type)
{
    if (!type)
        return eValueUnknown;
    // Named types first: "Color" is based on Vector but has a value type of
    // its own.
    static const struct {
        const char* name;
        EPropertyValueType valueType;
    } kNamed[] = {
        {"Action", eValueAction}, {"Bool", eValueBool},  {"Integer", eValueInt},
        {"Color", eValueColorRGB}, {"ColorAndAlpha", eValueColorRGBA}, {"Enum", eValueEnum},
    };
    for (const auto& entry : kNamed) {
        if (IsNamed(type, entry.name))
            return entry.valueType;
    }
    static const struct {
        const char* name;
        EPropertyValueType valueType;
    } kByBase[] = {
        {"Time", eValueTime},       {"Number", eValueDouble}, {"Vector", eValueVector3D},
        {"Vector4", eValueVector4D}, {"Matrix", eValueUnknown},
    };
    for (const auto& entry : kByBase) {
        if (IsNamed(type->GetBase(), entry.name))
            return entry.valueType;
    }
    return eValueUnknown;
}

int YDataType::GetDecimals()
{
    int decimals = gDecimals.load(std::memory_order_relaxed);
    if (decimals < 0) {
        decimals = ReadDecimalsSetting();
        gDecimals.store(decimals, std::memory_order_relaxed);
    }
    return decimals;
}

// --- numbers --------------------------------------------------------------------

YDataTypeNumber::YDataTypeNumber(const char* name) : YDataType(name)
{
    SetLayout(sizeof(double), 1);
}

YDataTypeNumber::YDataTypeNumber(const char* name, const YDataType* root) : YDataTypeNumber(name)
{
    SetBase(root);
}

bool YDataTypeNumber::Reset(void* value) const
{
    if (!value)
        return false;
    StoreDouble(value, 0, 0.0);
    return true;
}

bool YDataTypeNumber::FromString(const char* text, void* value) const
{
    if (!text || !value)
        return false;
    double d;
    ReadNumberText(text, text + std::strlen(text), &d);
    StoreDouble(value, 0, d);
    return true;
}

bool YDataTypeNumber::ToString(char* buffer, int length, const void* value) const
{
    if (!buffer || length < 1 || !value)
        return false;
    BoundedText out(buffer, length);
    out.PutNumber(LoadDouble(value, 0), GetDecimals());
    return true;
}

// --- times ------------------------------------------------------------------------

YDataTypeTime::YDataTypeTime(const char* name) : YDataType(name)
{
    SetLayout(sizeof(int64_t), 0);
    SetComponentNames(nullptr, 0, kUnnamedComponent);
}

bool YDataTypeTime::Reset(void* value) const
{
    if (!value)
        return false;
    const int64_t zero = 0;
    std::memcpy(value, &zero, sizeof zero);
    return true;
}

bool YDataTypeTime::FromString(const char* text, void* value) const
{
    if (!text || !value)
        return false;
    int64_t ticks;
    std::memcpy(&ticks, value, sizeof ticks);
    YTime time(ticks);
    if (!time.SetTimeString(text, YTime::eDefaultMode, YTime::eDefaultProtocol))
        return false;
    ticks = time.Get();
    std::memcpy(value, &ticks, sizeof ticks);
    return true;
}

bool YDataTypeTime::ToString(char* buffer, int length, const void* value) const
{
    if (!buffer || length < 1 || !value)
        return false;
    int64_t ticks;
    std::memcpy(&ticks, value, sizeof ticks);
    // Format 5: hours, minutes, seconds and frames, with hundredths of a
    // frame when there are any.
    YTime(ticks).CopyTimeString(buffer, length, 5, YTime::eDefaultMode, YTime::eDefaultProtocol);
    return true;
}

// --- numbers in braces ------------------------------------------------------------

YDataTypeNumbers::YDataTypeNumbers(const char* name, const YDataType* root, int componentCount,
                                   const char* const* names, int namedCount)
    : YDataType(name)
{
    SetLayout(componentCount * static_cast<int>(sizeof(double)), componentCount);
    SetBase(root);
    if (names)
        SetComponentNames(names, std::min(namedCount, componentCount), kUnnamedComponent);
}

bool YDataTypeNumbers::Reset(void* value) const
{
    if (!value)
        return false;
    std::memset(value, 0, static_cast<size_t>(GetSize()));
    return true;
}

bool YDataTypeNumbers::FromString(const char* text, void* value) const
{
    if (!text || !value || *text != '{')
        return false;
    const char* const end = text + std::strlen(text);
    const char* p = text + 1;
    const int count = GetComponentCount();
    for (int i = 0; i < count; ++i) {
        double d;
        const char* next = ReadNumberText(p, end, &d);
        if (next == p)
            return false;
        StoreDouble(value, i, d);
        if (next == end || *next != (i + 1 < count ? ',' : '}'))
            return false;
        p = next + 1;
    }
    return true;
}

bool YDataTypeNumbers::ToString(char* buffer, int length, const void* value) const
{
    if (!buffer || length < 1 || !value)
        return false;
    const int decimals = GetDecimals();
    const int count = GetComponentCount();
    BoundedText out(buffer, length);
    out.Put('{');
    for (int i = 0; i < count; ++i) {
        out.PutNumber(LoadDouble(value, i), decimals);
        out.Put(i + 1 < count ? ',' : '}');
    }
    return true;
}

YDataTypeVector::YDataTypeVector(const char* name) : YDataTypeVector(name, nullptr) {}

YDataTypeVector::YDataTypeVector(const char* name, const YDataType* root,
                                 const char* const* names, int namedCount)
    : YDataTypeNumbers(name, root, 3, names ? names : kXYZ, names ? namedCount : 3)
{
}

YDataTypeVector4::YDataTypeVector4(const char* name) : YDataTypeVector4(name, nullptr) {}

YDataTypeVector4::YDataTypeVector4(const char* name, const YDataType* root,
                                   const char* const* names, int namedCount)
    : YDataTypeNumbers(name, root, 4, names ? names : kXYZW, names ? namedCount : 4)
{
}

YDataTypeMatrix::YDataTypeMatrix(const char* name) : YDataTypeMatrix(name, nullptr) {}

YDataTypeMatrix::YDataTypeMatrix(const char* name, const YDataType* root)
    : YDataTypeNumbers(name, root, 16, nullptr, 0)
{
}
