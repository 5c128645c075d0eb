/*
 * Checks properties from their definition up: names and renaming, flags, limits, value types with
 * their conversions and texts, copying, enumeration labels and references. Where events matter,
 * the Member helper binds a property to a TestObject and lists it there, and the object's log then
 * records what the property raises. A rename entry holds the event number, the name asked for and
 * the name held at that moment; entries with a leading v come from value changes. The log is not
 * cleared within a test, so expected sizes are running totals.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "object/PlugTestSupport.h"
#include "object/YDataType.h"
#include "object/YPlugFilter.h"
#include "object/YProperty.h"
#include "object/YPropertyTestSupport.h"
#include "object/YTypedProperty.h"

using moxtest::AsObject;
using moxtest::TestObject;

namespace {

// A property named and listed as a member of the object.
template <class P>
P& Member(TestObject& object, P& property, const char* name)
{
    // Bind borrows the name text, so the text has to outlive the property; callers pass literals
    // or strings declared before it. Neither this call nor the listing leaves an entry in the
    // object's log, so a test starts with an empty one.
    property.Bind(name, &object);
    object.List(property);
    return property;
}

TEST(YPropertyTest, NewDefinitionStartsEmpty)
{
    YPropertyDef def;
    EXPECT_STREQ(def.GetName(), "");
    EXPECT_EQ(def.GetLabel(), nullptr);
    EXPECT_EQ(def.minimum, 0.0);
    // The starting limits are 0 and 100 rather than an open range. The limits test relies on this
    // when its first SetLimits(0, 100) is expected to change nothing.
    EXPECT_EQ(def.maximum, 100.0);
    EXPECT_EQ(def.valueType, 0);
    EXPECT_EQ(def.index, -1);
    EXPECT_EQ(def.flags, 0u);
    EXPECT_EQ(def.dataType, nullptr);
    EXPECT_FALSE(def.getter);
    EXPECT_FALSE(def.setter);

    YProperty property;
    EXPECT_EQ(property.GetFlags(), 0u);
    EXPECT_STREQ(property.GetClassName(), "YProperty");
    EXPECT_TRUE(property.IsA(YPlug::StaticClassId()));
    EXPECT_EQ(YClassId::FindByName("YProperty"), YProperty::StaticClassId());
}

TEST(YPropertyTest, DefinitionOwnsItsNameWithoutQuotesAndItsLabel)
{
    YPropertyDef def;
    def.SetBorrowedName("static");
    EXPECT_FALSE(def.flags & YPropertyDef::kOwnsName);

    // Quotes are dropped wherever they stand, not only around the whole text: "Lcl" Tr"ans" with
    // its four quotes becomes Lcl Trans.
    std::string text = "\"Lcl\" Tr\"ans\"";
    ASSERT_TRUE(def.SetName(text.c_str()));
    text.assign(text.size(), 'x'); // the definition keeps its own copy
    EXPECT_STREQ(def.GetName(), "Lcl Trans");
    EXPECT_TRUE(def.flags & YPropertyDef::kOwnsName);

    // Long enough to show that the name is stored whole and not cut to some fixed length.
    const std::string longName(5000, 'n');
    ASSERT_TRUE(def.SetName(longName.c_str()));
    EXPECT_EQ(def.GetName(), longName);

    ASSERT_TRUE(def.SetLabel("Field of view"));
    EXPECT_STREQ(def.GetLabel(), "Field of view");
    // An empty label means no label, so GetLabel goes back to null and does not return an empty
    // text.
    ASSERT_TRUE(def.SetLabel(""));
    EXPECT_EQ(def.GetLabel(), nullptr);

    // A null name reads as an empty text, and the ownership flag goes with the copy that was held
    // before.
    def.SetBorrowedName(nullptr);
    EXPECT_STREQ(def.GetName(), "");
    EXPECT_FALSE(def.flags & YPropertyDef::kOwnsName);

    // Borrowing its own copy keeps it.
    ASSERT_TRUE(def.SetName("Own"));
    // The pointer passed in is the definition's own storage. Freeing the old copy and then keeping
    // the pointer would leave a dangling name, so the copy and its flag have to stay.
    def.SetBorrowedName(def.GetName());
    EXPECT_STREQ(def.GetName(), "Own");
    EXPECT_TRUE(def.flags & YPropertyDef::kOwnsName);
}

TEST(YPropertyTest, RenameCarriesQuotesInEventsAndStoresWithout)
{
    TestObject object;
    YPropertyDouble property;
    Member(object, property, "Old");
    ASSERT_TRUE(property.SetName("A \"b\"", false));
    EXPECT_STREQ(property.GetName(), "A b");
    // Both events carry the requested text with its quotes. The last part shows the name changing
    // between them, from Old to the stored A b.
    EXPECT_EQ(object.log, (std::vector<std::string>{"27:A \"b\":Old", "28:A \"b\":A b"}));
}

TEST(YPropertyTest, RefusedRenameChangesNothing)
{
    TestObject object;
    YPropertyDouble property;
    Member(object, property, "Old");
    object.refuse.insert(kEventBeforeRename);
    EXPECT_FALSE(property.SetName("New", false));
    EXPECT_STREQ(property.GetName(), "Old");
    // The refusal ends the rename at the first event: there is no 28 entry, as nothing was
    // renamed.
    EXPECT_EQ(object.log, (std::vector<std::string>{"27:New:Old"}));
}

TEST(YPropertyTest, RenameWithMakeUniqueAvoidsOtherPropertiesCaseSensitively)
{
    TestObject object;
    YPropertyDouble size, other;
    Member(object, size, "Size");
    Member(object, other, "Other");
    ASSERT_TRUE(other.SetName("Size", true));
    // Size belongs to the other property, so a number is added, starting from 1.
    EXPECT_STREQ(other.GetName(), "Size 1");
    // Names that differ only in case are different names, so size is free and taken as it is.
    ASSERT_TRUE(other.SetName("size", true));
    EXPECT_STREQ(other.GetName(), "size");
    // A property keeps its own name.
    ASSERT_TRUE(size.SetName("Size", true));
    EXPECT_STREQ(size.GetName(), "Size");
}

TEST(YPropertyTest, MakeUniqueNameNumbersFreeNames)
{
    TestObject object;
    // Names chosen to force each kind of step. Size and Size 1 are taken, so Size goes on to Size
    // 2. Bone07 counts up to 8, which is taken, and ends as Bone9 without its leading zero.
    // Name999 grows by a digit to Name1000. A blank name becomes a bare number, 2 here since 1 is
    // taken.
    const char* taken[] = {"Size", "Size 1", "Bone07", "Bone8", "1", "Name999", "N99999999999999999999"};
    // Held by pointer, so that the vector can grow without moving properties the object already
    // lists.
    std::vector<std::unique_ptr<YPropertyInt>> members;
    for (const char* name : taken) {
        members.push_back(std::make_unique<YPropertyInt>());
        Member(object, *members.back(), name);
    }
    YPropertyInt probe;
    Member(object, probe, "probe");
    // Numbering must not shorten a long name: the whole text is kept and " 1" follows it.
    const std::string longName(3000, 'L');
    YPropertyInt longMember;
    Member(object, longMember, longName.c_str());

    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"Size", "Size 2"},
        {"  Size  ", "Size 2"},
        {"size", "size"},
        {"Bone07", "Bone9"},
        {"Bone7", "Bone7"},
        {"   ", "2"},
        {"", "2"},
        {"Name999", "Name1000"},
        {"N99999999999999999999", "N100000000000000000000"},
        {"\tSize", "\tSize"},
        {longName, longName + " 1"},
    };
    // The name is changed in the string only and the probe is never renamed, so no result takes a
    // name from a later case: both spellings of Size get Size 2. The long run of nines is beyond a
    // 64-bit integer, yet carries correctly into one more digit. Spaces at the ends are trimmed,
    // but a leading tab stays and makes a different, free name.
    for (const auto& c : cases) {
        YString name(c.in.c_str());
        probe.MakeUniqueName(name);
        EXPECT_STREQ(name.Buffer(), c.out.c_str()) << "from '" << c.in << "'";
    }
}

TEST(YPropertyTest, MakeUniqueNameOnlyTrimsWithoutObjectOwner)
{
    // A plain plug is an owner but not an object, so there are no listed properties to compare
    // with. Size stays as it is even though the first property has that name.
    YPlug plainOwner;
    YPropertyInt first, second;
    first.Bind("Size", &plainOwner);
    second.Bind("x", &plainOwner);
    YString name(" Size ");
    second.MakeUniqueName(name);
    EXPECT_STREQ(name.Buffer(), "Size");
    EXPECT_EQ(second.GetOwnerObject(), nullptr);
}

TEST(YPropertyTest, ListenerMayRenameOrReleaseThePropertyDuringRenameEvents)
{
    // Renamed again from inside its own after-rename event.
    TestObject object;
    YPropertyInt property;
    Member(object, property, "A");
    object.onEvent = [&](int event, YPlug*, const void*, const void*) {
        // Reacts only while the name is B. The inner rename raises its own after event with the
        // name C, and without this test the handler would call itself again and again.
        if (event == kEventAfterRename && std::strcmp(property.GetName(), "B") == 0) {
            ASSERT_TRUE(property.SetName("C", false));
        }
    };
    ASSERT_TRUE(property.SetName("B", false));
    EXPECT_STREQ(property.GetName(), "C");
    // The inner pair of events comes after the outer pair, and the outer SetName still reports
    // success although the property ends up as C.
    EXPECT_EQ(object.log, (std::vector<std::string>{"27:B:A", "28:B:B", "27:C:B", "28:C:C"}));

    // Without owner the events go to listeners: the first removes itself
    // and releases the property; the second still hears both events with
    // texts that stay readable.
    moxtest::EventLog log;
    moxtest::EventPlug quitter("quitter", &log), keeper("keeper", &log);
    // Made with new because a listener releases it. The quitter is added first, so it has already
    // left and released the property by the time the keeper hears the first event.
    auto* loose = new YPropertyInt;
    loose->AddListener(&quitter);
    loose->AddListener(&keeper);
    std::vector<std::string> heard;
    quitter.onEvent = [&](int, YPlug* plug) {
        plug->RemoveListener(&quitter);
        plug->Release();
    };
    keeper.onEvent = [&](int event, YPlug*) { heard.push_back(std::to_string(event)); };
    // The release asked for during the first event must not free the property while SetName is
    // still using it. Once this call returns the property is gone, so loose is not touched again.
    EXPECT_TRUE(loose->SetName("\"Q\"", false));
    // The release waited for the rename: the destroy event comes last.
    EXPECT_EQ(heard, (std::vector<std::string>{"27", "28", "23"}));
    EXPECT_EQ(log.size(), 4u); // quitter once, keeper three times
}

TEST(YPropertyTest, FlagsAndDefinitionFlags)
{
    YPropertyInt property;
    EXPECT_TRUE(property.IsEnabled());
    property.SetEnabled(false);
    // Enabled is stored the other way round, as a set kDisabled bit, so a property with no flags
    // is enabled.
    EXPECT_EQ(property.GetFlags(), YProperty::kDisabled);
    property.SetReadOnly(true);
    EXPECT_TRUE(property.IsReadOnly());
    property.ModifyFlag(YProperty::kAnimated, true);
    EXPECT_TRUE(property.IsAnimated());
    // Only kAnimated of the two is set, so HasFlag is true as soon as one of the bits asked for is
    // there. Do not use it to test that several are set together.
    EXPECT_TRUE(property.HasFlag(YProperty::kAnimated | YProperty::kNotSaved));
    property.SetEnabled(true);
    property.SetReadOnly(false);
    EXPECT_EQ(property.GetFlags(), YProperty::kAnimated);
    // The plug's own flags are apart.
    EXPECT_EQ(property.YPlug::GetFlags(), YPlug::kAcceptsSources | YPlug::kAcceptsDestinations);

    YPropertyDef& def = property.GetDefinition();
    def.ModifyFlag(YPropertyDef::kAnimatable | YPropertyDef::kUserDefined, true);
    EXPECT_TRUE(property.IsAnimatable());
    EXPECT_TRUE(property.IsUserDefined());
    EXPECT_FALSE(property.IsObjectList());
    EXPECT_FALSE(property.TestDefinitionFlag(YPropertyDef::kSeparateObject | YPropertyDef::kNamedReference));
    def.ModifyFlag(YPropertyDef::kUserDefined, false);
    EXPECT_FALSE(property.IsUserDefined());
}

TEST(YPropertyTest, ValueTypeNamesBothWays)
{
    const struct {
        int id;
        const char* name;
    } table[] = {{0, "unknown"}, {1, "int"},      {6, "enum"},       {7, "YTime"},     {11, "stringlist"},
                 {13, "Vector3D"}, {16, "Action"}, {17, "Reference"}, {18, "VectorElement"}};
    for (const auto& row : table) {
        EXPECT_STREQ(YProperty::GetPropertyTypeName(row.id), row.name);
        EXPECT_EQ(GetPropertyTypeFromName(row.name), row.id);
    }
    // The lookup wants the exact name: neither another case nor the first part of Vector3D is
    // accepted. A failed lookup gives 0, the same id as "unknown".
    EXPECT_EQ(GetPropertyTypeFromName("vector3d"), 0);
    EXPECT_EQ(GetPropertyTypeFromName("Vector"), 0);
    EXPECT_EQ(GetPropertyTypeFromName(nullptr), 0);
    // One past VectorElement at 18, and one below 0: an id outside the table has no name, which is
    // null and not "unknown".
    EXPECT_EQ(YProperty::GetPropertyTypeName(19), nullptr);
    EXPECT_EQ(YProperty::GetPropertyTypeName(-1), nullptr);
    YPropertyVector3D vector;
    EXPECT_STREQ(vector.GetPropertyTypeName(), "Vector3D");
}

TEST(YPropertyTest, DataTypeDefaultsByValueType)
{
    const struct {
        int type;
        const char* dataType;
    } table[] = {{eValueDouble, "Number"},   {eValueTime, "Time"},   {eValueVector3D, "Vector"},
                 {eValueVector4D, "Vector4"}, {eValueColorRGB, "Color"}, {eValueColorRGBA, "ColorAndAlpha"}};
    YProperty property;
    for (const auto& row : table) {
        // Setting the value type also picks the data type. The same property goes through all
        // rows, so each one must replace what the row before it left.
        property.SetPropertyType(row.type);
        ASSERT_NE(property.GetDataType(), nullptr) << row.dataType;
        EXPECT_STREQ(property.GetDataType()->GetName(), row.dataType);
    }
    // An int has no default data type, so ColorAndAlpha from the last row has to be cleared and
    // not kept.
    property.SetPropertyType(eValueInt);
    EXPECT_EQ(property.GetDataType(), nullptr);
    const YDataType* intensity = YDataType::Find("Intensity");
    ASSERT_NE(intensity, nullptr);
    property.SetDataType(intensity);
    EXPECT_EQ(property.GetDataType(), intensity);
}

TEST(YPropertyTest, LimitsRaiseOneEventPerChange)
{
    TestObject object;
    YPropertyDouble property;
    Member(object, property, "p");
    EXPECT_TRUE(property.SetLimits(0.0, 100.0));
    EXPECT_TRUE(object.log.empty());
    // Only the minimum differs, and SetLimits raises one event for the whole call.
    EXPECT_TRUE(property.SetLimits(-1.0, 100.0));
    EXPECT_EQ(object.log, (std::vector<std::string>{"31"}));
    EXPECT_TRUE(property.SetLimits(-1.0, 5.0));
    EXPECT_EQ(object.log.size(), 2u);
    EXPECT_EQ(property.GetMinLimit(), -1.0);
    EXPECT_EQ(property.GetMaxLimit(), 5.0);

    // Each limit is set to the value it already has: the calls succeed and the log stays at two
    // entries.
    EXPECT_TRUE(property.SetMinLimit(-1.0));
    EXPECT_TRUE(property.SetMaxLimit(5.0));
    EXPECT_EQ(object.log.size(), 2u);
    EXPECT_TRUE(property.SetMinLimit(2.0));
    EXPECT_TRUE(property.SetMaxLimit(3.0));
    // Two more entries on top of the earlier two, one for each single limit that changed.
    EXPECT_EQ(object.log.size(), 4u);

    // An unordered pair counts as equal: SetLimits leaves both limits, a
    // single limit is stored without event.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(property.SetLimits(nan, 3.0));
    EXPECT_EQ(property.GetMinLimit(), 2.0);
    EXPECT_TRUE(property.SetMinLimit(nan));
    EXPECT_TRUE(std::isnan(property.GetMinLimit()));
    EXPECT_EQ(object.log.size(), 4u);
}

TEST(YPropertyTest, IntegerAndDoubleConversionsByValueType)
{
    YPropertyInt integer;
    YPropertyBool boolean;
    YPropertyFloat single;
    YPropertyDouble real;
    YPropertyInt enumeration;
    // Enumerations and actions have no class of their own in this test: an int and a bool property
    // are switched to those value types and keep their storage.
    enumeration.SetPropertyType(eValueEnum);
    YPropertyBool action;
    action.SetPropertyType(eValueAction);

    // Fractions are cut towards zero and not rounded: 2.9 becomes 2 and -2.9 becomes -2.
    EXPECT_TRUE(integer.SetDouble(2.9));
    EXPECT_EQ(integer.Get(), 2);
    EXPECT_TRUE(integer.SetDouble(-2.9));
    EXPECT_EQ(integer.GetInt(), -2);
    // A plain cast of a double that does not fit an int is undefined in C++. Values out of range
    // stop at INT_MAX or INT_MIN instead, and NaN becomes 0.
    EXPECT_TRUE(integer.SetDouble(1e20));
    EXPECT_EQ(integer.GetInt(), INT_MAX);
    EXPECT_TRUE(integer.SetDouble(-1e20));
    EXPECT_EQ(integer.GetInt(), INT_MIN);
    EXPECT_TRUE(integer.SetDouble(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(integer.GetInt(), 0);

    EXPECT_TRUE(boolean.SetDouble(2.9));
    EXPECT_TRUE(boolean.Get());
    EXPECT_EQ(boolean.GetInt(), 1);
    EXPECT_TRUE(boolean.SetDouble(0.5)); // truncated to 0 first
    EXPECT_FALSE(boolean.Get());
    // The action stores a bool, so 7 is kept as true and reads back as 1.0.
    EXPECT_TRUE(action.SetInt(7));
    EXPECT_EQ(action.GetDouble(), 1.0);

    EXPECT_TRUE(enumeration.SetInt(4));
    EXPECT_EQ(enumeration.GetDouble(), 4.0);

    EXPECT_TRUE(single.SetDouble(0.1));
    EXPECT_EQ(single.Get(), 0.1f);
    // The value was rounded to float when stored, and reading it as double does not bring back the
    // lost digits: the result equals 0.1f widened, not 0.1.
    EXPECT_EQ(single.GetDouble(), static_cast<double>(0.1f));
    EXPECT_EQ(single.GetInt(), 0);
    // Integer access does not reach floating-point properties: SetInt is refused and GetInt gives
    // 0 whatever is stored. The double below shows that the refused call also leaves the value
    // alone.
    EXPECT_FALSE(single.SetInt(3));

    EXPECT_TRUE(real.SetDouble(2.9));
    EXPECT_EQ(real.GetDouble(), 2.9);
    EXPECT_FALSE(real.SetInt(3));
    EXPECT_EQ(real.GetDouble(), 2.9);

    YPropertyString text;
    YPropertyVector3D vector;
    // Texts and vectors have no single number, so setting one fails and reading one gives 0.
    EXPECT_FALSE(text.SetDouble(1.0));
    EXPECT_FALSE(vector.SetInt(1));
    EXPECT_EQ(vector.GetDouble(), 0.0);
    EXPECT_EQ(vector.GetInt(), 0);
}

TEST(YPropertyTest, TextOfEveryValueType)
{
    TestObject object("ns:Cube");
    YPropertyInt integer;
    integer.Set(-42);
    YPropertyBool boolean;
    boolean.Set(true);
    YPropertyBool action;
    action.SetPropertyType(eValueAction);
    YPropertyFloat single;
    single.Set(1.5f);
    YPropertyDouble real;
    real.Set(-0.25);
    YPropertyCharPtr chars;
    chars.Set("abc");
    YPropertyCharPtr noChars;
    YPropertyInt enumeration;
    enumeration.SetPropertyType(eValueEnum);
    // The first call makes the list and the second returns the same one, so A is label 0 and B
    // label 1, and the value 1 is shown as B.
    enumeration.GetEnumList(true)->Add("A");
    enumeration.GetEnumList(true)->Add("B");
    enumeration.Set(1);
    YPropertyInt badEnumeration;
    badEnumeration.SetPropertyType(eValueEnum);
    // No list was made for this one, so the value 3 has no label and its text is checked below as
    // not valid.
    badEnumeration.Set(3);
    YPropertyString string;
    string.Set(YString("text"));
    YPropertyObject held;
    held.Set(&object);
    YPropertyObject empty;
    YPropertyVector3D vector;
    // The fourth component is 7 so that it would be noticed: a Vector3D text shows three
    // components only.
    vector.Set(YVector4(1.0, 2.0, 3.0, 7.0));
    YPropertyColorRGB rgb;
    // Alpha is given as 0 but the text shows 1.000000, as an RGB property has no alpha of its own.
    // The RGBA one below keeps its 0.75.
    rgb.Set(YMoxColor(0.5, 0.25, 0.0, 0.0));
    YPropertyColorRGBA rgba;
    rgba.Set(YMoxColor(0.5, 0.25, 0.0, 0.75));
    // Base properties with nothing but a value type. A Vector4D still gives a text of zeros, while
    // the others fall back to "?".
    YProperty vector4, event, unknown, stringList;
    vector4.SetPropertyType(eValueVector4D);
    event.SetPropertyType(eValueEvent);
    stringList.SetPropertyType(eValueStringList);
    YPropertyReference reference;

    const struct {
        YProperty* property;
        const char* text;
    } table[] = {
        {&integer, "-42"},
        {&boolean, "True"},
        {&action, "False"},
        {&single, "1.500000"},
        {&real, "-0.250000"},
        {&chars, "abc"},
        {&enumeration, "B"},
        {&string, "text"},
        {&held, "ns:Cube"},
        {&empty, "Object!"},
        {&vector, "{1.000000,2.000000,3.000000}"},
        {&rgb, "{0.500000,0.250000,0.000000,1.000000}"},
        {&rgba, "{0.500000,0.250000,0.000000,0.750000}"},
        {&vector4, "{0.000000,0.000000,0.000000,0.000000}"},
        {&event, "?"},
        {&unknown, "?"},
        {&stringList, "?"},
        {&reference, "?"},
    };
    for (const auto& row : table) {
        const YString text = row.property->ToString();
        EXPECT_TRUE(text.IsOk()) << row.text;
        EXPECT_STREQ(text.Buffer(), row.text);
    }
    // A missing text is not the same as "?": the returned string itself reports that it is not
    // valid, so callers should ask IsOk before using it.
    EXPECT_FALSE(noChars.ToString().IsOk());
    EXPECT_FALSE(badEnumeration.ToString().IsOk());

    YPropertyTime time;
    YTime value;
    value.SetTime(0, 1, 2, 3, 0);
    time.Set(value);
    // The expected text comes from YTime itself, so the test does not fix a format. The check that
    // it is not empty keeps two empty texts from passing as equal.
    YString expected;
    value.GetTimeString(expected, 5, YTime::eDefaultMode, YTime::eDefaultProtocol);
    EXPECT_FALSE(expected.IsEmpty());
    EXPECT_STREQ(time.ToString().Buffer(), expected.Buffer());
}

TEST(YPropertyTest, SetStringTakesTextsOnly)
{
    YPropertyCharPtr chars;
    const char* text = "borrowed";
    EXPECT_TRUE(chars.SetString(text));
    // Compares addresses, not contents: this property keeps the caller's pointer, so the text must
    // live as long as the property uses it.
    EXPECT_EQ(chars.Get(), text);

    YPropertyString string;
    std::string source = "copied";
    EXPECT_TRUE(string.SetString(source.c_str()));
    // Changing the source afterwards shows that YPropertyString made its own copy.
    source[0] = 'X';
    EXPECT_STREQ(string.Get().Buffer(), "copied");

    YPropertyInt integer;
    integer.Set(5);
    // Numbers are not parsed from text: the call fails and the 5 stays.
    EXPECT_FALSE(integer.SetString("7"));
    EXPECT_EQ(integer.Get(), 5);
}

TEST(YPropertyTest, CopyValueOnlyBetweenEqualValueTypes)
{
    TestObject object;
    YPropertyString from, to;
    Member(object, to, "to");
    from.Set(YString("value"));
    EXPECT_TRUE(to.CopyFrom(&from));
    EXPECT_STREQ(to.Get().Buffer(), "value");
    // Two value events for one copy, in this order. Only the property being written is listed on
    // the object, so both come from it.
    EXPECT_EQ(object.log, (std::vector<std::string>{"v20", "v21"}));

    YPropertyVector3D v1, v2;
    v1.Set(YVector4(1.0, 2.0, 3.0));
    EXPECT_TRUE(v2.CopyValue(&v1));
    EXPECT_EQ(v2.GetStored().x, 1.0);
    EXPECT_EQ(v2.GetStored().z, 3.0);
    EXPECT_EQ(v2.GetStored().w, 1.0);

    YPropertyInt integer;
    integer.Set(3);
    YPropertyDouble real;
    // Another value type, a null source and the property itself are all refused. An int is not
    // converted to a double here, although SetDouble and GetDouble would do so.
    EXPECT_FALSE(real.CopyValue(&integer));
    EXPECT_FALSE(real.CopyValue(nullptr));
    EXPECT_FALSE(real.CopyValue(&real));
    EXPECT_EQ(real.Get(), 0.0);
}

// Has a label for index 2 only, while the list in the test has one for index 0 only, so each
// answer shows which of the two was asked.
class LabelledOwner : public TestObject {
public:
    const char* Label(int index) { return index == 2 ? "Two" : nullptr; }
};

TEST(YPropertyTest, EnumerationLabelsFromListOrOwnerFunction)
{
    YPropertyInt property;
    // With false the call only looks and may return null; with true it makes the list when there
    // is none.
    EXPECT_EQ(property.GetEnumList(false), nullptr);
    YStringList* list = property.GetEnumList(true);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(property.GetEnumList(false), list);
    list->Add("Zero");
    EXPECT_STREQ(property.GetEnumLabel(0), "Zero");
    EXPECT_EQ(property.GetEnumLabel(1), nullptr);
    EXPECT_EQ(property.GetEnumLabel(-1), nullptr);

    LabelledOwner owner;
    property.Bind("p", &owner);
    property.GetDefinition().SetUserData(MakePropertyLabelFunction<&LabelledOwner::Label>());
    EXPECT_TRUE(property.TestDefinitionFlag(YPropertyDef::kHasUserData));
    EXPECT_STREQ(property.GetEnumLabel(2), "Two");
    // While the owner's function is in use the list is not a fallback: index 0 has the label Zero
    // there but gives null here.
    EXPECT_EQ(property.GetEnumLabel(0), nullptr);

    // A user-defined property reads its own list.
    property.GetDefinition().ModifyFlag(YPropertyDef::kUserDefined, true);
    EXPECT_STREQ(property.GetEnumLabel(0), "Zero");
    // Cleared again so that the next check would go to the function and not to the property's own
    // list.
    property.GetDefinition().ModifyFlag(YPropertyDef::kUserDefined, false);

    // Moved to an owner of another class: the function is not called.
    TestObject stranger;
    // AddChild gives the property a new owner that is not a LabelledOwner. The label function is a
    // member of that class, so calling it on this object would be undefined.
    stranger.AddChild(&property);
    EXPECT_EQ(property.GetEnumLabel(2), nullptr);

    // An empty function also clears the user data flag, and labels come from the list again.
    property.GetDefinition().SetUserData(YPropertyLabelFunction());
    EXPECT_FALSE(property.TestDefinitionFlag(YPropertyDef::kHasUserData));
    EXPECT_STREQ(property.GetEnumLabel(0), "Zero");
}

TEST(YPropertyTest, ReferencesFollowSourcesAndCountDestinations)
{
    YPropertyDouble target;
    // A property that is no reference stands for itself, so callers can resolve either kind with
    // the same call.
    EXPECT_EQ(target.GetReferencedProperty(), &target);
    EXPECT_EQ(target.GetReferencingCount(), 0);

    YPropertyReference reference;
    EXPECT_TRUE(reference.IsReference());
    EXPECT_EQ(reference.GetReferencedProperty(), nullptr);

    YPlug notAProperty;
    ASSERT_TRUE(reference.ConnectSrc(&notAProperty));
    EXPECT_EQ(reference.GetReferencedProperty(), nullptr);
    ASSERT_TRUE(reference.ConnectSrc(&target));
    // The plain plug is the first source and the target the second, so sources that are no
    // properties are passed over in the search.
    EXPECT_EQ(reference.GetReferencedProperty(), &target);

    EXPECT_EQ(target.GetReferencingCount(), 1);
    EXPECT_EQ(target.GetReferencingProperty(0), &reference);
    // One reference makes 0 the only valid index; one past it and -1 both give null.
    EXPECT_EQ(target.GetReferencingProperty(1), nullptr);
    EXPECT_EQ(target.GetReferencingProperty(-1), nullptr);
    // The typed child made for the count counts nothing itself.
    YPlug* child = target.FindTypedChild(YClassId::GetFilter(YProperty::StaticClassId()));
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->IsTypedChild());
}

TEST(YPropertyTest, OwnerObjectThroughTheObjectInterface)
{
    TestObject object;
    YPropertyInt property;
    EXPECT_EQ(property.GetOwnerObject(), nullptr);
    Member(object, property, "p");
    // The owner is reached as an object here and as a plug on the next line. The first is compared
    // as a bare address with what AsObject gives.
    EXPECT_EQ(static_cast<const void*>(property.GetOwnerObject()), AsObject(object));
    EXPECT_EQ(property.GetOwner(), &object);
}

} // namespace
