// The process-wide event objects are released for good: nothing but the
// process-state reset makes them again.
#include <gtest/gtest.h>

#include <string>

#include "kernel/YEvent.h"
#include "kernel/YEventService.h"
#include "kernel/YProcessState.h"

namespace {

class Counter : public YCallbackTarget {
public:
    void OnEvent(YCallbackSender, YEventRecord*) { ++calls; }
    int calls = 0;
};

TEST(EventRelease, ReleasedGlobalsAndServiceStayGone)
{
    Counter counter;
    const YCallback callback = AsCallback(&Counter::OnEvent);
    YEventListener listener;
    ASSERT_TRUE(listener.Listen("Channel", &counter, callback));
    PostEvent(&counter, callback, 1, 2);
    ASSERT_NE(YEventService::Get(), nullptr);
    YEventService::Subscribe(&counter, callback);

    // Release with a queued event and a live listener: nothing is delivered.
    ReleaseEventGlobals();
    EXPECT_EQ(GetEventChannels(), nullptr);
    EXPECT_EQ(GetPostedEventList(), nullptr);
    EXPECT_EQ(GetDeferredCallList(), nullptr);
    EXPECT_FALSE(CreateEventChannel("Channel"));
    EXPECT_FALSE(FireEventChannel("Channel", 0, nullptr));
    EXPECT_FALSE(DeleteEventChannel("Channel"));
    EXPECT_FALSE(listener.Unlisten());
    EXPECT_FALSE(listener.Listen("Channel", &counter, callback));
    PostEvent(&counter, callback, 1, 2);
    PostCall([](void*) { FAIL(); }, nullptr);
    FlushPostedEvents();
    ClearEventChannels();

    YEventService::Destroy();
    EXPECT_EQ(YEventService::Get(), nullptr);
    YEventService::Fire(nullptr, 1);
    YEventService::Subscribe(&counter, callback);
    YEventService::Unsubscribe(&counter, callback);
    EXPECT_EQ(counter.calls, 0);

    // The reset (for tests) lets the getters make them again.
    ResetProcessState();
    EXPECT_NE(GetEventChannels(), nullptr);
    EXPECT_NE(GetPostedEventList(), nullptr);
    EXPECT_NE(YEventService::Get(), nullptr);
    EXPECT_TRUE(listener.Listen("Channel", &counter, callback));
    EXPECT_TRUE(FireEventChannel("Channel", 0, nullptr));
    EXPECT_EQ(counter.calls, 1);
}

} // namespace
