// Take-node containers: the rules of adding, removing and selecting takes,
// new takes as copies of the default take, property channels and their
// one-way bindings, and the channels of user properties.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "kernel/YError.h"
#include "object/YDataType.h"
#include "object/YMoxPropertyHandler.h"
#include "object/YMoxUserProperty.h"
#include "object/YProperty.h"
#include "object/YPropertyValueType.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxTakeNodeContainer.h"
#include "scene/node/YMoxNode.h"
#include "support/ReusedHandleCell.h"

namespace {

const char* const kOwnErrors[] = {"Own error"};

// The smallest animatable object: a property set of dynamic properties, a
// channel per property in takes built without a default take, and user
// properties wrapping its properties.
class TestContainer : public YMoxTakeNodeContainer {
public:
    explicit TestContainer(bool withDefaultTake = true, bool withErrorHolder = true,
                           YMoxObjectManager* manager = nullptr)
        : YMoxTakeNodeContainer(manager, "Thing", withErrorHolder ? &mOwnError : nullptr)
    {
        if (withDefaultTake)
            InitDefaultTakeNode();
    }
    int GetObjectKind() const override { return 10; }
    YMoxPropertyHandler* GetProperties() override { return &mSet; }
    void CreateTakeNodeChannels(YMoxTakeNode* takeNode) override
    {
        ++built;
        for (int i = 0; i < mSet.GetPropertyCount(); ++i)
            CreatePropertyChannel(mSet.GetProperty(i), takeNode);
    }
    YMoxUserProperty* CreateUserProperty(YProperty* property) override
    {
        wrappers.push_back(std::make_unique<YMoxUserProperty>(0, property));
        return wrappers.back().get();
    }

    using YMoxTakeNodeContainer::CreateUserPropertiesOnDemand;
    YMoxPropertyHandler& Set() { return mSet; }
    YError& Error() { return mOwnError; }
    YFCurveNode* Channel(int take, const char* name) { return GetTakeNode(take)->GetCurveNode()->Find(name); }

    int built = 0;
    std::vector<std::unique_ptr<YMoxUserProperty>> wrappers;

private:
    YError mOwnError{kOwnErrors, 1};
    YMoxPropertyHandler mSet;
};

// A container whose property set is filled before its default take is made.
std::unique_ptr<TestContainer> WithProperties(const std::vector<std::pair<const char*, int>>& properties)
{
    auto container = std::make_unique<TestContainer>(false);
    for (const auto& [name, valueType] : properties)
        EXPECT_NE(container->Set().CreateProperty(name, valueType, nullptr, true, false, nullptr), nullptr) << name;
    container->InitDefaultTakeNode();
    return container;
}

struct EventCounter {
    static void Count(YFCurve*, YFCurveEventRecord* record, void* data)
    {
        auto* counter = static_cast<EventCounter*>(data);
        ++counter->events;
        counter->bits |= record->mType;
    }
    int events = 0;
    uint32_t bits = 0;
};

YTime Seconds(int seconds)
{
    return YTime(seconds * YTime::kTicksPerSecond);
}

TEST(YMoxTakeNodeContainer, NewContainerHasNoTakeNode)
{
    TestContainer container(false);
    EXPECT_EQ(container.GetTakeNodeCount(), 0);
    EXPECT_EQ(container.GetCurrentTakeNodeIndex(), -1);
    EXPECT_EQ(container.GetDefaultTakeNode(), nullptr);
    EXPECT_EQ(container.Error().GetLastErrorID(), -1);
    EXPECT_EQ(container.GetCurrentTakeNode(), nullptr);
    EXPECT_EQ(container.Error().GetLastErrorID(), 0);
    EXPECT_STREQ(container.Error().GetLastErrorString(), "Take node does not exist");
    YTime start(0), stop(0);
    EXPECT_FALSE(container.GetAnimationInterval(start, stop));
}

enum class Op { Add, RemoveAt, RemoveNamed, SelectAt, SelectNamed, GetAt };
struct Step {
    Op op;
    int index;
    const char* name;
    bool succeeds;
    const char* error; // null: no error recorded
    int current;       // current index afterwards
    const char* currentName;
};

// One sequence on takes Default, A, B, C, D: each step's answer, the text
// it records and the take current afterwards.
TEST(YMoxTakeNodeContainer, AddRemoveAndSelectRules)
{
    TestContainer container;
    for (const char* name : {"A", "B", "C", "D"})
        ASSERT_NE(container.AddTakeNode(name), nullptr);
    const Step steps[] = {
        {Op::Add, 0, "Default", false, "Take node already exists", 0, "Default"},
        {Op::Add, 0, nullptr, false, "Take node has no name", 0, "Default"},
        {Op::SelectNamed, 0, "c", false, "Unknown take node name", 0, "Default"},
        {Op::SelectNamed, 0, "C", true, nullptr, 3, "C"},
        // Removing a take below the current one keeps the same take current.
        {Op::RemoveAt, 1, nullptr, true, nullptr, 2, "C"},
        {Op::RemoveNamed, 0, "D", true, nullptr, 2, "C"},
        // Removing the current take makes the one before it current, by
        // name as by index.
        {Op::RemoveNamed, 0, "C", true, nullptr, 1, "B"},
        {Op::RemoveAt, 0, nullptr, false, "Cannot remove default take node", 1, "B"},
        {Op::RemoveNamed, 0, "Default", false, "Cannot remove default take node", 1, "B"},
        {Op::RemoveAt, 2, nullptr, false, "Index out of range", 1, "B"},
        {Op::RemoveAt, -1, nullptr, false, "Index out of range", 1, "B"},
        {Op::RemoveNamed, 0, "b", false, "Unknown take node name", 1, "B"},
        {Op::RemoveNamed, 0, nullptr, false, "Unknown take node name", 1, "B"},
        {Op::GetAt, 2, nullptr, false, "Take node does not exist", 1, "B"},
        {Op::GetAt, -1, nullptr, false, "Take node does not exist", 1, "B"},
        {Op::SelectAt, 2, nullptr, false, "Index out of range", 0, "Default"},
        {Op::SelectAt, 1, nullptr, true, nullptr, 1, "B"},
        {Op::SelectAt, -1, nullptr, false, "Index out of range", 0, "Default"},
        {Op::Add, 0, "E", true, nullptr, 0, "Default"},
        {Op::SelectNamed, 0, "E", true, nullptr, 2, "E"},
        {Op::RemoveAt, 2, nullptr, true, nullptr, 1, "B"},
        {Op::RemoveAt, 1, nullptr, true, nullptr, 0, "Default"},
    };
    int row = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(row++);
        container.Error().ClearLastError();
        bool result = false;
        switch (step.op) {
        case Op::Add: result = container.AddTakeNode(step.name) != nullptr; break;
        case Op::RemoveAt: result = container.RemoveTakeNode(step.index); break;
        case Op::RemoveNamed: result = container.RemoveTakeNodeByName(step.name); break;
        case Op::SelectAt: result = container.SetCurrentTakeNodeByIndex(step.index); break;
        case Op::SelectNamed: result = container.SetCurrentTakeNodeByName(step.name); break;
        case Op::GetAt: result = container.GetTakeNodeName(step.index) != nullptr; break;
        }
        EXPECT_EQ(result, step.succeeds);
        if (step.error) {
            EXPECT_EQ(container.Error().GetLastErrorID(), 0);
            EXPECT_STREQ(container.Error().GetLastErrorString(), step.error);
        } else {
            EXPECT_EQ(container.Error().GetLastErrorID(), -1);
        }
        EXPECT_EQ(container.GetCurrentTakeNodeIndex(), step.current);
        EXPECT_STREQ(container.GetCurrentTakeNodeName(), step.currentName);
    }
    EXPECT_EQ(container.GetTakeNodeCount(), 1);
}

// A take node renamed through its own setter is found, added, removed and
// selected by its new name only, in its container and in copies of it.
TEST(YMoxTakeNodeContainer, RenamedTakeNodesAreFoundByTheirNewName)
{
    TestContainer container;
    for (const char* name : {"A", "B"})
        ASSERT_NE(container.AddTakeNode(name), nullptr);
    ASSERT_TRUE(container.GetTakeNode(1)->SetName("Run"));
    ASSERT_TRUE(container.GetTakeNode(2)->SetName("Default")); // the first of two wins
    TestContainer copy;
    copy.CopyTakeNodes(&container);
    ASSERT_TRUE(copy.GetTakeNode(1)->SetName("Walk"));

    struct Row {
        TestContainer* container;
        const char* name;
        int found; // index selected, -1 when unknown
    };
    const Row rows[] = {
        {&container, "Run", 1}, {&container, "A", -1},   {&container, "B", -1},  {&container, "Default", 0},
        {&copy, "Walk", 1},     {&copy, "Run", -1},      {&copy, "Default", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.container->SetCurrentTakeNodeByName(row.name), row.found >= 0);
        EXPECT_EQ(row.container->GetCurrentTakeNodeIndex(), row.found < 0 ? 0 : row.found);
    }
    EXPECT_EQ(container.AddTakeNode("Run"), nullptr);
    EXPECT_NE(container.AddTakeNode("A"), nullptr);
    EXPECT_TRUE(container.RemoveTakeNodeByName("Run"));
    EXPECT_STREQ(container.GetTakeNodeName(1), "Default");
    EXPECT_TRUE(container.SetCurrentTakeNodeByName("A"));
    EXPECT_EQ(container.GetCurrentTakeNodeIndex(), 2);
}

TEST(YMoxTakeNodeContainer, NewTakeCopiesTheDefaultTake)
{
    auto container = WithProperties({{"Speed", eValueDouble}});
    EXPECT_EQ(container->built, 1);
    EXPECT_STREQ(container->GetTakeNodeName(0), "Default");
    YFCurve* speed = container->Channel(0, "Speed")->GetFCurve();
    speed->KeyAppend(Seconds(1), 2.0f);
    speed->KeyAppend(Seconds(4), 3.0f);

    YMoxTakeNode* walk = container->AddTakeNode("Walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(container->built, 1); // a copy, not built again
    EXPECT_STREQ(walk->GetName(), "Walk");
    YFCurve* copied = container->Channel(1, "Speed")->GetFCurve();
    ASSERT_NE(copied, speed);
    ASSERT_EQ(copied->KeyGetCount(), 2);
    EXPECT_EQ(copied->KeyGetTime(1), Seconds(4));
    EXPECT_EQ(copied->KeyGetValue(1), 3.0f);
    // Only the default take's curves are bound.
    EXPECT_EQ(container->GetBindingCount(), 1);
    EXPECT_EQ(container->GetBinding(0)->mCurve, speed);

    // Keys only on the default take do not count as animation.
    EXPECT_TRUE(container->IsAnimated(nullptr, nullptr, "Speed"));
    copied->KeyClear();
    EXPECT_FALSE(container->IsAnimated(nullptr, nullptr, "Speed"));

    ASSERT_TRUE(container->SetCurrentTakeNodeByIndex(0));
    YTime start(Seconds(2)), stop(Seconds(3));
    EXPECT_TRUE(container->GetAnimationInterval(start, stop));
    EXPECT_EQ(start, Seconds(1));
    EXPECT_EQ(stop, Seconds(4));
    ASSERT_TRUE(container->SetCurrentTakeNodeByIndex(1));
    EXPECT_FALSE(container->GetAnimationInterval(start, stop));
}

TEST(YMoxTakeNodeContainer, ResetAndCopyReplaceEveryTakeNode)
{
    auto container = WithProperties({{"Speed", eValueDouble}});
    ASSERT_NE(container->AddTakeNode("Walk"), nullptr);
    ASSERT_TRUE(container->SetCurrentTakeNodeByIndex(1));
    TestContainer other;
    other.SetName("Other");
    other.CopyTakeNodes(container.get());
    EXPECT_STREQ(other.GetName(), "Thing");
    ASSERT_EQ(other.GetTakeNodeCount(), 2);
    EXPECT_EQ(other.GetCurrentTakeNodeIndex(), 1);
    EXPECT_NE(other.Channel(1, "Speed"), nullptr);
    EXPECT_NE(other.Channel(1, "Speed")->GetFCurve(), container->Channel(1, "Speed")->GetFCurve());

    container->ResetTakeNodes();
    EXPECT_EQ(container->GetTakeNodeCount(), 1);
    EXPECT_EQ(container->GetCurrentTakeNodeIndex(), 0);
    EXPECT_EQ(container->built, 2);
    // The old default take's binding went with its curve; the new one is bound.
    ASSERT_EQ(container->GetBindingCount(), 1);
    EXPECT_EQ(container->GetBinding(0)->mCurve, container->Channel(0, "Speed")->GetFCurve());
}

// A copy of another container's takes keeps this object's properties bound
// to the channels of its (copied) default take; bindings elsewhere stay.
TEST(YMoxTakeNodeContainer, CopiedDefaultTakeDrivesThisObjectsProperties)
{
    auto source = WithProperties({{"Speed", eValueDouble}, {"Offset", eValueVector3D}});
    auto target = WithProperties({{"Speed", eValueDouble}, {"Offset", eValueVector3D}});
    std::unique_ptr<YFCurve> elsewhere(YFCurve::Create());
    YProperty* speed = target->Set().FindProperty("Speed");
    ASSERT_NE(target->BindPropertyToChannel(speed, 0, elsewhere.get()), nullptr);
    source->Channel(0, "Speed")->GetFCurve()->KeyAppend(Seconds(1), 2.0f);

    target->CopyTakeNodes(source.get());
    ASSERT_EQ(target->GetBindingCount(), 5);
    YFCurve* copied = target->Channel(0, "Speed")->GetFCurve();
    ASSERT_EQ(copied->KeyGetCount(), 1);
    copied->SetValue(7.0f);
    EXPECT_EQ(speed->GetDouble(), 7.0);
    EXPECT_EQ(source->Set().FindProperty("Speed")->GetDouble(), 0.0);
    target->Channel(0, "Offset/Z")->GetFCurve()->SetValue(5.0f);
    YVector4 offset;
    target->Set().FindProperty("Offset")->GetValue(&offset, 0, YTime());
    EXPECT_EQ(offset.z, 5.0);
    EXPECT_EQ(offset.x, 0.0);
    elsewhere->SetValue(3.0f);
    EXPECT_EQ(speed->GetDouble(), 3.0);
    // The source's curves drive only the source's properties.
    source->Channel(0, "Speed")->GetFCurve()->SetValue(1.0f);
    EXPECT_EQ(speed->GetDouble(), 3.0);
}

// A curve value reaches the bound property component; integer kinds are
// truncated toward zero, vector components replace one component only.
TEST(YMoxTakeNodeContainer, CurveValuesReachTheBoundProperty)
{
    auto container = WithProperties({{"Speed", eValueDouble}, {"Count", eValueInt}, {"On", eValueBool},
                                     {"Offset", eValueVector3D}, {"Tint", eValueColorRGB}});
    YMoxPropertyHandler& set = container->Set();
    struct Case {
        const char* channel;
        const char* property;
        float value;
        double expected[3]; // the property's value, or its components
    } cases[] = {
        {"Speed", "Speed", 2.5f, {2.5}},
        {"Count", "Count", -3.75f, {-3.0}},
        {"On", "On", 0.5f, {0.0}},
        {"On", "On", 1.5f, {1.0}},
        {"Offset/Y", "Offset", 4.0f, {0.0, 4.0, 0.0}},
        {"Tint/Z", "Tint", 0.25f, {0.0, 0.0, 0.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        container->Channel(0, c.channel)->GetFCurve()->SetValue(c.value);
        YProperty* property = set.FindProperty(c.property);
        double values[4] = {0, 0, 0, 0};
        if (property->GetPropertyType() == eValueVector3D) {
            YVector4 v;
            property->GetValue(&v, 0, YTime());
            values[0] = v.x, values[1] = v.y, values[2] = v.z;
        } else if (property->GetPropertyType() == eValueColorRGB) {
            YMoxColor v;
            property->GetValue(&v, 0, YTime());
            values[0] = v.red, values[1] = v.green, values[2] = v.blue;
        } else {
            values[0] = property->GetDouble();
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(values[i], c.expected[i]) << i;
    }
}

// A binding to a component the property's value does not have writes
// nothing.
TEST(YMoxTakeNodeContainer, CurveValuesOutsideThePropertysComponentsAreDropped)
{
    auto container = WithProperties({{"Speed", eValueDouble}, {"Offset", eValueVector3D}, {"Tint", eValueColorRGBA}});
    const struct {
        const char* property;
        int component;
    } cases[] = {{"Speed", 1}, {"Speed", -1}, {"Offset", 3}, {"Offset", -1}, {"Tint", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + std::to_string(c.component));
        YProperty* property = container->Set().FindProperty(c.property);
        YVector4 before(0.125, 0.25, 0.5, 0.75);
        if (property->GetPropertyType() == eValueDouble) {
            ASSERT_TRUE(property->SetDouble(0.125));
        } else if (property->GetPropertyType() == eValueVector3D) {
            property->SetValue(&before, 0, YTime());
        } else {
            const YMoxColor colour(before.x, before.y, before.z, before.w);
            property->SetValue(&colour, 0, YTime());
        }
        std::unique_ptr<YFCurve> curve(YFCurve::Create());
        ASSERT_NE(container->BindPropertyToChannel(property, c.component, curve.get()), nullptr);
        curve->SetValue(9.0f);
        if (property->GetPropertyType() == eValueDouble) {
            EXPECT_EQ(property->GetDouble(), 0.125);
        } else if (property->GetPropertyType() == eValueVector3D) {
            YVector4 after;
            property->GetValue(&after, 0, YTime());
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(after[i], before[i]) << i;
        } else {
            YMoxColor after;
            property->GetValue(&after, 0, YTime());
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(after[i], before[i]) << i;
        }
    }
}

// Property values written into the channels are rounded to float there but
// never come back: the property keeps its exact value and no callback of the
// curve hears the write.
TEST(YMoxTakeNodeContainer, PropertyValuesPassOneWayOnly)
{
    auto container = WithProperties({{"Speed", eValueDouble}});
    YProperty* speed = container->Set().FindProperty("Speed");
    YFCurve* curve = container->Channel(0, "Speed")->GetFCurve();
    EventCounter counter;
    curve->AddChangeCallback(&EventCounter::Count, &counter);

    ASSERT_TRUE(speed->SetDouble(0.1));
    const uint32_t changes = curve->GetChangeCounter();
    container->UpdateDefaultTakeFromProperties();
    EXPECT_EQ(curve->GetValue(), 0.1f);
    EXPECT_EQ(speed->GetDouble(), 0.1);
    EXPECT_EQ(counter.events, 0);
    // Counted as a value change and its event, as SetValue counts them.
    EXPECT_EQ(curve->GetChangeCounter(), changes + 2);
    // A change held back before the write goes with it, and delivery is on
    // afterwards.
    curve->EnableChangeEvents(false);
    curve->SetValue(0.5f);
    container->UpdateDefaultTakeFromProperties();
    EXPECT_TRUE(curve->AreChangeEventsEnabled());
    EXPECT_EQ(curve->GetPendingEvent().mCount, 0);
    EXPECT_EQ(counter.events, 0);
    EXPECT_EQ(speed->GetDouble(), 0.1);

    curve->SetValue(0.1f);
    EXPECT_EQ(counter.events, 1);
    EXPECT_EQ(speed->GetDouble(), static_cast<double>(0.1f));
    curve->RemoveChangeCallback(&EventCounter::Count, &counter);
}

TEST(YMoxTakeNodeContainer, DestroyedCurveUnbindsItself)
{
    auto container = WithProperties({{"Speed", eValueDouble}, {"Offset", eValueVector3D}});
    ASSERT_EQ(container->GetBindingCount(), 4);
    YFCurveNode* offset = container->Channel(0, "Offset");
    YFCurve* y = offset->GetChild(1)->GetFCurve();
    ASSERT_TRUE(offset->DeleteChildNode(offset->GetChild(0)));
    ASSERT_EQ(container->GetBindingCount(), 3);
    for (int i = 0; i < container->GetBindingCount(); ++i)
        EXPECT_EQ(container->GetBinding(i)->mSlot, i);
    // The remaining bindings still work.
    y->SetValue(6.0f);
    YVector4 value;
    container->Set().FindProperty("Offset")->GetValue(&value, 0, YTime());
    EXPECT_EQ(value.y, 6.0);
    container->GetTakeNode(0)->GetCurveNode()->DeleteChildNode(offset);
    EXPECT_EQ(container->GetBindingCount(), 1);
    EXPECT_EQ(container->GetBinding(0)->GetProperty(), container->Set().FindProperty("Speed"));
}

// A binding names its property weakly: once the property set destroys the
// property, the curve's values go nowhere.
TEST(YMoxTakeNodeContainer, DestroyedPropertyIsNotWritten)
{
    auto container = WithProperties({{"Speed", eValueDouble}});
    ASSERT_EQ(container->Set().DestroyProperty(0), 0);
    ASSERT_EQ(container->GetBindingCount(), 1);
    EXPECT_EQ(container->GetBinding(0)->GetProperty(), nullptr);
    container->Channel(0, "Speed")->GetFCurve()->SetValue(4.0f);
    EXPECT_EQ(container->Set().GetPropertyCount(), 0);
}

// The same when another kind of plug took the destroyed property's cell
// with the serial the binding kept: the plug is no property.
TEST(YMoxTakeNodeContainer, PropertyCellTakenByAnotherPlugIsNotWritten)
{
    auto container = WithProperties({{"Speed", eValueDouble}});
    YProperty* speed = container->Set().GetProperty(0);
    const YHandleCell* cell = speed->GetHandle();
    const uint32_t serial = speed->GetSerial();
    ASSERT_EQ(container->Set().DestroyProperty(0), 0);
    std::vector<std::unique_ptr<YPlug>> plugs;
    ASSERT_NO_FATAL_FAILURE(moxtest::TakeCellAgain(cell, serial, plugs));
    ASSERT_EQ(container->GetBindingCount(), 1);
    EXPECT_EQ(container->GetBinding(0)->GetProperty(), nullptr);
    container->Channel(0, "Speed")->GetFCurve()->SetValue(4.0f);
    EXPECT_EQ(container->Set().GetPropertyCount(), 0);
}

// A four-component property gets the component channels "X", "Y", "Z" and
// "toto", each bound and holding its component; one of more components gets
// no channel.
TEST(YMoxTakeNodeContainer, ComponentChannelsOfProperties)
{
    auto container = std::make_unique<TestContainer>(false);
    YProperty* tint = container->Set().CreateProperty("Tint", eValueColorRGBA, nullptr, true, false, nullptr);
    ASSERT_NE(tint, nullptr);
    const YMoxColor colour(0.25, 0.5, 0.75, 0.125);
    tint->SetValue(&colour, 0, YTime());
    ASSERT_NE(container->Set().CreateProperty("Pose", eValueDouble, YDataType::Find("Matrix"), true, false, nullptr),
              nullptr);
    container->InitDefaultTakeNode();

    YFCurveNode* channel = container->Channel(0, "Tint");
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(channel->GetChildCount(), 4);
    EXPECT_EQ(channel->GetFCurve(), nullptr);
    const char* names[] = {"X", "Y", "Z", "toto"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(channel->GetChild(i)->GetName(), names[i]);
        EXPECT_EQ(channel->GetChild(i)->GetFCurve()->GetValue(), static_cast<float>(colour[i]));
        EXPECT_EQ(container->GetBinding(i)->mComponent, i);
        EXPECT_EQ(container->GetBinding(i)->mCurve, channel->GetChild(i)->GetFCurve());
    }
    EXPECT_EQ(container->Channel(0, "Pose"), nullptr);
    EXPECT_EQ(container->GetBindingCount(), 4);

    // An existing channel is left as it is; the default take is recognised
    // in any case, other takes are not bound.
    container->CreatePropertyChannel(tint, container->GetTakeNode(0));
    EXPECT_EQ(container->GetBindingCount(), 4);
    YMoxTakeNode lower("default");
    container->CreatePropertyChannel(tint, &lower);
    EXPECT_EQ(container->GetBindingCount(), 8);
    YMoxTakeNode other("Walk");
    container->CreatePropertyChannel(tint, &other);
    EXPECT_EQ(container->GetBindingCount(), 8);
    EXPECT_NE(other.GetCurveNode()->Find("Tint/toto"), nullptr);
    // The bindings on the local take's curves go with them.
    container->UnbindAllPropertyChannels();
    EXPECT_EQ(container->GetBindingCount(), 0);
}

// Names of a property or user property that look like a component channel
// of the vector property "Offset" ("X") or like a path to one ("offset/y").
struct NameLikeAComponent {
    const char* name;
    int component; // of "Offset" that the name resembles
};
constexpr NameLikeAComponent kNamesLikeComponents[] = {{"X", 0}, {"offset/y", 1}};

// A property named like another property's component channel ("X") or like
// a path to one ("offset/y") still gets a root channel of its own, bound in
// the default take; the component channel keeps its value and binding.
TEST(YMoxTakeNodeContainer, PropertyChannelsNeverStandForAnotherPropertysComponents)
{
    for (const NameLikeAComponent& c : kNamesLikeComponents) {
        SCOPED_TRACE(c.name);
        auto container = std::make_unique<TestContainer>(false);
        YProperty* offset = container->Set().CreateProperty("Offset", eValueVector3D, nullptr, true, false, nullptr);
        YProperty* single = container->Set().CreateProperty(c.name, eValueDouble, nullptr, true, false, nullptr);
        ASSERT_NE(offset, nullptr);
        ASSERT_NE(single, nullptr);
        const YVector4 vector(1.0, 2.0, 3.0);
        offset->SetValue(&vector, 0, YTime());
        (void)single->SetDouble(7.0);
        container->InitDefaultTakeNode();

        YFCurveNode* root = container->GetTakeNode(0)->GetCurveNode();
        YFCurveNode* own = root->GetChild(root->FindChildByName(c.name));
        ASSERT_NE(own, nullptr);
        ASSERT_NE(own->GetFCurve(), nullptr);
        EXPECT_EQ(own->GetFCurve()->GetValue(), 7.0f);
        ASSERT_EQ(container->GetBindingCount(), 4);
        EXPECT_EQ(container->GetBinding(3)->GetProperty(), single);
        EXPECT_EQ(container->GetBinding(3)->mCurve, own->GetFCurve());
        YFCurve* component = container->Channel(0, "Offset")->GetChild(c.component)->GetFCurve();
        EXPECT_EQ(component->GetValue(), static_cast<float>(vector[c.component]));
        // The component's curve drives only the vector.
        component->SetValue(9.0f);
        EXPECT_EQ(single->GetDouble(), 7.0);
    }
}

TEST(YMoxTakeNodeContainer, UserPropertyChannelsInEveryTake)
{
    TestContainer container;
    ASSERT_NE(container.AddTakeNode("Walk"), nullptr);
    YMoxUserProperty gain(0, "Gain", "Vector", "");
    gain.ModifyFlag(YMoxUserProperty::kAnimatable, true);
    container.AddUserProperty(&gain);
    YProperty* live = gain.GetProperty();
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->IsAnimated());
    for (int take = 0; take < 2; ++take) {
        YFCurveNode* channel = container.Channel(take, "Gain");
        ASSERT_NE(channel, nullptr) << take;
        ASSERT_EQ(channel->GetChildCount(), 3) << take;
        EXPECT_STREQ(channel->GetChild(2)->GetName(), "Z");
    }
    ASSERT_EQ(container.GetBindingCount(), 3);
    container.Channel(0, "Gain/Y")->GetFCurve()->SetValue(2.0f);
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(gain.GetVector(x, y, z));
    EXPECT_EQ(y, 2.0);

    // Values written through the user property reach the channels.
    gain.SetVector(1.0, 5.0, 3.0);
    container.UpdateChannelDefaults(&gain);
    EXPECT_EQ(container.Channel(0, "Gain/Y")->GetFCurve()->GetValue(), 5.0f);
    ASSERT_TRUE(container.SetCurrentTakeNodeByIndex(1));
    gain.SetVector(1.0, 7.0, 3.0);
    container.UpdateChannelDefaults(&gain);
    EXPECT_EQ(container.Channel(1, "Gain/Y")->GetFCurve()->GetValue(), 7.0f);
    EXPECT_EQ(container.Channel(0, "Gain/Y")->GetFCurve()->GetValue(), 7.0f);
}

// Removing a user property deletes its channel in every take and destroys
// its live property, whose bindings go first: a curve bound to it outside
// its channel must not write into the destroyed property afterwards.
TEST(YMoxTakeNodeContainer, RemovedUserPropertyLeavesNoChannelNorBinding)
{
    TestContainer container;
    ASSERT_NE(container.AddTakeNode("Walk"), nullptr);
    YMoxUserProperty speed(0, "Speed", "Real", "");
    speed.ModifyFlag(YMoxUserProperty::kAnimatable, true);
    container.AddUserProperty(&speed);
    ASSERT_NE(speed.GetProperty(), nullptr);
    EventCounter heard[2];
    for (int take = 0; take < 2; ++take)
        container.Channel(take, "Speed")->GetFCurve()->AddChangeCallback(&EventCounter::Count, &heard[take]);
    std::unique_ptr<YFCurve> elsewhere(YFCurve::Create());
    container.BindPropertyToChannel(speed.GetProperty(), 0, elsewhere.get());
    ASSERT_EQ(container.GetBindingCount(), 2);

    container.RemoveUserProperty(&speed);
    EXPECT_EQ(speed.GetProperty(), nullptr);
    EXPECT_EQ(container.Set().FindProperty("Speed"), nullptr);
    EXPECT_EQ(container.GetBindingCount(), 0);
    for (int take = 0; take < 2; ++take) {
        EXPECT_EQ(container.Channel(take, "Speed"), nullptr);
        EXPECT_TRUE(heard[take].bits & YFCurve::eEventDestroy) << take; // deleted, not kept
    }
    elsewhere->SetValue(3.0f);
    EXPECT_EQ(elsewhere->GetChangeCallbackCount(), 0);
}

// A user property's channel is the root channel of its whole name in every
// take: a name like a component channel of another property ("X") or like a
// path to one ("offset/y") neither writes into that channel nor takes it,
// with its keys, away when the user property goes.
TEST(YMoxTakeNodeContainer, UserPropertyChannelsNeverStandForAnotherPropertysComponents)
{
    for (const NameLikeAComponent& c : kNamesLikeComponents) {
        SCOPED_TRACE(c.name);
        auto container = WithProperties({{"Offset", eValueVector3D}});
        const YVector4 offset(1.0, 2.0, 3.0);
        container->Set().FindProperty("Offset")->SetValue(&offset, 0, YTime());
        container->UpdateDefaultTakeFromProperties();
        ASSERT_NE(container->AddTakeNode("Walk"), nullptr);
        YFCurve* keyed = container->Channel(1, "Offset")->GetChild(c.component)->GetFCurve();
        keyed->KeyAppend(Seconds(1), 4.0f);
        YMoxUserProperty user(0, c.name, "Real", "");
        user.ModifyFlag(YMoxUserProperty::kAnimatable, true);
        container->AddUserProperty(&user);
        user.SetDouble(5.0);
        container->UpdateChannelDefaults(&user);
        // The user's value reaches its own channel alone, before the
        // properties are written again.
        EXPECT_EQ(container->GetTakeNode(0)->GetUserPropertyCurve(&user, 0)->GetValue(), 5.0f);
        EXPECT_EQ(container->Channel(0, "Offset")->GetChild(c.component)->GetFCurve()->GetValue(),
                  static_cast<float>(offset[c.component]));
        container->UpdateDefaultTakeFromProperties();
        for (int take = 0; take < 2; ++take) {
            SCOPED_TRACE(take);
            YFCurveNode* root = container->GetTakeNode(take)->GetCurveNode();
            YFCurveNode* own = root->GetChild(root->FindChildByName(c.name));
            ASSERT_NE(own, nullptr);
            ASSERT_NE(own->GetFCurve(), nullptr);
            EXPECT_EQ(own->GetFCurve()->GetValue(), take == 0 ? 5.0f : 0.0f);
            EXPECT_EQ(container->GetTakeNode(take)->GetUserPropertyCurve(&user, 0), own->GetFCurve());
            EXPECT_EQ(container->Channel(take, "Offset")->GetChild(c.component)->GetFCurve()->GetValue(),
                      static_cast<float>(offset[c.component]));
        }

        container->RemoveUserProperty(&user);
        for (int take = 0; take < 2; ++take) {
            YFCurveNode* root = container->GetTakeNode(take)->GetCurveNode();
            EXPECT_EQ(root->FindChildByName(c.name), -1) << take;
            EXPECT_EQ(container->Channel(take, "Offset")->GetChildCount(), 3) << take;
        }
        EXPECT_EQ(container->Channel(1, "Offset")->GetChild(c.component)->GetFCurve()->KeyGetCount(), 1);
        EXPECT_EQ(container->GetBindingCount(), 3);
    }
}

// Keys at 1 s on every curve of the channel's sub-tree; the number keyed.
int KeyEveryCurve(YFCurveNode* channel)
{
    int keyed = 0;
    if (YFCurve* curve = channel->GetFCurve())
        keyed += curve->KeyAppend(Seconds(1), 1.0f) >= 0 ? 1 : 0;
    for (int i = 0; i < channel->GetChildCount(); ++i)
        keyed += KeyEveryCurve(channel->GetChild(i));
    return keyed;
}

int CountKeys(const YFCurveNode* channel)
{
    int keys = channel->GetFCurve() ? channel->GetFCurve()->KeyGetCount() : 0;
    for (int i = 0; i < channel->GetChildCount(); ++i)
        keys += CountKeys(channel->GetChild(i));
    return keys;
}

YFCurveNode* RootChannel(YMoxTakeNodeContainer& container, int take, const char* name)
{
    return FindRootChannel(container.GetTakeNode(take)->GetCurveNode(), name);
}

// An animatable user property of its own, not yet added.
std::unique_ptr<YMoxUserProperty> Animatable(const char* name, const char* type)
{
    auto user = std::make_unique<YMoxUserProperty>(0, name, type, "");
    user->ModifyFlag(YMoxUserProperty::kAnimatable, true);
    return user;
}

struct RemovedUserChannel {
    const char* name;
    const char* type; // null: the user property wraps the object's property of the name
    bool existed;     // a root channel of the name was there before the user property
};

// Removing a user property deletes, in every take, the channel its hook
// made (also the copy in a take added later) and leaves a channel that was
// there before it (the object's own property's, a group made by hand) with
// every key.
TEST(YMoxTakeNodeContainer, RemovedUserPropertyDeletesOnlyTheChannelsItMade)
{
    const RemovedUserChannel cases[] = {
        {"Visibility", nullptr, true},
        {"Transform", "Real", true},
        {"Gain", "Real", false},
        {"Drift", "Vector", false},
    };
    for (const RemovedUserChannel& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed check ends its own case only.
        [&] {
            auto container = WithProperties({{"Visibility", eValueDouble}});
            YFCurveNode* group = YFCurveNode::Create("Transform", nullptr);
            group->FindOrCreate("T", true);
            container->GetTakeNode(0)->GetCurveNode()->AddChild(group);
            ASSERT_NE(container->AddTakeNode("Walk"), nullptr); // before the user property
            const int bindings = container->GetBindingCount();
            std::unique_ptr<YMoxUserProperty> own;
            YMoxUserProperty* user = nullptr;
            if (c.type) {
                own = Animatable(c.name, c.type);
                user = own.get();
            } else {
                user = container->CreateUserProperty(container->Set().FindProperty(c.name));
            }
            container->AddUserProperty(user);
            ASSERT_NE(container->AddTakeNode("Run"), nullptr); // after it: a copy of the default take
            int keys[3] = {0, 0, 0};
            for (int take = 0; take < 3; ++take) {
                YFCurveNode* channel = RootChannel(*container, take, c.name);
                ASSERT_NE(channel, nullptr) << take;
                keys[take] = KeyEveryCurve(channel);
                EXPECT_GT(keys[take], 0) << take;
            }

            container->RemoveUserProperty(user);
            for (int take = 0; take < 3; ++take) {
                SCOPED_TRACE(take);
                YFCurveNode* channel = RootChannel(*container, take, c.name);
                if (!c.existed) {
                    EXPECT_EQ(channel, nullptr);
                    continue;
                }
                EXPECT_EQ(channel ? CountKeys(channel) : -1, keys[take]); // -1: gone
            }
            if (!c.existed) {
                EXPECT_EQ(container->GetBindingCount(), bindings);
            }
        }();
    }
}

// A node wraps its own properties in user properties: removing the wrapper
// of "Visibility" leaves the node's visibility channel and its keys.
TEST(YMoxTakeNodeContainer, RemovedNodePropertyWrapperLeavesTheNodesChannel)
{
    YMoxObjectManager manager;
    YMoxNode* node = manager.CreateNode("Box");
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->AddTakeNode("Walk"), nullptr);
    for (int take = 0; take < 2; ++take)
        node->GetTakeNode(take)->GetVisibility()->KeyAppend(Seconds(1), 0.0f);
    YMoxUserProperty* wrapper = node->FindUserPropertyFor(node->GetProperties()->FindProperty("Visibility"));
    ASSERT_NE(wrapper, nullptr);

    node->RemoveUserProperty(wrapper);
    for (int take = 0; take < 2; ++take) {
        YFCurve* visibility = node->GetTakeNode(take)->GetVisibility();
        ASSERT_NE(visibility, nullptr) << take;
        EXPECT_EQ(visibility->KeyGetCount(), 1) << take;
    }
}

// The library's manager makes the handles of an object's properties on
// first ask; the hook hears a stand-in for each before. The handle made
// later removes the channel the hook made for its stand-in.
TEST(YMoxTakeNodeContainer, HandleRemovesTheChannelMadeForItsStandIn)
{
    YMoxObjectManager manager;
    TestContainer container(true, true, &manager);
    ASSERT_NE(container.AddTakeNode("Walk"), nullptr);
    // Made after the takes: no channel yet.
    YProperty* late = container.Set().CreateProperty("Late", eValueDouble, nullptr, true, false, nullptr);
    ASSERT_NE(late, nullptr);
    container.CreateUserPropertiesOnDemand();
    for (int take = 0; take < 2; ++take)
        ASSERT_NE(RootChannel(container, take, "Late"), nullptr) << take;
    YMoxUserProperty* handle = container.FindUserPropertyFor(late);
    ASSERT_NE(handle, nullptr);

    container.RemoveUserProperty(handle);
    for (int take = 0; take < 2; ++take)
        EXPECT_EQ(RootChannel(container, take, "Late"), nullptr) << take;
}

// A channel the hook made for one user property is not another's: a second
// user property of the same name only shares it, and removing the second
// leaves it. Without live properties the handles tell the two apart; with
// them, the live properties (the second's of another object).
TEST(YMoxTakeNodeContainer, ChannelMadeForAnotherUserPropertySurvives)
{
    for (const bool live : {false, true}) {
        SCOPED_TRACE(live);
        // A failed check ends its own case only.
        [&] {
            TestContainer container;
            ASSERT_NE(container.AddTakeNode("Walk"), nullptr);
            auto elsewhere = WithProperties({{"Gain", eValueDouble}});
            auto first = Animatable("Gain", live ? "Real" : "Unidentified");
            auto second = live ? std::make_unique<YMoxUserProperty>(0, elsewhere->Set().FindProperty("Gain"))
                               : Animatable("Gain", "Unidentified");
            container.AddUserProperty(first.get());
            container.AddUserProperty(second.get());
            ASSERT_EQ(first->GetProperty() != nullptr, live);
            ASSERT_EQ(second->GetProperty() != nullptr, live);
            for (int take = 0; take < 2; ++take)
                RootChannel(container, take, "Gain")->GetFCurve()->KeyAppend(Seconds(1), 2.0f);

            container.RemoveUserProperty(second.get());
            for (int take = 0; take < 2; ++take) {
                YFCurveNode* channel = RootChannel(container, take, "Gain");
                ASSERT_NE(channel, nullptr) << take;
                EXPECT_EQ(channel->GetFCurve()->KeyGetCount(), 1) << take;
            }
            container.RemoveUserProperty(first.get());
            for (int take = 0; take < 2; ++take)
                EXPECT_EQ(RootChannel(container, take, "Gain"), nullptr) << take;
        }();
    }
}

enum class Since { Renamed, Deleted, MadeAgain };

// What happened since to the channels the hook made, in every take, before
// a take is added and the user property removed: a renamed channel is no
// longer the user property's, and one made again by hand under the name
// (maybe at the same address) never was; both stay, with their copies.
TEST(YMoxTakeNodeContainer, ChannelsReplacedSinceSurvive)
{
    for (const Since since : {Since::Renamed, Since::Deleted, Since::MadeAgain}) {
        SCOPED_TRACE(static_cast<int>(since));
        // A failed check ends its own case only.
        [&] {
            TestContainer container;
            ASSERT_NE(container.AddTakeNode("Walk"), nullptr);
            auto gain = Animatable("Gain", "Real");
            container.AddUserProperty(gain.get());
            for (int take = 0; take < 2; ++take) {
                YFCurveNode* made = RootChannel(container, take, "Gain");
                if (since == Since::Renamed) {
                    ASSERT_TRUE(made->SetName("Kept"));
                    continue;
                }
                YFCurveNode* root = container.GetTakeNode(take)->GetCurveNode();
                ASSERT_TRUE(root->DeleteChildNode(made));
                if (since == Since::MadeAgain)
                    root->FindOrCreate("Gain", true)->GetFCurve()->KeyAppend(Seconds(1), 2.0f);
            }
            ASSERT_NE(container.AddTakeNode("Run"), nullptr);

            container.RemoveUserProperty(gain.get());
            for (int take = 0; take < 3; ++take) {
                SCOPED_TRACE(take);
                EXPECT_EQ(RootChannel(container, take, "Kept") != nullptr, since == Since::Renamed);
                YFCurveNode* channel = RootChannel(container, take, "Gain");
                EXPECT_EQ(channel != nullptr, since == Since::MadeAgain);
                if (channel) {
                    EXPECT_EQ(channel->GetFCurve()->KeyGetCount(), 1);
                }
            }
        }();
    }
}

void IgnoreChange(YFCurveNode*, YFCurveNodeEventRecord*, void*) {}

enum class Reader { Removal, NewTake, CopyingContainer };

// Telling whether a channel is one the hook made only reads it: a channel
// of the name made by hand keeps its callback state (here events held back
// with one change merged, and no callback left) through the removal of the
// user property, a new take and a container copying the takes.
TEST(YMoxTakeNodeContainer, AskingWhoMadeAChannelLeavesItsCallbacksAlone)
{
    for (const Reader reader : {Reader::Removal, Reader::NewTake, Reader::CopyingContainer}) {
        SCOPED_TRACE(static_cast<int>(reader));
        // A failed check ends its own case only.
        [&] {
            TestContainer container;
            auto gain = Animatable("Gain", "Real");
            container.AddUserProperty(gain.get());
            YFCurveNode* root = container.GetTakeNode(0)->GetCurveNode();
            ASSERT_TRUE(root->DeleteChildNode(RootChannel(container, 0, "Gain")));
            YFCurveNode* byHand = root->FindOrCreate("Gain", true);
            byHand->AddChangeCallback(&IgnoreChange, nullptr);
            byHand->RemoveChangeCallback(&IgnoreChange, nullptr);
            byHand->EnableChangeEvents(false);
            byHand->NotifyChange(1);

            TestContainer copying;
            auto theirs = Animatable("Gain", "Real");
            switch (reader) {
            case Reader::Removal:
                container.RemoveUserProperty(gain.get());
                break;
            case Reader::NewTake:
                ASSERT_NE(container.AddTakeNode("Run"), nullptr);
                break;
            case Reader::CopyingContainer:
                copying.AddUserProperty(theirs.get());
                copying.CopyTakeNodes(&container);
                break;
            }
            ASSERT_EQ(RootChannel(container, 0, "Gain"), byHand);
            EXPECT_FALSE(byHand->AreChangeEventsEnabled());
            ASSERT_NE(byHand->GetChangeEvent(), nullptr);
            EXPECT_EQ(byHand->GetChangeEvent()->mCount, 1);
        }();
    }
}

// A reset builds the object's channels again, the live property's among
// them: the hook made none of them, so none goes with the user property.
TEST(YMoxTakeNodeContainer, ResetTakesHoldNoChannelOfTheHook)
{
    TestContainer container;
    auto speed = Animatable("Speed", "Real");
    container.AddUserProperty(speed.get());
    container.ResetTakeNodes();
    ASSERT_NE(RootChannel(container, 0, "Speed"), nullptr);
    container.RemoveUserProperty(speed.get());
    EXPECT_NE(RootChannel(container, 0, "Speed"), nullptr);
}

enum class OtherGain { MadeByItsUserProperty, OwnProperty, None };

// A copied take's channel is the user property's when the user property
// made the channel of its name here and the other's hook made the one
// copied; a copy of the other's own property's channel stays.
TEST(YMoxTakeNodeContainer, CopiedTakesCarryTheChannelsUserPropertiesMade)
{
    for (const OtherGain gainThere : {OtherGain::MadeByItsUserProperty, OtherGain::OwnProperty, OtherGain::None}) {
        SCOPED_TRACE(static_cast<int>(gainThere));
        // A failed check ends its own case only.
        [&] {
            auto other = gainThere == OtherGain::OwnProperty ? WithProperties({{"Gain", eValueDouble}})
                                                              : WithProperties({});
            // Without a "Gain", the other's hook made a channel of another name.
            auto theirs = Animatable(gainThere == OtherGain::None ? "Speed" : "Gain", "Real");
            if (gainThere != OtherGain::OwnProperty)
                other->AddUserProperty(theirs.get());
            ASSERT_NE(other->AddTakeNode("Walk"), nullptr);
            TestContainer container;
            auto gain = Animatable("Gain", "Real");
            container.AddUserProperty(gain.get());

            container.CopyTakeNodes(other.get());
            ASSERT_EQ(container.GetTakeNodeCount(), 2);
            for (int take = 0; take < 2; ++take)
                if (YFCurveNode* copied = RootChannel(container, take, "Gain"))
                    copied->GetFCurve()->KeyAppend(Seconds(1), 2.0f);
            container.RemoveUserProperty(gain.get());
            for (int take = 0; take < 2; ++take) {
                EXPECT_EQ(RootChannel(container, take, "Gain") != nullptr, gainThere == OtherGain::OwnProperty) << take;
                // The other's channels are its own still.
                EXPECT_EQ(RootChannel(*other, take, "Gain") != nullptr, gainThere != OtherGain::None) << take;
            }
        }();
    }
}

TEST(YMoxTakeNodeContainer, CreatesUserPropertiesForUnwrappedProperties)
{
    auto container = WithProperties({{"Speed", eValueDouble}, {"Count", eValueInt}});
    container->AddUserProperty(container->CreateUserProperty(container->Set().FindProperty("Count")));
    container->CreateUserProperties();
    ASSERT_EQ(container->GetUserPropertyCount(), 2);
    EXPECT_STREQ(container->GetUserProperty(0)->GetName(), "Count");
    EXPECT_STREQ(container->GetUserProperty(1)->GetName(), "Speed");
    EXPECT_EQ(container->GetUserProperty(1)->GetOwner(), &container->Set());
}

TEST(YMoxTakeNodeContainer, IgnoresNullAndForeignArguments)
{
    auto container = WithProperties({{"Speed", eValueDouble}});
    TestContainer other;
    YFCurve* curve = container->Channel(0, "Speed")->GetFCurve();
    YProperty* speed = container->Set().FindProperty("Speed");
    EXPECT_EQ(container->BindPropertyToChannel(nullptr, 0, curve), nullptr);
    EXPECT_EQ(container->BindPropertyToChannel(speed, 0, nullptr), nullptr);
    YMoxPropertyChannelBinding* none = nullptr;
    container->UnbindPropertyChannel(none);
    // Bindings of another container, in a slot this one has and in one it
    // has not.
    YMoxPropertyChannelBinding* foreign[2] = {other.BindPropertyToChannel(speed, 0, curve),
                                              other.BindPropertyToChannel(speed, 0, curve)};
    for (YMoxPropertyChannelBinding*& binding : foreign) {
        container->UnbindPropertyChannel(binding);
        EXPECT_NE(binding, nullptr);
    }
    EXPECT_EQ(other.GetBindingCount(), 2);
    EXPECT_EQ(container->GetBindingCount(), 1);
    YMoxPropertyChannelBinding stray; // made by hand: in no list
    for (int slot : {-1, 0}) {
        stray.mSlot = slot;
        YMoxPropertyChannelBinding* pointer = &stray;
        container->UnbindPropertyChannel(pointer);
        EXPECT_EQ(pointer, &stray);
    }
    EXPECT_EQ(container->GetBindingCount(), 1);
    other.UnbindPropertyChannel(foreign[0]);
    EXPECT_EQ(foreign[0], nullptr);
    other.UnbindAllPropertyChannels();
    EXPECT_EQ(curve->GetChangeCallbackCount(), 1);

    YFCurveEventRecord record;
    record.mType = YFCurve::eEventValue | YFCurve::eEventDestroy;
    YMoxPropertyChannelBinding* binding = container->GetBinding(0);
    OnBoundCurveChanged(nullptr, &record, binding);
    OnBoundCurveChanged(curve, nullptr, binding);
    OnBoundCurveChanged(curve, &record, nullptr);
    EXPECT_EQ(container->GetBindingCount(), 1);
    container->AddUserProperty(nullptr);
    container->AddUserPropertyChannels(nullptr);
    container->RemoveUserPropertyChannels(nullptr);
    container->UpdateChannelDefaults(nullptr);
    container->CreatePropertyChannel(nullptr, container->GetTakeNode(0));
    SetChannelFromProperty(nullptr, speed);
    SetChannelDefaultsFromUserProperty(container->Channel(0, "Speed"), nullptr);

    // Copying from nothing or from itself keeps the take nodes.
    YMoxTakeNode* take = container->GetTakeNode(0);
    container->CopyTakeNodes(nullptr);
    container->CopyTakeNodes(container.get());
    EXPECT_EQ(container->GetTakeNode(0), take);

    // Without take nodes there is no channel to update.
    TestContainer empty(false);
    YMoxUserProperty user(0, "Speed", "Real", "");
    user.ModifyFlag(YMoxUserProperty::kAnimatable, true);
    empty.UpdateChannelDefaults(&user);
    empty.UpdateDefaultTakeFromProperties();
    EXPECT_EQ(empty.GetTakeNodeCount(), 0);

    // Without an error holder failures are only answered.
    TestContainer silent(true, false);
    YTime start(0), stop(0);
    EXPECT_FALSE(silent.GetAnimationInterval(start, stop));
    EXPECT_EQ(silent.AddTakeNode("Default"), nullptr);
}

} // namespace
