/*
 * Exercises the plug base class: its start state, ownership, connections, listeners, deferred
 * deletion and typed children. Events reach an EventLog through EventPlug objects, which write one
 * line for what they hear: hearer, event number, then the plug concerned, with index and peer
 * added for connection events. Tests that compare whole logs therefore check the order of events
 * as well as who heard them. Plugs made with new end through Release, through delete or through
 * their last Unlock, and a watched bool shows when that happens.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "object/PlugTestSupport.h"
#include "object/YClassId.h"
#include "object/YPlug.h"
#include "object/YPlugFilter.h"

using moxtest::EventLog;
using moxtest::EventPlug;

namespace {

// Together with TestNode this gives two sibling classes under YPlug, so a filter for one class id
// rejects plugs of the other. Neither adds behaviour; only the class ids matter.
class TestProperty : public YPlug {
    Y_CLASS_DECLARE(TestProperty)
};
Y_CLASS_IMPLEMENT(TestProperty, YPlug)

class TestNode : public YPlug {
    Y_CLASS_DECLARE(TestNode)
};
Y_CLASS_IMPLEMENT(TestNode, YPlug)

YPlugFilter* FilterOf(int classId) { return YClassId::GetFilter(classId); }

TEST(YPlugTest, StartState)
{
    YPlug plug;
    EXPECT_EQ(plug.GetFlags(), 3u);
    EXPECT_EQ(plug.GetOwner(), nullptr);
    EXPECT_EQ(plug.GetUserWord(), 0);
    EXPECT_EQ(plug.GetSrcCount(), 0);
    EXPECT_EQ(plug.GetDstCount(), 0);
    EXPECT_EQ(plug.GetTypedChildCount(), 0);
    EXPECT_EQ(plug.GetLockCount(), 0);
    // A fresh plug carries the filter of kNoClassId, the same one that stands for the plug itself
    // when a typed child is asked for.
    EXPECT_EQ(plug.GetClassFilter(), YClassId::GetFilter(kNoClassId));
    EXPECT_FALSE(plug.HasOwner());
    EXPECT_FALSE(plug.IsReplacing(&plug, &plug));
    EXPECT_EQ(plug.GetChildCount(), 0);
    EXPECT_EQ(plug.GetChild(0), nullptr);
    EXPECT_TRUE(plug.ExtraQuery());
}

TEST(YPlugTest, OwnershipChanges)
{
    YPlug a, b, child;
    EXPECT_TRUE(a.AddChild(&child));
    EXPECT_EQ(child.GetOwner(), &a);
    // AddChild, RemoveChild and SetOwner report whether ownership changed, so repeating the
    // present state gives false. Null and the plug itself are refused in the same way.
    EXPECT_FALSE(a.AddChild(&child)); // already its child
    EXPECT_TRUE(b.AddChild(&child));  // taken from a
    EXPECT_EQ(child.GetOwner(), &b);
    // The child moved to b in one step, so a no longer has anything to remove.
    EXPECT_FALSE(a.RemoveChild(&child));
    EXPECT_FALSE(child.SetOwner(&b));
    EXPECT_TRUE(b.RemoveChild(&child));
    EXPECT_EQ(child.GetOwner(), nullptr);
    EXPECT_FALSE(child.SetOwner(nullptr));
    EXPECT_FALSE(a.AddChild(nullptr));
    EXPECT_FALSE(a.AddChild(&a));
}

// Release raises the destroy event while the connection still stands, and only then takes the
// connection apart.
TEST(YPlugTest, ReleaseRaisesDestroyThenDisconnects)
{
    EventLog log;
    EventPlug listener("L", &log);
    EventPlug dst("D", &log);
    auto* src = new EventPlug("S", &log);
    src->AddListener(&listener);
    ASSERT_TRUE(ConnectPlugs(src, &dst));
    // Drops the lines logged while connecting, so the expected list starts with the release.
    log.clear();
    src->Release();
    // In "D:6:D:0:S" the hearer D gets event 6 about plug D, index 0, peer S. The destination
    // hears 6 and 8, the source and its listener hear 7 and 9, so the two ends alternate.
    const EventLog expected = {"S:23:S",    "L:23:S",    "D:6:D:0:S", "S:7:S:0:D",
                               "L:7:S:0:D", "D:8:D:0:S", "S:9:S:0:D", "L:9:S:0:D"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(dst.GetSrcCount(), 0);
}

TEST(YPlugTest, DeletionDisconnectsWithoutDestroyEvent)
{
    EventLog log;
    EventPlug listener("L", &log);
    EventPlug dst("D", &log);
    // A plain YPlug has no name to log, so it shows as "plug" in the lines below.
    auto* src = new YPlug;
    src->AddListener(&listener);
    ASSERT_TRUE(ConnectPlugs(src, &dst));
    log.clear();
    delete src;
    // The same four disconnection steps as after a Release, but no line with 23: plain deletion
    // skips the destroy event and still leaves no connection behind.
    const EventLog expected = {"D:6:D:0:plug", "L:7:plug:0:D", "D:8:D:0:plug", "L:9:plug:0:D"};
    EXPECT_EQ(log, expected);
}

TEST(YPlugTest, ReleaseWhileLockedWaitsForTheLastUnlock)
{
    bool deleted = false;
    auto* plug = new EventPlug("P", nullptr);
    plug->WatchDeletion(&deleted);
    // Deeper than the four bits a flag word could give the count.
    const int depth = 20;
    for (int i = 0; i < depth; ++i)
        plug->Lock();
    // A four-bit count would wrap at 16 and read 4 here. The flags must also stay at 3, which
    // shows that the count is kept outside them.
    EXPECT_EQ(plug->GetLockCount(), depth);
    EXPECT_EQ(plug->GetFlags(), 3u);
    plug->Release();
    EXPECT_FALSE(deleted);
    EXPECT_EQ(plug->GetFlags(), 3u | YPlug::kDestroyPending);
    // Gives back 19 of the 20 locks. The one that remains must keep the plug alive, with its
    // release still pending.
    for (int i = 0; i < depth - 1; ++i)
        plug->Unlock();
    EXPECT_FALSE(deleted);
    EXPECT_EQ(plug->GetFlags(), 3u | YPlug::kDestroyPending);
    plug->Unlock();
    EXPECT_TRUE(deleted);
}

// A callback releases the destination in the middle of DisconnectPlugs, which still has steps to
// run on that plug. The release may only mark it, and the deletion follows once the disconnection
// is over.
TEST(YPlugTest, ReleaseDuringItsOwnDisconnectionIsDeferred)
{
    EventLog log;
    bool deleted = false;
    EventPlug src("S", &log);
    auto* dst = new EventPlug("D", &log);
    dst->WatchDeletion(&deleted);
    ASSERT_TRUE(ConnectPlugs(&src, dst));
    // The handler captures by reference, so deleted and dst must outlive the calls made to it.
    dst->onConnectEvent = [&](int event, YPlug*, int, YPlug*) {
        if (event == kEventBeforeDisconnectSource) {
            dst->Release();
            EXPECT_FALSE(deleted);
            EXPECT_TRUE(dst->GetFlags() & YPlug::kDestroyPending);
        }
    };
    log.clear();
    EXPECT_TRUE(DisconnectPlugs(&src, dst));
    EXPECT_TRUE(deleted);
    // The disconnection ran to its end before the plug died.
    const EventLog expected = {"D:6:D:0:S", "S:7:S:0:D", "D:8:D:0:S", "S:9:S:0:D", "D:23:D"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(src.GetDstCount(), 0);
}

TEST(YPlugTest, ReleaseFromItsOwnDestroyEventDeletesOnce)
{
    bool deleted = false;
    auto* plug = new EventPlug("P", nullptr);
    plug->WatchDeletion(&deleted);
    // The nested Release arrives while the first one is still raising the destroy event. It must
    // not start a second destruction, which would free the plug twice.
    plug->onEvent = [&](int event, YPlug*) {
        if (event == kEventDestroy)
            plug->Release();
    };
    plug->Release();
    EXPECT_TRUE(deleted);
}

TEST(YPlugTest, ListenersHearEventsOldestFirst)
{
    EventLog log;
    YPlug plug;
    EventPlug first("A", &log), second("B", &log), third("C", &log);
    plug.AddListener(&first);
    plug.AddListener(&second);
    plug.AddListener(&third);
    // Three ways of forwarding are checked against one listener list: plain events, value events
    // (logged with a "v") and connection requests. BeginChange sends the last kind with index -1
    // and no peer, hence "16:plug:-1:null".
    EXPECT_TRUE(plug.ForwardEvent(nullptr, kEventSelected, &plug, nullptr, nullptr, 0));
    EXPECT_TRUE(plug.ForwardValueEvent(nullptr, kEventAfterValueSet, &plug, nullptr, nullptr, 0));
    EXPECT_TRUE(plug.BeginChange());
    const EventLog expected = {"A:24:plug",     "B:24:plug",     "C:24:plug",     "A:v21:plug",    "B:v21:plug",
                               "C:v21:plug",    "A:16:plug:-1:null", "B:16:plug:-1:null", "C:16:plug:-1:null"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(plug.GetListenerCount(), 3);
}

// A walk over the listeners must survive changes to the list made by those listeners. An entry
// removed before its turn is skipped, and one added during the walk waits for the next event.
TEST(YPlugTest, ListenersRemovedDuringAWalk)
{
    EventLog log;
    YPlug plug;
    EventPlug a("A", &log), b("B", &log), c("C", &log);
    auto* d = new EventPlug("D", &log);
    EventPlug late("E", &log);
    plug.AddListener(&a);
    plug.AddListener(&b);
    plug.AddListener(&c);
    plug.AddListener(d);
    // B removes itself, and removes D, which then dies; A adds a listener.
    a.onEvent = [&](int, YPlug*) { plug.AddListener(&late); };
    b.onEvent = [&](int, YPlug*) {
        plug.RemoveListener(&b);
        plug.RemoveListener(d);
        // D is freed while the walk has yet to reach its entry, so calling it afterwards would
        // touch dead memory.
        delete d;
    };
    plug.ForwardEvent(nullptr, kEventSelected, &plug, nullptr, nullptr, 0);
    EXPECT_EQ(log, (EventLog{"A:24:plug", "B:24:plug", "C:24:plug"}));
    // Four listeners, plus E, less B and D, leaves three.
    EXPECT_EQ(plug.GetListenerCount(), 3);
    log.clear();
    // Without this, A would add E a second time during the next walk.
    a.onEvent = nullptr;
    plug.ForwardEvent(nullptr, kEventSelected, &plug, nullptr, nullptr, 0);
    EXPECT_EQ(log, (EventLog{"A:24:plug", "C:24:plug", "E:24:plug"}));
}

TEST(YPlugTest, RemoveListenerTakesTheNewestEntry)
{
    EventLog log;
    YPlug plug;
    EventPlug a("A", &log), b("B", &log);
    plug.AddListener(&a);
    plug.AddListener(&b);
    plug.AddListener(&a);
    // The list is A, B, A. Dropping the newest A leaves A, B; dropping the oldest would leave B, A
    // and change the order logged below.
    plug.RemoveListener(&a);
    plug.ForwardEvent(nullptr, kEventSelected, &plug, nullptr, nullptr, 0);
    EXPECT_EQ(log, (EventLog{"A:24:plug", "B:24:plug"}));
    // Neither null nor a plug that was never added matches an entry, so the count stays at two.
    plug.RemoveListener(nullptr);
    plug.RemoveListener(&plug);
    EXPECT_EQ(plug.GetListenerCount(), 2);
}

TEST(YPlugTest, ListenerReleasingThePlugDuringAWalk)
{
    EventLog log;
    bool deleted = false;
    auto* plug = new EventPlug("P", nullptr);
    plug->WatchDeletion(&deleted);
    EventPlug a("A", &log), b("B", &log);
    plug->AddListener(&a);
    plug->AddListener(&b);
    // Reacts to the selection event only, because the same listener later hears the destroy event
    // that its own Release causes.
    a.onEvent = [&](int event, YPlug*) {
        if (event == kEventSelected)
            plug->Release();
    };
    plug->ForwardEvent(nullptr, kEventSelected, plug, nullptr, nullptr, 0);
    EXPECT_TRUE(deleted);
    // Both heard the event, then both heard the destruction.
    EXPECT_EQ(log, (EventLog{"A:24:P", "B:24:P", "A:23:P", "B:23:P"}));
}

TEST(YPlugTest, OwnedPlugForwardsToItsOwnerWithTheChain)
{
    // Stands at the top of the ownership line, records the chain it is handed and refuses
    // kEventBeginChange, so that a false result can only have come from here.
    struct ChainPlug : YPlug {
        std::vector<YPlug*> chainSeen;
        bool ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index, YPlug* peer, int type,
                                   YPlug* extra) override
        {
            chainSeen.clear();
            for (const YPlugChain* link = chain; link; link = link->next)
                chainSeen.push_back(link->plug);
            return event != kEventBeginChange && YPlug::ForwardConnectRequest(chain, event, plug, index, peer, type, extra);
        }
    };
    EventLog log;
    ChainPlug top;
    EventPlug middle("M", &log), leaf("F", &log), listener("L", &log);
    middle.SetOwner(&top);
    leaf.SetOwner(&middle);
    leaf.AddListener(&listener);
    // The owner answers; listeners of an owned plug hear nothing.
    EXPECT_FALSE(leaf.BeginChange());
    // The chain starts with the plug that forwarded last: middle, then leaf, where the request
    // began.
    EXPECT_EQ(top.chainSeen, (std::vector<YPlug*>{&middle, &leaf}));
    EXPECT_EQ(log, (EventLog{"F:16:F:-1:null", "M:16:F:-1:null"}));
    log.clear();
    leaf.ForwardEvent(nullptr, kEventSelected, &leaf, nullptr, nullptr, 0);
    EXPECT_EQ(log, (EventLog{"F:24:F", "M:24:F"}));
}

TEST(YPlugTest, UserWordKeepsItsValueBesideTheLists)
{
    YPlug plug;
    plug.AddListener(&plug); // lists made, without the user word
    EXPECT_EQ(plug.GetUserWord(), 0);
    // Ends with 0, so a stored zero must replace -1 and not be taken for a word that was never
    // set.
    for (intptr_t word : {intptr_t{5}, intptr_t{-1}, intptr_t{0}}) {
        plug.SetUserWord(word);
        EXPECT_EQ(plug.GetUserWord(), word);
    }
    plug.RemoveListener(&plug);
}

TEST(YPlugTest, TypedChildOfAFilterIsMadeOnce)
{
    EventLog log;
    EventPlug owner("O", &log);
    YPlugFilter* properties = FilterOf(TestProperty::StaticClassId());
    YPlug* child = owner.GetOrCreateChild(properties);
    ASSERT_NE(child, nullptr);
    EXPECT_NE(child, &owner);
    EXPECT_EQ(owner.GetOrCreateChild(properties), child);
    // A separate filter object for the same class finds the existing child, so children are
    // matched by filter equality and not by address.
    YClassIdFilter sameClass(TestProperty::StaticClassId());
    EXPECT_EQ(owner.GetOrCreateChild(&sameClass), child);
    EXPECT_EQ(owner.FindTypedChild(properties), child);
    EXPECT_EQ(child->GetOwner(), &owner);
    EXPECT_EQ(child->GetClassFilter(), properties);
    // kOwnedTypedChild marks a child that the owner made itself. A plug registered through
    // SetClassFilter with kTypedChild alone lacks that bit.
    EXPECT_EQ(child->GetFlags(), 3u | YPlug::kTypedChild | YPlug::kOwnedTypedChild);
    EXPECT_EQ(owner.GetTypedChildCount(), 1);
    // The filters of every plug and of YPlug stand for the plug itself.
    EXPECT_EQ(owner.GetOrCreateChild(FilterOf(kNoClassId)), &owner);
    EXPECT_EQ(owner.GetOrCreateChild(FilterOf(kPlugClassId)), &owner);
    EXPECT_EQ(owner.GetOrCreateChild(nullptr), &owner);
    // FindTypedChild only looks; unlike GetOrCreateChild it adds nothing when no child matches, so
    // the count below is still one.
    EXPECT_EQ(owner.FindTypedChild(FilterOf(TestNode::StaticClassId())), nullptr);
    EXPECT_EQ(owner.GetTypedChildCount(), 1);
}

TEST(YPlugTest, FilterThatEqualsNothingFindsNoTypedChild)
{
    YPlugFilter none; // equals no filter, not even itself
    YPlug owner;
    YPlug* first = owner.GetOrCreateChild(&none);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(owner.FindTypedChild(&none), nullptr);
    // Since the lookup can never match, each request makes another child, and two calls leave two.
    EXPECT_NE(owner.GetOrCreateChild(&none), first);
    EXPECT_EQ(owner.GetTypedChildCount(), 2);
}

// A new typed child starts with those connections of its owner that pass its filter, in the
// owner's order and with their connection types.
TEST(YPlugTest, NewTypedChildListsTheMatchingConnections)
{
    YPlug owner;
    TestProperty p1, p2, p3;
    TestNode n1, n2;
    ASSERT_TRUE(owner.ConnectSrc(&p1));
    ASSERT_TRUE(owner.ConnectSrc(&n1));
    ASSERT_TRUE(owner.ConnectSrc(&p2, 5));
    ASSERT_TRUE(owner.ConnectDst(&n2));
    ASSERT_TRUE(owner.ConnectDst(&p3));
    YPlug* child = owner.GetOrCreateChild(FilterOf(TestProperty::StaticClassId()));
    ASSERT_NE(child, nullptr);
    // The owner's sources are p1, n1, p2. The filter drops n1, so p2 moves from index 2 to index 1
    // and keeps its type 5.
    ASSERT_EQ(child->GetSrcCount(), 2);
    EXPECT_EQ(child->GetSrc(0), &p1);
    EXPECT_EQ(child->GetSrc(1), &p2);
    EXPECT_EQ(child->GetSrcType(1), 5);
    ASSERT_EQ(child->GetDstCount(), 1);
    EXPECT_EQ(child->GetDst(0), &p3);
    // Reading through a class id uses the child.
    EXPECT_EQ(owner.GetSrc(1, TestProperty::StaticClassId()), &p2);
    EXPECT_EQ(owner.GetSrc(0, TestNode::StaticClassId()), &n1);
    // kNoClassId and kPlugClassId select no subset, so index 1 counts over the whole source list
    // and gives n1, where the TestProperty id gave p2.
    EXPECT_EQ(owner.GetSrc(1, kNoClassId), &n1);
    EXPECT_EQ(owner.GetSrc(1, kPlugClassId), &n1);
    EXPECT_EQ(owner.GetSrc(7), nullptr);
    EXPECT_EQ(owner.GetSrc(-1), nullptr);
}

TEST(YPlugTest, TypedChildEventsReachItsListenersNotItsOwner)
{
    EventLog log;
    EventPlug listener("L", &log);
    EventPlug owner("O", &log);
    YPlug* child = owner.GetOrCreateChild(FilterOf(TestProperty::StaticClassId()));
    ASSERT_NE(child, nullptr);
    // The cast relies on an EventPlug owner making its typed children as EventPlugs too. The name
    // tells the child's lines apart from the owner's.
    static_cast<EventPlug*>(child)->SetName("C");
    child->AddListener(&listener);
    child->ForwardEvent(nullptr, kEventSelected, child, nullptr, nullptr, 0);
    // There is no line from O: unlike an ordinary owned plug, a typed child does not pass its
    // events up, and its own listeners are called instead.
    EXPECT_EQ(log, (EventLog{"C:24:C", "L:24:C"}));
}

TEST(YPlugTest, DroppingTypedChildrenReleasesTheOwnedOnes)
{
    bool deleted = false;
    EventLog log;
    auto* owner = new EventPlug("O", &log);
    auto* child = static_cast<EventPlug*>(owner->GetOrCreateChild(FilterOf(TestProperty::StaticClassId())));
    ASSERT_NE(child, nullptr);
    child->SetName("C");
    child->WatchDeletion(&deleted);
    YPlug registered; // a typed child the owner does not own
    registered.SetOwner(owner);
    registered.SetClassFilter(FilterOf(TestNode::StaticClassId()), YPlug::kTypedChild);
    EXPECT_EQ(owner->GetTypedChildCount(), 2);
    // Empties the typed list in two ways: the child made by the owner is released, with its
    // destroy event, while the registered one is only taken off the list and keeps its owner.
    owner->RemoveAllChildren();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(log, (EventLog{"C:23:C"}));
    EXPECT_EQ(owner->GetTypedChildCount(), 0);
    EXPECT_EQ(registered.GetOwner(), owner);
    // The registered plug lives on the stack and outlasts the owner deleted next, so it is
    // detached first.
    registered.SetOwner(nullptr);
    delete owner;
}

TEST(YPlugTest, ClearingTheTypedChildBitLeavesTheOwnersList)
{
    YPlug owner;
    YPlug* plug = new YPlug;
    plug->SetOwner(&owner);
    plug->SetClassFilter(FilterOf(TestNode::StaticClassId()), YPlug::kTypedChild);
    EXPECT_EQ(owner.GetTypedChildCount(), 1);
    EXPECT_TRUE(plug->IsTypedChild());
    // The filter stays the same and only the bit goes, which is enough to take the plug off the
    // owner's list. It is still owned when it is deleted below.
    plug->SetClassFilter(FilterOf(TestNode::StaticClassId()), 0);
    EXPECT_FALSE(plug->IsTypedChild());
    EXPECT_EQ(owner.GetTypedChildCount(), 0);
    delete plug;
    // Nothing of the dead plug is left in the owner.
    EXPECT_EQ(owner.FindTypedChild(FilterOf(TestNode::StaticClassId())), nullptr);
}

TEST(YPlugTest, DeletedTypedChildLeavesTheOwnersList)
{
    YPlug owner;
    YPlug* child = owner.GetOrCreateChild(FilterOf(TestNode::StaticClassId()));
    ASSERT_NE(child, nullptr);
    child->Release();
    EXPECT_EQ(owner.GetTypedChildCount(), 0);
    YPlug* again = owner.GetOrCreateChild(FilterOf(TestNode::StaticClassId()));
    // Only checked for null, because the new child may be given the address of the freed one.
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(owner.GetTypedChildCount(), 1);
}

TEST(YPlugTest, SettingTheBitWithAnOwnerRegistersAndCopies)
{
    YPlug owner;
    TestNode node;
    TestProperty property;
    ASSERT_TRUE(owner.ConnectSrc(&node));
    ASSERT_TRUE(owner.ConnectSrc(&property));
    YPlug plug;
    EXPECT_TRUE(owner.AddChild(&plug));
    // Being owned is not enough to be listed; the typed child bit set below does that and also
    // copies the matching source.
    EXPECT_EQ(owner.GetTypedChildCount(), 0);
    plug.SetClassFilter(FilterOf(TestNode::StaticClassId()), YPlug::kTypedChild);
    EXPECT_EQ(owner.GetTypedChild(0), &plug);
    ASSERT_EQ(plug.GetSrcCount(), 1);
    EXPECT_EQ(plug.GetSrc(0), &node);
    // Leaving the owner leaves its list; joining again registers again.
    EXPECT_TRUE(plug.SetOwner(nullptr));
    EXPECT_EQ(owner.GetTypedChildCount(), 0);
    plug.SetClassFilter(FilterOf(TestNode::StaticClassId()), 0);
    EXPECT_TRUE(plug.DisconnectAllSrc());
}

TEST(YPlugTest, IsReplacingAsksTheOwner)
{
    struct Replacing : YPlug {
        bool IsReplacing(YPlug*, YPlug*) override { return true; }
    };
    Replacing owner;
    YPlug plug;
    // Without an owner the base answer is false. Once owned, the plug returns whatever its owner's
    // override says.
    EXPECT_FALSE(plug.IsReplacing(nullptr, nullptr));
    plug.SetOwner(&owner);
    EXPECT_TRUE(plug.IsReplacing(nullptr, nullptr));
    EXPECT_TRUE(plug.HasOwner());
    plug.SetOwner(nullptr);
}


TEST(YPlugTest, OwningPointerReleasesItsPlug)
{
    EventLog log;
    bool deleted = false;
    {
        YPlugPtr<EventPlug> plug(new EventPlug("P", &log));
        plug->WatchDeletion(&deleted);
    }
    // Released, not deleted: the plug heard its own destroy event first.
    EXPECT_TRUE(deleted);
    EXPECT_EQ(log, (EventLog{"P:23:P"}));

    // A locked plug is only marked, and goes at its last unlock.
    deleted = false;
    auto* held = new EventPlug("H", nullptr);
    held->WatchDeletion(&deleted);
    held->Lock();
    // The temporary takes over the plug and releases it at once. With one lock held, that only
    // marks the plug, and the Unlock below ends it.
    YPlugPtr<EventPlug>(held).reset();
    EXPECT_FALSE(deleted);
    held->Unlock();
    EXPECT_TRUE(deleted);

    YPlugPtr<YPlug> none;
    // Resetting an empty pointer must do nothing, as there is no plug to release.
    none.reset();
}

} // namespace
