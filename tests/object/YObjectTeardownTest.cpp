// An object of the plain class releases its properties through a shorter
// path when nobody but a property itself could hear its end. Whatever
// anyone can observe of that teardown must be what the full path, which an
// object of any derived class takes, shows: each case below runs on both
// and compares what was heard and what was left.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kernel/YObjectIdRegistry.h"
#include "object/YObject.h"
#include "object/YPlugHold.h"
#include "object/YTypedProperty.h"

namespace {

using Log = std::vector<std::string>;

std::string NameOf(YPlug* plug);

// Logs the object and connection events it hears (as a listener or as the
// peer of a connection) and refuses the connection events listed.
class Recorder : public YPlug {
public:
    Recorder(std::string name, Log* log) : name(std::move(name)), mLog(log) {}

    bool ForwardEvent(const YPlugChain* chain, int event, YPlug* plug, const void* a, const void* b,
                      intptr_t c) override
    {
        mLog->push_back(name + " hears " + std::to_string(event) + " of " + NameOf(plug));
        return YPlug::ForwardEvent(chain, event, plug, a, b, c);
    }
    bool ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index, YPlug* peer,
                               int connectionType, YPlug* extra) override
    {
        mLog->push_back(name + " connection " + std::to_string(event) + " of " + NameOf(plug) + " with " +
                        NameOf(peer));
        if (onConnect)
            onConnect(event);
        if (refuse.count(event))
            return false;
        return YPlug::ForwardConnectRequest(chain, event, plug, index, peer, connectionType, extra);
    }

    const std::string name;
    std::set<int> refuse;
    std::function<void(int event)> onConnect;

private:
    Log* mLog;
};

std::string NameOf(YPlug* plug)
{
    if (YObject* object = YObject::FromPlug(plug))
        return std::string("object ") + object->GetName();
    if (YProperty* property = YProperty::FromPlug(plug))
        return property->GetName();
    if (const auto* recorder = dynamic_cast<const Recorder*>(plug))
        return recorder->name;
    return plug ? "plug" : "null";
}

// Takes the full path: it is of a derived class. It counts the list hooks,
// which the full path calls for every property.
class FullPathObject : public YObject {
public:
    bool OnPropertyListChanged(int change, YProperty* property, bool owned, intptr_t extra) override
    {
        ++hooks;
        return YObject::OnPropertyListChanged(change, property, owned, extra);
    }
    int hooks = 0;
};

constexpr int kProperties = 5;

// What one case sets up around the object and looks at afterwards. Members
// that must outlive the object come first.
struct World {
    Log log;
    Recorder recorder{"recorder", &log};
    YPropertyDouble member;
    YPlugPtr<YObject> other;
    std::optional<YPlugHold> hold;
    int held = 3; // the property the hold is on
    bool fired = false;
    std::vector<YProperty*> properties;
    std::vector<YPlugRef> refs;
    YPlugPtr<YObject> object;

    YProperty* P(int i) const { return properties[static_cast<size_t>(i)]; }
    // Notes which of the properties still live.
    void NoteLiving(const char* when)
    {
        std::string line = std::string(when) + ":";
        for (int i = 0; i < kProperties; ++i)
            if (refs[static_cast<size_t>(i)].IsValid())
                line += " P" + std::to_string(i);
        log.push_back(line);
    }
};

struct Case {
    const char* name;
    std::function<void(World&)> setup;
    // How the object empties its list: RemoveAllProperties or its release.
    bool removeAll;
};

const Case kCases[] = {
    {"nobody listens", [](World&) {}, false},
    {"nobody listens, list emptied", [](World&) {}, true},
    {"a listener on the object", [](World& w) { w.object->AddListener(&w.recorder); }, false},
    {"a listener on one property", [](World& w) { w.P(2)->AddListener(&w.recorder); }, false},
    {"a property held outside", [](World& w) { w.hold.emplace(w.P(3)); }, false},
    {"a property held outside, list emptied", [](World& w) { w.hold.emplace(w.P(3)); }, true},
    {"a property listed twice", [](World& w) { w.object->AddProperty(w.P(2)); }, true},
    {"the last property listed twice", [](World& w) { w.object->AddProperty(w.P(4)); }, true},
    {"a bound member",
     [](World& w) {
         w.member.Bind("Member", w.object.get());
         w.object->AddProperty(&w.member);
     },
     true},
    {"a property another object refers to",
     [](World& w) {
         w.other.reset(new YObject);
         w.other->SetName("Other");
         ASSERT_NE(w.other->CreateReferenceProperty(w.P(1), "ToP1"), nullptr);
         w.other->AddListener(&w.recorder);
     },
     false},
    {"a property another object refers to, then a destination",
     [](World& w) {
         w.other.reset(new YObject);
         w.other->SetName("Other");
         ASSERT_NE(w.other->CreateReferenceProperty(w.P(1), "ToP1"), nullptr);
         w.other->AddListener(&w.recorder);
         ASSERT_TRUE(ConnectPlugs(w.P(1), &w.recorder));
     },
     true},
    {"a property added while the list empties",
     [](World& w) {
         ASSERT_TRUE(ConnectPlugs(w.P(4), &w.recorder));
         YObject* object = w.object.get();
         w.recorder.onConnect = [object, &w](int) {
             w.recorder.onConnect = nullptr;
             (void)object->CreateProperty("Added", eValueDouble, nullptr, false, true, nullptr);
         };
     },
     true},
    // While a property ends, the source it lets go holds one yet to come
    // and starts listening to the object: the rest is heard, and the held
    // one survives until the hold ends.
    {"the source of a property that ends holds another and listens to the object",
     [](World& w) {
         ASSERT_TRUE(ConnectPlugs(&w.recorder, w.P(3)));
         w.held = 1;
         YObject* object = w.object.get();
         w.recorder.onConnect = [object, &w](int) {
             if (w.fired)
                 return;
             w.fired = true;
             w.hold.emplace(w.P(1));
             object->AddListener(&w.recorder);
         };
     },
     true},
    // ... or releases one yet to come, or lists one twice.
    {"the source of a property that ends releases another",
     [](World& w) {
         ASSERT_TRUE(ConnectPlugs(&w.recorder, w.P(3)));
         w.recorder.onConnect = [&w](int) {
             if (!w.fired && (w.fired = true))
                 w.P(1)->Release();
         };
     },
     true},
    {"the source of a property that ends lists another twice",
     [](World& w) {
         ASSERT_TRUE(ConnectPlugs(&w.recorder, w.P(3)));
         YObject* object = w.object.get();
         w.recorder.onConnect = [object, &w](int) {
             if (!w.fired && (w.fired = true))
                 object->AddProperty(w.P(1));
         };
     },
     true},
    {"a property with a destination",
     [](World& w) { ASSERT_TRUE(ConnectPlugs(w.P(3), &w.recorder)); },
     false},
    {"a property with a source",
     [](World& w) { ASSERT_TRUE(ConnectPlugs(&w.recorder, w.P(0))); },
     false},
    {"a destination that refuses to let go",
     [](World& w) {
         ASSERT_TRUE(ConnectPlugs(w.P(3), &w.recorder));
         w.recorder.refuse = {kEventBeforeDisconnectSource, kEventAfterDisconnectSource};
     },
     true},
};

// Runs the case on an object of the plain class or of the derived one and
// returns what was heard and left; the derived one's hooks count goes to
// hooks.
Log RunCase(const Case& c, bool plain, int* hooks)
{
    World w;
    auto* full = plain ? nullptr : new FullPathObject;
    w.object.reset(plain ? new YObject : full);
    w.object->SetName("Object");
    for (int i = 0; i < kProperties; ++i) {
        YProperty* property =
            w.object->CreateProperty(("P" + std::to_string(i)).c_str(), eValueDouble, nullptr, false, true, nullptr);
        EXPECT_NE(property, nullptr);
        if (!property)
            return w.log;
        w.properties.push_back(property);
        w.refs.emplace_back(property);
    }
    c.setup(w);
    if (full)
        full->hooks = 0;
    if (c.removeAll) {
        w.object->RemoveAllProperties();
        std::string left = "left " + std::to_string(w.object->GetPropertyCount()) + ":";
        for (int i = 0; i < w.object->GetPropertyCount(); ++i)
            left += " " + NameOf(w.object->GetProperty(i));
        w.log.push_back(left);
        w.NoteLiving("emptied");
    }
    *hooks = full ? full->hooks : 0;
    w.object.reset();
    w.NoteLiving("released");
    if (w.hold) {
        w.log.push_back(std::string("held property's owner ") + NameOf(w.P(w.held)->GetOwner()));
        w.hold.reset();
        w.NoteLiving("hold ended");
    }
    if (w.other)
        w.log.push_back("other lists " + std::to_string(w.other->GetPropertyCount()));
    if (YPlugRef(&w.member).IsValid() && w.member.GetOwner())
        w.log.push_back("member kept");
    return w.log;
}

TEST(YObjectTeardown, ThePlainObjectShowsWhatTheFullPathShows)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        int fullHooks = 0, plainHooks = 0;
        const Log full = RunCase(c, false, &fullHooks);
        const Log plain = RunCase(c, true, &plainHooks);
        EXPECT_EQ(plain, full);
        // The derived object did take the full path: each property removed
        // from its list was heard twice.
        // (One case releases a property meanwhile, which leaves by itself.)
        if (c.removeAll) {
            EXPECT_GE(fullHooks, 2 * (kProperties - 1));
        }
        EXPECT_EQ(plainHooks, 0);
    }
}

// What the cases must show on either path, beyond their agreement.
TEST(YObjectTeardown, EachCaseEndsAsExpected)
{
    const auto run = [](const char* name) {
        for (const Case& c : kCases)
            if (std::string(c.name) == name) {
                int hooks = 0;
                return RunCase(c, true, &hooks);
            }
        ADD_FAILURE() << name;
        return Log();
    };
    EXPECT_EQ(run("nobody listens, list emptied"), Log({"left 0:", "emptied:", "released:"}));
    EXPECT_EQ(run("a property listed twice"), Log({"left 0:", "emptied:", "released:"}));
    EXPECT_EQ(run("the last property listed twice"), Log({"left 0:", "emptied:", "released:"}));
    EXPECT_EQ(run("a property held outside"),
              Log({"released: P3", "held property's owner null", "hold ended:"}));
    const Log member = run("a bound member");
    EXPECT_EQ(member.front(), "left 0:");
    EXPECT_EQ(member.back(), "member kept");
    const Log listened = run("a listener on the object");
    // The object's end is told first; then each property's, last first;
    // then the object's once more, as a plug.
    const Log ends = {"recorder hears 23 of object Object", "recorder hears 23 of P4", "recorder hears 23 of P3", "recorder hears 23 of P2",
                      "recorder hears 23 of P1", "recorder hears 23 of P0", "recorder hears 23 of object Object"};
    Log heard;
    for (const std::string& line : listened)
        if (line.find(" hears 23 ") != std::string::npos)
            heard.push_back(line);
    EXPECT_EQ(heard, ends);
    // The property added meanwhile is not walked over: it stays.
    const Log added = run("a property added while the list empties");
    EXPECT_NE(std::find(added.begin(), added.end(), "left 1: Added"), added.end());
    // A listener that came while the list emptied hears the ends that
    // follow; the property held meanwhile outlives the object.
    Log late;
    for (const std::string& line : run("the source of a property that ends holds another and listens to the object"))
        if (line.find(" hears ") != std::string::npos || line.find(":") != std::string::npos)
            late.push_back(line);
    EXPECT_EQ(late, Log({"recorder hears 23 of P2", "recorder hears 23 of P0", "left 0:", "emptied: P1",
                         "recorder hears 23 of object Object", "recorder hears 23 of object Object",
                         "released: P1", "hold ended:"}));
    const Log referred = run("a property another object refers to");
    EXPECT_EQ(referred.back(), "other lists 0");
}

// A plain object emptied by RemoveAllProperties (which nobody hears) is
// left as a fresh one: its names free, its property ids given back.
TEST(YObjectTeardown, AnEmptiedPlainObjectIsLeftAsAFreshOne)
{
    {
        // Numbered names give the list an index of its own.
        YObject object;
        for (int i = 0; i < 40; ++i)
            ASSERT_NE(object.CreateProperty("W", eValueDouble, nullptr, false, true, nullptr), nullptr);
        ASSERT_STREQ(object.GetProperty(39)->GetName(), "W 38");
        object.RemoveAllProperties();
        EXPECT_EQ(object.GetPropertyCount(), 0);
        EXPECT_EQ(object.FindProperty("W 0"), nullptr);
        EXPECT_EQ(object.FindProperty("W"), nullptr);
        YProperty* again = object.CreateProperty("W", eValueDouble, nullptr, false, true, nullptr);
        ASSERT_NE(again, nullptr);
        EXPECT_STREQ(again->GetName(), "W");
        EXPECT_EQ(object.FindProperty("W"), again);
        YProperty* next = object.CreateProperty("W", eValueDouble, nullptr, false, true, nullptr);
        ASSERT_NE(next, nullptr);
        EXPECT_STREQ(next->GetName(), "W 0");
        EXPECT_EQ(object.GetPropertyCount(), 2);
    }
    {
        YObjectIdRegistry* registry = CreateObjectIdRegistry();
        ASSERT_NE(registry, nullptr);
        auto* object = new YObject;
        std::vector<YProperty*> flagged;
        for (const char* name : {"A", "B", "C"}) {
            YProperty* property = object->CreateProperty(name, eValueInt, nullptr, false, true, nullptr);
            ASSERT_NE(property, nullptr);
            property->ModifyDefinitionFlag(YPropertyDef::kTakesPropertyId, true);
            flagged.push_back(property);
        }
        object->OnCreate(registry);
        for (int id = 0; id < 3; ++id)
            EXPECT_NE(registry->GetProperty(id), nullptr) << id;
        object->RemoveAllProperties();
        for (int id = 0; id < 3; ++id)
            EXPECT_EQ(registry->GetProperty(id), nullptr) << id;
        object->Release();
        DestroyObjectIdRegistry(registry);
    }
}

} // namespace
