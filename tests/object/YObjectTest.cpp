/*
 * Checks the base object by itself and through its links to containers, destinations and namespace
 * owners. Many cases write what the container and the listeners hear into one log and compare it
 * with literal lines, which fixes the order of notifications as well as their content; the log is
 * cleared after the setup so that its lines do not count. Other cases cover name splitting,
 * selection stamps, and value blocks laid out field by field and chosen by context. The rest end
 * objects while listeners, connections or a registry still refer to them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "kernel/YObjectIdRegistry.h"
#include "object/YClassId.h"
#include "object/YObject.h"
#include "object/YPlugFilter.h"
#include "object/ObjectTestSupport.h"

using moxtest::Filter;
using moxtest::Log;
using moxtest::TestContainer;
using moxtest::TestObject;

namespace {

// A member of a test container, without any connection between them.
struct Member {
    // The log is declared first because both objects write to it through a pointer: it is built
    // before them and destroyed after them.
    Log log;
    TestContainer box{"Box", &log};
    TestObject object{"A", &log};
    Member()
    {
        object.SetContainer(YPlugRef(&box));
        log.clear();
    }
    // Filter goes by the start of a line. Box note lines read name:number:text, box event lines
    // number:name, and Seen takes both in the order they came.
    Log Notes() const { return Filter(log, "box note"); }
    Log Seen() const { return Filter(log, "box"); }
};

TEST(YObject, NewObjectHasNoNameAndTheStartFlags)
{
    YObject object;
    EXPECT_STREQ(object.GetName(), "");
    EXPECT_STREQ(object.GetFullName(), "");
    EXPECT_STREQ(object.GetNamespace(), "");
    EXPECT_EQ(object.GetObjectFlags(), 0x13DFu);
    EXPECT_EQ(object.GetId(), -2);
    EXPECT_EQ(object.GetClassId(), 1);
    EXPECT_STREQ(object.GetClassName(), "YObject");
    EXPECT_TRUE(object.IsA(kObjectClassId));
    EXPECT_TRUE(object.IsA(kPlugClassId));
    EXPECT_EQ(object.GetFamilyId(), 1);
    EXPECT_EQ(YObject::FromPlug(&object), &object);
    YPlug plug;
    EXPECT_EQ(YObject::FromPlug(&plug), nullptr);
    EXPECT_EQ(object.GetSelectionStamp(), 0);
    EXPECT_FALSE(object.IsTyped() && object.GetTypeValue() != 0);
}

TEST(YObject, SplitsFullNames)
{
    struct Case {
        const char* text;
        const char* outer;
        const char* prefix;
        const char* nameSpace;
        const char* name;
    };
    // Three colons end the outer part, two the prefix, and the last single one the namespace:
    // a:b:c gives the namespace a:b and the name c. In a:::::b the last run of three starts at
    // index 3, which leaves a:: as the outer part.
    const Case cases[] = {
        {"a:::b::c:d", "a", "b", "c", "d"},
        {"x", "", "", "", "x"},
        {"ns:Cube", "", "", "ns", "Cube"},
        {"a:b:c", "", "", "a:b", "c"},
        {"K::n:m", "", "K", "n", "m"},
        {"a:::::b", "a::", "", "", "b"}, // the last ":::" is found two characters on
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        const YFullNameParts parts = SplitFullName(c.text);
        EXPECT_STREQ(parts.outer, c.outer) << c.text;
        EXPECT_STREQ(parts.prefix, c.prefix) << c.text;
        EXPECT_STREQ(parts.nameSpace, c.nameSpace) << c.text;
        EXPECT_STREQ(parts.name, c.name) << c.text;
    }
}

TEST(YObject, ComposesJoinsAndStripsNamespaces)
{
    EXPECT_STREQ(ComposeFullName("", "ns", "Cube"), "ns:Cube");
    EXPECT_STREQ(ComposeFullName("", "", "Cube"), "Cube");
    EXPECT_STREQ(ComposeFullName("K", "ns", "Cube"), "K::ns:Cube");

    struct Join {
        const char* outer;
        const char* inner;
        const char* joined;
    };
    // Joining leaves one colon between two parts and none at either end: ns and :x give ns:x, an
    // empty outer part and :x give x, and ns: with nothing after it gives ns.
    const Join joins[] = {{"ns", ":x", "ns:x"}, {"", ":x", "x"},  {"ns", "", "ns"},
                          {"ns", "x", "ns:x"},  {"ns:", "", "ns"}, {"", "", ""}};
    for (const Join& j : joins)
        EXPECT_STREQ(JoinNamespace(j.outer, j.inner), j.joined) << j.outer << "|" << j.inner;

    struct Strip {
        const char* text;
        const char* name;
        const char* result;
    };
    // What ends the first text and also begins the second is cut from the second. For a:outer and
    // outer:inner:x that is outer, which leaves inner:x; for x:outer:inner and outer:inner it is
    // the whole second text. Without an overlap the second text comes back unchanged.
    const Strip strips[] = {{"outer", "outer:inner", "inner"},
                            {"a:outer", "outer:inner:x", "inner:x"},
                            {"a:b", "b:c", "c"},
                            {"x:outer:inner", "outer:inner", ""},
                            {"other", "outer:inner", "outer:inner"}};
    for (const Strip& s : strips)
        EXPECT_STREQ(StripMatchingPrefix(s.text, s.name), s.result) << s.text << "|" << s.name;
}

TEST(YObject, SetNameStoresBlanksAsOneAndIgnoresTheSameName)
{
    Member m;
    m.object.SetName("   ");
    EXPECT_STREQ(m.object.GetName(), "1");
    EXPECT_STREQ(m.object.GetInitialName(), "1");
    m.object.SetName("A");
    m.log.clear();
    m.object.SetName("A");
    EXPECT_TRUE(m.log.empty());
    m.object.SetName(" A");
    EXPECT_STREQ(m.object.GetName(), " A");
    // SetName turns the empty text into 1 like blanks, while SetCurrentName does accept an empty
    // name, as the full name case below shows.
    m.object.SetName("");
    EXPECT_STREQ(m.object.GetName(), "1");
}

TEST(YObject, NameChangesRaiseNotificationsAndEventsInOrder)
{
    Member m;
    m.object.SetName("B");
    // A note and an event come before the change and another pair after it. The leading name tells
    // them apart: in A:8:B the object is still called A and B is the new name, in B:12:B it has
    // changed.
    EXPECT_EQ(m.Seen(), (Log{"box note A:8:B", "box event 27:A", "box note B:12:B", "box event 28:B"}));
    m.log.clear();
    m.object.SetCurrentName("C");
    EXPECT_EQ(m.Seen(), (Log{"box note B:10:C", "box event 27:B", "box note C:14:C", "box event 28:C"}));
    EXPECT_STREQ(m.object.GetInitialName(), "B");
    m.log.clear();
    m.object.SetNamespace("ns");
    // The event after the change is 28 here, the one a rename ends with, whereas
    // SetCurrentNamespace below raises 29 both before and after.
    EXPECT_EQ(m.Seen(), (Log{"box note C:9:ns", "box event 29:C", "box note C:13:ns", "box event 28:C"}));
    m.log.clear();
    m.object.SetCurrentNamespace("ns 1");
    EXPECT_EQ(m.Seen(), (Log{"box note C:11:ns 1", "box event 29:C", "box note C:15:ns 1", "box event 29:C"}));
    EXPECT_STREQ(m.object.GetInitialNamespace(), "ns");
    EXPECT_STREQ(m.object.GetFullName(), "ns 1:C");
    // The current namespace always changes, even to the same text.
    m.log.clear();
    m.object.SetCurrentNamespace("ns 1");
    EXPECT_EQ(m.Notes().size(), 2u);
    // The current name changes only when it differs.
    m.log.clear();
    m.object.SetCurrentName("C");
    EXPECT_TRUE(m.log.empty());
}

TEST(YObject, FullNamesFollowSetFullNameAndAreCached)
{
    YObject object;
    object.SetFullName("a:::b::c:d");
    EXPECT_STREQ(object.GetNamespace(), "c");
    EXPECT_STREQ(object.GetName(), "d");
    EXPECT_TRUE(object.IsFullNameDirty());
    EXPECT_STREQ(object.GetFullName(), "c:d");
    EXPECT_FALSE(object.IsFullNameDirty());
    object.SetFullName("x");
    EXPECT_STREQ(object.GetNamespace(), "");
    EXPECT_STREQ(object.GetFullName(), "x");
    EXPECT_STREQ(object.GetNameString(), "x");
    EXPECT_STREQ(object.GetFullNameWith(false), "x");
    // Emptied strings are dropped again and read as the empty text.
    object.SetCurrentName("");
    EXPECT_STREQ(object.GetName(), "");
    EXPECT_STREQ(object.GetFullName(), "");
}

TEST(YObject, SelectingStampsAndReselectingDoesNot)
{
    Member m;
    EXPECT_TRUE(m.object.SetSelectionFlags(YObject::kSelected));
    // Stamps come from a counter the objects share, so the exact value depends on earlier
    // selections; the case keeps it and compares differences.
    const int stamp = m.object.GetSelectionStamp();
    EXPECT_GE(stamp, 2);
    EXPECT_EQ(m.Seen(), (Log{"box note A:6", "box event 24:A"}));
    m.log.clear();
    EXPECT_FALSE(m.object.SetSelectionFlags(YObject::kSelected));
    // An unchanged selection returns false and takes no new stamp, yet it is still announced, with
    // 25 and event 26 in place of 6 and 24.
    EXPECT_EQ(m.Seen(), (Log{"box note A:25", "box event 26:A"}));
    EXPECT_EQ(m.object.GetSelectionStamp(), stamp);
    m.log.clear();
    // Keeping bit 1 while bit 2 changes: a new stamp, 25, 26, then 16.
    EXPECT_TRUE(m.object.SetSelectionFlags(YObject::kSelected | YObject::kSecondSelection));
    EXPECT_EQ(m.Seen(), (Log{"box note A:25", "box event 26:A", "box note A:16"}));
    EXPECT_EQ(m.object.GetSelectionStamp(), stamp + 1);
    m.log.clear();
    m.object.Unselect();
    // Unselect drops the first selection bit and leaves the second, which is why
    // SetSelectionFlags(0) below still has something to clear and raises 17.
    EXPECT_EQ(m.Seen(), (Log{"box note A:7", "box event 25:A"}));
    m.log.clear();
    m.object.SetSelectionFlags(0);
    EXPECT_EQ(m.Seen(), (Log{"box note A:17"}));
    m.log.clear();
    m.object.Select();
    EXPECT_EQ(m.Notes(), (Log{"box note A:6", "box note A:18"}));

    // Objects selected in turn get consecutive stamps.
    YObject a, b, c;
    a.Select();
    b.Select();
    c.Select();
    EXPECT_EQ(b.GetSelectionStamp(), a.GetSelectionStamp() + 1);
    EXPECT_EQ(c.GetSelectionStamp(), a.GetSelectionStamp() + 2);
}

TEST(YObject, FlagsUpdatesAndTypeText)
{
    Member m;
    m.object.SetFlag(true);
    m.object.SetFlag(true);
    m.object.SetFlag(false);
    m.object.BeginUpdate();
    m.object.EndUpdate();
    EXPECT_EQ(m.Notes(), (Log{"box note A:19", "box note A:20", "box note A:23", "box note A:24"}));

    YObject& object = m.object;
    // The start flags 0x13DF hold 0x1 but not 0x20, so testing 0x21 succeeds for one bit and fails
    // for both. Setting 0x20 then gives 0x13FF, and clearing 0x3 leaves 0x13FC; both calls return
    // the new flags.
    EXPECT_TRUE(object.HasObjectFlag(0x21));
    EXPECT_FALSE(object.HasAllObjectFlags(0x21));
    EXPECT_EQ(object.SetObjectFlag(0x20), 0x13FFu);
    EXPECT_EQ(object.ClearObjectFlag(0x3), 0x13FCu);
    object.SetStateFlag(0x40, true);
    EXPECT_TRUE(object.HasStateFlag(0x40));
    object.ClearStateFlags();
    EXPECT_FALSE(object.HasStateFlag(0x40));

    object.SetTypeInfo(7, "Mesh");
    EXPECT_EQ(object.GetTypeValue(), 7);
    EXPECT_STREQ(object.GetTypeName(), "Mesh");
    EXPECT_TRUE(object.IsTyped());
    object.SetTypeInfo(0, "");
    EXPECT_STREQ(object.GetTypeName(), "");
}

TEST(YObject, NotificationsReachContainerThenDestinationObjects)
{
    Log log;
    TestContainer box("Box", &log);
    TestObject a("A", &log), listener1("L1", &log), listener2("L2", &log);
    a.SetContainer(YPlugRef(&box));
    ASSERT_TRUE(ConnectPlugs(&a, &listener1));
    ASSERT_TRUE(ConnectPlugs(&a, &listener2));
    log.clear();
    a.RaiseObjectEvent(19, YPlugRef(&listener1), "t", 5);
    EXPECT_EQ(Filter(log, "box note").size() + Filter(log, "L").size(), 3u);
    EXPECT_EQ(log, (Log{"box note A:19:L1:t:5", "L1 hears A:19:t", "L2 hears A:19:t"}));

    // A listener that disconnects the next one during the walk: it is not
    // told, and nothing dangles.
    listener1.onObjectEvent = [&](int) { (void)DisconnectPlugs(&a, &listener2); };
    log.clear();
    a.RaiseObjectEvent(20, YPlugRef(), nullptr, -1);
    EXPECT_EQ(Filter(log, "L1 hears"), (Log{"L1 hears A:20"}));
    EXPECT_TRUE(Filter(log, "L2 hears").empty());
}

// Destinations of an object, objects and plain plugs mixed; the first
// listener runs a change once, from its handler.
struct Listeners {
    Log log;
    TestObject a{"A", &log}, l1{"L1", &log}, l2{"L2", &log}, l3{"L3", &log}, n{"N", &log};
    YPlug plain1, plain2;
    Listeners()
    {
        // This order gives l1, l2 and l3 the destination indexes 1, 3 and 4, and the positions 0,
        // 1 and 2 among the objects. n stays unconnected until a case lets it join.
        for (YPlug* destination : std::initializer_list<YPlug*>{&plain1, &l1, &plain2, &l2, &l3})
            EXPECT_TRUE(ConnectPlugs(&a, destination));
    }
    // Raises event 19 and returns what the listeners heard. With withView the typed child for the
    // object class exists beforehand, so the same change can be compared on both routes.
    Log Heard(bool withView, const std::function<void(Listeners&)>& change)
    {
        if (withView) {
            EXPECT_NE(a.GetOrCreateChild(YClassId::GetFilter(kObjectClassId)), nullptr);
        }
        bool done = false;
        l1.onObjectEvent = [&](int) {
            if (!done) {
                // Set before change runs: a change that raises another event, or moves l1 so that
                // the walk meets it again, calls this handler a second time.
                done = true;
                change(*this);
            }
        };
        log.clear();
        a.RaiseObjectEvent(19, YPlugRef(), nullptr, -1);
        // The handler refers to locals of this call, so it must be gone before they are.
        l1.onObjectEvent = nullptr;
        Log heard;
        for (const std::string& line : log)
            if (line.find(" hears ") != std::string::npos)
                heard.push_back(line);
        return heard;
    }
};

TEST(YObject, NotificationsReachDestinationObjectsAsAViewOfTheirClassListsThem)
{
    // Told by the destination list itself, the listeners hear what a view
    // of the object class would list at each step of its walk, whatever a
    // handler changes; and no view is made.
    struct Case {
        const char* what;
        std::function<void(Listeners&)> change;
        Log heard;
    };
    // To the listeners the walk goes by position among the objects, one step after each handler.
    // When l1 leaves, l2 slides to position 0 and position 1 is l3, so l2 is missed. When n joins
    // in front, l1 slides to position 1 and hears 19 again, while n at position 0 is passed over.
    // One that joins at the end is still reached.
    const std::vector<Case> cases{
        {"nothing", [](Listeners&) {}, {"L1 hears A:19", "L2 hears A:19", "L3 hears A:19"}},
        {"the listener leaves", [](Listeners& s) { EXPECT_TRUE(DisconnectPlugs(&s.a, &s.l1)); },
         {"L1 hears A:19", "L3 hears A:19"}},
        {"the next one leaves", [](Listeners& s) { EXPECT_TRUE(DisconnectPlugs(&s.a, &s.l2)); },
         {"L1 hears A:19", "L3 hears A:19"}},
        {"a plug before it leaves", [](Listeners& s) { EXPECT_TRUE(DisconnectPlugs(&s.a, &s.plain1)); },
         {"L1 hears A:19", "L2 hears A:19", "L3 hears A:19"}},
        {"one joins at the end", [](Listeners& s) { EXPECT_TRUE(ConnectPlugs(&s.a, &s.n)); },
         {"L1 hears A:19", "L2 hears A:19", "L3 hears A:19", "N hears A:19"}},
        {"one joins in front", [](Listeners& s) { EXPECT_TRUE(ConnectPlugsAt(&s.a, 0, &s.n, -1)); },
         {"L1 hears A:19", "L1 hears A:19", "L2 hears A:19", "L3 hears A:19"}},
        {"the listener moves to the end",
         [](Listeners& s) {
             // Leaving and joining again puts l1 at position 2, after l2 at 0 and l3 at 1; the
             // walk goes on at 1 and so ends with l1.
             EXPECT_TRUE(DisconnectPlugs(&s.a, &s.l1));
             EXPECT_TRUE(ConnectPlugs(&s.a, &s.l1));
         },
         {"L1 hears A:19", "L3 hears A:19", "L1 hears A:19"}},
        {"a view is made",
         [](Listeners& s) { EXPECT_NE(s.a.GetOrCreateChild(YClassId::GetFilter(kObjectClassId)), nullptr); },
         {"L1 hears A:19", "L2 hears A:19", "L3 hears A:19"}},
        {"the object raises another event",
         [](Listeners& s) { EXPECT_TRUE(s.a.RaiseObjectEvent(20, YPlugRef(), nullptr, -1)); },
         {"L1 hears A:19", "L1 hears A:20", "L2 hears A:20", "L3 hears A:20", "L2 hears A:19", "L3 hears A:19"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Listeners told;
        EXPECT_EQ(told.Heard(false, c.change), c.heard);
        // Telling the listeners must not create a view as a side effect: the count is 0 except in
        // the case that makes one itself.
        EXPECT_EQ(told.a.GetTypedChildCount(), std::strcmp(c.what, "a view is made") == 0 ? 1 : 0);
        Listeners viewed;
        EXPECT_EQ(viewed.Heard(true, c.change), c.heard);
    }
}

TEST(YObject, AnObjectWithEveryTypedChildTakenTellsNoDestination)
{
    // As when no view of the object class could be made for it.
    Log log;
    TestObject a("A", &log), listener("L", &log);
    ASSERT_TRUE(ConnectPlugs(&a, &listener));
    std::vector<YPlugPtr<YClassIdFilter>> filters;
    for (int i = 0; i < YPlug::kMaxTypedChildren; ++i) {
        filters.emplace_back(new YClassIdFilter(100000 + i));
        ASSERT_NE(a.GetOrCreateChild(filters.back().get()), nullptr);
    }
    a.RaiseObjectEvent(19, YPlugRef(), nullptr, -1);
    EXPECT_TRUE(Filter(log, "L hears").empty());
    a.RemoveAllChildren();
    a.RaiseObjectEvent(20, YPlugRef(), nullptr, -1);
    EXPECT_EQ(Filter(log, "L hears"), (Log{"L hears A:20"}));
}

TEST(YObject, ContainerCurrentMemberAndAncestors)
{
    TestContainer outer("Outer"), inner("Inner");
    TestObject a("A");
    inner.SetContainer(YPlugRef(&outer));
    a.SetContainer(YPlugRef(&inner));
    EXPECT_FALSE(a.IsCurrentInContainer());
    a.MakeCurrentInContainer();
    EXPECT_TRUE(a.IsCurrentInContainer());
    EXPECT_TRUE(a.HasAncestor(YPlugRef(&inner)));
    EXPECT_TRUE(a.HasAncestor(YPlugRef(&outer)));
    EXPECT_FALSE(inner.HasAncestor(YPlugRef(&a)));
    EXPECT_TRUE(a.HasAncestor(YPlugRef()));
    EXPECT_STREQ(a.GetContainerFullName(), "Inner");
    // A container cycle ends.
    outer.SetContainer(YPlugRef(&inner));
    TestObject stranger("S");
    // From a the search goes to Inner, Outer and Inner again; the stranger is not met on the way,
    // so the search must stop by itself and answer false.
    EXPECT_FALSE(a.HasAncestor(YPlugRef(&stranger)));
}

TEST(YObject, ConstructorWithContainerMakesAMember)
{
    TestObject box("Box");
    YObject object("ns:Cube", YPlugRef(&box));
    EXPECT_STREQ(object.GetFullName(), "ns:Cube");
    ASSERT_EQ(box.GetSrcCount(), 1);
    EXPECT_EQ(box.GetSrc(0), &object);
    YObject alone("Solo", YPlugRef());
    EXPECT_EQ(alone.GetDstCount(), 0);
}

TEST(YObject, CallbackListIsMadeAndDroppedWithItsListeners)
{
    moxtest::Log unused;
    struct Target : YCallbackTarget {
        void On(YCallbackSender, YEventRecord*) {}
    } target;
    YObject object;
    EXPECT_EQ(object.GetListeners(), nullptr);
    EXPECT_TRUE(object.AddListener(&target, AsCallback(&Target::On)));
    ASSERT_NE(object.GetListeners(), nullptr);
    EXPECT_EQ(object.GetListeners()->GetCount(), 1);
    EXPECT_TRUE(object.RemoveListener(&target, AsCallback(&Target::On)));
    EXPECT_EQ(object.GetListeners(), nullptr);
}

TEST(YObject, ValueBlockLayoutKeepsItsOffsets)
{
    TestObject object;
    YBlockField first{}, second{}, third{};
    int end = -1;
    ASSERT_TRUE(object.AddBlockField(first, 8, &end));
    EXPECT_EQ(first.offset, 0);
    EXPECT_EQ(end, 8);
    // The block size is the end of the last field plus 12: 8 + 12 = 20, then 24 + 12 = 36 and 40 +
    // 12 = 52. The data size is another 8 above it here.
    EXPECT_EQ(object.GetBlockSize(), 20);
    EXPECT_EQ(object.GetBlockDataSize(), 28);
    ASSERT_TRUE(object.AddBlockField(second, 4, &end));
    // A new field starts at the former block size, not at the former end, so 20 and not 8.
    EXPECT_EQ(second.offset, 20);
    EXPECT_EQ(end, 24);
    EXPECT_EQ(object.GetBlockSize(), 36);
    ASSERT_TRUE(object.AddBlockField(third, 3, &end));
    EXPECT_EQ(third.offset, 36);
    // 36 + 3 is 39, rounded up to 40.
    EXPECT_EQ(end, 40);
    EXPECT_EQ(object.GetBlockSize(), 52);
    YBlockField half{};
    ASSERT_TRUE(object.AddBlockField(half, 2, &end));
    EXPECT_EQ(half.offset, 52);
}

TEST(YObject, ValueBlocksAreMadeOnDemandAndKeepTheirDataWhenResized)
{
    TestObject object;
    YBlockField field{};
    int end = 0;
    ASSERT_TRUE(object.AddBlockField(field, 8, &end));
    YObjectBlock* block = object.GetBlock(2);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(object.GetBlockCount(), 3);
    EXPECT_EQ(object.initCalls, 3);
    EXPECT_EQ(block->contextTag, -1);
    for (int i = 0; i < object.GetBlockDataSize(); ++i)
        ASSERT_EQ(block->data[i], 0);
    EXPECT_EQ(object.GetBlock(-1), nullptr);
    EXPECT_EQ(object.GetBlock(YObject::kMaxBlocks), nullptr);

    std::memcpy(block->data, "12345678", 8);
    block->contextTag = 9;
    YBlockField more{};
    ASSERT_TRUE(object.AddBlockField(more, 16, &end));
    // Adding a field lays the blocks out anew, so a pointer from before must not be used again;
    // the block is fetched afresh. Its data comes along, but its tag goes back to -1.
    block = object.GetBlock(2);
    EXPECT_EQ(std::memcmp(block->data, "12345678", 8), 0);
    EXPECT_EQ(block->contextTag, -1);
    // 28 was the data size with the single 8-byte field; the bytes from there on are new and must
    // be zero.
    for (int i = 28; i < object.GetBlockDataSize(); ++i)
        ASSERT_EQ(block->data[i], 0) << i;
}

TEST(YObject, BlocksForAContextStartFromTheirFallback)
{
    TestObject object;
    YBlockField field{};
    int end = 0;
    ASSERT_TRUE(object.AddBlockField(field, 4, &end));
    // Context selector 0: block 0.
    EXPECT_EQ(object.GetBlockFor(nullptr, 0), object.GetBlock(0));

    YObjectBlock* fallback = object.GetBlock(1);
    std::memcpy(fallback->data, "abcd", 4);
    // Tag 5, block 3, fallback 1: block 3 is filled from block 1 and marked with 5. A later call
    // that finds the tag already there copies nothing, so wxyz stays.
    const YBlockContext context{5, 3, 1};
    YObjectBlock* block = object.GetBlockFor(&context, 1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block, object.GetBlock(3));
    EXPECT_EQ(block->contextTag, 5);
    EXPECT_EQ(std::memcmp(block->data, "abcd", 4), 0);
    // The same context again: the block as it is.
    std::memcpy(block->data, "wxyz", 4);
    EXPECT_EQ(object.GetBlockFor(&context, 1), block);
    EXPECT_EQ(std::memcmp(block->data, "wxyz", 4), 0);

    // The default record: tag -1, block 0, fallback 1.
    EXPECT_FALSE(YObject::HasDefaultContext());
    const YDefaultContextRecord& defaults = YObject::GetDefaultContext();
    EXPECT_EQ(defaults.blocks.tag, -1);
    EXPECT_EQ(defaults.blocks.blockIndex, 0);
    EXPECT_EQ(defaults.blocks.fallbackIndex, 1);
    EXPECT_EQ(defaults.level, 255);
    EXPECT_EQ(object.GetBlockFor(nullptr, 1), object.GetBlock(0));
    YDefaultContextRecord changed = defaults;
    changed.blocks = YBlockContext{7, 4, 1};
    // The default record belongs to the class, not to one object, so the check above that none is
    // set relies on nothing having set it earlier.
    YObject::SetDefaultContext(changed);
    EXPECT_TRUE(YObject::HasDefaultContext());
    EXPECT_EQ(object.GetBlockFor(nullptr, 1), object.GetBlock(4));
    EXPECT_EQ(object.GetBlock(4)->contextTag, 7);
}

TEST(YObject, DestroyRaisesTheDestroyNotificationAndGivesBackTheId)
{
    YObjectIdRegistry* registry = CreateObjectIdRegistry();
    Log log;
    TestContainer box("Box", &log);
    auto* object = new TestObject("A", &log);
    object->OnCreate(registry);
    EXPECT_EQ(object->GetId(), 0);
    EXPECT_EQ(object->GetIdRegistry(), registry);
    EXPECT_EQ(registry->GetObject(0), object);
    object->SetContainer(YPlugRef(&box));
    object->Select();
    TestObject listener("L", &log);
    ASSERT_TRUE(ConnectPlugs(object, &listener));
    log.clear();
    bool deleted = false;
    object->deleted = &deleted;
    object->Release();
    EXPECT_TRUE(deleted);
    // A selected object is unselected first: note 7 goes to the container and then to the
    // destination, followed by event 25. Event 23 and note 1 then announce the end itself.
    const Log expectedStart{"box note A:7", "L hears A:7", "box event 25:A", "box event 23:A", "box note A:1",
                            "L hears A:1"};
    ASSERT_GE(log.size(), expectedStart.size());
    EXPECT_EQ(Log(log.begin(), log.begin() + 6), expectedStart);
    EXPECT_EQ(registry->GetObject(0), nullptr);
    EXPECT_EQ(listener.GetSrcCount(), 0);

    // An object deleted without Destroy gives its id back too.
    auto* direct = new YObject;
    direct->OnCreate(registry);
    // Id 0 is handed out again because the first object gave it back. This time the destructor has
    // to return it, since delete bypasses Release.
    EXPECT_EQ(direct->GetId(), 0);
    delete direct;
    EXPECT_EQ(registry->GetObjectIds().GetCount(), 0);
    DestroyObjectIdRegistry(registry);
}

TEST(YObject, ReleasedByItsOwnListenersLeavesNothingDangling)
{
    // Listeners that release the object while it tells them, more than once;
    // the object goes when its outermost operation ends.
    Log log;
    TestContainer box("Box", &log);
    auto* object = new TestObject("A", &log);
    bool deleted = false;
    object->deleted = &deleted;
    object->SetContainer(YPlugRef(&box));
    TestObject listener("L", &log);
    TestObject source("S", &log);
    ASSERT_TRUE(ConnectPlugs(object, &listener));
    ASSERT_TRUE(ConnectPlugs(&source, object));
    listener.onObjectEvent = [&](int id) {
        // The releases come while SetName is still at work on the object, so they must not delete
        // it at once; the notifications after the change are yet to come.
        if (id == kNoteBeforeRename) {
            object->Release();
            object->Release();
        }
    };
    object->SetName("B");
    EXPECT_TRUE(deleted);
    EXPECT_EQ(listener.GetSrcCount(), 0);
    EXPECT_EQ(source.GetDstCount(), 0);
    // The container still works and holds no trace of the object.
    EXPECT_FALSE(box.current.IsValid());

    // Deleted outright while its callbacks and connections point at it.
    auto* second = new TestObject("C", &log);
    // The listener's handler still refers to the first object, now deleted, and acts on
    // kNoteBeforeRename alone, so second must not be renamed while it is connected here.
    ASSERT_TRUE(ConnectPlugs(second, &listener));
    ASSERT_TRUE(ConnectPlugs(&source, second));
    struct Target : YCallbackTarget {
        void On(YCallbackSender, YEventRecord*) {}
    } target;
    (void)second->AddListener(&target, AsCallback(&Target::On));
    second->SetContainer(YPlugRef(&box));
    delete second;
    EXPECT_EQ(listener.GetSrcCount(), 0);
    EXPECT_EQ(source.GetDstCount(), 0);
}

TEST(YObject, ComponentClassIdIsLookedUpOnce)
{
    EXPECT_EQ(GetComponentClassId(), 0);
    EXPECT_EQ(GetComponentClassId(), 0);
}

// A class whose objects are enclosed by the namespace of the object of the
// same class they are a source of.
class NestedObject : public YObject {
    Y_CLASS_DECLARE(NestedObject)
public:
    // With its own class id here, a NestedObject destination becomes the namespace owner of a
    // NestedObject source.
    int GetNamespaceOwnerClass() const override { return StaticClassId(); }
};
Y_CLASS_IMPLEMENT(NestedObject, YObject)

TEST(YObject, NamespaceOwnersEncloseTheNamespacesOfTheirSources)
{
    NestedObject owner, owned, deeper;
    owner.SetFullName("outer:Rig");
    owned.SetFullName("outer:inner:Arm");
    // The owner's namespace is outer, so outer:inner shrinks to inner in the source and the full
    // name is put together again from both; otherwise outer would appear twice.
    ASSERT_TRUE(ConnectPlugs(&owned, &owner));
    // Connected, the source keeps only the part below the owner's namespace.
    EXPECT_STREQ(owned.GetNamespace(), "inner");
    EXPECT_EQ(owned.GetNamespaceOwner(), &owner);
    EXPECT_STREQ(owned.GetComputedNamespace(), "outer:inner");
    EXPECT_STREQ(owned.GetFullName(), "outer:inner:Arm");
    EXPECT_STREQ(owned.GetFullNameWith(false), "inner:Arm");

    deeper.SetFullName("Hand");
    ASSERT_TRUE(ConnectPlugs(&deeper, &owned));
    EXPECT_STREQ(deeper.GetFullName(), "outer:inner:Hand");
    // Renaming the owner's namespace invalidates the owned full names.
    owner.SetNamespace("top");
    // The rename is two links away from deeper, so the invalidation has to pass through owned to
    // reach it.
    EXPECT_TRUE(deeper.IsFullNameDirty());
    EXPECT_STREQ(deeper.GetFullName(), "top:inner:Hand");
    // A namespace given with the owner's prefix keeps only what follows.
    owned.SetNamespace("top:mid");
    EXPECT_STREQ(owned.GetNamespace(), "mid");
}

TEST(YObject, ACycleOfNamespaceOwnersEndsTheInvalidation)
{
    NestedObject first, second;
    ASSERT_TRUE(ConnectPlugs(&first, &second));
    ASSERT_TRUE(ConnectPlugs(&second, &first));
    (void)second.GetFullName();
    // Each object is the other's owner, so the invalidation would run round for ever without a
    // bound. second was read just before to clear its dirty mark, so the mark found afterwards
    // comes from this call.
    first.InvalidateFullName(true);
    EXPECT_TRUE(second.IsFullNameDirty());
    // The depth starts again with each change.
    (void)second.GetFullName();
    second.InvalidateFullName(true);
    EXPECT_TRUE(first.IsFullNameDirty());
}

} // namespace

namespace {

// An object that lays out one more field the first time a block is filled
// from another one: every block moves.
class GrowingObject : public TestObject {
public:
    bool InitBlock(YObjectBlock* block, const YObjectBlock* from) override
    {
        // The base call comes first, while both pointers are still good: AddBlockField below moves
        // the blocks, after which block and from must not be used.
        TestObject::InitBlock(block, from);
        if (from && !grown) {
            // Set before the field is added, so that an InitBlock call made by the resize does not
            // add another.
            grown = true;
            YBlockField field{};
            int end = 0;
            EXPECT_TRUE(AddBlockField(field, 64, &end));
        }
        return true;
    }
    bool grown = false;
};

TEST(YObject, BlockHooksMayChangeTheLayoutWhileABlockIsFilled)
{
    GrowingObject object;
    YBlockField field{};
    int end = 0;
    ASSERT_TRUE(object.AddBlockField(field, 4, &end));
    std::memcpy(object.GetBlock(1)->data, "abcd", 4);
    const YBlockContext context{5, 3, 1};
    // Block 3 is filled from block 1, and the hook moves both in the middle of it. GetBlockFor has
    // to find the block again before it sets the tag and returns, or the result would point at the
    // old place.
    YObjectBlock* block = object.GetBlockFor(&context, 1);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(object.grown);
    EXPECT_EQ(block, object.GetBlock(3));
    EXPECT_EQ(block->contextTag, 5);
    EXPECT_EQ(std::memcmp(block->data, "abcd", 4), 0);
}

} // namespace
