// An object stand-in for the property tests: a plug that answers as an
// object (object interface, YPropertyObjectAccess, is-a YObject's id), lists
// its properties as its children, owns the properties made at run time, and
// logs the events it hears as their owner.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "object/YProperty.h"
#include "object/YPropertyObjectAccess.h"

namespace moxtest {

class TestObject : public YPlug, public YPropertyObjectAccess {
public:
    explicit TestObject(std::string name = "obj") : mName(std::move(name)) {}
    ~TestObject() override
    {
        // Run-time properties go first, newest first, as an object drops them.
        while (!mOwned.empty()) {
            mOwned.back().reset();
            mOwned.pop_back();
        }
    }

    void* QueryInterface(uint32_t id, void* reserved = nullptr) override
    {
        if (id == kObjectInterfaceId)
            return this;
        if (id == YPropertyObjectAccess::kInterfaceId)
            return static_cast<YPropertyObjectAccess*>(this);
        return YPlug::QueryInterface(id, reserved);
    }
    bool IsA(int classId) const override { return classId == kObjectClassId || YPlug::IsA(classId); }

    int GetChildCount() const override { return static_cast<int>(mProperties.size()); }
    YPlug* GetChild(int index) const override { return mProperties[index]; }

    bool AddOwnedProperty(YProperty* property) override
    {
        mProperties.push_back(property);
        mOwned.emplace_back(property);
        return true;
    }
    const char* GetObjectFullName() override { return mName.c_str(); }

    // Lists a member property (owned by the test).
    void List(YProperty& property) { mProperties.push_back(&property); }
    // A property that is not an object's member: neither listed nor owned.
    void Unlist(YProperty* property)
    {
        for (size_t i = 0; i < mProperties.size(); ++i)
            if (mProperties[i] == property)
                mProperties.erase(mProperties.begin() + static_cast<long>(i));
        for (size_t i = 0; i < mOwned.size(); ++i)
            if (mOwned[i].get() == property) {
                mOwned[i].release();
                mOwned.erase(mOwned.begin() + static_cast<long>(i));
            }
    }

    bool ForwardEvent(const YPlugChain* chain, int event, YPlug* plug, const void* a, const void* b,
                      intptr_t c) override
    {
        std::string line = std::to_string(event);
        if (event == kEventBeforeRename || event == kEventAfterRename)
            line += std::string(":") + static_cast<const char*>(a) + ":" + static_cast<const char*>(b);
        log.push_back(line);
        if (onEvent)
            onEvent(event, plug, a, b);
        if (refuse.count(event))
            return false;
        return YPlug::ForwardEvent(chain, event, plug, a, b, c);
    }

    bool ForwardValueEvent(const YPlugChain* chain, int event, YPlug* plug, const void* a, const void* b,
                           intptr_t c) override
    {
        log.push_back("v" + std::to_string(event));
        if (onValueEvent)
            onValueEvent(event, plug, a, b);
        return YPlug::ForwardValueEvent(chain, event, plug, a, b, c);
    }

    bool ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index, YPlug* peer,
                               int connectionType, YPlug* extra) override
    {
        if (refuse.count(event))
            return false;
        return YPlug::ForwardConnectRequest(chain, event, plug, index, peer, connectionType, extra);
    }

    std::vector<std::string> log;
    std::set<int> refuse;
    std::function<void(int event, YPlug* plug, const void* a, const void* b)> onEvent;
    std::function<void(int event, YPlug* plug, const void* a, const void* b)> onValueEvent;

private:
    std::string mName;
    std::vector<YProperty*> mProperties;              // listed, in order
    std::vector<std::unique_ptr<YProperty>> mOwned;   // made at run time
};

// What GetOwnerObject and GetAt answer for the stand-in.
inline const void* AsObject(TestObject& object) { return static_cast<void*>(&object); }

} // namespace moxtest
