/*
 * Checks the property set that turns user property records into live properties.
 * CreatePropertyFromUser makes a property from the record's name, type, label and flags, links the
 * two and becomes the owner; from then on queries and changes on the user property reach the live
 * one. The link ends through DestroyUserPropertyLink or with the set itself, and the user property
 * then answers from its record again. The tests follow that cycle, including refusals and a hook
 * that enters the making a second time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/YClassId.h"
#include "object/YDataType.h"
#include "object/YMoxPropertyHandler.h"
#include "object/YMoxUserProperty.h"
#include "object/YProperty.h"

namespace {

// Keeps the address of each user property it is told about, in the order of the calls.
class CountingHandler : public YMoxPropertyHandler {
public:
    void UserPropertyChanged(YMoxUserProperty* userProperty) override { heard.push_back(userProperty); }
    std::vector<YMoxUserProperty*> heard;
};

TEST(YMoxPropertyHandler, IsAnObjectOfItsOwnClass)
{
    YMoxPropertyHandler handler;
    EXPECT_STREQ(handler.GetClassName(), "YMoxPropertyHandler");
    EXPECT_GE(handler.GetClassId(), 3);
    EXPECT_TRUE(handler.IsA(YMoxPropertyHandler::StaticClassId()));
    EXPECT_TRUE(handler.IsA(YObject::StaticClassId()));
    EXPECT_TRUE(handler.IsA(YPlug::StaticClassId()));
    // The relation runs one way: a handler is a YObject, but a plain YObject is not a handler.
    EXPECT_FALSE(YObject().IsA(YMoxPropertyHandler::StaticClassId()));
    EXPECT_EQ(YObject::FromPlug(&handler), &handler);
    // The lookup by name ignores case.
    EXPECT_EQ(YClassId::FindByName("ymoxpropertyhandler"), YMoxPropertyHandler::StaticClassId());
}

TEST(YMoxPropertyHandler, MarksOnlyPropertiesItMadeAnimatable)
{
    YMoxPropertyHandler handler;
    YProperty* made = handler.CreateProperty("A", eValueDouble, nullptr, true, true, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsAnimatable());
    EXPECT_TRUE(made->IsUserDefined());
    EXPECT_EQ(made->GetMaxLimit(), 100.0);
    EXPECT_FALSE(handler.CreateProperty("B", eValueDouble, nullptr, false, false, nullptr)->IsAnimatable());
    EXPECT_EQ(handler.CreateProperty("C", eValueFloat, nullptr, true, false, nullptr), nullptr);
    handler.SetObjectFlag(YObject::kNoUserProperties);
    EXPECT_EQ(handler.CreateProperty("D", eValueDouble, nullptr, true, true, nullptr), nullptr);
    // Only A and B were made; the refused C and D left nothing behind in the set.
    EXPECT_EQ(handler.GetPropertyCount(), 2);
    // Properties made like others go through the handler's operation too.
    YProperty* like = handler.CreatePropertyLike(made);
    ASSERT_EQ(like, nullptr); // user-defined, refused by the flag
    handler.ClearObjectFlag(YObject::kNoUserProperties);
    like = handler.CreatePropertyLike(made);
    ASSERT_NE(like, nullptr);
    // The name A is taken in this set, so the new property gets a number after it.
    EXPECT_STREQ(like->GetName(), "A 0");
    EXPECT_TRUE(like->IsAnimatable());
}

TEST(YMoxPropertyHandler, MakesTheLivePropertyOfEachTypeCode)
{
    YMoxPropertyHandler handler;
    // Each row gives a type name, the value type its live property must have and the name of its
    // data type.
    const struct {
        const char* typeName;
        int valueType;
        const char* dataType;
    } cases[] = {
        {"Bool", eValueBool, "Bool"},          {"Real", eValueDouble, "Real"},
        {"Color", eValueColorRGB, "Color"},    {"Integer", eValueInt, "Integer"},
        {"Vector", eValueVector3D, "Vector"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeName);
        YMoxUserProperty user(0, c.typeName, c.typeName, "");
        // These limits are set before the property is live and are not handed on: the user
        // property reports 0 to 100 afterwards, read from the live property, and not -7 to 7.
        user.SetLimits(-7.0, 7.0);
        ASSERT_TRUE(handler.CreatePropertyFromUser(&user));
        YProperty* live = user.GetProperty();
        ASSERT_NE(live, nullptr);
        EXPECT_EQ(handler.FindProperty(c.typeName), live);
        EXPECT_EQ(live->GetPropertyType(), c.valueType);
        EXPECT_EQ(live->GetDefinition().dataType, YDataType::Find(c.dataType));
        EXPECT_EQ(user.GetOwner(), &handler);
        EXPECT_EQ(user.GetType(), GetUserPropertyTypeFromName(c.typeName));
        // Limits stay with the record; the live property has its own.
        EXPECT_EQ(user.GetMinLimit(), 0.0);
        EXPECT_EQ(user.GetMaxLimit(), 100.0);
        // A record made from a type name carries no flags, so none reach the live property.
        EXPECT_FALSE(live->IsAnimatable() || live->IsUserDefined() || live->IsAnimated());
    }
}

TEST(YMoxPropertyHandler, RefusesNullLiveAndUnidentifiedUserProperties)
{
    YMoxPropertyHandler handler;
    EXPECT_FALSE(handler.CreatePropertyFromUser(nullptr));
    YMoxUserProperty unknown(0, "U", "Unidentified", "");
    EXPECT_FALSE(handler.CreatePropertyFromUser(&unknown));
    // The type codes run from 0 to 5, so 9 names no type; like code 0 above, it gives nothing to
    // make a property from.
    YMoxUserProperty outside(0, "U", 9, "", 0);
    EXPECT_FALSE(handler.CreatePropertyFromUser(&outside));
    YMoxUserProperty user(0, "Speed", "Real", "");
    ASSERT_TRUE(handler.CreatePropertyFromUser(&user));
    // A user property that is already live is refused, so the set keeps one property for it.
    EXPECT_FALSE(handler.CreatePropertyFromUser(&user));
    EXPECT_EQ(handler.GetPropertyCount(), 1);
    EXPECT_EQ(unknown.GetOwner(), nullptr);
}

TEST(YMoxPropertyHandler, CarriesFlagsAndLabels)
{
    YMoxPropertyHandler handler;
    YMoxUserProperty both(0, "Speed", eUserReal, "", YMoxUserProperty::kAnimatable | YMoxUserProperty::kUserDefined);
    ASSERT_TRUE(handler.CreatePropertyFromUser(&both));
    YProperty* live = both.GetProperty();
    EXPECT_TRUE(live->IsAnimatable());
    // The one flag kAnimatable sets both states, animatable and animated.
    EXPECT_TRUE(live->IsAnimated());
    EXPECT_TRUE(live->IsUserDefined());
    EXPECT_FALSE(live->TestDefinitionFlag(YPropertyDef::kUserFlag));
    // The record's label is empty, so the live property takes its name as label. With a label
    // given, that label is used, and with name and label both empty, as at the end of this test,
    // the label stays null.
    EXPECT_STREQ(live->GetLabel(), "Speed");

    // Flag 8 has no counterpart among the definition flags, so kThirdFlag is the one that shows on
    // the live property.
    YMoxUserProperty third(0, "Speed", eUserInteger, "Fast", YMoxUserProperty::kThirdFlag | 8);
    ASSERT_TRUE(handler.CreatePropertyFromUser(&third));
    live = third.GetProperty();
    EXPECT_STREQ(live->GetName(), "Speed 0");
    EXPECT_STREQ(live->GetLabel(), "Fast");
    EXPECT_TRUE(live->TestDefinitionFlag(YPropertyDef::kUserFlag));
    EXPECT_FALSE(live->IsAnimatable() || live->IsUserDefined() || live->IsAnimated());
    // The user property reports the name the live property really got, not the "Speed" it asked
    // for.
    EXPECT_STREQ(third.GetName().Buffer(), "Speed 0");

    YMoxUserProperty unnamed(0, "", eUserBool, "", 0);
    ASSERT_TRUE(handler.CreatePropertyFromUser(&unnamed));
    EXPECT_EQ(unnamed.GetProperty()->GetLabel(), nullptr);
}

// A set whose list hook makes a user property live from within the making.
class ReenteringHandler : public YMoxPropertyHandler {
public:
    bool OnPropertyListChanged(int change, YProperty* property, bool owned, intptr_t extra) override
    {
        if (change == 11 && user) {
            YMoxUserProperty* once = user;
            // The pointer is cleared before the nested call, because that call makes a property
            // too and comes back into this hook; with the pointer still set it would start yet
            // another making.
            user = nullptr;
            made = CreatePropertyFromUser(once);
        }
        // The base class hears the change in either case, after the nested making is done.
        return YMoxPropertyHandler::OnPropertyListChanged(change, property, owned, extra);
    }
    YMoxUserProperty* user = nullptr;
    bool made = false;
};

TEST(YMoxPropertyHandler, AUserPropertyMadeLiveByAHookKeepsOneLiveProperty)
{
    ReenteringHandler handler;
    YMoxUserProperty user(0, "Speed", "Real", "");
    handler.user = &user;
    // The outer call starts a property, the hook runs and the nested call makes the same user
    // property live first. The outer call then reports false and leaves no second property, so the
    // count is 1 and the link belongs to the nested call.
    EXPECT_FALSE(handler.CreatePropertyFromUser(&user));
    EXPECT_TRUE(handler.made);
    ASSERT_EQ(handler.GetPropertyCount(), 1);
    EXPECT_EQ(user.GetProperty(), handler.GetProperty(0));
    EXPECT_EQ(user.GetOwner(), &handler);
}

TEST(YMoxPropertyHandler, ValuesSetThroughTheUserPropertyReachTheSet)
{
    CountingHandler handler;
    YMoxUserProperty user(0, "Speed", "Real", "");
    ASSERT_TRUE(handler.CreatePropertyFromUser(&user));
    // The set became the owner when it made the property, so it is told of the value without a
    // call to SetOwner.
    user.SetDouble(12.5);
    EXPECT_EQ(handler.FindProperty("Speed")->GetDouble(), 12.5);
    EXPECT_EQ(handler.heard, std::vector<YMoxUserProperty*>({&user}));
}

TEST(YMoxPropertyHandler, DestroysTheLinkItMade)
{
    YMoxPropertyHandler handler, other;
    YMoxUserProperty user(0, "Speed", "Real", "Label");
    EXPECT_FALSE(handler.DestroyUserPropertyLink(nullptr));
    // Nothing is live yet, so there is no link to destroy.
    EXPECT_FALSE(handler.DestroyUserPropertyLink(&user));
    ASSERT_TRUE(handler.CreatePropertyFromUser(&user));
    // A reference is kept instead of a pointer, so the test can still ask about the property after
    // it is destroyed.
    const YPlugRef live(user.GetProperty());
    // The new name goes to the live property alone; the record keeps "Speed", which comes back
    // once the link is gone.
    ASSERT_TRUE(user.GetProperty()->SetName("Renamed", false));
    EXPECT_STREQ(user.GetName().Buffer(), "Renamed");

    // A live property of another set is not this one's to destroy.
    EXPECT_FALSE(other.DestroyUserPropertyLink(&user));
    EXPECT_TRUE(live.IsValid());
    EXPECT_NE(user.GetProperty(), nullptr);

    EXPECT_TRUE(handler.DestroyUserPropertyLink(&user));
    EXPECT_FALSE(live.IsValid());
    EXPECT_EQ(handler.GetPropertyCount(), 0);
    EXPECT_EQ(user.GetProperty(), nullptr);
    EXPECT_STREQ(user.GetName().Buffer(), "Speed"); // the record again
    EXPECT_FALSE(handler.DestroyUserPropertyLink(&user));
    // And live again.
    ASSERT_TRUE(handler.CreatePropertyFromUser(&user));
    EXPECT_STREQ(user.GetProperty()->GetName(), "Speed");
}

TEST(YMoxPropertyHandler, ChangesWhileLiveStayWithTheRecordExceptTheLabel)
{
    YMoxPropertyHandler handler;
    YMoxUserProperty user(0, "Speed", "Real", "Label");
    ASSERT_TRUE(handler.CreatePropertyFromUser(&user));
    YProperty* live = user.GetProperty();
    // Both bits are kept in the record, though only kAnimatable shows on the live property; flag 8
    // can therefore be read again after the link is destroyed.
    user.ModifyFlag(YMoxUserProperty::kAnimatable | 8, true);
    user.SetLimits(-2.0, 2.0);
    user.SetMaxLimit(3.0);
    user.SetLabel("Fast");
    EXPECT_TRUE(live->IsAnimatable());
    EXPECT_EQ(live->GetMinLimit(), -2.0);
    EXPECT_EQ(live->GetMaxLimit(), 3.0);
    EXPECT_STREQ(live->GetLabel(), "Fast");
    ASSERT_TRUE(handler.DestroyUserPropertyLink(&user));
    EXPECT_TRUE(user.GetFlag(YMoxUserProperty::kAnimatable));
    EXPECT_TRUE(user.GetFlag(8));
    EXPECT_EQ(user.GetMinLimit(), -2.0);
    // The record followed both calls: SetLimits gave -2 to 2, then SetMaxLimit raised the upper
    // end to 3.
    EXPECT_EQ(user.GetMaxLimit(), 3.0);
    // SetLabel reached the live property only, so the record still has its first label.
    EXPECT_STREQ(user.GetLabel(false).Buffer(), "Label");
}

TEST(YMoxPropertyHandler, LivePropertiesDieWithTheirSet)
{
    YPlugPtr<CountingHandler> handler(new CountingHandler);
    YMoxUserProperty user(0, "Speed", "Real", "");
    ASSERT_TRUE(handler->CreatePropertyFromUser(&user));
    // Nobody destroys the link here: the set goes and takes its property along, and the user
    // property finds both gone when asked.
    handler.reset();
    EXPECT_EQ(user.GetProperty(), nullptr);
    EXPECT_EQ(user.GetOwner(), nullptr);
    // With no live property the value goes nowhere, and the call must not reach the set that is
    // gone.
    user.SetDouble(1.0);
    EXPECT_STREQ(user.GetName().Buffer(), "Speed");
}

TEST(YMoxPropertyHandler, TakesValuesOnlyFromObjectsOfItsClass)
{
    YMoxPropertyHandler handler;
    YObject plain;
    YProperty* mine = handler.CreateProperty("Size", eValueDouble, nullptr, false, false, nullptr);
    YProperty* theirs = plain.CreateProperty("Size", eValueDouble, nullptr, false, false, nullptr);
    theirs->SetDouble(3.0);
    // A handler is itself a YObject, so it takes the 3.0 of a plain object.
    handler.CopyPropertyValues(&plain);
    EXPECT_EQ(mine->GetDouble(), 3.0);
    mine->SetDouble(4.0);
    // The other way round nothing is copied: the plain object is no handler, so its value stays
    // 3.0 and the 4.0 does not arrive.
    plain.CopyPropertyValues(&handler);
    EXPECT_EQ(theirs->GetDouble(), 3.0);
}

} // namespace
