// A callback user for the tests of callback lists and events: each call
// appends the recorder's letter to a shared log (and, for posted events, the
// two words), keeps what it was called with, then runs an optional action.
#pragma once

#include <functional>
#include <string>

#include "kernel/YCallbackList.h"
#include "kernel/YEvent.h"
#include "kernel/YEventService.h"

namespace moxtest {

class CallbackRecorder : public YCallbackTarget {
public:
    CallbackRecorder(std::string* log, char name) : mLog(log), mName(name) {}

    void OnEvent(YCallbackSender sender, YEventRecord* event)
    {
        *mLog += mName;
        lastSender = sender;
        lastEvent = event;
        lastType = event ? event->eventType : 0;
        if (auto* posted = dynamic_cast<YPostedEvent*>(event))
            *mLog += std::to_string(posted->word1) + std::to_string(posted->word2);
        if (auto* service = dynamic_cast<YServiceEvent*>(event)) {
            lastValue = service->value;
            lastObject = service->object;
        }
        if (action) {
            // A copy runs: the action may replace or destroy the recorder's own.
            auto run = action;
            run(event);
        }
    }
    // Logs the letter in lower case.
    void OnOther(YCallbackSender, YEventRecord*) { *mLog += static_cast<char>(mName - 'A' + 'a'); }

    static YCallback Event() { return AsCallback(&CallbackRecorder::OnEvent); }
    static YCallback Other() { return AsCallback(&CallbackRecorder::OnOther); }

    std::function<void(YEventRecord*)> action;
    YCallbackSender lastSender = 0;
    YEventRecord* lastEvent = nullptr; // valid only during the call
    int lastType = 0;
    int lastValue = 0;
    void* lastObject = nullptr;

private:
    std::string* mLog;
    char mName;
};

} // namespace moxtest
