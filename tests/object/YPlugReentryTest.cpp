// Handlers that release, disconnect or drop plugs while an operation on them
// is still running. Under the address sanitizer any touch of a dead plug
// fails these tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/PlugTestSupport.h"
#include "object/YClassId.h"
#include "object/YPlug.h"
#include "object/YPlugFilter.h"

using moxtest::EventLog;
using moxtest::EventPlug;
using moxtest::SourceNames;
using Names = std::vector<std::string>;

namespace {

// Carries its own class id, so a filter built from that id can tell it from a plain EventPlug,
// which the typed-child tests depend on.
class GreenPlug : public EventPlug {
    Y_CLASS_DECLARE(GreenPlug)
public:
    using EventPlug::EventPlug;
};
// The parent registered here is YPlug, although the C++ base is EventPlug.
Y_CLASS_IMPLEMENT(GreenPlug, YPlug)

YPlugFilter* GreenFilter() { return YClassId::GetFilter(GreenPlug::StaticClassId()); }

// A plug whose disconnection hooks run an action.
class HookPlug : public EventPlug {
public:
    using EventPlug::EventPlug;
    // Gives a test a way to run code from inside the disconnection itself, through a virtual call
    // on the plug rather than through an event handler.
    void OnDisconnectBegin() override
    {
        // The action is optional, and calling an empty std::function would throw.
        if (onBegin)
            onBegin();
    }
    std::function<void()> onBegin;
};

TEST(YPlugReentryTest, PlugReleasedWhileItDisconnectsEverything)
{
    // Declared before the plugs that are given its address, so it is destroyed after them.
    EventLog log;
    bool deleted = false;
    EventPlug a("A", &log), b("B", &log), out("O", &log);
    // On the heap because the handler's Release ends its life. The peers live on the stack and
    // stay valid for the checks afterwards.
    auto* plug = new EventPlug("P", &log);
    plug->WatchDeletion(&deleted);
    ASSERT_TRUE(plug->ConnectSrc(&a));
    ASSERT_TRUE(plug->ConnectSrc(&b));
    ASSERT_TRUE(plug->ConnectDst(&out));
    // The release comes from the disconnection of b, the second source, while DisconnectAll is
    // still running on the plug.
    plug->onConnectEvent = [&](int event, YPlug*, int, YPlug* peer) {
        if (event == kEventAfterDisconnectSource && peer == &b)
            plug->Release();
    };
    plug->DisconnectAll();
    // The plug is gone by now, so the checks go through the local flag and the surviving peers,
    // which must no longer count it.
    EXPECT_TRUE(deleted);
    EXPECT_EQ(a.GetDstCount(), 0);
    EXPECT_EQ(out.GetSrcCount(), 0);
}

TEST(YPlugReentryTest, PlugReleasedBetweenTheTwoMovesOfASwap)
{
    EventLog log;
    bool deleted = false;
    EventPlug a("A", &log), b("B", &log), c("C", &log);
    auto* plug = new EventPlug("P", &log);
    plug->WatchDeletion(&deleted);
    for (EventPlug* p : {&a, &b, &c})
        ASSERT_TRUE(plug->ConnectSrc(p));
    bool done = false;
    plug->onConnectEvent = [&](int event, YPlug*, int, YPlug*) {
        if (event == kEventAfterMoveSource && !done) {
            // Set before Release, because the closure is stored in the plug being released. The
            // flag also stops a later move event from giving up a reference the test no longer
            // has.
            done = true;
            plug->Release();
        }
    };
    // The swap still reports success although its plug was released after the first move.
    EXPECT_TRUE(plug->SwapSrc(0, 2));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(a.GetDstCount(), 0);
}

TEST(YPlugReentryTest, PeerReleasedByADisconnectionHook)
{
    EventLog log;
    bool deleted = false;
    auto* source = new EventPlug("S", &log);
    source->WatchDeletion(&deleted);
    HookPlug destination("D", &log);
    ASSERT_TRUE(ConnectPlugs(source, &destination));
    bool done = false;
    // The source is released while the destination's begin hook runs, so DisconnectPlugs still has
    // work to do on a plug whose last outside reference is gone.
    destination.onBegin = [&] {
        if (!done) {
            done = true;
            source->Release();
        }
    };
    EXPECT_TRUE(DisconnectPlugs(source, &destination));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(destination.GetSrcCount(), 0);
}

TEST(YPlugReentryTest, BothEndsReleasedDuringADisconnectionDieDestinationFirst)
{
    EventLog log;
    auto* source = new EventPlug("S", &log);
    auto* destination = new EventPlug("D", &log);
    ASSERT_TRUE(ConnectPlugs(source, destination));
    // This closure is stored in the destination, yet it reads source after releasing the
    // destination. That holds only because the destination outlives the handler, as its later log
    // entries confirm.
    destination->onConnectEvent = [&](int event, YPlug*, int, YPlug*) {
        if (event == kEventBeforeDisconnectSource) {
            destination->Release();
            source->Release();
        }
    };
    // Drops the connection entries, so the expected log covers just the disconnection and the two
    // deaths.
    log.clear();
    EXPECT_TRUE(DisconnectPlugs(source, destination));
    // Each entry starts with the name of the plug that logged it. Both plugs are released in the
    // first handler, yet their last entries come after all the disconnection entries, D before S.
    const EventLog expected = {"D:6:D:0:S", "S:7:S:0:D", "D:8:D:0:S", "S:9:S:0:D", "D:23:D", "S:23:S"};
    EXPECT_EQ(log, expected);
}

TEST(YPlugReentryTest, OwnerReleasedByADroppedChildsDestroyEvent)
{
    EventLog log;
    bool ownerDeleted = false;
    auto* owner = new EventPlug("O", &log);
    owner->WatchDeletion(&ownerDeleted);
    YPlug* child = owner->GetOrCreateChild(GreenFilter());
    ASSERT_NE(child, nullptr);
    EventPlug listener("L", &log);
    child->AddListener(&listener);
    // The child's destroy event arrives while RemoveAllChildren is still running on the owner, and
    // the handler releases that owner.
    listener.onEvent = [&](int event, YPlug*) {
        if (event == kEventDestroy)
            owner->Release();
    };
    owner->RemoveAllChildren();
    EXPECT_TRUE(ownerDeleted);
}

TEST(YPlugReentryTest, TypedChildThatOutlivesItsOwner)
{
    // The owner dies by deletion and by release; the child it does not own
    // dies later without touching it.
    for (const bool released : {false, true}) {
        auto* owner = new YPlug;
        auto* child = new YPlug;
        ASSERT_TRUE(owner->AddChild(child));
        // The owner now counts the child as typed as well, so its death has to clear that link
        // before the child is deleted below.
        child->SetClassFilter(GreenFilter(), YPlug::kTypedChild);
        ASSERT_EQ(owner->GetTypedChildCount(), 1);
        if (released)
            owner->Release();
        else
            delete owner;
        delete child;
    }
}

TEST(YPlugReentryTest, TypedChildRemovingItselfWhenAskedDoesNotHideTheNext)
{
    EventLog log;
    EventPlug owner("O", &log);
    auto* first = static_cast<EventPlug*>(owner.GetOrCreateChild(GreenFilter()));
    // A different filter from the first call, so a second child is created instead of the first
    // being returned.
    auto* second = static_cast<EventPlug*>(owner.GetOrCreateChild(YClassId::GetFilter(kObjectClassId)));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->SetName("G");
    second->SetName("Any");
    // The second child accepts every plug.
    second->SetClassFilter(nullptr, YPlug::kTypedChild);
    // The first child refuses and releases itself.
    first->refuse = {kEventSourceRequest};
    // With G at position 0 and Any at 1, removing G shifts Any to 0, and a walk that simply
    // stepped on to 1 would miss it.
    first->onConnectEvent = [&](int event, YPlug*, int, YPlug*) {
        if (event == kEventSourceRequest)
            first->Release();
    };
    GreenPlug g("g", &log);
    log.clear();
    EXPECT_TRUE(owner.ConnectSrc(&g));
    EXPECT_EQ(owner.GetTypedChildCount(), 1);
    // The connection refused by the first child has still reached the second.
    EXPECT_EQ(SourceNames(*second), Names{"g"});
}

TEST(YPlugReentryTest, TypedChildDroppedDuringAReplacementDoesNotHideTheNext)
{
    EventLog log;
    EventPlug d("D", &log);
    GreenPlug old("X", &log), replacement("N", &log);
    auto* first = static_cast<EventPlug*>(d.GetOrCreateChild(GreenFilter()));
    auto* second = static_cast<EventPlug*>(d.GetOrCreateChild(YClassId::GetFilter(kObjectClassId)));
    first->SetName("G");
    second->SetName("Any");
    second->SetClassFilter(nullptr, YPlug::kTypedChild);
    ASSERT_TRUE(d.ConnectSrc(&old));
    // Here the first child goes away while the replacement is being announced, not while a source
    // is being requested.
    first->onConnectEvent = [&](int event, YPlug*, int, YPlug*) {
        if (event == kEventBeforeReplaceOnDestination)
            first->Release();
    };
    log.clear();
    EXPECT_TRUE(d.ReplaceSrc(&old, &replacement));
    // Guards the three lookups below. Entries after the third are left unchecked.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "D:12:D:-1:X:N");
    EXPECT_EQ(log[1], "G:12:D:-1:X:N");
    EXPECT_EQ(log[2], "Any:12:D:-1:X:N");
    EXPECT_EQ(SourceNames(d), Names{"N"});
}

TEST(YPlugReentryTest, MovedSourceDisconnectedBeforeTheMove)
{
    EventLog log;
    EventPlug d("D", &log), a("A", &log), b("B", &log), c("C", &log);
    for (EventPlug* p : {&a, &b, &c})
        ASSERT_TRUE(d.ConnectSrc(p));
    // Removes the very source being moved, leaving B and C. Position 0 then holds B and position 2
    // no longer exists, so the move must fail and keep the order.
    d.onConnectEvent = [&](int event, YPlug*, int, YPlug*) {
        if (event == kEventBeforeMoveSource) {
            EXPECT_TRUE(d.DisconnectSrc(&a));
        }
    };
    EXPECT_FALSE(d.MoveSrc(0, 2));
    EXPECT_EQ(SourceNames(d), (Names{"B", "C"}));
}

TEST(YPlugReentryTest, EveryPlugOfAReplacementReleasedByItsHandlers)
{
    EventLog log;
    bool keepDeleted = false, oldDeleted = false, newDeleted = false;
    auto* keep = new EventPlug("K", &log);
    auto* old = new EventPlug("X", &log);
    auto* replacement = new EventPlug("N", &log);
    keep->WatchDeletion(&keepDeleted);
    old->WatchDeletion(&oldDeleted);
    replacement->WatchDeletion(&newDeleted);
    ASSERT_TRUE(keep->ConnectDst(old));
    bool done = false;
    old->onConnectEvent = [&](int event, YPlug*, int, YPlug*) {
        if (event == kEventBeforeReplaceOnDestination && !done) {
            // The three references can be given up only once, so a repeated event must not get
            // past this flag.
            done = true;
            keep->Release();
            old->Release();
            replacement->Release();
        }
    };
    // All three plugs lose their references midway, yet the replacement completes and returns
    // true. Afterwards only the local flags may be read.
    EXPECT_TRUE(keep->ReplaceDst(old, replacement));
    EXPECT_TRUE(keepDeleted);
    EXPECT_TRUE(oldDeleted);
    EXPECT_TRUE(newDeleted);
}

} // namespace
