// Objects and containers that record what they hear, for the object tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "object/YObject.h"
#include "object/YObjectContainer.h"
#include "object/YProperty.h"

namespace moxtest {

using Log = std::vector<std::string>;

// Gives a plug a readable name for log lines: an object's name first, then a property's, then
// "plug" for other kinds and "null" for no plug. The class check must come before the cast to
// YProperty.
inline std::string NameOfPlug(YPlug* plug)
{
    YObject* object = YObject::FromPlug(plug);
    if (object)
        return object->GetName();
    if (plug && plug->IsA(YProperty::StaticClassId()))
        return static_cast<YProperty*>(plug)->GetName();
    return plug ? "plug" : "null";
}

// An object that logs its request hooks and the notifications of objects it
// listens to, refuses the request kinds listed, and runs an action on every
// connection event it forwards (to test re-entrancy).
class TestObject : public YObject {
public:
    explicit TestObject(const char* name = nullptr, Log* log = nullptr) : mLog(log)
    {
        if (name)
            SetName(name);
    }
    // Lets a test see the deletion after the object is gone; the flag must therefore outlive the
    // object.
    ~TestObject() override
    {
        if (deleted)
            *deleted = true;
    }

    // Logs a line such as "A hears B:3:text", with the text left out when null. The line is
    // written before the action runs, so it precedes whatever the action logs.
    bool OnObjectEvent(int id, const YPlugRef& source, const YPlugRef&, const char* text) override
    {
        Write(std::string(GetName()) + " hears " + NameOfPlug(source.Get()) + ":" + std::to_string(id) +
              (text ? std::string(":") + text : std::string()));
        // Calling an empty std::function throws, so the action is tested first.
        if (onObjectEvent)
            onObjectEvent(id);
        return false;
    }
    bool OnConnectRequest(YPlug* plug, int kind, const YPlugRef& peer, int index) override
    {
        Write(std::string(GetName()) + " connect " + NameOfPlug(plug) + ":" + std::to_string(kind) + ":" +
              NameOfPlug(peer.Get()));
        // The base class still does its part, but its answer is dropped; only the refuse set
        // decides the result. The destination and source hooks work the same way.
        YObject::OnConnectRequest(plug, kind, peer, index);
        return !refuseConnect.count(kind);
    }
    bool OnDestinationRequest(int kind, const YPlugRef& peer, int index) override
    {
        Write(std::string(GetName()) + " destination " + std::to_string(kind) + ":" + NameOfPlug(peer.Get()));
        YObject::OnDestinationRequest(kind, peer, index);
        return !refuseDestination.count(kind);
    }
    bool OnSourceRequest(int kind, const YPlugRef& peer, int index) override
    {
        Write(std::string(GetName()) + " source " + std::to_string(kind) + ":" + NameOfPlug(peer.Get()));
        YObject::OnSourceRequest(kind, peer, index);
        return !refuseSource.count(kind);
    }
    bool ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index, YPlug* peer,
                               int connectionType, YPlug* extra) override
    {
        // The base forwards the event before the action runs, and its answer is already stored, so
        // an action that connects or disconnects again cannot change what this call returns.
        const bool answer = YObject::ForwardConnectRequest(chain, event, plug, index, peer, connectionType, extra);
        if (onConnectEvent)
            onConnectEvent(event, plug, peer);
        return answer;
    }
    // Counts every call, but copies only when both blocks are given. The copy is bytewise, so both
    // must hold GetBlockDataSize() bytes.
    bool InitBlock(YObjectBlock* block, const YObjectBlock* from) override
    {
        ++initCalls;
        if (block && from)
            std::memcpy(block->data, from->data, static_cast<size_t>(GetBlockDataSize()));
        return true;
    }

    void Write(const std::string& line)
    {
        if (mLog)
            mLog->push_back(line);
    }

    // Request kinds to answer with false; empty sets refuse nothing.
    std::set<int> refuseConnect, refuseDestination, refuseSource;
    std::function<void(int id)> onObjectEvent;
    std::function<void(int event, YPlug* plug, YPlug* peer)> onConnectEvent;
    bool* deleted = nullptr;
    int initCalls = 0;

private:
    // Borrowed, not owned: the log must outlive the object. Null turns logging off.
    Log* mLog;
};

// A container that logs what its members tell it and may refuse connection
// events.
class TestContainer : public TestObject, public YObjectContainer {
public:
    explicit TestContainer(const char* name = "Box", Log* log = nullptr) : TestObject(name, log) {}

    // Hands out the YObjectContainer base of this same object, so the container and the object it
    // belongs to share one lifetime.
    YObjectContainer* GetObjectContainer() override { return this; }
    bool OnMemberEvent(const YPlugChain*, int event, YPlug* plug, const void*, const void*, intptr_t) override
    {
        Write("box event " + std::to_string(event) + ":" + NameOfPlug(plug));
        return true;
    }
    bool OnMemberValueEvent(const YPlugChain*, int event, YPlug* plug, const void*, const void*, intptr_t) override
    {
        Write("box value " + std::to_string(event) + ":" + NameOfPlug(plug));
        return true;
    }
    bool OnMemberConnectEvent(const YPlugChain*, int event, YPlug* plug, int, YPlug* peer, int, YPlug*) override
    {
        Write("box connect " + std::to_string(event) + ":" + NameOfPlug(plug) + ":" + NameOfPlug(peer));
        // The event is logged before this decision, so refused events appear in the log too.
        return !refuseEvents.count(event);
    }
    bool OnMemberNotification(const YPlugRef& member, int id, const YPlugRef& object, const char* text,
                              int value) override
    {
        // Builds a line from the parts present: member A, id 5, object B, no text and value 2 give
        // "box note A:5:B:2".
        std::string line = "box note " + NameOfPlug(member.Get()) + ":" + std::to_string(id);
        if (object.IsValid())
            line += ":" + NameOfPlug(object.Get());
        if (text)
            line += ":" + std::string(text);
        // -1 stands for no value and is left out, whereas 0 is written.
        if (value != -1)
            line += ":" + std::to_string(value);
        Write(line);
        return true;
    }
    void SetCurrentMember(const YPlugRef& member) override { current = member; }
    YPlugRef GetCurrentMember() const override { return current; }

    // Read only for connection events; the other member events are accepted whatever is listed
    // here.
    std::set<int> refuseEvents;
    YPlugRef current;
};

// Lines of the log that start with the prefix.
inline Log Filter(const Log& log, const std::string& prefix)
{
    // Keeps the log's order. A line shorter than the prefix does not match, and an empty prefix
    // keeps every line.
    Log kept;
    for (const std::string& line : log)
        if (line.compare(0, prefix.size(), prefix) == 0)
            kept.push_back(line);
    return kept;
}

// Every listed name and every probe finds the first entry of that name, as
// a walk of the object's list does.
inline void ExpectFindsAsAWalk(const YObject& object, std::vector<std::string> probes)
{
    // The object's own names join the probes; the vector was passed by value, so the caller's list
    // stays as it was.
    for (int i = 0; i < object.GetPropertyCount(); ++i)
        probes.push_back(object.GetProperty(i)->GetName());
    for (const std::string& name : probes) {
        YProperty* first = nullptr;
        // Stops at the first match: with properties A, B, A the probe "A" expects index 0. A name
        // nobody has leaves first null, and FindProperty must then return null.
        for (int i = 0; i < object.GetPropertyCount() && !first; ++i)
            if (name == object.GetProperty(i)->GetName())
                first = object.GetProperty(i);
        // Compares pointers, not names, so finding a later property of the same name fails.
        EXPECT_EQ(object.FindProperty(name.c_str()), first) << name;
    }
}

} // namespace moxtest
