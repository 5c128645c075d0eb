/*
 * Checks the named value types: how they are found and listed, how their values are laid out, and
 * how they print, parse, reset and compare values passed as untyped pointers. Most tests get a
 * type through Type and print through Print, and tables of rows hold the expected results. The
 * expected texts depend on process-wide state: the private settings folder gives 2 decimals, the
 * test main sets a comma locale, and the time fixture sets the frame rate and protocol. Types that
 * a test creates must be gone when it ends, since other tests count the registered ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "kernel/YString.h"
#include "kernel/YTime.h"
#include "object/YDataType.h"
#include "object/YPropertyValueType.h"
#include "support/PrivateConfigHome.h"
#include "support/TestSupport.h"
#include "support/TimeGlobalsTest.h"

namespace {

// No settings file: numbers print with the default 2 decimals.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new moxtest::PrivateConfigHomeEnvironment);

// An unknown name is reported but still returned as null, because a fatal gtest assertion cannot
// be used in a function that returns a value. A caller that uses the result unchecked would then
// crash.
const YDataType* Type(const char* name)
{
    const YDataType* type = YDataType::Find(name);
    EXPECT_NE(type, nullptr) << name;
    return type;
}

// The length is the full buffer size with the terminator, so at most length - 1 characters come
// back. It must be at least 1, as ToString refuses less.
std::string Print(const YDataType* type, const void* value, int length = 512)
{
    std::string buffer(static_cast<size_t>(length), '#');
    EXPECT_TRUE(type->ToString(&buffer[0], length, value));
    return std::string(buffer.c_str());
}

// --- the library's types ------------------------------------------------------------

struct NamedType {
    const char* name;
    // A root type names itself here.
    const char* base;
    // Bytes of one value. Where there are components, each is an 8-byte double: 3 x 8 = 24 for a
    // vector, 16 x 8 = 128 for a matrix.
    int size;
    // Time has 0, though its value takes 8 bytes: it is a single tick count, not a row of doubles.
    int components;
    int valueType;
};

// Bool, Integer, Enum and Action keep the size and single component of Number and differ in the
// property value type. Matrix types have no property value type and give eValueUnknown.
const NamedType kNamedTypes[] = {
    {"Number", "Number", 8, 1, eValueDouble},
    {"Real", "Number", 8, 1, eValueDouble},
    {"Integer", "Number", 8, 1, eValueInt},
    {"Action", "Number", 8, 1, eValueAction},
    {"Intensity", "Number", 8, 1, eValueDouble},
    {"Cone angle", "Number", 8, 1, eValueDouble},
    {"Fog", "Number", 8, 1, eValueDouble},
    {"Shape", "Number", 8, 1, eValueDouble},
    {"FieldOfView", "Number", 8, 1, eValueDouble},
    {"FieldOfViewX", "Number", 8, 1, eValueDouble},
    {"FieldOfViewY", "Number", 8, 1, eValueDouble},
    {"OpticalCenterX", "Number", 8, 1, eValueDouble},
    {"OpticalCenterY", "Number", 8, 1, eValueDouble},
    {"Roll", "Number", 8, 1, eValueDouble},
    {"Camera Index", "Number", 8, 1, eValueDouble},
    {"TimeWarp", "Number", 8, 1, eValueDouble},
    {"Visibility", "Number", 8, 1, eValueDouble},
    {"Bool", "Number", 8, 1, eValueBool},
    {"Enum", "Number", 8, 1, eValueEnum},
    {"Occlusion", "Number", 8, 1, eValueDouble},
    {"Weight", "Number", 8, 1, eValueDouble},
    {"IK Reach Translation", "Number", 8, 1, eValueDouble},
    {"IK Reach Rotation", "Number", 8, 1, eValueDouble},
    {"Time", "Time", 8, 0, eValueTime},
    {"Vector", "Vector", 24, 3, eValueVector3D},
    {"Color", "Vector", 24, 3, eValueColorRGB},
    {"Translation UV", "Vector", 24, 3, eValueVector3D},
    {"Scaling UV", "Vector", 24, 3, eValueVector3D},
    {"HSB", "Vector", 24, 3, eValueVector3D},
    {"Translation", "Vector", 24, 3, eValueVector3D},
    {"Scaling", "Vector", 24, 3, eValueVector3D},
    {"Rotation", "Vector", 24, 3, eValueVector3D},
    {"Lcl Translation", "Vector", 24, 3, eValueVector3D},
    {"Lcl Scaling", "Vector", 24, 3, eValueVector3D},
    {"Lcl Rotation", "Vector", 24, 3, eValueVector3D},
    {"Orientation", "Vector", 24, 3, eValueVector3D},
    {"Look at", "Vector", 24, 3, eValueVector3D},
    {"Vector4", "Vector4", 32, 4, eValueVector4D},
    {"ColorAndAlpha", "Vector4", 32, 4, eValueColorRGBA},
    {"Quaternion", "Vector4", 32, 4, eValueVector4D},
    {"Lcl Quaternion", "Vector4", 32, 4, eValueVector4D},
    {"Matrix", "Matrix", 128, 16, eValueUnknown},
    {"Matrix Translation", "Matrix", 128, 16, eValueUnknown},
    {"Matrix Scaling", "Matrix", 128, 16, eValueUnknown},
    {"Matrix Rotation", "Matrix", 128, 16, eValueUnknown},
    {"Matrix Transformation", "Matrix", 128, 16, eValueUnknown},
};

TEST(YDataTypeTest, RegistersTheFortySixNamedTypes)
{
    // The row count is checked when compiling and the registry's count when running. As each row
    // is also found by name, a type added to the library without a row here makes the test fail.
    static_assert(sizeof kNamedTypes / sizeof kNamedTypes[0] == 46, "46 named types");
    EXPECT_EQ(YDataType::GetCount(), 46);
    for (const NamedType& row : kNamedTypes) {
        SCOPED_TRACE(row.name);
        const YDataType* type = Type(row.name);
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->GetName(), row.name);
        ASSERT_NE(type->GetBase(), nullptr);
        EXPECT_STREQ(type->GetBase()->GetName(), row.base);
        EXPECT_EQ(type->GetBase()->GetBase(), type->GetBase()); // a root is its own base
        EXPECT_EQ(type->GetSize(), row.size);
        EXPECT_EQ(type->GetComponentCount(), row.components);
        EXPECT_EQ(YDataType::GetPropertyType(type), row.valueType);
    }
}

TEST(YDataTypeTest, FindsNamesWithoutRegardToCaseExceptTrigger)
{
    EXPECT_EQ(YDataType::Find("lcl translation"), Type("Lcl Translation"));
    EXPECT_EQ(YDataType::Find("MATRIX ROTATION"), Type("Matrix Rotation"));
    // "Trigger" is a second name for Action and is matched with exact case, unlike the registered
    // names.
    EXPECT_EQ(YDataType::Find("Trigger"), Type("Action"));
    EXPECT_EQ(YDataType::Find("trigger"), nullptr);
    EXPECT_EQ(YDataType::Find("TRIGGER"), nullptr);
    // Spaces count: two in a row make a different name.
    EXPECT_EQ(YDataType::Find("Lcl  Translation"), nullptr);
    EXPECT_EQ(YDataType::Find(""), nullptr);
    EXPECT_EQ(YDataType::Find(nullptr), nullptr);
}

TEST(YDataTypeTest, ListsTypesInNameOrder)
{
    const int count = YDataType::GetCount();
    for (int i = 0; i < count; ++i) {
        const YDataType* type = YDataType::GetAt(i);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(YDataType::Find(type->GetName()), type);
        if (i > 0) {
            // The order is strict, so no two listed names may differ only in case; otherwise Find
            // could return another type than the one at this position.
            EXPECT_LT(YString(YDataType::GetAt(i - 1)->GetName()).CompareNoCase(type->GetName()), 0);
        }
    }
    EXPECT_EQ(YDataType::GetAt(-1), nullptr);
    EXPECT_EQ(YDataType::GetAt(count), nullptr);
}

TEST(YDataTypeTest, NamesComponents)
{
    struct Row {
        const char* type;
        const char* names[5]; // indexes 0 to 4; null where none
    };
    // Null means that the type does not name components at all, while "?" means that there is no
    // name for this index. The UV types have three components but name only two, so index 2 gives
    // "?".
    const Row rows[] = {
        {"Number", {nullptr, nullptr, nullptr, nullptr, nullptr}},
        {"Intensity", {nullptr, nullptr, nullptr, nullptr, nullptr}},
        {"Time", {"?", "?", "?", "?", "?"}},
        {"Vector", {"x", "y", "z", "?", "?"}},
        {"Lcl Rotation", {"x", "y", "z", "?", "?"}},
        {"Color", {"r", "g", "b", "?", "?"}},
        {"Translation UV", {"U", "V", "?", "?", "?"}},
        {"Scaling UV", {"U", "V", "?", "?", "?"}},
        {"HSB", {"H", "S", "B", "?", "?"}},
        {"Vector4", {"x", "y", "z", "w", "?"}},
        {"Quaternion", {"x", "y", "z", "w", "?"}},
        {"ColorAndAlpha", {"r", "g", "b", "a", "?"}},
        {"Matrix", {nullptr, nullptr, nullptr, nullptr, nullptr}},
        {"Matrix Scaling", {nullptr, nullptr, nullptr, nullptr, nullptr}},
    };
    for (const Row& row : rows) {
        const YDataType* type = Type(row.type);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(std::string(row.type) + " " + std::to_string(i));
            if (row.names[i]) {
                EXPECT_STREQ(type->GetComponentName(i), row.names[i]);
            } else {
                EXPECT_EQ(type->GetComponentName(i), nullptr);
            }
        }
    }
    EXPECT_STREQ(Type("Vector")->GetComponentName(-1), "?");
}

TEST(YDataTypeTest, KnowsDiscreteTypesAndComparisonBases)
{
    for (const NamedType& row : kNamedTypes) {
        SCOPED_TRACE(row.name);
        // strcmp gives 0 on a match, hence the negations: the flag is true for exactly these six
        // names.
        const bool discrete = !std::strcmp(row.name, "Bool") || !std::strcmp(row.name, "Action") ||
                              !std::strcmp(row.name, "Integer") || !std::strcmp(row.name, "Enum") ||
                              !std::strcmp(row.name, "Camera Index") ||
                              !std::strcmp(row.name, "Visibility");
        EXPECT_EQ(Type(row.name)->IsDiscrete(), discrete);
        // Here strcmp is not negated, so every name but "Time" selects "Number". Vectors and
        // matrices thus have Number as their comparison base, not their own root.
        const char* comparison = std::strcmp(row.name, "Time") ? "Number" : "Time";
        EXPECT_EQ(Type(row.name)->GetComparisonBase(), Type(comparison));
    }
}

TEST(YDataTypeTest, GivesPropertyValueTypes)
{
    EXPECT_EQ(YDataType::GetPropertyType(nullptr), eValueUnknown);
    // Plain numbers are used on purpose of the check: kNamedTypes compares with the enumerators
    // and would not notice if the enumeration were renumbered, but these lines would.
    EXPECT_EQ(YDataType::GetPropertyType(Type("Intensity")), 4);
    EXPECT_EQ(YDataType::GetPropertyType(Type("Lcl Rotation")), 13);
    EXPECT_EQ(YDataType::GetPropertyType(Type("Quaternion")), 12);
    EXPECT_EQ(YDataType::GetPropertyType(Type("Color")), 14);
    EXPECT_EQ(YDataType::GetPropertyType(Type("Matrix Rotation")), 0);
    const YDataType plain("Plain Type");
    EXPECT_EQ(YDataType::GetPropertyType(&plain), eValueUnknown);
    // The name table is indexed by the enumerators, so its order has to follow the enumeration.
    EXPECT_STREQ(kPropertyValueTypeNames[eValueVectorElement], "VectorElement");
    EXPECT_STREQ(kPropertyValueTypeNames[eValueTime], "YTime");
}

// --- printing ---------------------------------------------------------------------------

TEST(YDataTypeTest, PrintsUnderACommaLocale)
{
    // Under this locale printf would write "3,14". The points in the expected texts show that
    // printing does not follow the locale.
    EXPECT_TRUE(moxtest::CommaLocaleActive()) << "the test main sets a \",\" locale";
    // Every expected text below has two decimals, so with another setting the rows would mean
    // nothing and the test stops here.
    ASSERT_EQ(YDataType::GetDecimals(), 2);
    struct Row {
        const char* type;
        // Sized for a matrix. Shorter rows are filled up with zeros, which the smaller types do
        // not read.
        double values[16];
        const char* text;
    };
    const Row rows[] = {
        {"Number", {3.14159}, "3.14"},
        {"Intensity", {-0.5}, "-0.50"},
        {"Bool", {1}, "1.00"},
        {"Number", {0.125}, "0.12"},   // exact tie: to even, as printf
        {"Number", {2.675}, "2.67"},   // stored just below 2.675
        {"Number", {-0.001}, "-0.00"},
        {"Number", {1e20}, "100000000000000000000.00"},
        {"Number", {std::numeric_limits<double>::infinity()}, "inf"},
        {"Vector", {1, 2, 3}, "{1.00,2.00,3.00}"},
        {"Color", {0.25, 0.5, 1}, "{0.25,0.50,1.00}"},
        {"Vector4", {1, -2, 3.333, 4}, "{1.00,-2.00,3.33,4.00}"},
        {"Quaternion", {0, 0, 0, 1}, "{0.00,0.00,0.00,1.00}"},
        {"Matrix",
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10.5, 20.25, -30, 1},
         "{1.00,0.00,0.00,0.00,0.00,1.00,0.00,0.00,0.00,0.00,1.00,0.00,10.50,20.25,-30.00,1.00}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Print(Type(row.type), row.values), row.text);
    }
}

TEST(YDataTypeTest, CutsPrintedTextToTheBuffer)
{
    const double v[3] = {1, 2, 3};
    const YDataType* vector = Type("Vector");
    // The whole text has 16 characters, so 17 bytes hold it with its terminator, and 16 already
    // lose the closing brace. A cut text still returns true, so the result does not tell the
    // caller that something is missing.
    EXPECT_EQ(Print(vector, v, 17), "{1.00,2.00,3.00}");
    EXPECT_EQ(Print(vector, v, 16), "{1.00,2.00,3.00");
    EXPECT_EQ(Print(vector, v, 5), "{1.0");
    EXPECT_EQ(Print(vector, v, 1), "");
    const double n = 123.456;
    // The text is cut, not rounded to fit: "123.46" loses everything after its third character.
    EXPECT_EQ(Print(Type("Number"), &n, 4), "123");

    // Nothing beyond the given length is touched, and without room for the
    // terminator nothing is written at all.
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // Length 4 leaves room for three characters, with the terminator at index 3. Index 4 must
    // still hold the fill.
    EXPECT_TRUE(vector->ToString(buffer, 4, v));
    EXPECT_STREQ(buffer, "{1.");
    EXPECT_EQ(buffer[4], '#');
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_FALSE(vector->ToString(buffer, 0, v));
    EXPECT_FALSE(Type("Number")->ToString(buffer, -1, &n));
    EXPECT_FALSE(Type("Time")->ToString(buffer, 0, &n));
    EXPECT_EQ(buffer[0], '#');
    EXPECT_FALSE(vector->ToString(nullptr, 8, v));
    EXPECT_FALSE(vector->ToString(buffer, 8, nullptr));
}

// Times in 30 frames per second, printed as time codes unless a test says
// otherwise.
class YDataTypeTimeTest : public moxtest::TimeGlobalsTest {
protected:
    void SetUp() override
    {
        TimeGlobalsTest::SetUp();
        // Time codes and frame numbers depend on this rate: at 30 frames per second, frame 4 means
        // 4/30 of a second. Tests that need frame counts change the protocol themselves after
        // this.
        YTime::SetGlobalTimeMode(YTime::eFrames30);
        YTime::SetGlobalTimeProtocol(YTime::eTimeCode);
    }

    const YDataType* mTime = Type("Time");
    // 1 hour, 2 minutes, 3 seconds and 4 frames.
    int64_t OneTwoThreeFour() const
    {
        YTime time;
        time.SetTime(1, 2, 3, 4, 0);
        // The Time type reads and writes a bare 64-bit tick count through its untyped pointer, so
        // the tests pass ticks and not a YTime.
        return time.Get();
    }
};

TEST_F(YDataTypeTimeTest, PrintsTimesInTheDefaultModeAndProtocol)
{
    const int64_t ticks = OneTwoThreeFour();
    EXPECT_EQ(Print(mTime, &ticks), "001:02:03.04");
    YTime::SetGlobalTimeProtocol(YTime::eFrameCount);
    EXPECT_EQ(Print(mTime, &ticks), "111694"); // (3723 s x 30) + 4
    const int64_t half = YTime::GetFramePeriod() / 2;
    // Half a frame lies in frame 0, and the star marks a time that is not on a whole frame. The
    // time above is exactly on one and prints without it.
    EXPECT_EQ(Print(mTime, &half), "0*");
}

TEST_F(YDataTypeTimeTest, CutsPrintedTimesToTheBuffer)
{
    const int64_t ticks = OneTwoThreeFour();
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    // Six bytes hold five characters of "001:02:03.04" and the terminator at index 5, so the fill
    // must be intact from index 6 on.
    EXPECT_TRUE(mTime->ToString(buffer, 6, &ticks));
    EXPECT_STREQ(buffer, "001:0");
    for (size_t i = 6; i < sizeof buffer; ++i)
        EXPECT_EQ(buffer[i], '#') << i;
}

// --- parsing --------------------------------------------------------------------------

TEST(YDataTypeTest, ParsesNumbersAsTheCRunTimeWithoutLocale)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* text;
        double value;
    };
    // The reading itself is the kernel's (tests/kernel/YNumberTextTest.cpp):
    // a few rows show that every text is taken, with or without a number.
    const Row rows[] = {
        {"3.5", 3.5}, {" \t-2.5e1xyz", -25.0}, {"1,5", 1.0},  {"abc", 0.0},
        {"", 0.0},    {"0x10", 16.0},          {"1e999", inf}, {"12abc", 12.0},
    };
    const YDataType* number = Type("Number");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Starting from 99 shows that a text without a number stores 0 and does not just leave the
        // old value.
        double value = 99.0;
        // The result is true even for "abc" and the empty text, so a caller cannot tell them from
        // a real "0".
        EXPECT_TRUE(number->FromString(row.text, &value));
        EXPECT_EQ(value, row.value);
    }
    double value = 99.0;
    EXPECT_TRUE(number->FromString("nan", &value));
    // NaN is unequal to itself, so it cannot be a row of the table, which compares with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(value));
    EXPECT_FALSE(number->FromString(nullptr, &value));
}

TEST(YDataTypeTest, ParsesBracedNumbers)
{
    struct Row {
        const char* type;
        const char* text;
        bool ok;
        double values[4]; // start values are 9
    };
    // Numbers are stored as they are read, so a failed parse leaves the value partly changed:
    // "{1,2}" stores 1 and 2, then misses the second comma. Spaces may stand before a number but
    // not after it, the opening brace must come first, and text after the closing brace is
    // ignored. A caller that needs the old value on failure has to keep a copy.
    const Row rows[] = {
        {"Vector", "{1,2,3}", true, {1, 2, 3, 9}},
        {"Vector", "{1, 2, 3}", true, {1, 2, 3, 9}},
        {"Vector", "{ -1.5,2e1,3}tail", true, {-1.5, 20, 3, 9}},
        {"Vector", "{1 ,2,3}", false, {1, 9, 9, 9}},
        {"Vector", "{1,2 ,3}", false, {1, 2, 9, 9}},
        {"Vector", "{1,2}", false, {1, 2, 9, 9}},
        {"Vector", "{1,2,3", false, {1, 2, 3, 9}},
        {"Vector", "{1,2,3,4}", false, {1, 2, 3, 9}},
        {"Vector", "{1,,3}", false, {1, 9, 9, 9}},
        {"Vector", " {1,2,3}", false, {9, 9, 9, 9}},
        {"Vector", "1,2,3", false, {9, 9, 9, 9}},
        {"Vector", "", false, {9, 9, 9, 9}},
        {"Vector", "{1,5;2,5;3,5}", false, {1, 5, 9, 9}}, // "," is no decimal point
        {"Vector4", "{1,2,3,4}", true, {1, 2, 3, 4}},
        {"Vector4", "{1,2,3}", false, {1, 2, 3, 9}},
        {"Color", "{0.25,0.5,1}", true, {0.25, 0.5, 1, 9}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + row.text);
        // The fourth element also guards the three-component types: it must still be 9 after
        // reading a vector.
        double values[4] = {9, 9, 9, 9};
        EXPECT_EQ(Type(row.type)->FromString(row.text, values), row.ok);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(values[i], row.values[i]) << i;
    }
    double values[3] = {};
    EXPECT_FALSE(Type("Vector")->FromString(nullptr, values));
}

TEST(YDataTypeTest, ReadsPrintedMatricesBack)
{
    const double m[16] = {1.25, -2.5, 0.333, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13.375, 14, -15.75, 16};
    const YDataType* matrix = Type("Matrix Transformation");
    const std::string text = Print(matrix, m);
    double back[16];
    std::memset(back, 0, sizeof back);
    ASSERT_TRUE(matrix->FromString(text.c_str(), back));
    // Two decimals move a value by up to 0.005: 0.333 returns as 0.33, and the tie 13.375 prints
    // as 13.38. The tolerance is slightly wider because 13.38 itself is not an exact double.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(back[i], m[i], 0.0051) << i;
    // Only the first printing loses digits. The values read back already have two decimals, so
    // they print the same again.
    EXPECT_EQ(Print(matrix, back), text);
}

TEST_F(YDataTypeTimeTest, ParsesTimesAndRefusesOtherTexts)
{
    int64_t ticks = 0;
    EXPECT_TRUE(mTime->FromString("001:02:03.04", &ticks));
    EXPECT_EQ(ticks, OneTwoThreeFour());
    // Parsing follows the global protocol just as printing does: the same time is now written as a
    // frame number.
    YTime::SetGlobalTimeProtocol(YTime::eFrameCount);
    // Cleared so that the second parse cannot pass on the ticks left by the first.
    ticks = 0;
    EXPECT_TRUE(mTime->FromString("111694", &ticks));
    EXPECT_EQ(ticks, OneTwoThreeFour());

    // A text that is no time leaves the value as it was and says so.
    ticks = 77;
    // An empty text is refused here, whereas Number takes it as 0.
    EXPECT_FALSE(mTime->FromString("", &ticks));
    EXPECT_FALSE(mTime->FromString("x12", &ticks));
    // This number is larger than a 64-bit signed tick count can hold.
    EXPECT_FALSE(mTime->FromString("12345678901234567890", &ticks));
    EXPECT_FALSE(mTime->FromString(nullptr, &ticks));
    EXPECT_EQ(ticks, 77);
}

// --- values ------------------------------------------------------------------------------

TEST(YDataTypeTest, ResetsValuesToZero)
{
    // One more than the 16 components of a matrix, so that a write past the end of even the
    // largest type shows up.
    double values[17];
    for (const char* name : {"Number", "Lcl Scaling", "ColorAndAlpha", "Matrix"}) {
        SCOPED_TRACE(name);
        const YDataType* type = Type(name);
        for (double& v : values)
            v = 5.0;
        EXPECT_TRUE(type->Reset(values));
        // Only the type's own components become 0. For Number that is index 0, and indexes 1 to 16
        // keep their 5.
        for (int i = 0; i < 17; ++i)
            EXPECT_EQ(values[i], i < type->GetComponentCount() ? 0.0 : 5.0) << i;
        EXPECT_FALSE(type->Reset(nullptr));
    }
    // Time is checked apart because it holds an integer and reports 0 components, which the loop
    // above would take as nothing to reset. The second element is the guard.
    int64_t ticks[2] = {42, 42};
    EXPECT_TRUE(Type("Time")->Reset(ticks));
    EXPECT_EQ(ticks[0], 0);
    EXPECT_EQ(ticks[1], 42);
}

TEST(YDataTypeTest, ComparesValues)
{
    const double a[4] = {1.0, 2.0, 3.0, 4.0};
    const double b[4] = {1.05, 1.95, 3.0, 40.0};
    // The first two components differ by about 0.05 and the third not at all, so 0.1 accepts them
    // and 0.01 does not. The fourth, 4 against 40, is outside a Vector.
    EXPECT_TRUE(Type("Vector")->IsEqual(a, b, 0.1));
    EXPECT_FALSE(Type("Vector")->IsEqual(a, b, 0.01));
    EXPECT_FALSE(Type("Vector4")->IsEqual(a, b, 0.1)); // fourth component differs
    EXPECT_TRUE(Type("Number")->IsEqual(a, b, 0.1));
    const double nan = std::nan("");
    // NaN is not equal even to itself, whatever the tolerance.
    EXPECT_FALSE(Type("Number")->IsEqual(&nan, &nan, 1.0));

    // Times compare exactly, whatever the tolerance.
    const int64_t t1 = 1000, t2 = 1001;
    // One tick apart is already different; a tolerance of 1e9 does not help.
    EXPECT_FALSE(Type("Time")->IsEqual(&t1, &t2, 1e9));
    EXPECT_TRUE(Type("Time")->IsEqual(&t1, &t1, 0.0));
}

TEST(YDataTypeTest, PlainTypeHasNoBehaviour)
{
    // A type made without a base is its own base and has size 0. Its operations return false and
    // leave the value and the buffer as they were, yet it still has a comparison base, Number.
    const YDataType plain("Plain Type");
    double value = 1.0;
    char buffer[8] = "x";
    EXPECT_EQ(plain.GetBase(), &plain);
    EXPECT_EQ(plain.GetSize(), 0);
    EXPECT_EQ(plain.GetComponentCount(), 0);
    EXPECT_FALSE(plain.Reset(&value));
    EXPECT_FALSE(plain.FromString("1", &value));
    EXPECT_FALSE(plain.ToString(buffer, sizeof buffer, &value));
    EXPECT_EQ(plain.GetComponentName(0), nullptr);
    EXPECT_EQ(plain.GetComparisonBase(), Type("Number"));
    EXPECT_EQ(value, 1.0);
    EXPECT_STREQ(buffer, "x");
}

// --- registration -------------------------------------------------------------------------

TEST(YDataTypeTest, TypesOfTheProgramRegisterAndLeave)
{
    const int count = YDataType::GetCount();
    {
        // The constructor enters the type in the registry and the destructor takes it out, so the
        // inner block sets how long it can be found. A pointer from Find must not be used after
        // that.
        const YDataTypeVector custom("Wind Direction", YDataType::Find("Vector"));
        EXPECT_EQ(YDataType::GetCount(), count + 1);
        EXPECT_EQ(YDataType::Find("wind direction"), &custom);
        EXPECT_EQ(custom.GetBase(), Type("Vector"));
        // The name is not one of the library's, so the value type comes from the base, Vector.
        EXPECT_EQ(YDataType::GetPropertyType(&custom), eValueVector3D);
    }
    EXPECT_EQ(YDataType::GetCount(), count);
    EXPECT_EQ(YDataType::Find("Wind Direction"), nullptr);
}

TEST(YDataTypeTest, ASecondTypeOfOneNameTakesOnlyItsOwnEntryAway)
{
    const YDataType* color = Type("Color");
    const int count = YDataType::GetCount();
    {
        const YDataTypeVector second("COLOR", YDataType::Find("Vector"));
        // Both types are listed although their names differ only in case, but Find keeps giving
        // the first.
        EXPECT_EQ(YDataType::GetCount(), count + 1);
        EXPECT_EQ(YDataType::Find("Color"), color); // the first one stays found
    }
    EXPECT_EQ(YDataType::GetCount(), count);
    // The destructor has to remove the entry of this very object. Removing by name could take the
    // library's Color away instead.
    EXPECT_EQ(YDataType::Find("Color"), color);
    // The removal must also close the gap in the list, so that every index below the count still
    // gives a type.
    for (int i = 0; i < YDataType::GetCount(); ++i)
        EXPECT_NE(YDataType::GetAt(i), nullptr);
}

} // namespace
