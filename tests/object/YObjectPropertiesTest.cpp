/*
 * Drives a property list through creation, naming, search, removal, copying and reference making,
 * and compares its answers with values worked out by hand or by a plain walk of the list. The
 * small subclasses of YObject step into its virtual calls: they refuse additions, act in the midst
 * of a list, limit or value change, or make properties on demand. Lists of about 40 entries repeat
 * what short lists are asked, since long ones answer through a name index that objects of the same
 * names may share. Random sequences run from fixed seeds, so a failing step comes back on the next
 * run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "object/YDataType.h"
#include "object/YObject.h"
#include "object/YPlugHold.h"
#include "object/YProperty.h"
#include "object/YTypedProperty.h"
#include "object/ObjectTestSupport.h"

namespace {

// Copies the names in list order, so the result can be compared after the list has changed. Each
// entry is dereferenced: do not call it on a list where GetProperty answers null, as it does for
// an entry whose property is gone.
std::vector<std::string> Names(const YObject& object)
{
    std::vector<std::string> names;
    for (int i = 0; i < object.GetPropertyCount(); ++i)
        names.push_back(object.GetProperty(i)->GetName());
    return names;
}

// An object that runs an action after each change of its property list.
class HookedObject : public YObject {
public:
    bool OnPropertyListChanged(int change, YProperty* property, bool owned, intptr_t extra) override
    {
        // Recorded before the action runs, so the codes of changes the action makes itself stand
        // after the code that set it off.
        changes.push_back(change);
        if (onChange)
            onChange(change, property);
        // The base class hears of the change last, after whatever the action did to the list; its
        // answer is passed on untouched.
        return YObject::OnPropertyListChanged(change, property, owned, extra);
    }
    std::vector<int> changes;
    std::function<void(int, YProperty*)> onChange;
};

// An object that keeps no property it is given.
class RefusingObject : public YObject {
public:
    // CreateProperty takes -1 as a refusal: it answers null and leaves no entry behind.
    int AddProperty(YProperty*) override { return -1; }
};

// An object that keeps the properties it is given while refuse is false.
class ChoosyObject : public YObject {
public:
    // The switch is read at each addition, so one object can be filled, made to refuse and then
    // opened again.
    int AddProperty(YProperty* property) override { return refuse ? -1 : YObject::AddProperty(property); }
    bool refuse = false;
};

TEST(YObjectProperties, CreatesEachValueTypeWithItsStartValue)
{
    YObject object;
    const YDataType* number = YDataType::Find("Number");
    struct Case {
        int valueType;
        std::string text; // ToString of the start value
    };
    // The position of a row is also the index of its property in the object, and the checks after
    // the loop use those numbers: 3 is the enumeration, 5 the string, 6 the object, 7 the vector,
    // 8 and 9 the colors, 10 the action. A new row belongs at the end. An empty text leaves the
    // ToString check out.
    const Case cases[] = {
        {eValueInt, "0"},      {eValueBool, "False"}, {eValueDouble, "0.000000"}, {eValueEnum, ""},
        {eValueTime, ""},      {eValueString, ""},    {eValueObject, ""},         {eValueVector3D, ""},
        {eValueColorRGB, ""},  {eValueColorRGBA, ""}, {eValueAction, "False"},    {eValueReference, ""},
    };
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valueType);
        // All twelve ask for the name "P", so the later ones are numbered. That is why they are
        // looked up by index from here on, not by name.
        YProperty* property = object.CreateProperty("P", c.valueType, number, false, false, nullptr);
        ASSERT_NE(property, nullptr);
        // The count goes up inside the expectation, so count - 1 on the next line is the index of
        // the property just made.
        EXPECT_EQ(++count, object.GetPropertyCount());
        EXPECT_EQ(object.GetProperty(count - 1), property);
        EXPECT_EQ(property->GetOwner(), &object);
        EXPECT_EQ(property->GetPropertyType(), c.valueType);
        EXPECT_TRUE(property->TestDefinitionFlag(YPropertyDef::kSeparateObject));
        EXPECT_FALSE(property->IsAnimatable());
        EXPECT_FALSE(property->IsUserDefined());
        EXPECT_EQ(property->GetDefinition().dataType, number);
        EXPECT_EQ(property->GetMinLimit(), 0.0);
        EXPECT_EQ(property->GetMaxLimit(), 100.0);
        if (!c.text.empty()) {
            EXPECT_EQ(property->ToString().Buffer(), c.text);
        }
        EXPECT_EQ(property->GetInt(), 0);
    }
    auto value4 = [&](int index) {
        // Starts at 0.5 in all four channels, a value no expectation asks for, so a GetValue that
        // wrote nothing would show.
        YMoxColor color(0.5, 0.5, 0.5, 0.5);
        object.GetProperty(index)->GetValue(&color, 0, YTime());
        return std::vector<double>{color.red, color.green, color.blue, color.alpha};
    };
    // The nines tell which components are written: the first three come back as 0 and the fourth
    // stays 9, so a vector property fills three values of the caller's buffer. Its own stored
    // fourth component is 1.0, as the next check but one reads.
    YVector4 vector(9.0, 9.0, 9.0, 9.0);
    object.GetProperty(7)->GetValue(&vector, 0, YTime());
    EXPECT_EQ(std::vector<double>({vector[0], vector[1], vector[2], vector[3]}), std::vector<double>({0, 0, 0, 9}));
    EXPECT_EQ(static_cast<YPropertyVector3D*>(object.GetProperty(7))->GetStored()[3], 1.0);
    EXPECT_EQ(static_cast<YPropertyColorRGB*>(object.GetProperty(8))->GetStored().alpha, 1.0);
    EXPECT_EQ(value4(9), std::vector<double>({0, 0, 0, 0}));
    EXPECT_EQ(static_cast<YPropertyString*>(object.GetProperty(5))->Get().GetLen(), 0);
    EXPECT_EQ(static_cast<YPropertyObject*>(object.GetProperty(6))->Get(), nullptr);
    // Enumerations and actions are integers and booleans carrying their own
    // value type.
    EXPECT_TRUE(object.GetProperty(3)->SetInt(4));
    EXPECT_EQ(object.GetProperty(3)->GetInt(), 4);
    EXPECT_TRUE(object.GetProperty(10)->SetInt(7));
    // The 7 comes back as 1 because an action keeps a boolean, while the enumeration above gives
    // back its 4 unchanged.
    EXPECT_EQ(object.GetProperty(10)->GetInt(), 1);
}

TEST(YObjectProperties, RefusesValueTypesItDoesNotMake)
{
    YObject object;
    // Each type is asked for with both flags off and with both on, so twenty requests in all must
    // leave the list empty.
    for (int valueType : {-1, 0, 3, 5, 10, 11, 12, 18, 19, 1000}) {
        EXPECT_EQ(object.CreateProperty("P", valueType, nullptr, false, false, nullptr), nullptr) << valueType;
        EXPECT_EQ(object.CreateProperty("P", valueType, nullptr, true, true, nullptr), nullptr) << valueType;
    }
    EXPECT_EQ(object.GetPropertyCount(), 0);
}

TEST(YObjectProperties, TakenNamesGetTheLowestFreeNumber)
{
    YObject object;
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(object.CreateProperty("Weight", eValueDouble, nullptr, false, false, nullptr), nullptr);
    // The first property gets the bare name and numbering starts at 0, not 1, so the third of the
    // same name ends in 1.
    EXPECT_EQ(Names(object), std::vector<std::string>({"Weight", "Weight 0", "Weight 1"}));
    // A name that is taken only in another case is free; a null name is the
    // empty one.
    (void)object.CreateProperty("weight", eValueInt, nullptr, false, false, nullptr);
    (void)object.CreateProperty(nullptr, eValueInt, nullptr, false, false, nullptr);
    (void)object.CreateProperty("", eValueInt, nullptr, false, false, nullptr);
    EXPECT_EQ(object.GetProperty(3)->GetName(), std::string("weight"));
    EXPECT_EQ(object.GetProperty(4)->GetName(), std::string(""));
    // The number is joined on with a space even when the base is empty, which gives a name of a
    // space and a zero.
    EXPECT_EQ(object.GetProperty(5)->GetName(), std::string(" 0"));
    // Names are stored without double quotes, and unique in that form.
    (void)object.CreateProperty("\"Quoted\"", eValueInt, nullptr, false, false, nullptr);
    (void)object.CreateProperty("Quo\"ted", eValueInt, nullptr, false, false, nullptr);
    EXPECT_EQ(object.GetProperty(6)->GetName(), std::string("Quoted"));
    // Both requests come down to Quoted once the quotes are dropped, so the second is numbered
    // although the strings passed in differ.
    EXPECT_EQ(object.GetProperty(7)->GetName(), std::string("Quoted 0"));
    // Names of any length.
    const std::string longName(5000, 'n');
    (void)object.CreateProperty(longName.c_str(), eValueInt, nullptr, false, false, nullptr);
    YProperty* second = object.CreateProperty(longName.c_str(), eValueInt, nullptr, false, false, nullptr);
    // 5000 characters and two more. Comparing and searching the whole string would show a name cut
    // to a fixed length.
    EXPECT_EQ(second->GetName(), longName + " 0");
    EXPECT_EQ(object.FindProperty((longName + " 0").c_str()), second);
}

// The lowest free numbered name, worked out by walking the list.
std::string ExpectedName(const YObject& object, const std::string& name)
{
    // A set is enough because a name listed twice is simply taken; how often does not matter.
    std::set<std::string> taken;
    for (const std::string& n : Names(object))
        taken.insert(n);
    if (!taken.count(name))
        return name;
    // The loop needs no bound, as a finite list cannot take every number. With "Weight", "Weight
    // 0" and "Weight 2" taken it stops at n = 1 and answers "Weight 1".
    for (int n = 0;; ++n)
        if (!taken.count(name + " " + std::to_string(n)))
            return name + " " + std::to_string(n);
}

TEST(YObjectProperties, LongListsNameAndFindLikeShortOnes)
{
    // Creations, destructions and renames in random order: every new name
    // is the lowest free one and every name is found, before and after the
    // list grows long enough to be indexed.
    YObject object;
    // The standard fixes the output of mt19937 for a given seed, so the step number in a failure
    // message names the same state on each run.
    std::mt19937 random(7);
    // "Weight 3" is a base of its own and also a number that "Weight" can reach, so the two series
    // get in each other's way. Once it is taken, asking for it again gives "Weight 3 0".
    const char* bases[] = {"Weight", "Weight 3", "W"};
    for (int step = 0; step < 1500; ++step) {
        // Of ten outcomes six create, two destroy and two rename. The list therefore grows by
        // about 0.4 entries a step, some 600 over the run, and crosses from short to indexed on
        // the way.
        const int what = static_cast<int>(random() % 10);
        const int count = object.GetPropertyCount();
        if (what < 6 || count == 0) {
            const std::string base = bases[random() % 3];
            // Worked out before the creation, because afterwards the new property itself would
            // count as taking the name.
            const std::string expected = ExpectedName(object, base);
            YProperty* property = object.CreateProperty(base.c_str(), eValueInt, nullptr, false, false, nullptr);
            ASSERT_NE(property, nullptr);
            ASSERT_EQ(property->GetName(), expected) << step;
        } else if (what < 8) {
            object.DestroyProperty(static_cast<int>(random() % static_cast<unsigned>(count)));
        } else {
            YProperty* property = object.GetProperty(static_cast<int>(random() % static_cast<unsigned>(count)));
            // Renaming with false does no numbering, so two properties may end up with the same
            // name out of "W 0" to "W 39".
            const std::string name = "W " + std::to_string(random() % 40);
            ASSERT_TRUE(property->SetName(name.c_str(), false));
        }
        for (int i = 0; i < object.GetPropertyCount(); ++i) {
            YProperty* property = object.GetProperty(i);
            YProperty* found = object.FindProperty(property->GetName());
            ASSERT_NE(found, nullptr);
            // The property found may stand before i, since renames can leave duplicates and the
            // first entry of a name answers. It must not stand after i.
            ASSERT_LE(object.IndexOfProperty(found), i) << step;
        }
        // A creation would reach this name after "W" and "W 0" to "W 999" were all taken, and
        // renames stop at 39, so the search has to fail.
        ASSERT_EQ(object.FindProperty("W 1000"), nullptr);
    }
    EXPECT_GT(object.GetPropertyCount(), 100);
}

TEST(YObjectProperties, FindsTheFirstPropertyOfAnExactName)
{
    YObject object;
    YPropertyDouble member;
    // Bind gives the member its name and owner but does not list it. "Size" is therefore still
    // free when the next line creates a property of that name, and AddProperty then lists the
    // member under the same name without numbering it.
    member.Bind("Size", &object);
    YProperty* dynamic = object.CreateProperty("Size", eValueDouble, nullptr, false, false, nullptr);
    object.AddProperty(&member);
    EXPECT_EQ(dynamic->GetName(), std::string("Size"));
    EXPECT_EQ(object.FindProperty("Size"), dynamic);
    EXPECT_EQ(object.FindProperty("size"), nullptr);
    EXPECT_EQ(object.FindProperty("Siz"), nullptr);
    EXPECT_EQ(object.FindProperty(nullptr), nullptr);
    // A long list with the name twice: still the first.
    for (int i = 0; i < 40; ++i)
        ASSERT_NE(object.CreateProperty("Other", eValueInt, nullptr, false, false, nullptr), nullptr);
    // Lists the member a second time, behind the 40 others, so the name stands in the list three
    // times.
    object.AddProperty(&member);
    EXPECT_EQ(object.FindProperty("Size"), dynamic);
    // Taking a property out by pointer leaves it alive in the caller's hands, which is why it is
    // released below, once the search has passed on to the member.
    ASSERT_EQ(object.RemovePropertyByPointer(dynamic), 0);
    EXPECT_EQ(object.FindProperty("Size"), &member);
    dynamic->Release();
    // The member is still listed twice. The loop asks again until an answer other than 0 says that
    // no entry of it is left.
    while (object.RemovePropertyByPointer(&member) == 0) {
    }
    EXPECT_EQ(object.FindProperty("Size"), nullptr);
}

TEST(YObjectProperties, FlagsOfTheRequestAndTheObject)
{
    YObject object;
    YProperty* animatable = object.CreateProperty("A", eValueDouble, nullptr, true, true, nullptr);
    ASSERT_NE(animatable, nullptr);
    EXPECT_TRUE(animatable->IsAnimatable());
    EXPECT_TRUE(animatable->IsUserDefined());
    // The flag works on later requests alone: the user-defined "A" stays, a user-defined "B" is
    // refused, and the plain "B" after it is made.
    object.SetObjectFlag(YObject::kNoUserProperties);
    EXPECT_EQ(object.CreateProperty("B", eValueDouble, nullptr, false, true, nullptr), nullptr);
    YProperty* plain = object.CreateProperty("B", eValueDouble, nullptr, false, false, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->IsUserDefined());
    EXPECT_EQ(object.GetPropertyCount(), 2);
}

TEST(YObjectProperties, AnObjectThatKeepsNoPropertyGetsNone)
{
    RefusingObject object;
    EXPECT_EQ(object.CreateProperty("A", eValueInt, nullptr, false, false, nullptr), nullptr);
    EXPECT_EQ(object.GetPropertyCount(), 0);
}

TEST(YObjectProperties, ARefusedPropertyLeavesTheListAsItWas)
{
    // The list is grown before each property is made; a refusal keeps the
    // entries there were, whether the list was full or not.
    for (const int kept : {0, 3, 4, 5, 8, 12, 16, 24}) {
        SCOPED_TRACE(kept);
        ChoosyObject object;
        for (int i = 0; i < kept; ++i)
            ASSERT_NE(object.CreateProperty(("P" + std::to_string(i)).c_str(), eValueInt, nullptr, false, false,
                                            nullptr),
                      nullptr);
        // A copy taken before the refusal, to compare order and names afterwards and not just the
        // count.
        const std::vector<std::string> names = Names(object);
        object.refuse = true;
        EXPECT_EQ(object.CreateProperty("Late", eValueInt, nullptr, false, false, nullptr), nullptr);
        ASSERT_EQ(object.GetPropertyCount(), kept);
        EXPECT_EQ(Names(object), names);
        object.refuse = false;
        ASSERT_NE(object.CreateProperty("Late", eValueInt, nullptr, false, false, nullptr), nullptr);
        EXPECT_EQ(object.GetPropertyCount(), kept + 1);
        // The accepted property stands at index kept, straight behind the old entries, so the
        // refused one left no gap.
        EXPECT_EQ(object.FindProperty("Late"), object.GetProperty(kept));
    }
}

TEST(YObjectProperties, ReferencePropertiesNameAndLimitThemselvesAfterTheirTarget)
{
    YObject cube, other;
    cube.SetName("Cube");
    YProperty* weight = cube.CreateProperty("Weight", eValueDouble, nullptr, true, false, nullptr);
    weight->SetLimits(-2.0, 5.0);
    YProperty* reference = other.CreateReferenceProperty(weight, nullptr);
    ASSERT_NE(reference, nullptr);
    // Without a name of its own a reference is called after the target: the owner's name, a dot
    // and the property's name. It also takes over the limits and the animatable flag, and is
    // user-defined without being asked to be.
    EXPECT_STREQ(reference->GetName(), "Cube.Weight");
    EXPECT_TRUE(reference->IsReference());
    EXPECT_TRUE(reference->IsUserDefined());
    EXPECT_TRUE(reference->IsAnimatable());
    // The flag marks a name given by the caller. It is clear here and set on "Link" below.
    EXPECT_FALSE(reference->TestDefinitionFlag(YPropertyDef::kNamedReference));
    EXPECT_EQ(reference->GetMinLimit(), -2.0);
    EXPECT_EQ(reference->GetMaxLimit(), 5.0);
    EXPECT_EQ(reference->GetReferencedProperty(), weight);

    YProperty* named = other.CreateReferenceProperty(weight, "Link");
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->GetName(), "Link");
    EXPECT_TRUE(named->TestDefinitionFlag(YPropertyDef::kNamedReference));
    // A target without an owning object.
    YPropertyInt loose;
    loose.InitNameAndType("Loose", eValueInt);
    YProperty* toLoose = other.CreateReferenceProperty(&loose, "");
    ASSERT_NE(toLoose, nullptr);
    // An empty name counts as none, and without an owner the part before the dot stays empty.
    EXPECT_STREQ(toLoose->GetName(), ".Loose");
    // The target is a local that goes before the object holding the reference, so the reference is
    // destroyed here by hand. This also brings the count at the end down to the two made from
    // weight.
    other.DestroyPropertyByPointer(toLoose);

    YProperty* objectTyped = cube.CreateProperty("Target", eValueObject, nullptr, false, false, nullptr);
    // Properties of object type cannot be referred to; neither this request nor the null one after
    // it adds an entry.
    EXPECT_EQ(other.CreateReferenceProperty(objectTyped, nullptr), nullptr);
    EXPECT_EQ(other.CreateReferenceProperty(nullptr, "X"), nullptr);
    other.SetObjectFlag(YObject::kNoUserProperties);
    EXPECT_EQ(other.CreateReferenceProperty(weight, "Y"), nullptr);
    EXPECT_EQ(other.GetPropertyCount(), 2);
}

TEST(YObjectProperties, AReferenceWhoseTargetRefusesTheLinkIsTakenBack)
{
    YObject cube, other;
    YProperty* weight = cube.CreateProperty("Weight", eValueDouble, nullptr, false, false, nullptr);
    // Without this flag the target turns down the connection. The reference then has to be taken
    // out of the list again, which the counts of 0 on both sides show.
    weight->RemoveFlags(YPlug::kAcceptsDestinations);
    EXPECT_EQ(other.CreateReferenceProperty(weight, "Link"), nullptr);
    EXPECT_EQ(other.GetPropertyCount(), 0);
    EXPECT_EQ(weight->GetDstCount(), 0);
}

TEST(YObjectProperties, RemovingAPropertyDestroysTheReferencesToIt)
{
    YObject cube, a, b;
    YProperty* weight = cube.CreateProperty("Weight", eValueDouble, nullptr, false, false, nullptr);
    YProperty* size = cube.CreateProperty("Size", eValueDouble, nullptr, false, false, nullptr);
    YProperty* toWeight = a.CreateReferenceProperty(weight, nullptr);
    (void)b.CreateReferenceProperty(weight, "W");
    (void)b.CreateReferenceProperty(weight, "W2");
    (void)a.CreateReferenceProperty(size, nullptr);
    // The three are toWeight, "W" and "W2"; the reference to size counts for its own target.
    ASSERT_EQ(weight->GetReferencingCount(), 3);
    // Removing a reference destroys nothing else.
    ASSERT_EQ(a.DestroyPropertyByPointer(toWeight), 0);
    EXPECT_EQ(cube.GetPropertyCount(), 2);
    EXPECT_EQ(b.GetPropertyCount(), 2);
    EXPECT_EQ(weight->GetReferencingCount(), 2);
    // Destroying the target ends the references in another object's list too: b loses both of its
    // entries, while a keeps the one that refers to size.
    ASSERT_EQ(cube.DestroyPropertyByPointer(weight), 0);
    EXPECT_EQ(Names(b), std::vector<std::string>());
    // The cube has no name here, so the derived name begins with the dot.
    EXPECT_EQ(Names(a), std::vector<std::string>({".Size"}));
    EXPECT_EQ(Names(cube), std::vector<std::string>({"Size"}));
    // An answer of 1 means the list holds no such pointer; null gets the same answer.
    EXPECT_EQ(cube.DestroyPropertyByPointer(weight), 1);
    EXPECT_EQ(cube.RemovePropertyByPointer(nullptr), 1);
}

TEST(YObjectProperties, DestroyingABoundMemberDisconnectsItButKeepsIt)
{
    YObject object, source;
    YPropertyDouble member;
    member.Bind("Member", &object);
    object.AddProperty(&member);
    YProperty* feed = source.CreateProperty("Feed", eValueDouble, nullptr, false, false, nullptr);
    ASSERT_TRUE(member.ConnectSrc(feed));
    // The member's storage belongs to this function, not to the object. Destroying it therefore
    // takes out the entry and cuts the link to feed, but the plug itself lives on, as the
    // reference made below shows.
    ASSERT_EQ(object.DestroyPropertyByPointer(&member), 0);
    EXPECT_EQ(object.GetPropertyCount(), 0);
    EXPECT_EQ(member.GetSrcCount(), 0);
    EXPECT_EQ(feed->GetDstCount(), 0);
    EXPECT_TRUE(YPlugRef(&member).IsValid());
}

TEST(YObjectProperties, UserPropertiesAreCountedFoundAndDestroyed)
{
    YObject object;
    YProperty* plain = object.CreateProperty("Plain", eValueInt, nullptr, false, false, nullptr);
    YProperty* u0 = object.CreateProperty("U", eValueInt, nullptr, false, true, nullptr);
    (void)object.CreateProperty("Plain2", eValueInt, nullptr, false, false, nullptr);
    YProperty* u1 = object.CreateProperty("U", eValueDouble, nullptr, false, true, nullptr);
    // User indexes count the user-defined entries alone. The list is Plain, U, Plain2, "U 0", so
    // user index 0 is list index 1 and user index 1 is list index 3. Indexes outside the range
    // answer null.
    EXPECT_EQ(object.GetUserPropertyCount(), 2);
    EXPECT_EQ(object.GetUserProperty(0), u0);
    EXPECT_EQ(object.GetUserProperty(1), u1);
    EXPECT_EQ(object.GetUserProperty(2), nullptr);
    EXPECT_EQ(object.GetUserProperty(-1), nullptr);
    object.RemoveUserProperty(plain); // not user-defined: kept
    object.RemoveUserProperty(nullptr);
    EXPECT_EQ(object.GetPropertyCount(), 4);
    YObject other;
    YProperty* foreign = other.CreateProperty("F", eValueInt, nullptr, false, true, nullptr);
    object.RemoveUserProperty(foreign); // not in the list: kept
    EXPECT_EQ(other.GetPropertyCount(), 1);
    EXPECT_EQ(object.DestroyUserProperty(0), 0);
    EXPECT_EQ(object.GetUserProperty(0), u1);
    // After the first was destroyed "U 0" moved down to user index 0, so index 1 is out of range
    // and the call answers 1.
    EXPECT_EQ(object.DestroyUserProperty(1), 1);
    object.RemoveUserProperty(u1);
    EXPECT_EQ(Names(object), std::vector<std::string>({"Plain", "Plain2"}));
}

TEST(YObjectProperties, UserPropertiesReferringToAndLinkedToAProperty)
{
    YObject cube, object;
    YProperty* weight = cube.CreateProperty("Weight", eValueDouble, nullptr, false, false, nullptr);
    YProperty* first = object.CreateReferenceProperty(weight, "First");
    (void)object.CreateProperty("Own", eValueInt, nullptr, false, true, nullptr);
    (void)object.CreateReferenceProperty(weight, "Third");
    YProperty* own = object.GetUserProperty(1);
    // The answer is a user index, and the last match wins: "First" at 0 and "Third" at 2 both
    // refer to weight. A user property also matches itself, so own gives 1.
    EXPECT_EQ(object.IndexOfUserPropertyFor(weight), 2);
    EXPECT_EQ(object.IndexOfUserPropertyFor(own), 1);
    EXPECT_EQ(object.IndexOfUserPropertyFor(nullptr), -1);
    EXPECT_EQ(object.FindUserPropertyLinkedTo(weight), object.GetUserProperty(2));
    object.DestroyUserProperty(2);
    EXPECT_EQ(object.FindUserPropertyLinkedTo(weight), first);
    // With "Third" gone the search falls back to "First".
    EXPECT_EQ(object.IndexOfUserPropertyFor(weight), 0);
    // Unlike the index search above, this one looks at links alone, so a property that nothing
    // refers to is not found even though it is in the list.
    EXPECT_EQ(object.FindUserPropertyLinkedTo(own), nullptr);
    EXPECT_EQ(object.FindUserPropertyLinkedTo(nullptr), nullptr);
}

TEST(YObjectProperties, PropertiesMadeLikeOthers)
{
    YObject from, into;
    const YDataType* vector = YDataType::Find("Vector");
    YProperty* animated = from.CreateProperty("Offset", eValueVector3D, vector, true, true, nullptr);
    animated->SetLimits(-1.0, 1.0);
    // Given a data type although it is not animatable, to show below which of the two copies
    // carries the type over.
    YProperty* plain = from.CreateProperty("Count", eValueEnum, vector, false, false, nullptr);
    YProperty* reference = from.CreateReferenceProperty(animated, "Ref");
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(into.CreatePropertyLike(nullptr), nullptr);

    YProperty* a = into.CreatePropertyLike(animated);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->GetName(), "Offset");
    EXPECT_EQ(a->GetPropertyType(), eValueVector3D);
    EXPECT_EQ(a->GetDefinition().dataType, vector);
    EXPECT_TRUE(a->IsAnimatable());
    EXPECT_TRUE(a->IsUserDefined());
    EXPECT_EQ(a->GetMinLimit(), -1.0);
    EXPECT_EQ(a->GetMaxLimit(), 1.0);

    YProperty* b = into.CreatePropertyLike(plain);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetPropertyType(), eValueEnum);
    // The source has the vector type, yet the copy has none: the data type comes along with an
    // animatable property, as for "Offset", and not with this one.
    EXPECT_EQ(b->GetDefinition().dataType, nullptr);
    EXPECT_FALSE(b->IsAnimatable() || b->IsUserDefined());

    // An animatable reference has no data type to take its value type
    // from: it is made a reference to the same target all the same.
    ASSERT_TRUE(reference->IsAnimatable());
    YProperty* c = into.CreatePropertyLike(reference);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsReference());
    // The copy points at the same target as the original reference, not at the reference itself.
    EXPECT_EQ(c->GetReferencedProperty(), animated);
    EXPECT_EQ(c->GetMinLimit(), -1.0);
}

TEST(YObjectProperties, CopiesUserPropertiesAndTheirValues)
{
    YObject from, into;
    YProperty* plain = from.CreateProperty("Plain", eValueDouble, nullptr, false, false, nullptr);
    YProperty* u = from.CreateProperty("U", eValueDouble, nullptr, false, true, nullptr);
    YProperty* v = from.CreateProperty("V", eValueString, nullptr, false, true, nullptr);
    plain->SetDouble(1.5);
    u->SetDouble(2.5);
    v->SetString("text");
    YProperty* mine = into.CreateProperty("Plain", eValueDouble, nullptr, false, false, nullptr);

    into.CopyFrom(&from, YObject::kCopyUserProperties);
    EXPECT_EQ(Names(into), std::vector<std::string>({"Plain", "U", "V"}));
    // Making the properties and copying their values are separate flags: "U" exists now but still
    // has its start value.
    EXPECT_EQ(into.GetProperty(1)->GetDouble(), 0.0);
    into.CopyFrom(&from, YObject::kCopyUserPropertyValues);
    EXPECT_EQ(into.GetProperty(1)->GetDouble(), 2.5);
    EXPECT_STREQ(into.GetProperty(2)->ToString().Buffer(), "text");
    EXPECT_EQ(mine->GetDouble(), 0.0); // not user-defined
    into.CopyFrom(&from, YObject::kCopyPropertyValues);
    // "Plain" is plain in both objects, so it takes its value under this flag only; the user value
    // flag left it at 0.0.
    EXPECT_EQ(mine->GetDouble(), 1.5);

    // All three at once, in their order: the user properties are made before
    // their values are copied.
    YObject third;
    third.CopyFrom(&from, YObject::kCopyPropertyValues | YObject::kCopyUserProperties |
                              YObject::kCopyUserPropertyValues);
    // "Plain" is missing from the new object: it is not user-defined, so it is not made, and its
    // value has nowhere to go.
    EXPECT_EQ(Names(third), std::vector<std::string>({"U", "V"}));
    EXPECT_EQ(third.GetProperty(0)->GetDouble(), 2.5);
    // A user property of the same name that is not user-defined takes nothing.
    YObject fourth;
    YProperty* notUser = fourth.CreateProperty("U", eValueDouble, nullptr, false, false, nullptr);
    fourth.CopyUserPropertyValues(&from);
    EXPECT_EQ(notUser->GetDouble(), 0.0);
}

// A source may list a user property another object owns and releases; its
// entry then names nothing, and the copy passes over it.
TEST(YObjectProperties, CopyingUserPropertyValuesPassesOverAListedPropertyThatIsGone)
{
    YObject owner, from, into;
    // Owned by one object and listed in another. Destroying it through its owner does not touch
    // the foreign list.
    YProperty* borrowed = owner.CreateProperty("Gone", eValueDouble, nullptr, false, true, nullptr);
    ASSERT_NE(borrowed, nullptr);
    (void)from.AddProperty(borrowed);
    from.CreateProperty("U", eValueDouble, nullptr, false, true, nullptr)->SetDouble(4.0);
    YProperty* mine = into.CreateProperty("U", eValueDouble, nullptr, false, true, nullptr);
    ASSERT_EQ(owner.DestroyPropertyByPointer(borrowed), 0);
    // The entry stays in place and is counted, but reads as null, so code that walks a list has to
    // check each pointer before using it.
    ASSERT_EQ(from.GetPropertyCount(), 2);
    ASSERT_EQ(from.GetProperty(0), nullptr);
    into.CopyUserPropertyValues(&from);
    EXPECT_EQ(mine->GetDouble(), 4.0);
}

TEST(YObjectProperties, CopyingItsOwnUserPropertiesCopiesThoseItHadOnce)
{
    YObject object;
    (void)object.CreateProperty("U", eValueInt, nullptr, false, true, nullptr);
    (void)object.CreateProperty("V", eValueInt, nullptr, false, true, nullptr);
    object.CopyUserProperties(&object);
    // Source and target are one list that grows during the copy. Just the two properties present
    // at the start are copied; following the growing list would never end.
    EXPECT_EQ(Names(object), std::vector<std::string>({"U", "V", "U 0", "V 0"}));
    object.CopyUserProperties(nullptr);
    // Neither a null source nor the object itself as the source of values adds an entry.
    object.CopyUserPropertyValues(&object);
    EXPECT_EQ(object.GetPropertyCount(), 4);
}

TEST(YObjectProperties, ListChangeHooksMayChangeTheList)
{
    // Each addition of "A" makes a "B" from the hook; each removal of an "A"
    // destroys the first "B". Names stay unique and findable throughout,
    // below and above the indexed length.
    HookedObject object;
    object.onChange = [&](int change, YProperty* property) {
        // The name is copied before the action changes anything, and the property is taken to be
        // there for every change code.
        const std::string name = property->GetName();
        // Code 11 comes with an addition and 12 with a removal. The test for a leading A keeps the
        // hook from answering its own "B" additions, which would go on without end.
        if (change == 11 && name.rfind("A", 0) == 0)
            object.CreateProperty("B", eValueInt, nullptr, false, false, nullptr);
        if (change == 12 && name.rfind("A", 0) == 0)
            object.DestroyPropertyByPointer(object.FindProperty("B"));
    };
    for (int i = 0; i < 30; ++i)
        ASSERT_NE(object.CreateProperty("A", eValueInt, nullptr, false, false, nullptr), nullptr);
    // Thirty of each: "A" and "A 0" to "A 28", and the same for "B".
    EXPECT_EQ(object.GetPropertyCount(), 60);
    EXPECT_NE(object.FindProperty("B 28"), nullptr);
    EXPECT_NE(object.FindProperty("A 28"), nullptr);
    object.DestroyPropertyByPointer(object.FindProperty("A 3"));
    EXPECT_EQ(object.FindProperty("B"), nullptr);
    // Two fewer than 60: "A 3" and the "B" its removal took along.
    EXPECT_EQ(object.GetPropertyCount(), 58);
    YProperty* again = object.CreateProperty("A", eValueInt, nullptr, false, false, nullptr);
    // "A 3" is the lowest free name again, and the hook adds a "B" behind it, which gets the bare
    // name freed above.
    EXPECT_STREQ(again->GetName(), "A 3");
    EXPECT_STREQ(object.GetProperty(object.GetPropertyCount() - 1)->GetName(), "B");
    // The first code heard is 8, ahead of the 11 that sets the hook off, so one addition is
    // announced more than once.
    EXPECT_EQ(object.changes.front(), 8);
}

TEST(YObjectProperties, AnObjectReleasedByItsHookDiesAfterTheCreation)
{
    auto* object = new HookedObject;
    const YPlugRef ref(object);
    bool released = false;
    object->onChange = [&](int change, YProperty*) {
        // The released flag keeps a later addition from giving up the same reference twice.
        if (change == 11 && !released) {
            released = true;
            object->Release();
        }
    };
    {
        // The hold keeps the object alive through the release inside the hook, so CreateProperty
        // can finish and its result be read. The object dies when the hold goes at the end of the
        // block, and the check on ref must stay behind it.
        YPlugHold hold(object);
        YProperty* property = object->CreateProperty("A", eValueDouble, nullptr, true, false, nullptr);
        ASSERT_NE(property, nullptr);
        EXPECT_TRUE(property->IsAnimatable());
        EXPECT_TRUE(ref.IsValid());
    }
    EXPECT_FALSE(ref.IsValid());
}

TEST(YObjectProperties, RenamedPropertiesAreFoundUnderTheirNewNames)
{
    YObject object;
    std::vector<YProperty*> properties;
    for (int i = 0; i < 50; ++i)
        properties.push_back(object.CreateProperty("P", eValueInt, nullptr, false, false, nullptr));
    // The names are "P" and "P 0" to "P 48", so entry 10 is "P 9". Renaming it frees that number,
    // and the next creation has to take it.
    ASSERT_TRUE(properties[10]->SetName("Renamed", false));
    EXPECT_EQ(object.FindProperty("Renamed"), properties[10]);
    EXPECT_EQ(object.FindProperty("P 9"), nullptr);
    YProperty* next = object.CreateProperty("P", eValueInt, nullptr, false, false, nullptr);
    EXPECT_STREQ(next->GetName(), "P 9");
    // A rename with its own numbering.
    ASSERT_TRUE(properties[20]->SetName("Renamed", true));
    // SetName starts its own numbering at 1, while CreateProperty starts at 0, so this is "Renamed
    // 1" and not "Renamed 0".
    EXPECT_STREQ(properties[20]->GetName(), "Renamed 1");
    EXPECT_EQ(object.FindProperty("Renamed 1"), properties[20]);
    EXPECT_EQ(object.FindProperty("P 19"), nullptr);
    EXPECT_STREQ(object.CreateProperty("P", eValueInt, nullptr, false, false, nullptr)->GetName(), "P 19");
}

} // namespace

namespace {

TEST(YObjectProperties, APropertyOwnedElsewhereIsFoundUnderItsNewNameOnly)
{
    YObject other;
    YObject object;
    for (int i = 0; i < 40; ++i)
        (void)object.CreateProperty("P", eValueInt, nullptr, false, false, nullptr);
    YProperty* foreign = other.CreateProperty("Foreign", eValueInt, nullptr, false, false, nullptr);
    object.AddProperty(foreign);
    EXPECT_EQ(object.FindProperty("Foreign"), foreign);
    // The rename is heard by its owner only; the list still answers for it.
    ASSERT_TRUE(foreign->SetName("Moved", false));
    EXPECT_EQ(object.FindProperty("Foreign"), nullptr);
    EXPECT_EQ(object.FindProperty("Moved"), foreign);
    EXPECT_EQ(other.FindProperty("Moved"), foreign);
    // The foreign property's new name counts as taken in this list too, although the list did not
    // hear of the rename.
    EXPECT_STREQ(object.CreateProperty("Moved", eValueInt, nullptr, false, false, nullptr)->GetName(), "Moved 0");
    ASSERT_TRUE(foreign->SetName("P 3", false));
    // The list has "P" and "P 0" to "P 38"; the foreign property now repeats "P 3". The duplicate
    // frees nothing, so the next number is 39.
    EXPECT_STREQ(object.CreateProperty("P", eValueInt, nullptr, false, false, nullptr)->GetName(), "P 39");
    ASSERT_EQ(object.RemovePropertyByPointer(foreign), 0);

    // A listed property of its own taken by another owner leaves the list,
    // name and all: its later renames are none of this object's business.
    YProperty* taken = object.FindProperty("P 20");
    // Becoming a child of another object takes the property out of this list, which frees "P 20"
    // for the creation below.
    ASSERT_TRUE(other.AddChild(taken));
    ASSERT_TRUE(taken->SetName("Taken", false));
    EXPECT_EQ(object.FindProperty("Taken"), nullptr);
    EXPECT_EQ(object.FindProperty("P 20"), nullptr);
    EXPECT_STREQ(object.CreateProperty("P", eValueInt, nullptr, false, false, nullptr)->GetName(), "P 20");
    EXPECT_STREQ(object.CreateProperty("Taken", eValueInt, nullptr, false, false, nullptr)->GetName(), "Taken");
}

} // namespace

namespace {

// A property set with more members than a short list holds, which go
// before the object itself when it is deleted.
class WideSet : public YObject {
public:
    WideSet()
    {
        // The name is stored in the array before Bind is given a pointer to it, and the array
        // never moves its strings afterwards.
        for (int i = 0; i < 40; ++i) {
            names[i] = "Member " + std::to_string(i);
            members[i].Bind(names[i].c_str(), this);
            AddProperty(&members[i]);
        }
    }
    // Declared before the members, so the strings go after them. Both go before the YObject part
    // is destroyed, so the list still has 40 entries for members that are gone by then.
    std::string names[40];
    YPropertyInt members[40];
};

// A base whose destructor runs after the members of the class derived from
// it are gone, and looks at its list then.
class ListWatcher : public YObject {
public:
    // Runs between the end of the derived class's members and the destruction of the YObject part,
    // when the list still has entries for them. What it sees goes into static fields because the
    // object cannot be asked afterwards.
    ~ListWatcher() override
    {
        seenCount = GetPropertyCount();
        seenFirst = GetProperty(0);
        seenFound = FindProperty("Member");
    }
    static int seenCount;
    static YProperty* seenFirst;
    static YProperty* seenFound;
};
// No list has a count of -1, so the value shows whether the destructor has run at all.
int ListWatcher::seenCount = -1;
YProperty* ListWatcher::seenFirst = nullptr;
YProperty* ListWatcher::seenFound = nullptr;

class ShortSet : public ListWatcher {
public:
    ShortSet()
    {
        member.Bind("Member", this);
        AddProperty(&member);
    }
    YPropertyInt member;
};

TEST(YObjectProperties, TheEntryOfAMemberThatWentFirstReadsAsNone)
{
    // A pointer that is not null and is never followed. Without it, a null left over from the
    // start could pass for an answer from the destructor.
    ListWatcher::seenFirst = ListWatcher::seenFound = reinterpret_cast<YProperty*>(1);
    {
        ShortSet set;
        ASSERT_EQ(set.GetProperty(0), &set.member);
    }
    // The entry is still counted after its member went; just the pointer reads as null.
    EXPECT_EQ(ListWatcher::seenCount, 1);
    EXPECT_EQ(ListWatcher::seenFirst, nullptr);
    EXPECT_EQ(ListWatcher::seenFound, nullptr);
}

// As ShortSet, with a list long enough to keep a name index.
class LongSet : public ListWatcher {
public:
    LongSet()
    {
        // 39 others and the member make 40 entries, with the member last, so the search for its
        // name goes through the index.
        for (int i = 0; i < 39; ++i) {
            names[i] = "Other " + std::to_string(i);
            others[i].Bind(names[i].c_str(), this);
            AddProperty(&others[i]);
        }
        member.Bind("Member", this);
        AddProperty(&member);
    }
    std::string names[39];
    YPropertyInt others[39];
    YPropertyInt member;
};

TEST(YObjectProperties, TheIndexedNameOfAMemberThatWentFirstFindsNone)
{
    ListWatcher::seenFound = reinterpret_cast<YProperty*>(1);
    {
        LongSet set;
        ASSERT_EQ(set.FindProperty("Member"), &set.member);
    }
    // All 40 entries are still there, but the name found in the index leads to a member that is
    // gone, and the answer must be null.
    EXPECT_EQ(ListWatcher::seenCount, 40);
    EXPECT_EQ(ListWatcher::seenFound, nullptr);
}

TEST(YObjectProperties, ASetDeletedWithoutDestroyDropsItsLongListCleanly)
{
    YObject other;
    std::vector<YPlugRef> dynamic;
    {
        WideSet set;
        EXPECT_EQ(set.FindProperty("Member 39"), &set.members[39]);
        // "Member 1" is taken by a bound member, so the five become "Member 1 0" to "Member 1 4".
        // They are owned by the set and have to end with it, which the references check below.
        for (int i = 0; i < 5; ++i)
            dynamic.emplace_back(set.CreateProperty("Member 1", eValueDouble, nullptr, false, true, nullptr));
        EXPECT_STREQ(static_cast<YProperty*>(dynamic.back().Get())->GetName(), "Member 1 4");
        (void)other.CreateReferenceProperty(set.FindProperty("Member 1 0"), "Link");
        EXPECT_EQ(other.GetPropertyCount(), 1);
    }
    for (const YPlugRef& ref : dynamic)
        EXPECT_FALSE(ref.IsValid());
    // The link in the other object pointed to one of the five, so it went when its target did.
    EXPECT_EQ(other.GetPropertyCount(), 0);
}

} // namespace

namespace {

// An object that runs an action after each value set on its properties.
class ValueHookObject : public YObject {
public:
    bool ForwardValueEvent(const YPlugChain* chain, int event, YPlug* plug, const void* value1, const void* value2,
                           intptr_t value3) override
    {
        // The base class deals with the event before the action runs, so the value is already set
        // when the action empties a list. The answer is saved first and the action cannot change
        // it.
        const bool answer = YObject::ForwardValueEvent(chain, event, plug, value1, value2, value3);
        if (event == kEventAfterValueSet && onValue)
            onValue();
        return answer;
    }
    std::function<void()> onValue;
};

TEST(YObjectProperties, CopiesSurviveValueHandlersThatEmptyTheSource)
{
    YObject from;
    for (const char* name : {"A", "B", "C"})
        from.CreateProperty(name, eValueDouble, nullptr, false, true, nullptr)->SetDouble(1.0);
    ValueHookObject into;
    into.CopyUserProperties(&from);
    ASSERT_EQ(into.GetPropertyCount(), 3);
    // Fires after the first value is set, while the copy is still under way: "A" has its 1.0 by
    // then, and "B" and "C" lose their source before their turn.
    into.onValue = [&] { from.RemoveAllProperties(); };
    into.CopyUserPropertyValues(&from);
    EXPECT_EQ(into.GetProperty(0)->GetDouble(), 1.0);
    EXPECT_EQ(into.GetProperty(1)->GetDouble(), 0.0);
    EXPECT_EQ(from.GetPropertyCount(), 0);

    for (const char* name : {"A", "B", "C"})
        from.CreateProperty(name, eValueDouble, nullptr, false, true, nullptr)->SetDouble(2.0);
    into.CopyPropertyValues(&from);
    EXPECT_EQ(into.GetProperty(0)->GetDouble(), 2.0);
    // "A" and "C" stand at the same index in both objects, so just the emptied source keeps "C" at
    // 0.0.
    EXPECT_EQ(into.GetProperty(2)->GetDouble(), 0.0);
    // And a handler that empties the object copied into.
    for (const char* name : {"A", "B", "C"})
        from.CreateProperty(name, eValueDouble, nullptr, false, true, nullptr)->SetDouble(3.0);
    // From here on the source stays whole and the target empties itself instead. The copy first
    // makes three more properties, then the first value set removes all of them.
    into.onValue = [&] { into.RemoveAllProperties(); };
    into.CopyFrom(&from, YObject::kCopyUserPropertyValues | YObject::kCopyUserProperties);
    EXPECT_EQ(into.GetPropertyCount(), 0);
}

} // namespace

namespace {

// An object whose listener destroys a property when its limits change to
// the ones given.
class LimitHookObject : public YObject {
public:
    bool OnPropertyListChanged(int change, YProperty* property, bool owned, intptr_t extra) override
    {
        // Moves the limits away from their start values while the property is being added, so that
        // setting them back afterwards counts as a change the listener hears.
        if (change == 11 && widenOnAdd)
            property->SetLimits(-5.0, 5.0);
        return YObject::OnPropertyListChanged(change, property, owned, extra);
    }
    bool ForwardEvent(const YPlugChain* chain, int event, YPlug* plug, const void* value1, const void* value2,
                      intptr_t value3) override
    {
        const bool answer = YObject::ForwardEvent(chain, event, plug, value1, value2, value3);
        auto* property = static_cast<YProperty*>(plug);
        // The object itself may be the plug of an event, so it is ruled out before GetMinLimit is
        // called on the cast pointer. After the destruction the property is not touched again, and
        // the answer was taken before.
        if (event == kEventLimitsChanged && plug != this && property->GetMinLimit() == doomedMin)
            DestroyPropertyByPointer(property);
        return answer;
    }
    bool widenOnAdd = false;
    // No test here sets a minimum of 1000, so nothing is destroyed until a test picks its own
    // value.
    double doomedMin = 1000.0;
};

TEST(YObjectProperties, APropertyDestroyedByItsLimitListenerIsNotAnswered)
{
    YObject from;
    YProperty* ranged = from.CreateProperty("Ranged", eValueDouble, nullptr, false, true, nullptr);
    ranged->SetLimits(-1.0, 1.0);
    LimitHookObject into;
    into.doomedMin = -1.0;
    // The property is listed first and gets its limits from ranged after that. The minimum of -1
    // matches the doomed one, the listener destroys the property, and the creation must answer
    // null and not the old pointer.
    EXPECT_EQ(into.CreatePropertyLike(ranged), nullptr);
    EXPECT_EQ(into.CreateReferenceProperty(ranged, "Link"), nullptr);
    EXPECT_EQ(into.GetPropertyCount(), 0);
    EXPECT_EQ(ranged->GetDstCount(), 0);
    // The start limits set again after a list hook changed them.
    into.widenOnAdd = true;
    into.doomedMin = 0.0;
    // The hook sets the minimum to -5, which is not the doomed one. CreateProperty then puts back
    // the start limits 0 and 100, the minimum matches 0, and the property is gone before the call
    // returns.
    EXPECT_EQ(into.CreateProperty("New", eValueDouble, nullptr, true, false, nullptr), nullptr);
    EXPECT_EQ(into.GetPropertyCount(), 0);
}

} // namespace

namespace {

TEST(YObjectProperties, ValueCopiesPairPropertiesOfOneNameAtOneIndex)
{
    YObject from, into;
    const struct {
        const char* mine;
        const char* theirs;
        bool animatable;
        double expected;
    } cases[] = {
        {"Same", "Same", false, 7.0},
        {"Mine", "Theirs", false, 0.0},  // names differ
        {"Late", "Early", false, 0.0},   // the name is found elsewhere in the list
        {"Early", "Late", false, 0.0},
        {"Moving", "Moving", true, 0.0}, // animatable
    };
    for (const auto& c : cases) {
        (void)into.CreateProperty(c.mine, eValueDouble, nullptr, c.animatable, false, nullptr);
        // Every source value is 7 and every target starts at 0, so 0.0 in the table means nothing
        // was copied.
        from.CreateProperty(c.theirs, eValueDouble, nullptr, c.animatable, false, nullptr)->SetDouble(7.0);
    }
    into.CopyPropertyValues(&from);
    for (int i = 0; i < into.GetPropertyCount(); ++i)
        EXPECT_EQ(into.GetProperty(i)->GetDouble(), cases[i].expected) << cases[i].mine;
}

TEST(YObjectProperties, RemovingAReferenceKeepsTheReferencesToIt)
{
    YObject cube, a, b;
    YProperty* weight = cube.CreateProperty("Weight", eValueDouble, nullptr, false, false, nullptr);
    YProperty* first = a.CreateReferenceProperty(weight, "First");
    ASSERT_NE(first, nullptr);
    // A reference to a reference: "Second" hangs on first, which hangs on weight.
    ASSERT_NE(b.CreateReferenceProperty(first, "Second"), nullptr);
    ASSERT_EQ(first->GetReferencingCount(), 1);
    // Taken out of its list, the reference keeps its link and whatever
    // refers to it; releasing it breaks the link, which ends "Second".
    ASSERT_EQ(a.RemovePropertyByPointer(first), 0);
    EXPECT_EQ(Names(b), std::vector<std::string>({"Second"}));
    EXPECT_TRUE(first->IsConnectedSrc(weight));
    // Taken out of the list, the property is the caller's to release. The release cuts its links,
    // and that destroys "Second" in the other object.
    first->Release();
    EXPECT_EQ(Names(b), std::vector<std::string>());
}

} // namespace

namespace {

TEST(YObjectProperties, AnOwnedPropertyListedTwiceLeavesTheListWhenItsHeldReleaseEnds)
{
    YObject object;
    YProperty* twice = object.CreateProperty("Twice", eValueInt, nullptr, false, false, nullptr);
    object.AddProperty(twice);
    ASSERT_EQ(object.GetPropertyCount(), 2);
    const YPlugRef ref(twice);
    {
        YPlugHold hold(twice);
        // Answers 0 although the property lives on: the hold puts off its end, and both entries
        // are gone once the hold is.
        ASSERT_EQ(object.DestroyPropertyByPointer(twice), 0);
        EXPECT_TRUE(ref.IsValid());
    }
    EXPECT_FALSE(ref.IsValid());
    EXPECT_EQ(object.GetPropertyCount(), 0);
    EXPECT_EQ(object.FindProperty("Twice"), nullptr);

    // The object going first, while the property is still held.
    auto* owner = new YObject;
    YProperty* held = owner->CreateProperty("Held", eValueInt, nullptr, false, false, nullptr);
    owner->AddProperty(held);
    const YPlugRef heldRef(held);
    {
        YPlugHold hold(held);
        ASSERT_EQ(owner->DestroyPropertyByPointer(held), 0);
        owner->Release();
        ASSERT_TRUE(heldRef.IsValid());
        // The owner went first, so the held property has no owner left to tell when it ends.
        EXPECT_EQ(held->GetOwner(), nullptr);
    }
    EXPECT_FALSE(heldRef.IsValid());
}

} // namespace

namespace {

TEST(YObjectProperties, APropertyListedTwiceInALongListIsRenamedAtBothEntries)
{
    YObject object;
    for (int i = 0; i < 40; ++i)
        ASSERT_NE(object.CreateProperty("P", eValueInt, nullptr, false, false, nullptr), nullptr);
    YPropertyDouble member;
    member.Bind("Size", &object);
    object.AddProperty(&member);
    object.AddProperty(&member);
    ASSERT_EQ(object.GetPropertyCount(), 42);
    EXPECT_EQ(object.IndexOfProperty(&member), 40);
    // Both entries, 40 and 41, stand for the same plug, so the old name has to vanish from the
    // index for both.
    ASSERT_TRUE(member.SetName("Big", false));
    EXPECT_EQ(object.FindProperty("Size"), nullptr);
    // The first entry answers for the new name once the second is gone.
    ASSERT_EQ(object.RemoveProperty(41), 0);
    EXPECT_EQ(object.FindProperty("Big"), &member);
    EXPECT_STREQ(object.CreateProperty("Big", eValueInt, nullptr, false, false, nullptr)->GetName(), "Big 0");
    ASSERT_EQ(object.RemovePropertyByPointer(&member), 0);
    // "Big 0" is still listed, but a search takes the exact name, so nothing is found.
    EXPECT_EQ(object.FindProperty("Big"), nullptr);
}

} // namespace

namespace {

// Three objects whose lists carry the same 40 names in the same order: the
// first filled alone, the other two in turns, so that they meet the first
// one's index on the way.
struct SameNames {
    YObject objects[3];
    SameNames()
    {
        for (int i = 0; i < 40; ++i)
            Add(objects[0], i);
        for (int i = 0; i < 40; ++i) {
            Add(objects[1], i);
            Add(objects[2], i);
        }
    }
    // A function of its own because ASSERT_NE returns from where it stands, which needs a void
    // function and is not allowed in a constructor. A failure ends this call alone; the filling
    // goes on.
    static void Add(YObject& object, int i)
    {
        ASSERT_NE(object.CreateProperty(("Q" + std::to_string(i)).c_str(), eValueInt, nullptr, false, false, nullptr),
                  nullptr);
    }
};

TEST(YObjectProperties, ObjectsOfTheSameNamesEachAnswerForTheirOwnListAfterAChange)
{
    const struct {
        const char* what;
        std::function<void(YObject&)> change;
    } kChanges[] = {
        {"rename", [](YObject& o) { ASSERT_TRUE(o.GetProperty(5)->SetName("Renamed", false)); }},
        {"remove", [](YObject& o) { ASSERT_EQ(o.DestroyProperty(5), 0); }},
        {"remove the last", [](YObject& o) { ASSERT_EQ(o.DestroyProperty(39), 0); }},
        {"add a new name", [](YObject& o) { SameNames::Add(o, 77); }},
        {"add a taken name", [](YObject& o) { SameNames::Add(o, 5); }},
        {"list one twice", [](YObject& o) { o.AddProperty(o.GetProperty(3)); }},
    };
    // Names that are there from the start, names that some change brings in ("Q5 0", "Q77",
    // "Renamed") and "Q40", which nothing makes and which must not be found.
    const std::vector<std::string> probes = {"Q0", "Q3", "Q5", "Q39", "Q77", "Q5 0", "Renamed", "Q40"};
    for (const auto& c : kChanges) {
        SCOPED_TRACE(c.what);
        SameNames same;
        // Taken from the second object before the first one changes; the two untouched objects
        // must still match it afterwards.
        const std::vector<std::string> before = Names(same.objects[1]);
        c.change(same.objects[0]);
        moxtest::ExpectFindsAsAWalk(same.objects[0], probes);
        for (int k = 1; k < 3; ++k) {
            EXPECT_EQ(Names(same.objects[k]), before);
            moxtest::ExpectFindsAsAWalk(same.objects[k], probes);
        }
        // The same change made on a second object finds the first's index.
        c.change(same.objects[1]);
        EXPECT_EQ(Names(same.objects[1]), Names(same.objects[0]));
        moxtest::ExpectFindsAsAWalk(same.objects[1], probes);
        moxtest::ExpectFindsAsAWalk(same.objects[2], probes);
        // Growing on from there (a listed-twice property stays listed twice).
        SameNames::Add(same.objects[0], 41);
        moxtest::ExpectFindsAsAWalk(same.objects[0], {"Q41", "Q3", "Q39"});
        moxtest::ExpectFindsAsAWalk(same.objects[1], {"Q41", "Q3", "Q39"});
    }
}

TEST(YObjectProperties, HooksHeardWhileAListOfSharedNamesEmptiesSearchAndGrowItAsAWalkDoes)
{
    // The hooked object shares its index with the other one. While it is
    // emptied, each removal searches it; one removal makes 40 properties of
    // one name, which outlive the emptying as a long list of their own.
    HookedObject hooked;
    YObject other;
    for (int i = 0; i < 40; ++i)
        for (YObject* object : {static_cast<YObject*>(&hooked), &other})
            SameNames::Add(*object, i);
    int searched = 0;
    hooked.onChange = [&](int change, YProperty* property) {
        // The properties made inside the hook send other codes and turn back here, so the hook
        // does not set itself off.
        if (change != 12)
            return;
        ++searched;
        moxtest::ExpectFindsAsAWalk(hooked, {"Q0", "Q19", "Q20", "R", "R 0", "R 38"});
        if (std::string(property->GetName()) == "Q20") {
            for (int i = 0; i < 40; ++i)
                ASSERT_NE(hooked.CreateProperty("R", eValueInt, nullptr, false, false, nullptr), nullptr);
        }
    };
    hooked.RemoveAllProperties();
    // One call for each of the 40 first properties. The "R" properties made halfway are not
    // removed, or the number would be higher.
    EXPECT_EQ(searched, 40);
    ASSERT_EQ(hooked.GetPropertyCount(), 40);
    EXPECT_STREQ(hooked.GetProperty(0)->GetName(), "R");
    EXPECT_STREQ(hooked.GetProperty(39)->GetName(), "R 38");
    moxtest::ExpectFindsAsAWalk(hooked, {"Q0", "R", "R 0", "R 38", "R 39"});
    YProperty* next = hooked.CreateProperty("R", eValueInt, nullptr, false, false, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next->GetName(), "R 39");
    moxtest::ExpectFindsAsAWalk(other, {"Q0", "Q20", "Q39", "R"});
    EXPECT_EQ(other.GetPropertyCount(), 40);
}

} // namespace

namespace {

// Every name of the list and every probe finds the first entry of that name
// and the unique name of each base is the lowest free one, as a walk says.
void ExpectAnswersAsAWalk(const YObject& object, const std::vector<std::string>& probes, int step)
{
    // Names come from the list itself, duplicates included, and the probes are added so that names
    // that are missing are asked for too; for those the walk ends with null.
    std::vector<std::string> names = Names(object);
    names.insert(names.end(), probes.begin(), probes.end());
    for (const std::string& name : names) {
        YProperty* first = nullptr;
        // Stops at the first match, since that is the entry FindProperty must answer with when a
        // name is listed twice.
        for (int i = 0; i < object.GetPropertyCount() && !first; ++i)
            if (name == object.GetProperty(i)->GetName())
                first = object.GetProperty(i);
        ASSERT_EQ(object.FindProperty(name.c_str()), first) << name << " at step " << step;
    }
}

TEST(YObjectProperties, ObjectsOfTheSameNamesAnswerAsAWalkAfterAnySequenceOfChanges)
{
    // Four objects start with the same long list; random changes, made to
    // one object or to all of them alike (so that their lists meet again),
    // and objects dropped and made again, in a seeded order.
    const char* pool[] = {"P0", "P1", "P2", "Q3", "P0 0", "P1 1"};
    const std::vector<std::string> probes = {"P0", "P1", "P2", "Q3", "P0 0", "P0 1", "P1 0", "P1 1", "Q40", "None"};
    std::mt19937 random(17);
    const auto pick = [&random](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    std::unique_ptr<YObject> objects[4];
    const auto fill = [](YObject& object) {
        for (int i = 0; i < 40; ++i)
            ASSERT_NE(object.CreateProperty(("Q" + std::to_string(i)).c_str(), eValueInt, nullptr, false, false,
                                            nullptr),
                      nullptr);
    };
    for (auto& object : objects) {
        object = std::make_unique<YObject>();
        fill(*object);
    }
    for (int step = 0; step < 600; ++step) {
        // The kind of change, its parameter and the name are drawn once a step, outside the loop
        // over the objects. Objects changed together get the same change, so equal lists stay
        // equal. Each step makes five draws whatever it then does, which keeps the sequence in
        // step.
        const int what = pick(12);
        const int param = pick(1000);
        const std::string name = pool[pick(6)];
        const int first = pick(4);
        // One time in three the change goes to all objects from first up to 3, otherwise to one.
        const int last = pick(3) == 0 ? 3 : first;
        for (int k = first; k <= last; ++k) {
            YObject& object = *objects[k];
            const int count = object.GetPropertyCount();
            // An empty list gets a creation whatever was drawn, so count is not 0 in the branches
            // below that divide by it.
            if (what < 4 || count == 0) {
                const std::string expected = ExpectedName(object, name);
                YProperty* made = object.CreateProperty(name.c_str(), eValueInt, nullptr, false, false, nullptr);
                ASSERT_NE(made, nullptr);
                ASSERT_EQ(made->GetName(), expected) << step;
            } else if (what < 7) {
                ASSERT_EQ(object.DestroyProperty(param % count), 0);
            } else if (what < 9) {
                (void)object.GetProperty(param % count)->SetName(name.c_str(), false);
            } else if (what < 10) {
                object.AddProperty(object.GetProperty(param % count));
            } else if (what < 11) {
                // Assigning destroys the object that the reference above stands for, so the new
                // one is filled through objects[k]. A draw of 11 matches no branch and leaves the
                // lists alone.
                objects[k] = std::make_unique<YObject>();
                fill(*objects[k]);
            }
        }
        for (const auto& object : objects)
            ExpectAnswersAsAWalk(*object, probes, step);
        // A failed assertion in a helper returns from the helper alone. Without this check the run
        // would go on and bury the first failing step under later ones.
        if (HasFatalFailure())
            return;
    }
}

} // namespace

namespace {

// Two names the name index files under the same key (the low bits of their
// standard hash, less the lowest), the first of the form "base 0".
std::pair<std::string, std::string> NamesOfOneKey()
{
    const auto key = [](const std::string& name) {
        // Keeps the low 32 bits of the hash and clears the lowest, so hashes ending in 6 and 7
        // give the same key.
        return static_cast<uint32_t>(std::hash<std::string_view>()(std::string_view(name))) & ~1u;
    };
    std::unordered_map<uint32_t, int> numbered;
    for (int i = 0; i < 100000; ++i)
        numbered.emplace(key("B" + std::to_string(i) + " 0"), i);
    // About one name in 20,000 meets one of them.
    for (int j = 0; j < 10000000; ++j) {
        // These names begin with another letter than the stored ones, so two names that meet are
        // never the same string.
        const std::string other = "C" + std::to_string(j);
        const auto hit = numbered.find(key(other));
        if (hit != numbered.end())
            return {"B" + std::to_string(hit->second) + " 0", other};
    }
    // Reached when no pair was found; the caller tests for the empty name before it uses the pair.
    return {};
}

TEST(YObjectProperties, ObjectsWhoseNamesDifferUnderOneKeyNumberTakenNamesEachByItsOwnList)
{
    // Two lists alike but for one pair of names of one key, filled in turns
    // so that they meet: the free numbers one object finds do not number
    // the other's names.
    const auto [numbered, other] = NamesOfOneKey();
    ASSERT_FALSE(numbered.empty());
    // Cuts the space and the zero off the end: "B17 0" gives "B17".
    const std::string base = numbered.substr(0, numbered.size() - 2);
    std::vector<std::string> names;
    for (int i = 0; i < 38; ++i)
        names.push_back("Q" + std::to_string(i));
    names.push_back(base);
    YObject a, b;
    // One pass more than there are names: the 39 common ones go in first and the last pass, at
    // index 39, adds the name in which the lists differ.
    for (size_t i = 0; i <= names.size(); ++i) {
        const std::string nameA = i < names.size() ? names[i] : numbered;
        const std::string nameB = i < names.size() ? names[i] : other;
        ASSERT_NE(a.CreateProperty(nameA.c_str(), eValueInt, nullptr, false, false, nullptr), nullptr);
        ASSERT_NE(b.CreateProperty(nameB.c_str(), eValueInt, nullptr, false, false, nullptr), nullptr);
    }
    ASSERT_EQ(a.GetProperty(39)->GetName(), numbered);
    ASSERT_EQ(b.GetProperty(39)->GetName(), other);
    // a holds the base and "base 0", so 1 is its lowest free number. b holds another name under
    // the same key, so 0 is still free there, and a number remembered for a must not be handed to
    // b.
    EXPECT_EQ(a.CreateProperty(base.c_str(), eValueInt, nullptr, false, false, nullptr)->GetName(), base + " 1");
    EXPECT_EQ(b.CreateProperty(base.c_str(), eValueInt, nullptr, false, false, nullptr)->GetName(), base + " 0");
    EXPECT_EQ(b.FindProperty(other.c_str()), b.GetProperty(39));
    EXPECT_EQ(b.FindProperty(numbered.c_str()), b.GetProperty(40));
    EXPECT_EQ(a.FindProperty(other.c_str()), nullptr);
}

} // namespace

namespace {

TEST(YObjectProperties, LongListsGrownInTurnsEachFindTheirOwnNames)
{
    // Two objects of the same names grown in turns far past the lists whose
    // indexes objects share, then one renamed and one shortened.
    YObject a, b;
    for (int i = 0; i < 1100; ++i)
        for (YObject* object : {&a, &b})
            ASSERT_NE(object->CreateProperty(("L" + std::to_string(i)).c_str(), eValueInt, nullptr, false, false,
                                             nullptr),
                      nullptr);
    // Each object changes an entry the other keeps, so an answer taken from the wrong list shows
    // up in the names "L1050" and "L1020".
    ASSERT_TRUE(a.GetProperty(1050)->SetName("Moved", false));
    ASSERT_EQ(b.DestroyProperty(1020), 0);
    ExpectAnswersAsAWalk(a, {"L1050", "L1020", "Moved"}, 0);
    ExpectAnswersAsAWalk(b, {"L1050", "L1020", "Moved"}, 0);
}

} // namespace

namespace {

TEST(YObjectProperties, ObjectsOfTheSameNamesOnSeveralThreadsEachFindTheirOwn)
{
    // Each thread makes, changes and drops its own objects; the objects of
    // all threads have the same names and so meet in shared indexes.
    const auto work = [](int seed, bool* ok) {
        std::mt19937 random(static_cast<unsigned>(seed));
        // Failures go through the flag and end the thread's rounds early; the test itself reads
        // the flags.
        for (int round = 0; round < 40 && *ok; ++round) {
            // The three objects go at the end of each round, while other threads may still be
            // using lists of the same names.
            auto objects = std::make_unique<YObject[]>(3);
            for (int i = 0; i < 48; ++i)
                for (int k = 0; k < 3; ++k)
                    (void)objects[k].CreateProperty(("T" + std::to_string(i)).c_str(), eValueInt, nullptr, false,
                                                    false, nullptr);
            // Either change takes "T40" away from entry 40, by renaming or by destroying it, so
            // the last check of the round holds for both.
            YObject& changed = objects[random() % 3];
            if (random() % 2)
                (void)changed.GetProperty(40)->SetName("Moved", false);
            else
                (void)changed.DestroyProperty(40);
            for (int k = 0; k < 3; ++k)
                for (int i = 0; i < objects[k].GetPropertyCount(); ++i)
                    *ok = *ok && objects[k].FindProperty(objects[k].GetProperty(i)->GetName()) ==
                                     objects[k].GetProperty(i);
            *ok = *ok && changed.FindProperty("T40") == nullptr;
        }
    };
    // Each thread writes its own element and the array is read after all threads have been joined,
    // so the flags need no lock.
    bool ok[4] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work, t, &ok[t]);
    for (std::thread& thread : threads)
        thread.join();
    for (bool each : ok)
        EXPECT_TRUE(each);
}

} // namespace

namespace {

// An object listing placeholders "S1" .. "Sn" for double properties it
// makes on first ask, counting what it is asked to make.
class SlotObject : public YObject {
public:
    explicit SlotObject(uint32_t count)
    {
        // The names are complete and the table has its full size before a slot is listed, since
        // both are what the overrides below read. The vector of names does not change after this,
        // so the pointers GetSlotName hands out stay good.
        for (uint32_t slot = 1; slot <= count; ++slot)
            mNames.push_back("S" + std::to_string(slot));
        // One more than the count, so that a slot number, which starts at 1, serves as the index;
        // element 0 stays empty.
        mMade.resize(count + 1);
        for (uint32_t slot = 1; slot <= count; ++slot)
            ListPropertySlot(slot);
    }
    using YObject::ListPropertySlot;
    int asked = 0;
    int made = 0;
    bool refuse = false; // the maker fails

protected:
    YProperty* MakeSlotProperty(uint32_t slot) override
    {
        // Counted before the refusal, so asked also shows attempts that failed, while made counts
        // the properties that came to be.
        ++asked;
        if (refuse || slot == 0 || slot > mNames.size())
            return nullptr;
        std::unique_ptr<YPropertyDouble>& property = mMade[slot];
        // Made on the first request and kept, so later requests get the same pointer. The object
        // owns it through mMade; the list just points to it.
        if (!property) {
            property = std::make_unique<YPropertyDouble>();
            property->Bind(GetSlotName(slot), this);
            ++made;
        }
        return property.get();
    }
    const char* GetSlotName(uint32_t slot) const override
    {
        // Slot 1 is the first name. Slot 0 and numbers past the end give an empty string, never
        // null.
        return slot >= 1 && slot <= mNames.size() ? mNames[slot - 1].c_str() : "";
    }

private:
    std::vector<std::string> mNames;
    std::vector<std::unique_ptr<YPropertyDouble>> mMade;
};

// Short lists are walked, long ones indexed: both answer alike.
TEST(YObjectProperties, PlaceholdersAnswerAsTheirPropertiesAndAreMadeOnlyWhenAskedFor)
{
    for (const uint32_t count : {3u, 40u}) {
        SCOPED_TRACE(count);
        SlotObject object(count);
        ASSERT_EQ(object.GetPropertyCount(), static_cast<int>(count));
        // Names, flags, searches and walks that only read them make nothing.
        EXPECT_STREQ(object.PeekPropertyName(1), "S2");
        EXPECT_EQ(object.PeekPropertyName(-1), nullptr);
        EXPECT_EQ(object.PeekPropertyName(static_cast<int>(count)), nullptr);
        EXPECT_EQ(object.PeekPropertyDefinitionFlags(static_cast<int>(count)), 0u);
        EXPECT_EQ(object.GetUserPropertyCount(), 0);
        EXPECT_EQ(object.GetUserProperty(0), nullptr);
        EXPECT_FALSE(object.HasConnections(3));
        EXPECT_TRUE(object.HasOwner());
        EXPECT_EQ(object.GetIdProperty(0).property, nullptr);
        // Indexes start at 0 and slots at 1, so index 2 holds slot 3; an index past the end
        // answers 0, which is no slot.
        EXPECT_EQ(object.GetPropertySlot(2), 3u);
        EXPECT_EQ(object.GetPropertySlot(static_cast<int>(count)), 0u);
        // A new property of a placeholder's name is numbered.
        YProperty* other = object.CreateProperty("S2", eValueDouble, nullptr, false, false, nullptr);
        ASSERT_NE(other, nullptr);
        EXPECT_STREQ(other->GetName(), "S2 0");
        object.DisconnectAll();
        // Covers all the calls since the object was made: reading names and flags, disconnecting,
        // and even numbering a new property against "S2" asked for nothing.
        EXPECT_EQ(object.asked, 0);
        // Asked for by name: made once, in the placeholder's place.
        YProperty* s2 = object.FindProperty("S2");
        ASSERT_NE(s2, nullptr);
        EXPECT_STREQ(s2->GetName(), "S2");
        EXPECT_EQ(object.IndexOfProperty(s2), 1);
        EXPECT_EQ(object.GetProperty(1), s2);
        EXPECT_FALSE(object.IsPropertySlot(1));
        EXPECT_EQ(object.FindPropertySlot(2), -1);
        EXPECT_EQ(object.made, 1);
        // Renamed once made, it is found under its new name only.
        ASSERT_TRUE(s2->SetName("Two", false));
        EXPECT_EQ(object.FindProperty("Two"), s2);
        // GetSlotName still answers "S2" for this slot, but the name no longer counts once the
        // property has been made.
        EXPECT_EQ(object.FindProperty("S2"), nullptr);
        EXPECT_EQ(object.GetChild(0), object.GetSlotProperty(1));
        // Two names for the same entry: whichever call comes first makes "S1" and the other gets
        // it ready made, so the total rises by one.
        EXPECT_EQ(object.made, 2);
        // Emptied, the object drops the placeholders left without making them.
        object.RemoveAllProperties();
        EXPECT_EQ(object.GetPropertyCount(), 0);
        // In the list of three, "S3" was never asked for, and emptying the list did not make it
        // either.
        EXPECT_EQ(object.made, 2);
    }
}

TEST(YObjectProperties, APlaceholderWhosePropertyCannotBeMadeStaysListed)
{
    SlotObject object(2);
    object.ListPropertySlot(0); // not a slot: nothing listed
    ASSERT_EQ(object.GetPropertyCount(), 2);
    object.refuse = true;
    EXPECT_EQ(object.GetProperty(0), nullptr);
    EXPECT_EQ(object.FindProperty("S1"), nullptr);
    // Taking an entry out needs its property, and that cannot be made here, so both calls answer 1
    // and the placeholder keeps its place.
    EXPECT_EQ(object.RemoveProperty(0), 1);
    EXPECT_EQ(object.DestroyProperty(0), 1);
    EXPECT_EQ(object.GetPropertyCount(), 2);
    EXPECT_TRUE(object.IsPropertySlot(0));
    EXPECT_STREQ(object.PeekPropertyName(0), "S1");
    const int asked = object.asked;
    EXPECT_EQ(object.GetSlotProperty(0), nullptr);
    // Slot 0 is turned away before the maker is called, so the number of requests stays the same.
    EXPECT_EQ(object.asked, asked);
    object.refuse = false;
    // A failed attempt is not remembered: the same entry is tried again and now gets its property.
    YProperty* s1 = object.GetProperty(0);
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(object.RemoveProperty(0), 0);
    EXPECT_EQ(object.GetPropertyCount(), 1);
    // The pointer is still good after the removal because the object keeps the property in its own
    // table.
    EXPECT_EQ(object.IndexOfProperty(s1), -1);
}

} // namespace
