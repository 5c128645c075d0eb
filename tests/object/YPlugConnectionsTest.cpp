/*
 * Checks the connection lists that YPlug keeps for its sources and destinations: connecting,
 * disconnecting, replacing, moving and swapping, with refusals, typed children and handlers that
 * change plugs midway. The fixture tests compare both the lists and an exact event log, so the
 * order of events is part of what is tested. A seeded random walk then compares long lists with
 * plain vectors after each step. The last group covers plugs that lend storage for their first
 * three connections, and what happens once a fourth one arrives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "object/PlugTestSupport.h"
#include "object/YClassId.h"
#include "object/YPlug.h"
#include "object/YPlugFilter.h"
#include "object/YPlugHold.h"

using moxtest::DestinationNames;
using moxtest::EventLog;
using moxtest::EventPlug;
using moxtest::SourceNames;
using Names = std::vector<std::string>;

namespace {

// Two plug classes, so that class filters have something to tell apart.
class RedPlug : public EventPlug {
    Y_CLASS_DECLARE(RedPlug)
public:
    using EventPlug::EventPlug;
};
Y_CLASS_IMPLEMENT(RedPlug, YPlug)

class BluePlug : public EventPlug {
    Y_CLASS_DECLARE(BluePlug)
public:
    using EventPlug::EventPlug;
};
Y_CLASS_IMPLEMENT(BluePlug, YPlug)

YPlugFilter* RedFilter() { return YClassId::GetFilter(RedPlug::StaticClassId()); }
YPlugFilter* BlueFilter() { return YClassId::GetFilter(BluePlug::StaticClassId()); }

// A typed child of the owner for a filter, renamed for the log.
EventPlug* ChildOf(YPlug& owner, YPlugFilter* filter, const std::string& name)
{
    // The cast is unchecked, so the owner has to be a plug whose children are created as
    // EventPlug; the owners passed in here are EventPlug or derived from it.
    auto* child = static_cast<EventPlug*>(owner.GetOrCreateChild(filter));
    child->SetName(name);
    return child;
}

class ConnectionsTest : public ::testing::Test {
protected:
    // Declared before the plugs, which are given its address, so that it is destroyed after them.
    // An entry reads listener, event number, plug, index, peer: "D:4:D:1:X" means D heard event 4
    // about itself, with X at index 1 of its list. An index of -1 means no place is reported.
    // Connect events 2 to 5 add a nonzero type, as in t8, and replacement events 10 to 13 add the
    // new plug.
    EventLog log;
    EventPlug s{"S", &log};
    EventPlug d{"D", &log};
};

// Each stage reaches the destination first, then the source. Events 0 and 1 ask, 2 and 3 come
// before the entries exist and so carry index -1, and 4 and 5 come after and carry the new place,
// here 0 on both sides. The type 8 is missing from the requests and shows from event 2 on.
TEST_F(ConnectionsTest, ConnectRaisesRequestsThenBeforeThenAfterOnBothEnds)
{
    EXPECT_TRUE(ConnectPlugs(&s, &d, 8));
    const EventLog expected = {"D:0:D:-1:S",    "S:1:S:-1:D",    "D:2:D:-1:S:t8",
                               "S:3:S:-1:D:t8", "D:4:D:0:S:t8",  "S:5:S:0:D:t8"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(SourceNames(d), Names{"S"});
    EXPECT_EQ(DestinationNames(s), Names{"D"});
    EXPECT_EQ(d.GetSrcType(0), 8);
    EXPECT_EQ(s.GetDstType(0), 8);
    EXPECT_TRUE(d.IsConnectedSrc(&s));
    EXPECT_TRUE(s.IsConnectedDst(&d));
    EXPECT_FALSE(s.IsConnectedSrc(&d));
    EXPECT_EQ(d.GetEntryPeer(0), &s);
    EXPECT_EQ(s.GetEntryPeer(0), &d);
    // An index past the last entry reads as null; s has one entry, at index 0.
    EXPECT_EQ(s.GetEntryPeer(1), nullptr);
}

TEST_F(ConnectionsTest, SelfAndNullConnectionsFailWithoutEvents)
{
    EXPECT_FALSE(ConnectPlugs(&s, &s));
    EXPECT_FALSE(ConnectPlugs(nullptr, &d));
    EXPECT_FALSE(ConnectPlugs(&s, nullptr));
    EXPECT_FALSE(ConnectPlugsAt(&s, 0, nullptr, 0));
    EXPECT_TRUE(log.empty());
}

// The destination is asked first, so its refusal leaves a single log line and the source is not
// asked at all. When the source refuses instead, D has already agreed, which is why D:0 still
// heads the second log.
TEST_F(ConnectionsTest, RefusalAtEitherEndLeavesBothUnchanged)
{
    d.refuse = {kEventSourceRequest};
    EXPECT_FALSE(ConnectPlugs(&s, &d));
    EXPECT_EQ(log, (EventLog{"D:0:D:-1:S"}));
    d.refuse.clear();
    s.refuse = {kEventDestinationRequest};
    log.clear();
    EXPECT_FALSE(s.ConnectDst(&d));
    EXPECT_EQ(log, (EventLog{"D:0:D:-1:S", "S:1:S:-1:D"}));
    EXPECT_EQ(d.GetSrcCount(), 0);
    EXPECT_EQ(s.GetDstCount(), 0);
}

TEST_F(ConnectionsTest, FlagsAndFiltersDecideBeforeAnyEvent)
{
    RedPlug red("R", &log);
    d.RemoveFlags(YPlug::kAcceptsSources);
    EXPECT_FALSE(ConnectPlugs(&s, &d));
    d.AddFlags(YPlug::kAcceptsSources);
    s.RemoveFlags(YPlug::kAcceptsDestinations);
    log.clear();
    EXPECT_FALSE(ConnectPlugs(&s, &d));
    // The source's flag is looked at only after the destination has agreed, so D hears its request
    // even though the connection fails. The destination's own flag and filter come earlier, and a
    // peer they turn away raises no event.
    EXPECT_EQ(log, (EventLog{"D:0:D:-1:S"}));
    s.AddFlags(YPlug::kAcceptsDestinations);
    log.clear();
    // This filter takes RedPlug peers: s is a plain EventPlug and is turned away, while red gets
    // through.
    d.SetClassFilter(RedFilter(), 0);
    EXPECT_FALSE(ConnectPlugs(&s, &d));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(ConnectPlugs(&red, &d));
}

TEST_F(ConnectionsTest, OneWayDestinationIsNotListedOnTheSource)
{
    // The flag on d adds 2 to the type asked for, so 1 becomes 3 here, and a type of 0 becomes 2
    // in OneWayConnectionLeavesTheSourcesChildrenAlone. The source gets neither events nor an
    // entry, so d alone knows of the connection.
    d.AddFlags(YPlug::kOneWayDestination);
    EXPECT_TRUE(ConnectPlugs(&s, &d, 1));
    EXPECT_EQ(log, (EventLog{"D:0:D:-1:S", "D:2:D:-1:S:t3", "D:4:D:0:S:t3"}));
    EXPECT_EQ(SourceNames(d), Names{"S"});
    EXPECT_EQ(d.GetSrcType(0), 3);
    EXPECT_EQ(s.GetDstCount(), 0);
    // Breaking it: only the destination side hears.
    log.clear();
    EXPECT_TRUE(DisconnectPlugs(&s, &d));
    EXPECT_EQ(log, (EventLog{"D:6:D:0:S", "D:8:D:0:S"}));
    EXPECT_EQ(d.GetSrcCount(), 0);
}

TEST_F(ConnectionsTest, OneWayEntryOfADeadSourceReadsAsNull)
{
    auto* source = new YPlug;
    ASSERT_TRUE(ConnectPlugs(source, &d, YPlug::kOneWayConnection));
    delete source; // it never heard of the connection
    // The entry still counts although its source is gone, so an index below GetSrcCount can yield
    // null from GetSrc, and a walk over the list has to allow for that. Disconnecting by index
    // fails with no peer to part from, while DisconnectAllSrc succeeds without raising an event.
    ASSERT_EQ(d.GetSrcCount(), 1);
    EXPECT_EQ(d.GetSrc(0), nullptr);
    EXPECT_FALSE(d.DisconnectSrcAt(0));
    log.clear();
    EXPECT_TRUE(d.DisconnectAllSrc());
    EXPECT_TRUE(log.empty());
}

TEST_F(ConnectionsTest, NewEntriesGoBeforeTheNamedIndex)
{
    EventPlug a("A", &log), b("B", &log), c("C", &log), x("X", &log);
    ASSERT_TRUE(d.ConnectSrc(&a));
    ASSERT_TRUE(d.ConnectSrc(&b));
    ASSERT_TRUE(d.ConnectSrc(&c));
    log.clear();
    // Index 1 names B, so X goes in before it and gets place 1 in D. On X's own list D is the
    // first entry, hence the 0 in X:5.
    EXPECT_TRUE(d.ConnectSrcAt(1, &x));
    EXPECT_EQ(SourceNames(d), (Names{"A", "X", "B", "C"}));
    EXPECT_EQ(log.back(), "X:5:X:0:D");
    EXPECT_EQ(log[log.size() - 2], "D:4:D:1:X");
    // Past the end or -1: at the end.
    EXPECT_TRUE(d.ConnectSrcAt(9, &s));
    EXPECT_EQ(SourceNames(d).back(), "S");

    // D became a destination of s in the call above, so -1 gives D, A, and 0 then puts B in front
    // of both.
    EXPECT_TRUE(s.ConnectDstAt(-1, &a));
    EXPECT_TRUE(s.ConnectDstAt(0, &b));
    EXPECT_EQ(DestinationNames(s), (Names{"B", "D", "A"}));
    // The two indexes belong to different lists: -1 is the place among c's destinations, 0 the
    // place among the sources of s. That second list is still empty, so 0 is its end as well.
    EXPECT_TRUE(ConnectPlugsAt(&c, -1, &s, 0));
    EXPECT_EQ(SourceNames(s), (Names{"C"}));
}

TEST_F(ConnectionsTest, ConnectingToATypedChildConnectsItsOwnerAndMirrors)
{
    EventPlug owner("O", &log);
    RedPlug r1("R1", &log), r2("R2", &log), r3("R3", &log);
    BluePlug b1("B1", &log);
    ASSERT_TRUE(owner.ConnectSrc(&r1));
    ASSERT_TRUE(owner.ConnectSrc(&b1));
    ASSERT_TRUE(owner.ConnectSrc(&r2));
    // The children are made after the connections, yet start out with copies of the owner's
    // entries that pass their filters, in the owner's order.
    EventPlug* red = ChildOf(owner, RedFilter(), "OR");
    EventPlug* blue = ChildOf(owner, BlueFilter(), "OB");
    ASSERT_EQ(SourceNames(*red), (Names{"R1", "R2"}));

    log.clear();
    // Before the red child's R2: before R2 in the owner too.
    EXPECT_TRUE(ConnectPlugsAt(&r3, -1, red, 1));
    EXPECT_EQ(SourceNames(owner), (Names{"R1", "B1", "R3", "R2"}));
    EXPECT_EQ(SourceNames(*red), (Names{"R1", "R3", "R2"}));
    EXPECT_EQ(SourceNames(*blue), (Names{"B1"}));
    // The closing events give each list its own index: R3 stands at 2 in the owner, behind R1 and
    // B1, but at 1 in the red child, which has no B1.
    const EventLog expected = {
        "OR:0:OR:-1:R3",  // the child is asked first,
        "R3:1:R3:-1:OR",
        "O:0:O:-1:R3",    // then the owner it stands for
        "R3:1:R3:-1:O",
        "O:2:O:-1:R3",
        "R3:3:R3:-1:O",
        "OR:0:OR:-1:R3",  // the red child agrees to mirror; the blue one does not accept R3
        "OR:2:OR:-1:R3",
        "O:4:O:2:R3",
        "R3:5:R3:0:O",
        "OR:4:OR:1:R3",
    };
    EXPECT_EQ(log, expected);
}

TEST_F(ConnectionsTest, TypedChildRefusalOnlyStopsItsMirror)
{
    EventPlug owner("O", &log);
    RedPlug r1("R1", &log);
    EventPlug* red = ChildOf(owner, RedFilter(), "OR");
    // A refusing child gives up its own copy only, because the owner's connection is settled
    // before the child is asked to mirror it. When the connection is made through the child
    // itself, the child is asked first and its refusal ends the whole attempt.
    red->refuse = {kEventSourceRequest};
    EXPECT_TRUE(owner.ConnectSrc(&r1));
    EXPECT_EQ(SourceNames(owner), Names{"R1"});
    EXPECT_EQ(red->GetSrcCount(), 0);
    // Connecting to the refusing child directly is refused as a whole.
    RedPlug r2("R2", &log);
    EXPECT_FALSE(red->ConnectSrc(&r2));
    EXPECT_EQ(owner.GetSrcCount(), 1);
}

TEST_F(ConnectionsTest, DisconnectRaisesBeforeAndAfterDestinationFirst)
{
    EventPlug a("A", &log);
    ASSERT_TRUE(d.ConnectSrc(&a));
    ASSERT_TRUE(d.ConnectSrc(&s));
    log.clear();
    EXPECT_TRUE(DisconnectPlugs(&s, &d));
    // Both stages report the place the entry had: S stood at 1 in D, behind A, and D:8 still says
    // 1 although the entry has gone by then. An after-disconnect index must therefore not be used
    // to read the list.
    EXPECT_EQ(log, (EventLog{"D:6:D:1:S", "S:7:S:0:D", "D:8:D:1:S", "S:9:S:0:D"}));
    EXPECT_FALSE(DisconnectPlugs(&s, &d));
    EXPECT_FALSE(DisconnectPlugs(nullptr, &d));
    EXPECT_FALSE(d.DisconnectSrcAt(5));
    EXPECT_TRUE(d.DisconnectSrcAt(0));
    EXPECT_EQ(d.GetSrcCount(), 0);
}

TEST_F(ConnectionsTest, DisconnectingThroughATypedChildReachesTheMirrors)
{
    EventPlug owner("O", &log);
    RedPlug r1("R1", &log), r2("R2", &log);
    ASSERT_TRUE(owner.ConnectSrc(&r1));
    ASSERT_TRUE(owner.ConnectSrc(&r2));
    EventPlug* red = ChildOf(owner, RedFilter(), "OR");
    ChildOf(owner, BlueFilter(), "OB");
    log.clear();
    EXPECT_TRUE(red->DisconnectSrc(&r2));
    // The owner and the peer hear each stage before the mirroring child does. The child's before
    // event carries -1 rather than its index, and only its after event tells the place, here 1.
    // Blue was made too, but holds no copy of R2 and hears nothing.
    const EventLog expected = {"O:6:O:1:R2",   "R2:7:R2:0:O",  "OR:6:OR:-1:R2",
                               "O:8:O:1:R2",   "R2:9:R2:0:O",  "OR:8:OR:1:R2"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(SourceNames(*red), Names{"R1"});
}

// Disconnecting checks the ends' acceptance again, so a connection made while the flag was set
// cannot be broken once it is cleared. Both lists keep their entry and no event is raised. The
// calls that disconnect everything return false when a connection stays behind.
TEST_F(ConnectionsTest, DisconnectFailsWhenAnEndNoLongerAcceptsThePeer)
{
    ASSERT_TRUE(ConnectPlugs(&s, &d));
    d.RemoveFlags(YPlug::kAcceptsSources);
    log.clear();
    EXPECT_FALSE(DisconnectPlugs(&s, &d));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(d.GetSrcCount(), 1);
    // Disconnecting everything reports the connection it had to leave.
    EXPECT_FALSE(d.DisconnectAllSrc());
    EXPECT_FALSE(s.DisconnectAllDst());
    EXPECT_EQ(d.GetSrcCount(), 1);
    d.AddFlags(YPlug::kAcceptsSources);
}

TEST_F(ConnectionsTest, DisconnectAllSurvivesHandlersRemovingFurtherSources)
{
    EventPlug a("A", &log), b("B", &log), c("C", &log), e("E", &log);
    for (EventPlug* p : {&a, &b, &c, &e})
        ASSERT_TRUE(d.ConnectSrc(p));
    // E is the last of four sources. When the handler runs for it, A and B must still be
    // connected, or the two expectations inside would fail; a walk starting from the front would
    // have removed them already. After the handler only C is left, so the walk must not rely on a
    // count or index taken before the event.
    d.onConnectEvent = [&](int event, YPlug*, int, YPlug* peer) {
        if (event == kEventAfterDisconnectSource && peer == &e) {
            EXPECT_TRUE(d.DisconnectSrc(&b));
            EXPECT_TRUE(d.DisconnectSrc(&a));
        }
    };
    EXPECT_TRUE(d.DisconnectAllSrc());
    EXPECT_EQ(d.GetSrcCount(), 0);
    for (EventPlug* p : {&a, &b, &c, &e})
        EXPECT_EQ(p->GetDstCount(), 0);
}

TEST_F(ConnectionsTest, DisconnectAllOfAClass)
{
    RedPlug r1("R1", &log), r2("R2", &log);
    BluePlug b1("B1", &log);
    ASSERT_TRUE(d.ConnectSrc(&r1));
    ASSERT_TRUE(d.ConnectSrc(&b1));
    ASSERT_TRUE(d.ConnectSrc(&r2));
    // r1 and b1 are sources of d and destinations of s at once, so each class call has to touch
    // just the side it names: the red call on d leaves r1 listed under s.
    ASSERT_TRUE(s.ConnectDst(&r1));
    ASSERT_TRUE(s.ConnectDst(&b1));
    EXPECT_TRUE(d.DisconnectAllSrcOfClass(RedPlug::StaticClassId()));
    EXPECT_EQ(SourceNames(d), Names{"B1"});
    EXPECT_TRUE(s.DisconnectAllDstOfClass(BluePlug::StaticClassId()));
    EXPECT_EQ(DestinationNames(s), Names{"R1"});
    // A class id of 0 is refused rather than taken to mean any class, although B1 is still
    // connected.
    EXPECT_FALSE(d.DisconnectAllSrcOfClass(0));
}

// N takes over index 1 from D, but the type 4 of the old connection is not carried along: the new
// entry has type 0. The replacement events frame the ordinary disconnect and connect events, 12
// and 10 first, 13 and 11 last, each with the new plug as the final field.
TEST_F(ConnectionsTest, ReplaceDstKeepsThePlaceWithTypeZero)
{
    EventPlug a("A", &log), b("B", &log), n("N", &log);
    ASSERT_TRUE(s.ConnectDst(&a, 4));
    ASSERT_TRUE(s.ConnectDst(&d, 4));
    ASSERT_TRUE(s.ConnectDst(&b, 4));
    log.clear();
    EXPECT_TRUE(s.ReplaceDst(&d, &n));
    EXPECT_EQ(DestinationNames(s), (Names{"A", "N", "B"}));
    EXPECT_EQ(s.GetDstType(1), 0);
    EXPECT_EQ(d.GetSrcCount(), 0);
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "D:12:D:-1:S:N");
    EXPECT_EQ(log[1], "S:10:S:-1:D:N");
    EXPECT_EQ(log[log.size() - 2], "D:13:D:-1:S:N");
    EXPECT_EQ(log[log.size() - 1], "S:11:S:-1:D:N");
    // Replacing needs an old peer that is still connected, a new plug that is not null, and a new
    // plug other than s itself.
    EXPECT_FALSE(s.ReplaceDst(&d, &n)); // no longer a destination
    EXPECT_FALSE(s.ReplaceDst(&n, nullptr));
    EXPECT_FALSE(s.ReplaceDst(&n, &s));
}

TEST_F(ConnectionsTest, ReplaceSrcKeepsThePlace)
{
    EventPlug a("A", &log), b("B", &log), n("N", &log);
    ASSERT_TRUE(d.ConnectSrc(&a));
    ASSERT_TRUE(d.ConnectSrc(&s));
    ASSERT_TRUE(d.ConnectSrc(&b));
    log.clear();
    EXPECT_TRUE(d.ReplaceSrc(&s, &n));
    EXPECT_EQ(SourceNames(d), (Names{"A", "N", "B"}));
    EXPECT_EQ(log.front(), "D:12:D:-1:S:N");
    EXPECT_EQ(log[1], "S:10:S:-1:D:N");
    EXPECT_EQ(log.back(), "S:11:S:-1:D:N");
    // SetSrcAt replaces the entry at the index, and an index equal to the count appends: with
    // three entries, 3 puts A at the end. Unlike ConnectSrcAt, it does not take -1 for the end but
    // fails.
    EXPECT_TRUE(d.SetSrcAt(0, &s));
    EXPECT_EQ(SourceNames(d), (Names{"S", "N", "B"}));
    EXPECT_TRUE(d.SetSrcAt(3, &a));
    EXPECT_EQ(SourceNames(d), (Names{"S", "N", "B", "A"}));
    EXPECT_FALSE(d.SetSrcAt(-1, &a));
}

// A replacement that N refuses has to put everything back: D between A and B in the list of s, S
// before X in the list of D, and the type 8. Entries stand on both sides of the pair so that a
// reconnection at the end of either list would show. The closing event 11 is raised on failure
// too, so hearing it does not prove that the replacement happened.
TEST_F(ConnectionsTest, RefusedReplacementKeepsTheOldConnection)
{
    EventPlug a("A", &log), b("B", &log), n("N", &log);
    EventPlug other("X", &log);
    ASSERT_TRUE(d.ConnectSrc(&other));
    ASSERT_TRUE(s.ConnectDst(&a));
    ASSERT_TRUE(ConnectPlugsAt(&s, -1, &d, 0, 8)); // S before X in D
    ASSERT_TRUE(s.ConnectDst(&b));
    ASSERT_EQ(SourceNames(d), (Names{"S", "X"}));
    n.refuse = {kEventSourceRequest};
    EXPECT_FALSE(s.ReplaceDst(&d, &n));
    EXPECT_EQ(DestinationNames(s), (Names{"A", "D", "B"}));
    EXPECT_EQ(SourceNames(d), (Names{"S", "X"}));
    EXPECT_EQ(s.GetDstType(1), 8);
    EXPECT_EQ(n.GetSrcCount(), 0);
    EXPECT_EQ(log.back(), "S:11:S:-1:D:N");

    EXPECT_FALSE(s.SetDstAt(1, &n));
    EXPECT_EQ(DestinationNames(s), (Names{"A", "D", "B"}));
}

TEST_F(ConnectionsTest, MoveAndSwapSources)
{
    EventPlug a("A", &log), b("B", &log), c("C", &log);
    ASSERT_TRUE(d.ConnectSrc(&a));
    ASSERT_TRUE(d.ConnectSrc(&b));
    ASSERT_TRUE(d.ConnectSrc(&c, 2 << 4));
    ASSERT_EQ(SourceNames(d), (Names{"A", "B", "C"}));
    log.clear();
    // The second index is the place the entry ends up at, counted after it has been taken out: A,
    // B, C with 0 moved to 2 gives B, C, A. The events report the old place before and the new one
    // after.
    EXPECT_TRUE(d.MoveSrc(0, 2));
    EXPECT_EQ(SourceNames(d), (Names{"B", "C", "A"}));
    EXPECT_EQ(log, (EventLog{"D:14:D:0:A", "D:15:D:2:A"}));
    EXPECT_TRUE(d.MoveSrc(2, 0));
    EXPECT_EQ(SourceNames(d), (Names{"A", "B", "C"}));
    // 2 << 4 is 32: the type given to C travels with its entry through both moves.
    EXPECT_EQ(d.GetSrcType(2), 32);

    // A swap exchanges two entries and leaves those between alone: A, B, C becomes C, B, A, and
    // swapping 1 and 0 then gives B, C, A.
    EXPECT_TRUE(d.SwapSrc(0, 2));
    EXPECT_EQ(SourceNames(d), (Names{"C", "B", "A"}));
    EXPECT_TRUE(d.SwapSrc(1, 0));
    EXPECT_EQ(SourceNames(d), (Names{"B", "C", "A"}));
    log.clear();
    // Swapping an entry with itself changes nothing.
    EXPECT_TRUE(d.SwapSrc(1, 1));
    EXPECT_EQ(SourceNames(d), (Names{"B", "C", "A"}));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(d.SwapSrc(0, 3));

    // Moving an entry onto its own place returns false, whereas swapping one with itself returns
    // true. An index of -1 or one equal to the count, 3 here, is refused.
    EXPECT_FALSE(d.MoveSrc(1, 1));
    EXPECT_FALSE(d.MoveSrc(-1, 1));
    EXPECT_FALSE(d.MoveSrc(0, 3));
    EXPECT_FALSE(d.MoveSrcTo(0, 1));
    // Names peers instead of places: A goes to where B stands, so B, C, A becomes A, B, C. A plug
    // that is not in the list, such as s, makes the call fail.
    EXPECT_TRUE(d.MoveSrcPlug(&a, &b));
    EXPECT_EQ(SourceNames(d), (Names{"A", "B", "C"}));
    EXPECT_FALSE(d.MoveSrcPlug(&s, &b));
}

TEST_F(ConnectionsTest, MovingInATypedChildMovesTheOwnerAndEveryMirror)
{
    EventPlug owner("O", &log);
    RedPlug r1("R1", &log), r2("R2", &log);
    BluePlug b1("B1", &log);
    ASSERT_TRUE(owner.ConnectSrc(&r1));
    ASSERT_TRUE(owner.ConnectSrc(&b1));
    ASSERT_TRUE(owner.ConnectSrc(&r2));
    EventPlug* red = ChildOf(owner, RedFilter(), "OR");
    log.clear();
    // The child's indexes are carried over to the owner through the peers they name. In the child
    // R2 moves from 1 to 0, the place of R1; the owner has R2 at 2 and R1 at 0, so it moves 2 to 0
    // and B1 slips to the end. The child's events come before the owner's.
    EXPECT_TRUE(red->MoveSrc(1, 0));
    EXPECT_EQ(SourceNames(owner), (Names{"R2", "R1", "B1"}));
    EXPECT_EQ(SourceNames(*red), (Names{"R2", "R1"}));
    EXPECT_EQ(log, (EventLog{"OR:14:OR:1:R2", "OR:15:OR:0:R2", "O:14:O:2:R2", "O:15:O:0:R2"}));
    EXPECT_TRUE(red->SwapSrc(0, 1));
    EXPECT_EQ(SourceNames(owner), (Names{"R1", "R2", "B1"}));
    EXPECT_EQ(SourceNames(*red), (Names{"R1", "R2"}));
}

// Both plugs give up their reference while the connection is still being made, the destination
// during the request and the source during the before event. The call must keep both alive until
// it has finished with them and still return true; the flags show that they are gone by the time
// it returns.
TEST_F(ConnectionsTest, ReleasesFromHandlersWaitForTheEndOfTheConnection)
{
    bool sDeleted = false;
    bool dDeleted = false;
    auto* source = new EventPlug("S2", &log);
    auto* destination = new EventPlug("D2", &log);
    source->WatchDeletion(&sDeleted);
    destination->WatchDeletion(&dDeleted);
    // The destination releases itself when asked; the source when told.
    destination->onConnectEvent = [&](int event, YPlug*, int, YPlug*) {
        if (event == kEventSourceRequest)
            destination->Release();
    };
    source->onConnectEvent = [&](int event, YPlug*, int, YPlug*) {
        if (event == kEventBeforeConnectDestination)
            source->Release();
    };
    EXPECT_TRUE(ConnectPlugs(source, destination));
    EXPECT_TRUE(sDeleted);
    EXPECT_TRUE(dDeleted);
}

TEST_F(ConnectionsTest, HandlersConnectingMeanwhileKeepListsSound)
{
    EventPlug a("A", &log), b("B", &log), x("X", &log);
    ASSERT_TRUE(d.ConnectSrc(&a));
    ASSERT_TRUE(d.ConnectSrc(&b));
    // Before the new entry goes in before B, a handler drops both entries.
    bool done = false;
    // Index 1 named B when the call began, but both entries vanish before X is inserted. The place
    // has to be worked out after the event, since the old one now lies beyond an empty list; X
    // simply ends up alone.
    d.onConnectEvent = [&](int event, YPlug*, int, YPlug* peer) {
        if (event == kEventBeforeConnectSource && peer == &x && !done) {
            done = true;
            EXPECT_TRUE(d.DisconnectAllSrc());
        }
    };
    EXPECT_TRUE(d.ConnectSrcAt(1, &x));
    EXPECT_EQ(SourceNames(d), Names{"X"});
}

TEST_F(ConnectionsTest, TypedChildReleasedByAHandlerDuringAConnection)
{
    EventPlug owner("O", &log);
    EventPlug* red = ChildOf(owner, RedFilter(), "OR");
    bool deleted = false;
    red->WatchDeletion(&deleted);
    // The owner's before event comes ahead of the children's requests, so the child is gone before
    // it is asked to mirror. The connection must not go on to use a child list gathered earlier;
    // the owner's own entry is made all the same.
    owner.onConnectEvent = [&](int event, YPlug*, int, YPlug*) {
        if (event == kEventBeforeConnectSource)
            owner.RemoveAllChildren();
    };
    RedPlug r("R", &log);
    EXPECT_TRUE(owner.ConnectSrc(&r));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(owner.GetTypedChildCount(), 0);
    EXPECT_EQ(SourceNames(owner), Names{"R"});
}

TEST_F(ConnectionsTest, DestroyedPeerEntriesGoAway)
{
    auto* a = new EventPlug("A", &log);
    ASSERT_TRUE(d.ConnectSrc(a));
    ASSERT_TRUE(s.ConnectSrc(a));
    // An ordinary connection is known to both ends, so the end of A clears its entry from both
    // lists. Compare OneWayEntryOfADeadSourceReadsAsNull, where the source knows nothing and the
    // entry stays.
    a->Release();
    EXPECT_EQ(d.GetSrcCount(), 0);
    EXPECT_EQ(s.GetSrcCount(), 0);
}

TEST_F(ConnectionsTest, LongListsKeepTheirOrder)
{
    // Declared before the hub, so the hub is destroyed first and the sources after it.
    std::vector<std::unique_ptr<YPlug>> plugs;
    YPlug hub;
    for (int i = 0; i < 1000; ++i) {
        plugs.emplace_back(new YPlug);
        ASSERT_TRUE(hub.ConnectSrc(plugs.back().get(), i));
    }
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(hub.GetSrc(i), plugs[i].get());
        ASSERT_EQ(hub.GetSrcType(i), i);
    }
    // Erasing deletes the plug, whose entry then leaves the hub. Both lists close up by one, so
    // index 500 names in each the plug that was at 501.
    plugs.erase(plugs.begin() + 500);
    EXPECT_EQ(hub.GetSrcCount(), 999);
    EXPECT_EQ(hub.GetSrc(500), plugs[500].get());
}

} // namespace

namespace {

TEST_F(ConnectionsTest, TypedChildReleasedWhileAskedDoesNotMirror)
{
    EventPlug owner("O", &log);
    EventPlug* red = ChildOf(owner, RedFilter(), "OR");
    bool deleted = false;
    red->WatchDeletion(&deleted);
    // The child removes itself from within its own request, having refused nothing. Its handler is
    // running inside the object being released, so the object must outlast the call, and the
    // connection must notice afterwards that no mirror is wanted.
    red->onConnectEvent = [&](int event, YPlug*, int, YPlug*) {
        if (event == kEventSourceRequest)
            owner.RemoveAllChildren();
    };
    RedPlug r("R", &log);
    EXPECT_TRUE(owner.ConnectSrc(&r));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(SourceNames(owner), Names{"R"});
}

// The first field of a log entry is the listener and the third the plug concerned, so DR:12:D is
// the red child hearing about its owner. N is not a RedPlug, so the red child loses its copy of R
// and gets nothing in return, while the owner has N.
TEST_F(ConnectionsTest, ReplacementEventsReachTheTypedChildrenWithTheOwnerAsPlug)
{
    RedPlug r("R", &log);
    EventPlug n("N", &log);
    EventPlug* red = ChildOf(d, RedFilter(), "DR");
    ChildOf(d, BlueFilter(), "DB");
    ASSERT_TRUE(d.ConnectSrc(&r));
    ASSERT_EQ(red->GetSrcCount(), 1);
    log.clear();
    EXPECT_TRUE(d.ReplaceSrc(&r, &n));
    // Every typed child hears them, in list order, whatever its filter.
    ASSERT_GE(log.size(), 8u);
    EXPECT_EQ(log[0], "D:12:D:-1:R:N");
    EXPECT_EQ(log[1], "DR:12:D:-1:R:N");
    EXPECT_EQ(log[2], "DB:12:D:-1:R:N");
    EXPECT_EQ(log[3], "R:10:R:-1:D:N");
    EXPECT_EQ(log[log.size() - 4], "D:13:D:-1:R:N");
    EXPECT_EQ(log[log.size() - 3], "DR:13:D:-1:R:N");
    EXPECT_EQ(log[log.size() - 2], "DB:13:D:-1:R:N");
    EXPECT_EQ(log[log.size() - 1], "R:11:R:-1:D:N");
    EXPECT_EQ(red->GetSrcCount(), 0);
    EXPECT_EQ(SourceNames(d), Names{"N"});
}

} // namespace

namespace {

TEST_F(ConnectionsTest, ReplacementGoesBeforeTheNamedEntryOfTheNewPlug)
{
    EventPlug n("N", &log), p("P", &log), q("Q", &log);
    ASSERT_TRUE(s.ConnectDst(&d));
    ASSERT_TRUE(n.ConnectSrc(&p));
    ASSERT_TRUE(n.ConnectSrc(&q));
    // The source takes the new destination's source index 1.
    EXPECT_TRUE(s.ReplaceDst(&d, &n, 1));
    EXPECT_EQ(SourceNames(n), (Names{"P", "S", "Q"}));

    // p and q already have N as a destination, so p now lists N, D and q lists N, P. Replacing P
    // by Q with index 0 puts D at the front of q's list, giving D, N, P.
    ASSERT_TRUE(p.ConnectDst(&d));
    ASSERT_TRUE(q.ConnectDst(&p));
    // The destination takes the new source's destination index 0.
    EXPECT_TRUE(d.ReplaceSrc(&p, &q, 0));
    EXPECT_EQ(DestinationNames(q), (Names{"D", "N", "P"}));
    EXPECT_EQ(SourceNames(d), Names{"Q"});
}

} // namespace

namespace {

TEST_F(ConnectionsTest, TypedChildCopiesOnlyTheSidesItsFlagsAccept)
{
    RedPlug in("I", &log), out("U", &log);
    ASSERT_TRUE(s.ConnectSrc(&in));
    ASSERT_TRUE(s.ConnectDst(&out));
    YPlug sourcesOnly;
    sourcesOnly.RemoveFlags(YPlug::kAcceptsDestinations);
    ASSERT_TRUE(s.AddChild(&sourcesOnly));
    // Becoming a typed child is what copies the owner's matching entries. Both in and out pass the
    // red filter, but this child does not accept destinations, so only in is copied.
    sourcesOnly.SetClassFilter(RedFilter(), YPlug::kTypedChild);
    EXPECT_EQ(sourcesOnly.GetSrc(0), &in);
    EXPECT_EQ(sourcesOnly.GetDstCount(), 0);
    // This child lives on the stack instead of being created by s, so it is detached before it
    // goes out of scope.
    sourcesOnly.SetOwner(nullptr);
}

TEST_F(ConnectionsTest, OneWayConnectionLeavesTheSourcesChildrenAlone)
{
    EventPlug* child = ChildOf(s, RedFilter(), "SR");
    // With no filter set, the child would mirror any destination of s, so its empty list and
    // silence come from the one-way connection: the source side, children included, is left out.
    child->SetClassFilter(nullptr, YPlug::kTypedChild); // accepts every plug
    d.AddFlags(YPlug::kOneWayDestination);
    log.clear();
    EXPECT_TRUE(ConnectPlugs(&s, &d));
    EXPECT_EQ(log, (EventLog{"D:0:D:-1:S", "D:2:D:-1:S:t2", "D:4:D:0:S:t2"}));
    EXPECT_EQ(child->GetDstCount(), 0);
}

} // namespace

namespace {

TEST_F(ConnectionsTest, EventOrderWithTypedChildrenOnBothEnds)
{
    RedPlug source("S", &log), destination("D", &log);
    ChildOf(source, RedFilter(), "SR");
    ChildOf(destination, RedFilter(), "DR");
    log.clear();
    EXPECT_TRUE(ConnectPlugs(&source, &destination));
    // The owners go through request and before stages, then the children do the same, and only
    // then come the after events, owners first. Within each pair the destination leads.
    const EventLog connected = {"D:0:D:-1:S",  "S:1:S:-1:D",  "D:2:D:-1:S",  "S:3:S:-1:D",  "DR:0:DR:-1:S",
                                "SR:1:SR:-1:D", "DR:2:DR:-1:S", "SR:3:SR:-1:D", "D:4:D:0:S",   "S:5:S:0:D",
                                "DR:4:DR:0:S",  "SR:5:SR:0:D"};
    EXPECT_EQ(log, connected);
    log.clear();
    EXPECT_TRUE(DisconnectPlugs(&source, &destination));
    // On the way out there are no requests. The children's before events carry -1, while their
    // after events carry the place the entry had, 0 here.
    const EventLog disconnected = {"D:6:D:0:S",   "S:7:S:0:D",   "DR:6:DR:-1:S", "SR:7:SR:-1:D",
                                   "D:8:D:0:S",   "S:9:S:0:D",   "DR:8:DR:0:S",  "SR:9:SR:0:D"};
    EXPECT_EQ(log, disconnected);
}

} // namespace

namespace {

// Long connection lists beside a plain model of them: a hub plug with a
// red typed child is changed by a seeded walk of steps drawn from a
// scenario's mix, and after every step its sources, its destinations, its
// child's mirror and each peer's own list must match the model, and every
// disconnection must remove (and report the index of) the peer's last
// entry.
struct ListWalk {
    const char* name;
    int peers;   // distinct peers, red and blue in turn: fewer peers, more repeats
    int start;   // sources appended before the walk
    int steps;
    // Weights of the steps: append a source, insert a source at a random
    // place, insert one at index 3, disconnect the first source's peer,
    // disconnect a random source's peer, move a source, connect and
    // disconnect destinations.
    int append, insertRandom, insertAtThree, removeFirst, removeRandom, move, destination;
};

// Drives a real hub and two plain vectors through the same steps. The vectors restate the rules of
// the lists in a simple form: a new entry goes before the last entry of the named peer, and a
// disconnection takes out the peer's last entry. A wrong rule on either side shows at the step
// where the two part.
class ListModel {
public:
    explicit ListModel(const ListWalk& walk) : mWalk(walk), mRandom(0x5EED1234U)
    {
        for (int i = 0; i < walk.peers; ++i) {
            const std::string name = "P" + std::to_string(i);
            if (i % 2 == 0)
                mPeers.emplace_back(new RedPlug(name, nullptr));
            else
                mPeers.emplace_back(new BluePlug(name, nullptr));
            // The size is read before the pair is inserted, so the first peer gets 0 and each
            // number equals the peer's place in mPeers.
            mNumbers.emplace(mPeers.back().get(), mNumbers.size());
        }
        mChild = ChildOf(mHub, RedFilter(), "HR");
        mHub.onConnectEvent = [this](int event, YPlug* plug, int index, YPlug*) {
            if (plug == &mHub && (event == kEventAfterDisconnectSource || event == kEventAfterDisconnectDestination))
                mReported = index;
        };
    }

    void Run()
    {
        for (int i = 0; i < mWalk.start; ++i)
            Append();
        ExpectMatches();
        const int weights[] = {mWalk.append,     mWalk.insertRandom, mWalk.insertAtThree, mWalk.removeFirst,
                               mWalk.removeRandom, mWalk.move,       mWalk.destination};
        int total = 0;
        for (int weight : weights)
            total += weight;
        // An ASSERT in a helper leaves only that helper, so the loop has to ask for failures
        // itself; otherwise the walk would run on with lists that no longer agree.
        for (int step = 0; step < mWalk.steps && !::testing::Test::HasFailure(); ++step) {
            int pick = static_cast<int>(Next(static_cast<uint32_t>(total)));
            int kind = 0;
            // Walks down the weights until the pick falls inside one. With 3, 2, 0, 1, 3, 1, 0 the
            // total is 10; a pick of 5 drops to 2, then to 0, passes the zero weight unchanged and
            // stops at kind 3. The >= is what keeps a kind of weight 0 from being chosen. The
            // weights must not all be zero, as Next divides by their total.
            while (pick >= weights[kind])
                pick -= weights[kind++];
            Do(kind);
            ExpectMatches();
        }
    }

private:
    uint32_t Next(uint32_t bound)
    {
        // A linear congruential step that wraps at 32 bits, which is defined for unsigned values.
        // The low bits of such a sequence repeat after short periods, so the shift drops eight of
        // them before the remainder is taken. The result lies in 0 to bound - 1, and bound must
        // not be 0.
        mRandom = mRandom * 1664525U + 1013904223U;
        return (mRandom >> 8) % bound;
    }
    YPlug* AnyPeer() { return mPeers[Next(static_cast<uint32_t>(mPeers.size()))].get(); }

    void Append()
    {
        YPlug* peer = AnyPeer();
        ASSERT_TRUE(mHub.ConnectSrc(peer));
        mSources.push_back(peer);
    }
    // The new entry goes before the entry at index, found by its peer: the
    // peer's last entry.
    void InsertAt(int index)
    {
        YPlug* peer = AnyPeer();
        ASSERT_TRUE(mHub.ConnectSrcAt(index, peer));
        size_t at = mSources.size();
        // With P1, P2, P1 and index 0, the named entry belongs to P1, whose last entry is at 2, so
        // the new one lands there: P1, P2, new, P1. An index at or past the end appends, which is
        // also how InsertAt(3) behaves on a shorter list.
        if (static_cast<size_t>(index) < mSources.size())
            at = LastIndexOf(mSources, mSources[static_cast<size_t>(index)]);
        mSources.insert(mSources.begin() + static_cast<std::ptrdiff_t>(at), peer);
    }
    static size_t LastIndexOf(const std::vector<YPlug*>& list, YPlug* peer)
    {
        // The distance from the match to rend is the index plus one: a peer at 1 and 3 in a list
        // of four is met first at rbegin, giving 4 - 1 = 3. The peer must be in the list, as 0 - 1
        // would wrap round.
        return static_cast<size_t>(list.rend() - std::find(list.rbegin(), list.rend(), peer)) - 1;
    }
    // Disconnects the peer of the entry at index from the hub's list.
    void RemovePeerOf(std::vector<YPlug*>& list, bool sources, int index)
    {
        if (list.empty())
            return;
        YPlug* peer = list[static_cast<size_t>(index)];
        const int expected = static_cast<int>(LastIndexOf(list, peer));
        // Reset before each disconnection, so that a missing after event shows as -1 instead of
        // passing on the index of an earlier one.
        mReported = -1;
        ASSERT_TRUE(sources ? mHub.DisconnectSrc(peer) : mHub.DisconnectDst(peer));
        EXPECT_EQ(mReported, expected) << mWalk.name;
        list.erase(list.begin() + expected);
    }
    int AnyIndex(const std::vector<YPlug*>& list)
    {
        return list.empty() ? 0 : static_cast<int>(Next(static_cast<uint32_t>(list.size())));
    }

    void Do(int kind)
    {
        switch (kind) {
        case 0: Append(); break;
        case 1: InsertAt(AnyIndex(mSources)); break;
        case 2: InsertAt(3); break;
        case 3: RemovePeerOf(mSources, true, 0); break;
        case 4: RemovePeerOf(mSources, true, AnyIndex(mSources)); break;
        case 5: {
            if (mSources.size() < 2)
                return;
            const int from = AnyIndex(mSources);
            const int to = AnyIndex(mSources);
            // Equal indexes make MoveSrc return false, and erasing and reinserting at the same
            // place leaves the model as it was, so one path serves both cases. For a real move,
            // taking the entry out first makes to its final place.
            ASSERT_EQ(mHub.MoveSrc(from, to), from != to);
            YPlug* moved = mSources[static_cast<size_t>(from)];
            mSources.erase(mSources.begin() + from);
            mSources.insert(mSources.begin() + to, moved);
            break;
        }
        default:
            // The draw comes before the test for an empty list, so a number is used up either way.
            // An empty list always gets a connection, as there is nothing to disconnect.
            if (Next(2) == 0 || mDestinations.empty()) {
                YPlug* peer = AnyPeer();
                ASSERT_TRUE(mHub.ConnectDst(peer));
                mDestinations.push_back(peer);
            } else {
                RemovePeerOf(mDestinations, false, AnyIndex(mDestinations));
            }
        }
    }

    static std::vector<YPlug*> Sources(YPlug& plug)
    {
        std::vector<YPlug*> list;
        for (int i = 0; i < plug.GetSrcCount(); ++i)
            list.push_back(plug.GetSrc(i));
        return list;
    }
    static std::vector<YPlug*> Destinations(const YPlug& plug)
    {
        std::vector<YPlug*> list;
        for (int i = 0; i < plug.GetDstCount(); ++i)
            list.push_back(plug.GetDst(i));
        return list;
    }

    void ExpectMatches()
    {
        ASSERT_EQ(Sources(mHub), mSources) << mWalk.name;
        ASSERT_EQ(Destinations(mHub), mDestinations) << mWalk.name;
        std::vector<YPlug*> red;
        for (YPlug* peer : mSources)
            if (peer->IsA(RedPlug::StaticClassId()))
                red.push_back(peer);
        std::vector<YPlug*> mirror = Sources(*mChild);
        if (mWalk.move > 0) {
            // A typed child moves the peer's last entry of its own, which
            // is another entry than the owner's when the peer repeats: the
            // same entries, in an order of their own.
            std::sort(mirror.begin(), mirror.end());
            std::sort(red.begin(), red.end());
        }
        ASSERT_EQ(mirror, red) << mWalk.name;
        std::vector<int> asSource(mPeers.size()), asDestination(mPeers.size());
        for (YPlug* peer : mSources)
            ++asSource[mNumbers.at(peer)];
        for (YPlug* peer : mDestinations)
            ++asDestination[mNumbers.at(peer)];
        for (size_t i = 0; i < mPeers.size(); ++i) {
            // A peer lists the hub once per connection, repeats included. The typed child's copies
            // add nothing to the peer's count, which is why mSources alone gives the expected
            // number.
            ASSERT_EQ(mPeers[i]->GetDstCount(), asSource[i]) << mWalk.name;
            ASSERT_EQ(mPeers[i]->GetSrcCount(), asDestination[i]) << mWalk.name;
        }
    }

    // Held by reference, so the scenario must outlive the model.
    const ListWalk& mWalk;
    uint32_t mRandom;
    std::vector<YPlugPtr<EventPlug>> mPeers;
    std::unordered_map<const YPlug*, size_t> mNumbers; // peer to its place in mPeers
    // Declared after mPeers, so the hub is destroyed while its peers still exist.
    EventPlug mHub{"H", nullptr};
    EventPlug* mChild = nullptr;
    std::vector<YPlug*> mSources;
    std::vector<YPlug*> mDestinations;
    int mReported = -1;
};

TEST(ConnectionListsTest, LongListsFollowTheirModel)
{
    // The values after the name are peers, start and steps, then the seven weights in the order of
    // ListWalk. In "sources and destinations" the weights add up to 9, so about four steps in nine
    // touch the destinations.
    const ListWalk walks[] = {
        // A parent's children moved away from the front and back in at the
        // end, as re-parenting does: the entries' ranks run out and start
        // again, the gap at the front closes and opens.
        {"front out, end in", 600, 200, 1000, 1, 0, 0, 1, 0, 0, 0},
        // The same with repeated peers, which the last-entry rule tells apart.
        {"front out, end in, repeats", 40, 200, 1000, 1, 0, 0, 1, 0, 0, 0},
        {"everywhere, repeats", 30, 200, 1000, 3, 2, 0, 1, 3, 1, 0},
        // Insertion at one place until no rank fits between its neighbours.
        {"one place again and again", 50, 100, 400, 0, 0, 4, 0, 1, 0, 0},
        // Both lists long: a change in the sources moves the destinations.
        {"sources and destinations", 60, 100, 1000, 2, 1, 0, 1, 1, 0, 4},
        // Lists that shrink to short and grow long again.
        {"shrink and grow", 20, 40, 1500, 2, 0, 0, 1, 1, 0, 0},
    };
    // Each model starts from the same seed, so a scenario's walk does not depend on those before
    // it. After a failure in one, the later models still append their starting sources and compare
    // once, but take no steps.
    for (const ListWalk& walk : walks) {
        ListModel model(walk);
        model.Run();
    }
}

} // namespace

namespace {

// Room for three connections, in a base declared before the plug's, so that
// it outlives the plug's destructor (as node property sets keep theirs).
struct RoomOfThree {
    YPlug::ConnectionRoom<3> mRoom;
};

// A plug that lends room for its first three connections, as node property
// sets do.
class RoomPlug : private RoomOfThree, public EventPlug {
public:
    RoomPlug(std::string name, EventLog* log) : EventPlug(std::move(name), log) { UseConnectionRoom(mRoom); }
    // Whether the connection array lies in the plug's own room.
    bool InRoom() const
    {
        // Tests the first entry against the half-open range of the room's bytes. A list that has
        // left a gap at its front still starts inside that range.
        const auto* at = reinterpret_cast<const unsigned char*>(GetEntries());
        return at >= mRoom.bytes && at < mRoom.bytes + sizeof(mRoom.bytes);
    }
};

// A plug connected before it lends its room: the room is then refused.
class LateRoomPlug : private RoomOfThree, public EventPlug {
public:
    LateRoomPlug(YPlug* source) : EventPlug("L", nullptr)
    {
        // EXPECT rather than ASSERT, because the ASSERT macros return from the function and cannot
        // be used in a constructor.
        EXPECT_TRUE(ConnectSrc(source));
        UseConnectionRoom(mRoom);
    }
};

class ConnectionRoomTest : public ::testing::Test {
protected:
    ConnectionRoomTest()
    {
        for (const char* name : {"A", "B", "C", "D", "E"})
            peers.emplace_back(new EventPlug(name, &log));
    }
    // Maps 'A' to 0 up to 'E' to 4; other names would reach outside the vector.
    EventPlug& Peer(char name) { return *peers[static_cast<size_t>(name - 'A')]; }

    EventLog log;
    std::vector<YPlugPtr<EventPlug>> peers;
    // Declared last and so destroyed first, while its peers and the log are still there.
    RoomPlug hub{"H", &log};
};

TEST_F(ConnectionRoomTest, AListLeavesTheRoomWhenItFillsAndKeepsItsOrderAfter)
{
    // Each step connects (+) or disconnects (-) the peer as a source (s),
    // before the source at an index (0-9), or as a destination (d).
    struct Step {
        const char* change;
        Names sources;
        Names destinations;
        bool inRoom;
    };
    // Sources and destinations share the one array: two sources and a destination fill the room,
    // and the fourth entry, +s1D, moves the array out. It does not come back, even when -sD leaves
    // a single entry, and the later steps check that insertions at the front, middle and end still
    // keep their order.
    const Step steps[] = {
        {"", {}, {}, true},
        {"+sA", {"A"}, {}, true},
        {"+dB", {"A"}, {"B"}, true},
        {"+s0C", {"C", "A"}, {"B"}, true},
        {"+s1D", {"C", "D", "A"}, {"B"}, false},
        {"+dE", {"C", "D", "A"}, {"B", "E"}, false},
        {"-sC", {"D", "A"}, {"B", "E"}, false},
        {"-dB", {"D", "A"}, {"E"}, false},
        {"-sA", {"D"}, {"E"}, false},
        {"-sD", {}, {"E"}, false},
        {"+sB", {"B"}, {"E"}, false},
        {"+s0C", {"C", "B"}, {"E"}, false},
        {"+s1A", {"C", "A", "B"}, {"E"}, false},
        {"+s3D", {"C", "A", "B", "D"}, {"E"}, false},
        {"+dA", {"C", "A", "B", "D"}, {"E", "A"}, false},
    };
    for (const Step& step : steps) {
        const std::string change = step.change;
        if (!change.empty()) {
            EventPlug& peer = Peer(change.back());
            // The second character picks the side and the last one the peer. Four characters mean
            // that an index stands between them: "+s1D" inserts D before source 1.
            const bool sources = change[1] == 's';
            const bool indexed = change.size() == 4;
            if (change[0] == '-')
                ASSERT_TRUE(sources ? hub.DisconnectSrc(&peer) : hub.DisconnectDst(&peer)) << change;
            else if (sources)
                ASSERT_TRUE(indexed ? hub.ConnectSrcAt(change[2] - '0', &peer) : hub.ConnectSrc(&peer)) << change;
            else
                ASSERT_TRUE(hub.ConnectDst(&peer)) << change;
        }
        EXPECT_EQ(SourceNames(hub), step.sources) << change;
        EXPECT_EQ(DestinationNames(hub), step.destinations) << change;
        EXPECT_EQ(hub.InRoom(), step.inRoom) << change;
    }
    for (char name : {'A', 'B', 'C', 'D'})
        EXPECT_EQ(DestinationNames(Peer(name)), Names{"H"}) << name;
    for (char name : {'A', 'E'})
        EXPECT_EQ(SourceNames(Peer(name)), Names{"H"}) << name;
}

TEST_F(ConnectionRoomTest, EntriesTakenFromAFullRoomLeaveRoomForMore)
{
    // A full room loses its first, middle or last entry, which leaves a gap
    // at the front or closes the list up; entries put in its place fit in
    // the room again, at the front or between the two left.
    const struct {
        char removed;
        Names left;
    } cases[] = {{'A', {"B", "C"}}, {'B', {"A", "C"}}, {'C', {"A", "B"}}};
    // With B removed, A and C are left: D goes in at 0 for D, A, C and is taken out again, then E
    // at 1 gives A, E, C. The count never passes three, so the array has no need to leave the
    // room.
    for (const auto& c : cases) {
        RoomPlug plug{"R", nullptr};
        for (char name : {'A', 'B', 'C'})
            ASSERT_TRUE(plug.ConnectSrc(&Peer(name)));
        ASSERT_TRUE(plug.DisconnectSrc(&Peer(c.removed)));
        EXPECT_EQ(SourceNames(plug), c.left) << c.removed;
        ASSERT_TRUE(plug.ConnectSrcAt(0, &Peer('D')));
        Names expected = c.left;
        expected.insert(expected.begin(), "D");
        EXPECT_EQ(SourceNames(plug), expected) << c.removed;
        EXPECT_TRUE(plug.InRoom()) << c.removed;
        ASSERT_TRUE(plug.DisconnectSrc(&Peer('D')));
        ASSERT_TRUE(plug.ConnectSrcAt(1, &Peer('E')));
        expected = c.left;
        expected.insert(expected.begin() + 1, "E");
        EXPECT_EQ(SourceNames(plug), expected) << c.removed;
        EXPECT_TRUE(plug.InRoom()) << c.removed;
    }
}

TEST_F(ConnectionRoomTest, EventsAreTheSameInTheRoomAndOnTheHeap)
{
    // The third connection fills the room and the fourth leaves it; each
    // raises the events a plug without a room raises.
    EventPlug plain{"H", &log};
    auto connectFour = [this](YPlug& hub) {
        std::vector<YPlugPtr<EventPlug>> sources;
        for (const char* name : {"A", "B", "C", "D"})
            sources.emplace_back(new EventPlug(name, &log));
        log.clear();
        for (const auto& source : sources)
            EXPECT_TRUE(ConnectPlugs(source.get(), &hub, 0));
        EXPECT_TRUE(DisconnectPlugs(sources[1].get(), &hub));
        // The log is copied out before the local sources are destroyed, so nothing that their
        // going may log gets into the result.
        return log;
    };
    const EventLog withRoom = connectFour(hub);
    const EventLog without = connectFour(plain);
    EXPECT_EQ(withRoom, without);
    // Four connections raise six events each, a request, a before and an after at both ends, and
    // the disconnection raises four, which makes 28. The count guards against two logs that agree
    // only because both are short.
    EXPECT_EQ(withRoom.size(), 4u * 6u + 4u);
}

TEST_F(ConnectionRoomTest, APlugThatHasConnectionsKeepsThemWhenItLendsItsRoom)
{
    {
        LateRoomPlug plug(&Peer('A'));
        EXPECT_EQ(SourceNames(plug), Names{"A"});
        ASSERT_TRUE(plug.ConnectSrc(&Peer('B')));
        EXPECT_EQ(SourceNames(plug), (Names{"A", "B"}));
        EXPECT_EQ(DestinationNames(Peer('A')), Names{"L"});
    }
    // The plug has gone with the end of the block, and both peers must have lost their entry for
    // it.
    EXPECT_EQ(Peer('A').GetDstCount(), 0);
    EXPECT_EQ(Peer('B').GetDstCount(), 0);
}

TEST_F(ConnectionRoomTest, APlugGoingWithItsConnectionsInTheRoomOrOnTheHeapLeavesItsPeersClean)
{
    // Deleted, released, or released while held (it goes as the hold
    // ends), with its connections in the room or moved out.
    enum class End { Delete, Release, ReleaseHeld };
    const struct {
        int connections;
        End end;
    } cases[] = {{2, End::Delete}, {2, End::Release}, {2, End::ReleaseHeld},
                 {5, End::Delete}, {5, End::Release}, {5, End::ReleaseHeld}};
    for (const auto& c : cases) {
        auto* plug = new RoomPlug("R", nullptr);
        // Even numbers become sources and odd ones destinations, so five connections are three
        // sources and two destinations, and both sides have entries to clear up.
        for (int i = 0; i < c.connections; ++i)
            ASSERT_TRUE(i % 2 == 0 ? plug->ConnectSrc(peers[static_cast<size_t>(i)].get())
                                   : plug->ConnectDst(peers[static_cast<size_t>(i)].get()));
        EXPECT_EQ(plug->InRoom(), c.connections <= 3);
        if (c.end == End::Delete) {
            delete plug;
        }
        else if (c.end == End::Release) {
            plug->Release();
        }
        else {
            // The hold keeps the plug alive past its release. It is destroyed at the end of this
            // block, and the plug goes with it, before the peers are checked below.
            YPlugHold hold(plug);
            plug->Release();
            // Still whole, with its connections, until the hold ends.
            EXPECT_EQ(plug->GetSrcCount() + plug->GetDstCount(), c.connections);
        }
        for (const auto& peer : peers)
            EXPECT_EQ(peer->GetSrcCount() + peer->GetDstCount(), 0) << peer->Name();
    }
}

#if defined(__SANITIZE_ADDRESS__)
// A room the array left keeps its old entries, which a walk still holding
// them would read unnoticed: the room is marked, so that the sanitizer
// reports the read as it would report one of a freed heap block.
TEST_F(ConnectionRoomTest, ARoomTheArrayLeftReportsAStaleRead)
{
    for (char name : {'A', 'B', 'C'})
        ASSERT_TRUE(hub.ConnectSrc(&Peer(name)));
    // Taken while three entries fill the room; the fourth connection then moves the array, and
    // this pointer still points into the room.
    const YConnectionEntry* stale = hub.GetEntries();
    ASSERT_TRUE(hub.ConnectSrc(&Peer('D')));
    ASSERT_FALSE(hub.InRoom());
    // The read happens in a child process, so its death does not end the test run. The volatile
    // variable keeps the compiler from dropping a read whose value is not used.
    EXPECT_DEATH(
        {
            volatile int type = stale[1].type;
            (void)type;
        },
        "use-after-poison");
}
#endif

} // namespace
