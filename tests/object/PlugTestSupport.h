// Plugs that record what they hear, for the object tests.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "object/YPlug.h"

namespace moxtest {

// Shared log of events: entries "hearer:code:plug:index:peer" (connection
// events), "hearer:code:plug" (object and value events).
using EventLog = std::vector<std::string>;

// A plug with a name that logs every notification it hears (as owner,
// listener or the plug concerned), refuses the connection events listed in
// refuse, and runs an optional action first (to test re-entrancy). Its typed
// children are EventPlugs too, named "<owner>/<filter class id>".
class EventPlug : public YPlug {
public:
    EventPlug(std::string name, EventLog* log) : mName(std::move(name)), mLog(log) {}
    ~EventPlug() override
    {
        if (mDeleted)
            *mDeleted = true;
    }

    static std::string NameOf(const YPlug* plug)
    {
        if (!plug)
            return "null";
        const EventPlug* named = dynamic_cast<const EventPlug*>(plug);
        return named ? named->mName : "plug";
    }

    bool ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index, YPlug* peer,
                               int connectionType, YPlug* extra) override
    {
        if (onConnectEvent)
            onConnectEvent(event, plug, index, peer);
        if (mLog) {
            std::string line = mName + ":" + std::to_string(event) + ":" + NameOf(plug) + ":" + std::to_string(index) +
                               ":" + NameOf(peer);
            if (extra)
                line += ":" + NameOf(extra);
            if (connectionType)
                line += ":t" + std::to_string(connectionType);
            mLog->push_back(line);
        }
        if (refuse.count(event))
            return false;
        return YPlug::ForwardConnectRequest(chain, event, plug, index, peer, connectionType, extra);
    }

    bool ForwardEvent(const YPlugChain* chain, int event, YPlug* plug, const void* a, const void* b,
                      intptr_t c) override
    {
        if (onEvent)
            onEvent(event, plug);
        if (mLog)
            mLog->push_back(mName + ":" + std::to_string(event) + ":" + NameOf(plug));
        return YPlug::ForwardEvent(chain, event, plug, a, b, c);
    }

    bool ForwardValueEvent(const YPlugChain* chain, int event, YPlug* plug, const void* a, const void* b,
                           intptr_t c) override
    {
        if (mLog)
            mLog->push_back(mName + ":v" + std::to_string(event) + ":" + NameOf(plug));
        return YPlug::ForwardValueEvent(chain, event, plug, a, b, c);
    }

    YPlug* Create(YPlugFilter* filter) override
    {
        (void)filter;
        return new EventPlug(mName + "/child", mLog);
    }

    const std::string& Name() const { return mName; }
    void SetName(const std::string& name) { mName = name; }
    // Set to true when the plug is deleted.
    void WatchDeletion(bool* flag) { mDeleted = flag; }

    std::set<int> refuse;
    std::function<void(int event, YPlug* plug, int index, YPlug* peer)> onConnectEvent;
    std::function<void(int event, YPlug* plug)> onEvent;

private:
    std::string mName;
    EventLog* mLog;
    bool* mDeleted = nullptr;
};

// Names of a plug's sources (or destinations), in order.
inline std::vector<std::string> SourceNames(YPlug& plug)
{
    std::vector<std::string> names;
    for (int i = 0; i < plug.GetSrcCount(); ++i)
        names.push_back(EventPlug::NameOf(plug.GetSrc(i)));
    return names;
}

inline std::vector<std::string> DestinationNames(const YPlug& plug)
{
    std::vector<std::string> names;
    for (int i = 0; i < plug.GetDstCount(); ++i)
        names.push_back(EventPlug::NameOf(plug.GetDst(i)));
    return names;
}

} // namespace moxtest
