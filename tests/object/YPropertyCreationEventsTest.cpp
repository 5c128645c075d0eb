// A property made at run time for a plain object: its rename events reach
// whoever watches the object (listener, owner, container), and a property
// made where nobody watches ends with the same definition as one made with
// the events. The end of a property reaches its watchers in the same way.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "object/ObjectTestSupport.h"
#include "object/PlugTestSupport.h"
#include "object/YDataType.h"
#include "object/YObject.h"
#include "object/YTypedProperty.h"

namespace {

using moxtest::EventLog;
using moxtest::EventPlug;
using moxtest::Log;
using moxtest::TestContainer;

using Lines = std::vector<std::string>;

// The ways a plain object may be watched, with the lines its watcher logs
// for a property made and for that property's end.
struct Watch {
    const char* name;
    std::function<void(YObject&, EventPlug&, TestContainer&)> attach;
    bool byContainer;
    Lines made;
    Lines ended;
};

const Watch kWatches[] = {
    {"listener", [](YObject& object, EventPlug& watcher, TestContainer&) { object.AddListener(&watcher); }, false,
     {"watcher:27:plug", "watcher:28:plug"}, {"watcher:23:plug"}},
    {"owner", [](YObject& object, EventPlug& watcher, TestContainer&) { watcher.AddChild(&object); }, false,
     {"watcher:27:plug", "watcher:28:plug"}, {"watcher:23:plug"}},
    {"container", [](YObject& object, EventPlug&, TestContainer& box) { object.SetContainer(YPlugRef(&box)); }, true,
     {"box event 27:Lcl Scaling", "box event 28:Lcl Scaling"}, {"box event 23:Lcl Scaling"}},
};

// A double property that logs the events it raises itself.
class LoggingDouble : public YPropertyDouble {
public:
    LoggingDouble(YObject* owner, std::vector<int>* log)
        : YPropertyDouble(owner, "Logged", nullptr, false, nullptr, 0), mLog(log)
    {
    }
    bool ForwardEvent(const YPlugChain* chain, int event, YPlug* plug, const void* a, const void* b,
                      intptr_t c) override
    {
        mLog->push_back(event);
        return YPropertyDouble::ForwardEvent(chain, event, plug, a, b, c);
    }

private:
    std::vector<int>* mLog;
};

TEST(YPropertyCreationEvents, WatchedObjectsHearTheRenameAndUnwatchedOnesEndAlike)
{
    const YDataType* number = YDataType::Find("Number");
    YObject quiet;
    auto* unheard = new YPropertyDouble(&quiet, "Lcl \"Scaling\"", number, true, nullptr, 0);
    const YPropertyDef& def = static_cast<const YProperty*>(unheard)->GetDefinition();
    EXPECT_STREQ(def.GetName(), "Lcl Scaling");
    EXPECT_EQ(def.flags, YPropertyDef::kOwnsName | YPropertyDef::kSeparateObject | YPropertyDef::kUserDefined);
    EXPECT_EQ(def.valueType, eValueDouble);
    EXPECT_EQ(def.dataType, number);
    EXPECT_EQ(def.minimum, 0.0);
    EXPECT_EQ(def.maximum, 100.0);
    EXPECT_EQ(unheard->GetOwner(), &quiet);
    // Without quotes to drop, the name is not copied when a record holds it.
    auto* same = new YPropertyDouble(&quiet, "Lcl Scaling", number, true, nullptr, 0);
    EXPECT_EQ(&static_cast<const YProperty*>(same)->GetDefinition(), &def);
    ASSERT_EQ(quiet.GetPropertyCount(), 2);
    EXPECT_EQ(quiet.GetProperty(0), unheard);
    EXPECT_EQ(quiet.GetProperty(1), same);

    for (const Watch& watch : kWatches) {
        SCOPED_TRACE(watch.name);
        EventLog events;
        Log log;
        EventPlug watcher("watcher", &events);
        TestContainer box("Box", &log);
        auto object = std::make_unique<YObject>();
        watch.attach(*object, watcher, box);
        events.clear();
        log.clear();
        auto* heard = new YPropertyDouble(object.get(), "Lcl Scaling", number, true, nullptr, 0);
        EXPECT_EQ(watch.byContainer ? moxtest::Filter(log, "box event") : events, watch.made);
        // Made with the events or without them, one content shares one record.
        EXPECT_EQ(&static_cast<const YProperty*>(heard)->GetDefinition(), &def);
        // Released on its own, the property leaves the list, and its end
        // reaches the watcher.
        events.clear();
        log.clear();
        heard->Release();
        EXPECT_EQ(object->GetPropertyCount(), 0);
        EXPECT_EQ(watch.byContainer ? moxtest::Filter(log, "box event") : events, watch.ended);
        object->RemoveListener(static_cast<YPlug*>(&watcher));
        object.reset();
    }

    // Unwatched, a property released on its own leaves the list all the same.
    unheard->Release();
    ASSERT_EQ(quiet.GetPropertyCount(), 1);
    EXPECT_EQ(quiet.GetProperty(0), same);
}

TEST(YPropertyCreationEvents, APropertyOfADerivedClassRaisesItsEndWithNobodyWatching)
{
    std::vector<int> raised;
    YPlugPtr<YObject> object(new YObject);
    auto* logged = new LoggingDouble(object.get(), &raised);
    EXPECT_EQ(object->GetProperty(0), logged);
    object.reset();
    EXPECT_EQ(raised, std::vector<int>{kEventDestroy});
}

TEST(YPropertyCreationEvents, AHandleOfAPropertyOfAnUnwatchedObjectReadsNullOnceTheObjectIsGone)
{
    YPlugPtr<YObject> object(new YObject);
    const YPlugRef handle(object->CreateProperty("Weight", eValueDouble, nullptr, false, true, nullptr));
    ASSERT_TRUE(handle.IsValid());
    object.reset();
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(handle.Get(), nullptr);
}

} // namespace

TEST(YPropertyCreationEvents, ACopyNamedFromAPropertyRenamedMeanwhileKeepsItsName)
{
    // The copy is named from the original's text; a watcher renames the
    // original (dropping the only record of its old name) before it reads
    // the name of the copy being made.
    YObject from;
    YProperty* original = from.CreateProperty("Solo Gain", eValueDouble, nullptr, false, true, nullptr);
    ASSERT_NE(original, nullptr);
    YObject to;
    EventPlug watcher("watcher", nullptr);
    std::vector<std::string> seen;
    watcher.onEvent = [&](int event, YPlug* plug) {
        if (event != kEventBeforeRename || plug == original)
            return;
        EXPECT_TRUE(original->SetName("Other Gain", false));
        seen.push_back(static_cast<YProperty*>(plug)->GetName());
    };
    to.AddListener(&watcher);
    YProperty* copy = to.CreatePropertyLike(original);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(seen, Lines{"Solo Gain"});
    EXPECT_STREQ(copy->GetName(), "Solo Gain");
    EXPECT_STREQ(original->GetName(), "Other Gain");
    to.RemoveListener(static_cast<YPlug*>(&watcher));
}

namespace {

// An object of a derived class, which hears the events of its properties in
// its own way, with nobody else watching.
class HearingObject : public YObject {
public:
    bool ForwardEvent(const YPlugChain* chain, int event, YPlug* plug, const void* a, const void* b,
                      intptr_t c) override
    {
        if (plug != this)
            heard.push_back(event);
        return YObject::ForwardEvent(chain, event, plug, a, b, c);
    }
    std::vector<int> heard;
};

} // namespace

TEST(YPropertyCreationEvents, AnObjectOfADerivedClassHearsTheRenameAndTheEndOfItsProperty)
{
    HearingObject object;
    ASSERT_NE(object.CreateProperty("Weight", eValueDouble, nullptr, false, true, nullptr), nullptr);
    EXPECT_EQ(object.heard, (std::vector<int>{kEventBeforeRename, kEventAfterRename}));
    object.heard.clear();
    EXPECT_EQ(object.DestroyProperty(0), 0);
    EXPECT_EQ(object.heard, std::vector<int>{kEventDestroy});
}
