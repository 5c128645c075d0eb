// Properties of the same content share one definition record: a change made
// through one property must reach no other, and a record must outlive every
// property that reads it (run under the address sanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kernel/YStringList.h"
#include "object/ObjectTestSupport.h"
#include "object/YObject.h"
#include "object/YDataType.h"
#include "object/YTypedProperty.h"

namespace {

const YPropertyDef& Definition(const YProperty& property) { return property.GetDefinition(); }

// Two unowned double properties of the same content.
struct Pair {
    YPropertyDouble a;
    YPropertyDouble b;
    explicit Pair(bool ownedNames)
    {
        if (ownedNames) {
            EXPECT_TRUE(a.SetName("Weight", false));
            EXPECT_TRUE(b.SetName("Weight", false));
        } else {
            a.Bind("Weight", nullptr);
            b.Bind("Weight", nullptr);
        }
        a.SetLimits(0.0, 10.0);
        b.SetLimits(0.0, 10.0);
    }
};

TEST(YPropertyDefinitionTest, AChangeThroughOnePropertyReachesNoOther)
{
    const std::pair<const char*, std::function<void(YProperty&)>> changes[] = {
        {"limits", [](YProperty& p) { p.SetLimits(-1.0, 1.0); }},
        {"minimum", [](YProperty& p) { p.SetMinLimit(-5.0); }},
        {"maximum", [](YProperty& p) { p.SetMaxLimit(5.0); }},
        {"label", [](YProperty& p) { EXPECT_TRUE(p.SetLabel("Mass")); }},
        {"value type", [](YProperty& p) { p.SetPropertyType(eValueFloat); }},
        {"data type", [](YProperty& p) { p.SetDataType(YDataType::Find("Time")); }},
        {"flag", [](YProperty& p) { p.ModifyDefinitionFlag(YPropertyDef::kAnimatable, true); }},
        {"rename", [](YProperty& p) { EXPECT_TRUE(p.SetName("Mass", false)); }},
        {"definition handed out", [](YProperty& p) {
             YPropertyDef& def = p.GetDefinition();
             def.flags |= YPropertyDef::kUserFlag;
             def.minimum = 3.0;
             def.index = 7;
         }},
        {"enumeration list", [](YProperty& p) {
             YStringList* list = p.GetEnumList(true);
             ASSERT_NE(list, nullptr);
             list->Add("One");
         }},
    };
    for (bool ownedNames : {false, true}) {
        for (const auto& change : changes) {
            SCOPED_TRACE(std::string(change.first) + (ownedNames ? ", owned names" : ", borrowed names"));
            Pair pair(ownedNames);
            ASSERT_EQ(&Definition(pair.a), &Definition(pair.b)); // one record for both
            change.second(pair.a);
            EXPECT_NE(&Definition(pair.a), &Definition(pair.b));
            const YPropertyDef& b = Definition(pair.b);
            EXPECT_STREQ(b.GetName(), "Weight");
            EXPECT_EQ(b.GetLabel(), nullptr);
            EXPECT_EQ(b.valueType, eValueDouble);
            EXPECT_EQ(b.dataType, nullptr);
            EXPECT_EQ(b.flags & ~YPropertyDef::kOwnsName, 0u);
            EXPECT_EQ(b.minimum, 0.0);
            EXPECT_EQ(b.maximum, 10.0);
            EXPECT_EQ(b.index, -1);
            EXPECT_EQ(pair.b.GetEnumList(false), nullptr);
        }
    }
}

TEST(YPropertyDefinitionTest, ARecordLivesWhileAnyPropertyUsesIt)
{
    auto a = std::make_unique<YPropertyDouble>();
    auto b = std::make_unique<YPropertyDouble>();
    ASSERT_TRUE(a->SetName("Shared", false));
    ASSERT_TRUE(b->SetName("Shared", false));
    ASSERT_EQ(&Definition(*a), &Definition(*b));
    a.reset();
    EXPECT_STREQ(b->GetName(), "Shared");
    // Moving away from a record whose last user it was leaves nothing
    // behind that a new property of the old content would find.
    b->SetLimits(1.0, 2.0);
    YPropertyDouble c;
    ASSERT_TRUE(c.SetName("Shared", false));
    EXPECT_STREQ(c.GetName(), "Shared");
    EXPECT_STREQ(b->GetName(), "Shared");
    EXPECT_EQ(c.GetMaxLimit(), YPropertyDouble().GetMaxLimit());
}

// A new property takes the kept record of its value type, which a change
// through another property of the type leaves as it was; ids outside the
// value types get records of their own content all the same.
TEST(YPropertyDefinitionTest, NewPropertiesOfATypeShareItsRecord)
{
    for (int type : {int{eValueDouble}, int{eValueVectorElement}, -1, kPropertyValueTypeCount, 1000}) {
        SCOPED_TRACE(type);
        auto a = std::make_unique<YProperty>();
        YProperty b;
        a->SetPropertyType(type);
        b.SetPropertyType(type);
        EXPECT_EQ(&Definition(*a), &Definition(b));
        const YPropertyDef& kept = Definition(b);
        const uint32_t flags = kept.flags;
        YPropertyDef& changed = a->GetDefinition();
        changed.flags |= YPropertyDef::kUserFlag;
        changed.minimum = 3.0;
        EXPECT_NE(&changed, &kept);
        EXPECT_EQ(&Definition(b), &kept);
        EXPECT_EQ(kept.flags, flags);
        EXPECT_NE(kept.minimum, 3.0);
        YProperty c;
        c.SetPropertyType(type);
        EXPECT_EQ(&Definition(c), &kept);
        a.reset();
        EXPECT_EQ(b.GetPropertyType(), type);
        EXPECT_STREQ(b.GetName(), "");
        b.SetPropertyType(eValueInt);
        EXPECT_EQ(b.GetPropertyType(), eValueInt);
    }
}

// Whether a definition owns its name is the record's own bookkeeping: a
// property asked to change that flag keeps its name readable.
TEST(YPropertyDefinitionTest, TheOwnedNameFlagIsNotChangedFromOutside)
{
    auto owner = std::make_unique<YPropertyDouble>();
    YPropertyDouble other;
    ASSERT_TRUE(owner->SetName("Shared", false));
    ASSERT_TRUE(other.SetName("Shared", false));
    other.ModifyDefinitionFlag(YPropertyDef::kOwnsName, false);
    owner.reset();
    EXPECT_STREQ(other.GetName(), "Shared");

    YPropertyDouble borrowed;
    borrowed.Bind("Borrowed", nullptr);
    borrowed.ModifyDefinitionFlag(YPropertyDef::kOwnsName, true);
    EXPECT_STREQ(borrowed.GetName(), "Borrowed");
    EXPECT_FALSE(borrowed.TestDefinitionFlag(YPropertyDef::kOwnsName));
}

// Threads make, change and drop properties of the same contents at once:
// the shared records are found, counted and freed without losing one.
TEST(YPropertyDefinitionTest, ThreadsShareAndDropRecords)
{
    const int threads = 4;
    const int rounds = 2000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([rounds] {
            for (int i = 0; i < rounds; ++i) {
                auto property = std::make_unique<YPropertyDouble>();
                if (!property->SetName(i % 2 ? "Odd" : "Even", false))
                    return;
                property->SetLimits(0.0, static_cast<double>(i % 3));
                if (std::strcmp(property->GetName(), i % 2 ? "Odd" : "Even") != 0 ||
                    property->GetMaxLimit() != static_cast<double>(i % 3))
                    ADD_FAILURE() << "round " << i;
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
}

// A plug, object or property that counts the value events it hears.
template <class Base>
struct Hearing : Base {
    int heard = 0;
    bool ForwardValueEvent(const YPlugChain* chain, int event, YPlug* plug, const void* value1, const void* value2,
                           intptr_t value3) override
    {
        heard += event == kEventAfterValueSet;
        return Base::ForwardValueEvent(chain, event, plug, value1, value2, value3);
    }
};

// Value events are left out only when nobody could hear them: each way of
// hearing them still gets them.
TEST(YPropertyDefinitionTest, ValueEventsReachEveryoneWhoCanHearThem)
{
    {
        // A plain object with nobody around: the value is stored all the same.
        YObject object;
        YProperty* property = object.CreateProperty("W", eValueDouble, nullptr, false, false, nullptr);
        ASSERT_NE(property, nullptr);
        EXPECT_TRUE(property->SetDouble(2.5));
        EXPECT_EQ(property->GetDouble(), 2.5);
    }
    {
        YObject object;
        Hearing<YPlug> listener;
        object.AddListener(&listener);
        YProperty* property = object.CreateProperty("W", eValueDouble, nullptr, false, false, nullptr);
        ASSERT_NE(property, nullptr);
        EXPECT_TRUE(property->SetDouble(1.0));
        EXPECT_EQ(listener.heard, 1);
        object.RemoveListener(&listener);
    }
    {
        YObject object;
        Hearing<YPlug> owner;
        YProperty* property = object.CreateProperty("W", eValueDouble, nullptr, false, false, nullptr);
        ASSERT_NE(property, nullptr);
        object.SetOwner(&owner);
        EXPECT_TRUE(property->SetDouble(1.0));
        EXPECT_EQ(owner.heard, 1);
        object.SetOwner(nullptr);
    }
    {
        moxtest::Log log;
        moxtest::TestContainer box("Box", &log);
        YObject object;
        YProperty* property = object.CreateProperty("W", eValueDouble, nullptr, false, false, nullptr);
        ASSERT_NE(property, nullptr);
        object.SetContainer(YPlugRef(&box));
        log.clear();
        EXPECT_TRUE(property->SetDouble(1.0));
        EXPECT_EQ(std::count(log.begin(), log.end(), "box value " + std::to_string(kEventAfterValueSet) + ":W"), 1);
        object.SetContainer(YPlugRef());
    }
    {
        Hearing<YObject> object;
        YProperty* property = object.CreateProperty("W", eValueDouble, nullptr, false, false, nullptr);
        ASSERT_NE(property, nullptr);
        EXPECT_TRUE(property->SetDouble(1.0));
        EXPECT_EQ(object.heard, 1);
    }
    {
        YPropertyDouble property;
        Hearing<YPlug> listener;
        property.AddListener(&listener);
        EXPECT_TRUE(property.SetDouble(1.0));
        EXPECT_EQ(listener.heard, 1);
        property.RemoveListener(&listener);
    }
    {
        Hearing<YPropertyDouble> property;
        EXPECT_TRUE(property.SetDouble(1.0));
        EXPECT_EQ(property.heard, 1);
        EXPECT_EQ(property.GetStored(), 1.0);
    }
}

} // namespace
