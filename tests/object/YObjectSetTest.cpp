/*
 * Checks an object that groups other plugs as its sources. Members enter through ConnectSrc or
 * from a list, and are then found, collected and disconnected by class; one fixture with three
 * members serves these cases. The slot array is tested apart from the set, with flags that objects
 * raise when deleted, because ownership shows in who releases what. Other cases use weak
 * references and a log to tell when a set ends and what its destination hears.
 */
#include "object/YObjectSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/ObjectTestSupport.h"
#include "object/YEntity.h"
#include "object/YObjectList.h"
#include "object/YPlugHold.h"

using moxtest::Log;
using moxtest::TestObject;

namespace {

// A new object that reports its deletion through the flag.
TestObject* Make(const char* name, bool* deleted)
{
    auto* object = new TestObject(name);
    // The object keeps this pointer until its end, so the flag has to be declared outside the
    // scope that releases the object.
    object->deleted = deleted;
    return object;
}

std::vector<YPlug*> Plugs(YTypedObjectList& list)
{
    std::vector<YPlug*> plugs;
    for (int i = 0; i < list.GetCount(); ++i)
        plugs.push_back(list.GetAt(i).Get());
    return plugs;
}

TEST(YObjectSet, ClassChain)
{
    YObjectSet set;
    EXPECT_STREQ(set.GetClassName(), "YObjectSet");
    EXPECT_TRUE(set.IsA(YCVObject::StaticClassId()));
    EXPECT_TRUE(set.IsA(kObjectClassId));
    EXPECT_FALSE(set.IsA(YEntity::StaticClassId()));
    EXPECT_STREQ(YClassId::GetClassInfo(YCVObject::StaticClassId())->className, "YCVObject");
    EXPECT_EQ(YClassId::GetClassInfo(YObjectSet::StaticClassId())->parent, &YCVObject::StaticClassInfo());
    EXPECT_EQ(set.GetObjectContainer(), nullptr);
}

TEST(YObjectSet, AnswersItsInterfaceForId51)
{
    auto* set = new YObjectSet;
    // The result is taken as a YInterface first and then cast down, so that the second cast
    // applies whatever offset lies between the two types.
    auto* face = static_cast<YObjectSetInterface*>(static_cast<YInterface*>(set->QueryInterface(51)));
    ASSERT_EQ(face, &set->GetObjectSetInterface());
    EXPECT_EQ(face->QueryInterface(51, 0), face);
    EXPECT_EQ(face->QueryInterface(static_cast<int>(YObject::kObjectInterfaceId), 0), static_cast<YObject*>(set));
    EXPECT_EQ(face->GetSlots(), &set->GetSlots());
    // A YPlugRef does not keep its target alive; it turns invalid when the set ends, which shows
    // that Release through the interface reaches the whole object.
    const YPlugRef ref(set);
    face->Release();
    EXPECT_FALSE(ref.IsValid());
}

TEST(YObjectSet, SlotsAreMadeOnFirstUseAndReleaseWhatTheyOwn)
{
    bool ownedGone = false, borrowedGone = false, replacedGone = false;
    TestObject* owned = Make("owned", &ownedGone);
    TestObject* borrowed = Make("borrowed", &borrowedGone);
    TestObject* replaced = Make("replaced", &replacedGone);
    {
        YObjectSlotArray slots;
        EXPECT_FALSE(slots.IsAllocated());
        EXPECT_EQ(slots.GetSlot(0), nullptr);
        // Slots run from 0 to 6. A refused index neither allocates the array nor takes the object
        // over: owned is still alive for slot 6 below.
        EXPECT_FALSE(slots.SetSlot(owned, 7, true));
        EXPECT_FALSE(slots.SetSlot(owned, -1, true));
        EXPECT_FALSE(slots.IsAllocated());
        EXPECT_TRUE(slots.SetSlot(replaced, 6, true));
        EXPECT_TRUE(slots.IsAllocated());
        // An owned object pushed out of its slot is released; setting the
        // same object again keeps it.
        EXPECT_TRUE(slots.SetSlot(owned, 6, true));
        EXPECT_TRUE(replacedGone);
        EXPECT_TRUE(slots.SetSlot(owned, 6, true));
        EXPECT_FALSE(ownedGone);
        EXPECT_TRUE(slots.SetSlot(borrowed, 0, false));
        EXPECT_EQ(slots.GetSlot(0), borrowed);
        EXPECT_EQ(slots.GetSlot(6), owned);
        EXPECT_EQ(slots.GetSlot(7), nullptr);
        EXPECT_TRUE(slots.IsOwned(6));
        EXPECT_FALSE(slots.IsOwned(0));
    }
    EXPECT_TRUE(ownedGone);
    EXPECT_FALSE(borrowedGone);
    borrowed->Release();
}

TEST(YObjectSet, AnObjectInSeveralSlotsIsReleasedOnce)
{
    bool movedGone = false, sharedGone = false;
    TestObject* moved = Make("moved", &movedGone);
    TestObject* shared = Make("shared", &sharedGone);
    {
        YObjectSlotArray slots;
        // Moved to another slot, then its first slot reused: it stays, and
        // the slot that holds it now owns it.
        ASSERT_TRUE(slots.SetSlot(moved, 1, true));
        ASSERT_TRUE(slots.SetSlot(moved, 2, false));
        ASSERT_TRUE(slots.SetSlot(nullptr, 1, false));
        EXPECT_FALSE(movedGone);
        EXPECT_EQ(slots.GetSlot(2), moved);
        // Slot 2 was set with false, so it can own the object only because emptying slot 1 passed
        // the ownership on instead of releasing.
        EXPECT_TRUE(slots.IsOwned(2));
        // Owned by two slots at once.
        ASSERT_TRUE(slots.SetSlot(shared, 3, true));
        ASSERT_TRUE(slots.SetSlot(shared, 4, true));
    }
    EXPECT_TRUE(movedGone);
    EXPECT_TRUE(sharedGone);
}

// One plain object, one set and one entity, as sources 0, 1 and 2. The set is declared first and
// so destroyed last, after the members connected to it.
struct Members {
    YObjectSet set;
    TestObject plain{"Plain"};
    YObjectSet subset;
    YEntity entity;
    Members()
    {
        subset.SetName("Subset");
        entity.SetName("Entity");
        EXPECT_TRUE(set.ConnectSrc(&plain));
        EXPECT_TRUE(set.ConnectSrc(&subset));
        EXPECT_TRUE(set.ConnectSrc(&entity));
    }
};

TEST(YObjectSet, FindsAndCollectsMembersByClass)
{
    Members m;
    const int setClass = YObjectSet::StaticClassId();
    EXPECT_EQ(m.set.GetMember(0).Get(), &m.plain);
    EXPECT_EQ(m.set.GetMember(0, setClass).Get(), &m.subset);
    // The index counts matching members, not sources: the entity is source 2 but match 1, since
    // YEntity derives from the set class and the plain object is passed over.
    EXPECT_EQ(m.set.GetMember(1, setClass).Get(), &m.entity);
    EXPECT_FALSE(m.set.GetMember(2, setClass).IsValid());
    EXPECT_FALSE(m.set.GetMember(-1).IsValid());
    EXPECT_FALSE(m.set.GetMember(3, kPlugClassId).IsValid());

    YObjectList all, sets, exact;
    m.set.CollectMembers(all, kPlugClassId);
    m.set.CollectMembers(sets, setClass);
    m.set.CollectMembersOfExactClass(exact, setClass);
    EXPECT_EQ(Plugs(all), (std::vector<YPlug*>{&m.plain, &m.subset, &m.entity}));
    EXPECT_EQ(Plugs(sets), (std::vector<YPlug*>{&m.subset, &m.entity}));
    EXPECT_EQ(Plugs(exact), (std::vector<YPlug*>{&m.subset}));
}

TEST(YObjectSet, NonObjectsAreCollectedAsNullReferences)
{
    YObjectSet set;
    YPlug plug;
    // A bare plug matches when members are collected but is no YObject, so the list gets one null
    // entry for it instead of skipping it.
    EXPECT_TRUE(set.ConnectSrc(&plug));
    YObjectList list;
    set.CollectMembers(list);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_FALSE(list.GetAt(0).IsValid());
    EXPECT_FALSE(set.GetMember(0).IsValid());
}

TEST(YObjectSet, DisconnectsMembersByClass)
{
    struct Case {
        const char* what;
        void (*act)(Members&);
        std::vector<std::string> left;
    };
    // Both kNoClassId and, in the exact form, kPlugClassId act as a wildcard: all three members
    // go, though none of them is exactly a YPlug.
    const Case cases[] = {
        {"class", [](Members& m) { m.set.DisconnectMembersOfClass(YObjectSet::StaticClassId()); }, {"Plain"}},
        {"exact class", [](Members& m) { m.set.DisconnectMembersOfExactClass(YObjectSet::StaticClassId()); },
         {"Plain", "Entity"}},
        {"any class", [](Members& m) { m.set.DisconnectMembersOfClass(kNoClassId); }, {}},
        {"any exact class", [](Members& m) { m.set.DisconnectMembersOfExactClass(kPlugClassId); }, {}},
        {"all", [](Members& m) { m.set.DisconnectAllMembers(); }, {}},
    };
    for (const Case& c : cases) {
        Members m;
        c.act(m);
        std::vector<std::string> left;
        for (int i = 0; i < m.set.GetSrcCount(); ++i)
            left.push_back(YObject::FromPlug(m.set.GetSrc(i))->GetName());
        EXPECT_EQ(left, c.left) << c.what;
    }
}

TEST(YObjectSet, AddsTheLiveEntriesOfAList)
{
    YObjectSet set;
    TestObject a("A");
    auto* gone = new TestObject("Gone");
    YObjectList list;
    list.Add(YPlugRef(gone));
    list.Add(YPlugRef(&a));
    // Released after it was added, this object leaves a dead reference in the list; of the two
    // entries only A may become a source.
    gone->Release();
    set.AddMembersFromList(list);
    ASSERT_EQ(set.GetSrcCount(), 1);
    EXPECT_EQ(set.GetSrc(0), &a);
}

TEST(YObjectSet, ReleaseDeletesWithoutNotification1)
{
    Log log;
    TestObject watcher("Watcher", &log);
    YPlugPtr<YObjectSet> set(new YObjectSet);
    set->SetName("Set");
    YPlugPtr<TestObject> object(new TestObject("Object"));
    // Both are connected to the watcher alike, so the one line from Object shows that the set's
    // silence comes from its own release, not from a missing connection.
    EXPECT_TRUE(ConnectPlugs(set.get(), &watcher));
    EXPECT_TRUE(ConnectPlugs(object.get(), &watcher));
    set.reset();
    object.reset();
    EXPECT_EQ(moxtest::Filter(log, "Watcher hears"), (Log{"Watcher hears Object:1"}));
}

TEST(YObjectSet, AReleaseWhileLockedWaitsForTheLastUnlock)
{
    auto* set = new YObjectSet;
    const YPlugRef ref(set);
    {
        YPlugHold hold(set);
        set->Release();
        EXPECT_TRUE(ref.IsValid());
    }
    EXPECT_FALSE(ref.IsValid());
}

} // namespace
