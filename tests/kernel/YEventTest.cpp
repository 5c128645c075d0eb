/*
 * Exercises named event channels, the listeners bound to them, the queues of posted events and
 * deferred calls, and the event service. Channels and queues belong to the process rather than to
 * a test, so the fixture empties them after each test. Channels fire at once, while posted work
 * waits for a flush: first the events, then the calls.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kernel/YEvent.h"
#include "kernel/YEventService.h"
#include "support/CallbackRecorder.h"

namespace {

using Recorder = moxtest::CallbackRecorder;

const YCallback kOnEvent = Recorder::Event();

class EventTest : public ::testing::Test {
protected:
    // Channels and queued events may still point at this fixture's recorders. This runs before the
    // members are destroyed, so whatever the flush delivers still finds them alive.
    void TearDown() override
    {
        ClearEventChannels();
        FlushPostedEvents();
    }

    std::string log;
    Recorder a{&log, 'A'}, b{&log, 'B'}, c{&log, 'C'};
};

TEST_F(EventTest, ChannelsAreCreatedFiredAndDeletedByName)
{
    // Firing an unknown name answers false and does not create the channel.
    EXPECT_FALSE(FireEventChannel("Updates", 0, nullptr));
    EXPECT_TRUE(CreateEventChannel("Updates"));
    ASSERT_NE(GetEventChannels(), nullptr);
    // A channel is a callback list stored under its name. It was created as "Updates" and is found
    // as "updates", so case does not matter.
    auto* list = static_cast<YCallbackList*>(GetEventChannels()->Find("updates"));
    ASSERT_NE(list, nullptr);
    list->Add(&a, kOnEvent);
    list->Add(&b, kOnEvent);
    YEventRecord event;
    EXPECT_TRUE(FireEventChannel("UPDATES", 7, &event));
    EXPECT_EQ(log, "AB");
    EXPECT_EQ(b.lastSender, 7);
    EXPECT_TRUE(DeleteEventChannel("Updates"));
    EXPECT_FALSE(DeleteEventChannel("Updates"));
    EXPECT_FALSE(FireEventChannel("Updates", 0, nullptr));
}

TEST_F(EventTest, ListenersCreateTheChannelAndTheLastOneRemovesIt)
{
    YEventListener first, second;
    EXPECT_FALSE(first.IsListening());
    EXPECT_FALSE(first.Unlisten());
    // No channel of this name exists yet; the first listener creates it and the second joins it.
    EXPECT_TRUE(first.Listen("LIBRARY_OPEN", &a, kOnEvent));
    EXPECT_TRUE(second.Listen("LIBRARY_OPEN", &b, kOnEvent));
    EXPECT_TRUE(first.IsListening());
    EXPECT_EQ(first.GetChannel(), "LIBRARY_OPEN");
    EXPECT_TRUE(FireEventChannel("LIBRARY_OPEN", 0, nullptr));
    EXPECT_EQ(log, "AB");
    EXPECT_TRUE(first.Unlisten());
    EXPECT_FALSE(first.IsListening());
    log.clear();
    // B still listens, so the channel outlives the first listener.
    EXPECT_TRUE(FireEventChannel("LIBRARY_OPEN", 0, nullptr));
    EXPECT_EQ(log, "B");
    EXPECT_TRUE(second.Unlisten());
    EXPECT_FALSE(FireEventChannel("LIBRARY_OPEN", 0, nullptr));
    // Counts the channels of the whole process, so one left behind by an earlier test would break
    // this.
    EXPECT_EQ(GetEventChannels()->GetCount(), 0);
}

TEST_F(EventTest, ListenerLeavesItsChannelWhenDestroyedOrRebound)
{
    {
        YEventListener scoped;
        EXPECT_TRUE(scoped.Listen("One", &a, kOnEvent));
        // Binding again leaves "One" first, so no stale callback stays there.
        EXPECT_TRUE(scoped.Listen("Two", &a, kOnEvent));
        EXPECT_FALSE(FireEventChannel("One", 0, nullptr));
        EXPECT_TRUE(FireEventChannel("Two", 0, nullptr));
    }
    // The listener went out of scope while bound to "Two", and as its last listener took the
    // channel with it.
    EXPECT_FALSE(FireEventChannel("Two", 0, nullptr));
    EXPECT_EQ(log, "A");
}

TEST_F(EventTest, UnlistenAfterTheChannelWasDeletedAnswersFalse)
{
    YEventListener listener;
    ASSERT_TRUE(listener.Listen("Gone", &a, kOnEvent));
    EXPECT_TRUE(DeleteEventChannel("Gone"));
    // False says there was nothing to remove, but the listener still lets go of its binding.
    EXPECT_FALSE(listener.Unlisten());
    EXPECT_FALSE(listener.IsListening());
}

TEST_F(EventTest, ListenerThatUnlistensWhileItsChannelFiresEndsTheChannelSafely)
{
    YEventListener first, second;
    ASSERT_TRUE(first.Listen("Busy", &a, kOnEvent));
    ASSERT_TRUE(second.Listen("Busy", &b, kOnEvent));
    // A removes both listeners: the channel's list is destroyed under the walk.
    a.action = [&](YEventRecord*) {
        first.Unlisten();
        second.Unlisten();
    };
    // True because the channel existed when the firing began, even though it is gone by the end of
    // the walk.
    EXPECT_TRUE(FireEventChannel("Busy", 0, nullptr));
    EXPECT_EQ(log, "A");
    EXPECT_FALSE(FireEventChannel("Busy", 0, nullptr));
}

TEST_F(EventTest, ClearEventChannelsDestroysEveryChannel)
{
    ASSERT_TRUE(CreateEventChannel("x"));
    ASSERT_TRUE(CreateEventChannel("y"));
    YEventListener listener;
    ASSERT_TRUE(listener.Listen("z", &a, kOnEvent));
    ClearEventChannels();
    // The table of channels itself stays and is merely empty.
    EXPECT_EQ(GetEventChannels()->GetCount(), 0);
    EXPECT_FALSE(FireEventChannel("z", 0, nullptr));
    // The listener was still bound to "z", but its channel went without it.
    EXPECT_FALSE(listener.Unlisten());
}

// A deferred call is a plain function with one pointer, so its results go to globals. A test sets
// the count back to 0 before it posts, and there is room for eight calls.
int gCallLog[8];
int gCallCount = 0;
void Record(void* user)
{
    // The pointer is not an address here: it carries a small number that tells the calls apart.
    gCallLog[gCallCount++] = static_cast<int>(reinterpret_cast<intptr_t>(user));
}
// Posts a further call, with number 9, from inside a running flush.
void RecordAndPostAnother(void* user)
{
    Record(user);
    PostCall(&Record, reinterpret_cast<void*>(9));
}

TEST_F(EventTest, FlushDeliversPostedEventsNewestFirstThenDeferredCallsLastFirst)
{
    gCallCount = 0;
    PostEvent(&a, kOnEvent, 1, 2);
    PostEvent(&b, kOnEvent, 3, 4);
    PostCall(&Record, reinterpret_cast<void*>(1));
    PostCall(&RecordAndPostAnother, reinterpret_cast<void*>(2));
    PostCall(&Record, reinterpret_cast<void*>(3));
    EXPECT_EQ(GetPostedEventList()->GetCount(), 2);
    EXPECT_EQ(GetDeferredCallList()->GetCount(), 3);
    // A posted event reaches its callback with sender 0, type 512.
    FlushPostedEvents();
    EXPECT_EQ(a.lastType, 512);
    // A letter is followed by the two values posted with the event. B was posted last and comes
    // first.
    EXPECT_EQ(log, "B34A12");
    EXPECT_EQ(a.lastSender, 0);
    // The call posted by a deferred call runs in the same flush.
    ASSERT_EQ(gCallCount, 4);
    // The newest call is taken each time: 3 runs, then 2, which posts 9. Now 9 is the newest and
    // runs before 1.
    EXPECT_EQ(gCallLog[0], 3);
    EXPECT_EQ(gCallLog[1], 2);
    EXPECT_EQ(gCallLog[2], 9);
    EXPECT_EQ(gCallLog[3], 1);
    EXPECT_EQ(GetPostedEventList()->GetCount(), 0);
    EXPECT_EQ(GetDeferredCallList()->GetCount(), 0);
}

TEST_F(EventTest, EventPostedDuringAFlushWaitsForTheNextFlush)
{
    a.action = [&](YEventRecord*) {
        a.action = nullptr;
        PostEvent(&b, kOnEvent, 5, 6);
    };
    PostEvent(&a, kOnEvent, 0, 0);
    FlushPostedEvents();
    // B's event, posted while A's was being delivered, is not part of this flush, unlike a call
    // posted by a deferred call.
    EXPECT_EQ(log, "A00");
    FlushPostedEvents();
    EXPECT_EQ(log, "A00B56");
}

TEST_F(EventTest, EventServiceAnswersItsInterfacesAndFiresItsListeners)
{
    YEventServiceInterface* service = YEventService::Get();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(YEventService::Get(), service);
    // Interfaces 0 and 2 are the service object itself, 3 is its listener interface, and 1 is
    // answered with null.
    EXPECT_EQ(service->QueryInterface(0, 0), service);
    EXPECT_EQ(service->QueryInterface(2, 0), service);
    EXPECT_EQ(service->QueryInterface(1, 0), nullptr);
    // A null object is allowed here and gives null, so the caller need not test it first.
    EXPECT_EQ(QueryInterfaceIfAny(nullptr, 3, 0), nullptr);
    auto* listeners = static_cast<YEventListenerInterface*>(QueryInterfaceIfAny(service, 3, 0));
    ASSERT_NE(listeners, nullptr);
    // The listener interface forwards its queries to the object.
    EXPECT_EQ(listeners->QueryInterface(0, 0), service);

    // An event id the service does not know is refused with 1, on adding as on removing; success
    // is 0.
    EXPECT_EQ(listeners->AddListener(1234, &a, kOnEvent, 0x1), 1);
    EXPECT_EQ(listeners->RemoveListener(1234, &a, kOnEvent), 1);
    EXPECT_EQ(listeners->AddListener(YEventService::kEventId, &a, kOnEvent, 0x1), 0);
    // Subscribe reaches the same listeners as AddListener, which is why a single Fire logs both A
    // and B.
    YEventService::Subscribe(&b, kOnEvent);
    int object = 0;
    YEventService::Fire(&object, 77);
    EXPECT_EQ(log, "AB");
    EXPECT_EQ(b.lastValue, 77);
    EXPECT_EQ(b.lastObject, &object);
    // The sender is the address of the listener interface, not the pointer that Get answers.
    EXPECT_EQ(b.lastSender, reinterpret_cast<YCallbackSender>(listeners));
    EXPECT_EQ(b.lastType, 0x34538402);

    YEventService::Unsubscribe(&b, kOnEvent);
    EXPECT_EQ(listeners->RemoveListener(YEventService::kEventId, &a, kOnEvent), 0);
    log.clear();
    YEventService::Fire(&object, 1);
    EXPECT_EQ(log, "");
}

TEST_F(EventTest, ServiceRecordCarriesItsFixedMembers)
{
    YServiceEvent event;
    EXPECT_EQ(event.eventType, 0x34538402);
    EXPECT_EQ(event.handled, 0);
    EXPECT_EQ(event.text[0], 0);
    EXPECT_EQ(event.word1, 1);
    EXPECT_EQ(event.word2, 0);
    EXPECT_EQ(event.pointers.GetCount(), 0);
}

} // namespace
