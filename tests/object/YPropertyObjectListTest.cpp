/*
 * Checks object lists that belong to an owner: what they are made with, which plugs they let in,
 * and how they are edited, compared and copied. Tests make lists on the fixture's owner, connect
 * its four members through the list's own calls and read the order back as names. The change count
 * is followed across edits, refused ones included. The owner's event log shows what was raised,
 * and its refuse set lets a test block a copy. One list is a typed child instead, which shows
 * connections made on the owner rather than its own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "object/YPlugFilter.h"
#include "object/YPropertyObjectList.h"
#include "object/YPropertyTestSupport.h"

using moxtest::AsObject;
using moxtest::TestObject;

namespace {

// A class of its own below TestObject, so that a list limited to Member can be shown to turn away
// a plain TestObject.
class Member : public TestObject {
    Y_CLASS_DECLARE(Member)

public:
    using TestObject::TestObject;
};
Y_CLASS_IMPLEMENT(Member, TestObject)

// The objects of a list, by their names.
std::vector<std::string> Names(YPropertyObjectList& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) {
        // A null plug is written as "null". Any other is cast to TestObject without a check, so
        // this helper suits only lists that hold nothing but TestObjects; the test that adds a
        // plain YPlug does not call it.
        YPlug* plug = list.GetPlugAt(i);
        names.push_back(plug ? static_cast<TestObject*>(plug)->GetObjectFullName() : "null");
    }
    return names;
}

struct YPropertyObjectListTest : ::testing::Test {
    TestObject owner{"owner"};
    // Declared after the owner, so the members are destroyed first, while the owner is still
    // alive.
    Member a{"A"}, b{"B"}, c{"C"}, d{"D"};
    // No class is given, so the list takes any plug. With the default plug flags the members are
    // connected as the list's sources, which the MoveSrc step of the comparison test depends on.
    YPropertyObjectList* MakeList(const char* name, uint32_t plugFlags = 3)
    {
        return CreatePropertyObjectList(&owner, name, 0, kNoClassId, -1, plugFlags, 0);
    }
};

TEST_F(YPropertyObjectListTest, CreatedListIsANamedObjectListOfTheOwner)
{
    // The quotes are part of the text passed in but not of the name stored: "Members" in quotes is
    // read back as Members.
    std::string name = "\"Members\"";
    YPropertyObjectList* list =
        CreatePropertyObjectList(&owner, name.c_str(), 0, Member::StaticClassId(), 7, 1, YProperty::kNotSaved);
    ASSERT_NE(list, nullptr);
    // Overwrites the caller's text in place at the same length. A list that had kept only the
    // pointer would now be named with hashes.
    name.assign(name.size(), '#');
    EXPECT_STREQ(list->GetName(), "Members");
    EXPECT_STREQ(list->GetClassName(), "YPropertyObjectList");
    EXPECT_TRUE(list->IsA(YProperty::StaticClassId()));
    EXPECT_EQ(list->GetPropertyType(), eValueObject);
    EXPECT_TRUE(list->IsObjectList());
    EXPECT_TRUE(list->TestDefinitionFlag(YPropertyDef::kSeparateObject | YPropertyDef::kOwnsName));
    EXPECT_TRUE(list->TestDefinitionFlag(YPropertyDef::kListKind));
    EXPECT_EQ(list->GetFlags(), YProperty::kNotSaved);
    // The qualified call reads the plug's own flags, a set apart from the property flags checked
    // just above. The low three bits hold the 1 passed as plug flags.
    EXPECT_EQ(list->YPlug::GetFlags() & 7u, 1u);
    EXPECT_EQ(list->GetOwner(), &owner);
    ASSERT_EQ(owner.GetChildCount(), 1);
    EXPECT_EQ(owner.GetChild(0), list);
    EXPECT_TRUE(owner.log.empty()); // named without rename events
    int userValue = 0, classId = 0;
    list->GetClass(userValue, classId);
    EXPECT_EQ(userValue, 7);
    EXPECT_EQ(classId, Member::StaticClassId());
    EXPECT_EQ(list->GetClassFilter(), YClassId::GetFilter(Member::StaticClassId()));
    EXPECT_FALSE(list->IsTypedChild());
    EXPECT_STREQ(list->ToString().Buffer(), "ObjectList!");

    // Only members of the class get in.
    TestObject stranger("stranger");
    EXPECT_FALSE(list->Add(&stranger));
    EXPECT_TRUE(list->Add(&a));
    EXPECT_EQ(list->GetCount(), 1);
}

TEST_F(YPropertyObjectListTest, NewListStartsEmptyAcceptingAnyClass)
{
    YPropertyObjectList list;
    int userValue = 0, classId = 0;
    list.GetClass(userValue, classId);
    // The same user value and class that MakeList passes, so a list made there is as open as this
    // one.
    EXPECT_EQ(userValue, -1);
    EXPECT_EQ(classId, kNoClassId);
    EXPECT_EQ(list.GetChangeCount(), 0);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(YPropertyObjectListTest, EditsKeepTheirOrderAndRaiseTheChangeCount)
{
    YPropertyObjectList* list = MakeList("L");
    int count = list->GetChangeCount();
    // Tells whether the count rose since the last call, then moves the mark. A check therefore
    // covers all edits since the previous one: the call after SetAt(0, &d) answers for the Add of
    // c and the InsertAt of b as well. It asks for a rise, not for an exact step.
    const auto changed = [&] {
        const bool raised = list->GetChangeCount() > count;
        count = list->GetChangeCount();
        return raised;
    };
    EXPECT_TRUE(list->Add(&a));
    EXPECT_TRUE(changed());
    EXPECT_TRUE(list->Add(&c));
    EXPECT_TRUE(list->InsertAt(1, &b));
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(list->IndexOf(&c), 2);
    EXPECT_EQ(list->IndexOf(&d), -1);
    EXPECT_EQ(list->IndexOf(nullptr), -1);
    EXPECT_EQ(static_cast<const void*>(list->GetAt(1)), AsObject(b));

    EXPECT_TRUE(list->SetAt(0, &d));
    EXPECT_TRUE(changed());
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"D", "B", "C"}));
    EXPECT_TRUE(list->SetAt(3, &a)); // at the count: appended
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"D", "B", "C", "A"}));

    // From D, B, C, A the removal at index 1 takes B and leaves D, C, A; removing C by its pointer
    // then leaves D, A.
    EXPECT_TRUE(list->RemoveAt(1));
    EXPECT_TRUE(list->Remove(&c));
    EXPECT_TRUE(changed());
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"D", "A"}));
    // B already went with RemoveAt(1), so there is nothing to remove and the call fails.
    EXPECT_FALSE(list->Remove(&b));
    EXPECT_TRUE(changed()); // a refused change still counts

    // Connections made from outside count as well.
    EXPECT_TRUE(list->ConnectSrc(&b));
    EXPECT_TRUE(changed());
    EXPECT_TRUE(list->Clear());
    EXPECT_EQ(list->GetCount(), 0);
    list->Touch();
    EXPECT_TRUE(changed());
}

TEST_F(YPropertyObjectListTest, DestinationSideWhenTheListTakesNoSources)
{
    YPropertyObjectList* list = MakeList("Out", YPlug::kAcceptsDestinations);
    EXPECT_TRUE(list->Add(&a));
    // Inserting at 0 puts B before A, so the order is kept on the destination side too and not
    // only among sources.
    EXPECT_TRUE(list->InsertAt(0, &b));
    EXPECT_EQ(list->GetSrcCount(), 0);
    EXPECT_EQ(list->GetDstCount(), 2);
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"B", "A"}));
    // The same connection seen from the member's end: the list is now a source of A.
    EXPECT_EQ(a.GetSrc(0), list);
    EXPECT_TRUE(list->RemoveAt(0));
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"A"}));
}

TEST_F(YPropertyObjectListTest, GetAtSkipsPlugsThatAreNoObjectsAndDeadMembers)
{
    YPropertyObjectList* list = MakeList("L");
    YPlug plain;
    auto doomed = std::make_unique<Member>("doomed");
    ASSERT_TRUE(list->Add(&plain));
    ASSERT_TRUE(list->Add(doomed.get()));
    ASSERT_TRUE(list->Add(&a));
    // The plain plug keeps its place in the list and only reads as null, so the members after it
    // stay at 1 and 2. Indices 5 and -1 lie outside the list and give null as well.
    EXPECT_EQ(list->GetAt(0), nullptr);
    EXPECT_NE(list->GetAt(1), nullptr);
    EXPECT_EQ(list->GetAt(5), nullptr);
    EXPECT_EQ(list->GetAt(-1), nullptr);
    doomed.reset();
    // Looks for A at the last place by the current count, which holds whether the destroyed member
    // left an empty place or was taken out.
    EXPECT_EQ(list->IndexOf(&a), list->GetCount() - 1);
    EXPECT_EQ(static_cast<const void*>(list->GetAt(list->GetCount() - 1)), AsObject(a));
}

TEST_F(YPropertyObjectListTest, ListsEqualComparesOrderAndLength)
{
    YPropertyObjectList* x = MakeList("X");
    YPropertyObjectList* y = MakeList("Y");
    // Two lists without members are equal, though their names differ.
    EXPECT_TRUE(ListsEqual(x, y));
    ASSERT_TRUE(x->Add(&a));
    ASSERT_TRUE(x->Add(&b));
    ASSERT_TRUE(y->Add(&a));
    EXPECT_FALSE(ListsEqual(x, y));
    ASSERT_TRUE(y->Add(&b));
    EXPECT_TRUE(ListsEqual(x, y));
    // Both lists held A, B; the move turns y into B, A. Same members and same length, so only the
    // order can make them differ.
    ASSERT_TRUE(y->MoveSrc(0, 1));
    EXPECT_FALSE(ListsEqual(x, y));
}

TEST_F(YPropertyObjectListTest, CopyListReplacesTheDestinationInOrder)
{
    YPropertyObjectList* source = MakeList("S");
    YPropertyObjectList* destination = MakeList("D");
    source->SetClass(5, Member::StaticClassId());
    ASSERT_TRUE(source->Add(&a));
    ASSERT_TRUE(source->Add(&b));
    ASSERT_TRUE(source->Add(&c));
    // D is not in the source, so it has to be gone after the copy: the members are replaced, not
    // added to.
    ASSERT_TRUE(destination->Add(&d));
    const int before = destination->GetChangeCount();
    ASSERT_TRUE(CopyList(destination, source));
    EXPECT_EQ(Names(*destination), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_GT(destination->GetChangeCount(), before);
    int userValue = 0, classId = 0;
    destination->GetClass(userValue, classId);
    EXPECT_EQ(userValue, 5);
    EXPECT_EQ(classId, Member::StaticClassId());
    EXPECT_TRUE(ListsEqual(destination, source));

    // Onto itself: nothing is lost.
    ASSERT_TRUE(CopyList(source, source));
    // A copy that cleared its destination before reading the source would leave this list empty,
    // since both are the same list.
    EXPECT_EQ(Names(*source), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(YPropertyObjectListTest, RefusedCopyLeavesTheDestinationUntouched)
{
    YPropertyObjectList* source = MakeList("S");
    YPropertyObjectList* destination = MakeList("D");
    ASSERT_TRUE(source->Add(&a));
    ASSERT_TRUE(destination->Add(&d));
    // Set only after both lists are filled, so that the copy is the one change that meets the
    // refusal.
    owner.refuse.insert(kEventBeginChange);
    const int before = destination->GetChangeCount();
    EXPECT_FALSE(CopyList(destination, source));
    EXPECT_EQ(Names(*destination), (std::vector<std::string>{"D"}));
    // Unlike the refused Remove in the edit test, a copy refused at its start does not raise the
    // count.
    EXPECT_EQ(destination->GetChangeCount(), before);
}

TEST_F(YPropertyObjectListTest, TypedChildListShowsTheOwnersConnectionsOfItsClass)
{
    YPropertyObjectList* list =
        CreatePropertyObjectList(&owner, "Typed", YPlug::kTypedChild, Member::StaticClassId(), -1, 3, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsTypedChild());
    EXPECT_EQ(owner.FindTypedChild(YClassId::GetFilter(Member::StaticClassId())), list);
    TestObject stranger("stranger");
    ASSERT_TRUE(owner.ConnectSrc(&a));
    ASSERT_TRUE(owner.ConnectSrc(&stranger));
    ASSERT_TRUE(owner.ConnectSrc(&b));
    // Nothing was added to the list itself. It shows the owner's three sources through its class,
    // so stranger between A and B is left out and the others keep their order.
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"A", "B"}));
    // Keeps its typed-child state when its class is set again.
    list->SetClass(1, Member::StaticClassId());
    EXPECT_TRUE(list->IsTypedChild());
}

} // namespace
