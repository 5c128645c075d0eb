/*
 * Checks the user property as a handle with two states. Detached, it answers from its own record
 * of name, label, type, limits and flags, and takes or gives no values; with a live property,
 * queries and changes go to that property, and a value it accepts is then reported to the owner.
 * The handle owns neither of the two, so either may end first: a lost property makes it fall back
 * to its record, and a lost owner just means nobody is told.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "object/YMoxPropertyHandler.h"
#include "object/YMoxUserProperty.h"
#include "object/YProperty.h"
#include "object/YTypedProperty.h"
#include "support/ReusedHandleCell.h"

namespace {

// A new record has open limits, from -kInf to kInf.
constexpr double kInf = INFINITY;

// A property set that counts the changes it hears.
class CountingHandler : public YMoxPropertyHandler {
public:
    void UserPropertyChanged(YMoxUserProperty* userProperty) override
    {
        // The address is stored before onChange runs, since onChange may delete the user property;
        // nothing after it touches the pointer.
        heard.push_back(userProperty);
        if (onChange)
            onChange();
    }
    std::vector<YMoxUserProperty*> heard;
    std::function<void()> onChange;
};

TEST(YMoxUserProperty, TypeNamesAndCodes)
{
    // The position of each name is its code, so "Unidentified" is 0 and "Vector" is 5.
    const char* names[] = {"Unidentified", "Bool", "Real", "Color", "Integer", "Vector"};
    for (int code = 0; code < 6; ++code) {
        EXPECT_STREQ(GetUserPropertyTypeName(code), names[code]);
        EXPECT_EQ(GetUserPropertyTypeFromName(names[code]), code == 0 ? 0 : code);
    }
    EXPECT_EQ(GetUserPropertyTypeName(6), nullptr);
    EXPECT_EQ(GetUserPropertyTypeName(-1), nullptr);
    EXPECT_EQ(GetUserPropertyTypeFromName(nullptr), 0);
    // Names must match exactly, in case and without extra blanks. A name that matches nothing
    // gives 0, the same answer as "Unidentified" and null.
    EXPECT_EQ(GetUserPropertyTypeFromName("real"), 0);
    EXPECT_EQ(GetUserPropertyTypeFromName("Real "), 0);
    EXPECT_EQ(GetUserPropertyTypeFromName(""), 0);
}

TEST(YMoxUserProperty, DetachedRecordAnswersForItself)
{
    YMoxUserProperty lower(7, "Speed", "real", "Label");
    // A misspelt type name still makes a record; it just has type 0.
    EXPECT_EQ(lower.GetType(), 0);
    EXPECT_EQ(lower.GetUserData(), 7);

    YMoxUserProperty user(1, "Speed", "Real", "");
    EXPECT_EQ(user.GetType(), eUserReal);
    EXPECT_STREQ(user.GetName().Buffer(), "Speed");
    EXPECT_STREQ(user.GetLabel(false).Buffer(), "");
    // With true, an empty label is replaced by the name; with false the label comes back as it is.
    EXPECT_STREQ(user.GetLabel(true).Buffer(), "Speed");
    EXPECT_EQ(user.GetMinLimit(), -kInf);
    EXPECT_EQ(user.GetMaxLimit(), kInf);
    EXPECT_FALSE(user.GetFlag(1));
    EXPECT_EQ(user.GetProperty(), nullptr);
    EXPECT_FALSE(user.IsProperty(nullptr));

    user.SetLimits(-1.0, 2.0);
    EXPECT_EQ(user.GetMinLimit(), -1.0);
    EXPECT_EQ(user.GetMaxLimit(), 2.0);
    user.SetMinLimit(-3.0);
    user.SetMaxLimit(4.0);
    EXPECT_EQ(user.GetMinLimit(), -3.0);
    EXPECT_EQ(user.GetMaxLimit(), 4.0);
    user.SetLabel("Fast");
    EXPECT_STREQ(user.GetLabel(true).Buffer(), "Fast");
    user.ModifyFlag(8 | 1, true);
    EXPECT_TRUE(user.GetFlag(8));
    // A detached record answers true when any bit of the mask is set: the flags are 8 | 1 = 9, so
    // 9 & 3 is 1 and true, while 9 & 2 is 0 and false.
    EXPECT_TRUE(user.GetFlag(1 | 2)); // shares a bit
    EXPECT_FALSE(user.GetFlag(2));
    user.ModifyFlag(1, false);
    EXPECT_FALSE(user.GetFlag(1));

    // Null name and label read as empty strings, and the flags 6 are 2 | 4, so flag 4 is set from
    // the start.
    YMoxUserProperty coded(0, nullptr, eUserVector, nullptr, 6);
    EXPECT_EQ(coded.GetType(), eUserVector);
    EXPECT_STREQ(coded.GetName().Buffer(), "");
    EXPECT_TRUE(coded.GetFlag(4));
}

TEST(YMoxUserProperty, DetachedValuesChangeNothingAndTellNobody)
{
    CountingHandler handler;
    YMoxUserProperty user(0, "Speed", "Real", "");
    // An owner alone is not enough: without a live property the setters store nothing and report
    // nothing.
    user.SetOwner(&handler);
    user.SetDouble(3.0);
    user.SetBool(1);
    user.SetInteger(2);
    user.SetColor(YMoxColor(0.5, 0.5, 0.5, 0.5));
    user.SetVector(1.0, 2.0, 3.0);
    EXPECT_TRUE(handler.heard.empty());
    // The variables start with values of their own to show that a getter returning false leaves
    // its arguments untouched; the three nines still add up to 27.
    double d = 9.0;
    int i = 9;
    bool b = true;
    double x = 9.0, y = 9.0, z = 9.0;
    YMoxColor color(0.1, 0.2, 0.3, 0.4);
    EXPECT_FALSE(user.GetDouble(d));
    EXPECT_FALSE(user.GetInteger(i));
    EXPECT_FALSE(user.GetBool(b));
    EXPECT_FALSE(user.GetVector(x, y, z));
    EXPECT_FALSE(user.GetColor(color));
    EXPECT_EQ(d, 9.0);
    EXPECT_EQ(i, 9);
    EXPECT_TRUE(b);
    EXPECT_EQ(x + y + z, 27.0);
    EXPECT_EQ(color, YMoxColor(0.1, 0.2, 0.3, 0.4));
}

TEST(YMoxUserProperty, LiveTypesFollowTheValueType)
{
    YObject object;
    // Two value types may share a code, as both colours do, and value types without a code of
    // their own come out as unidentified.
    const struct {
        int valueType;
        int code;
    } cases[] = {
        {eValueBool, eUserBool},       {eValueDouble, eUserReal},        {eValueColorRGB, eUserColor},
        {eValueColorRGBA, eUserColor}, {eValueInt, eUserInteger},        {eValueVector3D, eUserVector},
        {eValueEnum, eUserUnidentified}, {eValueString, eUserUnidentified}, {eValueAction, eUserUnidentified},
    };
    for (const auto& c : cases) {
        YMoxUserProperty user(0, object.CreateProperty("P", c.valueType, nullptr, false, false, nullptr));
        EXPECT_EQ(user.GetType(), c.code) << c.valueType;
    }
    // A float property made by itself, outside a set, counts as real just like a double.
    YPropertyFloat single;
    EXPECT_EQ(YMoxUserProperty(0, &single).GetType(), eUserReal);
}

TEST(YMoxUserProperty, LiveQueriesAndChangesGoToTheProperty)
{
    YObject object;
    YProperty* property = object.CreateProperty("Speed", eValueDouble, nullptr, false, false, nullptr);
    YMoxUserProperty user(0, property);
    EXPECT_TRUE(user.IsProperty(property));
    EXPECT_FALSE(user.IsProperty(nullptr));
    EXPECT_STREQ(user.GetName().Buffer(), "Speed");
    EXPECT_STREQ(user.GetLabel(false).Buffer(), "");
    EXPECT_STREQ(user.GetLabel(true).Buffer(), "Speed");
    user.SetLabel("Fast");
    EXPECT_STREQ(property->GetLabel(), "Fast");
    // The limit now comes from the live property; the record's own would be -kInf.
    EXPECT_EQ(user.GetMinLimit(), 0.0);
    user.SetLimits(-5.0, 5.0);
    EXPECT_EQ(property->GetMinLimit(), -5.0);
    EXPECT_EQ(property->GetMaxLimit(), 5.0);
    user.SetMinLimit(-6.0);
    user.SetMaxLimit(6.0);
    EXPECT_EQ(user.GetMinLimit(), -6.0);
    EXPECT_EQ(user.GetMaxLimit(), 6.0);

    // Flags 1, 2 and 4 stand for definition flags 2, 64 and 128; others
    // change and answer nothing.
    const uint32_t before = property->GetDefinition().flags;
    user.ModifyFlag(8, true);
    EXPECT_EQ(property->GetDefinition().flags, before);
    EXPECT_FALSE(user.GetFlag(8));
    user.ModifyFlag(1 | 2 | 4, true);
    EXPECT_TRUE(property->IsAnimatable());
    EXPECT_TRUE(property->IsUserDefined());
    EXPECT_TRUE(property->TestDefinitionFlag(YPropertyDef::kUserFlag));
    EXPECT_TRUE(user.GetFlag(1) && user.GetFlag(2) && user.GetFlag(4));
    // A live property is asked for exactly 1, 2 or 4. The mask 3 is neither, so the answer is
    // false although flags 1 and 2 are both set, unlike a detached record, where one shared bit is
    // enough.
    EXPECT_FALSE(user.GetFlag(3));
    // Clearing one flag must leave the others alone.
    user.ModifyFlag(2, false);
    EXPECT_FALSE(property->IsUserDefined());
    EXPECT_TRUE(property->IsAnimatable());
}

TEST(YMoxUserProperty, TypedValuesAndTheOwnerHearingThem)
{
    YObject object;
    CountingHandler handler;
    YMoxUserProperty real(0, object.CreateProperty("R", eValueDouble, nullptr, false, false, nullptr));
    YMoxUserProperty integer(0, object.CreateProperty("I", eValueInt, nullptr, false, false, nullptr));
    YMoxUserProperty flag(0, object.CreateProperty("B", eValueBool, nullptr, false, false, nullptr));
    real.SetDouble(2.5); // no owner yet: nobody told
    EXPECT_TRUE(handler.heard.empty());
    for (YMoxUserProperty* user : {&real, &integer, &flag})
        user->SetOwner(&handler);
    EXPECT_EQ(real.GetOwner(), &handler);

    double d = 0;
    ASSERT_TRUE(real.GetDouble(d));
    EXPECT_EQ(d, 2.5);
    real.SetDouble(-1.25);
    integer.SetInteger(42);
    // An integer property accepts a double and cuts off the fraction: 7.9 replaces the 42 and
    // reads back as 7, where rounding would give 8.
    integer.SetDouble(7.9);
    flag.SetBool(0x100 & 0xFF); // the low byte: false
    bool b = true;
    ASSERT_TRUE(flag.GetBool(b));
    EXPECT_FALSE(b);
    // A value other than 0 is stored as true.
    flag.SetBool(2);
    ASSERT_TRUE(flag.GetBool(b));
    EXPECT_TRUE(b);
    int i = 0;
    ASSERT_TRUE(integer.GetInteger(i));
    EXPECT_EQ(i, 7);
    ASSERT_TRUE(real.GetDouble(d));
    EXPECT_EQ(d, -1.25);
    // There is one entry for each value set since the owners were given, in order. The first 2.5
    // came too early to be heard, and the getters add nothing.
    EXPECT_EQ(handler.heard, std::vector<YMoxUserProperty*>({&real, &integer, &integer, &flag, &flag}));
}

TEST(YMoxUserProperty, ColoursAndVectors)
{
    YObject object;
    CountingHandler handler;
    YMoxUserProperty rgb(0, object.CreateProperty("C", eValueColorRGB, nullptr, false, false, nullptr));
    YMoxUserProperty rgba(0, object.CreateProperty("A", eValueColorRGBA, nullptr, false, false, nullptr));
    YMoxUserProperty vector(0, object.CreateProperty("V", eValueVector3D, nullptr, false, false, nullptr));
    YMoxUserProperty real(0, object.CreateProperty("R", eValueDouble, nullptr, false, false, nullptr));
    for (YMoxUserProperty* user : {&rgb, &rgba, &vector, &real})
        user->SetOwner(&handler);

    rgba.SetColor(YMoxColor(0.25, 0.5, 0.75, 0.5));
    YMoxColor stored(0, 0, 0, 0);
    // The value is read straight from the property, because GetColor would not show the stored
    // alpha. The 0.5 that was passed in is not kept; the property holds 1.0.
    rgba.GetProperty()->GetValue(&stored, 0, YTime());
    EXPECT_EQ(stored, YMoxColor(0.25, 0.5, 0.75, 1.0));
    // GetColor fills in the three colour parts and leaves the caller's alpha, so 0.3 is still
    // there afterwards.
    YMoxColor out(0.9, 0.9, 0.9, 0.3);
    ASSERT_TRUE(rgba.GetColor(out));
    EXPECT_EQ(out, YMoxColor(0.25, 0.5, 0.75, 0.3));

    // A colour property also takes and gives its three parts as a vector.
    rgb.SetVector(0.1, 0.2, 0.3);
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(rgb.GetVector(x, y, z));
    EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({0.1, 0.2, 0.3}));

    vector.SetVector(-4.0, 5.0, 6.5);
    ASSERT_TRUE(vector.GetVector(x, y, z));
    EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({-4.0, 5.0, 6.5}));
    // The exchange does not work the other way: a vector property gives no colour.
    EXPECT_FALSE(vector.GetColor(out));
    EXPECT_EQ(handler.heard, std::vector<YMoxUserProperty*>({&rgba, &rgb, &vector}));

    // Other value types take no colour or vector, and nobody is told.
    real.SetColor(YMoxColor(1, 1, 1, 1));
    real.SetVector(1, 2, 3);
    vector.SetColor(YMoxColor(1, 1, 1, 1));
    EXPECT_EQ(handler.heard.size(), 3u);
    EXPECT_FALSE(real.GetVector(x, y, z));
    // The refused read left x at the value of the last successful one.
    EXPECT_EQ(x, -4.0);
}

TEST(YMoxUserProperty, ADestroyedPropertyOrOwnerLeavesTheHandleDetached)
{
    YMoxUserProperty user(0, "Speed", "Real", "Label");
    auto* object = new YObject;
    YProperty* property = object->CreateProperty("Live", eValueDouble, nullptr, false, false, nullptr);
    // The record made by the constructor stays behind the live property and is what the handle
    // falls back to later.
    user.SetProperty(property);
    auto* handler = new CountingHandler;
    user.SetOwner(handler);
    EXPECT_STREQ(user.GetName().Buffer(), "Live");
    // Releasing the object ends its property too. The handle is not told, yet it must find out by
    // itself when it is next asked.
    object->Release();
    EXPECT_EQ(user.GetProperty(), nullptr);
    EXPECT_STREQ(user.GetName().Buffer(), "Speed");
    EXPECT_STREQ(user.GetLabel(false).Buffer(), "Label");
    user.SetDouble(1.0); // no property: nothing, and no owner is reached
    EXPECT_TRUE(handler->heard.empty());

    YObject other;
    // A handle that lost its property can be given another one, and it still has its owner.
    user.SetProperty(other.CreateProperty("Next", eValueDouble, nullptr, false, false, nullptr));
    handler->Release();
    EXPECT_EQ(user.GetOwner(), nullptr);
    // With the owner gone the value must still reach the live property; only the report is left
    // out.
    user.SetDouble(2.0);
    double d = 0;
    ASSERT_TRUE(user.GetDouble(d));
    EXPECT_EQ(d, 2.0);
}

// A plug of another class that takes the cell of the destroyed property or
// owner with the very serial the handle keeps is neither.
TEST(YMoxUserProperty, CellsTakenAgainWithTheSameSerialAreNeitherPropertyNorOwner)
{
    YMoxUserProperty user(0, "Speed", "Real", "Label");
    auto* object = new YObject;
    YProperty* property = object->CreateProperty("Live", eValueDouble, nullptr, false, false, nullptr);
    auto* handler = new CountingHandler;
    user.SetProperty(property);
    user.SetOwner(handler);
    // Cells and serials are noted while both plugs are alive, since the pointers may not be used
    // after the releases.
    const YHandleCell* cells[2] = {property->GetHandle(), handler->GetHandle()};
    const uint32_t serials[2] = {property->GetSerial(), handler->GetSerial()};
    object->Release();
    handler->Release();
    // The owner's cell came free last: it is taken first.
    std::vector<std::unique_ptr<YPlug>> plugs;
    // The vector keeps the new plugs alive, so the cells are still occupied when the handle is
    // asked below.
    for (int i : {1, 0})
        ASSERT_NO_FATAL_FAILURE(moxtest::TakeCellAgain(cells[i], serials[i], plugs));
    // Cell and serial both match what the handle remembers, so only the class of the plug now in
    // the cell can tell it from the old one. Comparing serials alone would return a plug as a
    // property here.
    EXPECT_EQ(user.GetProperty(), nullptr);
    EXPECT_EQ(user.GetOwner(), nullptr);
    EXPECT_STREQ(user.GetName().Buffer(), "Speed");
}

TEST(YMoxUserProperty, AnOwnerMayDropTheHandleItHears)
{
    YObject object;
    CountingHandler handler;
    auto* user = new YMoxUserProperty(0, object.CreateProperty("R", eValueDouble, nullptr, false, false, nullptr));
    user->SetOwner(&handler);
    // The owner deletes the user property while its SetDouble is still running, so SetDouble must
    // not touch its own object once it has told the owner.
    handler.onChange = [&] { delete user; };
    user->SetDouble(1.0);
    EXPECT_EQ(handler.heard.size(), 1u);
    // The value is in the property although the handle is gone, as it was stored before the owner
    // was told.
    EXPECT_EQ(object.FindProperty("R")->GetDouble(), 1.0);
}

} // namespace
