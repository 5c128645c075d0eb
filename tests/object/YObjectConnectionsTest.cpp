#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/YObjectIdRegistry.h"
#include "object/ObjectTestSupport.h"
#include "object/PlugTestSupport.h"
#include "object/YObjectList.h"
#include "object/YProperty.h"
#include "object/YTypedProperty.h"
#include "support/ReusedHandleCell.h"

using moxtest::Filter;
using moxtest::Log;
using moxtest::TestContainer;
using moxtest::TestObject;

namespace {

// A property of the object, owned by it (made at run time) when owned.
YProperty* AddProperty(YObject& object, const char* name, bool owned = true)
{
    auto* property = new YProperty;
    property->Bind(name, &object);
    property->GetDefinition().ModifyFlag(YPropertyDef::kSeparateObject, owned);
    object.AddProperty(property);
    return property;
}

YProperty* AddReference(YObject& object, const char* name, YProperty* target)
{
    YProperty* reference = AddProperty(object, name);
    reference->SetPropertyType(eValueReference);
    EXPECT_TRUE(ConnectPlugs(target, reference));
    return reference;
}

struct CallbackLog : YCallbackTarget {
    void On(YCallbackSender, YEventRecord* event)
    {
        auto* record = static_cast<YConnectRequestRecord*>(event);
        kinds.push_back(record->kind);
        type = record->eventType;
        object = record->object.Get();
        peer = record->peer.Get();
        if (action)
            action();
    }
    std::vector<int> kinds;
    int type = 0;
    YPlug* object = nullptr;
    YPlug* peer = nullptr;
    std::function<void()> action;
};

TEST(YObjectConnections, HooksHearConnectionsButNotRequests)
{
    Log log;
    TestObject a("A", &log), s("S", &log);
    ASSERT_TRUE(ConnectPlugs(&s, &a));
    EXPECT_EQ(Filter(log, "A "), (Log{"A connect A:1:S", "A destination 1:S", "A connect A:4:S", "A destination 4:S"}));
    EXPECT_EQ(Filter(log, "S "), (Log{"S source 1:A", "S source 4:A"}));
    log.clear();
    ASSERT_TRUE(DisconnectPlugs(&s, &a));
    EXPECT_EQ(Filter(log, "A "), (Log{"A connect A:2:S", "A destination 2:S", "A connect A:5:S", "A destination 5:S"}));
    EXPECT_EQ(Filter(log, "S "), (Log{"S source 2:A", "S source 5:A"}));

    // Begin and end of a batch reach OnConnectRequest without a peer.
    log.clear();
    a.BeginChange();
    a.EndChange();
    EXPECT_EQ(Filter(log, "A "), (Log{"A connect A:6:null", "A connect A:7:null"}));

    // A plain plug is no object: its connections call no hook.
    log.clear();
    YPlug plug;
    ASSERT_TRUE(ConnectPlugs(&plug, &a));
    EXPECT_TRUE(Filter(log, "A ").empty());
}

TEST(YObjectConnections, OnlyTheContainerOrTheOwnerRefusesAConnection)
{
    Log log;
    TestContainer box("Box", &log);
    TestObject a("A", &log), s("S", &log);
    a.SetContainer(YPlugRef(&box));
    // A hook's refusal ends the forwarding of that event only.
    a.refuseDestination = {kRequestBeforeConnect};
    log.clear();
    ASSERT_TRUE(ConnectPlugs(&s, &a));
    EXPECT_EQ(Filter(log, "box connect"), (Log{"box connect 0:A:S", "box connect 4:A:S"}));
    ASSERT_TRUE(DisconnectPlugs(&s, &a));
    // The container refuses request event 0.
    box.refuseEvents = {kEventSourceRequest};
    EXPECT_FALSE(ConnectPlugs(&s, &a));
    EXPECT_EQ(a.GetSrcCount(), 0);
}

TEST(YObjectConnections, DestinationRequestsRaiseNotifications)
{
    Log log;
    TestContainer box("Box", &log);
    TestObject a("A", &log), s1("S1", &log), s2("S2", &log);
    a.SetContainer(YPlugRef(&box));
    log.clear();
    ASSERT_TRUE(ConnectPlugs(&s1, &a));
    EXPECT_EQ(Filter(log, "box note"), (Log{"box note A:28:S1", "box note A:4:S1:0", "box note A:31:S1:0"}));
    ASSERT_TRUE(ConnectPlugs(&s2, &a));
    log.clear();
    ASSERT_TRUE(a.MoveSrc(1, 0));
    EXPECT_EQ(Filter(log, "box note"), (Log{"box note A:32:S2:1", "box note A:33:S2:0"}));
    log.clear();
    ASSERT_TRUE(DisconnectPlugs(&s1, &a));
    EXPECT_EQ(Filter(log, "box note"), (Log{"box note A:29:S1", "box note A:5:S1", "box note A:31:S1:1"}));
}

TEST(YObjectConnections, EventsReachTheContainerFirst)
{
    Log log;
    TestContainer box("Box", &log);
    TestObject a("A", &log);
    a.SetContainer(YPlugRef(&box));
    log.clear();
    a.ForwardValueEvent(nullptr, kEventAfterValueSet, &a, nullptr, nullptr, 0);
    a.ForwardEvent(nullptr, kEventLimitsChanged, &a, nullptr, nullptr, 0);
    EXPECT_EQ(Filter(log, "box"), (Log{"box value 21:A", "box event 31:A"}));
}

TEST(YObjectConnections, PropertyConnectionsReachTheObject)
{
    Log log;
    TestObject a("A", &log), s("S", &log);
    YProperty* weight = AddProperty(a, "Weight");
    EXPECT_EQ(a.GetChildCount(), 1);
    EXPECT_EQ(a.GetChild(0), weight);
    EXPECT_EQ(weight->GetOwnerObject(), &a);
    log.clear();
    ASSERT_TRUE(ConnectPlugs(&s, weight));
    EXPECT_EQ(Filter(log, "A "), (Log{"A connect Weight:1:S", "A connect Weight:4:S"}));
    // A refusal of a property's event does not stop the connection.
    a.refuseConnect = {kRequestBeforeDisconnect};
    EXPECT_TRUE(DisconnectPlugs(&s, weight));
    EXPECT_EQ(weight->GetSrcCount(), 0);
}

TEST(YObjectConnections, DestroyingObjectsHearNoPropertyDisconnections)
{
    Log log;
    YPlugPtr<TestObject> a(new TestObject("A", &log));
    TestObject s("S", &log);
    YProperty* weight = AddProperty(*a, "Weight");
    ASSERT_TRUE(ConnectPlugs(&s, weight));
    log.clear();
    a.reset();
    // Before the disconnection, not after it.
    EXPECT_EQ(Filter(log, "A connect Weight"), (Log{"A connect Weight:2:S"}));
    EXPECT_EQ(s.GetDstCount(), 0);
}

TEST(YObjectConnections, ReplacementsAreRecordedOnBothSides)
{
    TestObject s("S"), a("A"), b("B");
    ASSERT_TRUE(ConnectPlugs(&s, &a));
    bool checked = false;
    b.onConnectEvent = [&](int event, YPlug*, YPlug*) {
        if (event != kEventAfterConnectSource)
            return;
        checked = true;
        ASSERT_EQ(s.GetReplacementCount(), 1);
        const YConnectionRecord& onSource = s.GetReplacement(0);
        EXPECT_EQ(onSource.plug, &s);
        EXPECT_EQ(onSource.peer, &a);
        EXPECT_EQ(onSource.userValue, reinterpret_cast<intptr_t>(&b));
        EXPECT_EQ(onSource.direction, 1);
        ASSERT_EQ(a.GetReplacementCount(), 1);
        EXPECT_TRUE(a.IsReplacingRecord(&a, &s, 0));
        EXPECT_TRUE(s.IsReplacing(&s, &a));
        EXPECT_TRUE(a.IsReplacing(&s, &a));
    };
    ASSERT_TRUE(s.ReplaceDst(&a, &b));
    EXPECT_TRUE(checked);
    EXPECT_EQ(s.GetReplacementCount(), 0);
    EXPECT_EQ(a.GetReplacementCount(), 0);
    EXPECT_FALSE(s.IsReplacing(&s, &a));
    EXPECT_EQ(b.GetSrc(0), &s);
}

TEST(YObjectConnections, ReferencePropertiesDieWithTheirLinkButNotWhileItIsReplaced)
{
    TestObject holder("Holder"), target("Target");
    YProperty* weight = AddProperty(target, "Weight");
    YProperty* height = AddProperty(target, "Height");
    YProperty* reference = AddReference(holder, "Link", weight);
    const YPlugRef referenceRef(reference);
    // Replaced: the reference lives on, linked to the new target.
    ASSERT_TRUE(reference->ReplaceSrc(weight, height));
    EXPECT_TRUE(referenceRef.IsValid());
    EXPECT_EQ(reference->GetReferencedProperty(), height);
    // Broken: the reference is destroyed in its object.
    ASSERT_TRUE(DisconnectPlugs(height, reference));
    EXPECT_FALSE(referenceRef.IsValid());
    EXPECT_EQ(holder.GetPropertyCount(), 0);

    // Destroying a property destroys the references that point at it.
    YProperty* second = AddReference(holder, "Link2", weight);
    const YPlugRef secondRef(second);
    EXPECT_EQ(target.DestroyProperty(target.IndexOfProperty(weight)), 0);
    EXPECT_FALSE(secondRef.IsValid());
    EXPECT_EQ(holder.GetPropertyCount(), 0);
    EXPECT_EQ(target.GetPropertyCount(), 1);
    EXPECT_EQ(target.DestroyProperty(5), 1);
    EXPECT_EQ(target.RemoveProperty(-1), 1);
}

TEST(YObjectConnections, TypedPropertiesMadeAtRunTimeJoinTheListAndDieWithTheirLink)
{
    TestObject holder("Holder"), target("Target");
    auto* weight = new YTypedProperty<double>(&target, "Weight", nullptr, false, nullptr, 0);
    auto* link = new YTypedProperty<YPropertyKind::Reference>(&holder, "Link", nullptr, true, weight, 0);
    ASSERT_EQ(target.GetPropertyCount(), 1);
    ASSERT_EQ(holder.GetPropertyCount(), 1);
    EXPECT_EQ(holder.GetProperty(0), link);
    EXPECT_EQ(link->GetReferencedProperty(), weight);
    const YPlugRef linkRef(link);
    // Destroying the target property destroys the reference on the other
    // object.
    EXPECT_EQ(target.DestroyProperty(0), 0);
    EXPECT_FALSE(linkRef.IsValid());
    EXPECT_EQ(holder.GetPropertyCount(), 0);
}

TEST(YObjectConnections, MergeCopiesPropertyValuesOfTheSameClass)
{
    TestObject from("From"), into("Into");
    auto* a = new YTypedProperty<double>(&from, "Size", nullptr, false, nullptr, 0);
    auto* b = new YTypedProperty<double>(&into, "Size", nullptr, false, nullptr, 0);
    a->SetDouble(2.5);
    EXPECT_TRUE(from.MergeInto(&into, 2, 0, nullptr));
    EXPECT_EQ(b->GetDouble(), 2.5);
    // Animatable properties are never copied.
    b->GetDefinition().ModifyFlag(YPropertyDef::kAnimatable, true);
    a->SetDouble(7.0);
    from.MergeInto(&into, 2, 0, nullptr);
    EXPECT_EQ(b->GetDouble(), 2.5);
    // An object takes values only from objects of its own class or a base.
    YObjectList list;
    auto* c = new YTypedProperty<double>(&list, "Size", nullptr, false, nullptr, 0);
    from.CopyPropertyValues(&list);
    EXPECT_EQ(a->GetDouble(), 7.0);
    list.CopyPropertyValues(&from);
    EXPECT_EQ(c->GetDouble(), 7.0);
}

TEST(YObjectConnections, DisposableObjectsHaveNoConnectionsButTheirContainer)
{
    TestContainer box("Box");
    TestObject a("A"), other("O");
    EXPECT_TRUE(a.HasOwner(0));
    EXPECT_FALSE(a.HasOwner(1));
    ASSERT_TRUE(ConnectPlugs(&a, &box));
    EXPECT_FALSE(a.HasOwner(0)); // one destination, but no container
    a.SetContainer(YPlugRef(&box));
    EXPECT_TRUE(a.HasOwner(0));
    EXPECT_TRUE(a.HasOnlyContainerAsDestination());
    YProperty* weight = AddProperty(a, "Weight");
    ASSERT_TRUE(ConnectPlugs(weight, &other));
    EXPECT_FALSE(a.HasOwner(0));
    EXPECT_TRUE(a.HasConnections(2));
    EXPECT_FALSE(a.HasConnections(1));
    ASSERT_TRUE(ConnectPlugs(&other, &a));
    EXPECT_TRUE(a.HasConnections(1));
}

TEST(YObjectConnections, DisconnectAllKeepsTheContainer)
{
    TestContainer box("Box");
    TestObject member("M"), source("S"), destination("D"), peer("P");
    ASSERT_TRUE(ConnectPlugs(&member, &box));
    member.SetContainer(YPlugRef(&box));
    ASSERT_TRUE(ConnectPlugs(&source, &member));
    ASSERT_TRUE(ConnectPlugs(&member, &destination));
    YProperty* weight = AddProperty(member, "Weight");
    ASSERT_TRUE(ConnectPlugs(&peer, weight));
    member.DisconnectAll();
    EXPECT_EQ(member.GetSrcCount(), 0);
    ASSERT_EQ(member.GetDstCount(), 1);
    EXPECT_EQ(member.GetDst(0), &box);
    EXPECT_EQ(weight->GetSrcCount(), 0);
    EXPECT_TRUE(member.HasOnlyContainerAsDestination());
    // Without a container every destination goes.
    member.SetContainer(YPlugRef());
    member.DisconnectAll();
    EXPECT_EQ(member.GetDstCount(), 0);
}

TEST(YObjectConnections, DisconnectingAndReleasingSourceObjects)
{
    TestObject a("A"), d1("D1"), d2("D2");
    YPlug plug;
    auto* s1 = new TestObject("S1");
    auto* s2 = new TestObject("S2");
    bool gone1 = false, gone2 = false;
    s1->deleted = &gone1;
    s2->deleted = &gone2;
    EXPECT_TRUE(ConnectPlugs(s1, &a));
    EXPECT_TRUE(ConnectPlugs(&plug, &a));
    EXPECT_TRUE(ConnectPlugs(s2, &a));
    EXPECT_TRUE(ConnectPlugs(&a, &d1));
    EXPECT_TRUE(ConnectPlugs(&a, &d2));
    EXPECT_TRUE(ConnectPlugs(&plug, &d1));
    a.DisconnectFromDestinations();
    EXPECT_EQ(a.GetDstCount(), 0);
    EXPECT_EQ(d1.GetSrcCount(), 1);
    a.DisconnectAndReleaseSources();
    EXPECT_TRUE(gone1);
    EXPECT_TRUE(gone2);
    ASSERT_EQ(a.GetSrcCount(), 1);
    EXPECT_EQ(a.GetSrc(0), &plug);
    TestObject s3("S3");
    EXPECT_TRUE(ConnectPlugs(&s3, &a));
    a.DisconnectObjectSources();
    ASSERT_EQ(a.GetSrcCount(), 1);
    EXPECT_EQ(a.GetSrc(0), &plug);
}

TEST(YObjectConnections, SearchesAmongSourcesAndDestinations)
{
    TestObject a("A"), b("B"), c("C"), d("D");
    YObjectList list;
    list.SetName("L");
    b.SetNamespace("ns");
    EXPECT_TRUE(ConnectPlugs(&b, &a));
    EXPECT_TRUE(ConnectPlugs(&list, &a));
    EXPECT_TRUE(ConnectPlugs(&c, &a));
    EXPECT_EQ(a.IndexOfSource(YPlugRef(&c)), 2);
    EXPECT_EQ(a.IndexOfSource(YPlugRef(&d)), -1);
    EXPECT_EQ(a.FindSourceByName("B", 0, -1).Get(), &b);
    EXPECT_FALSE(a.FindSourceByName("B", 1, -1).IsValid());
    EXPECT_EQ(a.FindSourceByName("ns:B", 1, -1).Get(), &b);
    EXPECT_EQ(a.FindSourceByName("L", 0, YObjectList::StaticClassId()).Get(), &list);
    EXPECT_FALSE(a.FindSourceByName("B", 0, YObjectList::StaticClassId()).IsValid());

    EXPECT_EQ(b.GetDestinationObject(0, -1), &a);
    EXPECT_EQ(list.GetDestinationObject(0, kObjectClassId), &a);
    EXPECT_EQ(b.GetDestinationObject(1, -1), nullptr);

    // d -> c -> a: reached directly with flag 1, through c with flag 2.
    EXPECT_TRUE(ConnectPlugs(&d, &c));
    EXPECT_TRUE(a.IsReachedFrom(YPlugRef(&c), 1, -1));
    EXPECT_FALSE(a.IsReachedFrom(YPlugRef(&d), 1, -1));
    EXPECT_TRUE(a.IsReachedFrom(YPlugRef(&d), 3, -1));
    EXPECT_FALSE(a.IsReachedFrom(YPlugRef(&d), 3, YObjectList::StaticClassId()));
    EXPECT_FALSE(a.IsReachedFrom(YPlugRef(), 3, -1));
    // A cycle that does not lead to the object ends.
    EXPECT_TRUE(ConnectPlugs(&c, &d));
    EXPECT_FALSE(b.IsReachedFrom(YPlugRef(&d), 3, -1));

    YProperty* weight = AddProperty(a, "Weight");
    EXPECT_EQ(YObject::GetRootObject(weight), &a);
    EXPECT_EQ(YObject::GetRootObject(&a), &a);
    YPlug plug;
    EXPECT_EQ(YObject::GetRootObject(&plug), nullptr);
}

class Choosy : public TestObject {
public:
    using TestObject::TestObject;
    bool AcceptsConnection(YPlug* plug) override { return plug != refused; }
    YPlug* refused = nullptr;
};

TEST(YObjectConnections, DestinationsMayDeclineAnObject)
{
    Choosy picky("P");
    TestObject a("A"), b("B");
    EXPECT_TRUE(ConnectPlugs(&a, &picky));
    YProperty* weight = AddProperty(picky, "Weight");
    EXPECT_TRUE(ConnectPlugs(&b, weight));
    EXPECT_TRUE(a.AcceptedByDestinations());
    picky.refused = &b;
    // Through the property, its owner decides.
    EXPECT_FALSE(b.AcceptedByDestinations());
    EXPECT_TRUE(a.AcceptedByDestinations());
}

TEST(YObjectConnections, ConnectRequestsReachTheCallbackList)
{
    TestObject a("A"), s("S");
    CallbackLog callbacks;
    (void)a.AddListener(&callbacks, AsCallback(&CallbackLog::On));
    ASSERT_TRUE(ConnectPlugs(&s, &a));
    EXPECT_EQ(callbacks.kinds, (std::vector<int>{1, 4}));
    EXPECT_EQ(callbacks.type, 0x52362);
    EXPECT_EQ(callbacks.object, &a);
    EXPECT_EQ(callbacks.peer, &s);
}

TEST(YObjectConnections, ObjectReleasedByItsConnectionListenersGoesSafely)
{
    // The callback releases the object during its own connection event; the
    // connection completes and then the object goes, disconnected.
    TestObject s("S"), other("O");
    auto* a = new TestObject("A");
    bool gone = false;
    a->deleted = &gone;
    EXPECT_TRUE(ConnectPlugs(a, &other));
    CallbackLog callbacks;
    callbacks.action = [&] {
        callbacks.action = nullptr;
        a->Release();
    };
    (void)a->AddListener(&callbacks, AsCallback(&CallbackLog::On));
    EXPECT_TRUE(ConnectPlugs(&s, a));
    EXPECT_TRUE(gone);
    EXPECT_EQ(s.GetDstCount(), 0);
    EXPECT_EQ(other.GetSrcCount(), 0);

    // An object whose listener object releases it on notification 1.
    auto* b = new TestObject("B");
    TestObject listener("L");
    EXPECT_TRUE(ConnectPlugs(b, &listener));
    listener.onObjectEvent = [&](int id) {
        if (id == kNoteDestroyed)
            b->Release();
    };
    b->Release();
    EXPECT_EQ(listener.GetSrcCount(), 0);
}

TEST(YObjectConnections, CallbackRemovingItselfWhileFiredDropsTheList)
{
    TestObject a("A"), s("S");
    CallbackLog callbacks;
    callbacks.action = [&] { a.RemoveListener(&callbacks, AsCallback(&CallbackLog::On)); };
    (void)a.AddListener(&callbacks, AsCallback(&CallbackLog::On));
    ASSERT_TRUE(ConnectPlugs(&s, &a));
    EXPECT_EQ(callbacks.kinds, (std::vector<int>{1}));
    EXPECT_EQ(a.GetListeners(), nullptr);
}

TEST(YObjectConnections, PropertyReleasedOnItsOwnLeavesTheList)
{
    TestObject a("A"), s("S");
    YProperty* weight = AddProperty(a, "Weight");
    YProperty* height = AddProperty(a, "Height");
    EXPECT_TRUE(ConnectPlugs(&s, weight));
    weight->Release();
    ASSERT_EQ(a.GetPropertyCount(), 1);
    EXPECT_EQ(a.GetProperty(0), height);
    EXPECT_FALSE(a.HasConnections(1));
    EXPECT_TRUE(a.HasOwner(0));
}

// The hearers an object passes events to (its container, a listener, its
// owner), and the ends of plugs they heard.
struct EndHearers {
    EndHearers()
    {
        plug.onEvent = [this](int event, YPlug* of) {
            if (event == kEventDestroy)
                ends.push_back("end " + moxtest::NameOfPlug(of));
        };
    }
    // The ends heard by the listener or owner, then by the container.
    Log Heard() const
    {
        Log all = ends;
        for (const std::string& line : Filter(log, "box event 23:"))
            all.push_back("end " + line.substr(std::string("box event 23:").size()));
        return all;
    }
    Log log;
    Log ends;
    TestContainer box{"Box", &log};
    moxtest::EventPlug plug{"P", nullptr};
};

// Each hearer in turn, attached to the object.
using AttachHearer = void (*)(YObject&, EndHearers&);
const std::pair<const char*, AttachHearer> kHearers[] = {
    {"container", [](YObject& a, EndHearers& h) { a.SetContainer(YPlugRef(&h.box)); }},
    {"listener", [](YObject& a, EndHearers& h) { a.AddListener(&h.plug); }},
    {"owner", [](YObject& a, EndHearers& h) { (void)a.SetOwner(&h.plug); }},
};

TEST(YObjectConnections, PropertyEndsReachWhateverTheObjectPassesEventsTo)
{
    // A hearer hears the end of a property that goes alone, and of one that
    // goes with its object: after the object's destroy notification, before
    // the object ends as a plug.
    for (const auto& [hearer, attach] : kHearers) {
        SCOPED_TRACE(hearer);
        EndHearers h;
        YPlugPtr<YObject> a(new YObject);
        a->SetName("A");
        AddProperty(*a, "Weight");
        AddProperty(*a, "Height");
        attach(*a, h);
        ASSERT_EQ(a->DestroyProperty(1), 0);
        a.reset();
        EXPECT_EQ(h.Heard(), (Log{"end Height", "end A", "end Weight", "end A"}));
    }
}

// An object whose list hook runs a step once, the next time a property is
// listed or unlisted.
class HookedObject : public YObject {
public:
    std::function<void()> onListChanging;

protected:
    void PropertyListChanging() override
    {
        if (auto step = std::move(onListChanging)) {
            onListChanging = nullptr;
            step();
        }
    }
};

TEST(YObjectConnections, AHearerJoiningWhileAPropertyLeavesHearsItsEnd)
{
    // A property released on its own leaves the list inside its end event;
    // a hearer the list hook attaches then hears that end.
    for (const auto& [hearer, attach] : kHearers) {
        SCOPED_TRACE(hearer);
        EndHearers h;
        YPlugPtr<HookedObject> a(new HookedObject);
        a->SetName("A");
        YProperty* weight = AddProperty(*a, "Weight");
        AddProperty(*a, "Height");
        a->onListChanging = [&, attach = attach] { attach(*a, h); };
        weight->Release();
        ASSERT_EQ(a->GetPropertyCount(), 1);
        EXPECT_EQ(h.Heard(), (Log{"end Weight"}));
        a.reset();
    }
}

TEST(YObjectConnections, HandOverMovesConnectionsToTheReceiver)
{
    TestObject giver("G"), receiver("R"), s0("S0"), s1("S1"), s2("S2"), d("D"), e("E");
    EXPECT_TRUE(ConnectPlugs(&s0, &receiver));
    EXPECT_TRUE(ConnectPlugs(&s1, &giver));
    EXPECT_TRUE(ConnectPlugs(&s2, &giver));
    EXPECT_TRUE(ConnectPlugs(&s0, &giver)); // already a source of the receiver
    EXPECT_TRUE(ConnectPlugs(&giver, &d));
    EXPECT_TRUE(ConnectPlugs(&giver, &e));
    YProperty* from = AddProperty(giver, "Weight");
    YProperty* to = AddProperty(receiver, "Weight");
    TestObject p("P");
    EXPECT_TRUE(ConnectPlugs(&p, from));

    YObjectList named, others;
    named.Add(YPlugRef(&s2));
    YMergeContext context;
    context.first = &named;
    context.second = &others;
    giver.HandOverConnections(1, &receiver, &context);
    EXPECT_EQ(moxtest::NameOfPlug(receiver.GetSrc(0)), "S0");
    EXPECT_EQ(moxtest::NameOfPlug(receiver.GetSrc(1)), "S1");
    EXPECT_EQ(receiver.GetSrcCount(), 2);
    EXPECT_EQ(giver.GetSrcCount(), 0);
    EXPECT_EQ(s2.GetDstCount(), 0);
    ASSERT_EQ(to->GetSrcCount(), 1);
    EXPECT_EQ(to->GetSrc(0), &p);

    giver.HandOverConnections(2, &receiver, &context);
    ASSERT_EQ(receiver.GetDstCount(), 2);
    EXPECT_EQ(receiver.GetDst(0), &d);
    EXPECT_EQ(receiver.GetDst(1), &e);
    EXPECT_EQ(giver.GetDstCount(), 0);
}

// The receiver may list a property another object owns and released: its
// entry names nothing, and the match is looked for past it.
TEST(YObjectConnections, HandOverPassesOverAReceiverEntryWhosePropertyIsGone)
{
    TestObject giver("G"), receiver("R"), owner("O"), p("P");
    YProperty* borrowed = AddProperty(owner, "Gone");
    (void)receiver.AddProperty(borrowed);
    YProperty* from = AddProperty(giver, "Weight");
    YProperty* to = AddProperty(receiver, "Weight");
    ASSERT_EQ(owner.DestroyPropertyByPointer(borrowed), 0);
    ASSERT_EQ(receiver.GetProperty(0), nullptr);
    EXPECT_TRUE(ConnectPlugs(&p, from));
    YObjectList named, others;
    YMergeContext context;
    context.first = &named;
    context.second = &others;
    giver.HandOverConnections(1, &receiver, &context);
    ASSERT_EQ(to->GetSrcCount(), 1);
    EXPECT_EQ(to->GetSrc(0), &p);
}

TEST(YObjectConnections, MergeIntoTakesTheMergedObjectsName)
{
    TestObject keeper("Keeper");
    auto* merged = new TestObject("Merged");
    merged->SetNamespace("ns");
    bool gone = false;
    merged->deleted = &gone;
    EXPECT_FALSE(keeper.MergeInto(merged, 4 | 8, 0, nullptr));
    EXPECT_TRUE(keeper.MergeInto(merged, 0x40, 0, nullptr));
    EXPECT_TRUE(gone);
    EXPECT_STREQ(keeper.GetFullName(), "ns:Merged");
    // Merging an object into itself does not release it.
    EXPECT_TRUE(keeper.MergeInto(&keeper, 0x40, 0, nullptr));
    EXPECT_STREQ(keeper.GetName(), "Merged");
}

// An object that hears its own value changes, and after whose deletion a
// plain plug takes its cell with its serial at once (as a cell whose serials
// wrapped round would be taken).
class TakenOverObject : public TestObject {
public:
    using TestObject::TestObject;
    bool ForwardValueEvent(const YPlugChain* chain, int event, YPlug* plug, const void* value1, const void* value2,
                           intptr_t value3) override
    {
        const bool answer = TestObject::ForwardValueEvent(chain, event, plug, value1, value2, value3);
        if (onValue)
            onValue();
        return answer;
    }
    static void* operator new(size_t size) { return ::operator new(size); }
    static void operator delete(void* block)
    {
        ::operator delete(block);
        if (afterDelete)
            afterDelete();
    }
    std::function<void()> onValue;
    static inline std::function<void()> afterDelete;
};

// The merged object released while its values are copied, another kind of
// plug then in its cell under the serial the merge kept: nothing is handed
// over to it, and it is not released again.
TEST(YObjectConnections, MergeIntoAnObjectWhoseCellAnotherPlugTookStops)
{
    TestObject keeper("Keeper"), source("Source"), destination("Destination");
    ASSERT_TRUE(ConnectPlugs(&source, &keeper));
    ASSERT_TRUE(ConnectPlugs(&keeper, &destination));
    (new YTypedProperty<double>(&keeper, "Size", nullptr, false, nullptr, 0))->SetDouble(2.5);
    auto* merged = new TakenOverObject("Merged");
    (void)new YTypedProperty<double>(merged, "Size", nullptr, false, nullptr, 0);
    bool gone = false;
    merged->deleted = &gone;
    merged->onValue = [merged] {
        merged->onValue = nullptr;
        merged->Release(); // held by the copy: deleted at its end
    };
    const YHandleCell* cell = merged->GetHandle();
    const uint32_t serial = merged->GetSerial();
    std::vector<std::unique_ptr<YPlug>> plugs;
    TakenOverObject::afterDelete = [&] { moxtest::TakeCellAgain(cell, serial, plugs); };
    EXPECT_TRUE(keeper.MergeInto(merged, 2 | 4 | 8 | 0x40, 0, nullptr));
    TakenOverObject::afterDelete = nullptr;
    EXPECT_TRUE(gone);
    ASSERT_FALSE(plugs.empty());
    EXPECT_EQ(plugs.back()->GetSrcCount() + plugs.back()->GetDstCount(), 0);
    EXPECT_EQ(keeper.GetSrcCount(), 1);
    EXPECT_EQ(keeper.GetDstCount(), 1);
    EXPECT_STREQ(keeper.GetName(), "Keeper");
}

TEST(YObjectConnections, PairsMergeListsOnce)
{
    TestObject a("A"), b("B"), x("X"), y("Y");
    YObjectList first, second;
    first.Add(YPlugRef(&a));
    first.Add(YPlugRef(&b));
    second.Add(YPlugRef(&x));
    second.Add(YPlugRef(&y));
    YMergeContext context;
    context.first = &first;
    context.second = &second;
    EXPECT_EQ(a.PairMergeLists(context), 2);
    EXPECT_EQ(context.pairs.Get(&x), &a);
    EXPECT_EQ(context.pairs.Get(&y), &b);
    first.Add(YPlugRef(&x));
    EXPECT_EQ(a.PairMergeLists(context), 2);
}

} // namespace

TEST(YObjectConnections, ObjectDeletedOutrightTakesItsOwnedPropertiesAlong)
{
    // The holder is deleted without Destroy while its run-time reference
    // property is linked to a property of another object: the reference
    // goes with it, so value events of the target reach nothing dead.
    TestObject target("Target");
    YProperty* weight = AddProperty(target, "Weight");
    auto* holder = new TestObject("Holder");
    YProperty* link = AddReference(*holder, "Link", weight);
    const YPlugRef linkRef(link);
    delete holder;
    EXPECT_FALSE(linkRef.IsValid());
    EXPECT_EQ(weight->GetDstCount(), 0);
    EXPECT_EQ(weight->GetReferencingCount(), 0);
    EXPECT_EQ(target.DestroyProperty(0), 0);

    // A property the object does not own outlives it without naming it.
    auto* other = new TestObject("Other");
    std::unique_ptr<YProperty> member(AddProperty(*other, "Member", false));
    delete other;
    EXPECT_EQ(member->GetOwner(), nullptr);
}

TEST(YObjectConnections, PropertiesLeavingTheirObjectGiveBackTheirIds)
{
    YObjectIdRegistry* registry = CreateObjectIdRegistry();
    YPlugPtr<TestObject> object(new TestObject("A"));
    YProperty* first = AddProperty(*object, "First");
    YProperty* plain = AddProperty(*object, "Plain");
    YProperty* third = AddProperty(*object, "Third");
    first->GetDefinition().ModifyFlag(YPropertyDef::kTakesPropertyId, true);
    third->GetDefinition().ModifyFlag(YPropertyDef::kTakesPropertyId, true);
    object->OnCreate(registry);
    EXPECT_EQ(first->GetDefinition().index, 0);
    EXPECT_EQ(plain->GetDefinition().index, -1);
    EXPECT_EQ(third->GetDefinition().index, 1);
    EXPECT_EQ(registry->GetProperty(1), third);

    // One property destroyed on its own, then the whole object.
    EXPECT_EQ(object->DestroyProperty(2), 0);
    EXPECT_EQ(registry->GetProperty(1), nullptr);
    object.reset();
    EXPECT_EQ(registry->GetProperty(0), nullptr);
    EXPECT_EQ(registry->GetPropertyIds().GetCount(), 0);
    EXPECT_EQ(registry->GetObjectIds().GetCount(), 0);

    // The same for an object deleted outright.
    auto* direct = new TestObject("D");
    YProperty* flagged = AddProperty(*direct, "Flagged");
    flagged->GetDefinition().ModifyFlag(YPropertyDef::kTakesPropertyId, true);
    direct->OnCreate(registry);
    EXPECT_EQ(registry->GetProperty(0), flagged);
    delete direct;
    EXPECT_EQ(registry->GetPropertyIds().GetCount(), 0);
    DestroyObjectIdRegistry(registry);
}

// A container that refuses member connections to one plug.
class Picky : public TestContainer {
public:
    using TestContainer::TestContainer;
    bool OnMemberConnectEvent(const YPlugChain* chain, int event, YPlug* plug, int index, YPlug* peer, int type,
                              YPlug* extra) override
    {
        TestContainer::OnMemberConnectEvent(chain, event, plug, index, peer, type, extra);
        return !(event == kEventSourceRequest && (peer == refused || refuseAll));
    }
    YPlug* refused = nullptr;
    bool refuseAll = false;
};

TEST(YObjectConnections, ReplacementRefusedMidWay)
{
    // The holder's container refuses the new target once the old link is
    // already broken: the old link comes back, no record stays behind and
    // the reference lives on, linked as before.
    Picky box("Box");
    TestObject holder("Holder"), target("Target");
    holder.SetContainer(YPlugRef(&box));
    YProperty* weight = AddProperty(target, "Weight");
    YProperty* height = AddProperty(target, "Height");
    YProperty* reference = AddReference(holder, "Link", weight);
    const YPlugRef referenceRef(reference);
    box.refused = height;
    EXPECT_FALSE(reference->ReplaceSrc(weight, height));
    ASSERT_TRUE(referenceRef.IsValid());
    EXPECT_EQ(reference->GetReferencedProperty(), weight);
    EXPECT_EQ(holder.GetReplacementCount(), 0);
    EXPECT_EQ(target.GetReplacementCount(), 0);
    EXPECT_FALSE(holder.IsReplacing(reference, weight));

    // A later break of the link still destroys the reference.
    box.refused = nullptr;
    ASSERT_TRUE(DisconnectPlugs(weight, reference));
    EXPECT_FALSE(referenceRef.IsValid());
    EXPECT_EQ(holder.GetPropertyCount(), 0);
}

TEST(YObjectConnections, ObjectsReleasedFromTheirOwnNotifications)
{
    // For each notification a destination object hears, it releases the
    // object raising it; the object goes once its operation ends, and
    // nothing keeps pointing at it.
    struct Case {
        int note;
        std::function<void(TestObject&, TestObject&)> run; // object, a spare source
    };
    const std::vector<Case> cases{
        {kNoteSelected, [](TestObject& o, TestObject&) { o.Select(); }},
        {kNoteSelectCalled, [](TestObject& o, TestObject&) { o.Select(); }},
        {kNoteBeforeRename, [](TestObject& o, TestObject&) { o.SetName("New"); }},
        {kNoteRenamed, [](TestObject& o, TestObject&) { o.SetFullName("ns:New"); }},
        {kNoteBeforeNamespaceChange, [](TestObject& o, TestObject&) { o.SetNamespace("ns"); }},
        {kNoteCurrentNamespaceChanged, [](TestObject& o, TestObject&) { o.SetCurrentNamespace("ns"); }},
        {kNoteBeginUpdate, [](TestObject& o, TestObject&) { o.BeginUpdate(); }},
        {kNoteFlagOn, [](TestObject& o, TestObject&) { o.SetFlag(true); }},
        // Made from inside the handler: the test is about what dies, not
        // about the connection's answer.
        {kNoteBeforeSourceConnect, [](TestObject& o, TestObject& s) { (void)ConnectPlugs(&s, &o); }},
        {kNoteSourceConnected, [](TestObject& o, TestObject& s) { (void)ConnectPlugs(&s, &o); }},
        {kNoteSourcesChanged, [](TestObject& o, TestObject& s) { (void)ConnectPlugs(&s, &o); }},
        {kNoteDestroyed, [](TestObject& o, TestObject&) { o.Release(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        Log log;
        TestContainer box("Box", &log);
        TestObject listener("L"), second("M"), source("S");
        auto* object = new TestObject("A", &log);
        bool deleted = false;
        object->deleted = &deleted;
        object->SetContainer(YPlugRef(&box));
        ASSERT_TRUE(ConnectPlugs(object, &listener));
        ASSERT_TRUE(ConnectPlugs(object, &second));
        YProperty* property = AddProperty(*object, "Weight");
        ASSERT_TRUE(ConnectPlugs(property, AddProperty(second, "In")));
        bool released = false, secondHeard = false;
        listener.onObjectEvent = [&](int id) {
            if (id == c.note && !released) {
                released = true;
                object->Release();
            }
        };
        second.onObjectEvent = [&](int id) { secondHeard = secondHeard || id == c.note; };
        c.run(*object, source);
        EXPECT_TRUE(deleted);
        EXPECT_EQ(listener.GetSrcCount(), 0);
        EXPECT_EQ(second.GetSrcCount(), 0);
        EXPECT_EQ(source.GetDstCount(), 0);
        EXPECT_EQ(second.GetProperty(0)->GetSrcCount(), 0);
        // The walk over the destinations went on to the second one.
        EXPECT_TRUE(secondHeard);
    }
}

TEST(YObjectConnections, ObjectReleasedWhileItsPropertyIsBusy)
{
    // The object is released from an event of its own property while the
    // connection code still holds that property: the property goes later,
    // and then reaches no dead object.
    TestObject other("Other");
    YProperty* input = AddProperty(other, "In");
    auto* object = new TestObject("A");
    bool deleted = false;
    object->deleted = &deleted;
    YProperty* weight = AddProperty(*object, "Weight");
    const YPlugRef weightRef(weight);
    ASSERT_TRUE(ConnectPlugs(weight, input));
    bool released = false;
    object->onConnectEvent = [&](int event, YPlug*, YPlug*) {
        if (event == kEventBeforeDisconnectDestination && !released) {
            released = true;
            object->Release();
        }
    };
    EXPECT_TRUE(DisconnectPlugs(weight, input));
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(weightRef.IsValid());
    EXPECT_EQ(input->GetSrcCount(), 0);
}

TEST(YObjectConnections, ChildrenOutsideThePropertyListAreNull)
{
    TestObject a("A");
    YProperty* weight = AddProperty(a, "Weight");
    EXPECT_EQ(a.GetChildCount(), 1);
    EXPECT_EQ(a.GetChild(0), weight);
    for (int index : {-1, 1, 1000})
        EXPECT_EQ(a.GetChild(index), nullptr) << index;
}

TEST(YObjectConnections, PropertyTakenByAnotherObjectLeavesTheList)
{
    TestObject a("A"), b("B");
    YProperty* weight = AddProperty(a, "Weight");
    YProperty* height = AddProperty(a, "Height");
    EXPECT_TRUE(b.AddChild(weight));
    EXPECT_EQ(weight->GetOwner(), &b);
    ASSERT_EQ(a.GetPropertyCount(), 1);
    EXPECT_EQ(a.GetProperty(0), height);
    // Released by its new owner's side, it leaves nothing behind in A.
    weight->Release();
    EXPECT_FALSE(a.HasConnections(3));
    EXPECT_EQ(a.GetPropertyCount(), 1);
}

// An object with a property of its own as a member.
class WithMember : public TestObject {
public:
    WithMember() : TestObject("Set")
    {
        member.Bind("Member", this);
        AddProperty(&member);
    }
    YProperty member;
};

// A container that looks at its member's connections whenever it hears
// about them.
class Inspecting : public TestContainer {
public:
    using TestContainer::TestContainer;
    bool OnMemberConnectEvent(const YPlugChain* chain, int event, YPlug* plug, int index, YPlug* peer, int type,
                              YPlug* extra) override
    {
        if (YObject* member = YObject::FromPlug(plug))
            looked += member->HasConnections(3) ? 1 : 0;
        return TestContainer::OnMemberConnectEvent(chain, event, plug, index, peer, type, extra);
    }
    int looked = 0;
};

TEST(YObjectConnections, ObjectDeletedOutrightAfterItsMemberProperties)
{
    // Deleted outright, the object's own member properties go before its
    // base part disconnects it from its container, which then looks at
    // what remains.
    Inspecting box("Box");
    auto* set = new WithMember;
    ASSERT_TRUE(ConnectPlugs(set, &box));
    set->SetContainer(YPlugRef(&box));
    box.looked = 0;
    delete set;
    EXPECT_GT(box.looked, 0);
    EXPECT_EQ(box.GetSrcCount(), 0);
}
