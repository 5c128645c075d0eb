/*
 * Checks how class records get their ids, names, parents and filters, and how plugs answer type
 * questions from those records. A few small class families are declared through the registration
 * macros, and the tests compare them with the library's own classes. The registry is shared by the
 * whole process and keeps what a test adds, so apart from the fixed ids -1, 1 and 2 the tests
 * compare ids with each other or with a lower bound, not with exact numbers.
 */
#include <gtest/gtest.h>

#include <set>

#include "object/YClassId.h"
#include "object/YDataPlug.h"
#include "object/YPlug.h"
#include "object/YPlugFilter.h"
#include "object/YPlugList.h"

namespace {

// Stand-ins for classes of later layers: one of the YObject family (taking
// the record fixed at id 1, as YObject does) and a property-like family.
class TestObject : public YPlug {
    Y_CLASS_DECLARE(TestObject)
};
// TestObject adds no id of its own: its class id is 1, and classes below it reach id 1 through
// their parent chain.
Y_CLASS_IMPLEMENT_RECORD(TestObject, YPlug, YObjectClassInfo())

class TestNode : public TestObject {
    Y_CLASS_DECLARE(TestNode)
};
Y_CLASS_IMPLEMENT(TestNode, TestObject)

class TestProperty : public YPlug {
    Y_CLASS_DECLARE(TestProperty)
};
Y_CLASS_IMPLEMENT(TestProperty, YPlug)

class TestTypedProperty : public TestProperty {
    Y_CLASS_DECLARE(TestTypedProperty)
};
Y_CLASS_IMPLEMENT(TestTypedProperty, TestProperty)

// Registered by its first StaticClassInfo call only.
class TestExplicitClass : public TestProperty {
    Y_CLASS_DECLARE(TestExplicitClass)
};
Y_CLASS_IMPLEMENT_EXPLICIT(TestExplicitClass, TestProperty)

TEST(YClassIdTest, ExplicitRecordRegistersAtItsFirstCallNotAtLoad)
{
    // This holds only while nothing in the process has asked for the class's record. A test that
    // runs earlier and uses TestExplicitClass would register it and break this check.
    EXPECT_EQ(YClassId::FindByName("TestExplicitClass"), 0);
    // The probe takes the counter value just before the first call. The class getting exactly
    // before + 1 shows that its id was drawn by that call; an id drawn at load would be lower than
    // the probe's.
    const int before = YClassId::RegisterName("ProbeBeforeExplicitClass");
    const int id = TestExplicitClass::StaticClassId();
    EXPECT_EQ(id, before + 1);
    EXPECT_EQ(YClassId::FindByName("TestExplicitClass"), id);
    EXPECT_EQ(TestExplicitClass::StaticClassId(), id);
    EXPECT_EQ(TestExplicitClass::StaticClassInfo().parent, &TestProperty::StaticClassInfo());
    TestExplicitClass plug;
    EXPECT_TRUE(plug.IsA(id));
    EXPECT_TRUE(plug.IsA(TestProperty::StaticClassId()));
    EXPECT_FALSE(plug.IsA(TestNode::StaticClassId()));
}

TEST(YClassIdTest, FixedIdsAndDistinctCountedIds)
{
    EXPECT_EQ(YPlug::StaticClassId(), 2);
    EXPECT_EQ(YObjectClassInfo().classId, 1);
    EXPECT_EQ(TestObject::StaticClassId(), 1);
    EXPECT_EQ(YClassId::GetClassInfo(kNoClassId)->classId, -1);
    EXPECT_STREQ(YClassId::GetClassInfo(kNoClassId)->className, "None");
    EXPECT_EQ(YClassId::GetClassInfo(kNoClassId)->parent, nullptr);

    // TestObject cannot join this list: its id is 1, below the first counted id of 3.
    const int ids[] = {YPlugFilter::StaticClassId(),  YClassIdFilter::StaticClassId(), YDataPlug::StaticClassId(),
                       YPlugList::StaticClassId(),    TestNode::StaticClassId(),       TestProperty::StaticClassId(),
                       TestTypedProperty::StaticClassId()};
    std::set<int> seen;
    for (int id : ids) {
        EXPECT_GE(id, 3);
        // The second member of the insert result is false when the id is already in the set, which
        // exposes a duplicate.
        EXPECT_TRUE(seen.insert(id).second) << "id " << id << " given twice";
        ASSERT_NE(YClassId::GetClassInfo(id), nullptr);
        EXPECT_EQ(YClassId::GetClassInfo(id)->classId, id);
    }
    // Parents register before their children.
    EXPECT_LT(YPlugFilter::StaticClassId(), YClassIdFilter::StaticClassId());
    EXPECT_LT(TestProperty::StaticClassId(), TestTypedProperty::StaticClassId());
}

TEST(YClassIdTest, RecordsNameTheirParents)
{
    EXPECT_EQ(YPlug::StaticClassInfo().parent, nullptr);
    EXPECT_EQ(YObjectClassInfo().parent, &YPlug::StaticClassInfo());
    EXPECT_EQ(YClassIdFilter::StaticClassInfo().parent, &YPlugFilter::StaticClassInfo());
    EXPECT_EQ(YPlugFilter::StaticClassInfo().parent, &YPlug::StaticClassInfo());
    EXPECT_STREQ(YClassIdFilter::StaticClassInfo().className, "YClassIdFilter");
}

TEST(YClassIdTest, NewRegistrationTakesTheNextCounterValue)
{
    // The registry hands out the address of the record itself, so the records are static and
    // outlive the test. Passing kNoClassId asks for the next free id.
    static YClassInfo first("LateClassA", &YPlug::StaticClassInfo(), kNoClassId);
    static YClassInfo second("LateClassB", &first, kNoClassId);
    EXPECT_EQ(second.classId, first.classId + 1);
    EXPECT_EQ(YClassId::GetClassInfo(second.classId), &second);
    ASSERT_NE(second.filter, nullptr);
    EXPECT_EQ(second.filter->GetFilterClassId(), second.classId);
    EXPECT_EQ(YClassId::GetFilter(second.classId), second.filter);
    EXPECT_EQ(YClassId::FindByName("lateclassb"), second.classId);
}

TEST(YClassIdTest, FindsClassesByNameIgnoringCase)
{
    struct Case {
        const char* name;
        int id;
    };
    // The "None" record exists under id -1, yet looking up its name gives 0, the same answer as
    // for an unknown, empty or null name.
    const Case cases[] = {
        {"YObject", 1},
        {"yobject", 1},
        {"YPLUG", 2},
        {"yClassIdFilter", YClassIdFilter::StaticClassId()},
        {"TestTypedProperty", TestTypedProperty::StaticClassId()},
        {"YComponent", 0},
        {"None", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YClassId::FindByName(c.name), c.id) << c.name;
    EXPECT_EQ(YClassId::FindByName(nullptr), 0);
}

TEST(YClassIdTest, RegisterNameEntersTheNameOnly)
{
    // The name uses up an id, but no record stands behind it. Code that goes from a name to a
    // record therefore has to check GetClassInfo for null even when FindByName gave an id.
    const int id = YClassId::RegisterName("NameOnlyClass");
    EXPECT_GE(id, 3);
    EXPECT_EQ(YClassId::FindByName("nameonlyclass"), id);
    EXPECT_EQ(YClassId::GetClassInfo(id), nullptr);
    EXPECT_EQ(YClassId::GetFilter(id), nullptr);
}

TEST(YClassIdTest, AllocateIdUsesItsOwnCounter)
{
    // A real id comes back unchanged; kNoClassId asks for a new one, and two such requests in a
    // row give neighbouring numbers.
    EXPECT_EQ(YClassId::AllocateId(42), 42);
    const int a = YClassId::AllocateId(kNoClassId);
    const int b = YClassId::AllocateId(kNoClassId);
    EXPECT_GE(a, 3);
    EXPECT_EQ(b, a + 1);
}

TEST(YClassIdTest, IdsOutsideTheTableHaveNoRecord)
{
    EXPECT_EQ(YClassId::GetClassInfo(0), nullptr);
    EXPECT_EQ(YClassId::GetClassInfo(100000), nullptr);
    // Not every negative id is empty: -1 is kNoClassId and has the "None" record, while -5 has
    // nothing.
    EXPECT_EQ(YClassId::GetClassInfo(-5), nullptr);
    EXPECT_EQ(YClassId::GetFilter(100000), nullptr);
}

TEST(YClassIdTest, IsAWalksTheParentChain)
{
    YPlug plug;
    TestObject object;
    TestNode node;
    TestProperty property;
    TestTypedProperty typed;
    // The 5 is the class this filter selects. It has no part in the filter's own IsA answers,
    // which follow the filter's class.
    YClassIdFilter filter(5);

    struct Case {
        const YPlug* plug;
        int classId;
        bool expected;
    };
    // Id -1 is no ancestor of a plug, so IsA(-1) is false even though the filter of "None" accepts
    // every plug.
    const Case cases[] = {
        {&plug, 2, true},
        {&plug, 1, false},
        {&plug, -1, false},
        {&object, 1, true},
        {&object, 2, true},
        {&node, 1, true},
        {&node, TestNode::StaticClassId(), true},
        {&node, TestProperty::StaticClassId(), false},
        {&property, 1, false},
        {&property, 2, true},
        {&typed, TestProperty::StaticClassId(), true},
        {&typed, TestTypedProperty::StaticClassId(), true},
        {&typed, -1, false},
        {&filter, YPlugFilter::StaticClassId(), true},
        {&filter, YClassIdFilter::StaticClassId(), true},
        {&filter, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.plug->IsA(c.classId), c.expected) << c.plug->GetClassName() << " is-a " << c.classId;
}

TEST(YClassIdTest, ClassInformationOfAPlug)
{
    TestNode node;
    TestTypedProperty typed;
    YPlug plug;
    EXPECT_EQ(node.GetClassId(), TestNode::StaticClassId());
    EXPECT_STREQ(node.GetClassName(), "TestNode");
    EXPECT_EQ(node.GetClassInfo(), &TestNode::StaticClassInfo());
    // The family is 1 for a class that descends from the record with id 1, and 2 for other plugs:
    // TestNode goes through TestObject to 1, TestTypedProperty through TestProperty to YPlug.
    EXPECT_EQ(node.GetFamilyId(), 1);
    EXPECT_EQ(typed.GetFamilyId(), 2);
    EXPECT_EQ(plug.GetFamilyId(), 2);
    EXPECT_STREQ(plug.GetClassName(), "YPlug");
    EXPECT_STREQ(node.GetNameSpace(), "");
}

TEST(YClassIdTest, FilterOfNoneAcceptsEverything)
{
    YClassIdFilter* all = YClassId::GetFilter(kNoClassId);
    ASSERT_NE(all, nullptr);
    YPlug plug;
    TestNode node;
    EXPECT_TRUE(all->IsValid(&plug));
    EXPECT_TRUE(all->IsValid(&node));
    // Null passes here, unlike with the filter of a real class, so an accepted pointer may still
    // be null.
    EXPECT_TRUE(all->IsValid(nullptr));
    // Plugs made after registration carry it as their class filter.
    EXPECT_EQ(plug.GetClassFilter(), all);
}

TEST(YClassIdTest, ClassFilterAcceptsItsClassAndDescendants)
{
    YClassIdFilter* properties = YClassId::GetFilter(TestProperty::StaticClassId());
    ASSERT_NE(properties, nullptr);
    YPlug plug;
    TestTypedProperty typed;
    TestNode node;
    EXPECT_TRUE(properties->IsValid(&typed));
    // YPlug is an ancestor of TestProperty, not a descendant, so a plain plug is refused.
    EXPECT_FALSE(properties->IsValid(&plug));
    EXPECT_FALSE(properties->IsValid(&node));
    EXPECT_FALSE(properties->IsValid(nullptr));
    EXPECT_TRUE(YClassId::GetFilter(kPlugClassId)->IsValid(&node));
}

TEST(YClassIdTest, FilterEquality)
{
    YClassIdFilter a(TestProperty::StaticClassId());
    YClassIdFilter b(TestProperty::StaticClassId());
    YClassIdFilter c(TestNode::StaticClassId());
    YPlugFilter plain;
    EXPECT_TRUE(a.IsEqual(&b));
    // Filters are compared by the class they select, not by address, so a local filter equals the
    // registered one.
    EXPECT_TRUE(a.IsEqual(YClassId::GetFilter(TestProperty::StaticClassId())));
    EXPECT_FALSE(a.IsEqual(&c));
    EXPECT_FALSE(a.IsEqual(&plain));
    EXPECT_FALSE(a.IsEqual(nullptr));
    EXPECT_FALSE(plain.IsEqual(&a));
    // The base filter has nothing to compare and is not equal even to itself.
    EXPECT_FALSE(plain.IsEqual(&plain));
    EXPECT_FALSE(plain.IsValid(nullptr));
}

TEST(YClassIdTest, QueryInterfaceAnswersThePlugIds)
{
    YPlug plug;
    EXPECT_EQ(plug.QueryInterface(0), &plug);
    EXPECT_EQ(plug.QueryInterface(2), &plug);
    EXPECT_EQ(plug.QueryInterface(0xDE1947F3u), &plug);
    // Id 1 belongs to the YObject record, which a plain plug does not descend from.
    EXPECT_EQ(plug.QueryInterface(1), nullptr);
    EXPECT_EQ(plug.QueryInterface(0x98ABD146u), nullptr);
}

} // namespace
