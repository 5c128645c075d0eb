/*
 * Exercises a callback list that fires, drains and removes its entries, above all while a callback
 * changes or destroys the list in mid-walk. A recorder appends its letter to a shared log before
 * it runs its action, so the order of calls can be read as a string, nested walks included. Fire
 * goes from the oldest entry to the newest and keeps them; Drain goes from the newest to the
 * oldest and uses them up. The reentrancy table feeds one parameterized test, which fires once
 * with the change and once after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/YCallbackList.h"
#include "support/CallbackRecorder.h"

namespace {

using Recorder = moxtest::CallbackRecorder;

const YCallback kOnEvent = Recorder::Event();
const YCallback kOnOther = Recorder::Other();

class CallbackListTest : public ::testing::Test {
protected:
    Recorder a{&log, 'A'}, b{&log, 'B'}, c{&log, 'C'}, d{&log, 'D'};
    std::string log;
    YCallbackList list;

    void AddABC()
    {
        list.Add(&a, kOnEvent);
        list.Add(&b, kOnEvent);
        list.Add(&c, kOnEvent);
    }
};

TEST_F(CallbackListTest, FiresOldestFirstWithSenderAndRecord)
{
    AddABC();
    YEventRecord event;
    EXPECT_EQ(list.Fire(42, &event), 0);
    EXPECT_EQ(log, "ABC");
    EXPECT_EQ(c.lastSender, 42);
    EXPECT_EQ(c.lastEvent, &event);
    // Nothing here sets the type: 512 is what a default record carries, and firing leaves it
    // alone.
    EXPECT_EQ(event.eventType, 512);
    EXPECT_EQ(list.GetCount(), 3);
}

TEST_F(CallbackListTest, HandledByteStopsTheWalk)
{
    AddABC();
    // B marks the record as handled, so C, the next in line, is not reached.
    b.action = [](YEventRecord* event) { event->handled = 1; };
    YEventRecord event;
    list.Fire(0, &event);
    EXPECT_EQ(log, "AB");
    // A null record cannot be handled: every callback runs.
    log.clear();
    // The action writes through its record pointer, so it has to go before a null record is fired.
    b.action = nullptr;
    list.Fire(0, nullptr);
    EXPECT_EQ(log, "ABC");
}

TEST_F(CallbackListTest, RemoveTakesTheNewestMatchingRegistration)
{
    list.Add(&a, kOnEvent);
    list.Add(&a, kOnOther);
    list.Add(&a, kOnEvent);
    // Removes the third entry, not the first. What stays is Event then Other, logged as "Aa";
    // taking the oldest would have left "aA".
    EXPECT_EQ(list.Remove(&a, kOnEvent), 0);
    list.Fire(0, nullptr);
    EXPECT_EQ(log, "Aa");
    // Remove answers 0 when it took an entry and 1 when no entry has both this user and this
    // callback.
    EXPECT_EQ(list.Remove(&b, kOnEvent), 1);
    EXPECT_EQ(list.Remove(&a, kOnEvent), 0);
    EXPECT_EQ(list.Remove(&a, kOnEvent), 1);
    // The entry for the other callback is left, since a match on the user alone does not count.
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.Clear(), 0);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(CallbackListTest, FireMaskedCallsOnlyMatchingMasksAndIgnoresHandled)
{
    list.AddMasked(&a, kOnEvent, 0x1);
    list.AddMasked(&b, kOnEvent, 0x2);
    list.AddMasked(&c, kOnEvent, 0x3);
    a.action = [](YEventRecord* event) { event->handled = 1; };
    YEventRecord event;
    // Mask 0x1 shares a bit with 0x1 and 0x3 but not with 0x2, so A and C are called, although A
    // marks the record as handled.
    list.FireMasked(0, &event, 0x1);
    EXPECT_EQ(log, "AC");
    log.clear();
    // The record still has handled set from the walk before, and both B and C are called all the
    // same.
    list.FireMasked(0, &event, 0x2);
    EXPECT_EQ(log, "BC");
}

// What a callback does to the list while the list is fired, and what the
// walk and the next walk call.
struct ReentrancyCase {
    const char* what;
    char actor; // the callback that acts
    std::function<void(YCallbackList&, Recorder**)> act; // users A, B, C, D
    // Letters logged by the Fire in which the actor acts, with those of any walk nested inside it.
    const char* firstWalk;
    // Letters logged by a second Fire, which shows what the change left in the list.
    const char* secondWalk;
};

class CallbackListReentrancy : public CallbackListTest,
                               public ::testing::WithParamInterface<ReentrancyCase> {};

// Fires A, B and C with one of them changing the list, then fires again with the actor passive.
TEST_P(CallbackListReentrancy, WalkFollowsTheChange)
{
    const ReentrancyCase& param = GetParam();
    AddABC();
    Recorder* users[] = {&a, &b, &c, &d};
    // The letter is turned into an index: 'C' - 'A' is 2, which picks &c.
    Recorder& actor = *users[param.actor - 'A'];
    bool done = false;
    actor.action = [&](YEventRecord*) {
        if (done)
            return;
        // Set before the change is made: a case that fires the list again re-enters this action,
        // which would otherwise recurse without end.
        done = true;
        param.act(list, users);
    };
    list.Fire(0, nullptr);
    EXPECT_EQ(log, param.firstWalk) << param.what;
    log.clear();
    list.Fire(0, nullptr);
    EXPECT_EQ(log, param.secondWalk) << param.what;
}

// The expected logs hold these rules: an entry removed before its turn is not called, an entry
// added during a walk waits for the next one, and removing the current or an earlier entry makes
// the walk neither skip nor repeat the rest.
const ReentrancyCase kReentrancyCases[] = {
    {"removes itself", 'B', [](YCallbackList& l, Recorder** r) { l.Remove(r[1], kOnEvent); }, "ABC", "AC"},
    {"oldest removes itself", 'A', [](YCallbackList& l, Recorder** r) { l.Remove(r[0], kOnEvent); }, "ABC", "BC"},
    {"newest removes itself", 'C', [](YCallbackList& l, Recorder** r) { l.Remove(r[2], kOnEvent); }, "ABC", "AB"},
    {"removes one not yet called", 'A', [](YCallbackList& l, Recorder** r) { l.Remove(r[1], kOnEvent); }, "AC", "AC"},
    {"removes the last one to come", 'B', [](YCallbackList& l, Recorder** r) { l.Remove(r[2], kOnEvent); }, "AB", "AB"},
    {"removes one already called", 'B', [](YCallbackList& l, Recorder** r) { l.Remove(r[0], kOnEvent); }, "ABC", "BC"},
    {"removes itself and the next", 'A',
     [](YCallbackList& l, Recorder** r) {
         // Both the entry being called and its successor go, yet the walk must still find C.
         l.Remove(r[0], kOnEvent);
         l.Remove(r[1], kOnEvent);
     },
     "AC", "C"},
    {"removes itself, then one already called", 'B',
     [](YCallbackList& l, Recorder** r) {
         l.Remove(r[1], kOnEvent);
         l.Remove(r[0], kOnEvent);
     },
     "ABC", "C"},
    {"adds a callback", 'B', [](YCallbackList& l, Recorder** r) { l.Add(r[3], kOnEvent); }, "ABC", "ABCD"},
    {"adds then removes the new one", 'A',
     [](YCallbackList& l, Recorder** r) {
         l.Add(r[3], kOnEvent);
         l.Remove(r[3], kOnEvent);
     },
     "ABC", "ABC"},
    {"adds, then removes one not yet called", 'A',
     [](YCallbackList& l, Recorder** r) {
         // The list then holds A, B and D, three entries as at the start, yet D must wait. A walk
         // limited only by the number of entries would call it.
         l.Add(r[3], kOnEvent);
         l.Remove(r[2], kOnEvent);
     },
     "AB", "ABD"},
    {"clears the list", 'B', [](YCallbackList& l, Recorder**) { l.Clear(); }, "AB", ""},
    {"clears and adds", 'A',
     [](YCallbackList& l, Recorder** r) {
         // B and C are dropped before their turn, and D, though now the oldest entry, is left to
         // the next walk.
         l.Clear();
         l.Add(r[3], kOnEvent);
     },
     "A", "D"},
    {"fires the list again", 'B', [](YCallbackList& l, Recorder**) { l.Fire(0, nullptr); }, "ABABCC", "ABC"},
    {"fires again and removes inside", 'B',
     [](YCallbackList& l, Recorder** r) {
         // The outer walk logs A and B, then B starts an inner walk. There A removes C, so the
         // inner walk ends after B and the outer one finds nothing left: "ABAB".
         r[0]->action = [&l, r](YEventRecord*) { l.Remove(r[2], kOnEvent); };
         l.Fire(0, nullptr);
         r[0]->action = nullptr;
     },
     "ABAB", "AB"},
};

INSTANTIATE_TEST_SUITE_P(Table, CallbackListReentrancy, ::testing::ValuesIn(kReentrancyCases));

TEST_F(CallbackListTest, CallbackThatDestroysTheListEndsTheWalk)
{
    auto* owned = new YCallbackList;
    owned->Add(&a, kOnEvent);
    owned->Add(&b, kOnEvent);
    owned->Add(&c, kOnEvent);
    // Deletes the list while its own Fire is still running, so the walk must end without touching
    // the list again.
    b.action = [owned](YEventRecord*) { delete owned; };
    owned->Fire(0, nullptr); // the sanitizers catch any later touch
    EXPECT_EQ(log, "AB");
}

TEST_F(CallbackListTest, CallbackThatDestroysTheOwnerOfTheRecordEndsTheWalk)
{
    // The record goes with the list's owner: its handled byte is not read.
    struct Owner {
        YCallbackList list;
        YEventRecord record;
    };
    auto* owner = new Owner;
    owner->list.Add(&a, kOnEvent);
    owner->list.Add(&b, kOnEvent);
    a.action = [owner](YEventRecord*) { delete owner; };
    owner->list.Fire(0, &owner->record); // the sanitizers catch any later touch
    EXPECT_EQ(log, "A");
}

TEST_F(CallbackListTest, NestedWalkThatDestroysTheListEndsBothWalks)
{
    auto* owned = new YCallbackList;
    owned->Add(&a, kOnEvent);
    owned->Add(&b, kOnEvent);
    owned->Add(&c, kOnEvent);
    int depth = 0;
    b.action = [&](YEventRecord*) {
        // The outer walk reaches B at depth 1 and fires again; the inner walk reaches B at depth 2
        // and deletes the list. C is called by neither walk.
        if (++depth == 1)
            owned->Fire(0, nullptr);
        else
            delete owned;
    };
    owned->Fire(0, nullptr);
    EXPECT_EQ(log, "ABAB");
}

// A record that counts its own destruction, queued with a callback.
struct CountedRecord : YEventRecord {
    explicit CountedRecord(int* deaths) : mDeaths(deaths) {}
    // Overrides the base destructor, so a delete through a YEventRecord pointer is counted too.
    ~CountedRecord() override { ++*mDeaths; }
    int* mDeaths;
};

TEST_F(CallbackListTest, DrainCallsNewestFirstWithOwnDataAndDeletesIt)
{
    int deaths = 0;
    auto* first = new CountedRecord(&deaths);
    auto* second = new CountedRecord(&deaths);
    // The list owns the record from here on; the test does not delete it.
    list.Add(&a, kOnEvent, first);
    list.Add(&b, kOnEvent, second);
    b.action = [&](YEventRecord* event) { EXPECT_EQ(event, second); };
    a.action = [&](YEventRecord* event) {
        EXPECT_EQ(event, first);
        // B's record is already deleted when A runs: data is freed entry by entry, not at the end
        // of the drain.
        EXPECT_EQ(deaths, 1);
    };
    list.Drain();
    EXPECT_EQ(log, "BA");
    EXPECT_EQ(a.lastSender, 0);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(CallbackListTest, DrainLeavesEntriesAddedMeanwhileForTheNextDrain)
{
    AddABC();
    b.action = [&](YEventRecord*) {
        b.action = nullptr;
        list.Add(&d, kOnEvent);
    };
    list.Drain();
    EXPECT_EQ(log, "CBA");
    // D, added while B was being called, is the one entry left.
    EXPECT_EQ(list.GetCount(), 1);
    list.Drain();
    EXPECT_EQ(log, "CBAD");
}

TEST_F(CallbackListTest, DrainSkipsEntriesRemovedByACallbackAndSurvivesClear)
{
    AddABC();
    // C is called first, being the newest, and takes out B before its turn; A is still reached.
    c.action = [&](YEventRecord*) { list.Remove(&b, kOnEvent); };
    list.Drain();
    EXPECT_EQ(log, "CA");
    log.clear();
    // The drain before emptied the list, so the three are registered anew.
    AddABC();
    c.action = [&](YEventRecord*) { list.Clear(); };
    list.Drain();
    EXPECT_EQ(log, "C");
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(CallbackListTest, DestroyingAListWithQueuedDataFreesIt)
{
    int deaths = 0;
    {
        YCallbackList queued;
        queued.Add(&a, kOnEvent, new CountedRecord(&deaths));
        queued.Add(&a, kOnEvent, new CountedRecord(&deaths));
        EXPECT_EQ(queued.Remove(&a, kOnEvent), 0);
        // Remove deletes the data of the entry it takes; the other record lives until the list
        // goes out of scope.
        EXPECT_EQ(deaths, 1);
    }
    EXPECT_EQ(deaths, 2);
}

} // namespace
