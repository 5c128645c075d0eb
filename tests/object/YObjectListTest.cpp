/*
 * Tests the object lists against a recording listener, and the two collectors that walk an
 * object's sources into a list. Most tests change a list, then compare the answer, the count and
 * the listener's log, where an entry such as "1:A:0" gives the change, the object's name and the
 * index. An addition asks with 1 and reports with 4, a removal uses 2 and 5, and clearing asks
 * with 0. Later tests let the listener change the list, or release objects and even the list
 * itself, in the middle of an operation. Lists hold references to objects that may die first, so
 * stale entries are part of what is checked.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "object/ObjectTestSupport.h"
#include "object/YObjectList.h"

using moxtest::Log;
using moxtest::TestObject;

namespace {

// A listener that logs each change and refuses those listed.
class ListListener : public YObject {
public:
    // The entry is logged before the action runs, so changes made by the action are logged after
    // the one that caused them. The object is not touched again once the action has run, because
    // the action may have released it. The refusal is looked up last.
    bool OnListChanged(YObject*, int change, const YPlugRef& item, int index) override
    {
        YObject* object = FromRef(item);
        log.push_back(std::to_string(change) + ":" + (object ? object->GetName() : "-") + ":" +
                      std::to_string(index));
        if (action)
            action(change);
        return !refuse.count(change);
    }
    Log log;
    // Holds change numbers; while it is empty the listener agrees to everything.
    std::set<int> refuse;
    std::function<void(int change)> action;
};

// Members are destroyed in reverse order, so the objects and the listener go before the list,
// which then still refers to them. The objects are members, not heap objects, so tests using this
// fixture clear with false.
struct Fixture {
    YObjectList list;
    ListListener listener;
    TestObject a{"A"}, b{"B"}, c{"C"};
    Fixture() { list.SetListener(&listener); }
};

TEST(YObjectList, ClassesAndTypedAccess)
{
    YObjectList list;
    YEntityList entities;
    EXPECT_STREQ(list.GetClassName(), "YObjectList");
    EXPECT_TRUE(list.IsA(YGenericObjectList::StaticClassId()));
    EXPECT_TRUE(list.IsA(kObjectClassId));
    EXPECT_TRUE(entities.IsA(YGenericObjectList::StaticClassId()));
    EXPECT_FALSE(entities.IsA(YObjectList::StaticClassId()));
    // A new list is its own listener until SetListener names another.
    EXPECT_EQ(list.GetListener(), &list);
    TestObject a("A");
    EXPECT_EQ(list.Add(YPlugRef(&a)), 0);
    EXPECT_EQ(list.GetAt(0).Get(), &a);
    EXPECT_FALSE(list.GetAt(5).IsValid());
    // An index out of range still yields a pointer that can be dereferenced; it leads to an
    // invalid reference, not to null.
    EXPECT_FALSE(list.GetItem(-1)->IsValid());
}

TEST(YObjectList, ListenerHearsAndMayRefuseChanges)
{
    Fixture f;
    EXPECT_EQ(f.list.Add(YPlugRef(&f.a)), 0);
    EXPECT_EQ(f.list.Add(YPlugRef(&f.b)), 1);
    EXPECT_EQ(f.listener.log, (Log{"1:A:0", "4:A:0", "1:B:0", "4:B:0"}));
    f.listener.log.clear();
    f.listener.refuse = {1};
    EXPECT_EQ(f.list.Add(YPlugRef(&f.c)), -1);
    EXPECT_EQ(f.list.GetCount(), 2);
    // A refused addition stops at the question: there is no 4 entry, and the answer is -1 instead
    // of an index.
    EXPECT_EQ(f.listener.log, (Log{"1:C:0"}));
    // Overwriting and inserting ask with the same change 1 as Add, so the one refusal blocks all
    // three.
    EXPECT_EQ(f.list.SetAt(0, YPlugRef(&f.c)), -1);
    EXPECT_EQ(f.list.InsertAt(0, YPlugRef(&f.c)), -1);
    f.listener.refuse = {2};
    f.listener.log.clear();
    EXPECT_FALSE(f.list.RemoveAt(1));
    EXPECT_EQ(f.list.GetCount(), 2);
    f.listener.refuse = {0};
    EXPECT_FALSE(f.list.Clear(false));
    EXPECT_EQ(f.list.GetCount(), 2);
    f.listener.refuse.clear();
    f.listener.log.clear();
    EXPECT_TRUE(f.list.RemoveAt(0));
    EXPECT_EQ(f.listener.log, (Log{"2:A:0", "5:A:0"}));
    // The answer after the removal is the answer of RemoveAt.
    f.listener.refuse = {5};
    EXPECT_FALSE(f.list.RemoveAt(0));
    // Change 5 comes when the entry is already out, so refusing it turns the answer to false but
    // does not bring B back.
    EXPECT_EQ(f.list.GetCount(), 0);
    // Clearing an empty list asks nobody.
    f.listener.log.clear();
    EXPECT_FALSE(f.list.Clear(false));
    EXPECT_TRUE(f.listener.log.empty());
}

TEST(YObjectList, InsertAtPastTheEndAnswersTheIndexUsed)
{
    Fixture f;
    f.list.Add(YPlugRef(&f.a));
    // With one entry in the list, index 7 is taken as the end, so B lands at 1.
    EXPECT_EQ(f.list.InsertAt(7, YPlugRef(&f.b)), 1);
    EXPECT_EQ(f.list.GetAt(1).Get(), &f.b);
    EXPECT_EQ(f.list.InsertAt(0, YPlugRef(&f.c)), 0);
    EXPECT_EQ(f.list.GetAt(0).Get(), &f.c);
    // A negative index also appends: the list holds three entries, so the answer is 3, not 0.
    EXPECT_EQ(f.list.InsertAt(-3, YPlugRef(&f.c)), 3);
    // Overwriting checks its index.
    EXPECT_EQ(f.list.SetAt(1, YPlugRef(&f.b)), 1);
    EXPECT_EQ(f.list.GetAt(1).Get(), &f.b);
    EXPECT_EQ(f.list.SetAt(4, YPlugRef(&f.b)), -1);
    EXPECT_EQ(f.list.SetAt(-1, YPlugRef(&f.b)), -1);
    EXPECT_FALSE(f.list.RemoveAt(4));
    EXPECT_EQ(f.list.GetCount(), 4);
}

TEST(YObjectList, StaleEntriesAreSkippedCountedAndDropped)
{
    Fixture f;
    YPlugPtr<TestObject> gone(new TestObject("Gone"));
    gone->SetNamespace("ns");
    f.list.Add(YPlugRef(&f.a));
    f.list.Add(YPlugRef(gone.get()));
    // Taken while the object lives, so that the search below can use a reference to the very
    // object whose entry has gone stale.
    const YPlugRef goneRef(gone.get());
    EXPECT_EQ(f.list.IndexOfName("ns:Gone"), 1);
    gone.reset();
    EXPECT_EQ(f.list.IndexOfName("ns:Gone"), -1);
    EXPECT_FALSE(f.list.FindByName("ns:Gone")->IsValid());
    EXPECT_EQ(f.list.IndexOf(goneRef), -1);
    // The stale entry keeps its place and is still counted until RemoveStale drops it; the second
    // call finds nothing to drop and answers false.
    EXPECT_EQ(f.list.GetCount(), 2);
    EXPECT_TRUE(f.list.RemoveStale());
    EXPECT_FALSE(f.list.RemoveStale());
    EXPECT_EQ(f.list.GetCount(), 1);
    EXPECT_EQ(f.list.FindByName("A")->Get(), &f.a);
    EXPECT_EQ(f.list.Find(YPlugRef(&f.a))->Get(), &f.a);
}

TEST(YObjectList, RemoveTakesTheLaterOfTwoEntries)
{
    Fixture f;
    f.list.Add(YPlugRef(&f.a));
    f.list.Add(YPlugRef(&f.b));
    f.list.Add(YPlugRef(&f.a));
    f.listener.log.clear();
    EXPECT_TRUE(f.list.Remove(YPlugRef(&f.a)));
    // The entries are A, B, A, so the search from the end finds index 2 and the A at index 0
    // stays.
    EXPECT_EQ(f.listener.log, (Log{"2:A:2", "5:A:2"}));
    EXPECT_EQ(f.list.GetAt(0).Get(), &f.a);
    EXPECT_FALSE(f.list.Remove(YPlugRef(&f.c)));
    EXPECT_EQ(f.list.IndexOf(YPlugRef(&f.a)), 0);
}

TEST(YObjectList, ClearReleasesFromTheLastEntry)
{
    Log log;
    YObjectList list;
    for (const char* name : {"A", "B", "C"})
        list.Add(YPlugRef(new TestObject(name, &log)));
    // Each object reports its destruction to a listener object.
    TestObject witness("W", &log);
    for (int i = 0; i < list.GetCount(); ++i)
        ASSERT_TRUE(ConnectPlugs(list.GetAt(i).Get(), &witness));
    // Drops what creating and connecting the objects logged, leaving only the effects of Clear.
    log.clear();
    EXPECT_TRUE(list.Clear(true));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(moxtest::Filter(log, "W hears"), (Log{"W hears C:1", "W hears B:1", "W hears A:1"}));
}

TEST(YObjectList, ReentrantListenersAndListenersThatGo)
{
    Fixture f;
    f.list.Add(YPlugRef(&f.a));
    f.list.Add(YPlugRef(&f.b));
    // A listener emptying the list before an addition and a removal.
    f.listener.action = [&](int change) {
        if (change == kListBeforeRemove || change == kListBeforeAdd) {
            f.listener.action = nullptr;
            f.list.Clear(false);
        }
    };
    // The question comes first and the listener empties the list, so index 1 no longer exists when
    // the removal would happen.
    EXPECT_FALSE(f.list.RemoveAt(1));
    EXPECT_EQ(f.list.GetCount(), 0);
    f.listener.action = [&](int change) {
        if (change == kListBeforeAdd) {
            f.listener.action = nullptr;
            f.list.Add(YPlugRef(&f.c));
        }
    };
    // The listener adds C while A is still being asked about. C takes index 0, so the index
    // answered for A must be worked out after the question: 1.
    EXPECT_EQ(f.list.Add(YPlugRef(&f.a)), 1);
    // Adding a list to itself adds its entries once.
    EXPECT_EQ(f.list.AddAll(f.list), 2);
    EXPECT_EQ(f.list.GetCount(), 4);

    // A listener that is gone hears nothing and refuses nothing.
    auto* passing = new ListListener;
    passing->refuse = {1};
    f.list.SetListener(passing);
    EXPECT_EQ(f.list.Add(YPlugRef(&f.b)), -1);
    passing->Release();
    EXPECT_EQ(f.list.GetListener(), nullptr);
    EXPECT_EQ(f.list.Add(YPlugRef(&f.b)), 4);

    // Releasing objects that remove other entries while the list clears.
    YObjectList list;
    auto* first = new TestObject("First");
    auto* second = new TestObject("Second");
    list.Add(YPlugRef(first));
    list.Add(YPlugRef(second));
    TestObject watcher("W");
    EXPECT_TRUE(ConnectPlugs(second, &watcher));
    watcher.onObjectEvent = [&](int id) {
        // Clear starts with the last entry, so this can release the first object from inside the
        // release of the second. Clear must then cope with an entry whose object is already gone
        // and not release it again.
        if (id == kNoteDestroyed && list.GetCount() == 2)
            first->Release();
    };
    EXPECT_TRUE(list.Clear(true));
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(YObjectList, CollectsSourcesDepthFirst)
{
    TestObject a("A"), b("B"), c("C"), d("D");
    EXPECT_TRUE(ConnectPlugs(&b, &a));
    EXPECT_TRUE(ConnectPlugs(&c, &a));
    EXPECT_TRUE(ConnectPlugs(&d, &b));
    YObjectList list;
    CollectSources(&a, list, kObjectClassId);
    ASSERT_EQ(list.GetCount(), 4);
    std::string order;
    for (int i = 0; i < list.GetCount(); ++i)
        order += YObject::FromRef(list.GetAt(i))->GetName();
    // The start comes first, then B with its own source D, and only then A's other source C.
    EXPECT_EQ(order, "ABDC");

    // Only the objects of the class; a cycle ends.
    EXPECT_TRUE(ConnectPlugs(&a, &d));
    YObjectList lists;
    YObjectList inner;
    EXPECT_TRUE(ConnectPlugs(&inner, &c));
    CollectSources(&a, lists, YObjectList::StaticClassId());
    ASSERT_EQ(lists.GetCount(), 1);
    EXPECT_EQ(lists.GetAt(0).Get(), &inner);

    YObjectList selected;
    CollectSelectedSources(&a, selected, kObjectClassId);
    EXPECT_EQ(selected.GetCount(), 4); // B, D, C and the list, not A
    // A is by now also a source of D, yet it was left out above; selecting it raises the count
    // from 4 to 5.
    a.Select();
    YObjectList withA;
    CollectSelectedSources(&a, withA, kObjectClassId);
    EXPECT_EQ(withA.GetCount(), 5);
    // A null start adds nothing and leaves the earlier entries alone.
    CollectSources(nullptr, withA, kObjectClassId);
    EXPECT_EQ(withA.GetCount(), 5);
}

} // namespace

namespace {

TEST(YObjectList, ListAndMembersReleasedWhileTheListNotifies)
{
    // The listener releases the entry's object and the list itself at each
    // change of each operation; both go once the operation ends.
    struct Case {
        // The change at which the listener releases the member and the list; run performs the
        // operation and checks that its answer is unaffected.
        int change;
        std::function<void(YObjectList&, const YPlugRef&)> run;
    };
    const std::vector<Case> cases{
        {kListBeforeAdd, [](YObjectList& l, const YPlugRef& r) { EXPECT_EQ(l.Add(r), 1); }},
        {kListAfterAdd, [](YObjectList& l, const YPlugRef& r) { EXPECT_EQ(l.InsertAt(0, r), 0); }},
        {kListBeforeAdd, [](YObjectList& l, const YPlugRef& r) { EXPECT_EQ(l.SetAt(0, r), 0); }},
        {kListBeforeRemove, [](YObjectList& l, const YPlugRef&) { EXPECT_TRUE(l.RemoveAt(0)); }},
        {kListAfterRemove, [](YObjectList& l, const YPlugRef& r) { EXPECT_TRUE(l.Remove(r)); }},
        {kListBeforeClear, [](YObjectList& l, const YPlugRef&) { EXPECT_TRUE(l.Clear(true)); }},
        {kListAfterAdd,
         [](YObjectList& l, const YPlugRef& r) {
             YObjectList other;
             other.Add(r);
             other.Add(r);
             // The member is released at the first of the two additions, yet both must count, so
             // it has to stay alive until AddAll ends.
             EXPECT_EQ(l.AddAll(other), 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        ListListener listener;
        auto* list = new YObjectList;
        auto* first = new TestObject("First");
        auto* member = new TestObject("Member");
        bool memberGone = false, firstGone = false, done = false;
        member->deleted = &memberGone;
        first->deleted = &firstGone;
        list->SetListener(&listener);
        // Remove needs the member in the list beforehand; the other cases start with the first
        // object. The listener has no action yet, so this preparation releases nothing.
        list->Add(YPlugRef(c.change == kListAfterRemove ? member : first));
        if (c.change == kListBeforeRemove)
            list->SetAt(0, YPlugRef(member));
        listener.action = [&](int change) {
            // AddAll reports kListAfterAdd twice; without the flag the member and the list would
            // be released a second time.
            if (change != c.change || done)
                return;
            done = true;
            member->Release();
            list->Release();
        };
        // The pointer may not be used after the run, so a reference is kept to ask whether the
        // list is gone.
        const YPlugRef listRef(list);
        c.run(*list, YPlugRef(member));
        EXPECT_TRUE(memberGone);
        EXPECT_FALSE(listRef.IsValid());
        // Only Clear(true) releases the first object. Overwriting its entry or destroying the list
        // leaves it alive, so it is released here.
        if (!firstGone)
            first->Release();
    }
}

} // namespace

namespace {

TEST(YObjectList, CollectorsGoOnWhenTheListReleasesWhatItHears)
{
    // The list's listener releases an object it is told about: the collector
    // does not enter it and goes on with the sources that remain.
    for (bool releaseStart : {false, true}) {
        SCOPED_TRACE(releaseStart);
        auto* a = new TestObject("A");
        auto* b = new TestObject("B");
        bool aGone = false, bGone = false;
        a->deleted = &aGone;
        b->deleted = &bGone;
        TestObject c("C"), d("D");
        EXPECT_TRUE(ConnectPlugs(b, a));
        EXPECT_TRUE(ConnectPlugs(&c, a));
        EXPECT_TRUE(ConnectPlugs(&d, b));
        YObjectList list;
        ListListener listener;
        list.SetListener(&listener);
        listener.action = [&](int change) {
            if (change != kListAfterAdd)
                return;
            // On an after-add change the new entry is the last one, as the collector appends.
            YObject* added = YObject::FromRef(list.GetAt(list.GetCount() - 1));
            if (added == (releaseStart ? a : b))
                added->Release();
        };
        CollectSources(a, list, kObjectClassId);
        if (releaseStart) {
            EXPECT_TRUE(aGone);
            // A goes as soon as it is added, so none of its sources are visited; B therefore
            // survives and is released by hand.
            EXPECT_EQ(listener.log, (Log{"1:A:0", "4:A:0"}));
            b->Release();
        } else {
            EXPECT_TRUE(bGone);
            // B is gone before its sources are visited, so D never appears, while C, the other
            // source of A, still does.
            EXPECT_EQ(listener.log, (Log{"1:A:0", "4:A:0", "1:B:0", "4:B:0", "1:C:0", "4:C:0"}));
            a->Release();
        }
    }
}

} // namespace
